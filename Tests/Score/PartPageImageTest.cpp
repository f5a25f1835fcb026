#include "Score/PageImage.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Part.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// Stands in for the image toolkit: a file holding "pages N" has N pages,
// each 8 x 2 pixels at 150 dpi; any other content is not an image.
class FakeDecoder : public IPageImageDecoder {
public:
    FakeDecoder() { SetPageImageDecoder(this); }
    ~FakeDecoder() override { SetPageImageDecoder(nullptr); }
    FakeDecoder(const FakeDecoder&) = delete;
    FakeDecoder& operator=(const FakeDecoder&) = delete;

    bool DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                    PageImageBitmap& bitmap) override
    {
        decoded.push_back(strPath.ToStdString());
        QFile file(strPath.ToQString());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = file.readAll().trimmed();
        if (!content.startsWith("pages "))
            return false;
        nPageCount = content.mid(6).toInt();
        if (nPage < 0 || nPage >= nPageCount)
            return false;
        dResolution = 150.0;
        bitmap.width = 8;
        bitmap.height = 2;
        bitmap.bits = {BYTE(nPage), 0xFF};
        return true;
    }

    std::vector<std::string> decoded;   // the paths given, in order
};

class PartPageImages : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Makes the file (and its folders) under the temporary folder.
    CString MakeFile(const QString& relative, const QByteArray& content = "pages 2")
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return CString(path);
    }
    CString PathOf(const QString& relative) const { return CString(m_dir.filePath(relative)); }

    QTemporaryDir m_dir;
    FakeDecoder m_decoder;
};

TEST_F(PartPageImages, SlotsKeepTheirIndicesAndEmptySlotsStayEmpty)
{
    const CString strImage = MakeFile("scan.tif", "pages 3");
    CPart part(1);
    EXPECT_EQ(part.GetPageImageCount(), 0);
    EXPECT_TRUE(part.SetPageImage(2, strImage, 1, CString(), CString()));
    ASSERT_EQ(part.GetPageImageCount(), 3);
    CString strPath("unchanged");
    int nPage = -5;
    for (int i : {-1, 0, 1, 3}) {
        EXPECT_FALSE(part.GetPageImageInfo(i, strPath, nPage)) << i;
        EXPECT_EQ(part.GetPageImage(i), nullptr) << i;
    }
    ASSERT_TRUE(part.GetPageImageInfo(2, strPath, nPage));
    EXPECT_EQ(strPath, strImage);
    EXPECT_EQ(nPage, 1);

    const tagPageImage* pImage = part.GetPageImage(2);
    ASSERT_NE(pImage, nullptr);
    EXPECT_TRUE(pImage->loaded);
    EXPECT_EQ(pImage->pageCount, 3);
    EXPECT_EQ(pImage->resolution, 150.0);
    EXPECT_EQ(pImage->bitmap.width, 8);
    EXPECT_EQ(pImage->bitmap.bits, (std::vector<BYTE>{1, 0xFF}));
    EXPECT_TRUE(part.AllPageImagesLoaded());

    // A slot below the end is set without moving the others.
    EXPECT_TRUE(part.SetPageImage(0, strImage, 0, CString(), CString()));
    EXPECT_EQ(part.GetPageImageCount(), 3);
    EXPECT_EQ(part.GetPageImage(1), nullptr);
    EXPECT_EQ(part.GetPageImage(2)->page, 1);

    // An empty path empties the slot but keeps the list's length.
    EXPECT_TRUE(part.SetPageImage(2, CString(), 0, CString(), CString()));
    EXPECT_EQ(part.GetPageImageCount(), 3);
    EXPECT_EQ(part.GetPageImage(2), nullptr);
    EXPECT_FALSE(part.SetPageImage(-1, strImage, 0, CString(), CString()));
    EXPECT_EQ(part.GetPageImageCount(), 3);
}

TEST_F(PartPageImages, FailedLoadsKeepTheEntryUnloaded)
{
    const CString strImage = MakeFile("two.tif", "pages 2");
    const CString strNotImage = MakeFile("text.tif", "hello");
    CPart part(1);

    // The page index equal to the page count fails but records the count.
    EXPECT_FALSE(part.SetPageImage(0, strImage, 2, CString(), CString()));
    ASSERT_NE(part.GetPageImage(0), nullptr);
    EXPECT_FALSE(part.GetPageImage(0)->loaded);
    EXPECT_EQ(part.GetPageImage(0)->pageCount, 2);
    EXPECT_EQ(part.GetPageImage(0)->resolution, 300.0);
    EXPECT_FALSE(part.AllPageImagesLoaded());

    EXPECT_FALSE(part.SetPageImage(1, strNotImage, 0, CString(), CString()));
    EXPECT_EQ(part.GetPageImage(1)->pageCount, -1);

    const CString strMissing = PathOf("gone/none.tif");
    EXPECT_FALSE(part.SetPageImage(2, strMissing, 0, CString(), CString()));
    EXPECT_EQ(CString(part.GetPageImage(2)->path), strMissing);
    EXPECT_EQ(m_decoder.decoded.size(), 2u);   // a missing file is not decoded

    // Without a decoder nothing loads, though the file is there.
    SetPageImageDecoder(nullptr);
    EXPECT_FALSE(part.SetPageImage(3, strImage, 0, CString(), CString()));
    EXPECT_FALSE(part.GetPageImage(3)->loaded);
    SetPageImageDecoder(&m_decoder);
}

TEST_F(PartPageImages, MovedImageIsFoundBesideTheDocument)
{
    const CString strDocument = MakeFile("doc/Song.zuz", "not an image");
    const CString strFolder = PathOf("doc");
    CPart part(1);

    // Same file name in the document's folder.
    const CString strBeside = MakeFile("doc/scan1.tif");
    EXPECT_TRUE(part.SetPageImage(0, PathOf("old/place/scan1.tif"), 1, strFolder, strDocument));
    EXPECT_EQ(CString(part.GetPageImage(0)->path), strBeside);
    EXPECT_EQ(m_decoder.decoded.back(), strBeside.ToStdString());

    // An image renamed after the document, with an upper-case extension.
    const CString strRenamed = MakeFile("doc/Song.TIFF");
    EXPECT_TRUE(part.SetPageImage(1, PathOf("old/place/other.tif"), 0, strFolder, strDocument));
    EXPECT_EQ(CString(part.GetPageImage(1)->path), strRenamed);

    // Without the document's folder only the stored path is tried.
    const CString strStored = PathOf("old/place/scan1.tif");
    EXPECT_FALSE(part.SetPageImage(2, strStored, 0, CString(), strDocument));
    EXPECT_EQ(CString(part.GetPageImage(2)->path), strStored);
}

TEST_F(PartPageImages, RenamedImageNeedsAnImageExtension)
{
    const CString strDocument = MakeFile("doc/Song.zuz", "not an image");
    MakeFile("doc/Song.txt");
    MakeFile("doc/Song2.tif");
    CPart part(1);
    const CString strStored = PathOf("old/other.tif");
    EXPECT_FALSE(part.SetPageImage(0, strStored, 0, PathOf("doc"), strDocument));
    EXPECT_EQ(CString(part.GetPageImage(0)->path), strStored);
    EXPECT_EQ(part.GetPageImage(0)->pageCount, -1);
}

class HomeScope {
public:
    explicit HomeScope(const QString& home) : m_previous(qgetenv("HOME")) { qputenv("HOME", home.toUtf8()); }
    ~HomeScope() { qputenv("HOME", m_previous); }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

private:
    QByteArray m_previous;
};

TEST_F(PartPageImages, MissingImagesAreSearchedBelowTheHomeFolder)
{
    const CString strLoaded = MakeFile("elsewhere/kept.tif");
    MakeFile("home/a/kept.bmp");   // must not replace a loaded image
    MakeFile("home/a/scan.tif", "damaged");
    const CString strGood = MakeFile("home/b/c/scan.png");
    HomeScope home(m_dir.filePath("home"));

    CPart part(1);
    part.SetPageImage(0, PathOf("gone/scan.tif"), 1, CString(), CString());
    part.SetPageImage(2, strLoaded, 0, CString(), CString());
    EXPECT_FALSE(part.AllPageImagesLoaded());

    EXPECT_TRUE(part.FindMissingPageImages(nullptr));
    EXPECT_EQ(CString(part.GetPageImage(0)->path), strGood);
    EXPECT_EQ(part.GetPageImage(0)->page, 1);
    EXPECT_EQ(CString(part.GetPageImage(2)->path), strLoaded);
    EXPECT_EQ(part.GetPageImage(1), nullptr);
    EXPECT_EQ(part.GetPageImageCount(), 3);
}

TEST_F(PartPageImages, ImageNotFoundKeepsItsPath)
{
    MakeFile("home/x/lost.tif", "damaged");
    HomeScope home(m_dir.filePath("home"));
    CPart part(1);
    const CString strStored = PathOf("gone/lost.tif");
    part.SetPageImage(0, strStored, 0, CString(), CString());
    EXPECT_FALSE(part.FindMissingPageImages(nullptr));
    EXPECT_EQ(CString(part.GetPageImage(0)->path), strStored);
    EXPECT_FALSE(part.GetPageImage(0)->loaded);
}

TEST_F(PartPageImages, CancelledSearchStops)
{
    MakeFile("home/scan.tif");
    HomeScope home(m_dir.filePath("home"));
    CPart part(1);
    part.SetPageImage(0, PathOf("gone/scan.tif"), 0, CString(), CString());
    CProgressInterface progress(CProgressInterface::Task{});
    progress.Cancel();
    EXPECT_FALSE(part.FindMissingPageImages(&progress));
    EXPECT_FALSE(part.GetPageImage(0)->loaded);
}

} // namespace
} // namespace tv
