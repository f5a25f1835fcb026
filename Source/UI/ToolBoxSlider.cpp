/*
 * Turns mouse drags into a clamped position, tells listeners and the command's action about it,
 * and paints the handle where the position puts it. Init has to run before use, since it connects
 * the widget to the CWnd handlers, finds the action and loads the pictures. A drag goes from
 * OnMouseMove through ValueAtX to SetPos, and GetHandleX maps the position back to pixels for
 * painting. The pressed and hover flags set by the mouse handlers choose the handle's picture.
 */
#include "UI/ToolBoxSlider.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace tv {

namespace {

// The theme's image states of a slider, in the order Init loads them.
enum SliderImageState : int {
    sliderBackground = 0,
    sliderBackgroundDisabled = 1,
    sliderHandle = 2,
    sliderHandleHover = 3,
    sliderHandlePressed = 4,
    sliderHandleDisabled = 5,
};

} // namespace

CTVToolBoxSlider::CTVToolBoxSlider(QWidget* pParent) : QWidget(pParent)
{
    // Without tracking, moves would arrive only while a button is held, and the hover picture
    // would not appear.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

CTVToolBoxSlider::~CTVToolBoxSlider()
{
    Detach();
}

void CTVToolBoxSlider::Init(int nCommandId, const CSize& sizeHandle, const CSize& sizeSlider)
{
    m_nCommandId = nCommandId;
    m_hWnd = this;
    m_pOwnWidget = this;
    AttachWidget();
    m_pAction = TVQtActionManager::Instance()->FindAction(nCommandId);
    // One event for each of the mouse handlers overridden here.
    FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove, QEvent::Leave});
    if (const CTheme* pTheme = GetCurrentTheme()) {
        const unsigned int nSlider = static_cast<unsigned int>(nCommandId);
        // A command without slider images in the theme draws nothing.
        const auto load = [&](CBitmap& bitmap, int nState) {
            if (const int nImage = pTheme->GetSliderImage(nSlider, nState); nImage != 0)
                bitmap.LoadBitmap(nImage, BITMAP_KIND_IMAGE);
        };
        load(m_backgroundImages[0], sliderBackground);
        load(m_backgroundImages[1], sliderBackgroundDisabled);
        load(m_handleImages[0], sliderHandle);
        load(m_handleImages[1], sliderHandleHover);
        // The slots do not follow the state numbers: pressed goes to slot 3 and disabled to slot
        // 2, as paintEvent expects.
        load(m_handleImages[3], sliderHandlePressed);
        load(m_handleImages[2], sliderHandleDisabled);
    }
    m_sizeHandle = sizeHandle;
    setFixedSize(sizeSlider.cx, sizeSlider.cy);
}

void CTVToolBoxSlider::SetPos(int nValue, bool bSilent)
{
    // A listener or action that calls SetPos in response to a change ends here, so it can neither
    // recurse nor alter the new position.
    if (m_bBusy)
        return;
    m_bBusy = true;
    ApplyPosition(nValue, bSilent);
    m_bBusy = false;
}

void CTVToolBoxSlider::ApplyPosition(int nValue, bool bSilent)
{
    // A range written upside down holds the value at its minimum.
    const int nClamped = std::max(m_nMinimum, std::min(nValue, m_nMaximum));
    if (nClamped == m_nPosition)
        return;
    const int nOld = m_nPosition;
    // Stored before anyone is told, so GetPos already gives the new value to listeners.
    m_nPosition = nClamped;
    if (!bSilent)
        Q_EMIT ValueChanged(nOld, nClamped);
    TriggerAction();
    update();
}

void CTVToolBoxSlider::TriggerAction()
{
    if (m_pAction != nullptr)
        m_pAction->trigger();
}

// With a width of 129 and a handle of 29 the handle can travel 100 pixels; position 50 in 0 to 100
// puts it at x = 50.
int CTVToolBoxSlider::GetHandleX() const
{
    const int nRange = m_nMaximum - m_nMinimum;
    if (nRange <= 0)
        return 0;
    return (width() - m_sizeHandle.cx) * (m_nPosition - m_nMinimum) / nRange;
}

// Half the handle is taken off so that its middle follows the pointer. With the sizes above, x =
// 64 gives 64 - 14 = 50. The result may lie outside the range, as for x = 0; SetPos clamps it.
int CTVToolBoxSlider::ValueAtX(int nX) const
{
    const int nTrack = width() - m_sizeHandle.cx;
    if (nTrack <= 0)
        return m_nMinimum;
    return m_nMinimum + (m_nMaximum - m_nMinimum) * (nX - m_sizeHandle.cx / 2) / nTrack;
}

// A press alone does not move the handle. The capture keeps the moves coming when the pointer
// leaves the widget.
void CTVToolBoxSlider::OnLButtonDown(UINT, CPoint)
{
    update();
    m_bPressed = true;
    repaint();
    SetCapture();
}

void CTVToolBoxSlider::OnMouseMove(UINT nFlags, CPoint point)
{
    // A button pressed elsewhere and dragged in does not move the handle, as m_bPressed is set
    // only by a press here.
    const bool bDragging = (nFlags & MK_LBUTTON) != 0 && m_bPressed;
    if (bDragging)
        SetPos(ValueAtX(point.x), false);
    update();
    const bool bWasHover = m_bHover;
    m_bHover = true;
    if (bDragging || !bWasHover)
        repaint();
}

void CTVToolBoxSlider::OnLButtonUp(UINT, CPoint)
{
    update();
    ReleaseCapture();
    m_bPressed = false;
    // Runs even when the value did not change, so the action also learns of the end of a drag.
    TriggerAction();
}

void CTVToolBoxSlider::OnMouseLeave()
{
    m_bHover = false;
    repaint();
    update();
}

void CTVToolBoxSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (const QPixmap* pBackground = m_backgroundImages[isEnabled() ? 0 : 1].GetQPixmap())
        painter.drawPixmap(rect(), *pBackground);
    // Disabled wins over pressed, and pressed over hover, so a dragged handle keeps its pressed
    // picture while the pointer is over it.
    const size_t nHandle = !isEnabled() ? 2 : m_bPressed ? 3 : m_bHover ? 1 : 0;
    if (const QPixmap* pHandle = m_handleImages[nHandle].GetQPixmap()) {
        const int nY = (height() - m_sizeHandle.cy) / 2;
        painter.drawPixmap(GetHandleX(), nY, m_sizeHandle.cx, m_sizeHandle.cy, *pHandle);
    }
}

void CTVMiniConsoleSlider::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Moved before the base class triggers the action, so that the final trigger finds the middle
    // value, 50 in the default range.
    SetPos((m_nMinimum + m_nMaximum) / 2, false);
    CTVToolBoxSlider::OnLButtonUp(nFlags, point);
}

} // namespace tv
