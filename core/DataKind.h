#pragma once
// Which profile sets an ensemble carries, as the displays arrange their
// views by it: 0 broad band only, 2 both sets, 4 the second set only, each
// plus 1 when the set that decides (the first present) is narrow band
// (profiling mode 10). The displays treat odd codes as narrow band.

#include "core/Ens.h"

constexpr int DATA_KIND_NONE = -1;

// 0 to 5; DATA_KIND_NONE when neither set has a fixed leader.
int DataKindCode(CEns& ens);
// 1 when every set present is in other than beam coordinates, else 0.
int DataKindNotBeamFlag(CEns& ens);
