#pragma once
// A plain private-profile writer and reader to hold the library to, short
// enough to check by eye. The writer finds the sections and keys again from
// the lines before every write and copies lines in and out of a vector; it
// knows UTF-8 text only (no byte-order marks, code pages or UTF-16). The
// reader takes a file's bytes in every form the library reads.

#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct ReferenceIniWrite {
    std::string section;
    std::optional<std::string> key;   // none: the section goes
    std::optional<std::string> value; // none: the key goes
};

struct ReferenceIniResult {
    std::string text;
    bool changed = false; // some write changed the lines
    bool accepted = true; // no write was refused
};

// The file's text after the writes, applied in order as one batch: new lines
// take the line end of the text as it was before the first write.
ReferenceIniResult ApplyReferenceIniWrites(const std::string& text, const std::vector<ReferenceIniWrite>& writes);

using ReferenceIniEntries = std::vector<std::pair<std::string, std::string>>;

// What the rules of the form read from a file's bytes:
// - the text: UTF-16 (either byte order) after its byte-order mark, UTF-8
//   after its mark, else bytes whose lines each are UTF-8 when they are valid
//   UTF-8 and Windows-1252 when not; all is read as UTF-8;
// - lines end at LF, CR LF or a lone CR;
// - a line whose first non-blank character is '[' starts a section named by
//   the text up to ']', blanks dropped; a line whose first non-blank
//   character is ';' is a comment; a line with '=' in a section is an entry,
//   its key the text before the first '=', its value the text after it,
//   blanks dropped and then one pair of matching quotes; other lines mean
//   nothing;
// - names compare without the case of ASCII letters, and of several equal
//   names the first counts: the first section of a name, the first entry of
//   a key in it.
// Blanks are spaces and tabs.
class ReferenceIniReader {
public:
    explicit ReferenceIniReader(std::string_view bytes);
    // The file's bytes; a missing file reads as an empty one.
    static ReferenceIniReader FromFile(const std::string& path);

    // Names given to a read lose their blanks first, as in the library's
    // calls. Nothing when the section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The first entry of each key, in file order, keys as spelt in the file.
    ReferenceIniEntries Entries(std::string_view section) const;
    // The first section of each name, in file order, as spelt in the file.
    std::vector<std::string> SectionNames() const;

    // What GetPrivateProfileString copies into a buffer of `size` bytes: the
    // value, or the default without its trailing blanks (a null default is
    // empty), cut to size - 1 bytes at a whole UTF-8 character.
    std::string BufferText(std::string_view section, std::string_view key, const char* def, std::size_t size) const;
    // What GetPrivateProfileInt gives: an optional sign and decimal digits
    // modulo 2^32, 0 for a value that starts with neither; the default for a
    // missing or empty value.
    UINT Integer(std::string_view section, std::string_view key, INT def) const;

private:
    struct Section {
        std::string name;
        ReferenceIniEntries entries;
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> m_sections;
};

// The value a read gives for the text after a line's '='.
std::string ReferenceIniValue(std::string_view text);

} // namespace testsupport
