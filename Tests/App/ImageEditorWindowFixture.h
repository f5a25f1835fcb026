/*
 * Gives each test a main window with no documents open, and takes the steps they share: draw a
 * page, save it as a TIFF, open it through the application, find its view and read a pane. The
 * usual path is SquarePage, Write, Open, ViewOf, Pane. The application is shared between tests, so
 * documents are closed both before and after each one.
 */
#pragma once
// The image editor inside the test program's main window: image files
// written to a temporary folder and opened there, with the view, its status
// panes and small pages drawn in code.

#include "AppTestSupport.h"
#include "../Recognition/ImageToolkit/ToolkitTestImages.h"

#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageView.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Tonvia4.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {

class ImageEditorWindow : public testing::Test {
protected:
    ImageEditorWindow()
    {
        // Called for its effect: the window has to be there before documents are closed.
        apptest::MainWindow();
        apptest::CloseAllDocuments();
    }
    // The body runs before m_dir is destroyed, so documents close while their files still exist.
    ~ImageEditorWindow() override { apptest::CloseAllDocuments(); }

    // A white page with a black square of the side at (left, top).
    static test::ImagePtr SquarePage(int nKind, int nWidth, int nHeight, int nLeft, int nTop, int nSide)
    {
        // Bilevel pages carry ink in set bits, so 0 is white there, while a grey page is white at
        // 255.
        test::ImagePtr page = test::MakeImage(nKind, nWidth, nHeight, nKind == IMAGE_BILEVEL ? 0 : 255);
        // Nothing is clipped: the square must lie inside the page. Left 10 and side 20 fill
        // columns 10 to 29.
        for (int y = nTop; y < nTop + nSide; ++y) {
            for (int x = nLeft; x < nLeft + nSide; ++x) {
                if (nKind == IMAGE_BILEVEL)
                    SetBilevelPixel(GetImageRow(page.get(), y), x, true);
                else
                    GetImageRow(page.get(), y)[x] = 0;
            }
        }
        return page;
    }
    static bool IsInk(const DibImage* pPage, int x, int y)
    {
        const BYTE* pRow = GetImageRow(pPage, y);
        return GetImageBitCount(pPage) == 1 ? GetBilevelPixel(pRow, x) : pRow[x] < 128;
    }

    std::string Write(const char* pszName, const std::vector<const DibImage*>& pages)
    {
        const std::string path = m_dir.filePath(pszName).toStdString();
        // A failed save is recorded but the path is still returned.
        EXPECT_EQ(SaveImages(path.c_str(), pages.data(), static_cast<int>(pages.size()), CImageDoc::KIND_TIFF_PACKBITS),
                  0);
        return path;
    }
    static CImageDoc* Open(const std::string& path)
    {
        // Null when the open fails or yields another kind of document.
        auto* pDoc = dynamic_cast<CImageDoc*>(apptest::PreparedApp().OpenDocumentFile(path.c_str()));
        QCoreApplication::processEvents();
        return pDoc;
    }
    static CImageView* ViewOf(const CDocument* pDoc)
    {
        // Accepts null, so the result of Open can be passed straight in.
        POSITION pos = pDoc != nullptr ? pDoc->GetFirstViewPosition() : nullptr;
        return pos != nullptr ? dynamic_cast<CImageView*>(pDoc->GetNextView(pos)) : nullptr;
    }
    static QString Pane(CImageView* pView, int nPane)
    {
        CStatusBarMac* pBar = pView->GetParentFrame()->FindStatusBar();
        // A missing bar or pane yields a text that fails the comparison instead of a crash.
        return pBar != nullptr && pBar->GetPane(nPane) != nullptr ? pBar->GetPane(nPane)->text() : QString("(none)");
    }
    QTemporaryDir m_dir;
};

} // namespace tv
