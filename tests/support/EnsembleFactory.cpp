/*
 * Builds synthetic ensembles for tests by keeping a list of data types, each an ID plus the bytes
 * after it. The constructor fills that list from the options, setters patch bytes in place, and
 * Builder copies the list into an EnsembleBuilder that produces the bytes or loads a record.
 * Offsets given to setters count from the ID, so Field subtracts 2 and is the one place where
 * bounds are checked. Data types keep the order in which they were added, and a setter for an
 * absent one throws.
 */
#include "tests/support/EnsembleFactory.h"

#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int BEAMS = 4;

// Fields are written by their offset from the data type's first byte (its
// ID), so payload index = offset - 2. A field past the payload throws.
BYTE* Field(Bytes& payload, int offset, int width)
{
    // The first test must come first: with offset at least 2 the sum below cannot go negative
    // before the cast to size_t. A 59-byte data type has 57 payload bytes, so a word at offset 57
    // ends at 55 + 2 = 57 and fits, while one at 58 throws.
    if (offset < 2 || static_cast<size_t>(offset - 2 + width) > payload.size())
        throw std::out_of_range("field outside the data type");
    return &payload[offset - 2];
}

void PutByte(Bytes& payload, int offset, BYTE v)
{
    *Field(payload, offset, 1) = v;
}

void PutWord(Bytes& payload, int offset, WORD v)
{
    put_le16(Field(payload, offset, 2), v);
}

void PutLong(Bytes& payload, int offset, DWORD v)
{
    put_le32(Field(payload, offset, 4), v);
}

// The bin count and mode are parameters rather than read from the options, because the second set
// has its own. Offsets not written here stay zero. The count is stored in one byte, so it must not
// exceed 255.
Bytes FixedLeader(const EnsembleOptions& o, int bins, BYTE mode)
{
    Bytes p(FIXED_LEADER_SIZE - 2, 0);
    PutByte(p, 2, o.cpuVersion);
    PutByte(p, 3, 30); // firmware revision
    PutWord(p, 4, o.systemConfig);
    PutByte(p, 8, o.beams);
    PutByte(p, 9, static_cast<BYTE>(bins));
    PutWord(p, 10, 1); // pings per ensemble
    PutWord(p, 12, o.binLength);
    PutWord(p, 14, o.blankDistance);
    PutByte(p, 16, mode);
    PutByte(p, 17, 64); // low-correlation threshold
    PutByte(p, 18, 1);  // code repeats
    PutByte(p, 19, 0);  // percent-good minimum
    PutWord(p, 20, 2000);
    PutByte(p, 22, 0); // time per ping: 00:01.00
    PutByte(p, 23, 1);
    PutByte(p, 24, 0);
    PutByte(p, 25, o.coordTransform);
    PutWord(p, 32, o.bin1Distance);
    PutWord(p, 34, o.pulseLength);
    PutByte(p, 38, 50); // false-target threshold
    PutWord(p, 40, o.transmitLag);
    return p;
}

// The ensemble number is split: the low 16 bits go to offset 2 and bits 16 to 23 to offset 11.
// Number 0x012345 gives the word 0x2345 and the byte 0x01; higher bits are dropped.
Bytes VariableLeader(const EnsembleOptions& o)
{
    Bytes p(VARIABLE_LEADER_SIZE - 2, 0);
    PutWord(p, 2, static_cast<WORD>(o.ensembleNumber & 0xFFFF));
    PutByte(p, 4, o.clock.year);
    PutByte(p, 5, o.clock.month);
    PutByte(p, 6, o.clock.day);
    PutByte(p, 7, o.clock.hour);
    PutByte(p, 8, o.clock.minute);
    PutByte(p, 9, o.clock.second);
    PutByte(p, 10, o.clock.hundredths);
    PutByte(p, 11, static_cast<BYTE>((o.ensembleNumber >> 16) & 0xFF));
    PutWord(p, 14, 1500); // speed of sound, m/s
    PutWord(p, 16, 40);   // transducer depth, dm
    PutWord(p, 18, 9000); // heading 90.00
    PutWord(p, 20, static_cast<WORD>(static_cast<SHORT>(150)));  // pitch 1.50
    // The cast keeps the two's complement bits, so -250 is stored as 0xFF06.
    PutWord(p, 22, static_cast<WORD>(static_cast<SHORT>(-250))); // roll -2.50
    PutWord(p, 24, 35);   // salinity
    PutWord(p, 26, 1250); // temperature 12.50 C
    return p;
}

// Cells are stored bin by bin, four words to a bin. Bin 2, beam 1 sits at payload index 8 * 2 + 2
// * 1 = 18 and holds 202. Zero bins give an empty payload.
Bytes Velocities(int bins)
{
    Bytes p(8 * bins, 0);
    for (int b = 0; b < bins; ++b)
        for (int k = 0; k < BEAMS; ++k)
            put_le16(&p[8 * b + 2 * k], static_cast<WORD>(DefaultVelocity(b, k)));
    return p;
}

// Same bin-by-bin layout as Velocities with one byte per cell, so bin 2, beam 1 is at index 9. The
// value comes from a callable taking (bin, beam), which lets the profile data types share this
// code.
template <typename F>
Bytes ByteCells(int bins, F value)
{
    Bytes p(4 * bins, 0);
    for (int b = 0; b < bins; ++b)
        for (int k = 0; k < BEAMS; ++k)
            p[4 * b + k] = value(b, k);
    return p;
}

// Writes just the fields that lie wholly inside the requested size, since PutByte and PutWord
// would throw for the rest. With size 34 the bytes at 32 and 33 are written for beams 0 and 1, and
// those for beams 2 and 3 are skipped. A size below 2 gives an empty payload.
Bytes BottomTrack(int size)
{
    Bytes p(std::max(size, 2) - 2, 0);
    auto fits = [&](int offset, int width) { return offset + width <= size; };
    if (fits(2, 2))
        PutWord(p, 2, 1);
    if (fits(10, 2))
        PutWord(p, 10, 1000);
    for (int k = 0; k < BEAMS; ++k) {
        if (fits(16 + 2 * k, 2))
            PutWord(p, 16 + 2 * k, static_cast<WORD>(2000 + 10 * k)); // cm
        // Velocities differ by beam, 100 to 400 here and -50 to -200 at offset 50, so a test can
        // notice swapped beams or swapped fields.
        if (fits(24 + 2 * k, 2))
            PutWord(p, 24 + 2 * k, static_cast<WORD>(static_cast<SHORT>(100 * (k + 1))));
        if (fits(32 + k, 1))
            PutByte(p, 32 + k, 200);
        if (fits(36 + k, 1))
            PutByte(p, 36 + k, 80);
        if (fits(40 + k, 1))
            PutByte(p, 40 + k, 100);
        if (fits(50 + 2 * k, 2))
            PutWord(p, 50 + 2 * k, static_cast<WORD>(static_cast<SHORT>(-50 * (k + 1))));
        if (fits(58 + k, 1))
            PutByte(p, 58 + k, 150);
        if (fits(62 + k, 1))
            PutByte(p, 62 + k, 90);
        if (fits(66 + k, 1))
            PutByte(p, 66 + k, 100);
    }
    return p;
}

} // namespace

// Bin 3 of beam 1 gives 203. Values are distinct across beams for up to 100 bins; bin 100 of beam
// 0 equals bin 0 of beam 1.
SHORT DefaultVelocity(int bin, int beam)
{
    return static_cast<SHORT>(100 * (beam + 1) + bin);
}

// Repeats every 8 bins and stays within 120 to 130 for beams 0 to 3.
BYTE DefaultCorrelation(int bin, int beam)
{
    return static_cast<BYTE>(120 + beam + (bin % 8));
}

// Falls by one per bin and starts again after 100 bins, which keeps it between 61 and 163 for
// beams 0 to 3 however many bins there are.
BYTE DefaultAmplitude(int bin, int beam)
{
    return static_cast<BYTE>(160 - (bin % 100) + beam);
}

NavBlock DefaultNavBlock()
{
    NavBlock b;
    b.id = DT_NAV_BLOCK;
    b.sourceMask = NAV_MASK_PRIMARY;
    return b;
}

NavBlock FixNavBlock(double latitude, double longitude)
{
    NavBlock b = DefaultNavBlock();
    // Converts degrees to the nearest count, so 45 degrees becomes 536870912. Keep degrees below
    // 180: its count, 2147483648, is one more than a signed 32-bit value holds.
    const auto counts = [](double degrees) { return static_cast<LONG>(std::lround(degrees / NAV_FIX_DEGREES)); };
    b.firstLatitude = b.lastLatitude = counts(latitude);
    b.firstLongitude = b.lastLongitude = counts(longitude);
    b.validity = NAV_VALID_ANY | NAV_VALID_FIRST_FIX | NAV_VALID_LAST_FIX;
    return b;
}

// Adds the data types in a fixed order: the fixed leaders of all sets, then for each set its
// variable leader and profile data, then the bottom track, vertical beam, range and navigation
// block. Builder keeps this order, so changing it changes the ensembles tests see.
EnsembleFactory::EnsembleFactory(const EnsembleOptions& o) : m_options(o)
{
    struct Set {
        WORD offset;
        int bins;
        BYTE mode;
    };
    std::vector<Set> sets;
    if (o.firstSet)
        sets.push_back({0, o.bins, o.profilingMode});
    // Dropping the first set forces the second in, so there is at least one set whatever the
    // options say.
    if (o.secondSet || !o.firstSet)
        sets.push_back({1, o.secondSetBins, o.secondSetProfilingMode});
    // A set's data types use the base ID plus its offset, 0 for the first set and 1 for the
    // second.
    for (const Set& s : sets)
        Add(static_cast<WORD>(DT_FIXED_LEADER + s.offset), FixedLeader(o, s.bins, s.mode));
    for (const Set& s : sets) {
        Add(static_cast<WORD>(DT_VARIABLE_LEADER + s.offset), VariableLeader(o));
        Add(static_cast<WORD>(DT_VELOCITY + s.offset), Velocities(s.bins));
        Add(static_cast<WORD>(DT_CORRELATION + s.offset), ByteCells(s.bins, DefaultCorrelation));
        Add(static_cast<WORD>(DT_AMPLITUDE + s.offset), ByteCells(s.bins, DefaultAmplitude));
        if (o.percentGood)
            Add(static_cast<WORD>(DT_PERCENT_GOOD + s.offset),
                ByteCells(s.bins, [](int, int) { return DEFAULT_PERCENT_GOOD; }));
        if (o.status)
            Add(static_cast<WORD>(DT_STATUS + s.offset), ByteCells(s.bins, [](int, int) { return BYTE{0}; }));
    }
    if (o.bottomTrack)
        Add(DT_BOTTOM_TRACK, BottomTrack(o.bottomTrackSize));
    if (o.verticalBeam) {
        const int cells = o.verticalBeamCells;
        Bytes leader(VB_LEADER_SIZE - 2, 0);
        PutWord(leader, 2, static_cast<WORD>(cells));
        PutWord(leader, 4, 1);
        PutWord(leader, 6, 100);  // cell size, cm
        PutWord(leader, 8, 300);  // first cell, cm
        PutWord(leader, 12, 100); // pulse length, cm
        Add(DT_VB_LEADER, leader);
        // The vertical beam has one value per cell, not four, so cell c is at payload index 2 * c
        // here and at index c in the byte data types below.
        Bytes vel(2 * cells, 0);
        for (int c = 0; c < cells; ++c)
            put_le16(&vel[2 * c], static_cast<WORD>(10 + c));
        Add(DT_VB_VELOCITY, vel);
        Bytes corr(cells), amp(cells), pg(cells, DEFAULT_PERCENT_GOOD);
        for (int c = 0; c < cells; ++c) {
            // The remainders keep the bytes in range for any cell count: correlation runs from 110
            // to 159 and amplitude from 200 down to 51.
            corr[c] = static_cast<BYTE>(110 + c % 50);
            amp[c] = static_cast<BYTE>(200 - c % 150);
        }
        Add(DT_VB_CORRELATION, corr);
        Add(DT_VB_AMPLITUDE, amp);
        Add(DT_VB_PERCENT_GOOD, pg);
    }
    if (o.verticalRange) {
        Bytes range(VERTICAL_RANGE_SIZE - 2, 0);
        PutLong(range, 4, 25000); // mm
        PutByte(range, 8, 0x01);
        Add(DT_VERTICAL_RANGE, range);
    }
    if (o.navBlock)
        Nav(DefaultNavBlock());
}

// Returns the first match. Add does not refuse a repeated ID, so a later duplicate is built into
// the ensemble but cannot be reached through the setters.
const DataType* EnsembleFactory::FindConst(WORD id) const
{
    for (const DataType& dt : m_types)
        if (dt.id == id)
            return &dt;
    return nullptr;
}

// The reference points into m_types, so it must not be kept across Add, Remove or Nav, which can
// move or erase elements.
DataType& EnsembleFactory::Find(WORD id)
{
    for (DataType& dt : m_types)
        if (dt.id == id)
            return dt;
    throw std::invalid_argument("the ensemble has no such data type");
}

bool EnsembleFactory::Has(WORD id) const
{
    return FindConst(id) != nullptr;
}

Bytes& EnsembleFactory::Payload(WORD id)
{
    return Find(id).payload;
}

EnsembleFactory& EnsembleFactory::Add(WORD id, Bytes payload)
{
    m_types.push_back({id, std::move(payload)});
    return *this;
}

// Erases all data types with this ID, duplicates included; an absent ID is no error, unlike in the
// setters.
EnsembleFactory& EnsembleFactory::Remove(WORD id)
{
    std::erase_if(m_types, [id](const DataType& dt) { return dt.id == id; });
    return *this;
}

// The size counts the two ID bytes, so 80 leaves a payload of 78, and 2 or less leaves it empty.
// The ID itself always stays.
EnsembleFactory& EnsembleFactory::Resize(WORD id, int size)
{
    Find(id).payload.resize(std::max(size, 2) - 2, 0);
    return *this;
}

EnsembleFactory& EnsembleFactory::SetByte(WORD id, int offset, BYTE value)
{
    PutByte(Payload(id), offset, value);
    return *this;
}

EnsembleFactory& EnsembleFactory::SetWord(WORD id, int offset, WORD value)
{
    PutWord(Payload(id), offset, value);
    return *this;
}

EnsembleFactory& EnsembleFactory::SetLong(WORD id, int offset, DWORD value)
{
    PutLong(Payload(id), offset, value);
    return *this;
}

// Bin 3, beam 2 is at offset 2 + 24 + 4 = 30. Only the end of the payload is checked, so beam 4 of
// bin 0 would silently land on beam 0 of bin 1.
EnsembleFactory& EnsembleFactory::Velocity(int bin, int beam, SHORT v, int set)
{
    return SetWord(static_cast<WORD>(DT_VELOCITY + set), 2 + 8 * bin + 2 * beam, static_cast<WORD>(v));
}

EnsembleFactory& EnsembleFactory::BinVelocities(int bin, SHORT v1, SHORT v2, SHORT v3, SHORT v4, int set)
{
    return Velocity(bin, 0, v1, set).Velocity(bin, 1, v2, set).Velocity(bin, 2, v3, set).Velocity(bin, 3, v4, set);
}

// One byte per cell, so bin 3, beam 2 is at offset 2 + 12 + 2 = 16. The set number is added to the
// base ID, which must be that of the first set.
EnsembleFactory& EnsembleFactory::ProfileByte(WORD baseId, int bin, int beam, BYTE value, int set)
{
    return SetByte(static_cast<WORD>(baseId + set), 2 + 4 * bin + beam, value);
}

EnsembleFactory& EnsembleFactory::Correlation(int bin, int beam, BYTE value, int set)
{
    return ProfileByte(DT_CORRELATION, bin, beam, value, set);
}

EnsembleFactory& EnsembleFactory::Amplitude(int bin, int beam, BYTE value, int set)
{
    return ProfileByte(DT_AMPLITUDE, bin, beam, value, set);
}

EnsembleFactory& EnsembleFactory::PercentGood(int bin, int beam, BYTE value, int set)
{
    return ProfileByte(DT_PERCENT_GOOD, bin, beam, value, set);
}

EnsembleFactory& EnsembleFactory::Status(int bin, int beam, BYTE value, int set)
{
    return ProfileByte(DT_STATUS, bin, beam, value, set);
}

EnsembleFactory& EnsembleFactory::BottomRange(int beam, DWORD cm)
{
    SetWord(DT_BOTTOM_TRACK, 16 + 2 * beam, static_cast<WORD>(cm & 0xFFFF));
    // The payload lacks the ID, hence the + 2. A size above 80 has room for all four high bytes at
    // 77 to 80. A range of 70000 cm is stored as 4464 plus high byte 1; in the short form just the
    // 4464 remains.
    if (Payload(DT_BOTTOM_TRACK).size() + 2 > static_cast<size_t>(BOTTOM_TRACK_SHORT_SIZE))
        SetByte(DT_BOTTOM_TRACK, 77 + beam, static_cast<BYTE>((cm >> 16) & 0xFF));
    return *this;
}

EnsembleFactory& EnsembleFactory::BottomVelocity(int beam, SHORT v)
{
    return SetWord(DT_BOTTOM_TRACK, 24 + 2 * beam, static_cast<WORD>(v));
}

EnsembleFactory& EnsembleFactory::BottomCorrelation(int beam, BYTE value)
{
    return SetByte(DT_BOTTOM_TRACK, 32 + beam, value);
}

EnsembleFactory& EnsembleFactory::BottomAmplitude(int beam, BYTE value)
{
    return SetByte(DT_BOTTOM_TRACK, 36 + beam, value);
}

EnsembleFactory& EnsembleFactory::RefLayerVelocity(int beam, SHORT v)
{
    return SetWord(DT_BOTTOM_TRACK, 50 + 2 * beam, static_cast<WORD>(v));
}

EnsembleFactory& EnsembleFactory::RefLayerCorrelation(int beam, BYTE value)
{
    return SetByte(DT_BOTTOM_TRACK, 58 + beam, value);
}

EnsembleFactory& EnsembleFactory::RefLayerIntensity(int beam, BYTE value)
{
    return SetByte(DT_BOTTOM_TRACK, 62 + beam, value);
}

EnsembleFactory& EnsembleFactory::VerticalVelocity(int cell, SHORT v)
{
    return SetWord(DT_VB_VELOCITY, 2 + 2 * cell, static_cast<WORD>(v));
}

EnsembleFactory& EnsembleFactory::VerticalAmplitude(int cell, BYTE value)
{
    return SetByte(DT_VB_AMPLITUDE, 2 + cell, value);
}

EnsembleFactory& EnsembleFactory::Clock(const EnsembleClock& c, int set)
{
    const WORD id = static_cast<WORD>(DT_VARIABLE_LEADER + set);
    SetByte(id, 4, c.year).SetByte(id, 5, c.month).SetByte(id, 6, c.day).SetByte(id, 7, c.hour);
    return SetByte(id, 8, c.minute).SetByte(id, 9, c.second).SetByte(id, 10, c.hundredths);
}

// Splits the number as VariableLeader does, keeping 24 bits. Each set has its own variable leader,
// so an ensemble with two sets needs a call for both.
EnsembleFactory& EnsembleFactory::EnsembleNumber(DWORD number, int set)
{
    const WORD id = static_cast<WORD>(DT_VARIABLE_LEADER + set);
    SetWord(id, 2, static_cast<WORD>(number & 0xFFFF));
    return SetByte(id, 11, static_cast<BYTE>((number >> 16) & 0xFF));
}

EnsembleFactory& EnsembleFactory::Nav(const NavBlock& block)
{
    BYTE bytes[NAV_BLOCK_SIZE];
    block.Write(bytes);
    // Skips the two ID bytes, since Add takes the ID apart from the payload. An existing block is
    // replaced where it stands, so the order of data types does not change.
    Bytes payload(bytes + 2, bytes + NAV_BLOCK_SIZE);
    if (Has(DT_NAV_BLOCK))
        Payload(DT_NAV_BLOCK) = std::move(payload);
    else
        Add(DT_NAV_BLOCK, std::move(payload));
    return *this;
}

// Returns a new builder with copies, so the factory can be changed and built again, and a caller
// can add padding or a spare byte without affecting it.
EnsembleBuilder EnsembleFactory::Builder() const
{
    EnsembleBuilder b;
    for (const DataType& dt : m_types)
        b.Add(dt);
    return b;
}

Bytes EnsembleFactory::Build() const
{
    return Builder().Build();
}

void EnsembleFactory::BuildInto(CEns& ens) const
{
    Builder().BuildInto(ens);
}

std::vector<DataType> AsSecondSet(std::vector<DataType> types)
{
    for (DataType& type : types)
        for (WORD id : {DT_FIXED_LEADER, DT_VARIABLE_LEADER, DT_VELOCITY, DT_CORRELATION, DT_AMPLITUDE,
                        DT_PERCENT_GOOD, DT_STATUS})
            if (type.id == id)
                type.id = static_cast<WORD>(id + 1);
    return types;
}

void TypicalEnsemble(CEns& ens, const EnsembleOptions& options)
{
    EnsembleFactory(options).BuildInto(ens);
}

} // namespace testsupport
