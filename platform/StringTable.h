#pragma once
// String tables: texts looked up by their resource id in the current module
// (platform/ModuleState.h), then in the class library's own. Each part of
// the program registers its own table (res/strings/) on the program's module
// when it loads; a library registers its own on its module.

#include "platform/Types.h"

#include <span>
#include <string>

class AFX_MODULE_STATE;

struct StringEntry {
    UINT id;
    const char* text;
};

// The word of a string table (res/strings/*.inc): STRING_ENTRY(id, "text").
#define STRING_ENTRY(id, text) {id, text},

// Adds `entries` (a static table that outlives its use) to `module`. An id
// the module already has keeps its first text; false when any id clashed
// (each clash is kept as a start error of the module).
bool RegisterStringTable(AFX_MODULE_STATE* module, std::span<const StringEntry> entries);

// The text of a string resource; false (and the text untouched) when the id
// has no entry.
bool LoadString(UINT id, std::string& text);
// The text of a string resource, or an empty text when the id has no entry.
std::string LoadStringText(UINT id);
