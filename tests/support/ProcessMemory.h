#pragma once
// The resident memory of this process, for tests that a flood of input
// leaves it bounded.

#include <cstdint>

namespace testsupport {

// AddressSanitizer keeps freed blocks in quarantine and maps shadow memory
// for what is touched: the resident size grows by a few times what the code
// itself keeps.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Starts the peak anew at the present resident size; false when the system
// does not allow it.
bool ResetPeakResidentMemory();
// The present and the peak (since the last reset) resident size in bytes;
// -1 when unknown.
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();

} // namespace testsupport
