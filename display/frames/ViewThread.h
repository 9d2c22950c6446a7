#pragma once
// A display feed: follows one sequence of recording files on a reader of its
// own, keeps the newest ensemble under its lock and announces every ensemble
// in turn to the views of its kind by posting WM_NEW_ENSEMBLE (wParam: this
// thread as its IEnsembleFeed, FeedParam) to their handles. It never calls into a window; the views copy the
// ensemble on the GUI thread with TakeEnsemble. The object belongs to its
// child frame and serves any number of runs.

#include "core/DeployFileName.h"
#include "core/EnsFileIO.h"
#include "core/KvFile.h"
#include "core/Thread.h"
#include "display/views/ViewSources.h"
#include "platform/Event.h"

#include <string>
#include <vector>

class CRunDocument;
class CView;

// The feeds' names, by view kind.
inline constexpr const char* VIEW_THREAD_RAW = "RawVwThd";
inline constexpr const char* VIEW_THREAD_SHORT = "ShortVwThd";
inline constexpr const char* VIEW_THREAD_LONG = "LongVwThd";

// Waits of the feed, ms.
constexpr DWORD VIEW_THREAD_OPEN_RETRY_MS = 1000;
constexpr DWORD VIEW_THREAD_NO_DATA_MS = 300;
constexpr DWORD VIEW_THREAD_AFTER_ENSEMBLE_MS = 100;

class CViewThread : public CThread, public IEnsembleFeed {
public:
    CViewThread();
    // Waits for a thread still running (the frame is never destroyed under
    // a running feed), then closes the reader.
    ~CViewThread() override;

    // GUI thread. Copies the name, the open mode, the views' handles (the
    // list is null-terminated and ends early at a view without a window)
    // and the document, then starts the thread. The document, when given,
    // may start the user exit on the first ensemble. FALSE when the name,
    // the owner window or an event is missing, or while the previous run's
    // thread is still running.
    BOOL Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
               const CDeployFileName& fileName, const FileOpenMode& openMode, CView* const* viewList,
               CRunDocument* doc, bool autoDelete);
    // The same with the views' handles given.
    BOOL Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
               const CDeployFileName& fileName, const FileOpenMode& openMode, std::vector<HWND> views,
               CRunDocument* doc, bool autoDelete);

    // The newest ensemble, copied under the lock (GUI thread).
    void TakeEnsemble(CEns& ens) override;

    // A thread of this object has started and not yet finished.
    bool IsRunning() const;
    // Blocks until the thread has finished; true at once when none runs.
    bool WaitUntilFinished(DWORD ms = INFINITE);

    void Run() override;

    // Whether this feed starts the user exit for the recording file type
    // (0 ENR, 1 ENS, 2 ENX, 3 STA, 4 LTA) the viewer opens.
    static bool LaunchesUserExitFor(const std::string& threadName, int fileType);

private:
    enum class State { Opening, Waiting, Streaming };

    // The user exit, on the first ensemble found.
    void ApplyUserExitRule();
    // Copies the reader's ensemble and announces it when its bin count is
    // the run's.
    void Stream();
    void Announce();

    CRunDocument* m_pDoc = nullptr;
    int m_nFirstBinCount = 0;
    CEnsFileIO m_reader;
    CDeployFileName m_fileName;
    FileOpenMode m_openMode;
    std::vector<HWND> m_views;
    CEns m_ens;
    CCriticalSection m_lock;
    // The document's done event; the thread's own is set after the last
    // touch of this object, so that the owner may destroy it then.
    CEvent* m_pRunDone = nullptr;
    CEvent m_evFinished{TRUE, TRUE};
};

// The bin count of an ensemble: that of the first profile set's fixed
// leader, else of the second set's; 0 when it has neither.
int EnsembleBinCount(CEns& ens);
