#include "core/Thread.h"

#include "platform/MessageBox.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::uint64_t> g_nextThreadHandle{1};

} // namespace

CThread::CThread()
    : m_pStopEvent(nullptr), m_pDoneEvent(nullptr), m_hOwnerWnd(nullptr), m_pOwnerDoc(nullptr), m_hThread(0),
      m_bAutoDelete(true)
{
}

CThread::~CThread() = default;

BOOL CThread::WaitForStop(DWORD ms)
{
    return WaitForSingleObject(m_pStopEvent, ms) != WAIT_OBJECT_0;
}

bool CThread::IsStopRequested()
{
    return WaitForSingleObject(m_pStopEvent, 0) != WAIT_TIMEOUT;
}

BOOL CThread::Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent)
{
    m_strName = name;
    m_hOwnerWnd = ownerWnd;
    m_pStopEvent = stopEvent;
    m_pDoneEvent = doneEvent;
    if (name.empty() || !ownerWnd || !stopEvent || !doneEvent)
        return FALSE;
    // Stored before the thread exists: an auto-deleting worker may be gone as
    // soon as its thread runs.
    m_hThread = g_nextThreadHandle.fetch_add(1, std::memory_order_relaxed);
    CThread* self = this;
    if (!StartDetachedThread(name, [self] { ThreadProc(self); })) {
        m_hThread = 0;
        return FALSE;
    }
    return TRUE;
}

void CThread::Run()
{
    while (!IsStopRequested())
        WaitForStop(1000);
}

BOOL CSerialThread::Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent)
{
    return CThread::Start(name, ownerWnd, stopEvent, doneEvent) ? TRUE : FALSE;
}

UINT ThreadProc(void* thread)
{
    auto* worker = static_cast<CThread*>(thread);
    if (!worker)
        return 0;
    worker->Run();
    // Read before the done event: an owner that keeps the object may delete
    // it as soon as the event is set.
    const bool autoDelete = worker->IsAutoDelete();
    const std::string name = worker->GetName();
    CEvent* done = worker->m_pDoneEvent;
    if (!done || !done->SetEvent()) {
        char text[200];
        std::snprintf(text, sizeof text, "ThreadProc[%s]::Can't signal Stop event!", name.c_str());
        AfxMessageBox(text, MB_OK);
    }
    if (autoDelete)
        delete worker; // self-deleting by design: its owner keeps only the done event
    return 0;
}
