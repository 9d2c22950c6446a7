#pragma once
// What the option store needs from the program around it: its folders, its
// version text, the progress box of long saves and the file dialogs. The
// application installs its own host; without one, a headless host answers
// (program folder of the executable, no progress shown, every dialog
// cancelled).

#include <memory>
#include <string>

// A progress box: shown when created, stepped once per option, closed when
// destroyed.
class IOptionProgress {
public:
    virtual ~IOptionProgress() = default;
    virtual void Step() = 0;
};

// A file dialog as the option store asks for it. The filter is written as
// "Description|pattern|Description|pattern||".
struct OptionFileDialog {
    bool bOpen = true; // open an existing file, else save (asking before overwriting)
    std::string defaultExt;
    std::string filter;
    std::string title;
    std::string initialFolder;
};

class IOptionHost {
public:
    virtual ~IOptionHost() = default;
    // The per-user data folder, ending in '/'; empty when unknown.
    virtual std::string GetUserDataFolder();
    // The folder of the program (where "Default.ini" lies), ending in '/'.
    virtual std::string GetProgramFolder();
    // The running program's version text, written into every option file.
    virtual std::string GetVersion();
    // Opens a progress box with the title and the range lower..upper; null
    // when none is shown.
    virtual std::unique_ptr<IOptionProgress> BeginProgress(const std::string& title, int lower, int upper, int step);
    // Asks for a file; false when cancelled.
    virtual bool ChooseFile(const OptionFileDialog& dialog, std::string& path);
};

// The host in use; never null.
IOptionHost& GetOptionHost();
// Installs a host (null restores the headless one) and returns the one it
// replaces. The host must outlive its use.
IOptionHost* SetOptionHost(IOptionHost* host);

// The user's home folder, ending in '/'.
std::string GetHomeFolder();

// "Version %d.%d.%d" from a four-part product version, or "Version %d.%d"
// when its last two parts are 0; the fourth part is never shown.
std::string FormatVersionText(unsigned major, unsigned minor, unsigned patch, unsigned tweak);
// The running program's version text, from the build's version: the one
// text that option files, I/O logs and the About box show.
std::string ProgramVersionText();
