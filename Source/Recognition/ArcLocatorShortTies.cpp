// Short ties between neighbouring notes of one pitch, too short for the
// long-run scan: traced from a short run between the notes, tested against
// the notes and the staff lines, and confirmed by the short-tie net.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Resources/ResourceIds.h"

#include <algorithm>

namespace tv {

namespace {

// The short-tie net's labels.
constexpr int SHORT_TIE_BELOW = 207;
// Expected for a = 1, a tie above the heads; the other label goes with a = -1.
constexpr int SHORT_TIE_ABOVE = 208;

// Whether a note head of any staff of the set holds the point.
bool IsOnNoteHead(const CLocMgrSet& set, const POINT& p)
{
    for (int s = 0; s < set.GetStaveCount(); ++s) {
        const CLocStaveData& data = *set.GetStaveData(s);
        for (int i = 0; i < data.stemCount; ++i) {
            const CLocStem& stem = data.stems[i];
            for (int k = 0; k < stem.noteCount; ++k) {
                if (stem.notes[k].headBox.PtInRect(p))
                    return true;
            }
        }
    }
    return false;
}

CRect ShiftedBox(const CRect& box, int dx)
{
    return CRect(box.left + dx, box.top, box.right + dx, box.bottom);
}

} // namespace

// Pairs each note with the first note of equal pitch to its right that is within reach, and scans
// above and below the pair. Stem index 0 is the rightmost group, so a falling j moves right.
void CArcLocator::FindShortTies()
{
    CLocStaveData& data = *m_pSet->GetStaveData(m_nCurrentStaff);
    const int n = data.stemCount;
    // The edge cases below read stems[n - 1] and stems[0], so an empty staff has to leave here.
    if (n == 0)
        return;
    const int reach = m_pStaff->lineSpacing() + m_params.staffHeight;
    const int H = m_params.staffHeight;
    // Later groups lie further left: from the leftmost group rightwards.
    for (int i = n - 1; i >= 0; --i) {
        const CLocStem& group = data.stems[i];
        for (int k = 0; k < group.noteCount; ++k) {
            const CLocNote& t = group.notes[k];
            bool bPaired = false;
            for (int j = i - 1; j >= 0 && !bPaired; --j) {
                const CLocStem& later = data.stems[j];
                for (int m = 0; m < later.noteCount && !bPaired; ++m) {
                    const CLocNote& g = later.notes[m];
                    // The distance runs from the left head's last column to the right head's
                    // first. A note out of reach does not end the search; the next one is tried.
                    if (g.pitch != t.pitch || std::abs(t.headBox.right - 1 - g.headBox.left) > reach)
                        continue;
                    ScanTieBand(t.headBox, g.headBox, 1);
                    ScanTieBand(t.headBox, g.headBox, -1);
                    bPaired = true;
                }
            }
        }
    }
    // Ties from the previous system into the leftmost group, and from the
    // rightmost group on to the next.
    const CLocStem& first = data.stems[n - 1];
    for (int k = 0; k < first.noteCount; ++k) {
        const CRect& head = first.notes[k].headBox;
        // The partner lies in another system, so the head's own box, moved one staff height aside,
        // marks where the band ends.
        for (int a : {1, -1})
            ScanTieBand(ShiftedBox(head, -H), head, a);
    }
    const CLocStem& last = data.stems[0];
    for (int k = 0; k < last.noteCount; ++k) {
        const CRect& head = last.notes[k].headBox;
        for (int a : {1, -1})
            ScanTieBand(head, ShiftedBox(head, H), a);
    }
}

// Looks for candidate runs between the centres of the two heads: a = 1 covers the rows from one
// and a half spacings above the left head down to the right head's centre, a = -1 the rows below
// in the same manner.
void CArcLocator::ScanTieBand(const CRect& left, const CRect& right, int a)
{
    const int s = m_pStaff->lineSpacing();
    const int b = (3 * s + 1) / 2;
    const int x0 = std::max(0, static_cast<int>(left.CenterPoint().x));
    const int x1 = std::min(PageWidth() - 1, static_cast<int>(right.CenterPoint().x));
    int top = a > 0 ? left.top - b : left.CenterPoint().y + 1;
    int bottom = a > 0 ? right.CenterPoint().y : right.bottom + b;
    top = std::max(top, 0);
    bottom = std::min(bottom, PageHeight() - 1);
    if (x0 > x1 || top > bottom)
        return;
    std::vector<std::pair<POINT, POINT>> pairs;
    for (int k = 0; k <= bottom - top; ++k) {
        // Rows are taken from the outside inwards, so the crown of a tie is met before the rows
        // nearer the heads.
        const int row = a > 0 ? top + k : bottom - k;
        for (int x = x0; x <= x1;) {
            int start = x;
            int end = 0;
            const int kind = m_pRunImage->GetRowRunAt(start, end, row);
            // Runs that stick out of the band on either side belong to something longer and are
            // passed over.
            if (kind == RUN_BLACK && start >= x0 && end - 1 <= x1)
                CheckShortTie(left, right, a, start, row, end - start, pairs);
            // The x + 1 keeps the loop moving even when the run returned is empty.
            x = std::max(end, x + 1);
        }
    }
}

// Traces both ends from one candidate run, then tests shape, repetition and overlap before asking
// the net, whose label must agree with the side a.
void CArcLocator::CheckShortTie(const CRect& left, const CRect& right, int a, int x0, int row, int length,
                                std::vector<std::pair<POINT, POINT>>& pairs)
{
    const int s = m_pStaff->lineSpacing();
    const int tall = (4 * s + 3) / 6;
    const int xLast = x0 + length - 1;
    int firstTop = row;
    int firstEnd = 0;
    int lastTop = row;
    int lastEnd = 0;
    m_pRunImage->GetColumnRunAt(x0, firstTop, firstEnd);
    m_pRunImage->GetColumnRunAt(xLast, lastTop, lastEnd);
    // The run's end columns must be thin and the run at least half a spacing long. With s = 20,
    // column runs of 13 rows or more and lengths under 10 are refused.
    if (firstEnd - firstTop >= tall || lastEnd - lastTop >= tall || length < (s + 1) / 2)
        return;
    const POINT P = TraceTieEnd(firstTop, firstEnd - 1, x0, -1, a);
    const POINT Q = TraceTieEnd(lastTop, lastEnd - 1, xLast, 1, a);
    if (!ValidateTieEnds(left, right, a, x0, row, length, P, Q))
        return;
    const auto samePair = [&](const std::pair<POINT, POINT>& p) {
        return p.first.x == P.x && p.first.y == P.y && p.second.x == Q.x && p.second.y == Q.y;
    };
    // Several rows of one stroke can lead to the same two ends. The pair is stored before the
    // later tests, so one that fails them is not tried again within this band.
    if (std::any_of(pairs.begin(), pairs.end(), samePair))
        return;
    pairs.emplace_back(P, Q);

    CArcheInfo tie(m_pRunImage, m_pSet);
    tie.m_nKind = TOOL_TIE;
    tie.m_nCurveDown = a < 0 ? 1 : 0;
    tie.m_bounds = FitArcEndRows(CRect(x0, row, xLast + 1, row), a > 0);
    tie.m_first = P;
    tie.m_second = Q;
    tie.UpdateSpanRect();
    const CRect bounds(tie.m_bounds);
    // The sign is reversed because a tie above its notes (a = 1) may belong to the staff below it,
    // and ChooseStaff looks downwards for a negative d.
    tie.m_nStaff = ChooseStaff(m_nCurrentStaff, -a, bounds.left, bounds.CenterPoint().y);
    const CRect span(tie.m_span);
    const long long area = static_cast<long long>(span.Width()) * span.Height();
    for (const auto& pArc : m_arcs) {
        const CRect other(pArc->m_span);
        CRect common;
        if (!common.IntersectRect(span, other))
            continue;
        const long long smaller = std::min(area, static_cast<long long>(other.Width()) * other.Height());
        // Drops the tie when it shares at least half of the smaller span with a listed arc. Spans
        // of 400 and 2000 pixels with 200 in common give 200 * 1000 / 400 = 500, which is enough.
        if (smaller > 0 && static_cast<long long>(common.Width()) * common.Height() * 1000 / smaller >= 500)
            return;
    }

    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    // Without the net no short tie is added.
    if (pEngine == nullptr)
        return;
    const int top = std::min({static_cast<int>(P.y), static_cast<int>(Q.y), row});
    const int bottom = std::max({static_cast<int>(P.y), static_cast<int>(Q.y), row});
    const CRect box(P.x, top, Q.x + 1, bottom + 1);
    const int H = m_params.staffHeight;
    const CPoint centre = box.CenterPoint();
    // Adding H after subtracting H / 2 keeps the side exactly H for odd values: H = 81 goes 40 to
    // the left and 41 to the right.
    const CRect square(centre.x - H / 2, centre.y - H / 2, centre.x - H / 2 + H, centre.y - H / 2 + H);
    const auto onPage = [this](const CRect& r) {
        return r.left >= 0 && r.top >= 0 && r.right <= PageWidth() && r.bottom <= PageHeight();
    };
    if (H <= 0 || !onPage(box) || !onPage(square))
        return;
    const int label = pEngine->RecognizeShortTie(TBox{square.left, square.top, H, H}).label;
    if (label == (a < 0 ? SHORT_TIE_BELOW : SHORT_TIE_ABOVE))
        AddArc(tie);
}

// Checks that the traced ends fit the two heads and bend away from the run towards the notes. row
// is the crown's row, and x0 and length describe the run it was traced from.
bool CArcLocator::ValidateTieEnds(const CRect& left, const CRect& right, int a, int x0, int row, int length,
                                  const POINT& P, const POINT& Q) const
{
    const int s = m_pStaff->lineSpacing();
    const int d = (2 * s + 5) / 10;
    if (Q.x - P.x > m_params.staffHeight || P.x < left.left || Q.x > right.right - 1)
        return false;
    // Each end has to reach at least d columns past the run, which a plain straight dash does not
    // do.
    if (x0 - P.x < d || Q.x - (x0 + length - 1) < d)
        return false;
    const int top = std::min({static_cast<int>(P.y), static_cast<int>(Q.y), row});
    const int bottom = std::max({static_cast<int>(P.y), static_cast<int>(Q.y), row});
    if (IsOnNoteHead(*m_pSet, POINT{(P.x + Q.x) / 2, (top + bottom) / 2}))
        return false;
    // Multiplying by a makes a bend towards the heads positive on both sides. With s = 20, a bend
    // under 4 rows at either end fails, 5 or more at both passes, and anything else goes on to the
    // staff line test.
    const int h = (P.y - row) * a;
    const int l = (Q.y - row) * a;
    if (h < s / 5 || l < s / 5)
        return false;
    if (h >= s / 4 && l >= s / 4)
        return true;
    // A shallow tie: its ends must not both sit on staff lines.
    const auto onLine = [this](const POINT& p) {
        int y0 = p.y;
        int y1 = 0;
        if (m_pRunImage->GetColumnRunAt(p.x, y0, y1) != RUN_BLACK)
            return false;
        return FindStaffLineAt(y0, y1 - 1, p.x) >= 0;
    };
    return !(onLine(P) && onLine(Q));
}

// Follows the stroke column by column from the inclusive span y0..y1 in direction r and returns
// its last point on the edge facing the notes: the lower edge for a = 1, the upper for a = -1. The
// work lists are members refilled by each call, so a result must be taken as a point before the
// next call.
POINT CArcLocator::TraceTieEnd(int y0, int y1, int x, int r, int a)
{
    const int s = m_pStaff->lineSpacing();
    const int tall = (4 * s + 3) / 6;
    const int c = std::max(3, (2 * s + 5) / 10);
    const int lines = m_pStaff->knots[0].lineCount();
    const int k = lines > 0 ? m_pStaff->columnInk() / lines : 0;
    m_tiePieces.clear();
    m_columnRuns.assign(1, TRunSpan{y0, y1});
    bool bPreviousOnLine = false;
    int previousTop = y0;
    int previousBottom = y1;
    for (int cx = x;;) {
        int top = m_columnRuns.front().first;
        int bottom = m_columnRuns.back().last;
        if (bottom - top + 1 >= tall) {
            const int contact = FindLineContact(cx, r);
            if (contact < 0)
                break;
            // Skipped columns get an empty span (0 > -1), so that one list entry still stands for
            // one column and counting c entries back stays correct. The contact must lie ahead in
            // direction r, or this loop would not end.
            for (int skipped = cx + r; skipped != contact; skipped += r)
                m_tiePieces.push_back(TArcColumnSpan{0, -1, skipped});
            cx = contact;
            // Read again because m_columnRuns has to describe the contact column from here on.
            top = m_columnRuns.front().first;
            bottom = m_columnRuns.back().last;
        }
        const bool bOnLine = FindStaffLineAt(top, bottom, cx) >= 0;
        if (bOnLine && bPreviousOnLine) {
            // While on a staff line, a sudden retreat of the outer edge by a line's thickness k
            // ends the trace. With a = 1 and k = 3, a bottom going from 110 to 107 stops it before
            // this column is stored.
            const int step = a > 0 ? previousBottom - bottom : top - previousTop;
            if (step >= k)
                break;
        }
        // The stroke turned back towards the run: its end lies c columns
        // back.
        const int nBack = static_cast<int>(m_tiePieces.size()) - c;
        auto earlier = m_tiePieces.end();
        for (int j = nBack; j >= 0; --j) {
            if (m_tiePieces[static_cast<size_t>(j)].y0 <= m_tiePieces[static_cast<size_t>(j)].y1) {
                earlier = m_tiePieces.begin() + j;
                break;
            }
        }
        if (earlier != m_tiePieces.end()) {
            // Equal edges count as turned too, so a stretch that stays level for c columns ends
            // the trace at the earlier column.
            const bool bTurned = a > 0 ? (top <= earlier->y0 && bottom <= earlier->y1)
                                       : (top >= earlier->y0 && bottom >= earlier->y1);
            if (bTurned) {
                m_tiePieces.erase(earlier + 1, m_tiePieces.end());
                break;
            }
        }
        m_tiePieces.push_back(TArcColumnSpan{top, bottom, cx});
        bPreviousOnLine = bOnLine;
        previousTop = top;
        previousBottom = bottom;
        cx += r;
        if (cx < 0 || cx >= PageWidth())
            break;
        m_nextColumnRuns.clear();
        m_pRunImage->CollectColumnRuns(m_columnRuns, cx, m_nextColumnRuns, TBox{}, RUN_BLACK, true);
        if (m_nextColumnRuns.empty())
            break;
        // On a staff line the next column may hold several runs; only the outermost on the notes'
        // side is kept, so the trace follows the tie and not the line.
        if (bOnLine) {
            const TRunSpan outer = a > 0 ? m_nextColumnRuns.back() : m_nextColumnRuns.front();
            m_nextColumnRuns.assign(1, outer);
        }
        m_columnRuns.swap(m_nextColumnRuns);
    }
    // The last column reached with a span.
    for (auto it = m_tiePieces.rbegin(); it != m_tiePieces.rend(); ++it) {
        if (it->y0 <= it->y1)
            return POINT{it->x, a > 0 ? it->y1 : it->y0};
    }
    // Reached when no column was stored, so the starting span supplies the end point.
    return POINT{x, a > 0 ? y1 : y0};
}

} // namespace tv
