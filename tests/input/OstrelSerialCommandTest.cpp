// The instrument tools' command exchange against a scripted instrument on a
// fake serial line, under a frozen test clock: reply classification, the
// time-outs of a read, polling, and the framing of ensembles.

#include "input/OstrelSerialCommand.h"
#include "input/SerialEns.h"
#include "tests/input/FramingBytes.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialInstrument.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FakeClock;
using testsupport::FakeSerialInstrument;
using namespace framingtest;

namespace {

// The maker's name stands behind a first line here, so this banner passes only if the name is
// looked for anywhere in the text, not at its start.
const std::string kBanner = "\r\n[BREAK Wakeup A]\r\nKv Instruments Kelvane\r\nFirmware Version 51.40\r\n>";

// One opened command port with its own clock and instrument. The order of the members matters: cmd
// is initialised from instrument, so instrument must be declared before it, and cmd is destroyed
// first.
struct Rig {
    FakeClock clock;
    FakeSerialInstrument instrument{"COM1"};
    COstrelSerialCommand cmd{instrument.MakeBackend()};
    // The port is open as soon as a Rig exists and holds COM1 from then on. A test that puts
    // another reader on the same device must close cmd first.
    Rig() { cmd.Open("COM1", 9600, NOPARITY, ONESTOPBIT); }

    std::int64_t Now() { return clock.MonotonicMs(); }
};

} // namespace

TEST(OstrelSerialCommandTest, ClassifiesRepliesAndBannersAsTheTableSays)
{
    struct Case {
        const char* name;
        std::string reply;
        int kind;
        int code;
    };
    // Several rows fix which code wins when two could apply. An error without a prompt is still an
    // error, and a full buffer is too long even when its last character is the prompt: 1022
    // characters and ">" make 1023. The match on "Err" and "ERR" depends on case, while the
    // maker's name does not. A byte of 0xB0 spoils a reply but not a banner.
    const Case cases[] = {
        {"nothing", "", RESPONSE_KIND_COMMAND, RESPONSE_MISSING},
        {"good reply", "CK\r\n>", RESPONSE_KIND_COMMAND, RESPONSE_GOOD},
        {"0xB0 in a reply", "CB?\r\nCB = 411 \xB0\r\n>", RESPONSE_KIND_COMMAND, RESPONSE_NON_PRINTABLE},
        {"0xB0 in a banner", "\r\nKv Instruments \xB0 Kelvane\r\n>", RESPONSE_KIND_WAKEUP, RESPONSE_GOOD},
        {"no prompt", "CB411\r\n", RESPONSE_KIND_COMMAND, RESPONSE_NO_PROMPT},
        {"Err in a reply", "XX\r\nErr: unknown command\r\n>", RESPONSE_KIND_COMMAND, RESPONSE_ERROR},
        {"ERR in a reply", "XX\r\nERR 010:  COMMAND REJECTED\r\n>", RESPONSE_KIND_COMMAND, RESPONSE_ERROR},
        {"err is no error", "XX\r\nerr\r\n>", RESPONSE_KIND_COMMAND, RESPONSE_GOOD},
        {"ERR without prompt", "XX\r\nERR 010\r\n", RESPONSE_KIND_COMMAND, RESPONSE_ERROR},
        {"1023 characters", std::string(1100, 'x'), RESPONSE_KIND_COMMAND, RESPONSE_TOO_LONG},
        {"1022 characters and the prompt", std::string(1022, 'x') + ">", RESPONSE_KIND_COMMAND, RESPONSE_TOO_LONG},
        {"banner with the maker", kBanner, RESPONSE_KIND_WAKEUP, RESPONSE_GOOD},
        {"banner in capitals", "\r\nKV INSTRUMENTS KELVANE\r\n>", RESPONSE_KIND_WAKEUP, RESPONSE_GOOD},
        {"ERR in a banner", "\r\nKv Instruments Kelvane\r\nERR 025: SENSOR FAILURE\r\n>", RESPONSE_KIND_WAKEUP,
         RESPONSE_ERROR},
        {"banner without the maker", "\r\nBoot Code Version 1.04\r\n*\r\n>", RESPONSE_KIND_WAKEUP,
         RESPONSE_NO_MAKER},
        {"banner without prompt", "\r\nKv Instruments Kelvane\r\n", RESPONSE_KIND_WAKEUP, RESPONSE_NO_PROMPT},
        {"good reply read as a banner", "CK\r\n>", RESPONSE_KIND_WAKEUP, RESPONSE_NO_MAKER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Rig for each row keeps the text and the clock of one case out of the next.
        Rig rig;
        rig.instrument.Send(c.reply);
        // The same kind goes to the read and to the check: it sets the time-outs of the first and
        // the rules of the second.
        rig.cmd.WaitForResponse(c.kind);
        EXPECT_EQ(rig.cmd.CheckResponse(c.kind), c.code);
        // The row that sends 1100 characters makes this bound bite: what is kept stops at 1023.
        EXPECT_LE(rig.cmd.GetResponseView().size(), 1023u);
    }
}

TEST(OstrelSerialCommandTest, ReplyTextsNameTheirCodes)
{
    EXPECT_EQ(COstrelSerialCommand::GetResponseErrorText(RESPONSE_GOOD), "");
    EXPECT_EQ(COstrelSerialCommand::GetResponseErrorText(RESPONSE_NO_PROMPT), "The response is incomplete - No > prompt");
    EXPECT_EQ(COstrelSerialCommand::GetResponseErrorText(RESPONSE_NO_MAKER),
              "This break wakeup message did not contain \"Kv Instruments\"");
    // Codes outside the known range, above or below, must give the fallback text, so a caller may
    // pass an unchecked value.
    EXPECT_EQ(COstrelSerialCommand::GetResponseErrorText(7), "An unknown error has occurred");
    EXPECT_EQ(COstrelSerialCommand::GetResponseErrorText(-1), "An unknown error has occurred");
}

TEST(OstrelSerialCommandTest, ReadLimitsFollowTheFirstCharacterTheGapsAndThePrompt)
{
    // Command time-outs: 1000 ms for the first character, 100 ms between
    // characters, 100 ms after the prompt.
    struct Case {
        const char* name;
        int delayMs;
        int gapMs;
        std::string sent;
        std::string read;
    };
    // The gap limit runs anew from each character: five characters 90 ms apart take 360 ms in all
    // and are still read whole. At 120 ms the "C" is taken, the next 100 ms stay silent, and the
    // read ends before the "K" arrives.
    const Case cases[] = {
        {"first character in time", 950, 0, "CK\r\n>", "CK\r\n>"},
        {"first character too late", 1060, 0, "CK\r\n>", ""},
        {"gaps within the limit", 0, 90, "CK\r\n>", "CK\r\n>"},
        {"a gap too long ends the read", 0, 120, "CK\r\n>", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.instrument.Send(c.sent, c.delayMs, c.gapMs);
        rig.cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
        EXPECT_EQ(rig.cmd.GetResponseView(), c.read);
    }

    struct AfterPrompt {
        int laterMs; // a further text this long after the prompt
        bool taken;
    };
    // Text 80 ms after the prompt falls within the 100 ms wait and is added to the reply, second
    // prompt included. At 130 ms the read has already ended.
    for (const AfterPrompt c : {AfterPrompt{80, true}, AfterPrompt{130, false}}) {
        SCOPED_TRACE(c.laterMs);
        Rig rig;
        rig.instrument.Send("CS\r\n>");
        // Both texts are queued before the read starts, so laterMs counts from the arrival of the
        // first prompt.
        rig.instrument.Send("\r\nMore>", c.laterMs);
        const std::int64_t start = rig.Now();
        rig.cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
        EXPECT_EQ(rig.cmd.GetResponseView(), c.taken ? "CS\r\n>\r\nMore>" : "CS\r\n>");
        // The read ends at the first pause of 100 ms after the last prompt.
        const std::int64_t lastPrompt = c.taken ? c.laterMs : 0;
        EXPECT_GE(rig.Now() - start, lastPrompt + 100);
        // With the 50 ms of slack the read must end from 180 up to 230 ms after the start when the
        // later text is taken, and from 100 up to 150 ms when it is not.
        EXPECT_LT(rig.Now() - start, lastPrompt + 100 + 50);
    }
}

TEST(OstrelSerialCommandTest, EachKindReadsWithItsOwnTimeouts)
{
    struct Case {
        int kind;
        int delayMs;
        bool read;
    };
    // Slow commands: 1000/1500; wake-up: 5000/2000; another kind reads as a command.
    const Case cases[] = {
        {RESPONSE_KIND_SLOW_COMMAND, 0, true},  {RESPONSE_KIND_WAKEUP, 4900, true},
        {RESPONSE_KIND_WAKEUP, 5100, false},    {7, 1100, false},
    };
    // The wake-up rows lie on either side of 5000 ms. For the unknown kind 7, a delay of 1100 ms
    // is just past the command limit of 1000 ms, so an empty result shows that no longer limit was
    // used.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.delayMs);
        Rig rig;
        // Characters 1400 ms apart pass only a slow command's gap limit.
        rig.instrument.Send("ok>", c.delayMs, c.kind == RESPONSE_KIND_SLOW_COMMAND ? 1400 : 0);
        rig.cmd.WaitForResponse(c.kind);
        EXPECT_EQ(rig.cmd.GetResponseView(), c.read ? "ok>" : "");
    }
}

TEST(OstrelSerialCommandTest, ATimeoutOfZeroTakesOnlyWhatHasArrived)
{
    Rig rig;
    rig.cmd.SetCmdTimeouts(0, 0);
    const std::int64_t start = rig.Now();
    rig.cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
    EXPECT_EQ(rig.cmd.CheckResponse(RESPONSE_KIND_COMMAND), RESPONSE_MISSING);
    // Equality, not a bound: with nothing queued the read must not move the clock at all.
    EXPECT_EQ(rig.Now(), start);

    rig.instrument.Send("CB?\r\nCB = 411\r\n>");
    // 150 ms is later than the 100 ms allowed below for the rest of the test, so this text can
    // reach neither read.
    rig.instrument.Send("late", 150);
    rig.cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
    EXPECT_EQ(rig.cmd.GetResponseView(), "CB?\r\nCB = 411\r\n>");

    // Nor does a negative limit wait.
    rig.cmd.SetBreakTimeouts(-5, -5);
    rig.cmd.WaitForResponse(RESPONSE_KIND_WAKEUP);
    // The first read took no time, so the 100 ms are shared by the two reads after it. A negative
    // limit treated as a long or endless wait would exceed them.
    EXPECT_LE(rig.Now() - start, 100);
}

TEST(OstrelSerialCommandTest, ABreakPurgesTheInputAndHoldsTheLineFor300Ms)
{
    Rig rig;
    // Left in the queue, this text would come ahead of the banner, and its prompt could pass for
    // the end of a reply.
    rig.instrument.Send("stale>");
    const std::int64_t start = rig.Now();
    rig.cmd.SendBreak();
    EXPECT_EQ(rig.Now() - start, 300);
    rig.cmd.WaitForResponse(RESPONSE_KIND_WAKEUP);
    EXPECT_EQ(rig.instrument.Wakeups(), 1);
    EXPECT_EQ(rig.cmd.CheckResponse(RESPONSE_KIND_WAKEUP), RESPONSE_GOOD);
    // A good check does not prove the purge, because a banner may have other text before the
    // maker's name. The old text has to be looked for itself.
    EXPECT_EQ(rig.cmd.GetResponseView().find("stale"), std::string_view::npos);
}

TEST(OstrelSerialCommandTest, SendsTextsShorterThanItsBuffer)
{
    Rig rig;
    EXPECT_TRUE(rig.cmd.SendCommand(std::string(1023, 'a')));
    // The limit is 1023 characters. A longer text is refused whole, not cut: no "b" turns up in
    // what the instrument received.
    EXPECT_FALSE(rig.cmd.SendCommand(std::string(1024, 'b')));
    // The count ends the text after the line feed, so "ignored" is never sent.
    EXPECT_TRUE(rig.cmd.SendText("CK\nignored", 3));
    EXPECT_TRUE(rig.cmd.SendText("CB?\n"));
    EXPECT_EQ(rig.instrument.Received(), std::string(1023, 'a') + "CK\nCB?\n");

    // A port that did not open is only seen as a missing reply.
    COstrelSerialCommand closed{rig.instrument.MakeBackend()};
    closed.Open("COM1", 9600, NOPARITY, ONESTOPBIT); // the device is held by the rig
    EXPECT_FALSE(closed.IsOpen());
    // True although nothing can be delivered: the result does not tell whether the port is open,
    // so callers have to rely on the reply check.
    EXPECT_TRUE(closed.SendCommand("CK\n"));
    closed.WaitForResponse(RESPONSE_KIND_COMMAND);
    EXPECT_EQ(closed.CheckResponse(RESPONSE_KIND_COMMAND), RESPONSE_MISSING);
}

TEST(OstrelSerialCommandTest, OpensWithEightDataBitsAndKiloByteQueues)
{
    Rig rig;
    // The name has 44 characters and is cut to 25. Data bits and queue sizes are not arguments of
    // Open, so the values checked below are its own choice.
    rig.cmd.Open(std::string("COM1") + std::string(40, 'x'), 38400, EVENPARITY, TWOSTOPBITS);
    const SerialPortSettings& s = rig.cmd.GetPortSettings();
    EXPECT_EQ(s.m_strPortName.size(), 25u);
    EXPECT_EQ(s.m_dwBaudRate, 38400u);
    EXPECT_EQ(s.m_nParity, EVENPARITY);
    EXPECT_EQ(s.m_nStopBits, TWOSTOPBITS);
    EXPECT_EQ(s.m_nDataBits, 8);
    EXPECT_EQ(s.m_dwInQueue, 1024u);
    EXPECT_EQ(s.m_dwOutQueue, 1024u);
}

TEST(OstrelSerialCommandTest, PollingTakesWhatHasArrivedUpToThePrompt)
{
    Rig rig;
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_MISSING);
    rig.instrument.Send("CB?\r\n");
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_NO_PROMPT);
    rig.instrument.Send("CB = 411\r\n>more");
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_GOOD);
    // The two sends are joined: a poll that finds no prompt keeps its text for the next one.
    // Nothing behind the prompt is taken yet.
    EXPECT_EQ(rig.cmd.GetResponseView(), "CB?\r\nCB = 411\r\n>");
    // Only "more" is left to take, and the prompt already reported must not count a second time.
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_NO_PROMPT);

    // A full buffer stops the poll; it never grows past its last byte.
    rig.cmd.ClearResponse();
    rig.instrument.Send(std::string(2000, 'x'));
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_TOO_LONG);
    EXPECT_EQ(rig.cmd.GetResponseView().size(), 1023u);
    // A full buffer does not empty itself, so polling again gives the same code until the response
    // is cleared.
    EXPECT_EQ(rig.cmd.PollForPrompt(), RESPONSE_TOO_LONG);
}

TEST(OstrelSerialCommandTest, TheReplyBeforeThePromptEndsWithItsFirstPrompt)
{
    struct Case {
        std::string reply;
        std::string before;
    };
    const Case cases[] = {
        {"CK\r\n[Saved]\r\n>", "CK\r\n[Saved]\r\n>"},
        {"A>B>", "A>"},
        {"no prompt", ""},
        {">", ">"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.instrument.Send(c.reply);
        rig.cmd.WaitForResponse(RESPONSE_KIND_COMMAND);
        // The old content shows that the string is overwritten even when there is no prompt and
        // the result is empty.
        std::string text = "old";
        EXPECT_EQ(rig.cmd.GetResponseBeforePrompt(text), static_cast<int>(c.before.size()));
        EXPECT_EQ(text, c.before);
        // Asking for the part up to the first prompt must leave the response whole: for "A>B>" the
        // first call gives 2 characters and this one all 4.
        EXPECT_EQ(rig.cmd.GetResponse(text), static_cast<int>(c.reply.size()));
        EXPECT_EQ(text, c.reply);
    }
}

TEST(SerialEnsTest, FramesStreamsAsTheTableSays)
{
    const Bytes good = SmallEnsemble();
    const Bytes other = Ensemble(300);
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Bytes> expected;
    };
    // Accepted byte counts run from 10 to 16384. In the rows with a bad header or checksum a good
    // ensemble follows directly, so the reader must drop the bad one without losing the start of
    // the next.
    const Case cases[] = {
        {"byte count 0 restarts the hunt", BareHeader(0) + good, {good}},
        {"byte count 1 restarts the hunt", BareHeader(1) + good, {good}},
        {"byte count 9 restarts the hunt", BareHeader(9) + good, {good}},
        {"byte count 10 is the smallest", TenByteEnsemble(), {TenByteEnsemble()}},
        {"byte count 16384 is the largest", Ensemble(16384), {Ensemble(16384)}},
        {"byte count 16385 restarts the hunt", BareHeader(16385) + good, {good}},
        {"a bad checksum drops the ensemble", Corrupted(other) + good, {good}},
        {"garbage between ensembles", Raw("\r\nCS\r\n\x01\x7F\x02>") + good + Raw("junk\x7F!\xFF") + other,
         {good, other}},
        {"two at once", good + other + good, {good, other, good}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MessageBoxRecorder boxes;
        Rig rig;
        CSerialEns reader{rig.instrument.MakeBackend()};
        // The device has one holder at a time, so the command port must let go of it before the
        // reader opens.
        rig.cmd.Close();
        reader.Open("COM1", 9600, NOPARITY, ONESTOPBIT);
        rig.instrument.Send(Text(c.stream));
        std::vector<Bytes> framed;
        while (reader.GetNextEnsemble() == 0) {
            ASSERT_TRUE(reader.GetEns().valid_flag());
            // The bytes are copied out before the next call, because GetEns refers to an ensemble
            // that belongs to the reader.
            framed.emplace_back(reader.GetEns().buffer(), reader.GetEns().buffer() + reader.GetEns().length());
        }
        EXPECT_EQ(framed, c.expected);
        // State 0 means that no partly framed ensemble is left over at the end of the stream.
        EXPECT_EQ(reader.GetState(), 0);
        EXPECT_TRUE(boxes.Texts().empty());
    }
}

TEST(SerialEnsTest, AnEnsembleSplitAcrossCallsIsFramedWhenItsLastByteArrives)
{
    Rig rig;
    CSerialEns reader{rig.instrument.MakeBackend()};
    rig.cmd.Close();
    reader.Open("COM1", 9600, NOPARITY, ONESTOPBIT);
    const Bytes ens = Ensemble(5000);
    rig.instrument.Send(Text(Bytes(ens.begin(), ens.begin() + 4500)));
    EXPECT_EQ(reader.GetNextEnsemble(), 1);
    // The reader stops inside the ensemble with 500 of its 5000 bytes to come, and must keep its
    // place for the next call.
    EXPECT_EQ(reader.GetState(), 4);
    rig.instrument.Send(Text(Bytes(ens.begin() + 4500, ens.end())));
    ASSERT_EQ(reader.GetNextEnsemble(), 0);
    EXPECT_EQ(Bytes(reader.GetEns().buffer(), reader.GetEns().buffer() + reader.GetEns().length()), ens);
    EXPECT_TRUE(reader.GetEns().mark_matched());

    // Reset forgets a partly framed ensemble.
    rig.instrument.Send(Text(Bytes(ens.begin(), ens.begin() + 100)));
    EXPECT_EQ(reader.GetNextEnsemble(), 1);
    // Without the reset, the bytes sent next would be taken as the continuation of the 5000-byte
    // ensemble, of which only 100 have come.
    reader.ResetParser();
    EXPECT_EQ(reader.GetState(), 0);
    rig.instrument.Send(Text(SmallEnsemble()));
    ASSERT_EQ(reader.GetNextEnsemble(), 0);
    EXPECT_EQ(reader.GetEns().length(), SmallEnsemble().size());
}
