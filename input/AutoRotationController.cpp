/*
 * Measures the angle between the ship's motion and the instrument's axis and keeps it as the
 * alignment offset. OnStartStop() runs a whole measurement inside one call: Start() clears the old
 * results, Configure() opens the port and sends the set-up commands, and Measure() requests
 * ensembles, judges each with EvaluateAlignmentEnsemble() and feeds the good ones to the
 * statistics. Stop() and EndMeasurement() are reached from inside that call while events are
 * pumped, and end the run by clearing m_bMeasuring, which the loop checks. What the dialog shows
 * is gathered in m_controls and announced through OnControlsChanged().
 */
#include "input/AutoRotationController.h"

#include "core/BottomTrack.h"
#include "core/Ens.h"
#include "core/Timeout.h"
#include "input/ToolIds.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kKnotsPerMetrePerSecond = 1.944;
constexpr double kRejectBelowKnots = 5.0;
constexpr double kWarnBelowKnots = 6.0;

// Velocities arrive in mm/s, so the limits are converted before comparing: 5 knots is about 2572
// mm/s and 6 knots about 3086 mm/s.
double KnotsToMmPerSecond(double knots)
{
    return knots / kKnotsPerMetrePerSecond * 1000.0;
}

// A format of the string table with one number.
template <class T>
std::string FormatText(UINT formatId, T value)
{
    // The type of value must match the conversion in the string-table entry, as nothing checks it
    // at compile time: the speed limits are passed as double, the no-data time as int. A text
    // longer than 255 characters is cut.
    char text[256];
    std::snprintf(text, sizeof text, LoadStringText(formatId).c_str(), value);
    return text;
}

std::string FormatMetresPerSecond(int mmPerSecond)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", mmPerSecond / 1000.0);
    return text;
}

std::string FormatDegrees(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", degrees);
    return text;
}

// One command of the configuration, with the time-outs of its reply.
struct ConfigurationCommand {
    const char* text;
    int noResponseMs;
    int betweenCharsMs;
    // When false, the reply is still waited for, so that it cannot run into the next command's,
    // but it is not judged.
    bool checked;
};

// Coordinates of the instrument's frame (EX01100), one ensemble per "CS"
// (CF01110), no heading correction of its own (EA0).
constexpr ConfigurationCommand kConfiguration[] = {
    {"CR1", 1000, 1000, true},  {"EX01100", 1000, 100, true}, {"CF01110", 1000, 100, true},
    {"EA0", 1000, 100, true},   {"BK2", 1000, 100, false},    {"BP1", 1000, 100, true},
    {"WP0", 1000, 100, true},   {"TP00:00.00", 1000, 100, true},
};

UINT ConfigurationFailureReason(int code)
{
    switch (code) {
    case RESPONSE_MISSING: return IDS_AR_NO_RESPONSE;
    case RESPONSE_NON_PRINTABLE: return IDS_RESPONSE_NON_PRINTABLE;
    case RESPONSE_NO_PROMPT: return IDS_AR_NO_PROMPT;
    case RESPONSE_ERROR: return IDS_RESPONSE_ERROR;
    case RESPONSE_TOO_LONG: return IDS_AR_TOO_LONG;
    case RESPONSE_NO_MAKER: return IDS_AR_NO_MAKER;
    default: return IDS_RESPONSE_UNKNOWN;
    }
}

} // namespace

AlignmentSample EvaluateAlignmentEnsemble(CEns& ens)
{
    AlignmentSample sample;
    // A bottom-track data type too short for its fields binds nothing, and
    // its velocities then read as bad.
    CBottomTrack bt;
    // The bottom track is tried first; if either component is bad, both are replaced by the
    // reference-layer pair, so that X and Y never come from different references.
    ens >> bt;
    SHORT x = bt.GetVelocity(0);
    SHORT y = bt.GetVelocity(1);
    if (is_bad_value(x) || is_bad_value(y)) {
        x = bt.GetRefVelocity(0);
        y = bt.GetRefVelocity(1);
        if (is_bad_value(x) || is_bad_value(y)) {
            sample.bitmap = IDB_STATUS_YELLOW;
            sample.status = LoadStringText(IDS_AR_NO_VALID_VELOCITY);
            return sample;
        }
        sample.waterTrack = true;
        sample.bitmap = IDB_STATUS_YELLOW;
        sample.status = LoadStringText(IDS_AR_USING_WATER_TRACK);
    }
    sample.x = x;
    sample.y = y;

    // The squares are taken in double, since those of two large velocities could overflow an int
    // when added.
    const double speed = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
    if (speed < KnotsToMmPerSecond(kRejectBelowKnots)) {
        sample.bitmap = IDB_STATUS_YELLOW;
        sample.status = FormatText(IDS_AR_TOO_SLOW_REJECTED, kRejectBelowKnots);
        return sample;
    }
    if (speed < KnotsToMmPerSecond(kWarnBelowKnots)) {
        sample.bitmap = IDB_STATUS_YELLOW;
        sample.status = FormatText(IDS_AR_SLOW, kWarnBelowKnots);
    } else {
        sample.bitmap = IDB_STATUS_GREEN;
        sample.status.clear();
    }
    sample.accepted = true;
    // Y is negated so that motion along -Y gives 0: x = 0, y = -3000 gives 0 degrees, x = 3000, y
    // = 0 gives 90, and x = 1000, y = -3000 about 18.43.
    sample.angle = std::atan2(static_cast<double>(x), -static_cast<double>(y)) * 180.0 / 3.141592653589793;
    return sample;
}

AlignmentProgress AlignmentProgressFor(int accepted, std::int64_t elapsedMs)
{
    // Both shares are computed in double, because integer division would give 0 until a
    // requirement was met.
    const double ensembles = static_cast<double>(accepted) / CAutoRotationController::REQUIRED_ENSEMBLES;
    const double time = static_cast<double>(elapsedMs) / CAutoRotationController::MEASUREMENT_MS;
    // With 150 ensembles after 30 s the shares are 0.75 and 0.5, so time lags and the bar shows 30
    // of 60. With 50 ensembles after 30 s it shows 50 of 200. A tie goes to the ensembles.
    if (ensembles > time)
        return {CAutoRotationController::MEASUREMENT_MS / 1000, static_cast<int>(elapsedMs / 1000)};
    return {CAutoRotationController::REQUIRED_ENSEMBLES, accepted};
}

double RoundAlignmentAngle(double degrees)
{
    // A half is rounded towards plus infinity whatever the sign: 1.125 becomes 1.13 and -1.125
    // becomes -1.12.
    return std::floor(degrees * 100.0 + 0.5) / 100.0;
}

CAutoRotationController::CAutoRotationController(SerialBackendFactory factory) : m_serialEns(factory) {}

CAutoRotationController::~CAutoRotationController() = default;

void CAutoRotationController::SetButtons(UINT startText, UINT closeText)
{
    m_controls.startText = LoadStringText(startText);
    m_controls.closeText = LoadStringText(closeText);
}

void CAutoRotationController::SetStatus(UINT bitmap, const std::string& text)
{
    m_controls.bitmap = bitmap;
    m_controls.status = text;
}

void CAutoRotationController::InitMeasurement()
{
    m_controls = AutoRotationControls{};
    m_controls.progressUpper = MEASUREMENT_MS / 1000;
    m_controls.bitmap = IDB_STATUS_NEUTRAL;
    SetButtons(IDS_AR_START, IDS_AR_CANCEL);
    // Without options the serial settings keep the values they already have.
    if (m_pOptions) {
        m_strPortName = m_pOptions->AdcpComPortName;
        m_nBaudRate = static_cast<int>(m_pOptions->AdcpComBaudRate);
        m_nParity = m_pOptions->AdcpComParity;
        m_nDataBits = static_cast<int>(m_pOptions->AdcpComDataBits);
        m_nStopBits = m_pOptions->AdcpComStopBits;
    }
    OnControlsChanged();
}

void CAutoRotationController::OnStartStop()
{
    if (m_bMeasuring) {
        Stop();
    } else if (!m_bStarting) {
        m_bStarting = true;
        Start();
        m_bStarting = false;
    }
}

void CAutoRotationController::Stop()
{
    // Clearing the flag is all that ends the run. The port stays open until Measure() sees the
    // flag after its pump returns, because the loop still on the stack is using it.
    m_bMeasuring = FALSE;
    SetButtons(IDS_AR_START, IDS_AR_CANCEL);
    SetStatus(IDB_STATUS_RED, LoadStringText(IDS_AR_USER_STOPPED));
    OnControlsChanged();
}

void CAutoRotationController::EndMeasurement()
{
    // Differs from Stop() in leaving the status as it is, since the dialog is closing and no stop
    // message is wanted.
    m_bMeasuring = FALSE;
    SetButtons(IDS_AR_START, IDS_AR_CANCEL);
    OnControlsChanged();
}

void CAutoRotationController::Start()
{
    // All three statistics start again together, so that a run never averages in samples of an
    // earlier one.
    m_statsX.Reset();
    m_statsY.Reset();
    m_angleStats.Reset();
    m_controls.progressPos = 0;
    SetStatus(IDB_STATUS_NEUTRAL, {});
    m_controls.yVelocity.clear();
    m_controls.xVelocity.clear();
    m_controls.measurements.clear();
    m_controls.ea.clear();
    m_controls.stdDev.clear();
    OnControlsChanged();
    // Lets the cleared controls be painted before the blocking configuration. A false result ends
    // the run here, before the port has been opened.
    if (!PumpWaitingMessages())
        return;
    m_controls.resultsShown = false;
    m_controls.closeText = LoadStringText(IDS_AR_CANCEL);
    OnControlsChanged();

    if (!Configure())
        return;
    Measure();
}

bool CAutoRotationController::Configure()
{
    m_serialEns.Open(m_strPortName, static_cast<DWORD>(m_nBaudRate), m_nParity, m_nStopBits);
    // The ensemble asked for by the last "CS" of an earlier run may still be
    // on its way: it would spoil the first reply.
    m_serialEns.DiscardInput(STALE_INPUT_QUIET_MS, STALE_INPUT_MAX_MS);
    for (const ConfigurationCommand& command : kConfiguration) {
        m_serialEns.SendCommand(std::string(command.text) + "\n");
        // The time-outs are set before the wait they apply to, and anew for each command, since
        // CR1 allows a longer gap between characters than the others.
        m_serialEns.SetCmdTimeouts(command.noResponseMs, command.betweenCharsMs);
        m_serialEns.WaitForResponse(RESPONSE_KIND_COMMAND);
        if (!command.checked)
            continue;
        const int code = m_serialEns.CheckResponse(RESPONSE_KIND_COMMAND);
        if (code == RESPONSE_GOOD)
            continue;
        // The port is closed before the message box, which blocks until it is answered, so it is
        // not held meanwhile.
        m_serialEns.Close();
        AfxMessageBox(command.text + LoadStringText(IDS_AR_COMMAND_FAILED) +
                          LoadStringText(ConfigurationFailureReason(code)),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CAutoRotationController::Accept(const AlignmentSample& sample)
{
    m_statsX.Add(sample.x);
    m_statsY.Add(sample.y);
    m_angleStats.Add(sample.angle);
    m_controls.xVelocity = FormatMetresPerSecond(sample.x);
    m_controls.yVelocity = FormatMetresPerSecond(sample.y);
    m_controls.measurements = std::to_string(m_statsX.GetCount());
}

void CAutoRotationController::Measure()
{
    CTimeout total(MEASUREMENT_MS);
    // Restarted only by an accepted ensemble. A ship at 4 knots therefore ends the run after 12 s
    // as having no data, even though the instrument answers every request.
    CTimeout data(NO_DATA_MS);
    total.Start();
    data.Start();
    int accepted = 0;
    // Drops the last configuration reply and any half-parsed ensemble, so that parsing begins with
    // the answer to the first CS.
    m_serialEns.ClearResponse();
    m_serialEns.ResetParser();
    m_serialEns.SendCommand("CS\n");
    SetButtons(IDS_AR_STOP, IDS_AR_CANCEL);
    m_bMeasuring = TRUE;
    OnControlsChanged();

    bool noData = false;
    for (;;) {
        // Both requirements must hold: 200 ensembles after 50 s still run on to 60 s, and 150
        // after 60 s run on until 200. Being tested first, a finished measurement wins over a
        // no-data time-out in the same pass.
        if (accepted >= REQUIRED_ENSEMBLES && total.GetRemaining() <= 0)
            break;
        if (data.GetRemaining() <= 0) {
            noData = true;
            break;
        }
        // Any result but 0 means no ensemble for this pass; the loop then just refreshes the
        // progress, pauses and tries again.
        if (m_serialEns.GetNextEnsemble() == 0) {
            const AlignmentSample sample = EvaluateAlignmentEnsemble(m_serialEns.GetEns());
            SetStatus(sample.bitmap, sample.status);
            if (sample.accepted) {
                Accept(sample);
                data.Start();
                ++accepted;
            }
            // One ensemble is asked for at a time.
            if (m_bMeasuring) {
                m_serialEns.ClearResponse();
                m_serialEns.SendCommand("CS\n");
            }
        }
        const AlignmentProgress progress = AlignmentProgressFor(accepted, MEASUREMENT_MS - total.GetRemaining());
        m_controls.progressUpper = progress.upper;
        m_controls.progressPos = progress.pos;
        OnControlsChanged();

        ::Sleep(PASS_MS);
        if (!m_bMeasuring)
            break;
        if (!PumpWaitingMessages()) {
            // The program or the dialog is ending: the port closes first.
            EndMeasurement();
            m_serialEns.Close();
            return;
        }
        // A Stop, OK or Cancel handled by the pump has cleared the flag, and is noticed here
        // before another pass touches the port.
        if (!m_bMeasuring)
            break;
    }

    // Still set only when the loop ended by itself. After a Stop or EndMeasurement() the buttons
    // and status are already right and must not be overwritten.
    if (m_bMeasuring) {
        m_bMeasuring = FALSE;
        if (noData) {
            SetButtons(IDS_AR_START, IDS_AR_CANCEL);
            SetStatus(IDB_STATUS_RED, FormatText(IDS_AR_NO_DATA, NO_DATA_MS / 1000));
        } else {
            ShowResults();
        }
        OnControlsChanged();
    }
    m_serialEns.Close();
}

void CAutoRotationController::ShowResults()
{
    SetStatus(IDB_STATUS_GREEN, LoadStringText(IDS_AR_COMPLETE));
    m_controls.progressPos = m_controls.progressUpper = MEASUREMENT_MS / 1000;
    m_controls.resultsShown = true;
    m_controls.yVelocity = FormatMetresPerSecond(m_statsY.Mean());
    m_controls.xVelocity = FormatMetresPerSecond(m_statsX.Mean());
    m_controls.measurements = std::to_string(m_statsX.GetCount());
    // The only place that sets the result, so a stopped or failed run leaves the previous angle in
    // place. The mean is rounded once here, and display and Save() use the same value.
    m_dMeasuredEA = RoundAlignmentAngle(m_angleStats.Mean());
    m_controls.ea = FormatDegrees(m_dMeasuredEA);
    m_controls.stdDev = FormatDegrees(m_angleStats.StdDev());
    SetButtons(IDS_AR_START, IDS_AR_DONE);
}

void CAutoRotationController::Save()
{
    if (!m_pOptions)
        return;
    m_pOptions->EAOptionSource = TRUE;
    m_pOptions->AlignmentOffsetEA = m_dMeasuredEA;
    m_pOptions->SaveStartupConfig();
}

void CAutoRotationController::ClosePort()
{
    m_serialEns.Close();
}
