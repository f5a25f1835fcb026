// CMidiMeasure: the key signatures of its track and the lyrics of its bar.
#include "MIDI/MidiMeasure.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The bar's key event of the measure's track that lies in that bar.
CMidiMetaKeySignature* OwnBarKeySignature(const CMidiMeasure& measure)
{
    // Answers null when the measure lacks a bar or a track, so callers need no check of their own
    // before asking.
    const CMidiSystem* pBar = measure.GetBar();
    const CMidiTrack* pTrack = measure.GetTrack();
    if (pBar == nullptr || pTrack == nullptr)
        return nullptr;
    CMidiMetaKeySignature* pKey = pBar->GetKeySignature(pTrack->GetIndex());
    // The bar looks the key up by track index alone. Comparing the measure keeps a caller from
    // editing an event that lies elsewhere.
    return pKey != nullptr && pKey->GetMeasure() == &measure ? pKey : nullptr;
}

} // namespace

CMidiMetaKeySignature* CMidiMeasure::SetKeySignature(COperationManager* pManager, int nKey, int nMode)
{
    if (CMeasure* pScoreMeasure = GetScoreMeasure()) {
        const int nKind = nKey > 0 ? CKeySignatureChunk::KIND_SHARPS : nKey < 0 ? CKeySignatureChunk::KIND_FLATS : 0;
        // The score takes a count and a kind instead of a signed number: -3 becomes 3 with
        // KIND_FLATS, 2 becomes 2 with KIND_SHARPS, and 0 becomes 0 with kind 0.
        pScoreMeasure->SetKeySignature(pManager, std::abs(nKey), nKind, FALSE);
        // Fetched after the score change, so that the mode goes to the key event the bar holds
        // now. Without one the mode is not set and null is returned.
        CMidiMetaKeySignature* pKey = OwnBarKeySignature(*this);
        if (pKey != nullptr)
            pKey->ChangeMode(pManager, nMode);
        return pKey;
    }
    if (CMidiMetaKeySignature* pKey = OwnBarKeySignature(*this)) {
        pKey->ChangeKey(pManager, nKey, nMode);
        return pKey;
    }
    CMidiMetaKeySignature::Insert(pManager, this, 0, nKey, nMode);
    return nullptr;
}

void CMidiMeasure::SetBarKeySignature(int nKey, int nMode)
{
    if (m_pBar != nullptr && m_pTrack != nullptr && m_pTrack->GetPart() != nullptr)
        m_pBar->SetKeySignature(m_pTrack->GetIndex(), nKey, nMode);
}

void CMidiMeasure::RemoveBarKeySignature()
{
    if (m_pBar != nullptr && m_pTrack != nullptr && m_pTrack->GetPart() != nullptr)
        m_pBar->RemoveKeySignature(m_pTrack->GetIndex());
}

std::vector<std::vector<CMidiLyricItem>> CMidiMeasure::CollectLyrics() const
{
    std::vector<std::vector<CMidiLyricItem>> groups;
    const int nLength = GetLength();
    if (const CMeasure* pScoreMeasure = GetScoreMeasure()) {
        for (const CVerticalEventChunk* pEvent = pScoreMeasure->FindNextEventChunk(nullptr); pEvent != nullptr;
             pEvent = pScoreMeasure->FindNextEventChunk(pEvent)) {
            const int nStart = ScoreUnitsToTicks(pEvent->GetTime());
            if (nStart >= nLength)
                continue;
            // A duration running over the bar's end is cut there: start 1800 and duration 480 in a
            // bar of 1920 ticks leave 120. An event whose ticks round down to nothing is skipped
            // below.
            const int nDuration = std::min(ScoreUnitsToTicks(pEvent->GetLongestDuration(FALSE)), nLength - nStart);
            if (nDuration <= 0 || pEvent->GetLyricCount() == 0)
                continue;
            std::vector<CMidiLyricItem> group;
            // The verses of one vertical event share its start and duration and differ only in
            // their syllable.
            for (int nLine = 0; nLine < pEvent->GetLyricCount(); ++nLine)
                group.push_back({pEvent->GetLyric(nLine), nStart, nDuration});
            groups.push_back(std::move(group));
        }
        return groups;
    }
    for (const auto& pEvent : m_events) {
        const auto* pLyric = EventCast<CMidiLyricText>(pEvent.get());
        // Reached only without a score measure. Each group then holds one syllable, and an event
        // at or after the bar's end is left out.
        if (pLyric != nullptr && pLyric->GetPlayedOffset() < nLength)
            groups.push_back({pLyric->GetSyllable()});
    }
    return groups;
}

} // namespace tv
