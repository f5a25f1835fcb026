/*
 * Draws a note head in exclusive-or mode at stored points, so that a second drawing at the same
 * place takes it off again. DrawAtNew and DrawAtOld both go through Draw and differ in the points
 * and the skip count they hand over. After DrawAtNew, KeepNewPoints must run before the next
 * DrawAtOld, or the erase would draw a second head at the older points.
 */
#include "Score/Pagging/InsertionCursor.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"

namespace tv {

void CInsertionCursor::DrawAtNew(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature)
{
    const int nStep = Draw(pDC, nRowLeft, pRow, bTablature, m_ptNewDevice, m_ptNewScore, m_nDrawSkip);
    // 0 means that nothing was drawn, so the last step and the erase skip stay as they were.
    if (nStep == 0)
        return;
    m_nStep = nStep;
    // The cursor is on the view now, so the next erase must remove it,
    // whatever a repaint before asked to skip.
    m_nEraseSkip = 0;
}

void CInsertionCursor::DrawAtOld(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature)
{
    Draw(pDC, nRowLeft, pRow, bTablature, m_ptLastDevice, m_ptLastScore, m_nEraseSkip);
}

int CInsertionCursor::Draw(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature, CPoint ptDevice,
                           CPoint ptScore, int& nSkip)
{
    if (!m_bVisible || pDC == nullptr || pRow == nullptr)
        return 0;
    m_pPaint->SetCurrentStaff(pRow);
    // SetCurrentStaff ignores a row it does not know, which would leave the steps to be measured
    // on the earlier staff.
    if (m_pPaint->GetCurrentStaffKey() != pRow)
        return 0;
    m_pPaint->UseStaffXOrigin();
    const int nStep =
        bTablature ? m_pPaint->YToLineStep(ptDevice.y) : m_pPaint->PositionToStaffStep(ptDevice.y, FALSE, 0);
    // Counted down after the row test, so a call that fails above does not use up a skip.
    if (nSkip > 0) {
        --nSkip;
        return 0;
    }
    const int nMargin = bTablature ? 0 : STEP_MARGIN;
    const int nBare = nStep & ~CPaintContext::STEP_SELECT_MASK;
    if ((nStep & CPaintContext::STEP_CURRENT_STAFF) == 0 || nBare < pRow->GetBottomStep() - nMargin
        || nBare > pRow->GetTopStep() + nMargin)
        return 0;

    m_pPaint->BeginPaint(pDC, FALSE, FALSE);
    m_pPaint->PushDrawMode(DRAW_MODE);
    m_pPaint->PushPen(COLOR, 0, PS_SOLID);
    m_pPaint->PushBrush(COLOR);
    const int x = ptScore.x - nRowLeft;
    if (!bTablature) {
        const CMeasure* pMeasure = pRow->MeasureAtX(ptScore.x, TRUE, nullptr);
        const int nBottomLine = pMeasure != nullptr ? pMeasure->GetBottomStep() : CLayoutStaffRow::STEP_BOTTOM_LINE;
        const int nTopLine = pMeasure != nullptr ? pMeasure->GetTopStep() : CLayoutStaffRow::STEP_BOTTOM_LINE;
        // The head stands half a space left of x: the lines centre on it.
        m_pPaint->DrawLedgerLines(x - pRow->GetLineSpacing() / 2, nBare, nBare, nBare, nBare, 0, nBottomLine,
                                  nTopLine);
    }
    m_pPaint->DrawCursorNoteHead(x, nStep);
    m_pPaint->PopBrushes(1);
    m_pPaint->PopPens(1);
    m_pPaint->PopDrawModes(1);
    m_pPaint->EndPaint();
    return nStep;
}

} // namespace tv
