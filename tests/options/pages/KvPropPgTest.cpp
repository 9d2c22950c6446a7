/*
 * Tests the shared base of the option pages with a small page of its own, TestPage, laid out by
 * the templates in kLayouts. Tests of single operations wrap the page in Sheet, which creates the
 * windows without a modal loop, and then call the page's methods directly. Tests of OK, Cancel and
 * tab changes queue a function with RunInModalLoop and then call DoModal(), which runs it while
 * the sheet is up. A page refers to its COptionPageData and the sheet to its pages, so both are
 * declared ahead of what uses them.
 */
#include "options/pages/KvPropPg.h"

#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogLayout.h"
#include "platform/ui/PropertySheet.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;

namespace {

// The first template carries all the controls and the second has none. The id 4242 used in the
// tests belongs to no control and stands for a missing one.
constexpr UINT IDD_TEST_PAGE = 9501;
constexpr UINT IDD_OTHER_PAGE = 9502;
constexpr int IDC_ENABLE = 9511;
constexpr int IDC_PORT = 9512;
constexpr int IDC_VALUE = 9513;
constexpr int IDC_BUTTON = 9515;
constexpr int IDC_LABEL = 9516;

const DialogItem kLayouts[] = {
    // clang-format off
    DIALOG(IDD_TEST_PAGE, "Test", 200, 100)
    DIALOG_CHECKBOX(IDD_TEST_PAGE, IDC_ENABLE, "Enable", 8, 8, 60, 10, 0)
    DIALOG_COMBO(IDD_TEST_PAGE, IDC_PORT, 8, 22, 60, 12, 0)
    DIALOG_EDIT(IDD_TEST_PAGE, IDC_VALUE, 8, 40, 60, 12, 0)
    DIALOG_BUTTON(IDD_TEST_PAGE, IDC_BUTTON, "Browse...", 80, 40, 50, 14, 0)
    DIALOG_STATIC(IDD_TEST_PAGE, IDC_LABEL, "Label", 80, 8, 50, 8, 0)
    DIALOG(IDD_OTHER_PAGE, "Other", 200, 100)
    // clang-format on
};

// Exposes what the base does as counters and a value: how often DisableControls() and OnOK() ran,
// and whether the edit text reached m_value.
class TestPage : public CKvPropPg {
public:
    explicit TestPage(COptionPageData& data, UINT templateId = IDD_TEST_PAGE) : CKvPropPg(templateId, data)
    {
        // A static local is initialised once, so the templates are registered by the first page
        // built and not again by later ones.
        static const bool registered = [] {
            RegisterDialogTemplates(kLayouts);
            return true;
        }();
        (void)registered;
    }

    // Turns off just the check box and the edit; the tests look at the edit and at the call count.
    void DisableControls() override
    {
        ++m_disabled;
        EnableButton(IDC_ENABLE, false);
        EnableEdit(IDC_VALUE, false);
    }

    int m_value = 10;
    int m_onOk = 0;
    int m_disabled = 0;
    CComboBox m_port;

protected:
    // The combo box is attached here because its window does not exist before the page is created.
    // Until then m_port must not be used.
    BOOL OnInitDialog() override
    {
        CKvPropPg::OnInitDialog();
        AttachControl(m_port, IDC_PORT);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The other template has no IDC_VALUE, so there is nothing to exchange on it.
        if (m_nIDTemplate != IDD_TEST_PAGE)
            return;
        // The range check comes directly after the transfer of the same control, since a DDV call
        // refers to the control exchanged last. 0 and 100 are the limits, so 101 is refused.
        DDX_Text(pDX, IDC_VALUE, m_value);
        DDV_MinMaxInt(pDX, m_value, 0, 100);
    }
    void OnOK() override { ++m_onOk; }
};

// Creates a sheet around one page so that its controls have windows. Declare it after the page: it
// is then destroyed first, while the page it points to still exists.
struct Sheet {
    explicit Sheet(CPropertyPage& page)
    {
        sheet.AddPage(&page);
        EXPECT_TRUE(sheet.Create());
    }
    CPropertySheet sheet;
};

} // namespace

TEST(KvPropPg, FillNmeaPortComboOffersTheEnabledInputsAndReadsThePortBack)
{
    // Indexes into m_pNmeaPortEnables, in that array's order: serial inputs at 0 to 2, network
    // inputs at 3 to 5 and simulation at 6. A change of order there has to be repeated here.
    enum { S1, S2, S3, N1, N2, N3, SIM };
    struct Case {
        const char* name;
        std::vector<int> on;
        int port;
        std::vector<std::string> entries;
        int selected;
        int portAfter;
    };
    // The combo index and the port number differ once a port is left out. With N1 and S3 enabled
    // the entries are NMEA1 and NMEA3, so port 3 is selected at index 1 and still reads back as 3.
    // Port 1 with only S2 enabled has no entry, so the selection and the port both become -1.
    const Case cases[] = {
        {"NMEA 2 serial alone", {S2}, 2, {"NMEA2"}, 0, 2},
        {"a port no longer offered", {S2}, 1, {"NMEA2"}, -1, -1},
        {"simulation offers all three", {SIM}, 3, {"NMEA1", "NMEA2", "NMEA3"}, 2, 3},
        {"network and serial inputs", {N1, S3}, 3, {"NMEA1", "NMEA3"}, 1, 3},
        {"network input", {N2}, 2, {"NMEA2"}, 0, 2},
        {"nothing enabled", {}, 2, {}, -1, -1},
        {"no port chosen", {S1, S2, S3}, -1, {"NMEA1", "NMEA2", "NMEA3"}, -1, -1},
    };
    for (const Case& c : cases) {
        // The page data holds pointers to these flags, so they are declared first and outlive both
        // the data and the page.
        BOOL flags[COptionPageData::NMEA_PORT_ENABLE_COUNT] = {};
        COptionPageData data;
        for (int i = 0; i < COptionPageData::NMEA_PORT_ENABLE_COUNT; ++i)
            data.m_pNmeaPortEnables[i] = &flags[i];
        for (int i : c.on)
            flags[i] = TRUE;
        TestPage page(data);
        Sheet sheet(page);
        // Entries of an earlier fill go.
        page.m_port.AddString("stale");
        // A copy, because FillNmeaPortCombo writes the port it reads back into its argument.
        int port = c.port;
        page.FillNmeaPortCombo(page.m_port, port);
        std::vector<std::string> entries;
        for (int i = 0; i < page.m_port.GetCount(); ++i) {
            entries.push_back(page.m_port.GetLBText(i));
            // The item data carries the port number itself: the last character of "NMEA2" less '0'
            // gives 2.
            EXPECT_EQ(page.m_port.GetItemData(i), static_cast<DWORD_PTR>(entries.back().back() - '0')) << c.name;
        }
        EXPECT_EQ(entries, c.entries) << c.name;
        EXPECT_EQ(page.m_port.GetCurSel(), c.selected) << c.name;
        EXPECT_EQ(port, c.portAfter) << c.name;
    }
}

TEST(KvPropPg, NmeaPortListOfAPageWithoutLinksIsEmptyAndReadOnlyKeepsThePort)
{
    COptionPageData unlinked;
    TestPage page(unlinked);
    Sheet sheet(page);
    int port = 2;
    page.FillNmeaPortCombo(page.m_port, port);
    EXPECT_EQ(page.m_port.GetCount(), 0);
    EXPECT_EQ(port, -1);

    BOOL on = TRUE;
    COptionPageData data;
    data.m_pNmeaPortEnables[COptionPageData::NMEA2_SERIAL] = &on;
    data.m_bReadOnly = TRUE;
    TestPage view(data);
    Sheet viewSheet(view);
    // Port 1 is not offered, since only an NMEA 2 input is linked. On an editable page it would
    // come back as -1.
    port = 1;
    view.FillNmeaPortCombo(view.m_port, port);
    EXPECT_EQ(view.m_port.GetCurSel(), CB_ERR);
    EXPECT_EQ(port, 1) << "a read-only page writes nothing back";

    // Item data outside 1 to 3 reads as none.
    view.m_port.SetItemData(0, 7);
    view.m_port.SetCurSel(0);
    // Here the port does change although the page is read-only: FillNmeaPortCombo is what holds
    // back the write, not ReadNmeaPortCombo.
    view.ReadNmeaPortCombo(view.m_port, port);
    EXPECT_EQ(port, -1);
}

TEST(KvPropPg, ControlOperationsById)
{
    COptionPageData data;
    TestPage page(data);
    Sheet sheet(page);

    page.SetCheck(IDC_ENABLE, 1);
    EXPECT_TRUE(page.IsChecked(IDC_ENABLE));
    struct Case {
        int check;
        bool invert;
        bool enabled;
    };
    // The target is enabled when the check differs from the invert flag: checked and not inverted,
    // or unchecked and inverted. The three methods return the resulting state.
    for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{0, false, false}, Case{0, true, true}}) {
        page.SetCheck(IDC_ENABLE, c.check);
        EXPECT_EQ(page.EnableEditByCheck(IDC_ENABLE, IDC_VALUE, c.invert), c.enabled);
        EXPECT_EQ(page.IsControlEnabled(IDC_VALUE), c.enabled);
        EXPECT_EQ(page.EnableButtonByCheck(IDC_ENABLE, IDC_BUTTON, c.invert), c.enabled);
        EXPECT_EQ(page.EnableComboByCheck(IDC_ENABLE, IDC_PORT, c.invert), c.enabled);
    }
    // The box is still unchecked from the last case, so with invert set an existing control would
    // be enabled. The false result comes from the missing target alone.
    EXPECT_FALSE(page.EnableByCheck(IDC_ENABLE, 4242, true)) << "a missing target is never enabled";
    EXPECT_FALSE(page.IsControlEnabled(4242));
    EXPECT_FALSE(page.EnableButton(4242, true));
    EXPECT_TRUE(page.EnableCombo(IDC_PORT, true));

    page.m_port.AddString("a");
    page.m_port.AddString("b");
    EXPECT_EQ(page.GetComboSel(IDC_PORT), -1);
    // SetComboSel returns the selection it replaces: first -1 for none, then 1.
    EXPECT_EQ(page.SetComboSel(IDC_PORT, 1), -1);
    EXPECT_EQ(page.SetComboSel(IDC_PORT, 0), 1);
    EXPECT_EQ(page.GetComboSel(IDC_PORT), 0);
    EXPECT_EQ(page.GetComboSel(4242), -1);

    page.SetEditInt(IDC_VALUE, -42);
    EXPECT_EQ(page.GetDlgItemText(IDC_VALUE), "-42");
    // The result is not the new visibility: hiding an existing control gives true, and a missing
    // one gives false.
    EXPECT_TRUE(page.ShowStatic(IDC_LABEL, false));
    EXPECT_FALSE(page.IsDlgItemVisible(IDC_LABEL));
    EXPECT_TRUE(page.ShowButton(IDC_BUTTON, false));
    EXPECT_FALSE(page.ShowStatic(4242, true));
    EXPECT_FALSE(page.ValidatePage()) << "the base accepts nothing";
}

TEST(KvPropPg, ReadOnlyPageShowsTheValuesDisabledAndOkChangesNothing)
{
    COptionPageData data;
    data.m_bReadOnly = TRUE;
    TestPage page(data);
    page.m_value = 10;
    CPropertySheet sheet;
    sheet.AddPage(&page);
    RunInModalLoop([&] {
        EXPECT_EQ(page.m_disabled, 1);
        EXPECT_EQ(page.GetDlgItemText(IDC_VALUE), "10");
        EXPECT_FALSE(page.IsControlEnabled(IDC_VALUE));
        // Setting the text from code works on a disabled edit too, so OK is pressed with 55 in the
        // box and still must not take it.
        page.SetDlgItemText(IDC_VALUE, "55");
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(IDOK))->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.m_value, 10);
    EXPECT_EQ(page.m_onOk, 0);

    // The same page and sheet are shown again. The flag has to be looked up at each showing for
    // this change to take effect.
    data.m_bReadOnly = FALSE;
    RunInModalLoop([&] {
        EXPECT_EQ(page.m_disabled, 1) << "an editable page keeps its controls";
        page.SetDlgItemText(IDC_VALUE, "55");
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(IDOK))->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.m_value, 55);
    EXPECT_EQ(page.m_onOk, 1);
}

TEST(KvPropPg, BadValueKeepsTheUserOnTheOptionPage)
{
    MessageBoxRecorder boxes(IDOK);
    COptionPageData data;
    COptionPageData otherData;
    TestPage page(data);
    TestPage other(otherData, IDD_OTHER_PAGE);
    CPropertySheet sheet("Program Options");
    sheet.AddPage(&page);
    sheet.AddPage(&other);
    RunInModalLoop([&] {
        page.SetDlgItemText(IDC_VALUE, "101");
        static_cast<QTabBar*>(sheet.GetDlgItem(AFX_IDC_TAB_CONTROL))->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActivePage(), &page);
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(IDOK))->click();
        EXPECT_TRUE(sheet.IsWindowVisible());
        // One message for the attempted tab change and one for OK; each of them validated the page
        // and was refused.
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>(2, "Please enter an integer between 0 and 100.")));
        // OK has been refused, so Cancel is what ends DoModal().
        qobject_cast<QAbstractButton*>(sheet.GetDlgItem(IDCANCEL))->click();
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(page.m_value, 10) << "the refused value never reached the member";
}
