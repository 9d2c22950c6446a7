/*
 * Builds the option sheets from pages bound to one COptions and runs them either modally or as a
 * modeless view. Modal sheets live on the stack for the length of the call, while views are kept
 * in a map keyed by the address of their COptions. A view the user closes stays in that map
 * without a window until a later cleanup, so lookups test the window handle as well as the entry.
 * The pages refer to the COptions members, so these must outlive the sheet.
 */
#include "options/pages/OptionsSheet.h"

#include "options/Options.h"
#include "options/pages/AdcpSetupPage.h"
#include "options/pages/AveragePage.h"
#include "options/pages/CommPage.h"
#include "options/pages/FakeDataPage.h"
#include "options/pages/NavPage.h"
#include "options/pages/RecordingPage.h"
#include "options/pages/ScreenPage.h"
#include "options/pages/ShipTrackPage.h"
#include "options/pages/UserExitPage.h"
#include "options/pages/VelRefPage.h"
#include "options/pages/XformPage.h"
#include "platform/ui/PropertyPage.h"

#include <QWidget>

namespace {

constexpr const char* kProgramOptions = "Program Options";
constexpr const char* kDisplayOptions = "Display Options";

} // namespace

COptionsPropertySheet::COptionsPropertySheet(const std::string& caption, CWnd* parent)
    : CPropertySheet(caption, parent)
{
    m_psh.dwFlags &= ~PSH_HASHELP;
}

// m_ownedPages is freed after this body but before the base destructor runs, so leaving the window
// to the base would free the pages while they are still shown.
COptionsPropertySheet::~COptionsPropertySheet()
{
    // The window goes before the pages it shows.
    DestroyWindow();
}

int COptionsPropertySheet::IndexOfPage(OptionSheetPage kind) const
{
    // Pages of other sheets are all added as None, so that kind identifies no single page.
    if (kind == OptionSheetPage::None)
        return -1;
    for (const auto& [pageKind, page] : m_ownedPages)
        if (pageKind == kind)
            return GetPageIndex(page.get());
    return -1;
}

BOOL COptionsPropertySheet::OnInitDialog()
{
    // The base call comes first, and a button that is not found is skipped.
    CPropertySheet::OnInitDialog();
    for (int id : {IDHELP, ID_APPLY_NOW})
        if (QWidget* button = GetDlgItem(id))
            button->hide();
    return TRUE;
}

void AddProgramOptionPages(COptionsPropertySheet& sheet, COptions& options)
{
    // In the order of OptionSheetPage.
    sheet.AddOwnedPage<CCommPage>(OptionSheetPage::Communication, options.m_CommPP);
    sheet.AddOwnedPage<CAdcpSetupPage>(OptionSheetPage::AdcpSetup, options.m_AdcpSetupPP);
    sheet.AddOwnedPage<CRecordingPage>(OptionSheetPage::Recording, options.m_RecSetup);
    sheet.AddOwnedPage<CNavPage>(OptionSheetPage::Navigation, options.m_NavPP);
    sheet.AddOwnedPage<CXformPage>(OptionSheetPage::Transformation, options.m_XformPP);
    sheet.AddOwnedPage<CAveragePage>(OptionSheetPage::Averaging, options.m_AveragePP);
    sheet.AddOwnedPage<CScreenPage>(OptionSheetPage::Screening, options.m_ScreenPP);
    // The page receives the option's default as an extra argument, or an empty string when the
    // entry or its default is null.
    const OptionEntry* viewer = options.FindOption(OPT_UserDurlinPath);
    sheet.AddOwnedPage<CUserExitPage>(OptionSheetPage::UserExit, options.m_UserExitPP,
                                      viewer && viewer->def ? viewer->def : "");
    sheet.AddOwnedPage<CFakeDataPage>(OptionSheetPage::SimInputs, options.m_FakeDataPP);
}

void AddDisplayOptionPages(COptionsPropertySheet& sheet, COptions& options, int dataKindCode)
{
    sheet.AddOwnedPage<CVelRefPage>(OptionSheetPage::None, options.m_VelRefPP, options.m_pOwnerDocument);
    sheet.AddOwnedPage<CShipTrackPage>(OptionSheetPage::None, options.m_ShipTrackPP, options.m_pOwnerDocument,
                                       dataKindCode);
}

COptionSheetWindows::~COptionSheetWindows() = default;

bool COptionSheetWindows::ShowProgramOptions(COptions& options)
{
    COptionsPropertySheet sheet(kProgramOptions);
    AddProgramOptionPages(sheet, options);
    // A stored start page that matches no page on the sheet gives -1 and falls back to the first
    // page.
    const int start = sheet.IndexOfPage(static_cast<OptionSheetPage>(options.m_OptionsSheet.m_nStartPage));
    sheet.SetActivePage(start < 0 ? 0 : start);
    return sheet.DoModal() == IDOK;
}

bool COptionSheetWindows::ShowOptionsView(COptions& options)
{
    // The old view goes first, so if Create fails below, no view is left for these options and the
    // new sheet is freed with its pages.
    CloseOptionsView(options);
    auto view = std::make_unique<COptionsPropertySheet>(kProgramOptions);
    AddProgramOptionPages(*view, options);
    if (!view->Create(nullptr))
        return false;
    m_views[&options] = std::move(view);
    return true;
}

void COptionSheetWindows::CloseOptionsView(const COptions& options)
{
    // Erasing the entry destroys the sheet, whose destructor closes the window. Having no entry is
    // fine. The sweep that follows also drops closed views of other COptions.
    m_views.erase(&options);
    ForgetClosedViews();
}

bool COptionSheetWindows::IsOptionsViewOpen(const COptions& options) const
{
    return GetOptionsView(options) != nullptr;
}

COptionsPropertySheet* COptionSheetWindows::GetOptionsView(const COptions& options) const
{
    auto it = m_views.find(&options);
    return it != m_views.end() && it->second->GetSafeHwnd() ? it->second.get() : nullptr;
}

void COptionSheetWindows::ShowDisplayOptions(COptions& options, int dataKindCode)
{
    COptionsPropertySheet sheet(kDisplayOptions);
    AddDisplayOptionPages(sheet, options, dataKindCode);
    if (sheet.GetPageCount() > 0)
        sheet.DoModal();
}

void COptionSheetWindows::ForgetClosedViews()
{
    // An entry without a window handle is one whose window is gone; erasing it frees the sheet and
    // its pages.
    std::erase_if(m_views, [](const auto& entry) { return !entry.second->GetSafeHwnd(); });
}
