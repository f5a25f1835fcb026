/*
 * Turns beat units into lengths and carries out, for the chunks that hold a tempo, moves given as
 * a time and updates of the linked MIDI event. Nothing is kept between calls. A move goes through
 * the recorder handed in, while the MIDI update records nothing and reads the chunk, which must
 * hold its new values by then.
 */
#include "Score/TempoChange.h"

#include "MIDI/MidiSystem.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTempo.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace tv {

namespace {

// A beat unit from a file is one byte: no shift may reach the width of
// the value.
constexpr int MAX_SHIFT = 31;

} // namespace

int NoteValueFactor(int nType, int nDots)
{
    int nFactor = QUARTER_NOTE_FACTOR;
    // Type 1 shifts up by 3 to 0x20000, eight quarters; type 5 shifts down by 1 to 0x2000. Type 4
    // and anything below 1 keep the quarter.
    if (nType >= 1 && nType <= 3)
        nFactor = QUARTER_NOTE_FACTOR << (4 - nType);
    else if (nType > 4)
        nFactor = QUARTER_NOTE_FACTOR >> std::min(nType - 4, MAX_SHIFT);
    int nSum = nFactor;
    // Each dot adds half of what the one before it added: a dotted quarter is 0x4000 + 0x2000 =
    // 0x6000.
    for (int i = 1; i <= std::min(nDots, MAX_SHIFT); ++i)
        nSum += nFactor >> i;
    return nSum;
}

int ITempoChange::TimeOf(const CMeasureChunk& chunk)
{
    return chunk.GetTimePosition();
}

void ITempoChange::MoveChunkToTime(CMeasureChunk& chunk, COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    CMeasure* pMeasure = chunk.GetMeasure();
    if (pMeasure == nullptr)
        return;
    const CSystem* pSystem = pMeasure->GetSystem();
    // The chunk changes bars only within its own staff; if the target bar has no measure there, it
    // stays where it is.
    if (pSystem != nullptr && pSystem->GetMidiSystem() != nullptr && pSystem->GetMidiSystem() != pBar) {
        CSystem* pTarget = pBar != nullptr ? pBar->GetScoreSystem() : nullptr;
        CStaff* pStaff = pMeasure->GetStaff();
        CMeasure* pInBar = pTarget != nullptr && pStaff != nullptr ? pTarget->GetMeasure(pStaff->GetIndex()) : nullptr;
        if (pInBar == nullptr)
            return;
        chunk.ChangeMeasure(pRecorder, pInBar);
        pMeasure = pInBar;
    }
    int nPosition = pMeasure->TimeToPosition(static_cast<DWORD>(std::max(nTime, 0)));
    if (nPosition == chunk.GetPosition())
        return;
    int nProposed = nPosition;
    // A refused position is replaced by the one CanMoveTo proposes.
    if (!chunk.CanMoveTo(nPosition, &nProposed, 0))
        nPosition = nProposed;
    chunk.MoveTo(pRecorder, nPosition);
}

void ITempoChange::UpdateMidiTempo(const CMeasureChunk& chunk, int nTempo)
{
    // Only tempo events are linked with the tempo chunks.
    auto* pEvent = static_cast<CMidiTempo*>(chunk.GetSyncPartner());
    if (pEvent == nullptr)
        return;
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    if (pMeasure == nullptr) {
        pEvent->SetBpm(nTempo);
        return;
    }
    pEvent->SyncFromChunk();
    pMeasure->Invalidate(FALSE);
}

int ITempoChange::GetScoreTempo(const CMeasureChunk& chunk)
{
    const CScore* pScore = chunk.GetMeasure() != nullptr ? chunk.GetMeasure()->GetScore() : nullptr;
    return pScore != nullptr ? pScore->GetDefaultTempoValue() : FALLBACK_TEMPO;
}

} // namespace tv
