#pragma once
// The resident memory of this process, for tests that a flood of input
// leaves it bounded.

#include <cstdint>

namespace testsupport {

// Starts the peak anew at the present resident size; false when the system
// does not allow it.
bool ResetPeakResidentMemory();
// The present and the peak (since the last reset) resident size in bytes;
// -1 when unknown.
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();

} // namespace testsupport
