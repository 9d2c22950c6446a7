#pragma once
// An ADCP thread under test with its run document, its recording folder, an
// output hook that records what it is handed, and (unless simulating) the
// fake instrument at the far end of a pseudo-terminal, a TCP connection or
// UDP datagrams.
// The program clock runs fast, so time-outs pass in milliseconds.

#include "core/EnsTime.h"
#include "core/EnsembleTimeRecord.h"
#include "input/Adcp.h"
#include "input/EnsComIO.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RunFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace adcptest {

// Udp: the program serves UDP for an instrument on a port of its own on
// 127.0.0.1, with that host given; UdpAnyHost with the any-address.
enum class Wire { None, Pty, Tcp, Udp, UdpAnyHost };

inline std::string WireName(Wire wire)
{
    switch (wire) {
    case Wire::None: return "None";
    case Wire::Pty: return "Pty";
    case Wire::Tcp: return "Tcp";
    case Wire::Udp: return "Udp";
    case Wire::UdpAnyHost: return "UdpAnyHost";
    }
    return "?";
}

// Small ensembles keep the transfer part of the time-out short.
constexpr int BINS = 4;

inline testsupport::Bytes Ensemble(DWORD number)
{
    testsupport::EnsembleOptions o;
    o.bins = BINS;
    testsupport::EnsembleFactory f(o);
    f.EnsembleNumber(number);
    return f.Build();
}

// What the thread handed to its output hook.
struct OutputLog {
    mutable std::mutex lock;
    std::string stage;
    int opens = 0;
    int retries = 0;
    int closes = 0;
    std::vector<testsupport::Bytes> ensembles;
    std::vector<int> modelCodes;
    std::vector<double> times;
    // Called on the thread after each ensemble handed over, with the count.
    std::function<void(std::size_t)> onOutput;

    std::size_t Count() const
    {
        std::lock_guard hold(lock);
        return ensembles.size();
    }
};

class RecordingOutput final : public IAdcpEnsembleOutput {
public:
    explicit RecordingOutput(std::shared_ptr<OutputLog> log) : m_log(std::move(log)) {}

    void Start(const std::string& stage) override
    {
        std::lock_guard hold(m_log->lock);
        ++m_log->opens;
        m_log->stage = stage;
    }
    void Retry() override
    {
        std::lock_guard hold(m_log->lock);
        ++m_log->retries;
    }
    void Output(CEns& ens) override
    {
        std::size_t count;
        {
            std::lock_guard hold(m_log->lock);
            m_log->ensembles.emplace_back(ens.buffer(), ens.buffer() + ens.length());
            m_log->modelCodes.push_back(ens.model_code());
            m_log->times.push_back(GetNowSeconds());
            count = m_log->ensembles.size();
        }
        if (m_log->onOutput)
            m_log->onOutput(count);
    }
    void Close() override
    {
        std::lock_guard hold(m_log->lock);
        ++m_log->closes;
    }

private:
    std::shared_ptr<OutputLog> m_log;
};

struct AdcpRig {
    // A speed-up of 0 freezes the clock: waits then run out at once.
    explicit AdcpRig(Wire wire, const std::string& model = "Caspen", double speedUp = 40.0)
        : clock(1'709'640'000'000, speedUp)
    {
        doc.m_nMaxFileSize = 1 << 20;
        doc.m_deployFileName = testsupport::RunFileName(dir.Dir(), "ENR");
        COptions& o = doc.GetOptions();
        o.ADCPSetupMethod = ADCP_SETUP_OPTIONS;
        o.ADCPTimeBetweenEnsembles = 0.5;
        o.ADCPSoftBreak = TRUE;
        // Generous: the fake answers at once, the clock runs fast.
        o.TimeoutNoRespCmd = o.TimeoutHaveCharCmd = 20000;
        o.TimeoutNoRespSlowCmd = o.TimeoutHaveCharSlowCmd = 20000;
        o.TimeoutNoRespBreak = o.TimeoutHaveCharBreak = 20000;

        if (wire == Wire::Pty) {
            pty = std::make_unique<testsupport::PtyPair>();
            fake = std::make_unique<testsupport::FakeInstrument>(*pty);
            SerialPortSettings s;
            s.m_strPortName = pty->SlavePath();
            s.m_dwBaudRate = 9600;
            s.m_dwInQueue = 4096;
            s.m_dwOutQueue = 1024;
            serial = s;
        } else if (wire == Wire::Tcp) {
            fake = testsupport::FakeInstrument::TcpServer();
            o.AdcpEthernetEnable = TRUE;
            o.AdcpEthernetConnectionTypeTcpUdp = CONNECTION_TCP;
            o.AdcpEthernetServiceTypeServerClient = SERVICE_CLIENT;
            o.AdcpIpAddy = "127.0.0.1";
            o.AdcpEthernetPort = fake->Port();
        } else if (wire == Wire::Udp || wire == Wire::UdpAnyHost) {
            const std::uint16_t linkPort = testsupport::FreeUdpPort();
            fake = testsupport::FakeInstrument::UdpOnOwnPort(linkPort);
            o.AdcpEthernetEnable = TRUE;
            o.AdcpEthernetConnectionTypeTcpUdp = CONNECTION_UDP;
            o.AdcpEthernetServiceTypeServerClient = SERVICE_SERVER;
            o.AdcpIpAddy = wire == Wire::Udp ? "127.0.0.1" : "0.0.0.0";
            o.AdcpEthernetPort = linkPort;
        }
        if (fake) {
            fake->SetIdentity(model);
            Silence({});
        }
    }

    ~AdcpRig()
    {
        if (running && !Stop())
            ADD_FAILURE() << "the ADCP thread did not end";
    }

    // The instrument answers these pings with nothing, and every ping after
    // `last`.
    void Silence(std::set<DWORD> silent, DWORD last = 1000)
    {
        fake->SetEnsembleSource([silent, last](DWORD number) {
            if (number > last || silent.count(number))
                return testsupport::Bytes();
            return Ensemble(number);
        });
    }

    bool Start()
    {
        auto* adcp = new CAdcp;
        AdcpCreateArgs args;
        args.ownerWnd = doc.GetNotifyWnd();
        args.stopEvent = doc.m_pStopEvent.get();
        args.doneEvent = &doc.m_evAdcpDone;
        args.serial = serial;
        args.deployFileName = doc.m_deployFileName;
        args.doc = &doc;
        args.asciiOutput = std::make_unique<RecordingOutput>(output);
        if (!adcp->Create(std::move(args))) {
            delete adcp;
            return false;
        }
        running = true;
        return true;
    }

    // As Stop does: the flag and the event, then the done event.
    bool Stop()
    {
        if (!running)
            return true;
        running = false;
        doc.m_bStopRequested = true;
        doc.m_pStopEvent->SetEvent();
        return testsupport::WaitUntil([&] { return doc.m_evAdcpDone.Lock(0) != FALSE; }, 30000);
    }

    bool WaitRecorded(std::size_t count, int ms = 30000)
    {
        return testsupport::WaitUntil([&] { return output->Count() >= count; }, ms);
    }

    std::vector<testsupport::Bytes> Enr() const { return testsupport::ReadEnsembles(doc.m_deployFileName); }

    std::vector<std::string> IoLinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : doc.IoLogLines())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::vector<EnsembleTimeRecord> TimeRecords()
    {
        std::vector<EnsembleTimeRecord> records;
        BYTE bytes[EnsembleTimeRecord::SIZE];
        while (doc.m_timeStampQueue.Pop(bytes, sizeof bytes) == EnsembleTimeRecord::SIZE)
            records.push_back(EnsembleTimeRecord::Read(bytes));
        return records;
    }

    testsupport::TempDir dir;
    testsupport::FakeClock clock;
    testsupport::MessageBoxRecorder boxes;
    testsupport::FakeRunDocument doc;
    std::unique_ptr<testsupport::PtyPair> pty;
    std::unique_ptr<testsupport::FakeInstrument> fake;
    std::optional<SerialPortSettings> serial;
    std::shared_ptr<OutputLog> output = std::make_shared<OutputLog>();
    bool running = false;
};

// The ensemble numbers of raw ensembles.
inline std::vector<DWORD> Numbers(const std::vector<testsupport::Bytes>& ensembles)
{
    std::vector<DWORD> numbers;
    for (const auto& bytes : ensembles) {
        CEns ens;
        testsupport::LoadEnsemble(ens, bytes);
        CVariableLeader leader(TRUE);
        ens >> leader;
        numbers.push_back(leader.GetEnsembleNumber());
    }
    return numbers;
}

} // namespace adcptest
