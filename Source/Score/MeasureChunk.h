#pragma once
// The base of every chunk that sits in the chunk list of one measure at a
// horizontal position: 0 is the left edge of the measure's layout box,
// 0x8000 its right edge; positions outside occur and lie outside the box.
// Moves, measure changes, inserts and deletes go through the undo recorder
// when it keeps a history and change the model directly otherwise.

#include "Mac/MacMFC/String.h"
#include "Score/Chunk.h"
#include "Score/ScoreObjectFactory.h"

#include <memory>

namespace tv {

class CLongChunkData;
class CMeasure;
class CMidiMeasure;
class CMidiTrackEvent;
class CPasteAssociationsMap;
class CStaff;
struct CPasteOptions;
class IPropertiesOwner;

// The right edge of a measure in chunk positions.
constexpr int MEASURE_POSITION_END = 0x8000;
// Duration units of a whole note.
constexpr int WHOLE_NOTE_DURATION = 0x2A000;

class CMeasureChunk : public CChunk {
public:
    // The hot spot that drags a measure chunk sideways.
    static constexpr int HOT_SPOT_POSITION = 1;

    // Every chunk kind but those held by a vertical event (duration chunks,
    // note heads, arpeggios), barlines, jumps and key and time signatures.
    static BOOL MatchesTag(LONG tag);

    // Unplaced, position 0.
    CMeasureChunk(int nId, LONG tag);

    // Measure id and position.
    void Read(CZuzReader& reader) override;
    // Takes a 'meas' whose id is the one read as its measure (only the
    // pointer: the measure adopts its chunks itself when it links them).
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // Sub-kind 1: moves the chunk to the position under x, within the box.
    // Sub-kind 8: the lyric position of the row's first measure takes the
    // value.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // With a history: a hide recorded in a nested step, then the delete;
    // without: deleted at once. The caller has a step open.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL IsMeasureChunk() const override;
    // List 0 holds exactly one id.
    void PrepareReferenceLists() override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;

    // Spanner views; the measure's emptiness test passes over them.
    virtual BOOL IsIgnoredAsContent() const;
    // Spanner views a range deletion keeps unless forced.
    virtual BOOL IsSpannerViewKept() const;
    // A run-time companion of another object (a spanner's view, a stand-in
    // in another staff): its owner makes, moves and removes it without
    // undo, and no file keeps it. Edits of the measure leave it alone.
    virtual BOOL IsCompanion() const;
    virtual void ClearMarkedAll();
    virtual CString GetUncommonName() const;
    // The measure adopts the chunk: a placed chunk moves there from its own
    // measure, one in no list is handed over by its holder. Null releases
    // the chunk to the caller. FALSE when it is there already.
    virtual BOOL SetMeasure(CMeasure* pMeasure);
    // The measure releases the chunk (appending it to pRemoved when given),
    // which is destroyed with bDelete and else held by the caller; FALSE
    // when it is not that measure's.
    virtual BOOL RemoveFromMeasure(CMeasure* pMeasure, BOOL bDelete, CScoreObjectList* pRemoved);
    // The MIDI partner when it is an event of a track.
    CMidiTrackEvent* GetMidiEvent() const;
    // Makes the chunk's display items in a staff row.
    virtual void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) = 0;
    virtual void MoveToMeasure(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition);
    virtual void MoveTo(COperationManager* pRecorder, int nPosition);
    // Whether the chunk may stand at the position; when not, pAdjusted (if
    // given) receives the position it proposes instead.
    virtual BOOL CanMoveTo(int nPosition, int* pAdjusted, int nContext);
    virtual void ChangeMeasure(COperationManager* pRecorder, CMeasure* pMeasure);
    virtual int GetPlacement() const;
    virtual void SetPlacement(COperationManager* pRecorder, int nPlacement);
    // Brings this chunk and the other to one position; FALSE when neither
    // accepts the other's.
    virtual BOOL AlignTo(COperationManager* pRecorder, CMeasureChunk* pOther, int nContext);
    // Stores the position; no undo, no re-sorting.
    virtual void SetPosition(int nPosition);
    virtual void RefreshVoices();
    virtual BOOL IsPartSelected(LONG tag) const;
    // The settings of the document that holds the score of the chunk's
    // measure; null without the chain up to a document.
    virtual IPropertiesOwner* GetDocumentProperties() const;
    // Pastes a copy into the measure, nPositionOffset further right, and
    // records the pair in the paste map; the options are the paste's (null
    // outside a clipboard paste). Nothing here.
    virtual void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                               const CPasteOptions* pOptions, int nPositionOffset);
    // In duration units from the measure's start, interpolated between the
    // vertical events around the chunk.
    virtual int GetTimePosition() const;

    CMeasure* GetMeasure() const { return m_pMeasure; }
    // The pointer alone, set by the measure that adopts or releases the chunk.
    void SetMeasurePointer(CMeasure* pMeasure) { m_pMeasure = pMeasure; }
    // Hands the chunk's MIDI event to the measure's MIDI partner.
    void MoveMidiEventTo(CMidiMeasure* pMidiMeasure);
    int GetPosition() const { return m_nPosition; }
    // The measure's layout left plus the position's share of its width.
    int GetX() const;
    // System index in the upper half, position in the lower.
    LONGLONG GetOrderKey() const;
    CStaff* GetStaff() const;
    // The measure id the record named; 0 before reading.
    int GetPendingMeasureId() const;
    // One undo step of its own that shows or hides the chunk.
    static void SetHidden(CMeasureChunk* pChunk, COperationManager* pRecorder, BOOL bHidden);
    // The grand-staff twin of this dynamic mark: another "dyns" chunk in a
    // measure of the same system, on a staff of a brace group, with the
    // same position, kind, placement and volume; null when none is.
    CMeasureChunk* FindLinkedDynamics() const;
    // The grand-staff twin of the hairpin or crescendo text this chunk is a
    // view of: another spanner of the same kind and subtype with the same
    // two levels and marker positions, seen in a measure of the same
    // system on a staff of a brace group; null when none is.
    CLongChunkData* FindLinkedSpanner() const;
    // Recorded in the caller's step with a history, else set directly.
    static void SetUncommonNameUndoable(CMeasureChunk* pChunk, COperationManager* pRecorder, const CString& strName);

protected:
    // The direct twins of MoveTo and SetUncommonNameUndoable, for their atoms.
    friend struct CMeasureChunkValueAtoms;
    virtual void SetUncommonName(const CString& strName);
    // The position followed by what a move makes the measure redo: its list
    // order (with nRank ≥ 0 the chunk takes that rank among the chunks of
    // its new position), the spelling of its heads after a moved event or
    // clef and its system's time positions. Moves apply it, recorded or not.
    void ApplyPosition(int nPosition, int nRank = -1);

private:
    CMeasure* m_pMeasure = nullptr;
    int m_nPosition = 0;
};

// Takes the chunk out of its own measure and destroys it; no undo. TRUE.
BOOL DeleteMeasureChunkDirectly(CMeasureChunk* pChunk);

// The chunk factory of measure inserts: the kinds that the insert operation
// may create, made through the score's creator table (ScoreObjectFactory.h).
// A creator answers a measure chunk and gets the chunk's create parameter.
using MeasureChunkCreator = ScoreObjectCreator;
// Installs the creator of the tag in the table and answers the one it
// replaces (empty when none); an empty creator unregisters. A tag the insert
// may not create is refused: nothing changes and the answer is empty.
MeasureChunkCreator RegisterMeasureChunkCreator(LONG tag, MeasureChunkCreator creator);
BOOL IsInsertableMeasureChunkTag(LONG tag);
// A new chunk of the tag with the id; null for a tag without a creator or
// one the insert may not create.
std::unique_ptr<CMeasureChunk> CreateMeasureChunk(LONG tag, int nId, int nCreateParam);
// Creates the chunk, sets its position and places it in the measure;
// answers the placed chunk, or null (and nothing placed) for an unknown tag
// or no measure.
CMeasureChunk* InsertMeasureChunkDirectly(LONG tag, int nId, CMeasure* pMeasure, int nPosition, int nCreateParam);

} // namespace tv
