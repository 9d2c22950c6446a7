#pragma once
// Sets the TZ variable (POSIX form, e.g. "CET-1CEST,M3.5.0,M10.5.0/3") for
// the lifetime of the object and puts back the previous zone.

#include <optional>
#include <string>

namespace testsupport {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

} // namespace testsupport
