#include "options/OptionPages.h"

namespace {

void EndInSeparator(std::string& path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
}

} // namespace

std::string CRecSetup::GetFileRecordPath()
{
    EndInSeparator(FileRecordPath);
    return FileRecordPath;
}

std::string CRecSetup::GetFileRecordBackupPath()
{
    EndInSeparator(FileRecordBackupPath);
    return FileRecordBackupPath;
}

void CRecSetup::SetFileRecordPath(const std::string& path)
{
    FileRecordPath = path;
    EndInSeparator(FileRecordPath);
}

const char* CVelRefPP::GetRefVelSelectText() const
{
    static const char* const kTexts[] = {"None",     "Delta pos", "Speed",      "Spd/dir md gd",
                                         "Bot Trk", "Water Trk", "Water layer"};
    return RefVelSelect >= 0 && RefVelSelect <= 6 ? kTexts[RefVelSelect] : "Not Init";
}

int ShipTrackSettings::TrackUnit(int track) const
{
    constexpr int kDegrees = 4;
    if ((track == 1 && ShipTrack1Source == 0 && ShipTrack1DisplaySelect == 0) ||
        (track == 2 && ShipTrack2Source == 0 && ShipTrack2DisplaySelect == 0))
        return kDegrees;
    // The page lists miles before feet; the display units have them the
    // other way round.
    switch (ShipTrackDistanceUnit) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return kDegrees;
    }
}

void CShipTrackPP::ApplySettings()
{
    m_Applied.ShipTrack1Source = ShipTrack1Source;
    m_Applied.ShipTrack2Source = ShipTrack2Source;
    m_Applied.ShipTrack1DisplaySelect = ShipTrack1DisplaySelect;
    m_Applied.ShipTrack2DisplaySelect = ShipTrack2DisplaySelect;
    m_Applied.ShipTrackDistanceUnit = ShipTrackDistanceUnit;
}
