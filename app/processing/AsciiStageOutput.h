#pragma once
// The ASCII ensemble output of whichever stage the options make its source
// (the ADCP thread, the transformation or an averaging stage): its serial
// port and network peer, opened, fed and closed by that stage. The ADCP
// thread reaches it through its output hook.

#include "app/processing/AsciiOutput.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "input/AdcpOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRunDocument;

// How often a stage tries an output that did not open or whose line went
// away.
constexpr DWORD ASCII_OUTPUT_RETRY_MS = 1000;

class CAsciiStageOutput final : public IAdcpEnsembleOutput {
public:
    explicit CAsciiStageOutput(CRunDocument& doc);
    ~CAsciiStageOutput() override;

    // The output for a run whose options make the raw stage its source;
    // none otherwise.
    static std::unique_ptr<IAdcpEnsembleOutput> MakeIfWanted(CRunDocument& doc);

    // Takes the record switches, bins and wanted devices from the options.
    void Configure();
    // Opens the serial port (when enabled on a present port) or the network
    // peer (when enabled; its threads end on the document's stop event and
    // signal m_evAsciiNetDone, and m_bAsciiNetRunning is set once it opened)
    // unless it is open already; false with the reason.
    bool OpenSerial(std::string& error);
    bool OpenNetwork(std::string& error);
    // A wanted device is not open.
    bool IsPending() const;
    // Opens the wanted devices that are not open yet. A device's first
    // failure goes to the I/O logs as "<stage>: <reason> <device error>",
    // and so does its opening after a logged failure. Returns the failures
    // logged by this call.
    std::vector<std::string> OpenPending(const std::string& stage);

    // Configure, then both devices; false with the reason of the first
    // that did not open.
    bool Open(std::string& error);
    // At the stage's start: Configure and OpenPending; what did not open is
    // shown once in a message box and tried again by Retry.
    void Start(const std::string& stage) override;
    // OpenPending for the stage of Start, at most once every
    // ASCII_OUTPUT_RETRY_MS while a device is pending.
    void Retry() override;
    // Sends the block to the open devices. A serial line that went away is
    // closed and so pending again: its error is logged once, and its
    // reopening once more. Other device errors (but a pending write) go to
    // the I/O logs for every ensemble.
    void Output(CEns& ens) override;
    void Close() override;

    CIOSerial* GetSerialDevice() const { return m_pSerial.get(); }
    CIOEthernet& GetNetworkDevice() { return m_net; }

private:
    CRunDocument& m_doc;
    AsciiOutputRequest m_request;
    bool m_bSerialWanted = false;
    bool m_bNetWanted = false;
    std::unique_ptr<CIOSerial> m_pSerial;
    CIOEthernet m_net;
    bool m_bSerialFailLogged = false;
    bool m_bNetFailLogged = false;
    std::string m_strStage;
    std::int64_t m_nNextRetryMs = 0;
};
