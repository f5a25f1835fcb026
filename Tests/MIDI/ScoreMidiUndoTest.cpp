// Score edits undone and redone give back what the MIDI model plays: the
// order of the events at a tick, and the notes the playback groups over a
// chord act on.

#include "../Score/MidiShadow.h"
#include "ConversionDocument.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiTremolo.h"
#include "MIDI/MidiTrill.h"
#include "Resources/ResourceIds.h"
#include "Score/LongTremoloChunk.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/TrillChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::ConversionDocument;
using scoretest::QUARTER;

// Three quarter chords of two heads in a bar of one staff, converted.
class CConvertedChords {
public:
    CConvertedChords()
    {
        CSystemManager& manager = doc.AddPart(1, 1);
        m_pMeasure = manager.GetSystem(0)->GetMeasure(0);
        midi_test::Chord(m_pMeasure, 1000, 1, QUARTER, {0, 2});
        midi_test::Chord(m_pMeasure, 9000, 2, QUARTER, {4, 5});
        midi_test::Chord(m_pMeasure, 17000, 3, QUARTER, {1, 3});
        midi_test::Retime(manager);
        doc.Build();
    }

    CMeasure* Measure() const { return m_pMeasure; }
    CStemChunk* Stem(int nChord) const
    {
        const CVerticalEventChunk* pEvent = m_pMeasure->FindNextEventChunk(nullptr);
        for (int i = 0; i < nChord; ++i)
            pEvent = m_pMeasure->FindNextEventChunk(pEvent);
        return static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
    }
    std::vector<const CNoteBaseChunk*> HeadsOf(std::initializer_list<int> chords) const
    {
        std::vector<const CNoteBaseChunk*> heads;
        for (const int nChord : chords) {
            for (int i = 0; i < Stem(nChord)->GetHeadCount(); ++i)
                heads.push_back(Stem(nChord)->GetHead(i));
        }
        return heads;
    }

    void InStep(const std::function<void()>& edit)
    {
        doc.manager.BeginOperation(IDS_PASTE);
        edit();
        doc.manager.EndOperation();
    }

    // Every event of the staff's measure in list order with its values,
    // once the model has caught up; without ids, which a note made again
    // takes anew.
    std::string Played()
    {
        doc.midi.FlushPendingUpdates(TRUE);
        const CMidiMeasure* pMidiMeasure = m_pMeasure->GetMidiMeasure();
        std::string text;
        for (int i = 0; i < pMidiMeasure->GetEventCount(); ++i) {
            const CMidiTrackEvent* pEvent = pMidiMeasure->GetEvent(i);
            text += std::to_string(pEvent->GetStatus()) + "@" + std::to_string(pEvent->GetPlayedOffset())
                    + midi_test::DumpEventValues(*pEvent) + "\n";
        }
        return text;
    }

    ConversionDocument doc;

private:
    CMeasure* m_pMeasure = nullptr;
};

// A whole build puts the bar's key before the notes of its first tick and
// a chord's notes in head order; a note put back by undo goes where it
// was, and the notes a refill meets keep their places.
TEST(ScoreMidiUndo, ANoteDeletionUndoneSoundsWhereItSounded)
{
    struct Case {
        const char* pszName;
        int nChord;
        // The head, or -1 for the whole chord.
        int nHead;
    };
    const Case cases[] = {
        {"the lower head of the first chord", 0, 0},
        {"the upper head of the first chord", 0, 1},
        {"the lower head of a later chord", 1, 0},
        {"the whole first chord", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConvertedChords bar;
        const std::string strBuilt = bar.Played();
        ASSERT_LT(strBuilt.find("255@0 m89"), strBuilt.find("144@0")) << "a whole build: the key, then the notes";
        bar.InStep([&] {
            CStemChunk* pStem = bar.Stem(c.nChord);
            if (c.nHead < 0)
                pStem->GetVerticalEvent()->Delete(&bar.doc.manager);
            else
                pStem->GetHead(c.nHead)->Delete(&bar.doc.manager);
        });
        const std::string strDeleted = bar.Played();
        ASSERT_NE(strDeleted, strBuilt);
        ASSERT_EQ(bar.doc.history.Undo(), 1);
        EXPECT_EQ(bar.Played(), strBuilt) << "undo";
        ASSERT_EQ(bar.doc.history.Redo(), 1);
        EXPECT_EQ(bar.Played(), strDeleted) << "redo";
    }
}

// The groups of a slur, a trill, a two-note tremolo and a chord's marks
// play the notes of the heads they span: a head deleted under them leaves
// them, and comes back into them with its undo.
TEST(ScoreMidiUndo, PlaybackGroupsPlayTheHeadsTheySpan)
{
    struct Case {
        const char* pszName;
        // Makes the group over the first two chords and answers it.
        std::function<const CMidiNoteGroup*(CConvertedChords&)> make;
        // The heads whose notes it plays.
        std::function<std::vector<const CNoteBaseChunk*>(const CConvertedChords&)> heads;
        // A group of the first chord's marks, which undo and redo make
        // anew: it is looked up again each time.
        BOOL bChordsOwn;
    };
    const Case cases[] = {
        {"a slur",
         [](CConvertedChords& bar) -> const CMidiNoteGroup* {
             return CreateSlur(nullptr, bar.Measure(), 500, bar.Measure(), 9500)->GetMidiSlur();
         },
         [](const CConvertedChords& bar) { return bar.HeadsOf({0, 1}); }, FALSE},
        {"a trill",
         [](CConvertedChords& bar) -> const CMidiNoteGroup* {
             auto* pTrill = static_cast<CTrillChunkData*>(
                 CreateSpannerWithMarkers(nullptr, TAG_TRILL, bar.Measure(), 500, bar.Measure(), 9500));
             bar.Measure()->GetStaff()->RefreshSpanners();
             return pTrill->GetMidiPartner();
         },
         [](const CConvertedChords& bar) { return bar.HeadsOf({0, 1}); }, FALSE},
        {"a two-note tremolo",
         [](CConvertedChords& bar) -> const CMidiNoteGroup* {
             CLongTremoloChunkData* pTremolo = nullptr;
             bar.InStep(
                 [&] { pTremolo = InsertTwoNoteTremolo(&bar.doc.manager, bar.Stem(0), TOOL_TWO_NOTE_TREMOLO_1); });
             return pTremolo != nullptr ? pTremolo->GetMidiPartner() : nullptr;
         },
         [](const CConvertedChords& bar) {
             return std::vector<const CNoteBaseChunk*>{bar.Stem(0)->GetLastHead(), bar.Stem(1)->GetLastHead()};
         },
         FALSE},
        {"a staccato",
         [](CConvertedChords& bar) -> const CMidiNoteGroup* {
             bar.Stem(0)->SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
             return bar.Stem(0)->GetArticulationGroup(0);
         },
         [](const CConvertedChords& bar) { return bar.HeadsOf({0}); }, TRUE},
        {"a tremolo mark",
         [](CConvertedChords& bar) -> const CMidiNoteGroup* {
             bar.Stem(0)->SetArticulation(nullptr, CStemChunk::typeTremolo2, TRUE);
             return bar.Stem(0)->GetArticulationGroup(0);
         },
         [](const CConvertedChords& bar) { return bar.HeadsOf({0}); }, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConvertedChords bar;
        const CMidiNoteGroup* pGroup = c.make(bar);
        ASSERT_NE(pGroup, nullptr);
        const auto expectHeld = [&](const char* pszWhen) {
            if (c.bChordsOwn)
                pGroup = bar.Stem(0)->GetArticulationGroup(0);
            std::vector<const CNoteBaseChunk*> held = scoretest::HeldHeads(*pGroup);
            std::vector<const CNoteBaseChunk*> heads = c.heads(bar);
            std::sort(held.begin(), held.end());
            std::sort(heads.begin(), heads.end());
            EXPECT_EQ(held, heads) << pszWhen;
        };
        expectHeld("made");
        // The upper head: a two-note tremolo plays each stem's last head.
        bar.InStep([&] { bar.Stem(0)->GetHead(1)->Delete(&bar.doc.manager); });
        expectHeld("deleted");
        // Playback renders the groups into the measures.
        bar.Played();
        ASSERT_EQ(bar.doc.history.Undo(), 1);
        expectHeld("undone");
        bar.Played();
        ASSERT_EQ(bar.doc.history.Redo(), 1);
        expectHeld("redone");
        bar.Played();
    }
}

} // namespace
} // namespace tv
