/*
 * Maps profile sections and key paths onto the registry file. The profile calls put the current
 * module's profile key in front of the section and hand over to the Reg calls, which take a full
 * key path and go on to the INI functions. The file path is asked for again on each read or write
 * and nothing is cached here. SetRegistryKey therefore has to run before the profile calls that
 * should use its key.
 */
#include "platform/Registry.h"

#include "platform/Ini.h"
#include "platform/ModuleState.h"
#include "platform/Paths.h"

#include <cstdlib>

namespace {

std::string SectionOf(const std::string& section)
{
    // With the profile key "Software\A\B" and the section "Options" this gives
    // "Software\A\B\Options".
    return GetProfileKey() + "\\" + section;
}

} // namespace

std::string GetRegistryFilePath()
{
    if (const char* file = std::getenv("OSTREL_REGISTRY_FILE"); file && *file)
        return file;
    return GetPerUserDataFolder() + "Registry.ini";
}

void SetRegistryKey(const std::string& company, const std::string& appName)
{
    AfxGetModuleState()->SetProfileKey("Software\\" + company + "\\" + appName);
}

std::string GetProfileKey()
{
    return AfxGetModuleState()->GetProfileKey();
}

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def)
{
    return RegGetString(SectionOf(section), entry, def);
}

UINT GetProfileInt(const std::string& section, const std::string& entry, int def)
{
    return RegGetInt(SectionOf(section), entry, def);
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return RegSetString(SectionOf(section), entry, value);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return RegSetInt(SectionOf(section), entry, value);
}

std::string RegGetString(const std::string& key, const std::string& name, const std::string& def)
{
    // The default stands in only when the lookup holds no value at all.
    return GetPrivateProfileValue(GetRegistryFilePath(), key, name).value_or(def);
}

UINT RegGetInt(const std::string& key, const std::string& name, int def)
{
    return GetPrivateProfileInt(key.c_str(), name.c_str(), def, GetRegistryFilePath().c_str());
}

bool RegSetString(const std::string& key, const std::string& name, const std::string& value)
{
    return WritePrivateProfileString(key.c_str(), name.c_str(), value.c_str(), GetRegistryFilePath().c_str()) != FALSE;
}

bool RegSetInt(const std::string& key, const std::string& name, int value)
{
    // Goes through the text form, so -5 is stored as "-5".
    return RegSetString(key, name, std::to_string(value));
}

std::vector<std::pair<std::string, std::string>> RegGetSectionEntries(const std::string& section)
{
    return GetPrivateProfileEntries(GetRegistryFilePath(), section);
}
