#pragma once
// The stem of a chord (tag 'stem'): a duration chunk that carries note
// heads.

#include "Score/DurationChunk.h"

namespace tv {

// Heads, articulations, stem geometry and the stem's own record fields are
// still to come; this is the duration part the voices and the timing use.
class CStemChunk : public CDurationChunk {
public:
    CStemChunk(int nId, int nNoteValue = 4, int nDots = 0);

    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // "Note 2/1" (16400) .. "Note 1/128" (16408) by note value.
    int GetToolId() const override;
    BOOL HasHeads() const override;
    int GetAccidentalSpace() const override;
};

} // namespace tv
