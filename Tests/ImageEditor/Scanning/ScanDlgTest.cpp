#include "ImageEditor/Scanning/ScanDlg.h"

#include "Recognition/ImageToolkit/DibImage.h"

#include "SaneTestConfiguration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace tv {
namespace {

using SkewTestImage = std::unique_ptr<DibImage, void (*)(DibImage*)>;

// A white page (every bit set: ink is bit 0) at 300 dpi.
SkewTestImage SkewTestPage(int nWidth, int nHeight)
{
    SkewTestImage pImage(NewBilevelImage(nHeight, nWidth), FreeImage);
    for (int y = 0; y < nHeight; ++y)
        std::fill_n(GetImageRow(pImage.get(), y), GetImageStride(pImage.get()), BYTE(0xFF));
    SetXResolution(pImage.get(), 300);
    SetYResolution(pImage.get(), 300);
    return pImage;
}

void SkewTestInk(DibImage* pImage, int x, int y)
{
    if (x >= 0 && y >= 0 && x < GetImageWidth(pImage) && y < GetImageHeight(pImage))
        GetImageRow(pImage, y)[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
}

// Five staff lines from nTop, nSpacing apart and nThickness rows thick,
// across the columns that pass the filter; each line drops nDrop rows per
// 100 columns (down to the right for a positive drop).
void DrawSkewTestStaff(DibImage* pImage, int nTop, int nSpacing, int nThickness, double dDrop,
                       const std::function<int(int x)>& shift = {})
{
    for (int x = 0; x < GetImageWidth(pImage); ++x) {
        const int nOffset = static_cast<int>(std::lround(x * dDrop / 100)) + (shift ? shift(x) : 0);
        for (int k = 0; k < 5; ++k) {
            for (int t = 0; t < nThickness; ++t)
                SkewTestInk(pImage, x, nTop + k * nSpacing + nOffset + t);
        }
    }
}

TEST(MeasureSkew, TheSlopeOfStaffLinesGivesTheAngleWithItsSign)
{
    const struct {
        double dDrop;   // rows per 100 columns
    } cases[] = {{0.0}, {2.0}, {-3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dDrop);
        SkewTestImage pPage = SkewTestPage(800, 1000);
        DrawSkewTestStaff(pPage.get(), 200, 20, 2, c.dDrop);
        DrawSkewTestStaff(pPage.get(), 400, 20, 2, c.dDrop);
        int nSpacing = -1;
        const double dAngle = MeasureSkew(pPage.get(), true, &nSpacing);
        // Down to the right is a negative angle.
        EXPECT_NEAR(dAngle, -std::atan(c.dDrop / 100) * 180 / M_PI, 0.1);
        EXPECT_EQ(nSpacing, 20);
    }
}

TEST(MeasureSkew, FiveTrackPointsGiveAnAngleAndFourDoNot)
{
    // 176 columns give five strips, at x = 40, 57, 74, 91 and 108; the
    // last one reads the columns 104 to 119.
    const int nWidth = 176;
    const struct {
        const char* lpszWhat;
        int nLastShift;   // rows the staff moves in the last strip
        bool bAngle;
    } cases[] = {{"five points", 0, true}, {"the last strip off the track", 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        SkewTestImage pPage = SkewTestPage(nWidth, 1000);
        // 40 rows apart, so that a shifted strip lies beyond the track's
        // reach of every line.
        DrawSkewTestStaff(pPage.get(), 200, 40, 3, 10.0,
                          [&c](int x) { return x >= 104 ? c.nLastShift : 0; });
        const double dAngle = MeasureSkew(pPage.get(), false, nullptr);
        // The fit places each point at its strip's first pixel, so the
        // angle is near, not at, the drawn one.
        if (c.bAngle)
            EXPECT_NEAR(dAngle, -std::atan(0.1) * 180 / M_PI, 0.5);
        else
            EXPECT_EQ(dAngle, 0.0);
    }
}

TEST(MeasureSkew, ABlankOrNullPageMeasuresNothing)
{
    SkewTestImage pBlank = SkewTestPage(600, 800);
    int nSpacing = -1;
    EXPECT_EQ(MeasureSkew(pBlank.get(), true, &nSpacing), 0.0);
    EXPECT_EQ(nSpacing, 0);
    nSpacing = -1;
    EXPECT_EQ(MeasureSkew(nullptr, true, &nSpacing), 0.0);
    EXPECT_EQ(nSpacing, -1);
    EXPECT_EQ(EstimateScanResolution(nullptr), 0);
    EXPECT_EQ(EstimateScanResolution(pBlank.get()), 300);
}

TEST(MeasureSkew, RunsThickerThanAFifthOfAnInchAreNoLines)
{
    // At 300 dpi a line is at most 61 rows thick.
    const struct {
        int nThickness;
        double dDrop;
        int nSpacing;   // expected
        bool bAngle;
    } cases[] = {{61, 0.0, 100, false}, {62, 0.0, 0, false}, {50, 3.0, 100, true}, {70, 3.0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nThickness);
        SkewTestImage pPage = SkewTestPage(800, 1600);
        DrawSkewTestStaff(pPage.get(), 220, 100, c.nThickness, c.dDrop);
        int nSpacing = -1;
        const double dAngle = MeasureSkew(pPage.get(), true, &nSpacing);
        EXPECT_EQ(nSpacing, c.nSpacing);
        EXPECT_EQ(dAngle != 0.0, c.bAngle);
    }
}

TEST(EstimateScanResolution, TheLineSpacingScalesTheResolutionTowards23Pixels)
{
    const struct {
        int nSpacing;
        int nResolution;
    } cases[] = {{23, 300}, {20, 300}, {14, 490}, {5, 600}, {120, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSpacing);
        SkewTestImage pPage = SkewTestPage(800, 1600);
        DrawSkewTestStaff(pPage.get(), 250, c.nSpacing, c.nSpacing > 5 ? 2 : 1, 0.0);
        EXPECT_EQ(EstimateScanResolution(pPage.get()), c.nResolution);
    }
}

TEST(ScanDlgArea, TheCropFrameBecomesInchesOnTheBed)
{
    // A 300 x 388 thumbnail at reduction 2 of a 100-dpi preview: a page of
    // 6 x 7.76 inches.
    const struct {
        const char* lpszWhat;
        CRect crop;
        int f;
        bool bCropped;
        double left, top, right, bottom;
    } cases[] = {
        {"the whole thumbnail", CRect(0, 0, 300, 388), 2, true, 0.0, 0.0, 6.0, 7.76},
        {"a frame inside", CRect(50, 97, 200, 291), 2, true, 1.0, 1.95, 4.0, 5.83},
        {"a frame reaching outside", CRect(-40, -10, 360, 500), 2, true, 0.0, 0.0, 6.0, 7.76},
        {"no reduction", CRect(150, 194, 300, 388), 1, true, 1.5, 1.94, 3.0, 3.88},
        {"an empty frame", CRect(0, 0, 0, 0), 2, false, 0.0, 0.0, 32767.0, 32767.0},
        {"a frame of no height", CRect(10, 50, 200, 50), 2, false, 0.0, 0.0, 32767.0, 32767.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        double left = -1, top = -1, right = -1, bottom = -1;
        EXPECT_EQ(CScanDlg::ComputeScanArea(c.crop, 300, 388, c.f, 100.0, &left, &top, &right, &bottom), c.bCropped);
        EXPECT_NEAR(left, c.left, 0.011);
        EXPECT_NEAR(top, c.top, 0.011);
        EXPECT_NEAR(right, c.right, 0.011);
        EXPECT_NEAR(bottom, c.bottom, 0.011);
    }
    // A dialog without a preview scans the whole bed. (Its end releases
    // the manager's device: the SANE session opens on the tests'
    // configuration.)
    test::UseSaneTestConfiguration();
    CScanDlg dlg(nullptr);
    *dlg.m_pCropRect = CRect(0, 0, 300, 388);
    double left = -1, top = -1, right = -1, bottom = -1;
    EXPECT_FALSE(dlg.ComputeScanArea(&left, &top, &right, &bottom));
    EXPECT_EQ(right, CScanDlg::WHOLE_BED);
    EXPECT_EQ(bottom, CScanDlg::WHOLE_BED);
}

TEST(ScanDlgScroll, PageAndLineStepsOfResolutionAndBrightness)
{
    const struct {
        UINT nCode;
        UINT nPos;
        int nValue;
        int nResolution;
        int nBrightness;
    } cases[] = {
        {SB_LINEUP, 0, 310, 309, 309},     {SB_TOP, 0, 310, 309, 309},
        {SB_LINEDOWN, 0, 310, 311, 311},   {SB_BOTTOM, 0, 310, 311, 311},
        {SB_PAGEUP, 0, 310, 300, 300},     {SB_PAGEDOWN, 0, 310, 325, 320},
        {SB_PAGEUP, 0, 300, 275, 290},     {SB_PAGEDOWN, 0, 300, 325, 310},
        {SB_THUMBTRACK, 420, 300, 420, 420}, {SB_THUMBPOSITION, 170, 300, 170, 170},
        {SB_ENDSCROLL, 0, 300, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.nCode << " from " << c.nValue);
        EXPECT_EQ(CScanDlg::ResolutionAfterScroll(c.nCode, c.nPos, c.nValue), c.nResolution);
        EXPECT_EQ(CScanDlg::BrightnessAfterScroll(c.nCode, c.nPos, c.nValue), c.nBrightness);
    }
    // A thumb left of zero arrives as its two's complement.
    EXPECT_EQ(CScanDlg::BrightnessAfterScroll(SB_THUMBTRACK, static_cast<UINT>(-30), 0), -30);
}

TEST(ScanDlgBrightness, ZeroShowsBareOthersWithSignAndPercent)
{
    const struct {
        int nBrightness;
        const char* lpszText;
    } cases[] = {{0, "0"}, {-25, "-25 %"}, {5, "+5 %"}, {100, "+100 %"}, {-100, "-100 %"}};
    for (const auto& c : cases)
        EXPECT_EQ(CScanDlg::BrightnessText(c.nBrightness), CString(c.lpszText)) << c.nBrightness;
}

} // namespace
} // namespace tv
