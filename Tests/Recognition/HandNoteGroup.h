#pragma once
// A note group made by hand on a drawn staff (top line at row 300, spacing
// 20, height 80): a stem at x 600, 2 wide, and heads set into its table as
// the head search leaves them, for the tests of the chord checks.

#include "BeamTestPage.h"
#include "Recognition/LocStaveData.h"

#include <functional>
#include <vector>

namespace tv::test {

class HandNoteGroup {
public:
    // extra draws more ink beside the stem.
    HandNoteGroup(int top = 200, int bottom = 400, const std::function<void(StaffPage&)>& extra = {})
        : page({300},
               [&](StaffPage& p) {
                   p.Stem(600, top, bottom);
                   if (extra)
                       extra(p);
               })
    {
        stem = &page.AddGroup(0, CRect(600, top, 602, bottom));
    }

    // A head 22 x 18 beside the stem, centred on the pitch's row (or on
    // row y when given); the group's order and head boxes follow.
    CLocNote& Add(int pitch, bool bLeft, bool bFilled = true, int y = -1)
    {
        if (y < 0)
            y = 300 + 10 * (136 - pitch);
        CLocNote& note = stem->notes[stem->noteCount++];
        note.Reset();
        note.used = note.valid = 1;
        note.pitch = pitch;
        note.left = bLeft ? 1 : 0;
        note.filledHead = bFilled ? 1 : 0;
        note.headBox = bLeft ? CRect(578, y - 9, 600, y + 9) : CRect(602, y - 9, 624, y + 9);
        stem->SortNotes();
        stem->UpdateHeadBoxes();
        return note;
    }
    // The pitches from the top down.
    std::vector<int> Pitches() const
    {
        std::vector<int> pitches;
        for (int i = 0; i < stem->noteCount; ++i)
            pitches.push_back(stem->order[i]->pitch);
        return pitches;
    }
    TStaveParams& Params() { return page.Params(0); }

    BeamTestPage page;
    CLocStem* stem;
};

} // namespace tv::test
