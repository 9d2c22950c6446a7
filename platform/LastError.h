#pragma once
// The calling thread's last system error, as the program's device code reads
// it after a failed call. System codes are errno values.

#include "platform/Types.h"

#include <string>

DWORD GetLastError();
void SetLastError(DWORD code);

// The system's message text for a code; empty when the system has none.
std::string SystemErrorText(DWORD code);
