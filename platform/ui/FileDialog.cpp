#include "platform/ui/FileDialog.h"

#include "platform/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace {

FileDialogHook g_hook;

QWidget* OwnerOf(CWnd* parent)
{
    if (parent && parent->GetWidget())
        return parent->GetWidget()->window();
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget())
        return main->GetWidget()->window();
    return QApplication::activeWindow();
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const std::string& defaultExt, const std::string& fileName,
                         DWORD flags, const std::string& filter, CWnd* parent)
    : m_bOpen(openFileDialog != FALSE),
      m_strDefaultExt(defaultExt),
      m_strFileName(fileName),
      m_dwFlags(flags),
      m_strFilter(filter),
      m_pParent(parent)
{
}

INT_PTR CFileDialog::DoModal()
{
    m_strPathName.clear();
    QFileDialog dialog(OwnerOf(m_pParent), QString::fromStdString(m_strTitle),
                       QString::fromStdString(m_strInitialDir));
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!m_bOpen && !(m_dwFlags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_strDefaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(m_strDefaultExt));
    const QStringList filters = FileDialogNameFilters(m_strFilter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strFileName.empty())
        dialog.selectFile(QString::fromStdString(m_strFileName));

    const int result = g_hook ? g_hook(dialog) : dialog.exec();
    const QStringList chosen = dialog.selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.front().isEmpty())
        return IDCANCEL;
    std::string path = chosen.front().toStdString();
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!m_bOpen && !m_strDefaultExt.empty() && name.find('.') == std::string::npos)
        path += "." + m_strDefaultExt;
    m_strPathName = path;
    return IDOK;
}

QStringList FileDialogNameFilters(const std::string& filter)
{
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
    return std::exchange(g_hook, std::move(hook));
}
