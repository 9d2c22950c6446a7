// The chart settings stream byte for byte: the blocks of a default chart
// written out by hand here, apart from the code that writes them.

#include "plotra/BaseChart.h"

#include "platform/Stream.h"
#include "plotra/PlotArea.h"
#include "plotra/Resource.h"
#include "tests/plotra/TestChart.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using testsupport::TestChart;

// Little-endian fields appended one after the other.
class Bytes {
public:
    std::vector<BYTE> data;
    std::size_t Size() const { return data.size(); }
    void Byte(BYTE b) { data.push_back(b); }
    // Shifting takes the low byte first whatever the host's byte order, so 0x0000FF00 is appended
    // as 00 FF 00 00.
    void Dword(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    // The cast keeps the two's complement bits: -1 is appended as four FF bytes.
    void Int(LONG v) { Dword(static_cast<DWORD>(v)); }
    void Double(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<BYTE>(bits >> (8 * i)));
    }
    // Only the characters go in, with no length and no terminator. The caller writes a length
    // first, as for the formats, or pads to a fixed width, as for the face names.
    void Chars(std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }
};

// Where the fields a hostile stream changes lie in a default chart's stream.
struct Offsets {
    // Zero means "not met": offset 0 holds the chart version, so no field recorded here can lie
    // there. xMin and xDirection stay 0 when the flags leave those fields out, so patch them only
    // in a stream built with bits 1 and 2.
    std::size_t xMin = 0, xDirection = 0, xSections = 0, yMinorTicks = 0, xFormatLength = 0, titleFace = 0,
                titleBlock = 0, plotVersion = 0;
};

// The stream of a default one-data-set chart saved with `flags`; the X
// values text's format and the title's face name can be other bytes.
std::vector<BYTE> DefaultChart(DWORD flags, Offsets* at = nullptr, std::string_view xFormat = "%.0f",
                               std::string face = std::string("Arial"))
{
    Offsets o;
    Bytes b;
    // The header takes nine bytes: the version at 0, the flags at 4 and the toolbar byte at 8.
    // Other tests here patch or cut the stream by these positions.
    b.Dword(3);
    b.Dword(flags);
    b.Byte(0); // no toolbar
    // Plot area: no background, green origin lines, default grid colour,
    // both shown, dotted, aspect not kept.
    o.plotVersion = b.Size();
    // The plot area's own block takes 30 bytes: seven DWORDs and the two visibility bytes. It
    // comes before the axes, so a load that fails here reaches no axis.
    b.Dword(1);
    b.Dword(0xFFFFFFFF);
    b.Dword(1);
    b.Dword(0x0000FF00);
    b.Dword(0xFFFFFFFF);
    b.Byte(1);
    b.Byte(1);
    b.Dword(2);
    b.Dword(0);
    // The X axis comes first and then the Y axis. The loop value is both the direction written and
    // the mark that tells the axes apart when offsets are recorded.
    for (LONG direction : {1, -1}) {
        b.Dword(1);
        // Bit 1 adds the range, 16 bytes an axis, and bit 2 the direction, 4 bytes. Without them
        // an axis takes 20 bytes: version, one double and two counts.
        if (flags & 1) {
            if (direction == 1)
                o.xMin = b.Size();
            b.Double(0.0);
            b.Double(100.0);
        }
        if (flags & 2) {
            if (direction == 1)
                o.xDirection = b.Size();
            b.Int(direction);
        }
        b.Double(50.0);
        if (direction == 1)
            o.xSections = b.Size();
        b.Int(4);
        if (direction == -1)
            o.yMinorTicks = b.Size();
        b.Int(8);
    }
    // One text block takes 81 bytes: four DWORDs, five LONGs, eight single bytes, the 32-byte face
    // name, a DWORD and a last byte. The size tests rely on this sum and on the height being the
    // first LONG, 16 bytes in.
    const auto textData = [&b](LONG size, LONG escapement, const std::string& faceName) {
        b.Dword(1);
        b.Dword(0xFFFFFFFF);
        b.Dword(1);
        b.Dword(1);
        b.Int(size);
        b.Int(0);
        b.Int(escapement);
        // The same angle goes out twice, first as escapement and then as orientation; they lie 8
        // and 12 bytes after the height.
        b.Int(escapement);
        b.Int(400);
        for (int i = 0; i < 8; ++i)
            b.Byte(0);
        std::string padded = faceName;
        // The face field is 32 bytes whatever the name's length. A shorter name is filled with
        // zeros, while a 32-character name fills it and leaves no terminator, which one test
        // needs.
        padded.resize(32, '\0');
        b.Chars(padded);
        b.Dword(0xFFFFFFFF);
        b.Byte(1);
    };
    // The X values text comes first and is the only one to take the caller's format; the Y one
    // keeps "%.0f". Each is a text block, a version, the format's length and its characters: 81 +
    // 4 + 4 + 4 = 93 bytes by default.
    for (std::string_view format : {xFormat, std::string_view("%.0f")}) {
        textData(80, 0, "Arial");
        b.Dword(1);
        // Only the first pass, for X, finds 0 here; the Y pass must not overwrite the offset.
        if (o.xFormatLength == 0)
            o.xFormatLength = b.Size();
        b.Dword(static_cast<DWORD>(format.size()));
        b.Chars(format);
    }
    textData(100, 0, "Arial");
    // Angles are in tenths of a degree, so 900 is text turned by a quarter circle.
    textData(100, 900, "Arial");
    o.titleBlock = b.Size();
    o.titleFace = b.Size() + 4 * 4 + 5 * 4 + 8;
    textData(100, 0, face);
    if (at)
        *at = o;
    return b.data;
}

// EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After a
// failed save the caller still gets the bytes written so far.
std::vector<BYTE> Saved(TestChart* chart, DWORD flags)
{
    CMemoryStream stream;
    EXPECT_TRUE(chart->SaveSettings(&stream, flags));
    return stream.Bytes();
}

// The read position is handed back after a failed load as well, so a test can check how far the
// reader went before it gave up.
bool Load(TestChart* chart, const std::vector<BYTE>& bytes, std::size_t* readTo = nullptr)
{
    CMemoryStream stream(bytes);
    const bool loaded = chart->LoadSettings(&stream);
    if (readTo)
        *readTo = stream.Position();
    return loaded;
}

// Overwrites sizeof(T) bytes, so the argument's type decides the width: callers write LONG{2} or
// DWORD{2} for four bytes and 200.0 for eight. The whole value must fit between `at` and the end
// of the vector.
template <class T>
void Patch(std::vector<BYTE>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A stream whose writes fail from byte `limit` on.
struct FailingStream : IStream {
    // `written` counts only the bytes of accepted writes, so after a complete save it is the
    // stream's size.
    std::size_t limit = 0, written = 0;
    bool shortWrite = false;
    HRESULT Read(void*, ULONG, ULONG* done) override
    {
        if (done)
            *done = 0;
        return E_FAIL;
    }
    HRESULT Write(const void*, ULONG count, ULONG* done) override
    {
        // A write that would pass the limit is refused whole, with nothing counted. With
        // shortWrite it still returns S_OK and reports 0 bytes done, so a saver that looks only at
        // the HRESULT would take it for a success.
        if (written + count > limit) {
            if (done)
                *done = 0;
            return shortWrite ? S_OK : E_FAIL;
        }
        written += count;
        if (done)
            *done = count;
        return S_OK;
    }
};

class SettingsStreamTest : public testsupport::ChartTest {};

TEST_F(SettingsStreamTest, ADefaultChartWritesItsBlocksByteForByte)
{
    TestChart* chart = Make();
    ASSERT_NE(chart, nullptr);
    // 15 sets bits beyond the two that add fields: its stream has the length of one saved with 3,
    // and the flags are stored as given.
    for (DWORD flags : {0u, 1u, 2u, 15u}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Saved(chart, flags), DefaultChart(flags));
    }
    // Counts the layout a second way, 508 bytes in all: header, plot area, two axes, two values
    // texts and three plain text blocks. A slip in DefaultChart's field widths would show here.
    EXPECT_EQ(DefaultChart(0).size(), 9u + 30u + 2 * 20u + 2 * (81u + 12u) + 3 * 81u);
}

TEST_F(SettingsStreamTest, WhatIsSavedLoadsBackTheSame)
{
    for (int twoDataSets : {0, 1}) {
        SCOPED_TRACE(twoDataSets);
        TestChart* a = Make(twoDataSets);
        TestChart* b = Make(twoDataSets);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The toolbar starts hidden, so showing it makes the saved byte differ from what the
        // second chart already has.
        a->SendMessage(WM_COMMAND, Plotra::ID_TOGGLE_TOOLBAR);
        Plotra::CPlotArea* plot = a->GetPlotAreaObject();
        plot->SetBackgroundColor(RGB(1, 2, 3));
        plot->SetOriginLineColor(RGB(4, 5, 6));
        plot->SetGridColor(RGB(7, 8, 9));
        plot->SetOriginLinesVisible(false);
        plot->SetGridVisible(false);
        plot->SetGridStyle(PS_DASHDOT);
        plot->SetAspectMethod(Plotra::ASPECT_RANGE_TO_RECT);
        for (int ds = 0; ds <= twoDataSets; ++ds) {
            Plotra::IAxis* x = plot->GetAxis(0, ds);
            // The minimum depends on the data set, -5.5 for the first and -6.5 for the second, so
            // axes loaded into the wrong data set would be noticed.
            x->SetRange(-5.5 - ds, 5.25, false);
            x->SetNormalDirection(false);
            x->SetOrigin(1.5);
            x->SetSections(10);
            x->SetMinorTicks(0);
            plot->GetAxis(1, ds)->SetRange(1e-3, 2e6, false);
            // The index pair is (0, 0) and then (1, 1), so the second pass changes another axis's
            // text as well as another data set's.
            Plotra::IAxisValuesText* values = a->GetAxisValuesText(ds, ds);
            values->SetPrecision(3);
            values->SetScale(2.0);
            values->SetVisible(false);
            values->GetFont()->SetFaceName("Courier New");
            a->GetAxisLabel(1, ds)->GetFont()->SetSize(123);
            a->GetAxisLabel(0, ds)->SetBackgroundColor(RGB(10, 20, 30));
        }
        a->GetTitle()->GetFont()->SetColor(RGB(200, 0, 0));
        a->GetTitle()->GetFont()->SetWeight(FW_BOLD);
        a->GetTitle()->SetText("not kept");
        const std::vector<BYTE> bytes = Saved(a, 3);

        // Clears the requests counted while the chart was made, so that the one relayout expected
        // below is the load's own.
        b->ForgetRequests();
        std::size_t readTo = 0;
        ASSERT_TRUE(Load(b, bytes, &readTo));
        EXPECT_EQ(readTo, bytes.size()) << "left after the last byte";
        // Saving the loaded chart again compares every stored field at once, including those the
        // checks below don't name.
        EXPECT_EQ(Saved(b, 3), bytes);
        EXPECT_EQ(b->relayouts, 1);
        EXPECT_TRUE(b->GetToolBar().IsWindowVisible());
        EXPECT_EQ(b->GetPlotArea()->GetAspectMethod(), 1);
        EXPECT_EQ(b->GetPlotArea()->GetAxis(0, twoDataSets)->GetMin(), -5.5 - twoDataSets);
        EXPECT_FALSE(b->GetPlotArea()->GetAxis(0, 0)->IsNormalDirection());
        EXPECT_EQ(b->GetAxisValuesText(0, 0)->GetPrecision(), 3);
        EXPECT_EQ(b->GetAxisValuesText(0, 0)->GetScale(), 1.0) << "the multiplier is not kept";
        EXPECT_FALSE(b->GetAxisValuesText(0, 0)->IsVisible());
        EXPECT_STREQ(b->GetAxisValuesText(0, 0)->GetFont()->GetFaceName(), "Courier New");
        EXPECT_EQ(b->GetTitle()->GetFont()->GetColor(), RGB(200, 0, 0));
        EXPECT_STREQ(b->GetTitle()->GetText(), "") << "the text is not kept";
        a->DestroyWindow();
        b->DestroyWindow();
    }
}

TEST_F(SettingsStreamTest, RangesAndDirectionsComeBackOnlyWithTheirFlags)
{
    TestChart* a = Make();
    TestChart* b = Make();
    a->GetPlotArea()->GetAxis(0, 0)->SetRange(10, 20, false);
    a->GetPlotArea()->GetAxis(1, 0)->SetNormalDirection(false);
    a->GetPlotArea()->GetAxis(1, 0)->SetSections(6);
    // This range is set with history, the others without, so the check further down can tell
    // whether loading touched it.
    b->GetPlotArea()->GetAxis(0, 0)->SetRange(7, 8, true);
    // With flags 0 the stream holds neither range nor direction, but the section count is always
    // in it: 6 arrives while the range stays at 7 to 8.
    ASSERT_TRUE(Load(b, Saved(a, 0)));
    EXPECT_EQ(b->GetPlotArea()->GetAxis(0, 0)->GetMin(), 7.0) << "flags 0 keep the current ranges";
    EXPECT_TRUE(b->GetPlotArea()->GetAxis(1, 0)->IsNormalDirection());
    EXPECT_EQ(b->GetPlotArea()->GetAxis(1, 0)->GetSections(), 6);
    ASSERT_TRUE(Load(b, Saved(a, 3)));
    EXPECT_EQ(b->GetPlotArea()->GetAxis(0, 0)->GetMin(), 10.0);
    EXPECT_FALSE(b->GetPlotArea()->GetAxis(1, 0)->IsNormalDirection());
    EXPECT_TRUE(b->GetPlotArea()->GetAxis(0, 0)->HasZoomHistory()) << "loading leaves the history alone";
    // The next layout shows what was loaded.
    b->GetWidget()->grab();
    EXPECT_EQ(b->GetPlotAreaObject()->GetAxisObject(0, 0)->GetDisplayMax(), 20.0);
}

TEST_F(SettingsStreamTest, EveryTruncatedStreamFailsWithoutARelayout)
{
    TestChart* a = Make();
    TestChart* b = Make();
    a->GetPlotArea()->GetAxis(0, 0)->SetRange(10, 20, false);
    const std::vector<BYTE> bytes = Saved(a, 15);
    // Tries each proper prefix, from the empty stream to one byte short, so a cut falls inside and
    // between all the fields.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        b->ForgetRequests();
        ASSERT_FALSE(Load(b, std::vector<BYTE>(bytes.begin(), bytes.begin() + n))) << n << " bytes";
        EXPECT_EQ(b->relayouts, 0) << n << " bytes";
    }
    // Blocks read before the failure keep what they read.
    EXPECT_EQ(b->GetPlotArea()->GetAxis(0, 0)->GetMin(), 10.0);
}

TEST_F(SettingsStreamTest, HostileBlocksFailAndChangeNothingOfTheirBlock)
{
    Offsets at;
    // Flags 3 put the range and the direction in the stream; without them those offsets would be 0
    // and the patches would hit the header.
    const std::vector<BYTE> good = DefaultChart(3, &at);
    // Which block fails: the X axis's, the Y axis's or the X values text's.
    enum Block { X_AXIS, Y_AXIS, VALUES };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        Block fails;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good stream, so exactly one thing is wrong in it.
    // The X axis is the default because most patches stop the load there or earlier.
    const auto patched = [&](const char* name, auto patch, Block fails = X_AXIS) {
        std::vector<BYTE> bytes = good;
        patch(bytes);
        cases.push_back(Case{name, bytes, fails});
    };
    patched("NaN minimum", [&](auto& b) { Patch(b, at.xMin, std::numeric_limits<double>::quiet_NaN()); });
    patched("infinite maximum", [&](auto& b) { Patch(b, at.xMin + 8, std::numeric_limits<double>::infinity()); });
    patched("reversed range", [&](auto& b) { Patch(b, at.xMin, 200.0); });
    // Both ends are finite and in order, but their difference, 2e308, is beyond the largest
    // double, about 1.8e308, and becomes infinite.
    patched("width overflows", [&](auto& b) {
        Patch(b, at.xMin, -1e308);
        Patch(b, at.xMin + 8, 1e308);
    });
    patched("direction 2", [&](auto& b) { Patch(b, at.xDirection, LONG{2}); });
    // Read as a signed LONG this is the most negative value, so a check against the upper bound
    // alone would let it pass.
    patched("2^31 sections", [&](auto& b) { Patch(b, at.xSections, DWORD{0x80000000u}); });
    patched("1001 sections", [&](auto& b) { Patch(b, at.xSections, LONG{1001}); });
    patched("-1 minor ticks", [&](auto& b) { Patch(b, at.yMinorTicks, LONG{-1}); }, Y_AXIS);
    // Only the length changes, not the bytes after it; the load has to fail although the stream
    // holds nowhere near that many characters.
    patched("format of 4 GB", [&](auto& b) { Patch(b, at.xFormatLength, DWORD{0xFFFFFFFFu}); }, VALUES);
    // The failure comes in the plot area's block, before either axis, so the expected values are
    // those of a failing X axis.
    patched("block version 2", [&](auto& b) { Patch(b, at.plotVersion, DWORD{2}); });
    // Formats differ in length, so these streams are built anew rather than patched. Only the
    // "%.Nf" form with one digit is written by default; these lack the digit, have two, end in
    // another conversion or are empty.
    for (const char* format : {"%s", "%.Af", "%.10f", "%.2e", ""})
        cases.push_back(Case{format, DefaultChart(3, nullptr, format), VALUES});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChart* chart = Make();
        Plotra::IAxis* x = chart->GetPlotArea()->GetAxis(0, 0);
        // These values differ from the stream's 0 to 100, 4 sections, 8 minor ticks and no
        // decimals, so a kept value can't be mistaken for a loaded one.
        x->SetRange(-1, 1, false);
        x->SetSections(5);
        chart->GetPlotArea()->GetAxis(1, 0)->SetMinorTicks(3);
        chart->GetAxisValuesText(0, 0)->SetPrecision(4);
        chart->ForgetRequests();
        EXPECT_FALSE(Load(chart, c.bytes));
        EXPECT_EQ(chart->relayouts, 0);
        // The failing block keeps its values; those before it were loaded.
        const bool xKept = c.fails == X_AXIS;
        EXPECT_EQ(x->GetMin(), xKept ? -1.0 : 0.0);
        EXPECT_EQ(x->GetMax(), xKept ? 1.0 : 100.0);
        EXPECT_TRUE(x->IsNormalDirection());
        EXPECT_EQ(x->GetSections(), xKept ? 5 : 4);
        // The Y axis is read after X and before the values texts, so its 8 ticks arrive only when
        // the failure lies in a values text.
        EXPECT_EQ(chart->GetPlotArea()->GetAxis(1, 0)->GetMinorTicks(), c.fails == VALUES ? 8 : 3);
        EXPECT_EQ(chart->GetAxisValuesText(0, 0)->GetPrecision(), 4);
        chart->DestroyWindow();
    }

    // The largest counts still load.
    std::vector<BYTE> most = good;
    Patch(most, at.xSections, LONG{1000});
    Patch(most, at.yMinorTicks, LONG{0});
    TestChart* chart = Make();
    ASSERT_TRUE(Load(chart, most));
    EXPECT_EQ(chart->GetPlotArea()->GetAxis(0, 0)->GetSections(), 1000);
    EXPECT_EQ(chart->GetPlotArea()->GetAxis(1, 0)->GetMinorTicks(), 0);

    // A face name filling all 32 bytes is cut to 31 and ends.
    ASSERT_TRUE(Load(chart, DefaultChart(3, nullptr, "%.0f", std::string(32, 'W'))));
    EXPECT_EQ(std::string(chart->GetTitle()->GetFont()->GetFaceName()), std::string(31, 'W'));
    EXPECT_EQ(Saved(chart, 3), DefaultChart(3, nullptr, "%.0f", std::string(31, 'W')));
}

// A font height far beyond any text would overflow the layout sums.
TEST_F(SettingsStreamTest, AFontHeightOrAngleBeyondTheBoundFailsTheLoadAndSetSizeClampsIt)
{
    Offsets at;
    const std::vector<BYTE> good = DefaultChart(3, &at);
    // Skips the four DWORDs at the head of the title's block to reach the font height.
    const std::size_t height = at.titleBlock + 4 * 4;
    TestChart* chart = Make();
    // The bounds are tested from both sides: kMaxFontSize itself loads with either sign and one
    // more fails. The smallest LONG is written as a subtraction because its positive counterpart
    // doesn't fit in a LONG.
    const struct {
        LONG tenths;
        bool loads;
    } cases[] = {{0x7FFFFFFF, false}, {LONG{-0x7FFFFFFF} - 1, false}, {Plotra::kMaxFontSize + 1, false},
                 {-Plotra::kMaxFontSize - 1, false}, {Plotra::kMaxFontSize, true}, {-Plotra::kMaxFontSize, true},
                 {95, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenths);
        // One chart serves all the cases, so the size goes back to 120 each time; a refused load
        // must leave exactly that.
        chart->GetTitle()->GetFont()->SetSize(120);
        std::vector<BYTE> bytes = good;
        Patch(bytes, height, c.tenths);
        EXPECT_EQ(Load(chart, bytes), c.loads);
        EXPECT_EQ(chart->GetTitle()->GetFont()->GetSize(), c.loads ? c.tenths : 120);
    }
    // Escapement and orientation beyond a full turn either way fail too:
    // drawing would turn the text by a negated INT_MIN.
    const struct {
        std::size_t offset;
        LONG tenths;
        bool loads;
    } angles[] = {{8, LONG{-0x7FFFFFFF} - 1, false}, {8, 3601, false},  {12, -3601, false},
                  {12, 0x7FFFFFFF, false},       {8, -3600, true}, {12, 3600, true}};
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a.offset << " " << a.tenths);
        chart->GetTitle()->GetFont()->SetSize(120);
        std::vector<BYTE> bytes = good;
        Patch(bytes, height + a.offset, a.tenths);
        EXPECT_EQ(Load(chart, bytes), a.loads);
        // The patched streams keep the default height of 100, so 100 shows that the block was
        // taken and 120 that it was refused.
        EXPECT_EQ(chart->GetTitle()->GetFont()->GetSize(), a.loads ? 100 : 120);
    }
    Plotra::IFont* font = chart->GetTitle()->GetFont();
    // The setter cuts to the nearest bound where loading refuses; sizes within the bounds, such as
    // 7200 and 95, stay as asked.
    for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{
             {0x7FFFFFFF, Plotra::kMaxFontSize}, {-0x7FFFFFFF - 1, -Plotra::kMaxFontSize}, {7200, 7200}, {95, 95}}) {
        font->SetSize(asked);
        EXPECT_EQ(font->GetSize(), kept) << asked;
    }
}

TEST_F(SettingsStreamTest, AnotherChartVersionFailsBeforeTheToolbar)
{
    TestChart* chart = Make();
    std::vector<BYTE> bytes = DefaultChart(0);
    bytes[8] = 1; // toolbar shown
    // Changes the low byte of the version from 3 to 2. The toolbar byte set above must then have
    // no effect, since reading stops after four bytes.
    bytes[0] = 2;
    std::size_t readTo = 0;
    EXPECT_FALSE(Load(chart, bytes, &readTo));
    EXPECT_EQ(readTo, 4u) << "nothing read after the version";
    EXPECT_FALSE(chart->GetToolBar().IsWindowVisible());
    bytes[0] = 3;
    // Keeps just the nine header bytes: the load fails for want of the first block, after the
    // toolbar byte has been applied.
    bytes.resize(9);
    EXPECT_FALSE(Load(chart, bytes));
    EXPECT_TRUE(chart->GetToolBar().IsWindowVisible()) << "shown at once, before the components";
    EXPECT_FALSE(chart->LoadSettings(nullptr));
    EXPECT_FALSE(chart->SaveSettings(nullptr, 0));
}

TEST_F(SettingsStreamTest, AFailedWriteFailsTheSave)
{
    TestChart* chart = Make();
    const std::size_t size = DefaultChart(3).size();
    for (bool shortWrite : {false, true})
        for (std::size_t limit : {std::size_t{0}, std::size_t{8}, std::size_t{9}, size / 2, size - 1}) {
            SCOPED_TRACE(limit);
            FailingStream stream;
            stream.limit = limit;
            stream.shortWrite = shortWrite;
            EXPECT_FALSE(chart->SaveSettings(&stream, 3));
        }
    FailingStream enough;
    // A limit equal to the size lets the last write through, since only going past it is refused.
    enough.limit = size;
    EXPECT_TRUE(chart->SaveSettings(&enough, 3));
    EXPECT_EQ(enough.written, size);
}

} // namespace
