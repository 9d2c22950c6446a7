#pragma once
// The crash reporter. A fault signal or an unhandled C++ exception on any
// thread appends a plain-text report (exception code and name, fault address
// as module and offset, registers, call stack) to the report file beside the
// executable, and notes on the stack walk to the trace file. Then the action
// that was in place before the reporter follows, so the process ends as it
// would have without it.

#include "platform/Types.h"

#include <cstddef>
#include <string>

// Installs the signal handlers, the terminate handler and the calling
// thread's alternate signal stack, fixes both file names, and registers the
// step that puts the previous handlers back at exit. Call it once, from the
// program's static initialisation; later calls do nothing. Always true, so
// that it can initialise a static.
bool InstallCrashHandler();

// Gives the running thread an alternate signal stack for its lifetime, so
// that a stack overflow is reported too. Every named thread makes one as it
// starts; nothing is made before the reporter is installed, nor when the
// thread already has an alternate stack.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* m_pMemory = nullptr;
    std::size_t m_nSize = 0;
};

// The code of an unhandled C++ exception, as the reports have always shown it.
constexpr DWORD CRASH_CODE_CPP_EXCEPTION = 0xE06D7363;

struct CrashException {
    DWORD code;
    // The code's name, or the signal's own description when no code matches.
    const char* name;
};

// The exception code and name of a fault signal and its si_code; a signal
// without a matching code keeps its number as the code.
CrashException CrashExceptionForSignal(int signal, int siCode);

struct CrashReportFiles {
    std::string report;
    std::string trace;
    // The trace file's first line when the reports had to leave the program
    // folder; empty otherwise.
    std::string movedNote;
};

// The report and trace paths for an executable: its file name with the
// extension replaced by "RPT" and "TRC", or with ".RPT" and ".TRC" appended
// when the name has none, in the executable's folder, or in `userDataFolder`
// (ending in '/') when that folder is not writable. Both empty when the
// executable's path is unknown.
CrashReportFiles MakeCrashReportFiles(const std::string& executablePath, bool programFolderWritable,
                                      const std::string& userDataFolder);
