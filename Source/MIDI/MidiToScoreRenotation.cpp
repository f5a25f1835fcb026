// MIDI to score: the score measures of edited MIDI measures written anew.
#include "MIDI/MidiToScore.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/ScoreToMidi.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/LongChunk.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/NoteOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <map>
#include <set>

namespace tv {

namespace {

// One measure being written anew: the MIDI measure, its score partner and
// that measure's copy as it was.
struct RenotatedMeasure {
    CMidiMeasure* pMidi;
    CMeasure* pScore;
    CMeasure* pCopy;
};

std::vector<CNoteBaseChunk*> HeadsOfMeasure(const CMeasure& measure)
{
    std::vector<CNoteBaseChunk*> heads;
    for (const auto& pChunk : measure.GetChunks()) {
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        for (int nSlot = 0; pEvent != nullptr && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                pVoice->CollectNoteHeads(heads);
        }
    }
    return heads;
}

// Notes that a note group made are played, not written.
std::vector<CMidiNote*> WrittenNotesOf(const CMidiMeasure& measure)
{
    std::vector<CMidiNote*> notes;
    for (int i = 0; i < measure.GetEventCount(); ++i) {
        if (CMidiNote* pNote = EventCast<CMidiNote>(measure.GetEvent(i)); pNote != nullptr && pNote->GetNoteGroup() == nullptr)
            notes.push_back(pNote);
    }
    return notes;
}

// The lowest voice in which no other note of the list sounds during the
// note but with the same start and end (a chord); the first voice when
// every voice does.
int FreeVoiceFor(const CMidiNote& note, const std::vector<CMidiNote*>& notes)
{
    const int nStart = note.GetWrittenOffset();
    const int nEnd = nStart + note.GetWrittenDuration();
    for (int nVoice = 0; nVoice < CVerticalEventChunk::VOICE_SLOTS; ++nVoice) {
        const bool bBusy = std::any_of(notes.begin(), notes.end(), [&](const CMidiNote* pOther) {
            const int nOtherStart = pOther->GetWrittenOffset();
            const int nOtherEnd = nOtherStart + pOther->GetWrittenDuration();
            const bool bChord = nOtherStart == nStart && nOtherEnd == nEnd;
            return pOther != &note && pOther->GetVoice() == nVoice && nOtherStart < nEnd && nStart < nOtherEnd && !bChord;
        });
        if (!bBusy)
            return nVoice;
    }
    return 0;
}

// The head of the copy that stands where the head stands in its measure:
// the same event time, voice slot and place among the chord's heads.
CNoteBaseChunk* HeadInCopy(const CNoteBaseChunk& head, const CMeasure& copy)
{
    const CDurationChunk* pStem = head.GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pEvent == nullptr)
        return nullptr;
    const CVerticalEventChunk* pCopyEvent = copy.FindVerticalEventAtTime(pEvent->GetTime(), FALSE);
    const CDurationChunk* pCopyStem = pCopyEvent != nullptr ? pCopyEvent->GetVoiceChunk(pStem->GetVoiceSlot()) : nullptr;
    if (pCopyStem == nullptr)
        return nullptr;
    std::vector<CNoteBaseChunk*> heads;
    std::vector<CNoteBaseChunk*> copies;
    pStem->CollectNoteHeads(heads);
    pCopyStem->CollectNoteHeads(copies);
    const auto at = std::find(heads.begin(), heads.end(), &head);
    const auto nIndex = static_cast<size_t>(at - heads.begin());
    return at != heads.end() && nIndex < copies.size() ? copies[nIndex] : nullptr;
}

// The staff's measures as they are now, in a scratch clipboard: each
// measure's copy is the copy's measure of the same system.
std::vector<CMeasure*> CopyStaffMeasures(CScoreClipboard& clipboard, CStaff* pStaff,
                                         const std::vector<CMeasure*>& measures)
{
    CPart* pPart = pStaff->GetPart();
    const CSystemManager* pSystems = pPart->GetSystemManager();
    pPart->SetCopyMark(FALSE);
    for (int k = 0; k < pSystems->GetSystemCount(); ++k) {
        const CSystem* pSystem = pSystems->GetSystem(k);
        if (pSystem->StartsTimeSignature())
            pSystem->GetTimeSignature()->SetCopyMark(TRUE);
    }
    for (CMeasure* pMeasure : measures)
        pMeasure->SetCopyMark(TRUE);
    clipboard.CopyStaff(pPart, FALSE, pSystems->IndexOfStaff(pStaff));
    pPart->SetCopyMark(FALSE);
    std::vector<CMeasure*> copies;
    const CPart* pCopyPart = clipboard.GetPart();
    const CStaff* pCopyStaff = pCopyPart != nullptr ? pCopyPart->GetSystemManager()->GetStaff(0) : nullptr;
    for (const CMeasure* pMeasure : measures)
        copies.push_back(pCopyStaff != nullptr ? pCopyStaff->GetMeasure(pStaff->IndexOfMeasure(pMeasure)) : nullptr);
    return copies;
}

// The pairs of tied pieces with a side among the notes written anew: a
// piece that goes on into a later one, and a piece whose earlier one kept
// its notation.
MidiTieList CollectRenotatedTies(const std::vector<RenotatedMeasure>& measures)
{
    std::set<const CMidiMeasure*> renotated;
    for (const RenotatedMeasure& measure : measures)
        renotated.insert(measure.pMidi);
    MidiTieList ties;
    for (const RenotatedMeasure& measure : measures) {
        for (CMidiNote* pNote : WrittenNotesOf(*measure.pMidi)) {
            CMidiNote* pNext = pNote->GetNextPiece();
            if (pNext != nullptr && pNext->GetPrevPiece() == pNote)
                ties.emplace_back(pNote, pNext);
            CMidiNote* pPrevious = pNote->GetPrevPiece();
            if (pPrevious != nullptr && pPrevious->GetNextPiece() == pNote && renotated.count(pPrevious->GetMeasure()) == 0)
                ties.emplace_back(pPrevious, pNote);
        }
    }
    return ties;
}

// One staff's measures, inside the open step.
void RenotateStaffMeasures(CStaff* pStaff, std::vector<RenotatedMeasure>& measures, COperationManager* pManager)
{
    // The notation as it was, for what the new one takes over.
    std::vector<CMeasure*> scores;
    for (const RenotatedMeasure& measure : measures)
        scores.push_back(measure.pScore);
    CScoreClipboard scratch;
    const std::vector<CMeasure*> copies = CopyStaffMeasures(scratch, pStaff, scores);
    for (size_t i = 0; i < measures.size(); ++i)
        measures[i].pCopy = copies[i];

    // Each MIDI note lets its head go (undo links them again); one that is
    // written anew holds the head's copy instead, whose voice and marks it
    // keeps.
    std::set<const CMidiMeasure*> renotated;
    for (const RenotatedMeasure& measure : measures)
        renotated.insert(measure.pMidi);
    for (RenotatedMeasure& measure : measures) {
        for (CNoteBaseChunk* pHead : HeadsOfMeasure(*measure.pScore)) {
            CMidiNote* pNote = pHead->GetMidiNote();
            if (pNote == nullptr)
                continue;
            CNoteBaseChunk* pCopy = measure.pCopy != nullptr ? HeadInCopy(*pHead, *measure.pCopy) : nullptr;
            COpNoteMidiLink::Change(pManager, pHead, pNote, FALSE);
            if (pCopy != nullptr && renotated.count(pNote->GetMeasure()) != 0)
                pNote->SyncWithChunk(pCopy);
        }
    }
    // The tuplets first, whose undo gathers the events that come back
    // before them.
    std::vector<CTupletChunkData*> tuplets;
    for (const RenotatedMeasure& measure : measures) {
        for (const auto& pChunk : measure.pScore->GetChunks()) {
            const auto* pMarker = TagCast<CLongChunkEnd>(pChunk.get());
            auto* pTuplet = pMarker != nullptr ? TagCast<CTupletChunkData>(pMarker->GetSpanner()) : nullptr;
            if (pTuplet != nullptr && std::find(tuplets.begin(), tuplets.end(), pTuplet) == tuplets.end())
                tuplets.push_back(pTuplet);
        }
    }
    for (CTupletChunkData* pTuplet : tuplets)
        pTuplet->Delete(pManager, 0);
    for (RenotatedMeasure& measure : measures)
        measure.pScore->DeleteAllVerticalEvents(pManager);

    tagMidiMeasureFlags flags;
    flags.bytes[0] = 1;
    for (RenotatedMeasure& measure : measures) {
        const std::vector<CMidiNote*> notes = WrittenNotesOf(*measure.pMidi);
        for (CMidiNote* pNote : notes) {
            pNote->SetScoreNotes(nullptr, nullptr);
            // A note new in the MIDI views has no head to give it a voice.
            if (pNote->GetNoteChunk() == nullptr && pNote->GetVoice() < 0)
                pNote->SetVoice(FreeVoiceFor(*pNote, notes));
        }
        measure.pMidi->ScanVoices();
        ConvertMidiMeasureToScore(measure.pMidi, measure.pScore, pManager, flags);
    }

    // The notes go with their first new head; a note that made none holds
    // no head.
    for (RenotatedMeasure& measure : measures) {
        for (CMidiNote* pNote : WrittenNotesOf(*measure.pMidi)) {
            if (pNote->GetFirstScoreNote() != nullptr)
                COpNoteMidiLink::Change(pManager, pNote->GetFirstScoreNote(), pNote, TRUE);
            else
                pNote->SyncWith(nullptr);
        }
        if (measure.pCopy != nullptr)
            measure.pScore->TakeOverFromCopy(pManager, *measure.pCopy);
    }
    TieAcrossBarLines(pManager, CollectRenotatedTies(measures));
    for (RenotatedMeasure& measure : measures) {
        for (CMidiNote* pNote : WrittenNotesOf(*measure.pMidi))
            pNote->SetScoreNotes(nullptr, nullptr);
        measure.pMidi->Invalidate(FALSE);
        // A head of the copy that still holds a note would take it along
        // when the copy goes.
        for (CNoteBaseChunk* pHead : measure.pCopy != nullptr ? HeadsOfMeasure(*measure.pCopy) : std::vector<CNoteBaseChunk*>()) {
            if (CMidiNote* pNote = pHead->GetMidiNote())
                pNote->SyncWith(nullptr);
        }
    }
    if (CMidiTrack* pTrack = measures.front().pMidi->GetTrack())
        pTrack->UpdateEndOfTrack();
}

} // namespace

void RenotateMidiMeasures(const std::vector<CMidiMeasure*>& midiMeasures, COperationManager* pManager)
{
    // Staff by staff, in the order of the list.
    std::vector<CStaff*> staves;
    std::map<CStaff*, std::vector<RenotatedMeasure>> byStaff;
    for (CMidiMeasure* pMidi : midiMeasures) {
        CMeasure* pScore = pMidi != nullptr ? pMidi->GetScoreMeasure() : nullptr;
        CStaff* pStaff = pScore != nullptr ? pScore->GetStaff() : nullptr;
        if (pStaff == nullptr || pStaff->GetPart() == nullptr)
            continue;
        if (byStaff.count(pStaff) == 0)
            staves.push_back(pStaff);
        byStaff[pStaff].push_back({pMidi, pScore, nullptr});
    }
    // The notes are written through the manager's inserts.
    if (staves.empty() || pManager == nullptr)
        return;
    pManager->BeginOperation(0);
    DisableScoreMidiSync();
    for (CStaff* pStaff : staves)
        RenotateStaffMeasures(pStaff, byStaff[pStaff], pManager);
    EnableScoreMidiSync();
    // The spanners first: a tuplet's lengths are what the notes play.
    for (CStaff* pStaff : staves) {
        pStaff->RefreshSpanners();
        for (const RenotatedMeasure& measure : byStaff[pStaff])
            measure.pScore->ConvertToMidi(measure.pMidi);
    }
    pManager->EndOperation();
}

void RenotateMidiTrack(CMidiTrack* pTrack, COperationManager* pManager)
{
    if (pTrack == nullptr || pTrack->GetStaff() == nullptr)
        return;
    std::vector<CMidiMeasure*> measures;
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i)
        measures.push_back(pTrack->GetMeasureByIndex(i));
    RenotateMidiMeasures(measures, pManager);
}

void RenotateMidiPart(CMidiPart* pPart, COperationManager* pManager)
{
    if (pPart == nullptr || pPart->GetScorePart() == nullptr)
        return;
    for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
        RenotateMidiTrack(pPart->GetTrack(t), pManager);
}

} // namespace tv
