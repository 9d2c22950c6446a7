// The "Contour Legend" page on a contour chart's own colour scale, and the
// chart's Properties sheet with its line-legend and contour-legend pages.
#include "platform/ui/ColorDialog.h"
#include "platform/ui/PropertySheet.h"
#include "plotra/BarLegend.h"
#include "plotra/PPBarLegend.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/TextComponent.h"
#include "tests/plotra/ContourTestChart.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/DialogActions.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Plotra;
using testsupport::Click;
using testsupport::Type;

namespace {

// Null when the active modal widget is no property sheet, so callers test the result before they
// use it.
CPropertySheet* ModalSheet()
{
    return dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

// Counts the legend's WM_BAR_LEGEND_CHANGED posts.
class LegendWindow : public testsupport::WidgetWnd {
public:
    LegendWindow()
    {
        // The message is posted, not sent, so the count rises only once events are processed.
        // Tests therefore run the event loop before they read or reset the counter.
        MapMessage(WM_BAR_LEGEND_CHANGED, [this](WPARAM, LPARAM) {
            ++posts;
            return LRESULT{0};
        });
    }
    int posts = 0;
};

class BarLegendPageTest : public testsupport::ContourChartTest {
protected:
    void SetUp() override
    {
        ContourChartTest::SetUp();
        chart = Make();
        ASSERT_NE(chart, nullptr);
        legend = chart->GetBarLegendObject();
        // From here on the legend's change messages arrive at the counting window.
        legend->SetNotifyWindow(window.GetSafeHwnd());
    }
    void TearDown() override
    {
        // The presenter outlives a single test, so the one installed for the colour test is taken
        // out here and cannot answer for a later test.
        SetColorDialogPresenter({});
        ContourChartTest::TearDown();
    }

    // Shows the legend's page in a modal sheet and runs the action while it is open. The action is
    // handed over before DoModal, because that call does not return until the sheet has closed.
    void RunPage(const std::function<void(CPPBarLegend&, CPropertySheet&)>& action)
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        // Declared before the sheet, which is given its address: locals are destroyed in reverse
        // order, so the page outlives the sheet.
        CPPBarLegend page(legend);
        CPropertySheet sheet("Properties", &m_parent);
        sheet.AddPage(&page);
        testsupport::RunInModalLoop([&] { action(page, sheet); });
        sheet.DoModal();
        // Lets a message posted by OK reach the window, so callers can check the count as soon as
        // this returns.
        testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
    }
    // The legend's state the page can change.
    std::string State() const
    {
        // The minimum comes first, so a test can swap just the leading text. std::to_string prints
        // six decimals: 0.00052 becomes "0.000520", and a difference below that precision does not
        // show here.
        std::string s = std::to_string(legend->GetMin()) + " " + std::to_string(legend->GetMax()) + " " +
                        std::to_string(legend->GetUseDataMinMax()) + " " + std::to_string(legend->GetSections()) +
                        " " + std::to_string(legend->GetLowOutlierMode()) + " " +
                        std::to_string(legend->GetHighOutlierMode()) + " " + std::to_string(legend->m_lowColor) +
                        " " + std::to_string(legend->m_highColor) + " " + std::to_string(legend->m_bSameMinMaxColor);
        for (bool b : *legend->GetColorSelection())
            s += b ? "1" : "0";
        return s;
    }

    CContourChart* chart = nullptr;
    CBarLegend* legend = nullptr;
    LegendWindow window;
    testsupport::MessageBoxRecorder boxes{IDOK};
};

// OK without an edit still writes every value the page shows: what was set
// on the legend meanwhile is put back, and a range shown through the
// multiplier's decimals is written as shown.
TEST_F(BarLegendPageTest, ShowsTheLegendAndOkWithoutAnEditWritesEveryValue)
{
    // With the data's range in use the minimum field would be disabled and the range set below
    // would not be the one in effect.
    legend->SetUseDataMinMax(false);
    legend->SetScale(1000);
    legend->SetPrecision(1);
    // With a multiplier of 1000 and one decimal, 0.00052 is shown as 0.52 cut to "0.5". Reading
    // that back gives 0.5 / 1000 = 0.0005, so OK alone moves the minimum.
    legend->SetRange(0.00052, 0.004);
    legend->SetLowOutlierMode(2);
    legend->SetLowOutlierColor(RGB(1, 2, 3));
    testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
    // The setters above may have posted messages of their own. They were delivered first and are
    // dropped here, which leaves the count to OK.
    window.posts = 0;
    const std::string before = State();
    RunPage([&](CPPBarLegend& page, CPropertySheet& sheet) {
        EXPECT_EQ(page.GetDlgItemText(IDC_PP_MINIMUM), "0.5") << "at the legend's precision";
        EXPECT_EQ(page.GetDlgItemText(IDC_PP_MAXIMUM), "4");
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_PP_LOW_USER), UINT(BST_CHECKED));
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_LOW_CHANGE));
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_HIGH_CHANGE));
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_MINIMUM));
        // Changed behind the page's back after it was shown.
        legend->SetSections(9);
        legend->SetLowOutlierMode(0);
        legend->SetHighOutlierMode(2);
        // Negated rather than set to a fixed value, so it surely differs from what the page was
        // shown with.
        legend->SetSameMinMaxColor(!legend->m_bSameMinMaxColor);
        const std::vector<bool> two{true, false, false, false, true};
        legend->SetColorSelection(&two);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty());
    std::string expected = before;
    // Only the leading minimum may differ. The sections, modes, colours and flags changed behind
    // the page must all be back at their earlier values.
    expected.replace(0, std::string("0.000520").size(), "0.000500");
    EXPECT_EQ(State(), expected);
    // Compared as a double, since the text from State() would hide a small deviation.
    EXPECT_EQ(legend->GetMin(), 0.5 / 1000);
    testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(window.posts, 1) << "the range written differs from the one held";

    // Shown as held, the range written is the same: no message.
    legend->SetScale(1);
    // The precision was set to 1 above, yet 0.25 must come back whole. A minimum of 0.2 written
    // here would change State() and post a message.
    legend->SetRange(0.25, 4.0);
    testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
    window.posts = 0;
    const std::string exact = State();
    RunPage([&](CPPBarLegend&, CPropertySheet& sheet) { sheet.PressButton(PSBTN_OK); });
    EXPECT_EQ(State(), exact);
    EXPECT_EQ(window.posts, 0);
}

TEST_F(BarLegendPageTest, ATypedRangeIsReadThroughTheMultiplierAndTheLegendTellsItsWindow)
{
    legend->SetUseDataMinMax(false);
    legend->SetScale(1000);
    legend->SetRange(0.001, 0.004);
    testsupport::ProcessEventsFor(std::chrono::milliseconds(50));
    window.posts = 0;
    RunPage([&](CPPBarLegend& page, CPropertySheet& sheet) {
        // Typed in the units shown: 2 / 1000 gives the 0.002 expected below.
        Type(page, IDC_PP_MINIMUM, "2");
        Type(page, IDC_PP_SECTIONS, "0");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.Texts().empty()) << "0 sections pass the page";
    EXPECT_DOUBLE_EQ(legend->GetMin(), 0.002);
    EXPECT_DOUBLE_EQ(legend->GetMax(), 0.004) << "the maximum was not typed";
    // The page lets 0 through, but the legend's setter ignores a count outside its limits, so the
    // 4 it held stays.
    EXPECT_EQ(legend->GetSections(), 4) << "the legend keeps its sections";
    EXPECT_EQ(window.posts, 1);
}

TEST_F(BarLegendPageTest, FieldsAndColoursAreCheckedBeforeThePageIsLeft)
{
    const std::string before = State();
    RunPage([&](CPPBarLegend& page, CPropertySheet& sheet) {
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_MINIMUM)) << "the data's range is used";
        // Each fault is repaired before the next one is made, so every refused OK has a single
        // reason and a single message.
        Type(page, IDC_PP_MINIMUM, "-");
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The minimum value is invalid"}) << "checked while disabled";
        boxes.Clear();
        Type(page, IDC_PP_MINIMUM, "1");
        // One above the highest count accepted, 32.
        Type(page, IDC_PP_SECTIONS, "33");
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The number of sections is invalid or out of range"});
        boxes.Clear();
        Type(page, IDC_PP_SECTIONS, "4");
        CColorsCheckListBox colors;
        colors.Attach(page.GetDlgItem(IDC_PP_COLORS));
        ASSERT_EQ(colors.GetCount(), 5);
        EXPECT_EQ(colors.GetText(4), "Red");
        // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and not blue.
        EXPECT_EQ(colors.GetItemData(4), DWORD_PTR{0x0000FF});
        // Starts at 1 and leaves item 0 checked: one colour, one short of the two required.
        for (int i = 1; i < 5; ++i)
            colors.SetCheck(i, BST_UNCHECKED);
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must select at least 2 colors"});
        EXPECT_EQ(ModalSheet(), &sheet) << "the sheet stays open";
        sheet.PressButton(PSBTN_CANCEL);
    });
    // Neither the three refused OKs nor Cancel may have written a part of the page to the legend.
    EXPECT_EQ(State(), before);
}

TEST_F(BarLegendPageTest, AUserColourIsChosenForTheOutliers)
{
    // Stands in for the colour dialog: it fills in the chosen colour and returns true, as if the
    // user had accepted it.
    SetColorDialogPresenter([](COLORREF, COLORREF*, QWidget*, COLORREF& chosen) {
        chosen = RGB(0, 128, 0);
        return true;
    });
    RunPage([&](CPPBarLegend& page, CPropertySheet& sheet) {
        EXPECT_FALSE(page.IsDlgItemEnabled(IDC_PP_HIGH_CHANGE));
        // Has to come before the click on the change button, which is disabled until the user
        // colour is selected.
        Click(page, IDC_PP_HIGH_USER);
        EXPECT_TRUE(page.IsDlgItemEnabled(IDC_PP_HIGH_CHANGE));
        Click(page, IDC_PP_HIGH_CHANGE);
        Click(page, IDC_PP_LOW_BACKGROUND);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(legend->GetHighOutlierMode(), 2);
    EXPECT_EQ(legend->m_highColor, RGB(0, 128, 0));
    EXPECT_EQ(legend->GetLowOutlierMode(), 0);
}

TEST_F(BarLegendPageTest, PropertiesShowsTheContourChartsPagesInOrderAndAppliesATitleFont)
{
    std::vector<std::string> captions;
    // Queued before ShowProperties, which blocks while its sheet is open. The captions are
    // collected by reference and compared after it returns.
    testsupport::RunInModalLoop([&] {
        CPropertySheet* sheet = ModalSheet();
        // Inside a lambda a failed ASSERT leaves just the lambda; the test itself goes on after
        // ShowProperties.
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            captions.push_back(sheet->GetPage(i)->GetCaption());
        // Page indices start at 0, so 2 is the "Title" page.
        ASSERT_TRUE(sheet->SetActivePage(2));
        auto* title = static_cast<CDialog*>(sheet->GetActivePage());
        auto* size = qobject_cast<QComboBox*>(title->GetDlgItem(IDC_PP_SIZE));
        ASSERT_NE(size, nullptr);
        testsupport::Choose(*title, IDC_PP_SIZE, size->findText("16"));
        sheet->PressButton(PSBTN_OK);
    });
    chart->ShowProperties();
    EXPECT_EQ(captions, (std::vector<std::string>{"Axis Values", "Axis Labels", "Title", "Line Legend", "Plot Area",
                                                  "Contour Legend"}));
    // The font size is held in tenths of a point: the 16 chosen becomes 160.
    EXPECT_EQ(chart->GetTitle()->GetFont()->GetSize(), 160);
    EXPECT_TRUE(boxes.Texts().empty());

    // No page has index -1, so the check below also fails if no sheet was found.
    int shown = -1;
    testsupport::RunInModalLoop([&] {
        if (CPropertySheet* sheet = ModalSheet())
            shown = sheet->GetActiveIndex();
    });
    chart->ShowProperties();
    EXPECT_EQ(shown, 2) << "the page last shown";
}

} // namespace
