// The rests net on leftover boxes: the net input around the box and the
// net's label turned into a rest code.

#include "Recognition/RestClassifier.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The most rows the gap search reads.
constexpr int REST_GAP_MAX_ROWS = 1000;

int RestBoxCentreX(const TBox& box)
{
    // The middle between the first and the last pixel, rounded down for boxes on the page: x 10
    // and width 5 give 12, width 4 gives 11.
    return (2 * box.x - 1 + box.width) / 2;
}

int RestBoxCentreY(const TBox& box)
{
    return (2 * box.y - 1 + box.height) / 2;
}

TStaffKnot RestNetLinesAt(const TStaffRecord& staff, int x)
{
    // The knot is input and output at once: the column has to be in it before the call, which has
    // no other way to learn it.
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &staff);
    return lines;
}

int RestLastLineY(const TStaffKnot& lines)
{
    // A knot without lines is read at index 0 rather than at -1.
    return lines.lineY(std::max(lines.lineCount(), 1) - 1);
}

// Whether a stroke through the block's middle row runs on a space beyond
// the block in a column at either end: the stem a beam's stub hangs on.
bool RestBlockMeetsStem(const CRunLengthImage& runs, const TBox& B, int s)
{
    const int y = B.y + B.height / 2;
    // Looks at six columns around either end, clamped to the page: for x 100 and width 30 these
    // are 97 to 102 and 127 to 132. With a height of 10 and a spacing of 20, a reach of 25 rows
    // makes it a stem.
    for (const int from : {B.x - 3, B.x + B.width - 3}) {
        int nReach = 0;
        int nDir = 0;
        runs.FindLongestVerticalRun(std::max(0, from), std::min(runs.GetWidth(), from + 6), y, nReach, nDir);
        if (nReach >= B.height / 2 + s)
            return true;
    }
    return false;
}

} // namespace

// Tests the cheap conditions first and asks the net only about a box of plausible size near the
// staff. Those early returns leave *code untouched, so the caller has to set it beforehand. Once
// the net was asked, *code is written, and a code of none comes with an empty result.
TRestNetResult CRestClassifier::NetCheck(const TBox& box, CLocStaveData* pStave, int* code) const
{
    if (pStave == nullptr || pStave->params.pStaff == nullptr || !m_pSet->IsInsidePage(box))
        return {};
    const TStaffRecord& staff = *pStave->params.pStaff;
    const TStaffKnot lines = RestNetLinesAt(staff, RestBoxCentreX(box));
    const int n = lines.lineCount();
    const int ext = lines.spacingHint();
    const int s = staff.lineSpacing();
    const TBox B = ExtendBlockRight(box, pStave, lines);
    const int d = (s + 1) / 2;
    const int H = RestLastLineY(lines) - lines.lineY(0) + 1;
    // The rows a rest may touch: half a spacing beyond the outer lines, and a further ext on
    // staves of up to three lines. Five lines from 100 to 180 with a spacing of 20 give T 90 and U
    // 191.
    const int T = (n > 3 ? lines.lineY(0) : lines.lineY(0) - ext) - d;
    const int U = (n > 3 ? RestLastLineY(lines) : RestLastLineY(lines) + ext) + d + 1;
    if (B.width < d || B.width > H || B.height < (2 * s + 3) / 6 || B.height > H || B.y + B.height <= T ||
        B.y >= U)
        return {};
    // The net sees a square as high as the staff, centred on the extended block, which must lie
    // wholly on the page.
    const TBox square{RestBoxCentreX(B) - H / 2, RestBoxCentreY(B) - H / 2, H, H};
    if (!m_pSet->IsInsidePage(square))
        return {};
    TRestNetResult out;
    *code = LabelToRestCode(B, square, out, pStave);
    return *code == restCodeNone ? TRestNetResult{} : out;
}

// The result is filled with the block and the raw label first, and the cases below change only
// what differs. Without an engine the label is that of a default SymbolData.
int CRestClassifier::LabelToRestCode(const TBox& B, const TBox& square, TRestNetResult& out,
                                     CLocStaveData* pStave) const
{
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    const ordivo::SymbolData data = pEngine != nullptr ? pEngine->RecognizeRest(square) : ordivo::SymbolData{};
    out = TRestNetResult{B, data.label, data.confidence};
    const TStaffRecord& staff = *pStave->params.pStaff;
    const int s = staff.lineSpacing();
    // The height of a whole quarter rest, 2.25 spacings rounded: 45 at a spacing of 20.
    const int q = (9 * s + 2) / 4;
    switch (data.label) {
    case restLabelOneHook:
    case restLabelOneHookAlt:
    case restLabelOneHookAlt2:
        return restCodeOneHook;
    case restLabelTwoHooks:
        return restCodeTwoHooks;
    case restLabelThreeHooks:
        return restCodeThreeHooks;
    case restLabelQuarter:
    case restLabelQuarterAlt:
        return restCodeQuarter;
    case restLabelQuarterUpper:
    case restLabelQuarterLower:
        // Half a quarter rest: stretched to a whole one, keeping the end
        // the net saw.
        if (B.height < q) {
            const TBox stretched{B.x, data.label == restLabelQuarterUpper ? B.y : B.y + B.height - q, B.width, q};
            // If the stretched box leaves the page, the result keeps the half box and its label,
            // but the code is still a quarter rest.
            if (m_pSet->IsInsidePage(stretched)) {
                out.box = stretched;
                out.label = restLabelQuarter;
            }
        }
        return restCodeQuarter;
    case restLabelBlock: {
        // A half beam is a block too, but hangs on its stem.
        const CRunLengthImage* pRuns = m_pSet->GetRunImage();
        if (pRuns != nullptr && RestBlockMeetsStem(*pRuns, B, s))
            return restCodeNone;
        const TStaffKnot lines = RestNetLinesAt(staff, RestBoxCentreX(B));
        const int ext = lines.lineCount() <= 3 ? lines.spacingHint() : 0;
        const int top = lines.lineY(0) - ext;
        const int bottom = RestLastLineY(lines) + ext;
        const int cy = RestBoxCentreY(B);
        // Inside the staff, the side with less ink between block and line is the open one: open
        // above means sitting, and a tie means hanging. On staves without five lines both gaps are
        // -1, which is such a tie. Outside, a block whose bottom is within two spacings of the top
        // line sits.
        int code = restCodeHanging;
        if (top < cy && cy < bottom)
            code = GapToLine(B, true, lines, pStave) < GapToLine(B, false, lines, pStave) ? restCodeSitting
                                                                                          : restCodeHanging;
        else
            code = std::abs(B.y + B.height - 1 - top) < 2 * s ? restCodeSitting : restCodeHanging;
        out.label = code == restCodeHanging ? restLabelBlockHanging : restLabelBlockSitting;
        return code;
    }
    default:
        return restCodeNone;
    }
}

// Measures how well the block is joined to the line above or below it: the least ink in any
// two-row strip between its centre and that line. Two white rows in between give 0. It returns -1
// if the gap cannot be measured, also when the centre falls exactly on a line.
int CRestClassifier::GapToLine(const TBox& B, bool bAbove, const TStaffKnot& lines, CLocStaveData* pStave) const
{
    if (lines.lineCount() != 5)
        return -1;
    const int cy = RestBoxCentreY(B);
    int space = -1;
    for (int i = 0; i < 4 && space < 0; ++i)
        if (StaffPositionY(lines, 2 * i) < cy && cy < StaffPositionY(lines, 2 * i + 2))
            space = i;
    if (space < 0)
        return -1;
    const int s = pStave->params.pStaff->lineSpacing();
    // The search goes a quarter spacing past where the line is expected, 5 rows at a spacing of
    // 20, as the printed line may lie a little off.
    const int q = (s + 2) / 4;
    const int first = bAbove ? StaffPositionY(lines, 2 * space) - q : cy + 1;
    const int last = bAbove ? cy - 1 : StaffPositionY(lines, 2 * space + 2) + q;
    const int stripX = (2 * B.x + B.width - 1) / 2 - 2 * s + 1;
    const int rows = last - first + 1;
    if (rows <= 0 || rows > REST_GAP_MAX_ROWS || !m_pSet->IsInsidePage(TBox{stripX, first, 4 * s, rows}))
        return -1;
    // The staff line: the 2-row strip with the most ink.
    int lineRow = first;
    int most = -1;
    // Each strip covers r and r + 1, hence the end before last. On equal ink the upper strip
    // stays.
    for (int r = first; r < last; ++r) {
        const int count = m_pRunImage->CountBlackInBox(TBox{stripX, r, 4 * s, 2}, nullptr);
        if (count > most) {
            most = count;
            lineRow = r;
        }
    }
    const int gapFirst = bAbove ? lineRow : cy;
    const int gapLast = bAbove ? cy : lineRow;
    const int gapRows = gapLast - gapFirst + 1;
    if (gapRows < 2 || gapRows > REST_GAP_MAX_ROWS || !m_pSet->IsInsidePage(TBox{B.x, gapFirst, B.width, gapRows}))
        return -1;
    int least = -1;
    for (int r = gapFirst; r < gapLast; ++r) {
        const int count = m_pRunImage->CountBlackInBox(TBox{B.x, r, B.width, 2}, nullptr);
        if (least < 0 || count < least)
            least = count;
    }
    return least;
}

// Lengthens a block to the right as long as the ink goes on evenly, one column per step and at
// most about 1.5 times columnInk. Boxes too flat, too high, too narrow or wider than the staff is
// high come back unchanged.
TBox CRestClassifier::ExtendBlockRight(const TBox& box, CLocStaveData* pStave, const TStaffKnot& lines) const
{
    const int c = pStave->params.pStaff->columnInk();
    const int H = RestLastLineY(lines) - lines.lineY(0) + 1;
    if (box.height < (2 * c + 3) / 6 || box.height > (3 * c + 1) / 2 || box.width < 3 || box.width > H)
        return box;
    const int strips = box.width - 2;
    long sum = 0;
    for (int i = 0; i < strips; ++i)
        sum += m_pRunImage->CountBlackInBox(TBox{box.x + i, box.y, 3, box.height}, nullptr);
    const long mean = (sum + strips / 2) / strips;
    // Without ink there is nothing to compare with, and the share below would divide by zero.
    if (mean == 0)
        return box;
    int right = box.x + box.width - 1;
    const int most = (3 * c + 1) / 2;
    for (int k = 0; k < most; ++k) {
        // The first strip overlaps the box by two columns, so each step adds one new column on the
        // right. With a mean of 30, strips from 24 to 36 go on.
        const TBox strip{box.x + box.width - 2 + k, box.y, 3, box.height};
        if (!m_pSet->IsInsidePage(strip))
            continue;
        const long share = m_pRunImage->CountBlackInBox(strip, nullptr) * 1000L / mean;
        if (share < 800 || share > 1200)
            break;
        right = strip.x + 2;
    }
    return TBox{box.x, box.y, right - box.x + 1, box.height};
}

} // namespace tv
