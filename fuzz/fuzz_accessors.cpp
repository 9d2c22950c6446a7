// Arbitrary bytes as an ensemble, read and edited through every data-type
// accessor: whatever the leaders and the offset table claim, no accessor may
// reach outside its data type, every data type found lies inside the record
// and is_valid agrees with the checksum rule, before and after the edits.

#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/KvNav.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "core/VerticalBeam.h"
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

volatile double g_sink;

void Exercise(CEns& ens, BOOL firstSet)
{
    CFixedLeader fl(firstSet);
    CVariableLeader vl(firstSet);
    ens >> fl >> vl;
    g_sink = fl.GetBeamAngle() + fl.GetFrequency() + fl.GetBinCount() + fl.GetTransmitLag();
    fl.SetCoordTransform(static_cast<BYTE>(fl.GetCoordTransform() | 0x18));
    g_sink = vl.GetEnsembleNumber() + vl.GetHeading() + vl.GetPitch() + vl.GetRollSpread();
    vl.SetHeading(vl.GetHeading() + 1.0);

    CProfile p(firstSet);
    ens >> p;
    SHORT beam[255];
    double column[255];
    for (int k = 0; k < 4; ++k) {
        p.m_velocity.GetBeam(k, beam, 255);
        p.m_amplitude.GetBeam(k, beam, 255);
        p.m_percentGood.GetBeam(k, beam, 255);
    }
    double bin[4];
    for (int b = 0; b < 256; ++b) {
        p.m_velocity.GetBin(b, bin);
        g_sink = p.m_correlation.GetValue(b, 3) + p.m_status.GetValue(b, 0);
    }
    p.m_vbVelocity.GetColumn(column, 255);
    p.m_vbAmplitude.GetColumn(column, 255);
    p.m_vbCorrelation.SetCell(254, 1.0);
    p.m_vbVelocity.SetCell(254, -1.0);
    p.ScreenCorrelation(64);
    p.ScreenAmplitude(30);
    p.ScreenFish(10);
    p.ScreenErrorVelocity(0.1);
    p.ScreenVerticalVelocity(0.1);
    p.m_velocity.SubtractReference(1, 2, 3, 4, 255);
    p.m_velocity.MarkBinBad(254);
    p.m_percentGood.ClearBin(254);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFF)
        return 0;
    CEns ens;
    BYTE* buf = ens.alloc_buffer(static_cast<WORD>(size));
    if (!buf)
        return 0;
    std::memcpy(buf, data, size);
    ens.set_valid(true);
    fuzzcheck::Require(ens.is_valid() == fuzzcheck::IsValidByRule(ens));
    fuzzcheck::RequireDataTypesInside(ens);

    Exercise(ens, TRUE);
    Exercise(ens, FALSE);

    CBottomTrack bt;
    ens >> bt;
    DWORD ranges[4];
    bt.GetRanges(ranges);
    bt.ScreenCorrelation(64);
    bt.ScreenRangeOutlier(50);
    bt.ScreenRefLayerFish(10);
    bt.ScreenErrorVelocity(0.1);
    bt.SetRange(3, 0x123456);

    CVerticalBeamLeader leader;
    CVerticalBeamRange range;
    ens >> leader >> range;
    g_sink = leader.GetCellCount() + leader.GetPulseLength() + range.GetRange() + range.GetStatus();
    leader.SetPingCount(2);
    range.SetRange(1);

    CKvNav nav;
    ens >> nav;
    double east, north;
    nav.GetDeltaPosVelocity(east, north);
    nav.GetSpeedDirMadeGood(east, north);
    nav.GetSpeedVelocity(east, north);
    nav.SetNavFlags(0xFFFF, 0x3FFE);
    nav.WriteToEnsemble(ens);
    fuzzcheck::RequireDataTypesInside(ens);
    fuzzcheck::Require(ens.is_valid() == fuzzcheck::IsValidByRule(ens));
    return 0;
}
