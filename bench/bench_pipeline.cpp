// The per-ensemble processing chain: screening, transformation and both
// averaging stages of one 100-bin raw ensemble through the stages' own
// functions, one ensemble a second, beside a plain loop doing the same
// arithmetic on the same data in plain arrays. Prints the ratio.

#include "app/processing/AvgThreads.h"
#include "bench/BenchRatio.h"
#include "app/processing/ScreenAdcp.h"
#include "app/processing/XformThread.h"
#include "core/ByteSum.h"
#include "core/NavBlock.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "tests/support/EnsembleFactory.h"
#include "tests/support/FakeRunDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <numbers>
#include <vector>

using namespace testsupport;

namespace {

// Times one raw ensemble a second through the processing stages and through a hand-written plain
// loop, then prints how the two compare. RawSource gives both benchmarks the same bytes, with only
// clock and number moving on. In the plain loop PlainScreen enlarges the record by the navigation
// block, PlainTransform turns beam velocities into earth velocities in place, and two PlainAverage
// objects gather copies until their intervals close. That order matters, because the averaging
// reads the percent-good fields the transformation writes and the navigation block the screening
// appends.
constexpr int BINS = 100;
constexpr int BEAMS = 4;
constexpr double BEAM_ANGLE = 30.0;

constexpr int CORRELATION_THRESHOLD = 100;
constexpr int AMPLITUDE_THRESHOLD = 70;
constexpr int FISH_THRESHOLD = 40;
constexpr int REF_FIRST_BIN = 1; // bins 2 to 8 counted from 1
constexpr int REF_LAST_BIN = 7;
constexpr double SHORT_TERM_SECONDS = 120.0;
constexpr double LONG_TERM_SECONDS = 600.0;
constexpr int BOTTOM_RANGE_CM = 30000;
constexpr BYTE TILT_SENSORS = 0x0C;

// Offsets of the fields the chain reads and writes.
constexpr int VL_CLOCK = 4; // year, month, day, hour, minute, second, hundredths
constexpr int VL_NUMBER = 2;

// Screens as a survey would run them: thresholds at the screening stage,
// fish, error and vertical screens, bins mapped and cells below the bottom
// marked at the transformation, percent-good screens and the reference
// layer at the averaging stages.
void ChainOptions(COptions& o)
{
    // The thresholds and intervals set here come from constants the plain loop uses too. The
    // limits of the error, vertical and percent-good screens are not set here, while the plain
    // loop has them as the literals 1.0 m/s and 50 %, so a change on one side does not reach the
    // other.
    o.PRCorScreenEnable = TRUE;
    o.PRCorrelationThreshold = CORRELATION_THRESHOLD;
    o.PRAmpScreenEnable = TRUE;
    o.PRAmplitudeThreshold = AMPLITUDE_THRESHOLD;
    o.PRFishScreenEnable = TRUE;
    o.PRFishThreshold = FISH_THRESHOLD;
    o.PRErrScreenEnable = TRUE;
    o.PRVertScreenEnable = TRUE;
    o.PRMarkBadBelowBottom = TRUE;
    o.PRPctGoodScreenEnable = TRUE;
    o.BinMap = TRUE;
    o.XformToEarth = TRUE;
    o.Allow3Beam = TRUE;
    o.EnableRefLayerAvg = TRUE;
    o.RefLayerStartBin = REF_FIRST_BIN + 1;
    o.RefLayerEndBin = REF_LAST_BIN + 1;
    o.FirstAvgTime = SHORT_TERM_SECONDS;
    o.SecondAvgTime = LONG_TERM_SECONDS;
}

// A raw 100-bin four-beam ensemble with bottom track below the profile, a
// few bad and weak cells, as the instrument records it.
Bytes RawEnsemble()
{
    EnsembleOptions o;
    o.bins = BINS;
    EnsembleFactory f(o);
    f.SetByte(DT_FIXED_LEADER, 31, TILT_SENSORS);
    for (int k = 0; k < BEAMS; ++k)
        f.BottomRange(k, BOTTOM_RANGE_CM);
    // The pattern stays between -600 and 599 mm/s and differs from beam to beam: bin 10 of beam 1
    // gets (370 + 101) % 1200 - 600 = -129.
    for (int bin = 0; bin < BINS; ++bin)
        for (int k = 0; k < BEAMS; ++k)
            f.Velocity(bin, k, static_cast<SHORT>(((bin * 37 + k * 101) % 1200) - 600));
    // One beam fails in each of three separate cells, which gives the three-beam solution some
    // work. The first is marked outright; the others fall in screening, 30 being below the
    // correlation threshold of 100 and 20 below the amplitude threshold of 70.
    f.Velocity(40, 1, BAD_VELOCITY);
    f.Correlation(55, 2, 30);
    f.Amplitude(70, 0, 20);
    return f.Build();
}

NavBlock ChainNav()
{
    NavBlock nav = DefaultNavBlock();
    nav.validity = NavValidityWithSummary(NAV_VALID_SPEED | NAV_VALID_FIRST_COURSE | NAV_VALID_MADE_GOOD |
                                          NAV_VALID_TILTS | NAV_VALID_HEADING | NAV_VALID_TIME_STAMP);
    nav.shipSpeed = 2500;
    // Angles count 65536 to the turn, the scale PlainAverage::Accumulate applies, so 8192 is 45
    // degrees.
    nav.firstCourse = 8192;
    nav.speedMadeGood = 2400;
    nav.directionMadeGood = 8000;
    nav.heading = 8192;
    return nav;
}

// The instrument's clock, one ensemble a second.
struct Clock {
    BYTE year = 24, month = 3, day = 5, hour = 0, minute = 0, second = 0;
    void Tick()
    {
        if (++second < 60)
            return;
        second = 0;
        if (++minute < 60)
            return;
        minute = 0;
        if (++hour < 24)
            return;
        hour = 0;
        // Each month ends after day 28, so the date is valid whatever the month.
        if (++day <= 28)
            return;
        day = 1;
        month = static_cast<BYTE>(month % 12 + 1);
    }
};

// The raw bytes of the next ensemble: its clock and number, as a reader
// hands it on.
struct RawSource {
    Bytes bytes = RawEnsemble();
    int leader = 0;
    Clock clock;
    DWORD number = 0;

    // The layout of the bytes stays the same from one ensemble to the next, so the variable leader
    // is looked up once and Next writes straight into it.
    RawSource()
    {
        CEns ens;
        LoadEnsemble(ens, bytes);
        WORD offset = 0;
        ens.find_data_type(DT_VARIABLE_LEADER, &offset);
        leader = offset;
    }
    void Next()
    {
        // The clock moves before it is written, so the first ensemble is number 1 at 00:00:01. The
        // hundredths keep the value they were built with, and the checksum is not renewed here;
        // both chains write a new one after screening.
        clock.Tick();
        ++number;
        BYTE* v = bytes.data() + leader;
        const BYTE fields[6] = {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second};
        std::copy_n(fields, 6, v + VL_CLOCK);
        // The field takes the low 16 bits, so ensemble 70000 is written as 4464. The benchmarks
        // put the whole number into the navigation block.
        put_le16(v + VL_NUMBER, static_cast<WORD>(number));
    }
};


void BM_StageChain(benchmark::State& state)
{
    // What lives across ensembles is built before the loop, so the averaging stages keep their
    // sums from one iteration to the next. The benchmark library may call this function several
    // times with different iteration counts, and each call starts afresh.
    FakeRunDocument doc;
    COptions& o = doc.GetOptions();
    ChainOptions(o);
    CXformThread xform;
    xform.Attach(&doc);
    CSTAvgThread shortTerm(o);
    CLTAvgThread longTerm(o);
    RawSource source;
    NavBlock nav = ChainNav();
    CEns ens, staIn, ltaIn;
    long averages = 0;
    for (auto _ : state) {
        source.Next();
        nav.ensembleNumber = static_cast<LONG>(source.number);
        // Loading the raw bytes is part of the timed work, as the matching copy is in the plain
        // loop.
        BYTE* p = ens.alloc_buffer(static_cast<WORD>(source.bytes.size()));
        std::memcpy(p, source.bytes.data(), source.bytes.size());
        ens.set_valid(true);

        CScreenAdcp::ScreenEnsemble(ens, o, &nav);
        // PlainScreen also ends with a checksum, so both sides pay for one at this point.
        ens.update_checksum();
        xform.TransformEnsemble(ens);
        // Each averaging stage gets its own copy, so neither sees what the other does to the
        // record.
        staIn = ens;
        ltaIn = ens;
        averages += shortTerm.AddEnsemble(staIn, FALSE) ? 1 : 0;
        averages += longTerm.AddEnsemble(ltaIn, FALSE) ? 1 : 0;
        benchmark::DoNotOptimize(staIn.buffer());
        benchmark::DoNotOptimize(ltaIn.buffer());
    }
    benchmark::DoNotOptimize(averages);
    state.counters["averages"] = static_cast<double>(averages);
}
BENCHMARK(BM_StageChain);

// --- The same arithmetic in plain arrays ---

// Sums, sums of squares and counts of one quantity per element.
template <int N>
struct Sums {
    double sum[N];
    double sumSq[N];
    DWORD count[N];
    // The arrays have no initial values, so Reset must run before the first Add.
    void Reset()
    {
        std::fill_n(sum, N, 0.0);
        std::fill_n(sumSq, N, 0.0);
        std::fill_n(count, N, 0u);
    }
    void Add(int i, double x)
    {
        sum[i] += x;
        sumSq[i] += x * x;
        ++count[i];
    }
    // An element without values has the mean 0. Where 0 is also a real value the caller has to
    // look at count first, as PlainAverage::Build does for velocities.
    double Mean(int i) const { return count[i] ? sum[i] / count[i] : 0.0; }
    // Sample deviation from the running sums: the values 1, 2 and 3 give (14 - 36 / 3) / 2 = 1.
    // Fewer than two values give 0, which also avoids a division by n - 1 = 0, and a variance that
    // rounding has pushed below zero counts as 0.
    double StdDev(int i) const
    {
        if (count[i] < 2)
            return 0.0;
        const double n = count[i];
        const double r = (sumSq[i] - sum[i] * sum[i] / n) / (n - 1.0);
        return r > 0.0 ? std::sqrt(r) : 0.0;
    }
};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The cast truncates toward zero,
// hence the half with the sign of x.
long long Round(double x)
{
    return static_cast<long long>(x < 0.0 ? x - 0.5 : x + 0.5);
}

// The size is tested before the cast, because a value outside SHORT would not survive it. Anything
// below 32767.5 rounds to at most 32767, so 32.767 m/s passes, while 32.768 m/s clears ok and
// gives the bad mark.
SHORT ToMillimetres(double metresPerSecond, bool& ok)
{
    const double mm = metresPerSecond * 1000.0;
    ok = std::fabs(mm) < 32767.5;
    return ok ? static_cast<SHORT>(Round(mm)) : BAD_VELOCITY;
}

bool Bad(SHORT v)
{
    return v == BAD_VELOCITY;
}

// The same sum routine as the program's: the plain loop is not to lose on
// a slower checksum.
void PutChecksum(BYTE* p, int length)
{
    // The sum covers all bytes but the last two, where it is stored, so this call has to follow
    // the last change to the record.
    put_le16(p + length - 2, ByteSum16(p, static_cast<std::size_t>(length - 2)));
}

// Where the data types of a record lie, from one walk of its offset table.
struct Layout {
    // The offsets of the leaders, bottom track and navigation block point at the type number, and
    // field offsets count from there. Those of the four per-cell types point past it, at bin 0 of
    // beam 0. A type absent from the table keeps 0, so users of a Layout need a record that
    // carries the types they touch.
    int fixed = 0, variable = 0, velocity = 0, correlation = 0, amplitude = 0, percentGood = 0, bottom = 0, nav = 0;
    void Walk(const BYTE* p)
    {
        // Byte 5 holds the number of types, and the table of 16-bit offsets starts at byte 6.
        for (int i = 0; i < p[5]; ++i) {
            const int at = get_le16(p + 6 + 2 * i);
            switch (get_le16(p + at)) {
            case DT_FIXED_LEADER: fixed = at; break;
            case DT_VARIABLE_LEADER: variable = at; break;
            case DT_VELOCITY: velocity = at + 2; break;
            case DT_CORRELATION: correlation = at + 2; break;
            case DT_AMPLITUDE: amplitude = at + 2; break;
            case DT_PERCENT_GOOD: percentGood = at + 2; break;
            case DT_BOTTOM_TRACK: bottom = at; break;
            case DT_NAV_BLOCK: nav = at; break;
            default: break;
            }
        }
    }
};

SHORT Velocity(const BYTE* p, const Layout& l, int bin, int beam)
{
    // Cells lie bin by bin, four beams of two bytes each: bin 2 of beam 1 is 2 * (4 * 2 + 1) = 18
    // bytes in.
    return get_le16s(p + l.velocity + 2 * (BEAMS * bin + beam));
}

void SetVelocity(BYTE* p, const Layout& l, int bin, int beam, SHORT v)
{
    put_le16(p + l.velocity + 2 * (BEAMS * bin + beam), static_cast<WORD>(v));
}

// Screening: the navigation block appended, then the amplitude and
// correlation thresholds. Returns the new length.
int PlainScreen(const BYTE* raw, int length, const NavBlock& nav, BYTE* out)
{
    const int n = raw[5];
    const int tableEnd = 6 + 2 * n;
    std::memcpy(out, raw, tableEnd);
    // One more type needs one more table entry of two bytes, so the data move up by two and each
    // old offset grows by two.
    for (int i = 0; i < n; ++i)
        put_le16(out + 6 + 2 * i, static_cast<WORD>(get_le16(raw + 6 + 2 * i) + 2));
    // The copied data stop four bytes before the old end, leaving out the checksum and the two
    // bytes ahead of it. Moved up by two they end at length - 2, which is where the navigation
    // block goes.
    put_le16(out + tableEnd, static_cast<WORD>(length - 2));
    std::memcpy(out + tableEnd + 2, raw + tableEnd, length - 4 - tableEnd);
    nav.Write(out + length - 2);
    // The block starts at length - 2, so this length leaves four bytes behind it, the last two for
    // the checksum. The length field written next does not count those two.
    const int newLength = length + NAV_BLOCK_SIZE + 2;
    put_le16(out + 2, static_cast<WORD>(newLength - 2));
    out[5] = static_cast<BYTE>(n + 1);

    Layout l;
    // Walked only now, because the offsets in out differ from those in raw.
    l.Walk(out);
    for (int b = 0; b < BINS; ++b)
        for (int k = 0; k < BEAMS; ++k)
            if (!Bad(Velocity(out, l, b, k)) && out[l.amplitude + BEAMS * b + k] < AMPLITUDE_THRESHOLD)
                SetVelocity(out, l, b, k, BAD_VELOCITY);
    // Correlation is screened only when the leader records a looser limit than the threshold, and
    // the new limit is then recorded. A record already held to 100 or more is left alone.
    if (out[l.fixed + 17] < CORRELATION_THRESHOLD) {
        for (int b = 0; b < BINS; ++b)
            for (int k = 0; k < BEAMS; ++k)
                if (!Bad(Velocity(out, l, b, k)) && out[l.correlation + BEAMS * b + k] < CORRELATION_THRESHOLD)
                    SetVelocity(out, l, b, k, BAD_VELOCITY);
        out[l.fixed + 17] = CORRELATION_THRESHOLD;
    }
    PutChecksum(out, newLength);
    return newLength;
}

// Transformation: angles into the leaders, fish screen, bin mapping, beam
// to earth with three-beam solutions, the bottom track, the error and
// vertical screens and the cells below the bottom.
void PlainTransform(BYTE* p, int length)
{
    constexpr double DEG = std::numbers::pi / 180.0;
    Layout l;
    l.Walk(p);
    BYTE* fl = p + l.fixed;
    BYTE* vl = p + l.variable;
    BYTE* bt = p + l.bottom;

    // Stored angles are hundredths of a degree. The heading used for the rotation includes the
    // correction at byte 28 of the fixed leader; the one written back has ea taken off as well.
    const double ea = static_cast<SHORT>(get_le16(fl + 26)) / 100.0;
    const double heading = get_le16(vl + 18) / 100.0 + static_cast<SHORT>(get_le16(fl + 28)) / 100.0;
    const double pitch = static_cast<SHORT>(get_le16(vl + 20)) / 100.0;
    const double roll = static_cast<SHORT>(get_le16(vl + 22)) / 100.0;
    // The leaders get the angles in the ship's frame.
    const double pr = pitch * DEG, rr = roll * DEG, er = ea * DEG;
    // Pitch and roll are turned through ea about the vertical axis. With ea = 0 both formulas give
    // back the instrument's own pitch and roll.
    const double vesselPitch = std::asin(std::cos(er) * std::sin(pr) + std::sin(er) * std::cos(pr) * std::sin(rr)) / DEG;
    const double vesselRoll = std::atan2(std::cos(er) * std::sin(rr) - std::sin(er) * std::tan(pr), std::cos(rr)) / DEG;
    put_le16(vl + 18, static_cast<WORD>(Round((heading - ea) * 100.0)));
    put_le16(vl + 20, static_cast<WORD>(Round(vesselPitch * 100.0)));
    put_le16(vl + 22, static_cast<WORD>(Round(vesselRoll * 100.0)));
    // PlainAverage::Build later puts the deviations of heading, pitch and roll into these three
    // bytes.
    vl[31] = vl[32] = vl[33] = 0;

    const double h = heading * DEG;
    double pt = pr;
    const double sR = std::sin(rr), cR = std::cos(rr), sP0 = std::sin(pr);
    // The measured pitch is corrected for roll before it enters the rotation; without roll it
    // comes back unchanged. The max keeps the root real and the clamp keeps the argument of asin
    // within -1 to 1 when rounding oversteps.
    pt = std::asin(std::clamp(cR * sP0 / std::sqrt(std::max(0.0, 1.0 - (sR * sP0) * (sR * sP0))), -1.0, 1.0));
    const double theta = BEAM_ANGLE * DEG;
    const double sp = std::sin(pt), cp = std::cos(pt), sr = std::sin(rr), cr = std::cos(rr);
    const double sh = std::sin(h), ch = std::cos(h), st = std::sin(theta), ct = std::cos(theta);
    const double term[3] = {-(cp * sr), sp, std::fabs(cr) * cp};
    const int sign[BEAMS] = {1, -1, -1, 1};
    const double a = 1.0 / (2.0 * st), bb = 1.0 / (4.0 * ct), d = 1.0 / (2.0 * std::numbers::sqrt2 * st);
    // The rows give two horizontal components from one beam pair each, the vertical from all four
    // beams, and the error as the difference between the pairs. At 30 degrees a = 1, bb = 0.289
    // and d = 0.707, so beams of 100, -100, 0 and 0 mm/s give a first component of 200 mm/s and
    // neither vertical nor error.
    const double B[16] = {a, -a, 0, 0, 0, 0, -a, a, bb, bb, bb, bb, d, d, -d, -d};
    // The rows give east, north and up. With heading, pitch and roll at zero this is the identity.
    const double M[9] = {ch * cr + sh * sr * sp,  sh * cp, ch * sr - sh * cr * sp,
                         -sh * cr + ch * sr * sp, ch * cp, -(ch * sp * cr + sh * sr),
                         -cp * sr,                sp,      cp * cr};

    BYTE* amp = p + l.amplitude;
    BYTE* pg = p + l.percentGood;
    BYTE* corr = p + l.correlation;
    // Fish screen.
    if (fl[38] == 0 || fl[38] > FISH_THRESHOLD) {
        // The strongest and weakest echo of the good beams are compared. Echoes of 120, 115, 118
        // and 60 differ by 60, more than 40, so the beam with 60 is marked; the lower of the other
        // two, 115, is within 40 of 120, and three beams remain. With 120, 70, 118 and 60 the gap
        // 120 - 70 = 50 is too large as well, and the whole cell is marked.
        bool whole = false;
        for (int b = 0; b < BINS; ++b) {
            // The cell after a fully marked one is marked without a test. Clearing the flag ends
            // the run there, so the cell after that is tested again.
            if (whole) {
                for (int k = 0; k < BEAMS; ++k)
                    SetVelocity(p, l, b, k, BAD_VELOCITY);
                std::fill_n(pg + BEAMS * b, BEAMS, BYTE{0});
                whole = false;
                continue;
            }
            int largest = 0, largestBeam = -1, smallest = 256, smallestBeam = -1, good = 0;
            for (int k = 0; k < BEAMS; ++k) {
                if (Bad(Velocity(p, l, b, k)))
                    continue;
                const int e = amp[BEAMS * b + k];
                ++good;
                if (e > largest) {
                    largest = e;
                    largestBeam = k;
                }
                if (e < smallest) {
                    smallest = e;
                    smallestBeam = k;
                }
            }
            // A solution needs three beams, so a cell with two or fewer is lost anyway.
            if (good <= 2)
                continue;
            int others = 256;
            for (int k = 0; k < BEAMS; ++k)
                if (k != largestBeam && k != smallestBeam)
                    others = std::min<int>(others, amp[BEAMS * b + k]);
            if (largest - smallest <= FISH_THRESHOLD)
                continue;
            SetVelocity(p, l, b, smallestBeam, BAD_VELOCITY);
            if (largest - others > FISH_THRESHOLD) {
                for (int k = 0; k < BEAMS; ++k)
                    SetVelocity(p, l, b, k, BAD_VELOCITY);
                whole = true;
            }
        }
        fl[38] = FISH_THRESHOLD;
    }
    // Bin mapping.
    int source[BINS][BEAMS];
    // For each cell and beam, source names the cell whose data lie at that depth along the tilted
    // beam. Without tilt the ratio is 1 and each cell maps to itself. With a ratio of 1.1 cell 50
    // takes cell 55, while cell 92 would need cell 101, outside the profile, and gets -1.
    for (int k = 0; k < BEAMS; ++k) {
        const double ratio = ct / (sign[k] * (k < 2 ? term[0] : term[1]) * st + term[2] * ct);
        for (int c = 0; c < BINS; ++c) {
            const long long j = Round(c * ratio);
            source[c][k] = (j >= 0 && j < BINS) ? static_cast<int>(j) : -1;
        }
    }
    // A cell may need data from one the loop has already overwritten, so the mapping reads from
    // copies. Here vel holds the record's bytes unconverted, hence the little-endian read below.
    SHORT vel[BINS][BEAMS];
    BYTE pgCopy[BINS * BEAMS], corrCopy[BINS * BEAMS];
    std::memcpy(vel, p + l.velocity, sizeof vel);
    std::memcpy(pgCopy, pg, sizeof pgCopy);
    std::memcpy(corrCopy, corr, sizeof corrCopy);
    for (int c = 0; c < BINS; ++c)
        for (int k = 0; k < BEAMS; ++k) {
            const int j = source[c][k];
            SetVelocity(p, l, c, k, j >= 0 ? get_le16s(reinterpret_cast<const BYTE*>(&vel[j][k])) : BAD_VELOCITY);
            pg[BEAMS * c + k] = j >= 0 ? pgCopy[BEAMS * j + k] : 0;
            corr[BEAMS * c + k] = j >= 0 ? corrCopy[BEAMS * j + k] : 0;
        }
    // Beam to earth.
    auto solve = [&](SHORT v[4], bool three, SHORT out[4]) {
        // Beam velocities in mm/s become instrument components in m/s, and these become earth
        // components in mm/s. The result is false when a component does not fit; out may then be
        // only partly filled and must not be used.
        double inst[4];
        for (int i = 0; i < 4; ++i)
            inst[i] = (B[4 * i] * v[0] + B[4 * i + 1] * v[1] + B[4 * i + 2] * v[2] + B[4 * i + 3] * v[3]) / 1000.0;
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
            out[i] = ToMillimetres(M[3 * i] * inst[0] + M[3 * i + 1] * inst[1] + M[3 * i + 2] * inst[2], ok);
        // A three-beam solution rests on the assumption of zero error, so its error velocity says
        // nothing and is marked bad.
        if (ok)
            out[3] = three ? BAD_VELOCITY : ToMillimetres(inst[3], ok);
        return ok;
    };
    // Solves v0 + v1 = v2 + v3, the condition for zero error velocity, for the bad beam: with v1 =
    // 100, v2 = 250 and v3 = 50, beam 0 becomes 200. The clamp keeps the sum within SHORT.
    auto missing = [](SHORT v[4], int bad) {
        const int sum = bad == 0 ? v[2] + v[3] - v[1] : bad == 1 ? v[2] + v[3] - v[0] : bad == 2 ? v[0] + v[1] - v[3]
                                                                                                : v[0] + v[1] - v[2];
        v[bad] = static_cast<SHORT>(std::clamp(sum, -32767, 32767));
    };
    for (int b = 0; b < BINS; ++b) {
        SHORT v[4];
        // After the loop bad is the last bad beam found. It is used only when good is 3, and then
        // it is the only one.
        int good = 0, bad = -1;
        for (int k = 0; k < BEAMS; ++k) {
            v[k] = Velocity(p, l, b, k);
            if (Bad(v[k]))
                bad = k;
            else
                ++good;
        }
        // Percent good serves as a flag for how the cell ended: 100 at index 0 for a three-beam
        // solution, 1 for the error screen, 2 for too few beams or the vertical screen, 3 for a
        // four-beam solution. The averaging tells solutions apart by indexes 0 and 3.
        std::fill_n(pg + BEAMS * b, BEAMS, BYTE{0});
        SHORT out[4];
        if (good < 3) {
            for (int k = 0; k < BEAMS; ++k)
                SetVelocity(p, l, b, k, BAD_VELOCITY);
            pg[BEAMS * b + 2] = 100;
            continue;
        }
        if (good == 3)
            missing(v, bad);
        // A solution that does not fit leaves all four flags at zero, so the averaging takes no
        // velocity from the cell.
        if (!solve(v, good == 3, out)) {
            for (int k = 0; k < BEAMS; ++k)
                SetVelocity(p, l, b, k, BAD_VELOCITY);
            continue;
        }
        for (int k = 0; k < BEAMS; ++k)
            SetVelocity(p, l, b, k, out[k]);
        pg[BEAMS * b + (good == 3 ? 0 : 3)] = 100;
    }
    // Two sets of four velocities in the bottom-track block go through the same solution, without
    // flags. A set with fewer than three good beams, or whose solution does not fit, is marked bad
    // as a whole.
    for (int at : {24, 50}) {
        SHORT v[4], out[4];
        int good = 0, bad = -1;
        for (int k = 0; k < BEAMS; ++k) {
            v[k] = get_le16s(bt + at + 2 * k);
            if (Bad(v[k]))
                bad = k;
            else
                ++good;
        }
        if (good == 3)
            missing(v, bad);
        const bool ok = good >= 3 && solve(v, good == 3, out);
        for (int k = 0; k < BEAMS; ++k)
            put_le16(bt + at + 2 * k, static_cast<WORD>(ok ? out[k] : BAD_VELOCITY));
    }
    // Error and vertical screens.
    for (int beam : {3, 2}) {
        // Component 3, the error, is screened before component 2, the vertical. A cell dropped by
        // the first pass has bad velocities in the second, so its flag stays at index 1. A speed
        // of exactly 1000 mm/s passes.
        for (int b = 0; b < BINS; ++b) {
            const SHORT v = Velocity(p, l, b, beam);
            if (Bad(v) || !(1.0 < std::fabs(v / 1000.0)))
                continue;
            for (int k = 0; k < BEAMS; ++k)
                SetVelocity(p, l, b, k, BAD_VELOCITY);
            std::fill_n(pg + BEAMS * b, BEAMS, BYTE{0});
            pg[BEAMS * b + (beam == 3 ? 1 : 2)] = 100;
        }
    }
    // Records the limit of the error screen above, 1.0 m/s, in mm/s.
    put_le16(fl + 20, 1000);
    // Cells below the bottom.
    DWORD range = 999999;
    for (int k = 0; k < BEAMS; ++k)
        range = std::min<DWORD>(range, get_le16(bt + 16 + 2 * k));
    const double behind = get_le16(fl + 14) + get_le16(fl + 34) + get_le16(fl + 40);
    // The nearest slant range becomes a vertical distance, less what lies ahead of the first cell,
    // counted in cells. A range of 30000 cm gives 25981 cm; with 1000 cm ahead and cells of 200 cm
    // that is 124.9, past the last of 100 cells.
    const double x = (std::cos(BEAM_ANGLE * DEG) * range - behind) / get_le16(fl + 12);
    // A bottom nearer than the first cell gives 0 and marks the whole profile; a result past the
    // last cell is cut to BINS and marks nothing.
    const int first = x >= BINS ? BINS : x > 0.0 ? static_cast<int>(x) : 0;
    for (int b = first; b < BINS; ++b) {
        std::fill_n(pg + BEAMS * b, BEAMS, BYTE{0});
        for (int k = 0; k < BEAMS; ++k)
            SetVelocity(p, l, b, k, BAD_VELOCITY);
    }
    fl[25] = 0x1F;
    PutChecksum(p, length);
}

// An averaging stage: everything an ensemble carries gathered per element,
// and the average written into the closing ensemble.
class PlainAverage {
public:
    explicit PlainAverage(double interval) : m_interval(interval)
    {
        Reset();
        // The zone's offset, taken once.
        const time_t now = std::time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        m_offset = -local.tm_gmtoff;
    }

    bool Add(BYTE* p, int length)
    {
        Layout l;
        l.Walk(p);
        const BYTE* c = p + l.variable + VL_CLOCK;
        // The zone offset shifts all times alike, so it cancels out in the interval test.
        const double t = Seconds(2000 + c[0], c[1], c[2]) + c[3] * 3600.0 + c[4] * 60.0 + c[5] + c[6] / 100.0 +
                         static_cast<double>(m_offset);
        // Zero stands for no start yet, so the first ensemble opens the first interval.
        if (m_start == 0.0)
            m_start = t;
        bool ready = false;
        // With one ensemble a second, a 120 s interval closes on the 121st. The first ensemble
        // cannot close an interval, so m_n is at least 1 when Build divides by it. Build reads the
        // sums and therefore has to run before Reset.
        if (t >= m_start + m_interval) {
            Build(p, length, l);
            ready = true;
            // The start moves by whole intervals, which keeps the grid steady across a gap: from
            // 1000 with an interval of 120, a time of 1250 moves it to 1240.
            m_start += std::floor((t - m_start) / m_interval) * m_interval;
            Reset();
        }
        Accumulate(p, l);
        return ready;
    }

private:
    static double Seconds(int y, int m, int d)
    {
        // Years are counted from March, which puts the leap day last. For 5 March 2024 era is 5,
        // yoe 24, doy 4 and doe 8770, giving 730485 + 8770 - 719468 = 19787 days since 1 January
        // 1970.
        y -= m <= 2;
        const int era = y / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return (era * 146097.0 + doe - 719468.0) * 86400.0;
    }

    void Reset()
    {
        m_n = 0;
        m_leaders.Reset();
        m_bottom.Reset();
        m_ref.Reset();
        m_velocity.Reset();
        m_error.Reset();
        m_correlation.Reset();
        m_amplitude.Reset();
        m_nav.Reset();
    }

    void Accumulate(const BYTE* p, const Layout& l)
    {
        constexpr double DEG = std::numbers::pi / 180.0;
        ++m_n;
        const BYTE* vl = p + l.variable;
        const double heading = get_le16(vl + 18) / 100.0;
        const double leaders[7] = {static_cast<double>(get_le16s(vl + 16)), heading, heading >= 180.0 ? heading - 360.0 : heading,
                                   static_cast<double>(get_le16s(vl + 20)), static_cast<double>(get_le16s(vl + 22)),
                                   static_cast<double>(get_le16(vl + 24)), static_cast<double>(get_le16s(vl + 26))};
        for (int i = 0; i < 7; ++i)
            m_leaders.Add(i, leaders[i]);
        const BYTE* bt = p + l.bottom;
        for (int k = 0; k < BEAMS; ++k) {
            const SHORT v = get_le16s(bt + 24 + 2 * k);
            // A range counts only beside a good velocity, so a beam that lost the bottom does not
            // distort the mean range.
            if (!Bad(v)) {
                m_bottom.Add(k, v);
                m_bottom.Add(4 + k, get_le16(bt + 16 + 2 * k));
            }
            for (int i = 0; i < 3; ++i)
                if (bt[32 + 4 * i + k])
                    m_bottom.Add(8 + 4 * i + k, bt[32 + 4 * i + k]);
            const SHORT r = get_le16s(bt + 50 + 2 * k);
            if (!Bad(r))
                m_bottom.Add(20 + k, r);
            for (int i = 0; i < 3; ++i)
                if (bt[58 + 4 * i + k])
                    m_bottom.Add(24 + 4 * i + k, bt[58 + 4 * i + k]);
        }
        const BYTE* pg = p + l.percentGood;
        // The reference is each component's mean over the layer in this ensemble. Cells are
        // gathered relative to it, and Build adds the mean reference back, so gaps bias a cell
        // less. A cell of 500 over a reference of 300, then missing while the reference is 100,
        // averages 200 + 200 = 400, not 500.
        double sums[4] = {}, ref[4] = {};
        int counts[4] = {};
        for (int b = REF_FIRST_BIN; b <= REF_LAST_BIN; ++b) {
            const bool three = pg[BEAMS * b] != 0, four = pg[BEAMS * b + 3] != 0;
            if (!three && !four)
                continue;
            // Three-beam solutions have no error velocity, so only their first three components
            // count.
            for (int k = 0; k < (four ? 4 : 3); ++k) {
                const SHORT v = Velocity(p, l, b, k);
                if (!Bad(v)) {
                    sums[k] += v;
                    ++counts[k];
                }
            }
        }
        for (int k = 0; k < 4; ++k)
            if (counts[k]) {
                ref[k] = sums[k] / counts[k];
                m_ref.Add(k, ref[k]);
            }
        for (int b = 0; b < BINS; ++b) {
            const int cell = BEAMS * b;
            const bool three = pg[cell] != 0, four = pg[cell + 3] != 0;
            if (three || four)
                for (int k = 0; k < 3; ++k) {
                    const SHORT v = Velocity(p, l, b, k);
                    if (!Bad(v))
                        m_velocity.Add(cell + k, v - ref[k]);
                }
            const SHORT e = Velocity(p, l, b, 3);
            if (four && !Bad(e)) {
                m_velocity.Add(cell + 3, e - ref[3]);
                m_error.Add(b, e - ref[3]);
            }
            for (int k = 0; k < BEAMS; ++k) {
                // Bin mapping writes a correlation of 0 where a cell has no source, so zeros are
                // kept out of the mean.
                if (const BYTE x = p[l.correlation + cell + k])
                    m_correlation.Add(cell + k, x);
                if (const BYTE x = p[l.amplitude + cell + k])
                    m_amplitude.Add(cell + k, x);
            }
        }
        const BYTE* nav = p + l.nav;
        const double speed = get_le16s(nav + 34);
        const double course = get_le16(nav + 36) * (180.0 / 32768.0) * DEG;
        const double made = get_le16(nav + 42) * (180.0 / 32768.0) * DEG;
        const double good = get_le16s(nav + 40);
        // Speed and direction are gathered as north and east parts, because angles do not average
        // across north: 350 and 10 degrees at equal speed give 0 this way, but 180 as plain
        // numbers.
        const double values[7] = {speed, speed * std::cos(course), speed * std::sin(course), good * std::cos(made),
                                  good * std::sin(made), static_cast<double>(get_le16s(nav + 62)),
                                  get_le16(nav + 66) * (180.0 / 32768.0)};
        for (int i = 0; i < 7; ++i)
            m_nav.Add(i, values[i]);
    }

    void Build(BYTE* p, int length, const Layout& l)
    {
        BYTE* vl = p + l.variable;
        BYTE* fl = p + l.fixed;
        put_le16(fl + 10, static_cast<WORD>(m_n));
        put_le16(vl + 16, static_cast<WORD>(Round(m_leaders.Mean(0))));
        put_le16(vl + 18, static_cast<WORD>(Round(m_leaders.Mean(1) * 100.0)));
        // The heading deviation is cut to whole degrees. Those of pitch and roll go from
        // hundredths to tenths of a degree and are rounded, so 25 becomes 3.
        vl[31] = static_cast<BYTE>(m_leaders.StdDev(1));
        for (int i = 3; i < 5; ++i) {
            put_le16(vl + 20 + 2 * (i - 3), static_cast<WORD>(Round(m_leaders.Mean(i))));
            vl[32 + i - 3] = static_cast<BYTE>(Round(m_leaders.StdDev(i) / 10.0));
        }
        put_le16(vl + 24, static_cast<WORD>(m_leaders.Mean(5)));
        put_le16(vl + 26, static_cast<WORD>(Round(m_leaders.Mean(6))));
        BYTE* bt = p + l.bottom;
        for (int k = 0; k < BEAMS; ++k) {
            put_le16(bt + 24 + 2 * k, static_cast<WORD>(m_bottom.count[k] ? Round(m_bottom.Mean(k)) : BAD_VELOCITY));
            put_le16(bt + 16 + 2 * k, static_cast<WORD>(Round(m_bottom.Mean(4 + k))));
            for (int i = 0; i < 3; ++i)
                bt[32 + 4 * i + k] = static_cast<BYTE>(m_bottom.Mean(8 + 4 * i + k) + 0.5);
            put_le16(bt + 50 + 2 * k, static_cast<WORD>(m_bottom.count[20 + k] ? Round(m_bottom.Mean(20 + k)) : BAD_VELOCITY));
            for (int i = 0; i < 3; ++i)
                bt[58 + 4 * i + k] = static_cast<BYTE>(m_bottom.Mean(24 + 4 * i + k) + 0.5);
        }
        double ref[4];
        for (int k = 0; k < 4; ++k)
            ref[k] = m_ref.Mean(k);
        BYTE* pg = p + l.percentGood;
        for (int b = 0; b < BINS; ++b) {
            const int cell = BEAMS * b;
            for (int k = 0; k < BEAMS; ++k) {
                const DWORD n = m_velocity.count[cell + k];
                // The percentage is cut to a whole number: of 120 ensembles 60 give 50 and keep
                // the component, 59 give 49 and mark it bad. Each component is judged on its own
                // count.
                const bool keep = n > 0 && n * 100 / m_n >= 50;
                SetVelocity(p, l, b, k, keep ? static_cast<SHORT>(Round(m_velocity.Mean(cell + k) + ref[k])) : BAD_VELOCITY);
                p[l.correlation + cell + k] = static_cast<BYTE>(m_correlation.Mean(cell + k) + 0.5);
                p[l.amplitude + cell + k] = static_cast<BYTE>(m_amplitude.Mean(cell + k) + 0.5);
            }
            const DWORD east = m_velocity.count[cell], error = m_error.count[b];
            // Three-beam solutions add to the east count but not to the error count, so the
            // difference counts them. With 120 ensembles, 118 east and 110 error values, the
            // fields become 6, 0, 1 and 91; truncation keeps the total below 100.
            pg[cell] = static_cast<BYTE>((east - error) * 100 / m_n);
            pg[cell + 1] = 0;
            pg[cell + 2] = static_cast<BYTE>((m_n - east) * 100 / m_n);
            pg[cell + 3] = static_cast<BYTE>(error * 100 / m_n);
        }
        BYTE* nav = p + l.nav;
        const double north = m_nav.Mean(1), east = m_nav.Mean(2);
        // A direction west of north comes out negative, and the cast to WORD wraps it into the
        // upper half of the turn: -45 degrees is -8192, stored as 57344, which is 315 degrees.
        put_le16(nav + 36, static_cast<WORD>(Round(std::atan2(east, north) * (32768.0 / std::numbers::pi))));
        put_le16(nav + 34, static_cast<WORD>(Round(std::hypot(north, east))));
        const double mn = m_nav.Mean(3), me = m_nav.Mean(4);
        put_le16(nav + 42, static_cast<WORD>(Round(std::atan2(me, mn) * (32768.0 / std::numbers::pi))));
        put_le16(nav + 40, static_cast<WORD>(Round(std::hypot(mn, me))));
        put_le16(nav + 62, static_cast<WORD>(Round(m_nav.Mean(5))));
        put_le16(nav + 66, static_cast<WORD>(Round(m_nav.Mean(6) * (32768.0 / 180.0))));
        PutChecksum(p, length);
    }

    double m_interval;
    double m_start = 0.0;
    // Seconds that turn the local clock into UTC.
    long m_offset = 0;
    DWORD m_n = 0;
    Sums<7> m_leaders;
    Sums<32> m_bottom;
    Sums<4> m_ref;
    Sums<BINS * BEAMS> m_velocity;
    Sums<BINS> m_error;
    Sums<BINS * BEAMS> m_correlation;
    Sums<BINS * BEAMS> m_amplitude;
    Sums<7> m_nav;
};

void BM_PlainLoop(benchmark::State& state)
{
    RawSource source;
    NavBlock nav = ChainNav();
    // Room for the navigation block and its two-byte table entry, the amount PlainScreen adds.
    std::vector<BYTE> ens(source.bytes.size() + NAV_BLOCK_SIZE + 2);
    std::vector<BYTE> staIn(ens.size()), ltaIn(ens.size());
    // Kept on the heap, since the sums of one object take roughly 27 kB.
    auto shortTerm = std::make_unique<PlainAverage>(SHORT_TERM_SECONDS);
    auto longTerm = std::make_unique<PlainAverage>(LONG_TERM_SECONDS);
    std::vector<BYTE> raw(source.bytes.size());
    long averages = 0;
    for (auto _ : state) {
        source.Next();
        nav.ensembleNumber = static_cast<LONG>(source.number);
        std::memcpy(raw.data(), source.bytes.data(), raw.size());

        const int length = PlainScreen(raw.data(), static_cast<int>(raw.size()), nav, ens.data());
        PlainTransform(ens.data(), length);
        // Add writes the average into the record it is given when an interval closes, so the
        // long-term average needs a copy of its own.
        std::memcpy(staIn.data(), ens.data(), length);
        std::memcpy(ltaIn.data(), ens.data(), length);
        averages += shortTerm->Add(staIn.data(), length) ? 1 : 0;
        averages += longTerm->Add(ltaIn.data(), length) ? 1 : 0;
        benchmark::DoNotOptimize(staIn.data());
        benchmark::DoNotOptimize(ltaIn.data());
    }
    benchmark::DoNotOptimize(averages);
    // After 1201 iterations this is 10 short-term and 2 long-term averages, 12 in all; the same
    // counter in BM_StageChain lets the two runs be compared.
    state.counters["averages"] = static_cast<double>(averages);
}
BENCHMARK(BM_PlainLoop);

} // namespace

int main(int argc, char** argv)
{
    CMedianReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    const double chain = reporter.RealTimeNs("BM_StageChain");
    const double plain = reporter.RealTimeNs("BM_PlainLoop");
    // The ratio needs both times, so the line is left out when either is not positive.
    if (chain > 0 && plain > 0)
        std::printf("stage chain %.2f us, plain loop %.2f us per ensemble, chain / plain = %.2f\n", chain / 1e3,
                    plain / 1e3, chain / plain);
    return 0;
}
