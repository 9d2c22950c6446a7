#pragma once
// Records every message box asked for while it lives, answering with a fixed
// button, and puts back the hook it replaced.

#include "platform/MessageBox.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

struct ShownMessage {
    std::string text;
    std::string caption;
    UINT type = 0;
};

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = -1);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<ShownMessage> Messages() const;
    std::vector<std::string> Texts() const;
    void SetAnswer(int answer);
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<ShownMessage> m_messages;
    int m_answer;
    MessageBoxHook m_previous;
};

} // namespace testsupport
