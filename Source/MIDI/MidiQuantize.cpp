/*
 * Moves MIDI events onto a time grid, evens out chord lengths and finds groups of triplet notes.
 * QuantizeMeasure and QuantizeTrack share QuantizeMeasureEvents and differ only in the span
 * callback: the first rounds a note's length, the second rounds its end. FindTripletGroups changes
 * nothing itself; with bDetectTriplets set, its notes are left out of the quantisation. The
 * functions for parts and documents just walk down to single measures. Changes to events go
 * through options.pManager, and each measure is sorted again once its events have been handled.
 */
#include "MIDI/MidiQuantize.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <utility>

namespace tv {

namespace {

// Note type and whether it is the triplet grid, by dialog choice.
constexpr std::array<std::pair<int, bool>, 10> QUANTIZE_GRID_CHOICES = {{
    {9, false}, {2, false}, {3, false}, {4, false}, {5, false},
    {5, true}, {6, false}, {6, true}, {7, false}, {7, true},
}};

// Onsets and note ends are rounded here, apart from the caller's rounding mode. The result rests
// on the rounding mode that a default-made QuantizeOptions has.
int RoundToNearestLine(int nValue, int nGrid)
{
    QuantizeOptions nearest;
    return RoundToGrid(nearest, nValue, nGrid);
}

// Strictly nearer than the tolerance (exact for a tolerance of 0): with the
// dialog's tolerance of a third of the grid, a triplet value lies exactly
// that far from the plain grid and must not count as on it.
BOOL IsNearGridMultiple(int nValue, int nGrid, int nTolerance)
{
    if (nGrid <= 0)
        return FALSE;
    // The distance is taken to the closer line on either side. With grid 480 and tolerance 160,
    // 500 is 20 away and counts as near, while 320 is exactly 160 from 480 and does not.
    const int nRest = nValue % nGrid;
    return std::min(nRest, nGrid - nRest) < std::max(nTolerance, 1);
}

// A note that continues a tied note moves with its first piece.
BOOL ContinuesTie(const CMidiNote& note)
{
    return note.GetPrevPiece() != nullptr;
}

// The events a quantisation moves: everything but note-offs and the later
// pieces of tied notes, in the measure's order.
std::vector<CMidiTrackEvent*> QuantizedEventsOf(const CMidiMeasure& measure)
{
    // The list is a snapshot, so that moving or deleting events later cannot disturb a walk by
    // index over the measure.
    std::vector<CMidiTrackEvent*> events;
    for (int i = 0; i < measure.GetEventCount(); ++i) {
        CMidiTrackEvent* pEvent = measure.GetEvent(i);
        if (CMidiDurationEndEvent::Matches(*pEvent))
            continue;
        if (const CMidiNote* pNote = EventCast<CMidiNote>(pEvent); pNote != nullptr && ContinuesTie(*pNote))
            continue;
        events.push_back(pEvent);
    }
    return events;
}

// Leaves out the notes of the measure's triplet groups when asked to.
void DropTripletNotes(const QuantizeOptions& options, CMidiMeasure* pMeasure, int nGrid,
                      std::vector<CMidiTrackEvent*>& events)
{
    if (!options.bDetectTriplets)
        return;
    std::set<const CMidiTrackEvent*> kept;
    // The groups are three in the time of two: for a plain grid of 480 the triplet grid is 320.
    for (const auto& group : FindTripletGroups(options, pMeasure, 2, 3, nGrid))
        kept.insert(group.begin(), group.end());
    std::erase_if(events, [&kept](const CMidiTrackEvent* pEvent) { return kept.count(pEvent) != 0; });
}

// Because of that, bars appended during the walk are visited too.
template <typename Function>
void ForEachQuantizedMeasure(CMidiTrack* pTrack, Function function)
{
    // Placing a note may append bars: the count is read each time.
    for (int i = 0; i < pTrack->GetMeasureCount(); ++i)
        function(pTrack->GetMeasureByIndex(i));
}

template <typename Function>
void ForEachQuantizedTrack(CMidi* pMidi, Function function)
{
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
            function(pPart->GetTrack(t));
    }
}

// Moves a non-note event to the nearest onset grid line of its bar.
void QuantizeOtherEvent(const QuantizeOptions& options, CMidiTrackEvent* pEvent, int nBarStart, int nOnsetGrid)
{
    // Offsets count from the bar's start, so the grid begins anew in each bar. The rounded offset
    // can reach the bar's length: 1900 in a bar of 1920 with grid 480 becomes 1920, the start of
    // the next bar.
    const int nOffset = pEvent->GetPlayedOffset();
    const int nRounded = RoundToNearestLine(nOffset, nOnsetGrid);
    if (nRounded != nOffset)
        pEvent->SetTime(options.pManager, nBarStart + nRounded);
}

// The rounded note, or its deletion when it has no length left.
void PlaceQuantizedNote(const QuantizeOptions& options, CMidiNote* pNote, int nTick, int nDuration)
{
    if (nDuration < 1)
        pNote->Delete(options.pManager);
    else
        pNote->SetTimeAndDuration(options.pManager, nTick, nDuration);
}

// The events of the measure that a quantisation moves, each in turn: other
// events to the nearest onset line, notes where span(note) puts them (bar
// offset and length); the measure re-sorts its events.
template <typename Span>
void QuantizeMeasureEvents(const QuantizeOptions& options, CMidiMeasure* pMeasure, int nOnsetGrid, int nTripletGrid,
                           Span span)
{
    std::vector<CMidiTrackEvent*> events = QuantizedEventsOf(*pMeasure);
    // Groups must be found before anything moves, since they are recognised by the offsets and
    // lengths as played.
    DropTripletNotes(options, pMeasure, nTripletGrid, events);
    const int nBarStart = pMeasure->GetStartTick();
    for (CMidiTrackEvent* pEvent : events) {
        // Selection is tested only here, so unselected notes still help to form the triplet groups
        // above.
        if (options.bSelectedOnly && !pEvent->IsSelected())
            continue;
        CMidiNote* pNote = EventCast<CMidiNote>(pEvent);
        if (pNote == nullptr) {
            QuantizeOtherEvent(options, pEvent, nBarStart, nOnsetGrid);
            continue;
        }
        const auto [nOffset, nDuration] = span(*pNote);
        PlaceQuantizedNote(options, pNote, nBarStart + nOffset, nDuration);
    }
    // One sort after the loop is enough, because the loop walks its own list and not the measure's
    // order.
    pMeasure->SortEvents();
}

} // namespace

// A choice outside the table falls back to entry 3. The triplet entries 5, 7 and 9 use the same
// note type as the plain entry just before them, scaled as three in the time of two.
int GetMidiGridTicks(const CMidi& midi, int nChoice)
{
    if (nChoice < 0 || nChoice >= static_cast<int>(QUANTIZE_GRID_CHOICES.size()))
        nChoice = 3;
    const auto [nType, bTriplet] = QUANTIZE_GRID_CHOICES[static_cast<size_t>(nChoice)];
    return bTriplet ? midi.GetDurationTicks(2, 3, nType, 0) : midi.GetDurationTicks(1, 1, nType, 0);
}

// A grid below 1 leaves the value alone, which also avoids a division by zero. Exactly half a grid
// rounds down in nearest mode: with grid 480, 240 gives 0 and 241 gives 480. Modes other than up
// and nearest round down.
int RoundToGrid(const QuantizeOptions& options, int nValue, int nGrid)
{
    if (nGrid < 1)
        return nValue;
    const int nRest = nValue % nGrid;
    const int nDown = nValue - nRest;
    switch (options.nRoundingMode) {
    case QuantizeOptions::roundUp:
        return nRest != 0 ? nDown + nGrid : nDown;
    case QuantizeOptions::roundNearest:
        return nRest > nGrid / 2 ? nDown + nGrid : nDown;
    default:
        return nDown;
    }
}

void QuantizeMeasure(const QuantizeOptions& options, CMidiMeasure* pMeasure, int nOnsetGrid, int nDurationGrid)
{
    // The finer of the two grids serves the triplet search. The onset goes to the nearest line
    // whatever the mode, while the length follows the mode: 200 on a grid of 240 becomes 0 when
    // rounding down, and the note is deleted.
    QuantizeMeasureEvents(options, pMeasure, nOnsetGrid, std::min(nOnsetGrid, nDurationGrid), [&](const CMidiNote& note) {
        return std::pair{RoundToNearestLine(note.GetPlayedOffset(), nOnsetGrid),
                         RoundToGrid(options, note.GetPlayedTotalDuration(), nDurationGrid)};
    });
}

void QuantizeMidiTrackMeasures(const QuantizeOptions& options, CMidiTrack* pTrack, int nOnsetGrid, int nDurationGrid)
{
    ForEachQuantizedMeasure(pTrack, [&](CMidiMeasure* pMeasure) { QuantizeMeasure(options, pMeasure, nOnsetGrid, nDurationGrid); });
}

void QuantizeMidiPartMeasures(const QuantizeOptions& options, CMidiPart* pPart, int nOnsetGrid, int nDurationGrid)
{
    for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
        QuantizeMidiTrackMeasures(options, pPart->GetTrack(t), nOnsetGrid, nDurationGrid);
}

void QuantizeMidiMeasures(const QuantizeOptions& options, CMidi* pMidi, int nOnsetGrid, int nDurationGrid)
{
    for (int p = 0; p < pMidi->GetPartCount(); ++p)
        QuantizeMidiPartMeasures(options, pMidi->GetPart(p), nOnsetGrid, nDurationGrid);
}

// Rounds onset and end separately to the nearest line, so the length is whatever lies between
// them. With grids 480 and 240, a note at 200 of length 300 ends at 500, which gives onset 0, end
// 480 and length 480. A note at 250 of length 50 gives onset 480 and end 240, and the negative
// length deletes it.
void QuantizeTrack(const QuantizeOptions& options, CMidiTrack* pTrack, int nOnsetGrid, int nEndGrid)
{
    ForEachQuantizedMeasure(pTrack, [&](CMidiMeasure* pMeasure) {
        QuantizeMeasureEvents(options, pMeasure, nOnsetGrid, std::min(nOnsetGrid, nEndGrid), [&](const CMidiNote& note) {
            const int nOnset = RoundToNearestLine(note.GetPlayedOffset(), nOnsetGrid);
            const int nEnd = RoundToNearestLine(note.GetPlayedOffset() + note.GetPlayedTotalDuration(), nEndGrid);
            return std::pair{nOnset, nEnd - nOnset};
        });
    });
}

void QuantizeMidiTracks(const QuantizeOptions& options, CMidi* pMidi, int nOnsetGrid, int nEndGrid)
{
    ForEachQuantizedTrack(pMidi, [&](CMidiTrack* pTrack) { QuantizeTrack(options, pTrack, nOnsetGrid, nEndGrid); });
}

void EqualizeChordsInMeasure(const QuantizeOptions& options, CMidiMeasure* pMeasure, BOOL bEqualize)
{
    std::vector<CMidiNote*> notes;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        CMidiNote* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
        // A later piece of a tie is skipped only if the piece before it lies in this same measure;
        // one carried over from another measure counts as a chord note here.
        if (pNote != nullptr && (pNote->GetPrevPiece() == nullptr || pNote->GetPrevPiece()->GetMeasure() != pMeasure))
            notes.push_back(pNote);
    }
    // The chord before each later onset takes its length, then ends by
    // that onset; the last chord is left as it is.
    auto processChord = [&](std::vector<CMidiNote*>& chord, int nOnset, int nNextOnset) {
        int nTarget = 0;
        if (bEqualize && chord.size() > 1) {
            int nLongest = 0;
            int nShortest = INT_MAX;
            // A wide sum keeps the total of many long notes from overflowing.
            long long nSum = 0;
            for (const CMidiNote* pNote : chord) {
                const int nDuration = pNote->GetPlayedTotalDuration();
                nLongest = std::max(nLongest, nDuration);
                nShortest = std::min(nShortest, nDuration);
                nSum += nDuration;
            }
            // The rounding mode picks the common length: longest for up, mean for nearest,
            // otherwise shortest. Lengths 100, 200 and 301 give 301, 200 or 100. Unselected notes
            // count towards it although they keep their own length.
            nTarget = options.nRoundingMode == QuantizeOptions::roundUp        ? nLongest
                      : options.nRoundingMode == QuantizeOptions::roundNearest ? static_cast<int>(nSum / static_cast<long long>(chord.size()))
                                                                               : nShortest;
            // Deleted notes must drop out of the chord, because the trimming below goes through it
            // again.
            std::vector<CMidiNote*> kept;
            for (CMidiNote* pNote : chord) {
                if (options.bSelectedOnly && !pNote->IsSelected()) {
                    kept.push_back(pNote);
                } else if (nTarget < 1) {
                    pNote->Delete(options.pManager);
                } else {
                    pNote->SetTotalDuration(options.pManager, nTarget);
                    kept.push_back(pNote);
                }
            }
            chord = std::move(kept);
        } else {
            // For a single note, or when lengths are not to be evened, the target is the longest
            // length and serves only the overlap test.
            for (const CMidiNote* pNote : chord)
                nTarget = std::max(nTarget, pNote->GetPlayedTotalDuration());
        }
        // A chord at 0 of length 500 before an onset at 480 is cut to 480; shorter notes stay as
        // they are.
        if (nNextOnset < nOnset + nTarget) {
            for (CMidiNote* pNote : chord) {
                if (pNote->GetPlayedTotalDuration() > nNextOnset - nOnset)
                    pNote->SetTotalDuration(options.pManager, nNextOnset - nOnset);
            }
        }
    };
    std::vector<CMidiNote*> chord;
    int nChordOnset = 0;
    for (CMidiNote* pNote : notes) {
        const int nOnset = pNote->GetPlayedOffset();
        // A chord is a run of neighbouring notes with the same onset, so this relies on the
        // measure's events being in time order.
        if (!chord.empty() && nOnset != nChordOnset) {
            processChord(chord, nChordOnset, nOnset);
            chord.clear();
        }
        nChordOnset = nOnset;
        chord.push_back(pNote);
    }
    pMeasure->SortEvents();
}

// With bEqualize false the lengths are not evened out, but chords are still cut where the next
// onset begins.
void EqualizeChords(const QuantizeOptions& options, CMidi* pMidi, BOOL bEqualize)
{
    ForEachQuantizedTrack(pMidi, [&](CMidiTrack* pTrack) {
        ForEachQuantizedMeasure(pTrack, [&](CMidiMeasure* pMeasure) { EqualizeChordsInMeasure(options, pMeasure, bEqualize); });
    });
}

// Collects runs of triplet-length notes whose lengths and rests add up to a multiple of the plain
// grid. With grid 480 and three in the time of two, notes of 320 at 0, 320 and 640 sum to 960 and
// form one group. A grid or nActual below 1 gives no groups.
std::vector<std::vector<CMidiNote*>> FindTripletGroups(const QuantizeOptions& options, CMidiMeasure* pMeasure,
                                                       int nNormal, int nActual, int nGrid)
{
    std::vector<std::vector<CMidiNote*>> groups;
    if (nGrid < 1 || nActual < 1)
        return groups;
    const int nTolerance = options.nTolerance;
    const int nTripletGrid = nGrid * nNormal / nActual;
    std::vector<CMidiNote*> candidates;
    for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
        CMidiNote* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
        if (pNote == nullptr || ContinuesTie(*pNote))
            continue;
        // Notes on the plain grid need no keeping.
        const int nDuration = pNote->GetPlayedTotalDuration();
        if (IsNearGridMultiple(nDuration, nTripletGrid, nTolerance) && !IsNearGridMultiple(nDuration, nGrid, nTolerance))
            candidates.push_back(pNote);
    }
    auto endOf = [](const CMidiNote* pNote) { return pNote->GetPlayedOffset() + pNote->GetPlayedTotalDuration(); };
    // The end of the last candidate handled; notes that were filtered out above do not advance it.
    int nPreviousEnd = 0;
    size_t i = 0;
    while (i < candidates.size()) {
        CMidiNote* pFirst = candidates[i];
        int nTotal = 0;
        int nElements = 0;
        // A first note off the plain grid is accepted only after a gap that can be a triplet rest,
        // which then counts as the run's first element. A note at 320 after an end at 0 starts
        // with a sum of 320; otherwise the note is passed over.
        if (!IsNearGridMultiple(pFirst->GetPlayedOffset(), nGrid, nTolerance)) {
            const int nGap = pFirst->GetPlayedOffset() - nPreviousEnd;
            if (nGap < nTolerance || !IsNearGridMultiple(nGap, nTripletGrid, nTolerance)) {
                nPreviousEnd = endOf(pFirst);
                ++i;
                continue;
            }
            nTotal += RoundToGrid(options, nGap, nTripletGrid);
            ++nElements;
        }
        std::vector<CMidiNote*> run{pFirst};
        nTotal += RoundToGrid(options, pFirst->GetPlayedTotalDuration(), nTripletGrid);
        ++nElements;
        int nRunEnd = endOf(pFirst);
        size_t j = i + 1;
        // Rests count as elements too. The run grows until it has two of them and its sum meets
        // the grid: 320 and 640 do not, 960 does.
        while (!(IsNearGridMultiple(nTotal, nGrid, nTolerance) && nElements >= 2) && j < candidates.size()) {
            CMidiNote* pNext = candidates[j++];
            // Gaps within the tolerance are taken as loose playing and not as rests.
            if (const int nGap = pNext->GetPlayedOffset() - nRunEnd; nGap > nTolerance) {
                nTotal += RoundToGrid(options, nGap, nTripletGrid);
                ++nElements;
            }
            nTotal += RoundToGrid(options, pNext->GetPlayedTotalDuration(), nTripletGrid);
            ++nElements;
            run.push_back(pNext);
            nRunEnd = endOf(pNext);
        }
        bool bGroup = true;
        // The candidates ran out before the sum met the grid, so the space up to the bar's end is
        // tried as a closing rest. Notes at 0 and 320 in a bar of 960 leave 320, which completes
        // 960; a gap that rounds to 0 gives no group.
        if (!IsNearGridMultiple(nTotal, nGrid, nTolerance)) {
            const int nNext = j < candidates.size() ? candidates[j]->GetPlayedOffset() : pMeasure->GetLength();
            const int nGap = RoundToGrid(options, nNext - nRunEnd, nTripletGrid);
            bGroup = nGap != 0;
            nTotal += nGap;
        }
        if (bGroup && IsNearGridMultiple(nTotal, nGrid, nTolerance))
            groups.push_back(std::move(run));
        // The run's notes are used up whether or not they formed a group, so no note lands in two
        // groups and the loop moves forward each time.
        nPreviousEnd = nRunEnd;
        i = j;
    }
    return groups;
}

} // namespace tv
