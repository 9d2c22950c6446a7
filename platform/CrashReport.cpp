#include "platform/CrashReport.h"

#include "platform/Paths.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

// Everything that runs once a crash has happened is written for a process in
// an unknown state: no heap, no stdio, no locks of ours; texts are built in
// fixed buffers and go out with plain system calls.

namespace {

constexpr int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
constexpr int FAULT_SIGNAL_COUNT = sizeof FAULT_SIGNALS / sizeof FAULT_SIGNALS[0];
constexpr std::size_t PATH_CHARS = 4096;
constexpr std::size_t LINE_CHARS = 1024;
constexpr std::size_t ALT_STACK_BYTES = 64 * 1024;
// Faults this close to the bottom of a thread's stack are taken as its overflow.
constexpr std::uintptr_t STACK_OVERFLOW_MARGIN = 64 * 1024;
constexpr int MAX_FRAMES = 128;
constexpr int ADDRESS_DIGITS = 2 * sizeof(void*);
constexpr const char* SEPARATOR = "//=====================================================\n";

// Constant-initialised, so that it is valid before any static constructor.
struct ReporterState {
    std::atomic<bool> installed;
    std::atomic<pid_t> writer; // the thread writing a report, 0 when none
    char reportPath[PATH_CHARS];
    char tracePath[PATH_CHARS];
    char movedNote[LINE_CHARS];
    char exePath[PATH_CHARS];
    int exeFd;
    const void* ownModuleBase;
    struct sigaction previous[FAULT_SIGNAL_COUNT];
    std::terminate_handler previousTerminate;
};
ReporterState g_reporter;

// The lowest address of the running thread's stack, 0 when unknown.
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t t_stackLow = 0;

// ---------------------------------------------------------------------------
// Lines built in a fixed buffer and written with one call each.

class CrashLine {
public:
    CrashLine& Text(const char* text)
    {
        while (text && *text && m_nLength < sizeof m_buffer)
            m_buffer[m_nLength++] = *text++;
        return *this;
    }
    CrashLine& Hex(std::uint64_t value, int minDigits)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n < minDigits && n < 16)
            digits[n++] = '0';
        while (n > 0 && m_nLength < sizeof m_buffer)
            m_buffer[m_nLength++] = digits[--n];
        return *this;
    }
    CrashLine& Address(std::uintptr_t value) { return Hex(value, ADDRESS_DIGITS); }
    CrashLine& Dec(long value)
    {
        char digits[24];
        int n = 0;
        unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            Text("-");
        while (n > 0 && m_nLength < sizeof m_buffer)
            m_buffer[m_nLength++] = digits[--n];
        return *this;
    }
    // Pads with blanks to `column` characters.
    CrashLine& PadTo(std::size_t column)
    {
        while (m_nLength < column && m_nLength < sizeof m_buffer)
            m_buffer[m_nLength++] = ' ';
        return *this;
    }
    // Writes the line to `fd` (when open) and starts a new one.
    void WriteTo(int fd)
    {
        if (fd >= 0) {
            const char* p = m_buffer;
            std::size_t left = m_nLength;
            while (left > 0) {
                const ssize_t n = write(fd, p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= static_cast<std::size_t>(n);
            }
        }
        m_nLength = 0;
    }

private:
    char m_buffer[LINE_CHARS];
    std::size_t m_nLength = 0;
};

struct CrashFiles {
    int report = -1;
    int trace = -1;

    void Report(CrashLine& line) { line.WriteTo(report); }
    void Trace(CrashLine& line) { line.WriteTo(trace); }
    void Both(const char* text)
    {
        CrashLine line;
        line.Text(text).WriteTo(report);
        line.Text(text).WriteTo(trace);
    }
};

void CopyText(char* target, std::size_t size, const std::string& text)
{
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

void SleepMs(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

pid_t CurrentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// ---------------------------------------------------------------------------
// Modules and symbols.

// Where a code address lies: its module, the number of the module's loaded
// segment that holds it (from 1) and its offset from the module's load
// address, the number that addr2line and objdump take.
struct ModuleAddress {
    const char* path = "";
    std::uintptr_t base = 0;
    unsigned segment = 0;
    std::uintptr_t offset = 0;
};

struct ModuleSearch {
    std::uintptr_t address;
    ModuleAddress result;
    bool found;
};

int FindModuleCallback(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    unsigned segment = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        ++segment;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (search->address < start || search->address - start >= ph.p_memsz)
            continue;
        search->result.path = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : g_reporter.exePath;
        search->result.base = info->dlpi_addr;
        search->result.segment = segment;
        search->result.offset = search->address - info->dlpi_addr;
        search->found = true;
        return 1;
    }
    return 0;
}

ModuleAddress FindModule(std::uintptr_t address)
{
    ModuleSearch search{address, {}, false};
    dl_iterate_phdr(FindModuleCallback, &search);
    return search.found ? search.result : ModuleAddress{};
}

// A module file mapped to read its full symbol table, which also names the
// functions that the dynamic table leaves out.
class SymbolFile {
public:
    ~SymbolFile() { Close(); }

    // Maps the file of `module` unless it is the one already mapped.
    void Open(const ModuleAddress& module)
    {
        if (m_pPath == module.path)
            return;
        Close();
        m_pPath = module.path;
        const bool isExe = module.path == g_reporter.exePath;
        const int fd = isExe ? g_reporter.exeFd : open(module.path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                m_pData = static_cast<const unsigned char*>(p);
                m_nSize = static_cast<std::size_t>(st.st_size);
                FindTable();
            }
        }
        if (!isExe)
            close(fd);
    }

    // The function holding `offset` (module-relative) and the distance from
    // its start; null when the table has none.
    const char* Lookup(std::uintptr_t offset, std::uintptr_t* displacement) const
    {
        const ElfW(Sym)* best = nullptr;
        for (std::size_t i = 0; i < m_nSymbols; ++i) {
            const ElfW(Sym)& s = m_pSymbols[i];
            if ((s.st_info & 0xF) != STT_FUNC || s.st_value == 0 || s.st_name >= m_nStrings)
                continue;
            if (offset >= s.st_value && offset - s.st_value < (s.st_size ? s.st_size : 1)) {
                best = &s;
                break;
            }
        }
        if (!best)
            return nullptr;
        *displacement = offset - best->st_value;
        return m_pStrings + best->st_name;
    }

    void Close()
    {
        if (m_pData)
            munmap(const_cast<unsigned char*>(m_pData), m_nSize);
        m_pData = nullptr;
        m_nSize = 0;
        m_pSymbols = nullptr;
        m_nSymbols = 0;
        m_pPath = nullptr;
    }

private:
    void FindTable()
    {
        if (m_nSize < sizeof(ElfW(Ehdr)) || std::memcmp(m_pData, ELFMAG, SELFMAG) != 0)
            return;
        ElfW(Ehdr) eh;
        std::memcpy(&eh, m_pData, sizeof eh);
        if (eh.e_shentsize != sizeof(ElfW(Shdr)) || eh.e_shoff == 0 || eh.e_shoff > m_nSize ||
            eh.e_shnum > (m_nSize - eh.e_shoff) / sizeof(ElfW(Shdr)))
            return;
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(m_pData + eh.e_shoff);
        for (unsigned i = 0; i < eh.e_shnum; ++i) {
            const ElfW(Shdr)& sym = sections[i];
            if (sym.sh_type != SHT_SYMTAB || sym.sh_link >= eh.e_shnum)
                continue;
            const ElfW(Shdr)& str = sections[sym.sh_link];
            if (sym.sh_offset > m_nSize || sym.sh_size > m_nSize - sym.sh_offset || str.sh_offset > m_nSize ||
                str.sh_size > m_nSize - str.sh_offset || str.sh_size == 0 ||
                m_pData[str.sh_offset + str.sh_size - 1] != '\0')
                return;
            m_pSymbols = reinterpret_cast<const ElfW(Sym)*>(m_pData + sym.sh_offset);
            m_nSymbols = sym.sh_size / sizeof(ElfW(Sym));
            m_pStrings = reinterpret_cast<const char*>(m_pData + str.sh_offset);
            m_nStrings = str.sh_size;
            return;
        }
    }

    const char* m_pPath = nullptr;
    const unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    const ElfW(Sym)* m_pSymbols = nullptr;
    std::size_t m_nSymbols = 0;
    const char* m_pStrings = nullptr;
    std::size_t m_nStrings = 0;
};

// The function holding `pc`, from the module's full symbol table or else
// from the dynamic linker's exported names.
const char* FindFunction(std::uintptr_t pc, const ModuleAddress& module, SymbolFile& symbols,
                         std::uintptr_t* displacement)
{
    if (*module.path) {
        symbols.Open(module);
        if (const char* name = symbols.Lookup(module.offset, displacement))
            return name;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(pc), &info) && info.dli_sname && info.dli_saddr) {
        *displacement = pc - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
        return info.dli_sname;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The call stack.

struct StackFrame {
    std::uintptr_t pc;
    std::uintptr_t frame;
    // pc is the faulting instruction itself, not a return address.
    bool exact;
};

struct StackWalk {
    StackFrame frames[MAX_FRAMES];
    int count = 0;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data)
{
    auto* walk = static_cast<StackWalk*>(data);
    if (walk->count >= MAX_FRAMES)
        return _URC_END_OF_STACK;
    int beforeInstruction = 0;
    const std::uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    walk->frames[walk->count++] = {pc, static_cast<std::uintptr_t>(_Unwind_GetCFA(context)), beforeInstruction != 0};
    return _URC_NO_REASON;
}

// Copies `size` bytes from `address` when they are readable memory, through a
// pipe, so that a bad address gives an error instead of a second fault.
bool ReadMemory(std::uintptr_t address, void* target, std::size_t size)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const bool ok = write(fds[1], reinterpret_cast<const void*>(address), size) == static_cast<ssize_t>(size) &&
                    read(fds[0], target, size) == static_cast<ssize_t>(size);
    close(fds[0]);
    close(fds[1]);
    return ok;
}

void WriteLogicalAddress(CrashLine& line, const ModuleAddress& module, int segmentDigits)
{
    line.Hex(module.segment, segmentDigits).Text(":").Hex(module.offset, 8).Text(" ").Text(module.path);
}

void WriteUnwoundStack(CrashFiles& files, const StackWalk& walk, int first)
{
    CrashLine line;
    files.Report(line.Text("\nCall stack:\n"));
    files.Report(line.Text("Address").PadTo(ADDRESS_DIGITS + 2).Text("Frame\n"));
    SymbolFile symbols;
    for (int i = first; i < walk.count; ++i) {
        const StackFrame& f = walk.frames[i];
        // A return address may lie past the end of a call's function.
        const std::uintptr_t lookup = f.exact ? f.pc : f.pc - 1;
        ModuleAddress module = FindModule(lookup);
        line.Address(f.pc).Text("  ").Address(f.frame).Text("  ");
        std::uintptr_t displacement = 0;
        if (const char* name = FindFunction(lookup, module, symbols, &displacement)) {
            line.Text(name).Text("+").Hex(displacement + (f.pc - lookup), 1).Text("\n");
        } else {
            module.offset += f.pc - lookup;
            WriteLogicalAddress(line, module, 4);
            line.Text("\n");
        }
        files.Report(line);
    }
}

void WriteFramePointerStack(CrashFiles& files, std::uintptr_t pc, std::uintptr_t frame)
{
    CrashLine line;
    files.Report(line.Text("\nCall stack:\n"));
    files.Report(line.Text("Address")
                     .PadTo(ADDRESS_DIGITS + 2)
                     .Text("Frame")
                     .PadTo(2 * (ADDRESS_DIGITS + 2))
                     .Text("Logical addr  Module\n"));
    for (int n = 0; n < MAX_FRAMES; ++n) {
        line.Address(pc).Text("  ").Address(frame).Text("  ");
        WriteLogicalAddress(line, FindModule(pc), 4);
        files.Report(line.Text("\n"));
        // A frame holds the caller's frame pointer and, above it, the return address.
        std::uintptr_t saved[2];
        if (frame % sizeof(void*) != 0 || !ReadMemory(frame, saved, sizeof saved))
            break;
        if (saved[0] <= frame)
            break;
        pc = saved[1];
        frame = saved[0];
    }
}

// ---------------------------------------------------------------------------
// The report.

struct CrashContext {
    CrashException exception;
    std::uintptr_t faultPc = 0;
    const ucontext_t* context = nullptr;
    bool fromSignal = false;
};

#if defined(__x86_64__)
std::uint16_t ReadSegment(int which)
{
    std::uint16_t v = 0;
    switch (which) {
    case 0: asm volatile("mov %%cs, %0" : "=r"(v)); break;
    case 1: asm volatile("mov %%ss, %0" : "=r"(v)); break;
    case 2: asm volatile("mov %%ds, %0" : "=r"(v)); break;
    case 3: asm volatile("mov %%es, %0" : "=r"(v)); break;
    case 4: asm volatile("mov %%fs, %0" : "=r"(v)); break;
    default: asm volatile("mov %%gs, %0" : "=r"(v)); break;
    }
    return v;
}
#endif

void WriteRegisters(CrashFiles& files, const CrashContext& crash)
{
    CrashLine line;
    files.Report(line.Text("\nRegisters:\n"));
#if defined(__x86_64__)
    const greg_t* r = crash.context->uc_mcontext.gregs;
    struct Named {
        const char* label;
        int index;
    };
    static constexpr Named general[] = {
        {"RAX:", REG_RAX}, {"RBX:", REG_RBX}, {"RCX:", REG_RCX}, {"RDX:", REG_RDX}, {"RSI:", REG_RSI},
        {"RDI:", REG_RDI}, {"R8:", REG_R8},   {"R9:", REG_R9},   {"R10:", REG_R10}, {"R11:", REG_R11},
        {"R12:", REG_R12}, {"R13:", REG_R13}, {"R14:", REG_R14}, {"R15:", REG_R15},
    };
    for (const Named& n : general)
        files.Report(line.Text(n.label).Hex(static_cast<std::uint64_t>(r[n.index]), 16).Text("\n"));
    // The saved context holds cs, gs, fs and, when the kernel says so, ss;
    // the other segment registers are the thread's own and do not change.
    constexpr unsigned long SIGCONTEXT_HAS_SS = 0x2;
    const auto packed = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    std::uint16_t cs = ReadSegment(0), ss = ReadSegment(1), fs = ReadSegment(4), gs = ReadSegment(5);
    if (crash.fromSignal) {
        cs = static_cast<std::uint16_t>(packed);
        gs = static_cast<std::uint16_t>(packed >> 16);
        fs = static_cast<std::uint16_t>(packed >> 32);
        if (crash.context->uc_flags & SIGCONTEXT_HAS_SS)
            ss = static_cast<std::uint16_t>(packed >> 48);
    }
    files.Report(line.Text("CS:RIP:").Hex(cs, 4).Text(":").Hex(static_cast<std::uint64_t>(r[REG_RIP]), 16).Text("\n"));
    files.Report(line.Text("SS:RSP:")
                     .Hex(ss, 4)
                     .Text(":")
                     .Hex(static_cast<std::uint64_t>(r[REG_RSP]), 16)
                     .Text("  RBP:")
                     .Hex(static_cast<std::uint64_t>(r[REG_RBP]), 16)
                     .Text("\n"));
    files.Report(line.Text("DS:")
                     .Hex(ReadSegment(2), 4)
                     .Text("  ES:")
                     .Hex(ReadSegment(3), 4)
                     .Text("  FS:")
                     .Hex(fs, 4)
                     .Text("  GS:")
                     .Hex(gs, 4)
                     .Text("\n"));
    files.Report(line.Text("Flags:").Hex(static_cast<std::uint64_t>(r[REG_EFL]), 8).Text("\n"));
#else
    (void)crash;
    files.Report(line.Text("(not recorded on this processor)\n"));
#endif
}

void ContextFrame(const ucontext_t* context, std::uintptr_t* pc, std::uintptr_t* frame)
{
#if defined(__x86_64__)
    *pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    *frame = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RBP]);
#else
    (void)context;
    *pc = 0;
    *frame = 0;
#endif
}

// The first frame of the faulting code in `walk`: for a signal the frame of
// the faulting instruction, for an unhandled exception the frame that threw.
// -1 when the walk does not reach it.
int FaultFrame(const StackWalk& walk, const CrashContext& crash)
{
    if (crash.fromSignal) {
        for (int i = 0; i < walk.count; ++i)
            if (walk.frames[i].pc == crash.faultPc)
                return i;
        return -1;
    }
    static constexpr const char* throwers[] = {"__cxa_throw", "__cxa_rethrow",
                                               "_ZSt17rethrow_exceptionNSt15__exception_ptr13exception_ptrE"};
    int thrower = -1;
    for (int i = 0; i < walk.count; ++i) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(walk.frames[i].pc - 1), &info) || !info.dli_sname)
            continue;
        for (const char* name : throwers)
            if (std::strcmp(info.dli_sname, name) == 0)
                thrower = i + 1;
    }
    return thrower < walk.count ? thrower : -1;
}

// The first frame outside the reporter itself.
int FirstForeignFrame(const StackWalk& walk)
{
    for (int i = 0; i < walk.count; ++i) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(walk.frames[i].pc - 1), &info) ||
            info.dli_fbase != g_reporter.ownModuleBase)
            return i;
    }
    return 0;
}

void WriteCrashReport(CrashFiles& files, CrashContext& crash)
{
    StackWalk walk;
    _Unwind_Backtrace(CollectFrame, &walk);
    int first = FaultFrame(walk, crash);
    if (!crash.fromSignal) {
        const int foreign = FirstForeignFrame(walk);
        if (first >= 0)
            crash.faultPc = walk.frames[first].pc;
        else if (foreign < walk.count)
            crash.faultPc = walk.frames[foreign].pc;
        first = foreign;
    }

    CrashLine line;
    files.Report(line.Text("Exception code: ").Hex(crash.exception.code, 8).Text(" ").Text(crash.exception.name).Text("\n"));
    files.Report(line.Text("Fault address:  ").Address(crash.faultPc).Text(" "));
    WriteLogicalAddress(line, FindModule(crash.faultPc), 2);
    files.Report(line.Text("\n"));
    char threadName[17] = {};
    prctl(PR_GET_NAME, threadName, 0, 0, 0);
    files.Report(line.Text("Thread:         ").Text(threadName).Text(" (").Dec(CurrentThreadId()).Text(")\n"));
    WriteRegisters(files, crash);

    const void* unwinder = reinterpret_cast<const void*>(&_Unwind_Backtrace);
    line.Text("_Unwind_Backtrace address = ").Address(reinterpret_cast<std::uintptr_t>(unwinder)).Text("[");
    WriteLogicalAddress(line, FindModule(reinterpret_cast<std::uintptr_t>(unwinder)), 4);
    files.Trace(line.Text("]\n"));
    files.Trace(line.Text("dladdr address = ").Address(reinterpret_cast<std::uintptr_t>(&dladdr)).Text("\n"));

    // Code without unwind tables stops the unwinder at the faulting frame or
    // before it; the frame pointers may still lead further.
    if (first >= 0 && walk.count - first >= 2) {
        files.Trace(line.Text("Call stack walked by backtrace\n"));
        WriteUnwoundStack(files, walk, first);
    } else {
        files.Trace(line.Text("backtrace did not get past the faulting frame; call stack walked by frame pointers\n"));
        std::uintptr_t pc = 0, frame = 0;
        ContextFrame(crash.context, &pc, &frame);
        WriteFramePointerStack(files, pc, frame);
    }
    files.Both("\n");
}

// Opens a report file for appending, write-through, and takes its lock; a
// file held by another process's report is waited for a few seconds.
int OpenLocked(const char* path)
{
    if (!*path)
        return -1;
    // A pipe in the file's place would hold the crashing program in the
    // open, or take the report: only a regular file is written. Inside the
    // signal handler nothing may allocate, so not the shared opener.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    for (int tries = 0; tries < 300; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        SleepMs(10);
    }
    close(fd);
    return -1;
}

// One report at a time: another thread's crash waits for it (and then takes
// its previous action); a fault inside the report itself writes nothing more.
bool EnterReporter()
{
    const pid_t self = CurrentThreadId();
    for (int tries = 0; tries < 1000; ++tries) {
        pid_t expected = 0;
        if (g_reporter.writer.compare_exchange_strong(expected, self))
            return true;
        if (expected == self)
            return false;
        SleepMs(10);
    }
    return false;
}

void ReportCrash(CrashContext& crash)
{
    if (!EnterReporter())
        return;
    const int savedErrno = errno;
    CrashFiles files;
    files.report = OpenLocked(g_reporter.reportPath);
    if (files.report >= 0) {
        files.trace = OpenLocked(g_reporter.tracePath);
        if (files.trace >= 0 && *g_reporter.movedNote && lseek(files.trace, 0, SEEK_END) == 0) {
            CrashLine line;
            files.Trace(line.Text(g_reporter.movedNote).Text("\n"));
        }
        files.Both(SEPARATOR);
        WriteCrashReport(files, crash);
        if (files.trace >= 0)
            close(files.trace);
        close(files.report);
    }
    errno = savedErrno;
    g_reporter.writer.store(0);
}

int SignalSlot(int signal)
{
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i)
        if (FAULT_SIGNALS[i] == signal)
            return i;
    return -1;
}

bool IsStackOverflow(int signal, const siginfo_t* info)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    return signal == SIGSEGV && t_stackLow != 0 && address + STACK_OVERFLOW_MARGIN >= t_stackLow &&
           address < t_stackLow + STACK_OVERFLOW_MARGIN;
}

void CrashFilter(int signal, siginfo_t* info, void* rawContext)
{
    CrashContext crash;
    crash.exception = IsStackOverflow(signal, info) ? CrashException{0xC00000FD, "STACK_OVERFLOW"}
                                                    : CrashExceptionForSignal(signal, info->si_code);
    crash.context = static_cast<const ucontext_t*>(rawContext);
    crash.fromSignal = true;
    std::uintptr_t frame = 0;
    ContextFrame(crash.context, &crash.faultPc, &frame);
    ReportCrash(crash);

    // The previous action follows. A fault raised by an instruction comes back
    // when the handler returns, with its own details; any other is raised
    // again and waits, blocked, until then.
    const int slot = SignalSlot(signal);
    if (slot >= 0)
        sigaction(signal, &g_reporter.previous[slot], nullptr);
    const bool refaults =
        info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
    if (!refaults)
        raise(signal);
}

// The unhandled-exception name: the type as the compiler names it and, for a
// standard exception, its text.
void NameCurrentException(char* buffer, std::size_t size)
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        CopyText(buffer, size, "std::terminate without an exception");
        return;
    }
    std::size_t n = 0;
    auto append = [&](const char* text) {
        while (*text && n + 1 < size)
            buffer[n++] = *text++;
        buffer[n] = '\0';
    };
    append("C++ exception ");
    append(type->name());
    try {
        throw;
    } catch (const std::exception& e) {
        append(": ");
        append(e.what());
    } catch (...) {
    }
}

char g_exceptionName[LINE_CHARS];

[[noreturn]] void CrashTerminate()
{
    ucontext_t context;
    getcontext(&context);
    NameCurrentException(g_exceptionName, sizeof g_exceptionName);
    CrashContext crash;
    crash.exception = {abi::__cxa_current_exception_type() ? CRASH_CODE_CPP_EXCEPTION : 0, g_exceptionName};
    crash.context = &context;
    ReportCrash(crash);

    // The previous handler decides; its abort is reported no second time.
    const int slot = SignalSlot(SIGABRT);
    sigaction(SIGABRT, &g_reporter.previous[slot], nullptr);
    std::terminate_handler previous = g_reporter.previousTerminate;
    std::set_terminate(previous);
    if (previous)
        previous();
    std::abort();
}

void RestorePreviousHandlers()
{
    if (!g_reporter.installed.load())
        return;
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i)
        sigaction(FAULT_SIGNALS[i], &g_reporter.previous[i], nullptr);
    std::set_terminate(g_reporter.previousTerminate);
}

bool FolderWritable(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

CrashException CrashExceptionForSignal(int signal, int siCode)
{
    // A signal sent by a process, not raised by an instruction, has no code.
    const bool raisedByCpu = siCode > 0;
    switch (raisedByCpu ? signal : 0) {
    case SIGSEGV:
        return {0xC0000005, "ACCESS_VIOLATION"};
    case SIGBUS:
        if (siCode == BUS_ADRALN)
            return {0x80000002, "DATATYPE_MISALIGNMENT"};
        if (siCode == BUS_ADRERR || siCode == BUS_OBJERR)
            return {0xC0000006, "IN_PAGE_ERROR"};
        break;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return {0xC0000094, "INT_DIVIDE_BY_ZERO"};
        case FPE_INTOVF: return {0xC0000095, "INT_OVERFLOW"};
        case FPE_FLTDIV: return {0xC000008E, "FLT_DIVIDE_BY_ZERO"};
        case FPE_FLTOVF: return {0xC0000091, "FLT_OVERFLOW"};
        case FPE_FLTUND: return {0xC0000093, "FLT_UNDERFLOW"};
        case FPE_FLTRES: return {0xC000008F, "FLT_INEXACT_RESULT"};
        case FPE_FLTINV: return {0xC0000090, "FLT_INVALID_OPERATION"};
        case FPE_FLTSUB: return {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"};
        default: break;
        }
        break;
    case SIGILL:
        if (siCode == ILL_PRVOPC || siCode == ILL_PRVREG)
            return {0xC0000096, "PRIV_INSTRUCTION"};
        return {0xC000001D, "ILLEGAL_INSTRUCTION"};
    case SIGTRAP:
        if (siCode == TRAP_TRACE)
            return {0x80000004, "SINGLE_STEP"};
        return {0x80000003, "BREAKPOINT"};
    default:
        break;
    }
    const char* description = sigdescr_np(signal);
    return {static_cast<DWORD>(signal), description ? description : ""};
}

CrashReportFiles MakeCrashReportFiles(const std::string& executablePath, bool programFolderWritable,
                                      const std::string& userDataFolder)
{
    CrashReportFiles files;
    const auto slash = executablePath.rfind('/');
    const std::string programFolder = slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
    const std::string name = executablePath.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty())
        return files;
    // A leading dot marks a hidden file, not an extension.
    const auto dot = name.rfind('.');
    const std::string stem = dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
    std::string folder = programFolder;
    if (!programFolderWritable && !userDataFolder.empty()) {
        folder = userDataFolder;
        files.movedNote = "The program folder " + programFolder + " is not writable: crash reports are written to " +
                          userDataFolder;
    }
    files.report = folder + stem + ".RPT";
    files.trace = folder + stem + ".TRC";
    return files;
}

bool InstallCrashHandler()
{
    if (g_reporter.installed.exchange(true))
        return true;
    const std::string exe = GetExecutablePath();
    const bool writable = FolderWritable(exe);
    const CrashReportFiles files = MakeCrashReportFiles(exe, writable, writable ? std::string() : GetPerUserDataFolder());
    CopyText(g_reporter.exePath, sizeof g_reporter.exePath, exe);
    CopyText(g_reporter.reportPath, sizeof g_reporter.reportPath, files.report);
    CopyText(g_reporter.tracePath, sizeof g_reporter.tracePath, files.trace);
    CopyText(g_reporter.movedNote, sizeof g_reporter.movedNote, files.movedNote);
    // Held open so that the symbols read at a crash are those of the running
    // file even when an update has replaced it.
    g_reporter.exeFd = exe.empty() ? -1 : open(exe.c_str(), O_RDONLY | O_CLOEXEC);
    Dl_info own{};
    if (dladdr(reinterpret_cast<void*>(&InstallCrashHandler), &own))
        g_reporter.ownModuleBase = own.dli_fbase;

    // The unwinder is first used here, not in a crash, so that whatever it
    // sets up on first use is ready.
    StackWalk warmUp;
    _Unwind_Backtrace(CollectFrame, &warmUp);

    struct sigaction action {};
    action.sa_sigaction = CrashFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i)
        sigaction(FAULT_SIGNALS[i], &action, &g_reporter.previous[i]);
    g_reporter.previousTerminate = std::set_terminate(CrashTerminate);
    std::atexit(RestorePreviousHandlers);

    // The main thread's stack lives as long as the process.
    static ThreadCrashStack mainThreadStack;
    return true;
}

ThreadCrashStack::ThreadCrashStack()
{
    if (!g_reporter.installed.load())
        return;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0)
            t_stackLow = reinterpret_cast<std::uintptr_t>(low);
        pthread_attr_destroy(&attr);
    }
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    // One guard page below the stack, so that an overflow of the handler
    // itself faults instead of writing over other memory.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = ALT_STACK_BYTES + page;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    mprotect(memory, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = ALT_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    m_pMemory = memory;
    m_nSize = size;
}

ThreadCrashStack::~ThreadCrashStack()
{
    if (!m_pMemory)
        return;
    stack_t current{};
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(m_pMemory) + page) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(m_pMemory, m_nSize);
}
