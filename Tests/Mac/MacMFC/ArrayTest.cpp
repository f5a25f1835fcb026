/*
 * Checks how CPtrArray and CArray allocate, grow, shrink, insert and reject bad arguments. The
 * growth formula is tested first on its own, then through SetSize, SetAtGrow, Add and InsertAt.
 * CPtrArray cases use small integers disguised as pointers, while CArray cases use counted
 * objects, strings and plain records to show that elements are constructed, moved and destroyed
 * correctly.
 */
#include "Mac/MacMFC/Array.h"
#include "Mac/MacMFC/PtrArray.h"

#include "CountedElement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::CCounted;

// Makes a recognisable pointer out of a small number. It is stored and compared, never
// dereferenced.
void* Ptr(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Turns the contents back into integers, so that one comparison covers both the size and the
// elements in order.
std::vector<uintptr_t> Values(const CPtrArray& array)
{
    std::vector<uintptr_t> values;
    for (int i = 0; i < array.GetSize(); ++i)
        values.push_back(reinterpret_cast<uintptr_t>(array[i]));
    return values;
}

TEST(ArrayGrowth, AllocatedSizeFollowsTheGrowBy)
{
    struct Case {
        int nSize, nMaxSize, nNewSize, nGrowBy, nExpected;
    };
    // With a grow-by of 0 the step is an eighth of the size, held between 4 and 1024, and is added
    // to the allocation. So 100 gives 100 + 12 = 112, 16000 gives 16000 + 1024 because 2000 is
    // over the limit, and size 0 with 2 allocated gives 2 + 4 = 6. In the last row adding the step
    // would pass INT_MAX, so the result stops there.
    const Case cases[] = {
        {100, 100, 101, 0, 112},             // an eighth of the size
        {16000, 16000, 16001, 0, 17024},     // at most 1024
        {8, 8, 9, 0, 12},                    // at least 4
        {0, 2, 3, 0, 6},
        {100, 100, 101, 50, 150},            // a set grow-by
        {10, 10, 40, 0, 40},                 // never below the new size
        {100, 120, 121, 0, 132},             // added to the allocation, not the size
        {INT_MAX - 2, INT_MAX - 2, INT_MAX - 1, 0, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxArrayGrowAllocSize(c.nSize, c.nMaxSize, c.nNewSize, c.nGrowBy), c.nExpected)
            << c.nSize << " " << c.nMaxSize << " " << c.nNewSize << " " << c.nGrowBy;
}

TEST(PtrArray, GrowingBeyondTheAllocationAddsTheGrowBy)
{
    struct Case {
        int nSize, nGrowBy, nNewSize, nExpectedAlloc;
    };
    const Case cases[] = {
        {100, 0, 101, 112},
        {16000, 0, 16001, 17024},
        {100, 30, 101, 130},
        {100, 0, 100, 100},
    };
    for (const Case& c : cases) {
        CPtrArray array;
        array.SetSize(c.nSize, c.nGrowBy);
        ASSERT_EQ(array.GetAllocSize(), c.nSize);   // allocated exactly
        array.SetAt(c.nSize - 1, Ptr(7));
        // The grow-by is left out here, so the one from the first SetSize must have been
        // remembered: 100 + 30 = 130 in the third case.
        array.SetSize(c.nNewSize);
        EXPECT_EQ(array.GetAllocSize(), c.nExpectedAlloc) << c.nSize;
        EXPECT_EQ(array.GetSize(), c.nNewSize);
        EXPECT_EQ(array.GetUpperBound(), c.nNewSize - 1);
        EXPECT_EQ(array[c.nSize - 1], Ptr(7));
        // In the last case the size does not change, so the final element is still the 7 stored
        // above; in the others it is a new, zeroed one.
        EXPECT_EQ(array[c.nNewSize - 1], c.nNewSize > c.nSize ? nullptr : Ptr(7));
    }
}

TEST(PtrArray, FirstAllocationIsExactButCArrayTakesAtLeastTheGrowBy)
{
    CPtrArray pointers;
    pointers.SetSize(5, 20);
    EXPECT_EQ(pointers.GetAllocSize(), 5);

    struct Case {
        int nNewSize, nGrowBy, nExpectedAlloc;
    };
    // CArray's first allocation is the larger of the size and the grow-by: 5 with 20 allocates 20,
    // but 30 with 20 allocates 30. CPtrArray ignores the grow-by at this point and allocates 5.
    for (const Case& c : {Case{5, 20, 20}, Case{30, 20, 30}, Case{5, 0, 5}}) {
        CArray<int> ints;
        ints.SetSize(c.nNewSize, c.nGrowBy);
        EXPECT_EQ(ints.GetAllocSize(), c.nExpectedAlloc) << c.nNewSize << " " << c.nGrowBy;
        EXPECT_EQ(ints.GetSize(), c.nNewSize);
    }
}

TEST(PtrArray, SizeZeroFreesTheStorageAndNewElementsAreZeroed)
{
    CPtrArray array;
    array.SetSize(3);
    for (int i = 0; i < 3; ++i)
        array[i] = Ptr(i + 1);
    array.SetSize(0);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetAllocSize(), 0);
    EXPECT_TRUE(array.IsEmpty());

    // With the storage gone this counts as a first allocation again, so it is exact and has no
    // growth step.
    array.SetSize(3);
    EXPECT_EQ(array.GetAllocSize(), 3);
    EXPECT_EQ(Values(array), (std::vector<uintptr_t>{0, 0, 0}));

    // Shrinking keeps the storage; growing within it zeroes the new elements.
    for (int i = 0; i < 3; ++i)
        array[i] = Ptr(i + 1);
    void** pData = array.GetData();
    array.SetSize(1);
    array.SetSize(3);
    EXPECT_EQ(array.GetData(), pData);
    EXPECT_EQ(Values(array), (std::vector<uintptr_t>{1, 0, 0}));
}

TEST(PtrArray, SetAtGrowAndAdd)
{
    CPtrArray array;
    // Index 3 in an empty array makes the size 4, and the skipped elements 0 to 2 must read as
    // null.
    array.SetAtGrow(3, Ptr(4));
    EXPECT_EQ(Values(array), (std::vector<uintptr_t>{0, 0, 0, 4}));
    EXPECT_EQ(array.GetAllocSize(), 4);
    array.SetAtGrow(1, Ptr(2));
    EXPECT_EQ(Values(array), (std::vector<uintptr_t>{0, 2, 0, 4}));
    // Add returns the index of the new element, which is the old size.
    EXPECT_EQ(array.Add(Ptr(5)), 4);
    EXPECT_EQ(Values(array), (std::vector<uintptr_t>{0, 2, 0, 4, 5}));
    EXPECT_EQ(array.GetAllocSize(), 8);   // 4 + the minimum step of 4
    EXPECT_EQ(array.ElementAt(4), Ptr(5));
    EXPECT_EQ(array.GetAt(1), Ptr(2));
}

TEST(PtrArray, InsertAt)
{
    struct Case {
        int nIndex, nCount;
        std::vector<uintptr_t> expected;
    };
    // An index past the end first extends the array: inserting two at 5 into three elements zeroes
    // 3 and 4 and gives size 7. A count of 0 changes nothing.
    const Case cases[] = {
        {0, 2, {9, 9, 1, 2, 3}},
        {1, 1, {1, 9, 2, 3}},
        {3, 1, {1, 2, 3, 9}},
        {5, 2, {1, 2, 3, 0, 0, 9, 9}},
        {1, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        CPtrArray array;
        for (uintptr_t v : {1, 2, 3})
            array.Add(Ptr(v));
        array.InsertAt(c.nIndex, Ptr(9), c.nCount);
        EXPECT_EQ(Values(array), c.expected) << c.nIndex << " " << c.nCount;
    }
}

TEST(PtrArray, ArgumentsItCannotRepresentThrow)
{
    CPtrArray array;
    EXPECT_THROW(array.SetSize(-1), HRESULT);
    EXPECT_THROW(array.SetAtGrow(-1, nullptr), HRESULT);
    EXPECT_THROW(array.InsertAt(-1, nullptr), HRESULT);
    EXPECT_THROW(array.InsertAt(0, nullptr, -1), HRESULT);
    array.Add(nullptr);
    // With one element already present, adding INT_MAX more would overflow the int size, so this
    // must be refused before anything is moved.
    EXPECT_THROW(array.InsertAt(0, nullptr, INT_MAX), HRESULT);
    try {
        array.SetSize(-5);
    } catch (HRESULT hr) {
        EXPECT_EQ(static_cast<uint32_t>(hr), 0x80000003u);
    }
    // The failed calls must leave the array as it was, with the single element added above.
    EXPECT_EQ(array.GetSize(), 1);
}

TEST(PtrArray, RuntimeClassHasNoCreationFunction)
{
    const CRuntimeClass* pClass = RUNTIME_CLASS(CPtrArray);
    EXPECT_STREQ(pClass->m_lpszClassName, "CPtrArray");
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(pClass->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(pClass->CreateObject(), nullptr);
    CPtrArray array;
    EXPECT_TRUE(array.IsKindOf(RUNTIME_CLASS(CPtrArray)));
}

TEST(Array, ConstructsAndDestroysNonTrivialElements)
{
    // The counter is static and shared between tests, so it has to start from zero here.
    CCounted::s_nLive = 0;
    {
        CArray<CCounted> array;
        array.SetSize(5);
        EXPECT_EQ(CCounted::s_nLive, 5);
        for (int i = 0; i < 5; ++i)
            array[i].text = "element number " + std::to_string(i);

        array.SetSize(2);   // shrinking destroys
        EXPECT_EQ(CCounted::s_nLive, 2);
        EXPECT_EQ(array.GetAllocSize(), 5);

        // Exactly 40 live objects means that the two moved from the old storage were also
        // destroyed there. A missed destructor call would leave 42.
        array.SetSize(40);   // moved into new storage
        EXPECT_EQ(CCounted::s_nLive, 40);
        EXPECT_EQ(array[1].text, "element number 1");
        EXPECT_EQ(array[2].text, "");

        array.InsertAt(0, CCounted("inserted"), 2);
        EXPECT_EQ(CCounted::s_nLive, 42);
        EXPECT_EQ(array[1].text, "inserted");
        EXPECT_EQ(array[2].text, "element number 0");

        array.RemoveAll();
        EXPECT_EQ(CCounted::s_nLive, 0);
        // Leaves three elements alive on purpose, so that the array's destructor has something to
        // destroy when the scope ends.
        array.SetSize(3);
    }
    EXPECT_EQ(CCounted::s_nLive, 0);
}

TEST(Array, ElementsOfTheArrayItselfSurviveGrowth)
{
    CArray<std::string> array;
    array.SetSize(1);
    array[0] = "a string too long for the small-string buffer";
    for (int i = 1; i < 30; ++i)
        array.Add(array[0]);   // the argument lives in the storage that growth replaces
    // Sizes go from 30 to 41 here, to 46 with the insertion at 45, and to 66 with the 20 at the
    // front. That last insertion moves the filled elements 0–29, 40 and 45 to 20–49, 60 and 65, so
    // 51 falls in the empty gap.
    array.SetAtGrow(40, array[0]);
    array.InsertAt(45, array[0]);
    array.InsertAt(0, array[10], 20);
    for (int i : {0, 19, 20, 49, 60, 65})
        EXPECT_EQ(array[i], "a string too long for the small-string buffer") << i;
    EXPECT_EQ(array[51], "");
    EXPECT_EQ(array.GetSize(), 66);
}

TEST(Array, PlainRecordsAreZeroFilled)
{
    CArray<POINT> points;
    points.SetSize(2, 8);
    EXPECT_EQ(points.GetAllocSize(), 8);
    points[0] = {3, 4};
    // The grow-by of 8 would give only 8 + 8 = 16, so the requested 20 is allocated instead.
    points.SetSize(20);
    EXPECT_EQ(points.GetAllocSize(), 20);
    EXPECT_EQ(points[0].y, 4);
    for (int i = 1; i < 20; ++i)
        EXPECT_TRUE(points[i].x == 0 && points[i].y == 0) << i;
}

} // namespace
} // namespace tv
