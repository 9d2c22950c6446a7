#pragma once
// The ADCP screening stage "SCREEN_ADCP": reads every raw ensemble of the
// run (ENR), gives it the navigation record of its ping from the NMS file,
// marks a switched-off beam bad, scales velocities, applies the correlation
// and amplitude thresholds and writes the result (ENS) for the
// transformation stage. Navigation reaches ensembles only through here.

#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/KvFile.h"
#include "core/NavBlock.h"
#include "core/Thread.h"
#include "input/NavFileIO.h"

#include <cstdint>
#include <string>

class COptions;
class CRunDocument;

// States of the stage's loop; one step is taken per pass.
enum ScreenAdcpState : int {
    SCREEN_ADCP_OPEN = 0,
    SCREEN_ADCP_READ_ENSEMBLE = 1,
    SCREEN_ADCP_READ_NAV = 2,
    SCREEN_ADCP_PAIR = 3,
    SCREEN_ADCP_SCREEN = 4,
    SCREEN_ADCP_WRITE = 5,
    SCREEN_ADCP_IDLE = 6,
};

// Waits of the stage, ms.
constexpr DWORD SCREEN_ADCP_OPEN_RETRY_MS = 1000;
constexpr DWORD SCREEN_ADCP_EVENT_WAIT_MS = 2000;
constexpr DWORD SCREEN_ADCP_REREAD_MS = 20;
constexpr DWORD SCREEN_ADCP_ERROR_PAUSE_MS = 300;
// Reprocessing gives the later stages time for each ensemble.
constexpr DWORD SCREEN_ADCP_REPROCESS_PAUSE_MS = 50;
constexpr DWORD SCREEN_ADCP_IDLE_MS = 500;

// Pairs ensembles with navigation records by ensemble number. Records that
// fall between two ensembles are merged into a held block, which goes into
// the next ensemble taken. While the numbers converge on each other the
// pairing goes on in the same mode; when they diverge it switches between
// merging records and letting ensembles go.
class CNavPairing {
public:
    enum Mode : int { MODE_MERGE = 1, MODE_FINISH = 2 };

    struct Step {
        // The ensemble leaves with `nav` as its navigation block.
        bool ensembleTaken = false;
        // The record was used up; the next one is wanted.
        bool recordTaken = false;
    };

    // One decision for the ensemble at hand and the record at hand.
    Step Pair(DWORD ensembleNumber, const NavBlock& record, NavBlock& nav);

    bool IsHeld() const { return m_bHeld; }
    const NavBlock& GetHeld() const { return m_held; }
    std::int64_t GetPreviousDifference() const { return m_nPrevDiff; }
    int GetMode() const { return m_nMode; }

    // A record combined into the block held for the next ensemble. The
    // record's time stamp and date replace the held ones; fixes, speeds,
    // courses, made good, heading and tilts keep or average what is valid.
    static NavBlock Merge(const NavBlock& held, const NavBlock& incoming);
    // The block of an ensemble for which no record was found: only its ID.
    static NavBlock Empty();

private:
    void Hold(const NavBlock& record);
    // Hands out the held block (the empty one when none is held).
    NavBlock Release();

    NavBlock m_held;
    bool m_bHeld = false;
    std::int64_t m_nPrevDiff = 0;
    int m_nMode = MODE_MERGE;
};

class CScreenAdcp : public CSerialThread {
public:
    CScreenAdcp();
    ~CScreenAdcp() override;

    // Prepares the three file names from the run's name and starts the
    // thread. False, after a message box, when it could not start; the
    // caller then deletes the object. Once started, the object deletes
    // itself when the stop event ends it.
    bool Create(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                const CDeployFileName& deployName, CRunDocument* doc);
    void Run() override;

    // The screening of one ensemble, in this order; `nav`, when given, is
    // appended as the navigation block.
    static void ScreenEnsemble(CEns& ens, const COptions& options, const NavBlock* nav);

    // The steps. A step skips the data types that are absent.
    // Beam 1 to 4 becomes bad in both profile sets and the bottom track;
    // other numbers do nothing.
    static void MarkBeamBad(CEns& ens, int turnedOffBeam);
    // Velocities of the narrow-band set (profiling mode 10) or of the other
    // one, and that set's error-velocity limit.
    static void ScaleProfileVelocities(CEns& ens, bool narrowBand, double factor);
    // Bottom-track and reference-layer velocities, and the bottom-track
    // error-velocity limit (by the bottom factor), over the beams of the
    // first set, or of the second when it is alone.
    static void ScaleBottomTrack(CEns& ens, double bottomFactor, double refLayerFactor);
    static void ApplyThresholds(CEns& ens, const COptions& options);
    static void AppendNavBlock(CEns& ens, const NavBlock& nav);

    // mm/s scaled: the bad value stays bad, results are limited to +-32767.
    static SHORT ScaleVelocity(SHORT mmPerSecond, double factor);
    // The profile limit is unsigned and stops at 65535; the bottom-track
    // one is signed and stops at 32767.
    static WORD ScaleErrorVelocityLimit(WORD mmPerSecond, double factor);
    static SHORT ScaleBottomErrorVelocityLimit(SHORT mmPerSecond, double factor);

    // The thresholds of the first pass (broad band) or the second (narrow
    // band), as 8-bit values.
    static BYTE GetProfileCorrelationThreshold(const COptions& options, bool firstPass);
    static BYTE GetProfileAmplitudeThreshold(const COptions& options, bool firstPass);

private:
    void Step();
    void OpenFiles();
    void ReadEnsemble();
    void TakeEnsemble();
    void ReadNavigation();
    void PairStep();
    void WriteEnsemble();
    // A data event, or the stop request, or at most the event wait.
    void WaitForData(CEvent& event);
    void Post(UINT msg, WPARAM wParam);

    CEnsFileIO m_enrReader;
    CNavFileIO m_nmsReader;
    CEnsFileIO m_ensWriter;
    CNavPairing m_pairing;
    // The block the ensemble at hand leaves with.
    NavBlock m_nav;

    CDeployFileName m_enrName;
    CDeployFileName m_nmsName;
    CDeployFileName m_ensName;
    FileOpenMode m_enrMode;
    FileOpenMode m_nmsMode;
    FileOpenMode m_ensMode;

    CRunDocument* m_pDoc = nullptr;
    bool m_bNavInUse = false;
    bool m_bReprocess = false;
    int m_nState = SCREEN_ADCP_OPEN;
    DWORD m_nFirstCellCount = 0;

    bool m_bEnrOpen = false;
    bool m_bNmsOpen = false;
    bool m_bHaveNav = false;
    bool m_bHaveEnsemble = false;
    DWORD m_nEnsembleNumber = 0;
};
