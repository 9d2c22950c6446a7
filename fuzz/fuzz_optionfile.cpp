// Arbitrary bytes as an option file loaded as Options > Load and the
// reprocessing do (every option read, then the option-table upgrade), and as
// a custom NMEA sentence file.
// - Each option read holds what the text of its key (section and key as
//   the option table names them, the text as a reader of the INI rules
//   written apart from the program's finds it) says
//   by the option's type and that type's limits: a text cut to 255 bytes at
//   a whole character, a flag by its words, a byte clamped to 0-255, an int
//   clamped to its range, an unsigned taken modulo 2^32, a real by the C
//   reading of a number, a parity by its name, stop bits 2 or one; a key
//   that is missing gives the option's default.
// - The options loaded, written as a deployment file and read from it again
//   are the same options; only the two version entries, which a save always
//   writes as this program's, may change, a real comes back as it reads
//   from its text of six significant digits, a text as its line reads
//   (without blanks and quotes around it), and an empty text, which a
//   save leaves out, as its default.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "options/Options.h"
#include "platform/StringTable.h"
#include "tests/support/ReferenceIni.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::Require;

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// What a real reads as after a save: printf's "%g".
double AsSaved(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtod(text, nullptr);
}

bool Same(const OptionValue& a, const OptionValue& b, bool real)
{
    return a.i == b.i && a.u == b.u && a.b == b.b && a.by == b.by && SameNumber(real ? AsSaved(a.d) : a.d, b.d) &&
           a.s == b.s;
}

std::vector<OptionValue> Snapshot(COptions& options)
{
    options.TakeSnapshot();
    std::vector<OptionValue> values = options.m_SnapshotList;
    options.FreeSnapshot();
    return values;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A value as an option reads it through its 256-byte buffer: up to a zero
// byte, and at most 255 bytes without splitting a character.
std::string AsRead(std::string_view value)
{
    value = value.substr(0, value.find('\0'));
    std::size_t n = std::min<std::size_t>(value.size(), 255);
    while (n > 0 && n < value.size() && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    return std::string(value.substr(0, n));
}

// Blanks, a sign and decimal digits, limited to the int range; 0 without digits.
int IntegerOf(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (t[i] - '0'), 1LL << 40);
    v = negative ? -v : v;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// A sign and decimal digits, modulo 2^32; an empty or missing value gives
// the default.
UINT UnsignedOf(const std::optional<std::string>& raw, UINT def)
{
    if (!raw || raw->empty())
        return def;
    std::size_t i = 0;
    bool negative = false;
    if ((*raw)[0] == '+' || (*raw)[0] == '-')
        negative = (*raw)[i++] == '-';
    std::uint32_t v = 0;
    for (; i < raw->size() && (*raw)[i] >= '0' && (*raw)[i] <= '9'; ++i)
        v = v * 10u + static_cast<std::uint32_t>((*raw)[i] - '0');
    return negative ? 0u - v : v;
}

std::optional<bool> FlagOf(std::string t)
{
    for (char& c : t)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const char* word : {"TRUE", "T", "YES", "Y", "1", "-1"})
        if (t == word)
            return true;
    for (const char* word : {"FALSE", "F", "NO", "N", "0"})
        if (t == word)
            return false;
    return std::nullopt;
}

int ParityOf(const std::string& t)
{
    const char* names[] = {"NOPARITY", "ODDPARITY", "EVENPARITY", "MARKPARITY", "SPACEPARITY"};
    for (int code = 0; code < 5; ++code)
        if (t == names[code])
            return code;
    return 0;
}

int StopBitsOf(UINT value)
{
    return value == 2 ? 2 : 0;
}

// The value an option must hold after a read with the built-in defaults,
// given the whole text of its key (none when the key is missing).
OptionValue Expected(const OptionEntry& e, const std::optional<std::string>& raw)
{
    const std::string def = e.def ? e.def : "";
    const int defInt = IntegerOf(def);
    const std::string t = AsRead(raw ? *raw : def);
    OptionValue v;
    switch (e.type) {
    case OptionType::Flag:
        v.i = FlagOf(t).value_or(defInt == 1) ? 1 : 0;
        break;
    case OptionType::Flag8:
        v.b = FlagOf(t).value_or(defInt == 1);
        break;
    case OptionType::Byte:
        v.by = static_cast<BYTE>(std::max(0, std::min(255, IntegerOf(t))));
        break;
    case OptionType::Int:
    case OptionType::TableVer:
        v.i = IntegerOf(t);
        break;
    case OptionType::UInt:
        v.u = UnsignedOf(raw, static_cast<UINT>(defInt));
        break;
    case OptionType::Real:
        v.d = std::strtod(t.c_str(), nullptr);
        break;
    case OptionType::Text:
    case OptionType::ProgVer:
        v.s = t;
        break;
    case OptionType::Parity:
        v.i = ParityOf(t);
        break;
    case OptionType::StopBits:
        v.i = StopBitsOf(UnsignedOf(raw, static_cast<UINT>(StopBitsOf(static_cast<UINT>(defInt)))));
        break;
    case OptionType::None:
        break;
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COptions* options = new COptions(); // one store for the whole run: building its table is costly
    const std::string file = fuzzfiles::Folder() + "options.ini";
    const std::string saved = fuzzfiles::Folder() + "saved.kso";
    if (!fuzzfiles::WriteBytes(file, data, size))
        return 0;
    std::vector<const OptionEntry*> entries;
    for (const OptionEntry& e : options->GetOptionTable())
        if (e.id != OPT_END && e.type != OptionType::None)
            entries.push_back(&e);

    options->LoadDefaults();
    options->SetFileName(file);
    options->ReadAll(true);
    const std::vector<OptionValue> read = Snapshot(*options);
    const testsupport::ReferenceIniReader ini(std::string_view(reinterpret_cast<const char*>(data), size));
    Require(read.size() == entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const OptionEntry& e = *entries[i];
        const auto raw = ini.Value(LoadStringText(e.section), LoadStringText(e.key));
        const OptionValue want = Expected(e, raw);
        if (!Same(read[i], want, false))
            std::fprintf(stderr, "option id %d: read '%s' %d %u %d %d %.17g, the file says '%s' %d %u %d %d %.17g\n",
                         e.id, read[i].s.c_str(), read[i].i, read[i].u, read[i].b, read[i].by, read[i].d,
                         want.s.c_str(), want.i, want.u, want.b, want.by, want.d);
        Require(Same(read[i], want, false));
    }

    options->UpgradeOptionTable();
    std::vector<OptionValue> loaded = Snapshot(*options);
    std::remove(saved.c_str());
    options->SaveDeploymentFile(saved);
    options->LoadDefaults();
    options->SetFileName(saved);
    options->ReadAll(true);
    options->UpgradeOptionTable();
    const std::vector<OptionValue> again = Snapshot(*options);
    Require(loaded.size() == again.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (entries[i]->type == OptionType::ProgVer || entries[i]->type == OptionType::TableVer)
            continue;
        const bool real = entries[i]->type == OptionType::Real;
        // An empty text is not written: the new file gives its default.
        // Another reads back as its line does, without the blanks and the
        // quotes around it.
        if (entries[i]->type == OptionType::Text)
            loaded[i].s = loaded[i].s.empty() ? AsRead(entries[i]->def) : testsupport::ReferenceIniValue(loaded[i].s);
        if (!Same(loaded[i], again[i], real))
            std::fprintf(stderr, "option %zu (id %d): '%s' %d %u %d %.17g, then '%s' %d %u %d %.17g\n", i,
                         entries[i]->id, loaded[i].s.c_str(), loaded[i].i, loaded[i].u, loaded[i].by,
                         loaded[i].d, again[i].s.c_str(), again[i].i, again[i].u, again[i].by, again[i].d);
        Require(Same(loaded[i], again[i], real));
    }
    std::remove(file.c_str());
    std::remove(saved.c_str());

    if (std::FILE* mem = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        options->ReadCustomNmeaFile(mem);
        std::fclose(mem);
    }
    return 0;
}
