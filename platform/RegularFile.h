#pragma once
// Opening a file the user named for reading, when it must be a plain file:
// a pipe's open waits for a writer and a device's data may never end, so
// either would hold the thread that reads it. Files the program writes at a
// name are opened the same way: a pipe's open for writing waits for a reader.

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

// The file at `path` opened for binary appending, made when there is none;
// null when the name holds anything but a regular file or it cannot be
// opened. The open does not wait.
UniqueFile OpenRegularFileForWriting(const std::string& path);

// The descriptor of the file at `path` opened with the open(2) `flags`
// (O_CREAT makes a missing one), or -1 when the name holds anything but a
// regular file or it cannot be opened. The open does not wait, and the type
// is checked before and after it: a pipe at the name is refused at once.
int OpenRegularFileDescriptor(const std::string& path, int flags);
