/*
 * Simulates an instrument at the far end of a serial, TCP or UDP link, on its own thread. Run
 * takes bytes from a Transport and passes them to Hear, which finds wakeups and command lines;
 * Handle answers through Respond, where configured faults can alter the reply. Replies and
 * ensembles go into one queue ordered by due time, which Run empties. Tests configure and inspect
 * the instrument from other threads, so all of State but its stop flag and thread is used under
 * one lock.
 */
#include "tests/support/FakeInstrument.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PtyPair.h"

// The pty's line settings are read through termios2, which cannot be mixed
// with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

// Due times and ping times follow the installed clock. With a frozen test clock, delayed output
// goes out only once that clock has moved.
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

// What a "CB" code asks of the line, read as the instrument reads it.
SerialLineSettings LineOfCbCode(WORD code)
{
    static constexpr DWORD kRates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    SerialLineSettings s;
    // The code is read as three hex digits: rate, parity, stop bits. 0x411 gives rate index 4,
    // which is 9600, no parity and one stop bit. An index past the table also gives 9600.
    const unsigned rate = (code >> 8) & 0xF;
    s.baudRate = rate < std::size(kRates) ? kRates[rate] : 9600;
    switch ((code >> 4) & 0xF) {
    case 2: s.parity = EVENPARITY; break;
    case 3: s.parity = ODDPARITY; break;
    default: s.parity = NOPARITY; break;
    }
    s.stopBits = (code & 0xF) == 2 ? TWOSTOPBITS : ONESTOPBIT;
    return s;
}

// Only the first character is checked, which also rules out signs and leading blanks. Parsing
// stops at the first character that is not hex, so "41Z" gives 0x41. On false the value is left as
// it was.
bool ParseHex(const std::string& text, WORD& value)
{
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0])))
        return false;
    value = static_cast<WORD>(std::strtoul(text.c_str(), nullptr, 16) & 0xFFFF);
    return true;
}

// Like ParseHex, a leading digit is enough and the rest is read up to the first character that is
// not a digit. This rejects "?", so a query is not taken for a setting.
bool ParseDecimal(const std::string& text, int& value)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    value = std::atoi(text.c_str());
    return true;
}

// Pads to eight characters, so 1.4619 becomes two blanks and "1.4619" and the matrix columns line
// up.
std::string Fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%8.4f", value);
    return text;
}

// Beam-to-instrument values of a 20-degree instrument, to four decimals.
constexpr std::array<double, 16> kDefaultMatrix = {1.4619, -1.4619, 0, 0,      0,      0,      -1.4619, 1.4619,
                                                   0.2660, 0.2660,  0.2660, 0.2660, 1.0337, 1.0337, -1.0337, -1.0337};

} // namespace

// --- Transports ---

class FakeInstrument::Transport {
public:
    virtual ~Transport() = default;
    // What arrived, waiting up to `ms` of real time for the first bytes.
    virtual std::string Receive(int ms) = 0;
    virtual void Send(const std::string& bytes) = 0;
    // 0 stands for a link without a port, such as the pty.
    virtual std::uint16_t Port() const { return 0; }
    // Whether the program's end of the line runs at the instrument's
    // settings.
    virtual bool LineMatches(WORD /*cbCode*/) { return true; }
    virtual CIOSocketSettings LinkSettings(std::uint16_t linkPort) const = 0;
    virtual int Announcements() const { return 0; }
};

namespace {

// Uses the master end of a pty pair. It keeps a reference, so the pair must outlive the
// instrument.
class PtyTransport final : public FakeInstrument::Transport {
public:
    explicit PtyTransport(PtyPair& line) : m_line(line) {}

    std::string Receive(int ms) override { return m_line.Receive(1, ms); }
    void Send(const std::string& bytes) override { m_line.Send(bytes); }

    bool LineMatches(WORD cbCode) override
    {
        struct termios2 t {};
        // If the settings cannot be read the line counts as matching, so bytes are not garbled on
        // that account.
        if (::ioctl(m_line.SlaveFd(), TCGETS2, &t) != 0)
            return true;
        const SerialLineSettings wanted = LineOfCbCode(cbCode);
        // A pseudo terminal keeps the rate, odd parity and stop bits of what
        // the program set.
        constexpr tcflag_t kKept = PARODD | CSTOPB;
        // Parity is compared by its odd bit alone, so even and no parity look the same here. The
        // rate must be equal.
        return t.c_ospeed == wanted.baudRate && (t.c_cflag & kKept) == (TermiosFramingFlags(wanted) & kKept);
    }

    CIOSocketSettings LinkSettings(std::uint16_t) const override { return {}; }

private:
    PtyPair& m_line;
};

// The instrument listens and the program connects. The listener exists from construction, so Port
// is known before a connection is made.
class TcpServerTransport final : public FakeInstrument::Transport {
public:
    std::string Receive(int ms) override
    {
        // A link that opens again gets a new connection; it replaces the old.
        TcpPeer next = m_listener.Accept(0);
        if (next.IsConnected())
            m_peer = std::move(next);
        if (!m_peer.IsConnected()) {
            // Sleeping as long as a Receive would have waited keeps Run from spinning while nobody
            // is connected.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return {};
        }
        m_peer.AcknowledgeAtOnce();
        return m_peer.Receive(1 << 16, ms);
    }

    void Send(const std::string& bytes) override
    {
        // A failed send drops the connection, and its bytes are lost. Receive then waits for the
        // next connection; without one, sends do nothing.
        if (m_peer.IsConnected() && !m_peer.Send(bytes))
            m_peer.Close();
    }

    std::uint16_t Port() const override { return m_listener.Port(); }

    CIOSocketSettings LinkSettings(std::uint16_t) const override
    {
        return LoopbackSettings(CONNECTION_TCP, SERVICE_CLIENT, "127.0.0.1", Port(), true);
    }

private:
    TcpListener m_listener;
    TcpPeer m_peer;
};

// The instrument connects to a port on which the program listens. Receive makes the connection, so
// nothing can be sent before Run has called it.
class TcpClientTransport final : public FakeInstrument::Transport {
public:
    explicit TcpClientTransport(std::uint16_t port) : m_port(port) {}

    std::string Receive(int ms) override
    {
        if (!m_peer.IsConnected()) {
            const auto now = std::chrono::steady_clock::now();
            // Attempts are spaced by real time, not the test clock, so retries go on even when
            // test time is frozen.
            if (now - m_lastAttempt > 50ms) {
                m_lastAttempt = now;
                m_peer = TcpPeer::Connect(m_port);
            }
            if (!m_peer.IsConnected()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return {};
            }
        }
        return m_peer.Receive(1 << 16, ms);
    }

    void Send(const std::string& bytes) override
    {
        if (m_peer.IsConnected() && !m_peer.Send(bytes))
            m_peer.Close();
    }

    std::uint16_t Port() const override { return m_port; }

    CIOSocketSettings LinkSettings(std::uint16_t linkPort) const override
    {
        // A link port of 0 means the port given at construction, the one this transport connects
        // to.
        return LoopbackSettings(CONNECTION_TCP, SERVICE_SERVER, LOCAL_ADDRESS_HOST, linkPort ? linkPort : m_port,
                                true);
    }

private:
    std::uint16_t m_port;
    TcpPeer m_peer;
    std::chrono::steady_clock::time_point m_lastAttempt{};
};

class UdpTransport final : public FakeInstrument::Transport {
public:
    std::string Receive(int ms) override
    {
        std::string got;
        // Waits for the first datagram, then takes whatever else is already there without waiting
        // and joins it into one string.
        for (auto datagram = m_peer.Receive(ms); datagram; datagram = m_peer.Receive(0))
            got += *datagram;
        return got;
    }

    void Send(const std::string& bytes) override
    {
        // Longer data is cut into datagrams of at most UDP_DATAGRAM bytes. They go to the same
        // port number this peer uses, which is also the port LinkSettings gives the program.
        for (std::size_t at = 0; at < bytes.size(); at += FakeInstrument::UDP_DATAGRAM)
            m_peer.SendTo(m_peer.Port(), std::string_view(bytes).substr(at, FakeInstrument::UDP_DATAGRAM));
    }

    std::uint16_t Port() const override { return m_peer.Port(); }

    CIOSocketSettings LinkSettings(std::uint16_t) const override
    {
        return LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, FakeInstrument::UDP_HOST, Port(), true);
    }

private:
    UdpPeer m_peer{FakeInstrument::UDP_HOST, true};
};

// Uses a port other than the program's, so it has to learn where to answer. It announces itself to
// the link port until a datagram arrives, then replies to that datagram's sender.
class UdpOwnPortTransport final : public FakeInstrument::Transport {
public:
    explicit UdpOwnPortTransport(std::uint16_t linkPort) : m_linkPort(linkPort) {}

    std::string Receive(int ms) override
    {
        // The next time starts at 0, so the first call announces at once; later ones follow at the
        // set period until a sender is known.
        if (!m_sender && NowMs() >= m_nextAnnounceMs) {
            m_peer.SendTo(m_linkPort, std::string(1, FakeInstrument::UDP_ANNOUNCE));
            ++m_announcements;
            m_nextAnnounceMs = NowMs() + FakeInstrument::UDP_ANNOUNCE_PERIOD_MS;
        }
        std::string got;
        sockaddr_in from{};
        for (auto datagram = m_peer.ReceiveFrom(ms, from); datagram; datagram = m_peer.ReceiveFrom(0, from)) {
            // The latest sender wins, so answers follow a program that comes back from another
            // port.
            m_sender = from;
            got += *datagram;
        }
        return got;
    }

    // Nobody heard yet: nobody to answer.
    void Send(const std::string& bytes) override
    {
        if (!m_sender)
            return;
        for (std::size_t at = 0; at < bytes.size(); at += FakeInstrument::UDP_DATAGRAM)
            m_peer.SendTo(*m_sender, std::string_view(bytes).substr(at, FakeInstrument::UDP_DATAGRAM));
    }

    std::uint16_t Port() const override { return m_peer.Port(); }

    CIOSocketSettings LinkSettings(std::uint16_t linkPort) const override
    {
        return LoopbackSettings(CONNECTION_UDP, SERVICE_SERVER, "127.0.0.1", linkPort ? linkPort : m_linkPort, true);
    }

    int Announcements() const override { return m_announcements; }

private:
    std::uint16_t m_linkPort;
    UdpPeer m_peer{"127.0.0.1"};
    // Receive and Send run on the instrument's thread alone.
    std::optional<sockaddr_in> m_sender;
    std::int64_t m_nextAnnounceMs = 0;
    // Atomic because tests read it through Announcements without the lock while the instrument's
    // thread counts.
    std::atomic<int> m_announcements{0};
};

} // namespace

// --- State ---

struct FakeInstrument::State {
    struct Item {
        std::int64_t dueMs = 0;
        std::string bytes;
        std::function<void()> after; // run (under the lock) once the bytes went out
    };
    struct CommandRule {
        std::string pattern;
        ReplyFault fault;
    };

    // The private methods below expect this lock to be held and never take it themselves. It is
    // not recursive, so code run under it must not call the public methods.
    mutable std::mutex lock;
    std::atomic<bool> stop{false};
    std::thread thread;

    std::string model = "Kelvane";
    std::string maker = "Fjordvik Acoustics";
    std::string firmware = "51.40";
    std::optional<std::string> banner;
    bool reportsPingState = false;
    bool echo = true;
    bool blankForm = false;
    std::map<std::string, int> queryValues{{"WP", 1}, {"NP", 0}};
    std::string sensorSource = "1111101";
    WORD cbCode = 0x411;
    std::array<double, 16> matrix = kDefaultMatrix;

    bool pinging = false;
    bool manual = false;
    int freeRunPeriodMs = 1000;
    int pingDelayMs = 0;
    // Due time of the next free-running ensemble, in NowMs time; it counts only while pinging.
    std::int64_t nextPingMs = 0;
    EnsembleOptions ensembleOptions;
    std::function<Bytes(DWORD)> source;
    DWORD ensembleNumber = 0;
    int ensemblesSent = 0;

    std::vector<CommandRule> commandRules;
    std::vector<EnsembleFault> ensembleFaults;

    // The command line received so far, without its line end.
    std::string current;
    int equalsRun = 0;

    std::vector<std::string> commands;
    // Raw input, including bytes heard at the wrong line settings.
    std::string received;
    int wakeups = 0;
    std::size_t garbled = 0;

    std::deque<Item> out;
    int sending = 0; // items taken from `out` and not yet sent

    // --- Output ---
    void Queue(const std::string& bytes, int delayMs, int gapMs, std::function<void()> after = {})
    {
        std::int64_t due = NowMs() + delayMs;
        // Never earlier than the last item queued, so due times do not decrease. Output keeps its
        // order, and Run can stop at the first item that is not yet due.
        if (!out.empty())
            due = std::max(due, out.back().dueMs);
        if (gapMs <= 0 || bytes.size() <= 1) {
            out.push_back({due, bytes, std::move(after)});
            return;
        }
        // With a gap, bytes become separate items. Three bytes due at 1000 with a gap of 10 go out
        // at 1000, 1010 and 1020. The follow-up action belongs to the last one, so it runs after
        // the whole text.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            Item item{due + static_cast<std::int64_t>(i) * gapMs, bytes.substr(i, 1), {}};
            if (i + 1 == bytes.size())
                item.after = std::move(after);
            out.push_back(std::move(item));
        }
    }

    // Picks the first matching rule with uses left and takes one use from it; a negative count
    // never runs out. Case is ignored, and a trailing '*' matches by prefix, so "CB*" matches
    // "cb411" and "*" matches everything. The pointer is valid until a rule is added.
    const ReplyFault* TakeFault(const std::string& command)
    {
        for (CommandRule& rule : commandRules) {
            if (rule.fault.times == 0)
                continue;
            const std::string& p = rule.pattern;
            const bool prefix = !p.empty() && p.back() == '*';
            const bool hit = prefix ? Upper(command).rfind(Upper(p.substr(0, p.size() - 1)), 0) == 0
                                    : Upper(command) == Upper(p);
            if (!hit)
                continue;
            if (rule.fault.times > 0)
                --rule.fault.times;
            return &rule.fault;
        }
        return nullptr;
    }

    // Sends the reply to a command, or what its fault makes of it. False
    // when the command is to have no effect.
    bool Respond(const std::string& command, const std::string& normal, std::function<void()> afterSent = {})
    {
        // Silence and Err return false, and callers then leave their state alone. With NoPrompt,
        // Overlong and Custom the command still takes effect; only its reply is wrong.
        const ReplyFault* fault = TakeFault(command);
        const ReplyFault none;
        const ReplyFault& f = fault ? *fault : none;
        std::string text = normal;
        switch (f.kind) {
        case ReplyFault::None: break;
        case ReplyFault::Silence: return false;
        case ReplyFault::Err:
            // The wakeup is not a typed command, so its error reply carries no echo.
            text = (echo && command != WAKE ? command : std::string()) + "\r\nERR 010:  COMMAND REJECTED\r\n>";
            Queue(text, f.delayMs, f.charGapMs);
            return false;
        case ReplyFault::NoPrompt:
            if (!text.empty() && text.back() == '>')
                text.pop_back();
            break;
        case ReplyFault::Overlong: text = std::string(f.length, 'x') + ">"; break;
        case ReplyFault::Custom: text = f.text; break;
        }
        Queue(text, f.delayMs, f.charGapMs, std::move(afterSent));
        return true;
    }

    // The common form of a reply: optional echo, line end, body, prompt. "CSTOP" with an empty
    // body gives "CSTOP", a line end and ">".
    std::string Answer(const std::string& command, const std::string& body) const
    {
        return (echo ? command : std::string()) + "\r\n" + body + ">";
    }

    std::string QueryLine(const std::string& key, const std::string& value, const char* comment) const
    {
        return key + (blankForm ? " " : " = ") + value + " " + comment + "\r\n";
    }

    // A banner set by the test replaces the whole text, including the ping state. The earlier
    // state comes in as a parameter because Wake has already cleared pinging.
    std::string Banner(bool wasPinging) const
    {
        if (banner)
            return *banner;
        std::string text = "\r\n[BREAK Wakeup A]\r\n" + maker + " " + model + " Current Profiler\r\n" +
                           "Firmware Version " + firmware + "\r\n";
        if (reportsPingState && !wasPinging)
            text += "Not Pinging\r\n";
        return text + "Copyright (c) Fjordvik Acoustics\r\n>";
    }

    // Chosen by a case-sensitive search of the model name; these models get an extra block of
    // scaled integers in the matrix reply.
    bool MatrixWithQ14() const
    {
        return model.find("TolMar") != std::string::npos || model.find("Tolmar") != std::string::npos ||
               model.find("Pellin") != std::string::npos;
    }

    std::string MatrixReply() const
    {
        std::string body = "Beam Width:  3.7 degrees\r\n\r\nInstrument Transformation Matrix (Down):";
        body += MatrixWithQ14() ? "    Q14:\r\n" : "\r\n";
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                body += Fixed(matrix[row * 4 + col]) + " ";
            if (MatrixWithQ14()) {
                // The matrix is stored row by row. The cast cuts off the fraction, so 1.4619 *
                // 16384 = 23951.77 prints as 23951.
                for (int col = 0; col < 4; ++col)
                    body += "  " + std::to_string(static_cast<int>(matrix[row * 4 + col] * 16384));
            }
            body += "\r\n";
        }
        return body;
    }

    // --- Ensembles ---
    Bytes NextEnsemble()
    {
        // Counted before use, so the first ensemble is number 1. A test's source receives this
        // number and must place it in the bytes itself; the built-in factory has it set below.
        ++ensembleNumber;
        if (source)
            return source(ensembleNumber);
        EnsembleFactory factory(ensembleOptions);
        factory.EnsembleNumber(ensembleNumber);
        return factory.Build();
    }

    void QueueEnsemble(int delayMs)
    {
        const Bytes bytes = NextEnsemble();
        std::string text(bytes.begin(), bytes.end());
        // Runs when the bytes have been sent, so an ensemble dropped from the queue by a wakeup is
        // not counted.
        auto counted = [this] { ++ensemblesSent; };
        EnsembleFault* fault = nullptr;
        for (EnsembleFault& f : ensembleFaults) {
            // At most one fault applies to an ensemble: the first with uses left. A negative count
            // lasts for good, and later faults wait their turn.
            if (f.times != 0) {
                fault = &f;
                if (f.times > 0)
                    --f.times;
                break;
            }
        }
        if (!fault) {
            Queue(text, delayMs, 0, counted);
            return;
        }
        switch (fault->kind) {
        case EnsembleFault::Split: {
            const std::size_t pieces = static_cast<std::size_t>(std::max(fault->pieces, 1));
            // Rounds up so that nothing is left over: 1000 bytes in 3 pieces give 334, 334 and
            // 332. Very short texts can give fewer pieces than asked; 5 bytes in 4 pieces give 2,
            // 2 and 1.
            const std::size_t size = (text.size() + pieces - 1) / pieces;
            int delay = delayMs;
            for (std::size_t at = 0; at < text.size(); at += size, delay += fault->gapMs) {
                // Only the last piece counts the ensemble, so it is not reported as sent while
                // part of it is still queued.
                const bool last = at + size >= text.size();
                Queue(text.substr(at, size), delay, 0, last ? std::function<void()>(counted) : std::function<void()>());
            }
            break;
        }
        case EnsembleFault::Corrupt:
            // Flips four bits of the middle byte, which always changes it while the length stays
            // right.
            text[text.size() / 2] = static_cast<char>(text[text.size() / 2] ^ 0x5A);
            Queue(text, delayMs, 0, counted);
            break;
        case EnsembleFault::Truncate:
            // A keep of 0 means half the ensemble. A larger value than the ensemble has leaves it
            // whole, never padded.
            text.resize(fault->keep > 0 ? std::min(fault->keep, text.size()) : text.size() / 2);
            Queue(text, delayMs, 0, counted);
            break;
        case EnsembleFault::Garbage: Queue(fault->garbage + text, delayMs, 0, counted); break;
        }
    }

    // In manual mode a ping queues a single ensemble and the pinging flag is untouched. Otherwise
    // it starts free running, and FreeRun makes the first ensemble after the ping delay.
    void Ping()
    {
        if (manual) {
            QueueEnsemble(pingDelayMs);
        } else {
            pinging = true;
            nextPingMs = NowMs() + pingDelayMs;
        }
    }

    void FreeRun()
    {
        if (!pinging || manual)
            return;
        const std::int64_t now = NowMs();
        if (now < nextPingMs)
            return;
        QueueEnsemble(0);
        // Steps from the planned time, not from now, so small delays do not add up. With a period
        // of 1000 and a ping due at 5000, running at 5300 plans 6000. Running at 7500 finds 6000
        // already past and plans 8500, so missed pings are skipped rather than sent in a burst.
        nextPingMs += std::max(freeRunPeriodMs, 1);
        if (nextPingMs < now)
            nextPingMs = now + std::max(freeRunPeriodMs, 1);
    }

    // --- Input ---
    void Wake()
    {
        // A wakeup ends pinging and drops the half-typed command and all queued output. Follow-up
        // actions go with it, so a line change whose answer was still queued does not happen. The
        // state must be saved before it is cleared, for the banner.
        ++wakeups;
        commands.push_back(WAKE);
        const bool wasPinging = pinging;
        pinging = false;
        current.clear();
        out.clear();
        // Goes through Respond under the name WAKE, so fault rules can silence or alter the banner
        // too.
        Respond(WAKE, Banner(wasPinging));
    }

    void Handle(const std::string& command)
    {
        // Logged as received, before faults and whatever its case; matching below uses the
        // upper-case copy. Empty lines are logged as well.
        commands.push_back(command);
        const std::string upper = Upper(command);
        const std::string rest = upper.size() > 2 ? upper.substr(2) : std::string();

        if (upper == "CS") {
            // A ping that works has no reply, so Respond is not used. Silence and Err stop it;
            // other fault kinds use up a count but let the ping go ahead.
            const ReplyFault* fault = TakeFault(command);
            if (fault && fault->kind == ReplyFault::Silence)
                return;
            if (fault && fault->kind == ReplyFault::Err) {
                Queue(Answer(command, "ERR 010:  COMMAND REJECTED\r\n"), fault->delayMs, fault->charGapMs);
                return;
            }
            Ping();
            return;
        }
        if (upper == "CSTOP") {
            // State changes only when Respond accepts, so a command that was rejected or ignored
            // leaves the instrument as it was. The settings below follow the same rule.
            if (Respond(command, Answer(command, "")))
                pinging = false;
            return;
        }
        if (upper.rfind("CF", 0) == 0) {
            // The first character after any blanks decides: "CF01110" selects manual mode, and any
            // other than '0' selects free running. Without one the mode stays.
            const std::size_t digit = upper.find_first_not_of(' ', 2);
            if (Respond(command, Answer(command, "")) && digit != std::string::npos)
                manual = upper[digit] == '0';
            return;
        }
        if (upper == "WP?" || upper == "NP?") {
            const std::string key = upper.substr(0, 2);
            char value[16];
            // Printed with five digits, so 1 appears as 00001.
            std::snprintf(value, sizeof value, "%05d", queryValues[key]);
            Respond(command, Answer(command, QueryLine(key, value, "-------------- Pings per Ensemble")));
            return;
        }
        if (upper == "EZ?") {
            Respond(command, Answer(command, QueryLine("EZ", sensorSource, "--- Sensor Source (C;D;H;P;R;S;T)")));
            return;
        }
        if (upper == "CB?") {
            char value[16];
            std::snprintf(value, sizeof value, "%03X", static_cast<unsigned>(cbCode));
            Respond(command, Answer(command, QueryLine("CB", value, "----- Serial Port Control")));
            return;
        }
        if (upper == "PS3") {
            Respond(command, Answer(command, MatrixReply()));
            return;
        }
        int number = 0;
        // Without a leading digit this does not match, and the command falls through to the plain
        // prompt at the end with no effect.
        if ((upper.rfind("WP", 0) == 0 || upper.rfind("NP", 0) == 0) && ParseDecimal(rest, number)) {
            if (Respond(command, Answer(command, "")))
                queryValues[upper.substr(0, 2)] = number;
            return;
        }
        if (upper.rfind("EZ", 0) == 0 && !rest.empty()) {
            if (Respond(command, Answer(command, "")))
                sensorSource = rest;
            return;
        }
        WORD code = 0;
        if (upper.rfind("CB", 0) == 0 && ParseHex(rest, code)) {
            // The new settings hold only after the answer went out at the old.
            Respond(command, Answer(command, ""), [this, code] { cbCode = code; });
            return;
        }
        // Unknown commands, and the empty line, are answered with a bare prompt as if accepted.
        Respond(command, Answer(command, ""));
    }

    void Hear(const std::string& bytes, bool lineMatches)
    {
        // Logged before the settings check, so the log holds what arrived even when it could not
        // be understood.
        received += bytes;
        if (!lineMatches) {
            // At the wrong settings the bytes are counted and otherwise ignored, so neither
            // commands nor a wakeup get through.
            garbled += bytes.size();
            return;
        }
        for (const char c : bytes) {
            if (c == '=') {
                // The run is kept between calls, so a wakeup split over several reads is still
                // seen. Testing for exactly 3 makes "=====" wake once. Any other character starts
                // the count again.
                if (++equalsRun == 3)
                    Wake();
                continue;
            }
            equalsRun = 0;
            // While free running, everything but the wakeup is discarded, so even CSTOP is not
            // heard then. Manual mode keeps listening.
            if (pinging && !manual)
                continue;
            // The program's answer to a backspace in the banner.
            if (c == '*')
                continue;
            if (c == '\r' || c == '\n') {
                const std::string command = current;
                current.clear();
                Handle(command);
                continue;
            }
            current += c;
        }
    }
};

// --- The instrument ---

FakeInstrument::FakeInstrument(PtyPair& line) : FakeInstrument(std::make_unique<PtyTransport>(line)) {}

// The thread starts in the body, once the transport and state it uses exist.
FakeInstrument::FakeInstrument(std::unique_ptr<Transport> transport)
    : m_transport(std::move(transport)), m_state(std::make_unique<State>())
{
    m_state->thread = std::thread([this] { Run(); });
}

std::unique_ptr<FakeInstrument> FakeInstrument::TcpServer()
{
    return std::unique_ptr<FakeInstrument>(new FakeInstrument(std::make_unique<TcpServerTransport>()));
}

std::unique_ptr<FakeInstrument> FakeInstrument::TcpClient(std::uint16_t linkPort)
{
    return std::unique_ptr<FakeInstrument>(new FakeInstrument(std::make_unique<TcpClientTransport>(linkPort)));
}

std::unique_ptr<FakeInstrument> FakeInstrument::Udp()
{
    return std::unique_ptr<FakeInstrument>(new FakeInstrument(std::make_unique<UdpTransport>()));
}

std::unique_ptr<FakeInstrument> FakeInstrument::UdpOnOwnPort(std::uint16_t linkPort)
{
    return std::unique_ptr<FakeInstrument>(new FakeInstrument(std::make_unique<UdpOwnPortTransport>(linkPort)));
}

FakeInstrument::~FakeInstrument()
{
    // The thread uses the state and transport, so it must be joined before they are destroyed. Run
    // looks at the flag on each pass.
    m_state->stop = true;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

void FakeInstrument::Run()
{
    State& s = *m_state;
    while (!s.stop) {
        // Waits at most about 2 ms and without the lock, so tests can change settings meanwhile
        // and due output is not held up for long.
        const std::string in = m_transport->Receive(2);
        std::vector<State::Item> due;
        WORD code = 0;
        {
            std::lock_guard hold(s.lock);
            if (!in.empty())
                s.Hear(in, m_transport->LineMatches(s.cbCode));
            s.FreeRun();
            const std::int64_t now = NowMs();
            // Due items are taken out under the lock and sent without it, so a slow send does not
            // block the tests.
            while (!s.out.empty() && s.out.front().dueMs <= now) {
                due.push_back(std::move(s.out.front()));
                s.out.pop_front();
            }
            // Lets WaitIdle see items that have left the queue but have not been sent.
            s.sending = static_cast<int>(due.size());
            code = s.cbCode;
        }
        for (State::Item& item : due) {
            std::string bytes = item.bytes;
            // At the wrong settings the program gets as many bytes as were sent, all 0xFF.
            if (!m_transport->LineMatches(code))
                bytes.assign(bytes.size(), '\xFF');
            m_transport->Send(bytes);
            std::lock_guard hold(s.lock);
            // The count and the follow-up action change under one lock, so whoever sees the
            // instrument idle also sees the action's effect.
            --s.sending;
            if (item.after) {
                item.after();
                // The action may have changed the line code; reading it again makes the remaining
                // items of this batch go out at the new settings.
                code = s.cbCode;
            }
        }
    }
}

std::uint16_t FakeInstrument::Port() const
{
    return m_transport->Port();
}

CIOSocketSettings FakeInstrument::LinkSettings(std::uint16_t linkPort) const
{
    return m_transport->LinkSettings(linkPort);
}

void FakeInstrument::SetIdentity(const std::string& model, const std::string& maker, const std::string& firmware)
{
    std::lock_guard hold(m_state->lock);
    m_state->model = model;
    m_state->maker = maker;
    m_state->firmware = firmware;
    // Drops a banner set earlier so the new identity shows; to have both, call SetBanner
    // afterwards.
    m_state->banner.reset();
}

void FakeInstrument::SetBanner(const std::string& banner)
{
    std::lock_guard hold(m_state->lock);
    m_state->banner = banner;
}

void FakeInstrument::SetReportsPingState(bool reports)
{
    std::lock_guard hold(m_state->lock);
    m_state->reportsPingState = reports;
}

void FakeInstrument::SetEcho(bool echo)
{
    std::lock_guard hold(m_state->lock);
    m_state->echo = echo;
}

void FakeInstrument::SetBlankForm(bool blank)
{
    std::lock_guard hold(m_state->lock);
    m_state->blankForm = blank;
}

void FakeInstrument::SetQueryValue(const std::string& key, int value)
{
    std::lock_guard hold(m_state->lock);
    // Stored in upper case because Handle looks the key up that way.
    m_state->queryValues[Upper(key)] = value;
}

void FakeInstrument::SetSensorSource(const std::string& digits)
{
    std::lock_guard hold(m_state->lock);
    m_state->sensorSource = digits;
}

void FakeInstrument::SetCbCode(WORD code)
{
    std::lock_guard hold(m_state->lock);
    // Takes effect at once, whereas the CB command waits until its answer has gone out.
    m_state->cbCode = code;
}

void FakeInstrument::SetMatrix(const std::array<double, 16>& matrix)
{
    std::lock_guard hold(m_state->lock);
    m_state->matrix = matrix;
}

// Acts like a successful CS command but without a log entry or fault rules. In manual mode it
// queues one ensemble.
void FakeInstrument::StartPinging()
{
    std::lock_guard hold(m_state->lock);
    m_state->Ping();
}

void FakeInstrument::SetManualMode(bool manual)
{
    std::lock_guard hold(m_state->lock);
    m_state->manual = manual;
}

void FakeInstrument::SetFreeRunPeriodMs(int ms)
{
    std::lock_guard hold(m_state->lock);
    m_state->freeRunPeriodMs = ms;
}

void FakeInstrument::SetPingDelayMs(int ms)
{
    std::lock_guard hold(m_state->lock);
    m_state->pingDelayMs = ms;
}

void FakeInstrument::SetEnsembleOptions(const EnsembleOptions& options)
{
    std::lock_guard hold(m_state->lock);
    m_state->ensembleOptions = options;
}

// The source runs with the lock held, so it must not call this object's locking methods or it
// would deadlock. It takes the place of the ensemble options; an empty function brings them back.
void FakeInstrument::SetEnsembleSource(std::function<Bytes(DWORD number)> source)
{
    std::lock_guard hold(m_state->lock);
    m_state->source = std::move(source);
}

// Rules are tried in the order added, so a broad pattern added first hides later ones until its
// uses run out.
void FakeInstrument::FailCommand(const std::string& pattern, const ReplyFault& fault)
{
    std::lock_guard hold(m_state->lock);
    m_state->commandRules.push_back({pattern, fault});
}

void FakeInstrument::FailEnsembles(const EnsembleFault& fault)
{
    std::lock_guard hold(m_state->lock);
    m_state->ensembleFaults.push_back(fault);
}

// Has the effect of receiving "===", whatever the line settings.
void FakeInstrument::Break()
{
    std::lock_guard hold(m_state->lock);
    m_state->Wake();
}

void FakeInstrument::SendRaw(const std::string& bytes)
{
    std::lock_guard hold(m_state->lock);
    // Goes behind output already queued and passes no fault rules.
    m_state->Queue(bytes, 0, 0);
}

std::vector<std::string> FakeInstrument::Commands() const
{
    std::lock_guard hold(m_state->lock);
    // A copy, so the caller can walk through it while the thread keeps logging.
    return m_state->commands;
}

std::string FakeInstrument::Received() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->received;
}

int FakeInstrument::Wakeups() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->wakeups;
}

int FakeInstrument::EnsemblesSent() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->ensemblesSent;
}

DWORD FakeInstrument::LastEnsembleNumber() const
{
    std::lock_guard hold(m_state->lock);
    // Counts ensembles made, while EnsemblesSent counts those fully sent; the two differ while one
    // is queued or after a wakeup dropped one.
    return m_state->ensembleNumber;
}

int FakeInstrument::Announcements() const
{
    return m_transport->Announcements();
}

std::size_t FakeInstrument::GarbledBytes() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->garbled;
}

bool FakeInstrument::IsPinging() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->pinging;
}

bool FakeInstrument::IsManualMode() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->manual;
}

WORD FakeInstrument::CbCode() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->cbCode;
}

std::string FakeInstrument::SensorSource() const
{
    std::lock_guard hold(m_state->lock);
    return m_state->sensorSource;
}

// Clears the logs but not the counters for wakeups, ensembles and garbled bytes. WaitForCommands
// counts from here on.
void FakeInstrument::ClearLog()
{
    std::lock_guard hold(m_state->lock);
    m_state->commands.clear();
    m_state->received.clear();
}

bool FakeInstrument::WaitForCommands(std::size_t count, int ms) const
{
    // Commands takes the lock itself on each check, so the instrument keeps running between checks
    // and the caller must not hold the lock.
    return WaitUntil([&] { return Commands().size() >= count; }, ms);
}

bool FakeInstrument::WaitForCommand(const std::string& command, int ms) const
{
    return WaitUntil(
        [&] {
            const auto log = Commands();
            // Matches the text exactly as received, case included, and is also satisfied by a
            // command logged before the call.
            return std::find(log.begin(), log.end(), command) != log.end();
        },
        ms);
}

bool FakeInstrument::WaitForEnsembles(int count, int ms) const
{
    // The count is the total since construction, so to wait for further ensembles add the current
    // EnsemblesSent.
    return WaitUntil([&] { return EnsemblesSent() >= count; }, ms);
}

bool FakeInstrument::WaitIdle(int ms) const
{
    return WaitUntil(
        [&] {
            std::lock_guard hold(m_state->lock);
            // Both conditions are needed, since an item being sent is no longer in the queue. Free
            // running does not prevent idleness: its next ensemble is queued only when due.
            return m_state->out.empty() && m_state->sending == 0;
        },
        ms);
}

} // namespace testsupport
