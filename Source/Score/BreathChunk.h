#pragma once
// A breath mark (tag 'brth'): a one-glyph symbol at a position of a
// measure, placed by its staff position word.

#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"

namespace tv {

class CBreathChunk : public CSimpleMeasureChunk {
public:
    static constexpr LONG TAG = TAG_BREATH;
    // Two spaces above the top line of a five-line staff.
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;

    // One glyph wide, at the default placement.
    explicit CBreathChunk(int nId);

    // The glyph at the item's anchor and the placement.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // "Breath".
    int GetToolId() const override;
    void UpdateWidth() override;
};

} // namespace tv
