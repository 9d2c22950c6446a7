#pragma once
// The navigation record: one navigation block (CKvNavBlock) and, for the
// navigation screening stage, the accumulators that build it from the NMEA
// samples of an ensemble interval.

#include "core/KvNavBlock.h"

class CKvNav : public CKvNavBlock {
public:
    CKvNav() = default;
    ~CKvNav() override = default;
};
