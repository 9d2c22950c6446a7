#pragma once
// The outside world of a collection: a fake instrument on COM1 and a
// navigation sensor on COM2, each on a pseudo-terminal, and the options
// that point a collect document at them.

#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeInstrument.h"
#include "tests/support/NmeaFeeder.h"
#include "tests/support/PtyPair.h"

#include <atomic>
#include <memory>
#include <string>

namespace runtest {

// Deployment "Survey" #1 recorded in `folder`, without date stamps, with
// short averaging intervals.
inline void UseSurveyFolder(COptions& o, const std::string& folder, const std::string& backup)
{
    o.FileRecordPath = folder;
    o.FileRecordBackupPath = backup;
    o.DeploymentName = "Survey";
    o.DeploymentNumber = 1;
    o.UseDateInFilenames = FALSE;
    o.EnableDualRecordDir = FALSE;
    o.FirstAvgTime = 4.0;
    o.SecondAvgTime = 10.0;
}

class RunPeers {
public:
    ~RunPeers()
    {
        if (m_feeder)
            m_feeder->Stop();
    }

    // A fresh instrument on COM1 that answers its first `ensembles` pings
    // with ensembles of `bins` bins; `extraMap` adds port entries.
    void Connect(int ensembles, int bins = 6, const std::string& extraMap = "")
    {
        testsupport::EnsembleOptions shape;
        shape.bins = bins;
        Connect(ensembles, shape, extraMap);
    }
    // The same with ensembles of the given shape, numbered from 1.
    void Connect(int ensembles, const testsupport::EnsembleOptions& shape, const std::string& extraMap = "")
    {
        m_instrument.reset();
        m_portMap.reset();
        m_adcpLine = std::make_unique<testsupport::PtyPair>();
        if (!m_nmeaLine)
            m_nmeaLine = std::make_unique<testsupport::PtyPair>();
        m_portMap = std::make_unique<testsupport::ScopedSerialPortMap>(
            "COM1=" + m_adcpLine->SlavePath() + ":COM2=" + m_nmeaLine->SlavePath() + extraMap);
        m_instrument = std::make_unique<testsupport::FakeInstrument>(*m_adcpLine);
        m_instrument->SetIdentity("Caspen");
        m_answered = 0;
        m_instrument->SetEnsembleSource([this, ensembles, shape](DWORD number) {
            if (number > static_cast<DWORD>(ensembles))
                return testsupport::Bytes();
            ++m_answered;
            testsupport::EnsembleOptions o = shape;
            o.ensembleNumber = number;
            return testsupport::EnsembleFactory(o).Build();
        });
    }

    // The sensor on COM2 starts giving position, velocity and heading.
    void StartSensor()
    {
        if (m_feeder)
            m_feeder->Stop();
        m_feeder = std::make_unique<testsupport::NmeaFeeder>(testsupport::NmeaFeeder::ToPty(*m_nmeaLine));
        m_feeder->Sentence("GPGGA,120000.00,6000.0000,N,00500.0000,E,1,08,1.0,10.0,M,40.0,M,,")
            .Sentence("GPVTG,45.0,T,,M,5.0,N,9.3,K")
            .Sentence("HEHDT,45.0,T");
        m_feeder->SetInterval(5);
        m_feeder->Start(0, 120000);
    }
    void StopSensor()
    {
        if (m_feeder)
            m_feeder->Stop();
    }

    // ADCP input from COM1 and navigation from COM2, recorded as deployment
    // "Survey" in `folder` (with a trailing '/') with short averages.
    static void CollectOptions(COptions& o, const std::string& folder, const std::string& backup)
    {
        UseSurveyFolder(o, folder, backup);
        o.AdcpComEnable = TRUE;
        o.AdcpComPortName = "COM1";
        o.AdcpComBaudRate = 9600;
        o.ADCPSetupMethod = 0;
        o.ADCPTimeBetweenEnsembles = 0.5;
        o.ADCPSoftBreak = TRUE;
        o.TimeoutNoRespCmd = o.TimeoutHaveCharCmd = 20000;
        o.TimeoutNoRespSlowCmd = o.TimeoutHaveCharSlowCmd = 20000;
        o.TimeoutNoRespBreak = o.TimeoutHaveCharBreak = 20000;
        o.NmeaNavComEnable = TRUE;
        o.NmeaNavComPortName = "COM2";
        o.NmeaNavComBaudRate = 9600;
        o.EnableGGASource = TRUE;
        o.NmeaPortForGGASource = 1;
        o.EnableVTGSource = TRUE;
        o.NmeaPortForVTGSource = 1;
    }

    int Answered() const { return m_answered.load(); }
    testsupport::FakeInstrument& Instrument() { return *m_instrument; }

private:
    std::unique_ptr<testsupport::PtyPair> m_adcpLine;
    std::unique_ptr<testsupport::PtyPair> m_nmeaLine;
    std::unique_ptr<testsupport::ScopedSerialPortMap> m_portMap;
    std::unique_ptr<testsupport::FakeInstrument> m_instrument;
    std::unique_ptr<testsupport::NmeaFeeder> m_feeder;
    std::atomic<int> m_answered{0};
};

} // namespace runtest
