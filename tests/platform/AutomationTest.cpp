/*
 * Exercises counted texts (BSTR), arrays (SAFEARRAY) and tagged values (VARIANT), with texts made
 * of 8-bit units. Arrays store copies of the texts put into them, and an array is handed to a
 * VARIANT through vt and parray, after which VariantClear frees it together with its texts. Return
 * codes are checked along with what a refused call leaves behind, because a caller must still be
 * able to retry or release. The tests share no state and can run in any order.
 */
#include "platform/Automation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(AutomationTest, TextsAreCountedCopies)
{
    // The length counts bytes, not characters: the degree sign takes two in UTF-8, so five
    // letters, a space and the sign make 5 + 1 + 2 = 8.
    BSTR text = SysAllocString("Tiefe °");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 8u);
    EXPECT_EQ(std::string(text), "Tiefe °");
    SysFreeString(text);

    // The stored count ends a text, not its first zero. Comparing needs the explicit length 3, as
    // std::string would otherwise stop after "a". Index 3 lies beyond the count and holds the
    // added terminator.
    BSTR zeros = SysAllocStringLen("a\0b", 3);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(std::string(zeros, 3), std::string("a\0b", 3));
    EXPECT_EQ(zeros[3], '\0');
    SysFreeString(zeros);

    // With no source to copy, the length still counts and the units come back zeroed.
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(std::string(blank, 2), std::string(2, '\0'));
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(AutomationTest, AVectorOfTextsKeepsItsBoundsAndOwnsItsTexts)
{
    // Three elements starting at -1 have the indices -1, 0 and 1, so the upper bound is lower +
    // count - 1 = 1.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, -1, 3);
    ASSERT_NE(array, nullptr);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, 1);
    // Dimensions are numbered from 1, so a vector refuses both 2 and 0.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(array, 0, &lower), DISP_E_BADINDEX);

    BSTR first = SysAllocString("first");
    BSTR second = SysAllocString("second");
    // Indices count from the lower bound: -1 reaches slot 0 of pvData and 1 reaches slot 2, while
    // 2 is the first index past the end.
    const LONG at0 = -1, at2 = 1, outside = 2;
    EXPECT_EQ(SafeArrayPutElement(array, &at0, first), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &at0, second), S_OK); // replaces, freeing the copy of "first"
    EXPECT_EQ(SafeArrayPutElement(array, &at2, first), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &outside, first), DISP_E_BADINDEX);
    // The array holds its own copies, so the caller frees these two and the slots read below stay
    // valid.
    SysFreeString(first);
    SysFreeString(second);
    const BSTR* texts = static_cast<const BSTR*>(array->pvData);
    EXPECT_EQ(std::string(texts[0]), "second");
    // Nothing was put at index 0, and an unset text slot is a null pointer.
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(std::string(texts[2]), "first");

    // Locked, it stays; the locks must balance.
    EXPECT_EQ(SafeArrayLock(array), S_OK);
    // The VARIANT takes over the array here. A refused clear has to leave vt and parray alone, or
    // the array could not be freed once it is unlocked.
    VARIANT value;
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
    // Clearing destroys the array as well, so no SafeArrayDestroy follows for it.
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(value.parray, nullptr);

    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    SAFEARRAY* empty = SafeArrayCreateVector(VT_BSTR, 0, 0);
    ASSERT_NE(empty, nullptr);
    // An empty vector reports an upper bound one below its lower bound, 0 + 0 - 1 = -1, so a loop
    // from lower to upper runs zero times.
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

TEST(AutomationTest, AVectorOfEveryElementTypeStartsZeroed)
{
    struct Case {
        VARTYPE vt;
        UINT size;
    };
    for (const Case c : {Case{VT_UI1, 1}, Case{VT_I2, 2}, Case{VT_I4, 4}, Case{VT_R4, 4}, Case{VT_R8, 8},
                         Case{VT_BSTR, sizeof(BSTR)}}) {
        SAFEARRAY* array = SafeArrayCreateVector(c.vt, 0, 3);
        ASSERT_NE(array, nullptr) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(array), c.size);
        EXPECT_EQ(SafeArrayGetDim(array), 1u);
        // The comparison is by bytes, which covers numbers and texts alike: a zeroed BSTR slot is
        // a null pointer.
        const std::vector<BYTE> zeros(3 * c.size, 0);
        EXPECT_EQ(std::memcmp(array->pvData, zeros.data(), zeros.size()), 0);
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    }
    // VariantChangeType reads VT_I8, VT_BOOL and VT_UI2 as single values, yet no array is made of
    // them.
    for (VARTYPE other : {VT_EMPTY, VT_I8, VT_BOOL, VT_UI2, static_cast<VARTYPE>(VT_ARRAY | VT_R8)})
        EXPECT_EQ(SafeArrayCreateVector(other, 0, 1), nullptr) << other;
}

TEST(AutomationTest, ATwoDimensionalArrayStoresItsBoundsLastDimensionFirst)
{
    // Three columns by two rows, both from 1, as a table cell makes them.
    const SAFEARRAYBOUND bounds[2] = {{3, 1}, {2, 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_R8, 2, bounds);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    // The header keeps the bounds in reverse, while SafeArrayGetLBound and SafeArrayGetUBound
    // number them as they were passed: dimension 1 is the columns, found in rgsabound[1].
    const SAFEARRAYBOUND* stored = array->rgsabound;
    EXPECT_EQ(stored[0].cElements, 2u); // rows
    EXPECT_EQ(stored[1].cElements, 3u); // columns
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), S_OK);
    EXPECT_EQ(upper, 2);
    EXPECT_EQ(SafeArrayGetUBound(array, 3, &upper), DISP_E_BADINDEX);

    // Column 3 of row 2 is the last element: the column varies fastest.
    double value = 7.5;
    // Indices go in the order of the passed bounds, column then row. The slot is (3 - 1) + (2 - 1)
    // * 3 = 5.
    const LONG at[2] = {3, 2};
    EXPECT_EQ(SafeArrayPutElement(array, at, &value), S_OK);
    const LONG outside[2] = {1, 3};
    EXPECT_EQ(SafeArrayPutElement(array, outside, &value), DISP_E_BADINDEX);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(static_cast<double*>(data)[5], 7.5);
    // Accessing the data locks the array, so it can be destroyed only after the matching
    // SafeArrayUnaccessData.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);

    // No dimension, or more bytes of data than a ULONG counts (4 GiB).
    EXPECT_EQ(SafeArrayCreate(VT_R8, 0, bounds), nullptr);
    // The product of these counts times 8 exceeds even 64 bits, so a size check made after a
    // wrapped multiplication would miss it.
    const SAFEARRAYBOUND huge[2] = {{std::numeric_limits<ULONG>::max(), 1}, {std::numeric_limits<ULONG>::max(), 1}};
    EXPECT_EQ(SafeArrayCreate(VT_R8, 2, huge), nullptr);
    // 65536 * 65536 one-byte elements are 2^32 bytes, one more than a ULONG can hold.
    const SAFEARRAYBOUND fourGiB[2] = {{1u << 16, 1}, {1u << 16, 1}};
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, fourGiB), nullptr);
    // Here the element count, 2^13 * 2^16 = 2^29, fits a ULONG and only the multiplication by 8
    // bytes reaches 2^32.
    const SAFEARRAYBOUND fourGiBOfDoubles[2] = {{1u << 13, 1}, {1u << 16, 1}};
    EXPECT_EQ(SafeArrayCreate(VT_R8, 2, fourGiBOfDoubles), nullptr);
    // One dimension without elements empties the whole array: it exists and must be destroyed, but
    // has no data block.
    const SAFEARRAYBOUND empty[2] = {{0, 1}, {4, 1}};
    SAFEARRAY* none = SafeArrayCreate(VT_BSTR, 2, empty);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->pvData, nullptr);
    EXPECT_EQ(SafeArrayDestroy(none), S_OK);
}

TEST(AutomationTest, CopiesAreDeepAndReplaceWhatTheyOverwrite)
{
    const SAFEARRAYBOUND bounds[2] = {{2, 1}, {1, 1}};
    VARIANT texts;
    texts.vt = VT_ARRAY | VT_BSTR;
    texts.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
    ASSERT_NE(texts.parray, nullptr);
    BSTR north = SysAllocString("Nord");
    const LONG first[2] = {1, 1};
    ASSERT_EQ(SafeArrayPutElement(texts.parray, first, north), S_OK);
    SysFreeString(north);

    VARIANT copy;
    // The target must hold a valid value before the copy, because VariantCopy releases what it
    // finds there according to vt.
    copy.vt = VT_BSTR;
    copy.bstrVal = SysAllocString("replaced, and freed");
    ASSERT_EQ(VariantCopy(&copy, &texts), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
    ASSERT_NE(copy.parray, texts.parray);
    EXPECT_EQ(copy.parray->rgsabound[1].cElements, 2u);
    BSTR* copied = static_cast<BSTR*>(copy.parray->pvData);
    BSTR* original = static_cast<BSTR*>(texts.parray->pvData);
    ASSERT_NE(copied[0], original[0]);
    EXPECT_EQ(std::string(copied[0]), "Nord");
    EXPECT_EQ(copied[1], nullptr);
    // The copy must outlive its source, so the source is cleared first and the copied text read
    // again afterwards.
    EXPECT_EQ(VariantClear(&texts), S_OK);
    EXPECT_EQ(std::string(copied[0]), "Nord");

    VARIANT number;
    number.vt = VT_I2;
    number.iVal = -5;
    // This frees the copied array, so the pointer in copied must not be used from here on.
    ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
    EXPECT_EQ(copy.vt, VT_I2);
    EXPECT_EQ(copy.iVal, -5);

    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString("Süd");
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(std::string(copy.bstrVal), "Süd");
    EXPECT_EQ(VariantClear(&text), S_OK);

    // A type this layer does not know is neither copied nor cleared.
    VARIANT unknown;
    unknown.vt = 0x4000 | VT_I4;
    EXPECT_EQ(VariantCopy(&copy, &unknown), DISP_E_BADVARTYPE);
    // A refused copy leaves the target's old text in place, and the target still has to be
    // cleared.
    EXPECT_EQ(std::string(copy.bstrVal), "Süd");
    EXPECT_EQ(VariantClear(&unknown), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(AutomationTest, TheScalarTypesOfTheStatedSetBecomeDoubles)
{
    // The set function fills the union member that belongs to vt; for VT_EMPTY there is none to
    // fill.
    struct Case {
        VARTYPE vt;
        void (*set)(VARIANT&);
        double expected;
    };
    // Most values sit where a wrong width or sign would show: 200 as a signed byte would be -56,
    // and 4000000000 does not fit a signed 32-bit number. VARIANT_TRUE is -1, not 1. VT_CY counts
    // ten-thousandths, so 123456 becomes 12.3456.
    const Case cases[] = {
        {VT_EMPTY, [](VARIANT&) {}, 0.0},
        {VT_I1, [](VARIANT& v) { v.cVal = -7; }, -7.0},
        {VT_UI1, [](VARIANT& v) { v.bVal = 200; }, 200.0},
        {VT_I2, [](VARIANT& v) { v.iVal = -32768; }, -32768.0},
        {VT_UI2, [](VARIANT& v) { v.uiVal = 65535; }, 65535.0},
        {VT_I4, [](VARIANT& v) { v.lVal = -2000000000; }, -2000000000.0},
        {VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }, 4000000000.0},
        {VT_INT, [](VARIANT& v) { v.intVal = 12; }, 12.0},
        {VT_UINT, [](VARIANT& v) { v.uintVal = 13; }, 13.0},
        {VT_I8, [](VARIANT& v) { v.llVal = -(1LL << 40); }, -1099511627776.0},
        {VT_UI8, [](VARIANT& v) { v.ullVal = 1ULL << 40; }, 1099511627776.0},
        {VT_R4, [](VARIANT& v) { v.fltVal = 0.25f; }, 0.25},
        {VT_R8, [](VARIANT& v) { v.dblVal = -1.5; }, -1.5},
        {VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }, -1.0},
        {VT_DATE, [](VARIANT& v) { v.date = 45000.5; }, 45000.5},
        {VT_CY, [](VARIANT& v) { v.cyVal.int64 = 123456; }, 12.3456},
    };
    for (const Case& c : cases) {
        VARIANT source;
        source.vt = c.vt;
        c.set(source);
        VARIANT result;
        ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_R8), S_OK) << c.vt;
        EXPECT_EQ(result.vt, VT_R8);
        EXPECT_DOUBLE_EQ(result.dblVal, c.expected) << c.vt;
        // In place.
        ASSERT_EQ(VariantChangeType(&source, &source, 0, VT_R8), S_OK);
        // With one VARIANT as both source and target, the old value has to be read before the
        // result overwrites the union they share.
        EXPECT_DOUBLE_EQ(source.dblVal, c.expected) << c.vt;
    }

    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString("12");
    VARIANT array;
    array.vt = VT_ARRAY | VT_R8;
    array.parray = SafeArrayCreateVector(VT_R8, 1, 1);
    VARIANT null, error, unknown;
    null.vt = VT_NULL;
    error.vt = VT_ERROR;
    unknown.vt = 99;
    // Even the text "12" is refused rather than parsed. The target starts as the VT_I2 value 3 to
    // show that a refusal does not touch it.
    for (const VARIANT* refused : {&text, &array, &null, &error, &unknown}) {
        VARIANT result;
        result.vt = VT_I2;
        result.iVal = 3;
        EXPECT_EQ(VariantChangeType(&result, refused, 0, VT_R8), DISP_E_TYPEMISMATCH) << refused->vt;
        EXPECT_EQ(result.vt, VT_I2);
        EXPECT_EQ(result.iVal, 3);
    }
    VARIANT result;
    EXPECT_EQ(VariantChangeType(&result, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantClear(&text), S_OK);
    EXPECT_EQ(VariantClear(&array), S_OK);
    EXPECT_EQ(VariantClear(&null), S_OK);
}

} // namespace
