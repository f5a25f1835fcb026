#include "MIDI/MidiNoteGroup.h"

#include "MidiTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// A group of any kind that changes nothing.
class PlainGroup : public CMidiNoteGroup {
public:
    explicit PlainGroup(int nKind) : CMidiNoteGroup(nKind, -1) {}
    void Render(CMidiMeasure* /*pMeasure*/) override {}
};

// A note-adding group that plays an echo of each of its notes: one added
// note per held note of the measure, reused from the measure's run.
class EchoGroup : public CMidiNormalNoteAddingGroup {
public:
    EchoGroup() : CMidiNormalNoteAddingGroup(kindTrill, -1) {}
    void Render(CMidiMeasure* pMeasure) override
    {
        List& added = GetAdded();
        auto nNext = static_cast<size_t>(FindFirstAddedInMeasure(added, pMeasure) - added.begin());
        auto nEnd = static_cast<size_t>(FindEndOfAddedRun(added, pMeasure) - added.begin());
        for (CMidiTrackEvent* pEvent : std::vector<CMidiTrackEvent*>(GetEvents())) {
            if (pEvent->GetMeasure() != pMeasure)
                continue;
            const auto& source = static_cast<const CMidiNote&>(*pEvent);
            CMidiNote* pEcho = nullptr;
            if (nNext < nEnd) {
                pEcho = added[nNext];
                pEcho->CopyFrom(source);
            } else {
                auto pNew = std::make_unique<CMidiNote>(source.GetMidi()->NextObjectId(), source);
                pEcho = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pNew)));
                added.insert(added.begin() + static_cast<std::ptrdiff_t>(nNext), pEcho);
                ++nEnd;
            }
            ++nNext;
            pEcho->SetNoteGroup(this);
        }
        DeleteRange(added.begin() + static_cast<std::ptrdiff_t>(nNext), added.begin() + static_cast<std::ptrdiff_t>(nEnd),
                    TRUE);
        PruneAddedNotes(*this, TRUE);
    }
};

class MidiNoteGroupTest : public testing::Test {
protected:
    CMidiNote* Note(CMidiMeasure* pMeasure, int nOffset, int nKey = 60)
    {
        auto pNote = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), nKey, 80, nOffset, 10);
        return static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pNote)));
    }
    std::vector<int> AddedIds(const EchoGroup& group) const
    {
        std::vector<int> ids;
        for (const CMidiNote* pNote : group.GetAdded())
            ids.push_back(pNote->GetObjectId());
        return ids;
    }

    midi_test::MidiOnlyDocument doc;
    CMidiTrack* m_pTrack = midi_test::AddPartWithTrack(doc, 3);
    CMidiMeasure* m_pFirst = m_pTrack->GetMeasureByIndex(0);
    CMidiMeasure* m_pSecond = m_pTrack->GetMeasureByIndex(1);
};

// Attaching is one link seen from two sides: whichever side starts, each
// lists the other once, and the group registers once with the measure.
TEST_F(MidiNoteGroupTest, AttachingTwiceFromEitherSideLinksOnce)
{
    PlainGroup group(CMidiNoteGroup::kindSlur);
    CMidiNote* pLate = Note(m_pFirst, 200);
    CMidiNote* pEarly = Note(m_pFirst, 100);
    EXPECT_TRUE(group.AddEvent(pLate));
    EXPECT_FALSE(group.AddEvent(pLate));
    EXPECT_FALSE(pLate->AddNoteGroup(&group));
    EXPECT_TRUE(pEarly->AddNoteGroup(&group));
    EXPECT_EQ(group.GetEvents(), (std::vector<CMidiTrackEvent*>{pEarly, pLate}));
    EXPECT_EQ(pLate->GetNoteGroups(), std::vector<CMidiNoteGroup*>{&group});
    EXPECT_EQ(group.GetMeasures(), std::vector<CMidiMeasure*>{m_pFirst});
    ASSERT_EQ(m_pFirst->GetNoteGroupCount(), 1);
    EXPECT_EQ(m_pFirst->GetNoteGroup(0), &group);
    EXPECT_EQ(group.GetStartTime(), pEarly->GetAbsoluteTime());

    // A note in no measure lists the group, which does not hold it.
    CMidiNote loose(doc.midi.NextObjectId(), 64, 80, 0, 10);
    EXPECT_TRUE(group.AddEvent(&loose));
    EXPECT_EQ(loose.GetNoteGroups(), std::vector<CMidiNoteGroup*>{&group});
    EXPECT_EQ(group.GetEvents().size(), 2u);
    EXPECT_TRUE(loose.RemoveNoteGroup(&group));
}

// The group stays registered with a measure while one of its notes lies
// there; the last one leaving unregisters it on both sides.
TEST_F(MidiNoteGroupTest, TheLastNoteOfAMeasureTakesTheRegistrationAlong)
{
    PlainGroup group(CMidiNoteGroup::kindSlur);
    CMidiNote* pA = Note(m_pFirst, 0);
    CMidiNote* pB = Note(m_pFirst, 50);
    CMidiNote* pC = Note(m_pSecond, 0);
    for (CMidiNote* pNote : {pA, pB, pC})
        group.AddEvent(pNote);
    EXPECT_EQ(group.GetMeasures(), (std::vector<CMidiMeasure*>{m_pFirst, m_pSecond}));

    EXPECT_TRUE(group.RemoveEvent(pA));
    EXPECT_TRUE(group.HasMeasure(m_pFirst));
    EXPECT_EQ(m_pFirst->GetNoteGroupCount(), 1);
    EXPECT_TRUE(pA->GetNoteGroups().empty());
    group.RemoveEvent(pB);
    EXPECT_FALSE(group.HasMeasure(m_pFirst));
    EXPECT_EQ(m_pFirst->GetNoteGroupCount(), 0);

    // Deleting a held note detaches it first.
    m_pSecond->RemoveEvent(pC, TRUE).reset();
    EXPECT_TRUE(group.GetEvents().empty());
    EXPECT_EQ(m_pSecond->GetNoteGroupCount(), 0);

    // Without events: start 0, nothing collected, relinking drops a
    // registration made by hand.
    EXPECT_EQ(group.GetStartTime(), 0);
    std::vector<CMidiMeasure*> measures{m_pFirst};
    group.CollectMeasures(measures);
    EXPECT_TRUE(measures.empty());
    m_pSecond->AddNoteGroup(&group);
    EXPECT_TRUE(group.HasMeasure(m_pSecond));
    group.Relink();
    EXPECT_TRUE(group.GetMeasures().empty());
    EXPECT_EQ(m_pSecond->GetNoteGroupCount(), 0);
}

// Whether the asking group renders a note that lists the groups in attach
// order: the first ornament wins, a glissando renders past ornaments, no
// ornament past a style, and kinds outside 12-19 always render.
TEST_F(MidiNoteGroupTest, TheRenderingRuleFollowsTheAttachOrder)
{
    struct Case {
        std::vector<int> attached;
        int nAsking; // index into attached, or the kind of a group not attached (as -kind)
        BOOL bRenders;
    };
    using G = CMidiNoteGroup;
    const Case cases[] = {
        {{G::kindTrill, G::kindUpperMordent}, 0, TRUE},
        {{G::kindTrill, G::kindUpperMordent}, 1, FALSE},
        {{G::kindTrill, G::kindUpperMordent, G::kindGlissando}, 2, TRUE},
        {{G::kindSwing, G::kindGlissando}, 1, FALSE},
        {{G::kindStyles, G::kindTurn}, 1, FALSE},
        {{G::kindTrill, G::kindSwing, G::kindCrescendo}, 2, TRUE},
        {{G::kindTrill, G::kindRandom, G::kindAccent}, 2, TRUE},
        {{G::kindTrill, G::kindSwing, G::kindStaccato}, 2, TRUE},
        {{G::kindSlur, G::kindArpeggio, G::kindTremolo}, 2, TRUE},
        {{G::kindSlur}, -G::kindTrill, FALSE},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<PlainGroup>> groups;
        std::vector<CMidiNoteGroup*> attached;
        for (int nKind : c.attached) {
            groups.push_back(std::make_unique<PlainGroup>(nKind));
            attached.push_back(groups.back().get());
        }
        PlainGroup outside(-c.nAsking);
        const CMidiNoteGroup* pAsking = c.nAsking >= 0 ? attached[static_cast<size_t>(c.nAsking)] : &outside;
        EXPECT_EQ(GroupRendersNote(attached, pAsking), c.bRenders) << c.attached.size() << " asking " << c.nAsking;
    }
}

// Added notes are reused per measure with their ids; one deleted from
// outside leaves the list and is made anew; notes of a measure the group
// no longer covers go with their tied pieces.
TEST_F(MidiNoteGroupTest, AddedNotesAreReusedForgottenAndPruned)
{
    EchoGroup group;
    CMidiNote* pFirst = Note(m_pFirst, 0);
    CMidiNote* pSecond = Note(m_pSecond, 0);
    group.AddEvent(pFirst);
    group.AddEvent(pSecond);
    group.Render(m_pFirst);
    group.Render(m_pSecond);
    const std::vector<int> made = AddedIds(group);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(group.GetAdded()[0]->GetNoteGroup(), &group);

    group.Render(m_pFirst);
    group.Render(m_pSecond);
    EXPECT_EQ(AddedIds(group), made);

    // An edit deletes the first echo: the group forgets it and makes a new one.
    m_pFirst->RemoveEvent(group.GetAdded()[0], TRUE).reset();
    EXPECT_EQ(AddedIds(group), std::vector<int>{made[1]});
    group.Render(m_pFirst);
    const std::vector<int> remade = AddedIds(group);
    ASSERT_EQ(remade.size(), 2u);
    EXPECT_EQ(remade[0], made[1]);
    EXPECT_NE(remade[1], made[0]);
    EXPECT_EQ(group.GetAdded()[1]->GetMeasure(), m_pFirst);
    EXPECT_EQ(m_pFirst->GetEventCount(), 4); // the note, its echo and their note-offs

    // The second measure's echo, tied on into the third bar, goes with its
    // piece once the group no longer covers that measure.
    CMidiNote* pPiece = Note(m_pTrack->GetMeasureByIndex(2), 0);
    group.GetAdded()[0]->SetNextPiece(pPiece);
    const int nPieceId = pPiece->GetObjectId();
    group.RemoveEvent(pSecond);
    group.Render(m_pFirst);
    EXPECT_EQ(group.GetAdded().size(), 1u);
    EXPECT_EQ(m_pSecond->GetEventCount(), 2);
    EXPECT_EQ(m_pTrack->GetMeasureByIndex(2)->FindEventById(nPieceId), nullptr);
}

} // namespace
} // namespace tv
