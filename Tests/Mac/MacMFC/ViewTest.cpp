/*
 * Runs the print sequence of CView against PDF files and checks which pages are printed, in what
 * order and with which callbacks. A logging view supplies the file name and page limits, records
 * each callback and passes the work on to the base class. Most tests start at OnFilePrint; a
 * downward range goes straight to PrintPageRange. The remaining tests cover the flag that ends a
 * run and the message shown for preview.
 */
#include "Mac/MacMFC/View.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "../../TestWinApp.h"

#include <QFile>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// Prints straight into a PDF file and logs what the print run asks of it.
class CLoggingPrintView : public CView {
public:
    BOOL PrintsToFileDirectly() override { return TRUE; }
    CString GetPrintFileName() override { return m_strFileName; }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->m_pPD->setMinMax(1, m_nMaxPage);
        // With both values 0 the range is left unset, and the page limits alone decide what is
        // printed.
        if (m_nFrom != 0 || m_nTo != 0)
            pInfo->m_pPD->setFromTo(m_nFrom, m_nTo);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_beginPages.push_back(static_cast<int>(pInfo->m_nCurPage));
        // Copied here because the test looks at the drawing area after the run, when the print
        // info is no longer at hand.
        m_rectAtBegin = pInfo->m_rectDraw;
        EXPECT_TRUE(pDC->IsPrinting());
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pages.push_back(static_cast<int>(pInfo->m_nCurPage));
        // Recorded per page, so the test can tell that the DC counts as printing on every page and
        // not just at the start.
        m_printingFlags.push_back(pDC->IsPrinting());
        CView::OnPrint(pDC, pInfo);
    }
    void OnDraw(CDC* pDC) override { pDC->FillSolidRect(10, 10, 50, 50, 0); }
    void OnEndPrinting(CDC* pDC, CPrintInfo*) override
    {
        ++m_nEndCalls;
        // The end callback is expected without a DC, so an override must not draw in it.
        EXPECT_EQ(pDC, nullptr);
    }
    // A range the dialog cannot hold: from a higher page down to a lower.
    void PrintDownwards(int nFrom, int nTo)
    {
        // Takes the place of OnFilePrint: it prepares in the same way, then passes the range on
        // without going through the dialog.
        CPrintInfo info;
        if (OnPreparePrinting(&info))
            PrintPageRange(info, nFrom, nTo);
    }

    CString m_strFileName;
    // 0xFFFF as the maximum means that the last page is unknown.
    int m_nMaxPage = 0xFFFF;
    int m_nFrom = 0;
    int m_nTo = 0;
    std::vector<int> m_beginPages;
    std::vector<int> m_pages;
    std::vector<BOOL> m_printingFlags;
    CRect m_rectAtBegin;
    int m_nEndCalls = 0;
};

// The number of pages of a PDF file as Qt writes it.
int PdfPageCount(const QString& strPath)
{
    QFile file(strPath);
    // A missing file gives -1, which no expected page count can equal.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/")
                            + bytes.count("/Type /Page ") - bytes.count("/Type /Pages "));
}

TEST(ViewPrinting, PrintsTheChosenPagesInOrderIntoAPdfFile)
{
    struct Case {
        int nMaxPage;
        int nFrom;
        int nTo;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {3, 0, 0, {1, 2, 3}},
        {0xFFFF, 0, 0, {1}},   // the last page is not known
        {4, 2, 7, {2, 3, 4}},  // clamped to the maximum
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMaxPage);
        // Each run writes to a file of its own, so pages left from an earlier run cannot be
        // counted again.
        const QString strPath = dir.filePath(QStringLiteral("run%1.pdf").arg(++nRun));
        CLoggingPrintView view;
        view.m_strFileName = CString(strPath);
        view.m_nMaxPage = c.nMaxPage;
        view.m_nFrom = c.nFrom;
        view.m_nTo = c.nTo;
        view.OnFilePrint();
        EXPECT_EQ(view.m_pages, c.pages);
        // One entry only: OnBeginPrinting runs once per job and already sees the first page to be
        // printed, 2 in the third case.
        EXPECT_EQ(view.m_beginPages, std::vector<int>{c.pages.front()});
        EXPECT_EQ(view.m_printingFlags, std::vector<BOOL>(c.pages.size(), TRUE));
        EXPECT_FALSE(view.m_rectAtBegin.IsRectEmpty());
        EXPECT_EQ(view.m_nEndCalls, 1);
        EXPECT_EQ(PdfPageCount(strPath), static_cast<int>(c.pages.size()));
    }
}

TEST(ViewPrinting, ARangeThatRunsDownPrintsBackwards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("down.pdf"));
    CLoggingPrintView view;
    view.m_strFileName = CString(strPath);
    view.m_nMaxPage = 9;
    view.PrintDownwards(5, 2);
    // Both ends belong to the range, so 5 down to 2 makes four pages.
    EXPECT_EQ(view.m_pages, (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(view.m_beginPages, std::vector<int>{5});
    EXPECT_EQ(PdfPageCount(strPath), 4);
}

TEST(ViewPrinting, DirectPrintingWithoutAFileNamePrintsNothing)
{
    CLoggingPrintView view;
    view.m_nMaxPage = 3;
    // m_strFileName was never set. The run stops before OnBeginPrinting, and OnEndPrinting is
    // therefore not called either.
    view.OnFilePrint();
    EXPECT_TRUE(view.m_pages.empty());
    EXPECT_TRUE(view.m_beginPages.empty());
    EXPECT_EQ(view.m_nEndCalls, 0);
}

TEST(ViewPrinting, TheContinueFlagFollowsTheKnownLastPage)
{
    CView view;
    CPrintInfo info;
    CDC dc;
    struct Case {
        int nMaxPage;
        UINT nCurPage;
        BOOL bContinue;
    };
    // With 3 known pages, page 2 goes on. With an unknown last page only page 1 does, which is why
    // the 0xFFFF case above prints a single page.
    for (const Case& c : {Case{3, 2, TRUE}, Case{0xFFFF, 1, TRUE}, Case{0xFFFF, 2, FALSE}}) {
        info.m_pPD->setMinMax(1, c.nMaxPage);
        info.m_nCurPage = c.nCurPage;
        view.OnPrepareDC(&dc, &info);
        EXPECT_EQ(info.m_bContinuePrinting, c.bContinue) << c.nMaxPage << " " << c.nCurPage;
    }
}

TEST(ViewPrinting, PreviewReportsThatTheCommandFailed)
{
    std::vector<QString> texts;
    // The hook answers Ok itself and keeps the text, so the test needs nobody to click the box.
    SetMessageBoxHook([&texts](QMessageBox& box) {
        texts.push_back(box.text());
        return static_cast<int>(QMessageBox::Ok);
    });
    CView view;
    view.OnFilePrintPreview();
    // The hook refers to the local vector, so it has to be removed before the test returns.
    SetMessageBoxHook({});
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("The command could not be carried out.")});
}

} // namespace
} // namespace tv
