/*
 * Replaces the presenter of file dialogs with a lambda that records the request and replies from
 * the queue; a cancelled dialog leaves the chosen path untouched.
 */
#include "tests/support/gui/FileDialogRecorder.h"

namespace testsupport {

FileDialogRecorder::FileDialogRecorder()
{
    // The lambda holds this, so nested recorders must end in reverse order.
    m_previous = SetFileDialogPresenter([this](const FileDialogRequest& request, QWidget* owner, std::string& chosen) {
        m_shown.push_back({request, owner});
        if (m_answers.empty())
            return false;
        const std::optional<std::string> answer = m_answers.front();
        m_answers.pop_front();
        if (answer)
            chosen = *answer;
        return answer.has_value();
    });
}

FileDialogRecorder::~FileDialogRecorder()
{
    SetFileDialogPresenter(m_previous);
}

} // namespace testsupport
