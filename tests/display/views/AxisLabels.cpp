#include "tests/display/views/AxisLabels.h"

#include "tests/support/gui/RecordingDC.h"

#include <cmath>
#include <regex>
#include <set>
#include <sstream>

namespace viewtest {

namespace {

bool IsNumber(const std::string& text)
{
    static const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    return std::regex_match(text, number);
}

} // namespace

DrawnAxisLabels DrawAxisLabels(Plotra::IChart& chart)
{
    testsupport::RecordingDC dc;
    chart.PrintPage(&dc, 1, nullptr);
    DrawnAxisLabels drawn;
    const std::vector<testsupport::DrawCall>& calls = dc.Calls();
    if (calls.empty() || !calls.front().clip)
        return drawn;
    const RECT plot = *calls.front().clip;
    drawn.plot = plot;
    for (const testsupport::DrawCall& call : dc.Calls(testsupport::DrawKind::Text)) {
        if (!call.clip || !IsNumber(call.text.text))
            continue;
        const RECT& strip = *call.clip;
        const RECT& box = call.rect;
        // The X values run under the plot and past both its ends; the Y
        // values left of it, past its top and its bottom.
        if (strip.top >= plot.bottom && strip.left < plot.left && strip.right > plot.right)
            drawn.labels[0].emplace_back(call.text.text, (box.left + box.right) / 2);
        else if (strip.right <= plot.left && strip.top < plot.top && strip.bottom > plot.bottom)
            drawn.labels[1].emplace_back(call.text.text, box.top + (box.bottom - box.top) / 2);
    }
    return drawn;
}

std::string LabelFaults(const DrawnAxisLabels& drawn, int orientation, double lo, double hi, bool normal,
                        bool mayRepeat)
{
    static const std::regex whole("0|-?[1-9][0-9]*");
    const RECT& r = drawn.plot;
    const bool x = orientation == 0;
    const double start = x ? r.left : r.top, len = x ? r.right - r.left : r.bottom - r.top;
    // X grows rightward and Y upward when normal: the start edge (left,
    // top) shows lo for a normal X and for a reversed Y.
    const bool loAtStart = x == normal;
    // A label's box centre lies within a pixel of its tick.
    const double slack = 0.5 + 1.5 * std::fabs(hi - lo) / len;
    std::ostringstream faults;
    std::set<std::string> seen;
    for (const auto& [text, pixel] : drawn.labels[orientation]) {
        if (!std::regex_match(text, whole)) {
            faults << "\"" << text << "\" is not a whole number; ";
            continue;
        }
        if (!seen.insert(text).second && !mayRepeat)
            faults << "\"" << text << "\" repeats; ";
        const double fraction = (pixel - start) / len;
        const double value = loAtStart ? lo + fraction * (hi - lo) : hi - fraction * (hi - lo);
        if (std::fabs(std::stod(text) - value) > slack)
            faults << "\"" << text << "\" at pixel " << pixel << " where " << value << " lies; ";
    }
    return faults.str();
}

std::string LabelLine(const DrawnAxisLabels& drawn, int orientation)
{
    std::string line;
    for (const auto& label : drawn.labels[orientation])
        line += (line.empty() ? "" : " ") + label.first;
    return line;
}

} // namespace viewtest
