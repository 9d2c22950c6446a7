/*
 * Puts a hook in place of the message box for its lifetime, keeps what each call passed and
 * returns the answer; one mutex guards the list and the answer.
 */
#include "tests/support/MessageBoxRecorder.h"

namespace testsupport {

MessageBoxRecorder::MessageBoxRecorder(int answer) : m_answer(answer)
{
    // The hook holds `this`, so recorders that overlap must end in reverse order. A negative
    // answer picks the default for the box's type.
    m_previous = SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT type) {
        std::lock_guard lock(m_lock);
        m_messages.push_back({text, caption, type});
        return m_answer >= 0 ? m_answer : DefaultMessageBoxAnswer(type);
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHook(std::move(m_previous));
}

std::vector<ShownMessage> MessageBoxRecorder::Messages() const
{
    std::lock_guard lock(m_lock);
    return m_messages;
}

std::vector<std::string> MessageBoxRecorder::Texts() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> texts;
    for (const auto& m : m_messages)
        texts.push_back(m.text);
    return texts;
}

void MessageBoxRecorder::SetAnswer(int answer)
{
    std::lock_guard lock(m_lock);
    m_answer = answer;
}

void MessageBoxRecorder::Clear()
{
    std::lock_guard lock(m_lock);
    m_messages.clear();
}

} // namespace testsupport
