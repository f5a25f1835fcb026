/*
 * Turns the time-ordered events of one MIDI voice into notes, rests, tuplets and lyrics of a score
 * measure. NotateMidiVoice drops notes too short to write, collects the time points of the rest,
 * then walks the events with a cursor, filling gaps with rests and sending each note to a pending
 * tuplet group or straight to NotateMidiNote. Note and rest spans pass through pairs of mutually
 * recursive functions that cut at time points and beat lines until the pieces are plain. Time
 * points must be collected before a span is placed, and lyrics come last because they attach to
 * vertical events found in the measure.
 */
#include "MIDI/MidiVoiceNotation.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tv {

namespace {

// Length units of a whole note, and the shortest value written (a 128th).
constexpr int NOTATION_WHOLE = 512;
constexpr int NOTATION_SHORTEST = 4;
constexpr int NOTATION_QUARTER = 128;

// The longest plain length at the top of a length that is not plain: its
// highest set bit with the set bits right below it.
int PlainPrefixOf(int nLength)
{
    // Starts at the highest set bit and walks down while bits stay set: 832 (512 + 256 + 64) gives
    // 768, and 640 (512 + 128) gives 512.
    int nBit = std::bit_floor(static_cast<unsigned>(nLength));
    int nPrefix = nBit;
    while ((nBit >>= 1) != 0 && (nLength & nBit) != 0)
        nPrefix |= nBit;
    return nPrefix;
}

// The pieces of [start, start + length) that one beat split gives, in
// order, each handed to write (empty ones left out): within one beat the
// span itself; over one beat line its two sides; over more the parts
// before the first and after the last line and the whole beats between.
// Whole beats that no value holds (five quarters) give the longest plain
// value first, so that halving the beat cannot go on forever.
template <typename Write>
void CutAtBeatLines(int nStart, int nLength, int nBeat, Write write)
{
    // A beat of zero writes nothing, which also puts an end to the halving that the callers do.
    if (nBeat <= 0 || nLength <= 0)
        return;
    auto piece = [&write](int nFrom, int nTo) {
        if (nTo > nFrom)
            write(nFrom, nTo - nFrom);
    };
    const int nEnd = nStart + nLength;
    const int nFirstLine = nStart & ~(nBeat - 1);
    const int nLastLine = nEnd & ~(nBeat - 1);
    if (nFirstLine == nLastLine) {
        piece(nStart, nEnd);
    } else if (nFirstLine == nStart && nLastLine == nEnd && !IsPlainLength(nLength)) {
        const int nPrefix = PlainPrefixOf(nLength);
        piece(nStart, nStart + nPrefix);
        piece(nStart + nPrefix, nEnd);
    } else if (nLastLine == nFirstLine + nBeat) {
        piece(nStart, nLastLine);
        piece(nLastLine, nEnd);
    } else {
        // A span from 64 to 384 with a beat of 128 gives 64 up to the first line and 256 of whole
        // beats; the part after the last line is empty and left out.
        const int nNextLine = RoundUpToBeat(nStart, nBeat);
        piece(nStart, nNextLine);
        piece(nNextLine, nLastLine);
        piece(nLastLine, nEnd);
    }
}

// The vertical event of the measure at the time or the first after it.
CVerticalEventChunk* FirstEventFrom(const CMeasure& measure, DWORD dwTime)
{
    CVerticalEventChunk* pFound = nullptr;
    // The scan does not rely on the chunks being in time order. Of events at the same time the
    // first in chunk order is kept, because the comparison is strict.
    for (const auto& pChunk : measure.GetChunks()) {
        auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        if (pEvent != nullptr && pEvent->GetTime() >= dwTime && (pFound == nullptr || pEvent->GetTime() < pFound->GetTime()))
            pFound = pEvent;
    }
    return pFound;
}

CVerticalEventChunk* EventBefore(const CMeasure& measure, const CVerticalEventChunk* pEvent)
{
    CVerticalEventChunk* pFound = nullptr;
    for (const auto& pChunk : measure.GetChunks()) {
        auto* pOther = TagCast<CVerticalEventChunk>(pChunk.get());
        if (pOther != nullptr && pOther->GetTime() < pEvent->GetTime()
            && (pFound == nullptr || pOther->GetTime() > pFound->GetTime()))
            pFound = pOther;
    }
    return pFound;
}

} // namespace

BOOL IsPlainLength(int nLength)
{
    if (nLength <= 0)
        return FALSE;
    // Shifting out the trailing zeros leaves an odd number, and that is one run of ones just when
    // adding one gives a power of two: 96 becomes 3 and passes with 4, 160 becomes 5 and fails
    // with 6.
    const auto nRun = static_cast<unsigned>(nLength) >> std::countr_zero(static_cast<unsigned>(nLength));
    return std::has_single_bit(nRun + 1);
}

int RoundUpToBeat(int nPosition, int nBeat)
{
    // A position already on a line must return here, as the sum below would carry it a whole beat
    // further.
    if (nBeat <= 0 || nPosition % nBeat == 0)
        return nPosition;
    return (nPosition + nBeat) & ~(nBeat - 1);
}

BOOL IsTupletNote(tagMidiTupletFit& fit, int nDivision, int nDuration)
{
    if (nDivision <= 0 || nDuration <= 0)
        return FALSE;
    // Both tests multiply before they take the remainder, so no fraction is lost; 64 bits keep the
    // products from overflowing. At 480 ticks a quarter, 240 ticks are exactly 64 units and so no
    // tuplet, while 160 ticks give no whole number.
    const long long nUnits = static_cast<long long>(nDuration) * NOTATION_QUARTER;
    if (nUnits % nDivision == 0)
        return FALSE;
    // The first ratio that fits wins, so the order of the table decides between several. With the
    // counts (2, 3), 160 ticks at 480 a quarter scale to 240 ticks, or 64 units: an eighth in a
    // triplet.
    for (const TupletCounts& counts : GetTupletDetectionRatios()) {
        const long long nScaled = static_cast<long long>(nDuration) * counts.second;
        if (nScaled % counts.first != 0)
            continue;
        const long long nScaledUnits = nScaled / counts.first * NOTATION_QUARTER;
        if (nScaledUnits % nDivision != 0)
            continue;
        const auto nValue = static_cast<int>(nScaledUnits / nDivision);
        if (nValue >= NOTATION_SHORTEST && nValue <= 2 * NOTATION_WHOLE && IsPlainLength(nValue)) {
            fit = tagMidiTupletFit{counts, nValue};
            return TRUE;
        }
    }
    return FALSE;
}

CMidiVoiceNotation::CMidiVoiceNotation(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, COperationManager* pManager,
                                       int nTransposition)
    : m_pMidiMeasure(pMidiMeasure), m_pMeasure(pMeasure), m_pManager(pManager), m_nTransposition(nTransposition)
{
    // The measure itself must not be null. Without a track or MIDI the default division holds, and
    // without a bar the meter is taken as four quarters; the denominator is kept at one or more
    // because the beat is found by dividing by it.
    const CMidiTrack* pTrack = pMidiMeasure->GetTrack();
    const CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    m_nDivision = pMidi != nullptr ? pMidi->GetDivision() : CMidi::DEFAULT_DIVISION;
    const CMidiSystem* pBar = pMidiMeasure->GetBar();
    m_nDenominator = pBar != nullptr ? std::max(pBar->GetDenominator(), 1) : 4;
    m_nBarTicks = pBar != nullptr ? pBar->GetBarLength() : m_nDivision * 4;
}

// Positions share the unit of lengths in every meter, so that spans add
// and compare with time points without scaling.
int CMidiVoiceNotation::ToUnits(int nTicks) const
{
    // The result is truncated, so a span's length has to be the difference of its two converted
    // ends. At 480 ticks a quarter, 160 to 320 is 42 to 85, a length of 43, where converting the
    // 160 ticks alone would give 42 and leave a gap.
    return static_cast<int>(static_cast<long long>(nTicks) * NOTATION_QUARTER / m_nDivision);
}

double CMidiVoiceNotation::FractionOf(int nPosition) const
{
    // The bar length stays a floating-point number here, so a bar that is no whole number of units
    // still gives exact proportions. In 3/4 the bar is 384 units and position 128 is one third.
    const double dBarUnits = static_cast<double>(m_nBarTicks) * NOTATION_QUARTER / m_nDivision;
    return dBarUnits > 0 ? nPosition / dBarUnits : 0.0;
}

void CMidiVoiceNotation::CollectTimePoints(const std::vector<CMidiTrackEvent*>& events)
{
    m_timePoints.clear();
    // Only neighbouring duplicates are skipped, which is enough for events in time order; -1 lets
    // a point at tick 0 through. Two close ticks may still give the same unit, which
    // CutAtTimePoints tolerates.
    int nLastTick = -1;
    for (const CMidiTrackEvent* pEvent : events) {
        const bool bPoint = EventCast<CMidiNote>(pEvent) != nullptr || CMidiDurationEndEvent::Matches(*pEvent)
                            || EventCast<CMidiLyricText>(pEvent) != nullptr;
        const int nTick = pEvent->GetWrittenOffset();
        if (!bPoint || nTick == nLastTick)
            continue;
        m_timePoints.push_back(ToUnits(nTick));
        nLastTick = nTick;
    }
}

void CMidiVoiceNotation::NotateMidiVoice(const std::vector<CMidiTrackEvent*>& voiceEvents, int nVoice)
{
    // A note shorter than any value is left out with its note-off: its time
    // goes to the rests around it.
    auto isTooShort = [this](const CMidiTrackEvent* pEvent) {
        const CMidiTrackEvent* pStart = pEvent;
        // A note-off is judged by the note it ends, so that both stay or both go; one without a
        // start event is kept.
        if (CMidiDurationEndEvent::Matches(*pEvent))
            pStart = static_cast<const CMidiDurationEndEvent*>(pEvent)->GetStartEvent();
        const auto* pNote = pStart != nullptr ? EventCast<CMidiNote>(pStart) : nullptr;
        if (pNote == nullptr)
            return false;
        const int nOnset = pNote->GetWrittenOffset();
        // At 480 ticks a quarter, a note of 15 ticks at the bar's start is 4 units and stays, one
        // of 14 ticks is 3 and goes.
        return ToUnits(nOnset + pNote->GetWrittenDuration()) - ToUnits(nOnset) < NOTATION_SHORTEST;
    };
    std::vector<CMidiTrackEvent*> events;
    for (CMidiTrackEvent* pEvent : voiceEvents) {
        if (!isTooShort(pEvent))
            events.push_back(pEvent);
        else if (CMidiNote* pNote = EventCast<CMidiNote>(pEvent))
            pNote->SetScoreNotes(nullptr, nullptr);
    }
    // Taken from the filtered list, so that the notes left out do not cut the spans around them.
    CollectTimePoints(events);
    int nCursor = 0;
    int nLastEnd = 0;
    bool bHadNote = false;
    std::vector<TupletMember> collected;
    std::vector<std::pair<double, CString>> lyrics;
    // Notes of a tuplet group that never became full are written as ordinary notes, split and tied
    // as their length needs.
    auto writeCollectedAlone = [&] {
        for (const TupletMember& member : collected)
            NotateMidiNote(member.pNote);
        collected.clear();
    };
    for (CMidiTrackEvent* pEvent : events) {
        if (CMidiNote* pNote = EventCast<CMidiNote>(pEvent)) {
            bHadNote = true;
            const int nOnset = pNote->GetWrittenOffset();
            // Rests start from a beat of a whole note in every meter, unlike notes, which start
            // from the meter's own beat.
            if (nCursor < nOnset)
                PlaceRestSpan(ToUnits(nCursor), ToUnits(nOnset) - ToUnits(nCursor), NOTATION_WHOLE, nVoice);
            tagMidiTupletFit fit;
            if (IsTupletNote(fit, m_nDivision, pNote->GetWrittenDuration())) {
                // A group holds notes of one ratio and one value. A note with another fit, a note
                // that is no tuplet member or the end of the voice breaks it up, and the group
                // must be flushed before the new note is added.
                if (!collected.empty() && !(collected.front().fit == fit))
                    writeCollectedAlone();
                collected.push_back({pNote, fit});
                // The second count is the number of notes the bracket holds, so a (2, 3) group is
                // written at its third note.
                if (static_cast<int>(collected.size()) == fit.counts.second) {
                    NotateTuplet(collected);
                    collected.clear();
                }
            } else {
                writeCollectedAlone();
                NotateMidiNote(pNote);
            }
            // A piece held on into the next bar ends with this one.
            nCursor = nOnset + pNote->GetWrittenDuration();
            nLastEnd = nCursor;
        } else if (CMidiDurationEndEvent::Matches(*pEvent)) {
            // The maximum keeps a note-off from pulling the cursor back before the end of the last
            // note.
            nCursor = std::max(pEvent->GetWrittenOffset(), nLastEnd);
        } else if (const auto* pLyric = EventCast<CMidiLyricText>(pEvent)) {
            const double dFraction = m_nBarTicks > 0 ? static_cast<double>(pEvent->GetWrittenOffset()) / m_nBarTicks : 0.0;
            // The upper bound keeps the list sorted and leaves lyrics at the same time in the
            // order they came.
            const auto at = std::upper_bound(lyrics.begin(), lyrics.end(), dFraction,
                                             [](double d, const auto& entry) { return d < entry.first; });
            lyrics.insert(at, {dFraction, pLyric->GetText()});
        }
    }
    writeCollectedAlone();
    // A lyric also makes a time point, so nothing is lost by returning before WriteLyrics.
    if (!bHadNote && m_timePoints.empty()) {
        m_pMeasure->InsertRest(m_pManager, 0.5, NOTATION_WHOLE, 0);
        return;
    }
    // Measured from the last note's end and not from the cursor: a bar with just a note-off or a
    // lyric is filled with rests from its start.
    if (nLastEnd < m_nBarTicks)
        PlaceRestSpan(ToUnits(nLastEnd), ToUnits(m_nBarTicks) - ToUnits(nLastEnd), NOTATION_WHOLE, nVoice);
    WriteLyrics(lyrics);
}

void CMidiVoiceNotation::WriteLyrics(const std::vector<std::pair<double, CString>>& lyrics)
{
    for (const auto& [dFraction, strText] : lyrics) {
        // Rounded up, so that an event lying before the lyric's exact time is not matched. A lyric
        // after the last event is dropped.
        const auto dwTime = static_cast<DWORD>(std::ceil(dFraction * m_pMeasure->GetLength()));
        CVerticalEventChunk* pEvent = FirstEventFrom(*m_pMeasure, dwTime);
        if (pEvent == nullptr)
            continue;
        // An empty text holds the syllable before it: the previous event's lyric gets an
        // underscore as separator, and this event one as its text. This needs the lyrics in time
        // order, so that the previous one is already written.
        if (strText.IsEmpty()) {
            if (CVerticalEventChunk* pPrevious = EventBefore(*m_pMeasure, pEvent)) {
                tagLyric previous = pPrevious->GetLyric(0);
                previous.separator = '_';
                pPrevious->SetLyric(m_pManager, 0, previous);
            }
            // Written even when there is no earlier event in this measure to extend.
            pEvent->SetLyric(m_pManager, 0, tagLyric(CString("_"), ' ', 0));
        } else if (strText[strText.GetLength() - 1] == ' ') {
            // A trailing space ends a word, so "ria " is stored as "ria" with a space as
            // separator, while "glo" gets a hyphen that leads on to the next syllable.
            CString strWord = strText;
            strWord.TrimRight();
            pEvent->SetLyric(m_pManager, 0, tagLyric(strWord, ' ', 0));
        } else {
            pEvent->SetLyric(m_pManager, 0, tagLyric(strText, '-', 0));
        }
    }
}

CNoteBaseChunk* CMidiVoiceNotation::NotateMidiNote(CMidiNote* pNote)
{
    // Cleared first, so that an early return leaves no score notes from an earlier run in the MIDI
    // note.
    pNote->SetScoreNotes(nullptr, nullptr);
    const int nStart = ToUnits(pNote->GetWrittenOffset());
    const int nLength = ToUnits(pNote->GetWrittenOffset() + pNote->GetWrittenDuration()) - nStart;
    if (nLength <= 0)
        return nullptr;
    const int nKey = pNote->GetKey() - m_nTransposition;
    const int nBeat = NOTATION_WHOLE / m_nDenominator;
    const int nVoice = std::max(pNote->GetVoice(), 0);
    NoteRun run;
    // A plain length keeps its value across beat lines and is cut at time points alone. Any other
    // is cut at beat lines first: in 4/4 a length of 160 from position 64 becomes 64 and 96, tied.
    if (IsPlainLength(nLength))
        PlaceNoteSpan(nKey, nStart, nLength, nBeat, nVoice, run);
    else
        SplitNoteAtBeats(nKey, nStart, nLength, nBeat, nVoice, run);
    // Stored before CopyToScoreNotes, which is not given the score notes and so has to find them
    // in the MIDI note.
    pNote->SetScoreNotes(run.pFirst, run.pLast);
    pNote->CopyToScoreNotes(m_pManager);
    return run.pFirst;
}

std::vector<std::pair<int, int>> CMidiVoiceNotation::CutAtTimePoints(int nStart, int nLength) const
{
    std::vector<std::pair<int, int>> pieces;
    // The points must ascend. The strict comparisons skip duplicates and points on the span's
    // ends, so at least one piece results: points 0, 64 and 128 cut the span from 0 to 128 into
    // two of 64.
    int nFrom = nStart;
    const int nEnd = nStart + nLength;
    for (int nPoint : m_timePoints) {
        if (nPoint > nFrom && nPoint < nEnd) {
            pieces.emplace_back(nFrom, nPoint - nFrom);
            nFrom = nPoint;
        }
    }
    pieces.emplace_back(nFrom, nEnd - nFrom);
    return pieces;
}

void CMidiVoiceNotation::InsertNotePiece(int nKey, int nStart, int nLength, int nVoice, NoteRun& run)
{
    // The run stays as it was, so the next piece that is written ties to the last one before the
    // gap.
    if (nLength < NOTATION_SHORTEST)
        return;
    // The bottom line is just a starting position; SetPitchFromMidiKey gives the head its pitch
    // from the key.
    CNoteChunk* pHead =
        m_pMeasure->InsertNote(m_pManager, MakePitchPosition(STAFF_STEP_BOTTOM_LINE), FractionOf(nStart), nLength, nVoice);
    if (pHead == nullptr)
        return;
    pHead->SetPitchFromMidiKey(nKey, m_pManager);
    if (run.pLast != nullptr)
        run.pLast->TieToAuto(m_pManager, pHead, FALSE);
    if (run.pFirst == nullptr)
        run.pFirst = pHead;
    run.pLast = pHead;
}

void CMidiVoiceNotation::PlaceNoteSpan(int nKey, int nStart, int nLength, int nBeat, int nVoice, NoteRun& run)
{
    // A cut can make a plain span uneven, and such pieces go back to the beat split. A quarter
    // from 0 with a point at 80 gives 80 and 48, and the 80 is then split into 64 and 16.
    for (const auto& [nFrom, nPiece] : CutAtTimePoints(nStart, nLength)) {
        if (IsPlainLength(nPiece))
            InsertNotePiece(nKey, nFrom, nPiece, nVoice, run);
        else
            SplitNoteAtBeats(nKey, nFrom, nPiece, nBeat, nVoice, run);
    }
}

void CMidiVoiceNotation::SplitNoteAtBeats(int nKey, int nStart, int nLength, int nBeat, int nVoice, NoteRun& run)
{
    CutAtBeatLines(nStart, nLength, nBeat, [&](int nFrom, int nPiece) {
        // A plain piece keeps the beat, as time points may still cut it; any other is tried again
        // with half the beat, which shows lines inside it that the larger beat did not have.
        if (IsPlainLength(nPiece))
            PlaceNoteSpan(nKey, nFrom, nPiece, nBeat, nVoice, run);
        else
            SplitNoteAtBeats(nKey, nFrom, nPiece, nBeat / 2, nVoice, run);
    });
}

void CMidiVoiceNotation::PlaceRestSpan(int nStart, int nLength, int nBeat, int nVoice)
{
    // Rests are cut at lyrics and note-offs too, not just at notes. A rest of 320 from position 0
    // is split at a beat of 256 into 256 and 64.
    for (const auto& [nFrom, nPiece] : CutAtTimePoints(nStart, nLength)) {
        if (!IsPlainLength(nPiece))
            SplitRestAtBeats(nFrom, nPiece, nBeat / 2, nVoice);
        else if (nPiece >= NOTATION_SHORTEST)
            m_pMeasure->InsertRest(m_pManager, FractionOf(nFrom), nPiece, nVoice);
    }
}

void CMidiVoiceNotation::SplitRestAtBeats(int nStart, int nLength, int nBeat, int nVoice)
{
    CutAtBeatLines(nStart, nLength, nBeat, [&](int nFrom, int nPiece) {
        if (IsPlainLength(nPiece))
            PlaceRestSpan(nFrom, nPiece, nBeat, nVoice);
        else
            SplitRestAtBeats(nFrom, nPiece, nBeat / 2, nVoice);
    });
}

void CMidiVoiceNotation::NotateTuplet(const std::vector<TupletMember>& members)
{
    // Positions come straight from ticks, since tuplet onsets are often no whole units: tick 160
    // at 480 a quarter lies at 42.67. The members must not be empty, which holds as the caller has
    // just added one.
    auto fractionOf = [this](const CMidiNote* pNote) {
        return m_nBarTicks > 0 ? static_cast<double>(pNote->GetWrittenOffset()) / m_nBarTicks : 0.0;
    };
    // The bracket comes first: a note at the bar's start then sorts after
    // its begin marker, which shares the position.
    const auto nFirst = static_cast<int>(fractionOf(members.front().pNote) * MEASURE_POSITION_END);
    const auto nLast = static_cast<int>(fractionOf(members.back().pNote) * MEASURE_POSITION_END);
    CTupletChunkData* pTuplet = CreateTuplet(m_pManager, m_pMeasure, std::max(nFirst - 1, 0), m_pMeasure,
                                             std::min(nLast + 1, MEASURE_POSITION_END));
    bool bAllMade = true;
    int nVoice = 0;
    for (const TupletMember& member : members) {
        CMidiNote* pNote = member.pNote;
        pNote->SetScoreNotes(nullptr, nullptr);
        CNoteChunk* pHead = m_pMeasure->InsertNote(m_pManager, MakePitchPosition(STAFF_STEP_BOTTOM_LINE),
                                                   fractionOf(pNote), member.fit.nValue, std::max(pNote->GetVoice(), 0));
        // The other members are still written, and the bracket is taken away after the loop.
        if (pHead == nullptr) {
            bAllMade = false;
            continue;
        }
        pHead->SetPitchFromMidiKey(pNote->GetKey() - m_nTransposition, m_pManager);
        pNote->SetScoreNotes(pHead, pHead);
        pNote->CopyToScoreNotes(m_pManager);
        // The address comparison needs the loop to run by reference. The bracket takes the voice
        // that the first note really got, which is read from its stem.
        if (&member == &members.front())
            nVoice = pHead->GetStem()->GetVoiceSlot();
    }
    if (pTuplet == nullptr)
        return;
    if (!bAllMade) {
        pTuplet->Delete(m_pManager, 0);
        return;
    }
    // The ratio and voice are set before the elements are collected, and the measure's time
    // positions are updated last, when the group is complete.
    pTuplet->RecordStandardData(m_pManager, members.front().fit.counts);
    pTuplet->ChangeVoice(m_pManager, nVoice);
    pTuplet->CollectElements();
    m_pMeasure->UpdateTimePositions();
}

void NotateMidiVoice(const std::vector<CMidiTrackEvent*>& events, CMidiMeasure* pMidiMeasure, CMeasure* pMeasure,
                     COperationManager* pManager, int nVoice, int nTransposition)
{
    // The object lives for this one call, so the time points of one voice cannot cut the spans of
    // another.
    CMidiVoiceNotation(pMidiMeasure, pMeasure, pManager, nTransposition).NotateMidiVoice(events, nVoice);
}

} // namespace tv
