#pragma once
// A rest (tag 'rest'): a duration chunk without note heads.

#include "Score/DurationChunk.h"

namespace tv {

// The rest's position, glyph and own record fields are still to come; this
// is the duration part the voices and the timing use.
class CRestChunk : public CDurationChunk {
public:
    CRestChunk(int nId, int nNoteValue = 4, int nDots = 0);

    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // "Rest 2/1" (16422) .. "Rest 1/128" (16430) by note value.
    int GetToolId() const override;
    BOOL HasHeads() const override;
    int GetAccidentalSpace() const override;
    // A breve, whole or half rest: in a voice it lasts its value (at most a
    // measure) from where the voice stands rather than from its event.
    BOOL IsLongRest() const;
};

} // namespace tv
