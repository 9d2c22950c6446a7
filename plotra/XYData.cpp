/*
 * Keeps the values of a data set, turns them into pixels and describes the position nearest to a
 * given pixel. A series is one flat list in which the lines of a position lie side by side; Init
 * sets the line count that the index calculations rest on, so it comes before adding data. Adding
 * appends, trims the oldest positions to the capacity and repaints. Stick data keeps a second list
 * beside the track, with its own count per position, and the two must stay in step because they
 * are matched by position number.
 */
#include "plotra/XYData.h"

#include "platform/StringTable.h"
#include "platform/TextFormat.h"
#include "plotra/BaseChart.h"
#include "plotra/ChartParts.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace Plotra {

namespace {

// Every element of `series` in client pixels for the axes of `dataSet`, a
// value that is no number placed where a missing one is; false when the
// plot area has no such axes.
bool ToPixels(const DataSeries& series, CPlotArea* plotArea, int dataSet, double bad, std::vector<POINT>& out)
{
    // Orientation 0 is the x axis and 1 the y axis, here and in the tooltip code below.
    if (!plotArea || !plotArea->GetAxisObject(0, dataSet) || !plotArea->GetAxisObject(1, dataSet))
        return false;
    std::vector<double> xy;
    xy.reserve(2 * series.size());
    for (const DataPoint& e : series) {
        // The value is replaced and the element not skipped, so that out[j] keeps belonging to
        // series[j]; callers index both lists with the same number.
        xy.push_back(std::isfinite(e.x) ? e.x : bad);
        xy.push_back(std::isfinite(e.y) ? e.y : bad);
    }
    out.assign(series.size(), POINT{});
    plotArea->PointsToPixels(dataSet, xy, out.data());
    return true;
}

// Nearest of the elements 0, step, 2 x step, ... to `target` along one pixel
// coordinate; -1 when the target lies outside their extent. Ties keep the
// earlier element. `extent` gets maximum minus minimum.
int NearestAlong(const std::vector<POINT>& pixels, size_t step, LONG POINT::*axis, LONG target, long long& extent)
{
    // Differences are taken in long long because two LONG coordinates can lie further apart than a
    // LONG can hold.
    long long lo = 0, hi = 0, bestDistance = 0;
    int best = -1;
    // With step 2 and coordinates 10, 10, 20, 20, 30, 30, target 24 has distances 14, 4 and 6 and
    // gives 2, which is an element index and not position 1. Target 31 lies past the maximum and
    // gives -1.
    for (size_t i = 0; i < pixels.size(); i += step) {
        const long long p = pixels[i].*axis;
        const long long d = std::llabs(target - p);
        if (best < 0) {
            lo = hi = p;
            bestDistance = d;
            best = static_cast<int>(i);
            continue;
        }
        lo = std::min(lo, p);
        hi = std::max(hi, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    extent = hi - lo;
    if (best < 0 || target < lo || target > hi)
        return -1;
    return best;
}

// A null list and a null entry look the same to the caller: no array for this series. The index is
// not checked, so it must stay below the number of entries.
template <class T>
const T* ArrayOf(const T* const* arrays, int index)
{
    return arrays ? arrays[index] : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// XY data

CXYData::CXYData(CBaseChart* chart, int dataSet, _ILineLegend* lineLegend)
    : m_pChart(chart), m_nDataSet(dataSet), m_pLineLegend(lineLegend)
{
}

CXYData::~CXYData() = default;

double CXYData::BadValue() const { return m_pChart->GetBadValue(); }

void CXYData::RepaintPlot()
{
    if (CPlotArea* plotArea = m_pChart->GetPlotAreaObject())
        plotArea->InvalidatePlot(m_nDataSet);
}

// Null for a number out of range, which the other methods use as their range check. The pointer
// leads into m_series and is good only until ResetSeries resizes it.
const DataSeries* CXYData::GetSeries(int series) const
{
    if (series < 0 || series >= static_cast<int>(m_series.size()))
        return nullptr;
    return &m_series[static_cast<size_t>(series)];
}

bool CXYData::CurrentSeriesToPixels(std::vector<POINT>& out)
{
    // Emptied first, so a failed call leaves no pixels of another data set in a buffer the caller
    // reuses.
    out.clear();
    const DataSeries* series = GetSeries(m_nCurrentSeries);
    return series && ToPixels(*series, m_pChart->GetPlotAreaObject(), m_nDataSet, BadValue(), out);
}

// Scans all lines of the current series and judges x and y separately: (1, bad) and (3, 5) give x
// from 1 to 3 and y from 5 to 5. An axis without a good value keeps its two outputs untouched and
// makes the result false, though the other axis may have been written.
bool CXYData::GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax)
{
    const DataSeries* series = GetSeries(m_nCurrentSeries);
    if (!series)
        return false;
    const double bad = BadValue();
    bool haveX = false, haveY = false;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (const DataPoint& e : *series) {
        if (!IsBadValue(e.x, bad)) {
            x0 = haveX ? std::min(x0, e.x) : e.x;
            x1 = haveX ? std::max(x1, e.x) : e.x;
            haveX = true;
        }
        if (!IsBadValue(e.y, bad)) {
            y0 = haveY ? std::min(y0, e.y) : e.y;
            y1 = haveY ? std::max(y1, e.y) : e.y;
            haveY = true;
        }
    }
    if (haveX) {
        *xMin = x0;
        *xMax = x1;
    }
    if (haveY) {
        *yMin = y0;
        *yMax = y1;
    }
    return haveX && haveY;
}

void CXYData::SetCurrentSeries(int series)
{
    if (!GetSeries(series))
        return;
    m_nCurrentSeries = series;
    RepaintPlot();
}

void CXYData::SetCapacity(int positions)
{
    // A negative capacity would leave nothing to keep and nothing to trim to.
    if (positions < 0)
        return;
    // The capacity counts positions, not elements. 0 is accepted and empties the series at once.
    m_nCapacity = positions;
    TrimToCapacity();
    RepaintPlot();
}

// Keeps the number of series and repaints nothing. Add uses this instead of Clear because
// AddSticks has by then appended the new sticks, which CStickData's Clear would remove.
void CXYData::EmptySeries()
{
    for (DataSeries& s : m_series)
        s.clear();
}

void CXYData::Clear()
{
    EmptySeries();
    RepaintPlot();
}

bool CXYData::IsEmpty() { return m_series.empty() || m_series[0].empty(); }

// Stored elements were expanded under the old layout, while the tooltip would read them by the new
// one, so the data set starts empty again, even when the code is the same.
void CXYData::SetLayout(int code)
{
    m_nLayout = code;
    Clear();
    RepaintPlot();
}

// Init has refused negative counts, which the cast would turn into a huge size. Series that remain
// keep their elements here; a current series beyond the new count falls back to 0.
void CXYData::ResetSeries(int series)
{
    m_series.resize(static_cast<size_t>(series));
    if (m_nCurrentSeries >= series)
        m_nCurrentSeries = 0;
}

// A new line count changes the meaning of each stored index, so the old elements are dropped with
// it. A refused call changes nothing. 0 lines are accepted, but Add then takes no data.
void CXYData::Init(int series, int lines, const char* const* labels, const COLORREF* colors, const int* widths)
{
    if (series < 0 || lines < 0)
        return;
    ResetSeries(series);
    m_nLines = lines;
    Clear();
    if (m_pLineLegend)
        m_pLineLegend->SetLines(lines, labels, colors, widths, LINE_KIND_TRACK, m_nDataSet, false);
    RepaintPlot();
}

void CXYData::InitFromVariant(int series, int lines, const VARIANT* labels, const COLORREF* colors,
                              const int* widths)
{
    // Only an array that holds BSTRs directly passes; an array of variants or one passed by
    // reference is refused.
    if (!labels || labels->vt != (VT_ARRAY | VT_BSTR) || lines < 0)
        return;
    SAFEARRAY* array = labels->parray;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return;
    // Widened before subtracting, since the bounds can span more than a LONG holds. Bounds 1 and 3
    // give 3 elements; surplus labels are ignored.
    if (static_cast<LONGLONG>(upper) - lower + 1 < lines || array->cbElements != sizeof(BSTR))
        return;
    if (lines > 0 && !array->pvData)
        return;
    // The lock keeps the array's data in place while the texts are copied. Each way out from here
    // has to unlock it, which is why bad_alloc is caught below.
    if (FAILED(SafeArrayLock(array)))
        return;
    // Texts are UTF-8 already; the names are copies, as the legend wants.
    std::vector<std::string> names;
    try {
        // pvData points at the first element whatever the lower bound is, so the index starts at
        // 0.
        const BSTR* texts = static_cast<const BSTR*>(array->pvData);
        for (int i = 0; i < lines; ++i)
            names.emplace_back(texts[i] ? std::string(texts[i], SysStringLen(texts[i])) : std::string());
    } catch (const std::bad_alloc&) {
        SafeArrayUnlock(array);
        return;
    }
    SafeArrayUnlock(array);
    // Collected only once all names are in place: growth of `names` moves its strings, which could
    // leave an earlier c_str pointer dangling. `names` outlives the call to Init.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    Init(series, lines, pointers.data(), colors, widths);
}

void CXYData::InitOneSeries(int lines, const char* const* labels, const COLORREF* colors, const int* widths)
{
    Init(1, lines, labels, colors, widths);
}

void CXYData::InitOneSeriesFromVariant(int lines, const VARIANT* labels, const COLORREF* colors, const int* widths)
{
    InitFromVariant(1, lines, labels, colors, widths);
}

// The AddData forms all end here. x and y are lists of `arrays` pointers, one per series; pointers
// beyond the series count are ignored, and a series with a null pointer gets nothing. clearFirst
// empties all series, even those without new data. With no lines set up, the call is refused
// before anything is emptied.
template <class T>
void CXYData::Add(const T* const* x, const double* const* y, int arrays, int count, bool clearFirst)
{
    if (count < 0 || m_nLines < 1)
        return;
    if (clearFirst)
        EmptySeries();
    const size_t positions = static_cast<size_t>(count);
    const size_t lines = static_cast<size_t>(m_nLines);
    const size_t filled = std::min(m_series.size(), static_cast<size_t>(std::max(arrays, 0)));
    try {
        for (size_t s = 0; s < filled && positions > 0; ++s) {
            const T* xs = ArrayOf(x, static_cast<int>(s));
            const double* ys = ArrayOf(y, static_cast<int>(s));
            if (!xs || !ys)
                continue;
            DataSeries& series = m_series[s];
            for (size_t p = 0; p < positions; ++p) {
                for (size_t l = 0; l < lines; ++l) {
                    const size_t j = p * lines + l;
                    switch (m_nLayout) {
                    case LAYOUT_PAIRED: series.push_back({static_cast<double>(xs[j]), ys[j]}); break;
                    case LAYOUT_SHARED_X: series.push_back({static_cast<double>(xs[p]), ys[j]}); break;
                    default: series.push_back({static_cast<double>(xs[j]), ys[p]}); break;
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // What was appended stays; the display goes on with it.
    }
    TrimToCapacity();
    RepaintPlot();
}

void CXYData::AddDataShortMulti(const short* const* x, const double* const* y, int count, bool clearFirst)
{
    Add(x, y, GetSeriesCount(), count, clearFirst);
}

void CXYData::AddDataBytesMulti(const unsigned char* const* x, const double* const* y, int count, bool clearFirst)
{
    Add(x, y, GetSeriesCount(), count, clearFirst);
}

void CXYData::AddDataMulti(const double* const* x, const double* const* y, int count, bool clearFirst)
{
    Add(x, y, GetSeriesCount(), count, clearFirst);
}

// The address of a parameter serves as a list with one entry, so this form fills series 0 only,
// yet clearFirst empties the other series too.
void CXYData::AddDataShort(const short* x, const double* y, int count, bool clearFirst)
{
    Add(&x, &y, 1, count, clearFirst);
}

void CXYData::AddDataBytes(const unsigned char* x, const double* y, int count, bool clearFirst)
{
    Add(&x, &y, 1, count, clearFirst);
}

void CXYData::AddData(const double* x, const double* y, int count, bool clearFirst)
{
    Add(&x, &y, 1, count, clearFirst);
}

// Counts whole positions: 7 elements of 2 lines are 3.
int CXYData::GetPositionCount()
{
    const DataSeries* series = GetSeries(m_nCurrentSeries);
    if (!series || m_nLines <= 0)
        return 0;
    return static_cast<int>(series->size() / static_cast<size_t>(m_nLines));
}

// A request out of range gives 0.0, which cannot be told from a stored 0, so callers should stay
// below GetPositionCount.
double CXYData::GetValue(int position, int line, bool y)
{
    const DataSeries* series = GetSeries(m_nCurrentSeries);
    if (!series || position < 0 || line < 0 || line >= m_nLines)
        return 0.0;
    const size_t j = static_cast<size_t>(position) * static_cast<size_t>(m_nLines) + static_cast<size_t>(line);
    if (j >= series->size())
        return 0.0;
    return y ? (*series)[j].y : (*series)[j].x;
}

void CXYData::TrimToCapacity()
{
    const size_t keep = static_cast<size_t>(std::max(m_nCapacity, 0)) * static_cast<size_t>(std::max(m_nLines, 0));
    for (DataSeries& s : m_series)
        if (s.size() > keep)
            s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() - keep));
}

CXYData::NearestPosition CXYData::FindNearestPosition(const POINT& point, CPlotArea* plotArea)
{
    NearestPosition result;
    const DataSeries* series = GetSeries(m_nCurrentSeries);
    if (!series || series->empty() || m_nLines < 1)
        return result;
    std::vector<POINT> pixels;
    if (!ToPixels(*series, plotArea, m_nDataSet, BadValue(), pixels))
        return result;
    const size_t step = static_cast<size_t>(m_nLines);
    long long xExtent = 0, yExtent = 0;
    const int alongX = NearestAlong(pixels, step, &POINT::x, point.x, xExtent);
    const int alongY = NearestAlong(pixels, step, &POINT::y, point.y, yExtent);
    // A shared axis is the one that tells positions apart. Paired data has none, so the axis along
    // which the pixels spread wider is searched, and y on a tie: extents of 400 across and 120
    // down pick x.
    switch (m_nLayout) {
    case LAYOUT_SHARED_X: result.orientation = 0; break;
    case LAYOUT_SHARED_Y: result.orientation = 1; break;
    default: result.orientation = yExtent < xExtent ? 0 : 1; break;
    }
    // Only the chosen axis counts: a point outside the extent along it gives -1, whatever the
    // other search found.
    result.index = result.orientation == 0 ? alongX : alongY;
    return result;
}

// A label that is hidden or empty counts as absent, and the string table's name stands in.
std::string CXYData::AxisName(int orientation)
{
    ITextComponent* label = m_pChart->GetAxisLabel(orientation, m_nDataSet);
    if (label && label->IsVisible() && label->GetText() && *label->GetText())
        return label->GetText();
    return LoadStringText(orientation == 0 ? IDS_NAME_X : IDS_NAME_Y);
}

std::string CXYData::FormatAxisValue(int orientation, double value)
{
    if (IsBadValue(value, BadValue()))
        return LoadStringText(IDS_BAD);
    const CAxisValuesText* values = m_pChart->GetAxisValuesObject(orientation, m_nDataSet);
    // Without axis values there is no format to follow, and the value is rounded to a whole
    // number: 12.7 reads 13.
    if (!values)
        return FormatText("%.0f", value);
    std::string text;
    values->FormatValue(value, text);
    return text;
}

// Returns the element index of the position's first line, or -1 with an empty text when no
// position is found. CStickData uses the result as a position number, which holds because its
// track has one line.
int CXYData::GetPointText(std::string& text, const POINT* point, CPlotArea* plotArea)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    text.clear();
    if (!point)
        return -1;
    const NearestPosition nearest = FindNearestPosition(*point, plotArea);
    if (nearest.index < 0)
        return -1;
    const DataSeries& series = *GetSeries(m_nCurrentSeries);
    const std::vector<std::string>* names =
        m_pLineLegend ? m_pLineLegend->GetNames(LINE_KIND_TRACK, m_nDataSet) : nullptr;
    // A line beyond the names gets an empty name, so the formats still receive all their strings.
    const auto lineName = [&](size_t line) {
        return names && line < names->size() ? (*names)[line] : std::string();
    };
    const size_t idx = static_cast<size_t>(nearest.index);
    const DataPoint& e = series[idx];
    const std::string xName = AxisName(0), yName = AxisName(1);
    if (m_nLayout == LAYOUT_PAIRED) {
        // The loaded format has to take these five strings in this order; the compiler cannot
        // check a format that comes from the string table. The temporaries behind c_str live until
        // the statement ends.
        text = FormatText(LoadStringText(IDS_POINT_PAIRED).c_str(), lineName(0).c_str(), xName.c_str(),
                          FormatAxisValue(0, e.x).c_str(), yName.c_str(), FormatAxisValue(1, e.y).c_str());
        return nearest.index;
    }
    // The axis the positions were found along first, then every line's
    // value on the other.
    const int along = nearest.orientation;
    text = FormatText(LoadStringText(IDS_POINT_POSITION).c_str(), (along == 0 ? xName : yName).c_str(),
                      FormatAxisValue(along, along == 0 ? e.x : e.y).c_str());
    const std::string lineFormat = LoadStringText(IDS_POINT_LINE);
    // With a shared x, `along` is 0, so x has been written once and the y of each line follows;
    // with a shared y the roles swap. The size test stops at an incomplete last position.
    for (size_t l = 0; l < static_cast<size_t>(m_nLines) && idx + l < series.size(); ++l) {
        const DataPoint& line = series[idx + l];
        text += FormatText(lineFormat.c_str(), lineName(l).c_str(),
                           FormatAxisValue(1 - along, along == 0 ? line.y : line.x).c_str());
    }
    return nearest.index;
}

// ---------------------------------------------------------------------------
// Stick data

CStickData::CStickData(CBaseChart* chart, int dataSet, _ILineLegend* lineLegend, _IStickLegend* stickLegend)
    : CXYData(chart, dataSet, lineLegend), m_pStickLegend(stickLegend)
{
}

CStickData::~CStickData() = default;

// Only the track counts: the sticks have their own scale, so their components must not stretch the
// axes.
bool CStickData::GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax)
{
    return CXYData::GetDataRange(xMin, xMax, yMin, yMax);
}

// The number is checked against the sticks here and against the track in the base call, so the two
// lists switch together.
void CStickData::SetCurrentSeries(int series)
{
    if (!GetStickSeries(series))
        return;
    CXYData::SetCurrentSeries(series);
}

void CStickData::SetCapacity(int positions) { CXYData::SetCapacity(positions); }

// Both lists are emptied together; sticks left behind would be matched with the next positions
// added.
void CStickData::Clear()
{
    CXYData::Clear();
    for (DataSeries& s : m_sticks)
        s.clear();
    RepaintPlot();
}

bool CStickData::IsEmpty() { return CXYData::IsEmpty(); }

const DataSeries* CStickData::GetStickSeries(int series) const
{
    if (series < 0 || series >= static_cast<int>(m_sticks.size()))
        return nullptr;
    return &m_sticks[static_cast<size_t>(series)];
}

const DataPoint* CStickData::FindStick(int position, int line) const
{
    const DataSeries* sticks = GetStickSeries(m_nCurrentSeries);
    if (!sticks || position < 0 || line < 0 || line >= m_nStickLines)
        return nullptr;
    const size_t k =
        static_cast<size_t>(position) * static_cast<size_t>(m_nStickLines) + static_cast<size_t>(line);
    return k < sticks->size() ? &(*sticks)[k] : nullptr;
}

void CStickData::ResetSticks(int series, int stickLines)
{
    m_sticks.resize(static_cast<size_t>(series));
    m_nStickLines = stickLines;
}

void CStickData::Init(int series, int stickLines, const char* const* labels, const COLORREF* colors,
                      const int* widths)
{
    if (series < 0 || stickLines < 0)
        return;
    // For 3 stick lines the arrays need 4 entries: entry 0 is the track's, entries 1 to 3 belong
    // to the sticks.
    ResetSticks(series, stickLines);
    // The track: one line, named and drawn with entry 0 of the arrays.
    CXYData::Init(series, 1, labels, colors, widths);
    // Each array is tested before the offset, because a null pointer moved on by 1 would no longer
    // be recognised as null.
    if (m_pLineLegend)
        m_pLineLegend->SetLines(stickLines, labels ? labels + 1 : nullptr, colors ? colors + 1 : nullptr,
                                widths ? widths + 1 : nullptr, LINE_KIND_STICK, m_nDataSet, false);
    RepaintPlot();
}

void CStickData::InitOneSeries(int stickLines, const char* const* labels, const COLORREF* colors, const int* widths)
{
    Init(1, stickLines, labels, colors, widths);
}

void CStickData::InitSinglePen(int series, const char* trackLabel, COLORREF trackColor, COLORREF stickColor,
                               int trackWidth, int stickWidth)
{
    if (series < 0)
        return;
    // Starts with 0 stick lines, and AddSticks stores count x m_nStickLines sticks, so
    // SetStickLabels has to supply the count before sticks are added.
    ResetSticks(series, 0);
    CXYData::Init(series, 1, &trackLabel, &trackColor, &trackWidth);
    if (m_pLineLegend)
        m_pLineLegend->SetLines(0, nullptr, &stickColor, &stickWidth, LINE_KIND_STICK, m_nDataSet, true);
    RepaintPlot();
}

void CStickData::InitSinglePenOneSeries(const char* trackLabel, COLORREF trackColor, COLORREF stickColor,
                                        int trackWidth, int stickWidth)
{
    InitSinglePen(1, trackLabel, trackColor, stickColor, trackWidth, stickWidth);
}

// Sets the number of sticks per position along with their names. Stored sticks are located by this
// count, so the call belongs before the sticks are added.
void CStickData::SetStickLabels(const char* const* labels, int count)
{
    if (count < 0)
        return;
    m_nStickLines = count;
    if (m_pLineLegend)
        m_pLineLegend->SetLines(count, labels, nullptr, nullptr, LINE_KIND_STICK, m_nDataSet, true);
    RepaintPlot();
}

// Takes sticks in two forms: with v, the components come from separate arrays; with a null v, u
// holds records of four doubles. x and y are the track's arrays, laid out as for Add.
void CStickData::AddSticks(const double* const* x, const double* const* y, const double* const* u,
                           const double* const* v, int arrays, int count, bool clearFirst)
{
    // Checked before anything is emptied, so that the track, which the same
    // check refuses, never keeps positions whose sticks are gone.
    if (count < 0 || m_nLines < 1)
        return;
    if (clearFirst)
        for (DataSeries& s : m_sticks)
            s.clear();
    const size_t sticks = static_cast<size_t>(count) * static_cast<size_t>(m_nStickLines);
    const size_t filled = std::min(m_sticks.size(), static_cast<size_t>(std::max(arrays, 0)));
    try {
        for (size_t s = 0; s < filled && sticks > 0; ++s) {
            const double* us = ArrayOf(u, static_cast<int>(s));
            const double* vs = v ? ArrayOf(v, static_cast<int>(s)) : us;
            // Sticks are only kept beside the positions they belong to.
            if (!us || !vs || !ArrayOf(x, static_cast<int>(s)) || !ArrayOf(y, static_cast<int>(s)))
                continue;
            DataSeries& series = m_sticks[s];
            for (size_t j = 0; j < sticks; ++j)
                series.push_back(v ? DataPoint{us[j], vs[j]} : DataPoint{us[4 * j], us[4 * j + 1]});
        }
    } catch (const std::bad_alloc&) {
        // What was appended stays.
    }
    // The track goes last, so that the trim and repaint in Add come after both lists have grown.
    Add(x, y, arrays, count, clearFirst);
    RepaintPlot();
}

void CStickData::AddStickRecordsMulti(const double* const* x, const double* const* y, const double* const* records,
                                      int count, bool clearFirst)
{
    AddSticks(x, y, records, nullptr, GetSeriesCount(), count, clearFirst);
}

void CStickData::AddStickDataMulti(const double* const* x, const double* const* y, const double* const* u,
                                   const double* const* v, int count, bool clearFirst)
{
    // Without a v list the records form would be taken.
    if (!v)
        return;
    AddSticks(x, y, u, v, GetSeriesCount(), count, clearFirst);
}

void CStickData::AddStickRecords(const double* x, const double* y, const double* records, int count,
                                 bool clearFirst)
{
    AddSticks(&x, &y, &records, nullptr, 1, count, clearFirst);
}

// &v is not null even when v is, so this form cannot turn into the records form and needs no test
// like the one in AddStickDataMulti.
void CStickData::AddStickData(const double* x, const double* y, const double* u, const double* v, int count,
                              bool clearFirst)
{
    AddSticks(&x, &y, &u, &v, 1, count, clearFirst);
}

// The capacity counts positions in both lists: at capacity 100 with 5 stick lines, at most 100
// track elements and 500 sticks stay. m_nStickLines needs no clamp because negative counts are
// refused before it is set.
void CStickData::TrimToCapacity()
{
    CXYData::TrimToCapacity();
    const size_t keep = static_cast<size_t>(std::max(m_nCapacity, 0)) * static_cast<size_t>(m_nStickLines);
    for (DataSeries& s : m_sticks)
        if (s.size() > keep)
            s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() - keep));
}

int CStickData::GetPointText(std::string& text, const POINT* point, CPlotArea* plotArea)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const int position = CXYData::GetPointText(text, point, plotArea);
    if (position < 0)
        return -1;
    const std::string setName = m_strName.empty() ? LoadStringText(IDS_POINT_STICK_SET) : m_strName;
    const bool oneStick = m_pLineLegend && m_pLineLegend->IsShowOneStick(m_nDataSet);
    const std::vector<std::string>* names =
        m_pLineLegend ? m_pLineLegend->GetNames(LINE_KIND_STICK, m_nDataSet) : nullptr;
    // With one stick shown, only the selected line is reported. With 0 stick lines last is -1 and
    // the loop does not run.
    int first = 0, last = m_nStickLines - 1;
    if (oneStick)
        first = last = m_pLineLegend->GetSelectedLine(m_nDataSet);
    const double bad = BadValue();
    bool named = false;
    for (int l = first; l <= last; ++l) {
        // A line is reported only when it exists, with its stick and name.
        const DataPoint* stick = FindStick(position, l);
        if (!stick || !names || l < 0 || static_cast<size_t>(l) >= names->size())
            continue;
        const std::string& name = (*names)[static_cast<size_t>(l)];
        // The set's name goes only with the first line reported, whether its stick is good or bad.
        const std::string suffix = named ? std::string() : setName;
        named = true;
        if (IsBadValue(stick->x, bad) || IsBadValue(stick->y, bad)) {
            text += FormatText(LoadStringText(IDS_POINT_STICK_BAD).c_str(), name.c_str(), suffix.c_str());
            continue;
        }
        // A stick (3, 4) has magnitude 5 and a direction of about 36.9 degrees: atan2 gets x
        // first, which turns the angle's origin from +X to +Y.
        const double magnitude = std::sqrt(stick->x * stick->x + stick->y * stick->y);
        std::string magnitudeText;
        if (m_pStickLegend)
            m_pStickLegend->FormatMagnitude(magnitude, magnitudeText, -1);
        // Clockwise from north (+Y).
        double direction = std::atan2(stick->x, stick->y) * 180.0 / 3.141592653589793;
        // atan2 gives -180 to 180 degrees, and the negative half is moved up: a stick (-1, 0)
        // comes out as -90 and is reported as 270.
        if (direction < 0.0)
            direction += 360.0;
        text += FormatText(LoadStringText(IDS_POINT_STICK).c_str(), name.c_str(), suffix.c_str(),
                           magnitudeText.c_str(), direction);
    }
    return position;
}

} // namespace Plotra
