/*
 * Builds and frees counted texts, multi-dimensional arrays and tagged values with malloc, calloc
 * and free, so a block made here must also be released here. Arrays use the text functions when
 * their elements are texts, and values use both: VariantClear and VariantCopy pass a text or array
 * on to the matching free or copy function. Bounds come in first dimension first and are stored
 * the other way round; BoundOf translates back. VariantCopy and SafeArrayPutElement make the new
 * copy before they free the old content, so running out of memory leaves the old content in place.
 */
#include "platform/Automation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A text is its byte count followed by the bytes and a zero; the BSTR points
// at the bytes.
using LengthPrefix = std::uint32_t;

// Steps back from the bytes to the count in front of them, which is also the address malloc gave.
// The text must be non-null and come from SysAllocStringLen: a plain C string has no count there.
LengthPrefix* PrefixOf(BSTR text) { return reinterpret_cast<LengthPrefix*>(text) - 1; }

// The bounds as stored, last dimension first.
SAFEARRAYBOUND* StoredBounds(SAFEARRAY* array) { return array->rgsabound; }
const SAFEARRAYBOUND* StoredBounds(const SAFEARRAY* array) { return array->rgsabound; }

// Elements of every dimension together.
ULONGLONG ElementCount(const SAFEARRAY* array)
{
    // Bounds of 3 by 4 give 12; one dimension without elements makes the whole product 0.
    // SafeArrayCreate has already held the product within a ULONG.
    ULONGLONG count = 1;
    for (USHORT d = 0; d < array->cDims; ++d)
        count *= StoredBounds(array)[d].cElements;
    return count;
}

// Dimension `dimension` (from 1); null when the array has no such dimension.
const SAFEARRAYBOUND* BoundOf(const SAFEARRAY* array, UINT dimension)
{
    if (!array || dimension < 1 || dimension > array->cDims)
        return nullptr;
    // With two dimensions, dimension 1 is entry 2 - 1 = 1 and dimension 2 is entry 0.
    return &StoredBounds(array)[array->cDims - dimension];
}

// The structure declares a single bound, so its sizeof fits one dimension only. Counting from the
// offset of the bounds gives the size for any number of them.
std::size_t DescriptorSize(UINT dims) { return offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND); }

// The descriptor alone, with room for its bounds.
SAFEARRAY* NewDescriptor(UINT dims)
{
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, DescriptorSize(dims)));
    if (array)
        array->cDims = static_cast<USHORT>(dims);
    return array;
}

// Copies by the stored count, so zeros inside the text survive. Null comes back for a null text as
// well as for lack of memory, which is why callers look at the source too.
BSTR CopyText(BSTR text) { return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr; }

// The types that own no memory: VariantClear may simply reset them and VariantCopy may copy their
// bits. A type that holds a pointer to free must not be added here.
bool IsScalarType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Any element type: the array itself knows whether it holds texts.
bool IsArrayType(VARTYPE vt) { return (vt & ~VT_TYPEMASK) == VT_ARRAY; }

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
    // Prefix, bytes and closing zero together must fit in 32 bits, or the size handed to malloc
    // could wrap where size_t is that narrow.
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

ULONG SafeArrayElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_UI1:
        return 1;
    case VT_I2:
        return 2;
    case VT_I4:
    case VT_R4:
        return 4;
    case VT_R8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    // Zero is also the refusal SafeArrayCreate tests for, so a new element type needs its size
    // here before arrays of it can be made.
    default:
        return 0;
    }
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds)
{
    const ULONG size = SafeArrayElementSize(vt);
    if (size == 0 || dims < 1 || dims > std::numeric_limits<USHORT>::max() || !bounds)
        return nullptr;
    // As in OLE, an array's data is at most as many bytes as a ULONG counts:
    // a larger one is refused here, before any allocation is tried.
    ULONGLONG elements = 1;
    for (UINT d = 0; d < dims; ++d) {
        // Dividing keeps the test itself from overflowing. Doubles allow 4294967295 / 8 =
        // 536870911 elements: 1000 by 536870 passes, while 1000 by 536871 is refused because
        // 536870911 / 536871 is only 999. A dimension of zero elements passes and makes the
        // product 0.
        if (bounds[d].cElements != 0 && elements > std::numeric_limits<ULONG>::max() / size / bounds[d].cElements)
            return nullptr;
        elements *= bounds[d].cElements;
    }
    SAFEARRAY* array = NewDescriptor(dims);
    if (!array)
        return nullptr;
    array->fFeatures = vt == VT_BSTR ? FADF_BSTR : 0;
    array->cbElements = size;
    for (UINT d = 0; d < dims; ++d)
        StoredBounds(array)[dims - 1 - d] = bounds[d];
    // An array without elements keeps pvData null, which destroying and copying take as nothing to
    // do and SafeArrayPutElement refuses.
    if (elements > 0) {
        array->pvData = std::calloc(static_cast<std::size_t>(elements), size);
        if (!array->pvData) {
            std::free(array);
            return nullptr;
        }
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    // The texts go first, while the bounds that count them and the block that points at them still
    // exist. Slots never filled are null, which SysFreeString accepts.
    if ((array->fFeatures & FADF_BSTR) && array->pvData) {
        BSTR* texts = static_cast<BSTR*>(array->pvData);
        for (ULONGLONG i = 0, n = ElementCount(array); i < n; ++i)
            SysFreeString(texts[i]);
    }
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!array)
        return S_OK;
    SAFEARRAY* made = NewDescriptor(array->cDims);
    if (!made)
        return E_OUTOFMEMORY;
    std::memcpy(made, array, DescriptorSize(array->cDims));
    // The lock count and data pointer just copied belong to the original. Kept, they would make
    // the copy impossible to destroy and let two arrays free one block.
    made->cLocks = 0;
    made->pvData = nullptr;
    const ULONGLONG elements = array->pvData ? ElementCount(array) : 0;
    if (elements > 0) {
        made->pvData = std::calloc(static_cast<std::size_t>(elements), array->cbElements);
        if (!made->pvData) {
            std::free(made);
            return E_OUTOFMEMORY;
        }
        if (array->fFeatures & FADF_BSTR) {
            const BSTR* from = static_cast<const BSTR*>(array->pvData);
            BSTR* to = static_cast<BSTR*>(made->pvData);
            for (ULONGLONG i = 0; i < elements; ++i) {
                to[i] = CopyText(from[i]);
                // The slots not reached yet are still null from calloc, so the half-filled copy
                // can be destroyed like a finished one.
                if (from[i] && !to[i]) {
                    SafeArrayDestroy(made);
                    return E_OUTOFMEMORY;
                }
            }
        } else {
            std::memcpy(made->pvData, array->pvData, static_cast<std::size_t>(elements) * array->cbElements);
        }
    }
    *copy = made;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    // Locks are counted, so each one needs its own unlock before the array can be destroyed.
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

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!data)
        return E_INVALIDARG;
    // An array without elements locks successfully and still gives null data, so callers must
    // judge by the result code.
    const HRESULT hr = SafeArrayLock(array);
    *data = SUCCEEDED(hr) ? array->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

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
    // The upper bound is worked out in 64 bits before it is narrowed. Lower bound 1 with 10
    // elements gives 10; with no elements it gives 0, one below the lower bound, so a loop between
    // the two runs zero times.
    const SAFEARRAYBOUND* b = BoundOf(array, dimension);
    if (!b || !bound)
        return b ? E_INVALIDARG : DISP_E_BADINDEX;
    *bound = static_cast<LONG>(static_cast<LONGLONG>(b->lLbound) + b->cElements - 1);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, void* value)
{
    if (!array || !indices || !array->pvData || array->cbElements == 0)
        return E_INVALIDARG;
    // indices[0] is dimension 1's index, the one that varies fastest.
    ULONGLONG offset = 0;
    ULONGLONG stride = 1;
    for (UINT d = 1; d <= array->cDims; ++d) {
        const SAFEARRAYBOUND* b = BoundOf(array, d);
        const LONGLONG at = static_cast<LONGLONG>(indices[d - 1]) - b->lLbound;
        if (at < 0 || at >= static_cast<LONGLONG>(b->cElements))
            return DISP_E_BADINDEX;
        // In a 3 by 4 array indexed from 0, indices {2, 1} give 2 * 1 + 1 * 3 = 5. The stride
        // grows by each dimension's count after its index is used.
        offset += static_cast<ULONGLONG>(at) * stride;
        stride *= b->cElements;
    }
    if (array->fFeatures & FADF_BSTR) {
        const BSTR source = static_cast<BSTR>(value);
        // Copied before the slot is freed, because `value` may be the very text the slot holds.
        BSTR copy = CopyText(source);
        if (source && !copy)
            return E_OUTOFMEMORY;
        BSTR& slot = static_cast<BSTR*>(array->pvData)[offset];
        SysFreeString(slot);
        slot = copy;
        return S_OK;
    }
    if (!value)
        return E_INVALIDARG;
    std::memcpy(static_cast<BYTE*>(array->pvData) + offset * array->cbElements, value, array->cbElements);
    return S_OK;
}

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    value->vt = VT_EMPTY;
    // The 64-bit member covers the pointers too, so they read as null afterwards. Nothing is
    // freed: a value that owns something needs VariantClear.
    value->llVal = 0;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR) {
        SysFreeString(value->bstrVal);
    } else if (IsArrayType(value->vt)) {
        // A locked array is refused, and returning before the reset leaves the value still owning
        // it.
        const HRESULT hr = SafeArrayDestroy(value->parray);
        if (FAILED(hr))
            return hr;
    } else if (!IsScalarType(value->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    // Until its text or array is replaced below, this shares the source's pointers, so the early
    // returns must not clear it.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR) {
        copy.bstrVal = CopyText(source->bstrVal);
        if (source->bstrVal && !copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (IsArrayType(source->vt)) {
        const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
        if (FAILED(hr))
            return hr;
    } else if (!IsScalarType(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Clearing comes last because it can fail too, for instance on a locked array; then the
    // finished copy is freed and `dest` stays as it was.
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT, VARTYPE vt)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (vt != VT_R8)
        return DISP_E_TYPEMISMATCH;
    double value = 0.0;
    switch (source->vt) {
    case VT_EMPTY:
        break;
    case VT_I1:
        value = source->cVal;
        break;
    case VT_UI1:
        value = source->bVal;
        break;
    case VT_I2:
        value = source->iVal;
        break;
    case VT_UI2:
        value = source->uiVal;
        break;
    case VT_I4:
        value = source->lVal;
        break;
    case VT_UI4:
        value = source->ulVal;
        break;
    case VT_INT:
        value = source->intVal;
        break;
    case VT_UINT:
        value = source->uintVal;
        break;
    case VT_I8:
        value = static_cast<double>(source->llVal);
        break;
    case VT_UI8:
        value = static_cast<double>(source->ullVal);
        break;
    case VT_R4:
        value = source->fltVal;
        break;
    case VT_R8:
        value = source->dblVal;
        break;
    case VT_BOOL:
        value = source->boolVal ? -1.0 : 0.0;
        break;
    case VT_DATE:
        value = source->date;
        break;
    case VT_CY:
        // A stored 12500 becomes 1.25.
        value = static_cast<double>(source->cyVal.int64) / 10000.0;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // The old value goes only once the new one is known.
    if (dest != source && FAILED(VariantClear(dest)))
        return DISP_E_BADVARTYPE;
    dest->vt = VT_R8;
    dest->dblVal = value;
    return S_OK;
}
