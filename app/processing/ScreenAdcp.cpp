/*
 * Reads raw ensembles and, when navigation is in use, navigation records, pairs them by ensemble
 * number, corrects and screens each ensemble, and writes it to the next file of the chain. Run
 * takes one Step at a time, and the pairing state is the hub: it sends the thread to read
 * whichever input is missing, then on to screening and writing, and gets control back. The
 * ensemble is changed in place in the raw reader's buffer, so it must be written before the next
 * one is read. Create has to set up names, modes and flags before the thread starts.
 */
#include "app/processing/ScreenAdcp.h"

#include "core/BottomTrack.h"
#include "core/Constants.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Rounding.h"
#include "core/RunDocument.h"
#include "core/VariableLeader.h"
#include "core/WindowMessages.h"
#include "options/Options.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180.0;
// Year bytes of instruments that count from 1900.
constexpr BYTE YEAR_CENTURY = 100;

// A speed along a binary angle as north and east parts.
struct Vector {
    double north = 0.0;
    double east = 0.0;
};

Vector Polar(double speed, WORD angle)
{
    // Angles run clockwise from north, so the cosine gives north and the sine east: a speed of 100
    // at 90 degrees is north 0, east 100.
    const double a = BinaryAngleToDegrees(angle) * RADIANS_PER_DEGREE;
    return {speed * std::cos(a), speed * std::sin(a)};
}

Vector Mean(const Vector& a, const Vector& b)
{
    return {(a.north + b.north) / 2.0, (a.east + b.east) / 2.0};
}

double Length(const Vector& v)
{
    return std::hypot(v.north, v.east);
}

WORD Direction(const Vector& v)
{
    // East goes first into atan2, the reverse of the usual y, x order for a mathematical angle,
    // which makes this the inverse of Polar.
    return DegreesToBinaryAngle(std::atan2(v.east, v.north) / RADIANS_PER_DEGREE);
}

// The mean of two 16-bit binary angles on the circle, so that two headings
// either side of north average to north.
WORD CircularMean(WORD a, WORD b)
{
    // Unit vectors give both angles equal weight. 350 and 20 degrees average to 5, where a plain
    // mean of the numbers would give 185.
    const Vector v = Mean(Polar(1.0, a), Polar(1.0, b));
    return Direction(v);
}

SHORT MeanOf(SHORT a, SHORT b)
{
    // Dividing as double keeps the half for the rounding: 3 and 4 reach RoundToShort as 3.5, not
    // as 3.
    return RoundToShort((static_cast<double>(a) + b) / 2.0);
}

bool Has(const NavBlock& block, WORD bits)
{
    // All the bits asked for must be set, so a combined mask such as speed plus course fails when
    // either is missing.
    return (block.validity & bits) == bits;
}

// The speed and one course of a block: the pair that makes up its vector.
bool HasCourse(const NavBlock& block, WORD courseBit)
{
    return Has(block, NAV_VALID_SPEED | courseBit);
}

// The profile set (first or second) whose fixed leader is, or is not, narrow
// band; the first set is tried first.
bool FindProfileSet(CEns& ens, bool narrowBand, BOOL& firstSet)
{
    // When no set matches, firstSet is left unwritten. The callers pass an uninitialised variable
    // and must use it only after a true result.
    for (BOOL first : {TRUE, FALSE}) {
        CFixedLeader leader(first);
        ens >> leader;
        if (leader.IsPresent() && leader.IsNarrowBand() == narrowBand) {
            firstSet = first;
            return true;
        }
    }
    return false;
}

// The fixed leader of the first set, or of the second when the instrument
// pings only that one; absent when the ensemble has neither.
CFixedLeader FirstFixedLeader(CEns& ens)
{
    CFixedLeader leader(TRUE);
    ens >> leader;
    if (!leader.IsPresent()) {
        leader = CFixedLeader(FALSE);
        ens >> leader;
    }
    return leader;
}

int BeamsToUse(const CFixedLeader& leader)
{
    return std::min<int>(leader.GetBeamCount(), PROFILE_BEAMS);
}

BYTE Threshold(int value)
{
    return static_cast<BYTE>(value);
}

} // namespace

// --- Pairing ---

NavBlock CNavPairing::Empty()
{
    NavBlock block;
    block.id = DT_NAV_BLOCK;
    return block;
}

NavBlock CNavPairing::Merge(const NavBlock& held, const NavBlock& in)
{
    // Starting from the held record means that a field the incoming one lacks keeps its held value
    // and its held validity bit.
    NavBlock out = held;
    WORD bits = held.validity;

    // The time stamp is the latest record's; its bits go with its fields.
    constexpr WORD STAMP_BITS = NAV_VALID_TIME_STAMP | NAV_VALID_CLOCK_OFFSET;
    out.day = in.day;
    out.month = in.month;
    out.year = in.year;
    out.clockOffsetMs = in.clockOffsetMs;
    out.spare44 = in.spare44;
    out.ensembleNumber = in.ensembleNumber;
    out.date = in.date;
    out.timeOfDay = in.timeOfDay;
    // The stamp bits are replaced, not added: the fields above were overwritten without a check,
    // so a held bit must not vouch for an incoming field that is invalid.
    bits = static_cast<WORD>((bits & ~STAMP_BITS) | (in.validity & STAMP_BITS));

    // The interval runs from the earliest first fix to the latest last fix.
    if (!Has(held, NAV_VALID_FIRST_FIX) && Has(in, NAV_VALID_FIRST_FIX)) {
        out.firstFixTime = in.firstFixTime;
        out.firstLatitude = in.firstLatitude;
        out.firstLongitude = in.firstLongitude;
        bits |= NAV_VALID_FIRST_FIX;
    }
    if (Has(in, NAV_VALID_LAST_FIX)) {
        out.lastFixTime = in.lastFixTime;
        out.lastLatitude = in.lastLatitude;
        out.lastLongitude = in.lastLongitude;
        bits |= NAV_VALID_LAST_FIX;
    }

    // Speed along each course: the mean of the two vectors, else the
    // incoming one. The second course sets the speed only when the first
    // did not.
    bool speedSet = false;
    // Each course is averaged together with the speed as a vector. A held 1000 at 0 degrees and an
    // incoming 1000 at 90 give north 500, east 500, hence speed 707 at 45 degrees. The speeds are
    // read from held and in, never from out, so the second call is not affected by the speed the
    // first one stored.
    auto mergeCourse = [&](WORD courseBit, WORD NavBlock::*course) {
        if (!HasCourse(in, courseBit))
            return;
        double speed = in.shipSpeed;
        WORD direction = in.*course;
        if (HasCourse(held, courseBit)) {
            const Vector v = Mean(Polar(held.shipSpeed, held.*course), Polar(in.shipSpeed, in.*course));
            speed = Length(v);
            direction = Direction(v);
        }
        out.*course = direction;
        if (!speedSet) {
            out.shipSpeed = RoundToShort(speed);
            speedSet = true;
        }
        bits |= NAV_VALID_SPEED | courseBit;
    };
    mergeCourse(NAV_VALID_FIRST_COURSE, &NavBlock::firstCourse);
    mergeCourse(NAV_VALID_SECOND_COURSE, &NavBlock::secondCourse);

    if (Has(in, NAV_VALID_MADE_GOOD)) {
        if (Has(held, NAV_VALID_MADE_GOOD)) {
            const Vector v = Mean(Polar(held.speedMadeGood, held.directionMadeGood),
                                  Polar(in.speedMadeGood, in.directionMadeGood));
            // Speed, direction and both components come from the same unrounded mean vector, so
            // rounding one does not shift the others. Equal speeds in opposite directions average
            // to 0.
            out.speedMadeGood = RoundToShort(Length(v));
            out.directionMadeGood = Direction(v);
            // The components stay those of the speed and direction.
            out.northMadeGood = RoundToVelocity(v.north);
            out.eastMadeGood = RoundToVelocity(v.east);
        } else {
            out.speedMadeGood = in.speedMadeGood;
            out.directionMadeGood = in.directionMadeGood;
            out.northMadeGood = in.northMadeGood;
            out.eastMadeGood = in.eastMadeGood;
        }
        bits |= NAV_VALID_MADE_GOOD;
    }

    // The sum is capped, since it can exceed a WORD: 40000 + 30000 gives 65535, where a plain cast
    // would wrap to 4464.
    out.speedSamples = static_cast<WORD>(std::min<unsigned>(held.speedSamples + in.speedSamples, 0xFFFF));

    // A record without heading or tilts leaves the held ones.
    if (Has(in, NAV_VALID_HEADING)) {
        // With no valid held heading the incoming one is taken whole, because averaging would mix
        // in a meaningless value.
        out.heading = Has(held, NAV_VALID_HEADING) ? CircularMean(held.heading, in.heading) : in.heading;
        bits |= NAV_VALID_HEADING;
    }
    if (Has(in, NAV_VALID_TILTS)) {
        if (Has(held, NAV_VALID_TILTS)) {
            out.pitch = MeanOf(held.pitch, in.pitch);
            out.roll = MeanOf(held.roll, in.roll);
        } else {
            out.pitch = in.pitch;
            out.roll = in.roll;
        }
        bits |= NAV_VALID_TILTS;
    }

    // This has to come after the last change to bits, as the stored validity is worked out from
    // the merged set.
    out.validity = NavValidityWithSummary(bits);
    // Only source bits present in both records survive: 6 and 3 leave 2.
    out.sourceMask = static_cast<WORD>(held.sourceMask & in.sourceMask);
    return out;
}

void CNavPairing::Hold(const NavBlock& record)
{
    // Every merge gives the new record half the weight, however many came before. Pitches of 100,
    // 200 and 400 become 150 and then 275, not the plain mean of 233.
    m_held = m_bHeld ? Merge(m_held, record) : record;
    m_bHeld = true;
}

NavBlock CNavPairing::Release()
{
    // With nothing held the ensemble still gets a block, an empty one, so the caller need not
    // treat this case apart. Clearing the flag is enough to drop the held record, because the next
    // Hold then overwrites it.
    if (!m_bHeld)
        return Empty();
    m_bHeld = false;
    return m_held;
}

// Decides whether the record is merged into the block being built or the ensemble is finished with
// what is held. Each call takes the record, the ensemble or both, so the caller always moves on.
// For ensemble 10, records 8 and 9 are merged and record 10 completes the block.
CNavPairing::Step CNavPairing::Pair(DWORD ensembleNumber, const NavBlock& record, NavBlock& nav)
{
    Step step;
    // The difference is signed and 64 bits wide, because subtracting two DWORDs would wrap when
    // the record is ahead of the ensemble.
    const std::int64_t d = static_cast<std::int64_t>(ensembleNumber) - record.ensembleNumber;
    if (d == 0) {
        Hold(record);
        nav = Release();
        m_nMode = MODE_MERGE;
        m_nPrevDiff = 0;
        step.ensembleTaken = true;
        step.recordTaken = true;
        return step;
    }

    bool merge;
    // A previous difference of zero follows an exact match. There is no trend to judge yet, so the
    // record is merged.
    if (m_nPrevDiff == 0) {
        m_nMode = MODE_MERGE;
        merge = true;
    } else {
        const bool sameSign = (d > 0) == (m_nPrevDiff > 0);
        // While the numbers draw nearer, or keep their distance, on the same side, the mode stays.
        // A change of sign or a growing distance flips it. For ensemble 10, record 9 gives 1 and
        // is merged, then record 11 gives -1 and switches to finishing, so the ensemble leaves
        // with record 9 and record 11 waits for ensemble 11.
        const bool converging = sameSign && std::llabs(d) <= std::llabs(m_nPrevDiff);
        if (converging) {
            merge = m_nMode == MODE_MERGE;
        } else {
            m_nMode = m_nMode == MODE_MERGE ? MODE_FINISH : MODE_MERGE;
            merge = m_nMode == MODE_MERGE;
        }
    }
    m_nPrevDiff = d;
    if (merge) {
        Hold(record);
        step.recordTaken = true;
    } else {
        // The record may belong to the next ensemble.
        nav = Release();
        step.ensembleTaken = true;
    }
    return step;
}

// --- Screening ---

SHORT CScreenAdcp::ScaleVelocity(SHORT mmPerSecond, double factor)
{
    // The bad mark must pass through unscaled, or it would turn into an ordinary-looking velocity
    // that later checks accept.
    if (is_bad_value(mmPerSecond))
        return mmPerSecond;
    return RoundToVelocity(mmPerSecond * factor);
}

WORD CScreenAdcp::ScaleErrorVelocityLimit(WORD mmPerSecond, double factor)
{
    // The limit is held within a WORD: 60000 scaled by 1.5 becomes 65535 instead of wrapping.
    return static_cast<WORD>(RoundClamped(mmPerSecond * factor, 0, 0xFFFF));
}

SHORT CScreenAdcp::ScaleBottomErrorVelocityLimit(SHORT mmPerSecond, double factor)
{
    return RoundToShort(mmPerSecond * factor);
}

BYTE CScreenAdcp::GetProfileCorrelationThreshold(const COptions& o, bool firstPass)
{
    // Here firstPass means the pass of ApplyThresholds over the set that is not narrow band. It
    // does not mean the first profile set of the ensemble.
    return Threshold(firstPass ? o.PRCorrelationThreshold : o.SecondBandPRCorrelationThreshold);
}

BYTE CScreenAdcp::GetProfileAmplitudeThreshold(const COptions& o, bool firstPass)
{
    return Threshold(firstPass ? o.PRAmplitudeThreshold : o.SecondBandPRAmplitudeThreshold);
}

void CScreenAdcp::MarkBeamBad(CEns& ens, int turnedOffBeam)
{
    // The option counts beams from 1, and a value outside 1 to PROFILE_BEAMS turns no beam off.
    if (turnedOffBeam < 1 || turnedOffBeam > PROFILE_BEAMS)
        return;
    const int beam = turnedOffBeam - 1;
    for (BOOL first : {TRUE, FALSE}) {
        CFixedLeader leader(first);
        ens >> leader;
        if (!leader.IsPresent())
            continue;
        CProfileVelocity velocity(first);
        // The bin count comes from the same set's fixed leader, as the two sets may differ in
        // their number of bins.
        velocity.Bind(ens, leader.GetBinCount());
        for (int bin = 0; bin < velocity.GetBinCount(); ++bin)
            velocity.SetVelocity(bin, beam, BAD_VELOCITY);
    }
    CBottomTrack bt;
    ens >> bt;
    bt.SetVelocity(beam, BAD_VELOCITY);
    bt.SetRefVelocity(beam, BAD_VELOCITY);
}

void CScreenAdcp::ScaleProfileVelocities(CEns& ens, bool narrowBand, double factor)
{
    BOOL first;
    if (!FindProfileSet(ens, narrowBand, first))
        return;
    CFixedLeader leader(first);
    ens >> leader;
    CProfileVelocity velocity(first);
    velocity.Bind(ens, leader.GetBinCount());
    const int beams = BeamsToUse(leader);
    for (int bin = 0; bin < velocity.GetBinCount(); ++bin)
        for (int beam = 0; beam < beams; ++beam)
            velocity.SetVelocity(bin, beam, ScaleVelocity(velocity.GetVelocity(bin, beam), factor));
    // The error velocity limit is scaled with the velocities, so that it keeps the same proportion
    // to them.
    leader.SetErrorVelocityMax(ScaleErrorVelocityLimit(leader.GetErrorVelocityMax(), factor));
}

void CScreenAdcp::ScaleBottomTrack(CEns& ens, double bottomFactor, double refLayerFactor)
{
    // The fixed leader is needed only for the beam count. Without it, or without bottom track,
    // nothing is scaled.
    const CFixedLeader leader = FirstFixedLeader(ens);
    CBottomTrack bt;
    ens >> bt;
    if (!leader.IsPresent() || !bt.IsPresent())
        return;
    bt.SetErrorVelocityMax(ScaleBottomErrorVelocityLimit(bt.GetErrorVelocityMax(), bottomFactor));
    const int beams = BeamsToUse(leader);
    for (int beam = 0; beam < beams; ++beam) {
        bt.SetVelocity(beam, ScaleVelocity(bt.GetVelocity(beam), bottomFactor));
        bt.SetRefVelocity(beam, ScaleVelocity(bt.GetRefVelocity(beam), refLayerFactor));
    }
}

void CScreenAdcp::AppendNavBlock(CEns& ens, const NavBlock& nav)
{
    // The identifier is set on a copy, so the block goes out under the right type whatever the
    // caller's id holds, and the caller's block stays unchanged.
    NavBlock block = nav;
    block.id = DT_NAV_BLOCK;
    BYTE bytes[NAV_BLOCK_SIZE];
    block.Write(bytes);
    ens.add_data_type(bytes, NAV_BLOCK_SIZE);
}

void CScreenAdcp::ApplyThresholds(CEns& ens, const COptions& o)
{
    // The two passes take the two bands, each with its own options. A band the ensemble lacks, or
    // one whose set has no variable leader, is skipped.
    for (bool firstPass : {true, false}) {
        BOOL first;
        if (!FindProfileSet(ens, !firstPass, first))
            continue;
        CVariableLeader variable(first);
        ens >> variable;
        if (!variable.IsPresent())
            continue;

        // Bottom track has no second-band options, so it is screened in one pass only, the one for
        // the set that is not narrow band.
        if (firstPass) {
            CBottomTrack bt;
            ens >> bt;
            if (BYTE* p = bt.GetData()) {
                if (o.BTAmpScreenEnable) {
                    const BYTE t = Threshold(o.BTAmplitudeThreshold);
                    // The ensemble stores the level it was last screened at, and this only ever
                    // raises it. With 10 stored and a threshold of 30 the data are screened and 30
                    // is stored; with 40 stored nothing changes.
                    if (p[BT_MIN_AMPLITUDE] < t) {
                        bt.ScreenAmplitude(t);
                        p[BT_MIN_AMPLITUDE] = t;
                    }
                }
                if (o.BTCorScreenEnable) {
                    const BYTE t = Threshold(o.BTCorrelationThreshold);
                    if (p[BT_MIN_CORRELATION] < t) {
                        bt.ScreenCorrelation(t);
                        p[BT_MIN_CORRELATION] = t;
                    }
                }
                // The reference layer checks compare with no stored level, so they run whenever
                // they are enabled.
                if (o.WTAmpScreenEnable)
                    bt.ScreenRefLayerAmplitude(Threshold(o.WTAmplitudeThreshold));
                if (o.WTCorScreenEnable)
                    bt.ScreenRefLayerCorrelation(Threshold(o.WTCorrelationThreshold));
            }
        }

        CProfile profile(first);
        ens >> profile;
        // Unlike correlation below, amplitude is screened whenever it is enabled, without first
        // comparing a level kept in the leader.
        if ((firstPass ? o.PRAmpScreenEnable : o.SecondBandPRAmpScreenEnable) && profile.m_amplitude.IsPresent())
            profile.ScreenAmplitude(GetProfileAmplitudeThreshold(o, firstPass));
        if ((firstPass ? o.PRCorScreenEnable : o.SecondBandPRCorScreenEnable) && profile.m_correlation.IsPresent()) {
            // An ensemble the instrument already screened at this level or
            // above is left as it is.
            CFixedLeader leader(first);
            ens >> leader;
            const BYTE t = GetProfileCorrelationThreshold(o, firstPass);
            if (leader.GetLowCorrThreshold() < t) {
                profile.ScreenCorrelation(t);
                leader.SetLowCorrThreshold(t);
            }
        }
    }
}

// Call this once per ensemble: the scaling works on the stored values, so a second call with a
// factor of 1.02 would scale by 1.0404 in all. A null nav appends no block.
void CScreenAdcp::ScreenEnsemble(CEns& ens, const COptions& o, const NavBlock* nav)
{
    const CEnsLayout layout(ens);
    // The turned-off beam is marked before the scaling, which leaves bad values as they are.
    MarkBeamBad(ens, o.TurnedOffBeam);
    if (o.EnableVelocityScaling)
        ScaleProfileVelocities(ens, false, o.VelocityScaleFactorForProfileAndWTVelocities);
    if (o.SecondBandEnableVelocityScaling)
        ScaleProfileVelocities(ens, true, o.SecondBandVelocityScaleFactorForProfileVelocities);
    // The bottom velocities have a factor of their own, while the reference layer, being water,
    // takes the factor of the profile.
    if (o.EnableVelocityScaling)
        ScaleBottomTrack(ens, o.VelocityScaleFactorForBTVelocities, o.VelocityScaleFactorForProfileAndWTVelocities);
    if (nav)
        AppendNavBlock(ens, *nav);
    ApplyThresholds(ens, o);
}

// --- The thread ---

CScreenAdcp::CScreenAdcp() = default;

CScreenAdcp::~CScreenAdcp()
{
    m_enrReader.Close();
    m_nmsReader.Close();
    m_ensWriter.Close();
}

bool CScreenAdcp::Create(const std::string& name, HWND ownerWnd, CEvent* stopEvent, CEvent* doneEvent,
                         const CDeployFileName& deployName, CRunDocument* doc)
{
    m_pDoc = doc;
    SetOwnerDoc(doc);
    if (doc) {
        // Both flags are read once and fix the thread's path for the whole run, whereas the
        // screening options are fetched anew for each ensemble.
        m_bNavInUse = doc->IsNavigationNeeded();
        m_bReprocess = doc->IsReprocessing();
    }

    m_enrName = deployName;
    m_nmsName = deployName;
    m_ensName = deployName;
    m_enrName.SetExtension(LoadStringText(IDS_EXT_ENR));
    m_nmsName.SetExtension(LoadStringText(IDS_EXT_NMS));
    m_ensName.SetExtension(LoadStringText(IDS_EXT_ENS));
    // Reprocessing reads the collection's raw files and writes files that
    // carry the reprocess number.
    if (m_enrName.GetNamingType() == DEPLOY_NAME_REPROCESS)
        m_enrName.SetNamingType(DEPLOY_NAME_COLLECT);

    const UINT maxSize = doc ? doc->m_nMaxFileSize : 0;
    m_enrMode = {FOM_READ | FOM_BINARY, 0, maxSize};
    m_nmsMode = {FOM_READ | FOM_BINARY, 0, maxSize};
    m_ensMode = {FOM_WRITE | FOM_BINARY, 0, maxSize};
    // The raw files of a reprocessed collection are complete; the reader
    // ends where they end.
    m_enrReader.SetRecordingFinished(m_bReprocess);

    // Nothing of the object may be touched once the thread runs: it may
    // already have ended and deleted itself.
    if (!doc || !CSerialThread::Start(name, ownerWnd, stopEvent, doneEvent)) {
        AfxMessageBox(FormatText("Can't create thread (%s)!", name.c_str()), MB_OK);
        return false;
    }
    return true;
}

void CScreenAdcp::Run()
{
    // The stop is looked at only between steps, so a wait inside a step has to end at the stop
    // event too, or closing the file would be delayed.
    while (!IsStopRequested())
        Step();
    m_pDoc->CloseRecordWriter(m_ensWriter);
}

void CScreenAdcp::Step()
{
    switch (m_nState) {
    case SCREEN_ADCP_OPEN:
        OpenFiles();
        break;
    case SCREEN_ADCP_READ_ENSEMBLE:
        ReadEnsemble();
        break;
    case SCREEN_ADCP_READ_NAV:
        ReadNavigation();
        break;
    case SCREEN_ADCP_PAIR:
        PairStep();
        break;
    case SCREEN_ADCP_SCREEN:
        // Without navigation m_nav is never filled, so a null pointer is passed and no block is
        // appended.
        ScreenEnsemble(*m_enrReader.GetEns(), m_pDoc->GetOptions(), m_bNavInUse ? &m_nav : nullptr);
        m_nState = SCREEN_ADCP_WRITE;
        break;
    case SCREEN_ADCP_WRITE:
        WriteEnsemble();
        break;
    case SCREEN_ADCP_IDLE:
        // No step leads out of this state. Once the end of the data has been posted, the thread
        // just waits here to be stopped.
        WaitForStop(SCREEN_ADCP_IDLE_MS);
        break;
    default:
        m_nState = SCREEN_ADCP_PAIR;
        break;
    }
}

void CScreenAdcp::Post(UINT msg, WPARAM wParam)
{
    PostMessage(GetOwnerWnd(), msg, wParam, 0);
}

void CScreenAdcp::WaitForData(CEvent& event)
{
    // The wait ends at the stop, at new data or after the time limit. Which one it was does not
    // matter, since the caller's state is unchanged and the next step reads again.
    CEvent* events[] = {m_pStopEvent, &event};
    WaitForMultipleObjects(2, events, FALSE, SCREEN_ADCP_EVENT_WAIT_MS);
}

void CScreenAdcp::OpenFiles()
{
    // Each file has its own flag, so a retry does not reopen one that is already open. During
    // collection a failed open is retried silently; only reprocessing reports it.
    if (!m_bEnrOpen) {
        if (m_enrReader.OpenSequence(m_enrName, m_enrMode, true)) {
            m_enrReader.ClearState();
            m_bEnrOpen = true;
        } else if (m_bReprocess) {
            m_pDoc->WriteIoLog(LoadStringWithArgument(IDS_ERROR_OPENING_FILE, m_enrName.BuildFullPath()));
            Post(WM_ADCP_STATE, 6);
        }
    }
    if (m_bNavInUse && !m_bNmsOpen && m_nmsReader.OpenSequence(m_nmsName, m_nmsMode, true)) {
        m_nmsReader.ClearError();
        m_bNmsOpen = true;
    }
    if (!m_bEnrOpen || (m_bNavInUse && !m_bNmsOpen)) {
        WaitForStop(SCREEN_ADCP_OPEN_RETRY_MS);
        return;
    }
    m_nState = SCREEN_ADCP_PAIR;
}

void CScreenAdcp::ReadEnsemble()
{
    const int result = m_enrReader.GetNextEnsemble();
    if (result == ENS_IO_READY) {
        TakeEnsemble();
        return;
    }
    // During collection both results lead to a wait for more raw data. In reprocessing, running
    // out of data ends the run, while a checksum error only pauses before the next read.
    if (result == ENS_IO_CHECKSUM_ERROR || result == ENS_IO_NOTHING_TO_READ) {
        if (!m_bReprocess) {
            m_enrReader.ClearState();
            WaitForData(m_pDoc->m_evRawEnsReady);
        } else if (result == ENS_IO_NOTHING_TO_READ) {
            Post(WM_END_OF_DATA, END_OF_DATA_ARM);
            m_nState = SCREEN_ADCP_IDLE;
        } else {
            WaitForStop(SCREEN_ADCP_REREAD_MS);
        }
        return;
    }
    // Any other result is reported to the owner window. The state stays the same, so reading is
    // tried again after the pause.
    Post(WM_ADCP_STATE, 6);
    WaitForStop(SCREEN_ADCP_ERROR_PAUSE_MS);
}

void CScreenAdcp::TakeEnsemble()
{
    CEns& ens = *m_enrReader.GetEns();
    CVariableLeader first(TRUE);
    CVariableLeader second(FALSE);
    ens >> first >> second;
    for (CVariableLeader* v : {&first, &second}) {
        if (!v->IsPresent())
            continue;
        EnsembleClock clock = v->GetClock();
        // Brings both ways of counting years to two digits: 124 becomes 24, and 24 is left alone.
        if (clock.year >= YEAR_CENTURY) {
            clock.year = static_cast<BYTE>(clock.year - YEAR_CENTURY);
            v->SetClock(clock);
        }
        // The second set's number, when there is one, is the ensemble's.
        m_nEnsembleNumber = v->GetEnsembleNumber();
    }
    // An instrument that pings only its second set tells the cell count by
    // that set's leader. Without a fixed leader an ensemble cannot be told
    // from one of another configuration, and no later stage could use it.
    const CFixedLeader leader = FirstFixedLeader(ens);
    // Returning without changing the state drops the ensemble, and the next step reads another
    // one.
    if (!leader.IsPresent())
        return;
    // The first ensemble with a fixed leader sets the cell count for the run, and later ones with
    // a different count are dropped.
    if (m_nFirstCellCount == 0)
        m_nFirstCellCount = leader.GetBinCount();
    if (leader.GetBinCount() != m_nFirstCellCount)
        return;
    m_bHaveEnsemble = true;
    m_nState = SCREEN_ADCP_PAIR;
}

void CScreenAdcp::ReadNavigation()
{
    // Read before the record is looked for: a record written just before
    // the flag was set must still be found.
    const bool navEnded = m_pDoc->m_bNavInputEnded.load();
    if (m_nmsReader.ReadRecord()) {
        m_bHaveNav = true;
        m_nState = SCREEN_ADCP_PAIR;
        return;
    }
    // During collection an empty read means waiting for the next record. In reprocessing it means
    // the end only if the input had already ended before the read; otherwise the read is repeated
    // after a pause.
    if (!m_bReprocess) {
        m_nmsReader.ClearError();
        WaitForData(m_pDoc->m_evNavReady);
    } else if (navEnded) {
        Post(WM_END_OF_DATA, END_OF_DATA_ARM);
        m_nState = SCREEN_ADCP_IDLE;
    } else {
        WaitForStop(SCREEN_ADCP_REREAD_MS);
    }
}

void CScreenAdcp::PairStep()
{
    // Navigation is fetched first and the ensemble second. Each read returns to this state, so the
    // checks run again until both are in hand.
    if (m_bNavInUse && !m_bHaveNav) {
        m_nState = SCREEN_ADCP_READ_NAV;
        return;
    }
    if (!m_bHaveEnsemble) {
        m_nState = SCREEN_ADCP_READ_ENSEMBLE;
        return;
    }
    if (!m_bNavInUse) {
        m_bHaveEnsemble = false;
        m_nState = SCREEN_ADCP_SCREEN;
        return;
    }
    const CNavPairing::Step step =
        m_pairing.Pair(m_nEnsembleNumber, m_nmsReader.GetKvNav().GetNavBlock(), m_nav);
    // A record that was not taken stays in the reader and is offered to the next ensemble, so
    // nothing may be read from that file in between.
    if (step.recordTaken)
        m_bHaveNav = false;
    if (step.ensembleTaken) {
        m_bHaveEnsemble = false;
        m_nState = SCREEN_ADCP_SCREEN;
    } else {
        // The ensemble is kept in its reader while the next record is fetched and compared with
        // it. m_nav is not ready yet.
        m_nState = SCREEN_ADCP_READ_NAV;
    }
}

void CScreenAdcp::WriteEnsemble()
{
    CEns& ens = *m_enrReader.GetEns();
    // The steps before this one changed the ensemble's bytes, so the checksum has to be renewed
    // after the last of them and before the write.
    ens.update_checksum();
    if (m_ensWriter.OpenSequenceOnce(m_ensName, m_ensMode))
        m_ensWriter.WriteEnsemble(ens);
    // The report and the event follow even when the file did not open, so a failed open does not
    // hold up the loop.
    m_pDoc->ReportRecordWrite(m_ensWriter);
    m_pDoc->m_evEnsReady.SetEvent();
    if (m_bReprocess)
        WaitForStop(SCREEN_ADCP_REPROCESS_PAUSE_MS);
    m_nState = SCREEN_ADCP_PAIR;
}
