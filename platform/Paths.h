#pragma once
// Folders of the running program. Paths use '/' and the folders returned end
// in one.

#include <string>

// The maker's and the program's folders below the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), created when missing. Empty when
// neither $XDG_DATA_HOME nor $HOME is set.
std::string GetPerUserDataFolder();

// The full path of the running executable; empty when unknown.
std::string GetExecutablePath();
// The folder of the running executable, ending in '/'; empty when unknown.
std::string GetExecutableFolder();

// Creates a folder and its parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

constexpr const char* MAKER_FOLDER_NAME = "Halvorn Kv Instruments";
constexpr const char* PROGRAM_FOLDER_NAME = "Ostrel";
