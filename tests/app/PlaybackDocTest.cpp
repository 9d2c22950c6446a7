/*
 * Drives a playback document the way its window does and checks which ensembles the user would
 * see. A test writes numbered ensembles into temporary recording files, opens one, and sends
 * commands through the document's frame or calls the timer tick directly. A callback on the
 * recording view notes the ensemble number at every view update, and the test compares that list
 * with the numbers it expects. The callback is installed only after opening, so updates made by
 * opening itself are not in the list, and taking the list empties it for the next step.
 */
#include "tests/app/DocTestSupport.h"

#include "core/VariableLeader.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using doctest::DocFixture;
using doctest::FakeChildFrame;
using doctest::TestPlaybackDoc;
using testsupport::Bytes;
using testsupport::EnsembleFactory;
using testsupport::EnsembleOptions;
using testsupport::MessageBoxRecorder;
using testsupport::ProcessEventsUntil;

namespace {

// Catches the enabled state that command routing gives a command. The value stays -1 when nothing
// set a state, which differs from both 0 (disabled) and 1 (enabled).
class UpdateState : public CCmdUI {
public:
    int m_enabled = -1;

protected:
    void OnEnable(BOOL on) override { m_enabled = on ? 1 : 0; }
};

int Enabled(CCmdTarget* route, UINT id)
{
    UpdateState ui;
    ui.m_nID = id;
    // TRUE asks the routing to disable a command that has no handler, so a result of 0 means
    // either that a handler disabled it or that nothing on the route handles it.
    ui.DoUpdate(route, TRUE);
    return ui.m_enabled;
}

// A small ensemble numbered `number`; every one of the same options has the
// same length.
Bytes Ensemble(DWORD number, EnsembleOptions options = {})
{
    // The options are a copy, so these three settings override the caller's while all others, such
    // as the second data set, pass through.
    options.bins = 2;
    options.bottomTrack = false;
    options.ensembleNumber = number;
    return EnsembleFactory(options).Build();
}

// Joins ensembles without any gap, as a recording file holds them: first 3 and count 2 give
// ensembles 3 and 4 back to back.
Bytes Numbered(DWORD first, int count, const EnsembleOptions& options = {})
{
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        const Bytes one = Ensemble(first + static_cast<DWORD>(i), options);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

std::string Text(const Bytes& bytes)
{
    // Built from the iterator range, so zero bytes inside the binary data are kept.
    return std::string(bytes.begin(), bytes.end());
}

// Decodes the number from the record the reader holds at this moment. The reader must have a
// current ensemble, since the pointer is used unchecked.
DWORD CurrentNumber(CPlaybackDoc* doc)
{
    CVariableLeader leader;
    *doc->m_pReader->GetEns() >> leader;
    return leader.GetEnsembleNumber();
}

class PlaybackDocTest : public DocFixture {
protected:
    // Files 0, 1, ... of deployment "Survey" #1 with `counts[k]` ensembles
    // each, numbered from 1 across the files.
    void WriteSequence(const std::vector<int>& counts, const EnsembleOptions& options = {})
    {
        // The numbering runs on from file to file: counts {3, 2, 3} give 1 to 3, 4 to 5 and 6 to
        // 8, so a shown number also tells which file it came from.
        DWORD next = 1;
        for (std::size_t seq = 0; seq < counts.size(); ++seq) {
            testsupport::AppendBytes(m_data, SequenceFile(static_cast<int>(seq)), Numbered(next, counts[seq], options));
            next += static_cast<DWORD>(counts[seq]);
        }
    }
    static std::string SequenceFile(int seq) { return testsupport::SequenceFileName("ENR", seq); }
    std::string SequencePath(int seq) const { return m_data.File(SequenceFile(seq)); }

    // Opens the file and records, from then on, the hint and the reader's
    // ensemble number of every view update.
    TestPlaybackDoc* Open(const std::string& path)
    {
        TestPlaybackDoc* doc = OpenPlayback(path);
        // Null is handed on so that the calling test can assert on it; no view exists to hook in
        // that case.
        if (!doc)
            return nullptr;
        doctest::RecordingView* view = ViewOf(doc);
        view->m_hints.clear();
        // The callback keeps the plain document pointer, so it may run only while the document
        // lives. A command that causes no view update adds nothing to the list, which is how the
        // tests see that a step went nowhere.
        view->m_onUpdate = [this, doc] { m_shown.push_back(CurrentNumber(doc)); };
        return doc;
    }
    // SendMessage returns after the command was handled, so a test can check its effects on the
    // next line.
    void Command(CDocument* doc, UINT id) { FrameOf(doc)->SendMessage(WM_COMMAND, id, 0); }
    // The numbers shown since the last call.
    std::vector<DWORD> TakeShown() { return std::exchange(m_shown, {}); }

    testsupport::TempDir m_data;
    std::vector<DWORD> m_shown;
    // No box of a test may wait for an answer.
    MessageBoxRecorder m_boxes;
};

TEST_F(PlaybackDocTest, DeploymentFileOpensWithItsOptionFileAndTellsTheFrameItsDataKinds)
{
    EnsembleOptions both;
    both.secondSet = true;
    both.coordTransform = 0x18;
    EnsembleOptions beam;
    struct Case {
        const char* what;
        std::string file;
        const char* optionFile; // beside it, or null
        EnsembleOptions data;
        // The two message parameters the frame should receive about the data in the file.
        std::pair<WPARAM, LPARAM> kinds;
        // Whether the option file beside the data should be used. A collected name goes with a KSO
        // and a reprocessed name with a KSP, so a KSO beside a reprocessed file counts as none.
        BOOL optionsRead;
    };
    const Case cases[] = {
        {"collection with KSO", "Cruise001_000000.ENR", "Cruise001_000000.KSO", both, {2, 1}, TRUE},
        {"reprocessed with KSP", "Cruise001_002_000000.STA", "Cruise001_002_000000.KSP", beam, {0, 0}, TRUE},
        {"reprocessed, only a KSO", "Cruise001_002_000000.ENS", "Cruise001_002_000000.KSO", beam, {0, 0}, FALSE},
        {"collection without option file", "Cruise001_000000.ENX", nullptr, beam, {0, 0}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        // Written anew for each case, because closing a document can change it: the third case
        // leaves "MineEdited" there, and the fourth expects to start from "Mine".
        m_host.Write("user/OstrelAutoConfig.INI", "[File Name Components]\nDeploymentName=Mine\n");
        const std::string path = dir.Write(c.file, Text(Numbered(1, 2, c.data)));
        if (c.optionFile)
            dir.Write(c.optionFile, "[File Name Components]\nDeploymentName=Cruise\n");

        TestPlaybackDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->m_bPlayback);
        EXPECT_FALSE(doc->m_bReprocess);
        EXPECT_EQ(doc->m_bPlaybackFileOpen, 1);
        // The whole list is compared, so a second message to the frame would fail as well as a
        // wrong one.
        EXPECT_EQ(FrameOf(doc)->m_dataKindMessages, (std::vector<std::pair<WPARAM, LPARAM>>{c.kinds}));
        EXPECT_EQ(doc->m_bOptionsViewEnabled, c.optionsRead);
        EXPECT_EQ(Enabled(FrameOf(doc), ID_OPTIONS_VIEW), c.optionsRead ? 1 : 0);
        EXPECT_EQ(doc->m_pOptions->DeploymentName, c.optionsRead ? "Cruise" : "Mine");
        // Paused, rewound, with the first ensemble in the reader's record.
        EXPECT_FALSE(doc->m_bPlaying);
        // Position 0 although ensemble 1 is already in the record: the reader has looked at it
        // without passing it, which is why the first Forward after opening shows 1 and not 2.
        EXPECT_EQ(doc->m_pReader->Tell(), 0);
        EXPECT_EQ(CurrentNumber(doc), 1u);
        EXPECT_EQ(doc->GetTitle(), c.file);

        // The deployment's options never become the user's start-up options.
        doc->m_pOptions->DeploymentName += "Edited";
        // Closing is the point at which the start-up options are saved, so the edit has to come
        // before it and the file is read after it. The document must not be used from here on.
        FrameOf(doc)->SendMessage(WM_CLOSE);
        EXPECT_TRUE(m_playback->GetDocuments().empty());
        const std::string startup = m_host.Read("user/OstrelAutoConfig.INI");
        EXPECT_EQ(startup.find("CruiseEdited"), std::string::npos);
        // Without an option file the document works on the user's own options, so the edit must
        // reach the start-up file. With one, neither edited name may appear there.
        EXPECT_EQ(startup.find("MineEdited") != std::string::npos, !c.optionsRead);
    }
}

TEST_F(PlaybackDocTest, NameOutsideTheDeploymentNamingPlaysAloneWithoutDataOptions)
{
    // The second file is there to be ignored: playback that ran on into the deployment would show
    // 3 and 4.
    WriteSequence({2, 2});
    // A copy of the first file under a name of no deployment, beside the
    // deployment's own files and option file.
    const std::string path = m_data.Write("cast7.ens", m_data.Read(SequenceFile(0)));
    // Both option files are decoys, one matching the odd name and one matching the deployment.
    // Neither may enable the options view.
    m_data.Write("cast7.KSO", "[File Name Components]\nDeploymentName=Cruise\n");
    m_data.Write("Survey001_000000.KSO", "[File Name Components]\nDeploymentName=Cruise\n");

    TestPlaybackDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->m_bOptionsViewEnabled);
    EXPECT_EQ(Enabled(FrameOf(doc), ID_OPTIONS_VIEW), 0);
    for (int i = 0; i < 4; ++i)
        Command(doc, IDC_PLAYBACK_FORWARD);
    // Four Forwards over two ensembles: the last two find nothing more and update no view.
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1, 2}));
    Command(doc, IDC_PLAYBACK_REWIND);
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1}));
    EXPECT_EQ(doc->GetTitle(), "cast7.ens");
}

TEST_F(PlaybackDocTest, FilesThatCannotBePlayedAreRefusedWithTheirPath)
{
    Bytes damaged = Ensemble(1);
    testsupport::CorruptByte(damaged, 30);
    struct Case {
        const char* file;
        const char* bytes; // null: no such file
        const char* message;
    };
    const std::string damagedText = Text(damaged);
    const Case cases[] = {
        {"Survey001_000000.ENR", nullptr, "Can't open file"},
        {"notes.txt", nullptr, "Can't open file"},
        {"notes.txt", "just some text, no ensemble in it", "Unrecognized format in file"},
        {"Survey001_000000.ENR", "", "Unrecognized format in file"},
        {"Survey001_000000.STA", damagedText.c_str(), "Unrecognized format in file"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string path = c.bytes ? dir.Write(c.file, c.bytes) : dir.File(c.file);
        // The recorder outlives the loop, so the boxes of the case before have to go first.
        m_boxes.Clear();
        EXPECT_EQ(OpenPlayback(path), nullptr) << c.file;
        // Comparing the full list also checks that exactly one box was shown for each refusal.
        EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{std::string(c.message) + " '" + path + "'"}));
        EXPECT_TRUE(m_playback->GetDocuments().empty());
    }
    // Nor is a playback document made without a file.
    EXPECT_EQ(m_playback->OpenDocumentFile(nullptr), nullptr);
    EXPECT_TRUE(m_playback->GetDocuments().empty());
}

TEST_F(PlaybackDocTest, PathsThatAreNoRegularFileAreRefusedAtOnce)
{
    // Reading a folder fails forever, opening a pipe waits for a writer and
    // a device gives bytes without end: each is refused before it is opened.
    struct Case {
        const char* what;
        // Makes the odd path inside the given folder and returns it. The lambdas below capture
        // nothing, which lets them convert to this plain function pointer.
        std::string (*make)(const testsupport::TempDir& dir);
    };
    const Case cases[] = {
        {"folder",
         [](const testsupport::TempDir& dir) {
             std::filesystem::create_directory(dir.File("cruise"));
             return dir.File("cruise");
         }},
        {"folder named as a deployment file",
         [](const testsupport::TempDir& dir) {
             // The name is a proper deployment name, so a check of the name alone would let this
             // folder through.
             std::filesystem::create_directory(dir.File("Survey001_000000.ENR"));
             return dir.File("Survey001_000000.ENR");
         }},
        {"named pipe",
         [](const testsupport::TempDir& dir) {
             const std::string path = dir.File("Survey001_000000.ENS");
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         }},
        {"device", [](const testsupport::TempDir&) { return std::string("/dev/zero"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = c.make(dir);
        m_boxes.Clear();
        EXPECT_EQ(OpenPlayback(path), nullptr);
        EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Can't open file '" + path + "'"}));
        EXPECT_TRUE(m_playback->GetDocuments().empty());
    }
}

TEST_F(PlaybackDocTest, RewindGoesBackToTheFirstFileOfTheSequence)
{
    // File 0 holds 1 to 3, file 1 holds 4 and 5, file 2 holds 6 to 8. Opening the last file makes
    // Rewind cross two file borders.
    WriteSequence({3, 2, 3});
    TestPlaybackDoc* doc = Open(SequencePath(2));
    ASSERT_NE(doc, nullptr);
    Command(doc, IDC_PLAYBACK_FORWARD);
    Command(doc, IDC_PLAYBACK_FORWARD);
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{6, 7}));
    EXPECT_EQ(doc->GetTitle(), SequenceFile(2));

    Command(doc, IDC_PLAYBACK_PLAY);
    ASSERT_TRUE(doc->m_bPlaying);
    doctest::RecordingView* view = ViewOf(doc);
    // Cleared after Play, so that the hint compared below can only come from Rewind.
    view->m_hints.clear();
    Command(doc, IDC_PLAYBACK_REWIND);
    EXPECT_FALSE(doc->m_bPlaying);
    EXPECT_FALSE(doc->m_timerWnd.IsDocTimerSet());
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1}));
    EXPECT_EQ(view->m_hints, (std::vector<LPARAM>{HINT_PLAYBACK_REPOSITIONED}));
    EXPECT_EQ(doc->GetTitle(), SequenceFile(0));

    // Forward from there runs through every file to the end of the deployment.
    for (int i = 0; i < 9; ++i)
        Command(doc, IDC_PLAYBACK_FORWARD);
    // Rewind has already shown 1, so the first Forward gives 2, unlike after opening. Seven of the
    // nine commands show something and the last two meet the end of the deployment.
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view->m_hints.back(), HINT_REDRAW);
    EXPECT_EQ(doc->GetTitle(), SequenceFile(2));
}

TEST_F(PlaybackDocTest, BackAndForwardStepOneEnsembleOrJumpAHundredWithShift)
{
    // File 0 holds 1 to 150 and file 1 holds 151 to 300, long enough for a jump to land inside a
    // file as well as to be cut short at its edge.
    WriteSequence({150, 150});
    TestPlaybackDoc* doc = Open(SequencePath(0));
    ASSERT_NE(doc, nullptr);
    struct Step {
        UINT command;
        bool shift;
        std::vector<DWORD> shown;
    };
    // The steps build on each other, so their order matters. A jump passes over a hundred
    // ensembles and shows the one beyond: from 3 it skips 4 to 103 and shows 104, and back from
    // 150 it skips 149 to 50 and shows 49. From 104 only 46 remain in the file, so the jump ends
    // there and shows 151, the first of the next file.
    const Step steps[] = {
        // Opening left the reader at the start: the first Next shows the first.
        {IDC_PLAYBACK_FORWARD, false, {1}},
        // Nothing before the first ensemble.
        {IDC_PLAYBACK_BACK, false, {}},
        {IDC_PLAYBACK_FORWARD, false, {1}},
        {IDC_PLAYBACK_FORWARD, false, {2}},
        {IDC_PLAYBACK_FORWARD, false, {3}},
        {IDC_PLAYBACK_BACK, false, {2}},
        {IDC_PLAYBACK_FORWARD, false, {3}},
        {IDC_PLAYBACK_FORWARD, true, {104}},
        // The jump stops at the end of the file; the next file follows.
        {IDC_PLAYBACK_FORWARD, true, {151}},
        {IDC_PLAYBACK_FORWARD, false, {152}},
        // Back to the start of the file, then into the one before it.
        {IDC_PLAYBACK_BACK, true, {150}},
        {IDC_PLAYBACK_BACK, true, {49}},
        {IDC_PLAYBACK_BACK, false, {48}},
        {IDC_PLAYBACK_FORWARD, false, {49}},
        // Clamped to the start of the first file: nothing before it.
        {IDC_PLAYBACK_BACK, true, {}},
        {IDC_PLAYBACK_FORWARD, false, {1}},
    };
    for (const Step& s : steps) {
        doc->m_bShift = s.shift;
        Command(doc, s.command);
        // Taking the list after every step ties the numbers to that step alone; an empty list
        // means the view was not updated.
        EXPECT_EQ(TakeShown(), s.shown) << (s.command == IDC_PLAYBACK_BACK ? "back" : "forward")
                                        << (s.shift ? " with Shift" : "");
    }
    EXPECT_EQ(doc->GetTitle(), SequenceFile(0));

    // A step pauses playback.
    doc->m_bShift = false;
    for (UINT id : {IDC_PLAYBACK_BACK, IDC_PLAYBACK_FORWARD}) {
        Command(doc, IDC_PLAYBACK_PLAY);
        // Makes sure the timer really runs, otherwise the checks after the step would pass without
        // proving anything.
        ASSERT_TRUE(doc->m_timerWnd.IsDocTimerSet());
        Command(doc, id);
        EXPECT_FALSE(doc->m_bPlaying);
        EXPECT_FALSE(doc->m_timerWnd.IsDocTimerSet());
    }
}

TEST_F(PlaybackDocTest, PlayStepsOnTheTimerAtTheFramesSpeedAndStopsAtTheEnd)
{
    // Three ensembles in two files, so the third tick has to cross a file border.
    WriteSequence({2, 1});
    TestPlaybackDoc* doc = Open(SequencePath(0));
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);

    Command(doc, IDC_PLAYBACK_PLAY);
    EXPECT_TRUE(doc->m_bPlaying);
    EXPECT_EQ(doc->m_nStepsPlayed, 0);
    EXPECT_TRUE(doc->m_timerWnd.IsDocTimerSet());
    EXPECT_EQ(doc->m_timerWnd.GetDocTimerPeriod(), 500u);
    // Play while playing changes nothing.
    frame->m_nPlaybackDelay = 2000;
    Command(doc, IDC_PLAYBACK_PLAY);
    // The running timer keeps its 500 although the frame now says 2000: the second Play neither
    // restarts it nor reads the new delay.
    EXPECT_EQ(doc->m_timerWnd.GetDocTimerPeriod(), 500u);

    // The tick is called directly, so the test does not depend on real time.
    doc->OnTimerTick();
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1}));
    // A new speed counts from the next step on.
    EXPECT_EQ(doc->m_timerWnd.GetDocTimerPeriod(), 2000u);
    frame->m_nPlaybackDelay = 50;
    doc->OnTimerTick();
    EXPECT_EQ(doc->m_timerWnd.GetDocTimerPeriod(), 50u);
    doc->OnTimerTick();
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{2, 3}));
    // All three ensembles are shown, yet playback still runs: the end is noticed only by the next
    // tick, which finds nothing to show.
    EXPECT_EQ(doc->m_nStepsPlayed, 3);
    EXPECT_TRUE(doc->m_bPlaying);

    // The end after some steps: silent.
    doc->OnTimerTick();
    EXPECT_FALSE(doc->m_bPlaying);
    EXPECT_FALSE(doc->m_timerWnd.IsDocTimerSet());
    EXPECT_TRUE(TakeShown().empty());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Play at the last ensemble: the first tick says so.
    Command(doc, IDC_PLAYBACK_PLAY);
    // No step has been played since this Play, and that is what separates the message here from
    // the silent end above.
    doc->OnTimerTick();
    EXPECT_FALSE(doc->m_bPlaying);
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"You're at end of the file!"}));

    // Pause stops the timer; the next Play starts counting afresh.
    Command(doc, IDC_PLAYBACK_REWIND);
    Command(doc, IDC_PLAYBACK_PLAY);
    doc->OnTimerTick();
    Command(doc, IDC_PLAYBACK_PAUSE);
    EXPECT_FALSE(doc->m_bPlaying);
    EXPECT_FALSE(doc->m_timerWnd.IsDocTimerSet());
    Command(doc, IDC_PLAYBACK_PLAY);
    EXPECT_EQ(doc->m_nStepsPlayed, 0);
    // Rewind showed 1 and the single tick showed 2. The Play after Pause has not ticked yet, so it
    // adds no number.
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1, 2}));
}

TEST_F(PlaybackDocTest, TheTimerWindowDrivesPlaybackToTheEnd)
{
    WriteSequence({2, 2});
    TestPlaybackDoc* doc = Open(SequencePath(0));
    ASSERT_NE(doc, nullptr);
    // Set before Play, which takes the timer's first period from the frame.
    FrameOf(doc)->m_nPlaybackDelay = 20;
    Command(doc, IDC_PLAYBACK_PLAY);
    // Here the real timer does the stepping while events are processed; the wait ends when
    // playback stops itself.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !doc->m_bPlaying; }));
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1, 2, 3, 4}));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlaybackDocTest, DamagedEnsemblesArePassedOver)
{
    // One damaged ensemble: first, in the middle, or last of a file.
    for (int damagedIndex : {0, 1, 2}) {
        // Names the damaged position in a failure, since all three rounds run the same checks.
        SCOPED_TRACE(damagedIndex);
        testsupport::TempDir dir;
        Bytes bytes;
        for (int i = 0; i < 3; ++i) {
            Bytes one = Ensemble(static_cast<DWORD>(i + 1));
            if (i == damagedIndex)
                testsupport::CorruptByte(one, one.size() / 2);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        const std::string path = dir.Write(testsupport::SequenceFileName("ENR", 0), Text(bytes));
        // A sound ensemble in a second file shows that damage at the end of the first does not
        // keep playback from going on.
        dir.Write(testsupport::SequenceFileName("ENR", 1), Text(Ensemble(4)));

        // All numbers but the damaged one: with index 1 damaged, 1, 3 and 4 are left.
        std::vector<DWORD> expected;
        for (DWORD n = 1; n <= 4; ++n)
            if (static_cast<int>(n) != damagedIndex + 1)
                expected.push_back(n);

        TestPlaybackDoc* doc = Open(path);
        ASSERT_NE(doc, nullptr);
        Command(doc, IDC_PLAYBACK_PLAY);
        // Three sound ensembles take three ticks and a fourth finds the end. The limit of five
        // turns playback that does not stop into a failed check instead of an endless loop.
        for (int tick = 0; tick < 5 && doc->m_bPlaying; ++tick)
            doc->OnTimerTick();
        EXPECT_FALSE(doc->m_bPlaying);
        EXPECT_EQ(TakeShown(), expected);
        EXPECT_TRUE(m_boxes.Texts().empty());

        Command(doc, IDC_PLAYBACK_REWIND);
        for (int i = 0; i < 3; ++i)
            Command(doc, IDC_PLAYBACK_FORWARD);
        // Rewind shows the first sound ensemble and two Forwards the others; the third Forward
        // finds the end. With the first ensemble damaged, Rewind therefore lands on 2.
        EXPECT_EQ(TakeShown(), expected);
        // Closed inside the loop, before the folder with its files goes away and the next round
        // opens another document.
        FrameOf(doc)->SendMessage(WM_CLOSE);
    }
}

TEST_F(PlaybackDocTest, EnsemblesBehindAFalseHeaderAtTheEndOfTheLastFileArePlayed)
{
    // A header whose byte count the rest of the file cannot hold.
    const Bytes falseHeader = {0x7F, 0x7F, 0x00, 0x3F};
    // The last file becomes ensemble 2, the false header, then 3 and 4. A reader that trusted the
    // header's count would run past the end of the file and lose both ensembles behind it.
    Bytes last = Ensemble(2);
    last.insert(last.end(), falseHeader.begin(), falseHeader.end());
    const Bytes tail = Numbered(3, 2);
    last.insert(last.end(), tail.begin(), tail.end());
    testsupport::AppendBytes(m_data, SequenceFile(0), Ensemble(1));
    testsupport::AppendBytes(m_data, SequenceFile(1), last);

    TestPlaybackDoc* doc = Open(SequencePath(0));
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 4; ++i)
        Command(doc, IDC_PLAYBACK_FORWARD);
    EXPECT_EQ(TakeShown(), (std::vector<DWORD>{1, 2, 3, 4}));
    EXPECT_TRUE(m_boxes.Texts().empty());
    FrameOf(doc)->SendMessage(WM_CLOSE);
}

TEST_F(PlaybackDocTest, CommandsOfARunAndOfSavingAreDisabled)
{
    WriteSequence({1});
    TestPlaybackDoc* doc = Open(SequencePath(0));
    ASSERT_NE(doc, nullptr);
    FakeChildFrame* frame = FrameOf(doc);
    for (UINT id : {ID_CONTROL_STOP, ID_CONTROL_GO, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WINDOW_ARRANGE})
        EXPECT_EQ(Enabled(frame, id), 0) << id;
    // These are enabled whatever the state: the document is paused at its only ensemble, and still
    // Pause and Back can be chosen.
    for (UINT id : {IDC_PLAYBACK_REWIND, IDC_PLAYBACK_BACK, IDC_PLAYBACK_FORWARD, IDC_PLAYBACK_PLAY,
                    IDC_PLAYBACK_PAUSE, ID_OPTIONS_EDIT_DISPLAY})
        EXPECT_EQ(Enabled(frame, id), 1) << id;
    // The collect document's option commands are not the playback's.
    for (UINT id : {ID_OPTIONS_LOAD, ID_OPTIONS_EDIT, ID_OPTIONS_SAVE_AS})
        EXPECT_EQ(Enabled(frame, id), 0) << id;
}

} // namespace
