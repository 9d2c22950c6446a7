#pragma once
// The tables of the instrument's configuration and state: the system
// configuration (fixed leader and vertical-beam leader), the leader
// (variable leader with the vertical range to the bottom) and the
// troubleshooting table (timing of the instrument link).

#include "display/views/TabTable.h"

class CFldrTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    void Clear(ITableSink& sink) override;
};

class CVldrTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    // Leaves the built-in test box as it is.
    void Clear(ITableSink& sink) override;

private:
    void FillVerticalRange(const TabInput& in, ITableSink& sink);
};

// Filled only in a collection; its boxes keep their text otherwise.
class CTrblTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    void Clear(ITableSink& sink) override;
};
