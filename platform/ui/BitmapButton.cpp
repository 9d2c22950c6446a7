#include "platform/ui/BitmapButton.h"

#include "platform/ui/Bitmap.h"

#include <QIcon>
#include <QPushButton>

BOOL CBitmap::LoadBitmap(UINT resourceId)
{
    m_pixmap = LoadBitmapResource(resourceId);
    return IsLoaded();
}

BOOL SetButtonImage(QWidget* button, UINT imageType, const CBitmap& bitmap)
{
    auto* push = qobject_cast<QPushButton*>(button);
    if (!push || imageType != IMAGE_BITMAP || !bitmap.IsLoaded())
        return FALSE;
    if (!push->text().isEmpty())
        push->setAccessibleName(push->text());
    push->setText(QString());
    push->setIcon(QIcon(bitmap.GetPixmap()));
    push->setIconSize(bitmap.GetPixmap().size());
    return TRUE;
}
