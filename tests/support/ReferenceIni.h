#pragma once
// A plain private-profile writer to hold the library's writer to: it finds
// the sections and keys again from the lines before every write and copies
// lines in and out of a vector. Slow, but short enough to check by eye. It
// knows UTF-8 text only (no byte-order marks, code pages or UTF-16).

#include <optional>
#include <string>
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

} // namespace testsupport
