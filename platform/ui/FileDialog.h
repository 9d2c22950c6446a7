#pragma once
// The common file dialog as the program asks for it: open an existing file
// or name one to save, with a default extension, a filter written
// "Description|patterns|Description|patterns||" (patterns separated by ';'),
// a title and a starting folder. The dialog never changes the current
// folder, hides no read-only box and shows no network button; a save asks
// before replacing a file when OFN_OVERWRITEPROMPT is given. Tests answer it
// through a hook instead of its modal run. GUI thread only.

#include "platform/Types.h"

#include <QStringList>

#include <functional>
#include <string>

class CWnd;
class QFileDialog;

using INT_PTR = std::intptr_t;

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const std::string& defaultExt = {}, const std::string& fileName = {},
                DWORD flags = OFN_OVERWRITEPROMPT, const std::string& filter = {}, CWnd* parent = nullptr);

    // IDOK once a file was chosen, IDCANCEL otherwise.
    INT_PTR DoModal();
    // The chosen file; a saved name without an extension gets the default
    // one.
    std::string GetPathName() const { return m_strPathName; }

    std::string m_strTitle;
    std::string m_strInitialDir;

private:
    bool m_bOpen;
    std::string m_strDefaultExt;
    std::string m_strFileName;
    DWORD m_dwFlags;
    std::string m_strFilter;
    CWnd* m_pParent;
    std::string m_strPathName;
};

// The Qt name filters of a filter text: "Text files (*.txt)|*.txt;*.log||"
// gives "Text files (*.txt *.log)", and "*.*" becomes "*".
QStringList FileDialogNameFilters(const std::string& filter);

// Tests: runs in place of the modal run with the dialog set up, and returns
// QDialog::Accepted (after choosing a file with selectFile) or
// QDialog::Rejected. An empty hook restores the modal run. Returns the hook
// replaced.
using FileDialogHook = std::function<int(QFileDialog&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);
