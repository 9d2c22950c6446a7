#pragma once
// The tables of the ship's motion: the bottom track (velocity over the
// ground, range to the bottom, per-beam quality, distance travelled), the
// water-layer reference carried in the bottom-track data type, and the
// program's own navigation block.

#include "core/KvNav.h"
#include "display/views/TabTable.h"

#include <string>

class CBottomTrack;

class CBTrkTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    // Also starts the distance travelled afresh.
    void Clear(ITableSink& sink) override;

    // The distance travelled counts the ensemble.
    void Pass(const TabInput& in) override;

    double GetDistance() const { return m_dDistance; }

private:
    enum class Step { Unusable, First, Counted };
    // Adds the ensemble's part to the distance travelled.
    Step CountDistance(const TabInput& in, const CBottomTrack& bt);
    void FillDistance(Step step, const TabInput& in, ITableSink& sink);

    // The previous contributing ensemble (seconds since 1970) and the ship's
    // speed then (m/s); the distance so far (m).
    double m_dPrevTime = 0.0;
    double m_dPrevSpeed = 0.0;
    double m_dDistance = 0.0;
    // What the distance box would show after the ensembles passed since the
    // last fill; empty when they left it as it was.
    std::string m_strPassedDistance;
    bool m_bDistancePassed = false;
};

class CWTrkTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    void Clear(ITableSink& sink) override;
};

class CNavTable final : public CTabTable {
public:
    void Fill(const TabInput& in, ITableSink& sink) override;
    void Clear(ITableSink& sink) override;

private:
    // The ensemble's navigation block, read at each fill.
    CKvNav m_nav;
};
