// The tabular window's table model with a fake owner window, drawn on the
// recording device context: a 10 point font on it is 13 pixels high, 7 wide
// a character.

#include "plotra/Table.h"

#include "platform/ui/DC.h"
#include "plotra/Resource.h"
#include "tests/support/RecordingMessageTarget.h"
#include "tests/support/gui/RecordingDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Plotra::CCell;
using Plotra::CELL_DATA;
using Plotra::CELL_LABEL;
using Plotra::CTable;
using testsupport::DrawCall;
using testsupport::DrawKind;
using testsupport::RecordingDC;

// The window a table reports to: what it was asked for.
class FakeOwner : public Plotra::_IWnd {
public:
    // Requests are only counted, not acted on: no cell is measured or placed until a test calls
    // LayOut itself.
    void InvalidateLayout() override { ++relayouts; }
    // A null rectangle is kept as an all-zero RECT, so the request still counts as one entry and
    // differs from the rectangle of a cell that has been placed.
    void InvalidateRect(const RECT* rect) override { repaints.push_back(rect ? *rect : RECT{}); }
    void SaveLastPropertyPage(int) override {}
    // Drops what setup and earlier steps caused, so that the counts checked next belong to the
    // calls made after it.
    void Forget()
    {
        relayouts = 0;
        repaints.clear();
    }

    int relayouts = 0;
    std::vector<RECT> repaints;
};

// A cell's grid position as a plain value. The defaulted comparison looks at all four members, so
// whole vectors of positions can be checked in one expectation.
struct Placed {
    int column, row, columnSpan, rowSpan;
    bool operator==(const Placed&) const = default;
};

// GoogleTest picks this operator up to print a failed comparison as "(1,2 spans 2,1)" instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Placed& p)
{
    return os << "(" << p.column << "," << p.row << " spans " << p.columnSpan << "," << p.rowSpan << ")";
}

// The cell must not be null and must be a CCell, since the downcast is unchecked. AddCell gives
// null for a refused span, so only cells known to be added may come here.
Placed PlaceOf(Plotra::ICell* cell)
{
    auto* c = static_cast<CCell*>(cell);
    return Placed{c->GetColumn(), c->GetRow(), c->GetColumnSpan(), c->GetRowSpan()};
}

class TableTest : public testing::Test {
protected:
    // The table reports to m_owner through this pointer for as long as it lives. That is why
    // m_owner is declared before m_table: it is built first and destroyed last.
    TableTest() : m_table(&m_owner)
    {
        // The size is in tenths of a point, so 100 is the 10 point font. The data font is the same
        // LOGFONT with only the weight changed, which keeps both at 13 pixels high and every
        // expected row at 13 + 4 = 17.
        m_label.CreatePointFont(100, "Arial", &m_dc);
        LOGFONT bold;
        m_label.GetLogFont(&bold);
        bold.lfWeight = FW_BOLD;
        m_data.CreateFontIndirect(&bold);
    }

    // The result is null where AddCell refuses the span, so tests that chain a setter onto it must
    // pass spans of one or more.
    CCell* Add(int columnSpan, int rowSpan, int kind = CELL_DATA)
    {
        return static_cast<CCell*>(m_table.AddCell(columnSpan, rowSpan, kind));
    }
    // What a relayout does: measure, place every cell from the origin.
    SIZE LayOut()
    {
        // Measuring comes first because its result is the size of one grid position, which
        // PlaceCells needs to turn columns and rows into pixels. A cell's GetRect is of use only
        // after both.
        const SIZE grid = m_table.MeasureCellSize(&m_dc, &m_label, &m_data);
        m_table.PlaceCells(POINT{0, 0}, grid);
        return grid;
    }
    // Sets black as the context's own colour, so a text in another colour must have got it from
    // its cell. Clearing comes after that and before drawing, so the calls returned hold nothing
    // from measuring or an earlier pass. The null last argument asks for drawing rather than for
    // the extent. The context must be a RecordingDC, as the cast is unchecked.
    std::vector<DrawCall> Draw(CDC& dc, SIZE grid, int firstRow = 0, int lastRow = std::numeric_limits<int>::max())
    {
        dc.SetTextColor(RGB(0, 0, 0));
        auto& recording = static_cast<RecordingDC&>(dc);
        recording.Clear();
        m_table.DrawCells(&dc, POINT{0, 0}, grid, &m_label, &m_data, firstRow, lastRow, nullptr);
        return recording.Calls();
    }
    // Checks on each export that the returned count agrees with the lines filled in, so the tests
    // need to compare the lines only.
    std::vector<std::string> Export()
    {
        std::vector<std::string> lines;
        const int count = m_table.ExportText(lines);
        EXPECT_EQ(count, static_cast<int>(lines.size()));
        return lines;
    }

    FakeOwner m_owner;
    CTable m_table;
    RecordingDC m_dc;
    ::CFont m_label;
    ::CFont m_data;
};

TEST_F(TableTest, CellsGoInReadingOrderRightOfCellsThatSpanDownIntoTheRow)
{
    // The cell two rows high takes column 0 of rows 1 and 2. In row 2 the next cell therefore
    // starts at column 1, and the one two columns wide at column 2, reaching past the three
    // columns of the first row.
    std::vector<Placed> placed;
    for (int i = 0; i < 3; ++i)
        placed.push_back(PlaceOf(Add(1, 1)));
    m_table.NewRow();
    placed.push_back(PlaceOf(Add(1, 2)));
    m_table.NewRow();
    placed.push_back(PlaceOf(Add(1, 1)));
    placed.push_back(PlaceOf(Add(2, 1)));
    EXPECT_EQ(placed, (std::vector<Placed>{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 2}, {1, 2, 1, 1},
                                           {2, 2, 2, 1}}));
    EXPECT_EQ(m_table.GetRowCount(), 3);
    EXPECT_EQ(m_owner.relayouts, 0) << "placing alone asks for no layout";

    // A new row always advances, also twice in a row with nothing between.
    m_table.NewRow();
    // The flow stood in row 2, so two calls lead to row 4 and row 3 stays empty.
    m_table.NewRow();
    EXPECT_EQ(PlaceOf(Add(1, 1)), (Placed{0, 4, 1, 1}));

    // A row that spanning cells cover whole is skipped when none is free.
    m_table.RemoveAll();
    // Emptying asks for a layout by itself, unlike adding cells, which left the count at 0 above.
    EXPECT_EQ(m_owner.relayouts, 1);
    EXPECT_EQ(m_table.GetCellCount(), 0);
    // Two columns by three rows cover rows 0 to 2. NewRow leads to row 1, where both columns are
    // taken, as they are in row 2, so the next cell lands in row 3.
    Add(2, 3);
    m_table.NewRow();
    EXPECT_EQ(PlaceOf(Add(1, 1)), (Placed{0, 3, 1, 1}));
}

TEST_F(TableTest, ASpanBelowOneIsRefusedAndMeasuringStaysSound)
{
    Add(1, 1)->SetString("ok");
    for (const auto& [columns, rows] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 1}, std::pair{1, -1}})
        EXPECT_EQ(m_table.AddCell(columns, rows, CELL_DATA), nullptr) << columns << "," << rows;
    // The next free column is 1, and 1 plus the largest int does not fit an int.
    EXPECT_EQ(m_table.AddCell(std::numeric_limits<int>::max(), 1, CELL_DATA), nullptr) << "past the last column";
    EXPECT_EQ(m_table.GetCellCount(), 1);
    EXPECT_EQ(PlaceOf(Add(1, 1)), (Placed{1, 0, 1, 1})) << "the flow did not move";
    // Two characters of 7 pixels and a margin of 2 on each side give 18; the height is 13 + 4 =
    // 17. The second cell is empty and adds nothing.
    EXPECT_EQ(LayOut(), (SIZE{2 * 7 + 4, 13 + 4}));
    EXPECT_EQ(m_table.GetRowCount(), 1);
    EXPECT_EQ(m_table.GetCell(2), nullptr);
    EXPECT_EQ(m_table.GetCell(-1), nullptr);
}

// Pixel edges of cells far right or down are taken in 64 bits: they stop
// well inside the int range instead of wrapping, and drawing them adds
// nothing past it.
TEST_F(TableTest, CellsBeyondTheIntRangeOfPixelsStopAtAFarEdge)
{
    CCell* first = Add(1, 1);
    first->SetString("first");
    CCell* wide = Add(3, 3);
    wide->SetString("wide");
    const double block[] = {1.0, 2.0, 3.0, 4.0};
    CCell* far = Add(1, 1);
    ASSERT_TRUE(far->SetDoubleArray(block, 2, 2));
    // The columns before it are 1 + 3, so it starts at column 4, the fifth.
    ASSERT_EQ(far->GetColumn(), 4);
    // Half a billion pixels a cell: the fifth column starts at 2^31.
    const SIZE grid{1 << 29, 1 << 29};
    m_table.PlaceCells(POINT{0, 0}, grid);
    // With a 32-bit LONG this is 2^29 - 1, one less than a single cell's width. So even the first
    // cell's right edge is cut, and the cells behind it have their left and right edges at the
    // same place.
    const LONG edge = std::numeric_limits<LONG>::max() / 4;
    EXPECT_EQ(first->GetRect(), (RECT{0, 0, edge, edge}));
    EXPECT_EQ(wide->GetRect(), (RECT{edge, 0, edge, edge}));
    EXPECT_EQ(far->GetRect(), (RECT{edge, 0, edge, edge}));
    RecordingDC printer(testsupport::RecordingScreenCaps(), true);
    // Rows 0 to 2 are all that the tallest cell covers. The calls recorded are not looked at: the
    // pass only has to get through the far coordinates, and the extent below is what is checked.
    Draw(printer, grid, 0, 2);
    SIZE extent{};
    m_table.DrawCells(&m_dc, POINT{0, 0}, grid, &m_label, &m_data, 0, 2, &extent);
    EXPECT_LE(extent.cx, edge + 1);
}

TEST_F(TableTest, TheFirstNumberChoosesTheFormatByItsType)
{
    struct Case {
        VARTYPE vt;
        int width, decimals;
        const char* format;
    };
    // For an array the element type decides, so VT_ARRAY | VT_I2 gets the same width as VT_I2. A
    // width of 0 stands for a type that chooses no format here.
    const Case cases[] = {
        {VT_I2, 5, 0, "%.f"},
        {VT_I4, 10, 0, "%.f"},
        {VT_R8, 15, 5, "%.5f"},
        {VT_UI1, 2, 0, "%.f"},
        {VT_ARRAY | VT_I2, 5, 0, "%.f"},
        {VT_R4, 0, 0, "%.f"},
        {VT_BSTR, 0, 0, "%.f"},
    };
    for (const Case& c : cases) {
        CCell* cell = Add(1, 1);
        VARIANT v;
        v.vt = c.vt;
        if (c.vt & VT_ARRAY)
            v.parray = SafeArrayCreateVector(VT_I2, 1, 2);
        // True hands the value over, so the array made above belongs to the cell and is not
        // destroyed here.
        cell->SetValue(&v, true);
        EXPECT_EQ(cell->GetFormatWidth(), c.width) << c.vt;
        EXPECT_EQ(cell->GetDecimals(), c.decimals) << c.vt;
        EXPECT_EQ(cell->GetFormat(), c.format) << c.vt;
        // Only the first number: the width stays once it is set.
        cell->SetDouble(1.0);
        // Where the first value left the width at 0, the double just set is the first number to
        // choose one, so those cases are left out.
        if (c.width != 0) {
            EXPECT_EQ(cell->GetFormatWidth(), c.width) << c.vt;
        }
    }

    CCell* data = Add(1, 1);
    data->SetDouble(2.5);
    EXPECT_EQ(data->GetFormatWidth(), 15);
    EXPECT_EQ(data->GetAlignment(), DT_RIGHT | DT_VCENTER);
    EXPECT_EQ(Add(1, 1, CELL_LABEL)->GetAlignment(), DT_CENTER | DT_VCENTER);

    CCell* free = Add(1, 1);
    free->SetFormat(8, "%+.2e m");
    // A format given as text has no number of decimals to report, hence -1.
    EXPECT_EQ(free->GetDecimals(), -1);
    // A format is used with a single double, so it needs exactly one conversion that takes one.
    // "%s", "%d" and "%Lf" expect another type, "%*f" and the pair want a further argument, "%n"
    // writes through a pointer, and "plain" and "%.2" convert nothing. A refused format leaves the
    // last good one in place.
    for (const char* refused : {"%s", "%d", "%.1f %.1f", "%*f", "%n", "plain", "%Lf", "%.2", static_cast<const char*>(nullptr)}) {
        free->SetFormat(3, refused);
        EXPECT_EQ(free->GetFormat(), "%+.2e m") << (refused ? refused : "null");
    }
    // "%%" prints a percent sign and takes no argument, so one conversion is left and the format
    // is accepted.
    free->SetFormat(8, "%%%.1f");
    EXPECT_EQ(free->GetFormat(), "%%%.1f");
    free->SetNumberFormat(4, -1);
    EXPECT_EQ(free->GetFormat(), "%%%.1f") << "negative decimals are refused";
    free->SetNumberFormat(4, 2);
    EXPECT_EQ(free->GetFormat(), "%.2f");
}

TEST_F(TableTest, SettersAskForALayoutOrARepaintOnlyWhenSomethingChanged)
{
    CCell* cell = Add(1, 1);
    // A format and a layout first give the cell a real rectangle, against which the repaints below
    // are compared.
    cell->SetNumberFormat(6, 1);
    LayOut();
    const RECT rect = cell->GetRect();
    m_owner.Forget();

    // Same again: nothing at all.
    cell->SetNumberFormat(6, 1);
    // 2 and 4 are DT_RIGHT and DT_VCENTER, which a data cell starts with. The values in the calls
    // that follow are likewise those already in force, so none of them counts as a change.
    cell->SetAlignment(2, 4);
    cell->SetBorders(false, false);
    cell->SetBadValue(-32768.0);
    cell->SetScale(1.0);
    cell->SetColor(0xFFFFFFFF);
    m_table.SetCellMargin(2);
    EXPECT_EQ(m_owner.relayouts, 0);
    EXPECT_TRUE(m_owner.repaints.empty());

    cell->SetAlignment(0, 0);
    cell->SetBorders(true, false);
    EXPECT_EQ(m_owner.relayouts, 0);
    // Alignment and borders leave the grid size alone, so each change repaints the cell's own
    // rectangle, once per call and not merged.
    EXPECT_EQ(m_owner.repaints, (std::vector<RECT>{rect, rect}));
    cell->SetBadValue(0.0);
    cell->SetScale(2.0);
    cell->SetColor(RGB(0, 0, 255));
    m_table.SetCellMargin(3);
    // One layout for each of the four calls above, the colour and the table's margin included.
    EXPECT_EQ(m_owner.relayouts, 4);

    // A value of a new shape lays out; one of the same shape repaints.
    m_owner.Forget();
    cell->SetDouble(1.0);
    EXPECT_EQ(m_owner.relayouts, 1);
    cell->SetDouble(2.0);
    EXPECT_EQ(m_owner.relayouts, 1);
    EXPECT_EQ(m_owner.repaints.size(), 1u);

    const SHORT first[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(cell->SetShortArray(first, 3, 2));
    // Kept to compare addresses later: the same pointer after the next call shows that no new
    // block was made.
    SAFEARRAY* array = cell->GetValue().parray;
    EXPECT_EQ(m_owner.relayouts, 2);
    m_owner.Forget();
    const SHORT second[6] = {6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(cell->SetShortArray(second, 3, 2));
    EXPECT_EQ(cell->GetValue().parray, array) << "the same block, filled again";
    EXPECT_EQ(static_cast<const SHORT*>(array->pvData)[0], 6);
    EXPECT_EQ(m_owner.relayouts, 0);
    EXPECT_EQ(m_owner.repaints.size(), 1u);
    // Two by three is six elements as before, but the shape counts and not the size, so this asks
    // for a layout. Index 5 below is the last element.
    ASSERT_TRUE(cell->SetShortArray(nullptr, 2, 3));
    EXPECT_NE(cell->GetValue().parray, nullptr);
    EXPECT_EQ(static_cast<const SHORT*>(cell->GetValue().parray->pvData)[5], 0) << "no data: zeros";
    EXPECT_EQ(m_owner.relayouts, 1) << "three rows of two is another shape";
    // A negative count and a product far past the int range are both refused before the old value
    // is given up, so the cell still holds its block of shorts.
    EXPECT_FALSE(cell->SetDoubleArray(nullptr, -1, 2));
    EXPECT_FALSE(cell->SetByteArray(nullptr, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
    EXPECT_EQ(cell->GetValue().vt, VT_ARRAY | VT_I2) << "a block that cannot be made changes nothing";
}

TEST_F(TableTest, ValuesAreTakenOverOrCopiedAsTheCallerSays)
{
    CCell* taken = Add(1, 1);
    CCell* copied = Add(1, 1);
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString("Heading");
    copied->SetValue(&text, false);
    // From here on the string belongs to `taken`, while `copied` has its own. Clearing `text` as
    // well would free the string twice.
    taken->SetValue(&text, true);
    EXPECT_EQ(taken->GetValue().bstrVal, text.bstrVal);
    EXPECT_NE(copied->GetValue().bstrVal, text.bstrVal);
    copied->SetString(nullptr);
    EXPECT_EQ(copied->GetValue().vt, VT_BSTR);
    // A null text is stored as an empty string rather than as no value, and its field still ends
    // in a tab: "Heading", tab, tab.
    EXPECT_EQ(Export(), (std::vector<std::string>{"Heading\t\t\r\n"}));
    taken->Clear();
    EXPECT_EQ(taken->GetValue().vt, VT_EMPTY);
}

TEST_F(TableTest, EachElementTypeTestsTheBadValueInItsOwnType)
{
    struct Case {
        const char* name;
        double badValue;
        // Fills a cell of three columns by two rows, which has room for each of the blocks below.
        std::function<void(CCell*)> fill;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"bytes", -32768.0,
         [](CCell* c) {
             // -32768 is 0x8000 in 16 bits and its low byte is 0, so as a byte the default bad
             // value matches the element 0.
             const BYTE v[3] = {0, 7, 255};
             c->SetByteArray(v, 3, 1);
         },
         {"Bad", "7", "255"}},
        {"bytes, bad 255", 255.0,
         [](CCell* c) {
             const BYTE v[3] = {0, 7, 255};
             c->SetByteArray(v, 3, 1);
         },
         {"0", "7", "Bad"}},
        {"shorts: the low 16 bits", 65536.0 + 5.0,
         [](CCell* c) {
             // 65541 is 0x10005, whose low 16 bits are 5. The usual -32768 is an ordinary number
             // once the bad value has been changed.
             const SHORT v[2] = {5, -32768};
             c->SetShortArray(v, 2, 1);
         },
         {"Bad", "-32768"}},
        {"longs: truncated, and through a float", -1.5,
         [](CCell* c) {
             // -1.5 is cut to -1 and matches the first element. A float has 24 bits of precision,
             // so 2^24 + 1 = 16777217 is shown as 16777216.
             const LONG v[3] = {-1, (1 << 24) + 1, -32768};
             c->SetLongArray(v, 3, 1);
         },
         {"Bad", "16777216", "-32768"}},
        {"doubles: exact test, float text", -32768.0,
         [](CCell* c) {
             // The bad value is compared with the double itself, but the text goes through a
             // float: 0.1 becomes 0.10000000149, which at nine decimals reads 0.100000001.
             const double v[2] = {-32768.0, 0.1};
             c->SetDoubleArray(v, 2, 1);
             c->SetNumberFormat(12, 9);
         },
         {"Bad", "0.100000001"}},
        {"floats: the bad value as a float", 0.1,
         [](CCell* c) {
             // 0.1f widened to a double is not equal to 0.1, so the match works only because the
             // bad value is narrowed to a float first.
             SAFEARRAY* a = SafeArrayCreateVector(VT_R4, 1, 2);
             static_cast<float*>(a->pvData)[0] = 0.1f;
             static_cast<float*>(a->pvData)[1] = 0.5f;
             VARIANT v;
             v.vt = VT_ARRAY | VT_R4;
             v.parray = a;
             c->SetValue(&v, true);
             c->SetNumberFormat(4, 1);
         },
         {"Bad", "0.5"}},
        {"texts: never bad", 0.0,
         [](CCell* c) {
             // "0" is not read as a number, so a bad value of 0 does not touch it. The null text
             // draws nothing, which leaves one text expected for two elements.
             const char* const texts[2] = {"0", nullptr};
             c->SetStrings(texts, 1, 2);
         },
         {"0"}},
        {"scalars: through a double", 0.0,
         [](CCell* c) {
             VARIANT v;
             v.vt = VT_UI1;
             v.bVal = 0;
             c->SetValue(&v, true);
         },
         {"Bad"}},
    };
    for (const Case& c : cases) {
        m_table.RemoveAll();
        CCell* cell = Add(3, 2);
        c.fill(cell);
        // Set after the values on purpose: the elements are tested when they are drawn, not when
        // they are stored.
        cell->SetBadValue(c.badValue);
        const SIZE grid = LayOut();
        std::vector<std::string> texts;
        for (const DrawCall& call : Draw(m_dc, grid)) {
            if (call.kind != DrawKind::Text)
                continue;
            texts.push_back(call.text.text);
            // Checks both ways: "Bad" is red, and the colour is black again for an ordinary text
            // drawn after it.
            EXPECT_EQ(call.color, call.text.text == "Bad" ? RGB(255, 0, 0) : RGB(0, 0, 0)) << c.name;
        }
        EXPECT_EQ(texts, c.texts) << c.name;
    }

    // On a one-bit context "Bad" is black.
    DeviceCaps mono = testsupport::RecordingScreenCaps();
    mono.bitsPerPixel = 1;
    RecordingDC monochrome(mono);
    // The table still holds the last case, a scalar 0 with a bad value of 0, so one "Bad" is all
    // there is to draw.
    const std::vector<DrawCall> calls = Draw(monochrome, LayOut());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(monochrome.Texts(), (std::vector<std::string>{"Bad"}));
    EXPECT_EQ(monochrome.Calls(DrawKind::Text)[0].color, RGB(0, 0, 0));
}

TEST_F(TableTest, TheGridFitsTheWidestFormatOrTextOfEveryCell)
{
    EXPECT_EQ(LayOut(), (SIZE{4, 4})) << "an empty table: the margins";

    CCell* number = Add(1, 1);
    number->SetDouble(1.0); // 15 digits, a sign and a point
    EXPECT_EQ(LayOut(), (SIZE{17 * 7 + 4, 13 + 4}));

    m_table.RemoveAll();
    // Nine characters are 63 pixels, 31 for each of the two columns by integer division. The other
    // two cells need four characters, 28 pixels, so the label sets the width: 31 + 4 = 35.
    Add(2, 1, CELL_LABEL)->SetString("Depth (m)"); // spread over its two columns
    Add(1, 1)->SetFormat(4, "%.1e");               // four average characters
    Add(1, 1)->SetNumberFormat(3, 0);              // "999-"
    EXPECT_EQ(LayOut(), (SIZE{9 * 7 / 2 + 4, 17}));
    m_table.SetCellMargin(0);
    EXPECT_EQ(LayOut(), (SIZE{9 * 7 / 2, 13}));

    // An array is not spread over its span; a scalar that is no number is
    // not measured at all.
    m_table.RemoveAll();
    m_table.SetCellMargin(2);
    CCell* block = Add(2, 1);
    const double values[2] = {1.0, 2.0};
    block->SetDoubleArray(values, 2, 1);
    // Each element has a grid column to itself, so a column must hold a whole number of 17
    // characters: 119 + 4 = 123.
    EXPECT_EQ(LayOut().cx, 17 * 7 + 4);
    m_table.RemoveAll();
    CCell* refused = Add(1, 1);
    // A width of 30 would widen the grid if the cell were measured, so the bare margins below show
    // that the error value was passed over.
    refused->SetNumberFormat(30, 0);
    VARIANT error;
    error.vt = VT_ERROR;
    refused->SetValue(&error, true);
    EXPECT_EQ(LayOut(), (SIZE{4, 4}));
}

TEST_F(TableTest, CellsDrawTheirTextsBordersAndBlocksInTheirPlaces)
{
    CCell* label = Add(2, 1, CELL_LABEL);
    label->SetString("Speed");
    label->SetBorders(true, false);
    m_table.NewRow();
    CCell* block = Add(2, 2);
    const LONG values[4] = {1, 2, 3, 4};
    block->SetLongArray(values, 2, 2);
    block->SetColor(RGB(0, 0, 255));
    // The scale multiplies the numbers shown, so 1 to 4 come out as 10 to 40. The grid width
    // follows from the type's format and not from these texts: 11 * 7 + 4 = 81.
    block->SetScale(10.0);
    const SIZE grid = LayOut(); // 10 digits and a sign
    EXPECT_EQ(grid, (SIZE{11 * 7 + 4, 17}));
    EXPECT_EQ(label->GetRect(), (RECT{0, 0, 2 * grid.cx, grid.cy}));

    const std::vector<DrawCall> calls = Draw(m_dc, grid);
    // The data cells first, in the data font, then the labels.
    std::vector<std::string> texts;
    for (const DrawCall& c : calls)
        if (c.kind == DrawKind::Text)
            texts.push_back(c.text.text);
    // The block's elements come row by row. The label comes last although it was added first.
    EXPECT_EQ(texts, (std::vector<std::string>{"10", "20", "30", "40", "Speed"}));
    const std::vector<DrawCall> drawn = m_dc.Calls(DrawKind::Text);
    EXPECT_EQ(drawn[0].text.font.logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(drawn[4].text.font.logFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(drawn[0].color, RGB(0, 0, 255));
    EXPECT_EQ(drawn[4].color, RGB(0, 0, 0)) << "the cell's colour was put back";
    // Element (1, 1) right-aligned in its own grid position less the margin.
    EXPECT_EQ(drawn[3].rect.right, 2 * grid.cx - 2);
    // The block starts in row 1, so its second row is grid row 2: 34, plus half of the 4 pixels
    // left over around the text, gives 36.
    EXPECT_EQ(drawn[3].rect.top, 2 * grid.cy + (grid.cy - 13) / 2);
    // The label centred in both its columns.
    EXPECT_EQ(drawn[4].rect.left, (2 * grid.cx - 5 * 7) / 2);

    // Only the right edge, from the top to a pixel below the bottom.
    const std::vector<DrawCall> lines = m_dc.Calls(DrawKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (POINT{2 * grid.cx, 0}));
    EXPECT_EQ(lines[0].to, (POINT{2 * grid.cx, grid.cy + 1}));
}

TEST_F(TableTest, TheExtentReachesTheFarEdgesOfTextsAndBorders)
{
    CCell* bordered = Add(1, 1);
    bordered->SetBorders(false, true);
    Add(1, 1, CELL_LABEL)->SetString("ab");
    CCell* left = Add(1, 1, CELL_LABEL);
    left->SetString("abcd");
    left->SetAlignment(0, 0);
    const SIZE grid = LayOut();
    // The longest text, four characters, sets the width: 28 + 4 = 32.
    ASSERT_EQ(grid, (SIZE{4 * 7 + 4, 17}));
    SIZE extent;
    m_dc.Clear();
    // Passing an extent turns the drawing into a measurement: the same rows are walked, but
    // nothing reaches the context.
    m_table.DrawCells(&m_dc, POINT{0, 0}, grid, &m_label, &m_data, 0, std::numeric_limits<int>::max(), &extent);
    EXPECT_TRUE(m_dc.Calls().empty()) << "measuring draws nothing";
    // The left-aligned text reaches its own end; the empty bordered cell
    // its edge plus one.
    EXPECT_EQ(extent, (SIZE{2 * grid.cx + 2 + 4 * 7, grid.cy + 1}));

    m_table.RemoveAll();
    SIZE none;
    m_table.DrawCells(&m_dc, POINT{0, 0}, LayOut(), &m_label, &m_data, 0, std::numeric_limits<int>::max(), &none);
    // The grid of an empty table is 4 by 4 for its margins, yet with no cell nothing is reached,
    // so the extent is zero.
    EXPECT_EQ(none, (SIZE{0, 0}));
}

TEST_F(TableTest, APrintedPageDrawsItsRowsAndPartsOfCellsAcrossItsEdges)
{
    for (int row = 0; row < 6; ++row) {
        Add(1, 1, CELL_LABEL)->SetString(("r" + std::to_string(row)).c_str());
        if (row == 3) {
            // Covers rows 3 and 4 of column 1, so that a page break after row 3 cuts it. It is a
            // data cell, hence its text comes before the labels in the lists below.
            CCell* spanning = Add(1, 2);
            spanning->SetString("both");
            spanning->SetBorders(true, true);
        }
        m_table.NewRow();
    }
    const SIZE grid = LayOut();
    RecordingDC printer(testsupport::RecordingScreenCaps(), true);
    // Draws rows `first` to `last` with the first of them at the page's origin (100, 50), so a
    // row's place on the page is its number less `first`.
    const auto page = [&](int first, int last) {
        printer.Clear();
        printer.SetTextColor(0);
        m_table.DrawCells(&printer, POINT{100, 50}, grid, &m_label, &m_data, first, last, nullptr);
        return printer.Calls();
    };

    page(0, 3);
    EXPECT_EQ(printer.Texts(), (std::vector<std::string>{"both", "r0", "r1", "r2", "r3"}));
    const DrawCall bottomPart = printer.Calls(DrawKind::Text)[0];
    EXPECT_GE(bottomPart.rect.top, 50 + 3 * grid.cy);
    EXPECT_LT(bottomPart.rect.bottom, 50 + 4 * grid.cy + 1);
    const std::vector<DrawCall> edges = printer.Calls(DrawKind::Line);
    // The right and the bottom edge, in that order; the expectations below look at the right one.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].from, (POINT{100 + 2 * grid.cx, 50 + 3 * grid.cy}));
    EXPECT_EQ(edges[0].to, (POINT{100 + 2 * grid.cx, 50 + 4 * grid.cy + 1})) << "only its first row's part";

    // The range may run past the last row, 5; rows that do not exist add nothing. Row 4 is now at
    // the origin, and with it the lower part of the cell.
    page(4, 7);
    EXPECT_EQ(printer.Texts(), (std::vector<std::string>{"both", "r4", "r5"}));
    const DrawCall topPart = printer.Calls(DrawKind::Text)[0];
    EXPECT_GE(topPart.rect.top, 50);
    EXPECT_LT(topPart.rect.bottom, 50 + grid.cy + 1);

    page(6, 9);
    EXPECT_TRUE(printer.Texts().empty());
}

TEST_F(TableTest, TheTextHasOneLinePerRowWithEveryFieldEndedByATab)
{
    EXPECT_EQ(Export(), (std::vector<std::string>{"\r\n"})) << "the empty table";

    Add(1, 1, CELL_LABEL)->SetString("Bin");
    Add(1, 1, CELL_LABEL)->SetString("East  ");
    Add(1, 1);                                          // empty: its tab only
    VARIANT null;
    null.vt = VT_NULL;
    Add(1, 1)->SetValue(&null, true);                   // no number: not even its tab
    m_table.NewRow();
    CCell* bins = Add(1, 3);
    const char* const names[3] = {"1", "2", "3"};
    bins->SetStrings(names, 1, 3);
    CCell* east = Add(1, 4);
    const double speeds[4] = {12.25, -32768.0, 3.0, 4.5};
    east->SetDoubleArray(speeds, 1, 4);
    east->SetNumberFormat(6, 1);
    // 12.25 lies exactly between two texts at one decimal and rounds to the even digit, 12.2. In
    // the last line only the column of speeds has a cell, and the free column before it gets no
    // tab, so fields do not line up by position there.
    EXPECT_EQ(Export(), (std::vector<std::string>{"Bin\tEast  \t\t\r\n", "1\t12.2\t\r\n", "2\tBad\t\r\n",
                                                  "3\t3.0\t\r\n", "4.5\t\r\n"}));

    // An array of a type the table does not show gives nothing either.
    m_table.RemoveAll();
    VARIANT longs;
    longs.vt = VT_ARRAY | VT_I8;
    // The block really holds doubles; only vt says VT_I8, a type that is not shown.
    longs.parray = SafeArrayCreateVector(VT_R8, 1, 2);
    Add(1, 1)->SetValue(&longs, true);
    Add(1, 1)->SetString("   ");
    // Blanks are text and are kept as they are; the array beside them leaves no tab.
    EXPECT_EQ(Export(), (std::vector<std::string>{"   \t\r\n"}));
}

TEST_F(TableTest, HitTestTakesTheLeftAndTopEdgesButNotTheRightAndBottom)
{
    CCell* first = Add(1, 1);
    first->SetString("a");
    CCell* second = Add(1, 1);
    second->SetString("b");
    const SIZE grid = LayOut();
    struct Case {
        POINT point;
        CCell* expected;
    };
    const Case cases[] = {
        {{0, 0}, first},
        {{grid.cx - 1, grid.cy - 1}, first},
        {{grid.cx, 0}, second},
        {{2 * grid.cx - 1, 0}, second},
        {{2 * grid.cx, 0}, nullptr},
        {{0, grid.cy}, nullptr},
        {{-1, 0}, nullptr},
    };
    // Cells share their edges, so a point on the line between two must go to exactly one: with
    // grid.cx = 11, x = 10 is the first cell and x = 11 the second.
    for (const Case& c : cases)
        EXPECT_EQ(m_table.HitTest(c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(TableTest, OnlyAnExistingWindowWithACaptionIsToldOfTheCell)
{
    testsupport::RecordingMessageTarget window;
    CCell* cell = Add(1, 1);
    cell->NotifyProperties(); // none set: nothing
    // The handle names no window, so the pair is refused and the notify window stays null.
    cell->SetNotify(reinterpret_cast<HWND>(0x1234), "Ignored");
    EXPECT_EQ(cell->GetNotifyWindow(), nullptr);
    cell->SetNotify(window.Handle(), nullptr);
    EXPECT_EQ(cell->GetNotifyWindow(), nullptr);
    cell->SetNotify(window.Handle(), "Bin 3 Properties");
    EXPECT_EQ(cell->GetMenuText(), "Bin 3 Properties");
    cell->NotifyProperties();
    const auto posted = window.MessagesOf(Plotra::WM_CELL_PROPERTIES);
    ASSERT_EQ(posted.size(), 1u);
    // The message carries the cell's address in lParam and nothing in wParam.
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(reinterpret_cast<Plotra::ICell*>(posted[0].lParam), cell);
    cell->SetUserData(42);
    EXPECT_EQ(cell->GetUserData(), 42);
    EXPECT_TRUE(m_table.Contains(cell));
    m_table.RemoveAll();
    // The cell is gone, so the pointer is good for a lookup but must not be followed. This is the
    // check a late command needs before it uses a cell it remembered.
    EXPECT_FALSE(m_table.Contains(cell));
}

} // namespace
