#pragma once
// A byte stream that settings are saved to and loaded from: each call reads
// or writes at the stream's position and moves it on; a negative result is a
// failure.

#include "platform/Types.h"

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

class IStream {
public:
    // `done` (may be null) gets the number of bytes moved.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;

protected:
    ~IStream() = default;
};
