// The page score builder's spanners over page rectangles, ties and slurs
// from arcs, and the ossia staves of a page.
#include "Recognition/PageScoreBuilder.h"

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ArcheInfo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/DurationChunk.h"
#include "Score/ImageLine.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// The last position inside a measure: a spanner end there runs to the
// measure's end.
constexpr int SPANNER_MEASURE_END = 0x7FFF;
constexpr int SPANNER_SYSTEM_END = 0x8000;
// Ottava kinds: below (8vb) for a line at or below the staff's middle.
constexpr int SPANNER_OTTAVA_BELOW = 6;
constexpr int SPANNER_OTTAVA_ABOVE = 5;
// Hairpin kinds by the opening flag.
constexpr int SPANNER_HAIRPIN_OPENING = 1;
constexpr int SPANNER_HAIRPIN_CLOSING = 2;
// A bracket drawn below its notes: five line spacings under the middle.
constexpr int SPANNER_TUPLET_BELOW = 0x87FFA00;
constexpr int SPANNER_TRIPLET = 3;
// Pixels to a staff's measure spacing: a quarter of its box.
constexpr int SPANNER_QUARTERS = 4;
// Ends of a recognised line for the note search: the first (left) end, the
// second.
constexpr int SPANNER_LINE_FIRST = 1;
constexpr int SPANNER_LINE_SECOND = 0;

int SpannerStaffQuarter(const TBuilderStaff& staff)
{
    return (staff.box.bottom - staff.box.top) / SPANNER_QUARTERS;
}

// The share of an arc's columns that must show ink along its curve before
// it ties two heads.
constexpr double SPANNER_TIE_MIN_INK = 0.8;

// Whether an arc's end lies within reach of a head's box (a chord's heads
// may stand on both sides of its stem, a tie over a head bows from above it).
bool SpannerEndAtHead(const POINT& end, const CNoteChunk& head, int nReach)
{
    const RECT& box = head.GetImageRegion().rect;
    const int dx = std::max({static_cast<int>(box.left - end.x), static_cast<int>(end.x - box.right), 0});
    const int dy = std::max({static_cast<int>(box.top - end.y), static_cast<int>(end.y - box.bottom), 0});
    return dx <= nReach && dy <= nReach;
}

// Whether an event stands in a tie's way: it carries the voice, or a head
// on the staff position, of the tie's first note.
bool SpannerBlocksTie(const CVerticalEventChunk& event, int nVoice, int nPitchPosition)
{
    for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
        const CDurationChunk* pVoice = event.GetVoiceChunk(k);
        if (pVoice == nullptr)
            continue;
        if (pVoice->GetVoice() == nVoice)
            return true;
        const auto* pStem = TagCast<CStemChunk>(pVoice);
        for (int i = 0; pStem != nullptr && i < pStem->GetHeadCount(); ++i) {
            if (pStem->GetHead(i)->GetPitchPosition() == nPitchPosition)
                return true;
        }
    }
    return false;
}

// Whether a tie from first can end on second: second stands further right
// in first's measure or the next one, and no event between them on the
// page carries first's voice or a head on its staff position.
bool SpannerTiesOnward(const CNoteChunk& first, const CNoteChunk& second)
{
    const CDurationChunk* pStem = first.GetStem();
    const CVerticalEventChunk* pFrom = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const CVerticalEventChunk* pTo = second.GetStem() != nullptr ? second.GetStem()->GetVerticalEvent() : nullptr;
    const CMeasure* pMeasure = pFrom != nullptr ? pFrom->GetMeasure() : nullptr;
    const CMeasure* pLast = pTo != nullptr ? pTo->GetMeasure() : nullptr;
    if (pMeasure == nullptr || pLast == nullptr || pFrom == pTo ||
        (pMeasure != pLast && pMeasure->GetNextInStaff() != pLast))
        return false;
    const int xFrom = first.GetImageRegion().rect.right;
    const int xTo = second.GetImageRegion().rect.left;
    if (xTo <= xFrom)
        return false;
    for (const CMeasure* pSearched : {pMeasure, pLast}) {
        for (const CVerticalEventChunk* pEvent = pSearched->FindNextVerticalEvent(nullptr); pEvent != nullptr;
             pEvent = pSearched->FindNextVerticalEvent(pEvent)) {
            const int x = (pEvent->GetImageLeft() + pEvent->GetImageRight()) / 2;
            if (pEvent != pFrom && pEvent != pTo && x > xFrom && x < xTo &&
                SpannerBlocksTie(*pEvent, pStem->GetVoice(), first.GetPitchPosition()))
                return false;
        }
        if (pLast == pMeasure)
            break;
    }
    return true;
}

} // namespace

// ---- Spanners over a rectangle

bool CPageScoreBuilder::LocateSpan(int i, int xLeft, int xRight, TSpanEnds& ends) const
{
    int nLeftOffset = 0;
    int nRightOffset = 0;
    ends.pStart = LocateMeasure(i, xLeft, nLeftOffset);
    ends.pEnd = LocateMeasure(i, xRight, nRightOffset);
    if (ends.pStart == nullptr || ends.pEnd == nullptr)
        return false;
    ends.nBegin = PositionInMeasure(ends.pStart, nLeftOffset);
    ends.nEnd = PositionInMeasure(ends.pEnd, nRightOffset);
    return true;
}

CLongChunkData* CPageScoreBuilder::AddAnchoredSpanner(int i, LONG tag, int nParam, const TSpanEnds& ends,
                                                      const CRect& rect)
{
    CLongChunkData* pSpanner = CreateSpannerWithMarkers(GetRecorder(), tag, ends.pStart, ends.nBegin, ends.pEnd,
                                                        ends.nEnd, nParam);
    if (pSpanner != nullptr)
        pSpanner->ChangeBasePitch(nullptr, GetCursorStaff(i)->VerticalPosition((rect.top + rect.bottom) / 2)
                                               | BUILDER_POSITION_FLAG);
    return pSpanner;
}

CAccelerandoChunkData* CPageScoreBuilder::AddAccelerando(int i, const CRect& rect, int nKind)
{
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    if (ends.pStart == ends.pEnd && ends.nEnd < SPANNER_MEASURE_END)
        ends.nEnd = SPANNER_MEASURE_END;
    return TagCast<CAccelerandoChunkData>(AddAnchoredSpanner(i, CAccelerandoChunkData::TAG, nKind, ends, rect));
}

CAll8ChunkData* CPageScoreBuilder::AddOttava(int i, const CRect& rect)
{
    const int nCentre = GetCursorStaff(i)->VerticalPosition((rect.top + rect.bottom) / 2);
    const int nKind = nCentre <= BUILDER_MIDDLE_POSITION ? SPANNER_OTTAVA_BELOW : SPANNER_OTTAVA_ABOVE;
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    return TagCast<CAll8ChunkData>(AddAnchoredSpanner(i, CAll8ChunkData::TAG, nKind, ends, rect));
}

CCrescendoChunkData* CPageScoreBuilder::AddCrescendoLine(int i, const CRect& rect, int nKind)
{
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    return TagCast<CCrescendoChunkData>(AddAnchoredSpanner(i, CCrescendoChunkData::TAG, nKind, ends, rect));
}

CHairpinChunkData* CPageScoreBuilder::AddHairpin(int i, CRect& rect, BOOL bOpening)
{
    const TShortRect& box = GetCursorStaff(i)->box;
    rect.left -= (box.bottom - box.top) / 16;
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    const int nKind = bOpening ? SPANNER_HAIRPIN_OPENING : SPANNER_HAIRPIN_CLOSING;
    return TagCast<CHairpinChunkData>(AddAnchoredSpanner(i, CHairpinChunkData::TAG, nKind, ends, rect));
}

CTrillChunkData* CPageScoreBuilder::AddTrillLine(int i, const CRect& rect)
{
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    return TagCast<CTrillChunkData>(AddAnchoredSpanner(i, CTrillChunkData::TAG, 0, ends, rect));
}

CTupletChunkData* CPageScoreBuilder::AddTuplet(int i, const CRect& rect, int nNumber)
{
    if (RecogSettingBool(SETTING_LIMIT_TO_TRIPLETS) && nNumber != SPANNER_TRIPLET)
        return nullptr;
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    if (ends.pStart != ends.pEnd) {
        // A bracket over a barline belongs to the measure that holds more
        // of it.
        if (ends.nEnd < SPANNER_SYSTEM_END - ends.nBegin) {
            ends.pEnd = ends.pStart;
            ends.nEnd = SPANNER_MEASURE_END;
        } else {
            ends.pStart = ends.pEnd;
            ends.nBegin = 1;
        }
    }
    // The markers stand just outside the events nearest to the ends.
    if (const CVerticalEventChunk* pFirst = ends.pStart->FindVerticalEventAt(ends.nBegin, 0))
        ends.nBegin = pFirst->GetPosition() - 1;
    if (const CVerticalEventChunk* pLast = ends.pEnd->FindVerticalEventAt(ends.nEnd, -1))
        ends.nEnd = pLast->GetPosition() + 1;
    CTupletChunkData* pTuplet = CreateTuplet(GetRecorder(), ends.pStart, ends.nBegin, ends.pEnd, ends.nEnd);
    if (pTuplet == nullptr)
        return nullptr;
    pTuplet->SetRecognisedNumber(nNumber);
    if (rect.bottom < rect.top) {
        pTuplet->SetEndAnchor(nullptr, CTupletChunkData::END_LEFT, SPANNER_TUPLET_BELOW);
        pTuplet->SetEndAnchor(nullptr, CTupletChunkData::END_RIGHT, SPANNER_TUPLET_BELOW);
    }
    return pTuplet;
}

CLongPedalChunkData* CPageScoreBuilder::AddLongPedal(int i, const CRect& rect, const std::vector<int>& changes)
{
    TSpanEnds ends;
    if (!LocateSpan(i, ToUnits(rect.left), ToUnits(rect.right), ends))
        return nullptr;
    const TBuilderStaff& staff = *GetCursorStaff(i);
    const int t = staff.VerticalPosition(rect.top);
    const int b = staff.VerticalPosition(rect.bottom);
    CLongPedalChunkData* pLine = CreatePedalLine(GetRecorder(), CLongPedalChunkData::KIND_MARKED, ends.pStart,
                                                 ends.nBegin, ends.pEnd, ends.nEnd);
    if (pLine == nullptr)
        return nullptr;
    pLine->ChangeBasePitch(nullptr, b | BUILDER_POSITION_FLAG);
    pLine->SetHeight(nullptr, t - b);
    for (int x : changes) {
        int nOffset = 0;
        CMeasure* pMeasure = LocateMeasure(i, ToUnits(x), nOffset);
        if (pMeasure == nullptr)
            break;
        CreatePedalStep(GetRecorder(), pMeasure, PositionInMeasure(pMeasure, nOffset), pLine);
    }
    return pLine;
}

// ---- Ties and slurs

void CPageScoreBuilder::AddSlur(int i, const CArcheInfo& arc)
{
    const TBuilderStaff& staff = *GetCursorStaff(i);
    // The arc's ends lie a little inside the notes they join.
    const int a = SpannerStaffQuarter(staff);
    const int xStart = ToUnits(arc.m_first.x - a);
    const int xEnd = ToUnits(arc.m_second.x + a / 4);
    const int xMiddle = ToUnits((arc.m_bounds.left + arc.m_bounds.right) / 2);
    TSpanEnds ends;
    if (!LocateSpan(i, xStart, xEnd, ends))
        return;
    CSlurChunkData* pSlur = CreateSlur(GetRecorder(), ends.pStart, ends.nBegin, ends.pEnd, ends.nEnd);
    if (pSlur == nullptr)
        return;
    const int nStartHeight = staff.VerticalPosition(arc.m_first.y) | BUILDER_POSITION_FLAG;
    const int nEndHeight = staff.VerticalPosition(arc.m_second.y) | BUILDER_POSITION_FLAG;
    const int h =
        staff.VerticalPosition(arc.m_nCurveDown != 0 ? arc.m_span.bottom : arc.m_span.top) | BUILDER_POSITION_FLAG;
    pSlur->ChangePoint(nullptr, 0, {pSlur->GetPoint(0).x, nStartHeight});
    pSlur->ChangePoint(nullptr, 1, {(xMiddle - xStart) / 3, h - nStartHeight});
    pSlur->ChangePoint(nullptr, 2, {(xEnd - xMiddle) / 3, h - nEndHeight});
    pSlur->ChangePoint(nullptr, 3, {pSlur->GetPoint(3).x, nEndHeight});
}

BOOL CPageScoreBuilder::IsTieToNextLine(const CNoteChunk& note) const
{
    const CDurationChunk* pStem = note.GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr || !IsLastSystemOfLine(pMeasure->GetSystem()))
        return FALSE;
    // No later event of the measure may stand clear right of the note's.
    const int nRight = pEvent->GetImageRight();
    for (const CVerticalEventChunk* pLater = pMeasure->FindNextVerticalEvent(pEvent); pLater != nullptr;
         pLater = pMeasure->FindNextVerticalEvent(pLater)) {
        if (pLater->GetImageLeft() > nRight)
            return FALSE;
    }
    return TRUE;
}

BOOL CPageScoreBuilder::IsTieFromPreviousLine(const CNoteChunk& note) const
{
    const CDurationChunk* pStem = note.GetStem();
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr || !IsFirstSystemOfLine(pMeasure))
        return FALSE;
    const int nTop = pEvent->GetTopY();
    for (const CVerticalEventChunk* pEarlier = pMeasure->FindPreviousVerticalEvent(pEvent); pEarlier != nullptr;
         pEarlier = pMeasure->FindPreviousVerticalEvent(pEarlier)) {
        if (pEarlier->GetBottomY() < nTop)
            return FALSE;
    }
    return TRUE;
}

void CPageScoreBuilder::MakeTie(CMeasure* pStart, CNoteChunk* pFirst, CNoteChunk* pSecond, BOOL bBelow)
{
    std::unique_ptr<CLongChunkData> pNew = CreateLongChunkOfKind(CTieChunkData::TAG, NextId(), 0);
    auto* pTie = static_cast<CTieChunkData*>(pStart->GetStaff()->AddSpanner(std::move(pNew)));
    if (pFirst != nullptr)
        pTie->SetNote(0, pFirst);
    if (pSecond != nullptr)
        pTie->SetNote(1, pSecond);
    pTie->ChangeProperty(nullptr, CTieChunkData::PROPERTY_BELOW, bBelow ? 1 : 0);
}

BOOL CPageScoreBuilder::AddTie(int i, const CArcheInfo& arc, const std::vector<tagImageLine>& others)
{
    const int a = SpannerStaffQuarter(*GetCursorStaff(i));
    if (std::abs(arc.m_second.y - arc.m_first.y) > 3 * a || arc.m_span.bottom - arc.m_span.top > 5 * a)
        return FALSE;
    int nOffset = 0;
    CMeasure* pStart = LocateMeasure(i, ToUnits(arc.m_first.x), nOffset);
    CMeasure* pEnd = LocateMeasure(i, ToUnits(arc.m_second.x), nOffset);
    if (pStart == nullptr || pEnd == nullptr || pStart->GetStaff() == nullptr)
        return FALSE;

    // A bow downward lies under the notes: its ends below the heads.
    const tagImageLine line{arc.m_first, arc.m_second, arc.m_nCurveDown != 0 ? 1 : 0};
    int nDistance = INT_MAX;
    CNoteChunk* pFirst = pStart->FindNearestNoteHead(line, SPANNER_LINE_FIRST, FALSE, nDistance, others);
    if (pFirst != nullptr && pFirst->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr)
        pFirst = nullptr;
    CNoteChunk* pSecond = pEnd->FindNearestNoteHead(line, SPANNER_LINE_SECOND, FALSE, nDistance, others);
    if (pSecond != nullptr && pSecond->GetTie(CNoteChunk::TIE_INCOMING) != nullptr)
        pSecond = nullptr;

    if (pFirst != nullptr && pSecond != nullptr && pFirst == pSecond) {
        // One note at both ends: the arc comes from the previous line when
        // it lies left of the note, else it goes on to the next one.
        const RECT& head = pFirst->GetImageRegion().rect;
        if ((arc.m_first.x + arc.m_second.x) / 2 < (head.left + head.right) / 2)
            pFirst = nullptr;
        else
            pSecond = nullptr;
    }
    // A tie is drawn on the page: ink along its curve, its ends at its heads.
    if (arc.InkAlongArc() < SPANNER_TIE_MIN_INK || (pFirst != nullptr && !SpannerEndAtHead(arc.m_first, *pFirst, 2 * a)) ||
        (pSecond != nullptr && !SpannerEndAtHead(arc.m_second, *pSecond, 2 * a)))
        return FALSE;
    if (pFirst != nullptr && pSecond != nullptr) {
        // Only a head and the next one of its pitch in its voice, which
        // prints no accidental of its own: an arc from a head over other
        // notes to a later head of that pitch is a slur.
        if (pFirst->GetPitchPosition() != pSecond->GetPitchPosition() ||
            pSecond->GetAccidental() != CNoteChunk::accNone || !SpannerTiesOnward(*pFirst, *pSecond))
            return FALSE;
    } else if (pFirst != nullptr) {
        if (!IsTieToNextLine(*pFirst))
            return FALSE;
    } else if (pSecond != nullptr) {
        if (!IsTieFromPreviousLine(*pSecond))
            return FALSE;
    } else {
        return FALSE;
    }
    MakeTie(pStart, pFirst, pSecond, arc.m_nCurveDown != 0);
    return TRUE;
}

BOOL CPageScoreBuilder::AddTieOrSlur(int i, const CArcheInfo& arc, BOOL bSlurAllowed, int& nToolId,
                                     const std::vector<tagImageLine>& others)
{
    if (AddTie(i, arc, others)) {
        nToolId = TOOL_TIE;
        return TRUE;
    }
    if (!bSlurAllowed)
        return FALSE;
    AddSlur(i, arc);
    nToolId = TOOL_LEGATO;
    return TRUE;
}

// ---- Ossias

void CPageScoreBuilder::AddOssia(const TStaffRecord& record, int nPageIndex, int i)
{
    int nLeftOffset = 0;
    int nRightOffset = 0;
    const int nLineLeft = LineLeft(i);
    CSystem* pStartSystem = LocateSystem(i, ToUnits(record.leftX()) - nLineLeft, nLeftOffset);
    CSystem* pEndSystem = LocateSystem(i, ToUnits(record.rightX()) - nLineLeft, nRightOffset);
    TBuilderLine& line = *GetCursorLine(i);
    // Past the ossia entries above the staff, to the staff itself.
    TCursor& cursor = m_cursors[i];
    while (cursor.nStaff < static_cast<int>(line.staves.size()) && line.staves[cursor.nStaff].bOssia != 0)
        ++cursor.nStaff;
    if (cursor.nStaff >= static_cast<int>(line.staves.size()))
        return;
    const CMeasure* pStart = GetPageMeasure(pStartSystem, cursor.nStaff);
    if (pStart == nullptr || GetPageMeasure(pEndSystem, cursor.nStaff) == nullptr || pStart->GetStaff() == nullptr)
        return;

    TBuilderStaff entry = MakeStaffEntry(record, nPageIndex);
    // The box of the record's own lines, whatever their count.
    const TStaffKnot& knot = record.knots[0];
    entry.box.top = static_cast<int16_t>(knot.lineY(0));
    entry.box.bottom = static_cast<int16_t>(knot.lineY(std::clamp(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1));
    entry.bOssia = 1;
    line.InsertStaff(cursor.nStaff, entry);

    CSystemManager& systems = *m_pPart->GetSystemManager();
    const int nStaffIndex = pStart->GetStaff()->GetIndex();
    CStaff* pOssia = systems.CreateStaff(NextId(), CStaff::kindOssiaAbove, nStaffIndex);
    for (int k = 0; k < systems.GetSystemCount(); ++k)
        CMeasure::CreateAt(NextId(), systems.GetSystem(k), pOssia);
    const int nSpacing = ToUnits(entry.box.bottom - entry.box.top) / SPANNER_QUARTERS;
    const size_t nLine = static_cast<size_t>(cursor.nLine);
    const CSystem* pNextLine = nLine + 1 < m_lineSystems.size() ? m_lineSystems[nLine + 1] : nullptr;
    for (CSystem* pSystem = m_lineSystems[nLine]; pSystem != nullptr && pSystem != pNextLine;
         pSystem = pSystem->GetNext()) {
        CMeasure* pMeasure = pSystem->GetMeasure(pOssia->GetIndex());
        pMeasure->SetShown(nullptr, TRUE);
        pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, nSpacing);
    }
    CMeasure* pOssiaStart = pStartSystem->GetMeasure(pOssia->GetIndex());
    CMeasure* pOssiaEnd = pEndSystem->GetMeasure(pOssia->GetIndex());
    CreateSpannerWithMarkers(GetRecorder(), COssiaChunkData::TAG, pOssiaStart,
                             PositionInMeasure(pOssiaStart, nLeftOffset), pOssiaEnd,
                             PositionInMeasure(pOssiaEnd, nRightOffset));
}

void CPageScoreBuilder::ApplyOssias(const TStaffTable& table)
{
    const int nRecords = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    constexpr int i = CURSOR_COUNT - 1;
    int j = 0;
    for (int nLine = 0; MoveSystemCursor(i, nLine == 0 ? 0 : CURSOR_NEXT) != 0; ++nLine) {
        // The entry count is read at every step: an ossia adds one.
        for (int k = 0; MoveStaffCursor(i, k == 0 ? 0 : CURSOR_NEXT) != 0; ++k) {
            if (j < nRecords && table.records[j].ossiaMark() != 0)
                AddOssia(table.records[j], j, i);
            GetCursorStaff(i)->nPageIndex = j;
            ++j;
        }
    }
    ClearCursor(i);
    SetVerticalSpacing();
}

} // namespace tv
