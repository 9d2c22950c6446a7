#pragma once
// The program's whole configuration: 316 options, each a plain member
// reached under its own name (opts.AdcpComBaudRate, opts.RefVelUnitVel),
// most of them held by the page object that edits it (opts.m_CommPP,
// opts.m_ShipTrackPP...). The bound option table describes every option, so
// that loading, saving and comparing walk one table and name no option.
//
// Options are written on the GUI thread only; worker threads read the
// members directly, without a lock.

#include "options/CommPP2.h"
#include "options/Conf.h"
#include "options/OptionIds.h"
#include "options/OptionPages.h"
#include "options/OptionTable.h"
#include "options/OptionValidation.h"
#include "platform/Types.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The hints of the document's UpdateAllViews.
enum ViewUpdateHint : LPARAM {
    HINT_REDRAW = 0,               // redraw with the current data
    HINT_INITIAL_UPDATE = 1,
    HINT_UNITS_CHANGED = 2,        // display units changed
    HINT_SHIP_TRACK_OPTIONS = 3,   // ship-track options changed
    HINT_REF_DEPTH_UNIT = 4,       // reference page: only the depth unit changed
    HINT_REF_VELOCITY = 5,         // reference page: reference or velocity unit changed
    HINT_REF_OTHER = 6,            // reference page: neither
    HINT_DISPLAYS_STARTED = 7,     // display feeds started
    HINT_PLAYBACK_REPOSITIONED = 8 // playback file opened or repositioned
};

// What the options need of the document that owns them. The display
// services are what the "Display Options" pages do to the document's views;
// an owner without views has none of them.
class IOptionOwner {
public:
    virtual ~IOptionOwner() = default;
    virtual bool IsReprocessing() const = 0;

    // A ship-track view has plotted data that a change of its options erases.
    virtual bool IsShipTrackShown() const { return false; }
    // The profile charts' scales from the units the Reference page had when
    // it opened (CVelRefPP's m_nPrevVelUnit, m_nPrevDepthUnit) to these.
    virtual void ConvertDisplayScales(int /*velocityUnit*/, int /*depthUnit*/) {}
    virtual void SetDisplayUnits(int /*velocityUnit*/, int /*depthUnit*/) {}
    // Every view of the document updates with the hint.
    virtual void UpdateViews(ViewUpdateHint /*hint*/) {}
};

// One custom heading, pitch and roll sentence: the name and the numbers of
// the fields (counted from 1 after the name) holding each value, 0 for none.
struct CustomNmea {
    std::string m_strName;
    int m_nHeadingField = 0;
    int m_nPitchField = 0;
    int m_nRollField = 0;
};

// One option's value, in the field of its member's type: read from a file
// before it is stored, or saved before an edit.
struct OptionValue {
    int i = 0;
    UINT u = 0;
    bool b = false;
    BYTE by = 0;
    double d = 0.0;
    std::string s;
};

// What the "Program Options" sheet keeps between showings; the GUI builds
// the sheet on it.
struct COptionsSheetState {
    // An OptionSheetPage: the page the sheet opens on.
    int m_nStartPage = 0;
    BOOL m_bHelp = FALSE;
    void SetActivePage(int index) { m_nStartPage = index; }
};

class COptions : public CConf {
public:
    // Every option at its built-in default; nothing is read from a file.
    explicit COptions(IOptionOwner* owner = nullptr);
    ~COptions() override;
    // The table points into the object, so it cannot be copied.
    COptions(const COptions&) = delete;
    COptions& operator=(const COptions&) = delete;

    // --- The table ---
    void BindOptionTable();
    // 317 entries: the 316 options in file order and the end entry.
    const std::vector<OptionEntry>& GetOptionTable() const { return m_OptionTable; }
    const OptionEntry* FindOption(int id) const;
    // By section and key names as a file spells them (case-insensitive).
    const OptionEntry* FindOption(const std::string& section, const std::string& key) const;

    void LoadDefaults();
    // Reads one option from the current file. A missing key gives the
    // built-in default with the flag set, else leaves the member unchanged.
    void ReadOption(const OptionEntry& entry, bool useBuiltInDefaults);
    void ReadAll(bool useBuiltInDefaults);
    void WriteOption(const OptionEntry& entry);
    // The text a save writes for the option; false when nothing is written
    // (an empty text, an empty version).
    bool GetOptionText(const OptionEntry& entry, std::string& text) const;
    // True when the member differs from what the current file holds (a
    // missing key holds the built-in default).
    bool IsOptionChanged(const OptionEntry& entry);

    // --- Values other code asks for ---
    std::string GetAdcpConfigFilename() const { return AdcpConfigFilename; }
    std::string GetAdcpIpAddy() const { return AdcpIpAddy; }
    std::string GetAdcpComPortName() const { return AdcpComPortName; }
    std::string GetBinaryEnsOutAsciiIp() const { return m_CommPP.GetBinaryEnsOutAsciiIp(); }
    std::string GetAsciiEnsembleOutputComPortName() const { return AsciiEnsembleOutputComPortName; }
    std::string GetCustomNmeaFileLocation() const { return CustomNMEAFileLocation; }
    // The recording folders, ending in '/'.
    std::string GetFileRecordPath() { return m_RecSetup.GetFileRecordPath(); }
    std::string GetFileRecordBackupPath() { return m_RecSetup.GetFileRecordBackupPath(); }

    // The serial input of the channel is enabled on a port that is present.
    bool IsAdcpComPortValid() const;
    bool IsNmeaNavComPortValid() const;
    bool IsNmeaRphComPortValid() const;
    bool IsNmea3ComPortValid() const;

    // What NMEA port 1, 2 or 3 must deliver for the selected sources:
    // 0 nothing, 1 NMEA sentences and Simrad records, 2 NMEA only, 3 Simrad only.
    int GetNmeaPortDataType(int port) const;
    // Copies the owner's reprocessing flag into the pages that depend on it.
    void UpdateReprocessMode();

    // --- Option files ---
    // The start-up file: the per-user data folder + "OstrelAutoConfig.INI".
    bool GetStartupConfigPath(std::string& path) const;
    void LoadStartupConfig();
    void SaveStartupConfig();
    // Every option the first time, afterwards only those that differ.
    void WriteStartupConfig(const std::string& path);
    // "Default.ini" in the program folder, built-in defaults for its gaps.
    void LoadDefaultIni();
    // Options > Load and Options > Save As through the host's file dialog;
    // true when a file was chosen and read or written.
    BOOL Load() override;
    BOOL SaveAs() override;
    void SetFileName(const std::string& path) { m_strFileName = path; }
    void SaveDeploymentFile(const std::string& path);
    // Asks for a deployment option file and reads it; the folder of the
    // chosen file (ending in '/') comes back.
    bool OpenDeploymentForReprocessing(std::string& folder);

    // Conversion of option sets written by early versions.
    void UpgradeOptionTable();
    void UpgradeNmeaSources();
    void UpgradeTransformOptions();

    // The custom NMEA sentences, read when a custom heading or tilt source
    // is selected; false (after its message) when the file is missing or
    // holds no definition.
    bool LoadCustomNmea();
    void ReadCustomNmeaFile(std::FILE* file);
    void ParseCustomNmea(std::string_view line);

    // --- Validation (the "Program Options" sheet's OK and the start of a run) ---
    // True when the options are consistent. Else the first problem found is
    // shown in a message box, the page holding it is stored in failedPage
    // (when given) and the result is false. In a collection the deployment
    // name may be corrected (FixDeploymentName).
    bool Validate(OptionSheetPage* failedPage = nullptr);
    // The source is off (enable clear) or NMEA port 1, 2 or 3 can deliver
    // its data.
    bool CheckNmeaComPorts(BOOL enable, int port) const;
    // No command file is used, or it can be read and has no line too long
    // for the ADCP set-up to send.
    bool CheckCommandFile() const;
    // The checks of the transformation and the recording page, both asked.
    bool ValidatePages(OptionSheetPage* failedPage = nullptr);
    // Both averaging intervals are longer than 0 seconds.
    bool CheckAveragingIntervals() const;
    // At Go, before the checks: the recording folder and, with dual
    // recording, its backup are created when they are the built-in default
    // and missing, as on a new account. A folder the user chose never is.
    void CreateMissingDefaultRecordingFolders();

    // --- Snapshot (every option of the table, around an edit) ---
    void TakeSnapshot();
    // Puts every saved value back and empties the snapshot.
    void RestoreSnapshot();
    // Empties the snapshot and keeps the current values.
    void FreeSnapshot();
    bool HasSnapshot() const { return !m_SnapshotList.empty(); }

    // --- The sheets (shown through the installed IOptionSheetWindows) ---
    // "Program Options", modal, until the options pass validation (true,
    // the start-up file saved) or the user cancels (false, every option
    // back to its value before the edit). In reprocessing the
    // communication, ADCP setup and simulation inputs pages are read-only.
    bool Edit();
    // "Program Options" as a modeless view with every page read-only; a
    // view already open is replaced.
    void ShowOptionsView();
    void CloseOptionsView();
    bool IsOptionsViewOpen() const;
    // "Display Options", modal; its pages store their values themselves.
    void EditDisplayOptions(int dataKindCode);

    // The per-user settings file (the last reprocessing folder).
    static constexpr const char* USER_SETTINGS_FILE = "Ostrel.ini";
    static constexpr const char* DEFAULT_INI_FILE = "Default.ini";
    static constexpr const char* CUSTOM_NMEA_FILE = "CustomNmea.txt";

    // --- Members ---
    std::vector<OptionEntry> m_OptionTable;
    int m_nOptionCount = OPTION_TABLE_SIZE;
    BOOL m_bOptionsModified = FALSE; // OK in the "Program Options" sheet
    // The file name last chosen in the load dialog, or the full path of the
    // start-up file or "Default.ini" when one of those was read last.
    std::string m_strOptionFileTitle;
    COptionsSheetState m_OptionsSheet;
    IOptionOwner* m_pOwnerDocument = nullptr;

    CCommPP2 m_CommPP;
    CAdcpSetupPP m_AdcpSetupPP;
    CRecSetup m_RecSetup;
    CNavPP m_NavPP;
    CXformPP m_XformPP;
    CAveragePP m_AveragePP;
    CScreenPP m_ScreenPP;
    CUserExitPP m_UserExitPP;
    CFakeDataPP m_FakeDataPP;
    CVelRefPP m_VelRefPP;
    CShipTrackPP m_ShipTrackPP;
    CXformPP m_XformPP2; // only its two second-band options are bound

    std::vector<CustomNmea> m_CustomNmeaList;
    // One value per option of the table, in table order, while an edit runs.
    std::vector<OptionValue> m_SnapshotList;

    // Set when the loaded set was converted from an early version; not an
    // option, never saved.
    int ConvertedFromEarlyVersion = 0;

    // The options under their own names: COptions' own options as members,
    // the pages' options as references to the page members.
#define OPTION_OWN(section, id, type, def, T, name) T name{};
#define OPTION_PAGE(section, id, type, def, T, name, storage) T& name;
#include "options/OptionList.inc"
#undef OPTION_OWN
#undef OPTION_PAGE

private:
    void ReadValue(const OptionEntry& entry, bool useBuiltInDefaults, OptionValue& value);
    // The member's value, and the value into the member.
    void LoadValue(const OptionEntry& entry, OptionValue& value) const;
    void StoreValue(const OptionEntry& entry, const OptionValue& value);
    bool EqualsMember(const OptionEntry& entry, const OptionValue& value) const;
    // Writes every option (or only those that differ from the file), and
    // then the extra entry when one is given, with one rewrite of the file.
    void WriteAllOptions(const std::string& progressTitle, bool onlyChanged, const OptionEntry* extra = nullptr);
    bool FileHoldsOptions() const;
    std::string ChooseFolderOf(const std::string& path) const;

    // Defaults that name folders of this computer, resolved once.
    std::map<int, std::string> m_ResolvedDefaults;
};
