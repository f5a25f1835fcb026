#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/Threads/WndTimer.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace tv {

namespace {

CWnd* g_pCaptureWnd = nullptr;   // GUI thread only

// Window styles that combo and list boxes carry from their tagging on.
constexpr LONG COMBO_BOX_STYLE = 0x200;
constexpr LONG LIST_BOX_STYLE = 0x40;

struct ItemKind {
    uint32_t nKind;
    LONG lStyle;   // 0: none set
};

// The kind of a form widget by its class; subclasses are tested before
// their bases.
ItemKind KindOfWidget(const QWidget* pWidget)
{
    if (qobject_cast<const QLineEdit*>(pWidget))
        return {CONTROL_KIND_EDIT, 0};
    if (qobject_cast<const QLabel*>(pWidget))
        return {CONTROL_KIND_STATIC, 0};
    if (qobject_cast<const QComboBox*>(pWidget))
        return {CONTROL_KIND_COMBO, COMBO_BOX_STYLE};
    if (qobject_cast<const QCheckBox*>(pWidget))
        return {CONTROL_KIND_CHECK_BOX, 0};
    if (qobject_cast<const QPushButton*>(pWidget))
        return {CONTROL_KIND_BUTTON, 0};
    if (qobject_cast<const QSpinBox*>(pWidget))
        return {CONTROL_KIND_SPIN, 0};
    if (qobject_cast<const QDoubleSpinBox*>(pWidget))
        return {CONTROL_KIND_SPIN_DOUBLE, 0};
    if (qobject_cast<const QProgressBar*>(pWidget))
        return {CONTROL_KIND_PROGRESS, 0};
    if (qobject_cast<const QToolButton*>(pWidget))
        return {CONTROL_KIND_BUTTON, 0};
    if (qobject_cast<const QTabWidget*>(pWidget))
        return {CONTROL_KIND_TABS, 0};
    if (qobject_cast<const QListWidget*>(pWidget))
        return {CONTROL_KIND_LIST_BOX, LIST_BOX_STYLE};
    if (qobject_cast<const QTreeWidget*>(pWidget))
        return {CONTROL_KIND_TREE, 0};
    if (qobject_cast<const QTableWidget*>(pWidget))
        return {CONTROL_KIND_LIST_CTRL, 0};
    if (qobject_cast<const QScrollBar*>(pWidget))
        return {CONTROL_KIND_SCROLL_BAR, 0};
    if (qobject_cast<const QSlider*>(pWidget))
        return {CONTROL_KIND_SLIDER, 0};
    if (qobject_cast<const QFrame*>(pWidget))
        return {CONTROL_KIND_STATIC, 0};
    if (qobject_cast<const QRadioButton*>(pWidget))
        return {CONTROL_KIND_RADIO, 0};
    if (qobject_cast<const QGroupBox*>(pWidget))
        return {CONTROL_KIND_GROUP_BOX, 0};
    return {CONTROL_KIND_WIDGET, 0};
}

LONG StyleOfKind(uint32_t nKind)
{
    if (nKind == CONTROL_KIND_COMBO || nKind == CONTROL_KIND_COMBO_EDIT)
        return COMBO_BOX_STYLE;
    if (nKind == CONTROL_KIND_LIST_BOX)
        return LIST_BOX_STYLE;
    return 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (g_pCaptureWnd == this)
        g_pCaptureWnd = nullptr;
    m_timers.clear();
    if (m_bOwnsWidget || m_pParent != nullptr)
        CWnd::DestroyWindow();
    if (m_pParent != nullptr) {
        auto& siblings = m_pParent->m_childMap;
        std::erase_if(siblings, [this](const auto& entry) { return entry.second == this; });
    }
    for (const auto& [nID, pChild] : m_childMap)
        pChild->m_pParent = nullptr;
}

CWnd* CWnd::FromWidget(QWidget* pWidget)
{
    if (IsSpecialHandle(pWidget))
        return nullptr;
    return static_cast<CWnd*>(pWidget->property("CWnd").value<void*>());
}

BOOL CWnd::AttachWidget()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    m_hWnd->setProperty("CWnd", QVariant::fromValue(static_cast<void*>(this)));
    return TRUE;
}

void CWnd::DetachWidget()
{
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->setProperty("CWnd", QVariant());
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT nFlags)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    if (!(nFlags & SWP_NOMOVE))
        m_hWnd->move(x, y);
    if (!(nFlags & SWP_NOSIZE))
        m_hWnd->resize(cx, cy);
    return TRUE;
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    CWnd* pTop = nullptr;
    for (QWidget* pWidget = m_hWnd->parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        if (CWnd* pWnd = FromWidget(pWidget))
            pTop = pWnd;
    }
    return pTop;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (pMsg == nullptr || IsSpecialHandle(pMsg->hwnd))
        return FALSE;
    for (QWidget* pWidget = pMsg->hwnd; pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        CWnd* pWnd = FromWidget(pWidget);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (pWidget == hWndStop)
            break;
    }
    return FALSE;
}

CWnd* CWnd::GetCapture()
{
    return g_pCaptureWnd;
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = g_pCaptureWnd;
    g_pCaptureWnd = this;
    return pPrevious;
}

void CWnd::OnTimer(UINT_PTR)
{
}

BOOL CWnd::IsFrameWnd() const
{
    return FALSE;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    for (CWnd* pParent = m_pParent; pParent != nullptr; pParent = pParent->m_pParent) {
        if (pParent->IsFrameWnd())
            return static_cast<CFrameWnd*>(pParent);
    }
    return nullptr;
}

BOOL CWnd::IsWindowVisible() const
{
    return !IsSpecialHandle(m_hWnd) && m_hWnd->isVisible();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    QWidget* pWidget = m_hWnd;
    switch (nCmdShow) {
    case SW_HIDE:
        pWidget->setVisible(false);
        return TRUE;
    case SW_SHOWNORMAL:
    case SW_SHOW:
        pWidget->setVisible(true);
        return TRUE;
    case SW_SHOWMINIMIZED:
        pWidget->setVisible(true);
        pWidget->showMinimized();
        return TRUE;
    case SW_MINIMIZE:
        pWidget->showMinimized();
        return TRUE;
    case SW_SHOWMAXIMIZED:
        pWidget->showMaximized();
        return TRUE;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        pWidget->setVisible(true);
        pWidget->activateWindow();
        return TRUE;
    case SW_SHOWMINNOACTIVE:
        pWidget->activateWindow();
        return TRUE;
    case SW_RESTORE:
        pWidget->showNormal();
        pWidget->activateWindow();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    OnDestroy();
    BOOL bResult = FALSE;
    if (m_bOwnsWidget && !IsSpecialHandle(m_hWnd)) {
        m_hWnd->deleteLater();
        bResult = TRUE;
    }
    DestroyChildren();
    Detach();
    return bResult;
}

void CWnd::DestroyChildren()
{
    while (!m_childMap.empty()) {
        CWnd* pChild = m_childMap.begin()->second;
        m_childMap.erase(m_childMap.begin());
        pChild->Detach();
        pChild->m_pParent = nullptr;
    }
}

HWND CWnd::Detach()
{
    DetachWidget();
    m_bOwnsWidget = false;
    return std::exchange(m_hWnd, nullptr);
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    AttachControls();
    return 0;
}

void CWnd::OnDestroy()
{
}

void CWnd::OnClose()
{
    DestroyWindow();
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    const int nControlID = static_cast<int>(nID);
    HWND hWidget = FindChildControl(pParent->m_hWnd, ControlID{nControlID, m_nKindTag});
    if (hWidget == nullptr)
        return FALSE;
    if (m_pParent != nullptr && m_pParent != pParent)
        std::erase_if(m_pParent->m_childMap, [this](const auto& entry) { return entry.second == this; });
    CWnd*& pEntry = pParent->m_childMap[nControlID];
    if (pEntry != nullptr && pEntry != this)
        pEntry->m_pParent = nullptr;
    pEntry = this;
    m_pParent = pParent;
    m_hWnd = hWidget;
    AttachWidget();
    AttachControls();
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return tv::EnableWindow(m_hWnd, bEnable);
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    TRY
    {
        DoDataExchange(&dx);
        return TRUE;
    }
    CATCH(CUserException, e)
    {
        // The user has been told already.
    }
    AND_CATCH(CException, e)
    {
        e->ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
    }
    END_CATCH
    return FALSE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    const int nID = static_cast<int>(nIDEvent);
    m_timers.erase(nID);
    auto pTimer = std::make_unique<CWndTimer>(this, nID);
    if (!pTimer->SetTimer(nElapse, lpfnTimer))
        return 0;
    m_timers.emplace(nID, std::move(pTimer));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_timers.erase(static_cast<int>(nIDEvent)) != 0;
}

void CWnd::OnNcDestroy()
{
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->m_pMainWnd == this)
            pThread->m_pMainWnd = nullptr;
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
    }
    if (AfxGetModuleState()->m_pMainWnd == this)
        AfxGetModuleState()->m_pMainWnd = nullptr;
    Detach();
    PostNcDestroy();
}

void CWnd::PostNcDestroy()
{
}

BOOL ReleaseCapture()
{
    g_pCaptureWnd = nullptr;
    return TRUE;
}

void RegisterDialogItem(QWidget* pWidget, int nID, uint32_t nKind)
{
    if (IsSpecialHandle(pWidget))
        return;
    const ItemKind kind = nKind != 0 ? ItemKind{nKind, StyleOfKind(nKind)} : KindOfWidget(pWidget);
    SetWindowControlId(pWidget, ControlID{nID, kind.nKind});
    if (kind.lStyle != 0)
        SetWindowLongA(pWidget, GWL_STYLE, kind.lStyle);
}

} // namespace tv
