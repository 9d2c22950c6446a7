#pragma once
// The two averaging stages of a run. "STAVG" averages the transformed
// ensembles over FirstAvgTime and records them as STA; "LTAVG" averages over
// SecondAvgTime, records LTA and also sends every long-term average whole to
// the binary ensemble outputs. Go creates them with new and starts them
// with CEnsProcThread::Start; they delete themselves at the end of the run.

#include "app/processing/Average.h"
#include "app/processing/BinaryOutput.h"

#include <cstdint>
#include <string>
#include <string_view>

class COptions;

// The speed log is enabled (on a present port or the network) and
// SpeedLogDataSource, without surrounding blanks and in any case, is `stage`.
bool IsSpeedLogSource(const COptions& options, std::string_view stage);

class CSTAvgThread : public CAverage {
public:
    CSTAvgThread() = default;
    // Without a document, for tests of the averaging itself.
    explicit CSTAvgThread(const COptions& options) : CAverage(options) {}

    void GetFileNames(std::string& inputExtension, std::string& outputExtension) override;
    double GetInterval() const override;
    int GetDataType() const override;
    bool UsesSpeedLog() const override;
    void WaitForInput() override;
};

class CLTAvgThread : public CAverage {
public:
    CLTAvgThread();
    explicit CLTAvgThread(const COptions& options);

    void GetFileNames(std::string& inputExtension, std::string& outputExtension) override;
    double GetInterval() const override;
    int GetDataType() const override;
    bool UsesSpeedLog() const override;
    // Waits for the next transformed ensemble and remembers whether the
    // input stayed quiet for the whole wait.
    void WaitForInput() override;
    // Reprocessing: the end of the data, once the input has stayed empty
    // for a whole wait, so that the stages before this one have written
    // everything (see the source).
    void OnEndOfInput() override;
    bool OpenOutputs() override;
    // The binary outputs, then the file and the other outputs.
    bool OutputEnsemble(CEns& ens) override;
    void CloseOutputs() override;

    CBinaryOutput& GetBinaryOutput() { return m_binary; }

private:
    CBinaryOutput m_binary;
    bool m_bBinaryFailLogged = false;
    // The input stayed quiet through the last wait, and no ensemble was
    // read since.
    bool m_bQuietWait = false;
    std::uint64_t m_nReadAtWait = 0;
};
