/*
 * Keeps a part's tracks and its row of bars in step: a bar has one measure slot per track, so
 * inserting or removing a track adjusts the bars, and adding or removing a bar adjusts the tracks.
 * The start tick of a bar is the sum of the lengths before it; changes mark starts as stale, and
 * RecomputeStartTicks brings them up to date for the bar searches and the conversions between
 * ticks and measure, beat and tick. Measures that need rebuilding wait in a sorted queue, which
 * FlushPendingUpdates widens, rebuilds, renders if asked and empties. The queue holds plain
 * pointers, so a measure has to leave it before it is destroyed.
 */
#include "MIDI/MidiPart.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiFlatIterator.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Part.h"
#include "Score/PlayOrderBuilder.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemSequence.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace tv {

// Without a stored setting the default 0 selects the measure:beat:tick text; the value 1 selects
// plain ticks.
BOOL IsMidiTimeInTicks()
{
    return GetInternalSettingIntOr(PROPERTY_MIDI_TIME_FORMAT, 0) == 1;
}

CMidiPart::CMidiPart(int nId, CMidi* pMidi)
    : CMidiRangeSelectionObject(nId), m_pMidi(pMidi)
{
}

CMidiPart::~CMidiPart()
{
    m_pDrumTrack = nullptr;
    // The queue points at measures that the tracks own and writes to them while it is cleared, so
    // it goes before the tracks.
    ClearQueue();
    while (!m_tracks.empty())
        m_tracks.pop_back();
    m_bars.clear();
}

void CMidiPart::Reset()
{
    m_pDrumTrack = nullptr;
    ClearQueue();
    while (!m_tracks.empty())
        m_tracks.pop_back();
    m_bars.clear();
    m_nOrderedBars = 0;
    // INT_MAX and -1 form the empty stale range, from which the min and max in MarkStartsStale can
    // widen.
    m_nStaleFirst = INT_MAX;
    m_nStaleLast = -1;
    m_nScoreLengthBars = 0;
    m_nMeterRuns = meterRunsUnknown;
    const int nId = m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0;
    // A reset part has one new track and no bars, so GetFirstSystem gives null until a bar is
    // added.
    InsertTrack(0, std::make_unique<CMidiTrack>(nId, TRUE));
}

CPart* CMidiPart::GetScorePart() const
{
    return TagCast<CPart>(GetScorePartner());
}

void CMidiPart::InvalidateScoreLayout()
{
    if (CPart* pPart = GetScorePart())
        pPart->InvalidateLayout();
}

CString CMidiPart::GetTitle(BOOL bShort) const
{
    const CPart* pPart = GetScorePart();
    // With a score part its name is taken even when empty, and m_strName is not consulted. An
    // empty name leads to the texts with the number alone, where part index 0 shows as 1.
    const CString strName = pPart != nullptr ? pPart->GetName() : m_strName;
    const unsigned nNumber = static_cast<unsigned>(m_nPartIndex + 1);
    CString strTitle;
    if (strName.IsEmpty())
        strTitle.Format(LoadStringResource(bShort ? IDS_MIDI_PART_NUMBER : IDS_MIDI_PART_LONG_NUMBER), nNumber);
    else
        strTitle.Format(LoadStringResource(bShort ? IDS_MIDI_PART_NUMBER_NAME : IDS_MIDI_PART_LONG_NUMBER_NAME), nNumber,
                        static_cast<const char*>(strName));
    return strTitle;
}

void CMidiPart::StopPlayback()
{
    if (m_pMidi != nullptr)
        m_pMidi->StopPlayback();
}

int CMidiPart::GetTrackCount(BOOL bWithoutFirst) const
{
    const int nCount = static_cast<int>(m_tracks.size());
    // An empty part gives 0 here, not -1.
    return bWithoutFirst && nCount > 0 ? nCount - 1 : nCount;
}

CMidiTrack* CMidiPart::GetFirstTrack() const
{
    return m_tracks.empty() ? nullptr : m_tracks.front().get();
}

// Relies on the index stored in the track, which RenumberTracksFrom keeps current, and does not
// search. Null or a track of another part gives -1.
int CMidiPart::IndexOfTrack(const CMidiTrack* pTrack) const
{
    return pTrack != nullptr && pTrack->GetPart() == this ? pTrack->GetIndex() : -1;
}

CMidiTrack* CMidiPart::FindTrackById(int nId) const
{
    for (const auto& pTrack : m_tracks) {
        if (pTrack->GetObjectId() == nId)
            return pTrack.get();
    }
    return nullptr;
}

// Takes ownership of the track and links it in at nIndex, which must lie between 0 and the track
// count because it is not clamped here. The measures are left to the caller, as
// InsertTrackWithMeasures shows.
BOOL CMidiPart::InsertTrack(int nIndex, std::unique_ptr<CMidiTrack> pTrack)
{
    StopPlayback();
    CMidiTrack* pInserted = pTrack.get();
    pInserted->SetPart(this);
    // The part keeps its own copy of the styles so that a track added later starts with the same
    // ones as its neighbours.
    pInserted->CopyStyles(m_styles);
    m_tracks.insert(m_tracks.begin() + nIndex, std::move(pTrack));
    RenumberTracksFrom(nIndex);
    InvalidateMeterRuns();
    RenumberParts();
    // The track brings no measures yet: its slots stay empty.
    for (const auto& pBar : m_bars)
        pBar->InsertMeasureSlot(nIndex);
    if (m_pMidi != nullptr) {
        // The hint goes out after the numbering and the slots are done, so a listener that looks
        // up the track finds tracks and bars in agreement.
        CMidiTrackInsertHint hint(pInserted);
        m_pMidi->SendHint(hint);
        m_pMidi->OnTrackInserted(pInserted);
    }
    return TRUE;
}

void CMidiPart::AppendTrack(std::unique_ptr<CMidiTrack> pTrack)
{
    InsertTrack(GetTrackCount(FALSE), std::move(pTrack));
}

// Takes the track out and hands it to the caller, or destroys it and returns null with bDelete.
// Null is also the answer for a track that is not in this part, so with bDelete the result does
// not tell success from failure.
std::unique_ptr<CMidiTrack> CMidiPart::RemoveTrack(CMidiTrack* pTrack, BOOL bDelete)
{
    StopPlayback();
    if (pTrack == nullptr || pTrack->GetPart() != this || pTrack->GetIndex() < 0)
        return nullptr;
    // Both are read now because the index is overwritten below and both hints need the ID.
    const int nIndex = pTrack->GetIndex();
    const int nId = pTrack->GetObjectId();
    if (m_pMidi != nullptr) {
        // This first hint is sent while the track still has its part, index and measures; the
        // second one follows when tracks and bars agree again.
        CMidiTrackRemoveHint hint(CMidiHint::trackRemoving, pTrack, nId);
        m_pMidi->SendHint(hint);
        m_pMidi->OnTrackRemoved(pTrack);
    }
    if (m_pDrumTrack == pTrack)
        m_pDrumTrack = nullptr;
    // A queue that kept these measures would hold dangling pointers once the track is destroyed.
    // The measure is asked for its queue, since that may belong to another part.
    for (int m = 0; m < pTrack->GetMeasureCount(); ++m)
        if (CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m); pMeasure->GetQueuedIn() != nullptr)
            pMeasure->GetQueuedIn()->UnqueueMeasure(pMeasure);
    std::unique_ptr<CMidiTrack> pRemoved = std::move(m_tracks[static_cast<size_t>(nIndex)]);
    m_tracks.erase(m_tracks.begin() + nIndex);
    InvalidateMeterRuns();
    pRemoved->SetPart(nullptr);
    pRemoved->SetIndex(-1);
    RenumberTracksFrom(nIndex);
    RenumberParts();
    for (const auto& pBar : m_bars)
        pBar->RemoveMeasureSlot(nIndex);
    if (m_pMidi != nullptr) {
        CMidiTrackRemoveHint hint(CMidiHint::trackRemoved, pRemoved.get(), nId);
        m_pMidi->SendHint(hint);
    }
    // The track is destroyed on this return, after the trackRemoved hint that still points at it.
    if (bDelete)
        return nullptr;
    return pRemoved;
}

int CMidiPart::NextId() const
{
    return m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0;
}

// InsertTrack leaves empty slots in the bars; the loop then appends a measure for them in bar
// order, which keeps the track's own list in that order too. A bar that already has a measure of
// the track is skipped, so it does not get a second one.
CMidiTrack* CMidiPart::InsertTrackWithMeasures(int nIndex)
{
    auto pTrack = std::make_unique<CMidiTrack>(NextId(), FALSE);
    CMidiTrack* pInserted = pTrack.get();
    InsertTrack(nIndex, std::move(pTrack));
    for (const auto& pBar : m_bars) {
        if (pBar->GetMeasureOfTrack(pInserted) == nullptr)
            pInserted->AppendMeasure(std::make_unique<CMidiMeasure>(NextId()), pBar.get());
    }
    return pInserted;
}

// Creates the track at the end of the part on the first call and reuses it until RemoveTrack or
// Reset clears the pointer. Its content is rebuilt from the first bar on each call, so a call is
// not a plain read.
CMidiTrack* CMidiPart::GetDrumTrack()
{
    if (m_pDrumTrack == nullptr) {
        CMidiTrack* pTrack = InsertTrackWithMeasures(GetTrackCount(FALSE));
        pTrack->SetName(LoadStringResource(IDS_MIDI_AUTOMATIC_DRUM_TRACK));
        pTrack->SetDeletable(FALSE);
        m_pDrumTrack = pTrack;
    }
    m_pDrumTrack->RebuildDrumTrack(GetFirstSystem());
    return m_pDrumTrack;
}

// Without a score part the first track has to stay and the others may go. With one the given track
// does not matter: the score must count more than one regular staff.
BOOL CMidiPart::CanDeleteTrack(const CMidiTrack* pTrack) const
{
    const CPart* pPart = GetScorePart();
    if (pPart == nullptr)
        return pTrack != GetFirstTrack();
    const CSystemManager* pManager = pPart->GetSystemManager();
    return pManager != nullptr && pManager->CountRegularStaves() > 1;
}

BOOL CMidiPart::HasMarked() const
{
    if (IsMarked())
        return TRUE;
    for (const auto& pTrack : m_tracks) {
        if (pTrack->IsMarked())
            return TRUE;
    }
    return FALSE;
}

void CMidiPart::RenumberTracksFrom(int nIndex)
{
    for (int i = nIndex; i < GetTrackCount(FALSE); ++i)
        GetTrack(i)->SetIndex(i);
}

void CMidiPart::RenumberParts()
{
    // A part that m_pMidi does not list yet has the index -1 there and is left alone.
    if (m_pMidi != nullptr && m_pMidi->IndexOfPart(this) >= 0)
        m_pMidi->RenumberPartsFrom(m_pMidi->IndexOfPart(this));
}

CMidiSystem* CMidiPart::GetFirstSystem() const
{
    return GetBarByIndex(0);
}

CMidiSystem* CMidiPart::GetLastSystem() const
{
    // In a part without bars this asks for index -1, which GetBarByIndex answers with null.
    return GetBarByIndex(GetBarCount() - 1);
}

CMidiSystem* CMidiPart::GetBarByIndex(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetBarCount() ? m_bars[static_cast<size_t>(nIndex)].get() : nullptr;
}

CMidiSystem* CMidiPart::FindBarById(int nId) const
{
    for (const auto& pBar : m_bars) {
        if (pBar->GetObjectId() == nId)
            return pBar.get();
    }
    return nullptr;
}

int CMidiPart::IndexOfBar(const CMidiSystem* pBar) const
{
    return pBar != nullptr && pBar->GetPart() == this ? pBar->GetBarIndex() : -1;
}

// Finds the last bar that starts at or before the tick, or strictly before it with bEndInclusive.
// With starts 0, 1920 and 3840, tick 1920 gives the second bar, but the first with bEndInclusive,
// where it counts as that bar's end. A tick before the first bar gives the first and one past the
// end gives the last, so null means that there are no bars.
CMidiSystem* CMidiPart::FindBarContaining(int nTick, BOOL bEndInclusive) const
{
    if (m_bars.empty())
        return nullptr;
    const int nSlack = bEndInclusive ? 1 : 0;
    const auto startsByTick = [nTick, nSlack](const std::unique_ptr<CMidiSystem>& pBar) {
        // The sum is taken in 64 bits, as a start clamped to the int limit would overflow with the
        // slack added.
        return static_cast<std::int64_t>(pBar->GetStartTick()) + nSlack <= nTick;
    };
    // Over the bars whose starts never fall the answer is a binary search;
    // past a start that falls, the bars are walked one by one.
    const auto orderedEnd = m_bars.begin() + m_nOrderedBars;
    // partition_point needs the bars that pass the test to come before those that fail it, which
    // holds just within the first m_nOrderedBars bars.
    const auto after = std::partition_point(m_bars.begin(), orderedEnd, startsByTick);
    CMidiSystem* pFound = after == m_bars.begin() ? m_bars.front().get() : (after - 1)->get();
    // A bar inside the ordered run already starts too late, so the bars behind the run are not
    // looked at.
    if (after != orderedEnd)
        return pFound;
    for (auto it = orderedEnd; it != m_bars.end() && startsByTick(*it); ++it)
        pFound = it->get();
    return pFound;
}

// Adds the check of the end that FindBarContaining leaves out. With a last bar ending at 1920,
// tick 1920 gives null, but that bar with bEndInclusive, since 1919 is compared.
CMidiSystem* CMidiPart::FindBarHolding(int nTick, BOOL bEndInclusive) const
{
    CMidiSystem* pBar = FindBarContaining(nTick, bEndInclusive);
    const std::int64_t nTickAt = static_cast<std::int64_t>(nTick) - (bEndInclusive ? 1 : 0);
    return pBar != nullptr && nTickAt < pBar->GetEndTick() ? pBar : nullptr;
}

// Walks from a known bar instead of searching, which suits a tick near it. It goes backward just
// when no forward step was possible, so the two loops cannot undo each other. A null start falls
// back to the search.
CMidiSystem* CMidiPart::FindBarFrom(CMidiSystem* pBar, int nTick, BOOL bEndInclusive) const
{
    if (pBar == nullptr)
        return FindBarContaining(nTick, bEndInclusive);
    const std::int64_t nTickAt = static_cast<std::int64_t>(nTick) - (bEndInclusive ? 1 : 0);
    CMidiSystem* pFound = pBar;
    while (pFound->GetNext() != nullptr && nTickAt >= pFound->GetNext()->GetStartTick())
        pFound = pFound->GetNext();
    if (pFound != pBar)
        return pFound;
    while (pFound->GetPrev() != nullptr && nTickAt < pFound->GetPrev()->GetEndTick())
        pFound = pFound->GetPrev();
    return pFound;
}

// Appends the missing bars directly, without an operation manager, so what looks like a lookup can
// lengthen the part.
CMidiSystem* CMidiPart::GetBarAt(int nTick, BOOL bEndInclusive)
{
    return EnsureBarAt(nullptr, nTick, bEndInclusive);
}

// Inserts a bar at nIndex, moved into the range 0 to the bar count. The part keeps ownership and
// the returned pointer is for use by the caller. In a part without a score, bAllTracks FALSE
// creates no measures.
CMidiSystem* CMidiPart::AddBar(int nId, int nIndex, BOOL bAllTracks)
{
    StopPlayback();
    nIndex = std::clamp(nIndex, 0, GetBarCount());
    auto pBar = std::make_unique<CMidiSystem>(nId, this);
    CMidiSystem* pAdded = pBar.get();
    m_bars.insert(m_bars.begin() + nIndex, std::move(pBar));
    RenumberBarsFrom(nIndex);
    // The shifted bars are marked to the end so that the recomputation cannot stop early at a
    // start that happens to fit.
    MarkStartsStale(nIndex, GetBarCount() - 1);
    InvalidateMeterRuns();
    RecomputeStartTicks(nIndex);
    const BOOL bScorePart = GetScorePart() != nullptr;
    for (const auto& pTrack : m_tracks) {
        // Staff tracks of a score part get their measures from the score.
        if (bAllTracks || (bScorePart && pTrack->GetStaff() == nullptr)) {
            const int nMeasureId = m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0;
            // A track may lack measures in some bars, so the place in its own list is counted and
            // can be lower than nIndex.
            pTrack->InsertMeasure(pTrack->CountMeasuresBefore(pAdded), std::make_unique<CMidiMeasure>(nMeasureId), pAdded);
        }
    }
    return pAdded;
}

CMidiSystem* CMidiPart::AppendBar(BOOL bAllTracks)
{
    const int nId = m_pMidi != nullptr ? m_pMidi->NextObjectId() : 0;
    return AddBar(nId, GetBarCount(), bAllTracks);
}

// Takes the bar out and passes its ownership to the caller; null means that the bar is not in this
// part. Without bRemoveAllMeasures a score part loses the bar's measures that have no score
// measure, and a part without a score keeps its measures.
std::unique_ptr<CMidiSystem> CMidiPart::RemoveBar(CMidiSystem* pBar, BOOL bRemoveAllMeasures)
{
    StopPlayback();
    const int nIndex = IndexOfBar(pBar);
    if (nIndex < 0)
        return nullptr;
    std::unique_ptr<CMidiSystem> pRemoved = std::move(m_bars[static_cast<size_t>(nIndex)]);
    m_bars.erase(m_bars.begin() + nIndex);
    pRemoved->SetBarIndex(-1);
    // m_nScoreLengthBars counts the bars without a meter of their own, and a bar outside the part
    // must no longer hold back the early stop in RecomputeStartTicks.
    if (!pRemoved->HasOwnMeter())
        --m_nScoreLengthBars;
    RenumberBarsFrom(nIndex);
    MarkStartsStale(nIndex, GetBarCount() - 1);
    InvalidateMeterRuns();
    RecomputeStartTicks(nIndex);
    const BOOL bScorePart = GetScorePart() != nullptr;
    for (const auto& pTrack : m_tracks) {
        // The bar is out of m_bars, but its slots still lead to the measures of the tracks.
        CMidiMeasure* pMeasure = pRemoved->GetMeasureOfTrack(pTrack.get());
        if (pMeasure == nullptr)
            continue;
        if (bRemoveAllMeasures || (bScorePart && pMeasure->GetScoreMeasure() == nullptr))
            pTrack->RemoveMeasure(pMeasure, TRUE);
        else
            // A kept measure must not point at the bar its caller deletes.
            pTrack->ForgetBarOf(pMeasure);
    }
    return pRemoved;
}

void CMidiPart::RenumberBarsFrom(int nIndex)
{
    for (int i = std::max(nIndex, 0); i < GetBarCount(); ++i)
        m_bars[static_cast<size_t>(i)]->SetBarIndex(i);
}

// Appends bars until one ends after the tick. With a last bar ending at 1920 and new bars of 1920
// ticks, tick 4000 adds two, ending at 3840 and 5760. With a manager the bars go through
// InsertMidiBar, otherwise through AppendBar with measures in the tracks. If an insertion fails or
// a bar has no length, the last bar reached comes back, which may be null or end before the tick.
CMidiSystem* CMidiPart::EnsureBarAt(COperationManager* pManager, int nTick, BOOL bEndInclusive)
{
    const std::int64_t nTickAt = static_cast<std::int64_t>(nTick) - (bEndInclusive ? 1 : 0);
    CMidiSystem* pBar = FindBarContaining(nTick, bEndInclusive);
    while (pBar == nullptr || nTickAt >= pBar->GetEndTick()) {
        // A bar without length would never reach the tick.
        if (pBar != nullptr && pBar->GetLength() <= 0)
            return pBar;
        CMidiSystem* pAdded = pManager != nullptr ? pManager->InsertMidiBar(this, GetBarCount()) : AppendBar(TRUE);
        if (pAdded == nullptr)
            return pBar;
        pBar = pAdded;
    }
    return pBar;
}

// Makes the range from nTick over nLength ticks consist of plain bars, splitting multi-measure
// rests and adding bars at the end, and returns the bar where the range begins. Splitting needs
// the manager, since the new bars are inserted through it. Null comes back when a last bar without
// length makes the range's end unreachable.
CMidiSystem* CMidiPart::UnfoldBarsForRange(COperationManager* pManager, int nTick, int nLength)
{
    CMidiSystem* pResult = EnsureBarAt(pManager, nTick, FALSE);
    CMidiSystem* pBar = pResult;
    const std::int64_t nRangeEnd = static_cast<std::int64_t>(nTick) + nLength;
    while (pBar != nullptr && (nRangeEnd >= pBar->GetEndTick() || pBar->IsScoreMultiRest())) {
        int nIndex = IndexOfBar(pBar);
        // A measure length of 0 would be a division by zero below, so such a rest is just cleared.
        if (pBar->IsScoreMultiRest() && pBar->GetBarLength() <= 0) {
            pBar->ClearScoreMultiRest(pManager);
        } else if (pBar->IsScoreMultiRest()) {
            // The rest splits into the measures before the range, one bar
            // for each measure the range touches, and the measures after.
            const std::int64_t nBarLength = pBar->GetBarLength();
            const std::int64_t nCount = pBar->GetRepeatCount();
            // Take a rest of 10 measures of 1920 ticks from 0 to 19200 and a range from 3840 to
            // 5760. Before it lie 3840 / 1920 = 2 measures, after it (19200 - 5760) / 1920 = 7,
            // and 10 - 2 - 7 = 1 is touched. The result is a rest of 2, one plain bar and a rest
            // of 7. A range begun in an earlier bar makes the first difference negative, which
            // counts as 0.
            const std::int64_t nBefore = std::max<std::int64_t>((nTick - pBar->GetStartTick()) / nBarLength, 0);
            const std::int64_t nAfter = std::max<std::int64_t>((pBar->GetEndTick() - nRangeEnd) / nBarLength, 0);
            const std::int64_t nTouched = std::max<std::int64_t>(nCount - nBefore - nAfter, 1);
            if (nBefore > 0) {
                // The existing bar keeps the measures before the range, and the inserted one takes
                // over the rest of the work. nIndex moves along with pBar, as the later insertions
                // count from it.
                pBar->SetScoreMultiRest(pManager, static_cast<int>(nBefore));
                CMidiSystem* pInserted = pManager != nullptr ? pManager->InsertMidiBar(this, ++nIndex) : nullptr;
                if (pInserted == nullptr)
                    return pResult;
                // The range now begins in the inserted bar, so that is the one to return.
                if (pBar == pResult)
                    pResult = pInserted;
                pBar = pInserted;
            }
            pBar->ClearScoreMultiRest(pManager);
            // The loop starts at 1 because pBar itself is the first touched measure.
            for (std::int64_t i = 1; i < nTouched && pManager != nullptr; ++i) {
                CMidiSystem* pInserted = pManager->InsertMidiBar(this, nIndex + 1);
                if (pInserted == nullptr)
                    break;
                pBar = pInserted;
                ++nIndex;
            }
            if (nAfter > 0) {
                if (CMidiSystem* pRest = pManager != nullptr ? pManager->InsertMidiBar(this, nIndex + 1) : nullptr)
                    pRest->SetScoreMultiRest(pManager, static_cast<int>(nAfter));
                // Measures are left over behind the range, so its end has been reached and the
                // later bars need no look.
                return pResult;
            }
        }
        CMidiSystem* pNext = pBar->GetNext();
        // Bars appended after one without length start where it does: none
        // would ever reach the range's end.
        if (pNext == nullptr && pBar->GetLength() <= 0)
            return nullptr;
        // Without a manager no bar is added here, and the loop ends with the bars there are.
        if (pNext == nullptr && pManager != nullptr)
            pNext = pManager->InsertMidiBar(this, nIndex + 1);
        pBar = pNext;
    }
    return pResult;
}

int CMidiPart::GetEndTick() const
{
    const CMidiSystem* pLast = GetLastSystem();
    return pLast != nullptr ? pLast->GetStartTick() + pLast->GetLength() : 0;
}

// Gives the number counted from 0, where a multi-measure rest counts with its repeats: after bars
// with repeat counts 1 and 4 the third bar has the number 5. A bar of another part gives -1.
int CMidiPart::GetMeasureNumberOfBar(const CMidiSystem* pBar) const
{
    const int nIndex = IndexOfBar(pBar);
    if (nIndex < 0)
        return -1;
    int nNumber = 0;
    for (int i = 0; i < nIndex; ++i)
        nNumber += GetBarByIndex(i)->GetRepeatCount();
    return nNumber;
}

// Counted from 1, with 0 for a part without bars. If the last bar is a rest of several measures,
// this is the number of its first one.
int CMidiPart::GetLastBarMeasureNumber() const
{
    const int nNumber = GetMeasureNumberOfBar(GetLastSystem());
    return nNumber < 0 ? 0 : nNumber + 1;
}

// Collects the first unbroken run of systems with highlighted measures: with systems 2, 3 and 5
// highlighted it takes 2 and 3. Without highlighting, the play order of the whole part is built
// instead. Null means that the part has no score.
std::unique_ptr<CSystemSequence> CMidiPart::CollectScoreSystems() const
{
    const CPart* pPart = GetScorePart();
    if (pPart == nullptr)
        return nullptr;
    auto pSequence = std::make_unique<CSystemSequence>();
    const CSystemManager* pManager = pPart->GetSystemManager();
    const int nCount = pManager != nullptr ? pManager->GetSystemCount() : 0;
    for (int k = 0; k < nCount; ++k) {
        CSystem* pSystem = pManager->GetSystem(k);
        if (pSystem->HasHighlightedMeasure())
            pSequence->Append({k, pSystem, 0});
        else if (!pSequence->IsEmpty())
            break;
    }
    if (pSequence->IsEmpty())
        CPlayOrderBuilder().Build(pPart, *pSequence);
    return pSequence;
}

// Sets each start to the previous bar's start plus its length, from nFromIndex on, and relies on
// the start before that index being right. It may stop early, so a caller that changed lengths or
// moved bars has to mark them as stale first.
void CMidiPart::RecomputeStartTicks(int nFromIndex)
{
    StopPlayback();
    const int nCount = GetBarCount();
    const int nFrom = std::max(nFromIndex, 0);
    int nStop = nCount;
    for (int i = nFrom; i < nCount; ++i) {
        CMidiSystem* pBar = m_bars[static_cast<size_t>(i)].get();
        const CMidiSystem* pPrev = i > 0 ? m_bars[static_cast<size_t>(i) - 1].get() : nullptr;
        const int nStart =
            pPrev != nullptr ? ClampToInt(static_cast<std::int64_t>(pPrev->GetStartTick()) + pPrev->GetLength()) : 0;
        // Once a computed start equals the stored one, the bars behind it would come out unchanged
        // as well. That holds just past the stale range and when no bar takes its length from the
        // score, as such a length can differ without a mark.
        if (i > nFrom && i > m_nStaleLast && m_nScoreLengthBars == 0 && nStart == pBar->GetStartTick()) {
            nStop = i;
            break;
        }
        pBar->SetStartTick(nStart);
    }
    // If the stale range begins at or after nFrom, the loop has covered it and it is emptied.
    // Otherwise the part before nFrom stays stale: 2 to 8 recomputed from 5 leaves 2 to 4.
    if (m_nStaleFirst >= nFrom) {
        m_nStaleFirst = INT_MAX;
        m_nStaleLast = -1;
    } else {
        m_nStaleLast = std::min(m_nStaleLast, nFrom - 1);
    }
    UpdateOrderedBars(nFrom, nStop);
}

// Updates m_nOrderedBars, the number of leading bars whose starts do not fall, on which the binary
// search in FindBarContaining rests. nStop is the index of the first bar that kept its start, or
// the bar count.
void CMidiPart::UpdateOrderedBars(int nFrom, int nStop)
{
    const int nCount = GetBarCount();
    const int nKept = m_nOrderedBars;
    // A run that ends before the recomputed bars stays as it was.
    if (nKept < nFrom) {
        m_nOrderedBars = std::min(nKept, nCount);
        return;
    }
    const auto falls = [this](int j) {
        return m_bars[static_cast<size_t>(j)]->GetStartTick() < m_bars[static_cast<size_t>(j) - 1]->GetStartTick();
    };
    int j = std::max(nFrom, 1);
    // nStop itself is compared too, because the bar before it may have a new start. With 10
    // ordered bars, nFrom 3 and nStop 6, the pairs ending at 3 to 6 are checked and the old count
    // of 10 is kept.
    for (; j < nCount && j <= nStop; ++j) {
        if (falls(j)) {
            m_nOrderedBars = j;
            return;
        }
    }
    // The starts from nStop on are as they were.
    if (j < nCount && nKept > nStop) {
        m_nOrderedBars = nKept;
        return;
    }
    // The old run ended within the recomputed bars and that break is gone, so the run may now
    // reach further and is followed to the next fall.
    while (j < nCount && !falls(j))
        ++j;
    // Without bars j is 1, and the minimum brings the count to 0.
    m_nOrderedBars = std::min(j, nCount);
}

// Widens the one stale range to include the given bars: 2 to 3 followed by 7 to 7 becomes 2 to 7.
// Nothing is recomputed here, so the start ticks stay old until RecomputeStartTicks runs.
void CMidiPart::MarkStartsStale(int nFirst, int nLast)
{
    if (nFirst > nLast)
        return;
    m_nStaleFirst = std::min(m_nStaleFirst, nFirst);
    m_nStaleLast = std::max(m_nStaleLast, nLast);
}

void CMidiPart::OnBarLengthChanged(const CMidiSystem* pBar)
{
    const int nIndex = IndexOfBar(pBar);
    // The bar's own start does not depend on its length, so the mark goes to the next one. Bars
    // behind that need none, as a changed start carries on from bar to bar.
    if (nIndex >= 0)
        MarkStartsStale(nIndex + 1, nIndex + 1);
}

void CMidiPart::OnAllBarLengthsChanged()
{
    // Bar 0 starts at 0 whatever the lengths are. With fewer than two bars the range is empty and
    // is ignored.
    MarkStartsStale(1, GetBarCount() - 1);
}

void CMidiPart::OnOwnMeterChanged(BOOL bOwn)
{
    m_nScoreLengthBars += bOwn ? -1 : 1;
}

// Tells whether the bars whose meter differs from the bar before carry a time signature event. The
// answer is kept until InvalidateMeterRuns, so code that changes meters or such events has to call
// that.
BOOL CMidiPart::AreMeterRunsWhole() const
{
    if (m_nMeterRuns == meterRunsUnknown) {
        m_nMeterRuns = meterRunsWhole;
        for (int i = 1; i < GetBarCount(); ++i) {
            const CMidiSystem* pBar = GetBarByIndex(i);
            if (pBar->GetTimeSignatureEvent() == nullptr && !(pBar->GetMeter() == GetBarByIndex(i - 1)->GetMeter())) {
                m_nMeterRuns = meterRunsBroken;
                break;
            }
        }
    }
    return m_nMeterRuns == meterRunsWhole;
}

// Gives measure and beat counted from 0. With a bar of 1920 ticks followed by a rest of four such
// measures, tick 6240 passes the first bar, leaving 4320; that is 2 more measures and 480 ticks,
// so the measure is 3 and the 480 are split into beat and tick.
void CMidiPart::TickToPosition(int nTick, int& nMeasure, int& nBeat, int* pTickInBeat) const
{
    nMeasure = nBeat = 0;
    const CMidiSystem* pBar = GetFirstSystem();
    if (pBar == nullptr)
        return;
    // The last bar is not left, so a tick past the end goes on counting in measures of that bar's
    // length.
    while (nTick >= pBar->GetEndTick() && pBar->GetNext() != nullptr) {
        nMeasure += pBar->GetRepeatCount();
        pBar = pBar->GetNext();
    }
    int nRest = nTick - pBar->GetStartTick();
    const int nBarLength = pBar->GetBarLength();
    if (nBarLength > 0 && nRest >= nBarLength) {
        nMeasure += nRest / nBarLength;
        nRest %= nBarLength;
    }
    int nTickInBeat = 0;
    nBeat = pBar->TickToBeat(nRest, nTickInBeat);
    if (pTickInBeat != nullptr)
        *pTickInBeat = nTickInBeat;
}

// The reverse of TickToPosition, with measure and beat counted from 0. Negative input or a part
// without bars gives 0. In 4/4 bars of 1920 ticks, measure 1 with beat 5 carries one measure and
// leaves beat 1: 1920 + 1920 + 480 = 4320.
int CMidiPart::PositionToTick(int nMeasure, int nBeat, int nTick) const
{
    const CMidiSystem* pBar = GetFirstSystem();
    if (nMeasure < 0 || nBeat < 0 || nTick < 0 || pBar == nullptr)
        return 0;
    std::int64_t nSum = 0;
    int nRepeats = pBar->GetRepeatCount();
    while (nMeasure > 0) {
        while (nRepeats > 0 && nMeasure > 0) {
            --nMeasure;
            --nRepeats;
            nSum += pBar->GetBarLength();
        }
        const int nNumerator = pBar->GetNumerator();
        if (nMeasure == 0 && nNumerator > 0 && nBeat >= nNumerator) {
            // The beat runs past the measure: it carries into the next one.
            nBeat -= nNumerator;
            ++nMeasure;
            // Measures of this rest are left, so the carried one is taken from the same bar.
            if (nRepeats > 0)
                continue;
        }
        if (pBar->GetNext() != nullptr) {
            pBar = pBar->GetNext();
            nRepeats = pBar->GetRepeatCount();
            continue;
        }
        // Past the last bar the remaining measures are counted with its length, and surplus beats
        // are turned into measures the same way.
        nSum += static_cast<std::int64_t>(pBar->GetBarLength()) * nMeasure;
        if (nNumerator > 0) {
            while (nBeat >= nNumerator) {
                nMeasure = nBeat / nNumerator;
                nBeat %= nNumerator;
                nSum += static_cast<std::int64_t>(pBar->GetBarLength()) * nMeasure;
            }
        }
        break;
    }
    // pBar is now the bar the position falls in, whose beat length applies to the remaining beats.
    if (nBeat > 0)
        nSum += static_cast<std::int64_t>(nBeat) * pBar->GetBeatTicks();
    return static_cast<int>(std::min<std::int64_t>(nSum + nTick, INT32_MAX));
}

CString CMidiPart::FormatTime(int nTick) const
{
    CString strText;
    if (IsMidiTimeInTicks()) {
        strText.Format("%d", nTick);
        return strText;
    }
    int nMeasure = 0;
    int nBeat = 0;
    int nTickInBeat = 0;
    TickToPosition(nTick, nMeasure, nBeat, &nTickInBeat);
    // Measure and beat are shown from 1 and the tick from 0, so tick 0 reads 1:1:0000.
    strText.Format("%u:%u:%04u", static_cast<unsigned>(nMeasure + 1), static_cast<unsigned>(nBeat + 1),
                   static_cast<unsigned>(nTickInBeat));
    return strText;
}

CString CMidiPart::FormatPosition(int nMeasure, int nBeat, int nTick) const
{
    // Just the tick format needs a conversion; otherwise the given position is written as it
    // stands, without carrying surplus beats.
    if (IsMidiTimeInTicks())
        return FormatTime(PositionToTick(nMeasure, nBeat, nTick));
    CString strText;
    strText.Format("%u:%u:%04u", static_cast<unsigned>(nMeasure + 1), static_cast<unsigned>(nBeat + 1),
                   static_cast<unsigned>(nTick));
    return strText;
}

// Reads what FormatTime writes and gives -1 for text it cannot use. FormatTime's numbers from 1
// are turned back to counting from 0.
int CMidiPart::ParseTime(const CString& strText) const
{
    const char* pszText = strText;
    if (IsMidiTimeInTicks()) {
        char* pszEnd = nullptr;
        const long nValue = std::strtol(pszText, &pszEnd, 10);
        // strtol gives 0 for text that is no number, and the unread remainder tells this from a
        // real 0. So "abc" fails, while "12x" gives 12 and an empty text 0.
        if (nValue == 0 && pszEnd != nullptr && *pszEnd != '\0')
            return -1;
        return static_cast<int>(nValue);
    }
    int nMeasure = 0;
    int nBeat = 0;
    int nTick = 0;
    // Fields that are not read stay 0. "3:2" therefore means tick 0 of that beat, while "3" alone
    // leaves the beat at -1 after the subtraction and fails.
    std::sscanf(pszText, "%d:%d:%d", &nMeasure, &nBeat, &nTick);
    --nMeasure;
    --nBeat;
    if (nMeasure < 0 || nBeat < 0 || nTick < 0)
        return -1;
    return PositionToTick(nMeasure, nBeat, nTick);
}

// A program change in the event's own track wins over those of other tracks, even if theirs is
// later. An event not yet in a measure has no time, so the end of the part stands in for it.
CMidiInstrument* CMidiPart::FindProgramInstrument(const CMidiTrackEvent* pEvent, int nChannel, int nPort) const
{
    if (pEvent == nullptr)
        return nullptr;
    const CMidiTrack* pTrack = pEvent->GetTrack();
    const int nTick = pEvent->GetMeasure() != nullptr ? pEvent->GetAbsoluteTime() : GetEndTick();
    const CMidiProgramChange* pChange = pTrack != nullptr ? pTrack->FindProgramChange(nTick, nChannel, nPort) : nullptr;
    if (pChange == nullptr)
        pChange = FindProgramChangeInTracks(nTick, nChannel, nPort);
    return pChange != nullptr ? pChange->GetInstrument() : nullptr;
}

// Gives events the instrument of the last program change the iterator has passed for their port
// and channel. The track's own change comes first, then the latest one in the part; events ahead
// of both keep theirs. If one track sets a program on channel 3, another track's events on channel
// 3 follow it until that track sets its own.
void CMidiPart::ApplyProgramChanges(COperationManager* pManager)
{
    using ProgramMap = std::map<std::pair<int, int>, CMidiInstrument*>;
    if (pManager != nullptr)
        pManager->BeginOperation(IDS_CHANGE_MIDI_CHANNEL);
    std::map<const CMidiTrack*, ProgramMap> trackPrograms;
    ProgramMap partPrograms;
    CMidiFlatIterator iterator(TRUE, this, nullptr, FALSE);
    while (iterator.Next()) {
        auto* pEvent = EventCast<CMidiEvent>(iterator.GetEvent());
        CMidiInstrument* pInstrument = pEvent != nullptr ? pEvent->GetInstrument() : nullptr;
        if (pInstrument == nullptr)
            continue;
        const std::pair<int, int> key{pInstrument->GetPort(), pInstrument->GetChannel()};
        ProgramMap& programs = trackPrograms[pEvent->GetTrack()];
        if (CMidiProgramChange::Matches(*pEvent)) {
            programs[key] = pInstrument;
            partPrograms[key] = pInstrument;
            continue;
        }
        const auto lookUp = [&key](const ProgramMap& map) {
            const auto found = map.find(key);
            return found != map.end() ? found->second : nullptr;
        };
        CMidiInstrument* pFound = lookUp(programs);
        if (pFound == nullptr)
            pFound = lookUp(partPrograms);
        if (pFound != nullptr && pFound != pInstrument)
            pEvent->ChangeInstrument(pManager, pFound);
    }
    if (pManager != nullptr)
        pManager->EndOperation();
}

// The strict comparison lets the earlier track win when two changes have the same time.
CMidiProgramChange* CMidiPart::FindProgramChangeInTracks(int nTick, int nChannel, int nPort) const
{
    CMidiProgramChange* pLatest = nullptr;
    for (const auto& pTrack : m_tracks) {
        CMidiProgramChange* pChange = pTrack->FindProgramChange(nTick, nChannel, nPort);
        if (pChange != nullptr && (pLatest == nullptr || pChange->GetAbsoluteTime() > pLatest->GetAbsoluteTime()))
            pLatest = pChange;
    }
    return pLatest;
}

void CMidiPart::OnDivisionChanged(int nOldDivision, int /*nNewDivision*/)
{
    // Marking the bars rules out the early stop. The tracks are told after the starts are
    // recomputed, so they find the bars in the new division.
    OnAllBarLengthsChanged();
    RecomputeStartTicks(0);
    for (size_t i = 0; i < m_tracks.size(); ++i)
        m_tracks[i]->OnDivisionChanged(nOldDivision);
}

void CMidiPart::OnDivisionRestored()
{
    OnAllBarLengthsChanged();
    RecomputeStartTicks(0);
    for (const auto& pTrack : m_tracks)
        pTrack->OnDivisionRestored();
}

void CMidiPart::ResortEvents(int nOrder)
{
    for (const auto& pTrack : m_tracks)
        pTrack->ResortEvents(nOrder);
}

void CMidiPart::AddStyle(CMidiStyle* pStyle)
{
    // Kept in the part as well, because InsertTrack copies m_styles to tracks added later.
    m_styles.AddStyle(pStyle);
    for (const auto& pTrack : m_tracks)
        pTrack->AddStyle(pStyle);
}

void CMidiPart::RemoveStyle(int nKind)
{
    m_styles.RemoveStyle(nKind);
    for (const auto& pTrack : m_tracks)
        pTrack->RemoveStyle(nKind);
}

void CMidiPart::RerenderTracks()
{
    for (const auto& pTrack : m_tracks)
        pTrack->Rerender();
}

namespace {

// Bar order, and within a bar the later tracks first.
BOOL IsQueuedBefore(const CMidiMeasure* a, const CMidiMeasure* b)
{
    // A measure without a bar counts as bar -1 and so comes before the others.
    const int nBarA = a->GetBar() != nullptr ? a->GetBar()->GetBarIndex() : -1;
    const int nBarB = b->GetBar() != nullptr ? b->GetBar()->GetBarIndex() : -1;
    if (nBarA != nBarB)
        return nBarA < nBarB;
    const int nTrackA = a->GetTrack() != nullptr ? a->GetTrack()->GetGlobalIndex() : -1;
    const int nTrackB = b->GetTrack() != nullptr ? b->GetTrack()->GetGlobalIndex() : -1;
    return nTrackA > nTrackB;
}

} // namespace

BOOL CMidiPart::IsQueued(const CMidiMeasure* pMeasure) const
{
    return std::find(m_pending.begin(), m_pending.end(), pMeasure) != m_pending.end();
}

// Puts the measure into m_pending at its sorted place and into m_pendingWork, the list
// FlushPendingUpdates has yet to widen. Null and measures already queued are ignored, which lets
// that loop come to an end.
void CMidiPart::QueueMeasure(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr || IsQueued(pMeasure))
        return;
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [pMeasure](const CMidiMeasure* pQueued) { return !IsQueuedBefore(pQueued, pMeasure); });
    // A measure waits in one part's queue at a time. Taking it out of the other part does not
    // touch this m_pending, so the place found above stays valid.
    if (CMidiPart* pOther = pMeasure->GetQueuedIn(); pOther != nullptr && pOther != this)
        pOther->UnqueueMeasure(pMeasure);
    m_pending.insert(it, pMeasure);
    m_pendingWork.insert(m_pendingWork.begin(), pMeasure);
    // A measure queued again during a flush no longer counts as taken out.
    m_unqueued.erase(std::remove(m_unqueued.begin(), m_unqueued.end(), pMeasure), m_unqueued.end());
    pMeasure->SetQueuedIn(this);
}

// To be called before a queued measure is destroyed, since the measure is written to here.
void CMidiPart::UnqueueMeasure(CMidiMeasure* pMeasure)
{
    if (pMeasure == nullptr)
        return;
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), pMeasure), m_pending.end());
    m_pendingWork.erase(std::remove(m_pendingWork.begin(), m_pendingWork.end(), pMeasure), m_pendingWork.end());
    // A running flush works on copies of the queue, so it learns from m_unqueued which of their
    // pointers it must not touch any more.
    if (m_nFlushDepth > 0)
        m_unqueued.push_back(pMeasure);
    if (pMeasure->GetQueuedIn() == this)
        pMeasure->SetQueuedIn(nullptr);
}

void CMidiPart::ClearQueue()
{
    for (CMidiMeasure* pMeasure : m_pending)
        if (pMeasure->GetQueuedIn() == this)
            pMeasure->SetQueuedIn(nullptr);
    m_pending.clear();
    m_pendingWork.clear();
}

// Works in a fixed order: widen the queue, bring the start ticks up to date, rebuild the measures
// and, with bRegroup, render them. The queue is empty afterwards, and with an empty queue nothing
// happens.
void CMidiPart::FlushPendingUpdates(BOOL bRegroup)
{
    if (m_pending.empty())
        return;
    while (!m_pendingWork.empty()) {
        std::vector<CMidiMeasure*> work;
        // The list is swapped out because QueueMeasure adds to m_pendingWork inside the loop. The
        // outer loop repeats until no new measure turns up.
        work.swap(m_pendingWork);
        for (CMidiMeasure* pMeasure : work) {
            if (bRegroup)
                pMeasure->Invalidate(TRUE);
            // The first measure of a bar is brought in whenever another measure of that bar is
            // queued.
            if (CMidiSystem* pBar = pMeasure->GetBar())
                QueueMeasure(pBar->GetFirstMeasure());
        }
    }
    if (m_pMidi != nullptr)
        m_pMidi->EnsureFirstTempo();
    // Start ticks follow the first queued bar whose length follows the score.
    for (const CMidiMeasure* pMeasure : m_pending) {
        const CMidiSystem* pBar = pMeasure->GetBar();
        if (pBar != nullptr && !pBar->HasOwnMeter()) {
            // The queue is in bar order, so this is the lowest such bar, and the recomputation
            // from it reaches the later ones.
            RecomputeStartTicks(pBar->GetBarIndex());
            break;
        }
    }
    // A rebuild may queue further measures, which moves the queue, and
    // take queued ones out, also through a flush of its own: it runs on the
    // measures queued before it that no one took out since.
    if (m_nFlushDepth++ == 0)
        m_unqueued.clear();
    const auto isTakenOut = [this](const CMidiMeasure* pMeasure) {
        return std::find(m_unqueued.begin(), m_unqueued.end(), pMeasure) != m_unqueued.end();
    };
    const std::vector<CMidiMeasure*> queued = m_pending;
    for (CMidiMeasure* pMeasure : queued) {
        if (!isTakenOut(pMeasure))
            pMeasure->RebuildFromScore(FALSE);
    }
    if (bRegroup) {
        // Rendering may queue measures again; they are current after it.
        const std::vector<CMidiMeasure*> rendered = m_pending;
        for (CMidiMeasure* pMeasure : rendered)
            if (!isTakenOut(pMeasure))
                pMeasure->Render();
    }
    if (--m_nFlushDepth == 0)
        m_unqueued.clear();
    // This also drops measures that were queued again while the work ran.
    ClearQueue();
}

// Hands the events of the first track to new tracks: one for each channel in use, or a single one
// at the end without bByChannel. A part without bars or tracks is left as it is.
void CMidiPart::SplitByChannel(BOOL bByChannel)
{
    CMidiTrack* pFirst = GetFirstTrack();
    if (m_bars.empty() || pFirst == nullptr)
        return;
    const CMidiMetaEOT* pEnd = pFirst->GetEndOfTrack();
    // Read before the new tracks are made, so that they end where the first track does, or at the
    // part's end if it has no placed end event.
    const int nEndTick = pEnd != nullptr && pEnd->GetMeasure() != nullptr ? pEnd->GetAbsoluteTime() : GetEndTick();
    const auto addTrack = [&](int nIndex) {
        CMidiTrack* pTrack = InsertTrackWithMeasures(nIndex);
        pTrack->SetEndOfTrack(nEndTick);
        return pTrack;
    };
    constexpr int CHANNEL_COUNT = 16;
    std::vector<CMidiTrack*> channelTracks(CHANNEL_COUNT, nullptr);
    CMidiTrack* pDefault = nullptr;
    if (bByChannel) {
        for (const CMidiInstrument* pInstrument : pFirst->GetUsedInstruments(FALSE)) {
            const int nChannel = pInstrument->GetChannel();
            // Several instruments can share a channel, which still gets one track.
            if (nChannel < 0 || nChannel >= CHANNEL_COUNT || channelTracks[static_cast<size_t>(nChannel)] != nullptr)
                continue;
            // Counting the lower channels that already have a track keeps the new ones in channel
            // order behind the first. If channels 9, 0 and 4 turn up in that order, they are
            // inserted at 1, 1 and 2 and end up as 0, 4, 9.
            const auto nLower = std::count_if(channelTracks.begin(), channelTracks.begin() + nChannel,
                                              [](const CMidiTrack* pTrack) { return pTrack != nullptr; });
            channelTracks[static_cast<size_t>(nChannel)] = addTrack(1 + static_cast<int>(nLower));
        }
        // When channel tracks were made, this is the one of the lowest channel; if the first track
        // is alone, it stands in itself.
        pDefault = GetTrackCount(FALSE) >= 2 ? GetTrack(1) : pFirst;
    } else {
        pDefault = addTrack(GetTrackCount(FALSE));
        channelTracks.assign(CHANNEL_COUNT, pDefault);
    }
    // Channels not in use are null entries in the list, so pDefault goes along with it.
    pFirst->DistributeEvents(channelTracks, pDefault);
}

CMidiRangeSelectionObject* CMidiPart::GetRangeChild(int nIndex) const
{
    return GetTrack(nIndex);
}

} // namespace tv
