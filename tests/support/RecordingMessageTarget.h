#pragma once
// A window handle that records what is posted to it, for tests of code that
// notifies windows from worker threads.

#include "platform/MessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace testsupport {

struct PostedMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class RecordingMessageTarget final : public IMessageSink {
public:
    RecordingMessageTarget();
    ~RecordingMessageTarget() override;
    RecordingMessageTarget(const RecordingMessageTarget&) = delete;
    RecordingMessageTarget& operator=(const RecordingMessageTarget&) = delete;

    HWND Handle() const { return m_hwnd; }
    void Deliver(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::vector<PostedMessage> Messages() const;
    std::vector<PostedMessage> MessagesOf(UINT msg) const;
    // Waits in real time until a message of that id arrived; true when it did.
    bool WaitFor(UINT msg, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void Clear();

private:
    HWND m_hwnd;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_cv;
    std::vector<PostedMessage> m_messages;
};

} // namespace testsupport
