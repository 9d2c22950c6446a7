#include "platform/Ini.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
        return v.substr(1, v.size() - 2);
    return v;
}

struct Line {
    std::string text;
    std::string eol; // "\n", "\r\n", "\r", or empty for a last line without one
};

// --- Text encodings ----------------------------------------------------
// Files written by Windows editors come as UTF-16 with a byte-order mark
// ("Unicode") or in the Windows code page; both are read into UTF-8 lines.
// A UTF-16 file is written back as UTF-16, any other as UTF-8.

enum class FileEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

std::string FromUtf16(std::string_view bytes, bool littleEndian)
{
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? a | (b << 8) : (a << 8) | b);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    // A lone odd byte at the end is no character.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
    }
    return out;
}

std::string ToUtf16(std::string_view text, bool littleEndian)
{
    std::string out;
    out.reserve(text.size() * 2 + 2);
    const auto put = [&](char32_t u) {
        const auto hi = static_cast<char>(u >> 8);
        const auto lo = static_cast<char>(u & 0xFF);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    };
    put(0xFEFF);
    for (size_t at = 0; at < text.size();) {
        // Lines hold well-formed UTF-8; a stray byte still writes something.
        const std::optional<char32_t> c = NextUtf8(text, at);
        const char32_t u = c ? *c : 0xFFFD;
        if (!c)
            ++at;
        if (u >= 0x10000) {
            put(0xD800 + ((u - 0x10000) >> 10));
            put(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            put(u);
        }
    }
    return out;
}

// The file's text without its byte-order mark, and how it was stored.
std::pair<std::string_view, FileEncoding> DetectEncoding(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return {bytes.substr(2), FileEncoding::Utf16Le};
    if (bytes.starts_with("\xFE\xFF"))
        return {bytes.substr(2), FileEncoding::Utf16Be};
    if (bytes.starts_with(kBom))
        return {bytes.substr(kBom.size()), FileEncoding::Utf8Bom};
    return {bytes, FileEncoding::Utf8};
}

std::string Encode(std::string_view text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf16Le: return ToUtf16(text, true);
    case FileEncoding::Utf16Be: return ToUtf16(text, false);
    case FileEncoding::Utf8Bom: return std::string(kBom) + std::string(text);
    case FileEncoding::Utf8: break;
    }
    return std::string(text);
}

struct Entry {
    std::string key;
    std::string value;
    size_t line;
};

struct Section {
    std::string name;
    size_t header;
    size_t last; // the header or the last entry line
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index; // lower-case key -> first entry

    const Entry* Find(std::string_view key) const
    {
        auto it = index.find(Lower(key));
        return it == index.end() ? nullptr : &entries[it->second];
    }
};

struct IniData {
    std::vector<Line> lines; // UTF-8 whatever the file's encoding
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> index; // lower-case name -> first section
    std::string eol = "\n";
    FileEncoding encoding = FileEncoding::Utf8;

    const Section* Find(std::string_view name) const
    {
        auto it = index.find(Lower(name));
        return it == index.end() ? nullptr : &sections[it->second];
    }
};

// Splits text into lines: LF, CR LF and a lone CR each end one.
std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line l;
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            l.text = text.substr(pos);
            pos = text.size();
        } else {
            l.text = text.substr(pos, end - pos);
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            l.eol = crlf ? "\r\n" : std::string(1, text[end]);
            pos = end + l.eol.size();
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// Finds the sections and entries of the lines.
void Index(IniData& d)
{
    d.sections.clear();
    d.index.clear();
    Section* current = nullptr;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const std::string_view t = Trim(d.lines[i].text);
        if (t.empty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            const auto close = t.find(']');
            const std::string_view name = Trim(t.substr(1, close == std::string_view::npos ? close : close - 1));
            d.sections.push_back(Section{std::string(name), i, i, {}, {}});
            d.index.emplace(Lower(name), d.sections.size() - 1);
            current = &d.sections.back();
            continue;
        }
        const auto eq = t.find('=');
        if (!current || eq == std::string_view::npos)
            continue;
        const std::string_view key = Trim(t.substr(0, eq));
        current->entries.push_back(Entry{std::string(key), std::string(Unquote(Trim(t.substr(eq + 1)))), i});
        current->index.emplace(Lower(key), current->entries.size() - 1);
        current->last = i;
    }
}

IniData Parse(std::string_view bytes)
{
    IniData d;
    const auto [body, encoding] = DetectEncoding(bytes);
    d.encoding = encoding;
    if (encoding == FileEncoding::Utf16Le || encoding == FileEncoding::Utf16Be) {
        d.lines = SplitLines(FromUtf16(body, encoding == FileEncoding::Utf16Le));
    } else {
        d.lines = SplitLines(body);
        // A line that is no UTF-8 was written in the Windows code page.
        for (Line& l : d.lines)
            if (!IsUtf8(l.text))
                l.text = FromWindows1252(l.text);
    }
    for (const Line& l : d.lines)
        if (!l.eol.empty()) {
            d.eol = l.eol;
            break;
        }
    Index(d);
    return d;
}

// The file's bytes for these lines, in the encoding it was read in.
std::string Serialize(const std::vector<Line>& lines, FileEncoding encoding)
{
    std::string out;
    for (const Line& l : lines)
        out += l.text, out += l.eol;
    return Encode(out, encoding);
}

// --- The cache of parsed files -------------------------------------------

struct FileId {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;

    bool operator==(const FileId& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileId IdOf(const struct stat& st)
{
    return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// A file changed by another program within the file system's timestamp
// granularity can look unchanged; a recently changed file (ours included) is
// read again on every call until its time stamps have settled. File times are real
// time, so this compares against the real clock, not the program's clock.
bool HasSettled(const struct stat& st)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec >= 2 && now.tv_sec - st.st_ctim.tv_sec >= 2;
}

struct CacheEntry {
    FileId id;
    bool trusted;
    std::string bytes;
    std::shared_ptr<const IniData> data;
};

constexpr size_t kMaxCachedFiles = 16;

std::mutex g_mutex;
std::unordered_map<std::string, CacheEntry> g_cache;

void Remember(const std::string& path, const struct stat& st, bool trusted, std::string bytes,
              std::shared_ptr<const IniData> data)
{
    if (g_cache.size() >= kMaxCachedFiles && !g_cache.count(path))
        g_cache.clear();
    g_cache[path] = CacheEntry{IdOf(st), trusted, std::move(bytes), std::move(data)};
}

// The parsed file, or null when it does not exist or cannot be read. The
// caller holds g_mutex.
std::shared_ptr<const IniData> LoadLocked(const std::string& path, struct stat* statOut = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        g_cache.erase(path);
        return nullptr;
    }
    const auto cached = g_cache.find(path);
    if (cached != g_cache.end() && cached->second.trusted && cached->second.id == IdOf(st)) {
        if (statOut)
            *statOut = st;
        return cached->second.data;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        g_cache.erase(path);
        return nullptr;
    }
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0;
    char chunk[16384];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            bytes.append(chunk, static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    if (!ok) {
        g_cache.erase(path);
        return nullptr;
    }
    // Reading is cheap beside parsing: a file that only looks changed keeps
    // its parse.
    std::shared_ptr<const IniData> data;
    if (cached != g_cache.end() && cached->second.bytes == bytes)
        data = cached->second.data;
    else
        data = std::make_shared<const IniData>(Parse(bytes));
    Remember(path, st, HasSettled(st), std::move(bytes), data);
    if (statOut)
        *statOut = st;
    return data;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the bytes to a new file beside the target and renames it over the
// target. A symbolic link is followed so that the link itself stays.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Renaming would replace a file that the user made read-only.
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return false;

    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && exists)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool HasLineEnd(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Inserts a line, giving a last line without a line end one first.
void InsertLine(std::vector<Line>& lines, size_t at, std::string text, const std::string& eol)
{
    if (at == lines.size() && !lines.empty() && lines.back().eol.empty())
        lines.back().eol = eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), eol});
}

// Applies one write to a copy of the file's lines; false when nothing
// changes.
bool Apply(const IniData& d, std::vector<Line>& lines, std::string_view section, const char* key, const char* value)
{
    const std::string lowerSection = Lower(section);
    if (!key) {
        // Every section of that name goes, from its header to its last entry;
        // comments after it are left for the section that follows.
        bool changed = false;
        for (auto s = d.sections.rbegin(); s != d.sections.rend(); ++s) {
            if (Lower(s->name) != lowerSection)
                continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(s->header),
                        lines.begin() + static_cast<std::ptrdiff_t>(s->last + 1));
            changed = true;
        }
        return changed;
    }
    const std::string_view k = Trim(key);
    const Section* s = d.Find(section);
    if (!value) {
        if (!s)
            return false;
        const std::string lowerKey = Lower(k);
        bool changed = false;
        for (auto e = s->entries.rbegin(); e != s->entries.rend(); ++e) {
            if (Lower(e->key) != lowerKey)
                continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e->line));
            changed = true;
        }
        return changed;
    }
    if (!s) {
        InsertLine(lines, lines.size(), "[" + std::string(section) + "]", d.eol);
        InsertLine(lines, lines.size(), std::string(k) + "=" + value, d.eol);
        return true;
    }
    if (const Entry* e = s->Find(k)) {
        // Keep the key's spelling and the blanks around '='.
        std::string& text = lines[e->line].text;
        size_t cut = text.find('=') + 1;
        while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t'))
            ++cut;
        std::string replaced = text.substr(0, cut) + value;
        if (replaced == text)
            return false;
        text = std::move(replaced);
        return true;
    }
    InsertLine(lines, s->last + 1, std::string(k) + "=" + value, d.eol);
    return true;
}

const IniData& EmptyData()
{
    static const IniData empty;
    return empty;
}

std::optional<std::string> Lookup(const std::string& file, std::string_view section, std::string_view key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(file);
    if (!data)
        return std::nullopt;
    const Section* s = data->Find(Trim(section));
    if (!s)
        return std::nullopt;
    const Entry* e = s->Find(Trim(key));
    if (!e)
        return std::nullopt;
    return e->value;
}

} // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer, DWORD size,
                              const char* file)
{
    if (!buffer || size == 0)
        return 0;
    std::optional<std::string> value;
    if (section && key && file)
        value = Lookup(file, section, key);
    std::string_view text;
    if (value) {
        text = *value;
    } else if (def) {
        text = def;
        const auto last = text.find_last_not_of(kBlanks);
        text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    }
    size_t n = text.size();
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT def, const char* file)
{
    if (!section || !key || !file)
        return static_cast<UINT>(def);
    const auto value = Lookup(file, section, key);
    if (!value || value->empty())
        return static_cast<UINT>(def);
    size_t i = 0;
    bool negative = false;
    if ((*value)[0] == '-' || (*value)[0] == '+')
        negative = (*value)[i++] == '-';
    std::uint32_t result = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
        result = result * 10u + static_cast<std::uint32_t>((*value)[i] - '0');
    return negative ? 0u - result : result;
}

namespace {

// Names and values that would break the file's lines are refused.
bool IsAcceptableWrite(std::string_view section, const char* key, const char* value)
{
    const std::string_view s = Trim(section);
    if (s.find(']') != std::string_view::npos || HasLineEnd(s))
        return false;
    if (key) {
        const std::string_view k = Trim(key);
        if (k.find('=') != std::string_view::npos || HasLineEnd(k) || k.starts_with('[') || k.starts_with(';'))
            return false;
    }
    return !(value && HasLineEnd(value));
}

// Writes the changed lines and caches their parse. The caller holds g_mutex.
bool StoreLocked(const std::string& path, const std::vector<Line>& lines, FileEncoding encoding)
{
    const std::string bytes = Serialize(lines, encoding);
    if (!ReplaceFile(path, bytes)) {
        g_cache.erase(path);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        Remember(path, st, HasSettled(st), bytes, std::make_shared<const IniData>(Parse(bytes)));
    else
        g_cache.erase(path);
    return true;
}

} // namespace

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file || !*file)
        return FALSE;
    if (!IsAcceptableWrite(section, key, value))
        return FALSE;

    const std::string path = file;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(path);
    const IniData& current = data ? *data : EmptyData();
    std::vector<Line> lines = current.lines;
    if (!Apply(current, lines, Trim(section), key, value))
        return TRUE;
    return StoreLocked(path, lines, current.encoding) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStrings(const std::vector<PrivateProfileWrite>& writes, const char* file)
{
    if (!file || !*file)
        return FALSE;
    const std::string path = file;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(path);
    IniData current = data ? *data : EmptyData();
    std::vector<Line> lines = current.lines;
    bool accepted = true;
    bool changed = false;
    for (const PrivateProfileWrite& w : writes) {
        const char* value = w.value ? w.value->c_str() : nullptr;
        if (!IsAcceptableWrite(w.section, w.key.c_str(), value)) {
            accepted = false;
            continue;
        }
        if (Apply(current, lines, Trim(w.section), w.key.c_str(), value)) {
            changed = true;
            // Line positions move with every inserted or deleted line.
            current.lines = lines;
            Index(current);
        }
    }
    if (changed && !StoreLocked(path, lines, current.encoding))
        return FALSE;
    return accepted ? TRUE : FALSE;
}

std::optional<std::string> GetPrivateProfileValue(const std::string& file, const std::string& section,
                                                  const std::string& key)
{
    return Lookup(file, section, key);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileEntries(const std::string& file,
                                                                          const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(file);
    if (!data)
        return out;
    const Section* s = data->Find(Trim(section));
    if (!s)
        return out;
    for (size_t i = 0; i < s->entries.size(); ++i) {
        const Entry& e = s->entries[i];
        if (s->index.at(Lower(e.key)) == i)
            out.emplace_back(e.key, e.value);
    }
    return out;
}
