#pragma once
// The automation value, array and text types through which a host hands
// numbers, texts and blocks of them to the charting library.
//
// A text (BSTR) is a counted, zero-terminated UTF-8 string made by
// SysAllocString and freed by SysFreeString; a null BSTR is the empty text.
//
// An array (SAFEARRAY) holds fixed-size elements of one type in one block,
// the first dimension's index varying fastest. Its bounds are stored last
// dimension first: rgsabound[0] describes the last dimension, so that a
// two-dimensional array of columns by rows keeps its row count first. The
// element types made here are bytes, shorts, 32-bit integers, floats,
// doubles and texts; an array of texts owns them.
//
// A value (VARIANT) carries a type code and one scalar, text or array. It
// owns its text or array: VariantClear frees it, VariantCopy copies it
// deeply. VariantChangeType turns the scalar types listed there into a
// double; every other type fails.

#include "platform/Stream.h"
#include "platform/Types.h"

using OLECHAR = char;
using BSTR = OLECHAR*;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;
using SCODE = LONG;

// Currency: a 64-bit integer of ten-thousandths.
struct CY {
    LONGLONG int64;
};

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_CY = 6;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
// Combined with an element type: an array of that type.
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);

// The array's elements are texts, freed with it.
constexpr USHORT FADF_BSTR = 0x0100;

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

// Allocated with room for cDims bounds.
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
        BYTE bVal;
        CHAR cVal;
        SHORT iVal;
        USHORT uiVal;
        LONG lVal;
        ULONG ulVal;
        LONGLONG llVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        DATE date;
        CY cyVal;
        SCODE scode;
    };
};

// A copy of `text` (null gives null); `length` bytes of it for the Len form,
// which may hold zeros.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Bytes, without the terminating zero; 0 for null.
UINT SysStringLen(BSTR text);

// Bytes of one element of an array of `vt`: VT_UI1, VT_I2, VT_I4, VT_R4,
// VT_R8 and VT_BSTR, the types arrays are made of; 0 for any other type.
ULONG SafeArrayElementSize(VARTYPE vt);
// An array of element type `vt` (one of those six) with `dims` dimensions whose bounds `bounds` gives first
// dimension first; every element zero (texts null). Null for another type,
// no dimension, or when the elements do not fit in memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
// The same with one dimension of `elements`, indexed from `lowerBound`.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Frees the array and its texts; refused while it is locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy, texts included; *copy is null on failure.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
// While locked, the elements stay where pvData points and the array cannot
// be destroyed.
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Locks the array and gives its elements; Unaccess unlocks it.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
// Bounds of dimension `dimension`, counted from 1.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// Stores the element `value` points at (for texts: a BSTR, of which a copy
// is stored and the text it replaces freed) at `indices`, one per
// dimension from dimension 1.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value);

void VariantInit(VARIANT* value);
// Frees the value's text or array and leaves it empty; a type not listed
// above is refused and left as it is.
HRESULT VariantClear(VARIANT* value);
// Clears `dest` and makes it a deep copy of `source`; on failure `dest` is
// left unchanged.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// `source` as a value of type `vt` in `dest` (which may be `source`). Only
// VT_R8 is made: from VT_EMPTY (0), the integer types (VT_I1, VT_UI1,
// VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8), VT_R4,
// VT_R8, VT_BOOL (true is -1), VT_DATE and VT_CY. Any other source type,
// texts and arrays included, fails with DISP_E_TYPEMISMATCH and leaves
// `dest` unchanged. `flags` is not read.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt);
