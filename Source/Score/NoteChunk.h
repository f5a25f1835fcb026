#pragma once
// Note heads. CNoteBaseChunk is what every head shares: velocity, the MIDI
// key last computed, the recognised image region and the owning stem.
// CNoteChunk (tag 'note') is the head of a staff chord: its pitch position
// (step and staff selector, see StaffPositionWord.h), accidental, diatonic
// spelling, head shape and side of the stem. Heads are not in a measure's
// chunk list: the stem owns them and writes their records after its own.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Chunk.h"
#include "Score/ImageRegion.h"

#include <vector>

namespace tv {

class CClefChunk;
class CDurationChunk;
class CGlissChunkData;
class CMidiNote;
class CPasteAssociationsMap;
class CStemChunk;
struct CPasteOptions;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTieChunkData;
struct tagImageLine;

class CNoteBaseChunk : public CChunk {
public:
    // Note heads and tablature notes.
    static BOOL MatchesTag(LONG tag);

    // The kinds of GetParam and SetParam.
    enum Param { paramAccidental, paramPitchLinked, paramPitch, paramVelocity, paramHeadShape };
    static constexpr int DEFAULT_VELOCITY = 85;
    // Application bool setting: a head sounds when it is entered or moved to
    // another pitch. The command of the same id switches it.
    static constexpr UINT PROPERTY_SOUND_TONE = 32790;

    CNoteBaseChunk(LONG tag, int nId);
    // The MIDI note goes with the head.
    ~CNoteBaseChunk() override;

    // Own mark, or the stem's.
    BOOL IsMarked() const override;
    // The stem's flag.
    BOOL IsHidden() const override;
    // The stem's voice slot; -1 without stem.
    int GetVoice() const override;

    CDurationChunk* GetStem() const { return m_pStem; }
    // The MIDI note that plays the head; null when none is linked.
    CMidiNote* GetMidiNote() const;
    // With a MIDI note and the sound setting on: the note sounds at once
    // with its key, at half its velocity on its instrument's port and
    // channel, for half its length. The playback window ends it; the call
    // does not wait.
    void PlayPreview() const;
    // The head's MIDI note follows it again (made when the stem's measure
    // has a MIDI partner and the head none) and its measure is queued.
    void SyncMidiNote();
    // A tie to the other head: both MIDI notes follow it (made when
    // missing), linked when their keys match and the other starts where
    // this one ends.
    void LinkMidiTie(CNoteBaseChunk* pOther);
    // The tie into the head is gone: its MIDI note loses the link back.
    void UnlinkMidiTie();
    // The pointer alone, set by the stem that adopts or releases the head.
    void SetStem(CDurationChunk* pStem) { m_pStem = pStem; }
    // The stem lets the head go and the head is destroyed; a head without
    // a stem is left to its holder.
    virtual void DeleteDirect();
    // Index 3 the effective velocity, others 0 here.
    virtual int GetParam(int nIndex) const;
    // What SetParam stored: GetParam, but the velocity as stored, not as it
    // sounds. Undo gives this back.
    int GetStoredParam(int nIndex) const;
    // bOwn: the head's own key even when it continues a tie.
    virtual int GetMidiKey(BOOL bOwn) const = 0;
    // Ties: the head tied to and from, the incoming (0) or outgoing (1)
    // tie. None here.
    virtual CNoteBaseChunk* GetTiedNext() const;
    virtual CNoteBaseChunk* GetTiedPrevious() const;
    virtual CTieChunkData* GetTie(int nIndex) const;
    // Nothing here.
    virtual void SetMidiKey(int nKey, COperationManager* pRecorder);
    // A tie to the other head in an undo step of its own; null here.
    virtual CTieChunkData* TieTo(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden, BOOL bBelow);
    // Below for a head on the middle line or lower.
    virtual CTieChunkData* TieToAuto(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden);
    virtual BOOL IsGrace() const;

    // Recorded with a history, else the old stem lets the head go and the
    // new one adopts it. A head without a stem stays where it is.
    void ChangeStem(COperationManager* pRecorder, CDurationChunk* pStem);
    void SetVelocity(COperationManager* pRecorder, int nVelocity);
    // The velocity that is to sound under the dynamics in force: the
    // smallest stored value that GetEffectiveVelocity (before a grace
    // head's 5/4) turns into it or more, that is velocity x 85 / the
    // dynamics' volume (at least 1) rounded up; without dynamics the
    // velocity itself. Kept within the record's byte, 0 .. 255.
    void SetVelocityScaled(COperationManager* pRecorder, int nVelocity);
    // Any parameter, recorded in the caller's step (directly without history).
    void ChangeParam(COperationManager* pRecorder, int nIndex, int nValue);

    int GetVelocity() const { return m_nVelocity; }
    // The velocity; a grace head sounds 5/4 as loud.
    int GetEffectiveVelocity() const;
    // The stem's played length, dots, and the time position of its event;
    // 0 without stem.
    DWORD GetStemDuration() const;
    int GetStemDots() const;
    int GetStartTime() const;
    int GetMidiKeyCache() const { return m_nMidiKeyCache; }
    // Stores and answers the key the head sounds.
    int UpdateMidiKeyCache();
    const tagImageRegion& GetImageRegion() const { return m_imageRegion; }
    void SetImageRegion(const tagImageRegion& region) { m_imageRegion = region; }

protected:
    // The direct twin of ChangeParam, for its atom. Index 3 stores the
    // velocity; others are ignored here.
    friend struct CNoteValueAtoms;
    virtual void SetParam(int nIndex, int nValue);

    int m_nVelocity = DEFAULT_VELOCITY;
    int m_nMidiKeyCache = 0;
    tagImageRegion m_imageRegion;

private:
    CDurationChunk* m_pStem = nullptr;
};

class CNoteChunk : public CNoteBaseChunk {
public:
    static constexpr LONG TAG = MakeTag("note");

    // Accidental codes; PARENTHESES is added to one to bracket it.
    enum Accidental {
        accNone = 0,
        accParentheses = 4,
        accNatural = 8,
        accFlat = 32,
        accDoubleFlat = 48,
        accSharp = 128,
        accDoubleSharp = 192,
    };
    // Pending list 1: incoming and outgoing tie, incoming and outgoing glissando.
    static constexpr size_t LINK_ID_LIST = 1;
    static constexpr size_t LINK_ID_COUNT = 4;
    // GetTie: the tie ending on the head, the one starting on it.
    static constexpr int TIE_INCOMING = 0;
    static constexpr int TIE_OUTGOING = 1;
    // The handle that drags the head to another pitch.
    static constexpr int HOT_SPOT_HEAD = 6;

    struct AccidentalExtents {
        int nAbove; // steps
        int nBelow;
        int nWidth; // quarter steps of the accidental column
    };

    CNoteChunk(int nId, int nPitchPosition = 0, int nAccidental = accNone);
    // Its ties and glissandos forget it.
    ~CNoteChunk() override;

    void Read(CZuzReader& reader) override;
    // The 'stem' whose id list 0 names becomes the stem (only the pointer:
    // the stem adopts its heads itself when it links them). Ties and
    // glissandos link themselves to the heads they name.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The head and its accidental at the item's x (the stem's); nothing at
    // the accidental's own item.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The stem's layout hands the head its x and the row's line spacing:
    // an item a head column wide on the head's side of x, a step above and
    // below the head, anchored at x; with an accidental a second one
    // (CDisplayItem::flagAccidental), a head column wide left of where the
    // accidental ends, three steps above and below.
    void AddDisplayItems(IDisplayItemPool& pool, int nSpacing, int x, std::vector<int>& rowItems);
    // At the head's item: one pitch handle at the item's middle, at the
    // head's staff position word; none at the accidental's.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // Inserting: the accidentals, a tie or glissando to a head that can
    // take it, an arpeggio where the event has none. Removing: the
    // accidental (no tool at the accidental's item, or an accidental
    // tool), Cluster, the head's tie or glissando. Ctrl picks the head at
    // its accidental only; the properties dialog and a click that hides
    // take the head.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // The pitch handle dragged to y (a staff position word). A selected head
    // takes the row's whole selection along by the steps and the staff it
    // moved; any other head takes the new pitch position alone, its stem
    // following, and sounds when the position changed.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // In a step of its own: with a history the values re-creating it would
    // not restore are recorded first, then the deletion.
    BOOL Delete(COperationManager* pRecorder) override;
    // The stem's tool.
    int GetToolId() const override;
    // List 0 one entry (the stem), list 1 four.
    void PrepareReferenceLists() override;
    BOOL IsSelectedDeep() const override;
    // A head without a stem cannot be written: the writer is refused.
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    int GetParam(int nIndex) const override;
    int GetMidiKey(BOOL bOwn) const override;
    CNoteBaseChunk* GetTiedNext() const override;
    CNoteBaseChunk* GetTiedPrevious() const override;
    CTieChunkData* GetTie(int nIndex) const override;
    // The head and every head tied with it take the key; the other heads of
    // the measures the chain covers that would sound otherwise are spelled
    // again to keep their keys.
    void SetMidiKey(int nKey, COperationManager* pRecorder) override;
    // Null when the other is no staff head or either end is tied that way
    // already.
    CTieChunkData* TieTo(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden, BOOL bBelow) override;
    CTieChunkData* TieToAuto(COperationManager* pRecorder, CNoteBaseChunk* pOther, BOOL bHidden) override;
    BOOL IsGrace() const override;

    // A new head with the recorder's next id on the stem, then its pitch.
    // Null without a recorder to take the id from.
    static CNoteChunk* Insert(COperationManager* pRecorder, CStemChunk* pStem, int nPitchPosition);

    int GetPitchPosition() const { return m_nPitchPosition; }
    // nMode 0: along the tie chain; 1: this head only.
    void SetPitch(COperationManager* pRecorder, int nPitchPosition, int nMode);
    // Stores the position and refreshes the stem; unless bThisOnly, every
    // head tied with it takes the position too.
    void SetPitchLinked(int nPitchPosition, BOOL bThisOnly);
    int GetAccidental() const { return m_nAccidental; }
    // In a step of its own.
    void SetAccidental(COperationManager* pRecorder, int nCode);
    // No undo.
    void SetAccidentalDirect(int nCode);
    int GetHeadShape() const { return m_nHeadShape; }
    void SetHeadShape(COperationManager* pRecorder, int nShape);
    // 1: left of the stem, 0: right of it; the stem's head layout sets it.
    BOOL IsDisplaced() const { return m_bDisplaced; }
    void SetDisplaced(BOOL bDisplaced) { m_bDisplaced = bDisplaced ? 1 : 0; }
    int GetAccidentalColumn() const { return m_nAccidentalColumn; }
    void SetAccidentalColumn(int nColumn) { m_nAccidentalColumn = nColumn; }
    // The x of its accidental's right edge, where the accidental is drawn,
    // given the x of its stem (the stem's item value) at the line spacing:
    // the accidental's column, in quarter head columns, from the event's
    // x. Only for a head in a stem.
    int GetAccidentalRight(int xStem, int nSpacing) const;

    // Spells the key (less the octave shift) in the key signature and writes
    // it as pitch and accidental, showing only what the accidentals before
    // the event do not already give; a percussion staff takes the map's
    // position. Nothing without a clef or under a tablature clef.
    void SetPitchFromMidiKey(int nKey, COperationManager* pRecorder);
    // The key a head of this stem would sound at the position with the
    // accidental code: clef, key signature and accidentals before the
    // event, and the stem's octave shift.
    int MidiKeyFor(int nPitchPosition, int nAccidental) const;
    // The clef's diatonic number of the position (C4 = 35); stored.
    int ComputeDiatonic();
    // The alteration the accidental state after the event's own accidentals
    // gives the head, else that of the head it is tied from; stored. 0
    // without a clef. The heads tied on from this one take theirs again, so
    // that a continuation follows the head it keeps the alteration of.
    int ComputeAlteration();
    int GetDiatonic() const { return m_nDiatonic; }
    int GetAlteration() const { return m_nAlteration; }
    // The clef in force for the head's staff selector (on a neighbouring
    // staff the one at its visiting event there); null only for a head
    // outside any vertical event.
    const CClefChunk* GetClefInForce() const;
    static AccidentalExtents GetAccidentalExtents(int nCode);
    // Two voices' heads may be drawn as one: the document allows it, both
    // are half notes or shorter, both or neither half notes, with the same
    // dots.
    BOOL CanOverlapWith(const CNoteChunk& other) const;
    // The width of a head of the shape: 3/4 (shape 1), 7/4 (2), else 6/4.
    static int ScaleHeadWidth(int nWidth, int nShape);
    // The column of the stem the head stands in (quarters of a head width);
    // a head right of a stem that has heads left of it one head further.
    int GetHeadColumn() const;
    // The arpeggio of the head's event covers its pitch position.
    BOOL IsInsideArpeggio() const;
    // Whether the end of the line (0 its second point, 1 its first) lies
    // near enough to the head's image region to belong to it; the squared
    // distance, the smaller the nearer, goes to nDistance. FALSE for a head
    // without image region.
    BOOL MatchImagePoint(const tagImageLine& line, int nEnd, int& nDistance) const;

    // A copy on the target stem with this head's velocity, shape and
    // accidental, recorded in the paste map; on the own staff when the
    // target has no staff where this head stands. Pasted at a position
    // (options neither at a barline nor of whole staves), the copy keeps
    // the written pitch this head spells (its diatonic number and
    // alteration) under the target's clef, key and ottavas. Null without
    // a recorder.
    CNoteChunk* PasteInto(CStemChunk* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                          const CPasteOptions* pOptions);
    // Into a tablature chord: a new fret number sounding this head's stored
    // key, with its velocity; the paste map records it. Null without a
    // recorder, or when no string of the target plays the key (the fret
    // number made for it goes again, as a wrong one would sound the open
    // string).
    CTabulatureNoteChunk* PasteIntoTablature(CTabulatureStemChunk* pTarget, COperationManager* pRecorder,
                                             CPasteAssociationsMap* pPasteMap);

    // The tie's own side of linking: the incoming or the outgoing tie.
    void SetTieLink(CTieChunkData* pTie, BOOL bIncoming);
    // The head of the same pitch in the nearest following stem of the own
    // voice, then of voices 0 .. 3; null when it has an incoming tie or
    // lies more than two systems on.
    CNoteChunk* FindTieTarget() const;
    // The head of the same pitch in a stem of the previous event; null
    // when it has an outgoing tie.
    CNoteChunk* FindTiePredecessor() const;
    BOOL CanTieForward() const;
    CTieChunkData* TieToNext(COperationManager* pRecorder, BOOL bHidden, BOOL bBelow);
    CTieChunkData* TieToNextAuto(COperationManager* pRecorder, BOOL bHidden);
    void DeleteOutgoingTie(COperationManager* pRecorder);
    // The heads tied with this one, in chain order (this one included).
    std::vector<CNoteChunk*> GetTieChain();
    // The legacy reader's tie id: nWhich 1 the incoming tie, 0 the outgoing.
    void SetTieRef(int nWhich, int nId);

    // The glissando's own side of linking: the incoming or the outgoing one.
    void SetGlissandoLink(CGlissChunkData* pGlissando, BOOL bIncoming);
    CGlissChunkData* GetGlissando(BOOL bIncoming) const
    {
        return bIncoming ? m_pIncomingGlissando : m_pOutgoingGlissando;
    }
    // The head at this head's index in the next stem of the voice; null
    // when the next chunk of the voice is no stem or has fewer heads.
    CNoteChunk* FindGlissandoTarget() const;
    // A glissando to the target in a step of its own; nothing without one,
    // or when this head already starts a glissando or the target ends one.
    CGlissChunkData* InsertGlissandoToNext(COperationManager* pRecorder);
    void DeleteOutgoingGlissando(COperationManager* pRecorder);

protected:
    void SetParam(int nIndex, int nValue) override;

private:
    CStemChunk* GetStemChunk() const;
    // The first head of the tie chain the head lies in; itself when untied.
    const CNoteChunk* GetChainStart() const;
    // The accidental state in force for the head's staff (before or after
    // the event's own accidentals): its event's, or on a neighbouring staff
    // the visiting event's there; 0 without an event.
    int GetStateAlteration(int nDiatonic, BOOL bAfter = FALSE) const;
    // ComputeAlteration for this head alone.
    void ComputeOwnAlteration();

    int m_nPitchPosition;
    BYTE m_bDisplaced = 1;
    BYTE m_nAccidental;
    int m_nAccidentalColumn = 0;
    int m_nDiatonic = 0;
    int m_nAlteration = 0;
    int m_nHeadShape = 0;
    CTieChunkData* m_pIncomingTie = nullptr;
    CTieChunkData* m_pOutgoingTie = nullptr;
    CGlissChunkData* m_pIncomingGlissando = nullptr;
    CGlissChunkData* m_pOutgoingGlissando = nullptr;
};

// Half the length of a ledger line at a line spacing: nKind 1 for grace
// heads, 2 for breves and whole notes, 0 for the others.
int LedgerLineHalfLength(int nSpacing, int nKind);

} // namespace tv
