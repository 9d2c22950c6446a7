#pragma once
// What a fuzz target sets up once for its whole run: message boxes answered
// with OK at once, a clock that stands still, so that every wait passes at
// once, and the serial ports listed once.

#include "options/SerialPortList.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"
#include "tests/support/FakeClock.h"

#include <string>

namespace fuzzsetup {

inline void AnswerMessageBoxes()
{
    static const bool hooked = [] {
        SetMessageBoxHook([](const std::string&, const std::string&, UINT) { return IDOK; });
        return true;
    }();
    (void)hooked;
}

inline void StopTheClock()
{
    static const testsupport::FakeClock* clock = new testsupport::FakeClock(1'709'640'000'000, 0.0);
    (void)clock;
}

// Options made for every input list the serial ports; reading the system's
// device folders each time is a good part of a run's time.
inline void ListSerialPortsOnce()
{
    static const bool listed = [] {
        SetSerialPortLister([ports = ListSerialPorts()] { return ports; });
        return true;
    }();
    (void)listed;
}

} // namespace fuzzsetup
