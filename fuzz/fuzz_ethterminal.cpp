// Arbitrary bytes as what an instrument on the network answers the Ethernet
// terminal, over a real TCP connection on loopback. The first byte chooses
// the soft break or a script of commands, and the sizes of the peer's sends;
// the rest, split at "\xFE\xFF", is the greeting and then the answer to each
// line the terminal sends. An answer's first three bytes repeat the rest of
// it (all but its last few bytes) up to 65 535 times, so that small inputs
// make replies of any length.
//
// The peer answers in step with the terminal's polls (fuzzlink::StepClock),
// so a drain or a wait for the prompt ends only once the terminal has read
// all the peer sent, and every exchange is known exactly: the conversation
// is "*** CONNECTED ***", the greeting, then each reply byte for byte: up to
// its first prompt within 64 KiB; past 64 KiB the first 64 KiB, a line that
// tells how many bytes before the prompt (or in all) were dropped, and the
// prompt when one came. Past 256 KiB the conversation keeps its newest
// 192 KiB from just after their first line end (all of them when none
// ends before their last byte). Every change reaches the
// terminal's window as an append of exactly the new text or as a whole new
// text. The break goes on with "CSTOP" only after a reply that names
// "Cragen" and does not say "Not Pinging".

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/EthernetTerminal.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using fuzzcheck::Require;

constexpr std::size_t kReplyLimit = 64 * 1024;
constexpr std::size_t kConversationLimit = 256 * 1024;
constexpr std::size_t kConversationKept = 192 * 1024;
// An answer is cut to this: past the reply limit by two of the blocks in
// which the terminal drops what is too much.
constexpr std::size_t kAnswerMax = 96 * 1024;
constexpr std::size_t kMaxCommands = 8;
constexpr std::string_view kSeparator = "\xFE\xFF";

// An answer of the input: its part repeated, all but its last few bytes,
// which come once. The first byte tells how many come once (up to 15), the
// next two how often the rest repeats (big-endian, 0 as once). A part of
// fewer than three bytes is the answer itself.
std::string Answer(std::string_view part)
{
    if (part.size() < 3)
        return std::string(part);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(part[i]); };
    const std::size_t once = std::min<std::size_t>(byte(0) & 15, part.size() - 3);
    const unsigned times = std::max(1u, static_cast<unsigned>(byte(1) << 8 | byte(2)));
    part.remove_prefix(3);
    const std::string_view body = part.substr(0, part.size() - once);
    const std::string_view tail = part.substr(part.size() - once);
    std::string answer;
    for (unsigned n = times; n > 0 && !body.empty() && answer.size() + body.size() + tail.size() <= kAnswerMax; --n)
        answer += body;
    return answer += tail;
}

// The answers of the input, the greeting first.
std::vector<std::string> Answers(std::string_view input)
{
    std::vector<std::string> answers;
    for (;;) {
        const std::size_t end = input.find(kSeparator);
        answers.push_back(Answer(input.substr(0, end)));
        if (end == std::string_view::npos || answers.size() > kMaxCommands)
            return answers;
        input.remove_prefix(end + kSeparator.size());
    }
}

std::string DroppedLine(std::size_t n)
{
    return "\n*** REPLY TOO LONG: " + std::to_string(n) + " MORE BYTES DROPPED ***\n";
}

// The reply the terminal makes of `answer`, all of it at hand: a drain
// takes everything, a wait for the prompt stops at the first one.
std::string Reply(std::string_view answer, bool toPrompt)
{
    const std::string_view head = answer.substr(0, kReplyLimit);
    const std::size_t prompt = toPrompt ? head.find('>') : std::string_view::npos;
    if (prompt != std::string_view::npos)
        return std::string(head.substr(0, prompt + 1));
    if (answer.size() <= kReplyLimit)
        return std::string(answer);
    const std::string_view rest = answer.substr(kReplyLimit);
    const std::size_t late = toPrompt ? rest.find('>') : std::string_view::npos;
    const std::size_t dropped = late == std::string_view::npos ? rest.size() : late;
    std::string reply(head);
    if (dropped > 0)
        reply += DroppedLine(dropped);
    if (late != std::string_view::npos)
        reply += '>';
    return reply;
}

// What the window is told: an append of the text, or a whole new text.
struct Change {
    bool whole = false;
    std::string text;
    bool operator==(const Change&) const = default;
};

// The conversation with a reply added, and what the window is told.
void Add(std::string& conversation, const std::string& reply, std::vector<Change>& changes)
{
    conversation += reply;
    if (conversation.size() <= kConversationLimit) {
        changes.push_back({false, reply});
        return;
    }
    std::size_t from = conversation.size() - kConversationKept;
    const std::size_t lineEnd = conversation.find('\n', from);
    if (lineEnd != std::string::npos && lineEnd + 1 < conversation.size())
        from = lineEnd + 1;
    conversation.erase(0, from);
    changes.push_back({true, conversation});
}

// The instrument's end: the greeting once the terminal connected, then an
// answer to each line it sends, each in sends of sizes that the seed picks,
// one send per poll of the terminal.
class Peer {
public:
    Peer(std::vector<std::string> answers, unsigned seed) : m_answers(std::move(answers)), m_seed(seed) {}
    ~Peer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::close(m_listener);
    }

    WORD Port() const { return fuzzlink::LocalPort(m_listener); }
    void SetConnected() { m_bConnected = true; }
    const std::string& Heard() const { return m_heard; }

    // One poll of the terminal (fuzzlink::StepClock): true while the peer
    // did something.
    bool Step()
    {
        if (m_fd < 0)
            Accept(m_bConnected ? 5000 : 1);
        if (!m_bConnected) {
            // Until the terminal has its connection its clock stands still,
            // for a few seconds at most.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            return std::chrono::steady_clock::now() < m_connectEnd;
        }
        // The terminal may have its connection before the peer accepted it.
        Require(m_fd >= 0);
        Require(m_toPeer->Arrived());
        Listen();
        if (m_outbox.empty())
            return false;
        // A send of at most 1/32 of the answer at hand or the seed's size.
        m_seed = m_seed * 1103515245u + 12345u;
        const std::size_t largest = std::max<std::size_t>(std::size_t{1} << (m_seed >> 8) % 16, m_outbox.size() / 32);
        const std::size_t n = std::min(m_outbox.size(), 1 + (m_seed >> 16) % largest);
        fuzzlink::SendAll(m_fd, m_outbox.data(), n);
        m_outbox.erase(0, n);
        Require(m_toTerminal->Delivered());
        return true;
    }

    // What the terminal sent last.
    void Listen()
    {
        const std::string got = fuzzlink::ReceiveWaiting(m_fd);
        m_heard += got;
        for (const char c : got)
            if (c == '\n')
                Queue(++m_nLines);
    }

private:
    void Accept(int ms)
    {
        m_fd = fuzzlink::Accept(m_listener, ms);
        if (m_fd < 0)
            return;
        const int program = fuzzlink::OwnSocket(fuzzlink::RemotePort(m_fd), Port());
        Require(program >= 0);
        m_toTerminal.emplace(m_fd, program);
        m_toPeer.emplace(program, m_fd);
        Queue(0);
    }
    void Queue(std::size_t answer)
    {
        if (answer < m_answers.size())
            m_outbox += m_answers[answer];
    }

    std::vector<std::string> m_answers;
    unsigned m_seed;
    int m_listener = fuzzlink::Listen();
    int m_fd = -1;
    std::optional<fuzzlink::Way> m_toTerminal;
    std::optional<fuzzlink::Way> m_toPeer;
    bool m_bConnected = false;
    std::size_t m_nLines = 0;
    std::string m_outbox;
    std::string m_heard;
    std::chrono::steady_clock::time_point m_connectEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
};

Peer* g_peer = nullptr;

class Terminal final : public CEthernetTerminal {
public:
    std::vector<Change> m_changes;

protected:
    void OnConversationChanged() override
    {
        if (g_peer)
            g_peer->SetConnected();
        m_changes.push_back({true, GetConversation()});
        m_shown = GetConversation();
    }
    void OnConversationAppended(std::string_view added) override
    {
        Require(GetConversation() == m_shown + std::string(added));
        m_changes.push_back({false, std::string(added)});
        m_shown = GetConversation();
    }

private:
    std::string m_shown;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsetup::AnswerMessageBoxes();
        ::setenv("OSTREL_REGISTRY_FILE", (fuzzfiles::Folder() + "Registry.ini").c_str(), 1);
        static fuzzlink::StepClock clock([] { return g_peer && g_peer->Step(); });
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    const bool softBreak = (data[0] & 0x80) != 0;
    const std::vector<std::string> answers =
        Answers(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    Peer peer(answers, data[0] & 0x7F);
    g_peer = &peer;
    std::string expectedConversation = "*** CONNECTED ***\n";
    std::vector<Change> expected = {{true, expectedConversation}};
    std::string expectedHeard;
    {
        Terminal terminal;
        terminal.m_strHost = "127.0.0.1";
        terminal.m_nPort = peer.Port();
        Require(terminal.Connect());
        Add(expectedConversation, Reply(answers[0], false), expected);

        auto answer = [&](std::size_t line) { return line < answers.size() ? answers[line] : std::string(); };
        if (softBreak) {
            terminal.Break();
            expectedHeard = "===\n";
            const std::string reply = Reply(answer(1), true);
            Add(expectedConversation, reply, expected);
            if (reply.find("Cragen") != std::string::npos && reply.find("Not Pinging") == std::string::npos) {
                expectedHeard += "CSTOP\n";
                Add(expectedConversation, Reply(answer(2), true), expected);
            }
        } else {
            std::string script = "; commands\r\n";
            for (std::size_t i = 1; i < std::max<std::size_t>(answers.size(), 2); ++i) {
                const std::string command = "C" + std::to_string(i);
                script += command + (i % 2 ? "\r\n" : "\n\n");
                expectedHeard += command + "\n";
                Add(expectedConversation, Reply(answer(i), true), expected);
            }
            terminal.SendCommands(script);
        }
        Require(fuzzlink::WaitFor([&] {
            peer.Listen();
            return peer.Heard().size() >= expectedHeard.size();
        }));
        Require(peer.Heard() == expectedHeard);
        Require(terminal.GetConversation() == expectedConversation);
        Require(terminal.m_changes == expected);
    }
    g_peer = nullptr;
    return 0;
}
