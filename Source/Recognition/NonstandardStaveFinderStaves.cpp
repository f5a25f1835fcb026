// The nonstandard staff finder's staves: grouping lines, splitting, cleaning,
// repairing and merging staves, numbering systems, and the staff table.

#include "Recognition/NonstandardStaveFinder.h"

#include "Recognition/PageBitmap.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The most lines a staff of this finder holds: tablature has six, and a
// staff of more is two staves that touch.
constexpr int NSF_MAX_STAFF_LINES = 6;

// A staff's gaps: the differences of its neighbouring lines' mean rows.
struct TNsfGaps {
    // Zero marks a staff of fewer than two lines, which has no gap to measure; MergeStaves tests
    // it before it trusts the smallest gap.
    int count = 0;
    int largest = 0;
    int largestIndex = 0;   // the first of equal size
    int smallest = 0;
    int mean = 0;           // rounded
};

// The lines must already be in mean-row order, or gaps turn negative. Rows 10, 20, 31 and 40 give
// gaps 10, 11 and 9: count 3, largest 11 at index 1, smallest 9, and mean (30 + 1) / 3 = 10. With
// fewer than two lines every field stays 0.
TNsfGaps NsfGapsOf(const TNsfStaff& staff)
{
    TNsfGaps gaps;
    const int n = staff.LineCount();
    if (n < 2)
        return gaps;
    int sum = 0;
    gaps.count = n - 1;
    for (int k = 0; k + 1 < n; ++k) {
        const int g = staff.lines[k + 1]->meanRow - staff.lines[k]->meanRow;
        sum += g;
        if (k == 0 || g > gaps.largest) {
            gaps.largest = g;
            gaps.largestIndex = k;
        }
        if (k == 0 || g < gaps.smallest)
            gaps.smallest = g;
    }
    gaps.mean = (sum + (n - 1) / 2) / (n - 1);
    return gaps;
}

// Sum of width × height and of width over the staff's segments.
double NsfStaffThickness(const TNsfStaff& staff)
{
    // Weighting by width keeps short thick blobs from dominating: a 100 by 1 stroke and a 50 by 4
    // stroke give 300 / 150 = 2.0, not the plain mean of 2.5.
    double area = 0.0;
    double length = 0.0;
    for (const TNsfLine* pLine : staff.lines)
        for (const CRect& s : pLine->segments) {
            area += double(s.Width()) * s.Height();
            length += s.Width();
        }
    return length > 0.0 ? area / length : 0.0;
}

// A difference equal to the tolerance still counts as within, unlike the strict comparisons in
// CleanStaves and in the row search of FindFreeLine.
bool NsfWithin(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// The list owns the line through a unique_ptr, so the returned pointer survives growth and sorting
// of the list and dies only when a Purge removes the line. The new line has no owner yet.
TNsfLine* CNonstandardStaveFinder::AddLine(std::vector<CRect> segments)
{
    auto pLine = std::make_unique<TNsfLine>();
    pLine->segments = std::move(segments);
    UpdateLineBox(*pLine);
    pLine->meanRow = NsfMeanRow(pLine->segments);
    m_lines.push_back(std::move(pLine));
    return m_lines.back().get();
}

// Staves are separate heap objects too, so a reference to one stays good while this appends
// others; the splitting loops depend on that. The new staff goes to the end of the list, whatever
// its height on the page.
TNsfStaff* CNonstandardStaveFinder::AddStaff(const std::vector<TNsfLine*>& lines)
{
    auto pStaff = std::make_unique<TNsfStaff>();
    for (TNsfLine* pLine : lines)
        pStaff->AddLine(pLine);
    SortStaffLines(*pStaff);
    m_staves.push_back(std::move(pStaff));
    return m_staves.back().get();
}

// This destroys the flagged objects and shifts the list positions, so it must not run while a step
// still holds an index or a pointer to something deleted. The steps therefore flag during their
// loops and purge at the end.
void CNonstandardStaveFinder::Purge()
{
    std::erase_if(m_staves, [](const auto& pStaff) { return pStaff->bDeleted; });
    std::erase_if(m_lines, [](const auto& pLine) { return pLine->bDeleted; });
}

// The limit applied is NSF_MAX_STAFF_LINES: a staff of four lines may take two more, but not
// three.
bool CNonstandardStaveFinder::CanTakeLines(const TNsfStaff& staff, int n)
{
    return staff.LineCount() + n <= NSF_MAX_STAFF_LINES;
}

void CNonstandardStaveFinder::DeleteStaff(TNsfStaff& staff)
{
    // Only lines that still name this staff are freed; one that has already passed to another
    // staff keeps its new owner.
    for (TNsfLine* pLine : staff.lines)
        if (pLine->pOwner == &staff)
            pLine->pOwner = nullptr;
    staff.lines.clear();
    staff.bDeleted = true;
}

// The staff's rectangle is not shrunk and the staff may be left without lines. Whoever detaches a
// line has to deal with an emptied staff.
void CNonstandardStaveFinder::DetachLine(TNsfLine& line)
{
    if (line.pOwner != nullptr)
        std::erase(line.pOwner->lines, &line);
    line.pOwner = nullptr;
}

// Detaching comes first so that no staff keeps a pointer to a line that the next Purge destroys.
// Clearing the segments also means that their content must be joined elsewhere before this call.
void CNonstandardStaveFinder::DeleteLine(TNsfLine& line)
{
    DetachLine(line);
    line.segments.clear();
    line.rect.SetRectEmpty();
    line.bDeleted = true;
}

void CNonstandardStaveFinder::MoveLineInto(TNsfLine& line, TNsfStaff& staff)
{
    // The owner is read before DetachLine clears it. Only a former staff left empty is deleted;
    // one with other lines lives on.
    TNsfStaff* pFormer = line.pOwner;
    DetachLine(line);
    if (pFormer != nullptr && pFormer != &staff && pFormer->lines.empty())
        DeleteStaff(*pFormer);
    staff.AddLine(&line);
    SortStaffLines(staff);
}

// NsfGapsOf and each use of front() and back() as top and bottom line rest on this order. Lines of
// equal row keep the order in which they were added.
void CNonstandardStaveFinder::SortStaffLines(TNsfStaff& staff)
{
    std::stable_sort(staff.lines.begin(), staff.lines.end(),
                     [](const TNsfLine* a, const TNsfLine* b) { return a->meanRow < b->meanRow; });
}

// GroupLinesIntoStaves gives each unmatched line a staff of its own, so an owner alone does not
// mean that a line is taken. A line counts as bound only when its staff has a second line.
bool CNonstandardStaveFinder::IsFreeLine(const TNsfLine& line)
{
    return !line.bDeleted && (line.pOwner == nullptr || line.pOwner->LineCount() == 1);
}

// Clips every segment to the new box and deletes lines of which nothing is left, so the staff can
// end up empty. Mean rows are not recomputed, which keeps the order of the lines.
void CNonstandardStaveFinder::SetStaffBox(TNsfStaff& staff, const CRect& rect)
{
    staff.rect = rect;
    // The loop runs over a copy because DeleteLine erases the line from staff.lines.
    for (TNsfLine* pLine : std::vector<TNsfLine*>(staff.lines)) {
        std::vector<CRect> kept;
        for (const CRect& s : pLine->segments) {
            const CRect clipped(std::max(s.left, rect.left), std::max(s.top, rect.top), std::min(s.right, rect.right),
                                std::min(s.bottom, rect.bottom));
            if (!clipped.IsRectEmpty())
                kept.push_back(clipped);
        }
        pLine->segments = std::move(kept);
        // Emptying the box marks it stale; a reader has to call UpdateLineBox before using it.
        pLine->rect.SetRectEmpty();
        if (pLine->segments.empty())
            DeleteLine(*pLine);
    }
}

void CNonstandardStaveFinder::GroupLinesIntoStaves()
{
    for (const auto& pLine : m_lines) {
        pLine->meanRow = NsfMeanRow(pLine->segments);
        UpdateLineBox(*pLine);
    }
    // Going down the page lets a staff collect its lines from the top, and staves enter the list
    // in the order of their first lines.
    std::stable_sort(m_lines.begin(), m_lines.end(),
                     [](const auto& a, const auto& b) { return a->meanRow < b->meanRow; });
    // Whether two lines stand at one height: their rows meet within two pixels.
    auto sameHeight = [](const TNsfLine& a, const TNsfLine& b) {
        return a.rect.top <= b.rect.bottom + 2 && b.rect.top <= a.rect.bottom + 2;
    };
    for (size_t i = 0; i < m_lines.size(); ++i) {
        TNsfLine& line = *m_lines[i];
        // A line may have been joined or taken as the other piece of an earlier line, so it must
        // not be placed twice.
        if (line.bDeleted || line.pOwner != nullptr)
            continue;
        // Ends may differ by a twentieth of the width plus one pixel, and the narrower of line and
        // staff decides: for a line of 1000 and a staff of 2000 pixels, the tolerance is 51, not
        // 101.
        const int b = line.rect.Width() / 20 + 1;
        bool bTaken = false;
        for (size_t k = 0; k < m_staves.size() && !bTaken; ++k) {
            TNsfStaff& staff = *m_staves[k];
            if (staff.bDeleted)
                continue;
            // The vertical reach grows with the line's height: a line two pixels high may lie up
            // to 200 pixels from the staff's top or bottom edge. Being near one of the two edges
            // is enough.
            const int h100 = line.rect.Height() * 100;
            if (h100 < std::abs(staff.rect.bottom - line.rect.top) && h100 < std::abs(staff.rect.top - line.rect.bottom))
                continue;
            const int o = std::min(staff.rect.Width() / 20 + 1, b);
            const bool bLeft = NsfWithin(staff.rect.left, line.rect.left, o);
            const bool bRight = NsfWithin(staff.rect.right, line.rect.right, o);
            if (bLeft && bRight) {
                MoveLineInto(line, staff);
                bTaken = true;
            } else if (bLeft != bRight) {
                // A line broken in two: the other piece holds the other end.
                for (const auto& pOther : m_lines) {
                    TNsfLine& other = *pOther;
                    // IsFreeLine also rejects pieces deleted earlier in this pass, which are still
                    // in the list because Purge runs only at the end.
                    if (&other == &line || !IsFreeLine(other) || other.pOwner == &staff || !sameHeight(line, other))
                        continue;
                    // This line reaches the staff's right end, so the other piece must reach the
                    // left end but not the right, and must touch or overlap this one. Pieces with
                    // a gap between them are not joined here; FindFreeLine can bridge one later.
                    if (bRight && NsfWithin(other.rect.left, staff.rect.left, o) &&
                        !NsfWithin(other.rect.right, staff.rect.right, o) && other.rect.right >= line.rect.left) {
                        // The left piece is passed first and is the one that lives on. The join
                        // must come before DeleteLine, which empties the segments of the right
                        // piece.
                        JoinLines(other, line);
                        MoveLineInto(other, staff);
                        // This line had no owner on entry, so no emptied staff is left to delete
                        // here; MoveLineInto has already dealt with the other piece's former
                        // staff.
                        DeleteLine(line);
                        bTaken = true;
                        break;
                    }
                    if (bLeft && NsfWithin(other.rect.right, staff.rect.right, o) &&
                        !NsfWithin(other.rect.left, staff.rect.left, o) && other.rect.left <= line.rect.right) {
                        JoinLines(line, other);
                        MoveLineInto(line, staff);
                        // Unlike the current line, the other piece may sit in a one-line staff.
                        // Its owner is noted before DeleteLine clears it, so that the emptied
                        // staff can go too.
                        TNsfStaff* pFormer = other.pOwner;
                        DeleteLine(other);
                        if (pFormer != nullptr && pFormer->lines.empty())
                            DeleteStaff(*pFormer);
                        bTaken = true;
                        break;
                    }
                }
            }
        }
        if (!bTaken)
            AddStaff({&line});
    }
    Purge();
}

// Makes at most one cut and leaves both parts non-empty. The original staff is only flagged as
// deleted, and the two parts are appended to the list.
bool CNonstandardStaveFinder::SplitStaffAtGap(TNsfStaff& staff)
{
    const int n = staff.LineCount();
    if (n <= 2)
        return false;
    const TNsfGaps gaps = NsfGapsOf(staff);
    // Rows 10, 20, 30 and 70 have gaps 10, 10 and 40; since 40 is at least 3 × 10, the cut falls
    // after the third line. A smallest gap of 0 always counts as uneven.
    const bool bUneven = gaps.largest >= 3 * gaps.smallest;
    if (n <= NSF_MAX_STAFF_LINES && !bUneven)
        return false;
    int cut = gaps.largestIndex;
    if (!bUneven) {
        // Staves that touch: their lines are evenly spaced, and the first
        // largest gap of equal ones would cut off a single line. Of the gaps
        // as large as the largest (within a pixel or a tenth), the one
        // nearest the middle splits them.
        const int tolerance = std::max(1, gaps.largest / 10);
        int best = -1;
        for (int k = 0; k + 1 < n; ++k) {
            const int g = staff.lines[k + 1]->meanRow - staff.lines[k]->meanRow;
            if (g < gaps.largest - tolerance)
                continue;
            // The quantity compared is the difference in line count between the two parts. With
            // ten evenly spaced lines k = 4 gives |10 - 10| = 0, a cut into five and five; with
            // seven, k = 2 and k = 3 tie at 1 and the first wins, giving three and four.
            if (best < 0 || std::abs(2 * (k + 1) - n) < std::abs(2 * (best + 1) - n))
                best = k;
        }
        cut = best;
    }
    // The lines are copied before the list is cleared. DeleteStaff is not needed to free them,
    // because both new staves take them over at once.
    const std::vector<TNsfLine*> lines = staff.lines;
    staff.lines.clear();
    staff.bDeleted = true;
    AddStaff(std::vector<TNsfLine*>(lines.begin(), lines.begin() + cut + 1));
    AddStaff(std::vector<TNsfLine*>(lines.begin() + cut + 1, lines.end()));
    return true;
}

void CNonstandardStaveFinder::SplitWideStaves()
{
    // The size is read anew on each turn, so the parts that SplitStaffAtGap appends are examined
    // in their turn and split again if need be. This ends because each part has fewer lines than
    // its source.
    for (size_t i = 0; i < m_staves.size(); ++i) {
        TNsfStaff& staff = *m_staves[i];
        if (!staff.bDeleted && staff.LineCount() > 2)
            SplitStaffAtGap(staff);
    }
    Purge();
}

bool CNonstandardStaveFinder::CleanStaves()
{
    // b becomes the leftmost left edge and a the rightmost right edge among staves of five lines
    // or more. Without such a staff there is nothing to measure the others against, and the method
    // gives up before it deletes anything.
    int b = 0;
    int a = 0;
    bool bAny = false;
    for (const auto& pStaff : m_staves)
        if (pStaff->LineCount() >= 5) {
            b = bAny ? std::min<int>(b, pStaff->rect.left) : pStaff->rect.left;
            a = bAny ? std::max<int>(a, pStaff->rect.right) : pStaff->rect.right;
            bAny = true;
        }
    if (!bAny)
        return false;

    // Short staves away from the common ends must match a full staff.
    const int d = (a - b) / 20 + 1;
    for (const auto& pStaff : m_staves) {
        TNsfStaff& staff = *pStaff;
        // With full staves reaching from 100 to 2100, d is 101, and a short staff from 150 to 2050
        // passes without further test.
        if (staff.LineCount() >= 5 || (std::abs(staff.rect.left - b) < d && std::abs(staff.rect.right - a) < d))
            continue;
        // Both ends must match the same full staff. That keeps short staves in a side-by-side
        // fragment, whose ends lie far from the common ones. Staves deleted earlier in the loop
        // have no lines and so cannot serve as the match.
        const bool bMatched = std::any_of(m_staves.begin(), m_staves.end(), [&](const auto& pFull) {
            return pFull->LineCount() >= 5 && std::abs(pFull->rect.left - staff.rect.left) < d &&
                   std::abs(pFull->rect.right - staff.rect.right) < d;
        });
        if (!bMatched)
            DeleteStaff(staff);
    }

    // The usual gap from a census of the staves' mean gaps.
    struct Cluster {
        // Membership is measured from this founding gap, not from the moving mean, so a cluster
        // cannot drift as it grows.
        int first;
        double mean;
        int count;
    };
    std::vector<Cluster> clusters;
    double total = 0.0;
    int counted = 0;
    for (const auto& pStaff : m_staves) {
        if (pStaff->bDeleted || pStaff->LineCount() < 2)
            continue;
        const int g = NsfGapsOf(*pStaff).mean;
        total += g;
        ++counted;
        // A gap joins the first cluster whose founding gap it meets within a third. For a founding
        // gap of 20, a gap of 26 joins, since 3 × 6 = 18, but 27 gives 21 and starts a new
        // cluster.
        auto it = std::find_if(clusters.begin(), clusters.end(),
                               [g](const Cluster& c) { return c.first >= 3 * std::abs(g - c.first); });
        if (it == clusters.end())
            clusters.push_back({g, double(g), 1});
        else {
            it->mean = (it->mean * it->count + g) / (it->count + 1);
            ++it->count;
        }
    }
    // With three clusters or fewer, or when no cluster holds two staves, this plain mean over the
    // staves stays the usual gap.
    double usual = counted > 0 ? total / counted : 0.0;
    if (clusters.size() > 3) {
        // Single staves with smaller gaps are set aside: the smallest mean
        // of a cluster of two staves or more.
        bool bFound = false;
        for (const Cluster& c : clusters)
            if (c.count >= 2 && (!bFound || c.mean < usual)) {
                usual = c.mean;
                bFound = true;
            }
    }

    for (size_t i = 0; i < m_staves.size(); ++i) {
        TNsfStaff& staff = *m_staves[i];
        // Lines more than four usual gaps apart do not make a staff: at a usual gap of 20, a mean
        // above 80 breaks it up.
        if (staff.bDeleted || staff.LineCount() < 2 || NsfGapsOf(staff).mean <= 4.0 * usual)
            continue;
        const std::vector<TNsfLine*> lines = staff.lines;
        DeleteStaff(staff);
        // A pair becomes two one-line staves, which may be percussion lines and are judged again
        // in DropLoneLines. The lines of a larger group lose their owner but stay in the list,
        // where FindFreeLine can still pick them up.
        if (lines.size() == 2)
            for (TNsfLine* pLine : lines)
                AddStaff({pLine});
    }
    Purge();
    return true;
}

void CNonstandardStaveFinder::RepairStaves()
{
    // The largest gap may exceed the smallest by half: 10 and 15 are even, 10 and 16 are not. A
    // staff of two lines has a single gap and is never uneven, so only the second loop can add to
    // it.
    auto uneven = [](const TNsfStaff& staff) {
        const TNsfGaps gaps = NsfGapsOf(staff);
        return gaps.largest > gaps.smallest + gaps.smallest / 2;
    };
    // Inner gaps are filled in all staves before any staff grows outward. ExtendStaff projects the
    // mean gap beyond the outer lines, and a missing inner line would make that gap too wide.
    for (size_t i = 0; i < m_staves.size(); ++i) {
        TNsfStaff& staff = *m_staves[i];
        if (staff.bDeleted || staff.LineCount() < 2 || staff.LineCount() > 4)
            continue;
        // Each success adds a line and CanTakeLines refuses a seventh, so the loop ends.
        while (!staff.bDeleted && uneven(staff) && FillLargestGap(staff)) {
        }
    }
    for (size_t i = 0; i < m_staves.size(); ++i) {
        TNsfStaff& staff = *m_staves[i];
        if (staff.bDeleted || staff.LineCount() < 2 || staff.LineCount() > 4)
            continue;
        while (!staff.bDeleted && ExtendStaff(staff)) {
        }
    }
    Purge();
}

// Puts a free line into the widest gap on trial and keeps it only if the gaps then come out nearly
// even; otherwise the line and its former staff are restored.
bool CNonstandardStaveFinder::FillLargestGap(TNsfStaff& staff)
{
    if (staff.LineCount() < 2 || !CanTakeLines(staff, 1))
        return false;
    const TNsfGaps gaps = NsfGapsOf(staff);
    const int e = staff.lines[gaps.largestIndex]->meanRow;
    const int h = staff.lines[gaps.largestIndex + 1]->meanRow;
    // For rows 100, 110, 130 and 140 the search aims at row 120, strictly between 110 and 130 and
    // less than 5 rows off. A gap under 4 rows gives a tolerance of 0 and finds nothing. If two
    // pieces were joined by the search, they stay joined even when the line is refused.
    TNsfLine* pLine = FindFreeLine(staff.rect.left, staff.rect.right, (e + h) / 2, staff.rect.Width() / 10,
                                   (h - e) / 4, e, h);
    if (pLine == nullptr)
        return false;
    // Kept to put the line back when it does not even the gaps.
    const std::vector<CRect> formerSegments = pLine->segments;
    const CRect formerRect = pLine->rect;
    const int formerRow = pLine->meanRow;
    TNsfStaff* pFormer = pLine->pOwner;
    const CRect staffRect = staff.rect;

    // MoveLineInto would delete the one-line staff that this empties, and then the line could not
    // be put back, so the steps are done by hand.
    DetachLine(*pLine);
    staff.AddLine(pLine);
    // AddLine has widened the staff by the new line. Restoring the old box cuts off what sticks
    // out, and may delete the line if none of it lies inside.
    SetStaffBox(staff, staffRect);
    SortStaffLines(staff);
    const bool bInStaff = !pLine->bDeleted;
    const TNsfGaps after = NsfGapsOf(staff);
    // A line at 121 in the example turns the gaps into 10, 11, 9 and 10, and 11 < 18 keeps it.
    if (bInStaff && after.largest < 2 * after.smallest) {
        if (pFormer != nullptr && pFormer->lines.empty())
            DeleteStaff(*pFormer);
        return true;
    }
    if (bInStaff)
        std::erase(staff.lines, pLine);
    // A line that the clipping deleted can be revived because no Purge has run since, so the
    // object still exists.
    pLine->bDeleted = false;
    pLine->segments = formerSegments;
    pLine->rect = formerRect;
    pLine->meanRow = formerRow;
    pLine->pOwner = pFormer;
    // The line is pushed back directly because the former staff's rectangle was never changed.
    if (pFormer != nullptr)
        pFormer->lines.push_back(pLine);
    staff.rect = staffRect;
    return false;
}

// Adds at most one line, a mean gap above the top line or below the bottom line. RepairStaves
// repeats the call until it fails, and each success moves the outer edge and so the next rows to
// try.
bool CNonstandardStaveFinder::ExtendStaff(TNsfStaff& staff)
{
    if (staff.LineCount() < 2 || !CanTakeLines(staff, 1))
        return false;
    const int d = NsfGapsOf(staff).mean;
    const int above = staff.lines.front()->meanRow - d;
    const int below = staff.lines.back()->meanRow + d;
    // Rows 100, 120 and 140 give d = 20 and g = 11: a line from 69 to 91 or from 149 to 171 is
    // accepted.
    const int g = d / 2 + 1;
    const int width = staff.rect.Width();

    TNsfLine* pFound = nullptr;
    for (const auto& pLine : m_lines) {
        if (!IsFreeLine(*pLine) || pLine->pOwner == &staff)
            continue;
        UpdateLineBox(*pLine);
        // Half the staff's width is enough here, and the last fitting line in the list wins.
        if (2 * pLine->rect.Width() >= width &&
            (NsfWithin(pLine->meanRow, above, g) || NsfWithin(pLine->meanRow, below, g)))
            pFound = pLine.get();
    }
    // The stricter search compares the ends as well, and it can join two pieces. The row above is
    // tried before the row below.
    if (pFound == nullptr)
        pFound = FindFreeLine(staff.rect.left, staff.rect.right, above, width / 10, g, above - g, above + g);
    if (pFound == nullptr)
        pFound = FindFreeLine(staff.rect.left, staff.rect.right, below, width / 10, g, below - g, below + g);
    if (pFound == nullptr || pFound->pOwner == &staff)
        return false;
    MoveLineInto(*pFound, staff);
    return true;
}

// Looks first for a whole line near the wanted row, then for a left and a right piece that
// together span the staff. The result is not moved: it keeps its present owner, and the caller has
// to take it over.
TNsfLine* CNonstandardStaveFinder::FindFreeLine(int left, int right, int wantedRow, int endTolerance,
                                                int rowTolerance, int lowestRow, int highestRow)
{
    const int a = left;
    const int b = right;
    const int d = endTolerance;
    auto inRange = [&](const TNsfLine& line) {
        // Both limits are exclusive, so the lines that bound a gap can never be returned as its
        // filling.
        return IsFreeLine(line) && line.meanRow > lowestRow && line.meanRow < highestRow;
    };
    TNsfLine* pBest = nullptr;
    // Starting at the tolerance with a strict comparison does two jobs: it keeps the nearest line
    // and rejects any that is rowTolerance or more away.
    int bestDistance = rowTolerance;
    for (const auto& pLine : m_lines) {
        TNsfLine& line = *pLine;
        if (!inRange(line))
            continue;
        // SetStaffBox leaves boxes empty, so they are refreshed here. The pair search below relies
        // on this loop having done so for each line in range.
        UpdateLineBox(line);
        const CRect& r = line.rect;
        if (!NsfWithin(r.left, a, d) && !NsfWithin(r.right, b, d))
            continue;
        // A width that is off by the end tolerance or more is accepted only for a line that starts
        // left of the staff.
        if (std::abs(r.Width() - (b - a)) >= d && r.left >= a)
            continue;
        const int distance = std::abs(line.meanRow - wantedRow);
        if (distance < bestDistance) {
            bestDistance = distance;
            pBest = &line;
        }
    }
    if (pBest != nullptr)
        return pBest;

    // A line broken in two: a left piece and a right piece in the rows.
    TNsfLine* pLeft = nullptr;
    TNsfLine* pRight = nullptr;
    bestDistance = rowTolerance;
    for (const auto& pM : m_lines) {
        if (!inRange(*pM) || !NsfWithin(pM->rect.left, a, d))
            continue;
        for (const auto& pN : m_lines) {
            // The right piece must start at or after the end of the left one, with a gap below
            // three end tolerances: for a staff 1000 wide and a tolerance of 100, up to 299
            // pixels.
            if (pN == pM || !inRange(*pN) || !NsfWithin(pN->rect.right, b, d) || pN->rect.left < pM->rect.right ||
                pN->rect.left - pM->rect.right >= 3 * d)
                continue;
            const int distance = std::abs((pM->meanRow + pN->meanRow) / 2 - wantedRow);
            if (distance < bestDistance) {
                bestDistance = distance;
                pLeft = pM.get();
                pRight = pN.get();
            }
        }
    }
    if (pLeft == nullptr)
        return nullptr;
    // The left piece survives the join, so the right one's owner is noted and its emptied staff
    // removed, as in GroupLinesIntoStaves.
    JoinLines(*pLeft, *pRight);
    TNsfStaff* pFormer = pRight->pOwner;
    DeleteLine(*pRight);
    if (pFormer != nullptr && pFormer->lines.empty())
        DeleteStaff(*pFormer);
    return pLeft;
}

void CNonstandardStaveFinder::MergeStaves()
{
    const int tolerance = m_content.Width() / 50 + 1;
    // A merge changes the rows, gaps and box of a staff, so pairs refused before may now fit, and
    // the search starts over. It ends because each merge deletes one staff.
    for (bool bMerged = true; bMerged;) {
        bMerged = false;
        for (size_t i = 0; i < m_staves.size() && !bMerged; ++i)
            for (size_t j = i + 1; j < m_staves.size() && !bMerged; ++j) {
                TNsfStaff& a = *m_staves[i];
                TNsfStaff& b = *m_staves[j];
                if (a.bDeleted || b.bDeleted || a.lines.empty() || b.lines.empty() ||
                    !NsfWithin(a.rect.right, b.rect.right, tolerance))
                    continue;
                const int aFirst = a.lines.front()->meanRow;
                const int aLast = a.lines.back()->meanRow;
                const int bFirst = b.lines.front()->meanRow;
                const int bLast = b.lines.back()->meanRow;
                // True when the rows of one staff lie strictly inside those of the other, as when
                // one staff's lines were gathered in two groups.
                bool bMerge = (aFirst > bFirst && aLast < bLast) || (bFirst > aFirst && bLast < aLast);
                const TNsfGaps ga = NsfGapsOf(a);
                const TNsfGaps gb = NsfGapsOf(b);
                if (!bMerge && (ga.count > 0 || gb.count > 0)) {
                    const int smallest = ga.count > 0 && gb.count > 0 ? std::min(ga.smallest, gb.smallest)
                                         : ga.count > 0              ? ga.smallest
                                                                     : gb.smallest;
                    // Whichever staff is on top, the larger difference is the distance between
                    // them, negative if they overlap. Staves at rows 100 to 120 and 135 to 155
                    // with gaps of 10 merge, as 15 < 20. Two single lines have no gap to compare
                    // and are left apart.
                    bMerge = std::max(bFirst - aLast, aFirst - bLast) < 2 * smallest;
                }
                // Touching staves stay apart, and a knot holds twelve lines.
                if (!bMerge || !CanTakeLines(a, b.LineCount()))
                    continue;
                const CRect united = NsfUnion(a.rect, b.rect);
                // A copy is needed because DetachLine erases from b.lines.
                for (TNsfLine* pLine : std::vector<TNsfLine*>(b.lines)) {
                    DetachLine(*pLine);
                    a.AddLine(pLine);
                }
                DeleteStaff(b);
                SortStaffLines(a);
                SetStaffBox(a, united);
                bMerged = true;
            }
    }
    Purge();
}

// Staves are numbered in list order against two open systems, the current one and the one before
// it. This lets the staves of two side-by-side fragments alternate in the list and still get back
// to their own system.
void CNonstandardStaveFinder::AssignSystems()
{
    const int c = m_content.Width() / 10;
    CRect current;
    CRect previous;
    int currentSystem = -1;
    int previousSystem = -1;
    std::vector<int> systemFlags;
    // An empty box never matches, so the first staff opens system 0.
    auto matches = [c](const CRect& staff, const CRect& system) {
        return !system.IsRectEmpty() && NsfWithin(staff.Width(), system.Width(), c) &&
               NsfWithin(staff.left, system.left, c) && NsfWithin(staff.right, system.right, c);
    };
    for (const auto& pStaff : m_staves) {
        TNsfStaff& staff = *pStaff;
        if (matches(staff.rect, current)) {
            staff.system = currentSystem;
            current = NsfUnion(current, staff.rect);
        } else if (matches(staff.rect, previous)) {
            staff.system = previousSystem;
            previous = NsfUnion(previous, staff.rect);
        } else {
            previous = current;
            previousSystem = currentSystem;
            current = staff.rect;
            currentSystem = static_cast<int>(systemFlags.size());
            systemFlags.push_back(0);
            staff.system = currentSystem;
            if (!previous.IsRectEmpty()) {
                // With systems 100 to 1000 and then 1100 to 1900, the new staff starts beyond the
                // previous right edge, so the two are halves of a split and both stay open. A
                // staff that starts left of that edge stands below instead, and the previous
                // system is closed.
                if (staff.rect.left < previous.right) {
                    previous.SetRectEmpty();
                    previousSystem = -1;
                } else {
                    systemFlags[static_cast<size_t>(currentSystem)] |= STAFF_SPLIT_RIGHT;
                    systemFlags[static_cast<size_t>(previousSystem)] |= STAFF_SPLIT_LEFT;
                }
            }
        }
    }
    // A system may be marked as a left half only after its staves were numbered, so the flags are
    // handed out once all systems are known.
    for (const auto& pStaff : m_staves)
        pStaff->splitFlags = systemFlags[static_cast<size_t>(pStaff->system)];
}

// Each staff counts by its number of gaps: a five-line staff with mean 20 and a two-line staff
// with mean 30 give (80 + 30 + 2) / 5 = 22. Without any gap the spacing is taken as 20.
void CNonstandardStaveFinder::ComputeMeanSpacing()
{
    long long total = 0;
    long long weight = 0;
    for (const auto& pStaff : m_staves) {
        const int n = pStaff->LineCount();
        if (n < 2)
            continue;
        total += static_cast<long long>(NsfGapsOf(*pStaff).mean) * (n - 1);
        weight += n - 1;
    }
    m_meanSpacing = weight > 0 ? static_cast<int>((total + weight / 2) / weight) : 20;
}

// Needs m_meanSpacing to be set already, since HasMarksAbove scales its strip and its threshold by
// it.
void CNonstandardStaveFinder::DropLoneLines()
{
    for (const auto& pStaff : m_staves) {
        TNsfStaff& staff = *pStaff;
        if (staff.LineCount() != 1)
            continue;
        // A line at the content's top or bottom edge is a frame.
        if (std::abs(staff.rect.top - m_content.top) <= 5 ||
            std::abs(NsfLastRow(staff.rect) - NsfLastRow(m_content)) <= 5 || !HasMarksAbove(staff))
            DeleteStaff(staff);
    }
    Purge();
}

bool CNonstandardStaveFinder::HasMarksAbove(const TNsfStaff& staff)
{
    const int s = m_meanSpacing;
    for (const TNsfLine* pLine : staff.lines)
        for (const CRect& segment : pLine->segments) {
            // The strip is one spacing high, reaches one spacing past both ends, and stops just
            // above the segment so that the line's own ink is not counted. At a spacing of 20, one
            // column with more than 10 in the profile is enough.
            const CRect above = ClipToPage(CRect(segment.left - s, segment.top - s, segment.right + s, segment.top));
            int mn = 0;
            int mx = 0;
            int mean = 0;
            int16_t* columns = nullptr;
            if (ColumnProfile(above, 7, mn, mx, mean, columns) && 2 * mx > s)
                return true;
        }
    return false;
}

void CNonstandardStaveFinder::MarkSplitEnds()
{
    for (size_t i = 0; i < m_staves.size(); ++i) {
        TNsfStaff& staff = *m_staves[i];
        // First and last are judged by the neighbours in the list, so this needs the staves of a
        // system to stand next to each other there.
        const bool bFirst = i == 0 || m_staves[i - 1]->system != staff.system;
        const bool bLast = i + 1 == m_staves.size() || m_staves[i + 1]->system != staff.system;
        // The side bits are read before any are added, so both shifts start from the same value. A
        // staff alone in its system gets the first and the last mark; without a split both shifts
        // add nothing.
        const int flags = staff.splitFlags & (STAFF_SPLIT_LEFT | STAFF_SPLIT_RIGHT);
        if (bFirst)
            staff.splitFlags |= flags << 1;
        if (bLast)
            staff.splitFlags |= flags << 2;
    }
}

void CNonstandardStaveFinder::TrimStaffEnds()
{
    for (const auto& pStaff : m_staves) {
        TNsfStaff& staff = *pStaff;
        const int n = staff.LineCount();
        if (n == 0)
            continue;
        int mn = 0;
        int mx = 0;
        int mean = 0;
        int16_t* columns = nullptr;
        if (!ColumnProfile(staff.rect, 8, mn, mx, mean, columns))
            continue;
        const int width = staff.rect.Width();
        // Lines of one pixel give exactly the line count where they run.
        const int lineColumn = NsfStaffThickness(staff) < 1.5 ? n : n + 1;
        CRect trimmed = staff.rect;
        // Walks in from the right to the first column with enough ink for all the lines. A
        // five-line staff needs 5 where the lines are one pixel thick, otherwise 6. If no column
        // qualifies, the right end stays.
        for (int x = width - 1; x >= 0; --x)
            if (columns[x] >= lineColumn) {
                trimmed.right = staff.rect.left + x + 1;
                break;
            }
        // Columns left of a gap in the lines are a brace or a bracket.
        for (int x = std::min(staff.rect.Height(), width - 1); x >= 0; --x)
            if (columns[x] < n) {
                // The walk starts one staff height in from the left and stops at the first column
                // with too little ink. A break at column 12 moves the left end in by 13; with no
                // break the end stays, as there is nothing to separate from the lines.
                trimmed.left = staff.rect.left + x + 1;
                break;
            }
        if (trimmed != staff.rect && !trimmed.IsRectEmpty())
            SetStaffBox(staff, trimmed);
        // Clipping can remove each line that lay wholly in a trimmed end, and a staff without
        // lines must not reach the table.
        if (staff.lines.empty())
            DeleteStaff(staff);
    }
    Purge();
}

void CNonstandardStaveFinder::WriteStaffTable(TStaffTable& table) const
{
    // Staves beyond the table's capacity are left out in list order.
    const int count = std::min(static_cast<int>(m_staves.size()), STAFF_TABLE_MAX_STAVES);
    table.staffCount() = count;
    for (int i = 1; i <= 4; ++i)
        table.header[i] = 0;
    table.currentRecord = &table.records[0];
    for (int i = 0; i < count; ++i)
        FillStaffRecord(*m_staves[static_cast<size_t>(i)], table.records[i], m_meanSpacing);
}

void CNonstandardStaveFinder::FillStaffRecord(const TNsfStaff& staff, TStaffRecord& record, int spacing) const
{
    record = TStaffRecord{};
    record.columnInk() = static_cast<int32_t>(NsfStaffThickness(staff));
    // This page-wide value stands only for a single line; with two lines or more it is replaced at
    // the end by the staff's own spacing.
    record.lineSpacing() = spacing;
    record.leftX() = staff.rect.left;
    // The staff's right edge is exclusive but the record holds the last column, hence the minus
    // one.
    record.rightX() = staff.rect.right - 1;
    record.knotCount() = STAFF_RECORD_MAX_KNOTS;
    record.splitFlags() = staff.splitFlags;
    const int W = record.rightX() - record.leftX();
    // A knot holds twelve lines; the finder never makes more.
    const int n = std::min(staff.LineCount(), STAFF_KNOT_MAX_LINES);
    for (int k = 0; k < STAFF_RECORD_MAX_KNOTS; ++k) {
        TStaffKnot& knot = record.knots[k];
        // Knots stand an eighth of the width apart: with W = 1600, knot 3 lies 600 pixels from the
        // left end, and k = 8 would fall exactly on rightX.
        knot.x() = k * W / 8 + record.leftX();
        knot.lineCount() = n;
        knot.spacingHint() = spacing;
    }
    // This has to follow the loop above, because FillLineRows reads the x of each knot.
    for (int j = 0; j < n; ++j)
        FillLineRows(j, record, *staff.lines[static_cast<size_t>(j)]);
    if (n >= 2) {
        long long sum = 0;
        for (const TStaffKnot& knot : record.knots)
            for (int j = 0; j + 1 < n; ++j)
                sum += knot.lineY(j + 1) - knot.lineY(j);
        // The mean gap over all knots, rounded down: five lines that span 80 rows at every knot
        // give 80 / 4 = 20.
        record.lineSpacing() = static_cast<int32_t>(sum / ((n - 1) * STAFF_RECORD_MAX_KNOTS));
    }
}

// Interpolates the line's row at each knot, so a sloping or bent line is followed along the staff.
// The segments must be ordered from left to right.
void CNonstandardStaveFinder::FillLineRows(int j, TStaffRecord& record, const TNsfLine& line)
{
    if (line.segments.empty())
        return;
    // The line as a polyline through its segments' middles and junctions.
    std::vector<POINT> points;
    const CRect& first = line.segments.front();
    points.push_back({first.left, NsfMidRow(first)});
    for (size_t i = 1; i < line.segments.size(); ++i) {
        const CRect& a = line.segments[i - 1];
        const CRect& b = line.segments[i];
        // A segment from 100 to 200 at row 50 and one from 210 to 300 at row 54 meet at x = (199 +
        // 210) / 2 = 204, row 52.
        points.push_back({(a.right - 1 + b.left) / 2, (NsfMidRow(a) + NsfMidRow(b)) / 2});
    }
    const CRect& last = line.segments.back();
    points.push_back({last.right - 1, NsfMidRow(last)});

    for (TStaffKnot& knot : record.knots) {
        const int x = knot.x();
        // Knots right of the line keep its last row, and those left of it take its first row, so a
        // line shorter than the staff is extended level.
        int row = points.back().y;
        if (x <= points.front().x)
            row = points.front().y;
        else
            for (size_t i = 1; i < points.size(); ++i)
                if (x <= points[i].x) {
                    const POINT& p = points[i - 1];
                    const POINT& q = points[i];
                    // Between (100, 50) and (204, 52), a knot at x = 152 gets 50 + 2 × 52 / 104 =
                    // 51. Points that share an x, as with a segment one pixel wide, would divide
                    // by zero and take the later row instead.
                    row = q.x == p.x ? q.y : p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                    break;
                }
        knot.lineY(j) = row;
    }
}

} // namespace tv
