#pragma once
// The insertion cursor: while a note tool inserts, a grey note head follows
// the pointer on the current staff row, snapped to a staff step, with the
// ledger lines it would need. It is drawn with an exclusive-or pen, so
// drawing it again at the same place removes it.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

namespace tv {

class CDC;
class CLayoutStaffRow;
class CPaintContext;

class CInsertionCursor {
public:
    // The pen and brush colour and the drawing mode (R2_XORPEN).
    static constexpr COLORREF COLOR = 0x808080;
    static constexpr int DRAW_MODE = 7;
    // Steps the head may stand above the top line or below the bottom line
    // of a staff; none on tablature.
    static constexpr int STEP_MARGIN = 11;

    // Not visible, nothing to skip but the first erase.
    explicit CInsertionCursor(CPaintContext* pPaint) : m_pPaint(pPaint) {}

    // Both bind the paint context to the DC for the drawing. DrawAtNew
    // draws at the new points and keeps the step; DrawAtOld draws at the
    // last points, which removes a cursor that is shown there. Each skips
    // while its skip count is above 0, counting it down.
    void DrawAtNew(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature);
    void DrawAtOld(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature);

    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible) { m_bVisible = bVisible ? 1 : 0; }
    // A repaint removed the cursor: the next erase must not draw it back.
    void SetEraseSkip(int nCount) { m_nEraseSkip = nCount; }
    int GetEraseSkip() const { return m_nEraseSkip; }
    void SetDrawSkip(int nCount) { m_nDrawSkip = nCount; }
    int GetStep() const { return m_nStep; }
    // Where the next DrawAtNew draws, device pixels and score units of the
    // page plane.
    void SetNewPoints(CPoint ptDevice, CPoint ptScore) { m_ptNewDevice = ptDevice, m_ptNewScore = ptScore; }
    // The new points become the last ones.
    void KeepNewPoints() { m_ptLastDevice = m_ptNewDevice, m_ptLastScore = m_ptNewScore; }
    CPoint GetLastDevicePoint() const { return m_ptLastDevice; }
    CPoint GetLastScorePoint() const { return m_ptLastScore; }
    CPoint GetNewDevicePoint() const { return m_ptNewDevice; }
    CPoint GetNewScorePoint() const { return m_ptNewScore; }

private:
    // Draws at the points unless skipped or off the row's steps; the step
    // drawn at when it drew, else 0.
    int Draw(CDC* pDC, int nRowLeft, const CLayoutStaffRow* pRow, BOOL bTablature, CPoint ptDevice, CPoint ptScore,
             int& nSkip);

    int m_nStep = 0;
    CPoint m_ptLastDevice{0, 0};
    CPoint m_ptLastScore{0, 0};
    CPoint m_ptNewDevice{0, 0};
    CPoint m_ptNewScore{0, 0};
    CPaintContext* m_pPaint;
    int m_nEraseSkip = 1;
    int m_nDrawSkip = 0;
    BYTE m_bVisible = 0;
};

} // namespace tv
