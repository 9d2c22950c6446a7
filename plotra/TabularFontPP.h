#pragma once
// A page of the tabular window's "Properties" sheet: one of its two fonts
// on the single-font page, under its own title ("Label Font", "Data Font"),
// with the font shown in the sample text. What is confirmed reaches the
// font, which has the window laid out again.

#include "plotra/PPFont.h"
#include "plotra/Resource.h"

namespace Plotra {

class CTabularFontPP : public CPPFont {
public:
    // `owner` remembers the page last shown; `titleId` is the page's title.
    CTabularFontPP(_IWnd* owner, IFont* font, UINT titleId) : CPPFont(IDD_PP_FONT, font, owner, titleId) {}

protected:
    void SetSampleFont(CFont* font) override { SetSampleControlFont(font); }
};

} // namespace Plotra
