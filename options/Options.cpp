/*
 * Moves option values between the settings file, the built-in defaults and the members, through a
 * table whose entries carry a type code and an untyped pointer to the member. The constructor
 * binds the page references, then the table, then loads the defaults, and each step needs the one
 * before. A read goes from the file into an OptionValue and only then into the member, so the same
 * read also serves to compare without storing. Switches on the type code pick the member's C++
 * type. The last methods combine several options, for example to tell which data an NMEA port has
 * to deliver.
 */
#include "options/Options.h"

#include "options/OptionHost.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <strings.h>
#include <type_traits>

namespace {

// Tells at compile time whether T is the C++ type that the switches below use for an option type.
// None matches no T, so an option listed with it does not compile. A new option type needs a case
// here and in each of those switches.
template <class T>
constexpr bool HoldsType(OptionType type)
{
    switch (type) {
    case OptionType::Flag:
    case OptionType::Int:
    case OptionType::Parity:
    case OptionType::StopBits:
    case OptionType::TableVer:
        return std::is_same_v<T, int>;
    case OptionType::Flag8:
        return std::is_same_v<T, bool>;
    case OptionType::Byte:
        return std::is_same_v<T, BYTE>;
    case OptionType::UInt:
        return std::is_same_v<T, UINT>;
    case OptionType::Real:
        return std::is_same_v<T, double>;
    case OptionType::Text:
    case OptionType::ProgVer:
        return std::is_same_v<T, std::string>;
    case OptionType::None:
        break;
    }
    return false;
}

// Limits a value to 0-255: 300 gives 255 and -5 gives 0, where a bare cast would give 44 and 251.
BYTE ClampByte(int v)
{
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// Two stop bits are held as 2 and any other number as 0, so "1" in a file becomes 0, which
// GetOptionText writes as "1" again. The codes 0 and 2 map to themselves, so a code may pass
// through here twice.
int StopBitsCode(long long v)
{
    return v == 2 ? 2 : 0;
}

// The cast is unchecked: T has to be the type HoldsType accepts for e.type, and the entry has to
// be bound to a member.
template <class T>
T& At(const OptionEntry& e)
{
    return *static_cast<T*>(e.member);
}

} // namespace

// A value of any option type, read from a file or a default.
COptions::COptions(IOptionOwner* owner)
    : m_pOwnerDocument(owner)
#define OPTION_OWN(section, id, type, def, T, name)
#define OPTION_PAGE(section, id, type, def, T, name, storage) , name(storage)
#include "options/OptionList.inc"
#undef OPTION_OWN
#undef OPTION_PAGE
{
    // The page options are references bound in the initialiser list, so their addresses can be
    // taken by now. LoadDefaults writes through the pointers set here and therefore has to come
    // later.
    BindOptionTable();

    // The pages receive addresses and not values, so they see a changed enable without being told.
    // An entry's position in this list is its index in both pages' arrays.
    const BOOL* nmeaEnables[COptionPageData::NMEA_PORT_ENABLE_COUNT] = {
        &NmeaNavComEnable,      &NmeaRPHComEnable,      &Nmea3ComEnable,     &NmeaNavEthernetEnable,
        &NmeaRphEthernetEnable, &Nmea3EthernetEnable,   &NMEAFakeDataEnable,
    };
    std::copy(std::begin(nmeaEnables), std::end(nmeaEnables), m_NavPP.m_pNmeaPortEnables);
    std::copy(std::begin(nmeaEnables), std::end(nmeaEnables), m_XformPP.m_pNmeaPortEnables);
    m_CommPP.m_pAdcpSimCollectionType = &AdcpSimCollectionType;
    m_CommPP.m_pNMEAFakeDataEnable = &NMEAFakeDataEnable;
    m_CommPP.m_pOptions = this;
    m_XformPP.m_pADCPSetupMethod = &ADCPSetupMethod;
    m_XformPP.m_pOptions = this;
    m_OptionsSheet.m_bHelp = FALSE;

    LoadDefaults();
}

COptions::~COptions()
{
    // The view's pages edit this object's values.
    CloseOptionsView();
}

// Builds this object's own copy of the option template: the option list gives each id its member's
// address, and the entries pick up their address by id, so the list and the template may differ in
// order. Calling it again replaces the table, and entry pointers from FindOption are then no
// longer valid.
void COptions::BindOptionTable()
{
    // Indexed by option id. A slot left null marks an id that the option list does not name.
    void* byId[OPTION_TABLE_SIZE] = {};
// The assertion is what makes the later casts from void* valid, since the pointer itself keeps no
// type.
#define OPTION_OWN(section, id, type, def, T, name)                                                       \
    static_assert(HoldsType<T>(OptionType::type), "option " #name " is held in the wrong type");          \
    byId[id] = &name;
#define OPTION_PAGE(section, id, type, def, T, name, storage) OPTION_OWN(section, id, type, def, T, name)
#include "options/OptionList.inc"
#undef OPTION_OWN
#undef OPTION_PAGE

    const OptionEntry* rows = GetOptionTemplate();
    m_OptionTable.assign(rows, rows + OPTION_TABLE_SIZE);
    m_ResolvedDefaults.clear();
    for (OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END)
            break;
        // The range is tested before the id is used as an index. An entry without a member stops
        // construction here instead of failing at its first read.
        if (e.id < 1 || e.id >= OPT_END || !byId[e.id])
            throw std::logic_error("option " + std::to_string(e.id) + " has no member");
        e.member = byId[e.id];

        // A default can start with a placeholder for a folder known only at run time. The prefix
        // is cut together with its slash (2 characters for "~/", 10 for "<program>/"), so the
        // folder has to bring its own trailing slash.
        const std::string def = e.def;
        std::string resolved;
        if (def.rfind("~/", 0) == 0)
            resolved = GetHomeFolder() + def.substr(2);
        else if (def.rfind("<program>/", 0) == 0)
            resolved = GetOptionHost().GetProgramFolder() + def.substr(10);
        else
            continue;
        // The entry keeps a bare pointer into the map's string. Map nodes stay in place while
        // others are added, so the pointer lasts until the map is cleared; strings in a growing
        // vector could move.
        e.def = m_ResolvedDefaults.emplace(e.id, resolved).first->second.c_str();
    }
    m_nOptionCount = OPTION_TABLE_SIZE;
}

// Asking for OPT_END gives null like an unknown id, so a caller never receives the end entry as an
// option.
const OptionEntry* COptions::FindOption(int id) const
{
    for (const OptionEntry& e : m_OptionTable)
        if (e.id == id && e.id != OPT_END)
            return &e;
    return nullptr;
}

// Entries hold string ids for their names, so both texts are loaded for the comparison. The first
// match wins.
const OptionEntry* COptions::FindOption(const std::string& section, const std::string& key) const
{
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END)
            break;
        if (strcasecmp(LoadStringText(e.section).c_str(), section.c_str()) == 0 &&
            strcasecmp(LoadStringText(e.key).c_str(), key.c_str()) == 0)
            return &e;
    }
    return nullptr;
}

// Converts each default text by its option type and overwrites the member, without touching a
// file. The table has to be bound first.
void COptions::LoadDefaults()
{
    for (const OptionEntry& e : m_OptionTable) {
        if (e.id == OPT_END)
            break;
        const int n = OptionTextToInt(e.def);
        switch (e.type) {
        case OptionType::Flag:
            // Only the number 1 switches a flag on; a default of 2 would give FALSE. ReadValue
            // applies the same rule to its fallback.
            At<BOOL>(e) = n == 1 ? TRUE : FALSE;
            break;
        case OptionType::Flag8:
            At<bool>(e) = n == 1;
            break;
        case OptionType::Byte:
            At<BYTE>(e) = ClampByte(n);
            break;
        case OptionType::Int:
        case OptionType::TableVer:
            At<int>(e) = n;
            break;
        case OptionType::UInt:
            At<UINT>(e) = static_cast<UINT>(n);
            break;
        case OptionType::Real:
            At<double>(e) = OptionTextToDouble(e.def);
            break;
        case OptionType::Text:
        case OptionType::ProgVer:
            At<std::string>(e) = e.def;
            break;
        case OptionType::Parity:
            At<int>(e) = ParityCode(e.def);
            break;
        case OptionType::StopBits:
            At<int>(e) = StopBitsCode(n);
            break;
        case OptionType::None:
            break;
        }
    }
    // Called after the loop, when the ship-track options all have their new values.
    m_ShipTrackPP.ApplySettings();
}

// Reads the option into v and leaves the member alone. The fallback for a missing key is the
// built-in default or the member's present value, brought into the form the reader expects, and
// the result is normalised just as LoadDefaults does it.
void COptions::ReadValue(const OptionEntry& e, bool useBuiltInDefaults, OptionValue& v)
{
    const std::string section = LoadStringText(e.section);
    const std::string key = LoadStringText(e.key);
    const int defInt = OptionTextToInt(e.def);
    switch (e.type) {
    case OptionType::Flag:
        v.i = ReadBOOL(section, key, useBuiltInDefaults ? (defInt == 1) : At<BOOL>(e));
        break;
    case OptionType::Flag8:
        v.b = ReadBool(section, key, useBuiltInDefaults ? (defInt == 1) : At<bool>(e));
        break;
    case OptionType::Byte:
        // A value out of range is clamped rather than wrapped into 0-255.
        v.by = ClampByte(ReadInt(section, key, useBuiltInDefaults ? ClampByte(defInt) : At<BYTE>(e)));
        break;
    case OptionType::Int:
    case OptionType::TableVer:
        v.i = ReadInt(section, key, useBuiltInDefaults ? defInt : At<int>(e));
        break;
    case OptionType::UInt:
        v.u = ReadUInt(section, key, useBuiltInDefaults ? static_cast<UINT>(defInt) : At<UINT>(e));
        break;
    case OptionType::Real:
        v.d = ReadDouble(section, key, useBuiltInDefaults ? OptionTextToDouble(e.def) : At<double>(e));
        break;
    case OptionType::Text:
    case OptionType::ProgVer:
        v.s = ReadString(section, key, useBuiltInDefaults ? std::string(e.def) : At<std::string>(e));
        break;
    case OptionType::Parity:
        // The file holds parity as text, so the member's code is turned into its name to serve as
        // fallback, and whichever text comes back is converted to a code.
        v.i = ParityCode(ReadString(section, key, useBuiltInDefaults ? e.def : ParityName(At<int>(e))));
        break;
    case OptionType::StopBits:
        v.i = StopBitsCode(
            ReadUInt(section, key, static_cast<UINT>(useBuiltInDefaults ? StopBitsCode(defInt) : At<int>(e))));
        break;
    case OptionType::None:
        break;
    }
}

// Copies the member into the one field of v that belongs to its type; the other fields keep what
// they held. StoreValue and EqualsMember must pick the same field for each type.
void COptions::LoadValue(const OptionEntry& e, OptionValue& v) const
{
    switch (e.type) {
    case OptionType::Flag:
    case OptionType::Int:
    case OptionType::TableVer:
    case OptionType::Parity:
    case OptionType::StopBits:
        v.i = At<int>(e);
        break;
    case OptionType::Flag8:
        v.b = At<bool>(e);
        break;
    case OptionType::Byte:
        v.by = At<BYTE>(e);
        break;
    case OptionType::UInt:
        v.u = At<UINT>(e);
        break;
    case OptionType::Real:
        v.d = At<double>(e);
        break;
    case OptionType::Text:
    case OptionType::ProgVer:
        v.s = At<std::string>(e);
        break;
    case OptionType::None:
        break;
    }
}

void COptions::StoreValue(const OptionEntry& e, const OptionValue& v)
{
    switch (e.type) {
    case OptionType::Flag:
    case OptionType::Int:
    case OptionType::TableVer:
    case OptionType::Parity:
    case OptionType::StopBits:
        At<int>(e) = v.i;
        break;
    case OptionType::Flag8:
        At<bool>(e) = v.b;
        break;
    case OptionType::Byte:
        At<BYTE>(e) = v.by;
        break;
    case OptionType::UInt:
        At<UINT>(e) = v.u;
        break;
    case OptionType::Real:
        At<double>(e) = v.d;
        break;
    case OptionType::Text:
    case OptionType::ProgVer:
        At<std::string>(e) = v.s;
        break;
    case OptionType::None:
        break;
    }
}

bool COptions::EqualsMember(const OptionEntry& e, const OptionValue& v) const
{
    switch (e.type) {
    case OptionType::Flag:
    case OptionType::Int:
    case OptionType::TableVer:
    case OptionType::Parity:
    case OptionType::StopBits:
        return At<int>(e) == v.i;
    case OptionType::Flag8:
        return At<bool>(e) == v.b;
    case OptionType::Byte:
        return At<BYTE>(e) == v.by;
    case OptionType::UInt:
        return At<UINT>(e) == v.u;
    case OptionType::Real:
        // Compared exactly, without a tolerance.
        return At<double>(e) == v.d;
    case OptionType::Text:
    case OptionType::ProgVer:
        return At<std::string>(e) == v.s;
    case OptionType::None:
        break;
    }
    // An entry without a value has nothing that could differ, so it counts as equal.
    return true;
}

// The end entry has no member and is skipped, so callers may pass any entry of the table.
void COptions::ReadOption(const OptionEntry& entry, bool useBuiltInDefaults)
{
    if (!entry.member)
        return;
    OptionValue v;
    ReadValue(entry, useBuiltInDefaults, v);
    StoreValue(entry, v);
}

// With the flag clear, keys missing from the file keep their present values, which lets a partial
// file be laid over the current set. The members then count as unmodified.
void COptions::ReadAll(bool useBuiltInDefaults)
{
    for (const OptionEntry& e : m_OptionTable)
        if (e.id != OPT_END)
            ReadOption(e, useBuiltInDefaults);
    m_bOptionsModified = FALSE;
}

bool COptions::GetOptionText(const OptionEntry& e, std::string& text) const
{
    if (!e.member)
        return false;
    switch (e.type) {
    case OptionType::Flag:
        text = At<BOOL>(e) ? "TRUE" : "FALSE";
        return true;
    case OptionType::Flag8:
        text = At<bool>(e) ? "TRUE" : "FALSE";
        return true;
    case OptionType::Byte:
        // The byte is promoted to int, so 65 is written as "65" and not as a letter.
        text = std::to_string(At<BYTE>(e));
        return true;
    case OptionType::Int:
        text = std::to_string(At<int>(e));
        return true;
    case OptionType::UInt:
        text = std::to_string(At<UINT>(e));
        return true;
    case OptionType::Real: {
        // printf's "%g" in the "C" locale.
        char buffer[64];
        // Six significant digits are kept: 1234567 becomes "1.23457e+06". Such a text is far
        // shorter than the buffer, so the result needs no length check.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, At<double>(e), std::chars_format::general, 6);
        text.assign(buffer, r.ptr);
        return true;
    }
    case OptionType::Text:
        // An empty text leaves whatever the file holds for the key.
        text = At<std::string>(e);
        return !text.empty();
    case OptionType::Parity:
        text = ParityName(At<int>(e));
        return true;
    case OptionType::StopBits:
        text = At<int>(e) == 2 ? "2" : "1";
        return true;
    case OptionType::TableVer:
        // A constant, whatever number was read into the member.
        text = "1";
        return true;
    case OptionType::ProgVer:
        // The member only decides whether a version is written at all; the text is the running
        // program's version, not the one that was loaded.
        if (At<std::string>(e).empty())
            return false;
        text = GetOptionHost().GetVersion();
        return true;
    case OptionType::None:
        break;
    }
    return false;
}

void COptions::WriteOption(const OptionEntry& e)
{
    std::string text;
    if (GetOptionText(e, text))
        WriteString(LoadStringText(e.section), LoadStringText(e.key), text);
}

// Reads the file's value with the built-in default for a missing key and compares it with the
// member. Because the read normalises, a byte stored as 300 equals a member of 255. Version
// entries always report a change, so a save limited to changed options still includes them.
bool COptions::IsOptionChanged(const OptionEntry& entry)
{
    if (entry.type == OptionType::TableVer || entry.type == OptionType::ProgVer)
        return true;
    if (!entry.member)
        return false;
    OptionValue v;
    ReadValue(entry, true, v);
    return !EqualsMember(entry, v);
}

// The option stores the port's name, so it is looked up among the ports at each call; a clear
// enable skips the lookup.
bool COptions::IsAdcpComPortValid() const
{
    return AdcpComEnable && m_CommPP.IsValidPortIndex(m_CommPP.PortIndexFromName(AdcpComPortName));
}

bool COptions::IsNmeaNavComPortValid() const
{
    return NmeaNavComEnable && m_CommPP.IsValidPortIndex(m_CommPP.PortIndexFromName(NmeaNavComPortName));
}

bool COptions::IsNmeaRphComPortValid() const
{
    return NmeaRPHComEnable && m_CommPP.IsValidPortIndex(m_CommPP.PortIndexFromName(NmeaRPHComPortName));
}

bool COptions::IsNmea3ComPortValid() const
{
    return Nmea3ComEnable && m_CommPP.IsValidPortIndex(m_CommPP.PortIndexFromName(Nmea3ComPortName));
}

namespace {

// Heading and tilt source ids read as NMEA sentences and as Simrad records.
bool IsNmeaHeading(int source)
{
    return (source >= 1 && source <= 3) || (source >= 5 && source <= 7) || source == 10 || source == 11;
}
constexpr int kSimradHeading = 9;

bool IsNmeaTilt(int source)
{
    return source == 1 || (source >= 3 && source <= 5) || (source >= 8 && source <= 10);
}
// Heading and tilt ids are numbered separately: 9 is Simrad as a heading but NMEA as a tilt, and 7
// is the reverse.
constexpr int kSimradTilt = 7;

} // namespace

// Goes through all sources assigned to the port and collects which kinds of data they need. With
// heading source 9 and an enabled GGA source both on port 2, both marks are set and port 2 gives
// 1.
int COptions::GetNmeaPortDataType(int port) const
{
    bool nmea = false;
    bool simrad = false;
    auto source = [&](bool used, int sourcePort, bool isNmea, bool isSimrad) {
        if (used && sourcePort == port) {
            nmea = nmea || isNmea;
            simrad = simrad || isSimrad;
        }
    };
    // The main heading and tilt sources have no enable flag; an id that is neither NMEA nor Simrad
    // simply adds nothing.
    source(true, NMEAPortForHeadingSource, IsNmeaHeading(HeadingSource), HeadingSource == kSimradHeading);
    source(EnableBackupHeadingSource, NMEAPortForBackupHeadingSource, IsNmeaHeading(BackupHeadingSource),
           BackupHeadingSource == kSimradHeading);
    source(true, NMEAPortForTiltSource, IsNmeaTilt(TiltSource), TiltSource == kSimradTilt);
    source(EnableBackupTiltSource, NMEAPortForBackupTiltSource, IsNmeaTilt(BackupTiltSource),
           BackupTiltSource == kSimradTilt);
    source(EnableGGASource, NmeaPortForGGASource, true, false);
    source(EnableGGABackupSource, NmeaPortForGGABackupSource, true, false);
    source(EnableVTGSource, NmeaPortForVTGSource, true, false);
    source(EnableTVGBackupSource, NmeaPortForVTGBackupSource, true, false);
    // The combined case has to be tested first, or a port needing both would be reported as NMEA
    // only.
    if (nmea && simrad)
        return 1;
    if (nmea)
        return 2;
    if (simrad)
        return 3;
    return 0;
}

// The pages hold copies, so this has to run again whenever the owner's state changes. Without an
// owner the mode is off.
void COptions::UpdateReprocessMode()
{
    const BOOL reprocess = m_pOwnerDocument && m_pOwnerDocument->IsReprocessing() ? TRUE : FALSE;
    m_CommPP.m_bReprocess = reprocess;
    m_XformPP.m_bReprocess = reprocess;
}
