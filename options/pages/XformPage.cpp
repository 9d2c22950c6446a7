/*
 * Edits where heading and tilt come from, with backups, fixed values, ports and alignment offsets.
 * The four source and port pairs are described by kSources; the lists shown in their boxes are the
 * entry tables, from which codes are looked up by position. Opening fills the lists, activation
 * selects the stored choices, and changes of a source or a governing check box lead to ApplyRules,
 * which derives the state of the dependent controls. Source and port choices are stored as soon as
 * they are made, while the edits go through the data exchange.
 */
#include "options/pages/XformPage.h"

#include "options/HprSourceCodes.h"
#include "options/Options.h"
#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

namespace {

using Entry = CXformPage::SourceEntry;

// The position in this table is also the position in the combo box, while the code is what gets
// stored. Entries can be moved freely as long as box and lookup both use the table, except the
// first, which serves as the fallback.
constexpr Entry kHeadingSources[] = {
    {"ADCP Compass", HEADING_ADCP_COMPASS},
    {"Gyro", HEADING_GYRO},
    {"HDT", HEADING_HDT},
    {"HDG", HEADING_HDG},
    {"PKVID", HEADING_PKVID},
    {"PKVID (ADCP data)", HEADING_PKVID_ADCP},
    {"PASHR", HEADING_PASHR},
    {"PASHR,ATT", HEADING_PASHR_ATT},
    {"PASHR,AT2", HEADING_PASHR_AT2},
    {"Simrad", HEADING_SIMRAD},
    {"Fixed Heading", HEADING_FIXED},
    {"CUSTOM", HEADING_CUSTOM},
};

constexpr Entry kTiltSources[] = {
    {"ADCP Tilt Sensor", TILT_ADCP_SENSOR},
    {"Gyro", TILT_GYRO},
    {"PKVID", TILT_PKVID},
    {"PKVID (ADCP data)", TILT_PKVID_ADCP},
    {"PASHR", TILT_PASHR},
    {"PASHR,ATT", TILT_PASHR_ATT},
    {"PASHR,AT2", TILT_PASHR_AT2},
    {"Simrad", TILT_SIMRAD},
    {"PPLAR", TILT_PPLAR},
    {"Fixed Tilts", TILT_FIXED},
    {"CUSTOM", TILT_CUSTOM},
};

constexpr double kMaxHeading = 359.99;
// Offsets may be written as signed or as full-circle angles, so -90 and 270 are both accepted,
// while -180 and 360 are not.
constexpr double kMinOffset = -179.99;
constexpr double kMaxTilt = 45.0;
constexpr int kMaxPathChars = 255;

// These name the rows of kSources and must stay in the same order.
enum { PRIMARY_HEADING, BACKUP_HEADING, PRIMARY_TILT, BACKUP_TILT };

std::span<const Entry> EntriesOf(bool heading)
{
    return heading ? std::span<const Entry>(kHeadingSources) : std::span<const Entry>(kTiltSources);
}

// The heading the sensor's EV corrects: the instrument's own for its
// compass (and its compass heading sent on from the ADCP), else the ship's.
const char* EvText(int headingCode)
{
    return headingCode == HEADING_ADCP_COMPASS || headingCode == HEADING_PKVID_ADCP
               ? "EV = Beam 3 true Heading - Sensor Heading"
               : "EV = Vessel true Heading - Sensor Heading";
}

} // namespace

// The last column picks the list, heading or tilt. The index of a row also selects its boxes in
// m_sourceBoxes and m_portBoxes.
const CXformPage::Source CXformPage::kSources[4] = {
    {IDC_XF_HEADING_SOURCE, IDC_XF_HEADING_PORT, &CXformPP::HeadingSource, &CXformPP::NMEAPortForHeadingSource, true},
    {IDC_XF_BACKUP_HEADING_SOURCE, IDC_XF_BACKUP_HEADING_PORT, &CXformPP::BackupHeadingSource,
     &CXformPP::NMEAPortForBackupHeadingSource, true},
    {IDC_XF_TILT_SOURCE, IDC_XF_TILT_PORT, &CXformPP::TiltSource, &CXformPP::NMEAPortForTiltSource, false},
    {IDC_XF_BACKUP_TILT_SOURCE, IDC_XF_BACKUP_TILT_PORT, &CXformPP::BackupTiltSource,
     &CXformPP::NMEAPortForBackupTiltSource, false},
};

std::span<const Entry> CXformPage::HeadingSources()
{
    return kHeadingSources;
}

std::span<const Entry> CXformPage::TiltSources()
{
    return kTiltSources;
}

CXformPage::CXformPage(CXformPP& xform) : CKvPropPg(IDD_XFORM_PP, xform), m_xform(xform)
{
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop variable is gone by the time the handler
        // runs.
        MapNotify(kSources[i].sourceId, CBN_SELCHANGE, [this, i] { OnSourceBox(kSources[i]); });
        MapNotify(kSources[i].portId, CBN_SELCHANGE, [this, i] { OnPortBox(i); });
    }
    for (int id : {IDC_XF_BACKUP_HEADING, IDC_XF_BACKUP_TILT, IDC_XF_OVERRIDE_EA})
        MapNotify(id, BN_CLICKED, [this] { ApplyRules(); });
    MapNotify(IDC_XF_CUSTOM_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
}

void CXformPage::DoDataExchange(CDataExchange* pDX)
{
    struct Angle {
        int id;
        double CXformPP::*value;
        double low;
        double high;
    };
    static constexpr Angle kAngles[] = {
        {IDC_XF_FIXED_HEADING, &CXformPP::ManualHeading, 0.0, kMaxHeading},
        {IDC_XF_BACKUP_FIXED_HEADING, &CXformPP::BackupManualHeading, 0.0, kMaxHeading},
        {IDC_XF_FIXED_PITCH, &CXformPP::ManualPitch, -kMaxTilt, kMaxTilt},
        {IDC_XF_FIXED_ROLL, &CXformPP::ManualRoll, -kMaxTilt, kMaxTilt},
        {IDC_XF_BACKUP_FIXED_PITCH, &CXformPP::BackupManualPitch, -kMaxTilt, kMaxTilt},
        {IDC_XF_BACKUP_FIXED_ROLL, &CXformPP::BackupManualRoll, -kMaxTilt, kMaxTilt},
        {IDC_XF_EA, &CXformPP::AlignmentOffsetEA, kMinOffset, kMaxHeading},
        {IDC_XF_EV, &CXformPP::MagneticOffsetEV, kMinOffset, kMaxHeading},
        {IDC_XF_BACKUP_EV, &CXformPP::BackupMagneticOffsetEV, kMinOffset, kMaxHeading},
    };
    // Every angle is checked, including those whose edit is disabled at the moment, so the stored
    // values must stay within range even when unused.
    for (const Angle& a : kAngles) {
        DDX_Text(pDX, a.id, m_xform.*a.value);
        DDV_MinMaxDouble(pDX, m_xform.*a.value, a.low, a.high);
    }
    // The box shows whether EA comes from the options; OK gives its state
    // to the alignment correction as well.
    if (pDX->m_bSaveAndValidate) {
        DDX_Check(pDX, IDC_XF_OVERRIDE_EA, m_xform.EnableTiltAlignmentErrorCorrection);
        m_xform.EAOptionSource = m_xform.EnableTiltAlignmentErrorCorrection;
    } else {
        DDX_Check(pDX, IDC_XF_OVERRIDE_EA, m_xform.EAOptionSource);
    }
    DDX_Text(pDX, IDC_XF_EJ, m_xform.TiltAlignmentPitchCorr);
    DDX_Text(pDX, IDC_XF_EI, m_xform.TiltAlignmentRollCorr);
    DDX_Check(pDX, IDC_XF_BACKUP_HEADING, m_xform.EnableBackupHeadingSource);
    DDX_Check(pDX, IDC_XF_BACKUP_TILT, m_xform.EnableBackupTiltSource);
    DDX_Text(pDX, IDC_XF_CUSTOM_NMEA, m_xform.CustomNMEAFileLocation);
    DDV_MaxChars(pDX, m_xform.CustomNMEAFileLocation, kMaxPathChars);
}

BOOL CXformPage::OnInitDialog()
{
    for (int i = 0; i < 4; ++i) {
        // The boxes are attached and filled before the base call; OnSetActive later selects
        // entries by index and needs the lists complete. ResetContent prevents double entries if
        // the layout already supplies some.
        AttachControl(m_sourceBoxes[i], kSources[i].sourceId);
        AttachControl(m_portBoxes[i], kSources[i].portId);
        m_sourceBoxes[i].ResetContent();
        for (const Entry& e : EntriesOf(kSources[i].heading))
            m_sourceBoxes[i].AddString(e.text);
    }
    CKvPropPg::OnInitDialog();
    if (m_xform.m_bReprocess) {
        // Reprocessing gives the box another caption, and m_pOptions may be null, in which case
        // the plain "Change EA" is used.
        const bool converted = m_xform.m_pOptions && m_xform.m_pOptions->ConvertedFromEarlyVersion;
        SetDlgItemText(IDC_XF_OVERRIDE_EA, converted ? "Override EA from ENR fixed leader" : "Change EA");
    }
    return TRUE;
}

BOOL CXformPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    for (int i = 0; i < 4; ++i) {
        // The source boxes take no part in DoDataExchange, so the stored codes are brought to the
        // screen here, on each activation.
        const std::span<const Entry> entries = EntriesOf(kSources[i].heading);
        int index = 0; // a code not in the list shows the first entry
        // Translates the stored code to a list position: HEADING_HDT, for example, is found at
        // index 2 of the heading table. The option itself is not changed, even if the code is
        // missing from the list.
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k].code == m_xform.*kSources[i].code)
                index = static_cast<int>(k);
        m_sourceBoxes[i].SetCurSel(index);
        FillNmeaPortCombo(m_portBoxes[i], m_xform.*kSources[i].port);
    }
    // The rules read the selections back from the boxes, so they have to run after all four have
    // been set.
    ApplyRules();
    return TRUE;
}

// Turns the selection back into a code. No selection (a negative index) or one past the end yields
// the first entry's code, so callers need no error case.
int CXformPage::ShownCode(const Source& source) const
{
    const std::span<const Entry> entries = EntriesOf(source.heading);
    const int index = GetComboSel(source.sourceId);
    return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[index].code : entries[0].code;
}

void CXformPage::ApplyRules()
{
    ApplyHeadingRules();
    ApplyTiltRules();
    ApplyAlignmentRule();
}

void CXformPage::ApplyHeadingRules()
{
    const int primary = ShownCode(kSources[PRIMARY_HEADING]);
    const int backup = ShownCode(kSources[BACKUP_HEADING]);
    // The texts are set before the read-only branch, so a page that cannot be edited still
    // explains the EV values it shows.
    SetDlgItemText(IDC_XF_EV_TEXT, EvText(primary));
    SetDlgItemText(IDC_XF_BACKUP_EV_TEXT, EvText(backup));
    if (ReadOnly) {
        for (int id : {IDC_XF_HEADING_SOURCE, IDC_XF_HEADING_PORT, IDC_XF_FIXED_HEADING, IDC_XF_BACKUP_HEADING,
                       IDC_XF_BACKUP_HEADING_SOURCE, IDC_XF_BACKUP_HEADING_PORT, IDC_XF_BACKUP_FIXED_HEADING,
                       IDC_XF_BACKUP_EV})
            EnableDlgItem(id, FALSE);
        // The backup box cannot change here, so its state alone decides whether the backup
        // explanation is shown.
        ShowStatic(IDC_XF_BACKUP_EV_TEXT, IsChecked(IDC_XF_BACKUP_HEADING));
        return;
    }
    EnableCombo(IDC_XF_HEADING_SOURCE, true);
    // The port matters only for a source that is read from one; for the others the box is disabled
    // but keeps its selection.
    EnableCombo(IDC_XF_HEADING_PORT, IsHeadingSourceOnPort(primary));
    EnableEdit(IDC_XF_FIXED_HEADING, primary == HEADING_FIXED);

    // The instrument's compass, a gyro and a fixed heading never fail: no backup.
    const bool backupAllowed = IsHeadingSourceOnPort(primary);
    // Unticking the box, not just disabling it, matters: the exchange reads the box, and a tick
    // left behind would be stored as an enabled backup.
    if (!backupAllowed)
        SetCheck(IDC_XF_BACKUP_HEADING, BST_UNCHECKED);
    EnableButton(IDC_XF_BACKUP_HEADING, backupAllowed);
    // Every backup control depends on both conditions. With the backup on and Fixed Heading chosen
    // for it, the source box and the fixed-heading edit open while the port box stays disabled.
    const bool backupOn = backupAllowed && IsChecked(IDC_XF_BACKUP_HEADING);
    EnableCombo(IDC_XF_BACKUP_HEADING_SOURCE, backupOn);
    EnableCombo(IDC_XF_BACKUP_HEADING_PORT, backupOn && IsHeadingSourceOnPort(backup));
    EnableEdit(IDC_XF_BACKUP_FIXED_HEADING, backupOn && backup == HEADING_FIXED);

    // The primary EV is open for every source, since each of them may need a correction.
    EnableEdit(IDC_XF_EV, true);
    EnableEdit(IDC_XF_BACKUP_EV, backupOn);
    ShowStatic(IDC_XF_BACKUP_EV_TEXT, backupOn);
}

void CXformPage::ApplyTiltRules()
{
    if (ReadOnly) {
        // This branch is what locks the source and port controls, which DisableControls does not
        // list; a new tilt control must be added here as well.
        for (int id : {IDC_XF_TILT_SOURCE, IDC_XF_TILT_PORT, IDC_XF_FIXED_PITCH, IDC_XF_FIXED_ROLL, IDC_XF_BACKUP_TILT,
                       IDC_XF_BACKUP_TILT_SOURCE, IDC_XF_BACKUP_TILT_PORT, IDC_XF_BACKUP_FIXED_PITCH,
                       IDC_XF_BACKUP_FIXED_ROLL})
            EnableDlgItem(id, FALSE);
        return;
    }
    const int primary = ShownCode(kSources[PRIMARY_TILT]);
    const int backup = ShownCode(kSources[BACKUP_TILT]);
    EnableCombo(IDC_XF_TILT_SOURCE, true);
    EnableCombo(IDC_XF_TILT_PORT, IsTiltSourceOnPort(primary));
    EnableEdit(IDC_XF_FIXED_PITCH, primary == TILT_FIXED);
    EnableEdit(IDC_XF_FIXED_ROLL, primary == TILT_FIXED);

    // The same scheme as for headings: a tilt source that is not on a port allows no backup, and
    // its tick is removed before the dependent controls are set.
    const bool backupAllowed = IsTiltSourceOnPort(primary);
    if (!backupAllowed)
        SetCheck(IDC_XF_BACKUP_TILT, BST_UNCHECKED);
    EnableButton(IDC_XF_BACKUP_TILT, backupAllowed);
    const bool backupOn = backupAllowed && IsChecked(IDC_XF_BACKUP_TILT);
    EnableCombo(IDC_XF_BACKUP_TILT_SOURCE, backupOn);
    EnableCombo(IDC_XF_BACKUP_TILT_PORT, backupOn && IsTiltSourceOnPort(backup));
    // Pitch and roll open together, because a fixed tilt consists of both.
    EnableEdit(IDC_XF_BACKUP_FIXED_PITCH, backupOn && backup == TILT_FIXED);
    EnableEdit(IDC_XF_BACKUP_FIXED_ROLL, backupOn && backup == TILT_FIXED);
}

void CXformPage::ApplyAlignmentRule()
{
    if (ReadOnly) {
        for (int id : {IDC_XF_OVERRIDE_EA, IDC_XF_EA, IDC_XF_EJ, IDC_XF_EI})
            EnableDlgItem(id, FALSE);
        return;
    }
    // An ADCP configured from the options is sent the EA of the options.
    const bool fromOptions = !m_xform.m_bReprocess && m_xform.m_pADCPSetupMethod && *m_xform.m_pADCPSetupMethod == 0;
    // The tick is set before the box is read below, so in this case EA is editable and
    // EAOptionSource becomes TRUE, while the disabled box prevents turning it off.
    if (fromOptions)
        SetCheck(IDC_XF_OVERRIDE_EA, BST_CHECKED);
    EnableButton(IDC_XF_OVERRIDE_EA, !fromOptions);
    const bool overridden = IsChecked(IDC_XF_OVERRIDE_EA);
    // Stored at once, not at the next save, because loading the page takes the box from this
    // field; an older value would undo the click.
    m_xform.EAOptionSource = overridden ? TRUE : FALSE;
    EnableEdit(IDC_XF_EA, overridden);
    EnableEdit(IDC_XF_EJ, true);
    EnableEdit(IDC_XF_EI, true);
}

void CXformPage::OnSourceBox(const Source& source)
{
    if (ReadOnly)
        return;
    // The code is stored before the rules run. OnSetActive selects from the stored code, so the
    // choice survives a change of page.
    m_xform.*source.code = ShownCode(source);
    ApplyRules();
}

void CXformPage::OnPortBox(int index)
{
    // A port has no influence on other controls, so unlike a source change this does not run the
    // rules.
    if (!ReadOnly)
        ReadNmeaPortCombo(m_portBoxes[index], m_xform.*kSources[index].port);
}

void CXformPage::OnBrowse()
{
    if (!ReadOnly)
        BrowseFolderInto(IDC_XF_CUSTOM_NMEA, m_xform.CustomNMEAFileLocation, "Custom NMEA Folder");
}

void CXformPage::DisableControls()
{
    // Covers the controls that the read-only branches of the rules leave out, such as the primary
    // EV and the custom NMEA folder. The source, port and fixed-value controls are disabled by
    // those branches when the page is activated.
    for (int id : {IDC_XF_EV, IDC_XF_EA, IDC_XF_EJ, IDC_XF_EI, IDC_XF_OVERRIDE_EA, IDC_XF_CUSTOM_NMEA,
                   IDC_XF_CUSTOM_BROWSE})
        EnableDlgItem(id, FALSE);
}
