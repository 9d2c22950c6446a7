#pragma once
// Answers the file and folder dialogs asked for while it lives from a queue
// of answers, records what each dialog was asked to show, and puts back the
// presenter it replaced.

#include "platform/ui/FileDialog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace testsupport {

struct ShownFileDialog {
    FileDialogRequest request;
    QWidget* owner = nullptr;
};

class FileDialogRecorder {
public:
    FileDialogRecorder();
    ~FileDialogRecorder();
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    // The next dialog chooses `path`; with no answer left a dialog is cancelled.
    void Answer(const std::string& path) { m_answers.push_back(path); }
    void Cancel() { m_answers.push_back(std::nullopt); }

    const std::vector<ShownFileDialog>& Shown() const { return m_shown; }

private:
    std::deque<std::optional<std::string>> m_answers;
    std::vector<ShownFileDialog> m_shown;
    FileDialogPresenter m_previous;
};

} // namespace testsupport
