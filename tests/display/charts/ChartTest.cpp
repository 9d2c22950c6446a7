/*
 * Drives a chart wrapper in two ways: over a recording control, whose log shows what is written
 * and in which order, and over the wrapper's default control inside a real parent widget.
 * HostedChart serves the first way: the chart owns the control, and the tests read state and arm
 * failures through a borrowed pointer. The last two tests destroy parent and chart in either
 * order, because each side must cope with the other going first.
 */
#include "display/charts/Chart.h"

#include "platform/ui/Chart2D.h"

#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RecordingChartControl.h"
#include "tests/support/gui/GuiTest.h"

#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using testing::ElementsAre;
using testsupport::RecordingChartControl;

namespace {

struct HostedChart {
    HostedChart()
    {
        auto control = std::make_unique<RecordingChartControl>();
        // Taken before the move, which leaves the unique_ptr null.
        fake = control.get();
        chart = std::make_unique<CChart>(std::move(control));
        fake->ChartGroup(1).Data().SetSeriesCount(2);
        // The log matches below are exact, so the SetSeriesCount entry must not stay in it.
        fake->ClearLog();
    }
    RecordingChartControl* fake;
    std::unique_ptr<CChart> chart;
};

} // namespace

TEST(ChartTest, SeriesVectorsReachTheirSeries)
{
    HostedChart h;
    const double one[] = {7.5};
    EXPECT_NE(h.chart->SetSeriesX(one, 1), 0);
    const std::vector<double> values{1, 2, 3};
    EXPECT_NE(h.chart->SetSeriesY(values, 2), 0);
    EXPECT_THAT(h.fake->GetState().series[0].x, ElementsAre(7.5));
    EXPECT_THAT(h.fake->GetState().series[1].y, ElementsAre(1, 2, 3));
    // Series numbers count from 1 in calls and log, from 0 in the state: series 2 is series[1].
    EXPECT_THAT(h.fake->Log(), ElementsAre("Data.X(1)=1 values", "Data.Y(2)=3 values"));
}

TEST(ChartTest, ARefusedVectorGivesZeroAndOtherFailuresReachTheCaller)
{
    HostedChart h;
    const std::vector<double> values{1, 2};
    // Series 3 does not exist: the control refuses the vector.
    EXPECT_EQ(h.chart->SetSeriesY(values, 3), 0);
    h.fake->FailOn("Data.X");
    EXPECT_EQ(h.chart->SetSeriesX(values, 1), 0);
    EXPECT_TRUE(h.fake->GetState().series[0].x.empty());

    // This failure comes on the way to the data, not from writing the vector, so it is thrown
    // instead of turned into 0.
    h.fake->FailOn("Group.Data");
    EXPECT_THROW(h.chart->SetSeriesY(values, 1), chart2d::Error);
    h.fake->ClearFailures();
    h.fake->FailOn("Area.Width");
    EXPECT_THROW(h.chart->Resize(0, 10, 10), chart2d::Error);
}

TEST(ChartTest, ResizeSizesTheWindowThenTheChartArea)
{
    // A width of 0 is still passed on: the second round expects Window.Size=0x150 and
    // Area.Width=0.
    for (auto [cx, cy] : {std::pair{300, 200}, std::pair{0, 150}}) {
        HostedChart h;
        EXPECT_EQ(h.chart->Resize(7, cx, cy), TRUE);
        const std::string size = std::to_string(cx) + "x" + std::to_string(cy);
        EXPECT_THAT(h.fake->Log(), ElementsAre("Window.Size=" + size, "Area.Left=0", "Area.Top=0",
                                               "Area.Width=" + std::to_string(cx), "Area.Height=" + std::to_string(cy)));
        EXPECT_EQ(h.fake->ChartArea().GetWidth(), cx);
        EXPECT_EQ(h.fake->ChartArea().GetHeight(), cy);
    }
}

TEST(ChartTest, AFailingHandlerEndsTheSuspensionAndReportsOnce)
{
    HostedChart h;
    testsupport::MessageBoxRecorder boxes;
    // Axis throws for "Z", so the return is not reached and only unwinding past s can end the
    // suspension.
    const auto failing = [&] {
        chart2d::RepaintSuspension s(h.chart->GetControl());
        s.Hold();
        h.chart->GetControl().ChartArea().Axis("Z");
        return LRESULT{1};
    };
    EXPECT_EQ(h.chart->RunHandler(failing, -1), -1);
    EXPECT_FALSE(h.fake->GetState().repaintSuspended);
    // The same failure again still gives -1 but adds no second message box.
    EXPECT_EQ(h.chart->RunHandler(failing, -1), -1);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_THAT(boxes.Messages()[0].text, testing::HasSubstr("\"Z\""));

    // Not only the control's own errors stay inside.
    EXPECT_EQ(h.chart->RunHandler([]() -> LRESULT { throw std::runtime_error("disk"); }), 0);
    EXPECT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(h.chart->RunHandler([] { return LRESULT{5}; }), 5);
    // After a success the same failure is worth a message again.
    h.chart->RunHandler(failing);
    EXPECT_EQ(boxes.Messages().size(), 3u);
}

TEST(ChartTest, TheControlIsAChildOfTheViewWindowAndGoesWithIt)
{
    auto parent = std::make_unique<testsupport::WidgetWnd>();
    CChart chart;
    ASSERT_TRUE(chart.GetControl().CreateControl(parent.get()));
    auto* window = dynamic_cast<CWnd*>(&chart.GetControl());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetWidget(), nullptr);
    EXPECT_EQ(window->GetWidget()->parentWidget(), parent->GetWidget());
    EXPECT_EQ(window->GetDlgCtrlID(), IDC_CHART2D);
    // isVisibleTo asks whether the child would show once its parent does, so the parent itself
    // need not be on screen.
    EXPECT_TRUE(window->GetWidget()->isVisibleTo(parent->GetWidget()));
    // A second creation is refused: the window exists.
    EXPECT_FALSE(chart.GetControl().CreateControl(parent.get()));

    chart.Resize(0, 120, 80);
    EXPECT_EQ(window->GetWidget()->size(), QSize(120, 80));
    EXPECT_EQ(window->GetWidget()->pos(), QPoint(0, 0));

    // The parent takes the child widget along, while the CWnd belongs to the chart and lives on
    // with a null widget.
    parent->DestroyWindow();
    EXPECT_EQ(window->GetWidget(), nullptr);
    EXPECT_FALSE(window->GetSafeHwnd());
    // The chart still answers; only nothing is drawn any more.
    chart.Resize(0, 50, 50);
    chart.GetControl().Header().SetText("gone");
    EXPECT_EQ(chart.GetControl().ChartArea().GetWidth(), 50);
}

TEST(ChartTest, AChartDestroyedFirstTakesItsWindowAlong)
{
    testsupport::WidgetWnd parent;
    {
        CChart chart;
        ASSERT_TRUE(chart.GetControl().CreateControl(&parent));
        EXPECT_EQ(parent.GetWidget()->findChildren<QWidget*>().size(), 1);
    }
    // The parent is still alive here, so the widget can only have gone with the chart.
    EXPECT_TRUE(parent.GetWidget()->findChildren<QWidget*>().isEmpty());
    CChart orphan;
    EXPECT_FALSE(orphan.GetControl().CreateControl(nullptr));
}
