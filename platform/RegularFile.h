#pragma once
// Opening a file the user named for reading, when it must be a plain file:
// a pipe's open waits for a writer and a device's data may never end, so
// either would hold the thread that reads it.

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The file at `path` (a link followed) opened for binary reading, or null
// when it is anything but a regular file or cannot be opened. The open does
// not wait, and the type is checked again on the opened file, in case a pipe
// or a device took the name since it was first looked at.
UniqueFile OpenRegularFileForReading(const std::string& path);
