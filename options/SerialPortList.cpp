#include "options/SerialPortList.h"

#include <cstdlib>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

namespace {

std::mutex g_mutex;
SerialPortLister g_lister;

bool DeviceExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The serial layer's mapping of port names to devices: entries of
// OSTREL_SERIAL_PORTS ("COM7=/dev/ttyUSB0:COM8=/dev/pts/3"), else COMn on
// /dev/ttyS(n-1).
std::vector<std::string> SystemSerialPorts()
{
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> mapped;
    if (const char* env = std::getenv("OSTREL_SERIAL_PORTS")) {
        std::istringstream in(env);
        std::string item;
        while (std::getline(in, item, ':')) {
            const auto eq = item.find('=');
            if (eq != std::string::npos && eq > 0)
                mapped.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        }
    }
    for (int n = 1; n <= 256; ++n) {
        const std::string name = "COM" + std::to_string(n);
        std::string device = "/dev/ttyS" + std::to_string(n - 1);
        for (const auto& [mappedName, mappedDevice] : mapped)
            if (mappedName == name) {
                device = mappedDevice;
                break;
            }
        if (DeviceExists(device))
            names.push_back(name);
    }
    return names;
}

} // namespace

std::vector<std::string> ListPresentSerialPorts()
{
    SerialPortLister lister;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        lister = g_lister;
    }
    return lister ? lister() : SystemSerialPorts();
}

SerialPortLister SetSerialPortLister(SerialPortLister lister)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_lister, lister);
    return lister;
}
