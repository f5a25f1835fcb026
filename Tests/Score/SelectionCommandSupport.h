#pragma once
// The content that the staff-wide and part-wide commands on selected
// voices, velocities and heads change, and a description that shows every
// such change.

#include "Score/ArpeggioChunk.h"
#include "Score/StaffPositionWord.h"
#include "ScoreTestModel.h"
#include "Undo/StemOperations.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tv::scoretest {

// Event nBase + 1, a selected up-stem chord (velocities 100, a staccato,
// fixed voice 3, an arpeggio) over a selected rest in voice 1; event
// nBase + 2, a lone unselected stem of velocity 40 at the chord's upper
// head; and a symbol of the tag placed at 0x2000.
inline void PlaceCommandTargets(CMeasure* pMeasure, int nBase, LONG placedTag)
{
    CVerticalEventChunk* pChord = PlaceEvent(pMeasure, 0x1000, nBase + 1, {QUARTER, -QUARTER});
    for (int nStep : {STAFF_STEP_BOTTOM_LINE, STAFF_STEP_BOTTOM_LINE + 4})
        AddHead(pChord, 0, 5000 + nBase + nStep, nStep)->SetVelocity(nullptr, 100);
    auto* pStem = TagCast<CStemChunk>(pChord->GetVoiceChunk(0));
    pStem->StoreStemLength(7 * 256);
    CStemChunk::Articulations articulations = CStemChunk::GetDefaultArticulations();
    articulations[CStemChunk::artStaccato] = 1;
    pStem->ChangeArticulations(nullptr, articulations);
    COpDurationChunkPermanentVoice::Change(nullptr, pStem, 3);
    pStem->Select();
    pChord->GetVoiceChunk(1)->Select();
    pChord->AdoptArpeggio(std::make_unique<CArpeggioChunk>(6000 + nBase, 0));
    CVerticalEventChunk* pSingle = PlaceEvent(pMeasure, 0x3000, nBase + 2, {QUARTER});
    AddHead(pSingle, 0, 7000 + nBase, STAFF_STEP_BOTTOM_LINE + 4)->SetVelocity(nullptr, 40);
    Place<TestSimplePosChunk>(pMeasure, 0x2000, 8000 + nBase, placedTag);
    pMeasure->UpdateTimePositions();
}

// Per event: each voice as kind, parameters 0 .. 5, fixed voice, down,
// articulation byte 0 and its heads as velocity/shape; the arpeggio's
// spread.
inline std::string DescribeEventVoices(const CMeasure& measure)
{
    std::ostringstream out;
    std::vector<CVerticalEventChunk*> events;
    measure.CollectVerticalEvents(events);
    for (const CVerticalEventChunk* pEvent : events) {
        out << "[" << pEvent->GetPosition();
        if (const CArpeggioChunk* pArpeggio = pEvent->GetArpeggio())
            out << " arp" << pArpeggio->GetSpread();
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice == nullptr)
                continue;
            out << " " << nSlot << (IsA<CStemChunk>(pVoice) ? "s" : "r");
            for (int nParam = 0; nParam <= CStemChunk::paramPartialBeamSide; ++nParam)
                out << "," << pVoice->GetParam(nParam);
            out << " fix" << pVoice->GetPermanentVoice() << " down" << pVoice->IsStemDown();
            if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                out << " st" << int(pStem->GetArticulations()[CStemChunk::artStaccato]);
                for (int i = 0; i < pStem->GetHeadCount(); ++i)
                    out << " " << pStem->GetHead(i)->GetVelocity() << "/" << pStem->GetHead(i)->GetHeadShape()
                        << (pStem->GetHead(i)->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr ? "~" : "");
            }
        }
        out << "]";
    }
    return out.str();
}

} // namespace tv::scoretest
