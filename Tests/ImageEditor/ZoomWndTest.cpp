/*
 * Checks the zoom window in three areas: where it is placed, what its mode word holds, and which
 * image and scaled bitmap it keeps. Showing the window reads mode and place from the profile and
 * hiding it writes them, so the fixture clears those entries around every test that uses it. The
 * mode packs the zoom into its low byte and the view into bits 8 to 15. Image tests write a
 * two-page scan into a temporary folder, give path and page to SetImage, and then ask for a bitmap
 * at a zoom, which is built on demand and kept.
 */
#include "ImageEditor/ZoomWnd.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Resources/ResourceIds.h"

#include "../Recognition/ImageToolkit/ToolkitTestImages.h"

#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// The window's profile entries are cleared before and after.
class ZoomWndTest : public testing::Test {
protected:
    // Profile entries outlast the process. Clearing on entry removes what an interrupted run left,
    // and clearing on exit keeps this test's window place from reaching the next one.
    ZoomWndTest() { ClearZoomWndProfile(); }
    ~ZoomWndTest() override { ClearZoomWndProfile(); }

    static void ClearZoomWndProfile()
    {
        QSettings settings("Halvorn", "Tonvia 64");
        settings.remove("Settings/ZoomWndRect");
        settings.remove("Settings/ZoomWndFlags");
    }

    // A two-page TIFF file of 2000 x 3000 pixels; page 1 is inked in its
    // top-left quarter, page 2 is blank.
    std::string WriteScan()
    {
        // A function that returns a value cannot use the ASSERT macros, so failures here are
        // recorded and the path is returned all the same.
        EXPECT_TRUE(m_folder.isValid());
        const std::string strPath = m_folder.filePath("scan.tif").toStdString();
        test::ImagePtr inked = test::MakeImage(IMAGE_BILEVEL, 2000, 3000);
        for (int y = 0; y < 1500; ++y) {
            BYTE* pRow = GetImageRow(inked.get(), y);
            for (int x = 0; x < 1000; ++x)
                SetBilevelPixel(pRow, x, true);
        }
        CGear gear;
        EXPECT_EQ(gear.SetImage(inked.get()), 0);
        // The last argument counts pages from 0, while SetImage counts from 1: page 0 written here
        // is the one loaded as page 1.
        EXPECT_EQ(gear.WritePage(strPath.c_str(), 40, 0), 0);
        test::ImagePtr blank = test::MakeImage(IMAGE_BILEVEL, 2000, 3000);
        EXPECT_EQ(gear.SetImage(blank.get()), 0);
        EXPECT_EQ(gear.WritePage(strPath.c_str(), 40, 1), 0);
        return strPath;
    }

    // Each test gets its own fixture object and so its own folder, which is removed together with
    // it.
    QTemporaryDir m_folder;
};

TEST(ZoomWndPlacement, TheWindowKeepsToTheWorkArea)
{
    const CRect workArea(0, 0, 1920, 1040);
    // With nothing stored, a 256 by 256 window sits against the right edge, 100 below the top:
    // 1920 - 256 = 1664. A stored window keeps its size and is pulled in from the right and bottom
    // first, then from the left and top. For the oversized one, 500 - (2600 - 1920) = -180 is
    // raised to 0, so the top-left corner stays reachable.
    const struct {
        const char* pszCase;
        bool bStored;
        CRect stored;
        CRect placed;
    } cases[] = {
        {"nothing stored", false, CRect(), CRect(1664, 100, 1920, 356)},
        {"stored inside", true, CRect(100, 200, 400, 500), CRect(100, 200, 400, 500)},
        {"off the right", true, CRect(1800, 200, 2100, 500), CRect(1620, 200, 1920, 500)},
        {"off the bottom", true, CRect(100, 900, 400, 1200), CRect(100, 740, 400, 1040)},
        {"off the top left", true, CRect(-50, -20, 250, 280), CRect(0, 0, 300, 300)},
        {"larger than the area", true, CRect(500, 300, 2600, 1500), CRect(0, 0, 2100, 1200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        EXPECT_EQ(CZoomWnd::PlaceInWorkArea(workArea, c.bStored ? &c.stored : nullptr), c.placed);
    }
    // A work area that does not start at the origin.
    EXPECT_EQ(CZoomWnd::PlaceInWorkArea(CRect(100, 50, 1380, 1050), nullptr), CRect(1124, 150, 1380, 406));
}

TEST_F(ZoomWndTest, ShowingTakesModeAndPlaceFromTheProfileAndHidingStoresThem)
{
    CZoomWnd wnd;
    // Before the first show the mode is the constructor's own, with 2 in the low byte for 50 %.
    // The profile's 65796 is 0x10104, where 4 stands for 25 %.
    EXPECT_EQ(wnd.GetMode(), 0x10102u);
    EXPECT_EQ(wnd.GetZoomPercent(), 50);
    ASSERT_TRUE(wnd.CreateModeless());
    EXPECT_FALSE(wnd.IsVisible());
    wnd.Show(true);
    // The profile's default: 25 %, Image View, following the pointer.
    EXPECT_EQ(wnd.GetMode(), 65796u);
    EXPECT_EQ(wnd.GetZoomPercent(), 25);
    const CRect workArea = GetWorkArea();
    const QRect shown = wnd.m_hWnd->frameGeometry();
    // QRect::right() is the last column inside the rectangle, while the work area's right is one
    // past it, hence the + 1.
    EXPECT_EQ(shown.right() + 1, workArea.right);
    EXPECT_EQ(shown.top(), workArea.top + 100);

    wnd.m_hWnd->move(workArea.left + 20, workArea.top + 30);
    wnd.SelectZoomEntry(0);
    wnd.Show(false);
    // Called between hiding and showing; the show still ends with mode 0x10101, the 100 % chosen
    // before the window was hidden.
    wnd.SetContentWord(0);
    wnd.Show(true);
    EXPECT_EQ(wnd.m_hWnd->frameGeometry().topLeft(), QPoint(workArea.left + 20, workArea.top + 30));
    EXPECT_EQ(wnd.GetZoomPercent(), 100);
    EXPECT_EQ(wnd.GetMode(), 0x10101u);

    // A zoom chosen while the window is hidden stays for the show.
    wnd.Show(false);
    wnd.SelectZoomEntry(1);
    wnd.Show(true);
    EXPECT_EQ(wnd.GetZoomPercent(), 50);

    // Closed without a view to ask, the window hides and is no longer the
    // user's.
    wnd.SetShownByUser(true);
    wnd.m_hWnd->close();
    EXPECT_FALSE(wnd.IsVisible());
    EXPECT_FALSE(wnd.IsShownByUser());
}

TEST_F(ZoomWndTest, ZoomRowsAndViewBitsChangeOnlyTheirPartOfTheMode)
{
    CZoomWnd wnd;
    // Row n sets the value 1 << n in the low byte, so rows 0, 1 and 2 give 1, 2 and 4. The mask in
    // the loop confirms that the bits above that byte stay as they were.
    const struct {
        UINT nCommand;
        int nIndex;
        int nPercent;
    } rows[] = {{ID_SCAN_ZOOM_100, 0, 100}, {ID_SCAN_ZOOM_50, 1, 50}, {ID_SCAN_ZOOM_25, 2, 25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nCommand);
        EXPECT_EQ(CZoomWnd::ZoomIndexOfCommand(row.nCommand), row.nIndex);
        EXPECT_EQ(wnd.SetZoomByIndex(row.nIndex), row.nIndex);
        EXPECT_EQ(wnd.GetZoomPercent(), row.nPercent);
        EXPECT_NE(wnd.IsZoomChecked(row.nIndex), 0u);
        EXPECT_EQ(wnd.GetMode() & 0xFFFFFF00u, 0x10100u);
    }
    EXPECT_EQ(CZoomWnd::ZoomIndexOfCommand(ID_SCAN_VIEW_SHOW), -1);
    // Row 3 is accepted and returned but leaves the zoom alone, whereas row 4 is out of range and
    // gives -1.
    EXPECT_EQ(wnd.SetZoomByIndex(3), 3);
    EXPECT_EQ(wnd.GetZoomPercent(), 25) << "row 3 changes nothing";
    EXPECT_EQ(wnd.IsZoomChecked(3), 0u);
    EXPECT_EQ(wnd.SetZoomByIndex(4), -1);

    // The first argument names the bits to remove and the second those to add, so the view goes
    // from 1 to 2.
    wnd.SetViewMode(0x100, 0x200);
    EXPECT_EQ(wnd.GetViewMode(), 2u);
    // Both arguments are cut to bits 8 to 15. If the removal mask were applied whole, the zoom
    // value 4 in the low byte would be lost and the mode would read 0x10100.
    wnd.SetViewMode(0xFFFFFFFF, 0x10100);
    EXPECT_EQ(wnd.GetMode(), 0x10104u) << "only bits 8 to 15 change";
    EXPECT_EQ(wnd.GetFollowFlags(), 1u);
}

TEST_F(ZoomWndTest, AnImageLoadsOncePerPathAndPageAndItsScaledCopyOncePerZoom)
{
    const std::string strPath = WriteScan();
    CZoomWnd wnd;
    EXPECT_EQ(wnd.GetZoomBitmap(50), nullptr) << "no image, no bitmap";
    EXPECT_TRUE(wnd.SetImage(strPath.c_str(), 1));
    EXPECT_EQ(wnd.GetImageSize(), CSize(2000, 3000));
    // False can mean either a page already held or a failed load. The holder checked next tells
    // the two apart.
    EXPECT_FALSE(wnd.SetImage(strPath.c_str(), 1)) << "the same page is not loaded again";
    ASSERT_NE(wnd.GetImageHolder(), nullptr);

    const CBitmap* pBitmap = wnd.GetZoomBitmap(50);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(pBitmap->GetSize(), CSize(1000, 1500));
    EXPECT_EQ(wnd.GetCachedZoom(), 50);
    // A rebuilt pixmap could sit in the same CBitmap object, so an equal pointer proves little.
    // The pixmap's cache key changes when its contents are made again.
    const qint64 nKey = pBitmap->GetQPixmap()->cacheKey();
    EXPECT_EQ(wnd.GetZoomBitmap(50), pBitmap);
    EXPECT_EQ(pBitmap->GetQPixmap()->cacheKey(), nKey) << "built once";
    // The inked quarter is dark, the rest light.
    const QImage image = pBitmap->GetQPixmap()->toImage();
    // At 50 % the point (100, 100) comes from (200, 200) in the scan, inside the inked 1000 by
    // 1500 pixels. The point (900, 1450) comes from (1800, 2900), well outside them.
    EXPECT_LT(qGray(image.pixel(100, 100)), 64);
    EXPECT_GT(qGray(image.pixel(900, 1400 + 50)), 192);
    EXPECT_EQ(wnd.GetZoomBitmap(25)->GetSize(), CSize(500, 750));

    // Another page of the file loads again, and the copy is made anew.
    EXPECT_TRUE(wnd.SetImage(strPath.c_str(), 2));
    // Loading another page drops the scaled copy, and a cached zoom of 0 means there is none.
    // Without this the blank page would show the ink of page 1.
    EXPECT_EQ(wnd.GetCachedZoom(), 0);
    EXPECT_GT(qGray(wnd.GetZoomBitmap(50)->GetQPixmap()->toImage().pixel(100, 100)), 192);
}

TEST_F(ZoomWndTest, PathsThatNameNoReadableImageLeaveTheWindowWithout)
{
    const std::string strPath = WriteScan();
    CZoomWnd wnd;
    ASSERT_TRUE(wnd.SetImage(strPath.c_str(), 1));
    // Another spelling of the path names another file here.
    std::string strOtherCase = strPath;
    // The path ends in "scan.tif", eight characters, so the four replaced ones are the name
    // without its extension.
    strOtherCase.replace(strOtherCase.size() - 8, 4, "SCAN");
    const std::string strLong = m_folder.path().toStdString() + "/" + std::string(260, 'a') + ".tif";
    const std::string strText = m_folder.filePath("notes.tif").toStdString();
    test::WriteFileBytes(strText, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    for (const std::string& strBad : {strOtherCase, strLong, strText, std::string()}) {
        SCOPED_TRACE(strBad.substr(0, 60));
        // Every bad path empties the window, so the good page is loaded afresh before the next
        // one. In the first round it is already held and SetImage returns false, which is why a
        // present holder is accepted too.
        ASSERT_TRUE(wnd.SetImage(strPath.c_str(), 1) || wnd.GetImageHolder() != nullptr);
        EXPECT_FALSE(wnd.SetImage(strBad.c_str(), 1));
        EXPECT_EQ(wnd.GetImageHolder(), nullptr);
        EXPECT_EQ(wnd.GetZoomBitmap(100), nullptr);
    }
    ASSERT_TRUE(wnd.SetImage(strPath.c_str(), 1));
    // A null path is the way to clear the window: path, page and image are all gone afterwards.
    EXPECT_FALSE(wnd.SetImage(nullptr, 0));
    EXPECT_TRUE(wnd.GetImagePath().IsEmpty());
    EXPECT_EQ(wnd.GetImagePage(), 0);
    EXPECT_EQ(wnd.GetImageHolder(), nullptr);
}

} // namespace
} // namespace tv
