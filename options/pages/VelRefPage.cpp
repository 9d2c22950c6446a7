/*
 * Edits the velocity reference, its water layer and the display units, and tells the document what
 * has changed when the page is left. Opening records the reference and units as the basis for
 * comparison. Leaving first reads the buttons into local variables, so that the question about
 * erasing ship tracks can be refused before anything is stored. After that the base class stores
 * the page, the display scales are converted if a unit changed, and the views get one hint.
 */
#include "options/pages/VelRefPage.h"

#include "core/Unit.h"
#include "options/Options.h"
#include "options/pages/PageIds.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kReferenceButtons[] = {IDC_REF_NONE,         IDC_REF_DELTA_POSITION, IDC_REF_SPEED,
                                     IDC_REF_MADE_GOOD,    IDC_REF_BOTTOM_TRACK,   IDC_REF_WATER_TRACK,
                                     IDC_REF_WATER_LAYER};
constexpr int kMaxBin = 255;

} // namespace

CVelRefPage::CVelRefPage(CVelRefPP& ref, IOptionOwner* document)
    : CKvPropPg(IDD_VEL_REF_PP, ref), m_ref(ref), m_pDocument(document)
{
    // Every button of the group needs the handler: a click on another reference deselects the
    // water layer, and the layer bins must then be disabled.
    for (int id : kReferenceButtons)
        MapNotify(id, BN_CLICKED, [this] { EnableLayerBins(); });
}

void CVelRefPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_REF_NONE, m_ref.RefVelSelect);
    DDX_Text(pDX, IDC_REF_LAYER_START, m_ref.VelRefLayerStartBin);
    DDV_MinMaxInt(pDX, m_ref.VelRefLayerStartBin, 1, kMaxBin);
    DDX_Text(pDX, IDC_REF_LAYER_END, m_ref.VelRefLayerEndBin);
    DDV_MinMaxInt(pDX, m_ref.VelRefLayerEndBin, 1, kMaxBin);
    DDX_Radio(pDX, IDC_REF_VEL_MM_S, m_ref.RefVelUnitVel);
    DDX_Radio(pDX, IDC_REF_DEPTH_M, m_ref.RefVelUnitDepth);
}

BOOL CVelRefPage::OnInitDialog()
{
    CKvPropPg::OnInitDialog();
    // Recorded after the base call and before any editing; OnKillActive measures changes against
    // these three values.
    m_ref.m_nPrevRefVelSelect = m_ref.RefVelSelect;
    m_ref.m_nPrevDepthUnit = m_ref.RefVelUnitDepth;
    m_ref.m_nPrevVelUnit = m_ref.RefVelUnitVel;
    EnableLayerBins();
    return TRUE;
}

void CVelRefPage::EnableLayerBins()
{
    if (ReadOnly)
        return;
    EnableEditByCheck(IDC_REF_WATER_LAYER, IDC_REF_LAYER_START);
    EnableEditByCheck(IDC_REF_WATER_LAYER, IDC_REF_LAYER_END);
}

BOOL CVelRefPage::OnKillActive()
{
    // What the buttons show, before anything is stored.
    int reference = -1;
    int velocityUnit = -1;
    int depthUnit = -1;
    {
        // TRUE makes this exchange read from the controls, here into the three locals. m_ref keeps
        // its old values, so a refusal below has nothing to undo.
        CDataExchange shown(this, TRUE);
        DDX_Radio(&shown, IDC_REF_NONE, reference);
        DDX_Radio(&shown, IDC_REF_VEL_MM_S, velocityUnit);
        DDX_Radio(&shown, IDC_REF_DEPTH_M, depthUnit);
    }
    ViewUpdateHint hint = HINT_REF_OTHER;
    // A changed reference or velocity unit affects the ship tracks, so it asks first if any are
    // shown. A change of the depth unit alone never asks.
    if (reference != m_ref.m_nPrevRefVelSelect || velocityUnit != m_ref.m_nPrevVelUnit) {
        // The ship tracks drawn so far were drawn with the old reference.
        if (m_pDocument && m_pDocument->IsShipTrackShown() &&
            AfxMessageBox(LoadStringText(IDS_ERASE_SHIP_TRACKS), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
        hint = HINT_REF_VELOCITY;
    }
    // Only one hint is sent, and the velocity hint wins: if both units change, the views receive
    // HINT_REF_VELOCITY.
    if (depthUnit != m_ref.m_nPrevDepthUnit && hint == HINT_REF_OTHER)
        hint = HINT_REF_DEPTH_UNIT;

    if (!CKvPropPg::OnKillActive())
        return FALSE;
    if (m_pDocument) {
        // A new reference alone leaves the scales as they are, since neither unit differs.
        if (m_ref.RefVelUnitVel != m_ref.m_nPrevVelUnit || m_ref.RefVelUnitDepth != m_ref.m_nPrevDepthUnit) {
            // The scales are converted from the units at opening.
            const int velocity = VelocityUnitFromOption(m_ref.RefVelUnitVel);
            const int depth = DepthUnitFromOption(m_ref.RefVelUnitDepth);
            m_pDocument->ConvertDisplayScales(velocity, depth);
            m_pDocument->SetDisplayUnits(velocity, depth);
        }
        m_pDocument->UpdateViews(hint);
    }
    // The page can be left several times while the sheet is open. Going from unit 0 to 1 converts
    // the scales once; leaving again with 1 finds no difference and does not convert a second
    // time.
    m_ref.m_nPrevDepthUnit = m_ref.RefVelUnitDepth;
    m_ref.m_nPrevVelUnit = m_ref.RefVelUnitVel;
    return TRUE;
}

void CVelRefPage::DisableControls()
{
    for (int id : kReferenceButtons)
        EnableDlgItem(id, FALSE);
    EnableDlgItem(IDC_REF_LAYER_START, FALSE);
    EnableDlgItem(IDC_REF_LAYER_END, FALSE);
}
