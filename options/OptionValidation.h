#pragma once
// What the option validation tells its callers besides true or false: the
// page of the "Program Options" sheet that holds the first problem, so that
// the sheet can reopen where the user has to correct it.

#include "platform/Types.h"

#include <string>

// The pages of the "Program Options" sheet in their order on the sheet.
enum class OptionSheetPage : int {
    None = -1,
    Communication = 0,
    AdcpSetup = 1,
    Recording = 2,
    Navigation = 3,
    Transformation = 4,
    Averaging = 5,
    Screening = 6,
    UserExit = 7,
    SimInputs = 8,
};

