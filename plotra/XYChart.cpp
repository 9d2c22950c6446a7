/*
 * Draws one or two data sets as lines and, in the stick chart, as sticks standing on a track. The
 * legends and stick scales must exist before OnCreate makes the data sets, which are handed those
 * pointers. On each paint a data set converts its current series to pixels, the line legend
 * supplies the pens, and bad values leave gaps. Elements are interleaved, all lines of one
 * position side by side, so both drawing loops compute their indices from position and line. The
 * stick chart's commands and keys change only the scale or the selected line.
 */
#include "plotra/XYChart.h"

#include "platform/ui/DC.h"
#include "platform/ui/Input.h"
#include "plotra/PPComponents.h"
#include "plotra/PlotArea.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"
#include "plotra/SelectStickDlg.h"

#include <algorithm>
#include <new>

namespace Plotra {

namespace {

constexpr LONG kTick = 3;     // the stroke of a point without a drawn neighbour
constexpr LONG kMarkHalf = 4; // the last-point square: 9 x 9 pixels

// The pen of line `index` of a legend list; false when the list has no
// such pen or the line is hidden.
bool MakeLinePen(ILineLegend* legend, int kind, int dataSet, size_t index, bool mono, CPen& pen)
{
    if (!legend)
        return false;
    const std::vector<int>* widths = legend->GetWidths(kind, dataSet);
    const std::vector<int>* styles = legend->GetStyles(kind, dataSet);
    const std::vector<COLORREF>* colors = legend->GetColors(kind, dataSet);
    // Width 0 marks a hidden line. Each list is tested by its own size, so a shorter one yields no
    // pen instead of a read past its end.
    if (!widths || !styles || !colors || index >= widths->size() || index >= styles->size() ||
        index >= colors->size() || (*widths)[index] == 0)
        return false;
    // A monochrome device can tell lines apart only by dash style, and GDI applies the dash styles
    // of CreatePen only at width 1, so the legend's width and colour are dropped there.
    if (mono)
        pen.CreatePen((*styles)[index], 1, RGB(0, 0, 0));
    else
        pen.CreatePen(PS_SOLID, (*widths)[index], (*colors)[index]);
    return true;
}

// For p = (50, 40) the stroke starts at (50, 37). It stands in for a polyline, which needs at
// least two points.
void DrawTick(CDC* dc, POINT p)
{
    dc->MoveTo(p.x, p.y - kTick);
    dc->LineTo(p.x, p.y);
}

} // namespace

// ---------------------------------------------------------------------------
// XY chart

CXYChart::CXYChart() = default;

// In a stick chart the derived destructor has already run, so the stick legends, which were given
// the line legend's pointer, are gone before it is deleted.
CXYChart::~CXYChart()
{
    delete m_pLineLegend;
    delete m_pData[0];
    delete m_pData[1];
}

IXYData* CXYChart::GetData(int dataSet) { return GetDataObject(dataSet); }

void CXYChart::SetMarkLastPoint(bool mark)
{
    if (mark == m_bMarkLastPoint)
        return;
    m_bMarkLastPoint = mark;
    InvalidateRect(m_pPlotArea->GetRect());
}

// A failed allocation gives null, which the drawing and tooltip code treats as an absent data set.
// The legend pointer is read now, so CreateComponents must have run first.
CXYData* CXYChart::CreateData(int dataSet) { return new (std::nothrow) CXYData(this, dataSet, m_pLineLegend); }

int CXYChart::OnCreate(LPCREATESTRUCT cs)
{
    if (CBaseChart::OnCreate(cs) == -1)
        return -1;
    // The creation parameter points to an int. Just the value 1 asks for a second data set; a null
    // pointer counts as 0.
    const int twoDataSets = cs && cs->lpCreateParams ? *static_cast<const int*>(cs->lpCreateParams) : 0;
    // A data set that cannot be made stays absent.
    m_pData[0] = CreateData(0);
    if (twoDataSets == 1)
        m_pData[1] = CreateData(1);
    return 0;
}

void CXYChart::CreateComponents(int)
{
    m_pLineLegend = new CLineLegend(this, IDS_LEGEND, POSITION_HORIZONTAL | POSITION_BEFORE);
    m_components.push_back(m_pLineLegend);
}

void CXYChart::AddPropertyPages(std::vector<CPropertyPage*>& pages)
{
    if (m_pLineLegend)
        pages.push_back(new CPPLineLegend({m_pLineLegend}));
}

void CXYChart::GetTooltipText(std::string& text, POINT point)
{
    text.clear();
    if (!m_pData[0])
        return;
    m_pData[0]->GetPointText(text, &point, m_pPlotArea);
    if (!m_pData[1])
        return;
    // GetPointText clears the string it is given, so the second data set needs its own or the
    // first text would be lost.
    std::string second;
    m_pData[1]->GetPointText(second, &point, m_pPlotArea);
    if (!second.empty())
        text += ' ' + second;
}

// The caller must have checked that the current series exists and has at least one line: the
// series is dereferenced and the line count divided by without a test.
void CXYChart::DrawLines(CDC* dc, CXYData& data, const std::vector<POINT>& pixels, bool mono)
{
    const DataSeries& series = *data.GetSeries(data.GetCurrentSeries());
    const size_t lines = static_cast<size_t>(data.GetLineCount());
    // Integer division drops an incomplete last position: 11 elements of 3 lines give 3 positions.
    const size_t positions = std::min(series.size(), pixels.size()) / lines;
    const double bad = GetBadValue();
    std::vector<POINT> run;
    run.reserve(positions);
    for (size_t t = 0; t < lines; ++t) {
        CPen pen;
        if (!MakeLinePen(m_pLineLegend, LINE_KIND_TRACK, data.GetDataSet(), t, mono, pen))
            continue;
        CPen* old = dc->SelectObject(&pen);
        // Runs of good points go out as one polyline; a point alone gets a
        // short upright stroke ending at it.
        const auto flush = [&] {
            if (run.size() == 1)
                DrawTick(dc, run.front());
            else if (run.size() > 1)
                dc->Polyline(run.data(), static_cast<int>(run.size()));
            run.clear();
        };
        bool drawn = false;
        POINT last{};
        for (size_t p = 0; p < positions; ++p) {
            const size_t j = p * lines + t;
            if (IsBadValue(series[j].x, bad) || IsBadValue(series[j].y, bad)) {
                flush();
                continue;
            }
            run.push_back(pixels[j]);
            last = pixels[j];
            drawn = true;
        }
        // The last run has no bad value behind it to end it.
        flush();
        // The square marks the last good point even when bad values follow it. Polyline does not
        // close a figure, so the first corner is repeated as the fifth.
        if (m_bMarkLastPoint && drawn) {
            const POINT square[] = {{last.x - kMarkHalf, last.y - kMarkHalf},
                                    {last.x + kMarkHalf, last.y - kMarkHalf},
                                    {last.x + kMarkHalf, last.y + kMarkHalf},
                                    {last.x - kMarkHalf, last.y + kMarkHalf},
                                    {last.x - kMarkHalf, last.y - kMarkHalf}};
            dc->Polyline(square, static_cast<int>(std::size(square)));
        }
        // The old pen goes back before `pen` is destroyed at the end of the iteration, because GDI
        // cannot properly delete a pen that is still selected.
        dc->SelectObject(old);
    }
}

void CXYChart::Draw(CDC* dc)
{
    CBaseChart::Draw(dc);
    const bool mono = IsMonochromeDC(dc);
    std::vector<POINT> pixels;
    for (CXYData* data : m_pData) {
        if (!data || data->GetLineCount() < 1)
            continue;
        const DataSeries* series = data->GetSeries(data->GetCurrentSeries());
        if (!series || series->empty() || !data->CurrentSeriesToPixels(pixels))
            continue;
        DrawLines(dc, *data, pixels, mono);
    }
}

// ---------------------------------------------------------------------------
// XY stick chart

CXYStickChart::CXYStickChart()
{
    MapCommand(ID_STICKS_UP, [this] { OnScaleSticksUp(); });
    MapCommand(ID_STICKS_DOWN, [this] { OnScaleSticksDown(); });
    MapCommand(ID_SELECT_STICK, [this] { OnSelectStick(); });
}

CXYStickChart::~CXYStickChart()
{
    // std::exchange empties each member before its object is destroyed, so the getters already
    // return null while that destructor runs.
    for (int i = 0; i < 2; ++i) {
        delete std::exchange(m_pStick[i], nullptr);
        delete std::exchange(m_pStickLegend[i], nullptr);
    }
}

CStickData* CXYStickChart::GetStickDataObject(int dataSet) const
{
    // Every data set of a stick chart is a stick data set.
    return static_cast<CStickData*>(GetDataObject(dataSet));
}

IStickLegend* CXYStickChart::GetStickLegend(int dataSet) { return GetStickLegendObject(dataSet); }

IStick* CXYStickChart::GetStick(int dataSet) { return GetStickObject(dataSet); }

IStickData* CXYStickChart::GetStickData(int dataSet) { return GetStickDataObject(dataSet); }

// GetStickDataObject casts the result to CStickData without a check, so no other type may be made
// here.
CXYData* CXYStickChart::CreateData(int dataSet)
{
    return new (std::nothrow) CStickData(this, dataSet, m_pLineLegend, m_pStickLegend[dataSet]);
}

void CXYStickChart::CreateComponents(int twoDataSets)
{
    // The base call comes first because it makes m_pLineLegend, which the stick legends below are
    // given.
    CXYChart::CreateComponents(twoDataSets);
    const auto add = [this](int set, UINT nameId, int position) {
        m_pStick[set] = new CStick(set, m_pPlotArea);
        m_pStickLegend[set] = new CStickLegend(this, m_pStick[set], m_pLineLegend, nameId, position);
        m_components.push_back(m_pStickLegend[set]);
    };
    add(0, IDS_STICK_LEGEND, POSITION_BEFORE);
    if (twoDataSets == 1)
        add(1, IDS_STICK_LEGEND_2, 0);
}

void CXYStickChart::AddToolbarButtons()
{
    const TBBUTTON buttons[] = {
        {IMAGE_STICKS_UP, static_cast<int>(ID_STICKS_UP), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {IMAGE_STICKS_DOWN, static_cast<int>(ID_STICKS_DOWN), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
    };
    m_toolBar.AddButtons(static_cast<int>(std::size(buttons)), buttons);
}

void CXYStickChart::AddPropertyPages(std::vector<CPropertyPage*>& pages)
{
    CXYChart::AddPropertyPages(pages);
    std::vector<CStickLegend*> legends;
    for (CStickLegend* legend : m_pStickLegend)
        if (legend)
            legends.push_back(legend);
    if (!legends.empty())
        pages.push_back(new CPPStickLegend(legends));
}

int CXYStickChart::GetContextMenuIndex(bool toolbarVisible)
{
    if (m_pLineLegend && m_pLineLegend->IsShowOneStick(0))
        return toolbarVisible ? MENU_STICK_CONTEXT_HIDE : MENU_STICK_CONTEXT_SHOW;
    return CXYChart::GetContextMenuIndex(toolbarVisible);
}

void CXYStickChart::OnScaleSticksUp()
{
    // The scale is the magnitude drawn a quarter of the plot height long, so halving it doubles
    // the sticks: from scale 10 to 5, a stick of magnitude 5 grows from an eighth of the height to
    // a quarter.
    for (CStick* stick : m_pStick)
        if (stick)
            stick->ScaleBy(0.5);
}

void CXYStickChart::OnScaleSticksDown()
{
    for (CStick* stick : m_pStick)
        if (stick)
            stick->ScaleBy(2.0);
}

void CXYStickChart::OnSelectStick()
{
    // Makes this module's resources current until the method returns. It has to stand before the
    // dialog, whose template is looked up there.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CSelectStickDlg dialog(this, m_pLineLegend, 0);
    dialog.DoModal();
}

void CXYStickChart::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    const std::vector<std::string>* names = m_pLineLegend ? m_pLineLegend->GetNames(LINE_KIND_STICK, 0) : nullptr;
    if (names && !names->empty() && (key == VK_UP || key == VK_DOWN)) {
        const int n = static_cast<int>(names->size());
        const int s = m_pLineLegend->GetSelectedLine(0);
        // The selection stops at both ends: with 3 names, Down at index 2 changes nothing. The key
        // still counts as handled and does not reach the base chart.
        if (key == VK_UP && s > 0)
            m_pLineLegend->SetSelectedLine(s - 1, 0);
        else if (key == VK_DOWN && s < n - 1)
            m_pLineLegend->SetSelectedLine(s + 1, 0);
        return;
    }
    CXYChart::OnKeyDown(key, repeatCount, flags);
}

void CXYStickChart::DrawSticks(CDC* dc, CStickData& data, bool mono)
{
    const int set = data.GetDataSet();
    CStick* stick = m_pStick[set];
    const DataSeries* track = data.GetSeries(data.GetCurrentSeries());
    const DataSeries* sticks = data.GetStickSeries(data.GetCurrentSeries());
    if (!stick || !track || track->empty() || !sticks || sticks->empty())
        return;
    const int S = data.GetStickLineCount();
    int first = 0, last = S - 1, penIndex = -1;
    // With one stick shown, pen 0 draws it whichever line is selected; otherwise line l uses pen
    // l.
    if (m_pLineLegend && m_pLineLegend->IsShowOneStick(set)) {
        first = last = m_pLineLegend->GetSelectedLine(set);
        penIndex = 0;
    }
    // A selected line at or beyond the stick count has no sticks to draw.
    first = std::max(first, 0);
    // With 4 stick lines, a selection of 5 gives first 5 and last 3, and a selection of -1 gives
    // first 0 and last -1. The test below returns for both, as it does when there are no stick
    // lines.
    last = std::min(last, S - 1);
    std::vector<POINT> pixels;
    if (first > last || !data.CurrentSeriesToPixels(pixels))
        return;
    const double bad = GetBadValue();
    // Track element i is taken as position i, which holds because the stick data's Init methods
    // give the track exactly one line.
    const size_t positions = std::min(track->size(), pixels.size());
    for (int l = first; l <= last; ++l) {
        const size_t pen = static_cast<size_t>(penIndex >= 0 ? penIndex : l);
        CPen linePen;
        if (!MakeLinePen(m_pLineLegend, LINE_KIND_STICK, set, pen, mono, linePen))
            continue;
        const COLORREF tip = mono ? RGB(0, 0, 0) : linePen.m_color;
        CPen* old = dc->SelectObject(&linePen);
        for (size_t i = 0; i < positions; ++i) {
            const size_t k = i * static_cast<size_t>(S) + static_cast<size_t>(l);
            // k grows with i, so past the end no later position has a stick of this line either.
            if (k >= sticks->size())
                break;
            const DataPoint& p = (*track)[i];
            const DataPoint& uv = (*sticks)[k];
            if (IsBadValue(p.x, bad) || IsBadValue(p.y, bad) || IsBadValue(uv.x, bad) || IsBadValue(uv.y, bad))
                continue;
            POINT d{};
            stick->StickToPixels(uv.x, uv.y, &d);
            const POINT from = pixels[i];
            // d.y counts upwards while client y grows downwards, hence the subtraction.
            const POINT to{from.x + d.x, from.y - d.y};
            dc->MoveTo(from);
            dc->LineTo(to);
            // GDI's LineTo leaves out its end pixel, so the tip is set separately; a stick shorter
            // than a pixel still shows as a dot.
            dc->SetPixel(to.x, to.y, tip);
        }
        dc->SelectObject(old);
    }
}

void CXYStickChart::Draw(CDC* dc)
{
    CXYChart::Draw(dc);
    const bool mono = IsMonochromeDC(dc);
    for (int set = 0; set < 2; ++set)
        if (CStickData* data = GetStickDataObject(set))
            DrawSticks(dc, *data, mono);
}

} // namespace Plotra
