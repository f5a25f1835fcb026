#pragma once
// The stem of a chord (tag 'stem'): a duration chunk that owns its note
// heads, sorted by pitch position, lowest first. The sign of the stem
// length gives the direction (up when positive); the length counts in
// 1/256 step from the end head (the highest head of an up stem, the lowest
// of a down stem). The head layout puts heads left or right of the stem so
// that seconds stand side by side. The stem also carries the 15-byte
// articulation block.

#include "Score/DurationChunk.h"
#include "Score/EventContext.h"
#include "Score/HeadList.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CAll8ChunkData;
class CLongTremoloChunkData;
class CNoteChunk;
class CDynamicCommonChunkData;
class CSlurChunkData;
class CTrillChunkData;
class CVeBaseChunk;
struct tagImageLine;

class CStemChunk : public CDurationChunk {
public:
    static constexpr LONG TAG = MakeTag("stem");
    // Pending list 1: the ids of its beam and its two-note tremolo.
    static constexpr size_t SPANNER_ID_LIST = 1;

    // Bytes of the articulation block. Marks: 0 absent, negative above the
    // chord, positive below it.
    enum Articulation {
        artStaccato,
        artAccent,
        artSoftAccent,
        artTurn,
        artTenuto,
        artMordent,
        artInvertedMordent,
        artTremoloStrokes,    // 0 .. 4
        artBowing,            // 255 down bow, 254 up bow
        artSforzato,          // 1 sforzato, 2 sforzando
        artStaccatoLength,    // percent; bit 7: no effect
        artTenutoLengthening, // percent; bit 7: no effect
        artAccentStrength,    // percent; bit 7: no effect
        artFirstOrnamentAccidental,
        artSecondOrnamentAccidental,
        ARTICULATION_BYTES
    };
    using Articulations = std::array<BYTE, ARTICULATION_BYTES>;
    // Stem parameters beyond those of every duration chunk.
    enum StemParam { paramPartialBeamSide = 5, paramStaccatoLength, paramTenutoLengthening, paramAccentStrength };
    // The types of SetArticulation.
    enum ArticulationType {
        typeStaccato = 1,
        typeTenuto,
        typeAccent,
        typeSoftAccent,
        typeTremolo1,
        typeTremolo2,
        typeTremolo3,
        typeTremolo4,
        typeDownBow,
        typeUpBow,
        typeSforzando,
        typeSforzato,
        typeTurn,
        typeMordent,
        typeInvertedMordent,
    };
    static constexpr int DEFAULT_STEM_LENGTH = 1792;
    static constexpr int NO_BEAMED_END = 0x7FFFFFFF;
    // The sub-kind of the stem-end handle.
    static constexpr int HOT_SPOT_STEM_END = 5;

    // Length 1792 (up) for half notes and shorter, else 0; default
    // articulations.
    CStemChunk(int nId, int nNoteValue = 4, int nDots = 0);
    // Destroys the heads.
    ~CStemChunk() override;

    void Select() override;
    void Deselect() override;
    void SetCopyMark(BOOL bCopyMark) override;
    // A selected stem or head copies the whole chord.
    BOOL MarkFromSelection() override;
    void Read(CZuzReader& reader) override;
    // A 'note' named in list 2 joins the heads; the rest as for any
    // duration chunk.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    void PostLoad() override;
    // The stems of its beam follow it into the slot.
    void SetVoice(COperationManager* pRecorder, int nSlot) override;
    // The heads, then the stem.
    void CollectInto(CScoreObjectList& objects) override;
    // The stem-end handle (y in nValue): inside the chord nothing changes;
    // below (above) it the stem points down (up) to y.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // Once per stem, on its main item: the stem-end handle of an unbeamed
    // stem of a half note or shorter.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The heads only with a mode: in a row they draw at their own items.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // At the x of the stem's item, between the lines of that staff's
    // measure; nothing before the stem is laid out.
    void DrawLedgerLines(CPaintContext& context, int nStaffGroup) const override;
    // The stem's display item in a staff row (its measure at x): a head
    // column to each side where heads or a flag stand, from the unbeamed
    // bottom to the top; anchored at the stem's x, where it draws. Then
    // its mark zones and each head's items.
    void AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems) override;
    // The stem at its items, then each head at its own.
    void DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags, int nMode) override;
    // A head column: 9/8 of the head width, 9/16 on a grace stem.
    int GetHeadColumnWidth(int nHeadWidth) const;
    // The stem's x in the measure's layout: the event's x, one head column
    // further right when heads stand left of the stem.
    int GetStemX(int nHeadWidth) const;
    // In a step of its own: with a history the values re-creating the stem
    // would not restore are recorded first, then every head's deletion and
    // the stem's.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL HasContent() const override;
    CChunk* FindChildById(int nId) override;
    // "Note 2/1" (16400) .. "Note 1/128" (16408) by note value; 16403
    // outside the codes.
    int GetToolId() const override;
    // In a mark zone (display-item flags): the tool of the first mark
    // there; elsewhere the note-value tool.
    int GetToolId(WORD nZoneFlags) const;
    // Marks, dots, note values, beams and tuplets insert; marks present,
    // dots, ties and the fermata remove.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // The beam tool of the stem's place in its beam.
    int GetMatchingToolIdA(const CToolPaletteState& state) const override;
    // The grace-note tool.
    int GetMatchingToolIdB(const CToolPaletteState& state) const override;
    // The dot tool; none next to a mordent.
    int GetMatchingToolIdC(const CToolPaletteState& state) const override;
    // A single head's answer.
    int GetMatchingToolIdD(const CToolPaletteState& state) const override;
    // Every head's record (only copy-marked ones with bCopy).
    void WriteDependents(CZuzWriter& writer, BOOL bCopy) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    BOOL HasHeads() const override;
    // Takes 'note' heads only.
    CNoteBaseChunk* AddHead(std::unique_ptr<CNoteBaseChunk> pHead) override;
    std::unique_ptr<CNoteBaseChunk> RemoveHead(CNoteBaseChunk* pHead) override;
    int GetAccidentalSpace() const override;
    // A head column's width left of the stem, another one right of it for
    // right heads or a flag.
    int GetRightExtent() const override;
    // The stem's own region united with those of its heads.
    void GetImageRegion(tagImageRegion& region) const override;
    // The edges over the heads recognised from a page; those of the stem's
    // own region when no head was.
    int GetImageLeft() const override;
    int GetImageRight() const override;
    int GetImageTop() const override;
    int GetImageBottom() const override;
    // The MIDI key cache of each head.
    void CollectHeadKeys(std::vector<int>& keys) const override;
    void CollectNoteHeads(std::vector<CNoteBaseChunk*>& heads) const override;
    void UpdateHeadKeys() override;
    int GetParam(int nType) const override;
    // The stem all ties arriving at (0) or leaving (1) its heads come from
    // or go to; null when there is none or they disagree, or when a tie
    // lacks that head.
    CStemChunk* GetTiedStem(int nSide) const override;
    BOOL HasTremolo() const override;
    CLongTremoloChunkData* GetTremolo() const override { return m_pTremolo; }
    // The first stem of its tremolo.
    BOOL IsTremoloStart() const override;
    CDurationChunk* GetTremoloPartner() const override;

    // The stem in the slot (-1: the first free one) when one stands there;
    // a rest there is deleted first. Otherwise a new stem with the
    // recorder's next id. Null without a recorder, or when the event
    // refuses the stem.
    static CDurationChunk* GetOrInsert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                       int nNoteValue);
    // The same for either chord kind: the tag of the recorded insert and
    // the chunk made on the direct path.
    static CDurationChunk* GetOrInsertChord(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                            int nNoteValue, LONG tag,
                                            const std::function<std::unique_ptr<CDurationChunk>(int nId)>& make);

    // Heads.
    CNoteChunk* CreateHead(int nId);
    // Adopts the head: it names this stem, and the heads are re-sorted.
    CNoteChunk* AdoptHead(std::unique_ptr<CNoteChunk> pHead);
    // Lets the head go to the caller, naming no stem; null when it is not
    // one of these heads.
    std::unique_ptr<CNoteChunk> ReleaseHead(const CNoteBaseChunk* pHead);
    int GetHeadCount() const { return static_cast<int>(m_heads.size()); }
    CNoteChunk* GetHead(int nIndex) const;
    int IndexOfHead(const CNoteChunk* pHead) const;
    CNoteChunk* GetFirstHead() const;
    CNoteChunk* GetLastHead() const;
    // The head after the given one; the first for null; null after the
    // last or for a head that is not this stem's.
    CNoteChunk* GetNextHead(const CNoteChunk* pHead) const;
    // A copy of the head list, lowest first, for edits that may re-sort it.
    std::vector<CNoteChunk*> GetHeads() const;
    CNoteChunk* FindHeadAtPosition(int nPitchPosition) const;
    CNoteChunk* FindHeadByKey(int nKey) const;
    // The head whose image region the end of a recognised line (0 its
    // second point, 1 its first) matches nearest; its squared distance goes
    // to nDistance. Null and INT_MAX when no head matches.
    CNoteChunk* FindHeadNearImagePoint(const tagImageLine& line, int nEnd, int& nDistance) const;
    // Stable by pitch position; the extremes and the head layout follow.
    void SortHeads();
    // After a head changed: sort, lay out, and let the measure pass its
    // accidental state through the events again.
    void ResortHeads();

    // The highest and lowest head position; a stem without heads spans the
    // staff lines.
    int GetTopPosition() const override;
    int GetBottomPosition() const override;

    // Direction and length.
    BOOL IsStemDown() const override;
    // 0 for breves and whole notes.
    int GetStemLength() const;
    int GetEffectiveStemLength() const;
    // The length as stored, which a breve or whole note keeps for when it
    // becomes shorter: what undo must give back.
    int GetStoredStemLength() const { return m_nStemLength; }
    // No undo, no layout.
    void StoreStemLength(int nLength) { m_nStemLength = nLength; }
    void SetStemLength(COperationManager* pRecorder, int nLength);
    // Unless bForce, a beamed stem flips its whole beam when it is the
    // beam's first stem and nothing otherwise.
    void FlipStem(COperationManager* pRecorder, BOOL bForce);
    // The highest head moved from one pitch position to another: across the
    // middle line the stem flips and its voice number follows the new side.
    void FollowHeadPosition(COperationManager* pRecorder, int nOld, int nNew);
    // The beam line meets the stem at y (a staff position word): the stem
    // points to it from its nearer end, as long as it is beamed.
    void SetBeamedStemEnd(int y);
    int GetStemEndY() const;
    // In 1/256 step. With bUnbeamed the stored length counts, and only on
    // its own side.
    int GetTopY(BOOL bUnbeamed) const;
    int GetBottomY(BOOL bUnbeamed) const;
    // The band the flags of an eighth or shorter take, from the stem's tip
    // six steps toward the heads and one more for every two further note
    // values (1/256 step); 0 for longer values.
    int GetFlagTopY() const;
    int GetFlagBottomY() const;
    int GetHighestHeadPosition() const { return m_nHighestHead; }
    int GetLowestHeadPosition() const { return m_nLowestHead; }
    int GetMiddlePosition() const { return (m_nHighestHead + m_nLowestHead) / 2; }
    BOOL IsOnStaffAbove() const;
    BOOL IsOnStaffBelow() const;
    BOOL IsOnOwnStaff() const;
    // Octaves the ottava lines over the chord shift its heads by: one up
    // for every 8va line, one down for every 8vb line.
    int GetOctaveShift() const;
    // The event whose clef and accidentals hold for the heads on the staff
    // of the selector: the vertical event's stand-in on the staff above or
    // below (made when first asked for), else the event itself; null
    // outside an event.
    CVeBaseChunk* GetEventOnStaff(DWORD dwSelector) const;

    // Head layout: the side of every head and the extents of each side.
    void ComputeExtent();
    BOOL HasLeftHeads() const;
    BOOL HasRightHeads() const;
    // Extent index: (side * 2 + bLowest) * 3 + staff (0 above, 1 own, 2 below).
    int GetExtent(BOOL bRight, BOOL bLowest, int nStaff) const;

    // Articulations.
    const Articulations& GetArticulations() const { return m_articulations; }
    // Bytes 0 .. 9, 13 and 14 clear; the playback percentages from the
    // application settings.
    static Articulations GetDefaultArticulations();
    // In a step of its own; the mark goes above with bAbove.
    void SetArticulation(COperationManager* pRecorder, int nType, BOOL bAbove);
    // In the caller's step.
    void ChangeArticulations(COperationManager* pRecorder, const Articulations& block);
    // One group per mark present, in playback order.
    void RebuildArticulationGroups();
    // Whether marks or the fermata stand above (below) the chord: the pick
    // zones there.
    BOOL HasZoneAbove() const;
    BOOL HasZoneBelow() const;
    // In a step of its own: the fermata and the marks of the zone go;
    // tremolo strokes, sforzato and the ornament accidentals stay.
    BOOL DeleteThroughZone(COperationManager* pRecorder, WORD nZoneFlags);

    // The accidentals of the heads on the staff of the selector go into the
    // state: nothing without a clef or under a percussion clef.
    void ApplyAccidentalsToState(CAccidentalState& state, DWORD dwSelector) const;
    // The heads on the staff of the selector take their diatonic number and
    // alteration from the clef and the state their event was given.
    void UpdateDiatonicNumbers(DWORD dwSelector);
    // Adds the image width of every recognised head to nSum and counts it.
    void SumHeadImageWidths(int& nSum, int& nCount) const;
    // Each head with the key it sounds.
    void CollectHeadKeyPairs(HeadKeyPairs& pairs) const;
    // Unisons of two stems pointing apart may be drawn once: the chords
    // overlap, and paired from the lowest heads up, every pair may overlap.
    BOOL CanShareHeadsWith(const CStemChunk& other) const;

    // Spanners over the stem: each add asks the spanner to list the stem,
    // each remove to drop it. The index-th entry, or null.
    void AddSlur(CSlurChunkData* pSlur);
    void RemoveSlur(CSlurChunkData* pSlur);
    CSlurChunkData* GetSlur(int nIndex) const;
    // Hairpins and crescendo lines through the chord; each lists the stem
    // in turn.
    void AddDynamicsLine(CDynamicCommonChunkData* pLine);
    void RemoveDynamicsLine(CDynamicCommonChunkData* pLine);
    const std::vector<CDynamicCommonChunkData*>& GetDynamicsLines() const { return m_dynamicsLines; }
    void AddTrillLine(CTrillChunkData* pTrill);
    void RemoveTrillLine(CTrillChunkData* pTrill);
    CTrillChunkData* GetTrillLine(int nIndex) const;
    // The heads' keys follow the octave shift.
    void AddOttavaLine(CAll8ChunkData* pOttava);
    void RemoveOttavaLine(CAll8ChunkData* pOttava);
    // The tremolo's own side of linking: the pointer alone.
    void SetTremolo(CLongTremoloChunkData* pTremolo) { m_pTremolo = pTremolo; }
    // The next chunk of the voice when it is a stem that may join this one
    // in a two-note tremolo: neither a grace stem nor in a tremolo, the
    // same note value and dots, and unbeamed unless quarters or longer.
    CStemChunk* IsNextTremoloCandidate() const;

    // Editing in the caller's step. Every head moves by the steps and
    // staves, except one whose tie chain an earlier selected head moves
    // along; when the highest head crosses the middle line the stem flips
    // and takes the voice number of its side. The slurs take the heads'
    // side again.
    void MoveBy(COperationManager* pRecorder, int nSteps, int nStaffShift) override;
    // A copy in the slot with this stem's values and hidden flag, the heads
    // pasting themselves into it. On a tablature staff a tablature chord of the
    // heads' keys, in the first two slots only.
    void CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                             CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions) override;
    // An even chord of a stem whose event has
    // a free slot keeps its upper half on an up stem and gives the lower
    // half to a new down stem in that slot.
    void SplitChord(COperationManager* pRecorder);
    // Every head, or with a model only the heads that match it in pitch,
    // accidental and key on a stem alike in value, dots and beaming, takes
    // the shape.
    void SetHeadShapes(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape);
    // Every head that can tie forward ties to its target, in a step
    // "Insert multiple tie"; with bFlip each new tie takes the other side.
    void InsertMultipleTie(COperationManager* pRecorder, BOOL bFlip);
    // Every head's outgoing tie goes, in a step "Delete multiple tie".
    void DeleteMultipleTie(COperationManager* pRecorder);
    // In the caller's step: a tie of a head that lost its other head takes
    // the head the tie rules find now (the predecessor for an incoming tie,
    // the target for an outgoing one), or is deleted when there is none.
    // No head gets a tie it did not have. This chord and each chord a tie
    // was joined to.
    std::vector<CStemChunk*> RepairTies(COperationManager* pRecorder);
    // After the chord moved in time, in the caller's step: RepairTies, then
    // this chord and each chord a tie was joined to tie their other heads
    // on ("Insert multiple tie") when one of their heads ties on.
    void ReconnectTies(COperationManager* pRecorder);
    // Every slur over the chord takes the side of the heads: below the
    // chord of an up stem, above that of a down stem.
    void UpdateSlurSides(COperationManager* pRecorder);

    // The beam tools, in the caller's step. A neighbour of the voice counts
    // when it is a beamed stem that is a grace stem exactly when this one
    // is. "Right Beam": the stem joins the next one's beam (or a new one),
    // whose stems before it leave for a beam of their own. "Left Beam": the
    // same towards the previous one. "Middle Beam": the beams on both
    // sides become one with the stem (or it starts a new one). The beam
    // then aligns its end stems.
    void BeginBeamHere(COperationManager* pRecorder);
    void EndBeamHere(COperationManager* pRecorder);
    void BeamBothSides(COperationManager* pRecorder);

protected:
    void SetParam(int nType, int nValue) override;
    // After the tuplets, the slurs, dynamics, ottava and trill lines; a
    // trill line keeps a marker on the far side only when forced.
    void MoveSpannerMarkers(COperationManager* pRecorder, Direction side, int nPosition, BOOL bAnyMeasure,
                            BOOL bForce) override;

private:
    // The direct twin of ChangeArticulations, for its atom: copies the
    // block and rebuilds the playback groups.
    friend struct CStemValueAtoms;
    void ApplyArticulations(const Articulations& block);
    BOOL HasHeadsOnSide(BOOL bRight) const;
    // The smallest (Previous) or largest (Next) edge of the heads' image
    // regions; nOwn when no head has a region.
    int GetHeadImageEdge(LONG RECT::*pEdge, Direction side, int nOwn) const;
    // The beam of the neighbour of the voice in the direction when it
    // counts for the beam tools; null otherwise.
    CBeamChunkData* GetNeighbourBeam(Direction direction) const;
    // A new beam in the staff of the stem's measure.
    CBeamChunkData* CreateBeam(COperationManager* pRecorder) const;
    // Into the beam unless the stem is in it already.
    void JoinBeam(COperationManager* pRecorder, CBeamChunkData* pBeam);
    // "Right Beam" (Next) and "Left Beam" (Previous).
    void BeamFromHere(COperationManager* pRecorder, Direction direction);
    // A chord on a neighbouring staff is joined by a line to the chunks of
    // its voice before and after it that stand on their own staff.
    void DrawCrossStaffLines(CPaintContext& context, const CDisplayItem& item, int nFlags) const;
    // The playback groups over the chord play its heads: the head that
    // joined (bJoin) or left it joins or leaves them.
    void ShareHeadWithGroups(const CNoteChunk& head, BOOL bJoin);

    CHeadList<CNoteChunk> m_heads;
    int m_nHighestHead = 0;
    int m_nLowestHead = 0;
    std::array<int, 12> m_extents{};
    Articulations m_articulations;
    int m_nStemLength;
    int m_nBeamedEnd = NO_BEAMED_END;
    std::vector<CSlurChunkData*> m_slurs;
    std::vector<CTrillChunkData*> m_trills;
    std::vector<CDynamicCommonChunkData*> m_dynamicsLines;
    std::vector<CAll8ChunkData*> m_ottavas;
    CLongTremoloChunkData* m_pTremolo = nullptr;
};

} // namespace tv
