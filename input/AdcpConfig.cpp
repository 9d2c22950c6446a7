// Waking, identifying and configuring the instrument over the ADCP link.

#include "core/IOSocket.h"
#include "core/IOUdp.h"
#include "core/LocalClock.h"
#include "core/Rounding.h"
#include "core/Timeout.h"
#include "input/EnsComHost.h"
#include "input/EnsComIO.h"
#include "options/Options.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/TextFormat.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The banner names the model; the first text found, in this order, decides
// ("TolMar 2" before "TolMar"). Model 1 is logged by the name it showed.
struct ModelRule {
    int code;
    const char* name;
    const char* otherName;
    const char* logged;
};

constexpr ModelRule kModelRules[] = {
    {ADCP_MODEL_KELVANE, "Kelvane", "Brisant", nullptr},
    {ADCP_MODEL_QTX900, "QTX-900", nullptr, "QTX-900\r\n"},
    {ADCP_MODEL_PELLIN, "Pellin", nullptr, "Pellin\r\n"},
    {ADCP_MODEL_TOLMAR2, "TolMar 2", nullptr, "TolMar 2\r\n"},
    {ADCP_MODEL_CORVANEV, "CorvaneV", nullptr, "CorvaneV\r\n"},
    {ADCP_MODEL_TOLMAR, "Tolmar", "TolMar", "Tolmar\r\n"},
    {ADCP_MODEL_CASPEN, "Caspen", nullptr, "Caspen\r\n"},
    {ADCP_MODEL_VELTRUM, "Veltrum", nullptr, "Veltrum\r\n"},
    {ADCP_MODEL_DELMIN, "Delmin", nullptr, "Delmin\r\n"},
    {ADCP_MODEL_DELMAR, "Delmar", nullptr, "Delmar\r\n"},
    {ADCP_MODEL_CRAGEN, "Cragen", nullptr, "Cragen\r\n"},
};

bool Contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

const ModelRule* FindModel(std::string_view banner)
{
    for (const ModelRule& rule : kModelRules) {
        if (Contains(banner, rule.name) || (rule.otherName && Contains(banner, rule.otherName)))
            return &rule;
    }
    return nullptr;
}

std::string FirmwareVersion(std::string_view banner)
{
    std::size_t pos = banner.find("Firmware Version");
    if (pos == std::string_view::npos)
        pos = banner.find("Ver");
    if (pos == std::string_view::npos)
        pos = banner.find("ver");
    if (pos == std::string_view::npos)
        return {};
    std::size_t first = pos + 1;
    while (first < banner.size() && !std::isdigit(static_cast<unsigned char>(banner[first])))
        ++first;
    std::size_t end = first;
    while (end < banner.size() && (std::isdigit(static_cast<unsigned char>(banner[end])) || banner[end] == '.'))
        ++end;
    return std::string(banner.substr(first, end - first));
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Values such as 0.57 s or 1.255 m are stored a hair below their decimal
// value; the allowance keeps a truncation from losing the last hundredth and
// a half from rounding down.
constexpr double kTruncationAllowance = 1e-6;

int RoundToInt(double x)
{
    return static_cast<int>(RoundClamped(x + (x < 0 ? -kTruncationAllowance : kTruncationAllowance), INT_MIN, INT_MAX));
}

int TruncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    const double t = std::trunc(x + (x < 0 ? -kTruncationAllowance : kTruncationAllowance));
    return static_cast<int>(std::clamp(t, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// "TP" takes half the time between ensembles as minutes and hundredths.
std::string TimePerPingCommand(double secondsBetweenEnsembles)
{
    if (!(secondsBetweenEnsembles > 0.0))
        return "TP000000";
    const double half = std::min(secondsBetweenEnsembles, 3599.99) / 2.0;
    int minutes = static_cast<int>(half / 60.0);
    int hundredths = TruncateToInt((half - minutes * 60.0) * 100.0);
    if (hundredths >= 6000) {
        hundredths -= 6000;
        ++minutes;
    }
    return FormatText("TP%02d%04d", minutes, hundredths);
}

enum class ReplyValue { NotFound, Unparsed, Parsed };

// The number a query answers: after the first '=', else three characters
// after the key searched from position 2, then `extra` characters on; a
// decimal integer read from at most the next ten characters of the reply.
ReplyValue ParseReplyValue(std::string_view reply, std::string_view key, std::size_t extra, int& value)
{
    value = 0;
    std::size_t start = reply.find('=');
    if (start != std::string_view::npos) {
        start += 1;
    } else {
        const std::size_t at = reply.size() > 2 ? reply.find(key, 2) : std::string_view::npos;
        if (at == std::string_view::npos)
            return ReplyValue::NotFound;
        start = at + 3;
    }
    start += extra;
    if (start >= reply.size())
        return ReplyValue::Unparsed;
    const std::string field(reply.substr(start, 10));
    const char* begin = field.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return ReplyValue::Unparsed;
    value = static_cast<int>(parsed);
    return ReplyValue::Parsed;
}

// Reads `count` numbers as a scanf "%lf %lf..." would, from `text` on.
bool ReadNumbers(const char* text, double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(text, &end);
        if (end == text || !std::isfinite(values[i]))
            return false;
        text = end;
    }
    return true;
}

bool HasMatrixInRows(int model)
{
    return model == ADCP_MODEL_TOLMAR || model == ADCP_MODEL_PELLIN || model == ADCP_MODEL_TOLMAR2;
}

bool HasMatrixInOneList(int model)
{
    return model == ADCP_MODEL_CASPEN || model == ADCP_MODEL_CORVANEV;
}

// One line of the command file without its line end; a line longer than
// the limit is read to its end and marked.
bool ReadCommandLine(std::FILE* file, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (line.size() <= CEnsComIO::COMMAND_FILE_LINE_MAX)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > CEnsComIO::COMMAND_FILE_LINE_MAX)
        tooLong = true;
    // Commands are texts: a zero byte ends one.
    line.resize(std::min(line.size(), line.find('\0')));
    return true;
}

} // namespace

// --- Wake-up and identification ---

bool CEnsComIO::ReadWakeup(std::span<char> buffer, int timeoutMs)
{
    if (buffer.empty())
        return false;
    const std::size_t limit = std::min(RESPONSE_LIMIT, buffer.size() - 1);
    std::size_t length = 0;
    buffer[0] = 0;
    bool accepting = true;
    CTimeout timeout(timeoutMs);
    CTimeout whole(timeoutMs > 0 ? timeoutMs * static_cast<int>(std::min<long long>(
                                                   WAKEUP_LIMIT_FACTOR, INT_MAX / timeoutMs))
                                 : 0);
    timeout.Start();
    whole.Start();
    while (!StopRequested()) {
        if (ResendToFirstSender()) {
            // A fresh wake-up: its banner starts now.
            length = 0;
            buffer[0] = 0;
            accepting = true;
            timeout.Start();
            whole.Start();
        }
        if (whole.GetRemaining() <= 0)
            return false;
        BYTE byte = 0;
        if (!ReadDirectByte(byte)) {
            if (timeout.GetRemaining() <= 0)
                return false;
            PollPause();
            continue;
        }
        timeout.Start();
        if (byte == 0x08) {
            if (accepting) {
                const bool answers = !IsNetwork() || m_netSettings.m_nConnectionType == CONNECTION_TCP ||
                                     m_netSettings.m_nConnectionType == CONNECTION_UDP;
                if (answers && DeviceWrite("*", 1) != 1)
                    return false;
                accepting = false;
            }
            continue;
        }
        if (byte == '\r')
            accepting = true;
        if (byte == '\r' || (accepting && byte != 0)) {
            buffer[length++] = static_cast<char>(byte);
            buffer[length] = 0;
        }
        if (length >= limit) {
            AfxMessageBox("ADCP response too long; check your communication settings!!");
            return false;
        }
        if (byte == '>' && length > 4)
            break;
    }
    LogInstrumentText(std::string_view(buffer.data(), length));
    return true;
}

bool CEnsComIO::DetectAdcpType(bool softBreak)
{
    if (m_pDoc->GetOptions().ADCPSetupMethod == ADCP_SETUP_MONITOR)
        return true;
    if (!m_pResponse)
        return false;

    if (IsNetwork()) {
        const int type = m_netSettings.m_nConnectionType;
        if (type == CONNECTION_TCP || type == CONNECTION_UDP) {
            // A pinging instrument leaves ensemble bytes queued; the banner
            // must not be read out of them (the serial break purges its
            // input the same way).
            PurgeNetworkInput();
            WaitForNetworkConnection();
            ForgetUnheardWrites();
            // A UDP server that has heard nobody yet has nowhere to send
            // the wake-up; it goes out when the instrument's first datagram
            // names its sender.
            if (DeviceWrite("=======", 7) == 0 && !(UdpDevice() && UdpDevice()->AwaitsSender()))
                return false;
        }
    } else if (!m_serial.SendBreak(softBreak ? TRUE : FALSE, nullptr, 300)) {
        return false;
    }

    if (!ReadWakeup(std::span<char>(m_pResponse.get(), RESPONSE_BUFFER_SIZE), m_breakTimeouts.Max()))
        return false;
    const std::string banner(GetResponse());

    m_pEns->set_firmware_version("");
    const std::string firmware = FirmwareVersion(banner);
    if (!firmware.empty())
        m_pEns->set_firmware_version(firmware);

    const ModelRule* rule = FindModel(banner);
    std::string logged = "Unknown\r\n";
    if (rule)
        logged = rule->logged ? rule->logged
                              : (Contains(banner, "Kelvane") ? "Ocean Kelvane\r\n" : "Ocean Brisant\r\n");
    ToWindow("Detected ADCP type:  " + logged);
    if (!rule)
        return false;
    m_pEns->set_model_code(rule->code);

    if (rule->code == ADCP_MODEL_KELVANE)
        return SetClock();
    if (rule->code == ADCP_MODEL_CRAGEN) {
        if (!Contains(banner, "Not Pinging")) {
            std::vector<char> scratch(RESPONSE_BUFFER_SIZE);
            SendCommand("CSTOP", scratch, 60000);
        }
        // This model answers slowly for the rest of the run.
        m_cmdTimeouts = {60000, 60000};
    }
    return true;
}

bool CEnsComIO::SetClock()
{
    ToWindow("-->Setting ADCP clock...  ");
    const LocalClockReading now = ReadLocalClock();
    m_strCurrentCommand = FormatText("TS %02d%02d%02d %02d%02d%02d\n", now.year % 100, now.month, now.day, now.hour,
                                 now.minute, now.second);
    const bool set = SendCommand(m_strCurrentCommand.c_str());
    // The line feed and the carriage return each get a prompt.
    std::vector<char> scratch(RESPONSE_BUFFER_SIZE);
    ReadResponse(scratch, m_cmdTimeouts.Max());
    ToWindow(set ? "Successful\r\n" : "*** FAILED ***\r\n");
    return set;
}

// --- Configuration ---

bool CEnsComIO::Send(const std::string& command, int timeoutMs)
{
    m_strCurrentCommand = command;
    return SendCommand(command.c_str(), timeoutMs);
}

namespace {

// A failure of the commands the options choose is shown with this prefix;
// one of the commands every run needs without it.
constexpr std::string_view kOptionsFailurePrefix = "***";
constexpr std::string_view kRunFailurePrefix = "";

using SetupCommands = std::vector<AdcpSetupCommand>;

// The processing mode of one bandwidth: the log line and the commands. No
// log line: the instrument's mode is left as it is.
struct ProcessingMode {
    const char* log = nullptr;
    SetupCommands commands;
};

// What the set-up sends differently per model.
struct ModelSetup {
    int model = 0;
    // "PS3" reads the beam correction matrix before anything is set.
    bool readsBeamMatrix = false;
    // The bottom-track switch and range may fail on this model.
    bool lenientBottomTrack = false;
    ProcessingMode high;
    ProcessingMode low;
    // The profile commands: "WD1111000001" first, the "Z" set after.
    bool selectsProfileData = false;
    bool setsSecondProfile = false;
};

constexpr const char* kTolmarHigh = "-->Setting TolMar high resolution mode...\r\n";
constexpr const char* kCaspenTolmarLow = "-->Setting Caspen/TolMar low resolution mode...\r\n";

// The TolMar family's mode: the "WM" mode matters only for the long range.
ProcessingMode TolmarMode(bool high, const char* mode, bool strict)
{
    return {high ? kTolmarHigh : kCaspenTolmarLow,
        {{"WP1", strict}, {mode, !high}, {high ? "WB0" : "WB1", strict}, {high ? "WV480" : "WV330", strict}}};
}

// The second profile's mode follows the first; its failure is not checked.
ProcessingMode WithSecondProfile(ProcessingMode mode, bool high)
{
    for (const char* command : {"ZM2", high ? "ZB0" : "ZB1", high ? "ZV480" : "ZV330"})
        mode.commands.push_back({command, false});
    return mode;
}

// Models without a row get no processing mode and no special command.
const ModelSetup& SetupOf(int model)
{
    static const ModelSetup kSetups[] = {
        {.model = ADCP_MODEL_KELVANE,
            .lenientBottomTrack = true,
            .high = {"-->Setting Kelvane high resolution mode...\r\n", {{"WP1"}, {"NP0"}}},
            .low = {"-->Setting Kelvane low resolution mode...\r\n", {{"WP0"}, {"NP1"}}}},
        {.model = ADCP_MODEL_CASPEN,
            .readsBeamMatrix = true,
            .high = {"-->Setting Caspen high resolution mode...\r\n", {{"WP1"}, {"WM1"}, {"WB0"}, {"WV650"}}},
            .low = {kCaspenTolmarLow, {{"WP1"}, {"WM1"}, {"WB1"}, {"WV330"}}}},
        {.model = ADCP_MODEL_TOLMAR,
            .readsBeamMatrix = true,
            .lenientBottomTrack = true,
            .high = TolmarMode(true, "WM1", true),
            .low = TolmarMode(false, "WM1", true)},
        {.model = ADCP_MODEL_PELLIN,
            .readsBeamMatrix = true,
            .high = TolmarMode(true, "WM1", false),
            .low = TolmarMode(false, "WM1", false)},
        {.model = ADCP_MODEL_TOLMAR2,
            .readsBeamMatrix = true,
            .high = WithSecondProfile(TolmarMode(true, "WM2", true), true),
            .low = WithSecondProfile(TolmarMode(false, "WM2", true), false),
            .selectsProfileData = true,
            .setsSecondProfile = true},
        {.model = ADCP_MODEL_CORVANEV,
            .readsBeamMatrix = true,
            .lenientBottomTrack = true,
            .high = TolmarMode(true, "WM2", true),
            .low = TolmarMode(false, "WM2", true),
            .selectsProfileData = true},
        {.model = ADCP_MODEL_DELMIN, .high = TolmarMode(true, "WM1", true), .low = {}},
    };
    static const ModelSetup kOther;
    for (const ModelSetup& setup : kSetups) {
        if (setup.model == model)
            return setup;
    }
    return kOther;
}

SetupCommands BottomTrackCommands(const COptions& o, bool lenient)
{
    if (!o.BtmTrkEnable)
        return {{"BP0", !lenient}, {"TP000000"}};
    return {{"BP1", !lenient}, {FormatText("BX%d", RoundToInt(o.MaxRange * 10.0)), !lenient},
        {TimePerPingCommand(o.ADCPTimeBetweenEnsembles)}};
}

SetupCommands ProfileCommands(const COptions& o, const ModelSetup& setup, char set)
{
    const int bins = o.NumberOfBins;
    const int binSize = RoundToInt(o.BinSize * 100.0);
    const int blank = RoundToInt(o.BlankDistance * 100.0);
    SetupCommands commands;
    if (setup.selectsProfileData)
        commands.push_back({"WD1111000001"});
    commands.push_back({FormatText("%cN%d", set, bins)});
    commands.push_back({FormatText("%cS%d", set, binSize)});
    commands.push_back({FormatText("%cF%d", set, blank)});
    commands.push_back({FormatText("ED%d", RoundToInt(o.TransducerDepth * 10.0))});
    if (setup.setsSecondProfile) {
        commands.push_back({FormatText("ZN%d", bins)});
        commands.push_back({FormatText("ZS%d", binSize)});
        commands.push_back({FormatText("ZF%d", blank)});
    }
    return commands;
}

} // namespace

bool CEnsComIO::SendSetupCommands(std::span<const AdcpSetupCommand> commands, std::string_view failurePrefix)
{
    for (const AdcpSetupCommand& command : commands) {
        if (!Send(command.text) && command.required)
            return FailSetup(failurePrefix);
    }
    return true;
}

bool CEnsComIO::FailSetup(std::string_view prefix)
{
    m_strLastMessage = std::string(prefix) + "Error sending command '" + m_strCurrentCommand + "'!  Response=\r\n" +
                       std::string(GetResponse()) + "\r\n";
    Log(m_strLastMessage);
    m_nErrorFlag = 1;
    return false;
}

bool CEnsComIO::InitializeAdcp(const std::string& commandFilePath)
{
    const int m = m_pEns->model_code();
    const int method = m_pDoc->GetOptions().ADCPSetupMethod;
    m_nErrorFlag = 0;

    // Failures here are logged and the set-up goes on.
    SetupCommands opening{{"CR1"}, {"TE00000000"}};
    if (m == ADCP_MODEL_QTX900) {
        ToWindow("-->Shutting off QTX-900 warning...\r\n");
        opening.insert(opening.begin(), {"&A"});
    }
    for (const AdcpSetupCommand& command : opening) {
        if (!Send(command.text)) {
            Log(FormatText("***Can't send %s command!\r\n", command.text.c_str()));
            m_nErrorFlag = 1;
        }
    }

    if (method == ADCP_SETUP_COMMAND_FILE && !SendCommandFile(commandFilePath))
        return false;

    if (SetupOf(m).readsBeamMatrix) {
        Log("-->Retrieving beam correction matrix...\r\n");
        if (!Send("PS3", m_slowTimeouts.Max()))
            return FailSetup(kOptionsFailurePrefix);
        ReadTransformationMatrix(GetResponse(), m);
    }

    if (method == ADCP_SETUP_OPTIONS && !SetUpFromOptions(m))
        return false;
    return SetUpForRun(m);
}

bool CEnsComIO::SetUpFromOptions(int m)
{
    const COptions& o = m_pDoc->GetOptions();
    const ModelSetup& setup = SetupOf(m);

    Log("-->Setting Bottom Track parameters...\r\n");
    if (!SendSetupCommands(BottomTrackCommands(o, setup.lenientBottomTrack), kOptionsFailurePrefix))
        return false;
    if (!Send(FormatText("ES%d", o.Salinity)))
        return FailSetup(kOptionsFailurePrefix);
    if (m == ADCP_MODEL_TOLMAR)
        Send("CL0");

    const ProcessingMode& mode = o.BandwidthType == BANDWIDTH_HIGH_RESOLUTION ? setup.high : setup.low;
    if (!mode.log) {
        Log("*** Not setting the processing mode on this instrument\r\n");
    } else {
        Log(mode.log);
        if (!SendSetupCommands(mode.commands, kOptionsFailurePrefix))
            return false;
    }
    return !o.SetProfileParameters || SetUpProfile(m);
}

bool CEnsComIO::SetUpProfile(int m)
{
    bool waterSet = true;
    if (m == ADCP_MODEL_KELVANE) {
        // The profile set in use decides which one is set; with neither the
        // profile is left alone.
        Log("-->Determining Kelvane mode...\r\n");
        int wp = 0;
        int np = 0;
        if (!Send("WP?"))
            return FailSetup(kOptionsFailurePrefix);
        const ReplyValue wpFound = ParseReplyValue(GetResponse(), "WP ", 0, wp);
        if (wpFound == ReplyValue::NotFound)
            return FailSetup(kOptionsFailurePrefix);
        if (!Send("NP?"))
            return FailSetup(kOptionsFailurePrefix);
        const ReplyValue npFound = ParseReplyValue(GetResponse(), "NP ", 1, np);
        if (npFound == ReplyValue::NotFound)
            return FailSetup(kOptionsFailurePrefix);
        const bool wpUsed = wpFound == ReplyValue::Parsed && wp >= 1;
        const bool npUsed = npFound == ReplyValue::Parsed && np >= 1;
        if (!wpUsed && !npUsed)
            return true;
        waterSet = wpUsed;
    }
    Log("-->Setting profiling parameters...\r\n");
    return SendSetupCommands(ProfileCommands(m_pDoc->GetOptions(), SetupOf(m), waterSet ? 'W' : 'N'),
        kOptionsFailurePrefix);
}

bool CEnsComIO::SetUpForRun(int m)
{
    const COptions& o = m_pDoc->GetOptions();
    const bool fromOptions = o.ADCPSetupMethod == ADCP_SETUP_OPTIONS;

    Log("\n-->Setting manual ping mode...\r\n");
    if (!SetManualPingMode(m))
        return FailSetup(kRunFailurePrefix);
    if (m == ADCP_MODEL_QTX900)
        return true;

    if (fromOptions && (o.SetHdgSensorType || o.SetTiltSensorType)) {
        Log("\n-->Setting the sensor source...\r\n");
        if (!Send("EZ?"))
            return FailSetup(kRunFailurePrefix);
        int value = 0;
        if (ParseReplyValue(GetResponse(), "EZ ", 0, value) == ReplyValue::NotFound)
            return FailSetup(kRunFailurePrefix);
        // The answer is a code of seven digits; anything else would send the
        // instrument a sensor setting nobody chose.
        if (value < 0 || value > 9999999)
            return FailSetup(kRunFailurePrefix);
        std::string digits = FormatText("%07d", value);
        if (o.SetHdgSensorType)
            digits[2] = o.HdgSensorType == SENSOR_TYPE_EXTERNAL ? '2' : '1';
        if (o.SetTiltSensorType)
            digits[3] = digits[4] = o.TiltSensorType == SENSOR_TYPE_EXTERNAL ? '2' : '1';
        if (!Send("EZ" + digits))
            return FailSetup(kRunFailurePrefix);
    }

    if (o.EAOptionSource) {
        if (!Send(FormatText("EA%d", TruncateToInt(o.AlignmentOffsetEA * 100.0))))
            return FailSetup(kRunFailurePrefix);
    } else if (fromOptions) {
        Log("\n-->Disabling ADCP internal EA correction...\r\n");
        if (!Send("EA0"))
            return FailSetup(kRunFailurePrefix);
    }

    if (fromOptions) {
        const int major = m_pEns->firmware_major();
        const int minor = m_pEns->firmware_minor();
        const bool newFirmware = m == ADCP_MODEL_KELVANE && ((major == 14 && minor >= 10) || major == 23);
        Log(newFirmware ? "\n-->Disabling ADCP internal EV, EI, and EJ corrections...\r\n"
                        : "\n-->Disabling ADCP internal EB corrections...\r\n");
        const SetupCommands corrections =
            newFirmware ? SetupCommands{{"EV0"}, {"EI0"}, {"EJ0"}} : SetupCommands{{"EB0"}};
        if (!SendSetupCommands(corrections, kRunFailurePrefix))
            return false;
    }

    Log("\n-->Setting beam radial output mode...\r\n");
    return Send("EX00000") || FailSetup(kRunFailurePrefix);
}

bool CEnsComIO::SendCommandFile(const std::string& path)
{
    // As the option check opened it: a pipe or a device that took its place
    // since would hold the thread, and Stop with it.
    const UniqueFile file = OpenRegularFileForReading(path);
    bool result = true;
    if (!file) {
        Log(FormatText("***Can't open ADCP command file!\n  --> '%s'!\r\n", path.c_str()));
        result = false;
    } else {
        Log("-->Sending commands from ADCP command file...\r\n");
        // A byte-order mark (or any leading byte with the high bit) is no
        // part of a command.
        int c = 0;
        while ((c = std::fgetc(file.get())) != EOF && (c & 0x80)) {
        }
        if (c != EOF)
            std::ungetc(c, file.get());

        std::optional<std::string> baudCommand;
        WORD baudCode = 0;
        std::string line;
        bool tooLong = false;
        while (ReadCommandLine(file.get(), line, tooLong)) {
            if (tooLong) {
                line.resize(COMMAND_FILE_LINE_MAX);
                Log(FormatText("Error sending command '%s'!\r\n", line.c_str()));
                m_nErrorFlag = 1;
                continue;
            }
            if (line.empty() || line[0] == ';')
                continue;
            const std::string upper = Upper(line);
            if (Contains(upper, "CZ"))
                continue;
            if (Contains(upper, "CS"))
                break;
            WORD code = 0;
            if (IsBaudRateCommand(line, code)) {
                baudCommand = line;
                baudCode = code;
                continue;
            }
            if (!Send(line, m_slowTimeouts.Max())) {
                Log(FormatText("Error sending command '%s'!\r\n", line.c_str()));
                m_nErrorFlag = 1;
            }
        }

        // A network link has no line settings to change.
        if (baudCommand && !IsNetwork()) {
            if (!Send(*baudCommand)) {
                Log(FormatText("Error sending command '%s'!\r\n", baudCommand->c_str()));
                m_nErrorFlag = 1;
                result = false;
            } else {
                m_serial.SetParamsFromCbCode(baudCode);
                if (!m_serial.Configure()) {
                    AfxMessageBox("Can't change PC communication settings!");
                    ToIoLog("Can't change PC communication settings!");
                    m_nErrorFlag = 1;
                    result = false;
                }
            }
        }
    }
    if (m_nErrorFlag)
        ToWindow("***There were errors in the command file!\r\n");
    return result;
}

void CEnsComIO::ReadTransformationMatrix(std::string_view response, int modelCode)
{
    std::array<double, 16> matrix{};
    bool whole = false;
    // A copy that ends with the reply, so no number is read past it.
    const std::string text(response);
    const std::size_t title = text.find("Instrument Transformation Matrix");
    const std::size_t lineEnd = title == std::string::npos ? title : text.find('\n', title);
    if (lineEnd != std::string::npos) {
        std::size_t start = lineEnd + 1;
        if (HasMatrixInRows(modelCode)) {
            whole = true;
            // Each row is read from its own line, so that a short row cannot
            // borrow values from the next.
            for (int row = 0; row < 4 && whole; ++row) {
                const std::size_t next = text.find('\n', start);
                if (next == std::string::npos && row < 3) {
                    whole = false;
                    break;
                }
                const std::string line = text.substr(start, next == std::string::npos ? next : next - start);
                whole = ReadNumbers(line.c_str(), matrix.data() + row * 4, 4);
                start = next + 1;
            }
        } else if (HasMatrixInOneList(modelCode)) {
            whole = ReadNumbers(text.c_str() + start, matrix.data(), 16);
        }
    }
    m_pDoc->SetHaveInstrumentMatrix(whole);
    if (whole)
        m_pDoc->SetInstrumentMatrix(matrix);
}

bool CEnsComIO::SetManualPingMode(int modelCode)
{
    m_strCurrentCommand = modelCode == ADCP_MODEL_CRAGEN ? "CF 011100" : "CF 01110";
    return SendCommand(m_strCurrentCommand.c_str());
}

bool CEnsComIO::IsBaudRateCommand(std::string_view line, WORD& value)
{
    if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'B')
        return false;
    // As "%hx" reads: blanks, an optional 0x, hexadecimal digits, the low
    // sixteen bits kept.
    std::size_t i = 2;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    if (i + 2 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(line[i + 2])))
        i += 2;
    unsigned code = 0;
    std::size_t digits = 0;
    for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i, ++digits) {
        const int d = std::toupper(static_cast<unsigned char>(line[i]));
        const unsigned v = static_cast<unsigned>(std::isdigit(d) ? d - '0' : d - 'A' + 10);
        code = ((code << 4) | v) & 0xFFFFu;
    }
    if (digits == 0)
        return false;
    value = static_cast<WORD>(code);
    return true;
}
