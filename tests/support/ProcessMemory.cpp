/*
 * Takes the resident sizes from the kernel's /proc/self/status and resets the peak through
 * /proc/self/clear_refs, so a test resets first, runs its load, then reads the peak.
 */
#include "tests/support/ProcessMemory.h"

#include <fstream>
#include <string>

namespace testsupport {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::int64_t StatusBytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon keeps a name from matching a longer one that begins with it.
        if (line.rfind(name + ":", 0) == 0)
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    }
    return -1;
}

} // namespace

bool ResetPeakResidentMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::int64_t ResidentBytes()
{
    return StatusBytes("VmRSS");
}

std::int64_t PeakResidentBytes()
{
    return StatusBytes("VmHWM");
}

} // namespace testsupport
