/*
 * Lets Win32-style code drive Qt sliders and hear from them. A user's action arrives as the
 * widget's actionTriggered, is mapped to a scroll code and leaves as this object's own signal with
 * the slider position. The setters go the other way with the widget's signals blocked, so a change
 * by the program is not reported as a user's. The accessors cast m_hWnd afresh at each call, which
 * tolerates a window without a slider.
 */
#include "Mac/MacMFC/Controls/ScrollBar.h"

#include "Mac/MacMFC/SignalBlocker.h"
#include "Mac/MacMFC/WinApi/ControlID.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tv {

namespace {

SliderStyleBuilder g_pfnSliderStyleBuilder = nullptr;   // GUI thread only

void ApplySliderStyle(QWidget* pWidget, int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3)
{
    if (pWidget == nullptr)
        return;
    // An empty sheet is applied too: it clears any earlier one, as happens for a QScrollBar or
    // without a builder.
    QString sheet;
    if (qobject_cast<QSlider*>(pWidget) != nullptr && g_pfnSliderStyleBuilder != nullptr)
        sheet = g_pfnSliderStyleBuilder(nGroove1, nGroove2, nHandle1, nHandle2, nHandle3);
    pWidget->setStyleSheet(sheet);
}

} // namespace

// Qt names a step by value, Win32 by direction: adding means down, or right on a horizontal bar,
// which shares the number. SB_THUMBPOSITION does not come from here; CScrollBar sends it on thumb
// release.
UINT ScrollCodeOfAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

void SetSliderStyleBuilder(SliderStyleBuilder pfnBuilder)
{
    g_pfnSliderStyleBuilder = pfnBuilder;
}

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CScrollBar::CScrollBar()
{
    m_nKindTag = CONTROL_KIND_SCROLL_BAR;
}

CScrollBar::~CScrollBar()
{
    DestroyWindow();
    // QObject would drop the connections itself, but as the first base it is destroyed after CWnd,
    // whose m_hWnd the handler reads.
    ConnectWidget(nullptr);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

bool CScrollBar::CreateWidget(QWidget* pParent, const RECT& rect, DWORD dwStyle, LPCSTR, UINT)
{
    const bool bVertical = (dwStyle & SBS_VERT) != 0;
    // The thickness is forced, while the length only grows to its minimum: a vertical bar asked
    // for as left 10, top 10, right 100, bottom 20 becomes 10, 10, 25, 40.
    CRect fitted(rect);
    if (bVertical) {
        fitted.right = fitted.left + 15;
        fitted.bottom = std::max(fitted.bottom, fitted.top + 30);
    } else {
        fitted.bottom = fitted.top + 15;
        fitted.right = std::max(fitted.right, fitted.left + 30);
    }
    auto* pBar = new QScrollBar(bVertical ? Qt::Vertical : Qt::Horizontal, pParent);
    pBar->setGeometry(fitted);
    ConnectWidget(pBar);
    m_nPage = 100;
    m_nKindTag = CONTROL_KIND_SCROLL_BAR;
    m_pOwnWidget = pBar;
    return true;
}

void CScrollBar::InitOnce()
{
    ConnectWidget(qobject_cast<QAbstractSlider*>(m_hWnd));
    CWnd::InitOnce();
}

void CScrollBar::ConnectWidget(QAbstractSlider* pSlider)
{
    // Dropping the old connections first keeps an action from being emitted twice when
    // CreateWidget and InitOnce connect the same widget.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    if (pSlider == nullptr)
        return;
    m_connections.push_back(
        connect(pSlider, &QAbstractSlider::actionTriggered, this, &CScrollBar::sliderActionHandler));
    // No slider action stands for letting go of the thumb, so the release is reported separately.
    // The raw pointer is valid in the lambda because the connection ends with its sender.
    m_connections.push_back(connect(pSlider, &QAbstractSlider::sliderReleased, this, [this, pSlider]() {
        Q_EMIT scrollActionTriggered(SB_THUMBPOSITION, static_cast<UINT>(pSlider->sliderPosition()), this);
    }));
}

void CScrollBar::sliderActionHandler(int action)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pSlider == nullptr)
        return;
    // Qt emits actionTriggered after moving sliderPosition but before updating value, so
    // GetScrollPos still gives the old place inside the handlers. A negative position wraps in the
    // UINT and needs a cast back to int.
    Q_EMIT scrollActionTriggered(ScrollCodeOfAction(action), static_cast<UINT>(pSlider->sliderPosition()), this);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (lpScrollInfo == nullptr || pSlider == nullptr)
        return FALSE;
    lpScrollInfo->fMask = nMask;
    if ((nMask & SIF_PAGE) != 0)
        lpScrollInfo->nPage = static_cast<UINT>(m_nPage);
    if ((nMask & SIF_POS) != 0)
        lpScrollInfo->nPos = pSlider->value();
    if ((nMask & SIF_RANGE) != 0) {
        lpScrollInfo->nMin = pSlider->minimum();
        // Win32's nMax counts the last page in: slider maximum 90 with page 10 gives 99, which
        // SetScrollInfo turns back into 90.
        lpScrollInfo->nMax = pSlider->maximum() + m_nPage - 1;
    }
    if ((nMask & SIF_TRACKPOS) != 0)
        lpScrollInfo->nTrackPos = pSlider->value();
    if ((nMask & SIF_LINE) != 0)
        lpScrollInfo->nLine = pSlider->singleStep();
    return TRUE;
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (lpScrollInfo == nullptr || pSlider == nullptr)
        return FALSE;
    const TVQtSignalBlocker blocker({pSlider});
    // The page comes first because the range below subtracts m_nPage; without SIF_PAGE the page
    // stored earlier counts. The cap keeps a huge unsigned page from turning negative.
    if ((lpScrollInfo->fMask & SIF_PAGE) != 0) {
        m_nPage = static_cast<int>(std::min<UINT>(lpScrollInfo->nPage, INT_MAX));
        pSlider->setPageStep(m_nPage);
    }
    if ((lpScrollInfo->fMask & SIF_LINE) != 0)
        pSlider->setSingleStep(lpScrollInfo->nLine);
    if ((lpScrollInfo->fMask & SIF_RANGE) != 0) {
        // Computed wide, so that extreme values cannot overflow.
        const int64_t nMaximum = int64_t{lpScrollInfo->nMax} - m_nPage + 1;
        // A page longer than the range, such as 0 to 9 with page 20, gives -10; the clamp lifts it
        // to nMin and the bar keeps a single position.
        pSlider->setRange(lpScrollInfo->nMin,
                          static_cast<int>(std::clamp<int64_t>(nMaximum, lpScrollInfo->nMin, INT_MAX)));
        RefreshScrollArea();
    }
    // The position goes last because setValue clips to the range in force: 500 sent with a new
    // maximum of 1000 would be cut at an old maximum of 100.
    if ((lpScrollInfo->fMask & SIF_POS) != 0)
        pSlider->setValue(lpScrollInfo->nPos);
    return TRUE;
}

int CScrollBar::GetScrollPos() const
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    return pSlider != nullptr ? pSlider->value() : 0;
}

int CScrollBar::SetScrollPos(int nPos, BOOL)
{
    if (auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd)) {
        const TVQtSignalBlocker blocker({pSlider});
        pSlider->setValue(nPos);
    }
    return 1;
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const
{
    // These are the slider's own bounds, without the page correction: after SetScrollInfo with 0
    // to 99 and page 10 they are 0 and 90. Without a slider neither output is written.
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pSlider == nullptr)
        return;
    if (lpMinPos != nullptr)
        *lpMinPos = pSlider->minimum();
    if (lpMaxPos != nullptr)
        *lpMaxPos = pSlider->maximum();
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pSlider == nullptr)
        return;
    const TVQtSignalBlocker blocker({pSlider});
    pSlider->setRange(nMinPos, nMaxPos);
    RefreshScrollArea();
}

void CScrollBar::SetSliderStyle(int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3)
{
    ApplySliderStyle(m_hWnd, nGroove1, nGroove2, nHandle1, nHandle2, nHandle3);
}

void CScrollBar::RefreshScrollArea()
{
    // QAbstractScrollArea keeps its bars in container widgets, so the area is the grandparent.
    // Callers must have checked m_hWnd.
    QWidget* pParent = m_hWnd->parentWidget();
    auto* pArea = pParent != nullptr ? qobject_cast<QAbstractScrollArea*>(pParent->parentWidget()) : nullptr;
    if (pArea == nullptr)
        return;
    // Setting the unchanged policy makes a visible area lay itself out again; the blocked
    // rangeChanged signal could not prompt it.
    pArea->setVerticalScrollBarPolicy(pArea->verticalScrollBarPolicy());
    pArea->setHorizontalScrollBarPolicy(pArea->horizontalScrollBarPolicy());
}

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSliderCtrl, CWnd)
    ON_COMMAND(ID_SLIDER_REPORT, OnReportValue)
END_MESSAGE_MAP()

CSliderCtrl::CSliderCtrl()
{
    m_nKindTag = CONTROL_KIND_SLIDER;
}

CSliderCtrl::~CSliderCtrl()
{
    DestroyWindow();
    ConnectWidget(nullptr);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

bool CSliderCtrl::CreateWidget(QWidget* pParent, const RECT& rect, DWORD, LPCSTR, UINT)
{
    m_nKindTag = CONTROL_KIND_SLIDER;
    auto* pSlider = new QSlider(Qt::Vertical, pParent);
    pSlider->setRange(0, 100);
    pSlider->setValue(50);
    pSlider->setGeometry(CRect(rect));
    ConnectWidget(pSlider);
    m_pOwnWidget = pSlider;
    return true;
}

void CSliderCtrl::InitOnce()
{
    ConnectWidget(qobject_cast<QAbstractSlider*>(m_hWnd));
    CWnd::InitOnce();
}

void CSliderCtrl::ConnectWidget(QAbstractSlider* pSlider)
{
    QObject::disconnect(m_connection);
    m_connection = {};
    // Thumb release is not connected here, so a slider never sends SB_THUMBPOSITION.
    if (pSlider != nullptr)
        m_connection = connect(pSlider, &QAbstractSlider::actionTriggered, this, &CSliderCtrl::sliderActionHandler);
}

void CSliderCtrl::sliderActionHandler(int action)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pSlider == nullptr)
        return;
    const int nPosition = pSlider->sliderPosition();
    {
        // Once the value is stored silently, Qt's own update after actionTriggered finds nothing
        // to change. The block ends before the handlers run, so signals from their own changes to
        // the slider get through.
        const TVQtSignalBlocker blocker({pSlider});
        pSlider->setValue(nPosition);
    }
    Q_EMIT sliderActionTriggered(ScrollCodeOfAction(action), static_cast<UINT>(nPosition), this);
}

int CSliderCtrl::GetPos() const
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    return pSlider != nullptr ? pSlider->value() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    if (auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd)) {
        const TVQtSignalBlocker blocker({pSlider});
        pSlider->setValue(nPos);
    }
}

int CSliderCtrl::GetRangeMin() const
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    return pSlider != nullptr ? pSlider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    return pSlider != nullptr ? pSlider->maximum() : 0;
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pSlider == nullptr)
        return;
    const TVQtSignalBlocker blocker({pSlider});
    // In two steps the maximum wins over a larger minimum: SetRange(10, 5) ends as 5 to 5, where
    // Qt's setRange would give 10 to 10.
    pSlider->setMinimum(nMin);
    pSlider->setMaximum(nMax);
}

BOOL CSliderCtrl::SetPageSize(int nSize)
{
    if (auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd)) {
        const TVQtSignalBlocker blocker({pSlider});
        pSlider->setPageStep(nSize);
    }
    return 1;
}

void CSliderCtrl::SetSliderStyle(int nGroove1, int nGroove2, int nHandle1, int nHandle2, int nHandle3)
{
    ApplySliderStyle(m_hWnd, nGroove1, nGroove2, nHandle1, nHandle2, nHandle3);
}

void CSliderCtrl::OnReportValue()
{
    CWnd* pParent = GetParent();
    auto* pSlider = qobject_cast<QAbstractSlider*>(m_hWnd);
    if (pParent == nullptr || pSlider == nullptr)
        return;
    // Code 0 is also SB_LINEUP, so the parent has to go by the value, not the code.
    if (pSlider->orientation() == Qt::Vertical)
        pParent->OnVScroll(0, static_cast<UINT>(pSlider->value()), this);
    else
        pParent->OnHScroll(0, static_cast<UINT>(pSlider->value()), this);
}

} // namespace tv
