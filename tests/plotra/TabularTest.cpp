// The tabular window as a client of the library makes and drives it: through
// CreateTabularWnd and its interfaces, as a child of a shown widget; printing
// on the recording device context, whose 10 point font is 13 pixels high and
// 7 wide a character.

#include "plotra/Tabular.h"

#include "platform/Registry.h"
#include "platform/Stream.h"
#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/StdIds.h"
#include "plotra/ChartFactory.h"
#include "plotra/Exports.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/Table.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RecordingMessageTarget.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/support/gui/RecordingDC.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Plotra::CELL_DATA;
using Plotra::CELL_LABEL;
using Plotra::CTabular;
using testsupport::DrawKind;
using testsupport::RecordingDC;

// Each window is made as a child of m_parent and goes with it in TearDown. A made window deletes
// itself when it is destroyed, so the tests never delete one.
class TabularTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Larger than the 400 by 300 child that Make creates at (10, 10), and shown before it, so
        // the child is visible and can be painted, scrolled and clicked.
        m_parent.GetWidget()->resize(480, 360);
        m_parent.GetWidget()->show();
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    CTabular* Make()
    {
        // The corners make a client size of 400 by 300. The id 7 given below comes back in the
        // registry name under which the property sheet keeps its last page.
        const RECT rect{10, 10, 410, 310};
        Plotra::ITabularWnd* made = CreateTabularWnd(&rect, m_parent.GetSafeHwnd(), 7);
        EXPECT_NE(made, nullptr);
        // The tests need members the interface does not offer, such as GetRelayoutCount. The
        // result is null if no window was made or if it is of another class.
        return dynamic_cast<CTabular*>(made);
    }
    // Label cells "row 0", "row 1"... one per row.
    static void FillRows(CTabular* tabular, int rows)
    {
        // One cell a row means that cell index and row number are the same, so GetCell(5) is "row
        // 5". Callers that count layouts or add many rows freeze the window first.
        Plotra::ITable* table = tabular->GetTable();
        for (int r = 0; r < rows; ++r) {
            table->AddCell(1, 1, CELL_LABEL)->SetString(("row " + std::to_string(r)).c_str());
            table->NewRow();
        }
    }
    static void Key(CTabular* tabular, Qt::Key key)
    {
        // sendEvent delivers the key before it returns, so the scroll position can be read right
        // after the call.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tabular->GetWidget(), &press);
    }
    // The items of the context menu opened at `at` (client coordinates);
    // the one with id `choose` is picked, else the menu is closed.
    static std::vector<std::string> ContextMenuAt(CTabular* tabular, QPoint at, UINT choose = 0)
    {
        std::vector<std::string> items;
        // The menu runs its own loop inside the sendEvent at the end of this method, so whatever
        // is to happen in it must be queued beforehand. The locals captured by reference stay
        // alive because sendEvent returns only once the menu has closed.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                items.push_back(a->text().toStdString());
                // An id of 0 means that nothing is to be chosen, so it is not compared with the
                // items.
                if (choose != 0 && CommandIdOf(a) == choose)
                    chosen = a;
            }
            if (chosen) {
                // Making the item active and pressing Return picks it as a user would, which also
                // closes the menu.
                menu->setActiveAction(chosen);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &enter);
            } else {
                // Without this the menu's loop would go on and sendEvent would not return.
                menu->close();
            }
        });
        QWidget* w = tabular->GetWidget();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
        return items;
    }

    testsupport::WidgetWnd m_parent;
};

// A printer page of the recording context with room for `rows` grid rows of
// 17 pixels (and 5 to spare).
DeviceCaps PageFor(int rows)
{
    // PageFor(4) is 73 pixels high: four rows of 17 and a rest too small for a fifth. PageFor(0)
    // leaves 5 pixels, not enough for one row.
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.horzRes = 700;
    caps.vertRes = rows * 17 + 5;
    // The whole sheet, 8.5 by 11 inches at 96 dots an inch. The printable area starts 20 pixels in
    // and 30 down, which matters once margins are measured from the sheet's edges.
    caps.physicalWidth = 816;
    caps.physicalHeight = 1056;
    caps.physicalOffsetX = 20;
    caps.physicalOffsetY = 30;
    return caps;
}

TEST_F(TabularTest, ANewWindowIsLaidOutOnceWithItsTwoArialFonts)
{
    CTabular* tabular = Make();
    ASSERT_NE(tabular, nullptr);
    EXPECT_EQ(tabular->GetRelayoutCount(), 1);
    EXPECT_EQ(tabular->GetTotalSize(), (SIZE{0, 1}));
    // With no cell to fit, a grid position is just its margins, two pixels on each side.
    EXPECT_EQ(tabular->GetLineSize(), (SIZE{4, 4}));
    RECT area;
    tabular->GetClientArea(&area);
    EXPECT_EQ(tabular->GetPageSize(), (SIZE{400, 300}));
    EXPECT_TRUE(tabular->IsValid());
    EXPECT_EQ(tabular->GetHwnd(), tabular->GetSafeHwnd());

    Plotra::IFont* label = tabular->GetLabelFont();
    Plotra::IFont* data = tabular->GetDataFont();
    EXPECT_STREQ(label->GetFaceName(), "Arial");
    EXPECT_EQ(label->GetSize(), 100);
    EXPECT_EQ(label->GetWeight(), FW_NORMAL);
    EXPECT_EQ(data->GetWeight(), FW_BOLD);
    // This value means that no colour has been chosen, not white.
    EXPECT_EQ(data->GetColor(), 0xFFFFFFFFu);

    // A font change lays the table out again.
    data->SetSize(120);
    // One layout from creation and one from the new size.
    EXPECT_EQ(tabular->GetRelayoutCount(), 2);
}

TEST_F(TabularTest, AFrozenWindowLaysOutOnceWhenUnfrozenAndOnlyIfSomethingChanged)
{
    CTabular* tabular = Make();
    const int before = tabular->GetRelayoutCount();
    tabular->SetFreeze(true);
    Plotra::ITable* table = tabular->GetTable();
    // Ten cells to a row make ten rows of ten. Without the freeze the values and borders would
    // each ask for a layout or a repaint.
    for (int i = 0; i < 100; ++i) {
        Plotra::ICell* cell = table->AddCell(1, 1, CELL_DATA);
        cell->SetDouble(i * 1.5);
        cell->SetBorders(true, true);
        if (i % 10 == 9)
            table->NewRow();
    }
    EXPECT_EQ(tabular->GetRelayoutCount(), before);
    EXPECT_EQ(tabular->GetTotalSize(), (SIZE{0, 1})) << "nothing measured while frozen";
    tabular->SetFreeze(false);
    // All the requests made while frozen end up as one layout.
    EXPECT_EQ(tabular->GetRelayoutCount(), before + 1);
    const SIZE grid = tabular->GetLineSize();
    // The borders of the last column and row are drawn on the cells' far edges, one pixel past the
    // grid, hence the + 1.
    EXPECT_EQ(tabular->GetTotalSize(), (SIZE{10 * grid.cx + 1, 10 * grid.cy + 1})) << "to the last border";

    // Nothing changed under this freeze, and the second SetFreeze(false) finds the window already
    // unfrozen; neither may cause a layout.
    tabular->SetFreeze(true);
    tabular->SetFreeze(false);
    tabular->SetFreeze(false);
    EXPECT_EQ(tabular->GetRelayoutCount(), before + 1);
}

TEST_F(TabularTest, KeysScrollByAGridRowAndByAPage)
{
    CTabular* tabular = Make();
    tabular->SetFreeze(true);
    FillRows(tabular, 100);
    // The grid must fit the widest format as well as the widest text, so this one cell is enough
    // to make the window scroll sideways.
    tabular->GetTable()->GetCell(0)->SetNumberFormat(200, 0); // wider than the window
    tabular->SetFreeze(false);
    const SIZE line = tabular->GetLineSize();
    RECT area;
    tabular->GetClientArea(&area);
    ASSERT_GT(tabular->GetTotalSize().cy, area.bottom) << "the table must scroll";
    EXPECT_EQ(tabular->GetPageSize(), (SIZE{area.right, area.bottom}));

    Key(tabular, Qt::Key_Down);
    EXPECT_EQ(tabular->GetScrollPosition(), (POINT{0, line.cy}));
    Key(tabular, Qt::Key_PageDown);
    // A page is the client height, added to the row already scrolled. The two keys below take away
    // the same two steps and lead back to 0.
    EXPECT_EQ(tabular->GetScrollPosition(), (POINT{0, line.cy + area.bottom}));
    Key(tabular, Qt::Key_Up);
    Key(tabular, Qt::Key_PageUp);
    EXPECT_EQ(tabular->GetScrollPosition(), (POINT{0, 0}));
    Key(tabular, Qt::Key_Right);
    // The farthest the window can scroll sideways. A grid column may be wider than that, in which
    // case the step is cut short, as the minimum below allows for.
    const LONG across = tabular->GetTotalSize().cx - area.right;
    ASSERT_GT(across, 0);
    EXPECT_EQ(tabular->GetScrollPosition(), (POINT{std::min(line.cx, across), 0}));
    Key(tabular, Qt::Key_Left);
    EXPECT_EQ(tabular->GetScrollPosition(), (POINT{0, 0}));
}

TEST_F(TabularTest, TheContextMenuNamesTheCellUnderThePointer)
{
    CTabular* tabular = Make();
    testsupport::RecordingMessageTarget notified;
    // Enough rows to be taller than the window; otherwise the two line-down messages below would
    // have nothing to scroll.
    FillRows(tabular, 30);
    Plotra::ICell* cell = tabular->GetTable()->GetCell(5);
    cell->SetNotify(notified.Handle(), "Bin 6 Properties");
    const SIZE line = tabular->GetLineSize();
    // Scrolled by two rows, the cell's row is the fourth on the screen.
    tabular->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    tabular->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // Row 5 less the two scrolled rows is position 3 on the screen. Half a grid position each way
    // puts the point in the middle of the cell, away from its edges.
    const QPoint onCell(line.cx / 2, 3 * line.cy + line.cy / 2);

    EXPECT_EQ(ContextMenuAt(tabular, onCell, Plotra::ID_CELL_PROPERTIES),
              (std::vector<std::string>{"&Copy", "Pr&operties...", "Bin 6 Properties"}));
    // The message is posted, so it arrives only when events are processed, after the menu has
    // closed.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !notified.Messages().empty(); }));
    EXPECT_EQ(reinterpret_cast<Plotra::ICell*>(notified.Messages().at(0).lParam), cell);

    // One position higher is row 4, whose cell has no notify window; the third item is left out
    // and not merely disabled.
    EXPECT_EQ(ContextMenuAt(tabular, QPoint(line.cx / 2, 2 * line.cy + line.cy / 2)),
              (std::vector<std::string>{"&Copy", "Pr&operties..."}))
        << "a cell without a notify window";
    // The table has one column, so three grid widths to the right there is nothing to hit.
    EXPECT_EQ(ContextMenuAt(tabular, QPoint(line.cx * 3, line.cy / 2)),
              (std::vector<std::string>{"&Copy", "Pr&operties..."}))
        << "no cell";

    // A double click tells the same window.
    notified.Clear();
    QWidget* w = tabular->GetWidget();
    QMouseEvent click(QEvent::MouseButtonDblClick, onCell, w->mapToGlobal(onCell), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &click);
    EXPECT_EQ(notified.MessagesOf(Plotra::WM_CELL_PROPERTIES).size(), 1u);

    // The cell's item chosen after the table was emptied tells nobody.
    notified.Clear();
    // This timer is queued before the one in ContextMenuAt. The menu opens with the cell's item,
    // then the table is emptied, and only then is the item picked, so the command arrives for a
    // cell that no longer exists.
    QTimer::singleShot(0, [tabular] { tabular->GetTable()->RemoveAll(); });
    ContextMenuAt(tabular, onCell, Plotra::ID_CELL_PROPERTIES);
    // That nothing is posted can only be seen by waiting a little for it.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(notified.Messages().empty());
}

TEST_F(TabularTest, PrintingTenRowsAtFourAPageGivesThreePages)
{
    CTabular* tabular = Make();
    FillRows(tabular, 10);
    RecordingDC printer(PageFor(4), true);
    // Ten rows at four a page fill two pages and leave two rows for a third.
    EXPECT_EQ(tabular->GetPageCount(&printer, nullptr), 3);
    EXPECT_EQ(tabular->GetPageCountHdc(printer.GetSafeHdc(), nullptr), 3);

    tabular->PrintPage(&printer, 3, nullptr);
    // Pages count from 1, so page 3 starts at row (3 - 1) * 4 = 8. Its first row is drawn at the
    // top of the paper and not where it lies in the table.
    EXPECT_EQ(printer.Texts(), (std::vector<std::string>{"row 8", "row 9"}));
    const auto texts = printer.Calls(DrawKind::Text);
    EXPECT_EQ(texts[0].rect.top, 2) << "at the top of the page, inside the margin";
    EXPECT_EQ(texts[1].rect.top, 17 + 2);
    EXPECT_EQ(texts[0].color, RGB(0, 0, 0));
    printer.Clear();
    tabular->PrintPageHdc(printer.GetSafeHdc(), 1, nullptr);
    EXPECT_EQ(printer.Texts(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3"}));
    printer.Clear();
    // Page 4 is past the end and page 0 before the start; both draw nothing.
    tabular->PrintPage(&printer, 4, nullptr);
    tabular->PrintPage(&printer, 0, nullptr);
    EXPECT_TRUE(printer.Texts().empty());

    // Margins of half an inch from the sheet's edges, at 96 dots an inch.
    const RECT margins{500, 500, 500, 500};
    printer.Clear();
    tabular->PrintPage(&printer, 1, &margins);
    ASSERT_FALSE(printer.Calls(DrawKind::Text).empty());
    // Half an inch is 48 dots from the sheet's edge. The context's origin is already 30 down, so
    // the table starts at 18, and the cell's own margin of 2 puts the text at 20.
    EXPECT_EQ(printer.Calls(DrawKind::Text)[0].rect.top, 48 - 30 + 2);
    // The sheet's height counts here and not the 73 pixels of the printable area: 960 / 17 gives
    // 56 rows, more than the ten there are.
    EXPECT_EQ(tabular->GetPageCount(&printer, &margins), 1) << "(1056 - 96) / 17 rows a page";

    // Nothing to print: no page; no room for a row: none either.
    RecordingDC tiny(PageFor(0), true);
    // Five pixels cannot hold a row of 17. The count must come out as 0 instead of dividing by
    // zero rows a page.
    EXPECT_EQ(tabular->GetPageCount(&tiny, nullptr), 0);
    tabular->GetTable()->RemoveAll();
    EXPECT_EQ(tabular->GetPageCount(&printer, nullptr), 0);
}

TEST_F(TabularTest, ACellSpanningTwoRowsIsPrintedInPartOnEachPage)
{
    CTabular* tabular = Make();
    Plotra::ITable* table = tabular->GetTable();
    for (int r = 0; r < 6; ++r) {
        table->AddCell(1, 1, CELL_LABEL)->SetString(("row " + std::to_string(r)).c_str());
        if (r == 3) {
            // Spans rows 3 and 4. At four rows a page the break falls between them, so each page
            // gets one row of the cell.
            Plotra::ICell* tall = table->AddCell(1, 2, CELL_LABEL);
            tall->SetString("tall");
            tall->SetBorders(true, false);
        }
        table->NewRow();
    }
    RecordingDC printer(PageFor(4), true);
    ASSERT_EQ(tabular->GetPageCount(&printer, nullptr), 2);
    tabular->PrintPage(&printer, 1, nullptr);
    // The right edge is the only border set, so it is the first line recorded; at() throws if a
    // page drew none.
    const auto rightEdge = [&printer] { return printer.Calls(DrawKind::Line).at(0); };
    EXPECT_EQ(rightEdge().from.y, 3 * 17) << "its row 3 part at the bottom of page 1";
    EXPECT_EQ(rightEdge().to.y, 4 * 17 + 1);
    printer.Clear();
    tabular->PrintPage(&printer, 2, nullptr);
    EXPECT_EQ(rightEdge().from.y, 0) << "its row 4 part at the top of page 2";
    EXPECT_EQ(rightEdge().to.y, 17 + 1);
    // Labels are drawn in the order they were added, and the tall cell was added in row 3, before
    // "row 4".
    EXPECT_EQ(printer.Texts(), (std::vector<std::string>{"tall", "row 4", "row 5"}));
}

// The settings block of a default window, written out by hand.
std::vector<BYTE> DefaultSettings()
{
    std::vector<BYTE> b;
    // Numbers are stored with the low byte first: 100 becomes 64 00 00 00 in hex.
    const auto dword = [&b](DWORD v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    // The block's version. Two records of 68 bytes follow, the label font and then the data font,
    // 140 bytes in all.
    dword(1);
    for (DWORD weight : {400u, 700u}) {
        dword(1);
        dword(100); // tenths of a point
        dword(0);
        dword(0);
        dword(0);
        dword(weight);
        // The eight single-byte members of a LOGFONT, between its weight and its face name.
        b.insert(b.end(), 8, 0);
        // The initialiser fills the rest of the array with zeros, so all 32 bytes of the name have
        // a known value.
        char face[32] = "Arial";
        b.insert(b.end(), face, face + 32);
        dword(0xFFFFFFFF);
    }
    return b;
}

TEST_F(TabularTest, TheSettingsBlockHoldsBothFontsAndRoundTripsByteForByte)
{
    CTabular* tabular = Make();
    CMemoryStream saved;
    ASSERT_TRUE(tabular->SaveSettings(&saved, 0xFF));
    EXPECT_EQ(saved.Bytes(), DefaultSettings());

    tabular->GetLabelFont()->SetFaceName("Courier New");
    tabular->GetLabelFont()->SetColor(RGB(0, 0, 128));
    tabular->GetDataFont()->SetSize(85);
    CMemoryStream changed;
    ASSERT_TRUE(tabular->SaveSettings(&changed, 0));

    CTabular* other = Make();
    const int before = other->GetRelayoutCount();
    CMemoryStream in(changed.Bytes());
    ASSERT_TRUE(other->LoadSettings(&in));
    // Both fonts change in the load, but the table is laid out once.
    EXPECT_EQ(other->GetRelayoutCount(), before + 1);
    EXPECT_STREQ(other->GetLabelFont()->GetFaceName(), "Courier New");
    EXPECT_EQ(other->GetDataFont()->GetSize(), 85);
    CMemoryStream again;
    ASSERT_TRUE(other->SaveSettings(&again, 0));
    // Comparing the bytes also covers what is not asked for one by one above, such as the label
    // font's colour.
    EXPECT_EQ(again.Bytes(), changed.Bytes());
}

TEST_F(TabularTest, ABlockOfAnotherVersionOrCutShortIsRefused)
{
    CTabular* tabular = Make();
    const int before = tabular->GetRelayoutCount();
    std::vector<BYTE> second = DefaultSettings();
    // The low byte of the version. The version is judged before the rest is read, so the altered
    // size behind it must not reach the label font.
    second[0] = 2;
    second[4 + 4] = 0x40; // a label font of 6.4 points behind it
    CMemoryStream v2(second);
    EXPECT_FALSE(tabular->LoadSettings(&v2));
    EXPECT_EQ(tabular->GetLabelFont()->GetSize(), 100);
    EXPECT_EQ(tabular->GetRelayoutCount(), before);

    // Cut inside the data font: the label font read before it stays.
    std::vector<BYTE> cut = DefaultSettings();
    cut[4 + 4] = 0x40;
    // The version, the whole label font and 30 bytes of the 68 of the data font: 102 of 140 bytes.
    cut.resize(4 + 68 + 30);
    CMemoryStream shortStream(cut);
    EXPECT_FALSE(tabular->LoadSettings(&shortStream));
    // Fonts are taken over one at a time as each is read. A failed load may thus leave a new label
    // font beside the old data font, and no layout is made for it.
    EXPECT_EQ(tabular->GetLabelFont()->GetSize(), 0x40);
    EXPECT_EQ(tabular->GetDataFont()->GetWeight(), FW_BOLD);
    EXPECT_EQ(tabular->GetRelayoutCount(), before);
}

// --- The font property sheet ---

// The sheet shown, inside its modal loop.
CPropertySheet* ShownSheet()
{
    // Null when no sheet is up, which EditDataFont relies on to show that the sheet has closed.
    return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

// The text shown by a font list of a page.
std::string Shown(const CDialog& page, int id)
{
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id));
    // The question mark stands for a missing list, so a comparison fails with a readable text
    // instead of following a null pointer.
    return combo ? combo->currentText().toStdString() : std::string("?");
}

// The face, style and size a font page shows.
std::string ShownFont(const CDialog& page)
{
    // Joined to one text such as "Arial Bold 10", so a page's font is compared in one step.
    return Shown(page, Plotra::IDC_PP_FACE) + " " + Shown(page, Plotra::IDC_PP_STYLE) + " " +
           Shown(page, Plotra::IDC_PP_SIZE);
}

// What a sheet showed: its title, page captions, the page it opened on and
// the font of each page.
struct SheetSeen {
    std::string title;
    std::vector<std::string> captions;
    // Not a page index, so a test can tell that the sheet was never looked at.
    int active = -1;
    std::vector<std::string> fonts;
};

// The user picks the entry `text` of a font list.
void Pick(CDialog& page, int id, const std::string& text)
{
    const std::vector<std::string> entries = testsupport::Entries(page, id);
    const auto found = std::find(entries.begin(), entries.end(), text);
    // Ends only this function when the entry is missing; the caller goes on.
    ASSERT_NE(found, entries.end()) << text;
    testsupport::Choose(page, id, static_cast<int>(found - entries.begin()));
}

// Adds a private registry file and a recorder for message boxes, because the sheet remembers its
// last page and may complain about a font. The members are set up before any window is made.
class TabularSheetTest : public TabularTest {
protected:
    // The window with a few dozen cells: a row of labels over five rows of
    // numbers.
    CTabular* MakeFilled()
    {
        CTabular* tabular = Make();
        tabular->SetFreeze(true);
        Plotra::ITable* table = tabular->GetTable();
        // Six cells to a row: i = 0 to 5 are the labels, and 6 to 35 give five rows of numbers
        // from 1.5 to 8.75.
        for (int i = 0; i < 36; ++i) {
            Plotra::ICell* cell = table->AddCell(1, 1, i < 6 ? CELL_LABEL : CELL_DATA);
            if (i < 6)
                cell->SetString(("Bin " + std::to_string(i + 1)).c_str());
            else
                cell->SetDouble(i * 0.25);
            if (i % 6 == 5)
                table->NewRow();
        }
        tabular->SetFreeze(false);
        return tabular;
    }
    // Opens the sheet on the data font's page, where the user picks size 14
    // and another face than Arial, then presses `button`. Returns that face.
    static std::string EditDataFont(CTabular* tabular, int button)
    {
        std::string face;
        // Must be arranged before ShowProperties, which does not return until the sheet has
        // closed. The work then runs inside the sheet's own loop.
        testsupport::RunInModalLoop([&face, button] {
            CPropertySheet* sheet = ShownSheet();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(sheet->SetActivePage(1));
            auto* page = static_cast<CDialog*>(sheet->GetActivePage());
            // Which faces exist depends on the machine, so the first one that is not Arial is
            // taken and returned for the caller to compare with.
            for (const std::string& entry : testsupport::Entries(*page, Plotra::IDC_PP_FACE))
                if (entry != "Arial" && face.empty())
                    face = entry;
            ASSERT_FALSE(face.empty()) << "no other face to choose";
            QWidget* sample = page->GetDlgItem(Plotra::IDC_PP_SAMPLE);
            ASSERT_NE(sample, nullptr);
            // Read before the picks, as the sample changes with them.
            const int shownHeight = sample->font().pixelSize();
            Pick(*page, Plotra::IDC_PP_SIZE, "14");
            Pick(*page, Plotra::IDC_PP_FACE, face);
            // Picking a size and a face must leave the style alone, so the data font is still
            // bold.
            EXPECT_EQ(Shown(*page, Plotra::IDC_PP_STYLE), "Bold");
            // The sample shows the font chosen.
            EXPECT_GT(sample->font().pixelSize(), shownHeight);
            EXPECT_EQ(sample->font().family().toStdString(), face);
            EXPECT_TRUE(sample->font().bold());
            EXPECT_TRUE(sheet->PressButton(button));
        });
        tabular->ShowProperties();
        EXPECT_EQ(ShownSheet(), nullptr) << "the sheet has closed";
        return face;
    }
    static std::vector<BYTE> Saved(CTabular* tabular)
    {
        CMemoryStream stream;
        EXPECT_TRUE(tabular->SaveSettings(&stream, 0));
        return stream.Bytes();
    }

    testsupport::TempDir m_dir;
    // Uses m_dir, so it has to be declared after it. Each test starts with an empty store and
    // leaves the user's own settings untouched.
    testsupport::ScopedEnv m_registry{"OSTREL_REGISTRY_FILE", m_dir.File("reg.ini").c_str()};
    testsupport::MessageBoxRecorder m_boxes{IDOK};
};

TEST_F(TabularSheetTest, PropertiesOpensTheTwoFontPagesOnThePageLastShown)
{
    CTabular* tabular = Make();
    FillRows(tabular, 3);
    SheetSeen seen;
    // Runs inside the sheet's loop. It goes through the pages, then stops on `showPage` and
    // cancels, so the test decides which page is the last one shown.
    const auto look = [&seen](int showPage) {
        CPropertySheet* sheet = ShownSheet();
        ASSERT_NE(sheet, nullptr);
        seen.title = sheet->GetTitle();
        seen.active = sheet->GetActiveIndex();
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            seen.captions.push_back(sheet->GetPage(i)->GetCaption());
            // A page is brought up before its lists are read.
            ASSERT_TRUE(sheet->SetActivePage(i));
            seen.fonts.push_back(ShownFont(*sheet->GetActivePage()));
        }
        ASSERT_TRUE(sheet->SetActivePage(showPage));
        sheet->PressButton(PSBTN_CANCEL);
    };

    // From the context menu, away from any cell.
    testsupport::RunInNextModalLoop([&] { look(1); });
    ContextMenuAt(tabular, QPoint(300, 250), Plotra::ID_SHOW_PROPERTIES);
    // The command may be carried out only after the menu has closed, so the test waits until the
    // sheet has been looked at.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !seen.captions.empty(); }));
    EXPECT_EQ(seen.title, "Properties");
    EXPECT_EQ(seen.captions, (std::vector<std::string>{"Label Font", "Data Font"}));
    EXPECT_EQ(seen.active, 0);
    EXPECT_EQ(seen.fonts, (std::vector<std::string>{"Arial Regular 10", "Arial Bold 10"}));
    EXPECT_TRUE(m_boxes.Texts().empty()) << "the fonts shown are valid";
    const std::string key = "Software\\Kv Instruments\\libplotra\\" + GetHostModuleTitle();
    // The 7 is the window's id. The fallback 9 is no page's index, so reading 1 shows that the
    // page was stored, even though the sheet was cancelled.
    EXPECT_EQ(RegGetInt(key, "Tabular Properties Last Page 7", 9), 1u);

    // The command again: on the page last shown.
    seen = SheetSeen{};
    testsupport::RunInModalLoop([&] { look(0); });
    tabular->SendMessage(WM_COMMAND, Plotra::ID_SHOW_PROPERTIES, 0);
    // Opened on page 1 as stored by the first run. This run leaves on page 0, which replaces it
    // below.
    EXPECT_EQ(seen.active, 1);
    EXPECT_EQ(RegGetInt(key, "Tabular Properties Last Page 7", 9), 0u);
}

TEST_F(TabularSheetTest, OkAppliesTheDataFontsNewSizeAndFace)
{
    CTabular* tabular = MakeFilled();
    const SIZE grid = tabular->GetLineSize();
    const int relayouts = tabular->GetRelayoutCount();
    const std::vector<BYTE> before = Saved(tabular);
    const std::string face = EditDataFont(tabular, PSBTN_OK);
    ASSERT_FALSE(face.empty());
    EXPECT_TRUE(m_boxes.Texts().empty());

    Plotra::IFont* data = tabular->GetDataFont();
    EXPECT_EQ(data->GetSize(), 140);
    EXPECT_EQ(data->GetFaceName(), face);
    EXPECT_EQ(data->GetWeight(), FW_BOLD);
    EXPECT_EQ(data->GetColor(), 0xFFFFFFFFu) << "the colour is no page's business";
    // Face and size are separate changes, so more than one layout is allowed; what counts is that
    // there was one and none is left waiting.
    EXPECT_GT(tabular->GetRelayoutCount(), relayouts);
    EXPECT_FALSE(tabular->IsLayoutPending());
    EXPECT_GT(tabular->GetLineSize().cy, grid.cy) << "the table laid out in the larger font";

    // The block holds the new data font and nothing else changed.
    std::vector<BYTE> expected = before;
    // Where the data font's size lies: 4 bytes of version, 68 of label font and the data font's
    // own leading 4.
    const size_t dataFont = 4 + 68 + 4;
    // 140 fits in one byte, and the three above it are 0 already.
    expected[dataFont] = 140;
    // The name starts 28 bytes after the size: five numbers of 4 bytes and eight single bytes. It
    // is cleared in full first, so no letter of "Arial" is left behind a shorter name.
    std::fill_n(expected.begin() + dataFont + 28, 32, BYTE{0});
    std::copy(face.begin(), face.end(), expected.begin() + dataFont + 28);
    EXPECT_EQ(Saved(tabular), expected);
    // Shows that the block started from the defaults, and that the cells themselves are not part
    // of it.
    EXPECT_EQ(before, DefaultSettings());
}

TEST_F(TabularSheetTest, CancelLeavesBothFontsAndTheBlockAsTheyWere)
{
    CTabular* tabular = MakeFilled();
    const std::vector<BYTE> before = Saved(tabular);
    const int relayouts = tabular->GetRelayoutCount();
    const SIZE grid = tabular->GetLineSize();
    // The same edits as for OK, with the sample following them, but another button. The choices
    // must stay in the page until OK, so not even a layout may have happened.
    ASSERT_FALSE(EditDataFont(tabular, PSBTN_CANCEL).empty());
    EXPECT_EQ(Saved(tabular), before);
    EXPECT_EQ(tabular->GetRelayoutCount(), relayouts);
    EXPECT_EQ(tabular->GetLineSize(), grid);
    EXPECT_STREQ(tabular->GetDataFont()->GetFaceName(), "Arial");
}

TEST_F(TabularTest, CopyPutsTheTableTextOnTheClipboard)
{
    CTabular* tabular = Make();
    // Removes what an earlier test may have left, which could otherwise pass for the copied text.
    QApplication::clipboard()->clear();
    tabular->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "\r\n") << "the empty table";

    Plotra::ITable* table = tabular->GetTable();
    table->AddCell(1, 1, CELL_LABEL)->SetString("Bin");
    // A letter outside ASCII checks that the text keeps its characters on the way to the
    // clipboard.
    table->AddCell(1, 1, CELL_LABEL)->SetString("Süd");
    table->NewRow();
    table->AddCell(1, 1, CELL_DATA)->SetDouble(1.0);
    Plotra::ICell* speed = table->AddCell(1, 1, CELL_DATA);
    // Set before the number, so the first double does not choose its own format here. -0.125 lies
    // exactly between two texts at two decimals and rounds to the even digit, -0.12; the cell
    // beside it shows the default five decimals.
    speed->SetNumberFormat(5, 2);
    speed->SetDouble(-0.125);
    // Goes through the command this time, which must give the same kind of text as the direct call
    // above.
    tabular->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Bin\tSüd\t\r\n1.00000\t-0.12\t\r\n");
}

TEST_F(TabularTest, ThePaintFollowsTheScrollPosition)
{
    CTabular* tabular = Make();
    FillRows(tabular, 40);
    Plotra::ICell* marked = tabular->GetTable()->GetCell(5);
    marked->SetBorders(false, true);
    const SIZE line = tabular->GetLineSize();
    const auto darkAt = [tabular](int x, int y) {
        // A fresh picture for each question, so a scroll in between is seen.
        const QImage image = tabular->GetWidget()->grab().toImage();
        return qGray(image.pixel(x, y)) < 128;
    };
    const int x = line.cx / 2;
    // The bottom border of row 5 lies on the top edge of row 6. The pixel just above it is light,
    // so the dark one is the line and not the text.
    EXPECT_TRUE(darkAt(x, 6 * line.cy));
    EXPECT_FALSE(darkAt(x, 6 * line.cy - 1));
    tabular->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    tabular->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // Two rows scrolled move the line from 6 to 4 grid heights, and its old place must be light
    // again.
    EXPECT_TRUE(darkAt(x, 4 * line.cy));
    EXPECT_FALSE(darkAt(x, 6 * line.cy));
}

// Counts the window's drawing passes.
class CountingTabular : public CTabular {
public:
    int draws = 0;

protected:
    void OnDraw(CDC* dc) override
    {
        ++draws;
        // The base class still draws, so counting does not change what the window does.
        CTabular::OnDraw(dc);
    }
};

TEST_F(TabularTest, AFontsNewColourRepaintsTheTable)
{
    const RECT rect{10, 10, 410, 310};
    auto* tabular = Plotra::CreateChart<CountingTabular>(&rect, m_parent.GetSafeHwnd(), 7, 0);
    ASSERT_NE(tabular, nullptr);
    FillRows(tabular, 3);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([tabular] { return tabular->draws > 0; }));
    // Lets paints still under way finish, so that the count taken next rises only through the new
    // colour.
    testsupport::ProcessEventsFor(std::chrono::milliseconds(20));
    const int before = tabular->draws;
    const int relayouts = tabular->GetRelayoutCount();
    tabular->GetDataFont()->SetColor(RGB(0, 128, 0));
    // The repaint is only requested by the setter and comes with the events, so it has to be
    // waited for.
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return tabular->draws > before; }));
    EXPECT_EQ(tabular->GetRelayoutCount(), relayouts) << "a colour needs no new layout";
}

// Counts the windows deleted.
class DeletedTabular : public CTabular {
public:
    ~DeletedTabular() override { ++deleted; }
    // Belongs to the class, because it is read after the object that raised it has gone.
    static inline int deleted = 0;
};

TEST_F(TabularTest, AWindowThatCannotBeMadeLeavesNothing)
{
    // A window with a handle but no widget, so the parent passes as a window and the failure comes
    // later, when the child is to be made.
    CWnd hidden;
    ASSERT_TRUE(hidden.CreateHidden());
    const RECT rect{0, 0, 100, 100};
    // No widget to be a child of: the object is made and released again,
    // exactly once.
    DeletedTabular::deleted = 0;
    EXPECT_EQ(Plotra::CreateChart<DeletedTabular>(&rect, hidden.GetSafeHwnd(), 1, 0), nullptr);
    EXPECT_EQ(DeletedTabular::deleted, 1);
    DeletedTabular* made = Plotra::CreateChart<DeletedTabular>(&rect, m_parent.GetSafeHwnd(), 1, 0);
    ASSERT_NE(made, nullptr);
    // `made` points to a deleted object from here on and must be neither used nor deleted.
    made->DestroyWindow();
    EXPECT_EQ(DeletedTabular::deleted, 2) << "a made window deletes itself when destroyed";
    // The exported function gives null for a parent without a widget, for no parent and for no
    // rectangle.
    EXPECT_EQ(CreateTabularWnd(&rect, hidden.GetSafeHwnd(), 1), nullptr);
    EXPECT_EQ(CreateTabularWnd(&rect, nullptr, 1), nullptr);
    EXPECT_EQ(CreateTabularWnd(nullptr, m_parent.GetSafeHwnd(), 1), nullptr);
    hidden.DestroyWindow();
}

} // namespace
