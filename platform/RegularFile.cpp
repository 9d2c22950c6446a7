#include "platform/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFileDescriptor(const std::string& path, int flags)
{
    // Looked at before the open too: opening some devices already acts.
    struct stat info {};
    if (path.empty() || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)))
        return -1;
    // O_NONBLOCK makes a pipe's open fail or return at once; on a regular
    // file it changes nothing.
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Checked again on the opened file, in case a pipe or a device took the
    // name since it was looked at.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

UniqueFile Adopt(int fd, const char* mode)
{
    if (fd < 0)
        return nullptr;
    UniqueFile file(::fdopen(fd, mode));
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

UniqueFile OpenRegularFileForReading(const std::string& path)
{
    return Adopt(OpenRegularFileDescriptor(path, O_RDONLY), "rb");
}

UniqueFile OpenRegularFileForWriting(const std::string& path)
{
    return Adopt(OpenRegularFileDescriptor(path, O_WRONLY | O_CREAT | O_APPEND), "ab");
}
