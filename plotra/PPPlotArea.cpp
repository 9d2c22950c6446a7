/*
 * Edits the limits, sections, grid and aspect of a plot area. The limits go through one cache per
 * data set, shown one at a time: LoadControls writes the current cache into the fields,
 * SaveControls takes back what was typed, and Apply passes it to the axes. Sections, grid and
 * aspect have no cache and go straight from the controls to the plot area on Apply. Three kinds of
 * flags steer this: m_bLoading mutes notifications during filling, m_bEdited marks typed fields,
 * and the flags of a cache tell which axes to write. Orientation 0 is the x axis and 1 the y axis
 * throughout.
 */
#include "plotra/PPPlotArea.h"

#include "plotra/AxisValuesText.h"
#include "plotra/BaseChart.h"
#include "plotra/PPFont.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"

#include <cmath>

namespace Plotra {

namespace {

// This table and the messages below are indexed by Field, so the order of both must follow that
// enum.
constexpr int kFieldIds[] = {IDC_PP_Y_TOP, IDC_PP_Y_BOTTOM, IDC_PP_X_LEFT, IDC_PP_X_RIGHT, IDC_PP_X_SECTIONS,
                             IDC_PP_Y_SECTIONS};
constexpr UINT kFieldMessages[] = {IDS_BAD_Y_TOP,  IDS_BAD_Y_BOTTOM,   IDS_BAD_X_LEFT,
                                   IDS_BAD_X_RIGHT, IDS_BAD_X_SECTIONS, IDS_BAD_Y_SECTIONS};
constexpr int kMaxSections = 32;

} // namespace

// --- CPPPlotAreaCache ---

CPPPlotAreaCache::CPPPlotAreaCache(CPlotArea* plotArea, int dataSet) : m_pPlotArea(plotArea), m_nDataSet(dataSet)
{
    Load();
}

// The cache holds limits by their place on screen, not by size. An x axis from 0 to 10 loads as
// left 0 and right 10, or as left 10 and right 0 when reversed. A missing axis leaves its limits
// as they were. Pending edits are dropped, so Apply has to come first.
void CPPPlotAreaCache::Load()
{
    if (IAxis* x = m_pPlotArea->GetAxis(0, m_nDataSet)) {
        const bool normal = x->IsNormalDirection();
        m_dLeft = normal ? x->GetMin() : x->GetMax();
        m_dRight = normal ? x->GetMax() : x->GetMin();
    }
    if (IAxis* y = m_pPlotArea->GetAxis(1, m_nDataSet)) {
        const bool normal = y->IsNormalDirection();
        m_dTop = normal ? y->GetMax() : y->GetMin();
        m_dBottom = normal ? y->GetMin() : y->GetMax();
    }
    m_bChanged = m_bXChanged = m_bYChanged = false;
}

void CPPPlotAreaCache::Apply()
{
    if (!m_bChanged)
        return;
    IAxis* x = m_pPlotArea->GetAxis(0, m_nDataSet);
    IAxis* y = m_pPlotArea->GetAxis(1, m_nDataSet);
    HWND xWindow = nullptr;
    HWND yWindow = nullptr;
    // m_bChanged alone is not enough to write a range, as an edit of the grid or the sections sets
    // it too. The window is kept only when the axis took the new range.
    if (x && m_bXChanged && x->SetRangeOriented(m_dLeft, m_dRight))
        xWindow = x->GetNotifyWindow();
    if (y && m_bYChanged && y->SetRangeOriented(m_dTop, m_dBottom))
        yWindow = y->GetNotifyWindow();
    // Sent once after both axes are set, so that a receiver does not meet a new x range beside an
    // old y range.
    SendAxisRangeChanged(x, y, xWindow, yWindow);
    m_bChanged = m_bXChanged = m_bYChanged = false;
}

// --- CPPPlotArea ---

CPPPlotArea::CPPPlotArea(CPlotArea* plotArea) : CPropertyPage(IDD_PP_PLOT_AREA), m_pPlotArea(plotArea)
{
    // The plot area must not be null, as the cache reads its axes at once. The caches are held by
    // pointer, so m_pCurrent and the item data stay valid when the vector grows.
    m_caches.push_back(std::make_unique<CPPPlotAreaCache>(plotArea, 0));
    if (plotArea->GetAxis(1, 1))
        m_caches.push_back(std::make_unique<CPPPlotAreaCache>(plotArea, 1));
    m_pCurrent = m_caches.front().get();

    for (int f = 0; f < FieldCount; ++f)
        MapNotify(kFieldIds[f], EN_CHANGE, [this, f] { OnFieldChanged(static_cast<Field>(f)); });
    MapNotify(IDC_PP_ITEM, CBN_SELCHANGE, [this] { OnItemChanged(); });
    MapNotify(IDC_PP_GRID_STYLE, CBN_SELCHANGE, [this] {
        if (m_bLoading)
            return;
        // The mark does not decide whether the style is written, since OnApply does that in any
        // case.
        m_pCurrent->m_bChanged = true;
        SetModified(TRUE);
    });
    MapNotify(IDC_PP_ASPECT, CBN_SELCHANGE, [this] {
        if (m_bLoading)
            return;
        m_pCurrent->m_bChanged = true;
        SetModified(TRUE);
    });
    MapNotify(IDC_PP_GRID_VISIBLE, BN_CLICKED, [this] {
        if (!m_bLoading) {
            m_pCurrent->m_bChanged = true;
            SetModified(TRUE);
        }
        // Runs during loading as well, since it only brings the style list in line with the check
        // box.
        EnableGridStyle();
    });
}

CPPPlotArea::~CPPPlotArea() = default;

// The multiplier is that of the current data set, so limits have to be shown and read back before
// m_pCurrent moves on. With a scale of 100 the limit 0.25 is shown as 25, and a typed 25 is stored
// as 0.25.
double CPPPlotArea::Scale(int orientation) const
{
    CBaseChart* chart = m_pPlotArea->m_pChart;
    CAxisValuesText* values = chart ? chart->GetAxisValuesObject(orientation, m_pCurrent->m_nDataSet) : nullptr;
    const double scale = values ? values->GetScale() : 1.0;
    // A multiplier of 0 would divide by 0: the values are taken as they are.
    return scale == 0.0 || !std::isfinite(scale) ? 1.0 : scale;
}

int CPPPlotArea::Precision(int orientation) const
{
    CBaseChart* chart = m_pPlotArea->m_pChart;
    CAxisValuesText* values = chart ? chart->GetAxisValuesObject(orientation, m_pCurrent->m_nDataSet) : nullptr;
    return values ? values->GetPrecision() : 0;
}

// Scaled limits are shown with the precision of the axis texts and may be rounded: 0.123456 at
// scale 100 and precision 1 reads 12.3. SaveControls therefore skips fields that were not edited.
void CPPPlotArea::ShowLimit(CNumEdit& field, double value, int orientation)
{
    const double scale = Scale(orientation);
    if (scale != 1.0)
        field.SetValue(value * scale, Precision(orientation));
    else
        field.SetValue(value, 9);
}

BOOL CPPPlotArea::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_listAspect.Attach(GetDlgItem(IDC_PP_ASPECT));
    m_listGridStyle.Attach(GetDlgItem(IDC_PP_GRID_STYLE));
    m_checkGrid.Attach(GetDlgItem(IDC_PP_GRID_VISIBLE));
    m_listItem.Attach(GetDlgItem(IDC_PP_ITEM));
    m_bLoading = true;
    for (int f = 0; f < FieldCount; ++f) {
        CNumEdit& field = m_fields[f];
        field.SubclassDlgItem(kFieldIds[f], this);
        if (f == XSections || f == YSections) {
            field.SetRange(0, kMaxSections);
        } else {
            field.SetDecimal(true);
        }
        // Has to follow the range and the mode: the section fields get two characters for 0 to 32,
        // the limits 17.
        field.LimitText();
    }
    for (size_t i = 0; i < m_caches.size(); ++i) {
        const int index = m_listItem.AddString(PageString(i == 0 ? IDS_DATASET_ONE : IDS_DATASET_TWO));
        m_listItem.SetItemData(index, reinterpret_cast<DWORD_PTR>(m_caches[i].get()));
        if (m_caches[i].get() == m_pCurrent)
            m_listItem.SetCurSel(index);
    }
    // A single data set leaves nothing to choose, but its name is still shown.
    if (m_caches.size() == 1)
        m_listItem.EnableWindow(FALSE);
    m_bLoading = false;
    LoadControls();

    // LoadControls ends with the flag cleared, so it is raised again. Otherwise filling the
    // section fields could count as an edit.
    m_bLoading = true;
    // The fields show the sections of the first data set, though SetSections later writes the
    // count to both.
    if (IAxis* x = m_pPlotArea->GetAxis(0, 0))
        m_fields[XSections].SetValue(x->GetSections(), 0);
    if (IAxis* y = m_pPlotArea->GetAxis(1, 0))
        m_fields[YSections].SetValue(y->GetSections(), 0);
    m_checkGrid.SetCheck(m_pPlotArea->IsGridVisible() ? BST_CHECKED : BST_UNCHECKED);
    // Relies on five consecutive string ids from IDS_GRID_SOLID on; the offset is also the style
    // number kept as item data. The aspect list below works the same way with three.
    for (UINT i = 0; i < 5; ++i)
        m_listGridStyle.SetItemData(m_listGridStyle.AddString(PageString(IDS_GRID_SOLID + i)), i);
    // A style outside 0 to 4 selects nothing, and OnApply then leaves the plot area's style alone.
    m_listGridStyle.SetCurSel(FindItemValue(m_listGridStyle, m_pPlotArea->GetGridStyle()));
    for (UINT i = 0; i < 3; ++i)
        m_listAspect.SetItemData(m_listAspect.AddString(PageString(IDS_ASPECT_NONE + i)), i);
    m_listAspect.SetCurSel(FindItemValue(m_listAspect, m_pPlotArea->GetAspectMethod()));
    m_bLoading = false;
    EnableGridStyle();
    return TRUE;
}

void CPPPlotArea::EnableGridStyle()
{
    const BOOL on = m_checkGrid.GetCheck() == BST_CHECKED;
    EnableDlgItem(IDC_PP_GRID_STYLE_LABEL, on);
    m_listGridStyle.EnableWindow(on);
}

void CPPPlotArea::LoadControls()
{
    m_bLoading = true;
    ShowLimit(m_fields[YTop], m_pCurrent->m_dTop, 1);
    ShowLimit(m_fields[YBottom], m_pCurrent->m_dBottom, 1);
    ShowLimit(m_fields[XLeft], m_pCurrent->m_dLeft, 0);
    ShowLimit(m_fields[XRight], m_pCurrent->m_dRight, 0);
    // Only the four limits are reset. The section fields do not belong to one data set, so their
    // edits must survive a change of item.
    for (Field f : {YTop, YBottom, XLeft, XRight})
        m_bEdited[f] = false;
    m_bLoading = false;
}

void CPPPlotArea::SaveControls()
{
    // Only what was typed: a limit shown rounded keeps its exact value.
    const auto read = [this](Field f, int orientation, double& value) {
        // Reading an untouched field back would replace the exact limit with its rounded text.
        if (!m_bEdited[f])
            return;
        bool error = false;
        const double typed = m_fields[f].GetValue(&error);
        if (!error)
            value = typed / Scale(orientation);
    };
    read(YTop, 1, m_pCurrent->m_dTop);
    read(YBottom, 1, m_pCurrent->m_dBottom);
    read(XLeft, 0, m_pCurrent->m_dLeft);
    read(XRight, 0, m_pCurrent->m_dRight);
    // Earlier marks are kept: after an edit, a switch to the other data set and back, m_bEdited is
    // clear again, yet the axis still has to be written.
    m_pCurrent->m_bXChanged = m_pCurrent->m_bXChanged || m_bEdited[XLeft] || m_bEdited[XRight];
    m_pCurrent->m_bYChanged = m_pCurrent->m_bYChanged || m_bEdited[YTop] || m_bEdited[YBottom];
}

void CPPPlotArea::ApplyCaches()
{
    for (const auto& cache : m_caches)
        cache->Apply();
}

void CPPPlotArea::OnFieldChanged(Field field)
{
    if (m_bLoading)
        return;
    m_bEdited[field] = true;
    m_pCurrent->m_bChanged = true;
    SetModified(TRUE);
}

bool CPPPlotArea::CheckPage()
{
    // All six fields must hold valid numbers before the order of the limits is looked at. The
    // first bad one gets the message and the focus, with its text selected for retyping.
    double value[FieldCount] = {};
    for (int f = 0; f < FieldCount; ++f) {
        bool error = false;
        value[f] = m_fields[f].GetValue(&error);
        if (error) {
            ShowPageMessage(this, kFieldMessages[f]);
            m_fields[f].SetFocus();
            m_fields[f].SetSel(0, -1);
            return false;
        }
    }
    const auto fail = [this](UINT message, Field focus) {
        ShowPageMessage(this, message);
        m_fields[focus].SetFocus();
        m_fields[focus].SetSel(0, -1);
        return false;
    };
    // An axis that cannot be reversed must keep its direction. A normal x axis with left 10 and
    // right 5 is refused, and so is a reversed one with left 5 and right 10. Equal limits pass.
    if (IAxis* x = m_pPlotArea->GetAxis(0, m_pCurrent->m_nDataSet); x && !x->IsReversible()) {
        const double left = value[XLeft], right = value[XRight];
        if (left != right) {
            if (left > right && x->IsNormalDirection())
                return fail(IDS_X_LEFT_ABOVE_RIGHT, XLeft);
            if (right > left && !x->IsNormalDirection())
                return fail(IDS_X_LEFT_BELOW_RIGHT, XLeft);
        }
    }
    // For y the top is the larger end of a normal axis, so the comparisons are the other way round
    // from x.
    if (IAxis* y = m_pPlotArea->GetAxis(1, m_pCurrent->m_nDataSet); y && !y->IsReversible()) {
        const double top = value[YTop], bottom = value[YBottom];
        if (top != bottom) {
            if (top > bottom && !y->IsNormalDirection())
                return fail(IDS_Y_TOP_ABOVE_BOTTOM, YTop);
            if (bottom > top && y->IsNormalDirection())
                return fail(IDS_Y_TOP_BELOW_BOTTOM, YTop);
        }
    }
    return true;
}

void CPPPlotArea::OnItemChanged()
{
    auto* next = static_cast<CPPPlotAreaCache*>(ChooseItem(m_listItem, m_pCurrent, [this] { return CheckPage(); }));
    if (!next)
        return;
    // Saving comes before the switch because SaveControls writes into m_pCurrent and uses its
    // scale. CheckPage has already passed, so the typed limits can be read.
    SaveControls();
    m_pCurrent = next;
    LoadControls();
}

void CPPPlotArea::SetSections(int orientation, int sections, bool typed)
{
    for (int dataSet = 0; dataSet < 2; ++dataSet) {
        if (IAxis* axis = m_pPlotArea->GetAxis(orientation, dataSet)) {
            axis->SetSections(sections);
            // Two minor ticks go to each section, so 5 sections get 10.
            axis->SetMinorTicks(2 * sections);
            // The axis already has the new count when the message arrives. The window is tested
            // first, as the axis may have none or one that is gone.
            if (typed && IsWindow(axis->GetNotifyWindow()))
                ::SendMessage(axis->GetNotifyWindow(), WM_AXIS_SECTIONS_SET, 0, reinterpret_cast<LPARAM>(axis));
        }
    }
}

BOOL CPPPlotArea::OnApply()
{
    // The typed limits reach the current cache here; the other one was saved when the user left
    // it.
    SaveControls();
    ApplyCaches();
    // The sections, the grid and the aspect are written on every Apply,
    // edited or not; only a count typed since the last Apply is told as
    // the user's.
    SetSections(0, static_cast<int>(m_fields[XSections].GetValue()), m_bEdited[XSections]);
    SetSections(1, static_cast<int>(m_fields[YSections].GetValue()), m_bEdited[YSections]);
    // Cleared after both calls have used the marks, so that the next Apply does not announce the
    // same counts again.
    m_bEdited[XSections] = m_bEdited[YSections] = false;
    m_pPlotArea->SetGridVisible(m_checkGrid.GetCheck() == BST_CHECKED);
    if (m_listGridStyle.GetCurSel() != CB_ERR)
        m_pPlotArea->SetGridStyle(static_cast<int>(m_listGridStyle.GetItemData(m_listGridStyle.GetCurSel())));
    if (m_listAspect.GetCurSel() != CB_ERR)
        m_pPlotArea->SetAspectMethod(static_cast<int>(m_listAspect.GetItemData(m_listAspect.GetCurSel())));
    // Reading the axes again shows the ranges they really have after the Apply, and clears the
    // marks in the caches before LoadControls fills the fields.
    for (const auto& cache : m_caches)
        cache->Load();
    LoadControls();
    return CPropertyPage::OnApply();
}

BOOL CPPPlotArea::OnSetActive()
{
    SaveLastPage(this, m_pPlotArea->Owner());
    return CPropertyPage::OnSetActive();
}

BOOL CPPPlotArea::OnKillActive()
{
    if (!CheckPage())
        return FALSE;
    return CPropertyPage::OnKillActive();
}

} // namespace Plotra
