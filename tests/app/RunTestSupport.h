#pragma once
// The world of a run test: a fast program clock, the application with its
// main frame, an option host listing COM1 and COM2, real collect and
// reprocess documents whose frames run display feeds that end on the stop
// event, recorded message boxes and an empty recording folder.

#include "tests/app/DocTestSupport.h"
#include "tests/app/RunPeers.h"
#include "tests/support/EnsFiles.h"
#include "tests/support/EnsembleFactory.h"
#include "app/LogWnd.h"
#include "core/EnsTime.h"
#include "core/VariableLeader.h"
#include "tests/support/EnsembleBuilder.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/RunFiles.h"
#include "tests/support/gui/GuiTest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace runtest {

// How much faster than real time the program clock runs in run tests.
constexpr double RUN_CLOCK_SPEED_UP = 20.0;

// A recording file of deployment "Survey": the collect type, or the
// reprocess type with `reprocess` 0 and up; `stamp` a date stamp or none.
inline CDeployFileName SurveyName(const std::string& folder, const std::string& extension, int deployment = 1,
                                  int reprocess = -1, const std::string& stamp = "", int sequence = 0)
{
    DeployFileNameParts parts;
    parts.directory = folder;
    parts.name = "Survey";
    parts.extension = extension;
    parts.namingType = reprocess < 0 ? DEPLOY_NAME_COLLECT : DEPLOY_NAME_REPROCESS;
    parts.deploymentNumber = deployment;
    parts.reprocessNumber = reprocess < 0 ? 0 : reprocess;
    parts.sequenceNumber = sequence;
    parts.dateStamp = stamp;
    parts.useDate = stamp.empty() ? 0 : 1;
    return CDeployFileName(parts);
}

// A recorded collection of deployment "Survey" #1 in `folder`: `count` (up
// to 60) raw ensembles of 8 bins a second apart, numbered from
// `firstNumber`, and the deployment option file that reprocessing opens;
// its path. `stamp` is a date stamp or none.
inline std::string RecordSurvey(const std::string& folder, const std::string& backup, int count,
                                const std::string& stamp = "", DWORD firstNumber = 1)
{
    const CDeployFileName raw = SurveyName(folder, "ENR", 1, -1, stamp);
    testsupport::EnsFileWriter writer(raw, "ENR");
    for (int i = 0; i < count; ++i) {
        testsupport::EnsembleOptions options;
        options.bins = 8;
        options.ensembleNumber = firstNumber + static_cast<DWORD>(i);
        options.clock = {24, 3, 5, 12, 0, static_cast<BYTE>(i), 0};
        EXPECT_TRUE(writer.Write(testsupport::EnsembleFactory(options).Build()));
    }
    COptions options;
    UseSurveyFolder(options, folder, backup);
    options.UseDateInFilenames = stamp.empty() ? FALSE : TRUE;
    options.AdcpComEnable = TRUE;
    CDeployFileName kso = raw;
    kso.SetExtension("KSO");
    options.SaveDeploymentFile(kso.BuildFullPath());
    return kso.BuildFullPath();
}

// The ensemble times of a sequence, in seconds, by the first set's leader
// or by the second set's when it is alone.
inline std::vector<double> EnsembleTimes(const CDeployFileName& name)
{
    std::vector<double> times;
    for (const testsupport::Bytes& bytes : testsupport::ReadEnsembles(name)) {
        CEns ens;
        testsupport::LoadEnsemble(ens, bytes);
        CVariableLeader leader(TRUE);
        ens >> leader;
        if (!leader.IsPresent()) {
            leader = CVariableLeader(FALSE);
            ens >> leader;
        }
        const EnsembleClock c = leader.GetClock();
        times.push_back(EnsembleTimeToSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths));
    }
    return times;
}

// The averages a stage writes for these ensemble times: intervals start at
// the first ensemble, an ensemble at or past the end of its interval closes
// it, and the end of the run closes the open one.
inline std::size_t ExpectedAverages(const std::vector<double>& times, double interval)
{
    if (times.empty())
        return 0;
    double start = times.front();
    std::size_t closed = 0;
    for (double t : times) {
        if (t >= start + interval) {
            ++closed;
            start += std::floor((t - start) / interval) * interval;
        }
    }
    return closed + 1;
}

// Runs the event loop until the run has ended and every thread of it too.
inline bool RunOver(CSerialDoc* doc)
{
    return testsupport::ProcessEventsUntil([doc] { return !doc->IsConnected() && !doc->HasLiveThreads(); },
                                           std::chrono::seconds(60));
}

// Runs the event loop until the document's NMEA log reports its port open.
inline bool NmeaPortOpen(CSerialDoc* doc)
{
    return testsupport::ProcessEventsUntil(
        [doc] {
            for (const std::string& line : doc->m_pNmeaLogWnd->GetLines())
                if (line.find("Opening serial port... Successful") != std::string::npos)
                    return true;
            return false;
        },
        std::chrono::seconds(20));
}

// Display feeds that read nothing: each ends on the stop event and sets its
// done event, as the frame's feeds do.
class FeedFrame : public doctest::FakeChildFrame {
public:
    ~FeedFrame() override
    {
        m_bQuit = true;
        for (std::thread& feed : m_feeds)
            feed.join();
    }

    BOOL StartViewThread(int kind, CEvent* stop, CEvent* done, const CDeployFileName& name, const FileOpenMode& mode,
                         COstrelDoc* doc) override
    {
        if (!FakeChildFrame::StartViewThread(kind, stop, done, name, mode, doc))
            return FALSE;
        m_feeds.emplace_back([this, stop, done] {
            while (WaitForSingleObject(stop, 20) == WAIT_TIMEOUT)
                if (m_bQuit)
                    return;
            done->SetEvent();
        });
        return TRUE;
    }

private:
    std::atomic<bool> m_bQuit{false};
    std::vector<std::thread> m_feeds;
};

// What every run needs around the program: the fast clock, a per-user
// folder of its own, the option host listing COM1 and COM2, recorded message
// boxes and the recording folders. A base, so that it is made first and goes
// last: every thread reads the clock.
struct RunWorld {
    testsupport::FakeClock m_clock{1'709'640'000'000, RUN_CLOCK_SPEED_UP};
    testsupport::TempDir m_home;
    testsupport::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.Path().c_str()};
    optiontest::TestOptionHost m_host{{"COM1", "COM2"}};
    testsupport::MessageBoxRecorder m_boxes{IDOK};
    testsupport::TempDir m_data;
    testsupport::TempDir m_backup;
};

class RunFixture : public testing::Test, public RunWorld {
protected:
    RunFixture()
    {
        EXPECT_TRUE(m_main.LoadFrame(IDR_MAINFRAME));
        m_app.m_pMainWnd = &m_main;
        m_app.m_rcMainWnd = MainWndRect{40, 30, 900, 600};
        m_app.m_strVersion = "Version 7.8.9";
        m_app.SetProductName("Ostrel");
    }
    ~RunFixture() override
    {
        CloseAllDocuments(FALSE);
        m_app.m_pMainWnd = nullptr;
    }

    CSerialDoc* NewCollect() { return dynamic_cast<CSerialDoc*>(m_collect->OpenDocumentFile(nullptr)); }
    // Answers the deployment dialog with `deploymentFile`.
    CReprocessDoc* NewReprocess(const std::string& deploymentFile)
    {
        m_host.AnswerDialog(deploymentFile);
        return dynamic_cast<CReprocessDoc*>(m_reprocess->OpenDocumentFile(nullptr));
    }
    static FeedFrame* FrameOf(CDocument* doc)
    {
        return dynamic_cast<FeedFrame*>(doc->GetFirstView()->GetParentFrame());
    }

    // Records deployment "Survey" #1 in the recording folder, without date
    // stamps, with short averaging intervals.
    void UseRecordingFolder(COptions& o) const { UseSurveyFolder(o, m_data.Dir(), m_backup.Dir()); }

    bool Shown(const std::string& text) const
    {
        const std::vector<std::string> texts = m_boxes.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The name of a recording file of deployment "Survey" #1: the collect
    // type, or the reprocess type with `reprocess` 0 and up.
    std::string RecordedFile(const std::string& extension, int reprocess = -1, int deployment = 1,
                             int sequence = 0) const
    {
        return SurveyName(m_data.Dir(), extension, deployment, reprocess, "", sequence).BuildFullPath();
    }

    COstrelApp m_app;
    CMainFrame m_main;
    std::unique_ptr<CMultiDocTemplate> m_collect =
        CMultiDocTemplate::Make<CSerialDoc, FeedFrame, doctest::RecordingView>(IDR_DOCUMENT);
    std::unique_ptr<CMultiDocTemplate> m_reprocess =
        CMultiDocTemplate::Make<CReprocessDoc, FeedFrame, doctest::RecordingView>(IDR_DOCUMENT);
};

} // namespace runtest
