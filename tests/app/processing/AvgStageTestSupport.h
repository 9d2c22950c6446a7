#pragma once
// Running the averaging stages as a run does: a fake run document, a clock
// running ten times fast, a writer thread that plays the transformation
// stage (ENX files and the two ready events), and readers of the files the
// stages record.

#include "app/processing/AvgThreads.h"
#include "platform/Clock.h"
#include "tests/app/processing/AverageTestSupport.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace stagetest {

using namespace avgtest;
using testsupport::FakeClock;
using testsupport::FakeRunDocument;
using testsupport::TempDir;

constexpr int BINS = 10;
constexpr double SPEED_UP = 10.0;

inline SHORT EastOf(int index)
{
    return static_cast<SHORT>(100 + 10 * index);
}

// Earth ensembles `step` seconds apart from 10:00:00; the east velocity of
// bin 0 of ensemble i is EastOf(i).
inline std::vector<Bytes> EnxSequence(int count, double step = 50.0, int first = 0)
{
    std::vector<Bytes> out;
    for (int i = first; i < first + count; ++i) {
        EnsembleFactory f = EarthEnsemble(AfterTen(i * step), EarthOptions(BINS));
        f.EnsembleNumber(static_cast<DWORD>(i + 1));
        f.BinVelocities(0, EastOf(i), -40, 3, 1);
        out.push_back(f.Build());
    }
    return out;
}

// Polls in real time.
inline bool IsSignalled(CEvent& event, int ms = 20000)
{
    return testsupport::WaitUntil([&] { return WaitForSingleObject(&event, 0) == WAIT_OBJECT_0; }, ms);
}

// Plays the transformation stage: appends ensembles to the ENX sequence on
// a thread of its own, setting both ready events after each one when asked,
// `pauseMs` of the clock apart.
class EnxWriter {
public:
    EnxWriter(CRunDocument& doc, const TempDir& dir) : m_doc(doc), m_name(testsupport::StageDeployName(dir)) {}
    ~EnxWriter() { Join(); }

    void Write(std::vector<Bytes> ensembles, bool signal = true, DWORD pauseMs = 0)
    {
        Join();
        m_done = false;
        m_thread = std::thread([this, ensembles = std::move(ensembles), signal, pauseMs] {
            if (!m_writer)
                m_writer = std::make_unique<testsupport::EnsFileWriter>(m_name, "ENX");
            for (const Bytes& bytes : ensembles) {
                m_writer->Write(bytes);
                if (signal) {
                    m_doc.m_evEnxReadyShort.SetEvent();
                    m_doc.m_evEnxReadyLong.SetEvent();
                }
                if (pauseMs > 0)
                    Sleep(pauseMs);
            }
            m_done = true;
        });
    }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Done() const { return m_done.load(); }

private:
    CRunDocument& m_doc;
    CDeployFileName m_name;
    std::unique_ptr<testsupport::EnsFileWriter> m_writer;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
};

// Every ensemble of a sequence the stages recorded, in order.
inline std::vector<CEns> ReadRecords(const TempDir& dir, const std::string& extension)
{
    std::vector<CEns> out;
    for (const Bytes& bytes : testsupport::ReadEnsembles(testsupport::StageDeployName(dir), extension)) {
        out.emplace_back();
        LoadEnsemble(out.back(), bytes);
    }
    return out;
}

inline std::string RecordBytes(const std::vector<CEns>& records, size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < records.size(); ++i)
        out.append(reinterpret_cast<const char*>(records[i].buffer()), records[i].length());
    return out;
}

inline int TotalPings(std::vector<CEns>& records)
{
    int total = 0;
    for (CEns& r : records)
        total += PingsOf(r);
    return total;
}

// A document set up for a run of the averaging stages in a temporary folder,
// with the screens off and the intervals at their defaults.
class AvgStageTest : public ::testing::Test {
protected:
    AvgStageTest() : m_clock(1'700'000'000'000, SPEED_UP)
    {
        PlainOptions(Opt());
        Opt().FirstAvgTime = 120.0;
        Opt().SecondAvgTime = 600.0;
        m_doc.m_deployFileName = testsupport::StageDeployName(m_dir);
        m_doc.m_nMaxFileSize = 1u << 24;
    }
    ~AvgStageTest() override { Stop(); }

    COptions& Opt() { return m_doc.GetOptions(); }

    // Starts the short-term stage and then the long-term one, as Go does.
    void StartStages()
    {
        m_short = new CSTAvgThread;
        m_bShortRunning = m_short->Start("STAVG", m_doc.GetNotifyWnd(), m_doc.m_pStopEvent.get(),
                                         &m_doc.m_evShortAvgDone, m_doc.m_deployFileName, &m_doc) != 0;
        m_long = new CLTAvgThread;
        m_bLongRunning = m_long->Start("LTAVG", m_doc.GetNotifyWnd(), m_doc.m_pStopEvent.get(),
                                       &m_doc.m_evLongAvgDone, m_doc.m_deployFileName, &m_doc) != 0;
        ASSERT_TRUE(m_bShortRunning);
        ASSERT_TRUE(m_bLongRunning);
    }
    // Both stages have read `count` ensembles (only while they run).
    bool WaitRead(std::uint64_t count)
    {
        return testsupport::WaitUntil(
            [&] { return m_short->GetEnsemblesRead() == count && m_long->GetEnsemblesRead() == count; }, 20000);
    }
    // As Stop does: sets the stop event and waits for both stages, which
    // then delete themselves.
    void Stop()
    {
        m_doc.m_pStopEvent->SetEvent();
        if (m_bShortRunning) {
            EXPECT_TRUE(IsSignalled(m_doc.m_evShortAvgDone));
        }
        if (m_bLongRunning) {
            EXPECT_TRUE(IsSignalled(m_doc.m_evLongAvgDone));
        }
        m_bShortRunning = m_bLongRunning = false;
        m_short = nullptr;
        m_long = nullptr;
    }

    FakeClock m_clock;
    TempDir m_dir;
    FakeRunDocument m_doc;
    CSTAvgThread* m_short = nullptr;
    CLTAvgThread* m_long = nullptr;
    bool m_bShortRunning = false;
    bool m_bLongRunning = false;
};

} // namespace stagetest
