#pragma once
// The serial ports present on this computer, as the option store lists them
// for the communication settings.

#include <functional>
#include <string>
#include <vector>

// The names of the ports whose device exists ("COM1"...), as the serial
// layer maps names to devices.
std::vector<std::string> ListPresentSerialPorts();

// Replaces the source of that list (tests); an empty function restores the
// system's. Returns the one replaced.
using SerialPortLister = std::function<std::vector<std::string>()>;
SerialPortLister SetSerialPortLister(SerialPortLister lister);
