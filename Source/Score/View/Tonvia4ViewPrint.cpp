// The score view's printing at printer resolution, PDF files through the
// same print job, and print preview with the return to the main view.

#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScorePaneSplitter.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/ScoreViewHost.h"
#include "Settings/PropertiesOwner.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace tv {

namespace {

// Application settings: the pages centred for output, and colours kept in
// print.
constexpr UINT PROPERTY_CENTER_OUTPUT_ON_PAGE = 52;
constexpr UINT PROPERTY_PRINT_IN_COLOURS = 1539;
// The printer's resolution for every job.
constexpr int PRINT_RESOLUTION = 7200;
// The save dialog's file type of PDF files.
constexpr int FILE_TYPE_PDF = 0x40000;
// The main frame's mode tabs: the note editor and print preview.
constexpr int MODE_TAB_SCORE = 1;
constexpr int MODE_TAB_PRINT_PREVIEW = 4;
// Every bit of the tool-palette mode word.
constexpr DWORD ALL_MODE_BITS = 0xFFFFFFFF;
// Scroll code that goes to a pixel position.
constexpr UINT SCROLL_TO_PIXEL = SB_THUMBTRACK;

// The caller's default also stands when there is no settings owner, so printing works without one:
// OnFilePrint then centres the pages and OnPrint leaves the colour setting off.
bool PrintSettingOn(UINT nProperty, bool bDefault)
{
    const IPropertiesOwner* pSettings = GetSettings();
    return pSettings != nullptr ? pSettings->GetVisibleBoolOr(nProperty, bDefault) : bDefault;
}

// The three named kinds take Qt's own sizes. A record of another kind is measured instead: its
// width and height, divided by UNITS_PER_INCH, give inches, and FuzzyMatch lets Qt settle on a
// standard size that lies within its tolerance.
QPageSize PaperOfRecord(const tagScorePage& page)
{
    switch (page.paperKind) {
    case PAPER_LETTER:
        return QPageSize(QPageSize::Letter);
    case PAPER_A4:
        return QPageSize(QPageSize::A4);
    case PAPER_LEGAL:
        return QPageSize(QPageSize::Legal);
    default:
        return QPageSize(QSizeF(static_cast<double>(page.width) / UNITS_PER_INCH,
                                static_cast<double>(page.height) / UNITS_PER_INCH),
                         QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    }
}

} // namespace

// The handlers get the view at run time and capture nothing, so the manager can keep them after
// this call. Each pair of IDs in the loops shares one handler.
void CTonvia4View::RegisterPrintCommands(TVQtActionManager& manager)
{
    const auto enableWithPrint = [](CTonvia4View* pView, CCmdUI* pCmdUI) { pCmdUI->Enable(pView->CanPrint()); };
    for (const UINT nID : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [](CTonvia4View* pView) { pView->OnFilePrint(); }, enableWithPrint);
    }
    for (const UINT nID : {ID_FILE_PRINT_PREVIEW, ID_DISPLAY_FULL_PAGES}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID), [](CTonvia4View* pView) { pView->OnFilePrintPreview(); },
            [](CTonvia4View* pView, CCmdUI* pCmdUI) {
                // RunPageSetup calls OnFilePrintPreview directly and so passes by this check,
                // which is why that method must cope with being entered twice.
                pCmdUI->Enable(pView->CanPrint() && !pView->IsInPrintPreview());
            });
    }
    // This one stays enabled even without a preview. OnReturnToMainView then finds no record and
    // restores nothing, but still selects the score tab.
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_RETURN_TO_MAIN_VIEW), [](CTonvia4View* pView) { pView->OnReturnToMainView(); },
        [](CTonvia4View*, CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); });
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_SAVE_AS_PDF), [](CTonvia4View* pView) { pView->OnSaveAsPdf(); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) { pView->OnUpdateSaveAsPdf(pCmdUI); });
}

// The test against this view keeps a pane that is its own partner from calling itself without end.
// The commands that forward to the partner carry the same test.
bool CTonvia4View::CanPrint() const
{
    // The image pane prints its partner's score. The editing context exists
    // exactly while the document has a score.
    if (IsScorePane())
        return m_pContext != nullptr;
    const CTonvia4View* pPartner = GetPartnerScoreView();
    return pPartner != nullptr && pPartner != this && pPartner->CanPrint();
}

// Gives null when the parent window is not a splitter, so callers check the result before they
// size or hide panes.
IScorePaneSplitter* CTonvia4View::GetPaneSplitter() const
{
    return dynamic_cast<IScorePaneSplitter*>(GetParent());
}

// Gives the zoom in percent at which one printed inch holds UNITS_PER_INCH score units. A
// resolution equal to UNITS_PER_INCH gives 100, twice that gives 200. With unequal resolutions the
// smaller one counts, so the page does not outgrow the paper in either direction.
double CTonvia4View::GetPrintZoom(int nResolutionX, int nResolutionY)
{
    const int nResolution = nResolutionX < nResolutionY ? nResolutionX : nResolutionY;
    return nResolution * 100.0 / UNITS_PER_INCH;
}

// The base class runs the whole job from here, calling back OnPreparePrinting, OnBeginPrinting,
// OnPrint for each page and OnEndPrinting. The image pane only hands the command to the score
// pane, which has the context those steps need.
void CTonvia4View::OnFilePrint()
{
    if (!IsScorePane()) {
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
            pPartner->OnFilePrint();
        return;
    }
    CScoreViewDocument* pDocument = GetViewDocument();
    if (pDocument == nullptr || !PrintSettingOn(PROPERTY_CENTER_OUTPUT_ON_PAGE, true)) {
        CView::OnFilePrint();
        return;
    }
    // The centring changes the document just for the job. What ApplyPageCentering returns must go
    // back to RevertPageCentering after the print call, so the three calls have to stay in this
    // order.
    CMultiOperation* pRemembered = pDocument->ApplyPageCentering(this);
    CView::OnFilePrint();
    pDocument->RevertPageCentering(pRemembered, this);
}

// Without a document the name is empty and no dialog opens. Otherwise the dialog starts from the
// export name with the pdf ending.
CString CTonvia4View::GetPrintFileName()
{
    if (GetDocument() == nullptr)
        return CString();
    return CString(TVQtFileDialog::GetSaveFileName(FILE_TYPE_PDF, FILE_TYPE_PDF, GetExportName("pdf").ToQString(),
                                                   nullptr));
}

// Fills the record only when it returns true; on false the caller's record is left as it was. The
// context is synced before it is asked for the current part, so the part and its page list match
// the present score.
bool CTonvia4View::GetPrintPaper(tagScorePage& page)
{
    if (!m_pContext)
        return false;
    m_pContext->EnsureSynced();
    const CPart* pPart = m_pContext->GetCurrentPart();
    if (pPart == nullptr)
        return false;
    // The job reads the record without moving the counter that
    // pagination hands the records out by.
    const CScorePageList& pages = pPart->GetPageList();
    page = pages.GetPageLayout(pages.nextPage);
    return true;
}

// Returning FALSE ends the job before it starts: with no score, no paper record or no laid-out
// pages there is nothing to print. Otherwise the page range and the paper are set up first and
// DoPreparePrinting comes last, since it works with the dialog and printer as they are left here.
BOOL CTonvia4View::OnPreparePrinting(CPrintInfo* pInfo)
{
    const CScore* pScore = GetScore();
    tagScorePage paper;
    if (pScore == nullptr || !GetPrintPaper(paper) || pScore->GetLayoutPages().empty())
        return FALSE;
    QPrintDialog& dialog = *pInfo->m_pPD;
    dialog.setMinMax(1, static_cast<int>(pScore->GetLayoutPages().size()));

    QPrinter& printer = *pInfo->m_pPrinter;
    // This is a copy of the printer's layout, so the changes take effect only through
    // setPageLayout below. Full page mode goes in first because in Qt's standard mode margins are
    // held to the printer's minimum, and the zero margins could be refused.
    QPageLayout layout = printer.pageLayout();
    layout.setMode(QPageLayout::FullPageMode);
    layout.setPageSize(PaperOfRecord(paper));
    // Only a record that says landscape turns the paper; a record whose
    // orientation is not set prints as it is laid out.
    layout.setOrientation(paper.orientation == ORIENTATION_LANDSCAPE ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
    layout.setUnits(QPageLayout::Inch);
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);
    printer.setResolution(PRINT_RESOLUTION);
    // OnSaveAsPdf sets the flag. The range is then preset to the whole score, for example 1 to 12
    // for twelve layout pages.
    if (m_bPrintToFile)
        dialog.setFromTo(dialog.minPage(), dialog.maxPage());
    return DoPreparePrinting(pInfo);
}

// Lays out the whole score once at the printer's zoom, so that OnPrint only has to pick pages from
// the result. The new context also marks the job as begun: OnPrint and OnEndPrinting do nothing
// without it.
void CTonvia4View::OnBeginPrinting(CDC* pDC, CPrintInfo*)
{
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    const double dZoom = GetPrintZoom(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    CToolPaletteState& tools = GetToolPaletteState();
    // The mode word is saved before the hand mode replaces it, and OnEndPrinting writes it back.
    m_dwSavedToolMode = tools.GetModeFlags();
    tools.SetModeFlags(ALL_MODE_BITS, CToolPaletteState::MODE_HAND);
    // The layout held so far was not made for the printer's zoom, so it is dropped before the new
    // one is built. Zoom and page arrangement must be in the context before LayoutForPainting
    // reads them.
    pScore->InvalidateLayout(nullptr);
    m_pPrintContext = std::make_unique<CPaintContext>(&pScore->GetTextStyles());
    m_pPrintContext->SetZoom(dZoom);
    m_pPrintContext->ResetPages(CPaintContext::ARRANGE_PRINT);
    pScore->LayoutForPainting(*m_pPrintContext);
}

// Draws one page of the layout that OnBeginPrinting made. The second argument of BeginPaint is the
// inverse of the colour setting: with the setting off or missing, TRUE is passed.
void CTonvia4View::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const CScore* pScore = GetScore();
    if (pScore == nullptr || !m_pPrintContext)
        return;
    const std::vector<CLayoutPage*>& pages = pScore->GetLayoutPages();
    // Printed pages count from 1 and the vector from 0, so page 3 draws pages[2]. For page 0 the
    // unsigned subtraction wraps to a huge index, which the check below turns away along with
    // pages past the end.
    const size_t nIndex = static_cast<size_t>(pInfo->m_nCurPage) - 1;
    if (pInfo->m_nCurPage == 0 || nIndex >= pages.size())
        return;
    m_pPrintContext->SetDocument(pScore->GetDocument());
    // Each page's BeginPaint binds that page's DC; the context goes at the
    // end of the job, so no EndPaint.
    m_pPrintContext->BeginPaint(pDC, PrintSettingOn(PROPERTY_PRINT_IN_COLOURS, false) ? FALSE : TRUE, TRUE);
    CLayoutPage* pPage = pages[nIndex];
    pPage->LayoutRows(*m_pPrintContext);
    pPage->Draw(*m_pPrintContext, nullptr, nullptr);
}

// The context guards the restore: without it OnBeginPrinting saved no tool mode, and an old value
// would be written over the current one.
void CTonvia4View::OnEndPrinting(CDC*, CPrintInfo*)
{
    if (!m_pPrintContext)
        return;
    m_pPrintContext.reset();
    GetToolPaletteState().SetModeFlags(ALL_MODE_BITS, m_dwSavedToolMode);
    // Drops the layout made at printer resolution, so that the screen does not go on with it.
    if (CScore* pScore = GetScore())
        pScore->InvalidateLayout(nullptr);
}

void CTonvia4View::OnSaveAsPdf()
{
    // The score pane prints, so the flag goes with the call.
    if (!IsScorePane()) {
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
            pPartner->OnSaveAsPdf();
        return;
    }
    // OnPreparePrinting reads the flag while OnFilePrint runs. It is cleared afterwards so that
    // the next ordinary print job does not get its range preset.
    m_bPrintToFile = true;
    OnFilePrint();
    m_bPrintToFile = false;
}

void CTonvia4View::OnUpdateSaveAsPdf(CCmdUI* pCmdUI) const
{
    const CScoreViewDocument* pDocument = GetViewDocument();
    pCmdUI->Enable(pDocument != nullptr && !pDocument->IsMidiPlaying() && CanPrint());
}

// Both panes keep a record while preview is on, but only the score pane fills one in. The image
// pane's record stays at its initial values, and the score pane does the rest of the work.
void CTonvia4View::OnFilePrintPreview()
{
    // A second entry keeps the state from before the first, which is the
    // one to come back to.
    const bool bEntered = m_pPreview != nullptr;
    if (!bEntered)
        m_pPreview = std::make_unique<tagPreviewRecord>();
    if (!IsScorePane()) {
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
            pPartner->OnFilePrintPreview();
        return;
    }
    CScore* pScore = GetScore();
    // All of this is read before the steps below change the zoom, the arrangement and the tool
    // mode. The pane size in particular must be taken before ShowScorePaneOnly, or the way back
    // would restore the preview's own split.
    if (!bEntered) {
        tagPreviewRecord& record = *m_pPreview;
        IScorePaneSplitter* pSplitter = GetPaneSplitter();
        record.nFirstPaneSize = pSplitter != nullptr ? pSplitter->GetFirstPaneSize() : 0;
        record.dZoom = m_dZoom;
        record.nPageArrangement = pScore != nullptr ? pScore->GetPageArrangement() : 0;
        const CToolPaletteState& tools = GetToolPaletteState();
        record.dwModeFlags = tools.GetModeFlags();
        record.nSelectedTool = tools.GetSelectedTool();
        const CPoint ptScroll = GetScrollPosition();
        record.nScrollX = ptScroll.x;
        record.nScrollY = ptScroll.y;
        record.bShowScanView = 0;
        if (pSplitter != nullptr)
            pSplitter->ShowScorePaneOnly();
    }
    // From here on the steps run on a second entry too, so the preview's zoom, arrangement and
    // hand mode are set anew while the saved state stays untouched.
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->SelectMode(MODE_TAB_PRINT_PREVIEW, false);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ShowWindow(SW_MAXIMIZE);
    OnZoomCommand(ID_ZOOM_50);
    if (pScore != nullptr) {
        // The arrangement is only a setting until RelayoutPages places the pages by it.
        pScore->SetPageArrangement(CPaintContext::ARRANGE_HORIZONTAL);
        pScore->RelayoutPages();
    }
    GetToolPaletteState().SetModeFlags(ALL_MODE_BITS, CToolPaletteState::MODE_HAND);
    UpdateToolCursor(FALSE);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    OnActivateView(TRUE, this, nullptr);
}

void CTonvia4View::OnReturnToMainView()
{
    // The image pane drops its own record before forwarding, since the score pane resets only the
    // one it holds.
    if (!IsScorePane()) {
        m_pPreview.reset();
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
            pPartner->OnReturnToMainView();
        return;
    }
    if (IScoreViewHost* pHost = GetScoreViewHost())
        pHost->SelectMode(MODE_TAB_SCORE, true);
    if (m_pPreview) {
        // Works on a copy, so the saved values hold to the end whatever the calls below do to
        // m_pPreview.
        const tagPreviewRecord record = *m_pPreview;
        if (IScorePaneSplitter* pSplitter = GetPaneSplitter())
            pSplitter->SetFirstPaneSize(record.nFirstPaneSize);
        if (CScore* pScore = GetScore())
            pScore->SetPageArrangement(record.nPageArrangement);
        SetZoom(record.dZoom);
        // The partner gets the zoom saved from the score pane; its own was not recorded.
        if (CTonvia4View* pPartner = GetPartnerScoreView(); pPartner != nullptr && pPartner != this)
            pPartner->SetZoom(record.dZoom);
        if (CDocument* pDocument = GetDocument())
            pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
        GetToolPaletteState().SetModeFlags(ALL_MODE_BITS, record.dwModeFlags);
        UpdateToolCursor(FALSE);
        // The scroll position is in pixels of the old zoom and arrangement, so it is restored
        // after both. A negative value is raised to 0 first, because as a UINT -1 would become
        // 4294967295.
        ScrollHorizontal(SCROLL_TO_PIXEL, static_cast<UINT>(std::max(0, record.nScrollX)));
        ScrollVertical(SCROLL_TO_PIXEL, static_cast<UINT>(std::max(0, record.nScrollY)));
    }
    m_pPreview.reset();
    OnActivateView(TRUE, this, nullptr);
}

// Shows the preview around the page setup and leaves it again only if PageSetup says so.
void CTonvia4View::RunPageSetup(BOOL bAutomatic)
{
    if (!m_pContext)
        return;
    OnFilePrintPreview();
    const BOOL bLeave = m_pContext->PageSetup(bAutomatic);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
    // Read now, because OnReturnToMainView resets the record.
    const int nFirstPaneSize = m_pPreview ? m_pPreview->nFirstPaneSize : 0;
    if (bLeave)
        OnReturnToMainView();
    // An automatic run restores the split even when PageSetup chose to stay in preview, where
    // OnReturnToMainView has not done it.
    if (IScorePaneSplitter* pSplitter = GetPaneSplitter(); bAutomatic && pSplitter != nullptr)
        pSplitter->SetFirstPaneSize(nFirstPaneSize);
}

// Runs the automatic page setup without the preview that RunPageSetup puts around it, and ignores
// its answer. The score is formatted after the setup so that it follows the new page values, and
// the views refresh last.
void CTonvia4View::ReformatPages()
{
    if (!m_pContext)
        return;
    m_pContext->PageSetup(TRUE);
    m_pContext->FormatScore(TRUE);
    if (CDocument* pDocument = GetDocument())
        pDocument->UpdateAllViews(nullptr, HINT_REFRESH, nullptr);
}

} // namespace tv
