/*
 * Follows a recording sequence on a worker thread and tells view windows about each ensemble it
 * lets through. Start stores all that a run needs before the thread exists; Run then opens the
 * sequence, waits for a first ensemble, steps back over it and streams. Stream and TakeEnsemble
 * share m_ens under m_lock, while the reader belongs to the thread alone during a run.
 * m_evFinished guards everything else: Start and the destructor wait on it before they touch the
 * run's fields.
 */
#include "display/frames/ViewThread.h"

#include "core/FixedLeader.h"
#include "core/RunDocument.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "platform/ui/View.h"

#include <cstring>
#include <mutex>

namespace {

// How long a new start waits for the previous run's thread to finish.
constexpr DWORD VIEW_THREAD_RESTART_WAIT_MS = 1000;

} // namespace

int EnsembleBinCount(CEns& ens)
{
    CFixedLeader first(TRUE);
    ens >> first;
    // A first leader that is present decides alone, even when its bin count is 0.
    if (first.IsPresent())
        return first.GetBinCount();
    CFixedLeader second(FALSE);
    ens >> second;
    return second.IsPresent() ? second.GetBinCount() : 0;
}

CViewThread::CViewThread()
{
    // Owned by its frame: the object outlives each of its threads.
    SetAutoDelete(false);
}

CViewThread::~CViewThread()
{
    // The thread uses m_reader without a lock, so closing it has to wait for the thread's end.
    WaitUntilFinished();
    if (m_reader.IsOpen())
        m_reader.Close();
}

bool CViewThread::IsRunning() const
{
    // A wait of 0 ms only polls. The event is manual-reset, so polling does not use up the signal
    // that others wait for.
    return WaitForSingleObject(const_cast<CEvent*>(&m_evFinished), 0) != WAIT_OBJECT_0;
}

bool CViewThread::WaitUntilFinished(DWORD ms)
{
    return WaitForSingleObject(&m_evFinished, ms) == WAIT_OBJECT_0;
}

BOOL CViewThread::Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                        const CDeployFileName& fileName, const FileOpenMode& openMode, CView* const* viewList,
                        CRunDocument* doc, bool autoDelete)
{
    std::vector<HWND> views;
    for (CView* const* entry = viewList; entry && *entry; ++entry) {
        const HWND hwnd = (*entry)->GetSafeHwnd();
        if (!hwnd)
            break;
        views.push_back(hwnd);
    }
    return Start(name, ownerWnd, stopEvent, doneEvent, fileName, openMode, std::move(views), doc, autoDelete);
}

BOOL CViewThread::Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                        const CDeployFileName& fileName, const FileOpenMode& openMode, std::vector<HWND> views,
                        CRunDocument* doc, bool autoDelete)
{
    if (name.empty() || !ownerWnd || !stopEvent || !doneEvent)
        return FALSE;
    // A thread of the previous run may still read the fields set below, so they stay untouched
    // until it has finished. This can block the caller for up to a second.
    if (!WaitUntilFinished(VIEW_THREAD_RESTART_WAIT_MS))
        return FALSE;
    m_fileName = fileName;
    m_openMode = openMode;
    m_views = std::move(views);
    m_pDoc = doc;
    m_pRunDone = doneEvent;
    SetAutoDelete(autoDelete);
    // Reset before the thread starts: a short run could otherwise signal its end first and have
    // that signal wiped, leaving later waits hanging.
    m_evFinished.ResetEvent();
    if (!CThread::Start(name, ownerWnd, stopEvent, &m_evFinished)) {
        // No thread will set the event now; left reset, it would make the destructor wait forever.
        m_evFinished.SetEvent();
        return FALSE;
    }
    return TRUE;
}

void CViewThread::TakeEnsemble(CEns& ens)
{
    std::lock_guard hold(m_lock);
    ens = m_ens;
}

bool CViewThread::LaunchesUserExitFor(const std::string& threadName, int fileType)
{
    struct Pairing {
        const char* thread;
        int fileType;
    };
    static constexpr Pairing pairings[] = {{VIEW_THREAD_RAW, 0}, {VIEW_THREAD_SHORT, 3}, {VIEW_THREAD_LONG, 4}};
    for (const Pairing& p : pairings) {
        // The first matching name settles the answer: ShortVwThd gives true for type 3 and false
        // for 4. Types 1 and 2 match no feed.
        if (threadName == p.thread)
            return fileType == p.fileType;
    }
    return false;
}

void CViewThread::ApplyUserExitRule()
{
    CRunDocument* doc = m_pDoc;
    if (!doc || doc->IsReprocessing() || doc->IsUserExitLaunched())
        return;
    const COptions& o = doc->GetOptions();
    if (o.UserDurlinEnable != 0 && LaunchesUserExitFor(m_strName, o.UserDurlinFileType))
        doc->LaunchUserExit();
}

void CViewThread::Announce()
{
    // Under the lock, so that no view copies an ensemble half written.
    std::lock_guard hold(m_lock);
    // Posting returns without waiting for the window, so a view blocked in TakeEnsemble on this
    // lock cannot deadlock with the feed.
    for (HWND view : m_views)
        ::PostMessage(view, WM_NEW_ENSEMBLE, FeedParam(this), 0);
}

void CViewThread::Stream()
{
    if (m_reader.GetNextEnsemble() != ENS_IO_READY) {
        WaitForStop(VIEW_THREAD_NO_DATA_MS);
        return;
    }
    {
        std::lock_guard hold(m_lock);
        m_ens = *m_reader.GetEns();
    }
    // Only this thread writes the copy: read outside the lock.
    const int bins = EnsembleBinCount(m_ens);
    // Zero means not yet known. With bin counts 0, 30 and 25, the first ensemble is announced, 30
    // becomes the run's count and is announced, and 25 is not.
    if (m_nFirstBinCount == 0)
        m_nFirstBinCount = bins;
    // A changed bin count silences the feed until the next run.
    if (bins == m_nFirstBinCount)
        Announce();
    WaitForStop(VIEW_THREAD_AFTER_ENSEMBLE_MS);
}

void CViewThread::Run()
{
    m_nFirstBinCount = 0;
    State state = State::Opening;
    while (!IsStopRequested()) {
        switch (state) {
        case State::Opening:
            if (m_reader.OpenSequence(m_fileName, m_openMode, true)) {
                state = State::Waiting;
            } else {
                m_reader.ClearState();
                WaitForStop(VIEW_THREAD_OPEN_RETRY_MS);
            }
            break;
        case State::Waiting:
            if (m_reader.GetNextEnsemble() != ENS_IO_READY || !m_reader.GetEns()) {
                WaitForStop(VIEW_THREAD_NO_DATA_MS);
                break;
            }
            // The first ensemble is read again by the streaming step.
            m_reader.GetPrevEnsemble();
            state = State::Streaming;
            // The rule runs before the first announcement, once per run.
            if (m_pDoc) {
                ApplyUserExitRule();
                Stream();
            }
            break;
        case State::Streaming:
            Stream();
            break;
        }
    }
    // Closed before the done event is set, so that whoever waits for it finds this feed's reader
    // closed.
    if (m_reader.IsOpen())
        m_reader.Close();
    // The document's wait ends here; the thread's own done event follows
    // once nothing of this object is touched any more.
    if (m_pRunDone)
        m_pRunDone->SetEvent();
}
