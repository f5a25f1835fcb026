/*
 * Stores, drags, edits and deletes symbols that float at a position of a measure, and builds the
 * one-glyph symbols on top of that. Placement edits pass through one static helper, which records
 * them or stores them directly. One-glyph symbols are inserted and deleted as recorded operations,
 * or by the direct functions near the end when nothing is recorded. Those direct functions make
 * new symbols through the shared factory and relink the staff's dynamics. Reading and writing must
 * keep the same field order, with the base class's fields first.
 */
#include "Score/MeasureSimplePosChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/IntegerDivision.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace tv {

namespace {

// Records carry the hidden byte from this version on.
constexpr WORD ZUZ_VERSION_CHUNK_HIDDEN = 582;
// The hot spot that drags a positioned symbol.
constexpr int HOT_SPOT_KIND_PLACEMENT = 3;
// AddHotSpots hands this sub-kind out and MoveToX accepts no other, so both must use the same
// value.
constexpr int HOT_SPOT_PLACEMENT = 7;

// This list decides which tags can be registered, created and inserted as simple symbols. A new
// kind must be added here, or its creator is refused.
constexpr std::array<LONG, 5> SIMPLE_TAGS = {
    TAG_BREATH, TAG_DYNAMICS, TAG_EXPRESSION, TAG_PEDAL, TAG_TEMPO_SYMBOL,
};

} // namespace

// Wider than the simple tags: texts, chord symbols and tempo marks share the placement but not the
// one-glyph behaviour.
BOOL CMeasureSimplePosChunk::MatchesTag(LONG tag)
{
    return IsSimpleMeasureChunkTag(tag) || tag == TAG_TEXT || tag == TAG_CHORD_SYMBOL || tag == TAG_TEMPO_MARK
           || tag == TAG_TEMPO_RUBATO;
}

CMeasureSimplePosChunk::CMeasureSimplePosChunk(int nId, LONG tag, int nPlacement)
    : CMeasureChunk(nId, tag), m_nPlacement(nPlacement)
{
}

void CMeasureSimplePosChunk::Read(CZuzReader& reader)
{
    CMeasureChunk::Read(reader);
    m_nPlacement = CompleteStaffReference(reader.ReadInt());
    // Older records lack this byte. Reading it from them would consume the next field and shift
    // everything after it.
    if (reader.GetVersion() >= ZUZ_VERSION_CHUNK_HIDDEN)
        SetHiddenFlag(reader.ReadByte() != 0);
}

void CMeasureSimplePosChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    CMeasure* pMeasure = GetMeasure();
    if (hotSpot.GetSubKind() != HOT_SPOT_PLACEMENT || pMeasure == nullptr)
        return;
    // The placement is set before the width is checked, so a vertical drag takes effect even in a
    // measure without width.
    SetPlacementUndoable(this, pRecorder, nValue);
    const int nWidth = pMeasure->GetLayoutWidth();
    // A box without width maps no x to a position.
    if (nWidth <= 0)
        return;
    // Positions count in 1/32768 of the measure's width. With left 100, width 400 and x 300, the
    // result is 200 / 400 * 32768 = 16384.
    const double dPosition = std::trunc((x - pMeasure->GetLayoutLeft()) / static_cast<double>(nWidth) * 32768.0);
    // The clamp must come before the cast, because converting a double outside the range of int is
    // undefined.
    int nPosition = static_cast<int>(std::clamp(dPosition, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));

    if (nPosition < 0) {
        // Left of the row's first measure the symbol stays, at a negative
        // position.
        if (pMeasure != hotSpot.GetRowFirstMeasure()) {
            if (CMeasure* pPrevious = pMeasure->GetPreviousInStaff()) {
                ChangeMeasure(pRecorder, pPrevious);
                // Wraps the position into the previous measure, counted from its left edge: -1
                // becomes MEASURE_POSITION_END - 1. One call crosses at most one barline, however
                // far x lies outside.
                nPosition = FloorMod(nPosition, MEASURE_POSITION_END);
            } else {
                // With no measure before this one, the symbol stops at the left edge.
                nPosition = 0;
            }
        }
    } else if (nPosition > MEASURE_POSITION_END && pMeasure != hotSpot.GetRowLastMeasure()) {
        if (CMeasure* pNext = pMeasure->GetNextInStaff()) {
            ChangeMeasure(pRecorder, pNext);
            // Shifting by one before and after the modulo gives the range 1 to
            // MEASURE_POSITION_END. One past the end becomes 1, and exactly twice the end becomes
            // the end instead of 0.
            nPosition = FloorMod(nPosition - 1, MEASURE_POSITION_END) + 1;
        } else {
            nPosition = MEASURE_POSITION_END;
        }
    }
    // Comes after any ChangeMeasure, since the position is by now counted in the new measure.
    MoveTo(pRecorder, nPosition);
}

void CMeasureSimplePosChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr)
        return;
    // The hot spot carries the current placement as the value to drag, and the row keeps its slot
    // number.
    rowSlots.push_back(pool.NewHotSpot(this, pCell->GetX(), m_nPlacement, HOT_SPOT_KIND_PLACEMENT, HOT_SPOT_PLACEMENT));
}

BOOL CMeasureSimplePosChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder != nullptr && pRecorder->IsRecording()) {
        // Undoing the delete re-creates the chunk with its placement and
        // visibility from these.
        SetPlacementUndoable(this, pRecorder, m_nPlacement);
        SetHidden(this, pRecorder, FALSE);
    }
    return CMeasureChunk::Delete(pRecorder);
}

void CMeasureSimplePosChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureChunk::WriteBody(writer, bCopy);
    // Must match Read: four bytes of placement, then the hidden byte, which is written every time.
    writer.WriteValue(&m_nPlacement, 4);
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&bHidden, 1);
}

int CMeasureSimplePosChunk::GetPlacement() const
{
    return m_nPlacement;
}

void CMeasureSimplePosChunk::SetPlacement(COperationManager* pRecorder, int nPlacement)
{
    SetPlacementUndoable(this, pRecorder, nPlacement);
}

void CMeasureSimplePosChunk::SetPlacementUndoable(CMeasureSimplePosChunk* pChunk, COperationManager* pRecorder,
                                                  int nPlacement)
{
    // An unplaced chunk has no path to record: it is set directly.
    COpMeasureChunkSimplePosPitch::Change(pChunk->GetMeasure() != nullptr ? pRecorder : nullptr, pChunk, nPlacement);
}

BOOL CSimpleMeasureChunk::MatchesTag(LONG tag)
{
    return IsSimpleMeasureChunkTag(tag);
}

CSimpleMeasureChunk::CSimpleMeasureChunk(int nId, LONG tag, int nPlacement)
    : CMeasureSimplePosChunk(nId, tag, nPlacement)
{
}

void CSimpleMeasureChunk::Read(CZuzReader& reader)
{
    CMeasureSimplePosChunk::Read(reader);
    m_wKind = reader.ReadWord();
}

// The width is not part of the record, so it is worked out once the kind has been read.
void CSimpleMeasureChunk::PostLoad()
{
    UpdateWidth();
}

BOOL CSimpleMeasureChunk::Delete(COperationManager* pRecorder)
{
    // Without a recorder or a measure there is nothing to record against, and the symbol is
    // removed at once.
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteSimpleMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_DELETE_SYMBOL);
    // Setting the placement to its present value changes nothing visible but puts that value into
    // the step. It has to happen before the delete, while the chunk is still in its measure.
    SetPlacementUndoable(this, pRecorder, GetPlacement());
    // Re-creating the symbol makes it visible; this brings a hidden one back
    // hidden.
    if (pRecorder->IsRecording())
        SetHidden(this, pRecorder, FALSE);
    const BOOL bDeleted = pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkDel>(this));
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CSimpleMeasureChunk::IsSimpleMeasureChunk() const
{
    return TRUE;
}

void CSimpleMeasureChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureSimplePosChunk::WriteBody(writer, bCopy);
    writer.WriteValue(&m_wKind, 2);
}

void CSimpleMeasureChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    if (GetMeasure() == nullptr)
        return;
    const int x = nXOffset + GetX();
    const int nPlacement = GetPlacement();
    // With x 100, a glyph width of 10 and a symbol width of 2, the box runs from 95 to 120.
    // Vertically it reaches one step to each side of the placement unless a subclass overrides the
    // step counts.
    rowItems.push_back(pool.NewItem(this, x - nWidth / 2, x + nWidth * m_nWidth,
                                    nPlacement - GetStepsBelow() * STAFF_POSITION_STEP_UNIT,
                                    nPlacement + GetStepsAbove() * STAFF_POSITION_STEP_UNIT, x));
}

// The paste map and the options are not used: a simple symbol needs only the target and the
// offset.
void CSimpleMeasureChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                                        const CPasteOptions*, int nPositionOffset)
{
    CopySymbolTo(pMeasure, pRecorder, nPositionOffset);
}

CSimpleMeasureChunk* CSimpleMeasureChunk::CopySymbolTo(CMeasure* pMeasure, COperationManager* pRecorder,
                                                       int nPositionOffset)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return nullptr;
    // The id is drawn before the insert so that the new chunk can be looked up by it afterwards.
    const int nId = pRecorder->NextObjectId();
    pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkIns>(pMeasure, GetTag(), GetKind(), nId,
                                                                          nPositionOffset + GetPosition()));
    auto* pCopy = TagCast<CSimpleMeasureChunk>(pMeasure->FindChunkById(nId));
    // The insert operation carries tag, kind and position but no placement, so the placement is
    // set as a second change on the copy.
    if (pCopy != nullptr)
        SetPlacementUndoable(pCopy, pRecorder, GetPlacement());
    return pCopy;
}

int CSimpleMeasureChunk::GetStepsAbove() const
{
    return 1;
}

int CSimpleMeasureChunk::GetStepsBelow() const
{
    return 1;
}

CSimpleMeasureChunk* CreateSimpleMeasureChunk(COperationManager* pRecorder, CMeasure* pMeasure, LONG tag, int nKind,
                                              int nPosition)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    if (pRecorder->IsRecording())
        pRecorder->RecordOperation(std::make_unique<COpSimpleMeasureChunkIns>(pMeasure, tag, nKind, nId, nPosition));
    else
        InsertSimpleMeasureChunkDirectly(tag, nId, nKind, pMeasure, nPosition);
    // The lookup by id serves both branches and gives null when neither placed a chunk.
    return TagCast<CSimpleMeasureChunk>(pMeasure->FindChunkById(nId));
}

BOOL IsSimpleMeasureChunkTag(LONG tag)
{
    return std::find(SIMPLE_TAGS.begin(), SIMPLE_TAGS.end(), tag) != SIMPLE_TAGS.end();
}

SimpleMeasureChunkCreator RegisterSimpleMeasureChunkCreator(LONG tag, SimpleMeasureChunkCreator creator)
{
    if (!IsSimpleMeasureChunkTag(tag))
        return {};
    // Replace swaps the creator in the shared table, and the caller can keep the returned one to
    // put it back later.
    return CScoreObjectFactory::Global().Replace(tag, std::move(creator));
}

CSimpleMeasureChunk* InsertSimpleMeasureChunkDirectly(LONG tag, int nId, int nKind, CMeasure* pMeasure,
                                                      int nPosition)
{
    if (pMeasure == nullptr || !IsSimpleMeasureChunkTag(tag))
        return nullptr;
    std::unique_ptr<CSimpleMeasureChunk> pChunk =
        CScoreObjectFactory::Global().CreateAs<CSimpleMeasureChunk>(tag, nId, nKind);
    if (pChunk == nullptr)
        return nullptr;
    pChunk->SetPosition(nPosition);
    // Kept for the answer, because the measure owns the chunk after the next line.
    CSimpleMeasureChunk* pPlaced = pChunk.get();
    pMeasure->AdoptChunk(std::move(pChunk));
    // Relinking must follow the adoption, so that the chain is built with the new symbol in the
    // measure.
    if (tag == TAG_DYNAMICS && pMeasure->GetStaff() != nullptr)
        pMeasure->GetStaff()->ChainDynamics();
    return pPlaced;
}

BOOL DeleteSimpleMeasureChunkDirectly(CSimpleMeasureChunk* pChunk)
{
    // The staff is fetched first, because the chunk no longer exists after the delete. For other
    // tags it stays null and nothing is relinked.
    CStaff* pStaff = pChunk->GetTag() == TAG_DYNAMICS ? pChunk->GetStaff() : nullptr;
    DeleteMeasureChunkDirectly(pChunk);
    if (pStaff != nullptr)
        pStaff->ChainDynamics();
    return TRUE;
}

} // namespace tv
