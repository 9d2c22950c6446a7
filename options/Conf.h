#pragma once
// A store over the INI private-profile functions: one current file and
// typed reads and writes of one key at a time. Every read falls back to its
// default when the file or the key is missing. Texts are UTF-8 throughout.

#include "platform/Ini.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class CConf {
public:
    CConf();
    // Slots for the option store's file dialogs; the base does nothing.
    virtual BOOL SaveAs();
    virtual BOOL Load();
    virtual ~CConf();

    CConf(const CConf&) = default;
    CConf& operator=(const CConf&) = default;

    // "TRUE", "T", "YES", "Y", "1", "-1" (any case) read as true, "FALSE",
    // "F", "NO", "N", "0" as false, anything else as the default.
    BOOL ReadBOOL(const std::string& section, const std::string& key, BOOL def);
    bool ReadBool(const std::string& section, const std::string& key, bool def);
    // Decimal text as atoi reads it (0 for text that is no number; clamped
    // to the int range).
    int ReadInt(const std::string& section, const std::string& key, int def);
    // As GetPrivateProfileInt reads it: negative and large values wrap.
    UINT ReadUInt(const std::string& section, const std::string& key, UINT def);
    // As atof reads it, whatever the locale; a missing key gives exactly def.
    double ReadDouble(const std::string& section, const std::string& key, double def);
    // At most 255 bytes, cut at a whole UTF-8 character.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def);

    // Each returns whether the value reached the file.
    BOOL WriteBOOL(const std::string& section, const std::string& key, BOOL value); // "TRUE"/"FALSE"
    BOOL WriteBool(const std::string& section, const std::string& key, bool value); // "TRUE"/"FALSE"
    BOOL WriteInt(const std::string& section, const std::string& key, int value);   // "%d"
    BOOL WriteUInt(const std::string& section, const std::string& key, UINT value); // "%u"
    BOOL WriteDouble(const std::string& section, const std::string& key, double value); // "%g"
    BOOL WriteString(const std::string& section, const std::string& key, const std::string& value);

    // The platform calls on the current file: the text read lands in
    // m_szValue and its length is returned.
    DWORD ReadProfileString(const std::string& section, const std::string& key, const std::string& def);
    UINT ReadProfileInt(const std::string& section, const std::string& key, int def);
    BOOL WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

    // Between these two, writes are gathered and reach the file in one
    // rewrite at EndWrites, so a save of many keys costs one replacement of
    // the file rather than one per key; each write reports success until
    // then. EndWrites returns whether every gathered write reached the file.
    void BeginWrites();
    BOOL EndWrites();

    // The current file path; empty (nothing read, every write fails) until
    // the owner sets it.
    std::string m_strFileName;
    // The text of the last value read or formatted for writing.
    char m_szValue[256];

private:
    bool m_bGathering = false;
    std::vector<PrivateProfileWrite> m_gathered;
};
