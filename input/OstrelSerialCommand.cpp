/*
 * Runs a text dialogue with an instrument over one serial port: a command goes out, the reply is
 * gathered byte by byte into a fixed buffer, and the result is graded afterwards. WaitForResponse
 * clears that buffer and blocks until the line falls silent, while PollForPrompt adds to it and
 * returns at once. The getters and CheckResponse only look at what the last read left there, so
 * they belong after a read and before the next clear. A closed port behaves like a silent one
 * throughout reading.
 */
#include "input/OstrelSerialCommand.h"

#include "input/ToolIds.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cstring>

COstrelSerialCommand::COstrelSerialCommand(std::unique_ptr<ISerialPort> backend) : m_device(std::move(backend)) {}

COstrelSerialCommand::COstrelSerialCommand(const SerialBackendFactory& factory)
    : COstrelSerialCommand(factory ? factory() : nullptr)
{
}

COstrelSerialCommand::~COstrelSerialCommand()
{
    Close();
}

void COstrelSerialCommand::Open(const std::string& portName, DWORD baudRate, int parity, int stopBits)
{
    m_strPortName = portName.substr(0, PORT_NAME_MAX);
    m_settings.m_strPortName = m_strPortName;
    m_settings.m_dwBaudRate = baudRate;
    m_settings.m_nParity = parity;
    m_settings.m_nStopBits = stopBits;
    m_settings.m_nDataBits = 8;
    m_settings.m_dwInQueue = BUFFER_SIZE;
    m_settings.m_dwOutQueue = BUFFER_SIZE;
    m_device.Open(&m_settings);
}

void COstrelSerialCommand::Close()
{
    if (m_device.IsOpen())
        m_device.Close(0);
}

bool COstrelSerialCommand::IsOpen() const
{
    return m_device.IsOpen();
}

void COstrelSerialCommand::SendBreak()
{
    m_device.GetSerial()->SendBreak(FALSE, nullptr, BREAK_MS);
}

bool COstrelSerialCommand::SendCommand(const std::string& text)
{
    // 1023 characters still go out, 1024 are refused before anything is written.
    if (text.size() >= static_cast<std::size_t>(BUFFER_SIZE))
        return false;
    // An empty text writes nothing and still counts as sent.
    if (!text.empty())
        m_device.Write(text.data(), static_cast<int>(text.size()));
    return true;
}

bool COstrelSerialCommand::SendText(const char* chars, int length)
{
    if (!chars)
        return false;
    // Without a positive length the text must end in a zero. With one, zero bytes inside the text
    // are sent too.
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : std::strlen(chars);
    return SendCommand(std::string(chars, n));
}

void COstrelSerialCommand::ClearResponse()
{
    m_nReceived = 0;
    std::memset(m_response, 0, sizeof m_response);
}

// Works on a local buffer, so a reply already gathered stays intact. With quietMs 200 and maxMs
// 1000, a line whose last byte is read at 300 ms ends the loop at the first empty poll from 500 ms
// on; a line that never pauses ends it at the first check from 1000 ms on.
void COstrelSerialCommand::DiscardInput(int quietMs, int maxMs)
{
    const std::int64_t start = GetClock().MonotonicMs();
    std::int64_t lastByte = start;
    BYTE buffer[BUFFER_SIZE];
    for (;;) {
        const std::int64_t now = GetClock().MonotonicMs();
        if (ReadDevice(buffer, static_cast<int>(sizeof buffer)) > 0)
            lastByte = now;
        else if (now - lastByte >= quietMs)
            return;
        if (now - start >= maxMs)
            return;
        ::Sleep(static_cast<DWORD>(m_nLaterPollMs));
    }
}

// Returning 0 for a closed port lets the reading loops run into their normal time-outs, so the
// failure shows up as a missing reply.
int COstrelSerialCommand::ReadDevice(BYTE* buffer, int length)
{
    return m_device.IsOpen() ? m_device.Read(buffer, length) : 0;
}

bool COstrelSerialCommand::ReadDeviceByte(BYTE& byte)
{
    return ReadDevice(&byte, 1) == 1;
}

void COstrelSerialCommand::Append(BYTE byte)
{
    // The last character goes to index 1022 and its zero to 1023, the end of the buffer. Further
    // bytes are dropped.
    if (m_nReceived >= RESPONSE_LIMIT)
        return;
    m_response[m_nReceived++] = static_cast<char>(byte);
    m_response[m_nReceived] = '\0';
}

bool COstrelSerialCommand::EndsWithPrompt() const
{
    const std::string_view reply = GetResponseView();
    // An empty prompt would match the end of any reply, so it is ruled out first.
    return !m_strPrompt.empty() && reply.size() >= m_strPrompt.size() &&
           reply.substr(reply.size() - m_strPrompt.size()) == m_strPrompt;
}

// Measures silence, not total time: each byte restarts the clock. With 1000 and 100, the first
// byte may take 1000 ms, and after it a pause of 100 ms ends the reply. Negative time-outs count
// as 0.
void COstrelSerialCommand::ReadUntilPrompt(int noResponseMs, int betweenCharsMs)
{
    ClearResponse();
    std::int64_t limit = std::max(noResponseMs, 0);
    std::int64_t start = GetClock().MonotonicMs();
    // Sleeps longer while waiting for the first byte, then polls quickly so that short pauses
    // between characters are measured closely.
    int pollMs = m_nFirstPollMs;
    while (m_nReceived < RESPONSE_LIMIT) {
        BYTE byte = 0;
        if (ReadDeviceByte(byte)) {
            Append(byte);
            // The prompt character can also occur inside a reply. In that case the next byte puts
            // the between-characters limit back, and the read goes on.
            limit = EndsWithPrompt() ? AFTER_PROMPT_MS : std::max(betweenCharsMs, 0);
            pollMs = m_nLaterPollMs;
            start = GetClock().MonotonicMs();
            // A byte never ends the read by itself, so that a limit of 0
            // still takes in everything that has already arrived.
            continue;
        }
        if (GetClock().MonotonicMs() - start >= limit)
            break;
        ::Sleep(static_cast<DWORD>(pollMs));
    }
}

int COstrelSerialCommand::WaitForResponse(int kind)
{
    switch (kind) {
    case RESPONSE_KIND_SLOW_COMMAND: ReadUntilPrompt(m_nSlowNoResponseMs, m_nSlowBetweenCharsMs); break;
    case RESPONSE_KIND_WAKEUP: ReadUntilPrompt(m_nBreakNoResponseMs, m_nBreakBetweenCharsMs); break;
    default: ReadUntilPrompt(m_nCmdNoResponseMs, m_nCmdBetweenCharsMs); break;
    }
    return m_nReceived;
}

// Does not clear the buffer, so a reply can be collected over several calls; call ClearResponse
// before a new exchange. It stops right at a prompt and leaves later bytes on the device. The
// no-prompt and missing codes tell only whether this call read something, not whether earlier ones
// did.
int COstrelSerialCommand::PollForPrompt()
{
    bool readAny = false;
    while (m_nReceived < RESPONSE_LIMIT) {
        BYTE byte = 0;
        if (!ReadDeviceByte(byte))
            return readAny ? RESPONSE_NO_PROMPT : RESPONSE_MISSING;
        readAny = true;
        Append(byte);
        if (EndsWithPrompt())
            return RESPONSE_GOOD;
    }
    return RESPONSE_TOO_LONG;
}

int COstrelSerialCommand::GetResponse(std::string& text) const
{
    text.assign(GetResponseView());
    return m_nReceived;
}

int COstrelSerialCommand::GetResponseBeforePrompt(std::string& text) const
{
    const std::string_view reply = GetResponseView();
    // Takes the first prompt, not the last: "ab>cd>" gives "ab>" and 3.
    const std::size_t at = m_strPrompt.empty() ? std::string_view::npos : reply.find(m_strPrompt);
    if (at == std::string_view::npos) {
        text.clear();
        return 0;
    }
    text.assign(reply.substr(0, at + 1));
    return static_cast<int>(text.size());
}

// The first matching test decides, so the order matters. A full buffer is reported as too long
// even if it contains an error text, and an error text wins over a missing prompt.
int COstrelSerialCommand::ClassifyResponse(bool banner) const
{
    const std::string_view reply = GetResponseView();
    if (reply.empty())
        return RESPONSE_MISSING;
    // The cast is needed where char is signed, because bytes above 127 would then compare as
    // negative. A wake-up banner may contain such bytes.
    if (!banner && std::any_of(reply.begin(), reply.end(), [](char c) { return static_cast<BYTE>(c) > 127; }))
        return RESPONSE_NON_PRINTABLE;
    if (m_nReceived >= RESPONSE_LIMIT)
        return RESPONSE_TOO_LONG;
    // As the instrument writes it: other spellings are no error message.
    if (reply.find("Err") != std::string_view::npos || reply.find("ERR") != std::string_view::npos)
        return RESPONSE_ERROR;
    if (!EndsWithPrompt())
        return RESPONSE_NO_PROMPT;
    if (!banner)
        return RESPONSE_GOOD;
    if (reply.find("Kv Instruments") == std::string_view::npos && reply.find("KV INSTRUMENTS") == std::string_view::npos)
        return RESPONSE_NO_MAKER;
    return RESPONSE_GOOD;
}

int COstrelSerialCommand::CheckResponse(int kind) const
{
    return ClassifyResponse(kind == RESPONSE_KIND_WAKEUP);
}

std::string COstrelSerialCommand::GetResponseErrorText(int code)
{
    switch (code) {
    case RESPONSE_GOOD: return {};
    case RESPONSE_MISSING: return LoadStringText(IDS_RESPONSE_MISSING);
    case RESPONSE_NON_PRINTABLE: return LoadStringText(IDS_RESPONSE_NON_PRINTABLE);
    case RESPONSE_NO_PROMPT: return LoadStringText(IDS_RESPONSE_NO_PROMPT);
    case RESPONSE_ERROR: return LoadStringText(IDS_RESPONSE_ERROR);
    case RESPONSE_TOO_LONG: return LoadStringText(IDS_RESPONSE_TOO_LONG);
    case RESPONSE_NO_MAKER: return LoadStringText(IDS_RESPONSE_NO_MAKER);
    default: return LoadStringText(IDS_RESPONSE_UNKNOWN);
    }
}

void COstrelSerialCommand::SetCmdTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_nCmdNoResponseMs = noResponseMs;
    m_nCmdBetweenCharsMs = betweenCharsMs;
}

void COstrelSerialCommand::SetSlowCmdTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_nSlowNoResponseMs = noResponseMs;
    m_nSlowBetweenCharsMs = betweenCharsMs;
}

void COstrelSerialCommand::SetBreakTimeouts(int noResponseMs, int betweenCharsMs)
{
    m_nBreakNoResponseMs = noResponseMs;
    m_nBreakBetweenCharsMs = betweenCharsMs;
}
