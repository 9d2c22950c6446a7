#pragma once
// What a hideable splitter shows, for the splitter and frame tests.

#include "display/frames/HiderWnd.h"

#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hidertest {

// The home columns (rows) that are shown, in order.
inline std::vector<int> ShownColumns(const CHiderWnd& h)
{
    std::vector<int> shown;
    for (int c = 0; c < h.m_nMaxCols; ++c)
        if (h.IsColumnShown(c))
            shown.push_back(c);
    return shown;
}

inline std::vector<int> ShownRows(const CHiderWnd& h)
{
    std::vector<int> shown;
    for (int r = 0; r < h.m_nMaxRows; ++r)
        if (h.IsRowShown(r))
            shown.push_back(r);
    return shown;
}

// A table of a band's column: its pane and the height of its layout.
struct TablePane {
    std::string name;
    const QWidget* widget;
    int layoutHeight;
};

// From the top every table of `column` (shown, in row order, the charts
// below them) has its layout's height; where the column ends first, that
// table is cut at its edge, with only the column's bars below it, and those
// after it have no height. Returns whether a table was cut.
inline bool ExpectTablesAtLayoutHeights(const CHiderWnd& column, const std::vector<TablePane>& tables)
{
    const QWidget* area = column.GetWidget();
    EXPECT_NE(area, nullptr);
    if (!area)
        return false;
    bool cut = false;
    // The rows after this one, the charts' included.
    int below = static_cast<int>(tables.size());
    for (const TablePane& table : tables) {
        EXPECT_NE(table.widget, nullptr) << table.name;
        EXPECT_GT(table.layoutHeight, 0) << table.name;
        const int height = table.widget ? table.widget->height() : -1;
        if (cut) {
            EXPECT_EQ(height, 0) << table.name;
        } else if (height != table.layoutHeight) {
            cut = true;
            EXPECT_LT(height, table.layoutHeight) << table.name;
            // The layout's own bars between the rows and those of the empty
            // rows below.
            const int bottom = table.widget->mapTo(area, QPoint(0, height)).y();
            const int bars = (column.m_nRows - 1 + below) * column.m_cySplitterGap + 2 * column.m_cyBorder;
            EXPECT_GE(bottom, area->height() - bars) << table.name << " is cut only by the column's edge";
        }
        --below;
    }
    return cut;
}

} // namespace hidertest
