#pragma once
// Bitmap resources (res/bitmaps/), by id.

#include "platform/Types.h"

#include <QPixmap>

// The bitmap of resource `id`; a null pixmap when there is none.
QPixmap LoadBitmapResource(UINT id);
