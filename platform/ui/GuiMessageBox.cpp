/*
 * Shows message boxes for the platform layer through a replaceable presenter. GuiMessageBoxHook
 * calls the presenter directly on the GUI thread, or queues that call and answers at once from
 * elsewhere. The presenter may be swapped from any thread and is guarded by a lock, while the
 * owner window is left to the GUI thread alone.
 */
#include "platform/ui/GuiMessageBox.h"

#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <mutex>

namespace {

constexpr UINT kIconMask = 0x000000F0;

std::mutex g_presenterLock;
// GUI thread only.
QPointer<QWidget> g_owner;
MessageBoxPresenter g_presenter;

MessageBoxPresenter CurrentPresenter()
{
    // Returns a copy so that the lock is released before the box runs. A box runs its own event
    // loop, and a second box or a change of presenter from there would otherwise wait on this same
    // lock.
    std::lock_guard lock(g_presenterLock);
    return g_presenter ? g_presenter : MessageBoxPresenter(ShowQtMessageBox);
}

QMessageBox::StandardButtons ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & kIconMask) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOf(int button, UINT type)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Retry:
        return IDRETRY;
    default:
        // Closed without a button: what Escape chooses.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

} // namespace

int ShowQtMessageBox(const std::string& text, const std::string& caption, UINT type)
{
    const QString title = caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption);
    QWidget* owner = GetMessageBoxOwner();
    QMessageBox box(IconOf(type), title, QString::fromStdString(text), ButtonsOf(type),
                    owner ? owner : QApplication::activeWindow());
    return AnswerOf(box.exec(), type);
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    std::lock_guard lock(g_presenterLock);
    MessageBoxPresenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

int GuiMessageBoxHook(const std::string& text, const std::string& caption, UINT type)
{
    if (IsGuiThread())
        return CurrentPresenter()(text, caption, type);
    QCoreApplication* app = QCoreApplication::instance();
    if (app) {
        // The strings are captured by value because the caller has gone on by the time the box
        // appears. The presenter is looked up then too, so a replacement made meanwhile applies.
        // The answer chosen is dropped.
        QMetaObject::invokeMethod(
            app, [text, caption, type] { CurrentPresenter()(text, caption, type); }, Qt::QueuedConnection);
    }
    // Also the whole result when no application object exists: nothing is shown.
    return DefaultMessageBoxAnswer(type);
}

// Owners nest: the earlier one is kept and put back at the end, so these objects must end in
// reverse order of creation. The QPointer turns null if that window is deleted meanwhile.
CMessageBoxOwner::CMessageBoxOwner(QWidget* owner) : m_previous(g_owner)
{
    g_owner = owner;
}

CMessageBoxOwner::~CMessageBoxOwner()
{
    g_owner = m_previous;
}

QWidget* GetMessageBoxOwner()
{
    // Other threads get null, since g_owner has no lock.
    return IsGuiThread() ? g_owner.data() : nullptr;
}
