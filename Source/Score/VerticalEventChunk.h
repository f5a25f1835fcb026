#pragma once
// A vertical event (tag 'vert'): one instant of one staff in one measure,
// the column where the chords and rests of up to four voices start
// together. It owns the duration chunks of its four voice slots and its
// arpeggio, carries the lyric syllables sung at that instant and the time
// position the measure computes for it.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"
#include "Score/EventContext.h"
#include "Score/MeasureChunk.h"

#include <array>
#include <memory>
#include <vector>

namespace tv {

class CArpeggioChunk;
class CBeamChunkData;
class CClefChunk;
class CDC;
class CDisplayItem;
class CDurationChunk;
class CDynaSymbolChunk;
class CNoteChunk;
class CTabulatureNoteChunk;
class ISelectionCollector;
class EventChord;
class CTempoChunkData;
struct tagImageLine;
struct tagImageRegion;
class CETextStyleMgr;
class CVerticalEventChunk;
class CVisitingVe;

// One lyric syllable. The text "_" is an extender, "-" a hyphen.
struct tagLyric {
    // Empty: no text, separator ' ', line 0.
    tagLyric();
    // Empty exactly when the text is.
    tagLyric(const CString& strText, char chSeparator, int nLine);

    // Empty: the byte 1. Otherwise 0, line, separator and the text.
    void Write(CZuzWriter& writer) const;
    // A first byte of 1 leaves the default syllable.
    void Read(CZuzReader& reader);
    // Appends the other syllable: its text and separator follow this one's
    // (an empty one takes it whole). FALSE when both are empty.
    BOOL Join(const tagLyric& other);
    // The width in the lyric style at zoom 100; 0 for an extender or hyphen.
    void MeasureWidth(CDC* pDC, const CETextStyleMgr* pStyles);

    CString text;
    char separator;
    int width;  // drawn width; not stored
    int line;
    BYTE empty;
};

// The part shared with the events that stand in for a vertical event on a
// neighbouring staff: the clef and accidentals in effect.
class CVeBaseChunk : public CMeasureChunk, public IEventContext {
public:
    // Vertical events and the events visiting from another staff.
    static BOOL MatchesTag(LONG tag);

    // Both accidental tables cleared, under the measure's start clef.
    CVeBaseChunk(int nId, LONG tag);
    // Leaves the governed list of its clef.
    ~CVeBaseChunk() override;

    // Null: the measure's start clef.
    void SetClef(CClefChunk* pClef) override;

    // The clef in force: the one the measure told, else the measure's start
    // clef, else the program's default clef. Never null.
    const CClefChunk* GetClef() const;
    // The state before the event's own accidentals and after them.
    const CAccidentalState& GetAccidentalsBefore() const { return m_accidentalsBefore; }
    const CAccidentalState& GetAccidentalsAfter() const { return m_accidentalsAfter; }

    // The ledger lines of the heads on the staff this event stands in;
    // nStaffOffset names the staff of the heads as the stems group them
    // (-1 above, 0 own, 1 below).
    virtual void DrawLedgerLines(CPaintContext& context, int nStaffOffset) const = 0;
    // The heads of the stems with the keys they sound now.
    virtual void CollectHeadKeyPairs(HeadKeyPairs& pairs) const = 0;

protected:
    // Keeps the state before, applies the accidentals of the host's heads on
    // the staff of the selector, keeps the state after; then those heads
    // take their spelling from it.
    void PassAccidentals(const CVerticalEventChunk& host, CAccidentalState& state, DWORD dwSelector);

    CAccidentalState m_accidentalsAfter{};
    CAccidentalState m_accidentalsBefore{};

private:
    CClefChunk* m_pClef = nullptr;
};

// Keeps in position order, across a change of a chunk's measure or
// position, the beams of an event whose stems stood in that order before,
// so that undo and a save give the order back. Other chunks have none.
class CBeamOrderGuard {
public:
    explicit CBeamOrderGuard(const CMeasureChunk* pChunk);
    ~CBeamOrderGuard();
    CBeamOrderGuard(const CBeamOrderGuard&) = delete;
    CBeamOrderGuard& operator=(const CBeamOrderGuard&) = delete;

private:
    std::vector<CBeamChunkData*> m_beams;
};

class CVerticalEventChunk : public CVeBaseChunk {
public:
    static constexpr LONG TAG = MakeTag("vert");
    // The hot spot that drags the lyric position of a staff row.
    static constexpr int HOT_SPOT_LYRIC_POSITION = 8;

    enum GraceKind { graceNone, graceAcciaccatura, graceAppoggiatura };
    static constexpr int VOICE_SLOTS = 4;
    // Time position of an event the measure could not place.
    static constexpr DWORD NOT_PLACED = 0xFFFFFFFF;

    // Empty slots, no arpeggio, time 0, ordinary, no lyrics.
    explicit CVerticalEventChunk(int nId);
    // Destroys the voice chunks and the arpeggio.
    ~CVerticalEventChunk() override;

    // A new event with a new id at the position, through the recorder's
    // insert when it keeps a history; null without a recorder to take the
    // id from, or when no event could be placed.
    static CVerticalEventChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition);

    void Deselect() override;
    void SetCopyMark(BOOL bCopyMark) override;
    BOOL MarkFromSelection() override;
    void Read(CZuzReader& reader) override;
    // The legacy reader's voice chunk id for slot 0 .. 3, and its arpeggio id.
    void SetPendingVoiceId(int nId, int nSlot);
    void SetPendingArpeggioId(int nId);
    // Voice chunks go into the slots whose ids name them (one slot each, the
    // first), the arpeggio into its place; the measure as for any chunk.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // An event with four empty slots leaves its measure and is destroyed.
    BOOL RemoveIfEmpty(COperationManager* pManager, CScoreObjectList* pRemoved) override;
    void CollectInto(CScoreObjectList& objects) override;
    // Two linked hot spots, far above and far below the staff, that drag
    // the event sideways.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    int GetToolId() const override;
    // The voice chunks, then (recorded) the reset of the grace kind and the
    // lyrics that re-creating the event would not bring back, then the
    // arpeggio and the event.
    BOOL Delete(COperationManager* pRecorder) override;
    // While Delete takes the voices: a voice's own Delete must not delete
    // the event again.
    BOOL IsDeletingVoices() const { return m_bDeletingVoices; }
    BOOL HasContent() const override;
    CChunk* FindChildById(int nId) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    void WriteDependents(CZuzWriter& writer, BOOL bCopy) override;
    // List 0 one id, list 2 five (four slots and the arpeggio).
    void PrepareReferenceLists() override;
    BOOL IsSelectedDeep() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    void ClearMarkedAll() override;
    // The voice chunks are appended to pRemoved ahead of the event; the
    // visiting events leave their measures and go.
    BOOL RemoveFromMeasure(CMeasure* pMeasure, BOOL bDelete, CScoreObjectList* pRemoved) override;
    // The visiting events follow, the one below first.
    void SetPosition(int nPosition) override;
    // The event's own item, a column over all three staves at its x (a
    // head column wide at least), after the items of its shown voices.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // The event's lyric hit item: one unit wide, a line spacing's 9/16 right
    // of the event in the measure drawn at x, in the lyric band below the
    // staff; flagged as a lyric item.
    void RegisterHit(IDisplayItemPool& pool, int x, int nLineSpacing, std::vector<int>& hitItems);
    // Keeps a gap of 1.25 minimum spacings (more for accidentals) from the
    // neighbouring events, and from clefs after (before) it when moving
    // right (left); proposes the nearest such position.
    BOOL CanMoveTo(int nPosition, int* pAdjusted, int nContext) override;
    // The test of CanMoveTo for the event alone: the arpeggio's chain is
    // not asked.
    BOOL CanMoveEventTo(int nPosition, int* pAdjusted);
    // The markers of the spanners beginning (ending) here follow to one
    // unit before (after) the position; with an arpeggio the events of its
    // chain move along.
    void MoveTo(COperationManager* pRecorder, int nPosition) override;
    // The event's own move, without its arpeggio's chain.
    void MoveWithVisitingEvents(COperationManager* pRecorder, int nPosition);
    // The begin (end) markers of the spanners and tempo lines that start
    // (end) at this event follow it to the position, as the voice chunks'
    // MoveSpannerBegins (MoveSpannerEnds) have them.
    void MoveSpannerBeginsWith(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce);
    void MoveSpannerEndsWith(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce);
    // The markers of this measure take their places around the event again:
    // begins one unit before it, ends one unit after.
    void FollowSpannerMarkers(COperationManager* pRecorder);
    // Each stem sorts its heads.
    void RefreshVoices() override;
    // A voice chunk of the tag (any when 0) is selected.
    BOOL IsPartSelected(LONG tag) const override;
    // A new event at the position carried on by the offset (into the
    // staff's next measures past the end; nothing past the last), with the
    // grace kind, the voices, the arpeggio and the syllables pasted into
    // it. Within the minimum spacing of an event that stood there before
    // the paste, its voices join that one, unless a beam, a tie, an
    // arpeggio, lyrics or a different grace status hold them apart; an
    // emptied copy goes.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;
    // The event's own time position, as the measure computed it.
    int GetTimePosition() const override;
    // The state passes through the accidentals of the stems' heads; heads
    // on a neighbouring staff get the event's stand-in there.
    void UpdateAccidentalState(CAccidentalState& state) override;
    // Each voice chunk draws the ledger lines of its heads of that staff.
    void DrawLedgerLines(CPaintContext& context, int nStaffOffset) const override;
    void CollectHeadKeyPairs(HeadKeyPairs& pairs) const override;

    // The next (previous) event of the measure, or with bWithinMeasure
    // clear of the staff; with bSkipGrace only ordinary events count.
    CVerticalEventChunk* GetNextEvent(BOOL bWithinMeasure, BOOL bSkipGrace) const;
    CVerticalEventChunk* GetPreviousEvent(BOOL bWithinMeasure, BOOL bSkipGrace) const;

    // Voice slots.
    CDurationChunk* GetVoiceChunk(int nSlot) const;
    BOOL IsVoiceSlotFree(int nSlot) const;
    // -1 when all four are occupied.
    int GetFirstFreeSlot() const;
    int CountVoices(BOOL bStemsOnly) const;
    BOOL HasVoices() const;
    // The chunk of the next occupied slot after the given chunk's slot; the
    // first when null.
    CDurationChunk* GetNextVoiceChunk(const CDurationChunk* pChunk) const;
    // Adopts the chunk, which its caller held, into nSlot (-1: the first
    // free slot, written back); FALSE, and the caller keeps it, when the
    // slot is taken, out of range or none is free.
    BOOL AcceptVoiceChunk(CDurationChunk* pChunk, int& nSlot);
    // Hands the chunk out of its slot, which becomes free, to the caller;
    // null when it holds no slot here.
    std::unique_ptr<CDurationChunk> ReleaseVoiceChunk(CDurationChunk* pChunk);
    // The chunk in nSlot moves to nOldSlot, the given one into nSlot.
    BOOL PutIntoSlot(CDurationChunk* pChunk, int nSlot, int nOldSlot);
    // New slot i receives the chunk of old slot order[i].
    void ApplyVoiceOrder(const std::array<int, VOICE_SLOTS>& order);
    // The voices take their places side by side again: the arrangement
    // order of their voice numbers, their columns and their accidentals'.
    void RebuildVoiceLinks();
    // The chunk in the slot is pinned to it; every other pin that no longer
    // names its chunk's own slot goes.
    void UpdatePermanentVoices(COperationManager* pRecorder, int nSlot);
    // The event's measure is on a tablature staff.
    BOOL IsTablature() const;
    // Puts the voices into the order the voice-order solver finds, recorded
    // when the recorder keeps a history; nothing when it is 0, 1, 2, 3.
    // With bMoveSpanners the tuplets, slurs and trills of one voice that
    // begin at a moved chunk follow it into its new voice. Whenever the
    // solver gives an order, beams follow their stems' slots.
    void ReorderVoices(COperationManager* pRecorder, BOOL bMoveSpanners = FALSE);
    // Played (bRaw: written) length of a slot's chunk; 0 when empty.
    DWORD GetVoiceDuration(int nSlot, BOOL bRaw) const;
    DWORD GetLongestDuration(BOOL bRaw) const;
    // The shortest non-zero length; 0 when none.
    DWORD GetShortestDuration(BOOL bRaw) const;
    // Both events together fill at most four slots and share no beam.
    BOOL CanMergeWith(const CVerticalEventChunk& other) const;
    // The voices go over into the other event (stopping when it is full),
    // a clashing voice number raised by 4; a voice beamed with one of the
    // other event's stays. A tablature chord meeting one in its slot there
    // hands that one its fret numbers instead.
    void MergeVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther);
    // The selected voices, deselected and their numbers raised by 4, go
    // over as in the merge.
    void MoveSelectedVoicesInto(COperationManager* pRecorder, CVerticalEventChunk* pOther);
    // Each selected voice moves into a new event of its own between the
    // neighbouring events, in the order of the voice numbers.
    void SpreadSelectedVoices(COperationManager* pRecorder);
    // The first two selected voices exchange their voice numbers; of equal
    // numbers the one arranged left takes the number plus 4.
    void SwapSelectedVoiceNumbers(COperationManager* pRecorder);
    // The selected voice chunks in slot order.
    std::vector<CDurationChunk*> GetSelectedVoices() const;
    // Deletes the voices that show nothing.
    void RemoveEmptyVoices(COperationManager* pRecorder);
    // Stems become tablature chords (slots 0 and 1; the other voices go),
    // or tablature chords stems, keeping note value, dots, beam and the
    // heads' stored keys. The event stays even when left empty. Nothing
    // without a recorder, whose ids the new chunks take.
    void ConvertTablature(COperationManager* pRecorder, BOOL bToTablature);
    // The smallest fret above 0 of the tablature chords;
    // CTabulatureStemChunk::NO_FRET when none.
    int GetLowestFret() const;
    // The tablature chords place their fret numbers anew from the hand
    // position of the previous event; the clefs and the arpeggio follow.
    void ReassignTablatureFrets(COperationManager* pRecorder);
    // The own measure and those of the visiting events resolve their clefs;
    // the arpeggio refreshes its notes.
    void RefreshClefsAndArpeggio();
    // The voices of the listed slots (and the event) become copy marked;
    // with bClearOthers the rest do not.
    void CopyMarkVoices(const int* pSlots, int nCount, BOOL bClearOthers);
    // Deletes the selected voices and a selected arpeggio; the first
    // occupied slot left, else the event deletes itself and answers that.
    int DeleteSelectedParts(COperationManager* pRecorder);
    // Voice numbers 10, 11, ... by the chunks' image left edges, left first
    // (lower slot first among equals).
    void RenumberVoicesByImage();
    // The occupied slots move to the front ordered by the chunks' image
    // left edges (lower slot first among equals).
    void SortVoicesByScanLeft();
    // Some slot holds a tablature stem.
    BOOL HasTablatureStem() const;
    // The smallest left (largest right) edge of the image regions of the
    // recognised note heads; 0x7FFFFFFF (0) when none has a region.
    int GetScanLeft() const;
    int GetScanRight() const;
    // Adds the widths of the recognised heads of the stems and counts them.
    void SumHeadImageWidths(int& nSum, int& nCount) const;
    // Note heads over all voices.
    int CountHeads() const;
    // The notes of the four voices grouped by key, sorted.
    EventChord BuildChord();
    // The mean of the stored velocities of the heads and fret numbers; 0
    // without them.
    int GetAverageVelocity() const;
    // Every head and fret number takes the velocity, recorded in the
    // caller's step; scaled, it is to sound so under the dynamics in force.
    void SetVelocity(COperationManager* pRecorder, int nVelocity);
    void SetVelocityScaled(COperationManager* pRecorder, int nVelocity);
    // The widest accidental column of the voices.
    int GetAccidentalSpace() const;
    // The most room a voice needs right of the event; 0 without voices.
    int GetRightExtent() const;
    // The mean velocity the heads and fret numbers sound with; 0 without
    // them.
    int GetAverageEffectiveVelocity() const;
    // Extremes of the image regions of the voices recognised from a page:
    // 0x7FFFFFFF for the left and top edges and 0 for the right and bottom
    // ones when there is none.
    int GetImageLeft() const;
    int GetImageRight() const;
    int GetImageTop() const;
    int GetImageBottom() const;
    // The union of the voices' regions that name a page; none when no
    // region does.
    void GetImageRegion(tagImageRegion& region) const;
    // The highest top end (lowest bottom end) of the voices, in 1/256
    // steps; 0 (0x7FFFFFFF) without voices.
    int GetTopY() const;
    int GetBottomY() const;

    // What the measure's commands hand on to the voices; the selected ones
    // where the name says so, the stems among them where only stems take it.
    void AddVoicesToSelection(ISelectionCollector& selection) const;
    void AddSelectedVoicesToSelection(ISelectionCollector& selection) const;
    void ToggleBeamSideOfSelected(COperationManager* pRecorder);
    void SetArticulationOfSelected(COperationManager* pRecorder, int nType, BOOL bAbove);
    // Articulations back to the default block; the slurs through the stems
    // go.
    void ResetSelectedStems(COperationManager* pRecorder);
    // Heads like the model (every head when null) take the shape.
    void SetHeadShapes(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape);
    void SetHeadShapesOfSelected(COperationManager* pRecorder, int nShape);
    // The selected voices move by the steps and staves.
    void MoveSelectedBy(COperationManager* pRecorder, int nSteps, int nStaffShift);
    // Each stem ties its heads again after the event moved in time.
    void ReconnectTies(COperationManager* pRecorder);
    // The stems' head whose image region the end of the recognised line
    // (0 its second point, 1 its first) matches nearest, its squared
    // distance in nDistance; null and INT_MAX when none does.
    CNoteChunk* FindNearestHeadHit(const tagImageLine& line, int nEnd, int& nDistance) const;
    void UpdateHeadKeys();
    void CollectTablatureHeads(std::vector<CTabulatureNoteChunk*>& heads) const;

    // Timing, kept by the measure.
    DWORD GetTime() const { return m_dwTimePosition; }
    void SetTime(DWORD dwTime) { m_dwTimePosition = dwTime; }
    // Time that preceding grace events took from this event.
    DWORD GetTimeOffset() const { return m_dwTimeOffset; }
    void SetTimeOffset(DWORD dwOffset) { m_dwTimeOffset = dwOffset; }
    void ClearTimeOffsets() { m_dwTimeOffset = 0; }

    int GetGraceKind() const { return m_nGraceKind; }
    BOOL IsGrace() const { return m_nGraceKind != graceNone; }
    // Records the change in the caller's step (directly without history).
    void SetGraceKind(COperationManager* pRecorder, int nKind);

    // Lyrics: element i is the syllable of line i; count and line are
    // stored in a byte each.
    static constexpr int MAX_LYRIC_LINES = 255;
    int GetLyricCount() const { return static_cast<int>(m_lyrics.size()); }
    // A default syllable beyond the vector.
    tagLyric GetLyric(int nLine) const;
    // No undo. An empty syllable beyond the vector, or any beyond the last
    // line that can be stored, changes nothing; trailing empty syllables
    // are trimmed.
    void StoreLyric(const tagLyric& lyric, int nLine);
    void TrimTrailingEmptyLyrics();
    // One step of its own.
    void SetLyric(COperationManager* pRecorder, int nLine, const tagLyric& lyric);
    void SetLyricText(COperationManager* pRecorder, int nLine, const CString& strText, char chSeparator);
    // Lines from nLine on move one down (up), one step per line changed.
    // Nothing is inserted when the last line is in use.
    void InsertLyricLine(COperationManager* pRecorder, int nLine);
    void DeleteLyricLine(COperationManager* pRecorder, int nLine);
    int CountSyllables() const;
    // Every syllable measures its width in the document's lyric style.
    void MeasureLyrics(CDC* pDC);
    // The line the in-place editor shows instead; -1 when none.
    int GetLyricLineInEdit() const { return m_nLyricLineInEdit; }
    void SetLyricLineInEdit(int nLine) { m_nLyricLineInEdit = nLine; }
    // The syllables at the event's lyric item, with the hyphens and
    // extender lines that join them to the syllables of the neighbouring
    // lyric items of the row (null at the row's ends).
    void DrawLyrics(CPaintContext& context, const CDisplayItem& item, const CDisplayItem* pPrevious,
                    const CDisplayItem* pNext);
    // The handle that drags the lyric position of the item's row, given to
    // the chunk, when a measure of the row has lyrics.
    static void AddLyricPositionHotSpot(CChunk* pChunk, IHotSpotPool& pool, std::vector<int>& rowSlots,
                                        const CDisplayItem& item);

    // The dynamics symbol in effect, which the measure sets; the symbol
    // lists the events it governs.
    CDynaSymbolChunk* GetDynamics() const { return m_pDynamics; }
    void SetDynamics(CDynaSymbolChunk* pDynamics);
    // The tempo lines over the event; each lists the event in turn.
    void AttachTempoLine(CTempoChunkData* pLine);
    void DetachTempoLine(CTempoChunkData* pLine);
    const std::vector<CTempoChunkData*>& GetTempoLines() const { return m_tempoLines; }

    CArpeggioChunk* GetArpeggio() const { return m_pArpeggio.get(); }
    // The event owns the arpeggio, which then names it; one held before is
    // handed back to the caller.
    std::unique_ptr<CArpeggioChunk> AdoptArpeggio(std::unique_ptr<CArpeggioChunk> pArpeggio);
    // Hands the arpeggio out, naming no event, to the caller.
    std::unique_ptr<CArpeggioChunk> ReleaseArpeggio();

    // The event standing in for this one on the staff above
    // (PITCH_SELECTOR_ABOVE) or below (PITCH_SELECTOR_BELOW), made in the
    // neighbouring measure of the system when first asked for. Null for the
    // own staff, for any other reference and without a neighbouring
    // measure. Making one takes an id from the staff's counter before the
    // reference is checked.
    CVisitingVe* GetVisitingEvent(DWORD dwStaffReference);
    // Some stem has a head on the staff of the selector.
    BOOL HasHeadsOnStaff(DWORD dwSelector) const;
    // Clears whichever of the two links names it.
    void ForgetVisitingEvent(const CVisitingVe* pVisiting);
    // The event whose clef and accidentals hold for heads of the staff
    // reference: the visiting event on a neighbouring staff (made when
    // first asked for), else this one.
    CVeBaseChunk* GetEventForStaff(DWORD dwStaffReference);
    // The accidentals after that event and the clef in force there.
    const CAccidentalState& GetAccidentalState(DWORD dwStaffReference);
    const CClefChunk* GetClefForStaff(DWORD dwStaffReference);

private:
    // The direct twin of SetGraceKind, for its atom; no undo.
    friend struct CVerticalEventValueAtoms;
    void StoreGraceKind(int nKind);
    CVerticalEventChunk* GetNeighbourEvent(Direction direction, BOOL bWithinMeasure, BOOL bSkipGrace) const;
    // The pasted copy of this event may give its voices to the event that
    // stood nearest: neither has what the merge would part or lose.
    BOOL CanJoinPastedCopy(const CVerticalEventChunk& copy, const CVerticalEventChunk& nearest) const;
    // MoveSpannerBeginsWith (Previous) or MoveSpannerEndsWith (Next).
    void MoveSpannerMarkersWith(COperationManager* pRecorder, Direction side, int nPosition, BOOL bAnyMeasure,
                                BOOL bForce);
    // The tuplets, slurs and trills of one voice that begin at a voice
    // chunk follow it into its slot's voice.
    void MoveBegunSpannersToVoices(COperationManager* pRecorder);
    // Every chunk of a beam whose voice is not its reordered stem's moves
    // to that stem's slot in its own event.
    void MoveBeamsToVoices(COperationManager* pRecorder);
    // GetScanLeft (Previous) or GetScanRight (Next).
    int GetScanEdge(Direction side) const;
    // Re-times the system after a change of the voices.
    void UpdateSystemTimes();

    std::array<std::unique_ptr<CDurationChunk>, VOICE_SLOTS> m_voices;
    std::unique_ptr<CArpeggioChunk> m_pArpeggio;
    DWORD m_dwTimePosition = 0;
    DWORD m_dwTimeOffset = 0;
    BYTE m_nGraceKind = graceNone;
    BOOL m_bDeletingVoices = FALSE;
    std::vector<tagLyric> m_lyrics;
    int m_nLyricLineInEdit = -1;
    CDynaSymbolChunk* m_pDynamics = nullptr;
    std::vector<CTempoChunkData*> m_tempoLines;
    CVisitingVe* m_pVisitingAbove = nullptr;
    CVisitingVe* m_pVisitingBelow = nullptr;
};

} // namespace tv
