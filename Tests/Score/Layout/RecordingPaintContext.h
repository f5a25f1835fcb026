#pragma once
// A paint context for layout tests: it keeps the geometry that pages and
// rows register (at zoom 100, pages at the origin) and records every
// drawing request as one line of text, so tests can check what was asked.

#include "Mac/MacMFC/String.h"
#include "Score/Pagging/PaintContext.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tv::layouttest {

class CRecordingPaintContext : public CPaintContext {
public:
    struct Row {
        int nTopY = 0;
        int nLineSpacing = 2;
        int nXOrigin = 0;
        int nTopStep = 0x8008;
        int nBottomStep = 0x8000;
        int nExtentAbove = 0;
        int nExtentBelow = 0;
        int nFlags = 0;
        int nStaffNumber = 0;
        std::vector<CStaffSpan> spans;
    };
    struct Page {
        const CLayoutPage* pPage = nullptr;
        int nWidth = 0;
        int nHeight = 0;
        int nLeftMargin = 0;
        int nTopMargin = 0;
        int nRightMargin = 0;
        int nBottomMargin = 0;
        int nTitleHeight = 0;
        int nComposerHeight = 0;
        BOOL bEndsRow = FALSE;
    };

    std::vector<std::string> calls;
    std::vector<Page> pages;
    std::map<const CLayoutStaffRow*, Row> rows;
    std::vector<const CLayoutStaffRow*> rowOrder;
    const CLayoutStaffRow* pCurrent = nullptr;
    int nXOrigin = 0;
    std::vector<int> xOrigins;
    int nRunningY = 0;
    BOOL bMonochrome = FALSE;
    BOOL bPrintOutput = FALSE;
    int nColorDepth = 0;

    // The calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    double GetZoom() const override { return 100.0; }
    BOOL IsMonochrome() const override { return bMonochrome; }
    BOOL IsPrintOutput() const override { return bPrintOutput; }
    int GetXOrigin() const override { return nXOrigin; }
    void SetXOrigin(int x) override { nXOrigin = x; }
    void PushXOrigin() override { xOrigins.push_back(nXOrigin); }
    void PopXOrigin() override
    {
        if (!xOrigins.empty()) {
            nXOrigin = xOrigins.back();
            xOrigins.pop_back();
        }
    }
    int GetRunningY() const override { return nRunningY; }
    void SetRunningY(int y) override { nRunningY = y; }

    void AddPage(const CLayoutPage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                 int nRightMargin, int nBottomMargin, int nTitleHeight, int nComposerHeight, BOOL bEndsRow) override
    {
        pages.push_back(
            {pPage, nWidth, nHeight, nLeftMargin, nTopMargin, nRightMargin, nBottomMargin, nTitleHeight,
             nComposerHeight, bEndsRow});
        nXOrigin = nLeftMargin;
        nRunningY = nTopMargin + nTitleHeight + nComposerHeight;
        Record("AddPage", {nWidth, nHeight, nLeftMargin, nTopMargin, nRightMargin, nBottomMargin, nTitleHeight,
                           nComposerHeight, bEndsRow});
    }
    void AddStaffRow(int nStaffNumber, const CLayoutStaffRow* pRow, int nXOffset, int nExtentAbove,
                     int nLineSpacing, int nExtentBelow, int nRowCount, BOOL bOption4, BOOL bOption8, BOOL bFirst,
                     BOOL bLast, BOOL bPartial, const std::vector<CStaffSpan>& spans, int nTopStep,
                     int nBottomStep) override
    {
        nRunningY += nExtentAbove;
        Row row;
        row.nTopY = nRunningY;
        row.nLineSpacing = std::max(2, nLineSpacing);
        row.nXOrigin = nXOffset + nXOrigin;
        row.nTopStep = nTopStep;
        row.nBottomStep = nBottomStep;
        row.nExtentAbove = nExtentAbove;
        row.nExtentBelow = nExtentBelow;
        row.nFlags = (bOption4 ? 4 : 0) | (bOption8 ? 8 : 0) | (bFirst ? 1 : 0) | (bLast ? 2 : 0);
        row.nStaffNumber = nStaffNumber;
        row.spans = spans;
        rows[pRow] = row;
        rowOrder.push_back(pRow);
        pCurrent = pRow;
        nRunningY += nExtentBelow + (nTopStep - nBottomStep) * nLineSpacing / 2;
        Record("AddStaffRow", {nStaffNumber, nXOffset, nExtentAbove, nLineSpacing, nExtentBelow, nRowCount,
                               bOption4, bOption8, bFirst, bLast, bPartial, static_cast<int>(spans.size()),
                               nTopStep, nBottomStep});
    }
    void ComputeTextSpacing() override { Record("ComputeTextSpacing", {}); }
    void SetStaffSpans(const std::vector<CStaffSpan>& spans) override
    {
        if (pCurrent != nullptr)
            rows[pCurrent].spans = spans;
        Record("SetStaffSpans", {static_cast<int>(spans.size())});
    }

    void SetCurrentStaff(const CLayoutStaffRow* pRow) override { pCurrent = pRow; }
    void UseStaffXOrigin() override { nXOrigin = CurrentRow().nXOrigin; }
    int GetStaffTopY() const override { return CurrentRow().nTopY; }
    int GetStaffLineSpacing() const override { return CurrentRow().nLineSpacing; }
    int StepToY(int nStepWord) const override
    {
        const Row& row = CurrentRow();
        return (row.nTopStep - (nStepWord & 0xFFFF)) * row.nLineSpacing / 2 + row.nTopY;
    }
    int PositionToStaffStep(int y, BOOL, int) const override
    {
        const Row& row = CurrentRow();
        const double h = std::max(1.0, row.nLineSpacing * 0.5);
        const int nStep = row.nTopStep - static_cast<int>((y - row.nTopY) / h + 0.5) + (y < row.nTopY ? 1 : 0);
        return (nStep & 0xFFFF) | 0x80000;
    }

    void PushColor(int nFlags, int nVoice, DWORD) override
    {
        ++nColorDepth;
        Record("PushColor", {nFlags, nVoice});
    }
    void PushColorValue(DWORD dwColor) override
    {
        ++nColorDepth;
        Record("PushColorValue", {static_cast<int>(dwColor)});
    }
    void PopColors(int n) override
    {
        nColorDepth -= n;
        Record("PopColors", {n});
    }

    BOOL IsSpanVisible(int x0, int x1, const RECT* pClip) const override
    {
        if (pClip == nullptr)
            return TRUE;
        const int a = x0 + nXOrigin;
        const int b = x1 + nXOrigin;
        const int w = std::abs(b - a);
        return !(a - w > pClip->right || b + w < pClip->left);
    }
    void ClipToStaffSpans(const std::vector<CStaffSpan>& spans) override
    {
        Record("ClipToStaffSpans", {static_cast<int>(spans.size())});
    }
    void ClearClip() override { Record("ClearClip", {}); }

    void DrawPageFrame(const CLayoutPage*, BOOL bImagePage) override { Record("DrawPageFrame", {bImagePage}); }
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
        Record("DrawStaffLines", {nXOrigin, nLineCount, nFirstStep, nHiddenMask, nWidth, bRepeatSign, bSelected,
                                  bError, bErase});
    }
    void DrawMultiRestSign(int x, int nCount) override { Record("DrawMultiRestSign", {x, nCount}); }
    RECT GetStaffSlotRect(int x, int y) const override { return RECT{x, y - 100, x + 100, y + 100}; }

    void DrawLineHighlight(const CLayoutStaffRow* pFirst, const CLayoutStaffRow* pLast) override
    {
        Record("DrawLineHighlight", {RowIndex(pFirst), RowIndex(pLast)});
    }
    RECT DrawLineMarker(int x, int nYOffset) override
    {
        Record("DrawLineMarker", {x, nYOffset});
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
    const Row& CurrentRow() const
    {
        static const Row none;
        const auto it = rows.find(pCurrent);
        return it != rows.end() ? it->second : none;
    }
    // Position of the row in registration order; -1 when never registered.
    int RowIndex(const CLayoutStaffRow* pRow) const
    {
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
        if (!strText.IsEmpty())
            out << " \"" << strText.GetString() << '"';
        calls.push_back(out.str());
    }
};

} // namespace tv::layouttest
