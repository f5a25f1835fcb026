#include "Recognition/ocr/OcrResultStore.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

COcrSymbolResult OcrGlyph(const char* text, const CRect& rect, int nGroup = 1, int nLine = 1)
{
    COcrSymbolResult result;
    result.Recognized = text;
    result.Rect = rect;
    result.Group = nGroup;
    result.Line = nLine;
    return result;
}

template <class Record>
std::string OcrTextForm(const Record& record, int nDepth, bool bLineFeeds)
{
    std::ostringstream os;
    record.Dump(os, nDepth, bLineFeeds);
    return os.str();
}

TEST(OcrResultStoreTest, SymbolResultTextForm)
{
    EXPECT_EQ(OcrTextForm(COcrSymbolResult(), 0, false),
              "Rect: [0 0 0 0] Recognized: * Alternative:  Group: -1 Line: 0 sLine: 0 iItalic: 0 "
              "countBlack: -1 Umlaut: -1 bInserted: false ");

    // An A at left 120, top 40, 18 wide and 25 high, read on line 2.
    COcrSymbolResult glyph = OcrGlyph("A", CRect(120, 40, 138, 65), 1, 2);
    glyph.sLine = 102;
    glyph.countBlack = 230;
    EXPECT_EQ(OcrTextForm(glyph, 0, false),
              "Rect: [120 40 18 25] Recognized: A Alternative:  Group: 1 Line: 2 sLine: 102 iItalic: 0 "
              "countBlack: 230 Umlaut: -1 bInserted: false ");

    glyph.Alternative = "4";
    glyph.Umlaut = 2;
    glyph.bInserted = true;
    EXPECT_EQ(OcrTextForm(glyph, 2, true),
              "\t\tRect: [120 40 18 25]\n\t\tRecognized: A\n\t\tAlternative: 4\n\t\tGroup: 1\n\t\tLine: 2\n"
              "\t\tsLine: 102\n\t\tiItalic: 0\n\t\tcountBlack: 230\n\t\tUmlaut: 2\n\t\tbInserted: true\n");
}

TEST(OcrResultStoreTest, LineInfoTextFormAndAnchor)
{
    COcrLineInfo info;
    EXPECT_EQ(OcrTextForm(info, 0, false),
              "nLine: 0 rcLine: [0 0 0 0] nChar: 0 group: -1 lineHeight: 0 AnchorPoint: [-1 -1] ");

    info.nLine = 3;
    info.nChar = 5;
    info.rcLine = CRect(10, 20, 110, 45);
    info.group = 1;
    info.lineHeight = 18;
    EXPECT_EQ(OcrTextForm(info, 1, true),
              "\tnLine: 3\n\trcLine: [10 20 100 25]\n\tnChar: 5\n\tgroup: 1\n\tlineHeight: 18\n"
              "\tAnchorPoint: [-1 -1]\n");

    // A line whose first glyph was punctuation only has no anchor of its own.
    EXPECT_EQ(info.GetAnchor(), CPoint(10, 20));
    info.AnchorPoint = CPoint(0, 22);
    EXPECT_EQ(info.GetAnchor(), CPoint(0, 22));
}

TEST(OcrResultStoreTest, LineResultTextFormPutsTheUnionFirstAndOneLevelDeeper)
{
    COcrSymbolList line;
    EXPECT_EQ(OcrTextForm(line, 0, false), "Rect: [0 0 0 0]\n");

    line.Append(OcrGlyph("ab", CRect(10, 20, 30, 40)));
    line.Append(OcrGlyph("c", CRect(35, 15, 45, 38)));
    std::ostringstream expected;
    expected << "\tRect: [10 15 35 25]\n"
             << "\t\tRect: [10 20 20 20] \t\tRecognized: ab \t\tAlternative:  \t\tGroup: 1 \t\tLine: 1 "
             << "\t\tsLine: 0 \t\tiItalic: 0 \t\tcountBlack: -1 \t\tUmlaut: -1 \t\tbInserted: false \n"
             << "\t\tRect: [35 15 10 23] \t\tRecognized: c \t\tAlternative:  \t\tGroup: 1 \t\tLine: 1 "
             << "\t\tsLine: 0 \t\tiItalic: 0 \t\tcountBlack: -1 \t\tUmlaut: -1 \t\tbInserted: false ";
    EXPECT_EQ(OcrTextForm(line, 1, false), expected.str());
}

TEST(OcrResultStoreTest, StatusPredicates)
{
    struct Case {
        int nGroup;
        bool bUnknown, bRecognized, bLaterPiece, bRetried;
    };
    const Case cases[] = {
        {-2, true, false, false, false}, {-1, true, false, false, false}, {0, false, false, false, false},
        {1, false, true, false, false},  {2, false, true, true, false},   {3, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nGroup);
        COcrSymbolResult result;
        result.Group = c.nGroup;
        EXPECT_EQ(result.IsUnknown(), c.bUnknown);
        EXPECT_EQ(result.IsRecognized(), c.bRecognized);
        EXPECT_EQ(result.IsLaterPiece(), c.bLaterPiece);
        EXPECT_EQ(result.IsRetried(), c.bRetried);
    }
}

TEST(OcrResultStoreTest, ItalicMeansMoreThanHalf)
{
    struct Case {
        const char* text;
        int nItalic;
        bool bMostly;
    };
    const Case cases[] = {{"abc", 1, false}, {"abc", 2, true}, {"abcd", 2, false}, {"abcd", 3, true},
                          {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.nItalic));
        COcrSymbolResult result = OcrGlyph(c.text, CRect());
        result.iItalic = c.nItalic;
        EXPECT_EQ(result.IsMostlyItalic(), c.bMostly);
    }

    COcrSymbolList list;
    EXPECT_FALSE(list.IsMostlyItalic());
    COcrSymbolResult italic = OcrGlyph("ab", CRect());
    italic.iItalic = 2;
    list.Append(italic);
    list.Append(OcrGlyph("cd", CRect()));
    EXPECT_FALSE(list.IsMostlyItalic()) << "one of two is not more than half";
    list.Append(italic);
    EXPECT_TRUE(list.IsMostlyItalic());
}

TEST(OcrResultStoreTest, AppendTextAndMergeJoinTheRectangles)
{
    COcrSymbolResult word = OcrGlyph("Te", CRect(100, 40, 120, 60), 1);
    word.Alternative = "x";
    word.iItalic = 1;
    COcrSymbolResult next = OcrGlyph("mp", CRect(121, 35, 140, 58), 3);
    next.Alternative = "y";
    next.iItalic = 2;

    COcrSymbolResult appended = word;
    appended.AppendText("-", next);
    EXPECT_EQ(appended.Rect, CRect(100, 35, 140, 60));
    EXPECT_EQ(appended.Recognized, "Te-");
    EXPECT_EQ(appended.Alternative, "x");
    EXPECT_EQ(appended.Group, 1);
    EXPECT_EQ(appended.iItalic, 1);

    word.Merge(next);
    EXPECT_EQ(word.Rect, CRect(100, 35, 140, 60));
    EXPECT_EQ(word.Recognized, "Temp");
    EXPECT_EQ(word.Alternative, "xy");
    EXPECT_EQ(word.Group, 3);
    EXPECT_EQ(word.iItalic, 3);
}

TEST(OcrResultStoreTest, SubResultSharesTheWidthEvenly)
{
    COcrSymbolResult word = OcrGlyph("Tempo", CRect(100, 40, 150, 60), 2, 4);
    word.sLine = 104;
    word.Alternative = "T";
    word.iItalic = 5;
    word.countBlack = 300;
    word.Umlaut = 1;
    word.bInserted = true;

    const COcrSymbolResult piece = word.SubResult(2, 3);
    EXPECT_EQ(piece.Recognized, "mpo");
    EXPECT_EQ(piece.Rect, CRect(120, 40, 150, 60));
    EXPECT_EQ(piece.Group, 2);
    EXPECT_EQ(piece.Line, 4);
    EXPECT_EQ(piece.sLine, 104);
    // The rest is a new result's.
    EXPECT_TRUE(piece.Alternative.IsEmpty());
    EXPECT_EQ(piece.iItalic, 0);
    EXPECT_EQ(piece.countBlack, -1);
    EXPECT_EQ(piece.Umlaut, -1);
    EXPECT_FALSE(piece.bInserted);

    // The text is clipped; the step is the integer share (53 / 5 = 10).
    word.Rect.right = 153;
    EXPECT_EQ(word.SubResult(4, 1).Rect, CRect(140, 40, 150, 60));
    EXPECT_EQ(word.SubResult(3, 9).Recognized, "po");

    // An empty text has no share to divide: the piece keeps the left edge
    // and has no width.
    const COcrSymbolResult empty = OcrGlyph("", CRect(100, 40, 150, 60)).SubResult(0, 2);
    EXPECT_TRUE(empty.Recognized.IsEmpty());
    EXPECT_EQ(empty.Rect, CRect(100, 40, 100, 60));
}

TEST(OcrResultStoreTest, SplitAtCharactersGivesRunsAndSingleSeparators)
{
    struct Piece {
        const char* text;
        int nLeft, nRight;
    };
    struct Case {
        const char* text;
        const char* set;
        std::vector<Piece> pieces;
    };
    // Every text is 60 pixels wide from x = 0.
    const Case cases[] = {
        {"a-b", "-", {{"a", 0, 20}, {"-", 20, 40}, {"b", 40, 60}}},
        {"--", "-", {{"-", 0, 30}, {"-", 30, 60}}},
        {"ab-cd", "-", {{"ab", 0, 24}, {"-", 24, 36}, {"cd", 36, 60}}},
        {"-abc", "-_", {{"-", 0, 15}, {"abc", 15, 60}}},
        {"a_b-", "-_", {{"a", 0, 15}, {"_", 15, 30}, {"b", 30, 45}, {"-", 45, 60}}},
        {"abc", "-", {{"abc", 0, 60}}},
        {"abc", "", {{"abc", 0, 60}}},
        // Nothing to divide: one empty piece without width.
        {"", "-", {{"", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.set);
        const std::vector<COcrSymbolResult> pieces = OcrGlyph(c.text, CRect(0, 5, 60, 25)).SplitAtCharacters(c.set);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].Recognized, c.pieces[i].text);
            EXPECT_EQ(pieces[i].Rect, CRect(c.pieces[i].nLeft, 5, c.pieces[i].nRight, 25));
        }
    }
}

TEST(OcrResultStoreTest, SymbolListUnionAndJoinedText)
{
    COcrSymbolList list;
    EXPECT_EQ(list.UnionRect(), CRect());
    EXPECT_TRUE(list.JoinedText().IsEmpty());

    list.Append(OcrGlyph("Allegro", CRect(50, 10, 120, 30)));
    // A word without a rectangle widens nothing.
    list.Append(OcrGlyph("ma", CRect()));
    list.Append(OcrGlyph("non", CRect(160, 12, 200, 34)));
    EXPECT_EQ(list.UnionRect(), CRect(50, 10, 200, 34));
    EXPECT_EQ(list.JoinedText(), "Allegro ma non ");

    COcrSymbolList copy;
    copy = list;
    copy[0].Recognized = "Andante";
    EXPECT_EQ(list[0].Recognized, "Allegro") << "a copied list owns its records";
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    copy.Free();
    EXPECT_EQ(copy.GetCount(), 0);
}

} // namespace
} // namespace tv
