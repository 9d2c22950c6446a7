/*
 * Normalises and checks the recording settings and turns stored selection codes into display units
 * and text. The folder getters, the setter and ValidatePage all pass through one helper that ends
 * a path in '/', and they write the result back to the page's member. ValidatePage stops at its
 * first problem, while FixDeploymentName and IsReadableDeploymentName are left for the caller to
 * run. The ship-track part answers for the page's current values or for the copy that
 * ApplySettings last took.
 */
#include "options/OptionPages.h"

#include "core/DeployFileName.h"
#include "core/Unit.h"
#include "options/OptionIds.h"
#include "options/OptionValidation.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <filesystem>
#include <system_error>

namespace {

// Turns "/data" into "/data/" and leaves "/data/" alone, but an empty path becomes "/", so a
// caller that minds must test for empty first.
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

namespace {

// An empty folder is refused as it stands: with its separator it would name
// the root folder, where nobody records.
bool IsRecordingFolder(std::string& path)
{
    if (path.empty())
        return false;
    EndInSeparator(path);
    std::error_code error;
    // With the error code a missing or unreachable folder gives false instead of an exception.
    return std::filesystem::is_directory(path, error);
}

bool RefuseFolder(const std::string& path)
{
    AfxMessageBox(LoadStringWithArgument(IDS_VALIDATE_INVALID_RECORDING_PATH, path), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace

// Refuses ".." anywhere, so "a..b" fails too; an empty name passes.
bool CRecSetup::IsSafeDeploymentName(std::string_view name)
{
    if (name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters, so UTF-8 names need this cast.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// Builds four sample paths, one per naming type with and without a stamp, and parses each back.
// Folder, extension and numbers are mere samples; one mismatch in type, name or stamp refuses the
// name.
bool CRecSetup::IsReadableDeploymentName(const std::string& name)
{
    for (const int type : {DEPLOY_NAME_COLLECT, DEPLOY_NAME_REPROCESS}) {
        for (const bool stamped : {false, true}) {
            DeployFileNameParts parts;
            parts.directory = "/data/";
            parts.name = name;
            parts.namingType = type;
            parts.useDate = stamped ? 1 : 0;
            parts.dateStamp = stamped ? "_20240305T140233_" : "";
            parts.extension = "KSO";
            parts.deploymentNumber = 1;
            parts.reprocessNumber = 1;
            DeployFileNameParts back;
            back.fullPath = CDeployFileName(parts).BuildFullPath();
            if (!CDeployFileName::ParseFullPath(back) || back.namingType != type || back.name != name ||
                back.dateStamp != parts.dateStamp)
                return false;
        }
    }
    return true;
}

bool CRecSetup::ValidatePage()
{
    if (!IsSafeDeploymentName(DeploymentName)) {
        AfxMessageBox(LoadStringWithArgument(IDS_VALIDATE_DEPLOYMENT_NAME, DeploymentName), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!IsRecordingFolder(FileRecordPath))
        return RefuseFolder(FileRecordPath);
    if (EnableDualRecordDir != TRUE)
        return true;
    if (!IsRecordingFolder(FileRecordBackupPath))
        return RefuseFolder(FileRecordBackupPath);
    // The same folder may be reached under two names (a link, "a/../a").
    std::error_code error;
    // Asks the file system rather than comparing text. On an error it gives false, and the folders
    // count as different.
    if (std::filesystem::equivalent(FileRecordPath, FileRecordBackupPath, error)) {
        AfxMessageBox(LoadStringText(IDS_VALIDATE_SAME_RECORDING_PATH), MB_OK);
        return false;
    }
    return true;
}

void CRecSetup::FixDeploymentName()
{
    // The length test keeps n - 4 in range. "Leg001_" becomes "Leg001__"; a second call finds '_'
    // before the last character and changes nothing, so repeated validation is harmless.
    const size_t n = DeploymentName.size();
    if (n <= 3)
        return;
    auto digit = [&](size_t i) { return DeploymentName[i] >= '0' && DeploymentName[i] <= '9'; };
    if (DeploymentName[n - 1] == '_' && digit(n - 2) && digit(n - 3) && digit(n - 4))
        DeploymentName += '_';
}

const char* CVelRefPP::GetRefVelSelectText() const
{
    static const char* const kTexts[] = {"None",     "Delta pos", "Speed",      "Spd/dir md gd",
                                         "Bot Trk", "Water Trk", "Water layer"};
    return RefVelSelect >= REF_VEL_NONE && RefVelSelect <= REF_VEL_WATER_LAYER ? kTexts[RefVelSelect] : "Not Init";
}

int ShipTrackSettings::TrackUnit(int track) const
{
    // A navigation track shown as latitude and longitude is in degrees whatever distance unit is
    // selected.
    if ((track == 1 && ShipTrack1Source == SHIP_TRACK_NAV && ShipTrack1DisplaySelect == SHIP_TRACK_LAT_LON) ||
        (track == 2 && ShipTrack2Source == SHIP_TRACK_NAV && ShipTrack2DisplaySelect == SHIP_TRACK_LAT_LON))
        return DISTANCE_UNIT_DEG;
    // The page lists miles before feet; the display units have them the
    // other way round.
    switch (ShipTrackDistanceUnit) {
    case SHIP_TRACK_UNIT_KM:
        return DISTANCE_UNIT_KM;
    case SHIP_TRACK_UNIT_M:
        return DISTANCE_UNIT_M;
    // Selection 2 (miles) gives display unit 3 and selection 3 (feet) gives 2, so the code cannot
    // be passed through unchanged.
    case SHIP_TRACK_UNIT_MI:
        return DISTANCE_UNIT_MI;
    case SHIP_TRACK_UNIT_FT:
        return DISTANCE_UNIT_FT;
    default:
        return DISTANCE_UNIT_DEG;
    }
}

// Copies just the five fields TrackUnit reads, so GetAppliedTrackUnit keeps its answer while the
// page is edited. A new field used by TrackUnit must be added here.
void CShipTrackPP::ApplySettings()
{
    m_Applied.ShipTrack1Source = ShipTrack1Source;
    m_Applied.ShipTrack2Source = ShipTrack2Source;
    m_Applied.ShipTrack1DisplaySelect = ShipTrack1DisplaySelect;
    m_Applied.ShipTrack2DisplaySelect = ShipTrack2DisplaySelect;
    m_Applied.ShipTrackDistanceUnit = ShipTrackDistanceUnit;
}
