// Arbitrary bytes as a recorded ensemble file: framing forward and stepping
// back never read outside a buffer and always end.

#include "core/EnsFileIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& FilePath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/ostrel-fuzz-ensfile-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        static std::string made = pattern;
        std::atexit([] { unlink(made.c_str()); });
        return made;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::FILE* f = std::fopen(FilePath().c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CEnsFileIO reader;
    if (!reader.Open(FilePath(), {FOM_READ | FOM_BINARY, 0, 0}))
        return 0;
    int ready = 0;
    for (std::size_t calls = 0; calls <= size + 1; ++calls) {
        const int code = reader.GetNextEnsemble();
        if (code == ENS_IO_NOTHING_TO_READ)
            break;
        if (code == ENS_IO_READY)
            ++ready;
    }
    for (int i = 0; i <= ready; ++i)
        if (reader.GetPrevEnsemble() != ENS_IO_READY)
            break;
    return 0;
}
