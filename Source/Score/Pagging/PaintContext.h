#pragma once
// The paint context as the layout objects and the measures use it: they
// register their pages and staff rows in it while the layout is laid out,
// make a row current, move the x origin, push colours and ask it to draw.
// The score view's context implements it over a device context; tests
// implement it to record what was asked.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CBitmap;
class CChunkHandle;
class CLayoutPage;
class CLayoutStaffRow;
class CString;

// A horizontal stretch of an ossia staff, relative to its row's start.
struct CStaffSpan {
    int nStart = 0;
    int nEnd = 0;
};

class CPaintContext {
public:
    virtual ~CPaintContext() = default;

    // State.
    virtual double GetZoom() const = 0;
    virtual BOOL IsMonochrome() const = 0;
    virtual BOOL IsPrintOutput() const = 0;
    virtual int GetXOrigin() const = 0;
    virtual void SetXOrigin(int x) = 0;
    virtual void PushXOrigin() = 0;
    virtual void PopXOrigin() = 0;
    // Score y of the next staff row of the current page.
    virtual int GetRunningY() const = 0;
    virtual void SetRunningY(int y) = 0;

    // Layout registration.
    virtual void AddPage(const CLayoutPage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                         int nRightMargin, int nBottomMargin, int nTitleHeight, int nComposerHeight,
                         BOOL bEndsRow) = 0;
    virtual void AddStaffRow(int nStaffNumber, const CLayoutStaffRow* pRow, int nXOffset, int nExtentAbove,
                             int nLineSpacing, int nExtentBelow, int nRowCount, BOOL bOption4, BOOL bOption8,
                             BOOL bFirst, BOOL bLast, BOOL bPartial, const std::vector<CStaffSpan>& spans,
                             int nTopStep, int nBottomStep) = 0;
    virtual void ComputeTextSpacing() = 0;
    virtual void SetStaffSpans(const std::vector<CStaffSpan>& spans) = 0;

    // Current staff: its device top-line y and line spacing.
    virtual void SetCurrentStaff(const CLayoutStaffRow* pRow) = 0;
    virtual void UseStaffXOrigin() = 0;
    virtual int GetStaffTopY() const = 0;
    virtual int GetStaffLineSpacing() const = 0;
    virtual int StepToY(int nStepWord) const = 0;
    virtual int PositionToStaffStep(int y, BOOL bAllowCross, int nHint) const = 0;

    // Colours (0x00BBGGRR); nFlags are the colour role flags of the drawing
    // code.
    virtual void PushColor(int nFlags, int nVoice, DWORD dwGiven) = 0;
    virtual void PushColorValue(DWORD dwColor) = 0;
    virtual void PopColors(int n) = 0;

    // Clipping.
    virtual BOOL IsSpanVisible(int x0, int x1, const RECT* pClip) const = 0;
    virtual void ClipToStaffSpans(const std::vector<CStaffSpan>& spans) = 0;
    virtual void ClearClip() = 0;

    // Page decoration.
    virtual void DrawPageFrame(const CLayoutPage* pPage, BOOL bImagePage) = 0;
    virtual void DrawPageMargins(const CLayoutPage* pPage, int nTop, int nBottom, int nLeft, int nRight) = 0;
    // nAlignment: -1 left, 0 centred, 1 right.
    virtual void DrawPageNumber(const CLayoutPage* pPage, BOOL bAtTop, int nMargin, int nLeftMargin,
                                int nRightMargin, int nAlignment, int nNumber) = 0;
    virtual void DrawPageTitle(int nOffset, const CString& strText) = 0;
    virtual void DrawPageComposer(int nOffset, const CString& strText) = 0;
    virtual void DrawPageImage(const CLayoutPage* pPage, CBitmap* pBitmap, const RECT* pClip) = 0;

    // Lines and staves.
    virtual void DrawSystemBracket(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) = 0;
    virtual void DrawSystemBrace(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast, BOOL bShift) = 0;
    virtual void DrawStaffName(const CLayoutStaffRow* pRow, const CString& strText, int nXOffset,
                               BOOL bAbbreviated) = 0;
    virtual void DrawStaffLines(int nLineCount, int nFirstStep, int nHiddenMask, int nWidth, BOOL bRepeatSign,
                                BOOL bSelected, BOOL bError, BOOL bErase) = 0;
    virtual void DrawMultiRestSign(int x, int nCount) = 0;
    virtual RECT GetStaffSlotRect(int x, int y) const = 0;

    // Editing overlays.
    virtual void DrawLineHighlight(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) = 0;
    virtual RECT DrawLineMarker(int x, int nYOffset) = 0;
    virtual void DrawShapeHandle(CChunkHandle& handle) = 0;
    virtual void DrawShapeHandleLink(CChunkHandle& handle) = 0;
    virtual void DrawTempoCurveStep(int x1, int x2, int nPosition) = 0;
    virtual void DrawOverlayRule(int x, int nPosition1, int nPosition2, DWORD dwColor) = 0;
    virtual void DrawOverlayLabel(int x, int nPosition, const CString& strText) = 0;
    virtual void DrawVelocityBar(int x, int nPosition) = 0;
};

} // namespace tv
