#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"

#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Score/Part.h"
#include "ToolkitTestImages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {
namespace {

// The decoder installed for the test's lifetime, as the program installs it.
class InstalledDecoder : public testing::Test {
protected:
    InstalledDecoder() { SetPageImageDecoder(&m_decoder); }
    ~InstalledDecoder() override { SetPageImageDecoder(nullptr); }

    std::string PathOf(const char* pszName) const { return m_dir.filePath(pszName).toStdString(); }
    // Saves the pages into the file; the save type chooses TIFF or BMP.
    void Save(const std::string& path, std::initializer_list<const DibImage*> pages, int nType = 1)
    {
        ASSERT_EQ(SaveImages(path.c_str(), std::data(pages), int(pages.size()), nType), 0);
    }

    QTemporaryDir m_dir;
    CToolkitPageDecoder m_decoder;
};

// The entry's 1-bit rows as text, top row first ('#' a set bit).
std::vector<std::string> RowsOf(const tagPageImage& image)
{
    const PageImageBitmap& bitmap = image.bitmap;
    const size_t nStride = bitmap.bits.size() / size_t(bitmap.height);
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        const BYTE* pRow = bitmap.bits.data() + nStride * size_t(bitmap.height - 1 - y);
        std::string text;
        for (int x = 0; x < bitmap.width; ++x)
            text += GetBilevelPixel(pRow, x) ? '#' : '.';
        rows.push_back(text);
    }
    return rows;
}

// An 8-bit page of the kind whose '#' pixels take the ink value and the
// others the paper value in every sample.
test::ImagePtr PageOf(int nKind, const std::vector<std::string>& rows, BYTE ink, BYTE paper)
{
    const int nSamples = nKind == IMAGE_RGB ? 3 : 1;
    test::ImagePtr image = test::MakeImage(nKind, int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            for (int s = 0; s < nSamples; ++s)
                GetImageRow(image.get(), y)[x * nSamples + s] = rows[y][x] == '#' ? ink : paper;
    return image;
}

TEST_F(InstalledDecoder, LoadsAPageOfAMultiPageTIFF)
{
    test::ImagePtr pages[] = {
        test::ImageFromText(IMAGE_BILEVEL, {"#...", "...."}),
        test::ImageFromText(IMAGE_BILEVEL, {".#..", "..#.", "...#"}),
        test::ImageFromText(IMAGE_BILEVEL, {"...."}),
    };
    SetXResolution(pages[1].get(), 400);
    SetYResolution(pages[1].get(), 400);
    const std::string path = PathOf("three.tif");
    Save(path, {pages[0].get(), pages[1].get(), pages[2].get()}, 4);

    tagPageImage image(path, 1);
    ASSERT_TRUE(image.Load(CString(), CString()));
    EXPECT_EQ(image.pageCount, 3);
    EXPECT_EQ(image.resolution, 400);
    EXPECT_EQ(RowsOf(image), (std::vector<std::string>{".#..", "..#.", "...#"}));

    int nCount = 0;
    double dResolution = 0;
    PageImageBitmap bitmap;
    EXPECT_FALSE(m_decoder.DecodePage(CString(path.c_str()), 3, nCount, dResolution, bitmap));
    EXPECT_EQ(nCount, 3);
    nCount = -7;
    EXPECT_FALSE(m_decoder.DecodePage(CString(PathOf("none.tif").c_str()), 0, nCount, dResolution, bitmap));
    EXPECT_EQ(nCount, -7);
}

TEST_F(InstalledDecoder, PagesBecomeOneBitWithTheInkSet)
{
    const std::vector<std::string> rows = {"#...#...", "..##....", "........"};
    const std::vector<std::string> none(3, "........");
    // Mostly dark: the few light pixels are the minority, so they are ink.
    const std::vector<std::string> dark = {"########", "###.####", "########"};
    const struct {
        const char* pszName;
        test::ImagePtr page;
        int nType;
        std::vector<std::string> expected;
    } cases[] = {
        {"1-bit, as it is", test::ImageFromText(IMAGE_BILEVEL, rows), 1, rows},
        // Light grey ink on white: the page's own threshold finds it.
        {"grey", PageOf(IMAGE_GREY, rows, 150, 250), 1, rows},
        // The same in colour is cut at 128, where it is all paper.
        {"colour at the middle grey", PageOf(IMAGE_RGB, rows, 150, 250), SAVE_TYPE_BMP, none},
        {"dark colour ink", PageOf(IMAGE_RGB, rows, 40, 250), SAVE_TYPE_BMP, rows},
        {"mostly dark grey", PageOf(IMAGE_GREY, dark, 0, 255), 1, {"........", "...#....", "........"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string path = PathOf(c.nType == SAVE_TYPE_BMP ? "page.bmp" : "page.tif");
        Save(path, {c.page.get()}, c.nType);
        tagPageImage image(path, 0);
        ASSERT_TRUE(image.Load(CString(), CString()));
        EXPECT_EQ(RowsOf(image), c.expected);
    }
}

TEST_F(InstalledDecoder, MovedAndRenamedImagesAreFound)
{
    test::ImagePtr page = test::ImageFromText(IMAGE_BILEVEL, {"#.#.", ".#.#"});
    const std::string documentPath = PathOf("song.zuz");
    const CString strFolder(m_dir.path());
    Save(PathOf("scan.tif"), {page.get(), page.get()});
    Save(PathOf("song.TIFF"), {page.get()});

    CPart part(1);
    // Gone from where it was scanned, found beside the document.
    EXPECT_TRUE(part.SetPageImage(0, "/no/such/folder/scan.tif", 1, strFolder, CString(documentPath.c_str())));
    EXPECT_EQ(part.GetPageImage(0)->path, PathOf("scan.tif"));
    // Renamed after the document, with an upper-case extension.
    EXPECT_TRUE(part.SetPageImage(1, "/no/such/folder/old.tif", 0, strFolder, CString(documentPath.c_str())));
    EXPECT_EQ(part.GetPageImage(1)->path, PathOf("song.TIFF"));
    // A page index equal to the page count fails but keeps the count.
    EXPECT_FALSE(part.SetPageImage(2, PathOf("scan.tif").c_str(), 2, CString(), CString()));
    EXPECT_FALSE(part.GetPageImage(2)->loaded);
    EXPECT_EQ(part.GetPageImage(2)->pageCount, 2);
}

TEST_F(InstalledDecoder, PageBitmapSizeFollowsTheResolution)
{
    const SIZE letter{UNITS_PER_INCH * 17 / 2, UNITS_PER_INCH * 11};
    test::ImagePtr scanned = test::MakeImage(IMAGE_BILEVEL, 100, 50);
    SetXResolution(scanned.get(), 300);
    SetYResolution(scanned.get(), 300);
    test::ImagePtr unknown = test::MakeImage(IMAGE_BILEVEL, 100, 50);
    SetXPelsPerMeter(unknown.get(), 0);
    SetYPelsPerMeter(unknown.get(), 0);
    Save(PathOf("scan.tif"), {scanned.get(), scanned.get(), scanned.get()});
    // A BMP may say nothing of its resolution.
    Save(PathOf("unknown.bmp"), {unknown.get()}, SAVE_TYPE_BMP);

    CPart part(1);
    ASSERT_TRUE(part.SetPageImage(0, PathOf("scan.tif").c_str(), 2, CString(), CString()));
    ASSERT_TRUE(part.SetPageImage(1, PathOf("unknown.bmp").c_str(), 0, CString(), CString()));
    EXPECT_EQ(part.GetPageImage(0)->pageCount, 3);
    EXPECT_EQ(part.GetPageImage(1)->resolution, 0.0);
    for (int nIndex : {0, 1}) {
        SCOPED_TRACE(nIndex);
        // 30.48 units a pixel: 100 x 50 pixels at zoom 10 are 304.8 x 152.4.
        CString strMessage;
        std::unique_ptr<CBitmap> pBitmap = part.MakePageBitmap(nIndex, 10, letter.cx, letter.cy, strMessage);
        ASSERT_NE(pBitmap, nullptr);
        EXPECT_EQ(pBitmap->GetSize(), CSize(304, 152));
    }
}

} // namespace
} // namespace tv
