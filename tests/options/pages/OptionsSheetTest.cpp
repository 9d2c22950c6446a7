#include "options/pages/OptionsSheet.h"

#include "options/Options.h"
#include "options/pages/CommPage.h"
#include "options/pages/PageIds.h"
#include "tests/options/OptionTestHost.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/GuiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using optiontest::TestOptionHost;
using testsupport::MessageBoxRecorder;
using testsupport::RunInModalLoop;
using testsupport::RunInNextModalLoop;

namespace {

// The sheet shown modally now; null when none.
COptionsPropertySheet* ModalSheet()
{
    return dynamic_cast<COptionsPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

CCommPage* CommPageOf(COptionsPropertySheet* sheet)
{
    return sheet ? dynamic_cast<CCommPage*>(sheet->GetPage(0)) : nullptr;
}

void Click(CDialog& dialog, int id)
{
    qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click();
}

void Choose(CDialog& page, int comboId, int index)
{
    auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(comboId));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A notification sent straight to the page, as if the control were usable.
void ForceClick(CDialog& page, int id)
{
    SendMessage(page.GetSafeHwnd(), WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)), 0);
}

class OptionsSheetTest : public ::testing::Test {
protected:
    // A collection that passes validation: the ADCP on COM1, recording into
    // an existing folder.
    OptionsSheetTest()
    {
        std::filesystem::create_directories(m_folder);
        opts.AdcpComEnable = TRUE;
        opts.AdcpComPortName = "COM1";
        opts.FileRecordPath = m_folder;
        opts.DeploymentName = "Leg";
    }
    ~OptionsSheetTest() override { SetOptionSheetWindows(m_previous); }

    // Every option as a save would write it.
    std::vector<std::string> OptionTexts()
    {
        std::vector<std::string> texts;
        for (const OptionEntry& e : opts.GetOptionTable()) {
            if (e.id == OPT_END)
                break;
            std::string text;
            opts.GetOptionText(e, text);
            texts.push_back(std::to_string(e.id) + "=" + text);
        }
        return texts;
    }
    std::string StartupFile() const { return host.UserFile("OstrelAutoConfig.INI"); }

    TestOptionHost host{{"COM1", "COM3"}};
    std::string m_folder = host.m_dir.Path() + "/rec/";
    MessageBoxRecorder boxes{IDOK};
    COptions opts;
    // Declared after the options: the sheets go first.
    COptionSheetWindows windows;
    IOptionSheetWindows* m_previous = SetOptionSheetWindows(&windows);
};

TEST_F(OptionsSheetTest, OkKeepsWhatThePageSetAndSavesTheStartupFile)
{
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet->GetTitle(), "Program Options");
        EXPECT_FALSE(sheet->GetDlgItem(IDHELP)->isVisible());
        EXPECT_FALSE(sheet->GetDlgItem(ID_APPLY_NOW)->isVisible());
        EXPECT_TRUE(sheet->GetDlgItem(IDOK)->isVisible());
        EXPECT_TRUE(page->IsDlgItemEnabled(IDC_COMM_PORT));
        Choose(*page, IDC_COMM_PORT, 2); // COM3
        Choose(*page, IDC_COMM_BAUD, 2); // 38400
        Click(*page, IDC_COMM_SERIAL_SET);
        Click(*sheet, IDOK);
    });
    EXPECT_TRUE(opts.Edit());

    EXPECT_EQ(opts.AdcpComPortName, "COM3");
    EXPECT_EQ(opts.AdcpComBaudRate, 38400u);
    EXPECT_TRUE(boxes.Texts().empty());
    COptions saved;
    saved.SetFileName(StartupFile());
    saved.ReadAll(true);
    EXPECT_EQ(saved.AdcpComPortName, "COM3");
    EXPECT_EQ(saved.AdcpComBaudRate, 38400u);
}

TEST_F(OptionsSheetTest, CancelPutsBackWhatThePageSet)
{
    const auto before = OptionTexts();
    RunInModalLoop([&] {
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        Choose(*page, IDC_COMM_BAUD, 0);
        Click(*page, IDC_COMM_SERIAL_SET);
        ASSERT_EQ(opts.AdcpComBaudRate, 115200u);
        Click(*sheet, IDCANCEL);
    });
    EXPECT_FALSE(opts.Edit());

    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
}

TEST_F(OptionsSheetTest, InvalidOkShowsTheMessageAndReopensOnTheFailingPageWithTheValuesEntered)
{
    const auto before = OptionTexts();
    int showings = 0;
    RunInModalLoop([&] {
        ++showings;
        COptionsPropertySheet* sheet = ModalSheet();
        CCommPage* page = CommPageOf(sheet);
        ASSERT_NE(page, nullptr);
        Choose(*page, IDC_COMM_PORT, 0); // None
        Click(*page, IDC_COMM_SERIAL_SET);
        RunInNextModalLoop([&] {
            ++showings;
            COptionsPropertySheet* again = ModalSheet();
            CCommPage* shown = CommPageOf(again);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(boxes.Texts(),
                      std::vector<std::string>{"Communications options: No valid port is selected to read ADCP data"});
            EXPECT_EQ(again->GetActivePage(), shown);
            EXPECT_EQ(shown->GetDlgItemText(IDC_COMM_PORT), "None");
            EXPECT_EQ(opts.AdcpComPortName, "None");
            Click(*again, IDCANCEL);
        });
        Click(*sheet, IDOK);
    });
    EXPECT_FALSE(opts.Edit());

    EXPECT_EQ(showings, 2);
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
}

TEST_F(OptionsSheetTest, ReadOnlyViewChangesNothingAndASecondViewReplacesTheFirst)
{
    opts.ShowOptionsView();
    COptionsPropertySheet* view = windows.GetOptionsView(opts);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(opts.IsOptionsViewOpen());
    EXPECT_FALSE(view->IsModal());
    EXPECT_EQ(view->GetTitle(), "Program Options");
    EXPECT_TRUE(view->GetWidget()->isVisible());
    EXPECT_FALSE(view->GetDlgItem(IDHELP)->isVisible());
    CCommPage* page = CommPageOf(view);
    ASSERT_NE(page, nullptr);

    const auto before = OptionTexts();
    EXPECT_FALSE(page->IsDlgItemEnabled(IDC_COMM_PORT));
    EXPECT_FALSE(page->IsDlgItemEnabled(IDC_COMM_SERIAL_SET));
    EXPECT_EQ(page->GetDlgItemText(IDC_COMM_PORT), "COM1");
    for (int channel : {IDC_COMM_ADCP, IDC_COMM_NMEA1, IDC_COMM_ASCII_OUT}) {
        Click(*page, channel);
        Choose(*page, IDC_COMM_BAUD, 0);
        ForceClick(*page, IDC_COMM_SERIAL_ENABLE);
        ForceClick(*page, IDC_COMM_SERIAL_SET);
        ForceClick(*page, IDC_COMM_NET_SET);
        ForceClick(*page, IDC_COMM_LEADER);
    }
    EXPECT_EQ(OptionTexts(), before);

    const HWND first = view->GetSafeHwnd();
    opts.ShowOptionsView();
    COptionsPropertySheet* second = windows.GetOptionsView(opts);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(second->GetSafeHwnd(), first);

    // The close box ends the view.
    SendMessage(second->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return !opts.IsOptionsViewOpen(); }));
    EXPECT_EQ(OptionTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(StartupFile()));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(OptionsSheetTest, EditingClosesTheViewAndItsPagesBecomeEditable)
{
    opts.ShowOptionsView();
    ASSERT_TRUE(opts.IsOptionsViewOpen());
    RunInModalLoop([&] {
        CCommPage* page = CommPageOf(ModalSheet());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(opts.IsOptionsViewOpen());
        EXPECT_TRUE(page->IsDlgItemEnabled(IDC_COMM_PORT));
        Click(*ModalSheet(), IDOK);
    });
    EXPECT_TRUE(opts.Edit());
}

TEST_F(OptionsSheetTest, ViewsOfTwoOptionSetsAreApartAndGoWithTheirOptions)
{
    auto other = std::make_unique<COptions>();
    opts.ShowOptionsView();
    other->ShowOptionsView();
    ASSERT_TRUE(opts.IsOptionsViewOpen());
    ASSERT_TRUE(other->IsOptionsViewOpen());
    const HWND otherView = windows.GetOptionsView(*other)->GetSafeHwnd();
    EXPECT_NE(windows.GetOptionsView(opts)->GetSafeHwnd(), otherView);

    other.reset();
    EXPECT_FALSE(IsWindow(otherView));
    EXPECT_TRUE(opts.IsOptionsViewOpen());
}

} // namespace
