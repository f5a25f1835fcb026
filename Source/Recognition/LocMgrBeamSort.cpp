// The beam manager's Sort: the per-stem end beams become beam records,
// which are then settled against the page's note groups and each other.

#include "Recognition/LocMgrBeam.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Note groups AbsorbGroups examines at most.
constexpr int BEAM_ABSORB_MAX_GROUPS = 15;
// Per mille of the smaller box a stem must overlap the search area by.
constexpr int BEAM_ABSORB_OVERLAP = 400;

// The result is 64 bits wide because AbsorbGroups multiplies it by 1000: a 3000 by 1000 box would
// then pass the range of a 32-bit integer.
long long BeamRectArea(const CRect& r)
{
    return r.IsRectEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

int BeamStemCentreX(const CLocStem& stem)
{
    // The right edge is exclusive, hence the -1: left 10 and right 13 cover columns 10 to 12 and
    // give 11.
    return (stem.stemRect.left + stem.stemRect.right - 1) / 2;
}

// Whether r lies within q's x range, near its line and below its stems
// (s the line spacing of r's first stem's staff).
bool IsOverlappingRecord(const CLocBeamPage& q, const CLocBeamPage& r, int s)
{
    const TBeamLine& a = q.line;
    const TBeamLine& b = r.line;
    if (b.x1 < a.x1 || b.x2 > a.x2 || r.stemCount == 0)
        return false;
    // The combined thickness of both beams is the vertical slack, used first for a cheap test of
    // the row ranges and then for the distance between the lines at both ends of r.
    const int g = std::abs(a.thickness) + std::abs(b.thickness);
    const int aTop = std::min(a.y1, a.y2), aBottom = std::max(a.y1, a.y2);
    const int bTop = std::min(b.y1, b.y2), bBottom = std::max(b.y1, b.y2);
    if (bBottom + g < aTop || aBottom + g < bTop)
        return false;
    if (std::abs(a.GetYAt(b.x1) - b.y1) > g || std::abs(a.GetYAt(b.x2) - b.y2) > g)
        return false;
    // A quarter of the spacing, rounded, is the sideways slack: 18 gives 5. At least one stem of q
    // must stand within r's range widened by it, or the records stay apart.
    const int w = (s + 2) / 4;
    for (int i = 0; i < q.stemCount; ++i) {
        const CRect& stem = q.GetStem(i)->stemRect;
        if (stem.left >= b.x1 - w && stem.right <= b.x2 + w)
            return true;
    }
    return false;
}

} // namespace

void CLocMgrBeam::Sort()
{
    // The order matters. Collecting builds the records that the later steps compare, trimming
    // comes before the length test in DropAndResolve, and the thickness is averaged before the
    // stem ends are refined and the records validated with it.
    CollectSegments();
    // Counted before touching stems are attached, so DropAndResolve can tell a record built from
    // several fitted segments from one that gained its groups by touch.
    for (CLocBeamPage& page : m_pages)
        page.savedCount = page.stemCount;
    AttachTouchingStems();
    SplitHeadsOffBeams();
    MergeRecords();
    TrimEnds();
    DropAndResolve();
    AverageBeamThickness();
    RefineStemEnds();
    ValidateRecords();
}

// Each beamed stem end joins the first record its segment continues, or
// starts one.
void CLocMgrBeam::CollectSegments()
{
    CLocMgrSet& set = *GetSet();
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        CLocStaveData& data = *set.GetStaveData(s);
        const TStaveParams& params = data.params;
        const int tolerance = SpacingOf(s) / 6;
        for (int j = 0; j < data.stemCount; ++j) {
            try {
                CLocStem& stem = data.stems[j];
                for (int e : {CLocStem::endUpper, CLocStem::endLower}) {
                    if (stem.beams[e].valid == 0)
                        continue;
                    const TBeamLine& segment = *stem.GetEndBeam(e);
                    // The rightmost column at which a record may begin and still continue this
                    // segment, kept on the page. With spacing 18 the tolerance is 3, so a segment
                    // ending at 200 and a stem ending at 204 give 207.
                    const int limit =
                        std::min(tolerance + std::max(segment.x2, stem.stemRect.right), set.GetPageWidth() - 1);
                    CLocBeamPage piece(&set);
                    piece.line = segment;
                    bool bTaken = false;
                    for (int k = 0; k < GetPageCount(); ++k) {
                        CLocBeamPage& page = m_pages[k];
                        // The records are in left x order, so none further on can begin within the
                        // limit. A record that already holds this group also ends the search, so
                        // the group's other end starts a record of its own unless an earlier one
                        // took it.
                        if (page.line.x1 > limit || page.HasStem(s, j))
                            break;
                        // Tried on a copy, because Merge may succeed and AddStem still fail; the
                        // stored record is replaced only when both worked.
                        CLocBeamPage trial = page;
                        if (trial.Merge(piece, tolerance, params) != 0 && trial.AddStem(s, j, e) >= 0) {
                            page = trial;
                            // Merging may have moved the left end. The search stops right after,
                            // so the changed positions do no harm to k.
                            PlaceRecord(k);
                            bTaken = true;
                            break;
                        }
                    }
                    if (bTaken)
                        continue;
                    // The staff's default flags are given only to a new record; a segment that
                    // joins an existing one leaves that record's flags to Merge.
                    const std::pair<int, int>& defaults = set.GetBeamDefaults(s);
                    piece.spanFlagA = defaults.first;
                    piece.spanFlagB = defaults.second;
                    piece.AddStem(s, j, e);
                    m_pages.push_back(piece);
                    PlaceRecord(GetPageCount() - 1);
                }
            } catch (const CLocExc&) {
                // The rest of this note group's ends stay out.
            }
        }
    }
}

// Note groups whose stem touches a record's line join it.
void CLocMgrBeam::AttachTouchingStems()
{
    CLocMgrSet& set = *GetSet();
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        CLocStaveData& data = *set.GetStaveData(s);
        const int a = SpacingOf(s);
        for (int k = 0; k < data.stemCount; ++k) {
            const CRect& stem = data.stems[k].stemRect;
            try {
                for (CLocBeamPage& page : m_pages) {
                    // Later records start even further right, so the search can stop. With spacing
                    // 16, a record may begin up to 4 columns beyond the stem's right edge.
                    if (stem.right < page.line.x1 - a / 4)
                        break;
                    int nSide = 0;
                    // The search goes on after a match, so one group may join several records;
                    // ResolvePair later settles the records that share a group.
                    if (!page.HasStem(s, k) && page.MatchStemBox(stem, a / 4, nSide, data.params) != 0)
                        page.AddStem(s, k, nSide);
                }
            } catch (const CLocExc&) {
                // The group stays out of the records.
            }
        }
    }
}

void CLocMgrBeam::SplitHeadsOffBeams()
{
    for (int k = 0; k < GetPageCount(); ++k) {
        bool bChanged = true;
        // An absorption deletes note groups and thereby changes the references being walked, so
        // the scan starts over at reference 0. It ends because each success removes at least one
        // group from the staff.
        while (bChanged) {
            bChanged = false;
            for (int i = 0; i < m_pages[k].stemCount; ++i) {
                if (SplitReference(m_pages[k], i)) {
                    bChanged = true;
                    break;
                }
            }
            // Absorbing may have taken the record's last note group.
            if (k >= GetPageCount())
                return;
        }
    }
}

bool CLocMgrBeam::SplitReference(CLocBeamPage& page, int i)
{
    // Taken by value: AbsorbGroups can renumber or remove the record's references, or erase the
    // record, while the staff and index are still needed.
    const TBeamStemEntry entry = page.GetStemEntry(i);
    try {
        // Only a reference on the staff the record covers is tried, so a beam across staves is
        // left alone where FindStaff names another staff or none.
        if (page.FindStaff() != entry.staff)
            return false;
        const int s = SpacingOf(entry.staff);
        // Two and a half spacings, rounded: 17 gives 43. Shorter records are too short to split
        // on.
        const int minLength = (5 * s + 1) / 2;
        if (page.line.x2 - page.line.x1 + 1 < minLength)
            return false;
        const CLocStem& stem = *page.GetStem(i);
        if (stem.beams[0].valid == 0 && stem.beams[1].valid == 0)
            return false;
        TStaveParams& params = ParamsOf(entry.staff);
        // The beam is attached and the heads are located on a copy, so the real group is unchanged
        // if the attempt is given up.
        CLocStem copy = stem;
        if (!copy.AttachBeam(page.line.GetYAt(BeamStemCentreX(stem)), page.line.x1, page.line.x2,
                             AttachWidth(page, entry.staff), page.line.slope, entry.side) ||
            copy.box.IsRectEmpty())
            return false;
        copy.Relocate(params);
        // A regular head at the stem's far end: the group is whole.
        const bool bLeftHeads = entry.side == CLocStem::endUpper;
        for (int n = 0; n < copy.noteCount; ++n) {
            const CLocNote& note = copy.notes[n];
            if (note.filledHead && (note.left != 0) == bLeftHeads && !IsHeadOnBeam(note.headBox, minLength))
                return false;
        }
        // The search runs away from the beamed end, hence the reversed side: an upper beam looks
        // downwards.
        const CRect area = SearchArea(entry.staff, entry.stem, entry.side == CLocStem::endUpper ? 1 : 0);
        if (area.Width() <= 0 || area.Height() <= 0)
            return false;
        return AbsorbGroups(entry.staff, entry.stem, area, entry.side);
    } catch (const CLocExc&) {
        return false;
    }
}

bool CLocMgrBeam::IsHeadOnBeam(const CRect& head, int nMinLength) const
{
    CRect probe = head;
    return FindBeamAt(probe, nMinLength) || IsOnBeam(head, nMinLength);
}

CRect CLocMgrBeam::SearchArea(int nStaff, int nIndex, int nSide)
{
    CLocMgrSet& set = *GetSet();
    CLocStaveData& data = *set.GetStaveData(nStaff);
    const CLocStem& stem = *data.GetStem(nIndex);
    const int cx = BeamStemCentreX(stem);
    int top = 0;
    int bottom = 0;
    // The stem is stretched to the farthest row its heads could be on: halfway to the neighbouring
    // staff, or to the page's foot below the last staff. Above the first staff it reaches one
    // staff height, but not past row 0.
    if (nSide == 1) {
        top = stem.stemRect.top;
        bottom = nStaff + 1 < set.GetStaveCount() ? set.GetGapMidY(nStaff, cx) : set.GetPageHeight() - 1;
    } else {
        top = nStaff > 0 ? set.GetGapMidY(nStaff - 1, cx)
                         : std::max(data.GetStaffSpanAt(cx).x - data.params.staffHeight, 0);
        bottom = stem.stemRect.bottom - 1;
    }
    if (bottom <= top)
        return CRect();
    // The stretched stem lives in a copy, so that Relocate finds heads along the whole range
    // without altering the group.
    CLocStem copy = stem;
    copy.stemRect = CRect(stem.stemRect.left, top, stem.stemRect.right, bottom);
    copy.box = copy.stemRect;
    copy.Relocate(data.params);
    // The first filled head off the beams beyond the stem's beamed end.
    int edge = -1;
    // The nearest suitable head wins. Going down, heads ending at rows 140 and 180 give 140; going
    // up, the largest top row is taken. The value -1 means none was found, and the caller gets an
    // empty area.
    for (int n = 0; n < copy.noteCount; ++n) {
        const CLocNote& note = copy.notes[n];
        if (!note.filledHead || IsHeadOnBeam(note.headBox, 0))
            continue;
        if (nSide == 1 && note.left) {
            const int row = note.headBox.bottom - 1;
            edge = edge < 0 ? row : std::min(edge, row);
        } else if (nSide == 0 && !note.left) {
            edge = std::max(edge, static_cast<int>(note.headBox.top));
        }
    }
    if (edge < 0)
        return CRect();
    return nSide == 1 ? CRect(stem.stemRect.left, stem.stemRect.top, stem.stemRect.right, edge)
                      : CRect(stem.stemRect.left, edge, stem.stemRect.right, stem.stemRect.bottom);
}

bool CLocMgrBeam::AbsorbGroups(int nStaff, int v, CRect area, int nMode)
{
    CLocStaveData& data = *GetSet()->GetStaveData(nStaff);
    std::vector<int> collected;
    int examined = 0;
    for (int k = 0; k < data.stemCount && examined < BEAM_ABSORB_MAX_GROUPS; ++k) {
        const CRect& stem = data.stems[k].stemRect;
        // Groups more than about two columns beside the area are passed over and do not use up the
        // examination limit; group v itself does count towards it.
        if (stem.right + 2 <= area.left || stem.left - 2 >= area.right)
            continue;
        ++examined;
        if (k == v)
            continue;
        CRect common;
        common.IntersectRect(stem, area);
        const long long smaller = std::min(BeamRectArea(stem), BeamRectArea(area));
        // The first test also prevents a division by zero. For a stem of 120 pixels, a common part
        // of 50 gives 416 and joins, while 45 gives 375 and does not.
        if (smaller <= 0 || BeamRectArea(common) * 1000 / smaller < BEAM_ABSORB_OVERLAP)
            continue;
        collected.push_back(k);
        // The area grows with each group taken, away from the beamed end, so later groups are
        // measured against the enlarged area.
        if (nMode == 1)
            area.top = std::min(area.top, stem.top);
        else
            area.bottom = std::max(area.bottom, stem.bottom);
    }
    CLocStem& group = data.stems[v];
    // Written before the removals, since deleting a group with a lower index moves v down. The
    // area is stored even when no group was collected.
    group.stemRect = group.box = area;
    // Highest index first, so that a removal does not shift the indices still to be removed.
    std::sort(collected.rbegin(), collected.rend());
    for (int k : collected)
        GetSet()->RemoveStem(nStaff, k);
    return !collected.empty();
}

void CLocMgrBeam::MergeRecords()
{
    for (int q = 0; q < GetPageCount(); ++q) {
        for (int r = q + 1; r < GetPageCount();) {
            CLocBeamPage& a = m_pages[q];
            const CLocBeamPage& b = m_pages[r];
            // One and a half thicknesses, rounded: 5 gives 8. As the records are in left x order,
            // the first one starting beyond this reach ends the search for q.
            const int tolerance = (3 * std::abs(a.line.thickness) + 1) / 2;
            if (b.line.x1 >= a.line.x2 + tolerance)
                break;
            bool bJoined = false;
            try {
                const TStaveParams& params = ParamsOf(a.stemCount > 0 ? a.stems[0].staff : 0);
                const int s = b.stemCount > 0 ? SpacingOf(b.stems[0].staff) : 0;
                // Overlap is tested only when Merge refuses; r then lies inside q's x range, so
                // q's line needs no change. An exception counts as not joined.
                bJoined = a.Merge(b, tolerance, params) != 0 || IsOverlappingRecord(a, b, s);
            } catch (const CLocExc&) {
            }
            if (!bJoined) {
                ++r;
                continue;
            }
            // The references must be taken over before the erase, which invalidates b.
            a.AddStemsOf(b);
            EraseRecord(r);
            // The grown record may now reach records that were passed over before, so the search
            // starts again behind q.
            r = q + 1;
        }
    }
}

void CLocMgrBeam::TrimEnds()
{
    for (CLocBeamPage& page : m_pages) {
        try {
            int nLeft = 0;
            int nRight = 0;
            // A record for which no stem extent is found keeps its ends.
            if (page.GetStemExtent(nLeft, nRight))
                page.Narrow(nLeft, nRight);
        } catch (const CLocExc&) {
        }
    }
    // Trimming moves left ends: the records keep their order by them.
    std::stable_sort(m_pages.begin(), m_pages.end(),
                     [](const CLocBeamPage& a, const CLocBeamPage& b) { return a.line.x1 < b.line.x1; });
}

void CLocMgrBeam::DropAndResolve()
{
    for (int k = GetPageCount() - 1; k >= 0; --k) {
        const CLocBeamPage& page = m_pages[k];
        bool bKeep = page.stemCount > 1;
        if (bKeep) {
            const int s = SpacingOf(page.stems[0].staff);
            const int length = page.line.x2 - page.line.x1;
            // Records that began with fewer than two segments must be longer: with spacing 16 the
            // length must exceed 8, otherwise 6.
            bKeep = length > (page.savedCount < 2 ? (s + 1) / 2 : (s + 2) / 3);
        }
        if (!bKeep)
            EraseRecord(k);
    }
    for (int q = 0; q < GetPageCount();) {
        bool bLostQ = false;
        for (int r = q + 1; r < GetPageCount();) {
            const CLocBeamPage& b = m_pages[r];
            // The right end of q is read afresh each time, because ResolvePair may have widened
            // it.
            if (b.line.x1 - 2 * std::abs(b.line.thickness) >= m_pages[q].line.x2)
                break;
            const int erased = ResolvePair(q, r);
            // When q is erased its successor moves to position q, so q must not advance; likewise
            // r stays put when r was erased.
            if (erased == q) {
                bLostQ = true;
                break;
            }
            if (erased != r)
                ++r;
        }
        if (!bLostQ)
            ++q;
    }
}

int CLocMgrBeam::ResolvePair(int q, int r)
{
    CLocBeamPage& a = m_pages[q];
    CLocBeamPage& b = m_pages[r];
    int common = 0;
    bool bLowerEnd = false;
    for (int i = 0; i < a.stemCount; ++i) {
        common += b.HasStem(a.stems[i].staff, a.stems[i].stem) ? 1 : 0;
        bLowerEnd = bLowerEnd || a.stems[i].side == 1;
    }
    for (int i = 0; i < b.stemCount; ++i)
        bLowerEnd = bLowerEnd || b.stems[i].side == 1;
    // Records without a common note group are separate beams and both stay.
    if (common == 0)
        return -1;
    // Of beams under the stems the lower one stays, of beams over them the
    // upper one.
    const int y = BeamLineYAt(POINT{b.line.x1, b.line.y1}, b.line.slope, a.line.x1);
    const bool bQLoses = bLowerEnd ? a.line.y1 < y : y < a.line.y1;
    const int loser = bQLoses ? q : r;
    CLocBeamPage& lost = m_pages[loser];
    CLocBeamPage& kept = m_pages[bQLoses ? r : q];
    // The loser has groups the other lacks, say three with two in common, so its range and
    // references pass to the survivor. If all are shared there is nothing to hand over.
    if (common < lost.stemCount) {
        kept.Widen(lost.line.x1, lost.line.x2);
        kept.AddStemsOf(lost);
        int nLeft = 0;
        int nRight = 0;
        if (kept.stemCount > 1 && kept.GetStemExtent(nLeft, nRight))
            kept.Widen(nLeft, nRight);
    }
    // Erased last, because lost and kept refer into the vector.
    EraseRecord(loser);
    return loser;
}

// The beam thickness is one page-wide estimate when the staves are of one
// size.
void CLocMgrBeam::AverageBeamThickness()
{
    CLocMgrSet& set = *GetSet();
    const int n = set.GetStaveCount();
    if (n == 0)
        return;
    const int s0 = SpacingOf(0);
    // Roughly within a sixth of the base. It is asked both ways: against 16 a spacing of 14
    // passes, but 16 against 14 does not, so the sizes count as different. A spacing of 0 fails
    // too, and any failure leaves every estimate as it was.
    auto within = [](int s, int base) { return s > (5 * base + 3) / 6 && s < (7 * base + 3) / 6; };
    int sum = 0;
    int count = 0;
    for (int s = 0; s < n; ++s) {
        const int spacing = SpacingOf(s);
        if (!within(spacing, s0) || !within(s0, spacing))
            return;
        const TRunningMean& estimate = ParamsOf(s).beamThickness;
        // An estimate resting on fewer than two samples does not enter the average, yet its staff
        // receives the result below.
        if (estimate.count >= 2) {
            sum += estimate.mean;
            ++count;
        }
    }
    if (count == 0)
        return;
    // Rounded to nearest: means 6 and 7 give (13 + 1) / 2 = 7.
    const int average = (sum + count / 2) / count;
    for (int s = 0; s < n; ++s)
        ParamsOf(s).beamThickness.mean = average;
}

void CLocMgrBeam::RefineStemEnds()
{
    for (CLocBeamPage& page : m_pages) {
        for (int i = 0; i < page.stemCount; ++i) {
            const TBeamStemEntry& entry = page.stems[i];
            // Caught for each reference, so one failing end does not keep the record's others from
            // being refined.
            try {
                page.GetStem(i)->RefineEndBeam(ParamsOf(entry.staff), entry.side);
            } catch (const CLocExc&) {
            }
        }
    }
}

// Each record's line is fitted anew and each note group's end attached to
// it; the groups that do not attach leave the record.
void CLocMgrBeam::ValidateRecords()
{
    for (int k = GetPageCount() - 1; k >= 0; --k) {
        CLocBeamPage& page = m_pages[k];
        // The line is refitted before the references are checked, since they are attached to the
        // new line. Unlike in SplitReference, the real groups are changed here.
        page.Refit();
        for (int i = page.stemCount - 1; i >= 0; --i) {
            const TBeamStemEntry entry = page.stems[i];
            CLocStem& stem = *page.GetStem(i);
            if (!stem.AttachBeam(page.line.GetYAt(BeamStemCentreX(stem)), page.line.x1, page.line.x2,
                                 AttachWidth(page, entry.staff), page.line.slope, entry.side))
                page.RemoveStem(i);
        }
        // Only an empty record goes here; one left with a single group survives until Transfer
        // clears and drops it.
        if (page.stemCount == 0)
            EraseRecord(k);
    }
}

} // namespace tv
