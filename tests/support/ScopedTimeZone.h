#pragma once
// Sets TZ for its lifetime (setenv + tzset under the global time lock) and
// restores the zone that was in force before.

#include <optional>
#include <string>

namespace testsupport {

class ScopedTimeZone {
public:
    // A POSIX TZ value, such as "UTC0" or "EET-2EEST,M3.5.0/3,M10.5.0/4".
    explicit ScopedTimeZone(const std::string& tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

} // namespace testsupport
