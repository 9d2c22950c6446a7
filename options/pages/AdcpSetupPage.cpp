/*
 * Edits the ADCP setup options in place: DoDataExchange moves values between the controls and
 * m_setup, in either direction, and checks their ranges. ApplyEnabling derives which controls are
 * usable from the buttons as they stand in the dialog, so it runs after the dialog is filled, on
 * each activation and on each click that can change the answer. A read-only page skips that logic,
 * and browsing and editing too. The command file handlers work on the file name held in the
 * options, not on the text of the edit.
 */
#include "options/pages/AdcpSetupPage.h"

#include "core/Rounding.h"
#include "options/OptionIds.h"
#include "options/pages/PageIds.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/StringTable.h"
#include "platform/ui/DataExchange.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Longest command file name the page accepts, in characters; checked at the exchange, not when a
// file is chosen by browsing.
constexpr int kMaxPathChars = 250;
constexpr double kMaxEnsembleTime = 86400.0; // seconds

// Enabled only while the ADCP is set up from the options.
constexpr int kOptionSetupControls[] = {IDC_SETUP_PROFILE,         IDC_SETUP_PROCESSING_MODE, IDC_SETUP_HI_RESOLUTION,
                                        IDC_SETUP_LO_RESOLUTION,   IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_SET_TILT_SENSOR,
                                        IDC_SETUP_BOTTOM_TRACK,    IDC_SETUP_SALINITY};

// Controls of the option setup that a check box of it switches on.
struct Follower {
    int checkId;
    int targetId;
};
// Each target needs both its check box and the "use options" button: the bin count is enabled only
// with IDC_SETUP_USE_OPTIONS and IDC_SETUP_PROFILE checked. None of the targets may also stand in
// kOptionSetupControls, or the two loops of ApplyEnabling would set it twice and the later one
// would win.
constexpr Follower kFollowers[] = {
    {IDC_SETUP_PROFILE, IDC_SETUP_BINS},
    {IDC_SETUP_PROFILE, IDC_SETUP_BIN_SIZE},
    {IDC_SETUP_PROFILE, IDC_SETUP_BLANK},
    {IDC_SETUP_PROFILE, IDC_SETUP_XDCR_DEPTH},
    {IDC_SETUP_BOTTOM_TRACK, IDC_SETUP_MAX_RANGE},
    {IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_HDG_INTERNAL},
    {IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_HDG_EXTERNAL},
    {IDC_SETUP_SET_TILT_SENSOR, IDC_SETUP_TILT_INTERNAL},
    {IDC_SETUP_SET_TILT_SENSOR, IDC_SETUP_TILT_EXTERNAL},
};

constexpr int kCommandFileControls[] = {IDC_SETUP_CMD_FILE, IDC_SETUP_CMD_BROWSE, IDC_SETUP_CMD_EDIT};

const CKvPropPg::FileBrowse kCommandFileBrowse{"Select ADCP Configuration File",
                                               "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt",
                                               "AdcpCmdFileLoadDir", true};

} // namespace

// The page keeps a reference to the options, so they must outlive it.
CAdcpSetupPage::CAdcpSetupPage(CAdcpSetupPP& setup) : CKvPropPg(IDD_ADCP_SETUP_PP, setup), m_setup(setup)
{
    // These are the buttons whose state ApplyEnabling reads, plus IDC_SETUP_PING_FAST, whose click
    // clears the timed choice. A new button that governs others has to be added here, or its click
    // leaves the old enabling in place.
    for (int id : {IDC_SETUP_USE_OPTIONS, IDC_SETUP_USE_FILE, IDC_SETUP_MONITOR_MODE, IDC_SETUP_PROFILE,
                   IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_SET_TILT_SENSOR, IDC_SETUP_BOTTOM_TRACK, IDC_SETUP_PING_FAST,
                   IDC_SETUP_PING_TIMED})
        MapNotify(id, BN_CLICKED, [this] { ApplyEnabling(); });
    MapNotify(IDC_SETUP_CMD_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    MapNotify(IDC_SETUP_CMD_EDIT, BN_CLICKED, [this] { OnViewEdit(); });
}

double CAdcpSetupPage::RoundToHundredths(double seconds)
{
    // Cut to 12 digits first, so that the binary error of a typed decimal
    // cannot move it across the half.
    char text[32];
    // For 1.235 the product prints as 123.5, which rounds to 124 and gives 1.24. At the page's
    // limit of 86400 seconds the product has seven digits before the point, which leaves five of
    // the twelve for decimals.
    std::snprintf(text, sizeof text, "%.12g", seconds * 100.0);
    return static_cast<double>(RoundHalfAway(std::strtod(text, nullptr))) / 100.0;
}

void CAdcpSetupPage::DoDataExchange(CDataExchange* pDX)
{
    const bool saving = pDX->m_bSaveAndValidate != FALSE;
    // The edit works on a copy, so the option changes only at the end of a save, once the choice
    // between fast and timed pinging is known.
    m_dEnsembleTime = m_setup.ADCPTimeBetweenEnsembles;
    // Any mode but the short-range one is the long-range one; the read-only
    // view only shows it so.
    int bandwidth =
        m_setup.BandwidthType != BANDWIDTH_HIGH_RESOLUTION ? BANDWIDTH_LOW_RESOLUTION : BANDWIDTH_HIGH_RESOLUTION;
    if (!ReadOnly)
        m_setup.BandwidthType = bandwidth;

    // A radio group is exchanged as the index of its checked button, counted from 0, so the order
    // of the buttons in the dialog must match the option's values.
    DDX_Radio(pDX, IDC_SETUP_USE_OPTIONS, m_setup.ADCPSetupMethod);
    DDX_Check(pDX, IDC_SETUP_PROFILE, m_setup.SetProfileParameters);
    DDX_Text(pDX, IDC_SETUP_BINS, m_setup.NumberOfBins);
    // Each check follows directly on the exchange of its own field, as MFC's dialog exchange
    // expects. The checks run whichever setup method is chosen, so a disabled field must hold a
    // value in range too.
    DDV_MinMaxInt(pDX, m_setup.NumberOfBins, 1, 255);
    DDX_Text(pDX, IDC_SETUP_BIN_SIZE, m_setup.BinSize);
    DDV_MinMaxDouble(pDX, m_setup.BinSize, 0.25, 128.0);
    DDX_Text(pDX, IDC_SETUP_BLANK, m_setup.BlankDistance);
    DDV_MinMaxDouble(pDX, m_setup.BlankDistance, 0.0, 128.0);
    DDX_Text(pDX, IDC_SETUP_XDCR_DEPTH, m_setup.TransducerDepth);
    DDV_MinMaxDouble(pDX, m_setup.TransducerDepth, -1000.0, 1000.0);
    // Exchanged through the local value, which a read-only view can show as long range while the
    // option keeps its stored mode.
    DDX_Radio(pDX, IDC_SETUP_HI_RESOLUTION, bandwidth);
    if (saving)
        m_setup.BandwidthType = bandwidth;
    DDX_Check(pDX, IDC_SETUP_SET_HDG_SENSOR, m_setup.SetHdgSensorType);
    DDX_Radio(pDX, IDC_SETUP_HDG_INTERNAL, m_setup.HdgSensorType);
    DDX_Check(pDX, IDC_SETUP_SET_TILT_SENSOR, m_setup.SetTiltSensorType);
    DDX_Radio(pDX, IDC_SETUP_TILT_INTERNAL, m_setup.TiltSensorType);
    DDX_Check(pDX, IDC_SETUP_BOTTOM_TRACK, m_setup.BtmTrkEnable);
    DDX_Text(pDX, IDC_SETUP_MAX_RANGE, m_setup.MaxRange);
    DDV_MinMaxDouble(pDX, m_setup.MaxRange, 1.0, 2000.0);
    DDX_Text(pDX, IDC_SETUP_SALINITY, m_setup.Salinity);
    DDV_MinMaxDouble(pDX, m_setup.Salinity, 0.0, 40.0);
    DDX_Text(pDX, IDC_SETUP_CMD_FILE, m_setup.AdcpConfigFilename);
    DDV_MaxChars(pDX, m_setup.AdcpConfigFilename, kMaxPathChars);
    DDX_Radio(pDX, IDC_SETUP_PING_FAST, m_setup.ADCPTimeBetweenEnsemblesSel);
    DDX_Text(pDX, IDC_SETUP_ENSEMBLE_TIME, m_dEnsembleTime);
    DDV_MinMaxDouble(pDX, m_dEnsembleTime, 0.0, kMaxEnsembleTime);

    if (saving) {
        // Needs the selection exchanged above. A typed time of 2.5 is stored as 2.5 if the timed
        // choice is set, and as 0 otherwise.
        m_setup.ADCPTimeBetweenEnsembles =
            m_setup.ADCPTimeBetweenEnsemblesSel == ENSEMBLE_TIME_SET ? RoundToHundredths(m_dEnsembleTime) : 0.0;
    } else if (ReadOnly) {
        // A sensor type that is not sent to the ADCP is none chosen, in the
        // view and in the options.
        if (!m_setup.SetHdgSensorType) {
            m_setup.HdgSensorType = -1;
            // The group was already filled with the stored type above, so it is exchanged again to
            // clear its buttons; -1 checks none.
            DDX_Radio(pDX, IDC_SETUP_HDG_INTERNAL, m_setup.HdgSensorType);
        }
        if (!m_setup.SetTiltSensorType) {
            m_setup.TiltSensorType = -1;
            DDX_Radio(pDX, IDC_SETUP_TILT_INTERNAL, m_setup.TiltSensorType);
        }
    }
}

BOOL CAdcpSetupPage::OnInitDialog()
{
    // The base goes first, because ApplyEnabling reads the buttons and not the options.
    CKvPropPg::OnInitDialog();
    ApplyEnabling();
    return TRUE;
}

BOOL CAdcpSetupPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    ApplyEnabling();
    return TRUE;
}

// Sets every dependent control afresh from the current buttons, so it can be called at any time
// and in any order of clicks. On a read-only page it must do nothing, or it would enable again
// what DisableControls switched off.
void CAdcpSetupPage::ApplyEnabling()
{
    if (ReadOnly)
        return;
    const bool fromOptions = IsChecked(IDC_SETUP_USE_OPTIONS);
    for (int id : kOptionSetupControls)
        EnableDlgItem(id, fromOptions ? TRUE : FALSE);
    for (const Follower& f : kFollowers)
        EnableDlgItem(f.targetId, fromOptions && IsChecked(f.checkId) ? TRUE : FALSE);
    const bool fromFile = IsChecked(IDC_SETUP_USE_FILE);
    for (int id : kCommandFileControls)
        EnableDlgItem(id, fromFile ? TRUE : FALSE);
    // Monitor mode leaves the ADCP pinging as it was set up.
    const bool timed = !IsChecked(IDC_SETUP_MONITOR_MODE);
    EnableDlgItem(IDC_SETUP_PING_FAST, timed ? TRUE : FALSE);
    EnableDlgItem(IDC_SETUP_PING_TIMED, timed ? TRUE : FALSE);
    // The time can be typed only when monitor mode is off and timed pinging is chosen.
    EnableDlgItem(IDC_SETUP_ENSEMBLE_TIME, timed && IsChecked(IDC_SETUP_PING_TIMED) ? TRUE : FALSE);
}

void CAdcpSetupPage::OnBrowse()
{
    if (ReadOnly)
        return;
    std::string chosen;
    if (!BrowseForFile(kCommandFileBrowse, m_setup.AdcpConfigFilename, chosen))
        return;
    // Both the edit and the option are set, so that OnViewEdit opens the new file without an
    // exchange in between. A cancelled choice changes neither.
    SetDlgItemText(IDC_SETUP_CMD_FILE, chosen);
    m_setup.AdcpConfigFilename = chosen;
}

void CAdcpSetupPage::OnViewEdit()
{
    if (ReadOnly)
        return;
    // The file last stored, not what the edit may show since. The answer
    // may come after the sheet closed: nothing of the page is kept for it.
    const std::string& stored = m_setup.AdcpConfigFilename;
    // A name that is empty or made only of spaces and tabs counts as none.
    if (stored.find_first_not_of(" \t") == std::string::npos) {
        AfxMessageBox(LoadStringText(IDS_NO_COMMAND_FILE_NAMED), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string path = EditorFilePath(stored);
    OpenTextFile(path, [path](bool opened) {
        if (!opened)
            AfxMessageBox(LoadStringText(IDS_EDITOR_NOT_STARTED) + "\n\n" + path, MB_OK | MB_ICONEXCLAMATION);
    });
}

// Lists the followers and the command file controls as well, since it does not depend on any
// button's state. A control added to the page belongs here too.
void CAdcpSetupPage::DisableControls()
{
    for (int id : {IDC_SETUP_USE_OPTIONS, IDC_SETUP_USE_FILE, IDC_SETUP_MONITOR_MODE, IDC_SETUP_PROFILE,
                   IDC_SETUP_BINS, IDC_SETUP_BIN_SIZE, IDC_SETUP_BLANK, IDC_SETUP_XDCR_DEPTH,
                   IDC_SETUP_PROCESSING_MODE, IDC_SETUP_HI_RESOLUTION, IDC_SETUP_LO_RESOLUTION,
                   IDC_SETUP_SET_HDG_SENSOR, IDC_SETUP_HDG_INTERNAL, IDC_SETUP_HDG_EXTERNAL,
                   IDC_SETUP_SET_TILT_SENSOR, IDC_SETUP_TILT_INTERNAL, IDC_SETUP_TILT_EXTERNAL,
                   IDC_SETUP_BOTTOM_TRACK, IDC_SETUP_MAX_RANGE, IDC_SETUP_SALINITY, IDC_SETUP_CMD_FILE,
                   IDC_SETUP_CMD_BROWSE, IDC_SETUP_CMD_EDIT, IDC_SETUP_PING_FAST, IDC_SETUP_PING_TIMED,
                   IDC_SETUP_ENSEMBLE_TIME})
        EnableDlgItem(id, FALSE);
}
