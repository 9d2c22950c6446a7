/*
 * Replaces a push button's text with a bitmap at its full size.
 */
#include "platform/ui/BitmapButton.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

BOOL SetButtonImage(QWidget* button, UINT imageType, const CBitmap& bitmap)
{
    auto* push = qobject_cast<QPushButton*>(button);
    if (!push || imageType != IMAGE_BITMAP || !bitmap.GetImage())
        return FALSE;
    // Read before the text is cleared; an already empty button keeps its earlier name.
    if (!push->text().isEmpty())
        push->setAccessibleName(push->text());
    push->setText(QString());
    const QPixmap pixmap = QPixmap::fromImage(bitmap.ToImage());
    push->setIcon(QIcon(pixmap));
    push->setIconSize(pixmap.size());
    return TRUE;
}
