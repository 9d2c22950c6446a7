#include "platform/ui/Bitmap.h"

namespace {

#include "res/bitmaps/images.inc"

struct BitmapEntry {
    UINT id;
    const char* const* xpm;
};

#define BITMAP_ENTRY(id, xpm) {id, xpm},
const BitmapEntry kBitmaps[] = {
#include "res/bitmaps/bitmaps.inc"
};
#undef BITMAP_ENTRY

} // namespace

QPixmap LoadBitmapResource(UINT id)
{
    for (const BitmapEntry& e : kBitmaps) {
        if (e.id == id)
            return QPixmap(e.xpm);
    }
    return QPixmap();
}
