// A program that installs the crash reporter and then crashes the way its
// first argument says, for the crash-report tests.

#include "platform/CrashReport.h"
#include "platform/Thread.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" void CrashWithDownwardFrameChain();

__attribute__((noinline)) void DereferenceNull()
{
    volatile int* volatile p = nullptr;
    *p = 1;
}

__attribute__((noinline)) int DivideByZero()
{
    volatile int zero = 0;
    volatile int value = 7;
    return value / zero;
}

__attribute__((noinline)) void ThrowFromWorker()
{
    throw std::runtime_error("worker gave up");
}

// Ends only when the stack does; `limit` is never reached.
__attribute__((noinline)) int RecurseForever(int depth, int limit)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == limit)
        return pad[0];
    return RecurseForever(depth + 1, limit) + pad[0];
}

int main(int argc, char** argv)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallCrashHandler();
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "null") == 0)
        DereferenceNull();
    else if (std::strcmp(mode, "intdiv") == 0)
        return DivideByZero();
    else if (std::strcmp(mode, "throw") == 0)
        StartNamedThread("WORKER", [] { ThrowFromWorker(); }).join();
    else if (std::strcmp(mode, "overflow") == 0)
        StartNamedThread("DEEP", [] { RecurseForever(0, -1); }).join();
    else if (std::strcmp(mode, "abort") == 0)
        std::abort();
    else if (std::strcmp(mode, "framechain") == 0)
        CrashWithDownwardFrameChain();
    return 0;
}
