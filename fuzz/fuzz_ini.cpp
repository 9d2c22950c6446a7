// Arbitrary bytes as an INI file: every read of the private-profile functions
// and a rewrite of one key must stay inside their buffers and terminate.

#include "platform/Ini.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

std::string ScratchFile()
{
    return "/tmp/ostrel-fuzz-ini-" + std::to_string(getpid()) + ".ini";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string file = ScratchFile();
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    char buffer[256];
    for (const char* section : {"Settings", "Wnd State MainFrame", "", "a"}) {
        for (const auto& [key, value] : GetPrivateProfileEntries(file, section)) {
            GetPrivateProfileString(section, key.c_str(), "", buffer, sizeof buffer, file.c_str());
            GetPrivateProfileInt(section, key.c_str(), 7, file.c_str());
            (void)GetPrivateProfileValue(file, section, key);
        }
        GetPrivateProfileString(section, "", "def", buffer, 1, file.c_str());
    }
    WritePrivateProfileString("Settings", "Key", "Value", file.c_str());
    GetPrivateProfileString("Settings", "Key", "", buffer, sizeof buffer, file.c_str());
    std::remove(file.c_str());
    return 0;
}
