// Arbitrary bytes as the tabular window's settings block, read through the
// charting library's block reader (the window itself needs Qt, which the
// fuzz build has not): every read stays inside the stream and ends; the
// fonts read before a failure are whole, with a terminated face name; and
// a block that loaded saves and loads back to the same bytes.

#include "fuzz/FuzzChecks.h"
#include "plotra/TabularSettings.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace {

using fuzzcheck::Require;
using namespace Plotra;

void CheckFont(const FontBlock& font) { Require(std::memchr(font.logFont.lfFaceName, '\0', LF_FACESIZE) != nullptr); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMemoryStream stream(std::span<const BYTE>(data, size));
    FontBlock label, dataFont;
    int fontsRead = -1;
    const bool loaded = LoadTabularSettings(&stream, label, dataFont, fontsRead);
    Require(stream.Position() <= size);
    Require(fontsRead >= 0 && fontsRead <= 2);
    Require(loaded == (fontsRead == 2));
    CheckFont(label);
    CheckFont(dataFont);
    if (!loaded)
        return 0;
    CMemoryStream saved;
    Require(SaveTabularSettings(&saved, label, dataFont));
    Require(saved.Bytes().size() == stream.Position());
    CMemoryStream again(saved.Bytes());
    FontBlock label2, data2;
    int read2 = 0;
    Require(LoadTabularSettings(&again, label2, data2, read2));
    CMemoryStream resaved;
    Require(SaveTabularSettings(&resaved, label2, data2));
    Require(resaved.Bytes() == saved.Bytes());
    return 0;
}
