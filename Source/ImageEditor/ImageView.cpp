/*
 * Draws, zooms, scrolls and prints the current page of a CImageDoc, and hands the document's file
 * to recognition. The picture is cached: OnUpdate scales the page into m_pageBitmap at the zoom,
 * and OnDraw only blits that cache, so a change to page or zoom shows after the document's
 * UpdateAllViews has reached OnUpdate. A floating selection is split between the document's image,
 * the view's scaled bitmap and the tracker's rectangle, which have to be dropped together. The
 * file-level render functions serve screen and printer alike and turn any page that is not 1-bit
 * into grey.
 */
#include "ImageEditor/ImageView.h"

#include "ImageEditor/ImageDoc.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/PrintInfo.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"
#include "ImageEditor/RecognitionDlg.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageCrops.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QPrintDialog>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tv {

namespace {

constexpr int IMAGE_VIEW_POSITION_PANE_WIDTH = 100;
constexpr int IMAGE_VIEW_ZOOM_PANE_WIDTH = 30;
// All three colour bytes are equal, so the red and blue order of a COLORREF makes no difference
// here.
constexpr COLORREF IMAGE_VIEW_BACKGROUND = 0xEBEBEB;   // system colour 12
// Scroll codes: the low byte scrolls horizontally, the high byte vertically;
// 0xFF leaves that axis alone.
constexpr UINT IMAGE_VIEW_NO_SCROLL = 0xFF;
// Win32's SB_THUMBTRACK: with this code OnScroll is also given a position, in view pixels, where
// the line and page codes pass 0.
constexpr UINT IMAGE_VIEW_THUMB_TRACK = 5;

// Lets a unique_ptr release toolkit images through FreeImage, so the early returns below need no
// clean-up of their own.
struct ImageViewImageFree {
    void operator()(DibImage* pImage) const { FreeImage(pImage); }
};
using ImageViewImagePtr = std::unique_ptr<DibImage, ImageViewImageFree>;

// The part of the image a source rectangle names, or the image itself when
// it names the whole of it.
const DibImage* SourcePartOf(const DibImage* pImage, const RECT& source, ImageViewImagePtr& pPart)
{
    const int nWidth = GetImageWidth(pImage);
    const int nHeight = GetImageHeight(pImage);
    if (source.left == 0 && source.top == 0 && source.right == nWidth && source.bottom == nHeight)
        return pImage;
    // pPart owns the cut-out, so the returned pointer is good only while both pPart and pImage
    // live. It is null when the copy fails, which the caller has to check.
    pPart.reset(CopySubImage(pImage, source.left, source.top, source.right - source.left,
                             source.bottom - source.top));
    return pPart.get();
}

} // namespace

BOOL RenderImageToBitmap(CBitmap& bitmap, const DibImage* pImage)
{
    // The header is checked before the size is read. Unlike RenderImageScaled, this early return
    // leaves the bitmap's former content in place.
    if (pImage == nullptr || GetImageHeader(pImage) == nullptr)
        return FALSE;
    const RECT whole = {0, 0, GetImageWidth(pImage), GetImageHeight(pImage)};
    return RenderImageScaled(bitmap, pImage, whole, whole);
}

// Cuts out the source part, then takes one of three paths: 1-bit pixels go straight to the
// monochrome scaler, other kinds go through grey and the grey scaler, and grey at unchanged size
// is copied row by row. Only the size of the destination rectangle counts; its position is
// ignored.
BOOL RenderImageScaled(CBitmap& bitmap, const DibImage* pImage, const RECT& source, const RECT& destination)
{
    // Emptied before any check, so after a FALSE the bitmap holds nothing rather than the previous
    // picture.
    bitmap.SetPixmap(nullptr);
    if (pImage == nullptr || GetImageHeader(pImage) == nullptr || GetImageBits(pImage) == nullptr)
        return FALSE;
    const int nDestWidth = destination.right - destination.left;
    const int nDestHeight = destination.bottom - destination.top;
    // A small page at a low zoom can end here: 10 pixels at 8% come to 10 * 8 / 100 = 0.
    if (nDestWidth <= 0 || nDestHeight <= 0 || source.right <= source.left || source.bottom <= source.top)
        return FALSE;
    ImageViewImagePtr pPart;
    const DibImage* pSource = SourcePartOf(pImage, source, pPart);
    if (pSource == nullptr)
        return FALSE;
    const int nWidth = GetImageWidth(pSource);
    const int nHeight = GetImageHeight(pSource);
    if (GetImageBitCount(pSource) == 1)
        return bitmap.SetMonochromeBits(nDestWidth, nDestHeight, nWidth, nHeight, GetImageBits(pSource), false, false);
    // Other kinds are shown through a grey twin.
    ImageViewImagePtr pGrey;
    if (GetImageKind(pSource) != IMAGE_GREY) {
        pGrey.reset(NewImage());
        // The conversion works in place, so it is done on a copy; the caller's image is const and
        // may be the document's own page.
        if (pGrey == nullptr || CopyImage(pGrey.get(), pSource) != 0 || ConvertToGrey(pGrey.get()) != 0)
            return FALSE;
        pSource = pGrey.get();
    }
    if (nDestWidth != nWidth || nDestHeight != nHeight)
        return bitmap.SetGreyBits(nDestWidth, nDestHeight, nWidth, nHeight, GetImageBits(pSource), false);
    // At full size every pixel stays as it is (box scaling would reach into
    // the neighbours).
    std::vector<BYTE> pixels(static_cast<size_t>(nWidth) * nHeight);
    // The buffer is packed, exactly nWidth bytes a row, while the image's rows may be padded;
    // fetching each through GetImageRow keeps that padding out of the picture.
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * nWidth, GetImageRow(pSource, y), nWidth);
    return bitmap.SetGreyImage(nWidth, nHeight, pixels.data());
}

IMPLEMENT_DYNCREATE(CImageView, CScrollView)

CImageView::CImageView() = default;

CImageView::~CImageView() = default;

// Ties each command to a handler and an update function. Commands registered with "enabled" stay
// available even without a page, so their handlers have to cope with a missing document or page
// themselves.
void CImageView::RegisterCommands(TVQtActionManager& manager)
{
    // nID is captured by value, since the lambdas outlive the loop. The radio mark goes to the
    // step whose distance from ID_IMAGE_ZOOM_FIRST equals the view's zoom index.
    for (UINT nID = ID_IMAGE_ZOOM_FIRST; nID < ID_IMAGE_ZOOM_FIRST + ZOOM_PERCENTS.size(); ++nID) {
        manager.RegisterCommand<CImageView>(
            kTargetView, static_cast<int>(nID), [nID](CImageView* pView) { pView->OnZoom(nID); },
            [nID](CImageView* pView, CCmdUI* pCmdUI) {
                pCmdUI->SetRadio(static_cast<int>(nID - ID_IMAGE_ZOOM_FIRST) == pView->m_nZoomIndex);
            });
    }
    const auto enabled = [](CImageView*, CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); };
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_IMAGE_LINE_WIDTH_MENU), [](CImageView* pView) { pView->OnLineWidthMenu(); },
        enabled);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_RECOGNIZE), [](CImageView* pView) { pView->OnBeginRecognition(); }, enabled);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_FILE_PRINT), [](CImageView* pView) { pView->OnFilePrint(); }, enabled);
    const auto selection = [](CImageView* pView, CCmdUI* pCmdUI) { pView->OnUpdateSelectionCommand(pCmdUI); };
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_EDIT_COPY), [](CImageView* pView) { pView->OnEditCopy(); }, selection);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_EDIT_CUT), [](CImageView* pView) { pView->OnEditCut(); }, selection);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_IMAGE_CROP), [](CImageView* pView) { pView->OnCrop(); }, selection);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_EDIT_PASTE), [](CImageView* pView) { pView->OnEditPaste(); },
        [](CImageView* pView, CCmdUI* pCmdUI) { pView->OnUpdateEditPaste(pCmdUI); });
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_EDIT_CLEAR), [](CImageView* pView) { pView->OnEditClear(); }, enabled);
    manager.RegisterCommand<CImageView>(
        kTargetView, static_cast<int>(ID_EDIT_SELECT_ALL), [](CImageView* pView) { pView->OnEditSelectAll(); },
        enabled);
    manager.RegisterCommand<CImageView>(
        kTargetView, IDCANCEL, [](CImageView* pView) { pView->OnCancel(); }, enabled);
}

// Null when the view has no document or one of another class, so callers test the result before
// using it.
CImageDoc* CImageView::GetImageDoc() const
{
    return dynamic_cast<CImageDoc*>(GetDocument());
}

void CImageView::ClearSelection()
{
    m_pFloatingBitmap.reset();
    m_tracker.GetStroke().clear();
    // Reset along with the bitmap: the flag describes how that bitmap was rendered and would
    // mislead UpdateFloatingBitmap about the next one.
    m_dwThresholdedDisplay = 0;
    if (CImageDoc* pDoc = GetImageDoc())
        pDoc->DropFloatingImage();
    m_tracker.GetRect().SetRectEmpty();
    Invalidate();
}

void CImageView::ShowZoom()
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr)
        pBar->SetPaneText(PANE_ZOOM, QString::asprintf("%d%%", GetZoomPercent()).toUtf8().constData(), TRUE);
}

void CImageView::ShowPageNumber()
{
    CImageDoc* pDoc = GetImageDoc();
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
    if (pDoc == nullptr || pBar == nullptr)
        return;
    const CString strFormat = LoadStringResource(IDS_PAGE_OF_PAGES);
    // The resource string is used as a printf format and has to take two ints. Pages count from 0
    // inside and from 1 on screen, so the third of five pages passes 3 and 5.
    pBar->SetPaneText(
        PANE_PAGE,
        QString::asprintf(strFormat.GetString(), pDoc->GetCurrentPage() + 1, pDoc->GetPageCount()).toUtf8().constData(),
        TRUE);
}

void CImageView::ShowPosition(POINT point)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr)
        pBar->SetPaneText(PANE_POSITION, QString::asprintf("%d,%d", point.x, point.y).toUtf8().constData(), TRUE);
}

void CImageView::ShowPageSize()
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBarMac* pBar = pFrame != nullptr ? pFrame->FindStatusBar() : nullptr;
    if (pPage == nullptr || pBar == nullptr)
        return;
    pBar->SetPaneText(PANE_SIZE,
                      QString::asprintf("%dx%d", GetImageWidth(pPage), GetImageHeight(pPage)).toUtf8().constData(),
                      TRUE);
}

void CImageView::RefreshStatus()
{
    ShowZoom();
    ShowPageNumber();
    ShowPageSize();
}

int CImageView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    FilterQtEvents({QEvent::KeyPress});
    if (IImageEditorHost* pHost = GetImageEditorHost())
        pHost->CloseTaskWindow();
    CFrameWnd* pFrame = GetParentFrame();
    // The bar belongs to the frame, so it is set up only when the frame has none yet. Panes 1 to 4
    // get 100, panes 5 to 9 get width 0 and so stay out of sight, pane 10 gets 30; pane 0 is left
    // as it is.
    if (pFrame != nullptr && pFrame->FindStatusBar() == nullptr) {
        CStatusBarMac* pBar = pFrame->GetStatusBar(STATUS_PANE_COUNT);
        for (int nPane = 1; nPane < STATUS_PANE_COUNT; ++nPane) {
            const bool bHidden = nPane > PANE_SIZE && nPane < PANE_ZOOM;
            pBar->SetPaneWidth(nPane, nPane == PANE_ZOOM ? IMAGE_VIEW_ZOOM_PANE_WIDTH
                                      : bHidden          ? 0
                                                         : IMAGE_VIEW_POSITION_PANE_WIDTH);
        }
    }
    return 0;
}

void CImageView::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CScrollView::OnActivate(nState, pWndOther, bMinimized);
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc != nullptr && pDoc->GetCurrentImage() != nullptr && bMinimized)
        RefreshStatus();
}

void CImageView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CImageDoc* pDoc = GetImageDoc();
    // The pane texts and the host's mode follow the view being activated, but only once it has a
    // page; the base class is called in either case.
    if (bActivate && pDoc != nullptr && pDoc->GetCurrentImage() != nullptr) {
        RefreshStatus();
        if (IImageEditorHost* pHost = GetImageEditorHost())
            pHost->SetModeForView(CImageDoc::VIEW_KIND_IMAGE);
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Rebuilds what depends on the page or the zoom. The order matters: the scroll range is set before
// CentreOnZoomPoint scrolls within it, and a stale selection is dropped before
// UpdateFloatingBitmap looks at the floating image. Without a page nothing changes, not even the
// old bitmap.
void CImageView::OnUpdate(CView*, LPARAM, CObject*)
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetCurrentImage() : nullptr;
    if (pPage == nullptr)
        return;
    // A grey page opens the threshold dialog by itself, once per view.
    if (!m_bConversionOffered && !pDoc->IsCurrentPageBilevel()) {
        // Set before the task is posted, so further updates arriving in the meantime do not post
        // the command again. Posting also lets this update finish before the command runs.
        m_bConversionOffered = true;
        PostTask([] {
            if (CWnd* pMainWnd = AfxGetMainWnd())
                pMainWnd->PostMessage(WM_COMMAND, ID_CONVERT_TO_BW, 0);
        });
    }
    const int nZoom = GetZoomPercent();
    // Integer arithmetic rounds down: a page 1001 pixels wide at 33% becomes 330. The bitmap is
    // rendered to this same size, so the scroll range and the picture agree.
    const CSize total(GetImageWidth(pPage) * nZoom / 100, GetImageHeight(pPage) * nZoom / 100);
    SetScrollSizes(MM_TEXT, total);
    RenderImageScaled(m_pageBitmap, pPage, CRect(0, 0, GetImageWidth(pPage), GetImageHeight(pPage)),
                      CRect(0, 0, total.cx, total.cy));
    // Outside the selection tool the rectangle goes, and the next test then drops a floating image
    // too, since without a rectangle it has no place to be shown.
    if (pDoc->GetTool() != CImageDoc::TOOL_SELECTION)
        m_tracker.GetRect().SetRectEmpty();
    if (pDoc->GetFloatingImage() != nullptr && m_tracker.GetRect().IsRectEmpty())
        pDoc->DropFloatingImage();
    UpdateFloatingBitmap();
    RefreshStatus();
    Invalidate();
    CentreOnZoomPoint();
    if (TVQtActionManager* pManager = TVQtActionManager::FindInstance())
        pManager->UpdateAllActions();
}

// Keeps the floating bitmap in step with the document's floating image and the page's depth.
// m_dwThresholdedDisplay remembers that the bitmap shows a black-and-white version, so the grey
// original is rendered again only when it has to come back. The document must exist; OnUpdate has
// checked that.
void CImageView::UpdateFloatingBitmap()
{
    CImageDoc* pDoc = GetImageDoc();
    const DibImage* pFloating = pDoc->GetFloatingImage();
    if (pFloating == nullptr) {
        m_pFloatingBitmap.reset();
        m_dwThresholdedDisplay = 0;
        return;
    }
    if (m_pFloatingBitmap == nullptr)
        return;
    const bool bGreyFloating = GetImageBitCount(pFloating) == 8;
    // The tracker's rectangle is in view pixels, so its size already includes the zoom; the image
    // itself stays at full size.
    const RECT size = {0, 0, m_tracker.GetRect().Width(), m_tracker.GetRect().Height()};
    const RECT whole = {0, 0, GetImageWidth(pFloating), GetImageHeight(pFloating)};
    if (pDoc->IsCurrentPageBilevel() && bGreyFloating) {
        // A grey selection over a bilevel page shows as it will be dropped.
        const ImageViewImagePtr pThresholded(CImageDoc::ThresholdedCopy(pFloating, FindGreyThreshold(pFloating)));
        if (pThresholded != nullptr)
            RenderImageScaled(*m_pFloatingBitmap, pThresholded.get(), whole, size);
        m_dwThresholdedDisplay = 1;
    } else if (!pDoc->IsCurrentPageBilevel() && m_dwThresholdedDisplay != 0) {
        RenderImageScaled(*m_pFloatingBitmap, pFloating, whole, size);
        m_dwThresholdedDisplay = 0;
    }
}

// Brings the stored image point to the middle of the window after a zoom. At 200%, x = 300 lies at
// view pixel 600; in a client area 400 wide the scroll position becomes 600 - 200 = 400. Points
// near the left or top edge would give a negative position, which is held at 0.
void CImageView::CentreOnZoomPoint()
{
    if (!m_bZoomCentrePending)
        return;
    CImageDoc* pDoc = GetImageDoc();
    CRect client;
    GetClientRect(&client);
    const int nZoom = GetZoomPercent();
    const CPoint centre(m_zoomCentre.x * nZoom / 100, m_zoomCentre.y * nZoom / 100);
    if (pDoc->GetCurrentImage() != nullptr)
        OnScroll((IMAGE_VIEW_NO_SCROLL << 8) | IMAGE_VIEW_THUMB_TRACK,
                 static_cast<UINT>(std::max(0, centre.x - client.Width() / 2)));
    if (pDoc->GetCurrentImage() != nullptr)
        OnScroll((IMAGE_VIEW_THUMB_TRACK << 8) | IMAGE_VIEW_NO_SCROLL,
                 static_cast<UINT>(std::max(0, centre.y - client.Height() / 2)));
    // Cleared so that later updates, such as those after an edit, do not pull the view back to the
    // old point.
    m_bZoomCentrePending = false;
}

// Paints in layers: page, floating selection, tool feedback, then the background around the page.
// The tracker's rectangle is in view pixels like the page bitmap, so both are shifted by the same
// scroll position.
void CImageView::OnDraw(CDC* pDC)
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr || pDoc->GetCurrentImage() == nullptr)
        return;
    // Drawn in window pixels: the scroll position is taken off by hand.
    pDC->SetViewportOrg(0, 0);
    const CPoint scroll = GetDeviceScrollPosition();
    const CSize size = m_pageBitmap.GetSize();
    const CRect page(-scroll.x, -scroll.y, size.cx - scroll.x, size.cy - scroll.y);
    pDC->DrawBitmap(&page, &m_pageBitmap, nullptr);
    if (m_pFloatingBitmap != nullptr) {
        // Inside the frame, where it is dropped.
        CRect floating = m_tracker.GetRect();
        floating.DeflateRect(1, 1);
        floating.OffsetRect(-scroll.x, -scroll.y);
        if (pDoc->GetRasterOp() == CImageDoc::ROP_OPAQUE)
            pDC->DrawBitmap(&floating, m_pFloatingBitmap.get(), nullptr);
        else
            pDC->DrawBitmapSeeThrough(&floating, m_pFloatingBitmap.get(), nullptr);
    }
    DrawToolFeedback(pDC);
    CRect client;
    GetClientRect(&client);
    // The lower strip spans the whole client width and the right one stops at the page's bottom,
    // so they do not overlap. For a 300 x 200 page in a 500 x 400 window they are 500 x 200 below
    // and 200 x 200 beside.
    if (page.bottom < client.bottom)
        pDC->FillSolidRect(client.left, page.bottom, client.Width(), client.bottom - page.bottom,
                           IMAGE_VIEW_BACKGROUND);
    if (page.right < client.right)
        pDC->FillSolidRect(page.right, client.top, client.right - page.right, std::min(page.bottom, client.bottom),
                           IMAGE_VIEW_BACKGROUND);
}

void CImageView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CImageDoc* pDoc = GetImageDoc();
    const bool bPage = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool bHasPage = pDoc != nullptr && pDoc->GetCurrentImage() != nullptr;
    const UINT nLineOrPageUp = bPage ? SB_PAGEUP : SB_LINEUP;
    const UINT nLineOrPageDown = bPage ? SB_PAGEDOWN : SB_LINEDOWN;
    // Each arrow moves one axis and puts the no-scroll code in the other byte. The zoom keys need
    // no page test, because OnUpdate does nothing without one, but they must stop at the ends of
    // the table since SetZoomIndex does not check its argument.
    switch (nChar) {
    case VK_LEFT:
        if (bHasPage)
            OnScroll((IMAGE_VIEW_NO_SCROLL << 8) | nLineOrPageUp, 0);
        break;
    case VK_RIGHT:
        if (bHasPage)
            OnScroll((IMAGE_VIEW_NO_SCROLL << 8) | nLineOrPageDown, 0);
        break;
    case VK_UP:
        if (bHasPage)
            OnScroll((nLineOrPageUp << 8) | IMAGE_VIEW_NO_SCROLL, 0);
        break;
    case VK_DOWN:
        if (bHasPage)
            OnScroll((nLineOrPageDown << 8) | IMAGE_VIEW_NO_SCROLL, 0);
        break;
    case VK_ADD:
        if (m_nZoomIndex < static_cast<int>(ZOOM_PERCENTS.size()) - 1)
            OnZoom(ID_IMAGE_ZOOM_FIRST + m_nZoomIndex + 1);
        break;
    case VK_SUBTRACT:
        if (m_nZoomIndex > 0)
            OnZoom(ID_IMAGE_ZOOM_FIRST + m_nZoomIndex - 1);
        break;
    default:
        break;
    }
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CImageView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Only Ctrl without Shift zooms. Each wheel message moves one step whatever the size of
    // zDelta, and stops at the first and last entries.
    if ((nFlags & (MK_SHIFT | MK_CONTROL)) == MK_CONTROL) {
        if (zDelta < 0 && m_nZoomIndex > 0)
            SetZoomIndex(m_nZoomIndex - 1);
        else if (zDelta > 0 && m_nZoomIndex < static_cast<int>(ZOOM_PERCENTS.size()) - 1)
            SetZoomIndex(m_nZoomIndex + 1);
    }
    return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
}

BOOL CImageView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    // Marks the floating selection's present place for repainting. This has to come before the
    // base class scrolls, while GetDeviceScrollPosition still gives the old position.
    if (m_pFloatingBitmap != nullptr) {
        const CPoint scroll = GetDeviceScrollPosition();
        CRect floating = m_tracker.GetRect();
        floating.OffsetRect(-scroll.x, -scroll.y);
        InvalidateRect(&floating);
    }
    return CScrollView::OnScrollBy(sizeScroll, bDoScroll);
}

BOOL CImageView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CImageDoc* pDoc = GetImageDoc();
    // At least one page is offered, so the dialog's range stays valid when there is no document or
    // it has no pages.
    pInfo->m_pPD->setMinMax(1, std::max(1, pDoc != nullptr ? pDoc->GetPageCount() : 1));
    return DoPreparePrinting(pInfo);
}

void CImageView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CImageDoc* pDoc = GetImageDoc();
    // Print pages count from 1, document pages from 0. A page without height is refused because
    // the aspect ratio divides by it.
    const DibImage* pPage = pDoc != nullptr ? pDoc->GetPage(static_cast<int>(pInfo->m_nCurPage) - 1) : nullptr;
    if (pPage == nullptr || GetImageHeight(pPage) <= 0)
        return;
    const CRect sheet = pInfo->m_rectDraw;
    const double fAspect = static_cast<double>(GetImageWidth(pPage)) / GetImageHeight(pPage);
    int nWidth = sheet.Width();
    int nHeight = sheet.Height();
    // Compares the width the page would need at full sheet height with the sheet's width. A square
    // page on a 600 x 800 sheet would need 800, so the width stays 600, the height becomes 600,
    // and centring leaves 100 above and below.
    if (nHeight * fAspect < nWidth)
        nWidth = static_cast<int>(nHeight * fAspect);
    else
        nHeight = static_cast<int>(nWidth / fAspect);
    CBitmap printed;
    if (!RenderImageScaled(printed, pPage, CRect(0, 0, GetImageWidth(pPage), GetImageHeight(pPage)),
                           CRect(0, 0, nWidth, nHeight)))
        return;
    const int nLeft = sheet.left + (sheet.Width() - nWidth) / 2;
    const int nTop = sheet.top + (sheet.Height() - nHeight) / 2;
    const CRect target(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
    pDC->DrawBitmap(&target, &printed, nullptr);
}

// Does not check the index; callers keep it within ZOOM_PERCENTS. Passing nullptr as sender makes
// UpdateAllViews include this view, whose OnUpdate renders the page at the new zoom.
void CImageView::SetZoomIndex(int nIndex)
{
    m_nZoomIndex = nIndex;
    if (CImageDoc* pDoc = GetImageDoc())
        pDoc->UpdateAllViews(nullptr);
}

void CImageView::OnZoom(UINT nCommand)
{
    // The subtraction is unsigned, so a command below the first zoom ID wraps to a huge number and
    // fails the same single test as one that is too high.
    const UINT nIndex = nCommand - ID_IMAGE_ZOOM_FIRST;
    if (nIndex < ZOOM_PERCENTS.size())
        SetZoomIndex(static_cast<int>(nIndex));
}

void CImageView::OnLineWidthMenu()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnIdle(0);
    IImageEditorHost* pHost = GetImageEditorHost();
    QAbstractButton* pButton = pHost != nullptr ? pHost->FindModeButton(ID_IMAGE_LINE_WIDTH_MENU) : nullptr;
    // The mouse position is the fallback when the host has no such button; otherwise the menu
    // opens at the button's lower left corner, and the button looks pressed around the menu call.
    QPoint below = QCursor::pos();
    if (pButton != nullptr) {
        below = pButton->mapToGlobal(pButton->rect().bottomLeft());
        pButton->setDown(true);
    }
    CMenu menu;
    if (menu.LoadMenu(IDR_IMAGE_LINE_WIDTH_MENU))
        menu.TrackPopupMenu(0, below.x(), below.y());
    if (pButton != nullptr) {
        pButton->setDown(false);
        pButton->update();
    }
    // Runs whether or not the menu loaded or a choice was made, so the temporary tool ends in
    // either case.
    if (CImageDoc* pDoc = GetImageDoc())
        pDoc->EndTemporaryTool();
}

// Hides the image's frame, runs recognition on its file and judges the outcome by the number of
// open documents: if there were 2 before and 3 after, the image closes; with no increase its frame
// comes back.
void CImageView::OnBeginRecognition()
{
    CImageDoc* pDoc = GetImageDoc();
    if (pDoc == nullptr)
        return;
    CWinApp* pApp = AfxGetApp();
    const auto countDocuments = [pApp] {
        return pApp != nullptr && pApp->m_pDocManager != nullptr ? pApp->m_pDocManager->GetOpenDocumentCount() : 0;
    };
    // FALSE does not stop recognition; it only keeps this document open afterwards, even when a
    // new one was created.
    const BOOL bMayClose = pDoc->SaveModified();
    const int nDocuments = countDocuments();
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr)
        pFrame->ShowWindow(SW_HIDE);
    // The path travels in this global: it has to be set before StartRecognition and is emptied
    // straight after, so that no later run picks it up.
    PendingRecognitionImage = pDoc->GetPathName();
    if (IImageEditorHost* pHost = GetImageEditorHost())
        pHost->StartRecognition();
    PendingRecognitionImage.Empty();
    // Closing a document in MFC destroys its views, this one included, so nothing here touches the
    // view after OnCloseDocument.
    if (bMayClose && countDocuments() > nDocuments)
        pDoc->OnCloseDocument();
    else if (pFrame != nullptr)
        pFrame->ShowWindow(SW_SHOW);
}

} // namespace tv
