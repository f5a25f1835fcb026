#pragma once
// Atoms over the symbols that live directly in a measure's chunk list:
// insert and delete of the simple one-glyph symbols (breath mark, dynamics,
// expression, pedal mark, tempo symbol) by tag and kind, and the values of
// MIDI event chunks, tempo marks, rubato marks and texts. Inserting or
// deleting a dynamics symbol makes its staff relink its dynamics.

#include "Score/GuitarChordChunk.h"
#include "Score/MidiChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TextChunk.h"
#include "Undo/MeasureChunkOperations.h"

namespace tv {

class CSimpleMeasureChunk;
class COpSimpleMeasureChunkDel;

// Creates a simple symbol of the tag and kind with the id at the position.
// Fails for a tag the simple-symbol factory cannot create.
class COpSimpleMeasureChunkIns : public CScoreAtomOperation {
public:
    COpSimpleMeasureChunkIns(CMeasure* pMeasure, LONG tag, int nKind, int nId, int nPosition);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpSimpleMeasureChunkDel;
    COpSimpleMeasureChunkIns(const CScoreAtomOperation& source, LONG tag, int nKind, int nPosition);

    LONG m_tag;
    int m_nKind;
    int m_nPosition;
};

// Takes the symbol out of its measure and destroys it; tag, kind and
// position come back with the inverse insert.
class COpSimpleMeasureChunkDel : public COpMeasureChunkBase {
public:
    explicit COpSimpleMeasureChunkDel(CSimpleMeasureChunk* pChunk);

    std::unique_ptr<COperation> CreateInverse() const override;
    BOOL Apply() override;

private:
    friend class COpSimpleMeasureChunkIns;
    COpSimpleMeasureChunkDel(const CScoreAtomOperation& source, LONG tag, int nKind, int nPosition);

    LONG m_tag;
    int m_nKind;
    int m_nPosition;
};

// The values of one kind of chunk each; they fail on another chunk. The
// chunk classes keep their setters for this table.
struct CMeasureSymbolValueAtoms {
    // The MIDI event's whole state, data included.
    using COpMidiChunkChg = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CMidiChunk>,
                                                  &CMidiChunk::GetState, &CMidiChunk::SetState>;
    // Beat unit, dots, beats per minute and the shown flag; the linked MIDI
    // tempo follows.
    using COpTempoMarkData = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CTempoMarkChunk>,
                                                   &CTempoMarkChunk::GetMarkValues, &CTempoMarkChunk::SetMarkValues>;
    using COpTempoRubatoData = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CTempoRubatoChunk>,
                                                     &CTempoRubatoChunk::GetPermill, &CTempoRubatoChunk::SetPermill>;
    // The lines and the style.
    using COpTextChangeData = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CTextChunk>,
                                                    &CTextChunk::GetText, &CTextChunk::SetTextDirect>;
    // The whole chord record and the display override.
    using COpGuitarChordChunkChange = CValueChangeOperation<CNarrowedOperation<COpMeasureChunkBase, CGuitarChordChunk>,
                                                            &CGuitarChordChunk::GetState, &CGuitarChordChunk::SetState>;
};
using COpMidiChunkChg = CMeasureSymbolValueAtoms::COpMidiChunkChg;
using COpTempoMarkData = CMeasureSymbolValueAtoms::COpTempoMarkData;
using COpTempoRubatoData = CMeasureSymbolValueAtoms::COpTempoRubatoData;
using COpTextChangeData = CMeasureSymbolValueAtoms::COpTextChangeData;
using COpGuitarChordChunkChange = CMeasureSymbolValueAtoms::COpGuitarChordChunkChange;

} // namespace tv
