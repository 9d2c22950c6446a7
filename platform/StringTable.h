#pragma once
// The program's string table: texts looked up by their resource id. The
// entries live in res/strings/, one file per part of the program.

#include "platform/Types.h"

#include <string>

// The text of a string resource; false (and the text untouched) when the id
// has no entry.
bool LoadString(UINT id, std::string& text);
// The text of a string resource, or an empty text when the id has no entry.
std::string LoadStringText(UINT id);
