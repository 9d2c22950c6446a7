#pragma once
// What every table fills itself from, and the interface of the six tables'
// fills. A fill reads only the view's own copy of the ensemble, with the
// leaders of the view's band bound to it, and writes through a sink, so
// that it runs and is tested without a window.

#include "core/Ens.h"
#include "core/FixedLeader.h"
#include "core/VariableLeader.h"
#include "display/views/TabFormats.h"
#include "display/views/TableSink.h"

class COptions;
class CRunDocument;

struct TabInput {
    CEns& ens;
    const CFixedLeader& fixedLeader;
    const CVariableLeader& variableLeader;
    TabUnits units;
    // The document's options; null for a view without a document.
    const COptions* options = nullptr;
    // The run of a collection document; null when reprocessing, playing
    // back or without a document.
    const CRunDocument* collectRun = nullptr;
};

// Points the leaders at the first or the second profile set and binds them
// to the ensemble, the fixed leader first.
void BindBandLeaders(CEns& ens, BOOL firstSet, CFixedLeader& fixedLeader, CVariableLeader& variableLeader);

class CTabTable {
public:
    virtual ~CTabTable() = default;
    // Formats every field of the table from the input.
    virtual void Fill(const TabInput& in, ITableSink& sink) = 0;
    // An ensemble the table will never show (a newer one came while it was
    // out of sight): only what the table counts over ensembles follows it.
    virtual void Pass(const TabInput& /*in*/) {}
    // The blank table: its value boxes empty, its own state reset.
    virtual void Clear(ITableSink& sink) = 0;
};

// The texts the tables show for absent or unusable data.
inline constexpr const char* TAB_NONE_4 = "----";
inline constexpr const char* TAB_NONE_3 = "---";
