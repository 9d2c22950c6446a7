/*
 * Writes and reads version, label font and data font in one fixed order, stopping at the first
 * failure.
 */
#include "plotra/TabularSettings.h"

namespace Plotra {

bool SaveTabularSettings(IStream* stream, const FontBlock& label, const FontBlock& data)
{
    return SaveVersion(stream, kTabularSettingsVersion) && SaveFontBlock(stream, label) && SaveFontBlock(stream, data);
}

bool LoadTabularSettings(IStream* stream, FontBlock& label, FontBlock& data, int& fontsRead)
{
    fontsRead = 0;
    if (!LoadVersion(stream, kTabularSettingsVersion) || !LoadFontBlock(stream, label))
        return false;
    // Counted at once, so a later failure still reports the label.
    fontsRead = 1;
    if (!LoadFontBlock(stream, data))
        return false;
    fontsRead = 2;
    return true;
}

} // namespace Plotra
