#pragma once
// Private-profile (INI file) functions with the Windows behaviour the option
// store and the window-state stores rely on.
//
// File form: "[section]" lines start sections; "key=value" lines inside a
// section are its entries; a line whose first non-blank character is ';' is
// a comment; other lines are kept but mean nothing. Section and key names
// compare case-insensitively (ASCII) and the first of several equal names
// counts. Blanks (space, tab) around names and values are dropped, then one
// pair of matching double or single quotes around a value. An empty key
// ("=value") is a key like any other. LF, CR LF and a lone CR each end a
// line.
//
// Texts are UTF-8. A file may also be UTF-16 with a byte-order mark (what
// Windows editors save as "Unicode"); a line that is not valid UTF-8 is read
// as Windows-1252, the code page of option files written on Windows.
//
// Writes keep every other line as it stands (comments, order, line ends,
// spelling of names), replace a value in place, add a new key after the last
// entry of its section and a new section at the end of the file. New lines
// take the line end of the file's first line (LF for a new file). A UTF-16
// file stays UTF-16 and keeps its byte-order mark, as does a UTF-8 file;
// any other file is written whole as UTF-8. The new
// file is written beside the old one and renamed over it, so a reader never
// sees half a file. Parsed files are cached by path and file identity, so
// reading many keys of one file costs one parse.
//
// All functions are safe to call from any thread.

#include "platform/Types.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Copies the value of the key (or, when the file, section or key is missing,
// the default without its trailing blanks; a null default is empty) into the
// buffer, cut to size - 1 bytes at a whole UTF-8 character, and ends it with
// a zero. Returns the number of bytes copied without the zero. A null
// section, key or file gives the default: listing names is not offered here
// (see GetPrivateProfileEntries).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer, DWORD size,
                              const char* file);

// The value of the key as an integer: an optional sign and decimal digits,
// taken modulo 2^32 (so "4294967286" and "-10" give the same bits); text
// that starts with no digit gives 0. A missing or empty value gives the
// default.
UINT GetPrivateProfileInt(const char* section, const char* key, INT def, const char* file);

// Sets the key to the value, creating the file, the section or the key as
// needed. A null value deletes the key; a null key deletes the section. Names
// are trimmed. Returns FALSE, leaving the file alone, for a null section or
// file, for a section name holding ']' or a line end, for a key holding '='
// or a line end or starting with '[' or ';', for a value holding a line end,
// and when the file cannot be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// One write of WritePrivateProfileStrings; no value deletes the key.
struct PrivateProfileWrite {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// Applies the writes in order, each as WritePrivateProfileString would, with
// one rewrite of the file, so that a whole option set costs one replacement
// instead of one per key. A write the single call would refuse is skipped
// and makes the result FALSE; the others still apply. FALSE also when the
// file cannot be written.
BOOL WritePrivateProfileStrings(const std::vector<PrivateProfileWrite>& writes, const char* file);

// The whole value of a key (no length limit), or nothing when the file,
// section or key is missing.
std::optional<std::string> GetPrivateProfileValue(const std::string& file, const std::string& section,
                                                  const std::string& key);

// The entries of a section in file order, keys as spelt in the file, values
// as a read gives them; a key repeated in the section is listed once.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileEntries(const std::string& file,
                                                                          const std::string& section);
