/*
 * Stands in for the layout's editing context with public fields that a test sets directly and the
 * const getters hand back unchanged.
 */
#pragma once
// An editing context for layout tests: it answers what the test sets and
// counts its synchronisations.

#include "Score/Layout/LayoutContext.h"

namespace tv::layouttest {

class CTestLayoutContext : public ILayoutContext {
public:
    int GetLayoutRevision() const override { return nRevision; }
    // Reports success and leaves nRevision alone, so a test that wants a new revision must change
    // that field itself.
    bool SyncWithScore() override
    {
        ++nSyncs;
        return true;
    }
    CLayoutPage* GetCurrentPage() const override { return pPage; }
    CLayoutLine* GetCurrentLine() const override { return pLine; }
    CLayoutStaffRow* GetCurrentRow() const override { return pRow; }
    BOOL IsRenderingImage() const override { return bImage; }
    BOOL IsPrintPreview() const override { return bPreview; }
    BOOL ShowsLineHighlight() const override { return bHighlight; }
    BOOL ShowsLineMarker() const override { return bMarker; }
    BOOL ShowsTempoOverlay() const override { return bTempo; }
    BOOL ShowsVelocityOverlay() const override { return bVelocity; }
    // Ignores its argument: one flag answers for all rows, and they count as active unless a test
    // clears it.
    BOOL IsRowActive(const CLayoutStaffRow*) const override { return bActive; }

    int nRevision = 1;
    int nSyncs = 0;
    // Borrowed pointers, which this class does not delete.
    CLayoutPage* pPage = nullptr;
    CLayoutLine* pLine = nullptr;
    CLayoutStaffRow* pRow = nullptr;
    BOOL bImage = FALSE;
    BOOL bPreview = FALSE;
    BOOL bActive = TRUE;
    BOOL bHighlight = FALSE;
    BOOL bMarker = FALSE;
    BOOL bTempo = FALSE;
    BOOL bVelocity = FALSE;
};

} // namespace tv::layouttest
