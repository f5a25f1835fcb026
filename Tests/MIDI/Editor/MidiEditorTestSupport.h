#pragma once
// The MIDI editor's tests: a MIDI-only document as a framework document, a
// scrolling MIDI view of one part and one track over it that records its
// updates, and the document of two parts with a note tied over a bar line
// that the view's tests edit.

#include "../MidiTestDocument.h"
#include "Mac/MacMFC/Document/Document.h"
#include "MIDI/Editor/MidiScrView.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"

#include <memory>
#include <vector>

namespace tv::midieditortest {

// Every document view takes the document's updates; counted.
class MidiViewDocument : public CDocument, public midi_test::RecordingDocument {
public:
    MidiViewDocument() { m_bAutoDelete = FALSE; }
    void UpdateAllDocumentViews(int nHint, CObject* pHint) override
    {
        ++nViewUpdates;
        UpdateAllViews(nullptr, nHint, pHint);
    }

    int nViewUpdates = 0;
};

// A document that counts as holding a score of its own.
class ScoredMidiViewDocument : public MidiViewDocument {
public:
    BOOL HasOwnScore() const override { return TRUE; }
};

// A scrolling MIDI view of a part and a track; its updates are recorded,
// nothing is drawn.
class TestMidiView : public CMidiScrView, public CMidiPerPartView, public CMidiPerTrackView {
public:
    CMidiTrack* GetTrack() const override { return m_pTrack; }
    void SetTrack(CMidiTrack* pTrack) override { m_pTrack = pTrack; }
    void OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* /*pHint*/) override { updates.push_back(static_cast<int>(lHint)); }

    CMidiTrack* m_pTrack = nullptr;
    std::vector<int> updates;
};

// A note of velocity 100 on the instrument, placed in the track at the
// tick with its pieces.
inline CMidiNote* AddMidiNote(CMidi& midi, CMidiInstrument* pInstrument, CMidiTrack* pTrack, int nTick, int nKey,
                              int nLength)
{
    CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE);
    auto* pNote = static_cast<CMidiNote*>(pMeasure->AddEvent(
        std::make_unique<CMidiNote>(midi.NextObjectId(), nKey, 100, nTick - pMeasure->GetStartTick(), 0)));
    pNote->SetInstrument(pInstrument);
    pTrack->PlaceNote(pNote, nTick, nLength);
    return pNote;
}

// Two MIDI-only parts of four 4/4 bars at division 120, each with a track
// after its first; in the first part's track a note (key 60) from tick 420
// tied over the first bar line to tick 540, and a note (key 64) at 960.
class TwoPartDocument : public MidiViewDocument {
public:
    TwoPartDocument()
    {
        for (int p = 0; p < 2; ++p)
            midi_test::AddPartWithTrack(*this, 4);
        instrument = midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
        instrument->SetChannel(1);
        instrument->SetChannelFixed(TRUE);
        tied = AddNote(Track(), 420, 60, 120);
        single = AddNote(Track(), 960, 64, 60);
    }

    CMidiPart* Part(int nIndex = 0) const { return midi.GetPart(nIndex); }
    CMidiTrack* Track(int nPart = 0) const { return Part(nPart)->GetTrack(1); }

    CMidiNote* AddNote(CMidiTrack* pTrack, int nTick, int nKey, int nLength)
    {
        return AddMidiNote(midi, instrument, pTrack, nTick, nKey, nLength);
    }

    CMidiInstrument* instrument = nullptr;
    CMidiNote* tied = nullptr;
    CMidiNote* single = nullptr;
};

// The view attached to the document, and taken off again.
class AttachedMidiView {
public:
    explicit AttachedMidiView(CDocument& document) : m_document(document) { document.AddView(&view); }
    ~AttachedMidiView() { m_document.RemoveView(&view); }
    AttachedMidiView(const AttachedMidiView&) = delete;
    AttachedMidiView& operator=(const AttachedMidiView&) = delete;

    TestMidiView view;

private:
    CDocument& m_document;
};

} // namespace tv::midieditortest
