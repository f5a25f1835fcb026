/*
 * Small pictures typed as rows of text are scanned for connected ink, and the objects found are
 * compared by their boxes, given as left, top, width and height. Most tests go through one path:
 * Picture turns the rows into a gray image, and Scan runs a scanner over it and collects the boxes
 * in the order the scanner gives them. Tests that need an object's columns, or two runs of one
 * scanner, hold the scanner themselves. Since objects leave as the scan moves from left to right,
 * the order of the boxes is part of what is checked.
 */
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/VerScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ordivo {
namespace {

// '#' is ink (0), any other character paper (255).
std::shared_ptr<Image> Picture(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and none may be longer than
    // the first.
    auto image = std::make_shared<Image>(static_cast<unsigned>(rows[0].size()), static_cast<unsigned>(rows.size()), Image::kGray);
    for (unsigned y = 0; y < rows.size(); ++y)
        for (unsigned x = 0; x < rows[y].size(); ++x)
            (*image)(x, y) = rows[y][x] == '#' ? 0 : 255;
    return image;
}

std::vector<tv::TBox> Scan(std::shared_ptr<Image> image, const tv::TBox& region = {})
{
    VerScanner scanner(std::move(image), region);
    EXPECT_TRUE(scanner.Run());
    EXPECT_EQ(scanner.GetContext(), nullptr);
    std::vector<tv::TBox> boxes;
    const auto objects = scanner.TakeObjects();
    for (const auto& object : *objects)
        boxes.push_back(object->GetBox());
    return boxes;
}

TEST(VerScanner, CornerContactJoins)
{
    // Ink at (1,1) and (2,2) touches only at a corner, yet gives one box of 2 by 2. The picture
    // after it tries the other diagonal.
    const std::vector<tv::TBox> down = Scan(Picture({"....", ".#..", "..#.", "...."}));
    EXPECT_EQ(down, (std::vector<tv::TBox>{{1, 1, 2, 2}}));
    const std::vector<tv::TBox> up = Scan(Picture({"..#", ".#.", "..."}));
    EXPECT_EQ(up, (std::vector<tv::TBox>{{1, 0, 2, 2}}));
    // One row apart is apart.
    EXPECT_EQ(Scan(Picture({"#.", "..", ".#"})).size(), 2u);
}

TEST(VerScanner, ArmsJoinedLaterMerge)
{
    // A U on its side: its arms are two objects until the last column joins them.
    VerScanner scanner(Picture({"#####", "....#", "#####", "....."}), {});
    scanner.Run();
    const auto objects = scanner.TakeObjects();
    ASSERT_EQ(objects->size(), 1u);
    const VerObject& u = *objects->front();
    EXPECT_EQ(u.GetBox(), (tv::TBox{0, 0, 5, 3}));
    // The merged object keeps the runs of both arms, keyed by image column and ordered from the
    // top. A run holds its first and last row, both included: {0, 2} covers three rows.
    ASSERT_EQ(u.columns.size(), 5u);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(u.columns.at(x), (std::vector<VerRun>{{0, 0}, {2, 2}})) << x;
    EXPECT_EQ(u.columns.at(4), (std::vector<VerRun>{{0, 2}}));

    // Three arms, the last joining the first two in one column.
    EXPECT_EQ(Scan(Picture({"####", "...#", "####", "...#", "####"})), (std::vector<tv::TBox>{{0, 0, 4, 5}}));
}

TEST(VerScanner, InkIs170OrDarker)
{
    struct Case {
        int gap;           // the pixel between two ink pixels of one column
        size_t objects;
    };
    const Case cases[] = {{170, 1}, {171, 2}, {255, 2}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // Built by hand because Picture writes only 0 and 255. At 170 the three pixels form one
        // run; at 171 the middle one is paper and parts the outer two.
        auto image = std::make_shared<Image>(1, 3, Image::kGray);
        (*image)(0, 0) = 170;
        (*image)(0, 1) = static_cast<unsigned char>(c.gap);
        (*image)(0, 2) = 170;
        EXPECT_EQ(Scan(image).size(), c.objects);
    }
}

TEST(VerScanner, FinishedObjectsLeaveFirst)
{
    // A ends at column 1, B at column 4, C and D at the last column.
    const std::vector<tv::TBox> boxes = Scan(Picture({
        "##.....##",
        ".........",
        "...##....",
        ".........",
        "#########",
    }));
    // C comes before D, though D began at column 0.
    EXPECT_EQ(boxes, (std::vector<tv::TBox>{{0, 0, 2, 1}, {3, 2, 2, 1}, {7, 0, 2, 1}, {0, 4, 9, 1}}));

    // Objects finishing together leave in the reverse of their order.
    EXPECT_EQ(Scan(Picture({"#.", "..", "#."})), (std::vector<tv::TBox>{{0, 2, 1, 1}, {0, 0, 1, 1}}));
}

TEST(VerScanner, RegionLimitsTheScan)
{
    const auto image = Picture({"#....", ".....", "..#..", ".....", "....#"});
    struct Case {
        const char* name;
        tv::TBox region;
        std::vector<tv::TBox> boxes;
    };
    const Case cases[] = {
        {"all zeros: the whole image", {0, 0, 0, 0}, {{0, 0, 1, 1}, {2, 2, 1, 1}, {4, 4, 1, 1}}},
        {"inside", {1, 1, 3, 3}, {{2, 2, 1, 1}}},
        {"cutting an object off", {0, 0, 2, 2}, {{0, 0, 1, 1}}},
        {"past the right and bottom edges", {2, 2, 100, 100}, {{2, 2, 1, 1}, {4, 4, 1, 1}}},
        {"before the left and top edges", {-5, -5, 8, 8}, {{0, 0, 1, 1}, {2, 2, 1, 1}}},
        {"wholly outside", {10, 10, 5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes stay in image coordinates, whatever the region's corner. Size and membership are
        // checked, so order doesn't matter here.
        const std::vector<tv::TBox> boxes = Scan(image, c.region);
        EXPECT_EQ(boxes.size(), c.boxes.size());
        for (const tv::TBox& box : c.boxes)
            EXPECT_NE(std::find(boxes.begin(), boxes.end(), box), boxes.end()) << box.ToString();
    }
}

TEST(VerScanner, RunReplacesTheList)
{
    VerScanner scanner(Picture({"#.#"}), {});
    scanner.Run();
    EXPECT_EQ(scanner.TakeObjects()->size(), 2u);
    scanner.Run();
    EXPECT_EQ(scanner.TakeObjects()->size(), 2u);
}

} // namespace
} // namespace ordivo
