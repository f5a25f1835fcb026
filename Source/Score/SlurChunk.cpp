/*
 * Keeps, edits, lays out and draws slurs. The data object holds four curve points, a voice, an
 * extend duration, the stems between its two markers and a MIDI slur that it owns; its views draw
 * the curve and offer handles on it. RebuildAnchors collects the stems again and may move the end
 * marker, so layout has to follow it. Edits made with a recorder go through operations so that
 * they can be undone, and handle drags come back through MoveToX to the points or the markers.
 */
#include "Score/SlurChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSlur.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// Application setting: the extend duration of new slurs.
constexpr UINT SETTING_SLUR_EXTEND_DURATION = 1027;
// Two steps above the top line of a five-line staff, on the own staff.
constexpr int DEFAULT_END_HEIGHT = 0x8800A00;
// Control points are offsets from their own end, not places. ComputeCurve adds x at the start and
// subtracts it at the end, so equal values give a symmetrical curve.
constexpr tagArcPoint DEFAULT_CONTROL_POINT = {600, 375};
// One step in 1/256 step: the least distance of a dragged control point
// from its end.
constexpr int ONE_STEP = STAFF_POSITION_STEP_UNIT;

// Each object on the way is tested before the next is asked for, and the built-in default serves
// when the settings, the visible set or the item is absent.
int ReadExtendDurationSetting()
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings == nullptr || pSettings->GetVisibleSet() == nullptr
        || pSettings->GetVisibleSet()->FindItem(SETTING_SLUR_EXTEND_DURATION) == nullptr)
        return CSlurChunkData::DEFAULT_EXTEND_DURATION;
    return static_cast<int>(pSettings->GetVisibleDword(SETTING_SLUR_EXTEND_DURATION));
}

} // namespace

CSlurChunkData::CSlurChunkData(int nId)
    : CVoicedSpannerData(TAG, nId), m_pMidiSlur(std::make_unique<CMidiSlur>(-1)),
      m_nExtendDuration(ReadExtendDurationSetting())
{
    // Only the heights of the ends are set; their x values stay as the base class made them.
    SetPoint(0, {GetPoint(0).x, DEFAULT_END_HEIGHT});
    SetPoint(1, DEFAULT_CONTROL_POINT);
    SetPoint(2, DEFAULT_CONTROL_POINT);
    SetPoint(3, {GetPoint(3).x, DEFAULT_END_HEIGHT});
    // The link owns neither side, while this object owns the MIDI slur through m_pMidiSlur.
    SyncWith(m_pMidiSlur.get());
}

CSlurChunkData::~CSlurChunkData()
{
    // The stems must let go of this slur while its anchor list and MIDI slur still exist, because
    // RemoveStem uses both.
    DetachAllStems();
    m_views.RemoveAll();
}

void CSlurChunkData::Read(CZuzReader& reader)
{
    CArcChunkData::Read(reader);
    // These three bytes follow the arc's own data in the order WriteBody writes them.
    m_nVoice = reader.ReadSignedByte();
    m_nExtendDuration = reader.ReadByte();
    m_nSpareFlag = reader.ReadByte() != 0 ? 1 : 0;
    // Points 0 and 3 hold staff heights and need the staff reference. Points 1 and 2 hold offsets
    // from them and must be left alone.
    for (int i : {0, 3})
        SetPoint(i, {GetPoint(i).x, CompleteStaffReference(GetPoint(i).y)});
}

void CSlurChunkData::RebuildViews()
{
    // The order matters: finding the anchors can move the end marker, and the layout measures
    // between the markers.
    m_views.RebuildBetweenMarkers(*this, [this](int nId) { return std::make_unique<CSlurChunk>(nId, this); });
    RebuildAnchors();
    LayoutViews();
}

void CSlurChunkData::LayoutViews()
{
    const int nTotal = m_views.LayoutBetweenMarkers(*this);
    // A length of 0 means not laid out, so a complete slur with views gets at least 1, even when
    // its layout adds up to nothing.
    m_nLaidOutLength = !m_views.Get().empty() && IsComplete() ? std::max(nTotal, 1) : 0;
}

void CSlurChunkData::StoreLaidOutLength()
{
    // The x of point 3 holds the slur's length. Without a valid layout the stored length is kept.
    if (m_nLaidOutLength > 0)
        SetPoint(3, {m_nLaidOutLength, GetPoint(3).y});
}

void CSlurChunkData::PostLoad()
{
    CVoicedSpannerData::PostLoad();
    StoreLaidOutLength();
}

BOOL CSlurChunkData::IsComplete() const
{
    return GetBeginMarker() != nullptr && GetEndMarker() != nullptr;
}

BOOL CSlurChunkData::Delete(COperationManager* pRecorder, int)
{
    // Re-creation gives the defaults: shape and extend duration go into
    // the step first; the shared deletion adds voice and visibility.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_LEGATO);
    if (IsRecording(pRecorder)) {
        // The points are recorded before the deletion, inside the operation begun above, so that
        // one undo brings back both the slur and its shape.
        RecordPoints(pRecorder);
        ChangeExtension(pRecorder, GetExtendDuration(), !IsExtendDurationOff());
    }
    const BOOL bResult = DeleteWithMarkers(pRecorder, IDS_DELETE_LEGATO);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    // The result is returned only after the operation is closed, so a deletion that fails does not
    // leave it open.
    return bResult;
}

void CSlurChunkData::WriteBody(CZuzWriter& writer)
{
    CArcChunkData::WriteBody(writer);
    writer.WriteInt(m_nVoice, 1);
    writer.WriteInt(m_nExtendDuration, 1);
    writer.WriteInt(m_nSpareFlag, 1);
}

int CSlurChunkData::GetBeginOverhang(int nLineSpacing) const
{
    // The value is negative: a line spacing of 16 gives -9. LayoutInRow subtracts it, which moves
    // the left edge 9 to the right of the marker.
    return -(9 * nLineSpacing / 16);
}

int CSlurChunkData::GetEndOverhang(int nLineSpacing) const
{
    // The integer steps run from left to right: for 16 it is 144 / 8 = 18, then 54 / 4 = 13.
    // Regrouping them could change the rounding.
    return 9 * nLineSpacing / 8 * 3 / 4;
}

CLongChunkData* CSlurChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                          CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    if (pStaff == nullptr || pStaff->IsTablature())
        return nullptr;
    auto* pCopy = TagCast<CSlurChunkData>(PasteWithMarkers(pStaff, pRecorder, pPasteMap, nOffset));
    if (pCopy == nullptr)
        return nullptr;
    // The copy needs its own stems now, because the height shift compares its first note head with
    // that of the source.
    pCopy->RebuildAnchors();
    const CNoteChunk* pHead = m_anchors.empty() ? nullptr : m_anchors.front()->GetFirstHead();
    const CNoteChunk* pPastedHead = pCopy->m_anchors.empty() ? nullptr : pCopy->m_anchors.front()->GetFirstHead();
    if (pHead != nullptr && pPastedHead != nullptr) {
        // Steps become 1/256 steps through the shift by 8, so a copy whose first head lies three
        // steps higher moves up by 768. If either slur has no first head, the ends stay as pasted.
        const int nShift =
            (GetPitchStep(pPastedHead->GetPitchPosition()) - GetPitchStep(pHead->GetPitchPosition())) << 8;
        // Both ends move by the same amount from the source's heights. The control points need no
        // shift, as they are relative to the ends.
        pCopy->SetEndHeight(pRecorder, TRUE, GetPoint(0).y + nShift);
        pCopy->SetEndHeight(pRecorder, FALSE, GetPoint(3).y + nShift);
    }
    return pCopy;
}

void CSlurChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    const auto* pSource = TagCast<CSlurChunkData>(&source);
    if (pSource == nullptr)
        return;
    // All four points are taken over, the length in point 3 included. The voice is not, and a
    // source of another kind changes nothing.
    for (int i = 0; i < POINT_COUNT; ++i)
        ChangePoint(pRecorder, i, pSource->GetPoint(i));
    ChangeExtension(pRecorder, pSource->GetExtendDuration(), !pSource->IsExtendDurationOff());
}

void CSlurChunkData::OnVoiceChanged()
{
    // Stems are collected by voice, so a new voice can mean a different set of anchors.
    RebuildAnchors();
}

void CSlurChunkData::RebuildMidiPartner()
{
    // The events are emptied first so that notes no longer belonging to the anchors' heads do not
    // stay behind.
    m_pMidiSlur->RemoveAllEvents();
    for (const CStemChunk* pStem : m_anchors) {
        for (int i = 0; i < pStem->GetHeadCount(); ++i)
            m_pMidiSlur->AddEvent(pStem->GetHead(i)->GetMidiNote());
    }
    m_pMidiSlur->InvalidateMeasures();
}

void CSlurChunkData::MarkAnchors(BOOL bFlag)
{
    for (CStemChunk* pStem : m_anchors) {
        if (bFlag)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

void CSlurChunkData::SetExtendDurationValue(int nValue, BOOL bOn)
{
    // Value and off flag share one field, so the duration is remembered while the extension is
    // off. nValue is expected without the EXTEND_OFF bit, since turning on does not clear it.
    m_nExtendDuration = bOn ? nValue : nValue | EXTEND_OFF;
    m_pMidiSlur->InvalidateMeasures();
    NotifyPlaybackChanged();
}

void CSlurChunkData::SetExtendDuration(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_SLUR_PROPERTIES);
    // Delete calls ChangeExtension directly because it has already begun an operation of its own.
    ChangeExtension(pRecorder, nValue, bOn);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CSlurChunkData::ChangeExtension(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    COpSlurExtendDurationValue::Change(pRecorder, this, nValue, bOn);
}

void CSlurChunkData::SetDirection(COperationManager* pRecorder, BOOL bBelow)
{
    // The length the layout gives goes into the step before the ends
    // move, so that undo leaves it as it was.
    LayOutRecorded(pRecorder);
    if (GetStaff() != nullptr)
        GetStaff()->RefreshSpanners();
    // The anchors are tested after the layout above, which can collect them anew.
    if (m_anchors.empty() || m_anchors.front()->GetVerticalEvent() == nullptr
        || m_anchors.back()->GetVerticalEvent() == nullptr)
        return;
    const CVerticalEventChunk* pFirst = m_anchors.front()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = m_anchors.back()->GetVerticalEvent();
    SetCurveSide(pRecorder, !bBelow);
    // Heights grow upwards: a slur below lies two steps under the lowest point of the event, one
    // above two steps over its highest. The control points are adjusted once both ends have their
    // new heights.
    SetEndHeight(pRecorder, TRUE, bBelow ? pFirst->GetBottomY() - TWO_STEPS : pFirst->GetTopY() + TWO_STEPS);
    SetEndHeight(pRecorder, FALSE, bBelow ? pLast->GetBottomY() - TWO_STEPS : pLast->GetTopY() + TWO_STEPS);
    AdjustControlPoints(pRecorder);
}

void CSlurChunkData::DragControlPoint(COperationManager* pRecorder, int nIndex, int nDeltaX, int y)
{
    if (nIndex != 1 && nIndex != 2)
        return;
    const tagArcPoint point = GetPoint(nIndex);
    // The height arrives as an absolute staff position and is stored relative to the end that the
    // control point belongs to.
    const int dy = y - GetEndHeight(nIndex == 1);
    // A control point keeps at least one step, 256, from its end. A distance of 100 becomes 256, 0
    // becomes -256, and -300 stays.
    const int nHeight = std::abs(dy) >= ONE_STEP ? dy : (dy <= 0 ? -ONE_STEP : ONE_STEP);
    // nDeltaX counts towards the middle of the slur for both control points, and the limit of 0
    // keeps each from passing outside its end.
    ChangePoint(pRecorder, nIndex, {std::max(0, point.x + nDeltaX), nHeight});
}

void CSlurChunkData::AddStem(CStemChunk* pStem)
{
    // Stems are appended in the order of the calls, and other methods take the front and back as
    // the slur's first and last stem. Stems must therefore be added in score order, as
    // RebuildAnchors does.
    m_anchors.push_back(pStem);
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiSlur->AddEvent(pStem->GetHead(i)->GetMidiNote());
}

void CSlurChunkData::RemoveStem(CStemChunk* pStem)
{
    m_anchors.erase(std::remove(m_anchors.begin(), m_anchors.end(), pStem), m_anchors.end());
    for (int i = 0; i < pStem->GetHeadCount(); ++i)
        m_pMidiSlur->RemoveEvent(pStem->GetHead(i)->GetMidiNote());
}

void CSlurChunkData::DetachAllStems()
{
    // The loop runs over a copy because RemoveStem erases from m_anchors, which would invalidate
    // the iterators of a loop over the list itself.
    for (CStemChunk* pStem : std::vector<CStemChunk*>(m_anchors))
        pStem->RemoveSlur(this);
}

void CSlurChunkData::RebuildAnchors()
{
    DetachAllStems();
    // Chunks of the slur's voice that are not stems are passed over and never become anchors.
    for (CDurationChunk* pChunk : CollectChunksBetweenMarkers(m_nVoice)) {
        if (auto* pStem = TagCast<CStemChunk>(pChunk))
            pStem->AddSlur(this);
    }
    // Only behind a last stem of its own measure: a position taken from an
    // earlier measure would put the marker after stems of its measure that
    // the next rebuild collects, and move it again.
    CLongChunkEnd* pEnd = GetEndMarker();
    if (!m_anchors.empty() && pEnd != nullptr && m_anchors.back()->GetMeasure() == pEnd->GetMeasure())
        pEnd->SetPosition(m_anchors.back()->GetVerticalEventPosition() + 1);
}

void CSlurChunkData::SettleEndMarker(COperationManager* pRecorder)
{
    CLongChunkEnd* pEnd = GetEndMarker();
    // The position is noted before RebuildAnchors, which moves the marker without recording it.
    const int nBefore = pEnd != nullptr ? pEnd->GetPosition() : 0;
    RebuildAnchors();
    if (pEnd == nullptr || pEnd->GetPosition() == nBefore || !IsRecording(pRecorder))
        return;
    const int nSettled = pEnd->GetPosition();
    // The marker goes back so that the recorded move starts from the old place. If it stood at 7
    // and settled at 5, the operation holds the move from 7 to 5 and undo returns it to 7. Without
    // recording it just stays at 5.
    pEnd->SetPosition(nBefore);
    COpMeasureChunkMove::Change(pRecorder, pEnd, nSettled);
}

BOOL CSlurChunkData::StartsAtEvent(const CVerticalEventChunk* pEvent) const
{
    return !m_anchors.empty() && m_anchors.front()->GetVerticalEvent() == pEvent;
}

BOOL CSlurChunkData::EndsAtEvent(const CVerticalEventChunk* pEvent) const
{
    return !m_anchors.empty() && m_anchors.back()->GetVerticalEvent() == pEvent;
}

int CSlurChunkData::CountAnchorEvents() const
{
    int nCount = 0;
    const CVerticalEventChunk* pCurrent = nullptr;
    for (const CStemChunk* pStem : m_anchors) {
        // Counts changes of event along the list, so neighbouring stems on one event count once:
        // events A, A, B give 2. The test for 0 makes the first stem count even when its event is
        // null.
        if (nCount == 0 || pStem->GetVerticalEvent() != pCurrent)
            ++nCount;
        pCurrent = pStem->GetVerticalEvent();
    }
    return nCount;
}

CMidiSlur* CSlurChunkData::GetMidiSlur() const
{
    return m_pMidiSlur.get();
}

CSlurChunkData* CreateSlur(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd, int nEnd)
{
    auto* pSlur =
        TagCast<CSlurChunkData>(CreateSpannerWithMarkers(pRecorder, CSlurChunkData::TAG, pBegin, nBegin, pEnd, nEnd));
    if (pSlur == nullptr)
        return nullptr;
    // Its length is the layout's: kept by the step, as a load lays it out.
    // Laying it out finds its stems, which moves the end marker behind the
    // last of them: that move is part of the step too, or redo would leave
    // the marker where it was asked for.
    CLongChunkEnd* pEndMarker = pSlur->GetEndMarker();
    const int nAsked = pEndMarker != nullptr ? pEndMarker->GetPosition() : 0;
    pSlur->LayOutRecorded(pRecorder);
    // Works as in SettleEndMarker: the marker returns to the position asked for, and the operation
    // then makes the move again and records it.
    if (pEndMarker != nullptr && IsRecording(pRecorder) && pEndMarker->GetPosition() != nAsked) {
        const int nAnchored = pEndMarker->GetPosition();
        pEndMarker->SetPosition(nAsked);
        COpMeasureChunkMove::Change(pRecorder, pEndMarker, nAnchored);
    }
    return pSlur;
}

// Views.

CSlurChunk::CSlurChunk(int nId, CSlurChunkData* pSlur) : CWholeSpannerView(nId, TAG, pSlur) {}

void CSlurChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CSlurChunkData* pSlur = GetData();
    if (pItem == nullptr || pSlur == nullptr)
        return;
    // The whole curve in the row's coordinates, drawn over the item only.
    const int x0 = pItem->GetLeft();
    const int x1 = pItem->GetRight();
    // The curve is clamped here, so that a narrow slur is drawn without its control points
    // crossing; AddHotSpots uses the unclamped one.
    const auto curve = ComputeCurve(x0, x1, context.GetItemLineSpacing(*pItem), TRUE);
    std::array<POINT, CArcChunkData::POINT_COUNT> points{};
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {curve[i].x, curve[i].y};
    int nColor = nFlags | CPaintContext::COLOR_SLUR;
    if (IsSelected())
        nColor |= CPaintContext::COLOR_SELECTED;
    if (IsHidden())
        nColor |= CPaintContext::COLOR_HIDDEN;
    context.PushColor(nColor, pSlur->GetVoice(), 0);
    context.DrawSlur(points, x0, x1);
    context.PopColors(1);
}

BOOL CSlurChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // This modifier bit accepts the view whatever the tool is, so it is tested first.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & 0x40) != 0 && (nToolId == TOOL_LEGATO || nToolId == 0))
        return TRUE;
    return AcceptsCommonTool(dwToolFlags, nToolId);
}

int CSlurChunk::GetToolId() const
{
    return TOOL_LEGATO;
}

void CSlurChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const int s = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    const int nBegin = nXOffset + GetBeginX();
    // With a spacing of 16, a begin at 100 puts the left edge at 109, and an end at 300 puts the
    // right edge at 313. Without a measure the spacing is 0 and so are both overhangs.
    int nLeft = nBegin - GetBeginOverhang(s);
    int nRight = nXOffset + GetEndX() + GetEndOverhang(s);
    // A slur too short for its overhangs would have its edges reversed, so it shrinks to zero
    // width at its begin.
    if (nRight < nLeft)
        nLeft = nRight = nBegin;
    AddArcItem(pool, nLeft, nRight, nBegin, rowItems);
}

void CSlurChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    if (pCell == nullptr || GetData() == nullptr)
        return;
    const int s = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    const auto points = ComputeCurve(pCell->GetX(), pCell->GetRight(), s, FALSE);
    const auto addPair = [&](int nFirst, int nOffset) {
        int slots[2] = {};
        for (int k = 0; k < 2; ++k) {
            const tagArcPoint& point = points[static_cast<size_t>(nFirst + k)];
            // The sub-kind doubles as the index of the curve point, so the HOT_SPOT values must
            // follow the order of the four points. MoveToX selects its case by this number.
            slots[k] = pool.NewHotSpot(this, point.x, point.y, HOT_SPOT_KIND_VIEW, nFirst + k);
            // The overhang is kept with the handle so that MoveToX can turn the handle's x back
            // into that of the marker.
            pool.SetStoredOffset(slots[k], nOffset);
            rowSlots.push_back(slots[k]);
        }
        pool.LinkPartners(slots[0], slots[1]);
    };
    // The start pair belongs to the first view and the end pair to the last; a view that is both
    // gets all four handles.
    if (IsFirstView())
        addPair(HOT_SPOT_START, GetBeginOverhang(s));
    if (IsLastView())
        addPair(HOT_SPOT_END_CONTROL, GetEndOverhang(s));
}

void CSlurChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    CSlurChunkData* pSlur = GetData();
    if (pSlur == nullptr)
        return;
    const int xMade = hotSpot.GetXOffset();
    const int nOffset = hotSpot.GetStoredOffset();
    // A marker's move may rebuild the views, this one among them: it comes
    // last.
    switch (hotSpot.GetSubKind()) {
    case HOT_SPOT_START:
        // Only the height goes into the point. The horizontal part of the drag belongs to the
        // marker, since the slur begins where its marker stands.
        pSlur->ChangePoint(pRecorder, 0, {pSlur->GetPoint(0).x, nValue});
        // Adding the stored overhang undoes the shift made in the layout: with a spacing of 16, a
        // handle at 109 and an offset of -9 give a marker x of 100.
        if (CLongChunkEnd* pMarker = pSlur->GetBeginMarker())
            pMarker->MoveToX(hotSpot, x + nOffset, nValue, pRecorder);
        break;
    case HOT_SPOT_START_CONTROL:
        pSlur->DragControlPoint(pRecorder, 1, x - xMade, nValue);
        break;
    case HOT_SPOT_END_CONTROL:
        // The difference is reversed because this offset grows to the left: dragging the handle 30
        // to the left passes +30.
        pSlur->DragControlPoint(pRecorder, 2, xMade - x, nValue);
        break;
    case HOT_SPOT_END:
        pSlur->ChangePoint(pRecorder, 3, {pSlur->GetPoint(3).x, nValue});
        if (CLongChunkEnd* pMarker = pSlur->GetEndMarker())
            pMarker->MoveToX(hotSpot, x - nOffset, nValue, pRecorder);
        break;
    default:
        break;
    }
}

std::array<tagArcPoint, CArcChunkData::POINT_COUNT> CSlurChunk::ComputeCurve(int x0, int x1, int s, BOOL bClamp) const
{
    // GetData must not be null here; Draw and AddHotSpots check it before they call.
    const CSlurChunkData& slur = *GetData();
    std::array<tagArcPoint, CArcChunkData::POINT_COUNT> p{};
    // The ends reach out by the widths before and after this view, so each view computes the whole
    // curve in its own coordinates.
    p[0] = {x0 - GetWidthBefore(), slur.GetPoint(0).y};
    p[3] = {GetWidthAfter() + x1, slur.GetPoint(3).y};
    if (bClamp) {
        if (!IsFirstView())
            p[0].x -= slur.GetBeginOverhang(s);
        if (!IsLastView())
            p[3].x += slur.GetEndOverhang(s);
    }
    p[1] = {p[0].x + slur.GetPoint(1).x, p[0].y + slur.GetPoint(1).y};
    p[2] = {p[3].x - slur.GetPoint(2).x, p[3].y + slur.GetPoint(2).y};
    if (bClamp) {
        // In a short slur the control points can cross. With ends at 0 and 900 and offsets of 600,
        // they fall at 600 and 300, and both move to 450.
        if (p[2].x < p[1].x)
            p[1].x = p[2].x = (p[1].x + p[2].x) / 2;
        p[1].x = std::max(p[1].x, p[0].x);
        p[2].x = std::max(p[2].x, p[0].x);
        // The end is raised to the start before it serves as the upper limit below; otherwise the
        // control points could be pushed to the left of the start.
        p[3].x = std::max(p[3].x, p[0].x);
        p[1].x = std::min(p[1].x, p[3].x);
        p[2].x = std::min(p[2].x, p[3].x);
    }
    return p;
}

} // namespace tv
