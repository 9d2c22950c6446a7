/*
 * Carries the traffic between the program and the ADCP over a serial port, TCP or UDP, chosen at
 * each access by the Ethernet option. Bytes leave the device by two paths: command replies are
 * taken one at a time up to the prompt, while ensembles go through a read-ahead buffer into the
 * framer. Over UDP a datagram buffer joins the two, so that what follows a reply in its datagram
 * still reaches the framer. Device reads that find nothing return at once, and the waiting loops
 * poll with short sleeps until a prompt, a time-out or a stop.
 */
#include "input/EnsComIO.h"

#include "core/DataQueue.h"
#include "core/EnsTime.h"
#include "core/EnsembleTimeRecord.h"
#include "core/IOTcp.h"
#include "core/IOUdp.h"
#include "core/Timeout.h"
#include "input/EnsComHost.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace {

// The device reads never wait; between polls the link sleeps this long,
// which keeps every time-out accurate to a few milliseconds.
constexpr DWORD kPollPauseMs = 2;

// Matches the three letters anywhere, even inside a word: "Interrupt" counts as an error too.
// Adding 3 to the index, rather than subtracting it from the size, keeps texts shorter than three
// characters from wrapping the unsigned arithmetic.
bool ContainsErrAnyCase(std::string_view text)
{
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) == 'E' &&
            std::toupper(static_cast<unsigned char>(text[i + 1])) == 'R' &&
            std::toupper(static_cast<unsigned char>(text[i + 2])) == 'R')
            return true;
    }
    return false;
}

// Builds the log line from string-table texts, with the byte counts asked for and written. A line
// over 511 characters is cut by snprintf and then loses its line end.
std::string WriteFailureLine(UINT leadId, int asked, int written)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s; %s %d %s; %d %s!\r\n", LoadStringText(leadId).c_str(),
                  LoadStringText(IDS_TRIED_TO_WRITE).c_str(), asked, LoadStringText(IDS_BYTES).c_str(), written,
                  LoadStringText(IDS_BYTES_WRITTEN).c_str());
    return line;
}

// Both sides must be UDP servers with equal host and port; other settings may differ. Two clients
// never match, even with the same address.
bool IsSameUdpServer(const CIOSocketSettings& a, const CIOSocketSettings& b)
{
    return a.m_nConnectionType == CONNECTION_UDP && b.m_nConnectionType == CONNECTION_UDP &&
           a.m_nServiceType == SERVICE_SERVER && b.m_nServiceType == SERVICE_SERVER && a.m_strHost == b.m_strHost &&
           a.m_nPort == b.m_nPort;
}

} // namespace

CEnsComIO::CEnsComIO(IEnsComHost* host, std::unique_ptr<ISerialPort> serialBackend)
    : m_serial(std::move(serialBackend)), m_pDoc(host), m_pResponse(new (std::nothrow) char[RESPONSE_BUFFER_SIZE])
{
    // An empty string from the start lets GetResponse be called before the first command.
    if (m_pResponse)
        m_pResponse[0] = 0;
    // Without its response buffer the link cannot talk to the instrument.
    if (!m_pResponse || !m_pEns)
        Disable();
    else
        Enable();
}

CEnsComIO::~CEnsComIO()
{
    if (m_pNetDevice && m_pNetDevice->IsOpen())
        m_pNetDevice->Close(0);
    m_pNetDevice.reset();
    m_serial.Close();
}

bool CEnsComIO::IsNetwork() const
{
    return m_pDoc->GetOptions().AdcpEthernetEnable != 0;
}

bool CEnsComIO::IsUdp() const
{
    return IsNetwork() && m_pNetDevice && m_netSettings.m_nConnectionType == CONNECTION_UDP;
}

CIOUdp* CEnsComIO::UdpDevice() const
{
    return IsUdp() ? dynamic_cast<CIOUdp*>(m_pNetDevice.get()) : nullptr;
}

// Returns false, and leaves the input alone, when there is no UDP device or it has no writes to
// hand over. The blocks are taken out first, then old input is purged, and only then are they
// written: purging after the writes could throw away the answer to them.
bool CEnsComIO::ResendToFirstSender()
{
    CIOUdp* udp = UdpDevice();
    std::vector<std::string> blocks;
    if (!udp || !udp->TakeWritesForFirstSender(blocks))
        return false;
    // What came before the instrument heard the program answers nothing.
    PurgeNetworkInput();
    for (const std::string& block : blocks)
        DeviceWrite(block.data(), static_cast<int>(block.size()));
    return true;
}

void CEnsComIO::ForgetUnheardWrites()
{
    if (CIOUdp* udp = UdpDevice())
        udp->ForgetUnheardWrites();
}

void CEnsComIO::ForgetInput()
{
    ResetParser();
    // With no unread bytes the next ReadByte refills from the device, so the old contents of the
    // buffer need no clearing.
    m_nUnread = 0;
    m_nReadPos = 0;
    m_nDatagramPos = m_nDatagramCount = 0;
}

bool CEnsComIO::OpenSerial(const SerialPortSettings* settings)
{
    if (!settings)
        return false;
    ForgetInput();
    return m_serial.Open(settings->m_strPortName, settings->m_dwBaudRate, settings->m_nParity, settings->m_nStopBits,
                         settings->m_nDataBits, settings->m_dwInQueue, settings->m_dwOutQueue) != 0;
}

// The order matters: the heard sender must be taken from the old device before that is destroyed,
// and the endpoints compared before m_netSettings is overwritten. On failure the new settings
// remain and the old connection is gone.
bool CEnsComIO::OpenNetwork(const CIOSocketSettings* settings)
{
    if (!settings)
        return false;
    // A reopen of the same UDP server within the run (a restart) keeps the
    // instrument's address: it may not announce itself again.
    if (auto* udp = dynamic_cast<CIOUdp*>(m_pNetDevice.get()))
        if (const auto heard = udp->GetHeardSender())
            m_keptUdpSender = heard;
    // Another endpoint, say the same host on port 5001 instead of 5000, makes the kept address
    // useless, so it is dropped.
    if (!IsSameUdpServer(m_netSettings, *settings))
        m_keptUdpSender.reset();
    m_netSettings = *settings;
    m_pNetDevice.reset();
    ForgetInput();
    if (m_netSettings.m_nConnectionType == CONNECTION_TCP)
        m_pNetDevice.reset(new (std::nothrow) CIOTcp);
    else if (m_netSettings.m_nConnectionType == CONNECTION_UDP)
        m_pNetDevice.reset(new (std::nothrow) CIOUdp);
    if (!m_pNetDevice)
        return false;
    if (m_pNetDevice->Open(&m_netSettings) != TRUE)
        return false;
    // The new device has heard nobody yet; the kept address tells it where to send without waiting
    // for a datagram.
    if (auto* udp = dynamic_cast<CIOUdp*>(m_pNetDevice.get()); udp && m_keptUdpSender)
        udp->KeepSender(*m_keptUdpSender);
    return true;
}

void CEnsComIO::Close()
{
    // Both, whatever the option says now: a closed link holds no port.
    if (m_pNetDevice && m_pNetDevice->IsOpen())
        m_pNetDevice->Close(0);
    if (m_serial.IsOpen())
        m_serial.Close();
}

bool CEnsComIO::IsOpen()
{
    if (IsNetwork())
        return m_pNetDevice && m_pNetDevice->IsOpen();
    return m_serial.IsOpen() != 0;
}

bool CEnsComIO::SetPcBaudRate(DWORD baudRate)
{
    if (!m_serial.IsOpen())
        return false;
    m_serial.SetBaudRate(baudRate);
    return m_serial.Configure() != 0;
}

void CEnsComIO::SetCommandTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_cmdTimeouts = {noResponseMs, betweenCharsMs};
}

void CEnsComIO::SetSlowCommandTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_slowTimeouts = {noResponseMs, betweenCharsMs};
}

void CEnsComIO::SetBreakTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_breakTimeouts = {noResponseMs, betweenCharsMs};
}

// The view points into the link's own buffer, so the next SendCommand that uses this buffer
// changes what it shows. A zero byte in the reply ends the view early, and strnlen keeps the
// search inside the buffer.
std::string_view CEnsComIO::GetResponse() const
{
    if (!m_pResponse)
        return {};
    return std::string_view(m_pResponse.get(), ::strnlen(m_pResponse.get(), RESPONSE_BUFFER_SIZE));
}

// --- Devices ---

int CEnsComIO::DeviceRead(BYTE* buffer, int length)
{
    // A missing network device reads as no data, the same result as an idle line, so polling
    // callers need no case of their own.
    if (IsNetwork())
        return m_pNetDevice ? m_pNetDevice->Read(buffer, length) : 0;
    return static_cast<int>(m_serial.Read(buffer, static_cast<DWORD>(length)));
}

int CEnsComIO::DeviceWrite(const void* data, int length)
{
    // Zero bytes written for a missing device differs from the length asked, which SendCommand
    // reports as a write failure.
    if (IsNetwork())
        return m_pNetDevice ? m_pNetDevice->Write(data, length) : 0;
    return static_cast<int>(m_serial.Write(data, static_cast<DWORD>(length)));
}

// Goes past the read-ahead buffer. On serial and TCP links a single byte is requested, so that
// whatever follows a prompt stays in the device for ReadByte.
bool CEnsComIO::ReadDirectByte(BYTE& byte)
{
    if (IsUdp()) {
        // A datagram read into a one-byte buffer would never fit, so replies
        // come whole into a buffer of their own and go out byte by byte.
        if (m_nDatagramPos >= m_nDatagramCount) {
            m_nDatagramPos = m_nDatagramCount = 0;
            const int n = m_pNetDevice->Read(m_datagram, static_cast<int>(sizeof m_datagram));
            if (n <= 0)
                return false;
            m_nDatagramCount = static_cast<std::size_t>(n);
        }
        byte = m_datagram[m_nDatagramPos++];
        return true;
    }
    return DeviceRead(&byte, 1) == 1;
}

// Gives out buffered bytes first and touches the device only when none are left.
int CEnsComIO::ReadByte(BYTE* byte)
{
    if (m_nUnread == 0) {
        m_nReadPos = 0;
        int n = 0;
        if (m_nDatagramPos < m_nDatagramCount) {
            // What followed the last reply in its datagram comes first.
            n = static_cast<int>(m_nDatagramCount - m_nDatagramPos);
            // Fits because both buffers hold READ_AHEAD_SIZE bytes. The datagram is then marked
            // empty, or its rest would be delivered twice.
            std::memcpy(m_readAhead, m_datagram + m_nDatagramPos, static_cast<std::size_t>(n));
            m_nDatagramPos = m_nDatagramCount = 0;
        } else {
            n = DeviceRead(m_readAhead, static_cast<int>(READ_AHEAD_SIZE));
        }
        if (n <= 0)
            return 0;
        m_nUnread = static_cast<DWORD>(std::min<int>(n, static_cast<int>(READ_AHEAD_SIZE)));
    }
    *byte = m_readAhead[m_nReadPos++];
    --m_nUnread;
    return 1;
}

// Reads and drops until the device has nothing more, then empties both buffers. The parser is not
// reset here.
void CEnsComIO::PurgeNetworkInput()
{
    BYTE scratch[READ_AHEAD_SIZE];
    while (m_pNetDevice && m_pNetDevice->Read(scratch, static_cast<int>(sizeof scratch)) > 0) {
    }
    m_nDatagramPos = m_nDatagramCount = 0;
    // Bytes already read ahead came before the wake as well.
    m_nUnread = 0;
    m_nReadPos = 0;
}

// A link that is not a TCP client passes at once, without a check that it is connected. A client
// is polled until it has a connection, the run stops or the connect wait runs out.
bool CEnsComIO::WaitForNetworkConnection()
{
    auto* tcp = dynamic_cast<CIOTcp*>(m_pNetDevice.get());
    if (!tcp || m_netSettings.m_nServiceType != SERVICE_CLIENT)
        return true;
    // A wait of zero or less becomes 1, so the limit handed to the timer is always positive.
    CTimeout timeout(std::max(m_netSettings.m_nTimeout, 1));
    timeout.Start();
    while (tcp->GetConnectionCount() == 0) {
        if (StopRequested() || timeout.GetRemaining() <= 0)
            return false;
        PollPause();
    }
    return true;
}

// Stores an absolute tick count: with the clock at 50000 and a limit of 3000, all waits end at
// 53000. A negative limit counts as 0 and ends them at once.
void CEnsComIO::BeginClosing(int limitMs)
{
    m_nClosingDeadlineMs = GetTickCount64() + std::max(limitMs, 0);
}

// Once a closing deadline is set it replaces the host's stop flag. That flag is already up when
// the run has stopped, and would cut short the very exchanges that stop the instrument.
bool CEnsComIO::StopRequested() const
{
    if (m_nClosingDeadlineMs >= 0)
        return GetTickCount64() >= m_nClosingDeadlineMs;
    return m_pDoc->IsStopRequested();
}

void CEnsComIO::PollPause()
{
    Sleep(kPollPauseMs);
}

// --- Logs ---

void CEnsComIO::Log(std::string_view text)
{
    ToWindow(text);
    ToIoLog(text);
}

void CEnsComIO::LogInstrumentText(std::string_view text)
{
    ShowInstrumentText(text);
    ToIoLog(text);
}

void CEnsComIO::ShowInstrumentText(std::string_view text)
{
    if (text.empty())
        return;
    m_pDoc->AddAdcpLogText(text);
    // Remembers whether the cursor was left behind a prompt, for ShowProgramText to break the
    // line.
    m_bInstrumentLineOpen = text.back() != '\n';
}

void CEnsComIO::ShowProgramText(std::string_view text)
{
    if (text.empty())
        return;
    // Searching backwards from position 0 tests only the beginning of the text: one that brings
    // its own line break gets no second one.
    if (m_bInstrumentLineOpen && text.rfind("\r\n", 0) != 0)
        m_pDoc->AddAdcpLogText("\r\n");
    m_bInstrumentLineOpen = false;
    m_pDoc->AddAdcpLogText(text);
}

void CEnsComIO::ToIoLog(std::string_view text)
{
    m_pDoc->WriteIoLog(text);
}

// --- Commands ---

bool CEnsComIO::ReadResponse(std::span<char> response, int timeoutMs)
{
    if (response.empty())
        return false;
    // One place is kept for the closing zero. The link's own buffer of 8110 gives a limit of 8100;
    // a caller's buffer of 100 gives 99.
    const std::size_t limit = std::min(RESPONSE_LIMIT, response.size() - 1);
    std::size_t length = 0;
    response[0] = 0;
    CTimeout timeout(timeoutMs);
    timeout.Start();
    while (!StopRequested()) {
        // What had been collected came before the instrument heard the command, so collecting
        // starts over. The time-out does not, and goes on from the first start.
        if (ResendToFirstSender()) {
            length = 0;
            response[0] = 0;
        }
        BYTE byte = 0;
        if (ReadDirectByte(byte)) {
            response[length++] = static_cast<char>(byte);
            response[length] = 0;
            // Checked before the prompt, so a reply whose '>' is the character that reaches the
            // limit is refused as well.
            if (length >= limit) {
                ToIoLog("ADCP response too long");
                return false;
            }
            if (byte == '>')
                break;
        } else {
            PollPause();
        }
        // Checked after each byte too, so a steady stream without a prompt cannot outlast the
        // time-out. A prompt leaves the loop before this check.
        if (timeout.GetRemaining() <= 0) {
            ToIoLog("Timeout waiting for response from ADCP!");
            return false;
        }
    }
    // Reached with a prompt or by a stop request. After a stop the text may be partial or empty
    // and still count as success if it holds no "ERR"; callers that need the prompt must look for
    // it, as Rewake does.
    const std::string_view text(response.data(), length);
    LogInstrumentText(text);
    return !ContainsErrAnyCase(text);
}

bool CEnsComIO::SendCommand(const char* command, std::span<char> response, int timeoutMs)
{
    const bool hasCommand = command && command[0] != 0;
    // Must come before the first write, so that a resend during the wait repeats this command
    // alone.
    ForgetUnheardWrites();
    ToIoLog(hasCommand ? std::string_view(command) : std::string_view());
    if (hasCommand) {
        const int asked = static_cast<int>(std::strlen(command));
        const int written = DeviceWrite(command, asked);
        if (written != asked) {
            Log(WriteFailureLine(IDS_CANT_WRITE_CMD, asked, written));
            return false;
        }
    }
    // The carriage return is a write of its own, so its failure is logged apart from the
    // command's; by then the command text has already gone out.
    const int written = DeviceWrite("\r", 1);
    if (written != 1) {
        Log(WriteFailureLine(IDS_CANT_WRITE_CR, 1, written));
        return false;
    }
    return ReadResponse(response, timeoutMs > 0 ? timeoutMs : m_cmdTimeouts.Max());
}

bool CEnsComIO::SendCommand(const char* command, int timeoutMs)
{
    if (!m_pResponse)
        return false;
    return SendCommand(command, std::span<char>(m_pResponse.get(), RESPONSE_BUFFER_SIZE), timeoutMs);
}

bool CEnsComIO::Rewake()
{
    // The first result is ignored on purpose: an error answer to this return does not count, as
    // the second exchange alone decides.
    SendCommand(nullptr);
    if (!SendCommand(nullptr))
        return false;
    const std::string_view response = GetResponse();
    // The prompt is looked for because ReadResponse also succeeds when a stop request cuts the
    // wait short.
    return !ContainsErrAnyCase(response) && response.find('>') != std::string_view::npos;
}

// Returns without reading an answer to "CS". In monitor mode nothing is sent, but the time is
// still stamped. A failed write returns before the stamp, so neither the queue nor the ensemble
// gets a time for a ping that was not started.
bool CEnsComIO::StartPinging()
{
    if (m_pDoc->GetOptions().ADCPSetupMethod != ADCP_SETUP_MONITOR) {
        if (DeviceWrite("CS", 2) != 2)
            return false;
        if (DeviceWrite("\r", 1) != 1)
            return false;
    }

    // One clock reading serves both the queued record and the ensemble, so the two agree.
    const double t = GetNowSeconds();
    std::tm local{};
    SecondsToLocalTime(t, local);
    const double fraction = t - std::floor(t);
    EnsembleTimeRecord record;
    record.ensembleNumber = static_cast<std::int32_t>(m_nNextEnsembleNumber);
    // Hundredths of a second since local midnight: 01:02:03.25 gives 3723 * 100 + 25 = 372325.
    record.timeOfDay = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 +
                       static_cast<std::int32_t>(std::lround(fraction * 100.0));
    // The year stays as std::tm counts it, from 1900 (2024 is 124), while the month is moved from
    // 0-11 to 1-12.
    record.year = static_cast<WORD>(local.tm_year);
    record.month = static_cast<WORD>(local.tm_mon + 1);
    record.day = static_cast<WORD>(local.tm_mday);
    if (m_pDoc->IsNmeaRunning()) {
        BYTE bytes[EnsembleTimeRecord::SIZE] = {};
        record.Write(bytes);
        m_pDoc->GetTimeStampQueue().Push(bytes, EnsembleTimeRecord::SIZE);
    }
    m_pEns->set_pc_ping_time(t);
    return true;
}

// --- Framing ---

void CEnsComIO::ResetParser()
{
    m_framer.Reset();
}

// The framer keeps a partly read ensemble between calls, and bytes behind a finished one stay in
// the read-ahead buffer for the next call. Callers should therefore call again after a result
// instead of waiting for new input.
int CEnsComIO::GetNextEnsemble()
{
    BYTE byte = 0;
    while (ReadByte(&byte)) {
        switch (m_framer.Push(byte, *m_pEns)) {
        case CEnsFramer::Step::HeaderStarted: m_pDoc->SetReceiveTime(GetNowSeconds()); break;
        // Lack of memory looks to the caller like an ensemble still on its way, so it simply calls
        // again.
        case CEnsFramer::Step::NoMemory: return ENS_COM_INCOMPLETE;
        case CEnsFramer::Step::Ready: return ENS_COM_READY;
        case CEnsFramer::Step::ChecksumError: return ENS_COM_CHECKSUM_ERROR;
        case CEnsFramer::Step::Hunting:
        case CEnsFramer::Step::Reading: break;
        }
    }
    return ENS_COM_INCOMPLETE;
}

// Taking one byte through ReadByte makes it refill an empty buffer; the rest is then copied in one
// go. With 10 bytes unread, that is the first byte and the 9 behind it. At most one buffer's worth
// is returned, so more may still wait in the device.
std::string CEnsComIO::TakePendingBytes()
{
    BYTE first = 0;
    if (!ReadByte(&first))
        return {};
    std::string text(1, static_cast<char>(first));
    // Exactly the bytes still unread, and nothing of the buffer beyond them.
    text.append(reinterpret_cast<const char*>(m_readAhead + m_nReadPos), m_nUnread);
    std::memset(m_readAhead, 0, sizeof m_readAhead);
    m_nUnread = 0;
    m_nReadPos = 0;
    return text;
}
