// A score with an ossia over part of a measure, paginated and drawn
// through the paint context onto a recording device: the ossia row draws
// the notes inside its ossia, just as the staff below draws its own, and
// nothing of the ossia staff outside it.

#include "LayoutTestScore.h"

#include "../ScoreTestModel.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/OssiaChunk.h"
#include "Score/Pagging/PaintContext.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

// A glyph as it lands on the device.
struct DrawnGlyph {
    QString text;
    QPointF point;
};

class OssiaRowDrawing : public ::testing::Test {
protected:
    // Staff 0 is an ossia above staff 1; both have two systems. The ossia
    // covers the first half of the ossia staff's first measure, whose
    // second measure stays hidden. Each staff holds a quarter on its middle
    // line at positions 0x2000 (inside the ossia) and 0x6000 (outside).
    void SetUp() override
    {
        auto pNew = std::make_unique<CPart>(1);
        pNew->InitEmpty(&score, &score.GetObjectIdCounter());
        CSystemManager& manager = *pNew->GetSystemManager();
        manager.CreateStaff(0, CStaff::kindOssiaAbove, 0);
        manager.CreateStaff(0, CStaff::kindNormal, 1);
        for (int k = 0; k < 2; ++k)
            manager.CreateSystemWithMeasures(k, 12000, CBarlineChunk::kindSingle);
        pNew->GetPageList().SetDefault(PAGE_ROLE_REGULAR, layouttest::PageRecord(30000, 40000));
        pPart = pNew.get();
        score.AddPart(std::move(pNew));

        manager.GetSystem(1)->GetMeasure(0)->StoreShown(FALSE);
        int nId = 900;
        for (int s = 0; s < 2; ++s) {
            for (const int nPosition : {0x2000, 0x6000}) {
                CVerticalEventChunk* pEvent =
                    scoretest::PlaceEvent(manager.GetSystem(0)->GetMeasure(s), nPosition, nId++, {scoretest::QUARTER});
                scoretest::AddHead(pEvent, 0, nId++, STAFF_STEP_BOTTOM_LINE + 4);
            }
        }
        CMeasure* pOssiaMeasure = manager.GetSystem(0)->GetMeasure(0);
        pOssia = COssiaChunkData::Create(nullptr, pOssiaMeasure, 0, pOssiaMeasure, 0x4000);
        ASSERT_NE(pOssia, nullptr);
        pOssia->RebuildViews();
        score.InvalidateLayout(nullptr);
    }

    void Draw() { layouttest::DrawPartPages(context, dc, *pPart); }

    CLayoutStaffRow* Row(int n) const
    {
        return pPart->GetFirstLayoutPage()->GetFirstLine()->GetRows()[static_cast<size_t>(n)].get();
    }

    // The glyphs whose baseline lies on the row's staff (a head's lies a
    // little below its step); bar numbers stand above it.
    std::vector<DrawnGlyph> GlyphsOnRow(const CLayoutStaffRow* pRow)
    {
        context.SetCurrentStaff(pRow);
        const int nSpacing = context.GetStaffLineSpacing();
        const double dTop = context.GetStaffTopY();
        const double dBottom = context.GetStaffTopY() + 4 * nSpacing + nSpacing / 2;
        std::vector<DrawnGlyph> glyphs;
        for (const PaintRecord& record : device.RecordsOf(PaintRecord::Text)) {
            const QPointF point = record.transform.map(record.points[0]);
            if (point.y() >= dTop && point.y() <= dBottom)
                glyphs.push_back({record.text, point});
        }
        return glyphs;
    }

    CScore score;
    CPart* pPart = nullptr;
    COssiaChunkData* pOssia = nullptr;
    test::RecordingPaintDevice device{QSize(32000, 42000)};
    CDC dc{nullptr, new QPainter(&device), nullptr};
    CPaintContext context{nullptr};
};

TEST_F(OssiaRowDrawing, TheOssiaRowDrawsTheNotesInsideItsOssiaAsTheStaffBelowDoes)
{
    ASSERT_EQ(pPart->GetLayoutPageCount(), 1);
    ASSERT_EQ(pPart->GetFirstLayoutPage()->GetFirstLine()->GetRowCount(), 2);
    const CLayoutStaffRow* pOssiaRow = Row(0);
    const CLayoutStaffRow* pStaffRow = Row(1);
    ASSERT_TRUE(pOssiaRow->IsOssia());
    Draw();

    // The row keeps the ossia's stretch, named by the ossia.
    ASSERT_EQ(pOssiaRow->GetOssiaRanges().size(), 1u);
    const tagOssiaRange range = pOssiaRow->GetOssiaRanges()[0];
    EXPECT_EQ(range.nValue, pOssia->GetObjectId());
    EXPECT_EQ(pOssiaRow->OssiaValueAt((range.nFrom + range.nTo) / 2), pOssia->GetObjectId());
    EXPECT_EQ(pOssiaRow->OssiaValueAt(range.nTo + 1), 0);
    // The row registered before its items gave it the range; drawing hands
    // the range to the paint context, which bounds the row's barlines by it.
    context.SetCurrentStaff(pOssiaRow);
    ASSERT_NE(context.GetCurrentRow(), nullptr);
    ASSERT_EQ(context.GetCurrentRow()->spans.size(), 1u);
    EXPECT_EQ(context.GetCurrentRow()->spans[0].nStart, range.nFrom);
    EXPECT_EQ(context.GetCurrentRow()->spans[0].nEnd, range.nTo);

    // The staff below draws a head for each of its notes.
    const std::vector<DrawnGlyph> below = GlyphsOnRow(pStaffRow);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0].text, below[1].text);
    const double dInsideX = std::min(below[0].point.x(), below[1].point.x());

    // The ossia row draws the same head over the first one, its rows' top
    // lines apart, and nothing for the note beyond the ossia.
    const std::vector<DrawnGlyph> ossia = GlyphsOnRow(pOssiaRow);
    ASSERT_EQ(ossia.size(), 1u);
    EXPECT_EQ(ossia[0].text, below[0].text);
    EXPECT_NEAR(ossia[0].point.x(), dInsideX, 0.5);
    context.SetCurrentStaff(pStaffRow);
    const int nBelowTop = context.GetStaffTopY();
    context.SetCurrentStaff(pOssiaRow);
    EXPECT_NEAR(below[0].point.y() - ossia[0].point.y(), nBelowTop - context.GetStaffTopY(), 0.5);
}

} // namespace
} // namespace tv
