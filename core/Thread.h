#pragma once
// The base of every worker thread. The owner (a document) creates a worker,
// starts it once and later sets the shared stop event and waits for the
// worker's done event; the worker runs Run() on a thread of its own, signals
// its done event when Run() returns and then, unless told otherwise, deletes
// itself.

#include "platform/Event.h"
#include "platform/MessageTarget.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

class CRunDocument;

class CThread {
public:
    CThread();
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Sleeps up to `ms` milliseconds; FALSE as soon as a stop is requested,
    // TRUE when the time passed (also when the wait itself failed).
    virtual BOOL WaitForStop(DWORD ms);
    // Stores the name, window and events and starts the thread. Nonzero when
    // it started; 0, with nothing started, when any of them is missing.
    virtual BOOL Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent);
    // The thread body; the base waits for the stop request.
    virtual void Run();

    // True when the stop event is set or cannot be tested. Never waits.
    bool IsStopRequested();
    // Nonzero after a successful Start; a token only, never waited on. Read
    // it right after Start, before the worker can have ended.
    std::uint64_t GetThreadHandle() const { return m_hThread; }

    const std::string& GetName() const { return m_strName; }
    HWND GetOwnerWnd() const { return m_hOwnerWnd; }
    CRunDocument* GetOwnerDoc() const { return m_pOwnerDoc; }
    void SetOwnerDoc(CRunDocument* doc) { m_pOwnerDoc = doc; }
    bool IsAutoDelete() const { return m_bAutoDelete; }
    // Cleared by owners that keep the object beyond the end of its thread.
    void SetAutoDelete(bool autoDelete) { m_bAutoDelete = autoDelete; }

protected:
    friend UINT ThreadProc(void* thread);

    std::string m_strName;
    CEvent* m_pStopEvent;
    CEvent* m_pDoneEvent;
    HWND m_hOwnerWnd;
    CRunDocument* m_pOwnerDoc;
    std::uint64_t m_hThread;
    bool m_bAutoDelete;
};

// The same start, its result as a plain boolean.
class CSerialThread : public CThread {
public:
    BOOL Start(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent) override;
};

// Entry of every worker thread: runs the worker, signals its done event and
// deletes it when it is auto-deleting. Returns 0.
UINT ThreadProc(void* thread);
