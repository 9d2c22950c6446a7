/*
 * Puts a scroll view through size, scroll and draw requests and compares bars, client area,
 * position and drawing offset with hand-worked numbers. The fixture shows a 300 by 200 parent and
 * creates a 200 by 100 child view in it, and the expected values rest on that child size. Tests
 * first set the total, page and line sizes, then scroll by message, bar, wheel or direct call. The
 * probe view logs size notifications and counts draws, since neither can be read back from the
 * view's geometry.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/support/gui/RecordingDC.h"

#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::RecordingDC;

class ProbeScrollView : public CScrollView {
public:
    // Oldest first, and it may already hold entries from creation, so a test clears it before
    // counting.
    std::vector<SIZE> sizes;
    int draws = 0;

    using CScrollView::OnMouseWheel;

protected:
    void OnDraw(CDC*) override { ++draws; }
    void OnSize(UINT type, int cx, int cy) override
    {
        sizes.push_back(SIZE{cx, cy});
        CScrollView::OnSize(type, cx, cy);
    }
    // The view is a fixture member, so its window's end must not free it; in MFC the base view
    // deletes itself here.
    void PostNcDestroy() override {}
};

class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent.GetWidget()->resize(300, 200);
        m_parent.GetWidget()->show();
        ASSERT_TRUE(m_view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, &m_parent, 1));
    }
    void TearDown() override
    {
        // The child goes first, while its parent window still exists.
        m_view.DestroyWindow();
        m_parent.DestroyWindow();
    }

    std::vector<QScrollBar*> ShownBars() const
    {
        std::vector<QScrollBar*> shown;
        // A bar's own hidden flag is read, because isVisible would also depend on its ancestors
        // being shown.
        for (QScrollBar* bar : m_view.GetWidget()->findChildren<QScrollBar*>())
            if (!bar->isHidden())
                shown.push_back(bar);
        return shown;
    }
    RECT Area() const
    {
        RECT area;
        m_view.GetClientArea(&area);
        return area;
    }

    testsupport::WidgetWnd m_parent;
    ProbeScrollView m_view;
};

TEST_F(ScrollViewTest, BarsShowOnlyForATotalLargerThanTheWindow)
{
    m_view.SetScrollSizes(MM_TEXT, SIZE{150, 80}, SIZE{150, 80}, SIZE{10, 10});
    EXPECT_TRUE(ShownBars().empty());
    EXPECT_EQ(Area(), (RECT{0, 0, 200, 100}));

    // Taller only: the vertical bar takes width, which the total still fits.
    m_view.sizes.clear();
    m_view.SetScrollSizes(MM_TEXT, SIZE{150, 400}, SIZE{}, SIZE{});
    ASSERT_EQ(ShownBars().size(), 1u);
    EXPECT_EQ(ShownBars()[0]->orientation(), Qt::Vertical);
    const RECT narrow = Area();
    EXPECT_LT(narrow.right, 200);
    EXPECT_EQ(narrow.bottom, 100);
    ASSERT_EQ(m_view.sizes.size(), 1u) << "the window hears of its smaller client area";
    EXPECT_EQ(m_view.sizes[0], (SIZE{narrow.right, 100}));
    // Zero sizes were passed above, so both are derived: 150 / 10 = 15 and 400 / 10 = 40.
    EXPECT_EQ(m_view.GetPageSize(), (SIZE{15, 40})) << "a tenth of the total";
    // Integer division drops the remainder: 15 / 10 gives 1.
    EXPECT_EQ(m_view.GetLineSize(), (SIZE{1, 4})) << "a tenth of the page";

    // A width that fits only without the vertical bar needs both.
    m_view.SetScrollSizes(MM_TEXT, SIZE{195, 400}, SIZE{}, SIZE{});
    // 195 fits in 200, but not in what the vertical bar leaves once that bar is wider than 5
    // pixels.
    EXPECT_EQ(ShownBars().size(), 2u);
}

TEST_F(ScrollViewTest, ScrollMessagesMoveByLinePageAndToTheEnds)
{
    m_view.SetScrollSizes(MM_TEXT, SIZE{600, 1000}, SIZE{150, 80}, SIZE{12, 17});
    const RECT area = Area();
    // The last position shows the end of the total at the window's edge. It is computed from the
    // measured area because bar thickness depends on the widget style.
    const LONG lastY = 1000 - (area.bottom - area.top);
    const LONG lastX = 600 - (area.right - area.left);
    struct Step {
        UINT msg;
        UINT code;
        UINT thumb;
        POINT expected;
    };
    // Each step starts where the one before ended, so the order matters: 0 + 17 = 17, + 80 = 97, -
    // 17 = 80, - 80 = 0. Moves past either end stay at that end, and a move on one axis keeps the
    // other.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 0, {0, 17}},
        {WM_VSCROLL, SB_PAGEDOWN, 0, {0, 97}},
        {WM_VSCROLL, SB_LINEUP, 0, {0, 80}},
        {WM_VSCROLL, SB_PAGEUP, 0, {0, 0}},
        {WM_VSCROLL, SB_LINEUP, 0, {0, 0}},
        {WM_VSCROLL, SB_BOTTOM, 0, {0, lastY}},
        {WM_VSCROLL, SB_LINEDOWN, 0, {0, lastY}},
        {WM_VSCROLL, SB_THUMBTRACK, 300, {0, 300}},
        {WM_HSCROLL, SB_LINERIGHT, 0, {12, 300}},
        {WM_HSCROLL, SB_PAGERIGHT, 0, {162, 300}},
        {WM_HSCROLL, SB_RIGHT, 0, {lastX, 300}},
        {WM_HSCROLL, SB_LEFT, 0, {0, 300}},
        {WM_VSCROLL, SB_TOP, 0, {0, 0}},
    };
    for (const Step& s : steps) {
        m_view.SendMessage(s.msg, MAKEWPARAM(s.code, s.thumb), 0);
        EXPECT_EQ(m_view.GetScrollPosition(), s.expected) << s.msg << " " << s.code;
    }

    // The bars follow, and a drag on a bar scrolls.
    QScrollBar* vertical = nullptr;
    for (QScrollBar* bar : ShownBars())
        if (bar->orientation() == Qt::Vertical)
            vertical = bar;
    ASSERT_NE(vertical, nullptr);
    m_view.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(vertical->value(), 80);
    // Setting the value emits the same change signal as a drag, so the view must follow its bar.
    vertical->setValue(120);
    EXPECT_EQ(m_view.GetScrollPosition(), (POINT{0, 120}));

    // Three lines a notch of the wheel.
    EXPECT_TRUE(m_view.OnMouseWheel(0, -WHEEL_DELTA, CPoint(0, 0)));
    // 120 + 3 * 17 = 171; a negative delta scrolls down.
    EXPECT_EQ(m_view.GetScrollPosition(), (POINT{0, 171}));

    // A smaller total pulls the position back inside.
    m_view.SetScrollSizes(MM_TEXT, SIZE{100, 150}, SIZE{100, 80}, SIZE{10, 10});
    EXPECT_EQ(m_view.GetScrollPosition().x, 0);
    // With only the vertical bar the height stays 100, so 171 is cut to 150 - 100 = 50.
    EXPECT_EQ(m_view.GetScrollPosition().y, 150 - (Area().bottom - Area().top));
}

TEST_F(ScrollViewTest, OnlyAScreenContextIsMovedByTheScrollPosition)
{
    m_view.SetScrollSizes(MM_TEXT, SIZE{600, 1000}, SIZE{150, 80}, SIZE{12, 17});
    m_view.ScrollToPosition(POINT{24, 34});
    RecordingDC screen;
    m_view.OnPrepareDC(&screen);
    EXPECT_EQ(screen.GetViewportOrg(), (POINT{-24, -34}));
    RecordingDC printer(testsupport::RecordingScreenCaps(), true);
    m_view.OnPrepareDC(&printer);
    EXPECT_EQ(printer.GetViewportOrg(), (POINT{0, 0}));

    const int before = m_view.draws;
    m_view.UpdateWindow();
    m_view.ScrollToPosition(POINT{24, 51});
    // Painting may wait for the event loop, so the count is polled.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return m_view.draws > before; }));
}

} // namespace
