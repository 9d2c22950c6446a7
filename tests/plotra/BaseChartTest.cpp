#include "plotra/BaseChart.h"

#include "platform/MessageTarget.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdIds.h"
#include "plotra/ChartFactory.h"
#include "plotra/Resource.h"
#include "tests/plotra/FakeComponents.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/support/gui/RecordingDC.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::FakeAxis;
using testsupport::TestChart;

using Calls = std::vector<std::string>;

class BaseChartTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent.GetWidget()->resize(480, 360);
        m_parent.GetWidget()->show();
        TestChart::deleted = 0;
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        EXPECT_EQ(TestChart::alive, 0);
    }

    TestChart* Make(int twoDataSets = 0)
    {
        const RECT rect{10, 10, 410, 310};
        return Plotra::CreateChart<TestChart>(&rect, m_parent.GetSafeHwnd(), 5, twoDataSets);
    }
    FakeAxis* Axis(int orientation, int dataSet) { return m_factory.plotArea->Axis(orientation, dataSet); }

    // What a user does on the chart's widget.
    static void Key(CWnd& chart, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(chart.GetWidget(), &press);
    }
    // A drag with the left button from `from` over `via` to `to`: the moves
    // and the release wait in the queue for the drag's own loop.
    static void Drag(CWnd& chart, QPoint from, std::vector<QPoint> via, Qt::KeyboardModifiers modifiers)
    {
        QWidget* w = chart.GetWidget();
        for (QPoint p : via)
            QApplication::postEvent(w, new QMouseEvent(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton,
                                                       Qt::LeftButton, modifiers));
        const QPoint end = via.empty() ? from : via.back();
        QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, end, w->mapToGlobal(end),
                                                   Qt::LeftButton, Qt::NoButton, modifiers));
        QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(w, &press);
        QApplication::sendPostedEvents(w);
    }

    testsupport::FakeComponentFactory m_factory;
    testsupport::WidgetWnd m_parent;
};

TEST_F(BaseChartTest, IsMadeAsAChildWithItsComponentsInOrder)
{
    struct Case {
        int twoDataSets;
        Calls made;
    };
    const Calls one = {"PlotArea 8509", "CreateAxes 0", "Values 8501 at 2 of 0,0", "Values 8503 at 4 of 1,0",
                       "Text 8505 at 2", "Vertical 8507 at 4"};
    Calls two = one;
    two.insert(two.end(), {"CreateAxes 1", "Values 8502 at 6 of 0,1", "Values 8504 at 0 of 1,1", "Text 8506 at 6",
                           "Vertical 8508 at 0"});
    Calls oneWithTitle = one, twoWithTitle = two;
    oneWithTitle.push_back("Text 8500 at 7");
    twoWithTitle.push_back("Text 8500 at 7");
    for (const Case& c : {Case{0, oneWithTitle}, Case{2, oneWithTitle}, Case{1, twoWithTitle}}) {
        SCOPED_TRACE(c.twoDataSets);
        m_factory.log.events.clear();
        TestChart* chart = Make(c.twoDataSets);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(m_factory.log.events, c.made) << "only the value 1 adds the second set";
        EXPECT_TRUE(IsWindow(chart->GetHwnd()));
        EXPECT_EQ(chart->GetDlgCtrlID(), 5u);
        EXPECT_EQ(chart->GetWidget()->parentWidget(), m_parent.GetWidget());
        EXPECT_EQ(chart->GetWidget()->geometry(), QRect(10, 10, 400, 300));
        EXPECT_TRUE(chart->IsWindowVisible());
        EXPECT_EQ(chart->GetComponents().size(), c.made.size() - (c.twoDataSets == 1 ? 2 : 1));
        EXPECT_EQ(chart->GetAxisLabel(1, 1) != nullptr, c.twoDataSets == 1);
        EXPECT_EQ(chart->GetAxisValuesText(0, 2), nullptr);
        EXPECT_NE(chart->GetTitle(), nullptr);

        // The toolbar: hidden, id 2000, the 12 buttons and 2 separators,
        // then Properties; its tips are the library's strings.
        CToolBar_& bar = chart->GetToolBar();
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_EQ(bar.GetDlgCtrlID(), Plotra::IDC_CHART_TOOLBAR);
        ASSERT_EQ(bar.GetButtonCount(), 14);
        TBBUTTON b;
        bar.GetButton(0, &b);
        EXPECT_EQ(b.idCommand, static_cast<int>(Plotra::ID_SCROLL_LEFT));
        bar.GetButton(13, &b);
        EXPECT_EQ(b.idCommand, static_cast<int>(Plotra::ID_SHOW_PROPERTIES));
        EXPECT_EQ(bar.GetButtonTip(0), "Scroll Left");
        EXPECT_EQ(bar.GetButtonTip(13), "Show Window Properties");
        chart->DestroyWindow();
    }
    EXPECT_EQ(TestChart::deleted, 3);
}

TEST_F(BaseChartTest, CommandsAndKeysScrollAndZoomByTheirFactors)
{
    // How each command or key moves the X and the Y axes of a data set,
    // with the axes in their normal direction.
    struct Case {
        const char* name;
        UINT command;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Calls x, y;
        int notifications;
    };
    const Case cases[] = {
        {"Scroll Right", Plotra::ID_SCROLL_RIGHT, Qt::Key_Right, Qt::NoModifier, {"Scroll 0.25"}, {}, 1},
        {"Scroll Left", Plotra::ID_SCROLL_LEFT, Qt::Key_Left, Qt::NoModifier, {"Scroll -0.25"}, {}, 1},
        {"Scroll Up", Plotra::ID_SCROLL_UP, Qt::Key_Up, Qt::NoModifier, {}, {"Scroll 0.25"}, 1},
        {"Scroll Down", Plotra::ID_SCROLL_DOWN, Qt::Key_Down, Qt::NoModifier, {}, {"Scroll -0.25"}, 1},
        {"Zoom X Out", Plotra::ID_ZOOM_X_OUT, Qt::Key_Right, Qt::ShiftModifier, {"Zoom 2"}, {}, 1},
        {"Zoom X In", Plotra::ID_ZOOM_X_IN, Qt::Key_Left, Qt::ShiftModifier, {"Zoom 0.5"}, {}, 1},
        {"Zoom Y Out", Plotra::ID_ZOOM_Y_OUT, Qt::Key_Down, Qt::ShiftModifier, {}, {"Zoom 2"}, 1},
        {"Zoom Y In", Plotra::ID_ZOOM_Y_IN, Qt::Key_Up, Qt::ShiftModifier, {}, {"Zoom 0.5"}, 1},
        {"Zoom In", Plotra::ID_ZOOM_IN, Qt::Key_unknown, Qt::NoModifier, {"Zoom 0.5"}, {"Zoom 0.5"}, 3},
        {"Zoom Out", Plotra::ID_ZOOM_OUT, Qt::Key_unknown, Qt::NoModifier, {"Zoom 2"}, {"Zoom 2"}, 3},
    };
    const auto reversed = [](const Calls& calls) {
        Calls out;
        for (const std::string& c : calls)
            out.push_back(c == "Scroll 0.25" ? "Scroll -0.25" : c == "Scroll -0.25" ? "Scroll 0.25" : c);
        return out;
    };
    for (int twoDataSets : {0, 1}) {
        for (bool normal : {true, false}) {
            for (bool byKey : {false, true}) {
                for (const Case& c : cases) {
                    if (byKey && c.key == Qt::Key_unknown)
                        continue;
                    SCOPED_TRACE(std::string(c.name) + (byKey ? " by key" : " by command") +
                                 (normal ? "" : ", reversed") + (twoDataSets ? ", two data sets" : ""));
                    TestChart* chart = Make(twoDataSets);
                    ASSERT_NE(chart, nullptr);
                    for (int ds = 0; ds <= twoDataSets; ++ds)
                        Axis(0, ds)->normal = Axis(1, ds)->normal = normal;
                    if (byKey)
                        Key(*chart, c.key, c.modifiers);
                    else
                        chart->SendMessage(WM_COMMAND, c.command);
                    const Calls x = normal ? c.x : reversed(c.x), y = normal ? c.y : reversed(c.y);
                    for (int ds = 0; ds <= twoDataSets; ++ds) {
                        EXPECT_EQ(Axis(0, ds)->calls, x) << "X of data set " << ds;
                        EXPECT_EQ(Axis(1, ds)->calls, y) << "Y of data set " << ds;
                    }
                    EXPECT_EQ(m_factory.plotArea->notifications, c.notifications);
                    chart->DestroyWindow();
                }
            }
        }
    }
    // The range moves as the factor says: a quarter of 0..100 to the left.
    TestChart* chart = Make();
    Key(*chart, Qt::Key_Left);
    EXPECT_EQ(Axis(0, 0)->min, -25.0);
    Key(*chart, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Axis(0, 0)->max - Axis(0, 0)->min, 50.0);
    chart->SendMessage(WM_COMMAND, Plotra::ID_ZOOM_TO_DATA);
    EXPECT_EQ(m_factory.plotArea->zoomToData, (std::vector<int>{0, 1}));
}

TEST_F(BaseChartTest, CtrlDragZoomsToTheBandAndEscZoomsBack)
{
    for (int twoDataSets : {0, 1}) {
        SCOPED_TRACE(twoDataSets);
        TestChart* chart = Make(twoDataSets);
        ASSERT_NE(chart, nullptr);
        chart->GetWidget()->grab();
        const RECT plot = *m_factory.plotArea->GetRect();
        ASSERT_EQ(plot, (RECT{20, 20, 380, 280})) << "laid out by the first paint";

        // Right to left and beyond the plot: normalised and kept inside.
        Drag(*chart, QPoint(300, 200), {QPoint(250, 150), QPoint(100, 500)}, Qt::ControlModifier);
        ASSERT_EQ(m_factory.plotArea->zoomRects.size(), 1u);
        EXPECT_EQ(m_factory.plotArea->zoomRects[0], (RECT{100, 200, 300, 280}));
        EXPECT_EQ(m_factory.plotArea->notifications, 0) << "a rubber-band zoom notifies nobody";
        EXPECT_EQ(Axis(0, 0)->min, 100.0);

        Key(*chart, Qt::Key_Escape);
        EXPECT_EQ(Axis(0, 0)->min, 0.0);
        EXPECT_EQ(Axis(1, 0)->max, 100.0);
        for (int ds = 0; ds <= twoDataSets; ++ds) {
            EXPECT_EQ(Axis(0, ds)->calls, Calls{"ZoomBack"});
            EXPECT_EQ(Axis(1, ds)->calls, Calls{"ZoomBack"});
        }
        Key(*chart, Qt::Key_Escape);
        EXPECT_EQ(Axis(0, 0)->min, 0.0) << "an empty history changes nothing";

        // No band: straight, without Ctrl, from outside the plot, unmoved.
        Drag(*chart, QPoint(100, 100), {QPoint(200, 100)}, Qt::ControlModifier);
        Drag(*chart, QPoint(100, 100), {QPoint(200, 200)}, Qt::NoModifier);
        Drag(*chart, QPoint(5, 5), {QPoint(200, 200)}, Qt::ControlModifier);
        Drag(*chart, QPoint(100, 100), {}, Qt::ControlModifier);
        EXPECT_EQ(m_factory.plotArea->zoomRects.size(), 1u);
        EXPECT_EQ(m_parent.GetWidget()->focusWidget(), chart->GetWidget()) << "a click gives the chart the keyboard";
        chart->DestroyWindow();
    }
}

TEST_F(BaseChartTest, ToolbarToggleTooltipAndBadValue)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetContextMenuIndex(chart->GetToolBar().IsWindowVisible()), 0);
    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    EXPECT_TRUE(chart->GetToolBar().IsWindowVisible());
    EXPECT_TRUE(chart->IsToolBarVisible());
    EXPECT_TRUE(chart->LayoutInvalid());
    EXPECT_EQ(chart->GetContextMenuIndex(chart->GetToolBar().IsWindowVisible()), 1);
    chart->GetWidget()->grab();
    RECT bar;
    chart->GetToolBar().GetClientRect(&bar);
    EXPECT_EQ(bar.right, 400) << "the toolbar spans the chart";
    ASSERT_FALSE(m_factory.plotArea->pages.empty());
    EXPECT_EQ(m_factory.plotArea->pages.back(), (RECT{0, bar.bottom, 400, 300})) << "the page starts below it";

    // A button's click is the chart's command.
    chart->GetToolBar().PressButton(0);
    EXPECT_EQ(Axis(0, 0)->calls, Calls{"Scroll -0.25"});

    // The tooltip tells the values under the mouse in the plot.
    EXPECT_EQ(chart->GetToolTip().GetToolRect(chart, 1), *m_factory.plotArea->GetRect());
    const RECT plot = *m_factory.plotArea->GetRect();
    chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(plot.left + 10, plot.top + 3));
    EXPECT_EQ(chart->GetToolTip().GetText(chart, 1), "x = 20.000000, y = 6.000000");

    // The bad value: a change repaints, the same value does not.
    EXPECT_EQ(chart->GetBadValue(), -32768.0);
    chart->SetBadValue(-32768.0);
    chart->SetBadValue(-9999.0);
    EXPECT_EQ(chart->GetBadValue(), -9999.0);

    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    EXPECT_FALSE(chart->GetToolBar().IsWindowVisible());
    EXPECT_FALSE(chart->IsToolBarVisible());
}

TEST_F(BaseChartTest, CopyPutsAPictureOfTheClientAreaOnTheClipboard)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    QApplication::clipboard()->clear();
    chart->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 300));
    const RECT plot = *m_factory.plotArea->GetRect();
    EXPECT_EQ(image.pixel(plot.left + 5, plot.top + 5), qRgb(230, 240, 255)) << "the plot drawn";
    EXPECT_EQ(image.pixel(plot.left, plot.top + 5), qRgb(0, 0, 0)) << "its frame";
}

TEST_F(BaseChartTest, PrintingLaysOutForThePageThenAgainForTheScreen)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.horzRes = 4800;
    caps.vertRes = 6600;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.physicalWidth = 5100;
    caps.physicalHeight = 6900;
    caps.physicalOffsetX = 150;
    caps.physicalOffsetY = 150;
    testsupport::RecordingDC printer(caps, true);
    const RECT margins{1000, 500, 1000, 500};
    EXPECT_EQ(chart->GetPageCount(&printer, &margins), 1);
    chart->PrintPage(&printer, 3, &margins);
    ASSERT_EQ(m_factory.plotArea->pages.size(), 1u);
    // 600 dots per inch: one inch left and right, half an inch at the top
    // and the bottom, in the printable area's coordinates.
    EXPECT_EQ(m_factory.plotArea->pages[0], (RECT{600 - 150, 300 - 150, 5100 - 600 - 150, 6900 - 300 - 150}));
    EXPECT_EQ(m_factory.plotArea->draws, 1);
    EXPECT_TRUE(chart->LayoutInvalid());

    chart->PrintPageHdc(printer.GetSafeHdc(), 1, nullptr);
    ASSERT_EQ(m_factory.plotArea->pages.size(), 2u);
    EXPECT_EQ(m_factory.plotArea->pages[1], (RECT{0, 0, 4800, 6600})) << "the handle is wrapped as printing";

    chart->GetWidget()->grab();
    ASSERT_EQ(m_factory.plotArea->pages.size(), 3u);
    EXPECT_EQ(m_factory.plotArea->pages[2], (RECT{0, 0, 400, 300}));
}

TEST_F(BaseChartTest, SettingsStreamWritesTheToolbarThenEveryComponentInOrder)
{
    struct Bytes : IStream {
        std::vector<BYTE> data;
        std::size_t at = 0;
        HRESULT Read(void* buffer, ULONG count, ULONG* done) override
        {
            const std::size_t n = std::min<std::size_t>(count, data.size() - at);
            std::memcpy(buffer, data.data() + at, n);
            at += n;
            if (done)
                *done = static_cast<ULONG>(n);
            return S_OK;
        }
        HRESULT Write(const void* buffer, ULONG count, ULONG*) override
        {
            data.insert(data.end(), static_cast<const BYTE*>(buffer), static_cast<const BYTE*>(buffer) + count);
            return S_OK;
        }
    };
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    Bytes stream;
    m_factory.log.events.clear();
    ASSERT_TRUE(chart->SaveSettings(&stream, 3));
    EXPECT_EQ(m_factory.log.events,
              (Calls{"Save 8509", "Save 8501", "Save 8503", "Save 8505", "Save 8507", "Save 8500"}));
    ASSERT_GE(stream.data.size(), 9u);
    EXPECT_EQ(std::vector<BYTE>(stream.data.begin(), stream.data.begin() + 9),
              (std::vector<BYTE>{3, 0, 0, 0, 3, 0, 0, 0, 1}));

    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    m_factory.log.events.clear();
    ASSERT_TRUE(chart->LoadSettings(&stream));
    EXPECT_TRUE(chart->GetToolBar().IsWindowVisible());
    EXPECT_EQ(m_factory.log.events.size(), 6u);

    Bytes other;
    other.data = {2, 0, 0, 0, 0, 0, 0, 0, 0};
    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    EXPECT_FALSE(chart->LoadSettings(&other));
    EXPECT_FALSE(chart->GetToolBar().IsWindowVisible()) << "another version changes nothing";
}

TEST_F(BaseChartTest, DestroyingTheParentDeletesTheChartOnce)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    const HWND hwnd = chart->GetHwnd();
    m_parent.DestroyWindow();
    EXPECT_EQ(TestChart::deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    // The handle stays retired: a new window never gets it.
    testsupport::WidgetWnd another;
    EXPECT_NE(another.GetSafeHwnd(), hwnd);
}

TEST_F(BaseChartTest, AChartThatCannotBeMadeIsDeletedOnce)
{
    for (int failAt : {1, 3, 6}) {
        SCOPED_TRACE(failAt);
        TestChart::deleted = 0;
        m_factory.failAt = failAt;
        m_factory.log.events.clear();
        EXPECT_EQ(Make(), nullptr);
        EXPECT_EQ(TestChart::deleted, 1);
        EXPECT_EQ(TestChart::alive, 0);
    }
    m_factory.failAt = 0;
    {
        Plotra::IComponentFactory* mine = Plotra::SetComponentFactory(nullptr);
        EXPECT_EQ(Make(), nullptr) << "no components, no chart";
        Plotra::SetComponentFactory(mine);
    }
    const RECT rect{0, 0, 10, 10};
    EXPECT_EQ(Plotra::CreateChart<TestChart>(&rect, nullptr, 1, 0), nullptr) << "no parent";
    EXPECT_EQ(TestChart::alive, 0);
}

TEST_F(BaseChartTest, LastPropertyPageIsKeptPerChartIdUnderTheHostsSection)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(PlotraApp().GetWindowProfileInt(chart, Plotra::IDS_CHART_LAST_PAGE, 7), 7);
    chart->SaveLastPropertyPage(3);
    EXPECT_EQ(PlotraApp().GetWindowProfileInt(chart, Plotra::IDS_CHART_LAST_PAGE, 0), 3);
    const std::string key = "Software\\Kv Instruments\\libplotra\\" + GetHostModuleTitle();
    EXPECT_EQ(RegGetInt(key, "Chart Properties Last Page 5", 0), 3u);
    EXPECT_EQ(GetHostModuleTitle(), "plotra_tests");
}

} // namespace
