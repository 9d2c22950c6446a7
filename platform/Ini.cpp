#include "platform/Ini.h"

#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <memory_resource>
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
    // By hand: a search for either blank costs a call per character.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0, last = s.size();
    while (first < last && blank(s[first]))
        ++first;
    while (last > first && blank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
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

constexpr auto IsLineEnd = [](char c) { return c == '\r' || c == '\n'; };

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

// The file's bytes for its text, in the encoding it was read in.
std::string Encode(std::string text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf16Le: return ToUtf16(text, true);
    case FileEncoding::Utf16Be: return ToUtf16(text, false);
    case FileEncoding::Utf8Bom: return std::string(kBom) + text;
    case FileEncoding::Utf8: break;
    }
    return text;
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
        const auto found = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), IsLineEnd);
        const size_t end = found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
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
        const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return (c & 0x80) == 0; });
        for (Line& l : d.lines)
            if (!ascii && !IsUtf8(l.text))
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
    // Made when a call first needs it: a file this program has just written
    // is often not read again.
    std::shared_ptr<const IniData> data;
};

std::shared_ptr<const IniData> ParsedLocked(CacheEntry& e)
{
    if (!e.data)
        e.data = std::make_shared<const IniData>(Parse(e.bytes));
    return e.data;
}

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
        return ParsedLocked(cached->second);
    }
    // A pipe put in the file's place since the stat would hold the open,
    // with the lock, until someone wrote to it.
    const UniqueFile file = OpenRegularFileForReading(path);
    if (!file) {
        g_cache.erase(path);
        return nullptr;
    }
    const int fd = ::fileno(file.get());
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
    if (!ok) {
        g_cache.erase(path);
        return nullptr;
    }
    // Reading is cheap beside parsing: a file that only looks changed keeps
    // its parse.
    std::shared_ptr<const IniData> data;
    if (cached != g_cache.end() && cached->second.bytes == bytes)
        data = ParsedLocked(cached->second);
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

// --- Editing -----------------------------------------------------------
// Writes edit the parsed lines as a linked list, each section holding a
// chain of its entries, with one table of section names and keys, so that a
// write costs only the lines it changes: a save of n keys is O(n) where a
// copy and a new index of the whole file per key would be O(n^2). The parse
// itself stays as it is; readers may share it through the cache.

// Lines and sections are counted in 32 bits, which keeps the lists small;
// no file that fits in memory as parsed lines comes near the limit.
using Id = std::uint32_t;
constexpr Id kNone = static_cast<Id>(-1);

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NoCaseEqual(std::string_view a, std::string_view b)
{
    // Most names come spelt as the file spells them.
    return a.size() == b.size() && (a == b || std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                                        return LowerAscii(x) == LowerAscii(y);
                                    }));
}

// Calls f with the text's bytes as 64-bit words, a last short word
// overlapping the one before; a text shorter than a word comes as one word
// padded with zeros.
template <typename F>
void ForEachWord(std::string_view s, F f)
{
    std::uint64_t word = 0;
    if (s.size() < 8) {
        for (size_t i = 0; i < s.size(); ++i)
            word |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
        f(word);
        return;
    }
    for (size_t at = 0; at + 8 <= s.size(); at += 8) {
        std::memcpy(&word, s.data() + at, 8);
        f(word);
    }
    if (s.size() % 8 != 0) {
        std::memcpy(&word, s.data() + s.size() - 8, 8);
        f(word);
    }
}

// Whether the text holds a line end or the given character, eight bytes at
// a time: every name and value of every write is checked.
bool HoldsLineEndOr(std::string_view s, char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasByte = [](std::uint64_t w, unsigned char b) {
        const std::uint64_t x = w ^ (kOnes * b);
        return (x - kOnes) & ~x & kHighs;
    };
    // The zeros that pad a short text are no line end, and c is never zero.
    std::uint64_t found = 0;
    ForEachWord(s, [&](std::uint64_t w) {
        found |= hasByte(w, '\n') | hasByte(w, '\r') | hasByte(w, static_cast<unsigned char>(c));
    });
    return found != 0;
}

// The first and the last of the items that share a name; the items link
// the rest.
struct Chain {
    Id first, last;
};

// Names to chains, open-addressed with linear probing, so that a look-up is
// a hash and a probe or two and no name costs an allocation. A name belongs
// to a group: a section's number for its keys, kSectionNames for the names
// of the sections.
class ChainTable {
public:
    static constexpr Id kSectionNames = kNone - 1;

    // Names compare without a lower-case copy: the hash folds only the bit
    // that tells ASCII case apart, eight bytes at a time, and names that
    // differ in that bit alone are told apart by the comparison.
    static std::uint64_t Hash(Id group, std::string_view name)
    {
        constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
        std::uint64_t h = (std::uint64_t{group} + 1) * 0x9E3779B97F4A7C15ull ^ name.size();
        ForEachWord(name, [&h](std::uint64_t word) {
            h = (h ^ (word | kCaseBits)) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        });
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

    // Room for this many names without growing.
    void Reserve(size_t names)
    {
        size_t size = 64;
        while (size < 2 * names)
            size *= 2;
        if (size > m_slots.size())
            Rehash(size);
    }

    static constexpr size_t kNoSlot = static_cast<size_t>(-1);

    // The slot of the name, or kNoSlot.
    size_t Find(Id group, std::string_view name, std::uint64_t hash) const
    {
        if (m_slots.empty())
            return kNoSlot;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].group != kFree; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (s.hash == hash && s.group == group && NoCaseEqual({s.name, s.size}, name))
                return i;
        }
        return kNoSlot;
    }

    Chain& At(size_t slot) { return m_slots[slot].chain; }

    // Adds a name that is not there. The name's text must outlive the
    // table; slots found before may move.
    void Add(Id group, std::string_view name, std::uint64_t hash, Chain chain)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Rehash(std::max<size_t>(64, m_slots.size() * 2));
        m_slots[FreeSlot(hash)] = Slot{hash, name.data(), static_cast<Id>(name.size()), group, chain};
        ++m_count;
    }

    // Removes the name in the slot, moving back those that probed past it;
    // slots found before may move.
    void Remove(size_t slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t hole = slot;
        for (size_t j = (hole + 1) & mask; m_slots[j].group != kFree; j = (j + 1) & mask) {
            // The name at j may fill the hole when the hole lies between its
            // home slot and j.
            const size_t home = m_slots[j].hash & mask;
            if (((j - home) & mask) >= ((j - hole) & mask)) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole].group = kFree;
        --m_count;
    }

private:
    static constexpr Id kFree = kNone;

    struct Slot {
        std::uint64_t hash = 0;
        const char* name = nullptr;
        Id size = 0;
        Id group = kFree;
        Chain chain{kNone, kNone};
    };

    size_t FreeSlot(std::uint64_t hash) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].group != kFree)
            i = (i + 1) & mask;
        return i;
    }

    void Rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.group != kFree)
                m_slots[FreeSlot(s.hash)] = s;
    }

    std::vector<Slot> m_slots; // a power of two, at most half used
    size_t m_count = 0;
};

// A write with its names trimmed: no key deletes the section, no value the
// key.
struct EditWrite {
    std::string_view section;
    std::optional<std::string_view> key;
    std::optional<std::string_view> value;
};

class IniEdit {
public:
    // Room is made for the lines this many writes add (two at most each)
    // and for their names.
    IniEdit(const IniData& d, size_t writes) : m_eol(EolCode(d.eol))
    {
        const auto lines = static_cast<Id>(d.lines.size());
        m_nodes.reserve(lines + 2 * writes);
        for (Id i = 0; i < lines; ++i)
            m_nodes.push_back(Node{d.lines[i].text, i == 0 ? kNone : i - 1, i + 1 == lines ? kNone : i + 1, kNone,
                                   kNone, kNone, EolCode(d.lines[i].eol)});
        if (lines > 0) {
            m_head = 0;
            m_tail = lines - 1;
        }
        m_names.Reserve(d.sections.size() + writes);
        m_sections.reserve(d.sections.size());
        for (const Section& s : d.sections) {
            const auto index = static_cast<Id>(m_sections.size());
            m_sections.push_back(EditSection{static_cast<Id>(s.header), static_cast<Id>(s.last), &s, kNone});
            const std::uint64_t hash = ChainTable::Hash(ChainTable::kSectionNames, s.name);
            const size_t slot = m_names.Find(ChainTable::kSectionNames, s.name, hash);
            if (slot == ChainTable::kNoSlot) {
                m_names.Add(ChainTable::kSectionNames, s.name, hash, Chain{index, index});
            } else {
                Chain& same = m_names.At(slot);
                m_sections[same.last].sameName = index;
                same.last = index;
            }
        }
    }

    // Applies one write as the single write describes it; false when the
    // lines stay as they are.
    bool Apply(const EditWrite& w)
    {
        const std::uint64_t sectionHash = ChainTable::Hash(ChainTable::kSectionNames, w.section);
        const size_t named = m_names.Find(ChainTable::kSectionNames, w.section, sectionHash);
        if (!w.key) {
            // Every section of that name goes, from its header to its last
            // entry; comments after it are left for the section that follows.
            if (named == ChainTable::kNoSlot)
                return false;
            const Chain same = m_names.At(named);
            m_names.Remove(named);
            for (Id s = same.first; s != kNone; s = m_sections[s].sameName)
                Unlink(m_sections[s].header, m_sections[s].last);
            return true;
        }
        if (named == ChainTable::kNoSlot) {
            if (!w.value)
                return false;
            const std::string_view header = Own({"[", w.section, "]"});
            const Id line = InsertAfter(m_tail, header);
            const auto index = static_cast<Id>(m_sections.size());
            m_sections.push_back(EditSection{line, line, nullptr, kNone});
            m_names.Add(ChainTable::kSectionNames, header.substr(1, w.section.size()), sectionHash,
                        Chain{index, index});
            AppendEntry(index, *w.key, *w.value, ChainTable::Hash(index, *w.key));
            return true;
        }
        // Only the first section of a name counts, as for a read.
        const Id section = IndexedSection(m_names.At(named).first);
        const std::uint64_t keyHash = ChainTable::Hash(section, *w.key);
        const size_t found = m_names.Find(section, *w.key, keyHash);
        if (!w.value) {
            if (found == ChainTable::kNoSlot)
                return false;
            const Chain same = m_names.At(found);
            m_names.Remove(found);
            for (Id e = same.first; e != kNone; e = m_nodes[e].sameKey)
                RemoveEntry(m_sections[section], e);
            return true;
        }
        if (found != ChainTable::kNoSlot) {
            // Keep the key's spelling and the blanks around '='.
            Node& line = m_nodes[m_names.At(found).first];
            size_t cut = line.text.find('=') + 1;
            while (cut < line.text.size() && (line.text[cut] == ' ' || line.text[cut] == '\t'))
                ++cut;
            if (line.text.substr(cut) == *w.value)
                return false;
            line.text = Own({line.text.substr(0, cut), *w.value});
            return true;
        }
        AppendEntry(section, *w.key, *w.value, keyHash);
        return true;
    }

    // The lines in file order, before the file's encoding.
    std::string Text() const
    {
        size_t size = 0;
        for (Id i = m_head; i != kNone; i = m_nodes[i].next)
            size += m_nodes[i].text.size() + kEols[m_nodes[i].eol].size();
        std::string out;
        out.reserve(size);
        for (Id i = m_head; i != kNone; i = m_nodes[i].next)
            out += m_nodes[i].text, out += kEols[m_nodes[i].eol];
        return out;
    }

private:
    static constexpr std::string_view kEols[] = {"", "\n", "\r\n", "\r"};

    static std::uint8_t EolCode(std::string_view eol)
    {
        return static_cast<std::uint8_t>(std::find(std::begin(kEols), std::end(kEols), eol) - std::begin(kEols));
    }

    struct Node {
        std::string_view text;
        Id prev, next; // the lines in file order
        // An entry's neighbours in its section, the header before the first;
        // set once the section is indexed.
        Id entryPrev, entryNext;
        Id sameKey;       // the next entry of the section with this key
        std::uint8_t eol; // in kEols
    };
    struct EditSection {
        Id header;
        Id last;               // the header or the last entry
        const Section* parsed; // until the first write indexes the keys
        Id sameName;           // the next section of this name
    };

    // Sections no write touches are never indexed. Returns the section.
    Id IndexedSection(Id index)
    {
        EditSection& s = m_sections[index];
        if (!s.parsed)
            return index;
        Id prev = s.header;
        for (const Entry& e : s.parsed->entries) {
            const auto line = static_cast<Id>(e.line);
            m_nodes[prev].entryNext = line;
            m_nodes[line].entryPrev = prev;
            prev = line;
            const std::uint64_t hash = ChainTable::Hash(index, e.key);
            const size_t slot = m_names.Find(index, e.key, hash);
            if (slot == ChainTable::kNoSlot) {
                m_names.Add(index, e.key, hash, Chain{line, line});
            } else {
                Chain& same = m_names.At(slot);
                m_nodes[same.last].sameKey = line;
                same.last = line;
            }
        }
        s.parsed = nullptr;
        return index;
    }

    void AppendEntry(Id section, std::string_view key, std::string_view value, std::uint64_t keyHash)
    {
        EditSection& s = m_sections[section];
        const std::string_view text = Own({key, "=", value});
        const Id line = InsertAfter(s.last, text);
        m_nodes[s.last].entryNext = line;
        m_nodes[line].entryPrev = s.last;
        s.last = line;
        m_names.Add(section, text.substr(0, key.size()), keyHash, Chain{line, line});
    }

    void RemoveEntry(EditSection& s, Id line)
    {
        Unlink(line, line);
        const Node& n = m_nodes[line];
        m_nodes[n.entryPrev].entryNext = n.entryNext;
        if (n.entryNext != kNone)
            m_nodes[n.entryNext].entryPrev = n.entryPrev;
        else
            s.last = n.entryPrev;
    }

    // A new line after the given one (after none: the file's first); a last
    // line without a line end gets one first.
    Id InsertAfter(Id prev, std::string_view text)
    {
        const auto line = static_cast<Id>(m_nodes.size());
        const Id next = prev == kNone ? m_head : m_nodes[prev].next;
        m_nodes.push_back(Node{text, prev, next, kNone, kNone, kNone, m_eol});
        if (prev == kNone)
            m_head = line;
        else
            m_nodes[prev].next = line;
        if (next == kNone) {
            if (prev != kNone && m_nodes[prev].eol == 0)
                m_nodes[prev].eol = m_eol;
            m_tail = line;
        } else {
            m_nodes[next].prev = line;
        }
        return line;
    }

    // Takes the lines from first to last out of the file.
    void Unlink(Id first, Id last)
    {
        const Id prev = m_nodes[first].prev;
        const Id next = m_nodes[last].next;
        (prev == kNone ? m_head : m_nodes[prev].next) = next;
        (next == kNone ? m_tail : m_nodes[next].prev) = prev;
    }

    // The text of a line a write makes; it lives as long as the edit.
    std::string_view Own(std::initializer_list<std::string_view> parts)
    {
        size_t size = 0;
        for (const std::string_view p : parts)
            size += p.size();
        char* const text = static_cast<char*>(m_texts.allocate(std::max<size_t>(size, 1), 1));
        size_t at = 0;
        for (const std::string_view p : parts) {
            std::memcpy(text + at, p.data(), p.size());
            at += p.size();
        }
        return std::string_view(text, size);
    }

    std::pmr::monotonic_buffer_resource m_texts; // freed at once with the edit
    std::uint8_t m_eol;                          // for new lines
    std::vector<Node> m_nodes;
    Id m_head = kNone, m_tail = kNone;
    std::vector<EditSection> m_sections;
    ChainTable m_names; // section names and the keys of the indexed sections
};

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

// The write with its names trimmed, or nothing for names and values that
// would break the file's lines.
std::optional<EditWrite> AcceptedWrite(std::string_view section, const char* key, const char* value)
{
    EditWrite w{Trim(section), std::nullopt, std::nullopt};
    if (HoldsLineEndOr(w.section, ']'))
        return std::nullopt;
    if (key) {
        w.key = Trim(key);
        if (HoldsLineEndOr(*w.key, '=') || w.key->starts_with('[') || w.key->starts_with(';'))
            return std::nullopt;
    }
    if (value) {
        w.value = value;
        if (HoldsLineEndOr(*w.value, '\n'))
            return std::nullopt;
    }
    return w;
}

// Writes the edited file and caches its bytes. The caller holds g_mutex.
bool StoreLocked(const std::string& path, const IniEdit& edit, FileEncoding encoding)
{
    std::string bytes = Encode(edit.Text(), encoding);
    if (!ReplaceFile(path, bytes)) {
        g_cache.erase(path);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        Remember(path, st, HasSettled(st), std::move(bytes), nullptr);
    else
        g_cache.erase(path);
    return true;
}

} // namespace

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !file || !*file)
        return FALSE;
    const std::optional<EditWrite> write = AcceptedWrite(section, key, value);
    if (!write)
        return FALSE;

    const std::string path = file;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(path);
    const IniData& current = data ? *data : EmptyData();
    IniEdit edit(current, 1);
    if (!edit.Apply(*write))
        return TRUE;
    return StoreLocked(path, edit, current.encoding) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStrings(const std::vector<PrivateProfileWrite>& writes, const char* file)
{
    if (!file || !*file)
        return FALSE;
    const std::string path = file;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto data = LoadLocked(path);
    const IniData& current = data ? *data : EmptyData();
    IniEdit edit(current, writes.size());
    bool accepted = true;
    bool changed = false;
    for (const PrivateProfileWrite& w : writes) {
        const std::optional<EditWrite> write =
            AcceptedWrite(w.section, w.key.c_str(), w.value ? w.value->c_str() : nullptr);
        if (!write)
            accepted = false;
        else if (edit.Apply(*write))
            changed = true;
    }
    if (changed && !StoreLocked(path, edit, current.encoding))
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
