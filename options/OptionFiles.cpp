// The option files: the start-up file, "Default.ini", user and deployment
// option files, the per-user settings file, the upgrade of early option sets
// and the custom NMEA sentence file.

#include "options/Options.h"

#include "options/HprSourceCodes.h"
#include "options/OptionHost.h"
#include "platform/Ini.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"

namespace {

const char* const kSettingsSection = "Settings";
const char* const kOptionFileLoadDir = "OptionFileLoadDir";
const char* const kReprocessFileLoadDir = "ReprocessFileLoadDir";

std::string OptionFileLoadDir()
{
    return GetProfileString(kSettingsSection, kOptionFileLoadDir, GetHomeFolder());
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The folder of a chosen file up to and including its last '/', or the home
// folder for a bare name.
std::string COptions::ChooseFolderOf(const std::string& path) const
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? GetHomeFolder() : path.substr(0, slash + 1);
}

bool COptions::GetStartupConfigPath(std::string& path) const
{
    std::string name;
    std::string ext;
    if (!LoadString(IDS_STARTUP_CONFIG_NAME, name) || !LoadString(IDS_STARTUP_CONFIG_EXT, ext))
        return false;
    path = GetOptionHost().GetUserDataFolder() + name + "." + ext;
    return true;
}

void COptions::LoadStartupConfig()
{
    std::string path;
    if (!GetStartupConfigPath(path))
        return;
    m_strFileName = path;
    m_strOptionFileTitle = path;
    ReadAll(false);
    UpgradeOptionTable();
}

void COptions::SaveStartupConfig()
{
    std::string path;
    if (GetStartupConfigPath(path))
        WriteStartupConfig(path);
}

void COptions::WriteAllOptions(const std::string& progressTitle, bool onlyChanged, const OptionEntry* extra)
{
    auto progress = GetOptionHost().BeginProgress(progressTitle, 0, OPTION_TABLE_SIZE, 1);
    std::vector<PrivateProfileWrite> writes;
    writes.reserve(m_OptionTable.size() + 1);
    auto add = [&](const OptionEntry& e) {
        std::string text;
        if (GetOptionText(e, text))
            writes.push_back({LoadStringText(e.section), LoadStringText(e.key), std::move(text)});
    };
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id != OPT_END && (!onlyChanged || IsOptionChanged(e)))
            add(e);
        if (progress)
            progress->Step();
    }
    if (extra)
        add(*extra);
    // One rewrite for the whole set; a failure is not reported, as with
    // single writes.
    WritePrivateProfileStrings(writes, m_strFileName.c_str());
}

void COptions::WriteStartupConfig(const std::string& path)
{
    m_strFileName = path;
    const OptionEntry* saveOnlyChanged = FindOption(OPT_SaveOnlyChangedOptions);
    ReadOption(*saveOnlyChanged, true);
    const bool onlyChanged = SaveOnlyChangedOptions != FALSE;
    // From now on the file holds a full set: later saves write only changes.
    SaveOnlyChangedOptions = TRUE;
    WriteAllOptions("Saving startup config", onlyChanged, saveOnlyChanged);
}

void COptions::LoadDefaultIni()
{
    const std::string path = GetOptionHost().GetProgramFolder() + DEFAULT_INI_FILE;
    m_strFileName = path;
    m_strOptionFileTitle = path;
    ReadAll(true);
}

BOOL COptions::Load()
{
    OptionFileDialog dialog;
    dialog.bOpen = true;
    dialog.defaultExt = "ini";
    dialog.filter = "User Option Files (*.ini)|*.ini|Deployment Option Files (*.kso)|*.kso|All Files|*.*||";
    dialog.title = "Load Ostrel Options From File:";
    dialog.initialFolder = OptionFileLoadDir();
    std::string path;
    if (!GetOptionHost().ChooseFile(dialog, path))
        return FALSE;

    const std::string folder = ChooseFolderOf(path);
    if (folder != dialog.initialFolder)
        ::WriteProfileString(kSettingsSection, kOptionFileLoadDir, folder);
    m_strOptionFileTitle = FileNameOf(path);
    m_strFileName = path;
    ReadAll(true);
    UpgradeOptionTable();
    return TRUE;
}

BOOL COptions::SaveAs()
{
    OptionFileDialog dialog;
    dialog.bOpen = false;
    dialog.defaultExt = "ini";
    dialog.filter = "User Option Files (*.ini)|*.ini|All Files|*.*||";
    dialog.title = "Save Ostrel Settings To File (" + m_strOptionFileTitle + "):";
    dialog.initialFolder = OptionFileLoadDir();
    std::string path;
    if (!GetOptionHost().ChooseFile(dialog, path))
        return FALSE;

    const std::string folder = ChooseFolderOf(path);
    if (folder != dialog.initialFolder)
        ::WriteProfileString(kSettingsSection, kOptionFileLoadDir, folder);
    m_strFileName = path;
    WriteAllOptions("Saving startup config", false);
    return TRUE;
}

void COptions::SaveDeploymentFile(const std::string& path)
{
    m_strFileName = path;
    WriteAllOptions("Saving KSO/KSP file", false);
}

bool COptions::OpenDeploymentForReprocessing(std::string& folder)
{
    const std::string previousFile = m_strFileName;
    m_strFileName = GetOptionHost().GetUserDataFolder() + USER_SETTINGS_FILE;
    OptionFileDialog dialog;
    dialog.bOpen = true;
    dialog.defaultExt = "kso";
    dialog.filter = "Ostrel Deployment Files (*.kso, *.ksp)|*.kso;*.ksp||";
    dialog.title = "Select deployment to open for reprocessing:";
    dialog.initialFolder = ReadString(kSettingsSection, kReprocessFileLoadDir, OptionFileLoadDir());
    std::string path;
    if (!GetOptionHost().ChooseFile(dialog, path)) {
        // Cancelled: later writes must not land in the settings file.
        m_strFileName = previousFile;
        return false;
    }

    const std::string chosenFolder = ChooseFolderOf(path);
    if (chosenFolder != dialog.initialFolder)
        WriteString(kSettingsSection, kReprocessFileLoadDir, chosenFolder);
    folder = chosenFolder;
    m_strFileName = path;
    ReadAll(true);
    UpgradeOptionTable();
    return true;
}

// True when the current file holds a key of any option section. A missing
// file, or one holding only window states, is no early option set.
bool COptions::FileHoldsOptions() const
{
    for (UINT section = IDS_SEC_FIRST; section <= IDS_SEC_LAST; ++section)
        if (!GetPrivateProfileEntries(m_strFileName, LoadStringText(section)).empty())
            return true;
    return false;
}

void COptions::UpgradeOptionTable()
{
    // The file's own version key decides: a version an earlier layer (such
    // as "Default.ini") left in the member says nothing about this file.
    if (!FileHoldsOptions())
        return;
    const OptionEntry* entry = FindOption(OPT_OptionTableVersion);
    const int fileVersion = ReadInt(LoadStringText(entry->section), LoadStringText(entry->key), 0);
    if (fileVersion == 1) {
        OptionTableVersion = 1;
        return;
    }
    if (fileVersion < 1) {
        UpgradeNmeaSources();
        UpgradeTransformOptions();
    }
    OptionTableVersion = 1;
    OstrelVersion = GetOptionHost().GetVersion();
}

void COptions::UpgradeNmeaSources()
{
    // Early sets knew NMEA port 1 for navigation and port 2 for heading,
    // pitch and roll.
    Nmea3ComEnable = FALSE;
    EnableGGABackupSource = FALSE;
    EnableTVGBackupSource = FALSE;
    EnableBackupHeadingSource = FALSE;
    EnableBackupTiltSource = FALSE;
    if (NmeaNavComEnable) {
        EnableGGASource = TRUE;
        EnableVTGSource = TRUE;
        NmeaPortForGGASource = 1;
        NmeaPortForVTGSource = 1;
        const int attitudePort = NmeaRPHComEnable ? 2 : 1;
        NMEAPortForHeadingSource = attitudePort;
        NMEAPortForTiltSource = attitudePort;
    } else {
        EnableGGASource = FALSE;
        EnableVTGSource = FALSE;
    }
}

void COptions::UpgradeTransformOptions()
{
    const bool tiltHeadingCorrection = EnableTiltAlignmentErrorCorrection && TiltAlignmentHeadingCorr != 0.0;
    if (tiltHeadingCorrection) {
        AlignmentOffsetEA = TiltAlignmentHeadingCorr;
        EAOptionSource = TRUE;
    } else if (EnableHeadingCorrections && AlignmentOffsetEA != 0.0) {
        EAOptionSource = TRUE;
    } else {
        EAOptionSource = FALSE;
    }
    if (!EnableTiltAlignmentErrorCorrection) {
        TiltAlignmentPitchCorr = 0.0;
        TiltAlignmentRollCorr = 0.0;
    }
    if (!EnableHeadingCorrections)
        MagneticOffsetEV = 0.0;
    if (HeadingSource == HEADING_ADCP_COMPASS)
        HeadingSource = HEADING_GYRO;
    TiltSource = tiltHeadingCorrection ? TILT_GYRO : TILT_ADCP_SENSOR;
    ConvertedFromEarlyVersion = 1;
}

bool COptions::LoadCustomNmea()
{
    constexpr int kCustomHeading = 11;
    constexpr int kCustomTilt = 10;
    if (HeadingSource != kCustomHeading && BackupHeadingSource != kCustomHeading && TiltSource != kCustomTilt &&
        BackupTiltSource != kCustomTilt)
        return true;

    const std::string path = CustomNMEAFileLocation + "/" + CUSTOM_NMEA_FILE;
    // Read on the GUI thread by Go and by the options' OK: a pipe or a
    // folder there is an invalid path, not a wait or an empty file.
    const UniqueFile file = OpenRegularFileForReading(path);
    if (!file) {
        AfxMessageBox(LoadStringText(IDS_CUSTOM_NMEA_PATH_INVALID));
        return false;
    }
    ReadCustomNmeaFile(file.get());
    if (m_CustomNmeaList.empty()) {
        AfxMessageBox(LoadStringText(IDS_CUSTOM_NMEA_FILE_EMPTY));
        return false;
    }
    return true;
}

void COptions::ReadCustomNmeaFile(std::FILE* file)
{
    // A definition line holds at most this many characters; the rest of a
    // longer line is dropped.
    constexpr size_t kMaxLine = 254;
    m_CustomNmeaList.clear();
    std::string line;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ParseCustomNmea(line);
            line.clear();
        } else if (line.size() < kMaxLine + 1) {
            // One character past the limit is kept so that a CR before the
            // line feed can still be dropped.
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r')
            line.pop_back();
        ParseCustomNmea(line);
    }
}

void COptions::ParseCustomNmea(std::string_view line)
{
    if (line.size() > 254)
        line = line.substr(0, 254);
    CustomNmea def;
    int field = 0;
    size_t comma = line.find(',');
    // The name follows the leading character; a line that begins with the
    // comma has none.
    if (comma != std::string_view::npos && comma >= 1)
        def.m_strName = std::string(line.substr(1, comma - 1));
    while (comma != std::string_view::npos) {
        ++field;
        const size_t next = line.find(',', comma + 1);
        const std::string_view text =
            line.substr(comma + 1, next == std::string_view::npos ? std::string_view::npos : next - comma - 1);
        if (text == "H")
            def.m_nHeadingField = field;
        else if (text == "P")
            def.m_nPitchField = field;
        else if (text == "R")
            def.m_nRollField = field;
        comma = next;
    }
    m_CustomNmeaList.push_back(std::move(def));
}
