// The flat key-signature recognisers: flats told among the staff's object
// boxes by where they lie against the staff's spaces, then confirmed by the
// net.

#include "Recognition/KeySignRecognizer.h"

#include "Recognition/LocStaveData.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <initializer_list>

namespace tv {

namespace {

constexpr TBoxTest FlatCovers(int p)
{
    return TBoxTest{p, boxTestCovers, 1};
}
constexpr TBoxTest FlatNotCovers(int p)
{
    return TBoxTest{p, boxTestCovers, 0};
}
constexpr TBoxTest FlatContains(int p)
{
    return TBoxTest{p, boxTestContains, 1};
}
constexpr TBoxTest FlatNotContains(int p)
{
    return TBoxTest{p, boxTestContains, 0};
}

// Tests for one flat: Passes must hold for the always list on any box, and for the far list only
// when the box starts well right of the previous flat. The lists do not own their tests, so a row
// passed as a temporary lasts only for the call.
struct TFlatPatternRow {
    std::initializer_list<TBoxTest> always;
    std::initializer_list<TBoxTest> far;
};

// Copies the row into a cleared pattern. Tests past the tenth always or the eleventh far one are
// dropped silently.
void FillFlatPattern(TFlatPattern& pattern, const TFlatPatternRow& row)
{
    pattern = TFlatPattern{};
    for (const TBoxTest& test : row.always) {
        if (pattern.alwaysCount < 10)
            pattern.always[pattern.alwaysCount++] = test;
    }
    for (const TBoxTest& test : row.far) {
        if (pattern.farCount < 11)
            pattern.far[pattern.farCount++] = test;
    }
}

// Whether two boxes share rows (columns).
bool FlatRowsMeet(const TBox& a, const TBox& b)
{
    return a.VerticalOverlap(b) > 0;
}
bool FlatColumnsMeet(const TBox& a, const TBox& b)
{
    return a.HorizontalOverlap(b) > 0;
}

} // namespace

FlatSignatureRecognizer::FlatSignatureRecognizer(CLocMgrSet* pSet, int nClef)
    : KeySignatureRecognizer(pSet), m_nClef(nClef)
{
    std::fill(m_positions, m_positions + KEY_SIGN_MAX_RECTS, 0);
    GetKeyPositions(keySignFlats, nClef, m_positions);
    const auto C = FlatCovers;
    const auto NC = FlatNotCovers;
    const auto H = FlatContains;
    const auto NH = FlatNotContains;
    // Pattern k serves flat k + 1, whose staff position is m_positions[k], so the two tables have
    // to stay in step. The far list of pattern 0 is empty for each clef: FindFlatBox counts a box
    // with no previous flat as far, so a far test there would apply to every box.
    switch (nClef) {
    case keyClefBass:
        FillFlatPattern(m_patterns[0], {{NC(-1), NH(1), C(3), C(5), C(7), NC(9)}, {}});
        FillFlatPattern(m_patterns[1], {{NH(-2), H(3)}, {NH(5), NC(7)}});
        FillFlatPattern(m_patterns[2], {{NH(1), NH(9)}, {}});
        FillFlatPattern(m_patterns[3], {{C(1), NC(9)}, {NC(7)}});
        FillFlatPattern(m_patterns[4], {{NH(1)}, {NC(3)}});
        FillFlatPattern(m_patterns[5], {{NH(-1)}, {NH(7)}});
        FillFlatPattern(m_patterns[6], {{H(-1)}, {}});
        break;
    case keyClefTenor:
        FillFlatPattern(m_patterns[0], {{NH(-2), C(1), C(3), NH(5)}, {}});
        FillFlatPattern(m_patterns[1], {{C(-1), C(1), NH(5)}, {NC(3)}});
        FillFlatPattern(m_patterns[2], {{C(1), C(3), C(5), NC(7)}, {NC(-1)}});
        FillFlatPattern(m_patterns[3], {{C(-1), C(1), NC(7)}, {NC(5)}});
        FillFlatPattern(m_patterns[4], {{C(3), C(5), NC(9)}, {NH(1)}});
        FillFlatPattern(m_patterns[5], {{C(1), C(3)}, {NC(5)}});
        FillFlatPattern(m_patterns[6], {{C(5), C(7), NC(9)}, {}});
        break;
    case keyClefAlto:
        FillFlatPattern(m_patterns[0], {{NC(-1), C(3), C(5), NH(7)}, {}});
        FillFlatPattern(m_patterns[1], {{C(-1), C(1), C(3), NC(7)}, {NC(5)}});
        FillFlatPattern(m_patterns[2], {{NC(-1), C(3), C(5), C(7), NC(9)}, {NC(1)}});
        FillFlatPattern(m_patterns[3], {{NC(-3), C(1), C(3), NC(7)}, {NH(5)}});
        FillFlatPattern(m_patterns[4], {{NH(1), C(5), C(7), NH(9)}, {NH(3)}});
        FillFlatPattern(m_patterns[5], {{C(1), C(3), C(5), NC(9)}, {NC(7)}});
        FillFlatPattern(m_patterns[6], {{C(5), C(7), NC(9)}, {}});
        break;
    case keyClefSoprano:
        FillFlatPattern(m_patterns[0], {{NH(-3), C(-1), C(1), C(3), NC(5)}, {}});
        FillFlatPattern(m_patterns[1], {{NC(-1), C(3), C(5), C(7), NC(9)}, {NH(1)}});
        FillFlatPattern(m_patterns[2], {{NH(-2), C(1), C(3), NH(8)}, {NH(6)}});
        FillFlatPattern(m_patterns[3], {{NH(1), C(5), C(7), NH(9)}, {}});
        FillFlatPattern(m_patterns[4], {{NH(-1), C(3), C(5)}, {}});
        FillFlatPattern(m_patterns[5], {{C(7), C(9)}, {}});
        FillFlatPattern(m_patterns[6], {{C(7), C(9)}, {}});
        break;
    default:
        break;
    }
}

void FlatSignatureRecognizer::ResetItem(TKeySignItem& item)
{
    StartKeySignItem(item, m_nClef, keySignFlats);
}

// Measures the box against the band from position p - 1 to p + 1, taken at the box's middle
// column. More than 350 thousandths of the band's rows must be shared: with the band on rows 100
// to 120, span is 21, so 7 shared rows give 333 and fail, while 8 give 380 and pass.
bool FlatSignatureRecognizer::Covers(const TBox& box, int p) const
{
    const TStaffKnot lines = LinesAt((2 * box.x + box.width - 1) / 2);
    const int top = StaffPositionY(lines, p - 1);
    const int span = StaffPositionY(lines, p + 1) - top + 1;
    if (span <= 0)
        return false;
    const int overlap = std::max(0, std::min(box.y + box.height, top + span) - std::max(box.y, top));
    return overlap * 1000 / span > 350;
}

bool FlatSignatureRecognizer::Contains(const TBox& box, int p) const
{
    if (box.width <= 0)
        return false;
    const TStaffKnot lines = LinesAt((2 * box.x + box.width - 1) / 2);
    const int y = StaffPositionY(lines, p);
    return box.y <= y && y < box.y + box.height;
}

// Stops at the first test whose answer differs from the expected one. An empty list passes, so a
// pattern without far tests judges far boxes by the always list alone.
bool FlatSignatureRecognizer::Passes(const TBox& box, const TBoxTest* pTests, int nTests) const
{
    for (int i = 0; i < nTests; ++i) {
        const TBoxTest& test = pTests[i];
        const bool bResult =
            test.test == boxTestCovers ? Covers(box, test.position) : Contains(box, test.position);
        if (bResult != (test.expected != 0))
            return false;
    }
    return true;
}

// Returns the leftmost matching box whose left edge lies strictly between x0 and x0 + w, or an
// empty box. The list is read from its back and the search stops at the first box beyond the
// window, so objectBoxes must be ordered with x falling from front to back.
TBox FlatSignatureRecognizer::FindFlatBox(const CLocStaveData& block, int x0, int w, const TFlatPattern& pattern,
                                          const TBox& previous, const TBox& companion) const
{
    const std::vector<TBox>& boxes = block.objectBoxes;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        const TBox& box = *it;
        if (box.x <= x0)
            continue;
        if (box.x >= x0 + w)
            break;
        // Flats alternate between higher and lower places, so a flat shares rows with the one two
        // before it. Callers without such a flat pass an empty companion.
        if (!IsBoxEmpty(companion) && !FlatRowsMeet(box, companion))
            continue;
        // At spacing 20 with the previous flat at 100, a box at 121 is near, while one at 122 is
        // far and must pass both lists.
        const bool bFar = IsBoxEmpty(previous) || box.x > previous.x + m_nSpacing + 1;
        if (bFar && !Passes(box, pattern.far, pattern.farCount))
            continue;
        if (!Passes(box, pattern.always, pattern.alwaysCount))
            continue;
        return box;
    }
    return TBox{};
}

// A flat on a line (even p) must show ink right of the object box, in the rows just above that
// line. A flat in a space is let through unchecked.
bool FlatSignatureRecognizer::HasFlatStroke(int p, const TBox& candidate, const TBox& box) const
{
    if (p % 2 != 0)
        return true;
    const int s = m_nSpacing;
    const TStaffKnot lines = LinesAt((2 * candidate.x + candidate.width - 1) / 2);
    const int c = StaffPositionY(lines, p);
    // Starts past the object box or a third of the way into the candidate, whichever is further
    // right. At spacing 20, with both at 100 and a box 4 wide, columns 107 to 119 are tried; a box
    // 19 wide leaves none, and the flat is refused.
    const int first = std::max(box.x + box.width + 1, candidate.x + (candidate.width + 1) / 3);
    const int last = candidate.x + candidate.width - 2;
    for (int i = first; i <= last; ++i) {
        if (Black(i, i + 2, c - (2 * s + 1) / 3, c) >= 2 * ((s + 1) / 3))
            return true;
    }
    return false;
}

// Turns an object box into the flat's final rectangle: tries rectangles of fixed size hung from
// the row of position p - 4 and returns the first that is confirmed, or an empty box. The object
// box's own height plays no part in their size.
TBox FlatSignatureRecognizer::ConfirmFlat(const CLocStaveData& block, int p, const TBox& box,
                                          bool bCheckBelow) const
{
    const TStaffKnot lines = LinesAt((2 * box.x + box.width - 1) / 2);
    const int top = StaffPositionY(lines, p - 4);
    const int w = m_nSpacing + 1;
    TBox candidates[4];
    int n = 0;
    const int shortHeight = StaffPositionY(lines, p + 2) - top - 4;
    candidates[n++] = TBox{box.x, top, w, shortHeight};
    candidates[n++] = TBox{box.x - 3, top, w, shortHeight};
    // A flat in a space gets two more tries, whose last row is that of position p + 1. With
    // positions 10 rows apart, the first two are 56 rows high and these 51.
    if (p % 2 != 0) {
        const int tallHeight = StaffPositionY(lines, p + 1) - top + 1;
        candidates[n++] = TBox{box.x, top, w, tallHeight};
        candidates[n++] = TBox{box.x - 3, top, w, tallHeight};
    }
    const std::vector<TBox>& boxes = block.objectBoxes;
    for (int i = 0; i < n; ++i) {
        const TBox& C = candidates[i];
        if (!HasFlatStroke(p, C, box) || !NetAnswers(C, NET_LABEL_FLAT))
            continue;
        // Callers ask for the check on flats 1, 3, 5 and 7. The flat after an even-numbered one
        // stands lower, so there a box reaching lower right may be the next flat itself.
        if (!bCheckBelow)
            return C;
        // Ink reaching lower right after the flat belongs to something
        // else that the candidate cuts into.
        bool bRejected = false;
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
            const TBox& other = *it;
            if (other.x <= box.x)
                continue;
            // The first box that misses the candidate ends the search, so only the run of boxes
            // touching it is judged.
            if (!FlatRowsMeet(other, C) || !FlatColumnsMeet(other, C))
                break;
            if (other.y + other.height - 1 > C.y + C.height - 1) {
                bRejected = true;
                break;
            }
        }
        if (!bRejected)
            return C;
    }
    return TBox{};
}

// Finds the first two flats of a signature right of x and returns the column 4 past the second
// one's right edge, or -1. item is written only when both are confirmed.
int FlatSignatureRecognizer::FindNext(CLocStaveData& block, int x, TKeySignItem& item)
{
    // A clef code without tables (4, or the treble's, whose recogniser
    // searches on its own) would take any box for a flat.
    if (m_patterns[0].alwaysCount == 0)
        return -1;
    const int s = m_nSpacing;
    const int end = m_nRight - 10;
    int x0 = x;
    while (x0 < end) {
        const TBox first = FindFlatBox(block, x0, end - x0, m_patterns[0], TBox{}, TBox{});
        if (IsBoxEmpty(first))
            return -1;
        // The second flat is sought before the net is asked about the first, which spares the net
        // on lone boxes.
        const TBox second = FindFlatBox(block, first.x + first.width + 1, 2 * s, m_patterns[1], first, TBox{});
        if (!IsBoxEmpty(second)) {
            const TBox rect0 = ConfirmFlat(block, m_positions[0], first, true);
            if (!IsBoxEmpty(rect0)) {
                const TBox rect1 = ConfirmFlat(block, m_positions[1], second, false);
                if (!IsBoxEmpty(rect1)) {
                    item.rects[0] = rect0;
                    item.rects[1] = rect1;
                    item.count = 2;
                    return rect1.x + rect1.width + 4;
                }
            }
        }
        x0 = first.x + 1;
    }
    return -1;
}

// Needs the first two rectangles set, and adds flats 3 to 7 until one is not confirmed; count then
// stays at the last good flat. k counts from 1, so flat k has its rectangle, pattern and position
// at index k - 1.
void FlatSignatureRecognizer::RecordItem(CLocStaveData& block, TKeySignItem& item)
{
    const int s = m_nSpacing;
    for (int k = 3; k <= KEY_SIGN_MAX_RECTS; ++k) {
        const TBox prev = item.rects[k - 2];
        const TBox before = item.rects[k - 3];
        int x0 = prev.x;
        const int end = prev.x + 2 * s;
        TBox confirmed{};
        while (x0 < end) {
            const TBox box = FindFlatBox(block, x0, end - x0, m_patterns[k - 1], prev, before);
            if (IsBoxEmpty(box))
                return;
            confirmed = ConfirmFlat(block, m_positions[k - 1], box, k % 2 != 0);
            if (!IsBoxEmpty(confirmed))
                break;
            x0 = box.x + 1;
        }
        if (IsBoxEmpty(confirmed))
            return;
        item.rects[k - 1] = confirmed;
        item.count = k;
    }
}

// Returns the index of the object box taken as flat k, with its rectangle in confirmed, or -1. k
// runs from 2 to 7, hence the k - 2 offsets into both tables. The walk goes down from
// nPreviousEntry, which is rightward.
int TrebleFlatSignatureRecognizer::FindTrebleFlat(const CLocStaveData& block, int k, int nPreviousEntry,
                                                  const TKeySignItem& item, TBox& confirmed) const
{
    static const TFlatPatternRow rows[] = {
        {{FlatCovers(-1), FlatCovers(1), FlatNotCovers(7)}, {FlatNotContains(3), FlatNotCovers(5)}},
        {{FlatNotContains(-1), FlatNotContains(7)}, {}},
        {{FlatCovers(-1), FlatNotCovers(7)}, {FlatNotCovers(5)}},
        {{FlatNotContains(-1), FlatNotContains(9)}, {FlatNotCovers(1)}},
        {{FlatNotContains(9)}, {FlatNotContains(5)}},
        {{FlatNotCovers(1), FlatNotContains(9)}, {}},
    };
    // Positions count half spaces down from the top line at 0, so even ones are lines and odd ones
    // spaces.
    static const int positions[] = {1, 5, 2, 6, 3, 7};
    const int s = m_nSpacing;
    const TBox& previous = item.rects[k - 2];
    TFlatPattern pattern;
    FillFlatPattern(pattern, rows[k - 2]);
    const std::vector<TBox>& boxes = block.objectBoxes;
    for (int e = nPreviousEntry - 1; e >= 0; --e) {
        const TBox& box = boxes[e];
        // Also takes a box that starts at or before the previous flat but reaches across its left
        // edge. At spacing 20 with the previous flat at 100, a start of 139 is inside and 140 ends
        // the search.
        const bool bInWindow = (box.x > previous.x && box.x < previous.x + 2 * s) ||
                               (box.x <= previous.x && box.x + box.width > previous.x);
        if (!bInWindow)
            return -1;
        const bool bFar = box.x > previous.x + s + 1;
        const bool bOverlapsFirst = FlatRowsMeet(box, item.rects[0]);
        bool bPasses = k < 3 || FlatRowsMeet(box, item.rects[k - 3]);
        bPasses = bPasses && (!bFar || Passes(box, pattern.far, pattern.farCount)) &&
                  Passes(box, pattern.always, pattern.alwaysCount);
        if (bPasses) {
            const int p = positions[k - 2];
            confirmed = ConfirmFlat(block, p, box, k % 2 != 0);
            if (!IsBoxEmpty(confirmed))
                return e;
        }
        // The second flat's search ends at the first box beside the first
        // flat, whether or not it passed.
        if (k == 2 && bOverlapsFirst)
            return -1;
    }
    return -1;
}

// Tries the boxes from left to right as first flats and builds each signature in a local item, so
// the area receives it only once at least two flats are confirmed. Returns the index after the
// last item stored.
int TrebleFlatSignatureRecognizer::ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first)
{
    if (!BeginStaff(block))
        return first;
    int n = first;
    const std::vector<TBox>& boxes = block.objectBoxes;
    TFlatPattern firstPattern;
    FillFlatPattern(firstPattern,
                    {{FlatNotCovers(-1), FlatCovers(1), FlatCovers(3), FlatCovers(5), FlatNotCovers(7)}, {}});
    for (int e1 = static_cast<int>(boxes.size()) - 1; e1 >= 0; --e1) {
        const TBox& f1 = boxes[e1];
        if (!Passes(f1, firstPattern.always, firstPattern.alwaysCount))
            continue;
        TKeySignItem item;
        item.staff = block.staffNo;
        item.clef = keyClefTreble;
        item.kind = keySignFlats;
        // F1's own rectangle guides the window of F2 until both are confirmed.
        item.rects[0] = f1;
        TBox confirmed{};
        int entry = FindTrebleFlat(block, 2, e1, item, confirmed);
        if (entry < 0)
            continue;
        const TBox rect0 = ConfirmFlat(block, 4, f1, true);
        if (IsBoxEmpty(rect0))
            continue;
        item.rects[0] = rect0;
        item.rects[1] = confirmed;
        item.count = 2;
        for (int k = 3; k <= KEY_SIGN_MAX_RECTS; ++k) {
            // The box index carries the search on: each flat is sought among the boxes after the
            // one just used, so no box serves twice in a signature.
            entry = FindTrebleFlat(block, k, entry, item, confirmed);
            if (entry < 0)
                break;
            item.rects[k - 1] = confirmed;
            item.count = k;
        }
        TKeySignItem* pItem = items.Item(n);
        if (pItem == nullptr)
            continue;
        *pItem = item;
        ++n;
    }
    return n;
}

} // namespace tv
