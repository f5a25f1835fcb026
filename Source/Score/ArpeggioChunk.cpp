/*
 * Implements an arpeggio line that can run through several vertical events as a doubly linked
 * chain of members, upper to lower. Edits such as ChangeRange, Connect and Delete record
 * operations, while SetRange, SetSpread and SetNext change the state directly. Each member keeps a
 * MIDI partner filled with the notes it covers; as coverage depends on both the range and the
 * links, the setters of either rebuild it through RefreshMidi. The last member draws the line for
 * the whole chain, and selection, spread and deletion reach every linked member. In loading, Read
 * stores ids first and LinkReference turns them into pointers later.
 */
#include "Score/ArpeggioChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiArpeggio.h"
#include "Resources/ResourceIds.h"
#include "Score/Direction.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/LoadedObjects.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"
#include "Undo/ArpeggioOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

constexpr size_t EVENT_ID_LIST = 0;
constexpr size_t LINK_ID_LIST = 2;
constexpr size_t PREVIOUS_ENTRY = 0;
constexpr size_t NEXT_ENTRY = 1;

// Drawn as a continuation of the member above.
constexpr int DRAW_FLAG_CONTINUED = 8;

// The handles at the two ends.
constexpr int HOT_SPOT_TOP = 0;
constexpr int HOT_SPOT_BOTTOM = 1;

int ReadSpreadSetting()
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || pSettings->GetVisibleSet() == nullptr
        || pSettings->GetVisibleSet()->FindItem(CArpeggioChunk::SETTING_SPREAD) == nullptr)
        return CArpeggioChunk::DEFAULT_SPREAD;
    // The setting is cut to its low byte, as the spread is stored and written as one byte: 0x105
    // would give 5.
    return static_cast<int>(pSettings->GetVisibleDword(CArpeggioChunk::SETTING_SPREAD) & 0xFF);
}

// The chain from pFrom following one link reaches pTarget.
BOOL Reaches(const CArpeggioChunk* pFrom, const CArpeggioChunk* pTarget, Direction direction)
{
    // The start itself counts as reached, and a null start reaches nothing. The walk ends only at
    // a null link or the target, so it relies on the chain having no loop.
    for (const CArpeggioChunk* p = pFrom; p != nullptr;
         p = direction == Direction::Next ? p->GetNext() : p->GetPrevious()) {
        if (p == pTarget)
            return TRUE;
    }
    return FALSE;
}

// Calls visit with every head of the event's stems.
template <class Visit>
void ForEachHead(const CVerticalEventChunk* pEvent, Visit visit)
{
    // A null event gives no heads, and slots that hold no stem are passed over, so callers need no
    // checks of their own.
    for (int nSlot = 0; pEvent != nullptr && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
        const auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
        for (int h = 0; pStem != nullptr && h < pStem->GetHeadCount(); ++h)
            visit(pStem->GetHead(h));
    }
}

} // namespace

CArpeggioChunk::CArpeggioChunk(int nId, int nKind)
    : CChunk(TAG, nId), m_pMidi(std::make_unique<CMidiArpeggio>(-1)), m_nKind(nKind),
      m_nSpread(static_cast<BYTE>(ReadSpreadSetting()))
{
    SyncWith(m_pMidi.get());
}

CArpeggioChunk::~CArpeggioChunk()
{
    // A neighbour is touched only if it still points back here, since its link may already lead
    // elsewhere. It then refreshes its MIDI notes because the end that was linked is now bounded
    // by its own range. The two neighbours are not joined to each other.
    if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this) {
        m_pPrevious->m_pNext = nullptr;
        m_pPrevious->RefreshMidi();
    }
    if (m_pNext != nullptr && m_pNext->m_pPrevious == this) {
        m_pNext->m_pPrevious = nullptr;
        m_pNext->RefreshMidi();
    }
}

CArpeggioChunk* CArpeggioChunk::Insert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nKind)
{
    if (pRecorder == nullptr || pEvent == nullptr)
        return nullptr;
    // The recorder is needed even when nothing is recorded, because it supplies the object id.
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpArpeggioIns>(pEvent, nId, nKind));
    else if (pEvent->GetArpeggio() == nullptr)
        pEvent->AdoptArpeggio(std::make_unique<CArpeggioChunk>(nId, nKind));
    CArpeggioChunk* pArpeggio = pEvent->GetArpeggio();
    // The id tells a new arpeggio from one the event already had: in the latter case the ids
    // differ and the caller gets null.
    return pArpeggio != nullptr && pArpeggio->GetObjectId() == nId ? pArpeggio : nullptr;
}

CArpeggioChunk* CArpeggioChunk::CopyToEvent(CVerticalEventChunk* pTarget, COperationManager* pRecorder,
                                            CPasteAssociationsMap* pPasteMap)
{
    CArpeggioChunk* pCopy = Insert(pRecorder, pTarget, m_nKind);
    if (pCopy == nullptr)
        return nullptr;
    pCopy->ChangeRange(pRecorder, m_nTop, m_nBottom);
    pCopy->ChangeSpread(pRecorder, m_nSpread);
    if (pPasteMap == nullptr)
        return pCopy;
    // Members of a chain are copied one by one. Whichever copy comes later finds the earlier ones
    // under their source ids and links to them, so the order of copying does not matter. The copy
    // is registered under the source's id for the same reason.
    pPasteMap->Associate(GetObjectId(), pCopy);
    const auto findCopy = [pPasteMap](const CArpeggioChunk* pSource) -> CArpeggioChunk* {
        return pSource != nullptr ? TagCast<CArpeggioChunk>(pPasteMap->Find(pSource->GetObjectId())) : nullptr;
    };
    if (CArpeggioChunk* pUpper = findCopy(m_pPrevious))
        pUpper->Connect(pRecorder, pCopy);
    if (CArpeggioChunk* pLower = findCopy(m_pNext))
        pCopy->Connect(pRecorder, pLower);
    return pCopy;
}

template <class Visit>
void CArpeggioChunk::ForEachInChain(Visit visit)
{
    visit(*this);
    ForEachNeighbour(TRUE, TRUE, visit);
}

template <class Visit>
void CArpeggioChunk::ForEachNeighbour(BOOL bUp, BOOL bDown, Visit visit)
{
    // Walks outward in each direction, nearest member first, and leaves out this one. The test
    // against this ends the walk if the links ever lead back here. The next pointer is read after
    // the visit, so a visitor must not delete or relink the member it is given.
    for (CArpeggioChunk* p = m_pPrevious; bUp && p != nullptr && p != this; p = p->m_pPrevious)
        visit(*p);
    for (CArpeggioChunk* p = m_pNext; bDown && p != nullptr && p != this; p = p->m_pNext)
        visit(*p);
}

void CArpeggioChunk::Select()
{
    // The qualified call selects just the one member; a plain call would enter this override again
    // and walk the chain without end.
    ForEachInChain([](CArpeggioChunk& member) { member.CChunk::Select(); });
}

void CArpeggioChunk::Deselect()
{
    ForEachInChain([](CArpeggioChunk& member) { member.CChunk::Deselect(); });
}

void CArpeggioChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    // The order and widths must match WriteBody. The ids are only parked in the reference lists,
    // which must already have the sizes set by PrepareReferenceLists; the pointers follow in
    // LinkReference.
    GetReferenceList(EVENT_ID_LIST)[0] = reader.ReadInt();
    std::vector<int>& links = GetReferenceList(LINK_ID_LIST);
    links[PREVIOUS_ENTRY] = reader.ReadInt();
    links[NEXT_ENTRY] = reader.ReadInt();
    m_nKind = reader.ReadByte();
    m_nTop = reader.ReadInt();
    m_nBottom = reader.ReadInt();
    m_nSpread = reader.ReadByte();
}

void CArpeggioChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    // Links are made from the upper member's side: when pOther is the one below, both pointers are
    // set at once. The same pair offered the other way round changes nothing. The size checks come
    // first because the lists are indexed directly afterwards.
    auto* pOther = TagCast<CArpeggioChunk>(pObject);
    const auto& lists = GetReferenceLists();
    if (pOther == nullptr || pOther == this || lists.size() <= LINK_ID_LIST || lists[LINK_ID_LIST].size() <= NEXT_ENTRY)
        return;
    const auto& otherLists = pOther->GetReferenceLists();
    if (otherLists.size() <= LINK_ID_LIST || otherLists[LINK_ID_LIST].size() <= NEXT_ENTRY)
        return;
    const std::vector<int>& links = lists[LINK_ID_LIST];
    const std::vector<int>& otherLinks = otherLists[LINK_ID_LIST];
    // Only a link both records name is kept, and none that closes a loop:
    // walks along the chain must end.
    if (links[NEXT_ENTRY] == pOther->GetObjectId() && otherLinks[PREVIOUS_ENTRY] == GetObjectId()
        && m_pNext == nullptr && pOther->m_pPrevious == nullptr && !Reaches(pOther, this, Direction::Next)) {
        m_pNext = pOther;
        pOther->m_pPrevious = this;
    }
}

void CArpeggioChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    // The value comes in 1/256 of a position, so 10240 means position 40. The dragged end pushes
    // the other one along instead of crossing it: with top 40 and bottom 30, a top dragged to 25
    // gives 25 for both.
    const int nPosition = nValue >> 8;
    if (hotSpot.GetSubKind() == HOT_SPOT_TOP)
        ChangeRange(pRecorder, nPosition, std::min(m_nBottom, nPosition));
    else if (hotSpot.GetSubKind() == HOT_SPOT_BOTTOM)
        ChangeRange(pRecorder, std::max(m_nTop, nPosition), nPosition);
}

void CArpeggioChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr)
        return;
    const int x = (pCell->GetX() + pCell->GetRight()) / 2;
    // Only the open ends of the chain get handles: the top of the first member and the bottom of
    // the last. A member linked on both sides gets none, a single one gets both.
    if (m_pPrevious == nullptr)
        rowSlots.push_back(pool.NewHotSpot(this, x, GetShownTop() << 8, HOT_SPOT_KIND_HANDLE, HOT_SPOT_TOP));
    if (m_pNext == nullptr)
        rowSlots.push_back(pool.NewHotSpot(this, x, GetShownBottom() << 8, HOT_SPOT_KIND_HANDLE, HOT_SPOT_BOTTOM));
}

void CArpeggioChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode)
{
    if (pItem == nullptr)
        return;
    if (m_pNext != nullptr) {
        // A drawing mode (such as a highlight) asked of any member reaches
        // the last one, which draws the chain; otherwise the last member is
        // drawn in its own turn.
        if (nMode != 0)
            m_pNext->Draw(context, m_pNext->GetFirstDisplayItem(), nFlags, nMode);
        return;
    }
    // Items keep the smaller value as their top: for fine positions that is
    // the lower end. A first member not laid out leaves this item's range.
    const CDisplayItem* pFirstItem = GetFirst()->GetFirstDisplayItem();
    if (pFirstItem == nullptr)
        pFirstItem = pItem;
    // The line runs from the first member's upper end to this item's lower end, possibly across
    // rows. The pushed colour must be popped again below.
    context.PushColor(nFlags | (m_pPrevious != nullptr ? DRAW_FLAG_CONTINUED : 0), -1, 0);
    context.DrawArpeggioLine(pItem->GetValue(), pFirstItem->GetRow(), pFirstItem->GetBottom(), pItem->GetRow(),
                             pItem->GetTop(), m_nKind == KIND_ARROW);
    context.PopColors(1);
}

BOOL CArpeggioChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr)
        return FALSE;
    // Deleting a neighbour can lead back here; a member already being deleted reports success and
    // records nothing more.
    if (m_bDeleting)
        return TRUE;
    m_bDeleting = true;
    pRecorder->BeginOperation(IDS_DELETE_ARPEGGIO);
    // Range and spread are recorded before the links are cut and the chunk is removed. Undo runs
    // backwards, so it re-creates the chunk and its links first and then gives back both values.
    pRecorder->RecordOperation(std::make_unique<COpArpeggioChangePitches>(this, ArpeggioRange{m_nTop, m_nBottom}));
    pRecorder->RecordOperation(std::make_unique<COpArpeggioProperty>(this, DEFAULT_SPREAD));
    // A neighbour that stays linked would delete this one again, without end.
    if (CArpeggioChunk* pPrevious = m_pPrevious) {
        Disconnect(pRecorder, pPrevious);
        // The neighbour is deleted only if the link is really gone. In a chain A-B-C, deleting B
        // cuts and deletes A, then cuts and deletes C, and B goes last.
        if (m_pPrevious != pPrevious)
            pPrevious->Delete(pRecorder);
    }
    if (CArpeggioChunk* pNext = m_pNext) {
        Disconnect(pRecorder, pNext);
        if (m_pNext != pNext)
            pNext->Delete(pRecorder);
    }
    // The flag is cleared while the chunk is still in place; after the deletion is recorded no
    // member is used again.
    m_bDeleting = false;
    pRecorder->RecordOperation(std::make_unique<COpArpeggioDel>(this));
    pRecorder->EndOperation();
    return TRUE;
}

BOOL CArpeggioChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // The lowest modifier bit accepts any tool. Otherwise the remove flag needs the arpeggio tool
    // or none, the properties flags take any tool, and insert together with select needs tool 0.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == TOOL_ARPEGGIO || nToolId == 0))
        return TRUE;
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

int CArpeggioChunk::GetToolId() const
{
    return TOOL_ARPEGGIO;
}

void CArpeggioChunk::PrepareReferenceLists()
{
    CChunk::PrepareReferenceLists();
    // Room for one event id and two link ids, previous then next; 0 stands for no id yet. Calling
    // this again wipes ids already stored.
    GetReferenceList(EVENT_ID_LIST).assign(1, 0);
    GetReferenceList(LINK_ID_LIST).assign(2, 0);
}

void CArpeggioChunk::SetPendingNeighbourId(Direction direction, int nId)
{
    // The lists are prepared only when too small, since preparing them would erase the other
    // neighbour's id if it was set before.
    if (GetReferenceLists().size() <= LINK_ID_LIST || GetReferenceList(LINK_ID_LIST).size() <= NEXT_ENTRY)
        PrepareReferenceLists();
    GetReferenceList(LINK_ID_LIST)[direction == Direction::Next ? NEXT_ENTRY : PREVIOUS_ENTRY] = nId;
}

void CArpeggioChunk::WriteBody(CZuzWriter& writer, BOOL)
{
    // Same order and widths as Read expects: three ids, the kind in one byte, the two range ends,
    // the spread in one byte.
    writer.WriteInt(ObjectIdOf(m_pVerticalEvent), 4);
    writer.WriteInt(ObjectIdOf(m_pPrevious), 4);
    writer.WriteInt(ObjectIdOf(m_pNext), 4);
    writer.WriteInt(m_nKind, 1);
    writer.WriteInt(m_nTop, 4);
    writer.WriteInt(m_nBottom, 4);
    writer.WriteInt(m_nSpread, 1);
}

void CArpeggioChunk::LayoutInRow(IDisplayItemPool& pool, int x, int nSpacing, std::vector<int>& rowItems)
{
    // The line clears the widest accidental column of the whole chain, so
    // that its members stand in one column.
    int nColumns = 0;
    ForEachInChain([&nColumns](const CArpeggioChunk& member) {
        if (member.m_pVerticalEvent != nullptr)
            nColumns = std::max(nColumns, member.m_pVerticalEvent->GetAccidentalSpace());
    });
    // With a spacing of 80 the width is 90. Without accidentals the shift is 90 * 2 / 4 = 45; with
    // two columns it is 90 * 4 / 4 = 90, so for x = 1000 the box runs from 820 to 910. Vertically
    // it reaches one position beyond each shown end, scaled to 1/256.
    const int nHead = nSpacing * 9 / 8;
    const int nShift = nHead * (2 + nColumns) / 4;
    rowItems.push_back(pool.NewItem(this, x - nHead - nShift, x - nShift, (GetShownBottom() - 1) << 8,
                                    (GetShownTop() + 1) << 8, x - nShift));
}

int CArpeggioChunk::GetShownTop() const
{
    if (m_nTop != NEW_TOP)
        return m_nTop;
    // NEW_TOP marks an end nobody has set, so it follows the highest head of the event; -1 means
    // that no head was found.
    int nTop = -1;
    ForEachHead(m_pVerticalEvent,
                [&nTop](const CNoteChunk* pHead) { nTop = std::max(nTop, pHead->GetPitchPosition()); });
    // Without heads an open end stops at the own staff's outer line.
    return nTop >= 0 ? nTop : MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 8);
}

int CArpeggioChunk::GetShownBottom() const
{
    if (m_nBottom != NEW_BOTTOM)
        return m_nBottom;
    // Here NEW_TOP serves as the starting value of the minimum and, if it is still there
    // afterwards, as the sign that the event has no heads.
    int nBottom = NEW_TOP;
    ForEachHead(m_pVerticalEvent,
                [&nBottom](const CNoteChunk* pHead) { nBottom = std::min(nBottom, pHead->GetPitchPosition()); });
    return nBottom != NEW_TOP ? nBottom : MakePitchPosition(STAFF_STEP_BOTTOM_LINE);
}

void CArpeggioChunk::Connect(COperationManager* pRecorder, CArpeggioChunk* pLower)
{
    if (pRecorder == nullptr || pLower == nullptr || pLower == this || m_pNext == pLower)
        return;
    // An arpeggio above this one in its chain would close the chain into a ring.
    for (CArpeggioChunk* p = m_pPrevious; p != nullptr && p != this; p = p->m_pPrevious) {
        if (p == pLower)
            return;
    }
    // The links the new one replaces are recorded apart, so that undo gives
    // both neighbours back.
    if (m_pNext != nullptr)
        Disconnect(pRecorder, m_pNext);
    // The lower member may hang under another arpeggio. That link is cut as well, so that the new
    // one joins two free ends.
    if (pLower->m_pPrevious != nullptr)
        pLower->Disconnect(pRecorder, pLower->m_pPrevious);
    pRecorder->RecordOperation(std::make_unique<COpArpeggioConnect>(this, pLower, TRUE));
}

void CArpeggioChunk::Disconnect(COperationManager* pRecorder, CArpeggioChunk* pOther)
{
    if (pRecorder == nullptr || pOther == nullptr)
        return;
    // The operation takes the upper member first, so the roles swap with the side pOther is on. An
    // arpeggio that is not a direct neighbour is ignored.
    if (pOther == m_pPrevious)
        pRecorder->RecordOperation(std::make_unique<COpArpeggioConnect>(pOther, this, FALSE));
    else if (pOther == m_pNext)
        pRecorder->RecordOperation(std::make_unique<COpArpeggioConnect>(this, pOther, FALSE));
}

void CArpeggioChunk::SetNext(CArpeggioChunk* pNext, BOOL bBothSides)
{
    if (pNext == m_pNext)
        return;
    // With bBothSides the old lower member loses its pointer back and the new one gains it;
    // without it only this side changes. A former upper member of pNext is not told, so that link
    // must be cut beforehand, as Connect does. Every member whose links change refreshes its MIDI
    // notes, because a linked end is no longer limited by the range.
    if (bBothSides && m_pNext != nullptr && m_pNext->m_pPrevious == this) {
        m_pNext->m_pPrevious = nullptr;
        m_pNext->RefreshMidi();
    }
    m_pNext = pNext;
    if (bBothSides && pNext != nullptr) {
        pNext->m_pPrevious = this;
        pNext->RefreshMidi();
    }
    RefreshMidi();
}

CArpeggioChunk* CArpeggioChunk::GetFirst()
{
    CArpeggioChunk* p = this;
    // The test against this stops a walk that comes round to its start.
    while (p->m_pPrevious != nullptr && p->m_pPrevious != this)
        p = p->m_pPrevious;
    return p;
}

CArpeggioChunk* CArpeggioChunk::GetLast()
{
    CArpeggioChunk* p = this;
    while (p->m_pNext != nullptr && p->m_pNext != this)
        p = p->m_pNext;
    return p;
}

void CArpeggioChunk::SetRange(int nTop, int nBottom)
{
    m_nTop = nTop;
    m_nBottom = nBottom;
    // The covered notes depend on the range, so they are collected again.
    RefreshMidi();
}

void CArpeggioChunk::ChangeRange(COperationManager* pRecorder, int nTop, int nBottom)
{
    // Without a recorder nothing changes; SetRange is the direct way.
    if (pRecorder != nullptr)
        pRecorder->RecordOperation(std::make_unique<COpArpeggioChangePitches>(this, ArpeggioRange{nTop, nBottom}));
}

void CArpeggioChunk::SetSpread(int nSpread)
{
    // The spread belongs to the chain as a whole, so every member stores the same byte, but only
    // the first member's MIDI partner is invalidated.
    ForEachInChain([nSpread](CArpeggioChunk& member) { member.m_nSpread = static_cast<BYTE>(nSpread); });
    GetFirst()->m_pMidi->InvalidateMeasures();
}

void CArpeggioChunk::ChangeSpread(COperationManager* pRecorder, int nSpread)
{
    if (pRecorder != nullptr)
        pRecorder->RecordOperation(std::make_unique<COpArpeggioProperty>(this, nSpread));
}

BOOL CArpeggioChunk::CanChainMoveTo(int nPosition, BOOL bUp, BOOL bDown)
{
    BOOL bAccepted = TRUE;
    const auto ask = [nPosition, &bAccepted](CArpeggioChunk& member) {
        if (member.m_pVerticalEvent != nullptr && !member.m_pVerticalEvent->CanMoveEventTo(nPosition, nullptr))
            bAccepted = FALSE;
    };
    // This member is asked too unless both directions are wanted; then only its neighbours are
    // asked. One refusal decides the answer, and members without an event do not object.
    if (!(bUp && bDown))
        ask(*this);
    ForEachNeighbour(bUp, bDown, ask);
    return bAccepted;
}

void CArpeggioChunk::MoveChainTo(COperationManager* pRecorder, int nPosition, BOOL bUp, BOOL bDown)
{
    const auto move = [pRecorder, nPosition](CArpeggioChunk& member) {
        if (member.m_pVerticalEvent != nullptr)
            member.m_pVerticalEvent->MoveWithVisitingEvents(pRecorder, nPosition);
    };
    // Unlike in CanChainMoveTo, this member always takes part, whatever the directions.
    move(*this);
    ForEachNeighbour(bUp, bDown, move);
}

void CArpeggioChunk::RefreshMidi()
{
    // The list is emptied and rebuilt from the event's present heads, so repeated calls add no
    // duplicates. The measures are invalidated last, when the new list is complete.
    m_pMidi->RemoveAllEvents();
    ForEachHead(m_pVerticalEvent, [this](const CNoteChunk* pHead) {
        if (Covers(pHead->GetPitchPosition()))
            m_pMidi->AddEvent(pHead->GetMidiNote());
    });
    m_pMidi->InvalidateMeasures();
}

BOOL CArpeggioChunk::Covers(int nPitchPosition) const
{
    // A linked end has no limit, because the line runs on to the neighbour. With bottom 30 and top
    // 40, a head at 45 is covered only if there is a member above, and one at 25 only if there is
    // a member below.
    return (nPitchPosition >= m_nBottom || m_pNext != nullptr) && (nPitchPosition <= m_nTop || m_pPrevious != nullptr);
}

CMidiArpeggio* CArpeggioChunk::GetMidiArpeggio() const
{
    return m_pMidi.get();
}

} // namespace tv
