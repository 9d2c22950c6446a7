#include "platform/Automation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AutomationTest, TextsAreCountedCopies)
{
    BSTR text = SysAllocString("Tiefe °");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 8u);
    EXPECT_EQ(std::string(text), "Tiefe °");
    SysFreeString(text);

    BSTR zeros = SysAllocStringLen("a\0b", 3);
    EXPECT_EQ(SysStringLen(zeros), 3u);
    EXPECT_EQ(std::string(zeros, 3), std::string("a\0b", 3));
    EXPECT_EQ(zeros[3], '\0');
    SysFreeString(zeros);

    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(std::string(blank, 2), std::string(2, '\0'));
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(AutomationTest, AVectorOfTextsKeepsItsBoundsAndOwnsItsTexts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, -1, 3);
    ASSERT_NE(array, nullptr);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(array, 0, &lower), DISP_E_BADINDEX);

    BSTR first = SysAllocString("first");
    BSTR second = SysAllocString("second");
    const LONG at0 = -1, at2 = 1, outside = 2;
    EXPECT_EQ(SafeArrayPutElement(array, &at0, first), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &at0, second), S_OK); // replaces, freeing the copy of "first"
    EXPECT_EQ(SafeArrayPutElement(array, &at2, first), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &outside, first), DISP_E_BADINDEX);
    SysFreeString(first);
    SysFreeString(second);
    const BSTR* texts = static_cast<const BSTR*>(array->pvData);
    EXPECT_EQ(std::string(texts[0]), "second");
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(std::string(texts[2]), "first");

    // Locked, it stays; the locks must balance.
    EXPECT_EQ(SafeArrayLock(array), S_OK);
    VARIANT value;
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    EXPECT_EQ(VariantClear(&value), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(value.parray, nullptr);

    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    SAFEARRAY* empty = SafeArrayCreateVector(VT_BSTR, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
}

} // namespace
