#pragma once
// The data sets through which a host fills a chart, on what every data set
// offers (IData, beside the chart interfaces): the lines of an XY chart
// (IXYData), the track and sticks of an XY stick chart (IStickData) and the
// profiles of a contour chart (IContourData). A data set keeps values only
// and never draws: each change asks the chart for a repaint. Arrays and
// texts are copied; a value equal to the chart's bad value is missing.

#include "platform/Automation.h"
#include "platform/Types.h"
#include "plotra/Interfaces.h"

namespace Plotra {

// Lines over a sequence of X positions: position p of a series holds L
// elements (x, y), one per line. The layout code says how the arrays of an
// add call map to them: -1 paired (x and y hold count x L values), 0 shared
// X (x holds count values), any other value shared Y (y holds count).
class IXYData : public IData {
public:
    virtual void SetLayout(int code) = 0;
    // `series` empty series of `lines` lines, named and coloured by the
    // arrays of `lines` entries; widths (0 to 9, 0 hidden) may be null.
    virtual void Init(int series, int lines, const char* const* labels, const COLORREF* colors,
                      const int* widths) = 0;
    // Init with the names in a one-dimensional array of texts
    // (VT_ARRAY | VT_BSTR) of at least `lines` texts; any other value
    // changes nothing.
    virtual void InitFromVariant(int series, int lines, const VARIANT* labels, const COLORREF* colors,
                                 const int* widths) = 0;
    virtual void InitOneSeries(int lines, const char* const* labels, const COLORREF* colors, const int* widths) = 0;
    virtual void InitOneSeriesFromVariant(int lines, const VARIANT* labels, const COLORREF* colors,
                                          const int* widths) = 0;
    // `count` positions appended to every series, one x and y array per
    // series; with clearFirst the series are emptied first.
    virtual void AddDataShortMulti(const short* const* x, const double* const* y, int count, bool clearFirst) = 0;
    virtual void AddDataBytesMulti(const unsigned char* const* x, const double* const* y, int count,
                                   bool clearFirst) = 0;
    virtual void AddDataMulti(const double* const* x, const double* const* y, int count, bool clearFirst) = 0;
    // The same for a data set of one series.
    virtual void AddDataShort(const short* x, const double* y, int count, bool clearFirst) = 0;
    virtual void AddDataBytes(const unsigned char* x, const double* y, int count, bool clearFirst) = 0;
    virtual void AddData(const double* x, const double* y, int count, bool clearFirst) = 0;
    virtual int GetLineCount() = 0;
    // Positions of the current series.
    virtual int GetPositionCount() = 0;
    // The y (or x) of one line at one position of the current series; 0.0
    // outside the data.
    virtual double GetValue(int position, int line, bool y) = 0;
    virtual ~IXYData() = default;
};

// A track of (x, y) positions and, at every position, S stick vectors
// (u, v): u along X (east), v along Y (north). Entry 0 of the label, colour
// and width arrays is the track line, entries 1 to S the stick lines.
class IStickData : public IData {
public:
    virtual void Init(int series, int stickLines, const char* const* labels, const COLORREF* colors,
                      const int* widths) = 0;
    virtual void InitOneSeries(int stickLines, const char* const* labels, const COLORREF* colors,
                               const int* widths) = 0;
    // No stick lines yet and one pen that every stick line will share: only
    // the selected stick line is drawn and reported.
    virtual void InitSinglePen(int series, const char* trackLabel, COLORREF trackColor, COLORREF stickColor,
                               int trackWidth, int stickWidth) = 0;
    virtual void InitSinglePenOneSeries(const char* trackLabel, COLORREF trackColor, COLORREF stickColor,
                                        int trackWidth, int stickWidth) = 0;
    // S = count, with these names and the pens kept; before data are added.
    virtual void SetStickLabels(const char* const* labels, int count) = 0;
    // Records of four doubles per stick: u, v and two unused.
    virtual void AddStickRecordsMulti(const double* const* x, const double* const* y, const double* const* records,
                                      int count, bool clearFirst) = 0;
    // x and y hold count values per series, u and v count x S (stick l of
    // position p at p x S + l).
    virtual void AddStickDataMulti(const double* const* x, const double* const* y, const double* const* u,
                                   const double* const* v, int count, bool clearFirst) = 0;
    virtual void AddStickRecords(const double* x, const double* y, const double* records, int count,
                                 bool clearFirst) = 0;
    virtual void AddStickData(const double* x, const double* y, const double* u, const double* v, int count,
                              bool clearFirst) = 0;
    // The stick set's name in the tooltip.
    virtual void SetName(const char* name) = 0;

protected:
    ~IStickData() = default;
};

// A rolling sequence of vertical profiles: at one X position each, a column
// of equally spaced bins along Y with one value per component, and the
// values of the line overlays.
class IContourData : public IData {
public:
    // Components per bin and the distance between consecutive bins in an
    // input array (both above 0); drops every profile. `reserved` (not
    // negative) has no other use.
    virtual void SetDimensions(int components, int stride, int reserved) = 0;
    // The line overlays: names and colours of `count` entries, widths may be
    // null; drops every profile.
    virtual void SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths) = 0;
    // One profile at `x`: bin j of component c is values[c][start + j x
    // stride]; lines holds the overlay values, one array per component.
    // binSize is negative for bins that run toward smaller Y.
    virtual void AddProfileBytesMulti(double x, double firstBinCentre, double binSize, int bins,
                                      const BYTE* const* values, int start, const double* const* lines,
                                      bool clearFirst) = 0;
    virtual void AddProfileMulti(double x, double firstBinCentre, double binSize, int bins,
                                 const double* const* values, int start, const double* const* lines,
                                 bool clearFirst) = 0;
    // The same for component 0 alone; lines may be null.
    virtual void AddProfileBytes(double x, double firstBinCentre, double binSize, int bins, const BYTE* values,
                                 int start, const double* lines, bool clearFirst) = 0;
    virtual void AddProfile(double x, double firstBinCentre, double binSize, int bins, const double* values,
                            int start, const double* lines, bool clearFirst) = 0;
    // The extremes of the current component; 0.0 when it has no value.
    virtual double GetMinValue() = 0;
    virtual double GetMaxValue() = 0;
    // The position of the oldest and of the newest profile; 0.0 when empty.
    virtual double GetFirstX() = 0;
    virtual double GetLastX() = 0;

protected:
    ~IContourData() = default;
};

} // namespace Plotra
