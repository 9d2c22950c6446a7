#pragma once
// The common loop of the stages that read the transformed ensembles (ENX)
// and derive ensembles of their own: it opens the input, reads ensembles as
// they appear, hands each to the derived stage, records what the stage
// declares ready in the stage's own file and sends it to the stage's
// outputs (speed log, ASCII output, the stage's own), and closes the stage's
// open interval when the run stops.
//
// Recording never waits for an output: an output that does not open is
// tried again every second while reading goes on. At the stop, the
// ensembles already in the input are still taken before the final flush, so
// that none written by the stage before is lost.

#include "app/processing/AsciiStageOutput.h"
#include "app/processing/SpeedLog.h"
#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "core/KvFile.h"
#include "core/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class COptions;
class CRunDocument;

// The steps of Run; one is taken per pass of its loop.
enum EnsProcState : int {
    ENS_PROC_SPEED_LOG_SETUP = 0,
    ENS_PROC_SPEED_LOG_OPEN = 1,
    ENS_PROC_OPEN_OUTPUTS = 3,
    ENS_PROC_OPEN_INPUT = 4,
    ENS_PROC_FIRST_READ = 5,
    ENS_PROC_READ = 6,
    ENS_PROC_ADD = 7,
    ENS_PROC_OUTPUT = 8,
};

constexpr DWORD ENS_PROC_RETRY_MS = 1000;
constexpr DWORD ENS_PROC_READ_PAUSE_MS = 300;
constexpr DWORD ENS_PROC_INPUT_WAIT_MS = 2000;
// How long the stop may spend on ensembles still unread, so that the flush
// comes well within the owner's 30 s wait.
constexpr DWORD ENS_PROC_DRAIN_LIMIT_MS = 20000;

inline constexpr const char* ENS_PROC_OUTPUT_FILE_ERROR =
    "CEnsProcThread::OutputEnsemble - Could not open output file \"%s\"\n";

class CEnsProcThread : public CSerialThread {
public:
    CEnsProcThread();
    ~CEnsProcThread() override;

    // --- The stage's operations ---
    // The extensions of the input and the output file.
    virtual void GetFileNames(std::string& inputExtension, std::string& outputExtension);
    // Takes the next input ensemble (or, with `flush`, closes what is open);
    // true when `ens` now holds an ensemble ready for output.
    virtual bool AddEnsemble(CEns& ens, BOOL flush);
    // Speed log, output file, ASCII outputs; true when written to the file.
    virtual bool OutputEnsemble(CEns& ens);
    // Called when the input has nothing new; the base returns at once.
    virtual void WaitForInput();
    virtual void CloseOutputs();
    virtual void OnEndOfInput();
    // The stage's code in AsciiEnsembleOutputDataType.
    virtual int GetDataType() const;
    // Opens the stage's own outputs (when it has any); true when all are open.
    virtual bool OpenOutputs();
    virtual bool UsesSpeedLog() const;

    // Starts with the owner document already set (SetOwnerDoc) and the
    // document's deployment name.
    BOOL Start(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent) override;
    // Names the files after `deployName`, attaches the outputs and starts
    // the thread. A nonzero thread identifier, or 0 after a message box when
    // the thread could not start (the caller then deletes the object). Once
    // started, the object deletes itself when the stop ends it.
    std::uint64_t Start(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent,
                        const CDeployFileName& deployName, CRunDocument* doc);
    void Run() override;

    // Ensembles read from the input so far.
    std::uint64_t GetEnsemblesRead() const { return m_nEnsemblesRead.load(); }

protected:
    // Options given directly, for a stage used without a document.
    explicit CEnsProcThread(const COptions* options);

    const COptions& Options() const { return *m_pOptions; }
    CRunDocument* Doc() const { return GetOwnerDoc(); }

    // Waits up to `ms` for `event`, ending early at the stop, and meanwhile
    // tries the outputs that are not open yet. True when the event came.
    bool WaitForInputEvent(CEvent& event, DWORD ms);
    // Sleeps up to `ms`, ending early at the stop, trying the outputs.
    void Pause(DWORD ms);

    // Writes "<thread name>: <text>" to the I/O log unless `logged` is set,
    // and sets it.
    void LogOnce(bool& logged, const std::string& text);
    // After a logged failure: logs that the output is open now and clears
    // `logged`, so that a later failure is logged again.
    void LogRecovered(bool& logged, const std::string& what);

    // A stage's own output lost a line: OpenOutputs is tried again every
    // second until it reports every output open.
    void SetOwnOutputsPending() { m_bOwnOutputsOpen = false; }

    // Set by a stage with outputs of its own (OpenOutputs).
    bool m_bOwnOutputs = false;

private:
    void Step();
    bool OpenInput();
    // Handles a read that found an ensemble: copy, then the add step.
    void TakeEnsemble();
    // Tries the outputs that are not open, at most once a second.
    void RetryOutputs();
    bool OutputsPending() const;
    // The part of a wait until `deadline` before the next retry is due.
    DWORD WaitSlice(std::int64_t now, std::int64_t deadline) const;
    void OpenSpeedLog();
    void OpenOwnOutputs();
    void OpenAsciiOutputs();
    void SendAscii(CEns& ens);
    // Finishes the ensemble in hand and takes those still in the input.
    void DrainInput();
    // Closes files and devices (after a failed Start and in the destructor).
    void CloseAll();

    const COptions* m_pOptions = nullptr;
    CEvent m_evStarted{FALSE, TRUE};

    CEnsFileIO m_reader;
    CEnsFileIO m_writer;
    CDeployFileName m_inName;
    CDeployFileName m_outName;
    FileOpenMode m_readMode;
    FileOpenMode m_writeMode;
    CEns m_lastEns;
    std::atomic<std::uint64_t> m_nEnsemblesRead{0};
    int m_nState = ENS_PROC_SPEED_LOG_SETUP;

    // Speed log.
    bool m_bSpeedLog = false;
    bool m_bSpeedLogOpen = false;
    CSpeedLog m_speedLog;

    // ASCII output.
    std::unique_ptr<CAsciiStageOutput> m_pAscii;

    bool m_bOwnOutputsOpen = false;
    std::int64_t m_nNextRetryMs = 0;

    bool m_bSpeedLogFailLogged = false;
};
