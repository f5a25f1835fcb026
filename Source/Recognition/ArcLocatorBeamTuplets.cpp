// Tuplet numbers over and under beamed groups: the number sought beside
// each bar of a beam, then beyond the staff, beyond the heads and among the
// page's digits.
#include "Recognition/ArcLocator.h"

#include "Recognition/BeamStemRun.h"
#include "Recognition/LocBeamPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/SlantBar.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tv {

namespace {

// y of the beam's main line at x, rounded half away from zero.
int MainLineYAt(const TBeamLine& line, int x)
{
    // Equal x ends would divide by zero below, so a line without width answers with the y of its
    // first end.
    if (line.x2 == line.x1)
        return line.y1;
    // The product is formed in double before the division, so the fraction lasts until lround. For
    // a line from (0, 10) to (100, 15), x = 50 gives 2.5, which rounds to 3 and returns 13. An x
    // beyond the ends follows the same slope.
    const double dy = double(x - line.x1) * (line.y2 - line.y1) / (line.x2 - line.x1);
    return static_cast<int>(std::lround(dy)) + line.y1;
}

bool IsEmptyBar(const ordivo::TSlantBar& bar)
{
    return bar.x1 == 0 && bar.y1 == 0 && bar.x2 == 0 && bar.y2 == 0 && bar.thickness == 0;
}

} // namespace

void CArcLocator::FindBeamTuplets()
{
    for (int i = 0; i < m_pSet->m_beam.GetPageCount(); ++i)
        FindBeamTupletsOf(m_pSet->m_beam.GetPage(i));
}

void CArcLocator::FindBeamTupletsOf(const CLocBeamPage& beam)
{
    if (beam.stemCount < 2)
        return;
    CTuplet tuplet(m_pRunImage, m_pSet);
    // The bar keeps its own x ends and thickness but takes its y from the main line, so bars of
    // different levels are searched from the same height.
    const auto onMainLine = [&beam](ordivo::TSlantBar bar) {
        bar.y1 = MainLineYAt(beam.line, bar.x1);
        bar.y2 = MainLineYAt(beam.line, bar.x2);
        return bar;
    };
    // Holds the outcome of the latest bar offered, not whether an earlier one succeeded. A failed
    // call leaves the tuplet as an earlier find filled it.
    bool bLast = false;
    const auto offerLevel = [&](int nLevel, bool bUntilFound) {
        TBeamStemRun run(&beam, nLevel);
        for (const TBeamStemRun end = run.End(); run.Differs(end); run.Next()) {
            const ordivo::TSlantBar bar = run.GetBar();
            if (IsEmptyBar(bar))
                continue;
            bLast = FindBeamTupletNumber(beam, onMainLine(bar), tuplet);
            if (bLast && bUntilFound)
                return;
        }
    };
    // A find ends the search of its own level; the lower levels still run, and a find there
    // overwrites the tuplet filled before.
    for (int nLevel = 5; nLevel >= 1; --nLevel)
        offerLevel(nLevel, true);
    if (!bLast) {
        for (int nLevel = -5; nLevel <= -1; ++nLevel)
            offerLevel(nLevel, false);
    }
    if (!bLast) {
        const TBeamLine& line = beam.line;
        FindBeamTupletNumber(beam, ordivo::TSlantBar().Set(line.x1, line.y1, line.x2, line.y2, std::abs(line.thickness)),
                             tuplet);
    }
    // Storing waits until the last try is over, so one beam yields at most one tuplet however many
    // bars gave a number.
    if (tuplet.HasBothHalves())
        StoreTuplet(tuplet);
}

// Tries four places in turn, going on while the number read is outside 2 to 10. The tuplet is
// written after the last possible failure, so a false return leaves it untouched. Staff and side
// come from the beam's first stem and serve for the whole beam.
bool CArcLocator::FindBeamTupletNumber(const CLocBeamPage& beam, const ordivo::TSlantBar& bar, CTuplet& tuplet) const
{
    const TBeamStemEntry& entry = beam.GetStemEntry(0);
    const int nStaff = entry.staff;
    const int nSide = entry.side;
    if (nStaff < 0 || nStaff >= m_pSet->GetStaveCount())
        return false;
    const TStaveParams& params = StaffParams(nStaff);
    if (params.pStaff == nullptr)
        return false;
    const int s = params.pStaff->lineSpacing();
    // At least 1, because the next line divides by it to get the gap kept between bar and number.
    const int lines = std::max<int>(params.pStaff->knots[0].lineCount(), 1);
    const int off = params.pStaff->columnInk() / lines;
    const int L = params.plainWidth.mean;
    const CRect line(std::min(bar.x1, bar.x2), std::min(bar.y1, bar.y2), std::max(bar.x1, bar.x2),
                     std::max(bar.y1, bar.y2) + bar.thickness);

    // Two stems reach the bar.
    int nStems = 0;
    // A stem counts when its rows touch the bar's rows and both its sides lie within the bar, give
    // or take one stem width. This drops bars that belong to a single stem.
    for (int k = 0; k < beam.stemCount; ++k) {
        const CRect& stem = beam.GetStem(k)->stemRect;
        if (stem.top <= line.bottom && line.top <= stem.bottom && stem.left >= line.left - params.stemWidth &&
            stem.right <= line.right + params.stemWidth)
            ++nStems;
    }
    if (nStems < 2)
        return false;

    const auto onPage = [this](const CRect& r) {
        return r.left >= 0 && r.top >= 0 && r.right <= PageWidth() && r.bottom <= PageHeight() && !r.IsRectEmpty();
    };
    const int centreRow = (bar.y1 + bar.y2) / 2;
    const int w = line.Width();
    // The box covers the middle half of the bar: a bar from 100 to 180 is searched from 120 to
    // 160. It lies below the bar on side 1 and above it otherwise, two line spacings high.
    CRect numberBox(line.left + w / 4, 0, line.left + w / 4 + w / 2, 0);
    if (nSide == 1) {
        numberBox.top = centreRow + bar.thickness + off;
        numberBox.bottom = numberBox.top + 2 * s;
    } else {
        numberBox.bottom = centreRow - off;
        numberBox.top = numberBox.bottom - 2 * s;
    }
    CRect result;
    int nNumber = onPage(numberBox) ? ReadTupletNumber(result, numberBox, params) : -1;
    if (nNumber < 2 || nNumber > 10) {
        // Just outside the staff.
        const int x = numberBox.CenterPoint().x;
        const int top = SpannerTopLineAt(params, x);
        CRect outside(numberBox.left, 0, numberBox.right, 0);
        // Set when the first box already lay as far out as this one, where a second reading would
        // gain nothing. With the top line at 100, a staff height of 40 and s = 10, the outside box
        // starts at 145, so a first box starting at 150 skips it.
        bool bBeyond = false;
        if (nSide == 1) {
            outside.top = top + params.staffHeight + s / 2;
            outside.bottom = outside.top + 2 * s;
            bBeyond = numberBox.top >= outside.top;
        } else {
            outside.bottom = top - s / 2;
            outside.top = outside.bottom - 2 * s;
            bBeyond = numberBox.bottom <= outside.bottom;
        }
        if (!bBeyond && onPage(outside)) {
            numberBox = outside;
            nNumber = ReadTupletNumber(result, numberBox, params);
        }
    }
    if (nNumber < 2 || nNumber > 10) {
        // Beyond the note heads.
        const int A = params.flaggedWidth.mean;
        CRect narrowed(line);
        narrowed.DeflateRect(5 * A / 4, 0);
        // Deflating a short bar can leave a sliver or a negative width, so anything under one and
        // a half spacings is replaced by a box of that width about the centre. For s = 10 that is
        // 15 columns, starting at cx - 7.
        if (2 * narrowed.Width() < 3 * s) {
            const int cx = line.CenterPoint().x;
            narrowed.left = cx - 3 * s / 4;
            narrowed.right = narrowed.left + 3 * s / 2;
        }
        const CRect beyond = GetBeamNoteExtent(beam, narrowed);
        if (onPage(beyond)) {
            numberBox = beyond;
            nNumber = ReadTupletNumber(result, numberBox, params);
        }
    }
    if (nNumber < 2 || nNumber > 10) {
        // A digit of the page beyond the stems' outer ends.
        int outer = nSide == 1 ? 0 : PageHeight();
        for (int k = 0; k < beam.stemCount; ++k) {
            const CRect& stem = beam.GetStem(k)->stemRect;
            outer = nSide == 1 ? std::max<int>(outer, stem.bottom) : std::min<int>(outer, stem.top);
        }
        CRect digitBox(line.left - s / 3, nSide == 1 ? outer : outer - 2 * s, line.right + s / 3,
                       nSide == 1 ? outer + 2 * s : outer);
        if (!onPage(digitBox))
            return false;
        nNumber = m_pSet->FindDigitAt(digitBox);
        // A 1 is no tuplet's number: it is a fingering, or a mark read as one.
        if (nNumber < 2)
            return false;
        numberBox = digitBox;
        // An earlier failed reading may have left a rectangle here, which would otherwise replace
        // the digit's box below.
        result.SetRectEmpty();
    }
    if (!result.IsRectEmpty())
        numberBox = result;

    const int lineRow = line.top;
    const int nLeftEnd = nSide == 0 ? line.left - L / 2 : line.left;
    const int nRightEnd = nSide == 1 ? line.right + L / 2 : line.right;
    tuplet.leftHalf.SetRectEmpty();
    tuplet.rightHalf.SetRectEmpty();
    tuplet.box.SetRectEmpty();
    // The halves run from the bar's ends to the number. The max and min keep each at least one
    // column wide even where the number's box covers the bar's end.
    tuplet.SetLeftHalf(CRect(nLeftEnd, line.top, std::max<int>(numberBox.left, nLeftEnd + 1), line.bottom));
    tuplet.SetRightHalf(CRect(std::min<int>(numberBox.right, nRightEnd - 1), line.top, nRightEnd, line.bottom));
    tuplet.placement = (lineRow + line.bottom) / 2 < numberBox.CenterPoint().y ? 1 : -1;
    tuplet.staff = nStaff;
    tuplet.state = tupletOnBeam;
    tuplet.numberBox = numberBox;
    tuplet.SetNumber(nNumber);
    return true;
}

// Returns a strip two spacings high next to the note groups, with the sides of the given box:
// above them when the last stem is on side 1, below them otherwise. That is the side away from the
// beam.
CRect CArcLocator::GetBeamNoteExtent(const CLocBeamPage& beam, const CRect& box) const
{
    int top = INT_MAX;
    int bottom = INT_MIN;
    int allTop = INT_MAX;
    int allBottom = INT_MIN;
    for (int k = 0; k < beam.stemCount; ++k) {
        const CLocStem& group = *beam.GetStem(k);
        allTop = std::min<int>(allTop, group.box.top);
        allBottom = std::max<int>(allBottom, group.box.bottom);
        if (group.box.left < box.right && box.left < group.box.right) {
            top = std::min<int>(top, group.box.top);
            bottom = std::max<int>(bottom, group.box.bottom);
        }
    }
    // No group overlaps the box in x, so the extent of the whole beam's groups stands in.
    if (top == INT_MAX) {
        top = allTop;
        bottom = allBottom;
    }
    const TBeamStemEntry& last = beam.GetStemEntry(beam.stemCount - 1);
    const int s = StaffParams(last.staff).pStaff->lineSpacing();
    if (last.side == 1)
        return CRect(box.left, top - 2 * s, box.right, top);
    return CRect(box.left, bottom, box.right, bottom + 2 * s);
}

} // namespace tv
