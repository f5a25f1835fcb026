/*
 * Slides windows one and a half spacings wide along line and space positions, tests the ink in
 * their sides and lets a net decide on those that pass. Two paths feed this: candidate boxes
 * merged and cut to each staff's band, and groups of ledger lines walked outward from the staff.
 * Both meet in the line and space searches, steered by a position p that counts half spacings down
 * from the top line, even on lines and odd in spaces. SetCandidates comes before Run, and the
 * chord grouping afterwards empties the result list Run filled.
 */
#include "Recognition/WholeNoteSearch.h"

#include "Recognition/LedgerLines.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/WholeNoteFinder.h"
#include "Recognition/WholeNoteSet.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tv {

namespace {

// Rest entries covering more than this per mille of a candidate take it.
constexpr int WHOLE_SEARCH_REST_COVER = 399;
// The sides' ink must reach, and the open middle's stay below, these per
// mille of two columns over the window's height.
constexpr int WHOLE_SEARCH_SIDE_INK = 700;
constexpr int WHOLE_SEARCH_MIDDLE_INK = 500;
// Room for the ledger-line groups of a page.
constexpr size_t WHOLE_SEARCH_LEDGER_GROUPS = 1000;

// A staff without a record gives spacing 0, so callers that go on to read staff lines test pStaff
// themselves.
int WholeSearchSpacing(const CLocStaveData& data)
{
    return data.params.pStaff != nullptr ? data.params.pStaff->lineSpacing() : 0;
}

// Needs a non-null pStaff; the searches check it before they get here. The lines are taken at
// column x, so a slanted or bent staff is measured where the box stands.
TStaffKnot WholeSearchLinesAt(const CLocStaveData& data, int x)
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, data.params.pStaff);
    return lines;
}

// The narrowest box worth searching: three quarters of a spacing.
int NarrowestWholeNote(int s)
{
    // Adding 2 before the division rounds to the nearest pixel: spacing 20 gives 62 / 4 = 15,
    // spacing 21 gives 65 / 4 = 16.
    return (3 * s + 2) / 4;
}

} // namespace

CWholeNoteSearch::CWholeNoteSearch(CLocMgrSet* pSet, TRecogPageInfo* pPageInfo) : m_pSet(pSet), m_pPageInfo(pPageInfo)
{
}

void CWholeNoteSearch::SetCandidates(const std::vector<TBox>& boxes)
{
    // A new set replaces the former one. Each box is clipped as a copy, so the caller's list stays
    // as it was.
    m_candidates.clear();
    for (TBox box : boxes) {
        m_pSet->ClipBoxToPage(box);
        if (box.width > 0 && box.height > 0)
            m_candidates.push_back(box);
    }
}

void CWholeNoteSearch::Run(std::vector<TWholeNoteResult>& results)
{
    // The order shows in the results: notes from candidates precede those from ledger lines, and
    // the chord grouping starts its chords in that order.
    SearchCandidates(results);
    SearchLedgers(results);
}

void CWholeNoteSearch::SearchCandidates(std::vector<TWholeNoteResult>& results)
{
    std::erase_if(m_candidates, [&](const TBox& box) {
        // Per mille in integers avoids a division: for a box of 1000 pixels an overlap of 399
        // keeps it and 400 removes it. The removal is made in m_candidates itself, before merging,
        // so a rest cannot widen a merged box.
        return m_pSet->m_rest.MaxOverlap(box) * 1000 > WHOLE_SEARCH_REST_COVER * box.width * box.height;
    });
    const int nStaves = m_pSet->GetStaveCount();
    for (const TBox& merged : MergeCandidates())
        for (int n = 0; n < nStaves; ++n) {
            // From one ledger line above the staff to one below it.
            CLocStaveData& data = *m_pSet->GetStaveData(n);
            if (data.params.pStaff == nullptr)
                continue;
            const TStaffKnot lines = WholeSearchLinesAt(data, merged.x + merged.width / 2);
            const int top = std::max(merged.y, StaffPositionY(lines, -2));
            const int bottom = std::min(merged.y + merged.height, StaffPositionY(lines, 2 * lines.lineCount()));
            if (bottom > top)
                SearchStaffPositions(TBox{merged.x, top, merged.width, bottom - top}, results);
        }
}

std::vector<TBox> CWholeNoteSearch::MergeCandidates() const
{
    std::vector<TBox> merged;
    for (const TBox& box : m_candidates) {
        const CLocStaveData* pData = m_pSet->FindNearestStaveData(RectFromXYWH(box));
        if (pData == nullptr)
            break;
        const int s = WholeSearchSpacing(*pData);
        // Only the copy used for testing is widened, and only sideways: boxes must share rows but
        // may stand up to about a spacing apart. The unions below take the plain box, so the
        // margin does not pile up from merge to merge.
        TBox near = box;
        near.Inflate(s, 0);
        // The first merged box it joins takes it in, and every other one
        // it joins.
        int taker = -1;
        // The tests use the new box, not the growing union, so merged boxes are joined only when
        // this box itself links them. A box with no partner is appended as it is.
        for (int j = 0; j < static_cast<int>(merged.size());) {
            if (near.HorizontalOverlap(merged[j]) == 0 || near.VerticalOverlap(merged[j]) == 0 ||
                SeparatedByBarline(near, merged[j])) {
                ++j;
                continue;
            }
            if (taker < 0) {
                taker = j;
                merged[j] = BoxUnion(merged[j], box);
                ++j;
                continue;
            }
            // The index j stays put after the erase because the next element has moved into its
            // place. The taker lies before j, so its own index remains valid.
            merged[taker] = BoxUnion(merged[taker], merged[j]);
            merged.erase(merged.begin() + j);
        }
        if (taker < 0)
            merged.push_back(box);
    }
    return merged;
}

bool CWholeNoteSearch::SeparatedByBarline(const TBox& a, const TBox& b) const
{
    const TBox both = BoxUnion(a, b);
    // The bar must lie wholly within the union's columns, while sharing some rows is enough. It
    // need not stand in the gap: a bar crossing one of the boxes counts too.
    const auto between = [&](const TBox& bar) {
        return bar.x >= both.x && bar.x + bar.width <= both.x + both.width && bar.VerticalOverlap(both) > 0;
    };
    const CLocMgrBarline& barlines = m_pSet->m_barline;
    for (int i = 0; i < barlines.GetCount(); ++i) {
        const CRect& rect = barlines.GetAt(i).m_rc;
        if (between(XYWHFromRect(rect)))
            return true;
    }
    // A long barline is stored as several boxes, and one of them between the two is enough.
    for (const CLocMgrBarline::TLongBarline& barline : barlines.m_longBarlines)
        for (int k = 0; k < barline.count; ++k)
            if (between(barline.boxes[k]))
                return true;
    return false;
}

void CWholeNoteSearch::SearchStaffPositions(const TBox& given, std::vector<TWholeNoteResult>& results)
{
    int nStaff = 0;
    CLocStaveData* pData = m_pSet->FindNearestStaveData(RectFromXYWH(given), &nStaff);
    if (pData == nullptr || pData->params.pStaff == nullptr)
        return;
    const int s = WholeSearchSpacing(*pData);
    // The width is tested before the box is enlarged, so the margin cannot lift a box that is too
    // narrow over the limit.
    if (given.width < NarrowestWholeNote(s))
        return;
    TBox box = given;
    // Spacing 20 adds a margin of 5 columns and 3 rows, so an oval cut tightly by the candidate
    // still fits a window. Clipping must follow, since the margin can reach over the page edge.
    box.Inflate((s + 2) / 4, (s + 4) / 8);
    m_pSet->ClipBoxToPage(box);
    if (box.width <= 0 || box.height <= 0)
        return;
    const TStaffKnot lines = WholeSearchLinesAt(*pData, box.x + box.width / 2);
    const int n = lines.lineCount();
    // With five lines p runs from -1, the space above the top line, to 9, the space below the
    // bottom line. Ledger lines themselves are left to SearchLedgers. Positions whose middle row
    // lies outside the box are passed over.
    for (int p = -1; p <= 2 * n - 1; ++p) {
        const int y = StaffPositionY(lines, p);
        if (y < box.y || y >= box.y + box.height)
            continue;
        const int above = StaffPositionY(lines, p - 1);
        // The box reaches from one half spacing above to one below, both end rows included:
        // neighbours at rows 100 and 120 give a height of 21.
        const TBox position{box.x, above, box.width, StaffPositionY(lines, p + 1) - above + 1};
        if (!m_pSet->IsInsidePage(position))
            continue;
        // Comparing with 0 rather than 1 matters, because -1 % 2 is -1 in C++ and the space above
        // the staff must count as odd.
        if (p % 2 != 0)
            FindWholeNotesOnSpace(position, *pData, p, results);
        else
            FindWholeNotesOnLine(position, *pData, p, results);
    }
}

bool CWholeNoteSearch::WidenToWindow(TBox& box, int s) const
{
    // Spacing 20 gives a window of 30. A box at column 100 that is 11 wide then moves by 5 - 15 to
    // column 90 and becomes 30 wide. After success the box holds at least one window; the box may
    // have been changed even when the result is false.
    const int b = (3 * s + 1) / 2;
    if (box.width < b) {
        box.x += box.width / 2 - b / 2;
        box.width = b;
    }
    return m_pSet->IsInsidePage(box);
}

int CWholeNoteSearch::SumStripInk(const TBox& window, int x0, int x1, bool bLargest, CLocStaveData& data) const
{
    // Up to three rows left over by the division are not counted: a height of 21 gives four bands
    // of 5 rows. Each band picks its own column pair, so the choice can follow the oval's curve,
    // where one fixed pair would lose ink. Strips under two columns sum to 0. Work buffer 4 is
    // overwritten here, so callers must have finished with their counts.
    const int band = window.height / 4;
    int16_t* pCounts = data.params.GetWorkBuffer(4);
    const CRunLengthImage& image = *m_pSet->GetRunImage();
    int sum = 0;
    for (int k = 0; k < 4 && x1 - x0 >= 2 && band > 0; ++k) {
        image.CountBlackByColumns(TBox{x0, window.y + k * band, x1 - x0, band}, pCounts);
        int best = pCounts[0] + pCounts[1];
        for (int c = 1; c + 1 < x1 - x0; ++c) {
            const int pair = pCounts[c] + pCounts[c + 1];
            best = bLargest ? std::max(best, pair) : std::min(best, pair);
        }
        sum += best;
    }
    return sum;
}

bool CWholeNoteSearch::TestSidesOnLine(const TBox& window, CLocStaveData& data) const
{
    const int w = window.width;
    const int h = window.height;
    if (h <= 3 || w <= 1)
        return false;
    const int x = window.x;
    // For a window 30 wide and 21 high the sides are columns 0 to 9 and 20 to 29, and each needs a
    // sum of at least 30, as 0.7 * 42 is 29.4. The middle is not tested, since the staff or ledger
    // line runs through it.
    const int need = WHOLE_SEARCH_SIDE_INK * 2 * h;
    return SumStripInk(window, x, x + (2 * w + 3) / 6, true, data) * 1000 >= need &&
           SumStripInk(window, x + (4 * w + 3) / 6, x + w, true, data) * 1000 >= need;
}

void CWholeNoteSearch::TestSidesOnSpace(TWholeNoteSides& out, const TBox& window, CLocStaveData& data) const
{
    // Resetting first means every early return reports a failed window with score 0.
    out = TWholeNoteSides{};
    const int w = window.width;
    const int h = window.height;
    if (h <= 3 || w <= 1)
        return;
    const int x = window.x;
    const int left = SumStripInk(window, x, x + (2 * w + 3) / 6, true, data);
    // The middle strip covers the central half of the window and takes the emptiest column pair of
    // each band, so one clear opening is enough even if the oval's ring enters the strip.
    const int middle = SumStripInk(window, x + (w + 2) / 4, x + (3 * w + 2) / 4, false, data);
    const int right = SumStripInk(window, x + (4 * w + 3) / 6, x + w, true, data);
    const int full = 2 * h;
    if (middle * 1000 >= WHOLE_SEARCH_MIDDLE_INK * full || left * 1000 < WHOLE_SEARCH_SIDE_INK * full ||
        right * 1000 < WHOLE_SEARCH_SIDE_INK * full || left < middle || right < middle)
        return;
    out.bPassed = true;
    // With height 21 the full sum is 42; sides of 36 and 32 give 857 and 761, hence a score of
    // 809.
    out.score = (left * 1000 / full + right * 1000 / full) / 2;
}

void CWholeNoteSearch::AskNet(const TBox& window, CLocStaveData& data, int p, bool bOnLine,
                              std::vector<TWholeNoteResult>& results) const
{
    // The net sees a square around the window, and a window whose square leaves the page is
    // dropped. The result keeps the window itself, not the square.
    const TBox square = MakeNetBoxAroundRect(window, WholeSearchSpacing(data));
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    if (pEngine == nullptr || !m_pSet->IsInsidePage(square) || window.width <= 0 || window.height <= 0)
        return;
    const ordivo::SymbolData verdict =
        bOnLine ? pEngine->RecognizeWholeNoteOnLine(square) : pEngine->RecognizeWholeNoteOnSpace(square);
    if (verdict.label == WHOLE_NOTE_NET_LABEL)
        results.push_back(TWholeNoteResult{window, WHOLE_NOTE_TOP_LINE - p, data.staffNo});
}

void CWholeNoteSearch::FindWholeNotesOnLine(const TBox& given, CLocStaveData& data, int p,
                                            std::vector<TWholeNoteResult>& results)
{
    const int s = WholeSearchSpacing(data);
    TBox box = given;
    if (!WidenToWindow(box, s))
        return;
    const int b = (3 * s + 1) / 2;
    struct Window {
        int x;
        int black;
    };
    int16_t* pCounts = data.params.GetWorkBuffer(4);
    m_pSet->GetRunImage()->CountBlackByColumns(box, pCounts);
    std::vector<Window> windows;
    int black = 0;
    // A running sum gives each window's ink in one pass: the column entering is added and the one
    // b columns back removed. A box 40 wide with b = 30 yields 11 windows. All sums must be ready
    // before the side tests, which use the same work buffer.
    for (int c = 0; c < box.width; ++c) {
        black += pCounts[c];
        if (c >= b)
            black -= pCounts[c - b];
        if (c >= b - 1)
            windows.push_back(Window{box.x + c - b + 1, black});
    }
    // The darkest first, the leftmost of equally dark.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window& u, const Window& v) { return u.black > v.black; });
    std::vector<int> accepted;
    for (const Window& window : windows) {
        // With b = 30 a window starting fewer than 15 columns from an accepted one is skipped, so
        // one oval does not reach the net many times.
        if (std::any_of(accepted.begin(), accepted.end(), [&](int x) { return 2 * std::abs(window.x - x) < b; }))
            continue;
        const TBox at{window.x, box.y, b, box.height};
        if (!TestSidesOnLine(at, data))
            continue;
        // Windows failing the side test do not block their neighbours, but one that passes does,
        // whatever the net then says.
        accepted.push_back(window.x);
        AskNet(at, data, p, true, results);
    }
}

void CWholeNoteSearch::FindWholeNotesOnSpace(const TBox& given, CLocStaveData& data, int p,
                                             std::vector<TWholeNoteResult>& results)
{
    const int s = WholeSearchSpacing(data);
    TBox box = given;
    if (!WidenToWindow(box, s))
        return;
    const int b = (3 * s + 1) / 2;
    struct Kept {
        TBox window;
        int score;
        int middle;
    };
    std::vector<Kept> kept;
    int16_t* pCounts = data.params.GetWorkBuffer(4);
    const CRunLengthImage& image = *m_pSet->GetRunImage();
    const int middleLeft = (2 * b + 3) / 6;
    const int middleWidth = (4 * b + 3) / 6 - middleLeft;
    for (int x = box.x; x + b <= box.x + box.width; ++x) {
        const TBox window{x, box.y, b, box.height};
        TWholeNoteSides sides;
        TestSidesOnSpace(sides, window, data);
        if (!sides.bPassed)
            continue;
        // This is the ink of the middle third alone, used to break ties; only the returned total
        // matters, not the column counts.
        const int middle = image.CountBlackByColumns(TBox{x + middleLeft, box.y, middleWidth, box.height}, pCounts);
        const Kept k{window, sides.score, middle};
        // Of two windows within a third of a window, the better stays.
        if (!kept.empty() && 3 * (x - kept.back().window.x) < b) {
            const Kept& earlier = kept.back();
            if (k.score > earlier.score || (k.score == earlier.score && k.middle < earlier.middle))
                kept.back() = k;
            continue;
        }
        kept.push_back(k);
    }
    // The net is asked only after the scan, so windows replaced on the way cost no call.
    for (const Kept& k : kept)
        AskNet(k.window, data, p, false, results);
}

void CWholeNoteSearch::SearchLedgers(std::vector<TWholeNoteResult>& results)
{
    CPageEraser& eraser = m_pSet->m_eraser;
    const int nStaves = m_pSet->GetStaveCount();
    std::vector<std::vector<TBox>> ranges;
    ranges.reserve(WHOLE_SEARCH_LEDGER_GROUPS);
    // Per staff, the index of its first range; one more entry ends the last.
    std::vector<size_t> firstRange;
    std::unique_ptr<BYTE[]> pCopy = eraser.IsReady() ? eraser.CopyImage() : nullptr;
    // The restoring below is drawn into the copy, which must outlive the swap. Without a copy the
    // ledger lines are read from the page as it stands.
    BYTE* pPrevious = pCopy ? eraser.SwapImage(pCopy.get()) : nullptr;
    bool bReadable = true;
    if (pCopy) {
        for (int n = 0; n < nStaves; ++n) {
            CLocStaveData& data = *m_pSet->GetStaveData(n);
            for (int i = 0; i < data.stemCount; ++i)
                data.stems[i].RestoreOutsideStaff(eraser, m_pSet->m_pSpareBitmap.get(), data.params);
        }
        // The run image is rebuilt from the swapped-in copy because the ledger search reads runs,
        // not the bitmap. If that fails no ranges are collected, yet the page is still put back
        // below.
        bReadable = eraser.RebuildRunImage() != 0;
    }
    for (int n = 0; n < nStaves; ++n) {
        // The index is stored even for a staff that is then skipped, which keeps entries and
        // staves in step. Staves with 2, 0 and 3 ranges give 0, 2, 2, 5, so the second staff's
        // loop is empty.
        firstRange.push_back(ranges.size());
        const TStaveParams& params = m_pSet->GetStaveData(n)->params;
        if (!bReadable || params.pStaff == nullptr)
            continue;
        for (const bool bAbove : {true, false})
            CollectLedgerRuns(*m_pSet->GetRunImage(), params.pStaff->leftX(), params.pStaff->rightX(), bAbove, params,
                              ranges);
    }
    firstRange.push_back(ranges.size());
    if (pCopy) {
        // The former image goes back before the copy is freed, so that the eraser never holds
        // released memory. The runs are then rebuilt so that the window tests see the page again;
        // if this fails the ledger search ends without results.
        eraser.SwapImage(pPrevious);
        pCopy.reset();
        if (eraser.RebuildRunImage() == 0)
            return;
    }
    for (int n = 0; n < nStaves; ++n)
        for (size_t r = firstRange[n]; r < firstRange[n + 1]; ++r)
            SearchLedgerRange(ranges[r], *m_pSet->GetStaveData(n), results);
}

void CWholeNoteSearch::SearchLedgerRange(const std::vector<TBox>& range, CLocStaveData& data,
                                         std::vector<TWholeNoteResult>& results)
{
    if (range.empty() || data.params.pStaff == nullptr)
        return;
    const auto middle = [](const TBox& box) { return box.y + box.height / 2; };
    const TStaffKnot lines = WholeSearchLinesAt(data, range[0].x + range[0].width / 2);
    const int n = lines.lineCount();
    // The side is read from the first box alone, so a range must lie wholly above or wholly below
    // the staff.
    const bool bAbove = middle(range[0]) < lines.lineY(0);
    // Lines and the spaces between them, outward: each position a list of
    // boxes (one here; the heads on it may cut it up).
    std::vector<TBox> positions;
    for (size_t i = 0; i < range.size(); ++i) {
        positions.push_back(range[i]);
        const TBox beyond = i + 1 < range.size() ? range[i + 1] : range[i];
        const TBox both = BoxUnion(range[i], beyond);
        int y = 0;
        if (i + 1 < range.size()) {
            y = (middle(range[i]) + middle(range[i + 1])) / 2;
        } else {
            // Beyond the outermost line by half the first line's distance
            // from the staff.
            const int d = std::abs(middle(range[0]) - (bAbove ? lines.lineY(0) : lines.lineY(n - 1)));
            // With the top line at row 100 and ledger lines at 80 and 60, d is 20 and the space
            // beyond the outermost line is centred on row 50.
            y = middle(range[i]) + (bAbove ? -d / 2 : d / 2);
        }
        positions.push_back(TBox{both.x, y, both.width, 1});
    }
    for (size_t k = 0; k < positions.size(); ++k) {
        const int step = static_cast<int>(k);
        // Lines and spaces alternate in the list, so parity stays right: two ledger lines above
        // give -2, -3, -4, -5, and below a five-line staff 10, 11, 12, 13.
        const int p = bAbove ? -2 - step : 2 * n + step;
        SearchLedgerPosition({positions[k]}, data, p, results);
    }
}

void CWholeNoteSearch::SearchLedgerPosition(const std::vector<TBox>& boxes, CLocStaveData& data, int p,
                                            std::vector<TWholeNoteResult>& results)
{
    const int narrowest = NarrowestWholeNote(WholeSearchSpacing(data));
    std::vector<TBox> work = boxes;
    // Each part cut off goes back on the stack, to be tested against the remaining heads. A part
    // is narrower than the box it came from, so the loop ends.
    while (!work.empty()) {
        const TBox box = work.back();
        work.pop_back();
        const CLocNote* pHead = nullptr;
        for (int i = 0; i < data.stemCount && pHead == nullptr; ++i) {
            const CLocStem& group = data.stems[i];
            for (int j = 0; j < group.noteCount; ++j) {
                const CRect& head = group.notes[j].headBox;
                const TBox headBox = XYWHFromRect(head);
                if (!head.IsRectEmpty() && BoxOverlapArea(box, headBox) > 0) {
                    pHead = &group.notes[j];
                    break;
                }
            }
        }
        if (pHead == nullptr) {
            SearchLedgerBox(box, data, p, results);
            continue;
        }
        // The parts beside the head wide enough for a note.
        const CRect& head = pHead->headBox;
        // With a least width of 15, a box over columns 100 to 160 and a head from 110 to 135 lose
        // the left part of 10 columns and keep the right one of 25.
        if (head.left - box.x >= narrowest)
            work.push_back(TBox{box.x, box.y, head.left - box.x, box.height});
        if (box.x + box.width - head.right >= narrowest)
            work.push_back(TBox{head.right, box.y, box.x + box.width - head.right, box.height});
    }
}

void CWholeNoteSearch::SearchLedgerBox(const TBox& box, CLocStaveData& data, int p,
                                       std::vector<TWholeNoteResult>& results)
{
    if (box.width < NarrowestWholeNote(WholeSearchSpacing(data)))
        return;
    const TStaffKnot lines = WholeSearchLinesAt(data, box.x + box.width / 2);
    // The height is the distance between the top two staff lines at this column, both rows
    // included. The box is centred on the given one, which may be a single row for a space:
    // spacing 20 and row 70 give rows 60 to 80.
    const int g = StaffPositionY(lines, 2) - StaffPositionY(lines, 0) + 1;
    const TBox position{box.x, box.y + box.height / 2 - g / 2, box.width, g};
    if (!m_pSet->IsInsidePage(position))
        return;
    if (p % 2 != 0)
        FindWholeNotesOnSpace(position, data, p, results);
    else
        FindWholeNotesOnLine(position, data, p, results);
}

void GroupWholeNoteChords(std::vector<TWholeNoteResult>& results, TWholeNoteSet& collector)
{
    if (results.empty())
        return;
    // Read once before the list is emptied, so one reach serves every chord.
    const int reach = results.front().box.width;
    // Serves only as a list of heads with their pitches; no image or staff is needed for that,
    // hence the null pointers.
    CWholeNoteFinder chord(nullptr, nullptr, nullptr, nullptr, nullptr);
    while (!results.empty()) {
        // A copy is needed because the element is erased while its values are still in use.
        const TWholeNoteResult first = results.front();
        chord.Clear();
        std::vector<int> codes{first.code};
        chord.AddHead(RectFromXYWH(first.box), first.code);
        results.erase(results.begin());
        for (size_t i = 0; i < results.size();) {
            const TWholeNoteResult& r = results[i];
            // Distance is measured from the chord's first note, not from the last one added: with
            // a reach of 30 and a first note at column 100, one at 125 joins and one at 135 does
            // not. A repeated pitch stays in the list and can enter a later chord.
            if (r.staff != first.staff || std::abs(r.box.x - first.box.x) > reach ||
                std::find(codes.begin(), codes.end(), r.code) != codes.end()) {
                ++i;
                continue;
            }
            codes.push_back(r.code);
            chord.AddHead(RectFromXYWH(r.box), r.code);
            results.erase(results.begin() + static_cast<std::ptrdiff_t>(i));
        }
        TWholeNoteCandidate candidate;
        chord.FillCandidate(candidate);
        try {
            collector.AddNote(first.staff, candidate);
        } catch (const CLocExc&) {
            // The chord is left out; the others go on.
        }
    }
}

} // namespace tv
