#pragma once
// The data set of the contour chart: a rolling sequence of vertical
// profiles, oldest first, each a column of equally spaced bins along Y at
// one X position, with one value per component and bin and the values of
// the line overlays. The data keeps, per component, which profile holds the
// smallest and the largest value, so that adding a profile costs one pass
// over its bins; all profiles are scanned again only for a component whose
// extreme was in a profile that trimming dropped.

#include "platform/Types.h"
#include "plotra/BarLegend.h"
#include "plotra/DataParts.h"
#include "plotra/DataSets.h"

#include <deque>
#include <memory>
#include <vector>

namespace Plotra {

class CBaseChart;
class CContourChart;

// How the data reads the arrays of one profile.
struct ProfileLayout {
    int components = 0;
    int lines = 0;
    int stride = 0;
    double badValue = 0.0;
};

// Made and dropped only by the data set; the chart reads its fields.
class CContourProfile {
public:
    // Bin j of component c is values[c][start + j x stride], for the first
    // `valueArrays` components; the others hold `bins` bad values, as do
    // the overlay values of a component without a line array.
    template <class T>
    CContourProfile(double x, double firstBinCentre, double binSize, int bins, const T* const* values,
                    int valueArrays, int start, const double* const* lines, int lineArrays,
                    const ProfileLayout& layout);

    // The span of the bins of component c; 0.0 for a component with none.
    double GetTopEdge(int component) const;
    double GetBottomEdge(int component) const;

    // One vector per component, bin 0 first.
    std::vector<std::vector<double>> m_values;
    double m_dX;
    // First bin centre less half the absolute bin size.
    double m_dFirstEdge;
    // Negative when the bins run toward smaller Y.
    double m_dBinSize;
    // One vector per component, one value per line overlay.
    std::vector<std::vector<double>> m_lines;
    // Per component, the bin of the smallest and of the largest value that
    // is not bad; -1 when there is none.
    std::vector<int> m_minIndex;
    std::vector<int> m_maxIndex;

    // The colour entries of component c's bins under `map`, kUnpainted for
    // a bad bin; empty for a component the profile does not hold. Mapped on
    // the first drawing after the profile is added and kept until the map,
    // the component or the bad value changes: a repaint maps nothing.
    static constexpr int kUnpainted = -1;
    const std::vector<int>& GetEntries(int component, const CBarLegend::EntryMap& map, double badValue) const;

private:
    mutable std::vector<int> m_entries;
    mutable CBarLegend::EntryMap m_entryMap;
    mutable int m_nEntryComponent = -1;
    mutable double m_dEntryBadValue = 0.0;
};

class CContourData : public IContourData {
public:
    // Without a screen to take the width from, the capacity starts at this.
    static constexpr int kCapacityWithoutScreen = 1024;

    // The chart outlives the data; its legends are made after it.
    explicit CContourData(CBaseChart* chart);
    virtual ~CContourData();

    // The line legend that names the overlays, and the rectangle of the
    // colour-scale legend, which shows the extremes; either may be null.
    void SetLegends(_ILineLegend* lineLegend, const RECT* colorLegendRect);

    // IData
    bool GetDataRange(double* xMin, double* xMax, double* yMin, double* yMax) override;
    int GetCurrentSeries() override { return m_nCurrent; }
    void SetCurrentSeries(int component) override;
    void SetCapacity(int count) override;
    void Clear() override;
    bool IsEmpty() override { return m_profiles.empty(); }

    // IContourData
    void SetDimensions(int components, int stride, int reserved) override;
    void SetLines(int count, const char* const* names, const COLORREF* colors, const int* widths) override;
    void AddProfileBytesMulti(double x, double firstBinCentre, double binSize, int bins, const BYTE* const* values,
                              int start, const double* const* lines, bool clearFirst) override;
    void AddProfileMulti(double x, double firstBinCentre, double binSize, int bins, const double* const* values,
                         int start, const double* const* lines, bool clearFirst) override;
    void AddProfileBytes(double x, double firstBinCentre, double binSize, int bins, const BYTE* values, int start,
                         const double* lines, bool clearFirst) override;
    void AddProfile(double x, double firstBinCentre, double binSize, int bins, const double* values, int start,
                    const double* lines, bool clearFirst) override;
    double GetMinValue() override;
    double GetMaxValue() override;
    double GetFirstX() override;
    double GetLastX() override;

    // For the chart: the profile at `index` (0 the oldest), null outside.
    const CContourProfile* GetProfile(int index) const;
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    int GetComponentCount() const { return m_nComponents; }
    int GetLineCount() const { return m_nLines; }
    int GetStride() const { return m_nStride; }
    int GetCapacity() const { return m_nCapacity; }
    // The profile whose column holds X value `x` (each reaches half way to
    // its neighbours; a single profile holds every x) and the bin of the
    // current component whose span holds `y`, lower end included; false
    // outside the profiles or the bins.
    bool FindPoint(double x, double y, int& profile, int& bin) const;

private:
    template <class T>
    void Add(double x, double firstBinCentre, double binSize, int bins, const T* const* values, int valueArrays,
             int start, const double* const* lines, int lineArrays, bool clearFirst);
    // Takes profile P (at index k) into the extremes of component c.
    void UpdateExtremes(const CContourProfile& profile, int index, int component);
    void TrimToCapacity();
    double GetComponentMin(int component) const;
    double GetComponentMax(int component) const;
    void RepaintPlot();
    void RepaintLegend();

    std::deque<std::unique_ptr<CContourProfile>> m_profiles;
    CBaseChart* m_pChart;
    // The same chart when it is a contour chart, else null.
    CContourChart* m_pContourChart;
    int m_nStride = 0;
    int m_nLines = 0;
    int m_nComponents = 0;
    int m_nCapacity;
    int m_nCurrent = 0;
    // Per component, the index of the profile with the smallest (largest)
    // value; both -1 together when the component has no value.
    std::vector<int> m_minProfile;
    std::vector<int> m_maxProfile;
    _ILineLegend* m_pLineLegend = nullptr;
    const RECT* m_pLegendRect = nullptr;
};

} // namespace Plotra
