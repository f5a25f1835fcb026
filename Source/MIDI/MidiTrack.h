#pragma once
// One track of a MIDI part: the chain of its measures, one per bar, which
// hold its events. The partner of a staff takes its name from the staff;
// other tracks keep their own. The track places events and notes at
// absolute ticks, splitting long notes into tied pieces over the following
// measures, keeps the end-of-track event, counts the instruments its events
// use and, for a staff or drum track, keeps one automatic program change per
// instrument. It also collects the measures whose playback a score change
// made stale.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiRangeSelectionObject.h"
#include "MIDI/MidiStylesGroup.h"
#include "Score/Direction.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tv {

class CMidi;
class CMidiInstrument;
class CMidiMeasure;
class CMidiMetaEOT;
class CMidiNote;
class CMidiPart;
class CMidiProgramChange;
class CMidiSystem;
class CMidiTrackEvent;
class COperationManager;
class CStaff;

class CMidiTrack : public CMidiRangeSelectionObject {
public:
    // Track 0 of a part is its first track.
    CMidiTrack(int nId, BOOL bFirstTrack);
    // Deletes the measures with their events.
    ~CMidiTrack() override;
    CMidiTrack(const CMidiTrack&) = delete;
    CMidiTrack& operator=(const CMidiTrack&) = delete;

    CMidiPart* GetPart() const { return m_pPart; }
    void SetPart(CMidiPart* pPart) { m_pPart = pPart; }
    CMidi* GetMidi() const;
    // The place in the part, -1 outside one; kept by the part.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    BOOL IsFirstTrack() const { return m_bFirstTrack; }
    BOOL IsDeletable() const { return m_bDeletable; }
    void SetDeletable(BOOL bDeletable) { m_bDeletable = bDeletable; }
    CStaff* GetStaff() const;
    BOOL IsDrumTrack() const;
    const CString& GetOwnName() const { return m_strName; }
    // The staff's name when a staff is linked, else the own name.
    CString GetName() const;
    // Stores the own name. A linked staff keeps its own: its track-name
    // event follows it and is rebuilt from it, so writing back would rename
    // the staff outside its undo step.
    void SetName(const CString& strName);
    // The own name becomes the text of the first track-name event, empty
    // without one.
    void ReadNameFromEvents();
    // For undo: the own name of a track without a staff, which its
    // track-name events set as they come, go, move and change (deleting one
    // keeps a name no event holds any more); none for a staff's track, which
    // its staff names. Giving back none changes nothing.
    std::optional<CString> GetEventsName() const;
    void GiveBackEventsName(const std::optional<CString>& name);
    // With undo: through the staff when there is one, else by the first
    // track-name event, inserted at the start when there is none.
    void Rename(COperationManager* pManager, const CString& strName);
    // "n: name" or, long and with several parts, "Part p, Track n: name".
    CString GetTitle(BOOL bShort) const;
    int GetGlobalIndex() const;

    // Measures.
    CMidiMeasure* GetFirstMeasure() const { return GetMeasureByIndex(0); }
    CMidiMeasure* GetLastMeasure() const { return GetMeasureByIndex(GetMeasureCount() - 1); }
    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    CMidiMeasure* GetMeasureByIndex(int nIndex) const;
    int IndexOfMeasure(const CMidiMeasure* pMeasure) const;
    // The measure nStep places after (before, for a negative step) this one.
    CMidiMeasure* GetMeasureAfter(const CMidiMeasure* pMeasure, int nStep) const;
    CMidiMeasure* FindMeasureById(int nId) const;
    // How many measures of the track lie in bars before this one.
    int CountMeasuresBefore(const CMidiSystem* pBar) const;
    // The part took the measure's bar away and leaves the measure here.
    void ForgetBarOf(CMidiMeasure* pMeasure);
    // Without a bar: the part's bar of the track's next index, appended
    // when missing.
    BOOL AppendMeasure(std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar);
    BOOL InsertMeasure(int nPosition, std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar);
    // Takes the measure out of chain and bar; answers it unless deleted.
    // Null for a measure of another track.
    std::unique_ptr<CMidiMeasure> RemoveMeasure(CMidiMeasure* pMeasure, BOOL bDelete);

    // The track's measure in the part's bar of the tick.
    CMidiMeasure* GetMeasureAt(int nTick, BOOL bEndInclusive) const;
    // The same, appending bars with undo when the tick lies past the end.
    CMidiMeasure* EnsureMeasureAt(COperationManager* pManager, int nTick, BOOL bEndInclusive);

    // Events across measures; null gives the first (last) event.
    CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* FindNextEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType) const;
    CMidiTrackEvent* FindPrevEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType) const;
    // The latest matching event strictly before the tick.
    CMidiTrackEvent* FindEventBefore(int nTick, int nStatus, int nSubType) const;
    // Kinds of event whose measures the track keeps by kind, so that the
    // search before a tick passes over the measures without them: meta
    // events by type and program changes, whose kind never changes.
    static BOOL IsIndexedKind(int nStatus);
    static long long KindKey(int nStatus, int nNumber);
    // A measure of the track took its first event of the kind, or gave up
    // its last.
    void OnMeasureHoldsKind(CMidiMeasure* pMeasure, long long nKey, BOOL bHolds);
    CMidiTrackEvent* FindEventAt(int nTick, int nStatus, int nSubType) const;
    // Moves an attached event (a note with its pieces) to an absolute tick.
    // False, leaving the event where it was, when the track has no measure
    // at that tick.
    BOOL PlaceEvent(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd);
    // Places a detached event; on failure the caller keeps it.
    BOOL PlaceNewEvent(std::unique_ptr<CMidiTrackEvent>& pEvent, int nTick, BOOL bAllowAtEnd);
    // A negative duration keeps the note's total duration.
    BOOL PlaceNote(CMidiNote* pNote, int nTick, int nDuration);
    // Splits the note into tied pieces while the duration exceeds the room
    // left in its measure, reusing and deleting pieces as needed.
    BOOL SetNoteDuration(CMidiNote* pNote, int nDuration);
    // bAtBarEnd: a tick at the very end of a bar still belongs to it; the
    // end of the track always does. False, leaving the event where it is,
    // when no bar of the part holds the tick.
    BOOL MoveEvent(CMidiTrackEvent* pEvent, int nTick, BOOL bAtBarEnd = FALSE);
    // 1: by written time; anything else: by played time.
    void ResortEvents(int nKind);
    // After the part's bars took the new division: tracks of the score
    // only go stale; the others keep every event's tick.
    void OnDivisionChanged(int nOldDivision);
    // The undo of a division change: tracks of the score go stale as after
    // the change; the others' events stay for the undo to put back.
    void OnDivisionRestored();
    // Refills the drum track's measures from the score's drum patterns,
    // from the bar on.
    void RebuildDrumTrack(CMidiSystem* pBar);

    // End of track.
    CMidiMetaEOT* GetEndOfTrack() const { return m_pEndOfTrack; }
    void SetEndOfTrack(int nTick);
    // Score-linked tracks keep their end at the end of the last bar.
    void UpdateEndOfTrack();
    void UpdateEndOfTrackUndo(COperationManager* pManager, BOOL bAtBarEnd);
    void ForgetEndOfTrack(const CMidiMetaEOT* pEvent);
    // An end-of-track event entered a measure of the track.
    void AdoptEndOfTrack(CMidiMetaEOT* pEvent);

    // Instruments the track's channel events play on.
    void AddEventUse(CMidiInstrument* pInstrument);
    void AddNoteUse(CMidiInstrument* pInstrument);
    void RemoveEventUse(CMidiInstrument* pInstrument);
    void RemoveNoteUse(CMidiInstrument* pInstrument);
    int GetInstrumentUseCount(CMidiInstrument* pInstrument) const;
    int GetNoteUseCount(CMidiInstrument* pInstrument) const;
    // The instruments the track's events (its notes) use, in the order
    // the track first used them.
    std::vector<CMidiInstrument*> GetUsedInstruments(BOOL bNotes) const;
    // The instrument of the first program change, else of the first note,
    // else any the events use; null without.
    CMidiInstrument* GetInstrument() const;
    CMidiInstrument* GetInstrumentAt(int nTick) const;
    // The latest program change at or before the tick on that channel and port.
    CMidiProgramChange* FindProgramChange(int nTick, int nChannel, int nPort) const;
    CMidiInstrument* FindProgramInstrument(int nTick, int nChannel, int nPort) const;
    // In one step: walking the track in time order, every channel event
    // takes the instrument of the latest program change on its port and
    // channel; before the first one, the part's or the track's instrument
    // at its time.
    void ApplyProgramChanges(COperationManager* pManager);

    // Playback styles; nothing changes on the first or the drum track.
    CMidiStylesGroup& GetStyles() { return m_styles; }
    void AddStyle(CMidiStyle* pStyle);
    // A new track takes its part's styles.
    void CopyStyles(const CMidiStylesGroup& styles);
    void RemoveStyle(int nKind);
    void Rerender();

    // The part's queue of measures whose events must be made again.
    BOOL HasPendingUpdates() const;
    void FlushPendingUpdates(BOOL bRegroup = FALSE);
    void UpdateKeyRange();
    int GetLowKey() const { return m_nLowKey; }
    int GetHighKey() const { return m_nHighKey; }
    BOOL HasMarked() const;
    // Keeps the end-of-track event where it is while set; a measure being
    // emptied refreshes it once at the end.
    void HoldEndOfTrack(BOOL bHold) { m_bHoldEndOfTrack = bHold; }

    // Every measure hands its events to the tracks of their channels.
    void DistributeEvents(const std::vector<CMidiTrack*>& channelTracks, CMidiTrack* pDefaultTrack);
    void MarkRange(int nFirstTick, int nLastTick, int nMask) override;

    // Undoable removal: through the staff when there is one.
    void Delete(COperationManager* pManager);

protected:
    int GetRangeChildCount() const override { return GetMeasureCount(); }
    CMidiRangeSelectionObject* GetRangeChild(int nIndex) const override;
    int GetRangeEndTick() const override;

private:
    CMidiTrackEvent* GetAdjacentEvent(const CMidiTrackEvent* pEvent, Direction direction) const;
    CMidiTrackEvent* FindAdjacentEvent(const CMidiTrackEvent* pEvent, int nStatus, int nSubType, Direction direction) const;
    // Steps 2 to 4 of a placement, shared with moving.
    BOOL PlaceAt(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd);
    // The track's measure in the bar of the tick, bars appended as needed.
    CMidiMeasure* TargetMeasure(int nTick, BOOL bAllowAtEnd) const;
    // Moves an attached event into that measure; false when there is none.
    BOOL MoveIntoBarOf(CMidiTrackEvent* pEvent, int nTick, BOOL bAllowAtEnd);
    // Whether the bar covers the tick, its end too with bAllowAtEnd.
    static BOOL Covers(const CMidiMeasure* pMeasure, int nTick, BOOL bAllowAtEnd);
    // Stores a measure at a chain position, linked to its bar's slot.
    void AdoptMeasure(int nPosition, std::unique_ptr<CMidiMeasure> pMeasure, CMidiSystem* pBar);
    // The measures from the position on learn their places again.
    void RenumberMeasuresFrom(int nPosition);
    // The nearest measure before this one that holds an event of the kind,
    // walking the chain for kinds the track does not keep.
    const CMidiMeasure* FindMeasureWithKindBefore(const CMidiMeasure* pMeasure, int nStatus, int nNumber) const;
    void StopPlayback();
    // Staff and drum tracks keep an automatic program change per instrument.
    BOOL KeepsProgramChanges() const;
    CMidiProgramChange* FindAutoProgramChange(const CMidiInstrument* pInstrument) const;
    void EnsureAutoProgramChange(CMidiInstrument* pInstrument);
    void DropAutoProgramChange(CMidiInstrument* pInstrument);
    // Lowers a count of the map; answers what is left (0 when absent).
    static int Decrease(std::map<CMidiInstrument*, int>& uses, CMidiInstrument* pInstrument);
    void SendInstrumentHint();
    BOOL TakesStyles() const { return !m_bFirstTrack && !IsDrumTrack(); }
    // The score side rebuilds the measures of a staff track, and of the
    // drum and first tracks of a part linked to a score part.
    BOOL IsRebuiltByScore() const;
    void InvalidateAll();

    CMidiPart* m_pPart = nullptr;
    int m_nIndex = -1;
    BOOL m_bFirstTrack = FALSE;
    BOOL m_bDeletable = TRUE;
    CString m_strName;
    int m_nLowKey = -1;
    int m_nHighKey = -1;
    BOOL m_bHoldEndOfTrack = FALSE;
    CMidiStylesGroup m_styles;
    std::vector<std::unique_ptr<CMidiMeasure>> m_measures;
    // Measures without a bar (the part removed theirs and kept them): while
    // there are none, the measures lie in bar order.
    int m_nMeasuresWithoutBar = 0;
    struct ChainOrder {
        bool operator()(const CMidiMeasure* a, const CMidiMeasure* b) const;
    };
    // By kind key, the measures holding events of the kind, in chain order.
    std::map<long long, std::set<CMidiMeasure*, ChainOrder>> m_measuresByKind;
    CMidiMetaEOT* m_pEndOfTrack = nullptr;
    std::map<CMidiInstrument*, int> m_eventUse;
    std::map<CMidiInstrument*, int> m_noteUse;
    // The instruments of m_eventUse in the order of their first use.
    std::vector<CMidiInstrument*> m_useOrder;
};

} // namespace tv
