#pragma once
// The profile chart: one ensemble drawn over depth (or range from the
// transducer) on the 2-D chart control, in one of eight kinds. The frames
// give it its kind, band, ranges and title; the profile view creates the
// control, sets the chart up from its first ensemble and plots every new
// one. Every change that touches several settings runs inside the control's
// repaint suspension. GUI thread only; the chart has no lock of its own.

#include "display/charts/Chart.h"

#include "core/Ens.h"

#include <span>
#include <string>

class CWnd;

// The chart kinds.
enum ChartEnsKind : int {
    CHART_KIND_NONE = 0,            // not set up yet
    CHART_KIND_EMPTY = 1,           // shows nothing
    CHART_KIND_VELOCITY = 2,        // four components in the ensemble's frame
    CHART_KIND_MAG_DIR = 3,         // magnitude and direction of the band
    CHART_KIND_QUALITY = 4,         // echo, correlation, percent good
    CHART_KIND_MAG_DIR_BOTH = 5,    // magnitude and direction of both bands
    CHART_KIND_QUALITY_BOTH = 6,    // data quality of both bands
    CHART_KIND_VB_QUALITY = 7,      // vertical-beam echo, correlation, percent good
    CHART_KIND_VB_VELOCITY = 8,     // vertical-beam velocity
};

// What GetCoordinateFrame gives for an ensemble it cannot read.
constexpr int CHART_FRAME_UNKNOWN = 231;

class CChartEns : public CChart {
public:
    // With the control window of the display.
    CChartEns();
    // With another control window: the tests' recording control.
    explicit CChartEns(std::unique_ptr<chart2d::IControlWindow> control);
    ~CChartEns() override;

    // ---- Creation, size and the fixed look.
    // Makes the control window a child of `parent` with the fixed look,
    // leaving repainting suspended; FALSE when the window cannot be made.
    BOOL Create(CWnd* parent);
    // The control window goes with its parent window.
    void OnDestroy() { m_bCreated = 0; }
    BOOL OnSize(UINT type, int cx, int cy);
    // Stores the kind, the ranges and the title; draws nothing.
    void SetUp(int kind, double depthMin, double depthMax, double valueMin, double valueMax, const std::string& title);
    // The fixed look; repainting stays suspended.
    void SetDefaults();
    // SetDefaults and ShowEmpty, then repainting resumes.
    void Reset();
    // An empty chart under its title; repainting stays suspended.
    void ShowEmpty();
    // The message of the last failed set-up as the header.
    void ShowMessage();
    // Sets the chart up for its kind from the ensemble (null: the empty
    // chart). FALSE with m_strMessage set when it cannot. On success
    // repainting stays suspended until the plot that follows.
    BOOL ConfigureKind(CEns* ens);
    // Series count, lines, point counts and markers of the kind and band.
    void SetSeriesStyles(int bins);
    // The coordinate bits of the set's fixed leader (0 beam, 8 instrument,
    // 16 ship, 24 earth); CHART_FRAME_UNKNOWN when the ensemble is absent,
    // invalid or lacks the set's fixed or variable leader.
    int GetCoordinateFrame(CEns* ens) const;
    // Places header, legend and plot area from the control's read-backs and
    // applies the axis ranges; nothing while no kind is set.
    void Layout();
    void ApplyRanges();
    void ApplyRangesDirection();
    void ApplyRangesPercent();
    // Decimals that show an axis step: the first i below 7 at which
    // step x 10^i is above 1 with no fraction (1 gives 1, 2 gives 0, 0
    // gives 7).
    static int AxisDecimalsForStep(double step);
    SHORT IsLegendShown();
    void ToggleLegend();

    // ---- Plotting.
    // Draws the ensemble in the chart's kind; ends repainting suspension on
    // every path. An ensemble without the leaders it needs draws nothing.
    void Plot(CEns& ens);
    // Magnitude and direction of one band for kind 5: `own` 1 the chart's
    // set (series 1 and 2), 0 the other set (series 3 and 4).
    void PlotMagnitudeDirection(CEns& ens, int own);
    // Velocities in mm/s to display units (the bad value stays) as the
    // value vector of series index + 1.
    void SetVelocitySeries(std::span<const SHORT> values, int index);
    // Per bin the mean of the beams' non-zero values; -32768 where all four
    // are 0.
    static void AverageBeams(double* out, const SHORT* b1, const SHORT* b2, const SHORT* b3, const SHORT* b4,
                             int count);

    // ---- Ranges, steps, spans and units.
    void SetDepthRange(double start, double span);
    void ApplyDepthRange(double start, double span);
    // Velocity kinds (1, 2, 8): offset +- span; the others offset to
    // offset + span.
    void SetValueRange(double offset, double span);
    void GetValueRange(double& offset, double& span) const;
    void StepValueUp() { StepValue(true); }
    void StepValueDown() { StepValue(false); }
    void NarrowValueSpan() { ChangeValueSpan(false); }
    void WidenValueSpan() { ChangeValueSpan(true); }
    // The step or span change, a new layout and a replot of the view's
    // ensemble.
    void ShiftValueUp(CEns& ens);
    void ShiftValueDown(CEns& ens);
    void ZoomValueIn(CEns& ens);
    void ZoomValueOut(CEns& ens);
    void ChangeDepthUnit(int previousUnit);
    void ChangeVelocityUnit(int previousUnit);

    // The owning frame's unit indices, read at every use.
    void SetUnitSources(const int& depthUnit, const int& velUnit)
    {
        m_pDepthUnit = &depthUnit;
        m_pVelUnit = &velUnit;
    }
    int GetDepthUnit() const { return *m_pDepthUnit; }
    int GetVelUnit() const { return *m_pVelUnit; }
    BOOL IsCreated() const { return m_bCreated; }

    // ---- One-value setters: each walks from the control to its object and
    // sets one setting.
    void SetRepaintSuspended(bool suspended) { m_wndChart->SetRepaintSuspended(suspended); }

    void ShowXAxis(bool v) { AxisX().SetShown(v); }
    void SetXReversed(bool v) { AxisX().SetReversed(v); }
    void SetXStyleA(int v) { AxisX().SetStyle(chart2d::AxisStyle::A, v); }
    void SetXStyleB(int v) { AxisX().SetStyle(chart2d::AxisStyle::B, v); }
    void SetXStyleC(int v) { AxisX().SetStyle(chart2d::AxisStyle::C, v); }
    void SetXStyleD(int v) { AxisX().SetStyle(chart2d::AxisStyle::D, v); }
    void SetXMinimum(double v) { AxisX().SetMinimum(v); }
    void SetXMaximum(double v) { AxisX().SetMaximum(v); }
    void SetXNumberingStep(double v) { AxisX().SetNumberingStep(v); }
    void SetXTickStep(double v) { AxisX().SetTickStep(v); }
    void SetXGridStep(double v) { AxisX().SetGridStep(v); }
    void SetXDecimals(int v) { AxisX().SetDecimals(v); }
    void SetXMinimumAuto(bool v) { AxisX().SetMinimumAuto(v); }
    void SetXMaximumAuto(bool v) { AxisX().SetMaximumAuto(v); }
    void SetXNumberingStepAuto(bool v) { AxisX().SetNumberingStepAuto(v); }
    void SetXTickStepAuto(bool v) { AxisX().SetTickStepAuto(v); }
    void SetXDecimalsAuto(bool v) { AxisX().SetDecimalsAuto(v); }
    void SetXGridStepAuto(bool v) { AxisX().SetGridStepAuto(v); }
    void SetXTitle(const std::string& v) { AxisX().SetTitle(v); }
    void SetXFontName(const std::string& v) { AxisX().Font().SetName(v); }
    void SetXFontSize(double v) { AxisX().Font().SetSize(v); }

    void ShowYAxis(bool v) { AxisY().SetShown(v); }
    void SetYReversed(bool v) { AxisY().SetReversed(v); }
    void SetYStyleA(int v) { AxisY().SetStyle(chart2d::AxisStyle::A, v); }
    void SetYStyleB(int v) { AxisY().SetStyle(chart2d::AxisStyle::B, v); }
    void SetYStyleC(int v) { AxisY().SetStyle(chart2d::AxisStyle::C, v); }
    void SetYStyleD(int v) { AxisY().SetStyle(chart2d::AxisStyle::D, v); }
    void SetYStyleE(int v) { AxisY().SetStyle(chart2d::AxisStyle::E, v); }
    void SetYMinimum(double v) { AxisY().SetMinimum(v); }
    void SetYMaximum(double v) { AxisY().SetMaximum(v); }
    void SetYNumberingStep(double v) { AxisY().SetNumberingStep(v); }
    void SetYTickStep(double v) { AxisY().SetTickStep(v); }
    void SetYGridStep(double v) { AxisY().SetGridStep(v); }
    void SetYDecimals(int v) { AxisY().SetDecimals(v); }
    void SetYMinimumAuto(bool v) { AxisY().SetMinimumAuto(v); }
    void SetYMaximumAuto(bool v) { AxisY().SetMaximumAuto(v); }
    void SetYNumberingStepAuto(bool v) { AxisY().SetNumberingStepAuto(v); }
    void SetYTickStepAuto(bool v) { AxisY().SetTickStepAuto(v); }
    void SetYDecimalsAuto(bool v) { AxisY().SetDecimalsAuto(v); }
    void SetYGridStepAuto(bool v) { AxisY().SetGridStepAuto(v); }
    void SetYTitle(const std::string& v) { AxisY().SetTitle(v); }
    void SetYFontName(const std::string& v) { AxisY().Font().SetName(v); }
    void SetYFontSize(double v) { AxisY().Font().SetSize(v); }

    void ShowY2Axis(bool v) { AxisY2().SetShown(v); }
    void SetY2StyleA(int v) { AxisY2().SetStyle(chart2d::AxisStyle::A, v); }
    void SetY2StyleE(int v) { AxisY2().SetStyle(chart2d::AxisStyle::E, v); }
    void SetY2Minimum(double v) { AxisY2().SetMinimum(v); }
    void SetY2Maximum(double v) { AxisY2().SetMaximum(v); }
    void SetY2NumberingStep(double v) { AxisY2().SetNumberingStep(v); }
    void SetY2TickStep(double v) { AxisY2().SetTickStep(v); }
    void SetY2Decimals(int v) { AxisY2().SetDecimals(v); }
    void SetY2MinimumAuto(bool v) { AxisY2().SetMinimumAuto(v); }
    void SetY2MaximumAuto(bool v) { AxisY2().SetMaximumAuto(v); }
    void SetY2NumberingStepAuto(bool v) { AxisY2().SetNumberingStepAuto(v); }
    void SetY2TickStepAuto(bool v) { AxisY2().SetTickStepAuto(v); }
    void SetY2DecimalsAuto(bool v) { AxisY2().SetDecimalsAuto(v); }
    void SetY2FontName(const std::string& v) { AxisY2().Font().SetName(v); }
    void SetY2FontSize(double v) { AxisY2().Font().SetSize(v); }

    void SetAreaStyle(int v) { m_wndChart->ChartArea().SetStyle(v); }
    void SetPlotAreaStyle(int v) { m_wndChart->ChartArea().PlotArea().SetStyle(v); }
    void SetChartType(int v) { Group().SetChartType(v); }
    void ShowHeader(bool v) { m_wndChart->Header().SetShown(v); }
    void SetHeaderFontName(const std::string& v) { m_wndChart->Header().Font().SetName(v); }
    void SetHeaderFontSize(double v) { m_wndChart->Header().Font().SetSize(v); }
    void SetHeaderText(const std::string& v) { m_wndChart->Header().SetText(v); }
    void ShowLegend(bool v) { m_wndChart->Legend().SetShown(v); }
    void SetLegendBorderStyle(int v) { m_wndChart->Legend().SetBorderStyle(v); }
    void SetLegendStyleA(int v) { m_wndChart->Legend().SetStyleA(v); }
    void SetLegendStyleB(int v) { m_wndChart->Legend().SetStyleB(v); }
    void SetLegendFontName(const std::string& v) { m_wndChart->Legend().Font().SetName(v); }
    void SetLegendFontSize(double v) { m_wndChart->Legend().Font().SetSize(v); }
    void SetDataLayout(int v) { Group().Data().SetLayout(v); }
    void SetSeriesCount(int count);
    void SetSeriesPoints(int series, int count);
    void SetHoleValue(double v) { Group().Data().SetHoleValue(v); }
    void AddSeriesLabel(const std::string& text, int series) { Group().AddSeriesLabel(text, series); }
    void RemoveSeriesLabels() { Group().RemoveSeriesLabels(); }
    void SetSeriesLine(int series, COLORREF colour, int pattern, int width);
    void SetSeriesMarker(int series, int code) { Group().SetMarker(series, code); }

    // ---- Written by the frames and the view before use.
    int m_nBand = 0;       // 0 broad band, 1 narrow band, 2 both
    int m_nProfileSet = 1; // non-zero: the band is in the first profile set
    int m_nKind = CHART_KIND_NONE;
    std::string m_strRefCaption;
    std::string m_strTitle;
    double m_dDepthMin = 0.0;
    double m_dDepthMax = 0.0;
    double m_dValueMin = 0.0;
    double m_dValueMax = 0.0;
    std::string m_strMessage;

private:
    chart2d::IAxis& AxisX() { return m_wndChart->ChartArea().Axis("X"); }
    chart2d::IAxis& AxisY() { return m_wndChart->ChartArea().Axis("Y"); }
    chart2d::IAxis& AxisY2() { return m_wndChart->ChartArea().Axis("Y2"); }
    chart2d::IChartGroup& Group() { return m_wndChart->ChartGroup(1); }

    std::string DepthTitle(bool range) const;
    std::string VelocityTitle() const;
    // The kind's test of the ensemble and its labels; the error text, empty
    // on success.
    std::string ConfigureSeries(CEns& ens, int frame, std::string& valueTitle);
    bool HasValueWindow() const;
    void StepValue(bool up);
    void ChangeValueSpan(bool wider);
    void ApplyValueChange(void (CChartEns::*change)(), CEns& ens);

    const int* m_pDepthUnit;
    const int* m_pVelUnit;
    BOOL m_bCreated = 0;
    // The series count last given to the control: point counts are set only
    // for series that exist.
    int m_nSeriesCount = 0;
};
