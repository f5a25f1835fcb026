/*
 * Copies rhythm from a notation staff to a tablature staff by pairing their chords. Run collects
 * both staves' chords measure by measure, lets Analyse pair them, and transfers the measures with
 * at most two unpaired tablature chords. The pairing is stored in the chords themselves as
 * pointers into the two lists, so these lists must not be resized once matching has begun. For
 * each paired note the voice is settled first, because that can put the note on another stem, and
 * only then do value, dots, beam and tuplets follow. The two id maps let later notes reuse the
 * beams and tuplets made for earlier ones.
 */
#include "Score/TabRhythmTransfer.h"

#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Staff.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <memory>

namespace tv {

namespace {

int PitchClassOfKey(int nKey)
{
    // The remainder of a negative key is negative in C++, so 12 is added before the second
    // remainder: -1 gives -1, then 11.
    return (nKey % 12 + 12) % 12;
}

int CountChordHeads(const CDurationChunk& chord)
{
    std::vector<CNoteBaseChunk*> heads;
    chord.CollectNoteHeads(heads);
    return static_cast<int>(heads.size());
}

} // namespace

BOOL TabRhythmTransfer::Run(CStaff* pTablature, CStaff* pNotation)
{
    if (pTablature == nullptr || pNotation == nullptr)
        return FALSE;
    // The lists are built once and kept, since the partner pointers set by Analyse refer to their
    // elements.
    if (!m_bBuilt) {
        m_pTablature = pTablature;
        m_pNotation = pNotation;
        const auto collect = [](const CStaff& staff, std::vector<std::vector<EventChord>>& lists) {
            lists.resize(static_cast<size_t>(staff.GetMeasureCount()));
            for (int i = 0; i < staff.GetMeasureCount(); ++i) {
                if (const CMeasure* pMeasure = staff.GetMeasure(i))
                    pMeasure->CollectChords(lists[static_cast<size_t>(i)]);
            }
        };
        collect(*pTablature, m_tabChords);
        collect(*pNotation, m_notationChords);
        m_bBuilt = TRUE;
    }
    if (!Analyse())
        return FALSE;
    for (size_t i = 0; i < m_tabChords.size(); ++i) {
        const std::vector<EventChord>& chords = m_tabChords[i];
        // Of 5 chords at least 3 must be paired. The size is cast to int first, so that a measure
        // with one chord compares against -1 instead of a huge unsigned number.
        const auto nPaired = std::count_if(chords.begin(), chords.end(),
                                           [](const EventChord& chord) { return chord.GetPartner() != nullptr; });
        if (nPaired >= static_cast<int>(chords.size()) - 2)
            TransferMeasure(static_cast<int>(i));
    }
    return TRUE;
}

BOOL TabRhythmTransfer::Analyse()
{
    std::vector<EventChord> none;
    int nAgreeing = 0;
    for (size_t i = 0; i < m_tabChords.size(); ++i) {
        // Tablature measures beyond the end of the notation staff are compared with an empty list.
        std::vector<EventChord>& notation = i < m_notationChords.size() ? m_notationChords[i] : none;
        if (MeasureAgrees(m_tabChords[i], notation))
            ++nAgreeing;
    }
    // Integer division still demands a true majority: 5 measures need 3 agreeing, and 4 measures
    // also need 3.
    return nAgreeing > static_cast<int>(m_tabChords.size()) / 2;
}

BOOL TabRhythmTransfer::MeasureAgrees(std::vector<EventChord>& a, std::vector<EventChord>& b)
{
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    int nMatched = 0;
    // The forward pass alone is enough when it leaves at most one chord of the shorter list
    // unmatched, such as 7 matches for n = 8.
    MatchPass(a, b, n, FALSE, nMatched);
    if (nMatched >= n - 1)
        return TRUE;
    // The backward pass adds to the same count and cannot count a chord twice, because ChordsMatch
    // refuses paired ones. With n = 8 both passes together need 6 matches. The n / 2 test matters
    // for n = 2, where n - 2 alone would accept no match at all.
    MatchPass(a, b, n, TRUE, nMatched);
    return nMatched >= n - 2 && nMatched >= n / 2;
}

void TabRhythmTransfer::MatchPass(std::vector<EventChord>& a, std::vector<EventChord>& b, int n, BOOL bBackward,
                                  int& nMatched)
{
    const int nSizeA = static_cast<int>(a.size());
    const int nSizeB = static_cast<int>(b.size());
    const int nStep = bBackward ? -1 : 1;
    int ia = bBackward ? nSizeA - 1 : 0;
    int ib = bBackward ? nSizeB - 1 : 0;
    BOOL bSkipped = FALSE;
    while (ia >= 0 && ia < nSizeA && ib >= 0 && ib < nSizeB && nMatched < n) {
        if (ChordsMatch(a[static_cast<size_t>(ia)], b[static_cast<size_t>(ib)])) {
            ia += nStep;
            ib += nStep;
            ++nMatched;
            continue;
        }
        // One skip is allowed per pass, and none between lists of equal size. With 5 chords
        // against 4 and a mismatch at index 2 of both, index 3 of the longer list is tried against
        // index 2 of the shorter; the next mismatch ends the pass.
        if (bSkipped || nSizeA == nSizeB)
            return;
        bSkipped = TRUE;
        if (nSizeA > nSizeB)
            ia += nStep;
        else
            ib += nStep;
    }
}

BOOL TabRhythmTransfer::ChordsMatch(EventChord& a, EventChord& b)
{
    // A paired chord never matches again, which keeps partners one to one and stops the backward
    // pass where it meets the forward one.
    if (a.GetPartner() != nullptr || b.GetPartner() != nullptr)
        return FALSE;
    const auto& groupsA = a.GetGroups();
    const auto& groupsB = b.GetGroups();
    const auto fewKeys = [](size_t nCount) { return nCount == 1 || nCount == 2; };
    BOOL bMatch = FALSE;
    // With a single key, front and back are the same group, so one key can match either key of a
    // two-key chord. Octaves don't count: keys 52 and 64 are both class 4.
    if (fewKeys(groupsA.size()) && fewKeys(groupsB.size())) {
        const int nLowA = PitchClassOfKey(groupsA.front().nKey);
        const int nHighA = PitchClassOfKey(groupsA.back().nKey);
        const int nLowB = PitchClassOfKey(groupsB.front().nKey);
        const int nHighB = PitchClassOfKey(groupsB.back().nKey);
        bMatch = nLowA == nLowB || nHighA == nHighB || nLowA == nHighB || nHighA == nLowB;
    }
    if (!bMatch && groupsA.size() == groupsB.size()) {
        int nDiffering = 0;
        for (size_t k = 0; k < groupsA.size(); ++k) {
            if (PitchClassOfKey(groupsA[k].nKey) != PitchClassOfKey(groupsB[k].nKey))
                ++nDiffering;
        }
        // The division rounds down: chords of 3 to 5 groups may differ in one group, chords of 6
        // in two, and smaller ones in none.
        bMatch = nDiffering <= static_cast<int>(groupsA.size()) / 3;
    }
    if (bMatch) {
        a.SetPartner(&b);
        b.SetPartner(&a);
    }
    return bMatch;
}

void TabRhythmTransfer::TransferMeasure(int nMeasure)
{
    if (nMeasure < 0 || nMeasure >= static_cast<int>(m_tabChords.size()))
        return;
    for (const EventChord& chord : m_tabChords[static_cast<size_t>(nMeasure)]) {
        const EventChord* pPartner = chord.GetPartner();
        if (pPartner == nullptr)
            continue;
        // Groups are paired by index, and those beyond the shorter chord's count keep their
        // rhythm. The first note stands for its group, so no group may be empty.
        const size_t nPairs = std::min(chord.GetGroups().size(), pPartner->GetGroups().size());
        for (size_t k = 0; k < nPairs; ++k)
            TransferNote(*chord.GetGroups()[k].notes.front(), *pPartner->GetGroups()[k].notes.front());
    }
}

void TabRhythmTransfer::TransferNote(CNoteBaseChunk& tab, const CNoteBaseChunk& notation)
{
    const CDurationChunk* pSource = notation.GetStem();
    if (pSource == nullptr || tab.GetStem() == nullptr)
        return;
    if (pSource->GetVoiceSlot() == 1 && tab.GetStem()->GetVoiceSlot() != 1)
        MoveToSecondVoice(tab, *pSource);
    // The stem is read again because MoveToSecondVoice may have replaced it. If the voices still
    // differ, nothing is copied, so a stem never takes the rhythm of the other voice.
    CDurationChunk* pTarget = tab.GetStem();
    if (pTarget == nullptr || pTarget->GetVoiceSlot() != pSource->GetVoiceSlot())
        return;
    pTarget->ChangeNoteValue(nullptr, pSource->GetNoteValue());
    pTarget->SetDots(nullptr, pSource->GetDots(), FALSE);
    // Several key groups of one chord can share a stem; the check for an existing beam keeps the
    // later ones from adding it again.
    if (pSource->GetBeam() != nullptr && pTarget->GetBeam() == nullptr) {
        if (CBeamChunkData* pBeam = MapBeam(*pSource->GetBeam()))
            pBeam->AddStem(pTarget);
    }
    for (int i = 0; i < pSource->GetTupletCount(); ++i)
        MapTuplet(*pSource->GetTuplet(i), *pTarget);
}

// Expects a note that has a stem, which TransferNote has checked.
void TabRhythmTransfer::MoveToSecondVoice(CNoteBaseChunk& tab, const CDurationChunk& source)
{
    CDurationChunk* pStem = tab.GetStem();
    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    if (pEvent == nullptr)
        return;
    CDurationChunk* pSecond = pEvent->GetVoiceChunk(1);
    // A lone fret number takes its whole stem along to the free slot, so no new stem is needed.
    if (pSecond == nullptr && CountChordHeads(*pStem) <= 1) {
        pStem->SetVoice(nullptr, 1);
        return;
    }
    if (pSecond == nullptr) {
        CObjectIdCounter* pCounter = m_pTablature->GetObjectIdCounter();
        if (pCounter == nullptr)
            return;
        auto pNew = std::make_unique<CTabulatureStemChunk>(pCounter->Next(), source.GetNoteValue());
        pNew->SetVoiceSlot(1);
        // The pointer owns the new stem until attaching has succeeded; on failure the stem is
        // destroyed and the note stays where it was.
        if (!pNew->AttachToVerticalEvent(pEvent))
            return;
        pSecond = pNew.release();
    }
    // A rest in the slot takes no fret numbers.
    if (!IsA<CTabulatureStemChunk>(pSecond))
        return;
    tab.ChangeStem(nullptr, pSecond);
    // When the last content has moved away, the old stem would remain as an empty chord, so it is
    // deleted.
    if (!pStem->HasContent())
        pStem->Delete(nullptr);
}

CBeamChunkData* TabRhythmTransfer::MapBeam(const CBeamChunkData& source)
{
    // The reference points into the map, so the new beam is stored under the source's id at once.
    // If creation gives null, the next stem of that beam tries again.
    CBeamChunkData*& pMapped = m_beams[source.GetObjectId()];
    if (pMapped == nullptr)
        pMapped = CBeamChunkData::CreateInStaff(nullptr, m_pTablature);
    return pMapped;
}

void TabRhythmTransfer::MapTuplet(const CTupletChunkData& source, CDurationChunk& target)
{
    CVerticalEventChunk* pEvent = target.GetVerticalEvent();
    CMeasure* pMeasure = target.GetMeasure();
    if (pEvent == nullptr || pMeasure == nullptr)
        return;
    const int x = pEvent->GetPosition();
    // The markers go one position either side of the event so that they enclose it, clamped to the
    // measure: an event at 0 gets 0 and 1.
    const int nBefore = std::max(x - 1, 0);
    const int nAfter = std::min(x + 1, MEASURE_POSITION_END);
    CTupletChunkData*& pMapped = m_tuplets[source.GetObjectId()];
    if (pMapped == nullptr) {
        pMapped = TagCast<CTupletChunkData>(
            CreateSpannerWithMarkers(nullptr, CTupletChunkData::TAG, pMeasure, nBefore, pMeasure, nAfter));
        if (pMapped == nullptr)
            return;
        pMapped->CopyPropertiesFrom(nullptr, source);
    } else {
        // Each further event widens the tuplet only if it lies outside the markers; one between
        // them moves neither.
        CLongChunkEnd* pBegin = pMapped->GetBeginMarker();
        CLongChunkEnd* pEnd = pMapped->GetEndMarker();
        if (pBegin != nullptr && pEvent->GetOrderKey() < pBegin->GetOrderKey())
            pBegin->MoveToMeasure(nullptr, pMeasure, nBefore);
        if (pEnd != nullptr && pEvent->GetOrderKey() > pEnd->GetOrderKey())
            pEnd->MoveToMeasure(nullptr, pMeasure, nAfter);
    }
    pMapped->RebuildViews();
}

} // namespace tv
