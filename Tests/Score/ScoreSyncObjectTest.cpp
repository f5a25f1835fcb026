/*
 * Checks the link between a score object and a MIDI object, in which each side holds its own
 * pointer to the other. SyncWith on the score side makes the link, and UnlinkSync or the
 * destruction of either side ends it. Because the two pointers can disagree after
 * SyncWith(nullptr), the tests look at both ends, and also at what an out-of-date MIDI side may do
 * to a newer link.
 */
#include "Score/MidiSyncObject.h"
#include "Score/ScoreSyncObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// True only if both pointers agree; one end alone does not prove a link.
bool Linked(const CScoreSyncObject& score, const CMidiSyncObject& midi)
{
    return score.GetSyncPartner() == &midi && midi.GetSyncPartner() == &score;
}

TEST(ScoreSyncObject, SyncWithLinksBothWays)
{
    CScoreSyncObject score;
    CMidiSyncObject midi;
    score.SyncWith(&midi);
    EXPECT_TRUE(Linked(score, midi));

    // Linking again to the current partner must not end with the link taken down.
    score.SyncWith(&midi);
    EXPECT_TRUE(Linked(score, midi));
}

TEST(ScoreSyncObject, DestroyingEitherSideClearsTheOther)
{
    {
        CMidiSyncObject midi;
        auto pScore = std::make_unique<CScoreSyncObject>();
        pScore->SyncWith(&midi);
        pScore.reset();
        EXPECT_EQ(midi.GetSyncPartner(), nullptr);
    }
    {
        CScoreSyncObject score;
        auto pMidi = std::make_unique<CMidiSyncObject>();
        score.SyncWith(pMidi.get());
        pMidi.reset();
        EXPECT_EQ(score.GetSyncPartner(), nullptr);
    }
}

TEST(ScoreSyncObject, UnlinkSyncFromEitherSideAnswersTheFormerPartner)
{
    CScoreSyncObject score;
    CMidiSyncObject midi;
    // Without a partner, unlinking is allowed from either side and answers null.
    EXPECT_EQ(score.UnlinkSync(), nullptr);
    EXPECT_EQ(midi.UnlinkSync(), nullptr);

    score.SyncWith(&midi);
    EXPECT_EQ(score.UnlinkSync(), &midi);
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
    EXPECT_EQ(midi.GetSyncPartner(), nullptr);

    score.SyncWith(&midi);
    EXPECT_EQ(midi.UnlinkSync(), &score);
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
    EXPECT_EQ(midi.GetSyncPartner(), nullptr);
}

// Unlike UnlinkSync, SyncWith(nullptr) leaves the MIDI object still naming the score object.
TEST(ScoreSyncObject, SyncWithNullClearsOnlyTheScoreSide)
{
    CScoreSyncObject score;
    auto pMidi = std::make_unique<CMidiSyncObject>();
    score.SyncWith(pMidi.get());
    score.SyncWith(nullptr);
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
    EXPECT_EQ(pMidi->GetSyncPartner(), &score);

    // The owner deletes the MIDI object next; nothing is left dangling.
    pMidi.reset();
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
}

// A MIDI object still naming a score object that has moved on to another
// partner must not take that newer link down, neither when it is destroyed
// nor when it unlinks itself.
TEST(ScoreSyncObject, StaleMidiSideLeavesTheNewerLinkAlone)
{
    for (const bool bDestroy : {true, false}) {
        SCOPED_TRACE(bDestroy ? "destroyed" : "unlinked");
        CScoreSyncObject score;
        CMidiSyncObject current;
        auto pStale = std::make_unique<CMidiSyncObject>();
        score.SyncWith(pStale.get());
        score.SyncWith(nullptr);
        score.SyncWith(&current);
        // This is the state under test: the old MIDI object names the score, but the score names
        // another.
        ASSERT_EQ(pStale->GetSyncPartner(), &score);

        if (bDestroy) {
            pStale.reset();
        } else {
            // The stale side still answers the partner it named and clears its own pointer.
            EXPECT_EQ(pStale->UnlinkSync(), &score);
            EXPECT_EQ(pStale->GetSyncPartner(), nullptr);
        }
        EXPECT_TRUE(Linked(score, current));
    }
}

TEST(ScoreSyncObject, SyncWithAnotherPartnerBreaksBothOldLinks)
{
    // This object's old partner is released on both ends.
    CScoreSyncObject score;
    CMidiSyncObject old;
    CMidiSyncObject fresh;
    score.SyncWith(&old);
    score.SyncWith(&fresh);
    EXPECT_TRUE(Linked(score, fresh));
    EXPECT_EQ(old.GetSyncPartner(), nullptr);

    // The new partner's other score object lets go of it as well.
    CScoreSyncObject other;
    // The link is taken over from the MIDI end: fresh already belongs to score, which must lose
    // it.
    other.SyncWith(&fresh);
    EXPECT_TRUE(Linked(other, fresh));
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
}

TEST(ScoreSyncObject, CopiesStartUnlinkedAndAssignmentKeepsTheLink)
{
    CScoreSyncObject score;
    CMidiSyncObject midi;
    score.SyncWith(&midi);

    // A copy that took the partner along would name an object that does not name it back.
    CScoreSyncObject copy(score);
    EXPECT_EQ(copy.GetSyncPartner(), nullptr);
    CMidiSyncObject midiCopy(midi);
    EXPECT_EQ(midiCopy.GetSyncPartner(), nullptr);

    CScoreSyncObject target;
    CMidiSyncObject targetMidi;
    target.SyncWith(&targetMidi);
    // Assigning from a linked object changes neither link, so both pairs stay as they were.
    target = score;
    targetMidi = midi;
    EXPECT_TRUE(Linked(target, targetMidi));
    EXPECT_TRUE(Linked(score, midi));
}

} // namespace
} // namespace tv
