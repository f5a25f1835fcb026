#pragma once
// A score document with its MIDI document, for tests that build the MIDI
// model from a score through the conversion, and the helpers that fill and
// time its measures.

#include "../Score/GridTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "MidiTestDocument.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <initializer_list>
#include <memory>

namespace tv::midi_test {

// Settings for the first bar number and the time-signature playback rule
// (8321).
class ConversionDocument : public RecordingDocument {
public:
    ConversionDocument()
    {
        properties.CreateVisibleSet(false);
        properties.CreateInternalSet(false);
        auto pFirstBar = std::make_unique<CPropertyItem_int>(PROPERTY_FIRST_BAR_NUMBER);
        pFirstBar->Init(1, false);
        properties.GetVisibleSet()->AddItem(std::move(pFirstBar));
        auto pPlayback = std::make_unique<CPropertyItem_int>(PROPERTY_TIME_SIGNATURE_PLAYBACK);
        pPlayback->Init(0, false);
        properties.GetVisibleSet()->AddItem(std::move(pPlayback));
        score.SetDocument(this);
    }
    CScorePathRoot* GetScorePathRoot() override { return &score; }

    // Staves without clefs: heads sound under the default treble clef.
    CSystemManager& AddPart(int nStaves, int nSystems) { return scoretest::AddGridPart(score, nStaves, nSystems); }
    void Build() { midi.SyncWithScore(&score); }
    void SetPlayAsWritten(int nValue)
    {
        properties.SetVisibleInt(PROPERTY_TIME_SIGNATURE_PLAYBACK, nValue);
    }

    CScore score;
};

// A chord of one voice with heads on the staff steps above the bottom line.
inline CVerticalEventChunk* Chord(CMeasure* pMeasure, int nPosition, int nId, int nValue,
                                  std::initializer_list<int> steps)
{
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(pMeasure, nPosition, nId, {nValue});
    int nHead = 0;
    for (int nStep : steps)
        scoretest::AddHead(pEvent, 0, nId * 100 + ++nHead, STAFF_STEP_BOTTOM_LINE + nStep);
    return pEvent;
}

inline CNoteBaseChunk* FirstHead(const CVerticalEventChunk* pEvent)
{
    return static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0))->GetHead(0);
}

// The time positions of every system's chunks, from their places.
inline void Retime(CSystemManager& manager)
{
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        manager.GetSystem(k)->UpdateTimePositions();
}

} // namespace tv::midi_test
