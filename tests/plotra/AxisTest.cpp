#include "plotra/Axis.h"

#include "plotra/AxisValuesText.h"
#include "plotra/PlotArea.h"
#include "tests/plotra/TestChart.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using testsupport::TestChart;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An axis of a chart whose plot rectangle the test sets.
class AxisTest : public testsupport::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        m_chart = Make(1);
        ASSERT_NE(m_chart, nullptr);
        SetPlot(RECT{50, 10, 450, 210});
    }
    void SetPlot(const RECT& plot) { m_chart->GetPlotAreaObject()->m_rect = plot; }
    Plotra::CAxis* X(int dataSet = 0) { return Axis(m_chart, 0, dataSet); }
    Plotra::CAxis* Y(int dataSet = 0) { return Axis(m_chart, 1, dataSet); }

    TestChart* m_chart = nullptr;
};

TEST_F(AxisTest, ANewAxisTicksFromTheStartEdgeToTheFarOne)
{
    EXPECT_EQ(X()->GetMajorTickPixels(), (std::vector<int>{50, 150, 250, 350, 450}));
    EXPECT_EQ(X()->GetMajorTickValues(), (std::vector<double>{0, 25, 50, 75, 100}));
    EXPECT_EQ(X()->GetMinorTickPixels(), (std::vector<int>{50, 100, 150, 200, 250, 300, 350, 400, 450}));
    // Values grow upward: tick 0 at the top carries the maximum.
    EXPECT_EQ(Y()->GetMajorTickPixels(), (std::vector<int>{10, 60, 110, 160, 210}));
    EXPECT_EQ(Y()->GetMajorTickValues(), (std::vector<double>{100, 75, 50, 25, 0}));

    // The caches follow the plot rectangle.
    SetPlot(RECT{0, 0, 41, 10});
    EXPECT_EQ(X()->GetMajorTickPixels(), (std::vector<int>{0, 10, 20, 30, 41})) << "i x len / sections truncated";

    // No sections, no ticks.
    X()->SetSections(0);
    Y()->SetSections(-3);
    X()->SetMinorTicks(0);
    EXPECT_TRUE(X()->GetMajorTickPixels().empty());
    EXPECT_TRUE(X()->GetMajorTickValues().empty());
    EXPECT_TRUE(Y()->GetMajorTickPixels().empty());
    EXPECT_TRUE(X()->GetMinorTickPixels().empty());
}

TEST_F(AxisTest, ARangeWithoutWidthStillHasATickPerSectionEdge)
{
    ASSERT_TRUE(X()->SetRange(7.0, 7.0, false));
    EXPECT_EQ(X()->GetMajorTickValues(), (std::vector<double>{7, 7, 7, 7, 7}));
    EXPECT_EQ(X()->GetMajorTickPixels(), (std::vector<int>{50, 150, 250, 350, 450}));
    ASSERT_TRUE(Y()->SetRange(-2.0, -2.0, false));
    X()->SetSections(2);
    EXPECT_EQ(Y()->GetMajorTickValues(), (std::vector<double>{-2, -2, -2, -2, -2}));
    EXPECT_EQ(X()->GetMajorTickValues(), (std::vector<double>{7, 7, 7}));
}

TEST_F(AxisTest, LabelsWithoutDecimalsTickFromEdgeToEdgeAndEveryTickIsLabelled)
{
    // The plot is 400 pixels wide from x = 50 and 200 high from y = 10.
    struct Case {
        int orientation;
        double min, max;
        int sections;
        std::vector<double> values;      // from the start edge
        std::vector<std::string> labels; // as drawn, "%.0f"
    };
    const Case cases[] = {
        {0, 0, 50, 4, {0, 12.5, 25, 37.5, 50}, {"0", "12", "25", "38", "50"}},
        // Narrower than a unit: every label the same, as printed.
        {0, 149.6, 149.9, 4, {149.6, 149.675, 149.75, 149.825, 149.9}, {"150", "150", "150", "150", "150"}},
        {1, 149.6, 149.9, 4, {149.9, 149.825, 149.75, 149.675, 149.6}, {"150", "150", "150", "150", "150"}},
        {0, -3.7, 103.7, 2, {-3.7, 50, 103.7}, {"-4", "50", "104"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.orientation ? "Y " : "X ") << c.min << " to " << c.max);
        Plotra::CAxis* axis = c.orientation ? Y() : X();
        Plotra::CAxisValuesText* values = m_chart->GetAxisValuesObject(c.orientation, 0);
        ASSERT_EQ(values->GetPrecision(), 0);
        ASSERT_TRUE(axis->SetRange(c.min, c.max, false));
        axis->SetSections(c.sections);
        const std::vector<double>& ticks = axis->GetMajorTickValues();
        ASSERT_EQ(ticks.size(), c.values.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.values[i], 1e-9) << i;
        const std::vector<int>& pixels = axis->GetMajorTickPixels();
        const int start = c.orientation ? 10 : 50, far = c.orientation ? 210 : 450;
        EXPECT_EQ(pixels.front(), start);
        EXPECT_EQ(pixels.back(), far);
        testsupport::RecordingDC dc;
        values->Draw(&dc);
        EXPECT_EQ(dc.Texts(), c.labels);
    }
}

TEST_F(AxisTest, ValuesAndPixelsMapBothWays)
{
    EXPECT_DOUBLE_EQ(X()->ValueToPixel(25.0, 100.0), 150.5);
    const double v = 25.0;
    int p = 0;
    X()->ValuesToPixels(&v, &p, 1);
    EXPECT_EQ(p, 150);
    double back = 0;
    X()->PixelsToValues(&p, &back, 1);
    EXPECT_DOUBLE_EQ(back, 25.0);

    // Every axis, either direction, a range off zero: a pixel maps to a
    // value that maps back to the same pixel.
    X()->SetRange(-40, 60, false);
    Y()->SetRange(1000, 1002, false);
    for (bool normal : {true, false}) {
        X()->SetNormalDirection(normal);
        Y()->SetNormalDirection(normal);
        for (Plotra::CAxis* axis : {X(), Y()}) {
            SCOPED_TRACE(std::string(axis == X() ? "X" : "Y") + (normal ? "" : " reversed"));
            const int start = axis == X() ? 50 : 10;
            for (int pixel : {start, start + 1, start + 77, start + 199}) {
                double value = 0;
                int again = 0;
                axis->PixelsToValues(&pixel, &value, 1);
                axis->ValuesToPixels(&value, &again, 1);
                EXPECT_EQ(again, pixel);
            }
        }
    }
    // The value at the start pixel is the shown minimum on a normal X axis
    // and the shown maximum on a normal Y axis; reversing swaps them.
    X()->SetNormalDirection(true);
    Y()->SetNormalDirection(true);
    const int startX = 50, startY = 10;
    double vx = 0, vy = 0;
    X()->PixelsToValues(&startX, &vx, 1);
    Y()->PixelsToValues(&startY, &vy, 1);
    EXPECT_EQ(vx, -40.0);
    EXPECT_EQ(vy, 1002.0);
    X()->SetNormalDirection(false);
    X()->PixelsToValues(&startX, &vx, 1);
    EXPECT_EQ(vx, 60.0);

    // A plot without length gives 0, not a division by zero.
    SetPlot(RECT{50, 10, 50, 10});
    X()->PixelsToValues(&startX, &vx, 1);
    EXPECT_EQ(vx, 0.0);
}

TEST_F(AxisTest, SetRangeRefusesWhatItCannotShow)
{
    struct Case {
        double min, max;
        bool accepted;
    };
    const Case cases[] = {
        {5.0, 5.0, true},    {-1.0, 1e300, true},   {6.0, 5.0, false},   {kNaN, 5.0, false},
        {0.0, kNaN, false},  {-kInf, 0.0, false},   {0.0, kInf, false},  {-1e308, 1e308, false},
        {0.0, 100.0, false}, // the current range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        X()->SetRange(0, 100, false);
        EXPECT_EQ(X()->SetRange(c.min, c.max, true), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(X()->GetMin(), c.min);
            EXPECT_EQ(X()->GetDisplayMax(), c.max) << "the range shown follows";
        } else {
            EXPECT_EQ(X()->GetMin(), 0.0);
            EXPECT_EQ(X()->GetMax(), 100.0);
            EXPECT_FALSE(X()->HasZoomHistory()) << "a refusal remembers nothing";
        }
        while (X()->HasZoomHistory())
            X()->ZoomBack();
    }
    EXPECT_TRUE(X()->SetMin(-10));
    EXPECT_TRUE(X()->SetMax(10));
    EXPECT_FALSE(X()->SetMin(20)) << "beyond the maximum";
    EXPECT_EQ(X()->GetMin(), -10.0);
}

TEST_F(AxisTest, RemembersTheFourNewestRangesForZoomingBack)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(X()->SetRange(i, 100 + i, true));
    // The earlier ranges 1..4 come back newest first; 0 was dropped.
    for (int i = 4; i >= 1; --i) {
        ASSERT_TRUE(X()->HasZoomHistory());
        X()->ZoomBack();
        EXPECT_EQ(X()->GetMin(), i);
        EXPECT_EQ(X()->GetDisplayMin(), i);
    }
    EXPECT_FALSE(X()->HasZoomHistory());
    X()->ZoomBack();
    EXPECT_EQ(X()->GetMin(), 1.0) << "the fifth does nothing";
    // Scrolls and zooms are not remembered.
    X()->Scroll(0.5);
    X()->Zoom(2.0);
    EXPECT_FALSE(X()->HasZoomHistory());
}

TEST_F(AxisTest, NiceRangeRoundsOutwardAndSetsTheTicksOfDataSetZero)
{
    struct Case {
        double min, max;
        double lo, hi;
        int sections;
    };
    // The count of steps is truncated: 0.2 .. 0.9 is 6.9999999 steps of 0.1
    // in doubles and 0 .. 0.14 as many of 0.02, so both get six sections.
    const Case cases[] = {{0.0, 37.0, 0.0, 40.0, 8},
                          {0.2, 0.9, 0.2, 0.9, 6},
                          {0.0, 0.14, 0.0, 0.14, 6},
                          {-3.0, 1.0, -3.0, 1.0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        EXPECT_TRUE(X()->SetNiceRange(c.min, c.max, false));
        EXPECT_DOUBLE_EQ(X()->GetMin(), c.lo);
        EXPECT_DOUBLE_EQ(X()->GetMax(), c.hi);
        EXPECT_EQ(X()->GetSections(), c.sections);
        EXPECT_EQ(X()->GetMinorTicks(), 2 * c.sections);
    }
    // Data set 1 keeps its ticks.
    EXPECT_TRUE(X(1)->SetNiceRange(0.0, 37.0, false));
    EXPECT_EQ(X(1)->GetMax(), 40.0);
    EXPECT_EQ(X(1)->GetSections(), 4);
    EXPECT_EQ(X(1)->GetMinorTicks(), 8);
    // Equal limits: as SetRange.
    EXPECT_TRUE(Y()->SetNiceRange(5.0, 5.0, true));
    EXPECT_EQ(Y()->GetMax(), 5.0);
    EXPECT_TRUE(Y()->HasZoomHistory());

    // What SetRange would refuse changes nothing at all.
    X()->SetNiceRange(0.0, 37.0, false);
    for (auto [min, max] : {std::pair{kNaN, 1.0}, std::pair{0.0, kNaN}, std::pair{5.0, 1.0}, std::pair{-1e308, 1e308},
                            std::pair{0.0, kInf}}) {
        SCOPED_TRACE(testing::Message() << min << ".." << max);
        EXPECT_FALSE(X()->SetNiceRange(min, max, true));
        EXPECT_EQ(X()->GetMin(), 0.0);
        EXPECT_EQ(X()->GetMax(), 40.0);
        EXPECT_EQ(X()->GetSections(), 8);
        EXPECT_EQ(X()->GetMinorTicks(), 16);
        EXPECT_FALSE(X()->HasZoomHistory());
    }
}

TEST_F(AxisTest, OrientedRangesZoomAndScroll)
{
    // The first value at the start pixel (left or top).
    Y()->SetNormalDirection(false);
    EXPECT_TRUE(Y()->SetRangeOriented(100.0, 0.0));
    EXPECT_EQ(Y()->GetMin(), 0.0);
    EXPECT_EQ(Y()->GetMax(), 100.0);
    EXPECT_TRUE(Y()->IsNormalDirection()) << "100 at the top";
    EXPECT_TRUE(X()->SetRangeOriented(100.0, 0.0));
    EXPECT_FALSE(X()->IsNormalDirection()) << "100 at the left";
    EXPECT_EQ(X()->GetMajorTickValues().front(), 100.0);
    EXPECT_FALSE(X()->SetRangeOriented(100.0, 0.0)) << "nothing changed";
    EXPECT_TRUE(X()->SetRangeOriented(0.0, 100.0));
    EXPECT_TRUE(X()->IsNormalDirection());

    X()->Zoom(0.0);
    EXPECT_EQ(X()->GetMin(), 0.0);
    X()->Zoom(2.0);
    EXPECT_EQ(X()->GetMin(), -50.0);
    EXPECT_EQ(X()->GetMax(), 150.0);
    X()->Zoom(0.25);
    EXPECT_EQ(X()->GetMin(), 25.0);
    EXPECT_EQ(X()->GetMax(), 75.0);
    X()->Scroll(-0.5);
    EXPECT_EQ(X()->GetMin(), 0.0);
    EXPECT_EQ(X()->GetMax(), 50.0);
    // An empty range zooms and scrolls as if one unit wide.
    X()->SetRange(10.0, 10.0, false);
    X()->Scroll(1.0);
    EXPECT_EQ(X()->GetMin(), 11.0);
    X()->Zoom(4.0);
    EXPECT_EQ(X()->GetMin(), 9.5);
    EXPECT_EQ(X()->GetMax(), 13.5);
}

TEST_F(AxisTest, SizeRangeToRectWidensTheShorterRangeAboutItsCentre)
{
    SetPlot(RECT{0, 0, 400, 200});
    Plotra::CPlotArea* plot = m_chart->GetPlotAreaObject();
    plot->SetAspectMethod(Plotra::ASPECT_RANGE_TO_RECT);
    EXPECT_EQ(X()->GetDisplayMin(), -50.0);
    EXPECT_EQ(X()->GetDisplayMax(), 150.0);
    EXPECT_EQ(Y()->GetDisplayMin(), 0.0);
    EXPECT_EQ(Y()->GetDisplayMax(), 100.0);
    EXPECT_EQ(X()->GetMin(), 0.0) << "the range asked for stays";
    // Half a unit per pixel both ways.
    EXPECT_EQ(X()->GetMajorTickValues(), (std::vector<double>{-50, 0, 50, 100, 150}));

    // A tall range: now Y widens.
    Y()->SetRange(0, 400, false);
    EXPECT_EQ(X()->GetDisplayMin(), -350.0);
    EXPECT_EQ(X()->GetDisplayMax(), 450.0);
    EXPECT_EQ(Y()->GetDisplayMax(), 400.0);

    // Another method shows the ranges asked for.
    plot->SetAspectMethod(Plotra::ASPECT_NONE);
    EXPECT_EQ(X()->GetDisplayMin(), 0.0);
    EXPECT_EQ(X()->GetDisplayMax(), 100.0);
    // Method 1 without a plot rectangle yet: the range asked for.
    SetPlot(RECT{});
    plot->SetAspectMethod(Plotra::ASPECT_RANGE_TO_RECT);
    EXPECT_EQ(X()->GetDisplayMax(), 100.0);
}

} // namespace
