#pragma once
// What the serial outputs (ASCII, binary, speed log) do when a write fails:
// a line that went away (a USB adapter pulled, its reader gone) is closed,
// so that its stage opens it again every second like one that did not open
// at Go. A full queue or a short write is only a line that does not drain,
// and a write still under way no failure: they keep the port open.

#include "core/IOSerial.h"
#include "platform/Types.h"

#include <string>

// A write still under way; not a failure.
constexpr DWORD IO_PENDING = 997;

// The device error a write left means the line is gone.
bool IsLostLineError(DWORD error);

// After a write that did not take the whole block: when the line is gone,
// closes the port and gives the reason (the device's error text); false,
// with the port left open, otherwise.
bool CloseLostSerialOutput(CIOSerial& serial, std::string& reason);
