/*
 * Turns one ensemble's leaders into the texts of three tables: system configuration, leader and
 * troubleshooting. BindBandLeaders reads the two leaders of the chosen band's set; the Fill
 * methods get such leaders through TabInput, and extract only the vertical beam's data from the
 * ensemble themselves. Texts go to an ITableSink by box id, with dashes for most values that are
 * absent or out of range. Some boxes are deliberately not written when their data is missing, so
 * they go on showing the text of an earlier call.
 */
#include "display/views/LeaderTables.h"

#include "core/EnsTime.h"
#include "core/RunDocument.h"
#include "core/VerticalBeam.h"
#include "display/views/ViewIds.h"
#include "options/Options.h"
#include "platform/Endian.h"

#include <algorithm>

namespace {

// Plus-minus sign of the value and spread texts, in UTF-8.
constexpr const char* PLUS_MINUS = "\xC2\xB1";

// Clear walks this list, so a box that Fill writes has to be entered here too, or its old text
// would survive a Clear.
const int kFldrBoxes[] = {
    IDC_FLDR_FREQUENCY,   IDC_FLDR_MODE,           IDC_FLDR_HEAD_SHAPE,     IDC_FLDR_ORIENTATION,
    IDC_FLDR_BEAM_ANGLE,  IDC_FLDR_ENS_LENGTH,     IDC_FLDR_BINS,           IDC_FLDR_COORDINATES,
    IDC_FLDR_BIN1_DISTANCE, IDC_FLDR_BLANK_DISTANCE, IDC_FLDR_BIN_LENGTH,   IDC_FLDR_TIME_PER_PING,
    IDC_FLDR_PINGS,       IDC_FLDR_TIME_PER_ENS,   IDC_FLDR_VB_BINS,        IDC_FLDR_VB_BIN_LENGTH,
    IDC_FLDR_VB_BIN1_DISTANCE,
};

// The leader's boxes with what they show without a variable leader.
struct Placeholder {
    int id;
    const char* text;
};
// Clear uses the same list for its ids and ignores the texts. The vertical range and the format
// note are not in it, because they are written apart from the variable leader's values.
const Placeholder kVldrPlaceholders[] = {
    {IDC_VLDR_ENS_NUM, "---"},      {IDC_VLDR_DATE, "--/--/--"},   {IDC_VLDR_TIME, "--:--:--"},
    {IDC_VLDR_HEADING, "---"},      {IDC_VLDR_PITCH, "---"},       {IDC_VLDR_ROLL, "---"},
    {IDC_VLDR_TEMPERATURE, "----"}, {IDC_VLDR_SALINITY, "-- ppt"}, {IDC_VLDR_XDCR_DEPTH, "----"},
    {IDC_VLDR_SOUND_SPEED, "--"},
};

std::string ModeText(BYTE mode)
{
    // Tested before the switch, so this mode never falls through to the plain number that the
    // default branch shows.
    if (mode == PROFILING_MODE_NARROW_BAND)
        return "Narrow bndwdth";
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 11:
        return "Broad bndwdth";
    default:
        return FormatText("Mode %d", mode);
    }
}

std::string CoordinateText(BYTE transform)
{
    // Only the masked bits choose the name; other flags in the byte have no effect. Earth is the
    // default branch, taken for whatever is not one of the three named systems.
    switch (transform & COORD_SYSTEM_MASK) {
    case COORD_BEAM:
        return "Beam";
    case COORD_INSTRUMENT:
        return "Instrument";
    case COORD_SHIP:
        return "Ship";
    default:
        return "Earth";
    }
}

// Pitch and roll: above -180 and at most 180 degrees.
bool IsTilt(double degrees)
{
    return degrees > -180.0 && degrees <= 180.0;
}

} // namespace

void BindBandLeaders(CEns& ens, BOOL firstSet, CFixedLeader& fixedLeader, CVariableLeader& variableLeader)
{
    // The ids must be set before the extraction below, which looks for the data type each leader
    // carries. This lets one pair of leader objects serve either band.
    fixedLeader.SetDataTypeId(firstSet ? DT_FIXED_LEADER : DT_FIXED_LEADER_2);
    variableLeader.SetDataTypeId(firstSet ? DT_VARIABLE_LEADER : DT_VARIABLE_LEADER_2);
    ens >> fixedLeader >> variableLeader;
}

// --- System configuration ---

void CFldrTable::Fill(const TabInput& in, ITableSink& sink)
{
    const CFixedLeader& fl = in.fixedLeader;
    const bool present = fl.IsPresent();
    // Mode, ensemble length and coordinates ask for a valid ensemble as well; the other leader
    // boxes need only the leader. The raw bytes behind p are read only when the leader is present.
    const bool valid = present && in.ens.is_valid();
    const BYTE* p = fl.GetData();
    const TabUnits& u = in.units;

    const int frequency = fl.GetFrequency();
    sink.SetText(IDC_FLDR_FREQUENCY, present && frequency != 0 ? FormatText("%d Hz", frequency) : TAB_NONE_4);
    sink.SetText(IDC_FLDR_MODE, valid ? ModeText(fl.GetProfilingMode()) : TAB_NONE_4);
    // Two single bits are tested, the rest ignored: 0x88 gives Convex and Up, 0x08 gives Convex
    // and Down.
    const WORD config = fl.GetSystemConfig();
    sink.SetText(IDC_FLDR_HEAD_SHAPE, present ? ((config & 0x08) ? "Convex" : "Concave") : TAB_NONE_4);
    sink.SetText(IDC_FLDR_ORIENTATION, present ? ((config & 0x80) ? "Up" : "Down") : TAB_NONE_4);
    sink.SetText(IDC_FLDR_BEAM_ANGLE,
                 present ? FormatText("%d deg", static_cast<int>(fl.GetBeamAngle())) : TAB_NONE_4);
    // The stored count leaves out the two checksum bytes at the end: a count of 752 shows as 754
    // bytes.
    sink.SetText(IDC_FLDR_ENS_LENGTH, valid ? FormatText("%d bytes", in.ens.byte_count() + 2) : TAB_NONE_4);
    sink.SetText(IDC_FLDR_BINS, present && fl.GetBinCount() != 0 ? FormatText("%d", fl.GetBinCount()) : TAB_NONE_4);
    sink.SetText(IDC_FLDR_COORDINATES, valid ? CoordinateText(fl.GetCoordTransform()) : TAB_NONE_4);
    // DepthWithLabel takes centimetres, the unit in which the leader holds these distances, so
    // they are passed on unscaled.
    sink.SetText(IDC_FLDR_BIN1_DISTANCE, present ? u.DepthWithLabel(fl.GetBin1Distance()) : TAB_NONE_4);
    sink.SetText(IDC_FLDR_BLANK_DISTANCE, present ? u.DepthWithLabel(fl.GetBlankDistance()) : TAB_NONE_4);
    sink.SetText(IDC_FLDR_BIN_LENGTH, present ? u.DepthWithLabel(fl.GetBinLength()) : TAB_NONE_4);
    // Minutes, seconds and hundredths lie in three successive bytes: 0, 1 and 50 show as 00:01.50.
    sink.SetText(IDC_FLDR_TIME_PER_PING, present ? FormatText("%02d:%02d.%02d", p[22], p[23], p[24]) : "--:--.--");
    sink.SetText(IDC_FLDR_PINGS, present ? FormatText("%d", fl.GetPingsPerEnsemble()) : TAB_NONE_4);
    // This time comes from the options, not from the ensemble. Without options, -1 fails the range
    // test below and the dashes appear.
    const double perEnsemble = in.options ? in.options->ADCPTimeBetweenEnsembles : -1.0;
    sink.SetText(IDC_FLDR_TIME_PER_ENS,
                 present && perEnsemble >= 0.0 && perEnsemble < 1e9 ? MinutesSecondsText(perEnsemble) : "--:--.--");

    // Extracted on its own, so the vertical beam boxes are filled even when the band's fixed
    // leader is absent.
    CVerticalBeamLeader vb;
    in.ens >> vb;
    sink.SetText(IDC_FLDR_VB_BINS, vb.IsPresent() ? FormatText("%d", vb.GetCellCount()) : TAB_NONE_3);
    sink.SetText(IDC_FLDR_VB_BIN_LENGTH, vb.IsPresent() ? u.DepthWithLabel(vb.GetCellSize()) : TAB_NONE_3);
    sink.SetText(IDC_FLDR_VB_BIN1_DISTANCE,
                 vb.IsPresent() ? u.DepthWithLabel(vb.GetFirstCellDistance()) : TAB_NONE_3);
}

void CFldrTable::Clear(ITableSink& sink)
{
    for (int id : kFldrBoxes)
        sink.SetText(id, std::string());
}

// --- Leader ---

void CVldrTable::Fill(const TabInput& in, ITableSink& sink)
{
    // Written ahead of the leader check, so the note follows the ensemble even when no variable
    // leader is found.
    sink.SetText(IDC_VLDR_FORMAT_NOTE, in.ens.mark_matched() ? " " : "Non-standard data format");

    const CVariableLeader& vl = in.variableLeader;
    const bool present = vl.IsPresent();
    const BYTE* p = vl.GetData();
    // The test result is a little-endian word at bytes 12 and 13: 0x02 followed by 0x01 reads as
    // 0x0102. Without a leader, p is not touched.
    const WORD bit = present ? get_le16(p + 12) : 0;
    // Set on both paths before the early return; otherwise the alert colour of an earlier ensemble
    // would stay.
    sink.SetTextColor(IDC_VLDR_BIT, present && bit != 0 ? TABLE_TEXT_ALERT : TABLE_TEXT_DEFAULT);
    if (!present) {
        // The vertical range keeps its text.
        for (const Placeholder& box : kVldrPlaceholders)
            sink.SetText(box.id, box.text);
        sink.SetText(IDC_VLDR_BIT, std::string());
        return;
    }

    const DWORD number = vl.GetEnsembleNumber();
    // Number 0 counts as no number and shows dashes.
    sink.SetText(IDC_VLDR_ENS_NUM, number != 0 ? FormatText("%lu", static_cast<unsigned long>(number)) : TAB_NONE_3);
    sink.SetText(IDC_VLDR_BIT, BuiltInTestText(bit));

    const EnsembleClock c = vl.GetClock();
    const char* month = MonthAbbreviation(c.month);
    // The day is checked against 31 whatever the month, so 31 February would still be shown as a
    // date.
    sink.SetText(IDC_VLDR_DATE, month && c.day >= 1 && c.day <= 31
                                    ? FormatText("%2d %3s %04d", c.day, month, FixYear(c.year))
                                    : "--/--/--");
    sink.SetText(IDC_VLDR_TIME, c.hour < 24 && c.minute < 60 && c.second < 60
                                    ? FormatText("%02d:%02d:%02d.%02d", c.hour, c.minute, c.second, c.hundredths)
                                    : "--:--:--");

    const double heading = vl.GetHeading();
    // The heading's spread is already in whole degrees, unlike those of pitch and roll, which are
    // divided by 10 below: a stored 15 there shows as 1.50.
    sink.SetText(IDC_VLDR_HEADING, heading < 360.0 ? FormatText("%7.2f %s %4.1f", heading, PLUS_MINUS,
                                                                 static_cast<double>(vl.GetHeadingSpread()))
                                                   : TAB_NONE_3);
    const double pitch = vl.GetPitch();
    sink.SetText(IDC_VLDR_PITCH, IsTilt(pitch) ? FormatText("%6.2f %s %5.2f", pitch, PLUS_MINUS,
                                                            vl.GetPitchSpread() / 10.0)
                                               : TAB_NONE_3);
    const double roll = vl.GetRoll();
    sink.SetText(IDC_VLDR_ROLL, IsTilt(roll) ? FormatText("%6.2f %s %5.2f", roll, PLUS_MINUS,
                                                          vl.GetRollSpread() / 10.0)
                                             : TAB_NONE_3);
    // Stored in hundredths of a degree: 2150 shows as 21.50 C. Both limits are exclusive, so
    // exactly 50 degrees shows dashes.
    const double temperature = vl.GetTemperature() / 100.0;
    sink.SetText(IDC_VLDR_TEMPERATURE,
                 temperature > -10.0 && temperature < 50.0 ? FormatText("%5.2f C", temperature) : TAB_NONE_4);
    const WORD salinity = vl.GetSalinity();
    sink.SetText(IDC_VLDR_SALINITY, salinity < 100 ? FormatText("%2d ppt", salinity) : "-- ppt");

    FillVerticalRange(in, sink);

    // Decimetres to metres to centimetres: a stored 25 is 2.5 m, handed on as 250. A depth of 0 is
    // shown as none.
    const double depthCm = vl.GetTransducerDepth() / 10.0 * 100.0;
    sink.SetText(IDC_VLDR_XDCR_DEPTH, depthCm > 0.0 ? in.units.DepthWithLabel(depthCm) : TAB_NONE_4);
    const WORD sound = vl.GetSpeedOfSound();
    sink.SetText(IDC_VLDR_SOUND_SPEED, sound >= 1 && sound <= 1999 ? FormatText("%4d m/s", sound) : "--");
}

void CVldrTable::FillVerticalRange(const TabInput& in, ITableSink& sink)
{
    CVerticalBeamRange range;
    in.ens >> range;
    // A range record, when present, has the last word: an unusable one shows BAD and does not fall
    // back on the estimate below.
    if (range.IsPresent()) {
        sink.SetText(IDC_VLDR_VB_RANGE, range.IsRangeUsable() ? in.units.DepthWithLabel(range.GetRange() / 10.0)
                                                              : "BAD");
        return;
    }
    CVerticalBeamLeader leader;
    CVerticalBeamAmplitude amplitude;
    in.ens >> leader >> amplitude;
    if (!leader.IsPresent() || !amplitude.IsPresent())
        return; // the box keeps its text
    // Never more cells than the amplitude data type holds.
    const int cells = std::min<int>(leader.GetCellCount(), amplitude.GetCellCount());
    // The estimate works in metres, so the leader's centimetres are divided by 100 (a cell size of
    // 40 becomes 0.40) and the result is multiplied by 100 again for DepthWithLabel.
    const double metres = EstimateVerticalRange(amplitude.GetCells(), cells, leader.GetPulseLength() / 100.0,
                                                leader.GetCellSize() / 100.0,
                                                leader.GetFirstCellDistance() / 100.0);
    sink.SetText(IDC_VLDR_VB_RANGE, metres != VERTICAL_RANGE_NONE ? in.units.DepthWithLabel(metres * 100.0) : "BAD");
}

void CVldrTable::Clear(ITableSink& sink)
{
    for (const Placeholder& box : kVldrPlaceholders)
        sink.SetText(box.id, std::string());
    sink.SetText(IDC_VLDR_VB_RANGE, std::string());
    sink.SetText(IDC_VLDR_FORMAT_NOTE, std::string());
}

// --- Troubleshooting ---

void CTrblTable::Fill(const TabInput& in, ITableSink& sink)
{
    // Without a collecting run the boxes keep their last texts; emptying them is left to Clear.
    if (!in.collectRun)
        return;
    // Both read under the run's timing lock.
    sink.SetText(IDC_TRBL_MIN_WAIT, FormatText("%f", in.collectRun->GetMinWait()));
    sink.SetText(IDC_TRBL_RECEIVE_TIME, FormatText("%f", in.collectRun->GetReceiveTime()));
}

void CTrblTable::Clear(ITableSink& sink)
{
    sink.SetText(IDC_TRBL_MIN_WAIT, std::string());
    sink.SetText(IDC_TRBL_RECEIVE_TIME, std::string());
}
