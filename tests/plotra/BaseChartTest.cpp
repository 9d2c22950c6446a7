/*
 * Drives a chart through creation, commands, keys, mouse drags, copying, printing and destruction,
 * and checks what each leaves behind. A test gets its chart from Make, acts on it with window
 * messages or Qt events, then reads axis ranges, component rectangles or recorded calls. Component
 * rectangles are read after a paint, a copy or a print, since that is when the chart is laid out.
 * The factory's log and failure setting and the static counters of TestChart outlive a single
 * chart, so loops that make several charts reset them or count on the total.
 */
#include "plotra/BaseChart.h"

#include "platform/MessageTarget.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdIds.h"
#include "plotra/ChartFactory.h"
#include "platform/ui/Desktop.h"
#include "plotra/Resource.h"
#include "tests/plotra/TestChart.h"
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

using testsupport::TestChart;

using Calls = std::vector<std::string>;

// The two ends of an axis, compared exactly. The scroll and zoom cases use ends such as 25 or -50,
// which a double holds without rounding, so no tolerance is needed.
struct Range {
    double min, max;
    bool operator==(const Range&) const = default;
};

// GoogleTest finds this operator through the argument's type and prints a failed comparison as
// 25..125 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Range& r) { return os << r.min << ".." << r.max; }

Range RangeOf(Plotra::IAxis* axis) { return Range{axis->GetMin(), axis->GetMax()}; }

// Adds the simulated user input to the shared chart fixture. The helpers are static and act on the
// chart they are given, so a test can use them on each chart it makes.
class BaseChartTest : public testsupport::ChartTest {
protected:
    // What a user does on the chart's widget.
    static void Key(CWnd& chart, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack
        // and the chart has handled the key when this returns.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(chart.GetWidget(), &press);
    }
    // A drag with the left button from `from` over `via` to `to`: the moves
    // and the release wait in the queue for the drag's own loop.
    static void Drag(CWnd& chart, QPoint from, std::vector<QPoint> via, Qt::KeyboardModifiers modifiers)
    {
        QWidget* w = chart.GetWidget();
        // Posted events must come from the heap, because Qt's queue owns them and deletes them
        // after delivery.
        for (QPoint p : via)
            QApplication::postEvent(w, new QMouseEvent(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton,
                                                       Qt::LeftButton, modifiers));
        // With no points in between, the release comes where the press was, which makes the
        // gesture a plain click.
        const QPoint end = via.empty() ? from : via.back();
        QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, end, w->mapToGlobal(end),
                                                   Qt::LeftButton, Qt::NoButton, modifiers));
        // The press goes last and synchronously: a drag loop started inside its handler finds the
        // moves and the release already queued. Sent first, it would wait for events that nobody
        // has posted yet.
        QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(w, &press);
        // When the press starts no drag loop, the moves and the release are still queued.
        // Delivering them here keeps them from leaking into the next gesture.
        QApplication::sendPostedEvents(w);
    }
    // Every text around the plot hidden: the plot takes the whole page.
    static void HideTexts(TestChart* chart)
    {
        for (int o = 0; o < 2; ++o)
            for (int ds = 0; ds < 2; ++ds) {
                // A chart with one data set returns null for the labels and values of set 1, hence
                // the checks. The title is made with either number of sets and needs none.
                if (Plotra::ITextComponent* label = chart->GetAxisLabel(o, ds))
                    label->SetVisible(false);
                if (Plotra::IAxisValuesText* values = chart->GetAxisValuesText(o, ds))
                    values->SetVisible(false);
            }
        chart->GetTitle()->SetVisible(false);
    }
};

TEST_F(BaseChartTest, IsMadeAsAChildWithItsComponentsInOrder)
{
    struct Case {
        int twoDataSets;
        Calls made;
    };
    // The expected factory log in order of creation; comparing the vectors checks the order as
    // well as the entries. The entries for the second set follow the complete first set, and the
    // title comes last in both lists.
    const Calls one = {"PlotArea 8509", "Values 8501 at 2 of 0,0", "Values 8503 at 4 of 1,0", "Text 8505 at 2",
                       "Vertical 8507 at 4"};
    Calls two = one;
    two.insert(two.end(),
               {"Values 8502 at 6 of 0,1", "Values 8504 at 0 of 1,1", "Text 8506 at 6", "Vertical 8508 at 0"});
    Calls oneWithTitle = one, twoWithTitle = two;
    oneWithTitle.push_back("Text 8500 at 7");
    twoWithTitle.push_back("Text 8500 at 7");
    for (const Case& c : {Case{0, oneWithTitle}, Case{2, oneWithTitle}, Case{1, twoWithTitle}}) {
        SCOPED_TRACE(c.twoDataSets);
        // The factory keeps appending to its log, so without this the second pass would also see
        // the components of the first.
        m_factory.made.clear();
        TestChart* chart = Make(c.twoDataSets);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(m_factory.made, c.made) << "only the value 1 adds the second set";
        EXPECT_TRUE(IsWindow(chart->GetHwnd()));
        EXPECT_EQ(chart->GetDlgCtrlID(), 5u);
        EXPECT_EQ(chart->GetWidget()->parentWidget(), m_parent.GetWidget());
        EXPECT_EQ(chart->GetWidget()->geometry(), QRect(10, 10, 400, 300));
        EXPECT_TRUE(chart->IsWindowVisible());
        EXPECT_EQ(chart->GetComponents().size(), c.made.size());
        EXPECT_EQ(chart->GetAxisLabel(1, 1) != nullptr, c.twoDataSets == 1);
        EXPECT_EQ(chart->GetPlotArea()->GetAxis(0, 1) != nullptr, c.twoDataSets == 1);
        // Index 2 is one past the last data set and must give null rather than read beyond the
        // array.
        EXPECT_EQ(chart->GetAxisValuesText(0, 2), nullptr);
        EXPECT_NE(chart->GetTitle(), nullptr);

        // The toolbar: hidden, id 2000, the 12 buttons and 2 separators,
        // then Properties; its tips are the library's strings.
        CToolBar_& bar = chart->GetToolBar();
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_EQ(bar.GetDlgCtrlID(), Plotra::IDC_CHART_TOOLBAR);
        // The count includes the separators, so the valid indices are 0 to 13 and Properties is at
        // 13. The assertion stops the test before a shorter bar is read past its end.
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
    // Each of the three passes destroyed its window, and each destruction must delete the chart
    // exactly once.
    EXPECT_EQ(TestChart::deleted, 3);
}

TEST_F(BaseChartTest, CommandsAndKeysScrollAndZoomByTheirFactors)
{
    // Where each command or key moves the X and the Y axes of a data set
    // from 0..100, with the axes in their normal direction.
    struct Case {
        const char* name;
        UINT command;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Range x, y;
        // The total over all axes of the chart. It is the same with one data set and with two,
        // although every axis reports to the same window.
        int notifications;
    };
    const Range all{0, 100};
    // A scroll moves by a quarter of the range: 0..100 becomes 25..125. Zooming keeps the centre
    // at 50 and halves or doubles the width: 25..75 or -50..150. Key_unknown marks the commands
    // that are tested without a key.
    const Case cases[] = {
        {"Scroll Right", Plotra::ID_SCROLL_RIGHT, Qt::Key_Right, Qt::NoModifier, {25, 125}, all, 1},
        {"Scroll Left", Plotra::ID_SCROLL_LEFT, Qt::Key_Left, Qt::NoModifier, {-25, 75}, all, 1},
        {"Scroll Up", Plotra::ID_SCROLL_UP, Qt::Key_Up, Qt::NoModifier, all, {25, 125}, 1},
        {"Scroll Down", Plotra::ID_SCROLL_DOWN, Qt::Key_Down, Qt::NoModifier, all, {-25, 75}, 1},
        {"Zoom X Out", Plotra::ID_ZOOM_X_OUT, Qt::Key_Right, Qt::ShiftModifier, {-50, 150}, all, 1},
        {"Zoom X In", Plotra::ID_ZOOM_X_IN, Qt::Key_Left, Qt::ShiftModifier, {25, 75}, all, 1},
        {"Zoom Y Out", Plotra::ID_ZOOM_Y_OUT, Qt::Key_Down, Qt::ShiftModifier, all, {-50, 150}, 1},
        {"Zoom Y In", Plotra::ID_ZOOM_Y_IN, Qt::Key_Up, Qt::ShiftModifier, all, {25, 75}, 1},
        {"Zoom In", Plotra::ID_ZOOM_IN, Qt::Key_unknown, Qt::NoModifier, {25, 75}, {25, 75}, 3},
        {"Zoom Out", Plotra::ID_ZOOM_OUT, Qt::Key_unknown, Qt::NoModifier, {-50, 150}, {-50, 150}, 3},
    };
    // A reversed axis scrolls the other way on the screen's terms.
    const auto reversed = [](Range r) { return r.min == 25 && r.max == 125   ? Range{-25, 75}
                                               : r.min == -25 && r.max == 75 ? Range{25, 125}
                                                                             : r; };
    // Every combination gets a fresh chart starting at 0..100: ten cases by command and eight by
    // key, for two directions and two numbers of data sets, 72 charts in all.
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
                    // A new window for each pass, so the count of messages starts at zero. The
                    // chart is destroyed at the end of the pass while this window still exists.
                    testsupport::RangeWindow host;
                    for (int ds = 0; ds <= twoDataSets; ++ds)
                        for (int o = 0; o < 2; ++o) {
                            Axis(chart, o, ds)->SetNormalDirection(normal);
                            Axis(chart, o, ds)->SetNotifyWindow(host.GetSafeHwnd());
                        }
                    if (byKey)
                        Key(*chart, c.key, c.modifiers);
                    else
                        chart->SendMessage(WM_COMMAND, c.command);
                    for (int ds = 0; ds <= twoDataSets; ++ds) {
                        // For a reversed axis the two scroll results change places, while the zoom
                        // results stay as they are because they are symmetric about the centre.
                        EXPECT_EQ(RangeOf(Axis(chart, 0, ds)), normal ? c.x : reversed(c.x)) << "X of set " << ds;
                        EXPECT_EQ(RangeOf(Axis(chart, 1, ds)), normal ? c.y : reversed(c.y)) << "Y of set " << ds;
                    }
                    EXPECT_EQ(host.received.size(), static_cast<std::size_t>(c.notifications))
                        << "one message a notice to a window of both axes";
                    chart->DestroyWindow();
                }
            }
        }
    }
    // Zoom To Data takes the ranges of the data sets that have data.
    TestChart* chart = Make(1);
    testsupport::RangeWindow host;
    Axis(chart, 0, 0)->SetNotifyWindow(host.GetSafeHwnd());
    // The four numbers are X from -3 to 7 and Y from 10 to 20, as the checks below show. Only set
    // 0 gets data.
    chart->data.range = testsupport::RangeData::Range{-3, 7, 10, 20};
    chart->SendMessage(WM_COMMAND, Plotra::ID_ZOOM_TO_DATA);
    EXPECT_EQ(RangeOf(Axis(chart, 0, 0)), (Range{-3, 7}));
    EXPECT_EQ(RangeOf(Axis(chart, 1, 0)), (Range{10, 20}));
    EXPECT_EQ(RangeOf(Axis(chart, 0, 1)), (Range{0, 100})) << "data set 1 has no data";
    // Only the X axis was given the window, yet its single message carries both axes, X first and
    // Y second.
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].first, chart->GetPlotArea()->GetAxis(0, 0));
    EXPECT_EQ(host.received[0].second, chart->GetPlotArea()->GetAxis(1, 0));
}

TEST_F(BaseChartTest, CtrlDragZoomsToTheBandAndEscZoomsBack)
{
    for (int twoDataSets : {0, 1}) {
        SCOPED_TRACE(twoDataSets);
        TestChart* chart = Make(twoDataSets);
        ASSERT_NE(chart, nullptr);
        testsupport::RangeWindow host;
        Axis(chart, 0, 0)->SetNotifyWindow(host.GetSafeHwnd());
        // Grabbing renders the widget, and this first paint lays out the components. The plot's
        // rectangle is of no use before it.
        chart->GetWidget()->grab();
        const RECT plot = *chart->GetPlotAreaObject()->GetRect();
        ASSERT_GT(plot.right - plot.left, 100) << "laid out by the first paint";
        const LONG w = plot.right - plot.left, h = plot.bottom - plot.top;

        // Right to left and beyond the plot: normalised and kept inside.
        const int band[4] = {plot.left + w / 4, plot.top + h / 2, plot.left + 3 * w / 4, plot.bottom};
        double vx[2], vy[2];
        // The Y pixels are listed bottom first, because pixels grow downward and values upward;
        // vy[0] is then the lower value. The conversion has to run before the drag, which changes
        // the axes it relies on.
        const int px[2] = {band[0], band[2]}, py[2] = {band[3], band[1]};
        Axis(chart, 0, 0)->PixelsToValues(px, vx, 2);
        Axis(chart, 1, 0)->PixelsToValues(py, vy, 2);
        // The drag starts at the band's right edge, moves a little, and ends 200 pixels below the
        // plot. The expected band stops at the plot's bottom, so the overshoot must be cut off.
        Drag(*chart, QPoint(band[2], band[1]), {QPoint(band[2] - 20, band[1] + 10), QPoint(band[0], plot.bottom + 200)},
             Qt::ControlModifier);
        for (int ds = 0; ds <= twoDataSets; ++ds) {
            // The values were computed from set 0 but hold for set 1 too, since both sets started
            // at 0..100.
            EXPECT_EQ(RangeOf(Axis(chart, 0, ds)), (Range{vx[0], vx[1]}));
            EXPECT_EQ(RangeOf(Axis(chart, 1, ds)), (Range{vy[0], vy[1]}));
            EXPECT_TRUE(Axis(chart, 0, ds)->HasZoomHistory()) << "a remembered zoom";
        }
        EXPECT_TRUE(host.received.empty()) << "a rubber-band zoom notifies nobody";

        Key(*chart, Qt::Key_Escape);
        for (int ds = 0; ds <= twoDataSets; ++ds) {
            EXPECT_EQ(RangeOf(Axis(chart, 0, ds)), (Range{0, 100}));
            EXPECT_EQ(RangeOf(Axis(chart, 1, ds)), (Range{0, 100}));
            // Going back uses up the remembered zoom, so one drag is undone by one Esc and nothing
            // is left over.
            EXPECT_FALSE(Axis(chart, 1, ds)->HasZoomHistory());
        }
        // A range set this way adds no history, so the next Esc has nothing to return to and must
        // leave 5..6 alone.
        Axis(chart, 0, 0)->SetRange(5, 6, false);
        Key(*chart, Qt::Key_Escape);
        EXPECT_EQ(RangeOf(Axis(chart, 0, 0)), (Range{5, 6})) << "an empty history changes nothing";
        Axis(chart, 0, 0)->SetRange(0, 100, false);

        // No band: straight, without Ctrl, from outside the plot, unmoved.
        const QPoint inside(plot.left + 10, plot.top + 10);
        // Four gestures that must not zoom: a level drag whose band has no height, a drag without
        // Ctrl, one that starts 5 pixels outside the plot, and a click without a move.
        Drag(*chart, inside, {inside + QPoint(100, 0)}, Qt::ControlModifier);
        Drag(*chart, inside, {inside + QPoint(100, 100)}, Qt::NoModifier);
        Drag(*chart, QPoint(plot.left - 5, plot.top - 5), {inside + QPoint(100, 100)}, Qt::ControlModifier);
        Drag(*chart, inside, {}, Qt::ControlModifier);
        // One check after all four is enough: a zoom by any of them would have changed the ranges
        // and left a history entry.
        EXPECT_EQ(RangeOf(Axis(chart, 0, 0)), (Range{0, 100}));
        EXPECT_EQ(RangeOf(Axis(chart, 1, 0)), (Range{0, 100}));
        EXPECT_FALSE(Axis(chart, 0, 0)->HasZoomHistory());
        // Qt's focusWidget names the child that last took the focus even when the window is not
        // active, so this works without a real desktop focus.
        EXPECT_EQ(m_parent.GetWidget()->focusWidget(), chart->GetWidget()) << "a click gives the chart the keyboard";
        chart->DestroyWindow();
    }
}

TEST_F(BaseChartTest, ToolbarToggleTooltipAndBadValue)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    // With the texts hidden the plot fills the page, so its rectangle shows directly how much room
    // the toolbar takes.
    HideTexts(chart);
    EXPECT_EQ(chart->GetContextMenuIndex(chart->GetToolBar().IsWindowVisible()), 0);
    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    EXPECT_TRUE(chart->GetToolBar().IsWindowVisible());
    EXPECT_TRUE(chart->IsToolBarVisible());
    EXPECT_TRUE(chart->LayoutInvalid());
    EXPECT_EQ(chart->GetContextMenuIndex(chart->GetToolBar().IsWindowVisible()), 1);
    // Toggling only marks the layout as invalid; this paint makes the new one that the rectangles
    // below come from.
    chart->GetWidget()->grab();
    RECT bar;
    chart->GetToolBar().GetClientRect(&bar);
    EXPECT_EQ(bar.right, 400) << "the toolbar spans the chart";
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    EXPECT_EQ(plot, (RECT{0, bar.bottom, 400, 300})) << "the page starts below it";

    // A button's click is the chart's command.
    chart->GetToolBar().PressButton(0);
    // Button 0 is Scroll Left, so 0..100 moves back by a quarter of its width.
    EXPECT_EQ(RangeOf(Axis(chart, 0, 0)), (Range{-25, 75}));

    // The tooltip tells the values under the mouse in the plot.
    EXPECT_EQ(chart->GetToolTip().GetToolRect(chart, 1), plot);
    // The plot is 400 pixels wide and X now runs from -25 to 75, so 100 pixels from the left is
    // -25 + 100 * 100 / 400 = 0. The bottom edge is the lower end of Y, also 0.
    chart->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(plot.left + 100, plot.bottom));
    EXPECT_EQ(chart->GetToolTip().GetText(chart, 1), "x = 0.000000, y = 0.000000");

    // The bad value: a change repaints the plot, the same value does not.
    EXPECT_EQ(chart->GetBadValue(), -32768.0);
    // Drops the repaints recorded so far, so that what follows is due to SetBadValue alone.
    chart->ForgetRequests();
    chart->SetBadValue(-32768.0);
    EXPECT_TRUE(chart->repaints.empty());
    chart->SetBadValue(-9999.0);
    EXPECT_EQ(chart->GetBadValue(), -9999.0);
    // Exactly one request, for the plot's rectangle and not for the whole client area.
    EXPECT_EQ(chart->repaints, std::vector<RECT>{plot});

    chart->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
    EXPECT_FALSE(chart->GetToolBar().IsWindowVisible());
    EXPECT_FALSE(chart->IsToolBarVisible());
}

TEST_F(BaseChartTest, CopyPutsAPictureOfTheClientAreaOnTheClipboard)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    chart->GetTitle()->SetText("Test chart");
    // Empties the clipboard first, so an image left there earlier cannot pass for the chart's
    // copy.
    QApplication::clipboard()->clear();
    chart->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 300));
    const RECT plot = *chart->GetPlotAreaObject()->GetRect();
    // The corner lies outside the plot and the title's text, so its colour serves as the blank
    // background for the checks below.
    const QRgb window = image.pixel(0, 0);
    // A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the colour is taken
    // apart and packed again before comparing.
    const COLORREF frame = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(image.pixel(plot.left, plot.top + 5), qRgb(GetRValue(frame), GetGValue(frame), GetBValue(frame)))
        << "the plot's frame";
    EXPECT_EQ(image.pixel(plot.left + 5, plot.top + 5), window) << "no background of its own";
    // The title's strip above the plot carries its text.
    const RECT title = *static_cast<Plotra::CTextComponent*>(chart->Title())->GetRect();
    // Any pixel that differs from the background counts as text, which keeps the check independent
    // of the font and its smoothing.
    bool inked = false;
    for (int y = title.top; y < title.bottom; ++y)
        for (int x = title.left; x < title.right; ++x)
            inked = inked || image.pixel(x, y) != window;
    EXPECT_TRUE(inked);
}

TEST_F(BaseChartTest, PrintingLaysOutForThePageThenAgainForTheScreen)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    HideTexts(chart);
    // A page of 5100 by 6900 dots, of which 4800 by 6600 can be printed: 150 dots are lost on each
    // side, as 150 + 4800 + 150 = 5100.
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.horzRes = 4800;
    caps.vertRes = 6600;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.physicalWidth = 5100;
    caps.physicalHeight = 6900;
    caps.physicalOffsetX = 150;
    caps.physicalOffsetY = 150;
    testsupport::RecordingDC printer(caps, true);
    // Margins are in thousandths of an inch, in the order left, top, right, bottom. At 600 dots
    // per inch 1000 is 600 dots and 500 is 300, measured from the paper's edge; less the offset of
    // 150, the plot runs from 450,150 to 4350,6450.
    const RECT margins{1000, 500, 1000, 500};
    EXPECT_EQ(chart->GetPageCount(&printer, &margins), 1);
    // Page 3 is asked for although the count is 1, and the chart is laid out and drawn all the
    // same.
    chart->PrintPage(&printer, 3, &margins);
    // 600 dots per inch: one inch left and right, half an inch at the top
    // and the bottom, in the printable area's coordinates.
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{600 - 150, 300 - 150, 5100 - 600 - 150, 6900 - 300 - 150}));
    EXPECT_FALSE(printer.Calls(testsupport::DrawKind::Line).empty()) << "the plot drawn on the page";
    // The rectangles are now in printer dots, so the layout must stay invalid until a paint makes
    // one for the screen.
    EXPECT_TRUE(chart->LayoutInvalid());

    // Without margins the plot takes the whole printable area, with no offset to subtract.
    chart->PrintPageHdc(printer.GetSafeHdc(), 1, nullptr);
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{0, 0, 4800, 6600})) << "the handle is wrapped as printing";

    chart->GetWidget()->grab();
    EXPECT_EQ(*chart->GetPlotAreaObject()->GetRect(), (RECT{0, 0, 400, 300}));
}

TEST_F(BaseChartTest, DestroyingTheParentDeletesTheChartOnce)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    // The handle is copied now because the chart pointer dangles once the parent is destroyed;
    // afterwards only the handle and the static counter may be used.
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
    // A chart with one data set has six components, the title last, so these values try a failure
    // at the start, in the middle and at the very end of the creation.
    for (int failAt : {1, 3, 6}) {
        SCOPED_TRACE(failAt);
        // The counter is static and would otherwise add up over the passes.
        TestChart::deleted = 0;
        m_factory.failAt = failAt;
        EXPECT_EQ(Make(), nullptr);
        EXPECT_EQ(TestChart::deleted, 1);
        EXPECT_EQ(TestChart::alive, 0);
    }
    // Switched off so that the next null result comes from the absent factory and not from a
    // simulated failure.
    m_factory.failAt = 0;
    {
        // The setter returns the factory it replaces. That one has to be put back, because the
        // setting is shared beyond this block.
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
    // Declared before the environment override and so destroyed after it: the variable is restored
    // before the directory it points into goes away.
    testsupport::TempDir dir;
    testsupport::ScopedEnv file("OSTREL_REGISTRY_FILE", dir.File("reg.ini").c_str());
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    // Nothing is saved yet, so the default of 7 comes back. After saving, the default is 0, so a 3
    // can only be the stored value.
    EXPECT_EQ(PlotraApp().GetWindowProfileInt(chart, Plotra::IDS_CHART_LAST_PAGE, 7), 7);
    chart->SaveLastPropertyPage(3);
    EXPECT_EQ(PlotraApp().GetWindowProfileInt(chart, Plotra::IDS_CHART_LAST_PAGE, 0), 3);
    const std::string key = "Software\\Kv Instruments\\libplotra\\" + GetHostModuleTitle();
    // The value's name ends in the chart's control id, 5, so charts with different ids in one host
    // do not overwrite each other's page.
    EXPECT_EQ(RegGetInt(key, "Chart Properties Last Page 5", 0), 3u);
    EXPECT_EQ(GetHostModuleTitle(), "plotra_tests");
}

} // namespace
