#pragma once
// The file and folder dialogs: CFileDialog asks for a file to open or to
// save as, BrowseForFolder for a folder. Both are shown by one presenter, a
// Qt dialog unless replaced (tests answer them from a queue). Qt's dialogs
// show no read-only box and never change the current folder.

#include "platform/MessageBox.h"
#include "platform/Types.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

class CWnd;
class QFileDialog;
class QWidget;

using INT_PTR = std::intptr_t;

// Flags of CFileDialog (m_ofn.Flags).
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002; // save: ask before replacing a file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// What a dialog is asked to show.
struct FileDialogRequest {
    enum class Kind { OpenFile, SaveFile, Folder };
    Kind kind = Kind::OpenFile;
    std::string title;
    // Where the dialog starts; empty for the dialog's own choice.
    std::string initialFolder;
    // The file name proposed in the name field.
    std::string fileName;
    // "Description|pattern|Description|pattern||"; empty for every file.
    std::string filter;
    std::string defaultExt;
    DWORD flags = 0;
};

// Shows the dialog over `owner` (may be null) and puts the full path of what
// was chosen into `chosen`; false when the user cancelled.
using FileDialogPresenter =
    std::function<bool(const FileDialogRequest& request, QWidget* owner, std::string& chosen)>;

// Replaces the presenter (an empty one restores the Qt dialogs) and returns
// the one it replaces.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);

class CFileDialog {
public:
    // An open dialog (an existing file is chosen) or a save-as dialog, with
    // `fileName` proposed, owned by `parent` (else the main window).
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                         DWORD flags = 0, const char* filter = nullptr, CWnd* parent = nullptr);

    // IDOK when a file was chosen, else IDCANCEL.
    INT_PTR DoModal();
    // The full path chosen.
    std::string GetPathName() const { return m_strPathName; }

    struct {
        DWORD Flags = 0;
        std::string lpstrTitle;
        std::string lpstrInitialDir;
    } m_ofn;

private:
    FileDialogRequest m_request;
    CWnd* m_pParentWnd;
    std::string m_strPathName;
};

// A folder picker titled `title`, starting in `startFolder`, owned by
// `owner` (else the main window). The folder comes back without a trailing
// '/'; false when the user cancelled.
bool BrowseForFolder(CWnd* owner, const std::string& title, const std::string& startFolder, std::string& chosen);

// The Qt name filters of a filter text: "Text files (*.txt)|*.txt;*.log||"
// gives "Text files (*.txt *.log)", and "*.*" becomes "*" (names without a
// dot show too).
QStringList FileDialogNameFilters(const std::string& filter);

// Tests of the Qt dialog itself: runs in place of its modal run with the
// dialog set up, and returns QDialog::Accepted (after choosing a file with
// selectFile) or QDialog::Rejected. An empty hook restores the modal run.
// Returns the hook replaced. A presenter set above takes precedence.
using FileDialogHook = std::function<int(QFileDialog&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);
