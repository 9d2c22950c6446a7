/*
 * Crashes a helper program on purpose in a child process and checks the report (.RPT) and trace
 * (.TRC) files it leaves behind. The file naming and the mapping from signals to exception codes
 * are tested by direct calls, without a crash. A crash test copies the helper into a temporary
 * folder with PlaceHelper, starts it with RunHelper and decodes the wait status that comes back.
 * SplitReports then cuts the file's text at the separator line, and Field and StackLines pick the
 * values out of one report.
 */
#include "platform/CrashReport.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves the declaration of this variable to the program. RunHelper copies the child's
// environment from it.
extern char** environ;

namespace fs = std::filesystem;

using testsupport::ReadFileText;
using testsupport::TempDir;

namespace {

// Opens each report in both files, so the number of separators is the number of crashes recorded.
// The line end belongs to it.
constexpr const char* SEPARATOR = "//=====================================================\n";
constexpr uid_t NOBODY = 65534;

// Copies the crash helper to `folder` under `name`, with the platform library
// it loads from its own folder; returns its path.
std::string PlaceHelper(const std::string& folder, const std::string& name)
{
    // The others' bits matter when the helper runs as NOBODY, who neither owns the copies nor
    // shares their group.
    const fs::perms everyoneRuns = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
    // The library keeps its own file name, since the loader looks it up by that name; only the
    // executable may be renamed.
    const std::string library = folder + "/" + fs::path(CRASH_HELPER_LIBRARY_PATH).filename().string();
    fs::copy_file(CRASH_HELPER_LIBRARY_PATH, library, fs::copy_options::overwrite_existing);
    fs::permissions(library, everyoneRuns);
    const std::string path = folder + "/" + name;
    fs::copy_file(CRASH_HELPER_PATH, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, everyoneRuns);
    return path;
}

// Runs the helper in `mode` and returns its wait status. Its sanitizer
// runtime, when there is one, leaves the fault signals to the reporter, whose
// previous action is then the system's own. The variables of `extraEnv`
// ("NAME=value") take the place of ours of the same name. As root the child
// can run as `user`, for whom folder permissions count.
int RunHelper(const std::string& exe, const std::string& mode, const std::vector<std::string>& extraEnv = {},
              uid_t user = 0)
{
    std::vector<std::string> given = extraEnv;
    given.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                       "handle_abort=0:detect_leaks=0");
    const auto isGiven = [&given](std::string_view variable) {
        // The name is compared with its '=' included, so that a given "HOME=/x" replaces
        // "HOME=/root" but leaves "HOMEPAGE=y" alone. An entry without '=' gives npos + 1 = 0, an
        // empty name, which matches the first given variable and drops the entry.
        const std::string_view name = variable.substr(0, variable.find('=') + 1);
        return std::any_of(given.begin(), given.end(), [name](const std::string& g) { return g.rfind(name, 0) == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!isGiven(*e))
            env.emplace_back(*e);
    env.insert(env.end(), given.begin(), given.end());
    // The pointers lead into the strings of `env`, so they are taken only once `env` is complete:
    // a later push_back could move the strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    // execve finds the end of the environment by this null pointer, as it does for argv.
    envp.push_back(nullptr);
    std::string arg0 = exe, arg1 = mode;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    // All strings and arrays are ready before the fork, so the child makes nothing but system
    // calls before it becomes the helper or exits.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once setuid has given up root, setgid would be refused. A `user`
        // of 0 means no change of user.
        if (user != 0 && (setgid(user) != 0 || setuid(user) != 0))
            _exit(126);
        // Returns only on failure. _exit then ends the child without running the exit handlers or
        // flushing the output buffers it inherited from the test program. Exit codes 126 and 127
        // are no signals, so a test that asserts WIFSIGNALED stops there.
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::string> SplitReports(const std::string& text)
{
    std::vector<std::string> reports;
    // Text before the first separator belongs to no report and is dropped, such as the note that
    // can open a trace file. Each piece starts with its separator and the last one runs to the end
    // of the text; a text without separators gives an empty list.
    for (std::size_t at = text.find(SEPARATOR); at != std::string::npos;) {
        const std::size_t next = text.find(SEPARATOR, at + 1);
        reports.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return reports;
}

// The value after `label` on the report's line that starts with it.
std::string Field(const std::string& report, const std::string& label)
{
    // The line end in front ties the label to the start of a line, so the same words inside a line
    // don't match. A missing label gives an empty string.
    const std::size_t at = report.find("\n" + label);
    if (at == std::string::npos)
        return {};
    // Skips the line end and the label. On a last line without a line end, find returns npos and
    // substr stops at the end of the text.
    const std::size_t start = at + 1 + label.size();
    return report.substr(start, report.find('\n', start) - start);
}

// The lines after the stack's header line.
std::vector<std::string> StackLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::size_t at = report.find("\nCall stack:\n");
    if (at == std::string::npos)
        return lines;
    // The searched text is 13 characters long, so at + 13 is the start of the column header; the
    // first frame begins after that header's line end.
    at = report.find('\n', at + 13) + 1;
    // An empty line ends the stack, because there `end` equals `at`. A last line without a line
    // end is not counted.
    for (std::size_t end; (end = report.find('\n', at)) != std::string::npos && end > at; at = end + 1)
        lines.push_back(report.substr(at, end - at));
    return lines;
}

bool IsRunningAsRoot()
{
    // The effective user is the one that file permission checks go by.
    return geteuid() == 0;
}

} // namespace

// Each row crashes a fresh copy of the helper in a folder of its own, so exactly one report is
// expected. The "crashy.bin" row also shows that the extension gives way to .RPT and .TRC.
TEST(CrashReportTest, FaultsAndUnhandledExceptionsLeaveReports)
{
    struct Case {
        const char* mode;
        const char* exeName;
        const char* reportName;
        int signal; // what ends the process, as without the reporter
        const char* exception;
        // Searched for as a part of a stack line, so the rest of the line may hold anything.
        const char* function; // on the stack
        const char* thread;   // empty: not checked
    };
    // An exception that leaves a thread ends in std::terminate and abort, hence SIGABRT in the
    // "throw" row; its text holds the type's mangled name and the message. "overflow" dies of
    // SIGSEGV like "null" and has to be told apart by its code. "abort" has no exception code and
    // shows the signal's number, 6.
    const Case cases[] = {
        {"null", "crashy", "crashy.RPT", SIGSEGV, "C0000005 ACCESS_VIOLATION", "DereferenceNull", ""},
        {"intdiv", "crashy.bin", "crashy.RPT", SIGFPE, "C0000094 INT_DIVIDE_BY_ZERO", "DivideByZero", ""},
        {"throw", "crashy", "crashy.RPT", SIGABRT, "E06D7363 C++ exception St13runtime_error: worker gave up",
         "ThrowFromWorker", "WORKER"},
        {"overflow", "crashy", "crashy.RPT", SIGSEGV, "C00000FD STACK_OVERFLOW", "RecurseForever", "DEEP"},
        {"abort", "crashy", "crashy.RPT", SIGABRT, "00000006 Aborted", "abort", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string exe = PlaceHelper(dir.Path(), c.exeName);
        const int status = RunHelper(exe, c.mode);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<std::string> reports = SplitReports(dir.Read(c.reportName));
        ASSERT_EQ(reports.size(), 1u);
        const std::string& report = reports[0];
        EXPECT_EQ(Field(report, "Exception code: "), c.exception);
        const std::string fault = Field(report, "Fault address:  ");
        // abort raises its signal from inside the C library, so only real faults have an address
        // in the helper itself.
        if (c.signal != SIGABRT) {
            // The faulting instruction, in the helper itself.
            EXPECT_TRUE(std::regex_match(fault, std::regex("[0-9A-F]{16} 02:[0-9A-F]{8} " + exe))) << fault;
        }
        // An empty name skips the check. Otherwise the field only has to start with the name and
        // may go on after it.
        if (*c.thread) {
            EXPECT_EQ(Field(report, "Thread:         ").rfind(c.thread, 0), 0u) << report;
        }
#if defined(__x86_64__)
        for (const char* reg : {"RAX:", "RBX:", "RSP:", "R15:", "Flags:"})
            EXPECT_NE(report.find(reg), std::string::npos) << reg;
        if (c.signal != SIGABRT) {
            // Drops the five characters in front of the instruction address, which must equal the
            // 16 digits that open the fault address. If the label were missing, substr would throw
            // on the empty field and the test would fail that way.
            EXPECT_EQ(Field(report, "CS:RIP:").substr(5), fault.substr(0, 16));
        }
#endif
        const std::vector<std::string> stack = StackLines(report);
        ASSERT_GE(stack.size(), 2u) << report;
        // For abort and throw the innermost frames belong to the runtime libraries, so the
        // helper's function may stand on any line.
        bool named = false;
        for (const std::string& line : stack)
            named = named || line.find(c.function) != std::string::npos;
        EXPECT_TRUE(named) << report;
        // With a real fault the walk must begin at the faulting instruction, with no frames of the
        // signal handler above it.
        if (c.signal != SIGABRT) {
            EXPECT_EQ(stack[0].substr(0, 16), fault.substr(0, 16));
            EXPECT_NE(stack[0].find(c.function), std::string::npos) << stack[0];
        }
        EXPECT_NE(dir.Read("crashy.TRC").find("Call stack walked by backtrace\n"), std::string::npos);
    }
}

TEST(CrashReportTest, SecondCrashAppendsAfterTheSeparator)
{
    TempDir dir;
    const std::string exe = PlaceHelper(dir.Path(), "crashy");
    RunHelper(exe, "null");
    // Read before the second crash, because the check below is that these bytes are still the
    // start of the longer file.
    const std::string first = dir.Read("crashy.RPT");
    const std::string firstTrace = dir.Read("crashy.TRC");
    RunHelper(exe, "intdiv");
    const std::string both = dir.Read("crashy.RPT");

    // Must hold before the next line cuts at first.size(), which would throw if the file had
    // become shorter.
    ASSERT_EQ(both.rfind(first, 0), 0u);
    EXPECT_EQ(both.substr(first.size()).rfind(SEPARATOR, 0), 0u);
    const std::vector<std::string> reports = SplitReports(both);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(Field(reports[0], "Exception code: "), "C0000005 ACCESS_VIOLATION");
    EXPECT_EQ(Field(reports[1], "Exception code: "), "C0000094 INT_DIVIDE_BY_ZERO");
    const std::string trace = dir.Read("crashy.TRC");
    EXPECT_EQ(trace.rfind(firstTrace, 0), 0u);
    EXPECT_EQ(SplitReports(trace).size(), 2u);
}

// Opening a pipe for writing blocks while nobody reads it, so a reporter that did so would leave
// RunHelper waiting for the child.
TEST(CrashReportTest, AReportFileThatIsAPipeIsNotWrittenAndTheCrashEndsAtOnce)
{
    struct Case {
        const char* pipe;
        std::size_t reports; // in crashy.RPT
    };
    // The trace depends on the report, but not the other way round: a pipe in place of the report
    // leaves both unwritten, a pipe in place of the trace still leaves one report.
    for (const Case& c : {Case{"crashy.RPT", 0}, Case{"crashy.TRC", 1}}) {
        TempDir dir;
        const std::string exe = PlaceHelper(dir.Path(), "crashy");
        // Watches the pipe from before the helper starts until Stop(), whose result must be empty.
        testsupport::FifoOpenGuard guard(dir.Fifo(c.pipe), 500);
        const int status = RunHelper(exe, "null");
        EXPECT_EQ(guard.Stop(), "") << c.pipe << ": the report went into the pipe";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << c.pipe;
        // In this case crashy.RPT is the pipe itself, so the trace is looked at instead.
        if (c.reports == 0)
            EXPECT_EQ(dir.Read("crashy.TRC"), "") << "no trace without its report";
        else
            EXPECT_EQ(SplitReports(dir.Read("crashy.RPT")).size(), c.reports);
    }
}

#if defined(__x86_64__)
TEST(CrashReportTest, CodeWithoutUnwindTablesIsWalkedByFramePointers)
{
    TempDir dir;
    const std::string exe = PlaceHelper(dir.Path(), "crashy");
    const int status = RunHelper(exe, "framechain");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string report = dir.Read("crashy.RPT");
    EXPECT_NE(report.find("\nCall stack:\nAddress           Frame             Logical addr  Module\n"),
              std::string::npos)
        << report;
    // The faulting frame's saved frame pointer goes downwards: the walk stops there.
    const std::vector<std::string> stack = StackLines(report);
    ASSERT_EQ(stack.size(), 1u) << report;
    // regex_match covers the whole line: it ends with the module's path, and no function name
    // follows as in the other walk.
    EXPECT_TRUE(std::regex_match(stack[0], std::regex("[0-9A-F]{16}  [0-9A-F]{16}  0002:[0-9A-F]{8} " + exe)))
        << stack[0];
    EXPECT_NE(dir.Read("crashy.TRC").find("call stack walked by frame pointers\n"), std::string::npos);
}
#endif

TEST(CrashReportTest, FileNamesComeFromTheExecutablesName)
{
    struct Case {
        const char* exe;
        const char* report;
        const char* trace;
    };
    // Only the last dot of the file name starts an extension: "ostrel.1.5" becomes "ostrel.1.RPT".
    // A dot that opens the name starts none, so ".ostrel" stays whole, and an empty path gives
    // empty names.
    const Case cases[] = {
        {"/opt/ostrel/ostrel", "/opt/ostrel/ostrel.RPT", "/opt/ostrel/ostrel.TRC"},
        // A dot in a folder's name is no extension.
        {"/home/crew/.local/bin/ostrel", "/home/crew/.local/bin/ostrel.RPT", "/home/crew/.local/bin/ostrel.TRC"},
        {"/opt/v1.5/ostrel", "/opt/v1.5/ostrel.RPT", "/opt/v1.5/ostrel.TRC"},
        {"/opt/Ostrel.exe", "/opt/Ostrel.RPT", "/opt/Ostrel.TRC"},
        {"/opt/ostrel.x", "/opt/ostrel.RPT", "/opt/ostrel.TRC"},
        {"/opt/ostrel.release", "/opt/ostrel.RPT", "/opt/ostrel.TRC"},
        {"/opt/ostrel.1.5", "/opt/ostrel.1.RPT", "/opt/ostrel.1.TRC"},
        {"/opt/.ostrel", "/opt/.ostrel.RPT", "/opt/.ostrel.TRC"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // With the program folder given as writable, the data folder must leave no mark on the
        // names or the note.
        const CrashReportFiles files = MakeCrashReportFiles(c.exe, true, "/home/crew/data/");
        EXPECT_EQ(files.report, c.report) << c.exe;
        EXPECT_EQ(files.trace, c.trace) << c.exe;
        EXPECT_EQ(files.movedNote, "") << c.exe;
    }
}

TEST(CrashReportTest, UnwritableProgramFolderSendsReportsToTheUserDataFolder)
{
    // None of these folders has to exist: whether the program folder is writable is passed in as
    // the second argument.
    const CrashReportFiles moved = MakeCrashReportFiles("/usr/bin/ostrel", false, "/home/crew/data/");
    EXPECT_EQ(moved.report, "/home/crew/data/ostrel.RPT");
    EXPECT_EQ(moved.trace, "/home/crew/data/ostrel.TRC");
    EXPECT_NE(moved.movedNote.find("/usr/bin/"), std::string::npos);
    EXPECT_NE(moved.movedNote.find("/home/crew/data/"), std::string::npos);
    // Without a user folder the program folder is still tried.
    EXPECT_EQ(MakeCrashReportFiles("/usr/bin/ostrel", false, "").report, "/usr/bin/ostrel.RPT");

    TempDir dir;
    const std::string program = dir.File("program");
    const std::string data = dir.File("data");
    fs::create_directory(program);
    fs::create_directory(data);
    const std::string exe = PlaceHelper(program, "crashy");
    // Takes the write permission away only now, since PlaceHelper had to write into the folder.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root may write anywhere: the child then runs as nobody, who must reach
    // the folder through the caller's temporary folder.
    const uid_t user = IsRunningAsRoot() ? NOBODY : 0;
    if (user != 0) {
        // Reaching a file takes execute permission on every folder above it. The loop climbs from
        // the temporary folder's parent to just below the root.
        for (fs::path up = fs::path(dir.Path()).parent_path(); !up.empty() && up != up.root_path();
             up = up.parent_path())
            if ((fs::status(up).permissions() & fs::perms::others_exec) == fs::perms::none)
                GTEST_SKIP() << up << " is closed to other users";
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        // The child running as nobody has to create its own folders in here.
        fs::permissions(data, fs::perms::all);
    }
    // Takes the place of the caller's own variable, so the reports stay inside the temporary
    // folder.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + data};
    const int status = RunHelper(exe, "null", env, user);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The second crash shows that reports are appended here too and that the note about the move
    // is not repeated.
    RunHelper(exe, "null", env, user);

    const std::string userFolder = data + "/Halvorn Kv Instruments/Ostrel/";
    EXPECT_FALSE(fs::exists(program + "/crashy.RPT"));
    EXPECT_EQ(SplitReports(ReadFileText(userFolder + "crashy.RPT")).size(), 2u);
    const std::string trace = ReadFileText(userFolder + "crashy.TRC");
    const std::string firstLine = trace.substr(0, trace.find('\n'));
    EXPECT_NE(firstLine.find(userFolder), std::string::npos) << trace;
    EXPECT_NE(firstLine.find(program + "/"), std::string::npos) << trace;
    // Only the file's first line: later crashes append reports alone.
    EXPECT_EQ(trace.find(firstLine, 1), std::string::npos);
    EXPECT_EQ(SplitReports(trace).size(), 2u);
    // Files can't be deleted from a folder without write permission, so it is given back before
    // the temporary folder goes.
    fs::permissions(program, fs::perms::owner_all);
}

TEST(CrashReportTest, SignalsTakeTheMatchingExceptionCodes)
{
    struct Case {
        int signal;
        int siCode;
        // The exception code or, where none matches, the signal's own number.
        DWORD code;
        const char* name;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGBUS, BUS_ADRALN, 0x80000002, "DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_OBJERR, 0xC0000006, "IN_PAGE_ERROR"},
        {SIGFPE, FPE_INTDIV, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_INTOVF, 0xC0000095, "INT_OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, 0xC0000090, "FLT_INVALID_OPERATION"},
        {SIGFPE, FPE_FLTUND, 0xC0000093, "FLT_UNDERFLOW"},
        {SIGILL, ILL_ILLOPC, 0xC000001D, "ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, 0xC0000096, "PRIV_INSTRUCTION"},
        {SIGTRAP, TRAP_BRKPT, 0x80000003, "BREAKPOINT"},
        {SIGTRAP, TRAP_TRACE, 0x80000004, "SINGLE_STEP"},
        // No code of their own: the signal's number and description.
        {SIGABRT, SI_TKILL, SIGABRT, "Aborted"},
        {SIGSYS, SI_KERNEL, SIGSYS, "Bad system call"},
        {SIGBUS, 99, SIGBUS, "Bus error"},
        {SIGFPE, SI_USER, SIGFPE, "Floating point exception"},
        {SIGSEGV, SI_TKILL, SIGSEGV, "Segmentation fault"},
        {SIGILL, SI_QUEUE, SIGILL, "Illegal instruction"},
    };
    // A signal sent by a program carries a si_code that names no fault: SIGFPE with SI_USER gives
    // code 8 and the signal's description, not one of the arithmetic exceptions.
    for (const Case& c : cases) {
        const CrashException e = CrashExceptionForSignal(c.signal, c.siCode);
        EXPECT_EQ(e.code, c.code) << c.signal << "/" << c.siCode;
        EXPECT_STREQ(e.name, c.name) << c.signal << "/" << c.siCode;
    }
}
