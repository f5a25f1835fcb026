/*
 * Checks the global memory functions by writing through GlobalLock and reading back size and
 * bytes. A handle stays the same when its block is resized, but the address of the data may not,
 * so the tests lock again after each GlobalReAlloc. BytesOf does that and copies the content for
 * comparison.
 */
#include "Mac/MacMFC/WinApi/GlobalMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tv {
namespace {

std::vector<unsigned char> BytesOf(HGLOBAL hMem)
{
    const auto* pData = static_cast<const unsigned char*>(GlobalLock(hMem));
    return std::vector<unsigned char>(pData, pData + GlobalSize(hMem));
}

TEST(GlobalMemory, AllocZeroInit)
{
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 100u);
    EXPECT_EQ(BytesOf(hMem), std::vector<unsigned char>(100, 0));
    EXPECT_EQ(GlobalLock(hMem), GlobalLock(hMem));
    // Answers 0 although the block was locked three times above, so locks are not counted and need
    // no matching unlocks.
    EXPECT_EQ(GlobalUnlock(hMem), 0);
    EXPECT_EQ(GlobalFree(hMem), nullptr);
}

TEST(GlobalMemory, EmptyBlockIsAHandle)
{
    // The WIA callback keeps a block of size 0 that it frees later.
    HGLOBAL hMem = GlobalAlloc(0x2062, 0);
    ASSERT_NE(hMem, nullptr);
    EXPECT_EQ(GlobalSize(hMem), 0u);
    // A block of size 0 must be a real handle, distinct from a failure, and be able to grow later
    // without changing.
    ASSERT_EQ(GlobalReAlloc(hMem, 8, GMEM_ZEROINIT), hMem);
    EXPECT_EQ(BytesOf(hMem), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(GlobalFree(hMem), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsHandleAndContent)
{
    struct Case {
        size_t from;
        size_t to;
        UINT flags;
    };
    const Case cases[] = {
        {16, 64, GMEM_ZEROINIT}, {16, 64, GMEM_MOVEABLE | GMEM_ZEROINIT}, {16, 64, 0},
        {64, 16, GMEM_ZEROINIT}, {64, 16, 0}, {32, 32, GMEM_ZEROINIT}, {32, 0, 0}, {1, 1 << 20, GMEM_ZEROINIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " flags " << c.flags);
        HGLOBAL hMem = GlobalAlloc(0, c.from);
        ASSERT_NE(hMem, nullptr);
        std::vector<unsigned char> pattern(c.from);
        // The values run from 0xA0 to at most 0xDF (64 bytes), so none is 0 and kept bytes cannot
        // be mistaken for cleared ones.
        for (size_t i = 0; i < c.from; ++i)
            pattern[i] = static_cast<unsigned char>(0xA0 + i);
        std::memcpy(GlobalLock(hMem), pattern.data(), c.from);
        void* pOldData = GlobalLock(hMem);

        ASSERT_EQ(GlobalReAlloc(hMem, c.to, c.flags), hMem);
        ASSERT_EQ(GlobalSize(hMem), c.to);
        // A resize to the same size must not move the data.
        if (c.to == c.from) {
            EXPECT_EQ(GlobalLock(hMem), pOldData);
        }
        const std::vector<unsigned char> bytes = BytesOf(hMem);
        const size_t kept = std::min(c.from, c.to);
        EXPECT_TRUE(std::equal(pattern.begin(), pattern.begin() + kept, bytes.begin()));
        // Without GMEM_ZEROINIT the added bytes have no promised value, so they are not checked.
        // For 16 -> 64 with the flag, bytes 16 to 63 must be 0.
        if ((c.flags & GMEM_ZEROINIT) && c.to > c.from) {
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + kept, bytes.end()),
                      std::vector<unsigned char>(c.to - c.from, 0));
        }
        GlobalFree(hMem);
    }
}

TEST(GlobalMemory, FailedAllocationAnswersNull)
{
    EXPECT_EQ(GlobalAlloc(0, SIZE_MAX), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_ZEROINIT, SIZE_MAX), nullptr);

    HGLOBAL hMem = GlobalAlloc(0, 4);
    ASSERT_NE(hMem, nullptr);
    std::memcpy(GlobalLock(hMem), "abc", 4);
    // The old block survives a failed resize and still has to be freed, so a caller must not
    // overwrite its only handle with the null result.
    EXPECT_EQ(GlobalReAlloc(hMem, SIZE_MAX, GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GlobalSize(hMem), 4u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(hMem)), "abc");
    GlobalFree(hMem);
}

TEST(GlobalMemory, NullHandle)
{
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalReAlloc(nullptr, 8, 0), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, CopyAndZeroMemory)
{
    char buffer[8] = "1234567";
    CopyMemory(buffer + 1, "ab", 2);
    EXPECT_STREQ(buffer, "1ab4567");
    ZeroMemory(buffer + 3, 2);
    // The literal is split because "\067" would be read as one octal escape. The 8 bytes compared
    // include the terminator.
    EXPECT_EQ(std::memcmp(buffer, "1ab\0\0" "67", 8), 0);
}

TEST(GlobalMemory, CopyRect)
{
    const RECT source{-1, 2, 30, 40};
    RECT target{};
    EXPECT_EQ(CopyRect(&target, &source), TRUE);
    EXPECT_EQ(target.left, -1);
    EXPECT_EQ(target.top, 2);
    EXPECT_EQ(target.right, 30);
    EXPECT_EQ(target.bottom, 40);
    EXPECT_EQ(CopyRect(nullptr, &source), FALSE);
    EXPECT_EQ(CopyRect(&target, nullptr), FALSE);
}

} // namespace
} // namespace tv
