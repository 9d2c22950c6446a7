/*
 * Turns a file or folder request into a dialog and returns the chosen path. CFileDialog and
 * BrowseForFolder both fill a FileDialogRequest and hand it to Present, which calls the installed
 * presenter or else the Qt dialog. The Qt path can in turn have its modal run replaced by a hook.
 * Presenter and hook are shared by the whole program, and the output path is written only when a
 * choice was made.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace {

FileDialogHook& Hook()
{
    // A static inside the function is built on first use, so the hook can be set even while other
    // static objects are being initialised.
    static FileDialogHook hook;
    return hook;
}

bool ShowQtFileDialog(const FileDialogRequest& request, QWidget* owner, std::string& chosen)
{
    QFileDialog dialog(owner, QString::fromStdString(request.title), QString::fromStdString(request.initialFolder));
    using Kind = FileDialogRequest::Kind;
    switch (request.kind) {
    case Kind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case Kind::OpenFile:
        // An open dialog hands back a file that exists, in a folder that exists.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The Qt option has the opposite sense of the flag: without OFN_OVERWRITEPROMPT the
        // confirmation is switched off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
        break;
    }
    const QStringList filters = FileDialogNameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    // The hook gets the fully configured dialog, and its result goes through the same checks as a
    // real run.
    const int result = Hook() ? Hook()(dialog) : dialog.exec();
    const QStringList selected = dialog.selectedFiles();
    if (result != QDialog::Accepted || selected.isEmpty() || selected.front().isEmpty())
        return false;
    std::string path = selected.front().toStdString();
    // A saved name without an extension gets the default one.
    const auto slash = path.rfind('/');
    // Only the last path component is searched for a dot, so one in a folder name does not count.
    // With default "txt", "/a.b/report" becomes "/a.b/report.txt", while "/a.b/report.v2" stays as
    // it is.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (request.kind == FileDialogRequest::Kind::SaveFile && !request.defaultExt.empty() &&
        name.find('.') == std::string::npos)
        path += "." + request.defaultExt;
    chosen = path;
    return true;
}

FileDialogPresenter& Presenter()
{
    static FileDialogPresenter presenter;
    return presenter;
}

bool Present(const FileDialogRequest& request, CWnd* owner, std::string& chosen)
{
    // A custom presenter receives the same owner widget as the Qt dialog, but none of the Qt-side
    // steps, such as adding the default extension, are applied to its answer.
    const FileDialogPresenter& presenter = Presenter();
    return presenter ? presenter(request, DialogOwnerWidget(owner), chosen)
                     : ShowQtFileDialog(request, DialogOwnerWidget(owner), chosen);
}

} // namespace

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter)
{
    // The previous presenter is handed back so that the caller can reinstate it later.
    return std::exchange(Presenter(), std::move(presenter));
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_pParentWnd(parent)
{
    // Null strings become empty ones here, because a std::string must not be built from a null
    // pointer.
    m_request.kind = openFileDialog ? FileDialogRequest::Kind::OpenFile : FileDialogRequest::Kind::SaveFile;
    m_request.defaultExt = defaultExt ? defaultExt : "";
    m_request.fileName = fileName ? fileName : "";
    m_request.filter = filter ? filter : "";
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    // Copied at this point and not in the constructor, so that changes the caller makes to m_ofn
    // before the run take effect.
    m_request.flags = m_ofn.Flags;
    m_request.title = m_ofn.lpstrTitle;
    m_request.initialFolder = m_ofn.lpstrInitialDir;
    std::string chosen;
    // On cancel m_strPathName is left alone, so a path from an earlier run of the same object
    // remains.
    if (!Present(m_request, m_pParentWnd, chosen))
        return IDCANCEL;
    m_strPathName = chosen;
    return IDOK;
}

bool BrowseForFolder(CWnd* owner, const std::string& title, const std::string& startFolder, std::string& chosen)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Folder;
    request.title = title;
    request.initialFolder = startFolder;
    std::string folder;
    if (!Present(request, owner, folder))
        return false;
    // Stops at one character so that the root "/" survives; "/home/a//" becomes "/home/a".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    chosen = folder;
    return true;
}

QStringList FileDialogNameFilters(const std::string& filter)
{
    // "Text (*.txt)|*.txt||" splits into four fields: one description and pattern pair, then two
    // empty fields. The empty pair ends the loop below, and a last field without a partner is
    // ignored.
    QStringList fields = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        QString description = fields[i].trimmed();
        QStringList list = fields[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" is every file, with or without a dot in its name.
        for (QString& pattern : list)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        const QString patterns = list.join(' ').trimmed();
        if (description.isEmpty() || patterns.isEmpty())
            break;
        // Qt reads the patterns from the parentheses at the end: the
        // description's own list (which may hold commas) gives way to them.
        if (description.endsWith(')')) {
            // A description that starts with its only parenthesis is kept whole, since cutting
            // there would leave no text.
            const qsizetype open = description.lastIndexOf('(');
            if (open > 0)
                description = description.left(open).trimmed();
        }
        filters << description + " (" + patterns + ")";
    }
    return filters;
}

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}
