// The spanner locator's records into the page score builder, and the tests
// that decide which tuplets and hairpins are emitted.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/TabNumberReader.h"
#include "Resources/ResourceIds.h"
#include "Score/ImageLine.h"

#include <algorithm>

namespace tv {

namespace {

long long SpannerRectArea(const RECT& r)
{
    // The cast comes before the multiplication so that the product is computed in 64 bits.
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

// The columns two rectangles share, 0 when none.
int SpanColumnsShared(const RECT& a, const RECT& b)
{
    // Rectangles that are apart give a negative difference, which is raised to 0.
    return std::max(0, static_cast<int>(std::min(a.right, b.right) - std::max(a.left, b.left)));
}

bool TupletBoxesMeet(const CRect& a, const CRect& b)
{
    CRect common;
    // IntersectRect is false for boxes that merely share an edge and for empty ones.
    return common.IntersectRect(a, b) != FALSE;
}

// The tuplet passes of the transfer, most trusted first.
constexpr int TUPLET_EMIT_ORDER[] = {tupletBracket, tupletOnBeam, tupletArc};

} // namespace

// A hairpin is a duplicate when another of the same kind is at least as large and their common
// part covers at least half of each.
bool CArcLocator::IsDuplicateHairpin(int i) const
{
    const CArcheInfo& arc = GetArc(i);
    if (!arc.IsHairpin())
        return false;
    const long long area = SpannerRectArea(arc.m_bounds);
    for (int j = 0; j < GetArcCount(); ++j) {
        const CArcheInfo& other = GetArc(j);
        if (j == i || other.m_nKind != arc.m_nKind)
            continue;
        CRect common;
        if (!common.IntersectRect(CRect(arc.m_bounds), CRect(other.m_bounds)))
            continue;
        const long long twiceCommon = 2 * SpannerRectArea(common);
        const long long otherArea = SpannerRectArea(other.m_bounds);
        // With areas of 100 and 160 and a common part of 80, the smaller is a duplicate (160 >=
        // 100 and 160 >= 160). Seen from the larger one the last condition fails, so that one
        // stays.
        if (twiceCommon >= area && twiceCommon >= otherArea && otherArea >= area)
            return true;
    }
    return false;
}

// Collects the arcs on the same staff that share at least half of this arc's columns, for Emit to
// weigh against it.
std::vector<tagImageLine> CArcLocator::OverlappingArcs(int i) const
{
    const CArcheInfo& arc = GetArc(i);
    const int nWidth = arc.m_span.right - arc.m_span.left;
    std::vector<tagImageLine> others;
    for (int j = 0; j < GetArcCount(); ++j) {
        const CArcheInfo& other = GetArc(j);
        // The width test also protects the division below from a zero span.
        if (j == i || other.m_nStaff != arc.m_nStaff || nWidth <= 0)
            continue;
        // The share is taken of this arc's width, so the relation is not symmetric: a long slur
        // covers a short tie fully, while the tie may cover too little of the slur. With a width
        // of 200, 100 shared columns give 500 and count.
        if (SpanColumnsShared(arc.m_span, other.m_span) * 1000 / nWidth >= 500)
            others.push_back({other.m_first, other.m_second, other.m_nCurveDown != 0 ? 1 : 0});
    }
    return others;
}

// True for an arc that is already explained by something else: a complete tuplet around it, a
// fermata, or a duplicate hairpin.
bool CArcLocator::IsArcSkipped(int i) const
{
    const CRect span(GetArc(i).m_span);
    for (const auto& pTuplet : m_tuplets) {
        if (pTuplet->IsCompleteAround(span))
            return true;
    }
    return m_pSet->IsFermataAt(span) || IsDuplicateHairpin(i);
}

// Hands over arcs in two passes, then tuplets, then endings. The first arc pass forbids the slur
// reading, and the second takes up the arcs that are still not emitted.
void CArcLocator::TransferToBuilder(CPageScoreBuilder* pBuilder, int nCursor, CLocMgrSet* pSet)
{
    // Ties and hairpins: an arc that joins no two notes of one pitch waits.
    for (int i = 0; i < GetArcCount(); ++i) {
        if (!IsArcSkipped(i))
            GetArc(i).Emit(pBuilder, nCursor, FALSE, OverlappingArcs(i));
    }
    // The rest, as slurs too unless a tie above and one below enclose them.
    for (int i = 0; i < GetArcCount(); ++i) {
        CArcheInfo& arc = GetArc(i);
        if (arc.m_nEmitted != 0 || pSet->TouchesLongPedal(CRect(arc.m_span)))
            continue;
        bool bTieAbove = false;
        bool bTieBelow = false;
        // The search ends as soon as a tie on each side has been found, since further ties cannot
        // change the answer.
        for (int j = 0; j < GetArcCount() && !(bTieAbove && bTieBelow); ++j) {
            const CArcheInfo& tie = GetArc(j);
            if (j == i || tie.m_nStaff != arc.m_nStaff || tie.m_nKind != TOOL_TIE)
                continue;
            // Ties that share no column with the arc cannot enclose it.
            if (tie.m_span.left > arc.m_span.right || arc.m_span.left > tie.m_span.right)
                continue;
            // Rows grow downwards, so a smaller top means the tie reaches higher.
            bTieAbove = bTieAbove || tie.m_bounds.top < arc.m_bounds.top;
            bTieBelow = bTieBelow || tie.m_bounds.bottom > arc.m_bounds.bottom;
        }
        // Skipped arcs also come through with m_nEmitted at 0, so the test is needed again in this
        // pass.
        if (!IsArcSkipped(i))
            arc.Emit(pBuilder, nCursor, !(bTieAbove && bTieBelow), OverlappingArcs(i));
    }
    for (int nKind : TUPLET_EMIT_ORDER) {
        // Going through the list once for each state puts brackets ahead of the other kinds
        // whatever order they were found in. Tuplets in state tupletUnset match no pass.
        for (int i = 0; i < GetTupletCount(); ++i) {
            if (GetTuplet(i).state == nKind && IsTupletEmittable(i))
                GetTuplet(i).Emit(pBuilder, nCursor);
        }
    }
    for (const auto& pEnding : m_endings) {
        // The staff is selected before the ending is added. An ending whose frame meets a guitar
        // grid is left out.
        pBuilder->SelectStaffByIndex(nCursor, pEnding->staff);
        CRect frame = pEnding->rect;
        if (pSet->FindGuitarGridAt(frame))
            continue;
        CRect rect = pEnding->rect;
        pBuilder->AddEnding(nCursor, rect, pEnding->opens, pEnding->closes, pEnding->numbers);
    }
}

// ---- Tuplets

void CArcLocator::StoreTuplet(const CTuplet& tuplet)
{
    auto pCopy = std::make_unique<CTuplet>(tuplet);
    // The copy is pointed at this locator, as the candidate may carry another value. Holding it by
    // unique_ptr keeps its address stable while the vector grows.
    pCopy->locator = this;
    m_tuplets.push_back(std::move(pCopy));
}

void CArcLocator::RemoveTuplet(int i)
{
    // Later tuplets move down one index, and pointers or references to the removed one become
    // invalid.
    m_tuplets.erase(m_tuplets.begin() + i);
}

// Stores the candidate unless a stored tuplet touches it or can be joined with it. Tuplets are
// tried in stored order and the first match ends the search.
void CArcLocator::AddTuplet(const CTuplet& candidate)
{
    for (const auto& pStored : m_tuplets) {
        if (pStored->Touches(candidate.box))
            return;
        int nNumber = 0;
        CRect numberBox;
        // The merge pass is optional. When it joins two halves beside a number, the stored tuplet
        // takes the number and the candidate itself is not kept.
        if (m_tupletPasses.merge &&
            m_tupletPasses.merge(*pStored, candidate, StaffParams(pStored->staff), nNumber, numberBox)) {
            pStored->SetNumber(nNumber);
            pStored->numberBox = numberBox;
            pStored->state = tupletBracket;
            return;
        }
    }
    StoreTuplet(candidate);
}

int CArcLocator::ReadTupletNumber(CRect& result, const CRect& box, const TStaveParams& params) const
{
    if (m_pRunImage == nullptr || !m_tupletPasses.readNumber)
        return -1;
    const int nNumber = m_tupletPasses.readNumber(result, box, params);
    // Numbers outside 2 to 10 become -1, so callers can treat -1 as nothing read.
    return nNumber >= 2 && nNumber <= 10 ? nNumber : -1;
}

bool CArcLocator::IsDuplicateTuplet(int i) const
{
    const CTuplet& tuplet = GetTuplet(i);
    // Decides which states can displace this tuplet: a bracket yields only to another bracket, a
    // number on a beam to anything but an arc tuplet, and an arc tuplet to any state.
    const auto compared = [&tuplet](const CTuplet& other) {
        switch (tuplet.state) {
        case tupletOnBeam:
            return other.state != tupletArc;
        case tupletBracket:
            return other.state == tupletBracket;
        default:
            return true;
        }
    };
    for (int j = 0; j < GetTupletCount(); ++j) {
        const CTuplet& other = GetTuplet(j);
        // Between two of the same state the earlier one wins. If brackets 2 and 5 meet, only 5 is
        // a duplicate, so the pair does not cancel itself out.
        if (j == i || !compared(other) || (other.state == tuplet.state && j > i))
            continue;
        if (other.staff != tuplet.staff || other.placement != tuplet.placement)
            continue;
        // The number boxes are the tighter evidence, so whole boxes are compared only when one of
        // the numbers has no box.
        const bool bNumbers = !tuplet.numberBox.IsRectEmpty() && !other.numberBox.IsRectEmpty();
        if (bNumbers ? TupletBoxesMeet(tuplet.numberBox, other.numberBox) : TupletBoxesMeet(tuplet.box, other.box))
            return true;
    }
    return false;
}

bool CArcLocator::IsTupletEmittable(int i) const
{
    if (i < 0 || i >= GetTupletCount())
        return false;
    const CTuplet& tuplet = GetTuplet(i);
    if (!tuplet.HasBothHalves() || tuplet.state == tupletUnset)
        return false;
    // An 8 inside an ottava belongs to that mark and does not count a tuplet.
    if (tuplet.number == 8 && m_pSet->IsInOttava(tuplet.numberBox))
        return false;
    return !IsDuplicateTuplet(i) && !m_pSet->TouchesLongPedal(tuplet.box);
}

// The result points into this locator's own list and is valid until that tuplet is removed.
const CTuplet* CArcLocator::FindTupletAt(const CRect& rect) const
{
    for (int i = 0; i < GetTupletCount(); ++i) {
        if (GetTuplet(i).NumberBoxCovers(rect) && IsTupletEmittable(i))
            return &GetTuplet(i);
    }
    return nullptr;
}

void CArcLocator::RemoveNumberTupletAt(const CRect& rect)
{
    for (int i = 0; i < GetTupletCount(); ++i) {
        const CTuplet& tuplet = GetTuplet(i);
        if (tuplet.state == tupletOnBeam && tuplet.NumberBoxCovers(rect) && IsTupletEmittable(i)) {
            // The reference is dead and the indexes have shifted after the removal, so the loop
            // must end here.
            RemoveTuplet(i);
            return;
        }
    }
}

void CArcLocator::RemoveTupletsInRegions(const CTabNumberReader& regions)
{
    // Emittability is decided over the tuplets as they were.
    std::vector<bool> remove(m_tuplets.size());
    // Removing while testing would change later answers: once a bracket is gone, a beam number
    // that was its duplicate could become emittable.
    for (int i = 0; i < GetTupletCount(); ++i)
        remove[static_cast<size_t>(i)] = IsTupletEmittable(i) && regions.OverlapsNumber(GetTuplet(i).numberBox);
    // Running backwards keeps the indexes still to be visited in step with the flags.
    for (int i = GetTupletCount() - 1; i >= 0; --i) {
        if (remove[static_cast<size_t>(i)])
            RemoveTuplet(i);
    }
}

// ---- Endings

void CArcLocator::AddEnding(const CEnding& ending)
{
    // The list owns its own copy, so the caller's ending may go out of scope.
    m_endings.push_back(std::make_unique<CEnding>(ending));
}

} // namespace tv
