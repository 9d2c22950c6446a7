#pragma once
// Ensemble byte streams for the framing tests of the ADCP link and of the
// instrument tools' serial reader.

#include "tests/support/EnsembleBuilder.h"

#include <string>
#include <string_view>

namespace framingtest {

using testsupport::Bytes;

inline std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline Bytes Raw(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ensemble whose byte count is `byteCount`.
inline Bytes Ensemble(int byteCount)
{
    using testsupport::PatternDataType;
    return testsupport::EnsembleBuilder().Add(PatternDataType(0x0000, 20)).PadToByteCount(byteCount).Build();
}

inline Bytes SmallEnsemble()
{
    using testsupport::PatternDataType;
    return testsupport::EnsembleBuilder().Add(PatternDataType(0x0000, 24)).Add(PatternDataType(0x0080, 20)).Build();
}

// The smallest byte count the framing takes: no data types, two spare bytes.
inline Bytes TenByteEnsemble()
{
    Bytes bytes = {0x7F, 0x7F, 10, 0, 0, 0, 0x21, 0x43, 0x65, 0x07, 0, 0};
    testsupport::FixChecksum(bytes);
    return bytes;
}

inline Bytes Corrupted(Bytes bytes)
{
    testsupport::CorruptByte(bytes, bytes.size() / 2);
    return bytes;
}

// A header with byte count `byteCount` and nothing of an ensemble after it.
inline Bytes BareHeader(int byteCount)
{
    return Bytes{0x7F, 0x7F, static_cast<BYTE>(byteCount & 0xFF), static_cast<BYTE>(byteCount >> 8)};
}

} // namespace framingtest
