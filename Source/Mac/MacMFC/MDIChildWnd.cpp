/*
 * Runs a document frame on top of a QMdiSubWindow. LoadFrame finds the title and calls
 * CreateSubWindow, which builds the widgets, stores the sub-window in m_hWnd and then calls
 * OnCreate. ActivateFrame shows or hides the frame and calls OnMDIActivate when a visibility
 * change affects activation; that method switches the view and refreshes the titles. Destruction
 * goes through DestroySubWindow, after which the frame object no longer exists and its members
 * must not be touched.
 */
#include "Mac/MacMFC/MDIChildWnd.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/MdiWidget.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tv {

namespace {

// The shares of the MDI area a new frame asks for.
constexpr double kAreaShare = 0.8;
// Window titles are kept below 516 characters.
constexpr int kMaxTitleLength = 515;

} // namespace

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CWnd)
    ON_MESSAGE_SIG(0x0021, AfxSig_iWuu, OnMouseActivate)   // WM_MOUSEACTIVATE
    ON_MESSAGE_SIG(0x0086, AfxSig_bb, OnNcActivate)        // WM_NCACTIVATE
    ON_MESSAGE_SIG(0x0222, AfxSig_vbWW, OnMDIActivate)     // WM_MDIACTIVATE
    ON_MESSAGE_SIG(0x0005, AfxSig_vwii, OnSize)            // WM_SIZE
    ON_MESSAGE_SIG(0x0081, AfxSig_is, OnNcCreate)          // WM_NCCREATE
    ON_MESSAGE_SIG(0x0001, AfxSig_is, OnCreate)            // WM_CREATE
    ON_MESSAGE_SIG(0x0002, AfxSig_vv, OnDestroy)           // WM_DESTROY
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    m_strTitle.Empty();
    CString strFullString;
    // A missing string is no failure: the title stays empty and creation goes on.
    if (strFullString.LoadString(nIDResource))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    // A parent that is no CMDIFrameWnd becomes null in the cast, and CreateSubWindow then falls
    // back to the main window.
    return CreateSubWindow(nullptr, m_strTitle, dwDefaultStyle | WS_CHILD, rectDefault,
                           dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext);
}

BOOL CMDIChildWnd::CreateSubWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                   CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    CMDIFrameWnd* pParent = pParentWnd != nullptr ? pParentWnd : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (pParent == nullptr)
        return FALSE;

    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParent->m_hWnd;
    cs.cy = rect.bottom - rect.top;
    cs.cx = rect.right - rect.left;
    cs.y = rect.top;
    cs.x = rect.left;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    // May change the position, size and style, which are read back from cs below. No widget exists
    // yet, so a refusal leaves nothing to undo.
    if (!PreCreateWindow(cs))
        return FALSE;

    auto* pInner = new TVQtMdiWidget(kAreaShare, kAreaShare);
    auto* pLayout = new QHBoxLayout(pInner);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pSubWindow = new QMdiSubWindow();
    // Makes the sub-window the parent of the inner widget, which is then deleted with it.
    pSubWindow->setWidget(pInner);
    pSubWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_hWnd = pSubWindow;
    m_bOwnsWidget = TRUE;
    AttachWidget();
    m_pParent = pParent;
    m_dwFrameStyle = static_cast<DWORD>(cs.style);
    m_strTitle = lpszWindowName;

    // m_dwFrameStyle has already kept the full style; OnCreate sees it without the visible and
    // maximised bits.
    cs.style = static_cast<LONG>(static_cast<DWORD>(cs.style) & ~(WS_VISIBLE | WS_MAXIMIZE));
    OnCreate(&cs);
    // Where PreCreateWindow placed the frame.
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    return TRUE;
}

void CMDIChildWnd::DestroySubWindow()
{
    if (CWnd* pView = m_pViewClient) {
        // Both view pointers are cleared before the view is destroyed, so that code running during
        // its destruction does not find it through this frame.
        m_pViewClient = nullptr;
        if (m_pViewActive == pView)
            m_pViewActive = nullptr;
        pView->DestroyWindow();
        pView->OnNcDestroy();
    }
    OnDestroy();
    QWidget* pSubWindow = m_hWnd;
    // Hidden at once, so that the area leaves it while it waits for deletion.
    pSubWindow->hide();
    // Deletion is deferred because this can run inside the sub-window's own close event, by way of
    // OnClose.
    pSubWindow->deleteLater();
    // Comes last, as the frame object is gone afterwards.
    OnNcDestroy();
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    DestroySubWindow();   // deletes this frame
    // Fetched from the application and not through GetMDIFrame, since this frame no longer exists.
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (pMainFrame != nullptr && !IsSpecialHandle(pMainFrame->m_hWnd))
        pMainFrame->OnUpdateFrameTitle(TRUE);
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The filter belongs to the sub-window: it stays until the widget goes,
    // even when a close it handles deletes this frame.
    auto* pFilter = new LambdaEventFilter(m_hWnd);
    // The handler captures nothing and looks the frame up from the widget, because it can outlive
    // the frame; if no frame is found, the close is just swallowed.
    pFilter->AddHandler(QEvent::Close, [](QObject* pWatched, QEvent* pEvent) {
        // Ignoring the event and returning true keeps Qt from closing the sub-window, and with
        // WA_DeleteOnClose from deleting it, before the frame has decided.
        pEvent->ignore();
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(qobject_cast<QWidget*>(pWatched))))
            pFrame->OnClose();
        return true;
    });
    m_hWnd->installEventFilter(pFilter);
    return CFrameWnd::OnCreate(lpCreateStruct);
}

CFrameWnd* CMDIChildWnd::GetActiveFrame()
{
    return this;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    CMDIFrameWnd* pMainFrame = GetMDIFrame();
    // With -1 the frame opens maximised if the active neighbour is maximised, even if it was not
    // so itself. If no case applies, -1 goes on to the base class.
    if (nCmdShow == -1) {
        BOOL bActiveMaximized = FALSE;
        if (pMainFrame != nullptr)
            pMainFrame->MDIGetActive(&bActiveMaximized);
        if (bActiveMaximized || m_hWnd->isMaximized())
            nCmdShow = SW_SHOWMAXIMIZED;
        else if (m_hWnd->isMinimized())
            nCmdShow = SW_SHOWMINIMIZED;
    }
    // Asked before: the area hands the activation on once the frame hides.
    const bool bWasActive = pMainFrame != nullptr && pMainFrame->MDIGetActive() == this;
    // Taken before the base call, so that the comparison below tells whether this call changed the
    // visibility.
    const bool bWasVisible = (GetStyle() & WS_VISIBLE) != 0;
    CFrameWnd::ActivateFrame(nCmdShow);
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(m_hWnd);
    // There is no area until the sub-window has joined one, and commands that show without
    // activating must leave the active sub-window alone.
    if (pSubWindow != nullptr && pSubWindow->mdiArea() != nullptr && ActivatesFrame(nCmdShow))
        pSubWindow->mdiArea()->setActiveSubWindow(pSubWindow);

    const bool bVisible = (GetStyle() & WS_VISIBLE) != 0;
    if (bVisible == bWasVisible)
        return;
    if (!bVisible && bWasActive) {
        // OnMDIActivate clears m_bPseudoInactive, so the flag has to be set after it. Hiding the
        // active frame thus leaves the flag TRUE, and the next call that shows the frame takes the
        // branch below, which reactivates the view and clears it.
        OnMDIActivate(FALSE, nullptr, this);
        m_bPseudoInactive = TRUE;
    } else if (bVisible && m_bPseudoInactive) {
        OnMDIActivate(TRUE, this, nullptr);
    }
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    m_bPseudoInactive = FALSE;
    CView* pView = GetActiveView();
    if (!bActivate && pView != nullptr)
        pView->OnActivateView(FALSE, pView, pView);
    // FALSE only when the frame is deactivated and no other takes over, that is when pActivateWnd
    // is null.
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
    CWnd* pMainWnd = AfxGetMainWnd();
    // While another window is active the view is not activated, though the titles have been
    // refreshed.
    if (bActivate && pView != nullptr && pMainWnd != nullptr && tv::GetActiveWindow() == pMainWnd->m_hWnd)
        pView->OnActivateView(TRUE, pView, pView);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (CMDIFrameWnd* pMainFrame = GetMDIFrame())
        pMainFrame->OnUpdateFrameTitle(TRUE);
}

int CMDIChildWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    Default();
    return 0;
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (CMDIFrameWnd* pMainFrame = GetMDIFrame())
        pMainFrame->OnUpdateFrameTitle(bAddToTitle);
    // Without bAddToTitle only the main frame's title changes; the sub-window keeps its text.
    if (!bAddToTitle || IsSpecialHandle(m_hWnd))
        return;
    CDocument* pDocument = GetActiveDocument();
    CString strText = (pDocument != nullptr ? pDocument->GetTitle() : m_strTitle).Left(kMaxTitleLength);
    if (m_nWindow > 0) {
        CString strNumber;
        strNumber.Format(":%d", m_nWindow);
        // The number is added whole or not at all: a title of 513 characters plus ":2" makes 515
        // and fits, one of 514 would make 516 and goes without.
        if (strText.GetLength() + strNumber.GetLength() <= kMaxTitleLength)
            strText += strNumber;
    }
    m_hWnd->setWindowTitle(strText.ToQString());
}

CWnd* CMDIChildWnd::GetMessageBar()
{
    // Null when the main window is no MDI frame, so callers have to expect a null message bar.
    CMDIFrameWnd* pMainFrame = GetMDIFrame();
    return pMainFrame != nullptr ? pMainFrame->GetMessageBar() : nullptr;
}

// Looks up the application's main window on each call and does not use m_pParent; null if that
// window is missing or of another type.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

} // namespace tv
