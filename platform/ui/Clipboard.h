#pragma once
// The clipboard: copies of a picture or of a text, for other programs to
// paste. Each call replaces what the clipboard held.

#include "platform/Types.h"

#include <string>
#include <string_view>

class QImage;

// UTF-8 text, kept as given (line ends included). FALSE when there is no
// clipboard.
BOOL SetClipboardText(std::string_view text);
// FALSE, and the clipboard unchanged, for a null image or no clipboard.
BOOL SetClipboardImage(const QImage& image);
