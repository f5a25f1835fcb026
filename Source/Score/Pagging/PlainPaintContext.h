#pragma once
// A paint context whose editing overlays draw nothing: the score alone, as
// the editing context draws it until its overlays are drawn.

#include "Score/Pagging/PaintContext.h"

namespace tv {

class CPlainPaintContext : public CPaintContext {
public:
    using CPaintContext::CPaintContext;

    RECT GetStaffSlotRect(int x, int y) const override { return RECT{x, y, x, y}; }
    void DrawLineHighlight(const CLayoutStaffRow*, const CLayoutStaffRow*) override {}
    RECT DrawLineMarker(int x, int y) override { return RECT{x, y, x, y}; }
    void DrawShapeHandle(CChunkHandle&) override {}
    void DrawShapeHandleLink(CChunkHandle&) override {}
    void DrawTempoCurveStep(int, int, int) override {}
    void DrawOverlayRule(int, int, int, DWORD) override {}
    void DrawOverlayLabel(int, int, const CString&) override {}
    void DrawVelocityBar(int, int) override {}
};

} // namespace tv
