#pragma once
// The command-and-reply exchange of the instrument tools (connect,
// auto-connect, heading alignment) on a serial port: open the port, wake the
// instrument with a break, send a command, collect the reply until the
// instrument's prompt or a time-out, and classify it. Independent of the
// collection's ADCP link. It runs on the GUI thread and blocks it while a
// reply is read; every wait goes through the program clock.

#include "core/IOSerial.h"
#include "core/Serial.h"
#include "platform/SerialPort.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reply codes of CheckResponse.
constexpr int RESPONSE_GOOD = 0;
constexpr int RESPONSE_MISSING = 1;        // nothing received
constexpr int RESPONSE_NON_PRINTABLE = 2;  // a byte above 127 in a command reply
constexpr int RESPONSE_NO_PROMPT = 3;      // the reply does not end with the prompt
constexpr int RESPONSE_ERROR = 4;          // "Err" or "ERR" in the reply
constexpr int RESPONSE_TOO_LONG = 5;       // the buffer filled up
constexpr int RESPONSE_NO_MAKER = 6;       // a wake-up banner without the maker's name

// Kinds of reply, each read with its own pair of time-outs.
constexpr int RESPONSE_KIND_COMMAND = 0;
constexpr int RESPONSE_KIND_SLOW_COMMAND = 1;
constexpr int RESPONSE_KIND_WAKEUP = 2;

// Makes the serial back end of each exchange object; an empty factory gives
// termios devices. Tests hand in a fake line.
using SerialBackendFactory = std::function<std::unique_ptr<ISerialPort>()>;

class COstrelSerialCommand {
public:
    static constexpr int BUFFER_SIZE = 1024;
    // A reply stops growing here, one short of the buffer for its zero.
    static constexpr int RESPONSE_LIMIT = BUFFER_SIZE - 1;
    static constexpr std::size_t PORT_NAME_MAX = 25;
    static constexpr int BREAK_MS = 300;
    // After the prompt, the reply ends at the first pause this long.
    static constexpr int AFTER_PROMPT_MS = 100;

    // Without a back end the port is a termios device.
    explicit COstrelSerialCommand(std::unique_ptr<ISerialPort> backend = nullptr);
    explicit COstrelSerialCommand(const SerialBackendFactory& factory);
    virtual ~COstrelSerialCommand();
    COstrelSerialCommand(const COstrelSerialCommand&) = delete;
    COstrelSerialCommand& operator=(const COstrelSerialCommand&) = delete;

    // 8 data bits and 1024-byte queues. Whether the port opened is not
    // reported: a port that did not open shows later as a missing reply.
    void Open(const std::string& portName, DWORD baudRate, int parity, int stopBits);
    void Close();
    bool IsOpen() const;
    // A 300 ms break, the input purged first.
    void SendBreak();
    // False for a text of BUFFER_SIZE characters or more; a failed write is
    // not reported.
    bool SendCommand(const std::string& text);
    // The same for raw characters; a length of 0 sends up to the first zero.
    bool SendText(const char* chars, int length = 0);

    void ClearResponse();
    // Throws away what has arrived and what still comes until the line has
    // been quiet for `quietMs` (`maxMs` at most): what the instrument sends
    // for a request made before the port was opened again.
    void DiscardInput(int quietMs, int maxMs);
    // Reads a reply with the time-outs of its kind (any other kind: command);
    // returns the characters received.
    int WaitForResponse(int kind);
    // Reads what has arrived without waiting: 0 as soon as the reply ends
    // with the prompt, 1 when nothing came, 3 when bytes came without it, 5
    // when the buffer is full.
    int PollForPrompt();

    int GetResponse(std::string& text) const;
    // The reply through the first character of the prompt; empty and 0 when
    // the prompt does not occur.
    int GetResponseBeforePrompt(std::string& text) const;
    std::string_view GetResponseView() const { return {m_response, static_cast<std::size_t>(m_nReceived)}; }
    // The code of the reply as a command reply or, for RESPONSE_KIND_WAKEUP,
    // as a wake-up banner.
    int CheckResponse(int kind) const;
    static std::string GetResponseErrorText(int code);

    // Pairs of {no response, between characters} in ms. A time-out of 0 (or
    // less) waits for nothing: only what has already arrived is read (after
    // a prompt the reply still ends at its first pause of 100 ms).
    void SetCmdTimeouts(int noResponseMs, int betweenCharsMs);
    void SetSlowCmdTimeouts(int noResponseMs, int betweenCharsMs);
    void SetBreakTimeouts(int noResponseMs, int betweenCharsMs);

    const SerialPortSettings& GetPortSettings() const { return m_settings; }

protected:
    void ReadUntilPrompt(int noResponseMs, int betweenCharsMs);
    int ClassifyResponse(bool banner) const;
    bool EndsWithPrompt() const;
    // One byte of the device; false when none is waiting.
    bool ReadDeviceByte(BYTE& byte);
    int ReadDevice(BYTE* buffer, int length);
    void Append(BYTE byte);

private:
    int m_nCmdNoResponseMs = 1000;
    int m_nCmdBetweenCharsMs = 100;
    int m_nSlowNoResponseMs = 1000;
    int m_nSlowBetweenCharsMs = 1500;
    int m_nBreakNoResponseMs = 5000;
    int m_nBreakBetweenCharsMs = 2000;
    int m_nFirstPollMs = 50;
    int m_nLaterPollMs = 5;
    SerialPortSettings m_settings;
    std::string m_strPortName;
    CIOSerial m_device;
    std::string m_strPrompt = ">";
    int m_nReceived = 0;
    char m_response[BUFFER_SIZE] = {};
};
