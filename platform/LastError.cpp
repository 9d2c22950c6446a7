#include "platform/LastError.h"

#include <cstring>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

std::string SystemErrorText(DWORD code)
{
    if (code == 0 || code > 4095)
        return {};
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (!text || std::strncmp(text, "Unknown error", 13) == 0)
        return {};
    return text;
}
