/*
 * Simulates the instrument as a state machine that advances only when it is called. Bytes written
 * to a port go through Hear, which cuts them into commands, and Handle, which queues the answers
 * as single bytes with due times. Settle moves the bytes that are due into the inbox, from which
 * the port reads. The ports and the fake share one State, and port operations call Settle before
 * they act, so that earlier events happen first.
 */
#include "tests/support/FakeSerialInstrument.h"

#include "platform/Clock.h"
#include "platform/LastError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

std::int64_t NowMs()
{
    return GetClock().MonotonicMs();
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameLine(const SerialLineSettings& a, const SerialLineSettings& b)
{
    return a.baudRate == b.baudRate && a.parity == b.parity && a.stopBits == b.stopBits && a.dataBits == b.dataBits;
}

bool IsHex(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

// The three low hex digits are rate index, parity and stop bits. 0x411 gives 9600 baud, no parity
// and one stop bit; 0x822 gives 115200 baud, even parity and two stop bits. A rate index above 8
// falls back to 9600, and unlisted parity or stop digits to no parity and one stop bit.
SerialLineSettings LineOfInstrumentCode(WORD code)
{
    static constexpr DWORD kRates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    SerialLineSettings line;
    const unsigned rate = (code >> 8) & 0xF;
    line.baudRate = rate < std::size(kRates) ? kRates[rate] : 9600;
    switch ((code >> 4) & 0xF) {
    case 2: line.parity = EVENPARITY; break;
    case 3: line.parity = ODDPARITY; break;
    case 4: line.parity = SPACEPARITY; break;
    case 5: line.parity = MARKPARITY; break;
    default: line.parity = NOPARITY; break;
    }
    line.stopBits = (code & 0xF) == 2 ? TWOSTOPBITS : ONESTOPBIT;
    line.dataBits = 8;
    return line;
}

// Held by shared pointer from the fake, its ports and its factories, so a port can outlive the
// fake.
struct FakeSerialInstrument::State {
    struct Item {
        std::int64_t dueMs = 0;
        char byte = 0;
        // Taken when the byte is queued, so a later change of cbCode does not affect bytes already
        // waiting.
        WORD sentAt = 0;             // the instrument's settings as it sent the byte
        std::function<void()> after; // once the byte has gone out
    };

    std::string portName;
    WORD cbCode = 0x411;
    WORD storedCode = 0;
    std::string banner =
        "\r\n[BREAK Wakeup A]\r\nKv Instruments Kelvane Current Profiler\r\nFirmware Version 51.40\r\n"
        "Copyright (c) Kv Instruments\r\n>";
    bool customBanner = false;
    bool boot = false;
    bool powered = true;
    int firstMs = 10;
    int gapMs = 0;
    std::vector<std::string> rejected;

    // The port holding the instrument's device, and its line settings.
    const void* holder = nullptr;
    // Kept when the port closes; a new port starts with these settings until it is configured.
    SerialLineSettings line;
    std::string inbox; // delivered to the port, not yet read

    // Ordered by due time, which Settle relies on: it looks only at the front.
    std::deque<Item> out;
    std::string current;

    std::vector<Heard> log;
    std::string received;
    int wakeups = 0;
    std::size_t garbled = 0;
    int opens = 0;

    std::string Banner() const
    {
        // A banner set by the test wins even in boot firmware.
        if (customBanner || !boot)
            return banner;
        return "\r\n[BREAK Wakeup A]\r\nBoot Code Version 1.04\r\n*\r\n>";
    }

    // Delivers what is due by now, in order.
    void Settle()
    {
        const std::int64_t now = NowMs();
        while (!out.empty() && out.front().dueMs <= now) {
            // The item leaves the queue before its callback runs, so the callback may change the
            // state freely.
            Item item = std::move(out.front());
            out.pop_front();
            // With no port open the byte is lost, but its callback still runs, so a settings
            // change takes effect all the same.
            if (holder) {
                const bool clear = SameLine(line, LineOfInstrumentCode(item.sentAt));
                // Setting the top bit makes the garbage recognisable: '>' (0x3E) arrives as 0xBE.
                inbox += clear ? item.byte : static_cast<char>(static_cast<unsigned char>(item.byte) | 0x80);
            }
            if (item.after)
                item.after();
        }
    }

    void Queue(const std::string& bytes, int delayMs, int gap, std::function<void()> after = {})
    {
        std::int64_t due = NowMs() + delayMs;
        // A new answer never overtakes an older one. If the last queued byte is due at 130, an
        // answer due at 110 starts at 130.
        if (!out.empty())
            due = std::max(due, out.back().dueMs);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // With a start at 110 and a gap of 2, the bytes are due at 110, 112 and 114; with a
            // gap of 0 all are due at 110.
            Item item{due + static_cast<std::int64_t>(i) * gap, bytes[i], cbCode, {}};
            // Only the last byte carries the callback, so it runs once the whole answer has gone
            // out. Empty bytes queue nothing and drop the callback.
            if (i + 1 == bytes.size())
                item.after = std::move(after);
            out.push_back(std::move(item));
        }
    }

    void Reply(const std::string& bytes, std::function<void()> after = {})
    {
        Queue(bytes, firstMs, gapMs, std::move(after));
    }

    void Wake()
    {
        ++wakeups;
        log.push_back({WAKE, line});
        current.clear();
        // This also discards waiting callbacks: a "CB" change whose answer was cut off by the
        // break never takes effect. It must come before the banner is queued, which would
        // otherwise wait behind the old bytes.
        out.clear();
        Reply(Banner());
    }

    void Handle(const std::string& command)
    {
        const std::string upper = Upper(command);
        const std::string echo = command + "\r\n";
        // Rejection is checked first, so it also covers commands known below and boot firmware.
        // The comparison ignores case, and a rejected command changes no settings.
        for (const std::string& prefix : rejected) {
            if (upper.rfind(Upper(prefix), 0) == 0) {
                Reply(echo + "ERR 010:  COMMAND REJECTED\r\n>");
                return;
            }
        }
        if (boot) {
            if (upper.size() == 2 && upper[0] == 'B' && IsHex(upper.substr(1))) {
                // "B8" becomes 0x811: the digit picks the rate, and 0x11 fixes no parity and one
                // stop bit.
                const WORD code = static_cast<WORD>(((upper[1] - '0') << 8) | 0x11);
                // The change waits for the prompt, so the program can still read the whole answer
                // at its old settings.
                Reply(echo + ">", [this, code] { cbCode = code; });
                return;
            }
            Reply(echo + ">");
            return;
        }
        if (upper == "CB?") {
            char value[16];
            std::snprintf(value, sizeof value, "%03X", static_cast<unsigned>(cbCode));
            Reply(echo + "CB = " + value + " ----- Serial Port Control (Baud [4=9600]; Par; Stop)\r\n>");
            return;
        }
        // "CB811" gives 0x811. A bare "CB" has no hex digits after it and falls through to the
        // plain prompt.
        if (upper.rfind("CB", 0) == 0 && IsHex(upper.substr(2))) {
            const WORD code = static_cast<WORD>(std::strtoul(upper.substr(2).c_str(), nullptr, 16));
            Reply(echo + ">", [this, code] { cbCode = code; });
            return;
        }
        if (upper == "CK") {
            // Stored at once, without waiting for the answer. A "CB" change still waiting for its
            // own answer to go out is not included.
            storedCode = cbCode;
            Reply(echo + "[Parameters saved as USER defaults]\r\n>");
            return;
        }
        Reply(echo + ">");
    }

    void Hear(const std::string& bytes)
    {
        received += bytes;
        // The settings are compared once for the whole write. Garbled bytes are dropped before
        // they reach the partial command, so that stays as it was.
        if (!powered || !SameLine(line, LineOfInstrumentCode(cbCode))) {
            garbled += bytes.size();
            return;
        }
        for (const char c : bytes) {
            if (c != '\r' && c != '\n') {
                current += c;
                continue;
            }
            const std::string command = current;
            current.clear();
            // With CR LF, the CR completes the command and the LF then finds nothing, so the
            // command is handled once.
            if (command.empty())
                continue;
            log.push_back({command + c, line});
            Handle(command);
        }
    }
};

namespace {

class InstrumentPort final : public ISerialPort {
public:
    explicit InstrumentPort(std::shared_ptr<FakeSerialInstrument::State> state) : m_state(std::move(state)) {}
    // Releases the device, which would otherwise stay busy for every later port. The call is
    // qualified because virtual dispatch does not reach derived classes during destruction.
    ~InstrumentPort() override { InstrumentPort::Close(); }

    bool Open(const std::string& devicePath) override
    {
        State& s = *m_state;
        // Done while the device has no holder yet, so bytes that came due while it was closed are
        // lost and not handed to the new port.
        s.Settle();
        ++s.opens;
        if (m_open) {
            SetLastError(EBUSY);
            return false;
        }
        // May be set although the open then fails; it is only consulted while m_open is true.
        m_onInstrument = devicePath == SerialDevicePath(s.portName);
        if (m_onInstrument) {
            if (s.holder) {
                SetLastError(EBUSY);
                return false;
            }
            s.holder = this;
            s.inbox.clear();
        }
        m_open = true;
        return true;
    }

    bool Close() override
    {
        if (!m_open)
            return false;
        m_open = false;
        if (m_onInstrument) {
            State& s = *m_state;
            // Bytes due by now are dropped with the inbox. Those due later stay queued and can
            // still reach a port opened in the meantime.
            s.Settle();
            s.holder = nullptr;
            s.inbox.clear();
        }
        return true;
    }

    bool IsOpen() const override { return m_open; }

    bool Configure(const SerialLineSettings& settings) override
    {
        if (!CheckOpen())
            return false;
        if (m_onInstrument) {
            // Bytes already due are judged by the settings they arrived under, before the new ones
            // apply.
            m_state->Settle();
            m_state->line = settings;
        }
        return true;
    }

    bool InputWaiting(DWORD& count) override
    {
        if (!CheckOpen())
            return false;
        count = 0;
        if (m_onInstrument) {
            m_state->Settle();
            count = static_cast<DWORD>(m_state->inbox.size());
        }
        return true;
    }

    bool OutputQueued(DWORD& count) override
    {
        // Writes are heard at once, so nothing is ever left to send.
        count = 0;
        return CheckOpen();
    }

    int Read(BYTE* buffer, int length) override
    {
        if (!CheckOpen())
            return -1;
        if (!m_onInstrument)
            return 0;
        State& s = *m_state;
        s.Settle();
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), s.inbox.size());
        std::copy_n(s.inbox.begin(), n, buffer);
        s.inbox.erase(0, n);
        return static_cast<int>(n);
    }

    int Write(const BYTE* data, int length) override
    {
        if (!CheckOpen())
            return -1;
        if (m_onInstrument) {
            // A settings change whose answer is already due must take effect first, or these bytes
            // would be compared with the old settings and counted as garbage.
            m_state->Settle();
            m_state->Hear(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
        }
        return length;
    }

    bool PurgeInput() override
    {
        if (!CheckOpen())
            return false;
        if (m_onInstrument) {
            m_state->Settle();
            m_state->inbox.clear();
        }
        return true;
    }

    bool SetBreak(bool on) override
    {
        if (!CheckOpen())
            return false;
        if (m_onInstrument) {
            State& s = *m_state;
            // What was due before the break still reaches the port; Wake clears only the rest.
            s.Settle();
            // The instrument wakes when the line comes out of the break.
            if (!on && s.powered)
                s.Wake();
        }
        return true;
    }

private:
    using State = FakeSerialInstrument::State;

    bool CheckOpen() const
    {
        if (m_open)
            return true;
        SetLastError(EBADF);
        return false;
    }

    std::shared_ptr<State> m_state;
    bool m_open = false;
    bool m_onInstrument = false;
};

} // namespace

FakeSerialInstrument::FakeSerialInstrument(std::string portName) : m_state(std::make_shared<State>())
{
    m_state->portName = std::move(portName);
}

FakeSerialInstrument::~FakeSerialInstrument() = default;

std::unique_ptr<ISerialPort> FakeSerialInstrument::MakeBackend()
{
    return std::make_unique<InstrumentPort>(m_state);
}

std::function<std::unique_ptr<ISerialPort>()> FakeSerialInstrument::Factory()
{
    // The lambda holds the state itself and not this object, so it stays usable after the fake is
    // destroyed.
    return [state = m_state]() -> std::unique_ptr<ISerialPort> { return std::make_unique<InstrumentPort>(state); };
}

void FakeSerialInstrument::SetCbCode(WORD code)
{
    m_state->cbCode = code;
}

void FakeSerialInstrument::SetBanner(const std::string& banner)
{
    m_state->banner = banner;
    m_state->customBanner = true;
}

void FakeSerialInstrument::SetBootFirmware(bool boot)
{
    m_state->boot = boot;
}

void FakeSerialInstrument::SetPowered(bool powered)
{
    m_state->powered = powered;
    // Answers not yet sent are lost, together with the settings changes waiting on them.
    if (!powered)
        m_state->out.clear();
}

void FakeSerialInstrument::SetReplyTiming(int firstMs, int gapMs)
{
    m_state->firstMs = firstMs;
    m_state->gapMs = gapMs;
}

void FakeSerialInstrument::RejectCommand(const std::string& prefix)
{
    m_state->rejected.push_back(prefix);
}

void FakeSerialInstrument::Send(const std::string& bytes, int delayMs, int gapMs)
{
    // Overdue bytes go out first; the new ones then line up behind any answer still waiting.
    m_state->Settle();
    m_state->Queue(bytes, delayMs, gapMs);
}

std::vector<FakeSerialInstrument::Heard> FakeSerialInstrument::Log() const
{
    return m_state->log;
}

std::vector<std::string> FakeSerialInstrument::Commands() const
{
    std::vector<std::string> commands;
    // A logged command ends in CR or LF, so it cannot be mistaken for the wake-up entry.
    for (const Heard& h : m_state->log)
        if (h.text != WAKE)
            commands.push_back(h.text);
    return commands;
}

std::string FakeSerialInstrument::Received() const
{
    return m_state->received;
}

int FakeSerialInstrument::Wakeups() const
{
    return m_state->wakeups;
}

std::size_t FakeSerialInstrument::GarbledBytes() const
{
    return m_state->garbled;
}

int FakeSerialInstrument::Opens() const
{
    return m_state->opens;
}

bool FakeSerialInstrument::IsDeviceOpen() const
{
    return m_state->holder != nullptr;
}

WORD FakeSerialInstrument::CbCode() const
{
    // Brings the state up to the present, so a change whose answer is due by now is seen even if
    // no port was used since.
    m_state->Settle();
    return m_state->cbCode;
}

WORD FakeSerialInstrument::StoredCbCode() const
{
    return m_state->storedCode;
}

// The wake-up count, the current and stored codes and any waiting answers are kept.
void FakeSerialInstrument::ClearLog()
{
    m_state->log.clear();
    m_state->received.clear();
    m_state->garbled = 0;
    m_state->opens = 0;
}

} // namespace testsupport
