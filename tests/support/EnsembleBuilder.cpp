/*
 * Assembles ensemble records byte by byte and offers helpers that damage them in a chosen place. A
 * record is a header with an offset table, the data types, a two-byte mark and a two-byte
 * checksum. Build works in that order, because the mark is derived from the bytes before it and
 * the checksum covers the mark. LoadEnsemble puts such bytes into a CEns, and DataTypesOf splits
 * one up again.
 */
#include "tests/support/EnsembleBuilder.h"

#include "platform/Endian.h"

#include <cstring>
#include <stdexcept>

namespace testsupport {

DataType PatternDataType(WORD id, int size)
{
    DataType dt;
    dt.id = id;
    // `size` includes the two ID bytes. For ID 0x0100 and size 4 the payload is 2, 9: 1 + 256 + 1
    // = 258 keeps its low byte 2, and each further byte adds 7.
    for (int i = 0; i < size - 2; ++i)
        dt.payload.push_back(static_cast<BYTE>((id >> 8) + id + 7 * i + 1));
    return dt;
}

EnsembleBuilder& EnsembleBuilder::Add(WORD id, Bytes payload)
{
    m_types.push_back({id, std::move(payload)});
    return *this;
}

EnsembleBuilder& EnsembleBuilder::PadToByteCount(int byteCount, WORD fillerId)
{
    m_padTo = byteCount;
    m_fillerId = fillerId;
    return *this;
}

EnsembleBuilder& EnsembleBuilder::Spare(BYTE spare)
{
    m_spare = spare;
    return *this;
}

EnsembleBuilder& EnsembleBuilder::MismatchedMark()
{
    m_mismatchMark = true;
    return *this;
}

Bytes EnsembleBuilder::Build() const
{
    std::vector<DataType> types = m_types;
    auto byteCountOf = [](const std::vector<DataType>& t) {
        // Six header bytes and two offset bytes per type; the checksum is not part of the byte
        // count.
        size_t n = 6 + 2 * t.size();
        for (const auto& dt : t)
            n += 2 + dt.payload.size();
        return n + 2; // origin mark
    };
    if (m_padTo > 0) {
        const size_t withFiller = byteCountOf(types) + 4; // offset entry + ID
        if (static_cast<size_t>(m_padTo) < withFiller)
            throw std::invalid_argument("byte count too small for the data types");
        // Padding an empty builder to 20 leaves 20 - 12 = 8 filler bytes.
        types.push_back({m_fillerId, Bytes(m_padTo - withFiller, 0x11)});
    }
    const size_t n = byteCountOf(types);
    Bytes out(n + 2, 0);
    out[0] = 0x7F;
    out[1] = 0x7F;
    put_le16(&out[2], static_cast<WORD>(n));
    out[4] = m_spare;
    out[5] = static_cast<BYTE>(types.size());
    size_t pos = 6 + 2 * types.size();
    for (size_t i = 0; i < types.size(); ++i) {
        put_le16(&out[6 + 2 * i], static_cast<WORD>(pos));
        put_le16(&out[pos], types[i].id);
        if (!types[i].payload.empty())
            std::memcpy(&out[pos + 2], types[i].payload.data(), types[i].payload.size());
        pos += 2 + types[i].payload.size();
    }
    // The mark is whatever the record derives from these bytes.
    CEns probe;
    BYTE* buf = probe.alloc_buffer(static_cast<WORD>(out.size()));
    std::memcpy(buf, out.data(), out.size());
    WORD mark = probe.derive_mark();
    if (m_mismatchMark)
        mark = static_cast<WORD>(mark ^ 0x0F0F);
    put_le16(&out[n - 2], mark);
    // Must come last, since any later change to the bytes would make the sum wrong.
    FixChecksum(out);
    return out;
}

void EnsembleBuilder::BuildInto(CEns& ens) const
{
    const Bytes bytes = Build();
    LoadEnsemble(ens, bytes);
}

void LoadEnsemble(CEns& ens, std::span<const BYTE> bytes)
{
    BYTE* buf = ens.alloc_buffer(static_cast<WORD>(bytes.size()));
    std::memcpy(buf, bytes.data(), bytes.size());
    ens.check_mark();
    ens.set_valid(ens.byte_sum() == ens.stored_checksum());
}

std::vector<DataType> DataTypesOf(const CEns& ens)
{
    std::vector<DataType> types;
    const BYTE* p = ens.buffer();
    // Leaves out the mark and the checksum, so the last type ends where the mark begins.
    const int end = ens.length() - 4;
    if (!p || end < 6)
        return types;
    const int n = p[5];
    for (int i = 0; i < n && 8 + 2 * i <= end; ++i) {
        const int at = get_le16(p + 6 + 2 * i);
        // A type has no length of its own; it reaches to the next offset. Offsets that run
        // backwards or past the end stop the walk, keeping the types found so far.
        const int next = i + 1 < n ? get_le16(p + 8 + 2 * i) : end;
        if (at + 2 > next || next > end)
            break;
        types.push_back({get_le16(p + at), Bytes(p + at + 2, p + next)});
    }
    return types;
}

WORD Checksum(std::span<const BYTE> bytes)
{
    unsigned sum = 0;
    // The last two bytes are the stored sum and are not added.
    for (size_t i = 0; i + 2 < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<WORD>(sum);
}

void FixChecksum(Bytes& bytes)
{
    put_le16(&bytes[bytes.size() - 2], Checksum(bytes));
}

void CorruptByte(Bytes& bytes, size_t index)
{
    // XOR with a nonzero value always changes the byte, and a second call restores it.
    bytes.at(index) ^= 0x5A;
}

void CorruptChecksum(Bytes& bytes)
{
    bytes[bytes.size() - 1] ^= 0xFF;
}

void SetOffset(Bytes& bytes, int index, WORD offset)
{
    put_le16(&bytes.at(6 + 2 * index), offset);
}

void SetByteCount(Bytes& bytes, WORD byteCount)
{
    put_le16(&bytes.at(2), byteCount);
}

void SetDataTypeCount(Bytes& bytes, BYTE count)
{
    bytes.at(5) = count;
}

} // namespace testsupport
