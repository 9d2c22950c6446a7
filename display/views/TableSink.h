#pragma once
// Where a table writes what it shows: the text of a control by its id and,
// for the boxes that warn, the colour of that text. The tables' form views
// write into their controls; the tests record what was written.

#include "platform/Types.h"

#include <string>

// A text colour that leaves the control's own.
constexpr COLORREF TABLE_TEXT_DEFAULT = 0xFFFFFFFF;
constexpr COLORREF TABLE_TEXT_ALERT = RGB(255, 0, 0);

class ITableSink {
public:
    virtual ~ITableSink() = default;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual void SetTextColor(int id, COLORREF color) = 0;
};
