/*
 * Stands in for the paint context in layout tests and keeps a log of the calls made on it. Calls
 * that set up state, such as pages, staff rows, colors and origins, go on to the real context so
 * that later geometry queries work, while most drawing calls are only logged. Rows are remembered
 * in the order they were registered, and drawing calls name them by that position because pointers
 * differ from run to run. Two counters follow the push and pop calls, so a test can check that
 * they balance.
 */
#pragma once
// A paint context for layout tests: the real geometry at zoom 100 with the
// drawing routines recorded as one line of text each, so tests can check
// what was asked. Rows that a test registers on their own land on one page
// at the origin.

#include "Mac/MacMFC/String.h"
#include "Score/Pagging/PaintContext.h"

#include <sstream>
#include <string>
#include <vector>

namespace tv::layouttest {

// Pointer arguments other than rows and texts are left out of the log, so a test can't tell from
// it which page or image was meant.
class CRecordingPaintContext : public CPaintContext {
public:
    static constexpr int SHEET_SIZE = 1000000;

    explicit CRecordingPaintContext(CETextStyleMgr* pTextStyles = nullptr) : CPaintContext(pTextStyles)
    {
        // The page is added through the base class by name. A plain AddPage call would reach the
        // override below and put an entry in the log before the test has begun.
        ResetPages(ARRANGE_PRINT);
        CPaintContext::AddPage(nullptr, SHEET_SIZE, SHEET_SIZE, 0, 0, 0, 0, 0, 0, FALSE);
    }

    // One entry per call: the name, the numbers separated by spaces, then any text in quotes, as
    // in DrawPageTitle 5 "Song".
    std::vector<std::string> calls;
    std::vector<const CLayoutStaffRow*> rowOrder;
    // Both counters return to 0 when each push has been matched by a pop; a negative value means
    // more was popped than pushed.
    int nColorDepth = 0;
    int nXOriginDepth = 0;

    // The calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match only at the start. The prefix "PushColor"
        // also finds PushColorValue; add the trailing space to keep them apart.
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    void PushXOrigin() override
    {
        // Origin changes leave no log entry, only the depth. Their effect is seen in
        // DrawStaffLines, which logs the current origin.
        ++nXOriginDepth;
        CPaintContext::PushXOrigin();
    }
    void PopXOrigin() override
    {
        --nXOriginDepth;
        CPaintContext::PopXOrigin();
    }

    void AddPage(const CLayoutPage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                 int nRightMargin, int nBottomMargin, int nTitleHeight, int nComposerHeight, BOOL bEndsRow) override
    {
        CPaintContext::AddPage(pPage, nWidth, nHeight, nLeftMargin, nTopMargin, nRightMargin, nBottomMargin,
                               nTitleHeight, nComposerHeight, bEndsRow);
        Record("AddPage", {nWidth, nHeight, nLeftMargin, nTopMargin, nRightMargin, nBottomMargin, nTitleHeight,
                           nComposerHeight, bEndsRow});
    }
    void AddStaffRow(int nStaffNumber, const CLayoutStaffRow* pRow, int nXOffset, int nExtentAbove,
                     int nLineSpacing, int nExtentBelow, int nRowCount, BOOL bOption4, BOOL bOption8, BOOL bFirst,
                     BOOL bLast, BOOL bPartial, const std::vector<CStaffSpan>& spans, int nTopStep,
                     int nBottomStep) override
    {
        CPaintContext::AddStaffRow(nStaffNumber, pRow, nXOffset, nExtentAbove, nLineSpacing, nExtentBelow,
                                   nRowCount, bOption4, bOption8, bFirst, bLast, bPartial, spans, nTopStep,
                                   nBottomStep);
        // A row registered twice is stored twice, and RowIndex answers with its first position. Of
        // the spans, only their number is logged.
        rowOrder.push_back(pRow);
        Record("AddStaffRow", {nStaffNumber, nXOffset, nExtentAbove, nLineSpacing, nExtentBelow, nRowCount,
                               bOption4, bOption8, bFirst, bLast, bPartial, static_cast<int>(spans.size()),
                               nTopStep, nBottomStep});
    }

    void PushColor(int nFlags, int nVoice, COLORREF crGiven) override
    {
        CPaintContext::PushColor(nFlags, nVoice, crGiven);
        // The given color is passed on but not logged. Both kinds of push add to the same depth,
        // which PopColors lowers by its count.
        ++nColorDepth;
        Record("PushColor", {nFlags, nVoice});
    }
    void PushColorValue(COLORREF crColor) override
    {
        CPaintContext::PushColorValue(crColor);
        ++nColorDepth;
        // The cast is required, since a braced list of int refuses an unsigned variable. Values
        // from 0x80000000 up appear as negative numbers.
        Record("PushColorValue", {static_cast<int>(crColor)});
    }
    void PopColors(int n) override
    {
        CPaintContext::PopColors(n);
        nColorDepth -= n;
        Record("PopColors", {n});
    }

    void DrawPageFrame(const CLayoutPage* pPage, BOOL bImagePage) override
    {
        CPaintContext::DrawPageFrame(pPage, bImagePage);
        Record("DrawPageFrame", {bImagePage});
    }
    void DrawPageMargins(const CLayoutPage*, int nTop, int nBottom, int nLeft, int nRight) override
    {
        Record("DrawPageMargins", {nTop, nBottom, nLeft, nRight});
    }
    void DrawPageNumber(const CLayoutPage*, BOOL bAtTop, int nMargin, int nLeftMargin, int nRightMargin,
                        int nAlignment, int nNumber) override
    {
        Record("DrawPageNumber", {bAtTop, nMargin, nLeftMargin, nRightMargin, nAlignment, nNumber});
    }
    void DrawPageTitle(int nOffset, const CString& strText) override
    {
        Record("DrawPageTitle", {nOffset}, strText);
    }
    void DrawPageComposer(int nOffset, const CString& strText) override
    {
        Record("DrawPageComposer", {nOffset}, strText);
    }
    void DrawPageImage(const CLayoutPage*, CBitmap*, const RECT*) override { Record("DrawPageImage", {}); }

    void DrawSystemBracket(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) override
    {
        // Rows are logged by position, so a bracket from the first to the third registered row
        // reads "DrawSystemBracket 0 2".
        Record("DrawSystemBracket", {RowIndex(pFirst), RowIndex(pLast)});
    }
    void DrawSystemBrace(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast, BOOL bShift) override
    {
        Record("DrawSystemBrace", {RowIndex(pFirst), RowIndex(pLast), bShift});
    }
    void DrawStaffName(const CLayoutStaffRow* pRow, const CString& strText, int nXOffset, BOOL bAbbreviated) override
    {
        Record("DrawStaffName", {RowIndex(pRow), nXOffset, bAbbreviated}, strText);
    }
    void DrawStaffLines(int nLineCount, int nFirstStep, int nHiddenMask, int nWidth, BOOL bRepeatSign,
                        BOOL bSelected, BOOL bError, BOOL bErase) override
    {
        // The origin comes first, ahead of the arguments, so staff lines of different systems can
        // be told apart.
        Record("DrawStaffLines", {GetXOrigin(), nLineCount, nFirstStep, nHiddenMask, nWidth, bRepeatSign,
                                  bSelected, bError, bErase});
    }
    void DrawMultiRestSign(int x, int nCount) override { Record("DrawMultiRestSign", {x, nCount}); }
    // A fixed box in place of the real slot: x 50 and y 500 give left 50, top 400, right 150 and
    // bottom 600. The query is not logged.
    RECT GetStaffSlotRect(int x, int y) const override { return RECT{x, y - 100, x + 100, y + 100}; }

    // Recorded and drawn, so that a bound device shows the bars.
    void DrawLineStaffBands(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) override
    {
        // Logged before it is passed on, so this entry stands ahead of any that the base routine
        // causes.
        Record("DrawLineStaffBands", {RowIndex(pFirst), RowIndex(pLast)});
        CPaintContext::DrawLineStaffBands(pFirst, pLast);
    }
    void DrawLineHighlight(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) override
    {
        Record("DrawLineHighlight", {RowIndex(pFirst), RowIndex(pLast)});
    }
    RECT DrawLineMarker(int x, int nYOffset) override
    {
        Record("DrawLineMarker", {x, nYOffset});
        // The caller gets a made-up box 7 wide and 14 high to the left of x: for x 100 and offset
        // 0 it spans 90 to 97 and -7 to 7.
        return RECT{x - 10, nYOffset - 7, x - 3, nYOffset + 7};
    }
    void DrawShapeHandle(CChunkHandle&) override { Record("DrawShapeHandle", {}); }
    void DrawShapeHandleLink(CChunkHandle&) override { Record("DrawShapeHandleLink", {}); }
    void DrawTempoCurveStep(int x1, int x2, int nPosition) override
    {
        Record("DrawTempoCurveStep", {x1, x2, nPosition});
    }
    void DrawOverlayRule(int x, int nPosition1, int nPosition2, DWORD dwColor) override
    {
        Record("DrawOverlayRule", {x, nPosition1, nPosition2, static_cast<int>(dwColor)});
    }
    void DrawOverlayLabel(int x, int nPosition, const CString& strText) override
    {
        Record("DrawOverlayLabel", {x, nPosition}, strText);
    }
    void DrawVelocityBar(int x, int nPosition) override { Record("DrawVelocityBar", {x, nPosition}); }

private:
    // Position of the row in registration order; -1 when never registered.
    int RowIndex(const CLayoutStaffRow* pRow) const
    {
        // A linear search is enough for the few rows of a test.
        for (size_t i = 0; i < rowOrder.size(); ++i)
            if (rowOrder[i] == pRow)
                return static_cast<int>(i);
        return -1;
    }
    void Record(const char* pszName, std::initializer_list<int> values, const CString& strText = CString())
    {
        std::ostringstream out;
        out << pszName;
        for (int v : values)
            out << ' ' << v;
        // An empty text adds no quotes, so a call with an empty string looks the same as one
        // without a text.
        if (!strText.IsEmpty())
            out << " \"" << strText.GetString() << '"';
        calls.push_back(out.str());
    }
};

} // namespace tv::layouttest
