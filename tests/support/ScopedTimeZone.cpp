/*
 * Constructor and destructor both change the zone through ApplyZone, which holds the global time
 * lock.
 */
#include "tests/support/ScopedTimeZone.h"

#include "core/EnsTime.h"

#include <cstdlib>
#include <ctime>

namespace testsupport {

namespace {

void ApplyZone(const std::optional<std::string>& tz)
{
    CSingleLock hold(&GetTimeLock(), TRUE);
    if (tz)
        setenv("TZ", tz->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace

ScopedTimeZone::ScopedTimeZone(const std::string& tz)
{
    // Copied before setenv can invalidate the pointer; an unset TZ leaves m_previous empty and is
    // unset again.
    if (const char* old = std::getenv("TZ"))
        m_previous = old;
    ApplyZone(tz);
}

ScopedTimeZone::~ScopedTimeZone()
{
    ApplyZone(m_previous);
}

} // namespace testsupport
