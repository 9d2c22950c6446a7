/*
 * Tries a fixed list of locale names and keeps the first that really gives a comma; m_bActive then
 * tells Restore whether there is a change to undo.
 */
#include "tests/support/ScopedCommaLocale.h"

#include <clocale>
#include <cstring>

namespace testsupport {

// Kept as a string of its own, since later setlocale calls may overwrite the returned one.
ScopedCommaLocale::ScopedCommaLocale() : m_previous(std::setlocale(LC_NUMERIC, nullptr))
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "it_IT.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            m_bActive = true;
            return;
        }
    }
    std::setlocale(LC_NUMERIC, m_previous.c_str());
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    Restore();
}

void ScopedCommaLocale::Restore()
{
    if (m_bActive)
        std::setlocale(LC_NUMERIC, m_previous.c_str());
    m_bActive = false;
}

} // namespace testsupport
