/*
 * Lets the user pick the NMEA inputs for two navigation sources and their backups, driven by one
 * table that ties control ids to option members. Check boxes reach the options through
 * DoDataExchange, while ports are written directly when a box changes or is refilled. Refilling
 * needs the combo boxes attached, and ApplyRule needs the check boxes loaded, which fixes the
 * order in OnInitDialog.
 */
#include "options/pages/NavPage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

const CNavPage::Group CNavPage::kGroups[2] = {
    {IDC_NAV_GGA, IDC_NAV_GGA_PORT, IDC_NAV_GGA_BACKUP, IDC_NAV_GGA_BACKUP_PORT, &CNavPP::EnableGGASource,
     &CNavPP::NmeaPortForGGASource, &CNavPP::EnableGGABackupSource, &CNavPP::NmeaPortForGGABackupSource},
    {IDC_NAV_VTG, IDC_NAV_VTG_PORT, IDC_NAV_VTG_BACKUP, IDC_NAV_VTG_BACKUP_PORT, &CNavPP::EnableVTGSource,
     &CNavPP::NmeaPortForVTGSource, &CNavPP::EnableTVGBackupSource, &CNavPP::NmeaPortForVTGBackupSource},
};

CNavPage::CNavPage(CNavPP& nav) : CKvPropPg(IDD_NAV_PP, nav), m_nav(nav)
{
    // Walks m_ports in the order OnInitDialog attaches them: GGA 0 and 1, VTG 2 and 3. The
    // handlers copy `box`, so each keeps its own combo box while the pointer moves on; `g` may be
    // held by reference because kGroups is static.
    CComboBox* box = m_ports;
    for (const Group& g : kGroups) {
        for (int id : {g.enableId, g.backupId})
            MapNotify(id, BN_CLICKED, [this, &g] { ApplyRule(g); });
        MapNotify(g.portId, CBN_SELCHANGE, [this, box, &g] { OnPortBox(*box, g.port); });
        ++box;
        MapNotify(g.backupPortId, CBN_SELCHANGE, [this, box, &g] { OnPortBox(*box, g.backupPort); });
        ++box;
    }
}

void CNavPage::DoDataExchange(CDataExchange* pDX)
{
    for (const Group& g : kGroups) {
        DDX_Check(pDX, g.enableId, m_nav.*g.enable);
        DDX_Check(pDX, g.backupId, m_nav.*g.backup);
    }
}

BOOL CNavPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    int i = 0;
    for (const Group& g : kGroups)
        for (int id : {g.portId, g.backupPortId})
            AttachControl(m_ports[i++], id);
    FillPorts();
    for (const Group& g : kGroups)
        ApplyRule(g);
    return TRUE;
}

BOOL CNavPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    // The communication page may have switched inputs on or off.
    FillPorts();
    for (const Group& g : kGroups)
        ApplyRule(g);
    return TRUE;
}

void CNavPage::FillPorts()
{
    // This also edits the options: if a source used NMEA2 and that input has since been switched
    // off, its port becomes -1 here unless the page is read-only.
    int i = 0;
    for (const Group& g : kGroups)
        for (int CNavPP::*port : {g.port, g.backupPort})
            FillNmeaPortCombo(m_ports[i++], m_nav.*port);
}

void CNavPage::ApplyRule(const Group& g)
{
    // Needed although the base already disabled the controls, because the code below would enable
    // them again.
    if (ReadOnly) {
        for (int id : {g.enableId, g.portId, g.backupId, g.backupPortId})
            EnableDlgItem(id, FALSE);
        return;
    }
    EnableButton(g.enableId, true);
    if (IsChecked(g.enableId)) {
        EnableCombo(g.portId, true);
        EnableButton(g.backupId, true);
        EnableComboByCheck(g.backupId, g.backupPortId);
        return;
    }
    // Clearing the box means that switching the source back on starts with its backup off. The
    // stored backup flag follows at the next saving exchange; the backup port is kept.
    SetCheck(g.backupId, BST_UNCHECKED);
    for (int id : {g.portId, g.backupId, g.backupPortId})
        EnableDlgItem(id, FALSE);
}

void CNavPage::OnPortBox(CComboBox& box, int CNavPP::*port)
{
    if (!ReadOnly)
        ReadNmeaPortCombo(box, m_nav.*port);
}

void CNavPage::DisableControls()
{
    for (const Group& g : kGroups)
        for (int id : {g.enableId, g.portId, g.backupId, g.backupPortId})
            EnableDlgItem(id, FALSE);
}
