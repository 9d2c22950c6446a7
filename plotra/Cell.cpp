/*
 * Holds the value of one table cell, either a scalar or an array spread over grid rows and
 * columns, and turns it into text for measuring, drawing, printing and tab-separated export. The
 * typed setters wrap their input in a VARIANT and hand it to SetValue, which may pick a number
 * format and then asks the owner window for a new layout or only a repaint. PlaceCell fixes the
 * rectangle that drawing on screen and Repaint use, so it has to run before either. Draw works in
 * two modes: given an extent it only measures how far the cell reaches, otherwise it paints. Bad
 * values are recognised on the stored number, before the scale is applied.
 */
#include "plotra/Cell.h"

#include "platform/StringTable.h"
#include "platform/TextFormat.h"
#include "platform/ui/DC.h"
#include "plotra/PlotraApp.h"
#include "plotra/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace Plotra {

namespace {

// Marks a cell without a text colour of its own; Draw then leaves the device context's colour
// alone.
constexpr COLORREF kNoColor = 0xFFFFFFFF;
constexpr int kRightBorder = 1;
constexpr int kBottomBorder = 2;
// DT_LEFT and DT_TOP are zero, so a text with none of these bits is left- and top-aligned. The
// mask also keeps other DrawText flags in the alignment from reaching DrawText.
constexpr UINT kAlignmentBits = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;
// The room a text of a plain string cell is measured in.
constexpr LONG kMeasureWidth = 4098;

// A block of elements as the cell reads it: rows from the first stored bound,
// columns from the second; one dimension is one column.
struct Block {
    VARTYPE type = VT_EMPTY;
    ULONGLONG rows = 0;
    ULONGLONG columns = 0;
    const void* data = nullptr;
};

bool IsArray(const VARIANT& v) { return (v.vt & VT_ARRAY) != 0; }

// False for an element type the cell does not show, or an array whose
// elements are not what its type says.
bool BlockOf(const VARIANT& v, Block& block)
{
    if (!IsArray(v) || !v.parray || v.parray->cDims < 1)
        return false;
    const SAFEARRAY* array = v.parray;
    block.type = v.vt & VT_TYPEMASK;
    const ULONG size = SafeArrayElementSize(block.type);
    if (size == 0 || array->cbElements != size)
        return false;
    // SafeArrayCreate stores the bounds in reverse. An array created with {columns, rows}, as
    // SetArray does, therefore has its rows in stored[0] and its columns in stored[1], and the
    // elements of one row lie next to each other.
    const SAFEARRAYBOUND* stored = array->rgsabound;
    block.rows = stored[0].cElements;
    block.columns = array->cDims >= 2 ? stored[1].cElements : 1;
    block.data = array->pvData;
    // A block without elements may have null data, because no element of it is ever read.
    return block.rows * block.columns == 0 || block.data;
}

// Dimensions and element counts, for telling whether a new value changes
// the cell's shape.
bool SameShape(const VARIANT& a, const VARIANT& b)
{
    // Going from empty to filled, or from scalar to array, counts as a new shape. Two scalars have
    // the same shape whatever their types, so replacing a number with a text only repaints.
    if ((a.vt == VT_EMPTY) != (b.vt == VT_EMPTY) || IsArray(a) != IsArray(b))
        return false;
    if (!IsArray(a))
        return true;
    const UINT dims = SafeArrayGetDim(a.parray);
    if (dims != SafeArrayGetDim(b.parray))
        return false;
    for (UINT d = 0; d < dims; ++d)
        if (a.parray->rgsabound[d].cElements != b.parray->rgsabound[d].cElements)
            return false;
    return true;
}

// A double truncated toward zero to 32 bits, as the processor does: a value
// out of range (or not a number) becomes the lowest integer.
LONG TruncateToLong(double value)
{
    // The bounds are exclusive and one beyond the range below, so -2147483648.5 passes and
    // truncates to -2147483648. The test is written negated because comparisons with not-a-number
    // are false, which sends it to the lowest integer too.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

// The stored length is used instead of a terminator, so embedded zero characters survive; a null
// BSTR is an empty text.
std::string BstrText(BSTR text) { return text ? std::string(text, SysStringLen(text)) : std::string(); }

// The library's own text for a bad value, whichever module is current.
const std::string& BadText()
{
    // Loaded once, on first use, and kept. The module state is switched only until the lambda
    // returns.
    static const std::string text = [] {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return LoadStringText(IDS_BAD);
    }();
    return text;
}

// A cell far down or right of a big table lies beyond the int range; its
// edges stop a quarter of the way there, so that adding a cell's size or
// margin to them still fits.
constexpr long long kFarEdge = std::numeric_limits<LONG>::max() / 4;
// The arguments are 64-bit so that products of positions and grid sizes are formed in full before
// they are clamped to 536870911 on either side.
LONG Edge(long long v) { return static_cast<LONG>(std::clamp(v, -kFarEdge, kFarEdge)); }

RECT Shrunk(RECT r, long long dx, long long dy)
{
    return RECT{Edge(r.left + dx), Edge(r.top + dy), Edge(r.right - dx), Edge(r.bottom - dy)};
}

} // namespace

// Guards FormatText, which gets exactly one double: a format with any other conversion would read
// an argument that was not passed. "%8.2f %%" is accepted, since "%%" takes no argument; "%d",
// "%*f" and "%f %f" are refused.
bool IsOneDoubleFormat(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (*p && std::strchr("-+ #0'", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == 'l')
            ++p;
        // The test for the end comes first because strchr also finds the terminating zero. It
        // makes a trailing "%" fail here, before the loop could step past the end of the string.
        if (!*p || !std::strchr("fFeEgGaA", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

CCell::CCell(_IWnd* owner, int column, int row, int columnSpan, int rowSpan, int kind)
    : m_pOwner(owner), m_nKind(kind), m_nColumn(column), m_nRow(row), m_nColumnSpan(columnSpan),
      m_nRowSpan(rowSpan), m_nAlignment(kind == CELL_DATA ? (DT_RIGHT | DT_VCENTER) : (DT_CENTER | DT_VCENTER))
{
}

CCell::~CCell()
{
    // VariantClear refuses an array that is still locked; the cell then forgets the value instead
    // of holding on to it.
    if (FAILED(VariantClear(&m_value)))
        VariantInit(&m_value);
}

void CCell::Relayout()
{
    if (m_pOwner)
        m_pOwner->InvalidateLayout();
}

void CCell::Repaint()
{
    if (m_pOwner)
        m_pOwner->InvalidateRect(&m_rect);
}

void CCell::Clear()
{
    VARIANT empty;
    SetValue(&empty, true);
}

// With takeOwnership the VARIANT is taken over bit by bit, including its string or array, so the
// caller must not clear it afterwards. Without it a deep copy is made first, and if that fails the
// old value stays.
void CCell::SetValue(VARIANT* value, bool takeOwnership)
{
    if (!value)
        return;
    // Compared now, because the old value is released further down.
    const bool sameShape = SameShape(*value, m_value);
    // While the width is 0 the element type chooses the format. VT_TYPEMASK drops the array bit,
    // so an array of doubles gets the same 15 wide "%.5f" as a single double. Once a width is set,
    // later values keep the format even if their type differs.
    if (m_nFormatWidth == 0) {
        switch (value->vt & VT_TYPEMASK) {
        case VT_I2:
            SetNumberFormat(5, 0);
            break;
        case VT_I4:
            SetNumberFormat(10, 0);
            break;
        case VT_R8:
            SetNumberFormat(15, 5);
            break;
        case VT_UI1:
            SetNumberFormat(2, 0);
            break;
        default:
            break;
        }
    }
    if (takeOwnership) {
        if (FAILED(VariantClear(&m_value)))
            VariantInit(&m_value);
        m_value = *value;
    } else {
        VARIANT copy;
        if (FAILED(VariantCopy(&copy, value)))
            return;
        if (FAILED(VariantClear(&m_value)))
            VariantInit(&m_value);
        m_value = copy;
    }
    if (sameShape)
        Repaint();
    else
        Relayout();
}

// Values are read row by row, columns * rows of them; null values fill the array with zeros. An
// array of the same type and size is overwritten in place, which saves an allocation and needs
// only a repaint. Otherwise a new array is built and passed to SetValue.
template <class T>
bool CCell::SetArray(VARTYPE type, const T* values, int columns, int rows)
{
    if (columns < 0 || rows < 0)
        return false;
    SAFEARRAY* array = nullptr;
    const SAFEARRAY* current = m_value.parray;
    const bool reused = m_value.vt == (VT_ARRAY | type) && current && current->cDims == 2 &&
                        current->cbElements == sizeof(T) && current->rgsabound[0].cElements == ULONG(rows) &&
                        current->rgsabound[1].cElements == ULONG(columns);
    if (reused) {
        array = m_value.parray;
    } else {
        const SAFEARRAYBOUND bounds[2] = {{ULONG(columns), 1}, {ULONG(rows), 1}};
        array = SafeArrayCreate(type, 2, bounds);
        if (!array)
            return false;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        // A reused array still belongs to m_value, so only a newly created one is destroyed.
        if (!reused)
            SafeArrayDestroy(array);
        return false;
    }
    const std::size_t count = std::size_t(columns) * std::size_t(rows);
    if (count > 0 && values)
        std::memcpy(data, values, count * sizeof(T));
    else if (count > 0)
        std::memset(data, 0, count * sizeof(T));
    // The lock has to be released before the array becomes the cell's value, as VariantClear would
    // refuse to free a locked one later.
    SafeArrayUnaccessData(array);
    if (reused) {
        Repaint();
        return true;
    }
    VARIANT value;
    value.vt = VT_ARRAY | type;
    value.parray = array;
    SetValue(&value, true);
    return true;
}

bool CCell::SetDoubleArray(const double* values, int columns, int rows)
{
    return SetArray(VT_R8, values, columns, rows);
}

bool CCell::SetLongArray(const LONG* values, int columns, int rows) { return SetArray(VT_I4, values, columns, rows); }

bool CCell::SetShortArray(const SHORT* values, int columns, int rows)
{
    return SetArray(VT_I2, values, columns, rows);
}

bool CCell::SetByteArray(const BYTE* values, int columns, int rows) { return SetArray(VT_UI1, values, columns, rows); }

void CCell::SetStrings(const char* const* texts, int columns, int rows)
{
    if (columns < 0 || rows < 0)
        return;
    const SAFEARRAYBOUND bounds[2] = {{ULONG(columns), 1}, {ULONG(rows), 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 2, bounds);
    if (!array)
        return;
    if (texts) {
        // A text that cannot be copied stays an empty element.
        BSTR* elements = static_cast<BSTR*>(array->pvData);
        // The array owns these strings from here on and frees them when it is destroyed. A null
        // text gives a null element, which is shown as empty.
        for (std::size_t i = 0, n = std::size_t(columns) * std::size_t(rows); i < n; ++i)
            elements[i] = SysAllocString(texts[i]);
    }
    VARIANT value;
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    SetValue(&value, true);
}

void CCell::SetString(const char* text)
{
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    SetValue(&value, true);
}

void CCell::SetDouble(double number)
{
    VARIANT value;
    value.vt = VT_R8;
    value.dblVal = number;
    SetValue(&value, true);
}

// Stores a caller's printf format after checking it, so that NumberText can use it unchecked.
// Decimals of -1 mark such a format, and Measure then estimates the width from the average
// character.
void CCell::SetFormat(int width, const char* format)
{
    if (!IsOneDoubleFormat(format))
        return;
    if (width == m_nFormatWidth && m_nDecimals == -1 && m_strFormat == format)
        return;
    m_nFormatWidth = width;
    m_nDecimals = -1;
    m_strFormat = format;
    Relayout();
}

// The width never enters the format string; only Measure uses it. Negative decimals are refused
// because -1 is the mark of SetFormat. Decimals of 2 give "%.2f".
void CCell::SetNumberFormat(int width, int decimals)
{
    if (decimals < 0 || (width == m_nFormatWidth && decimals == m_nDecimals))
        return;
    m_nFormatWidth = width;
    m_nDecimals = decimals;
    m_strFormat = decimals == 0 ? std::string("%.f") : FormatText("%%.%df", decimals);
    Relayout();
}

void CCell::SetAlignment(int horizontal, int vertical)
{
    const int alignment = horizontal | vertical;
    if (alignment == m_nAlignment)
        return;
    m_nAlignment = alignment;
    Repaint();
}

void CCell::SetBorders(bool right, bool bottom)
{
    const int borders = (right ? kRightBorder : 0) | (bottom ? kBottomBorder : 0);
    if (borders == m_nBorders)
        return;
    m_nBorders = borders;
    Repaint();
}

void CCell::SetBadValue(double value)
{
    if (value == m_dBadValue)
        return;
    m_dBadValue = value;
    Relayout();
}

// The scale changes the texts and with them the extent Draw reports, so a repaint would not be
// enough.
void CCell::SetScale(double scale)
{
    if (scale == m_dScale)
        return;
    m_dScale = scale;
    Relayout();
}

void CCell::SetColor(COLORREF color)
{
    if (color == m_color)
        return;
    m_color = color;
    Relayout();
}

// Window and menu text are replaced together or not at all.
void CCell::SetNotify(HWND window, const char* menuText)
{
    if (!IsWindow(window) || !menuText)
        return;
    m_hNotify = window;
    m_strMenuText = menuText;
}

void CCell::NotifyProperties()
{
    // The window may have been destroyed since SetNotify, hence the second test. The message is
    // posted, so this returns before it is handled, and the cell must still exist by then. The
    // cast to ICell comes first because the receiver gets a bare address, and a base class may lie
    // at another address than the cell.
    if (IsWindow(m_hNotify))
        PostMessage(m_hNotify, WM_CELL_PROPERTIES, 0, reinterpret_cast<LPARAM>(static_cast<ICell*>(this)));
}

// Turns grid positions into client coordinates. With origin (10, 20), a 50 by 18 grid, column 2,
// row 3 and a span of 2 by 1, the rectangle is left 10 + 100 = 110, top 20 + 54 = 74, right 210
// and bottom 92.
void CCell::PlaceCell(POINT origin, SIZE grid)
{
    m_rect.left = Edge(origin.x + static_cast<long long>(m_nColumn) * grid.cx);
    m_rect.top = Edge(origin.y + static_cast<long long>(m_nRow) * grid.cy);
    m_rect.right = Edge(m_rect.left + static_cast<long long>(m_nColumnSpan) * grid.cx);
    m_rect.bottom = Edge(m_rect.top + static_cast<long long>(m_nRowSpan) * grid.cy);
}

std::string CCell::NumberText(double value) const
{
    // The format was checked to take one double.
    return FormatText(m_strFormat.c_str(), value * m_dScale);
}

// False means there is nothing to show: an empty cell, an array, or a value that does not convert
// to a number. A string is returned as it is, without a bad-value test.
bool CCell::ScalarText(std::string& text, bool& bad) const
{
    bad = false;
    if (m_value.vt == VT_EMPTY || IsArray(m_value))
        return false;
    if (m_value.vt == VT_BSTR) {
        text = BstrText(m_value.bstrVal);
        return true;
    }
    VARIANT number;
    if (FAILED(VariantChangeType(&number, &m_value, 0, VT_R8)))
        return false;
    bad = number.dblVal == m_dBadValue;
    text = bad ? BadText() : NumberText(number.dblVal);
    return true;
}

namespace {

// The text of element `index` of a block, by the element type's own test
// for the bad value.
std::string ElementText(const Block& block, std::size_t index, double badValue, bool& bad,
                        const std::function<std::string(double)>& format)
{
    bad = false;
    const auto shown = [&](bool isBad, double value) {
        bad = isBad;
        return isBad ? BadText() : format(value);
    };
    switch (block.type) {
    case VT_R8: {
        const double v = static_cast<const double*>(block.data)[index];
        // The bad value is compared at full precision, but the number is narrowed to float for
        // display, as for VT_I4 below. With a scale of 1 and no decimals, 123456789 in an array
        // shows as 123456792, while ScalarText keeps all digits.
        return shown(v == badValue, static_cast<double>(static_cast<float>(v)));
    }
    case VT_R4: {
        const float v = static_cast<const float*>(block.data)[index];
        return shown(v == static_cast<float>(badValue), v);
    }
    case VT_I4: {
        const LONG v = static_cast<const LONG*>(block.data)[index];
        return shown(v == TruncateToLong(badValue), static_cast<double>(static_cast<float>(v)));
    }
    case VT_I2: {
        const SHORT v = static_cast<const SHORT*>(block.data)[index];
        // The bad value is cut to the element's width before comparing, so 40000 matches the short
        // -25536. In the same way a bad value of -1 matches the byte 255 below.
        return shown(v == static_cast<SHORT>(TruncateToLong(badValue) & 0xFFFF), v);
    }
    case VT_UI1: {
        const BYTE v = static_cast<const BYTE*>(block.data)[index];
        return shown(v == static_cast<BYTE>(TruncateToLong(badValue) & 0xFF), v);
    }
    case VT_BSTR:
        return BstrText(static_cast<const BSTR*>(block.data)[index]);
    default:
        return {};
    }
}

} // namespace

// The width returned is for one grid column. A format width takes precedence over the content, so
// texts and empty cells with a format also reserve that room.
SIZE CCell::Measure(CDC* dc) const
{
    SIZE size;
    if (m_value.vt != VT_EMPTY && m_value.vt != VT_BSTR && !IsArray(m_value)) {
        VARIANT number;
        if (FAILED(VariantChangeType(&number, &m_value, 0, VT_R8)))
            return size;
    }
    if (m_nFormatWidth > 0 && m_nDecimals == -1) {
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        size = SIZE{m_nFormatWidth * tm.tmAveCharWidth, tm.tmHeight};
    } else if (m_nFormatWidth > 0) {
        // Stands for the widest number: a width of 5 with 2 decimals measures "99999-.", five
        // digits plus the sign and the decimal point.
        const std::string widest = std::string(static_cast<std::size_t>(m_nFormatWidth), '9') + "-" +
                                   (m_nDecimals != 0 ? "." : "");
        size = dc->GetTextExtent(widest);
    } else if (m_value.vt == VT_BSTR) {
        RECT r{0, 0, kMeasureWidth, 0};
        dc->DrawText(BstrText(m_value.bstrVal), &r,
                     DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | (UINT(m_nAlignment) & kAlignmentBits));
        size = SIZE{r.right - r.left, r.bottom - r.top};
    }
    // A scalar shares its width among the columns it spans, so 120 over 3 columns asks for 40
    // each. An array has one element per grid column and is not divided.
    if (!IsArray(m_value))
        size.cx /= m_nColumnSpan;
    return size;
}

// Draws the text when extent is null; otherwise draws nothing and only enlarges extent to the
// text's right and bottom edges.
void CCell::DrawCellText(CDC* dc, const std::string& text, bool bad, RECT rect, SIZE* extent) const
{
    if (text.empty())
        return;
    const UINT alignment = UINT(m_nAlignment) & kAlignmentBits;
    if (extent) {
        RECT measured = rect;
        dc->DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | alignment);
        const LONG width = measured.right - measured.left, height = measured.bottom - measured.top;
        // Left- and top-aligned texts reach as far as they are long, so that
        // no text lies outside the area that scrolls.
        const LONG right = (alignment & DT_CENTER) ? rect.left + (rect.right - rect.left - width) / 2 + width
                           : (alignment & DT_RIGHT) ? rect.right
                                                    : rect.left + width;
        const LONG bottom = (alignment & DT_VCENTER) ? rect.top + (rect.bottom - rect.top - height) / 2 + height
                            : (alignment & DT_BOTTOM) ? rect.bottom
                                                      : rect.top + height;
        extent->cx = std::max(extent->cx, right);
        extent->cy = std::max(extent->cy, bottom);
        return;
    }
    COLORREF previous = 0;
    if (bad)
        previous = dc->SetTextColor(IsMonochromeDC(dc) ? RGB(0, 0, 0) : m_badColor);
    dc->DrawText(text, &rect, DT_SINGLELINE | DT_NOPREFIX | alignment);
    if (bad)
        dc->SetTextColor(previous);
}

void CCell::Draw(CDC* dc, POINT origin, SIZE grid, int margin, int firstRow, int lastRow, SIZE* extent) const
{
    RECT area = m_rect;
    // Rows of the cell drawn, from the cell's own first row.
    long long firstCovered = 0;
    long long covered = m_nRowSpan;
    // A printed page shows only rows firstRow to lastRow, so the area is worked out afresh and
    // m_rect keeps its screen position. A cell on rows 2 to 11 and a page of rows 5 to 20 give
    // from 5, to 11, firstCovered 3 and covered 7, starting at the top of the page's grid.
    if (dc->IsPrinting()) {
        const long long from = std::max<long long>(m_nRow, firstRow);
        const long long to = std::min<long long>(static_cast<long long>(m_nRow) + m_nRowSpan - 1, lastRow);
        if (from > to)
            return;
        firstCovered = from - m_nRow;
        covered = to - from + 1;
        area.left = Edge(origin.x + static_cast<long long>(m_nColumn) * grid.cx);
        area.top = Edge(origin.y + (from - firstRow) * grid.cy);
        area.right = Edge(area.left + static_cast<long long>(m_nColumnSpan) * grid.cx);
        area.bottom = Edge(area.top + covered * grid.cy);
    }

    // A bordered cell reaches one pixel past its edges, where the lines end, and its texts are not
    // measured.
    if (extent && m_nBorders != 0) {
        extent->cx = std::max(extent->cx, area.right + 1);
        extent->cy = std::max(extent->cy, area.bottom + 1);
        return;
    }
    if (!extent) {
        if (m_nBorders & kRightBorder) {
            dc->MoveTo(area.right, area.top);
            // LineTo leaves out its end point, so the extra pixel closes the corner where both
            // borders meet.
            dc->LineTo(area.right, area.bottom + 1);
        }
        if (m_nBorders & kBottomBorder) {
            dc->MoveTo(area.left, area.bottom);
            dc->LineTo(area.right + 1, area.bottom);
        }
    }
    // Checked after the borders, so that an empty cell still gets them.
    if (m_value.vt == VT_EMPTY)
        return;

    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const bool ownColor = m_color != kNoColor && !IsMonochromeDC(dc);
    const COLORREF previousColor = ownColor ? dc->SetTextColor(m_color) : 0;
    if (!IsArray(m_value)) {
        std::string text;
        bool bad = false;
        if (ScalarText(text, bad))
            DrawCellText(dc, text, bad,
                         Shrunk(area, static_cast<long long>(margin) * m_nColumnSpan,
                                static_cast<long long>(margin) * m_nRowSpan),
                         extent);
    } else if (Block block; BlockOf(m_value, block)) {
        const auto format = [this](double v) { return NumberText(v); };
        // Stops at the end of the covered rows or of the block, whichever comes first. The index i
        // counts from the cell's own first row, so a cell continued on a later page goes on with
        // the right elements, while top counts from the first row drawn.
        const long long rowsDrawn = std::min<long long>(firstCovered + covered, block.rows);
        for (long long i = firstCovered; i < rowsDrawn; ++i) {
            const LONG top = Edge(area.top + (i - firstCovered) * grid.cy);
            for (ULONGLONG j = 0; j < block.columns; ++j) {
                const LONG left = Edge(area.left + static_cast<long long>(j) * grid.cx);
                bool bad = false;
                const std::string text = ElementText(block, static_cast<std::size_t>(i * block.columns + j),
                                                     m_dBadValue, bad, format);
                DrawCellText(dc, text, bad, Shrunk(RECT{left, top, left + grid.cx, top + grid.cy}, margin, margin),
                             extent);
            }
        }
    }
    if (ownColor)
        dc->SetTextColor(previousColor);
    dc->SetBkMode(previousMode);
}

// Appends the cell to the lines of its rows, with a tab after each value. Lines carry no column
// positions, so cells sharing a row have to be exported from left to right.
void CCell::Export(std::vector<std::string>& lines) const
{
    const auto line = [&lines](std::size_t row) -> std::string& {
        if (lines.size() <= row)
            lines.resize(row + 1);
        return lines[row];
    };
    // The row is used as an index and must not be negative; missing lines are added as needed.
    const std::size_t row = static_cast<std::size_t>(m_nRow);
    if (m_value.vt == VT_EMPTY) {
        // The lone tab keeps the values to the right in their columns.
        line(row) += '\t';
        return;
    }
    if (!IsArray(m_value)) {
        std::string text;
        bool bad = false;
        if (ScalarText(text, bad))
            line(row) += text + '\t';
        return;
    }
    Block block;
    if (!BlockOf(m_value, block))
        return;
    const auto format = [this](double v) { return NumberText(v); };
    for (ULONGLONG i = 0; i < block.rows; ++i) {
        // This reference holds only until the next call of line, which may resize the vector and
        // move the strings, so it is fetched anew for each row.
        std::string& text = line(row + static_cast<std::size_t>(i));
        for (ULONGLONG j = 0; j < block.columns; ++j) {
            bool bad = false;
            text += ElementText(block, static_cast<std::size_t>(i * block.columns + j), m_dBadValue, bad, format);
            text += '\t';
        }
    }
}

} // namespace Plotra
