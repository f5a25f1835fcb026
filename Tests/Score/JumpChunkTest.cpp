#include "Score/JumpChunk.h"

#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::ReadBack;
using scoretest::RecordBody;

TEST(JumpChunkTest, KindsAnswerTheirToolsAndPlaces)
{
    struct Case {
        int nKind;
        int nToolId;
        BOOL bAtRowStart;
        BOOL bAtRowEnd;
        int nLeft; // spacing 10, barline x 1000
        int nRight;
    };
    const Case cases[] = {
        {CJumpChunk::kindDaCapoAlCoda, 16462, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDalSegnoAlCoda, 16464, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDaCapoAlFine, 16463, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindDaCapoAlSegno, 16465, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindFine, 16466, FALSE, TRUE, 980, 1020},
        {CJumpChunk::kindSegno, 16467, TRUE, FALSE, 990, 1010},
        {CJumpChunk::kindDalSegnoAlFine, 16470, FALSE, TRUE, 910, 1010},
        {CJumpChunk::kindCoda, 16471, TRUE, FALSE, 990, 1010},
        {CJumpChunk::kindToCoda, 16472, FALSE, TRUE, 930, 1030},
        {CJumpChunk::kindRepeatLastMeasure, 16473, TRUE, TRUE, 990, 1010},
        {CJumpChunk::kindDaCapo, 16559, FALSE, TRUE, 980, 1020},
        {CJumpChunk::kindDalSegno, 16560, FALSE, TRUE, 980, 1020},
        {0, 16467, TRUE, TRUE, 990, 1010},
        {40, 16467, TRUE, TRUE, 990, 1010},
    };
    for (const Case& c : cases) {
        const CJumpChunk jump(1, c.nKind);
        EXPECT_EQ(jump.GetToolId(), c.nToolId) << c.nKind;
        EXPECT_EQ(jump.IsShownAt(TRUE, FALSE), c.bAtRowStart) << c.nKind;
        EXPECT_EQ(jump.IsShownAt(FALSE, TRUE), c.bAtRowEnd) << c.nKind;
        EXPECT_TRUE(jump.IsShownAt(FALSE, FALSE)) << c.nKind;
        EXPECT_EQ(jump.GetHorizontalExtent(1000, 10), std::make_pair(c.nLeft, c.nRight)) << c.nKind;
    }
    CJumpChunk jump(1);
    jump.SetPlacement(0x08801000, -30);
    EXPECT_EQ(jump.GetHorizontalExtent(1000, 10), std::make_pair(960, 980));
    EXPECT_TRUE(jump.AcceptsTool(nullptr, 0x40, 16560, 0));
    EXPECT_FALSE(jump.AcceptsTool(nullptr, 0x40, 16468, 0));
    EXPECT_FALSE(jump.AcceptsTool(nullptr, 0x10, 16467, 0));
}

TEST(JumpChunkTest, RecordsRoundTrip)
{
    CJumpChunk jump(2, CJumpChunk::kindSegno);
    jump.SetBarlineRefId(0x1234);
    EXPECT_EQ(RecordBody(jump), (std::vector<BYTE>{6, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0x08, 0x80, 0x0E, 0x00, 0}));
    for (int nKind = 1; nKind <= CJumpChunk::LAST_KIND; ++nKind) {
        CJumpChunk other(3, nKind);
        other.SetBarlineRefId(77);
        other.SetPlacement(0x08800A80, -120);
        other.SetHiddenFlag(nKind % 2);
        std::unique_ptr<CJumpChunk> pRead = ReadBack(other);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetKind(), nKind);
        EXPECT_EQ(pRead->GetBarlineRefId(), 77);
        EXPECT_EQ(pRead->GetXOffset(), -120);
        EXPECT_EQ(pRead->GetY(), 0x08800A80);
        EXPECT_EQ(pRead->IsHidden(), nKind % 2 != 0);
    }
}

} // namespace
} // namespace tv
