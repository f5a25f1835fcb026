/*
 * Checks the feature vector that COcrFeatureExtractor computes from a 64 x 64 grid, range by
 * range. The grid comes through a CPictureInterface, either from a normalized image or from a set
 * of ink cells, and ExtractTestFeatures runs SetPicture, Compute and GetFeatures in that order.
 * Slot 0 holds the shape ratio, 1 to 4 the longest runs, 101 to 116 the ink share of the zones and
 * 119 to 150 the edge profiles. The stroke direction map and the vector class are also tested on
 * their own.
 */
#include "Recognition/ocr/OcrFeatureExtractor.h"

#include "OcrTestImages.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <gtest/gtest.h>

#include <set>

namespace tv {
namespace {

// A 64 x 64 picture given by its ink cells.
class CGridTestPicture : public CPictureInterface {
public:
    explicit CGridTestPicture(std::set<std::pair<int, int>> ink) : m_ink(std::move(ink)) {}
    int GetPixel(int x, int y) override
    {
        // Outside the grid the answer is -1, which keeps the border distinct from paper, 0.
        if (x < 0 || y < 0 || x >= 64 || y >= 64)
            return -1;
        return m_ink.count({x, y}) ? 1 : 0;
    }
    int GetWidth() override { return 64; }
    int GetHeight() override { return 64; }

private:
    std::set<std::pair<int, int>> m_ink;
};

std::vector<int> ExtractTestFeatures(CPictureInterface& picture)
{
    COcrFeatureExtractor extractor;
    extractor.SetPicture(&picture);
    extractor.Compute(0);
    CVector features(COcrFeatureExtractor::FEATURE_COUNT);
    int nWidth = 0;
    int nHeight = 0;
    extractor.GetFeatures(COcrFeatureExtractor::FEATURE_COUNT, features, &nWidth, &nHeight);
    std::vector<int> values;
    // The cast cuts off fractions, so the expected values below are whole numbers.
    for (int i = 0; i < features.GetSize(); ++i)
        values.push_back(static_cast<int>(features.GetAt(i)));
    return values;
}

// nLast is included, hence the + 1 on the end iterator.
std::vector<int> FeatureRange(const std::vector<int>& features, int nFirst, int nLast)
{
    return std::vector<int>(features.begin() + nFirst, features.begin() + nLast + 1);
}

TEST(OcrFeatureExtractor, EmptyGridGivesFullProfilesAndZeros)
{
    auto pImage = test::BlankOcrImage(20, 50);
    CNormalizedPictureInterface picture;
    picture.SetImage(pImage.get(), CRect(0, 0, 11, 41), 2, 2);
    const std::vector<int> features = ExtractTestFeatures(picture);
    // The trimmed-away rectangle is 10 wide and 1 high.
    EXPECT_EQ(features[0], 1);
    EXPECT_EQ(FeatureRange(features, 1, 118), std::vector<int>(118, 0));
    // A profile that meets no ink runs the full depth of the grid, 64.
    EXPECT_EQ(FeatureRange(features, 119, 150), std::vector<int>(32, 64));
    EXPECT_EQ(FeatureRange(features, 151, 182), std::vector<int>(32, 0));
}

TEST(OcrFeatureExtractor, ShapeRatioOfTheTrimmedGlyph)
{
    struct Case {
        int rows;
        int ratio;
    };
    // The ratio is ten times height over width, both one less than the drawn size: 41 rows give 10
    // * 40 / 10 = 40. For 111 rows that would be 110, which is capped at 99.
    for (const Case c : {Case{41, 40}, Case{111, 99}, Case{6, 5}}) {
        auto pImage = test::BlankOcrImage(20, 120);
        test::DrawOcrInk(*pImage, 0, 0, 11, c.rows);
        CNormalizedPictureInterface picture;
        picture.SetImage(pImage.get(), CRect(0, 0, 11, c.rows), 0, 0);
        EXPECT_EQ(ExtractTestFeatures(picture)[0], c.ratio) << c.rows;
        // The extractor switches back to the grid.
        EXPECT_EQ(picture.GetWidth(), 64);
    }
}

TEST(OcrFeatureExtractor, StretchedPictureAlwaysReportsRatioTen)
{
    auto pImage = test::BlankOcrImage(11, 41);
    test::DrawOcrInk(*pImage, 0, 0, 11, 41);
    CNormalizedPictureInterfaceOld picture;
    picture.SetImage(pImage.get());
    const std::vector<int> features = ExtractTestFeatures(picture);
    // The ratio comes from the square grid, 10 * 64 / 64, not from the 11 x 41 source.
    EXPECT_EQ(features[0], 10);
    EXPECT_EQ(features[1], 64); // a solid grid
    EXPECT_EQ(features[101], 100);
}

TEST(OcrFeatureExtractor, VerticalStroke)
{
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < 64; ++y)
        ink.insert({30, y});
    CGridTestPicture picture(ink);
    const std::vector<int> f = ExtractTestFeatures(picture);
    EXPECT_EQ(f[0], 10);
    // The order is vertical, horizontal and the two diagonals; a stroke one pixel wide has runs of
    // 1 in the last three.
    EXPECT_EQ(FeatureRange(f, 1, 4), (std::vector<int>{64, 1, 1, 1}));
    // Column band 1 holds the stroke: its zones average a vertical run of
    // 64 over a quarter of their columns.
    for (int k = 0; k < 4; ++k) {
        // 16 ink cells with a vertical run of 64, averaged over the 256 cells of a zone, give 4.
        EXPECT_EQ(FeatureRange(f, 5 + 16 * 1 + 4 * k, 8 + 16 * 1 + 4 * k), (std::vector<int>{4, 0, 0, 0})) << k;
        EXPECT_EQ(FeatureRange(f, 5 + 4 * k, 8 + 4 * k), (std::vector<int>{0, 0, 0, 0})) << k;
    }
    // Every ink pixel is of the vertical class: ties go to the vertical.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(FeatureRange(f, 69 + 4 * j, 72 + 4 * j), (std::vector<int>{100, 0, 0, 0})) << j;
    EXPECT_EQ(FeatureRange(f, 85, 100),
              (std::vector<int>{0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // 16 ink cells in a zone of 16 x 16.
    EXPECT_EQ(FeatureRange(f, 101, 104), (std::vector<int>{0, 6, 0, 0}));
    // Slot 114 is 101 + 4 * 3 + 1, the bottom zone of column band 1; 16 of 256 cells are 6.25
    // percent, cut to 6.
    EXPECT_EQ(f[114], 6);
    EXPECT_EQ(f[117], 64);
    EXPECT_EQ(f[118], 1);
    // Eight bands of 8 columns: column 30 falls into band 3 and has ink in its first row, so the
    // depth there is 0.
    EXPECT_EQ(FeatureRange(f, 119, 126), (std::vector<int>{64, 64, 64, 0, 64, 64, 64, 64}));
    EXPECT_EQ(FeatureRange(f, 127, 134), (std::vector<int>{64, 64, 64, 0, 64, 64, 64, 64}));
    EXPECT_EQ(FeatureRange(f, 135, 142), std::vector<int>(8, 30));
    // From the right edge the stroke lies 63 - 30 = 33 columns in.
    EXPECT_EQ(FeatureRange(f, 143, 150), std::vector<int>(8, 33));
    // These bands are 4 columns wide, so column 30 is in band 30 / 4 = 7, and its 64 ink cells
    // over 4 columns give 16. The row bands below hold 4 cells over 4 rows, which gives 1.
    EXPECT_EQ(f[151 + 7], 16);
    EXPECT_EQ(f[151 + 6], 0);
    EXPECT_EQ(FeatureRange(f, 167, 182), std::vector<int>(16, 1));
}

TEST(OcrFeatureExtractor, ProfileBandStartingWithInkIsZero)
{
    // Column 8 opens band 1 of the top profile with ink; column 17 reaches
    // down to row 40 in band 2.
    CGridTestPicture picture({{8, 0}, {15, 50}, {17, 40}});
    const std::vector<int> f = ExtractTestFeatures(picture);
    EXPECT_EQ(FeatureRange(f, 119, 122), (std::vector<int>{64, 0, 40, 64}));
    // From below, row 50 lies 63 - 50 = 13 deep and row 40 lies 23 deep. A band reports its
    // smallest depth, so the 63 of column 8 does not show.
    EXPECT_EQ(FeatureRange(f, 127, 130), (std::vector<int>{64, 13, 23, 64}));
    EXPECT_EQ(f[117], 3);
    EXPECT_EQ(f[118], 3);
}

TEST(StrokeDirectionMap, ClassOfTheLongestRun)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::pair<int, int> probe;
        int cls;
        // Longest runs in the order of classes 1 to 4: vertical, horizontal, falling, rising.
        // Class 0 is paper.
        std::vector<int> maxRuns;
    };
    // In the cross, the centre has a vertical run of 1 against a horizontal run of 3 and gets
    // class 2. At (0, 1) both runs are 3, and the tie goes to class 1.
    const Case cases[] = {
        {"dot", {"...", ".#.", "..."}, {1, 1}, 1, {1, 1, 1, 1}},
        {"paper", {"...", ".#.", "..."}, {0, 0}, 0, {1, 1, 1, 1}},
        {"bar", {"....", "####", "...."}, {1, 1}, 2, {1, 4, 1, 1}},
        {"falling", {"#...", ".#..", "..#."}, {1, 1}, 3, {1, 1, 3, 1}},
        {"rising", {"..#.", ".#..", "#..."}, {1, 1}, 4, {1, 1, 1, 3}},
        {"cross centre", {"#..", "###", "#.."}, {1, 1}, 2, {3, 3, 2, 2}},
        {"cross tie", {"#..", "###", "#.."}, {0, 1}, 1, {3, 3, 2, 2}},
    };
    for (const Case& c : cases) {
        TFeatureInk ink;
        ink.width = int(c.rows[0].size());
        ink.height = int(c.rows.size());
        // The ink is stored row by row and the width is taken from the first row, so the rows of a
        // case must be equally long.
        for (const std::string& row : c.rows)
            for (char ch : row)
                ink.ink.push_back(ch == '#');
        CStrokeDirectionMap map;
        map.Compute(ink, 0);
        int maxRuns[4];
        map.MaximalRuns(maxRuns);
        EXPECT_EQ(std::vector<int>(maxRuns, maxRuns + 4), c.maxRuns) << c.name;
        EXPECT_EQ(map.GetClass(c.probe.first, c.probe.second), c.cls) << c.name;
    }
}

TEST(Vector, CopiesItsValues)
{
    CVector a(3);
    EXPECT_EQ(a.GetAt(2), 0.0);
    a.SetAt(1, 2.5);
    CVector b;
    b = a;
    // Changing a after the assignment shows that b holds values of its own.
    a.SetAt(1, 7.0);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b.GetAt(1), 2.5);
    const CVector c(b);
    EXPECT_EQ(c.GetAt(1), 2.5);
    // Assignment also takes over the size: b grew from 0 to 3 above and shrinks back to 0 here.
    b = CVector();
    EXPECT_EQ(b.GetSize(), 0);
}

} // namespace
} // namespace tv
