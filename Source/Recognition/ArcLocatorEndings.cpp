// Endings: a line above a staff with a hook at one end or both, and the
// numbers written inside the opening hook.
#include "Recognition/ArcLocator.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// A window of a stroke inside the hooks is black for at least this share.
constexpr int HOOK_STROKE_PER_MILLE = 450;

// Right and bottom are exclusive, so boxes that merely share an edge do not meet.
bool BoxesMeet(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The bit of an ending number's character; -1 for another character.
int EndingNumberBit(char c)
{
    if (c == '1' || c == 'I' || c == 'l')
        return 0;
    // '2' gives bit 1 and '8' bit 7, which fills the single byte the numbers are kept in. '0' and
    // '9' fall through to -1.
    if (c >= '2' && c <= '8')
        return c - '1';
    return -1;
}

} // namespace

// Returns the greatest depth below row that black reaches in the columns x0 to x1 - 1, or -1 when
// a column is blank for T rows or more right under the row, since the line is then missing there.
// A shorter gap is skipped and the black below it measured. With row 100 and a run ending at 130
// the depth is 30; an empty column range gives 0.
int CArcLocator::MeasureEndingHook(int x0, int x1, int row, int T) const
{
    int K = 0;
    for (int x = x0; x < x1; ++x) {
        int y = row + 1;
        int end = 0;
        int kind = m_pRunImage->GetColumnRunAt(x, y, end);
        if (kind != RUN_BLACK) {
            if (end - (row + 1) >= T)
                return -1;
            y = end;
            kind = m_pRunImage->GetColumnRunAt(x, y, end);
            if (kind != RUN_BLACK)
                continue;
        }
        K = std::max(K, end - row);
    }
    return K;
}

bool CArcLocator::MeetsStaffLines(const CRect& box) const
{
    const int cx = (box.left + box.right) / 2;
    for (int i = 0; i < m_nStaffCount; ++i) {
        const TStaffRecord& record = m_pStaffTable->records[i];
        // The knot carries the x in and the line positions out, so x must be set before the call.
        TStaffKnot knot{};
        knot.x() = cx;
        GetStaffLinesAt(&knot, &record);
        if (knot.lineCount() <= 0)
            continue;
        const int top = knot.lineY(0);
        const int bottom = knot.bottomLineY() + 1;
        // The lines are taken at the box's centre, which may lie beside the staff, so the staff's
        // left and right ends are tested as well.
        if (box.top <= bottom && top < box.bottom && box.left <= record.rightX() && record.leftX() < box.right)
            return true;
    }
    return false;
}

// Looks for a second horizontal stroke in the lower half of the bracket. Windows two rows high
// slide right from the left end in half-width steps until one is too light; the part covered must
// reach a third of the width. Staying in the lower half keeps the bracket's own line out.
bool CArcLocator::HasStrokeInsideHooks(const CRect& rect, const TStaveParams& params) const
{
    const int s = params.pStaff->lineSpacing();
    const int w = (3 * s + 1) / 2;
    const int step = (w + 1) / 2;
    const int width = rect.Width();
    for (int y = rect.bottom - 1; y >= (rect.top + rect.bottom) / 2; --y) {
        int covered = 0;
        for (int x = rect.left; x + w <= rect.right; x += step) {
            const TBox window{x, y, w, 2};
            if (x < 0 || y < 0 || x + w > PageWidth() || y + 2 > PageHeight())
                break;
            const long black = m_pRunImage->CountBlackInBox(window, params.GetWorkBuffer(4));
            // With s = 10 a window is 15 columns by 2 rows: 14 black pixels give 466 and pass, 13
            // give 433 and end the stroke.
            if (black * 1000 / (2 * w) < HOOK_STROKE_PER_MILLE)
                break;
            covered = x + w - rect.left;
        }
        if (covered * 3 >= width && covered > 0 && !MeetsStaffLines(CRect(rect.left, y, rect.left + covered, y + 2)))
            return true;
    }
    return false;
}

bool CArcLocator::FindEnding(const CRect& run)
{
    const int row = run.top;
    const int cx = (run.left + run.right) / 2;
    // The row must be more than one spacing above the top line or below the staff, measured at the
    // run's centre.
    const auto clearOf = [row, cx](const TStaveParams& params) {
        const int s = params.pStaff->lineSpacing();
        const int top = SpannerTopLineAt(params, cx);
        return row < top - s || row > top + params.staffHeight + s;
    };
    if (!clearOf(m_params))
        return false;
    int nStaff = m_nCurrentStaff;
    const TStaveParams* pParams = &m_params;
    // A row under the current staff belongs to the staff below, which must exist and be clear of
    // the row too. From here on params describes that staff.
    if (row > BottomAt(run.left)) {
        if (nStaff + 1 >= m_pSet->GetStaveCount())
            return false;
        ++nStaff;
        pParams = &StaffParams(nStaff);
        if (pParams->pStaff == nullptr || !clearOf(*pParams))
            return false;
    }
    const TStaveParams& params = *pParams;
    const int s = params.pStaff->lineSpacing();
    const int T = params.beamThickness.mean;
    const int L = params.plainWidth.mean;
    if (T <= 0 || run.Width() <= 0)
        return false;

    // A beam or a filled shape is thicker.
    double thickness = 0.0;
    // Averages the black depth over the run. Capping each column at T keeps a few hook or crossing
    // columns from making a thin line look thick: with T = 10, 90 columns of 3 and 10 capped ones
    // average 3.7, under the limit of 9.
    for (int x = run.left; x < run.right; ++x) {
        int y = row;
        int end = 0;
        if (m_pRunImage->GetColumnRunAt(x, y, end) == RUN_BLACK)
            thickness += std::min(end - y, T);
    }
    thickness /= run.Width();
    if (thickness >= 0.9 * T)
        return false;

    CRect rect(run);
    POINT left{};
    POINT right{};
    ExtendLineEnds(rect, true, left, right);
    const int higher = std::min<int>(left.y, right.y - 1);
    // An end more than T above the row means the line slopes too much for a bracket.
    if (row - higher > T)
        return false;
    if (nStaff > 0) {
        const TStaveParams& above = StaffParams(nStaff - 1);
        if (higher < SpannerTopLineAt(above, rect.left) + above.staffHeight)
            return false;
    }
    if (rect.Width() < 5 * L)
        return false;
    // A stored bracket holds it, or the run is the next row of a stored
    // bracket's line, whose ends may reach a column further than the row
    // the bracket was found from.
    for (const auto& pEnding : m_endings) {
        const CRect& e = pEnding->rect;
        if (rect.left >= e.left && rect.right <= e.right && rect.top >= e.top && rect.bottom <= e.bottom)
            return false;
        if (row >= e.top && row <= e.top + T && run.left < e.right && e.left < run.right)
            return false;
    }
    const int th = std::min(static_cast<int>(std::lround(thickness)), T);
    if (TouchesNoteHead(CRect(rect.left, row, rect.right, row + th)))
        return false;

    // The hooks hang from the line's ends.
    const int topLine = SpannerTopLineAt(params, rect.left);
    const int K = MeasureEndingHook(rect.left, rect.left + L / 2, row, T);
    if (K < 0)
        return false;
    // A hook is at least one and a half spacings deep, 15 rows for s = 10. A smaller depth is
    // merely the line's own thickness or a stub.
    const bool bOpens = 2 * K >= 3 * s;
    rect.bottom = row + K;
    if (rect.bottom > topLine)
        return false;
    const int O = MeasureEndingHook(rect.right - L / 2, rect.right, row, T);
    if (O < 0)
        return false;
    const bool bCloses = 2 * O >= 3 * s;
    if (!bOpens && !bCloses)
        return false;
    // The extension may have moved the top, so the rectangle is set again from the line's row down
    // to the deeper of the two hooks.
    rect.top = row;
    rect.bottom = row + std::max(K, O);
    // The call works on a copy, so rect stays as measured whatever comes back in frame. The run is
    // dropped when the grid's frame holds the whole bracket.
    CRect frame(rect);
    if (m_pSet->FindGuitarGridAt(frame) && frame.left <= rect.left && frame.right >= rect.right &&
        frame.top <= rect.top && frame.bottom >= rect.bottom)
        return false;
    if (rect.bottom > topLine || HasStrokeInsideHooks(rect, params))
        return false;

    CEnding ending(nStaff, rect, bOpens, bCloses);
    if (bOpens)
        ReadEndingNumbers(ending);
    AddEnding(ending);
    return true;
}

void CArcLocator::ReadEndingNumbers(CEnding& ending) const
{
    const TStaveParams& params = StaffParams(ending.staff);
    const int s = params.pStaff->lineSpacing();
    CRect r = ending.rect;
    // The numbers may hang lower than the hook, so the region grows by half its height but ends
    // above the staff's top line.
    r.bottom = std::min<int>(r.bottom + r.Height() / 2, SpannerTopLineAt(params, r.CenterPoint().x) - 1);
    m_pRunImage->ClipRectToPage(r);
    if (r.Width() <= 2 || r.Height() <= 2)
        return;

    // The line's row from the middle up, then the hook's inside from the
    // left.
    std::vector<int16_t> profile(static_cast<size_t>(std::max(r.Width(), r.Height())));
    TShortRect box;
    SetShortRect(box, r.left, r.top, r.right, r.bottom);
    int nMin = 0, nMax = 0, nMean = 0;
    m_pRunImage->GetRowProfile(box, nMin, nMax, nMean, profile.data(), m_pRunImage->m_pRowData);
    const int m = std::min((nMin + nMax) / 2, r.Width() / 2);
    // Going up from the middle, the first row with more ink than the threshold is the line's lower
    // edge. The top moves onto it, and the deflation further down takes that row off.
    for (int y = r.Height() / 2; y >= 0; --y) {
        if (profile[static_cast<size_t>(y)] > m) {
            r.top += y;
            break;
        }
    }
    // The box is built again because the top has moved and the column profile must leave out what
    // lies above.
    SetShortRect(box, r.left, r.top, r.right, r.bottom);
    m_pRunImage->GetColumnProfile(box, nMin, nMax, nMean, profile.data(), m_pRunImage->m_pColumnData);
    const int mc = std::min((nMin + nMax) / 2, r.Height() / 2);
    for (int x = 0; x < r.Width() / 2; ++x) {
        if (profile[static_cast<size_t>(x)] < mc) {
            r.left += x;
            break;
        }
    }
    r.DeflateRect(1, 1);
    if (r.IsRectEmpty())
        return;

    std::unique_ptr<CTextOcr> pOcr = CTextOcr::Create(m_pSet->GetNetEngine(), nullptr);
    pOcr->RecognizeRegion(m_pageImages, r);
    // Right end of the last number accepted. The next one must start less than two spacings after
    // it, which leaves out text further along. With s = 10 and r.left = 100, a 1 at 105 to 110
    // allows a 2 at 125, and numbers becomes 3. Symbols that are skipped do not move it.
    int position = r.left;
    for (const COcrSymbolResult& symbol : pOcr->GetSymbolResults()) {
        if (symbol.Recognized.GetLength() == 0)
            continue;
        if (symbol.Rect.left >= position + 2 * s || symbol.Rect.top >= r.top + 2 * s)
            continue;
        const int bit = EndingNumberBit(symbol.Recognized[0]);
        if (bit < 0)
            continue;
        ending.numbers = static_cast<BYTE>(ending.numbers | (1 << bit));
        position = symbol.Rect.right;
    }
}

bool CArcLocator::TouchesNoteHead(const CRect& box) const
{
    int nStaff = 0;
    if (m_pSet->FindNearestStaveData(box, &nStaff) == nullptr)
        return false;
    // The box may lie between two staves, so the neighbours of the nearest staff are searched as
    // well, clamped to the staves that exist.
    for (int i = std::max(0, nStaff - 1); i <= std::min(nStaff + 1, m_pSet->GetStaveCount() - 1); ++i) {
        const CLocStaveData& data = *m_pSet->GetStaveData(i);
        for (int k = 0; k < data.stemCount; ++k) {
            const CLocStem& group = data.stems[k];
            if (group.noteCount == 0 || !BoxesMeet(group.box, box))
                continue;
            // Of a chord just the first and last heads are tested. The noteCount check above keeps
            // the last index valid.
            if (BoxesMeet(group.notes[0].headBox, box) || BoxesMeet(group.notes[group.noteCount - 1].headBox, box))
                return true;
        }
    }
    return false;
}

} // namespace tv
