/*
 * Edits the options for starting the data viewer: whether to start it, its path, the file type and
 * the refresh interval. The start check box governs the other controls, which are set again at
 * opening, on activation and at each click. The exchange carries values between the controls and
 * the caller's CUserExitPP. Browse is the exception: it writes the chosen path to the option and
 * the edit at once.
 */
#include "options/pages/UserExitPage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// By UserDurlinFileType, 0 to 4.
constexpr const char* kFileTypes[] = {".ENR - Single ping beam data", ".ENS - Single ping screened beam data",
                                      ".ENX - Single ping Earth data", ".STA - Short-term averaged data",
                                      ".LTA - Long-term averaged data"};
constexpr int kMaxPathChars = 255;
constexpr int kMaxInterval = 9999; // seconds

// These are the controls that depend on the start box. The box itself is left out, since otherwise
// unticking it would disable the way to tick it again.
constexpr int kLaunchControls[] = {IDC_UEXIT_PATH, IDC_UEXIT_INTERVAL, IDC_UEXIT_FILE_TYPE, IDC_UEXIT_BROWSE};

// The folder a file dialog on `path` starts in: the path itself when it
// names a folder, else the folder holding it; empty for a bare name.
std::string StartFolder(const std::string& path)
{
    // With the error_code overload a missing or unreadable path counts as no folder instead of
    // throwing. A file "/opt/view/run" gives "/opt/view", and a bare "run" gives an empty string.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path;
    return std::filesystem::path(path).parent_path().string();
}

} // namespace

CUserExitPage::CUserExitPage(CUserExitPP& userExit, std::string viewerName)
    : CKvPropPg(IDD_USER_EXIT_PP, userExit), m_userExit(userExit), m_strViewerName(std::move(viewerName))
{
    MapNotify(IDC_UEXIT_ENABLE, BN_CLICKED, [this] { EnableByLaunch(); });
    MapNotify(IDC_UEXIT_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
}

void CUserExitPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_UEXIT_ENABLE, m_userExit.UserDurlinEnable);
    DDX_Text(pDX, IDC_UEXIT_PATH, m_userExit.UserDurlinPath);
    DDV_MaxChars(pDX, m_userExit.UserDurlinPath, kMaxPathChars);
    // The option holds the position in the list, so the order of kFileTypes defines the stored
    // values: 0 is .ENR and 4 is .LTA.
    DDX_CBIndex(pDX, IDC_UEXIT_FILE_TYPE, m_userExit.UserDurlinFileType);
    DDX_Text(pDX, IDC_UEXIT_INTERVAL, m_userExit.UserDurlinUpdateInterval);
    DDV_MinMaxInt(pDX, m_userExit.UserDurlinUpdateInterval, 0, kMaxInterval);
}

BOOL CUserExitPage::OnInitDialog()
{
    CComboBox types;
    AttachControl(types, IDC_UEXIT_FILE_TYPE);
    // The list must be filled before the base call, because the exchange selects an entry by index
    // and an empty list has none to select.
    types.ResetContent();
    for (const char* text : kFileTypes)
        types.AddString(text);
    CKvPropPg::OnInitDialog();
    EnableByLaunch();
    return TRUE;
}

BOOL CUserExitPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    EnableByLaunch();
    return TRUE;
}

void CUserExitPage::EnableByLaunch()
{
    if (ReadOnly)
        return;
    for (int id : kLaunchControls)
        EnableByCheck(IDC_UEXIT_ENABLE, id);
}

void CUserExitPage::OnBrowse()
{
    if (ReadOnly)
        return;
    // OFN_NOCHANGEDIR keeps browsing from moving the program's working directory, on which
    // relative paths depend.
    CFileDialog dialog(TRUE, nullptr, m_strViewerName.c_str(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST,
                       nullptr, AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = "Get File Path";
    // What the edit shows, typed or stored.
    const std::string path = GetDlgItemText(IDC_UEXIT_PATH);
    if (!path.empty())
        dialog.m_ofn.lpstrInitialDir = StartFolder(path);
    // Cancel leaves both the option and the edit unchanged.
    if (dialog.DoModal() != IDOK)
        return;
    m_userExit.UserDurlinPath = dialog.GetPathName();
    SetDlgItemText(IDC_UEXIT_PATH, m_userExit.UserDurlinPath);
}

void CUserExitPage::DisableControls()
{
    EnableButton(IDC_UEXIT_ENABLE, false);
    for (int id : kLaunchControls)
        EnableDlgItem(id, FALSE);
}
