// Arbitrary bytes as the raw NMEA file of port 1 that the navigation
// screening stage reprocesses (the first byte chooses the sources it takes
// from that port: position, velocity, heading sentence). The stage ends by
// itself at the end of the file and writes one record per time-stamp line,
// and each record holds what the sentences say, read from the file's own
// text:
// - the time stamp of its line (ensemble, date, time, clock offset);
// - the first and the last fix of the sentences between its line and the
//   line before, the sample counts, speed and courses of the mean velocity,
//   and the mean heading when the headings lie within half a turn. An item
//   that no sentence of the interval gave keeps what the last interval with
//   one gave (the data never age out here);
// - validity bits only for what it holds, and a summary bit exactly when
//   one of the items that count is valid.

#include "app/processing/ScreenNav.h"
#include "core/NavBlock.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFormat.h"
#include "fuzz/FuzzSetup.h"
#include "fuzz/NmeaReading.h"
#include "input/NavFileRecord.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using fuzzcheck::Require;
namespace rule = nmeareading;

constexpr double DEG = std::numbers::pi / 180.0;

CDeployFileName Name(int namingType, const char* extension)
{
    DeployFileNameParts parts;
    parts.directory = fuzzfiles::Folder();
    parts.name = "Survey";
    parts.extension = extension;
    parts.namingType = namingType;
    parts.deploymentNumber = 1;
    parts.reprocessNumber = 1;
    return CDeployFileName(parts);
}

std::vector<NavBlock> Records(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<NavBlock> blocks;
    for (std::size_t at = 0; at + fuzzformat::kNavRecordSize <= bytes.size(); at += fuzzformat::kNavRecordSize) {
        NavFileRecord record;
        Require(NavFileRecord::Read(reinterpret_cast<const BYTE*>(bytes.data() + at), record));
        blocks.push_back(record.body);
    }
    Require(bytes.size() % fuzzformat::kNavRecordSize == 0);
    return blocks;
}

// What a ping's record must hold: its stamp and the samples of each item
// from the last interval that had any.
struct Ping {
    rule::Stamp stamp;
    std::vector<rule::Fix> fixes;
    std::vector<rule::Velocity> velocities;
    std::vector<double> headings;
    // A fix met a range end so closely that its taking is not known.
    bool fixesUnknown = false;
};

struct Sources {
    bool position = false;
    bool velocity = false;
    int heading = 0; // the ADCP's own (none here), HDT, HDG, PKVID
};

// The sentences of the file in order, as the stage must take them. Each
// time-stamp line ends a ping; the first sample of an item after it starts
// that item afresh.
std::vector<Ping> Pings(std::string_view raw, const Sources& sources)
{
    // A port without a source delivers only its time-stamp lines.
    const bool anyLine = sources.position || sources.velocity || sources.heading != 0;
    std::vector<Ping> pings;
    Ping held;
    bool restart[3] = {};
    const auto begin = [&](int item) {
        if (!restart[item])
            return;
        restart[item] = false;
        if (item == 0)
            held.fixes.clear();
        else if (item == 1)
            held.velocities.clear();
        else
            held.headings.clear();
    };
    for (const std::string_view line : rule::Lines(raw)) {
        const int type = rule::Type(line);
        if (type == 0 || (!anyLine && type != 1))
            continue;
        std::optional<double> heading;
        if (type == 3 && sources.position) {
            const rule::Fix fix = rule::ReadGga(line);
            held.fixesUnknown = held.fixesUnknown || fix.undecided;
            if (fix.valid) {
                begin(0);
                held.fixes.push_back(fix);
            }
        } else if (type == 6 && sources.velocity) {
            const rule::Velocity v = rule::ReadVtg(line);
            if (v.speed && (v.course1 || v.course2)) {
                begin(1);
                held.velocities.push_back(v);
            }
        } else if (type == 5 && sources.heading == 1) {
            heading = rule::ReadHdt(line).heading;
        } else if (type == 4 && sources.heading == 2) {
            heading = rule::ReadHdg(line).heading;
        } else if (type == 2 && sources.heading == 3) {
            heading = rule::ReadPkvid(line).heading;
        } else if (type == 1) {
            held.stamp = rule::ReadPadcp(line);
            pings.push_back(held);
            restart[0] = restart[1] = restart[2] = true;
        }
        if (heading) {
            begin(2);
            held.headings.push_back(*heading);
        }
    }
    return pings;
}

// Counts of a stored value against the exact one: off by at most one,
// `modulus` counts making a full turn (0 for none).
bool Near(std::int64_t stored, double exact, std::int64_t modulus = 0)
{
    std::int64_t d = stored - static_cast<std::int64_t>(std::llround(exact));
    if (modulus != 0) {
        d %= modulus;
        if (d < 0)
            d += modulus;
        d = std::min(d, modulus - d);
    }
    return d >= -1 && d <= 1;
}

constexpr std::int64_t kPositionTurn = std::int64_t{1} << 32;
constexpr std::int64_t kAngleTurn = 1 << 16;
constexpr double kPositionCountsPerDegree = 2147483648.0 / 180.0;
constexpr double kAngleCountsPerDegree = 32768.0 / 180.0;

void CheckFixes(const NavBlock& b, const Ping& p)
{
    const WORD v = b.validity;
    if (p.fixes.empty()) {
        Require((v & (fuzzformat::kNavFirstFix | fuzzformat::kNavLastFix)) == 0);
        return;
    }
    Require((v & fuzzformat::kNavFirstFix) && (v & fuzzformat::kNavLastFix));
    const rule::Fix& first = p.fixes.front();
    const rule::Fix& last = p.fixes.back();
    Require(Near(b.firstFixTime, *first.time * 10000.0) && Near(b.lastFixTime, *last.time * 10000.0));
    Require(Near(b.firstLatitude, *first.latitude * kPositionCountsPerDegree, kPositionTurn));
    Require(Near(b.firstLongitude, *first.longitude * kPositionCountsPerDegree, kPositionTurn));
    Require(Near(b.lastLatitude, *last.latitude * kPositionCountsPerDegree, kPositionTurn));
    Require(Near(b.lastLongitude, *last.longitude * kPositionCountsPerDegree, kPositionTurn));
}

// The mean velocity of one course: mean north and east components (m/s).
struct MeanVector {
    int n = 0;
    double north = 0.0, east = 0.0;
};

void RequireCourse(const MeanVector& m, SHORT north, SHORT east, WORD course)
{
    Require(Near(north, m.north * 1000.0) && Near(east, m.east * 1000.0));
    // The direction of a mean that all but vanishes is only rounding.
    if (std::hypot(m.north, m.east) > 1e-6)
        Require(Near(course, std::atan2(m.east, m.north) / DEG * kAngleCountsPerDegree, kAngleTurn));
}

void CheckVelocity(const NavBlock& b, const Ping& p)
{
    MeanVector c1, c2;
    double speeds = 0.0;
    for (const rule::Velocity& v : p.velocities) {
        speeds += *v.speed;
        for (auto [course, m] : {std::pair{v.course1, &c1}, std::pair{v.course2, &c2}}) {
            if (!course)
                continue;
            ++m->n;
            m->north += *v.speed * std::cos(*course * DEG);
            m->east += *v.speed * std::sin(*course * DEG);
        }
    }
    for (MeanVector* m : {&c1, &c2}) {
        if (m->n > 0) {
            m->north /= m->n;
            m->east /= m->n;
        }
    }
    const int n = static_cast<int>(p.velocities.size());
    Require(b.speedSamples == n && b.firstCourseSamples == c1.n && b.secondCourseSamples == c2.n);
    const WORD v = b.validity;
    const WORD firstBits = fuzzformat::kNavFirstCourse | fuzzformat::kNavFirstCourseVel;
    const WORD secondBits = fuzzformat::kNavSecondCourse | fuzzformat::kNavSecondCourseVel;
    Require(((v & firstBits) == firstBits) == (c1.n > 0) && ((v & firstBits) == 0) == (c1.n == 0));
    Require(((v & secondBits) == secondBits) == (c2.n > 0) && ((v & secondBits) == 0) == (c2.n == 0));
    Require(((v & fuzzformat::kNavSpeed) != 0) == (n > 0));
    if (c1.n > 0) {
        // The speed of the first course's mean velocity.
        Require(Near(b.shipSpeed, std::hypot(c1.north, c1.east) * 1000.0));
        RequireCourse(c1, b.firstCourseNorth, b.firstCourseEast, b.firstCourse);
    } else if (n > 0) {
        Require(Near(b.shipSpeed, speeds / n * 1000.0));
    }
    if (c2.n > 0)
        RequireCourse(c2, b.secondCourseNorth, b.secondCourseEast, b.secondCourse);
}

void CheckHeading(const NavBlock& b, const Ping& p)
{
    const bool valid = (b.validity & fuzzformat::kNavHeading) != 0;
    if (p.headings.empty()) {
        Require(!valid);
        return;
    }
    // The smallest arc that holds every heading: the turn but its largest gap.
    std::vector<double> h;
    for (const double d : p.headings)
        h.push_back(d < 0.0 ? d + 360.0 : d);
    std::sort(h.begin(), h.end());
    std::size_t start = 0;
    double gap = h.front() + 360.0 - h.back();
    for (std::size_t i = 1; i < h.size(); ++i) {
        if (h[i] - h[i - 1] > gap) {
            gap = h[i] - h[i - 1];
            start = i;
        }
    }
    const double arc = 360.0 - gap;
    if (std::fabs(arc - 180.0) < 1e-6)
        return;
    Require(valid == (arc < 180.0));
    if (!valid)
        return;
    double offsets = 0.0;
    for (const double d : h)
        offsets += d >= h[start] ? d - h[start] : d + 360.0 - h[start];
    const double mean = h[start] + offsets / static_cast<double>(h.size());
    Require(Near(b.heading, mean * kAngleCountsPerDegree, kAngleTurn));
}

void CheckStamp(const NavBlock& b, const rule::Stamp& s)
{
    const WORD v = b.validity;
    Require(((v & fuzzformat::kNavTimeStamp) != 0) == s.valid);
    Require(b.ensembleNumber == s.ensemble.value_or(0));
    Require(b.date == s.date.value_or(0) && b.timeOfDay == s.hundredths.value_or(0));
    Require(((v & fuzzformat::kNavClockOffset) != 0) == s.offset.has_value());
    if (s.offset)
        Require(b.clockOffsetMs == static_cast<LONG>(std::trunc(*s.offset * 1000.0)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    // A stage that reprocesses pauses after every record; with the clock
    // standing still the pauses pass at once.
    fuzzsetup::StopTheClock();
    if (size < 1)
        return 0;
    const BYTE choice = data[0];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string rawPath = Name(DEPLOY_NAME_COLLECT, "N1R").BuildFullPath();
    const std::string nmsPath = Name(DEPLOY_NAME_REPROCESS, "NMS").BuildFullPath();
    std::remove(nmsPath.c_str());
    if (!fuzzfiles::WriteBytes(rawPath, raw.data(), raw.size()))
        return 0;

    Sources sources;
    sources.position = (choice & 1) != 0;
    sources.velocity = (choice & 2) != 0;
    sources.heading = (choice >> 2) & 3;
    testsupport::FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    o.EnableGGASource = sources.position;
    o.NmeaPortForGGASource = 1;
    o.EnableVTGSource = sources.velocity;
    o.NmeaPortForVTGSource = 1;
    o.HeadingSource = sources.heading;
    o.NMEAPortForHeadingSource = 1;
    o.TiltSource = 0;
    o.EnableGGABackupSource = o.EnableTVGBackupSource = FALSE;
    o.EnableBackupHeadingSource = o.EnableBackupTiltSource = FALSE;
    doc.m_nMaxFileSize = 1 << 20;

    CScreenNav* stage = new CScreenNav;
    stage->SetAutoDelete(false);
    // Data that never age out, whatever the time the pauses pass.
    stage->SetNavMonitoring(0);
    if (!stage->Create("SCREEN_NAV", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evScreenNavDone,
                       Name(DEPLOY_NAME_REPROCESS, "ENR"), &doc, true, false, false)) {
        delete stage;
        return 0;
    }
    // Reprocessing waits for the stop once the files are read.
    // Real time, up to 20 s: the stage's clock stands still.
    Require(testsupport::WaitUntil([&] { return doc.m_bNavInputEnded.load(); }, 20000, std::chrono::milliseconds(1)));
    doc.m_pStopEvent->SetEvent();
    Require(testsupport::WaitUntil([&] { return WaitForSingleObject(&doc.m_evScreenNavDone, 0) == WAIT_OBJECT_0; },
                                   20000, std::chrono::milliseconds(1)));
    delete stage;

    const std::vector<NavBlock> records = Records(nmsPath);
    const std::vector<Ping> pings = Pings(raw, sources);
    Require(records.size() == pings.size());
    bool fixesKnown = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NavBlock& b = records[i];
        const Ping& p = pings[i];
        const WORD v = b.validity;
        CheckStamp(b, p.stamp);
        fixesKnown = fixesKnown && !p.fixesUnknown;
        if (fixesKnown)
            CheckFixes(b, p);
        if (!sources.position)
            Require((v & fuzzformat::kNavMadeGood) == 0);
        CheckVelocity(b, p);
        CheckHeading(b, p);
        Require(((v & fuzzformat::kNavAny) != 0) == ((v & fuzzformat::kNavSummarySources & ~fuzzformat::kNavAny) != 0));
    }
    return 0;
}
