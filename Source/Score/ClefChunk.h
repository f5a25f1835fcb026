#pragma once
// A clef in a measure's chunk list (tag 'clef'): at position 0 the clef
// written at the measure's start, elsewhere a clef change inside it. It
// turns staff steps into diatonic pitch indexes (7 per octave, middle C =
// 35), says where key-signature accidentals stand, carries the open-string
// pitches of a tablature staff and keeps lists of what it governs: the
// measures that start and end under it and the vertical events after it.

#include "Mac/MacMFC/String.h"
#include "Score/MeasureChunk.h"

#include <array>
#include <vector>

namespace tv {

class CClefChunk : public CMeasureChunk {
public:
    static constexpr LONG TAG = MakeTag("clef");

    enum Kind {
        kindTreble = 1,
        kindBass,
        kindMezzoSoprano,
        kindAlto,
        kindTenor,
        kindTrebleOctaveUp,
        kindTrebleOctaveDown,
        kindBassOctaveUp,
        kindBassOctaveDown,
        kindPercussion,
        kindTablature,
        kindSoprano,
    };
    static constexpr int LAST_KIND = kindSoprano;
    // Lists of governed measures.
    static constexpr int START_MEASURES = 0;
    static constexpr int END_MEASURES = 1;
    static constexpr int MIDDLE_C_INDEX = 35;

    // Treble, no string pitches.
    explicit CClefChunk(int nId);
    // Every governed measure and event is given clef none.
    ~CClefChunk() override;

    // Copy mark on whatever the selection; answers the selection.
    BOOL MarkFromSelection() override;
    // A kind outside 1 .. 12 marks the stream damaged.
    void Read(CZuzReader& reader) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // Recording: the kind back to treble, shown, every string pitch, then
    // the delete, so that undo restores them all. The caller has no step
    // open: the clef opens its own.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // Moved to another measure, the clef governs nothing: the measures and
    // events it governed lose it. The clef recomputation after every
    // attachment fills the lists again.
    BOOL SetMeasure(CMeasure* pMeasure) override;
    // A clef change, small, at its place in the measure; nWidth is the
    // row's line spacing. The measure registers a line's opening clef.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // Clef changes are dragged along their measure; a line's opening clef
    // has no hot spot.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // A clef inside a measure never moves to position 0: it stops at 1.
    void MoveTo(COperationManager* pRecorder, int nPosition) override;
    // Keeps a gap of 1.25 minimum spacings to the vertical events and clefs
    // around it; a refused move proposes the nearest allowed position.
    BOOL CanMoveTo(int nPosition, int* pAdjusted, int nContext) override;
    // A clef of this kind and tuning at the offset position, in a later
    // measure of the staff when the offset runs past the target; only with
    // options that carry the start items (or none).
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = nKind; }
    static BOOL IsValidKind(int nKind) { return nKind >= kindTreble && nKind <= LAST_KIND; }
    // Percussion and tablature clefs have no pitch reference.
    static BOOL HasPitchReference(int nKind) { return nKind != kindPercussion && nKind != kindTablature; }
    // The step of middle C; a kind outside the table answers as treble.
    static int GetMiddleCStep(int nKind);
    int StepToPitchIndex(int nStep) const;
    int PitchIndexToStep(int nDegree, int nOctave) const;
    // The steps of the seven sharps (F C G D A E B) or flats (B E A D G C F)
    // of a key signature under the kind; outside the table as treble.
    static std::array<int, 7> GetKeySignatureSteps(int nKind, BOOL bFlats);

    // Tablature string pitches (MIDI keys), string 0 the lowest line.
    int GetStringPitch(int nString) const;
    static int GetDefaultStringPitch(int nLineCount, int nString);
    const std::vector<int>& GetStringPitches() const { return m_stringPitches; }
    // The same kind and, for tablature, the same tuning: standing after the
    // other it changes nothing the heads spell or sound.
    BOOL Restates(const CClefChunk& other) const;
    static int GetWidth(int nSpacing, BOOL bSmall);
    // The highest staff step the symbol of a kind reaches, its octave
    // figure included, as the music font draws it at full size or small; a
    // kind outside the table answers as treble.
    static int GetSymbolTopStep(int nKind, BOOL bSmall);

    // Keeps the list ordered by system index; equal indexes keep their order.
    void AddMeasure(CMeasure* pMeasure, int nWhich);
    void RemoveMeasure(CMeasure* pMeasure, int nWhich);
    const std::vector<CMeasure*>& GetMeasures(int nWhich) const;
    void AddGovernedEvent(CMeasureChunk* pEvent);
    void RemoveGovernedEvent(CMeasureChunk* pEvent);
    const std::vector<CMeasureChunk*>& GetGovernedEvents() const { return m_events; }

    // Through the recorder (direct without history). Insert answers the new
    // clef, or null when nothing was inserted.
    static CClefChunk* Insert(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition, int nId);
    void ChangeType(COperationManager* pRecorder, int nKind);
    void SetStringPitch(COperationManager* pRecorder, int nString, int nPitch);

private:
    // The direct twins of ChangeType and SetStringPitch, for their atoms.
    friend struct CClefValueAtoms;
    // The kind, then the staff's clefs chained anew.
    void ApplyKind(int nKind);
    // Grows the array to hold the string (new entries 0); no undo.
    void SetStringPitchDirect(int nString, int nPitch);
    // Every governed measure and event is given clef none.
    void ReleaseGoverned();

    std::vector<CMeasure*> m_startMeasures;
    std::vector<CMeasure*> m_endMeasures;
    std::vector<CMeasureChunk*> m_events;
    int m_nKind = kindTreble;
    std::vector<int> m_stringPitches;
};

// The clef placed directly (no undo) and the staff's clefs recomputed;
// with a rank, at that place among the chunks of its position.
CClefChunk* InsertClefDirectly(CMeasure* pMeasure, int nPosition, int nId, int nRank = -1);
// After a chunk moved from pFrom into another measure: when it is a clef,
// the clefs of the staves it left and joined are chained anew; when it is
// an event, the events of both measures take their clefs and accidentals
// again.
void ChainClefsAfterMove(CMeasureChunk* pChunk, CMeasure* pFrom);
// Takes the clef out of its measure, destroys it and recomputes the staff's
// clefs; no undo.
void DeleteClefDirectly(CClefChunk* pClef);

// The program's treble clef for events whose measure has no clef in effect.
// It stands in no measure, so it governs nothing; callers only read it.
const CClefChunk& GetDefaultClef();

// The letter name of a MIDI note, "C" to "B" with "#" for the black keys.
CString MidiNoteLetterName(int nNote);

} // namespace tv
