// Arbitrary bytes as what a navigation sensor (port 1, sentences with the
// position source) and an attitude sensor (port 2, Simrad records) send to
// the running NMEA input thread down real pseudo-terminals, with pings of
// the ADCP between. The first byte chooses dual recording folders, whether
// port 2 is in use and how many lines the communication window shows; then
// 0xFF 0x00 is a ping, 0xFF 0x01 turns to the other sensor, 0xFF b any
// other byte b, and every other byte goes to the sensor at hand. The
// navigation stream never holds "$PADCP,9" (a 9 there becomes 8), so that
// the pings' lines, numbered from 90000001, stand out; the attitude stream
// begins with a valid record and holds neither "$" nor a line feed (they
// become '#' and 0x0B), so that it is read as records throughout. After the
// input each sensor sends a last sentence or record, and a ping follows,
// until all of it was seen.
// - Each ping gives each raw file its line "$PADCP,n,yyyymmdd,hhmmss.hh"
//   from the ping's time of day in hundredths, in order, once; port 1's
//   carries ",offset" (two decimals) only after a GGA sentence ("GGA" after
//   the talker) was sent, and then at every later ping: the local time of
//   day at some moment of the run minus that GGA's time, within half a day;
// - the rest of port 1's raw file is exactly what the sensor sent, in order,
//   whatever the overflow of the 2096-byte read buffer did; when the stream
//   holds a valid Simrad record somewhere (the port may take it for an
//   attitude stream meanwhile), what is recorded is still the sensor's
//   bytes in order, none doubled;
// - port 2's raw file holds only ping lines, each maybe after one record: a
//   valid record the sensor sent before that ping and after the record
//   recorded before it;
// - the communication window shows port 1's sentences as complete lines of
//   at most 200 characters of the stream, and port 2's records as
//   "0x%02X%02X %6d %6d %6d %6d" of a valid record sent, each in order;
// - "Receiving too much data" and "Resuming full data processing" take
//   turns, the first only once the sensor sent at least a buffer's worth;
// - with dual folders the backup files hold the same bytes.

#include "core/DeployFileName.h"
#include "core/EnsembleTimeRecord.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSetup.h"
#include "input/NavDevice.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempFiles.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::Require;
using testsupport::ReadFileText;
using testsupport::WaitUntil;

// The harness waits in real time: the program's clock stands still.
constexpr auto kPoll = std::chrono::microseconds(200);

constexpr int kPorts = 2;
constexpr int kFirstPing = 90000001;
constexpr std::string_view kPingStart = "$PADCP,9";
constexpr std::size_t kReadBuffer = 2096;
constexpr std::size_t kRecord = 10;
constexpr std::size_t kLongestShownLine = 200;
constexpr const char* kExtensions[kPorts] = {"N1R", "N2R"};

int Le16s(const char* p)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

int Le16(const char* p)
{
    return static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8;
}

// A Simrad attitude record: status 0x00 or 0x90 to 0xAF, 0x90, roll and
// pitch within +-180 degrees, heave within +-20 m, heading below 360.01.
bool IsRecord(const char* p)
{
    const unsigned char status = static_cast<unsigned char>(p[0]);
    return (status == 0x00 || (status >= 0x90 && status <= 0xAF)) && static_cast<unsigned char>(p[1]) == 0x90 &&
           std::abs(Le16s(p + 2)) <= 18000 && std::abs(Le16s(p + 4)) <= 18000 && std::abs(Le16s(p + 6)) <= 2000 &&
           Le16(p + 8) < 36001;
}

bool HoldsRecord(std::string_view s)
{
    for (std::size_t i = 0; i + kRecord <= s.size(); ++i)
        if (IsRecord(s.data() + i))
            return true;
    return false;
}

// The attitude sensor sends no "$" and no line feed.
char AttitudeByte(char c)
{
    return c == '$' ? '#' : c == '\n' ? '\x0B' : c;
}

std::string Record(int roll, int pitch, int heave, int heading)
{
    std::string r(kRecord, '\0');
    const int fields[] = {roll, pitch, heave, heading};
    r[0] = static_cast<char>(0x90);
    r[1] = static_cast<char>(0x90);
    for (int i = 0; i < 4; ++i) {
        r[2 + 2 * i] = static_cast<char>(fields[i] & 0xFF);
        r[3 + 2 * i] = static_cast<char>((fields[i] >> 8) & 0xFF);
    }
    return r;
}

// How the communication window shows a record.
std::string ShownRecord(const char* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "0x%02X%02X %6d %6d %6d %6d", static_cast<unsigned char>(p[1]),
                  static_cast<unsigned char>(p[0]), Le16s(p + 2), Le16s(p + 4), Le16s(p + 6), Le16(p + 8));
    return text;
}

std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A ping: its line up to the offset, how far each sensor had sent when it
// came, when its line was seen and where it ended in each raw file then.
struct PingLine {
    int number = 0;
    int timeOfDay = 0; // hundredths
    std::string line;
    std::size_t sentBefore[kPorts] = {};
    std::int64_t seenMs = 0;
    std::size_t fileEnd[kPorts] = {};
};

PingLine MakePing(int index)
{
    PingLine p;
    p.number = kFirstPing + index;
    p.timeOfDay = static_cast<int>((index * 2718281LL + 12345) % 8640000);
    const int h = p.timeOfDay;
    char text[96];
    std::snprintf(text, sizeof text, "$PADCP,%d,20240305,%02d%02d%02d.%02d", p.number, h / 360000, h / 6000 % 60,
                  h / 100 % 60, h % 100);
    p.line = text;
    return p;
}

// What a raw file of the sentence port holds besides its ping lines, and
// the offsets those lines carry.
struct NavFile {
    std::string data;
    std::vector<std::optional<double>> offsets;
};

// "-12.34": digits, a point and two decimals.
double OffsetValue(std::string_view text)
{
    std::size_t i = text.size() && text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find('.');
    Require(point != std::string_view::npos && point > i && text.size() == point + 3);
    for (; i < text.size(); ++i)
        Require(i == point || (text[i] >= '0' && text[i] <= '9'));
    return std::strtod(std::string(text).c_str(), nullptr);
}

// `joined`: the port may have dropped bytes, so that two pieces of the
// stream meet in "$PADCP,9" outside a ping line.
NavFile SplitNavFile(const std::string& raw, const std::vector<PingLine>& pings, bool joined)
{
    NavFile file;
    std::size_t k = 0;
    for (std::size_t i = 0; i < raw.size();) {
        const bool ping = raw.compare(i, kPingStart.size(), kPingStart) == 0;
        const bool expected = k < pings.size() && raw.compare(i, pings[k].line.size(), pings[k].line) == 0;
        if (!ping || (joined && !expected)) {
            file.data += raw[i++];
            continue;
        }
        Require(expected);
        i += pings[k].line.size();
        std::optional<double> offset;
        if (raw.compare(i, 2, "\r\n") != 0) {
            const std::size_t end = raw.find("\r\n", i);
            Require(raw[i] == ',' && end != std::string::npos);
            offset = OffsetValue(std::string_view(raw).substr(i + 1, end - i - 1));
            i = end;
        }
        i += 2;
        file.offsets.push_back(offset);
        ++k;
    }
    return file;
}

// The record before each ping line of the attitude port's raw file, if any.
std::vector<std::optional<std::string>> SplitAttitudeFile(const std::string& raw, const std::vector<PingLine>& pings)
{
    std::vector<std::optional<std::string>> copies;
    for (std::size_t i = 0; i < raw.size();) {
        std::optional<std::string> copy;
        if (raw.compare(i, kPingStart.size(), kPingStart) != 0) {
            Require(i + kRecord <= raw.size() && raw.compare(i + kRecord, kPingStart.size(), kPingStart) == 0);
            copy = raw.substr(i, kRecord);
            i += kRecord;
        }
        const std::size_t k = copies.size();
        Require(k < pings.size() && raw.compare(i, pings[k].line.size(), pings[k].line) == 0);
        i += pings[k].line.size();
        Require(raw.compare(i, 2, "\r\n") == 0);
        i += 2;
        copies.push_back(copy);
    }
    return copies;
}

// The GGA sentences of a stream ("GGA" after "$" and a two-character
// talker, whatever follows it in the address): where each begins and the
// time of day of its first field read with and without the fraction.
struct Fix {
    std::size_t at;
    double times[2];
};

std::vector<Fix> GgaTimes(std::string_view s)
{
    std::vector<Fix> fixes;
    for (std::size_t at = s.find('$'); at != std::string_view::npos; at = s.find('$', at + 1)) {
        if (s.size() < at + 6 || s.substr(at + 3, 3) != "GGA")
            continue;
        const std::size_t comma = s.find_first_of(",\r\n", at + 1);
        if (comma == std::string_view::npos || s[comma] != ',')
            continue;
        std::string_view f = s.substr(comma + 1);
        f = f.substr(0, f.find_first_of(",*\r\n"));
        bool digits = f.size() >= 6;
        for (std::size_t i = 0; digits && i < 6; ++i)
            digits = f[i] >= '0' && f[i] <= '9';
        if (!digits)
            continue;
        const double whole = ((f[0] - '0') * 10 + (f[1] - '0')) * 3600.0 + ((f[2] - '0') * 10 + (f[3] - '0')) * 60.0 +
                             (f[4] - '0') * 10 + (f[5] - '0');
        // hhmmss, then the digits after the first point.
        double fraction = 0.0;
        double scale = 0.1;
        const std::size_t point = f.find('.');
        for (std::size_t i = point + 1; point != std::string_view::npos && i < f.size() && f[i] >= '0' && f[i] <= '9';
             ++i, scale /= 10.0)
            fraction += (f[i] - '0') * scale;
        fixes.push_back({at, {whole, whole + fraction}});
    }
    return fixes;
}

// Whether `offset` is some whole second of local time in [fromMs, toMs]
// minus the fix's time, brought within half a day.
bool OffsetFits(double offset, double fixTime, std::int64_t fromMs, std::int64_t toMs)
{
    if (offset < -43200.0 || offset > 43200.0)
        return false;
    double second = std::fmod(offset + fixTime, 86400.0);
    if (second < 0)
        second += 86400.0;
    const double whole = std::round(second);
    if (std::fabs(second - whole) > 0.006)
        return false;
    const std::int64_t first = fromMs / 1000;
    const std::int64_t wanted = static_cast<std::int64_t>(whole) % 86400;
    const std::int64_t t = first + ((wanted - first % 86400) % 86400 + 86400) % 86400;
    return t <= toMs / 1000;
}

// The complete lines of a stream that the window may show: "$" up to CR or
// LF, without NUL, a second "$" or a byte of 0x90 or above, at most 200
// characters.
std::vector<std::pair<std::size_t, std::string>> ShowableLines(std::string_view s)
{
    std::vector<std::pair<std::size_t, std::string>> lines;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '$')
            continue;
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            const unsigned char c = static_cast<unsigned char>(s[j]);
            if (c == '\r' || c == '\n') {
                if (j - i <= kLongestShownLine)
                    lines.emplace_back(i, std::string(s.substr(i, j - i)));
                break;
            }
            if (c == 0 || c == '$' || c >= 0x90)
                break;
        }
    }
    return lines;
}

// Each shown text among `candidates`, in their order.
void RequireShownInOrder(const std::vector<std::string>& shown,
                         const std::vector<std::pair<std::size_t, std::string>>& candidates)
{
    std::size_t next = 0;
    for (const std::string& text : shown) {
        while (next < candidates.size() && candidates[next].second != text)
            ++next;
        Require(next < candidates.size());
        ++next;
    }
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A raw file of the run in the fuzz folder or the backup folder.
CDeployFileName RawName(const std::string& folder, const char* extension)
{
    CDeployFileName name = fuzzfiles::SequenceName(extension, 0);
    name.SetDirectory(folder);
    return name;
}

// One run of the thread: its document, the two sensors' lines, what each
// was sent and the pings so far.
class NavRun {
public:
    NavRun(bool dual, bool secondPort, int shownLines) : m_dual(dual), m_secondPort(secondPort)
    {
        COptions& o = m_doc.GetOptions();
        o.EnableGGASource = TRUE;
        o.NmeaPortForGGASource = 1;
        o.EnableVTGSource = FALSE;
        o.EnableGGABackupSource = FALSE;
        o.EnableTVGBackupSource = FALSE;
        o.HeadingSource = 0;
        o.EnableBackupHeadingSource = FALSE;
        o.EnableBackupTiltSource = FALSE;
        o.TiltSource = 7; // the Simrad record
        o.NMEAPortForTiltSource = 2;
        o.NMEAFakeDataEnable = FALSE;
        m_doc.m_nMaxFileSize = 1 << 24;
        m_doc.m_bAdcpRunning = true;
        RemoveRawFiles();

        NavDeviceCreateArgs args;
        args.threadName = "NMEA_IN";
        args.ownerWnd = m_doc.GetNotifyWnd();
        args.stopEvent = m_doc.m_pStopEvent.get();
        args.doneEvent = &m_doc.m_evNmeaDone;
        args.rawFileName = RawName(fuzzfiles::Folder(), "ENR");
        args.backupDirectory = BackupFolder();
        args.backup = dual;
        args.document = &m_doc;
        for (int p = 0; p < (secondPort ? 2 : 1); ++p) {
            SerialPortSettings settings;
            settings.m_strPortName = m_lines[p].SlavePath();
            settings.m_dwBaudRate = 115200;
            settings.m_dwInQueue = 4096;
            settings.m_dwOutQueue = 128;
            args.serial[p] = settings;
        }
        m_startMs = GetClock().WallMs();
        m_device = new CNavDevice;
        m_device->SetAutoDelete(false);
        m_device->SetNoDataTimeout(0);
        m_device->SetNumDisplayedOnErrRecovery(shownLines);
        Require(m_device->Create(args));
        // The queue of pings is emptied when the thread starts: it has once
        // both ports were opened.
        Require(WaitUntil([&] { return Opened(1) && (!secondPort || Opened(2)); }, 5000, kPoll));
    }

    ~NavRun()
    {
        Stop();
        RemoveRawFiles();
    }

    static const std::string& BackupFolder()
    {
        static const std::string folder = [] {
            const std::string f = fuzzfiles::Folder() + "backup/";
            std::filesystem::create_directories(f);
            return f;
        }();
        return folder;
    }

    bool InUse(int port) const { return port == 0 || m_secondPort; }

    void Send(int port, std::string_view bytes)
    {
        if (!InUse(port) || bytes.empty())
            return;
        Require(m_lines[port].Send(bytes));
        m_sent[port].append(bytes);
    }

    // A ping, and the wait until each raw file has its line.
    void Ping()
    {
        PingLine ping = MakePing(static_cast<int>(m_pings.size()));
        for (int p = 0; p < kPorts; ++p)
            ping.sentBefore[p] = m_sent[p].size();
        EnsembleTimeRecord record;
        record.ensembleNumber = ping.number;
        record.timeOfDay = ping.timeOfDay;
        record.year = 2024;
        record.month = 3;
        record.day = 5;
        BYTE bytes[EnsembleTimeRecord::SIZE] = {};
        record.Write(bytes);
        m_doc.m_timeStampQueue.Push(bytes, sizeof bytes);
        Require(WaitUntil([&] { return LineSeen(ping); }, 5000, kPoll));
        ping.seenMs = GetClock().WallMs();
        m_pings.push_back(ping);
    }

    // A last sentence and record, then pings until the thread has seen
    // everything; a sentence or record more when it seems stuck (a GGA
    // sentence that newly fails ends a visit: the rest waits for the next
    // bytes). False when the thread never saw it all.
    bool Finish()
    {
        int ggas = 0;
        for (std::size_t at = m_sent[0].find("GGA"); at != std::string::npos; at = m_sent[0].find("GGA", at + 1))
            ++ggas;
        auto lastRecord = [&](int round) {
            std::string record = Record(1 + round % 1000, -(round % 1000), round % 500, 1000 + round % 1000);
            for (char& c : record)
                c = AttitudeByte(c);
            return record;
        };
        std::string line = Sentence("PFZND,0");
        std::string record = lastRecord(0);
        std::size_t recordFrom = m_pings.size();
        Send(0, line);
        Send(1, record);
        std::size_t before = std::string::npos;
        for (int round = 1;; ++round) {
            Ping();
            const PingLine& last = m_pings.back();
            // A record may begin in the input and end in a last sentence.
            const bool exact = !HoldsRecord(m_sent[0]);
            const std::string data = SplitNavFile(Raw(0).substr(0, last.fileEnd[0]), m_pings, !exact).data;
            const bool navDone = exact ? data == m_sent[0] : data.ends_with(line);
            bool attitudeDone = !InUse(1);
            if (!attitudeDone) {
                const auto copies = SplitAttitudeFile(Raw(1).substr(0, last.fileEnd[1]), m_pings);
                for (std::size_t k = recordFrom; k < copies.size(); ++k)
                    attitudeDone = attitudeDone || copies[k] == record;
            }
            if (navDone && attitudeDone)
                return true;
            if (round >= 64 + 2 * ggas)
                return false;
            if (!navDone && data.size() == before) {
                line = Sentence("PFZND," + std::to_string(round));
                Send(0, line);
            }
            before = data.size();
            if (!attitudeDone && m_pings.size() >= recordFrom + 2) {
                record = lastRecord(round);
                recordFrom = m_pings.size();
                Send(1, record);
            }
        }
    }

    void Stop()
    {
        if (!m_device)
            return;
        m_doc.m_pStopEvent->SetEvent();
        Require(WaitUntil([&] { return WaitForSingleObject(&m_doc.m_evNmeaDone, 0) == WAIT_OBJECT_0; }, 10000, kPoll));
        delete m_device;
        m_device = nullptr;
    }

    // The rules, then whether everything sent was seen.
    void Check(bool finished)
    {
        Stop();
        const std::vector<std::string> log = LinesOf(m_doc.NmeaLogText());
        CheckNavPort(log);
        if (InUse(1))
            CheckAttitudePort(log);
        CheckOverflowMessages();
        if (m_dual)
            for (int p = 0; p < kPorts; ++p)
                if (InUse(p))
                    Require(ReadFileText(RawName(BackupFolder(), kExtensions[p]).BuildFullPath()) == Raw(p));
        Require(finished);
    }

    std::string Raw(int port) const
    {
        return ReadFileText(RawName(fuzzfiles::Folder(), kExtensions[port]).BuildFullPath());
    }

private:
    // Whether each raw file has the ping's line, and where it ends. The line
    // of its number, whole (a line may reach the file in two writes), is the
    // ping's; only where sentence bytes may have been dropped may two pieces
    // of the stream meet in what looks like it.
    bool LineSeen(PingLine& ping) const
    {
        const std::string numbered = "$PADCP," + std::to_string(ping.number) + ",";
        const bool joined = HoldsRecord(m_sent[0]);
        bool all = true;
        for (int p = 0; p < kPorts; ++p) {
            if (!InUse(p))
                continue;
            const std::string raw = Raw(p);
            std::size_t end = std::string::npos;
            for (std::size_t at = raw.find(numbered); at != std::string::npos && end == std::string::npos;
                 at = raw.find(numbered, at + 1)) {
                const std::size_t lineEnd = raw.find("\r\n", at);
                if (lineEnd == std::string::npos)
                    break;
                if (raw.compare(at, ping.line.size(), ping.line) == 0)
                    end = lineEnd;
                else
                    Require(p == 0 && joined);
            }
            all = all && end != std::string::npos;
            ping.fileEnd[p] = end + 2;
        }
        return all;
    }

    static void RemoveRawFiles()
    {
        for (int p = 0; p < kPorts; ++p)
            for (const std::string& folder : {fuzzfiles::Folder(), BackupFolder()})
                std::remove(RawName(folder, kExtensions[p]).BuildFullPath().c_str());
    }

    bool Opened(int port) const
    {
        const std::string text = "NMEA " + std::to_string(port) + " - Opening serial port... Successful";
        for (const std::string& line : m_doc.IoLogLines())
            if (line == text)
                return true;
        return false;
    }

    void CheckNavPort(const std::vector<std::string>& log)
    {
        const std::string& sent = m_sent[0];
        const bool exact = !HoldsRecord(sent);
        const NavFile file = SplitNavFile(Raw(0), m_pings, !exact);
        Require(file.offsets.size() == m_pings.size());
        if (exact) {
            Require(file.data == sent);
        } else {
            std::size_t j = 0;
            for (const char c : file.data) {
                while (j < sent.size() && sent[j] != c)
                    ++j;
                Require(j < sent.size());
                ++j;
            }
        }

        const std::vector<Fix> fixes = GgaTimes(sent);
        bool offsetSeen = false;
        for (std::size_t k = 0; k < m_pings.size(); ++k) {
            const auto& offset = file.offsets[k];
            Require(offset.has_value() || !offsetSeen);
            if (!offset)
                continue;
            offsetSeen = true;
            bool fits = false;
            for (const Fix& fix : fixes)
                for (const double time : fix.times)
                    fits = fits || (fix.at < m_pings[k].sentBefore[0] &&
                                    OffsetFits(*offset, time, m_startMs, m_pings[k].seenMs));
            Require(fits);
        }

        std::vector<std::string> shown;
        for (const std::string& line : log)
            if (line.rfind("NMEA 1 - $", 0) == 0)
                shown.push_back(line.substr(9));
        RequireShownInOrder(shown, ShowableLines(sent));
    }

    void CheckAttitudePort(const std::vector<std::string>& log)
    {
        const std::string& sent = m_sent[1];
        const auto copies = SplitAttitudeFile(Raw(1), m_pings);
        Require(copies.size() == m_pings.size());
        std::vector<std::pair<std::size_t, std::string>> records;
        std::vector<std::pair<std::size_t, std::string>> shownRecords;
        for (std::size_t i = 0; i + kRecord <= sent.size(); ++i)
            if (IsRecord(sent.data() + i)) {
                records.emplace_back(i, sent.substr(i, kRecord));
                shownRecords.emplace_back(i, ShownRecord(sent.data() + i));
            }
        std::size_t next = 0;
        for (std::size_t k = 0; k < copies.size(); ++k) {
            if (!copies[k])
                continue;
            while (next < records.size() && records[next].second != *copies[k])
                ++next;
            Require(next < records.size() && records[next].first + kRecord <= m_pings[k].sentBefore[1]);
            ++next;
        }

        std::vector<std::string> shown;
        for (const std::string& line : log)
            if (line.rfind("NMEA 2 - 0x", 0) == 0)
                shown.push_back(line.substr(9));
        RequireShownInOrder(shown, shownRecords);
    }

    void CheckOverflowMessages()
    {
        bool over = false;
        for (const std::string& line : m_doc.IoLogLines()) {
            if (line == "NMEA 1 - Receiving too much data - Skipping some processing") {
                Require(!over && m_sent[0].size() >= kReadBuffer);
                over = true;
            } else if (line == "NMEA 1 - Resuming full data processing") {
                Require(over);
                over = false;
            }
        }
    }

    testsupport::FakeRunDocument m_doc;
    testsupport::PtyPair m_lines[kPorts];
    CNavDevice* m_device = nullptr;
    bool m_dual;
    bool m_secondPort;
    std::string m_sent[kPorts];
    std::vector<PingLine> m_pings;
    std::int64_t m_startMs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        // The local time is UTC, so that a GGA time and the PC clock compare.
        setenv("TZ", "UTC", 1);
        tzset();
        fuzzsetup::AnswerMessageBoxes();
        fuzzsetup::StopTheClock();
        return true;
    }();
    (void)once;
    if (size < 1)
        return 0;
    const std::uint8_t config = data[0];

    // The input as pieces for each sensor and pings between.
    struct Piece {
        int port; // -1: a ping
        std::size_t from;
        std::size_t length;
    };
    std::string streams[kPorts];
    streams[1] = Record(150, -250, 10, 9000);
    for (char& c : streams[1])
        c = AttitudeByte(c);
    std::vector<Piece> pieces{{1, 0, kRecord}};
    int port = 0;
    auto put = [&](char c) {
        if (pieces.back().port != port)
            pieces.push_back({port, streams[port].size(), 0});
        streams[port] += port == 1 ? AttitudeByte(c) : c;
        ++pieces.back().length;
    };
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] != 0xFF) {
            put(static_cast<char>(data[i]));
            continue;
        }
        if (++i == size)
            break;
        if (data[i] == 0x00)
            pieces.push_back({-1, 0, 0});
        else if (data[i] == 0x01)
            port = 1 - port;
        else
            put(static_cast<char>(data[i]));
    }
    for (std::size_t at = streams[0].find(kPingStart); at != std::string::npos; at = streams[0].find(kPingStart, at))
        streams[0][at + kPingStart.size() - 1] = '8';

    NavRun run((config & 1) != 0, (config & 2) != 0, (config & 4) ? 1000 : 10);
    for (const Piece& piece : pieces) {
        if (piece.port < 0)
            run.Ping();
        else
            run.Send(piece.port, std::string_view(streams[piece.port]).substr(piece.from, piece.length));
    }
    run.Check(run.Finish());
    return 0;
}
