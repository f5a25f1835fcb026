/*
 * Drives the image editor through opening, zooming, painting, printing, recognition, scanning,
 * deskewing and saving. Tests act by running menu commands or by calling the view's mouse and key
 * handlers directly, then compare status panes, command states, scroll positions or pixels with
 * worked-out values. Modal dialogs are answered by scripted objects, which have to be in place
 * before the command that opens the dialog, since that command does not return until the dialog
 * closes. Most expected coordinates follow from the opening zoom of 33%, with fractions dropped.
 */
#include "ImageEditorWindowFixture.h"
#include "AppTestSupport.h"
#include "CommandTestSupport.h"
#include "PrintTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "../TestWinApp.h"
#include "../ImageEditor/ImageEditorShots.h"

#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageFrame.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/RecognitionDlg.h"
#include "ImageEditor/WaitStatus.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4.h"

#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using apptest::IsCommandChecked;
using apptest::IsCommandEnabled;
using apptest::RunCommand;

// Opens a file of two pages with different sizes, so that both the page pane and the size pane
// must change when the page does.
TEST_F(ImageEditorWindow, AnImageFileOpensInTheEditorWithItsStatusPanes)
{
    CTonvia4App& app = apptest::PreparedApp();
    test::ImagePtr first = SquarePage(IMAGE_BILEVEL, 300, 200, 10, 10, 20);
    test::ImagePtr second = SquarePage(IMAGE_BILEVEL, 120, 90, 10, 10, 20);
    CImageDoc* pDoc = Open(Write("two.tif", {first.get(), second.get()}));
    ASSERT_NE(pDoc, nullptr);
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    EXPECT_NE(dynamic_cast<CImageFrame*>(pView->GetParentFrame()), nullptr);
    EXPECT_EQ(app.GetActiveView(), pView);
    // The call returns the kind that matched, not just true or false, and 0 when the active view
    // is of none of the kinds asked for.
    EXPECT_EQ(app.IsActiveViewOfKind(0x3F), TEMPLATE_IMAGE);
    EXPECT_EQ(app.IsActiveViewOfKind(TEMPLATE_SCORE), 0u);
    // No recognition started: no score document, nothing pending.
    EXPECT_EQ(app.CountDocuments(TEMPLATE_SCORE), 0);
    EXPECT_TRUE(PendingRecognitionImage.IsEmpty());
    EXPECT_EQ(apptest::MainWindow().GetCurrentMode(), MODE_IMAGE);

    EXPECT_EQ(pView->GetParentFrame()->FindStatusBar()->GetPaneCount(), CImageView::STATUS_PANE_COUNT);
    // A newly opened image starts at 33%, zoom index 7; several later tests rely on this without
    // setting it.
    EXPECT_EQ(Pane(pView, CImageView::PANE_ZOOM), "33%");
    EXPECT_EQ(Pane(pView, CImageView::PANE_PAGE), " Page 1 / 2");
    EXPECT_EQ(Pane(pView, CImageView::PANE_SIZE), "300x200");
    // The scrollable size is the page scaled and cut to whole pixels: 300 * 33 / 100 = 99 and 200
    // * 33 / 100 = 66.
    EXPECT_EQ(pView->GetTotalSize(), CSize(99, 66));
    RunCommand(ID_NEXT_PAGE);
    EXPECT_EQ(Pane(pView, CImageView::PANE_PAGE), " Page 2 / 2");
    EXPECT_EQ(Pane(pView, CImageView::PANE_SIZE), "120x90");
    // Here the cut shows: 120 * 33 / 100 = 39.6 gives 39, and 90 * 33 / 100 = 29.7 gives 29.
    // Rounding to nearest would give 40 and 30.
    EXPECT_EQ(pView->GetTotalSize(), CSize(39, 29));
}

// Runs one chain of zoom steps through commands, keypad keys and the wheel, checking that index,
// pane text and menu mark agree after each.
TEST_F(ImageEditorWindow, ZoomCommandsKeysAndTheCtrlWheelStopAtTheEnds)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 300, 200, 10, 10, 20);
    CImageDoc* pDoc = Open(Write("zoom.tif", {page.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // The three helpers only build a step; nothing runs until the loop calls it, so the table can
    // be written out before the zoom changes.
    const auto command = [](UINT nID) { return [nID] { RunCommand(nID); }; };
    const auto key = [pView](UINT nKey) { return [pView, nKey] { pView->OnKeyDown(nKey, 1, 0); }; };
    const auto wheel = [pView](UINT nFlags, short zDelta) {
        return [pView, nFlags, zDelta] { pView->OnMouseWheel(nFlags, zDelta, CPoint(5, 5)); };
    };
    // The rows depend on their order, as each starts from the zoom the row before left. Ctrl+wheel
    // down takes 11 to 10, and keypad - then takes 10 to 9. The last two rows expect no change at
    // index 1, away from both ends, so a step wrongly taken would show.
    const struct {
        const char* pszStep;
        std::function<void()> step;
        int nIndex;
        const char* pszPane;
    } steps[] = {
        {"400% from its command", command(ID_IMAGE_ZOOM_FIRST + 11), 11, "400%"},
        {"keypad + at 400%", key(VK_ADD), 11, "400%"},
        {"Ctrl+wheel away at 400%", wheel(MK_CONTROL, 120), 11, "400%"},
        {"Ctrl+wheel towards the user", wheel(MK_CONTROL, -120), 10, "200%"},
        {"keypad -", key(VK_SUBTRACT), 9, "100%"},
        {"8% from its command", command(ID_IMAGE_ZOOM_FIRST), 0, "8%"},
        {"keypad - at 8%", key(VK_SUBTRACT), 0, "8%"},
        {"Ctrl+wheel towards the user at 8%", wheel(MK_CONTROL, -120), 0, "8%"},
        {"keypad +", key(VK_ADD), 1, "10%"},
        {"the plain wheel", wheel(0, 120), 1, "10%"},
        {"Ctrl+Shift+wheel", wheel(MK_CONTROL | MK_SHIFT, 120), 1, "10%"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.pszStep);
        s.step();
        EXPECT_EQ(pView->GetZoomIndex(), s.nIndex);
        EXPECT_EQ(Pane(pView, CImageView::PANE_ZOOM), s.pszPane);
        EXPECT_TRUE(IsCommandChecked(ID_IMAGE_ZOOM_FIRST + s.nIndex));
        // The next level must be unmarked, which catches a mark that was not cleared. The
        // remainder wraps the last of the twelve levels: for index 11 it checks index 0.
        EXPECT_FALSE(IsCommandChecked(ID_IMAGE_ZOOM_FIRST + (s.nIndex + 1) % 12));
    }
    RunCommand(ID_IMAGE_ZOOM_FIRST + 11);
    // 300 x 200 at 400%: above 100% the scrolled size grows past the image's own.
    EXPECT_EQ(pView->GetTotalSize(), CSize(1200, 800));
}

// The offer to convert is made when a grey page is first shown, not when the file is opened, and a
// refusal holds for later visits to that page in the same view.
TEST_F(ImageEditorWindow, AGreyPageOffersTheConversionOncePerView)
{
    test::ImagePtr bilevel = SquarePage(IMAGE_BILEVEL, 120, 90, 10, 10, 20);
    test::ImagePtr grey = SquarePage(IMAGE_GREY, 120, 90, 10, 10, 20);
    int nOffers = 0;
    // Counts each dialog and cancels it, so the page stays grey and a second offer would still
    // have a reason to appear.
    ModalDriver cancel([&nOffers](TVQtDialog* pDialog) {
        ++nOffers;
        pDialog->GetOwner()->EndDialog(IDCANCEL);
        return false;
    });
    ModalFailSafe failSafe;
    CImageDoc* pDoc = Open(Write("mixed.tif", {bilevel.get(), grey.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // The condition is never true, so events run for the whole limit. That gives a late offer time
    // to show up before the count is checked.
    ProcessEventsUntil([] { return false; }, 100);
    EXPECT_EQ(nOffers, 0) << "a bilevel first page";
    EXPECT_FALSE(pView->HasOfferedConversion());
    RunCommand(ID_NEXT_PAGE);
    // The offer arrives through the event loop after the command, so the test has to wait for it
    // rather than look at once.
    EXPECT_TRUE(ProcessEventsUntil([&nOffers] { return nOffers == 1; }));
    EXPECT_FALSE(pDoc->IsCurrentPageBilevel()) << "cancelled";
    RunCommand(ID_PREVIOUS_PAGE);
    // Going back and forth shows the same grey page again; the count must stay at 1.
    RunCommand(ID_NEXT_PAGE);
    ProcessEventsUntil([] { return false; }, 100);
    EXPECT_EQ(nOffers, 1);
    EXPECT_FALSE(failSafe.Fired());
}

// Samples the painted viewport at points inside the square, on the white page around it, and on
// the window background beyond the page.
TEST_F(ImageEditorWindow, TheViewAt33PercentShowsThePageScaledOnTheWindowColour)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 600, 300, 300, 150, 90);
    CImageDoc* pDoc = Open(Write("square.tif", {page.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // The frame needs a known size, large enough to leave background showing right of and below
    // the scaled page, which is 198 x 99.
    pView->GetParentFrame()->m_hWnd->resize(500, 400);
    QCoreApplication::processEvents();
    auto* pArea = dynamic_cast<QAbstractScrollArea*>(pView->m_hWnd);
    ASSERT_NE(pArea, nullptr);
    const QImage shot = pArea->viewport()->grab().toImage();
    SaveShotIfAsked(shot, "image-view-33");
    // The samples reach x = 250 and y = 110, so a smaller picture would put them outside it.
    ASSERT_GT(shot.width(), 260);
    ASSERT_GT(shot.height(), 120);
    // The square at (300, 150) and 90 wide lies at (99, 49) and 29 wide.
    const struct {
        int x;
        int y;
        QRgb colour;
    } pixels[] = {
        {105, 55, qRgb(0, 0, 0)},           {125, 75, qRgb(0, 0, 0)},       {90, 55, qRgb(255, 255, 255)},
        {105, 40, qRgb(255, 255, 255)},     {5, 5, qRgb(255, 255, 255)},    {195, 95, qRgb(255, 255, 255)},
        {250, 50, qRgb(0xEB, 0xEB, 0xEB)},  {50, 110, qRgb(0xEB, 0xEB, 0xEB)},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // The mask drops the alpha byte, leaving only red, green and blue to compare.
        EXPECT_EQ(shot.pixel(p.x, p.y) & 0xFFFFFF, p.colour & 0xFFFFFF);
    }
}

// Checks the placement of single pages by painting them into an image, then prints the whole
// document to a PDF and counts its pages.
TEST_F(ImageEditorWindow, PrintingFitsEachPageToTheSheetCentred)
{
    // Filling a bilevel page with 0xFF sets every bit, so all of it is ink and its printed outline
    // can be measured.
    test::ImagePtr landscape = test::MakeImage(IMAGE_BILEVEL, 400, 200, 0xFF);
    test::ImagePtr portrait = test::MakeImage(IMAGE_BILEVEL, 100, 400, 0xFF);
    test::ImagePtr third = SquarePage(IMAGE_BILEVEL, 100, 100, 0, 0, 10);
    CImageDoc* pDoc = Open(Write("three.tif", {landscape.get(), portrait.get(), third.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // Each page, all ink, on a 200 x 300 sheet: the ink's box is the print.
    const struct {
        UINT nPage;
        QRect printed;
    } cases[] = {
        {1, QRect(0, 100, 200, 100)},   // full width, centred vertically
        {2, QRect(62, 0, 75, 300)},     // full height, centred horizontally
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nPage);
        QImage sheet(200, 300, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        {
            // The inner block ends the device context before the sheet's pixels are read.
            CDC dc;
            dc.Attach(new QPainter(&sheet));
            CPrintInfo info;
            // Print pages count from 1, unlike the document's page index, which counts from 0.
            info.m_nCurPage = c.nPage;
            info.m_rectDraw = CRect(0, 0, 200, 300);
            pView->OnPrint(&dc, &info);
        }
        // Starts empty and grows by one pixel at a time, ending as the smallest rectangle that
        // holds all dark pixels.
        QRect ink;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (qGray(sheet.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_EQ(ink, c.printed);
    }

    const QString pdf = m_dir.filePath("three.pdf");
    {
        apptest::ScriptedPrintDialog dialog(pdf);
        RunCommand(ID_FILE_PRINT);
        EXPECT_TRUE(dialog.bShown);
    }
    EXPECT_EQ(apptest::PdfPageSizes(pdf).size(), 3u);
}

// Starts recognition on a changed image, cancels both the save question and the recognition
// dialog, and checks that the document comes back as it was.
TEST_F(ImageEditorWindow, BeginRecognitionAsksToSaveAModifiedImageFirst)
{
    CTonvia4App& app = apptest::PreparedApp();
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 120, 90, 10, 10, 20);
    const std::string path = Write("page.tif", {page.get()});
    CImageDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    // Makes the document differ from its file; this is what brings up the save question.
    RunCommand(ID_IMAGE_INVERT);
    ASSERT_TRUE(pDoc->IsModified());

    QStringList rows;
    bool bFrameHidden = false;
    // Looks at the application while the recognition dialog is open, since the hidden frame and
    // the file list can only be seen then. Other dialogs are passed over by object name.
    ModalDriver cancel([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CRecognitionDlg")
            return false;
        bFrameHidden = !ViewOf(pDoc)->GetParentFrame()->m_hWnd->isVisible();
        if (auto* pList = pDialog->findChild<QListWidget*>("listWidget"))
            for (int i = 0; i < pList->count(); ++i)
                rows << pList->item(i)->text();
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    ModalFailSafe failSafe;
    // Save questions are message boxes and are answered here, apart from the recognition dialog
    // handled above.
    apptest::ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::Cancel); });
    RunCommand(ID_RECOGNIZE);
    EXPECT_FALSE(failSafe.Fired());
    // The save question came first; cancelling it still recognises the file
    // as it is on disk, and the image stays open and shown.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("page")) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(rows, QStringList{"page.tif"});
    EXPECT_TRUE(bFrameHidden);
    EXPECT_EQ(app.CountDocuments(TEMPLATE_IMAGE), 1);
    EXPECT_EQ(app.CountDocuments(TEMPLATE_SCORE), 0);
    // The frame hidden during the dialog must be visible again once it is cancelled.
    EXPECT_TRUE(ViewOf(pDoc)->GetParentFrame()->m_hWnd->isVisible());
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_TRUE(PendingRecognitionImage.IsEmpty());
}

// Hands page images straight to the application, without a file, and checks depth, ink, resolution
// and ownership of the pages that arrive.
TEST_F(ImageEditorWindow, ScannedPagesOpenAsAModifiedUntitledDocumentWithInkInTheSetBits)
{
    CTonvia4App& app = apptest::PreparedApp();
    // An empty list is refused and must not leave an empty document behind.
    EXPECT_FALSE(app.OpenScannedImages({}));
    EXPECT_EQ(app.CountDocuments(TEMPLATE_IMAGE), 0);

    // A grey page first, so that each bilevel page keeps its own depth; a
    // bilevel page with ink set, and one with the paper set.
    test::ImagePtr grey = SquarePage(IMAGE_GREY, 64, 48, 8, 8, 16);
    test::ImagePtr inkSet = SquarePage(IMAGE_BILEVEL, 64, 48, 8, 8, 16);
    test::ImagePtr paperSet = SquarePage(IMAGE_BILEVEL, 64, 48, 8, 8, 16);
    // After the inversion the square is in clear bits and the paper in set bits. The document is
    // expected to turn it back, so that IsInk finds the square in set bits on this page too.
    ASSERT_EQ(Invert(paperSet.get()), 0);
    SetXResolution(inkSet.get(), 300);
    const std::vector<const DibImage*> pages = {grey.get(), inkSet.get(), paperSet.get()};
    // A byte copy of each page, stride times height, to show later that opening did not alter the
    // caller's images.
    std::vector<std::vector<BYTE>> before;
    for (const DibImage* pPage : pages)
        before.emplace_back(pPage->pBits, pPage->pBits + size_t(GetImageStride(pPage)) * GetImageHeight(pPage));

    ASSERT_TRUE(app.OpenScannedImages(pages));
    auto* pDoc = dynamic_cast<CImageDoc*>(app.GetActiveView()->GetDocument());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPageCount(), 3);
    EXPECT_EQ(pDoc->GetCurrentPage(), 0);
    EXPECT_TRUE(pDoc->IsModified());
    // With no path and the modified flag set, the pages exist only in memory until they are saved.
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_EQ(pDoc->GetTool(), CImageDoc::TOOL_SELECTION);
    EXPECT_EQ(apptest::MainWindow().GetCurrentMode(), MODE_IMAGE);
    const int nBits[] = {8, 1, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DibImage* pPage = pDoc->GetPage(i);
        EXPECT_EQ(GetImageBitCount(pPage), nBits[i]);
        // The square starts at 8 with side 16, so it covers 8 to 23: the first two points are its
        // opposite corners and the next two lie outside it.
        EXPECT_TRUE(IsInk(pPage, 8, 8));
        EXPECT_TRUE(IsInk(pPage, 23, 23));
        EXPECT_FALSE(IsInk(pPage, 30, 30));
        EXPECT_FALSE(IsInk(pPage, 2, 40));
        // The caller's pages are copied, not taken.
        EXPECT_EQ(std::vector<BYTE>(pages[i]->pBits, pages[i]->pBits + before[i].size()), before[i]);
    }
    // The resolution set on the second source page has to travel with its pixels.
    EXPECT_EQ(GetXResolution(pDoc->GetPage(1)), 300);
    apptest::CloseAllDocuments();

    // Pages past 128 are left to the caller.
    std::vector<test::ImagePtr> many;
    // Holds plain pointers only; the images belong to the vector above, which must live until the
    // call is done.
    std::vector<const DibImage*> manyPages;
    // Offers two pages more than the limit. Opening must still succeed and keep just the first
    // MAX_PAGES.
    for (int i = 0; i < CImageDoc::MAX_PAGES + 2; ++i) {
        many.push_back(SquarePage(IMAGE_BILEVEL, 16, 16, 0, 0, 4));
        manyPages.push_back(many.back().get());
    }
    ASSERT_TRUE(app.OpenScannedImages(manyPages));
    auto* pFull = dynamic_cast<CImageDoc*>(app.GetActiveView()->GetDocument());
    ASSERT_NE(pFull, nullptr);
    EXPECT_EQ(pFull->GetPageCount(), CImageDoc::MAX_PAGES);
}

// Walks one document through edits, page moves and deletions, then through pen, mode and tool
// commands, checking which commands are enabled and which are marked.
TEST_F(ImageEditorWindow, CommandStatesFollowThePagesThePenAndTheTool)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 40, 30, 2, 2, 5);
    CImageDoc* pDoc = Open(Write("three.tif", {page.get(), page.get(), page.get()}));
    ASSERT_NE(pDoc, nullptr);
    struct State {
        UINT nID;
        bool bEnabled;
    };
    // Names the moment and the command in a failure, because the same commands are checked at
    // several stages.
    const auto expectStates = [](const char* pszWhen, std::initializer_list<State> states) {
        SCOPED_TRACE(pszWhen);
        for (const State& s : states)
            EXPECT_EQ(IsCommandEnabled(s.nID), s.bEnabled) << s.nID;
    };
    // At the first page there is no page to go back to, and with bilevel pages nothing to convert
    // to black and white.
    expectStates("on the first of three bilevel pages",
                 {{ID_DELETE_PAGE, true}, {ID_PREVIOUS_PAGE, false}, {ID_NEXT_PAGE, true}, {ID_EDIT_UNDO, false},
                  {ID_EDIT_REDO, false}, {ID_CONVERT_TO_BW, false}, {ID_TRANSPARENT_MODE, true},
                  {ID_OPAQUE_MODE, true}, {ID_IMAGE_INVERT, true}, {ID_IMAGE_ROTATE_LEFT, true},
                  {ID_IMAGE_INFORMATION, true}, {ID_RECOGNIZE, true}, {ID_IMAGE_LINE_WIDTH_MENU, true}});
    RunCommand(ID_IMAGE_INVERT);
    expectStates("after an inversion", {{ID_EDIT_UNDO, true}, {ID_EDIT_REDO, false}});
    RunCommand(ID_EDIT_UNDO);
    expectStates("after its undo", {{ID_EDIT_UNDO, false}, {ID_EDIT_REDO, true}});
    RunCommand(ID_NEXT_PAGE);
    RunCommand(ID_NEXT_PAGE);
    // The inversion undone on the first page could be redone there, but after moving on redo is no
    // longer offered.
    expectStates("on the last page", {{ID_NEXT_PAGE, false}, {ID_PREVIOUS_PAGE, true}, {ID_EDIT_REDO, false}});
    RunCommand(ID_DELETE_PAGE);
    // Deleting the last of three pages moves to the first page, not to the neighbour.
    EXPECT_EQ(pDoc->GetCurrentPage(), 0);
    RunCommand(ID_DELETE_PAGE);
    // The only page left cannot be deleted, so a document keeps at least one.
    expectStates("with one page left", {{ID_DELETE_PAGE, false}, {ID_NEXT_PAGE, false}, {ID_PREVIOUS_PAGE, false}});

    // Pen, mode and tool commands and their marks.
    const struct {
        UINT nCommand;
        UINT nMarked;
        UINT nUnmarked;
    } marks[] = {
        {ID_WHITE_PEN, ID_WHITE_PEN, ID_BLACK_PEN},
        {ID_TOGGLE_PEN_COLOR, ID_BLACK_PEN, ID_TOGGLE_PEN_COLOR},
        {ID_TOGGLE_PEN_COLOR, ID_TOGGLE_PEN_COLOR, ID_BLACK_PEN},
        {ID_TRANSPARENT_MODE, ID_TRANSPARENT_MODE, ID_OPAQUE_MODE},
        {ID_OPAQUE_MODE, ID_OPAQUE_MODE, ID_TRANSPARENT_MODE},
        {ID_IMAGE_TOOL_FIRST + CImageDoc::TOOL_DESKEW, ID_IMAGE_TOOL_FIRST + CImageDoc::TOOL_DESKEW,
         ID_IMAGE_TOOL_FIRST + CImageDoc::TOOL_SELECTION},
        // A pen command ends the temporary deskew tool.
        {ID_BLACK_PEN, ID_IMAGE_TOOL_FIRST + CImageDoc::TOOL_SELECTION, ID_IMAGE_TOOL_FIRST + CImageDoc::TOOL_DESKEW},
        {ID_IMAGE_LINE_WIDTH_FIRST + 6, ID_IMAGE_LINE_WIDTH_FIRST + 6, ID_IMAGE_LINE_WIDTH_FIRST},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.nCommand);
        RunCommand(m.nCommand);
        EXPECT_TRUE(IsCommandChecked(m.nMarked));
        EXPECT_FALSE(IsCommandChecked(m.nUnmarked));
    }
    // The width is looked up from the command's position and is not the position itself: the
    // seventh entry, offset 6, gives 10.
    EXPECT_EQ(pDoc->GetPenWidth(), 10);
}

// The text is tied to the lifetime of a CWaitStatus object: it appears when the object is made and
// is cleared when its block ends, with a default text or a given one.
TEST_F(ImageEditorWindow, LongStepsSayPleaseWaitInTheMessagePaneUntilTheyEnd)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 40, 30, 2, 2, 5);
    CImageView* pView = ViewOf(Open(Write("wait.tif", {page.get()})));
    ASSERT_NE(pView, nullptr);
    {
        const CWaitStatus wait;
        EXPECT_EQ(Pane(pView, 0), "Please Wait...");
    }
    EXPECT_EQ(Pane(pView, 0), "");
    {
        const CWaitStatus wait("Reading");
        EXPECT_EQ(Pane(pView, CImageView::PANE_POSITION), "Reading");
    }
    EXPECT_EQ(Pane(pView, CImageView::PANE_POSITION), "");
}

// Covers the zoom tool's steps and limits, the scroll position after a click, and scrolling by a
// drag near the window's edge.
TEST_F(ImageEditorWindow, TheZoomToolZoomsAboutTheClickAndDragsScrollNearTheEdges)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 1500, 1200, 10, 10, 20);
    CImageDoc* pDoc = Open(Write("big.tif", {page.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // Keeps the window smaller than the page, which is 750 x 600 at 50%, so that there is room to
    // scroll both ways.
    pView->GetParentFrame()->m_hWnd->resize(500, 400);
    QCoreApplication::processEvents();
    pDoc->SetTool(CImageDoc::TOOL_ZOOM);
    // Left clicks zoom in and right clicks zoom out. The tool stops at 10% on the way out,
    // although the 8% level exists and can be chosen by its command; at 8% a right click changes
    // nothing.
    const struct {
        const char* pszClick;
        bool bLeft;
        int nFrom;
        int nTo;
    } clicks[] = {
        {"in from 33%", true, 7, 8},   {"in at 400%", true, 11, 11},     {"out from 14%", false, 3, 2},
        {"out at 10%", false, 1, 1},   {"out at 8%", false, 0, 0},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.pszClick);
        RunCommand(ID_IMAGE_ZOOM_FIRST + c.nFrom);
        if (c.bLeft) {
            pView->OnLButtonDown(MK_LBUTTON, CPoint(20, 20));
            pView->OnLButtonUp(0, CPoint(20, 20));
        } else {
            pView->OnRButtonDown(MK_RBUTTON, CPoint(20, 20));
        }
        EXPECT_EQ(pView->GetZoomIndex(), c.nTo);
    }
    // The clicked point comes to the middle at the next zoom.
    RunCommand(ID_IMAGE_ZOOM_FIRST + 7);
    // At 33% the point is 300 * 100 / 33 = 909 and 250 * 100 / 33 = 757 in the image.
    pView->OnLButtonDown(MK_LBUTTON, CPoint(300, 250));   // image (909, 757)
    CRect client;
    pView->GetClientRect(&client);
    // The zoom has already changed on the press, before any release.
    EXPECT_EQ(pView->GetZoomIndex(), 8);
    // At 50% the image point lies at 909 / 2 = 454 and 757 / 2 = 378. Taking off half the client
    // size puts it in the middle of the window.
    EXPECT_EQ(pView->GetDeviceScrollPosition(), CPoint(454 - client.Width() / 2, 378 - client.Height() / 2));

    // Dragging near an edge scrolls ten pixels that way.
    const CPoint before = pView->GetDeviceScrollPosition();
    // The button is still down from the click above. Five pixels from the right edge scrolls
    // right; the next move, three from the top, scrolls up only, since its x is central.
    pView->OnMouseMove(MK_LBUTTON, CPoint(client.right - 5, client.Height() / 2));
    EXPECT_EQ(pView->GetDeviceScrollPosition(), CPoint(before.x + 10, before.y));
    pView->OnMouseMove(MK_LBUTTON, CPoint(client.Width() / 2, 3));
    EXPECT_EQ(pView->GetDeviceScrollPosition(), CPoint(before.x + 10, before.y - 10));
    pView->OnMouseMove(0, CPoint(client.right - 5, 3));
    EXPECT_EQ(pView->GetDeviceScrollPosition(), CPoint(before.x + 10, before.y - 10)) << "no button, no scroll";
}

// Draws a level line, which must change nothing, and then a sloping one, which must turn the page,
// keep its size and be undone exactly.
TEST_F(ImageEditorWindow, TheDeskewToolLevelsThePageAlongTheDrawnLine)
{
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 300, 200, 100, 60, 40);
    CImageDoc* pDoc = Open(Write("skewed.tif", {page.get()}));
    CImageView* pView = ViewOf(pDoc);
    ASSERT_NE(pView, nullptr);
    // Copies the whole bitmap, so comparisons catch a change in any byte, row padding included.
    const auto pixels = [pDoc] {
        const DibImage* pPage = pDoc->GetCurrentImage();
        return std::vector<BYTE>(pPage->pBits, pPage->pBits + size_t(GetImageStride(pPage)) * GetImageHeight(pPage));
    };
    const std::vector<BYTE> before = pixels();
    // Without a button the pane shows the image point under the mouse.
    pView->OnMouseMove(0, CPoint(33, 66));
    // Window points are scaled back to the image: 33 * 100 / 33 = 100 and 66 * 100 / 33 = 200.
    EXPECT_EQ(Pane(pView, CImageView::PANE_POSITION), "100,200");

    pDoc->SetTool(CImageDoc::TOOL_DESKEW);
    const auto drag = [pView](CPoint from, CPoint to) {
        pView->OnLButtonDown(MK_LBUTTON, from);
        pView->OnMouseMove(MK_LBUTTON, to);
    };
    drag(CPoint(20, 20), CPoint(60, 20));
    pView->OnLButtonUp(0, CPoint(60, 20));
    // No undo step may be recorded for a line without slope, or the user would have to undo a
    // change that never happened.
    EXPECT_FALSE(pDoc->HasUndo()) << "a level line turns nothing";
    EXPECT_EQ(pixels(), before);

    drag(CPoint(10, 10), CPoint(70, 12));
    // During the drag this pane holds the line's start: 10 * 100 / 33 = 30.
    EXPECT_EQ(Pane(pView, CImageView::PANE_POSITION), "30,30");
    // The size pane holds the line's end, not its extent: 70 * 100 / 33 = 212 and 12 * 100 / 33 =
    // 36.
    EXPECT_EQ(Pane(pView, CImageView::PANE_SIZE), "212x36");
    pView->OnLButtonUp(0, CPoint(70, 12));
    EXPECT_TRUE(pDoc->HasUndo());
    EXPECT_EQ(GetImageWidth(pDoc->GetCurrentImage()), 300);
    EXPECT_EQ(GetImageHeight(pDoc->GetCurrentImage()), 200);
    EXPECT_NE(pixels(), before);
    // The drawn line must not stay in the tracker once the button is released.
    EXPECT_TRUE(pView->GetTracker().GetRect().IsRectEmpty());
    RunCommand(ID_EDIT_UNDO);
    // Undo has to bring back the stored pixels; turning the page the other way would not restore
    // them bit for bit.
    EXPECT_EQ(pixels(), before);
}

// Save As takes its starting folder from a stored application property, not from where the
// document lies, and stores the folder of the chosen file afterwards.
TEST_F(ImageEditorWindow, SaveAsStartsInTheImageFolderLastChosenAndRemembersTheNewOne)
{
    CTonvia4App& app = apptest::PreparedApp();
    // The property outlives the document, so its value is kept here and put back at the end of the
    // test.
    const CString strStored = app.GetString(PROPERTY_LAST_IMAGE_FOLDER);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("before"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("after"));
    app.SetString(PROPERTY_LAST_IMAGE_FOLDER, CString(m_dir.filePath("before")));
    test::ImagePtr page = SquarePage(IMAGE_BILEVEL, 40, 30, 2, 2, 5);
    // The file lies in neither subfolder, and its name has two dots to show how much is taken off
    // as the extension.
    CImageDoc* pDoc = Open(Write("scan.v2.tif", {page.get()}));
    ASSERT_NE(pDoc, nullptr);
    const QString chosen = m_dir.filePath("after/saved.tif");
    {
        apptest::ScriptedFileDialogs dialogs([&chosen](const FileDialogRequest&) {
            // Stands in for the user: returns the chosen path together with the file type picked
            // in the dialog.
            return FileDialogAnswer{{chosen}, BuildFileFilter(CImageDoc::FILTER_TIFF_PACKBITS)};
        });
        ASSERT_TRUE(pDoc->DoSave(nullptr));
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        // The old folder joined with the document's name without its last extension only:
        // scan.v2.tif becomes scan.v2, not scan.
        EXPECT_EQ(dialogs.Requests()[0].strStartPath, m_dir.filePath("before/scan.v2"));
    }
    EXPECT_EQ(app.GetString(PROPERTY_LAST_IMAGE_FOLDER).ToQString(), m_dir.filePath("after"));
    EXPECT_EQ(pDoc->GetPathName().ToQString(), chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    app.SetString(PROPERTY_LAST_IMAGE_FOLDER, strStored);
}

} // namespace
} // namespace tv
