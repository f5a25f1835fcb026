/*
 * Joins two note heads with a tie and draws it as one curve per staff row, even when it crosses
 * several measures. The tie data owns the link: SetNote and DetachNote keep its head pointers, the
 * heads' back links and the MIDI tie in step. RebuildViews makes the views between the heads, and
 * LayoutViews then works out length, insets and end heights. Each view's Draw adds up its
 * neighbours in the same row and computes the curve for that row afresh, taking only the end
 * heights and insets from the tie.
 */
#include "Score/TieChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tv {

namespace {

// 1 1/8 steps in 1/256 step: how far the ends keep from the heads.
constexpr int END_DISTANCE = 288;
// Insets are in line spacings: at a spacing of 10, the near one moves an end by 2 and the far one
// by 12.
constexpr double INSET_NEAR = 0.2;
constexpr double INSET_FAR = 1.2;

// The pending slot of a head's tie ids that names its tie in the role:
// a first head's outgoing tie, a second head's incoming one.
constexpr size_t INCOMING_TIE_SLOT = 0;
// Role 0 uses slot 1 and role 1 uses slot 0, because a tie goes out of its first head and comes
// into its second.
constexpr size_t OUTGOING_TIE_SLOT = 1;

} // namespace

CTieChunkData::CTieChunkData(int nId) : CTwoAnchorSpannerData(TAG, nId) {}

// Takes this tie out of its heads so that they keep no pointer to it. A link is cleared only if it
// still names this tie, since the head may have been given another one meanwhile.
CTieChunkData::~CTieChunkData()
{
    // One head may be both ends.
    for (CNoteChunk* pHead : {m_pSecond, m_pFirst}) {
        if (pHead == nullptr)
            continue;
        if (pHead->GetTie(CNoteChunk::TIE_INCOMING) == this)
            pHead->SetTieLink(nullptr, TRUE);
        if (pHead->GetTie(CNoteChunk::TIE_OUTGOING) == this)
            pHead->SetTieLink(nullptr, FALSE);
    }
    m_views.RemoveAll();
}

BOOL CTieChunkData::MarkFromSelection()
{
    // Cleared first, so that a mark from an earlier copy does not survive when only one head is
    // selected now. When both are, the heads are marked along with the tie.
    CScoreObject::SetCopyMark(FALSE);
    if (m_pFirst != nullptr && m_pSecond != nullptr && m_pFirst->IsSelected() && m_pSecond->IsSelected()) {
        m_pFirst->SetCopyMark(TRUE);
        m_pSecond->SetCopyMark(TRUE);
        CScoreObject::SetCopyMark(TRUE);
    }
    return IsCopyMarked();
}

void CTieChunkData::Read(CZuzReader& reader)
{
    CTwoAnchorSpannerData::Read(reader);
    // Any nonzero byte becomes 1, the same form SetProperty stores.
    m_bBelow = reader.ReadByte() != 0 ? 1 : 0;
}

void CTieChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pHead = TagCast<CNoteChunk>(pObject);
    if (pHead == nullptr) {
        CArcChunkData::LinkReference(pObject, load);
        return;
    }
    // The role found for the head is passed on to SetNote as its index, 0 for the first head and 1
    // for the second.
    LinkAnchorInRoles(pHead, CNoteChunk::LINK_ID_LIST, OUTGOING_TIE_SLOT, INCOMING_TIE_SLOT,
                      [this, pHead](int nRole) { SetNote(nRole, pHead); });
}

// A tie counts as empty as soon as one head is missing, not only when both are.
BOOL CTieChunkData::RemoveIfEmpty(COperationManager*, CScoreObjectList* pRemoved)
{
    if (m_pFirst != nullptr && m_pSecond != nullptr)
        return FALSE;
    Destroy(pRemoved);
    return TRUE;
}

BOOL CTieChunkData::IsHidden() const
{
    // A tie is also hidden while it lacks an end or when either head is hidden.
    return CArcChunkData::IsHidden() || m_pFirst == nullptr || m_pSecond == nullptr || m_pFirst->IsHidden()
           || m_pSecond->IsHidden();
}

void CTieChunkData::RebuildViews()
{
    if (RebuildViewsBetweenAnchors([this](int nId) { return std::make_unique<CTieChunk>(nId, this); }))
        LayoutViews();
}

void CTieChunkData::LayoutViews()
{
    // 0 stands for "not laid out" and stays if a view, a head or a stem is missing;
    // StoreLaidOutLength then leaves the points alone.
    m_nLaidOutLength = 0;
    if (m_views.Get().empty() || m_pFirst == nullptr || m_pSecond == nullptr || m_pFirst->GetStem() == nullptr
        || m_pSecond->GetStem() == nullptr)
        return;
    const int nTotal =
        LayOutViewRow(m_views.Get(), m_pFirst->GetStem()->GetLayoutX(), m_pSecond->GetStem()->GetLayoutX());
    // At least 1, because 0 would read as not laid out.
    m_nLaidOutLength = nTotal < 1 ? 1 : nTotal;
    // The two ends are mirrored: a displaced first head gets the near inset, a displaced second
    // head the far one.
    m_dStartInset = m_pFirst->IsDisplaced() ? INSET_NEAR : INSET_FAR;
    m_dEndInset = m_pSecond->IsDisplaced() ? INSET_FAR : INSET_NEAR;
    // The mean of both measures, so spacings of 8 and 12 give 10. GetHeightClass compares the
    // length with it.
    m_nLaidOutSpace = (MeasureOf(m_pFirst)->GetSpacingUnit() + MeasureOf(m_pSecond)->GetSpacingUnit()) / 2;
    PlaceEnds();
}

void CTieChunkData::PlaceEnds()
{
    if (m_pFirst == nullptr || m_pSecond == nullptr)
        return;
    // Moves both ends 288 units away from the heads, up or down by the side of the tie. Only y
    // changes; the x values are kept.
    const int nShift = m_bBelow ? -END_DISTANCE : END_DISTANCE;
    SetPoint(0, {GetPoint(0).x, m_pFirst->GetPitchPosition() * STAFF_POSITION_STEP_UNIT + nShift});
    SetPoint(3, {GetPoint(3).x, m_pSecond->GetPitchPosition() * STAFF_POSITION_STEP_UNIT + nShift});
}

void CTieChunkData::StoreLaidOutLength()
{
    if (m_nLaidOutLength == 0)
        return;
    const int nHeight = GetHeightClass(m_nLaidOutSpace, m_nLaidOutLength);
    const int nInset = GetControlInset(m_nLaidOutLength);
    // Points 1 and 2 hold the inset and the bow height as relative values, not positions. Draw
    // does not use them and works out its control points for each row.
    SetPoint(1, {nInset, nHeight});
    SetPoint(2, {nInset, nHeight});
    SetPoint(3, {m_nLaidOutLength, GetPoint(3).y});
}

void CTieChunkData::PostLoad()
{
    CTwoAnchorSpannerData::PostLoad();
    // Runs after the base step, and has an effect only if the views have been laid out by then.
    StoreLaidOutLength();
}

BOOL CTieChunkData::Delete(COperationManager* pRecorder, int)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_TIE);
    const BOOL bHistory = IsRecording(pRecorder);
    // The side is recorded at its present value and the tie is made visible, both before the heads
    // are detached.
    if (bHistory) {
        ChangeProperty(pRecorder, PROPERTY_BELOW, m_bBelow);
        SetHidden(pRecorder, FALSE);
    }
    RecordPoints(pRecorder);
    // The cast in the callback holds because the list contains nothing but the two heads.
    const BOOL bResult = DeleteAfterAnchors(pRecorder, {m_pSecond, m_pFirst},
                                            [this](CChunk* pHead) { DetachNote(static_cast<CNoteChunk*>(pHead)); });
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CTieChunkData::WriteBody(CZuzWriter& writer)
{
    CTwoAnchorSpannerData::WriteBody(writer);
    writer.WriteInt(m_bBelow, 1);
}

int CTieChunkData::GetProperty(int nIndex) const
{
    return nIndex == PROPERTY_BELOW ? m_bBelow : CArcChunkData::GetProperty(nIndex);
}

void CTieChunkData::SetProperty(int nIndex, int nValue)
{
    if (nIndex == PROPERTY_BELOW)
        m_bBelow = nValue != 0 ? 1 : 0;
    else
        CArcChunkData::SetProperty(nIndex, nValue);
}

int CTieChunkData::GetVoice() const
{
    // The voice is that of the first head, or -1 without one.
    return m_pFirst != nullptr ? m_pFirst->GetVoice() : -1;
}

CLongChunkData* CTieChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                         CPasteAssociationsMap* pPasteMap, int, int)
{
    // Tablature staves take no tie; PasteWithAnchors handles the rest from the two heads.
    if (pStaff == nullptr || pStaff->IsTablature())
        return nullptr;
    return PasteWithAnchors(pStaff, pRecorder, pPasteMap, m_pFirst, m_pSecond);
}

void CTieChunkData::AttachNote(CNoteChunk* pHead)
{
    // The order of calls decides the roles: the first head attached becomes the start and the next
    // one the end. If the start has been detached, the next head takes its place.
    SetNote(m_pFirst == nullptr ? 0 : 1, pHead);
}

void CTieChunkData::DetachNote(CNoteChunk* pHead)
{
    if (pHead == nullptr)
        return;
    // A head that is both ends loses one role per call, the first one before the second. The MIDI
    // tie is undone through the second head in either case, so it goes as soon as one end leaves.
    if (pHead == m_pFirst) {
        m_pFirst = nullptr;
        if (pHead->GetTie(CNoteChunk::TIE_OUTGOING) == this)
            pHead->SetTieLink(nullptr, FALSE);
        if (m_pSecond != nullptr)
            m_pSecond->UnlinkMidiTie();
    } else if (pHead == m_pSecond) {
        m_pSecond = nullptr;
        if (pHead->GetTie(CNoteChunk::TIE_INCOMING) == this)
            pHead->SetTieLink(nullptr, TRUE);
        pHead->UnlinkMidiTie();
    }
}

void CTieChunkData::SetNote(int nIndex, CNoteChunk* pHead)
{
    // Setting a head also sets its back link, outgoing for index 0 and incoming for index 1. A
    // null head only empties the slot.
    if (nIndex == 0) {
        m_pFirst = pHead;
        if (pHead != nullptr)
            pHead->SetTieLink(this, FALSE);
    } else if (nIndex == 1) {
        m_pSecond = pHead;
        if (pHead != nullptr)
            pHead->SetTieLink(this, TRUE);
    }
    // The MIDI tie needs both notes, so it is made by whichever call fills the second of the two
    // slots.
    if (m_pFirst != nullptr && m_pSecond != nullptr)
        m_pFirst->LinkMidiTie(m_pSecond);
}

// Searches a whole chain of ties. Direction 0 looks both ways from here, while the recursion keeps
// to -1 or 1 and so never turns back. With ties A-B, B-C and C-D, asking B-C for D fails on its
// own heads and on A-B, then succeeds on C-D.
BOOL CTieChunkData::ContainsNote(const CNoteChunk* pHead, int nDirection) const
{
    if (pHead == nullptr)
        return FALSE;
    if (pHead == m_pFirst || pHead == m_pSecond)
        return TRUE;
    if (nDirection <= 0 && m_pFirst != nullptr) {
        const CTieChunkData* pBefore = m_pFirst->GetTie(CNoteChunk::TIE_INCOMING);
        if (pBefore != nullptr && pBefore != this && pBefore->ContainsNote(pHead, -1))
            return TRUE;
    }
    if (nDirection >= 0 && m_pSecond != nullptr) {
        const CTieChunkData* pAfter = m_pSecond->GetTie(CNoteChunk::TIE_OUTGOING);
        if (pAfter != nullptr && pAfter != this && pAfter->ContainsNote(pHead, 1))
            return TRUE;
    }
    return FALSE;
}

BOOL CTieChunkData::IsSamePitch() const
{
    return m_pFirst != nullptr && m_pSecond != nullptr && m_pFirst->GetPitchPosition() == m_pSecond->GetPitchPosition();
}

// Longer ties bow higher, in steps relative to nSpace. With a space of 10, lengths below 10 give
// 48, 10 to 39 give 128, 40 to 80 give 256, 81 to 160 give 512 and longer ones 768. The test for
// 16 spaces must precede the one for 8, which would catch those lengths too.
int CTieChunkData::GetHeightClass(int nSpace, int nLength) const
{
    int nHeight = 256;
    if (nLength < nSpace)
        nHeight = 48;
    else if (nLength < 4 * nSpace)
        nHeight = 128;
    else if (nLength > 16 * nSpace)
        nHeight = 768;
    else if (nLength > 8 * nSpace)
        nHeight = 512;
    // A negative height bends the curve downwards.
    return m_bBelow ? -nHeight : nHeight;
}

// Adds up the widths of the views next to pView in one direction, without pView itself, and stops
// at the first one that has no item in pRow. With widths 30, 40 and 20 in a row, the middle view
// gets 30 before and 20 after. An unknown view gives 0.
int CTieChunkData::ComputeRowWidths(const CTieChunk* pView, const CLayoutStaffRow* pRow, Direction direction) const
{
    const CLongChunkViewList& views = m_views.Get();
    const auto it = std::find(views.begin(), views.end(), pView);
    if (it == views.end())
        return 0;
    int nWidth = 0;
    const std::ptrdiff_t nStep = StepOf(direction);
    for (std::ptrdiff_t i = (it - views.begin()) + nStep; i >= 0 && i < std::ssize(views); i += nStep) {
        const CLongChunk* pOther = views[static_cast<size_t>(i)];
        const CDisplayItem* pItem = pOther->FindDisplayItem(pRow);
        if (pItem == nullptr || pItem->GetRow() != pRow)
            break;
        nWidth += pOther->GetEndX() - pOther->GetBeginX();
    }
    return nWidth;
}

int CTieChunkData::ComputeRowWidthsBefore(const CTieChunk* pView, const CLayoutStaffRow* pRow) const
{
    return ComputeRowWidths(pView, pRow, Direction::Previous);
}

int CTieChunkData::ComputeRowWidthsAfter(const CTieChunk* pView, const CLayoutStaffRow* pRow) const
{
    return ComputeRowWidths(pView, pRow, Direction::Next);
}

CTieChunk* CTieChunkData::GetFirstViewUnchecked() const
{
    // The caller must know that there is a view, since front() of an empty list is undefined.
    return static_cast<CTieChunk*>(m_views.Get().front());
}

CTieChunk* CTieChunkData::GetLastViewUnchecked() const
{
    return static_cast<CTieChunk*>(m_views.Get().back());
}

void CTieChunkData::SetNoteRef(int nWhich, int nId)
{
    PendingList(HEAD_ID_LIST);
    std::vector<int>& ids = GetReferenceList(HEAD_ID_LIST);
    if (ids.size() < 2)
        ids.resize(2);
    // Swaps the index: nWhich 0 is stored in slot 1 and 1 in slot 0. Only the lowest bit counts,
    // so the index stays within the two slots ensured above.
    ids[static_cast<size_t>((nWhich ^ 1) & 1)] = nId;
}

CTieChunk::CTieChunk(int nId, CTieChunkData* pTie) : CArcChunk(nId, TAG, pTie) {}

CTieChunk::~CTieChunk()
{
    // The tie may already be gone; if not, its list must drop this view before the memory is
    // freed.
    if (CTieChunkData* pTie = GetTie())
        pTie->ForgetView(this);
}

void CTieChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CTieChunkData* pTie = GetTie();
    const CMeasure* pMeasure = GetMeasure();
    if (pItem == nullptr || pTie == nullptr || pMeasure == nullptr)
        return;
    const CLayoutStaffRow* pRow = pItem->GetRow();
    // Negative widths are the mark LayoutInRow leaves. They are computed at the first drawing and
    // kept in the item, so later drawings skip the search.
    if (pItem->GetRowWidthBefore() < 0 || pItem->GetRowWidthAfter() < 0)
        pItem->SetRowWidths(pTie->ComputeRowWidthsBefore(this, pRow), pTie->ComputeRowWidthsAfter(this, pRow));
    // The curve spans the tie's views in this row, in the row's coordinates.
    const int x0 = pItem->GetLeft();
    const int x1 = pItem->GetRight();
    const int g = context.GetItemLineSpacing(*pItem);
    int nBefore = pItem->GetRowWidthBefore();
    const int nAfter = pItem->GetRowWidthAfter();
    // Coming from an earlier row it starts half a space before the
    // measure's box; running on into the next row it ends at the row's end.
    const BOOL bContinues = nBefore == 0 && x0 == 0;
    // With a spacing of 10 and a layout left of 20 this is 5 - 20 = -15, so the curve starts at x
    // = 15, which is 5 before the box.
    if (bContinues)
        nBefore = pMeasure->GetSpacingUnit() / 2 - pMeasure->GetLayoutLeft();
    const BOOL bEnds = nAfter == 0 && pRow != nullptr && x1 == pRow->GetWidth();
    // Covers the neighbouring views too, 30 + 40 + 20 = 90 for a middle view of 40, so height and
    // inset suit the curve in the row and not just this piece.
    const int nLength = nBefore + (x1 - x0) + nAfter;
    const int nInset = CTieChunkData::GetControlInset(nLength);
    const int h = pTie->GetHeightClass(g, nLength);
    std::array<POINT, CArcChunkData::POINT_COUNT> p{};
    // The inset keeps the curve clear of the head, so it is left out where the tie comes from an
    // earlier row. The other end does the same at the row's end.
    p[0] = {x0 - nBefore + (bContinues ? 0 : static_cast<int>(g * pTie->GetStartInset())), pTie->GetPoint(0).y};
    p[3] = {x1 + nAfter - (bEnds ? 0 : static_cast<int>(g * pTie->GetEndInset())), pTie->GetPoint(3).y};
    p[1] = {p[0].x + nInset, p[0].y + h};
    p[2] = {p[3].x - nInset, p[3].y + h};
    // On a short curve the control points would cross; both then move to their middle, so 60 and
    // 50 become 55.
    if (p[2].x < p[1].x)
        p[1].x = p[2].x = (p[1].x + p[2].x) / 2;
    context.PushColor(nFlags, GetVoice(), 0);
    // The points describe the row's curve, while x0 and x1 give the range of this view.
    context.DrawSlur(p, x0, x1);
    context.PopColors(1);
}

int CTieChunk::GetToolId() const
{
    return 0;
}

void CTieChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    AddArcItem(pool, nXOffset + GetBeginX(), nXOffset + GetEndX(), nXOffset + GetBeginX(), rowItems);
    // The neighbours may have no items in the row yet, so the widths are only marked as unknown
    // here and left to Draw.
    if (CDisplayItem* pItem = pool.GetItem(rowItems.back()))
        pItem->SetRowWidths(-1, -1);
}

} // namespace tv
