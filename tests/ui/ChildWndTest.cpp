/*
 * Drives child windows through real Qt events and checks which handlers run, in what order and
 * with what values. A probe window logs its calls and keeps each mouse, wheel and key message as a
 * comparable record; flags on it make a handler destroy a window or pass input on. Tests create
 * probes in a shown host window, let the first paints pass where they would disturb the counts,
 * and then send events to the widget or let the event loop turn. Windows that delete themselves
 * count their deletions, so one too many or too few shows up. The last test takes a view through
 * the same creation and refusal.
 */
#include "platform/ui/Desktop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdIds.h"
#include "platform/ui/View.h"
#include "platform/ui/Wnd.h"
#include "tests/support/gui/GuiTest.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

namespace {

// The colour of the square that the probe paints, in the form PixelAt returns.
constexpr COLORREF kRed = RGB(255, 0, 0);
// 200 wide and 100 high; the sizes, client rectangles and paint rectangles expected below follow
// from it.
constexpr RECT kChildRect{20, 30, 220, 130};
constexpr UINT kChildId = 1234;

// A top-level window that child windows are made in.
class HostWnd : public CWnd {
public:
    void Create()
    {
        auto* widget = new QWidget;
        widget->resize(400, 300);
        AttachWidget(widget);
        widget->show();
    }
    int m_destroyed = 0;

protected:
    void OnDestroy() override { ++m_destroyed; }
};

// One record serves mouse, wheel and key messages alike. For a key, flags holds the key code and
// point.x the repeat and release bits. The shift and control states are asked from GetKeyState
// while the handler runs, so they test it apart from the message's own flags.
struct Input {
    UINT msg;
    UINT flags;
    POINT point;
    bool shift;
    bool control;

    // Compares all fields, which lets a test check a whole sequence of messages as one vector.
    friend bool operator==(const Input&, const Input&) = default;
};

// Records what reaches its handlers, in order.
class ProbeWnd : public CWnd {
public:
    ProbeWnd()
    {
        // Choosing this command in the probe's context menu raises the count.
        MapCommand(ID_FILE_NEW, [this] { ++m_commands; });
    }

    std::vector<std::string> m_log;
    std::vector<Input> m_inputs;
    std::vector<SIZE> m_sizes;
    int m_paints = 0;
    int m_erases = 0;
    // Copied during the paint, because GetPaintRect is empty again once the paint is over.
    RECT m_lastPaintRect{};
    // Stays -1 when the window is created without a parameter.
    int m_createParam = -1;
    CREATESTRUCT m_cs;
    // What OnCreate returns: 0 accepts the window, -1 refuses it and makes CreateEx fail.
    int m_createResult = 0;
    // Hands keys, and the wheel too, on to the default handling after recording them.
    bool m_passKeys = false;
    bool m_destroyOnClick = false;
    bool m_destroyOnKey = false;
    bool m_destroyOnPaint = false;
    // The window to destroy on a right click; it may be the probe's own ancestor.
    CWnd* m_destroyOnRightClick = nullptr;
    bool m_trackMenu = false;
    int m_commands = 0;
    // The other window of the latest focus change: the one losing the focus on a gain, the one
    // gaining it on a loss.
    CWnd* m_focusOther = nullptr;
    CPoint m_menuPoint;
    HWND m_menuWnd = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        m_log.push_back("create");
        m_cs = *cs;
        // A creation parameter, if there is one, has to point to an int in every test that uses
        // this class.
        if (cs->lpCreateParams)
            m_createParam = *static_cast<int*>(cs->lpCreateParams);
        return m_createResult;
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        EXPECT_EQ(type, SIZE_RESTORED);
        m_log.push_back("size");
        m_sizes.push_back(SIZE{cx, cy});
    }
    BOOL OnEraseBkgnd(CDC* dc) override
    {
        m_log.push_back("erase");
        ++m_erases;
        // The base class fills the background; the pixel checks outside the red square rely on
        // that.
        return CWnd::OnEraseBkgnd(dc);
    }
    void OnPaint() override
    {
        m_log.push_back("paint");
        ++m_paints;
        m_lastPaintRect = GetPaintRect();
        // The square covers pixels 10 to 29 both ways, so (29, 29) is its last red pixel and (30,
        // 30) already shows the background.
        if (QPainter* painter = GetPaintPainter())
            painter->fillRect(10, 10, 20, 20, Qt::red);
        // Comes last: a window that deletes itself is gone when DestroyWindow returns, so no
        // member may be touched after it.
        if (m_destroyOnPaint)
            DestroyWindow();
    }
    void OnMouseMove(UINT flags, CPoint point) override { Record(WM_MOUSEMOVE, flags, point); }
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        // Recorded before the destruction, since the object may no longer exist afterwards.
        Record(WM_LBUTTONDOWN, flags, point);
        if (m_destroyOnClick)
            DestroyWindow();
    }
    void OnLButtonUp(UINT flags, CPoint point) override { Record(WM_LBUTTONUP, flags, point); }
    void OnLButtonDblClk(UINT flags, CPoint point) override { Record(WM_LBUTTONDBLCLK, flags, point); }
    void OnRButtonDown(UINT flags, CPoint point) override
    {
        Record(WM_RBUTTONDOWN, flags, point);
        if (m_destroyOnRightClick)
            m_destroyOnRightClick->DestroyWindow();
    }
    void OnRButtonUp(UINT flags, CPoint point) override { Record(WM_RBUTTONUP, flags, point); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override
    {
        // Packs the message as WM_MOUSEWHEEL does, keys in the low word and the turn in the high
        // word. The cast to WORD keeps the sign of a backward turn out of the other bits: -120
        // becomes 0xFF88.
        Record(WM_MOUSEWHEEL, flags | (static_cast<UINT>(static_cast<WORD>(delta)) << 16), point);
        if (m_passKeys)
            return CWnd::OnMouseWheel(flags, delta, point);
        // TRUE says the wheel was handled, so the event is accepted and goes no further.
        return TRUE;
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override { RecordKey(WM_KEYDOWN, key, repeat, flags); }
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override { RecordKey(WM_KEYUP, key, repeat, flags); }
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags) override { RecordKey(WM_SYSKEYDOWN, key, repeat, flags); }
    void OnSetFocus(CWnd* old) override
    {
        m_log.push_back("setfocus");
        m_focusOther = old;
    }
    void OnKillFocus(CWnd* next) override
    {
        m_log.push_back("killfocus");
        m_focusOther = next;
    }
    void OnContextMenu(CWnd* wnd, CPoint point) override
    {
        m_log.push_back("contextmenu");
        // Kept as a handle, which can still be compared after the window object is gone.
        m_menuWnd = wnd ? wnd->GetSafeHwnd() : nullptr;
        m_menuPoint = point;
        if (!m_trackMenu)
            return;
        CMenu menu;
        // In a handler a failed assertion leaves only the handler; the test itself runs on.
        ASSERT_TRUE(menu.LoadMenu(128));
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        // Returns only when the popup has closed, so whatever picks an item has to run from the
        // event loop meanwhile.
        EXPECT_TRUE(popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this));
        // The command comes after the menu has closed.
        EXPECT_EQ(m_commands, 0);
        menu.DestroyMenu();
    }
    void OnDestroy() override { m_log.push_back("destroy"); }

private:
    void Record(UINT msg, UINT flags, CPoint point)
    {
        // GetKeyState gives a negative number while a key is held, as its top bit is then set.
        m_inputs.push_back(Input{msg, flags, point, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
    }
    void RecordKey(UINT msg, UINT key, UINT repeat, UINT flags)
    {
        // A held key arrives as separate messages, each with a repeat count of 1.
        EXPECT_EQ(repeat, 1u);
        // The key, and the repeat and release bits of the flags, in place of a point.
        Record(msg, key, CPoint(static_cast<LONG>(flags & 0xC000), 0));
        // Default has to come before DestroyWindow, as it works on a window that still exists.
        // With both flags set, the key goes on to the parent when this window is already gone.
        if (m_passKeys)
            Default();
        if (m_destroyOnKey)
            DestroyWindow();
    }
};

// Counts its deletions: a window that owns itself.
class SelfDeletingWnd : public ProbeWnd {
public:
    // The counter lies outside the object, because it is read after the object has been deleted.
    explicit SelfDeletingWnd(int* deleted) : m_deleted(deleted) {}
    ~SelfDeletingWnd() override { ++*m_deleted; }

protected:
    // The window frees itself at the end of its destruction, so it has to be made with new and the
    // test must not delete it or use it afterwards.
    void PostNcDestroy() override { delete this; }

private:
    int* m_deleted;
};

// The host is a member of the fixture and so outlives the probes that a test body declares.
class ChildWndTest : public ::testing::Test {
protected:
    void SetUp() override { m_host.Create(); }

    // A visible child at kChildRect whose first paints are done.
    void CreateShown(ProbeWnd& child)
    {
        // A failed assertion leaves this helper only, not the test that called it.
        ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, kChildId));
        // After the first paint a little more time lets further ones pass; only then are the paint
        // and erase counts and the log cleared. The recorded sizes and inputs are kept, so a test
        // that counts sizes clears them itself.
        ASSERT_TRUE(ProcessEventsUntil([&] { return child.m_paints > 0; }));
        ProcessEventsFor(std::chrono::milliseconds(20));
        child.m_paints = 0;
        child.m_erases = 0;
        child.m_log.clear();
    }

    HostWnd m_host;
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // The position is given in the widget and turned into the screen position here. The buttons
    // argument is the state after the event: a press includes the button pressed, a release no
    // longer does. The handlers have run when sendEvent returns.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// To the focus widget, as the window system does.
bool SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    // Without a focus widget nothing is sent and the result is false. True only says that the key
    // was sent, not that it was accepted.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(focus, &event);
    return true;
}

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    // Turned into a COLORREF so that it can be compared with RGB and GetSysColor values.
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// Records the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type) : m_type(type) { target->installEventFilter(this); }
    int m_count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_type)
            ++m_count;
        // Only counts; the event still reaches the widget.
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

TEST_F(ChildWndTest, CreatesAChildAtItsRectangleWithItsIdAndCreationParameter)
{
    ProbeWnd child;
    int twoDataSets = 1;
    ASSERT_TRUE(child.CreateEx(0, "chart", "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, kChildId, &twoDataSets));

    EXPECT_EQ(child.m_createParam, 1);
    EXPECT_EQ(child.m_cs.hwndParent, m_host.GetSafeHwnd());
    // The creation data carries the position as left, top, width and height, so right and bottom
    // are added up again for the comparison.
    EXPECT_EQ(child.m_cs.lpszClass, "chart");
    EXPECT_EQ((RECT{child.m_cs.x, child.m_cs.y, child.m_cs.x + child.m_cs.cx, child.m_cs.y + child.m_cs.cy}),
              kChildRect);
    // The size follows the creation, once.
    EXPECT_EQ(child.m_log, (std::vector<std::string>{"create", "size"}));
    EXPECT_EQ(child.m_sizes, (std::vector<SIZE>{{200, 100}}));
    EXPECT_EQ(child.GetDlgCtrlID(), kChildId);
    EXPECT_TRUE(child.IsWindowVisible());
    ASSERT_NE(child.GetWidget(), nullptr);
    EXPECT_EQ(child.GetWidget()->parentWidget(), m_host.GetWidget());

    RECT client;
    child.GetClientRect(&client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    RECT window;
    child.GetWindowRect(&window);
    // Asks Qt where the child's corner lies on the screen, since the place of the host window is
    // not fixed.
    const QPoint origin = m_host.GetWidget()->mapToGlobal(QPoint(20, 30));
    EXPECT_EQ(window, (RECT{origin.x(), origin.y(), origin.x() + 200, origin.y() + 100}));
    POINT p{5, 7};
    child.ClientToScreen(&p);
    EXPECT_EQ(p, (POINT{origin.x() + 5, origin.y() + 7}));
    child.ScreenToClient(&p);
    EXPECT_EQ(p, (POINT{5, 7}));
    RECT r{1, 2, 30, 40};
    child.ClientToScreen(&r);
    EXPECT_EQ(r, (RECT{origin.x() + 1, origin.y() + 2, origin.x() + 30, origin.y() + 40}));
    child.ScreenToClient(&r);
    EXPECT_EQ(r, (RECT{1, 2, 30, 40}));

    // Showing it later sends no second WM_SIZE of the same size.
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(child.m_sizes.size(), 1u);

    ProbeWnd hidden;
    // Even a hidden window of no size gets its one size message.
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, "", WS_CHILD, RECT{0, 0, 0, 0}, &m_host, 1));
    EXPECT_FALSE(hidden.IsWindowVisible());
    EXPECT_EQ(hidden.m_sizes, (std::vector<SIZE>{{0, 0}}));
}

TEST_F(ChildWndTest, AFailedCreationReleasesASelfDeletingWindowOnce)
{
    int deleted = 0;
    auto* refused = new SelfDeletingWnd(&deleted);
    refused->m_createResult = -1;
    EXPECT_FALSE(refused->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 1));
    // The object is already deleted when CreateEx returns, so the pointer must not be used after a
    // failure.
    EXPECT_EQ(deleted, 1);

    // Without a parent no window is made; the object goes all the same.
    auto* orphan = new SelfDeletingWnd(&deleted);
    EXPECT_FALSE(orphan->CreateEx(0, nullptr, "", WS_CHILD, kChildRect, nullptr, 1));
    EXPECT_EQ(deleted, 2);

    ProbeWnd member;
    member.m_createResult = -1;
    EXPECT_FALSE(member.CreateEx(0, nullptr, "", WS_CHILD, kChildRect, &m_host, 1));
    // A refusal during creation still brings the destroy call, but no size. This probe is a local
    // variable that does not delete itself, which is why its log can be read here.
    EXPECT_EQ(member.m_log, (std::vector<std::string>{"create", "destroy"}));
    EXPECT_EQ(member.GetSafeHwnd(), nullptr);
    EXPECT_EQ(member.GetWidget(), nullptr);
    ProcessEventsFor(std::chrono::milliseconds(20));
    // Asked again after the event loop has turned, so that a second, late deletion would show.
    EXPECT_EQ(deleted, 2);
}

TEST_F(ChildWndTest, PaintsIntoItsWidgetAfterTheErase)
{
    ProbeWnd child;
    CreateShown(child);
    // The grab asks for a full paint, which gives the log its one erase followed by one paint.
    const QImage image = child.GetWidget()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(PixelAt(image, 15, 15), kRed);
    EXPECT_EQ(PixelAt(image, 29, 29), kRed);
    EXPECT_EQ(PixelAt(image, 30, 30), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(image, 100, 50), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(child.m_log, (std::vector<std::string>{"erase", "paint"}));
    EXPECT_EQ(child.m_lastPaintRect, (RECT{0, 0, 200, 100}));
    // Only during a paint.
    EXPECT_EQ(child.GetPaintPainter(), nullptr);
    EXPECT_EQ(child.GetPaintRect(), RECT{});
}

TEST_F(ChildWndTest, InvalidateLeadsToExactlyOnePaint)
{
    ProbeWnd child;
    CreateShown(child);

    // Three requests of different kinds: everything with erase, everything without, and a part.
    // They join into one paint, and the later FALSE does not cancel the erase already asked for.
    child.Invalidate();
    child.Invalidate(FALSE);
    const RECT part{40, 20, 60, 50};
    child.InvalidateRect(&part);
    EXPECT_EQ(child.m_paints, 0) << "not before the event loop turns";
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(child.m_paints, 1);
    EXPECT_EQ(child.m_erases, 1);

    // Without erase the rectangle alone is painted, with no WM_ERASEBKGND.
    child.InvalidateRect(&part, FALSE);
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(child.m_paints, 2);
    EXPECT_EQ(child.m_erases, 1);
    EXPECT_EQ(child.m_lastPaintRect, part);

    // UpdateWindow paints at once what is due, and nothing more comes.
    child.Invalidate();
    // Paints before it returns, which is why the count is checked without turning the event loop.
    child.UpdateWindow();
    EXPECT_EQ(child.m_paints, 3);
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(child.m_paints, 3);
    child.UpdateWindow();
    EXPECT_EQ(child.m_paints, 3) << "nothing was due";
}

TEST_F(ChildWndTest, GetsOnSizeWhenItsSizeChanges)
{
    ProbeWnd child;
    CreateShown(child);
    child.m_sizes.clear();

    child.MoveWindow(10, 10, 300, 150);
    // The size arrives during the call, with no turn of the event loop.
    EXPECT_EQ(child.m_sizes, (std::vector<SIZE>{{300, 150}})) << "at once";
    child.MoveWindow(RECT{0, 0, 300, 150});
    EXPECT_EQ(child.m_sizes.size(), 1u) << "a move alone";
    EXPECT_EQ(child.GetWidget()->geometry(), QRect(0, 0, 300, 150));

    // Resized through Qt instead of MoveWindow; the handler has to hear of that as well.
    child.GetWidget()->resize(120, 80);
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(child.m_sizes, (std::vector<SIZE>{{300, 150}, {120, 80}}));

    // A hidden window is told as well.
    child.ShowWindow(SW_HIDE);
    child.MoveWindow(0, 0, 50, 40);
    EXPECT_EQ(child.m_sizes.back(), (SIZE{50, 40}));
    child.ShowWindow(SW_SHOW);
    ProcessEventsFor(std::chrono::milliseconds(20));
    // Three in all: the move, the resize and the one while hidden. Showing the window again adds
    // none, because its size has not changed since.
    EXPECT_EQ(child.m_sizes.size(), 3u);
}

TEST_F(ChildWndTest, MouseMessagesCarryTheClientPointButtonsAndKeyState)
{
    ProbeWnd child;
    CreateShown(child);
    QWidget* w = child.GetWidget();
    const auto none = Qt::NoModifier;
    SendMouse(w, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(w, QEvent::MouseMove, {7, 8}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(w, QEvent::MouseButtonRelease, {9, 10}, Qt::LeftButton, Qt::NoButton, none);
    SendMouse(w, QEvent::MouseButtonDblClick, {9, 10}, Qt::LeftButton, Qt::LeftButton, none);
    SendMouse(w, QEvent::MouseMove, {150, 90}, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    // The right button goes down while the left is held, so the message has to name both; its
    // release below leaves the left one only.
    SendMouse(w, QEvent::MouseButtonPress, {1, 2}, Qt::RightButton, Qt::RightButton | Qt::LeftButton,
              Qt::ShiftModifier | Qt::ControlModifier);
    SendMouse(w, QEvent::MouseButtonRelease, {1, 2}, Qt::RightButton, Qt::LeftButton, none);

    // The flags tell what is held after the event: the left release carries 0, the double click
    // that follows it MK_LBUTTON again. The last two fields are the shift and control states.
    const std::vector<Input> expected{
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, {5, 6}, false, true},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, {7, 8}, false, true},
        {WM_LBUTTONUP, 0, {9, 10}, false, false},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, {9, 10}, false, false},
        {WM_MOUSEMOVE, MK_SHIFT, {150, 90}, true, false},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL, {1, 2}, true, true},
        {WM_RBUTTONUP, MK_LBUTTON, {1, 2}, false, false},
    };
    EXPECT_EQ(child.m_inputs, expected);
}

TEST_F(ChildWndTest, KeysReachTheFocusedWindowWithTheirCodesAndShiftState)
{
    ProbeWnd first;
    ProbeWnd second;
    CreateShown(first);
    CreateShown(second);
    // Creating the second child may have painted the first again, and the log has to start empty
    // for the focus checks.
    first.m_log.clear();
    // Qt gives a widget the keyboard focus only in the active window, so the host has to be active
    // first.
    m_host.GetWidget()->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_host.GetWidget()->isActiveWindow(); }));

    first.SetFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return CWnd::GetFocus() == &first; }));
    EXPECT_EQ(first.m_log, (std::vector<std::string>{"setfocus"}));
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(second.SetFocus(), &first);
    ASSERT_TRUE(ProcessEventsUntil([&] { return CWnd::GetFocus() == &second; }));
    EXPECT_EQ(first.m_log.back(), "killfocus");
    EXPECT_EQ(first.m_focusOther, &second);
    EXPECT_EQ(second.m_log, (std::vector<std::string>{"setfocus"}));
    EXPECT_EQ(second.m_focusOther, &first);

    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        UINT vk;
        bool shift;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT, false},
        {Qt::Key_Left, Qt::ShiftModifier, VK_LEFT, true},
        {Qt::Key_Right, Qt::NoModifier, VK_RIGHT, false},
        {Qt::Key_Up, Qt::ShiftModifier, VK_UP, true},
        {Qt::Key_Down, Qt::NoModifier, VK_DOWN, false},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, false},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, false},
        {Qt::Key_A, Qt::ShiftModifier, 'A', true},
        {Qt::Key_7, Qt::NoModifier, '7', false},
        {Qt::Key_F1, Qt::NoModifier, VK_F1, false},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, false},
        {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS, false},
        // Shift's own key-down already counts it as held.
        {Qt::Key_Shift, Qt::NoModifier, VK_SHIFT, true},
    };
    for (const Case& c : cases) {
        second.m_inputs.clear();
        ASSERT_TRUE(SendKey(QEvent::KeyPress, c.qtKey, c.modifiers));
        // Exactly one message for each press; a second, such as a character message recorded as a
        // key, would fail here.
        ASSERT_EQ(second.m_inputs.size(), 1u) << c.qtKey;
        // The point is {0, 0} because a first press has neither the repeat bit nor the release bit
        // set.
        EXPECT_EQ(second.m_inputs[0], (Input{WM_KEYDOWN, c.vk, {0, 0}, c.shift, false})) << c.qtKey;
    }
    EXPECT_TRUE(first.m_inputs.empty());

    // A held key repeats its key-down; the release comes once.
    second.m_inputs.clear();
    // Qt reports a held key as pairs of release and press marked as repeats. The repeated release
    // is dropped, so these three events give two messages.
    SendKey(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, true);
    SendKey(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, true);
    SendKey(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // With Alt it is a system key, for the frame's accelerators.
    SendKey(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    // 0x4000 says the key was down before; 0xC000 adds the release bit 0x8000 to it.
    const std::vector<Input> expected{
        {WM_KEYDOWN, VK_DOWN, {0x4000, 0}, false, false},
        {WM_KEYUP, VK_DOWN, {0xC000, 0}, false, false},
        {WM_SYSKEYDOWN, VK_LEFT, {0, 0}, false, false},
    };
    EXPECT_EQ(second.m_inputs, expected);
}

TEST_F(ChildWndTest, KeysWheelAndContextMenuLeftToDefaultGoOnToTheParent)
{
    ProbeWnd child;
    CreateShown(child);
    QWidget* host = m_host.GetWidget();
    host->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return host->isActiveWindow(); }));
    child.SetFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return CWnd::GetFocus() == &child; }));
    // Both counters watch the host, the child's parent, and so see only what the child leaves to
    // it.
    EventCounter keys(host, QEvent::KeyPress);
    EventCounter menus(host, QEvent::ContextMenu);
    QWidget* w = child.GetWidget();
    // Qt passes on what the widget leaves unaccepted (the wheel only when
    // it comes from the window system).
    const auto sendWheel = [&] {
        // One notch forward, sent with the control key held.
        QWheelEvent wheel(QPointF(4, 5), w->mapToGlobal(QPointF(4, 5)), QPoint(), QPoint(0, WHEEL_DELTA),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        // Read after the handlers have run; false means that the window left the wheel to its
        // parent.
        return wheel.isAccepted();
    };
    const QPoint menuAt = w->mapToGlobal(QPoint(8, 9));
    const auto sendMenu = [&] {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(8, 9), menuAt);
        QApplication::sendEvent(w, &menu);
        return menu.isAccepted();
    };

    SendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_TRUE(sendWheel());
    EXPECT_EQ(keys.m_count, 0);
    ASSERT_EQ(child.m_inputs.size(), 2u);
    // The wheel message carries a screen position, unlike the button and move messages, whose
    // point lies in the client area.
    const QPoint wheelAt = w->mapToGlobal(QPoint(4, 5));
    EXPECT_EQ(child.m_inputs[1],
              (Input{WM_MOUSEWHEEL, MK_CONTROL | (WHEEL_DELTA << 16), {wheelAt.x(), wheelAt.y()}, false, true}));

    child.m_passKeys = true;
    SendKey(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // The probe hands the wheel to its base class, which leaves the event unaccepted. Only that
    // mark can be checked, as a wheel event sent by hand does not travel on.
    EXPECT_FALSE(sendWheel());
    EXPECT_EQ(keys.m_count, 1);

    EXPECT_TRUE(sendMenu());
    EXPECT_EQ(menus.m_count, 0);
    EXPECT_EQ(child.m_menuWnd, child.GetSafeHwnd());
    EXPECT_EQ(child.m_menuPoint, (POINT{menuAt.x(), menuAt.y()}));

    // A window without a context menu of its own passes it on.
    CWnd plain;
    // A plain CWnd has no handler of its own for the menu, so the host's count goes up by one.
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 2));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(8, 9), menuAt);
    QApplication::sendEvent(plain.GetWidget(), &menu);
    EXPECT_EQ(menus.m_count, 1);
}

TEST_F(ChildWndTest, ContextMenuFromResourcesSendsItsCommandToTheWindow)
{
    ProbeWnd child;
    CreateShown(child);
    child.m_trackMenu = true;
    QString firstItem;
    // Picks "Collect Data" as the user would, once the menu is open.
    QTimer::singleShot(0, [&] {
        // Runs inside the loop of the open menu, because the sendEvent below does not return
        // before the menu has closed.
        ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            // Looks for the item by its command, so the test does not depend on its place; the
            // text is kept and checked afterwards.
            if (CommandIdOf(a) == ID_FILE_NEW) {
                firstItem = a->text();
                menu->setActiveAction(a);
            }
        }
        // Return triggers the item made active above and closes the menu, which lets
        // TrackPopupMenu return.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 9), child.GetWidget()->mapToGlobal(QPoint(8, 9)));
    QApplication::sendEvent(child.GetWidget(), &event);

    EXPECT_EQ(firstItem, "&Collect Data");
    ASSERT_TRUE(ProcessEventsUntil([&] { return child.m_commands == 1; }));
    // A little more time, so that a command sent twice would raise the count to 2.
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(child.m_commands, 1);

    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(9999));
    EXPECT_EQ(missing.GetSubMenu(0), nullptr);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    // Asking twice gives the same object, so a caller may hold the pointer while the menu exists
    // and does not delete it.
    EXPECT_EQ(menu.GetSubMenu(0), menu.GetSubMenu(0));
    // The menu has three entries, 0 to 2, so 3 lies one past the end.
    EXPECT_EQ(menu.GetSubMenu(3), nullptr);
    // With no window to receive the command the popup is not shown and the call fails.
    EXPECT_FALSE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, 0, 0, nullptr));
}

TEST_F(ChildWndTest, APopupItemIsRenamedOrRemovedByItsCommandOrPlace)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    const int items = file->GetMenuItemCount();
    // Describes each item as its text and command number, and a separator as a dash. The list is
    // made anew at each call and so shows changes made in between.
    const auto texts = [file] {
        std::vector<std::string> out;
        for (QAction* a : file->GetQMenu()->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString() + "=" + std::to_string(CommandIdOf(a)));
        return out;
    };

    // Changes both the text and the command number. The item then answers to 40000 only, which is
    // why the next call with the old number fails.
    EXPECT_TRUE(file->ModifyMenu(ID_FILE_OPEN, MF_BYCOMMAND | MF_STRING, 40000, "Open &Station 7"));
    EXPECT_EQ(texts().at(2), "Open &Station 7=40000");
    EXPECT_FALSE(file->ModifyMenu(ID_FILE_OPEN, MF_BYCOMMAND, ID_FILE_OPEN, "gone")) << "renumbered";
    EXPECT_TRUE(file->RemoveMenu(40000, MF_BYCOMMAND));
    // Removes the first item, which carried ID_FILE_NEW; the later attempt to remove that command
    // therefore finds nothing.
    EXPECT_TRUE(file->RemoveMenu(0, MF_BYPOSITION));
    EXPECT_EQ(file->GetMenuItemCount(), items - 2);
    EXPECT_EQ(texts().at(0), "&Reprocess Data=32848");
    EXPECT_FALSE(file->RemoveMenu(ID_FILE_NEW, MF_BYCOMMAND));
    // The old count is a position past the end now that two items are gone.
    EXPECT_FALSE(file->RemoveMenu(static_cast<UINT>(items), MF_BYPOSITION));
    EXPECT_FALSE(menu.ModifyMenu(0, MF_BYPOSITION, 1, "a popup")) << "only items take a command";
}

TEST_F(ChildWndTest, AWindowDestroyedInItsOwnHandlerIsDeletedOnce)
{
    int deleted = 0;
    auto* child = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(child->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 1));
    child->m_destroyOnClick = true;
    // Handle and widget are taken beforehand, since the click deletes the object they would be
    // asked from.
    const HWND hwnd = child->GetSafeHwnd();
    QWidget* widget = child->GetWidget();
    // From the event loop, as a click comes.
    QTimer::singleShot(0, [widget] {
        SendMouse(widget, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return deleted > 0; }));
    EXPECT_FALSE(IsWindow(hwnd));
    // The widget goes once its event has returned.
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_host.GetWidget()->findChildren<QWidget*>().isEmpty(); }));
    EXPECT_EQ(deleted, 1);

    // A key passed on to the parent after the window is gone.
    auto* focused = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(focused->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 2));
    focused->m_destroyOnKey = true;
    // Both flags together: the key is left to the parent and the window is destroyed in the same
    // handler.
    focused->m_passKeys = true;
    m_host.GetWidget()->activateWindow();
    focused->SetFocus();
    ASSERT_TRUE(ProcessEventsUntil([&] { return CWnd::GetFocus() == focused; }));
    QTimer::singleShot(0, [] { SendKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return deleted == 2; }));

    // And one gone while its painter is open.
    auto* painted = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(painted->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 3));
    // Set in time although the window is already visible, because the first paint waits for the
    // event loop.
    painted->m_destroyOnPaint = true;
    ASSERT_TRUE(ProcessEventsUntil([&] { return deleted == 3; }));
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(deleted, 3);
}

TEST_F(ChildWndTest, DestroyingTheParentDestroysItsChildWindowsAfterIt)
{
    int deleted = 0;
    auto* child = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(child->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, kChildRect, &m_host, 1));
    auto* grandChild = new SelfDeletingWnd(&deleted);
    ASSERT_TRUE(grandChild->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, child, 2));

    // Even from the handler of a window inside it.
    grandChild->m_destroyOnRightClick = &m_host;
    SendMouse(grandChild->GetWidget(), QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton,
              Qt::NoModifier);
    EXPECT_EQ(m_host.m_destroyed, 1);
    // Child and grandchild are both gone before the click returns; the check after the event loop
    // makes sure that neither is deleted again.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(m_host.GetWidget(), nullptr);
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(deleted, 2);
}

TEST_F(ChildWndTest, CaptureHoldsTheMouseUntilReleased)
{
    ProbeWnd child;
    CreateShown(child);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // SetCapture returns the window that held the mouse before, here none.
    EXPECT_EQ(child.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &child);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // With nothing captured there is nothing to release, and the call says so.
    EXPECT_FALSE(ReleaseCapture());
}

namespace {

// A view that counts its deletions and can refuse its creation. It goes when its window is
// destroyed or refused, so it has to be made with new.
class ProbeView : public CView {
public:
    explicit ProbeView(int* deleted, int createResult) : m_deleted(deleted), m_createResult(createResult) {}
    ~ProbeView() override { ++*m_deleted; }
    // Kept as the bare pointer, so that the test can tell it is the very context passed to Create.
    void* m_createParams = nullptr;
    std::vector<std::string> m_log;

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        m_log.push_back("create");
        m_createParams = cs->lpCreateParams;
        return m_createResult;
    }
    void OnSize(UINT, int, int) override { m_log.push_back("size"); }

private:
    int* m_deleted;
    int m_createResult;
};

} // namespace

TEST_F(ChildWndTest, AViewIsCreatedAndSizedAsAChildWindowAndGoesWhenRefused)
{
    int deleted = 0;
    CCreateContext context;
    auto* view = new ProbeView(&deleted, 0);
    ASSERT_TRUE(view->Create(&m_host, 7, &context));
    EXPECT_EQ(view->m_log, (std::vector<std::string>{"create", "size"}));
    EXPECT_EQ(view->m_createParams, &context);
    EXPECT_EQ(view->GetDlgCtrlID(), 7u);
    EXPECT_EQ(context.m_pLastView, view);

    auto* refused = new ProbeView(&deleted, -1);
    // The refused view is already deleted when Create returns; only the counter may be asked about
    // it.
    EXPECT_FALSE(refused->Create(&m_host, 8, &context));
    EXPECT_EQ(deleted, 1);
    // A refused view does not take the place of the last view, so the context never points to a
    // deleted one here.
    EXPECT_EQ(context.m_pLastView, view);

    // Destroying the window also deletes the view, so no delete follows.
    view->DestroyWindow();
    EXPECT_EQ(deleted, 2);
}
