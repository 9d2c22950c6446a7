/*
 * Turns the sentences of up to three raw NMEA files into one stream of navigation records. Create
 * copies the source and port choices and starts the thread; Run then alternates between reading at
 * most one sentence from each port and handing that batch to ProcessNmea. Sentences whose port and
 * type match a chosen source are added to the record that lives inside the writer, so collecting
 * and writing share one object. A time-stamp line holds its port until the other used ports have
 * reached theirs; then WriteNavRecord stores the record and signals the next stage. After a stop
 * during collection, what the files still hold is read before they are closed.
 */
#include "app/processing/ScreenNav.h"

#include "core/Constants.h"
#include "core/EnsTime.h"
#include "core/RunDocument.h"
#include "core/WindowMessages.h"
#include "input/NavDevice.h"
#include "options/HprSourceCodes.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <string_view>

namespace {

// Index n belongs to port n + 1: the arrays count from 0, while the port numbers in the options
// count from 1.
constexpr UINT kRawExtensions[CScreenNav::PORT_COUNT] = {IDS_EXT_N1R, IDS_EXT_N2R, IDS_EXT_N3R};

// The roles also index the two clock-offset slots, so both values have to stay within 0 and 1.
constexpr int ROLE_PRIMARY = NAV_SOURCE_PRIMARY;
constexpr int ROLE_BACKUP = NAV_SOURCE_BACKUP;

// Fills an id slot that a sentence type does not need. It differs from -1, the value a disabled
// backup source holds, so an unused slot does not match a disabled source.
constexpr int NO_ID = -100;

// Brings a clock difference taken across midnight back to the short way round, into the range
// above -43200 up to and including 43200. With the PC at 86395 s and GPS at 5 s the difference of
// 86390 becomes -10. One day is added or taken off at most, so the input must lie within a day and
// a half of zero.
double WrapOffset(double seconds)
{
    if (seconds <= -43200.0)
        return seconds + 86400.0;
    if (seconds > 43200.0)
        return seconds - 86400.0;
    return seconds;
}

} // namespace

CScreenNav::CScreenNav() = default;

// Also serves an object whose thread never ran, for instance after Create returned FALSE.
CScreenNav::~CScreenNav()
{
    for (CNmeaFileIO& reader : m_readers)
        reader.Close();
    m_writer.Close();
}

// A negative value, which is also the initial one, leaves monitoring off: Create then sets neither
// timeouts nor callbacks.
void CScreenNav::SetNavMonitoring(int dataTimeoutMs)
{
    m_nMonitorTimeoutMs = dataTimeoutMs;
}

// A missing document or a run without ports returns FALSE silently; a message box appears only
// when the thread itself fails to start. The source and port choices are copied into members here,
// so the routing of sentences stays fixed for the whole run.
BOOL CScreenNav::Create(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                        const CDeployFileName& deployName, CRunDocument* doc, bool port1Used, bool port2Used,
                        bool port3Used)
{
    SetOwnerDoc(doc);
    if (!doc)
        return FALSE;
    const COptions& options = doc->GetOptions();
    const bool used[PORT_COUNT] = {port1Used, port2Used, port3Used};
    m_nMaxFileSize = doc->m_nMaxFileSize;

    bool anyUsed = false;
    for (int n = 0; n < PORT_COUNT; ++n) {
        m_bUsed[n] = used[n];
        if (!used[n])
            continue;
        // The loop goes upward, so the first used port is the lowest; with ports 2 and 3 in use
        // this becomes 2. Time stamps are taken from this port when no GGA port is chosen.
        if (m_nLowestUsedPort < 0)
            m_nLowestUsedPort = n + 1;
        anyUsed = true;
        // Reprocessing reads the raw files of the collection.
        m_readerNames[n] = deployName;
        m_readerNames[n].SetExtension(LoadStringText(kRawExtensions[n]));
        if (m_readerNames[n].GetNamingType() == DEPLOY_NAME_REPROCESS)
            m_readerNames[n].SetNamingType(DEPLOY_NAME_COLLECT);
        m_readers[n].SetDataType(options.GetNmeaPortDataType(n + 1));
        m_readers[n].GetNmea().SetCustomList(&options.m_CustomNmeaList);
    }
    if (!anyUsed)
        return FALSE;

    // Unlike the reader names, this one keeps the naming type it was given, so a reprocessing run
    // reads under the collection's names but writes under its own.
    m_nmsName = deployName;
    m_nmsName.SetExtension(LoadStringText(IDS_EXT_NMS));
    m_bReprocessing = deployName.GetNamingType() == DEPLOY_NAME_REPROCESS;

    m_nHeadingSource = options.HeadingSource;
    m_nTiltSource = options.TiltSource;
    m_nBackupHeadingSource = options.EnableBackupHeadingSource ? options.BackupHeadingSource : -1;
    m_nBackupTiltSource = options.EnableBackupTiltSource ? options.BackupTiltSource : -1;
    // From here on -1 means that no port serves the item. Run numbers its ports from 1, so -1
    // never equals a real port and the later comparisons need no separate check for disabled
    // sources.
    m_nGgaPort = options.EnableGGASource ? options.NmeaPortForGGASource : -1;
    m_nVtgPort = options.EnableVTGSource ? options.NmeaPortForVTGSource : -1;
    // The port option counts only when the chosen source arrives through a navigation port. For
    // any other source the port stays -1 and no sentence can feed the heading.
    m_nHeadingPort = CNavDevice::IsNavPortHeadingSource(m_nHeadingSource) ? options.NMEAPortForHeadingSource : -1;
    m_nTiltPort = CNavDevice::IsNavPortTiltSource(m_nTiltSource) ? options.NMEAPortForTiltSource : -1;
    m_nGgaBackupPort = options.EnableGGABackupSource ? options.NmeaPortForGGABackupSource : -1;
    m_nVtgBackupPort = options.EnableTVGBackupSource ? options.NmeaPortForVTGBackupSource : -1;
    const bool backupHeadingOnPort =
        options.EnableBackupHeadingSource && CNavDevice::IsNavPortHeadingSource(m_nBackupHeadingSource);
    m_nBackupHeadingPort = backupHeadingOnPort ? options.NMEAPortForBackupHeadingSource : -1;
    const bool backupTiltOnPort =
        options.EnableBackupTiltSource && CNavDevice::IsNavPortTiltSource(m_nBackupTiltSource);
    m_nBackupTiltPort = backupTiltOnPort ? options.NMEAPortForBackupTiltSource : -1;
    m_bClockOffsetValid[0] = m_bClockOffsetValid[1] = false;

    if (m_nMonitorTimeoutMs >= 0) {
        // Set before the thread starts: the record is the thread's alone
        // from then on.
        CKvNav& nav = GetKvNav();
        nav.SetDataTimeouts(m_nMonitorTimeoutMs);
        nav.m_pfnSourceSwitch = &CRunDocument::LogNmeaSourceSwitch;
        nav.m_pfnStoredSource = &CRunDocument::LogNavFieldSource;
        nav.m_pMonitorContext = doc;
        // Rows follow the source index, primary then backup, and columns the item index: position,
        // velocity, heading, tilt. Both orders must agree with the indices of the monitor table
        // filled below.
        const int ports[NAV_SOURCES][NAV_ITEMS] = {
            {m_nGgaPort, m_nVtgPort, m_nHeadingPort, m_nTiltPort},
            {m_nGgaBackupPort, m_nVtgBackupPort, m_nBackupHeadingPort, m_nBackupTiltPort}};
        // An item is monitored only if it has a port: a GGA port of 2 sets the first entry to 1,
        // while a port of -1 gives 0.
        for (int source = 0; source < NAV_SOURCES; ++source)
            for (int item = 0; item < NAV_ITEMS; ++item)
                nav.m_bMonitor[source][item] = ports[source][item] > 0 ? 1 : 0;
    }

    // Must come after all the settings above, because the new thread reads these members without a
    // lock.
    if (!Start(name, ownerWnd, stopEvent, doneEvent)) {
        AfxMessageBox(FormatText("Can't create thread (%s)!", name.c_str()));
        return FALSE;
    }
    return TRUE;
}

void CScreenNav::PostNavState(WPARAM state, bool always)
{
    // Reprocessing reads fast: a record only posts a change of state.
    if (state == m_nLastPostedState && !always)
        return;
    // Remembered for forced posts too, so the first running state after a failure counts as a
    // change and is posted.
    m_nLastPostedState = state;
    PostMessage(GetOwnerWnd(), WM_NAV_STATE, state, 0);
}

// Takes one state per pass and checks for a stop between passes. The arrays below outlive a single
// pass: a port's pending marker keeps it from being read until the marker is released.
void CScreenNav::Run()
{
    CRunDocument* doc = GetOwnerDoc();
    const COptions& options = doc->GetOptions();
    const WPARAM runningState = options.NMEAFakeDataEnable ? NAV_STATE_SIMULATED : NAV_STATE_RUNNING;
    const FileOpenMode readMode{FOM_READ | FOM_BINARY, 0, m_nMaxFileSize};

    bool opened[PORT_COUNT] = {};
    bool gotRecord[PORT_COUNT] = {};
    bool newBytes[PORT_COUNT] = {};
    bool markerPending[PORT_COUNT] = {};
    LONG markerEnsemble[PORT_COUNT] = {};

    // Reads the next sentence of every used port that is not held at its
    // stamp line; true when any port gave one, `anyBytes` when any read
    // something at all.
    const auto readSentences = [&](bool& anyBytes) {
        bool anyRecord = false;
        anyBytes = false;
        for (int n = 0; n < PORT_COUNT; ++n) {
            // Cleared before the port may be skipped. Otherwise a port held at its stamp line
            // would offer its old sentence again and have it processed twice.
            gotRecord[n] = false;
            newBytes[n] = false;
            if (!m_bUsed[n] || markerPending[n])
                continue;
            // The two results differ on purpose: bytes without a sentence mean that there was
            // progress and reading should go on, while neither means that the port has nothing
            // more for now.
            gotRecord[n] = m_readers[n].ReadSentence(newBytes[n]);
            anyRecord = anyRecord || gotRecord[n];
            anyBytes = anyBytes || newBytes[n];
        }
        return anyRecord;
    };
    // Feeds the sentences read and writes a record once every port reached
    // the stamp line of the same ping.
    const auto processSentences = [&] {
        bool anyMarker = false;
        LONG largest = 0;
        for (int n = 0; n < PORT_COUNT; ++n) {
            if (!gotRecord[n])
                continue;
            CNmeaFileIO& reader = m_readers[n];
            // A batch entry may be a text sentence or an attitude record. An unknown sentence type
            // is therefore dropped only when no valid pitch came with it.
            if (reader.GetNmea().GetType() == NMEA_UNKNOWN && !reader.GetPitchRollHdg().m_bPitchValid)
                continue;
            bool marker = false;
            LONG ensemble = 0;
            ProcessNmea(reader, marker, ensemble, n + 1);
            if (!marker)
                continue;
            markerPending[n] = true;
            markerEnsemble[n] = ensemble;
            // The first marker of the batch sets the value instead of being compared with the
            // initial 0, so the result is always a number that a port really delivered.
            largest = anyMarker ? std::max(largest, ensemble) : ensemble;
            anyMarker = true;
        }
        // A marker without a readable number still ends its ping, so
        // that a single port never waits for itself.
        if (!anyMarker)
            return;
        // A record needs a pending marker on every used port. A single missing one postpones it,
        // and the ports already at their stamp lines stay held meanwhile.
        bool complete = true;
        for (int n = 0; n < PORT_COUNT; ++n) {
            if (!m_bUsed[n])
                continue;
            if (!markerPending[n]) {
                complete = false;
            } else if (markerEnsemble[n] < largest) {
                // This port is behind, so it is let go to read on towards the newer ping. If port
                // 1 is held at 10 when port 2 delivers 12, port 1 is released and port 2 stays
                // held.
                markerPending[n] = false;
                complete = false;
            }
        }
        if (!complete)
            return;
        // Releases all ports together, so the sentences after the stamp lines go into the next
        // record.
        for (bool& pending : markerPending)
            pending = false;
        WriteNavRecord();
        if (m_bReprocessing)
            WaitForStop(10);
    };

    m_nState = STATE_START;
    while (!IsStopRequested()) {
        switch (m_nState) {
        case STATE_START:
            m_nState = STATE_OPEN;
            break;

        // Ports opened in an earlier pass stay open and only the others are tried again. Reading
        // starts once all used ports are open, since a port without a file could never reach a
        // stamp line.
        case STATE_OPEN: {
            bool allOpen = true;
            for (int n = 0; n < PORT_COUNT; ++n) {
                if (!m_bUsed[n] || opened[n])
                    continue;
                CNmeaFileIO& reader = m_readers[n];
                if (reader.OpenSequence(m_readerNames[n], readMode, true)) {
                    opened[n] = true;
                    reader.GetNmea().SetImuFlagNormal(options.PashrImuFlagUseNormalInterpretation ? 1 : 0);
                    continue;
                }
                allOpen = false;
                // When reprocessing, a file that does not open is logged and reported at every
                // attempt. During collection the error is just cleared and the opening is tried
                // again later.
                if (m_bReprocessing) {
                    const std::string path = m_readerNames[n].BuildFullPath();
                    doc->WriteIoLog(LoadStringWithArgument(IDS_ERROR_OPENING_FILE, path));
                    PostNavState(NAV_STATE_FAILED, true);
                } else {
                    reader.ClearError();
                }
            }
            if (!allOpen) {
                WaitForStop(1000);
                break;
            }
            PostNavState(runningState);
            m_nState = STATE_READ;
            break;
        }

        // There are three outcomes: a sentence leads to processing, bytes without a sentence lead
        // straight to another read, and nothing at all means the end of the input when
        // reprocessing or a wait when collecting.
        case STATE_READ: {
            bool anyBytes = false;
            const bool anyRecord = readSentences(anyBytes);
            if (anyRecord) {
                if (m_bReprocessing)
                    PostNavState(runningState);
                m_nState = STATE_PROCESS;
            } else if (!anyBytes) {
                if (m_bReprocessing) {
                    doc->m_bNavInputEnded = true;
                    m_nState = STATE_IDLE;
                } else {
                    // Any one of the two events ends the wait, so a stop is noticed at once. The
                    // timeout makes the files be read again even without a signal.
                    CEvent* events[2] = {m_pStopEvent, &doc->m_evNmeaRawReady};
                    WaitForMultipleObjects(2, events, FALSE, RAW_READY_WAIT_MS);
                }
            }
            break;
        }

        case STATE_PROCESS:
            // Set before the batch is processed, so that STATE_PROCESS after the loop means
            // exactly one thing: a batch was read but not yet processed.
            m_nState = STATE_READ;
            processSentences();
            break;

        // Reached once reprocessing has used up its input. The thread stays alive here until it is
        // stopped.
        default:
            WaitForStop(500);
            break;
        }
    }
    // Stop reaches this stage and the NMEA input together, and the input
    // may still write the stamp lines of its last pass: they, and any lines
    // not read yet, still become records once the input is over.
    if (!m_bReprocessing && (m_nState == STATE_READ || m_nState == STATE_PROCESS)) {
        // The order matters: first the input finishes, then the batch already read is processed,
        // and only then does reading go on, because the next read clears the flags of that batch.
        WaitForNmeaInputEnd();
        if (m_nState == STATE_PROCESS)
            processSentences();
        // Ends when a pass brings neither a sentence nor bytes. Ports held at a stamp line are not
        // read, so one that waits for a partner without further data cannot keep this loop
        // running.
        for (;;) {
            bool anyBytes = false;
            if (readSentences(anyBytes))
                processSentences();
            else if (!anyBytes)
                break;
        }
    }
    for (CNmeaFileIO& reader : m_readers)
        reader.Close();
    GetOwnerDoc()->CloseRecordWriter(m_writer);
}

// Waits in slices of 10 ms until the input has ended or is not running, or the time limit is
// reached. The flags are checked again after each slice, so a signal for new data only shortens a
// slice and does not end the wait.
void CScreenNav::WaitForNmeaInputEnd()
{
    CRunDocument* doc = GetOwnerDoc();
    const std::int64_t until = GetClock().MonotonicMs() + STOP_NMEA_INPUT_WAIT_MS;
    while (doc->m_bNmeaRunning && !doc->m_bNmeaInputEnded && GetClock().MonotonicMs() < until)
        WaitForSingleObject(&doc->m_evNmeaRawReady, 10);
}

// The block must be built before the write, since the record being written is the one held by the
// writer. If the file cannot be opened the write is skipped, but the result is still reported and
// the waiting stage is still woken.
void CScreenNav::WriteNavRecord()
{
    CKvNav& nav = GetKvNav();
    nav.BuildNavBlock();
    if (m_writer.OpenSequenceOnce(m_nmsName, FileOpenMode{FOM_WRITE | FOM_BINARY, 0, m_nMaxFileSize}))
        m_writer.WriteRecord();
    GetOwnerDoc()->ReportRecordWrite(m_writer);
    GetOwnerDoc()->m_evNavReady.SetEvent();
}

// Port and source id must both match. The two results are independent: one sentence can serve as
// primary and backup at once if both are set to the same port and source.
void CScreenNav::HeadingRoles(int port, int id1, int id2, bool& primary, bool& backup) const
{
    primary = port == m_nHeadingPort && (m_nHeadingSource == id1 || m_nHeadingSource == id2);
    backup = port == m_nBackupHeadingPort && (m_nBackupHeadingSource == id1 || m_nBackupHeadingSource == id2);
}

void CScreenNav::TiltRoles(int port, int id1, int id2, bool& primary, bool& backup) const
{
    primary = port == m_nTiltPort && (m_nTiltSource == id1 || m_nTiltSource == id2);
    backup = port == m_nBackupTiltPort && (m_nBackupTiltSource == id1 || m_nBackupTiltSource == id2);
}

void CScreenNav::AddAttitude(const CPitchRollHdg& attitude, bool headingPrimary, bool headingBackup, bool tiltPrimary,
                             bool tiltBackup)
{
    CKvNav& nav = GetKvNav();
    if (headingPrimary)
        nav.AddAttitudeHeading(attitude, NAV_SOURCE_PRIMARY);
    if (headingBackup)
        nav.AddAttitudeHeading(attitude, NAV_SOURCE_BACKUP);
    if (tiltPrimary)
        nav.AddTilts(attitude, NAV_SOURCE_PRIMARY);
    if (tiltBackup)
        nav.AddTilts(attitude, NAV_SOURCE_BACKUP);
}

// Parses the fix again for each role, because the PC time added to it depends on that role's clock
// offset. A fix that cannot be parsed is dropped without a log entry.
void CScreenNav::AddGga(CNmea& nmea, int role)
{
    CPsn fix;
    if (!nmea.ParseGga(fix))
        return;
    // Until a stamp line on this role's port has brought an offset, the position is added without
    // a PC time from here.
    if (m_bClockOffsetValid[role]) {
        // The offset is PC minus GPS, so adding it to the fix time gives PC time of day. An offset
        // of 86390 wraps to -10; a fix at 4 s then gives -6, which the next step turns into 86394,
        // late on the previous clock day.
        double t = WrapOffset(m_dClockOffset[role]) + fix.m_dTime;
        if (t < 0.0)
            t += 86400.0;
        fix.m_dPcTime = GetLocalMidnightSeconds() + t;
        fix.m_bPcTimeValid = 1;
    }
    GetKvNav().AddPosition(fix, role);
}

// Clears the marker at entry but leaves the ensemble number alone unless a stamp line comes, so
// the caller must give it a starting value.
void CScreenNav::ProcessNmea(CNmeaFileIO& reader, bool& marker, LONG& ensemble, int port)
{
    marker = false;
    CKvNav& nav = GetKvNav();
    CRunDocument* doc = GetOwnerDoc();
    const CPitchRollHdg& record = reader.GetPitchRollHdg();

    // An attitude record is handled completely here and returns, so the sentence type is not
    // looked at for it.
    if (record.m_bPitchValid) {
        bool headingPrimary = false;
        bool headingBackup = false;
        bool tiltPrimary = false;
        bool tiltBackup = false;
        HeadingRoles(port, HEADING_SIMRAD, NO_ID, headingPrimary, headingBackup);
        TiltRoles(port, TILT_SIMRAD, NO_ID, tiltPrimary, tiltBackup);
        if (headingPrimary)
            nav.AddHeadingValue(record.m_dHeading, NAV_SOURCE_PRIMARY);
        if (headingBackup)
            nav.AddHeadingValue(record.m_dHeading, NAV_SOURCE_BACKUP);
        if (tiltPrimary)
            nav.AddTilts(record, NAV_SOURCE_PRIMARY);
        if (tiltBackup)
            nav.AddTilts(record, NAV_SOURCE_BACKUP);
        return;
    }

    CNmea& nmea = reader.GetNmea();
    bool headingPrimary = false;
    bool headingBackup = false;
    bool tiltPrimary = false;
    bool tiltBackup = false;
    // Finds the roles before parsing, so a sentence that no source selects costs no parsing. Two
    // ids per quantity are accepted because one sentence type can stand behind two source
    // settings.
    const auto attitudeSentence = [&](int heading1, int heading2, int tilt1, int tilt2, auto parse) {
        HeadingRoles(port, heading1, heading2, headingPrimary, headingBackup);
        TiltRoles(port, tilt1, tilt2, tiltPrimary, tiltBackup);
        if (!headingPrimary && !headingBackup && !tiltPrimary && !tiltBackup)
            return;
        CPitchRollHdg attitude;
        parse(attitude);
        AddAttitude(attitude, headingPrimary, headingBackup, tiltPrimary, tiltBackup);
    };
    // For sentences that carry a heading alone. An invalid heading is logged and dropped, but only
    // if the sentence was selected for this port; others are passed over silently.
    const auto headingSentence = [&](int id, const char* invalidText, auto parse) {
        HeadingRoles(port, id, NO_ID, headingPrimary, headingBackup);
        if (!headingPrimary && !headingBackup)
            return;
        CPitchRollHdg attitude;
        parse(attitude);
        if (!attitude.m_bHeadingValid) {
            doc->WriteIoLog(invalidText);
            return;
        }
        if (headingPrimary)
            nav.AddHeadingValue(attitude.m_dHeading, NAV_SOURCE_PRIMARY);
        if (headingBackup)
            nav.AddHeadingValue(attitude.m_dHeading, NAV_SOURCE_BACKUP);
    };

    switch (nmea.GetType()) {
    case NMEA_GGA:
        // Two separate tests, not an either-or, because the same port may be both primary and
        // backup.
        if (port == m_nGgaPort)
            AddGga(nmea, ROLE_PRIMARY);
        if (port == m_nGgaBackupPort)
            AddGga(nmea, ROLE_BACKUP);
        break;
    case NMEA_VTG: {
        if (port != m_nVtgPort && port != m_nVtgBackupPort)
            break;
        CVel velocity;
        nmea.ParseVtg(velocity);
        // One valid part is enough: the sentence is refused only when the speed flag and both
        // course flags are all unset.
        if (!velocity.m_bValid && !velocity.m_bCourse1Valid && !velocity.m_bCourse2Valid) {
            doc->WriteIoLog("CScreenNav::ProcessNmea() - Invalid VTG data.\n");
            break;
        }
        if (port == m_nVtgPort)
            nav.AddVelocity(velocity, NAV_SOURCE_PRIMARY);
        if (port == m_nVtgBackupPort)
            nav.AddVelocity(velocity, NAV_SOURCE_BACKUP);
        break;
    }
    case NMEA_HDG:
        headingSentence(HEADING_HDG, "CScreenNav::ProcessNmea() - Invalid HDG data.\n",
                        [&](CPitchRollHdg& a) { nmea.ParseHdg(a); });
        break;
    case NMEA_HDT:
        headingSentence(HEADING_HDT, "CScreenNav::ProcessNmea() - Invalid HDT data.\n",
                        [&](CPitchRollHdg& a) { nmea.ParseHdt(a); });
        break;
    case NMEA_PKVID:
        attitudeSentence(HEADING_PKVID, HEADING_PKVID_ADCP, TILT_PKVID, TILT_PKVID_ADCP,
                         [&](CPitchRollHdg& a) { nmea.ParsePkvid(a); });
        break;
    case NMEA_PASHR:
        attitudeSentence(HEADING_PASHR, NO_ID, TILT_PASHR, NO_ID, [&](CPitchRollHdg& a) { nmea.ParsePashr(a); });
        break;
    case NMEA_PASHR_ATT:
        attitudeSentence(HEADING_PASHR_ATT, NO_ID, TILT_PASHR_ATT, NO_ID,
                         [&](CPitchRollHdg& a) { nmea.ParsePashrAtt(a); });
        break;
    // Shares the parser of the previous type but has source ids of its own, so the options can
    // tell the two sentences apart.
    case NMEA_PASHR_AT2:
        attitudeSentence(HEADING_PASHR_AT2, NO_ID, TILT_PASHR_AT2, NO_ID,
                         [&](CPitchRollHdg& a) { nmea.ParsePashrAtt(a); });
        break;
    case NMEA_PLAR:
        // Supplies tilts only; the empty heading ids keep it from ever taking a heading role.
        attitudeSentence(NO_ID, NO_ID, TILT_PPLAR, NO_ID, [&](CPitchRollHdg& a) { nmea.ParsePitchRoll(a); });
        break;
    case NMEA_CUSTOM: {
        HeadingRoles(port, HEADING_CUSTOM, NO_ID, headingPrimary, headingBackup);
        TiltRoles(port, TILT_CUSTOM, NO_ID, tiltPrimary, tiltBackup);
        if (!headingPrimary && !headingBackup && !tiltPrimary && !tiltBackup)
            break;
        // The search does not stop at the first match. If one definition gives the heading and
        // another the tilts of the same sentence, both are applied.
        for (const CustomNmea& definition : doc->GetOptions().m_CustomNmeaList) {
            if (!nmea.MatchesCustom(definition))
                continue;
            CPitchRollHdg attitude;
            nmea.ParseCustom(attitude, definition.m_nPitchField, definition.m_nRollField, definition.m_nHeadingField);
            // A field number of 0 or less means that the definition does not supply that value.
            // With heading field 3 and pitch and roll fields 0, only the heading roles remain,
            // whatever tilt roles the port has.
            const bool heading = definition.m_nHeadingField > 0;
            const bool tilt = definition.m_nPitchField > 0 || definition.m_nRollField > 0;
            AddAttitude(attitude, heading && headingPrimary, heading && headingBackup, tilt && tiltPrimary,
                        tilt && tiltBackup);
        }
        break;
    }
    case NMEA_PADCP: {
        CAdcpTimeStamp stamp;
        nmea.ParsePadcp(stamp);
        if (!stamp.m_bValid)
            doc->WriteIoLog("CScreenNav::ProcessNmea() - Invalid PADCP timestamp\n");
        // Kept per GGA role and used for fixes that follow, so a fix gets the offset of the latest
        // stamp line that carried one on its own port.
        if (stamp.m_bOffsetValid) {
            if (port == m_nGgaPort) {
                m_dClockOffset[ROLE_PRIMARY] = stamp.m_dClockOffset;
                m_bClockOffsetValid[ROLE_PRIMARY] = true;
            }
            if (port == m_nGgaBackupPort) {
                m_dClockOffset[ROLE_BACKUP] = stamp.m_dClockOffset;
                m_bClockOffsetValid[ROLE_BACKUP] = true;
            }
        }
        // The record's time follows the port that supplies the position. Without a GGA port, the
        // lowest used port gives it, so several ports with stamp lines do not overwrite each
        // other.
        if (m_nGgaPort > 0) {
            if (port == m_nGgaPort)
                nav.SetTimeStamp(stamp, NAV_SOURCE_PRIMARY);
            if (port == m_nGgaBackupPort)
                nav.SetTimeStamp(stamp, NAV_SOURCE_BACKUP);
        } else if (port == m_nLowestUsedPort) {
            nav.SetTimeStamp(stamp, NAV_SOURCE_PRIMARY);
        }
        // Set even for a stamp that was just logged as invalid, so the caller still sees the end
        // of the ping.
        marker = true;
        ensemble = stamp.m_lEnsembleNumber;
        break;
    }
    default:
        break;
    }
}
