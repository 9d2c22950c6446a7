#pragma once
// What the heading-alignment dialog does, without its widgets: while the
// ship steams straight it configures the ADCP on its serial port to report
// bottom-track velocity in instrument coordinates, asks for one ensemble at
// a time and averages the direction of the ship's motion over the bottom as
// the instrument sees it. With at least 200 good ensembles over at least a
// minute that mean is the transducer's alignment angle (EA), which Save
// stores in the start-up option file. The measurement loop runs on the GUI
// thread and hands the dialog's events on between ensembles
// (PumpWaitingMessages), so that Stop, OK and Cancel reach it.

#include "core/Stats.h"
#include "input/IntStats.h"
#include "input/SerialEns.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

class CEns;
class COptions;

// What one ensemble gives the measurement.
struct AlignmentSample {
    bool accepted = false;
    // The indicator and status text it leaves (green with no text when all
    // is well).
    UINT bitmap = 0;
    std::string status;
    // The velocities used, mm/s: the instrument's X and Y of the bottom
    // track, or of the water-track layer when the bottom track is bad.
    int x = 0;
    int y = 0;
    bool waterTrack = false;
    // Direction of the motion in the instrument's frame: 0 along -Y, 90
    // along +X (degrees, -180 to 180).
    double angle = 0.0;
};

// Judges one ensemble: below 5 knots it is rejected, below 6 knots taken
// with a warning.
AlignmentSample EvaluateAlignmentEnsemble(CEns& ens);

// The progress bar follows whichever requirement is further from being met:
// the 200 ensembles (range 0 to 200) or the 60 s (range 0 to 60).
struct AlignmentProgress {
    int upper = 0;
    int pos = 0;
};
AlignmentProgress AlignmentProgressFor(int accepted, std::int64_t elapsedMs);

// The measured angle as shown and saved: rounded to 0.01 degree.
double RoundAlignmentAngle(double degrees);

// What the dialog's controls show.
struct AutoRotationControls {
    int progressUpper = 60;
    int progressPos = 0;
    UINT bitmap = 0;
    std::string status;
    std::string yVelocity;    // m/s
    std::string xVelocity;    // m/s
    std::string measurements; // accepted ensembles
    std::string ea;
    std::string stdDev;
    bool resultsShown = false; // the result frame, EA, standard deviation and Save
    std::string startText;
    std::string closeText; // button 1
};

class CAutoRotationController {
public:
    static constexpr int REQUIRED_ENSEMBLES = 200;
    static constexpr int MEASUREMENT_MS = 60000;
    static constexpr int NO_DATA_MS = 12000;
    // The pause of each pass of the measurement loop.
    static constexpr DWORD PASS_MS = 50;
    // Before the configuration, the port's input is thrown away until the
    // line has been quiet this long (a ping's time), or for this long at most.
    static constexpr int STALE_INPUT_QUIET_MS = 1000;
    static constexpr int STALE_INPUT_MAX_MS = 3000;

    // Without a back-end factory the port is a termios device.
    explicit CAutoRotationController(SerialBackendFactory factory = {});
    virtual ~CAutoRotationController();

    // The opening state; the serial settings come from the options.
    void InitMeasurement();
    // Start: configures the instrument and runs the measurement to its end.
    // While it runs (reached through the loop's event pumping): Stop.
    void OnStartStop();
    // OK and Cancel: a running measurement stops at its next pass.
    void EndMeasurement();
    // EAOptionSource on and AlignmentOffsetEA the measured angle, saved to
    // the start-up option file.
    void Save();
    void ClosePort();

    const AutoRotationControls& GetControls() const { return m_controls; }
    bool IsMeasuring() const { return m_bMeasuring != FALSE; }
    const CSerialEns& GetSerialEns() const { return m_serialEns; }

    // Set by the owner before the dialog opens.
    COptions* m_pOptions = nullptr;
    // Taken from the options at initialisation.
    std::string m_strPortName;
    int m_nBaudRate = 9600;
    int m_nParity = NOPARITY;
    int m_nDataBits = 8;
    int m_nStopBits = ONESTOPBIT;
    // The result of the last completed measurement, degrees.
    double m_dMeasuredEA = 0.0;

protected:
    // The dialog refreshes its widgets on every change.
    virtual void OnControlsChanged() {}
    // Hands on the events waiting; false once the application or the
    // dialog is ending.
    virtual bool PumpWaitingMessages() { return true; }

private:
    void Start();
    void Stop();
    // The configuration commands; false (after the failure box) when one
    // was not answered properly.
    bool Configure();
    void Measure();
    void Accept(const AlignmentSample& sample);
    void ShowResults();
    void SetButtons(UINT startText, UINT closeText);
    void SetStatus(UINT bitmap, const std::string& text);

    CSerialEns m_serialEns;
    CIntStats m_statsX;
    CIntStats m_statsY;
    CAngleStats m_angleStats;
    BOOL m_bMeasuring = FALSE;
    // A Start is on the stack (its events are pumped): another Start, as
    // after a Stop within the same pass, waits for it to end.
    bool m_bStarting = false;
    AutoRotationControls m_controls;
};
