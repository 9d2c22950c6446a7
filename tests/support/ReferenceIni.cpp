/*
 * Works out in plain steps what an INI text becomes after a list of writes, and what reading one
 * yields. ApplyReferenceIniWrites splits the text into lines that keep their own ends, puts each
 * write through ApplyOne and joins the lines again, so comments and spacing elsewhere survive.
 * ReferenceIniReader decodes the bytes to UTF-8 once, in its constructor, and answers later
 * lookups from the sections it built. Both halves trim names, compare them without regard to ASCII
 * case, and skip entries that stand before the first section.
 */
#include "tests/support/ReferenceIni.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// Joining text and end of every line gives the input back byte for byte.
struct Line {
    std::string text;
    std::string end; // "\n", "\r\n", "\r", or empty for a last line without one
};

// The numbers index the vector of lines and go stale once a line is inserted or erased before
// them. Repeated keys are all kept here, since a deletion has to find each one.
struct Section {
    std::string name;
    size_t header = 0;
    size_t last = 0;                                     // the header or the last entry
    std::vector<std::pair<std::string, size_t>> entries; // key, line
};

std::string TrimBlanks(std::string_view s)
{
    size_t first = 0;
    size_t last = s.size();
    while (first < last && (s[first] == ' ' || s[first] == '\t'))
        ++first;
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t'))
        --last;
    return std::string(s.substr(first, last - first));
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // ASCII letters only: other bytes compare as they are.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool HasAny(const std::string& s, const std::string& chars)
{
    return s.find_first_of(chars) != std::string::npos;
}

// Accepts the three line ends mixed in one text: "a\r\nb\r\rc" gives "a", "b", an empty line and
// "c", the last without an end.
std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        // Looking one byte ahead keeps "\r\n" a single end; otherwise it would add an empty line.
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        lines.push_back({current, crlf ? std::string("\r\n") : std::string(1, c)});
        current.clear();
        if (crlf)
            ++i;
    }
    // A text that closes with a line end gets no extra empty line, and an empty text has no lines.
    if (!current.empty())
        lines.push_back({current, ""});
    return lines;
}

// The caller must pass no surrogate and nothing above U+10FFFF, as neither is checked here. U+20AC
// takes the three-byte form: E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0xF5 up would lie beyond
        // U+10FFFF, so no branch takes them.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1, c = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2, c = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3, c = b & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // i + n is the place of the last byte of the sequence, so one cut off by the end of the
        // text is refused before it is read.
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = c << 6 | (t & 0x3F);
        }
        // E0 80 AF decodes to 0x2F, under the 0x800 that three bytes need; ED A0 80 gives the
        // surrogate U+D800; F4 90 80 80 gives 0x110000.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Windows-1252. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the control characters of their numbers, the
// library's choice, as Windows itself reads them.
std::string FromWindows1252(std::string_view s)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // Outside 0x80 to 0x9F the byte is its own code point: 0xE9 becomes U+00E9, written as C3
        // A9.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b);
    }
    return out;
}

// UTF-16 after its mark. A surrogate without its partner reads as U+FFFD
// and an odd last byte is dropped: the library's choices.
std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::vector<char16_t> units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a));
    }
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(out, static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    return out;
}

// Sections of the same name stay separate, in file order. Blank lines, comments and lines without
// '=' do not move `last`, so those trailing a section's final entry count as outside it.
std::vector<Section> FindSections(const std::vector<Line>& lines)
{
    std::vector<Section> sections;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = TrimBlanks(lines[i].text);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            Section s;
            // The '[' is at index 0, so a found ']' is at 1 or later and close - 1 cannot wrap.
            // Text after the ']' is ignored.
            s.name = TrimBlanks(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
            s.header = s.last = i;
            sections.push_back(s);
            continue;
        }
        const size_t eq = t.find('=');
        if (sections.empty() || eq == std::string::npos)
            continue;
        sections.back().entries.emplace_back(TrimBlanks(t.substr(0, eq)), i);
        sections.back().last = i;
    }
    return sections;
}

void InsertLine(std::vector<Line>& lines, size_t at, const std::string& text, const std::string& end)
{
    // A last line without an end must get one first, or the new line would run on from it.
    if (at == lines.size() && !lines.empty() && lines.back().end.empty())
        lines.back().end = end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, end});
}

// One write on the lines; false when they stay as they are.
bool ApplyOne(std::vector<Line>& lines, const std::string& end, const std::string& section,
              const std::optional<std::string>& key, const std::optional<std::string>& value)
{
    // Found anew for each write, because the one before may have shifted the line numbers.
    const std::vector<Section> sections = FindSections(lines);
    if (!key) {
        bool changed = false;
        // Without a key, every section of that name goes, from header to last entry, with the
        // comments in between. Working from the bottom up keeps the line numbers of the sections
        // still to come valid.
        for (size_t s = sections.size(); s-- > 0;) {
            if (!SameName(sections[s].name, section))
                continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(sections[s].header),
                        lines.begin() + static_cast<std::ptrdiff_t>(sections[s].last + 1));
            changed = true;
        }
        return changed;
    }
    const Section* found = nullptr;
    // Writes and deletions of a key touch the first section of the name and leave later ones
    // alone.
    for (const Section& s : sections)
        if (SameName(s.name, section)) {
            found = &s;
            break;
        }
    if (!value) {
        if (!found)
            return false;
        bool changed = false;
        // Repeats of the key go too, again from the bottom so that the remaining numbers hold.
        for (size_t e = found->entries.size(); e-- > 0;) {
            if (!SameName(found->entries[e].first, *key))
                continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found->entries[e].second));
            changed = true;
        }
        return changed;
    }
    if (!found) {
        InsertLine(lines, lines.size(), "[" + section + "]", end);
        InsertLine(lines, lines.size(), *key + "=" + *value, end);
        return true;
    }
    for (const auto& [name, line] : found->entries) {
        if (!SameName(name, *key))
            continue;
        std::string& text = lines[line].text;
        // FindSections took this line for its '=', so find succeeds. The key and the blanks around
        // the '=' stay as written: "Key = old" set to "new" keeps its first six characters and
        // becomes "Key = new".
        size_t cut = text.find('=') + 1;
        while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t'))
            ++cut;
        const std::string replaced = text.substr(0, cut) + *value;
        // Writing what is already there is no change. The first entry with the key decides; later
        // repeats are left as they are.
        if (replaced == text)
            return false;
        text = replaced;
        return true;
    }
    // Lands right below the last entry, or below the header of an empty section. With "[A]",
    // "x=1", a blank line and "[B]", `last` is 1 and the new line takes index 2, ahead of the
    // blank.
    InsertLine(lines, found->last + 1, *key + "=" + *value, end);
    return true;
}

} // namespace

ReferenceIniResult ApplyReferenceIniWrites(const std::string& text, const std::vector<ReferenceIniWrite>& writes)
{
    std::vector<Line> lines = SplitLines(text);
    // New lines copy the first line end found in the text; "\n" serves when there is none.
    std::string end = "\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            end = l.end;
            break;
        }
    ReferenceIniResult result;
    for (const ReferenceIniWrite& w : writes) {
        const std::string section = TrimBlanks(w.section);
        const std::optional<std::string> key = w.key ? std::optional(TrimBlanks(*w.key)) : std::nullopt;
        // These would not read back as written: a ']' ends the section name early, a '=' splits
        // the key, a leading '[' or ';' turns the entry into a header or comment, and a line break
        // tears it in two. A refused write is skipped and the later ones still apply.
        const bool refused = HasAny(section, "]\r\n") ||
                             (key && (HasAny(*key, "=\r\n") || key->starts_with('[') || key->starts_with(';'))) ||
                             (w.value && HasAny(*w.value, "\r\n"));
        if (refused) {
            result.accepted = false;
            continue;
        }
        // Stays true even if a later write restores the old text.
        if (ApplyOne(lines, end, section, key, w.value))
            result.changed = true;
    }
    for (const Line& l : lines)
        result.text += l.text + l.end;
    return result;
}

// One matching pair of quotes comes off after trimming, so blanks inside it survive. A lone quote
// is too short to be a pair and stays, as do quotes that differ.
std::string ReferenceIniValue(std::string_view text)
{
    const std::string value = TrimBlanks(text);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

ReferenceIniReader::ReferenceIniReader(std::string_view bytes)
{
    std::string text;
    // The order of the mark's two bytes tells the byte order; the mark itself is cut off before
    // decoding.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        text = FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
    else
        text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    for (const Line& line : SplitLines(text)) {
        // The encoding is judged line by line, so one Windows-1252 line does not change how its
        // UTF-8 neighbours read. Text from UTF-16 is UTF-8 by now and passes through.
        const std::string t = TrimBlanks(IsUtf8(line.text) ? line.text : FromWindows1252(line.text));
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            // A name without its ']' runs to the end of the line: the library's
            // choice.
            const size_t close = t.find(']');
            m_sections.push_back(
                {TrimBlanks(std::string_view(t).substr(1, close == std::string::npos ? close : close - 1)), {}});
            continue;
        }
        const size_t eq = t.find('=');
        if (m_sections.empty() || eq == std::string::npos)
            continue;
        ReferenceIniEntries& entries = m_sections.back().entries;
        std::string key = TrimBlanks(std::string_view(t).substr(0, eq));
        bool known = false;
        for (const auto& entry : entries)
            known = known || SameName(entry.first, key);
        // The first of repeated keys wins within a section; the value of a later one is dropped.
        if (!known)
            entries.emplace_back(std::move(key), ReferenceIniValue(std::string_view(t).substr(eq + 1)));
    }
}

// Binary mode leaves the line ends to SplitLines. A file that cannot be opened yields no bytes,
// hence a reader without sections.
ReferenceIniReader ReferenceIniReader::FromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ReferenceIniReader(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// Returns the first section of the name, so entries under a repeated header are out of reach for
// Value and Entries. The pointer refers into m_sections.
const ReferenceIniReader::Section* ReferenceIniReader::Find(std::string_view section) const
{
    const std::string name = TrimBlanks(section);
    for (const Section& s : m_sections)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

std::optional<std::string> ReferenceIniReader::Value(std::string_view section, std::string_view key) const
{
    const Section* s = Find(section);
    if (!s)
        return std::nullopt;
    const std::string name = TrimBlanks(key);
    for (const auto& [k, v] : s->entries)
        if (SameName(k, name))
            return v;
    return std::nullopt;
}

ReferenceIniEntries ReferenceIniReader::Entries(std::string_view section) const
{
    const Section* s = Find(section);
    return s ? s->entries : ReferenceIniEntries{};
}

std::vector<std::string> ReferenceIniReader::SectionNames() const
{
    std::vector<std::string> names;
    // Find gives the first section of a name, so comparing addresses drops the repeats; `s` must
    // be a reference for that.
    for (const Section& s : m_sections)
        if (Find(s.name) == &s)
            names.push_back(s.name);
    return names;
}

std::string ReferenceIniReader::BufferText(std::string_view section, std::string_view key, const char* def,
                                           std::size_t size) const
{
    std::string text;
    if (const auto value = Value(section, key)) {
        text = *value;
    } else if (def) {
        // The default loses its trailing blanks but keeps its leading ones and any quotes, unlike
        // a value from the file.
        text = def;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
    }
    // One byte of `size` is set aside for a terminating null, so sizes 0 and 1 both give an empty
    // text.
    size_t n = std::min(text.size(), size > 0 ? size - 1 : 0);
    // Backs off to the start of a character the cut would split: "aé" is three bytes, and size 3
    // leaves room for two, which would end inside the "é", so "a" is returned.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

UINT ReferenceIniReader::Integer(std::string_view section, std::string_view key, INT def) const
{
    const auto value = Value(section, key);
    // The default stands in for a missing or empty value, not for one without digits: "abc" gives
    // 0.
    if (!value || value->empty())
        return static_cast<UINT>(def);
    size_t i = 0;
    const bool negative = (*value)[0] == '-';
    if ((*value)[0] == '+' || negative)
        ++i;
    // Unsigned arithmetic wraps at 32 bits, so "4294967297" gives 1 and "-5" gives 0xFFFFFFFB.
    // Reading stops at the first other character: "12abc" gives 12.
    std::uint32_t n = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>((*value)[i] - '0');
    return negative ? 0u - n : n;
}

} // namespace testsupport
