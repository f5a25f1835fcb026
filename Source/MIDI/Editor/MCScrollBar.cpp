/*
 * Passes the value, range and step calls of a control without a widget on to the Qt slider behind
 * an attached CScrollBar. Attach has to come first: until then the setters do nothing and GetPos
 * gives 0. Value and range are set with signals blocked, so a change made by the program is not
 * reported like a move by the user.
 */
#include "MIDI/Editor/MCScrollBar.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"

#include <QAbstractSlider>
#include <QSignalBlocker>

namespace tv {

namespace {

QAbstractSlider* FaderSliderWidget(const CScrollBar* pBar)
{
    // The cast also gives null for a widget that is not a slider, so callers need one test only.
    return pBar != nullptr ? qobject_cast<QAbstractSlider*>(pBar->m_hWnd) : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CMCScrollBar, CWnd)
IMPLEMENT_DYNCREATE(CLScroll, CMCScrollBar)

CMCScrollBar::~CMCScrollBar()
{
    if (m_bOwnsSlider && m_pSlider != nullptr)
        m_pSlider->DestroyWindow();
}

BOOL CMCScrollBar::Attach(CScrollBar* pBar)
{
    // An id of 100 becomes 200. Attach a given bar once, as a further call doubles its id again.
    if (pBar != nullptr)
        pBar->SetDlgCtrlID(2 * pBar->GetDlgCtrlID());
    m_pSlider = pBar;
    m_bOwnsSlider = false;
    return TRUE;
}

int CMCScrollBar::GetPos() const
{
    const QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider);
    return pSlider != nullptr ? pSlider->value() : 0;
}

void CMCScrollBar::GetRange(int* pMin, int* pMax) const
{
    const QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider);
    if (pSlider == nullptr)
        return;
    if (pMin != nullptr)
        *pMin = pSlider->minimum();
    if (pMax != nullptr)
        *pMax = pSlider->maximum();
}

int CMCScrollBar::SetPos(int nPos, BOOL /*bRedraw*/)
{
    QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider);
    if (pSlider == nullptr)
        return 0;
    const QSignalBlocker blocker(pSlider);
    pSlider->setValue(nPos);
    return 1;
}

void CMCScrollBar::SetRange(int nMin, int nMax)
{
    if (QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider)) {
        const QSignalBlocker blocker(pSlider);
        // Qt keeps the value inside the range, so set the range before the position: 120 under a
        // maximum of 99 is stored as 99.
        pSlider->setRange(nMin, nMax);
    }
}

void CMCScrollBar::SetPageSize(int nPage)
{
    if (QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider))
        pSlider->setPageStep(nPage);
}

void CMCScrollBar::SetLineSize(int nLine)
{
    if (QAbstractSlider* pSlider = FaderSliderWidget(m_pSlider))
        pSlider->setSingleStep(nLine);
}

BOOL CLScroll::SetImages(int nGroove, int nHandle, int nPressed, int nHover, int nDisabled)
{
    if (CScrollBar* pSlider = GetSlider())
        pSlider->SetSliderStyle(nGroove, nHandle, nPressed, nHover, nDisabled);
    return TRUE;
}

} // namespace tv
