#pragma once
// Bitmap resources by id, from the current module (each part of the program
// registers its own, res/bitmaps/).

#include "platform/ModuleState.h"
#include "platform/Types.h"

#include <QPixmap>

#include <span>

// One bitmap of a table: its id and its XPM image.
struct BitmapEntry {
    UINT id;
    const char* const* xpm;
};

// The word of a bitmap table (res/bitmaps/*.inc): BITMAP_ENTRY(id, XPM array).
#define BITMAP_ENTRY(id, xpm) {id, xpm},

// Adds `entries` (a static table that outlives its use) to `module`. An id
// the module already has keeps its first image; false when any clashed (each
// clash is kept as a start error of the module).
bool RegisterBitmapResources(AFX_MODULE_STATE* module, std::span<const BitmapEntry> entries);

// The bitmap of resource `id`; a null pixmap when there is none.
QPixmap LoadBitmapResource(UINT id);
