// Arbitrary bytes as an option file loaded as Options > Load and the
// reprocessing do (every option read, then the option-table upgrade), and as
// a custom NMEA sentence file. The options loaded, written as a deployment
// file and read from it again are the same options; only the two version
// entries, which a save always writes as this program's, may change, and a
// real comes back as it reads from its text of six significant digits.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "options/Options.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

std::vector<OptionValue> Load(COptions& options, const std::string& file)
{
    options.LoadDefaults();
    options.SetFileName(file);
    options.ReadAll(true);
    options.UpgradeOptionTable();
    options.TakeSnapshot();
    std::vector<OptionValue> values = options.m_SnapshotList;
    options.FreeSnapshot();
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COptions* options = new COptions(); // one store for the whole run: building its table is costly
    const std::string file = fuzzfiles::Folder() + "options.ini";
    const std::string saved = fuzzfiles::Folder() + "saved.kso";
    if (!fuzzfiles::WriteBytes(file, data, size))
        return 0;
    const std::vector<OptionValue> loaded = Load(*options, file);
    std::remove(saved.c_str());
    options->SaveDeploymentFile(saved);
    const std::vector<OptionValue> again = Load(*options, saved);
    Require(loaded.size() == again.size());
    std::vector<const OptionEntry*> entries;
    for (const OptionEntry& e : options->GetOptionTable())
        if (e.id != OPT_END && e.type != OptionType::None)
            entries.push_back(&e);
    Require(entries.size() == loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (entries[i]->type == OptionType::ProgVer || entries[i]->type == OptionType::TableVer)
            continue;
        const bool real = entries[i]->type == OptionType::Real;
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
