/*
 * Collects the sensor data of up to three ports in one thread, writes it to raw files and adds a
 * stamp line for each ADCP ensemble. Create opens files and sources and starts the thread; Run
 * then visits one port at a time, moving it between opening, reading and checking for a time-out.
 * A read fills the port's buffer, Detect chooses the framing, and TakeRecord cuts lines or
 * attitude records from the front. After each visit the queued ensemble times go into the files of
 * the ports in use. Faults are kept as status bits per port and reach the log and the owner window
 * through ReportStatus.
 */
#include "input/NavDevice.h"

#include "core/Constants.h"
#include "core/EnsembleTimeRecord.h"
#include "core/LocalClock.h"
#include "core/RunDocument.h"
#include "core/WindowMessages.h"
#include "options/HprSourceCodes.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "platform/LastError.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr UINT kRawExtensions[NAV_PORT_COUNT] = {IDS_EXT_N1R, IDS_EXT_N2R, IDS_EXT_N3R};

// The ports' names in the messages of Create.
constexpr const char* kFileKind[NAV_PORT_COUNT] = {"Nav", "RPH", "NMEA 3"};
constexpr const char* kPortKind[NAV_PORT_COUNT] = {"Nav", "RPH", "3"};

// Detection that found nothing waits this long for more bytes on that port.
constexpr int DETECT_PAUSE_MS = 1000;
// Passes in a row that found only unreadable lines before the port says so.
constexpr int INVALID_READS_REPORTED = 3;

constexpr const char* kTimeStampFormat = "$PADCP,%d,%04d%02d%02d,%02d%02d%02d.%02d\r\n";
constexpr const char* kTimeStampOffsetFormat = "$PADCP,%d,%04d%02d%02d,%02d%02d%02d.%02d,%.2lf\r\n";

// What Create throws; shown with the advice to check the options.
class CreateFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Declared apart from its definition because GCC takes this attribute only on a declaration; with
// it the compiler checks each call's arguments against the format.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    throw CreateFailure(text);
}

template <class T>
std::unique_ptr<T> Allocate(const std::string& failureText)
{
    try {
        return std::make_unique<T>();
    } catch (const std::bad_alloc&) {
        throw CreateFailure(failureText);
    }
}

} // namespace

CNavDevice::CNavDevice()
{
    for (int n = 0; n < NAV_PORT_COUNT; ++n)
        m_ports[n].number = n + 1;
}

CNavDevice::~CNavDevice()
{
    CloseAll();
}

bool CNavDevice::IsNavPortHeadingSource(int id)
{
    return (id >= 1 && id <= 3) || (id >= 5 && id <= 7) || (id >= 9 && id <= 11);
}

bool CNavDevice::IsNmeaHeadingSource(int id)
{
    return (id >= 1 && id <= 3) || (id >= 5 && id <= 7) || id == 10 || id == 11;
}

bool CNavDevice::IsNavPortTiltSource(int id)
{
    return id == 1 || (id >= 3 && id <= 5) || (id >= 7 && id <= 10);
}

bool CNavDevice::IsNmeaTiltSource(int id)
{
    return id == 1 || (id >= 3 && id <= 5) || (id >= 8 && id <= 10);
}

// Asks heading, tilt, backup heading and backup tilt in this order, and the first source that
// reads this port and implies a format decides. With HeadingSource 1 read from port 2, the result
// for port 2 is NMEA_DATA_TEXT whatever its own data type option says.
int CNavDevice::GetPortDataKind(const COptions& options, int port)
{
    const auto decide = [port](int sourcePort, bool nmea, bool simrad) {
        if (sourcePort != port)
            return 0;
        return nmea ? int{NMEA_DATA_TEXT} : simrad ? int{NMEA_DATA_SIMRAD} : 0;
    };
    if (int kind = decide(options.NMEAPortForHeadingSource, IsNmeaHeadingSource(options.HeadingSource),
                          options.HeadingSource == HEADING_SIMRAD))
        return kind;
    if (int kind = decide(options.NMEAPortForTiltSource, IsNmeaTiltSource(options.TiltSource),
                          options.TiltSource == TILT_SIMRAD))
        return kind;
    if (options.EnableBackupHeadingSource)
        if (int kind = decide(options.NMEAPortForBackupHeadingSource, IsNmeaHeadingSource(options.BackupHeadingSource),
                              options.BackupHeadingSource == HEADING_SIMRAD))
            return kind;
    if (options.EnableBackupTiltSource)
        if (int kind = decide(options.NMEAPortForBackupTiltSource, IsNmeaTiltSource(options.BackupTiltSource),
                              options.BackupTiltSource == TILT_SIMRAD))
            return kind;
    // Only a port that no source above has settled gets here. If port 3 stays unknown, Detect
    // accepts whatever format it finds there.
    if (port == 1 || port == 2)
        return options.GetNmeaPortDataType(port);
    const bool positionOn3 = (options.EnableGGASource && options.NmeaPortForGGASource == 3)
                             || (options.EnableGGABackupSource && options.NmeaPortForGGABackupSource == 3)
                             || (options.EnableVTGSource && options.NmeaPortForVTGSource == 3)
                             || (options.EnableTVGBackupSource && options.NmeaPortForVTGBackupSource == 3);
    return positionOn3 ? NMEA_DATA_TEXT : NMEA_DATA_UNKNOWN;
}

WORD CNavDevice::GetNetworkLocalPort(int port) const
{
    if (port < 1 || port > NAV_PORT_COUNT)
        return 0;
    const Port& p = m_ports[port - 1];
    return p.network && p.network->GetDevice() ? p.network->GetDevice()->GetLocalPort() : 0;
}

// ---------------------------------------------------------------- Create

bool CNavDevice::Create(const NavDeviceCreateArgs& args)
{
    CRunDocument* doc = args.document;
    SetOwnerDoc(doc);
    m_strBackupDir = args.backupDirectory;
    m_bBackup = args.backup;
    m_bNoRecord = args.noRecord;

    bool anyInUse = false;
    for (int n = 0; n < NAV_PORT_COUNT; ++n) {
        m_ports[n].inUse = args.serial[n].has_value() || args.network[n].has_value();
        anyInUse = anyInUse || m_ports[n].inUse;
    }

    // The order is raw files, expected data types, sources, port state, thread. Each step reports
    // failure by throwing CreateFailure, so the one handler below shows the text and closes
    // whatever had been opened. Without a document or a port in use nothing is opened.
    try {
        if (!doc || !anyInUse)
            Fail("Can't create thread (%s)!", args.threadName.c_str());
        const COptions& options = doc->GetOptions();
        m_bSimulation = options.NMEAFakeDataEnable != FALSE;

        if (!m_bNoRecord)
            for (Port& port : m_ports)
                if (port.inUse)
                    OpenRawFiles(port, args);
        for (Port& port : m_ports)
            if (port.inUse)
                port.expectedType = GetPortDataKind(options, port.number);
        for (Port& port : m_ports)
            if (port.inUse)
                OpenPortSlot(port, args);

        // Each slot is reset, used or not: ComputeNavState looks at the status of all of them, so
        // a leftover bit in an unused slot would report a failure.
        for (Port& port : m_ports) {
            port.state = STATE_OPEN;
            port.status = 0;
            port.count = 0;
            std::memset(port.buffer, 0, sizeof port.buffer);
            port.lineLength = 0;
            port.simradPending = false;
            port.readerType = NMEA_DATA_UNKNOWN;
            port.retryActive = false;
            port.pauseActive = false;
            port.detectNeeded = false;
            port.offsetValid = false;
            port.clockOffset = 0.0;
            port.shownLines = 0;
            port.stampsWritten = false;
            port.invalidReads = 0;
        }
        m_nCurrentPort = -1;
        m_nIdleVisits = 0;

        // The thread may run, and end, as soon as it started: nothing of the
        // object is touched after a successful start.
        if (!CSerialThread::Start(args.threadName, args.ownerWnd, args.stopEvent, args.doneEvent))
            Fail("Can't create thread (%s)!", args.threadName.c_str());
        return true;
    } catch (const CreateFailure& failure) {
        AfxMessageBox(std::string(failure.what()) + "\n" + "Check options and restart.");
        CloseAll();
        return false;
    }
}

void CNavDevice::OpenRawFiles(Port& port, const NavDeviceCreateArgs& args)
{
    const int i = port.number - 1;
    const char* kind = kFileKind[i];
    const std::string allocText = FormatText("Memory allocation error (%s output file object)!\n", kind);
    const std::string backupAllocText =
        i == 0 ? allocText : FormatText("Memory allocation error (backup %s output file object)!\n", kind);
    const FileOpenMode mode{FOM_WRITE | FOM_BINARY, 0, GetOwnerDoc()->m_nMaxFileSize};

    port.rawName = args.rawFileName;
    port.rawName.SetExtension(LoadStringText(kRawExtensions[i]));
    port.raw = Allocate<CNmeaFileIO>(allocText);
    if (!port.raw->OpenSequence(port.rawName, mode, true))
        Fail("Could not open %s output file! [stat=%d]\n'%s'", kind, port.raw->NotGood(),
             port.rawName.BuildFullPath().c_str());

    if (!m_bBackup)
        return;
    CDeployFileName backupName = port.rawName;
    backupName.SetDirectory(m_strBackupDir);
    port.rawBackup = Allocate<CNmeaFileIO>(backupAllocText);
    if (!port.rawBackup->OpenSequence(backupName, mode, true))
        Fail("Could not open backup %s output file! [stat=%d]\n'%s'", kind, port.rawBackup->NotGood(),
             backupName.BuildFullPath().c_str());
}

void CNavDevice::OpenPortSlot(Port& port, const NavDeviceCreateArgs& args)
{
    const int i = port.number - 1;
    const char* kind = kPortKind[i];
    // A port given both kinds of settings reads its serial line.
    if (args.serial[i]) {
        port.kind = KIND_SERIAL;
        port.serialSettings = *args.serial[i];
        const std::string allocText = FormatText("Memory allocation error (%s communication object)!", kind);
        if (m_bSimulation) {
            port.serialSettings.m_strPortName = GetOwnerDoc()->GetOptions().NMEAFakeDataFilename;
            port.serial = Allocate<CNmeaFileSim>(allocText);
        } else {
            port.serial = Allocate<CNmeaComIO>(allocText);
        }
        if (!port.serial->Open(port.serialSettings)) {
            std::string text = FormatText("Can't open %s serial port!", kind);
            if (!m_bSimulation) {
                // The device and the system's cause point to the port map or
                // the device's group; the I/O log keeps them once the box is gone.
                text += "\n" + SerialOpenFailureText(port.serialSettings.m_strPortName, GetLastError());
                if (!m_bNoRecord)
                    GetOwnerDoc()->WriteIoLog(text);
            }
            throw CreateFailure(text);
        }
        return;
    }
    port.kind = KIND_NETWORK;
    CIOSocketSettings settings = *args.network[i];
    // Bytes as they arrived: the lines and records are framed here, so that
    // the raw file holds exactly what the sensor sent.
    settings.m_bRaw = true;
    port.network = Allocate<CIOEthernet>(FormatText("Memory allocation error (%s ethernet object)!", kind));
    if (!port.network->Open(&settings))
        Fail("Can't initialize %s ethernet!", kind);
    GetOwnerDoc()->m_bNmeaNetRunning[i] = true;
}

// Runs after a failed Create, at the end of Run and in the destructor, so it can meet ports that
// were opened in part or closed before: missing objects are passed over, and clearing the count
// keeps held bytes from being dropped twice. The sources close before the files.
void CNavDevice::CloseAll()
{
    for (Port& port : m_ports) {
        if (port.serial)
            port.serial->Close();
        if (port.network)
            port.network->Close();
        // Lines the port delivered that are still held are lost with the
        // stop (an attitude port keeps its records here by design).
        const bool dropsLines = port.readerType != NMEA_DATA_SIMRAD && port.count > 0;
        for (CNmeaFileIO* file : {port.raw.get(), port.rawBackup.get()}) {
            if (!file)
                continue;
            if (dropsLines)
                file->DropReceived(port.buffer, port.count);
            CRunDocument::CloseRecordWriter(GetOwnerDoc(), *file);
        }
        port.count = 0;
    }
}

// ---------------------------------------------------------------- Run

BOOL CNavDevice::WaitForStop(DWORD ms)
{
    if (!m_bRunning)
        return FALSE;
    if (WaitForSingleObject(m_pStopEvent, ms) != WAIT_OBJECT_0)
        return TRUE;
    m_bRunning = false;
    return FALSE;
}

void CNavDevice::Run()
{
    CRunDocument* doc = GetOwnerDoc();
    const COptions& options = doc->GetOptions();
    int portsInUse = 0;
    for (Port& port : m_ports) {
        port.nmea.SetImuFlagNormal(options.PashrImuFlagUseNormalInterpretation ? 1 : 0);
        port.nmea.SetCustomList(&options.m_CustomNmeaList);
        portsInUse += port.inUse ? 1 : 0;
    }
    doc->m_timeStampQueue.Clear();
    // Set before SelectNextPort, whose waits go through WaitForStop and would be refused while
    // this is false.
    m_bRunning = true;
    SelectNextPort();

    // A port goes from STATE_OPEN to STATE_READ, after an empty read to the time-out check, and
    // from there back to reading or, when its time has run out, to opening. Each pass serves one
    // port and then the stamps, so the lines it took stand in the file ahead of those stamps.
    while (m_bRunning && !IsStopRequested() && m_nCurrentPort >= 1) {
        Port& port = Current();
        bool gotBytes = false;
        if (port.pauseActive && port.pause.GetRemaining() > 0) {
            // Waiting for more bytes before the next detection.
        } else {
            port.pauseActive = false;
            switch (port.state) {
            case STATE_OPEN:
                OpenPort(port);
                break;
            case STATE_READ:
                gotBytes = ProcessPort(port);
                break;
            default:
                CheckTimeout(port);
                break;
            }
        }
        WriteTimeStamps();
        FlushRawFiles();
        // Counts visits in a row without bytes. With two ports in use the second empty visit
        // already makes the wait IDLE_WAIT_MS; one visit with bytes brings it back to 1 ms.
        m_nIdleVisits = gotBytes ? 0 : m_nIdleVisits + 1;
        SelectNextPort();
        // A round in which no port delivered anything waits longer, so that
        // an idle collection does not spin.
        WaitForStop(m_nIdleVisits >= portsInUse ? IDLE_WAIT_MS : 1);
    }
    StopDevice();
    doc->m_bNmeaInputEnded = true;
}

// Leaves the current port unchanged if a stop comes or no port is in use. With no port chosen yet
// that is -1, which ends the loop in Run.
void CNavDevice::SelectNextPort()
{
    for (;;) {
        for (Port& port : m_ports)
            if (port.retryActive && port.retry.GetRemaining() <= 0)
                port.retryActive = false;
        const DWORD wait = GetWaitTime();
        if (wait == 0)
            break;
        if (!WaitForStop(wait))
            return;
    }
    int next = m_nCurrentPort;
    for (int i = 0; i < NAV_PORT_COUNT; ++i) {
        // Round robin starting after the current port: -1 gives 1, 1 gives 2, and 3 gives 3 % 3 +
        // 1 = 1. The current port comes last, so it is chosen again only when no other is ready.
        next = next < 1 ? 1 : next % NAV_PORT_COUNT + 1;
        const Port& port = m_ports[next - 1];
        if (port.inUse && !port.retryActive) {
            m_nCurrentPort = next;
            return;
        }
    }
}

DWORD CNavDevice::GetWaitTime() const
{
    int smallest = -1;
    for (const Port& port : m_ports) {
        if (!port.inUse)
            continue;
        if (!port.retryActive)
            return 0;
        // At least 1, because 0 tells SelectNextPort that a port is ready; a retry that ran out
        // since its flag was looked at would otherwise be taken for that.
        const int remaining = std::max(port.retry.GetRemaining(), 1);
        smallest = smallest < 0 ? remaining : std::min(smallest, remaining);
    }
    return smallest < 0 ? 0 : static_cast<DWORD>(smallest);
}

// Reached at the start, after a time-out and after each failed try. A failure leaves the state at
// STATE_OPEN and starts the retry delay, during which SelectNextPort passes the port over and the
// others are still served.
void CNavDevice::OpenPort(Port& port)
{
    CRunDocument* doc = GetOwnerDoc();
    if (m_bAutoOpen)
        doc->ShowNmeaLog(TRUE);
    if (port.kind == KIND_SERIAL) {
        if (!ReopenPort(port)) {
            port.status = NMEA_STATUS_FAILED;
            ReportStatus("Opening serial port... *** FAILED ***", true);
            port.retry.SetLimit(RETRY_DELAY_MS);
            port.retry.Start();
            port.retryActive = true;
            return;
        }
        ReportStatus("Opening serial port... Successful", false);
    } else {
        // A network source keeps its connection by its own threads.
        ReportStatus("Data gathering cycle restarted.", false);
    }
    port.noData.SetLimit(m_nNoDataTimeout);
    port.noData.Start();
    port.detectNeeded = true;
    port.state = STATE_READ;
}

bool CNavDevice::ReopenPort(Port& port)
{
    if (!port.serial)
        return false;
    // The line can still be open here, on the first visit from Create and later after a time-out,
    // so it is closed before it is opened again.
    if (port.serial->IsOpen())
        port.serial->Close();
    return port.serial->Open(port.serialSettings);
}

void CNavDevice::CheckTimeout(Port& port)
{
    // An empty read alone is no fault: the port returns to reading until the time since the last
    // bytes, or since the opening, reaches the limit.
    if (port.noData.GetRemaining() > 0) {
        port.state = STATE_READ;
        return;
    }
    // Replaces the other bits rather than adding one: the reopening that follows asks for a new
    // detection, which sets the bits for the data type afresh.
    port.status = NMEA_STATUS_TIMEOUT;
    ReportStatus("Timeout; check communication and power cables!", true);
    port.state = STATE_OPEN;
}

// Reads once, detects the format if needed, then takes records until TakeRecord removes nothing
// more. Returns true when bytes came, whatever became of them, which is what Run counts as
// activity.
bool CNavDevice::ProcessPort(Port& port)
{
    int got = 0;
    if (port.kind == KIND_SERIAL) {
        got = port.serial ? port.serial->ReadChunk(port.buffer, BUFFER_SIZE, port.count) : 0;
    } else if (port.network && port.network->IsOpen() && port.count < BUFFER_SIZE) {
        got = port.network->ReadFromDevice(port.buffer + port.count, BUFFER_SIZE - port.count);
        got = std::clamp(got, 0, BUFFER_SIZE - port.count);
        port.count += got;
    }
    if (got <= 0) {
        port.state = STATE_CHECK_TIMEOUT;
        return false;
    }
    port.noData.Start();
    port.status &= static_cast<WORD>(~NMEA_STATUS_TIMEOUT);

    // Detection is repeated at each read while the data is unrecognized or unexpected, so that the
    // port recovers by itself when the sensor's output changes.
    if (port.detectNeeded || (port.status & (NMEA_STATUS_UNRECOGNIZED | NMEA_STATUS_UNEXPECTED)))
        Detect(port);

    if (port.count < BUFFER_SIZE) {
        ClearStatus(port, NMEA_STATUS_OVERFLOW, "Resuming full data processing");
        // Each further pass follows one that shortened the buffer by at least a byte, so the loop
        // ends. A failed write also ends it, its bytes being gone already.
        for (;;) {
            const Take take = TakeRecord(port);
            if (!take.shrank)
                break;
            if (take.writeFailed) {
                SetStatus(port, NMEA_STATUS_FAILED, "Error writing to raw data file");
                break;
            }
            if (take.invalid) {
                if (++port.invalidReads >= INVALID_READS_REPORTED)
                    SetStatus(port, NMEA_STATUS_UNRECOGNIZED, "Read invalid data");
                continue;
            }
            if (!take.record)
                continue;
            port.invalidReads = 0;
            // A record shows that the port is readable and its file can be written, so both bits
            // go. UNEXPECTED stays, as only Detect compares the types; the message then says so.
            if (port.status & NMEA_STATUS_UNRECOGNIZED)
                ClearStatus(port, NMEA_STATUS_UNRECOGNIZED | NMEA_STATUS_FAILED,
                            (port.status & NMEA_STATUS_UNEXPECTED) ? "Receiving unexpected type of data"
                                                                   : "Receiving correct type of data");
            else
                port.status &= static_cast<WORD>(~NMEA_STATUS_FAILED);
            LogTraffic(port);
            // The first bad GGA ends the visit and leaves later lines in the buffer until the next
            // read brings bytes. Further bad ones in a row do not, since CheckSentence then
            // returns true.
            if (port.readerType == NMEA_DATA_TEXT && !CheckSentence(port))
                return true;
        }
    }
    if (port.count >= BUFFER_SIZE)
        HandleFullBuffer(port);
    return true;
}

// Chooses the framing that TakeRecord uses until the next detection. After a failure the status
// bit makes the next read try again. A success discards the line or attitude record held in
// port.line, which was framed under the earlier choice.
void CNavDevice::Detect(Port& port)
{
    const int found = CNmeaIO::DetectDataType(port.buffer, port.count);
    if (found == NMEA_DATA_UNKNOWN) {
        port.readerType = NMEA_DATA_UNKNOWN;
        SetStatus(port, NMEA_STATUS_UNRECOGNIZED, "Receiving unrecognizable data");
        // This port waits for more bytes; the others are served meanwhile.
        port.pause.SetLimit(DETECT_PAUSE_MS);
        port.pause.Start();
        port.pauseActive = true;
        return;
    }
    port.lineLength = 0;
    port.simradPending = false;
    port.detectNeeded = false;
    port.readerType = found;
    if (port.expectedType == NMEA_DATA_UNKNOWN)
        return;
    if (found == port.expectedType)
        ClearStatus(port, NMEA_STATUS_UNRECOGNIZED | NMEA_STATUS_UNEXPECTED, "Receving correct type of data");
    else
        SetStatus(port, NMEA_STATUS_UNEXPECTED, "Receiving unexpected type of data");
}

// Cuts the next piece from the front of the buffer according to readerType. Text goes to the raw
// file up to the end of the line, with anything before it, and the line is copied to port.line for
// LogTraffic and CheckSentence. Data of unknown type is written by whole lines. Attitude records
// are held in port.line and not written here. When shrank is false, nothing can be done until more
// bytes come.
CNavDevice::Take CNavDevice::TakeRecord(Port& port)
{
    Take take;
    const std::span<const BYTE> held(port.buffer, static_cast<size_t>(port.count));
    int cut = 0; // bytes to write and remove

    if (port.readerType == NMEA_DATA_SIMRAD) {
        // Only the newest record is kept; it is written with the next stamp.
        int from = 0;
        int end = -1;
        int newest = -1;
        int partial = -1;
        // With records A and B complete and C begun, B is copied to port.line, A and B are removed
        // and the bytes of C stay for the next read. A frame that starts with '$' moves the cut
        // past itself but is not kept as the newest record.
        for (;;) {
            const NmeaFrame frame = CNmeaIO::FindRecord(held, from);
            if (frame.status == NmeaFrame::COMPLETE) {
                if (port.buffer[frame.start] != '$')
                    newest = frame.start;
                end = frame.start + frame.length;
                from = end;
                continue;
            }
            if (frame.status == NmeaFrame::PARTIAL)
                partial = frame.start;
            break;
        }
        if (newest >= 0) {
            std::memcpy(port.line, port.buffer + newest, SimradAttitudeRecord::SIZE);
            port.lineLength = SimradAttitudeRecord::SIZE;
            port.simradPending = true;
            take.record = true;
        }
        // Removes up to the end of the last complete frame; without one, up to a begun frame,
        // which is 0 bytes if it stands at the front; without either, everything.
        const int drop = end >= 0 ? end : partial >= 0 ? partial : port.count;
        take.shrank = drop > 0;
        RemoveBytes(port, drop);
        return take;
    }

    if (port.readerType == NMEA_DATA_TEXT) {
        const NmeaFrame frame = CNmeaIO::FindLine(held);
        if (frame.status == NmeaFrame::COMPLETE) {
            cut = frame.start + frame.length;
            if (frame.textLength <= LINE_SIZE) {
                std::memcpy(port.line, port.buffer + frame.start, static_cast<size_t>(frame.textLength));
                port.lineLength = frame.textLength;
                port.line[port.lineLength] = 0;
                take.record = true;
            }
        } else {
            // What lies before a line that may still complete can never
            // belong to one.
            cut = frame.status == NmeaFrame::PARTIAL ? frame.start : port.count;
        }
    } else {
        const BYTE* lastLf = nullptr;
        for (int i = port.count - 1; i >= 0 && !lastLf; --i)
            if (port.buffer[i] == '\n')
                lastLf = port.buffer + i;
        // In the 8 bytes "ab\ncd\nef" the last line feed is at index 5, so 6 bytes are cut and
        // "ef" waits for its end.
        cut = lastLf ? static_cast<int>(lastLf - port.buffer) + 1 : 0;
        take.invalid = cut > 0;
    }

    if (cut <= 0)
        return Take{};
    take.shrank = true;
    // The bytes leave the buffer below even when the write failed; kept, they would fill it and
    // bring the reading of the port to a halt.
    take.writeFailed = !WriteReceived(port, cut);
    if (take.writeFailed) {
        take.record = false;
        take.invalid = false;
    }
    RemoveBytes(port, cut);
    return take;
}

bool CNavDevice::CheckSentence(Port& port)
{
    port.nmea.SetText(std::string_view(reinterpret_cast<const char*>(port.line), static_cast<size_t>(port.lineLength)));
    if (port.nmea.GetType() != NMEA_GGA)
        return true;
    CPsn fix;
    if (!port.nmea.ParseGga(fix)) {
        // Taken before SetStatus sets the bit; afterwards the first bad fix could not be told from
        // the later ones.
        const bool wasSet = (port.status & NMEA_STATUS_BAD_GGA) != 0;
        SetStatus(port, NMEA_STATUS_BAD_GGA, "Invalid GGA data");
        return wasSet;
    }
    ClearStatus(port, NMEA_STATUS_BAD_GGA, "Receving valid GGA data");
    ComputeClockOffset(port, fix);
    return true;
}

void CNavDevice::ComputeClockOffset(Port& port, const CPsn& fix)
{
    const LocalClockReading now = ReadLocalClock();
    // Local time of day minus that of the fix, in seconds. Around midnight the plain difference is
    // off by a day: local 00:00:05 is 5, and a fix at 86395 gives -86390, which adding 86400 turns
    // into 10. For a fix time within one day the result lies within 12 hours either way.
    double offset = now.hour * 3600.0 + now.minute * 60.0 + now.second - fix.m_dTime;
    if (offset > 43200.0)
        offset -= 86400.0;
    else if (offset < -43200.0)
        offset += 86400.0;
    port.clockOffset = offset;
    port.offsetValid = true;
}

// Makes room when a read has filled the buffer, without framing each record. For text, all is
// written except a last line begun within the final LINE_SIZE bytes, which stays so that it can
// complete. Attitude data is dropped unwritten up to the last frame found, as only a record held
// for a stamp goes to the file.
void CNavDevice::HandleFullBuffer(Port& port)
{
    int cut = port.count;
    if (port.readerType == NMEA_DATA_TEXT) {
        // Stops at index 1, not 0: a '$' at the very front would give a cut of 0, and the buffer
        // would stay full.
        for (int i = port.count - 1; i >= std::max(port.count - LINE_SIZE, 1); --i)
            if (port.buffer[i] == '$') {
                cut = i;
                break;
            }
    } else if (port.readerType == NMEA_DATA_SIMRAD) {
        const std::span<const BYTE> held(port.buffer, static_cast<size_t>(port.count));
        int last = -1;
        for (int from = std::max(port.count - LINE_SIZE, 0);;) {
            const NmeaFrame frame = CNmeaIO::FindRecord(held, from);
            if (frame.status == NmeaFrame::NONE)
                break;
            last = frame.start;
            if (frame.status == NmeaFrame::PARTIAL)
                break;
            from = frame.start + frame.length;
        }
        RemoveBytes(port, last >= 0 ? last : port.count);
        return;
    }
    const bool written = WriteReceived(port, cut);
    RemoveBytes(port, cut);
    if (!written)
        SetStatus(port, NMEA_STATUS_FAILED | NMEA_STATUS_OVERFLOW, "Error writing to raw data file");
    else if (port.readerType == NMEA_DATA_TEXT)
        SetStatus(port, NMEA_STATUS_OVERFLOW, "Receiving too much data - Skipping some processing");
}

void CNavDevice::RemoveBytes(Port& port, int count)
{
    count = std::clamp(count, 0, port.count);
    std::memmove(port.buffer, port.buffer + count, static_cast<size_t>(port.count - count));
    std::memset(port.buffer + port.count - count, 0, static_cast<size_t>(count));
    port.count -= count;
}

bool CNavDevice::WriteReceived(Port& port, int count)
{
    return WriteRaw(port, port.buffer, count, true);
}

// Both files are tried even if the first fails, and each is reported to the document. The result
// is true without recording or for an empty piece, and false when either write failed or there is
// no main file.
bool CNavDevice::WriteRaw(Port& port, const void* bytes, int count, bool received)
{
    if (m_bNoRecord || count <= 0)
        return true;
    bool ok = true;
    for (CNmeaFileIO* file : {port.raw.get(), port.rawBackup.get()}) {
        if (!file)
            continue;
        const bool written = received ? file->AppendReceived(bytes, count) : file->AppendRecord(bytes, count);
        GetOwnerDoc()->ReportRecordWrite(*file);
        ok = ok && written;
    }
    return ok && port.raw;
}

// ---------------------------------------------------------------- Time stamps

void CNavDevice::WriteTimeStamps()
{
    CRunDocument* doc = GetOwnerDoc();
    if (!doc->m_bAdcpRunning)
        return;
    BYTE block[64];
    for (;;) {
        const int n = doc->m_timeStampQueue.Pop(block, sizeof block);
        if (n <= 0)
            break;
        if (n != EnsembleTimeRecord::SIZE)
            continue;
        const EnsembleTimeRecord record = EnsembleTimeRecord::Read(block);
        const int hundredths = record.timeOfDay;
        // 4530678 hundredths give 12 hours, 755 % 60 = 35 minutes, 45306 % 60 = 6 seconds and 78
        // hundredths, written as 123506.78.
        const int hours = hundredths / 360000;
        const int minutes = hundredths / 6000 % 60;
        const int seconds = hundredths / 100 % 60;
        const int fraction = hundredths % 100;
        for (Port& port : m_ports) {
            if (!port.inUse)
                continue;
            char line[128];
            // The offset is written only for a text port that has had a good GGA; it is the latest
            // one computed, not one measured for this ensemble.
            if (doc->GetOptions().GetNmeaPortDataType(port.number) == NMEA_DATA_TEXT && port.offsetValid)
                std::snprintf(line, sizeof line, kTimeStampOffsetFormat, static_cast<int>(record.ensembleNumber),
                              record.year, record.month, record.day, hours, minutes, seconds, fraction,
                              port.clockOffset);
            else
                std::snprintf(line, sizeof line, kTimeStampFormat, static_cast<int>(record.ensembleNumber),
                              record.year, record.month, record.day, hours, minutes, seconds, fraction);
            WriteStampLine(port, line);
        }
    }
}

void CNavDevice::WriteStampLine(Port& port, const char* line)
{
    // The newest attitude record goes in just before the stamp, and only once: if no new one has
    // come by the next ensemble, that stamp stands alone.
    if (GetOwnerDoc()->GetOptions().GetNmeaPortDataType(port.number) != NMEA_DATA_TEXT && port.simradPending) {
        WriteRaw(port, port.line, SimradAttitudeRecord::SIZE, false);
        port.simradPending = false;
        port.lineLength = 0;
    }
    WriteRaw(port, line, static_cast<int>(std::strlen(line)), false);
    port.stampsWritten = true;
}

void CNavDevice::FlushRawFiles()
{
    // Only ports stamped since the last call are flushed. The event is set once, after the last
    // flush, so that a waiting reader finds the stamps of all ports; it is set without recording
    // too.
    bool any = false;
    for (Port& port : m_ports) {
        if (!port.stampsWritten)
            continue;
        any = true;
        port.stampsWritten = false;
        if (m_bNoRecord)
            continue;
        for (CNmeaFileIO* file : {port.raw.get(), port.rawBackup.get()}) {
            if (!file)
                continue;
            // The flush finds a file taken away since the last write looked,
            // with the lines that went into it.
            file->Flush();
            GetOwnerDoc()->ReportRecordWrite(*file);
        }
    }
    if (any)
        GetOwnerDoc()->m_evNmeaRawReady.SetEvent();
}

void CNavDevice::StopDevice()
{
    GetOwnerDoc()->m_timeStampQueue.Clear();
    CloseAll();
}

// ---------------------------------------------------------------- Reporting

void CNavDevice::SetStatus(Port& port, WORD bits, std::string_view message)
{
    // Reports only the change: a port that keeps failing in the same way gives one message, not
    // one per read.
    if ((port.status & bits) == bits)
        return;
    port.status |= bits;
    ReportStatus(message, true);
}

void CNavDevice::ClearStatus(Port& port, WORD bits, std::string_view message)
{
    if (!(port.status & bits))
        return;
    port.status &= static_cast<WORD>(~bits);
    ReportStatus(message, false);
}

// Takes the number from m_nCurrentPort, not from a port passed in, so a message must be made while
// the port it concerns is the current one.
std::string CNavDevice::Prefixed(std::string_view text) const
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "NMEA %d - ", m_nCurrentPort);
    std::string line = prefix;
    line.append(text);
    return line;
}

void CNavDevice::ReportStatus(std::string_view text, bool error)
{
    CRunDocument* doc = GetOwnerDoc();
    const std::string line = Prefixed(text);
    if (!m_bNoRecord)
        doc->WriteIoLog(line);
    if (m_bAutoOpen)
        doc->ShowNmeaLog(TRUE);
    doc->AddNmeaLogText(line + "\r\n");
    // An error starts the count of shown lines again, so that LogTraffic shows the port's traffic
    // once it has recovered.
    if (error && m_nCurrentPort >= 1)
        Current().shownLines = 0;
    PostNavState();
}

// Shows the first m_nNumDisplayedOnErrRecovery records after the start or an error, and only while
// the port has no fault. When the last of them is shown and no port in use has a fault or awaits
// detection, an automatically opened log is hidden again.
void CNavDevice::LogTraffic(Port& port)
{
    if (port.status != 0 || port.shownLines >= m_nNumDisplayedOnErrRecovery)
        return;
    std::string text;
    if (port.readerType == NMEA_DATA_SIMRAD) {
        const BYTE* r = port.line;
        char record[64];
        std::snprintf(record, sizeof record, "0x%02X%02X %6d %6d %6d %6d", r[1], r[0], get_le16s(r + 2),
                      get_le16s(r + 4), get_le16s(r + 6), get_le16(r + 8));
        text = record;
    } else {
        text.assign(reinterpret_cast<const char*>(port.line), static_cast<size_t>(port.lineLength));
    }
    CRunDocument* doc = GetOwnerDoc();
    doc->AddNmeaLogText(Prefixed(text) + "\r\n");
    if (++port.shownLines != m_nNumDisplayedOnErrRecovery)
        return;
    for (const Port& p : m_ports)
        if (p.inUse && (p.status != 0 || p.detectNeeded))
            return;
    if (m_bAutoOpen)
        doc->ShowNmeaLog(FALSE);
    PostNavState();
}

// One faulty port makes the whole collection NAV_STATE_FAILED, in a simulation too.
WPARAM CNavDevice::ComputeNavState() const
{
    for (const Port& port : m_ports)
        if (port.status != 0)
            return NAV_STATE_FAILED;
    return m_bSimulation ? NAV_STATE_SIMULATED : NAV_STATE_RUNNING;
}

void CNavDevice::PostNavState()
{
    // Posted rather than sent, so that the collecting thread does not wait for the window to
    // handle it.
    PostMessage(GetOwnerWnd(), WM_NAV_STATE, ComputeNavState(), 0);
}
