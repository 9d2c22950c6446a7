#pragma once
// Bitmap objects of the resources (res/bitmaps/) and push buttons that show
// one in place of their text.

#include "platform/Types.h"

#include <QPixmap>

class QWidget;

// The image kind of BM_SETIMAGE.
constexpr UINT IMAGE_BITMAP = 0;

class CBitmap {
public:
    // FALSE, and nothing loaded, when the resource does not exist.
    BOOL LoadBitmap(UINT resourceId);
    void DeleteObject() { m_pixmap = QPixmap(); }
    BOOL IsLoaded() const { return m_pixmap.isNull() ? FALSE : TRUE; }
    const QPixmap& GetPixmap() const { return m_pixmap; }
    SIZE GetSize() const { return SIZE{m_pixmap.width(), m_pixmap.height()}; }

private:
    QPixmap m_pixmap;
};

// The button shows the bitmap centred instead of its text (the text stays
// as the button's accessible name); FALSE when `button` is no push button
// or the bitmap is empty.
BOOL SetButtonImage(QWidget* button, UINT imageType, const CBitmap& bitmap);
