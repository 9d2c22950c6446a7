#include "platform/ui/FileDialog.h"

#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace {

// "Text files|*.txt;*.log|All|*.*||" as Qt writes it: "Text files (*.txt *.log);;All (*.*)".
QString QtFilter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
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
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
        break;
    }
    if (!request.filter.empty())
        dialog.setNameFilter(QtFilter(request.filter));
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles().front().toStdString();
    return true;
}

FileDialogPresenter& Presenter()
{
    static FileDialogPresenter presenter;
    return presenter;
}

QWidget* OwnerWidget(CWnd* owner)
{
    if (!owner)
        owner = AfxGetMainWnd();
    QWidget* widget = owner ? owner->GetWidget() : nullptr;
    return widget ? widget : QApplication::activeWindow();
}

bool Present(const FileDialogRequest& request, CWnd* owner, std::string& chosen)
{
    const FileDialogPresenter& presenter = Presenter();
    return presenter ? presenter(request, OwnerWidget(owner), chosen)
                     : ShowQtFileDialog(request, OwnerWidget(owner), chosen);
}

} // namespace

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_pParentWnd(parent)
{
    m_request.kind = openFileDialog ? FileDialogRequest::Kind::OpenFile : FileDialogRequest::Kind::SaveFile;
    m_request.defaultExt = defaultExt ? defaultExt : "";
    m_request.fileName = fileName ? fileName : "";
    m_request.filter = filter ? filter : "";
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    m_request.flags = m_ofn.Flags;
    m_request.title = m_ofn.lpstrTitle;
    m_request.initialFolder = m_ofn.lpstrInitialDir;
    std::string chosen;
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
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    chosen = folder;
    return true;
}
