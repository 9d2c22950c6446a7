/*
 * Registers itself as a message sink to get a window handle, and keeps what is delivered to it in
 * arrival order. Deliver may run on another thread than the test, so the list is touched under
 * m_lock and handed out as copies.
 */
#include "tests/support/RecordingMessageTarget.h"

#include <algorithm>

namespace testsupport {

RecordingMessageTarget::RecordingMessageTarget() : m_hwnd(RegisterMessageSink(this)) {}

RecordingMessageTarget::~RecordingMessageTarget()
{
    UnregisterMessageSink(m_hwnd);
}

void RecordingMessageTarget::Deliver(UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        // The lock ends before the notification, so a woken waiter need not block on it again.
        std::lock_guard lock(m_lock);
        m_messages.push_back({msg, wParam, lParam});
    }
    m_cv.notify_all();
}

std::vector<PostedMessage> RecordingMessageTarget::Messages() const
{
    std::lock_guard lock(m_lock);
    return m_messages;
}

std::vector<PostedMessage> RecordingMessageTarget::MessagesOf(UINT msg) const
{
    std::lock_guard lock(m_lock);
    std::vector<PostedMessage> out;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(out),
                 [msg](const PostedMessage& m) { return m.msg == msg; });
    return out;
}

bool RecordingMessageTarget::WaitFor(UINT msg, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    // The list is checked before sleeping, so an earlier message counts too; Clear first to wait
    // for a new one.
    return m_cv.wait_for(lock, timeout, [&] {
        return std::any_of(m_messages.begin(), m_messages.end(), [msg](const PostedMessage& m) { return m.msg == msg; });
    });
}

void RecordingMessageTarget::Clear()
{
    std::lock_guard lock(m_lock);
    m_messages.clear();
}

} // namespace testsupport
