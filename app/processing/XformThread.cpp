/*
 * Runs a four-state loop on its own thread: open the input sequence, read an ensemble, transform
 * it in place, write it, then read again. Create prepares names, file modes and outputs before the
 * thread starts, and Run holds back until Create has finished with the object. For each ensemble,
 * the choice of heading and tilt sources comes first, because the angles written into the leaders
 * and those handed to CTransform both derive from it. The bound leaders and navigation block are
 * members shared by these steps, so BindEnsemble has to come before the selection methods and
 * again whenever data types were added.
 */
#include "app/processing/XformThread.h"

#include "core/Constants.h"
#include "core/NavBlock.h"
#include "core/Rounding.h"
#include "core/RunDocument.h"
#include "options/Options.h"
#include "platform/Endian.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/TextFormat.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr DWORD INPUT_RETRY_MS = 1000;
constexpr DWORD ENS_READY_WAIT_MS = 2000;
constexpr DWORD READ_ERROR_WAIT_MS = 300;

// Run handles STATE_WRITE in its default branch, so a state added here needs a case of its own or
// it would write.
enum RunState { STATE_OPEN_INPUT = 0, STATE_READ = 1, STATE_TRANSFORM = 2, STATE_WRITE = 3 };

// An angle option that does not hold a number counts as no correction.
double Finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Leaders hold angles as hundredths of a degree in 16 bits: 12.34 degrees becomes 1234, and the
// type ends at about 327.67 degrees either way.
SHORT Hundredths(double degrees)
{
    return RoundToShort(degrees * 100.0);
}

} // namespace

bool IsVesselHeadingSource(int code)
{
    // Relies on the numeric order of the source codes: a code placed between the two ends counts
    // as a vessel source unless it is excluded here by name.
    return code >= HEADING_HDT && code <= HEADING_CUSTOM && code != HEADING_PKVID_ADCP;
}

bool IsVesselTiltSource(int code)
{
    return code >= TILT_PKVID && code <= TILT_CUSTOM && code != TILT_FIXED && code != TILT_PKVID_ADCP;
}

bool AddsInstrumentHeadingBias(int code, BYTE cpuVersion)
{
    return code == HEADING_ADCP_COMPASS || (code == HEADING_GYRO && cpuVersion != GYRO_BIASED_CPU_VERSION);
}

CXformThread::CXformThread() = default;

CXformThread::~CXformThread()
{
    CloseAll();
}

void CXformThread::Attach(CRunDocument* doc)
{
    SetOwnerDoc(doc);
    // A new transform starts without remembered angles, so attaching again drops those kept from
    // earlier ensembles. It holds a reference to the document's options, which must therefore
    // outlive it.
    m_pTransform = doc ? std::make_unique<CTransform>(doc->GetOptions()) : nullptr;
}

const COptions& CXformThread::Options() const
{
    return GetOwnerDoc()->GetOptions();
}

std::uint64_t CXformThread::Create(const std::string& name, HWND notifyWnd, CEvent* stopEvent, CEvent* doneEvent,
                                   const CDeployFileName& deployName, CRunDocument* doc)
{
    try {
        const std::string cannotStart = FormatText("Can't create thread (%s)!", name.c_str());
        if (!doc)
            throw std::runtime_error(cannotStart);
        m_inName = deployName;
        m_inName.SetExtension(LoadStringText(IDS_EXT_ENS));
        m_outName = deployName;
        m_outName.SetExtension(LoadStringText(IDS_EXT_ENX));
        Attach(doc);
        // Set before Start, since the thread opens its files with these names and modes.
        m_inMode = {FOM_READ | FOM_BINARY, 0, doc->m_nMaxFileSize};
        m_outMode = {FOM_WRITE | FOM_BINARY, 0, doc->m_nMaxFileSize};
        OpenAsciiOutputs(name);
        if (!Start(name, notifyWnd, stopEvent, doneEvent))
            throw std::runtime_error(cannotStart);
        // Read before the event is set: from then on a stopped thread may delete this object, so
        // nothing after SetEvent may touch a member.
        const std::uint64_t handle = GetThreadHandle();
        m_evCreated.SetEvent();
        return handle;
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONSTOP);
        CloseAll();
        return 0;
    }
}

void CXformThread::OpenAsciiOutputs(const std::string& name)
{
    // For another stage m_pAscii stays null, which the other ASCII methods take as nothing to do.
    if (!IsAsciiOutputStage(Options(), ASCII_STAGE_XFORM))
        return;
    m_pAscii = std::make_unique<CAsciiStageOutput>(*GetOwnerDoc());
    m_pAscii->Start(name);
}

void CXformThread::RetryAsciiOutputs()
{
    if (m_pAscii)
        m_pAscii->Retry();
}

bool CXformThread::AsciiOutputPending() const
{
    return m_pAscii && m_pAscii->IsPending();
}

void CXformThread::CloseAsciiOutputs()
{
    if (m_pAscii)
        m_pAscii->Close();
}

void CXformThread::CloseAll()
{
    // Runs at the end of Run and again from the destructor; the open test and the reset pointer
    // leave the second call nothing to repeat for the input and the ASCII outputs.
    if (m_input.IsOpen())
        m_input.Close();
    CRunDocument::CloseRecordWriter(GetOwnerDoc(), m_output);
    CloseAsciiOutputs();
    m_pAscii.reset();
}

void CXformThread::Run()
{
    m_evCreated.Lock(INFINITE);
    CRunDocument* doc = GetOwnerDoc();
    CEvent* waits[2] = {m_pStopEvent, doc ? &doc->m_evEnsReady : nullptr};
    m_nState = STATE_OPEN_INPUT;
    // Each pass does one state, so a stop is noticed between reading, transforming and writing; an
    // ensemble not yet written by then does not reach ENX.
    while (doc && !IsStopRequested()) {
        RetryAsciiOutputs();
        switch (m_nState) {
        case STATE_OPEN_INPUT:
            if (m_input.OpenSequence(m_inName, m_inMode, true)) {
                m_input.ClearState();
                m_nState = STATE_READ;
            } else {
                WaitForStop(INPUT_RETRY_MS);
            }
            break;
        case STATE_READ:
            switch (m_input.GetNextEnsemble()) {
            case ENS_IO_READY:
                m_nState = STATE_TRANSFORM;
                break;
            case ENS_IO_CHECKSUM_ERROR:
                // The reader moved past the bad bytes: the next one may be whole.
                break;
            case ENS_IO_NOTHING_TO_READ:
                // Running out of data is normal while the input is still growing: the state is
                // cleared so that the next pass can read on from there.
                m_input.ClearState();
                // The stop event ends the wait too; an output still to be
                // opened shortens it to the next try.
                WaitForMultipleObjects(2, waits, FALSE,
                                       AsciiOutputPending() ? ASCII_OUTPUT_RETRY_MS : ENS_READY_WAIT_MS);
                break;
            default:
                // Other read results keep STATE_READ and try again after a pause, so that a
                // lasting error does not spin the loop.
                WaitForStop(READ_ERROR_WAIT_MS);
                break;
            }
            break;
        case STATE_TRANSFORM:
            TransformEnsemble(*m_input.GetEns());
            m_nState = STATE_WRITE;
            break;
        default:
            WriteTransformedEnsemble(*m_input.GetEns());
            // Both events are set whatever the write returned, so a waiting stage may wake without
            // finding a new ensemble.
            doc->m_evEnxReadyShort.SetEvent();
            doc->m_evEnxReadyLong.SetEvent();
            m_nState = STATE_READ;
            break;
        }
    }
    CloseAll();
}

bool CXformThread::WriteTransformedEnsemble(CEns& ens)
{
    // Without an open output the ensemble is not sent to the ASCII outputs either, whereas a
    // failed write further down does not hold them back.
    if (!m_output.OpenSequenceOnce(m_outName, m_outMode)) {
        GetOwnerDoc()->ReportRecordWrite(m_output);
        return false;
    }
    const bool written = m_output.WriteEnsemble(ens);
    GetOwnerDoc()->ReportRecordWrite(m_output);

    if (m_pAscii)
        m_pAscii->Output(ens);
    return written;
}

void CXformThread::BindEnsemble(CEns& ens)
{
    for (CFixedLeader& leader : m_fixed)
        ens >> leader;
    for (CVariableLeader& leader : m_variable)
        ens >> leader;
    ens >> m_nav;
}

void CXformThread::TransformEnsemble(CEns& ens)
{
    if (!m_pTransform)
        return;
    const COptions& o = Options();
    const CEnsLayout layout(ens);
    BindEnsemble(ens);
    // A set counts only with both its fixed and its variable leader; with neither set complete the
    // ensemble is left untouched.
    const bool broadBand = m_fixed[0].IsPresent() && m_variable[0].IsPresent();
    const bool narrowBand = m_fixed[1].IsPresent() && m_variable[1].IsPresent();
    if (!broadBand && !narrowBand)
        return;

    // Adding moves the ensemble's bytes: take both cell counts first.
    int cells[2];
    // -1 marks a set without a fixed leader, to tell it from a leader that reports zero cells.
    for (int set = 0; set < 2; ++set)
        cells[set] = m_fixed[set].IsPresent() ? m_fixed[set].GetBinCount() : -1;
    for (int set = 0; set < 2; ++set) {
        const WORD id = static_cast<WORD>(DT_PERCENT_GOOD + set);
        if (cells[set] < 0 || ens.find_data_type(id))
            continue;
        // Two bytes of identifier, then four zero bytes per cell, one per beam: 30 cells give 122
        // bytes.
        std::vector<BYTE> bytes(2 + 4 * static_cast<std::size_t>(cells[set]), 0);
        put_le16(bytes.data(), id);
        ens.add_data_type(bytes.data(), static_cast<WORD>(bytes.size()));
    }
    // The bindings made above may point at the old places of the data, so they are renewed before
    // the leaders are read or written.
    BindEnsemble(ens);

    // One leader with coordinate bits set is enough to stop here: transforming beam velocities
    // twice would spoil them.
    for (const CFixedLeader& leader : m_fixed)
        if (leader.IsPresent() && (leader.GetCoordTransform() & COORD_SYSTEM_MASK) != 0)
            return;

    SetupTransform(ens);
    m_pTransform->TransformSets(ens);

    // Both leaders receive the same byte, built from the second set's leader when there is one.
    // Bits are only added, so whatever else the byte held is kept.
    BYTE coord = (m_fixed[1].IsPresent() ? m_fixed[1] : m_fixed[0]).GetCoordTransform();
    if (o.BinMap)
        coord |= COORD_BINS_MAPPED;
    if (o.XformToEarth)
        coord |= COORD_EARTH;
    if (o.Allow3Beam)
        coord |= COORD_THREE_BEAM;
    coord |= COORD_TILTS_USED;
    for (CFixedLeader& leader : m_fixed)
        leader.SetCoordTransform(coord);
    // Comes last because the leaders and velocities have been changed in the ensemble's own bytes.
    ens.update_checksum();
}

void CXformThread::SetupTransform(CEns& ens)
{
    const COptions& o = Options();
    CRunDocument* doc = GetOwnerDoc();

    // The ensemble's own alignment applies (4500 means 45 degrees) unless a reprocessing run
    // overrides it; the override is also written back, so that the leaders state the value used.
    double ea = FirstFixedLeader().GetHeadingAlignment() / 100.0;
    if (doc->IsReprocessing() && o.EAOptionSource) {
        ea = Finite(o.AlignmentOffsetEA);
        for (CFixedLeader& leader : m_fixed)
            leader.SetHeadingAlignment(Hundredths(ea));
    }

    double ev = Finite(o.MagneticOffsetEV);
    double heading = 0.0;
    bool haveHeading = false;
    int headingCode = -1;
    // The magnetic offset follows the source: falling back to the backup swaps the offset as well
    // as the heading. A switched-off backup leaves headingCode at the primary's code and the
    // heading unavailable.
    if (!SelectHeading(FALSE, heading, haveHeading, headingCode)) {
        ev = Finite(o.BackupMagneticOffsetEV);
        SelectHeading(TRUE, heading, haveHeading, headingCode);
    }
    const double h = heading + ev;
    const CFixedLeader& first = FirstFixedLeader();
    // Has to be read before the loop below overwrites the same leader field.
    const double eb =
        AddsInstrumentHeadingBias(headingCode, first.GetCpuVersion()) ? first.GetHeadingBias() / 100.0 : 0.0;
    for (CFixedLeader& leader : m_fixed)
        leader.SetHeadingBias(Hundredths(eb + ev));

    double rotationHeading = 0.0;
    double leaderHeading = 0.0;
    if (haveHeading) {
        const bool vessel = IsVesselHeadingSource(headingCode);
        // The rotation needs the instrument's heading, the leader records the ship's, and they
        // differ by ea. With heading 90, ev 10 and ea 45, a vessel source gives 145 for the
        // rotation and 100 for the leader; an instrument source gives 100 and 55.
        rotationHeading = vessel ? h + ea : h;
        leaderHeading = vessel ? h : h - ea;
    }
    for (CVariableLeader& leader : m_variable) {
        leader.SetHeading(leaderHeading);
        leader.SetHeadingSpread(0);
    }

    double pitch = 0.0, roll = 0.0;
    bool havePitch = false, haveRoll = false;
    int tiltCode = -1;
    if (!SelectTilts(FALSE, pitch, roll, havePitch, haveRoll, tiltCode))
        SelectTilts(TRUE, pitch, roll, havePitch, haveRoll, tiltCode);
    double xformPitch = 0.0, xformRoll = 0.0, leaderPitch = 0.0, leaderRoll = 0.0;
    // The alignment rotation mixes pitch with roll, so neither can be converted alone; unless both
    // are available, zeros go into the leaders.
    if (havePitch && haveRoll) {
        const double ej = Finite(o.TiltAlignmentPitchCorr);
        const double ei = Finite(o.TiltAlignmentRollCorr);
        if (IsVesselTiltSource(tiltCode)) {
            // The corrections belong to the ship's frame: they come off before rotating into the
            // instrument's frame, and go on after rotating out of it below. With ea 0 and ej 1, a
            // vessel pitch of 3 gives 2 for the transformation, and an instrument pitch of 2 gives
            // 3 for the leader.
            VesselTiltsToInstrument(pitch - ej, roll - ei, ea, xformPitch, xformRoll);
            leaderPitch = pitch;
            leaderRoll = roll;
        } else {
            xformPitch = pitch;
            xformRoll = roll;
            InstrumentTiltsToVessel(pitch, roll, ea, leaderPitch, leaderRoll);
            leaderPitch += ej;
            leaderRoll += ei;
        }
    }
    for (CVariableLeader& leader : m_variable) {
        leader.SetPitch(leaderPitch);
        leader.SetRoll(leaderRoll);
        leader.SetPitchSpread(0);
        leader.SetRollSpread(0);
    }

    XformAngles angles;
    angles.pitch = xformPitch;
    angles.roll = xformRoll;
    angles.heading = rotationHeading;
    angles.pitchAvailable = havePitch;
    angles.rollAvailable = haveRoll;
    angles.headingAvailable = haveHeading;
    double matrix[16];
    const bool ownMatrix = doc->GetInstrumentMatrix(matrix);
    // The array is passed only when the document filled it; a null pointer selects the standard
    // matrix.
    m_pTransform->SetupTransform(ens, angles, ownMatrix ? matrix : nullptr);
}

bool CXformThread::NavItemFrom(BOOL backup, WORD validBit) const
{
    if (!m_nav.IsPresent())
        return false;
    const NavBlock& nav = m_nav.GetNavBlock();
    // A set source bit means the primary supplied the item, a clear one the backup. A valid item
    // therefore satisfies just one of the two requests.
    const bool fromPrimary = (nav.sourceMask & validBit) != 0;
    return (nav.validity & validBit) != 0 && fromPrimary == !backup;
}

bool CXformThread::SelectHeading(BOOL backup, double& heading, bool& available, int& code)
{
    const COptions& o = Options();
    heading = 0.0;
    available = false;
    // Nothing is left to try, so the search ends with no heading and the caller's code unchanged.
    if (backup && !o.EnableBackupHeadingSource)
        return true;
    code = backup ? o.BackupHeadingSource : o.HeadingSource;
    switch (code) {
    case HEADING_ADCP_COMPASS:
    case HEADING_GYRO:
        if (FirstVariableLeader().IsPresent()) {
            heading = FirstVariableLeader().GetHeading();
            available = true;
        }
        // Also true when no leader was there: a primary compass or gyro never falls back to the
        // backup.
        return true;
    case HEADING_FIXED:
        // The primary's fixed value serves the backup too.
        heading = o.ManualHeading;
        // A manual value that is not a number leaves the heading unavailable, and the caller then
        // ignores it.
        available = std::isfinite(heading);
        return true;
    default:
        // A navigation source without a valid item, or an unknown code, returns false for the
        // primary, so the backup is tried, and true for the backup, which ends the search.
        if (code < HEADING_ADCP_COMPASS || code > HEADING_CUSTOM || !NavItemFrom(backup, NAV_VALID_HEADING))
            return backup != FALSE;
        heading = BinaryAngleToDegrees(m_nav.GetNavBlock().heading);
        available = true;
        return true;
    }
}

bool CXformThread::SelectTilts(BOOL backup, double& pitch, double& roll, bool& pitchAvailable, bool& rollAvailable,
                               int& code)
{
    const COptions& o = Options();
    pitch = roll = 0.0;
    pitchAvailable = rollAvailable = false;
    if (backup && !o.EnableBackupTiltSource)
        return true;
    code = backup ? o.BackupTiltSource : o.TiltSource;
    const CVariableLeader& variable = FirstVariableLeader();
    switch (code) {
    case TILT_ADCP_SENSOR:
    case TILT_GYRO:
        if (variable.IsPresent()) {
            // The gyro's tilts stand without the instrument's sensor bits.
            const BYTE sensors = code == TILT_GYRO
                                     ? static_cast<BYTE>(SENSOR_PITCH_AVAILABLE | SENSOR_ROLL_AVAILABLE)
                                     : FirstFixedLeader().GetSensorsAvailable();
            // Each tilt has its own bit: a sensor byte of 0x08 gives pitch but no roll, and roll
            // then stays 0.
            pitchAvailable = (sensors & SENSOR_PITCH_AVAILABLE) != 0;
            rollAvailable = (sensors & SENSOR_ROLL_AVAILABLE) != 0;
            pitch = pitchAvailable ? variable.GetPitch() : 0.0;
            roll = rollAvailable ? variable.GetRoll() : 0.0;
        }
        return true;
    case TILT_FIXED:
        // As with the heading, the manual values serve primary and backup alike, but here one can
        // be usable without the other.
        pitch = o.ManualPitch;
        roll = o.ManualRoll;
        pitchAvailable = std::isfinite(pitch);
        rollAvailable = std::isfinite(roll);
        return true;
    default:
        if (code < TILT_ADCP_SENSOR || code > TILT_CUSTOM || !NavItemFrom(backup, NAV_VALID_TILTS))
            return backup != FALSE;
        pitch = SignedBinaryAngleToDegrees(m_nav.GetNavBlock().pitch);
        roll = SignedBinaryAngleToDegrees(m_nav.GetNavBlock().roll);
        // One validity bit covers both navigation tilts, so they become available together.
        pitchAvailable = rollAvailable = true;
        return true;
    }
}
