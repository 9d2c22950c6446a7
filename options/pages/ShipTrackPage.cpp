/*
 * Edits the settings of two ship tracks and their twelve current sticks, and decides on leaving
 * whether the document's views must redraw. Opening fits the options and the controls to the bands
 * of the data, then keeps the result in m_Applied as the state to compare with and to return to.
 * Clicks on the source buttons and stick boxes only enable or disable dependent controls. Leaving
 * stores the controls, compares them with m_Applied, asks before plots are erased, and either
 * notifies the document or restores the applied settings.
 */
#include "options/pages/ShipTrackPage.h"

#include "options/Options.h"
#include "options/pages/PageIds.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/DataExchange.h"

namespace {

using S = ShipTrackSettings;

// The columns are check box, bin edit, spin, enable flag, bin and narrow-band flag. The control
// ids do not run evenly (1074 is no check box, and the last edit is 1079), so none of them can be
// computed from the row number.
constexpr CShipTrackPage::Stick kSticks[] = {
    {1065, 1053, 1267, &S::ShipTrack1RedStickEnable, &S::ShipTrack1RedBin, false},
    {1066, 1054, 1268, &S::ShipTrack1GreenStickEnable, &S::ShipTrack1GreenBin, false},
    {1075, 1055, 1269, &S::ShipTrack1BlueStickEnable, &S::ShipTrack1BlueBin, false},
    {1076, 1056, 1270, &S::ShipTrack2RedStickEnable, &S::ShipTrack2RedBin, false},
    {1077, 1057, 1271, &S::ShipTrack2GreenStickEnable, &S::ShipTrack2GreenBin, false},
    {1078, 1058, 1272, &S::ShipTrack2BlueStickEnable, &S::ShipTrack2BlueBin, false},
    {1083, 1059, 1273, &S::NbShipTrack1RedStickEnable, &S::NbShipTrack1RedBin, true},
    {1084, 1060, 1274, &S::NbShipTrack1GreenStickEnable, &S::NbShipTrack1GreenBin, true},
    {1085, 1062, 1275, &S::NbShipTrack1BlueStickEnable, &S::NbShipTrack1BlueBin, true},
    {1080, 1063, 1276, &S::NbShipTrack2RedStickEnable, &S::NbShipTrack2RedBin, true},
    {1081, 1064, 1277, &S::NbShipTrack2GreenStickEnable, &S::NbShipTrack2GreenBin, true},
    {1082, 1079, 1278, &S::NbShipTrack2BlueStickEnable, &S::NbShipTrack2BlueBin, true},
};
constexpr int kMaxBin = 255;

// The two band arrays run in the same order: track 1 broad and narrow, then track 2. ShowBands
// hides or disables whole arrays, while single labels are addressed by id.
constexpr int kBandButtons[] = {IDC_TRK1_BB, IDC_TRK1_NB, IDC_TRK2_BB, IDC_TRK2_NB};
constexpr int kBandLabels[] = {IDC_TRK1_BB_LABEL, IDC_TRK1_NB_LABEL, IDC_TRK2_BB_LABEL, IDC_TRK2_NB_LABEL};
constexpr int kColourLabels[] = {IDC_TRK_RED_LABEL, IDC_TRK_GREEN_LABEL, IDC_TRK_BLUE_LABEL};

// The sources, display selections and distance unit: what the track is
// drawn from, in what.
bool SameTrackChoices(const ShipTrackSettings& a, const ShipTrackSettings& b)
{
    return a.ShipTrack1Source == b.ShipTrack1Source && a.ShipTrack2Source == b.ShipTrack2Source &&
           a.ShipTrack1DisplaySelect == b.ShipTrack1DisplaySelect &&
           a.ShipTrack2DisplaySelect == b.ShipTrack2DisplaySelect &&
           a.ShipTrackDistanceUnit == b.ShipTrackDistanceUnit;
}

} // namespace

const CShipTrackPage::Track CShipTrackPage::kTracks[2] = {
    {IDC_TRK1_NAV, IDC_TRK1_LAYER, IDC_TRK1_LAT_LON, IDC_TRK1_DISTANCE, IDC_TRK1_BB, IDC_TRK1_NB,
     IDC_TRK1_LAYER_START, IDC_TRK1_LAYER_END},
    {IDC_TRK2_NAV, IDC_TRK2_LAYER, IDC_TRK2_LAT_LON, IDC_TRK2_DISTANCE, IDC_TRK2_BB, IDC_TRK2_NB,
     IDC_TRK2_LAYER_START, IDC_TRK2_LAYER_END},
};

std::span<const CShipTrackPage::Stick> CShipTrackPage::Sticks()
{
    return kSticks;
}

CShipTrackPage::CShipTrackPage(CShipTrackPP& track, IOptionOwner* document, int dataKindCode)
    : CKvPropPg(IDD_SHIP_TRACK_PP, track), m_track(track), m_pDocument(document), m_nDataKindCode(dataKindCode)
{
    // The loop visits the ids from the first source button to the last, so the four ids of a track
    // must be consecutive. All four need the handler, because choosing one source deselects
    // another and the controls that belonged to it must be disabled.
    for (const Track& t : kTracks)
        for (int id = t.navId; id <= t.layerId; ++id)
            MapNotify(id, BN_CLICKED, [this, &t] { ApplyTrackRules(t); });
    for (const Stick& stick : kSticks)
        MapNotify(stick.checkId, BN_CLICKED, [this, &stick] { EnableStickBin(stick); });
}

void CShipTrackPage::DoDataExchange(CDataExchange* pDX)
{
    // DDX_Radio stores the position of the chosen button in its group, counted from 0, and is
    // given the group's first button. Reordering the buttons would change the meaning of stored
    // settings.
    DDX_Radio(pDX, IDC_TRK1_NAV, m_track.ShipTrack1Source);
    DDX_Radio(pDX, IDC_TRK2_NAV, m_track.ShipTrack2Source);
    DDX_Radio(pDX, IDC_TRK1_LAT_LON, m_track.ShipTrack1DisplaySelect);
    DDX_Radio(pDX, IDC_TRK2_LAT_LON, m_track.ShipTrack2DisplaySelect);
    DDX_Radio(pDX, IDC_TRK1_BB, m_track.RadioBtnSelForShipPosition1DataType);
    DDX_Radio(pDX, IDC_TRK2_BB, m_track.RadioBtnSelForShipPosition2DataType);
    DDX_Text(pDX, IDC_TRK1_LAYER_START, m_track.ShipTrack1WaterLayerStartBin);
    DDX_Text(pDX, IDC_TRK1_LAYER_END, m_track.ShipTrack1WaterLayerEndBin);
    DDX_Text(pDX, IDC_TRK2_LAYER_START, m_track.ShipTrack2WaterLayerStartBin);
    DDX_Text(pDX, IDC_TRK2_LAYER_END, m_track.ShipTrack2WaterLayerEndBin);
    DDX_Radio(pDX, IDC_TRK_KILOMETERS, m_track.ShipTrackDistanceUnit);
    for (const Stick& stick : kSticks) {
        DDX_Check(pDX, stick.checkId, m_track.*stick.enable);
        DDX_Text(pDX, stick.editId, m_track.*stick.bin);
        // Bins are counted from 1, so 0 is refused and 255 is the highest accepted. The check also
        // applies to sticks that are switched off or hidden, since the loop covers the whole
        // table.
        DDV_MinMaxInt(pDX, m_track.*stick.bin, 1, kMaxBin);
    }
}

// Codes 0 and 4 give broad band, 1 and 5 narrow, 2 and 3 both. Another code gives Unknown, for
// which the page forces no settings and leaves the layout as it is.
CShipTrackPage::Bands CShipTrackPage::DataBands() const
{
    switch (m_nDataKindCode) {
    case 0:
    case 4:
        return Bands::Broad;
    case 1:
    case 5:
        return Bands::Narrow;
    case 2:
    case 3:
        return Bands::Both;
    default:
        return Bands::Unknown;
    }
}

BOOL CShipTrackPage::OnInitDialog()
{
    // Data of one band: both tracks follow it.
    const Bands bands = DataBands();
    // This runs before the base call, so the controls are filled from the adjusted options. For
    // code 1, for instance, both tracks are set to narrow band and the six broad-band sticks are
    // switched off.
    if (bands == Bands::Broad || bands == Bands::Narrow) {
        const int band = bands == Bands::Broad ? SHIP_TRACK_BAND_BROAD : SHIP_TRACK_BAND_NARROW;
        m_track.RadioBtnSelForShipPosition1DataType = band;
        m_track.RadioBtnSelForShipPosition2DataType = band;
        // The absent band draws no sticks; their bins stay.
        for (const Stick& stick : kSticks)
            if (stick.narrowBand != (bands == Bands::Narrow))
                m_track.*stick.enable = FALSE;
    }
    CKvPropPg::OnInitDialog();
    for (const Stick& stick : kSticks) {
        CSpinButtonCtrl spin;
        // The spin gets the same range as the check in DoDataExchange, so stepping cannot produce
        // a bin that the page would refuse.
        if (spin.Attach(GetDlgItem(stick.spinId)))
            spin.SetRange(1, kMaxBin);
        EnableStickBin(stick);
    }
    // ShowBands goes before the track rules, which touch the band buttons only when the data has
    // both bands; what it hides or disables for one band therefore stays so.
    ShowBands(bands);
    for (const Track& t : kTracks)
        ApplyTrackRules(t);
    // Taken after the adjustments above, so that switching off the absent band does not count as a
    // change by the user when the page is left.
    m_track.m_Applied = m_track;
    return TRUE;
}

void CShipTrackPage::ShowBands(Bands bands)
{
    if (bands == Bands::Unknown)
        return;
    // With both bands present a row serves two sticks of a track, so the headings name two
    // colours: the first for broad band, the second for narrow.
    if (bands == Bands::Both) {
        const char* labels[] = {"Red/Yel", "Grn/Cyn", "Blu/Mag"};
        for (int i = 0; i < 3; ++i)
            SetDlgItemText(kColourLabels[i], labels[i]);
        return;
    }
    // The absent band's sticks are hidden.
    const bool narrow = bands == Bands::Narrow;
    for (const Stick& stick : kSticks) {
        if (stick.narrowBand == narrow)
            continue;
        ShowDlgItem(stick.checkId, FALSE);
        ShowDlgItem(stick.editId, FALSE);
        ShowDlgItem(stick.spinId, FALSE);
    }
    // Narrow-band data leaves the band buttons visible but disabled and hides the two broad-band
    // labels; broad-band data hides all the buttons and labels.
    if (narrow) {
        for (int id : kBandButtons)
            EnableButton(id, false);
        ShowStatic(IDC_TRK1_BB_LABEL, false);
        ShowStatic(IDC_TRK2_BB_LABEL, false);
    } else {
        for (int id : kBandButtons)
            ShowButton(id, false);
        for (int id : kBandLabels)
            ShowStatic(id, false);
    }
    const char* labels[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(kColourLabels[i], labels[i]);
}

// Enables what the chosen source uses: the navigation source opens the two display choices, the
// water layer opens its bin range. With one of the other two sources both groups are disabled.
void CShipTrackPage::ApplyTrackRules(const Track& t)
{
    const bool nav = IsChecked(t.navId);
    EnableButton(t.latLonId, nav);
    EnableButton(t.distanceId, nav);
    const bool layer = IsChecked(t.layerId);
    EnableEdit(t.layerStartId, layer);
    EnableEdit(t.layerEndId, layer);
    // With a single band the choice was fixed when the page opened, so the band buttons are left
    // alone here.
    if (DataBands() == Bands::Both) {
        EnableButton(t.bbId, layer);
        EnableButton(t.nbId, layer);
    }
}

void CShipTrackPage::EnableStickBin(const Stick& stick)
{
    // EnableEditByCheck reports whether it enabled the edit, and the spin follows that answer, so
    // the two cannot differ.
    EnableDlgItem(stick.spinId, EnableEditByCheck(stick.checkId, stick.editId) ? TRUE : FALSE);
}

void CShipTrackPage::TakeBackApplied()
{
    // The cast limits the assignment to the settings part, leaving m_Applied and the rest of the
    // CShipTrackPP object untouched.
    static_cast<ShipTrackSettings&>(m_track) = m_track.m_Applied;
}

BOOL CShipTrackPage::OnKillActive()
{
    // The exchange stores field by field, so a value refused late may come after others were
    // already written; taking all of them back avoids a half-changed set.
    if (!CKvPropPg::OnKillActive()) {
        TakeBackApplied();
        return FALSE;
    }
    const ShipTrackSettings& now = m_track;
    if (m_pDocument && m_pDocument->IsShipTrackShown()) {
        // While tracks are drawn any difference counts, a stick's bin included, because the plots
        // on screen were made with the old settings.
        if (now == m_track.m_Applied)
            return TRUE;
        // Anything but Yes restores the applied settings and keeps the page active.
        if (AfxMessageBox(LoadStringText(IDS_ERASE_SHIP_TRACKS), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            TakeBackApplied();
            return FALSE;
        }
    } else if (SameTrackChoices(now, m_track.m_Applied)) {
        return TRUE;
    }
    // Reached after Yes, or when no track is shown and a source, display choice or unit differs.
    // With no track shown, a bin changed from 5 to 8 alone ends above without a notice. A page
    // without a document skips the call.
    if (m_pDocument)
        m_pDocument->UpdateViews(HINT_SHIP_TRACK_OPTIONS);
    return TRUE;
}
