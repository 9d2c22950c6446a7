#pragma once
// A sink that records what a table writes, and a bench that binds an
// ensemble's band leaders and runs a table's fill on it as the view does.

#include "display/views/TabTable.h"
#include "tests/support/EnsembleFactory.h"

#include <map>
#include <string>

namespace tabletest {

class RecordingTableSink : public ITableSink {
public:
    void SetText(int id, const std::string& text) override
    {
        texts[id] = text;
        ++writes[id];
    }
    void SetTextColor(int id, COLORREF color) override { colors[id] = color; }

    bool Has(int id) const { return texts.count(id) != 0; }
    // The text last written; "<unset>" when none was.
    std::string Text(int id) const
    {
        const auto it = texts.find(id);
        return it == texts.end() ? "<unset>" : it->second;
    }
    COLORREF Color(int id) const
    {
        const auto it = colors.find(id);
        return it == colors.end() ? TABLE_TEXT_DEFAULT : it->second;
    }

    std::map<int, std::string> texts;
    std::map<int, int> writes;
    std::map<int, COLORREF> colors;
};

struct TableBench {
    // Velocities in m/s and depths in metres unless a test says otherwise.
    int velocityUnit = 1;
    int depthUnit = 0;
    const COptions* options = nullptr;
    const CRunDocument* collectRun = nullptr;
    BOOL firstSet = TRUE;

    void Fill(CTabTable& table, CEns& ens, ITableSink& sink)
    {
        Run(ens, [&](const TabInput& in) { table.Fill(in, sink); });
    }
    // An ensemble the table does not show.
    void Pass(CTabTable& table, CEns& ens)
    {
        Run(ens, [&](const TabInput& in) { table.Pass(in); });
    }

private:
    template <class Step>
    void Run(CEns& ens, Step&& step)
    {
        CFixedLeader fl;
        CVariableLeader vl;
        BindBandLeaders(ens, firstSet, fl, vl);
        TabInput in{ens, fl, vl, TabUnits(velocityUnit, depthUnit)};
        in.options = options;
        in.collectRun = collectRun;
        step(in);
    }
};

// What a fresh table shows for the factory's ensemble.
inline RecordingTableSink FillWith(CTabTable& table, const testsupport::EnsembleFactory& factory, TableBench bench = {})
{
    CEns ens;
    factory.BuildInto(ens);
    RecordingTableSink sink;
    bench.Fill(table, ens, sink);
    return sink;
}

} // namespace tabletest
