// Arbitrary bytes as an option file read into the option store, and as a
// custom NMEA sentence file.

#include "options/Options.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

// A file written just now is read again at every look-up until its time
// stamps settle, so one run frees a copy of the file per option. The
// default quarantine keeps hundreds of MB of those copies and the workers
// reach the memory limit while the corpus loads; a small one still catches
// a use after free within a run.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COptions* options = new COptions(); // one store for the whole run: building its table is costly
    const std::string file = "/tmp/ostrel-fuzz-options-" + std::to_string(getpid()) + ".ini";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    options->LoadDefaults();
    options->SetFileName(file);
    options->ReadAll(true);
    std::remove(file.c_str());

    if (std::FILE* mem = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        options->ReadCustomNmeaFile(mem);
        std::fclose(mem);
    }
    return 0;
}
