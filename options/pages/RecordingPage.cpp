/*
 * Edits the recording options in place: the page keeps a reference to the caller's CRecSetup, and
 * the exchange, the default values and the folder browsing all write straight into it. Opening or
 * activating the page runs the base step first and then fills in an empty name or primary folder.
 * The dual-directory check box governs the backup path and its browse button. On a read-only page
 * nothing is stored by the replacements or by browsing, and the backup controls are not enabled
 * again.
 */
#include "options/pages/RecordingPage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kMaxNameChars = 64;
constexpr int kMaxPathChars = 255;
constexpr int kMaxDeploymentNumber = 999;
constexpr double kMinFileSize = 0.01; // megabytes
constexpr double kMaxFileSize = 1024.0;

} // namespace

CRecordingPage::CRecordingPage(CRecSetup& rec) : CKvPropPg(IDD_REC_SETUP, rec), m_rec(rec)
{
    MapNotify(IDC_REC_DUAL_DIRS, BN_CLICKED, [this] { EnableBackupControls(); });
    MapNotify(IDC_REC_PATH_BROWSE, BN_CLICKED,
              [this] { Browse(m_rec.FileRecordPath, IDC_REC_PATH, "Primary Recording Directory"); });
    MapNotify(IDC_REC_BACKUP_BROWSE, BN_CLICKED,
              [this] { Browse(m_rec.FileRecordBackupPath, IDC_REC_BACKUP_PATH, "Backup Recording Directory"); });
}

void CRecordingPage::DoDataExchange(CDataExchange* pDX)
{
    // Each range or length check directly follows the exchange of its own field, because a failed
    // DDV check puts the focus back on the control exchanged last.
    DDX_Text(pDX, IDC_REC_NAME, m_rec.DeploymentName);
    DDV_MaxChars(pDX, m_rec.DeploymentName, kMaxNameChars);
    DDX_Text(pDX, IDC_REC_NUMBER, m_rec.DeploymentNumber);
    DDV_MinMaxInt(pDX, m_rec.DeploymentNumber, 0, kMaxDeploymentNumber);
    DDX_Text(pDX, IDC_REC_FILE_SIZE, m_rec.MaximumFileSize);
    DDV_MinMaxDouble(pDX, m_rec.MaximumFileSize, kMinFileSize, kMaxFileSize);
    DDX_Check(pDX, IDC_REC_DATE_IN_NAMES, m_rec.UseDateInFilenames);
    DDX_Check(pDX, IDC_REC_DUAL_DIRS, m_rec.EnableDualRecordDir);
    DDX_Text(pDX, IDC_REC_PATH, m_rec.FileRecordPath);
    DDV_MaxChars(pDX, m_rec.FileRecordPath, kMaxPathChars);
    DDX_Text(pDX, IDC_REC_BACKUP_PATH, m_rec.FileRecordBackupPath);
    DDV_MaxChars(pDX, m_rec.FileRecordBackupPath, kMaxPathChars);
    DDX_Check(pDX, IDC_REC_DISABLED, m_rec.RecordingDisabled);
}

BOOL CRecordingPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    // This comes after the base call, so the replaced texts are the last ones written to the two
    // edits.
    ShowReplacements();
    if (!ReadOnly)
        EnableBackupControls();
    return TRUE;
}

BOOL CRecordingPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    ShowReplacements();
    return TRUE;
}

void CRecordingPage::ShowReplacements()
{
    std::string name = m_rec.DeploymentName.empty() ? DEFAULT_DEPLOYMENT_NAME : m_rec.DeploymentName;
    std::string folder = m_rec.FileRecordPath.empty() ? DEFAULT_RECORDING_FOLDER : m_rec.FileRecordPath;
    // A read-only page must leave the options as they are, so there the replacement reaches the
    // edits alone.
    if (!ReadOnly) {
        m_rec.DeploymentName = name;
        m_rec.FileRecordPath = folder;
    }
    SetDlgItemText(IDC_REC_NAME, name);
    SetDlgItemText(IDC_REC_PATH, folder);
}

void CRecordingPage::EnableBackupControls()
{
    // Without this return a ticked box would make the backup controls editable on a read-only
    // page.
    if (ReadOnly)
        return;
    EnableEditByCheck(IDC_REC_DUAL_DIRS, IDC_REC_BACKUP_PATH);
    EnableButtonByCheck(IDC_REC_DUAL_DIRS, IDC_REC_BACKUP_BROWSE);
}

void CRecordingPage::Browse(std::string& folder, int editId, const char* title)
{
    if (!ReadOnly)
        BrowseFolderInto(editId, folder, title);
}

void CRecordingPage::DisableControls()
{
    for (int id : {IDC_REC_NAME, IDC_REC_NUMBER, IDC_REC_FILE_SIZE, IDC_REC_DUAL_DIRS, IDC_REC_PATH,
                   IDC_REC_BACKUP_PATH, IDC_REC_DATE_IN_NAMES, IDC_REC_PATH_BROWSE, IDC_REC_BACKUP_BROWSE})
        EnableDlgItem(id, FALSE);
}
