// The heads a grace-note record takes from the regular groups it covers,
// and the groups the erasing of the page reaches.

#include "BeamTestPage.h"
#include "Recognition/LocMgrGraceNotes.h"
#include "Recognition/LocMgrSet.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(GraceNoteCleanUp, AHeadCoveredByMoreThanHalfOfTheSmallerBoxGoes)
{
    struct Case {
        const char* name;
        CRect record;   // over a head at 0 .. 50 x 0 .. 40 (2000 pixels)
        int nHeadsLeft;
        int nGroupsLeft;
    };
    // 999 covered pixels are 499 per mille of the head; 1000 are 500.
    for (const Case& c : {Case{"499 per mille", CRect(-100, 3, 27, 200), 2, 1},
                          Case{"500 per mille", CRect(-100, 0, 25, 200), 1, 1},
                          Case{"the group's last head", CRect(-100, -100, 400, 200), 0, 0}}) {
        SCOPED_TRACE(c.name);
        CLocMgrSet set(nullptr, nullptr, nullptr);
        CLocStaveData& data = *set.GetOrCreateStaveData(0);
        CLocStem stem(&set, true);
        stem.stemRect = stem.box = CRect(298, -60, 300, 40);
        for (const CRect& head : {CRect(0, 0, 50, 40), CRect(300, 0, 350, 40)}) {
            CLocNote& note = stem.notes[stem.noteCount++];
            note.Reset();
            note.used = note.valid = 1;
            note.headBox = head;
        }
        stem.SortNotes();
        data.InsertStem(0, stem);
        set.m_graceNotes.AddUnique(0, c.record);
        set.DropHeadsUnderGraceNotes();
        ASSERT_EQ(data.stemCount, c.nGroupsLeft);
        if (c.nGroupsLeft > 0) {
            EXPECT_EQ(data.stems[0].noteCount, c.nHeadsLeft);
        }
    }
}

} // namespace
} // namespace tv
