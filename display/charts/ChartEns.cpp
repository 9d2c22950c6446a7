/*
 * Draws the profiles of one ensemble on a 2-D chart, with depth on the control's X axis and
 * velocity, direction or signal quality on its Y axis. SetUp stores the kind, ranges and title;
 * ConfigureKind then checks the ensemble, sets titles, labels and series styles and leaves
 * repainting suspended; Plot uploads the data and ends the suspension. Layout turns the stored
 * ranges into axis settings and is run again after a change of size, legend or range. The ranges
 * are held in the display units, which are read through pointers at each use, so a unit change has
 * to convert them.
 */
#include "display/charts/ChartEns.h"

#include "core/EnsTime.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "core/VerticalBeam.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using chart2d::RepaintSuspension;
using chart2d::Side;

namespace {

constexpr int kBorderWidth = 4;
constexpr int kMarginBase = 38;
constexpr const char* kFontName = "Arial";
constexpr double kHeaderFontSize = 10.0;
constexpr double kFontSize = 8.0;
// Marks a point without data. It is the hole value of the velocity and direction kinds, where such
// a point interrupts the line, and it fits a SHORT, so beam values can be compared with it
// directly.
constexpr double kBad = -32768.0;
constexpr int kLinePattern = 2;
constexpr int kLineWidth = 1;
constexpr int kMarker = 1;
// Percent good is drawn on the counts axis: 0 to 100 % over 0 to 256.
constexpr double kPercentToCounts = 2.56;
constexpr double kRadiansToDegrees = 57.29577951471995;
// 255 bins and three points at each of at most 254 crossings of north.
constexpr int kMaxDirectionPoints = PROFILE_MAX_BINS + 3 * (PROFILE_MAX_BINS - 1);

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 208, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(224, 224, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kOlive = RGB(112, 112, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

const CUnitDepth g_depthUnit;
const CUnitVel g_velUnit;

// The unit pointers start here, so they can be followed before they are set to a real setting.
const int kDefaultUnit = 0;

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The line colours of a kind and band; empty when the pair has no series.
std::span<const COLORREF> SeriesColours(int kind, int band)
{
    static constexpr COLORREF kBroad[] = {kRed, kGreen, kBlue, kYellow};
    static constexpr COLORREF kNarrow[] = {kCyan, kMagenta, kOlive, kBlack};
    static constexpr COLORREF kBothMagDir[] = {kRed, kGreen, kCyan, kMagenta};
    static constexpr COLORREF kBothQuality[] = {kRed, kGreen, kBlue, kCyan, kMagenta, kOlive};
    // The single-band kinds have colours for bands 0 and 1 and the two-band kinds for band 2. Any
    // other pairing gives an empty span, on which SetSeriesStyles leaves the series alone.
    const bool single = band == 0 || band == 1;
    const COLORREF* one = band == 0 ? kBroad : kNarrow;
    switch (kind) {
    case CHART_KIND_VELOCITY:
        return single ? std::span(one, 4) : std::span<const COLORREF>();
    case CHART_KIND_MAG_DIR:
        return single ? std::span(one, 2) : std::span<const COLORREF>();
    case CHART_KIND_QUALITY:
        return single ? std::span(one, 3) : std::span<const COLORREF>();
    case CHART_KIND_MAG_DIR_BOTH:
        return band == 2 ? std::span<const COLORREF>(kBothMagDir) : std::span<const COLORREF>();
    case CHART_KIND_QUALITY_BOTH:
        return band == 2 ? std::span<const COLORREF>(kBothQuality) : std::span<const COLORREF>();
    // The vertical beam kinds use the broad band colours whatever the band is.
    case CHART_KIND_VB_QUALITY:
        return std::span(kBroad, 3);
    case CHART_KIND_VB_VELOCITY:
        return std::span(kBroad, 1);
    default:
        return {};
    }
}

// Kinds whose value axis is titled in counts and percent instead of velocity.
bool IsCountKind(int kind)
{
    return kind == CHART_KIND_QUALITY || kind == CHART_KIND_QUALITY_BOTH || kind == CHART_KIND_VB_QUALITY;
}

// Kinds whose value range lies evenly about its offset. For the others the range starts at the
// offset, so SetValueRange and GetValueRange must both ask here to stay each other's inverse.
bool IsSymmetricKind(int kind)
{
    return kind == CHART_KIND_EMPTY || kind == CHART_KIND_VELOCITY || kind == CHART_KIND_VB_VELOCITY;
}

// " - Ens N" and, when the clock is plausible, its date and time.
std::string HeaderText(const std::string& title, const CVariableLeader& leader)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, " - Ens %d", static_cast<int>(leader.GetEnsembleNumber()));
    std::string text = title + buf;
    const EnsembleClock c = leader.GetClock();
    // The month test also keeps the index month - 1 inside the twelve entries of kMonths.
    if (c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 && c.hour <= 23 && c.minute <= 59 &&
        c.second <= 59) {
        std::snprintf(buf, sizeof buf, ",   %02d %3s %02d %02d:%02d:%02d.%02d", c.day, kMonths[c.month - 1],
                      FixYear(c.year), c.hour, c.minute, c.second, c.hundredths);
        text += buf;
    }
    return text;
}

// Where the bins of one set lie, in cm.
struct BinGeometry {
    double first = 0.0; // centre of bin 1 from the transducer
    double size = 0.0;
    bool up = false;
    // Counted only for instruments that do not face up. With first 500, size 400 and transducer
    // 300, the bin of index 2 lies at 500 + 300 + 800 = 1600 cm, or at 1300 cm when facing up.
    double transducer = 0.0; // depth of the transducer

    static BinGeometry Of(const CFixedLeader& leader, double transducerCm)
    {
        // Bit 0x80 of the system configuration marks an up-facing instrument.
        return {static_cast<double>(leader.GetBin1Distance()), static_cast<double>(leader.GetBinLength()),
                (leader.GetSystemConfig() & 0x80) != 0, transducerCm};
    }
    // Up-facing instruments measure range from the transducer, the others
    // depth below the surface.
    double At(int k) const { return first + (up ? 0.0 : transducer) + k * size; }
};

// The transducer depth of a variable leader in cm (it is stored in dm).
double TransducerCm(const CVariableLeader& leader)
{
    return static_cast<double>(leader.GetTransducerDepth()) * 10.0;
}

// Percent good of one set for n bins, on the counts axis: the sum of the
// first and fourth fields once transformed, the beam mean in beam
// coordinates. An absent data type stays at the bad value.
void PercentGoodSeries(double* out, const CProfilePercentGood& pg, int n, bool transformed)
{
    std::array<std::array<SHORT, PROFILE_MAX_BINS>, PROFILE_BEAMS> beams;
    for (int b = 0; b < PROFILE_BEAMS; ++b)
        pg.GetBeam(b, beams[b].data(), n);
    // A bad value in either field makes the whole bin bad. Fields of 20 and 75 give 95 %, which
    // ends up at 95 x 2.56 = 243.2 on the counts axis.
    if (transformed) {
        for (int k = 0; k < n; ++k)
            out[k] = beams[0][k] == kBad || beams[3][k] == kBad ? kBad : beams[0][k] + beams[3][k];
    } else {
        CChartEns::AverageBeams(out, beams[0].data(), beams[1].data(), beams[2].data(), beams[3].data(), n);
    }
    // Bad bins are passed over, because a scaled kBad could no longer be recognised.
    for (int k = 0; k < n; ++k) {
        if (out[k] != kBad)
            out[k] *= kPercentToCounts;
    }
}

// The mean over the four beams for each bin, used for correlation as well as amplitude.
// AverageBeams leaves zeros out of the mean. The beam arrays hold PROFILE_MAX_BINS entries, so n
// must not exceed that.
void BeamMean(double* out, const CProfileAmplitude& part, int n)
{
    std::array<std::array<SHORT, PROFILE_MAX_BINS>, PROFILE_BEAMS> beams;
    for (int b = 0; b < PROFILE_BEAMS; ++b)
        part.GetBeam(b, beams[b].data(), n);
    CChartEns::AverageBeams(out, beams[0].data(), beams[1].data(), beams[2].data(), beams[3].data(), n);
}

// Magnitude and direction of one set's bins; the direction line breaks at
// every crossing of north and runs on from the other edge of the axis.
struct MagnitudeDirection {
    // position and magnitude have one entry for each bin. The direction arrays have `points`
    // entries, which is more than `bins` as soon as the line crosses north, so the two lines need
    // separate X vectors.
    std::array<double, PROFILE_MAX_BINS> position{};
    std::array<SHORT, PROFILE_MAX_BINS> magnitude{};
    std::array<double, kMaxDirectionPoints> dirPosition{};
    std::array<double, kMaxDirectionPoints> dirValue{};
    int bins = 0;
    int points = 0;

    // Magnitudes stay in the raw unit and are converted later by SetVelocitySeries, while
    // directions are already mapped onto the value axis. Fields 0 and 1 are taken as east and
    // north, which is why ConfigureSeries accepts these kinds in Earth coordinates only. The
    // depths are interpolated in cm and converted as they are stored.
    void Compute(const CProfileVelocity& velocity, int n, const BinGeometry& where, double depthFactor,
                 double valueMin, double valueMax)
    {
        bins = std::clamp(n, 0, PROFILE_MAX_BINS);
        points = 0;
        // Axis units for each degree. On a value axis from 0 to 180 this is 0.5, so 90 degrees is
        // drawn at 45, a quarter of the way up, level with 90 on the second axis.
        const double s = (valueMax - valueMin) / 360.0;
        const auto add = [&](double p, double v) {
            dirPosition[points] = p;
            dirValue[points] = v;
            ++points;
        };
        // `previous` counts only while this is set. A bad bin clears it, so that no crossing of
        // north is interpolated across a gap.
        bool havePrevious = false;
        double previous = 0.0;
        double previousDepth = 0.0;
        for (int k = 0; k < bins; ++k) {
            const double d = where.At(k);
            const double p = d * depthFactor;
            position[k] = p;
            const SHORT e = velocity.GetVelocity(k, 0);
            const SHORT north = velocity.GetVelocity(k, 1);
            // One bad component is enough to lose the bin. It still adds a direction point, whose
            // bad value breaks the line there.
            if (is_bad_value(e) || is_bad_value(north)) {
                magnitude[k] = static_cast<SHORT>(BAD_VALUE_16);
                add(p, kBad);
                previousDepth = d;
                havePrevious = false;
                continue;
            }
            const double m = std::sqrt(static_cast<double>(e) * e + static_cast<double>(north) * north);
            // Above 32767 (both components near full scale) it saturates
            // rather than wrapping into a negative or the bad value.
            magnitude[k] = static_cast<SHORT>(std::min(m, 32767.0));
            // East goes first and north second, which gives a compass bearing clockwise from
            // north: east 100 with north 0 is 90 degrees. Negative angles are moved up into 180 to
            // 360.
            double b = std::atan2(static_cast<double>(e), static_cast<double>(north)) * kRadiansToDegrees;
            if (b < 0.0)
                b += 360.0;
            // Only a change between the first and the last quadrant counts as passing north. There
            // the way through north is always under 180 degrees, so it is the shorter one. Other
            // changes are joined by a plain line.
            if (k >= 1 && havePrevious) {
                const double a = previous;
                if (a < 90.0 && b > 270.0) {
                    // The depth where the bearing reaches north, in proportion to the angles. From
                    // 10 degrees at 1000 cm to 330 degrees at 1400 cm, 10 of the 40 degrees lie
                    // before north, so c = 1400 - 400 x 30 / 40 = 1100. The line runs to the lower
                    // edge, breaks, and goes on from the upper edge.
                    const double c = d + (previousDepth - d) * (360.0 - b) / (a + 360.0 - b);
                    add(c * depthFactor, valueMin);
                    add(c * depthFactor, kBad);
                    add(c * depthFactor, valueMin + 360.0 * s);
                } else if (a > 270.0 && b < 90.0) {
                    // The same crossing in the other direction, leaving by the upper edge. From
                    // 350 degrees at 1000 cm to 30 degrees at 1400 cm, c = 1000 + 400 x 10 / 40 =
                    // 1100.
                    const double c = previousDepth + (d - previousDepth) * (360.0 - a) / (b + 360.0 - a);
                    add(c * depthFactor, valueMin + 360.0 * s);
                    add(c * depthFactor, kBad);
                    add(c * depthFactor, valueMin);
                }
            }
            add(p, valueMin + b * s);
            previousDepth = d;
            previous = b;
            havePrevious = true;
        }
    }
};

} // namespace

CChartEns::CChartEns() : m_pDepthUnit(&kDefaultUnit), m_pVelUnit(&kDefaultUnit) {}

CChartEns::CChartEns(std::unique_ptr<chart2d::IControlWindow> control)
    : CChart(std::move(control)), m_pDepthUnit(&kDefaultUnit), m_pVelUnit(&kDefaultUnit)
{
}

CChartEns::~CChartEns() = default;

// ---- Setters that take more than the one value.

void CChartEns::SetSeriesCount(int count)
{
    Group().Data().SetSeriesCount(count);
    // Kept so that SetSeriesPoints can tell which series exist; it changes only once the control
    // has taken the count.
    m_nSeriesCount = count;
}

void CChartEns::SetSeriesPoints(int series, int count)
{
    // A kind and band without series styles has no series of its own.
    if (series < 1 || series > m_nSeriesCount)
        return;
    Group().Data().SetPointCount(series, count);
}

void CChartEns::SetSeriesLine(int series, COLORREF colour, int pattern, int width)
{
    chart2d::IChartGroup& group = Group();
    group.SetLineColor(series, colour);
    group.SetLinePattern(series, pattern);
    group.SetLineWidth(series, width);
}

// ---- Creation, size and the fixed look.

BOOL CChartEns::Create(CWnd* parent)
{
    if (!m_wndChart->CreateControl(parent))
        return FALSE;
    m_bCreated = 1;
    // Nothing in Create ends this suspension. The chart stays unpainted until a later step such as
    // Reset or Plot does.
    SetRepaintSuspended(true);
    m_wndChart->SetSwitchA(false);
    SetDefaults();
    return TRUE;
}

BOOL CChartEns::OnSize(UINT type, int cx, int cy)
{
    // A size message that comes before Create has made the control does nothing. Layout follows
    // Resize because it places the legend from the new size of the chart area.
    if (m_bCreated) {
        RepaintSuspension suspended(*m_wndChart);
        Resize(type, cx, cy);
        Layout();
    }
    return TRUE;
}

void CChartEns::SetUp(int kind, double depthMin, double depthMax, double valueMin, double valueMax,
                      const std::string& title)
{
    // Nothing here reaches the control: the values take effect with the next ConfigureKind or
    // Layout. The depth limits are in the current depth unit and, for velocity kinds, the value
    // limits in the current velocity unit.
    m_nKind = kind;
    m_dDepthMin = depthMin;
    m_dDepthMax = depthMax;
    m_dValueMin = valueMin;
    m_dValueMax = valueMax;
    m_strTitle = title;
}

void CChartEns::SetDefaults()
{
    // Everything set below is independent of the kind, and repainting is still suspended on
    // return, so the caller has to end it.
    SetRepaintSuspended(true);
    m_wndChart->SetSwitchA(true);
    m_wndChart->SetSwitchB(true);

    chart2d::IChartArea& area = m_wndChart->ChartArea();
    area.SetBorderStyle(0);
    area.SetBorderWidth(kBorderWidth);
    SetPlotAreaStyle(1);
    SetChartType(1);

    ShowHeader(false);
    SetHeaderFontName(kFontName);
    SetHeaderFontSize(kHeaderFontSize);

    ShowLegend(true);
    SetLegendBorderStyle(0);
    SetLegendStyleA(2);
    SetLegendFontName(kFontName);
    SetLegendFontSize(kFontSize);
    SetLegendStyleB(32);

    SetAreaStyle(1);
    // The starting direction of the depth axis; Plot sets it again from the way the instrument
    // faces.
    SetXReversed(true);
    SetYReversed(false);

    ShowXAxis(true);
    SetXFontName(kFontName);
    SetXFontSize(kFontSize);
    SetXStyleB(2);
    SetXStyleA(0);
    SetXStyleC(3);
    // Steps, decimals and limits are taken off automatic on each axis, so that the values from
    // ApplyRanges hold and the control does not choose its own.
    SetXNumberingStepAuto(false);
    SetXTickStepAuto(false);
    SetXDecimalsAuto(false);
    SetXDecimals(0);
    SetXGridStepAuto(false);
    SetXMinimumAuto(false);
    SetXMaximumAuto(false);

    ShowYAxis(true);
    SetYFontName(kFontName);
    SetYFontSize(kFontSize);
    SetYStyleB(2);
    SetYStyleA(0);
    SetYStyleC(2);
    SetYStyleE(2);
    SetYNumberingStepAuto(false);
    SetYTickStepAuto(false);
    SetYDecimalsAuto(false);
    SetYDecimals(0);
    SetYGridStepAuto(false);
    SetYMinimumAuto(false);
    SetYMaximumAuto(false);

    // Hidden until a kind with direction or percent good shows it through its own ranges.
    ShowY2Axis(false);
    SetY2FontName(kFontName);
    SetY2FontSize(kFontSize);
    SetY2StyleA(0);
    SetY2StyleE(2);
    SetY2NumberingStepAuto(false);
    SetY2TickStepAuto(false);
    SetY2DecimalsAuto(false);
    SetY2Decimals(0);
    SetY2MinimumAuto(false);
    SetY2MaximumAuto(false);
    AxisY2().SetStyleF(0.4);
}

// Unlike SetDefaults and ShowEmpty, which leave repainting suspended, this ends with the chart
// free to repaint.
void CChartEns::Reset()
{
    SetDefaults();
    ShowEmpty();
    SetRepaintSuspended(false);
}

// Gives the control one series with one bad point, so there is no data to draw. Repainting stays
// suspended for the caller to end.
void CChartEns::ShowEmpty()
{
    SetRepaintSuspended(true);
    RemoveSeriesLabels();
    ShowLegend(true);
    SetSeriesCount(1);
    SetSeriesPoints(1, 1);
    SetHoleValue(kBad);
    const double depth[] = {0.0};
    const double value[] = {kBad};
    SetSeriesX(depth, 1);
    SetSeriesY(value, 1);
    SetHeaderText(m_strTitle);
    ShowHeader(true);
    SetXTitle(DepthTitle(false));
    SetYTitle("");
    Layout();
}

// Puts the text of the last failed ConfigureKind in the header. That text already starts with the
// chart's title, and it is empty if the last ConfigureKind met no error.
void CChartEns::ShowMessage()
{
    SetHeaderText(m_strMessage);
    ShowHeader(true);
}

std::string CChartEns::DepthTitle(bool range) const
{
    return std::string(range ? "Range (" : "Depth (") + g_depthUnit.GetLabel(*m_pDepthUnit) + ")";
}

std::string CChartEns::VelocityTitle() const
{
    return "Velocity (" + g_velUnit.GetLabel(*m_pVelUnit) + ")";
}

// Reads both leaders of the chart's own profile set and keeps only the coordinate bits of the
// transform field. A null or invalid ensemble, or one lacking either leader, gives
// CHART_FRAME_UNKNOWN.
int CChartEns::GetCoordinateFrame(CEns* ens) const
{
    if (!ens || !ens->is_valid())
        return CHART_FRAME_UNKNOWN;
    CFixedLeader fixed(m_nProfileSet != 0);
    CVariableLeader variable(m_nProfileSet != 0);
    *ens >> fixed >> variable;
    if (!fixed.IsPresent() || !variable.IsPresent())
        return CHART_FRAME_UNKNOWN;
    return fixed.GetCoordTransform() & COORD_SYSTEM_MASK;
}

// Prepares the chart for the ensemble that Plot will draw. A null ensemble gives an empty chart
// and TRUE. FALSE means that there is nothing to plot: the kind has no data of its own, or the
// ensemble does not suit it, and then m_strMessage holds the reason.
BOOL CChartEns::ConfigureKind(CEns* ens)
{
    m_strMessage.clear();
    if (m_nKind == CHART_KIND_NONE)
        return FALSE;
    // Left suspended on every normal path: the plot that follows, or the
    // caller after a failure, ends it.
    RepaintSuspension suspended(*m_wndChart);
    suspended.Hold();
    SetXDecimals(0);
    SetY2Decimals(0);
    if (!ens) {
        ShowEmpty();
        return TRUE;
    }
    const auto fail = [&](const char* message) {
        // ShowEmpty writes the plain title into the header, so the reason becomes visible only
        // when ShowMessage is called afterwards.
        m_strMessage = m_strTitle + message;
        ShowEmpty();
        return FALSE;
    };
    if (!ens->is_valid())
        return fail(" Error: An ensemble has an invalid checksum");
    CFixedLeader fixed(m_nProfileSet != 0);
    CVariableLeader variable(m_nProfileSet != 0);
    *ens >> fixed >> variable;
    if (!fixed.IsPresent() || !variable.IsPresent())
        return fail(" Error: Ensemble is missing fixed or variable leader");

    const int bins = fixed.GetBinCount();
    const int frame = GetCoordinateFrame(ens);
    SetHeaderText(m_strTitle);
    ShowHeader(true);
    SetXTitle(DepthTitle(false));
    std::string valueTitle = IsCountKind(m_nKind) ? "Counts & Percent" : VelocityTitle();
    // The layout and the hole value are set before ConfigureSeries, which replaces them for some
    // kinds.
    SetDataLayout(1);
    SetHoleValue(kBad);
    // Labels are added one at a time further on, so those of the previous set-up have to go first.
    RemoveSeriesLabels();

    // The empty kind and numbers outside the known kinds end here with an empty chart and no
    // message.
    if (m_nKind == CHART_KIND_EMPTY || m_nKind > CHART_KIND_VB_VELOCITY || m_nKind < CHART_KIND_NONE) {
        ShowEmpty();
        return FALSE;
    }
    const std::string error = ConfigureSeries(*ens, frame, valueTitle);
    if (!error.empty())
        return fail(error.c_str());
    SetSeriesStyles(bins);
    SetYTitle(valueTitle);
    // Comes last because the margins are worked out from the header and the legend, which have
    // just received their texts.
    Layout();
    return TRUE;
}

// Checks that the ensemble holds what the kind needs, adds the legend labels in series order and
// completes valueTitle. It returns an empty string on success, otherwise the error text, which
// ConfigureKind puts after the title.
std::string CChartEns::ConfigureSeries(CEns& ens, int frame, std::string& valueTitle)
{
    const BOOL own = m_nProfileSet != 0;
    // `profile` is the chart's own set and `other` the opposite one, which only the two-band kinds
    // look at.
    CProfile profile(own);
    CProfile other(!own);
    CVerticalBeamLeader vbLeader;
    ens >> profile >> other >> vbLeader;
    const auto labels = [&](std::initializer_list<const char*> texts) {
        int n = 1;
        for (const char* text : texts)
            AddSeriesLabel(text, n++);
    };
    const auto anyQuality = [](const CProfile& p) {
        return p.m_amplitude.IsPresent() || p.m_correlation.IsPresent() || p.m_percentGood.IsPresent();
    };
    const std::string reference = "   Ref: " + m_strRefCaption;
    const std::string direction = ",  Direction (deg)" + reference;
    const char* const noVelocity = " Error: Ensemble has no velocity profile";
    const char* const notEarth = " Error: Ensemble not in Earth coords";
    const char* const noQuality = " Error: Ensemble has no amplitude, correlation or percent good data";
    const char* const noVerticalBeam = " Error: Ensemble has no Vertical Beam data data";

    switch (m_nKind) {
    case CHART_KIND_VELOCITY:
        if (!profile.m_velocity.IsPresent())
            return noVelocity;
        switch (frame) {
        case COORD_BEAM:
            labels({"Beam 1", "Beam 2", "Beam 3", "Beam 4"});
            break;
        case COORD_INSTRUMENT:
            labels({"Beam ?", "Beam ?", "Case", "Error"});
            break;
        case COORD_SHIP:
            labels({"Stbd", "Fwd", "Mast", "Error"});
            break;
        case COORD_EARTH:
            labels({"East", "North", "Up", "Error"});
            break;
        default:
            return " Error: Ensemble has invalid coord system";
        }
        valueTitle += reference;
        return {};
    case CHART_KIND_MAG_DIR:
        if (!profile.m_velocity.IsPresent())
            return noVelocity;
        // The bearing is computed from east and north, so velocities in any other frame are
        // refused.
        if (frame != COORD_EARTH)
            return notEarth;
        // Kinds with layout 2 get an X vector for each series in Plot. With layout 1 only series 1
        // gets one.
        SetDataLayout(2);
        labels({"Magnitude", "Direction"});
        valueTitle += direction;
        return {};
    case CHART_KIND_QUALITY:
        if (!anyQuality(profile))
            return noQuality;
        labels({"RSSI", m_nBand == 0 ? "Correlation" : "Filter Energy", "Percent good"});
        SetHoleValue(0.0);
        return {};
    case CHART_KIND_MAG_DIR_BOTH:
        if (!profile.m_velocity.IsPresent() || !other.m_velocity.IsPresent())
            return noVelocity;
        if (frame != COORD_EARTH)
            return notEarth;
        SetDataLayout(2);
        labels({"BB Magnitude", "BB Direction", "NB Magnitude", "NB Direction"});
        valueTitle += direction;
        return {};
    case CHART_KIND_QUALITY_BOTH:
        // Quality data in one of the two sets is enough here, whereas the two-band direction kind
        // needs velocities in both.
        if (!anyQuality(profile) && !anyQuality(other))
            return noQuality;
        SetDataLayout(2);
        labels({"BB RSSI", "BB Correlation", "BB Percent good", "NB RSSI", "NB Filter Energy", "NB Percent good"});
        SetHoleValue(0.0);
        return {};
    case CHART_KIND_VB_QUALITY:
        // Any one of these parts is enough; Plot later limits the cells to those the data types
        // hold.
        if (!vbLeader.IsPresent() && !profile.m_vbVelocity.IsPresent() && !profile.m_vbAmplitude.IsPresent() &&
            !profile.m_vbCorrelation.IsPresent() && !profile.m_vbPercentGood.IsPresent())
            return noVerticalBeam;
        labels({"RSSI", "Correlation", "Percent good"});
        SetHoleValue(0.0);
        return {};
    case CHART_KIND_VB_VELOCITY:
        if (!vbLeader.IsPresent() && !profile.m_vbVelocity.IsPresent())
            return noVerticalBeam;
        labels({"VB"});
        return {};
    default:
        return {};
    }
}

// Applies the colours of the kind and band. The count comes first, because SetSeriesPoints ignores
// series beyond it. Each series starts with `bins` points; Plot replaces that for series of
// another length, such as a direction line.
void CChartEns::SetSeriesStyles(int bins)
{
    const std::span<const COLORREF> colours = SeriesColours(m_nKind, m_nBand);
    if (colours.empty())
        return;
    const int n = static_cast<int>(colours.size());
    SetSeriesCount(n);
    for (int s = 1; s <= n; ++s)
        SetSeriesLine(s, colours[static_cast<std::size_t>(s - 1)], kLinePattern, kLineWidth);
    for (int s = 1; s <= n; ++s) {
        SetSeriesPoints(s, bins);
        SetSeriesMarker(s, kMarker);
    }
}

// Places the header and legend, reserves room for them in the plot margins and applies the axis
// ranges of the kind. It does not suspend repainting, so callers do that around it.
void CChartEns::Layout()
{
    if (m_nKind == CHART_KIND_NONE)
        return;
    chart2d::IChartArea& area = m_wndChart->ChartArea();
    chart2d::IPlotArea& plot = area.PlotArea();
    plot.SetMarginAuto(Side::Top, false);
    plot.SetMarginAuto(Side::Bottom, false);
    plot.SetMarginAuto(Side::Left, true);
    plot.SetMarginAuto(Side::Right, true);

    chart2d::IHeader& header = m_wndChart->Header();
    chart2d::ILegend& legend = m_wndChart->Legend();
    header.SetTop(kBorderWidth);
    // The legend sits in the lower right corner. In an area 400 high, a legend 20 high gets its
    // top at 400 - 20 - 4 = 376, and the bottom margin becomes 38 + 4 + 20 = 62.
    legend.SetTop(area.GetHeight() - legend.GetHeight() - kBorderWidth);
    legend.SetLeft(area.GetWidth() - legend.GetWidth() - kBorderWidth - 1);
    // The header takes room only while it is shown: with its top at 4 and a height of 16, the top
    // margin is 38 + 20 = 58.
    int top = kMarginBase;
    if (header.IsShown())
        top += header.GetTop() + header.GetHeight();
    int bottom = kMarginBase + kBorderWidth;
    if (legend.IsShown())
        bottom += legend.GetHeight();
    plot.SetMargin(Side::Top, top);
    plot.SetMargin(Side::Bottom, bottom);

    switch (m_nKind) {
    case CHART_KIND_MAG_DIR:
    case CHART_KIND_MAG_DIR_BOTH:
        ApplyRangesDirection();
        break;
    case CHART_KIND_QUALITY:
    case CHART_KIND_QUALITY_BOTH:
    case CHART_KIND_VB_QUALITY:
        ApplyRangesPercent();
        break;
    case CHART_KIND_EMPTY:
    case CHART_KIND_VELOCITY:
    case CHART_KIND_VB_VELOCITY:
        ApplyRanges();
        break;
    default:
        break;
    }
}

// Divides both axes into four equal parts, with numbers, ticks and grid lines at the same step. A
// range from 0 to 100 gives steps of 25 without decimals. The second axis is hidden here, so the
// callers that need it show it afterwards.
void CChartEns::ApplyRanges()
{
    const double depthStep = (m_dDepthMax - m_dDepthMin) * 0.25;
    const double valueStep = (m_dValueMax - m_dValueMin) * 0.25;
    SetXDecimals(AxisDecimalsForStep(depthStep));
    SetYDecimals(AxisDecimalsForStep(valueStep));
    SetXStyleD(0);
    SetYStyleD(1);
    SetXMinimum(m_dDepthMin);
    SetXMaximum(m_dDepthMax);
    SetXNumberingStep(depthStep);
    SetXTickStep(depthStep);
    SetXGridStep(depthStep);
    SetYMinimum(m_dValueMin);
    SetYMaximum(m_dValueMax);
    SetYNumberingStep(valueStep);
    SetYTickStep(valueStep);
    SetYGridStep(valueStep);
    ShowY2Axis(false);
}

// The second axis supplies only the scale in degrees. The direction line itself is drawn on the
// value axis, where Compute has stretched 0 to 360 over the whole range, so the 90 degree marks
// fall on the quarter lines.
void CChartEns::ApplyRangesDirection()
{
    ApplyRanges();
    ShowY2Axis(true);
    SetY2Minimum(0.0);
    SetY2Maximum(360.0);
    SetY2NumberingStep(90.0);
    SetY2TickStep(90.0);
}

// The percent scale agrees with the drawn line while the counts axis runs from 0 to 256. StepValue
// and ChangeValueSpan leave the kinds that come here alone.
void CChartEns::ApplyRangesPercent()
{
    ApplyRanges();
    ShowY2Axis(true);
    SetY2Minimum(0.0);
    SetY2Maximum(100.0);
    SetY2NumberingStep(25.0);
    SetY2TickStep(25.0);
}

// Counts how often the step must be multiplied by 10 until it is a whole number above 1: 25 gives
// 0, 2.5 gives 1 and 0.25 gives 2. The limit of 7 ends the search for steps that do not get there,
// such as 0.
int CChartEns::AxisDecimalsForStep(double step)
{
    double x = step;
    int i = 0;
    // Strictly above 1: a step of 1 shows one decimal.
    while (i < 7) {
        if (x > 1.0 && std::fabs(x - std::trunc(x)) < 0.001)
            break;
        x *= 10.0;
        ++i;
    }
    return i;
}

SHORT CChartEns::IsLegendShown()
{
    return m_wndChart->Legend().IsShown() ? 1 : 0;
}

void CChartEns::ToggleLegend()
{
    RepaintSuspension suspended(*m_wndChart);
    ShowLegend(!IsLegendShown());
    // Needed because the bottom margin includes the legend's height only while the legend is
    // shown.
    Layout();
}

// ---- Plotting.

void CChartEns::Plot(CEns& ens)
{
    // Expects ConfigureKind to have set up the series for this ensemble. Its suspension has to be
    // ended on the early returns as well, or the chart would stay frozen.
    if (m_nKind == CHART_KIND_EMPTY || !ens.is_valid()) {
        SetRepaintSuspended(false);
        return;
    }
    const BOOL own = m_nProfileSet != 0;
    CFixedLeader fixed(own);
    CVariableLeader variable(own);
    CProfile profile(own);
    CVerticalBeamLeader vbLeader;
    CFixedLeader otherFixed(!own);
    CProfile other(!own);
    ens >> fixed >> variable >> profile >> vbLeader >> otherFixed >> other;
    // Nothing is read through an absent leader: the chart keeps what it shows.
    if (!fixed.IsPresent() || !variable.IsPresent() ||
        (m_nKind == CHART_KIND_QUALITY_BOTH && !otherFixed.IsPresent())) {
        SetRepaintSuspended(false);
        return;
    }

    const bool verticalBeam = m_nKind == CHART_KIND_VB_QUALITY || m_nKind == CHART_KIND_VB_VELOCITY;
    const double depthFactor = g_depthUnit.GetFactor(DEPTH_UNIT_CM, *m_pDepthUnit);
    const double transducer = TransducerCm(variable);
    const int frame = GetCoordinateFrame(&ens);
    BinGeometry where = BinGeometry::Of(fixed, transducer);
    int n = fixed.GetBinCount();
    if (verticalBeam) {
        // The vertical beam has its own cell count, size and first distance. The facing and the
        // transducer depth still come from the fixed and variable leaders.
        if (vbLeader.IsPresent()) {
            n = vbLeader.GetCellCount();
            where.first = vbLeader.GetFirstCellDistance();
            where.size = vbLeader.GetCellSize();
        }
        // Only the cells the data types hold, at most 255.
        const int held = m_nKind == CHART_KIND_VB_VELOCITY
                             ? profile.m_vbVelocity.GetCellCount()
                             : std::max({profile.m_vbAmplitude.GetCellCount(), profile.m_vbCorrelation.GetCellCount(),
                                         profile.m_vbPercentGood.GetCellCount()});
        n = std::min({n, held, VB_MAX_CELLS});
    }

    // Ends the suspension when Plot returns, so the series uploaded below appear together.
    RepaintSuspension suspended(*m_wndChart);
    SetHeaderText(HeaderText(m_strTitle, variable));
    SetXTitle(DepthTitle(where.up));
    // Depth and range run in opposite directions on the axis, depending on which way the
    // instrument faces.
    SetXReversed(!where.up);

    std::array<double, PROFILE_MAX_BINS> position{};
    for (int k = 0; k < n; ++k)
        position[k] = where.At(k) * depthFactor;
    SetSeriesX(std::span(position.data(), n), 1);

    std::array<double, PROFILE_MAX_BINS> values{};
    const auto values_n = std::span(values.data(), n);
    switch (m_nKind) {
    case CHART_KIND_VELOCITY: {
        std::array<SHORT, PROFILE_MAX_BINS> beam{};
        for (int b = 0; b < PROFILE_BEAMS; ++b) {
            profile.m_velocity.GetBeam(b, beam.data(), n);
            // Beams are counted from 0 here, and SetVelocitySeries adds 1 to reach the series
            // number.
            SetVelocitySeries(std::span(beam.data(), n), b);
        }
        break;
    }
    case CHART_KIND_MAG_DIR: {
        // The arrays take nearly 19,000 bytes, which are allocated on the heap instead of the
        // stack.
        auto md = std::make_unique<MagnitudeDirection>();
        md->Compute(profile.m_velocity, n, where, depthFactor, m_dValueMin, m_dValueMax);
        SetVelocitySeries(std::span(md->magnitude.data(), n), 0);
        // The direction line can have more points than there are bins, so the count from
        // SetSeriesStyles is replaced before its vectors are uploaded.
        SetSeriesPoints(2, md->points);
        SetSeriesX(std::span(md->dirPosition.data(), md->points), 2);
        SetSeriesY(std::span(md->dirValue.data(), md->points), 2);
        break;
    }
    case CHART_KIND_QUALITY:
        BeamMean(values.data(), profile.m_amplitude, n);
        SetSeriesY(values_n, 1);
        BeamMean(values.data(), profile.m_correlation, n);
        SetSeriesY(values_n, 2);
        PercentGoodSeries(values.data(), profile.m_percentGood, n, frame != COORD_BEAM);
        SetSeriesY(values_n, 3);
        break;
    case CHART_KIND_MAG_DIR_BOTH:
        // The chart's own set goes to series 1 and 2, the opposite set to series 3 and 4, matching
        // the order of the labels.
        PlotMagnitudeDirection(ens, 1);
        PlotMagnitudeDirection(ens, 0);
        break;
    case CHART_KIND_QUALITY_BOTH: {
        // Uploads the three quality lines of one set. `values` is a buffer shared by them all, so
        // each line must be uploaded before the next one is computed.
        const auto quality = [&](const CProfile& set, int m, const BinGeometry& at, int firstSeries) {
            std::array<double, PROFILE_MAX_BINS> pos{};
            for (int k = 0; k < m; ++k)
                pos[k] = at.At(k) * depthFactor;
            const auto positions = std::span(pos.data(), m);
            const auto out = std::span(values.data(), m);
            for (int i = 0; i < 3; ++i) {
                if (i == 0)
                    BeamMean(values.data(), set.m_amplitude, m);
                else if (i == 1)
                    BeamMean(values.data(), set.m_correlation, m);
                else
                    PercentGoodSeries(values.data(), set.m_percentGood, m, frame != COORD_BEAM);
                SetSeriesPoints(firstSeries + i, m);
                SetSeriesX(positions, firstSeries + i);
                SetSeriesY(out, firstSeries + i);
            }
        };
        quality(profile, n, where, 1);
        // The opposite set has its own bin count and spacing, but shares the transducer depth and
        // the coordinate frame read for the chart's own set.
        quality(other, otherFixed.GetBinCount(), BinGeometry::Of(otherFixed, transducer), 4);
        break;
    }
    case CHART_KIND_VB_QUALITY: {
        const CVerticalBeamAmplitude* const parts[] = {&profile.m_vbAmplitude, &profile.m_vbCorrelation,
                                                       &profile.m_vbPercentGood};
        for (int i = 0; i < 3; ++i) {
            parts[i]->GetColumn(values.data(), n);
            // Only percent good is scaled, to fit the counts axis; the other two columns are drawn
            // as they are.
            if (i == 2) {
                for (double& v : values_n) {
                    if (v != kBad)
                        v *= kPercentToCounts;
                }
            }
            SetSeriesY(values_n, i + 1);
        }
        break;
    }
    case CHART_KIND_VB_VELOCITY: {
        // The column is in mm/s and is converted here, with bad cells left at kBad.
        profile.m_vbVelocity.GetColumn(values.data(), n);
        const double factor = g_velUnit.GetFactor(VEL_UNIT_MM_S, *m_pVelUnit);
        for (double& v : values_n) {
            if (v != kBad)
                v *= factor;
        }
        SetSeriesY(values_n, 1);
        break;
    }
    default:
        break;
    }
}

// Draws magnitude and direction of one set. With band 2, `own` chooses between the chart's set and
// the opposite one; with bands 0 and 1 the chart's set is used either way. If the set lacks a
// leader or velocities, its two series are left untouched.
void CChartEns::PlotMagnitudeDirection(CEns& ens, int own)
{
    if (m_nBand < 0 || m_nBand > 2)
        return;
    const bool first = m_nProfileSet != 0;
    const bool useOwn = m_nBand != 2 || own != 0;
    const BOOL set = useOwn ? first : !first;
    CFixedLeader fixed(set);
    CVariableLeader variable(set);
    CProfile profile(set);
    ens >> fixed >> variable >> profile;
    if (!fixed.IsPresent() || !variable.IsPresent() || !profile.m_velocity.IsPresent())
        return;
    // The magnitude series; the direction series is the next one.
    const int m = own != 0 ? 1 : 3;
    const double depthFactor = g_depthUnit.GetFactor(DEPTH_UNIT_CM, *m_pDepthUnit);
    auto md = std::make_unique<MagnitudeDirection>();
    md->Compute(profile.m_velocity, fixed.GetBinCount(), BinGeometry::Of(fixed, TransducerCm(variable)), depthFactor,
                m_dValueMin, m_dValueMax);
    // `bins` is the count after Compute has limited it to PROFILE_MAX_BINS, so the spans stay
    // inside the arrays.
    SetSeriesPoints(m, md->bins);
    SetSeriesX(std::span(md->position.data(), md->bins), m);
    SetVelocitySeries(std::span(md->magnitude.data(), md->bins), m - 1);
    SetSeriesPoints(m + 1, md->points);
    SetSeriesX(std::span(md->dirPosition.data(), md->points), m + 1);
    SetSeriesY(std::span(md->dirValue.data(), md->points), m + 1);
}

// Takes velocities in mm/s and uploads them in the display unit to series index + 1. Bad values
// become kBad without scaling, since a scaled one would no longer match the hole value. Values
// past PROFILE_MAX_BINS are dropped.
void CChartEns::SetVelocitySeries(std::span<const SHORT> values, int index)
{
    const double factor = g_velUnit.GetFactor(VEL_UNIT_MM_S, *m_pVelUnit);
    std::array<double, PROFILE_MAX_BINS> out{};
    const std::size_t n = std::min(values.size(), out.size());
    for (std::size_t k = 0; k < n; ++k)
        out[k] = is_bad_value(values[k]) ? kBad : values[k] * factor;
    SetSeriesY(std::span(out.data(), n), index + 1);
}

// A beam with 0 counts as having no reading: 100, 0, 110 and 120 average to 330 / 3 = 110. Four
// zeros give kBad. Four bad values average to kBad again, which keeps an absent data type bad.
void CChartEns::AverageBeams(double* out, const SHORT* b1, const SHORT* b2, const SHORT* b3, const SHORT* b4,
                             int count)
{
    for (int k = 0; k < count; ++k) {
        double sum = 0.0;
        int used = 0;
        for (SHORT v : {b1[k], b2[k], b3[k], b4[k]}) {
            if (v != 0) {
                sum += v;
                ++used;
            }
        }
        out[k] = used ? sum / used : kBad;
    }
}

// ---- Ranges, steps, spans and units.

void CChartEns::SetDepthRange(double start, double span)
{
    m_dDepthMin = start;
    m_dDepthMax = start + span;
}

// No new plot is needed, because the positions of the points do not depend on the visible depth
// range.
void CChartEns::ApplyDepthRange(double start, double span)
{
    SetDepthRange(start, span);
    RepaintSuspension suspended(*m_wndChart);
    Layout();
}

// With offset 0 and span 100, a symmetric kind runs from -100 to 100 and the others from 0 to 100.
void CChartEns::SetValueRange(double offset, double span)
{
    if (IsSymmetricKind(m_nKind)) {
        m_dValueMin = offset - span;
        m_dValueMax = offset + span;
    } else {
        m_dValueMin = offset;
        m_dValueMax = offset + span;
    }
}

// The inverse of SetValueRange: for a symmetric kind the offset is the centre and the span half
// the width, so -100 to 100 gives 0 and 100.
void CChartEns::GetValueRange(double& offset, double& span) const
{
    if (IsSymmetricKind(m_nKind)) {
        offset = (m_dValueMin + m_dValueMax) * 0.5;
        span = (m_dValueMax - m_dValueMin) * 0.5;
    } else {
        offset = m_dValueMin;
        span = m_dValueMax - m_dValueMin;
    }
}

// Kinds whose value range can be stepped, zoomed and converted between velocity units. The count
// kinds are left out, as their axis is tied to the percent scale.
bool CChartEns::HasValueWindow() const
{
    return m_nKind == CHART_KIND_EMPTY || m_nKind == CHART_KIND_VELOCITY || m_nKind == CHART_KIND_MAG_DIR ||
           m_nKind == CHART_KIND_MAG_DIR_BOTH || m_nKind == CHART_KIND_VB_VELOCITY;
}

void CChartEns::StepValue(bool up)
{
    if (!HasValueWindow())
        return;
    double offset, span;
    GetValueRange(offset, span);
    // A quarter span, but never across 0: a step onto the other side stops
    // at 0 first.
    const double q = (up ? 1.0 : -1.0) * span * 0.25;
    // The comparisons are strict, so a step can leave 0 again. With span 100, stepping down from
    // offset 10 would reach -15 and stops at 0; the next step goes to -25.
    const bool crosses = (offset < 0.0 && offset + q > 0.0) || (offset > 0.0 && offset + q < 0.0);
    SetValueRange(crosses ? 0.0 : offset + q, span);
}

// The offset is kept, so a symmetric kind zooms about its centre and a direction kind from its
// lower edge.
void CChartEns::ChangeValueSpan(bool wider)
{
    if (!HasValueWindow())
        return;
    double offset, span;
    GetValueRange(offset, span);
    const int unit = *m_pVelUnit;
    SetValueRange(offset, wider ? g_velUnit.NextScaleUp(span, unit) : g_velUnit.NextScaleDown(span, unit));
}

void CChartEns::ApplyValueChange(void (CChartEns::*change)(), CEns& ens)
{
    (this->*change)();
    // Layout alone is not enough after a value change: the direction points were scaled to the old
    // range, so the ensemble is plotted again. Plot ends the suspension itself; without a valid
    // ensemble it has to be ended here.
    SetRepaintSuspended(true);
    Layout();
    if (ens.valid_flag())
        Plot(ens);
    else
        SetRepaintSuspended(false);
}

void CChartEns::ShiftValueUp(CEns& ens) { ApplyValueChange(&CChartEns::StepValueUp, ens); }
void CChartEns::ShiftValueDown(CEns& ens) { ApplyValueChange(&CChartEns::StepValueDown, ens); }
void CChartEns::ZoomValueIn(CEns& ens) { ApplyValueChange(&CChartEns::NarrowValueSpan, ens); }
void CChartEns::ZoomValueOut(CEns& ens) { ApplyValueChange(&CChartEns::WidenValueSpan, ens); }

// Called when the depth unit has already changed; previousUnit is the one the stored range is
// still in. The converted span is moved to the nearest scale of the new unit and the start is
// rounded to suit that span. Only the stored range changes, so Layout has to follow.
void CChartEns::ChangeDepthUnit(int previousUnit)
{
    if (m_nKind < CHART_KIND_EMPTY || m_nKind > CHART_KIND_VB_VELOCITY)
        return;
    const double f = g_depthUnit.GetFactor(previousUnit, *m_pDepthUnit);
    const double span = g_depthUnit.NearestScale((m_dDepthMax - m_dDepthMin) * f, *m_pDepthUnit);
    const double start = RoundToQuarterStep(m_dDepthMin * f, span);
    m_dDepthMin = start;
    m_dDepthMax = start + span;
}

// The counterpart for velocity, with previousUnit again the unit of the stored range. Going
// through offset and span keeps a symmetric range symmetric. Count kinds are skipped, since their
// values are not velocities.
void CChartEns::ChangeVelocityUnit(int previousUnit)
{
    if (!HasValueWindow())
        return;
    const double f = g_velUnit.GetFactor(previousUnit, *m_pVelUnit);
    double offset, span;
    GetValueRange(offset, span);
    const double newSpan = g_velUnit.NearestScale(span * f, *m_pVelUnit);
    SetValueRange(RoundToQuarterStep(offset * f, newSpan), newSpan);
}
