/*
 * Checks single OCR records first (text form, status, joining, splitting) and then how a
 * COcrResultStore cleans, sorts, groups and merges lists of them. Most cases build records by hand
 * with OcrGlyph and compare whole lists by their texts through OcrTexts. In the store, symbols and
 * words are the input; line infos and line results are built from runs of neighbouring records
 * with equal line numbers, so the order of the records decides what is built. AppendRegion ties
 * the steps together: a raw region goes in, and its cleaned, sorted and renumbered lines end up
 * behind those already present.
 */
#include "Recognition/ocr/OcrResultStore.h"

#include "OcrTestTexts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

// Sets the text, rectangle, group and line only. The other fields keep the values of a new record
// (countBlack -1, Umlaut -1, bInserted false), and several expected texts below rely on that. The
// default group 1 counts as recognised, so a test that does not care about status gets a read
// glyph.
COcrSymbolResult OcrGlyph(const char* text, const CRect& rect, int nGroup = 1, int nLine = 1)
{
    COcrSymbolResult result;
    result.Recognized = text;
    result.Rect = rect;
    result.Group = nGroup;
    result.Line = nLine;
    return result;
}

// Takes any record type that has a Dump with these three arguments. For a single record, nDepth is
// the number of tabs before each field and bLineFeeds ends each field with a newline instead of a
// space.
template <class Record>
std::string OcrTextForm(const Record& record, int nDepth, bool bLineFeeds)
{
    std::ostringstream os;
    record.Dump(os, nDepth, bLineFeeds);
    return os.str();
}

TEST(OcrResultStoreTest, SymbolResultTextForm)
{
    // The trailing space after the last field and the two spaces after the empty Alternative
    // belong to the format, because each field is written as name, space, value, space.
    EXPECT_EQ(OcrTextForm(COcrSymbolResult(), 0, false),
              "Rect: [0 0 0 0] Recognized: * Alternative:  Group: -1 Line: 0 sLine: 0 iItalic: 0 "
              "countBlack: -1 Umlaut: -1 bInserted: false ");

    // An A at left 120, top 40, 18 wide and 25 high, read on line 2.
    COcrSymbolResult glyph = OcrGlyph("A", CRect(120, 40, 138, 65), 1, 2);
    // Set by hand to 100 + the line number, the relation the store keeps when it numbers symbols.
    // A lone record does not derive it from Line.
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
    // Rectangles are printed as left, top, width and height: (10, 20, 110, 45) becomes 10 20 100
    // 25. An anchor is a point, so its two numbers are plain coordinates.
    EXPECT_EQ(OcrTextForm(info, 1, true),
              "\tnLine: 3\n\trcLine: [10 20 100 25]\n\tnChar: 5\n\tgroup: 1\n\tlineHeight: 18\n"
              "\tAnchorPoint: [-1 -1]\n");

    // A line whose first glyph was punctuation only has no anchor of its own.
    EXPECT_EQ(info.GetAnchor(), CPoint(10, 20));
    // An x of 0 is a real position at the left edge. Only the -1 default falls back to the corner
    // of rcLine here, so a check for x > 0 would lose this anchor.
    info.AnchorPoint = CPoint(0, 22);
    EXPECT_EQ(info.GetAnchor(), CPoint(0, 22));
}

TEST(OcrResultStoreTest, LineResultTextFormPutsTheUnionFirstAndOneLevelDeeper)
{
    COcrSymbolList line;
    // The union line ends with a newline even though line feeds are off, unlike the fields of a
    // single record.
    EXPECT_EQ(OcrTextForm(line, 0, false), "Rect: [0 0 0 0]\n");

    line.Append(OcrGlyph("ab", CRect(10, 20, 30, 40)));
    line.Append(OcrGlyph("c", CRect(35, 15, 45, 38)));
    std::ostringstream expected;
    // The union runs from the smallest left and top (10, 15) to the greatest right and bottom (45,
    // 40), which prints as 35 wide and 25 high. With line feeds off, each field still carries its
    // two tabs, and a newline stands between records but not after the last one.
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
    // Negative groups are unknown and groups from 1 up are recognised, while 0 is neither, so
    // IsUnknown is not the opposite of IsRecognized. Groups 2 and 3 are recognised too and also
    // say how the glyph was read: as a later piece of a cut blob or on a retry.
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
    // The italic count is compared with the text length, and exactly half is not enough: 2 of 4
    // fails and 3 of 4 passes. For three letters half is 1.5, so 1 fails and 2 passes. The empty
    // text has 0 of 0 and is not italic.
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
    // Only the rectangle of the second record is used; its text "mp" is replaced by the given "-",
    // and the alternative, group and italic count stay those of the first. The call works on a
    // copy because it changes its object, and Merge below needs the word as it was.
    appended.AppendText("-", next);
    EXPECT_EQ(appended.Rect, CRect(100, 35, 140, 60));
    EXPECT_EQ(appended.Recognized, "Te-");
    EXPECT_EQ(appended.Alternative, "x");
    EXPECT_EQ(appended.Group, 1);
    EXPECT_EQ(appended.iItalic, 1);

    // Merge takes over the content as well: texts and alternatives are joined in call order and
    // the italic counts add up, 1 + 2 = 3. The joined rectangle is the same as with AppendText.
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

    // The arguments are the first character and the number of characters. Each of the 5 letters
    // gets 50 / 5 = 10 pixels, so the piece starts at 100 + 2 * 10 = 120 and ends 3 * 10 further
    // on, at 150.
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
    // The last letter ends at 100 + 5 * 10 = 150 and not at 153: the 3 pixels left over by the
    // integer division belong to no piece.
    EXPECT_EQ(word.SubResult(4, 1).Rect, CRect(140, 40, 150, 60));
    // Only two letters remain from index 3, so a count of 9 is cut down to 2.
    EXPECT_EQ(word.SubResult(3, 9).Recognized, "po");

    // An empty text has no share to divide: the piece keeps the left edge
    // and has no width.
    const COcrSymbolResult empty = OcrGlyph("", CRect(100, 40, 150, 60)).SubResult(0, 2);
    EXPECT_TRUE(empty.Recognized.IsEmpty());
    EXPECT_EQ(empty.Rect, CRect(100, 40, 100, 60));
}

// The second string is a set of single characters, not a word to search for. Each separator
// becomes a piece of its own, so "--" gives two, while the characters between separators stay
// together. The edges follow the even share of the width: in "ab-cd" each character has 60 / 5 =
// 12 pixels, so "ab" covers 0 to 24, "-" 24 to 36 and "cd" 36 to 60.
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
    // Were the all-zero rectangle of "ma" counted, the left and top edges would drop to 0.
    EXPECT_EQ(list.UnionRect(), CRect(50, 10, 200, 34));
    // Each text is followed by a space, the last one included, so a caller that wants the bare
    // text has to trim it.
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

// The texts of a list, joined by '|'.
using test::OcrTexts;

TEST(OcrResultSetTest, EmptySymbolsGoAndTakeTheWordsOfTheirLinesAlong)
{
    COcrResultStore store;
    // "a" has no width and "b" no height; either one makes a symbol empty.
    store.GetSymbols().Append(OcrGlyph("a", CRect(10, 10, 10, 20), 1, 1));
    store.GetSymbols().Append(OcrGlyph("b", CRect(10, 10, 20, 10), 1, 1));
    store.GetSymbols().Append(OcrGlyph("c", CRect(30, 10, 40, 20), 1, 2));
    store.GetWords().Append(OcrGlyph("ab", CRect(10, 10, 20, 20), 1, 1));
    store.GetWords().Append(OcrGlyph("c", CRect(30, 10, 40, 20), 1, 2));
    store.GetWords().Append(OcrGlyph("d", CRect(50, 10, 60, 20), 1, 2));
    store.RemoveEmptySymbols();
    store.RemoveWordsWithoutSymbols();
    EXPECT_EQ(OcrTexts(store.GetSymbols()), "c");
    EXPECT_EQ(OcrTexts(store.GetWords()), "c|d");
}

TEST(OcrResultSetTest, SortsByLineThenLeftThenRightAndKeepsTiesInOrder)
{
    COcrResultStore store;
    const COcrSymbolResult entries[] = {
        OcrGlyph("late", CRect(5, 0, 9, 9), 1, 2),   OcrGlyph("wide", CRect(10, 0, 30, 9), 1, 1),
        OcrGlyph("tie1", CRect(10, 0, 20, 9), 1, 1), OcrGlyph("left", CRect(2, 0, 40, 9), 1, 1),
        OcrGlyph("tie2", CRect(10, 5, 20, 30), 1, 1),
    };
    for (const COcrSymbolResult& entry : entries) {
        store.GetSymbols().Append(entry);
        store.GetWords().Append(entry);
    }
    store.SortSymbols();
    store.SortWords();
    EXPECT_EQ(OcrTexts(store.GetSymbols()), "left|tie1|tie2|wide|late");
    EXPECT_EQ(OcrTexts(store.GetWords()), "left|tie1|tie2|wide|late");
}

TEST(OcrResultSetTest, LineInfosFollowTheRunsOfEqualLineNumbers)
{
    COcrResultStore store;
    // An entry left from an earlier build. It must be gone afterwards: BuildLineInfos replaces the
    // list, whereas BuildLineResults adds to its own.
    COcrLineInfo stale;
    stale.nLine = 9;
    store.GetLineInfos().push_back(stale);
    store.GetSymbols().Append(OcrGlyph("A", CRect(10, 10, 22, 30), 1, 3));
    store.GetSymbols().Append(OcrGlyph("n", CRect(24, 16, 34, 30), 1, 3));
    store.GetSymbols().Append(OcrGlyph("B", CRect(40, 60, 52, 80), 1, 5));
    store.BuildLineInfos();

    const COcrLineInfos& infos = store.GetLineInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].nLine, 3);
    EXPECT_EQ(infos[0].rcLine.left, 10);
    EXPECT_EQ(infos[0].rcLine.right, 34);
    EXPECT_EQ(infos[0].nChar, 2);
    EXPECT_EQ(infos[0].lineHeight, 20);   // the capital's height
    EXPECT_EQ(infos[1].nLine, 5);
    EXPECT_EQ(infos[1].nChar, 1);
    EXPECT_EQ(infos[1].rcLine, CRect(40, 60, 52, 80));
    // Building the infos also writes to the symbols: each gets 100 + its line number as sLine.
    const int sLines[] = {103, 103, 105};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.GetSymbols()[i].sLine, sLines[i]) << i;
}

TEST(OcrResultSetTest, OverlappingNeighboursLoseTheOneNotReadOnRetry)
{
    struct Entry {
        const char* text;
        int left;
        int right;
        int nGroup;
        int nLine;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* kept;
    };
    // Overlap is measured against the width of the follower: 6 to 14 shares 4 of its 8 pixels with
    // 0 to 10 and goes, 7 to 15 shares only 3 and stays. One of the two neighbours must be in
    // group 3 for anything to be removed.
    const Case cases[] = {
        {"three retried with one rectangle reduce to the first",
         {{"a", 0, 10, 3, 1}, {"b", 0, 10, 3, 1}, {"c", 0, 10, 3, 1}}, "a"},
        {"a retried glyph removes a follower it covers by half", {{"a", 0, 10, 3, 1}, {"b", 6, 14, 1, 1}}, "a"},
        {"less than half of the follower stays", {{"a", 0, 10, 3, 1}, {"b", 7, 15, 1, 1}}, "a|b"},
        {"a retried follower removes the glyph before it, then skips ahead",
         {{"a", 0, 10, 1, 1}, {"b", 5, 15, 3, 1}, {"c", 5, 15, 3, 1}}, "b|c"},
        {"touching edges do not overlap", {{"a", 0, 10, 3, 1}, {"b", 10, 20, 3, 1}}, "a|b"},
        {"neighbours on two lines stay", {{"a", 0, 10, 3, 1}, {"b", 0, 10, 3, 2}}, "a|b"},
        {"without a retried glyph both stay", {{"a", 0, 10, 1, 1}, {"b", 0, 10, 1, 1}}, "a|b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COcrResultStore store;
        for (const Entry& e : c.entries)
            store.GetSymbols().Append(OcrGlyph(e.text, CRect(e.left, 0, e.right, 20), e.nGroup, e.nLine));
        // After removing a follower, the pass compares the same glyph with the next one, which is
        // how three equal rectangles shrink to "a". After removing the glyph before, it moves past
        // the retried one, so "b" and "c" both remain although they coincide.
        store.RemoveOverlappingSymbols();
        EXPECT_EQ(OcrTexts(store.GetSymbols()), c.kept);
    }
}

TEST(OcrResultSetTest, LineResultsAreRunsOfWordsAppendedAfterThePresentOnes)
{
    COcrResultStore store;
    store.GetLineResults().emplace_back();
    for (const auto& [text, nLine] : {std::pair{"one", 1}, {"two", 1}, {"three", 2}, {"four", 5}, {"five", 1}})
        store.GetWords().Append(OcrGlyph(text, CRect(0, 0, 10, 10), 1, nLine));
    store.BuildLineResults();
    const COcrLineResults& lines = store.GetLineResults();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].IsEmpty());
    EXPECT_EQ(OcrTexts(lines[1]), "one|two");
    EXPECT_EQ(OcrTexts(lines[2]), "three");
    EXPECT_EQ(OcrTexts(lines[3]), "four");
    EXPECT_EQ(OcrTexts(lines[4]), "five");
}

TEST(OcrResultSetTest, OffsetAndAppendCarryEveryList)
{
    COcrResultStore fresh;
    fresh.GetSymbols().Append(OcrGlyph("x", CRect(0, 0, 10, 10), 1, 2));
    fresh.GetSymbols()[0].sLine = 102;
    fresh.GetWords().Append(OcrGlyph("x", CRect(0, 0, 10, 10), 1, 2));
    fresh.BuildLineResults();
    COcrLineInfo info;
    info.nLine = 2;
    fresh.GetLineInfos().push_back(info);
    EXPECT_EQ(fresh.MaxLineNumber(), 2);
    // The line results hold their own copies of the words, so they need the shift as well as the
    // words themselves. Line and sLine move by the same amount, 2 to 6 and 102 to 106, which keeps
    // their distance of 100.
    fresh.OffsetLineNumbers(4);
    EXPECT_EQ(fresh.GetSymbols()[0].Line, 6);
    EXPECT_EQ(fresh.GetSymbols()[0].sLine, 106);
    EXPECT_EQ(fresh.GetWords()[0].Line, 6);
    EXPECT_EQ(fresh.GetLineResults()[0][0].Line, 6);
    EXPECT_EQ(fresh.GetLineInfos()[0].nLine, 6);

    COcrResultStore store;
    // A store without lines answers -1, which sets it apart from one whose greatest line is 0.
    EXPECT_EQ(store.MaxLineNumber(), -1);
    store.GetSymbols().Append(OcrGlyph("old", CRect(0, 0, 10, 10), 1, 1));
    // Appending the same set twice gives its entries twice; nothing is compared or dropped.
    store.Append(fresh);
    store.Append(fresh);
    EXPECT_EQ(OcrTexts(store.GetSymbols()), "old|x|x");
    EXPECT_EQ(store.GetWords().GetCount(), 2);
    EXPECT_EQ(store.GetLineResults().size(), 2u);
    EXPECT_EQ(store.GetLineInfos().size(), 2u);
    // Copies: the fresh set stays as it was.
    store.GetLineResults()[0][0].Recognized = "changed";
    EXPECT_EQ(fresh.GetLineResults()[0][0].Recognized, "x");
}

TEST(OcrResultSetTest, AppendRegionNumbersNewLinesAfterTheGreatestAboveZero)
{
    // A fresh region: two lines read out of order, one empty glyph and a
    // word left without symbols by it.
    auto freshRegion = [] {
        COcrResultStore fresh;
        fresh.GetSymbols().Append(OcrGlyph("d", CRect(30, 50, 40, 60), 1, 2));
        fresh.GetSymbols().Append(OcrGlyph("b", CRect(20, 10, 30, 20), 1, 1));
        fresh.GetSymbols().Append(OcrGlyph("a", CRect(10, 10, 20, 20), 1, 1));
        fresh.GetSymbols().Append(OcrGlyph("e", CRect(10, 90, 10, 90), 1, 3));
        fresh.GetWords().Append(OcrGlyph("d", CRect(30, 50, 40, 60), 1, 2));
        fresh.GetWords().Append(OcrGlyph("ab", CRect(10, 10, 30, 20), 1, 1));
        fresh.GetWords().Append(OcrGlyph("e", CRect(10, 90, 10, 90), 1, 3));
        return fresh;
    };
    struct Case {
        const char* name;
        int nPresentLine;   // -1: no line present
        int nFirstLine;     // the fresh first line's number after the merge
    };
    const Case cases[] = {
        {"an empty engine set keeps the numbers", -1, 1},
        {"a greatest line 0 keeps them, so 0 can be shared", 0, 1},
        {"a greatest line 1 moves them by 1", 1, 2},
        {"a greatest line 7 moves them by 7", 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COcrResultStore store;
        if (c.nPresentLine >= 0) {
            COcrLineInfo present;
            present.nLine = c.nPresentLine;
            // The present line is put into the infos and matched by an empty line result, so both
            // lists start with the same count and nPresent can index either one.
            store.GetLineInfos().push_back(present);
            store.GetLineResults().emplace_back();
        }
        const size_t nPresent = store.GetLineInfos().size();
        store.AppendRegion(freshRegion());
        EXPECT_EQ(OcrTexts(store.GetSymbols()), "a|b|d");
        EXPECT_EQ(OcrTexts(store.GetWords()), "ab|d");
        ASSERT_EQ(store.GetLineInfos().size(), nPresent + 2);
        ASSERT_EQ(store.GetLineResults().size(), nPresent + 2);
        EXPECT_EQ(store.GetLineInfos()[nPresent].nLine, c.nFirstLine);
        EXPECT_EQ(store.GetLineInfos()[nPresent + 1].nLine, c.nFirstLine + 1);
        EXPECT_EQ(OcrTexts(store.GetLineResults()[nPresent]), "ab");
        EXPECT_EQ(store.GetLineResults()[nPresent][0].Line, c.nFirstLine);
        EXPECT_EQ(store.GetSymbols()[0].Line, c.nFirstLine);
        EXPECT_EQ(store.GetSymbols()[0].sLine, c.nFirstLine + 100);
        // Index 2 is "d", from the second line of the region, so the gap between the fresh lines
        // survives the shift.
        EXPECT_EQ(store.GetSymbols()[2].Line, c.nFirstLine + 1);
    }
}

TEST(OcrResultSetTest, SymbolsOfALineArePointersIntoTheList)
{
    COcrResultStore store;
    for (const auto& [text, nLine] : {std::pair{"a", 1}, {"b", 2}, {"c", 1}})
        store.GetSymbols().Append(OcrGlyph(text, CRect(0, 0, 10, 10), 1, nLine));
    std::vector<COcrSymbolResult*> line = store.GetSymbolsOfLine(1);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0], &store.GetSymbols()[0]);
    EXPECT_EQ(line[1], &store.GetSymbols()[2]);
    EXPECT_TRUE(store.GetSymbolsOfLine(4).empty());
}

} // namespace
} // namespace tv
