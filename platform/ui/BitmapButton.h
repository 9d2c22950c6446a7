#pragma once
// Push buttons that show a bitmap of the resources (`CBitmap::LoadBitmap`)
// in place of their text.

#include "platform/Types.h"
#include "platform/ui/DC.h"

class QWidget;

// The image kind of BM_SETIMAGE.
constexpr UINT IMAGE_BITMAP = 0;

// The button shows the bitmap centred instead of its text (the text stays
// as the button's accessible name); FALSE when `button` is no push button
// or the bitmap is empty.
BOOL SetButtonImage(QWidget* button, UINT imageType, const CBitmap& bitmap);
