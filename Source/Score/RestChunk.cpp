/*
 * Places, draws, edits and stores a rest, which sits in a voice slot of a vertical event and adds
 * one value to those of a duration chunk: its staff position. A table of glyph boxes by note value
 * is laid around that position, and the display item, the place of a fermata and the distance of
 * the dots follow from the box. Edits are passed a recorder; deletion first records the values
 * back to their defaults, so that undo can bring them back once the rest exists again. Copying
 * makes a new rest through the same insertion as any other and then carries the values over one by
 * one.
 */
#include "Score/RestChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Resources/ResourceIds.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/ToolFlags.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {


// A tablature rest is hit over the staff and this many steps below it.
constexpr int TABLATURE_REST_STEPS = 5;
// A fermata starts this many steps above the rest's top or below its
// bottom.
constexpr int REST_FERMATA_ABOVE = 2;
constexpr int REST_FERMATA_BELOW = 4;

// The glyph's box around position p. For note value 4 the top is (p + 3) x 256 and the bottom p x
// 256 - 512, so the box is five steps tall, and 4 quarters make it one head wide.
struct RestGlyph {
    int nStepsAbove;  // top = (p + steps) x 256
    int nBelow;       // bottom = p x 256 - below
    int nWidth;       // quarters of a head width
};

// Note values 1 .. 9.
constexpr std::array<RestGlyph, 9> GLYPHS = {{
    {2, 512, 6},
    {2, 0, 8},
    {2, 0, 8},
    {3, 512, 4},
    {2, 512, 4},
    {2, 768, 4},
    {4, 768, 6},
    {4, 768, 6},
    {4, 1280, 6},
}};
// The box for a note value outside 1 .. 9, so that layout still gets a box with some height and
// width.
constexpr RestGlyph OTHER_GLYPH = {2, 512, 2};

// The table starts at value 1, so the value less one is the index: 1 reads entry 0 and 9 reads
// entry 8. The range test has to come first, as std::array does not check its index.
const RestGlyph& GlyphOf(int nNoteValue)
{
    if (nNoteValue < CDurationChunk::MIN_NOTE_VALUE || nNoteValue > CDurationChunk::MAX_NOTE_VALUE)
        return OTHER_GLYPH;
    return GLYPHS[static_cast<size_t>(nNoteValue - CDurationChunk::MIN_NOTE_VALUE)];
}

} // namespace

CRestChunk::CRestChunk(int nId, int nNoteValue, int nDots) : CDurationChunk(TAG, nId, nNoteValue, nDots) {}

void CRestChunk::Read(CZuzReader& reader)
{
    CDurationChunk::Read(reader);
    // The position follows the fields of the duration chunk, in the order WriteBody puts them;
    // another order would misread the record.
    m_nPosition = reader.ReadInt();
}

void CRestChunk::MoveToX(const IHotSpot& hotSpot, int, int nValue, COperationManager* pRecorder)
{
    // The handle's y is in 1/256 step, the scale AddHotSpots multiplies by. A y of 1000 gives
    // position 3, since the division drops the fraction.
    if (hotSpot.GetSubKind() == HOT_SPOT_REST_POSITION)
        ChangePosition(pRecorder, nValue / 256);
}

void CRestChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    // A tablature staff is one under a tablature clef.
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const CClefChunk* pClef = pEvent != nullptr ? pEvent->GetClef() : nullptr;
    // Without a clef the staff counts as an ordinary one and gets the handle.
    if (pCell == nullptr || (pClef != nullptr && pClef->GetKind() == CClefChunk::kindTablature))
        return;
    rowSlots.push_back(
        pool.NewHotSpot(this, pCell->GetX(), m_nPosition * 256, HOT_SPOT_KIND_HANDLE, HOT_SPOT_REST_POSITION));
}

void CRestChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // The anchor AddHitAreas put into the item: the glyph's left edge on a staff, the middle of
    // the column on a tablature staff.
    const int x = pItem->GetValue();
    const int s = context.GetItemLineSpacing(*pItem);
    const int nCode = GetNoteValue();
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const CClefChunk* pClef = pEvent != nullptr ? pEvent->GetClef() : nullptr;
    if (pClef != nullptr && pClef->GetKind() == CClefChunk::kindTablature) {
        // Under a tablature clef the rest shows only with the rhythm. The return stands before
        // PushColor, so that pushes and pops stay paired.
        if (!context.GetTablatureRhythmFlags(nFlags))
            return;
        context.PushColor(nFlags, GetVoiceSlot(), 0);
        context.DrawTabRestSymbol(x, nCode, GetDots(), GetVoiceNumber() == 0);
        context.PopColors(1);
        return;
    }
    context.PushColor(nFlags, GetVoiceSlot(), 0);
    context.DrawRestSymbol(x, nCode, m_nPosition);
    // With a spacing of 16 the head column is 18. A quarter rest is 4 quarters wide and ends at x
    // + 18, and two quarters of a spacing more put the dot at x + 26. The dot stands one step
    // above the position, off the middle line by default, and four steps above for values 7 and
    // up.
    if (GetDots() > 0) {
        // The dot stands off the rest's right edge by quarters of a spacing.
        const int nQuarters = nCode <= 3 ? 3 : nCode == 7 ? 0 : nCode >= 8 ? 1 : 2;
        const int nRight = x + GetRightExtent() * (s * 9 / 8) / 4;
        const int nStep = m_nPosition + 1 + (nCode >= 7 ? 3 : 0);
        context.DrawAugmentationDots(nRight + s * nQuarters / 4, GetDots(), 1, &nStep);
    }
    // For a quarter rest at p the two candidate places are p + 3 + 2 = p + 5 above and p - 2 - 4 =
    // p - 6 below.
    if (GetFermata() != 0) {
        // Clear of the rest's box, as over a chord, and over the middle of
        // its symbol.
        const int xMiddle = x + context.GetRestSymbolWidth(nCode) / 2;
        context.DrawArticulations(xMiddle, GetTopY() / 256 + REST_FERMATA_ABOVE,
                                  GetBottomY() / 256 - REST_FERMATA_BELOW, nullptr, GetFermata());
    }
    context.PopColors(1);
}

void CRestChunk::AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems)
{
    const CMeasure* pMeasure = GetMeasure();
    const int nColumn = nHeadWidth * 9 / 8;
    int nLeft = x + GetLayoutX();
    if (pMeasure != nullptr && pMeasure->IsTablature()) {
        // The first voice's item is lifted by the same five steps the box reaches below the staff,
        // so its lower edge lies on the staff's bottom step.
        const int nRaise = GetVoiceSlot() == 0 ? TABLATURE_REST_STEPS * STAFF_POSITION_STEP_UNIT : 0;
        const int nHalf = nHeadWidth * 9 / 16;
        rowItems.push_back(pool.NewItem(
            this, nLeft - nHalf, nLeft + nHalf,
            MakeStaffPosition(pMeasure->GetBottomStep() - TABLATURE_REST_STEPS, 0) + nRaise,
            MakeStaffPosition(pMeasure->GetTopStep(), 0) + nRaise, nLeft));
        return;
    }
    // Never left of where the measure's notes begin: the signs stand there.
    if (IsCentredOnEvent())
        nLeft = std::max(nLeft - nColumn, x + (pMeasure != nullptr ? pMeasure->GetLayoutLeft() : 0));
    // Measured from the shifted left edge, so a centred whole rest keeps its width: a head width
    // of 16 gives a column of 18, and 8 quarters of it make 36.
    const int nRight = nLeft + nColumn * GetRightExtent() / 4;
    rowItems.push_back(pool.NewItem(this, nLeft, nRight, GetBottomY(), GetTopY(), nLeft));
}

BOOL CRestChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr) {
        DetachFromVerticalEvent(TRUE);
        return TRUE;
    }
    pRecorder->BeginOperation(IDS_DELETE_REST);
    BOOL bDeleted = TRUE;
    if (IsRecording(pRecorder)) {
        // The deletion operation is made from the rest alone, and a rest is re-created from slot,
        // id and note value. Setting the other values to their defaults first puts them into the
        // same step; undo runs backwards, so it re-creates the rest and then restores them.
        SetDots(pRecorder, 0, FALSE);
        SetVoiceNumber(pRecorder, 0);
        ChangeFermata(pRecorder, 0);
        ChangeParam(pRecorder, paramFermataTempo, CDurationChunk::DEFAULT_FERMATA_TEMPO);
        ChangeHidden(pRecorder, FALSE);
        ChangePosition(pRecorder, DEFAULT_POSITION);
        pRecorder->RecordOperation(std::make_unique<COpDurationChunkImageRegion>(this, tagImageRegion()));
        // Leaving the beam first lets undo bring the membership back.
        if (GetBeam() != nullptr)
            GetBeam()->DeassociateStem(pRecorder, this);
        // Recorded last, since the operations before it still need the rest in its event.
        bDeleted = pRecorder->RecordOperation(std::make_unique<COpStemDel>(this));
    } else {
        DetachFromVerticalEvent(TRUE);
    }
    pRecorder->EndOperation();
    return bDeleted;
}

BOOL CRestChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // With the lowest modifier bit set the rest takes whichever tool is held.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    const BOOL bRestTool = nToolId >= TOOL_REST_BREVE && nToolId <= TOOL_REST_128TH;
    const BOOL bDotTool = nToolId == TOOL_DOT || nToolId == TOOL_DOUBLE_DOT;
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0) {
        // A rest tool of the rest's own value changes nothing.
        if (bRestTool && nToolId - TOOL_REST_BREVE + MIN_NOTE_VALUE != GetNoteValue())
            return TRUE;
        if (bDotTool && GetDots() < MAX_DOTS)
            return TRUE;
        if (nToolId == TOOL_FERMATA || (nToolId >= TOOL_DUPLET && nToolId <= TOOL_CUSTOM_RHYTHMIC_GROUP)
            || nToolId == TOOL_SEPTUPLET)
            return TRUE;
    }
    // Insert and remove are tested one after the other, so with both flags set a tool passes when
    // either of them takes it.
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0) {
        if (nToolId == 0 || bRestTool)
            return TRUE;
        if (bDotTool && GetDots() > 0)
            return TRUE;
        if (nToolId == TOOL_FERMATA && GetFermata() != 0)
            return TRUE;
    }
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_VOICE | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    return (dwToolFlags & (TOOL_FLAG_INSERT | TOOL_FLAG_SELECT)) == (TOOL_FLAG_INSERT | TOOL_FLAG_SELECT) && nToolId == 0;
}

int CRestChunk::GetToolId() const
{
    const int nNoteValue = GetNoteValue();
    if (nNoteValue < MIN_NOTE_VALUE || nNoteValue > MAX_NOTE_VALUE)
        return TOOL_NOTE_QUARTER;
    // The inverse of the mapping in AcceptsTool: note value 1 gives the breve tool, 4 the one
    // three further on.
    return TOOL_REST_BREVE + nNoteValue - MIN_NOTE_VALUE;
}

void CRestChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CDurationChunk::WriteBody(writer, bCopy);
    writer.WriteValue(&m_nPosition, 4);
}

int CRestChunk::GetAccidentalSpace() const
{
    return 0;
}

BOOL CRestChunk::HasHeads() const
{
    return FALSE;
}

CDurationChunk* CRestChunk::Insert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                   int nNoteValue)
{
    if (pRecorder == nullptr || pEvent == nullptr)
        return nullptr;
    // The id is drawn before the rest exists, so that the operation can make it again under the
    // same id and both paths can find it below.
    const int nId = pRecorder->NextObjectId();
    if (IsRecording(pRecorder)) {
        pRecorder->RecordOperation(std::make_unique<COpStemIns>(pEvent, TAG, nSlot, nId, nNoteValue));
    } else {
        auto pRest = std::make_unique<CRestChunk>(nId, nNoteValue);
        pRest->SetVoiceSlot(nSlot);
        // An event that accepts the rest owns it from here, hence the release. If it refuses, the
        // unique_ptr destroys the rest and the lookup below finds nothing.
        if (pRest->AttachToVerticalEvent(pEvent))
            pRest.release();
    }
    return TagCast<CDurationChunk>(pEvent->FindChildById(nId));
}

void CRestChunk::CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                                     CPasteAssociationsMap* pPasteMap, const CPasteOptions*)
{
    auto* pCopy = TagCast<CRestChunk>(Insert(pRecorder, pEvent, nSlot, GetNoteValue()));
    if (pCopy == nullptr)
        return;
    // Associated under the source's id, so that what is pasted later can find the copy.
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pCopy);
    pCopy->SetDots(pRecorder, GetDots(), FALSE);
    pCopy->SetVoiceNumber(pRecorder, GetVoiceNumber());
    pCopy->ChangeFermata(pRecorder, GetFermata());
    pCopy->ChangeParam(pRecorder, paramFermataTempo, GetFermataTempo());
    pCopy->ChangePosition(pRecorder, m_nPosition);
    PassHiddenTo(pRecorder, pCopy);
}

void CRestChunk::SetPosition(int nPosition)
{
    // The voice layout that follows the position is not modelled yet.
    m_nPosition = nPosition;
}

void CRestChunk::ChangePosition(COperationManager* pRecorder, int nPosition)
{
    COpRestBasePitch::Change(pRecorder, this, nPosition);
}

void CRestChunk::MoveBy(COperationManager* pRecorder, int nSteps, int)
{
    ChangePosition(pRecorder, m_nPosition + nSteps);
}

int CRestChunk::GetTopY() const
{
    return (m_nPosition + GlyphOf(GetNoteValue()).nStepsAbove) * 256;
}

int CRestChunk::GetBottomY() const
{
    return m_nPosition * 256 - GlyphOf(GetNoteValue()).nBelow;
}

int CRestChunk::GetRightExtent() const
{
    return GlyphOf(GetNoteValue()).nWidth;
}

BOOL CRestChunk::IsCentredOnEvent() const
{
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const CMeasure* pMeasure = GetMeasure();
    // CountVoices must give exactly one, so a second voice in the event puts the whole rest back
    // at the event's x.
    return GetNoteValue() == CDurationChunk::NOTE_VALUE_WHOLE && pEvent != nullptr && pEvent->CountVoices(FALSE) == 1
           && (pMeasure == nullptr || !pMeasure->IsTablature());
}

BOOL CRestChunk::IsLongRest() const
{
    // The codes grow as the values get shorter, so 1, 2 and 3 (breve, whole and half) pass and a
    // quarter, 4, does not.
    return GetNoteValue() <= CDurationChunk::NOTE_VALUE_HALF;
}

} // namespace tv
