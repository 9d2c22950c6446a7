// The heading-alignment dialog, offscreen, against the fake instrument on a
// pseudo-terminal, under a test clock that runs fast: the ship steams at 7
// knots with the transducer turned by 3 degrees (ensembles alternately at 2
// and 4 degrees).

#include "input/ToolIds.h"
#include "input/tools/DlgAutoRotation.h"
#include "options/OptionHost.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ShipMotion.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

using testing::ElementsAre;
using testsupport::FakeClock;
using testsupport::FakeInstrument;
using testsupport::PtyPair;
using testsupport::ReplyFault;
using testsupport::ScopedEnv;
using testsupport::ScopedSerialPortMap;
using testsupport::TempDir;

namespace {

// Program time runs this many times faster than real time: a reply's
// second of patience is still 100 ms of real time, enough on a busy machine.
constexpr double kSpeedUp = 10.0;
constexpr double kKnots = 7.0;

struct AlignmentRig {
    FakeClock clock{1'709'640'000'000, kSpeedUp};
    TempDir home;
    ScopedEnv xdg{"XDG_DATA_HOME", home.Path().c_str()};
    PtyPair line;
    ScopedSerialPortMap ports{"COM9=" + line.SlavePath()};
    FakeInstrument instrument{line};
    // A box nobody answers would hold the test.
    testsupport::MessageBoxRecorder boxes{IDOK};
    COptions options;
    CDlgAutoRotation dialog;

    explicit AlignmentRig(int pingDelayMs = 0)
    {
        std::filesystem::create_directories(GetOptionHost().GetUserDataFolder());
        options.AdcpComPortName = "COM9";
        dialog.m_pOptions = &options;
        instrument.SetPingDelayMs(pingDelayMs);
        instrument.SetEnsembleSource([](DWORD number) {
            return testsupport::ShipMotionEnsemble(kKnots, number % 2 ? 2.0 : 4.0).EnsembleNumber(number).Build();
        });
    }

    std::int64_t Now() const { return GetClock().MonotonicMs(); }
    int Accepted() const
    {
        const std::string& text = dialog.GetControls().measurements;
        return text.empty() ? 0 : std::stoi(text);
    }
    bool Shows(UINT bitmap)
    {
        auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_AR_STATUS_BITMAP));
        return label && label->pixmap().toImage() == LoadBitmapResource(bitmap).toImage();
    }
    QProgressBar* Bar() { return qobject_cast<QProgressBar*>(dialog.GetDlgItem(IDC_AR_PROGRESS)); }
};

// Runs `action` once from the event loop as soon as `condition` holds: from
// inside the measurement's own event pumping. The watch ends with the
// returned timer, so that one whose condition never came cannot outlive
// what it looks at.
[[nodiscard]] std::unique_ptr<QTimer> WhenTrue(std::function<bool()> condition, std::function<void()> action)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(1);
    QObject::connect(timer.get(), &QTimer::timeout,
                     [timer = timer.get(), condition = std::move(condition), action = std::move(action)] {
                         if (!condition())
                             return;
                         timer->stop();
                         action();
                     });
    timer->start();
    return timer;
}

const std::vector<int> kResultControls = {IDC_AR_RESULT_FRAME, IDC_AR_EA_LABEL, IDC_AR_EA,
                                          IDC_AR_STD_DEV_LABEL, IDC_AR_STD_DEV, IDC_AR_SAVE};

// The commands a Start sends, from the `from`th command the instrument got.
std::vector<std::string> ConfigurationFrom(const FakeInstrument& instrument, std::size_t from)
{
    const std::vector<std::string> commands = instrument.Commands();
    const std::size_t end = std::min(commands.size(), from + 9);
    return from < end ? std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(from),
                                                 commands.begin() + static_cast<std::ptrdiff_t>(end))
                      : std::vector<std::string>{};
}

// Starts again and stops at the first ensemble taken: the ensemble asked for
// by the last "CS" of the run before waits on the line when the port is
// opened again, and must not be taken for a reply.
void ExpectASecondStartConfigures(AlignmentRig& rig)
{
    // Every ensemble the run took was asked for by a "CS", and so was one
    // more. On a busy machine its reply may lag behind the start's quiet
    // wait, which the fast test clock makes a tenth as long in real time.
    EXPECT_TRUE(rig.instrument.WaitForEnsembles(rig.Accepted() + 1));
    const std::size_t before = rig.instrument.Commands().size();
    const auto stop = WhenTrue([&] { return rig.Accepted() >= 1; },
                               [&] { testsupport::Click(rig.dialog, IDC_AR_START); });
    testsupport::Click(rig.dialog, IDC_AR_START);
    EXPECT_TRUE(rig.boxes.Texts().empty()) << rig.boxes.Texts().front();
    EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS), "The user stopped the measurement before completion");
    EXPECT_THAT(ConfigurationFrom(rig.instrument, before),
                ElementsAre("CR1", "EX01100", "CF01110", "EA0", "BK2", "BP1", "WP0", "TP00:00.00", "CS"));
}

} // namespace

TEST(DlgAutoRotationTest, OpensIdleWithTheResultHidden)
{
    AlignmentRig rig;
    testsupport::RunInModalLoop([&] {
        EXPECT_EQ(rig.dialog.GetWindowText(), "AutoRotation");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_START), "Start");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDOK), "Cancel");
        for (const int id : kResultControls)
            EXPECT_FALSE(rig.dialog.IsDlgItemVisible(id)) << id;
        EXPECT_TRUE(rig.Shows(IDB_STATUS_NEUTRAL));
        ASSERT_NE(rig.Bar(), nullptr);
        EXPECT_EQ(rig.Bar()->maximum(), 60);
        EXPECT_EQ(rig.Bar()->value(), 0);
        EXPECT_TRUE(rig.dialog.GetDlgItem(IDC_AR_EA)->font().bold());
        EXPECT_EQ(rig.dialog.m_strPortName, "COM9");
    });
    EXPECT_EQ(rig.dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(rig.instrument.Commands().empty());
}

TEST(DlgAutoRotationTest, TwoHundredEnsemblesEarlyStillRunToAMinuteAndGiveTheAngle)
{
    AlignmentRig rig;
    int secondsAfter200 = 0;       // looks at the bar with 200 ensembles in
    bool othersAfter200 = false;   // ... that showed anything but seconds
    std::string firstOther;
    std::int64_t started = 0;
    std::int64_t ended = 0;
    testsupport::RunInModalLoop([&] {
        // What the bar shows while the loop runs.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!rig.dialog.IsMeasuring())
                return;
            const int upper = rig.Bar()->maximum();
            if (rig.Accepted() >= CAutoRotationController::REQUIRED_ENSEMBLES) {
                ++secondsAfter200;
                // The last pass may show the full minute before the loop ends.
                if (!othersAfter200 && (upper != 60 || rig.Bar()->value() > 60)) {
                    othersAfter200 = true;
                    firstOther = std::to_string(rig.Accepted()) + " in, bar " + std::to_string(rig.Bar()->value()) +
                                 " of " + std::to_string(upper);
                }
            }
        });
        watch.start(1);
        started = rig.Now();
        testsupport::Click(rig.dialog, IDC_AR_START);
        ended = rig.Now();

        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS), "Measurement complete");
        EXPECT_TRUE(rig.Shows(IDB_STATUS_GREEN));
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_EA), "3.00");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STD_DEV), "1.00");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_X_VELOCITY), "0.188");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_Y_VELOCITY), "-3.595");
        for (const int id : kResultControls)
            EXPECT_TRUE(rig.dialog.IsDlgItemVisible(id)) << id;
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_START), "Start");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDOK), "Done");
        EXPECT_EQ(rig.Bar()->value(), rig.Bar()->maximum());
        EXPECT_FALSE(rig.dialog.GetSerialEns().IsOpen());
        testsupport::Click(rig.dialog, IDOK);
    });
    EXPECT_EQ(rig.dialog.DoModal(), IDOK);

    EXPECT_TRUE(rig.boxes.Texts().empty());
    EXPECT_GE(ended - started, CAutoRotationController::MEASUREMENT_MS);
    EXPECT_GT(rig.Accepted(), CAutoRotationController::REQUIRED_ENSEMBLES);
    EXPECT_DOUBLE_EQ(rig.dialog.m_dMeasuredEA, 3.0);
    // The ensembles came faster than the minute ran: the bar showed the
    // seconds once 200 had come.
    EXPECT_GT(secondsAfter200, 0);
    EXPECT_FALSE(othersAfter200) << firstOther;

    const std::vector<std::string> commands = rig.instrument.Commands();
    ASSERT_GT(commands.size(), 9u);
    EXPECT_THAT(std::vector<std::string>(commands.begin(), commands.begin() + 9),
                ElementsAre("CR1", "EX01100", "CF01110", "EA0", "BK2", "BP1", "WP0", "TP00:00.00", "CS"));
}

TEST(DlgAutoRotationTest, TheTwoHundredthAfterAMinuteCompletesAtOnceAndSaveStoresTheAngle)
{
    AlignmentRig rig(350); // 200 ensembles take longer than a minute
    std::int64_t started = 0;
    std::int64_t ended = 0;
    int looks = 0;
    bool otherThanEnsembles = false;
    testsupport::RunInModalLoop([&] {
        // The ensembles lag behind the minute: the bar counts them.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!rig.dialog.IsMeasuring())
                return;
            ++looks;
            otherThanEnsembles = otherThanEnsembles || rig.Bar()->maximum() != 200 ||
                                 rig.Bar()->value() != rig.Accepted();
        });
        watch.start(1);
        started = rig.Now();
        testsupport::Click(rig.dialog, IDC_AR_START);
        ended = rig.Now();
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS), "Measurement complete");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_MEASUREMENTS), "200");
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_EA), "3.00");
        testsupport::Click(rig.dialog, IDC_AR_SAVE);
        watch.stop();
        // The last "CS" of the measurement was answered after its end.
        ExpectASecondStartConfigures(rig);
        testsupport::Click(rig.dialog, IDOK);
    });
    rig.dialog.DoModal();
    EXPECT_GT(ended - started, CAutoRotationController::MEASUREMENT_MS);
    EXPECT_GT(looks, 0);
    EXPECT_FALSE(otherThanEnsembles);

    COptions saved;
    saved.LoadStartupConfig();
    EXPECT_TRUE(saved.EAOptionSource);
    EXPECT_DOUBLE_EQ(saved.AlignmentOffsetEA, 3.0);
}

TEST(DlgAutoRotationTest, TwelveSecondsWithoutAnAcceptedEnsembleFail)
{
    const struct {
        const char* what;
        bool silent;
        double knots;
        const char* lastWarning;
    } cases[] = {
        {"silent", true, kKnots, ""},
        {"4.9 knots", false, 4.9, "Warning - velocity < 5.00 knots. Data rejected"},
    };
    for (const auto& c : cases) {
        AlignmentRig rig;
        if (c.silent)
            rig.instrument.FailCommand("CS", [] {
                ReplyFault f(ReplyFault::Silence);
                f.times = -1;
                return f;
            }());
        const double knots = c.knots;
        rig.instrument.SetEnsembleSource([knots](DWORD n) {
            return testsupport::ShipMotionEnsemble(knots, 3.0).EnsembleNumber(n).Build();
        });
        std::string warning;
        std::int64_t started = 0;
        std::int64_t measuring = 0;
        std::int64_t ended = 0;
        testsupport::RunInModalLoop([&] {
            const auto warned =
                WhenTrue([&] { return rig.dialog.IsMeasuring() && !rig.dialog.GetControls().status.empty(); },
                         [&] { warning = rig.dialog.GetControls().status; });
            const auto begun = WhenTrue([&] { return rig.dialog.IsMeasuring(); }, [&] { measuring = rig.Now(); });
            started = rig.Now();
            testsupport::Click(rig.dialog, IDC_AR_START);
            ended = rig.Now();
            EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS), "Failed - There has been no data for 12 sec")
                << c.what;
            EXPECT_TRUE(rig.Shows(IDB_STATUS_RED)) << c.what;
            EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_START), "Start");
            EXPECT_EQ(rig.dialog.GetDlgItemText(IDOK), "Cancel");
            EXPECT_FALSE(rig.dialog.IsDlgItemVisible(IDC_AR_EA));
            EXPECT_FALSE(rig.dialog.GetSerialEns().IsOpen());
        });
        rig.dialog.DoModal();
        // Not before the twelve seconds from the Start, and well before the
        // minute of the measurement is over. The upper bound counts from the
        // first look at the running measurement, so that neither the
        // configuration nor a slow pass on a busy machine comes into it.
        EXPECT_GE(ended - started, CAutoRotationController::NO_DATA_MS) << c.what;
        ASSERT_GT(measuring, 0) << c.what;
        EXPECT_LT(ended - measuring,
                  (CAutoRotationController::NO_DATA_MS + CAutoRotationController::MEASUREMENT_MS) / 2)
            << c.what;
        if (!c.silent) {
            EXPECT_EQ(warning, c.lastWarning);
        }
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_MEASUREMENTS), "") << c.what;
    }
}

TEST(DlgAutoRotationTest, AConfigurationCommandRejectedShowsTheFailureBoxAndStartsNothing)
{
    AlignmentRig rig;
    rig.instrument.FailCommand("EX01100", ReplyFault::Err);
    testsupport::RunInModalLoop([&] {
        testsupport::Click(rig.dialog, IDC_AR_START);
        EXPECT_FALSE(rig.dialog.IsMeasuring());
        EXPECT_FALSE(rig.dialog.GetSerialEns().IsOpen());
        EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_START), "Start");
    });
    rig.dialog.DoModal();
    EXPECT_THAT(rig.boxes.Texts(),
                ElementsAre("EX01100 command failed while initializing ADCP\n\nThe ADCP returned an error message"));
    EXPECT_THAT(rig.instrument.Commands(), ElementsAre("CR1", "EX01100"));
}

TEST(DlgAutoRotationTest, StopOkAndTheCloseBoxEndTheLoopAndCloseThePort)
{
    enum class Action { Stop, Ok, CloseBox };
    for (const Action action : {Action::Stop, Action::Ok, Action::CloseBox}) {
        AlignmentRig rig;
        testsupport::RunInModalLoop([&] {
            const auto watch = WhenTrue([&] { return rig.Accepted() >= 5; },
                                        [&] {
                                            if (action == Action::Stop)
                                                testsupport::Click(rig.dialog, IDC_AR_START);
                                            else if (action == Action::Ok)
                                                testsupport::Click(rig.dialog, IDOK);
                                            else
                                                rig.dialog.GetWidget()->close();
                                        });
            testsupport::Click(rig.dialog, IDC_AR_START);
            // The loop has ended; the dialog's window is still there.
            EXPECT_FALSE(rig.dialog.IsMeasuring());
            EXPECT_FALSE(rig.dialog.GetSerialEns().IsOpen());
            EXPECT_NE(rig.dialog.GetSafeHwnd(), nullptr);
            EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_START), "Start");
            EXPECT_FALSE(rig.dialog.IsDlgItemVisible(IDC_AR_EA));
            if (action == Action::Stop) {
                EXPECT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS),
                          "The user stopped the measurement before completion");
                EXPECT_TRUE(rig.Shows(IDB_STATUS_RED));
                EXPECT_TRUE(rig.dialog.GetWidget()->isVisible());
                testsupport::Click(rig.dialog, IDOK);
            }
        });
        EXPECT_EQ(rig.dialog.DoModal(), action == Action::CloseBox ? IDCANCEL : IDOK);
        EXPECT_LT(rig.Accepted(), CAutoRotationController::REQUIRED_ENSEMBLES);
    }
}

TEST(DlgAutoRotationTest, ASecondStartAfterAStopConfiguresAgain)
{
    AlignmentRig rig(400);
    testsupport::RunInModalLoop([&] {
        const auto stop = WhenTrue([&] { return rig.Accepted() >= 3; },
                                   [&] { testsupport::Click(rig.dialog, IDC_AR_START); });
        testsupport::Click(rig.dialog, IDC_AR_START);
        ASSERT_EQ(rig.dialog.GetDlgItemText(IDC_AR_STATUS), "The user stopped the measurement before completion");
        ExpectASecondStartConfigures(rig);
        testsupport::Click(rig.dialog, IDOK);
    });
    rig.dialog.DoModal();
}

TEST(DlgAutoRotationTest, CancelWhileStartHandsOnTheWaitingEventsConfiguresNothing)
{
    AlignmentRig rig;
    testsupport::RunInModalLoop([&] {
        // Waiting already when Start is clicked: button 1, which reads
        // "Cancel" then.
        QTimer::singleShot(0, [&] { testsupport::Click(rig.dialog, IDOK); });
        testsupport::Click(rig.dialog, IDC_AR_START);
        EXPECT_FALSE(rig.dialog.IsMeasuring());
        EXPECT_FALSE(rig.dialog.GetSerialEns().IsOpen());
    });
    EXPECT_EQ(rig.dialog.DoModal(), IDOK);
    EXPECT_TRUE(rig.instrument.Commands().empty());
}

TEST(DlgAutoRotationTest, TheProgramsEndDuringAMeasurementEndsTheLoopAndClosesThePort)
{
    AlignmentRig rig;
    CWinApp app;
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    app.m_pMainWnd = &frame;
    bool loopEnded = false;
    bool portOpenAfterLoop = true;
    QTimer::singleShot(0, [&] {
        testsupport::RunInModalLoop([&] {
            const auto watch = WhenTrue([&] { return rig.Accepted() >= 3; }, [&] { frame.DestroyWindow(); });
            testsupport::Click(rig.dialog, IDC_AR_START);
            loopEnded = true;
            portOpenAfterLoop = rig.dialog.GetSerialEns().IsOpen();
        });
        rig.dialog.DoModal();
    });
    // The main window's end quits the event loops, this one included (which
    // also clears the quit for the tests after this one).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(loopEnded);
    EXPECT_FALSE(portOpenAfterLoop);
    EXPECT_FALSE(rig.dialog.IsMeasuring());
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}
