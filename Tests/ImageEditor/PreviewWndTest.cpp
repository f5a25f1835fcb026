#include "ImageEditor/PreviewWnd.h"

#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Wnd.h"
#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "../TestData.h"
#include "ImageEditorShots.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tv {
namespace {

// A preview bound to a paint frame (or a label) of 300 x 400 in a form.
class PreviewHost {
public:
    explicit PreviewHost(bool bLabel = false, int nWidth = 300, int nHeight = 400)
    {
        m_form.resize(nWidth + 20, nHeight + 20);
        QWidget* pWidget = nullptr;
        if (bLabel) {
            m_pLabel = new QLabel(&m_form);
            pWidget = m_pLabel;
        } else {
            m_pFrame = new TVQtPaintFrame(&m_form);
            pWidget = m_pFrame;
        }
        pWidget->setGeometry(0, 0, nWidth, nHeight);
        RegisterDialogItem(pWidget, 1119);
        m_pParent = std::make_unique<CWnd>(&m_form);
        EXPECT_TRUE(m_preview.SubclassDlgItem(1119, m_pParent.get()));
        if (m_pFrame != nullptr)
            m_pFrame->SetOwner(&m_preview);
    }
    ~PreviewHost()
    {
        if (m_pFrame != nullptr)
            m_pFrame->SetOwner(nullptr);
    }

    // The frame as it paints, over a mid-grey background.
    QImage Render()
    {
        QImage image(m_pFrame->size(), QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        m_pFrame->render(&image);
        return image;
    }

    CPreviewWnd m_preview;
    TVQtPaintFrame* m_pFrame = nullptr;
    QLabel* m_pLabel = nullptr;

private:
    QWidget m_form;
    std::unique_ptr<CWnd> m_pParent;
};

// A 1-bit page with the rectangle's pixels set (rows from the top).
test::ImagePtr PageWithSetRect(int nWidth, int nHeight, const CRect& rect, bool bChecker = false)
{
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, nWidth, nHeight, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (!bChecker || (x + y) % 2 == 0)
                SetBilevelPixel(GetImageRow(page.get(), y), x, true);
    return page;
}

int ThumbnailGreyAt(const CBitmap& bitmap, int x, int y)
{
    return qGray(bitmap.GetQPixmap()->toImage().pixel(x, y));
}

int ExpectedGrey(int v, int u)
{
    const double x = 1.0 - static_cast<double>(v) / u;
    return 255 - static_cast<int>(std::trunc(255.0 * (1.0 - x * x)));
}

TEST(PreviewWnd, TheReductionIsTheSmallestWholeFactorThatFits)
{
    struct Case {
        int w, h, cw, ch, nFactor;
    };
    const Case cases[] = {
        {2550, 3300, 300, 400, 9},   // 8 by both quotients, too wide at 8
        {200, 100, 300, 400, 1},     // never enlarged
        {600, 800, 300, 400, 2},
        {601, 800, 300, 400, 2},
        {602, 800, 300, 400, 3},
        {3300, 2550, 300, 400, 11},   // a landscape page
        {100, 100, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.cw << " x " << c.ch);
        EXPECT_EQ(CPreviewWnd::ComputeReduction(c.w, c.h, c.cw, c.ch), c.nFactor);
    }
}

TEST(PreviewWnd, ALetterPageBecomesACentredThumbnail)
{
    PreviewHost host;
    test::ImagePtr page = PageWithSetRect(2550, 3300, CRect(0, 0, 900, 900));
    EXPECT_EQ(host.m_preview.SetImage(page.get()), 1);
    EXPECT_EQ(host.m_preview.GetReduction(), 9);
    EXPECT_EQ(host.m_preview.GetPreviewWidth(), 283);
    EXPECT_EQ(host.m_preview.GetPreviewHeight(), 366);
    EXPECT_EQ(host.m_preview.GetXOffset(), 8);
    EXPECT_EQ(host.m_preview.GetYOffset(), 17);
    EXPECT_EQ(host.m_preview.GetThumbnail().GetSize(), CSize(283, 366));

    // The ink stands at the top left, drawn at the offsets.
    const QImage shot = host.Render();
    SaveShotIfAsked(shot, "preview-letter");
    EXPECT_EQ(qGray(shot.pixel(8 + 10, 17 + 10)), 0);
    EXPECT_EQ(qGray(shot.pixel(8 + 200, 17 + 300)), 255);
    const int nOutside = qGray(shot.pixel(3, 3));
    EXPECT_TRUE(nOutside != 0 && nOutside != 255) << "outside the thumbnail: " << nOutside;

    // A page smaller than the client keeps its size.
    test::ImagePtr small = PageWithSetRect(120, 80, CRect(0, 0, 10, 10));
    EXPECT_EQ(host.m_preview.SetImage(small.get()), 1);
    EXPECT_EQ(host.m_preview.GetReduction(), 1);
    EXPECT_EQ(host.m_preview.GetPreviewWidth(), 120);
    EXPECT_EQ(host.m_preview.GetXOffset(), 90);
    EXPECT_EQ(host.m_preview.GetYOffset(), 160);
}

TEST(PreviewWnd, BlocksGoFromWhiteToBlackOnTheSquareCurve)
{
    PreviewHost host;
    // Factor 4: a full block, a half-filled one and an empty one.
    test::ImagePtr page = PageWithSetRect(1200, 1600, CRect(0, 0, 40, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 80; ++x)
            SetBilevelPixel(GetImageRow(page.get(), y), x, (x + y) % 2 == 0);
    ASSERT_EQ(host.m_preview.SetImage(page.get()), 1);
    ASSERT_EQ(host.m_preview.GetReduction(), 4);
    CBitmap& thumb = host.m_preview.GetThumbnail();
    EXPECT_EQ(ThumbnailGreyAt(thumb, 2, 2), 0);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 12, 2), ExpectedGrey(8 * 255 / 16, 255));   // 127: grey 65
    EXPECT_EQ(ThumbnailGreyAt(thumb, 12, 2), 65);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 30, 30), 255);
    // The image is left as it was.
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(page.get(), 0), 0));
    EXPECT_FALSE(GetBilevelPixel(GetImageRow(page.get(), 100), 100));

    // No ink at all: white; ink everywhere: black.
    test::ImagePtr blank = PageWithSetRect(1200, 1600, CRect());
    ASSERT_EQ(host.m_preview.SetImage(blank.get()), 1);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 150, 200), 255);
    test::ImagePtr full = PageWithSetRect(1200, 1600, CRect(0, 0, 1200, 1600));
    ASSERT_EQ(host.m_preview.SetImage(full.get()), 1);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 150, 200), 0);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 299, 399), 0);
}

TEST(PreviewWnd, OnlyOneBitImagesGetAThumbnail)
{
    PreviewHost host;
    test::ImagePtr page = PageWithSetRect(600, 800, CRect(0, 0, 60, 60));
    ASSERT_EQ(host.m_preview.SetImage(page.get()), 1);
    // A null image keeps the thumbnail.
    EXPECT_EQ(host.m_preview.SetImage(nullptr), 0);
    EXPECT_TRUE(host.m_preview.HasThumbnail());
    // A grey one drops it.
    test::ImagePtr grey = test::MakeImage(IMAGE_GREY, 600, 800, 128);
    EXPECT_EQ(host.m_preview.SetImage(grey.get()), 0);
    EXPECT_FALSE(host.m_preview.HasThumbnail());
    EXPECT_EQ(host.m_preview.GetThumbnail().GetQPixmap(), nullptr);

    // Without a bound widget there is no client area.
    CPreviewWnd unbound;
    EXPECT_EQ(unbound.SetImage(page.get()), 0);
    EXPECT_FALSE(unbound.HasThumbnail());
}

TEST(PreviewWnd, AHolderShowsItsClearBitsDarkAndKeepsItsOwnCopy)
{
    PreviewHost host(true);
    // The holder keeps the paper set: the clear square is the ink.
    test::ImagePtr page = PageWithSetRect(600, 800, CRect(0, 0, 600, 800));
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            SetBilevelPixel(GetImageRow(page.get(), y), x, false);
    CGear gear;
    ASSERT_EQ(gear.SetImage(page.get()), 0);
    EXPECT_TRUE(host.m_preview.SetGear(gear, true));
    EXPECT_EQ(host.m_preview.GetReduction(), 2);
    CBitmap& thumb = host.m_preview.GetThumbnail();
    EXPECT_EQ(ThumbnailGreyAt(thumb, 75, 75), 0);
    EXPECT_EQ(ThumbnailGreyAt(thumb, 10, 10), 255);
    // A label shows the thumbnail as its pixmap.
    EXPECT_EQ(host.m_pLabel->pixmap().size(), QSize(300, 400));
    ASSERT_NE(host.m_preview.GetOwnPage().m_pImage, nullptr);
    EXPECT_NE(host.m_preview.GetOwnPage().m_pImage, gear.m_pImage);
    EXPECT_EQ(GetImageWidth(host.m_preview.GetOwnPage().m_pImage), 600);

    // Without a page: false, no thumbnail.
    CGear empty;
    EXPECT_FALSE(host.m_preview.SetGear(empty, true));
    EXPECT_FALSE(host.m_preview.HasThumbnail());

    // ShowImage borrows the image and hands it back.
    EXPECT_TRUE(host.m_preview.ShowImage(page.get(), false));
    EXPECT_TRUE(host.m_preview.HasThumbnail());
    EXPECT_TRUE(GetBilevelPixel(GetImageRow(page.get(), 0), 0));
    EXPECT_FALSE(host.m_preview.ShowImage(nullptr, false));
    EXPECT_FALSE(host.m_preview.HasThumbnail());
}

TEST(PreviewWnd, FilePagesAreCountedFromOne)
{
    PreviewHost host;
    const QString pagePath = TestDataPath("pages/beam-150.tif");
    ASSERT_TRUE(host.m_preview.ShowFilePage(pagePath.toUtf8().constData(), 1));
    EXPECT_TRUE(host.m_preview.HasThumbnail());
    const QImage shot = host.Render();
    SaveShotIfAsked(shot, "preview-generated-page");
    // Staff lines leave dark rows inside the thumbnail, paper stays light.
    int nDarkRows = 0;
    for (int y = host.m_preview.GetYOffset(); y < host.m_preview.GetYOffset() + host.m_preview.GetPreviewHeight(); ++y) {
        int nDark = 0;
        for (int x = 0; x < shot.width(); ++x)
            nDark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        nDarkRows += nDark > shot.width() / 3 ? 1 : 0;
    }
    EXPECT_GT(nDarkRows, 4);
    EXPECT_EQ(qGray(shot.pixel(host.m_preview.GetXOffset() + 1, host.m_preview.GetYOffset() + 1)), 255);

    EXPECT_FALSE(host.m_preview.ShowFilePage(pagePath.toUtf8().constData(), 2));
    EXPECT_FALSE(host.m_preview.HasThumbnail());
    ASSERT_TRUE(host.m_preview.ShowFilePage(pagePath.toUtf8().constData(), 1));
    EXPECT_FALSE(host.m_preview.ShowFilePage(nullptr, 1));
    EXPECT_FALSE(host.m_preview.HasThumbnail());
    EXPECT_FALSE(host.m_preview.ShowFilePage("/no/such/file.tif", 1));
}

TEST(PreviewWnd, TheInvertedPreviewDrawsTheNegativeAndTheFrameIsOutlined)
{
    PreviewHost host;
    test::ImagePtr page = PageWithSetRect(300, 400, CRect(0, 0, 100, 100));
    ASSERT_EQ(host.m_preview.SetImage(page.get()), 1);
    host.m_preview.m_bInverted = true;
    QImage shot = host.Render();
    SaveShotIfAsked(shot, "preview-inverted");
    EXPECT_EQ(qGray(shot.pixel(50, 50)), 255);
    EXPECT_EQ(qGray(shot.pixel(200, 300)), 0);

    host.m_preview.m_bInverted = false;
    host.m_preview.m_rcFrame = CRect(150, 200, 250, 300);
    shot = host.Render();
    SaveShotIfAsked(shot, "preview-frame");
    const QRgb edge = shot.pixel(200, 200);
    EXPECT_EQ(qRed(edge), 0);
    EXPECT_EQ(qGreen(edge), 0);
    EXPECT_EQ(qBlue(edge), 125);
    EXPECT_EQ(shot.pixel(250, 250), edge);
    EXPECT_EQ(qGray(shot.pixel(200, 250)), 255) << "inside the frame";
}

// A page with a mixed block (every other pixel set) between x 64 and 192
// in rows 100 to 299, and optionally a run of mixed rows from row 50.
test::ImagePtr PageWithMixedRows(int nRunRows)
{
    test::ImagePtr page = PageWithSetRect(256, 512, CRect(64, 100, 192, 300), true);
    for (int y = 50; y < 50 + nRunRows; ++y)
        for (int x = 64; x < 192; x += 2)
            SetBilevelPixel(GetImageRow(page.get(), y), x, true);
    return page;
}

bool ContentOf(const DibImage* pPage, CRect* pRect, PreviewHost& host)
{
    CGear gear;
    EXPECT_EQ(gear.SetImage(pPage), 0);
    EXPECT_TRUE(host.m_preview.SetGear(gear, true));
    return host.m_preview.FindContentRect(pRect);
}

TEST(PreviewWnd, ThePrintedAreaNeedsSevenMixedRowsForAnEdge)
{
    PreviewHost host;
    // 512 rows reduce by 2 into 400; the margin is min(256, 512) / 32 = 8.
    // Each search takes the 7th mixed row from either end of a run and the
    // left edges of the outer mixed bands; the second search, inside the
    // first one's result, moves top and bottom by six rows once more.
    struct Case {
        const char* pszName;
        int nRunRows;
        CRect expected;   // in page pixels, before the margin
    };
    const Case cases[] = {
        {"the block alone", 0, CRect(64, 112, 184, 287)},
        {"six mixed rows above it make no edge", 6, CRect(64, 112, 184, 287)},
        {"seven make the first search's top edge", 7, CRect(64, 106, 184, 287)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        test::ImagePtr page = PageWithMixedRows(c.nRunRows);
        CRect rect;
        ASSERT_TRUE(ContentOf(page.get(), &rect, host));
        ASSERT_EQ(host.m_preview.GetReduction(), 2);
        const CRect& e = c.expected;
        EXPECT_EQ(rect, CRect((e.left - 8) / 2, (e.top - 8) / 2, (e.right + 8) / 2, (e.bottom + 8) / 2));
    }

    // Six mixed rows alone, a blank page and a page all set have no
    // printed area.
    CRect rect(5, 5, 9, 9);
    test::ImagePtr six = PageWithSetRect(256, 512, CRect(64, 100, 192, 106), true);
    EXPECT_FALSE(ContentOf(six.get(), &rect, host));
    EXPECT_TRUE(rect.IsRectEmpty());
    test::ImagePtr blank = PageWithSetRect(256, 512, CRect());
    EXPECT_FALSE(ContentOf(blank.get(), &rect, host));
    test::ImagePtr full = PageWithSetRect(256, 512, CRect(0, 0, 256, 512));
    EXPECT_FALSE(ContentOf(full.get(), &rect, host));

    // Without an own page nothing is found and the rectangle stays.
    CPreviewWnd fresh;
    CRect untouched(1, 2, 3, 4);
    EXPECT_FALSE(fresh.FindContentRect(&untouched));
    EXPECT_EQ(untouched, CRect(1, 2, 3, 4));
}

} // namespace
} // namespace tv
