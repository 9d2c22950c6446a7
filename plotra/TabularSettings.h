#pragma once
// The tabular window's block of the settings stream: its version, then the
// label font's block and the data font's block (the font block of the
// chart settings stream). No window code here, so that the block can be
// fuzzed on its own.

#include "platform/Stream.h"
#include "platform/Types.h"
#include "plotra/SettingsBlocks.h"

namespace Plotra {

constexpr DWORD kTabularSettingsVersion = 1;

bool SaveTabularSettings(IStream* stream, const FontBlock& label, const FontBlock& data);
// True when the whole block came. `fontsRead` tells how many of the two
// font blocks were read whole before anything failed: those are in `label`
// (and `data`), for the window to keep.
bool LoadTabularSettings(IStream* stream, FontBlock& label, FontBlock& data, int& fontsRead);

} // namespace Plotra
