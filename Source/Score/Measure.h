#pragma once
// One measure of one staff in one system (tag 'meas'). A system holds one
// measure per staff, indexed by the staff's index; a staff one per system,
// indexed by the system's index. The measure owns its chunks, kept in one
// list ascending by position, and points to the clef, key signature and
// dynamics in effect at its start and end (not owned). It carries the
// per-measure layout values, the staff-line geometry and its display flags.
//
// Lengths are in 1/360 mm; chunk positions 0 .. 0x8000 are fractions of the
// measure's layout width.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"
#include "Score/EventContext.h"
#include "Score/ImageRegion.h"
#include "Score/ScoreObject.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CMidiMeasure;
class CMidiSystem;
class CMidiTrackEvent;
class CBarlineChunk;
class CDC;
class CLayoutStaffRow;
class CPaintContext;
class IDisplayItemPool;
class ISelectionCollector;
class IPropertiesOwner;
class CClefChunk;
class CDurationChunk;
class CDynaSymbolChunk;
class CKeySignatureChunk;
class CLongChunkEnd;
class CMeasureChunk;
class CMidiChunk;
class CNoteChunk;
class COperationManager;
class CPasteAssociationsMap;
struct CPasteOptions;
class CScore;
class CStaff;
class CSystem;
class CSystemManager;
class CTabulatureNoteChunk;
class CTimeSignatureChunk;
class CVerticalEventChunk;
class EventChord;
class CZuzReader;
class CZuzWriter;
struct tagImageLine;

// What beaming by beat needs of one stem of a voice.
struct CBeamCandidate {
    int nTime;          // time position in the measure
    int nDurationType;  // 1 breve .. 9 128th
    BOOL bBeamed;
    BOOL bGrace;        // its vertical event is a grace event
};

// Offsets from a measure's origin at which its row draws the start signs,
// the repeat barline and the courtesy signs of a line's end (the courtesy
// ones measured back from the system's right edge).
struct tagMeasureOffsets {
    int nClef = 0;
    int nKeySignature = 0;
    int nTimeSignature = 0;
    int nBarlineExtension = 0;
    int nRepeat = 0;
    int nCourtesyTime = 0;
    int nCourtesyKey = 0;
};

// The text of one lyric line of a measure and the events its syllables
// come from.
struct tagLyricLineText {
    std::vector<CVerticalEventChunk*> events;
    CString strText;
    // Where each syllable starts in the text, then the text's length.
    std::vector<int> offsets;
};

// One syllable of a measure's lyrics: the event that carries it and its
// line.
struct tagLyricItem {
    CVerticalEventChunk* pEvent;
    int nLine;
};

class CMeasure : public CScoreObject {
public:
    static constexpr LONG TAG = MakeTag("meas");

    // The layout parameter kinds of GetParam and SetParam.
    enum Param {
        paramLayoutLength0,
        paramLayoutLength1,
        paramLayoutLength2,
        paramLayoutWord,
        paramStaffLineCount,
        paramFirstLineStep,
        paramHiddenLineMask,
        paramCount
    };
    // Pending reference lists while reading.
    static constexpr size_t SYSTEM_ID_LIST = 0;
    static constexpr size_t STAFF_ID_LIST = 1;
    static constexpr size_t CHUNK_ID_LIST = 2;
    static constexpr size_t KEY_SIGNATURE_ID_LIST = 3;

    explicit CMeasure(int nId);
    // Deletes every chunk of the list.
    ~CMeasure() override;
    CMeasure(const CMeasure&) = delete;
    CMeasure& operator=(const CMeasure&) = delete;

    // 0 for a kind outside 0 .. 6.
    int GetParam(int nKind) const;
    // Through the recorder when it records, else SetParam.
    void SetParamRecorded(COperationManager* pRecorder, int nKind, int nValue);
    // Every layout parameter recorded as a change to the value it has, for
    // an edit whose undo brings the measure back as a new one.
    void RecordLayoutParams(COperationManager* pRecorder);
    // Layout lengths 0, 1 and 2, in this order, each as SetParamRecorded.
    void SetLayoutLengths(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2);
    // Each layout length becomes value x percent / 100.
    void ScaleLayoutLengths(COperationManager* pRecorder, int nPercent);
    // Exactly four lists; lists 0, 1 and 3 one entry each.
    void PrepareReferenceLists();
    // The staff lines directly: two lines are stored as three with the
    // middle one hidden; the first line lies at 0x8000 + 5 - count.
    void SetStaffLines(int nCount);
    // This measure's parameters into the target (recorded when the recorder
    // records): the layout lengths, converted between normal and ossia
    // staves, and the layout word; unless bSkipLines the line count and
    // first-line step, then with bWithShown the shown flag (a step of its
    // own) and a set repeat-last flag.
    void CopyParamsTo(CMeasure* pTarget, COperationManager* pRecorder, BOOL bWithShown, BOOL bSkipLines);
    // In a step of its own when the recorder records.
    void SetShown(COperationManager* pRecorder, BOOL bShown);
    void SetRepeatLastRecorded(COperationManager* pRecorder, BOOL bRepeatLast);
    // Empties and shows the measure and sets its repeat-last flag, in one
    // step.
    void InsertRepeatLastSymbol(COperationManager* pRecorder);
    void SetImageRegionRecorded(COperationManager* pRecorder, const tagImageRegion& region);

    // Own copy mark, every chunk's ('meta' chunks always cleared) and the
    // key signature's.
    void SetCopyMark(BOOL bCopyMark) override;
    // A selected measure marks all its chunks but 'meta' ones and its key
    // signature; otherwise these mark themselves and the measure is marked
    // when any is.
    BOOL MarkFromSelection() override;
    // Sorts the chunk list (stable) and computes the time positions.
    void PostLoad() override;
    // The chunks and the key signature that stands here; never the
    // measure itself.
    void CollectInto(CScoreObjectList& objects) override;

    BOOL IsMeasureSelected() const { return m_bMeasureSelected; }
    void SelectMeasure() { m_bMeasureSelected = 1; }
    void DeselectMeasure() { m_bMeasureSelected = 0; }
    BOOL IsMeasureMarked() const { return m_bMeasureMarked; }
    void SetMeasureMarked() { m_bMeasureMarked = 1; }
    void ClearMeasureMarked() { m_bMeasureMarked = 0; }

    // Enters the measure in the system's slot of the staff and the staff's
    // slot of the system, and clears shown.
    void Attach(CSystem* pSystem, CStaff* pStaff);
    // A new measure with the id, adopted by the system into the staff's slot
    // and attached as Attach does.
    static CMeasure* CreateAt(int nId, CSystem* pSystem, CStaff* pStaff);
    void SetSystemAndShown(CSystem* pSystem, BOOL bShown);
    void SetStaff(CStaff* pStaff) { m_pStaff = pStaff; }
    void SetSystem(CSystem* pSystem) { m_pSystem = pSystem; }
    // Empties its slots in system and staff, then Delete.
    void Remove(CScoreObjectList* pRemoved);
    // Leaves clef and key context, appends itself to pRemoved when given
    // (an identity only, never to be dereferenced), and its system lets it
    // go: it is destroyed. A measure in no system slot is left to its
    // holder.
    void Delete(CScoreObjectList* pRemoved);

    CSystem* GetSystem() const { return m_pSystem; }
    // The index of its system, -1 without one.
    int GetSystemIndex() const;
    CStaff* GetStaff() const { return m_pStaff; }
    CClefChunk* GetStartClef() const { return m_pStartClef; }
    CClefChunk* GetEndClef() const { return m_pEndClef; }
    CKeySignatureChunk* GetKeySignature() const { return m_pKeySignature; }
    CDynaSymbolChunk* GetStartDynamic() const { return m_pStartDynamic; }
    CDynaSymbolChunk* GetEndDynamic() const { return m_pEndDynamic; }
    BOOL IsShown() const { return m_bShown; }
    BOOL IsDisplayed() const { return m_bDisplayed; }
    void SetDisplayed(BOOL bDisplayed) { m_bDisplayed = bDisplayed ? 1 : 0; }
    BOOL IsRepeatLast() const { return m_bRepeatLast; }
    // The MIDI partner; null without one.
    CMidiMeasure* GetMidiMeasure() const;
    // The MIDI partner follows the measure: its bar's meter, repetitions
    // and length rule, its key, the repeat flag and the events of every
    // chunk, then the part's queued measures render. TRUE.
    BOOL ConvertToMidi(CMidiMeasure* pMidiMeasure);
    // A new partner in the staff's track at the bar's index, converted;
    // null when the bar is not in the track's part. A partner the measure
    // has there already is answered as it is.
    CMidiMeasure* CreateMidiMeasure(CMidiSystem* pBar);
    // The meter steps alone, through the system, on the partner's bar.
    void ApplyMeterToMidi(CMidiMeasure* pMidiMeasure) const;
    // The key step alone: the bar's key of the partner's track, mode 0.
    void ApplyKeySignatureToMidi(CMidiMeasure* pMidiMeasure) const;
    // The partner takes the key again and is queued for its heads.
    void RefreshMidiKey() const;
    // A chunk's event in the MIDI measure (the given one refilled); first,
    // for a vertical event, its voices' heads and the voices themselves.
    static void ConvertChunkWithVoices(CMeasureChunk* pChunk, CMidiMeasure* pMidiMeasure, CMidiTrackEvent* pEvent);
    // The largest number of lyric elements among the vertical events.
    void UpdateLyricLineCount();
    int GetLyricLineCount() const { return m_nLyricLineCount; }
    int GetSpacingUnit() const { return m_nSpacingUnit; }
    // The line spacing the layout row gives all its measures.
    void SetSpacingUnit(int nSpacing) { m_nSpacingUnit = nSpacing; }
    // Recognition only: the room the start clef and key signature take at
    // the left of the measure, in units; chunk positions count from there.
    int GetStartOffset() const { return m_nStartOffset; }
    void SetStartOffset(int nOffset) { m_nStartOffset = nOffset; }
    // Recognition only: the start offset before a time signature moved it;
    // -1 while none has.
    int GetSavedStartOffset() const { return m_nSavedStartOffset; }
    void SetSavedStartOffset(int nOffset) { m_nSavedStartOffset = nOffset; }
    int GetStaffLineCount() const { return m_nStaffLineCount; }
    // Staff steps of the bottom and top lines (0x8000 and 0x8008 for a
    // five-line staff).
    int GetBottomStep() const { return m_nFirstLineStep; }
    int GetTopStep() const { return m_nFirstLineStep + 2 * (m_nStaffLineCount - 1); }
    const tagImageRegion& GetImageRegion() const { return m_imageRegion; }

    // The chunks, ascending by position.
    const std::vector<std::unique_ptr<CMeasureChunk>>& GetChunks() const { return m_chunks; }
    // The chunks as they stand now, for walks that delete or move them.
    std::vector<CMeasureChunk*> GetChunkSnapshot() const;
    // Adopts the chunk, which names this measure from now on, keeps the
    // list in order and updates the system's time positions; a vertical
    // event learns the dynamics in effect. Answers the chunk.
    CMeasureChunk* AdoptChunk(std::unique_ptr<CMeasureChunk> pChunk);
    // Takes the chunk out of the list, naming no measure, and updates the
    // system's time positions; appends it to pRemoved when given. The caller
    // owns the answer; null when the chunk is not here.
    std::unique_ptr<CMeasureChunk> ReleaseChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved);
    // Adopts a chunk its caller held; one already here stays as it is.
    void AddChunk(CMeasureChunk* pChunk);
    // The list side of RemoveFromMeasure, which clears the chunk's measure
    // first: the chunk leaves the list as with ReleaseChunk but keeps its
    // measure pointer. With bDelete it is destroyed, else the caller holds
    // it from here.
    void RemoveChunk(CMeasureChunk* pChunk, BOOL bDelete, CScoreObjectList* pRemoved);
    // Stable: chunks at one position keep their order.
    void SortChunks();
    // Where the chunk stands among the chunks of its position, 0 first; -1
    // when it is not here. Companions, which edits make and drop and no
    // file holds, do not count.
    int GetRankAtPosition(const CMeasureChunk* pChunk) const;
    // Moves the chunk to that rank among the chunks of its position (last
    // when there are fewer): undo puts a chunk it brings back where it was.
    // A moved event retimes the system and takes its dynamics again.
    void SetRankAtPosition(const CMeasureChunk* pChunk, int nRank);
    // Every chunk deleted through its own delete, the repeat-last flag
    // cleared and the MIDI measure emptied; with bHide the measure is hidden.
    void ClearContents(COperationManager* pRecorder, BOOL bHide);
    // The same without undo; what goes is appended to pRemoved when given.
    void ClearContentsDirect(CScoreObjectList* pRemoved, BOOL bHide);
    // The system's multi-measure rest goes, in a step of its own.
    void ClearSystemMultiRest(COperationManager* pRecorder);
    // Every chunk whose tag is not among the kept ones, then the
    // repeat-last flag.
    void ClearContentsExcept(COperationManager* pRecorder, const std::vector<LONG>& keepTags);
    // The whole measure when it is selected; else the selected time
    // signature, voice chunks and other chunks.
    void DeleteSelection(COperationManager* pRecorder);
    // Every event loses its chunk in the voice; an event left empty goes.
    void DeleteVoice(COperationManager* pRecorder, int nVoice);
    void DeleteAllVerticalEvents(COperationManager* pRecorder);
    void RemoveEmptyVerticalEvents(COperationManager* pRecorder);
    // The events first delete their invalid voice chunks, then every
    // invalid chunk is deleted.
    void RemoveInvalidChunks(COperationManager* pRecorder);
    // Every vertical event converts its stems to what the staff is now:
    // tablature chords on a tablature staff, stems otherwise.
    void ConvertTablatureStems(COperationManager* pRecorder);
    // Every head of every voice stores the key it sounds now, so that it
    // keeps it while the clefs change.
    void UpdateVoiceChunks();
    // An event with a selection and fewer than four voices takes the
    // selected voices of the next event with a selection.
    void JoinSelectedEvents(COperationManager* pRecorder);
    // Events with a selection and several voices get one event per voice.
    void SplitSelectedEvents(COperationManager* pRecorder);
    // Chunks of the tag (any for 0) at positions max(from, 0) ..
    // min(to, 0x8000), both included; with bAtStartOnly only at 0. Unless
    // forced, spanner markers and kept spanner views stay.
    void DeleteChunksInRange(COperationManager* pRecorder, LONG tag, int nFrom, int nTo, BOOL bForce,
                             BOOL bAtStartOnly);
    void DeleteChunksByTag(COperationManager* pRecorder, LONG tag, BOOL bForce);
    // Recognised tablature has fret numbers but no rhythm: each voice-0
    // chord takes the note value its horizontal spacing suggests. Direct,
    // without undo.
    void EstimateTabRhythm();
    // Tempo marks, tempo words and texts move into the target.
    void MoveTextItemsTo(COperationManager* pRecorder, CMeasure* pTarget);
    // Each vertical event of a copy of this measure hands what it held
    // besides the notes (lyric syllables on lines still empty here, its
    // arpeggio) to this measure's event at the same time position.
    void TakeOverFromCopy(COperationManager* pRecorder, const CMeasure& copy);
    // Every chunk but the spanner markers (pedal steps move too) maps from
    // 0 .. 0x8000 to from .. to; the markers then follow their events.
    void RescaleChunks(int nFrom, int nTo, COperationManager* pRecorder);
    // Every vertical event's spanner markers in the measure take their
    // places around it again.
    void FollowSpannerMarkers(COperationManager* pRecorder);

    // The layout box is where the system's layout put the notes: from its
    // layout left to its display width minus its right reserve. 0 without
    // a system.
    int GetLayoutLeft() const;
    int GetLayoutWidth() const;
    int GetSystemWidth() const;
    int GetLayoutRight() const;
    // The chunk position of an x offset across the layout box, 32768 per
    // width, truncated and not clamped; 0 for a box without width.
    int XToPosition(int x) const;
    // The spacing unit (and layout length 2) as chunk positions.
    int SpacingUnitToPosition() const;
    int LengthToPosition() const;

    // Neighbours; null when there is none.
    CMeasure* GetNextInStaff() const;
    CMeasure* GetPreviousInStaff() const;
    // GetNextInStaff or GetPreviousInStaff, by the direction.
    CMeasure* GetNeighbourInStaff(Direction direction) const;
    CMeasure* GetMeasureBelow(BOOL bDisplayedOnly) const;
    CMeasure* GetMeasureAbove(BOOL bDisplayedOnly) const;
    CScore* GetScore() const;
    CSystemManager* GetSystemManager() const;
    CTimeSignatureChunk* GetTimeSignature() const;
    // -1 when it cannot be found.
    int GetIndexInStaff() const;
    // Ossia staves directly below or above the measure's staff; -1 when the
    // own staff is an ossia staff.
    int CountOssiaBelow() const;
    int CountOssiaAbove() const;
    BOOL IsOssia() const;

    // Timing, in duration units (a whole note is 172032) from the measure's
    // start. Time positions are unsigned; an unplaced grace event has
    // 0xFFFFFFFF.

    // The system's bar length; a whole note without a time signature.
    DWORD GetLength() const;
    // Time positions of every vertical event, the content end and the
    // rhythm error flag (of every measure of the system when the error
    // concerns the system as a whole).
    void UpdateTimePositions();
    // The rhythm error flag alone, from the content ends the measures of
    // the system hold (of every measure of the system when the error
    // concerns the system as a whole).
    void UpdateRhythmError();
    // Places a grace event ahead of the next ordinary event, which moves
    // later by the time the grace group takes.
    void PlaceGraceEvents(CVerticalEventChunk* pGrace);
    // TRUE: the voices do not fit the measure. bSystemWide is set when a
    // voice misses the length the system's measures reach together.
    BOOL CheckRhythm(BOOL& bSystemWide) const;
    DWORD GetContentEnd() const { return m_dwContentEnd; }
    BOOL HasRhythmError() const { return m_bRhythmError; }
    void SetRhythmError(BOOL bError) { m_bRhythmError = bError ? 1 : 0; }
    // A position 0 .. 0x8000 for a time, interpolated between the events.
    int TimeToPosition(DWORD dwTime) const;
    // Interpolated between the last event before the time and the first at
    // or after it.
    int TimeToPositionByEvents(DWORD dwTime) const;
    int TimeToPositionLinear(DWORD dwTime) const;
    DWORD PositionToTime(int nPosition) const;

    // Restructuring; the callers lay the system out again.
    // Hands the key signature and a changed end clef on to the next
    // measure, records what undo needs to bring the measure back and
    // deletes it.
    void DeleteMeasure(COperationManager* pRecorder);
    // The content right of x (in the system) moves into the target; each
    // part spreads over its measure's whole width and the image region is
    // divided at x.
    void SplitInto(int x, CMeasure* pTarget, COperationManager* pRecorder);
    // The other measure's content joins this one, unless bKeepPositions
    // both squeezed into their shares of the joint width.
    void MergeWith(CMeasure* pOther, COperationManager* pRecorder, BOOL bKeepPositions);
    // Pastes this measure's content into the target from the offset (0 ..
    // 0x8000 per measure, counted from the target's start) on; an offset
    // past the target's end starts in the measures after it. Without
    // options, or when they carry start items, the key signature, a start
    // clef and the layout come along.
    virtual void PasteInto(CMeasure* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                           const CPasteOptions* pOptions, int nOffset);

    // Programmatic entry. The duration bits name the note value by the
    // highest of bits 10 (breve) .. 2 (128th) and the dots by the set bits
    // right below it; none of them gives a quarter.
    static void DurationFromBits(int nBits, int& nNoteValue, int& nDots);
    // A head at the fraction (0 .. 1) of the measure's length in the voice:
    // on the stem of that value already there, else on a new stem; null
    // when the voice holds something else.
    CNoteChunk* InsertNote(COperationManager* pRecorder, int nPitchPosition, double dFraction, int nDurationBits,
                           int nVoice);
    // The same on a tablature chord, a fret number on the string.
    CTabulatureNoteChunk* InsertTabNote(COperationManager* pRecorder, int nString, double dFraction,
                                        int nDurationBits, int nVoice);
    // A rest in a free voice; null when the voice is taken.
    CDurationChunk* InsertRest(COperationManager* pRecorder, double dFraction, int nDurationBits, int nVoice);
    CDurationChunk* InsertCentredWholeRest(COperationManager* pRecorder);

    // Spanner markers before the first (after the last) vertical event move
    // next to it, or into the neighbouring measure; a spanner left without
    // an event goes. Chunks in pRemoved are passed over.
    void FixLeadingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved);
    void FixTrailingSpannerMarkers(COperationManager* pRecorder, CScoreObjectList* pRemoved);
    void FixSpannerMarker(COperationManager* pRecorder, CLongChunkEnd* pMarker, CScoreObjectList* pRemoved);
    // Every chunk, then the measure.
    void AppendChunksAndSelf(CScoreObjectList& list);
    // One per chunk by tag, and 'kysg' when the measure starts its key
    // signature.
    void CountTags(std::map<LONG, int>& counts) const;
    // Copy-marks the chunks of the voices: the events' voice chunks of
    // those slots (bClearOthers: the other voices unmarked), the ottava,
    // crescendo, hairpin, slur and tuplet markers whose spanner is of one
    // of them (unless bSkipSpanners: those stay as they are), every other
    // chunk and the key signature.
    void MarkVoicesForCopy(const int* pVoices, int nCount, BOOL bClearOthers, BOOL bSkipSpanners);
    enum MarkFlags { MARK_VOICES = 1, MARK_TUPLETS = 2, MARK_LINES = 4 };
    // The same walk by flags: the events' voices only with MARK_VOICES,
    // tuplet markers only with MARK_TUPLETS, the other voiced markers with
    // MARK_TUPLETS or MARK_LINES; the key signature is marked when the
    // flags are not 0.
    void MarkVoicesForCopyEx(const int* pVoices, int nCount, BOOL bClearOthers, int nFlags);

    // Tag 0 matches any chunk; null when none matches.
    CMeasureChunk* FindChunkById(int nId) const;
    CMeasureChunk* FindChunkByTag(LONG tag) const;
    CMeasureChunk* FindLastChunkByTag(LONG tag) const;
    // From the start when pChunk is null; null when pChunk is not in the list.
    CMeasureChunk* FindNextChunkByTag(const CMeasureChunk* pChunk, LONG tag) const;
    // From the end when pChunk is null.
    CMeasureChunk* FindPreviousChunkByTag(const CMeasureChunk* pChunk, LONG tag) const;
    // The next MIDI event chunk of the tag whose voice is nChannel (-1 any).
    CMidiChunk* FindNextMidiChunk(const CMeasureChunk* pChunk, LONG tag, int nChannel) const;
    // Either of the two, by the direction.
    CMeasureChunk* FindChunkByTagFrom(const CMeasureChunk* pChunk, LONG tag, Direction direction) const;
    CMeasureChunk* FindNonClefChunkByTag(LONG tag) const;
    CMeasureChunk* FindSelectedChunkByTag(LONG tag) const;
    // Vertical events; "ordinary" ones are not grace events. From the
    // start (end) when pChunk is null; null when pChunk is not in the list.
    CVerticalEventChunk* FindNextVerticalEvent(const CMeasureChunk* pChunk) const;
    CVerticalEventChunk* FindPreviousVerticalEvent(const CMeasureChunk* pChunk) const;
    // Any grace kind.
    CVerticalEventChunk* FindNextEventChunk(const CMeasureChunk* pChunk) const;
    // Next or previous; ordinary ones only with bSkipGrace.
    CVerticalEventChunk* FindVerticalEventFrom(const CMeasureChunk* pChunk, Direction direction,
                                               BOOL bSkipGrace) const;
    // Nearest to x; nDirection < 0 only at or before x, > 0 only at or
    // after, 0 both. The first of equally near events wins.
    CVerticalEventChunk* FindVerticalEventAt(int x, int nDirection) const;
    CVerticalEventChunk* FindVerticalEventAtPosition(int x, BOOL bSkipGrace, BOOL bFromEnd) const;
    CVerticalEventChunk* FindVerticalEventAtTime(DWORD dwTime, BOOL bFromEnd) const;
    // The time is the fraction of the measure's length, rounded up.
    CVerticalEventChunk* FindVerticalEventAtFraction(double dFraction, BOOL bFromEnd) const;
    // The chunk of the voice in the nearest event after (before) the
    // chunk's event that fills that voice; from the start (end) when null.
    // Null for a voice outside 0 .. 3.
    CDurationChunk* FindNextInVoice(const CDurationChunk* pChunk, int nVoice) const;
    CDurationChunk* FindPreviousInVoice(const CDurationChunk* pChunk, int nVoice) const;
    void FindVoiceNeighbours(const CDurationChunk* pChunk, int nVoice, CDurationChunk*& pPrevious,
                             CDurationChunk*& pNext) const;
    // The next voice chunk of the same event, else the first of the next
    // event; the first of the first event when null.
    CDurationChunk* FindNextDurationChunk(const CDurationChunk* pChunk) const;
    // The head whose image region the end of a recognised line (0 its
    // second point, 1 its first) matches nearest, over the stems of this
    // measure and, with bWithNeighbours, of the staff's measures in the
    // next and previous systems; its squared distance goes to nDistance
    // (null and INT_MAX when no head matches). When exactly one of the
    // other lines (the line itself among them is skipped) finds the same
    // head, the two take two heads of its stem, the pair nearest in sum,
    // and this line its member; when more do, the head stays.
    CNoteChunk* FindNearestNoteHead(const tagImageLine& line, int nEnd, BOOL bWithNeighbours, int& nDistance,
                                    const std::vector<tagImageLine>& others) const;
    // The whole rest that is the measure's only content; null otherwise.
    CDurationChunk* GetWholeMeasureRest() const;
    int CountVerticalEvents() const;
    void CollectVerticalEvents(std::vector<CVerticalEventChunk*>& events) const;
    // The heads of the events standing in the measure, those visiting from
    // a neighbouring staff too, each with the key it sounds now.
    void CollectHeadKeyPairs(HeadKeyPairs& pairs) const;
    // One chord per vertical event, in list order.
    void CollectChords(std::vector<EventChord>& chords) const;
    // Voices 0 .. 3 that hold a chunk in some vertical event.
    int CountUsedVoices() const;
    BOOL HasVoice(int nVoice) const;
    // A selected chunk of the tag (any when 0), or a selected voice chunk
    // of the tag in a vertical event.
    BOOL HasSelection(LONG tag) const;
    BOOL HasChunkWithTag(LONG tag) const;
    // Only clefs, 'meta' chunks, spanner markers and ignored spanner views.
    BOOL IsEmpty() const;
    // A chunk that makes a measure not empty.
    static BOOL IsContentChunk(const CMeasureChunk& chunk);
    // Staff lines less the hidden ones among them.
    int GetVisibleLineCount() const;

    // Clef and key context. The setters move the measure between the
    // governed lists of the old and the new object; null clears.
    void SetStartClefOnly(CClefChunk* pClef);
    void SetEndClefOnly(CClefChunk* pClef);
    // A different, non-null key signature first takes the measure from the
    // old one (which is not deleted).
    void SetKeySignaturePointer(CKeySignatureChunk* pKeySignature);
    // The start clef, replaced by a clef at position 0; the end clef is the
    // last clef of the list, else the start clef. Resolves the clefs and
    // answers the end clef.
    CClefChunk* SetStartClef(CClefChunk* pClef);
    // Tells every vertical event its clef (null under the start clef) and
    // lets it take its alterations from the key and the accidentals before it.
    void ResolveClefs();
    // A new clef of the template's kind (the default kind without one) at
    // position 0 becomes the start clef; the measure owns it, but it stays
    // out of the list. Clefs at position 0 of the list still take over, as
    // with SetStartClef. Answers the new clef.
    CClefChunk* CreateStartClef(const CClefChunk* pTemplate, int nId);
    // The dynamics in effect at the start and end; the setters move the
    // measure between the symbol's lists. Null clears.
    void SetStartDynamicOnly(CDynaSymbolChunk* pDynamic);
    void SetEndDynamicOnly(CDynaSymbolChunk* pDynamic);
    // The start dynamic, then the end dynamic (the last symbol of the list,
    // else the start one) and the vertical events' dynamics; the MIDI
    // measure is made again. Answers the end dynamic.
    CDynaSymbolChunk* SetStartDynamic(CDynaSymbolChunk* pDynamic);
    // Tells every vertical event the symbol in effect at it, from the start
    // dynamic on; the pointers stay.
    void ResolveDynamics();
    // The measure's own key signature (a new one when it starts none) takes
    // count and kind, shown as a courtesy; nothing changes when they are in
    // effect already. With bKeepNext the next measure keeps the key it had.
    // Answers the key signature.
    CKeySignatureChunk* SetKeySignature(COperationManager* pRecorder, int nCount, int nKind, BOOL bKeepNext);
    // The start clef takes the type: its own one changes, one carried over
    // from the previous measure is left and a new clef at position 0 takes
    // the type. Answers the start clef.
    CClefChunk* SetStartClefType(COperationManager* pRecorder, int nType);
    // The range from .. to (-1: from the start, to the end) is under a clef
    // of the type, and the clef in effect after it stays: clefs inside go, a
    // clef of the type is inserted at the start when needed (the answer,
    // else null) and the clef that followed is restated at the end.
    CClefChunk* SetClefRange(COperationManager* pRecorder, int nType, int nFrom, int nTo);
    // The key signature this measure starts and its own clef at position 0
    // move into the target unless it has its own.
    void MoveOwnedStartItemsTo(COperationManager* pRecorder, CMeasure* pTarget);
    // The key signature starts at this measure.
    BOOL StartsKeySignature() const;
    // Deletes every clef at position 0 that restates the clef in effect
    // before it, starting from the previous measure's end clef; the end clef
    // is the last clef met. TRUE when one went.
    BOOL RemoveRedundantClefs(COperationManager* pManager);
    // Duration units of one beam group under the system's time signature.
    int GetBeamGroupLength() const;
    // The runs of stems (indexes, in order) that beaming gives a beam each:
    // stems of one beat group and grace class, quarters and longer ending
    // a run, stems already beamed passed over.
    static std::vector<std::vector<int>> FindBeamRuns(const std::vector<CBeamCandidate>& stems, int nGroupLength);
    // Beaming by beat: each voice's stems (BeamVoice).
    void BeamVoices(COperationManager* pManager);
    // The beams within this measure that start on a main note go first.
    void RebeamVoices(COperationManager* pManager);
    // Each run FindBeamRuns gives gets a new beam, aligned.
    void BeamVoice(COperationManager* pManager, const std::vector<CDurationChunk*>& stems);
    // Each beam of the other measure is copied, by voice and time span, onto
    // this measure's stems.
    void CopyBeamsFrom(COperationManager* pManager, const CMeasure& other);
    // The voice's stems ('stem' and 'tstm') in list order.
    std::vector<CDurationChunk*> CollectVoiceStems(int nVoice) const;

    // The staff's first measure starts with the percussion (tablature)
    // clef; FALSE without staff.
    BOOL IsPercussion() const;
    BOOL IsTablature() const;
    // From the start clef on, every clef of the list up to and including
    // the first chunk right of x; so a clef just beyond x is the answer.
    CClefChunk* GetClefAt(int x) const;
    // The clef of the list at position 0; null when there is none.
    CClefChunk* FindClefAtStart() const;
    // nAdd plus the open-string key of a tablature string: the start clef's
    // own tuning under a tablature clef, else the default for the
    // measure's line count; 0 plus nAdd for strings the default lacks.
    int GetStringPitch(int nString, int nAdd) const;
    // Room for the start clef at the line spacing: none without one, nor
    // when the document's clef setting shows clefs only where they are
    // written and the start clef belongs to an earlier measure.
    int GetStartClefWidth(int nLineSpacing) const;
    // No vertical event has a syllable in the lyric line.
    BOOL IsLyricLineEmpty(int nLine) const;
    // Drawing. The row registers the measure's display items at its origin x
    // (relative to the row) into hitItems: the start clef, key and time
    // signatures when due, every chunk, the vertical events' hit items and
    // the courtesy signs of the line's end.
    void Draw(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems, BOOL bFirstInRow,
              BOOL bLastInRow, const tagMeasureOffsets& offsets);
    // Registers the hit item of the system's left or right barline at x;
    // the row calls it for the left barline of its first measure only.
    void DrawSystemBarline(IDisplayItemPool& pool, BOOL bLeft, int x, int nLineSpacing, std::vector<int>& hitItems,
                           BOOL bDraw, BOOL bSelected, BOOL bExtra, const tagMeasureOffsets& offsets);
    void RegisterEventHits(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems);
    // Item flag of a start clef carried over from an earlier measure.
    static constexpr BYTE INHERITED_CLEF = 0x80;
    // Flag of DrawStaff: no selection or error highlight (printing).
    static constexpr int DRAW_PLAIN = 0x80;
    // Staff lines and highlights at the context's x origin.
    void DrawStaff(CPaintContext& context, int nFlags, const CLayoutStaffRow* pRow, int nRowIndex) const;
    // What the events draw over the staff lines: the ledger lines of the
    // heads that stand on this staff, those of chords on a neighbouring
    // staff included, at their items' x.
    void DrawEventExtras(CPaintContext& context) const;
    // The lyric line count, then the widths of the texts, fingerings and
    // lyric syllables in the score's text styles, measured with the device
    // context at zoom 100.
    void MeasureTexts(CDC* pDC);
    // Lyric lines: text per line, which lines are used.
    void CollectLyricText(std::vector<tagLyricLineText>& lines) const;
    void CollectUsedLyricLines(std::vector<BYTE>& flags) const;
    // One entry per syllable of every vertical event, in list order and
    // line by line.
    void CollectLyricItems(std::vector<tagLyricItem>& items) const;

    // The system's left or right barline.
    CBarlineChunk* GetSystemBarline(BOOL bLeft) const;

    // Voice order.
    // Every ordinary vertical event (unless bGraceOnly), then every grace
    // event takes the voice order the solver finds. Unless bGraceOnly or
    // bNoNeighbours the staff's following measures go the same way, and
    // the grace events of the previous one follow; then the system re-times.
    void ReorderVoices(COperationManager* pManager, BOOL bGraceOnly, BOOL bNoNeighbours);
    void ReorderVoicesHere(COperationManager* pManager);
    // The earliest and latest measure of the staff that ties reach from
    // here, following them from system to system.
    void GetTieSpan(CMeasure*& pFirst, CMeasure*& pLast);
    // 9/8 of the line spacing in chunk positions: how near an event a
    // recognised symbol snaps to it. 0 without a system width.
    int GetSnapTolerance() const;
    // Every stem in voice slot 1 or 3 flips its direction.
    void FlipSecondAndFourthVoiceStems(COperationManager* pManager);
    // Each vertical event moves to the position its time has in the other
    // measure.
    void AlignEventsTo(COperationManager* pManager, const CMeasure& other);

    // Clean-up passes of recognised and imported measures.
    // Refreshes the voices, merges events that stand closer than the
    // application's join setting allows, compacts the lyric lines and
    // re-times the measure.
    void CleanUpRecognisedEvents(COperationManager* pManager);
    // An ordinary event whose heads begin within nThreshold of the heads
    // of the event it follows joins that one when their voices fit
    // together, taking the markers of the spanners that begin or end at it
    // along (recorded); events left without voices go. Staves of more than
    // five lines are left alone.
    void MergeCloseEvents(int nThreshold, COperationManager* pManager);
    // Lyric lines empty in every event go; a lone syllable per event moves
    // to line 0.
    void CompactLyricLines();
    // Moves the events' average velocities the fraction (0 .. 1) of the
    // way towards the middle of their range; TRUE when any changed.
    BOOL EvenOutVelocities(COperationManager* pManager, double dFraction);
    // The same for the beats per minute of the tempo marks, within 30 ..
    // 200.
    BOOL EvenOutTempos(COperationManager* pManager, double dFraction);

    // Changes of the symbols of one kind, each recorded in a step of the
    // symbol's own or the caller's.
    // Every dynamics symbol of the code takes the volume.
    void SetDynamicsVolume(COperationManager* pManager, int nVolume, int nCode);
    // Every tempo word of the code takes the tempo value.
    void SetTempoSymbolTempo(COperationManager* pManager, int nTempo, int nCode);
    // Deletes the rubato marks; TRUE when one went.
    BOOL DeleteRubatos(COperationManager* pManager);
    // Pedal marks and pedal-line steps bring their companions in line with
    // the brace group they now stand in.
    void RelinkPedals();
    // Every text whose style the map names takes the mapped style, each in
    // a step "Change text" when recording.
    void RemapTextStyles(COperationManager* pManager, const std::map<int, int>& styleMap);
    // Measure-wide forwarders of one chunk change each, for the staff-wide
    // and system-wide commands.
    // Rests (with bRests) and stems (with bStems) of the events take the
    // duration parameter.
    void ChangeDurationParam(COperationManager* pRecorder, int nParam, int nValue, BOOL bRests, BOOL bStems);
    // Events whose average velocity is not 85 get 85 on every head; TRUE
    // when one changed.
    BOOL ResetVelocities(COperationManager* pRecorder);
    // Every event loses (gains) the lyric line.
    void DeleteLyricLine(COperationManager* pRecorder, int nLine);
    void InsertLyricLine(COperationManager* pRecorder, int nLine);
    // Chunks of the tag, with bSelectedOnly only selected ones.
    void SetChunkPlacement(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement);
    // INT_MAX when no chunk counts.
    int GetChunkPlacementMin(LONG tag, BOOL bSelectedOnly) const;
    // Every chunk, the key signature and the measure.
    void DeselectAll();
    // For a copy: the system's time signature, every chunk (an event by its
    // voice chunks; stand-ins for other staves never), then the measure.
    void CollectAll(ISelectionCollector& collector);
    // The whole measure as CollectAll when it is selected; else only the
    // selected time signature, voice chunks and chunks, without it.
    void CollectSelection(ISelectionCollector& collector);
    void ClearMarks();
    // Every chunk goes to the target, keeping its position.
    void MoveChunksTo(CMeasure* pTarget);
    // Events with a selected voice chunk.
    int CountEventsWithSelection() const;
    // Selected stems of the events with a selection: parameter 5 (the
    // partial-beam side) toggles between 0 and 1.
    void ToggleSelectedStemsParam5(COperationManager* pRecorder);
    // Selected voice chunks take the value of the duration parameter.
    void SetSelectedVoiceParams(COperationManager* pRecorder, int nParam, int nValue);
    // The heads of the stems that match the model head in pitch,
    // accidental, key and the stem's value, dots and beaming (every head
    // without a model) take the head shape.
    void SetMatchingNoteHeadParam(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape);
    // Every head of the selected stems takes the head shape.
    void SetSelectedNoteHeadParam(COperationManager* pRecorder, int nShape);
    // Selected stems of the events with a selection set the articulation
    // (SetArticulation's types), in one step "Change articulation".
    void ChangeSelectedArticulations(COperationManager* pRecorder, int nType, BOOL bAbove);
    // Selected stems of the events with a selection go back to the default
    // articulations and lose their slurs, in one step "Change articulation".
    void ClearSelectedArticulations(COperationManager* pRecorder);
    // Every stem ties its heads that can tie forward, in one step "Insert
    // multiple tie".
    void InsertTiesOnStems(COperationManager* pRecorder);
    // Every stem repairs the ties its heads lost an end of
    // (CStemChunk::RepairTies), in one step "Insert multiple tie".
    void RepairTiesOnStems(COperationManager* pRecorder);
    // Every event arranges its chunks side by side again.
    void RefreshEventLayout();
    // Every arpeggio takes the spread (its low byte).
    void SetArpeggioProperty(COperationManager* pRecorder, int nValue);
    // In each event with a selection the first two selected voice chunks
    // exchange their arrangement bytes (duration parameter 1); with equal
    // bytes the one further left (the first on equal offsets) takes the
    // byte + 4. The event is arranged again.
    void SwapSelectedVoices(COperationManager* pRecorder);
    // Texts of the style go back to style 0.
    void ResetTextStyle(COperationManager* pRecorder, int nStyle);
    // Selected texts take the style.
    void SetSelectedTextStyle(COperationManager* pRecorder, int nStyle);
    // The divisions of a quarter that give every voice chunk's length whole:
    // the least common multiple of what each needs.
    int GetQuarterDivisions() const;

    // The MIDI measure must be made again: its part queues it.
    void InvalidateMidiMeasure() const;

    // ZUZ record.
    // The 'meas' record, then the records of the chunks it lists; in copy
    // mode only copy-marked chunks other than 'meta' ones are listed and
    // written.
    void Write(CZuzWriter& writer, BOOL bCopy) const;
    // The body; system, staff, chunks and key signature stay ids in the
    // reference lists.
    void Read(CZuzReader& reader) override;
    // The legacy reader's way to fill the pending lists.
    void SetPendingGridIds(int nSystemId, int nStaffId);
    void AddPendingChunkId(int nId);
    void SetPendingKeySignatureId(int nId);
    // Adopts, in list order, the measure chunks its list names that name
    // this measure in turn; system and staff adopt the measure themselves.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The key signature id read, kept for the key signature's linking.
    int GetPendingKeySignatureId() const;

    // The document's settings; null without the chain up to a document.
    IPropertiesOwner* GetDocumentSettings() const;

private:
    // The direct twins of the recorded value changes, for their atoms.
    friend struct CMeasureValueAtoms;
    // Stores without side effects; a kind outside 0 .. 6 is ignored.
    void SetParam(int nKind, int nValue);
    void StoreShown(BOOL bShown) { m_bShown = bShown ? 1 : 0; }
    // The MIDI measure follows the repeat-last flag.
    void StoreRepeatLast(BOOL bRepeatLast);
    void SetImageRegion(const tagImageRegion& region) { m_imageRegion = region; }

    // A new id from the document's counter.
    int NewObjectId() const;
    // There is a start clef, and the document shows it here: everywhere, or
    // only in the measure that holds it.
    BOOL IsStartClefShown() const;
    // The next system's time signature and this staff's key there, at the
    // line's end.
    void RegisterCourtesySigns(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems,
                               const tagMeasureOffsets& offsets);
    // The staff's index, or without staff the measure's slot in its
    // system; -1 when neither is known.
    int GetStaffIndex() const;
    CMeasure* GetMeasureInSystem(Direction direction, BOOL bDisplayedOnly) const;
    int CountOssiaToward(Direction direction) const;
    CDurationChunk* FindInVoice(const CDurationChunk* pChunk, int nVoice, Direction direction) const;
    void SetClefOnly(CClefChunk*& pSlot, int nWhich, CClefChunk* pClef);
    // The previous measure of the staff hands on its key and end clef.
    void TakeOverContext();
    // The steps of UpdateTimePositions, in order, over the measure's
    // vertical events with their offsets cleared.
    // Times the ordinary events voice by voice; answers where the voices end.
    DWORD TimeOrdinaryEvents(const std::vector<CVerticalEventChunk*>& events);
    // Unplaces every grace event, then places each before its next event.
    void TimeGraceEvents(const std::vector<CVerticalEventChunk*>& events);
    // Out of the list with the time positions updated; the chunk's measure
    // pointer stays.
    std::unique_ptr<CMeasureChunk> TakeChunk(const CMeasureChunk* pChunk, CScoreObjectList* pRemoved);

    CSystem* m_pSystem = nullptr;
    CStaff* m_pStaff = nullptr;
    CClefChunk* m_pStartClef = nullptr;
    CClefChunk* m_pEndClef = nullptr;
    CKeySignatureChunk* m_pKeySignature = nullptr;
    CDynaSymbolChunk* m_pStartDynamic = nullptr;
    CDynaSymbolChunk* m_pEndDynamic = nullptr;
    int m_nLayoutLength0 = 2286;
    int m_nLayoutLength1 = 2286;
    int m_nLayoutLength2 = 609;
    int m_nSpacingUnit = 609;
    int m_nStartOffset = 0;
    int m_nSavedStartOffset = -1;
    int m_nLayoutWord = 0x087FF900;
    int m_nLyricLineCount = 0;
    int m_nStaffLineCount = 5;
    int m_nFirstLineStep = 0x8000;
    int m_nHiddenLineMask = 0;
    BYTE m_bShown = 1;
    BYTE m_bDisplayed = 1;
    BYTE m_bRepeatLast = 0;
    BYTE m_bMeasureSelected = 0;
    BYTE m_bMeasureMarked = 0;
    std::vector<std::unique_ptr<CMeasureChunk>> m_chunks;
    // A start clef made for the measure outside its list.
    std::unique_ptr<CClefChunk> m_pCreatedStartClef;
    int m_nLastDrawnX = 0;
    DWORD m_dwContentEnd = 0;
    BYTE m_bRhythmError = 0;
    tagImageRegion m_imageRegion;
};

} // namespace tv
