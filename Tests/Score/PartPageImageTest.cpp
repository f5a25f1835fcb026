/*
 * Exercises the page images that a part keeps in numbered slots: setting and loading them, finding
 * moved or missing files, scaling, drawing and listing them. The image files are short texts in a
 * temporary folder, and a fake decoder turns them into tiny bitmaps. The decoder registers itself
 * through SetPageImageDecoder, so the parts reach it without being handed it, and it logs each
 * path it is asked for, which shows the tests whether a file was tried. Searches below the home
 * folder are confined to the temporary folder by changing HOME while a scope object lives.
 */
#include "Score/PageImage.h"

#include "Layout/LayoutTestScore.h"
#include "Layout/RecordingPaintContext.h"
#include "../Mac/MacMFC/Controls/FormWindow.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Part.h"
#include "Score/ScorePage.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// Stands in for the image toolkit: a file holding "pages N" has N pages,
// each 8 x 2 pixels at 150 dpi in rows of 4 bytes; any other content is not
// an image.
class FakeDecoder : public IPageImageDecoder {
public:
    // Registers the object for the whole process, and the destructor takes it out again so that no
    // pointer to a dead decoder stays behind. Copying is deleted because the end of a copy would
    // unregister the original too.
    FakeDecoder() { SetPageImageDecoder(this); }
    ~FakeDecoder() override { SetPageImageDecoder(nullptr); }
    FakeDecoder(const FakeDecoder&) = delete;
    FakeDecoder& operator=(const FakeDecoder&) = delete;

    // The page count is written before the page is checked against it, so a request past the last
    // page fails but still reports the count. Resolution and bitmap are touched on success only.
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
        // Skips the six characters of "pages ". Text that is no number gives 0, and then every
        // page index is out of range.
        nPageCount = content.mid(6).toInt();
        if (nPage < 0 || nPage >= nPageCount)
            return false;
        dResolution = 150.0;
        bitmap.width = 8;
        bitmap.height = 2;
        // Two rows of four bytes. The first byte carries the page index, so a test can tell from
        // the bits which page was decoded: page 1 starts with 1, page 0 with 0.
        bitmap.bits = {BYTE(nPage), 0, 0, 0, 0xFF, 0, 0, 0};
        return true;
    }

    std::vector<std::string> decoded;   // the paths given, in order
};

// Each test gets a fixture of its own, and with it an empty folder and a decoder whose log starts
// empty. The folder is deleted with the fixture.
class PartPageImages : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Makes the file (and its folders) under the temporary folder.
    CString MakeFile(const QString& relative, const QByteArray& content = "pages 2")
    {
        const QString path = m_dir.filePath(relative);
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. The file is closed when the function returns, so its content is complete before
        // a part loads it.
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
    // Setting slot 2 of an empty part makes the list three long, with slots 0 and 1 empty.
    EXPECT_TRUE(part.SetPageImage(2, strImage, 1, CString(), CString()));
    ASSERT_EQ(part.GetPageImageCount(), 3);
    CString strPath("unchanged");
    int nPage = -5;
    // An index below the range, the two empty slots and the index just past the end all get the
    // same answer.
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
    EXPECT_EQ(pImage->bitmap.bits, (std::vector<BYTE>{1, 0, 0, 0, 0xFF, 0, 0, 0}));
    // The empty slots 0 and 1 do not count as images still to be loaded.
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
    // The decoder stopped before it set a resolution, so the entry shows 300 and not the decoder's
    // 150.
    EXPECT_EQ(part.GetPageImage(0)->resolution, 300.0);
    EXPECT_FALSE(part.AllPageImagesLoaded());

    EXPECT_FALSE(part.SetPageImage(1, strNotImage, 0, CString(), CString()));
    // A file that is no image never yields a count, so the entry has -1 here, against 2 for the
    // page out of range above.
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
    // The folder old/place is never created, so the stored path cannot load and only the file
    // beside the document can.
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

// Both decoys hold "pages 2" and would decode if they were tried. Song.txt has the right base name
// but no image extension, and Song2.tif has the extension but only begins with the document's
// name. The entry keeps its stored path.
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

// Points HOME at another folder and puts the old value back in the destructor, which also runs
// when an ASSERT leaves the test early.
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
    // The stored name is scan.tif, so this file matches by base name only. The scan.tif in home/a
    // has the exact name but does not decode, and the search must go on past it.
    const CString strGood = MakeFile("home/b/c/scan.png");
    HomeScope home(m_dir.filePath("home"));

    CPart part(1);
    // This call fails, because the folder "gone" does not exist, but it leaves an unloaded entry
    // with page 1 for the search to fill in. Slot 1 is skipped and stays empty.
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
    // The only file of that name is damaged, so the search finds a candidate but nothing that
    // loads.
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
    // This file would decode, so the failure below comes from the cancelled progress alone.
    MakeFile("home/scan.tif");
    HomeScope home(m_dir.filePath("home"));
    CPart part(1);
    part.SetPageImage(0, PathOf("gone/scan.tif"), 0, CString(), CString());
    CProgressInterface progress(CProgressInterface::Task{});
    progress.Cancel();
    EXPECT_FALSE(part.FindMissingPageImages(&progress));
    EXPECT_FALSE(part.GetPageImage(0)->loaded);
}

TEST(PageImageScale, UnitsPerPixelByResolution)
{
    // Letter: 8.5 x 11 inches.
    const SIZE letter{UNITS_PER_INCH * 17 / 2, UNITS_PER_INCH * 11};
    // An inch has 9144 units, so 300 dpi gives 9144 / 300 = 30.48 and 200 dpi gives 45.72. At 75
    // dpi the start is 121.92. The width could grow by 8.5 / 4 = 2.125 but the height only by 11 /
    // 5.333 = 2.0625, so the smaller factor holds and the scale is 251.46.
    const struct {
        const char* pszName;
        double dResolution;
        SIZE image;
        double dScale;
    } cases[] = {
        {"300 dpi, as scanned", 300.0, {2550, 3300}, 30.48},
        {"200 dpi is not stretched", 200.0, {100, 100}, 45.72},
        // 4 x 5.33 inches: the height reaches the page's first.
        {"75 dpi stretched to the page", 75.0, {300, 400}, 9144.0 / 75 * (11.0 / (400 / 75.0))},
        {"no resolution counts as 300 dpi", 0.0, {2550, 3300}, 30.48},
        {"a negative one too", -72.0, {2550, 3300}, 30.48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_DOUBLE_EQ(GetImageScale(letter, c.dResolution, c.image), c.dScale);
    }
    // The stretched image fills the page's height exactly.
    EXPECT_DOUBLE_EQ(400 * GetImageScale(letter, 75.0, SIZE{300, 400}), letter.cy);
}

TEST_F(PartPageImages, PageBitmapIsScaledOrGivesTheMissingImageMessage)
{
    const CString strImage = MakeFile("scan.tif", "pages 2");
    CPart part(1);
    ASSERT_TRUE(part.SetPageImage(0, strImage, 1, CString(), CString()));
    // The page index 4 is stored although the file is missing. The message further down counts
    // pages from 1 and so names page 5.
    EXPECT_FALSE(part.SetPageImage(2, PathOf("gone.tif"), 4, CString(), CString()));

    // 150 dpi is stretched: 8 x 2 pixels on a page of 8 x 11 inches fill
    // its width, 9144 units a pixel.
    const int nPageWidth = UNITS_PER_INCH * 8;
    const int nPageHeight = UNITS_PER_INCH * 11;
    CString strMessage;
    std::unique_ptr<CBitmap> pBitmap = part.MakePageBitmap(0, 0.5, nPageWidth, nPageHeight, strMessage);
    ASSERT_NE(pBitmap, nullptr);
    // The image is 8 x 9144 = 73152 units wide, and half of that is 36576. The expected 365 agrees
    // with a hundredth of it, 365.76, cut off and not rounded, and so does 91 for the height, from
    // 91.44.
    EXPECT_EQ(pBitmap->GetSize(), CSize(365, 91));
    EXPECT_TRUE(strMessage.IsEmpty());

    EXPECT_EQ(part.MakePageBitmap(2, 0.5, nPageWidth, nPageHeight, strMessage), nullptr);
    EXPECT_EQ(strMessage, "\n Image not found.\n\n File: " + PathOf("gone.tif") + "\n page: 5");
    // Cleared first, so that the check below shows that neither an empty slot nor an index past
    // the end leaves a message.
    strMessage.Empty();
    EXPECT_EQ(part.MakePageBitmap(1, 0.5, nPageWidth, nPageHeight, strMessage), nullptr) << "an empty slot";
    EXPECT_EQ(part.MakePageBitmap(7, 0.5, nPageWidth, nPageHeight, strMessage), nullptr);
    EXPECT_TRUE(strMessage.IsEmpty());

    PageBitmapCache cache(5);
    part.MakeBitmapCache(cache);
    // The cache is resized from five entries to the part's three slots, all null: no bitmap is
    // made until a paint asks for it.
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(std::ranges::all_of(cache, [](const auto& p) { return p == nullptr; }));
}

TEST_F(PartPageImages, ScoreAsksItsParts)
{
    const CString strImage = MakeFile("scan.tif", "pages 2");
    layouttest::LayoutTestScore fixture(1, {10000});
    fixture.AddPart(1, {10000}, 2);
    CScore& score = fixture.score;
    EXPECT_FALSE(score.HasPageImages());
    // True for a score without images, as there is none left unloaded.
    EXPECT_TRUE(score.AllPageImagesLoaded());

    // Pages count from 1 here.
    EXPECT_TRUE(score.SetPageImage(1, 0, strImage, 2));
    EXPECT_EQ(score.GetPart(1)->GetPageImage(0)->page, 1);
    EXPECT_TRUE(score.HasPageImages());
    EXPECT_TRUE(score.AllPageImagesLoaded());
    // Page 3 becomes index 2, which equals the file's page count. The call fails but leaves an
    // unloaded entry in the first part, so the score no longer counts as fully loaded.
    EXPECT_FALSE(score.SetPageImage(0, 0, strImage, 3));
    EXPECT_FALSE(score.AllPageImagesLoaded());
    EXPECT_FALSE(score.SetPageImage(2, 0, strImage, 1)) << "no such part";

    std::vector<tagPartPageList> lists;
    score.MakeBitmapCaches(lists);
    ASSERT_EQ(lists.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lists[static_cast<size_t>(i)].pPart, score.GetPart(i));
        EXPECT_EQ(lists[static_cast<size_t>(i)].bitmaps.size(), 1u);
    }
}

TEST_F(PartPageImages, PagesAreDrawnWithTheirImagesBehind)
{
    const CString strImage = MakeFile("scan.tif", "pages 1");
    layouttest::LayoutTestScore fixture(1, {30000, 30000});
    fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, layouttest::PageRecord(30000, fixture.LineHeight()));
    fixture.Paginate();
    CPart& part = *fixture.pPart;
    ASSERT_EQ(part.GetLayoutPageCount(), 2);
    ASSERT_TRUE(part.SetPageImage(0, strImage, 0, CString(), CString()));

    layouttest::CRecordingPaintContext context;
    context.SetZoom(1);
    PageBitmapCache cache;
    part.DrawPageImages(context, nullptr, cache);
    // The page without an image gets its frame only.
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"DrawPageFrame 1", "DrawPageImage", "DrawPageFrame 1"}));
    // The cache was passed in empty, and the paint gave it one entry for the part's one slot. The
    // second page has no slot.
    ASSERT_EQ(cache.size(), 1u);
    ASSERT_NE(cache[0], nullptr);
    CBitmap* pMade = cache[0].get();

    // The bitmap is kept for the next paint.
    context.calls.clear();
    part.DrawPageImages(context, nullptr, cache);
    EXPECT_EQ(cache[0].get(), pMade);

    // The score draws every part's pages with its list, with their images
    // or without; a list made for another part draws nothing.
    context.calls.clear();
    std::vector<tagPartPageList> lists;
    fixture.score.DrawPageImages(context, nullptr, lists);
    EXPECT_TRUE(context.calls.empty()) << "no list";
    fixture.score.MakeBitmapCaches(lists);
    // A list is matched by its part pointer, so clearing it makes the list foreign to the part.
    // The next MakeBitmapCaches call sets the pointer again.
    lists[0].pPart = nullptr;
    fixture.score.DrawPageImages(context, nullptr, lists);
    EXPECT_TRUE(context.calls.empty()) << "a list of another part";
    fixture.score.MakeBitmapCaches(lists);
    fixture.score.DrawPageImages(context, nullptr, lists);
    EXPECT_EQ(context.calls.size(), 3u);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].bitmaps.at(0), nullptr);
    context.calls.clear();
    fixture.score.DrawPages(context, nullptr, nullptr);
    const std::vector<std::string> scoreCalls = context.calls;
    EXPECT_FALSE(scoreCalls.empty());
    context.calls.clear();
    part.DrawPages(context, nullptr, nullptr);
    EXPECT_EQ(scoreCalls, context.calls);

    // A clip that meets no page draws nothing.
    context.calls.clear();
    const RECT far{-500, -500, -400, -400};
    part.DrawPageImages(context, &far, cache);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(PartPageImages, ListHasARowPerSlotThenPerPageWithoutImage)
{
    const CString strImage = MakeFile("scan.tif", "pages 3");
    layouttest::LayoutTestScore fixture(1, {30000, 30000, 30000});
    fixture.Pages().SetDefault(PAGE_ROLE_REGULAR, layouttest::PageRecord(30000, fixture.LineHeight()));
    fixture.Paginate();
    CPart& part = *fixture.pPart;
    ASSERT_EQ(part.GetLayoutPageCount(), 3);
    ASSERT_TRUE(part.SetPageImage(1, strImage, 2, CString(), CString()));

    FormWindow form;
    // The table is registered under id 500, and SubclassDlgItem then binds the list control to it
    // by that id. The registration has to come first.
    auto* pTable = new QTableWidget(&form.widget);
    pTable->setColumnCount(5);
    RegisterDialogItem(pTable, 500);
    CListCtrl list;
    list.SubclassDlgItem(500, &form.wnd);
    part.ListPageImages(&list, 4);

    // Slot 0 is empty, slot 1 holds the image and the third layout page has no slot, which makes
    // three rows.
    ASSERT_EQ(list.GetItemCount(), 3);
    const auto row = [&list](int nRow) {
        std::vector<std::string> texts;
        for (int nColumn = 0; nColumn < 5; ++nColumn) {
            char szText[256] = {};
            list.GetItemText(nRow, nColumn, szText, sizeof szText);
            texts.emplace_back(szText);
        }
        return texts;
    };
    EXPECT_EQ(row(0), (std::vector<std::string>{"", "0", "0", "0", "0"})) << "an empty slot";
    EXPECT_EQ(row(1), (std::vector<std::string>{strImage.ToStdString(), "3", "3", "4", "1"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"", "", "", "", ""})) << "a page beyond the slots";
}

} // namespace
} // namespace tv
