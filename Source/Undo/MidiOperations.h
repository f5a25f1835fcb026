#pragma once
// Undo atoms of the MIDI model: the division, bars and bar meters, tracks,
// measures and events, and the event factory the insertions use.

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventOrder.h"
#include "MIDI/MidiEventPlaces.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Undo/MidiAtomOperation.h"
#include "Undo/ValueChangeOperation.h"

#include <memory>
#include <optional>
#include <vector>

namespace tv {

class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;

// A new, empty, unattached event of the class of the status (and, for meta
// and system-common events, of the type); null for an unknown status.
std::unique_ptr<CMidiTrackEvent> CreateMidiEvent(int nId, int nStatus, int nType);

// An atom on the MIDI document itself: the root it is bound to.
class COpMidiRootBase : public CMidiAtomOperation {
public:
    using Target = CMidi;

protected:
    COpMidiRootBase(CMidi* pMidi, int nMergeKey);
    COpMidiRootBase(const COpMidiRootBase& source, int nMergeKey) : CMidiAtomOperation(source, nMergeKey) {}
    CMidi* GetTarget();
};

// An atom on one bar, addressed by part and bar id.
class COpMidiBarBase : public CMidiAtomOperation {
public:
    using Target = CMidiSystem;

protected:
    COpMidiBarBase(CMidiSystem* pBar, int nMergeKey);
    COpMidiBarBase(const COpMidiBarBase& source, int nMergeKey) : CMidiAtomOperation(source, nMergeKey) {}
    CMidiSystem* GetTarget();
};

// Inserts an empty bar (no measures) with a given id into a part; its
// inverse removes it again.
class COpMidiSystemIns : public CMidiAtomOperation {
public:
    COpMidiSystemIns(CMidiPart* pPart, int nBarId, int nIndex);
    COpMidiSystemIns(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nBarId;
    int m_nIndex;
};

class COpMidiSystemDel : public CMidiAtomOperation {
public:
    COpMidiSystemDel(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nBarId;
    int m_nIndex;
};

// Inserts an empty event with a given id at an offset of a measure; its
// inverse deletes it again. A track-name event coming or going renames a
// track without a staff, and a deletion keeps a name that no event holds
// any more: each of the two keeps the track's name from before it applied,
// which its inverse gives back.
class COpMidiEventIns : public CMidiAtomOperation {
public:
    COpMidiEventIns(CMidiMeasure* pMeasure, int nEventId, int nOffset, int nStatus, int nType);
    // From the path of another atom: the measure's ids; nIndex, when not
    // -1, the place in the measure's list the event takes back; the name
    // the track takes back once the event is there.
    COpMidiEventIns(const CMidiAtomOperation& source, int nEventId, int nOffset, int nStatus, int nType, int nIndex,
                    std::optional<CString> trackName);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nEventId;
    int m_nOffset;
    int m_nStatus;
    int m_nType;
    int m_nIndex = -1;
    std::optional<CString> m_trackNameBefore;
    std::optional<CString> m_trackNameAfter;
};

// Deletes an event; its inverse brings back an empty event of its kind at
// its place among the events of its tick.
class COpMidiEventDel : public CMidiAtomOperation {
public:
    explicit COpMidiEventDel(CMidiTrackEvent* pEvent);
    // The inverse of an insertion: the name the track takes back once the
    // event has gone.
    COpMidiEventDel(const CMidiAtomOperation& source, int nEventId, int nOffset, int nStatus, int nType,
                    std::optional<CString> trackName);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nOffset;
    int m_nStatus;
    int m_nType;
    int m_nIndex = -1;
    std::optional<CString> m_trackNameBefore;
    std::optional<CString> m_trackNameAfter;
};

// Puts the events of some measures back into the order they had when it was
// made. Recorded before an edit that re-places events, whose placement
// cannot tell the order of events at one tick, its inverse runs once all
// the edit did is undone; applied forward it changes nothing.
class COpMidiKeepEventOrder : public CMidiAtomOperation {
public:
    COpMidiKeepEventOrder(CMidi* pMidi, CMidiEventOrder order);
    // When the manager records: the order around an event (its measures,
    // and a note's pieces and note-off), or of the whole document.
    static void Record(COperationManager* pManager, CMidiTrackEvent& event);
    static void Record(COperationManager* pManager, CMidi& midi);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    CMidiEventOrder m_order;
    bool m_bRestore = false;
};

// Moves an event to an absolute tick through its track. The inverse finds
// the event where it landed and puts it back where it lay.
class COpMidiEventTimeChg : public CMidiAtomOperation {
public:
    COpMidiEventTimeChg(CMidiTrackEvent* pEvent, int nTick, BOOL bAtBarEnd);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    COpMidiEventTimeChg(const COpMidiEventTimeChg& source, int nOldTick, int nNewTick);

    int m_nOldTick;
    int m_nNewTick;
    BOOL m_bAtBarEnd;
    int m_nLandedBarId = 0;
    int m_nLandedMeasureId = 0;
    // Where the event lay before the last move, which the inverse puts it
    // back to: moving by tick cannot bring back an event that lay past its
    // bar's end.
    CMidiEventPlaces m_places;
    bool m_bRestore = false;
};

// Moves a note to an absolute tick and gives it a length through its
// track. The inverse finds the note where it landed and puts its pieces
// back where they lay, which placing by tick and length cannot do for a
// note that lay past its bar's end.
class COpMidiEventTimeDurationChg : public CMidiAtomOperation {
public:
    COpMidiEventTimeDurationChg(CMidiNote* pNote, int nTick, int nDuration);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    COpMidiEventTimeDurationChg(const COpMidiEventTimeDurationChg& source);

    int m_nOldTick;
    int m_nNewTick;
    int m_nOldDuration;
    int m_nNewDuration;
    int m_nLandedBarId = 0;
    int m_nLandedMeasureId = 0;
    // Where the note's pieces lay before the last change, and the bars it
    // appended.
    CMidiEventPlaces m_places;
    bool m_bRestore = false;
};

// Adds a measure with a given id to a track in a bar; its inverse removes it.
class COpMidiMeasureIns : public CMidiAtomOperation {
public:
    COpMidiMeasureIns(CMidiTrack* pTrack, CMidiSystem* pBar, int nMeasureId);
    COpMidiMeasureIns(const CMidiAtomOperation& source, int nMeasureId);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nMeasureId;
};

class COpMidiMeasureDel : public CMidiAtomOperation {
public:
    explicit COpMidiMeasureDel(CMidiMeasure* pMeasure);
    COpMidiMeasureDel(const CMidiAtomOperation& source, int nMeasureId);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;
};

// Inserts a new named track with a given id into a part; its inverse
// removes it.
class COpMidiTrackIns : public CMidiAtomOperation {
public:
    COpMidiTrackIns(CMidiPart* pPart, int nTrackId, int nIndex, const CString& strName);
    COpMidiTrackIns(CMidiPathRoot* pRoot, int nPartId, int nTrackId, int nIndex, const CString& strName);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nTrackId;
    int m_nIndex;
    CString m_strName;
};

class COpMidiTrackDel : public CMidiAtomOperation {
public:
    explicit COpMidiTrackDel(CMidiTrack* pTrack);
    COpMidiTrackDel(CMidiPathRoot* pRoot, int nPartId, int nTrackId, int nIndex, const CString& strName);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nIndex;
    CString m_strName;
};

// An atom on one event, addressed by part, bar, track, measure and event id.
class COpMidiEventBase : public CMidiAtomOperation {
public:
    using Target = CMidiTrackEvent;

protected:
    COpMidiEventBase(CMidiTrackEvent* pEvent, int nMergeKey);
    COpMidiEventBase(const COpMidiEventBase& source, int nMergeKey) : CMidiAtomOperation(source, nMergeKey) {}
    CMidiTrackEvent* GetTarget();
};

// An atom on one kind of event: a path that now names an event of another
// kind fails to apply.
template <class Kind>
class COpMidiEventOf : public COpMidiEventBase {
public:
    using Target = Kind;

protected:
    COpMidiEventOf(Kind* pEvent, int nMergeKey) : COpMidiEventBase(pEvent, nMergeKey) {}
    COpMidiEventOf(const COpMidiEventOf& source, int nMergeKey) : COpMidiEventBase(source, nMergeKey) {}
    Kind* GetTarget() { return EventCast<Kind>(COpMidiEventBase::GetTarget()); }
};

// An atom on one instrument of the document's set, addressed by its id.
class COpMidiInstrumentBase : public CMidiAtomOperation {
public:
    using Target = CMidiInstrument;

    // The instrument of the id in the root's set; false without a root, a
    // set or the instrument, and true at once for id 0 (no instrument).
    BOOL ResolveInstrument();

protected:
    COpMidiInstrumentBase(int nInstrumentId, int nMergeKey);
    COpMidiInstrumentBase(CMidiInstrument* pInstrument, int nMergeKey)
        : COpMidiInstrumentBase(pInstrument->GetId(), nMergeKey)
    {
    }
    COpMidiInstrumentBase(const COpMidiInstrumentBase& source, int nMergeKey)
        : CMidiAtomOperation(source, nMergeKey), m_nInstrumentId(source.m_nInstrumentId)
    {
    }
    CMidiInstrument* GetTarget();
    int GetInstrumentId() const { return m_nInstrumentId; }
    CMidiInstrumentSet* GetInstrumentSet() const;

private:
    int m_nInstrumentId;
};

// The fields of an instrument that its insert and delete carry.
struct TMidiInstrumentFields {
    TMidiInstrumentFields() = default;
    TMidiInstrumentFields(int nId_, int nProgram_, int nPort_, int nChannel_, BOOL bPercussion_, BOOL bChannelFixed_,
                          int nIndex_ = -1)
        : nId(nId_), nProgram(nProgram_), nPort(nPort_), nChannel(nChannel_), bPercussion(bPercussion_),
          bChannelFixed(bChannelFixed_), nIndex(nIndex_)
    {
    }

    int nId = 0;
    int nProgram = 0;
    int nPort = 0;
    int nChannel = 0;
    BOOL bPercussion = FALSE;
    BOOL bChannelFixed = FALSE;
    // Its place in the set, which decides the instrument a channel finds
    // first; -1 appends.
    int nIndex = -1;
    // The mixer settings and the name, which an undone deletion restores.
    int nTranspose = CMidiInstrument::TRANSPOSE_FROM_STAFF;
    int nCurrentProgram = CMidiInstrument::PROGRAM_FROM_STAFF;
    int nPan = 64;
    int nVolume = 100;
    BOOL bPanSet = FALSE;
    BOOL bVolumeSet = FALSE;
    BOOL bMuted = FALSE;
    CString strName;
    // The reallocation flag, which the next validation of the allocation
    // reads.
    BOOL bReallocate = FALSE;
    // The set's solo, and the staff voice it played (staff id 0: none).
    BOOL bSolo = FALSE;
    int nStaffId = 0;
    int nVoice = -1;

    static TMidiInstrumentFields Of(const CMidiInstrument& instrument, const CMidiInstrumentSet* pSet);
    // A new instrument with these fields.
    std::unique_ptr<CMidiInstrument> Make() const;
};

// Makes an instrument with its fields and adds it to the document's set;
// its inverse deletes it again.
class COpMidiInstrumentIns : public COpMidiInstrumentBase {
public:
    explicit COpMidiInstrumentIns(const TMidiInstrumentFields& fields);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    TMidiInstrumentFields m_fields;
};

// Deletes an instrument that no event uses; its inverse brings it back
// under its id with its fields.
class COpMidiInstrumentDel : public COpMidiInstrumentBase {
public:
    // pSet: the set that holds it, for its place there.
    COpMidiInstrumentDel(CMidiInstrument* pInstrument, const CMidiInstrumentSet* pSet);
    explicit COpMidiInstrumentDel(const TMidiInstrumentFields& fields);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    TMidiInstrumentFields m_fields;
};

// Changes the division of the document: the bars take it and every event
// keeps its tick, re-placed by it. The inverse gives the bars the old
// division back and every event its place before the change, which
// re-placing by tick cannot give an event that lay past its bar's end.
class COpMidiDivisionChg : public COpMidiRootBase {
public:
    COpMidiDivisionChg(CMidi* pMidi, int nDivision);
    // Recorded when the manager records, else set directly.
    static BOOL Change(COperationManager* pManager, CMidi* pMidi, int nDivision);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nOldDivision;
    int m_nNewDivision;
    // Where the events lay before the last change, and the bars it
    // appended.
    CMidiEventPlaces m_places;
    bool m_bRestore = false;
};

// The played length of all tied pieces of a note; the track splits or trims
// them. The inverse puts the pieces back as they were, which giving the old
// length back cannot do for a note that lay past its bar's end.
class COpMidiEventDurationChg : public COpMidiEventOf<CMidiNote> {
public:
    COpMidiEventDurationChg(CMidiNote* pNote, int nDuration);
    // Recorded when the manager records, else set directly.
    static BOOL Change(COperationManager* pManager, CMidiNote* pNote, int nDuration);
    BOOL Apply() override;
    std::unique_ptr<COperation> CreateInverse() const override;

private:
    int m_nOldDuration;
    int m_nNewDuration;
    // Where the note's pieces lay before the last change.
    CMidiEventPlaces m_places;
    bool m_bRestore = false;
};

// The values of the piece, its bars and its events; the MIDI classes keep
// the setters of some for this table.
struct CMidiValueAtoms {
    // A bar's meter with the meters of the bars after it up to the next
    // time-signature event, which a change passes on to: the inverse gives
    // each of them back its own, also where a bar's meter had outlived its
    // deleted event.
    struct TBarMeters {
        TBarMeters(const CMidiMeter& barMeter) : meter(barMeter) {}
        CMidiMeter meter;
        std::vector<CMidiMeter> following;
        bool operator==(const TBarMeters&) const = default;
    };
    static TBarMeters GetBarMeters(const CMidiSystem& bar);
    static void SetBarMeters(CMidiSystem& bar, const TBarMeters& meters);
    using COpMidiTimeSignatureChg = CValueChangeOperation<COpMidiBarBase, &GetBarMeters, &SetBarMeters>;
    using COpMidiChannelPressureChg =
        CValueChangeOperation<COpMidiEventOf<CMidiChannelPressure>, &CMidiChannelPressure::GetPressure,
                              &CMidiChannelPressure::SetValue>;
    using COpMidiKeyPressureChg =
        CValueChangeOperation<COpMidiEventOf<CMidiKeyPressure>, &CMidiKeyPressure::GetKeyPressure,
                              &CMidiKeyPressure::SetKeyPressure>;
    using COpMidiControlChg = CValueChangeOperation<COpMidiEventOf<CMidiControlEvent>, &CMidiControlEvent::GetControl,
                                                    &CMidiControlEvent::SetControlValue>;
    using COpMidiPitchBendChg =
        CValueChangeOperation<COpMidiEventOf<CMidiPitchBend>, &CMidiPitchBend::GetBend, &CMidiPitchBend::SetValue>;
    using COpMidiPChChg =
        CValueChangeOperation<COpMidiEventOf<CMidiProgramChange>, &CMidiProgramChange::GetProgramValue,
                              &CMidiProgramChange::SetProgramValue>;
    // The instrument by its id in the document's set, 0 for none.
    using COpMidiEventInstrChg =
        CValueChangeOperation<COpMidiEventOf<CMidiEvent>, &CMidiEvent::GetInstrumentId, &CMidiEvent::SetInstrumentById>;
    // The channel of the instrument; applied as the document's instrument
    // of that channel.
    using COpMidiEventChanChg =
        CValueChangeOperation<COpMidiEventOf<CMidiEvent>, &CMidiEvent::GetChannel, &CMidiEvent::ApplyChannel>;
    // Key and note-on velocity of a note and its tied pieces.
    using COpMidiNoteChg = CValueChangeOperation<COpMidiEventOf<CMidiNote>, &CMidiNote::GetKeyAndVelocity,
                                                 &CMidiNote::ApplyKeyAndVelocity>;
    using COpMidiTempoChg = CValueChangeOperation<COpMidiEventOf<CMidiTempo>, &CMidiTempo::GetMicrosecondsPerQuarter,
                                                  &CMidiTempo::SetMicrosecondsPerQuarter>;
    // The named instrument by its id in the document's set, 0 for none.
    using COpMidiTextInstrChg =
        CValueChangeOperation<COpMidiEventOf<CMidiInstrumentNameText>, &CMidiInstrumentNameText::GetInstrumentId,
                              &CMidiInstrumentNameText::SetInstrumentById>;
    // Sharps or flats and the mode, each clamped when set.
    using COpMidiKeySignatureChg =
        CValueChangeOperation<COpMidiEventOf<CMidiMetaKeySignature>, &CMidiMetaKeySignature::GetKeyAndMode,
                              &CMidiMetaKeySignature::SetKeyAndMode>;
    using COpMidiMetaNumberChg =
        CValueChangeOperation<COpMidiEventOf<CMidiMetaNumber>, &CMidiMetaNumber::GetValue, &CMidiMetaNumber::SetValue>;
    using COpMidiSMPTEChg =
        CValueChangeOperation<COpMidiEventOf<CMidiMetaSMPTE>, &CMidiMetaSMPTE::GetOffset, &CMidiMetaSMPTE::SetOffset>;
    // A text, with the name the track had for the track-name event of a
    // track without a staff: the first such event renames its track, whose
    // name may be one that no event holds any more (deleting an event keeps
    // it), so the inverse gives that name back. A new text, given alone,
    // leaves the name to the event.
    struct TText {
        TText(const CString& strText) : text(strText) {}
        CString text;
        std::optional<CString> trackName;
    };
    static TText GetText(const CMidiMetaText& event);
    static void SetText(CMidiMetaText& event, const TText& text);
    using COpMidiTextChg = CValueChangeOperation<COpMidiEventOf<CMidiMetaText>, &GetText, &SetText>;
    using COpMidiMetaDataChg =
        CValueChangeOperation<COpMidiEventOf<CMidiMetaData>, &CMidiMetaData::GetData, &CMidiMetaData::SetData>;
    // The bytes as SetData takes them back, a system-common event's type
    // first, so that undo brings back type and data alike.
    using COpMidiSysExChg = CValueChangeOperation<COpMidiEventOf<CMidiSysExEvent>, &CMidiSysExEvent::GetStoredBytes,
                                                  &CMidiSysExEvent::SetData>;
    using COpMidiInstrumentChg =
        CValueChangeOperation<COpMidiInstrumentBase, &CMidiInstrument::GetStoredProgram, &CMidiInstrument::SetProgram>;
    // The order of the document's instruments with their ports, channels and
    // reallocation flags, as a validation of the allocation leaves them.
    static TMidiInstrumentAllocation GetInstrumentAllocation(const CMidi& midi);
    static void SetInstrumentAllocation(CMidi& midi, const TMidiInstrumentAllocation& allocation);
    using COpMidiInstrumentAllocationChg =
        CValueChangeOperation<COpMidiRootBase, &GetInstrumentAllocation, &SetInstrumentAllocation>;
};
using COpMidiTimeSignatureChg = CMidiValueAtoms::COpMidiTimeSignatureChg;
using COpMidiChannelPressureChg = CMidiValueAtoms::COpMidiChannelPressureChg;
using COpMidiKeyPressureChg = CMidiValueAtoms::COpMidiKeyPressureChg;
using COpMidiControlChg = CMidiValueAtoms::COpMidiControlChg;
using COpMidiPitchBendChg = CMidiValueAtoms::COpMidiPitchBendChg;
using COpMidiPChChg = CMidiValueAtoms::COpMidiPChChg;
using COpMidiEventInstrChg = CMidiValueAtoms::COpMidiEventInstrChg;
using COpMidiEventChanChg = CMidiValueAtoms::COpMidiEventChanChg;
using COpMidiNoteChg = CMidiValueAtoms::COpMidiNoteChg;
using COpMidiTempoChg = CMidiValueAtoms::COpMidiTempoChg;
using COpMidiTextInstrChg = CMidiValueAtoms::COpMidiTextInstrChg;
using COpMidiKeySignatureChg = CMidiValueAtoms::COpMidiKeySignatureChg;
using COpMidiMetaNumberChg = CMidiValueAtoms::COpMidiMetaNumberChg;
using COpMidiSMPTEChg = CMidiValueAtoms::COpMidiSMPTEChg;
using COpMidiTextChg = CMidiValueAtoms::COpMidiTextChg;
using COpMidiMetaDataChg = CMidiValueAtoms::COpMidiMetaDataChg;
using COpMidiSysExChg = CMidiValueAtoms::COpMidiSysExChg;
using COpMidiInstrumentChg = CMidiValueAtoms::COpMidiInstrumentChg;
using COpMidiInstrumentAllocationChg = CMidiValueAtoms::COpMidiInstrumentAllocationChg;

} // namespace tv
