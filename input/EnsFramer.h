#pragma once
// The hunt for binary ensembles in a byte stream, one byte at a time, so that
// a reader can stop between any two bytes and go on at its next call: two
// 0x7F bytes, the byte count, then the rest of the ensemble with its
// checksum. A count outside ENS_MIN_BYTE_COUNT..ENS_MAX_BYTE_COUNT restarts
// the hunt at the next byte, so line noise never sizes an ensemble that its
// header could not hold.

#include "platform/Types.h"

class CEns;

class CEnsFramer {
public:
    enum class Step {
        Hunting,       // the byte was no part of an ensemble's start
        HeaderStarted, // the first 0x7F of a possible ensemble
        Reading,       // the byte belongs to the ensemble being framed
        Ready,         // an ensemble is complete and valid, its origin mark checked
        ChecksumError, // an ensemble was complete but failed its checksum
        NoMemory,      // the ensemble buffer could not be had (message shown)
    };

    // Frames `byte` into `ens`, which is marked invalid while hunting.
    Step Push(BYTE byte, CEns& ens);
    void Reset();

    int GetState() const { return m_nState; }
    WORD GetWriteIndex() const { return m_nWriteIndex; }
    LONG GetBytesMissing() const { return m_nBytesMissing; }
    const BYTE* GetHeaderBytes() const { return m_header; }

private:
    int m_nState = 0;
    LONG m_nBytesMissing = 0;
    BYTE* m_pBuffer = nullptr;
    WORD m_nWriteIndex = 0;
    BYTE m_header[4] = {};
};
