/*
 * Tests the text recogniser CTVOcr, from its label and threshold lookups up to a drawn page read
 * with the real nets and Tesseract. Many tests put hand-made glyphs and net symbols straight into
 * the engine's two lists, run one stage on them and compare the glyph texts joined with "|". In
 * those lists Group 1 marks a read glyph and a negative Group an unknown one, whose text is "*" in
 * nearly all cases. Umlauts are single Mac OS Roman bytes until the umlaut check or the building
 * of results turns them into UTF-8. The drawn-page tests share one set of ink pixels between the
 * packed bitmap, the net's grey image and Leptonica's 1-bit page.
 */
#include "Recognition/ocr/TVOcr.h"

#include "Mac/MacMFC/TextConversion.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolKinds.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/MacRomanText.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/TVPix.h"
#include "Recognition/ocr/TesseractAPI.h"
#include "OcrTestTexts.h"
#include "ScriptedTesseract.h"
#include "../DrawnPage.h"
#include "../../Score/ScorePageTestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using ordivo::LabelOf;
using test::OcrTexts;

// The alternative is the second guess kept beside the text. In these tests it is either plain text
// or a raw classifier label such as "_k" or "sd".
COcrSymbolResult Glyph(const char* pszText, int nGroup, const CRect& rect, const char* pszAlternative = "")
{
    COcrSymbolResult glyph;
    glyph.Recognized = pszText;
    glyph.Alternative = pszAlternative;
    glyph.Group = nGroup;
    glyph.Rect = rect;
    return glyph;
}

// Flag 1 on a letter stands for a diaeresis over it: label "a" with flag 1 comes out as the Mac OS
// Roman byte 0x8A.
struct NetCandidate {
    int nLabel;
    float fScore;
    int nFlags = 0;
};

// Candidates stay in the order given and are not sorted here, so a caller lists the best one first
// and the runner-up second. The box changes from left, top, right, bottom to x, y, width, height.
std::shared_ptr<ordivo::ComplexSymbolData> NetSymbol(const CRect& rect, std::vector<NetCandidate> candidates)
{
    auto pSymbol = std::make_shared<ordivo::ComplexSymbolData>();
    pSymbol->box = XYWHFromRect(rect);
    for (const NetCandidate& c : candidates)
        pSymbol->candidates.push_back({c.nLabel, c.fScore, c.nFlags});
    return pSymbol;
}

// The two directions are not inverse. Label 2 gives "!", but "!" gives label 0, which also serves
// as the answer for texts that have no label, such as "&", "abc" and the empty text.
TEST(TVOcrTest, NetLabelsAndGlyphTextsConvert)
{
    struct Case {
        int nLabel;
        const char* text;
    };
    // NetLabelText; an unknown label leaves the text.
    const Case texts[] = {{0, "X"}, {1, " "}, {2, "!"}, {LabelOf('7'), "7"}, {LabelOf('g'), "g"}, {95, "~"}, {96, "old"},
                          {171, "old"}};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.nLabel);
        CString text = "old";
        NetLabelText(text, c.nLabel);
        EXPECT_EQ(text, c.text);
    }
    // NetLabelOfText, with the glyph classifier's raw labels.
    const Case labels[] = {{LabelOf('A'), "A"}, {LabelOf('z'), "z"}, {LabelOf('0'), "0"}, {3, "\""}, {11, "*"},
                           {13, ","},           {14, "-"},          {15, "."},          {27, ":"}, {28, ";"},
                           {32, "?"},           {64, "_"},          {0, "!"},           {0, "&"},  {LabelOf('A'), "_A"},
                           {15, "_."},          {8, "sa"},          {15, "sd"},         {120, "sh"}, {27, "si"},
                           {16, "ss"},          {30, "st"},         {0, "sb"},          {0, "xa"}, {0, "abc"},
                           {0, ""}};
    // Printable characters have their ASCII code less 31 as label: "," is 44 and gives 13, "?" is
    // 63 and gives 32. A leading underscore in a raw label is skipped, so "_A" gives the label of
    // "A", while two-letter names starting with "s" are looked up: "sd" gives 15, the same as ".".
    for (const Case& c : labels) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NetLabelOfText(c.text), c.nLabel);
    }
    // The loop covers the whole range of character labels and a few beyond it, so a label wrongly
    // added to the set shows up too. Having a label is not enough to be punctuation: "*" has label
    // 11 and is not in the set.
    for (int nLabel = 0; nLabel < 100; ++nLabel) {
        const bool bExpected = nLabel == 2 || nLabel == 3 || nLabel == 9 || nLabel == 10 || nLabel == 13 || nLabel == 14
                               || nLabel == 15 || nLabel == 27 || nLabel == 28 || nLabel == 32 || nLabel == 64;
        EXPECT_EQ(IsNetPunctuationLabel(nLabel), bExpected) << nLabel;
    }
}

// Exact comparison of floats works here because both sides are the same float literals with no
// arithmetic between. "x" has no exception and shows the seven defaults; "e" keeps the default for
// fNew and fA2 and differs in the other five.
TEST(TVOcrTest, ThresholdsAreTheDefaultsWithThePerLabelExceptions)
{
    const TNetMergeThresholds& x = NetMergeThresholds(LabelOf('x'));
    EXPECT_EQ(x.fNew, 0.44f);
    EXPECT_EQ(x.fSame, 0.8f);
    EXPECT_EQ(x.fA1, 0.87f);
    EXPECT_EQ(x.fA2, 0.02f);
    EXPECT_EQ(x.fB1, 0.9999f);
    EXPECT_EQ(x.fB2, 0.0007f);
    EXPECT_EQ(x.fReject, 0.01f);
    const TNetMergeThresholds& e = NetMergeThresholds(LabelOf('e'));
    EXPECT_EQ(e.fNew, 0.44f);
    EXPECT_EQ(e.fSame, 0.12f);
    EXPECT_EQ(e.fA1, 0.82f);
    EXPECT_EQ(e.fA2, 0.02f);
    EXPECT_EQ(e.fB1, 0.752f);
    EXPECT_EQ(e.fB2, 0.0206f);
    EXPECT_EQ(e.fReject, 0.03f);
    EXPECT_EQ(NetMergeThresholds(13).fA2, 0.18f);
    EXPECT_EQ(NetMergeThresholds(LabelOf('_')).fA1, 0.76f);
    EXPECT_EQ(NetMergeThresholds(LabelOf('8')).fB1, 0.7051f);
    // Labels outside the table take the defaults.
    EXPECT_EQ(NetMergeThresholds(171).fB1, 0.9999f);
    // A negative label must be caught before the table is indexed, just like one past its end.
    EXPECT_EQ(NetMergeThresholds(-1).fNew, 0.44f);
}

// ApplyNetLabel reports whether the net's best label could be used. On success it also sets Group
// to 1 and clears the alternative; on failure the record must be left exactly as it was, which is
// why it starts with Group -1 and the alternative "sd".
TEST(TVOcrTest, ApplyingANetAnswer)
{
    struct Case {
        const char* name;
        const char* before;
        NetCandidate best;
        bool bApplied;
        const char* after;
        int nUmlaut;
    };
    // The return value does not say whether the text changed. "C" against the net's "c" returns
    // true and keeps "C", so a capital survives a net that differs only in case.
    const Case cases[] = {
        {"another letter replaces the text", "c", {LabelOf('e'), 0.9f}, true, "e", -1},
        {"the same letter in another case stays", "C", {LabelOf('c'), 0.9f}, true, "C", -1},
        {"a longer text is replaced", "rn", {LabelOf('m'), 0.9f}, true, "m", -1},
        {"a diaeresis makes the Mac OS Roman letter", "*", {LabelOf('a'), 0.9f, 1}, true, "\x8A", 1},
        {"a capital with diaeresis", "O", {LabelOf('O'), 0.9f, 1}, true, "\x85", 1},
        {"punctuation", "*", {LabelOf(','), 0.9f}, true, ",", -1},
        {"the underscore reads as a dash", "*", {LabelOf('_'), 0.9f}, true, "-", -1},
        {"another label fails", "x", {LabelOf('+'), 0.9f}, false, "x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COcrSymbolResult record = Glyph(c.before, -1, CRect(0, 0, 10, 10), "sd");
        const auto pSymbol = NetSymbol(CRect(0, 0, 10, 10), {c.best});
        EXPECT_EQ(ApplyNetLabel(record, *pSymbol), c.bApplied);
        EXPECT_EQ(record.Recognized, c.after);
        EXPECT_EQ(record.Umlaut, c.nUmlaut);
        EXPECT_EQ(record.Group, c.bApplied ? 1 : -1);
        EXPECT_EQ(record.Alternative, c.bApplied ? "" : "sd");
    }
}

// An engine without net engine or builder whose glyph list and net symbols
// the test fills.
struct MergeFixture {
    // The two references below are bound to lists inside this engine, so it has to be declared
    // before them. A test fills the lists through the references and then calls the stage on the
    // engine.
    CTVOcr engine{nullptr, nullptr};
    COcrSymbolList& glyphs = engine.GetSymbolResults();
    NetSymbolList& net = engine.GetNetSymbols();
};

TEST(TVOcrTest, AReadGlyphTakesTheNetsLetterOnlyAboveItsThresholds)
{
    struct Case {
        float fScore;
        float fSecond;
        const char* after;
    };
    // b1 and b2 of "e" are 0.752 and 0.0206.
    const Case cases[] = {{0.7f, 0.01f, "c"}, {0.8f, 0.01f, "e"}, {0.8f, 0.03f, "c"}, {0.752f, 0.0f, "c"}};
    // Both limits are strict and both must hold: the best score above b1 and the runner-up below
    // b2. 0.8 with 0.01 passes, 0.8 with 0.03 fails on the runner-up, and 0.752 fails because it
    // only equals b1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fScore);
        MergeFixture f;
        f.glyphs.Append(Glyph("c", 1, CRect(100, 50, 120, 70)));
        // The net's box is one pixel larger on each side than the glyph's, so the check of Rect
        // can tell which of the two was kept.
        f.net.push_back(NetSymbol(CRect(99, 49, 121, 71), {{LabelOf('e'), c.fScore}, {LabelOf('c'), c.fSecond}}));
        f.engine.MergeNetSymbols();
        ASSERT_EQ(f.glyphs.GetCount(), 1);
        EXPECT_EQ(f.glyphs[0].Recognized, c.after);
        EXPECT_EQ(f.glyphs[0].Group, 1);
        // An applied answer takes the net's box.
        EXPECT_EQ(f.glyphs[0].Rect, *c.after == 'e' ? CRect(99, 49, 121, 71) : CRect(100, 50, 120, 70));
    }
}

// Both scores, 0.005 and 0.009, lie under the default reject score of 0.01. A read glyph moves its
// text into the alternative and becomes "*", so the old reading is not lost. A glyph already
// unknown has nothing to move, and only its Group changes, from -2 to -1.
TEST(TVOcrTest, ANetSymbolBelowTheRejectScoreMarksItsGlyphUnknown)
{
    MergeFixture f;
    f.glyphs.Append(Glyph("l", 1, CRect(100, 50, 104, 80)));
    f.glyphs.Append(Glyph("*", -2, CRect(110, 50, 120, 80), "_k"));
    f.net.push_back(NetSymbol(CRect(100, 50, 104, 80), {{LabelOf('l'), 0.005f}}));
    f.net.push_back(NetSymbol(CRect(110, 50, 120, 80), {{LabelOf('k'), 0.009f}}));
    f.engine.MergeNetSymbols();
    ASSERT_EQ(f.glyphs.GetCount(), 2);
    EXPECT_EQ(f.glyphs[0].Recognized, "*");
    EXPECT_EQ(f.glyphs[0].Alternative, "l");
    EXPECT_EQ(f.glyphs[0].Group, -1);
    // An unknown glyph keeps its texts.
    EXPECT_EQ(f.glyphs[1].Recognized, "*");
    EXPECT_EQ(f.glyphs[1].Alternative, "_k");
    EXPECT_EQ(f.glyphs[1].Group, -1);
}

TEST(TVOcrTest, AnUnknownGlyphTakesTheNetsAnswerWhenItAgreesOrIsSure)
{
    struct Case {
        const char* name;
        const char* alternative;
        NetCandidate best;
        float fSecond;
        const char* after;
    };
    const Case cases[] = {
        // "same" for 2 is 0.38.
        {"the net agrees with the alternative", "_2", {LabelOf('2'), 0.39f}, 0.3f, "2"},
        {"agreeing but below same", "_2", {LabelOf('2'), 0.38f}, 0.3f, "*"},
        // a1 and a2 default 0.87 and 0.02.
        {"sure of another letter", "_k", {LabelOf('x'), 0.88f}, 0.01f, "x"},
        {"not sure enough", "_k", {LabelOf('x'), 0.88f}, 0.02f, "*"},
        {"a diaeresis over an unknown glyph", "", {LabelOf('a'), 0.9f, 1}, 0.01f, "\x8A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeFixture f;
        f.glyphs.Append(Glyph("*", -1, CRect(100, 50, 120, 70), c.alternative));
        // The runner-up is "q", a letter that is in none of the alternatives, so only its score
        // can influence the outcome.
        f.net.push_back(NetSymbol(CRect(100, 50, 120, 70), {c.best, {LabelOf('q'), c.fSecond}}));
        f.engine.MergeNetSymbols();
        ASSERT_EQ(f.glyphs.GetCount(), 1);
        EXPECT_EQ(f.glyphs[0].Recognized, c.after);
        // Umlaut is 1 only where the net reported the diaeresis. It stays -1 for the plain letters
        // and for the glyphs the net did not change.
        EXPECT_EQ(f.glyphs[0].Umlaut, c.best.nFlags ? 1 : -1);
    }
}

// The dots cover rows 50 to 54 and 66 to 70, together exactly the height of the net's box. The
// first dot becomes the colon with the net's box and the second is removed, so the list shrinks
// from four to three while "x" and "y", outside the box, keep their places.
TEST(TVOcrTest, TwoDotsInAColonsBoxBecomeTheColon)
{
    MergeFixture f;
    f.glyphs.Append(Glyph("x", 1, CRect(80, 60, 92, 72)));
    f.glyphs.Append(Glyph(".", 1, CRect(100, 50, 104, 54)));
    f.glyphs.Append(Glyph(".", 1, CRect(100, 66, 104, 70)));
    f.glyphs.Append(Glyph("y", 1, CRect(110, 60, 122, 76)));
    f.net.push_back(NetSymbol(CRect(100, 50, 104, 70), {{LabelOf(':'), 0.95f}, {LabelOf(';'), 0.01f}}));
    f.engine.MergeNetSymbols();
    EXPECT_EQ(OcrTexts(f.glyphs), "x|:|y");
    EXPECT_EQ(f.glyphs[1].Group, 1);
    EXPECT_EQ(f.glyphs[1].Rect, CRect(100, 50, 104, 70));
}

// Several glyphs under one net symbol collapse into the first only for a sure letter or a colon.
// Otherwise the list keeps its length and its texts, as "r|n" does at 0.5.
TEST(TVOcrTest, ASureLetterTakesEveryGlyphInItsBoxAndAWeakOneOnlyTheFirst)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        NetCandidate best;
        const char* texts;
    };
    const Case cases[] = {
        // Above 0.9 the pieces of a broken "m" go and the first takes it.
        {"a sure letter", "r", "n", {LabelOf('m'), 0.95f}, "m"},
        {"a letter not sure enough", "r", "n", {LabelOf('m'), 0.5f}, "r|n"},
        // A colon takes the dots in its box at any score of 0.18 or more.
        {"a colon", ".", ".", {LabelOf(':'), 0.5f}, ":"},
        {"a colon below 0.18", ".", ".", {LabelOf(':'), 0.1f}, ".|."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeFixture f;
        f.glyphs.Append(Glyph(c.first, 1, CRect(100, 50, 108, 64)));
        f.glyphs.Append(Glyph(c.second, 1, CRect(108, 50, 120, 64)));
        // The symbol has a single candidate, so the merge has to cope with a missing runner-up.
        f.net.push_back(NetSymbol(CRect(100, 50, 120, 64), {c.best}));
        f.engine.MergeNetSymbols();
        EXPECT_EQ(OcrTexts(f.glyphs), c.texts);
    }
}

// When one glyph of a touching group is unread, the whole group is judged by the limits for
// unknown glyphs, a1 and a2. For "t", 0.73 is above 0.25 and the runner-up 0.053 is below 0.13, so
// the net wins. With both pieces read, b1 and b2 apply instead, and 0.053 is not below 0.043, so
// "1|r" stays.
TEST(TVOcrTest, ABlobCutInPiecesIsJudgedAsUnreadAndTheNetsLetterTakesItsPieces)
{
    struct Case {
        const char* name;
        const char* second;
        int nSecondGroup;
        int nSecondLeft;
        float fScore;
        const char* texts;
    };
    // A "t" the recogniser could not read whole, cut into "1" and an unread
    // piece; a1 and a2 of "t" are 0.25 and 0.13, b1 and b2 0.1459 and 0.043.
    const Case cases[] = {
        {"pieces of one blob", "*", -2, 109, 0.73f, "t"},
        {"the net not sure", "*", -2, 109, 0.2f, "1|*"},
        {"two glyphs apart", "*", -2, 110, 0.73f, "1|*"},
        {"both pieces read", "r", 1, 109, 0.73f, "1|r"},
    };
    // The first piece ends at column 109. A second piece starting at 109 touches it and counts as
    // the same blob; one starting at 110 leaves a gap of one pixel and is a separate glyph, so
    // nothing is merged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeFixture f;
        f.glyphs.Append(Glyph("1", 1, CRect(100, 52, 109, 84)));
        f.glyphs.Append(Glyph(c.second, c.nSecondGroup, CRect(c.nSecondLeft, 60, c.nSecondLeft + 9, 85), "sq"));
        // This glyph lies outside the net's box and must come through every case unchanged, hence
        // the "|r" added to each expected text.
        f.glyphs.Append(Glyph("r", 1, CRect(130, 60, 150, 84)));
        f.net.push_back(NetSymbol(CRect(100, 50, 119, 85), {{LabelOf('t'), c.fScore}, {LabelOf('f'), 0.053f}}));
        f.engine.MergeNetSymbols();
        EXPECT_EQ(OcrTexts(f.glyphs), std::string(c.texts) + "|r");
        // Only the merged case leaves two glyphs, and the first of them then has the net's box,
        // which begins two rows above the piece it replaces.
        if (f.glyphs.GetCount() == 2) {
            EXPECT_EQ(f.glyphs[0].Rect, CRect(100, 50, 119, 85));
        }
    }
}

// A net symbol that covers no glyph becomes a new read glyph when its score is above fNew. The
// limit is strict: 0.45 is added, 0.44 is not.
TEST(TVOcrTest, ANetSymbolWithoutGlyphIsAddedAboveItsThresholdInOrder)
{
    for (const float fScore : {0.45f, 0.44f}) {
        SCOPED_TRACE(fScore);
        MergeFixture f;
        f.glyphs.Append(Glyph("a", 1, CRect(100, 50, 112, 64)));
        f.glyphs.Append(Glyph("c", 1, CRect(130, 50, 142, 64)));
        // Columns 115 to 127 fall between "a", which ends at 112, and "c", which starts at 130.
        // The new glyph must therefore go in at index 1; appending it would give "a|c|b".
        f.net.push_back(NetSymbol(CRect(115, 50, 127, 64), {{LabelOf('b'), fScore}}));
        // A net symbol of no letter, digit or punctuation takes no part.
        f.net.push_back(NetSymbol(CRect(150, 50, 160, 64), {{LabelOf('+'), 0.99f}, {120, 0.5f}}));
        f.engine.MergeNetSymbols();
        EXPECT_EQ(OcrTexts(f.glyphs), fScore > 0.44f ? "a|b|c" : "a|c");
        if (f.glyphs.GetCount() == 3) {
            EXPECT_EQ(f.glyphs[1].Rect, CRect(115, 50, 127, 64));
            EXPECT_EQ(f.glyphs[1].Group, 1);
        }
    }
    // Without glyphs nothing is merged.
    MergeFixture f;
    f.net.push_back(NetSymbol(CRect(115, 50, 127, 64), {{LabelOf('b'), 0.99f}}));
    f.engine.MergeNetSymbols();
    EXPECT_TRUE(f.glyphs.IsEmpty());
}

// Overlap means sharing at least one pixel column, with the right edge of a box exclusive. The
// comma starting at 118 overlaps "a", which ends at 120, and goes; the one starting at 120 only
// touches it and stays. The same holds against the next glyph: a dot ending at 141 goes, one
// ending at 140 stays.
TEST(TVOcrTest, AStrayDotOrCommaGoesOnlyWhenItOverlapsAnotherGlyph)
{
    struct Case {
        const char* name;
        COcrSymbolResult mark;
        const char* texts;
    };
    const Case cases[] = {
        {"a comma overlapping the glyph before", Glyph(",", 1, CRect(118, 60, 124, 70)), "a|b"},
        {"a comma touching the glyph before", Glyph(",", 1, CRect(120, 60, 126, 70)), "a|,|b"},
        {"a dot overlapping the glyph after", Glyph(".", 1, CRect(134, 60, 141, 66)), "a|b"},
        {"a dot touching the glyph after", Glyph(".", 1, CRect(134, 60, 140, 66)), "a|.|b"},
        {"an unknown dot stays", Glyph(".", -1, CRect(118, 60, 124, 70)), "a|.|b"},
        {"another mark stays", Glyph(";", 1, CRect(118, 60, 124, 70)), "a|;|b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeFixture f;
        f.glyphs.Append(Glyph("a", 1, CRect(100, 50, 120, 70)));
        f.glyphs.Append(c.mark);
        f.glyphs.Append(Glyph("b", 1, CRect(140, 50, 160, 70)));
        f.engine.RemoveStrayPunctuation();
        EXPECT_EQ(OcrTexts(f.glyphs), c.texts);
    }
}

// Follows one umlaut through two stages in the order they must run. The merge stores it as the
// single byte 0x8A, and building the results turns it into the two bytes of UTF-8 in both the
// glyph list and the line results. The glyphs are two columns apart, so the line holds one word
// and not four.
TEST(TVOcrTest, ALetterWithDiaeresisIsUtf8AtTheOutput)
{
    MergeFixture f;
    f.glyphs.Append(Glyph("B", 1, CRect(100, 50, 120, 80)));
    f.glyphs.Append(Glyph("l", 1, CRect(122, 50, 128, 80)));
    f.glyphs.Append(Glyph("*", -1, CRect(130, 58, 148, 80)));
    f.glyphs.Append(Glyph("s", 1, CRect(150, 58, 166, 80)));
    f.net.push_back(NetSymbol(CRect(130, 52, 148, 80), {{LabelOf('a'), 0.97f, 1}, {LabelOf('o'), 0.01f}}));
    f.engine.MergeNetSymbols();
    EXPECT_EQ(f.glyphs[2].Recognized, "\x8A");
    f.engine.BuildResults(CRect(0, 0, 400, 200));
    EXPECT_EQ(OcrTexts(f.glyphs), "B|l|\xC3\xA4|s");
    ASSERT_EQ(f.engine.GetLineResults().size(), 1u);
    EXPECT_EQ(OcrTexts(f.engine.GetLineResults()[0]), "Bl\xC3\xA4s");
}

TEST(TVOcrTest, TheMacRomanLettersBecomeUtf8AndUtf8Stays)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\x80\x85\x86", "\xC3\x84\xC3\x96\xC3\x9C"},
        {"\x8A\x9A\x9F\xA7", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
        {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},   // ü ß already UTF-8: 0x9F is no letter here
        {"Gr\x9F\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MacRomanToUtf8(c.in), c.out);
        // Converting twice must give the same text as converting once. The umlaut check leaves
        // UTF-8 and Mac OS Roman glyphs side by side in one list, so a later conversion meets
        // texts that are already UTF-8.
        EXPECT_EQ(MacRomanToUtf8(MacRomanToUtf8(c.in)), c.out);
    }
}

// What a scripted Tesseract of the umlaut check was asked, kept when the
// check has deleted it.
struct UmlautReaderLog {
    std::vector<int> modes;
    int nRecognized = 0;
};

// The umlaut check owns its reader and deletes it before the test can look at the counters, so
// they are handed over on destruction. The log must outlive the engine, and a second engine with
// the same log would overwrite the numbers, not add to them.
class LoggedTessEngine : public test::ScriptedTessEngine {
public:
    explicit LoggedTessEngine(UmlautReaderLog& log) : m_log(log) {}
    // The members of the base class still exist while this body runs, so the modes and the counter
    // can be copied here.
    ~LoggedTessEngine() override
    {
        m_log.modes = modes;
        m_log.nRecognized = nRecognized;
    }

private:
    UmlautReaderLog& m_log;
};

// A white 1-bit Leptonica page for the scripted umlaut check.
struct UmlautFixture : MergeFixture {
    UmlautFixture()
        : page(pixCreate(400, 200, 1))
    {
        // The factory captures this fixture by address, so the fixture must stay where it was
        // built. It runs only when the engine asks for a reader, and nReaders counts those
        // requests, including the ones answered without Tesseract.
        engine.SetUmlautReaderFactory([this]() -> std::unique_ptr<tesseract_ocr::RecognitionAPI> {
            ++nReaders;
            if (!bTesseract)
                return std::make_unique<tesseract_ocr::RecognitionAPI>(nullptr);
            auto pOwned = std::make_unique<LoggedTessEngine>(log);
            // The script is copied when the reader is made, so every Answer call has to come
            // before CheckUmlauts.
            pOwned->results = script;
            return std::make_unique<tesseract_ocr::RecognitionAPI>(std::move(pOwned));
        });
    }
    // One recognition answering the symbols (image pixels).
    void Answer(std::vector<std::string> texts)
    {
        // Each call adds one page with one line and one word. The texts sit in the symbols because
        // the word's own text is empty, and the symbols share one box since their position does
        // not matter here. Answers are used in the order in which the glyphs are checked.
        test::ScriptedTessWord word{"", TBox{6, 6, 20, 20}, {}, -1};
        for (const std::string& text : texts)
            word.symbols.push_back({text, TBox{6, 6, 20, 20}});
        script.push_back({{TBox{6, 6, 20, 20}, {word}}});
    }
    TVPix page;
    bool bTesseract = true;
    std::vector<test::ScriptedTessPage> script;
    UmlautReaderLog log;
    int nReaders = 0;
};

// Four of the six glyphs are checked, so four answers are scripted; checking "x" or the capital as
// well would shift the answers and break the count. "a" and "0" are mapped to umlauts, "x" is not
// in the table and is taken as read, and an answer of two symbols leaves the glyph's byte as it
// was.
TEST(TVOcrTest, UmlautsAreCheckedOneByOneWithTesseract)
{
    UmlautFixture f;
    const CRect rect(100, 50, 140, 90);
    f.glyphs.Append(Glyph("\x8A", 1, rect));                                         // ä read as "a"
    f.glyphs.Append(Glyph("x", 1, CRect(150, 50, 190, 90)));                          // not checked
    f.glyphs.Append(Glyph("\x9F", 1, CRect(200, 50, 240, 90)));                       // ü read as "x"
    f.glyphs.Append(Glyph("\xA7", 1, CRect(250, 50, 290, 90)));                       // ß: two symbols
    f.glyphs.Append(Glyph("\x9A", 1, CRect(300, 50, 340, 90)));                       // ö read as "0"
    f.glyphs.Append(Glyph("\x80", 1, CRect(350, 50, 390, 90)));                       // Ä is not checked
    f.Answer({"a"});
    f.Answer({"x"});
    f.Answer({"B", "x"});
    f.Answer({"0"});
    f.engine.CheckUmlauts(&f.page);
    // One reader serves all the glyphs of a page.
    EXPECT_EQ(f.nReaders, 1);
    EXPECT_EQ(f.log.nRecognized, 4);
    ASSERT_FALSE(f.log.modes.empty());
    // Only the last mode set is checked, since that is the one in force when the recognitions have
    // finished.
    EXPECT_EQ(f.log.modes.back(), tesseract_ocr::TESS_MODE_CHARACTER);
    EXPECT_EQ(OcrTexts(f.glyphs), "\xC3\xA4|x|x|\xA7|\xC3\xB6|\x80");

    // The replacement table.
    struct Case {
        const char* read;
        const char* text;
    };
    const Case cases[] = {{"&", "\xC3\xA4"}, {"O", "\xC3\xB6"}, {"Q", "\xC3\xB6"}, {"U", "\xC3\x9C"},
                          {"u", "\xC3\xBC"}, {"m", "\xC3\xBC"}, {"\xC2\xA3", "\xC3\xBC"}, {"B", "\xC3\x9F"},
                          {"\xC3\xA4", "\xC3\xA4"}};
    // The glyph is the byte for "ü" in every case, yet "&" gives "ä" and "B" gives "ß". The result
    // depends on what Tesseract read, not on the letter that was there before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        UmlautFixture g;
        g.glyphs.Append(Glyph("\x9F", 1, rect));
        g.Answer({c.read});
        g.engine.CheckUmlauts(&g.page);
        EXPECT_EQ(g.glyphs[0].Recognized, c.text);
    }
}

TEST(TVOcrTest, WithoutTesseractOrUmlautsTheCheckChangesNothing)
{
    // A reader without an engine behind it stands for a missing Tesseract. The check still asks
    // for the reader once, but the glyph keeps its Mac OS Roman byte.
    UmlautFixture f;
    f.bTesseract = false;
    f.glyphs.Append(Glyph("\x8A", 1, CRect(100, 50, 140, 90)));
    f.engine.CheckUmlauts(&f.page);
    EXPECT_EQ(f.glyphs[0].Recognized, "\x8A");
    // No page, no check.
    f.engine.CheckUmlauts(nullptr);
    // The count is still the one from the call before: a null page did not lead to another reader.
    EXPECT_EQ(f.nReaders, 1);

    // A page without umlauts makes no Tesseract.
    UmlautFixture g;
    g.glyphs.Append(Glyph("a", 1, CRect(100, 50, 140, 90)));
    g.engine.CheckUmlauts(&g.page);
    EXPECT_EQ(g.nReaders, 0);
}

// With the first staff at row 100, its five lines end at 140 and those of the second at 340. That
// gives rows 0 to 100 above, 140 to 300 between and 340 to 800 below. The region between spans the
// wider of the two staves, columns 100 to 1100, while the outer ones span the page.
TEST(TVOcrTest, TextRegionsLieAboveBetweenAndBelowTheStaves)
{
    struct Case {
        const char* name;
        int nFirstTop;
        int nImageWidth;
        std::vector<CRect> regions;
        CRect unionRect;
    };
    // Staves from x 100 to 1100 (the second from 150 to 1000), 5 lines 10
    // apart; the page 1200 x 800.
    const Case cases[] = {
        {"a staff well down the page", 100, 1200,
         {CRect(0, 0, 1200, 100), CRect(100, 140, 1100, 300), CRect(0, 340, 1200, 800)}, CRect(0, 0, 1200, 800)},
        // The first region is empty; the union starts at the second's corner.
        {"the first staff at row 0", 0, 1200,
         {CRect(0, 0, 1200, 0), CRect(100, 40, 1100, 300), CRect(0, 340, 1200, 800)}, CRect(0, 40, 1200, 800)},
        // The regions between and below are clipped to the image, the first
        // is not.
        {"a narrower page image", 100, 900,
         {CRect(0, 0, 1200, 100), CRect(100, 140, 900, 300), CRect(0, 340, 900, 800)}, CRect(0, 0, 1200, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStaffTable table{};
        table.staffCount() = 2;
        FillStraightStaff(table.records[0], 100, 1100, c.nFirstTop, 0, 10);
        FillStraightStaff(table.records[1], 150, 1000, 300, 0, 10);
        BITMAPINFOHEADER header{};
        header.biWidth = 1200;
        header.biHeight = 800;
        // The height comes first and the width second. The page size in the header stays 1200 x
        // 800, so a narrower image shows which regions follow the image and which the header.
        DibImage* pImage = NewBilevelImage(800, c.nImageWidth);
        TOcrPageImages images;
        images.pPackedDib = &header;
        images.pImage = pImage;
        CTVOcr engine(nullptr, nullptr);
        engine.BuildTextRegions(images, table);
        EXPECT_EQ(engine.GetRegions(), c.regions);
        EXPECT_EQ(CTVOcr::UnionOfRegions(engine.GetRegions()), c.unionRect);
        // The images structure holds plain pointers, so the test frees the image itself, once the
        // engine has finished with it.
        FreeImage(pImage);
    }
    // No staves, no regions.
    TStaffTable empty{};
    BITMAPINFOHEADER header{};
    header.biWidth = 1200;
    header.biHeight = 800;
    // No image is set here: with no staves the list stays empty, and the union of an empty list is
    // an empty rectangle.
    TOcrPageImages images;
    images.pPackedDib = &header;
    CTVOcr engine(nullptr, nullptr);
    engine.BuildTextRegions(images, empty);
    EXPECT_TRUE(engine.GetRegions().empty());
    EXPECT_TRUE(CTVOcr::UnionOfRegions({}).IsRectEmpty());
}

// A net engine whose character net answers one label and confidence.
class CharacterAnswer : public ordivo::Ordivo {
public:
    CharacterAnswer(int nLabel, float fConfidence) : m_nLabel(nLabel), m_fConfidence(fConfidence) {}
    std::shared_ptr<ordivo::SymbolData> RecognizeCharacter(const TBox& box) override
    {
        // The box asked for is recorded and also returned as the answer's box, so a test can check
        // both how often the net was consulted and for which area.
        asked.push_back(box);
        auto pAnswer = std::make_shared<ordivo::SymbolData>();
        pAnswer->box = box;
        pAnswer->label = m_nLabel;
        pAnswer->confidence = m_fConfidence;
        return pAnswer;
    }
    std::vector<TBox> asked;

private:
    int m_nLabel;
    float m_fConfidence;
};

// Text drawn in DejaVu Serif of the pixel size on a white greyscale image.
void DrawText(QImage& image, const QRect& rect, const QString& text, int nPixelSize, bool bItalic = false)
{
    // Qt silently uses another family when DejaVu Serif is not installed. The shapes the
    // recognisers see, and with them the readings expected below, depend on that font.
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(nPixelSize);
    font.setItalic(bItalic);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The three views of a page drawn in a greyscale image (dark pixels are
// ink), with the staves drawn on it as well.
struct RenderedPage {
    explicit RenderedPage(const QImage& grey)
        : staffPage(grey.width(), grey.height())
        , pix(pixCreate(grey.width(), grey.height(), 1))
    {
        // Antialiased edges are cut at half grey: a pixel darker than 128 is ink, the rest is
        // paper. After this the grey values are gone, and all the views are built from the same
        // two-valued page.
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* pRow = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                if (pRow[x] < 128)
                    staffPage.Ink(x, y);
        }
    }
    // Call after the staves are drawn.
    void Finish()
    {
        // The views are made only here, so images has no page to point to before this call.
        dib = staffPage.MakeDib();
        pNetImage = std::make_shared<ordivo::Image>(unsigned(width()), unsigned(height()), ordivo::Image::kGray);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                // The polarity differs between the views: ink is 0 in the net's grey image but 1
                // in the Leptonica page.
                const bool bInk = staffPage.IsInk(x, y);
                (*pNetImage)(unsigned(x), unsigned(y)) = bInk ? 0 : 255;
                if (bInk)
                    pixSetPixel(pix.GetPix(), x, y, 1);
            }
        // pixCreate leaves the resolution at 0, and Tesseract would then have to estimate it from
        // the image.
        pixSetResolution(pix.GetPix(), 300, 300);
        // Both pointers lead into this object's own members, so the page must neither be moved nor
        // have its bitmap rebuilt while images is in use.
        images.pPackedDib = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
        images.pPix = &pix;
    }
    int width() const { return static_cast<int>(pixGetWidth(pix.GetPix())); }
    int height() const { return static_cast<int>(pixGetHeight(pix.GetPix())); }

    test::StaffPage staffPage;
    TVPix pix;
    std::vector<BYTE> dib;
    std::shared_ptr<ordivo::Image> pNetImage;
    TOcrPageImages images;
};

// The reading of the drawn "Z" without help from the net is taken first and serves as the expected
// text wherever the net must not win. The test therefore does not depend on how the glyph
// recogniser reads the shape, only on it reading something.
TEST(TVOcrTest, AWordTakesTheNetsDigitWhenTheNetIsSure)
{
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    DrawText(grey, QRect(100, 50, 100, 100), QStringLiteral("Z"), 60);
    RenderedPage page(grey);
    page.Finish();
    const CRect word(95, 60, 160, 140);

    // What the glyph recogniser reads there on its own.
    CharacterAnswer none(0, 0);
    CTVOcr plain(&none, nullptr);
    plain.RecognizeWord(page.images, word);
    ASSERT_FALSE(plain.GetSymbolResults().IsEmpty());
    // This refers into the results of the first engine, and two of the cases below keep pointers
    // to its text, so that engine has to live until the loop is done.
    const COcrSymbolResult& read = plain.GetSymbolResults()[0];
    ASSERT_EQ(read.Group, 1);
    // The glyph carries page pixels.
    EXPECT_GE(read.Rect.left, word.left);
    EXPECT_LE(read.Rect.right, word.right);

    struct Case {
        float fConfidence;
        int nLabel;
        const char* text;
    };
    // The confidence must be above 0.9: 0.95 takes the digit, exactly 0.9 does not. A letter at
    // 0.95 leaves the glyph's own reading in place.
    const Case cases[] = {{0.95f, LabelOf('7'), "7"},
                          {0.9f, LabelOf('7'), read.Recognized.GetString()},
                          {0.95f, LabelOf('z'), read.Recognized.GetString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fConfidence);
        CharacterAnswer net(c.nLabel, c.fConfidence);
        CTVOcr engine(&net, nullptr);
        engine.RecognizeWord(page.images, word);
        // The net is asked once, for the box of the whole word and not for the glyph found in it.
        ASSERT_EQ(net.asked.size(), 1u);
        EXPECT_EQ(net.asked[0], XYWHFromRect(word));
        ASSERT_FALSE(engine.GetSymbolResults().IsEmpty());
        EXPECT_EQ(engine.GetSymbolResults()[0].Recognized, c.text);
    }
}

TEST(TVOcrTest, AnUnreadWordIsRetriedOnThePageAsInkNotAsItsNegative)
{
    // Three bars the glyph recogniser cannot read: 704 ink pixels.
    test::StaffPage page(300, 200);
    // The bars hold 60 x 4, 4 x 80 and 4 x 40 pixels, and the first two share a corner of 16: 240
    // + 320 + 160 - 16 = 704.
    page.Fill(CRect(100, 60, 160, 64));
    page.Fill(CRect(100, 60, 104, 140));
    page.Fill(CRect(150, 100, 154, 140));
    const std::vector<BYTE> dib = page.MakeDib();
    TOcrPageImages images;
    images.pPackedDib = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    CTVOcr engine(nullptr, nullptr);
    engine.RecognizeWord(images, CRect(95, 55, 165, 145));
    ASSERT_EQ(engine.GetSymbolResults().GetCount(), 1);
    const COcrSymbolResult& glyph = engine.GetSymbolResults()[0];
    EXPECT_LT(glyph.Group, 0);
    // The count tells ink from paper. The word's box has 70 x 90 = 6300 pixels, so counting its
    // paper would give 5596 instead of 704.
    EXPECT_EQ(glyph.countBlack, 704);
}

bool IsValidUtf8(const CString& text)
{
    // Utf8ToUtf32 is expected to give an empty result for malformed input. Empty text gives the
    // same, so it has to be accepted first or it would look like a failure.
    return text.IsEmpty() || !Utf8ToUtf32(std::string(text.GetString(), size_t(text.GetLength()))).empty();
}

// Levenshtein distance with a single row: after step i, row[j] is the distance between the first i
// characters of a and the first j of b. It works on code points, so a wrong "ä" costs one edit and
// not the two its UTF-8 bytes would.
size_t EditDistance(const std::u32string& a, const std::u32string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value is needed as the diagonal of the next column, so it is saved before
            // the cell is overwritten.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The closest word read to the expected one, by edit distance.
size_t ClosestWordDistance(const CTextOcr& engine, const std::string& expected)
{
    const std::u32string wanted = Utf8ToUtf32(expected);
    // The start value is the distance to an empty text. A page on which nothing was read gives 3
    // for "God", more than the 1 allowed, so an empty result cannot pass.
    size_t nBest = wanted.size();
    for (const COcrSymbolList& line : engine.GetLineResults())
        for (const COcrSymbolResult& word : line)
            nBest = std::min(nBest, EditDistance(Utf8ToUtf32(word.Recognized.GetString()), wanted));
    return nBest;
}

// Two staves with a title above, "cresc." between, a lyric line and a word
// below, read with the real nets, tables and Tesseract.
TEST(TVOcrReadingTest, APageReadsItsTitleExpressionAndLyrics)
{
    QImage grey(1700, 1300, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    DrawText(grey, QRect(500, 40, 1000, 120), QStringLiteral("Sonate"), 80);
    DrawText(grey, QRect(200, 390, 600, 80), QStringLiteral("cresc."), 48, true);
    DrawText(grey, QRect(200, 690, 1200, 80), QStringLiteral("Glo - ry to God"), 52);
    DrawText(grey, QRect(200, 830, 1200, 80), QString::fromUtf8("Bl\xC3\xA4ser"), 52);
    DrawText(grey, QRect(1300, 1000, 200, 120), QStringLiteral("7"), 70);
    RenderedPage page(grey);
    auto pStaves = std::make_unique<TStaffTable>();
    pStaves->staffCount() = 2;
    // The staves are drawn into the same ink as the text and must be in place before the views are
    // made below. The title lies above row 250, "cresc." between the staves, and the lyrics and
    // the other words below the second staff.
    page.staffPage.StraightStaff(pStaves->records[0], 100, 1600, 250);
    page.staffPage.StraightStaff(pStaves->records[1], 100, 1600, 520);
    page.Finish();

    ordivo::Ordivo nets;
    nets.SetImage(page.pNetImage);
    nets.LoadNets();
    page_test::SettingsScope settings;
    // This setting decides which engine Create returns. The cast below confirms that it is CTVOcr,
    // and the two engines created later for the region and the number run under the same setting.
    settings.SetInternalInt(PROPERTY_OCR_ENGINE, 0);
    std::unique_ptr<CTextOcr> pEngine = CTextOcr::Create(&nets, nullptr);
    ASSERT_NE(dynamic_cast<CTVOcr*>(pEngine.get()), nullptr);
    TRecogPageInfo info{};
    info.pBitmapHeader = const_cast<BITMAPINFOHEADER*>(page.images.pPackedDib);
    info.pTextPage = &page.pix;
    pEngine->RecognizePage(info, *pStaves, nullptr);

    const std::string dump = pEngine->Dump().GetString();
    struct Expected {
        const char* word;
        size_t nTolerance;
    };
    // The tolerance counts edits: "cresc" without its dot is one edit away and still passes. Each
    // tolerance is smaller than the length of its word, so a missing word is noticed.
    const Expected words[] = {{"Sonate", 1}, {"cresc.", 2}, {"Glo", 1}, {"ry", 1}, {"God", 1}, {"Bl\xC3\xA4ser", 2}};
    for (const Expected& w : words) {
        SCOPED_TRACE(w.word);
        EXPECT_LE(ClosestWordDistance(*pEngine, w.word), w.nTolerance) << dump;
    }
    EXPECT_NE(dump.find("Lines results["), std::string::npos);
    EXPECT_NE(dump.find("God"), std::string::npos) << dump;

    // Every text handed out is UTF-8.
    for (const COcrSymbolResult& symbol : pEngine->GetSymbolResults()) {
        EXPECT_TRUE(IsValidUtf8(symbol.Recognized)) << symbol.Recognized.GetString();
        EXPECT_TRUE(IsValidUtf8(symbol.Alternative)) << symbol.Alternative.GetString();
    }
    for (const COcrSymbolList& line : pEngine->GetLineResults())
        for (const COcrSymbolResult& word : line) {
            EXPECT_TRUE(IsValidUtf8(word.Recognized)) << word.Recognized.GetString();
            EXPECT_TRUE(IsValidUtf8(word.Alternative)) << word.Alternative.GetString();
        }

    // A region on its own: no net merge, the same stages after it.
    std::unique_ptr<CTextOcr> pRegion = CTextOcr::Create(&nets, nullptr);
    // The rectangle encloses the lyric line only, and no staff table is passed. The row checks
    // below confirm that the glyphs come back in page pixels, not counted from the top of the
    // region.
    pRegion->RecognizeRegion(page.images, CRect(150, 660, 1500, 800));
    EXPECT_LE(ClosestWordDistance(*pRegion, "God"), 1u) << pRegion->Dump().GetString();
    for (const COcrSymbolResult& symbol : pRegion->GetSymbolResults()) {
        EXPECT_GE(symbol.Rect.top, 660);
        EXPECT_LE(symbol.Rect.bottom, 800);
    }

    // A number on its own.
    std::unique_ptr<CTextOcr> pNumber = CTextOcr::Create(&nets, nullptr);
    // ReadNumber returns the value as an integer, so a misread digit fails outright, with none of
    // the tolerance given to the words.
    EXPECT_EQ(pNumber->ReadNumber(page.images, CRect(1290, 1010, 1360, 1110)), 7) << pNumber->Dump().GetString();
}

} // namespace
} // namespace tv
