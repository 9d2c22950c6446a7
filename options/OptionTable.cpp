/*
 * Expands the option list into constant rows with unbound members, and converts option text to
 * numbers and parity codes, falling back to 0 for unreadable text.
 */
#include "options/OptionTable.h"

#include <climits>
#include <cstdlib>

#include <locale.h>

namespace {

#define OPTION_OWN(section, id, type, def, T, name)                                                                 \
    {section, OptionKeyStringId(id), id, OptionType::type, nullptr, def},
#define OPTION_PAGE(section, id, type, def, T, name, storage) OPTION_OWN(section, id, type, def, T, name)
const OptionEntry kOptionTemplate[OPTION_TABLE_SIZE] = {
#include "options/OptionList.inc"
    {0, 0, OPT_END, OptionType::None, nullptr, nullptr},
};
#undef OPTION_OWN
#undef OPTION_PAGE

const char* const kParityNames[] = {"NOPARITY", "ODDPARITY", "EVENPARITY", "MARKPARITY", "SPACEPARITY"};

} // namespace

const OptionEntry* GetOptionTemplate()
{
    return kOptionTemplate;
}

int OptionTextToInt(const char* text)
{
    // Parsed wide and then clamped, so "99999999999" gives INT_MAX instead of a wrapped number;
    // null reads as empty text.
    const long long v = std::strtoll(text ? text : "", nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double OptionTextToDouble(const char* text)
{
    // Made once and kept for the whole run; if it cannot be made, plain strtod follows the current
    // locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!text)
        return 0.0;
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

const char* ParityName(int code)
{
    return code >= 0 && code <= 4 ? kParityNames[code] : kParityNames[0];
}

int ParityCode(const std::string& name)
{
    // Starts at 1 because code 0 is also the answer for an unknown name.
    for (int code = 1; code <= 4; ++code)
        if (name == kParityNames[code])
            return code;
    return 0;
}
