/*
 * Checks whether a candidate box clear of the staves holds a trill sign. The search starts from a
 * staff, whose line spacing scales the size limits, and grows one box from connected pieces of
 * ink: a first letter, a second one and a small tail. That box must then pass tests of proportion,
 * ink distribution and surrounding text before the network engine sees it. A failed step ends the
 * search with an empty result, so later steps can rely on what earlier ones established, such as a
 * box with a usable height.
 */
#include "Recognition/TrillFinder.h"

#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>

namespace tv {

namespace {

// The staff buffer that takes the per-line counts of the ink tests.
constexpr int TRILL_COUNT_BUFFER = 4;

bool IsEmptyTrillBox(const TBox& box)
{
    return box.width <= 0 || box.height <= 0;
}

// The seed box right of the group, a third of its height square, a
// quarter of its height down.
TBox TrillSeedRightOf(const TBox& group)
{
    return TBox{group.x + group.width, group.y + group.height / 4, group.height / 3, group.height / 3};
}

// Takes the middle between the first and last pixel columns, rounded down for positive x: x 10
// with width 5 covers 10 to 14 and gives 12.
int TrillMiddleX(const TBox& box)
{
    return (2 * box.x - 1 + box.width) / 2;
}

} // namespace

// Without a recognizer the text pointer is null, and the word test then rejects nothing.
CTrillFinder::CTrillFinder(CLocMgrSet* pSet)
    : CTrillFinder(pSet, pSet->GetRecognizer() != nullptr ? pSet->GetRecognizer()->GetTextOcr() : nullptr)
{
}

CTrillFinder::CTrillFinder(CLocMgrSet* pSet, const CTextOcr* pText) : m_pSet(pSet), m_pText(pText) {}

ordivo::SymbolData CTrillFinder::FindTrill(const TBox& candidate) const
{
    try {
        const int nStaff = ChooseStaff(candidate);
        if (nStaff < 0)
            return {};
        const TStaveParams& params = m_pSet->GetStaveData(nStaff)->params;
        const int s = params.pStaff->lineSpacing();

        // The first letter from the candidate's left half.
        TBox T = FindComponent(TBox{candidate.x, candidate.y, candidate.width / 2, candidate.height}, (5 * s + 1) / 2);
        if (T.height < s)
            return {};
        // The union must come before the tail search, because the tail's seed and size limits are
        // taken from the grown group.
        if (const TBox second = FindSecondLetter(T, params); !IsEmptyTrillBox(second))
            T = BoxUnion(T, second);
        // A small, not too flat piece right of the group belongs to it.
        if (const TBox seed = TrillSeedRightOf(T); m_pSet->IsInsidePage(seed)) {
            const TBox tail = FindComponent(seed, T.height / 2);
            const int I = std::max(2, (T.height + 4) / 8);
            if (!IsEmptyTrillBox(tail) && tail.width * tail.height >= I * I && tail.width * 1000 / tail.height <= 1500)
                T = BoxUnion(T, tail);
        }

        if (T.width < (3 * s + 2) / 4)
            return {};
        // Width in thousandths of height: 18 by 20 gives 900 and passes, while a lone narrow
        // letter of 15 by 20 gives 750 and fails.
        const int proportion = T.width * 1000 / T.height;
        if (proportion < 800 || proportion > 1500)
            return {};
        int16_t* pCounts = params.GetWorkBuffer(TRILL_COUNT_BUFFER);
        if (!HasTrillInk(T, pCounts) || IsInsideWord(T, pCounts))
            return {};

        ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
        // The engine gets a square twice the longer side, centred on the group: 20 by 16 gives a
        // side of 40. The verdict then carries the group's own box.
        const int side = 2 * std::max(T.width, T.height);
        const TBox square{T.x + T.width / 2 - side / 2, T.y + T.height / 2 - side / 2, side, side};
        if (pEngine == nullptr || !m_pSet->IsInsidePage(square))
            return {};
        ordivo::SymbolData verdict = pEngine->RecognizeTrill(square);
        verdict.box = T;
        return verdict;
    } catch (const CLocExc&) {
        return {};
    }
}

// Returns -1 for a candidate that touches a staff or starts below the last one. Otherwise the
// first staff whose span begins below the candidate's top is taken, so a sign between two staves
// goes to the lower one.
int CTrillFinder::ChooseStaff(const TBox& candidate) const
{
    const int n = m_pSet->GetStaveCount();
    if (n == 0 || !m_pSet->IsInsidePage(candidate))
        return -1;
    for (int i = 0; i < n; ++i)
        if (m_pSet->GetStaveData(i)->BoxTouchesStaff(candidate))
            return -1;
    const int x = TrillMiddleX(candidate);
    if (candidate.y > m_pSet->GetStaveData(n - 1)->GetStaffSpanAt(x).y)
        return -1;
    for (int i = 0; i < n; ++i)
        if (m_pSet->GetStaveData(i)->GetStaffSpanAt(x).x > candidate.y)
            return i;
    int nNearest = -1;
    m_pSet->FindNearestStave(RectFromXYWH(candidate), &nNearest);
    return nNearest;
}

TBox CTrillFinder::FindComponent(const TBox& seed, int nLimit) const
{
    CInkComponentFinder* pFinder = m_pSet->GetComponentFinder();
    if (pFinder == nullptr)
        return {};
    const POINT ink = pFinder->FindInkNearCentre(seed);
    if (ink.x < 0)
        return {};
    // The limit is a setting of the finder, not an argument of the search, so it goes back to 0
    // afterwards.
    pFinder->SetSizeLimit(nLimit, nLimit);
    const TBox component = pFinder->FindComponentBox(ink);
    pFinder->SetSizeLimit(0, 0);
    return component;
}

TBox CTrillFinder::FindSecondLetter(const TBox& group, const TStaveParams& params) const
{
    // A group wider than three quarters of its height is taken to hold both letters already.
    if (IsEmptyTrillBox(group) || group.width * 1000 / group.height > 750)
        return {};
    const TBox seed = TrillSeedRightOf(group);
    if (!m_pSet->IsInsidePage(seed))
        return {};
    const TBox letter = FindComponent(seed, group.height);
    if (IsEmptyTrillBox(letter))
        return {};
    const int s = params.pStaff->lineSpacing();
    const int middle = TrillMiddleX(group);
    // With s 10 and a group at x 100, 12 wide, middle is 105: the letter must start at 105 or
    // later and end by 124.
    const bool bBeside = letter.x >= middle && letter.x + letter.width <= middle + (5 * s + 1) / 2 - group.width / 2;
    const bool bLevel = letter.y >= group.y && letter.y + letter.height <= group.y + 6 * group.height / 5;
    return bBeside && bLevel ? letter : TBox{};
}

int CTrillFinder::CountInk(const TBox& box, int16_t* pCounts) const
{
    return m_pSet->GetRunImage()->CountBlackInBox(box, pCounts);
}

// Compares ink totals of equal areas; ties pass. With an odd width the centre column belongs to
// neither half.
bool CTrillFinder::HasTrillInk(const TBox& T, int16_t* pCounts) const
{
    const int w = T.width;
    const int h = T.height;
    if (w >= 2 && CountInk(TBox{T.x, T.y, w / 2, h}, pCounts) < CountInk(TBox{T.x + w - w / 2, T.y, w / 2, h}, pCounts))
        return false;
    if (h >= 3) {
        const int b = h / 3;
        const int top = CountInk(TBox{T.x, T.y, w, b}, pCounts);
        const int middle = CountInk(TBox{T.x, T.y + (h - b) / 2, w, b}, pCounts);
        const int bottom = CountInk(TBox{T.x, T.y + h - b, w, b}, pCounts);
        if (bottom > top && bottom > middle)
            return false;
    }
    if (w >= 3) {
        const int d = w / 3;
        const int left = CountInk(TBox{T.x, T.y, d, h}, pCounts);
        const int middle = CountInk(TBox{T.x + (w - d) / 2, T.y, d, h}, pCounts);
        const int right = CountInk(TBox{T.x + w - d, T.y, d, h}, pCounts);
        if (right > left && right > middle)
            return false;
    }
    // The t's bar and stem darken the top-left corner.
    const TBox corner{T.x, T.y, w / 2, h / 4};
    // A group under 4 high or 2 wide has no corner area and fails before the division.
    const int area = corner.width * corner.height;
    return area > 0 && CountInk(corner, pCounts) * 1000 / area >= 100;
}

bool CTrillFinder::IsInsideWord(const TBox& T, int16_t* pCounts) const
{
    if (m_pText == nullptr)
        return false;
    const int area = T.width * T.height;
    for (const COcrSymbolList& line : m_pText->GetLineResults())
        for (const COcrSymbolResult& word : line) {
            // The first word covering at least 70 percent of the group decides; later words are
            // not examined.
            if (BoxOverlapArea(XYWHFromRect(word.Rect), T) * 1000 / area < 700)
                continue;
            const int need = (3 * CountInk(T, pCounts) + 2) / 4;
            const TBox left{T.x - T.width, T.y, T.width, T.height};
            const TBox right{T.x + T.width, T.y, T.width, T.height};
            // A neighbour box off the page counts as not dark, so a group at the page's edge is
            // not rejected.
            const bool bDarkLeft = m_pSet->IsInsidePage(left) && CountInk(left, pCounts) >= need;
            const bool bDarkRight = m_pSet->IsInsidePage(right) && CountInk(right, pCounts) >= need;
            return bDarkLeft && bDarkRight;
        }
    return false;
}

} // namespace tv
