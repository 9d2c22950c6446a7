// The Ethernet terminal, offscreen, against the fake instrument serving TCP
// on a loopback port, under a test clock that runs fast.

#include "input/ToolIds.h"
#include "input/tools/EthernetTerminalWnd.h"
#include "platform/Registry.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/FileDialogRecorder.h"
#include "tests/support/gui/GuiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;
using testsupport::FakeClock;
using testsupport::FakeInstrument;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

struct TerminalRig {
    // Faster than real time for the terminal's drains of a second, yet
    // leaving its one-second connection wait a quarter of a second of real
    // time for the connecting thread on a busy machine.
    FakeClock clock{1'709'640'000'000, 4.0};
    TempDir dir;
    ScopedEnv registry{"OSTREL_REGISTRY_FILE", dir.File("Registry.ini").c_str()};
    testsupport::MessageBoxRecorder boxes{IDOK};
    std::unique_ptr<FakeInstrument> instrument = FakeInstrument::TcpServer();

    QPlainTextEdit* Box(CDialog& terminal, int id)
    {
        return qobject_cast<QPlainTextEdit*>(terminal.GetDlgItem(id));
    }
    std::string Response(CDialog& terminal) { return Box(terminal, IDC_ET_RESPONSE)->toPlainText().toStdString(); }
    void ConnectTo(CEthernetTerminalWnd& terminal, std::uint16_t port)
    {
        testsupport::Type(terminal, IDC_ET_HOST, "127.0.0.1");
        testsupport::Type(terminal, IDC_ET_PORT, std::to_string(port));
        testsupport::Click(terminal, IDC_ET_CONNECT);
    }
};

// A peer on a loopback listener, on a thread of its own: what it says on
// connecting, then its part of the conversation, given the connection.
class ScriptedPeer {
public:
    ScriptedPeer(std::string greeting, std::function<void(testsupport::TcpPeer&)> talk)
        : m_thread([this, greeting = std::move(greeting), talk = std::move(talk)] {
              testsupport::TcpPeer peer = m_listener.Accept(5000);
              if (!peer.IsConnected())
                  return;
              peer.AcknowledgeAtOnce();
              peer.Send(greeting);
              talk(peer);
              // Open until the terminal has read what it wants.
              peer.WaitClosedByOtherSide(10'000);
          })
    {
    }
    ~ScriptedPeer() { m_thread.join(); }
    std::uint16_t Port() const { return m_listener.Port(); }

private:
    testsupport::TcpListener m_listener;
    std::thread m_thread;
};

const int kConnectedControls[] = {IDC_ET_COMMANDS, IDC_ET_LOAD_SCRIPT, IDC_ET_SEND_COMMANDS, IDC_ET_BREAK,
                                  IDC_ET_RESPONSE};

} // namespace

TEST(EthernetTerminalTest, ScriptCommandsSkipEmptyAndCommentLines)
{
    EXPECT_THAT(CEthernetTerminal::ScriptCommands("; set up\r\nCR1\r\n\r\nCK\r\n"), ElementsAre("CR1", "CK"));
    EXPECT_THAT(CEthernetTerminal::ScriptCommands("CR1\nCF11110\n"), ElementsAre("CR1", "CF11110"));
    EXPECT_TRUE(CEthernetTerminal::ScriptCommands("\n;only a comment\n\n").empty());
}

TEST(EthernetTerminalTest, FirstStartShowsAnEmptyHostAndPort4000AndAConnectionStoresThem)
{
    TerminalRig rig;
    {
        CEthernetTerminalWnd terminal;
        testsupport::RunInModalLoop([&] {
            EXPECT_EQ(terminal.GetWindowText(), "TCP/IP Command and Control");
            EXPECT_EQ(terminal.GetDlgItemText(IDC_ET_HOST), "");
            EXPECT_EQ(terminal.GetDlgItemText(IDC_ET_PORT), "4000");
            for (const int id : kConnectedControls)
                EXPECT_FALSE(terminal.IsDlgItemEnabled(id)) << id;
            EXPECT_TRUE(terminal.IsDlgItemEnabled(IDC_ET_CONNECT));

            rig.ConnectTo(terminal, rig.instrument->Port());
            EXPECT_EQ(rig.Response(terminal), "*** CONNECTED ***\n");
            for (const int id : kConnectedControls)
                EXPECT_TRUE(terminal.IsDlgItemEnabled(id)) << id;
            EXPECT_FALSE(terminal.IsDlgItemEnabled(IDC_ET_CONNECT));
        });
        terminal.DoModal();
    }
    EXPECT_EQ(RegGetString(CEthernetTerminal::REGISTRY_KEY, "EthernetTerminalHost"), "127.0.0.1");
    EXPECT_EQ(RegGetString(CEthernetTerminal::REGISTRY_KEY, "EthernetTerminalPort"),
              std::to_string(rig.instrument->Port()));
    CEthernetTerminalWnd again;
    testsupport::RunInModalLoop([&] {
        EXPECT_EQ(again.GetDlgItemText(IDC_ET_HOST), "127.0.0.1");
        EXPECT_EQ(again.GetDlgItemText(IDC_ET_PORT), std::to_string(rig.instrument->Port()));
    });
    again.DoModal();
}

TEST(EthernetTerminalTest, AClosedPortShowsTheErrorStoresNothingAndCannotBeRetried)
{
    TerminalRig rig;
    testsupport::RefusingPort closed;
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        rig.ConnectTo(terminal, closed.Port());
        EXPECT_EQ(rig.Response(terminal), "*** ERROR CONNECTING ***\n");
        for (const int id : kConnectedControls)
            EXPECT_FALSE(terminal.IsDlgItemEnabled(id)) << id;
        EXPECT_FALSE(terminal.IsDlgItemEnabled(IDC_ET_CONNECT));
        // Even with a port that answers, this window does not try again.
        testsupport::Type(terminal, IDC_ET_PORT, std::to_string(rig.instrument->Port()));
        testsupport::ForceClick(terminal, IDC_ET_CONNECT);
        EXPECT_EQ(rig.Response(terminal), "*** ERROR CONNECTING ***\n");
    });
    terminal.DoModal();
    EXPECT_EQ(RegGetString(CEthernetTerminal::REGISTRY_KEY, "EthernetTerminalPort", "none"), "none");
}

TEST(EthernetTerminalTest, APortAbove65535IsRefusedWithAMessage)
{
    TerminalRig rig;
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        testsupport::Type(terminal, IDC_ET_HOST, "127.0.0.1");
        // 65536 + the instrument's port would reach it when cut to 16 bits.
        testsupport::Type(terminal, IDC_ET_PORT, std::to_string(65536 + rig.instrument->Port()));
        testsupport::Click(terminal, IDC_ET_CONNECT);
        EXPECT_EQ(rig.Response(terminal), "");
        EXPECT_TRUE(terminal.IsDlgItemEnabled(IDC_ET_CONNECT));
    });
    terminal.DoModal();
    EXPECT_THAT(rig.boxes.Texts(), ElementsAre("Please enter an integer between 0 and 65535."));
}

TEST(EthernetTerminalTest, SendCommandsSendsOnlyTheCommandsOfTheScriptEachAfterItsReply)
{
    TerminalRig rig;
    testsupport::FileDialogRecorder files;
    files.Answer(rig.dir.Write("script.txt", "; wake and set up\r\nCR1\r\n\r\nCK\r\n"));
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        rig.ConnectTo(terminal, rig.instrument->Port());
        testsupport::Click(terminal, IDC_ET_LOAD_SCRIPT);
        EXPECT_EQ(rig.Box(terminal, IDC_ET_COMMANDS)->toPlainText().toStdString(), "; wake and set up\nCR1\n\nCK");

        rig.Box(terminal, IDC_ET_COMMANDS)->setPlainText("; a comment\nCR1\n");
        testsupport::Click(terminal, IDC_ET_SEND_COMMANDS);
        EXPECT_EQ(rig.Response(terminal), "*** CONNECTED ***\nCR1\n>");
    });
    terminal.DoModal();
    EXPECT_EQ(rig.instrument->Received(), "CR1\n");
    ASSERT_EQ(files.Shown().size(), 1u);
    const FileDialogRequest& request = files.Shown()[0].request;
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(request.title, "Select Command File");
    EXPECT_EQ(request.defaultExt, "txt");
    EXPECT_EQ(request.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(request.flags & OFN_FILEMUSTEXIST, OFN_FILEMUSTEXIST);
}

TEST(EthernetTerminalTest, AScriptThatIsNoRegularFileIsRefusedAtOnceAndTheCommandsStay)
{
    TerminalRig rig;
    const std::string pipe = rig.dir.Fifo("script.txt");
    std::filesystem::create_directory(rig.dir.File("folder.txt"));
    const std::string chosen[] = {pipe, rig.dir.File("folder.txt"), "/dev/null"};
    testsupport::FileDialogRecorder files;
    for (const std::string& path : chosen)
        files.Answer(path);
    testsupport::FifoReaderGuard guard(pipe);
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        rig.ConnectTo(terminal, rig.instrument->Port());
        rig.Box(terminal, IDC_ET_COMMANDS)->setPlainText("CR1\nCK");
        for (const std::string& path : chosen) {
            testsupport::Click(terminal, IDC_ET_LOAD_SCRIPT);
            EXPECT_EQ(rig.Box(terminal, IDC_ET_COMMANDS)->toPlainText().toStdString(), "CR1\nCK") << path;
        }
    });
    terminal.DoModal();
    EXPECT_EQ(files.Shown().size(), std::size(chosen));
    EXPECT_FALSE(guard.Stop()) << "the open waited for a writer";
    EXPECT_TRUE(rig.boxes.Texts().empty());
}

TEST(EthernetTerminalTest, BreakStopsAPingingCragenButNotOneThatIsNotPinging)
{
    for (const bool pinging : {true, false}) {
        TerminalRig rig;
        rig.instrument->SetIdentity("Cragen");
        rig.instrument->SetReportsPingState(true);
        if (pinging) {
            // Pinging, with its first ensemble far off.
            rig.instrument->SetPingDelayMs(3'600'000);
            rig.instrument->StartPinging();
        }
        CEthernetTerminalWnd terminal;
        testsupport::RunInModalLoop([&] {
            rig.ConnectTo(terminal, rig.instrument->Port());
            testsupport::Click(terminal, IDC_ET_BREAK);
            EXPECT_THAT(rig.Response(terminal), HasSubstr("Cragen"));
            EXPECT_EQ(rig.Response(terminal).find("Not Pinging") == std::string::npos, pinging);
        });
        terminal.DoModal();
        EXPECT_EQ(rig.instrument->Received(), pinging ? "===\nCSTOP\n" : "===\n") << pinging;
        EXPECT_FALSE(rig.instrument->IsPinging());
    }
}

TEST(EthernetTerminalTest, TheCloseBoxDoesNotCloseButCancelDoes)
{
    TerminalRig rig;
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        terminal.GetWidget()->close();
        testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
        EXPECT_TRUE(terminal.GetWidget()->isVisible());
        testsupport::Click(terminal, IDCANCEL);
    });
    EXPECT_EQ(terminal.DoModal(), IDCANCEL);
}

TEST(EthernetTerminalTest, APeerFloodingWithoutAPromptLeavesTheReplyAndMemoryBounded)
{
    TerminalRig rig;
    constexpr std::size_t kFloodBytes = 100u << 20;
    std::atomic<std::size_t> sent{0};
    ScriptedPeer peer("", [&](testsupport::TcpPeer& connection) {
        if (connection.Receive(4, 5000) != "===\n")
            return;
        const std::string block(64 * 1024, 'x');
        while (sent < kFloodBytes && connection.Send(block))
            sent += block.size();
        // No prompt will come: end the terminal's wait for one.
        rig.clock.Advance(CEthernetTerminal::REPLY_TIMEOUT_MS);
    });
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        rig.ConnectTo(terminal, peer.Port());
        ASSERT_TRUE(terminal.IsConnected());
        // The flood runs at the speed of loopback, not at the instrument's.
        rig.clock.SetSpeedUp(50.0);
        ASSERT_TRUE(testsupport::ResetPeakResidentMemory());
        const std::int64_t before = testsupport::ResidentBytes();
        testsupport::Click(terminal, IDC_ET_BREAK);
        // The device takes in a good minute's worth of the flood at most
        // while the terminal waits; it drops the rest as it comes.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return sent == kFloodBytes; }, 20'000));
        const std::int64_t growth = testsupport::PeakResidentBytes() - before;
        // Far below the flood either way: a terminal that kept it would
        // grow by more than 100 MB.
        const std::int64_t limit = std::int64_t{testsupport::kUnderAddressSanitizer ? 32 : 8} << 20;
        EXPECT_LT(growth, limit) << growth << " bytes more at the peak";

        const std::string& conversation = terminal.GetConversation();
        const std::string connected = "*** CONNECTED ***\n";
        const std::string note = "\n*** REPLY TOO LONG: ";
        ASSERT_EQ(conversation.substr(0, connected.size()), connected);
        const std::size_t noteAt = conversation.find(note);
        ASSERT_NE(noteAt, std::string::npos);
        EXPECT_EQ(noteAt - connected.size(), CEthernetTerminal::MAX_REPLY_BYTES);
        EXPECT_THAT(conversation.substr(noteAt), testing::MatchesRegex("\n\\*\\*\\* REPLY TOO LONG: [0-9]+ MORE BYTES DROPPED \\*\\*\\*\n"));
        // Compared whole, printed only in part: the texts are long.
        EXPECT_TRUE(rig.Response(terminal) == conversation) << rig.Response(terminal).substr(0, 200);
    });
    terminal.DoModal();
}

TEST(EthernetTerminalTest, APromptAtOrPastTheReplyLimitStillEndsTheReply)
{
    constexpr std::size_t kLimit = CEthernetTerminal::MAX_REPLY_BYTES;
    const std::string cut = "\n*** REPLY TOO LONG: 5 MORE BYTES DROPPED ***\n";
    const struct {
        std::size_t before;
        std::string tail;
    } cases[] = {
        {kLimit - 1, ">"},
        {kLimit, ">"},
        {kLimit + 5, cut + ">"},
    };
    for (const auto& c : cases) {
        TerminalRig rig;
        ScriptedPeer peer("", [&](testsupport::TcpPeer& connection) {
            if (connection.Receive(4, 5000) == "===\n")
                connection.Send(std::string(c.before, 'x') + ">");
        });
        CEthernetTerminalWnd terminal;
        testsupport::RunInModalLoop([&] {
            rig.ConnectTo(terminal, peer.Port());
            ASSERT_TRUE(terminal.IsConnected());
            testsupport::Click(terminal, IDC_ET_BREAK);
            const std::string expected = "*** CONNECTED ***\n" + std::string(std::min(c.before, kLimit), 'x') + c.tail;
            // Compared whole, printed only in part: the texts are long.
            const std::string& conversation = terminal.GetConversation();
            EXPECT_TRUE(conversation == expected)
                << c.before << ": ..." << conversation.substr(std::max<std::size_t>(conversation.size(), 80) - 80);
        });
        terminal.DoModal();
    }
}

TEST(EthernetTerminalTest, TheConversationKeepsItsNewestPartAndTheBoxShowsItAsItGrows)
{
    TerminalRig rig;
    constexpr int kCommands = 8;
    // Replies of 50 000 bytes in lines; the greeting ends in a CR whose LF
    // comes with the first reply.
    auto reply = [](int n) {
        std::string text;
        while (text.size() < 50'000)
            text += "reply " + std::to_string(n) + " line " + std::to_string(text.size()) + "\n";
        return text + ">";
    };
    ScriptedPeer peer("ADCP ready\r", [&](testsupport::TcpPeer& connection) {
        // Greeted: the terminal's wait for what comes at the connection may
        // run out now, in a real second, time enough to read the greeting.
        rig.clock.SetSpeedUp(1.0);
        for (int n = 0; n < kCommands; ++n) {
            const std::string command = "C" + std::to_string(n) + "\n";
            if (connection.Receive(command.size(), 5000) != command)
                return;
            connection.Send((n == 0 ? "\n" : "") + reply(n));
        }
    });
    CEthernetTerminalWnd terminal;
    testsupport::RunInModalLoop([&] {
        // A slow clock until the peer has greeted and the terminal has taken
        // the greeting in: on a busy machine the peer's thread may take
        // longer than the terminal's second of program time at the usual
        // speed, and a greeting after it is drained away before the first
        // command.
        rig.clock.SetSpeedUp(0.1);
        rig.ConnectTo(terminal, peer.Port());
        rig.clock.SetSpeedUp(4.0);
        ASSERT_TRUE(terminal.IsConnected());
        rig.Box(terminal, IDC_ET_COMMANDS)->setPlainText("C0");
        testsupport::Click(terminal, IDC_ET_SEND_COMMANDS);
        EXPECT_TRUE(rig.Response(terminal) == "*** CONNECTED ***\nADCP ready\n" + reply(0))
            << rig.Response(terminal).substr(0, 200);

        std::string script;
        for (int n = 1; n < kCommands; ++n)
            script += "C" + std::to_string(n) + "\n";
        rig.Box(terminal, IDC_ET_COMMANDS)->setPlainText(QString::fromStdString(script));
        testsupport::Click(terminal, IDC_ET_SEND_COMMANDS);
        const std::string& conversation = terminal.GetConversation();
        EXPECT_LE(conversation.size(), CEthernetTerminal::MAX_CONVERSATION_BYTES);
        EXPECT_GE(conversation.size(), CEthernetTerminal::MAX_CONVERSATION_BYTES / 2);
        // The newest replies whole, from the start of a line.
        const std::string last = reply(kCommands - 1);
        ASSERT_GE(conversation.size(), last.size());
        EXPECT_TRUE(conversation.substr(conversation.size() - last.size()) == last);
        EXPECT_EQ(conversation.rfind("reply ", 0), 0u) << conversation.substr(0, 200);
        EXPECT_TRUE(rig.Response(terminal) == conversation) << rig.Response(terminal).substr(0, 200);
    });
    terminal.DoModal();
}
