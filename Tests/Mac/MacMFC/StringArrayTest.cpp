#include "Mac/MacMFC/StringArray.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

TEST(StringArray, GrowsWithEmptyStringsAndReleasesDroppedOnes)
{
    CStringArray array;
    array.SetAtGrow(2, CString("third"));
    ASSERT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array.GetAllocSize(), 3);   // first allocation is exact
    EXPECT_TRUE(array[0].IsEmpty());
    EXPECT_TRUE(array[1].IsEmpty());
    EXPECT_STREQ(array[2], "third");

    // A string shared with the array is released when the array shrinks.
    CString shared("kept");
    array.SetAt(1, shared);
    EXPECT_EQ(array[1].GetString(), shared.GetString());
    array.SetSize(1);
    // Unshared again, so a change is made in place.
    const char* buffer = shared.GetString();
    shared.SetAt(0, 'K');
    EXPECT_EQ(shared.GetString(), buffer);
    EXPECT_EQ(array.GetAllocSize(), 3);   // shrinking keeps the allocation

    array.SetSize(3);
    EXPECT_TRUE(array[1].IsEmpty());
    EXPECT_TRUE(array[2].IsEmpty());
}

TEST(StringArray, CreatedDynamicallyAsAnEmptySerialisableArray)
{
    std::unique_ptr<CObject> object(RUNTIME_CLASS(CStringArray)->CreateObject());
    auto* array = static_cast<CStringArray*>(AfxDynamicDownCast(RUNTIME_CLASS(CStringArray), object.get()));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetSize(), 0);
    EXPECT_EQ(RUNTIME_CLASS(CStringArray)->m_wSchema, 0u);
}

} // namespace
} // namespace tv
