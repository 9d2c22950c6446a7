#pragma once
// The per-user registry store: values kept under key paths such as
// "Software\Halvorn Kv Instruments\Ostrel", one INI section per key path and
// one entry per value, in one file of the per-user data folder. Key paths and
// value names compare case-insensitively; values are texts (integers are
// stored as decimal text). Safe to call from any thread.

#include "platform/Types.h"

#include <string>
#include <utility>
#include <vector>

// $OSTREL_REGISTRY_FILE when it is set and not empty, else the per-user data
// folder + "Registry.ini". Read on every call, so tests may change it.
std::string GetRegistryFilePath();

// The current module's profile key (platform/ModuleState.h) becomes
// "Software\<company>\<appName>"; the program's starts as
// "Software\Kv Instruments\Ostrel".
void SetRegistryKey(const std::string& company, const std::string& appName);
std::string GetProfileKey();

// Values of a section of the current module's profile key (the key path is the
// profile key + "\" + section). Missing values give the default.
std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& def = {});
UINT GetProfileInt(const std::string& section, const std::string& entry, int def);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

// Values under any key path. Integers read as GetPrivateProfileInt reads them.
std::string RegGetString(const std::string& key, const std::string& name, const std::string& def = {});
UINT RegGetInt(const std::string& key, const std::string& name, int def);
bool RegSetString(const std::string& key, const std::string& name, const std::string& value);
bool RegSetInt(const std::string& key, const std::string& name, int value);

// Every value under a key path in stored order (name, value); empty when the
// key is missing.
std::vector<std::pair<std::string, std::string>> RegGetSectionEntries(const std::string& section);
