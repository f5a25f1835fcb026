#pragma once
// What the layout needs of the editing context that draws it: which page,
// line and row the user works in, how the paint is made, and which
// overlays it shows. The editing context implements it; drawing without
// one (printing, export) passes null.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CLayoutLine;
class CLayoutPage;
class CLayoutStaffRow;

class ILayoutContext {
public:
    // The score's layout revision when the context last synchronised;
    // SyncWithScore catches up after a re-pagination made its page, line
    // and row pointers stale; false when there is no page or line to bind.
    virtual int GetLayoutRevision() const = 0;
    virtual bool SyncWithScore() = 0;

    virtual CLayoutPage* GetCurrentPage() const = 0;
    virtual CLayoutLine* GetCurrentLine() const = 0;
    virtual CLayoutStaffRow* GetCurrentRow() const = 0;

    // Painting into an off-screen image (copy or export of a region).
    virtual BOOL IsRenderingImage() const = 0;
    virtual BOOL IsPrintPreview() const = 0;
    virtual BOOL ShowsLineHighlight() const = 0;
    virtual BOOL ShowsLineMarker() const = 0;
    virtual BOOL ShowsTempoOverlay() const = 0;
    virtual BOOL ShowsVelocityOverlay() const = 0;
    // Whether the row is drawn in full colour as the one being edited.
    virtual BOOL IsRowActive(const CLayoutStaffRow* pRow) const = 0;

protected:
    ~ILayoutContext() = default;
};

} // namespace tv
