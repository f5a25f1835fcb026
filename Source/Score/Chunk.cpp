/*
 * Keeps the links between a score chunk and its places on the page, and supplies neutral answers
 * that chunk kinds override where they differ. The links are slot numbers into a display item pool
 * and a hot spot pool, which drawing and searching resolve through the pool each time. Slots still
 * listed when the chunk dies go back to their pools, so a pool must outlive the chunks that list
 * its slots. Saving frames the body as one record, and pending ids collect in three reference
 * lists.
 */
#include "Score/Chunk.h"

#include "IO/ZuzWriter.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Measure.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace tv {

namespace {

// Every reference list a chunk reads or links has this index below 3.
constexpr size_t CHUNK_REFERENCE_LISTS = 3;

} // namespace

// Defined by exclusion: any tag not named here counts as a chunk, so a new kind of object that is
// no chunk has to be added to the list.
BOOL CChunk::MatchesTag(LONG tag)
{
    return tag != CScore::TAG && tag != CPart::TAG && tag != CStaff::TAG && tag != CSystem::TAG && tag != CMeasure::TAG
           && !IsSpannerDataTag(tag);
}

CChunk::CChunk(LONG tag, int nId) : CScoreObject(tag, nId) {}

// The slot number is copied before the erase, which would leave a reference to the front dangling.
// Without a pool the lists are just emptied.
CChunk::~CChunk()
{
    // The first slot each time: withdrawing removes every occurrence of it.
    while (!m_displayItems.empty()) {
        const int nSlot = m_displayItems.front();
        std::erase(m_displayItems, nSlot);
        if (m_pDisplayPool != nullptr) {
            // The item lets go of the chunk before its slot is freed, so a reused slot does not
            // start out pointing at a dead chunk.
            m_pDisplayPool->ClearItemChunk(nSlot);
            m_pDisplayPool->WithdrawFromRow(nSlot);
            m_pDisplayPool->PushFreeSlot(nSlot);
        }
    }
    while (!m_hotSpots.empty()) {
        const int nSlot = m_hotSpots.front();
        std::erase(m_hotSpots, nSlot);
        if (m_pHotSpotPool != nullptr) {
            m_pHotSpotPool->WithdrawFromRow(nSlot);
            m_pHotSpotPool->PushFreeSlot(nSlot);
        }
    }
}

void CChunk::Read(CZuzReader&)
{
    PrepareReferenceLists();
}

BOOL CChunk::IsHidden() const
{
    return m_bHidden;
}

void CChunk::SetHiddenFlag(BOOL bHidden)
{
    m_bHidden = bHidden ? 1 : 0;
}

int CChunk::GetId() const
{
    return GetObjectId();
}

// A single pool pointer serves all listed slots and the latest call sets it, so they must all come
// from the same pool.
void CChunk::AddHotSpot(IHotSpotPool* pPool, int nSlot)
{
    m_hotSpots.push_back(nSlot);
    m_pHotSpotPool = pPool;
}

// With bRelease the slot is freed whether or not it was listed here, so the caller must pass a
// slot that belongs to this chunk.
void CChunk::RemoveHotSpot(int nSlot, BOOL bRelease)
{
    std::erase(m_hotSpots, nSlot);
    if (bRelease && m_pHotSpotPool != nullptr) {
        m_pHotSpotPool->WithdrawFromRow(nSlot);
        m_pHotSpotPool->PushFreeSlot(nSlot);
    }
}

void CChunk::MoveToX(const IHotSpot&, int, int, COperationManager*)
{
}

void CChunk::AddHotSpots(IHotSpotPool&, std::vector<int>&, const CLayoutCell*)
{
}

BOOL CChunk::Delete(COperationManager*)
{
    return FALSE;
}

void CChunk::RemoveDisplayItem(int nSlot, BOOL bRelease)
{
    // An unlisted slot is ignored, which keeps a second call from freeing it twice.
    if (std::erase(m_displayItems, nSlot) == 0 || m_pDisplayPool == nullptr)
        return;
    m_pDisplayPool->ClearItemChunk(nSlot);
    // Without bRelease the item loses its chunk but stays in its row, and the slot remains in use.
    if (bRelease) {
        m_pDisplayPool->WithdrawFromRow(nSlot);
        m_pDisplayPool->PushFreeSlot(nSlot);
    }
}

// Forgets the slots without telling the pool, so neither the items nor the free list change and
// the destructor has nothing left to return.
void CChunk::ClearDisplayItems()
{
    m_displayItems.clear();
}

void CChunk::AddDisplayItem(IDisplayItemPool* pPool, int nSlot)
{
    m_displayItems.push_back(nSlot);
    m_pDisplayPool = pPool;
}

void CChunk::SetVoice(COperationManager*, int)
{
}

BOOL CChunk::HasContent() const
{
    return TRUE;
}

BOOL CChunk::IsValid() const
{
    return TRUE;
}

int CChunk::GetVoice() const
{
    return -1;
}

CChunk* CChunk::FindChildById(int)
{
    return nullptr;
}

BOOL CChunk::TakesGroupDrag(const IHotSpot&, const POINT*, COperationManager*)
{
    return FALSE;
}

BOOL CChunk::AcceptsTool(CScoreContext*, DWORD, int, DWORD)
{
    return FALSE;
}

int CChunk::GetMatchingToolIdA(const CToolPaletteState&) const
{
    return 0;
}

int CChunk::GetMatchingToolIdB(const CToolPaletteState&) const
{
    return 0;
}

int CChunk::GetMatchingToolIdC(const CToolPaletteState&) const
{
    return 0;
}

int CChunk::GetMatchingToolIdD(const CToolPaletteState&) const
{
    return 0;
}

BOOL CChunk::IsSimpleMeasureChunk() const
{
    return FALSE;
}

BOOL CChunk::IsMeasureChunk() const
{
    return FALSE;
}

// Dependents are written after EndRecord, so their records follow this one instead of nesting in
// it.
void CChunk::WriteRecord(CZuzWriter& writer, BOOL bCopy)
{
    writer.BeginRecord(GetTag(), GetObjectId());
    WriteBody(writer, bCopy);
    writer.EndRecord();
    WriteDependents(writer, bCopy);
}

void CChunk::WriteDependents(CZuzWriter&, BOOL)
{
}

void CChunk::PrepareReferenceLists()
{
    ResizeReferenceLists(CHUNK_REFERENCE_LISTS);
}

BOOL CChunk::IsSelectedDeep() const
{
    return IsSelected();
}

BOOL CChunk::IsSpannerEnd() const
{
    return FALSE;
}

void CChunk::WriteBody(CZuzWriter&, BOOL)
{
}

namespace {

// The flags with COLOR_FULL set or cleared.
int WithFullColor(int nFlags, BOOL bFull)
{
    return bFull ? nFlags | CPaintContext::COLOR_FULL : nFlags & ~CPaintContext::COLOR_FULL;
}

// Makes the row current while it lives, and the one current before again
// when it goes, with the x origin it had.
class CCurrentStaffScope {
public:
    // The old row and x origin are read in the initializers, before the body changes the row.
    CCurrentStaffScope(CPaintContext& context, const CLayoutStaffRow* pRow)
        : m_context(context), m_pPrevious(context.GetCurrentStaffKey()), m_nXOrigin(context.GetXOrigin())
    {
        m_context.SetCurrentStaff(pRow);
    }
    // The x origin is restored last, so that the saved value stands whatever the change of row
    // does to it.
    ~CCurrentStaffScope()
    {
        m_context.SetCurrentStaff(m_pPrevious);
        m_context.SetXOrigin(m_nXOrigin);
    }
    // A copy would restore the context a second time, at the wrong moment.
    CCurrentStaffScope(const CCurrentStaffScope&) = delete;
    CCurrentStaffScope& operator=(const CCurrentStaffScope&) = delete;

private:
    CPaintContext& m_context;
    const CLayoutStaffRow* m_pPrevious;
    int m_nXOrigin;
};

} // namespace

// Draws the chunk in every row where it has an item. With a null pRow all of them get full color,
// otherwise only those in pRow.
void CChunk::DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags, int nMode)
{
    if (m_pDisplayPool == nullptr)
        return;
    // Sets the row that is already current; the scope is here for restoring it after the loop has
    // changed it.
    CCurrentStaffScope scope(context, context.GetCurrentStaffKey());
    // Drawing may lay out again; the slots are taken as they are now.
    for (int nSlot : std::vector<int>(m_displayItems)) {
        CDisplayItem* pItem = m_pDisplayPool->GetItem(nSlot);
        if (pItem == nullptr)
            continue;
        // Outside the row's own drawing the row's x origin is not set.
        context.SetCurrentStaff(pItem->GetRow());
        // The origin is taken over only if the context really switched to the item's row.
        if (context.GetCurrentStaffKey() == pItem->GetRow())
            context.UseStaffXOrigin();
        pItem->DrawItem(context, WithFullColor(nFlags, pRow == nullptr || pRow == pItem->GetRow()), nullptr, nMode);
    }
}

// Draws just the items lying in pRow, in full color when that row is the emphasised one. Unlike
// DrawAtDisplayItems it leaves the x origin alone while drawing.
void CChunk::DrawInRow(const CLayoutStaffRow* pRow, CPaintContext& context, const CLayoutStaffRow* pEmphasised,
                       int nFlags, int nMode)
{
    if (m_pDisplayPool == nullptr)
        return;
    CCurrentStaffScope scope(context, pEmphasised);
    // Loops over a copy, so a layout run during drawing cannot invalidate the iteration.
    for (int nSlot : std::vector<int>(m_displayItems)) {
        CDisplayItem* pItem = m_pDisplayPool->GetItem(nSlot);
        if (pItem != nullptr && pItem->GetRow() == pRow)
            pItem->DrawItem(context, WithFullColor(nFlags, pItem->GetRow() == pEmphasised), nullptr, nMode);
    }
}

// A null row matches the first listed slot, which is how GetFirstDisplayItem uses it.
CDisplayItem* CChunk::FindDisplayItem(const CLayoutStaffRow* pRow) const
{
    if (m_pDisplayPool == nullptr)
        return nullptr;
    for (int nSlot : m_displayItems) {
        if (pRow == nullptr || m_pDisplayPool->GetItemRow(nSlot) == pRow)
            return m_pDisplayPool->GetItem(nSlot);
    }
    return nullptr;
}

CDisplayItem* CChunk::GetFirstDisplayItem() const
{
    return FindDisplayItem(nullptr);
}

// List 0 holds one owner, so a second call replaces the id, while the two methods below append and
// keep duplicates.
void CChunk::SetPendingOwnerId(int nId)
{
    // The lists may not exist yet if Read has not run, and indexing them needs all three.
    if (GetReferenceLists().size() < CHUNK_REFERENCE_LISTS)
        PrepareReferenceLists();
    std::vector<int>& owners = GetReferenceList(0);
    if (owners.empty())
        owners.push_back(nId);
    else
        owners.front() = nId;
}

void CChunk::AddPendingReference1(int nId)
{
    if (GetReferenceLists().size() < CHUNK_REFERENCE_LISTS)
        PrepareReferenceLists();
    GetReferenceList(1).push_back(nId);
}

void CChunk::AddPendingReference2(int nId)
{
    if (GetReferenceLists().size() < CHUNK_REFERENCE_LISTS)
        PrepareReferenceLists();
    GetReferenceList(2).push_back(nId);
}

} // namespace tv
