#include "Recognition/ocr/TVPix.h"

#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "../ImageToolkit/ToolkitTestImages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tv {

TEST(TVPix, LoadsATiffPageByIndexOrTheFirstImageAndStaysEmptyOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::ImagePtr narrow = test::MakeImage(IMAGE_BILEVEL, 16, 10);
    const test::ImagePtr wide = test::MakeImage(IMAGE_BILEVEL, 40, 12);
    const DibImage* pages[] = {narrow.get(), wide.get()};
    const std::string path = dir.filePath("two.tif").toStdString();
    ASSERT_EQ(SaveImages(path.c_str(), pages, 2, 40), 0);

    TVPix pix;
    pix.LoadTiff(path.c_str(), 1);
    ASSERT_TRUE(pix.HasImage());
    EXPECT_EQ(GetImageWidth(pix.GetImage()), 40);
    pix.LoadTiff(path.c_str());
    ASSERT_TRUE(pix.HasImage());
    EXPECT_EQ(GetImageWidth(pix.GetImage()), 16);

    for (const int nPage : {2, 7}) {
        pix.LoadTiff(path.c_str(), nPage);
        EXPECT_FALSE(pix.HasImage()) << nPage;
    }
    pix.LoadTiff(path.c_str(), 0);
    pix.LoadTiff(dir.filePath("missing.tif").toUtf8().constData(), 0);
    EXPECT_FALSE(pix.HasImage());
}

} // namespace tv
