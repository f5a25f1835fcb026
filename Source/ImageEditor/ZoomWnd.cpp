/*
 * Runs the scan view as a modeless dialog whose single paint frame passes its painting on to the
 * owning score view. The window loads the page image, keeps one scaled copy of it and hands out
 * both, along with the focus point, when asked. One mode word holds the zoom code in bits 0-7, the
 * view in bits 8-15 and the follow flags in bits 16-23, and the setters change their own part of
 * it. Showing the window reads that word and the placement from the profile, and hiding it writes
 * them back. Changes reach the screen through Refresh, which repaints at once.
 */
#include "ImageEditor/ZoomWnd.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WindowState.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Resources/ResourceIds.h"
#include "Score/View/Tonvia4View.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <memory>

namespace tv {

namespace {

// The zoom table: the mask and value of each row; row 3 changes nothing.
struct tagZoomRow {
    // The bits of the mode word that the row replaces; a mask of 0 leaves the word as it is.
    DWORD dwMask;
    DWORD dwValue;
};
// Each value is a single bit of its own, which lets IsZoomChecked find the current row with a
// plain AND.
constexpr tagZoomRow ZOOM_ROWS[4] = {{0xFF, 1}, {0xFF, 2}, {0xFF, 4}, {0, 0}};

// The caller owns the returned form. The frame's object name "frame" is what ZoomFrameOf searches
// for, so the two must stay the same.
TVQtDialog* BuildZoomForm(CZoomWnd* pWnd)
{
    auto pDialog = std::make_unique<TVQtDialog>(GetDialogParentWidget(pWnd->m_pParentWnd), pWnd);
    pDialog->setObjectName("CZoomWnd");
    pDialog->setWindowTitle(QCoreApplication::translate("CZoomWnd", "Scan View Window"));
    pDialog->resize(200, 200);
    auto* pLayout = new QVBoxLayout(pDialog.get());
    pLayout->setObjectName("verticalLayout");
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pFrame = new TVQtPaintFrame(pDialog.get());
    pFrame->setObjectName("frame");
    pFrame->setMinimumSize(200, 200);
    pFrame->setFrameShape(QFrame::NoFrame);
    pFrame->setLineWidth(0);
    pLayout->addWidget(pFrame);
    return pDialog.release();
}

TVQtPaintFrame* ZoomFrameOf(HWND hWnd)
{
    return hWnd != nullptr ? hWnd->findChild<TVQtPaintFrame*>("frame") : nullptr;
}

} // namespace

CZoomWnd::CZoomWnd(CWnd* pParent) : CDialog(pParent)
{
    RegisterDialogFactory(this, [this] { return BuildZoomForm(this); });
}

CZoomWnd::~CZoomWnd() = default;

BOOL CZoomWnd::CreateModeless()
{
    return Create(nullptr, m_pParentWnd);
}

CRect CZoomWnd::PlaceInWorkArea(const CRect& workArea, const CRect* pStored)
{
    // With a work area from (0, 0) to (1440, 900) the default is (1184, 100) to (1440, 356).
    CRect rect(workArea.right - DEFAULT_SIDE, workArea.top + DEFAULT_TOP, workArea.right,
               workArea.top + DEFAULT_TOP + DEFAULT_SIDE);
    if (pStored != nullptr)
        rect = *pStored;
    // The steps move the rectangle and never resize it. In a work area of 1440 by 900, a stored
    // (1400, 700) to (1600, 950) moves left by 160 and up by 50, to (1240, 650) to (1440, 900).
    if (rect.right > workArea.right)
        rect.OffsetRect(workArea.right - rect.right, 0);
    if (rect.bottom > workArea.bottom)
        rect.OffsetRect(0, workArea.bottom - rect.bottom);
    if (rect.left < workArea.left)
        rect.OffsetRect(workArea.left - rect.left, 0);
    if (rect.top < workArea.top)
        rect.OffsetRect(0, workArea.top - rect.top);
    return rect;
}

// TRUE means that a new page was loaded. FALSE covers a cleared image, a failed load and a page
// that is already held, so a caller that needs to tell these apart has to look at GetImageHolder.
BOOL CZoomWnd::SetImage(const char* pszPath, int nPage)
{
    if (pszPath == nullptr) {
        m_strImagePath.Empty();
        m_nImagePage = 0;
        m_image.FreeImage();
        return FALSE;
    }
    // Paths are compared exactly: on this system two spellings that differ
    // in case name two files.
    const CString strPath(pszPath);
    // The image is part of the test, so a page that failed to load is tried again on the next call
    // with the same path and number.
    if (strPath == m_strImagePath && nPage == m_nImagePage && m_image.m_pImage != nullptr)
        return FALSE;
    // The request is recorded and the old page freed before any check. After a failure the path
    // names the page asked for, and no earlier page is shown in its place.
    m_strImagePath = strPath;
    m_nImagePage = nPage;
    m_image.FreeImage();
    CFileStatus status;
    if (strPath.IsEmpty() || strPath.GetLength() >= MAX_IMAGE_PATH || !CFile::GetStatus(pszPath, status))
        return FALSE;
    try {
        if (m_image.LoadFile(pszPath, nPage, false) < 0 || m_image.m_pImage == nullptr)
            return FALSE;
    } catch (CException* pException) {
        // MFC exceptions are thrown as pointers, and the catcher has to delete them. A partly
        // loaded page is freed as well, so that a null image keeps meaning that there is none.
        pException->Delete();
        m_image.FreeImage();
        return FALSE;
    }
    // Zero marks the scaled copy as out of date. Without this, the next request at the same
    // percentage would return the copy of the previous page.
    m_nCachedZoom = 0;
    return TRUE;
}

CGear* CZoomWnd::GetImageHolder()
{
    return m_image.m_pImage != nullptr ? &m_image : nullptr;
}

// Keeps a single scaled copy, made on request. The pointer refers to a member that a call with
// another percentage rewrites, so callers should not hold it across calls. A page of 2480 by 3508
// pixels at 25 percent becomes 620 by 877.
const CBitmap* CZoomWnd::GetZoomBitmap(int nPercent)
{
    const DibImage* pImage = m_image.m_pImage;
    if (pImage == nullptr)
        return nullptr;
    if (nPercent == m_nCachedZoom)
        return &m_scaled;
    const CSize size = m_image.GetSize();
    // Paper is the set bit of the holder's page: the bitmap shows ink dark.
    if (!m_scaled.SetMonochromeBits(MulDiv(size.cx, nPercent, 100), MulDiv(size.cy, nPercent, 100), size.cx, size.cy,
                                    pImage->pBits, false, true))
        return nullptr;
    m_nCachedZoom = nPercent;
    return &m_scaled;
}

int CZoomWnd::GetZoomPercent() const
{
    return ZoomPercentOfCode(m_dwMode);
}

// With the mode 0x10102, row 1 gives 2 and rows 0 and 2 give 0. Row 3 has the value 0 and is never
// checked.
DWORD CZoomWnd::IsZoomChecked(int nIndex) const
{
    return nIndex >= 0 && nIndex <= 3 ? ZOOM_ROWS[nIndex].dwValue & m_dwMode : 0;
}

int CZoomWnd::ZoomIndexOfCommand(UINT nID)
{
    return FindZoomEntry(nID);
}

int CZoomWnd::SetZoomByIndex(int nIndex)
{
    if (nIndex < 0 || nIndex > 3)
        return -1;
    const tagZoomRow& row = ZOOM_ROWS[nIndex];
    // Choosing row 2 in mode 0x10102 clears the low byte and sets 4, which gives 0x10104; the view
    // and follow bits stay.
    m_dwMode = (m_dwMode & ~row.dwMask) | (row.dwValue & row.dwMask);
    // A show takes the mode from the profile: a zoom chosen while hidden
    // is kept there, so that the show that follows keeps it.
    if (!IsVisible())
        WriteProfileIntById(PROFILE_MODE, static_cast<int>(m_dwMode));
    Refresh();
    return nIndex;
}

// Both arguments are cut to the view bits: clearing 0xFFFF and setting 0x0200 turns 0x10102 into
// 0x10202. Nothing is redrawn or stored here.
void CZoomWnd::SetViewMode(DWORD dwClear, DWORD dwSet)
{
    m_dwMode = (m_dwMode & ~(dwClear & MODE_VIEW_MASK)) | (dwSet & MODE_VIEW_MASK);
}

void CZoomWnd::SetCentre(const CPoint* pPoint)
{
    // A null point keeps the old centre but still asks for a redraw.
    if (pPoint != nullptr)
        m_ptCentre = *pPoint;
    Refresh();
}

bool CZoomWnd::IsVisible() const
{
    return m_hWnd != nullptr && m_hWnd->isVisible();
}

void CZoomWnd::Show(bool bShow)
{
    ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CZoomWnd::Refresh()
{
    // The skip bit works once: the call that finds it clears it and returns, and the next call
    // repaints.
    if ((m_dwMode & CONTENT_SKIP_REFRESH) != 0) {
        m_dwMode &= ~CONTENT_SKIP_REFRESH;
        return;
    }
    if (m_hWnd == nullptr)
        return;
    // The window never keeps the keyboard from the score.
    if (m_hWnd->isAncestorOf(QApplication::focusWidget()) || m_hWnd->hasFocus()) {
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SetFocus();
    }
    if (TVQtPaintFrame* pFrame = ZoomFrameOf(m_hWnd))
        pFrame->repaint();
}

CSize CZoomWnd::GetImageSize() const
{
    return m_image.GetSize();
}

double CZoomWnd::GetImageResolution() const
{
    return m_image.GetResolution();
}

CRect CZoomWnd::GetDrawingRect() const
{
    const TVQtPaintFrame* pFrame = ZoomFrameOf(m_hWnd);
    return pFrame != nullptr ? CRect(0, 0, pFrame->width(), pFrame->height()) : CRect();
}

BOOL CZoomWnd::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Qt hides a window when its flags change, so this belongs here, before the first show.
    m_hWnd->setWindowFlag(Qt::Tool);
    FilterQtEvents({QEvent::Show, QEvent::Hide, QEvent::MouseButtonPress});
    return TRUE;
}

void CZoomWnd::AttachControls()
{
    // Makes this window the frame's owner, which is how a repaint of the frame arrives in OnDraw.
    CDialog::AttachControls();
    if (TVQtPaintFrame* pFrame = ZoomFrameOf(m_hWnd))
        pFrame->SetOwner(this);
}

void CZoomWnd::OnDraw(CDC* pDC)
{
    if (m_pOwner != nullptr)
        m_pOwner->PaintScanView(pDC);
}

void CZoomWnd::OnShowWindow(BOOL bShow, UINT)
{
    if (m_hWnd == nullptr)
        return;
    if (!bShow) {
        const QRect frame = m_hWnd->frameGeometry();
        // QRect::right() and bottom() name the last pixel inside, while a CRect ends one past it.
        // A frame at 100 with a width of 256 has right() 355 and is stored with 356.
        WriteProfileRectById(PROFILE_RECT, CRect(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1));
        WriteProfileIntById(PROFILE_MODE, static_cast<int>(m_dwMode));
        return;
    }
    CRect stored;
    const bool bStored = GetProfileRectById(PROFILE_RECT, &stored) && !stored.IsRectEmpty();
    const CRect rect = PlaceInWorkArea(GetWorkArea(), bStored ? &stored : nullptr);
    // Replaces the whole word, so a mode changed while the window was hidden survives only if it
    // was also written to the profile.
    m_dwMode = static_cast<DWORD>(GetProfileIntById(PROFILE_MODE));
    // The frame geometry: the frame's top-left corner and the outer size.
    const QSize extra = m_hWnd->frameGeometry().size() - m_hWnd->size();
    // setGeometry takes the area inside the frame, while rect is the outer one. With a title bar
    // of 28 pixels and no side borders, an outer square of 256 at top 100 becomes an inner area at
    // top 128 with a height of 228.
    m_hWnd->setGeometry(rect.left + (m_hWnd->geometry().left() - m_hWnd->frameGeometry().left()),
                        rect.top + (m_hWnd->geometry().top() - m_hWnd->frameGeometry().top()),
                        rect.Width() - extra.width(), rect.Height() - extra.height());
}

void CZoomWnd::OnClose()
{
    // With an owner, nothing is hidden here; that is left to the posted toggle command.
    if (m_pOwner != nullptr) {
        TVQtActionManager::Instance()->PostCommand(static_cast<int>(ID_SCAN_VIEW_SHOW));
        return;
    }
    // No view to ask: the window closes by itself.
    SetShownByUser(false);
    Show(false);
}

void CZoomWnd::OnRButtonDown(UINT, CPoint point)
{
    auto pMenu = std::make_unique<CMenu>();
    if (!pMenu->LoadMenu(IDM_SCAN_VIEW_CONTEXT))
        return;
    // The popup menu expects screen coordinates, while the click arrives relative to the window.
    ClientToScreen(&point);
    pMenu->TrackPopupMenu(0, point.x, point.y);
    // The chosen command may still use its menu; it goes from the event loop.
    pMenu.release()->DestroyMenu();
}

} // namespace tv
