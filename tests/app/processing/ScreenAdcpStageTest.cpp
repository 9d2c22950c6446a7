/*
 * Runs the whole CScreenAdcp stage on its own thread against real files in a temporary directory.
 * A test writes ENR ensembles and, where navigation is needed, NMS records, starts the stage and
 * reads the ENS files it produces. Control passes through the fake document: its events wake and
 * stop the stage, its flags select collection or reprocessing and tell when navigation input has
 * ended, and its notifications report the end of data. The fixture must stop the stage before the
 * document goes away, since the stage works with pointers into it.
 */
#include "app/processing/ScreenAdcp.h"

#include "core/FixedLeader.h"
#include "core/KvNavBlock.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/NavRecords.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using testsupport::Bytes;
using testsupport::DefaultVelocity;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::FakeClock;
using testsupport::FakeRunDocument;
using testsupport::LoadEnsemble;
using testsupport::NavBlockBytes;
using testsupport::ReadEnsembles;
using testsupport::RunFileName;
using testsupport::SampleNavBlock;
using testsupport::TempDir;
using testsupport::WaitUntil;

namespace {

constexpr UINT WRITE_FLAGS = FOM_WRITE | FOM_BINARY;
// The cell count of the running configuration; ensembles with another count are expected to be
// dropped.
constexpr int BINS = 8;

EnsembleFactory Ensemble(DWORD number, int bins = BINS)
{
    EnsembleOptions o;
    o.bins = bins;
    o.ensembleNumber = number;
    return EnsembleFactory(o);
}

// What a stage test reads back of one ENS ensemble.
struct Screened {
    DWORD number = 0;
    BYTE year = 0;
    int bins = 0;
    // True only if the block is there and has its full size, so a truncated block counts as
    // missing.
    bool hasNav = false;
    Bytes nav;
    SHORT lowCorrelationCell = 0; // bin 0, beam 0: correlation 120
    SHORT goodCell = 0;           // bin 0, beam 2: correlation 122
};

// Extracts from the first set, so it doesn't suit ensembles that have only the second. The
// validity of the ensemble is checked here and so applies to every one read back this way.
Screened Read(const Bytes& bytes)
{
    CEns ens;
    LoadEnsemble(ens, bytes);
    Screened s;
    CVariableLeader leader(TRUE);
    CProfile profile(TRUE);
    CKvNavBlock nav;
    ens >> leader >> profile >> nav;
    s.number = leader.GetEnsembleNumber();
    s.year = leader.GetClock().year;
    s.bins = profile.GetBinCount();
    s.hasNav = nav.IsPresent() && ens.data_type_size(DT_NAV_BLOCK) == NAV_BLOCK_SIZE;
    if (s.hasNav)
        s.nav = NavBlockBytes(nav.GetNavBlock());
    s.lowCorrelationCell = profile.m_velocity.GetVelocity(0, 0);
    s.goodCell = profile.m_velocity.GetVelocity(0, 2);
    EXPECT_TRUE(ens.is_valid());
    return s;
}

// The block an ensemble carries when navigation is needed but no record was left for it.
Bytes EmptyNavBytes()
{
    NavBlock b;
    b.id = DT_NAV_BLOCK;
    return NavBlockBytes(b);
}

struct ScreenAdcpStageTest : testing::Test {
    TempDir dir;
    // Waits of the stage pass a hundred times faster.
    FakeClock clock{1'700'000'000'000, 100.0};
    FakeRunDocument doc;
    // Set only after Create succeeded, so that TearDown doesn't wait for a stage that never ran.
    bool started = false;
    std::thread writer;

    void SetUp() override
    {
        doc.m_nMaxFileSize = 1 << 20;
        doc.m_deployFileName = RunFileName(dir.Dir(), "ENR");
        COptions& o = doc.GetOptions();
        // 121 lies between the correlations of the two cells that Read looks at, 120 and 122. One
        // must come out bad and the other unchanged, which proves that screening took place and
        // marked no more than it should.
        o.PRCorScreenEnable = TRUE;
        o.PRCorrelationThreshold = 121;
    }

    // Runs after a failed assertion as well. The writer has to be joined first: destroying a
    // thread that is still joinable ends the whole program. The stage is stopped next, while the
    // document and its events still exist.
    void TearDown() override
    {
        if (writer.joinable())
            writer.join();
        if (started)
            Stop();
    }

    // Call this after the files and options are set up as the test needs them. On failure the
    // stage is deleted here; on success the fixture keeps no pointer to it and reaches it only
    // through the document and its events.
    void Start()
    {
        auto* stage = new CScreenAdcp;
        const bool ok = stage->Create("SCREEN_ADCP", doc.GetNotifyWnd(), doc.m_pStopEvent.get(),
                                      &doc.m_evScreenAdcpDone, doc.m_deployFileName, &doc);
        if (!ok)
            delete stage;
        ASSERT_TRUE(ok);
        started = true;
    }

    void Stop()
    {
        // Cleared first, so that TearDown doesn't stop the stage a second time when a test has
        // called Stop itself.
        started = false;
        doc.m_pStopEvent->SetEvent();
        // Looks at the event without blocking and leaves the waiting to WaitUntil, so a stage that
        // hangs gives a failed check instead of a test that never returns.
        EXPECT_TRUE(WaitUntil([this] { return WaitForSingleObject(&doc.m_evScreenAdcpDone, 0) == WAIT_OBJECT_0; }));
    }

    // Reprocess number 0 names the files of the collection; other numbers keep the output of a
    // reprocessing run apart from them.
    CDeployFileName Name(const char* extension, int reprocessNumber = 0) const
    {
        return RunFileName(dir.Dir(), extension, reprocessNumber);
    }

    void WriteEnsembles(CEnsFileIO& file, const std::vector<EnsembleFactory>& ensembles)
    {
        for (const EnsembleFactory& f : ensembles) {
            CEns ens;
            f.BuildInto(ens);
            // An assertion inside a helper leaves only the helper; the calling test goes on and is
            // marked as failed.
            ASSERT_TRUE(file.WriteEnsemble(ens));
        }
    }

    void WriteRecord(CNavFileIO& file, LONG number)
    {
        // Puts the sample into the file object's own block, which is what WriteRecord then stores.
        file.GetKvNav().GetNavBlock() = SampleNavBlock(number);
        ASSERT_TRUE(file.WriteRecord());
    }

    std::vector<Screened> ReadScreened(const CDeployFileName& name) const
    {
        std::vector<Screened> out;
        for (const Bytes& b : ReadEnsembles(name))
            out.push_back(Read(b));
        return out;
    }

    bool WaitForEnsembles(const CDeployFileName& name, size_t count) const
    {
        // Reads all the files again on every try, while the stage may still be writing to them.
        return WaitUntil([&] { return ReadEnsembles(name).size() >= count; });
    }

    size_t FilesEndingWith(const std::string& suffix) const
    {
        // Rolled files of one kind differ in name but share the extension, so counting by suffix
        // tells how many there are.
        const auto names = dir.FileNames();
        return std::count_if(names.begin(), names.end(), [&](const std::string& n) {
            return n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
    }
};

} // namespace

TEST_F(ScreenAdcpStageTest, CollectionGivesEveryEnsembleItsRecordAndScreensIt)
{
    doc.m_bNavigationNeeded = true;
    // Room for two ensembles per file, so that both ENR and ENS roll over.
    const int size = static_cast<int>(Ensemble(1).Build().size());
    doc.m_nMaxFileSize = static_cast<UINT>(size * 5 / 2 + 2 * NAV_BLOCK_SIZE);

    std::vector<EnsembleFactory> ensembles;
    for (DWORD n = 1; n <= 5; ++n) {
        if (n == 3)
            ensembles.push_back(Ensemble(3, BINS + 2)); // another configuration: dropped
        // The order is 1, 2, 3 with two extra cells, 3, 4, 5: six ensembles go in and five must
        // come out.
        ensembles.push_back(Ensemble(n));
    }
    // Index 1 is ensemble 2. Its year 124 must come out as 24, like that of the others.
    ensembles[1].Clock({124, 3, 5, 12, 0, 0, 0}); // a year counted from 1900

    Start();
    // The ADCP thread and the navigation screening stage, record first as
    // the pings' time stamps reach the navigation side first.
    writer = std::thread([&] {
        CEnsFileIO enr;
        CNavFileIO nms;
        ASSERT_TRUE(enr.OpenSequence(Name("ENR"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        ASSERT_TRUE(nms.OpenSequence(Name("NMS"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        LONG record = 1;
        for (const EnsembleFactory& f : ensembles) {
            // A record is written only before the first ensemble with its number. For the ensemble
            // 3 that is dropped record 3 is written and the counter moves to 4, so the real
            // ensemble 3 brings none. It gets its record only if the dropped one didn't use it up.
            if (record == static_cast<LONG>(f.Options().ensembleNumber)) {
                WriteRecord(nms, record++);
                doc.m_evNavReady.SetEvent();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            WriteEnsembles(enr, {f});
            doc.m_evRawEnsReady.SetEvent();
        }
    });

    // Waits before joining, as the stage has to work while the files are still growing.
    ASSERT_TRUE(WaitForEnsembles(Name("ENS"), 5));
    writer.join();
    const std::vector<Screened> out = ReadScreened(Name("ENS"));
    ASSERT_EQ(out.size(), 5u);
    for (DWORD n = 1; n <= 5; ++n) {
        const Screened& s = out[n - 1];
        EXPECT_EQ(s.number, n);
        EXPECT_EQ(s.bins, BINS) << n;
        EXPECT_EQ(s.year, 24) << n;
        ASSERT_TRUE(s.hasNav) << n;
        EXPECT_EQ(s.nav, NavBlockBytes(SampleNavBlock(static_cast<int>(n)))) << n;
        EXPECT_EQ(s.lowCorrelationCell, BAD_VELOCITY) << n;
        EXPECT_EQ(s.goodCell, DefaultVelocity(0, 2)) << n;
    }
    // More than one file, while the read above found all five ensembles: the sequence continues
    // across the change of file.
    EXPECT_GE(FilesEndingWith(".ENS"), 2u);
    EXPECT_EQ(WaitForSingleObject(&doc.m_evEnsReady, 0), WAIT_OBJECT_0);
    // During collection more data can always follow, so running out of input must not be reported
    // as the end.
    EXPECT_TRUE(doc.Notify().MessagesOf(WM_END_OF_DATA).empty());
}

TEST_F(ScreenAdcpStageTest, ARawFileMadeAgainWhileTheStageWaitsForNavigationLosesNoEnsembleAndStopEndsIt)
{
    // The stage holds the ENR open and waits for the first NMS file when the
    // ENR is removed and made again, larger.
    doc.m_bNavigationNeeded = true;
    const FileOpenMode mode{WRITE_FLAGS, 0, doc.m_nMaxFileSize};
    const auto writeRaw = [&](DWORD from, DWORD to) {
        CEnsFileIO enr;
        // Opened for appending and closed again on return, so nothing in the test keeps the file
        // open when it is removed. After the removal the same call makes a new file.
        ASSERT_TRUE(enr.Open(Name("ENR").BuildFullPath(), {WRITE_FLAGS | FOM_APPEND, 0, doc.m_nMaxFileSize}));
        for (DWORD n = from; n <= to; ++n)
            WriteEnsembles(enr, {Ensemble(n)});
    };
    writeRaw(1, 2);
    Start();
    doc.m_evRawEnsReady.SetEvent();
    // Removing the file before the stage has opened it would lose ensembles 1 and 2 for certain,
    // so the test waits for the open handle.
    ASSERT_TRUE(WaitUntil([&] { return testsupport::HoldsFileOpen(Name("ENR").BuildFullPath()); }));
    ASSERT_TRUE(std::filesystem::remove(Name("ENR").BuildFullPath()));
    // Four ensembles instead of two, so the new file is longer than the one the stage has been
    // reading.
    writeRaw(3, 6);

    CNavFileIO nms;
    ASSERT_TRUE(nms.OpenSequence(Name("NMS"), mode, true));
    for (LONG n = 1; n <= 6; ++n)
        WriteRecord(nms, n);
    doc.m_evNavReady.SetEvent();
    doc.m_evRawEnsReady.SetEvent();

    EXPECT_TRUE(WaitForEnsembles(Name("ENS"), 6));
    Stop();
    std::vector<DWORD> numbers;
    for (const Screened& s : ReadScreened(Name("ENS")))
        numbers.push_back(s.number);
    // Compares the whole list, so a lost, repeated or misplaced ensemble fails the test: 1 and 2
    // come from the removed file, 3 to 6 from the new one.
    EXPECT_EQ(numbers, (std::vector<DWORD>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ScreenAdcpStageTest, ReprocessingPairsRecordedFilesAndEndsWithEndOfData)
{
    doc.m_bReprocess = true;
    doc.m_bNavigationNeeded = true;
    // The raw data is read from the collection's files, number 0, while navigation and output
    // carry number 2.
    doc.m_deployFileName = Name("ENR", 2);
    {
        CEnsFileIO enr; // the collection's raw files
        ASSERT_TRUE(enr.OpenSequence(Name("ENR"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        WriteEnsembles(enr, {Ensemble(10), Ensemble(11), Ensemble(12)});
    }
    // The record of ensemble 10 is missing.
    writer = std::thread([&] {
        CNavFileIO nms;
        ASSERT_TRUE(nms.OpenSequence(Name("NMS", 2), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        for (LONG n : {11, 12, 13}) {
            WriteRecord(nms, n);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        // Set after the last record is written. Before that, a stage that runs out of records has
        // to expect more and can't report the end.
        doc.m_bNavInputEnded = true;
    });
    Start();

    ASSERT_TRUE(doc.Notify().WaitFor(WM_END_OF_DATA));
    writer.join();
    const std::vector<Screened> out = ReadScreened(Name("ENS", 2));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].number, 10u);
    // Record 11 is held for ensemble 10 until record 12 turns out to be farther away. Ensemble 11
    // then gets nothing and ensemble 12 its own record; record 13 is never needed.
    EXPECT_EQ(out[0].nav, NavBlockBytes(SampleNavBlock(11)));
    // Written with an empty block, and screened all the same.
    EXPECT_EQ(out[1].number, 11u);
    EXPECT_EQ(out[1].nav, EmptyNavBytes());
    EXPECT_EQ(out[1].lowCorrelationCell, BAD_VELOCITY);
    EXPECT_EQ(out[1].goodCell, DefaultVelocity(0, 2));
    EXPECT_EQ(out[2].number, 12u);
    EXPECT_EQ(out[2].nav, NavBlockBytes(SampleNavBlock(12)));
    EXPECT_EQ(out[0].lowCorrelationCell, BAD_VELOCITY);

    // The stage idles: the end is told once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // With the clock running a hundredfold, those 100 ms are about ten seconds of the stage's own
    // waiting, enough for a repeated message to show up.
    const auto ends = doc.Notify().MessagesOf(WM_END_OF_DATA);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].wParam, END_OF_DATA_ARM);
    EXPECT_EQ(ends[0].lParam, 0);
    EXPECT_EQ(FilesEndingWith(".ENR"), 1u);
    // The output belongs to number 2 only; nothing may appear under the collection's own name.
    EXPECT_TRUE(ReadEnsembles(Name("ENS")).empty());
    EXPECT_TRUE(doc.IoLogLines().empty());
}

TEST_F(ScreenAdcpStageTest, WithoutNavigationEveryEnsembleIsScreenedAndWrittenWithoutABlock)
{
    doc.m_bReprocess = true;
    doc.m_deployFileName = Name("ENR", 1);
    {
        CEnsFileIO enr;
        ASSERT_TRUE(enr.OpenSequence(Name("ENR"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        // The jump from 2 to 7 has no effect here: without navigation there is nothing to pair by
        // number.
        WriteEnsembles(enr, {Ensemble(1), Ensemble(2), Ensemble(7)});
    }
    Start();
    ASSERT_TRUE(doc.Notify().WaitFor(WM_END_OF_DATA));
    const std::vector<Screened> out = ReadScreened(Name("ENS", 1));
    ASSERT_EQ(out.size(), 3u);
    const DWORD numbers[] = {1, 2, 7};
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].number, numbers[i]);
        EXPECT_FALSE(out[i].hasNav);
        EXPECT_EQ(out[i].lowCorrelationCell, BAD_VELOCITY);
    }
    EXPECT_EQ(FilesEndingWith(".NMS"), 0u);
}

TEST_F(ScreenAdcpStageTest, ReprocessingReachesTheEnsemblesBehindAFalseHeaderAtTheEndOfTheRawData)
{
    doc.m_bReprocess = true;
    doc.m_deployFileName = Name("ENR", 1);
    // Two raw files; near the end of the last one a damaged block left a
    // header that claims more bytes than the file still holds.
    const int size = static_cast<int>(Ensemble(1).Build().size());
    // Three ensembles make two files with this limit, as asserted below, so one file holds two of
    // them and goes past one and a half sizes. The limit is not a hard bound on the length of a
    // file.
    doc.m_nMaxFileSize = static_cast<UINT>(size * 3 / 2);
    {
        CEnsFileIO enr;
        ASSERT_TRUE(enr.OpenSequence(Name("ENR"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        WriteEnsembles(enr, {Ensemble(1), Ensemble(2), Ensemble(3)});
    }
    ASSERT_EQ(FilesEndingWith(".ENR"), 2u);
    CKvFile last;
    // Index 1 is the second and last file of the sequence. The bytes are appended raw, after the
    // ensembles already in it.
    ASSERT_TRUE(last.Open(testsupport::SequenceName(dir, "ENR", 1).BuildFullPath(), {FOM_WRITE | FOM_APPEND, 0, 0}));
    const Bytes falseHeader = {0x7F, 0x7F, 0x00, 0x3F};
    ASSERT_TRUE(last.Write(falseHeader.data(), static_cast<int>(falseHeader.size())));
    // Ensembles 4 and 5 lie inside the length that the false header claims. A stage that waited
    // for the missing rest would never reach them, so at the end of the recorded data it has to
    // give the header up and search on behind it.
    for (DWORD n : {4, 5}) {
        const Bytes e = Ensemble(n).Build();
        ASSERT_TRUE(last.Write(e.data(), static_cast<int>(e.size())));
    }
    last.Close();

    Start();
    ASSERT_TRUE(doc.Notify().WaitFor(WM_END_OF_DATA));
    const std::vector<Screened> out = ReadScreened(Name("ENS", 1));
    ASSERT_EQ(out.size(), 5u);
    for (DWORD n = 1; n <= 5; ++n)
        EXPECT_EQ(out[n - 1].number, n);
}

TEST_F(ScreenAdcpStageTest, ReprocessingWithoutRawFilesLogsAndReportsFailureWhileRetrying)
{
    doc.m_bReprocess = true;
    doc.m_deployFileName = Name("ENR", 1);
    Start();
    // A second log line can come only from another attempt, so two of them show that the stage
    // keeps trying after the first failure.
    ASSERT_TRUE(WaitUntil([this] { return doc.IoLogLines().size() >= 2; }));
    const std::string path = Name("ENR").BuildFullPath();
    EXPECT_EQ(doc.IoLogLines()[0], "Error while opening file \"" + path + "\"!");
    const auto states = doc.Notify().MessagesOf(WM_ADCP_STATE);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0].wParam, 6u);
    // Missing input is not the same as input that has been read to its end, so no end is reported.
    EXPECT_TRUE(doc.Notify().MessagesOf(WM_END_OF_DATA).empty());
}

TEST_F(ScreenAdcpStageTest, CreateFailsWithAMessageWhenTheThreadCannotStart)
{
    testsupport::MessageBoxRecorder boxes;
    // Lives on the stack, unlike in Start, because no thread ever runs on it. The same object is
    // used for a second attempt after the first has failed.
    CScreenAdcp stage;
    // Fails for want of a notification window, and the second call for want of a document. Each
    // attempt has to show its own message, which the recorder collects.
    EXPECT_FALSE(stage.Create("SCREEN_ADCP", nullptr, doc.m_pStopEvent.get(), &doc.m_evScreenAdcpDone,
                              doc.m_deployFileName, &doc));
    EXPECT_FALSE(stage.Create("SCREEN_ADCP", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evScreenAdcpDone,
                              doc.m_deployFileName, nullptr));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Can't create thread (SCREEN_ADCP)!",
                                                        "Can't create thread (SCREEN_ADCP)!"}));
}

namespace {

// An instrument that pings only its second set, narrow band (profiling mode
// 10) or broad band.
class ScreenAdcpSecondSetTest : public ScreenAdcpStageTest, public testing::WithParamInterface<BYTE> {
protected:
    static EnsembleFactory SecondSetOnly(DWORD number, int bins = BINS)
    {
        EnsembleOptions o;
        o.firstSet = false;
        // The cell count goes to the second set, as there is no first one whose count could
        // identify the configuration.
        o.secondSetBins = bins;
        o.secondSetProfilingMode = GetParam();
        o.ensembleNumber = number;
        return EnsembleFactory(o);
    }
};

std::string BandName(const testing::TestParamInfo<BYTE>& info)
{
    // Becomes part of the test name, so it may hold only letters and digits and must differ for
    // each parameter.
    return info.param == 10 ? "NarrowBand" : "BroadBand";
}

} // namespace

TEST_P(ScreenAdcpSecondSetTest, EnsemblesOfTheSecondSetAloneAreScreenedAndWrittenByThatSetsCellCount)
{
    // Both passes screen cells whose correlation is below 121.
    COptions& o = doc.GetOptions();
    // The second band has its own switch and threshold; those made in SetUp apply to the first
    // pass.
    o.SecondBandPRCorScreenEnable = TRUE;
    o.SecondBandPRCorrelationThreshold = 121;
    doc.m_bReprocess = true;
    doc.m_deployFileName = Name("ENR", 1);
    {
        CEnsFileIO enr;
        ASSERT_TRUE(enr.OpenSequence(Name("ENR"), {WRITE_FLAGS, 0, doc.m_nMaxFileSize}, true));
        // Ensemble 3 comes from another configuration.
        WriteEnsembles(enr, {SecondSetOnly(1), SecondSetOnly(2), SecondSetOnly(3, BINS + 2), SecondSetOnly(4)});
    }
    Start();
    ASSERT_TRUE(doc.Notify().WaitFor(WM_END_OF_DATA));
    const std::vector<Bytes> out = ReadEnsembles(Name("ENS", 1));
    // Ensemble 3 has two cells more than the first one and is dropped. This works only if the
    // stage compares the count of the second set, since the first is absent from all of them.
    ASSERT_EQ(out.size(), 3u);
    const DWORD numbers[] = {1, 2, 4};
    for (std::size_t i = 0; i < out.size(); ++i) {
        CEns ens;
        LoadEnsemble(ens, out[i]);
        EXPECT_TRUE(ens.is_valid());
        // The first set is extracted only to show that it is still absent; leader and profile come
        // from the second set, which is why Read is not used here.
        CFixedLeader first(TRUE);
        CVariableLeader leader(FALSE);
        CProfile profile(FALSE);
        ens >> first >> leader >> profile;
        EXPECT_FALSE(first.IsPresent());
        EXPECT_EQ(leader.GetEnsembleNumber(), numbers[i]);
        EXPECT_EQ(profile.GetBinCount(), BINS);
        // Bin 0: correlation 120 on beam 1, 122 on beam 3.
        EXPECT_EQ(profile.m_velocity.GetVelocity(0, 0), BAD_VELOCITY) << i;
        EXPECT_EQ(profile.m_velocity.GetVelocity(0, 2), DefaultVelocity(0, 2)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, ScreenAdcpSecondSetTest, testing::Values(BYTE{10}, BYTE{1}), BandName);
