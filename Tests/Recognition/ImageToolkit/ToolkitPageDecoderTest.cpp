#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"

#include "Recognition/ImageToolkit/ImageFiles.h"

#include "ToolkitTestImages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(ToolkitPageDecoder, LoadsAPageOfAMultiPageTIFF)
{
    QTemporaryDir dir;
    test::ImagePtr pages[] = {
        test::ImageFromText(IMAGE_BILEVEL, {"#...", "...."}),
        test::ImageFromText(IMAGE_BILEVEL, {".#..", "..#.", "...#"}),
        test::ImageFromText(IMAGE_BILEVEL, {"...."}),
    };
    SetXResolution(pages[1].get(), 400);
    SetYResolution(pages[1].get(), 400);
    const DibImage* images[] = {pages[0].get(), pages[1].get(), pages[2].get()};
    const std::string path = dir.filePath("three.tif").toStdString();
    ASSERT_EQ(SaveImages(path.c_str(), images, 3, 4), 0);

    CToolkitPageDecoder decoder;
    SetPageImageDecoder(&decoder);
    tagPageImage image(path, 1);
    const bool bLoaded = image.Load(CString(), CString());
    SetPageImageDecoder(nullptr);
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(image.pageCount, 3);
    EXPECT_EQ(image.resolution, 400);
    EXPECT_EQ(image.bitmap.width, 4);
    ASSERT_EQ(image.bitmap.height, 3);
    // Bottom row first, ink set; the bits past the width are no pixels.
    EXPECT_EQ(image.bitmap.bits.at(0) & 0xF0, 0x10);
    EXPECT_EQ(image.bitmap.bits.at(8) & 0xF0, 0x40);

    int nCount = 0;
    double dResolution = 0;
    PageImageBitmap bitmap;
    EXPECT_FALSE(decoder.DecodePage(CString(path.c_str()), 3, nCount, dResolution, bitmap));
    EXPECT_EQ(nCount, 3);
    nCount = -7;
    EXPECT_FALSE(decoder.DecodePage(CString(dir.filePath("none.tif").toUtf8().constData()), 0, nCount, dResolution, bitmap));
    EXPECT_EQ(nCount, -7);
}

} // namespace
} // namespace tv
