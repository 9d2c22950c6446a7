/*
 * These tests cover what the program relies on once Qt has started: number formatting in the C
 * locale and message boxes that can be called from different threads. PresenterRecorder takes the
 * place of the real box to show on which thread it appears and what the caller gets back. The last
 * test opens real Qt boxes and clicks them from a timer.
 */
#include "platform/ui/GuiMessageBox.h"
#include "platform/ui/WinApp.h"

#include "platform/Event.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using testsupport::ProcessEventsUntil;

namespace {

// Records the boxes the GUI thread would show, answering with a fixed button.
class PresenterRecorder {
public:
    explicit PresenterRecorder(int answer)
    {
        // The presenter captures this, so the recorder must outlive its installation; the
        // destructor puts the previous one back.
        m_previous = SetMessageBoxPresenter([this, answer](const std::string& text, const std::string&, UINT) {
            std::lock_guard lock(m_lock);
            m_texts.push_back(text);
            m_threads.push_back(std::this_thread::get_id());
            return answer;
        });
    }
    ~PresenterRecorder() { SetMessageBoxPresenter(std::move(m_previous)); }

    size_t Count()
    {
        std::lock_guard lock(m_lock);
        return m_texts.size();
    }

    // Guards both vectors, which grow together so that the same index in each means the same box.
    std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::vector<std::thread::id> m_threads;

private:
    MessageBoxPresenter m_previous;
};

} // namespace

TEST(GuiStartTest, NumbersKeepTheDecimalPointAfterQtStarted)
{
    // The binary runs under a UTF-8 locale, which Qt took for the whole
    // program; only the numeric category is back to "C".
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_NE(std::strstr(std::setlocale(LC_CTYPE, nullptr), "UTF-8"), nullptr);
    char text[32];
    // With a decimal comma this would print "3,25 0,5", and the sscanf below would stop at the
    // comma and read 12.
    std::snprintf(text, sizeof text, "%.2f %g", 3.25, 0.5);
    EXPECT_STREQ(text, "3.25 0.5");
    double value = 0;
    EXPECT_EQ(std::sscanf("12.75", "%lf", &value), 1);
    EXPECT_DOUBLE_EQ(value, 12.75);
}

TEST(GuiStartTest, MessageBoxFromAWorkerReturnsAtOnceAndShowsOnTheGuiThread)
{
    // IDNO differs from the IDYES expected in the worker, which shows that the worker does not get
    // the presenter's answer.
    PresenterRecorder shown(IDNO);
    int answer = 0;
    // Starts unset and stays set once signalled, so it does not matter whether the worker or the
    // wait comes first.
    CEvent returned(FALSE, TRUE);
    // The GUI thread is busy waiting for the worker, as it is while Stop runs.
    std::thread worker([&] {
        answer = AfxMessageBox("Port lost", MB_YESNO);
        returned.SetEvent();
    });
    const bool didReturn = returned.Lock(5000);
    // Counted before any events are processed: 0 means the box waited for the GUI thread instead
    // of appearing on the worker.
    const size_t shownMeanwhile = shown.Count();
    // A worker that did wait is let go here, so that the test fails rather than hangs.
    const bool presented = ProcessEventsUntil([&] { return shown.Count() == 1; });
    // The join comes before the first ASSERT, because returning early with a joinable thread would
    // terminate the program. It also makes reading answer free of a race.
    worker.join();
    ASSERT_TRUE(didReturn);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(shownMeanwhile, 0u);
    ASSERT_TRUE(presented);
    EXPECT_EQ(shown.m_texts[0], "Port lost");
    EXPECT_EQ(shown.m_threads[0], std::this_thread::get_id());
}

TEST(GuiStartTest, MessageBoxOnTheGuiThreadReturnsTheButtonChosen)
{
    // On the GUI thread the presenter is called directly, so its answer comes back without events
    // being processed.
    PresenterRecorder shown(IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(shown.Count(), 1u);
}

TEST(GuiStartTest, QtMessageBoxMapsButtonsAndAnswers)
{
    struct Case {
        UINT type;
        QMessageBox::StandardButton click;
        int answer;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Warning},
        {MB_RETRYCANCEL | MB_ICONSTOP, QMessageBox::Retry, IDRETRY, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Critical},
        {MB_YESNOCANCEL, QMessageBox::Yes, IDYES, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::NoIcon},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK, QMessageBox::Ok, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        QMessageBox::StandardButtons seenButtons;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenTitle;
        // ShowQtMessageBox blocks, so the click is queued beforehand and runs inside the box's own
        // event loop. The call returns before the loop body ends, which keeps the captured
        // references valid.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seenButtons = box->standardButtons();
                    seenIcon = box->icon();
                    seenTitle = box->windowTitle();
                    box->button(c.click)->click();
                }
            }
        });
        EXPECT_EQ(ShowQtMessageBox("text", "Ostrel test", c.type), c.answer) << c.type;
        EXPECT_EQ(seenButtons, c.buttons) << c.type;
        EXPECT_EQ(seenIcon, c.icon) << c.type;
        EXPECT_EQ(seenTitle, QStringLiteral("Ostrel test"));
    }
}
