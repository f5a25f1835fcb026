// The emit of note groups through the real page score builder: the stem
// chunk's duration, beam side, articulations and fermata, its heads and
// the stem's length to them, read back through ZUZ and in the page listing.

#include "BuilderSymbolPage.h"
#include "PageScoreListing.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using test::BuilderSymbolPage;

// A group on the symbol page's staff (lines 600 .. 680, middle line 640 at
// pitch 132): a stem at x, heads left of an up stem, right of a down one.
CLocStem EmitGroupAt(int x, std::initializer_list<int> pitches, bool bUp = true)
{
    CLocStem stem(nullptr, true);
    stem.direction = bUp ? 0 : 1;
    stem.stemRect = bUp ? CRect(x, 540, x + 2, 680) : CRect(x, 610, x + 2, 740);
    for (int pitch : pitches) {
        CLocNote& note = stem.notes[stem.noteCount++];
        note.Reset();
        note.used = note.valid = 1;
        note.pitch = pitch;
        note.left = bUp ? 1 : 0;
        note.filledHead = 1;
        const int y = 640 - 10 * (pitch - 132);
        note.headBox = bUp ? CRect(x - 22, y - 9, x, y + 9) : CRect(x + 2, y - 9, x + 24, y + 9);
    }
    stem.SortNotes();
    stem.UpdateHeadBoxes();
    return stem;
}

CStemChunk* EmitOnPage(BuilderSymbolPage& page, CLocStem& stem, int nEnd = CLocStem::endUpper, int nShift = 0)
{
    TStaveParams params;
    CStemChunk* pPrevious = page.Builder().GetLastStem();
    stem.Emit(&page.Builder(), 0, params, nShift, 0, 0, nEnd, nullptr);
    CStemChunk* pStem = page.Builder().GetLastStem();
    return pStem == pPrevious ? nullptr : pStem;
}

TEST(NoteGroupEmit, DurationComesFromTheEndsBeamsTheFlagsOrTheHeadKind)
{
    struct Case {
        const char* name;
        int stemless, filled, flags, leftBeams, rightBeams, end;
        int nDuration, nBeamSide;   // -1: the chunk's own side
    };
    const int nOwnSide = CStemChunk(1).GetPartialBeamSide();
    for (const Case& c : {Case{"two beams right at the upper end", 0, 1, 0, 0, 2, 0, 6, 1},
                          Case{"more beams left", 0, 1, 0, 3, 1, 0, 7, 0},
                          Case{"one beam each side", 0, 1, 0, 1, 1, 0, 5, -1},
                          Case{"beams of the other end do not count", 0, 1, 1, 0, 2, 1, 5, -1},
                          Case{"one flag", 0, 1, 1, 0, 0, 0, 5, -1},
                          Case{"no flag", 0, 1, 0, 0, 0, 0, 4, -1},
                          Case{"hollow without beams", 0, 0, 0, 0, 0, 0, 3, -1},
                          Case{"hollow with beams takes the beams' value", 0, 0, 0, 0, 2, 0, 6, 1},
                          Case{"stemless", 1, 0, 0, 0, 0, 0, 2, -1}}) {
        SCOPED_TRACE(c.name);
        BuilderSymbolPage page;
        CLocStem stem = EmitGroupAt(1000, {132});
        stem.stemless = c.stemless;
        stem.filled = c.filled;
        stem.flagCount = c.flags;
        stem.ends[CLocStem::endUpper].leftBeams = c.leftBeams;
        stem.ends[CLocStem::endUpper].rightBeams = c.rightBeams;
        CStemChunk* pStem = EmitOnPage(page, stem, c.end);
        ASSERT_NE(pStem, nullptr);
        EXPECT_EQ(pStem->GetNoteValue(), c.nDuration);
        EXPECT_EQ(pStem->GetPartialBeamSide(), c.nBeamSide < 0 ? nOwnSide : c.nBeamSide);
        EXPECT_EQ(stem.emitted, 1);
    }
}

TEST(NoteGroupEmit, MarksBecomeArticulationBytesAndTheFermata)
{
    const BYTE above = 255, below = 1;
    struct Case {
        const char* name;
        int marks;
        int nByte;   // the block's byte, -1 none
        BYTE value;
        int nFermata;
    };
    for (const Case& c : {
             Case{"staccato above", 1 << CLocStem::markStaccatoAbove, CStemChunk::artStaccato, above, 0},
             Case{"both staccato bits give below", 3 << CLocStem::markStaccatoAbove, CStemChunk::artStaccato, below, 0},
             Case{"accent below", 1 << CLocStem::markAccentBelow, CStemChunk::artAccent, below, 0},
             Case{"strong accent above", 1 << CLocStem::markStrongAccentAbove, CStemChunk::artSoftAccent, above, 0},
             Case{"tenuto below", 1 << CLocStem::markTenutoBelow, CStemChunk::artTenuto, below, 0},
             Case{"zigzag without stroke above", 1 << CLocStem::markInvertedMordentAbove, CStemChunk::artMordent, above,
                  0},
             Case{"zigzag with stroke below", 1 << CLocStem::markMordentBelow, CStemChunk::artInvertedMordent, below,
                  0},
             Case{"up-bow", 1 << CLocStem::markUpBow, CStemChunk::artBowing, 254, 0},
             Case{"down-bow wins", 3 << CLocStem::markUpBow, CStemChunk::artBowing, 255, 0},
             Case{"fermata above", 1 << CLocStem::markFermataAbove, -1, 0, -1},
             Case{"both fermata bits give below", 3 << CLocStem::markFermataAbove, -1, 0, 1},
         }) {
        SCOPED_TRACE(c.name);
        BuilderSymbolPage page;
        CLocStem stem = EmitGroupAt(1000, {132});
        stem.marks = c.marks;
        CStemChunk* pStem = EmitOnPage(page, stem);
        ASSERT_NE(pStem, nullptr);
        CStemChunk::Articulations expected = CStemChunk::GetDefaultArticulations();
        if (c.nByte >= 0)
            expected[c.nByte] = c.value;
        EXPECT_EQ(pStem->GetArticulations(), expected);
        EXPECT_EQ(pStem->GetFermata(), c.nFermata);

        // The bytes and the fermata survive the file.
        page.Builder().FinishPage();
        test::ReadBackScore readBack(page.Score());
        CScoreObjectList objects;
        readBack.Score().CollectInto(objects);
        std::vector<const CStemChunk*> stems;
        for (const CScoreObject* pObject : objects) {
            if (const auto* pRead = TagCast<CStemChunk>(pObject))
                stems.push_back(pRead);
        }
        ASSERT_EQ(stems.size(), 1u);
        EXPECT_EQ(stems[0]->GetArticulations(), expected);
        EXPECT_EQ(stems[0]->GetFermata(), c.nFermata);
    }
}

// The heads go in order with their boxes widened to the stem; the stem's
// length runs from its tip to the centre row of the head nearest the tip.
TEST(NoteGroupEmit, HeadsFollowTheOrderAndTheStemEndsAtTheFarHead)
{
    for (bool bUp : {true, false}) {
        SCOPED_TRACE(bUp);
        BuilderSymbolPage page;
        CLocStem stem = EmitGroupAt(1000, {128, 132, 135}, bUp);
        stem.notes[1].accidental = 128;
        stem.notes[2].staffOffset = 1;
        CStemChunk* pStem = EmitOnPage(page, stem);
        ASSERT_NE(pStem, nullptr);
        ASSERT_EQ(pStem->GetHeadCount(), 3);
        // The chunk keeps its heads in its own order: each by its pitch.
        auto head = [&](int pitch) -> const CNoteChunk* {
            for (int k = 0; k < pStem->GetHeadCount(); ++k)
                if ((pStem->GetHead(k)->GetPitchPosition() & 0xFFFF) == pitch + 32640)
                    return pStem->GetHead(k);
            return nullptr;
        };
        for (int pitch : {128, 132, 135}) {
            SCOPED_TRACE(pitch);
            ASSERT_NE(head(pitch), nullptr);
            const CRect rect = head(pitch)->GetImageRegion().rect;
            EXPECT_EQ(rect.left, bUp ? 978 : 1000);
            EXPECT_EQ(rect.right, bUp ? 1002 : 1024);
        }
        EXPECT_EQ(head(135)->GetPitchPosition() & 0x10000, 0x10000);   // the staff below
        EXPECT_EQ(head(132)->GetAccidental(), 128);
        EXPECT_EQ(head(128)->GetPitchPosition() & 0x80000, 0x80000);   // its own staff
        // Up: from 540 to the highest head's centre row 610; down: from the
        // lowest head's centre row 680 to 740.
        const int nLength = bUp ? test::StaffPosition(page, 540) - test::StaffPosition(page, 610)
                                : test::StaffPosition(page, 680) - test::StaffPosition(page, 740);
        EXPECT_EQ(pStem->GetStoredStemLength(), bUp ? nLength : -nLength);
        // x: the heads' left edge, or a pixel left of the stem when that
        // lies further left.
        BuilderSymbolPage other;
        CStemChunk* pAt = other.Builder().AddStem(0, bUp ? 978 : 999, 4, 0, bUp, nullptr);
        EXPECT_EQ(pStem->GetVerticalEvent()->GetPosition(), pAt->GetVerticalEvent()->GetPosition());
    }
}

// A group without heads stays not emitted; the others of the staff reach
// the page score and its listing.
TEST(NoteGroupEmit, TransferSkipsGroupsWithoutHeadsAndRefusedStems)
{
    test::BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.BuildPage("emit.png", false);
    CLocMgrSet set(nullptr, nullptr, nullptr);
    CLocStaveData* pData = set.GetOrCreateStaveData(0);
    CLocStem quarter = EmitGroupAt(1500, {132, 134});
    CLocStem eighth = EmitGroupAt(900, {128}, false);
    eighth.ends[CLocStem::endLower].rightBeams = 1;
    CLocStem empty = EmitGroupAt(1200, {});
    for (CLocStem* pStem : {&quarter, &empty, &eighth})
        pData->InsertStem(pData->stemCount, *pStem);
    set.TransferNotes(&page.Builder(), 0);
    EXPECT_EQ(pData->stems[0].emitted, 1);
    EXPECT_EQ(pData->stems[1].emitted, 0);
    EXPECT_EQ(pData->stems[2].emitted, 1);
    page.Builder().FinishPage();
    const auto listings = test::ListRecognizedPages(page.Score());
    ASSERT_EQ(listings.size(), 1u);
    const std::vector<std::string>& lines = listings.begin()->second;
    ASSERT_EQ(lines.size(), 2u);
    // The beamed eighth (its beam at the lower end) and the quarter chord.
    EXPECT_EQ(lines[1], "m1 s0: 0:8 E4 | 24:4 B4 D5");
}

// A fermata holds a rectangle within its box grown by half its size; a
// tenuto near a rectangle goes, the one below first.
TEST(NoteGroupMarks, FermatasAroundAndTenutosCleared)
{
    CLocMgrSet set(nullptr, nullptr, nullptr);
    CLocStaveData* pData = set.GetOrCreateStaveData(0);
    pData->InsertStem(0, EmitGroupAt(1500, {132}));
    CLocStem withFermata = EmitGroupAt(1000, {132});
    withFermata.marks = 1 << CLocStem::markFermataAbove;
    withFermata.markBoxes[CLocStem::markFermataAbove] = CRect(1000, 500, 1040, 520);
    pData->InsertStem(1, withFermata);
    struct Case {
        CRect rect;
        bool bAround;
    };
    for (const Case& c : {Case{CRect(985, 495, 1050, 525), true}, Case{CRect(980, 490, 1059, 529), true},
                          Case{CRect(975, 495, 1050, 525), false}, Case{CRect(985, 495, 1060, 525), false}}) {
        SCOPED_TRACE(c.rect.left * 10000 + c.rect.right);
        EXPECT_EQ(pData->stems[1].HasFermataAround(c.rect), c.bAround);
        EXPECT_EQ(pData->stems[0].HasFermataAround(c.rect), false);
        EXPECT_EQ(pData->AnyFermataAround(c.rect), c.bAround);
    }

    TStaveParams params;
    params.staffHeight = 80;   // grown by 8 rows
    CLocStem group = EmitGroupAt(1000, {132});
    group.marks = (1 << CLocStem::markTenutoAbove) | (1 << CLocStem::markTenutoBelow);
    group.markBoxes[CLocStem::markTenutoAbove] = CRect(1000, 520, 1020, 524);
    group.markBoxes[CLocStem::markTenutoBelow] = CRect(1000, 700, 1020, 704);
    EXPECT_FALSE(group.ClearTenutoMarksIn(CRect(1005, 713, 1010, 720), params));
    EXPECT_TRUE(group.ClearTenutoMarksIn(CRect(1000, 520, 1020, 704), params));
    EXPECT_EQ(group.marks, 1 << CLocStem::markTenutoAbove);
    EXPECT_TRUE(group.ClearTenutoMarksIn(CRect(1005, 530, 1010, 540), params));
    EXPECT_EQ(group.marks, 0);
    EXPECT_FALSE(group.ClearTenutoMarksIn(CRect(1000, 520, 1020, 704), params));
}

TEST(NoteGroupEmit, AStemTheBuilderRefusesLeavesTheGroupNotEmitted)
{
    BuilderSymbolPage page;
    page.Builder().MarkPageMeasures(page.System(0), 0);
    CLocStem stem = EmitGroupAt(1000, {132});
    stem.marks = 1 << CLocStem::markFermataAbove;
    EXPECT_EQ(EmitOnPage(page, stem), nullptr);
    EXPECT_EQ(stem.emitted, 0);
}

} // namespace
} // namespace tv
