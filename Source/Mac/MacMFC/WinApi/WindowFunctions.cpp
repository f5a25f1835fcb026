/*
 * Answers Win32 window calls with Qt: a window handle is the address of a QWidget, and the calls
 * read or change that widget directly. What a handle counts as rests on a ControlID kept in the
 * widget's "WPID" property: a widget that has one is a control, while one without it, or one of
 * the view kind, is treated as a top-level window. Styles of controls are kept as properties too,
 * but those of top-level windows are worked out from the widget's state. Several calls do no work
 * and return a fixed value. As with QWidget itself, calls belong on the GUI thread.
 */
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/Wnd.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QByteArray>
#include <QMdiSubWindow>
#include <QMetaType>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cstring>

namespace tv {

namespace {

// The order in which GetDlgItem tries the kinds of an id.
constexpr std::array<uint32_t, 18> kDialogItemKinds = {
    CONTROL_KIND_EDIT,       CONTROL_KIND_COMBO,     CONTROL_KIND_COMBO_EDIT,   CONTROL_KIND_CHECK_BOX,
    CONTROL_KIND_STATIC,     CONTROL_KIND_COLOR,     CONTROL_KIND_GROUP_BOX,    CONTROL_KIND_BUTTON,
    CONTROL_KIND_TREE,       CONTROL_KIND_LIST_BOX,  CONTROL_KIND_SPIN,         CONTROL_KIND_SPIN_DOUBLE,
    CONTROL_KIND_SCROLL_BAR, CONTROL_KIND_SLIDER,    CONTROL_KIND_TABS,         CONTROL_KIND_RADIO,
    CONTROL_KIND_GROUP_BUTTON, CONTROL_KIND_WIDGET,
};

// The static registers the type name once, on first use. Reading and writing the property both
// come through here, so they agree on the type.
const QMetaType& ControlIDMetaType()
{
    static const QMetaType type = [] {
        qRegisterMetaType<ControlID>("tv::ControlID");
        return QMetaType::fromType<ControlID>();
    }();
    return type;
}

constexpr LONG DEFAULT_CONTROL_STYLE = static_cast<LONG>(WS_CHILD);

// A window long kept as a property: the 32-bit value in memory order.
std::optional<LONG> ReadLongProperty(const QWidget* pWidget, const char* name)
{
    // A property that was never set yields an empty array, which fails the size test and gives
    // nullopt. The bytes are copied out because the array's data need not be aligned for a LONG.
    const QByteArray bytes = pWidget->property(name).toByteArray();
    if (bytes.size() != sizeof(LONG))
        return std::nullopt;
    LONG value;
    std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}

// The QByteArray constructor copies the four bytes, so pointing it at the parameter is enough.
void WriteLongProperty(QWidget* pWidget, const char* name, LONG value)
{
    pWidget->setProperty(name, QByteArray(reinterpret_cast<const char*>(&value), sizeof value));
}

// Nothing is stored for a top-level window; each call derives the style from the widget. A
// visible, enabled window with frame, title and both buttons gives 0x00840000 | 0x00C00000 |
// 0x00020000 | 0x00010000 | 0x10000000 = 0x10C70000.
LONG TopLevelStyle(const QWidget* pWidget)
{
    const Qt::WindowFlags flags = pWidget->windowFlags();
    const Qt::WindowStates state = pWidget->windowState();
    DWORD style = 0;
    if (!(flags & Qt::FramelessWindowHint))
        style |= WS_BORDER | WS_THICKFRAME;
    if (flags & Qt::WindowTitleHint)
        style |= WS_CAPTION;
    if (flags & Qt::WindowMinimizeButtonHint)
        style |= WS_MINIMIZEBOX;
    if (flags & Qt::WindowMaximizeButtonHint)
        style |= WS_MAXIMIZEBOX;
    if (state & Qt::WindowMinimized)
        style |= WS_MINIMIZE;
    if (state & Qt::WindowMaximized)
        style |= WS_MAXIMIZE;
    if (!pWidget->isEnabled())
        style |= WS_DISABLED;
    if (pWidget->isVisible())
        style |= WS_VISIBLE;
    return static_cast<LONG>(style);
}

// The nearest widget before (step -1) or after (step 1) the widget among its
// parent widget's children.
HWND SiblingWidget(HWND hWnd, int step)
{
    const QWidget* pParent = hWnd->parentWidget();
    if (!pParent)
        return nullptr;
    const QObjectList& children = pParent->children();
    const qsizetype index = children.indexOf(hWnd);
    if (index < 0)
        return nullptr;
    // The children include objects that are not widgets, such as layouts, and these are stepped
    // over. With the children layout, A, timer, B, step 1 from A finds B, and step -1 from A runs
    // off the start and gives null.
    for (qsizetype i = index + step; i >= 0 && i < children.size(); i += step) {
        if (QWidget* pWidget = qobject_cast<QWidget*>(children.at(i)))
            return pWidget;
    }
    return nullptr;
}

} // namespace

// These four values are the Win32 insert-after constants that SetWindowPos decodes, not addresses,
// so they must be ruled out before a handle is dereferenced. A pointer to a deleted widget is not
// recognised.
bool IsSpecialHandle(HWND hWnd) noexcept
{
    const auto value = reinterpret_cast<intptr_t>(hWnd);
    return value == 0 || value == 1 || value == -1 || value == -2;
}

std::optional<ControlID> ReadControlID(HWND hWnd)
{
    if (IsSpecialHandle(hWnd))
        return std::nullopt;
    QVariant value = hWnd->property("WPID");
    if (!value.isValid())
        return std::nullopt;
    const QMetaType& type = ControlIDMetaType();
    // A value stored under another type is accepted if Qt can convert it to a ControlID; otherwise
    // the widget counts as having no id.
    if (value.metaType() != type && !value.convert(type))
        return std::nullopt;
    return value.value<ControlID>();
}

bool IsChildControl(HWND hWnd)
{
    return ReadControlID(hWnd).has_value();
}

// This is not the opposite of IsChildControl: a view has an id and passes both tests, so the order
// in which a caller makes them matters. Nor does it ask Qt whether the widget is a window; a
// nested widget without an id passes.
bool IsTopLevelWidget(HWND hWnd)
{
    if (IsSpecialHandle(hWnd))
        return false;
    const std::optional<ControlID> id = ReadControlID(hWnd);
    return !id || id->nKind == CONTROL_KIND_VIEW;
}

HWND GetActiveWindow()
{
    return QApplication::activeWindow();
}

HWND GetFocus()
{
    return QApplication::focusWidget();
}

HWND GetLastActivePopup(HWND hWnd)
{
    return IsTopLevelWidget(hWnd) && hWnd == QApplication::activeWindow() ? hWnd : nullptr;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    return !IsSpecialHandle(hWnd) && hWnd->isEnabled();
}

// Looks at the direct parent only, so a grandchild gives FALSE.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    return !IsSpecialHandle(hWndParent) && !IsSpecialHandle(hWnd) && hWnd->parentWidget() == hWndParent;
}

HWND GetTopWindow(HWND hWnd)
{
    if (IsSpecialHandle(hWnd))
        return nullptr;
    for (QObject* pChild : hWnd->children()) {
        if (QWidget* pWidget = qobject_cast<QWidget*>(pChild))
            return pWidget;
    }
    return nullptr;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    // A control other than a view gets null for every relation, even when it has siblings.
    if (!IsTopLevelWidget(hWnd))
        return nullptr;
    switch (uCmd) {
    case GW_HWNDNEXT:
        return SiblingWidget(hWnd, 1);
    case GW_HWNDPREV:
        return SiblingWidget(hWnd, -1);
    case GW_CHILD:
        return GetTopWindow(hWnd);
    default:
        return nullptr;
    }
}

BOOL BringWindowToTop(HWND hWnd)
{
    QWidget* pTarget = nullptr;
    // A view is caught by the first test and raised itself. Any other control raises the MDI sub
    // window around it, and the call fails if there is none.
    if (IsTopLevelWidget(hWnd))
        pTarget = hWnd;
    else if (IsChildControl(hWnd))
        pTarget = GetMdiSubWindow(hWnd);
    if (!pTarget)
        return FALSE;
    pTarget->activateWindow();
    pTarget->raise();
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd)
        return FALSE;
    const CWnd* pWndInsertAfter = nullptr;
    // The four special values are turned into CWnd's own constants here, as they are not widgets
    // that FromHandle could look up.
    switch (reinterpret_cast<intptr_t>(hWndInsertAfter)) {
    case 0:
        pWndInsertAfter = &CWnd::wndTop;
        break;
    case 1:
        pWndInsertAfter = &CWnd::wndBottom;
        break;
    case -1:
        pWndInsertAfter = &CWnd::wndTopMost;
        break;
    case -2:
        pWndInsertAfter = &CWnd::wndNoTopMost;
        break;
    default:
        pWndInsertAfter = CWnd::FromHandle(hWndInsertAfter);
        if (!pWndInsertAfter)
            return FALSE;
    }
    return pWnd->SetWindowPos(pWndInsertAfter, X, Y, cx, cy, uFlags);
}

// True for every handle that is not special, since a widget without an id passes the first test
// and one with an id passes the second. The property is read through the pointer, so the widget
// must still exist.
BOOL IsWindow(HWND hWnd)
{
    return IsTopLevelWidget(hWnd) || IsChildControl(hWnd);
}

HWND GetParent(HWND hWnd)
{
    // Tested first so that a view, which also counts as top-level, answers its real parent.
    if (IsChildControl(hWnd))
        return hWnd->parentWidget();
    // A top-level window answers the main frame's widget.
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr && !IsSpecialHandle(hWnd) ? pMainWnd->m_hWnd : nullptr;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect)
{
    if (IsSpecialHandle(hWnd) || !lpRect)
        return FALSE;
    // A window's pos() is already in screen coordinates and includes the frame, while a child's is
    // relative to its parent and has to be mapped. Right and bottom lie just outside: a 640 by 480
    // frame at (100, 50) gives 100, 50, 740, 530.
    const QPoint topLeft = hWnd->isWindow() ? hWnd->pos() : hWnd->mapToGlobal(QPoint(0, 0));
    const QSize frame = hWnd->frameGeometry().size();
    *lpRect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height()};
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL)
{
    if (IsSpecialHandle(hWnd))
        return FALSE;
    // The size asked for includes the window frame, but resize() sets the size without it.
    const QSize size = SizeInsideFrame(QSize(nWidth, nHeight), hWnd->size(), hWnd->frameGeometry().size());
    hWnd->move(X, Y);
    hWnd->resize(size);
    return TRUE;
}

// Takes the frame's share, frameSize - widgetSize, off the size asked for. Asking 800 x 600 for a
// widget of 640 x 480 in a frame of 656 x 519 gives 784 x 561. Without a frame the two sizes are
// equal and the request is unchanged.
QSize SizeInsideFrame(const QSize& asked, const QSize& widgetSize, const QSize& frameSize)
{
    return asked + widgetSize - frameSize;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    if (IsSpecialHandle(hWnd))
        return FALSE;
    // Read before the change, because the result is the earlier state: TRUE if the widget was
    // disabled. isEnabled() is also false when an ancestor is disabled.
    const BOOL wasDisabled = !hWnd->isEnabled();
    hWnd->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL DestroyWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // The widget is deleted once control is back in the event loop, so handlers of it that are
    // still running can finish.
    hWnd->deleteLater();
    return TRUE;
}

HWND SetFocus(HWND hWnd)
{
    if (IsSpecialHandle(hWnd))
        return nullptr;
    // Read before the focus moves. For a top-level window the answer is the active window, for a
    // control the focus widget of the window it is in.
    HWND hPrevious = IsTopLevelWidget(hWnd) ? QApplication::activeWindow() : hWnd->window()->focusWidget();
    hWnd->setFocus();
    return hPrevious;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    if (IsTopLevelWidget(hDlg)) {
        // One number may be used by controls of several kinds, so the table order decides: with an
        // edit and a static of the same number, the edit is returned.
        for (uint32_t kind : kDialogItemKinds) {
            if (HWND hItem = FindChildControl(hDlg, ControlID{nIDDlgItem, kind}))
                return hItem;
        }
    } else if (!IsChildControl(hDlg)) {
        return nullptr;
    }
    TV_NOT_IMPLEMENTED_WARN("HiView API");
    return nullptr;
}

HWND FindChildControl(HWND hWndRoot, const ControlID& id)
{
    if (IsSpecialHandle(hWndRoot))
        return nullptr;
    // findChildren goes through all descendants, not just direct children. A widget without an id
    // reads as an empty optional, which is never equal to the id sought.
    for (QWidget* pWidget : hWndRoot->findChildren<QWidget*>()) {
        if (ReadControlID(pWidget) == id)
            return pWidget;
    }
    return nullptr;
}

// A widget without an id gives 0, just as a control numbered 0 does.
int GetDlgCtrlID(HWND hWnd)
{
    const std::optional<ControlID> id = ReadControlID(hWnd);
    return id ? id->nID : 0;
}

// Giving an id to a plain widget turns it into a control for the other functions here, which
// changes what its style calls, parent and sibling lookups answer.
void SetWindowControlId(HWND hWnd, const ControlID& id)
{
    if (!IsSpecialHandle(hWnd))
        hWnd->setProperty("WPID", QVariant(ControlIDMetaType(), &id));
}

LONG GetWindowLongA(HWND hWnd, int nIndex)
{
    if (IsSpecialHandle(hWnd))
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        if (IsTopLevelWidget(hWnd))
            return TopLevelStyle(hWnd);
        return ReadLongProperty(hWnd, "CPWS").value_or(DEFAULT_CONTROL_STYLE);
    case GWL_EXSTYLE:
        return IsTopLevelWidget(hWnd) ? 0 : ReadLongProperty(hWnd, "CPES").value_or(0);
    case GWL_ID:
        return GetDlgCtrlID(hWnd);
    default:
        return 0;
    }
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    if (IsSpecialHandle(hWnd))
        return 0;
    // Fetched before anything is written, as it is the return value.
    const LONG previous = GetWindowLongA(hWnd, nIndex);
    switch (nIndex) {
    case GWL_ID:
        if (const std::optional<ControlID> id = ReadControlID(hWnd)) {
            // Only the number changes; the kind is carried over, since it decides whether the
            // widget counts as a view. A widget without an id is left without one.
            SetWindowControlId(hWnd, ControlID{dwNewLong, id->nKind});
            return previous;
        }
        return 0;
    case GWL_STYLE:
        // For a control the value is only stored for GetWindowLongA to read back. For a top-level
        // window nothing is stored, and the style derived from its state is returned.
        if (!IsTopLevelWidget(hWnd))
            WriteLongProperty(hWnd, "CPWS", dwNewLong);
        return previous;
    case GWL_EXSTYLE:
        if (!IsTopLevelWidget(hWnd))
            WriteLongProperty(hWnd, "CPES", dwNewLong);
        return previous;
    default:
        return 0;
    }
}

int GetScrollPos(HWND hWnd, int)
{
    // The handle must itself be a scroll bar or slider; a widget that merely contains one gives 0.
    // The bar argument is ignored.
    const auto* pSlider = IsSpecialHandle(hWnd) ? nullptr : qobject_cast<QAbstractSlider*>(hWnd);
    return pSlider ? pSlider->value() : 0;
}

int SetScrollPos(HWND hWnd, int, int nPos, BOOL)
{
    auto* pSlider = IsSpecialHandle(hWnd) ? nullptr : qobject_cast<QAbstractSlider*>(hWnd);
    if (!pSlider)
        return 0;
    // Qt limits the value to the slider's range. The function reports 1 for success, not the
    // former position.
    pSlider->setValue(nPos);
    return 1;
}

BOOL GetScrollRange(HWND, int, int* lpMinPos, int* lpMaxPos)
{
    if (lpMinPos)
        *lpMinPos = 0;
    if (lpMaxPos)
        *lpMaxPos = 0;
    return TRUE;
}

BOOL ShowScrollBar(HWND, int, BOOL bShow)
{
    return !bShow;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject)
{
    CDC* pDC = CDC::FromHandle(hdc);
    if (!pDC || !hObject)
        return nullptr;
    // The handle must have been made from a CGdiObject pointer, as the cast from void* checks
    // nothing. The runtime class then picks the matching slot of the device context, and the
    // object it held is returned so that the caller can select it again. An object of another
    // class changes nothing and gives null.
    auto* pObject = static_cast<CGdiObject*>(hObject);
    CGdiObject* pPrevious = nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CBrush)))
        pPrevious = pDC->SelectBrush(static_cast<CBrush*>(pObject));
    else if (pObject->IsKindOf(RUNTIME_CLASS(CPen)))
        pPrevious = pDC->SelectPen(static_cast<CPen*>(pObject));
    else if (pObject->IsKindOf(RUNTIME_CLASS(CFont)))
        pPrevious = pDC->SelectFont(static_cast<CFont*>(pObject));
    else if (pObject->IsKindOf(RUNTIME_CLASS(CBitmap)))
        pPrevious = pDC->SelectBitmap(static_cast<CBitmap*>(pObject));
    return pPrevious;
}

BOOL DeleteDC(HDC hdc)
{
    // A painter that belongs to a CDC is released through it; any other is deleted directly, which
    // does nothing for null.
    if (CDC* pDC = CDC::FromHandle(hdc))
        pDC->DeleteDC();
    else
        delete hdc;
    return TRUE;
}

COLORREF GetNearestColor(HDC, COLORREF color)
{
    return color;
}

BOOL MapDialogRect(HWND, RECT*)
{
    return TRUE;
}

LRESULT DefFrameProcA(HWND, HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// The length 0 is the whole answer: the buffer is not written, so it must not be read.
int GetClassNameA(HWND, LPSTR, int)
{
    return 0;
}

BOOL IsDialogMessageA(HWND, MSG*)
{
    return FALSE;
}

int ScrollWindowEx(HWND, int, int, const RECT*, const RECT*, HRGN, RECT*, UINT)
{
    return 0;
}

// The 0 says that no accelerator matched, so a message loop goes on to dispatch the message.
int TranslateAcceleratorA(HWND, HACCEL, MSG*)
{
    return 0;
}

BOOL TranslateMDISysAccel(HWND, MSG*)
{
    return FALSE;
}

BOOL PostThreadMessageA(DWORD, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// For posting commands only: the window, the message number and lParam are ignored, and wParam is
// passed on as the command id.
BOOL PostMessageA(HWND, UINT, WPARAM wParam, LPARAM)
{
    TVQtActionManager::Instance()->PostCommand(static_cast<int>(wParam));
    return 1;
}

// This and the helpers down to ClearWidgetFocus accept null but do not test for the other special
// handles, so 1, -1 and -2 must not be passed.
void ShowWidget(QWidget* pWidget)
{
    if (pWidget)
        pWidget->setVisible(true);
}

void HideWidget(QWidget* pWidget)
{
    if (pWidget)
        pWidget->setVisible(false);
}

void ShowWidgetMinimized(QWidget* pWidget)
{
    if (pWidget)
        pWidget->showMinimized();
}

void FocusWidget(QWidget* pWidget)
{
    if (pWidget)
        pWidget->setFocus();
}

void ActivateWidget(QWidget* pWidget)
{
    if (pWidget)
        pWidget->activateWindow();
}

void ClearWidgetFocus(QWidget* pWidget)
{
    if (pWidget)
        pWidget->clearFocus();
}

QMdiSubWindow* GetMdiSubWindow(QWidget* pWidget)
{
    // The search starts at the parent, so a sub window passed in is not its own answer.
    for (QWidget* pAncestor = pWidget ? pWidget->parentWidget() : nullptr; pAncestor;
         pAncestor = pAncestor->parentWidget()) {
        if (auto* pSubWindow = qobject_cast<QMdiSubWindow*>(pAncestor))
            return pSubWindow;
    }
    return nullptr;
}

CRect GetWorkArea()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Qt lists the primary screen first, and its available geometry leaves out areas such as a
    // task bar. With no screen the result is a default CRect.
    return screens.isEmpty() ? CRect() : CRect(screens.first()->availableGeometry());
}

} // namespace tv
