#pragma once
// The data sets of the XY chart and of the XY stick chart. An XY data set
// keeps, per series, the elements (x, y) of its L lines position by
// position; a stick data set keeps its track (x, y) in the XY part and, per
// track position, S stick vectors (u, v). Only the current series is drawn,
// ranged and shown in the tooltip. The names and pens of the lines live in
// the chart's line legend, which the data sets fill. Positions are appended
// at the back and the oldest dropped at the front, so that a running
// display keeps a sliding window of the newest `capacity` positions.

#include "platform/Types.h"
#include "plotra/DataParts.h"
#include "plotra/DataSets.h"

#include <deque>
#include <string>
#include <vector>

namespace Plotra {

class CBaseChart;
class CPlotArea;

// One element: (x, y) of a line, or (u, v) of a stick.
struct DataPoint {
    double x = 0.0;
    double y = 0.0;
};

using DataSeries = std::deque<DataPoint>;

// Layout codes.
constexpr int LAYOUT_PAIRED = -1;
constexpr int LAYOUT_SHARED_X = 0;
constexpr int LAYOUT_SHARED_Y = 1;

class CXYData : public IXYData {
public:
    // The chart and its line legend outlive the data set.
    CXYData(CBaseChart* chart, int dataSet, _ILineLegend* lineLegend);
    ~CXYData() override;

    // IData
    bool GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax) override;
    int GetCurrentSeries() override { return m_nCurrentSeries; }
    void SetCurrentSeries(int series) override;
    void SetCapacity(int positions) override;
    void Clear() override;
    bool IsEmpty() override;

    // IXYData
    void SetLayout(int code) override;
    void Init(int series, int lines, const char* const* labels, const COLORREF* colors, const int* widths) override;
    void InitFromVariant(int series, int lines, const VARIANT* labels, const COLORREF* colors,
                         const int* widths) override;
    void InitOneSeries(int lines, const char* const* labels, const COLORREF* colors, const int* widths) override;
    void InitOneSeriesFromVariant(int lines, const VARIANT* labels, const COLORREF* colors,
                                  const int* widths) override;
    void AddDataShortMulti(const short* const* x, const double* const* y, int count, bool clearFirst) override;
    void AddDataBytesMulti(const unsigned char* const* x, const double* const* y, int count,
                           bool clearFirst) override;
    void AddDataMulti(const double* const* x, const double* const* y, int count, bool clearFirst) override;
    void AddDataShort(const short* x, const double* y, int count, bool clearFirst) override;
    void AddDataBytes(const unsigned char* x, const double* y, int count, bool clearFirst) override;
    void AddData(const double* x, const double* y, int count, bool clearFirst) override;
    int GetLineCount() override { return m_nLines; }
    int GetPositionCount() override;
    double GetValue(int position, int line, bool y) override;

    // The tooltip text for a client point: the values of the position under
    // it; its element index, or -1 (and an empty text) when there is none.
    virtual int GetPointText(std::string& text, const POINT* point, CPlotArea* plotArea);
    // Drops the oldest elements beyond the capacity.
    virtual void TrimToCapacity();

    // The position nearest to a client point along the axis the positions
    // spread over most (layout 0: X, layout 1: Y): the element index of its
    // line 0, or -1 when the point lies outside their extent on that axis.
    struct NearestPosition {
        int index = -1;
        int orientation = 0;
    };
    NearestPosition FindNearestPosition(const POINT& point, CPlotArea* plotArea);

    // For the chart's drawing.
    int GetLayout() const { return m_nLayout; }
    int GetDataSet() const { return m_nDataSet; }
    int GetCapacity() const { return m_nCapacity; }
    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    // Null when the data set has no such series.
    const DataSeries* GetSeries(int series) const;
    // Every element of the current series in client pixels for this data
    // set's axes; false (and nothing) without a current series or axes.
    bool CurrentSeriesToPixels(std::vector<POINT>& out);

protected:
    // Appends `count` positions from `arrays` pairs of arrays (one per
    // series from series 0; the others get nothing).
    template <class T>
    void Add(const T* const* x, const double* const* y, int arrays, int count, bool clearFirst);
    void ResetSeries(int series);
    void EmptySeries();
    void RepaintPlot();
    double BadValue() const;
    // The text of one value as the values text of that axis shows it.
    std::string FormatAxisValue(int orientation, double value);
    std::string AxisName(int orientation);

    int m_nLayout = LAYOUT_PAIRED;
    int m_nLines = 0;
    int m_nCapacity = 2048;
    int m_nCurrentSeries = 0;
    std::vector<DataSeries> m_series;
    CBaseChart* m_pChart;
    int m_nDataSet;
    _ILineLegend* m_pLineLegend;
};

class CStickData : public IStickData, public CXYData {
public:
    // The chart and its legends outlive the data set.
    CStickData(CBaseChart* chart, int dataSet, _ILineLegend* lineLegend, _IStickLegend* stickLegend);
    ~CStickData() override;

    // IData, for both views: the track's, with the sticks kept beside it.
    bool GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax) override;
    int GetCurrentSeries() override { return m_nCurrentSeries; }
    void SetCurrentSeries(int series) override;
    void SetCapacity(int positions) override;
    void Clear() override;
    bool IsEmpty() override;

    // IStickData
    void Init(int series, int stickLines, const char* const* labels, const COLORREF* colors,
              const int* widths) override;
    void InitOneSeries(int stickLines, const char* const* labels, const COLORREF* colors,
                       const int* widths) override;
    void InitSinglePen(int series, const char* trackLabel, COLORREF trackColor, COLORREF stickColor, int trackWidth,
                       int stickWidth) override;
    void InitSinglePenOneSeries(const char* trackLabel, COLORREF trackColor, COLORREF stickColor, int trackWidth,
                                int stickWidth) override;
    void SetStickLabels(const char* const* labels, int count) override;
    void AddStickRecordsMulti(const double* const* x, const double* const* y, const double* const* records, int count,
                              bool clearFirst) override;
    void AddStickDataMulti(const double* const* x, const double* const* y, const double* const* u,
                           const double* const* v, int count, bool clearFirst) override;
    void AddStickRecords(const double* x, const double* y, const double* records, int count,
                         bool clearFirst) override;
    void AddStickData(const double* x, const double* y, const double* u, const double* v, int count,
                      bool clearFirst) override;
    void SetName(const char* name) override { m_strName = name ? name : ""; }

    // The track's values, then magnitude and direction of the stick lines.
    int GetPointText(std::string& text, const POINT* point, CPlotArea* plotArea) override;
    // The track, then the sticks, so that a dropped position loses its sticks.
    void TrimToCapacity() override;

    int GetStickLineCount() const { return m_nStickLines; }
    const DataSeries* GetStickSeries(int series) const;
    // Stick `line` of track position `position` in the current series; null
    // when that stick line or element does not exist.
    const DataPoint* FindStick(int position, int line) const;

private:
    // Sticks of `arrays` series from series 0: (u, v) from the two arrays,
    // or from records of four doubles when v is null.
    void AddSticks(const double* const* x, const double* const* y, const double* const* u, const double* const* v,
                   int arrays, int count, bool clearFirst);
    void ResetSticks(int series, int stickLines);

    std::vector<DataSeries> m_sticks;
    int m_nStickLines = 0;
    _IStickLegend* m_pStickLegend;
    std::string m_strName;
};

} // namespace Plotra
