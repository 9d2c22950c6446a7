/*
 * Runs the life of a child frame that shows a run's data: PreCreateWindow places it from the
 * stored record, OnCreate builds tooltip, bars and window states, the first ActivateFrame restores
 * the bars, and DestroyWindow saves the state and waits for the feeds. The base supplies shared
 * helpers, while several virtual-style steps here build nothing and just report a result. Three
 * feed threads work on the frame's own view lists, so they have to end before the views and the
 * frame do. Graph bar buttons go either to the ship-track chart or to the scales of the profiles,
 * depending on which radio button is checked.
 */
#include "display/frames/ChildFrame.h"

#include "app/OstrelDoc.h"
#include "core/RunDocument.h"
#include "core/Unit.h"
#include "core/WindowMessages.h"
#include "display/Resource.h"
#include "display/charts/ChartEns.h"
#include "display/views/ContourView.h"
#include "display/views/ProfileView.h"
#include "display/views/ShipTrkView.h"
#include "display/views/ViewListProfile.h"
#include "display/views/ViewTab.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WinApp.h"

#include <QAbstractButton>
#include <QMdiArea>

#include <algorithm>

namespace {

// The main window's client area less these, so that a new frame leaves the
// area's edges free.
constexpr LONG FRAME_MARGIN_RIGHT = 4;
// Both margins come off the far edges only; the area still starts at its own left and top.
constexpr LONG FRAME_MARGIN_BOTTOM = 22;

// The client area of the main window, from (0, 0).
RECT MainClientRect()
{
    // Without a main window the rectangle stays all zero; PreCreateWindow then takes off the
    // margins, and FitFrameRect rejects the negative size.
    CWnd* main = AfxGetMainWnd();
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(main)) {
        if (QMdiArea* area = mdi->MDIGetArea()) {
            // A document opened before the main window is first shown (a
            // file named on the command line): its area has no size yet.
            if (!area->isVisible())
                mdi->RecalcLayout();
            return RECT{0, 0, area->width(), area->height()};
        }
    }
    RECT rect{};
    if (main)
        main->GetClientRect(&rect);
    return rect;
}

bool IsChecked(const QWidget* control)
{
    // A null control, or one that is not a button, reads as unchecked, so callers need no test of
    // their own.
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && button->isChecked();
}

void SetChecked(QWidget* control, bool checked)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setChecked(checked);
}

// Row order decides which entry of m_bitmaps a button takes, since SetUpBarButtons hands them out
// one by one. Rows with bitmap 0, the three radio buttons and the keep-on-screen box, take none.
// The other ten use entries 0 to 9, as CreateGraphBar starts at 0, so another bar's first image
// has to lie beyond them.
const BarButton kGraphButtons[] = {
    {IDC_GRAPH_PROFILES, 0, IDS_TIP_GRAPH_PROFILES},
    {IDC_GRAPH_SHIP_TRACK_1, 0, IDS_TIP_GRAPH_SHIP_TRACK_1},
    {IDC_GRAPH_SHIP_TRACK_2, 0, IDS_TIP_GRAPH_SHIP_TRACK_2},
    {IDC_GRAPH_SHRINK_VERTICAL, IDB_GRAPH_SHRINK_VERTICAL, IDS_TIP_GRAPH_SHRINK_VERTICAL},
    {IDC_GRAPH_ENLARGE_VERTICAL, IDB_GRAPH_ENLARGE_VERTICAL, IDS_TIP_GRAPH_ENLARGE_VERTICAL},
    {IDC_GRAPH_SHRINK_HORIZONTAL, IDB_GRAPH_SHRINK_HORIZONTAL, IDS_TIP_GRAPH_SHRINK_HORIZONTAL},
    {IDC_GRAPH_ENLARGE_HORIZONTAL, IDB_GRAPH_ENLARGE_HORIZONTAL, IDS_TIP_GRAPH_ENLARGE_HORIZONTAL},
    {IDC_GRAPH_MOVE_UP, IDB_GRAPH_MOVE_UP, IDS_TIP_GRAPH_MOVE_UP},
    {IDC_GRAPH_MOVE_DOWN, IDB_GRAPH_MOVE_DOWN, IDS_TIP_GRAPH_MOVE_DOWN},
    {IDC_GRAPH_MOVE_LEFT, IDB_GRAPH_MOVE_LEFT, IDS_TIP_GRAPH_MOVE_LEFT},
    {IDC_GRAPH_MOVE_RIGHT, IDB_GRAPH_MOVE_RIGHT, IDS_TIP_GRAPH_MOVE_RIGHT},
    {IDC_GRAPH_SHRINK_STICKS, IDB_GRAPH_SHRINK_STICKS, IDS_TIP_GRAPH_SHRINK_STICKS},
    {IDC_GRAPH_ENLARGE_STICKS, IDB_GRAPH_ENLARGE_STICKS, IDS_TIP_GRAPH_ENLARGE_STICKS},
    {IDC_GRAPH_KEEP_ON_SCREEN, 0, IDS_TIP_GRAPH_KEEP_ON_SCREEN},
};

} // namespace

// Fits a stored frame rectangle into the present area. With an area of 1000 by 700 from (0, 0), a
// frame stored from x 900 to 1300 is first cut to a width of 100. If the minimum width were 200,
// it would then be widened to 200 and moved back to x 800. An empty area gives false and leaves
// `fitted` unwritten.
bool FitFrameRect(const RECT& stored, const RECT& area, RECT& fitted)
{
    const LONG areaWidth = area.right - area.left;
    const LONG areaHeight = area.bottom - area.top;
    if (areaWidth <= 0 || areaHeight <= 0)
        return false;
    LONG x = stored.left;
    LONG y = stored.top;
    LONG width = stored.right - stored.left;
    LONG height = stored.bottom - stored.top;
    // A start outside the area moves the frame to the area's corner in both directions, even if
    // only one coordinate was out.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) {
        x = area.left;
        y = area.top;
    }
    // Cut from where the frame now starts, so that it ends inside the area.
    width = std::min(width, area.right - x);
    height = std::min(height, area.bottom - y);
    // The minimum is itself limited to the area, so a small main window cannot push the frame's
    // start out past the left or top edge.
    const LONG minWidth = std::min(CChildFrame::MIN_FRAME_WIDTH, areaWidth);
    const LONG minHeight = std::min(CChildFrame::MIN_FRAME_HEIGHT, areaHeight);
    // This also catches a stored rectangle whose right edge lies left of its left edge, since its
    // negative width is below the minimum.
    if (width < minWidth) {
        width = minWidth;
        x = std::min(x, area.right - width);
    }
    if (height < minHeight) {
        height = minHeight;
        y = std::min(y, area.bottom - height);
    }
    fitted = RECT{x, y, x + width, y + height};
    return true;
}

CChildFrame::CChildFrame()
{
    MapCommand(ID_VIEW_GRAPH_BAR, [this] { ToggleBar(m_wndGraphBar); });
    MapUpdate(ID_VIEW_GRAPH_BAR, [this](CCmdUI* ui) { UpdateBarToggle(ui, m_wndGraphBar); });
    MapCommand(ID_VIEW_PROCESSING_BAR, [this] { ToggleBar(m_wndProcessingBar); });
    MapUpdate(ID_VIEW_PROCESSING_BAR, [this](CCmdUI* ui) { UpdateBarToggle(ui, m_wndProcessingBar); });
    // The kind kept here is what IsBandInFirstSet and IsBandMissing answer from, so their results
    // can change when this message arrives.
    MapMessage(WM_DATA_KINDS, [this](WPARAM wParam, LPARAM) {
        m_nDataKind = static_cast<int>(wParam);
        return 0;
    });
}

CChildFrame::~CChildFrame()
{
    // The feeds were given pointers into this frame's view arrays, so they must have ended before
    // the members go. DestroyWindow waits too, but only if the window still exists.
    WaitForFeeds();
}

// --- The seven operations: the base builds nothing ---

void CChildFrame::ApplyBandSelection() {}

void CChildFrame::SetGraphBarTarget(int) {}

int CChildFrame::CreateControlBars()
{
    // OnCreate takes only -1 as failure, so 0 lets a frame without bars be created.
    return 0;
}

int CChildFrame::LoadWindowStates()
{
    return 0;
}

BOOL CChildFrame::CreateProcessingBar()
{
    return FALSE;
}

BOOL CChildFrame::CreateViews(LPCREATESTRUCT, CCreateContext*)
{
    // Creating no view counts as success, because OnCreateClient returns this value as its own.
    return TRUE;
}

BOOL CChildFrame::CreateGraphBar()
{
    if (!m_wndGraphBar.Create(this, IDD_GRAPH_BAR, CBRS_TOP, AFX_IDW_GRAPH_BAR))
        return FALSE;
    // One radio button has to be checked from the start, because OnGraphBarCommand finds the
    // target of a button by reading them; profiles are also what it assumes when no ship track is
    // checked.
    SetChecked(m_wndGraphBar.GetDlgItem(IDC_GRAPH_PROFILES), true);
    SetUpBarButtons(m_wndGraphBar, kGraphButtons, 0);
    m_wndGraphBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    return TRUE;
}

// --- Creation ---

BOOL CChildFrame::OnCreateClient()
{
    // The create structure is passed as null, so an override of CreateViews can rely only on the
    // context.
    return CreateViews(nullptr, GetCreateContext());
}

int CChildFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    // The tooltip has to exist before the control bars, since SetUpBarButtons adds each button to
    // it while a bar is being made.
    if (!m_wndToolTip.Create(this))
        return -1;
    if (CreateControlBars() == -1)
        return -1;
    m_wndToolTip.Activate(TRUE);
    if (LoadWindowStates() == -1)
        return -1;
    return 0;
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    RECT area = MainClientRect();
    // The edges are put in order before the margins come off, so that these reduce the true right
    // and bottom edges.
    if (area.left > area.right)
        std::swap(area.left, area.right);
    if (area.top > area.bottom)
        std::swap(area.top, area.bottom);
    area.right -= FRAME_MARGIN_RIGHT;
    area.bottom -= FRAME_MARGIN_BOTTOM;

    // The whole area serves as the starting placement, set as the cached record before the load.
    // Whatever the load leaves in the record is fitted to the present area, which may be smaller
    // than when the placement was saved.
    WINDOW_STATE_FRAME record;
    record.placement.rcNormalPosition = area;
    m_frameState.SetCached(record);
    m_frameState.Load(record);
    RECT fitted;
    // Without a main area the platform places the frame.
    if (FitFrameRect(record.placement.rcNormalPosition, area, fitted)) {
        // The structure wants a size, not the far edges, hence the differences.
        cs.x = fitted.left;
        cs.y = fitted.top;
        cs.cx = fitted.right - fitted.left;
        cs.cy = fitted.bottom - fitted.top;
    }
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CChildFrame::ActivateFrame(int cmdShow)
{
    WINDOW_STATE_FRAME record;
    m_frameState.Load(record);
    // The bars are restored on the first activation only; later ones must not undo what the user
    // has since shown, hidden or moved.
    if (m_bFirstActivate) {
        LoadBarState(GetBarStateProfile());
        ApplyBandSelection();
        // Clearing the flag here makes minimized win over maximized when the record has both,
        // since the test below then fails.
        if (record.bMinimized) {
            m_bFirstActivate = 0;
            cmdShow = SW_MINIMIZE;
        }
    }
    if (m_bFirstActivate && record.bMaximized)
        cmdShow = SW_MAXIMIZE;
    // Cleared before the base call, so an activation that happens within it already counts as a
    // later one. Those keep the show command they were given.
    m_bFirstActivate = 0;
    CMDIChildWnd::ActivateFrame(cmdShow);
}

BOOL CChildFrame::DestroyWindow()
{
    // Placement, iconic state and bars can be read only while the window exists, so they are saved
    // before the base destroys it.
    if (GetSafeHwnd()) {
        WINDOW_STATE_FRAME record;
        GetWindowPlacement(&record.placement);
        record.bMinimized = IsIconic() ? TRUE : FALSE;
        record.bMaximized = IsZoomed() ? TRUE : FALSE;
        // A frame that has not been given a file and section for its state saves none.
        if (!m_frameState.m_strFileName.empty() && !m_frameState.m_strSection.empty())
            m_frameState.Save(record);
        if (!GetBarStateProfile().empty())
            SaveBarState(GetBarStateProfile());
        // The views stay until no feed can post to them any more.
        WaitForFeeds();
    }
    return CMDIChildWnd::DestroyWindow();
}

void CChildFrame::WaitForFeeds()
{
    // Blocks the caller until the three feeds have finished, one after the other.
    for (CViewThread* feed : {&m_rawThread, &m_shortThread, &m_longThread})
        feed->WaitUntilFinished();
}

// --- Feeds ---

CViewThread* CChildFrame::ThreadOf(int viewKind)
{
    switch (viewKind) {
    case VIEW_KIND_RAW:
        return &m_rawThread;
    case VIEW_KIND_SHORT:
        return &m_shortThread;
    case VIEW_KIND_LONG:
        return &m_longThread;
    default:
        return nullptr;
    }
}

BOOL CChildFrame::StartViewThread(int viewKind, CEvent* stopEvent, CEvent* doneEvent, const CDeployFileName& name,
                                  const FileOpenMode& openMode, COstrelDoc* doc)
{
    CViewThread* feed = ThreadOf(viewKind);
    // An unknown kind stops here, which is why the choice of name below can treat whatever is
    // neither raw nor short as long.
    if (!feed)
        return FALSE;
    const char* threadName = viewKind == VIEW_KIND_RAW     ? VIEW_THREAD_RAW
                             : viewKind == VIEW_KIND_SHORT ? VIEW_THREAD_SHORT
                                                           : VIEW_THREAD_LONG;
    // The feed receives the frame's own list, not a copy made here. A document that is not a
    // CRunDocument arrives as null.
    return feed->Start(threadName, GetSafeHwnd(), stopEvent, doneEvent, name, openMode, GetViewList(viewKind),
                       dynamic_cast<CRunDocument*>(doc), false);
}

CView* const* CChildFrame::GetViewList(int viewKind)
{
    // Each list is read up to its first null entry, as ResetViews does, so whoever fills an array
    // must leave a null after the last view.
    switch (viewKind) {
    case VIEW_KIND_RAW:
        return m_rawViews.data();
    case VIEW_KIND_SHORT:
        return m_shortViews.data();
    case VIEW_KIND_LONG:
        return m_longViews.data();
    default:
        return nullptr;
    }
}

void CChildFrame::ResetViews(int viewKind)
{
    // An unknown kind gives a null list, and the loop then does not run.
    CView* const* list = GetViewList(viewKind);
    // A view that keeps nothing of the feed is passed over.
    for (CView* const* entry = list; entry && *entry; ++entry) {
        if (auto* view = dynamic_cast<IFeedView*>(*entry))
            view->OnFeedEnded();
    }
}

void CChildFrame::SetDisplayUnits(int velocityUnit, int depthUnit)
{
    // Only stores the units: the depth unit takes effect at the next zoom from the graph bar, and
    // nothing is redrawn here.
    m_nVelUnit = velocityUnit;
    m_nDepthUnit = depthUnit;
}

// --- Bands ---

BOOL CChildFrame::IsBandInFirstSet(DisplayBand band) const
{
    // Kinds 0 and 2 put BB and CMB in the first set, kinds 1 and 3 put NB there. For any other
    // kind the answer is FALSE for each band.
    switch (band) {
    case DISPLAY_BAND_BB:
    case DISPLAY_BAND_CMB:
        return m_nDataKind == 0 || m_nDataKind == 2 ? TRUE : FALSE;
    case DISPLAY_BAND_NB:
        return m_nDataKind == 1 || m_nDataKind == 3 ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

BOOL CChildFrame::IsBandMissing(DisplayBand band) const
{
    // Kinds 0 and 4 lack NB, kinds 1 and 5 lack BB, and CMB is missing in all four because it goes
    // with having both. Kinds 2 and 3 lack nothing. Kind 4 thus has BB although IsBandInFirstSet
    // denies it, so the two questions cannot stand in for each other.
    const int k = m_nDataKind;
    switch (band) {
    case DISPLAY_BAND_BB:
        return k == 1 || k == 5 ? TRUE : FALSE;
    case DISPLAY_BAND_NB:
        return k == 0 || k == 4 ? TRUE : FALSE;
    case DISPLAY_BAND_CMB:
        return k == 0 || k == 1 || k == 4 || k == 5 ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

BOOL CChildFrame::IsKeepOnScreen() const
{
    return IsChecked(m_wndGraphBar.GetDlgItem(IDC_GRAPH_KEEP_ON_SCREEN)) ? TRUE : FALSE;
}

CView* CChildFrame::SwapActiveView(CView* view)
{
    // Read before the change, so that the caller can put the former view back later.
    CView* previous = GetActiveView();
    SetActiveView(view);
    return previous;
}

// --- Helpers ---

SIZE CChildFrame::GetDialogTemplateSize(UINT templateId) const
{
    int width = 0;
    int height = 0;
    // The leading :: selects the free function, which this member's name would otherwise hide. On
    // failure the size is 0 by 0, and CreateSizedPane goes on with that.
    if (!::GetDialogTemplateSize(templateId, GetWidget(), width, height))
        return SIZE{};
    return SIZE{width, height};
}

BOOL CChildFrame::CreateNestedHider(CHiderWnd& parent, int row, int col, CHiderWnd& child, int rows, int cols)
{
    // Without the :: this would call itself without end, as the member takes the same arguments.
    return ::CreateNestedHider(parent, row, col, child, rows, cols);
}

CView* CChildFrame::CreatePane(CHiderWnd& hider, int row, int col, CCreateContext::ViewFactory viewClass, int width,
                               int height, CCreateContext* context)
{
    if (!hider.CreateView(row, col, std::move(viewClass), SIZE{width, height}, context))
        return nullptr;
    // Null is also returned when the pane was made but is not a CView.
    return dynamic_cast<CView*>(hider.GetPane(row, col));
}

CView* CChildFrame::CreateSizedPane(CHiderWnd& hider, int row, int col, CCreateContext::ViewFactory viewClass,
                                    UINT templateId, CCreateContext* context)
{
    const SIZE size = GetDialogTemplateSize(templateId);
    return CreatePane(hider, row, col, std::move(viewClass), size.cx, size.cy, context);
}

BOOL CChildFrame::LoadButtonBitmap(CDialogBar& bar, int controlId, CBitmap& bitmap, UINT resourceId)
{
    QWidget* button = bar.GetDlgItem(controlId);
    if (!button || !bitmap.LoadBitmap(resourceId))
        return FALSE;
    return SetButtonImage(button, IMAGE_BITMAP, bitmap);
}

void CChildFrame::SetUpBarButtons(CDialogBar& bar, std::span<const BarButton> buttons, std::size_t firstImage)
{
    std::size_t image = firstImage;
    for (const BarButton& button : buttons) {
        // A button with a bitmap uses up its entry even if loading fails, so the buttons after it
        // keep theirs. Once the entries run out, buttons still get their tooltips.
        if (button.bitmap && image < m_bitmaps.size())
            LoadButtonBitmap(bar, button.control, m_bitmaps[image++], button.bitmap);
        QWidget* control = bar.GetDlgItem(button.control);
        // A tip of 0 means the row carries its text itself instead of a string resource.
        if (button.tip)
            m_wndToolTip.AddTool(control, button.tip);
        else
            m_wndToolTip.AddTool(control, std::string(button.text));
    }
}

BOOL CChildFrame::MakeViewSelectBar(CDialogBar& bar, UINT templateId, UINT barId, std::size_t firstImage,
                                    bool averages)
{
    if (!bar.Create(this, templateId, CBRS_TOP, barId))
        return FALSE;
    std::size_t image = firstImage;
    SetUpBarButtons(bar, VIEW_SELECT_BANDS, image);
    // Moves on by the whole table, not by the bitmaps used. A table of 3 rows with 2 bitmaps
    // starting at 10 fills 10 and 11, and the next starts at 13, so the tables cannot overlap.
    image += std::size(VIEW_SELECT_BANDS);
    if (averages) {
        SetUpBarButtons(bar, VIEW_SELECT_AVERAGES, image);
        image += std::size(VIEW_SELECT_AVERAGES);
    }
    SetUpBarButtons(bar, VIEW_SELECT_PANES, image);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

void CChildFrame::UpdateCheckByBand(CCmdUI* ui, CView* broadBand, CView* narrowBand, CView* combined)
{
    // With no valid band chosen the item keeps the check it had.
    if (m_nBand < DISPLAY_BAND_BB || m_nBand > DISPLAY_BAND_CMB)
        return;
    UpdateCheckForView(ui, GetByBand(broadBand, narrowBand, combined));
}

void CChildFrame::UpdateCheckForView(CCmdUI* ui, CView* view)
{
    // A null view is shown as unchecked.
    if (ui)
        ui->SetCheck(view && m_wndMainHider.IsPaneShown(view) ? 1 : 0);
}

void CChildFrame::CheckGraphBarTarget(int controlId)
{
    // Other buttons of the bar must not disturb the choice of target, so their ids are ignored.
    if (controlId != IDC_GRAPH_PROFILES && controlId != IDC_GRAPH_SHIP_TRACK_1 && controlId != IDC_GRAPH_SHIP_TRACK_2)
        return;
    for (int radio : {IDC_GRAPH_PROFILES, IDC_GRAPH_SHIP_TRACK_1, IDC_GRAPH_SHIP_TRACK_2})
        SetChecked(m_wndGraphBar.GetDlgItem(radio), radio == controlId);
}

void CChildFrame::OnGraphBarCommand(int controlId)
{
    const int track = IsChecked(m_wndGraphBar.GetDlgItem(IDC_GRAPH_SHIP_TRACK_1))   ? 1
                      : IsChecked(m_wndGraphBar.GetDlgItem(IDC_GRAPH_SHIP_TRACK_2)) ? 2
                                                                                     : 0;
    // Stick and keep-on-screen buttons mean nothing to profiles, so they go to the ship track even
    // when the profiles are the target; the track number passed is then 0.
    if (track != 0 || controlId == IDC_GRAPH_ENLARGE_STICKS || controlId == IDC_GRAPH_SHRINK_STICKS ||
        controlId == IDC_GRAPH_KEEP_ON_SCREEN) {
        OnShipTrackCommand(track, controlId);
        return;
    }
    const CUnitDepth depth;
    switch (controlId) {
    case IDC_GRAPH_ENLARGE_VERTICAL:
        // Enlarging means a smaller span over the same height, hence the step down.
        m_scales.m_dDepthSpan = depth.NextScaleDown(m_scales.m_dDepthSpan, m_nDepthUnit);
        break;
    case IDC_GRAPH_SHRINK_VERTICAL:
        m_scales.m_dDepthSpan = depth.NextScaleUp(m_scales.m_dDepthSpan, m_nDepthUnit);
        break;
    case IDC_GRAPH_MOVE_UP:
        // A move is a quarter of the present span: with a span of 40 the offset changes by 10, so
        // a move covers the same share of the graph at every zoom.
        m_scales.m_dDepthOffset += m_scales.m_dDepthSpan / 4;
        break;
    case IDC_GRAPH_MOVE_DOWN:
        m_scales.m_dDepthOffset -= m_scales.m_dDepthSpan / 4;
        break;
    default:
        // Buttons that concern the value axis leave the depth scales alone and return before
        // ApplyDepthRange.
        OnProfileValueCommand(controlId);
        return;
    }
    ApplyDepthRange();
}

void ApplyProfileValueButton(CChartEns& chart, CEns& ens, int controlId)
{
    // Only the four horizontal buttons act here; other ids are ignored.
    switch (controlId) {
    case IDC_GRAPH_MOVE_LEFT:
        chart.ShiftValueUp(ens);
        break;
    case IDC_GRAPH_MOVE_RIGHT:
        chart.ShiftValueDown(ens);
        break;
    case IDC_GRAPH_ENLARGE_HORIZONTAL:
        chart.ZoomValueIn(ens);
        break;
    case IDC_GRAPH_SHRINK_HORIZONTAL:
        chart.ZoomValueOut(ens);
        break;
    default:
        break;
    }
}

void ApplyShipTrackButton(IShipTrackChart& chart, int controlId)
{
    switch (controlId) {
    // Both directions share one zoom, because the ship-track chart keeps its vertical span tied to
    // the horizontal one.
    case IDC_GRAPH_ENLARGE_VERTICAL:
    case IDC_GRAPH_ENLARGE_HORIZONTAL:
        chart.ZoomIn();
        break;
    case IDC_GRAPH_SHRINK_VERTICAL:
    case IDC_GRAPH_SHRINK_HORIZONTAL:
        chart.ZoomOut();
        break;
    // The buttons move the picture, not the axis. A forward step as in CChartSeries raises the
    // range, so what is drawn goes down or to the left.
    case IDC_GRAPH_MOVE_DOWN:
        chart.StepForward(1);
        break;
    case IDC_GRAPH_MOVE_UP:
        chart.StepBack(1);
        break;
    case IDC_GRAPH_MOVE_LEFT:
        chart.StepForward(0);
        break;
    case IDC_GRAPH_MOVE_RIGHT:
        chart.StepBack(0);
        break;
    case IDC_GRAPH_ENLARGE_STICKS:
        chart.EnlargeSticks();
        break;
    case IDC_GRAPH_SHRINK_STICKS:
        chart.ShrinkSticks();
        break;
    case IDC_GRAPH_KEEP_ON_SCREEN:
        chart.KeepPositionOnScreen();
        break;
    default:
        break;
    }
}

// --- Bars ---

void CChildFrame::DockBarsAtTop(CDialogBar& viewSelect)
{
    DockControlBar(&m_wndProcessingBar, CBRS_ALIGN_TOP);
    // The layout has to be settled before the processing bar's rectangle is read, or the second
    // bar would be placed by an outdated position.
    RecalcLayout();
    RECT rect{};
    m_wndProcessingBar.GetWindowRect(&rect);
    // Moved by one each way, the rectangle still overlaps the processing bar, the customary MFC
    // way to ask for a place beside a docked bar.
    rect.left += 1;
    rect.top += 1;
    rect.right += 1;
    rect.bottom += 1;
    DockControlBar(&viewSelect, CBRS_ALIGN_TOP, &rect);
    RecalcLayout();
    DockControlBar(&m_wndGraphBar, CBRS_ALIGN_TOP);
}

void CChildFrame::ToggleBar(CDialogBar& bar)
{
    // A bar that was not created has no window and is passed over.
    if (bar.GetSafeHwnd())
        ShowControlBar(&bar, bar.IsBarVisible() ? FALSE : TRUE, FALSE);
}

void CChildFrame::UpdateBarToggle(CCmdUI* ui, CDialogBar& bar)
{
    // The menu item of a bar that was not created is greyed and unchecked, matching ToggleBar,
    // which would do nothing.
    if (!bar.GetSafeHwnd()) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(bar.IsBarVisible() ? 1 : 0);
}

void CChildFrame::SetUpViewBand(CView* view, DisplayBand band, BOOL bbSet, int track)
{
    // The first matching type wins, and a null or other view is left alone. Only the profile list
    // uses `bbSet`, and only the ship track uses `track`.
    if (auto* table = dynamic_cast<CViewTab*>(view)) {
        table->SetBand(band);
    } else if (auto* list = dynamic_cast<CViewListProfile*>(view)) {
        list->m_nBand = band;
        list->m_bBBSet = bbSet;
    } else if (auto* profile = dynamic_cast<CProfileView*>(view)) {
        // View and chart each hold a band, and both have to be set to agree.
        profile->m_nBand = band;
        profile->m_chart.m_nBand = band;
        profile->PointUnitsAt(*this);
        profile->m_nGraphTarget = IDC_GRAPH_PROFILES;
    } else if (auto* contour = dynamic_cast<CContourView*>(view)) {
        contour->m_nBand = band;
    } else if (auto* shipTrack = dynamic_cast<CShipTrkView*>(view)) {
        shipTrack->m_nBand = band;
        shipTrack->m_nTrack = track;
    }
}
