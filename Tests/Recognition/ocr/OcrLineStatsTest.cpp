#include "Recognition/ocr/OcrLineStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

COcrSymbolResult StatsGlyph(const char* text, int left, int top, int width, int height, int nGroup = 1)
{
    COcrSymbolResult glyph;
    glyph.Recognized = text;
    glyph.Rect = CRect(left, top, left + width, top + height);
    glyph.Group = nGroup;
    return glyph;
}

TEST(OcrLineStats, SeedingFromOneGlyph)
{
    const COcrLineStats capital(StatsGlyph("A", 10, 100, 20, 30));
    EXPECT_EQ(capital.nChar, 1);
    EXPECT_EQ(capital.nMeanHeight, 30);
    EXPECT_EQ(capital.nMeanWidth, 20);
    EXPECT_EQ(capital.AnchorPoint, CPoint(10, 100));
    EXPECT_EQ(capital.ptBaseline1, CPoint(20, 130));
    EXPECT_EQ(capital.nCapitalCount, 1);
    EXPECT_EQ(capital.nCapitalSum, 30);
    EXPECT_EQ(capital.nUpperHeight, 0);

    // A descender gives no baseline x; an x-height letter counts as such.
    const COcrLineStats descender(StatsGlyph("g", 10, 110, 16, 26));
    EXPECT_EQ(descender.ptBaseline1, CPoint(0, 136));
    EXPECT_EQ(descender.nXLetterCount, 0);
    const COcrLineStats xLetter(StatsGlyph("n", 10, 110, 16, 20));
    EXPECT_EQ(xLetter.nXLetterCount, 1);
    EXPECT_EQ(xLetter.nXLetterSum, 20);

    // Punctuation and unknown glyphs enter no size and set no anchor.
    for (const COcrSymbolResult& glyph : {StatsGlyph(".", 10, 126, 4, 4), StatsGlyph("*", 10, 100, 20, 30, -1)}) {
        const COcrLineStats line(glyph);
        EXPECT_EQ(line.nChar, 0);
        EXPECT_EQ(line.nMeanHeight, 0);
        EXPECT_EQ(line.AnchorPoint, CPoint(-1, -1));
        EXPECT_EQ(line.ptBaseline1, CPoint(0, glyph.Rect.bottom));
        EXPECT_EQ(line.group, glyph.Group);
    }
}

TEST(OcrLineStats, HeightClusters)
{
    struct Case {
        std::vector<int> heights;
        int nLower;
        int nUpper;
        int nLowerCount;
        int nUpperCount;
    };
    const Case cases[] = {
        {{20, 30}, 20, 30, 1, 2},
        {{30, 20}, 20, 30, 2, 1},
        // Heights below 8 never enter.
        {{5, 20, 7, 30}, 20, 30, 1, 2},
        // A height far above both merges the old clusters into the lower
        // one: (20 + 2 * 21) / 3 truncates to 20.
        {{20, 21, 30}, 20, 30, 3, 1},
        // Between the clusters, nearer the upper: (30 * 2 + 27) / 3 = 29.
        {{20, 30, 27}, 20, 29, 1, 3},
        // Far below both: the old clusters become the upper one.
        {{20, 30, 8}, 8, 26, 1, 3},
        // Below the lower cluster but near it.
        {{20, 30, 17}, 18, 30, 2, 2},
    };
    for (const Case& c : cases) {
        COcrLineStats line(StatsGlyph("x", 0, 0, 10, 10));
        for (int h : c.heights)
            line.UpdateHeightClusters(h);
        EXPECT_EQ(line.nLowerHeight, c.nLower) << c.heights.size() << " heights from " << c.heights.front();
        EXPECT_EQ(line.nUpperHeight, c.nUpper) << c.heights.size() << " heights from " << c.heights.front();
        EXPECT_EQ(line.nLowerCount, c.nLowerCount) << c.heights.size() << " heights from " << c.heights.front();
        EXPECT_EQ(line.nUpperCount, c.nUpperCount) << c.heights.size() << " heights from " << c.heights.front();
    }
}

TEST(OcrLineStats, UpdateMovesTheLineAndItsBaseline)
{
    COcrLineStats line(StatsGlyph("H", 0, 100, 20, 30));
    line.nLine = 4;
    COcrSymbolResult n = StatsGlyph("n", 24, 110, 20, 20);
    line.AddGlyph(n);
    EXPECT_EQ(n.Line, 4);
    EXPECT_EQ(line.rcLine, CRect(0, 110, 44, 130));
    EXPECT_EQ(line.nMeanHeight, 25);
    EXPECT_EQ(line.nChar, 2);
    EXPECT_EQ(line.ptBaseline1, CPoint(10, 130));
    EXPECT_EQ(line.ptBaseline2, CPoint(34, 130));
    EXPECT_EQ(line.nXLetterCount, 1);

    // A narrow letter moves the right edge only; its bottom is the newest
    // baseline point.
    COcrSymbolResult i = StatsGlyph("i", 48, 104, 6, 27);
    line.AddGlyph(i);
    EXPECT_EQ(line.rcLine, CRect(0, 110, 54, 130));
    EXPECT_EQ(line.nChar, 2);
    EXPECT_EQ(line.ptBaseline2, CPoint(51, 131));
    EXPECT_EQ(line.lastGlyph.Recognized, "i");

    // An unknown glyph only stretches the line when it straddles its top.
    const COcrSymbolResult below = StatsGlyph("*", 60, 112, 20, 20, -1);
    line.Update(below);
    EXPECT_EQ(line.rcLine.right, 54);
    const COcrSymbolResult straddling = StatsGlyph("*", 60, 100, 20, 20, -1);
    line.Update(straddling);
    EXPECT_EQ(line.rcLine.right, 80);
    EXPECT_EQ(line.lastGlyph.Recognized, "i");
    EXPECT_EQ(line.nChar, 2);

    // The anchor waits for the first glyph that is no punctuation.
    COcrLineStats dotted(StatsGlyph(".", 0, 126, 4, 4));
    COcrSymbolResult word = StatsGlyph("w", 8, 110, 20, 20);
    dotted.AddGlyph(word);
    EXPECT_EQ(dotted.AnchorPoint, CPoint(8, 110));
}

TEST(OcrLineStats, LineHeightAndTallGlyphs)
{
    // Capitals that the upper cluster supports give the height.
    COcrLineStats capitals(StatsGlyph("H", 0, 100, 20, 30));
    capitals.UpdateHeightClusters(30);
    capitals.nCapitalSum = 62;
    capitals.nCapitalCount = 2;
    EXPECT_EQ(capitals.LineHeight(), 31);

    // Without capitals a clearly taller upper cluster; else the mean height.
    COcrLineStats letters(StatsGlyph("n", 0, 110, 20, 20));
    letters.nMeanHeight = 20;
    letters.UpdateHeightClusters(20);
    letters.UpdateHeightClusters(30);
    EXPECT_EQ(letters.LineHeight(), 30);
    letters.UpdateHeightClusters(23);
    letters.nUpperHeight = 23;
    EXPECT_EQ(letters.LineHeight(), 21);

    // Clusters 20 and 23 lie too close to tell: one capital makes every
    // glyph tall.
    COcrLineStats close(StatsGlyph("n", 0, 110, 20, 20));
    close.nLowerHeight = 20;
    close.nUpperHeight = 23;
    close.nUpperCount = 1;
    close.nLowerCount = 1;
    const COcrSymbolResult small = StatsGlyph("o", 30, 118, 12, 12);
    EXPECT_FALSE(close.IsTallGlyph(small));
    close.nCapitalCount = 1;
    close.nCapitalSum = 23;
    EXPECT_TRUE(close.IsTallGlyph(small));

    // Clusters apart: the nearer one decides.
    COcrLineStats apart(StatsGlyph("n", 0, 110, 20, 20));
    apart.nLowerHeight = 20;
    apart.nUpperHeight = 30;
    EXPECT_TRUE(apart.IsTallGlyph(StatsGlyph("o", 30, 104, 20, 26)));
    EXPECT_FALSE(apart.IsTallGlyph(StatsGlyph("o", 30, 106, 20, 24)));

    // Five capitals or more: 90 % of their mean height.
    apart.nCapitalCount = 5;
    apart.nCapitalSum = 150;
    EXPECT_TRUE(apart.IsTallGlyph(StatsGlyph("o", 30, 103, 20, 27)));
    EXPECT_FALSE(apart.IsTallGlyph(StatsGlyph("o", 30, 104, 20, 26)));
}

TEST(OcrLineStats, BaselineAndDescenders)
{
    COcrLineStats line(StatsGlyph("n", 0, 110, 20, 20));
    line.ptBaseline1 = CPoint(10, 130);
    line.ptBaseline2 = CPoint(110, 140);
    EXPECT_DOUBLE_EQ(line.BaselineAt(-1), 130);
    EXPECT_DOUBLE_EQ(line.BaselineAt(60), 135);
    EXPECT_DOUBLE_EQ(line.BaselineAt(15), 130.5);
    // At x = 60 the baseline lies at 135: a glyph reaching 140 descends.
    EXPECT_TRUE(line.HasDescender(StatsGlyph("*", 50, 118, 20, 22)));
    EXPECT_FALSE(line.HasDescender(StatsGlyph("*", 50, 118, 20, 21)));

    // Two glyphs centred one above the other: the mean of their bottoms.
    line.ptBaseline2 = CPoint(10, 141);
    EXPECT_DOUBLE_EQ(line.BaselineAt(60), 135.5);
    EXPECT_DOUBLE_EQ(line.BaselineAt(-1), 130);

    // One baseline point: 5 below its y.
    line.ptBaseline2 = CPoint();
    EXPECT_TRUE(line.HasDescender(StatsGlyph("*", 50, 115, 20, 20)));
    EXPECT_FALSE(line.HasDescender(StatsGlyph("*", 50, 114, 20, 20)));

    // None: a tenth of the glyph's height off the line's bottom.
    line.ptBaseline1 = CPoint(0, 130);
    EXPECT_TRUE(line.HasDescender(StatsGlyph("*", 50, 112, 20, 20)));
    EXPECT_FALSE(line.HasDescender(StatsGlyph("*", 50, 111, 20, 20)));
}

} // namespace
} // namespace tv
