#pragma once
// The 2-D chart control without a display: the same state and geometry as
// the window's control, with fixed text metrics (a line is 2 x points high,
// a character points / 2 wide), an ordered log of every setting and upload,
// and calls that can be made to fail.

#include "platform/Chart2D.h"

#include <set>
#include <string>
#include <vector>

namespace testsupport {

class RecordingChartControl final : public chart2d::CControlModel {
public:
    RecordingChartControl();

    // "Object.Setting(arguments)=value" in call order, for example
    // "X.Minimum=0", "Data.Y(2)=30 values", "Control.RepaintSuspended=1",
    // "Window.Size=300x200". Reads are not logged.
    const std::vector<std::string>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }

    // From now on every call of "Object.Setting" ("Legend.Height",
    // "Data.Y", "X.Minimum") throws chart2d::Error, reads included;
    // "Window.Create" makes CreateControl return FALSE.
    void FailOn(const std::string& call) { m_failing.insert(call); }
    void ClearFailures() { m_failing.clear(); }

    BOOL CreateControl(CWnd* parent) override;
    void SizeControl(int cx, int cy) override;
    bool IsCreated() const { return m_created; }
    SIZE GetWindowSize() const { return m_size; }

    // The redraws a window would have made: one per change while repainting
    // runs, one at the end of a suspension during which something changed.
    int Repaints() const { return m_repaints; }

    static constexpr int LineHeight(double points);
    static int TextWidth(double points, std::string_view text);

protected:
    chart2d::TextExtent MeasureText(const chart2d::Font& font, std::string_view text) const override;
    void StateChanged(Change change) override;
    void SuspensionChanged(bool suspended) override;
    void OnCall(std::string_view object, std::string_view setting, const std::string* arguments) override;

private:
    std::vector<std::string> m_log;
    std::set<std::string, std::less<>> m_failing;
    bool m_created = false;
    SIZE m_size;
    int m_repaints = 0;
    bool m_pending = false;
};

// Sets a control up as a 300 x 200 chart whose plot is (40, 20) to (290, 170),
// with "X" from 0 to 100 and "Y" from 0 to 10 numbered in quarters.
void SetUpFixedChart(chart2d::IControl& control);

constexpr int RecordingChartControl::LineHeight(double points)
{
    return static_cast<int>(2.0 * points + 0.5);
}

} // namespace testsupport
