// Barline linking: the barline candidates of the staves of each system
// lined up across the system, neighbouring strokes merged into double,
// final and repeat barlines, and each staff's list opened by the barline at
// its left end.

#include "Recognition/PageRecognizer.h"

#include "Recognition/PageScoreBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// The staves of one system as the linking walks them.
struct TLinkedSystem {
    int n = 0;
    int staves[STAFF_TABLE_MAX_STAVES];        // page staff indices
    TShortRect boxes[STAFF_TABLE_MAX_STAVES];  // the builder's staff boxes
};

// Composite barline codes: the strokes of one barline, previous then current.
constexpr int BARLINE_CODE_NONE = 0;
constexpr int BARLINE_CODE_LINE = 128;        // neither thin nor thick
constexpr int BARLINE_CODE_SINGLE = 129;      // one thin or thick line
constexpr int BARLINE_CODE_DOUBLE = 131;      // two lines without dots
constexpr int BARLINE_CODE_FINAL = 132;       // thin + thick
constexpr int BARLINE_CODE_START_REPEAT = 136;   // thick + thin, dots after
constexpr int BARLINE_CODE_END_REPEAT = 137;     // thin + thick, dots before
constexpr int BARLINE_CODE_THIN_DOTS_BOTH = 139;
constexpr int BARLINE_CODE_THIN_THICK_THIN = 140;
constexpr int BARLINE_CODE_THICK_DOTS_AFTER = 143;
constexpr int BARLINE_CODE_THICK_DOTS_BEFORE = 144;
constexpr int BARLINE_CODE_THICK_DOTS_BOTH = 145;

// The barline kind the manager gets for a code.
int BarlineKindOfCode(int code)
{
    switch (code) {
    case 131:
    case 146:
        return 2;
    case 132:
    case 133:
    case 142:
        return 3;
    case 134:
    case 136:
    case 143:
        return 4;
    case 135:
    case 137:
    case 144:
        return 5;
    case 138:
    case 139:
    case 140:
    case 145:
        return 6;
    default:
        return 1;
    }
}

// The code of two strokes that stand close; BARLINE_CODE_NONE for the
// combinations that make no known barline.
int BarlinePairCode(int previous, int current, bool bThinClose)
{
    const int P = previous & (BARLINE_THIN | BARLINE_THICK);
    const int Q = current & (BARLINE_THIN | BARLINE_THICK);
    const bool bBefore = (previous & BARLINE_REPEAT_DOTS) != 0;
    const bool bAfter = (current & BARLINE_REPEAT_DOTS) != 0;
    if (P == BARLINE_THICK && Q == BARLINE_THIN) {
        if (bAfter)
            return BARLINE_CODE_START_REPEAT;
        return bBefore ? BARLINE_CODE_NONE : BARLINE_CODE_DOUBLE;
    }
    if (P == BARLINE_THIN && Q == BARLINE_THICK)
        return bBefore ? BARLINE_CODE_END_REPEAT : BARLINE_CODE_FINAL;
    if (P == BARLINE_THICK && Q == BARLINE_THICK) {
        if (bBefore && bAfter)
            return BARLINE_CODE_THICK_DOTS_BOTH;
        if (bAfter)
            return BARLINE_CODE_THICK_DOTS_AFTER;
        return bBefore ? BARLINE_CODE_THICK_DOTS_BEFORE : BARLINE_CODE_DOUBLE;
    }
    if (P == BARLINE_THIN && Q == BARLINE_THIN && bThinClose) {
        if (bBefore && bAfter)
            return BARLINE_CODE_THIN_DOTS_BOTH;
        return !bBefore && !bAfter ? BARLINE_CODE_DOUBLE : BARLINE_CODE_NONE;
    }
    return BARLINE_CODE_NONE;
}

int BarlineBlockCount(const TBarlineEntry* pBlock)
{
    return pBlock[0].SlotCount();
}

void SetBarlineBlockCount(TBarlineEntry* pBlock, int count)
{
    pBlock[0].v[0] = static_cast<int16_t>(std::clamp(count, 0, STAFF_BARLINE_SLOTS));
}

// Entry w goes; the later entries move down.
void RemoveBarlineEntry(TBarlineEntry* pBlock, int w)
{
    const int count = BarlineBlockCount(pBlock);
    if (w < 1 || w >= count)
        return;
    std::copy(pBlock + w + 1, pBlock + count, pBlock + w);
    SetBarlineBlockCount(pBlock, count - 1);
}

// The entries from w on move up one place (the last drops out of a full
// block); slot w keeps what it held.
void InsertBarlineEntry(TBarlineEntry* pBlock, int w)
{
    const int count = std::max(BarlineBlockCount(pBlock), w);
    const int last = std::min(count, STAFF_BARLINE_SLOTS - 1);
    std::copy_backward(pBlock + w, pBlock + last, pBlock + last + 1);
    SetBarlineBlockCount(pBlock, std::min(count + 1, STAFF_BARLINE_SLOTS));
}

// The columns of one system lined up; E grows with the system and never shrinks.
void LinkBarlineColumns(BYTE* pTable, const TLinkedSystem& system, int u, int& E)
{
    const int n = system.n;
    if (n <= 0)
        return;
    TBarlineEntry* blocks[STAFF_TABLE_MAX_STAVES] = {};
    for (int s = 0; s < n; ++s)
        blocks[s] = GetBarlineBlock(pTable, system.staves[s]);
    E = std::max(E, u * (n / 4 + n / 2));
    auto largestCount = [&]() {
        int m = 1;
        for (int s = 0; s < n; ++s)
            m = std::max(m, BarlineBlockCount(blocks[s]));
        return m;
    };
    int m = largestCount();
    for (int w = 1; w < m && w < STAFF_BARLINE_SLOTS;) {
        int B = INT_MAX;
        int D = INT_MAX;
        int S = 0;
        for (int s = 0; s < n; ++s) {
            const TBarlineEntry* pBlock = blocks[s];
            if (BarlineBlockCount(pBlock) <= w)
                continue;
            B = std::min<int>(B, pBlock[w].left());
            if (w > 1) {
                D = std::min(D, std::abs(B - pBlock[w - 1].left()));
                S += pBlock[w].left() - pBlock[w - 1].right();
            }
        }
        const int g = ((S + n + 1) >> 1) / n;
        // A staff without entry w counts as having one at x = 0.
        auto leftOf = [&](int s) { return BarlineBlockCount(blocks[s]) > w ? int(blocks[s][w].left()) : 0; };
        int c = 0;
        for (int s = 0; s < n; ++s)
            c += std::abs(leftOf(s) - B) < E ? 1 : 0;

        if (c < (n + n / 4) / 2 || (n > 1 && c < 2) || (D < E && E / 2 < g)) {
            for (int s = 0; s < n; ++s)
                if (BarlineBlockCount(blocks[s]) > w && std::abs(blocks[s][w].left() - B) < E)
                    RemoveBarlineEntry(blocks[s], w);
            m = std::max(m - 1, largestCount());
            continue;
        }
        if (c < n || B <= 0) {
            // A staff whose entry w is another column, or that has none,
            // gets the column; counting only missing entries would leave
            // a staff whose entry w lies right of it a column behind.
            bool bOutside = false;
            for (int s = 0; s < n; ++s)
                bOutside |= std::abs(leftOf(s) - B) > E;
            if (bOutside && B != 0) {
                for (int s = 0; s < n; ++s) {
                    if (std::abs(leftOf(s) - B) <= E)
                        continue;
                    InsertBarlineEntry(blocks[s], w);
                    blocks[s][w].left() = static_cast<int16_t>(B);
                    blocks[s][w].right() = static_cast<int16_t>(B + u);
                }
            } else if (B <= 0) {
                for (int s = 0; s < n; ++s)
                    RemoveBarlineEntry(blocks[s], w);
            }
        }
        ++w;
    }

    int smallest = STAFF_BARLINE_SLOTS;
    for (int s = 0; s < n; ++s)
        smallest = std::min(smallest, BarlineBlockCount(blocks[s]));
    for (int s = 0; s < n; ++s)
        SetBarlineBlockCount(blocks[s], smallest);

    // The staves vote on each entry's kind; bits 4 and 8 stay each staff's own.
    for (int w = 1; w < smallest; ++w) {
        int best = 0;
        int bestVotes = 0;
        for (int s = 0; s < n; ++s) {
            const int value = blocks[s][w].kind() & ~0x0C;
            int votes = 0;
            for (int t = 0; t < n; ++t)
                votes += (blocks[t][w].kind() & ~0x0C) == value ? 1 : 0;
            if (votes > bestVotes || (votes == bestVotes && value < best)) {
                best = value;
                bestVotes = votes;
            }
        }
        for (int s = 0; s < n; ++s)
            blocks[s][w].kind() = static_cast<int16_t>((blocks[s][w].kind() & 0xCC) | best);
    }
}

// The lines of the builder as systems, walked with cursors 0 and 3; false
// when there is no further line.
bool NextBuilderSystem(CPageScoreBuilder& builder, TLinkedSystem& system)
{
    if (builder.MoveSystemCursor(0, CPageScoreBuilder::CURSOR_NEXT) == 0)
        return false;
    system.n = 0;
    builder.CopyCursor(0, 3);
    while (builder.MoveStaffCursor(3, CPageScoreBuilder::CURSOR_NEXT) != 0 && system.n < STAFF_TABLE_MAX_STAVES) {
        const TBuilderStaff& staff = *builder.GetCursorStaff(3);
        if (staff.nPageIndex < 0 || staff.nPageIndex >= STAFF_TABLE_MAX_STAVES)
            continue;
        system.staves[system.n] = staff.nPageIndex;
        system.boxes[system.n] = staff.box;
        ++system.n;
    }
    return true;
}

// Spans narrower than 2u are widened to 2u + u, the extra u on the left.
void WidenNarrowSpan(int& L, int& R, int u)
{
    if (R - L >= 2 * u)
        return;
    const int t = (L + 2 * u - R + 1) >> 1;
    L = L - u - t;
    R = R + t;
}

} // namespace

int CPageRecognizer::LinkBarlines(TStaffTable& table, BYTE* pBarlineTable)
{
    if (pBarlineTable == nullptr)
        return 1;
    int E = 5 * unit;
    TLinkedSystem system;
    CPageScoreBuilder* pBuilder = GetBuilder();
    if (pBuilder != nullptr && pBuilder->GetLineCount() > 0) {
        pBuilder->ClearCursor(0);
        while (NextBuilderSystem(*pBuilder, system)) {
            if (system.n > 0)
                table.SetCurrent(system.staves[0]);
            LinkBarlineColumns(pBarlineTable, system, unit, E);
        }
        return 1;
    }
    // Before the builder's systems: runs of records joined below.
    const int count = std::clamp(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int a = 0; a < count;) {
        system.n = 0;
        bool bJoined = true;
        while (a < count && bJoined) {
            bJoined = (table.records[a].leftEdgeFlags() & STAFF_JOINS_BELOW) != 0;
            system.staves[system.n++] = a++;
        }
        table.SetCurrent(system.staves[0]);
        LinkBarlineColumns(pBarlineTable, system, unit, E);
    }
    return 1;
}

int CPageRecognizer::FinishBarlines(TStaffTable& table, BYTE* pBarlineTable)
{
    LinkBarlines(table, pBarlineTable);
    CPageScoreBuilder* pBuilder = GetBuilder();
    if (pBuilder == nullptr || pBarlineTable == nullptr)
        return 1;
    const int u = unit;
    CLocMgrBarline& manager = m_locMgrs.m_barline;
    TLinkedSystem system;
    pBuilder->ClearCursor(0);
    while (NextBuilderSystem(*pBuilder, system)) {
        const int n = system.n;
        if (n == 0)
            continue;
        TBarlineEntry* blocks[STAFF_TABLE_MAX_STAVES] = {};
        for (int s = 0; s < n; ++s)
            blocks[s] = GetBarlineBlock(pBarlineTable, system.staves[s]);
        const int first = system.staves[0];
        table.SetCurrent(first);
        auto count = [&](int s) { return BarlineBlockCount(blocks[s]); };
        auto origin = [&](int s) { return int(system.boxes[s].left); };
        auto left = [&](int s, int e) { return int(blocks[s][e].left()); };
        auto right = [&](int s, int e) { return int(blocks[s][e].right()); };
        const int c = std::max(count(0), 1);

        // The first column that does not end left of the staves' starts.
        int d = 1;
        for (; d < c; ++d) {
            bool bLeftOfStart = false;
            for (int s = 0; s < n; ++s)
                bLeftOfStart |= count(s) > d && right(s, d) < table.records[system.staves[s]].leftX() - 2 * u;
            if (!bLeftOfStart)
                break;
        }
        for (int s = 0; s < n; ++s)
            blocks[s][0].v[2] = static_cast<int16_t>(d);

        // The opening barline at the system's start, on a staff that has
        // barlines at all.
        int f = d;
        if (c > 1 && left(0, 1) - table.records[first].leftX() < 4 * u) {
            for (int s = 0; s < n && d < STAFF_BARLINE_SLOTS; ++s) {
                if (count(s) < 2)
                    continue;
                TBarlineEntry& entry = blocks[s][d];
                const int w = entry.right() - entry.left() + 1;
                int L = origin(s);
                int R = origin(s) + w;
                if (w < 2 * u) {
                    const int t = (2 * u - w + 1) >> 1;
                    L = origin(s) - u - t;
                    R = origin(s) + w + t;
                }
                entry.left() = static_cast<int16_t>(L);
                entry.right() = static_cast<int16_t>(R);
                entry.top() = blocks[s][1].top();
                entry.bottom() = blocks[s][1].bottom();
            }
            f = d + 1;
        }
        int e = f + 1;

        // Strokes close behind the one before stay as they are.
        while (f < c) {
            int h = INT_MIN;
            int nApart = 0;
            for (int s = 0; s < n; ++s) {
                if (count(s) <= f)
                    continue;
                const int gap = left(s, f) - right(s, f - 1);
                h = std::max(h, gap);
                nApart += gap >= 3 * u ? 1 : 0;
            }
            if (h < 3 * u || (h < 5 * u && nApart <= (n + 2) / 4)) {
                ++f;
                ++e;
            } else {
                break;
            }
        }

        // Single, double, final and repeat barlines, one per column.
        while (e < c && f < STAFF_BARLINE_SLOTS) {
            bool bMerged = false;
            bool bReported = false;
            for (int s = 0; s < n; ++s) {
                if (count(s) <= e)
                    continue;
                auto kind = [&](int i) { return blocks[s][i].kind() & (BARLINE_THIN | BARLINE_THICK); };
                auto close = [&](int i) { return left(s, i) - left(s, i - 1) < 8 * u; };
                if (e >= 3 && e + 1 < count(s) && close(e - 1) && close(e) && close(e + 1))
                    ++e;
                int spanLeft = left(s, e - 1);
                int spanRight = right(s, e - 1);
                int code = BARLINE_CODE_NONE;
                if (e >= 3 && close(e - 1) && close(e)) {
                    bMerged = true;
                    spanLeft = left(s, e - 2);
                    spanRight = right(s, e);
                    if (kind(e - 2) == BARLINE_THIN && kind(e - 1) == BARLINE_THICK && kind(e) == BARLINE_THIN)
                        code = BARLINE_CODE_THIN_THICK_THIN;
                } else if (close(e)) {
                    bMerged = true;
                    spanRight = right(s, e);
                    code = BarlinePairCode(blocks[s][e - 1].kind(), blocks[s][e].kind(),
                                           left(s, e) - right(s, e - 1) < (u >> 1) + 4 * u);
                } else {
                    code = kind(e - 1) != 0 ? BARLINE_CODE_SINGLE : BARLINE_CODE_LINE;
                }
                // A pair or triple without a code of its own reports an
                // undecided barline, never the column before's.
                if (!bReported) {
                    manager.AddSorted(first, CRect(spanLeft - origin(s), 0, 0, 0), false, BarlineKindOfCode(code));
                    bReported = true;
                }
                int L = spanLeft - origin(s);
                int R = spanRight - origin(s);
                WidenNarrowSpan(L, R, u);
                TBarlineEntry& target = blocks[s][f];
                const TBarlineEntry& stroke = blocks[s][e - 1];
                target.top() = stroke.v[1];
                target.bottom() = stroke.v[3];
                target.left() = static_cast<int16_t>(L + origin(s));
                target.right() = static_cast<int16_t>(R + origin(s));
            }
            ++f;
            e += bMerged ? 2 : 1;
        }

        // The last stroke, left over when the walk ends on it: centred on
        // the staff's right end when it stands there.
        if (e == c && f < STAFF_BARLINE_SLOTS) {
            for (int s = 0; s < n; ++s) {
                if (count(s) <= e - 1)
                    continue;
                TBarlineEntry stroke = blocks[s][e - 1];
                const TShortRect& box = system.boxes[s];
                if (std::abs(stroke.right() - box.right) < (box.bottom - box.top) / 8) {
                    const int half = (stroke.right() - stroke.left()) >> 1;
                    stroke.left() = static_cast<int16_t>(box.right - half);
                    stroke.right() = static_cast<int16_t>(box.right + half);
                }
                blocks[s][f] = stroke;
            }
            ++f;
        }
        for (int s = 0; s < n; ++s)
            SetBarlineBlockCount(blocks[s], f);
    }
    FixStaffStartBarlines(pBarlineTable);
    return 1;
}

void CPageRecognizer::FixStaffStartBarlines(BYTE* pBarlineTable)
{
    CPageScoreBuilder* pBuilder = GetBuilder();
    if (pBuilder == nullptr || pBarlineTable == nullptr || pStaffTable == nullptr)
        return;
    const int u = unit;
    TLinkedSystem system;
    // A staff whose first barline starts well inside it gets one at its start.
    pBuilder->ClearCursor(0);
    while (NextBuilderSystem(*pBuilder, system)) {
        for (int s = 0; s < system.n; ++s) {
            TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, system.staves[s]);
            if (BarlineBlockCount(pBlock) < 2 || pBlock[1].left() - system.boxes[s].left <= sixth)
                continue;
            InsertBarlineEntry(pBlock, 1);
            const int x = pStaffTable->records[system.staves[s]].leftX();
            pBlock[1].left() = static_cast<int16_t>(x);
            pBlock[1].right() = static_cast<int16_t>(x + u);
            ++pBlock[0].v[2];
        }
    }
    // A first barline just before the one at the staff's start goes.
    pBuilder->ClearCursor(0);
    while (NextBuilderSystem(*pBuilder, system)) {
        for (int s = 0; s < system.n; ++s) {
            TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, system.staves[s]);
            if (BarlineBlockCount(pBlock) >= 3 && pBlock[2].left() - system.boxes[s].left < 4 * u)
                RemoveBarlineEntry(pBlock, 1);
        }
    }
}

} // namespace tv
