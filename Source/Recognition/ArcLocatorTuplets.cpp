// Tuplet marks: straight brackets with hooks found from long runs, bracket
// halves beside a number, arcs that carry a number, and the arcs that a
// bracket's hooks hold.
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>

namespace tv {

namespace {

// A hook shorter than this is the line's own thickness, no hook.
constexpr int BRACKET_HOOK_MIN = 9;

// The rectangle's area covered by the box, per mille.
long long CoveredPerMille(const CRect& rect, const CRect& box)
{
    const long long area = static_cast<long long>(rect.Width()) * rect.Height();
    CRect common;
    // An empty rectangle would lead to a division by zero, so it counts as not covered.
    if (area <= 0 || !common.IntersectRect(rect, box))
        return 0;
    // A rectangle of 100 by 10 with 60 by 10 of it covered gives 600.
    return static_cast<long long>(common.Width()) * common.Height() * 1000 / area;
}

// The line extended over the hook's rows.
CRect HookBox(const CRect& line, int nHook, bool bUp)
{
    // For a line on row 200 and a hook of 20, a rising hook gives rows 180 to 200 and a hanging
    // one rows 200 to 219. The hanging box is never lower in height than the line.
    return CRect(line.left, bUp ? line.top - nHook : line.top, line.right,
                 bUp ? line.bottom : line.top + std::max<int>(nHook, line.Height()));
}

// A bracket whose hooks rise stands under its notes, as a number under a
// beam does (+1): the side the transfer places the tuplet on and the one
// ChooseStaff lets it move from (up to the staff whose notes it holds).
// Hooks hanging down stand over the notes (-1).
int BracketPlacement(bool bHooksUp)
{
    return bHooksUp ? 1 : -1;
}

} // namespace

int CArcLocator::MeasureBracketHook(int x0, int x1, int row, bool& bUp) const
{
    int nLongest = 0;
    int nDir = 1;
    // The columns are cut to the page first, since a line close to the margin can put the window
    // outside it. A direction of 0 means the run goes up.
    m_pRunImage->FindLongestVerticalRun(std::max(x0, 0), std::min(x1, PageWidth()), row, nLongest, nDir);
    bUp = nDir == 0;
    return nLongest;
}

// Takes a long run as the bar of a bracket and judges it by the hooks at its ends. One clear hook
// gives a bracket half, and two matching hooks with a number between give a whole tuplet.
void CArcLocator::FindTupletBracket(const CRect& run)
{
    const int s = m_pStaff->lineSpacing();
    const int t = m_pStaff->columnInk();
    const int L = m_params.plainWidth.mean;
    // Runs shorter than 1.5 L are not considered.
    if (2 * run.Width() < 3 * L)
        return;
    CRect line(run);
    POINT left{};
    POINT right{};
    ExtendLineEnds(line, false, left, right);
    const int row = run.top;
    const int x = 3 * L / 10;
    bool bLeftUp = false;
    bool bRightUp = false;
    // The hooks are looked for in the outer 0.3 L at each end, and the columns between are checked
    // separately.
    const int nLeft = MeasureBracketHook(line.left, line.left + x, row, bLeftUp);
    const int nRight = MeasureBracketHook(line.right - x, line.right, row, bRightUp);
    for (int cx = line.left + x; cx < line.right - x; ++cx) {
        int y = row;
        int end = 0;
        // Between the hooks the bar must be thin. With a line spacing of 20, one column of more
        // than 12 black pixels rules the bracket out.
        if (m_pRunImage->GetColumnRunAt(cx, y, end) == RUN_BLACK && 10 * (end - y) > 6 * s)
            return;
    }
    const int h = std::max(nLeft, nRight);
    // The longer hook must lie between BRACKET_HOOK_MIN and 1.5 line spacings: with a spacing of
    // 20, from 9 to 30 pixels.
    if (2 * h > 3 * s || h < BRACKET_HOOK_MIN)
        return;
    const CRect bar(line.left, row, line.right, row + 1);
    const int cy = (bar.top + bar.bottom) / 2;
    // A half goes through AddTuplet, so it can be merged with a stored partner or dropped if it
    // touches a stored tuplet.
    const auto half = [&](bool bLeftHalf, int nHook, bool bUp) {
        CTuplet candidate(m_pRunImage, m_pSet);
        candidate.placement = BracketPlacement(bUp);
        candidate.state = tupletBracket;
        const CRect box = HookBox(bar, nHook, bUp);
        if (bLeftHalf)
            candidate.SetLeftHalf(box);
        else
            candidate.SetRightHalf(box);
        candidate.staff = ChooseStaff(m_nCurrentStaff, candidate.placement, line.left, cy);
        AddTuplet(candidate);
    };
    // A hook less than half as long as the other does not count. Lengths of 20 and 8 give 16 < 20,
    // so the line is a left half.
    if (2 * nRight < nLeft) {
        half(true, nLeft, bLeftUp);
        return;
    }
    if (2 * nLeft < nRight) {
        half(false, nRight, bRightUp);
        return;
    }
    // Two hooks that point in opposite directions do not form one bracket.
    if (bLeftUp != bRightUp)
        return;
    const int d = BracketPlacement(bLeftUp);
    const int mid = (line.left + line.right) / 2;
    // The search box is L wide and centred on the line. Its rows lie mainly on the side away from
    // the hooks and reach 2 h from the bar.
    CRect numberBox(mid - L / 2, 0, mid - L / 2 + L, 0);
    if (bLeftUp) {
        numberBox.top = bar.top + t / 5 + 2;
        numberBox.bottom = bar.bottom + 2 * h;
    } else {
        numberBox.top = bar.top - 2 * h;
        numberBox.bottom = bar.bottom - t / 5 + 2;
    }
    CRect result;
    const int nNumber = ReadTupletNumber(result, numberBox, m_params);
    if (nNumber < 2 || nNumber > 10)
        return;
    CTuplet tuplet(m_pRunImage, m_pSet);
    tuplet.placement = d;
    // The halves end where the number box begins, and both take the longer hook.
    tuplet.SetLeftHalf(HookBox(CRect(line.left, bar.top, numberBox.left, bar.bottom), h, bLeftUp));
    tuplet.SetRightHalf(HookBox(CRect(numberBox.right, bar.top, line.right, bar.bottom), h, bLeftUp));
    for (const auto& pStored : m_tuplets) {
        // Only complete tuplets block this one, so a loose half found earlier does not keep the
        // whole bracket out.
        if (pStored->HasBothHalves() && pStored->Touches(tuplet.box))
            return;
    }
    tuplet.staff = ChooseStaff(m_nCurrentStaff, d, line.left, cy);
    tuplet.SetNumber(nNumber);
    // If the reader gave no box for the number, the search box stands in for it.
    tuplet.numberBox = result.IsRectEmpty() ? numberBox : result;
    tuplet.state = tupletBracket;
    StoreTuplet(tuplet);
}

// Looks for a bracket line starting next to a number that is already known, to its left when nSide
// is 1 and to its right otherwise. The first line that is long enough settles the side.
void CArcLocator::FindBracketBesideNumber(const CRect& numberBox, int nDigit, int nSide)
{
    if (nDigit != 3 && nDigit != 5 && nDigit != 6)
        return;
    int nStaff = 0;
    if (m_pSet->FindNearestStaveData(numberBox, &nStaff) == nullptr)
        return;
    // The nearest staff is selected before its measures are read, so this call changes the
    // locator's current staff.
    SelectStaff(*m_pStaffTable, nStaff);
    const int s = m_pStaff->lineSpacing();
    const int L = m_params.plainWidth.mean;
    const int w = numberBox.Width();
    const int dir = nSide == 1 ? -1 : 1;
    const int cy = numberBox.CenterPoint().y;
    for (int k = 1; k <= 2; ++k) {
        // Looks one number width away, then two, which allows for a wider space between the number
        // and the line.
        const CRect box = numberBox + CPoint(dir * k * w, 0);
        if (box.left < 0 || box.right > PageWidth())
            return;
        // The edge of the box nearest the number.
        const int x = nSide == 1 ? box.right - 1 : box.left;
        for (int j = 0; j < box.Height(); ++j) {
            // Rows are tried from the middle outwards: cy, cy - 1, cy + 1, cy - 2 and so on, so
            // the line nearest the number's centre is found first.
            const int y = cy + (j % 2 == 0 ? j / 2 : -(j + 1) / 2);
            if (y < box.top || y >= box.bottom)
                continue;
            int yy = y;
            int end = 0;
            if (m_pRunImage->GetColumnRunAt(x, yy, end) != RUN_BLACK)
                continue;
            CRect line(x, y, x + 1, y);
            POINT left{};
            POINT right{};
            ExtendLineEnds(line, false, left, right);
            // A piece shorter than one line spacing is no bracket, and the search goes on with the
            // next row.
            if (line.Width() < s)
                continue;
            const int x0 = 3 * L / 10;
            bool bUp = false;
            // The hook is measured at the end away from the number, where a bracket bends.
            const int nHook = nSide == 1 ? MeasureBracketHook(line.left, line.left + x0, y, bUp)
                                         : MeasureBracketHook(line.right - x0, line.right, y, bUp);
            CTuplet candidate(m_pRunImage, m_pSet);
            candidate.placement = BracketPlacement(bUp);
            candidate.state = tupletBracket;
            candidate.SetNumber(nDigit);
            candidate.numberBox = numberBox;
            const CRect half = HookBox(CRect(line.left, y, line.right, y + 1), nHook, bUp);
            if (nSide == 1)
                candidate.SetLeftHalf(half);
            else
                candidate.SetRightHalf(half);
            candidate.staff = ChooseStaff(nStaff, candidate.placement, numberBox.left, cy);
            AddTuplet(candidate);
            return;
        }
    }
}

void CArcLocator::FindBracketsBesideNumbers()
{
    if (m_pStaffTable == nullptr || m_pSet->GetStaveCount() == 0)
        return;
    for (const TSingleDigit& digit : m_pSet->m_singleDigits.m_digits) {
        // The digits hold their box as position and size, so it is converted to edges first.
        const CRect box = RectFromXYWH(digit.m_box);
        FindBracketBesideNumber(box, digit.m_digit, 1);
        FindBracketBesideNumber(box, digit.m_digit, 0);
    }
    const CPageRecognizer* pRecognizer = m_pSet->GetRecognizer();
    const CTextOcr* pOcr = pRecognizer != nullptr ? pRecognizer->GetTextOcr() : nullptr;
    if (pOcr == nullptr)
        return;
    for (const COcrSymbolList& words : pOcr->GetLineResults()) {
        for (const COcrSymbolResult& word : words) {
            const CRect& box = word.Rect;
            // The empty text check protects the access to the first character below.
            if (box.IsRectEmpty() || box.left < 0 || box.top < 0 || box.right > PageWidth() ||
                box.bottom > PageHeight() || word.Recognized.GetLength() == 0)
                continue;
            // A character that is not a digit gives a value outside 0 to 9, which
            // FindBracketBesideNumber refuses along with digits other than 3, 5 and 6. Only the
            // first character of the word is used.
            FindBracketBesideNumber(box, word.Recognized[0] - '0', 1);
            FindBracketBesideNumber(box, word.Recognized[0] - '0', 0);
        }
    }
}

// Drops arcs at least half covered by one half of a complete bracket, as these are the bracket's
// own hooks and line read as curves.
void CArcLocator::RemoveArcsUnderBrackets()
{
    for (const auto& pTuplet : m_tuplets) {
        if (pTuplet->state != tupletBracket || !pTuplet->HasBothHalves())
            continue;
        // The index advances only when nothing was removed, because RemoveArc brings the next arc
        // to the same place.
        for (int i = 0; i < GetArcCount();) {
            const CRect bounds(GetArc(i).m_bounds);
            if (CoveredPerMille(bounds, pTuplet->leftHalf) >= 500 || CoveredPerMille(bounds, pTuplet->rightHalf) >= 500)
                RemoveArc(i);
            else
                ++i;
        }
    }
}

// Turns an arc with a number into a tuplet. True tells FinishOuterArc not to store the arc, either
// because a tuplet was made of it or because it lies within one already stored.
bool CArcLocator::ArcToTuplet(const CArcheInfo& arc, bool bOver)
{
    if (arc.m_nStaff < 0 || arc.m_nStaff >= m_pSet->GetStaveCount())
        return false;
    const TStaveParams& params = StaffParams(arc.m_nStaff);
    if (params.pStaff == nullptr)
        return false;
    const int L = params.plainWidth.mean;
    const int s = params.pStaff->lineSpacing();
    const CRect span(arc.m_span);
    const CRect bounds(arc.m_bounds);
    CTuplet candidate(m_pRunImage, m_pSet);
    // The halves run from L outside the span to the sides of the arc's flat part, leaving the
    // middle free for the number.
    candidate.SetLeftHalf(CRect(span.left - L, span.top, bounds.left, span.bottom));
    candidate.SetRightHalf(CRect(bounds.right, span.top, span.right + L, span.bottom));

    for (const auto& pStored : m_tuplets) {
        if (pStored->HasBothHalves() && pStored->Touches(candidate.box))
            return span.left >= pStored->box.left && span.right <= pStored->box.right;
    }

    // The number inside the curve, 2 s deep, then in the middle of the span.
    const CRect inside = bOver ? CRect(bounds.left, bounds.bottom, bounds.right, bounds.bottom + 2 * s)
                               : CRect(bounds.left, bounds.top - 2 * s, bounds.right, bounds.top);
    const CPoint centre = span.CenterPoint();
    // This box is a quarter of the span wide and half of it high: a span of 400 by 40 gives 100 by
    // 20.
    const CRect middle(centre.x - span.Width() / 8, centre.y - span.Height() / 4, centre.x + span.Width() / 8,
                       centre.y + span.Height() / 4);
    CRect numberBox;
    int nNumber = -1;
    // The order matters, because the first box that yields a number wins.
    for (const CRect& box : {inside, middle}) {
        CRect digit;
        nNumber = ReadTupletNumber(digit, box, params);
        if (nNumber >= 2) {
            numberBox = digit.IsRectEmpty() ? box : digit;
            break;
        }
    }
    if (nNumber < 2)
        return false;
    candidate.placement = bOver ? -1 : 1;
    candidate.SetStaff(
        ChooseStaff(arc.m_nStaff, candidate.placement, candidate.box.left, candidate.box.CenterPoint().y));
    candidate.SetNumber(nNumber);
    candidate.numberBox = numberBox;
    candidate.state = tupletArc;
    // Stored directly, as complete tuplets that touch it were dealt with above and there is no
    // partner half to merge.
    StoreTuplet(candidate);
    return true;
}

} // namespace tv
