#include "Score/Measure.h"

#include "GridTestSupport.h"
#include "Layout/RecordingItemPool.h"
#include "Layout/RecordingPaintContext.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Score/BarlineChunk.h"
#include "Score/ChunkTextList.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/SystemOperations.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestSimpleChunk;

constexpr int SPACING = 100;
// Item y of a five-line staff's bottom and top lines; an item's top is its
// smaller word.
constexpr int BOTTOM_LINE = 0x08800000;
constexpr int TOP_LINE = 0x08800800;

// One staff of three systems, 1000 wide, whose notes run from 100 to 900.
class MeasureDrawing {
public:
    // The document's "Clefs" (8254) and "Display Rhythmic Errors" (8252).
    explicit MeasureDrawing(int nClefs = 0, bool bRhythmErrors = true)
        : document({{8254, nClefs}}, {{8252, bRhythmErrors}})
    {
        score.SetDocument(&document);
        auto pPart = std::make_unique<CPart>(1);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        manager = pPart->GetSystemManager();
        scoretest::BuildGrid(*manager, 1, 3);
        score.AddPart(std::move(pPart));
        for (int k = 0; k < 3; ++k) {
            manager->GetSystem(k)->SetLayoutLeft(100);
            manager->GetSystem(k)->SetRightReserve(100);
        }
    }
    ~MeasureDrawing() { GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_SHOW_HIDDEN, 0); }

    CMeasure* Measure(int nSystem) const { return manager->GetSystem(nSystem)->GetMeasure(0); }
    CSystem* System(int nSystem) const { return manager->GetSystem(nSystem); }

    // Registers the measure's items as the row does.
    std::vector<int> Draw(int nSystem, int x, BOOL bFirst, BOOL bLast, const tagMeasureOffsets& offsets = {})
    {
        std::vector<int> items;
        Measure(nSystem)->Draw(pool, x, SPACING, items, bFirst, bLast, offsets);
        return items;
    }
    // The chunk and left edge of every item, in order.
    std::vector<std::pair<const CChunk*, int>> Placed(const std::vector<int>& items)
    {
        std::vector<std::pair<const CChunk*, int>> placed;
        for (const int nSlot : items)
            placed.emplace_back(pool.At(nSlot).pChunk, pool.At(nSlot).nLeft);
        return placed;
    }

    scoretest::SettingsDocument document;
    // Outlives the chunks, which withdraw their items when they go.
    layouttest::CRecordingItemPool pool;
    CScore score;
    CSystemManager* manager = nullptr;
};

using Placement = std::vector<std::pair<const CChunk*, int>>;

TEST(MeasureDrawing, StartSignsRegisterAtTheirOffsetsWhenDue)
{
    MeasureDrawing f;
    CClefChunk* pClef = InsertClefDirectly(f.Measure(0), 0, 901);
    CKeySignatureChunk* pKey = InsertKeySignatureDirectly(f.Measure(0), 902);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    CTimeSignatureChunk* pTime = InsertTimeSignatureDirectly(f.System(0), 903);
    f.manager->ChainClefsAndKeys();
    const tagMeasureOffsets offsets{.nClef = 10, .nKeySignature = 50, .nTimeSignature = 120};

    // Where clef, key and time signature are written.
    const std::vector<int> first = f.Draw(0, 200, TRUE, FALSE, offsets);
    EXPECT_EQ(f.Placed(first), (Placement{{pClef, 210}, {pKey, 250}, {pTime, 320}}));
    for (const int nSlot : first) {
        EXPECT_EQ(f.pool.FlagsAt(nSlot), 0);
        EXPECT_EQ(f.pool.At(nSlot).nTop, BOTTOM_LINE);
        EXPECT_EQ(f.pool.At(nSlot).nBottom, TOP_LINE);
    }
    EXPECT_EQ(f.pool.At(first[0]).nRight, 210 + CClefChunk::GetWidth(SPACING, FALSE));
    EXPECT_EQ(f.pool.At(first[2]).nRight, 320 + 2 * SPACING);

    // A row's first measure repeats clef (marked as carried over) and key,
    // but the time signature stands only where it starts.
    const std::vector<int> repeated = f.Draw(1, 0, TRUE, FALSE, offsets);
    EXPECT_EQ(f.Placed(repeated), (Placement{{pClef, 10}, {pKey, 50}}));
    EXPECT_EQ(f.pool.FlagsAt(repeated[0]), CMeasure::INHERITED_CLEF);

    // Inside a row nothing is due.
    EXPECT_TRUE(f.Draw(1, 0, FALSE, FALSE, offsets).empty());
}

TEST(MeasureDrawing, ClefChangesRegisterSmallWhereTheyStandAndARowsOpeningClefOnce)
{
    MeasureDrawing f;
    CClefChunk* pStart = InsertClefDirectly(f.Measure(0), 0, 901);
    CClefChunk* pChange = InsertClefDirectly(f.Measure(0), 0x4000, 902);
    pChange->ChangeType(nullptr, CClefChunk::kindBass);
    CClefChunk* pBack = InsertClefDirectly(f.Measure(1), 0, 903);
    f.manager->ChainClefsAndKeys();
    const tagMeasureOffsets offsets{.nClef = 10};
    const int nSmall = CClefChunk::GetWidth(SPACING, TRUE);
    const int nFull = CClefChunk::GetWidth(SPACING, FALSE);
    struct Case {
        const char* name;
        int nSystem, x;
        BOOL bFirst;
        // Chunk, left and width of each item.
        std::vector<std::tuple<const CChunk*, int, int>> items;
    };
    const Case cases[] = {
        // The change at x + 100 + 800 x 0x4000 / 0x8000; the clef written at
        // the start is the row's opening clef.
        {"row start", 0, 200, TRUE, {{pStart, 210, nFull}, {pChange, 700, nSmall}}},
        // Inside the row a clef at the measure's start stands where its
        // notes begin.
        {"inside the row", 1, 1000, FALSE, {{pBack, 1100, nSmall}}},
        {"row start again", 1, 0, TRUE, {{pBack, 10, nFull}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::tuple<const CChunk*, int, int>> items;
        for (const int nSlot : f.Draw(c.nSystem, c.x, c.bFirst, FALSE, offsets)) {
            const auto& item = f.pool.At(nSlot);
            items.emplace_back(item.pChunk, item.nLeft, item.nRight - item.nLeft);
            EXPECT_EQ(item.nAnchorX, item.nLeft);
        }
        EXPECT_EQ(items, c.items);
    }
    // From a step below the bottom line to a step above the top line.
    ASSERT_FALSE(pChange->GetDisplayItems().empty());
    const auto& change = f.pool.At(pChange->GetDisplayItems().back());
    EXPECT_EQ(change.nTop, 0x087FFF00);
    EXPECT_EQ(change.nBottom, 0x08800900);
}

TEST(MeasureDrawing, ClefSettingDecidesWhetherAnInheritedClefIsShown)
{
    for (const int nClefs : {0, 1}) {
        SCOPED_TRACE(nClefs);
        MeasureDrawing f(nClefs);
        CClefChunk* pClef = InsertClefDirectly(f.Measure(0), 0, 901);
        f.manager->ChainClefsAndKeys();
        ASSERT_EQ(f.Measure(1)->GetStartClef(), pClef);
        EXPECT_EQ(f.Draw(1, 0, TRUE, FALSE).size(), nClefs == 0 ? 1u : 0u);
        // The measure that holds it shows it either way.
        EXPECT_EQ(f.Draw(0, 0, TRUE, FALSE).size(), 1u);
    }
}

TEST(MeasureDrawing, HiddenObjectsRegisterOnlyWhileHiddenObjectsAreShown)
{
    MeasureDrawing f;
    auto* pMark = Place<TestSimpleChunk>(f.Measure(0), 0x4000, 901);
    auto* pHiddenMark = Place<TestSimpleChunk>(f.Measure(0), 0x6000, 902);
    CMeasureChunk::SetHidden(pHiddenMark, nullptr, TRUE);
    CClefChunk* pClef = InsertClefDirectly(f.Measure(0), 0, 903);
    CMeasureChunk::SetHidden(pClef, nullptr, TRUE);
    f.manager->ChainClefsAndKeys();

    // The simple marks lie at x + 100 + 800 x position / 0x8000 - spacing / 2.
    EXPECT_EQ(f.Placed(f.Draw(0, 0, TRUE, FALSE)), (Placement{{pMark, 450}}));
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_SHOW_HIDDEN, CToolPaletteState::MODE_SHOW_HIDDEN);
    EXPECT_EQ(f.Placed(f.Draw(0, 0, TRUE, FALSE)), (Placement{{pClef, 0}, {pMark, 450}, {pHiddenMark, 650}}));
}

TEST(MeasureDrawing, EventsRegisterOneUnitWideLyricHitItems)
{
    MeasureDrawing f;
    CVerticalEventChunk* pStart = scoretest::PlaceEvent(f.Measure(0), 0, 901, {4});
    CVerticalEventChunk* pMiddle = scoretest::PlaceEvent(f.Measure(0), 0x4000, 902, {4});
    CVerticalEventChunk* pEnd = scoretest::PlaceEvent(f.Measure(0), 0x8000, 903, {4});

    // x + 100 + 800 x position / 0x8000 + spacing x 9 / 16, spacing 160.
    std::vector<int> items;
    f.Measure(0)->RegisterEventHits(f.pool, 50, 160, items);
    EXPECT_EQ(f.Placed(items), (Placement{{pStart, 240}, {pMiddle, 640}, {pEnd, 1040}}));
    for (const int nSlot : items) {
        const auto& item = f.pool.At(nSlot);
        EXPECT_EQ(item.nRight - item.nLeft, 1);
        EXPECT_EQ(item.nTop, 0x087FF000);
        EXPECT_EQ(item.nBottom, 0x087FF500);
        EXPECT_EQ(f.pool.FlagsAt(nSlot), CDisplayItem::flagLyric);
    }
    // Drawing registers the same hit items besides each event's own.
    std::vector<int> drawn;
    for (const int nSlot : f.Draw(0, 50, FALSE, FALSE))
        if (f.pool.FlagsAt(nSlot) == CDisplayItem::flagLyric)
            drawn.push_back(nSlot);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(f.pool.At(drawn[1]).nLeft, 50 + 100 + 400 + SPACING * 9 / 16);
}

TEST(MeasureDrawing, LastMeasureOfARowShowsTheNextSystemsChangesAsCourtesySigns)
{
    for (const BOOL bCourtesy : {TRUE, FALSE}) {
        SCOPED_TRACE(bCourtesy);
        MeasureDrawing f;
        // Time and key change where the second system starts.
        CTimeSignatureChunk* pNextTime = InsertTimeSignatureDirectly(f.System(1), 902);
        pNextTime->SetMeter(3, 4, bCourtesy);
        CKeySignatureChunk* pNextKey = InsertKeySignatureDirectly(f.Measure(1), 904);
        pNextKey->Set(1, CKeySignatureChunk::KIND_FLATS, bCourtesy);
        f.manager->ChainClefsAndKeys();
        const tagMeasureOffsets offsets{.nCourtesyTime = 300, .nCourtesyKey = 150};

        // Measured back from the system's right edge at x + 1000.
        const Placement placed = f.Placed(f.Draw(0, 40, FALSE, TRUE, offsets));
        if (bCourtesy)
            EXPECT_EQ(placed, (Placement{{pNextTime, 740}, {pNextKey, 890}}));
        else
            EXPECT_TRUE(placed.empty());
        // Not before the row's end.
        EXPECT_TRUE(f.Draw(0, 40, FALSE, FALSE, offsets).empty());
        // Where nothing changes next only the measure's own signs stand,
        // and after the last system there is nothing to announce.
        EXPECT_EQ(f.Placed(f.Draw(1, 40, FALSE, TRUE, offsets)), (Placement{{pNextKey, 40}, {pNextTime, 40}}));
        EXPECT_TRUE(f.Draw(2, 40, FALSE, TRUE, offsets).empty());
    }
}

TEST(MeasureDrawing, SystemBarlineItems)
{
    struct Case {
        BOOL bLeft;
        BOOL bSelected;
        BOOL bExtra;
        int nKind;
        // Left, right and flags of each item.
        std::vector<std::array<int, 3>> items;
    };
    const Case cases[] = {
        {FALSE, FALSE, FALSE, CBarlineChunk::kindSingle, {{400, 600, 0x20}}},
        // The left barline reaches over the extension.
        {TRUE, FALSE, FALSE, CBarlineChunk::kindSingle, {{400, 640, 0x20}}},
        {TRUE, TRUE, FALSE, CBarlineChunk::kindSingle, {{500, 640, 0x24}}},
        {FALSE, FALSE, TRUE, CBarlineChunk::kindFinal, {{400, 600, 0x28}}},
        // A repeat that opens the row gets a second item for its sign after
        // the row's clef and key, in every row.
        {TRUE, TRUE, TRUE, CBarlineChunk::kindStartRepeat, {{500, 640, 0x2C}, {470, 670, 0x60}}},
        {TRUE, FALSE, FALSE, CBarlineChunk::kindStartRepeatAfterFinal, {{400, 640, 0x20}, {470, 670, 0x60}}},
        // Inside the row the barline is its own sign.
        {FALSE, TRUE, FALSE, CBarlineChunk::kindEndAndStartRepeat, {{500, 600, 0x24}}},
        {FALSE, FALSE, FALSE, CBarlineChunk::kindStartRepeat, {{400, 600, 0x20}}},
        {FALSE, TRUE, FALSE, CBarlineChunk::kindEndRepeat, {{500, 600, 0x24}}},
    };
    const tagMeasureOffsets offsets{.nBarlineExtension = 40, .nRepeat = 70};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.bLeft << " selected " << c.bSelected << " kind " << c.nKind);
        MeasureDrawing f;
        CBarlineChunk* pBarline = f.Measure(1)->GetSystemBarline(c.bLeft);
        pBarline->SetParam(nullptr, CBarlineChunk::paramKind, c.nKind);
        std::vector<int> items;
        f.Measure(1)->DrawSystemBarline(f.pool, c.bLeft, 500, SPACING, items, TRUE, c.bSelected, c.bExtra, offsets);
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = f.pool.At(items[i]);
            EXPECT_EQ(item.pChunk, pBarline);
            EXPECT_EQ((std::array<int, 3>{item.nLeft, item.nRight, f.pool.FlagsAt(items[i])}), c.items[i]);
            EXPECT_EQ(item.nTop, 0x087FFF00);
            EXPECT_EQ(item.nBottom, 0x08800900);
        }
        EXPECT_EQ(f.pool.At(items[0]).nAnchorX, 500);
    }
}

TEST(MeasureDrawing, HiddenBarlineRegistersOnlyWhileHiddenObjectsAreShown)
{
    MeasureDrawing f;
    f.Measure(0)->GetSystemBarline(FALSE)->SetParam(nullptr, CBarlineChunk::paramHidden, 1);
    std::vector<int> items;
    f.Measure(0)->DrawSystemBarline(f.pool, FALSE, 500, SPACING, items, TRUE, FALSE, FALSE, {});
    EXPECT_TRUE(items.empty());
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_SHOW_HIDDEN, CToolPaletteState::MODE_SHOW_HIDDEN);
    f.Measure(0)->DrawSystemBarline(f.pool, FALSE, 500, SPACING, items, FALSE, FALSE, FALSE, {});
    EXPECT_EQ(items.size(), 1u);
}

TEST(MeasureDrawing, StaffHighlightsFollowSelectionErrorsSettingAndPrintMode)
{
    struct Case {
        int nFlags;
        bool bErrorSetting;
        const char* pszCall;
    };
    // Lines, first step, hidden mask, width, repeat, selected, error, erase.
    const Case cases[] = {
        {0, true, "DrawStaffLines 0 4 32770 2 1000 1 1 1 0"},
        {CMeasure::DRAW_PLAIN, true, "DrawStaffLines 0 4 32770 2 1000 1 0 0 0"},
        {0, false, "DrawStaffLines 0 4 32770 2 1000 1 1 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCall);
        MeasureDrawing f(0, c.bErrorSetting);
        CMeasure* pMeasure = f.Measure(0);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 4);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramFirstLineStep, 0x8002);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, 2);
        pMeasure->SetRepeatLastRecorded(nullptr, TRUE);
        pMeasure->SetMeasureMarked();
        pMeasure->SetRhythmError(TRUE);
        layouttest::CRecordingPaintContext context;
        pMeasure->DrawStaff(context, c.nFlags, nullptr, 0);
        EXPECT_EQ(context.calls, std::vector<std::string>{c.pszCall});
    }
}

TEST(MeasureDrawing, MultiRestCountStandsMidwayBetweenTheIndentsOfAMeasureWithoutNotes)
{
    MeasureDrawing f;
    f.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, 100);
    f.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramRightIndent, 200);
    COpSystemSetMultiRest::Change(nullptr, f.System(0), 4);
    layouttest::CRecordingPaintContext context;
    f.Measure(0)->DrawStaff(context, 0, nullptr, 0);
    EXPECT_EQ(context.CallsStartingWith("DrawMultiRestSign"), std::vector<std::string>{"DrawMultiRestSign 450 4"});
    // Without a count only the lines are drawn.
    layouttest::CRecordingPaintContext plain;
    f.Measure(1)->DrawStaff(plain, 0, nullptr, 0);
    EXPECT_TRUE(plain.CallsStartingWith("DrawMultiRestSign").empty());
    // A measure with notes of its own does not rest with its column.
    scoretest::PlaceEvent(f.Measure(0), 0x1000, 901, {4});
    layouttest::CRecordingPaintContext playing;
    f.Measure(0)->DrawStaff(playing, 0, nullptr, 0);
    EXPECT_TRUE(playing.CallsStartingWith("DrawMultiRestSign").empty());
}

TEST(MeasureDrawing, LyricLineTextJoinsSyllablesByTheirSeparators)
{
    MeasureDrawing f;
    CMeasure* pMeasure = f.Measure(0);
    CVerticalEventChunk* pFirst = scoretest::PlaceEvent(pMeasure, 0x1000, 901, {4});
    CVerticalEventChunk* pSecond = scoretest::PlaceEvent(pMeasure, 0x3000, 902, {4});
    CVerticalEventChunk* pThird = scoretest::PlaceEvent(pMeasure, 0x5000, 903, {4});
    // Line 0: a hyphenated word, then a word end.
    pFirst->StoreLyric(tagLyric("Hal", '-', 0), 0);
    pSecond->StoreLyric(tagLyric("lo", ' ', 0), 0);
    // Line 1: blanks and bars go, an extender or a lone hyphen adds nothing,
    // and "_" ends a word.
    pFirst->StoreLyric(tagLyric("a b|c", '_', 1), 1);
    pSecond->StoreLyric(tagLyric("_", ' ', 1), 1);
    pThird->StoreLyric(tagLyric(" - ", '-', 1), 1);
    // Line 2 holds nothing that counts.
    pThird->StoreLyric(tagLyric("|", ' ', 2), 2);

    std::vector<tagLyricLineText> lines;
    pMeasure->CollectLyricText(lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_STREQ(lines[0].strText.GetString(), "Hal|lo ");
    EXPECT_EQ(lines[0].events, (std::vector<CVerticalEventChunk*>{pFirst, pSecond}));
    EXPECT_STREQ(lines[1].strText.GetString(), "abc ");
    EXPECT_EQ(lines[1].events, (std::vector<CVerticalEventChunk*>{pFirst}));
    EXPECT_TRUE(lines[2].strText.IsEmpty());
    EXPECT_TRUE(lines[2].events.empty());

    // A second measure appends to the lines collected so far.
    scoretest::PlaceEvent(f.Measure(1), 0x1000, 904, {4})->StoreLyric(tagLyric("ja", ' ', 0), 0);
    f.Measure(1)->CollectLyricText(lines);
    EXPECT_STREQ(lines[0].strText.GetString(), "Hal|lo ja ");
    EXPECT_EQ(lines.size(), 4u);
}

TEST(MeasureDrawing, UsedLyricLinesAreFlaggedAndTheFlagsGrowToHoldThem)
{
    MeasureDrawing f;
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(f.Measure(0), 0x1000, 901, {4});
    pEvent->StoreLyric(tagLyric("la", ' ', 0), 0);
    pEvent->StoreLyric(tagLyric("lu", ' ', 3), 3);
    scoretest::PlaceEvent(f.Measure(0), 0x2000, 902, {4})->StoreLyric(tagLyric("li", ' ', 1), 1);

    std::vector<BYTE> flags;
    f.Measure(0)->CollectUsedLyricLines(flags);
    EXPECT_EQ(flags, (std::vector<BYTE>{1, 1, 0, 1}));
    // Flags already set stay; a longer vector keeps its length.
    std::vector<BYTE> longer{0, 0, 1, 0, 1, 0};
    f.Measure(0)->CollectUsedLyricLines(longer);
    EXPECT_EQ(longer, (std::vector<BYTE>{1, 1, 1, 1, 1, 0}));
}

// The width of a line of text in the style, as the score's styles give it
// at zoom 100.
int StyledTextWidth(CDC& dc, const CScore& score, const char* pszText, int nStyle)
{
    const CChunkTextList text(Utf8ToUtf32(pszText), nStyle);
    return CTextDataDrawer(&dc, &text, &score.GetTextStyles(), 100.0, false).GetLineWidth(0);
}

TEST(MeasureDrawing, MeasuredSyllablesAndTextsAreAsWideAsTheirTextInTheScoresStyles)
{
    constexpr int LYRIC_STYLE = 1;
    MeasureDrawing f;
    CMeasure* pMeasure = f.Measure(0);
    // As a file load leaves them: syllables stored before the events join
    // the measure, so that nothing has counted the lines yet.
    const struct {
        int nPosition;
        const char* pszFirst;
        char chSeparator;
        const char* pszSecond;
    } events[] = {{0x1000, "Hal", '-', "Wan"}, {0x3000, "le", '-', "_"}, {0x5000, "lujah", ' ', "dering"}};
    std::vector<CVerticalEventChunk*> placed;
    for (const auto& e : events) {
        auto pEvent = std::make_unique<CVerticalEventChunk>(900 + static_cast<int>(placed.size()));
        pEvent->StoreLyric(tagLyric(e.pszFirst, e.chSeparator, 0), 0);
        pEvent->StoreLyric(tagLyric(e.pszSecond, ' ', 1), 1);
        pEvent->SetPosition(e.nPosition);
        placed.push_back(pEvent.release());
        placed.back()->SetMeasure(pMeasure);
    }
    auto* pText = Place<CTextChunk>(pMeasure, 0x2000, 950);
    pText->SetText(nullptr, CChunkTextList(Utf8ToUtf32("Allegro"), 3));
    auto* pMark = Place<CRehearsalChunk>(pMeasure, 0x4000, 951, 1);
    EXPECT_EQ(pMeasure->GetLyricLineCount(), 0);
    EXPECT_EQ(placed[0]->GetLyric(0).width, 0);

    QImage image(64, 64, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    pMeasure->MeasureTexts(&dc);
    EXPECT_EQ(pMeasure->GetLyricLineCount(), 2);
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        const tagLyric first = placed[i]->GetLyric(0);
        EXPECT_GT(first.width, 0);
        EXPECT_EQ(first.width, StyledTextWidth(dc, f.score, events[i].pszFirst, LYRIC_STYLE));
        // An extender has no letters to take room.
        const tagLyric second = placed[i]->GetLyric(1);
        EXPECT_EQ(second.width, second.text == "_" ? 0 : StyledTextWidth(dc, f.score, events[i].pszSecond, LYRIC_STYLE));
    }
    EXPECT_GT(placed[2]->GetLyric(0).width, placed[1]->GetLyric(0).width);
    EXPECT_EQ(pText->GetWidth(), StyledTextWidth(dc, f.score, "Allegro", 3));
    EXPECT_GT(pText->GetWidth(), 0);
    EXPECT_EQ(pMark->GetWidth(), StyledTextWidth(dc, f.score, "2", CTextChunk::REHEARSAL_STYLE));
    EXPECT_GT(pMark->GetWidth(), 0);

    // The score's own lyric style is the measure: twice its size, twice
    // the widths (give or take the rounding of the font).
    tagETextStyle lyricStyle = f.score.GetTextStyles().GetStyle(LYRIC_STYLE);
    const int nBefore = placed[2]->GetLyric(0).width;
    lyricStyle.logFont.lfHeight *= 2;
    f.score.GetTextStyles().SetAt(LYRIC_STYLE, lyricStyle);
    pMeasure->MeasureTexts(&dc);
    EXPECT_NEAR(placed[2]->GetLyric(0).width, 2 * nBefore, nBefore / 10);
}

TEST(MeasureDrawing, LyricItemsAreTheSyllablesEventByEventAndLineByLine)
{
    MeasureDrawing f;
    CVerticalEventChunk* pFirst = scoretest::PlaceEvent(f.Measure(0), 0x1000, 901, {4});
    CVerticalEventChunk* pSecond = scoretest::PlaceEvent(f.Measure(0), 0x3000, 902, {4});
    scoretest::PlaceEvent(f.Measure(0), 0x4000, 903, {4});
    pFirst->StoreLyric(tagLyric("la", ' ', 0), 0);
    pFirst->StoreLyric(tagLyric("lu", ' ', 2), 2);
    pSecond->StoreLyric(tagLyric("_", ' ', 1), 1);

    std::vector<tagLyricItem> items{{nullptr, 7}};
    f.Measure(0)->CollectLyricItems(items);
    // Appended to what the list held; the empty line 1 of the first event
    // and the event without syllables add nothing.
    ASSERT_EQ(items.size(), 4u);
    const std::pair<CVerticalEventChunk*, int> expected[] = {{nullptr, 7}, {pFirst, 0}, {pFirst, 2}, {pSecond, 1}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].pEvent, expected[i].first) << i;
        EXPECT_EQ(items[i].nLine, expected[i].second) << i;
    }
}

} // namespace
} // namespace tv
