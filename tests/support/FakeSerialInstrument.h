#pragma once
// An ADCP instrument cabled to one serial port of a computer without
// devices: the ports are fake serial back ends (ISerialPort), and the
// instrument answers inside the program's own calls, with its delays on the
// program clock, so that a frozen FakeClock runs every time-out at once and
// in the same order each time. No thread of its own.
//
// - Line settings: the instrument's "CB" code (baud digit, parity digit,
//   stop-bit digit: "CB411" is 9600 baud, no parity, one stop bit). While
//   the program's port runs at other settings (or other than 8 data bits),
//   what the program sends reaches it as garbage, which it drops and counts,
//   and what it sends reaches the program as garbage (bytes above 127).
// - Wake-up: a break, whatever the settings. It drops the partly received
//   command and whatever it was still sending, and sends its banner (which
//   names "Kv Instruments" and ends with ">"), at its own settings.
// - Commands: every CR- or LF-ended line, echoed, answered and ended by ">".
//   "CB?" answers "CB = 411 ...", "CBxyz" switches the settings once its
//   answer has gone out at the old ones, "CK" stores the settings. In boot
//   firmware the banner ends "*\r\n>" and has no maker's name, "Bx" switches
//   the baud rate alone (no parity, one stop bit) and nothing else acts.
// - Ports: a back end opened on the instrument's device talks to it; on any
//   other device it hears nothing and says nothing. The device opens
//   exclusively. Closing a port drops what it had received and not read.

#include "platform/SerialPort.h"
#include "platform/Types.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class FakeSerialInstrument {
public:
    // The log entry of a wake-up.
    static constexpr const char* WAKE = "<wake>";

    struct Heard {
        std::string text;        // the command with its line end
        SerialLineSettings line; // the program's line settings when it came
    };

    // Cabled to `portName` as the program names it ("COM3"); at 9600 baud,
    // no parity, one stop bit.
    explicit FakeSerialInstrument(std::string portName = "COM1");
    ~FakeSerialInstrument();
    FakeSerialInstrument(const FakeSerialInstrument&) = delete;
    FakeSerialInstrument& operator=(const FakeSerialInstrument&) = delete;

    // A back end for one serial object of the program, and a maker of them.
    std::unique_ptr<ISerialPort> MakeBackend();
    std::function<std::unique_ptr<ISerialPort>()> Factory();

    // --- What it is ---
    void SetCbCode(WORD code);
    void SetBanner(const std::string& banner);
    void SetBootFirmware(bool boot);
    // Switched off, it hears and says nothing.
    void SetPowered(bool powered);
    // Every answer starts `firstMs` after the command (or the break) and
    // sends one character each `gapMs` (0: all at once).
    void SetReplyTiming(int firstMs, int gapMs = 0);
    // Commands starting with `prefix` are answered with an "ERR" line.
    void RejectCommand(const std::string& prefix);
    // Sends bytes of a test's own, as the instrument sends (at its settings),
    // the first `delayMs` from now and then one each `gapMs`.
    void Send(const std::string& bytes, int delayMs = 0, int gapMs = 0);

    // --- What it saw and did ---
    // Commands heard (and WAKE for each wake-up), in order.
    std::vector<Heard> Log() const;
    // The commands alone, with their line ends.
    std::vector<std::string> Commands() const;
    std::string Received() const; // every byte written to its device
    int Wakeups() const;
    std::size_t GarbledBytes() const;
    // Opens of any port through the back ends made here.
    int Opens() const;
    // Whether a port holds the instrument's device open.
    bool IsDeviceOpen() const;
    WORD CbCode() const;
    // The settings stored by the last "CK"; 0 before any.
    WORD StoredCbCode() const;
    void ClearLog();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The line settings of a "CB" code, as the instrument reads it.
SerialLineSettings LineOfInstrumentCode(WORD code);

} // namespace testsupport
