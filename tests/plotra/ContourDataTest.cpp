#include "plotra/ContourData.h"

#include "platform/ui/Desktop.h"
#include "tests/plotra/FakeDataParts.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Plotra::CContourData;
using Plotra::CContourProfile;
using testsupport::FakeLineLegend;

constexpr double kBad = -32768.0;
constexpr RECT kLegend{450, 20, 470, 320};

class ContourDataTest : public testsupport::DataChartTest {
protected:
    void SetUp() override
    {
        DataChartTest::SetUp();
        if (HasFatalFailure())
            return;
        m_data = std::make_unique<CContourData>(m_chart);
        m_data->SetLegends(&m_legend, &kLegend);
    }
    void TearDown() override
    {
        m_data.reset();
        DataChartTest::TearDown();
    }

    // One profile of one component at x, values as given, bins of 1 from 0.
    void Add(double x, std::vector<double> values)
    {
        m_data->AddProfile(x, 0.5, 1.0, static_cast<int>(values.size()), values.data(), 0, nullptr, false);
    }
    std::vector<double> Values(int profile, int component = 0)
    {
        const CContourProfile* p = m_data->GetProfile(profile);
        return p ? p->m_values[static_cast<size_t>(component)] : std::vector<double>{};
    }
    int LegendRepaints() const { return m_chart->RepaintsOf(kLegend); }

    FakeLineLegend m_legend;
    std::unique_ptr<CContourData> m_data;
};

TEST_F(ContourDataTest, DimensionsThatMakeNoSenseChangeNothing)
{
    m_data->SetDimensions(3, 1, 0);
    m_data->SetCurrentSeries(2);
    Add(1, {1, 2});
    struct Case {
        int components, stride, reserved;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 1, -1}, Case{-2, 1, 0}}) {
        m_data->SetDimensions(c.components, c.stride, c.reserved);
        EXPECT_EQ(m_data->GetProfileCount(), 1) << c.components << "," << c.stride << "," << c.reserved;
        EXPECT_EQ(m_data->GetComponentCount(), 3);
    }
    // Fewer components than the current one take the first; more keep it.
    m_data->SetDimensions(3, 1, 0);
    EXPECT_EQ(m_data->GetCurrentSeries(), 2);
    EXPECT_EQ(m_data->GetProfileCount(), 0);
    m_data->SetDimensions(2, 1, 0);
    EXPECT_EQ(m_data->GetCurrentSeries(), 0);
    // A component the profiles do not hold is not taken.
    m_data->SetCurrentSeries(2);
    m_data->SetCurrentSeries(-1);
    EXPECT_EQ(m_data->GetCurrentSeries(), 0);
}

TEST_F(ContourDataTest, StrideAndStartPickTheBinsAndBadValuesAreNoExtremes)
{
    m_data->SetDimensions(1, 4, 0);
    const double in[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    m_data->AddProfile(0, 0.5, 1, 3, in, 2, nullptr, false);
    EXPECT_EQ(Values(0), (std::vector<double>{2, 6, 10}));

    m_data->SetDimensions(1, 1, 0);
    m_data->AddProfile(0, 0.5, 1, 3, in, 1, nullptr, false);
    EXPECT_EQ(Values(0), (std::vector<double>{1, 2, 3}));

    // All bad (NaN counts as bad): no extremes, 0.0 for both.
    m_data->SetDimensions(1, 1, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Add(0, {kBad, nan, kBad});
    EXPECT_EQ(m_data->GetMinValue(), 0.0);
    EXPECT_EQ(m_data->GetMaxValue(), 0.0);
    Add(1, {kBad, 4, nan, -2, kBad});
    EXPECT_EQ(m_data->GetMinValue(), -2.0);
    EXPECT_EQ(m_data->GetMaxValue(), 4.0);

    // Bytes never equal the default bad value; the bad value is taken when
    // a profile is made.
    m_data->SetDimensions(1, 1, 0);
    const BYTE bytes[] = {0, 255, 7};
    m_data->AddProfileBytes(0, 0.5, 1, 3, bytes, 0, nullptr, false);
    EXPECT_EQ(m_data->GetMinValue(), 0.0);
    EXPECT_EQ(m_data->GetMaxValue(), 255.0);
    m_chart->SetBadValue(255);
    m_data->AddProfileBytes(1, 0.5, 1, 3, bytes, 0, nullptr, false);
    EXPECT_EQ(m_data->GetProfile(1)->m_maxIndex[0], 2);
    EXPECT_EQ(m_data->GetMaxValue(), 255.0);
}

TEST_F(ContourDataTest, AddFormsReadOnlyTheArraysTheyAreGiven)
{
    m_data->SetDimensions(2, 1, 0);
    std::vector<std::string> names{"Bottom"};
    const char* const pointers[] = {names[0].c_str()};
    const COLORREF colors[] = {0xFF};
    m_data->SetLines(1, pointers, colors, nullptr);
    EXPECT_EQ(m_legend.calls.back(), "kind 0 set 0 count 1 colours 255 widths null");
    EXPECT_EQ(m_data->GetLineCount(), 1);

    // The single form has one value array and no line array: the second
    // component and the overlays hold bad values.
    const double values[] = {3, 1};
    m_data->AddProfile(5, 0.5, 1, 2, values, 0, nullptr, false);
    const CContourProfile* p = m_data->GetProfile(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_values[0], (std::vector<double>{3, 1}));
    EXPECT_EQ(p->m_values[1], (std::vector<double>{kBad, kBad}));
    EXPECT_EQ(p->m_lines[0], (std::vector<double>{kBad}));
    EXPECT_EQ(p->m_lines[1], (std::vector<double>{kBad}));
    EXPECT_EQ(p->m_minIndex, (std::vector<int>{1, -1}));

    // The multi forms read one array per component.
    const double a[] = {1, 2}, b[] = {8, 9}, la[] = {4.5}, lb[] = {6.5};
    const double* multi[] = {a, b};
    const double* lines[] = {la, lb};
    m_data->AddProfileMulti(6, 0.5, 1, 2, multi, 0, lines, false);
    EXPECT_EQ(Values(1, 1), (std::vector<double>{8, 9}));
    EXPECT_EQ(m_data->GetProfile(1)->m_lines[1], (std::vector<double>{6.5}));
    m_data->SetCurrentSeries(1);
    EXPECT_EQ(m_data->GetMinValue(), 8.0);
    EXPECT_EQ(m_data->GetMaxValue(), 9.0);

    const BYTE ba[] = {1, 2}, bb[] = {3, 4};
    const BYTE* bytes[] = {ba, bb};
    m_data->AddProfileBytesMulti(7, 0.5, 1, 2, bytes, 0, lines, false);
    EXPECT_EQ(Values(2, 1), (std::vector<double>{3, 4}));
    EXPECT_EQ(m_data->GetMinValue(), 3.0);

    // Before any dimensions, and with a negative count or start, nothing is
    // added.
    CContourData fresh(m_chart);
    fresh.AddProfile(1, 0.5, 1, 2, values, 0, nullptr, false);
    EXPECT_TRUE(fresh.IsEmpty());
    m_data->AddProfile(8, 0.5, 1, -1, values, 0, nullptr, false);
    m_data->AddProfile(8, 0.5, 1, 1, values, -1, nullptr, false);
    EXPECT_EQ(m_data->GetProfileCount(), 3);
    // SetLines drops every profile.
    m_data->SetLines(0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_data->IsEmpty());
}

TEST_F(ContourDataTest, CapacityKeepsTheNewestProfiles)
{
    m_data->SetDimensions(1, 1, 0);
    const int width = GetSystemMetrics(SM_CXFULLSCREEN);
    EXPECT_EQ(m_data->GetCapacity(), width > 0 ? width : CContourData::kCapacityWithoutScreen);

    m_data->SetCapacity(512);
    for (int i = 1; i <= 600; ++i)
        Add(i * 10.0, {double(i)});
    EXPECT_EQ(m_data->GetProfileCount(), 512);
    EXPECT_EQ(m_data->GetFirstX(), 890.0);
    EXPECT_EQ(m_data->GetLastX(), 6000.0);
    EXPECT_EQ(m_data->GetMinValue(), 89.0);
    EXPECT_EQ(m_data->GetMaxValue(), 600.0);

    // Shrinking drops at once and repaints; growing brings nothing back;
    // capacities below 1 are refused.
    const int plot = PlotRepaints();
    m_data->SetCapacity(100);
    EXPECT_EQ(PlotRepaints(), plot + 1);
    EXPECT_EQ(m_data->GetProfileCount(), 100);
    EXPECT_EQ(m_data->GetFirstX(), 5010.0);
    EXPECT_EQ(m_data->GetMinValue(), 501.0);
    m_data->SetCapacity(1000);
    EXPECT_EQ(m_data->GetProfileCount(), 100);
    m_data->SetCapacity(0);
    m_data->SetCapacity(-5);
    EXPECT_EQ(m_data->GetCapacity(), 1000);
    EXPECT_EQ(m_data->GetProfileCount(), 100);

    m_data->Clear();
    EXPECT_EQ(m_data->GetFirstX(), 0.0);
    EXPECT_EQ(m_data->GetLastX(), 0.0);
    EXPECT_EQ(m_data->GetMaxValue(), 0.0);
}

TEST_F(ContourDataTest, ExtremesAreRescannedOnlyWhenTheirProfileIsDropped)
{
    m_data->SetDimensions(1, 1, 0);
    m_data->SetCapacity(3);
    Add(1, {4, 4});
    Add(2, {1, 9});
    Add(3, {5, 1});
    // The older of two equal minima holds it.
    EXPECT_EQ(m_data->GetMinValue(), 1.0);

    // A full set whose extremes survive the drop: no rescan, and no repaint
    // of the legend for a profile within the extremes.
    int legend = LegendRepaints();
    Add(4, {2, 3});
    EXPECT_EQ(LegendRepaints(), legend);
    EXPECT_EQ(m_data->GetMinValue(), 1.0);
    EXPECT_EQ(m_data->GetMaxValue(), 9.0);

    // The profile at 2 (both extremes) goes: the rescan finds them among the
    // rest, the minimum now in the newer of the two.
    legend = LegendRepaints();
    Add(5, {3, 3});
    EXPECT_GT(LegendRepaints(), legend);
    EXPECT_EQ(m_data->GetMinValue(), 1.0);
    EXPECT_EQ(m_data->GetMaxValue(), 5.0);
    EXPECT_EQ(m_data->GetFirstX(), 3.0);

    // A capacity of one keeps the newest alone.
    m_data->SetCapacity(1);
    EXPECT_EQ(m_data->GetProfileCount(), 1);
    EXPECT_EQ(m_data->GetMinValue(), 3.0);
}

TEST_F(ContourDataTest, RangeSpansTheBinsOfEveryProfile)
{
    m_data->SetDimensions(1, 1, 0);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    EXPECT_FALSE(m_data->GetDataRange(&x0, &x1, &y0, &y1));

    // Bins running toward smaller Y: first edge 9, span 5 to 11.
    const double values[] = {1, 2, 3};
    m_data->AddProfile(2, 10.0, -2.0, 3, values, 0, nullptr, false);
    EXPECT_EQ(m_data->GetProfile(0)->m_dFirstEdge, 9.0);
    ASSERT_TRUE(m_data->GetDataRange(&x0, &x1, &y0, &y1));
    EXPECT_EQ(std::vector<double>({x0, x1, y0, y1}), std::vector<double>({2, 2, 5, 11}));

    // Upward bins widen the span; x comes from the oldest and the newest.
    m_data->AddProfile(1, 12.0, 1.0, 3, values, 0, nullptr, false);
    ASSERT_TRUE(m_data->GetDataRange(&x0, &x1, &y0, &y1));
    EXPECT_EQ(std::vector<double>({x0, x1, y0, y1}), std::vector<double>({2, 1, 5, 14.5}));
}

} // namespace
