#pragma once
// An editing context for layout tests: it answers what the test sets and
// counts its synchronisations.

#include "Score/Layout/LayoutContext.h"

namespace tv::layouttest {

class CTestLayoutContext : public ILayoutContext {
public:
    int GetLayoutRevision() const override { return nRevision; }
    void SyncWithScore() override { ++nSyncs; }
    CLayoutPage* GetCurrentPage() const override { return nullptr; }
    CLayoutLine* GetCurrentLine() const override { return pLine; }
    CLayoutStaffRow* GetCurrentRow() const override { return pRow; }
    BOOL IsRenderingImage() const override { return bImage; }
    BOOL IsPrintPreview() const override { return bPreview; }
    BOOL ShowsLineHighlight() const override { return FALSE; }
    BOOL ShowsLineMarker() const override { return FALSE; }
    BOOL ShowsTempoOverlay() const override { return bTempo; }
    BOOL ShowsVelocityOverlay() const override { return bVelocity; }
    BOOL IsRowActive(const CLayoutStaffRow*) const override { return bActive; }

    int nRevision = 1;
    int nSyncs = 0;
    CLayoutLine* pLine = nullptr;
    CLayoutStaffRow* pRow = nullptr;
    BOOL bImage = FALSE;
    BOOL bPreview = FALSE;
    BOOL bActive = TRUE;
    BOOL bTempo = FALSE;
    BOOL bVelocity = FALSE;
};

} // namespace tv::layouttest
