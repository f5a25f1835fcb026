// The note heads along a stem: the places where heads may lie, the head
// check and the nets at those places, the choice among heads that claim
// one place, and the group's main step with its direction and flags.

#include "Recognition/LocStaveData.h"

#include "Recognition/HeadRows.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/NoteheadCheck.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/SolidHeadFinder.h"
#include "Recognition/StemNoteProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// Finds the heads attached to a stem and builds the note group from them. Staff and ledger rows
// give a list of tries, boxes at each line and space on both sides of the stem; the head check,
// the net and a probe turn tries into notes, and a last choice drops those that compete for one
// place. Locate drives this, then adds accidentals, dots, direction and flags. Beams must be
// counted before the tries are made, because the beam rows limit where heads are sought. The
// passes share the notes table and its counters, and a full table ends the search with the heads
// found so far.
constexpr int HEAD_NET_LABEL_HOLLOW = 169;
constexpr int HEAD_NET_LABEL_FILLED = 170;
// The note passes fill at most this many of a group's records.
constexpr int STEM_HEADS_IN_USE = LOC_STEM_NOTES - 1;

// Gives 0 for boxes that are apart or only touch.
int HeadOverlapArea(const CRect& a, const CRect& b)
{
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

int HeadCentreY(const CLocNote& note)
{
    return (note.headBox.top + note.headBox.bottom - 1) / 2;
}

// Both ends of a beam's row span are included.
bool RowInBeamRows(int row, const int (*pBeamRows)[2], int nBeamRows)
{
    for (int i = 0; i < nBeamRows; ++i)
        if (row >= pBeamRows[i][0] && row <= pBeamRows[i][1])
            return true;
    return false;
}

// The notes' table back in its order: left heads first, then right ones,
// each side from the top down.
void OrderNotesBySide(CLocStem& stem)
{
    // A higher pitch lies higher on the staff, so descending pitch is top down. Step (1) of
    // RemoveDuplicateHeads relies on left heads coming first.
    std::stable_sort(stem.notes, stem.notes + stem.noteCount, [](const CLocNote& a, const CLocNote& b) {
        if (a.left != b.left)
            return a.left > b.left;
        return a.pitch > b.pitch;
    });
}

} // namespace

// Lists the line rows within nTop to nBottom from the top down, staff lines as given and ledger
// lines snapped to ink where a peak is found. Only the first row's pitch is stored, since each
// further row is two pitches lower. The peak count lets FindHeadTries choose between the two sides
// of the stem.
void CLocStem::ProfileHeadRows(const CRect& box, int nTop, int nBottom, const TStaffKnot& lines, int K,
                               const int (*pBeamRows)[2], int nBeamRows, TStaveParams& params, THeadRows& out) const
{
    // Cleared first, so that an early return reports no rows and no peaks.
    out = THeadRows{};
    out.peakBox.SetRectEmpty();
    const CRunLengthImage* pImage = locSet->GetRunImage();
    const int width = box.Width();
    const int n = lines.lineCount();
    if (pImage == nullptr || width < 4 || nBottom - nTop + 1 < 4 || n < 1 || K <= 0)
        return;
    // The profile takes in the whole staff and a quarter spacing beyond, even for a short stem,
    // because the ledger search starts from the outer staff lines.
    const int top = std::max(0, std::min(nTop, lines.lineY(0) - K / 4));
    const int bottom = std::min(pImage->GetHeight() - 1, std::max(nBottom, lines.lineY(n - 1) + K / 4));
    const int nRows = bottom - top + 1;
    // Both buffers are scratch space shared through params; FindDots uses the same two, so nothing
    // may be kept in them between calls.
    int16_t* pProfile = params.GetWorkBuffer(4);
    int16_t* pWide = params.GetWorkBuffer(5);
    const TShortRect rect{static_cast<int16_t>(box.left), static_cast<int16_t>(top), static_cast<int16_t>(box.right),
                          static_cast<int16_t>(bottom + 1)};
    int nMin = 0, nMax = 0, nMean = 0;
    pImage->GetRowProfile(rect, nMin, nMax, nMean, pProfile, pImage->m_pRowData);
    if (nMax == 0)
        std::fill(pProfile, pProfile + nRows, 0);
    // Each row's run of rows wider than half the box.
    for (int i = 0; i < nRows;) {
        int j = i;
        while (j < nRows && 2 * pProfile[j] > width)
            ++j;
        // Every row of a run holds the run's full height, so one look at a peak's row tells a thin
        // line from a thick blot.
        for (int k = i; k < j; ++k)
            pWide[k] = static_cast<int16_t>(j - i);
        if (j == i)
            pWide[i++] = 0;
        else
            i = j;
    }
    // The local maxima that reach five sixths of the box, thin ones (as a
    // line is) with a bonus; a flat top counts at its middle row.
    std::vector<std::pair<int, int>> maxima;   // row, value
    const int nThin = (2 * params.pStaff->columnInk() + 6) / 5;
    for (int i = 0; i < nRows;) {
        int j = i;
        while (j + 1 < nRows && pProfile[j + 1] == pProfile[i])
            ++j;
        const int v = pProfile[i];
        const int before = i > 0 ? pProfile[i - 1] : -1;
        const int after = j + 1 < nRows ? pProfile[j + 1] : -1;
        const int mid = (i + j) / 2;
        // Outside the profile counts as -1, so a plateau at its first or last row can still be a
        // maximum.
        if (v > 0 && v > before && v > after) {
            // In a box 24 wide a peak needs 20 columns of ink, but a thin one gets a bonus of 4
            // and passes with 16.
            const int bonus = pWide[mid] < nThin ? (width + 3) / 6 : 0;
            if (v + bonus >= (5 * width + 3) / 6)
                maxima.emplace_back(top + mid, v);
        }
        i = j + 1;
    }
    // The highest maximum in rows [from, to], the nearest to the previous
    // line first on equal values; -1 when none.
    const auto best = [&](int from, int to, bool bUpwards) {
        int row = -1, value = -1;
        const int count = static_cast<int>(maxima.size());
        for (int k = 0; k < count; ++k) {
            const auto& m = maxima[bUpwards ? count - 1 - k : k];
            if (m.first >= from && m.first <= to && m.second > value) {
                row = m.first;
                value = m.second;
            }
        }
        return row;
    };
    const auto notePeak = [&](int row) {
        // A beam is no evidence of a ledger line. The row is still used as a line position by the
        // caller, only not counted.
        if (RowInBeamRows(row, pBeamRows, nBeamRows))
            return;
        ++out.peaks;
        const CRect peak(box.left, row, box.right, row + 1);
        if (out.peakBox.IsRectEmpty())
            out.peakBox = peak;
        else
            out.peakBox.UnionRect(out.peakBox, peak);
    };
    // Ledger-line rows above the staff, nearest first, then below it.
    std::vector<int> above, below;
    // With K = 16 the next line is sought 11 to 22 rows above the previous one, and set 16 above
    // when no peak is there. Each row found is the base for the next, so the steps follow uneven
    // spacing.
    for (int previous = lines.lineY(0); previous - K >= top;) {
        int row = best(previous - (4 * K / 3 + 1), previous - (3 * K / 4 - 1), true);
        if (row >= 0)
            notePeak(row);
        else
            row = previous - K;
        above.push_back(row);
        previous = row;
    }
    // The same search downwards from the lowest staff line.
    for (int previous = lines.lineY(n - 1); previous + K <= bottom;) {
        int row = best(previous + (3 * K / 4 - 1), previous + (4 * K / 3 + 1), false);
        if (row >= 0)
            notePeak(row);
        else
            row = previous + K;
        below.push_back(row);
        previous = row;
    }
    // Rows outside the stem's range or past the array's end are dropped. The rows arrive top down,
    // so the first one kept fixes the pitch of all the others.
    const auto add = [&](int row, int pitch) {
        if (row < nTop || row > nBottom || out.count >= THeadRows::MAX_ROWS)
            return;
        if (out.count == 0)
            out.firstPitch = pitch;
        out.rows[out.count++] = row;
    };
    // The farthest ledger line goes first to keep the rows descending. For five lines the nearest
    // ledger above is 138, the staff runs from 136 to 128 and the first ledger below is 126.
    for (int k = static_cast<int>(above.size()) - 1; k >= 0; --k)
        add(above[k], n + 133 + 2 * k);
    for (int j = 0; j < n; ++j)
        add(lines.lineY(j), n + 131 - 2 * j);
    for (int k = 0; k < static_cast<int>(below.size()); ++k)
        add(below[k], 131 - n - 2 * k);
}

// Builds one try for each line and space beside the stem, on both sides, and returns how many
// there are. The boxes only say where to look; TryHeads decides whether a head is there.
int CLocStem::FindHeadTries(TStaveParams& params)
{
    // Tries from an earlier call are reused, so FindHeads works on the list PrepareTries made, and
    // Relocate on the one from the first pass.
    if (headTryCount > 0)
        return headTryCount;
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    const int c = (stemRect.left + stemRect.right - 1) / 2;
    TStaffKnot lines{};
    lines.x() = c;
    GetStaffLinesAt(&lines, params.pStaff);
    lines.lineCount() = std::clamp(lines.lineCount(), 0, STAFF_KNOT_MAX_LINES);
    const int n = lines.lineCount();
    if (n < 1)
        return 0;
    // The mean spacing, rounded: outer lines at 100 and 164 on five lines give 16. A single line
    // has no spacing to measure and uses the hint.
    const int K = n < 2 ? lines.spacingHint() : (lines.lineY(n - 1) - lines.lineY(0) + 2) / (n - 1);
    CSize head;
    params.HeadSizeAt(lines, head);
    const int w = head.cx;
    const int H = K - 2;
    if (K <= 0 || w <= 0 || H <= 0)
        return 0;
    const int S = params.staffHeight;
    const int nPageWidth = locSet->GetPageWidth();
    const int nPageHeight = locSet->GetPageHeight();
    // The search goes an eighth of the staff height past each stem end, 8 rows for a height of 64,
    // as a head can stick out beyond the stem.
    const int searchTop = std::max(0, stemRect.top - (S + 4) / 8);
    const int searchBottom = std::min(nPageHeight - 1, stemRect.bottom + (S + 4) / 8);

    // Four entries are enough: two ends with two sides each.
    int beamRows[4][2];
    int nBeamRows = 0;
    for (int e : {endUpper, endLower})
        for (int side : {0, 1}) {
            int x = 0, y1 = 0, y2 = 0;
            if (GetBeamSpan(e, side, x, y1, y2)) {
                beamRows[nBeamRows][0] = y1;
                beamRows[nBeamRows][1] = y2;
                ++nBeamRows;
            }
        }
    // Each box reaches about five quarters of a head width out on its own side and a quarter
    // across the stem's centre.
    const CRect leftBox(std::max(0, c - (5 * w + 2) / 4 + 1), searchTop, std::min(nPageWidth, c + (w + 2) / 4 - 1),
                        searchBottom + 1);
    const CRect rightBox(std::max(0, c - (w + 2) / 4), searchTop, std::min(nPageWidth, c + (5 * w + 2) / 4 + 1),
                         searchBottom + 1);
    THeadRows leftRows, rightRows;
    ProfileHeadRows(leftBox, searchTop, searchBottom, lines, K, beamRows, nBeamRows, params, leftRows);
    ProfileHeadRows(rightBox, searchTop, searchBottom, lines, K, beamRows, nBeamRows, params, rightRows);
    // More ledger peaks win, then fewer rows, then the left side. The rows chosen serve the tries
    // on both sides.
    const bool bRightWins =
        rightRows.peaks > leftRows.peaks || (rightRows.peaks == leftRows.peaks && rightRows.count < leftRows.count);
    const THeadRows& rows = bRightWins ? rightRows : leftRows;
    sidePeaks = rows.peaks;
    sidePeaksBox = rows.peakBox;
    if (rows.count == 0)
        return 0;

    // Between the beams: half a beam step inside the last beam of each end.
    int rangeTop = searchTop;
    int rangeBottom = searchBottom;
    for (int side : {0, 1}) {
        int x = 0, y1 = 0, y2 = 0;
        if (GetBeamSpan(endUpper, side, x, y1, y2))
            rangeTop = std::max(rangeTop, y2 + std::abs(ends[endUpper].beamStep) / 2);
        if (GetBeamSpan(endLower, side, x, y1, y2))
            rangeBottom = std::min(rangeBottom, y1 - std::abs(ends[endLower].beamStep) / 2);
    }

    // A full try list ends the search, and the tries made so far are kept.
    try {
        for (int side : {0, 1}) {
            // The boxes start at the stem's edge and are one head wide, cut at the page's edge.
            const int colLeft = side == 0 ? std::max(0, stemRect.left - w) : stemRect.right;
            const int colRight = side == 0 ? stemRect.left : std::min(nPageWidth, stemRect.right + w);
            const auto addTry = [&](int top, int height, int pitch) {
                if (headTryCount >= LOC_STEM_NOTE_TRIES)
                    throw CLocExc_NoEmptyNoteTry();
                TNoteTry& t = headTries[headTryCount++];
                t.box = CRect(colLeft, top, colRight, std::min(top + height, nPageHeight));
                t.side = side;
                t.pitch = pitch;
            };
            int i = 0;
            int p = rows.firstPitch;
            // Rows above the range are skipped, and the pitch drops by two for each to stay in
            // step.
            while (i < rows.count && rows.rows[i] < rangeTop) {
                ++i;
                p -= 2;
            }
            if (i >= rows.count)
                continue;
            // The spacing below line row i (the last one's above it).
            const auto spacingBelow = [&](int k) {
                if (k + 1 < rows.count)
                    return rows.rows[k + 1] - rows.rows[k];
                return k > 0 ? rows.rows[k] - rows.rows[k - 1] : K;
            };
            int M = rows.rows[i];
            int h = H;
            bool bLine = true;
            // Picks the starting place from the gap above the first line. With K = 16, more than
            // 12 rows leave room for a head in the space above it; fewer than 4 leave too little
            // for the line itself, so the walk starts in the space below; otherwise it starts on
            // the line.
            if (M - rangeTop > 3 * K / 4) {
                addTry(M - K / 2 - H / 2, H, p + 1);
            } else if (M - rangeTop < K / 4) {
                const int k = spacingBelow(i);
                // A head takes seven eighths of the local spacing: 14 rows for 16.
                h = (7 * k + 4) / 8;
                M += k / 2;
                --p;
                bLine = false;
            }
            // Goes down by one pitch a step, from a line to the space below it and then to the
            // next line. M is the centre of the try, and the walk ends when it comes within a
            // quarter head of the range's bottom.
            while (M < rangeBottom - h / 4) {
                addTry(M - h / 2, h, p);
                --p;
                if (bLine) {
                    const int k = spacingBelow(i);
                    h = (7 * k + 4) / 8;
                    M = rows.rows[i] + k / 2;
                    bLine = false;
                } else {
                    // The space below the last line has been tried by now.
                    if (++i >= rows.count)
                        break;
                    h = (7 * spacingBelow(i) + 4) / 8;
                    M = rows.rows[i];
                    bLine = true;
                }
            }
        }
    } catch (const CLocExc_NoEmptyNoteTry&) {
    }
    return headTryCount;
}

// Gathers both kinds of tries before the heads are chosen: the geometric ones in headTries and the
// solid head finder's in netTries, which CheckNetTries later puts to the net.
void CLocStem::PrepareTries(TStaveParams& params)
{
    // The beam spans limit the tries, so both ends are counted first.
    CountEndBeams(endUpper, params);
    CountEndBeams(endLower, params);
    FindHeadTries(params);
    CSolidHeadFinder finder(TBox{stemRect.left, stemRect.top, stemRect.Width(), stemRect.Height()}, locSet, &params);
    for (int i = 0; i < headTryCount && finder.positionCount < CSolidHeadFinder::MAX_POSITIONS; ++i) {
        const TNoteTry& t = headTries[i];
        bool bListed = false;
        // The two sides repeat the same pitches; the finder gets each pitch once, at the row of
        // its first try.
        for (int j = 0; j < finder.positionCount && !bListed; ++j)
            bListed = finder.positions[j].pitch == t.pitch;
        if (!bListed)
            finder.positions[finder.positionCount++] = {t.pitch, (t.box.top + t.box.bottom - 1) / 2};
    }
    finder.Run();
    netTryCount = 0;
    for (int i = 0; i < finder.resultCount && netTryCount < LOC_STEM_NOTE_TRIES; ++i) {
        const CLocNote& found = finder.results[i];
        // Results with density -1 are left out.
        if (found.density == -1)
            continue;
        netTries[netTryCount++] = TNoteTry{found.headBox, found.left ? 0 : 1, found.pitch};
    }
}

// Runs the head check on every geometric try and appends those that pass, keeping the side
// counters in step with noteCount.
void CLocStem::TryHeads(TStaveParams& params)
{
    for (int i = 0; i < headTryCount; ++i) {
        const TNoteTry& t = headTries[i];
        // FindHeads catches this and goes on with the heads it has; the passes after this one are
        // then skipped.
        if (noteCount >= STEM_HEADS_IN_USE)
            throw CLocExc_NoEmptyNote();
        // The check writes straight into the next free record, which belongs to the group only
        // once noteCount is raised. A failed try is reset so the next one starts clean.
        CLocNote& note = notes[noteCount];
        note.Reset();
        note.tryFlagA = relocate ? 0 : 1;
        const int nLeft = t.side == 0 ? 1 : 0;
        int nValid = CheckNoteheadBesideStem(note, nLeft, t.pitch, t.box, params);
        if (nValid == 0 && locSet->m_bThinStems) {
            // A thin stem may hide the head's edge: once more 3 pixels
            // away from the stem.
            CRect moved = t.box;
            moved.OffsetRect(nLeft ? -3 : 3, 0);
            nValid = CheckNoteheadBesideStem(note, nLeft, t.pitch, moved, params);
        }
        if (nValid == 0) {
            note.Reset();
            continue;
        }
        note.used = 1;
        ++noteCount;
        ++(note.left ? leftHeads : rightHeads);
    }
}

// Adds heads the first check missed: a net try counts when no head covers its place and the net
// sees a hollow or filled head there.
void CLocStem::CheckNetTries(TStaveParams& params)
{
    ordivo::Ordivo* pEngine = locSet->GetNetEngine();
    const int side = 3 * params.pStaff->lineSpacing() + 1;
    for (int i = 0; i < netTryCount; ++i) {
        const TNoteTry& t = netTries[i];
        bool bCovers = false;
        for (int k = 0; k < noteCount && !bCovers; ++k) {
            const CRect& head = notes[k].headBox;
            const int nSmaller = std::min(t.box.Width() * t.box.Height(), head.Width() * head.Height());
            // Covered means at least 60 percent of the smaller box: for a 20 by 14 box, 168 of its
            // 280 pixels. Heads added in this loop count as well, so two net tries for one place
            // give one head.
            bCovers = nSmaller > 0 && HeadOverlapArea(t.box, head) * 1000 / nSmaller >= 600;
        }
        if (bCovers)
            continue;
        if (noteCount >= STEM_HEADS_IN_USE)
            throw CLocExc_NoEmptyNote();
        // The net looks at a square around the try's centre, 49 pixels a side for a spacing of 16.
        const TBox square{(2 * t.box.left + t.box.Width() - 1) / 2 - side / 2,
                          (2 * t.box.top + t.box.Height() - 1) / 2 - side / 2, side, side};
        // Without an engine, or with the square reaching off the page, the try is passed over.
        if (pEngine == nullptr || !locSet->IsInsidePage(square))
            continue;
        const int label = pEngine->RecognizeSolidNotehead(square).label;
        if (label != HEAD_NET_LABEL_HOLLOW && label != HEAD_NET_LABEL_FILLED)
            continue;
        CLocNote& note = notes[noteCount++];
        note.Reset();
        note.used = note.valid = 1;
        note.headBox = t.box;
        note.left = t.side == 0 ? 1 : 0;
        note.filledHead = label == HEAD_NET_LABEL_FILLED ? 1 : 0;
        note.pitch = t.pitch;
        ++(note.left ? leftHeads : rightHeads);
    }
}

// Rebuilds the notes from nothing: clears the table, runs the passes from head check to probe,
// removes rivals and sorts. Returns the number of heads kept, 0 when there was nowhere to look.
int CLocStem::FindHeads(TStaveParams& params)
{
    for (CLocNote& note : notes)
        note.Reset();
    std::fill(std::begin(order), std::end(order), nullptr);
    noteCount = leftHeads = rightHeads = 0;
    if (FindHeadTries(params) == 0)
        return 0;
    try {
        TryHeads(params);
        CheckNetTries(params);
        // The probe runs on the first pass only, after the other two, so that it meets their heads
        // in the stem.
        if (!relocate) {
            CStemNoteProbe probe(this, headTries, headTries + headTryCount, &params);
            CStemNoteProbe::TResults results;
            probe.Run(results);
            for (int i = 0; i < results.count; ++i) {
                if (noteCount >= STEM_HEADS_IN_USE)
                    throw CLocExc_NoEmptyNote();
                const TNoteTry& found = results.tries[i];
                CLocNote& note = notes[noteCount++];
                note.Reset();
                note.used = note.valid = 1;
                note.headBox = found.box;
                note.left = found.side == 0 ? 1 : 0;
                note.pitch = found.pitch;
                ++(note.left ? leftHeads : rightHeads);
            }
        }
    } catch (const CLocExc&) {
    }
    // The passes append in the order of discovery, so the table is sorted before heads are
    // compared.
    OrderNotesBySide(*this);
    if (noteCount > 0) {
        RemoveDuplicateHeads(params);
        // The removal can change the count, so it is tested again before the boxes are computed.
        if (noteCount > 0)
            UpdateHeadBoxes();
    }
    // The order was cleared at the start and is filled once the table has settled; the dot search
    // and Emit read the heads through it.
    SortNotes();
    // Only stems of at least three quarters of the staff height, 48 rows for 64, add to the width
    // statistics. A relocated stem adds nothing, or its heads would be counted twice.
    if (!relocate && stemRect.Height() >= (3 * params.staffHeight + 2) / 4) {
        for (int i = 0; i < noteCount; ++i) {
            const int w = notes[i].headBox.Width();
            if (notes[i].filledHead)
                params.AddFlaggedNoteWidth(w);
            else
                params.AddPlainNoteWidth(w);
        }
    }
    return noteCount;
}

// Settles which heads stay when several claim one place. Steps (1) and (2) only mark heads in
// removed; step (3) accepts the rest one by one, and step (4) deletes what was not accepted.
void CLocStem::RemoveDuplicateHeads(TStaveParams& params)
{
    const int S = params.staffHeight;
    bool removed[LOC_STEM_NOTES] = {};
    bool considered[LOC_STEM_NOTES] = {};
    // From here valid means kept by step (3), so the value set by the head passes is cleared.
    for (int i = 0; i < noteCount; ++i)
        notes[i].valid = 0;

    // (1) Two heads at one pitch: near the stem's top the one on the
    // stem's far side goes, near its bottom the other.
    for (int i = 0; i < noteCount; ++i)
        for (int j = i + 1; j < noteCount; ++j) {
            const CLocNote& a = notes[i];
            const CLocNote& b = notes[j];
            if (removed[i] || removed[j] || a.pitch != b.pitch)
                continue;
            // Two heads that agree in fill are left to step (3), unless they are the only two.
            if (a.filledHead == b.filledHead && noteCount != 2)
                continue;
            const int h = a.headBox.Height();
            const int y = HeadCentreY(a);
            // The far side is the left one here: within a head height of the stem's top the left
            // head goes, and near its bottom the right one. Pairs further along the stem stay.
            if (y >= stemRect.top && y - stemRect.top <= h)
                removed[a.left ? i : j] = true;
            else if (y <= stemRect.bottom && stemRect.bottom - y <= h)
                removed[a.left ? j : i] = true;
        }

    // (2) A filled head between two hollow ones a step above and below on
    // its side: the filled heads are a hollow chord's misreadings.
    int nFilled = 0, nHollow = 0;
    // Counted after step (1), so heads already dropped have no say.
    for (int i = 0; i < noteCount; ++i)
        if (!removed[i])
            ++(notes[i].filledHead ? nFilled : nHollow);
    if (nHollow >= nFilled && nFilled + nHollow > 2) {
        bool bBetween = false;
        for (int i = 0; i < noteCount && !bBetween; ++i) {
            if (removed[i] || !notes[i].filledHead)
                continue;
            bool bAbove = false, bBelow = false;
            for (int j = 0; j < noteCount; ++j) {
                if (removed[j] || notes[j].filledHead || notes[j].left != notes[i].left)
                    continue;
                // A filled head at 131 with hollow ones at 132 and 130 on its side is such a case.
                bAbove = bAbove || notes[j].pitch == notes[i].pitch + 1;
                bBelow = bBelow || notes[j].pitch == notes[i].pitch - 1;
            }
            bBetween = bAbove && bBelow;
        }
        // One such head is enough to drop every filled one, and nFilled falls along with them, so
        // the majority below is hollow.
        if (bBetween) {
            for (int i = 0; i < noteCount; ++i)
                if (notes[i].filledHead && !removed[i]) {
                    removed[i] = true;
                    --nFilled;
                }
        }
    }

    // (3) The best head first; each keeps its place against those kept.
    const bool bFilledMajority = nFilled >= nHollow;
    const bool bShortStem = stemRect.Height() < (7 * S + 2) / 4;
    // Each round takes the best head not yet considered, so every head is tested once and only
    // against better ones.
    for (;;) {
        int b = -1;
        for (int i = 0; i < noteCount; ++i) {
            if (removed[i] || considered[i])
                continue;
            if (b < 0) {
                b = i;
                continue;
            }
            const CLocNote& x = notes[i];
            const CLocNote& y = notes[b];
            // Scores within 0.001 count as equal. Then two filled heads are ranked by pitch, lower
            // first for direction 1 and higher first otherwise, a mixed pair by the group's
            // majority, and of two hollow ones the earlier stays.
            if (x.score > y.score + 0.001) {
                b = i;
            } else if (std::abs(x.score - y.score) <= 0.001) {
                if (x.filledHead && y.filledHead) {
                    if (direction == 1 ? x.pitch < y.pitch : x.pitch > y.pitch)
                        b = i;
                } else if (x.filledHead != y.filledHead) {
                    if ((x.filledHead != 0) == bFilledMajority)
                        b = i;
                }
            }
        }
        if (b < 0)
            break;
        considered[b] = true;
        CLocNote& head = notes[b];
        bool bAccept = true;
        for (int k = 0; k < noteCount && bAccept; ++k) {
            if (k == b || notes[k].valid == 0)
                continue;
            // With a left head kept at 132, a left one at 131 is refused and one at 130 accepted.
            // On the other side only the same pitch clashes, and only on a short stem.
            if (notes[k].left == head.left)
                bAccept = std::abs(notes[k].pitch - head.pitch) >= 2;
            else
                bAccept = !(notes[k].pitch == head.pitch && bShortStem);
        }
        // A refused head keeps valid at 0 and so does not block later ones.
        head.valid = bAccept ? 1 : 0;
    }

    // (4) Only the heads kept stay.
    for (int i = noteCount - 1; i >= 0; --i)
        if (notes[i].valid == 0)
            RemoveNote(i, false);

    // (5)
    filled = 0;
    // One filled head makes the whole group filled; the flag search, the dot widths and the
    // emitted duration depend on it.
    for (int i = 0; i < noteCount; ++i)
        filled = filled || notes[i].filledHead;

    // (6) A hollow head under filled ones right of a stem that hardly
    // continues below it is the stem's own end.
    if (noteCount < 2)
        return;
    int hi = 0, lo = 0;
    for (int i = 1; i < noteCount; ++i) {
        if (notes[i].pitch > notes[hi].pitch)
            hi = i;
        if (notes[i].pitch < notes[lo].pitch)
            lo = i;
    }
    const CLocNote& high = notes[hi];
    const CLocNote& low = notes[lo];
    // For a stem of 100 rows and a low head of 14 the limit is 28 rows of stem below the head.
    if (high.filledHead && !low.filledHead && !high.left && !low.left &&
        stemRect.bottom - low.headBox.bottom < std::min(stemRect.Height() / 2, 2 * low.headBox.Height()))
        RemoveNote(lo, false);
}

// Runs the whole search for one stem and returns whether a group was found. Direction needs the
// heads, flags need direction and fill, and the box comes last because it follows from all of
// them.
bool CLocStem::Locate(TStaveParams& params)
{
    // An empty stem is a caller's error and throws, whereas a stem without heads just returns
    // false.
    if (stemRect.IsRectEmpty())
        throw CLocExc_BadRect(stemRect);
    // Stays 0 on every early return, so only a completed group counts as located.
    located = 0;
    CountEndBeams(endUpper, params);
    CountEndBeams(endLower, params);
    if (FindHeads(params) == 0)
        return false;
    FindAccidentals(0);
    if (!relocate) {
        FindDots(params);
        FindSharedDots(params);
    }
    if (noteCount == 0)
        return false;
    DecideDirection();
    const int above = headsBox.top - stemRect.top;
    const int below = stemRect.bottom - headsBox.bottom;
    // Direction 0 is up. Heads over rows 150 to 164 on a stem from 150 to 220 leave nothing above
    // and 56 rows below, so an up stem is refused.
    if ((direction == 0 && above <= 0 && below > 0) || (direction == 1 && above > 0 && below <= 0)) {
        // The stem runs the wrong way from its heads: no group.
        for (int i = 0; i < noteCount; ++i)
            notes[i].Reset();
        std::fill(std::begin(order), std::end(order), nullptr);
        noteCount = leftHeads = rightHeads = 0;
        return false;
    }
    const bool bBeams = ends[endUpper].leftBeams > 0 || ends[endUpper].rightBeams > 0 ||
                        ends[endLower].leftBeams > 0 || ends[endLower].rightBeams > 0;
    // Flags are sought only on filled heads without beams at either end.
    if (filled && !bBeams) {
        flagsBox.SetRectEmpty();
        const bool bUp = direction == 0;
        CPageRecognizer* pRecognizer = locSet->GetRecognizer();
        int nFlags = 0;
        if (pRecognizer != nullptr)
            nFlags = RecogSettingBool(SETTING_HYMNAL_FONTS)
                         ? pRecognizer->CountStemFlagBars(stemRect, bUp, flagsBox, params)
                         : pRecognizer->CountStemFlags(stemRect, bUp, flagsBox, params);
        flagCount = nFlags;
        // The flag box is stretched to the stem's tip, the end away from the heads.
        if (nFlags > 0) {
            flagStyle = 1;
            if (bUp)
                flagsBox.top = stemRect.top;
            else
                flagsBox.bottom = stemRect.bottom;
        }
    }
    UpdateBox(true);
    located = 1;
    return true;
}

// Runs Locate again in a reduced form: the tries are reused, while the probe, the dot search and
// the width statistics are left out.
bool CLocStem::Relocate(TStaveParams& params)
{
    relocate = 1;
    return Locate(params);
}

} // namespace tv
