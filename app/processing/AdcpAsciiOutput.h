#pragma once
// The ASCII ensemble output of the ADCP thread: when the raw stage is the
// output's source, Go hands one to CAdcp::Create, which opens it and feeds
// it every ensemble it records.

#include "app/processing/AsciiOutput.h"
#include "core/IOEthernet.h"
#include "core/IOSerial.h"
#include "input/AdcpOutput.h"

#include <memory>
#include <string>

class CRunDocument;

class CAdcpAsciiOutput final : public IAdcpEnsembleOutput {
public:
    explicit CAdcpAsciiOutput(CRunDocument& doc);
    ~CAdcpAsciiOutput() override;

    // The output for a run whose options make the raw stage its source;
    // none otherwise.
    static std::unique_ptr<IAdcpEnsembleOutput> MakeIfWanted(CRunDocument& doc);

    // The serial port when enabled on a present port, the network peer when
    // enabled (its threads end on the document's stop event and signal
    // m_evAsciiNetDone; m_bAsciiNetRunning is set once it opened).
    bool Open(std::string& error) override;
    // Sends the block to the open devices; a device error other than a
    // pending write goes to the I/O logs.
    void Output(CEns& ens) override;
    void Close() override;

    CIOSerial* GetSerialDevice() const { return m_pSerial.get(); }
    CIOEthernet& GetNetworkDevice() { return m_net; }

private:
    CRunDocument& m_doc;
    AsciiOutputRequest m_request;
    std::unique_ptr<CIOSerial> m_pSerial;
    CIOEthernet m_net;
};
