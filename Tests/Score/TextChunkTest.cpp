/*
 * Checks the text chunk and its list of lines: editing, reading old and new streams, style changes
 * with undo, copying, hit boxes and drawing. The list holds the lines and one style number; the
 * chunk adds the place in the measure, and a rehearsal mark is a text chunk fixed to its own
 * style. Streams older than version 586 number some styles differently and store a rehearsal mark
 * as a number, so the reader's version decides how the same bytes are taken. The drawing tests
 * record what is painted and compare it with the style table.
 */
#include "Score/TextChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Layout/DisplayItem.h"
#include "Pagging/DrawingTestContext.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace tv {
namespace {

using scoretest::Place;
using scoretest::TestGrid;

// The text list's own bytes of a chunk: what follows the positioned part.
std::vector<BYTE> TextBytes(CTextChunk& chunk)
{
    // The positioned part takes the first 13 bytes, so the body must be at least that long for the
    // range to be valid.
    const std::vector<BYTE> body = scoretest::RecordBody(chunk);
    return std::vector<BYTE>(body.begin() + 13, body.end());
}

// The first line goes to the constructor, because a list starts with one line already; adding them
// all with AddItem would leave an empty line in front. At least one line has to be passed, since
// the first is read unchecked.
CChunkTextList Lines(std::initializer_list<std::u32string> lines, int nStyle)
{
    CChunkTextList list(*lines.begin(), nStyle);
    for (auto it = lines.begin() + 1; it != lines.end(); ++it)
        list.AddItem(*it);
    return list;
}

TEST(ChunkTextList, LinesSplitJoinAndTakeCharacters)
{
    CChunkTextList list(U"abc", 0);
    list.SplitLine(1, 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0), U"a");
    EXPECT_EQ(list.GetItem(1), U"bc");
    list.JoinLine(0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), U"abc");
    // The last line has none below it to take in, so joining changes nothing.
    list.JoinLine(0);
    EXPECT_EQ(list.GetCount(), 1);

    // Insertion limits the index to the line: 99 appends and -4 puts the character in front.
    list.InsertChar(99, 0, U'\u00E9');
    list.InsertChar(-4, 0, U'x');
    EXPECT_EQ(list.GetItem(0), U"xabc\u00E9");
    // Erasing treats the ends differently. A negative index takes the first character, an index
    // equal to the length takes nothing, and one beyond the length throws and leaves the line as
    // it was.
    list.EraseChar(-1, 0);
    list.EraseChar(4, 0);
    EXPECT_EQ(list.GetItem(0), U"abc\u00E9") << "nothing goes at the line's end";
    list.EraseChar(3, 0);
    EXPECT_EQ(list.GetItem(0), U"abc");
    EXPECT_THROW(list.EraseChar(9, 0), std::out_of_range);
    EXPECT_EQ(list.GetItem(0), U"abc");

    EXPECT_TRUE(CChunkTextList::IsEmpty(CChunkTextList()));
    EXPECT_FALSE(CChunkTextList::IsEmpty(list));
    CChunkTextList appended;
    // The bytes are UTF-8. The literal is split because the "be" of "ber" would otherwise be read
    // as more hex digits of the escape before it.
    appended.AppendLine("\xC3\xBC" "ber");
    // The new text is at index 1, as a default list already has an empty line at 0.
    EXPECT_EQ(appended.GetItem(1), U"\u00FCber");
    EXPECT_TRUE(CChunkTextList::IsEmpty(Lines({U"", U""}, 3)));
}

TEST(ChunkTextList, OlderStreamsMoveStylesFromFiveUpAndCountsAreChecked)
{
    struct Case {
        int nStyle;
        WORD wVersion;
        int nRead;
    };
    // Below version 586 a style of 5 or more moves up by one, so 7 becomes 8, while 4 stays. From
    // 586 on the number is taken as it stands.
    for (const Case& c : {Case{7, 585, 8}, Case{5, 585, 6}, Case{4, 585, 4}, Case{7, 586, 7}}) {
        CZuzWriter writer{CString()};
        Lines({U"one", U"t\u00F6o"}, c.nStyle).Write(writer);
        CZuzReader reader(writer, nullptr);
        // The version has to be set before Read, which picks the style numbering by it.
        reader.SetVersion(c.wVersion);
        CChunkTextList read;
        read.Read(reader);
        EXPECT_EQ(read.GetKind(), c.nRead) << c.nStyle << " " << c.wVersion;
        EXPECT_EQ(read.GetLines(), (std::vector<std::u32string>{U"one", U"t\u00F6o"}));
    }

    // A count of 60000 lines in a stream of a few bytes sizes nothing.
    const BYTE damaged[] = {0x00, 0x02, 0xEA, 0x60, 0x03, 0x00, 0x01, 'a'};
    CZuzWriter writer{CString()};
    for (BYTE b : damaged)
        writer.WriteValue(&b, 1);
    CZuzReader reader(writer, nullptr);
    reader.SetVersion(586);
    CChunkTextList read;
    // The count must be held against what the stream can still supply before anything is sized by
    // it. The list stays without lines and the failure is left on the reader for the caller to
    // find.
    read.Read(reader);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_TRUE(reader.GetFailure().IsSet());
}

TEST(TextChunk, ANewTextIsOneEmptyLineOfStyleZeroFourSpacesUp)
{
    CTextChunk text(1);
    EXPECT_EQ(text.GetPlacement(), 0x08801000);
    EXPECT_EQ(text.GetWidth(), -1);
    // These bytes are the saved form of an untouched text, so a difference here means that the
    // file format has changed.
    EXPECT_EQ(TextBytes(text), (std::vector<BYTE>{0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00}));
    EXPECT_EQ(text.GetToolId(), TOOL_TEXT);
}

TEST(TextChunk, RehearsalMarksAreTextsInTheirStyleAndOldOnesANumber)
{
    // Before 586: the positioned body, the mark's number, the hidden byte.
    CRehearsalChunk mark(2);
    CMeasureChunk::SetHidden(&mark, nullptr, TRUE);
    std::vector<BYTE> body = scoretest::RecordBody(mark);
    std::vector<BYTE> old(body.begin(), body.begin() + 13);
    // The number takes two bytes and is turned into text on reading: 16 gives "A", and 0 gives
    // "1", as the constructor shows below.
    old.insert(old.end(), {0x00, 16, 0x01});
    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CRehearsalChunk::TAG, 2, old, 585);
    const auto* pOld = TagCast<CRehearsalChunk>(pRead.get());
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetText().GetLines(), std::vector<std::u32string>{U"A"});
    EXPECT_EQ(pOld->GetText().GetKind(), CTextChunk::REHEARSAL_STYLE);
    EXPECT_TRUE(pOld->IsHidden());
    EXPECT_EQ(CRehearsalChunk(3, 0).GetText().GetItem(0), U"1");

    // From 586: the text's body and the hidden byte again.
    mark.SetText(nullptr, Lines({U"B"}, 2));
    EXPECT_EQ(mark.GetText().GetKind(), CTextChunk::REHEARSAL_STYLE);
    body = scoretest::RecordBody(mark);
    EXPECT_EQ(body.back(), 1);
    pRead = scoretest::ReadRecord(CRehearsalChunk::TAG, 2, body, 586);
    ASSERT_NE(TagCast<CRehearsalChunk>(pRead.get()), nullptr);
    EXPECT_EQ(TagCast<CRehearsalChunk>(pRead.get())->GetText(), mark.GetText());
    EXPECT_EQ(mark.GetToolId(), TOOL_REHEARSAL_MARKS);
}

class TextEditTest : public testing::Test {
protected:
    // Before the grid: its chunks withdraw their items as they go.
    scoretest::TestDisplayPool pool;
    // One staff and two systems, so that a copy has a second measure to go to.
    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(TextEditTest, StyleChangesRecordOnlyRealChangesAndDeletionComesBackWithTheText)
{
    manager.BeginOperation(44090);
    CTextChunk* pText = CTextChunk::Insert(&manager, grid.Measure(0, 0), 0x1000);
    manager.EndOperation();
    ASSERT_NE(pText, nullptr);
    pText->SetText(nullptr, Lines({U"Allegro", U"con brio"}, 2));
    // The text has style 2 already, so no step is recorded and the insertion stays the only one.
    pText->SetStyle(&manager, 2);
    EXPECT_EQ(history.GetUndoCount(), 1u);
    pText->SetStyle(&manager, 3);
    EXPECT_EQ(pText->GetText().GetKind(), 3);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_TEXT);
    // ResetStyle acts only on a text that has the given style: 2 does not match the current 3,
    // while 3 does and sends the text back to style 0.
    pText->ResetStyle(&manager, 2);
    EXPECT_EQ(pText->GetText().GetKind(), 3);
    pText->ResetStyle(&manager, 3);
    EXPECT_EQ(pText->GetText().GetKind(), 0);

    // The id is taken before the deletion, as the text is found by it again after the undo.
    const int nId = pText->GetObjectId();
    CMeasureChunk::SetHidden(pText, nullptr, TRUE);
    EXPECT_TRUE(pText->Delete(&manager));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_TEXT);
    ASSERT_EQ(history.Undo(), 1);
    const auto* pBack = TagCast<CTextChunk>(grid.Measure(0, 0)->FindChunkById(nId));
    ASSERT_NE(pBack, nullptr);
    // The text returns in the state it had when deleted, with style 0 and not the 3 it had before
    // the reset.
    EXPECT_EQ(pBack->GetText(), Lines({U"Allegro", U"con brio"}, 0));
    EXPECT_TRUE(pBack->IsHidden());
}

TEST_F(TextEditTest, ACopyTakesTheMappedStyleAndWithoutAnEntryKeepsItsLinesInStyleZero)
{
    CTextChunk* pText = Place<CTextChunk>(grid.Measure(0, 0), 0x1000, 5);
    pText->SetText(nullptr, Lines({U"dolce"}, 7));
    pText->SetPlacement(nullptr, 0x08800800);
    manager.BeginOperation(44090);
    const std::map<int, int> styles = {{7, 9}};
    std::vector<int> used;
    // The map turns style 7 into 9, and the style that was used is reported in the list. The
    // offset is added to the position: 0x1000 + 0x200 = 0x1200.
    CTextChunk* pMapped = pText->CopyTextTo(grid.Measure(0, 1), &manager, &styles, &used, 0x200);
    // Without a map the source's number means nothing for the copy, so the lines arrive in style
    // 0.
    pText->CopyToMeasure(grid.Measure(0, 1), &manager, nullptr, 0, 0x300);
    manager.EndOperation();
    ASSERT_NE(pMapped, nullptr);
    EXPECT_EQ(pMapped->GetText(), Lines({U"dolce"}, 9));
    EXPECT_EQ(pMapped->GetPosition(), 0x1200);
    EXPECT_EQ(pMapped->GetPlacement(), 0x08800800);
    EXPECT_EQ(used, std::vector<int>{9});
    ASSERT_EQ(grid.Measure(0, 1)->GetChunks().size(), 2u);
    const auto* pUnmapped = TagCast<CTextChunk>(grid.Measure(0, 1)->GetChunks().back().get());
    ASSERT_NE(pUnmapped, nullptr);
    EXPECT_EQ(pUnmapped->GetText(), Lines({U"dolce"}, 0));
}

TEST_F(TextEditTest, TheHitBoxHangsFromThePlacementByTheMeasuredHeight)
{
    CTextChunk* pText = Place<CTextChunk>(grid.Measure(0, 0), 0, 5);
    std::vector<int> items;
    pText->LayoutInRow(pool, 0, 40, items);
    ASSERT_EQ(pool.made.size(), 1u);
    // Nothing has been drawn yet, so the box has no width, but its top already stands at the
    // placement.
    EXPECT_EQ(pool.made[0].nLeft, pool.made[0].nRight) << "not measured: no width";
    EXPECT_EQ(pool.made[0].nTop, 0x08801000);
}

// Drawn through an item at x 1000 on the fixture's staff (top line at
// y 100, spacing 20): the lines hang from the placement, one under the
// other; nothing while the in-place editor has the text.
class TextChunkDrawing : public test::DrawingFixture, public testing::Test {
protected:
    TextChunkDrawing() { item.SetItem(nullptr, 1000, 0, 1400, 0, 1000); }

    CDisplayItem item;
};

TEST_F(TextChunkDrawing, TheLinesHangFromThePlacementUnlessTheEditorHasThem)
{
    CTextChunk text(1);
    text.SetText(nullptr, Lines({U"Trio", U"da capo"}, 0));
    text.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    const std::vector<test::PaintRecord> drawn = Of(test::PaintRecord::Text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, QString("Trio"));
    EXPECT_EQ(drawn[1].text, QString("da capo"));
    const QPointF first = TextPoint(drawn[0]);
    const QPointF second = TextPoint(drawn[1]);
    EXPECT_NEAR(first.x(), 1000, 1);
    EXPECT_EQ(second.x(), first.x());
    EXPECT_GE(second.y(), first.y());
    // The top edge stands four spaces above the top line (y 100).
    EXPECT_GE(first.y(), context.PositionToY(text.GetPlacement()));
    EXPECT_EQ(context.PositionToY(text.GetPlacement()), 100 - 4 * 20);

    // The recorded paint calls pile up, so the first drawing has to be cleared before the empty
    // result can prove anything.
    device.Clear();
    text.SetEditing(TRUE);
    text.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(Of(test::PaintRecord::Text).empty());
}

// The styles a drawn text takes its colour from: style 0 dark red,
// style 2 green, the rehearsal-marks style blue.
struct TextChunkDrawingStyles {
    TextChunkDrawingStyles()
    {
        // A COLORREF has red in its lowest byte, so 0x000080 is a dark red and 0xFF0000 is blue.
        for (const auto& [nStyle, crColor] : {std::pair{0, COLORREF{0x000080}}, std::pair{2, COLORREF{0x008000}},
                                              std::pair{REHEARSAL_TEST_STYLE, COLORREF{0xFF0000}}}) {
            // The style is changed in a local copy and written back, so everything but the colour
            // stays as the table had it.
            tagETextStyle style = styles.GetStyle(nStyle);
            style.crColor = crColor;
            styles.SetAt(nStyle, style);
        }
    }
    // The constant is an int so that the three pairs in the constructor's list have one type,
    // which the braced list needs.
    static constexpr int REHEARSAL_TEST_STYLE = CTextChunk::REHEARSAL_STYLE;
    CETextStyleMgr styles;
};

// TextChunkDrawingStyles has to stay the first base: bases are built in this order, and the
// drawing fixture is handed the address of the style table.
class StyledTextChunkDrawing : public TextChunkDrawingStyles, public test::DrawingFixture, public testing::Test {
protected:
    StyledTextChunkDrawing() : test::DrawingFixture(QSize(2000, 2000), &styles)
    {
        item.SetItem(nullptr, 1000, 0, 1400, 0, 1000);
    }

    CDisplayItem item;
};

TEST_F(StyledTextChunkDrawing, TextsAndRehearsalMarksAreDrawnInTheirStylesColour)
{
    CTextChunk text(1);
    CRehearsalChunk mark(2, 0);
    CTextChunk stray(3);
    text.SetText(nullptr, Lines({U"Trio"}, 2));
    // Style 40 has no entry in the table, so the drawing must fall back to the colour of style 0,
    // while the text itself keeps the 40.
    stray.SetText(nullptr, Lines({U"Coda"}, 40));
    const struct {
        const char* name;
        CTextChunk* pChunk;
        QString text;
        COLORREF crColor;
    } cases[] = {
        {"a text of style 2", &text, "Trio", 0x008000},
        {"a rehearsal mark", &mark, "1", 0xFF0000},
        {"a style outside the table: style 0", &stray, "Coda", 0x000080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, the texts of the earlier cases would still be counted.
        device.Clear();
        c.pChunk->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        const std::vector<test::PaintRecord> drawn = Of(test::PaintRecord::Text);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, c.text);
        EXPECT_EQ(drawn[0].pen.color(), ColorFromColorRef(c.crColor));
        EXPECT_NEAR(TextPoint(drawn[0]).x(), 1000, 1);
        // The style's own font, at the zoom.
        const tagETextStyle& style = styles.GetStyle(c.pChunk->GetText().GetKind());
        EXPECT_EQ(drawn[0].font.family(), QString(style.logFont.lfFaceName));
    }
}

} // namespace
} // namespace tv
