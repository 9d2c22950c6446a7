#pragma once
// Builds the bytes of an ensemble from a list of data types, with a correct
// offset table, origin mark and checksum, and loads them into a record the
// way a reader does.

#include "core/Ens.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace testsupport {

using Bytes = std::vector<BYTE>;

// A data type: its ID followed by its payload (the ID is written first).
struct DataType {
    WORD id = 0;
    Bytes payload;
    bool operator==(const DataType&) const = default;
};

// A data type of the given ID whose payload is `size - 2` bytes of a pattern
// that depends on the ID, so that two data types never look alike.
DataType PatternDataType(WORD id, int size);

class EnsembleBuilder {
public:
    EnsembleBuilder& Add(WORD id, Bytes payload);
    EnsembleBuilder& Add(const DataType& dt) { return Add(dt.id, dt.payload); }
    // Pads the ensemble with one filler data type so that N equals byteCount.
    EnsembleBuilder& PadToByteCount(int byteCount, WORD fillerId = 0x7E00);
    EnsembleBuilder& Spare(BYTE spare);
    // Writes a mark that does not match the derived one.
    EnsembleBuilder& MismatchedMark();

    Bytes Build() const;
    // Loads the bytes into a record as a reader does: allocate, copy, check
    // the mark, set the valid flag when the checksum agrees.
    void BuildInto(CEns& ens) const;

private:
    std::vector<DataType> m_types;
    BYTE m_spare = 0;
    bool m_mismatchMark = false;
    int m_padTo = 0;
    WORD m_fillerId = 0;
};

// Loads raw bytes into a record as a reader does (see BuildInto).
void LoadEnsemble(CEns& ens, std::span<const BYTE> bytes);
// The data types of an ensemble, in the order of its offset table, each up
// to the next one (the last up to the origin mark).
std::vector<DataType> DataTypesOf(const CEns& ens);

// Corruption helpers. They change the bytes and leave the checksum stale,
// except where the name says otherwise.
void CorruptByte(Bytes& bytes, size_t index);
void CorruptChecksum(Bytes& bytes);
void SetOffset(Bytes& bytes, int index, WORD offset);
void SetByteCount(Bytes& bytes, WORD byteCount);
void SetDataTypeCount(Bytes& bytes, BYTE count);
// Recomputes the trailing checksum over the current bytes.
void FixChecksum(Bytes& bytes);

WORD Checksum(std::span<const BYTE> bytes);

} // namespace testsupport
