// A measure's timing: its length, the time of each event, rhythm checks and
// the conversion between times and positions.

#include "Score/Measure.h"

#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/RestChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <optional>

namespace tv {

namespace {

// Signed so that it can bound the int voice loops; the per-voice arrays clocks and ends both have
// this size.
constexpr int VOICES = CVerticalEventChunk::VOICE_SLOTS;
// A voice may miss the expected length by this much without an error.
constexpr LONGLONG RHYTHM_TOLERANCE = 50;

// A breve, whole or half rest.
BOOL IsLongRest(const CDurationChunk* pChunk)
{
    const auto* pRest = TagCast<CRestChunk>(pChunk);
    return pRest != nullptr && pRest->IsLongRest();
}

BOOL IsWholeRest(const CDurationChunk* pChunk)
{
    return IsA<CRestChunk>(pChunk) && pChunk->GetNoteValue() == CDurationChunk::NOTE_VALUE_WHOLE;
}

} // namespace

DWORD CMeasure::GetLength() const
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    return pTimeSignature != nullptr ? static_cast<DWORD>(pTimeSignature->GetBarLength()) : WHOLE_NOTE_DURATION;
}

// The order matters. Offsets are cleared first because PlaceGraceEvents takes a nonzero offset to
// mean that an event has already made room for grace notes. Ordinary events are timed before grace
// events, which are placed relative to them, and m_dwContentEnd must be fresh before CheckRhythm
// compares it across the system.
void CMeasure::UpdateTimePositions()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ClearTimeOffsets();
    m_dwContentEnd = TimeOrdinaryEvents(events);
    TimeGraceEvents(events);
    UpdateRhythmError();
    if (m_pSystem != nullptr)
        m_pSystem->UpdateDuration();
}

// Runs one clock per voice, holding the time at which that voice is next free. An event starts at
// the latest clock among its own voices, and those clocks then move on. With a half and a quarter
// together at 0, a next event in the quarter's voice alone starts after one quarter. Returns the
// latest clock, or 0 without ordinary events.
DWORD CMeasure::TimeOrdinaryEvents(const std::vector<CVerticalEventChunk*>& events)
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    const DWORD dwCap = pTimeSignature != nullptr ? static_cast<DWORD>(pTimeSignature->GetBarLength()) : INT_MAX;
    std::array<DWORD, VOICES> clocks{};
    const CVerticalEventChunk* pAnchor = nullptr;
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->IsGrace())
            continue;
        DWORD dwTime = 0;
        for (int i = 0; i < VOICES; ++i) {
            if (pEvent->GetVoiceChunk(i) != nullptr)
                dwTime = std::max(dwTime, clocks[static_cast<size_t>(i)]);
        }
        // An event that would start with or before the last timed event
        // starts no earlier than the first of that event's voices ends.
        if (pAnchor != nullptr && dwTime <= pAnchor->GetTime()) {
            // Covers a voice that enters late, whose clock is still 0. After a quarter in voice 0
            // at time 0, a note in voice 1 alone gets dwTime 0 and is moved to the quarter's end;
            // otherwise both events would start together.
            std::optional<DWORD> earliestEnd;
            for (int i = 0; i < VOICES; ++i) {
                if (const CDurationChunk* pChunk = pAnchor->GetVoiceChunk(i)) {
                    const DWORD dwEnd = pAnchor->GetTime() + pChunk->GetDuration(TRUE);
                    earliestEnd = earliestEnd ? std::min(*earliestEnd, dwEnd) : dwEnd;
                }
            }
            if (earliestEnd)
                dwTime = std::max(dwTime, *earliestEnd);
        }
        BOOL bTimed = FALSE;
        // An event made up of long rests takes the clock of its highest voice instead of dwTime,
        // so the anchor does not push it later. Any other chunk in the event makes dwTime apply.
        int nLastLongRest = -1;
        for (int i = 0; i < VOICES; ++i) {
            if (const CDurationChunk* pChunk = pEvent->GetVoiceChunk(i)) {
                if (IsLongRest(pChunk))
                    nLastLongRest = i;
                else
                    bTimed = TRUE;
            }
        }
        if (bTimed || nLastLongRest < 0)
            pEvent->SetTime(dwTime);
        else
            pEvent->SetTime(clocks[static_cast<size_t>(nLastLongRest)]);
        for (int i = 0; i < VOICES; ++i) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(i);
            if (pChunk == nullptr)
                continue;
            // A reference, so both branches below write back into clocks. In a bar of three
            // quarters a whole rest adds three quarters, not four, because dwCap is the bar
            // length.
            DWORD& dwClock = clocks[static_cast<size_t>(i)];
            // A long rest fills its voice from where the voice stands, at
            // most for one measure.
            if (IsLongRest(pChunk))
                dwClock += std::min(pChunk->GetDuration(TRUE), dwCap);
            else
                dwClock = dwTime + pChunk->GetDuration(TRUE);
        }
        // Long rests do not become the anchor, so a note that follows a whole rest in another
        // voice can still start at the same time as the rest.
        if (bTimed)
            pAnchor = pEvent;
    }
    return *std::max_element(clocks.begin(), clocks.end());
}

// Every grace event is marked unplaced before the second pass, because that mark is how members
// already placed with their beamed group are told apart.
void CMeasure::TimeGraceEvents(const std::vector<CVerticalEventChunk*>& events)
{
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->IsGrace())
            pEvent->SetTime(CVerticalEventChunk::NOT_PLACED);
    }
    for (CVerticalEventChunk* pEvent : events) {
        if (!pEvent->IsGrace())
            continue;
        if (pEvent->GetGraceKind() == CVerticalEventChunk::graceAcciaccatura) {
            const CVerticalEventChunk* pNext = FindNextVerticalEvent(pEvent);
            // An acciaccatura takes its time from before the next event, which stays put: with
            // that event at 1000 and a grace length of 100 it starts at 900. A next event already
            // shifted by other grace notes is ruled out by the zero-offset test.
            const DWORD dwDuration = pEvent->GetLongestDuration(FALSE);
            // A grace note that would start before the measure is placed
            // like an appoggiatura instead.
            if (pNext != nullptr && pNext->GetTimeOffset() == 0 && pNext->GetTime() != 0
                && pNext->GetTime() >= dwDuration)
                pEvent->SetTime(pNext->GetTime() - dwDuration);
            if (pEvent->GetTime() != CVerticalEventChunk::NOT_PLACED)
                continue;
        }
        PlaceGraceEvents(pEvent);
    }
}

// The measure's own flag is written first and the system-wide flags after it, so that the plain
// result cannot wipe out a miss of the system's length.
void CMeasure::UpdateRhythmError()
{
    BOOL bSystemWide = FALSE;
    m_bRhythmError = CheckRhythm(bSystemWide) ? 1 : 0;
    if (bSystemWide && m_pSystem != nullptr) {
        for (int i = 0; i < m_pSystem->GetMeasureCount(); ++i) {
            if (CMeasure* pMeasure = m_pSystem->GetMeasure(i))
                pMeasure->m_bRhythmError = 1;
        }
    }
}

// Places grace events at the time of the next event and moves that event later by the time they
// take. Two grace events of length 100 before an event at 1000 start at 1000 and 1100, and the
// event goes to 1200 with an offset of 200. Its time less its offset still gives 1000. The events
// after it keep their times.
void CMeasure::PlaceGraceEvents(CVerticalEventChunk* pGrace)
{
    // A later member of a beamed group was placed with the group's first.
    const CDurationChunk* pFirst = pGrace->GetVoiceChunk(0);
    if (pFirst == nullptr || pGrace->GetTime() != CVerticalEventChunk::NOT_PLACED)
        return;
    // The group: the grace event and the grace events its beam goes on to
    // in this measure.
    std::vector<CVerticalEventChunk*> group{pGrace};
    if (const CBeamChunkData* pBeam = pFirst->GetBeam()) {
        for (const CDurationChunk* pStem = pBeam->GetNextStem(pFirst); pStem != nullptr;
             pStem = pBeam->GetNextStem(pStem)) {
            CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
            if (pEvent == nullptr || pEvent->GetMeasure() != this || pEvent->GetGraceKind() == 0)
                break;
            // Two stems in a row can belong to one event, which must fill only one place in the
            // group.
            if (pEvent != group.back())
                group.push_back(pEvent);
        }
    }
    CVerticalEventChunk* pNext = FindNextVerticalEvent(group.back());
    // An event gives way only once: when its offset is already set, a further group before it
    // stays NOT_PLACED.
    if (pNext == nullptr || pNext->GetTimeOffset() != 0)
        return;
    const DWORD dwDuration = pGrace->GetLongestDuration(FALSE);
    DWORD dwTime = pNext->GetTime();
    for (CVerticalEventChunk* pEvent : group) {
        pEvent->SetTime(dwTime);
        dwTime += dwDuration;
    }
    const DWORD dwTaken = dwDuration * static_cast<DWORD>(group.size());
    pNext->SetTimeOffset(pNext->GetTimeOffset() + dwTaken);
    pNext->SetTime(pNext->GetTime() + dwTaken);
}

// Walks the events once to find where each voice ends, then compares the ends with the expected
// length. The return value is this measure's own error; bSystemWide reports a miss of the longest
// measure in the system, which concerns all of its measures. An early TRUE leaves bSystemWide
// FALSE.
BOOL CMeasure::CheckRhythm(BOOL& bSystemWide) const
{
    bSystemWide = FALSE;
    if (m_pStaff == nullptr || m_pStaff->GetKind() != CStaff::kindNormal || m_pSystem == nullptr || m_bRepeatLast
        || m_pSystem->GetMultiRest() != 0)
        return FALSE;
    const CTimeSignatureChunk* pTimeSignature = m_pSystem->GetTimeSignature();
    const BOOL bAgainstTimeSignature =
        m_pSystem->GetLayoutParam(CSystem::paramLockToTimeSignature) != 0 && pTimeSignature != nullptr;
    LONGLONG nExpected = 0;
    // A flagged measure above flags this one too; its voices are still
    // measured, so that a miss of the system's length is reported however
    // the flags above came to be set.
    BOOL bFlaggedAbove = FALSE;
    if (bAgainstTimeSignature) {
        nExpected = pTimeSignature->GetBarLength();
    } else {
        const int nOwnSlot = m_pSystem->IndexOfMeasure(this);
        for (int i = 0; i < m_pSystem->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = m_pSystem->GetMeasure(i);
            if (pMeasure == nullptr)
                continue;
            if (i < nOwnSlot && pMeasure->m_bRhythmError)
                bFlaggedAbove = TRUE;
            nExpected = std::max<LONGLONG>(nExpected, pMeasure->m_dwContentEnd);
        }
    }

    std::array<std::optional<LONGLONG>, VOICES> ends;
    int nEvents = 0;
    BOOL bWholeRest = FALSE;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr || pEvent->IsGrace())
            continue;
        ++nEvents;
        // The shift made for grace notes is taken out again, so that they do not open a gap in the
        // voice.
        const LONGLONG nStart = static_cast<LONGLONG>(pEvent->GetTime()) - pEvent->GetTimeOffset();
        for (int i = 0; i < VOICES; ++i) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(i);
            if (pVoice == nullptr)
                continue;
            std::optional<LONGLONG>& end = ends[static_cast<size_t>(i)];
            const LONGLONG nDuration = pVoice->GetDuration(TRUE);
            if (!end && IsWholeRest(pVoice)) {
                end = nDuration;
                bWholeRest = TRUE;
            } else if (IsLongRest(pVoice)) {
                end = nDuration + std::max<LONGLONG>(end.value_or(0), 0);
            } else if (i == 0 && IsA<CRestChunk>(pVoice) && pEvent->CountVoices(FALSE) == 1
                       && std::all_of(ends.begin() + 1, ends.end(),
                                      [&](const std::optional<LONGLONG>& other) { return !other || other == ends[0]; })) {
                // A lone rest in voice 0 stands for every voice.
                end = nStart + nDuration;
                for (auto it = ends.begin() + 1; it != ends.end(); ++it) {
                    if (*it)
                        *it = end;
                }
            } else {
                // A voice must go on exactly where it ended, so a gap or an overlap is an error at
                // once. Its first chunk has no end to meet and may come late.
                if (end && *end != nStart)
                    return TRUE;
                end = nStart + nDuration;
            }
        }
    }
    // A single event with a whole rest fits a bar of whatever length, so its nominal duration is
    // not compared.
    if (nEvents == 1 && bWholeRest)
        return bFlaggedAbove;
    for (const std::optional<LONGLONG>& end : ends) {
        // With 2000 expected, an end of 1950 passes and 1949 does not. Voices without chunks have
        // no end and are skipped.
        if (!end || std::llabs(*end - nExpected) <= RHYTHM_TOLERANCE)
            continue;
        if (bAgainstTimeSignature)
            return TRUE;
        bSystemWide = TRUE;
    }
    return bFlaggedAbove;
}

// Interpolates between the events around dwTime, with the measure's start and end standing in
// where there is none. The forward pass finds the last event at or before the time, the backward
// pass the first at or after it; both expect times to ascend. With events at time 0, position 4000
// and time 100, position 8000, time 25 gives 5000.
int CMeasure::TimeToPosition(DWORD dwTime) const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    LONGLONG x1 = 0;
    LONGLONG t1 = 0;
    for (const CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetTime() > dwTime)
            break;
        x1 = pEvent->GetPosition();
        t1 = pEvent->GetTime();
    }
    LONGLONG x2 = MEASURE_POSITION_END;
    LONGLONG t2 = GetLength();
    for (auto it = events.rbegin(); it != events.rend() && (*it)->GetTime() >= dwTime; ++it) {
        x2 = (*it)->GetPosition();
        t2 = (*it)->GetTime();
    }
    if (x1 == x2)
        return static_cast<int>(x1);
    // Several events can share the time. The middle between the first and the last of them is
    // taken, which also avoids dividing by zero.
    if (t2 - t1 < 1)
        return static_cast<int>((x1 + x2) / 2);
    return static_cast<int>(x1 + static_cast<int>((static_cast<LONGLONG>(dwTime) - t1) / static_cast<double>(t2 - t1)
                                                  * static_cast<double>(x2 - x1)));
}

// An event at exactly dwTime counts as the next one, and the formula then yields its position.
// Unlike TimeToPosition, this visits all chunks and interpolates in integers.
int CMeasure::TimeToPositionByEvents(DWORD dwTime) const
{
    LONGLONG xp = 0;
    LONGLONG tp = 0;
    LONGLONG xn = MEASURE_POSITION_END;
    LONGLONG tn = GetLength();
    BOOL bNextFound = FALSE;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        if (pEvent == nullptr)
            continue;
        if (pEvent->GetTime() < dwTime) {
            xp = pEvent->GetPosition();
            tp = pEvent->GetTime();
        } else if (!bNextFound) {
            xn = pEvent->GetPosition();
            tn = pEvent->GetTime();
            bNextFound = TRUE;
        }
    }
    // There is no span to divide by. Time 0 with an event at 0 ends here, for example, and gives
    // 0.
    if (tp == tn)
        return 0;
    return static_cast<int>(std::max<LONGLONG>(0, (static_cast<LONGLONG>(dwTime) - tp) * (xn - xp) / (tn - tp) + xp));
}

int CMeasure::TimeToPositionLinear(DWORD dwTime) const
{
    const LONGLONG nLength = GetLength();
    if (nLength <= 0)
        return 0;
    return static_cast<int>(static_cast<LONGLONG>(dwTime) * MEASURE_POSITION_END / nLength);
}

// Reverses TimeToPositionLinear, not the conversions that follow the events. The division drops
// its remainder, so a round trip can lose a little.
DWORD CMeasure::PositionToTime(int nPosition) const
{
    return static_cast<DWORD>(static_cast<LONGLONG>(nPosition) * GetLength() / MEASURE_POSITION_END);
}

// A second event of whatever kind, or a second voice in the one event, gives null.
CDurationChunk* CMeasure::GetWholeMeasureRest() const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    if (events.size() != 1 || events.front()->CountVoices(FALSE) != 1)
        return nullptr;
    CDurationChunk* pVoice = events.front()->GetNextVoiceChunk(nullptr);
    return IsWholeRest(pVoice) ? pVoice : nullptr;
}

} // namespace tv
