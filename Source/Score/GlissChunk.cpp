/*
 * Connects two note heads with a glissando, both as a drawn line and as a MIDI object.
 * CGlissChunkData owns the MIDI glissando and refers to the two heads, which link back to it;
 * SetHead and RemoveHead change both sides together. RebuildViews creates the CGlissChunk views
 * between the heads, then LayoutViews works out the length and insets. Each view draws its part of
 * the line from those shared values.
 */
#include "Score/GlissChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiGlissando.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Undo/OperationManager.h"

namespace tv {

namespace {

// The hit band of every glissando view.
constexpr int GLISS_HIT_BOTTOM = 0x801000;
constexpr int GLISS_HIT_TOP = 0x801100;

// The pending slot of a head's link ids that names its glissando in the
// role: a first head's outgoing one, a second head's incoming one.
constexpr size_t INCOMING_SLOT = 2;
constexpr size_t OUTGOING_SLOT = 3;

// One step below the head's line or space, as a fine position.
int LinePosition(const CNoteChunk* pHead)
{
    return pHead->GetPitchPosition() * STAFF_POSITION_STEP_UNIT - STAFF_POSITION_STEP_UNIT;
}

} // namespace

CGlissChunkData::CGlissChunkData(int nId)
    : CTwoAnchorSpannerData(TAG, nId), m_pMidiGlissando(std::make_unique<CMidiGlissando>(-1))
{
    SyncWith(m_pMidiGlissando.get());
}

CGlissChunkData::~CGlissChunkData()
{
    // RemoveHead still uses the MIDI glissando, so the heads are released here, before the members
    // are destroyed. It also clears their links, which would otherwise point to a destroyed
    // object.
    RemoveHead(m_pSecond);
    RemoveHead(m_pFirst);
    m_views.RemoveAll();
}

BOOL CGlissChunkData::MarkFromSelection()
{
    CScoreObject::SetCopyMark(FALSE);
    // Only the first head decides: selecting just the second marks nothing, while selecting the
    // first marks both heads and the glissando.
    if (m_pFirst != nullptr && m_pFirst->IsSelected()) {
        m_pFirst->SetCopyMark(TRUE);
        if (m_pSecond != nullptr)
            m_pSecond->SetCopyMark(TRUE);
        CScoreObject::SetCopyMark(TRUE);
    }
    return IsCopyMarked();
}

void CGlissChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pHead = TagCast<CNoteChunk>(pObject);
    if (pHead == nullptr) {
        CLongChunkData::LinkReference(pObject, load);
        return;
    }
    LinkAnchorInRoles(pHead, CNoteChunk::LINK_ID_LIST, OUTGOING_SLOT, INCOMING_SLOT,
                      [this, pHead](int nRole) { SetHead(nRole, pHead); });
}

void CGlissChunkData::RebuildViews()
{
    if (RebuildViewsBetweenAnchors([this](int nId) { return std::make_unique<CGlissChunk>(nId, this); }))
        LayoutViews();
}

void CGlissChunkData::LayoutViews()
{
    // Without views, or with a head outside a measure, the previous length and insets stay as they
    // were.
    if (m_views.Get().empty() || MeasureOf(m_pFirst) == nullptr || MeasureOf(m_pSecond) == nullptr)
        return;
    const int nTotal =
        LayOutViewRow(m_views.Get(), m_pFirst->GetStem()->GetLayoutX(), m_pSecond->GetStem()->GetLayoutX());
    // The length never falls below 1: totals of 0 and 1 both give 1, and 2 stays 2.
    m_nLength = nTotal < 2 ? 1 : nTotal;
    // The two ends mirror each other: displacement selects the near inset at the first head but
    // the far one at the second.
    m_dStartInset = m_pFirst->IsDisplaced() ? INSET_NEAR : INSET_FAR;
    m_dEndInset = m_pSecond->IsDisplaced() ? INSET_FAR : INSET_NEAR;
}

BOOL CGlissChunkData::Delete(COperationManager* pRecorder, int)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_GLISSANDO);
    const BOOL bResult = DeleteAfterAnchors(pRecorder, {m_pSecond, m_pFirst},
                                            [this](CChunk* pHead) { RemoveHead(static_cast<CNoteChunk*>(pHead)); });
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

CLongChunkData* CGlissChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                           CPasteAssociationsMap* pPasteMap, int, int)
{
    return PasteWithAnchors(pStaff, pRecorder, pPasteMap, m_pFirst, m_pSecond);
}

void CGlissChunkData::RebuildMidiPartner()
{
    // Emptied first, so that a head already entered is not added a second time.
    m_pMidiGlissando->RemoveAllEvents();
    for (const CNoteChunk* pHead : {m_pFirst, m_pSecond}) {
        if (pHead != nullptr)
            m_pMidiGlissando->AddEvent(pHead->GetMidiNote());
    }
    m_pMidiGlissando->InvalidateMeasures();
}

void CGlissChunkData::AddHead(CNoteChunk* pHead)
{
    // The first role is filled whenever it is empty, even if a second head is already set.
    if (pHead != nullptr)
        SetHead(m_pFirst == nullptr ? 0 : 1, pHead);
}

void CGlissChunkData::RemoveHead(CNoteChunk* pHead)
{
    if (pHead == nullptr)
        return;
    m_pMidiGlissando->RemoveEvent(pHead->GetMidiNote());
    if (pHead == m_pFirst) {
        m_pFirst = nullptr;
        // The link is cleared only while it still names this glissando, so a head since linked to
        // another one keeps that link.
        if (pHead->GetGlissando(FALSE) == this)
            pHead->SetGlissandoLink(nullptr, FALSE);
    } else if (pHead == m_pSecond) {
        m_pSecond = nullptr;
        if (pHead->GetGlissando(TRUE) == this)
            pHead->SetGlissandoLink(nullptr, TRUE);
    }
}

CMidiGlissando* CGlissChunkData::GetMidiPartner() const
{
    return m_pMidiGlissando.get();
}

void CGlissChunkData::SetHead(int nIndex, CNoteChunk* pHead)
{
    m_pMidiGlissando->AddEvent(pHead->GetMidiNote());
    if (nIndex == 0) {
        m_pFirst = pHead;
        // FALSE is the head's outgoing link and TRUE its incoming one, so one head can end a
        // glissando and start the next.
        pHead->SetGlissandoLink(this, FALSE);
    } else {
        m_pSecond = pHead;
        pHead->SetGlissandoLink(this, TRUE);
    }
}

// Views.

CGlissChunk::CGlissChunk(int nId, CGlissChunkData* pGlissando) : CLongChunk(nId, TAG, pGlissando) {}

CGlissChunk::~CGlissChunk()
{
    // The data must drop its reference to a view that is going away; a view without data has
    // nothing to tell.
    if (CGlissChunkData* pGlissando = GetGlissando())
        pGlissando->ForgetView(this);
}

void CGlissChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int, int)
{
    const CGlissChunkData* pGlissando = GetGlissando();
    if (pItem == nullptr || pGlissando == nullptr || !pGlissando->IsComplete())
        return;
    const double s = context.GetItemLineSpacing(*pItem);
    // The item stands at the view's begin x; the line is drawn in the
    // measure's coordinates, where it may start before this view.
    context.PushXOrigin();
    // With the item at 500 and a begin x of 120 the origin moves by 380, so measure coordinate 120
    // lands on 500.
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    // With a spacing of 10, a start inset of 1.5, a begin x of 120 and 200 before this view, x1 is
    // 15 + 120 - 200 = -65, left of the view.
    const int x1 = static_cast<int>(s * pGlissando->GetStartInset()) + GetBeginX() - GetWidthBefore();
    const int x2 = GetWidthAfter() + GetEndX() - static_cast<int>(s * pGlissando->GetEndInset());
    context.DrawGlissando(x1, LinePosition(pGlissando->GetFirstHead()), x2, LinePosition(pGlissando->GetSecondHead()),
                          GetBeginX(), GetEndX());
    context.PopXOrigin();
}

int CGlissChunk::GetToolId() const
{
    return 0;
}

void CGlissChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX(), GLISS_HIT_BOTTOM, GLISS_HIT_TOP,
                                    nXOffset + GetBeginX()));
}

} // namespace tv
