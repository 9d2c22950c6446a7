#include "tests/support/ReferenceIni.h"

#include <cstddef>

namespace testsupport {

namespace {

struct Line {
    std::string text;
    std::string end; // "\n", "\r\n", "\r", or empty for a last line without one
};

struct Section {
    std::string name;
    size_t header = 0;
    size_t last = 0;                                     // the header or the last entry
    std::vector<std::pair<std::string, size_t>> entries; // key, line
};

std::string TrimBlanks(const std::string& s)
{
    size_t first = 0;
    size_t last = s.size();
    while (first < last && (s[first] == ' ' || s[first] == '\t'))
        ++first;
    while (last > first && (s[last - 1] == ' ' || s[last - 1] == '\t'))
        --last;
    return s.substr(first, last - first);
}

bool SameName(const std::string& a, const std::string& b)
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

std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        lines.push_back({current, crlf ? std::string("\r\n") : std::string(1, c)});
        current.clear();
        if (crlf)
            ++i;
    }
    if (!current.empty())
        lines.push_back({current, ""});
    return lines;
}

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
    if (at == lines.size() && !lines.empty() && lines.back().end.empty())
        lines.back().end = end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{text, end});
}

// One write on the lines; false when they stay as they are.
bool ApplyOne(std::vector<Line>& lines, const std::string& end, const std::string& section,
              const std::optional<std::string>& key, const std::optional<std::string>& value)
{
    const std::vector<Section> sections = FindSections(lines);
    if (!key) {
        bool changed = false;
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
    for (const Section& s : sections)
        if (SameName(s.name, section)) {
            found = &s;
            break;
        }
    if (!value) {
        if (!found)
            return false;
        bool changed = false;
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
        size_t cut = text.find('=') + 1;
        while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t'))
            ++cut;
        const std::string replaced = text.substr(0, cut) + *value;
        if (replaced == text)
            return false;
        text = replaced;
        return true;
    }
    InsertLine(lines, found->last + 1, *key + "=" + *value, end);
    return true;
}

} // namespace

ReferenceIniResult ApplyReferenceIniWrites(const std::string& text, const std::vector<ReferenceIniWrite>& writes)
{
    std::vector<Line> lines = SplitLines(text);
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
        const bool refused = HasAny(section, "]\r\n") ||
                             (key && (HasAny(*key, "=\r\n") || key->starts_with('[') || key->starts_with(';'))) ||
                             (w.value && HasAny(*w.value, "\r\n"));
        if (refused) {
            result.accepted = false;
            continue;
        }
        if (ApplyOne(lines, end, section, key, w.value))
            result.changed = true;
    }
    for (const Line& l : lines)
        result.text += l.text + l.end;
    return result;
}

} // namespace testsupport
