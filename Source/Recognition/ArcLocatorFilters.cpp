// Arc end snapping onto the notes an arc joins, and the filters that keep
// beams, duplicates, filled shapes and pedal lines out of the arcs.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

namespace {

// Both edges must be lower at the last column than at the first. A flat piece, or one where a
// single edge drops, therefore counts as not descending and passes as a rising one in the test
// below.
bool PieceDescends(const TArcPiece& piece)
{
    return piece.lastY0 > piece.firstY0 && piece.lastY1 > piece.firstY1;
}

// Whether a piece at the left (bLeftEnd) or the right end slopes as the
// arc does there: an under-arc comes down from its left end and goes up to
// its right end, an over-arc the other way.
bool PieceFitsArcEnd(const TArcPiece& piece, bool bLeftEnd, bool bOver)
{
    return PieceDescends(piece) == (bLeftEnd != bOver);
}

CPoint ArcNoteCentre(const CRect& box)
{
    // Works on the doubled centre with right and bottom exclusive: left 10 and width 5 cover
    // columns 10 to 14 and give (20 + 4) / 2 = 12.
    return CPoint((2 * box.left + box.Width() - 1) / 2, (2 * box.top + box.Height() - 1) / 2);
}

double ArcSquaredDistance(const CPoint& a, const POINT& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

// Finds the pair of equal-pitch heads that best fits the arc's ends EL and ER, by the smallest sum
// of squared distances. On false, left and right are not written.
bool CArcLocator::FindEndNotes(const CRect& runBox, const POINT& EL, const POINT& ER, bool bOver, CRect& left,
                               CRect& right) const
{
    const int span = ER.x - EL.x;
    const int s = m_pStaff->lineSpacing();
    // The search reaches one arc length beyond either end. An over-arc looks for heads below its
    // run's top, an under-arc above it, up to three spacings past the ends.
    CRect search(EL.x - span, 0, EL.x + 2 * span + 1, 0);
    if (bOver) {
        search.top = runBox.top;
        search.bottom = std::max(EL.y, ER.y) + 3 * s + 1;
    } else {
        search.top = std::min(EL.y, ER.y) - 3 * s;
        search.bottom = runBox.top + 1;
    }
    m_pRunImage->ClipRectToPage(search);
    CLocStaveData& data = *m_pSet->GetStaveData(m_nCurrentStaff);
    double best = -1.0;
    for (int gi = data.stemCount - 1; gi > 0; --gi) {
        const CLocStem& group = data.stems[gi];
        for (int n = 0; n < group.noteCount; ++n) {
            const CLocNote& t = group.notes[n];
            if (t.valid == 0)
                continue;
            // The same pitch in the nearest group to the right that has it.
            const CLocNote* pMatch = nullptr;
            // The groups are walked as stored from right to left, so a smaller index lies further
            // right and the first match is the nearest. The test of a.right against b.left below
            // rejects pairs that overlap.
            for (int gj = gi - 1; gj >= 0 && pMatch == nullptr; --gj) {
                const CLocStem& other = data.stems[gj];
                for (int k = 0; k < other.noteCount && pMatch == nullptr; ++k) {
                    if (other.notes[k].valid != 0 && other.notes[k].pitch == t.pitch)
                        pMatch = &other.notes[k];
                }
            }
            if (pMatch == nullptr)
                continue;
            const CRect& a = t.headBox;
            const CRect& b = pMatch->headBox;
            // Beyond the search limits, the run itself must lie between the outer sides of the two
            // heads. Rows are tested on the left head alone, as its partner has the same pitch.
            if (a.right > b.left || a.left < search.left || b.right > search.right || a.top < search.top ||
                a.top >= search.bottom || runBox.left < a.left || runBox.right > b.right)
                continue;
            const double cost = ArcSquaredDistance(ArcNoteCentre(a), EL) + ArcSquaredDistance(ArcNoteCentre(b), ER);
            if (best < 0.0 || cost < best) {
                best = cost;
                left = a;
                right = b;
            }
        }
    }
    return best >= 0.0;
}

// Moves an arc's ends out to the strokes found beside the two notes it joins. An end stays where
// it is unless ReachesRow can follow ink from the stroke to it.
void CArcLocator::SnapArcEnds(const CRect& runBox, POINT& EL, POINT& ER, bool bOver)
{
    CRect leftNote;
    CRect rightNote;
    if (!FindEndNotes(runBox, EL, ER, bOver, leftNote, rightNote))
        return;
    const int c = (3 * m_pStaff->lineSpacing() + 1) / 2;
    // The box beside a note, from its centre towards the other end.
    const auto besideBox = [&](const CRect& note, bool bLeftNote) {
        const CPoint centre = ArcNoteCentre(note);
        const int width = c + note.Width() / 2;
        const int height = c + note.Height() / 2;
        // The box includes the centre's own column and row, hence the + 1 where it extends left or
        // up. For s = 10 it reaches 15 pixels plus half a head from the centre.
        const int x = bLeftNote ? centre.x : centre.x - width + 1;
        const int y = bOver ? centre.y - height + 1 : centre.y;
        CRect box(x, y, x + width, y + height);
        m_pRunImage->ClipRectToPage(box);
        return box;
    };
    const CRect leftBox = besideBox(leftNote, true);
    const CRect rightBox = besideBox(rightNote, false);
    if (leftBox.Width() <= 0 || leftBox.Height() <= 0 || rightBox.Width() <= 0 || rightBox.Height() <= 0)
        return;
    // Both traces start at a note's centre column and run towards the other note, but the pieces
    // come back ordered left to right.
    CollectEndPieces(leftBox, 1, m_leftPieces);
    CollectEndPieces(rightBox, -1, m_rightPieces);
    for (const TArcPiece& l : m_leftPieces) {
        for (const TArcPiece& r : m_rightPieces) {
            const int lTop = std::min(l.firstY0, l.lastY0);
            const int lBottom = std::max(l.firstY1, l.lastY1);
            const int rTop = std::min(r.firstY0, r.lastY0);
            const int rBottom = std::max(r.firstY1, r.lastY1);
            if (lTop > rBottom || rTop > lBottom || !PieceFitsArcEnd(l, true, bOver) ||
                !PieceFitsArcEnd(r, false, bOver))
                continue;
            // The first pair that overlaps in rows and slopes the right way decides, even if
            // neither end then moves. The new end is the piece's outer column, on its lower edge
            // for an over-arc and its upper edge for an under-arc.
            if (ReachesRow(l, EL, 1, bOver))
                EL = POINT{l.firstX, bOver ? l.firstY1 : l.firstY0};
            if (ReachesRow(r, ER, -1, bOver))
                ER = POINT{r.lastX, bOver ? r.lastY1 : r.lastY0};
            return;
        }
    }
}

void CArcLocator::CollectEndPieces(const CRect& box, int nDir, std::vector<TArcPiece>& pieces)
{
    // Lists the columns the traces of this box have passed through. A run that overlaps a listed
    // one belongs to a stroke already followed and is not traced again.
    m_endPieces.clear();
    pieces.clear();
    const int first = nDir > 0 ? box.left : box.right - 1;
    for (int x = first; x >= box.left && x < box.right; x += nDir) {
        for (int y = box.top; y < box.bottom;) {
            int start = y;
            int end = 0;
            const int kind = m_pRunImage->GetColumnRunAt(x, start, end);
            // A run that does not advance would keep this loop going for good.
            if (end <= y)
                break;
            y = end;
            if (kind != RUN_BLACK)
                continue;
            const int y0 = std::max<int>(start, box.top);
            const int y1 = std::min<int>(end, box.bottom) - 1;
            const bool bListed = std::any_of(m_endPieces.begin(), m_endPieces.end(), [&](const TArcColumnSpan& p) {
                return p.x == x && p.y0 <= y1 && y0 <= p.y1;
            });
            if (bListed)
                continue;
            TArcPiece piece;
            // Reason 2 is a stop at a staff line, 3 a stop at a column too tall for a stroke, 0 a
            // stroke that ran out of ink or page. Pieces ending with 0 are not kept.
            const int reason = TraceRunComponent(y0, y1, x, nDir, false, piece);
            // One that stopped in its first column (a stem, a head, a line)
            // followed no stroke: it has no slope to fit an arc's end by.
            if ((reason == 2 || reason == 3) && piece.lastX != piece.firstX)
                pieces.push_back(piece);
        }
    }
}

// Follows connected black runs column by column from x in direction nDir and returns why it
// stopped. The piece describes the first and last columns followed, without the one that stopped
// it, so a stop in the starting column gives firstX equal to lastX.
int CArcLocator::TraceRunComponent(int y0, int y1, int x, int nDir, bool bLineContact, TArcPiece& piece)
{
    const int s = m_pStaff->lineSpacing();
    // Two thirds of a spacing, rounded: 7 rows for s = 10.
    const int tall = (4 * s + 3) / 6;
    m_columnRuns.assign(1, TRunSpan{y0, y1});
    m_nextColumnRuns.clear();
    int lastY0 = y0;
    int lastY1 = y1;
    int lastX = x;
    int reason = 0;
    for (int cx = x;;) {
        // The height is taken from the top of the first run to the bottom of the last, so branches
        // count together with the gap between them.
        int top = m_columnRuns.front().first;
        int bottom = m_columnRuns.back().last;
        if (bottom - top + 1 >= tall) {
            const int contact = bLineContact ? FindLineContact(cx, nDir) : -1;
            if (contact < 0) {
                reason = 3;
                break;
            }
            // FindLineContact has already moved m_columnRuns on to this column, so top and bottom
            // must be read again. The column also meets the staff line test below, which turns a
            // stop for height into reason 2.
            cx = contact;
            top = m_columnRuns.front().first;
            bottom = m_columnRuns.back().last;
        }
        if (FindStaffLineAt(top, bottom, cx) >= 0) {
            reason = 2;
            break;
        }
        m_endPieces.push_back(TArcColumnSpan{top, bottom, cx});
        lastY0 = top;
        lastY1 = bottom;
        lastX = cx;
        cx += nDir;
        if (cx < 0 || cx >= PageWidth())
            break;
        m_nextColumnRuns.clear();
        m_pRunImage->CollectColumnRuns(m_columnRuns, cx, m_nextColumnRuns, TBox{}, RUN_BLACK, true);
        if (m_nextColumnRuns.empty())
            break;
        m_columnRuns.swap(m_nextColumnRuns);
    }
    TArcPiece followed{y0, y1, x, lastY0, lastY1, lastX};
    // A trace to the left is turned round, so that first is the left end whichever way it ran:
    // from 200 back to 180 gives firstX 180 and lastX 200.
    if (nDir < 0)
        followed = TArcPiece{lastY0, lastY1, lastX, y0, y1, x};
    piece = followed;
    return reason;
}

// Steps on through a tall column for a few more columns, 6 for s = 10, looking for one that is low
// again and lies on a staff line. It advances m_columnRuns as it goes, even when it returns -1, so
// after a failure the caller cannot resume from its old column.
int CArcLocator::FindLineContact(int x, int nDir)
{
    const int s = m_pStaff->lineSpacing();
    const int tall = (4 * s + 3) / 6;
    const int limit = (s + 1) / 2 + 1;
    for (int k = 1, cx = x + nDir; k <= limit && cx >= 0 && cx < PageWidth(); ++k, cx += nDir) {
        m_nextColumnRuns.clear();
        m_pRunImage->CollectColumnRuns(m_columnRuns, cx, m_nextColumnRuns, TBox{}, RUN_BLACK, true);
        if (m_nextColumnRuns.empty())
            return -1;
        m_columnRuns.swap(m_nextColumnRuns);
        const int top = m_columnRuns.front().first;
        const int bottom = m_columnRuns.back().last;
        if (bottom - top + 1 < tall && FindStaffLineAt(top, bottom, cx) >= 0)
            return cx;
    }
    return -1;
}

// Tells whether unbroken ink leads from the piece's outer column to the given end. It reuses
// m_columnRuns and m_nextColumnRuns, so it must not run in the middle of a trace.
bool CArcLocator::ReachesRow(const TArcPiece& piece, const POINT& end, int nDir, bool bOver)
{
    if (!PieceFitsArcEnd(piece, nDir > 0, bOver))
        return false;
    const int x = nDir > 0 ? piece.firstX : piece.lastX;
    const int y0 = nDir > 0 ? piece.firstY0 : piece.lastY0;
    const int y1 = nDir > 0 ? piece.firstY1 : piece.lastY1;
    const int top = bOver ? end.y : y0;
    const int bottom = bOver ? y1 : end.y;
    if (top > bottom)
        return false;
    // The path is confined to the rows between the piece's edge and the end. For an over-arc with
    // the piece at x = 100, rows 40 to 44, and the end at (108, 38), that is columns 100 to 108
    // and rows 38 to 44.
    const TBox clip{std::min<int>(x, end.x), top, std::abs(end.x - x) + 1, bottom - top + 1};
    m_columnRuns.assign(1, TRunSpan{std::max(y0, top), std::min(y1, bottom)});
    if (m_columnRuns.front().first > m_columnRuns.front().last)
        return false;
    const int step = end.x > x ? 1 : -1;
    for (int cx = x; cx != end.x;) {
        cx += step;
        m_nextColumnRuns.clear();
        m_pRunImage->CollectColumnRuns(m_columnRuns, cx, m_nextColumnRuns, clip, RUN_BLACK, true);
        if (m_nextColumnRuns.empty())
            return false;
        m_columnRuns.swap(m_nextColumnRuns);
    }
    // Arriving in the end's column is not enough; one of the runs reached must contain the end's
    // row.
    return std::any_of(m_columnRuns.begin(), m_columnRuns.end(),
                       [&](const TRunSpan& span) { return span.first <= end.y && end.y <= span.last; });
}

bool CArcLocator::JoinsSameNote(const CArcheInfo& arc) const
{
    const CLocStaveData& data = *m_pSet->GetStaveData(m_nCurrentStaff);
    // A squared distance, so a head may be about 2.8 spacings from the arc's end: 28 pixels for s
    // = 10, where the limit is 800.
    const double limit = 8.0 * m_pStaff->lineSpacing() * m_pStaff->lineSpacing();
    for (int gi = 0; gi < data.stemCount; ++gi) {
        const CLocStem& a = data.stems[gi];
        // Each pair of groups is tried in both orders, because l must be the left head and r the
        // right one.
        for (int gj = 0; gj < data.stemCount; ++gj) {
            const CLocStem& b = data.stems[gj];
            if (gi == gj || a.noteCount == 0 || b.noteCount == 0)
                continue;
            for (int n = 0; n < a.noteCount; ++n) {
                const CLocNote& l = a.notes[n];
                if (l.valid == 0 || ArcSquaredDistance(ArcNoteCentre(l.headBox), arc.m_first) > limit)
                    continue;
                for (int k = 0; k < b.noteCount; ++k) {
                    const CLocNote& r = b.notes[k];
                    if (r.valid != 0 && r.pitch == l.pitch && l.headBox.right <= r.headBox.left &&
                        ArcSquaredDistance(ArcNoteCentre(r.headBox), arc.m_second) <= limit)
                        return true;
                }
            }
        }
    }
    return false;
}

bool CArcLocator::LooksLikeBeam(const CArcheInfo& arc)
{
    const int L = m_params.plainWidth.mean;
    const double T = m_params.beamThickness.mean;
    const RECT& b = arc.m_bounds;
    // Long and almost flat, like a beam. A tie between two notes of one pitch can look the same,
    // so such a pair overrules this test and the next.
    if (arc.m_span.right - arc.m_span.left > 10 * L && arc.m_span.bottom - arc.m_span.top <= 1.2 * T &&
        !JoinsSameNote(arc))
        return true;
    // How far an end lies from the side of the bounds where the curve peaks: the bottom for a
    // downward curve, the top otherwise.
    const auto height = [&](const POINT& p) { return arc.m_nCurveDown != 0 ? b.bottom - p.y : p.y - b.top; };
    const int d = std::max(height(arc.m_first), height(arc.m_second));
    if (d < 2 * (b.bottom - b.top) && arc.m_second.x - arc.m_first.x > 10 * L && !JoinsSameNote(arc))
        return true;
    // Ends that reach out beyond the bounds by as much as the bounds are wide are not judged by
    // density. Bounds from 100 to 140 with ends at 80 and 160 give 20 + 20 against 40, so the arc
    // is kept.
    if ((b.left - arc.m_first.x) + (arc.m_second.x - b.right) >= b.right - b.left)
        return false;
    // Solid ends: the end of a beam.
    return arc.MeanEndDensity() > 0.9;
}

bool CArcLocator::IsFilledArc(const CArcheInfo& arc) const
{
    const int L = m_params.plainWidth.mean;
    const double T = m_params.beamThickness.mean;
    const RECT& b = arc.m_bounds;
    // An arc whose ends lie well apart across the bounds is not examined, which leaves the narrow
    // shapes. With L = 12, bounds and ends at 100 and 150 pass both comparisons and return false.
    if (arc.m_second.x >= b.left + 2 * L && arc.m_first.x <= b.right - 2 * L)
        return false;
    if (b.left - arc.m_first.x >= 3 && arc.m_second.x - b.right >= 3)
        return false;
    const int width = b.right - b.left;
    if (width <= 0)
        return false;
    const int row = arc.m_nCurveDown != 0 ? b.bottom : b.top;
    double sum = 0.0;
    for (int x = b.left; x < b.right; ++x) {
        int top = row;
        int end = 0;
        if (m_pRunImage->GetColumnRunAt(x, top, end) != RUN_BLACK)
            continue;
        const int length = end - top;
        if (length > 0.8 * T)
            sum += 1.0 / width;
        // Added to the share above, so a column deeper than 2 T weighs five times a merely thick
        // one. In a width of 50, five such columns give 0.5 and pass the limit of 0.4, while
        // merely thick columns need more than 20.
        if (length > 2 * T)
            sum += 4.0 / width;
    }
    return sum > 0.4;
}

bool CArcLocator::DuplicatesArc(const CArcheInfo& arc)
{
    for (const auto& pStored : m_arcs) {
        if (pStored->IsTieOrSlur() && arc.Absorb(*pStored))
            return true;
    }
    return false;
}

// True means that a stored arc already covers this one or has been extended by it, so it need not
// be stored itself. The first stored arc that fits takes it.
bool CArcLocator::MergeWithArc(const CArcheInfo& arc)
{
    if (DuplicatesArc(arc))
        return true;
    const RECT& b = arc.m_bounds;
    const bool bEndAtEdge = std::abs(arc.m_second.x - b.right) <= 1 || std::abs(arc.m_second.x - b.left) <= 1;
    const bool bStartAtEdge = std::abs(arc.m_first.x - b.left) <= 1 || std::abs(arc.m_first.x - b.right) <= 1;
    if (!bEndAtEdge && !bStartAtEdge)
        return false;
    // Where the stroke goes on beyond the flat end.
    const int row = (b.top + b.bottom) / 2;
    int start = 0;
    int end = 0;
    CPoint probe;
    // When both ends are flat, the right one is probed. The row run's end is exclusive and so
    // already the column past the stroke, while on the left the column before start is needed.
    if (bEndAtEdge) {
        start = arc.m_second.x;
        m_pRunImage->GetRowRunAt(start, end, arc.m_second.y);
        probe = CPoint(end, row);
    } else {
        start = arc.m_first.x - 1;
        m_pRunImage->GetRowRunAt(start, end, arc.m_first.y);
        probe = CPoint(start - 1, row);
    }
    const int L = m_params.plainWidth.mean;
    const int T = m_params.beamThickness.mean;
    for (const auto& pStored : m_arcs) {
        CArcheInfo& p = *pStored;
        if (!p.IsTieOrSlur())
            continue;
        // The stored arc begins where this one ends, within T in y and one and a half L in x, so
        // it takes over this arc's start. The next test is the mirror case.
        if (std::abs(p.m_first.y - arc.m_second.y) < T && std::abs(p.m_first.x - arc.m_second.x) < 1.5 * L) {
            p.m_first = arc.m_first;
            p.UpdateSpanRect();
            return true;
        }
        if (std::abs(p.m_second.y - arc.m_first.y) < T && std::abs(p.m_second.x - arc.m_first.x) < 1.5 * L) {
            p.m_second = arc.m_second;
            p.UpdateSpanRect();
            return true;
        }
        const RECT& pb = p.m_bounds;
        if (probe.x >= pb.left && probe.x <= pb.right && probe.y >= pb.top && probe.y <= pb.bottom) {
            p.m_bounds.left = std::min(pb.left, b.left);
            p.m_bounds.right = std::max(pb.right, b.right);
            // The arc that starts further right supplies the right end, and the other keeps or
            // supplies the left one. The span is updated after the ends, since it depends on them.
            if (arc.m_first.x >= p.m_first.x)
                p.m_second = arc.m_second;
            else
                p.m_first = arc.m_first;
            p.UpdateSpanRect();
            return true;
        }
    }
    return false;
}

// True means that the rectangle belongs to a pedal line, stored before or added here, and so is
// not an arc.
bool CArcLocator::TryLongPedal(const CRect& rect, int nStaff)
{
    if (m_pSet->TouchesLongPedal(rect))
        return true;
    CRect line;
    std::vector<CPoint> notches;
    // The probe is optional; without one, no new pedal line is found and the rectangle stays a
    // candidate.
    if (!m_pedalLineProbe || !m_pedalLineProbe(rect, nStaff, line, notches))
        return false;
    // The new line takes in every pedal line it overlaps.
    CLocMgrLongPedal& pedals = m_pSet->m_longPedal;
    // Counting down keeps the remaining indices valid when RemoveAt takes an entry out.
    for (int i = pedals.GetCount() - 1; i >= 0; --i) {
        auto& entry = static_cast<CLocMgrLongPedal::TLongPedalData&>(pedals.GetAt(i));
        CRect common;
        if (!common.IntersectRect(entry.m_rc, line))
            continue;
        line.UnionRect(line, entry.m_rc);
        // The notches of a swallowed line are copied before it is removed, leaving out points the
        // new line already has.
        for (const CPoint& point : entry.m_points) {
            if (std::find(notches.begin(), notches.end(), point) == notches.end())
                notches.push_back(point);
        }
        pedals.RemoveAt(i);
    }
    pedals.Add(nStaff, line, notches);
    return true;
}

} // namespace tv
