#pragma once
// The navigation record: one navigation block (CKvNavBlock) and, for the
// navigation screening stage, the accumulators that build it from the NMEA
// samples of an ensemble interval. Each item (position, velocity, heading,
// tilts) is gathered separately from a primary and a backup source; a block
// takes each item from the primary source when it has data, else from the
// backup. Used by one thread; the callbacks run on it.

#include "core/AdcpTimeStamp.h"
#include "core/KvNavBlock.h"
#include "core/NavInputs.h"
#include "core/Stats.h"
#include "core/Timeout.h"

// Source arguments.
constexpr int NAV_SOURCE_PRIMARY = 0;
constexpr int NAV_SOURCE_BACKUP = 1;
constexpr int NAV_SOURCES = 2;

// Items, as the callbacks number them.
constexpr int NAV_ITEM_POSITION = 0;
constexpr int NAV_ITEM_VELOCITY = 1;
constexpr int NAV_ITEM_HEADING = 2;
constexpr int NAV_ITEM_TILTS = 3;
constexpr int NAV_ITEMS = 4;

// The source an item of the block was taken from.
constexpr int NAV_CHOSEN_NONE = 0;
constexpr int NAV_CHOSEN_BACKUP = 1;
constexpr int NAV_CHOSEN_PRIMARY = 2;

// Data-age limit of every source and item until the owner sets another.
constexpr int NAV_DEFAULT_DATA_TIMEOUT_MS = 5000;

// Monitor callback: (item, first value, second value, context). The
// source-switch callback gets (item, source, 1 expired / 0 back); the
// stored-source callback gets (item, chosen-source code, ensemble number of
// the primary time stamp).
using NavMonitorCallback = void (*)(int item, LONG first, LONG second, void* context);

class CKvNav : public CKvNavBlock {
public:
    CKvNav();
    ~CKvNav() override = default;

    // Starts a new interval: every item of both sources begins afresh with
    // its next sample. The stamp becomes the source's time stamp.
    void SetTimeStamp(const CAdcpTimeStamp& stamp, int source);
    // Samples; those without valid values are ignored.
    void AddPosition(const CPsn& fix, int source);
    void AddVelocity(const CVel& sample, int source);
    void AddHeadingValue(double degrees, int source);
    void AddAttitudeHeading(const CPitchRollHdg& record, int source);
    void AddTilts(const CPitchRollHdg& record, int source);

    // Fills the block for the interval that ends now.
    void BuildNavBlock();

    // Limit of all eight data-age timers.
    void SetDataTimeouts(int milliseconds);

    // NAV_CHOSEN_* of an item in the last block built.
    int GetChosenSource(int item) const;
    const CAdcpTimeStamp& GetTimeStamp(int source) const;
    // The first and last samples of the current interval.
    const CPsn& GetFirstFix(int source) const;
    const CPsn& GetLastFix(int source) const;
    const CVel& GetFirstVelocity(int source) const;
    const CVel& GetLastVelocity(int source) const;

    // Set by the owner. A callback is called only for an item with a
    // monitor flag of either source set; an unset callback is skipped.
    NavMonitorCallback m_pfnSourceSwitch = nullptr;
    NavMonitorCallback m_pfnStoredSource = nullptr;
    void* m_pMonitorContext = nullptr;
    BYTE m_bMonitor[NAV_SOURCES][NAV_ITEMS] = {};

private:
    static int Clamp(int source) { return source == NAV_SOURCE_BACKUP ? NAV_SOURCE_BACKUP : NAV_SOURCE_PRIMARY; }
    static bool IsSource(int source) { return source == NAV_SOURCE_PRIMARY || source == NAV_SOURCE_BACKUP; }

    // Restarts the item's timer and, at the first sample of an interval,
    // empties its accumulators.
    bool BeginSample(int source, int item);
    void EmptyItem(int source, int item);
    void AgeItems();
    bool HasItem(int source, int item) const;
    int Choose(int item);
    bool HasReference(int source) const;
    void StoreMadeGood(double north, double east);

    WORD PositionPart(int source);
    WORD TimeStampPart(const CAdcpTimeStamp& stamp);
    WORD VelocityPart(int chosen);
    WORD TiltPart(int chosen);
    WORD HeadingPart(int chosen);
    void Report();

    // While set, the next block begins a new made-good reference.
    BOOL m_bRestartReference = TRUE;
    int m_nChosen[NAV_ITEMS] = {};
    int m_nPrevChosen[NAV_ITEMS] = {};

    CRunningStats m_latitude[NAV_SOURCES];
    CRunningStats m_longitude[NAV_SOURCES]; // unwrapped against the first fix
    CRunningStats m_fixTime[NAV_SOURCES];   // unwrapped against the first fix
    CRunningStats m_course1North[NAV_SOURCES];
    CRunningStats m_course1East[NAV_SOURCES];
    CRunningStats m_course2North[NAV_SOURCES];
    CRunningStats m_course2East[NAV_SOURCES];
    CRunningStats m_speed[NAV_SOURCES];
    CAngleStats m_heading[NAV_SOURCES];
    CRunningStats m_pitch[NAV_SOURCES];
    CRunningStats m_roll[NAV_SOURCES];
    CAdcpTimeStamp m_timeStamp[NAV_SOURCES];

    CTimeout m_dataAge[NAV_SOURCES][NAV_ITEMS];
    bool m_bReportedExpired[NAV_SOURCES][NAV_ITEMS] = {};
    bool m_bRestart[NAV_SOURCES][NAV_ITEMS] = {};
    bool m_bHasData[NAV_SOURCES][NAV_ITEMS] = {};

    CPsn m_firstFix[NAV_SOURCES];
    CPsn m_lastFix[NAV_SOURCES];
    CVel m_firstVelocity[NAV_SOURCES];
    CVel m_lastVelocity[NAV_SOURCES];

    // Made-good reference (latitude 100: none) and the fix that becomes the
    // next interval's reference.
    CPsn m_reference[NAV_SOURCES];
    CPsn m_previousFix[NAV_SOURCES];
};
