#pragma once
// The splitter of the piano-roll frame: the piano roll above, the
// controllers view below. A lower pane made by a split shows what the
// upper one shows (part, track, time kind, header, scale and scroll); a
// resize keeps the ratio of the two heights; the upper pane is never
// removed.

#include "Mac/MacMFC/SplitterWnd.h"

namespace tv {

class CMidiSplitter : public CSplitterWnd {
    DECLARE_DYNCREATE(CMidiSplitter)
    DECLARE_MESSAGE_MAP()
public:
    CMidiSplitter() = default;
    ~CMidiSplitter() override;

    // The view classes of the upper pane and of the lower panes; null
    // records are filled by the next pane creation.
    void SetPaneClasses(CRuntimeClass* pUpper, CRuntimeClass* pLower);
    CRuntimeClass* GetUpperClass() const { return m_pUpperClass; }
    CRuntimeClass* GetLowerClass() const { return m_pLowerClass; }

    // Without a lower class the upper pane alone; otherwise as the base,
    // the lower pane without height.
    BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                DWORD dwStyle, UINT nID) override;
    // Row 0 of the upper class, other rows of the lower one; a lower pane
    // then follows the upper one, which keeps its scroll position.
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    // With one row, makes the lower pane first; the divider at the height.
    BOOL SplitRow(int cyBefore) override;
    // The lower row goes, whichever row is named; nothing with one row.
    void DeleteRow(int rowDelete) override;
    // WS_HSCROLL and WS_VSCROLL ask for the shared bars.
    void SetScrollStyle(DWORD dwStyle) override;
    // Two rows share the new height in the ratio they had.
    void OnSize(UINT nType, int cx, int cy) override;

    // The heights of the two rows sharing nHeight in the ratio of the
    // current ones, each kept at its minimum where both fit; a collapsed
    // lower row stays collapsed.
    static void ShareRowHeights(int nHeight, int cyUpper, int cyLower, int cyMinUpper, int cyMinLower,
                                int& cyNewUpper, int& cyNewLower);

private:
    CRuntimeClass* m_pUpperClass = nullptr;
    CRuntimeClass* m_pLowerClass = nullptr;
};

} // namespace tv
