#pragma once
// The controls of a bar laid out in one row, seen as columns for a frame
// narrower than the row: where the row is cut so that only whole controls
// show, and where each control goes when the columns continue on further
// rows. Controls that overlap across form one column and are never parted;
// a label goes with the control it stands close beside.
// Qt-free, so that the rules are tested without a display; CDialogBar
// (platform/ui/DialogBar.h) puts them on screen.

#include "platform/Types.h"

#include <cstddef>
#include <vector>

class CBarFlow {
public:
    struct Control {
        RECT rect{}; // in the row, in pixels
        bool label = false;
    };

    CBarFlow() = default;
    // The controls in any order. A label joins the column beside it that
    // lies at most `labelGap` pixels away, the nearer one (the next on a tie).
    explicit CBarFlow(const std::vector<Control>& controls, int labelGap = 0);

    // True when every control ends within `width`.
    bool Fits(int width) const;
    // Where a row `width` wide is cut so that only whole controls show: the
    // right edge of the last of the leading columns that end within it (0
    // when the first does not).
    int CutAt(int width) const;
    // The narrowest row that holds the widest column after the row's left
    // margin.
    int NarrowestRow() const;

    // Where each control (in the order given) goes when the columns wrap
    // into rows `width` wide and `rowHeight` high: a column that would end
    // past `width` starts the next row, at the left margin of the first.
    struct Wrapped {
        std::vector<POINT> places; // each control's new top left
        int rows = 0;
    };
    Wrapped Wrap(int width, int rowHeight) const;

private:
    struct Column {
        LONG left;
        LONG right;
        bool label;
    };
    std::vector<Control> m_controls;
    std::vector<Column> m_columns;   // left to right
    std::vector<std::size_t> m_column; // the column of each control
};
