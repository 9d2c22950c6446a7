/*
 * Checks how CNmeaIO cuts a byte stream into NMEA lines and Simrad records. CheckRecord and
 * DetectDataType get raw bytes directly; the framing tests let bytes arrive in a memory stream,
 * and ReadAll calls ReadSentence until it gives neither a sentence nor new bytes. Describe turns
 * each delivery into text, so whole streams can be compared as lists. ExpectSameAtEverySplit
 * repeats a stream with different cuts, as what is framed must not depend on how the bytes arrive.
 * The last tests look at the bytes held between reads and at the time stamp of a read.
 */
#include "input/NmeaIO.h"

#include "tests/support/FakeClock.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/NmeaFeeder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using testsupport::FakeClock;
using testsupport::NmeaBadChecksum;
using testsupport::NmeaSentence;
using testsupport::SimradRecord;

namespace {

using MemoryNmeaIO = testsupport::MemoryStream<CNmeaIO>;

std::span<const BYTE> AsBytes(std::string_view s)
{
    // The span does not own its bytes, and callers pass temporary strings, so it may not be used
    // after the statement that makes it.
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

int Check(std::string_view s)
{
    return CNmeaIO::CheckRecord(reinterpret_cast<const BYTE*>(s.data()), static_cast<int>(s.size()));
}

int Detect(std::string_view s)
{
    return CNmeaIO::DetectDataType(reinterpret_cast<const BYTE*>(s.data()), static_cast<int>(s.size()));
}

// What ReadSentence delivers, as text: a line (without its end), or a
// Simrad record as "R roll pitch heading" in hundredths.
std::string Describe(const CNmeaIO& io)
{
    const CPitchRollHdg& a = io.GetPitchRollHdg();
    if (a.m_bPitchValid) {
        // A record comes with no text, and a line (below) with no attitude flags, so a leftover
        // from the previous sentence shows up here.
        EXPECT_TRUE(io.GetNmea().GetText().empty());
        return "R " + std::to_string(std::lround(a.m_dRoll * 100)) + " " + std::to_string(std::lround(a.m_dPitch * 100))
               + " " + std::to_string(std::lround(a.m_dHeading * 100));
    }
    EXPECT_FALSE(a.m_bRollValid || a.m_bHeadingValid);
    return io.GetNmea().GetText();
}

// Reads until the source is used up and nothing more is framed.
void ReadAll(MemoryNmeaIO& io, std::vector<std::string>& got)
{
    // The bound turns a reader that keeps reporting progress into a failure instead of a hang.
    for (int guard = 0; guard < 10000; ++guard) {
        bool newBytes = false;
        if (io.ReadSentence(newBytes))
            got.push_back(Describe(io));
        else if (!newBytes)
            return;
    }
    ADD_FAILURE() << "ReadSentence never stopped";
}

// Cuts are rising offsets into the stream. What can be framed is read after each part, so an
// unfinished line has to survive inside io until the next one: cuts {4} on ten bytes deliver 4,
// then 6.
std::vector<std::string> ReadInSteps(int type, std::string_view stream, const std::vector<size_t>& cuts)
{
    MemoryNmeaIO io;
    io.SetDataType(type);
    std::vector<std::string> got;
    size_t from = 0;
    for (size_t cut : cuts) {
        io.Arrive(AsBytes(stream.substr(from, cut - from)));
        ReadAll(io, got);
        from = cut;
    }
    io.Arrive(AsBytes(stream.substr(from)));
    ReadAll(io, got);
    return got;
}

// Every way of cutting the stream in two, and byte by byte, gives what the
// whole stream gives.
void ExpectSameAtEverySplit(int type, const std::string& stream, const std::vector<std::string>& expected)
{
    EXPECT_EQ(ReadInSteps(type, stream, {}), expected);
    // Cuts run from 1 to size - 1, so neither part is empty; ASSERT stops at the first bad cut
    // rather than repeating the failure for the rest.
    for (size_t cut = 1; cut < stream.size(); ++cut)
        ASSERT_EQ(ReadInSteps(type, stream, {cut}), expected) << "cut at " << cut;
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i)
        everyByte.push_back(i);
    EXPECT_EQ(ReadInSteps(type, stream, everyByte), expected);
}

std::string Stamp(int ensemble)
{
    return "$PADCP," + std::to_string(ensemble) + ",20240131,120000.00\r\n";
}

} // namespace

TEST(NmeaIOTest, CheckRecordTellsRecordsWaitsAndRejects)
{
    const std::string stamp = Stamp(7);
    // A positive result is the length of the record or stamp line at the start of the bytes, 0
    // means more bytes are needed, and -1 means no record can begin here. The largest values,
    // 18000, 2000 and 36000, are still accepted; one more is refused. A lone CR completes a stamp
    // line, giving 21 for the short one.
    const struct {
        std::string bytes;
        int result;
    } cases[] = {
        {SimradRecord(0x90, -150, 250, -10, 12345), 10},
        {SimradRecord(0x00, 18000, -18000, 2000, 36000), 10},
        {SimradRecord(0xAF, -18000, 18000, -2000, 0), 10},
        {SimradRecord(0xB0, 0, 0, 0, 0), -1},
        {SimradRecord(0x8F, 0, 0, 0, 0), -1},
        {SimradRecord(0x90, 18001, 0, 0, 0), -1},
        {SimradRecord(0x90, 0, -18001, 0, 0), -1},
        {SimradRecord(0x90, 0, 0, 2001, 0), -1},
        {SimradRecord(0x90, 0, 0, 0, 36001), -1},
        {SimradRecord(0x90, 0, 0, 0, 0).substr(0, 9), 0},
        {std::string("\x90\x91", 2), -1},
        {std::string("\x00", 1), 0},
        {stamp, static_cast<int>(stamp.size())},
        {stamp + "$GPHDT", static_cast<int>(stamp.size())},
        {"$PADCP,7,20240131,12\r", 21},
        {stamp.substr(0, stamp.size() - 2), 0}, // the rest of the line may follow
        {"$PAD", 0},
        {"$PAX", -1},
        {NmeaSentence("GPHDT,1.0,T"), -1},
        {std::string("$PADCP,7\0,20240131,120000.00\r\n", 30), -1},
        {"$PADCP,7,2024$GPHDT,1\r\n", -1},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Check(c.bytes), c.result) << testing::PrintToString(c.bytes);
}

TEST(NmeaIOTest, DetectDataTypeFindsTheFirstCompleteLineOrRecord)
{
    const std::string record = SimradRecord(0x90, 100, 200, 0, 9000);
    // Type 2 is a line, 3 a Simrad record and 0 nothing complete. Order in the bytes decides:
    // junk, record, line gives 3, while xx, stamp line, record gives 2.
    const struct {
        std::string bytes;
        int type;
    } cases[] = {
        {NmeaSentence("GPHDT,1.0,T"), 2},
        {"xx" + Stamp(1) + record, 2},
        {"junk" + record + NmeaSentence("GPHDT,1.0,T"), 3},
        {"$GPHDT,1.\x95,T\r\n" + record, 3}, // the line is ruled out by its high byte
        {SimradRecord(0x90, 18001, 0, 0, 0), 0},
        {record.substr(0, 9), 0},
        {"$GPHDT,1.0,T", 0},
        {"no dollar here\r\n", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Detect(c.bytes), c.type) << testing::PrintToString(c.bytes);
}

TEST(NmeaIOTest, LinesAreFramedAlikeAtEverySplit)
{
    const std::string hdt = NmeaSentence("HEHDT,123.4,T", "");
    const std::string gga = NmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08", "");
    // The explicit length 13 keeps the NUL and what follows it; a plain literal would stop there.
    const std::string stream = "\x01junk\xff" + hdt + "\r\n"      // CR LF
                               + gga + "\r"                      // CR only
                               + hdt + "\n"                      // LF only
                               + std::string("$GPHDT,1\0,T\r\n", 13) // NUL: ruled out
                               + "$GPHDT,1\x90,T\r\n"            // high byte: ruled out
                               + "$GPHDT,1" + hdt + "\r\n"       // a second "$" starts again
                               + NmeaBadChecksum("GPHDT,5.0,T")   // invalid: not delivered
                               + "$GPZDA,1\r\n"                  // no checksum: valid
                               + Stamp(42) + "\r\n\n" + hdt;     // the last line has no end yet
    // hdt stands here three times: with CR LF, with LF, and after the cut-off $GPHDT,1. The fourth
    // one, at the end of the stream, has no line end and is not delivered.
    const std::vector<std::string> expected = {hdt, gga, hdt, hdt, "$GPZDA,1", Stamp(42).substr(0, Stamp(42).size() - 2)};
    ExpectSameAtEverySplit(NMEA_DATA_TEXT, stream, expected);
}

TEST(NmeaIOTest, UnknownTypeDeliversOnlyStampLines)
{
    // The short $PADCP,2 counts as a stamp line too, so the name decides and the number of fields
    // does not.
    const std::string stream = NmeaSentence("HEHDT,123.4,T") + Stamp(1) + NmeaSentence("GPZDA,1") + "$PADCP,2\r\n"
                               + SimradRecord(0x90, 1, 2, 3, 4) + Stamp(3);
    ExpectSameAtEverySplit(NMEA_DATA_UNKNOWN, stream, {"$PADCP,1,20240131,120000.00", "$PADCP,2", "$PADCP,3,20240131,120000.00"});
}

TEST(NmeaIOTest, SimradRecordsAndStampLinesAreFramedAlikeAtEverySplit)
{
    // The 0x91 record fails on its heading of 36001, and the framing has to find the stamp line
    // right behind it.
    const std::string stream = SimradRecord(0x90, -150, 250, -10, 12345)  // decoded
                               + "zz" + SimradRecord(0x99, 18000, -18000, 2000, 36000) // after junk
                               + SimradRecord(0xA0, 1, 1, 1, 1)         // consumed, no attitude
                               + SimradRecord(0x00, 1, 1, 1, 1)         // consumed, no attitude
                               + SimradRecord(0xAF, 1, 1, 1, 1)         // consumed, no attitude
                               + SimradRecord(0x91, 0, 0, 0, 36001)     // out of range: skipped
                               + Stamp(5)                               // passes through
                               + NmeaSentence("GPHDT,1.0,T")            // not a record
                               + SimradRecord(0x95, 1, -1, 0, 0);
    const std::vector<std::string> expected = {"R -150 250 12345", "R 18000 -18000 36000", "$PADCP,5,20240131,120000.00",
                                               "R 1 -1 0"};
    ExpectSameAtEverySplit(NMEA_DATA_SIMRAD, stream, expected);
}

TEST(NmeaIOTest, PortCarryingBothKindsDeliversNothingAndKeepsNothing)
{
    MemoryNmeaIO io;
    io.SetDataType(NMEA_DATA_MIXED);
    const std::string stream = NmeaSentence("HEHDT,123.4,T") + Stamp(1) + SimradRecord(0x90, 1, 2, 3, 4);
    io.Arrive(AsBytes(stream));
    std::vector<std::string> got;
    ReadAll(io, got);
    EXPECT_TRUE(got.empty());
    // The bytes are dropped, not stored, so a stream without deliveries cannot fill the buffer.
    EXPECT_TRUE(io.GetHeldBytes().empty());
}

TEST(NmeaIOTest, UnendedLineIsKeptUntilTheBufferFills)
{
    const std::string hdt = NmeaSentence("HEHDT,123.4,T");
    // One byte short of the buffer size the line is kept, as its end may still come; a full buffer
    // without a line end is emptied. In both cases the next sentence must come out whole.
    const struct {
        size_t length; // of the unended line
        size_t held;   // bytes held after reading it
    } cases[] = {{CNmeaIO::BUFFER_SIZE - 1, CNmeaIO::BUFFER_SIZE - 1}, {CNmeaIO::BUFFER_SIZE, 0}};
    for (const auto& c : cases) {
        MemoryNmeaIO io;
        io.SetDataType(NMEA_DATA_TEXT);
        io.Arrive(AsBytes("$" + std::string(c.length - 1, 'A')));
        std::vector<std::string> got;
        ReadAll(io, got);
        EXPECT_EQ(io.GetHeldBytes().size(), c.held) << c.length;
        io.Arrive(AsBytes("AAAA\r\n" + hdt));
        ReadAll(io, got);
        EXPECT_EQ(got, std::vector<std::string>{hdt.substr(0, hdt.size() - 2)}) << c.length;
    }
}

TEST(NmeaIOTest, ReadChunkAppendsAtThePositionAndStampsTheReadTime)
{
    FakeClock clock(1'700'000'000'250);
    MemoryNmeaIO io;
    BYTE buffer[8] = {};
    // Starting at 2 leaves 6 of the 8 bytes free, so of the ten that arrive later 6 fit and 4 stay
    // unread.
    int position = 2;
    EXPECT_EQ(io.ReadChunk(buffer, sizeof buffer, position), 0); // nothing to read yet
    // The clock counts milliseconds and GetPcTime gives seconds; a read that finds nothing sets
    // the time too.
    EXPECT_DOUBLE_EQ(io.GetPcTime(), 1'700'000'000.25);

    io.Arrive(AsBytes("abcdefghij"));
    clock.Advance(500);
    EXPECT_EQ(io.ReadChunk(buffer, sizeof buffer, position), 6);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 2, 6), "abcdef");
    EXPECT_DOUBLE_EQ(io.GetPcTime(), 1'700'000'000.75);
    EXPECT_EQ(io.ReadChunk(buffer, sizeof buffer, position), 0); // full
    EXPECT_EQ(io.Unread(), 4u);
}
