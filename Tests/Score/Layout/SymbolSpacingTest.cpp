// The collision scores of Tests/data/zuz (collide_*.zuz) opened, laid out
// and drawn as the score view draws them, on a recording device at zoom
// 100: symbols that a reader reads apart do not overlap. A symbol's ink is
// what its display item draws alone: the tight boxes of its glyphs and the
// boxes of its shapes.

#include "../GridTestSupport.h"
#include "../ScoreTestModel.h"
#include "IO/ZuzReader.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/BarlineChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/StemChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// The measure-number font the program declares for its documents.
constexpr UINT SPACING_NUMBER_FACE = 8293;
constexpr UINT SPACING_NUMBER_SIZE = 8297;
// Big enough for a page at zoom 100.
const QSize SPACING_DEVICE_SIZE(120000, 160000);

// A document with the measure-number settings (their values come from the
// file) and the measure-number font of the program's documents.
class SpacingDocument : public scoretest::SettingsDocument {
public:
    SpacingDocument()
        : SettingsDocument({{CBarlineChunk::PROPERTY_MEASURE_NUMBERS, 2}, {PROPERTY_FIRST_BAR_NUMBER, 1},
                            {SPACING_NUMBER_SIZE, 100}},
                           {{CBarlineChunk::PROPERTY_NUMBER_FIRST_MEASURE, true}})
    {
        auto pFace = std::make_unique<CPropertyItem_string>(SPACING_NUMBER_FACE);
        pFace->Init(CString("Arial"), false);
        GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pFace));
    }
};

// One glyph run or shape an item draws, in device units.
struct InkPiece {
    QString text;   // empty for a shape
    QRectF box;
};

QRectF InkUnion(const std::vector<InkPiece>& pieces)
{
    QRectF box;
    for (const InkPiece& piece : pieces)
        box = box.isNull() ? piece.box : box.united(piece.box);
    return box;
}

// Whether the glyph run is an accidental of the music font.
bool IsAccidentalGlyph(const QString& text)
{
    constexpr int FIRST_ACCIDENTAL = 31;
    constexpr int LAST_ACCIDENTAL = 40;
    if (text.size() != 1)
        return false;
    for (int nEntry = FIRST_ACCIDENTAL; nEntry <= LAST_ACCIDENTAL; ++nEntry)
        if (text[0].unicode() == 0xF000 + CScoreFonts::GlyphCode(nEntry))
            return true;
    return false;
}

class SymbolSpacing : public ::testing::Test {
protected:
    // The fixture read, laid out and its first page drawn once, so that
    // every row has its items and geometry.
    void Open(const char* pszName)
    {
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/") + pszName + ".zuz", nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(score.LoadZuz(&document, reader));
        pContext = std::make_unique<CScoreContext>(&score, nullptr, nullptr);
        pContext->SetZoom(100);
        pContext->DrawForEditing(&dc, CRect(0, 0, SPACING_DEVICE_SIZE.width(), SPACING_DEVICE_SIZE.height()));
        ASSERT_NE(score.GetPart(0)->GetFirstLayoutPage(), nullptr);
    }

    const std::vector<std::unique_ptr<CLayoutLine>>& Lines() const
    {
        return score.GetPart(0)->GetFirstLayoutPage()->GetLines();
    }

    // The pieces of ink the item draws alone.
    // The ink of one item; a chord's with nMode 1 takes its heads along.
    std::vector<InkPiece> InkOf(const CLayoutStaffRow& row, CDisplayItem& item, int nMode = 0)
    {
        CPaintContext& paint = pContext->GetPaintContext();
        device.Clear();
        paint.BeginPaint(&dc, FALSE, FALSE);
        paint.SetCurrentStaff(&row);
        paint.UseStaffXOrigin();
        item.DrawItem(paint, CPaintContext::COLOR_FULL, nullptr, nMode);
        paint.EndPaint();
        return Pieces();
    }

    // The pieces of ink the row's chords, rests and signs draw with their
    // ledger lines (the row's item pass).
    std::vector<InkPiece> InkOfRowItems(CLayoutStaffRow& row)
    {
        CPaintContext& paint = pContext->GetPaintContext();
        device.Clear();
        paint.BeginPaint(&dc, FALSE, FALSE);
        row.DrawItems(paint, nullptr, nullptr);
        paint.EndPaint();
        return Pieces();
    }

    std::vector<InkPiece> Pieces() const
    {
        std::vector<InkPiece> pieces;
        for (const test::PaintRecord& record : device.Records()) {
            QRectF box;
            switch (record.kind) {
            case test::PaintRecord::Text:
                box = QFontMetricsF(record.font, &device)
                          .tightBoundingRect(record.text)
                          .translated(record.transform.map(record.points[0]));
                break;
            case test::PaintRecord::Rect:
            case test::PaintRecord::Ellipse:
                box = record.transform.mapRect(record.rect);
                break;
            default:
                box = record.transform.map(record.points).boundingRect();
                break;
            }
            // A line has no height, a dot may have no width.
            if (box.width() > 0 || box.height() > 0)
                pieces.push_back({record.kind == test::PaintRecord::Text ? record.text : QString(), box});
        }
        return pieces;
    }

    // Every ordinary item of the row with its chunk.
    template <class Visit>
    static void ForEachItem(const CLayoutStaffRow& row, Visit visit)
    {
        for (const int nIndex : row.GetItems())
            if (CDisplayItem* pItem = row.GetPools().items.Get(nIndex))
                visit(*pItem);
    }

    // The barline items the line draws, left to right.
    static std::vector<CDisplayItem*> Barlines(const CLayoutLine& line)
    {
        const CLayoutStaffRow& row = *line.GetLastRow();
        std::vector<CDisplayItem*> barlines;
        for (const int nIndex : row.GetLineItems())
            if (CDisplayItem* pItem = row.GetPools().items.Get(nIndex))
                if (IsA<CBarlineChunk>(pItem->GetChunk()))
                    barlines.push_back(pItem);
        std::stable_sort(barlines.begin(), barlines.end(),
                         [](const CDisplayItem* a, const CDisplayItem* b) { return a->GetValue() < b->GetValue(); });
        return barlines;
    }

    // Each barline's number and the symbols of the row whose ink it meets.
    struct NumberMeeting {
        QString number;
        std::vector<std::string> symbols;
    };
    NumberMeeting NumberAt(const CLayoutLine& line, CDisplayItem& barline)
    {
        CLayoutStaffRow& row = *line.GetLastRow();
        NumberMeeting meeting;
        QRectF numberBox;
        for (const InkPiece& piece : InkOf(row, barline))
            if (!piece.text.isEmpty()) {
                meeting.number += piece.text;
                numberBox = piece.box;
            }
        if (meeting.number.isEmpty())
            return meeting;
        ForEachItem(row, [&](CDisplayItem& item) {
            if (item.GetChunk() == nullptr)
                return;
            for (const InkPiece& piece : InkOf(row, item))
                if (piece.box.intersects(numberBox)) {
                    const LONG tag = item.GetChunk()->GetTag();
                    meeting.symbols.push_back(std::string{static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                                                          static_cast<char>(tag >> 8), static_cast<char>(tag)});
                    return;
                }
        });
        return meeting;
    }

    SpacingDocument document;
    CScore score;
    test::RecordingPaintDevice device{SPACING_DEVICE_SIZE};
    CDC dc{nullptr, new QPainter(&device), nullptr};
    std::unique_ptr<CScoreContext> pContext;
};

TEST_F(SymbolSpacing, AWholeRestAtTheStartOfItsBarStaysRightOfTheTimeSignature)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_signs"));
    int nChecked = 0;
    for (const auto& pLine : Lines())
        for (const auto& pRow : pLine->GetRows()) {
            std::vector<QRectF> signatures;
            std::vector<QRectF> wholeRests;
            ForEachItem(*pRow, [&](CDisplayItem& item) {
                const auto* pRest = TagCast<CRestChunk>(item.GetChunk());
                if (IsA<CTimeSignatureChunk>(item.GetChunk()))
                    signatures.push_back(InkUnion(InkOf(*pRow, item)));
                else if (pRest != nullptr && pRest->GetNoteValue() == CDurationChunk::NOTE_VALUE_WHOLE)
                    wholeRests.push_back(InkUnion(InkOf(*pRow, item)));
            });
            // Each whole rest against the signature that stands before it.
            for (const QRectF& rest : wholeRests) {
                const QRectF* pBefore = nullptr;
                for (const QRectF& signature : signatures)
                    if (signature.left() <= rest.left() && (pBefore == nullptr || signature.left() > pBefore->left()))
                        pBefore = &signature;
                if (pBefore == nullptr)
                    continue;
                SCOPED_TRACE("rest at " + std::to_string(rest.left()));
                EXPECT_FALSE(rest.intersects(*pBefore));
                EXPECT_LT(pBefore->right(), rest.left());
                ++nChecked;
            }
        }
    // The first bar's at the start of the first line, the seventh's in the
    // middle of the second; the fourth bar's rest is centred in its bar.
    EXPECT_EQ(nChecked, 3);
}

TEST_F(SymbolSpacing, FiguresOfTwelveEightStayBetweenTheirBarlineAndTheNotesAndInsideTheStaff)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_signs"));
    CPaintContext& paint = pContext->GetPaintContext();
    int nChecked = 0;
    for (const auto& pLine : Lines()) {
        CLayoutStaffRow& row = *pLine->GetLastRow();
        std::vector<QRectF> strokes;
        for (CDisplayItem* pBarline : Barlines(*pLine))
            for (const InkPiece& piece : InkOf(row, *pBarline))
                if (piece.text.isEmpty())
                    strokes.push_back(piece.box);
        std::vector<QRectF> chords;
        ForEachItem(row, [&](CDisplayItem& item) {
            if (IsA<CStemChunk>(item.GetChunk()) || IsA<CRestChunk>(item.GetChunk()))
                chords.push_back(InkUnion(InkOf(row, item, 1)));
        });
        ForEachItem(row, [&](CDisplayItem& item) {
            const auto* pTime = TagCast<CTimeSignatureChunk>(item.GetChunk());
            if (pTime == nullptr || pTime->GetNumerator() < 10)
                return;
            const QRectF ink = InkUnion(InkOf(row, item));
            SCOPED_TRACE("12/8 at " + std::to_string(ink.left()));
            // Within the room the line gives it.
            paint.SetCurrentStaff(&row);
            EXPECT_GE(ink.left(), paint.ToDevice(row.GetLeft() + item.GetLeft()));
            EXPECT_LE(ink.right(), paint.ToDevice(row.GetLeft() + item.GetRight()));
            for (const QRectF& stroke : strokes)
                EXPECT_FALSE(ink.intersects(stroke)) << "barline at " << stroke.left();
            for (const QRectF& chord : chords)
                EXPECT_FALSE(ink.intersects(chord)) << "chord at " << chord.left();
            ++nChecked;
        });
    }
    // Inside the first line, at its end as a courtesy, and opening the
    // second line.
    EXPECT_EQ(nChecked, 3);
}

TEST_F(SymbolSpacing, AFermataOverARestStandsAboveItsSymbolAndCentredOnIt)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_signs"));
    const double dSpacing = pContext->GetPaintContext().ToDevice(609);
    int nChecked = 0;
    for (const auto& pLine : Lines())
        for (const auto& pRow : pLine->GetRows())
            ForEachItem(*pRow, [&](CDisplayItem& item) {
                const auto* pRest = TagCast<CRestChunk>(item.GetChunk());
                if (pRest == nullptr || pRest->GetFermata() == 0)
                    return;
                // The rest's symbol comes first, the fermata last.
                std::vector<InkPiece> glyphs;
                for (const InkPiece& piece : InkOf(*pRow, item))
                    if (!piece.text.isEmpty())
                        glyphs.push_back(piece);
                ASSERT_GE(glyphs.size(), 2u);
                const QRectF rest = glyphs.front().box;
                const QRectF fermata = glyphs.back().box;
                SCOPED_TRACE("rest of value " + std::to_string(pRest->GetNoteValue()));
                EXPECT_LE(fermata.bottom(), rest.top());
                EXPECT_NEAR(fermata.center().x(), rest.center().x(), dSpacing / 4);
                ++nChecked;
            });
    // Quarter, dotted half and whole rests, two eighth rests.
    EXPECT_EQ(nChecked, 5);
}

TEST_F(SymbolSpacing, ABarNumberStandsClearOfTheAccidentalsAfterItsBarline)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_numbers"));
    int nChecked = 0;
    for (const auto& pLine : Lines()) {
        const std::vector<CDisplayItem*> barlines = Barlines(*pLine);
        // The line's own barline opens it; the one at its end shows none.
        for (size_t i = 1; i < barlines.size(); ++i) {
            const NumberMeeting meeting = NumberAt(*pLine, *barlines[i]);
            if (meeting.number.isEmpty())
                continue;
            SCOPED_TRACE("bar " + meeting.number.toStdString());
            EXPECT_EQ(meeting.symbols, std::vector<std::string>{});
            ++nChecked;
        }
    }
    // 10 to 12 and 14 to 16.
    EXPECT_EQ(nChecked, 6);
}

TEST_F(SymbolSpacing, ABarNumberOpeningALineStandsClearOfTheOctaveClef)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_numbers"));
    std::vector<std::string> numbers;
    for (const auto& pLine : Lines()) {
        const NumberMeeting meeting = NumberAt(*pLine, *Barlines(*pLine).front());
        SCOPED_TRACE("bar " + meeting.number.toStdString());
        EXPECT_EQ(meeting.symbols, std::vector<std::string>{});
        numbers.push_back(meeting.number.toStdString());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"9", "13"}));
}

TEST_F(SymbolSpacing, AccidentalsOfAChordStandInColumnsClearOfEachOtherAndOfTheHeads)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_chords"));
    // C sharp, E flat, G sharp: the highest nearest the heads, the middle
    // one left of it, the lowest left of both (in quarter head columns).
    const CMeasure* pFirst = score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    std::vector<CVerticalEventChunk*> events;
    pFirst->CollectVerticalEvents(events);
    ASSERT_FALSE(events.empty());
    const auto* pTriad = static_cast<const CStemChunk*>(events.front()->GetVoiceChunk(0));
    ASSERT_EQ(pTriad->GetHeadCount(), 3);
    EXPECT_EQ(pTriad->GetHead(0)->GetAccidentalColumn(), -8);
    EXPECT_EQ(pTriad->GetHead(1)->GetAccidentalColumn(), -5);
    EXPECT_EQ(pTriad->GetHead(2)->GetAccidentalColumn(), -1);

    int nChecked = 0;
    for (const auto& pLine : Lines())
        for (const auto& pRow : pLine->GetRows())
            ForEachItem(*pRow, [&](CDisplayItem& item) {
                const auto* pStem = TagCast<CStemChunk>(item.GetChunk());
                if (pStem == nullptr || pStem->GetHeadCount() < 2)
                    return;
                std::vector<QRectF> accidentals;
                std::vector<QRectF> others;
                for (const InkPiece& piece : InkOf(*pRow, item, 1))
                    if (!piece.text.isEmpty())
                        (IsAccidentalGlyph(piece.text) ? accidentals : others).push_back(piece.box);
                if (accidentals.size() < 2)
                    return;
                SCOPED_TRACE("chord at " + std::to_string(accidentals.front().left()));
                for (size_t a = 0; a < accidentals.size(); ++a) {
                    for (size_t b = a + 1; b < accidentals.size(); ++b)
                        EXPECT_FALSE(accidentals[a].intersects(accidentals[b])) << a << " and " << b;
                    for (const QRectF& other : others)
                        EXPECT_FALSE(accidentals[a].intersects(other)) << a;
                }
                ++nChecked;
            });
    // Three chords in each of the first two bars, one in each of the last.
    EXPECT_EQ(nChecked, 8);
}

TEST_F(SymbolSpacing, LedgerLinesOfOneLineEndAboveTheNextLine)
{
    ASSERT_NO_FATAL_FAILURE(Open("collide_chords"));
    ASSERT_EQ(Lines().size(), 2u);
    CLayoutStaffRow& upper = *Lines()[0]->GetLastRow();
    CLayoutStaffRow& lower = *Lines()[1]->GetFirstRow();
    const QRectF upperInk = InkUnion(InkOfRowItems(upper));
    const QRectF lowerInk = InkUnion(InkOfRowItems(lower));
    // At least a space apart.
    EXPECT_GE(lowerInk.top() - upperInk.bottom(), pContext->GetPaintContext().ToDevice(609));
}

TEST(SymbolSpacingRows, ARowsSpacesHoldTheChordsAndRestsBeyondItsStaff)
{
    struct Case {
        const char* name;
        int nStep;       // of a quarter note's head, stem up
        int nRestStep;   // of a rest in the next event, 0 for none
        int nAbove;
        int nBelow;
    };
    // Spacing 609 and spaces 2286: a quarter's stem rises 7 steps; room
    // reaches half a space past the head or the stem's tip.
    const Case cases[] = {
        {"within the staff", STAFF_STEP_BOTTOM_LINE + 2, 0, 2286, 2286},
        {"eight ledger lines below", STAFF_STEP_BOTTOM_LINE - 16, 0, 2286, 17 * 609 / 2 + 304},
        {"a stem up from high above", STAFF_STEP_BOTTOM_LINE + 12, 0, 12 * 609 / 2 + 304, 2286},
        {"a rest far above", STAFF_STEP_BOTTOM_LINE + 2, STAFF_STEP_BOTTOM_LINE + 16, 12 * 609 / 2 + 304, 2286},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scoretest::TestGrid grid(1, 1);
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 10, {scoretest::QUARTER});
        scoretest::AddHead(pEvent, 0, 11, c.nStep);
        if (c.nRestStep != 0) {
            CVerticalEventChunk* pRestEvent =
                scoretest::PlaceEvent(grid.Measure(0, 0), 0x4000, 20, {-scoretest::QUARTER});
            static_cast<CRestChunk*>(pRestEvent->GetVoiceChunk(0))
                ->ChangePosition(nullptr, MakePitchPosition(c.nRestStep));
        }
        CLayoutPools pools;
        CLayoutStaffRow row(grid.Staff(0), nullptr, pools);
        row.AddMeasure(grid.Measure(0, 0));
        row.FinishRange();
        EXPECT_EQ(row.GetSpaceAbove(), c.nAbove);
        EXPECT_EQ(row.GetSpaceBelow(), c.nBelow);
    }
}

} // namespace
} // namespace tv
