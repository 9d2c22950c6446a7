/*
 * Gives option pages their shared behaviour: read-only gating, control access by id, file and
 * folder pickers, and the NMEA port lists. The read-only flag and the NMEA enables are references
 * into option data held elsewhere, so a page sees a change there without being told. Values travel
 * through UpdateData, which lets loading through but drops saving on a read-only page. Port lists
 * work differently: filling one can already change the caller's port variable.
 */
#include "options/pages/KvPropPg.h"

#include "options/OptionHost.h"
#include "platform/Registry.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"

#include <string>

// Binds references into `data` and copies nothing, so `data` must outlive the page.
CKvPropPg::CKvPropPg(UINT templateId, COptionPageData& data)
    : CPropertyPage(templateId), ReadOnly(data.m_bReadOnly), NmeaPortEnables(data.m_pNmeaPortEnables), m_data(data)
{
}

bool CKvPropPg::ValidatePage()
{
    return false;
}

void CKvPropPg::DisableControls() {}

BOOL CKvPropPg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Runs after the base has loaded the controls. A derived page that calls this first has not
    // yet done its own setup when its DisableControls runs, so that override should reach controls
    // by id and not through members attached later.
    if (ReadOnly)
        DisableControls();
    return TRUE;
}

BOOL CKvPropPg::UpdateData(BOOL saveAndValidate)
{
    // Answers TRUE although nothing was saved, so a caller that checks the result does not take
    // the skipped save for a refused value.
    if (saveAndValidate && ReadOnly)
        return TRUE;
    return CPropertyPage::UpdateData(saveAndValidate);
}

BOOL CKvPropPg::OnApply()
{
    if (ReadOnly)
        return TRUE;
    return CPropertyPage::OnApply();
}

bool CKvPropPg::IsChecked(int id) const
{
    return IsDlgButtonChecked(id) == BST_CHECKED;
}

void CKvPropPg::SetCheck(int id, int state)
{
    CheckDlgButton(id, static_cast<UINT>(state));
}

int CKvPropPg::GetComboSel(int id) const
{
    CComboBox combo;
    // CB_ERR (-1) stands both for a control that could not be attached and for an empty selection.
    return combo.Attach(GetDlgItem(id)) ? combo.GetCurSel() : CB_ERR;
}

int CKvPropPg::SetComboSel(int id, int index)
{
    CComboBox combo;
    if (!combo.Attach(GetDlgItem(id)))
        return CB_ERR;
    const int previous = combo.GetCurSel();
    combo.SetCurSel(index);
    return previous;
}

BOOL CKvPropPg::AttachControl(CControlWnd& control, int id)
{
    return control.Attach(GetDlgItem(id));
}

bool CKvPropPg::IsControlEnabled(int id) const
{
    return IsDlgItemEnabled(id) != FALSE;
}

bool CKvPropPg::EnableButton(int id, bool enable)
{
    return EnableDlgItem(id, enable ? TRUE : FALSE) != FALSE;
}

bool CKvPropPg::EnableCombo(int id, bool enable)
{
    return EnableDlgItem(id, enable ? TRUE : FALSE) != FALSE;
}

bool CKvPropPg::EnableEdit(int id, bool enable)
{
    return EnableDlgItem(id, enable ? TRUE : FALSE) != FALSE;
}

bool CKvPropPg::ShowButton(int id, bool show)
{
    return ShowDlgItem(id, show ? TRUE : FALSE) != FALSE;
}

bool CKvPropPg::ShowStatic(int id, bool show)
{
    return ShowDlgItem(id, show ? TRUE : FALSE) != FALSE;
}

bool CKvPropPg::EnableByCheck(int checkId, int targetId, bool invert)
{
    // The comparison acts as an exclusive or: a checked box enables the target when `invert` is
    // false and disables it when `invert` is true; a clear box does the reverse.
    const bool wanted = IsChecked(checkId) != invert;
    EnableDlgItem(targetId, wanted ? TRUE : FALSE);
    return IsControlEnabled(targetId);
}

bool CKvPropPg::EnableButtonByCheck(int checkId, int targetId, bool invert)
{
    return EnableByCheck(checkId, targetId, invert);
}

bool CKvPropPg::EnableComboByCheck(int checkId, int targetId, bool invert)
{
    return EnableByCheck(checkId, targetId, invert);
}

bool CKvPropPg::EnableEditByCheck(int checkId, int targetId, bool invert)
{
    return EnableByCheck(checkId, targetId, invert);
}

void CKvPropPg::SetEditInt(int id, int value)
{
    SetDlgItemText(id, std::to_string(value));
}

bool CKvPropPg::BrowseFolderInto(int editId, std::string& folder, const char* title)
{
    // A folder typed but not yet stored is neither lost nor ignored.
    std::string start = GetDlgItemText(editId);
    if (start.empty())
        start = folder;
    std::string chosen;
    if (!BrowseForFolder(AfxGetMainWnd(), title, start, chosen))
        return false;
    // The caller's variable and the edit change together, so a later saving exchange of the edit
    // stores the same folder. On cancel neither is touched.
    folder = chosen;
    SetDlgItemText(editId, chosen);
    return true;
}

namespace {

const char* const kSettingsSection = "Settings";
const char* const kPlaybackFileLoadDir = "PlaybackFileLoadDir";

} // namespace

bool CKvPropPg::BrowseForFile(const FileBrowse& browse, const std::string& path, std::string& chosen)
{
    std::string initialFolder;
    // The position of the last '/' picks the start folder. "/data/a.txt" has it at 5 and starts in
    // "/data"; "/a.txt" has it at 0, which would leave an empty name, so the remembered folder is
    // used; "a.txt" has none and `initialFolder` stays empty.
    const auto slash = path.rfind('/');
    if (path.empty() || slash == 0) {
        const std::string playback = GetProfileString(kSettingsSection, kPlaybackFileLoadDir, GetHomeFolder());
        initialFolder = GetProfileString(kSettingsSection, browse.folderEntry, playback);
    } else if (slash != std::string::npos) {
        initialFolder = path.substr(0, slash);
    }
    CFileDialog dialog(TRUE, browse.defaultExt, browse.proposePath ? path.c_str() : nullptr,
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, browse.filter,
                       AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = browse.title;
    dialog.m_ofn.lpstrInitialDir = initialFolder;
    if (dialog.DoModal() != IDOK)
        return false;
    chosen = dialog.GetPathName();
    const auto chosenSlash = chosen.rfind('/');
    // The closing '/' is kept, so "/a.txt" yields "/" and not an empty name.
    const std::string folder = chosenSlash == std::string::npos ? GetHomeFolder() : chosen.substr(0, chosenSlash + 1);
    // Folder names differ in their letter case on this system.
    if (folder != initialFolder)
        WriteProfileString(kSettingsSection, browse.folderEntry, folder);
    return true;
}

bool CKvPropPg::IsNmeaPortOffered(int port) const
{
    // The enables are looked up through their pointers on each call, so the answer follows the
    // current settings. Port 2, for example, checks links 1 and NMEA1_NETWORK + 1, then the
    // simulation link shared by the three ports. `port` must be 1 to 3, as it is not checked here.
    auto on = [this](int link) {
        const BOOL* flag = NmeaPortEnables[link];
        return flag && *flag;
    };
    return on(port - 1) || on(COptionPageData::NMEA1_NETWORK + port - 1) || on(COptionPageData::NMEA_SIMULATED);
}

void CKvPropPg::FillNmeaPortCombo(CComboBox& combo, int& port)
{
    combo.ResetContent();
    combo.SetCurSel(-1);
    for (int n = 1; n <= 3; ++n) {
        if (!IsNmeaPortOffered(n))
            continue;
        const int index = combo.AddString("NMEA" + std::to_string(n));
        // The port number goes into the item data because an entry's index shifts when ports are
        // left out: with NMEA1 off, NMEA2 sits at index 0.
        combo.SetItemData(index, static_cast<DWORD_PTR>(n));
        if (n == port)
            combo.SetCurSel(index);
    }
    // Read into a local first, so a read-only page leaves `port` alone. With `port` 2 and just
    // NMEA1 and NMEA3 offered, nothing is selected, `shown` is -1 and an editable page loses its
    // 2.
    int shown = -1;
    ReadNmeaPortCombo(combo, shown);
    if (!ReadOnly)
        port = shown;
}

void CKvPropPg::ReadNmeaPortCombo(CComboBox& combo, int& port)
{
    const int index = combo.GetCurSel();
    // No selection maps to 0, which the range check below turns into -1 like other foreign data.
    const DWORD_PTR data = index == CB_ERR ? 0 : combo.GetItemData(index);
    port = data >= 1 && data <= 3 ? static_cast<int>(data) : -1;
}
