#pragma once
// The option table: one constant row per option, naming its file section
// and key (string-table ids), its id, its value type and its default text.
// An options object copies the rows and binds each to the member holding
// the value; every load, save and comparison walks the rows.

#include "options/OptionIds.h"
#include "platform/Types.h"

#include <string>

struct OptionEntry {
    UINT section = 0;   // string id of the section name
    UINT key = 0;       // string id of the key name
    int id = 0;         // 1 to 316; OPT_END in the end entry
    OptionType type = OptionType::None;
    void* member = nullptr; // empty in the template, set by binding
    const char* def = nullptr; // none in the end entry
};

// The 317 rows (316 options and the end entry) in file order.
const OptionEntry* GetOptionTemplate();

// The integer value of a text: an optional sign and decimal digits, 0 when
// there are none.
int OptionTextToInt(const char* text);
// The floating-point value of a text, read with a decimal point whatever the
// locale.
double OptionTextToDouble(const char* text);

// Parity codes 0 to 4 and their names in the option files.
const char* ParityName(int code); // "NOPARITY" for a code outside 0-4
int ParityCode(const std::string& name); // exact upper-case names; else 0
