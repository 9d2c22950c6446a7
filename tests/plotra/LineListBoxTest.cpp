// The line-sample list of the line legend page on an owner-drawn list: its
// records, and its items drawn on the recording context (whose system font
// is 16 pixels high and 8 wide a character).

#include "plotra/LineListBox.h"

#include "platform/ui/Desktop.h"
#include "tests/support/gui/RecordingDC.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;

class LineListBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_widget = std::make_unique<QListWidget>();
        SetListStyle(m_widget.get(), false, true);
        ASSERT_TRUE(m_list.Attach(m_widget.get()));
    }
    // The calls of drawing item `index` in a 100 x 20 rectangle at y 40.
    std::vector<DrawCall> Draw(int index, UINT state = 0, UINT action = ODA_DRAWENTIRE)
    {
        RecordingDC dc;
        DRAWITEMSTRUCT dis;
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = action;
        dis.itemState = state;
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = RECT{0, 40, 100, 60};
        dis.itemData = m_list.GetItemData(index);
        m_list.DrawItem(&dis);
        return dc.Calls();
    }
    static std::vector<DrawCall> Of(const std::vector<DrawCall>& calls, DrawKind kind)
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

    std::unique_ptr<QListWidget> m_widget;
    CLineListBox m_list;
};

TEST_F(LineListBoxTest, ItemsKeepTheirColourAndWidthRecords)
{
    EXPECT_EQ(m_list.AddItem("Track", RGB(1, 2, 3), 3), 0);
    EXPECT_EQ(m_list.AddItem("Bin 4", RGB(4, 5, 6), 1), 1);
    EXPECT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(m_list.GetText(1), "Bin 4");
    EXPECT_EQ(m_list.GetItemColor(0), RGB(1, 2, 3));
    EXPECT_EQ(m_list.GetItemWidth(1), 1);
    m_list.SetItemColor(1, RGB(9, 9, 9));
    m_list.SetItemWidth(1, 7);
    EXPECT_EQ(m_list.GetItemColor(1), RGB(9, 9, 9));
    EXPECT_EQ(m_list.GetItemWidth(1), 7);
    // An item without a record, or one whose data is not a record of the
    // list, answers 0 and keeps nothing.
    m_list.SetItemData(0, 0);
    EXPECT_EQ(m_list.GetItemColor(0), 0u);
    m_list.SetItemWidth(0, 5);
    EXPECT_EQ(m_list.GetItemWidth(0), 0);
    m_list.SetItemData(0, 12345);
    EXPECT_EQ(m_list.GetItemWidth(0), 0);
    EXPECT_EQ(m_list.GetItemWidth(5), 0);
    m_list.ResetContent();
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_EQ(m_list.GetItemWidth(1), 0);
}

TEST_F(LineListBoxTest, DrawsTheTextAfterABarAsHighAsTheWidth)
{
    m_list.AddItem("Bin 4", RGB(0, 0, 255), 4);
    const std::vector<DrawCall> calls = Draw(0);
    const std::vector<DrawCall> fills = Of(calls, DrawKind::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, (RECT{0, 40, 100, 60})) << "the whole item on the window colour";
    EXPECT_EQ(fills[0].color, GetSysColor(COLOR_WINDOW));
    // "AAA" is 24 wide in the system font; the bar is centred, 4 high.
    EXPECT_EQ(fills[1].rect, (RECT{0, 48, 24, 52}));
    EXPECT_EQ(fills[1].color, RGB(0, 0, 255));
    const std::vector<DrawCall> texts = Of(calls, DrawKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.text, "Bin 4");
    EXPECT_EQ(texts[0].rect.left, 24);
    EXPECT_EQ(texts[0].rect.top, 42);
    EXPECT_EQ(texts[0].color, GetSysColor(COLOR_WINDOWTEXT));

    // Selected: the highlight colours; with the focus, a dotted frame.
    const std::vector<DrawCall> selected = Draw(0, ODS_SELECTED | ODS_FOCUS, ODA_DRAWENTIRE | ODA_FOCUS);
    EXPECT_EQ(Of(selected, DrawKind::Fill)[0].color, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Of(selected, DrawKind::Text)[0].color, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const std::vector<DrawCall> frame = Of(selected, DrawKind::Line);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].pen.style, PS_DOT);
    // Only the focus changed: no text, no fill.
    const std::vector<DrawCall> focusOnly = Draw(0, ODS_FOCUS, ODA_FOCUS);
    EXPECT_TRUE(Of(focusOnly, DrawKind::Text).empty());
    EXPECT_EQ(Of(focusOnly, DrawKind::Line).size(), 4u);
}

TEST_F(LineListBoxTest, AnItemWithoutARecordDrawsNoBarAndADisabledListGreyText)
{
    m_list.AddItem("Gone", RGB(0, 0, 255), 4);
    m_list.SetItemData(0, 0);
    std::vector<DrawCall> calls = Draw(0);
    EXPECT_EQ(Of(calls, DrawKind::Fill).size(), 1u) << "the background only";
    EXPECT_EQ(Of(calls, DrawKind::Text).size(), 1u);

    m_widget->setEnabled(false);
    calls = Draw(0, ODS_SELECTED);
    EXPECT_EQ(Of(calls, DrawKind::Text)[0].color, RGB(128, 128, 128));
    EXPECT_EQ(Of(calls, DrawKind::Fill)[0].color, GetSysColor(COLOR_WINDOW)) << "no highlight when disabled";
}

TEST_F(LineListBoxTest, ItemsAreAsHighAsTheListsFontAndPaintThroughTheList)
{
    MEASUREITEMSTRUCT mis;
    m_list.MeasureItem(&mis);
    EXPECT_EQ(static_cast<int>(mis.itemHeight), QFontMetrics(m_widget->font()).height());
    m_list.AddItem("Track", RGB(1, 2, 3), 3);
    m_list.AddItem("Bin 4", RGB(4, 5, 6), 1);
    m_widget->resize(120, 80);
    EXPECT_EQ(m_widget->visualItemRect(m_widget->item(1)).height(), static_cast<int>(mis.itemHeight));
    // A real paint goes through DrawItem; the bar of item 0 is its colour.
    const QImage image = m_widget->grab().toImage();
    const QRect r = m_widget->visualItemRect(m_widget->item(0)).translated(m_widget->viewport()->pos());
    EXPECT_EQ(image.pixelColor(r.left() + 3, r.center().y()), QColor(1, 2, 3));
    // Destroying the control frees the records.
    m_widget.reset();
    EXPECT_EQ(m_list.GetItemWidth(0), 0);
}

} // namespace
