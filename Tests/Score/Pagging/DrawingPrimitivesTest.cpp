/*
 * Draws single notation marks with CScoreFonts through a CDC onto a recording device, then
 * compares the recorded glyph codes, baseline points and text alignment with fixed values. The
 * fixture prepares the fonts once for a staff spacing of 20, and a test that needs another spacing
 * prepares them again before it draws. Records pile up on the device in drawing order, so a test
 * that draws more than once clears it in between. Widths that depend on the font are measured
 * through the same CDC instead of being written as numbers.
 */
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/Pagging/ScoreFonts.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

// Staff spacing used in the expected positions. These are integer sums, so S / 3 is 6, (S + 1) / 2
// is 10 and (S + 2) / 4 is 5; a note head drawn at y 200 is thus expected at 200 + 1 + 10 = 211.
constexpr int S = 20;

// The music glyphs of a text item as their codes.
std::vector<int> Codes(const PaintRecord& record)
{
    // Music glyphs are recorded as characters at 0xF000 plus their code, so 0xF074 comes back as
    // 0x74. An ordinary letter would give a negative number and can't be mistaken for a glyph.
    std::vector<int> codes;
    for (const QChar c : record.text)
        codes.push_back(c.unicode() - 0xF000);
    return codes;
}

class Primitives : public ::testing::Test {
protected:
    // Prepare binds the fonts to dc, which must already be constructed. Tests may call it again to
    // change the spacing.
    Primitives() : dc(nullptr, new QPainter(&device), nullptr) { fonts.Prepare(&dc, S, S, 100.0); }

    // The alignment the last primitive left selected.
    UINT Alignment()
    {
        // SetTextAlign returns the previous setting, so the value is read by replacing it and then
        // putting it back.
        const UINT n = dc.SetTextAlign(0);
        dc.SetTextAlign(n);
        return n;
    }

    std::vector<PaintRecord> Texts() const { return device.RecordsOf(PaintRecord::Text); }

    // The painter inside dc draws on this device, so the device must be declared first: it is then
    // constructed before dc and destroyed after it.
    RecordingPaintDevice device;
    CDC dc;
    CScoreFonts fonts;
};

// Single glyphs: the code drawn, the alignment left selected and the
// baseline point (x only for left alignment, which does not move it).
TEST_F(Primitives, SingleGlyphsAtTheirPlaces)
{
    // Each row is one call and what it must leave behind. The alignments are GDI flag sums: 24 is
    // baseline and left, 26 baseline and right, 30 baseline and centred, 14 bottom and centred.
    // Rows with code -1 have zeros in the other columns because nothing else is compared.
    struct Case {
        const char* what;
        std::function<void(CScoreFonts&)> draw;
        int nCode;   // -1: nothing drawn
        UINT nAlign;
        int y;
        int x;   // checked for left alignment
    } const cases[] = {
        {"bracketed sharp right", [](CScoreFonts& f) { f.DrawAccidental(100, 200, 0x84, TRUE); }, 0xA0, 26, 200, 0},
        {"flat centred", [](CScoreFonts& f) { f.DrawAccidental(100, 200, 0x20, FALSE); }, 0x74, 30, 200, 0},
        {"unknown accidental", [](CScoreFonts& f) { f.DrawAccidental(100, 200, 0x10, TRUE); }, -1, 0, 0, 0},
        {"small bracketed natural", [](CScoreFonts& f) { f.DrawSmallAccidental(100, 200, 0x0C, FALSE); }, 0xAE, 30, 200, 0},
        {"three flags up", [](CScoreFonts& f) { f.DrawFlags(100, 200, 3, FALSE); }, 0x48, 24, 200 + 3 * S, 100},
        {"three flags down", [](CScoreFonts& f) { f.DrawFlags(100, 200, 3, TRUE); }, 0x56, 24, 200 + S / 2, 100},
        {"six flags", [](CScoreFonts& f) { f.DrawFlags(100, 200, 6, TRUE); }, -1, 0, 0, 0},
        {"slash flags clamp high", [](CScoreFonts& f) { f.DrawSlashFlags(100, 200, 5, TRUE); }, 0xB7, 24, 200, 100},
        {"slash flags clamp low", [](CScoreFonts& f) { f.DrawSlashFlags(100, 200, 0, FALSE); }, 0x3A, 24, 200, 100},
        {"grace flags", [](CScoreFonts& f) { f.DrawGraceFlags(100, 200, 2, FALSE); }, 0xCB, 24, 200, 100},
        {"head left", [](CScoreFonts& f) { f.DrawNoteHead(100, 200, 0, FALSE, TRUE, 3); }, 0x4F, 24, 200 + 1 + (S + 1) / 2, 100},
        {"head shape 5", [](CScoreFonts& f) { f.DrawNoteHead(100, 200, 5, TRUE, FALSE, 3); }, 0xC8, 26, 200 + 1 + (S + 1) / 2, 0},
        {"breve", [](CScoreFonts& f) { f.DrawLongNoteHead(100, 200, 1, FALSE); }, 0x45, 24, 200 + 1 + (S + 1) / 2 + (S + 2) / 4, 100 - S / 4},
        {"long head 3", [](CScoreFonts& f) { f.DrawLongNoteHead(100, 200, 3, FALSE); }, -1, 0, 0, 0},
        {"grace head", [](CScoreFonts& f) { f.DrawGraceNote(100, 200, FALSE, 3); }, 0x5B, 24, 200 + S / 4, 100},
        {"tremolo down", [](CScoreFonts& f) { f.DrawStemTremolo(100, 200, 2, TRUE); }, 0x90, 14, -1, 0},
        {"tremolo 5", [](CScoreFonts& f) { f.DrawStemTremolo(100, 200, 5, TRUE); }, -1, 0, 0, 0},
        {"whole rest", [](CScoreFonts& f) { f.DrawRest(100, 200, 2); }, 0x61, 24, 200 - S, 100},
        {"quarter rest", [](CScoreFonts& f) { f.DrawRest(100, 200, 4); }, 0x64, 24, 200 + S + S / 2, 100},
        {"rest kind 9", [](CScoreFonts& f) { f.DrawRest(100, 200, 9); }, 0x69, 24, 200 + 2 * S, 100},
        {"rest kind 10", [](CScoreFonts& f) { f.DrawRest(100, 200, 10); }, -1, 0, 0, 0},
        {"pedal star", [](CScoreFonts& f) { f.DrawPedalMark(100, 200, 0); }, 0x59, 24, 200 + S, 100},
        {"pedal 3", [](CScoreFonts& f) { f.DrawPedalMark(100, 200, 3); }, -1, 0, 0, 0},
        {"program change below", [](CScoreFonts& f) { f.DrawProgramChangeMark(100, 200, FALSE); }, 0xCF, 30, 270, 0},
        {"trill with flat", [](CScoreFonts& f) { f.DrawTrillSign(100, 200, 0x20); }, 0x9D, 24, 200 + S / 2, 100},
        {"percussion clef", [](CScoreFonts& f) { f.DrawClef(10, FALSE, 100, 200); }, 0xB3, 24, 200, 100 + S},
        {"small G clef", [](CScoreFonts& f) { f.DrawClef(1, TRUE, 100, 200); }, 0x6C, 24, 200, 100},
        {"clef kind 3", [](CScoreFonts& f) { f.DrawClef(3, FALSE, 100, 200); }, -1, 0, 0, 0},
        {"fermata below", [](CScoreFonts& f) { f.DrawArticulation(100, 200, 9, FALSE); }, 0x7A, 30, 200, 0},
        {"unknown articulation", [](CScoreFonts& f) { f.DrawArticulation(100, 200, 12, TRUE); }, 0x42, 30, 200, 0},
        {"dot", [](CScoreFonts& f) { f.DrawDot(100, 200); }, 0x42, 30, 200 + S / 3, 0},
        {"multi-measure rest", [](CScoreFonts& f) { f.DrawMultiRest(100, 200); }, 0x7B, 30, 200 + S / 4 + S / 2, 0},
        {"2/0 is cut time", [](CScoreFonts& f) { f.DrawTimeSignature(100, 200, 2, 0); }, 0x6B, 30, 200 + S, 0},
        {"4/0 is common time", [](CScoreFonts& f) { f.DrawTimeSignature(100, 200, 4, 0); }, 0x6A, 30, 200 + S, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.Clear();
        // Reset before each call, so the alignment read afterwards was set by this primitive and
        // not left over from the row before.
        dc.SetTextAlign(0);
        c.draw(fonts);
        const std::vector<PaintRecord> texts = Texts();
        // An unknown kind must draw no text at all. The loop moves on here because there is no
        // first record to look at.
        if (c.nCode < 0) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(Codes(texts[0]), std::vector<int>{c.nCode});
        EXPECT_EQ(Alignment(), c.nAlign);
        // Left alignment records the point as it was asked, so both coordinates are compared. The
        // right and centred rows check y alone, as their x depends on the glyph's width. The one
        // row with alignment 14 checks no point, so its y of -1 is never read.
        if (c.nAlign == 24) {
            EXPECT_EQ(texts[0].points[0].x(), c.x);
            EXPECT_EQ(texts[0].points[0].y(), c.y);
        } else if (c.nAlign == 26 || c.nAlign == 30) {
            EXPECT_EQ(texts[0].points[0].y(), c.y);
        }
    }
}

TEST_F(Primitives, TimeSignatureDrawsDigitGlyphsOnTwoLines)
{
    // Both numbers are split into digits, one text item per number: 12 becomes 0x31 0x32 at y 200,
    // and 8 becomes 0x38 two spacings lower at y 240.
    fonts.DrawTimeSignature(100, 200, 12, 8);
    const std::vector<PaintRecord> texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Codes(texts[0]), (std::vector<int>{0x31, 0x32}));
    EXPECT_EQ(texts[0].points[0].y(), 200);
    EXPECT_EQ(Codes(texts[1]), std::vector<int>{0x38});
    EXPECT_EQ(texts[1].points[0].y(), 200 + 2 * S);
    // A sign has no glyph: only the digits are drawn.
    device.Clear();
    fonts.DrawTimeSignature(100, 200, -3, 4);
    EXPECT_EQ(Codes(Texts()[0]), std::vector<int>{0x33});
}

TEST_F(Primitives, ArpeggioWavesAreCentredOnTheSpan)
{
    // A spacing of 10 gives a wave period of 23. Three waves take 69 units for a span of 50, and
    // they reach from y 90 to y 159, whose middle of 124.5 matches the span's 125.
    fonts.Prepare(&dc, 10, 10, 100.0);
    fonts.DrawArpeggio(100, 100, 150, TRUE);
    std::vector<int> ys;
    for (const PaintRecord& text : Texts())
        ys.push_back(static_cast<int>(text.points[0].y()));
    // The waves are drawn from the bottom up, each 23 above the last.
    EXPECT_EQ(ys, (std::vector<int>{159, 136, 113}));
    EXPECT_EQ(Alignment(), 26u);
    // The arrowhead hangs below the last wave: p = 23, a = 7, g = 9.
    const std::vector<PaintRecord> polygons = device.RecordsOf(PaintRecord::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points, QPolygonF({QPointF(100, 158), QPointF(93, 158), QPointF(97, 170)}));

    // A spacing under one device unit gives a period of 0: nothing.
    device.Clear();
    fonts.Prepare(&dc, 0, 0, 100.0);
    fonts.DrawArpeggio(100, 100, 150, TRUE);
    // Looks at all records and not just texts, so the arrowhead must be left out too.
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(Primitives, TrillLineCountsWholeSegments)
{
    // The extent depends on the selected font, so the music font has to be chosen before the
    // segment is measured.
    fonts.SelectFont(CScoreFonts::SLOT_MUSIC);
    const char segment = static_cast<char>(0x5E);
    const int w = dc.GetTextExtentCount(&segment, 1).cx;
    ASSERT_GT(w, 0);
    struct Case {
        int nLength;
        // The count rounds to the nearest whole segment: two and a half widths give 3, while just
        // under half a width gives 0.
        size_t nSegments;
    } const cases[] = {{2 * w + w / 2, 3}, {w / 2 - 1, 0}, {w, 1}, {0, 0}};
    for (const Case& c : cases) {
        device.Clear();
        fonts.DrawTrillLine(100, 200, c.nLength);
        const std::vector<PaintRecord> texts = Texts();
        // All segments go into one text item. A count of 0 makes no item, so the first record is
        // read only when there is one.
        EXPECT_EQ(texts.empty() ? 0 : static_cast<size_t>(texts[0].text.size()), c.nSegments) << c.nLength;
    }
}

TEST_F(Primitives, ChordNameSetsFlatGlyphBetweenTextRuns)
{
    // The name is cut where the font has to change: the b after the root turns into the flat
    // glyph, and the letters on both sides stay plain text.
    fonts.DrawChordName(300, 200, "Bb7", FALSE);
    const std::vector<PaintRecord> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "B");
    EXPECT_EQ(Codes(texts[1]), std::vector<int>{0x74});
    EXPECT_EQ(texts[2].text, "7");
    // Raised by a tenth of the music font's height, the whole centred on x.
    EXPECT_EQ(texts[1].points[0].y(), 200 - fonts.GetFontHeight(17) / 10);
    EXPECT_EQ(texts[0].points[0].y(), 200);
    // The widths vary with the installed fonts, so centring is checked loosely: the first run
    // starts left of x and the last one right of it.
    EXPECT_LT(texts[0].points[0].x(), 300);
    EXPECT_GT(texts[2].points[0].x(), 300);
}

TEST_F(Primitives, MetronomeMarkSetsNoteFlagDotsAndValue)
{
    // The mark is built from left to right as four text items: the note, its flag one spacing
    // higher, both dots as a single item half a spacing higher, and the value.
    fonts.DrawMetronomeMark(100, 200, 5, 2, 96);
    const std::vector<PaintRecord> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(Codes(texts[0]), std::vector<int>{0x3E});
    EXPECT_EQ(Codes(texts[1]), std::vector<int>{0x46});
    EXPECT_EQ(texts[1].points[0].y(), 200 - S);
    EXPECT_EQ(Codes(texts[2]), (std::vector<int>{0x42, 0x42}));
    EXPECT_EQ(texts[2].points[0].y(), 200 - S / 2);
    EXPECT_EQ(texts[3].text, " = 96  ");
    // A gap of one dot between the flag and the dots.
    const char dot = 0x42;
    const char flag = 0x46;
    // Both widths must be measured in the music font, whichever font the mark left selected.
    fonts.SelectFont(CScoreFonts::SLOT_MUSIC);
    EXPECT_EQ(texts[2].points[0].x(),
              texts[1].points[0].x() + dc.GetTextExtentCount(&flag, 1).cx + dc.GetTextExtentCount(&dot, 1).cx);
}

TEST_F(Primitives, WordsAndNothingWithoutADeviceContext)
{
    // Four calls leave four texts although To Coda alone makes two, its words and its sign. One of
    // the two tempo calls therefore draws nothing.
    fonts.DrawDynamic(100, 200, 12);
    fonts.DrawTempoWord(100, 200, 10);
    fonts.DrawTempoChangeWord(100, 200, 9);
    fonts.DrawToCoda(100, 200);
    const std::vector<PaintRecord> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "sfz");
    EXPECT_EQ(texts[0].points[0].y(), 200 + S / 2);
    EXPECT_EQ(texts[1].text, "rit.");
    EXPECT_EQ(texts[2].text, "To Coda");
    EXPECT_EQ(Codes(texts[3]), std::vector<int>{0x7D});
    EXPECT_EQ(texts[3].points[0].x(), 100 + S);

    // These fonts were never prepared and have no device context. Nothing is compared afterwards;
    // the test passes if the calls return without touching one.
    CScoreFonts unbound;
    unbound.DrawNoteHead(100, 200, 0, FALSE, FALSE, 3);
    unbound.DrawTrillLine(100, 200, 100);
    unbound.DrawArpeggio(100, 100, 200, TRUE);
    unbound.DrawMetronomeMark(100, 200, 4, 1, 60);
}

} // namespace
} // namespace tv
