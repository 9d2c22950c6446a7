#include "platform/Automation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A text is its byte count followed by the bytes and a zero; the BSTR points
// at the bytes.
using LengthPrefix = std::uint32_t;

LengthPrefix* PrefixOf(BSTR text) { return reinterpret_cast<LengthPrefix*>(text) - 1; }

// Elements of every dimension together.
ULONG ElementCount(const SAFEARRAY* array)
{
    ULONG count = 1;
    for (USHORT d = 0; d < array->cDims; ++d)
        count *= array->rgsabound[d].cElements;
    return count;
}

// Dimension `dimension` (from 1) of the bounds, which are stored last
// dimension first; null when the array has no such dimension.
const SAFEARRAYBOUND* BoundOf(const SAFEARRAY* array, UINT dimension)
{
    if (!array || dimension < 1 || dimension > array->cDims)
        return nullptr;
    return &array->rgsabound[array->cDims - dimension];
}

} // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    if (length > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > std::numeric_limits<LengthPrefix>::max() - sizeof(LengthPrefix) - 1)
        return nullptr;
    auto* block = static_cast<LengthPrefix*>(std::malloc(sizeof(LengthPrefix) + length + 1));
    if (!block)
        return nullptr;
    *block = length;
    auto* bytes = reinterpret_cast<OLECHAR*>(block + 1);
    if (text)
        std::memcpy(bytes, text, length);
    else
        std::memset(bytes, 0, length);
    bytes[length] = '\0';
    return bytes;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(PrefixOf(text));
}

UINT SysStringLen(BSTR text) { return text ? *PrefixOf(text) : 0; }

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    if (vt != VT_BSTR)
        return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->fFeatures = FADF_BSTR;
    array->cbElements = sizeof(BSTR);
    array->rgsabound[0] = SAFEARRAYBOUND{elements, lowerBound};
    if (elements > 0) {
        array->pvData = std::calloc(elements, sizeof(BSTR));
        if (!array->pvData) {
            std::free(array);
            return nullptr;
        }
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    if ((array->fFeatures & FADF_BSTR) && array->pvData) {
        BSTR* texts = static_cast<BSTR*>(array->pvData);
        for (ULONG i = 0, n = ElementCount(array); i < n; ++i)
            SysFreeString(texts[i]);
    }
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == std::numeric_limits<ULONG>::max())
        return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    const SAFEARRAYBOUND* b = BoundOf(array, dimension);
    if (!b || !bound)
        return b ? E_INVALIDARG : DISP_E_BADINDEX;
    *bound = b->lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    const SAFEARRAYBOUND* b = BoundOf(array, dimension);
    if (!b || !bound)
        return b ? E_INVALIDARG : DISP_E_BADINDEX;
    *bound = static_cast<LONG>(static_cast<LONGLONG>(b->lLbound) + b->cElements - 1);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value)
{
    if (!array || !indices || !(array->fFeatures & FADF_BSTR) || !array->pvData)
        return E_INVALIDARG;
    // indices[0] is dimension 1's index, the one that varies fastest.
    ULONGLONG offset = 0;
    ULONGLONG stride = 1;
    for (UINT d = 1; d <= array->cDims; ++d) {
        const SAFEARRAYBOUND* b = BoundOf(array, d);
        const LONGLONG at = static_cast<LONGLONG>(indices[d - 1]) - b->lLbound;
        if (at < 0 || at >= static_cast<LONGLONG>(b->cElements))
            return DISP_E_BADINDEX;
        offset += static_cast<ULONGLONG>(at) * stride;
        stride *= b->cElements;
    }
    const BSTR source = static_cast<BSTR>(value);
    BSTR copy = nullptr;
    if (source) {
        copy = SysAllocStringLen(source, SysStringLen(source));
        if (!copy)
            return E_OUTOFMEMORY;
    }
    BSTR& slot = static_cast<BSTR*>(array->pvData)[offset];
    SysFreeString(slot);
    slot = copy;
    return S_OK;
}

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    value->vt = VT_EMPTY;
    value->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR) {
        SysFreeString(value->bstrVal);
    } else if (value->vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayDestroy(value->parray);
        if (FAILED(hr))
            return hr;
    } else if (value->vt != VT_EMPTY) {
        return DISP_E_BADVARTYPE;
    }
    VariantInit(value);
    return S_OK;
}
