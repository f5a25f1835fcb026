/*
 * Ties MFC-style window objects to Qt widgets and carries window calls over to them. The tie runs
 * both ways: m_hWnd points at the widget, and the widget's "CWnd" property points back, which is
 * how FromHandle finds the object during lookups and parent walks. A window gets its widget from
 * CreateEx, from Attach or SubclassDlgItem, or from GetDlgItem, which makes a wrapper on demand;
 * children are kept by id in m_childMap. DestroyWindow runs the handlers while the widget is still
 * bound, then lets go of the children and finally of the widget.
 */
#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ControlWrapper.h"
#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/Controls/QtScrollBar.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/Threads/WndTimer.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

namespace tv {

namespace {

// Not an owning pointer. SetCapture sets it; ReleaseCapture and the destructor of the capturing
// window clear it, so GetCapture does not hand out a destroyed object.
CWnd* g_pCaptureWnd = nullptr;   // GUI thread only

// Window styles that combo and list boxes carry from their tagging on.
constexpr LONG COMBO_BOX_STYLE = 0x200;
constexpr LONG LIST_BOX_STYLE = 0x40;

// What RegisterDialogItem writes to a widget: the kind for its ControlID tag and the window style
// that goes with it.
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
    if (qobject_cast<const TVQtStaticColor*>(pWidget))
        return {CONTROL_KIND_COLOR, 0};
    if (qobject_cast<const TVQtEditComboBox*>(pWidget))
        return {CONTROL_KIND_COMBO_EDIT, COMBO_BOX_STYLE};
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
    if (qobject_cast<const QScrollBar*>(pWidget) || qobject_cast<const TVQtScrollBar*>(pWidget))
        return {CONTROL_KIND_SCROLL_BAR, 0};
    if (qobject_cast<const QSlider*>(pWidget))
        return {CONTROL_KIND_SLIDER, 0};
    // QLabel and the list, tree and table widgets also inherit QFrame, so this test has to stay
    // below theirs. Moved up, it would tag a list box as a static control.
    if (qobject_cast<const QFrame*>(pWidget))
        return {CONTROL_KIND_STATIC, 0};
    if (qobject_cast<const TVQtRadioButtonG*>(pWidget))
        return {CONTROL_KIND_GROUP_BUTTON, 0};
    if (qobject_cast<const QRadioButton*>(pWidget))
        return {CONTROL_KIND_RADIO, 0};
    if (qobject_cast<const QGroupBox*>(pWidget))
        return {CONTROL_KIND_GROUP_BOX, 0};
    // Any other widget, such as a plain QWidget, ends here. This kind is a wrapped one, so
    // GetDlgItem can still return an object for it.
    return {CONTROL_KIND_WIDGET, 0};
}

// Gives the style for a kind that the caller names outright. It has to agree with the styles in
// KindOfWidget, or the same combo box would carry a different style depending on how it was
// registered.
LONG StyleOfKind(uint32_t nKind)
{
    if (nKind == CONTROL_KIND_COMBO || nKind == CONTROL_KIND_COMBO_EDIT)
        return COMBO_BOX_STYLE;
    if (nKind == CONTROL_KIND_LIST_BOX)
        return LIST_BOX_STYLE;
    return 0;
}

// Whether GetDlgItem wraps a form widget of that kind; tables, progress
// bars and views are not.
bool IsWrappedKind(uint32_t nKind)
{
    // GetDlgItem uses the result of MakeControlWrapper without a test, so a kind may be listed
    // here only if that function makes an object for it.
    static constexpr uint32_t wrapped[] = {
        CONTROL_KIND_BUTTON,    CONTROL_KIND_CHECK_BOX,  CONTROL_KIND_RADIO,      CONTROL_KIND_GROUP_BUTTON,
        CONTROL_KIND_GROUP_BOX, CONTROL_KIND_STATIC,     CONTROL_KIND_COMBO,      CONTROL_KIND_COMBO_EDIT,
        CONTROL_KIND_EDIT,      CONTROL_KIND_LIST_BOX,   CONTROL_KIND_TREE,       CONTROL_KIND_TABS,
        CONTROL_KIND_SCROLL_BAR, CONTROL_KIND_SLIDER,    CONTROL_KIND_SPIN,       CONTROL_KIND_SPIN_DOUBLE,
        CONTROL_KIND_COLOR,     CONTROL_KIND_WIDGET,
    };
    return std::find(std::begin(wrapped), std::end(wrapped), nKind) != std::end(wrapped);
}

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_MESSAGE_SIG(0x138, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x133, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x135, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x134, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x136, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x132, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(0x137, AfxSig_lwl, OnCtlColorMessage)
    ON_MESSAGE_SIG(WM_SETFOCUS, AfxSig_vW, OnSetFocus)
    ON_MESSAGE_SIG(WM_DRAWITEM, AfxSig_vOWNER, OnDrawItem)
    ON_MESSAGE_SIG(WM_MEASUREITEM, AfxSig_vOWNER, OnMeasureItem)
    ON_MESSAGE_SIG(WM_CTLCOLOR, AfxSig_hDWw, OnCtlColor)
    ON_MESSAGE_SIG(WM_COMPAREITEM, AfxSig_iis, OnCompareItem)
    ON_MESSAGE_SIG(WM_ENTERIDLE, AfxSig_vwW, OnEnterIdle)
    ON_MESSAGE_SIG(WM_HSCROLL, AfxSig_vwwW, OnHScroll)
    ON_MESSAGE_SIG(WM_VSCROLL, AfxSig_vwwW, OnVScroll)
    ON_MESSAGE_SIG(WM_DELETEITEM, AfxSig_vOWNER, OnDeleteItem)
    ON_MESSAGE_SIG(WM_VKEYTOITEM, AfxSig_iuWu, OnVKeyToItem)
    ON_MESSAGE_SIG(WM_CHARTOITEM, AfxSig_iuWu, OnCharToItem)
    ON_MESSAGE_SIG(WM_NCDESTROY, AfxSig_vv, OnNcDestroy)
    ON_MESSAGE_SIG(WM_PARENTNOTIFY, AfxSig_vwl, OnParentNotify)
    ON_MESSAGE_SIG(WM_ACTIVATETOPLEVEL, AfxSig_lwl, OnActivateTopLevel)
    ON_MESSAGE_SIG(WM_DISPLAYCHANGE, AfxSig_lwl, OnDisplayChange)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(reinterpret_cast<HWND>(0));
// These objects hold marker values instead of widgets, yet run through the same HWND constructor
// as others. IsSpecialHandle has to recognise each value, or AttachWidget would call setProperty
// through a pointer to no object. SetWindowPos compares with the address of wndTop, so a copy of
// it would not count.
const CWnd CWnd::wndBottom(reinterpret_cast<HWND>(1));
const CWnd CWnd::wndTopMost(reinterpret_cast<HWND>(-1));
const CWnd CWnd::wndNoTopMost(reinterpret_cast<HWND>(-2));

CWnd::CWnd() = default;

CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd)
{
    AttachWidget();
}

CWnd::~CWnd()
{
    if (g_pCaptureWnd == this)
        g_pCaptureWnd = nullptr;
    // The back pointer goes first, so that FromHandle cannot find this half-destroyed object
    // during the steps below.
    DetachWidget();
    if (!IsSpecialHandle(m_hWnd)) {
        PreDetachWidget();
        // The derived part is already gone here, so an override of OnDestroy or PreDetachWidget no
        // longer runs. A class that relies on its override has to be taken down with DestroyWindow
        // before it is deleted.
        CWnd::OnDestroy();
        if (m_bOwnsWidget)
            m_hWnd->deleteLater();
        DestroyChildren();
        Detach();
    }
    // Otherwise the parent's map would keep a pointer to freed memory. DestroyChildren sets
    // m_pParent to null before it deletes a wrapper, so this step is then skipped.
    if (m_pParent != nullptr)
        m_pParent->RemoveChild(this);
    // Covers a window without a widget, which skipped the block above but may still have children
    // in its map. After that block the map is normally empty and the call does nothing.
    DestroyChildren();
    m_timers.clear();
    // Detach releases only the filter on m_hWnd; these are the filters on other widgets. Each is
    // cut off from its widget and from this window now, because deleteLater keeps it alive until
    // the event loop runs.
    for (const auto& [pWidget, pFilter] : m_eventFilters) {
        pFilter->Unwatch();
        pFilter->ClearWindow();
        pFilter->deleteLater();
    }
}

// Returns the window object bound to a widget, or null for special handles and for widgets that no
// CWnd is attached to. Callers have to expect null, since Qt creates inner widgets of its own that
// are never bound.
CWnd* CWnd::FromHandle(QObject* pWidget)
{
    if (IsSpecialHandle(reinterpret_cast<HWND>(pWidget)))
        return nullptr;
    QVariant value = pWidget->property("CWnd");
    if (!value.isValid())
        return nullptr;
    const QMetaType pointerType = QMetaType::fromType<void*>();
    if (value.metaType() != pointerType && !value.convert(pointerType))
        return nullptr;
    // The cast back is valid only because AttachWidget stores the address as a CWnd pointer.
    // Storing a derived pointer directly as void* could give a wrong address under multiple
    // inheritance.
    return static_cast<CWnd*>(value.value<void*>());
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
    // Setting an invalid QVariant removes a dynamic property in Qt, after which FromHandle returns
    // null for this widget.
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->setProperty("CWnd", QVariant());
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    // A control is placed through its own geometry, which Qt counts from the parent widget. The
    // geometry is read first, so a position or size excluded by the flags keeps its present value.
    if (m_pOwnWidget != nullptr) {
        QRect geometry = m_pOwnWidget->geometry();
        if (!(nFlags & SWP_NOMOVE))
            geometry.moveTopLeft(QPoint(x, y));
        if (!(nFlags & SWP_NOSIZE))
            geometry.setSize(QSize(cx, cy));
        m_pOwnWidget->setGeometry(geometry);
        return TRUE;
    }
    QWidget* pWidget = !IsSpecialHandle(m_pOuterWidget) ? m_pOuterWidget : m_hWnd;
    CRect rect;
    tv::GetWindowRect(pWidget, &rect);
    if (!(nFlags & SWP_NOMOVE)) {
        // With the size kept, the whole rectangle is shifted: (10, 10, 110, 60) moved to 30, 20
        // becomes (30, 20, 130, 70). Otherwise only the corner is set here, and the right and
        // bottom edges follow below from cx and cy.
        if (nFlags & SWP_NOSIZE)
            rect.OffsetRect(x - rect.left, y - rect.top);
        else
            rect.TopLeft() = CPoint(x, y);
    }
    if (!(nFlags & SWP_NOSIZE)) {
        rect.right = rect.left + cx;
        rect.bottom = rect.top + cy;
    }
    tv::MoveWindow(pWidget, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    if (nFlags & SWP_SHOWWINDOW)
        pWidget->setVisible(true);
    if (nFlags & SWP_HIDEWINDOW)
        pWidget->setVisible(false);
    if (!(nFlags & SWP_NOZORDER) && pWndInsertAfter == &wndTop)
        pWidget->raise();
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    tv::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindowRect(const RECT& rect, BOOL bRepaint)
{
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    *lpRect = IsSpecialHandle(m_hWnd) ? CRect() : CRect(0, 0, m_hWnd->width(), m_hWnd->height());
}

void CWnd::GetWindowRect(RECT* lpRect) const
{
    if (tv::IsWindow(m_hWnd))
        tv::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(POINT* lpPoint) const
{
    if (!IsSpecialHandle(m_hWnd))
        *lpPoint = CPoint(m_hWnd->mapToGlobal(QPoint(CPoint(*lpPoint))));
}

// Only the top left corner is mapped; width and height are carried over. If (5, 5) maps to (105,
// 205), the rectangle (5, 5, 25, 15) becomes (105, 205, 125, 215).
void CWnd::ClientToScreenRect(RECT* lpRect) const
{
    CPoint topLeft(lpRect->left, lpRect->top);
    ClientToScreen(&topLeft);
    *lpRect = CRect(topLeft.x, topLeft.y, topLeft.x + lpRect->right - lpRect->left,
                    topLeft.y + lpRect->bottom - lpRect->top);
}

void CWnd::ScreenToClient(POINT* lpPoint) const
{
    if (!IsSpecialHandle(m_hWnd))
        *lpPoint = CPoint(m_hWnd->mapFromGlobal(QPoint(CPoint(*lpPoint))));
}

void CWnd::ScreenToClientRect(RECT* lpRect) const
{
    CPoint topLeft(lpRect->left, lpRect->top);
    ScreenToClient(&topLeft);
    *lpRect = CRect(topLeft.x, topLeft.y, topLeft.x + lpRect->right - lpRect->left,
                    topLeft.y + lpRect->bottom - lpRect->top);
}

// The bytes are Qt's own format, meant to be kept whole and handed back to RestoreGeometry.
// Without a widget the result is empty.
std::vector<uint8_t> CWnd::SaveGeometry() const
{
    if (IsSpecialHandle(m_hWnd))
        return {};
    const QByteArray bytes = m_hWnd->saveGeometry();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CWnd::RestoreGeometry(const std::vector<uint8_t>& geometry)
{
    if (IsSpecialHandle(m_hWnd))
        return false;
    return m_hWnd->restoreGeometry(
        QByteArray(reinterpret_cast<const char*>(geometry.data()), static_cast<qsizetype>(geometry.size())));
}

BOOL CWnd::IsIconic() const
{
    return !IsSpecialHandle(m_hWnd) && m_hWnd->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    return !IsSpecialHandle(m_hWnd) && m_hWnd->isMaximized();
}

BOOL CWnd::IsWindowEnabled() const
{
    return tv::IsWindowEnabled(m_hWnd);
}

void CWnd::BringWindowToTop()
{
    tv::BringWindowToTop(m_hWnd);
}

// An owner set in m_hWndOwner wins over the parent. If that owner widget has no CWnd bound, the
// result is null and the parent is not tried.
CWnd* CWnd::GetOwner() const
{
    return !IsSpecialHandle(m_hWndOwner) ? FromHandle(m_hWndOwner) : m_pParent;
}

// Starts at this window if it is a frame, else at the nearest frame above it, and climbs until a
// frame has no parent frame. Null means that there is no frame at all on the way up.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    CFrameWnd* pFrame = IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this)) : GetParentFrame();
    while (pFrame != nullptr) {
        CFrameWnd* pAbove = pFrame->GetParentFrame();
        if (pAbove == nullptr)
            break;
        pFrame = pAbove;
    }
    return pFrame;
}

// GetTopLevelParent starts above this window's own widget, so a window without a bound ancestor
// gives FALSE. The comparison uses the last active popup, so a popup of the top window that is
// active counts as well.
BOOL CWnd::IsTopParentActive() const
{
    const CWnd* pTop = GetTopLevelParent();
    if (pTop == nullptr)
        return FALSE;
    HWND hActive = tv::GetActiveWindow();
    return hActive != nullptr && hActive == tv::GetLastActivePopup(pTop->m_hWnd);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return IsSpecialHandle(m_hWnd) ? nullptr : FromHandle(tv::GetWindow(m_hWnd, nCmd));
}

CWnd* CWnd::GetLastActivePopup() const
{
    return IsSpecialHandle(m_hWnd) ? nullptr : FromHandle(tv::GetLastActivePopup(m_hWnd));
}

// Depth first search: the widget with the id is tried first, with a nested match below it
// preferred, then every child widget in turn. With bOnlyPerm set, a match without a bound CWnd
// does not end the search.
CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm)
{
    if (IsSpecialHandle(hWnd))
        return nullptr;
    if (HWND hItem = tv::GetDlgItem(hWnd, nID)) {
        if (GetTopWindow(hItem) != nullptr) {
            if (CWnd* pWnd = GetDescendantWindow(hItem, nID, bOnlyPerm))
                return pWnd;
        }
        CWnd* pWnd = FromHandle(hItem);
        if (!bOnlyPerm || pWnd != nullptr)
            return pWnd;
    }
    for (QObject* pChild : hWnd->children()) {
        if (auto* pChildWidget = qobject_cast<QWidget*>(pChild)) {
            if (CWnd* pWnd = GetDescendantWindow(pChildWidget, nID, bOnlyPerm))
                return pWnd;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(tv::GetActiveWindow());
}

CWnd* CWnd::GetForegroundWindow()
{
    return GetActiveWindow();
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(tv::GetFocus());
}

CWnd* CWnd::SetFocus()
{
    HWND hPrevious = tv::SetFocus(m_hWnd);
    return hPrevious != nullptr ? FromHandle(hPrevious) : nullptr;
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return AfxModifyStyle(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return AfxModifyStyle(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// Leaves rString as it was when there is no widget or its kind is not handled below.
// GetDlgItemText empties its string beforehand for that reason.
void CWnd::GetWindowText(CString& rString) const
{
    if (IsSpecialHandle(m_hWnd))
        return;
    if (IsTopLevelWidget(m_hWnd)) {
        rString = CString(m_hWnd->windowTitle());
        return;
    }
    // Tells a control without readable text from one whose text is empty: an empty line edit
    // clears rString, an unhandled kind does not touch it.
    std::optional<QString> text;
    switch (ReadControlID(m_hWnd)->nKind) {
    case CONTROL_KIND_BUTTON:
        if (auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd))
            text = pButton->text();
        break;
    case CONTROL_KIND_COMBO:
    case CONTROL_KIND_COMBO_EDIT:
        if (auto* pCombo = qobject_cast<QComboBox*>(m_hWnd))
            text = pCombo->currentText();
        break;
    case CONTROL_KIND_EDIT:
        if (auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd))
            text = pEdit->text();
        break;
    case CONTROL_KIND_GROUP_BOX:
        if (auto* pGroup = qobject_cast<QGroupBox*>(m_hWnd))
            text = pGroup->title();
        break;
    case CONTROL_KIND_STATIC:
        if (auto* pLabel = qobject_cast<QLabel*>(m_hWnd))
            text = pLabel->text();
        break;
    default:
        break;
    }
    if (text)
        rString = CString(*text);
}

void CWnd::SetWindowText(const char* lpszString)
{
    if (IsSpecialHandle(m_hWnd))
        return;
    // Lives until the function returns and so covers the window title as well as each control
    // text. Without it, text set by code would reach the change handlers as if the user had typed
    // it.
    const TVQtSignalBlocker blocker({m_hWnd});
    const QString text = QString::fromUtf8(lpszString != nullptr ? lpszString : "");
    if (IsTopLevelWidget(m_hWnd)) {
        m_hWnd->setWindowTitle(text);
        return;
    }
    switch (ReadControlID(m_hWnd)->nKind) {
    case CONTROL_KIND_BUTTON:
    case CONTROL_KIND_CHECK_BOX:
        if (auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd))
            pButton->setText(text);
        break;
    case CONTROL_KIND_COMBO_EDIT:
        if (auto* pCombo = qobject_cast<QComboBox*>(m_hWnd))
            pCombo->setCurrentText(text);
        break;
    case CONTROL_KIND_EDIT:
        if (auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd))
            pEdit->setText(text);
        break;
    case CONTROL_KIND_GROUP_BOX:
        if (auto* pGroup = qobject_cast<QGroupBox*>(m_hWnd))
            pGroup->setTitle(text);
        break;
    case CONTROL_KIND_STATIC:
        if (auto* pLabel = qobject_cast<QLabel*>(m_hWnd))
            pLabel->setText(text);
        break;
    default:
        break;
    }
}

int CWnd::GetDlgItemText(int nID, CString& rString)
{
    rString.Empty();
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemInt(int nID)
{
    CString text;
    GetDlgItemText(nID, text);
    // Text that does not start with a number counts as 0 and trailing text is ignored: "12 px"
    // gives 12. A missing item also gives 0, so the result alone does not show whether the item
    // exists.
    return std::atoi(text.GetString());
}

void CWnd::SetDlgItemText(int nID, const char* lpszString)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->SetWindowText(lpszString);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL)
{
    CString text;
    // The value is always written as signed, whatever the last argument says: 4294967295 appears
    // as "-1".
    text.Format("%d", static_cast<int>(nValue));
    SetDlgItemText(nID, text.GetString());
}

namespace {

// The check box, radio button or push button of the id, in that order.
QAbstractButton* FindDialogButton(HWND hWnd, int nID)
{
    for (uint32_t nKind : {CONTROL_KIND_CHECK_BOX, CONTROL_KIND_RADIO, CONTROL_KIND_BUTTON}) {
        if (auto* pButton = qobject_cast<QAbstractButton*>(FindChildControl(hWnd, ControlID{nID, nKind})))
            return pButton;
    }
    return nullptr;
}

} // namespace

// 1 checks the button and 0 clears it. Greater values are ignored, as setChecked knows two states
// only. The signals are blocked so that the button's handlers do not run for a change made by
// code.
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (nCheck >= 2)
        return;
    if (QAbstractButton* pButton = FindDialogButton(m_hWnd, nIDButton)) {
        const TVQtSignalBlocker blocker({pButton});
        pButton->setChecked(nCheck == 1);
    }
}

// The result 2 means that no button has this id; it is not a third check state.
// GetCheckedRadioButton therefore compares with 1 and passes over gaps in the id range.
UINT CWnd::IsDlgButtonChecked(int nIDButton)
{
    const QAbstractButton* pButton = FindDialogButton(m_hWnd, nIDButton);
    return pButton == nullptr ? 2 : pButton->isChecked() ? 1 : 0;
}

// Both ends of the id range are included, and ids in it without a radio button are skipped. An
// nIDCheckButton outside the range matches none of them.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!tv::IsWindow(m_hWnd))
        return;
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID) {
        if (auto* pRadio = qobject_cast<QRadioButton*>(FindChildControl(m_hWnd, ControlID{nID, CONTROL_KIND_RADIO})))
            pRadio->setChecked(nID == nIDCheckButton);
    }
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID) {
        if (IsDlgButtonChecked(nID) == 1)
            return nID;
    }
    return 0;
}

// The scroll methods below all ask this one for their bar. With null, positions and limits read as
// 0, SetScrollPos returns 1, SetScrollInfo returns FALSE and the others do nothing.
CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

int CWnd::GetScrollPos(int nBar) const
{
    const CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->GetScrollPos() : 0;
}

int CWnd::GetScrollLimit(int nBar) const
{
    int nMax = 0;
    if (const CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->GetScrollRange(nullptr, &nMax);
    return nMax;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->SetScrollPos(nPos, bRedraw) : 1;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->SetScrollRange(nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::SetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, BOOL bRedraw)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar == nullptr)
        return FALSE;
    pBar->SetScrollInfo(lpScrollInfo, bRedraw);
    return TRUE;
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    if (nBar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
        return;
    }
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar == nullptr)
        return;
    // An empty range goes with a disabled bar. Enabling does not bring the old range back here, so
    // it has to be set again with SetScrollRange or SetScrollInfo.
    if (!bEnable)
        pBar->SetScrollRange(0, 0, TRUE);
    pBar->EnableWindow(bEnable);
}

// Shows and hides by enabling and disabling: the bar's visibility is not changed here, but hiding
// it also empties its range through EnableScrollBarCtrl.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    EnableScrollBarCtrl(static_cast<int>(nBar), bShow);
}

BOOL CWnd::SetWidgetCursor(CCursor* pCursor)
{
    return pCursor != nullptr && !IsSpecialHandle(m_hWnd) && pCursor->Apply(m_hWnd);
}

// The font is remembered in m_pFont even while there is no widget, but it is applied only if there
// is one. A null font clears the member and leaves the widget's present font in place.
void CWnd::SetFont(CFont* pFont, BOOL)
{
    m_pFont = pFont;
    if (pFont != nullptr && !IsSpecialHandle(m_hWnd))
        m_hWnd->setFont(pFont->ToQFont(m_hWnd));
}

// Binds to an existing widget without taking it over: m_bOwnsWidget is not set, so a window that
// did not create the widget will not delete it. m_pParent is filled in, but the parent's child map
// gets no entry.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (IsSpecialHandle(hWndNew))
        return FALSE;
    m_hWnd = hWndNew;
    AttachWidget();
    m_pParent = FromHandle(tv::GetParent(hWndNew));
    m_pOuterWidget = hWndNew;
    m_pOwnWidget = IsTopLevelWidget(hWndNew) ? nullptr : hWndNew;
    return TRUE;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateExRect(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

// Builds and binds the window in a fixed order: PreCreateWindow, CreateWidget, the tie to widget
// and parent, InitOnce, OnCreate, OnSize and at last the visibility. Handlers can thus rely on
// m_hWnd and m_pParent, and the window appears only after OnCreate has set up its children.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nID, void* lpParam)
{
    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
                                       hWndParent, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nID)), lpParam,
                                       dwExStyle);
    // The override may change cs, so everything below reads the fields of cs and not the
    // parameters. On refusal PostNcDestroy still runs; if an override deletes the object there,
    // the caller must not use it again.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    // A parent that is not top-level is replaced by the MDI subwindow found for it. The Qt parent
    // may therefore differ from m_pParent, which is taken from cs.hwndParent itself.
    QWidget* pWidgetParent = nullptr;
    if (!IsSpecialHandle(cs.hwndParent))
        pWidgetParent = IsTopLevelWidget(cs.hwndParent) ? cs.hwndParent : static_cast<QWidget*>(GetMdiSubWindow(cs.hwndParent));

    // A widget made before a failure is deleted later and the window left
    // unbound, also when CreateWidget itself fails after making one.
    auto fail = [this]() -> BOOL {
        // The own widget has to be asked first: once a control is bound, m_pOuterWidget holds the
        // parent's widget, and deleting that would take the parent down with the failed child.
        if (QWidget* pMade = m_pOwnWidget != nullptr ? m_pOwnWidget : m_pOuterWidget)
            pMade->deleteLater();
        DetachWidget();
        if (m_pParent != nullptr)
            m_pParent->RemoveChild(this);
        m_pOwnWidget = nullptr;
        m_pOuterWidget = nullptr;
        m_pParent = nullptr;
        m_hWnd = nullptr;
        m_bOwnsWidget = false;
        return FALSE;
    };

    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    const UINT nControlID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    // CreateWidget reports its result through the members: m_pOwnWidget for a control,
    // m_pOuterWidget for a window that stands by itself. The branches below tell the two cases
    // apart by m_pOwnWidget alone.
    if (!CreateWidget(pWidgetParent, rect, static_cast<DWORD>(cs.style), cs.lpszName, nControlID))
        return fail();
    if (m_pOwnWidget == nullptr && m_pOuterWidget == nullptr)
        return FALSE;

    m_bOwnsWidget = true;
    if (m_pOwnWidget != nullptr) {
        // The tag of id and kind is what a later search by ControlID matches, so m_nKindTag has to
        // be right before this point.
        SetWindowControlId(m_pOwnWidget, ControlID{static_cast<int>(nControlID), m_nKindTag});
        m_hWnd = m_pOwnWidget;
        AttachWidget();
        m_pOuterWidget = pWidgetParent;
    } else {
        m_hWnd = m_pOuterWidget;
        AttachWidget();
    }
    SetWindowLongA(m_hWnd, GWL_STYLE, cs.style);

    m_pParent = FromHandle(cs.hwndParent);
    // The entry is made only if the parent widget has a CWnd of its own. An earlier child with the
    // same id loses its place in the map.
    if (m_pParent != nullptr)
        m_pParent->AddChild(static_cast<int>(nControlID), this);
    if (m_pOwnWidget != nullptr)
        InitOnce();
    if (OnCreate(&cs) != 0)
        return fail();
    // Reports the size the widget really has, which may differ from the one asked for, and does so
    // after OnCreate so that children made there can be laid out.
    OnSize(0, m_hWnd->width(), m_hWnd->height());

    if (!tv::IsWindow(m_hWnd))
        std::printf("CWnd::ShowWindow() : not a window\n");
    m_hWnd->setVisible((static_cast<DWORD>(cs.style) & WS_VISIBLE) != 0);
    return TRUE;
}

// The base class makes no widget, so CreateEx fails on a plain CWnd; a derived class has to supply
// one.
bool CWnd::CreateWidget(QWidget*, const RECT&, DWORD, LPCSTR, UINT)
{
    return false;
}

// The mark is set only when a widget is present, so a call that comes too early does not use up
// the single run. Creation, SubclassDlgItem and GetDlgItem all call this, and one object may pass
// through more than one of them.
void CWnd::InitOnce()
{
    if (m_nInitOnce == 0 && !IsSpecialHandle(m_hWnd))
        m_nInitOnce = 1;
}

// Called while m_hWnd is still set. DestroyWindow reaches it twice, once directly and once through
// Detach, so an override has to bear being repeated.
void CWnd::PreDetachWidget()
{
}

// Looks in the child map first, then for a CWnd already bound to the widget, and only then makes a
// wrapper. The wrapper goes into the map, so later calls with the same id return the same object.
// Null means no such widget, or an unbound one of a kind that is not wrapped.
CWnd* CWnd::GetDlgItem(int nID)
{
    if (CWnd* pChild = FindChild(nID))
        return pChild;
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    HWND hItem = tv::GetDlgItem(m_hWnd, nID);
    const std::optional<ControlID> controlID = ReadControlID(hItem);
    if (!controlID)
        return nullptr;
    if (CWnd* pBound = FromHandle(hItem))
        return pBound;
    if (!IsWrappedKind(controlID->nKind))
        return nullptr;

    std::unique_ptr<CWnd> pWrapper = MakeControlWrapper(controlID->nKind);
    pWrapper->m_hWnd = hItem;
    pWrapper->m_pOwnWidget = hItem;
    pWrapper->AttachWidget();
    pWrapper->m_nKindTag = controlID->nKind;
    pWrapper->m_pOuterWidget = m_pOuterWidget;
    CWnd* pParent = FromHandle(hItem->parentWidget());
    // The parent follows the widget tree: a control inside a group box with its own CWnd gets the
    // group box as parent, although this window's map holds the wrapper.
    pWrapper->m_pParent = pParent != nullptr ? pParent : FromHandle(m_pOuterWidget);
    CWnd* pItem = pWrapper.release();   // owned by this window's child map from here on
    AddChild(nID, pItem);
    pItem->InitOnce();
    pItem->AttachControls();
    // Tells DestroyChildren to delete this object. Windows bound by SubclassDlgItem do not get the
    // mark and remain with whoever made them.
    pItem->m_bWrapper = true;
    return pItem;
}

// Goes through GetDlgItem and may therefore create a wrapper as a side effect. An existing widget
// that is unbound and of an unwrapped kind still gives null.
void CWnd::GetDlgItemHandle(int nID, HWND* phWnd)
{
    CWnd* pItem = GetDlgItem(nID);
    *phWnd = pItem != nullptr ? pItem->m_hWnd : nullptr;
}

// The id lives in one of two places: in the ControlID tag for a control with its own widget, else
// in the widget's "WPID" property. A missing tag, or a property that is not an int, reads as 0.
int CWnd::GetDlgCtrlID() const
{
    if (m_pOwnWidget != nullptr) {
        const std::optional<ControlID> controlID = ReadControlID(m_pOwnWidget);
        return controlID ? controlID->nID : 0;
    }
    if (IsSpecialHandle(m_hWnd))
        return 0;
    const QVariant value = m_hWnd->property("WPID");
    return value.metaType() == QMetaType::fromType<int>() ? value.toInt() : 0;
}

int CWnd::SetDlgCtrlID(int nID)
{
    if (m_pOwnWidget != nullptr) {
        const std::optional<ControlID> controlID = ReadControlID(m_pOwnWidget);
        if (!controlID)
            return 0;
        SetWindowControlId(m_pOwnWidget, ControlID{nID, controlID->nKind});
        if (m_pParent == nullptr)
            return 0;
        // The map is keyed by id, so the child has to move to its new key. Otherwise FindChild
        // would go on finding it under the old id and miss it under the new one.
        m_pParent->RemoveChild(this);
        m_pParent->AddChild(nID, this);
        return controlID->nID;
    }
    if (IsSpecialHandle(m_hWnd))
        return 0;
    QVariant value = m_hWnd->property("WPID");
    if (value.metaType() != QMetaType::fromType<int>())
        value = QVariant(0);
    m_hWnd->setProperty("WPID", QVariant(nID));
    return value.toInt();
}

void CWnd::AddChild(int nID, CWnd* pChild)
{
    m_childMap[nID] = pChild;
}

// Searches by pointer, since the caller need not know the id, and removes the first match only.
// The child itself is neither detached nor deleted.
void CWnd::RemoveChild(CWnd* pChild)
{
    const auto it = std::find_if(m_childMap.begin(), m_childMap.end(),
                                 [pChild](const auto& entry) { return entry.second == pChild; });
    if (it != m_childMap.end())
        m_childMap.erase(it);
}

CWnd* CWnd::FindChild(int nID) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    const auto it = m_childMap.find(nID);
    return it != m_childMap.end() ? it->second : nullptr;
}

// Returns 0 for a window that is not in the map, so a child stored under id 0 looks the same as a
// missing one.
int CWnd::FindChildId(const CWnd* pChild) const
{
    for (const auto& [nID, pEntry] : m_childMap) {
        if (pEntry == pChild)
            return nID;
    }
    return 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // A handler may change the map: each child is looked up again by its id.
    std::vector<int> ids;
    for (const auto& [nID, pChild] : m_childMap)
        ids.push_back(nID);
    for (const int nID : ids) {
        const auto it = m_childMap.find(nID);
        // A child removed by an earlier handler is skipped. Children added under new ids while the
        // message goes round are not visited, because the ids were collected before.
        if (it == m_childMap.end() || it->second == nullptr)
            continue;
        CWnd* pChild = it->second;
        pChild->WindowProc(message, wParam, lParam);
        if (bDeep)
            pChild->SendMessageToDescendants(message, wParam, lParam, bDeep);
    }
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(m_hWnd, message, wParam, lParam);
}

// There is one filter for each widget; further calls for the same widget add their types to it. A
// null widget stands for the window's own.
void CWnd::FilterQtEvents(const std::vector<int>& types, QObject* pWidget)
{
    if (pWidget == nullptr)
        pWidget = m_hWnd;
    if (IsSpecialHandle(reinterpret_cast<HWND>(pWidget)))
        return;
    // The reference points into the map: a first call inserts a null entry here, and the
    // assignment below fills it in place.
    Qt2MfcEventFilter*& pFilter = m_eventFilters[pWidget];
    if (pFilter == nullptr) {
        pFilter = new Qt2MfcEventFilter(this);   // owned by the filter map, deleted later
        pFilter->Watch(pWidget);
    }
    pFilter->AddEventTypes(types);
}

void CWnd::ReleaseEventFilter(QObject* pWidget)
{
    const auto it = m_eventFilters.find(pWidget);
    if (it == m_eventFilters.end())
        return;
    Qt2MfcEventFilter* pFilter = it->second;
    m_eventFilters.erase(it);
    // Stops the filter and makes it forget this window before the delayed deletion. This can run
    // inside a call made by that same filter, where deleting it at once would pull the object from
    // under its own code.
    pFilter->Unwatch();
    pFilter->ClearWindow();
    pFilter->deleteLater();
}

void CWnd::SetQtEventHandled(BOOL bHandled)
{
    for (const auto& [pWidget, pFilter] : m_eventFilters)
        pFilter->SetConsumed(bHandled != FALSE);
}

// Handles nothing itself: it clears the consumed mark on all filters of the window, so that the
// widget's own Qt handling can follow. The result is 0 whatever the message.
LRESULT CWnd::Default()
{
    SetQtEventHandled(FALSE);
    return 0;
}

// Walks the Qt parents to the top and keeps the last one that has a CWnd, so unbound widgets in
// between do not end the search. The window itself is never the result.
CWnd* CWnd::GetTopLevelParent() const
{
    if (IsSpecialHandle(m_hWnd))
        return nullptr;
    CWnd* pTop = nullptr;
    for (QWidget* pWidget = m_hWnd->parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        if (CWnd* pWnd = FromHandle(pWidget))
            pTop = pWnd;
    }
    return pTop;
}

// Asks from the message's widget outwards, and the first window that answers TRUE takes the
// message. hWndStop is still asked before the walk ends there; if it is null or not on the way,
// the walk goes up to the top.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (pMsg == nullptr || IsSpecialHandle(pMsg->hwnd))
        return FALSE;
    for (QWidget* pWidget = pMsg->hwnd; pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        CWnd* pWnd = FromHandle(pWidget);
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

// Only records the window and returns the one before it; Qt's own mouse grab is not touched here.
CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = g_pCaptureWnd;
    g_pCaptureWnd = this;
    return pPrevious;
}

void CWnd::OnTimer(UINT_PTR)
{
}

// Qt's update only queues a paint and merges several requests into one; UpdateWindow is what
// forces it through. Invalidate, InvalidateIfWindow and InvalidateRect without a rectangle all
// come through here.
void CWnd::InvalidateImpl()
{
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->update();
}

void CWnd::InvalidateRectImpl(const RECT* lpRect)
{
    if (!IsSpecialHandle(m_hWnd))
        m_hWnd->update(QRect(CRect(*lpRect)));
}

void CWnd::Invalidate(BOOL)
{
    InvalidateImpl();
}

void CWnd::InvalidateIfWindow()
{
    if (tv::IsWindow(m_hWnd))
        InvalidateImpl();
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL)
{
    if (lpRect == nullptr)
        InvalidateImpl();
    else
        InvalidateRectImpl(lpRect);
}

// Delivers the queued update request at once, so painting that was pending is done on return. It
// acts on the whole top-level window, so other dirty widgets in it are painted too.
void CWnd::UpdateWindow()
{
    // Qt collects a window's dirty areas in one update request to the
    // top-level widget.
    if (!IsSpecialHandle(m_hWnd))
        QCoreApplication::sendPostedEvents(m_hWnd->window(), QEvent::UpdateRequest);
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    QWidget* pWidget = m_pOwnWidget != nullptr ? m_pOwnWidget : m_hWnd;
    if (IsSpecialHandle(pWidget))
        return FALSE;
    if (prgnUpdate != nullptr)
        return TRUE;
    if (pWidget == m_hWnd && (flags & RDW_INVALIDATE) != 0 && (flags & RDW_UPDATENOW) == 0) {
        // The window's own invalidation knows where it draws (a view on its
        // scroll area's viewport).
        InvalidateRect(lpRectUpdate);
        return TRUE;
    }
    const QRect rect = lpRectUpdate != nullptr ? QRect(CRect(*lpRectUpdate)) : pWidget->rect();
    // Both flags together paint before the call returns; invalidating alone leaves the painting to
    // the event loop.
    if ((flags & (RDW_INVALIDATE | RDW_UPDATENOW)) == (RDW_INVALIDATE | RDW_UPDATENOW))
        pWidget->repaint(rect);
    else if (flags & RDW_INVALIDATE)
        pWidget->update(rect);
    return TRUE;
}

void CWnd::OnDraw(CDC*)
{
}

namespace {

// The paint device of every device context made outside painting.
QPixmap* SharedDCPixmap()
{
    // One pixel is enough, as such a device context serves for measuring and selecting; what is
    // drawn through it appears in no window.
    static QPixmap* pPixmap = new QPixmap(1, 1);   // kept for the whole run
    return pPixmap;
}

} // namespace

// Calls nest on one shared device context. After two calls m_nDCNesting is 1; the first ReleaseDC
// brings it to 0 and the second one destroys the context. A context made for painting is handed
// out without counting, and ReleaseDC leaves it alone.
CDC* CWnd::GetDC()
{
    if (m_pDC != nullptr) {
        if (!m_pDC->IsPaintTime())
            ++m_nDCNesting;
        return m_pDC.get();
    }
    QPaintDevice* pDevice = SharedDCPixmap();
    // A painter may not share its device with another window's.
    if (pDevice->paintingActive()) {
        m_pDCPixmap = std::make_unique<QPixmap>(1, 1);
        pDevice = m_pDCPixmap.get();
    }
    m_pDC = std::make_unique<CDC>(this, new QPainter(pDevice), nullptr);
    return m_pDC.get();
}

BOOL CWnd::ReleaseDC(CDC* pDC)
{
    if (m_pDC != nullptr && m_pDC->IsPaintTime())
        return TRUE;
    if (m_nDCNesting > 0) {
        --m_nDCNesting;
        return TRUE;
    }
    if (pDC != nullptr && pDC == m_pDC.get()) {
        // The context goes before its pixmap, because a Qt paint device must not be destroyed
        // while a painter is still active on it.
        m_pDC.reset();
        m_pDCPixmap.reset();
    }
    return TRUE;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

// The result is stored before the flag falls, so a loop that sees ContinueModal turn FALSE finds
// it ready. The empty message wakes a loop that is waiting for input. A second call replaces the
// result but posts nothing.
void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(0, 0, 0);
    }
}

LRESULT CWnd::SendMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

int CWnd::MessageBox(const char* lpszText, const char* lpszCaption, UINT nType)
{
    return MessageBoxA(!IsSpecialHandle(m_hWnd) ? m_hWnd : nullptr, lpszText,
                       lpszCaption != nullptr ? lpszCaption : "Tonvia 64", nType);
}

int CWnd::FilterToolTipMessage(MSG*)
{
    return 0;
}

// GetParentFrame and GetTopLevelFrame cast to CFrameWnd on the strength of this answer alone, so
// only classes derived from CFrameWnd may return TRUE.
BOOL CWnd::IsFrameWnd() const
{
    return FALSE;
}

// Follows the m_pParent links and not the Qt widgets, unlike GetTopLevelParent. It starts with the
// parent, so a frame does not find itself.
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

// The result tells whether the command was carried out, and not, as on Windows, whether the window
// was visible before. Hiding and plain showing work alike for all widgets; the remaining commands
// are split into child widgets and top-level windows.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!tv::IsWindow(m_hWnd))
        std::printf("CWnd::ShowWindow() : not a window\n");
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
    default:
        break;
    }
    // A child widget cannot be minimized or maximized by itself, so those commands return FALSE or
    // only change the focus.
    if (!IsTopLevelWidget(pWidget)) {
        switch (nCmdShow) {
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            pWidget->setVisible(true);
            pWidget->clearFocus();
            return TRUE;
        case SW_SHOWMINNOACTIVE:
            pWidget->clearFocus();
            return TRUE;
        case SW_RESTORE:
            pWidget->setFocus();
            return TRUE;
        default:
            return FALSE;
        }
    }
    switch (nCmdShow) {
    case SW_SHOWMINIMIZED:
        pWidget->setVisible(true);
        pWidget->showMinimized();
        return TRUE;
    case SW_MINIMIZE:
        pWidget->showMinimized();
        return TRUE;
    case SW_SHOWMAXIMIZED:
        // Has to be taken before the window grows, since SW_RESTORE moves it back to this
        // rectangle.
        GetWindowRect(&m_rectNormal);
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
        MoveWindow(m_rectNormal.left, m_rectNormal.top, m_rectNormal.Width(), m_rectNormal.Height());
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

// OnDestroy runs while the widget is still bound, so handlers can read from it one last time. The
// result is FALSE for a window that does not own its widget, although the window is detached all
// the same.
BOOL CWnd::DestroyWindow()
{
    if (IsSpecialHandle(m_hWnd))
        return FALSE;
    PreDetachWidget();
    OnDestroy();
    BOOL bResult = FALSE;
    // The handle is tested again because OnDestroy may have detached the window. The deletion is
    // delayed, as this call can come from one of the widget's own events.
    if (m_bOwnsWidget && !IsSpecialHandle(m_hWnd)) {
        bResult = tv::IsWindow(m_hWnd);
        m_hWnd->deleteLater();
    }
    DestroyChildren();
    Detach();
    return bResult;
}

void CWnd::DestroyChildren()
{
    while (!m_childMap.empty()) {
        CWnd* pChild = m_childMap.begin()->second;
        // Each entry leaves the map before its child is touched, so a handler that changes the map
        // cannot break the loop.
        m_childMap.erase(m_childMap.begin());
        if (pChild == nullptr)
            continue;
        pChild->OnDestroy();
        pChild->Detach();
        // Cleared so that the destructor does not call back into this window, and so that a child
        // living on elsewhere keeps no pointer to a parent that may go away.
        pChild->m_pParent = nullptr;
        if (pChild->m_bWrapper)
            delete pChild;
    }
}

// Unbinds without deleting: the widget is returned, and with m_bOwnsWidget cleared the caller
// answers for it. PreDetachWidget runs before m_hWnd is emptied because an override may still need
// the widget. Only the filter on that widget is released; those on others stay until the
// destructor.
HWND CWnd::Detach()
{
    DetachWidget();
    PreDetachWidget();
    HWND hWnd = std::exchange(m_hWnd, nullptr);
    if (!IsSpecialHandle(hWnd))
        ReleaseEventFilter(hWnd);
    m_pOwnWidget = nullptr;
    m_pOuterWidget = nullptr;
    m_bOwnsWidget = false;
    return hWnd;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    AttachControls();
    Default();
    return 0;
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnClose()
{
    DestroyWindow();
}

// Binds this object to a control that already exists in the parent. The search uses this object's
// m_nKindTag, so an object of the wrong class gets FALSE even if the id exists. The widget is not
// owned afterwards and stays with the dialog.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    const int nControlID = static_cast<int>(nID);
    HWND hWidget = FindChildControl(pParent->m_hWnd, ControlID{nControlID, m_nKindTag});
    if (hWidget == nullptr)
        return FALSE;
    // All entries for this object are removed from the former parent, so that it no longer sends
    // messages to a child that has moved away.
    if (m_pParent != nullptr && m_pParent != pParent)
        std::erase_if(m_pParent->m_childMap, [this](const auto& entry) { return entry.second == this; });
    CWnd*& pEntry = pParent->m_childMap[nControlID];
    // A window that held this id before loses its place in the map, so its link to the parent is
    // cut as well.
    if (pEntry != nullptr && pEntry != this)
        pEntry->m_pParent = nullptr;
    pEntry = this;
    m_pParent = pParent;
    m_hWnd = hWidget;
    AttachWidget();
    m_pOuterWidget = hWidget;
    m_pOwnWidget = IsTopLevelWidget(hWidget) ? nullptr : hWidget;
    // A bound control connects its widget as a created one does.
    if (m_pOwnWidget != nullptr)
        InitOnce();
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

// FALSE comes only from an exception, so an override of DoDataExchange has to throw in order to
// report bad input. CUserException is caught first because it is itself a CException, and the
// second branch would show another message.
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
    // A running timer with the same id is dropped first, so setting it again restarts it. If the
    // new one cannot be started, the old one is gone all the same. The id is cut to int, so ids
    // that differ only in higher bits share one timer.
    m_timers.erase(nID);
    auto pTimer = std::make_unique<CWndTimer>(this, nID);
    if (!pTimer->SetTimer(nElapse, lpfnTimer))
        return 0;
    m_timers.emplace(nID, std::move(pTimer));
    return nIDEvent;
}

// Erasing the entry destroys the timer object; FALSE means that no timer had this id.
BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return m_timers.erase(static_cast<int>(nIDEvent)) != 0;
}

// Thread and module drop their pointers to this window first, because PostNcDestroy comes last and
// an override may delete the object there. Nothing may use a member after that call.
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

// A window without a widget has nothing to destroy, so it goes straight to PostNcDestroy, where an
// override can free the object.
void CWnd::OnFinalRelease()
{
    if (!IsSpecialHandle(m_hWnd))
        DestroyWindow();
    else
        PostNcDestroy();
}

// Clears the capture whichever window holds it; the caller need not be that window.
BOOL ReleaseCapture()
{
    g_pCaptureWnd = nullptr;
    return TRUE;
}

// Tags a form widget so that GetDlgItem and SubclassDlgItem can find it by id. A kind of 0 means
// that the class decides: a plain QComboBox becomes CONTROL_KIND_COMBO with style 0x200. Any other
// value is taken as given and not compared with the widget's class.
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
