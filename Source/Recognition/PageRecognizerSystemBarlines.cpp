// The system barline candidates: the lines found between the staves of a
// system merged into one list on its first staff, with every staff's slope
// and end offsets, and the traces of those candidates that settle which
// staves the barlines really join.

#include "Recognition/PageRecognizer.h"

#include "Recognition/SystemBarlineGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The merge's last and best x before any is taken.
constexpr int SPACE_MERGE_NO_X = 32767;

// The end of the system that starts at staff first: the index after its
// last staff.
int SystemEndOf(const TStaffTable& table, int first, int count)
{
    // A staff without the upward join starts the next system, so an unjoined staff forms a system
    // of its own.
    int end = first + 1;
    while (end < count && (table.records[end].leftEdgeFlags() & STAFF_JOINS_ABOVE) != 0)
        ++end;
    return end;
}

// Horizontal pixels per pixel of the top line's drift from the staff's
// first knot to its last; level when it does not drift.
int InverseSlopeOf(const TStaffRecord& staff, int nLevel)
{
    const int nKnots = std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS);
    const int dy = staff.knots[nKnots - 1].lineY(0) - staff.knots[0].lineY(0);
    // Rows grow downwards, so the result is positive when the line falls to the right: a drop of
    // 10 rows over 2000 columns gives 200.
    return dy == 0 ? nLevel : RoundedQuotient(staff.rightX() - staff.leftX(), dy);
}

} // namespace

// Each system's first staff is the reference frame. The method first measures how the other staves
// sit against it and picks offsets or slope for mapping, then merges their lists into the first
// staff's block. ConfirmGroupBarlines later reads that block, so this has to run first.
void CPageRecognizer::AlignSpaceBarlines()
{
    const int u = unit;
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    std::fill(std::begin(m_staffPass.mergeSources), std::end(m_staffPass.mergeSources), false);
    // Stops before the last staff, which has nothing below it to merge when it stands alone.
    for (int first = 0; first < count - 1;) {
        const int end = SystemEndOf(*pStaffTable, first, count);
        TStaffRecord& head = pStaffTable->records[first];
        head.leftEndOffset() = head.rightEndOffset() = 0;
        head.alignmentMode() = STAFF_ALIGN_BY_OFFSETS;
        head.inverseSlope() = InverseSlopeOf(head, 0);

        // Offsets and slopes, and how the ends step from staff to staff.
        int maxDL = 0;
        int maxDR = 0;
        int PL = 0;
        int NL = 0;
        int PR = 0;
        int NR = 0;
        for (int i = first + 1; i < end; ++i) {
            TStaffRecord& staff = pStaffTable->records[i];
            m_staffPass.mergeSources[i] = true;
            // During the merge the header's top() is a cursor into the staff's own list. It starts
            // at 1 because slot 0 is the header.
            GetBarlineBlock(pSpaceBarlines, i)[0].top() = 1;
            const TStaffRecord& previous = pStaffTable->records[i - 1];
            const int previousLeft = i - 1 == first ? 0 : previous.leftEndOffset();
            const int previousRight = i - 1 == first ? 0 : previous.rightEndOffset();
            staff.leftEndOffset() = staff.leftX() - head.leftX();
            staff.rightEndOffset() = staff.rightX() - head.rightX();
            // The step of the left end from the previous staff to this one, positive when this
            // staff starts further left. The signs are counted apart to tell a steady slant from a
            // zigzag.
            const int dL = previousLeft - staff.leftEndOffset();
            const int dR = previousRight - staff.rightEndOffset();
            maxDL = std::max(maxDL, std::abs(dL));
            maxDR = std::max(maxDR, std::abs(dR));
            PL += dL > 0 ? 1 : 0;
            NL += dL < 0 ? 1 : 0;
            PR += dR > 0 ? 1 : 0;
            NR += dR < 0 ? 1 : 0;
            // One jump of two units or more at either end, as an indented staff gives, makes
            // interpolation between the ends useless, so the whole system is mapped by slope.
            if (std::abs(dL) >= 2 * u || std::abs(dR) >= 2 * u)
                head.alignmentMode() = STAFF_ALIGN_BY_SLOPE;
            staff.inverseSlope() = InverseSlopeOf(staff, STAFF_LEVEL_INVERSE_SLOPE);
        }
        // Ends that zigzag cannot be interpolated.
        const int c = std::max(1, end >> 2);
        if ((c < PL && c < NL && maxDL > 2 * u) || (c < PR && c < NR && maxDR > 2 * u))
            head.alignmentMode() = STAFF_ALIGN_BY_SLOPE;

        // Merge the sources' entries in x order, in the first staff's frame.
        const int tolerance = u + (end - first >= 3 ? u >> 1 : 0);
        const int mode = head.alignmentMode();
        // Candidates from all staves are brought to this one row, just above the first staff, so
        // that their columns can be compared.
        const int v = head.knots[0].lineY(0) - u;
        TBarlineEntry* pMerged = GetBarlineBlock(pSpaceBarlines, first);
        int nAppended = 0;
        pMerged[0].top() = 0;
        // T is the column taken last, and w the best column seen so far. Both serve to drop
        // duplicates of the same line coming from other staves.
        int T = SPACE_MERGE_NO_X;
        int w = SPACE_MERGE_NO_X;
        for (;;) {
            bool bActive = false;
            int bestStaff = -1;
            const TBarlineEntry* pBest = nullptr;
            for (int i = first + 1; i < end; ++i) {
                if (!m_staffPass.mergeSources[i])
                    continue;
                TStaffRecord& staff = pStaffTable->records[i];
                TBarlineEntry* pBlock = GetBarlineBlock(pSpaceBarlines, i);
                for (;;) {
                    const int cursor = pBlock[0].top();
                    if (cursor >= pBlock[0].SlotCount()) {
                        m_staffPass.mergeSources[i] = false;
                        break;
                    }
                    const TBarlineEntry& entry = pBlock[cursor];
                    // Entries that end left of the staff, or have kind 0, are passed over for
                    // good.
                    if (entry.right() < staff.leftX() || entry.v[4] == 0) {
                        ++pBlock[0].top();
                        continue;
                    }
                    const int G = MapToFirstStaffFrame(staff, mode, entry.left(), entry.v[1], v);
                    // The cursor is not advanced when an entry is taken. In the next round that
                    // entry matches T and is dropped here, together with the same line seen on
                    // other staves.
                    if (std::abs(T - G) < tolerance || std::abs(w - G) < tolerance) {
                        ++pBlock[0].top();
                        continue;
                    }
                    if (G < w) {
                        w = G;
                        bestStaff = i;
                        pBest = &entry;
                    }
                    // The cursor stays on an entry that was looked at, so one that loses this
                    // round competes again in the next.
                    break;
                }
                bActive = bActive || m_staffPass.mergeSources[i];
            }
            // Straight after an entry is taken w still holds its column, so entries to its right
            // cannot beat it. Such a round finds nothing, resets w, and the next one picks the
            // leftmost entry left. The merge ends when such a round also finds no active source.
            if (pBest == nullptr) {
                w = SPACE_MERGE_NO_X;
                if (!bActive)
                    break;
                continue;
            }
            T = w;
            // With the block full the remaining entries are still consumed, which lets the loop
            // end, but they are no longer stored.
            if (nAppended + 1 >= STAFF_BARLINE_SLOTS)
                continue;
            TBarlineEntry& copy = pMerged[++nAppended];
            copy = *pBest;
            const TStaffRecord& source = pStaffTable->records[bestStaff];
            // The copy moves to the reference row and keeps its height.
            const int dy = copy.top() - v;
            copy.top() = static_cast<int16_t>(v);
            copy.bottom() = static_cast<int16_t>(copy.bottom() - dy);
            int D = 0;
            if (mode == STAFF_ALIGN_BY_SLOPE)
                D = source.inverseSlope() == 0 ? 0 : -RoundedQuotient(dy, source.inverseSlope());
            else
                D = InterpolatedEndOffset(source, copy.left());
            // The rectangle is widened by the shift on both sides instead of being moved, so it
            // covers the original as well as the shifted position: 500 to 506 with D = -3 becomes
            // 497 to 509.
            copy.left() = static_cast<int16_t>(copy.left() - std::abs(D));
            copy.right() = static_cast<int16_t>(copy.right() + std::abs(D));
            copy.kind() = SPACE_BARLINE_SYSTEM_CANDIDATE;
            // Widening can push close candidates into each other. The earlier one moves left or
            // the new one right by one unit, depending on the direction of the shift.
            if (nAppended > 1 && copy.left() - pMerged[nAppended - 1].left() < 8 * u) {
                TBarlineEntry& previous = pMerged[nAppended - 1];
                if (D < 0) {
                    previous.left() = static_cast<int16_t>(previous.left() - u);
                    previous.right() = static_cast<int16_t>(previous.right() - u);
                } else if (D > 0) {
                    copy.left() = static_cast<int16_t>(copy.left() + u);
                    copy.right() = static_cast<int16_t>(copy.right() + u);
                }
            }
        }
        pMerged[0].top() = static_cast<int16_t>(nAppended);
        // One more than the number of entries, as the header takes a slot.
        if (nAppended > 0)
            pMerged[0].left() = static_cast<int16_t>(nAppended + 1);
        first = end;
    }
}

// Traces the merged candidates of systems whose staves have lines between them, and strips the
// joins from the others. It expects the lists and alignment data left by AlignSpaceBarlines.
void CPageRecognizer::ConfirmSystemBarlines()
{
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int first = 0; first < count - 1;) {
        const int end = SystemEndOf(*pStaffTable, first, count);
        // Slot 1 becomes the first free one. The range includes the staff after the system, so
        // that a single staff at the end of the table, which the outer loop never visits as a
        // first staff, has its header set too.
        for (int i = first; i <= end && i < STAFF_TABLE_MAX_STAVES; ++i)
            GetBarlineBlock(pBarlines, i)[0].left() = 1;
        bool bLinesBetween = false;
        for (int i = first + 1; i < end; ++i)
            bLinesBetween = bLinesBetween || (pStaffTable->records[i].passFlags() & STAFF_JOINS_ABOVE) != 0;
        if (bLinesBetween) {
            ConfirmGroupBarlines(first, end, 0);
            // Staves with fewer than three traced barlines are examined by pass 3.
            for (int i = first; i < end; ++i)
                if (GetBarlineBlock(pBarlines, i)[0].left() < 4)
                    pStaffTable->records[i].passFlags() &= ~STAFF_PASS_TRACED;
        } else {
            for (int i = first; i < end; ++i)
                ClearSystemJoins(pStaffTable->records[i]);
        }
        first = end;
    }
}

void CPageRecognizer::ConfirmGroupBarlines(int first, int end, int nKeep)
{
    // Selects the first staff, because GetCurrentStaffLinesAt works on the current one. The top
    // line's row at the first candidate is the origin d from which the traces measure slope
    // shifts.
    SelectBarlineStaff(first);
    const TBarlineEntry* pMerged = GetBarlineBlock(pSpaceBarlines, first);
    TStaffKnot lines{};
    lines.x() = pMerged[1].left();
    GetCurrentStaffLinesAt(&pStaffTable, &lines);
    const int d = lines.lineY(0);
    for (int i = first; i < end; ++i) {
        TBarlineEntry& header = GetBarlineBlock(pBarlines, i)[0];
        // Totals of the strokes that stop short above and below; they add up over all accepted
        // traces and must start from zero.
        header.v[1] = header.v[2] = 0;
    }
    for (int j = 1; j < pMerged[0].SlotCount(); ++j)
        if (pMerged[j].v[4] != 0)
            TraceSystemBarline(j, first, end, d, nKeep);

    // Staves that most traced barlines stop at are not joined there.
    if ((pStaffTable->records[first].rightEndFlags() & STAFF_RIGHT_SYSTEM_JOIN) != 0) {
        for (int i = first; i < end; ++i) {
            TStaffRecord& staff = pStaffTable->records[i];
            const TBarlineEntry& header = GetBarlineBlock(pBarlines, i)[0];
            // The header holds the next free slot, one more than the number of accepted traces.
            // One is taken off for a staff with left-edge flags and one for right-end flags. A
            // header value of 6 with both leaves 4, halved to 2, so a third stop on one side cuts
            // the join there.
            int n = header.v[0];
            if (staff.leftEdgeFlags() != 0) {
                staff.leftEdgeFlags() |= STAFF_LEFT_LINE;
                --n;
            }
            if (staff.rightEndFlags() != 0) {
                staff.rightEndFlags() |= STAFF_RIGHT_BARLINE;
                --n;
            }
            // Too few traces remain to support the system, so every staff in it loses its joins,
            // not just this one.
            if (n < 1) {
                for (int k = first; k < end; ++k)
                    ClearSystemJoins(pStaffTable->records[k]);
                break;
            }
            n >>= 1;
            // A join is recorded on both neighbours, so this staff's upward flag and the downward
            // flag of the staff above are cleared together; one left alone would make the two
            // disagree.
            if (header.v[1] > n) {
                staff.rightEndFlags() &= ~STAFF_JOINS_ABOVE;
                staff.passFlags() &= ~STAFF_JOINS_ABOVE;
                if (i > first) {
                    pStaffTable->records[i - 1].rightEndFlags() &= ~STAFF_JOINS_BELOW;
                    pStaffTable->records[i - 1].passFlags() &= ~STAFF_JOINS_BELOW;
                }
            }
            if (header.v[2] > n) {
                staff.rightEndFlags() &= ~STAFF_JOINS_BELOW;
                staff.passFlags() &= ~STAFF_JOINS_BELOW;
                if (i + 1 < end) {
                    pStaffTable->records[i + 1].rightEndFlags() &= ~STAFF_JOINS_ABOVE;
                    pStaffTable->records[i + 1].passFlags() &= ~STAFF_JOINS_ABOVE;
                }
            }
        }
    }
    ClassifyBarlineWidths(first, end);
}

} // namespace tv
