#pragma once
// What the program's command line asks for. CWinApp::ParseCommandLine hands
// every argument to ParseParam, with its switch mark removed; a derived
// class takes the arguments of its own and leaves the rest to the base,
// which takes the first plain argument that is not empty as the file to
// open.

#include "platform/Types.h"

#include <string>

class CCommandLineInfo {
public:
    enum ShellCommand {
        FileNew,        // nothing named: a plain start
        FileOpen,       // open m_strFileName
        FileNothing = -1,
    };

    virtual ~CCommandLineInfo() = default;

    // One argument; `flag` when it carried a switch mark, `last` for the
    // last argument. Switches mean nothing to the base and are passed over.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// Whether an argument is a switch, and its text without the mark: a leading
// '-', or a leading '/' that is not the start of an absolute path (no
// further '/' follows it).
bool IsCommandLineSwitch(const std::string& argument, std::string& param);
