#pragma once
// The transformation stage "XFORM" of a run: reads the screened ensembles
// (ENS), picks heading, pitch and roll from the configured primary or backup
// sources, records the angles used in the leaders, turns both profile sets
// and the bottom track into earth coordinates and writes ENX, signalling
// both averaging stages after every ensemble. When the options name it as
// the source of the ASCII ensemble output it also sends every ensemble it
// writes to the ASCII serial and network outputs.

#include "app/processing/AsciiStageOutput.h"
#include "app/processing/Transform.h"
#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/FixedLeader.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "core/KvFile.h"
#include "core/KvNav.h"
#include "core/Thread.h"
#include "core/VariableLeader.h"
#include "options/HprSourceCodes.h"

#include <cstdint>
#include <memory>
#include <string>

class COptions;
class CRunDocument;

// Sensors-available bits of the fixed leader (offset 31).
constexpr BYTE SENSOR_PITCH_AVAILABLE = 0x08;
constexpr BYTE SENSOR_ROLL_AVAILABLE = 0x04;
// Firmware whose gyro heading already holds the instrument's heading bias.
constexpr BYTE GYRO_BIASED_CPU_VERSION = 23;

// The source describes the ship rather than the instrument, so that the
// heading alignment lies between it and the instrument's frame.
bool IsVesselHeadingSource(int code);
bool IsVesselTiltSource(int code);
// The heading of the source still lacks the instrument's own heading bias.
bool AddsInstrumentHeadingBias(int code, BYTE cpuVersion);

class CXformThread : public CSerialThread {
public:
    CXformThread();
    // Closes what is still open.
    ~CXformThread() override;

    // Names the ENS and ENX sequences after the deployment name, opens the
    // ASCII outputs when this stage carries them and starts the thread. An
    // output that does not open is shown and the stage starts without it.
    // The thread's identifier, or 0 once a failure to start was shown;
    // nothing runs then and the caller deletes the object. Once started, the object
    // deletes itself when the stop event ended the thread.
    std::uint64_t Create(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent,
                         const CDeployFileName& deployName, CRunDocument* doc);
    void Run() override;

    // Keeps the document and sets up the transformation on its options;
    // Create begins with it, tests use it to transform without a thread.
    void Attach(CRunDocument* doc);

    // Sources, leaders, the per-set steps and the coordinate byte, in place;
    // an ensemble not in beam coordinates gets only a missing zero
    // percent-good data type. Mark and checksum are rewritten.
    void TransformEnsemble(CEns& ens);
    // Appends to ENX (opened on first use) and hands the ensemble to the
    // ASCII outputs; false when it was not written.
    bool WriteTransformedEnsemble(CEns& ens);

    // Binds the leaders of both sets and the navigation block.
    void BindEnsemble(CEns& ens);
    // On the bound ensemble: the heading in degrees or none, and the code
    // asked (left as it was for a backup that is switched off). True when
    // the caller should stop looking, false when the backup should be tried.
    bool SelectHeading(BOOL backup, double& heading, bool& available, int& code);
    // The same for pitch and roll, each with its own availability.
    bool SelectTilts(BOOL backup, double& pitch, double& roll, bool& pitchAvailable, bool& rollAvailable, int& code);

    // Closes the files and closes and deletes the ASCII devices.
    void CloseAll();

    const CTransform* GetTransform() const { return m_pTransform.get(); }
    const CDeployFileName& GetInputName() const { return m_inName; }
    const CDeployFileName& GetOutputName() const { return m_outName; }

private:
    const COptions& Options() const;
    // Opens the ASCII outputs when this stage carries them; what does not
    // open is shown once, logged, and tried again by the thread.
    void OpenAsciiOutputs(const std::string& name);
    // At most once a second, tries the outputs that are not open yet.
    void RetryAsciiOutputs();
    bool AsciiOutputPending() const;
    void CloseAsciiOutputs();
    // The source part of the set-up: angles into the leaders and the
    // transformation.
    void SetupTransform(CEns& ens);
    // The navigation item of `validBit` is valid and came from the source
    // asked for.
    bool NavItemFrom(BOOL backup, WORD validBit) const;
    const CFixedLeader& FirstFixedLeader() const { return m_fixed[0].IsPresent() ? m_fixed[0] : m_fixed[1]; }
    const CVariableLeader& FirstVariableLeader() const
    {
        return m_variable[0].IsPresent() ? m_variable[0] : m_variable[1];
    }

    CEnsFileIO m_input;
    CEnsFileIO m_output;
    CDeployFileName m_inName;
    CDeployFileName m_outName;
    FileOpenMode m_inMode;
    FileOpenMode m_outMode;

    // Broad band set (0x0000, 0x0080), then the second set (0x0001, 0x0081).
    CFixedLeader m_fixed[2] = {CFixedLeader(TRUE), CFixedLeader(FALSE)};
    CVariableLeader m_variable[2] = {CVariableLeader(TRUE), CVariableLeader(FALSE)};
    CKvNav m_nav;
    // Keeps the angles of the last ensemble that had them.
    std::unique_ptr<CTransform> m_pTransform;

    std::unique_ptr<CAsciiStageOutput> m_pAscii;

    int m_nState = 0;
    // Set by Create once it has read the identifier: the body waits for it,
    // so that an early stop cannot delete the object under Create.
    CEvent m_evCreated{FALSE, TRUE};
};
