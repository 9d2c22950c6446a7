/*
 * Maps opaque window handles to sinks in one locked table, so that a handle can be posted to after
 * its window has gone. The table does not own the sinks: each must be unregistered before it is
 * destroyed.
 */
#include "platform/MessageTarget.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, IMessageSink*> sinks;
    // Handles are counters, not addresses: 0x1000, then 0x1010, and so on, so none is null.
    std::uintptr_t next = 0x1000;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

HWND RegisterMessageSink(IMessageSink* sink)
{
    if (!sink)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    const std::uintptr_t id = r.next;
    r.next += 0x10;
    r.sinks[id] = sink;
    return reinterpret_cast<HWND>(id);
}

void UnregisterMessageSink(HWND hwnd)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.sinks.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Registry& r = TheRegistry();
    // Delivery happens under the registry lock so that a window being
    // unregistered is never handed a message afterwards; sinks only queue.
    std::lock_guard lock(r.lock);
    auto it = r.sinks.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == r.sinks.end())
        return FALSE;
    // The mutex is not recursive: a Deliver that posts, registers, unregisters or calls IsWindow
    // would lock it twice.
    it->second->Deliver(msg, wParam, lParam);
    return TRUE;
}

// The answer can be outdated once the lock is released; PostMessage's own result is the reliable
// one.
BOOL IsWindow(HWND hwnd)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    return r.sinks.count(reinterpret_cast<std::uintptr_t>(hwnd)) ? TRUE : FALSE;
}
