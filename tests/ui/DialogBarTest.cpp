// Dialog bars in a frame: docking beside another bar or in a new row,
// push-like check boxes and radio buttons whose state only the update
// handlers set, clicks routed to the frame, a bar cut by a narrow frame
// that shows the rest through its overflow, and the frame's accelerators,
// which run a command only while it is enabled.

#include "platform/ui/DialogBar.h"

#include "platform/ui/Accelerators.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WinApp.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/ui/TestLayouts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace uitest;

namespace {

constexpr UINT kBarSelect = 0xE901;
constexpr UINT kBarSecond = 0xE902;
constexpr UINT kBarThird = 0xE903;

class BarFrame : public CFrameWnd {
public:
    BarFrame()
    {
        RegisterTestLayouts();
        MapCommand(IDC_BAR_RADIO_A, [this] { m_selected = IDC_BAR_RADIO_A; });
        MapCommand(IDC_BAR_RADIO_B, [this] { m_selected = IDC_BAR_RADIO_B; });
        MapCommand(IDC_BAR_CHECK, [this] { m_checked = !m_checked; });
        MapCommand(IDC_BAR_PUSH, [this] { ++m_pushes; });
        for (int id : {IDC_BAR_RADIO_A, IDC_BAR_RADIO_B})
            MapUpdate(id, [this, id](CCmdUI* ui) { ui->SetCheck(m_selected == id ? 1 : 0); });
        MapUpdate(IDC_BAR_CHECK, [this](CCmdUI* ui) { ui->SetCheck(m_checked ? 1 : 0); });
        // The accelerators of table 128 that these tests press.
        for (UINT id : {1102u, 1107u, 32873u}) {
            MapCommand(id, [this, id] { ++m_commands[id]; });
            MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_bEnabled ? TRUE : FALSE); });
        }
    }

    int OnCreate(LPCREATESTRUCT) override
    {
        EnableDocking(CBRS_ALIGN_ANY);
        if (!m_select.Create(this, IDD_BAR_SELECT, CBRS_TOP, kBarSelect) ||
            !m_second.Create(this, IDD_BAR_SECOND, CBRS_TOP, kBarSecond) ||
            !m_third.Create(this, IDD_BAR_THIRD, CBRS_TOP, kBarThird))
            return -1;
        for (CDialogBar* bar : {&m_select, &m_second, &m_third})
            bar->EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(m_select.GetDlgItem(id)); }

    CDialogBar m_select;
    CDialogBar m_second;
    CDialogBar m_third;
    int m_selected = IDC_BAR_RADIO_A;
    bool m_checked = false;
    int m_pushes = 0;
    bool m_bEnabled = true;
    std::map<UINT, int> m_commands;
};

struct BarWorld {
    BarWorld()
    {
        EXPECT_TRUE(frame.LoadFrame(128));
        frame.GetMainWindow()->resize(800, 400);
    }
    CWinApp app;
    BarFrame frame;
};

} // namespace

TEST(DialogBarTest, DocksBesideTheBarAtTheRectangleOrInANewRow)
{
    BarWorld w;
    BarFrame& f = w.frame;
    f.DockControlBar(&f.m_select, CBRS_ALIGN_TOP);
    f.RecalcLayout();
    RECT rect{};
    f.m_select.GetWindowRect(&rect);
    rect.left += 1;
    rect.top += 1;
    f.DockControlBar(&f.m_second, CBRS_ALIGN_TOP, &rect);
    f.RecalcLayout();
    f.DockControlBar(&f.m_third, CBRS_ALIGN_TOP);
    f.GetMainWindow()->show();
    testsupport::ProcessEventsUntil([&] { return testsupport::ToolBarOf(f.m_third)->isVisible(); });

    QMainWindow* main = f.GetMainWindow();
    QToolBar* select = testsupport::ToolBarOf(f.m_select);
    QToolBar* second = testsupport::ToolBarOf(f.m_second);
    QToolBar* third = testsupport::ToolBarOf(f.m_third);
    EXPECT_FALSE(main->toolBarBreak(second));
    EXPECT_TRUE(main->toolBarBreak(third));
    EXPECT_EQ(second->geometry().top(), select->geometry().top());
    EXPECT_GE(second->geometry().left(), select->geometry().right());
    EXPECT_GE(third->geometry().top(), select->geometry().bottom());
    for (CDialogBar* bar : {&f.m_select, &f.m_second, &f.m_third})
        EXPECT_EQ(bar->GetDockSide(), CBRS_ALIGN_TOP);

    // Moved to the bottom and back, the second bar starts a row of its own.
    f.DockControlBar(&f.m_second, CBRS_ALIGN_BOTTOM);
    EXPECT_EQ(f.m_second.GetDockSide(), CBRS_ALIGN_BOTTOM);
    f.DockControlBar(&f.m_second, CBRS_ALIGN_TOP);
    EXPECT_TRUE(main->toolBarBreak(second));
}

TEST(DialogBarTest, PushLikeButtonsShowTheStateTheUpdateHandlersGive)
{
    BarWorld w;
    BarFrame& f = w.frame;
    f.GetMainWindow()->show();
    QAbstractButton* a = f.Button(IDC_BAR_RADIO_A);
    QAbstractButton* b = f.Button(IDC_BAR_RADIO_B);
    QAbstractButton* check = f.Button(IDC_BAR_CHECK);
    ASSERT_TRUE(a && b && check);
    EXPECT_NE(qobject_cast<QPushButton*>(a), nullptr);
    EXPECT_NE(qobject_cast<QPushButton*>(check), nullptr);

    f.OnIdleUpdateCmdUI();
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(check->isChecked());

    // A click only tells the frame; the next update shows its answer.
    b->click();
    EXPECT_FALSE(b->isChecked());
    EXPECT_EQ(f.m_selected, IDC_BAR_RADIO_B);
    f.OnIdleUpdateCmdUI();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    // Clicking the checked radio again leaves it checked.
    b->click();
    f.OnIdleUpdateCmdUI();
    EXPECT_TRUE(b->isChecked());

    check->click();
    EXPECT_FALSE(check->isChecked());
    f.OnIdleUpdateCmdUI();
    EXPECT_TRUE(check->isChecked());

    f.Button(IDC_BAR_PUSH)->click();
    EXPECT_EQ(f.m_pushes, 1);
    EXPECT_TRUE(f.Button(IDC_BAR_PUSH)->isEnabled());
    EXPECT_FALSE(f.Button(IDC_BAR_UNHANDLED)->isEnabled());
}

TEST(DialogBarTest, ABarCutByANarrowFrameShowsTheRestThroughItsOverflow)
{
    using testsupport::ProcessEventsUntil;
    using testsupport::WhollyShown;
    BarWorld w;
    BarFrame& f = w.frame;
    // The select bar alone in its row.
    f.m_second.ShowBar(FALSE);
    f.m_third.ShowBar(FALSE);
    QMainWindow* main = f.GetMainWindow();
    main->show();
    const std::vector<int> ids = {IDC_BAR_RADIO_A, IDC_BAR_RADIO_B, IDC_BAR_CHECK, IDC_BAR_PUSH, IDC_BAR_UNHANDLED};
    QAbstractButton* more = f.m_select.GetOverflowButton();
    ASSERT_NE(more, nullptr);
    const auto globalRect = [](const QWidget* control) { return QRect(control->mapToGlobal(QPoint()), control->size()); };

    // Room for the whole bar: it shows as laid out, without the overflow.
    ASSERT_TRUE(ProcessEventsUntil([&] { return WhollyShown(f.Button(IDC_BAR_UNHANDLED)); }));
    for (int id : ids)
        EXPECT_TRUE(WhollyShown(f.Button(id))) << id;
    EXPECT_FALSE(more->isVisible());

    // Half its width: whole controls from the left, then the overflow; none
    // is half shown.
    main->resize(f.m_select.GetTemplateSize().cx / 2, 400);
    ASSERT_TRUE(ProcessEventsUntil([&] { return more->isVisible(); }));
    EXPECT_TRUE(WhollyShown(more));
    std::vector<int> cut;
    for (int id : ids) {
        QAbstractButton* button = f.Button(id);
        if (WhollyShown(button)) {
            EXPECT_TRUE(cut.empty()) << id << " shows after a control that is cut off";
        } else {
            EXPECT_TRUE(button->visibleRegion().isEmpty()) << id << " is half shown";
            cut.push_back(id);
        }
    }
    ASSERT_TRUE(WhollyShown(f.Button(IDC_BAR_RADIO_A)));
    ASSERT_FALSE(WhollyShown(f.Button(IDC_BAR_PUSH)));
    const QPoint firstAt = globalRect(f.Button(IDC_BAR_RADIO_A)).topLeft();

    // The overflow opens over the bar, its first row where the bar was, with
    // every control whole and apart; one the frame hid stays hidden.
    f.Button(IDC_BAR_UNHANDLED)->hide();
    more->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return WhollyShown(f.Button(IDC_BAR_PUSH)); }));
    for (int id : {IDC_BAR_RADIO_A, IDC_BAR_RADIO_B, IDC_BAR_CHECK, IDC_BAR_PUSH})
        EXPECT_TRUE(WhollyShown(f.Button(id))) << id;
    EXPECT_FALSE(f.Button(IDC_BAR_UNHANDLED)->isVisible());
    EXPECT_EQ(globalRect(f.Button(IDC_BAR_RADIO_A)).topLeft(), firstAt);
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        for (std::size_t j = i + 1; j + 1 < ids.size(); ++j)
            EXPECT_FALSE(globalRect(f.Button(ids[i])).intersects(globalRect(f.Button(ids[j])))) << ids[i] << " " << ids[j];

    // The controls are still the bar's: found by id, set by the update
    // handlers. A click acts and closes the overflow, as a menu item does.
    f.m_checked = true;
    f.OnIdleUpdateCmdUI();
    EXPECT_TRUE(f.Button(IDC_BAR_CHECK)->isChecked());
    f.Button(IDC_BAR_PUSH)->click();
    EXPECT_EQ(f.m_pushes, 1);
    EXPECT_FALSE(WhollyShown(f.Button(IDC_BAR_PUSH)));
    EXPECT_TRUE(WhollyShown(f.Button(IDC_BAR_RADIO_A)));
    EXPECT_EQ(globalRect(f.Button(IDC_BAR_RADIO_A)).topLeft(), firstAt);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Escape closes it too, and leaves the bar as it was.
    more->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return WhollyShown(f.Button(IDC_BAR_PUSH)); }));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(f.m_pushes, 1);
    EXPECT_FALSE(WhollyShown(f.Button(IDC_BAR_PUSH)));
    EXPECT_TRUE(WhollyShown(more));

    // Wide again: the whole bar, and no overflow.
    f.Button(IDC_BAR_UNHANDLED)->show();
    main->resize(800, 400);
    ASSERT_TRUE(ProcessEventsUntil([&] { return WhollyShown(f.Button(IDC_BAR_UNHANDLED)); }));
    for (int id : ids)
        EXPECT_TRUE(WhollyShown(f.Button(id))) << id;
    EXPECT_FALSE(more->isVisible());
}

TEST(DialogBarTest, ABarDestroyedWithItsOverflowOpenTakesThePopUpWithIt)
{
    BarWorld w;
    BarFrame& f = w.frame;
    QMainWindow* main = f.GetMainWindow();
    main->show();
    main->resize(f.m_select.GetTemplateSize().cx / 2, 400);
    QAbstractButton* more = f.m_select.GetOverflowButton();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return more->isVisible(); }));
    more->click();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);

    f.m_select.DestroyWindow();
    EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_EQ(f.m_select.GetWidget(), nullptr);
    EXPECT_EQ(f.m_select.GetOverflowButton(), nullptr);
}

TEST(DialogBarTest, AcceleratorsSendTheirCommandsOnlyWhileEnabled)
{
    const auto table = FindAcceleratorTable(128);
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(FindAcceleratorTable(9999).empty());

    BarWorld w;
    BarFrame& f = w.frame;
    std::map<QString, QShortcut*> keys;
    for (QShortcut* s : f.GetMainWindow()->findChildren<QShortcut*>())
        keys[s->key().toString()] = s;
    for (const char* key : {"Alt+Up", "Alt+Down", "Alt+Left", "Alt+Right", "Alt+Shift+Up", "Alt+Shift+Down",
                            "Alt+Shift+Left", "Alt+Shift+Right", "Num++", "Num+-", "Ctrl+Alt+T"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    ASSERT_EQ(keys.size(), table.size());

    emit keys["Alt+Up"]->activated();
    emit keys["Alt+Shift+Up"]->activated();
    emit keys["Ctrl+Alt+T"]->activated();
    EXPECT_EQ(f.m_commands[1102], 1);
    EXPECT_EQ(f.m_commands[1107], 1);
    EXPECT_EQ(f.m_commands[32873], 1);

    f.m_bEnabled = false;
    emit keys["Alt+Up"]->activated();
    EXPECT_EQ(f.m_commands[1102], 1);
}
