/*
 * Stores XPM images in a module's resources by id and builds a pixmap from them on request.
 */
#include "platform/ui/Bitmap.h"

bool RegisterBitmapResources(AFX_MODULE_STATE* module, std::span<const BitmapEntry> entries)
{
    bool unique = true;
    // AddResource comes before `unique`, so a clash does not skip later entries.
    for (const BitmapEntry& e : entries)
        unique = module && module->AddResource(ResourceKind::Bitmap, e.id, {e.xpm, 1}) && unique;
    return unique;
}

QPixmap LoadBitmapResource(UINT id)
{
    const auto item = AfxFindResource(ResourceKind::Bitmap, id);
    return item ? QPixmap(static_cast<const char* const*>(item->data)) : QPixmap();
}
