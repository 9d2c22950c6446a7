// Framing ensembles out of the link's byte stream, over a fake serial line,
// a pseudo-terminal pair and TCP loopback.

#include "input/EnsComIO.h"
#include "tests/input/EnsComRig.h"
#include "tests/input/FramingBytes.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using enscomtest::BytePeerRig;
using enscomtest::Wire;
using testsupport::Bytes;
using testsupport::EnsembleBuilder;
using testsupport::PatternDataType;
using namespace std::string_view_literals;
using namespace framingtest;

namespace {

struct Framed {
    int code;
    Bytes bytes; // the ensemble, for ENS_COM_READY
    // Compares code and bytes together, so whole result lists can be checked in one go, order
    // included.
    bool operator==(const Framed&) const = default;
};

// Calls the framing until `count` results other than "incomplete" came,
// then `settleMs` longer to catch any that should not come.
std::vector<Framed> Collect(CEnsComIO& link, std::size_t count, int settleMs = 50, int ms = 5000)
{
    std::vector<Framed> results;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The farthest possible time stands for "not yet set": until enough results have come, only
    // the deadline can end the loop.
    auto settle = std::chrono::steady_clock::time_point::max();
    while (std::chrono::steady_clock::now() < std::min(deadline, settle)) {
        const int code = link.GetNextEnsemble();
        if (code == ENS_COM_INCOMPLETE) {
            // Real time has to pass here, because a pseudo-terminal or a TCP connection delivers
            // the bytes some time after they are sent.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        Framed f{code, {}};
        // The bytes are copied at once, since the link may use the same ensemble for the next one
        // it frames.
        if (code == ENS_COM_READY)
            f.bytes.assign(link.GetEns()->buffer(), link.GetEns()->buffer() + link.GetEns()->length());
        results.push_back(std::move(f));
        // Set once, when the count is first reached; surplus results do not prolong the wait. They
        // are still recorded, so the list grows too long and the comparison fails.
        if (results.size() >= count && settle == std::chrono::steady_clock::time_point::max())
            settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
    }
    return results;
}

// The network devices poll on the program clock; running it fast keeps
// the many small deliveries quick.
class EnsComFramingTest : public ::testing::TestWithParam<Wire> {
    // Collect measures its limits with the standard steady clock, so this faster clock does not
    // shorten them.
    testsupport::FakeClock m_clock{1'700'000'000'000, 10.0};
};

} // namespace

TEST_P(EnsComFramingTest, FramesStreamsAsTheTableSays)
{
    const Bytes good = SmallEnsemble();
    const Bytes other = Ensemble(300);
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Framed> expected;
    };
    // Counts from 10 to 16384 are accepted, and the rows test both limits and the values just
    // outside. A count out of range is passed over without a result, whereas a bad checksum is
    // reported; in either case the good ensemble after it must still be found. The junk holds
    // single 0x7F bytes, false starts that have to be dropped again.
    const Case cases[] = {
        {"one ensemble", good, {{ENS_COM_READY, good}}},
        {"bad checksum then good", Corrupted(other) + good, {{ENS_COM_CHECKSUM_ERROR, {}}, {ENS_COM_READY, good}}},
        {"byte count 9 is no ensemble", BareHeader(9) + Bytes{0, 0, 0, 0, 0, 0, 0} + good, {{ENS_COM_READY, good}}},
        {"byte count 10 is the smallest", TenByteEnsemble(), {{ENS_COM_READY, TenByteEnsemble()}}},
        {"byte count 16384 is the largest", Ensemble(16384), {{ENS_COM_READY, Ensemble(16384)}}},
        {"byte count 16385 is skipped", BareHeader(16385) + good, {{ENS_COM_READY, good}}},
        // 7F 7F 7F: the third byte is the low byte of the count, not a new start.
        {"three 0x7F bytes", Ensemble(0x7F), {{ENS_COM_READY, Ensemble(0x7F)}}},
        {"garbage between ensembles", Raw("\r\nCS\r\n\x01\x7F\x02>"sv) + good + Raw("junk\x7F!\x00\xFF"sv) + other,
         {{ENS_COM_READY, good}, {ENS_COM_READY, other}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new link for each row, so that a half-read header can't spill over into the next
        // stream.
        BytePeerRig rig(GetParam());
        ASSERT_TRUE(rig.opened);
        rig.Send(Text(c.stream));
        EXPECT_EQ(Collect(*rig.link, c.expected.size()), c.expected);
        // After the last ensemble the search is back at the beginning, with no byte held over.
        EXPECT_EQ(rig.link->GetHuntState(), 0);
    }
}

TEST_P(EnsComFramingTest, AnEnsembleSplitAnywhereIsFramedWhenItsLastByteArrives)
{
    const Bytes ensemble = SmallEnsemble();
    BytePeerRig rig(GetParam());
    ASSERT_TRUE(rig.opened);
    // Runs over each place where the ensemble can be cut, on one link, so every round also shows
    // that the one before left the framing ready for a new start.
    for (std::size_t split = 1; split < ensemble.size(); ++split) {
        SCOPED_TRACE(split);
        rig.Send(Text(Bytes(ensemble.begin(), ensemble.begin() + static_cast<long>(split))));
        // The framing keeps its place between calls: the header bytes give
        // hunt states 1 to 3, the rest fill the buffer.
        const int state = split < 4 ? static_cast<int>(split) : 4;
        // The first three header bytes are known only by the hunt state, and the index stays 0
        // until the fourth arrives. A cut after 3 bytes gives state 3 and index 0, a cut after 4
        // gives state 4 and index 4.
        const WORD index = split < 4 ? 0 : static_cast<WORD>(split);
        // State and index are polled because the first part may itself arrive in pieces. No call
        // on the way may report anything but an incomplete ensemble.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            EXPECT_EQ(rig.link->GetNextEnsemble(), ENS_COM_INCOMPLETE);
            return rig.link->GetHuntState() == state && rig.link->GetWriteIndex() == index;
        }));
        // A partly filled buffer must not pass for an ensemble, so the flag stays off until the
        // last byte has been framed.
        EXPECT_FALSE(rig.link->GetEns()->valid_flag());
        rig.Send(Text(Bytes(ensemble.begin() + static_cast<long>(split), ensemble.end())));
        EXPECT_EQ(Collect(*rig.link, 1, 0), (std::vector<Framed>{{ENS_COM_READY, ensemble}}));
        EXPECT_TRUE(rig.link->GetEns()->valid_flag());
        EXPECT_TRUE(rig.link->GetEns()->mark_matched());
    }
}

// The generator appends the name of the wire to each test, so a failure shows the transport at
// once.
INSTANTIATE_TEST_SUITE_P(Wires, EnsComFramingTest, ::testing::Values(Wire::FakeLine, Wire::Pty, Wire::Tcp),
                         [](const auto& info) { return std::string(enscomtest::WireName(info.param)); });

TEST(EnsComFramingDetailTest, FirstHeaderByteStampsTheReceiveTimeAndMarkMismatchIsKept)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    const Bytes mismatched = EnsembleBuilder().Add(PatternDataType(0x0000, 24)).MismatchedMark().Build();
    // The two letters in front are no header bytes and must not take a receive time.
    rig.Send(Text(Raw("ab"sv) + mismatched));
    EXPECT_EQ(rig.link->GetNextEnsemble(), ENS_COM_READY);
    EXPECT_TRUE(rig.link->GetEns()->valid_flag());
    // The mismatch does not make the ensemble invalid; it is delivered as ready, and the flag
    // leaves the judgement to the reader.
    EXPECT_FALSE(rig.link->GetEns()->mark_matched());
    // One time in all: the stray bytes add none, and neither does the rest of the ensemble after
    // its first byte.
    EXPECT_EQ(rig.host.ReceiveTimes().size(), 1u);
}

TEST(EnsComFramingDetailTest, ResetParserForgetsAPartlyFramedEnsemble)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    const Bytes first = SmallEnsemble();
    const Bytes second = Ensemble(100);
    rig.Send(Text(Bytes(first.begin(), first.begin() + 20)));
    EXPECT_EQ(rig.link->GetNextEnsemble(), ENS_COM_INCOMPLETE);
    EXPECT_EQ(rig.link->GetWriteIndex(), 20);
    // Without the reset the next 100-byte ensemble would be taken as the missing rest of the first
    // one, and its own start would be swallowed.
    rig.link->ResetParser();
    EXPECT_EQ(rig.link->GetHuntState(), 0);
    EXPECT_EQ(rig.link->GetWriteIndex(), 0);
    rig.Send(Text(second));
    EXPECT_EQ(Collect(*rig.link, 1), (std::vector<Framed>{{ENS_COM_READY, second}}));
}

TEST(EnsComFramingDetailTest, ANewConnectionStartsTheFramingAfresh)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    const Bytes first = SmallEnsemble();
    const Bytes second = Ensemble(100);
    rig.Send(Text(Bytes(first.begin(), first.begin() + 20)));
    ASSERT_EQ(rig.link->GetNextEnsemble(), ENS_COM_INCOMPLETE);
    ASSERT_EQ(rig.link->GetWriteIndex(), 20);
    // ResetParser is not called here: closing and opening again has to clear the 20 bytes by
    // itself, or the new connection's first ensemble would be added to them.
    rig.link->Close();
    const SerialPortSettings s = enscomtest::LinkSerialSettings("COM3");
    ASSERT_TRUE(rig.link->OpenSerial(&s));
    rig.Send(Text(second));
    EXPECT_EQ(Collect(*rig.link, 1), (std::vector<Framed>{{ENS_COM_READY, second}}));
}

TEST(EnsComFramingDetailTest, TakePendingBytesGivesExactlyTheUnreadBytes)
{
    BytePeerRig rig(Wire::FakeLine);
    ASSERT_TRUE(rig.opened);
    EXPECT_EQ(rig.link->TakePendingBytes(), "");

    // A zero byte among them does not end the text, and nothing of the
    // buffer beyond them comes along.
    const std::string first = std::string("\x7F\x7F\x30\x00 partial", 12);
    // The text was built with an explicit length of 12; without it the string would end at the
    // zero byte, after three characters.
    rig.Send(first);
    BYTE byte = 0;
    // Takes one byte in the normal way. The link may have read the others ahead, so the 11 that
    // remain must be handed over wherever they wait.
    ASSERT_EQ(rig.link->ReadByte(&byte), 1);
    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(rig.link->TakePendingBytes(), first.substr(1));
    // Taking the bytes uses them up, so a second call finds nothing.
    EXPECT_EQ(rig.link->TakePendingBytes(), "");

    // After a longer fill, a shorter one: still only its own bytes.
    rig.Send(std::string(3000, 'a'));
    EXPECT_EQ(rig.link->TakePendingBytes(), std::string(3000, 'a'));
    rig.Send("xyz");
    // Three bytes and not 3000: the length of the latest fill counts, although the buffer may
    // still hold older data behind it.
    EXPECT_EQ(rig.link->TakePendingBytes(), "xyz");
}
