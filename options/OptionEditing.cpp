#include "options/OptionSheetWindows.h"
#include "options/Options.h"
#include "platform/MessageBox.h"

#include <array>
#include <string>

namespace {

// The page objects of "Program Options", in their order on the sheet.
std::array<COptionPageData*, 9> ProgramPages(COptions& o)
{
    return {&o.m_CommPP,   &o.m_AdcpSetupPP, &o.m_RecSetup,   &o.m_NavPP,    &o.m_XformPP,
            &o.m_AveragePP, &o.m_ScreenPP,   &o.m_UserExitPP, &o.m_FakeDataPP};
}

constexpr int kFirstPage = static_cast<int>(OptionSheetPage::Communication);

} // namespace

bool COptions::Edit()
{
    IOptionSheetWindows* windows = GetOptionSheetWindows();
    if (!windows)
        return false;
    // The view shows these same pages; it must not turn editable under the
    // user's eyes.
    CloseOptionsView();

    for (COptionPageData* page : ProgramPages(*this))
        page->m_bReadOnly = FALSE;
    if (m_pOwnerDocument && m_pOwnerDocument->IsReprocessing()) {
        // The recorded run fixes its inputs.
        m_CommPP.m_bReadOnly = TRUE;
        m_AdcpSetupPP.m_bReadOnly = TRUE;
        m_FakeDataPP.m_bReadOnly = TRUE;
    }
    m_CommPP.m_bEditing = TRUE;
    TakeSnapshot();

    bool accepted = false;
    while (windows->ShowProgramOptions(*this)) {
        m_OptionsSheet.SetActivePage(kFirstPage);
        m_bOptionsModified = TRUE;
        // On a failure the sheet comes back on its first page with the
        // values just entered; the message named what to correct.
        if (Validate()) {
            accepted = true;
            break;
        }
    }
    m_OptionsSheet.SetActivePage(kFirstPage);

    if (!accepted) {
        RestoreSnapshot();
        return false;
    }
    FreeSnapshot();
    // Saving the start-up file makes it the current file; the file the user
    // loaded stays the current one.
    const std::string current = m_strFileName;
    SaveStartupConfig();
    m_strFileName = current;
    return true;
}

void COptions::ShowOptionsView()
{
    IOptionSheetWindows* windows = GetOptionSheetWindows();
    if (!windows)
        return;
    for (COptionPageData* page : ProgramPages(*this))
        page->m_bReadOnly = TRUE;
    m_CommPP.m_bEditing = FALSE;
    if (!windows->ShowOptionsView(*this))
        AfxMessageBox("Can't display modeless property sheet!");
}

void COptions::CloseOptionsView()
{
    if (IOptionSheetWindows* windows = GetOptionSheetWindows())
        windows->CloseOptionsView(*this);
}

bool COptions::IsOptionsViewOpen() const
{
    const IOptionSheetWindows* windows = GetOptionSheetWindows();
    return windows && windows->IsOptionsViewOpen(*this);
}

void COptions::EditDisplayOptions(int dataKindCode)
{
    if (IOptionSheetWindows* windows = GetOptionSheetWindows())
        windows->ShowDisplayOptions(*this, dataKindCode);
}
