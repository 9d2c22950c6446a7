/*
 * Lets the user choose between real and simulated ADCP and NMEA data and name the files to
 * simulate from. DoDataExchange carries the settings between the controls and m_fake, while the
 * click handlers keep the file fields and browse buttons enabled only for a file source. The
 * enabling is worked out from the radio buttons, so it is repeated on opening, on each activation
 * and after each click. On a read-only page the handlers return at once, so they cannot undo
 * DisableControls.
 */
#include "options/pages/FakeDataPage.h"

#include "options/pages/PageIds.h"
#include "platform/ui/DataExchange.h"

#include <string>

namespace {

constexpr int kMaxPathChars = 254;
constexpr double kMinPingTime = 1.5; // seconds
constexpr double kMaxPingTime = 86400.0;

const CKvPropPg::FileBrowse kAdcpFileBrowse{"Select ADCP Data File for Simulation:",
                                            "ADCP Data Files (*.enr)|*.enr|All Files (*.*)|*.*||", nullptr,
                                            "FakeAdcpFileLoadDir", false};
const CKvPropPg::FileBrowse kNmeaFileBrowse{
    "Select NMEA Data File for Simulation:",
    "NMEA Data Files (*.nmr; *.n1r; *.n2r; *.txt)|*.nmr; *.n1r; *.n2r; *.txt|All Files (*.*)|*.*||", nullptr,
    "FakeNmeaFileLoadDir", false};

} // namespace

CFakeDataPage::CFakeDataPage(CFakeDataPP& fake) : CKvPropPg(IDD_FAKE_DATA_PP, fake), m_fake(fake)
{
    for (int id : {IDC_SIM_ADCP_REAL, IDC_SIM_ADCP_IN_AIR, IDC_SIM_ADCP_FILE})
        MapNotify(id, BN_CLICKED, [this] { EnableAdcpFileControls(); });
    MapNotify(IDC_SIM_NMEA_REAL, BN_CLICKED, [this] { OnNmeaSource(FALSE); });
    MapNotify(IDC_SIM_NMEA_FILE, BN_CLICKED, [this] { OnNmeaSource(TRUE); });
    MapNotify(IDC_SIM_ADCP_BROWSE, BN_CLICKED, [this] { OnBrowseAdcpFile(); });
    MapNotify(IDC_SIM_NMEA_BROWSE, BN_CLICKED, [this] { OnBrowseNmeaFile(); });
}

// Each DDV check directly follows the DDX of its own field, so that a failure points the user to
// the right control. A radio group is stored as the zero-based position of the checked button.
// Ping time and file names are exchanged and checked whichever source is chosen.
void CFakeDataPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SIM_ADCP_BROWSE, m_adcpBrowse);
    DDX_Control(pDX, IDC_SIM_NMEA_BROWSE, m_nmeaBrowse);
    DDX_Radio(pDX, IDC_SIM_ADCP_REAL, m_fake.AdcpSimCollectionType);
    DDX_Text(pDX, IDC_SIM_PING_TIME, m_fake.FakeDataTimeBetweenEnsembles);
    DDV_MinMaxDouble(pDX, m_fake.FakeDataTimeBetweenEnsembles, kMinPingTime, kMaxPingTime);
    DDX_Text(pDX, IDC_SIM_ADCP_FILENAME, m_fake.AdcpFakeDataFilename);
    DDV_MaxChars(pDX, m_fake.AdcpFakeDataFilename, kMaxPathChars);
    DDX_Radio(pDX, IDC_SIM_NMEA_REAL, m_fake.NMEAFakeDataEnable);
    DDX_Text(pDX, IDC_SIM_NMEA_FILENAME, m_fake.NMEAFakeDataFilename);
    DDV_MaxChars(pDX, m_fake.NMEAFakeDataFilename, kMaxPathChars);
}

// The base call comes first: the enabling below needs the radio buttons set and the browse buttons
// attached.
BOOL CFakeDataPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    EnableAdcpFileControls();
    EnableNmeaFileControls();
    return TRUE;
}

BOOL CFakeDataPage::OnSetActive()
{
    CKvPropPg::OnSetActive();
    EnableAdcpFileControls();
    EnableNmeaFileControls();
    return TRUE;
}

void CFakeDataPage::EnableAdcpFileControls()
{
    if (ReadOnly)
        return;
    // Only the file choice opens these fields; the real and in-air choices both close them.
    const BOOL fromFile = IsChecked(IDC_SIM_ADCP_FILE) ? TRUE : FALSE;
    EnableDlgItem(IDC_SIM_PING_TIME, fromFile);
    EnableDlgItem(IDC_SIM_ADCP_FILENAME, fromFile);
    m_adcpBrowse.EnableWindow(fromFile);
}

void CFakeDataPage::EnableNmeaFileControls()
{
    if (ReadOnly)
        return;
    const BOOL fromFile = IsChecked(IDC_SIM_NMEA_FILE) ? TRUE : FALSE;
    EnableDlgItem(IDC_SIM_NMEA_FILENAME, fromFile);
    m_nmeaBrowse.EnableWindow(fromFile);
}

// Stores the choice at the click, without waiting for the next exchange. FALSE and TRUE match
// positions 0 and 1 that DDX_Radio uses for the same field.
void CFakeDataPage::OnNmeaSource(BOOL simulated)
{
    if (ReadOnly)
        return;
    EnableNmeaFileControls();
    m_fake.NMEAFakeDataEnable = simulated;
}

void CFakeDataPage::OnBrowseAdcpFile()
{
    if (ReadOnly || !IsChecked(IDC_SIM_ADCP_FILE))
        return;
    // What the user typed counts, stored or not.
    m_fake.AdcpFakeDataFilename = GetDlgItemText(IDC_SIM_ADCP_FILENAME);
    std::string chosen;
    // The chosen path goes into the edit, from where the next exchange checks its length and
    // stores it. If BrowseForFile returns false, the text stays as it was.
    if (BrowseForFile(kAdcpFileBrowse, m_fake.AdcpFakeDataFilename, chosen))
        SetDlgItemText(IDC_SIM_ADCP_FILENAME, chosen);
}

void CFakeDataPage::OnBrowseNmeaFile()
{
    if (ReadOnly || !IsChecked(IDC_SIM_NMEA_FILE))
        return;
    if (!m_fake.NMEAFakeDataFilename.empty())
        SetDlgItemText(IDC_SIM_NMEA_FILENAME, m_fake.NMEAFakeDataFilename);
    std::string chosen;
    if (BrowseForFile(kNmeaFileBrowse, m_fake.NMEAFakeDataFilename, chosen))
        SetDlgItemText(IDC_SIM_NMEA_FILENAME, chosen);
}

void CFakeDataPage::DisableControls()
{
    for (int id : {IDC_SIM_ADCP_REAL, IDC_SIM_ADCP_IN_AIR, IDC_SIM_ADCP_FILE, IDC_SIM_PING_TIME,
                   IDC_SIM_ADCP_FILENAME, IDC_SIM_NMEA_REAL, IDC_SIM_NMEA_FILE, IDC_SIM_NMEA_FILENAME,
                   IDC_SIM_ADCP_BROWSE, IDC_SIM_NMEA_BROWSE})
        EnableDlgItem(id, FALSE);
}
