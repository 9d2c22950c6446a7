#pragma once
// What a hideable splitter shows, for the splitter and frame tests.

#include "display/frames/HiderWnd.h"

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

} // namespace hidertest
