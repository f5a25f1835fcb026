// The drawing fixtures (clef changes, start repeats, documents of old
// versions) opened as the program opens a file, laid out on their own pages
// and drawn onto a recording device as the view does: what lands on the
// staff is checked against the glyphs the paint context draws for each sign.

#include "LayoutTestScore.h"

#include "../GridTestSupport.h"
#include "IO/ZuzReader.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "../../TestData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

class SignFixtureDrawing : public ::testing::Test {
protected:
    // Opens the fixture, lays its part out in the number of lines and draws
    // its pages; the records drawn are kept, the device is left empty for
    // reference glyphs.
    void Open(const char* pszName, size_t nLines)
    {
        CZuzReader reader(CString(TestDataPath(QString("zuz/") + pszName)), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(score.LoadZuz(&document, reader));
        pPart = score.GetPart(0);
        ASSERT_NE(pPart, nullptr);
        score.InvalidateLayout(nullptr);
        layouttest::DrawPartPages(context, dc, *pPart);
        ASSERT_EQ(pPart->GetFirstLayoutPage()->GetLines().size(), nLines);
        drawn = device.Records();
        device.Clear();
    }

    CLayoutLine* Line(int n) const
    {
        return pPart->GetFirstLayoutPage()->GetLines()[static_cast<size_t>(n)].get();
    }

    // The one glyph the context draws for the call on the row's staff.
    PaintRecord Reference(const CLayoutStaffRow* pRow, const std::function<void()>& draw)
    {
        context.SetCurrentStaff(pRow);
        device.Clear();
        draw();
        const std::vector<PaintRecord> texts = device.RecordsOf(PaintRecord::Text);
        device.Clear();
        EXPECT_FALSE(texts.empty());
        return texts.empty() ? PaintRecord() : texts.front();
    }

    PaintRecord QuarterHead(const CLayoutStaffRow* pRow)
    {
        return Reference(pRow, [this] { context.DrawNote(0, 4, 0x8004, FALSE, 0); });
    }

    static double XOf(const PaintRecord& record) { return record.transform.map(record.points[0]).x(); }
    static double YOf(const PaintRecord& record) { return record.transform.map(record.points[0]).y(); }
    static double Advance(const PaintRecord& glyph) { return QFontMetricsF(glyph.font).horizontalAdvance(glyph.text); }

    // Left to right, the x of every copy of the glyph whose baseline lies
    // on the row's staff, a line spacing above and below included.
    std::vector<double> XsOf(const CLayoutStaffRow* pRow, const PaintRecord& glyph)
    {
        context.SetCurrentStaff(pRow);
        const int s = context.GetStaffLineSpacing();
        const double dTop = context.GetStaffTopY() - s;
        const double dBottom = context.GetStaffTopY() + 5 * s;
        std::vector<double> xs;
        for (const PaintRecord& record : drawn)
            if (record.kind == PaintRecord::Text && record.text == glyph.text && record.font == glyph.font
                && YOf(record) >= dTop && YOf(record) <= dBottom)
                xs.push_back(XOf(record));
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    // The barline strokes over the row's staff: (left, width), left to right.
    // A stroke is a filled rectangle and its outline; the fill counts.
    std::vector<std::pair<double, double>> StrokesOf(const CLayoutStaffRow* pRow)
    {
        context.SetCurrentStaff(pRow);
        const int s = context.GetStaffLineSpacing();
        const double dTop = context.GetStaffTopY();
        std::vector<std::pair<double, double>> strokes;
        for (const PaintRecord& record : drawn) {
            if (record.kind != PaintRecord::Rect || record.brush.style() == Qt::NoBrush)
                continue;
            const QRectF rect = record.transform.mapRect(record.rect);
            // Staff lines are long and flat, stems do not reach both lines.
            if (rect.width() < 2 * s && rect.top() <= dTop && rect.bottom() >= dTop + 4 * s)
                strokes.emplace_back(rect.left(), rect.width());
        }
        std::sort(strokes.begin(), strokes.end());
        return strokes;
    }

    // The rectangles drawn less than five line spacings above the row's
    // staff, between the two x: ending brackets and their hooks.
    int CountAbove(const CLayoutStaffRow* pRow, double dFrom, double dTo)
    {
        context.SetCurrentStaff(pRow);
        const double dTop = context.GetStaffTopY();
        const double dHigh = dTop - 5 * context.GetStaffLineSpacing();
        int nCount = 0;
        for (const PaintRecord& record : drawn) {
            const QRectF rect = record.transform.mapRect(record.rect);
            if (record.kind == PaintRecord::Rect && rect.bottom() < dTop && rect.top() > dHigh && rect.right() > dFrom
                && rect.left() < dTo)
                ++nCount;
        }
        return nCount;
    }

    // The repeat dots on the row: the glyphs in its two middle spaces.
    std::vector<double> RepeatDotXs(const CLayoutStaffRow* pRow)
    {
        const PaintRecord dot = Reference(pRow, [this] { context.DrawRepeatDots(0); });
        context.SetCurrentStaff(pRow);
        const int s = context.GetStaffLineSpacing();
        const double dMiddle = context.GetStaffTopY() + 2 * s;
        std::vector<double> xs;
        for (const PaintRecord& record : drawn)
            if (record.kind == PaintRecord::Text && record.text == dot.text && record.font == dot.font
                && std::abs(YOf(record) - dMiddle) <= s)
                xs.push_back(XOf(record));
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    // A kind of symbol as the context draws it on the row's staff: the
    // font of its glyphs and every character they use. The figures of a
    // time signature or a number come in one run of several characters.
    struct SymbolKind {
        QFont font;
        QString chars;
    };
    SymbolKind KindOf(const CLayoutStaffRow* pRow, const std::function<void()>& draw)
    {
        context.SetCurrentStaff(pRow);
        device.Clear();
        draw();
        SymbolKind kind;
        for (const PaintRecord& record : device.RecordsOf(PaintRecord::Text)) {
            kind.font = record.font;
            kind.chars += record.text;
        }
        device.Clear();
        EXPECT_FALSE(kind.chars.isEmpty());
        return kind;
    }

    // The ink boxes of the glyphs drawn of the kind, on the device.
    std::vector<QRectF> InkOf(const SymbolKind& kind)
    {
        std::vector<QRectF> boxes;
        for (const PaintRecord& record : drawn) {
            if (record.kind != PaintRecord::Text || record.font != kind.font || record.text.isEmpty()
                || !std::all_of(record.text.begin(), record.text.end(),
                                [&kind](QChar c) { return kind.chars.contains(c); }))
                continue;
            const QRectF ink = QFontMetricsF(record.font, &device).tightBoundingRect(record.text);
            boxes.push_back(record.transform.mapRect(ink.translated(record.points[0])));
        }
        return boxes;
    }

    // Every barline stroke drawn: a filled rectangle narrower than two
    // spaces from the top line of a line's first staff (yTops) down over a
    // staff or more. Stems reach up to a line only by chance and are not
    // a staff long there.
    std::vector<QRectF> BarlineStrokes(const std::vector<int>& yTops, int nSpacing) const
    {
        std::vector<QRectF> strokes;
        for (const PaintRecord& record : drawn) {
            const QRectF rect = record.transform.mapRect(record.rect);
            if (record.kind != PaintRecord::Rect || record.brush.style() == Qt::NoBrush || rect.width() >= 2 * nSpacing)
                continue;
            for (const int yTop : yTops)
                if (std::abs(rect.top() - yTop) < nSpacing / 8.0 && rect.bottom() > yTop + 4 * nSpacing - nSpacing / 8.0)
                    strokes.push_back(rect);
        }
        return strokes;
    }

    // A number at every barline from the first, as the program shows
    // them unless the document says otherwise.
    scoretest::SettingsDocument document{
        {{CBarlineChunk::PROPERTY_MEASURE_NUMBERS, CBarlineChunk::NUMBERS_EVERY_MEASURE}, {PROPERTY_FIRST_BAR_NUMBER, 1}},
        {{CBarlineChunk::PROPERTY_NUMBER_FIRST_MEASURE, true}}};
    CScore score;
    CPart* pPart = nullptr;
    test::RecordingPaintDevice device{QSize(80000, 110000)};
    CDC dc{nullptr, new QPainter(&device), nullptr};
    CPaintContext context{nullptr};
    std::vector<PaintRecord> drawn;
};

// The fixture's line: treble clef, G4 B4 | bass clef | D3 in the first
// measure; a treble clef at the second measure's start, then C5 A4 F4; a
// dotted half in the third.
TEST_F(SignFixtureDrawing, ClefChangesAreDrawnSmallJustBeforeTheNotesTheyPrecede)
{
    ASSERT_NO_FATAL_FAILURE(Open("clef_changes.zuz", 1));
    const CLayoutStaffRow* pRow = Line(0)->GetFirstRow();
    const PaintRecord quarter = QuarterHead(pRow);
    const std::vector<double> heads = XsOf(pRow, quarter);
    ASSERT_EQ(heads.size(), 6u);
    const double dHead = Advance(quarter);

    // Only the line's opening clef is drawn full size.
    const auto clef = [this, pRow](int nGlyph, int nStep, BOOL bSmall) {
        return Reference(pRow, [&] { context.DrawClefSymbol(nGlyph, 0, nStep, bSmall); });
    };
    const PaintRecord smallBass = clef(2, 0x8006, TRUE);
    const PaintRecord smallTreble = clef(1, 0x8002, TRUE);
    EXPECT_EQ(XsOf(pRow, clef(1, 0x8002, FALSE)).size(), 1u);
    EXPECT_TRUE(XsOf(pRow, clef(2, 0x8006, FALSE)).empty());

    // The bass clef between the second and the third quarter, clear of both.
    const std::vector<double> bass = XsOf(pRow, smallBass);
    ASSERT_EQ(bass.size(), 1u);
    EXPECT_GT(bass[0], heads[1] + dHead);
    EXPECT_LT(bass[0] + Advance(smallBass), heads[2]);

    // The treble clef after the barline that ends the first measure, before
    // the second measure's first quarter.
    const std::vector<double> treble = XsOf(pRow, smallTreble);
    ASSERT_EQ(treble.size(), 1u);
    std::vector<double> barlines;
    for (const auto& [dLeft, dWidth] : StrokesOf(pRow))
        if (dLeft > heads[2] && dLeft < heads[3])
            barlines.push_back(dLeft + dWidth);
    ASSERT_EQ(barlines.size(), 1u);
    EXPECT_GT(treble[0], barlines[0]);
    EXPECT_LT(treble[0] + Advance(smallTreble), heads[3]);
}

TEST_F(SignFixtureDrawing, AClefChangeIsDraggedAlongItsMeasureButALinesOpeningClefIsNot)
{
    ASSERT_NO_FATAL_FAILURE(Open("clef_changes.zuz", 1));
    CLayoutStaffRow* pRow = Line(0)->GetFirstRow();
    pRow->BuildHandles();
    std::vector<CChunkHandle*> handles;
    for (int nIndex : pRow->GetHandles()) {
        CChunkHandle* pHandle = pRow->GetPools().handles.Get(nIndex);
        if (IsA<CClefChunk>(pHandle->GetChunk()))
            handles.push_back(pHandle);
    }
    // The changes in the first and at the start of the second measure.
    ASSERT_EQ(handles.size(), 2u);
    auto* pBass = TagCast<CClefChunk>(handles[0]->GetChunk());
    auto* pTreble = TagCast<CClefChunk>(handles[1]->GetChunk());
    ASSERT_TRUE(pBass != nullptr && pTreble != nullptr);
    if (pBass->GetKind() != CClefChunk::kindBass)
        std::swap(pBass, pTreble), std::swap(handles[0], handles[1]);
    EXPECT_EQ(pBass->GetPosition(), 0x5000);
    EXPECT_EQ(pTreble->GetPosition(), 0);

    // Dragged a little to the left, the change stays after the second note.
    handles[0]->MoveTo(pRow->GetLeft() + handles[0]->GetXOffset() - 200, handles[0]->GetYValue(), nullptr);
    EXPECT_LT(pBass->GetPosition(), 0x5000);
    EXPECT_GT(pBass->GetPosition(), 0x3000);
}

// The fixture's first line: | G4 B4 A4 |: C5 B4 G4 |1. E4. :| and the
// second opens with the start of a repeat (the barline between the lines
// ends one repeat and the first ending, and starts the next repeat).
TEST_F(SignFixtureDrawing, AStartRepeatIsDrawnOnceWhereItStandsAndNothingOfItOverTheNextNote)
{
    ASSERT_NO_FATAL_FAILURE(Open("start_repeat.zuz", 2));
    const CLayoutStaffRow* pRow = Line(0)->GetFirstRow();
    const PaintRecord quarter = QuarterHead(pRow);
    const std::vector<double> heads = XsOf(pRow, quarter);
    ASSERT_EQ(heads.size(), 6u);
    const int nThick = std::max(3, static_cast<int>(context.GetZoom() * 274 / 100));
    const auto isThick = [nThick](const std::pair<double, double>& stroke) {
        return std::abs(stroke.second - nThick) <= 1;
    };

    // Between the first and the second measure's notes: one thick stroke,
    // then a thin one and the dots, all before the second measure's first
    // note.
    std::vector<std::pair<double, double>> between;
    for (const auto& stroke : StrokesOf(pRow))
        if (stroke.first > heads[2] && stroke.first < heads[5])
            between.push_back(stroke);
    ASSERT_EQ(between.size(), 2u);
    EXPECT_TRUE(isThick(between[0]));
    EXPECT_FALSE(isThick(between[1]));
    EXPECT_LT(between[1].first + between[1].second, heads[3]);
    std::vector<double> dots;
    for (const double x : RepeatDotXs(pRow))
        if (x > heads[2] && x < heads[5])
            dots.push_back(x);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_GT(dots[0], between[1].first);
    EXPECT_LT(dots[1], heads[3]);
}

TEST_F(SignFixtureDrawing, ALineThatOpensARepeatShowsOnlyTheStartSignAfterItsClef)
{
    ASSERT_NO_FATAL_FAILURE(Open("start_repeat.zuz", 2));
    const CLayoutStaffRow* pRow = Line(1)->GetFirstRow();
    const PaintRecord quarter = QuarterHead(pRow);
    const std::vector<double> heads = XsOf(pRow, quarter);
    ASSERT_EQ(heads.size(), 3u);
    const std::vector<double> clefs =
        XsOf(pRow, Reference(pRow, [this] { context.DrawClefSymbol(1, 0, 0x8002, FALSE); }));
    ASSERT_EQ(clefs.size(), 1u);

    // The line's own barline, then after the clef a thick and a thin stroke
    // with the dots to their right: nothing of the repeat that ended on the
    // line before.
    std::vector<std::pair<double, double>> signs;
    for (const auto& stroke : StrokesOf(pRow))
        if (stroke.first > clefs[0] && stroke.first < heads[0])
            signs.push_back(stroke);
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_GT(signs[0].second, signs[1].second);
    std::vector<double> dots;
    for (const double x : RepeatDotXs(pRow))
        if (x < heads[0])
            dots.push_back(x);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_GT(dots[0], signs[1].first);

    // The ending closes with its hook at the end of the line before, and
    // not again over the sign.
    const CLayoutStaffRow* pBefore = Line(0)->GetFirstRow();
    EXPECT_GT(CountAbove(pBefore, XsOf(pBefore, quarter).back(), 1e9), 0);
    EXPECT_EQ(CountAbove(pRow, clefs[0], heads[0]), 0);
}

// Symbols drawn side by side keep a quarter of a space apart: the
// accidentals of the first chord after a barline (stored just after it, as
// an unspaced score has them), a whole rest just after a time signature,
// and a bar number at its barline, which stands over the top staff of a
// braced pair rather than on the strokes joining the staves.
enum class DrawnKind { accidentals, rests, numbers, timeSignatures, barlines };

struct ClearanceCase {
    const char* name;
    const char* fixture;
    size_t nLines;
    DrawnKind kind;
    DrawnKind against;
};

class FixtureClearance : public SignFixtureDrawing, public ::testing::WithParamInterface<ClearanceCase> {
protected:
    std::vector<QRectF> BoxesOf(DrawnKind kind, const std::vector<int>& yTops, int nSpacing)
    {
        const CLayoutStaffRow* pRow = Line(0)->GetFirstRow();
        switch (kind) {
        case DrawnKind::accidentals:
            return InkOf(KindOf(pRow, [this] {
                for (const int nCode : {0x80, 0xC0, 0x20, 0x30, 0x08})
                    context.DrawNoteAccidental(0, 0x8004, nCode);
            }));
        case DrawnKind::rests:
            return InkOf(KindOf(pRow, [this] {
                for (int nCode = 1; nCode <= 9; ++nCode)
                    context.DrawRestSymbol(0, nCode, 0x8004);
            }));
        case DrawnKind::numbers: {
            // Centred on a barline: a multi-measure rest's count, drawn in
            // the same font here, stands in the middle of its measure.
            std::vector<QRectF> numbers = InkOf(KindOf(pRow, [this] { context.DrawMeasureNumber(1234567890); }));
            const std::vector<QRectF> strokes = BarlineStrokes(yTops, nSpacing);
            std::erase_if(numbers, [&](const QRectF& number) {
                return std::none_of(strokes.begin(), strokes.end(), [&](const QRectF& stroke) {
                    return std::abs(number.center().x() - stroke.center().x()) < nSpacing;
                });
            });
            return numbers;
        }
        case DrawnKind::timeSignatures:
            return InkOf(KindOf(pRow, [this] {
                context.DrawTimeSignatureSymbol(0, 1234, 5678, FALSE);
                context.DrawTimeSignatureSymbol(0, 90, 1, FALSE);
            }));
        case DrawnKind::barlines:
            break;
        }
        return BarlineStrokes(yTops, nSpacing);
    }
};

TEST_P(FixtureClearance, SymbolsAtAMeasuresStartStandClearOfItsBarlineAndSigns)
{
    const ClearanceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(c.fixture, c.nLines));
    std::vector<int> yTops;
    for (size_t n = 0; n < c.nLines; ++n) {
        context.SetCurrentStaff(Line(static_cast<int>(n))->GetFirstRow());
        yTops.push_back(context.GetStaffTopY());
    }
    const int s = context.GetStaffLineSpacing();
    const std::vector<QRectF> symbols = BoxesOf(c.kind, yTops, s);
    const std::vector<QRectF> others = BoxesOf(c.against, yTops, s);
    ASSERT_FALSE(symbols.empty());
    ASSERT_FALSE(others.empty());
    for (const QRectF& symbol : symbols)
        for (const QRectF& other : others)
            EXPECT_FALSE(symbol.adjusted(-s / 4, -s / 4, s / 4, s / 4).intersects(other))
                << "(" << symbol.left() << ", " << symbol.top() << ") - (" << symbol.right() << ", " << symbol.bottom()
                << ") against (" << other.left() << ", " << other.top() << ") - (" << other.right() << ", "
                << other.bottom() << ")";

    // A bar number stands within a few spaces over the top staff of a line.
    if (c.kind != DrawnKind::numbers)
        return;
    for (const QRectF& number : symbols)
        EXPECT_TRUE(std::any_of(yTops.begin(), yTops.end(), [&](int yTop) {
            return number.bottom() < yTop && number.bottom() > yTop - 6 * s;
        })) << number.bottom();
}

INSTANTIATE_TEST_SUITE_P(
    CollisionFixtures, FixtureClearance,
    ::testing::Values(ClearanceCase{"Accidentals", "collide_numbers.zuz", 2, DrawnKind::accidentals, DrawnKind::barlines},
                      ClearanceCase{"OneStaffNumbers", "collide_numbers.zuz", 2, DrawnKind::numbers, DrawnKind::barlines},
                      ClearanceCase{"Rests", "collide_signs.zuz", 2, DrawnKind::rests, DrawnKind::timeSignatures},
                      ClearanceCase{"GrandStaffNumbers", "score_v586.zuz", 1, DrawnKind::numbers, DrawnKind::barlines},
                      ClearanceCase{"OldGrandStaffNumbers", "legacy_v511.zuz", 2, DrawnKind::numbers,
                                    DrawnKind::barlines}),
    [](const ::testing::TestParamInfo<ClearanceCase>& info) { return std::string(info.param.name); });

// The documents of old versions: one part of a treble and a bass staff in
// three measures. The bass staff's second measure is a rest of twelve bars,
// kept as the count of its whole column, while the treble staff has notes
// there; the barline after it starts the first ending, which opens the
// second line.
class OldDocumentDrawing : public SignFixtureDrawing, public ::testing::WithParamInterface<const char*> {
protected:
    // The glyphs of the rest and its count whose baselines lie on the row's
    // staff or just above it.
    size_t MultiRestSignsOn(const CLayoutStaffRow* pRow)
    {
        context.SetCurrentStaff(pRow);
        const int s = context.GetStaffLineSpacing();
        const double dTop = context.GetStaffTopY() - 2 * s;
        const double dBottom = context.GetStaffTopY() + 5 * s;
        size_t nCount = 0;
        for (const PaintRecord& glyph : {Reference(pRow, [this] { context.DrawMultiRestSign(0, 12); })})
            nCount += XsOf(pRow, glyph).size();
        for (const PaintRecord& record : drawn)
            if (record.kind == PaintRecord::Text && record.text == "12" && YOf(record) >= dTop && YOf(record) <= dBottom)
                ++nCount;
        return nCount;
    }
};

TEST_P(OldDocumentDrawing, TheRestAndTheEndingStandOnlyOverTheirOwnStaff)
{
    ASSERT_NO_FATAL_FAILURE(Open(GetParam(), 2));
    const CLayoutStaffRow* pTreble = Line(0)->GetFirstRow();
    const CLayoutStaffRow* pBass = Line(0)->GetLastRow();
    ASSERT_NE(pTreble, pBass);
    EXPECT_EQ(MultiRestSignsOn(pBass), 2u);
    EXPECT_EQ(MultiRestSignsOn(pTreble), 0u);

    // The label and its bracket over the second line's treble staff, from
    // the line's start; nothing of them between the staves.
    std::vector<PaintRecord> labels;
    for (const PaintRecord& record : drawn)
        if (record.kind == PaintRecord::Text && record.text == " 1.")
            labels.push_back(record);
    ASSERT_EQ(labels.size(), 1u);
    const CLayoutStaffRow* pTop = Line(1)->GetFirstRow();
    const CLayoutStaffRow* pBottom = Line(1)->GetLastRow();
    context.SetCurrentStaff(pTop);
    const int s = context.GetStaffLineSpacing();
    EXPECT_LT(YOf(labels[0]), context.GetStaffTopY());
    EXPECT_GT(YOf(labels[0]), context.GetStaffTopY() - 4 * s);
    const double x = XOf(labels[0]);
    EXPECT_GE(CountAbove(pTop, x - s, x + 4 * s), 2);
    EXPECT_EQ(CountAbove(pBottom, x - s, x + 4 * s), 0);
}

INSTANTIATE_TEST_SUITE_P(OldestAndNewest, OldDocumentDrawing,
                         ::testing::Values("legacy_v264.zuz", "legacy_v511.zuz"));

} // namespace
} // namespace tv
