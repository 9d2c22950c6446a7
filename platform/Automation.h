#pragma once
// The automation value, array and text types through which a host hands
// lists of texts to the charting library. A text (BSTR) is a counted,
// zero-terminated UTF-8 string made by SysAllocString and freed by
// SysFreeString; a null BSTR is the empty text. An array (SAFEARRAY) holds
// fixed-size elements in one block, with its bounds stored last dimension
// first; the arrays made here have one dimension. A value (VARIANT) carries
// a type code and one text or array.

#include "platform/Stream.h"
#include "platform/Types.h"

using OLECHAR = char;
using BSTR = OLECHAR*;
using VARTYPE = USHORT;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_BSTR = 8;
// Combined with an element type: an array of that type.
constexpr VARTYPE VT_ARRAY = 0x2000;

constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);

// The array's elements are texts, freed with it.
constexpr USHORT FADF_BSTR = 0x0100;

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

struct SAFEARRAY {
    USHORT cDims = 0;
    USHORT fFeatures = 0;
    ULONG cbElements = 0;
    ULONG cLocks = 0;
    void* pvData = nullptr;
    SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        BSTR bstrVal = nullptr;
        SAFEARRAY* parray;
    };
};

// A copy of `text` (null gives null); `length` bytes of it for the Len form,
// which may hold zeros.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Bytes, without the terminating zero; 0 for null.
UINT SysStringLen(BSTR text);

// A one-dimensional array of `elements` texts (the only element type made
// here), all null, indexed from `lowerBound`; null for another type or when
// memory runs out.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Frees the array and its texts; refused while it is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// While locked, the elements stay where pvData points and the array cannot
// be destroyed.
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Bounds of dimension `dimension`, counted from 1.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// Stores a copy of the text `value` (a BSTR) at `indices`, one per dimension
// from dimension 1, freeing the text it replaces.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value);

void VariantInit(VARIANT* value);
// Frees the value's text or array and leaves it empty.
HRESULT VariantClear(VARIANT* value);
