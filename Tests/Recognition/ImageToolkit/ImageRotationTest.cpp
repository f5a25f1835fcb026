/*
 * Checks turns of 1-bit and 8-bit grey pages, from exact quarter and half turns to sampled turns
 * by any angle. Exact turns are compared as text, while sampled ones are measured: PageWithBar
 * draws a bar and BlobOf finds its pixel count, mean position and direction in the result. Rotate,
 * RotateByAngle and RotateInPlace take positive angles as counter-clockwise, RotateImage as
 * clockwise. The placement of a turned page is checked as the mapping that takes a source point to
 * its new position.
 */
#include "Recognition/ImageToolkit/ImageRotation.h"

#include "ToolkitTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace test;

using Rows = std::vector<std::string>;

// Asymmetric, so that every turn and mirror tells itself apart.
const Rows kRotationShape = {
    "##...",
    "#....",
    "#...#",
};

// Where the pixels of one value lie: their count, mean position and the
// direction of their main axis in degrees, counter-clockwise as seen.
struct Blob {
    int count = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
};

// Pixels of a 1-bit image whose bit is value, or bytes of an 8-bit image
// equal to value.
Blob BlobOf(const DibImage* pImage, int value)
{
    // Sums the positions, squares and products in one pass, and afterwards turns them into means,
    // variances and a covariance.
    Blob blob;
    double xx = 0, yy = 0, xy = 0;
    for (int y = 0; y < GetImageHeight(pImage); ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        for (int x = 0; x < GetImageWidth(pImage); ++x) {
            // An image that is not 1-bit is read as one byte a pixel, so BlobOf suits only bilevel
            // and 8-bit pages.
            const int pixel = GetImageBitCount(pImage) == 1 ? GetBilevelPixel(pRow, x) : pRow[x];
            if (pixel != value)
                continue;
            ++blob.count;
            blob.x += x;
            blob.y += y;
            xx += double(x) * x;
            yy += double(y) * y;
            xy += double(x) * y;
        }
    }
    // Without a match there is no mean to divide out, and the blob stays all zero. Callers that
    // rely on the position or angle check the count as well.
    if (blob.count == 0)
        return blob;
    blob.x /= blob.count;
    blob.y /= blob.count;
    // Variance is the mean of the squares less the square of the mean. The main axis lies at half
    // the angle whose tangent is 2 * cov / (varX - varY); atan2 also copes with equal variances.
    const double varX = xx / blob.count - blob.x * blob.x;
    const double varY = yy / blob.count - blob.y * blob.y;
    const double cov = xy / blob.count - blob.x * blob.y;
    // Rows run downwards, so the axis angle is negated.
    blob.angle = -0.5 * std::atan2(2 * cov, varX - varY) * 180 / std::numbers::pi;
    return blob;
}

// A page with a long bar, 3 pixels thick, whose pixels are bar and the
// rest paper (0 or 1 for a 1-bit page).
ImagePtr PageWithBar(int kind, int paper, int bar)
{
    // MakeImage fills whole bytes, so on a 1-bit page paper 1 has to become 0xFF to set all eight
    // pixels.
    ImagePtr page = MakeImage(kind, 201, 101, kind == IMAGE_BILEVEL ? (paper ? 0xFF : 0) : BYTE(paper));
    // Rows 49 to 51 and columns 40 to 159 make 3 * 120 = 360 pixels near the middle of the page,
    // so that no end of the bar is cut off by a turn.
    for (int y = 49; y <= 51; ++y) {
        BYTE* pRow = GetImageRow(page.get(), y);
        for (int x = 40; x < 160; ++x) {
            if (kind == IMAGE_BILEVEL)
                SetBilevelPixel(pRow, x, bar != 0);
            else
                pRow[x] = BYTE(bar);
        }
    }
    return page;
}

TEST(ImageRotationTest, ExactTurnsMovePixelsAsExpected)
{
    struct Case {
        double angle;
        Rows expected;
        double placementAngle;
    };
    // The top row of a counter-clockwise quarter turn is the right column of the source read
    // downwards: '.', '.', '#'.
    const Rows turned90 = {"..#", "...", "...", "#..", "###"};
    const Rows turnedMinus90 = {"###", "..#", "...", "...", "#.."};
    const Rows turned180 = {"#...#", "....#", "...##"};
    // Angles a full turn apart must agree in pixels and in placement angle: -270 is reported as pi
    // / 2, and both half turns as +pi.
    const Case cases[] = {
        {90, turned90, std::numbers::pi / 2},
        {-270, turned90, std::numbers::pi / 2},
        {-90, turnedMinus90, -std::numbers::pi / 2},
        {270, turnedMinus90, -std::numbers::pi / 2},
        {180, turned180, std::numbers::pi},
        {-180, turned180, std::numbers::pi},
        {0, kRotationShape, 0},
        {360, kRotationShape, 0},
    };
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", angle " << c.angle);
            ImagePtr source = ImageFromText(kind, kRotationShape);
            SetXResolution(source.get(), 300);
            DibImage turned{};
            ASSERT_EQ(Rotate(&turned, source.get(), c.angle, FALSE), 0);
            EXPECT_EQ(GetImageKind(&turned), kind);
            EXPECT_EQ(TextOf(&turned), c.expected);
            EXPECT_NEAR(turned.anglePlacement, c.placementAngle, 1e-12);
            // Rotate passes the resolutions on unswapped even for a quarter turn. RotateInPlace
            // differs in this.
            EXPECT_EQ(GetXResolution(&turned), 300);
            EXPECT_EQ(GetYResolution(&turned), 200);
            DestroyImage(&turned);
        }
    }
}

TEST(ImageRotationTest, SampledQuarterTurnMatchesTheExactOne)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        ImagePtr source = ImageFromText(kind, kRotationShape);
        DibImage sampled{};
        DibImage exact{};
        // RotateByAngle is called directly to compare its own result for 90 degrees with that of
        // Rotate90.
        ASSERT_EQ(RotateByAngle(&sampled, source.get(), 90, TRUE), 0);
        ASSERT_EQ(Rotate90(&exact, source.get()), 0);
        EXPECT_EQ(TextOf(&sampled), TextOf(&exact)) << kind;
        DestroyImage(&sampled);
        DestroyImage(&exact);
    }
}

TEST(ImageRotationTest, QuarterTurnPutsTheTopRightPixelTopLeft)
{
    ImagePtr page = MakeImage(IMAGE_BILEVEL, 100, 50, 0);
    // A quarter turn takes pixel (x, y) to (y, 99 - x), so (99, 0) goes to (0, 0) and (0, 49) to
    // (49, 99). Exactly these two may be set afterwards.
    SetBilevelPixel(GetImageRow(page.get(), 0), 99, true);
    SetBilevelPixel(GetImageRow(page.get(), 49), 0, true);
    DibImage turned{};
    ASSERT_EQ(Rotate90(&turned, page.get()), 0);
    EXPECT_EQ(GetImageWidth(&turned), 50);
    EXPECT_EQ(GetImageHeight(&turned), 100);
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(&turned, 0), 0));
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(&turned, 99), 49));
    EXPECT_EQ(BlobOf(&turned, 1).count, 2);
    // The placement takes a source point to its place in the turned page.
    EXPECT_NEAR(turned.xPlacement, 0, 1e-9);
    // It is 100 and not 99 because the placement maps points, not pixel numbers: the right edge of
    // the source, at 100, becomes the top edge, at 0.
    EXPECT_NEAR(turned.yPlacement, 100, 1e-9);
    DestroyImage(&turned);
}

TEST(ImageRotationTest, HalfTurnKeepsEveryPixelOfARowOfAnyWidth)
{
    // Widths 13 and 16: one leaves unused bits in the last byte of a row and the other fills it.
    // Reversing whole bytes would be enough only for the second.
    for (const Rows& shape : {Rows{"##.........#.", "#...........#"}, Rows{"##.............#", "..#............."}}) {
        ImagePtr page = ImageFromText(IMAGE_BILEVEL, shape);
        DibImage turned{};
        ASSERT_EQ(Rotate180(&turned, page.get()), 0);
        Rows expected;
        // A half turn reverses the order of the rows and the pixels within each row.
        for (auto it = shape.rbegin(); it != shape.rend(); ++it)
            expected.emplace_back(it->rbegin(), it->rend());
        EXPECT_EQ(TextOf(&turned), expected);
        EXPECT_EQ(turned.xPlacement, double(shape[0].size()));
        EXPECT_EQ(turned.yPlacement, 2);
        DestroyImage(&turned);
    }
}

TEST(ImageRotationTest, TheFillFlagChoosesTheCornerColour)
{
    // With the flag set, uncovered corners become 255 on a grey page but 0 on a 1-bit page, where
    // a clear bit is paper.
    const struct {
        int kind;
        int fillPaper;
        int corner;
    } cases[] = {
        {IMAGE_GREY, TRUE, 255},
        {IMAGE_GREY, FALSE, 0},
        {IMAGE_BILEVEL, TRUE, 0},
        {IMAGE_BILEVEL, FALSE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", fill " << c.fillPaper);
        // A mid-grey page, or a 1-bit page whose middle pixel is the
        // opposite of the corner expected.
        ImagePtr page = MakeImage(c.kind, 20, 20, c.kind == IMAGE_GREY ? 128 : (c.corner ? 0 : 0xFF));
        DibImage turned{};
        ASSERT_EQ(RotateByAngle(&turned, page.get(), 45, c.fillPaper), 0);
        // The diagonal of the square is 20 * 1.414 = 28.28, which gives 28.
        EXPECT_EQ(GetImageWidth(&turned), 28);
        EXPECT_EQ(GetImageHeight(&turned), 28);
        const auto pixel = [&](int x, int y) {
            const BYTE* pRow = GetImageRow(&turned, y);
            return c.kind == IMAGE_BILEVEL ? int(GetBilevelPixel(pRow, x)) : int(pRow[x]);
        };
        // At 45 degrees the page becomes a diamond inside the new image, so all four corner pixels
        // lie outside it.
        for (auto [x, y] : {std::pair(0, 0), std::pair(27, 0), std::pair(0, 27), std::pair(27, 27)})
            EXPECT_EQ(pixel(x, y), c.corner) << x << ", " << y;
        // The middle must come from the source, which shows that the fill does not spread over the
        // page.
        EXPECT_EQ(pixel(14, 14), c.kind == IMAGE_GREY ? 128 : 1 - c.corner);
        DestroyImage(&turned);
    }
}

TEST(ImageRotationTest, RotateTurnsBothKindsCounterClockwise)
{
    // The bar's pixels keep their number within rounding (placing set
    // pixels one by one, some land on the same place). With the fill
    // flag clear the uncovered corners take the ink, so the bar is drawn
    // there in the paper's colour instead.
    const struct {
        int kind;
        int fillPaper;
        int paper;
        int bar;
    } cases[] = {
        {IMAGE_BILEVEL, TRUE, 0, 1},
        {IMAGE_BILEVEL, FALSE, 1, 0},
        {IMAGE_GREY, TRUE, 255, 100},
        {IMAGE_GREY, FALSE, 255, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", fill " << c.fillPaper);
        ImagePtr page = PageWithBar(c.kind, c.paper, c.bar);
        DibImage turned{};
        ASSERT_EQ(Rotate(&turned, page.get(), 30, c.fillPaper), 0);
        // On the grey pages the corners become 255 or 0. Neither equals the bar's 100, so the fill
        // is never counted as bar.
        const Blob bar = BlobOf(&turned, c.bar);
        EXPECT_NEAR(bar.angle, 30, 1.5);
        // A tenth of the 360 pixels is allowed for rounding.
        EXPECT_NEAR(bar.count, 3 * 120, 36);
        DestroyImage(&turned);
    }
}

TEST(ImageRotationTest, PlacementFollowsASampledTurn)
{
    for (int kind : {IMAGE_BILEVEL, IMAGE_GREY}) {
        SCOPED_TRACE(kind);
        ImagePtr page = MakeImage(kind, 40, 30, kind == IMAGE_BILEVEL ? 0 : 255);
        // Far from the middle and with u and v unequal, so that swapped axes or a wrong sign move
        // the expected place well beyond the tolerance.
        const int u = 33;
        const int v = 4;
        if (kind == IMAGE_BILEVEL)
            SetBilevelPixel(GetImageRow(page.get(), v), u, true);
        else
            GetImageRow(page.get(), v)[u] = 0;
        DibImage turned{};
        ASSERT_EQ(Rotate(&turned, page.get(), 25, TRUE), 0);
        // Sampling may pick the one dark pixel for two neighbours.
        const Blob mark = BlobOf(&turned, kind == IMAGE_BILEVEL ? 1 : 0);
        // An empty blob reports position (0, 0), which would make the checks below meaningless.
        ASSERT_GE(mark.count, 1);
        const double a = turned.anglePlacement;
        EXPECT_NEAR(a, 25 * std::numbers::pi / 180, 1e-12);
        // For 25 degrees the mark should lie about 33 * 0.906 + 4 * 0.423 = 31.6 to the right of
        // the placement and 33 * 0.423 - 4 * 0.906 = 10.3 above it.
        EXPECT_NEAR(mark.x, turned.xPlacement + u * std::cos(a) + v * std::sin(a), 1.5);
        EXPECT_NEAR(mark.y, turned.yPlacement - u * std::sin(a) + v * std::cos(a), 1.5);
        DestroyImage(&turned);
    }
}

TEST(ImageRotationTest, ATurnTooSmallToChangeTheSizeCopiesTheBilevelPage)
{
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, kRotationShape);
    page->nTag = 9;
    DibImage turned{};
    // One degree would need 5.05 x 3.09 pixels, which is still 5 x 3. The page is then copied, and
    // its placement angle says 0 because nothing was turned.
    ASSERT_EQ(Rotate(&turned, page.get(), 1, TRUE), 0);
    EXPECT_EQ(TextOf(&turned), kRotationShape);
    EXPECT_EQ(turned.nTag, 9);
    EXPECT_EQ(turned.anglePlacement, 0);
    DestroyImage(&turned);
}

TEST(ImageRotationTest, RotateInPlaceSwapsResolutionsOnlyForPlusOrMinus90)
{
    // The swap goes by the angle as given: 270 keeps 300 and 200, although -90 swaps them.
    const struct {
        double angle;
        int xDpi;
        int yDpi;
    } cases[] = {{90, 200, 300}, {-90, 200, 300}, {270, 300, 200}, {180, 300, 200}, {12.5, 300, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ImagePtr page = ImageFromText(IMAGE_BILEVEL, kRotationShape);
        SetXResolution(page.get(), 300);
        // The caller's record stays in use, and only what it holds is replaced.
        DibImage* pRecord = page.get();
        ASSERT_EQ(RotateInPlace(pRecord, c.angle), 0);
        EXPECT_EQ(page.get(), pRecord);
        EXPECT_EQ(GetXResolution(page.get()), c.xDpi);
        EXPECT_EQ(GetYResolution(page.get()), c.yDpi);
    }
    ImagePtr page = ImageFromText(IMAGE_BILEVEL, kRotationShape);
    ASSERT_EQ(RotateInPlace(page.get(), 90), 0);
    EXPECT_EQ(TextOf(page.get()), (Rows{"..#", "...", "...", "#..", "###"}));
    EXPECT_EQ(RotateInPlace(nullptr, 90), -1);
}

TEST(ImageRotationTest, KindsOtherThanBilevelAndGreyAreRefusedWhenPixelsMove)
{
    ImagePtr rgb = MakeImage(IMAGE_RGB, 4, 3, 50);
    for (double angle : {90.0, -90.0, 180.0, 30.0}) {
        DibImage turned{};
        // Capturing lets the message be checked and keeps it out of the test's own output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Rotate(&turned, rgb.get(), angle, TRUE), -4) << angle;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("Rotate: Image type not supported"), std::string::npos) << log;
        DestroyImage(&turned);
    }
    // A turn by 0 only copies, so the kind does not matter.
    DibImage copy{};
    EXPECT_EQ(Rotate(&copy, rgb.get(), 0, TRUE), 0);
    EXPECT_EQ(GetImageKind(&copy), IMAGE_RGB);
    DestroyImage(&copy);

    // A failed turn in place must leave the caller's page as it was, with the same info block. It
    // reports -1, where Rotate gives -4.
    BITMAPINFO* pInfo = rgb->pInfo;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RotateInPlace(rgb.get(), 90), -1);
    // Ends the capture begun above; GoogleTest allows only one at a time for stderr.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rgb->pInfo, pInfo);
    EXPECT_EQ(GetImageWidth(rgb.get()), 4);
}

TEST(ImageRotationTest, RotateImageTurnsClockwiseInEitherMode)
{
    // Pages as the page holders keep them: 1-bit with the paper set.
    const struct {
        int kind;
        int mode;
    } cases[] = {{IMAGE_BILEVEL, 0}, {IMAGE_BILEVEL, 1}, {IMAGE_GREY, 0}, {IMAGE_GREY, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", mode " << c.mode);
        const int bar = c.kind == IMAGE_BILEVEL ? 0 : 100;
        ImagePtr page = PageWithBar(c.kind, c.kind == IMAGE_BILEVEL ? 1 : 255, bar);
        ASSERT_EQ(RotateImage(page.get(), 30, c.mode), 0);
        const Blob blob = BlobOf(page.get(), bar);
        // The same 30 degrees that give +30 with Rotate give -30 here.
        EXPECT_NEAR(blob.angle, -30, 1.5);
        // Also checks the corners: on a 1-bit page, corners filled with 0 would be counted as bar
        // and exceed the tolerance.
        EXPECT_NEAR(blob.count, 3 * 120, 36);
    }
    EXPECT_EQ(RotateImage(nullptr, 30, 1), -1);
}

} // namespace
} // namespace tv
