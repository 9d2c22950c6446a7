// When averages open and close: interval boundaries aligned to the first
// ensemble, skipped empty intervals, ignored ensembles and the final flush.

#include "tests/app/processing/AverageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

using namespace avgtest;

namespace {

class AverageIntervalTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so changes to m_options in one test do
    // not reach the next.
    AverageIntervalTest() { PlainOptions(m_options); }
    COptions m_options;
};

struct Output {
    size_t closedBy;   // index of the ensemble that closed the average
    double firstTime;  // seconds after 10:00:00 of the average's time stamp
    // Counts the ensembles that went into the average: 0, 50 and 100 give 3. The closing ensemble
    // belongs to the next average.
    WORD pings;
    DWORD number;
    bool operator==(const Output&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Output.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Output& o, std::ostream* os)
{
    *os << "{closed by " << o.closedBy << ", first " << o.firstTime << ", pings " << o.pings << ", number "
        << o.number << "}";
}

struct IntervalCase {
    std::string name;
    friend void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }
    double interval;
    std::vector<double> times; // seconds after 10:00:00
    std::vector<Output> outputs;
    double startAfter; // interval start after the last ensemble, seconds after 10:00:00
};

// WithParamInterface is added to the plain fixture because TestWithParam would bring in
// ::testing::Test a second time.
class AverageIntervalTableTest : public AverageIntervalTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(AverageIntervalTableTest, ClosesAveragesAtWholeIntervalsFromTheFirstEnsemble)
{
    const IntervalCase& c = GetParam();
    TestAverage avg(m_options, c.interval);
    std::vector<Output> outputs;
    for (size_t i = 0; i < c.times.size(); ++i) {
        CEns ens;
        EarthEnsemble(AfterTen(c.times[i])).BuildInto(ens);
        // On TRUE the average has replaced the contents of ens, so its time, pings and number are
        // read from ens itself. The closing ensemble's own data has by then gone into the next
        // average.
        if (avg.AddEnsemble(ens, FALSE)) {
            EXPECT_TRUE(ens.is_valid());
            outputs.push_back({i, TimeAfterTen(ens), PingsOf(ens), EnsembleNumberOf(ens)});
        }
    }
    EXPECT_EQ(outputs, c.outputs);
    // GetIntervalStart uses the same time scale as GetUsableTime. Subtracting the value for
    // 10:00:00 gives seconds after ten, the unit of the table.
    CEns ten;
    EarthEnsemble(At(10, 0, 0)).BuildInto(ten);
    double tenSeconds = 0.0;
    ASSERT_TRUE(CAverage::GetUsableTime(ten, tenSeconds));
    EXPECT_DOUBLE_EQ(avg.GetIntervalStart() - tenSeconds, c.startAfter);
}

// A time on the boundary belongs to the next interval. In the gap case 250 moves the start from 0
// to 240, four whole intervals of 60, so 300 closes again. The start at 37 puts the boundary at 37
// + 120 = 157. With an interval of zero or less each later ensemble closes the one before it and
// the last stays open: three ensembles give two averages.
INSTANTIATE_TEST_SUITE_P(
    Intervals, AverageIntervalTableTest,
    ::testing::Values(
        // 0, 50 and 100 form the first average; 150 closes it and starts the
        // second, whose interval begins at 120.
        IntervalCase{"EveryFiftySecondsOver120", 120.0, {0, 50, 100, 150, 200, 250}, {{3, 0, 3, 1}, {5, 150, 2, 2}}, 240},
        IntervalCase{"GapMovesTheStartByWholeIntervals", 60.0, {0, 10, 250, 260, 300}, {{2, 0, 2, 1}, {4, 250, 2, 2}}, 300},
        IntervalCase{"HundredthBeforeTheBoundaryStaysIn", 60.0, {0, 59.99, 60}, {{2, 0, 2, 1}}, 60},
        IntervalCase{"AlignedToTheFirstEnsembleNotTheMinute", 120.0, {37, 100, 157, 160}, {{2, 37, 2, 1}}, 157},
        IntervalCase{"ZeroIntervalAveragesEachEnsembleAlone", 0.0, {0, 10, 20}, {{1, 0, 1, 1}, {2, 10, 1, 2}}, 20},
        IntervalCase{"NegativeIntervalAveragesEachEnsembleAlone", -5.0, {0, 10, 20}, {{1, 0, 1, 1}, {2, 10, 1, 2}}, 20},
        IntervalCase{"NoIntervalCompletedNoOutput", 600.0, {0, 100, 200}, {}, 0}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return info.param.name; });

// Ordered comparisons with NaN are false, so a check such as interval <= 0 does not catch it. The
// result must still be that of a zero interval.
TEST_F(AverageIntervalTest, NotANumberIntervalNeverDividesAndAveragesEachEnsembleAlone)
{
    TestAverage avg(m_options, std::nan(""));
    int outputs = 0;
    for (double t : {0.0, 10.0, 20.0}) {
        CEns ens;
        EarthEnsemble(AfterTen(t)).BuildInto(ens);
        if (avg.AddEnsemble(ens, FALSE)) {
            ++outputs;
            EXPECT_EQ(PingsOf(ens), 1);
        }
    }
    // The ensembles at 10 and 20 each close the one before; the one at 20 is still open when the
    // loop ends.
    EXPECT_EQ(outputs, 2);
}

struct IgnoredCase {
    std::string name;
    friend void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(EnsembleFactory&)> edit;
    // The checksum is spoiled in the finished bytes, which edit cannot reach because it works on
    // the factory before the build. Hence a flag instead of another edit.
    bool corruptChecksum = false;
};

class AverageIgnoredEnsembleTest : public AverageIntervalTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(AverageIgnoredEnsembleTest, NeitherAccumulatesNorClosesTheInterval)
{
    TestAverage avg(m_options, 60.0);
    CEns first;
    EarthEnsemble(At(10, 0, 0)).BuildInto(first);
    // The first ensemble opens the interval and closes nothing; the count of 1 checked below is
    // this one.
    ASSERT_FALSE(avg.AddEnsemble(first, FALSE));

    // Ten minutes on: it would close the interval if it were taken.
    EnsembleFactory f = EarthEnsemble(At(10, 10, 0));
    GetParam().edit(f);
    Bytes bytes = f.Build();
    if (GetParam().corruptChecksum)
        CorruptChecksum(bytes);
    CEns ens;
    LoadEnsemble(ens, bytes);
    EXPECT_FALSE(avg.AddEnsemble(ens, FALSE));
    // AddEnsemble also returns FALSE for an ensemble it accumulates, so the unchanged count is
    // what shows that this one was ignored.
    EXPECT_EQ(avg.GetEnsembleCount(), 1u);
    // An ignored ensemble must keep its bytes, bad checksum or bad date included.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), ens.buffer()));
}

// Bytes 5 to 9 of the variable leader are month, day, hour, minute and second. Each clock case
// puts one of them just outside its range and leaves the others good. The hour case needs 25
// because 24 is accepted, as the Accepted cases show.
INSTANTIATE_TEST_SUITE_P(
    Ignored, AverageIgnoredEnsembleTest,
    ::testing::Values(IgnoredCase{"BadChecksum", [](EnsembleFactory&) {}, true},
                      IgnoredCase{"NoVariableLeader", [](EnsembleFactory& f) { f.Remove(DT_VARIABLE_LEADER); }},
                      IgnoredCase{"MonthZero", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 5, 0); }},
                      IgnoredCase{"Month13", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 5, 13); }},
                      IgnoredCase{"DayZero", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 6, 0); }},
                      IgnoredCase{"Day32", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 6, 32); }},
                      IgnoredCase{"Hour25", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 7, 25); }},
                      IgnoredCase{"Minute60", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 8, 60); }},
                      IgnoredCase{"Second60", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 9, 60); }}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

struct AcceptedCase {
    std::string name;
    friend void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(EnsembleFactory&)> edit;
};

class AverageAcceptedEnsembleTest : public AverageIntervalTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AverageAcceptedEnsembleTest, IsAccumulated)
{
    // The interval is more than eleven days long so that no case closes it by its clock. Hour 24,
    // for example, makes the time 24:00:10, which is 50410 seconds after the first ensemble.
    TestAverage avg(m_options, 1.0e6);
    CEns first;
    EarthEnsemble(At(10, 0, 0)).BuildInto(first);
    avg.AddEnsemble(first, FALSE);
    EnsembleFactory f = EarthEnsemble(At(10, 0, 10));
    GetParam().edit(f);
    CEns ens;
    f.BuildInto(ens);
    EXPECT_FALSE(avg.AddEnsemble(ens, FALSE));
    // FALSE from AddEnsemble would fit an ignored ensemble too; only the count of 2 proves that it
    // was taken.
    EXPECT_EQ(avg.GetEnsembleCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, AverageAcceptedEnsembleTest,
    ::testing::Values(AcceptedCase{"Hour24", [](EnsembleFactory& f) { f.SetByte(DT_VARIABLE_LEADER, 7, 24); }},
                      AcceptedCase{"Hundredths99AndYearUnchecked",
                                   [](EnsembleFactory& f) {
                                       // Byte 10 holds the hundredths, where 99 is the highest
                                       // value, and byte 4 the year, where even 0 is accepted.
                                       f.SetByte(DT_VARIABLE_LEADER, 10, 99).SetByte(DT_VARIABLE_LEADER, 4, 0);
                                   }},
                      AcceptedCase{"OnlyTheNarrowBandLeader",
                                   [](EnsembleFactory& f) {
                                       // The whole factory is replaced because the second set must
                                       // be asked for when it is made. The clock has to be given
                                       // again, or the new factory would lose the 10:00:10 of the
                                       // test.
                                       EnsembleOptions o = EarthOptions();
                                       o.secondSet = true;
                                       o.clock = At(10, 0, 10);
                                       f = EnsembleFactory(o);
                                       // With the first leader gone the time can come only from
                                       // the second set's leader. The NoVariableLeader case above
                                       // has no second set and is ignored.
                                       f.Remove(DT_VARIABLE_LEADER);
                                   }}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

TEST_F(AverageIntervalTest, BuildAverageWithNothingAccumulatedBuildsNothing)
{
    TestAverage avg(m_options, 60.0);
    CEns ens;
    EarthEnsemble(At(10, 0, 0)).BuildInto(ens);
    const Bytes before(ens.buffer(), ens.buffer() + ens.length());
    EXPECT_FALSE(avg.BuildAverage(ens));
    // TRUE asks for a flush: ens is then only the buffer for the result and is not accumulated.
    // With nothing accumulated it must come back untouched, and no average number may be used up.
    EXPECT_FALSE(avg.AddEnsemble(ens, TRUE));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ens.buffer()));
    EXPECT_EQ(avg.GetAverageNumber(), 0u);
}

TEST_F(AverageIntervalTest, FlushBuildsTheOpenIntervalIntoTheLastEnsembleOnce)
{
    TestAverage avg(m_options, 60.0);
    CEns last;
    for (double t : {0.0, 10.0, 20.0}) {
        EnsembleFactory f = EarthEnsemble(AfterTen(t));
        // The three velocities are 100, 110 and 120, so the flushed mean is 110.
        f.Velocity(0, 0, static_cast<SHORT>(100 + t));
        f.BuildInto(last);
        ASSERT_FALSE(avg.AddEnsemble(last, FALSE));
    }
    // The last ensemble was already added in the loop and is passed again only as the buffer. The
    // count of 3 pings below, not 4, shows that it is not added twice.
    EXPECT_TRUE(avg.AddEnsemble(last, TRUE));
    EXPECT_TRUE(last.is_valid());
    EXPECT_EQ(PingsOf(last), 3);
    EXPECT_EQ(TimeAfterTen(last), 0.0);
    EXPECT_EQ(EnsembleNumberOf(last), 1u);
    EXPECT_EQ(VelocitiesOf(last, 0)[0], 110);
    // Nothing is left to flush.
    EXPECT_FALSE(avg.FlushAverage(last));
}

TEST_F(AverageIntervalTest, FlushAfterAnUnusableLastEnsembleStillBuildsTheInterval)
{
    TestAverage avg(m_options, 60.0);
    for (double t : {0.0, 10.0}) {
        EnsembleFactory f = EarthEnsemble(AfterTen(t));
        // Velocities 100 and 120 give a mean of 110 from the two good ensembles.
        f.Velocity(0, 0, static_cast<SHORT>(100 + 2 * t));
        CEns ens;
        f.BuildInto(ens);
        avg.AddEnsemble(ens, FALSE);
    }
    Bytes bytes = EarthEnsemble(AfterTen(20)).Build();
    CorruptChecksum(bytes);
    CEns last;
    LoadEnsemble(last, bytes);
    ASSERT_FALSE(avg.AddEnsemble(last, FALSE));

    // The buffer handed over holds an ensemble with a bad checksum. The flush must still build the
    // two accumulated ensembles into it and leave it valid.
    EXPECT_TRUE(avg.AddEnsemble(last, TRUE));
    EXPECT_TRUE(last.is_valid());
    EXPECT_EQ(PingsOf(last), 2);
    EXPECT_EQ(TimeAfterTen(last), 0.0);
    EXPECT_EQ(VelocitiesOf(last, 0)[0], 110);
}

TEST_F(AverageIntervalTest, FlushAfterAClosingEnsembleBuildsTheAverageItStarted)
{
    TestAverage avg(m_options, 60.0);
    CEns ens;
    // 0 and 30 form the first average; 70 lies past the boundary at 60, closes it and starts the
    // second.
    for (double t : {0.0, 30.0, 70.0}) {
        EarthEnsemble(AfterTen(t)).BuildInto(ens);
        avg.AddEnsemble(ens, FALSE);
    }
    // A fresh copy is used because ens now holds the first average instead of the ensemble at 70.
    CEns last;
    EarthEnsemble(AfterTen(70)).BuildInto(last);
    EXPECT_TRUE(avg.AddEnsemble(last, TRUE));
    EXPECT_EQ(PingsOf(last), 1);
    EXPECT_EQ(EnsembleNumberOf(last), 2u);
    EXPECT_EQ(TimeAfterTen(last), 70.0);
}

} // namespace
