// Arbitrary bytes as an ensemble, read and edited through every data-type
// accessor: whatever the leaders and the offset table claim, no accessor may
// reach outside its data type, every data type found lies inside the record
// and is_valid agrees with the checksum rule, before and after the edits; a
// data type added, or one whose bytes are set, is then found with the bytes
// given.

#include "core/BottomTrack.h"
#include "core/FixedLeader.h"
#include "core/KvNav.h"
#include "core/Profile.h"
#include "core/VariableLeader.h"
#include "core/VerticalBeam.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Whether the byte count spans the record and the offset table names data
// types in order, each at least its ID long, all between the table and the
// origin mark.
bool IsOrdered(const CEns& ens)
{
    if (!ens.buffer() || ens.length() < fuzzformat::kHeaderSize)
        return false;
    const int n = ens.num_data_types();
    int previous = fuzzformat::kHeaderSize + 2 * n - 2;
    if (previous + 2 > ens.length() || get_le16(ens.buffer() + 2) != ens.length() - 2)
        return false;
    for (int i = 0; i < n; ++i) {
        const int offset = get_le16(ens.buffer() + fuzzformat::kHeaderSize + 2 * i);
        if (offset < previous + 2)
            return false;
        previous = offset;
    }
    return previous + 2 <= ens.length() - 4;
}

// A data type of an ID the record does not hold yet, its bytes taken from
// the input, is added after the others and named by the last offset; in a
// record whose byte count and table are in order it is the one found for
// its ID, with its size. The bytes set into the first data type found are
// then read where it lies, and in such a record the look-up finds them there.
void AddAndSet(CEns& ens, const std::uint8_t* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + std::min<std::size_t>(size, 300));
    if (bytes.size() < 2)
        bytes.resize(2);
    WORD id = 0x7E00;
    while (ens.find_data_type(id))
        ++id;
    put_le16(bytes.data(), id);
    const int before = ens.length();
    const bool ordered = IsOrdered(ens);
    ens.add_data_type(bytes.data(), static_cast<WORD>(bytes.size()));
    if (ens.length() != before) {
        fuzzcheck::Require(ens.length() == before + static_cast<int>(bytes.size()) + 2);
        // It lies where the mark was.
        const int at = before - 2;
        const BYTE* buffer = ens.buffer();
        fuzzcheck::Require(get_le16(buffer + fuzzformat::kHeaderSize + 2 * (ens.num_data_types() - 1)) == at);
        fuzzcheck::Require(std::memcmp(buffer + at, bytes.data(), bytes.size()) == 0);
        if (ordered)
            fuzzcheck::Require(ens.find_data_type(id) == buffer + at && ens.data_type_size(id) == bytes.size());
        unsigned sum = 0;
        for (int i = 0; i < ens.length() - 2; ++i)
            sum += buffer[i];
        fuzzcheck::Require(static_cast<WORD>(sum) == get_le16(buffer + ens.length() - 2));
    }

    for (const WORD existing : fuzzcheck::IdsOf(ens)) {
        if (!ens.find_data_type(existing))
            continue;
        const std::size_t n = ens.data_type_size(existing);
        std::vector<BYTE> given(n);
        for (std::size_t i = 0; i < n; ++i)
            given[i] = static_cast<BYTE>(size ? data[(i * 7) % size] ^ i : i);
        put_le16(given.data(), existing);
        WORD offset = 0;
        ens.find_data_type(existing, &offset);
        const bool inOrder = IsOrdered(ens);
        ens.set_data_type(existing, given.data(), static_cast<WORD>(n));
        fuzzcheck::Require(std::memcmp(ens.buffer() + offset, given.data(), n) == 0);
        // Where entries of the table overlap, the bytes set can change the ID
        // an earlier entry reads, and the look-up rightly finds that one.
        if (inOrder)
            fuzzcheck::Require(ens.find_data_type(existing) == ens.buffer() + offset);
        fuzzcheck::Require(ens.is_valid() == fuzzcheck::IsValidByRule(ens));
        break;
    }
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

    AddAndSet(ens, data, size);
    fuzzcheck::RequireDataTypesInside(ens);
    return 0;
}
