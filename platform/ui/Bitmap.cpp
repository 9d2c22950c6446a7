#include "platform/ui/Bitmap.h"

namespace {

#include "res/bitmaps/images.inc"

#define BITMAP_ENTRY(id, xpm) {id, xpm},
const BitmapEntry kProgramBitmaps[] = {
#include "res/bitmaps/bitmaps.inc"
};
#undef BITMAP_ENTRY

void RegisterProgramBitmaps()
{
    static const bool registered = RegisterBitmapResources(AfxGetAppModuleState(), kProgramBitmaps);
    (void)registered;
}

// At load, so that a clash is known before the program starts.
[[maybe_unused]] const bool g_programBitmaps = (RegisterProgramBitmaps(), true);

} // namespace

bool RegisterBitmapResources(AFX_MODULE_STATE* module, std::span<const BitmapEntry> entries)
{
    bool unique = true;
    for (const BitmapEntry& e : entries)
        unique = module && module->AddResource(ResourceKind::Bitmap, e.id, {e.xpm, 1}) && unique;
    return unique;
}

QPixmap LoadBitmapResource(UINT id)
{
    RegisterProgramBitmaps();
    const auto item = AfxFindResource(ResourceKind::Bitmap, id);
    return item ? QPixmap(static_cast<const char* const*>(item->data)) : QPixmap();
}
