/*
 * Translates the Qt events of a watched widget into calls of CWnd handlers. eventFilter checks the
 * type against m_types, presets m_bConsumed and calls Dispatch, which converts the arguments; a
 * handler can change the flag through SetConsumed, and its final value decides whether the widget
 * still gets the event. Cursor and character steps are posted to the widget and come back through
 * this same filter, so their types must be registered as well. The window can go away during a
 * handler, so m_pWnd is tested again before a second call.
 */
#include "Mac/MacMFC/Qt2MfcEventFilter.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/Wnd.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace tv {

namespace {

UINT ModifierFlags(Qt::KeyboardModifiers modifiers)
{
    UINT nFlags = 0;
    if (modifiers & Qt::ShiftModifier)
        nFlags |= MK_SHIFT;
    // By default Qt on macOS reports the Command key as ControlModifier and the Control key as
    // MetaModifier, so Command gives MK_CONTROL there.
    if (modifiers & Qt::ControlModifier)
        nFlags |= MK_CONTROL;
    if (modifiers & Qt::MetaModifier)
        nFlags |= MK_META;
    return nFlags;
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT nFlags = ModifierFlags(modifiers);
    if (buttons & Qt::LeftButton)
        nFlags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        nFlags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        nFlags |= MK_MBUTTON;
    return nFlags;
}

using MouseHandler = void (CWnd::*)(UINT, CPoint);

// The handler of the button that caused the event: left, right, middle;
// null for other buttons.
MouseHandler ButtonHandler(Qt::MouseButton button, MouseHandler left, MouseHandler right, MouseHandler middle)
{
    switch (button) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return nullptr;
    }
}

// The flags come from buttons(), the state after the event: a left press with Shift gives
// MK_LBUTTON | MK_SHIFT = 0x0005, while the release of that button no longer has MK_LBUTTON. A
// null handler, as for a side button, calls nothing.
void CallButtonHandler(CWnd* pWnd, const QMouseEvent* pMouse, MouseHandler pfn)
{
    if (pfn != nullptr)
        (pWnd->*pfn)(MouseFlags(pMouse->buttons(), pMouse->modifiers()), CPoint(pMouse->position().toPoint()));
}

UINT RepeatCount(const QKeyEvent* pKey)
{
    // Keeps the low 15 bits, the largest count being 32767.
    return static_cast<UINT>(pKey->count()) & 0x7FFF;
}

// Rounds half away from zero, as the screen point of a wheel turn.
CPoint RoundedPoint(QPointF point)
{
    return CPoint(static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y())));
}

} // namespace

Qt2MfcEventFilter::Qt2MfcEventFilter(CWnd* pWnd) : m_pWnd(pWnd)
{
}

void Qt2MfcEventFilter::AddEventTypes(std::initializer_list<int> types)
{
    m_types.insert(types);
}

void Qt2MfcEventFilter::Watch(QObject* pWidget)
{
    // Only the latest widget is remembered, so call Unwatch before watching another; otherwise the
    // filter stays installed on the earlier one.
    m_pWatched = pWidget;
    pWidget->installEventFilter(this);
}

void Qt2MfcEventFilter::Unwatch()
{
    // The QPointer turns null by itself when the widget is destroyed, so this test covers that
    // case too.
    if (m_pWatched != nullptr)
        m_pWatched->removeEventFilter(this);
    m_pWatched = nullptr;
}

bool Qt2MfcEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (m_pWnd == nullptr || !m_types.contains(static_cast<int>(pEvent->type())))
        return QObject::eventFilter(pWatched, pEvent);
    // Set anew for each event: a handler that says nothing has consumed it.
    m_bConsumed = true;
    bool bRefreshActions = true;
    if (!Dispatch(pWatched, pEvent, bRefreshActions))
        return QObject::eventFilter(pWatched, pEvent);
    // Runs after the handler, so that the update sees the state it left. Mouse moves, leaving,
    // moving, resizing and cursor steps switch it off.
    if (bRefreshActions && AfxGetMainWnd() != nullptr)
        TVQtActionManager::Instance()->UpdateAllActions();
    return m_bConsumed;
}

bool Qt2MfcEventFilter::Dispatch(QObject* pWatched, QEvent* pEvent, bool& bRefreshActions)
{
    // Calls go through this copy, while m_pWnd turning null during a handler tells that the window
    // is gone.
    CWnd* pWnd = m_pWnd;
    switch (static_cast<int>(pEvent->type())) {
    case QEvent::MouseButtonPress: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Activation comes before the button handler, as in Win32; its result isn't used.
        pWnd->OnMouseActivate(pWnd->GetParentFrame(), 0, 0);
        if (m_pWnd != nullptr)
            CallButtonHandler(pWnd, pMouse,
                              ButtonHandler(pMouse->button(), &CWnd::OnLButtonDown, &CWnd::OnRButtonDown,
                                            &CWnd::OnMButtonDown));
        // Keeps Qt's accept flag in step with the filter result: an event not consumed is ignored
        // here and then goes on to the widget.
        pEvent->setAccepted(m_bConsumed);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        CallButtonHandler(pWnd, pMouse,
                          ButtonHandler(pMouse->button(), &CWnd::OnLButtonUp, &CWnd::OnRButtonUp, &CWnd::OnMButtonUp));
        pEvent->setAccepted(m_bConsumed);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        CallButtonHandler(pWnd, pMouse,
                          ButtonHandler(pMouse->button(), &CWnd::OnLButtonDblClk, &CWnd::OnRButtonDblClk,
                                        &CWnd::OnMButtonDblClk));
        return true;
    }
    case QEvent::MouseMove: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        CallButtonHandler(pWnd, pMouse, &CWnd::OnMouseMove);
        // Posted rather than called, so the cursor step runs from the event loop once this move is
        // done. Qt owns the posted event and deletes it.
        QCoreApplication::postEvent(pWatched, new TVQtSetCursorEvent(pMouse->globalPosition().toPoint()));
        bRefreshActions = false;
        return true;
    }
    case QEvent::KeyPress: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // The key handler runs now and OnChar only when the posted event arrives, the order of
        // WM_KEYDOWN and WM_CHAR. The text is posted whether or not the handler consumed the key.
        pWnd->OnKeyDown(QtKeyToVirtualKey(pKey->key()), RepeatCount(pKey), 0);
        // Also empty text: the character step follows every key press.
        QCoreApplication::postEvent(pWatched, new TVQtCharEvent(pKey->text()));
        pEvent->setAccepted(m_bConsumed);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        pWnd->OnKeyUp(QtKeyToVirtualKey(pKey->key()), RepeatCount(pKey), 0);
        pEvent->setAccepted(m_bConsumed);
        return true;
    }
    case QEvent::Leave:
        pWnd->OnMouseLeave();
        bRefreshActions = false;
        return true;
    case QEvent::Move: {
        const QPoint pos = static_cast<QMoveEvent*>(pEvent)->pos();
        pWnd->OnMove(pos.x(), pos.y());
        bRefreshActions = false;
        return true;
    }
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(pEvent)->size();
        pWnd->OnSize(0, size.width(), size.height());
        bRefreshActions = false;
        return true;
    }
    case QEvent::Show:
        pWnd->OnShowWindow(TRUE, 0);
        return true;
    case QEvent::Hide:
        pWnd->OnShowWindow(FALSE, 0);
        return true;
    case QEvent::Close:
        // A handler that keeps the event keeps the widget open.
        pWnd->OnClose();
        // The reverse of the other cases: with the flag left at true the close event is ignored
        // and the widget stays open. To let it close, the handler calls SetConsumed(false), which
        // accepts the event and passes it on.
        pEvent->setAccepted(!m_bConsumed);
        return true;
    case QEvent::Wheel: {
        auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        const UINT nFlags = MouseFlags(pWheel->buttons(), pWheel->modifiers());
        const CPoint point = RoundedPoint(pWheel->globalPosition());
        const QPoint delta = pWheel->angleDelta();
        // A diagonal turn makes two calls, horizontal first: a delta of (30, -120) sends 30 with
        // MK_HWHEEL, then -120 without it. Qt's 120 for a usual wheel notch equals the Win32 unit,
        // so no scaling is needed.
        if (delta.x() != 0)
            pWnd->OnMouseWheel(nFlags | MK_HWHEEL, static_cast<short>(delta.x()), point);
        if (delta.y() != 0 && m_pWnd != nullptr)
            pWnd->OnMouseWheel(nFlags, static_cast<short>(delta.y()), point);
        return true;
    }
    case QEvent::ContextMenu:
        pWnd->OnContextMenu(pWnd, CPoint(static_cast<QContextMenuEvent*>(pEvent)->globalPos()));
        return true;
    case QEvent::InputMethod: {
        const QString strCommit = static_cast<QInputMethodEvent*>(pEvent)->commitString();
        // Text still being composed has no commit string and posts nothing; only finished input
        // reaches OnChar.
        if (!strCommit.isEmpty())
            QCoreApplication::postEvent(pWatched, new TVQtCharEvent(strCommit));
        return true;
    }
    // Qt's own user events share these type numbers.
    case TVQtSetCursorEvent::kType:
        if (dynamic_cast<TVQtSetCursorEvent*>(pEvent) == nullptr)
            return false;
        pWnd->OnSetCursor(pWnd, HTCLIENT, 0);
        bRefreshActions = false;
        return true;
    case TVQtCharEvent::kType: {
        auto* pChars = dynamic_cast<TVQtCharEvent*>(pEvent);
        if (pChars == nullptr)
            return false;
        // A handler may take the window with it; the rest of the text goes.
        for (const char32_t c : pChars->m_strText.toUcs4()) {
            if (m_pWnd == nullptr)
                break;
            // toUcs4 joins surrogate pairs, so a character above U+FFFF arrives in one call, as
            // 0x1F600 for example.
            pWnd->OnChar(static_cast<UINT>(c), 0, 0);
        }
        return true;
    }
    default:
        // A registered type without a case here still reaches the widget.
        return false;
    }
}

} // namespace tv
