#pragma once
// What a sentence says, read from its text by the NMEA field rules and
// written apart from the program's parsers, for the fuzz targets that check
// them: the validity rule, the fields, the type, and what each parser must
// take from a sentence. Numbers are decimal as scanf reads a decimal number
// (blanks, a sign, digits with a point, an exponent); a value beyond the
// range of a double does not read, nor an integer beyond 32 bits.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nmeareading {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '$' first and nowhere else, under 200 characters, and after a first '*'
// two to four characters, the first two the XOR of the characters between
// '$' and '*' in hexadecimal.
inline bool IsValid(std::string_view t)
{
    if (t.empty() || t.size() >= 200 || t[0] != '$')
        return false;
    std::size_t star = std::string_view::npos;
    unsigned sum = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] == '$')
            return false;
        if (t[i] == '*' && star == std::string_view::npos)
            star = i;
        if (star == std::string_view::npos)
            sum ^= static_cast<unsigned char>(t[i]);
    }
    if (star == std::string_view::npos)
        return true;
    const std::size_t after = t.size() - star - 1;
    if (after < 2 || after > 4)
        return false;
    const int high = HexValue(t[star + 1]);
    const int low = HexValue(t[star + 2]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
}

// The fields: the data after a leading '$' up to the first NUL, line end,
// '$' or '*', cut at its commas; field 0 is the address.
class Fields {
public:
    explicit Fields(std::string_view text)
    {
        std::size_t at = !text.empty() && text[0] == '$' ? 1 : 0;
        std::string_view data = text.substr(at);
        for (std::size_t i = 0; i < data.size(); ++i) {
            const char c = data[i];
            if (c == '\0' || c == '\n' || c == '\r' || c == '$' || c == '*') {
                data = data.substr(0, i);
                break;
            }
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i <= data.size(); ++i) {
            if (i == data.size() || data[i] == ',') {
                m_fields.push_back(data.substr(start, i - start));
                start = i + 1;
            }
        }
    }

    std::string_view operator[](int n) const
    {
        return n >= 0 && static_cast<std::size_t>(n) < m_fields.size() ? m_fields[static_cast<std::size_t>(n)]
                                                                       : std::string_view();
    }

private:
    std::vector<std::string_view> m_fields;
};

// The decimal number at the front of a field.
inline std::optional<double> Decimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool nonzero = false;
    const auto takeDigits = [&] {
        for (; i < s.size() && IsDigit(s[i]); ++i, ++digits)
            nonzero = nonzero || s[i] != '0';
    };
    takeDigits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        takeDigits();
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    // The text holds nothing but the number's own characters, which read
    // alike in every locale that uses the point.
    const std::string number(s.substr(start, i - start));
    const double value = std::strtod(number.c_str(), nullptr);
    // Beyond the range of a double at either end.
    if (!std::isfinite(value) || (value == 0.0 && nonzero))
        return std::nullopt;
    return value;
}

// The decimal integer at the front of a field, within the 32-bit range.
inline std::optional<long long> Integer(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    std::size_t digits = 0;
    // Past 2^40 the value is out of range however it goes on.
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits)
        value = std::min(value * 10 + (s[i] - '0'), 1LL << 40);
    if (digits == 0)
        return std::nullopt;
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

// `count` characters from `pos` on, all digits, as a number.
inline std::optional<int> DigitsAt(std::string_view s, std::size_t pos, std::size_t count)
{
    if (pos + count > s.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!IsDigit(s[i]))
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// The digits right after the first '.' as a fraction of one.
inline double Fraction(std::string_view s)
{
    const std::size_t point = s.find('.');
    if (point == std::string_view::npos)
        return 0.0;
    std::string text = "0.";
    for (std::size_t i = point + 1; i < s.size() && IsDigit(s[i]); ++i)
        text += s[i];
    return std::strtod(text.c_str(), nullptr);
}

inline bool IsHeading(double d)
{
    return d > -180.0 && d < 360.0;
}

inline bool IsTilt(double d)
{
    return d > -90.0 && d <= 90.0;
}

// Where a value summed from several fields lies against its range: in,
// out, or, when the fields hold fractions, so close to its top that the
// rounding of the sum decides.
enum class Side { In, Out, Either };

inline Side Within(double value, double low, double high, bool highIncluded, bool fraction)
{
    const double margin = fraction ? 1e-9 : 0.0;
    if (fraction && std::fabs(value - high) <= margin)
        return Side::Either;
    const bool in = value >= low && (highIncluded ? value <= high : value < high);
    return in ? Side::In : Side::Out;
}

// The type code by the table: an invalid sentence has none; after "$P" the
// four characters name ADCP 1, KVID 2, ASHR 11 or PLAR 15; otherwise, or
// when those name nothing, the three after the talker name DPT 7, GGA 3,
// HDG 4, HDT 5, MTW 8, VBW 9, VTG 6 or XDR 10. PASHR is told apart by its
// first field. Custom sentences are not known here.
inline int Type(std::string_view t)
{
    if (!IsValid(t) || t.size() < 6)
        return 0;
    int code = 0;
    if (t[1] == 'P') {
        const std::string_view name = t.substr(2, 4);
        code = name == "ADCP" ? 1 : name == "KVID" ? 2 : name == "ASHR" ? 11 : name == "PLAR" ? 15 : 0;
    }
    if (code == 0) {
        const std::string_view name = t.substr(3, 3);
        constexpr std::pair<std::string_view, int> talkerNames[] = {{"DPT", 7}, {"GGA", 3}, {"HDG", 4}, {"HDT", 5},
                                                                   {"MTW", 8}, {"VBW", 9}, {"VTG", 6}, {"XDR", 10}};
        for (const auto& [text, value] : talkerNames)
            if (name == text)
                code = value;
    }
    if (code == 11) {
        const std::string_view kind = Fields(t)[1];
        code = Decimal(kind) ? 11 : kind == "ATT" ? 12 : kind == "AT2" ? 13 : 0;
    }
    return code;
}

// A position fix as GGA gives it: the values stored as each step passes.
struct Fix {
    std::optional<double> time, latitude, longitude;
    bool valid = false;
    // A limit met so closely that either answer is right: the steps after
    // it are not judged.
    bool undecided = false;
};

inline Fix ReadGga(std::string_view text)
{
    const Fields f(text);
    Fix fix;
    const auto inRange = [&](double value, std::string_view field, double high, bool highIncluded) {
        const Side s = Within(value, 0.0, high, highIncluded, field.find('.') != std::string_view::npos);
        fix.undecided = s == Side::Either;
        return s == Side::In;
    };
    const std::string_view time = f[1];
    const auto h = DigitsAt(time, 0, 2), m = DigitsAt(time, 2, 2), s = DigitsAt(time, 4, 2);
    if (time.size() < 6 || !h || !m || !s)
        return fix;
    const double t = *h * 3600.0 + *m * 60.0 + *s + Fraction(time);
    if (!inRange(t, time, 86400.0, false))
        return fix;
    fix.time = t;

    const std::string_view lat = f[2];
    const auto latDegrees = DigitsAt(lat, 0, 2), latMinutes = DigitsAt(lat, 2, 2);
    if (lat.size() < 6 || !latDegrees || !latMinutes)
        return fix;
    const double latitude = *latDegrees + *latMinutes / 60.0 + Fraction(lat) / 60.0;
    if (!inRange(latitude, lat, 90.0, true) || f[3].empty())
        return fix;
    fix.latitude = f[3][0] == 'S' ? -latitude : latitude;

    const std::string_view lon = f[4];
    const auto lonDegrees = DigitsAt(lon, 0, 3), lonMinutes = DigitsAt(lon, 3, 2);
    if (lon.size() < 7 || !lonDegrees || !lonMinutes)
        return fix;
    const double longitude = *lonDegrees + *lonMinutes / 60.0 + Fraction(lon) / 60.0;
    if (!inRange(longitude, lon, 180.0, true) || f[5].empty())
        return fix;
    fix.longitude = f[5][0] == 'W' ? -longitude : longitude;

    const auto quality = Integer(f[6]);
    fix.valid = quality && *quality > 0;
    return fix;
}

// Speed (m/s) and the two courses of VTG; nothing at all with mode N.
struct Velocity {
    std::optional<double> speed, course1, course2;
};

inline Velocity ReadVtg(std::string_view text)
{
    const Fields f(text);
    Velocity v;
    if (!f[9].empty() && f[9][0] == 'N')
        return v;
    if (const auto kmh = Decimal(f[7]); kmh && *kmh >= 0.0 && *kmh <= 100.0)
        v.speed = *kmh * 0.2777777777777778;
    if (const auto c = Decimal(f[1]); c && IsHeading(*c))
        v.course1 = *c;
    if (const auto c = Decimal(f[3]); c && IsHeading(*c))
        v.course2 = *c;
    return v;
}

struct Attitude {
    std::optional<double> pitch, roll, heading;
};

inline std::optional<double> HeadingOf(std::string_view field)
{
    const auto d = Decimal(field);
    return d && IsHeading(*d) ? d : std::nullopt;
}

inline std::optional<double> TiltOf(std::string_view field)
{
    const auto d = Decimal(field);
    return d && IsTilt(*d) ? d : std::nullopt;
}

inline Attitude ReadHdt(std::string_view text)
{
    return {std::nullopt, std::nullopt, HeadingOf(Fields(text)[1])};
}

// The sensor heading with the deviation and then the variation, each 0 when
// it does not read and west when its direction begins with W or w, brought
// into 0 to 360 after each.
inline Attitude ReadHdg(std::string_view text)
{
    const Fields f(text);
    const auto sensor = Decimal(f[1]);
    if (!sensor)
        return {};
    const auto correction = [&](int value, int direction) {
        const double d = Decimal(f[value]).value_or(0.0);
        const std::string_view w = f[direction];
        return !w.empty() && (w[0] == 'W' || w[0] == 'w') ? -d : d;
    };
    double heading = *sensor + correction(2, 3);
    if (heading < 0.0)
        heading += 360.0;
    heading += correction(4, 5);
    if (heading < 0.0)
        heading += 360.0;
    else if (heading >= 360.0)
        heading -= 360.0;
    if (!(heading >= 0.0 && heading < 360.0))
        return {};
    return {std::nullopt, std::nullopt, heading};
}

inline Attitude ReadPkvid(std::string_view text)
{
    const Fields f(text);
    return {TiltOf(f[1]), TiltOf(f[2]), HeadingOf(f[3])};
}

// An optional flag field: absent, or an integer equal to `expected`.
inline bool FlagIs(std::string_view field, long long expected)
{
    if (field.empty())
        return true;
    const auto v = Integer(field);
    return v && *v == expected;
}

inline Attitude ReadPashr(std::string_view text, bool imuFlagNormal)
{
    const Fields f(text);
    if (!FlagIs(f[11], imuFlagNormal ? 1 : 0))
        return {};
    return {TiltOf(f[5]), TiltOf(f[4]), HeadingOf(f[2])};
}

inline Attitude ReadPashrAtt(std::string_view text)
{
    const Fields f(text);
    if (!FlagIs(f[8], 0))
        return {};
    return {TiltOf(f[4]), TiltOf(f[5]), HeadingOf(f[3])};
}

// PLAR: roll first, then pitch.
inline Attitude ReadPlar(std::string_view text)
{
    const Fields f(text);
    return {TiltOf(f[2]), TiltOf(f[1]), std::nullopt};
}

inline Attitude ReadCustom(std::string_view text, int pitchField, int rollField, int headingField)
{
    const Fields f(text);
    Attitude a;
    if (pitchField > 0)
        a.pitch = TiltOf(f[pitchField]);
    if (rollField > 0)
        a.roll = TiltOf(f[rollField]);
    if (headingField > 0)
        a.heading = HeadingOf(f[headingField]);
    return a;
}

// The time-stamp line: each part stored when it reads and lies in range; the
// stamp valid when the ensemble, date and time all did.
struct Stamp {
    std::optional<long long> ensemble;
    // Year in the low 16 bits, day in bits 16 to 23, month in bits 24 to 31.
    std::optional<std::uint32_t> date;
    std::optional<std::uint32_t> hundredths;
    std::optional<double> offset;
    bool valid = false;
};

inline Stamp ReadPadcp(std::string_view text)
{
    const Fields f(text);
    Stamp s;
    s.ensemble = Integer(f[1]);
    if (const std::string_view d = f[2]; d.size() == 8) {
        const auto year = DigitsAt(d, 0, 4), month = DigitsAt(d, 4, 2), day = DigitsAt(d, 6, 2);
        if (year && month && day) {
            // Two-digit years: below 90 the 2000s, up to 1899 plus 1900.
            const int y = *year >= 1900 ? *year : *year >= 90 ? *year + 1900 : *year + 2000;
            if (y >= 1901 && y <= 2999 && *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31)
                s.date = static_cast<std::uint32_t>(y) | static_cast<std::uint32_t>(*day) << 16 |
                         static_cast<std::uint32_t>(*month) << 24;
        }
    }
    if (const std::string_view t = f[3]; t.size() == 9) {
        const auto h = DigitsAt(t, 0, 2), m = DigitsAt(t, 2, 2), sec = DigitsAt(t, 4, 2), c = DigitsAt(t, 7, 2);
        if (h && m && sec && c && *h <= 23 && *m <= 59 && *sec <= 59)
            s.hundredths = static_cast<std::uint32_t>(*h * 360000 + *m * 6000 + *sec * 100 + *c);
    }
    if (auto offset = Decimal(f[4])) {
        // One day toward zero when beyond half a day.
        if (*offset <= -43200.0)
            *offset += 86400.0;
        else if (*offset > 43200.0)
            *offset -= 86400.0;
        if (*offset > -43200.0 && *offset < 43200.0)
            s.offset = offset;
    }
    s.valid = s.ensemble && s.date && s.hundredths;
    return s;
}

// The lines of a raw NMEA stream as its reader frames them: from a '$' to
// the first line feed or carriage return (with a line feed after it), a
// NUL, second '$' or byte of 0x90 and above before the end ruling the
// candidate out. The text is without its end; a line the stream does not
// end is not one.
inline std::vector<std::string_view> Lines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '$') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j < bytes.size(); ++j) {
            const unsigned char c = static_cast<unsigned char>(bytes[j]);
            if (c == '\n' || c == '\r' || c == 0 || c == '$' || c >= 0x90)
                break;
        }
        if (j == bytes.size())
            break;
        if (bytes[j] != '\n' && bytes[j] != '\r') {
            i = j;
            continue;
        }
        lines.push_back(bytes.substr(i, j - i));
        i = bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n' ? j + 2 : j + 1;
    }
    return lines;
}

} // namespace nmeareading
