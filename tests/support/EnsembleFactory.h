#pragma once
// Valid ensembles with the real layouts of the fixed and variable leaders,
// the profile data types, the bottom track, the vertical beam and the
// navigation block, for tests of every stage. Options choose what the
// ensemble carries; setters change single fields and cells before it is
// built. The factory writes bytes itself, never through the accessors.

#include "core/NavBlock.h"
#include "core/VariableLeader.h"
#include "tests/support/EnsembleBuilder.h"

#include <vector>

namespace testsupport {

constexpr int FIXED_LEADER_SIZE = 59;
constexpr int VARIABLE_LEADER_SIZE = 65;
constexpr int BOTTOM_TRACK_LONG_SIZE = 85;
constexpr int BOTTOM_TRACK_SHORT_SIZE = 80;
constexpr int VB_LEADER_SIZE = 16;
constexpr int VERTICAL_RANGE_SIZE = 10;

struct EnsembleOptions {
    int bins = 30;
    BYTE beams = 4;
    // Fixed-leader coordinate byte (offset 25): 0x00 beam, 0x18 earth.
    BYTE coordTransform = 0x00;
    BYTE profilingMode = 1; // broad band
    BYTE cpuVersion = 50;
    // Frequency code 2 (307200 Hz), beam-angle code 2 (30 degrees).
    WORD systemConfig = 0x0202;
    WORD binLength = 400;    // cm
    WORD blankDistance = 176;
    WORD bin1Distance = 600;
    WORD pulseLength = 400;
    WORD transmitLag = 100;
    bool percentGood = true;
    bool status = false;

    // A second profile set with its own leaders and the same kinds of
    // profile data types, narrow band (profiling mode 10) unless told.
    bool secondSet = false;
    int secondSetBins = 20;
    BYTE secondSetProfilingMode = 10;
    // False: only the second set, as an instrument that pings only its
    // second set sends it (secondSet is implied).
    bool firstSet = true;

    bool bottomTrack = true;
    int bottomTrackSize = BOTTOM_TRACK_LONG_SIZE; // 80 or less: short form

    bool verticalBeam = false; // leader 0x0F01 and data types 0x0A00-0x0D00
    int verticalBeamCells = 20;
    bool verticalRange = false;

    bool navBlock = false;

    DWORD ensembleNumber = 1;
    // 2024-03-05 12:00:00.00 local time.
    EnsembleClock clock = {24, 3, 5, 12, 0, 0, 0};
};

// The values a fresh ensemble holds, so that tests can predict them.
SHORT DefaultVelocity(int bin, int beam);
BYTE DefaultCorrelation(int bin, int beam);
BYTE DefaultAmplitude(int bin, int beam);
constexpr BYTE DEFAULT_PERCENT_GOOD = 100;
// A zeroed block with its ID and the primary source mask.
NavBlock DefaultNavBlock();
// Degrees per count of a fix's latitude or longitude.
constexpr double NAV_FIX_DEGREES = 180.0 / 2147483648.0;
// The default block with its first and last fix at (latitude, longitude)
// degrees, both marked valid as the navigation stage marks a fix.
NavBlock FixNavBlock(double latitude, double longitude);

class EnsembleFactory {
public:
    explicit EnsembleFactory(const EnsembleOptions& options = {});

    const EnsembleOptions& Options() const { return m_options; }

    bool Has(WORD id) const;
    // The bytes of a data type after its ID (offset 2 of the data type is
    // index 0). Throws for an absent data type.
    Bytes& Payload(WORD id);
    EnsembleFactory& Add(WORD id, Bytes payload);
    EnsembleFactory& Remove(WORD id);
    // Cuts or pads (with zeros) a data type to `size` bytes including its ID.
    EnsembleFactory& Resize(WORD id, int size);

    // Fields of any data type by their offset from its first byte.
    EnsembleFactory& SetByte(WORD id, int offset, BYTE value);
    EnsembleFactory& SetWord(WORD id, int offset, WORD value);
    EnsembleFactory& SetLong(WORD id, int offset, DWORD value);

    // Profile cells of the first set (set 0) or the second (set 1).
    EnsembleFactory& Velocity(int bin, int beam, SHORT mmPerSecond, int set = 0);
    EnsembleFactory& Correlation(int bin, int beam, BYTE value, int set = 0);
    EnsembleFactory& Amplitude(int bin, int beam, BYTE value, int set = 0);
    EnsembleFactory& PercentGood(int bin, int beam, BYTE value, int set = 0);
    EnsembleFactory& Status(int bin, int beam, BYTE value, int set = 0);
    // Every velocity of a bin.
    EnsembleFactory& BinVelocities(int bin, SHORT v1, SHORT v2, SHORT v3, SHORT v4, int set = 0);

    // Bottom track per beam; a range also writes the high byte in the long form.
    EnsembleFactory& BottomRange(int beam, DWORD cm);
    EnsembleFactory& BottomVelocity(int beam, SHORT mmPerSecond);
    EnsembleFactory& BottomCorrelation(int beam, BYTE value);
    EnsembleFactory& BottomAmplitude(int beam, BYTE value);
    EnsembleFactory& RefLayerVelocity(int beam, SHORT mmPerSecond);
    EnsembleFactory& RefLayerCorrelation(int beam, BYTE value);
    EnsembleFactory& RefLayerIntensity(int beam, BYTE value);

    EnsembleFactory& VerticalVelocity(int cell, SHORT mmPerSecond);
    EnsembleFactory& VerticalAmplitude(int cell, BYTE value);

    EnsembleFactory& Clock(const EnsembleClock& clock, int set = 0);
    EnsembleFactory& EnsembleNumber(DWORD number, int set = 0);
    // Adds the block when the options did not ask for one.
    EnsembleFactory& Nav(const NavBlock& block);

    EnsembleBuilder Builder() const;
    Bytes Build() const;
    void BuildInto(CEns& ens) const;

private:
    DataType& Find(WORD id);
    const DataType* FindConst(WORD id) const;
    EnsembleFactory& ProfileByte(WORD baseId, int bin, int beam, BYTE value, int set);

    EnsembleOptions m_options;
    std::vector<DataType> m_types;
};

// A valid ensemble with the given options, loaded as a reader does.
void TypicalEnsemble(CEns& ens, const EnsembleOptions& options = {});

// Data types (DataTypesOf) with those of the first profile set under the IDs
// of the second: what an ensemble of one set holds when the instrument
// sends that set as its second.
std::vector<DataType> AsSecondSet(std::vector<DataType> types);

} // namespace testsupport
