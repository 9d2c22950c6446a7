/*
 * Both setters fetch the clipboard through one helper and return FALSE when it has none to give.
 */
#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace {

QClipboard* Clipboard()
{
    // QGuiApplication::clipboard() needs a GUI application object, so a console program, or a call
    // before that object exists, gets null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

BOOL SetClipboardText(std::string_view text)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return FALSE;
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return TRUE;
}

BOOL SetClipboardImage(const QImage& image)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard || image.isNull())
        return FALSE;
    clipboard->setImage(image);
    return TRUE;
}
