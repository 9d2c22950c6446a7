#pragma once
// Window handles as thread-safe message targets. A worker thread reaches a
// window only by posting to its handle: the window's sink queues the message
// for the GUI thread, in the order posted. A post to a handle whose window is
// gone does nothing and returns FALSE.

#include "platform/Types.h"

struct HWND__;
using HWND = HWND__*;

constexpr UINT WM_USER = 0x0400;

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Called on the posting thread; must only queue the message.
    virtual void Deliver(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Registers a sink and returns its new handle (never reused while the process runs).
HWND RegisterMessageSink(IMessageSink* sink);
// Forgets the handle. When it returns, no post reaches the sink any more.
void UnregisterMessageSink(HWND hwnd);

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
