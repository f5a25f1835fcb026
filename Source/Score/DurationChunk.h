#pragma once
// The base of every chunk that has a note value and stands in one of the
// four voice slots of a vertical event: the stem of a chord, the rest and
// the tablature stem. It has no measure position of its own; measure and
// position are its event's.
//
// Note value codes: 1 breve, 2 whole, 3 half, 4 quarter ... 9 128th; code c
// lasts 0x54000 >> (c - 1) duration units (a quarter is 43008).

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Chunk.h"
#include "Score/Direction.h"
#include "Score/ImageRegion.h"

#include <memory>
#include <vector>

namespace tv {

class CDynaSymbolChunk;
class CBeamChunk;
class CBeamChunkData;
class CMeasure;
class CLongTremoloChunkData;
class CMidiArticulationGroup;
class CMidiFermata;
class CMidiVelocityAsMod;
class CNoteBaseChunk;
class CPasteAssociationsMap;
struct CPasteOptions;
class CStemChunk;
class CTupletChunkData;
class CVerticalEventChunk;

class CDurationChunk : public CChunk {
public:
    // Stems, rests and tablature stems.
    static BOOL MatchesTag(LONG tag);

    static constexpr int MIN_NOTE_VALUE = 1;
    static constexpr int MAX_NOTE_VALUE = 9;
    static constexpr int MAX_DOTS = 6;
    // The whole note; the half note is the longest value with a stem.
    static constexpr int NOTE_VALUE_WHOLE = 2;
    static constexpr int NOTE_VALUE_HALF = 3;
    // The tempo a fermata holds its event at when none is set.
    static constexpr int DEFAULT_FERMATA_TEMPO = 50;
    static constexpr int VOICE_SLOTS = 4;
    // The kinds of GetParam and SetParam.
    enum Param { paramDots, paramVoiceNumber, paramNoteValue, paramFermata, paramFermataTempo };

    // The counts of one tuplet: nActual notes in the time of nNormal.
    struct TupletRatio {
        int nActual;
        int nNormal;
    };

    // Detached (no event, voice slot -1), no permanent voice, voice number
    // 0, no fermata, fermata tempo 50, no image region, no beam.
    CDurationChunk(LONG tag, int nId, int nNoteValue, int nDots);
    // Its beam, beam view and tuplets forget it.
    ~CDurationChunk() override;

    // Own mark, or the event's.
    BOOL IsMarked() const override;
    // The common body; a note value outside 1 .. 9 or a voice slot outside
    // -1 .. 3 marks the stream damaged and is not stored.
    void Read(CZuzReader& reader) override;
    // Takes the 'vert' whose id the record named as its event, unless an
    // event has already taken the chunk into a slot.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The voice slot.
    int GetVoice() const override;
    // Moves the chunk into the slot (the chunk there takes the old one) and
    // pins it there; the other pins of the event go. Tied stems follow.
    void SetVoice(COperationManager* pRecorder, int nSlot) override;
    // Three lists, list 0 exactly one id.
    void PrepareReferenceLists() override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;

    // Stores the slot; a voice number of 0 becomes slot + 1.
    virtual void SetVoiceSlot(int nSlot);
    virtual int GetPermanentVoice() const;
    // Nothing when the value is unchanged.
    void ChangePermanentVoice(COperationManager* pRecorder, int nVoice);
    // Nothing without a permanent voice.
    void ClearPermanentVoice(COperationManager* pRecorder);
    // Into the first free slot of the event; FALSE (and the chunk stays)
    // when the event refuses it.
    BOOL MoveToVerticalEvent(COperationManager* pRecorder, CVerticalEventChunk* pEvent);
    // The direct form of the move: leaves the event, takes the slot (-1:
    // the first free one) of the other; when that refuses, the chunk goes
    // back to its slot in the first event and the answer is FALSE.
    BOOL ReattachToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot);
    virtual BOOL HasHeads() const = 0;
    // Pastes a copy into the slot of the event and records the pair in the
    // paste map; a kind that does not paste itself does nothing.
    virtual void CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                                     CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions);
    // Heads of a chord. The chunk adopts the head, which then names it,
    // and answers it; a chunk without heads refuses: null, and the head is
    // destroyed.
    virtual CNoteBaseChunk* AddHead(std::unique_ptr<CNoteBaseChunk> pHead);
    // Lets the head go, naming no stem, to the caller; null when the head
    // is not this chunk's.
    virtual std::unique_ptr<CNoteBaseChunk> RemoveHead(CNoteBaseChunk* pHead);
    // The widest accidental column; each unit widens the gap the event
    // keeps to its neighbours by a quarter of the minimum spacing.
    virtual int GetAccidentalSpace() const = 0;
    // The room the chunk needs left and right of its event, in quarters of
    // the spacing unit: its accidentals on the left, nothing on the right.
    virtual int GetLeftExtent() const;
    virtual int GetRightExtent() const;
    // The region the chunk was recognised from, and its edges.
    virtual void GetImageRegion(tagImageRegion& region) const { region = m_imageRegion; }
    virtual int GetImageLeft() const;
    virtual int GetImageRight() const;
    virtual int GetImageTop() const;
    virtual int GetImageBottom() const;
    // What the chunk shows moves by the steps and onto the staff
    // nStaffShift staves further down (up when negative); nothing here.
    virtual void MoveBy(COperationManager* pRecorder, int nSteps, int nStaffShift);
    // The sounding keys of the heads, as last stored; nothing without heads.
    virtual void CollectHeadKeys(std::vector<int>& keys) const;
    // The heads in their own order; nothing without heads.
    virtual void CollectNoteHeads(std::vector<CNoteBaseChunk*>& heads) const;
    // The begin (end) markers of the spanners whose first (last) element
    // stands in the chunk's event follow the event to the position in its
    // measure: from another measure only with bAnyMeasure; a marker already
    // on the far side stays there with bForce (a begin marker also when
    // its spanner has one element only).
    void MoveSpannerBegins(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce);
    void MoveSpannerEnds(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce);
    // The ledger lines of the heads on one staff (-1 the staff above, 0
    // the own, 1 the staff below), drawn on the current staff of the
    // context; nothing without heads there.
    virtual void DrawLedgerLines(CPaintContext& context, int nStaffGroup) const;
    // Each head stores the key it sounds now.
    virtual void UpdateHeadKeys();
    virtual int GetParam(int nType) const;
    // The event's grace kind; 0 without event.
    virtual int GetGraceKind() const;
    // In a two-note tremolo; only stems are.
    virtual BOOL HasTremolo() const;
    virtual CLongTremoloChunkData* GetTremolo() const;
    // The other stem of the tremolo; null outside one.
    virtual CDurationChunk* GetTremoloPartner() const;
    virtual BOOL HasBeam() const;
    virtual CBeamChunkData* GetBeam() const;
    // FALSE when the chunk has this beam already; otherwise it leaves its
    // old beam, stores the new one and joins it (CBeamChunkData::AddStem).
    BOOL SetBeam(CBeamChunkData* pBeam);
    // The beam's own side of linking and destruction: the pointer alone.
    void SetBeamPointer(CBeamChunkData* pBeam) { m_pBeam = pBeam; }
    // The view of the beam in the chunk's measure.
    CBeamChunk* GetBeamView() const { return m_pBeamView; }
    void SetBeamView(CBeamChunk* pView) { m_pBeamView = pView; }
    // The event's x in the measure's layout; 0 without event.
    int GetLayoutX() const;
    // Registers the chunk's display items in a staff row whose measure
    // stands at x, appending their indices to the row's list.
    virtual void AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems) = 0;
    // The laid-out top and bottom end of a stem or rest (a staff position
    // word); 0 for the others.
    int GetTopEnd() const;
    int GetBottomEnd() const;
    // The ratios of the tuplets the chunk lies in, in the order they were
    // added; a tuplet with a count of 0 (a damaged file) scales nothing and
    // is left out.
    virtual std::vector<TupletRatio> GetTupletRatios() const;
    // The tuplet also lists the chunk as its element; removing takes every
    // entry and the tuplet drops the chunk.
    void AddTuplet(CTupletChunkData* pTuplet);
    void RemoveTuplet(CTupletChunkData* pTuplet);
    // The index-th tuplet in list order, or null.
    CTupletChunkData* GetTuplet(int nIndex) const;
    int GetTupletCount() const { return static_cast<int>(m_tuplets.size()); }

    // The playback groups of the chunk's marks, owned and destroyed with it,
    // by kind; an added group is bound to the chunk.
    void AddArticulationGroup(std::unique_ptr<CMidiArticulationGroup> pGroup);
    void ClearArticulationGroups();
    // The index-th group in the order added, or null.
    CMidiArticulationGroup* GetArticulationGroup(int nIndex) const;
    int GetArticulationGroupCount() const { return static_cast<int>(m_articulationGroups.size()); }
    // A chord (a kind with heads) keeps the group that sends its mean
    // velocity as modulation while the application asks for it (setting
    // 1825), and none otherwise.
    void UpdateVelocityGroup();
    // Binds the group to the chunk, unbinding the one before; null: none.
    void SetVelocityModGroup(std::unique_ptr<CMidiVelocityAsMod> pGroup);
    CMidiVelocityAsMod* GetVelocityModGroup() const { return m_pVelocityGroup.get(); }
    // A chunk with a fermata keeps the group that slows the tempo over it,
    // and none otherwise; a kept group plays its changed values.
    void UpdateFermataGroup();
    // Binds the group to the chunk, unbinding the one before; null: none.
    void SetFermataGroup(std::unique_ptr<CMidiFermata> pGroup);
    CMidiFermata* GetFermataGroup() const { return m_pFermataGroup.get(); }
    // The chunk's own groups (marks, velocity, fermata) take the MIDI notes
    // of its heads again, after a head joined or left.
    void RetakeHeadNotes();

    // What the voice order asks of a chunk. Pitch positions of the highest
    // and lowest thing the chunk shows; a chunk without heads or position
    // of its own spans its measure's staff lines.
    virtual int GetTopPosition() const;
    virtual int GetBottomPosition() const;
    virtual BOOL IsStemDown() const;
    // The first chunk of its beam.
    virtual BOOL IsBeamStart() const;
    // The voice of the first chunk of the chunk's beam.
    virtual int GetBeamVoice() const;
    // The note-value tool: "Note 2/1" (16400) .. "Note 1/128" (16408);
    // "Note 1/4" for codes outside 1 .. 9.
    int GetNoteValueToolId() const;
    // The beam tool of the chunk's place in its beam: "Right Beam" for the
    // first, "Left Beam" for the last, "Middle Beam" between; 0 unbeamed.
    int GetBeamToolId() const;
    // "Double Dot" for two dots, "Dot" for the other counts; 0 undotted.
    int GetDotsToolId() const;
    virtual BOOL IsTremoloStart() const;
    // The voice of the first stem of the chunk's tremolo; -1 outside one.
    virtual int GetTremoloVoice() const;
    // The stem tied to this one before (0) or after (1) it; none here.
    virtual CStemChunk* GetTiedStem(int nSide) const;

    CVerticalEventChunk* GetVerticalEvent() const { return m_pVerticalEvent; }
    // The dynamics symbol in effect at the vertical event; null without.
    CDynaSymbolChunk* GetDynamicsInForce() const;
    // The event's position 0 .. 0x8000; 0 without event.
    int GetVerticalEventPosition() const;
    CMeasure* GetMeasure() const;
    // The event's time position; 0 without event.
    int GetTimePosition() const;
    int GetNoteValue() const { return m_nNoteValue; }
    int GetDots() const { return m_nDots; }
    int GetVoiceSlot() const { return m_nVoiceSlot; }
    int GetVoiceNumber() const { return m_nVoiceNumber; }
    int GetFermata() const { return m_nFermata; }
    int GetFermataTempo() const { return m_nFermataTempo; }
    // 1: the hooks of extra beam lines point forward, 0: backward.
    // Where the chunk stands in its event's columns (set by the event's
    // arrangement so that the voices' heads and rests do not collide).
    int GetColumnOffset() const { return m_nColumnOffset; }
    void SetColumnOffset(int nOffset) { m_nColumnOffset = nOffset; }
    int GetPartialBeamSide() const { return m_nPartialBeamSide; }
    void SetPartialBeamSide(int nSide) { m_nPartialBeamSide = nSide; }
    // The chunk's own region; GetImageRegion adds a stem's heads.
    const tagImageRegion& GetOwnImageRegion() const { return m_imageRegion; }
    void SetImageRegion(const tagImageRegion& region) { m_imageRegion = region; }

    // The length in duration units: note value, dots, tuplets in list order
    // and the tremolo halving. Unless bRaw, grace notes are shortened (an
    // acciaccatura to 6/15, an appoggiatura to 1/3) and the time preceding
    // grace events took from the event is subtracted (never below 0).
    DWORD GetDuration(BOOL bRaw) const;
    // A note value with its dots alone; 0 for a code outside 1 .. 9.
    static DWORD GetNoteValueLength(int nNoteValue, int nDots);

    // For exchange formats that count in divisions of a quarter: the length
    // with nDivisions per quarter (no grace rule), the divisions per quarter
    // the chunk needs to be written exactly, and the tuplet ratio (actual
    // and normal; FALSE without tuplet and tremolo).
    int GetLengthInDivisions(int nDivisions) const;
    int GetDivisionsNeeded() const;
    BOOL GetTimeModification(int& nActual, int& nNormal) const;

    // Editing. Each records its change with a history and applies it
    // directly otherwise. SetDots clamps to 0 .. 6 and opens a step of its
    // own; ChangeHidden too; the others rely on the caller's step.
    void SetDots(COperationManager* pRecorder, int nValue, BOOL bRelative);
    void SetVoiceNumber(COperationManager* pRecorder, int nValue);
    void ChangeNoteValue(COperationManager* pRecorder, int nNoteValue);
    void ChangeFermata(COperationManager* pRecorder, int nValue);
    void ChangeParam(COperationManager* pRecorder, int nType, int nValue);
    void ChangeHidden(COperationManager* pRecorder, BOOL bHidden);
    // The hooks of extra beam lines turn to the other side, in the caller's
    // step; only stems know the side as a parameter.
    void ToggleBeamSide(COperationManager* pRecorder);

    // Joins the event in the slot of the voice-slot field (-1: the first
    // free one, written back), arranges the event's chunks side by side and
    // updates the velocity group. FALSE, and no event, when the event
    // refuses.
    BOOL AttachToVerticalEvent(CVerticalEventChunk* pEvent);
    // Its event lets it go: with bDelete the chunk is destroyed, else its
    // caller holds it. A chunk in no event is its holder's already.
    void DetachFromVerticalEvent(BOOL bDelete);
    // The event's own side of linking and of destruction: the pointer alone.
    void SetVerticalEventPointer(CVerticalEventChunk* pEvent) { m_pVerticalEvent = pEvent; }

protected:
    // The direct twins of ChangeParam and ChangePermanentVoice, for their
    // atoms. SetParam stores one value; dots and note value make the
    // measure re-time.
    friend struct CStemValueAtoms;
    virtual void SetParam(int nType, int nValue);
    virtual void SetPermanentVoice(int nVoice);
    // A pasted copy of a hidden chunk is hidden too, in the caller's step.
    void PassHiddenTo(COperationManager* pRecorder, CDurationChunk* pCopy) const;
    // MoveSpannerBegins (Previous) or MoveSpannerEnds (Next): here the
    // tuplets; a kind with more spanners adds its own.
    virtual void MoveSpannerMarkers(COperationManager* pRecorder, Direction side, int nPosition, BOOL bAnyMeasure,
                                    BOOL bForce);

private:
    CVerticalEventChunk* m_pVerticalEvent = nullptr;
    CBeamChunkData* m_pBeam = nullptr;
    CBeamChunk* m_pBeamView = nullptr;
    std::vector<CTupletChunkData*> m_tuplets;
    std::vector<std::unique_ptr<CMidiArticulationGroup>> m_articulationGroups;
    std::unique_ptr<CMidiVelocityAsMod> m_pVelocityGroup;
    std::unique_ptr<CMidiFermata> m_pFermataGroup;
    int m_nNoteValue;
    int m_nPartialBeamSide = 1;
    int m_nColumnOffset = 0;
    int m_nVoiceSlot = -1;
    int m_nPermanentVoice = -1;
    int m_nDots;
    BYTE m_nVoiceNumber = 0;
    signed char m_nFermata = 0;
    signed char m_nFermataTempo;
    tagImageRegion m_imageRegion;
};

} // namespace tv
