/*
 * Ties a view to its document, its frame and the printer. Creation adds the view to the document
 * of the create context, commands the window does not handle go on to that document, and a mouse
 * activation makes the view the frame's active one. Screen and paper share OnDraw: OnPaint calls
 * it directly, while OnFilePrint asks OnPreparePrinting first and then has PrintPageRange call the
 * printing hooks page by page. Views must be created with new, because PostNcDestroy deletes them.
 */
#include "Mac/MacMFC/View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace tv {

namespace {

constexpr int MA_NOACTIVATE = 3;
constexpr int MA_NOACTIVATEANDEAT = 4;
// The maximum page of a view that cannot tell its last page.
constexpr int kUnknownLastPage = 0xFFFF;

// The command states follow an activation change once it is complete.
void PostRefreshOfAllActions()
{
    // Captures nothing and looks the manager up when the task runs, so the task stays valid after
    // the view that posted it is gone.
    PostTask([] {
        if (TVQtActionManager* pManager = TVQtActionManager::Instance())
            pManager->UpdateAllActions();
    });
}

} // namespace

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::~CView()
{
    // Without this the document would keep a pointer to a destroyed view.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::IsView() const
{
    return TRUE;
}

BOOL CView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, CCreateContext* pContext)
{
    TV_NOT_IMPLEMENTED_WARN("TVMacView HIView API");
    if (pParentWnd != nullptr) {
        m_pOuterWidget = pParentWnd->m_pOuterWidget;
        pParentWnd->AddChild(static_cast<int>(nID), this);
    }
    m_pParent = pParentWnd;
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect,
                                       pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                                       reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nID)), pContext);
    return OnCreate(&cs) != -1;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr || *cs.lpszClass == '\0')
        cs.lpszClass = "AfxFrameOrView70s";
    // A plain border is traded for the sunken client edge, so the window does not get both.
    if (cs.style & WS_BORDER) {
        cs.style &= ~static_cast<LONG>(WS_BORDER);
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The base goes first, so a view whose window creation failed is not added to the document.
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    const auto* pContext = static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetParentFrame();
    // Done while the parent frame can still be found, so the frame does not keep a dying view as
    // its active one.
    if (pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    PostRefreshOfAllActions();
    // Nothing may touch the object after this.
    delete this;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocument == nullptr)
        return FALSE;
    // Stays in scope until the document's handler has returned.
    CPushRoutingView scope(this);
    return m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // Both results refuse activation, so the frame's active view is left as it is.
    if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT)
        return nResult;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetActiveView(this);
    return nResult;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // The null print info marks screen drawing, for which the base OnPrepareDC does nothing.
    OnPrepareDC(&dc, nullptr);
    OnDraw(&dc);
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const
{
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return nullptr;
    if (const auto* pSplitter = dynamic_cast<const CSplitterWnd*>(GetParent())) {
        // Pane ids count 16 to a row, so pane offset 18 is row 1, column 2. Its horizontal bar is
        // number 2 and its vertical bar number 1: panes of a column share the former, panes of a
        // row the latter.
        const int nPane = pSplitter->FindChildId(this) - static_cast<int>(AFX_IDW_PANE_FIRST);
        if (nPane >= 0 && nPane < static_cast<int>(AFX_IDW_HSCROLL_FIRST - AFX_IDW_PANE_FIRST)) {
            const int nBarID = nBar == SB_HORZ ? static_cast<int>(AFX_IDW_HSCROLL_FIRST) | (nPane % 16)
                                               : static_cast<int>(AFX_IDW_VSCROLL_FIRST) + nPane / 16;
            return dynamic_cast<CScrollBar*>(pSplitter->FindChild(nBarID));
        }
    }
    const CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == nullptr)
        return nullptr;
    return nBar == SB_HORZ ? pFrame->GetHorzScrollBar() : pFrame->GetVertScrollBar();
}

CSplitterWnd* CView::GetParentSplitter(BOOL bAnyState) const
{
    auto* pSplitter = dynamic_cast<CSplitterWnd*>(GetParent());
    if (pSplitter == nullptr || bAnyState)
        return pSplitter;
    // A minimised window anywhere from the splitter upwards makes the result null.
    for (const CWnd* pWnd = pSplitter; pWnd != nullptr; pWnd = pWnd->GetParent()) {
        if (pWnd->IsIconic())
            return nullptr;
    }
    return pSplitter;
}

void CView::OnPreparePrintPage(CPrintInfo*)
{
}

BOOL CView::PrintsToFileDirectly()
{
    return FALSE;
}

CString CView::GetPrintFileName()
{
    return CString();
}

BOOL CView::OnScroll(UINT, UINT, BOOL)
{
    return FALSE;
}

BOOL CView::OnScrollBy(CSize, BOOL)
{
    return FALSE;
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    if (pInfo == nullptr)
        return;
    // Without a known last page only page 1 is printed.
    pInfo->m_bContinuePrinting = pInfo->m_pPD->maxPage() != kUnknownLastPage || pInfo->m_nCurPage == 1;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    // Takes the focus only within the active top-level window, so a view activated in the
    // background does not pull it over.
    if (bActivate && IsTopParentActive())
        SetFocus();
    PostRefreshOfAllActions();
}

void CView::OnActivateFrame(UINT, CFrameWnd*)
{
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate();
}

BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!PrintsToFileDirectly()) {
        QPrintDialog& dialog = *pInfo->m_pPD;
        // Presets the whole page range, so accepting the dialog unchanged prints everything.
        dialog.setFromTo(dialog.minPage(), dialog.maxPage());
        return dialog.exec() == QDialog::Accepted;
    }
    const CString strFileName = GetPrintFileName();
    if (strFileName.IsEmpty())
        return FALSE;
    pInfo->m_pPrinter->setOutputFileName(strFileName.ToQString());
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    if (!OnPreparePrinting(&printInfo))
        return;
    PrintPageRange(printInfo, printInfo.m_pPD->fromPage(), printInfo.m_pPD->toPage());
}

void CView::PrintPageRange(CPrintInfo& printInfo, int nFromPage, int nToPage)
{
    const QPrintDialog& dialog = *printInfo.m_pPD;
    const int nMin = dialog.minPage();
    const int nMax = std::max(dialog.maxPage(), nMin);
    // A page number of 0 means none was chosen: "to" becomes the last page and "from" the first.
    // Other values are pulled into the range, so with pages 1 to 10 a "to" of 25 becomes 10.
    const int nTo = std::clamp(nToPage == 0 ? nMax : nToPage, nMin, nMax);
    const int nFrom = std::clamp(nFromPage == 0 ? nMin : nFromPage, nMin, nMax);
    // A reversed range prints backwards: from 5 to 3 the step is -1 and the end is 2, giving pages
    // 5, 4, 3.
    const int nStep = nTo >= nFrom ? 1 : -1;
    // An unknown last page serves as the end marker and is not printed itself; the run is then
    // expected to stop earlier through m_bContinuePrinting.
    const int nEnd = nTo == kUnknownLastPage ? nTo : nTo + nStep;

    QPrinter& printer = *printInfo.m_pPrinter;
    // Called once before the painter begins, while printer settings can still take effect, and
    // again for each page in the loop.
    OnPreparePrintPage(&printInfo);
    QPainter painter;
    painter.begin(&printer);
    for (int nPage = nFrom; nPage != nEnd; nPage += nStep) {
        const bool bFirstPage = nPage == nFrom;
        printInfo.m_nCurPage = static_cast<UINT>(nPage);
        OnPreparePrintPage(&printInfo);
        // Read after the page hook, so a layout it changed is taken into account.
        if (bFirstPage)
            printInfo.m_rectDraw = CRect(printer.pageLayout().paintRectPixels(printer.resolution()));
        // The painter stays the print run's: each page's device context
        // gives it back before it goes.
        auto pDC = std::make_unique<CDC>(nullptr, &painter, nullptr);
        pDC->m_bPrinting = TRUE;
        if (bFirstPage)
            OnBeginPrinting(pDC.get(), &printInfo);
        // Follows OnBeginPrinting and decides, through m_bContinuePrinting, whether this page is
        // printed at all.
        OnPrepareDC(pDC.get(), &printInfo);
        if (!printInfo.m_bContinuePrinting) {
            pDC->Detach();
            break;
        }
        // The painter's begin already opened the first page. Later pages are opened only after the
        // check above, so stopping leaves no blank sheet at the end.
        if (!bFirstPage)
            printer.newPage();
        OnPrint(pDC.get(), &printInfo);
        pDC->Detach();
    }
    painter.end();
    // Runs after the painter has ended and gets no device context, so an override can clean up but
    // not draw. It is also reached when the loop stopped early.
    OnEndPrinting(nullptr, &printInfo);
}

void CView::OnFilePrintPreview()
{
    AfxMessageBox(AFX_IDP_COMMAND_FAILURE, 0);
}

} // namespace tv
