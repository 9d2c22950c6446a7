// Arbitrary bytes as a recorded deployment that is reprocessed: raw
// ensembles (ENR) and the navigation records of their pings (NMS), paired
// by the ADCP screening stage with every screening step off. The first byte
// says whether navigation is in use; then each item is an ensemble (an even
// tag and four bytes: a number 100000 + a signed 16-bit value, and flags for
// a second profile set with a number of its own, another cell count, a year
// counted from 1900, no fixed leader, no variable leader) or a record (an
// odd tag and its 92 bytes, whose ensemble number is 100000 + the signed
// 16-bit value at offset 50).
// - An ensemble counts with a fixed leader (the first set's, else the
//   second's) and the cell count of the first one with a fixed leader; its
//   number E is the second set's, else the first's, else that of the
//   ensemble read before.
// - With navigation, records and ensembles meet by the pairing rule: E = N
//   takes both, the record merged into any held one; else D = E - N against
//   the previous difference P: P = 0 merges; the same sign and no farther
//   keeps the mode (merging, or finishing: the ensemble leaves with what is
//   held, or an empty block, and the record waits); otherwise the mode turns.
//   A merge takes the latest record's time stamp, date, clock offset and
//   their bits, the earliest first fix and the latest last fix, the mean of
//   the speed vectors of each course (the first course's speed wins), of the
//   made-good vectors, of the headings on the circle and of pitch and roll,
//   the sum of the speed samples and the common source mask. The run ends
//   when either file has nothing more to give.
// - A value that a merge takes from a vector is stored rounded, and the next
//   merge starts from what was stored. Where the vector's value lies within
//   a hair of a half, floating point may round it either way, so the rule
//   follows both ways through the later merges of the same block. Two
//   vectors that cancel give no direction: the rule leaves it open, and
//   with it whatever a later merge of the same block takes from it.
// - Each ensemble written is the one read, its data types unchanged but a
//   year byte of 100 or more less 100, with the navigation block of the rule
//   (ID 0x2000) as its last data type, and a right checksum. Speeds,
//   courses, made-good values and headings may differ by one count from the
//   rule, which computes them its own way.

#include "app/processing/ScreenAdcp.h"
#include "core/WindowMessages.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSetup.h"
#include "options/Options.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TempFiles.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using fuzzcheck::Require;
using testsupport::WaitUntil;
using Bytes = std::vector<BYTE>;
using Block = std::array<BYTE, 92>;

constexpr long kNumberBase = 100000;
// The harness waits in real time: the program's clock stands still.
constexpr auto kPoll = std::chrono::microseconds(200);
constexpr int kBlockId = 0x2000;

// The fields of a navigation block by their offsets.
namespace nav {
constexpr int SPEED = 34, FIRST_COURSE = 36, SECOND_COURSE = 38, MADE_GOOD_SPEED = 40, MADE_GOOD_DIRECTION = 42;
constexpr int VALIDITY = 46, ENSEMBLE = 50, PITCH = 62, ROLL = 64, HEADING = 66, SPEED_SAMPLES = 68;
constexpr int NORTH_MADE_GOOD = 86, EAST_MADE_GOOD = 88, SOURCE_MASK = 90;
constexpr unsigned ANY = 0x0001, FIRST_FIX = 0x0002, SPEED_BIT = 0x0004, SECOND_COURSE_BIT = 0x0008;
constexpr unsigned FIRST_COURSE_BIT = 0x0010, LAST_FIX = 0x0020, MADE_GOOD = 0x0040, TILTS = 0x0080;
constexpr unsigned HEADING_BIT = 0x0100, STAMP_BITS = 0x0600, SUMMARY_SOURCES = 0xF9DF;
} // namespace nav

unsigned Get16(const BYTE* p, int at)
{
    return p[at] | p[at + 1] << 8;
}

int Get16s(const BYTE* p, int at)
{
    return static_cast<std::int16_t>(Get16(p, at));
}

long Get32s(const BYTE* p, int at)
{
    return static_cast<std::int32_t>(Get16(p, at) | Get16(p, at + 2) << 16);
}

void Put16(BYTE* p, int at, long value)
{
    p[at] = static_cast<BYTE>(value & 0xFF);
    p[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

void Put32(BYTE* p, int at, long value)
{
    Put16(p, at, value & 0xFFFF);
    Put16(p, at + 2, (value >> 16) & 0xFFFF);
}

void Copy(Block& to, const Block& from, int at, int size)
{
    std::copy(from.begin() + at, from.begin() + at + size, to.begin() + at);
}

long RoundedHalfAway(double x)
{
    return static_cast<long>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

// The rounding of the values a merge takes from vectors. Each one within a
// hair of a half is a tie; bit k of the flips sends tie k to the other side.
struct Rounding {
    static constexpr double kHair = 1e-6;
    unsigned flips = 0;
    int ties = 0;

    long operator()(double x)
    {
        const long r = RoundedHalfAway(x);
        if (std::fabs(std::fabs(x - std::trunc(x)) - 0.5) > kHair)
            return r;
        const bool flip = ties < 32 && ((flips >> ties) & 1u) != 0;
        ++ties;
        return flip ? (r > x ? r - 1 : r + 1) : r;
    }
};

// A speed (mm/s) along a 16-bit angle of 180/32768 degree, as north and east.
struct Vec {
    double north, east;
};

Vec Along(double speed, unsigned angle)
{
    const double radians = angle * std::numbers::pi / 32768.0;
    return {speed * std::cos(radians), speed * std::sin(radians)};
}

Vec Halfway(Vec a, Vec b)
{
    return {(a.north + b.north) / 2.0, (a.east + b.east) / 2.0};
}

long Clamp(long v, long lo, long hi)
{
    return std::min(hi, std::max(lo, v));
}

long SpeedOf(Vec v, Rounding& round)
{
    return Clamp(round(std::sqrt(v.north * v.north + v.east * v.east)), -32768, 32767);
}

long AngleOf(Vec v, Rounding& round)
{
    return round(std::atan2(v.east, v.north) * 32768.0 / std::numbers::pi) & 0xFFFF;
}

bool Has(const Block& b, unsigned bits)
{
    return (Get16(b.data(), nav::VALIDITY) & bits) == bits;
}

// A block the rule may give, with the words whose value it leaves open.
struct Candidate {
    Block block;
    std::uint64_t open = 0; // bit at / 2 for the word at offset at

    auto operator<=>(const Candidate&) const = default;
};

constexpr std::uint64_t Word(int at)
{
    return std::uint64_t{1} << (at / 2);
}

// The mean of two vectors that cancel: what is left is rounding noise.
bool Vanishes(Vec v)
{
    return std::hypot(v.north, v.east) < 1e-9;
}

Candidate Merged(const Candidate& from, const Block& in, Rounding& round)
{
    const Block& held = from.block;
    Block out = held;
    std::uint64_t open = from.open;
    // The mean of a held vector and an incoming one: an open held length,
    // or an open held direction of some length, leaves the mean open.
    auto heldOpen = [&](int lengthAt, int directionAt, long length) {
        return (from.open & Word(lengthAt)) != 0 || ((from.open & Word(directionAt)) != 0 && length != 0);
    };
    auto setOpen = [&](int at, bool isOpen) { open = isOpen ? open | Word(at) : open & ~Word(at); };
    unsigned bits = Get16(held.data(), nav::VALIDITY);
    Copy(out, in, 2, 4);  // date
    Copy(out, in, 10, 4); // clock offset
    Copy(out, in, 44, 2);
    Copy(out, in, 50, 12); // ensemble number, date and time of the time stamp
    bits = (bits & ~nav::STAMP_BITS) | (Get16(in.data(), nav::VALIDITY) & nav::STAMP_BITS);
    if (!Has(held, nav::FIRST_FIX) && Has(in, nav::FIRST_FIX)) {
        Copy(out, in, 6, 4);
        Copy(out, in, 14, 8);
        bits |= nav::FIRST_FIX;
    }
    if (Has(in, nav::LAST_FIX)) {
        Copy(out, in, 22, 12);
        bits |= nav::LAST_FIX;
    }
    bool speedSet = false;
    for (const auto& [bit, at] :
         {std::pair{nav::FIRST_COURSE_BIT, nav::FIRST_COURSE}, std::pair{nav::SECOND_COURSE_BIT, nav::SECOND_COURSE}}) {
        if (!Has(in, nav::SPEED_BIT | bit))
            continue;
        long speed = Get16s(in.data(), nav::SPEED);
        long course = Get16(in.data(), at);
        bool speedOpen = false, courseOpen = false;
        if (Has(held, nav::SPEED_BIT | bit)) {
            const Vec v = Halfway(Along(Get16s(held.data(), nav::SPEED), Get16(held.data(), at)),
                                  Along(Get16s(in.data(), nav::SPEED), Get16(in.data(), at)));
            speed = SpeedOf(v, round);
            course = AngleOf(v, round);
            speedOpen = heldOpen(nav::SPEED, at, Get16s(held.data(), nav::SPEED));
            courseOpen = speedOpen || Vanishes(v);
        }
        Put16(out.data(), at, course);
        setOpen(at, courseOpen);
        if (!speedSet) {
            Put16(out.data(), nav::SPEED, speed);
            setOpen(nav::SPEED, speedOpen);
        }
        speedSet = true;
        bits |= nav::SPEED_BIT | bit;
    }
    if (Has(in, nav::MADE_GOOD)) {
        if (Has(held, nav::MADE_GOOD)) {
            const Vec v =
                Halfway(Along(Get16s(held.data(), nav::MADE_GOOD_SPEED), Get16(held.data(), nav::MADE_GOOD_DIRECTION)),
                        Along(Get16s(in.data(), nav::MADE_GOOD_SPEED), Get16(in.data(), nav::MADE_GOOD_DIRECTION)));
            Put16(out.data(), nav::MADE_GOOD_SPEED, SpeedOf(v, round));
            Put16(out.data(), nav::MADE_GOOD_DIRECTION, AngleOf(v, round));
            Put16(out.data(), nav::NORTH_MADE_GOOD, Clamp(round(v.north), -32767, 32767));
            Put16(out.data(), nav::EAST_MADE_GOOD, Clamp(round(v.east), -32767, 32767));
            const bool lengthOpen =
                heldOpen(nav::MADE_GOOD_SPEED, nav::MADE_GOOD_DIRECTION, Get16s(held.data(), nav::MADE_GOOD_SPEED));
            for (const int at : {nav::MADE_GOOD_SPEED, nav::NORTH_MADE_GOOD, nav::EAST_MADE_GOOD})
                setOpen(at, lengthOpen);
            setOpen(nav::MADE_GOOD_DIRECTION, lengthOpen || Vanishes(v));
        } else {
            Copy(out, in, nav::MADE_GOOD_SPEED, 4);
            Copy(out, in, nav::NORTH_MADE_GOOD, 4);
            for (const int at :
                 {nav::MADE_GOOD_SPEED, nav::MADE_GOOD_DIRECTION, nav::NORTH_MADE_GOOD, nav::EAST_MADE_GOOD})
                setOpen(at, false);
        }
        bits |= nav::MADE_GOOD;
    }
    Put16(out.data(), nav::SPEED_SAMPLES,
          std::min(0xFFFFu, Get16(held.data(), nav::SPEED_SAMPLES) + Get16(in.data(), nav::SPEED_SAMPLES)));
    if (Has(in, nav::HEADING_BIT)) {
        long heading = Get16(in.data(), nav::HEADING);
        bool headingOpen = false;
        if (Has(held, nav::HEADING_BIT)) {
            const Vec v = Halfway(Along(1.0, Get16(held.data(), nav::HEADING)), Along(1.0, heading));
            heading = AngleOf(v, round);
            headingOpen = (from.open & Word(nav::HEADING)) != 0 || Vanishes(v);
        }
        Put16(out.data(), nav::HEADING, heading);
        setOpen(nav::HEADING, headingOpen);
        bits |= nav::HEADING_BIT;
    }
    if (Has(in, nav::TILTS)) {
        for (const int at : {nav::PITCH, nav::ROLL}) {
            long v = Get16s(in.data(), at);
            if (Has(held, nav::TILTS))
                v = RoundedHalfAway((Get16s(held.data(), at) + v) / 2.0);
            Put16(out.data(), at, v);
        }
        bits |= nav::TILTS;
    }
    bits &= ~nav::ANY;
    if (bits & nav::SUMMARY_SOURCES)
        bits |= nav::ANY;
    Put16(out.data(), nav::VALIDITY, bits);
    Put16(out.data(), nav::SOURCE_MASK, Get16(held.data(), nav::SOURCE_MASK) & Get16(in.data(), nav::SOURCE_MASK));
    return {out, open};
}

// Every block the merge may give, one for each way its ties may round.
std::vector<Candidate> MergedEachWay(const Candidate& held, const Block& in)
{
    Rounding first;
    std::vector<Candidate> out{Merged(held, in, first)};
    const int ties = std::min(first.ties, 16);
    for (unsigned flips = 1; flips < (1u << ties); ++flips) {
        Rounding round{flips};
        out.push_back(Merged(held, in, round));
    }
    return out;
}

// The blocks held, sorted and without repeats.
void Tidy(std::vector<Candidate>& blocks)
{
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
}

Block EmptyBlock()
{
    Block b{};
    Put16(b.data(), 0, kBlockId);
    return b;
}

// An ensemble of the input: its bytes and what the stage reads of it.
struct Ensemble {
    Bytes bytes;
    bool fixedLeader = true;
    int cells = 0;
    std::optional<long> number; // of its variable leaders
};

// The ensembles written, each with the blocks it may carry (none without
// navigation).
struct Written {
    std::size_t ensemble;
    std::vector<Candidate> blocks;
};

std::vector<Written> ByRule(const std::vector<Ensemble>& ensembles, const std::vector<Block>& records, bool navigation)
{
    std::vector<Written> out;
    std::size_t nextEnsemble = 0, nextRecord = 0;
    std::optional<std::size_t> ensemble;
    std::optional<Block> record;
    std::vector<Candidate> held; // empty while none is held
    long number = 0, previous = 0;
    bool merging = true;
    int firstCells = 0;
    for (;;) {
        if (navigation && !record) {
            if (nextRecord == records.size())
                return out;
            record = records[nextRecord++];
            continue;
        }
        if (!ensemble) {
            if (nextEnsemble == ensembles.size())
                return out;
            const Ensemble& e = ensembles[nextEnsemble];
            if (e.number)
                number = *e.number;
            if (e.fixedLeader) {
                if (firstCells == 0)
                    firstCells = e.cells;
                if (e.cells == firstCells)
                    ensemble = nextEnsemble;
            }
            ++nextEnsemble;
            continue;
        }
        if (!navigation) {
            out.push_back({*ensemble, {}});
            ensemble.reset();
            continue;
        }
        const long d = number - Get32s(record->data(), nav::ENSEMBLE);
        auto hold = [&] {
            if (held.empty()) {
                held = {Candidate{*record}};
                return;
            }
            std::vector<Candidate> merged;
            for (const Candidate& h : held) {
                const std::vector<Candidate> ways = MergedEachWay(h, *record);
                merged.insert(merged.end(), ways.begin(), ways.end());
            }
            Tidy(merged);
            held = std::move(merged);
        };
        auto release = [&] {
            out.push_back({*ensemble, held.empty() ? std::vector<Candidate>{Candidate{EmptyBlock()}} : held});
            held.clear();
            ensemble.reset();
        };
        if (d == 0) {
            hold();
            release();
            record.reset();
            merging = true;
            previous = 0;
            continue;
        }
        if (previous != 0) {
            const bool sameSign = (d > 0) == (previous > 0);
            if (!sameSign || std::labs(d) > std::labs(previous))
                merging = !merging;
        } else {
            merging = true;
        }
        previous = d;
        if (merging) {
            hold();
            record.reset();
        } else {
            release();
        }
    }
}

// The data types of an ensemble's bytes, each from its offset to the next
// one's or to the origin mark.
std::vector<Bytes> DataTypes(const Bytes& e)
{
    Require(e.size() >= 10 && e[0] == 0x7F && e[1] == 0x7F && Get16(e.data(), 2) + 2u == e.size());
    unsigned sum = 0;
    for (std::size_t i = 0; i + 2 < e.size(); ++i)
        sum += e[i];
    Require((sum & 0xFFFF) == Get16(e.data(), static_cast<int>(e.size()) - 2));
    const int n = e[5];
    const int end = static_cast<int>(e.size()) - 4;
    std::vector<Bytes> types;
    for (int i = 0; i < n; ++i) {
        const int from = static_cast<int>(Get16(e.data(), 6 + 2 * i));
        const int to = i + 1 < n ? static_cast<int>(Get16(e.data(), 8 + 2 * i)) : end;
        Require(from >= 6 + 2 * n && from <= to && to <= end);
        types.emplace_back(e.begin() + from, e.begin() + to);
    }
    return types;
}

// Equal, or one count apart (angles around the circle).
bool Near(long a, long b, bool angle)
{
    const long d = std::labs(a - b);
    return d <= 1 || (angle && d == 0xFFFF);
}

bool SameBlock(const Bytes& got, const Candidate& candidate)
{
    const Block& expected = candidate.block;
    if (got.size() != expected.size())
        return false;
    const int angles[] = {nav::FIRST_COURSE, nav::SECOND_COURSE, nav::MADE_GOOD_DIRECTION, nav::HEADING};
    const int speeds[] = {nav::SPEED, nav::MADE_GOOD_SPEED, nav::NORTH_MADE_GOOD, nav::EAST_MADE_GOOD};
    for (int at = 0; at < static_cast<int>(got.size()); at += 2) {
        if (candidate.open & Word(at))
            continue;
        const bool angle = std::find(std::begin(angles), std::end(angles), at) != std::end(angles);
        const bool speed = std::find(std::begin(speeds), std::end(speeds), at) != std::end(speeds);
        if (angle || speed) {
            const long g = angle ? static_cast<long>(Get16(got.data(), at)) : Get16s(got.data(), at);
            const long e = angle ? static_cast<long>(Get16(expected.data(), at)) : Get16s(expected.data(), at);
            if (!Near(g, e, angle))
                return false;
        } else if (got[at] != expected[at] || got[at + 1] != expected[at + 1]) {
            return false;
        }
    }
    return true;
}

// The ensembles of a file as a plain scan finds them.
std::vector<Bytes> Ensembles(const std::string& path)
{
    const std::string text = testsupport::ReadFileText(path);
    std::vector<Bytes> found;
    for (const fuzzcheck::Frame& f : fuzzcheck::StreamFrames(reinterpret_cast<const BYTE*>(text.data()), text.size())) {
        Require(f.intact);
        found.push_back(f.bytes);
    }
    return found;
}

// Deployment 1 of the collection, or its first reprocessing.
CDeployFileName Name(int namingType, const char* extension)
{
    CDeployFileName name = fuzzfiles::SequenceName(extension, 0);
    name.SetNamingType(namingType);
    name.SetReprocessNumber(1);
    return name;
}

void ScreeningOff(COptions& o)
{
    o.TurnedOffBeam = 0;
    o.EnableVelocityScaling = FALSE;
    o.SecondBandEnableVelocityScaling = FALSE;
    o.BTAmpScreenEnable = o.BTCorScreenEnable = o.WTAmpScreenEnable = o.WTCorScreenEnable = FALSE;
    o.PRAmpScreenEnable = o.PRCorScreenEnable = FALSE;
    o.SecondBandPRAmpScreenEnable = o.SecondBandPRCorScreenEnable = FALSE;
}

Ensemble MakeEnsemble(const BYTE* p)
{
    const long number = kNumberBase + static_cast<std::int16_t>(p[0] | p[1] << 8);
    const BYTE flags = p[2];
    testsupport::EnsembleOptions o;
    o.bins = (flags & 2) ? 6 : 4;
    o.secondSet = (flags & 1) != 0;
    o.secondSetBins = 3;
    o.ensembleNumber = static_cast<DWORD>(number);
    if (flags & 4)
        o.clock.year = 124;
    testsupport::EnsembleFactory factory(o);
    Ensemble e;
    e.cells = o.bins;
    e.number = number;
    if (o.secondSet) {
        const long second = number + static_cast<std::int8_t>(p[3]);
        factory.EnsembleNumber(static_cast<DWORD>(second), 1);
        e.number = second;
    }
    if (flags & 8) {
        // A second set stands alone with its own leader and cells.
        factory.Remove(0x0000);
        e.fixedLeader = o.secondSet;
        e.cells = o.secondSetBins;
    }
    if (flags & 16) {
        factory.Remove(0x0080);
        if (o.secondSet)
            factory.Remove(0x0081);
        e.number.reset();
    }
    e.bytes = factory.Build();
    return e;
}

// The ensemble as the stage writes it: year bytes of 100 or more less 100.
std::vector<Bytes> ScreenedTypes(const Bytes& bytes)
{
    std::vector<Bytes> types = DataTypes(bytes);
    for (Bytes& t : types)
        if (t.size() > 4 && (Get16(t.data(), 0) == 0x0080 || Get16(t.data(), 0) == 0x0081) && t[4] >= 100)
            t[4] = static_cast<BYTE>(t[4] - 100);
    return types;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    // The stage pauses after every ensemble it writes; a clock that stands
    // still lets those pauses pass at once.
    fuzzsetup::StopTheClock();
    if (size < 1)
        return 0;
    const bool navigation = (data[0] & 1) != 0;
    std::vector<Ensemble> ensembles;
    std::vector<Block> records;
    for (std::size_t i = 1; i < size && ensembles.size() < 200 && records.size() < 200;) {
        if ((data[i] & 1) == 0) {
            if (i + 5 > size)
                break;
            ensembles.push_back(MakeEnsemble(data + i + 1));
            i += 5;
        } else {
            if (i + 1 + 92 > size)
                break;
            Block b;
            std::copy(data + i + 1, data + i + 1 + 92, b.begin());
            Put32(b.data(), nav::ENSEMBLE, kNumberBase + Get16s(b.data(), nav::ENSEMBLE));
            records.push_back(b);
            i += 93;
        }
    }

    const std::string enr = Name(DEPLOY_NAME_COLLECT, "ENR").BuildFullPath();
    const std::string nms = Name(DEPLOY_NAME_REPROCESS, "NMS").BuildFullPath();
    const std::string ens = Name(DEPLOY_NAME_REPROCESS, "ENS").BuildFullPath();
    Bytes raw;
    for (const Ensemble& e : ensembles)
        raw.insert(raw.end(), e.bytes.begin(), e.bytes.end());
    Bytes navFile;
    for (const Block& b : records) {
        const std::size_t at = navFile.size();
        navFile.insert(navFile.end(), {0x02, 0xA5, 98, 0});
        navFile.insert(navFile.end(), b.begin(), b.end());
        unsigned sum = 0;
        for (std::size_t k = at; k < navFile.size(); ++k)
            sum += navFile[k];
        navFile.insert(navFile.end(), {static_cast<BYTE>(sum & 0xFF), static_cast<BYTE>((sum >> 8) & 0xFF)});
    }
    std::remove(ens.c_str());
    Require(fuzzfiles::WriteBytes(enr, raw.data(), raw.size()));
    Require(fuzzfiles::WriteBytes(nms, navFile.data(), navFile.size()));

    testsupport::FakeRunDocument doc;
    ScreeningOff(doc.GetOptions());
    doc.m_bReprocess = true;
    doc.m_bNavigationNeeded = navigation;
    // The navigation screening stage has written every record already.
    doc.m_bNavInputEnded = true;
    doc.m_nMaxFileSize = 1 << 24;
    auto* stage = new CScreenAdcp;
    if (!stage->Create("SCREEN_ADCP", doc.GetNotifyWnd(), doc.m_pStopEvent.get(), &doc.m_evScreenAdcpDone,
                       Name(DEPLOY_NAME_REPROCESS, "ENR"), &doc)) {
        delete stage;
        Require(false);
    }
    // The stage deletes itself once stopped.
    Require(WaitUntil([&] { return !doc.Notify().MessagesOf(WM_END_OF_DATA).empty(); }, 20000, kPoll));
    doc.m_pStopEvent->SetEvent();
    Require(WaitUntil([&] { return WaitForSingleObject(&doc.m_evScreenAdcpDone, 0) == WAIT_OBJECT_0; }, 20000, kPoll));
    Require(doc.Notify().MessagesOf(WM_END_OF_DATA).size() == 1);

    const std::vector<Bytes> written = Ensembles(ens);
    const std::vector<Written> expected = ByRule(ensembles, records, navigation);
    Require(written.size() == expected.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::vector<Bytes> types = DataTypes(written[i]);
        std::vector<Bytes> wanted = ScreenedTypes(ensembles[expected[i].ensemble].bytes);
        if (!expected[i].blocks.empty()) {
            Require(!types.empty());
            Require(std::any_of(expected[i].blocks.begin(), expected[i].blocks.end(), [&](Candidate c) {
                Put16(c.block.data(), 0, kBlockId);
                return SameBlock(types.back(), c);
            }));
            types.pop_back();
        }
        Require(types == wanted);
    }
    for (const std::string& path : {enr, nms, ens})
        std::remove(path.c_str());
    return 0;
}
