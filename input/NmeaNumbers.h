#pragma once
// Number fields of NMEA sentences, read the way scanf's "%lf" and "%d" read
// them (leading blanks, a sign, the longest number at the front) but
// independent of the locale. Non-finite and out-of-range values do not read.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace nmea {

namespace detail {

// The white space that scanf passes over before a number.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text from the number's first character, or nullopt when only a sign
// without a digit or point follows.
inline std::optional<std::string_view> NumberStart(std::string_view s, bool& negative)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || s[i] == '+' || s[i] == '-')
        return std::nullopt;
    return s.substr(i);
}

} // namespace detail

inline std::optional<double> ReadDouble(std::string_view s)
{
    bool negative = false;
    const auto body = detail::NumberStart(s, negative);
    if (!body)
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body->data(), body->data() + body->size(), value);
    if (ec != std::errc() || end == body->data() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

template <class Int = int>
std::optional<Int> ReadInteger(std::string_view s)
{
    bool negative = false;
    const auto body = detail::NumberStart(s, negative);
    if (!body)
        return std::nullopt;
    // Read with the sign so that the most negative value still fits.
    std::string_view digits = *body;
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end == digits.data())
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < static_cast<long long>(std::numeric_limits<Int>::min())
        || value > static_cast<long long>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(value);
}

// The value of the digits of `s` from `pos` on, for `count` characters that
// must all be digits.
inline std::optional<int> ReadDigits(std::string_view s, size_t pos, size_t count)
{
    if (pos + count > s.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// The fraction written by the digits after the first "." (0 without one).
// Digits past the eighteenth add less than a double can hold and are passed
// over, so that any number of them neither overflows nor loses the value.
inline double ReadFraction(std::string_view s)
{
    const size_t point = s.find('.');
    if (point == std::string_view::npos)
        return 0.0;
    std::uint64_t value = 0;
    double divisor = 1.0;
    for (size_t i = point + 1, used = 0; i < s.size() && s[i] >= '0' && s[i] <= '9' && used < 18; ++i, ++used) {
        value = value * 10 + static_cast<std::uint64_t>(s[i] - '0');
        divisor *= 10.0;
    }
    return static_cast<double>(value) / divisor;
}

} // namespace nmea
