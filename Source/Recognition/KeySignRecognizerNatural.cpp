// The recogniser of the naturals that cancel a key signature.

#include "Recognition/KeySignRecognizer.h"

#include "Recognition/LocStaveData.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Treble, bass, tenor and alto: the sharps' order, then the flats'.
constexpr int NATURAL_SEQUENCES[8][KEY_SIGN_MAX_RECTS] = {
    {0, 3, -1, 2, 5, 1, 4}, {4, 1, 5, 2, 6, 3, 7}, {2, 5, 1, 4, 7, 3, 6}, {6, 3, 7, 4, 8, 5, 10},
    {6, 2, 5, 1, 4, 0, 3},  {3, 0, 4, 1, 5, 2, 6}, {1, 4, 0, 3, 6, 2, 5}, {5, 2, 6, 3, 7, 4, 8}};

// The union of an item's valid rectangles.
TBox NaturalItemBounds(const TKeySignItem& item)
{
    const int n = std::clamp(item.count, 1, KEY_SIGN_MAX_RECTS);
    int left = item.rects[0].x;
    int top = item.rects[0].y;
    int right = left + item.rects[0].width;
    int bottom = top + item.rects[0].height;
    for (int i = 1; i < n; ++i) {
        const TBox& r = item.rects[i];
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return TBox{left, top, right - left, bottom - top};
}

// The sum of the widths' distances from their integer mean.
int NaturalWidthSpread(const TKeySignItem& item)
{
    const int n = std::clamp(item.count, 1, KEY_SIGN_MAX_RECTS);
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += item.rects[i].width;
    // Widths 10, 12 and 15 give the integer mean 12 and a spread of 2 + 0 + 3 = 5.
    const int mean = sum / n;
    int spread = 0;
    for (int i = 0; i < n; ++i)
        spread += std::abs(item.rects[i].width - mean);
    return spread;
}

} // namespace

// Searches the whole staff once for each sequence, so the same naturals can turn up under several;
// the overlaps are sorted out at the end. n rises only after a pair is found, so a slot left
// unfilled is prepared again for the next sequence. Each item carries the treble clef, whichever
// sequence found it.
int NaturalSignatureRecognizer::ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first)
{
    if (!BeginStaff(block))
        return first;
    const auto prepare = [&](int i) { return PrepareItem(items, i, block, keyClefTreble, keySignNaturals); };
    int n = first;
    for (const auto& P : NATURAL_SEQUENCES) {
        TKeySignItem* pItem = prepare(n);
        if (pItem == nullptr)
            break;
        int x = FindNaturalPair(m_nLeft + 10, *pItem, P);
        while (x >= 0) {
            ExtendNaturals(x, P, *pItem);
            const TBox r = pItem->rects[pItem->count - 1];
            ++n;
            pItem = prepare(n);
            if (pItem == nullptr)
                break;
            x = FindNaturalPair(r.x + r.width + 4, *pItem, P);
        }
        if (pItem == nullptr)
            break;
    }
    return RemoveOverlappingNaturals(items, first, n);
}

// Finds neighbouring naturals at P[0] and P[1], each as a pair of strokes, and fills item only
// when both are confirmed. Returns the last column of the second one's left stroke, from which
// ExtendNaturals measures on, or -1.
int NaturalSignatureRecognizer::FindNaturalPair(int x, TKeySignItem& item, const int* P)
{
    const int s = m_nSpacing;
    const int P1 = P[0];
    const int P2 = P[1];
    TColumnPattern A;
    TColumnPattern A2;
    TColumnPattern B;
    TColumnPattern B2;
    BuildNaturalPattern(A, P1, true, false);
    BuildNaturalPattern(A2, P1, false, true);
    BuildNaturalPattern(B, P2, true, true);
    BuildNaturalPattern(B2, P2, false, false);
    int c = x;
    for (;;) {
        if (m_nRight - c - 9 <= 0)
            return -1;
        const TStrokePair pair1 = FindStrokePair(c, m_nRight - 9 - c, A, A2);
        if (IsBoxEmpty(pair1.left))
            return -1;
        // Moves the start on before the later tests can reject the pair, so each continue makes
        // progress. From c = 100, a left stroke at 108 gives 109, and one at 99 gives 102.
        c = c < pair1.left.x + 1 ? pair1.left.x + 1 : c + 2;
        if (IsBoxEmpty(pair1.right))
            continue;
        // A higher second natural may share columns with the first, so its search starts just
        // right of the first one's left stroke, 4 columns on at spacing 20. The window ends 13
        // columns after the right stroke's x.
        int x0 = P1 < P2 ? pair1.right.x + pair1.right.width : pair1.left.x + (s + 2) / 5;
        const int x1 = pair1.right.x + (2 * s + 1) / 3;
        TStrokePair pair2 = FindStrokePair(x0, x1 - x0, B, B2);
        // A lower second natural starts right of the first one's right
        // stroke; a stroke wider than its box is found again from x0,
        // and the search goes on past it.
        while (P1 < P2 && !IsBoxEmpty(pair2.left) && pair2.left.VerticalOverlap(pair1.right) > 0 &&
               pair2.left.HorizontalOverlap(pair1.right) > 0) {
            // The start rises by at least one column each time, which ends the loop even if the
            // same stroke comes back.
            x0 = std::max(x0 + 1, pair2.left.x + pair2.left.width);
            pair2 = x0 < x1 ? FindStrokePair(x0, x1 - x0, B, B2) : TStrokePair{};
        }
        if (IsBoxEmpty(pair2.left) || IsBoxEmpty(pair2.right))
            continue;
        if (!IsNaturalPairCentred(pair1, pair2, P))
            continue;
        const TBox rect0 = ConfirmNatural(pair1, P1);
        if (IsBoxEmpty(rect0))
            continue;
        const TBox rect1 = ConfirmNatural(pair2, P2);
        if (IsBoxEmpty(rect1))
            continue;
        item.rects[0] = rect0;
        item.rects[1] = rect1;
        item.count = 2;
        return pair2.left.x + pair2.left.width - 1;
    }
}

void NaturalSignatureRecognizer::ExtendNaturals(int x, const int* P, TKeySignItem& item)
{
    const int s = m_nSpacing;
    int x0 = x + (2 * s + 2) / 5;
    for (int k = 3; k <= KEY_SIGN_MAX_RECTS; ++k) {
        const int Pk = P[k - 1];
        const int next = k < KEY_SIGN_MAX_RECTS ? P[k] : 1000;
        TColumnPattern L;
        TColumnPattern R;
        // The left stroke's flag says that this natural stands higher than the one before, the
        // right stroke's that the next one stands higher. After the last natural, next is 1000,
        // which makes the flag false.
        BuildNaturalPattern(L, Pk, true, Pk < P[k - 2]);
        BuildNaturalPattern(R, Pk, false, next < Pk);
        const TStrokePair pair = FindStrokePair(x0, s, L, R);
        if (IsBoxEmpty(pair.left) || IsBoxEmpty(pair.right))
            return;
        const TBox box = ConfirmNatural(pair, Pk);
        if (IsBoxEmpty(box))
            return;
        x0 = pair.left.x + (2 * s + 2) / 5;
        if (item.count < KEY_SIGN_MAX_RECTS)
            item.rects[item.count++] = box;
    }
}

// Catches a sign read one position too high or too low: each of the four strokes votes for the
// pair when its own window holds at least as much ink as the same window moved one position up or
// down. Three votes are enough, and a tie counts in favour.
bool NaturalSignatureRecognizer::IsNaturalPairCentred(const TStrokePair& pair1, const TStrokePair& pair2,
                                                      const int* P) const
{
    int votes = 0;
    const TStrokePair* pairs[2] = {&pair1, &pair2};
    for (int j = 0; j < 2; ++j) {
        const TStrokePair& pair = *pairs[j];
        const int p = P[j];
        const TStaffKnot lines = LinesAt((pair.left.x + pair.right.x) / 2);
        const auto y = [&](int q) { return StaffPositionY(lines, q); };
        // A natural's left stroke reaches further up and its right one further down. With p on row
        // 100 and positions 10 rows apart, their unmoved windows are 65 to 121 and 80 to 135.
        const int leftWindows[3][2] = {{(y(p - 4) + y(p - 3)) / 2, y(p + 2) + 1},
                                       {(y(p - 5) + y(p - 4)) / 2, y(p + 1) + 1},
                                       {(y(p - 3) + y(p - 2)) / 2, y(p + 3) + 1}};
        const int rightWindows[3][2] = {{y(p - 2), (y(p + 4) + y(p + 3) + 1) / 2},
                                        {y(p - 3), (y(p + 3) + y(p + 2) + 1) / 2},
                                        {y(p - 1), (y(p + 5) + y(p + 4) + 1) / 2}};
        const auto votesFor = [&](const TBox& stroke, const int (*windows)[2]) {
            int counts[3];
            for (int w = 0; w < 3; ++w)
                counts[w] = Black(stroke.x, stroke.x + 3, windows[w][0], windows[w][1]);
            return counts[0] >= counts[1] && counts[0] >= counts[2];
        };
        votes += votesFor(pair.left, leftWindows) ? 1 : 0;
        votes += votesFor(pair.right, rightWindows) ? 1 : 0;
    }
    return votes > 2;
}

// Drops one of each overlapping pair in [first, end): the item with more naturals stays, then the
// one with more even widths, then the earlier one. Slots from the returned end on may hold old
// copies and are not to be read.
int NaturalSignatureRecognizer::RemoveOverlappingNaturals(CKeySignItemArea& items, int first, int end)
{
    int a = first;
    while (a < end) {
        int b = a + 1;
        bool bRemovedA = false;
        while (b < end) {
            TKeySignItem& itemA = *items.Item(a);
            TKeySignItem& itemB = *items.Item(b);
            const TBox boxA = NaturalItemBounds(itemA);
            const TBox boxB = NaturalItemBounds(itemB);
            const int overlap = boxA.HorizontalOverlap(boxB);
            const int narrower = std::min(boxA.width, boxB.width);
            // Items clash when they share rows and at least 15% of the narrower width: for width
            // 40, 6 shared columns give 150 and clash, 5 give 125 and do not.
            if (boxA.VerticalOverlap(boxB) == 0 || overlap == 0 || narrower <= 0 ||
                overlap * 1000 / narrower < 150) {
                ++b;
                continue;
            }
            int removed = b;
            if (itemA.count != itemB.count)
                removed = itemA.count < itemB.count ? a : b;
            else if (NaturalWidthSpread(itemA) > NaturalWidthSpread(itemB))
                removed = a;
            // Closes the gap, so b is not raised after a removal: it already names the next item.
            for (int i = removed; i + 1 < end; ++i)
                *items.Item(i) = *items.Item(i + 1);
            --end;
            if (removed == a) {
                bRemovedA = true;
                break;
            }
        }
        // The item that moved into a's place is compared from the start.
        if (!bRemovedA)
            ++a;
    }
    return end;
}

} // namespace tv
