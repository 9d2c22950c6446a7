#pragma once
// The program's end of the connection to the ADCP during a collection: opens
// the serial port or the network endpoint, exchanges text commands and
// responses, sends the ping command and stamps its PC time, and frames binary
// ensembles out of the incoming bytes without ever blocking. It also wakes,
// identifies and configures the instrument (AdcpConfig.cpp). Only the ADCP
// thread calls it.

#include "core/EnsIO.h"
#include "core/IOSocket.h"
#include "core/Serial.h"
#include "input/EnsFramer.h"
#include "options/OptionCodes.h"
#include "platform/SerialPort.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CIODevice;
class CIOUdp;
class IEnsComHost;

// Results of CEnsComIO::GetNextEnsemble.
constexpr int ENS_COM_READY = 0;          // an ensemble is ready in the link's record
constexpr int ENS_COM_INCOMPLETE = 1;     // no complete ensemble yet
constexpr int ENS_COM_CHECKSUM_ERROR = 2; // one was complete but failed its checksum

// String-table ids of the write-failure line.
constexpr UINT IDS_CANT_WRITE_CMD = 3904;
constexpr UINT IDS_TRIED_TO_WRITE = 3905;
constexpr UINT IDS_BYTES_WRITTEN = 3906;
constexpr UINT IDS_CANT_WRITE_CR = 3907;
constexpr UINT IDS_BYTES = 3908;

// Instrument model codes, found in the wake-up banner.
constexpr int ADCP_MODEL_UNKNOWN = 0;
constexpr int ADCP_MODEL_KELVANE = 1; // also "Brisant"
constexpr int ADCP_MODEL_QTX900 = 2;
constexpr int ADCP_MODEL_TOLMAR = 3;
constexpr int ADCP_MODEL_CASPEN = 4;
constexpr int ADCP_MODEL_PELLIN = 5;
constexpr int ADCP_MODEL_VELTRUM = 6;
constexpr int ADCP_MODEL_TOLMAR2 = 7;
constexpr int ADCP_MODEL_DELMIN = 8;
constexpr int ADCP_MODEL_DELMAR = 9;
constexpr int ADCP_MODEL_CORVANEV = 10;
constexpr int ADCP_MODEL_CRAGEN = 11;

// A wait limit as a pair {no response, between characters}; only the larger
// of the two counts.
struct AdcpTimeoutPair {
    int noResponseMs = 0;
    int betweenCharsMs = 0;
    int Max() const { return noResponseMs > betweenCharsMs ? noResponseMs : betweenCharsMs; }
};

// One command of the instrument's set-up; a required one that fails ends
// the set-up.
struct AdcpSetupCommand {
    std::string text;
    bool required = true;
};

class CEnsComIO : public CEnsIO {
public:
    static constexpr std::size_t READ_AHEAD_SIZE = 4096;
    static constexpr std::size_t RESPONSE_BUFFER_SIZE = 8110;
    // A response or banner that reaches this many characters is refused.
    static constexpr std::size_t RESPONSE_LIMIT = 8100;
    // Command-file lines longer than this are not sent.
    static constexpr std::size_t COMMAND_FILE_LINE_MAX = 254;
    static constexpr int WAKEUP_LIMIT_FACTOR = 4;

    // The host is the collect document. Without a back end the serial port
    // is a termios device; tests pass a fake line.
    explicit CEnsComIO(IEnsComHost* host, std::unique_ptr<ISerialPort> serialBackend = nullptr);
    ~CEnsComIO() override;

    // --- The connection ---
    bool OpenSerial(const SerialPortSettings* settings);
    // Connection type 1 opens a TCP device, 2 a UDP device; a new open
    // replaces the inner device.
    bool OpenNetwork(const CIOSocketSettings* settings);
    void Close();
    bool IsOpen();
    // The serial port's rate, applied at once; false when it is not open.
    bool SetPcBaudRate(DWORD baudRate);
    // True when the option AdcpEthernetEnable is set (read at each call).
    bool IsNetwork() const;
    // The run has stopped and the instrument is to be stopped too: from now
    // on the link's waits end at their own time-outs, not at the run's stop,
    // and all of them within `limitMs`.
    void BeginClosing(int limitMs);

    void SetCommandTimeouts(int noResponseMs, int betweenCharsMs);
    void SetSlowCommandTimeouts(int noResponseMs, int betweenCharsMs);
    void SetBreakTimeouts(int noResponseMs, int betweenCharsMs);
    AdcpTimeoutPair GetCommandTimeouts() const { return m_cmdTimeouts; }
    AdcpTimeoutPair GetSlowCommandTimeouts() const { return m_slowTimeouts; }
    AdcpTimeoutPair GetBreakTimeouts() const { return m_breakTimeouts; }

    // --- Commands and responses ---
    // Writes the command (none or empty: only the carriage return) and "\r",
    // then reads the response into `response`; a time-out of 0 means the
    // larger value of the command pair. False when a write failed or the
    // response failed.
    bool SendCommand(const char* command, std::span<char> response, int timeoutMs = 0);
    // The same with the link's own response buffer.
    bool SendCommand(const char* command, int timeoutMs = 0);
    // Reads up to and including '>' in total at most `timeoutMs` (0: no
    // limit). Fails on "ERR" in any case, on RESPONSE_LIMIT characters and on
    // the time-out. A stop request ends the wait with what has arrived.
    bool ReadResponse(std::span<char> response, int timeoutMs);
    // Two bare carriage returns; true when the second got a clean prompt.
    bool Rewake();
    // "CS" (not in monitor mode) and the ping's time stamp.
    bool StartPinging();

    // --- Ensembles ---
    // ENS_COM_READY, ENS_COM_INCOMPLETE or ENS_COM_CHECKSUM_ERROR; returns as
    // soon as the bytes at hand are used up and continues at the next call.
    int GetNextEnsemble() override;
    void ResetParser();
    // The unread bytes of the read-ahead buffer (read first when it is
    // empty), which are then discarded.
    std::string TakePendingBytes();
    // 1 with a byte of the read-ahead buffer (refilled from the device when
    // empty), 0 when none is available.
    int ReadByte(BYTE* byte);

    // --- Wake-up, identification and configuration ---
    // Reads the wake-up banner; the time-out restarts with every byte (0: no
    // limit), yet the whole banner must come within WAKEUP_LIMIT_FACTOR
    // time-outs, so that bytes which never end in a prompt end the wait too.
    bool ReadWakeup(std::span<char> buffer, int timeoutMs);
    // Wakes the instrument (break, "===" or "=======") and finds its model
    // and firmware version from the banner.
    bool DetectAdcpType(bool softBreak);
    // Sends the configuration from the options or from the command file.
    // False when a fatal command failed; the error flag tells of tolerated
    // failures.
    bool InitializeAdcp(const std::string& commandFilePath);
    // Hands the matrix of a "PS3" response to the host.
    void ReadTransformationMatrix(std::string_view response, int modelCode);
    bool SetManualPingMode(int modelCode);
    // A "CB" command (either case) followed by a hexadecimal number.
    static bool IsBaudRateCommand(std::string_view line, WORD& value);

    // --- The ADCP log window ---
    // What the instrument sent, as it came.
    void ShowInstrumentText(std::string_view text);
    // A message of the program's own; after a reply that left its line open
    // (a prompt), it starts on a line of its own.
    void ShowProgramText(std::string_view text);

    // --- State the ADCP thread reads ---
    CSerial& GetSerial() { return m_serial; }
    CIODevice* GetNetworkDevice() { return m_pNetDevice.get(); }
    const CIOSocketSettings& GetNetworkSettings() const { return m_netSettings; }
    std::string_view GetResponse() const;
    int GetHuntState() const { return m_framer.GetState(); }
    WORD GetWriteIndex() const { return m_framer.GetWriteIndex(); }
    LONG GetBytesMissing() const { return m_framer.GetBytesMissing(); }
    const BYTE* GetHeaderBytes() const { return m_framer.GetHeaderBytes(); }
    DWORD GetNextEnsembleNumber() const { return m_nNextEnsembleNumber; }
    void SetNextEnsembleNumber(DWORD number) { m_nNextEnsembleNumber = number; }
    bool GetErrorFlag() const { return m_nErrorFlag != 0; }
    const std::string& GetCurrentCommand() const { return m_strCurrentCommand; }
    const std::string& GetLastMessage() const { return m_strLastMessage; }

private:
    // Device access for the current kind of link.
    int DeviceRead(BYTE* buffer, int length);
    int DeviceWrite(const void* data, int length);
    // One byte straight from the device (over UDP, from whole datagrams).
    bool ReadDirectByte(BYTE& byte);
    bool IsUdp() const;
    CIOUdp* UdpDevice() const;
    // Over UDP: what went out before the instrument had been heard is
    // written again to the sender of the first datagram, after dropping what
    // arrived; true when it was (the caller's read starts again).
    bool ResendToFirstSender();
    // A new exchange sends nothing of an earlier one again.
    void ForgetUnheardWrites();
    // A new connection starts its framing afresh: bytes and a partly framed
    // ensemble of the last one would only spoil its first ensemble.
    void ForgetInput();
    // Discards what the network device holds (and the rest of a datagram,
    // and what was read ahead) before a wake, as the serial break purges
    // its input.
    void PurgeNetworkInput();
    // Gives a connecting TCP client up to its connect wait to connect.
    bool WaitForNetworkConnection();

    // Logged texts go to the log window and the I/O logs.
    void Log(std::string_view text);
    void LogInstrumentText(std::string_view text);
    void ToWindow(std::string_view text) { ShowProgramText(text); }
    void ToIoLog(std::string_view text);
    // The run's stop ends the waits; once closing, the closing limit does.
    bool StopRequested() const;
    // A short wait between device polls, ended early by nothing: the device
    // reads never wait.
    static void PollPause();

    // Configuration steps (AdcpConfig.cpp).
    bool Send(const std::string& command, int timeoutMs = 0);
    // Sends the commands in turn; the first required one that fails ends
    // them through FailSetup.
    bool SendSetupCommands(std::span<const AdcpSetupCommand> commands, std::string_view failurePrefix);
    // Logs the failed command with the instrument's answer, behind `prefix`,
    // and flags the error; false.
    bool FailSetup(std::string_view prefix);
    // The commands that the options choose (bottom track, processing mode,
    // profile), then those every configured run needs.
    bool SetUpFromOptions(int model);
    bool SetUpProfile(int model);
    bool SetUpForRun(int model);
    bool SendCommandFile(const std::string& path);
    bool SetClock();

    CSerial m_serial;
    IEnsComHost* m_pDoc;
    CEnsFramer m_framer;
    DWORD m_nNextEnsembleNumber = 1;
    BYTE m_readAhead[READ_AHEAD_SIZE] = {};
    WORD m_nReadPos = 0;
    DWORD m_nUnread = 0;
    AdcpTimeoutPair m_cmdTimeouts{1000, 100};
    AdcpTimeoutPair m_slowTimeouts{1000, 1500};
    AdcpTimeoutPair m_breakTimeouts{5000, 2000};
    int m_nErrorFlag = 0;
    std::string m_strCurrentCommand;
    std::string m_strLastMessage;
    std::unique_ptr<char[]> m_pResponse;
    CIOSocketSettings m_netSettings;
    std::unique_ptr<CIODevice> m_pNetDevice;
    // The sender a UDP server heard, kept for the next open of the same
    // endpoint.
    std::optional<sockaddr_in> m_keptUdpSender;
    // The last text in the log window was the instrument's, without a line
    // end.
    bool m_bInstrumentLineOpen = false;
    // UDP keeps datagrams whole: replies are read byte by byte from here.
    std::int64_t m_nClosingDeadlineMs = -1;
    BYTE m_datagram[READ_AHEAD_SIZE] = {};
    std::size_t m_nDatagramPos = 0;
    std::size_t m_nDatagramCount = 0;
};
