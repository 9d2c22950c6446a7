/*
 * Turns an ensemble into the texts of the bottom-track, water-layer and navigation tables. The
 * first two read the same bottom-track data and share the helpers for row labels, ship velocity,
 * beam velocities and counts; the navigation table reads the program's own block and shows a value
 * only when its validity bits are set. The distance travelled is built up from ensemble to
 * ensemble: Fill and Pass both count into it, Pass leaves its text for the next Fill, and Clear
 * starts it again.
 */
#include "display/views/MotionTables.h"

#include "core/BottomTrack.h"
#include "core/NavBlock.h"
#include "display/views/ViewIds.h"
#include "platform/Endian.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int ROWS = BT_BEAMS;

// A byte of the bound data type; 0 (shown as absent) past its end.
BYTE BtByte(const CBottomTrack& bt, int offset)
{
    return bt.IsPresent() && offset < bt.GetSize() ? bt.GetData()[offset] : 0;
}

// An absent leader counts as not earth, so callers need no test of their own before asking.
bool IsEarth(const CFixedLeader& fl)
{
    return fl.IsPresent() && (fl.GetCoordTransform() & COORD_SYSTEM_MASK) == COORD_EARTH;
}

// The rows' captions follow the coordinates of the data.
void FillRowLabels(const CFixedLeader& fl, const CBottomTrack& bt, int firstId, ITableSink& sink)
{
    static const char* const kLabels[4][ROWS] = {
        {"Beam 1", "Beam 2", "Beam 3", "Beam 4"},
        {"Inst X/Bm 1", "Inst Y/Bm 2", "Inst Z/Bm 3", "Error/Bm 4"},
        {"Strbd/Bm 1", "Fwd/Bm 2", "Mast/Bm 3", "Error/Bm 4"},
        {"East/Bm 1", "North/Bm 2", "Up/Bm 3", "Error/Bm 4"},
    };
    const bool shown = fl.IsPresent() && bt.IsPresent();
    // The masked bits moved down by 3 are the row of kLabels, so its order must follow the
    // coordinate codes: a masked value of 0x18 gives 3, the East/North/Up row.
    const int system = (fl.GetCoordTransform() & COORD_SYSTEM_MASK) >> 3;
    for (int k = 0; k < ROWS; ++k)
        sink.SetText(firstId + k, shown ? kLabels[system][k] : "");
}

// Speed and direction of the ship from the velocity of the bottom (or of
// the reference layer) relative to the instrument, in earth coordinates.
void FillShipVelocity(const TabInput& in, bool usable, SHORT east, SHORT north, int speedId, int directionId,
                      ITableSink& sink)
{
    // Bad values have to be caught here, since as plain numbers they would give a believable speed
    // and direction.
    if (!usable || is_bad_value(east) || is_bad_value(north)) {
        sink.SetText(speedId, TAB_NONE_4);
        sink.SetText(directionId, TAB_NONE_4);
        return;
    }
    const double e = east;
    const double n = north;
    sink.SetText(speedId, in.units.VelocityWithLabel(std::sqrt(e * e + n * n)));
    // Negated as integers, so that a zero stays +0 and north reads 0.0.
    double direction = std::atan2(static_cast<double>(-east), static_cast<double>(-north)) * 180.0 / std::numbers::pi;
    // East comes first in atan2, so the angle runs clockwise from north. A bottom moving east at
    // 100 with north 0 gives atan2(-100, 0) = -90, shown as 270: the ship goes west.
    if (direction < 0.0)
        direction += 360.0;
    sink.SetText(directionId, FormatText("%6.1f deg", direction));
}

// A beam's velocity: the ship's over the bottom (or the layer) is the
// negative of the measured one, except in beam coordinates and for the
// error velocity.
std::string BeamVelocityText(const TabInput& in, SHORT v, int beam)
{
    if (is_bad_value(v))
        return TAB_NONE_4;
    const CFixedLeader& fl = in.fixedLeader;
    // Index 3 is the error velocity and keeps its sign. An east velocity of 250 in earth
    // coordinates is shown as -250, but the same number in beam coordinates, or without a fixed
    // leader, stays 250.
    const bool negate = beam < 3 && fl.IsPresent() && (fl.GetCoordTransform() & COORD_SYSTEM_MASK) != COORD_BEAM;
    return in.units.Velocity(negate ? -static_cast<int>(v) : v);
}

// A stored 0 and a value that is absent look the same here: both give the dashes. The format must
// hold exactly one integer field.
std::string CountText(const char* format, BYTE value)
{
    return value != 0 ? FormatText(format, value) : TAB_NONE_4;
}

// Each id in columns stands for ROWS consecutive ids, so the boxes of a column must be numbered
// without gaps.
void ClearBoxes(ITableSink& sink, std::initializer_list<int> single, std::initializer_list<int> columns)
{
    for (int id : single)
        sink.SetText(id, std::string());
    for (int first : columns)
        for (int k = 0; k < ROWS; ++k)
            sink.SetText(first + k, std::string());
}

} // namespace

// --- Bottom track ---

void CBTrkTable::Fill(const TabInput& in, ITableSink& sink)
{
    CBottomTrack bt;
    in.ens >> bt;
    const bool present = bt.IsPresent();
    const bool earth = IsEarth(in.fixedLeader) && present;
    const TabUnits& u = in.units;

    FillRowLabels(in.fixedLeader, bt, IDC_BT_ROW_LABEL, sink);
    sink.SetText(IDC_BT_VELOCITY_UNIT, u.VelocityLabel());
    sink.SetText(IDC_BT_RANGE_UNIT, u.DepthLabel());

    // Read even when the data type is absent; FillShipVelocity ignores both values unless earth
    // holds.
    const SHORT east = bt.GetVelocity(0);
    const SHORT north = bt.GetVelocity(1);
    FillShipVelocity(in, earth, east, north, IDC_BT_SPEED, IDC_BT_DIRECTION, sink);

    if (present) {
        double sum = 0.0;
        int count = 0;
        for (int k = 0; k < ROWS; ++k) {
            // A range of 0 means that the beam found no bottom, so it is left out of the mean:
            // 1000, 1020, 0 and 980 give 3000 / 3 = 1000, not 750.
            if (const DWORD range = bt.GetRange(k); range != 0) {
                sum += range;
                ++count;
            }
        }
        sink.SetText(IDC_BT_RANGE, (count > 0 ? u.Depth(sum / count) : std::string("---- ")) + u.DepthLabel());
    } else {
        sink.SetText(IDC_BT_RANGE, "---- ");
    }

    for (int k = 0; k < ROWS; ++k) {
        sink.SetText(IDC_BT_VELOCITY + k, present ? BeamVelocityText(in, bt.GetVelocity(k), k) : TAB_NONE_4);
        sink.SetText(IDC_BT_PERCENT_GOOD + k, CountText("%2d  ", bt.GetPercentGood(k)));
        sink.SetText(IDC_BT_CORRELATION + k, CountText("%4d  ", bt.GetCorrelation(k)));
        // The short form never reads the bytes at BT_SIGNAL; it passes 0, which shows as dashes.
        sink.SetText(IDC_BT_RSSI + k, CountText("%4d  ", bt.IsShortForm() ? 0 : BtByte(bt, BT_SIGNAL + k)));
        sink.SetText(IDC_BT_EVAL_AMP + k, CountText("%4d  ", bt.GetAmplitude(k)));
        const DWORD range = bt.GetRange(k);
        sink.SetText(IDC_BT_BEAM_RANGE + k, range != 0 ? u.Depth(range) : TAB_NONE_4);
    }

    // The count is made before FillDistance runs, so the box already includes this ensemble.
    FillDistance(CountDistance(in, bt), in, sink);
}

// Counts as Fill does but has no sink, so it keeps the text for later. The last ensemble passed
// decides that text, except that a first one leaves it alone. Passing an unusable ensemble and
// then filling with the first usable one therefore puts the dashes in the box.
void CBTrkTable::Pass(const TabInput& in)
{
    CBottomTrack bt;
    in.ens >> bt;
    switch (CountDistance(in, bt)) {
    case Step::Unusable:
        m_strPassedDistance = TAB_NONE_4;
        m_bDistancePassed = true;
        break;
    case Step::Counted:
        // The distance is in metres and the formatter takes centimetres: 12.5 m goes in as 1250.
        m_strPassedDistance = in.units.DepthWithLabel(m_dDistance * 100.0);
        m_bDistancePassed = true;
        break;
    case Step::First:
        break;
    }
}

// An unusable ensemble returns before any state changes, so the next usable one spans the gap at
// its own speed. With usable ensembles at 100 s and 102 s and an unusable one between, a speed of
// 3 m/s at 102 s adds 2 * 3 = 6 m.
CBTrkTable::Step CBTrkTable::CountDistance(const TabInput& in, const CBottomTrack& bt)
{
    const bool earth = IsEarth(in.fixedLeader) && bt.IsPresent();
    const SHORT east = bt.GetVelocity(0);
    const SHORT north = bt.GetVelocity(1);
    if (!earth || !in.variableLeader.IsPresent() || is_bad_value(east) || is_bad_value(north))
        return Step::Unusable;
    const double t = in.variableLeader.GetTimeSeconds();
    const double e = east;
    const double n = north;
    // Millimetres per second become metres per second; the sign of the components does not matter
    // for the speed.
    const double v = std::sqrt(e * e + n * n) / 1000.0;
    // A previous time of 0 stands for no previous ensemble, the state after construction and after
    // Clear. There is no interval yet, so only the time and speed are noted.
    const bool first = m_dPrevTime <= 0.0;
    if (!first) {
        // A step back in time (playback going backwards) takes distance off
        // at the speed of the later ensemble.
        const double dt = t - m_dPrevTime;
        // Going from 100 s to 102 s at 3 m/s adds 6 m; stepping back to 100 s gives dt = -2 and
        // the stored speed 3, which takes the same 6 m off again.
        m_dDistance += dt > 0.0 ? dt * v : dt * m_dPrevSpeed;
    }
    // Stored after the distance is updated, because the backward step needs the old speed.
    m_dPrevTime = t;
    m_dPrevSpeed = v;
    return first ? Step::First : Step::Counted;
}

void CBTrkTable::FillDistance(Step step, const TabInput& in, ITableSink& sink)
{
    switch (step) {
    case Step::Unusable:
        sink.SetText(IDC_BT_DISTANCE, TAB_NONE_4);
        break;
    case Step::Counted:
        sink.SetText(IDC_BT_DISTANCE, in.units.DepthWithLabel(m_dDistance * 100.0));
        break;
    case Step::First:
        // The box keeps what it showed, also what passed ensembles left.
        if (m_bDistancePassed)
            sink.SetText(IDC_BT_DISTANCE, m_strPassedDistance);
        break;
    }
    // The passed text is used up by this fill whichever step it took, so it cannot turn up again
    // later.
    m_bDistancePassed = false;
}

void CBTrkTable::Clear(ITableSink& sink)
{
    ClearBoxes(sink, {IDC_BT_SPEED, IDC_BT_DIRECTION, IDC_BT_RANGE, IDC_BT_DISTANCE},
               {IDC_BT_VELOCITY, IDC_BT_PERCENT_GOOD, IDC_BT_CORRELATION, IDC_BT_RSSI, IDC_BT_EVAL_AMP,
                IDC_BT_BEAM_RANGE});
    // With the time at 0 the next usable ensemble counts as the first, so the interval across the
    // clear adds no distance. The row labels and unit boxes are not in the lists above and keep
    // their text.
    m_dPrevTime = 0.0;
    m_dPrevSpeed = 0.0;
    m_dDistance = 0.0;
    m_bDistancePassed = false;
}

// --- Water-layer reference ---

void CWTrkTable::Fill(const TabInput& in, ITableSink& sink)
{
    CBottomTrack bt;
    in.ens >> bt;
    const bool present = bt.IsPresent();
    const TabUnits& u = in.units;

    FillRowLabels(in.fixedLeader, bt, IDC_WT_ROW_LABEL, sink);
    sink.SetText(IDC_WT_VELOCITY_UNIT, u.VelocityLabel());
    FillShipVelocity(in, IsEarth(in.fixedLeader) && present, bt.GetRefVelocity(0), bt.GetRefVelocity(1),
                     IDC_WT_SPEED, IDC_WT_DIRECTION, sink);

    // The layer's edges are held in decimetres.
    const double nearEdge = present ? get_le16(bt.GetData() + BT_REF_NEAR) / 10.0 : 0.0;
    const double farEdge = present ? get_le16(bt.GetData() + BT_REF_FAR) / 10.0 : 0.0;
    // A near edge of 0 stands for no layer and puts dashes in both the range and the width box.
    sink.SetText(IDC_WT_REF_RANGE,
                 nearEdge != 0.0 ? FormatText("%.2f ", nearEdge * 100.0 * u.DepthFactor()) + u.DepthLabel() : "---- ");
    // Edges of 50 and 130 dm are 5 and 13 m, so the width is 8 m, passed on as 800 cm times the
    // display factor. A far edge at or before the near one gives dashes.
    const double width = farEdge - nearEdge;
    sink.SetText(IDC_WT_REF_WIDTH, nearEdge != 0.0 && width > 0.0
                                       ? FormatText("%.2f ", width * 100.0 * u.DepthFactor()) + u.DepthLabel()
                                       : "---- ");

    for (int k = 0; k < ROWS; ++k) {
        sink.SetText(IDC_WT_VELOCITY + k, present ? BeamVelocityText(in, bt.GetRefVelocity(k), k) : TAB_NONE_4);
        // Read through BtByte, so data that ends before these bytes shows dashes.
        sink.SetText(IDC_WT_PERCENT_GOOD + k, CountText("%2d  ", BtByte(bt, BT_REF_PERCENT_GOOD + k)));
        sink.SetText(IDC_WT_CORRELATION + k, CountText("%4d  ", bt.GetRefCorrelation(k)));
        sink.SetText(IDC_WT_RSSI + k, CountText("%4d  ", bt.GetRefIntensity(k)));
    }
}

void CWTrkTable::Clear(ITableSink& sink)
{
    ClearBoxes(sink, {IDC_WT_SPEED, IDC_WT_DIRECTION, IDC_WT_REF_RANGE, IDC_WT_REF_WIDTH},
               {IDC_WT_VELOCITY, IDC_WT_PERCENT_GOOD, IDC_WT_CORRELATION, IDC_WT_RSSI});
}

// --- Navigation ---

namespace {

// A fix time (1/10000 s of the day) on the 12-hour clock, with the clock
// offset of the time stamp when it is valid.
std::string FixTimeText(const NavBlock& nav, LONG count)
{
    double t = count / 10000.0;
    // A count of 0 means no time and must not take the offset, or it would no longer be recognised
    // below.
    if (t != 0.0 && (nav.validity & NAV_VALID_CLOCK_OFFSET))
        t += nav.clockOffsetMs / 1000.0;
    // A negative offset can carry a fix just after midnight into the day before: 1 s with an
    // offset of -3000 ms gives -2, shown as 86398 s, two seconds before midnight.
    if (t < 0.0)
        t += 86400.0;
    if (t == 0.0)
        return "--:--:-- ";
    return TwelveHourClockText(t);
}

} // namespace

void CNavTable::Fill(const TabInput& in, ITableSink& sink)
{
    const CVariableLeader& vl = in.variableLeader;
    const DWORD number = vl.GetEnsembleNumber();
    sink.SetText(IDC_NAV_ENS_NUM, vl.IsPresent() && number != 0
                                      ? FormatText("%lu", static_cast<unsigned long>(number))
                                      : TAB_NONE_3);
    sink.SetText(IDC_NAV_VELOCITY_UNIT, in.units.VelocityLabel());

    in.ens >> m_nav;
    const bool present = m_nav.IsPresent();
    const NavBlock& nav = m_nav.GetNavBlock();
    // All the bits asked for must be set, not just one of them. Without a block in the ensemble
    // the answer is always false, so nothing that nav holds reaches the boxes.
    const auto has = [present, &nav](WORD bits) { return present && (nav.validity & bits) == bits; };
    const TabUnits& u = in.units;

    int year = 0, month = 0, day = 0;
    m_nav.GetFirstFixDate(year, month, day);
    const char* monthText = MonthAbbreviation(month);
    // The month's text and the day are tested as well as the bits, so an impossible date gives the
    // dashes.
    sink.SetText(IDC_NAV_DATE, has(NAV_VALID_LAST_FIX | NAV_VALID_TIME_STAMP) && monthText && day >= 1 && day <= 31
                                   ? FormatText("%02d %3s %04d", day, monthText, year)
                                   : "--/--/--");

    sink.SetText(IDC_NAV_SPEED, has(NAV_VALID_SPEED) ? u.Velocity(nav.shipSpeed) : TAB_NONE_4);
    sink.SetText(IDC_NAV_SPEED_MADE_GOOD, has(NAV_VALID_MADE_GOOD) ? u.Velocity(nav.speedMadeGood) : TAB_NONE_4);
    sink.SetText(IDC_NAV_COURSE,
                 has(NAV_VALID_FIRST_COURSE) ? FormatText("%5.1f", BinaryAngleToDegrees(nav.firstCourse)) : TAB_NONE_4);
    sink.SetText(IDC_NAV_DIRECTION_MADE_GOOD,
                 has(NAV_VALID_MADE_GOOD) ? FormatText("%5.1f", BinaryAngleToDegrees(nav.directionMadeGood))
                                          : TAB_NONE_4);

    // One bit covers the time and both coordinates of the first fix, so the three boxes show
    // values or dashes together; the last fix below works the same way.
    const bool first = has(NAV_VALID_FIRST_FIX);
    sink.SetText(IDC_NAV_START_TIME, first ? FixTimeText(nav, nav.firstFixTime) : "--:--:-- ");
    sink.SetText(IDC_NAV_START_LAT,
                 first ? PositionText(PositionCountsToDegrees(nav.firstLatitude), 'N', 'S') : "-- -- -- N");
    sink.SetText(IDC_NAV_START_LON,
                 first ? PositionText(PositionCountsToDegrees(nav.firstLongitude), 'E', 'W') : "--- -- -- E");
    const bool last = has(NAV_VALID_LAST_FIX);
    sink.SetText(IDC_NAV_END_TIME, last ? FixTimeText(nav, nav.lastFixTime) : "--:--:-- ");
    sink.SetText(IDC_NAV_END_LAT, last ? PositionText(PositionCountsToDegrees(nav.lastLatitude), 'N', 'S') : "-- -- -- N");
    sink.SetText(IDC_NAV_END_LON,
                 last ? PositionText(PositionCountsToDegrees(nav.lastLongitude), 'E', 'W') : "--- -- -- E");

    sink.SetText(IDC_NAV_HEADING,
                 has(NAV_VALID_HEADING) ? FormatText("%7.2f", BinaryAngleToDegrees(nav.heading)) : TAB_NONE_4);
    // Pitch and roll share one validity bit and use the signed conversion, since a tilt can go
    // either way; the heading uses the unsigned one.
    const bool tilts = has(NAV_VALID_TILTS);
    sink.SetText(IDC_NAV_PITCH, tilts ? FormatText("%6.1f", SignedBinaryAngleToDegrees(nav.pitch)) : TAB_NONE_4);
    sink.SetText(IDC_NAV_ROLL, tilts ? FormatText("%6.1f", SignedBinaryAngleToDegrees(nav.roll)) : TAB_NONE_4);
}

void CNavTable::Clear(ITableSink& sink)
{
    // The velocity unit box is left out and keeps its label.
    ClearBoxes(sink,
               {IDC_NAV_ENS_NUM, IDC_NAV_DATE, IDC_NAV_SPEED, IDC_NAV_SPEED_MADE_GOOD, IDC_NAV_COURSE,
                IDC_NAV_DIRECTION_MADE_GOOD, IDC_NAV_START_TIME, IDC_NAV_START_LAT, IDC_NAV_START_LON,
                IDC_NAV_END_TIME, IDC_NAV_END_LAT, IDC_NAV_END_LON, IDC_NAV_HEADING, IDC_NAV_PITCH, IDC_NAV_ROLL},
               {});
}
