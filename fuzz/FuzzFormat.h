#pragma once
// The numbers of the ensemble record, of the navigation block and of a
// network receive as a reader of the formats has them, written here rather
// than taken from the program's constants, so that a wrong constant of the
// program cannot move a rule.

#include "platform/Types.h"

namespace fuzzformat {

// The ensemble: two header bytes 0x7F, the byte count (the length without
// the two checksum bytes), a spare byte, the number of data types, then the
// offset table.
constexpr BYTE kHeaderId = 0x7F;
constexpr int kHeaderSize = 6;
constexpr int kMinByteCount = 10;
constexpr int kMaxByteCount = 16384;

// Data-type IDs.
constexpr WORD kFixedLeader = 0x0000;
constexpr WORD kVariableLeader = 0x0080;
constexpr WORD kVelocity = 0x0100;
constexpr WORD kCorrelation = 0x0200;
constexpr WORD kAmplitude = 0x0300;
constexpr WORD kPercentGood = 0x0400;
constexpr WORD kNavBlock = 0x2000;

// The navigation block, the record of the navigation file that holds one
// (sync bytes, length, block, checksum), and the bits of its validity word.
constexpr int kNavBlockSize = 92;
constexpr int kNavRecordSize = 98;
constexpr WORD kNavAny = 0x0001;
constexpr WORD kNavFirstFix = 0x0002;
constexpr WORD kNavSpeed = 0x0004;
constexpr WORD kNavSecondCourse = 0x0008;
constexpr WORD kNavFirstCourse = 0x0010;
constexpr WORD kNavLastFix = 0x0020;
constexpr WORD kNavMadeGood = 0x0040;
constexpr WORD kNavTilts = 0x0080;
constexpr WORD kNavHeading = 0x0100;
constexpr WORD kNavTimeStamp = 0x0200;
constexpr WORD kNavClockOffset = 0x0400;
constexpr WORD kNavFirstCourseVel = 0x0800;
constexpr WORD kNavSecondCourseVel = 0x1000;
constexpr WORD kNavMadeGoodMean = 0x2000;
// The bits of which any other than kNavAny sets kNavAny.
constexpr WORD kNavSummarySources = 0xF9DF;

// The most bytes one receive of a network device takes (a TCP read, a UDP
// datagram); a text chunk adds CR LF to them.
constexpr int kReceiveMax = 2045;

} // namespace fuzzformat
