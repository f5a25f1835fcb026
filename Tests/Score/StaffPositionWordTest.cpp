#include "Score/StaffPositionWord.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(StaffPositionWord, PacksAndUnpacksStepFractionAndReference)
{
    const struct {
        int nStep;
        int nFraction;
        DWORD dwReference;
        int nWord;
        int nFromBottomLine;
        int nStaffOffset;
    } cases[] = {
        {0x8000, 0, STAFF_REFERENCE_OWN, 0x08800000, 0, 0},
        {0x8008, 0x80, STAFF_REFERENCE_OWN, 0x088008 << 8 | 0x80, 8, 0},
        // Below the bottom line: steps under 0x8000, negative from the line.
        {0x7FF6, 0xFF, STAFF_REFERENCE_BELOW, 0x017FF6FF, -10, 1},
        {0x0000, 1, STAFF_REFERENCE_ABOVE, 0x20000001, -0x8000, -1},
        {0xFFFF, 0, 0, 0x00FFFF00, 0x7FFF, 0},
        // A negative step wraps into the 16-bit field.
        {-1, 0, STAFF_REFERENCE_OWN, 0x08FFFF00, 0x7FFF, 0},
        // A step at STAFF_STEP_BOTTOM_LINE + n, n negative.
        {STAFF_STEP_BOTTOM_LINE - 3, 0x40, STAFF_REFERENCE_OWN, 0x087FFD40, -3, 0},
    };
    for (const auto& c : cases) {
        const int nWord = MakeStaffPosition(c.nStep, c.nFraction, c.dwReference);
        EXPECT_EQ(static_cast<DWORD>(nWord), static_cast<DWORD>(c.nWord)) << c.nStep;
        EXPECT_EQ(GetStaffPositionStep(nWord), c.nStep & 0xFFFF) << c.nStep;
        EXPECT_EQ(GetStaffPositionFraction(nWord), c.nFraction) << c.nStep;
        EXPECT_EQ(GetStepsFromBottomLine(nWord), c.nFromBottomLine) << c.nStep;
        EXPECT_EQ(GetStaffReference(nWord), c.dwReference) << c.nStep;
        EXPECT_EQ(GetReferencedStaffOffset(nWord), c.nStaffOffset) << c.nStep;
    }
    // One step is one unit of the word above its fraction.
    EXPECT_EQ(MakeStaffPosition(0x8001, 0) - MakeStaffPosition(0x8000, 0), STAFF_POSITION_STEP_UNIT);
}

TEST(StaffPositionWord, ANegativeWordKeepsItsFieldsApart)
{
    // Bits 28, 30 and 31 set: the word is negative, yet the step does not
    // take the sign and the reference does not see those bits.
    const int nWord = static_cast<int>(0xD17FF620u);
    ASSERT_LT(nWord, 0);
    EXPECT_EQ(GetStaffPositionStep(nWord), 0x7FF6);
    EXPECT_EQ(GetStaffPositionFraction(nWord), 0x20);
    EXPECT_EQ(GetStaffReference(nWord), STAFF_REFERENCE_BELOW);
    EXPECT_EQ(GetReferencedStaffOffset(nWord), 1);
    // Replacing the reference keeps the bits outside the mask.
    EXPECT_EQ(static_cast<DWORD>(ReplaceStaffReference(nWord, STAFF_REFERENCE_ABOVE)), 0xF07FF620u);
    EXPECT_EQ(static_cast<DWORD>(ReplaceStaffReference(nWord, 0)), 0xD07FF620u);
}

TEST(StaffPositionWord, UnknownReferenceCombinationsCountAsTheOwnStaffAndOnlyAnEmptyOneIsCompleted)
{
    for (DWORD dwReference : {0u, 0x02000000u, 0x04000000u, 0x09000000u, 0x21000000u, 0x2F000000u})
        EXPECT_EQ(GetReferencedStaffOffset(static_cast<int>(dwReference | 0x00800400)), 0) << dwReference;

    EXPECT_EQ(CompleteStaffReference(0x00800400), 0x08800400);
    EXPECT_EQ(static_cast<DWORD>(CompleteStaffReference(static_cast<int>(0x80800400u))), 0x88800400u);
    EXPECT_EQ(CompleteStaffReference(0x20800400), 0x20800400);
    EXPECT_EQ(CompleteStaffReference(0x04800400), 0x04800400);
}

} // namespace
} // namespace tv
