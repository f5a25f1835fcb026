#pragma once
// One track's share of one bar: the events of the track that fall into the
// bar, owned here and kept in time order, which is the order playback, the
// file writer and the editor views walk them. A measure of a score document
// is the partner of one score measure. The note groups that put generated
// events here are listed too, so that the measure can render them again.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiRangeSelectionObject.h"
#include "MIDI/MidiSystem.h"
#include "Score/Direction.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CDrumData;
class CMeasure;
class CMidiMetaKeySignature;
class CMidiNoteGroup;
class CMidiPart;
struct CMidiLyricItem;
class CMidiTrack;
class CMidiTrackEvent;
class COperationManager;

class CMidiMeasure : public CMidiRangeSelectionObject {
public:
    explicit CMidiMeasure(int nId);
    // Detaches the note groups, then deletes the events.
    ~CMidiMeasure() override;
    CMidiMeasure(const CMidiMeasure&) = delete;
    CMidiMeasure& operator=(const CMidiMeasure&) = delete;

    // Whether a comes before b at equal or different offsets.
    static BOOL PlayedBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b);
    static BOOL WrittenBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b);

    // Navigation and time.
    CMidiTrack* GetTrack() const { return m_pTrack; }
    CMidiSystem* GetBar() const { return m_pBar; }
    // Set by the track that adopts the measure into a bar.
    void SetTrack(CMidiTrack* pTrack) { m_pTrack = pTrack; }
    void SetBar(CMidiSystem* pBar) { m_pBar = pBar; }
    // The part whose queue of measures to refresh holds this one, if any.
    CMidiPart* GetQueuedIn() const { return m_pQueuedIn; }
    void SetQueuedIn(CMidiPart* pPart) { m_pQueuedIn = pPart; }
    // The measure's place in its track's chain, -1 outside one; kept by the
    // track.
    int GetTrackPosition() const { return m_nTrackPosition; }
    void SetTrackPosition(int nPosition) { m_nTrackPosition = nPosition; }
    // The kinds of event the track looks up by time (CMidiTrack::KindKey)
    // that the measure holds, each with its count.
    const std::vector<std::pair<long long, int>>& GetIndexedKinds() const { return m_indexedKinds; }
    BOOL HoldsKind(long long nKey) const;
    CMidiPart* GetPart() const;
    CMidiMeasure* GetNext() const;
    CMidiMeasure* GetPrev() const;
    CMeasure* GetScoreMeasure() const;
    // The bar's length with its repetitions; 0 without a bar.
    int GetLength() const;
    int GetBeatTicks() const;
    int GetStartTick() const;
    int ScoreUnitsToTicks(std::int64_t nUnits) const;
    void GetTimeSignature(CMidiMeter& meter) const;
    BOOL IsRepeatLast() const { return m_bRepeatLast; }
    void SetRepeatLastFlag(BOOL bRepeatLast) { m_bRepeatLast = bRepeatLast; }

    // Events.
    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    CMidiTrackEvent* GetEvent(int nIndex) const { return m_events[static_cast<size_t>(nIndex)].get(); }
    BOOL HoldsEvent(const CMidiTrackEvent* pEvent) const;
    // Adopts a detached event, puts it in time order and registers its
    // instrument with the track; answers the event.
    CMidiTrackEvent* AddEvent(std::unique_ptr<CMidiTrackEvent> pEvent);
    // The same in this very measure, also for a tempo or meter event: undo
    // brings a deleted event back where it was.
    CMidiTrackEvent* AddEventHere(std::unique_ptr<CMidiTrackEvent> pEvent);
    // Lets an event go: the play controller forgets it, the track its
    // instrument use. Answers the event, or null when deleted or not here.
    std::unique_ptr<CMidiTrackEvent> RemoveEvent(CMidiTrackEvent* pEvent, BOOL bDelete);
    // Moves an event of the list to its place in time order, searching
    // after pAfter when given; an end event follows its start event.
    void ReinsertEvent(CMidiTrackEvent* pEvent, CMidiTrackEvent* pAfter);
    // Moves an event of the list to the index when its offset stays in
    // order there: an event brought back takes its rank among the events of
    // its tick again, whichever rank the kinds' rules would give it. False,
    // changing nothing, when the offsets would be out of order.
    BOOL MoveEventToIndex(CMidiTrackEvent* pEvent, int nIndex);
    // The event's index in the list, -1 when it is not here.
    int GetEventIndex(const CMidiTrackEvent* pEvent) const { return IndexOfEvent(pEvent); }
    void SortEvents();
    void SortEventsByWrittenTime();
    // 1: written order; anything else: played order.
    void SortEventsBy(int nKind);
    void DeleteAllEvents(BOOL bDelete);
    // A new empty event of the status and type at the offset: recorded
    // when the manager records, else made directly. Answers the event.
    CMidiTrackEvent* CreateEvent(COperationManager* pManager, int nId, int nOffset, int nStatus, int nType);
    void RegisterInstruments();
    void UnregisterInstruments();
    void UnsyncEvents();

    // Note groups with events here, by kind and first tick.
    int GetNoteGroupCount() const { return static_cast<int>(m_noteGroups.size()); }
    CMidiNoteGroup* GetNoteGroup(int nIndex) const { return m_noteGroups[static_cast<size_t>(nIndex)]; }
    // Each pairs with the group's RegisterMeasure and UnregisterMeasure.
    void AddNoteGroup(CMidiNoteGroup* pGroup);
    void RemoveNoteGroup(CMidiNoteGroup* pGroup);
    void DetachAllNoteGroups();

    // Queued for the track's next flush; with bNotify the measure's groups
    // hear of the change.
    void Invalidate(BOOL bNotify);
    void FlushPendingUpdates(BOOL bRender);
    // The events of score chunks are refilled from them, then the styles
    // and note groups make their events anew.
    void Render();
    // The measure's own events follow the score again; with bRender the
    // groups render after them, else the events are only re-sorted.
    void RebuildFromScore(BOOL bRender);
    // Of tempo events sharing an offset, the last and those entered by
    // the user stay.
    void RemoveDuplicateTempos();
    // Generated notes that overlap a note of the same voice and key are cut
    // back, moved after it or deleted; a notated note that a generated one
    // (or a grouped note's last piece) overlaps shortens that one instead.
    void ResolveOverlaps();
    // -1 before the first scan or without notes.
    int GetLowKey() const { return m_nLowKey; }
    int GetHighKey() const { return m_nHighKey; }
    void UpdateKeyRange();
    void ScanVoices();
    BOOL IsVoiceUsed(int nVoice) const;
    BOOL IsAnyMarked() const;
    BOOL HasSelStateEvent() const;
    // Adds every note's key to the sum and count and flags it in the table.
    void SumNoteKeys(int& nSum, int& nCount, std::array<BYTE, 128>& table) const;

    // Selection over the events.
    void SelectAll(BOOL bSelf) override;
    void DeselectAll(BOOL bSelf) override;
    // A channel event is marked only when its channel (or voice) has its
    // bit in the mask.
    void MarkRange(int nFrom, int nTo, int nMask) override;
    void MarkAll(BOOL bSelf) override;
    void UnmarkAll(BOOL bSelf) override;
    void SetSelStateAll(BYTE byState, BOOL bSelf) override;
    void CommitMarkAll(BOOL bSelf) override;

    // Undoable changes.
    static CMidiMeasure* Insert(COperationManager* pManager, CMidiTrack* pTrack, CMidiSystem* pBar);
    void Delete(COperationManager* pManager);
    // The event removal of Delete, without a step of its own. bKeepScoreMade:
    // after the score measure was cleared, what the score still makes stays
    // as a rebuild would give it: the bar's key signature and the controller
    // events of chunks left in place (a companion whose owner is elsewhere).
    void ClearEvents(COperationManager* pManager, BOOL bKeepScoreMade = FALSE);
    void SetRepeatLast(COperationManager* pManager, BOOL bRepeatLast);
    void ReorderScoreVoices(COperationManager* pManager);
    // The key through the score measure when there is one (the mode on the
    // bar's key event of the track), else on the bar's key event of the
    // track, inserted when there is none (the answer is then null).
    CMidiMetaKeySignature* SetKeySignature(COperationManager* pManager, int nKey, int nMode);
    // The bar's key signature of this measure's track, no undo.
    void SetBarKeySignature(int nKey, int nMode);
    void RemoveBarKeySignature();
    // Syllable groups for the karaoke view: one per vertical event with
    // lyrics (a syllable per verse), else one per lyric event in the bar.
    std::vector<std::vector<CMidiLyricItem>> CollectLyrics() const;

    // Hands the events to the tracks of their channels (the table's track
    // of a channel, else the default track) when those have a measure here.
    void DistributeEventsByChannel(const std::vector<CMidiTrack*>& channelTracks, CMidiTrack* pDefaultTrack);
    // Rebuilds a drum-track measure from a pattern (null: empty). The first
    // measure keeps its pan and volume controllers. The bar's repetitions
    // play the pattern measures of score measures nMeasure, nMeasure + 1 ...
    void FillFromDrumPattern(CDrumData* pPattern, int nMeasure);

    // Finding; an offset is the played one unless nKind is 1.
    CMidiTrackEvent* FindEventById(int nId) const;
    CMidiTrackEvent* FindNoteAt(int nOffset, int nKey) const;
    // The event after (before) the given one; null gives the first (last).
    CMidiTrackEvent* GetAdjacentEvent(const CMidiTrackEvent* pFrom, Direction direction) const;
    CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* pAfter) const;
    CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* pBefore) const;
    CMidiTrackEvent* FindAdjacentOfKind(const CMidiTrackEvent* pFrom, int nStatus, int nNumber, Direction direction) const;
    CMidiTrackEvent* FindNextOfKind(const CMidiTrackEvent* pAfter, int nStatus, int nNumber) const;
    CMidiTrackEvent* FindPrevOfKind(const CMidiTrackEvent* pBefore, int nStatus, int nNumber) const;
    CMidiTrackEvent* FindOfKindAtOrAfter(int nOffset, int nStatus, int nNumber) const;
    CMidiTrackEvent* FindLastOfKindBefore(int nOffset, int nStatus, int nNumber) const;
    CMidiTrackEvent* FindFirstAtOrAfter(int nOffset, int nKind) const;
    CMidiTrackEvent* FindLastBefore(int nOffset, int nKind) const;

private:
    friend class CMidiTrackEvent;

    // Every event that no note group made, note-offs aside, follows its
    // score chunk again.
    void RefillFromScore();
    // Render after the refill: styles, groups by kind and start, the
    // styles' second pass, the overlap clean-ups, the re-sort.
    void RenderGroups();
    // The attach half of AddEvent, run once the event names this measure.
    void OnEventAttached(CMidiTrackEvent* pEvent);
    // Whether the played sort carries a past b: the step of its insertion.
    static BOOL MovesBefore(const CMidiTrackEvent& a, const CMidiTrackEvent& b);
    // The last event, appended to events in played order, goes where the
    // played sort would take it.
    void InsertLastInOrder();
    // Clears the order flag when the events at nIndex - 1 and nIndex are
    // out of played order.
    void CheckOrderAt(size_t nIndex);
    // An event of the list changed what orders it (its offset, a value).
    void OnEventOrderChanged() { m_bInOrder = FALSE; }
    void CountKind(const CMidiTrackEvent& event, int nStep);
    // The detach half of RemoveEvent: the event no longer names this measure.
    std::unique_ptr<CMidiTrackEvent> TakeDetachedEvent(CMidiTrackEvent* pEvent);
    void RegisterInstrument(const CMidiTrackEvent& event, BOOL bAdd);
    int IndexOfEvent(const CMidiTrackEvent* pEvent) const;
    template <typename Less>
    void StableSort(Less less);
    void SortNoteGroups();
    // The first event that Delete may remove; null when none is left.
    CMidiTrackEvent* FindRemovableEvent(BOOL bKeepScoreMade) const;
    template <typename F>
    void ForEachEvent(F f) const;

    CMidiTrack* m_pTrack = nullptr;
    CMidiSystem* m_pBar = nullptr;
    CMidiPart* m_pQueuedIn = nullptr;
    std::vector<std::unique_ptr<CMidiTrackEvent>> m_events;
    // Whether the events are as the played sort leaves them, so that an
    // event added finds its place without sorting the others again; and
    // whether they were so before the event appended last.
    BOOL m_bInOrder = TRUE;
    BOOL m_bInOrderBeforeLast = FALSE;
    int m_nTrackPosition = -1;
    std::vector<std::pair<long long, int>> m_indexedKinds;
    std::vector<CMidiNoteGroup*> m_noteGroups;
    int m_nLowKey = -1;
    int m_nHighKey = -1;
    BOOL m_bRepeatLast = FALSE;
    std::array<int, 4> m_voiceUsed{};

protected:
    int GetRangeChildCount() const override { return 0; }
    CMidiRangeSelectionObject* GetRangeChild(int) const override { return nullptr; }
    int GetRangeEndTick() const override { return GetLength(); }
};

} // namespace tv
