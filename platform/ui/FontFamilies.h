#pragma once
// The font families of the system, as a font chooser lists them: each
// family once, scalable ones marked with TRUETYPE_FONTTYPE, and the face
// names that the system maps onto a scalable family of another name (the
// metric-compatible stand-ins of "Arial" and the like).

#include "platform/Types.h"
#include "platform/ui/DC.h"

#include <functional>
#include <string>

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

// Called once per family with its face name in lfFaceName; a result of 0
// ends the enumeration.
using FontFamilyProc = std::function<int(const LOGFONT& font, DWORD fontType)>;

// The families of `filter`'s character set (ANSI: those that write Latin
// text; DEFAULT_CHARSET: all) whose face name is lfFaceName, or every family
// when that is empty. Returns the last result of `proc` (1 when it was never
// called). `dc` may be null: the families are the system's, whatever the
// context.
int EnumFontFamiliesEx(CDC* dc, const LOGFONT* filter, const FontFamilyProc& proc);

// Whether text asked for in `face` comes out in a scalable font: the face
// is a scalable family itself, or the system substitutes one for it that is
// not merely its fallback for names it does not know.
bool IsFaceResolvedToScalableFont(const std::string& face);
