#pragma once
// One part of the MIDI document, the partner of a score part. It owns its
// tracks and its bars, which form a grid: every bar has one measure slot
// per track. It converts between ticks and positions (measure, beat, tick;
// measures count the repetitions of multi-measure bars) and keeps the
// global numbering of tracks across parts.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiRangeSelectionObject.h"
#include "MIDI/MidiStylesGroup.h"

#include <climits>
#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrument;
class CMidiMeasure;
class CMidiProgramChange;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class COperationManager;
class CPart;
class CSystemSequence;

class CMidiPart : public CMidiRangeSelectionObject {
public:
    CMidiPart(int nId, CMidi* pMidi);
    // Deletes tracks and bars without hints.
    ~CMidiPart() override;
    CMidiPart(const CMidiPart&) = delete;
    CMidiPart& operator=(const CMidiPart&) = delete;

    CMidi* GetMidi() const { return m_pMidi; }
    // Back to a single empty first track and no bars.
    void Reset();
    CPart* GetScorePart() const;
    void InvalidateScoreLayout();
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    CString GetTitle(BOOL bShort) const;
    void StopPlayback();
    int GetPartIndex() const { return m_nPartIndex; }
    void SetPartIndex(int nIndex) { m_nPartIndex = nIndex; }
    // Global number of track 0: the track counts of the earlier parts.
    int GetFirstTrackNumber() const { return m_nFirstTrackNumber; }
    void SetFirstTrackNumber(int nNumber) { m_nFirstTrackNumber = nNumber; }

    // Tracks.
    int GetTrackCount(BOOL bWithoutFirst) const;
    CMidiTrack* GetTrack(int nIndex) const { return m_tracks[static_cast<size_t>(nIndex)].get(); }
    CMidiTrack* GetFirstTrack() const;
    int IndexOfTrack(const CMidiTrack* pTrack) const;
    CMidiTrack* FindTrackById(int nId) const;
    BOOL InsertTrack(int nIndex, std::unique_ptr<CMidiTrack> pTrack);
    void AppendTrack(std::unique_ptr<CMidiTrack> pTrack);
    // Takes the track out with its hints; answers it when not deleted.
    std::unique_ptr<CMidiTrack> RemoveTrack(CMidiTrack* pTrack, BOOL bDelete);
    BOOL CanDeleteTrack(const CMidiTrack* pTrack) const;
    // The automatic drum track when the part has one.
    CMidiTrack* GetDrumTrackIfAny() const { return m_pDrumTrack; }
    // The automatic drum track rebuilt from the first bar; made (named,
    // not deletable, a measure in every bar) when there is none.
    CMidiTrack* GetDrumTrack();
    void SetDrumTrack(CMidiTrack* pTrack) { m_pDrumTrack = pTrack; }
    BOOL HasMarked() const;

    // Bars.
    CMidiSystem* GetFirstSystem() const;
    CMidiSystem* GetLastSystem() const;
    int GetBarCount() const { return static_cast<int>(m_bars.size()); }
    CMidiSystem* GetBarByIndex(int nIndex) const;
    CMidiSystem* FindBarById(int nId) const;
    int IndexOfBar(const CMidiSystem* pBar) const;
    // The last bar starting at or before the tick (with bEndInclusive a
    // tick on a bar's start belongs to the bar before); the first bar for
    // an earlier tick.
    CMidiSystem* FindBarContaining(int nTick, BOOL bEndInclusive) const;
    // The bar that holds the tick, null when the tick lies past the last
    // bar's end.
    CMidiSystem* FindBarHolding(int nTick, BOOL bEndInclusive) const;
    // The same, walking from a nearby bar.
    CMidiSystem* FindBarFrom(CMidiSystem* pBar, int nTick, BOOL bEndInclusive) const;
    // Appends bars without undo until one contains the tick.
    CMidiSystem* GetBarAt(int nTick, BOOL bEndInclusive);
    CMidiSystem* AddBar(int nId, int nIndex, BOOL bAllTracks);
    CMidiSystem* AppendBar(BOOL bAllTracks);
    // Unlinks the bar and hands it to the caller.
    std::unique_ptr<CMidiSystem> RemoveBar(CMidiSystem* pBar, BOOL bRemoveAllMeasures);
    // Appends bars with undo until one contains the tick.
    CMidiSystem* EnsureBarAt(COperationManager* pManager, int nTick, BOOL bEndInclusive);
    // Makes the range lie in bars that stand for one measure each, with
    // undo: multi-measure rests it touches are split through the score,
    // bars appended past the end. The bar of the tick; null when the part
    // ends in a bar without length before the range does.
    CMidiSystem* UnfoldBarsForRange(COperationManager* pManager, int nTick, int nLength);
    int GetEndTick() const;
    // 0-based number of the bar's first measure; -1 for another part's bar.
    int GetMeasureNumberOfBar(const CMidiSystem* pBar) const;
    int GetLastBarMeasureNumber() const;
    // The score systems to play: the first unbroken run of systems with a
    // highlighted measure, else the part's play order with repeats and
    // jumps unrolled. Null without a score part; the caller owns the
    // sequence.
    std::unique_ptr<CSystemSequence> CollectScoreSystems() const;
    // Start ticks from this bar index on. Past the bars whose lengths
    // changed, a start found unchanged ends the walk: every later start
    // still follows from the one before it.
    void RecomputeStartTicks(int nFromIndex);
    // The bar's length may have changed (meter, repeat count, own meter):
    // the start after it is recomputed with the next walk that reaches it.
    void OnBarLengthChanged(const CMidiSystem* pBar);
    // Every length may have changed (the division).
    void OnAllBarLengthsChanged();
    // A bar took or gave up its own meter: bars that follow their score
    // system's length change it unseen, so no walk ends early past one.
    void OnOwnMeterChanged(BOOL bOwn);
    // Whether every bar without a time-signature event has the meter of the
    // bar before it; known until a meter, a time-signature event or the
    // bars or first measures change.
    BOOL AreMeterRunsWhole() const;
    void InvalidateMeterRuns() { m_nMeterRuns = meterRunsUnknown; }

    // Time and text.
    void TickToPosition(int nTick, int& nMeasure, int& nBeat, int* pTickInBeat) const;
    int PositionToTick(int nMeasure, int nBeat, int nTick) const;
    CString FormatTime(int nTick) const;
    CString FormatPosition(int nMeasure, int nBeat, int nTick) const;
    // -1 for text that names no position.
    int ParseTime(const CString& strText) const;

    // Events and instruments. The instrument of the latest program change
    // on the channel and port at the event's time, on the event's track
    // first, else on any track of the part; null when there is none.
    CMidiInstrument* FindProgramInstrument(const CMidiTrackEvent* pEvent, int nChannel, int nPort) const;
    // The latest such program change at or before the tick over all
    // tracks; on equal times the earlier track's.
    CMidiProgramChange* FindProgramChangeInTracks(int nTick, int nChannel, int nPort) const;
    // In one step: walking the part in time order, every channel event
    // takes the instrument of the latest program change on its port and
    // channel, on its own track first, else on any track of the part.
    void ApplyProgramChanges(COperationManager* pManager);

    void OnDivisionChanged(int nOldDivision, int nNewDivision);
    // The bars took back the division of before a change, whose undo puts
    // the events back where they lay.
    void OnDivisionRestored();
    // Every measure sorts its events: 1 by written time, else by played time.
    void ResortEvents(int nOrder);

    // Playback styles of the part, given to each track too.
    CMidiStylesGroup& GetStyles() { return m_styles; }
    void AddStyle(CMidiStyle* pStyle);
    void RemoveStyle(int nKind);
    void RerenderTracks();
    // The measures whose events must be made again: kept in bar order and,
    // within a bar, later tracks first; each is queued once until the flush.
    void QueueMeasure(CMidiMeasure* pMeasure);
    void UnqueueMeasure(CMidiMeasure* pMeasure);
    void ClearQueue();
    BOOL HasPendingUpdates() const { return !m_pending.empty(); }
    BOOL IsQueued(const CMidiMeasure* pMeasure) const;
    // Rebuilds the queued measures from the score; bRegroup first lets
    // their groups hear of the change and renders them after.
    void FlushPendingUpdates(BOOL bRegroup);
    // The first track of a format-0 file hands its channel events to new
    // tracks: one per channel its events use, following it in channel
    // order (bByChannel), else one for all. Tempo, meter and key stay.
    void SplitByChannel(BOOL bByChannel);

protected:
    int GetRangeChildCount() const override { return GetTrackCount(FALSE); }
    CMidiRangeSelectionObject* GetRangeChild(int nIndex) const override;
    int GetRangeEndTick() const override { return GetEndTick(); }

private:
    void RenumberTracksFrom(int nIndex);
    void RenumberBarsFrom(int nIndex);
    // The bars from nFirst to nLast may start where the bars before them
    // no longer end.
    void MarkStartsStale(int nFirst, int nLast);
    // The run of bars in start order after the starts from nFrom up to
    // (not including) nStop were recomputed.
    void UpdateOrderedBars(int nFrom, int nStop);
    int NextId() const;
    // A new track at the index with a measure in every bar.
    CMidiTrack* InsertTrackWithMeasures(int nIndex);
    // This part's and the later parts' first track numbers.
    void RenumberParts();

    CMidi* m_pMidi;
    CString m_strName;
    std::vector<std::unique_ptr<CMidiSystem>> m_bars;
    // How many bars from the first start no earlier than the bar before
    // them: the bar look-ups search these by halves.
    int m_nOrderedBars = 0;
    // The bars whose starts may not follow from the bar before them.
    int m_nStaleFirst = INT_MAX;
    int m_nStaleLast = -1;
    // Bars whose length follows their score system's.
    int m_nScoreLengthBars = 0;
    enum { meterRunsUnknown = -1, meterRunsBroken = 0, meterRunsWhole = 1 };
    mutable int m_nMeterRuns = meterRunsUnknown;
    std::vector<std::unique_ptr<CMidiTrack>> m_tracks;
    CMidiTrack* m_pDrumTrack = nullptr;
    CMidiStylesGroup m_styles;
    // The queue in its order, and the work list of measures whose bars'
    // first measures are still to be queued.
    std::vector<CMidiMeasure*> m_pending;
    std::vector<CMidiMeasure*> m_pendingWork;
    // The measures taken out of the queue while a flush runs, nested
    // flushes included, and not queued again since.
    std::vector<const CMidiMeasure*> m_unqueued;
    int m_nFlushDepth = 0;
    int m_nPartIndex = 0;
    int m_nFirstTrackNumber = 0;
};

// How MIDI times are shown and typed: 1 plain ticks, anything else
// measure:beat:tick counted from 1.
constexpr UINT PROPERTY_MIDI_TIME_FORMAT = 1282;
BOOL IsMidiTimeInTicks();

} // namespace tv
