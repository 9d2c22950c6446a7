#pragma once
// The navigation screening stage: it reads back the raw NMEA files of the
// run (or, when reprocessing, of the recorded collection), feeds every
// sentence and attitude record the options select into the navigation
// record as primary or backup source, and at every time-stamp line, once
// every port in use has reached the line of that ping, writes one record to
// the NMS file and wakes the ADCP screening stage.

#include "core/DeployFileName.h"
#include "core/Thread.h"
#include "input/NavFileIO.h"
#include "input/NmeaFileIO.h"

#include <string>

class CScreenNav : public CThread {
public:
    static constexpr int PORT_COUNT = 3;
    // How long a collection waits for new time stamps before reading again.
    static constexpr DWORD RAW_READY_WAIT_MS = 2000;
    // How long Stop lets the NMEA input finish its raw files before the
    // stage reads what they hold and ends.
    static constexpr DWORD STOP_NMEA_INPUT_WAIT_MS = 10000;

    CScreenNav();
    ~CScreenNav() override;

    // Before Create: the navigation record ages its sources out after
    // `dataTimeoutMs` and reports source changes to the document.
    void SetNavMonitoring(int dataTimeoutMs);

    // Names the files, copies the source options and starts the thread;
    // non-zero when it started. Nothing starts when no port is used.
    BOOL Create(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                const CDeployFileName& deployName, CRunDocument* doc, bool port1Used, bool port2Used,
                bool port3Used);

    void Run() override;

    // Feeds the reader's current record into the navigation record; a
    // time-stamp line sets `marker` and gives its ensemble number.
    void ProcessNmea(CNmeaFileIO& reader, bool& marker, LONG& ensemble, int port);

    // The navigation record being built.
    CKvNav& GetKvNav() { return m_writer.GetKvNav(); }
    bool IsReprocessing() const { return m_bReprocessing; }

private:
    enum State { STATE_START = 0, STATE_OPEN = 2, STATE_READ = 3, STATE_PROCESS = 4, STATE_IDLE = 5 };

    // Whether a sentence of heading id `id` feeds the primary and the backup
    // heading of this port; the same for tilt ids.
    void HeadingRoles(int port, int id1, int id2, bool& primary, bool& backup) const;
    void TiltRoles(int port, int id1, int id2, bool& primary, bool& backup) const;
    void AddAttitude(const CPitchRollHdg& attitude, bool headingPrimary, bool headingBackup, bool tiltPrimary,
                     bool tiltBackup);
    void AddGga(CNmea& nmea, int role);
    void WaitForNmeaInputEnd();
    void WriteNavRecord();
    void PostNavState(WPARAM state, bool always = false);

    CNmeaFileIO m_readers[PORT_COUNT];
    CDeployFileName m_readerNames[PORT_COUNT];
    bool m_bUsed[PORT_COUNT] = {};
    CNavFileIO m_writer;
    CDeployFileName m_nmsName;
    UINT m_nMaxFileSize = 0;

    int m_nHeadingSource = 0;
    int m_nTiltSource = 0;
    int m_nBackupHeadingSource = -1;
    int m_nBackupTiltSource = -1;
    int m_nGgaPort = -1;
    int m_nVtgPort = -1;
    int m_nHeadingPort = -1;
    int m_nTiltPort = -1;
    int m_nGgaBackupPort = -1;
    int m_nVtgBackupPort = -1;
    int m_nBackupHeadingPort = -1;
    int m_nBackupTiltPort = -1;
    int m_nLowestUsedPort = -1;

    // PC-minus-GPS clock offsets of the GGA primary and backup ports.
    double m_dClockOffset[2] = {};
    bool m_bClockOffsetValid[2] = {};

    bool m_bReprocessing = false;
    int m_nState = STATE_START;
    int m_nMonitorTimeoutMs = -1;
    WPARAM m_nLastPostedState = static_cast<WPARAM>(-1);
};
