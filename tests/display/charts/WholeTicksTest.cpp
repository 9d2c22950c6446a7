#include "display/charts/WholeTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The labels an axis without decimals draws for min to max in `sections`:
// each tick's value printed with "%.0f".
std::vector<std::string> Labels(double min, double max, int sections)
{
    std::vector<std::string> labels;
    for (int i = 0; i <= sections; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", min + i * (max - min) / sections);
        labels.emplace_back(text);
    }
    return labels;
}

TEST(WholeTicks, ShortSpansGetOneSectionPerUnitOthersTheSectionsAsked)
{
    struct Case {
        double min, max;
        int sections;
    };
    const Case cases[] = {
        {1, 1, 4},            // one profile: as the axis draws it
        {0, 0.5, 4},          // less than a unit apart: nothing to keep apart
        {1, 2, 1},            // two profiles
        {1, 4, 3},            // four
        {500, 503, 3},        // a restarted numbering appended
        {0, 2.9999999999, 3}, // a sum that should be whole
        {0, 1.5, 1},
        {0, 3.5, 3},
        {1, 5, 4},          // five: the four asked for
        {1, 6, 4},          // six
        {1, 14, 4},         // fourteen
        {3.048, 33.528, 4}, // a depth scale in feet, shown in metres
        {102, 613, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SectionsForWholeLabels(c.min, c.max, 4), c.sections) << c.min << " to " << c.max;
}

TEST(WholeTicks, LabelsOfWholeSpansDifferAndStayWithinHalfAUnitOfTheirTicks)
{
    for (double first : {1.0, 70001.0, -12.0}) {
        for (int span = 1; span <= 600; ++span) {
            const double last = first + span;
            const int sections = SectionsForWholeLabels(first, last, 4);
            const std::vector<std::string> labels = Labels(first, last, sections);
            EXPECT_EQ(labels.front(), Labels(first, first, 1).front()) << span;
            EXPECT_EQ(labels.back(), Labels(last, last, 1).back()) << span;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const double value = first + static_cast<double>(i) * span / sections;
                EXPECT_LE(std::fabs(std::stod(labels[i]) - value), 0.5) << span << " tick " << i;
                if (i > 0) {
                    EXPECT_NE(labels[i], labels[i - 1]) << first << " + " << span << " tick " << i;
                }
            }
        }
    }
}

} // namespace
