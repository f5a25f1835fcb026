/*
 * Drives the image editor's tools with simulated mouse events and commands, and checks the page's
 * pixels, the tracker's rectangle and the status panes. A test usually writes a small page to a
 * file, opens it at a fixed zoom and keeps a copy of its bytes. It then drags, pastes or draws,
 * and one undo must bring those bytes back. A selection goes through stages that the tests follow:
 * a frame is dragged, a press inside lifts the area into a floating image, and a click outside
 * writes it to the page. At 100% and unscrolled, viewport points and page pixels have the same
 * numbers, which is why most tests use that zoom.
 */
#include "ImageEditorWindowFixture.h"
#include "CommandTestSupport.h"
#include "../ImageEditor/ImageEditorShots.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../TestWinApp.h"

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Wnd.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Resources/ResourceIds.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <string>
#include <vector>

namespace tv {
namespace {

using apptest::IsCommandEnabled;
using apptest::RunCommand;

// Offsets from ID_IMAGE_ZOOM_FIRST, and also the values GetZoomIndex returns.
constexpr int ZOOM_50 = 8;
constexpr int ZOOM_100 = 9;

// Copies the rows with their padding, stride times height, so the snapshot outlives later edits
// and a comparison is exact to the byte. The size is computed as size_t to keep the product from
// overflowing an int.
std::vector<BYTE> PageBytes(const DibImage* pPage)
{
    return std::vector<BYTE>(pPage->pBits, pPage->pBits + size_t(GetImageStride(pPage)) * GetImageHeight(pPage));
}

// The mouse on the view's window, at view pixels less the scroll position.
class ImageEditorTools : public ImageEditorWindow {
protected:
    // A bilevel page at 100% in a window large enough to show it whole,
    // with the selection tool.
    void OpenPage(const DibImage* pPage, int nZoomIndex = ZOOM_100)
    {
        m_pDoc = Open(Write("tools.tif", {pPage}));
        m_pView = ViewOf(m_pDoc);
        ASSERT_NE(m_pView, nullptr);
        // Larger than the usual 200 x 150 page, so nothing is scrolled and the mouse points need
        // no correction.
        m_pView->GetParentFrame()->m_hWnd->resize(600, 450);
        QCoreApplication::processEvents();
        RunCommand(ID_IMAGE_ZOOM_FIRST + nZoomIndex);
        m_pDoc->SetTool(CImageDoc::TOOL_SELECTION);
        // Taken last, once the page is open; ExpectUndoRestoresThePage compares with this copy.
        m_before = PageBytes(m_pDoc->GetCurrentImage());
    }
    // The view's window is a scroll area, and Qt delivers its mouse events to the viewport, so
    // points count from the viewport's corner.
    QWidget* Viewport() const { return dynamic_cast<QAbstractScrollArea*>(m_pView->m_hWnd)->viewport(); }
    void Press(QPoint point, Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(Viewport(), button, {}, point); }
    void Release(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Viewport(), button, {}, point);
    }
    // Pressed at the start, moved in four steps, released at the end.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        Press(from, button);
        // The last step lands on the end point itself, so the release adds no movement. From 15 to
        // 45 the steps are 23, 30, 38 and 45, as QPoint rounds when it is divided.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(Viewport(), from + (to - from) * i / 4);
        Release(to, button);
    }
    void Click(QPoint point)
    {
        Press(point);
        Release(point);
    }
    const DibImage* Page() const { return m_pDoc->GetCurrentImage(); }
    bool PageInk(int x, int y) const { return IsInk(Page(), x, y); }
    // Ink within one pixel of the point.
    bool PageInkNear(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (PageInk(x + dx, y + dy))
                    return true;
        return false;
    }
    // Undo brings back the page as it was opened.
    void ExpectUndoRestoresThePage()
    {
        // Checked first, because running a disabled Undo would leave the page changed without
        // saying why. One step must be enough, so a test calls this after a single edit.
        ASSERT_TRUE(IsCommandEnabled(ID_EDIT_UNDO));
        RunCommand(ID_EDIT_UNDO);
        EXPECT_EQ(PageBytes(Page()), m_before);
    }
    // The clipboard is shared beyond the test, so old content could enable Paste or pass for a
    // fresh copy.
    static void ClearClipboard()
    {
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
    }
    static QImage ClipboardImage() { return QGuiApplication::clipboard()->image(); }

    CImageDoc* m_pDoc = nullptr;
    CImageView* m_pView = nullptr;
    std::vector<BYTE> m_before;
};

// A 200 x 150 page: a square at (20, 20) of side 20, and a bar down column
// 117 from row 100.
test::ImagePtr SquareAndBarPage()
{
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 200, 150, 0);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            SetBilevelPixel(GetImageRow(page.get(), y), x, true);
    // Column 117 lies just inside the place where a test drops its selection, while the rows from
    // 100 to about 115 stay above it. The bar thus shows both what a drop covers and what it
    // leaves.
    for (int y = 100; y < 150; ++y)
        SetBilevelPixel(GetImageRow(page.get(), y), 117, true);
    return page;
}

// Runs the same lift, move and drop in both modes; only the bar under the selection's white part
// may come out differently.
TEST_F(ImageEditorTools, ASelectionLiftedMovedAndDroppedCoversThePageOnlyWhenOpaque)
{
    const struct {
        const char* pszMode;
        UINT nCommand;
        bool bBarShows;
    } modes[] = {{"opaque", ID_OPAQUE_MODE, false}, {"transparent", ID_TRANSPARENT_MODE, true}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.pszMode);
        test::ImagePtr page = SquareAndBarPage();
        OpenPage(page.get());
        RunCommand(m.nCommand);

        Drag(QPoint(15, 15), QPoint(45, 45));
        EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(15, 15, 45, 45));
        EXPECT_EQ(Pane(m_pView, CImageView::PANE_POSITION), "15,15");
        EXPECT_EQ(Pane(m_pView, CImageView::PANE_SIZE), "30x30");

        // Pressed inside, the area inside the frame lifts and leaves white.
        Press(QPoint(30, 30));
        ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr);
        // The frame is 30 wide and lifting takes what is inside it, one pixel less on each side:
        // columns 16 to 43, which makes 28.
        EXPECT_EQ(GetImageWidth(m_pDoc->GetFloatingImage()), 28);
        EXPECT_FALSE(PageInk(25, 25));
        // Moves by 25 pixels four times, from (30, 30) to (130, 130), so the frame shifts by 100
        // each way, from 15 to 115.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(Viewport(), QPoint(30 + 25 * i, 30 + 25 * i));
        Release(QPoint(130, 130));
        EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(115, 115, 145, 145));
        EXPECT_EQ(Pane(m_pView, CImageView::PANE_SIZE), "100x100") << "moved from where it was lifted";
        SaveShotIfAsked(Viewport(), m.bBarShows ? "image-tools-floating-transparent" : "image-tools-floating-opaque");

        // A press on a side of the floating selection does not resize it.
        Drag(QPoint(145, 130), QPoint(170, 130));
        EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(115, 115, 145, 145));

        // A click outside drops it.
        Click(QPoint(180, 60));
        EXPECT_EQ(m_pDoc->GetFloatingImage(), nullptr);
        EXPECT_EQ(GetImageBitCount(Page()), 1);
        // The square covered 20 to 39 and now covers 120 to 139, so 140 is the first white pixel
        // after it.
        EXPECT_TRUE(PageInk(120, 120));
        EXPECT_TRUE(PageInk(139, 139));
        EXPECT_FALSE(PageInk(140, 140));
        EXPECT_FALSE(PageInk(25, 25));
        // At row 130 the bar is under the floating area, which spans 116 to 143. Opaque white
        // covers it, transparent white lets it show.
        EXPECT_EQ(PageInk(117, 130), m.bBarShows) << "the bar under the selection's white";
        EXPECT_TRUE(PageInk(117, 105)) << "the bar outside the selection";
        EXPECT_TRUE(m_pDoc->IsModified());
        // A single step takes back the lift and the drop together.
        ExpectUndoRestoresThePage();
        // Closed here so that the next mode writes and opens a fresh page.
        apptest::CloseAllDocuments();
    }
}

// The right button floats a copy, so the source square must stay on the page through the press,
// the drag and the drop.
TEST_F(ImageEditorTools, ARightDragMovesACopyAndLeavesTheSourceUntouched)
{
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get());
    Drag(QPoint(15, 15), QPoint(45, 45));
    Press(QPoint(30, 30), Qt::RightButton);
    ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr);
    EXPECT_EQ(PageBytes(Page()), m_before) << "the page keeps the area";
    // Ends at (70, 50), which is 40 right and 20 down from the press; the frame at (15, 15)
    // therefore moves to (55, 35).
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(Viewport(), QPoint(30 + 10 * i, 30 + 5 * i));
    Release(QPoint(70, 50), Qt::RightButton);
    EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(55, 35, 85, 65));
    // The drag must be over after the release, or later moves would go on shifting the copy.
    EXPECT_EQ(m_pView->GetTracker().GetMode(), CSelectionTracker::HIT_NONE);

    Click(QPoint(180, 60));
    EXPECT_TRUE(PageInk(25, 25));
    EXPECT_TRUE(PageInk(39, 39));
    // The copied square runs from (60, 40) to (79, 59), its old place plus (40, 20).
    EXPECT_TRUE(PageInk(60, 40));
    EXPECT_TRUE(PageInk(79, 59));
    EXPECT_FALSE(PageInk(80, 60));
    ExpectUndoRestoresThePage();
}

TEST_F(ImageEditorTools, CopyThenPasteFloatsAPictureAtTheTopLeftOfTheVisibleArea)
{
    // Emptied first, so that Paste is disabled for want of a picture and becomes enabled only
    // through the copy below.
    ClearClipboard();
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get());
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_PASTE)) << "nothing on the clipboard";
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_COPY));
    Click(QPoint(50, 50));
    EXPECT_TRUE(m_pView->GetTracker().GetRect().IsRectEmpty());
    for (const UINT nCommand : {ID_EDIT_COPY, ID_EDIT_CUT, ID_IMAGE_CROP})
        EXPECT_FALSE(IsCommandEnabled(nCommand)) << "a click without a drag selects nothing: " << nCommand;

    Drag(QPoint(15, 15), QPoint(45, 45));
    ASSERT_TRUE(IsCommandEnabled(ID_EDIT_COPY));
    RunCommand(ID_EDIT_COPY);
    EXPECT_EQ(PageBytes(Page()), m_before);
    // Copying takes the whole 30 x 30 rectangle, while lifting takes only the 28 x 28 inside the
    // frame.
    EXPECT_EQ(ClipboardImage().size(), QSize(30, 30));
    ASSERT_TRUE(IsCommandEnabled(ID_EDIT_PASTE));

    // Pasted with another tool, the picture floats at the top left.
    m_pDoc->SetTool(CImageDoc::TOOL_LINE);
    RunCommand(ID_EDIT_PASTE);
    EXPECT_EQ(m_pDoc->GetTool(), CImageDoc::TOOL_SELECTION);
    ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr);
    EXPECT_EQ(GetImageBitCount(m_pDoc->GetFloatingImage()), 1);
    // The frame lies one pixel outside the 30 x 30 picture, which itself starts at (0, 0); hence
    // -1 and 31.
    EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(-1, -1, 31, 31));
    EXPECT_EQ(PageBytes(Page()), m_before) << "pasting alone leaves the page";

    // Moves the picture by (100, 50), so the frame's corner goes from -1 to 99 and 49, and the
    // picture starts at (100, 50).
    Drag(QPoint(15, 15), QPoint(115, 65));
    EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(99, 49, 131, 81));
    Click(QPoint(180, 20));
    EXPECT_EQ(m_pDoc->GetFloatingImage(), nullptr);
    // The copied area began at 15 and the square at 20, so the square starts 5 pixels into the
    // picture, at (105, 55), and ends at (124, 74).
    EXPECT_TRUE(PageInk(105, 55)) << "the copied square, 5 pixels inside the picture";
    EXPECT_TRUE(PageInk(124, 74));
    EXPECT_FALSE(PageInk(104, 54));
    EXPECT_FALSE(PageInk(125, 75));
    EXPECT_TRUE(PageInk(25, 25)) << "copying leaves the source";
    ExpectUndoRestoresThePage();
}

// The conversion happens on pasting, before any drop, so the floating image already has the page's
// one bit per pixel.
TEST_F(ImageEditorTools, AGreyPicturePastedOntoABilevelPageTurnsBilevelAtOnce)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(qRgb(200, 200, 200));
    {
        // The painter lives in its own block, because painting must have ended before the image is
        // handed on.
        QPainter painter(&picture);
        painter.fillRect(0, 0, 10, 10, QColor(60, 60, 60));
    }
    QGuiApplication::clipboard()->setPixmap(QPixmap::fromImage(picture));
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get());
    ASSERT_TRUE(IsCommandEnabled(ID_EDIT_PASTE));
    RunCommand(ID_EDIT_PASTE);
    const DibImage* pFloating = m_pDoc->GetFloatingImage();
    ASSERT_NE(pFloating, nullptr);
    EXPECT_EQ(GetImageBitCount(pFloating), 1);
    // The dark half, grey 60, becomes ink and the light half, grey 200, becomes paper.
    EXPECT_TRUE(IsInk(pFloating, 5, 5));
    EXPECT_FALSE(IsInk(pFloating, 15, 5));
    ClearClipboard();
}

// The three commands share one open page: each pass ends with an undo, so the next starts from the
// original. Cut and erase whiten the area, crop shrinks the page to it, and only cut fills the
// clipboard.
TEST_F(ImageEditorTools, CutEraseAndCropWorkOnTheSelectionAndUndo)
{
    const struct {
        UINT nCommand;
        bool bCopies;
        QSize pageSize;
    } commands[] = {
        {ID_EDIT_CUT, true, QSize(200, 150)},
        {ID_EDIT_CLEAR, false, QSize(200, 150)},
        {ID_IMAGE_CROP, false, QSize(30, 30)},
    };
    // Ink from (10, 10) to (49, 49), around the selection's edges.
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 200, 150, 10, 10, 40);
    OpenPage(page.get());
    for (const auto& c : commands) {
        SCOPED_TRACE(c.nCommand);
        // Emptied on each pass, so that a picture found afterwards must come from this command.
        ClearClipboard();
        Drag(QPoint(15, 15), QPoint(45, 45));
        RunCommand(c.nCommand);
        EXPECT_TRUE(m_pView->GetTracker().GetRect().IsRectEmpty());
        EXPECT_EQ(QSize(GetImageWidth(Page()), GetImageHeight(Page())), c.pageSize);
        if (c.nCommand == ID_IMAGE_CROP) {
            // Crop keeps the whole 30 x 30 rectangle. It lies within the ink, so both of its
            // corners are black.
            EXPECT_TRUE(PageInk(0, 0));
            EXPECT_TRUE(PageInk(29, 29));
        } else {
            // Whitened inside the frame, from (16, 16) to (43, 43).
            EXPECT_TRUE(PageInk(15, 15));
            // The pixels under the frame itself, 15 and 44, keep their ink; only those strictly
            // inside turn white.
            EXPECT_FALSE(PageInk(16, 16));
            EXPECT_FALSE(PageInk(43, 43));
            EXPECT_TRUE(PageInk(44, 44));
            EXPECT_TRUE(PageInk(15, 44));
        }
        const QImage copied = ClipboardImage();
        EXPECT_EQ(!copied.isNull(), c.bCopies);
        if (!copied.isNull()) {
            EXPECT_EQ(copied.size(), QSize(30, 30));
            // The last pixel of the copy is page pixel (44, 44), under the frame: Cut copies it
            // although it does not erase it.
            EXPECT_EQ(qGray(copied.pixel(29, 29)), 0);
        }
        ExpectUndoRestoresThePage();
    }

    // Lifting leaves the same area white; erasing a floating selection
    // drops it.
    Drag(QPoint(15, 15), QPoint(45, 45));
    // Lifts the area and moves it by 50 without dropping it, so only the hole has changed the page
    // so far.
    Drag(QPoint(30, 30), QPoint(80, 80));
    EXPECT_TRUE(PageInk(15, 15));
    EXPECT_FALSE(PageInk(16, 16));
    EXPECT_FALSE(PageInk(43, 43));
    EXPECT_TRUE(PageInk(44, 44));
    RunCommand(ID_EDIT_CLEAR);
    EXPECT_EQ(m_pDoc->GetFloatingImage(), nullptr);
    EXPECT_FALSE(PageInk(25, 25));
    // The floating ink lay over this point, so white here shows that it was discarded and not
    // written.
    EXPECT_FALSE(PageInk(75, 75));
    // The hole left by the lift is still there, and undo has to fill it.
    ExpectUndoRestoresThePage();
}

// Two lines use the opposite diagonals of one rectangle, so a line kept only as a sorted rectangle
// would fail one of them. The third draws in white over ink.
TEST_F(ImageEditorTools, ALineKeepsTheDirectionItWasDrawnInAndPaintsWithThePen)
{
    const struct {
        const char* pszLine;
        QPoint from;
        QPoint to;
        DWORD dwColour;
        int nWidth;
        std::vector<QPoint> ink;
        // For the slanted lines this is a point on the other diagonal. At x = 60 the rising line
        // is at 100 - 8 = 92 and the other at 20 + 8 = 28.
        std::vector<QPoint> paper;
    } lines[] = {
        {"lower right to upper left", {150, 100}, {50, 20}, 0, 1, {{150, 100}, {100, 60}, {50, 20}}, {{60, 92}}},
        {"lower left to upper right", {50, 100}, {150, 20}, 0, 1, {{50, 100}, {60, 92}, {150, 20}}, {{60, 28}}},
        {"white through the square", {10, 30}, {60, 30}, 0xFFFFFF, 3, {{30, 27}, {30, 33}}, {{30, 29}, {30, 30}, {30, 31}}},
    };
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get());
    for (const auto& l : lines) {
        SCOPED_TRACE(l.pszLine);
        m_pDoc->SetTool(CImageDoc::TOOL_LINE);
        m_pDoc->SetPenColor(l.dwColour);
        m_pDoc->SetPenWidth(l.nWidth);
        Drag(l.from, l.to);
        // Ink is looked for with a pixel of tolerance, while paper below is tested exactly.
        for (const QPoint& p : l.ink)
            EXPECT_TRUE(PageInkNear(p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint& p : l.paper)
            EXPECT_FALSE(PageInk(p.x(), p.y())) << p.x() << "," << p.y();
        // Drawing must not leave its rectangle behind as a selection.
        EXPECT_TRUE(m_pView->GetTracker().GetRect().IsRectEmpty());
        EXPECT_EQ(GetImageBitCount(Page()), 1);
        ExpectUndoRestoresThePage();
    }
}

// Compares the preview on the screen with the stroke on the page at half size, where a viewport
// point stands for twice its value on the page.
TEST_F(ImageEditorTools, TheBrushAtHalfSizeShowsTwoPixelsAndPaintsThreeWithPenThree)
{
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 400, 300, 0);
    OpenPage(page.get(), ZOOM_50);
    m_pDoc->SetTool(CImageDoc::TOOL_BRUSH);
    m_pDoc->SetPenWidth(3);
    m_pDoc->SetPenColor(0);
    // Held down until the preview has been checked, since the page is painted only on release.
    Press(QPoint(20, 40));
    for (int x = 40; x <= 100; x += 20)
        QTest::mouseMove(Viewport(), QPoint(x, x == 100 ? 60 : 40));
    // The last move went to (100, 60) in the viewport, which is (200, 120) on the page.
    EXPECT_EQ(Pane(m_pView, CImageView::PANE_POSITION), "200,120");
    const QImage shot = Viewport()->grab().toImage();
    SaveShotIfAsked(shot, "image-tools-brush-50");
    int nFeedbackRows = 0;
    // The page is blank, so dark pixels in this column can only come from the preview. A pen of 3
    // at 50% is 1.5 pixels, shown as 2.
    for (int y = 30; y < 50; ++y)
        nFeedbackRows += qGray(shot.pixel(60, y)) < 128 ? 1 : 0;
    EXPECT_EQ(nFeedbackRows, 2) << "3 x 50% rounded up";
    EXPECT_EQ(PageBytes(Page()), m_before) << "nothing is painted before the release";
    Release(QPoint(100, 60));

    int nPageRows = 0;
    // Page column 120 is the viewport column 60 examined before, and the stroke runs along page
    // row 80, within the rows counted here.
    for (int y = 70; y < 90; ++y)
        nPageRows += PageInk(120, y) ? 1 : 0;
    EXPECT_EQ(nPageRows, 3);
    EXPECT_TRUE(PageInkNear(200, 120)) << "the stroke turns down to its last point";
    // The collected points must be gone after the release, or they would run into the next stroke.
    EXPECT_TRUE(m_pView->GetTracker().GetStroke().empty());
    ExpectUndoRestoresThePage();
}

TEST_F(ImageEditorTools, EachToolAndEachPartOfTheSelectionShowsItsCursor)
{
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get());
    Drag(QPoint(40, 40), QPoint(100, 100));
    // Calls the view's handlers directly, first the move and then the cursor request, and reads
    // the shape the viewport ends up with. A true result means that the view has set the cursor
    // itself.
    const auto cursorAt = [this](CPoint point) {
        m_pView->OnMouseMove(0, point);
        EXPECT_TRUE(m_pView->OnSetCursor(m_pView, HTCLIENT, 0));
        return Viewport()->cursor().shape();
    };
    // The frame runs from 40 to 100, and the points at 38 and 102 lie two pixels outside it, where
    // sides and corners still have to react. Opposite corners share a diagonal cursor.
    const struct {
        CPoint point;
        Qt::CursorShape shape;
    } parts[] = {
        {{70, 70}, Qt::SizeAllCursor},   {{38, 70}, Qt::SizeHorCursor},   {{102, 70}, Qt::SizeHorCursor},
        {{70, 38}, Qt::SizeVerCursor},   {{70, 102}, Qt::SizeVerCursor},  {{38, 38}, Qt::SizeFDiagCursor},
        {{102, 102}, Qt::SizeFDiagCursor}, {{102, 38}, Qt::SizeBDiagCursor}, {{38, 102}, Qt::SizeBDiagCursor},
        {{10, 10}, Qt::ArrowCursor},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(testing::Message() << p.point.x << "," << p.point.y);
        EXPECT_EQ(cursorAt(p.point), p.shape);
    }
    for (const int nTool : {CImageDoc::TOOL_LINE, CImageDoc::TOOL_BRUSH, CImageDoc::TOOL_DESKEW, CImageDoc::TOOL_ZOOM}) {
        SCOPED_TRACE(nTool);
        m_pDoc->SetTool(nTool);
        // The point is the one where the selection tool gave the move cursor, so the tool must
        // decide here and not the place.
        EXPECT_EQ(cursorAt(CPoint(70, 70)), Qt::BitmapCursor) << "a cursor of the cursor table";
    }
}

// Opens an image document that has no page and tries the commands, the handlers and the mouse on
// it.
TEST_F(ImageEditorTools, WithoutACurrentPageTheToolsAndCommandsDoNothing)
{
    // A picture is on the clipboard, so only the absence of a page can be what disables Paste.
    QGuiApplication::clipboard()->setPixmap(QPixmap(8, 8));
    CDocTemplate* pTemplate = apptest::PreparedApp().GetDocTemplate(TEMPLATE_IMAGE);
    ASSERT_NE(pTemplate, nullptr);
    // With a null path the framework makes a new, empty document instead of reading a file.
    auto* pDoc = dynamic_cast<CImageDoc*>(pTemplate->OpenDocumentFile(nullptr, TRUE));
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->GetCurrentImage(), nullptr);
    // The members are set by hand because OpenPage needs a page, while Drag and Viewport rely on
    // the view.
    m_pDoc = pDoc;
    m_pView = ViewOf(pDoc);
    ASSERT_NE(m_pView, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(IsCommandEnabled(ID_EDIT_PASTE));
    RunCommand(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(m_pView->GetTracker().GetRect().IsRectEmpty());
    // Called past the disabled command, so the handler itself has to cope with the absence of a
    // page.
    m_pView->OnEditPaste();
    EXPECT_EQ(pDoc->GetFloatingImage(), nullptr);
    for (const int nTool : {CImageDoc::TOOL_SELECTION, CImageDoc::TOOL_LINE, CImageDoc::TOOL_BRUSH}) {
        pDoc->SetTool(nTool);
        Drag(QPoint(20, 20), QPoint(60, 60));
        EXPECT_EQ(m_pView->GetTracker().GetMode(), CSelectionTracker::HIT_NONE);
    }
    // With nothing drawn or floating there is nothing to write, so no change is reported and no
    // undo step appears.
    EXPECT_FALSE(m_pView->CommitTool());
    EXPECT_FALSE(pDoc->HasUndo());
    ClearClipboard();
}

// Cancelling discards the floating image but does not put the lifted pixels back; that is left to
// undo.
TEST_F(ImageEditorTools, SelectAllThenCancelLeavesNoSelection)
{
    test::ImagePtr page = SquareAndBarPage();
    OpenPage(page.get(), ZOOM_50);
    // Another tool is chosen first, to show that Select All switches to the selection tool.
    m_pDoc->SetTool(CImageDoc::TOOL_BRUSH);
    RunCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(m_pDoc->GetTool(), CImageDoc::TOOL_SELECTION);
    // The rectangle is in view pixels: the 200 x 150 page at 50% measures 100 x 75.
    EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(0, 0, 100, 75));
    EXPECT_EQ(m_pView->GetTracker().GetMode(), CSelectionTracker::HIT_NONE);
    // Pressed and released at one point, which lifts the selection without moving it.
    Press(QPoint(50, 40));
    Release(QPoint(50, 40));
    ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr);
    m_pView->OnCancel();
    EXPECT_TRUE(m_pView->GetTracker().GetRect().IsRectEmpty());
    EXPECT_EQ(m_pDoc->GetFloatingImage(), nullptr) << "dropped without being written";
    EXPECT_FALSE(PageInk(25, 25));
    ExpectUndoRestoresThePage();
}

TEST_F(ImageEditorTools, AGreySelectionCarriedToABilevelPageShowsAndDropsThresholded)
{
    // Page 1 is grey: black at (20, 20) and light grey beside it.
    test::ImagePtr bilevel = test::MakeImage(IMAGE_BILEVEL, 200, 150, 0);
    test::ImagePtr grey = SquarePage(IMAGE_GREY, 200, 150, 20, 20, 20);
    // Adds a strip of light grey, 200, in columns 40 to 43: visible on the grey page, but white
    // once thresholded.
    for (int y = 20; y < 40; ++y)
        for (int x = 40; x < 44; ++x)
            GetImageRow(grey.get(), y)[x] = 200;
    // Cancels a dialog that comes up during the test, so that it cannot block the run.
    ModalDriver cancel([](TVQtDialog* pDialog) {
        pDialog->GetOwner()->EndDialog(IDCANCEL);
        return false;
    });
    ModalFailSafe failSafe;
    m_pDoc = Open(Write("mixed.tif", {bilevel.get(), grey.get()}));
    m_pView = ViewOf(m_pDoc);
    ASSERT_NE(m_pView, nullptr);
    m_pView->GetParentFrame()->m_hWnd->resize(600, 450);
    RunCommand(ID_IMAGE_ZOOM_FIRST + ZOOM_100);
    m_pDoc->SetTool(CImageDoc::TOOL_SELECTION);
    RunCommand(ID_NEXT_PAGE);
    // The condition never holds, so events are processed for the whole time allowed before the new
    // page is checked.
    ProcessEventsUntil([] { return false; }, 100);
    ASSERT_FALSE(m_pDoc->IsCurrentPageBilevel());

    Drag(QPoint(15, 15), QPoint(45, 45));
    // Lifts the selection in place, so the pixels looked at below keep their numbers on both
    // pages.
    Click(QPoint(30, 30));
    ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr);
    EXPECT_EQ(GetImageRow(Page(), 25)[25], 255) << "lifted";
    EXPECT_EQ(qGray(Viewport()->grab().toImage().pixel(41, 30)), 200) << "shown grey over the grey page";

    RunCommand(ID_PREVIOUS_PAGE);
    ASSERT_NE(m_pDoc->GetFloatingImage(), nullptr) << "carried to the other page";
    ASSERT_TRUE(m_pDoc->IsCurrentPageBilevel());
    // The same point of the same floating image is now white, because the display follows the
    // depth of the current page.
    EXPECT_EQ(qGray(Viewport()->grab().toImage().pixel(41, 30)), 255) << "shown thresholded";
    Click(QPoint(180, 60));
    EXPECT_EQ(m_pDoc->GetFloatingImage(), nullptr);
    EXPECT_EQ(GetImageBitCount(Page()), 1);
    EXPECT_TRUE(PageInk(25, 25));
    // The strip is dropped as white, matching what was shown before the drop.
    EXPECT_FALSE(PageInk(41, 30));
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(ImageEditorTools, ZoomClicksStopAtTheLimitsAndDragsNearTheEdgeScroll)
{
    // Much larger than the window, so the view can scroll, which the second half needs.
    test::ImagePtr page = test::MakeImage(IMAGE_BILEVEL, 2000, 1500, 0);
    OpenPage(page.get(), ZOOM_100);
    m_pDoc->SetTool(CImageDoc::TOOL_ZOOM);
    // Index 11 is the upper limit and 1 the lower: one click reaches it, and a further click there
    // changes nothing.
    const struct {
        int nFrom;
        Qt::MouseButton button;
        int nTo;
    } clicks[] = {
        {10, Qt::LeftButton, 11}, {11, Qt::LeftButton, 11}, {2, Qt::RightButton, 1}, {1, Qt::RightButton, 1},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.nFrom << (c.button == Qt::LeftButton ? " in" : " out"));
        RunCommand(ID_IMAGE_ZOOM_FIRST + c.nFrom);
        Press(QPoint(50, 50), c.button);
        Release(QPoint(50, 50), c.button);
        EXPECT_EQ(m_pView->GetZoomIndex(), c.nTo);
    }

    // A selection dragged to the right edge of the visible area scrolls
    // the view 10 pixels a move and follows the pointer.
    RunCommand(ID_IMAGE_ZOOM_FIRST + ZOOM_100);
    m_pDoc->SetTool(CImageDoc::TOOL_SELECTION);
    // Measured, because the viewport's width depends on the window's frame and scroll bars.
    const int nRight = Viewport()->width();
    const CPoint before = m_pView->GetDeviceScrollPosition();
    Press(QPoint(100, 100));
    QTest::mouseMove(Viewport(), QPoint(nRight - 20, 120));
    // Twenty pixels from the edge is still too far away to scroll.
    EXPECT_EQ(m_pView->GetDeviceScrollPosition(), before);
    QTest::mouseMove(Viewport(), QPoint(nRight - 5, 120));
    QTest::mouseMove(Viewport(), QPoint(nRight - 4, 120));
    // The two moves, at 5 and 4 pixels from the edge, scroll 10 each.
    EXPECT_EQ(m_pView->GetDeviceScrollPosition(), CPoint(before.x + 20, before.y));
    Release(QPoint(nRight - 4, 120));
    // The tracker counts from the page's corner, so the right side is the scroll position plus the
    // pointer. With a viewport 580 wide and no scrolling before, that is 20 + 576 = 596.
    EXPECT_EQ(m_pView->GetTracker().GetRect(), CRect(100, 100, before.x + 20 + nRight - 4, 120));
}

} // namespace
} // namespace tv
