// Clefs without the nets: the clef at each staff start and the clef changes
// inside measures, from windows of a column profile scored by shape.

#include "Recognition/PageRecognizer.h"

#include "Recognition/ClefDetection.h"
#include "Recognition/KeySignatureReader.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/TimeSignatureReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

constexpr int CLEF_MODE_COLLECT = 0;
constexpr int CLEF_MODE_CLASSIFY = 1;
// The treble search's first pass remembers at most this many changes.
constexpr int CLEF_MAX_RECORDED = 40;

// The column profile of the rectangle into pCounts: its minimum, 0 for a
// rectangle off the page.
int ClefColumnProfile(const CRunLengthImage& runs, const TShortRect& rect, int16_t* pCounts)
{
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    runs.GetColumnProfile(rect, nMin, nMax, nMean, pCounts, runs.m_pColumnData);
    return nMin;
}

// Where a window of the region's columns lies: the region's rows, or on a
// slanted staff the rows interpolated between its two ends.
struct TClefFrame {
    TShortRect leftBounds;
    TShortRect rightBounds;
    TShortRect region;
    int W = 0;
    bool bSlanted = false;

    TClefFrame(const TShortRect& l, const TShortRect& r, const TShortRect& g, int nSlantLimit)
        : leftBounds(l), rightBounds(r), region(g), W(g.right - g.left),
          bSlanted(std::abs(l.top - r.top) > nSlantLimit / 8)
    {
    }

    TShortRect Window(int s, int e) const
    {
        int top = region.top;
        int bottom = region.bottom;
        if (bSlanted && W > 0) {
            top = leftBounds.top + (rightBounds.top - leftBounds.top) * s / W;
            bottom = leftBounds.bottom + (rightBounds.bottom - leftBounds.bottom) * s / W;
        }
        TShortRect box;
        SetShortRect(box, region.left + s, top, region.left + e + 1, bottom);
        return box;
    }
};

// One finder's judgement of its windows: in classify mode the best, in
// collect mode the changes above the acceptance, which the collector
// settles; the treble search's second pass also skips what its first
// recorded.
class CClefWindowJudge {
public:
    using Score = std::function<double(TShortRect& box)>;

    CClefWindowJudge(int nMode, const TClefFrame& frame, Score score, CClefChangeCollector::EmitBox emit)
        : m_nMode(nMode), m_frame(frame), m_score(std::move(score)), m_collector(std::move(emit))
    {
    }

    // The window's score; the box it scored into *pBox when given.
    double Judge(int s, int e, TShortRect* pBox = nullptr)
    {
        TShortRect box = m_frame.Window(s, e);
        if (m_bSkipRecorded && OverlapsRecorded(box))
            return 0.0;
        const double score = m_score(box);
        if (pBox != nullptr)
            *pBox = box;
        if (m_nMode == CLEF_MODE_CLASSIFY) {
            if (score > bestScore) {
                bestScore = score;
                best = box;
            }
        } else if (score > CLEF_ACCEPT_CHANGE) {
            if (m_bRecord && m_recorded.size() < CLEF_MAX_RECORDED)
                m_recorded.push_back(box);
            m_collector.Offer(score, box);
        }
        return score;
    }

    void Finish() { m_collector.Finish(); }
    // Pass 0 of the treble search records its changes, pass 1 keeps off them.
    void RecordChanges(bool bRecord) { m_bRecord = bRecord; }
    void SkipRecorded(bool bSkip) { m_bSkipRecorded = bSkip; }
    // The collector's emits pass through here in the second pass.
    bool OverlapsRecorded(const TShortRect& box) const
    {
        return std::any_of(m_recorded.begin(), m_recorded.end(),
                           [&](const TShortRect& r) { return ShortRectsOverlapInX(r, box); });
    }

    double bestScore = -1.0;
    TShortRect best{};

private:
    int m_nMode;
    const TClefFrame& m_frame;
    Score m_score;
    CClefChangeCollector m_collector;
    bool m_bRecord = false;
    bool m_bSkipRecorded = false;
    std::vector<TShortRect> m_recorded;
};

// The treble and C-clef threshold before the profile minimum adjusts it.
int ClefBaseThreshold(int a)
{
    return (5 * a + 8) / 16;
}

} // namespace

int16_t CPageRecognizer::ScoreStaffStartSymbol(TShortRect& box, const TClefWork& work, const TStaffRecord& staff,
                                               int nStaff)
{
    const TStaffKnot& knot = staff.knots[0];
    const int nLines = std::clamp<int>(knot.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    const int top = knot.lineY(0);
    const int bottom = knot.lineY(nLines - 1);
    const int x0 = staff.leftX();
    const int h = bottom - top;
    TShortRect region;
    SetShortRect(region, std::max(0, x0 - (h + 2) / 4), top, std::min(bitmap.width - 1, x0 + 9 * h / 8), bottom);
    int16_t* c = work.pColumns;
    int nMin = ClefColumnProfile(runs, region, c);

    // The left trim: ink before a blank run long enough (or any blank run in
    // the first third) belongs to something left of the clef.
    const int W = region.right - region.left;
    if (W > 1) {
        int o = -1;
        int t = -1;
        for (int i = 0; i <= W - 2; ++i) {
            if (c[i] > (h + 4) / 8 && o < 0)
                o = i;
            if (c[i] >= 2) {
                t = -1;
            } else if (t < 0) {
                t = i;
            } else if (i - t >= (h + 8) / 16 || i < (h + 2) / 3) {
                o = -1;
            }
        }
        if (o > 0) {
            region.left = static_cast<int16_t>(region.left + o);
            nMin = ClefColumnProfile(runs, region, c);
        }
    }

    TShortRect bassBox = region;
    TShortRect trebleBox = region;
    TShortRect cBox = region;
    double b = -1.0;
    double t = -1.0;
    double cScore = -1.0;
    int nCCode = 0;
    FindBassClefCandidates(CLEF_MODE_CLASSIFY, nStaff, region, region, region, h, c, nMin, work, &bassBox, &b);
    ClefColumnProfile(runs, region, c);
    FindTrebleClefCandidates(CLEF_MODE_CLASSIFY, nStaff, region, region, region, h, c, nMin, work, &trebleBox, &t);
    ClefColumnProfile(runs, region, c);
    FindCClefCandidates(CLEF_MODE_CLASSIFY, nStaff, region, region, region, h, c, nMin, work, &cBox, &cScore,
                        &nCCode);

    int16_t nCode = CLEF_CODE_NONE;
    switch (DecideStaffStartClef(b, t, cScore)) {
    case staffStartPercussion: {
        TShortRect drums = box;
        double drumScore = 0.0;
        FindPercussionClef(region, region, c, drums, drumScore);
        if (drumScore > 0.0) {
            box = drums;
            nCode = CLEF_CODE_PERCUSSION;
        }
        break;
    }
    case staffStartTreble:
        box = trebleBox;
        nCode = CLEF_CODE_TREBLE;
        break;
    case staffStartBass:
        box = bassBox;
        nCode = CLEF_CODE_BASS;
        break;
    case staffStartC:
        box = cBox;
        nCode = static_cast<int16_t>(nCCode);
        break;
    case staffStartNone:
        break;
    }
    if (box.left < x0)
        box.left = static_cast<int16_t>(x0);
    return nCode;
}

int16_t CPageRecognizer::FindClefChanges(const TShortRect& span, const TClefWork& work, int nStaff)
{
    // The staff lines come from the page's own table; a pipeline run on a
    // table held elsewhere finds no changes.
    if (pStaffTable == nullptr)
        return 0;
    const int left = std::max<int>(span.left, 0);
    const int right = std::min<int>(span.right, bitmap.width);
    TStaffKnot atLeft{};
    atLeft.x() = left;
    GetCurrentStaffLinesAt(&pStaffTable, &atLeft);
    TStaffKnot atRight{};
    atRight.x() = right;
    GetCurrentStaffLinesAt(&pStaffTable, &atRight);
    const int topL = std::max(atLeft.lineY(0), 0);
    const int bottomL = std::min<int>(atLeft.lineY(4), bitmap.height);
    const int topR = std::max(atRight.lineY(0), 0);
    const int bottomR = std::min<int>(atRight.lineY(4), bitmap.height);

    const int g = ((bottomL - topL) + (bottomR - topR) + unit + 1) / 2;
    TShortRect region;
    const int regionRight = std::min(bitmap.width - 1, right + 3 * g / 8);
    SetShortRect(region, std::max(left, regionRight - g), (topL + topR) / 2, regionRight, (bottomL + bottomR) / 2);
    int16_t* c = work.pColumns;
    ClefColumnProfile(runs, region, c);
    // The right edge comes back over the blank columns at the region's end.
    int k = region.right - region.left - 1;
    while (k > 0 && c[k] <= (g + 10) / 20)
        --k;
    region.right = static_cast<int16_t>(region.left + k);
    region.left = static_cast<int16_t>(left);
    if (region.right - region.left <= 1)
        return 0;
    const int nMin = ClefColumnProfile(runs, region, c);

    TShortRect leftBounds;
    SetShortRect(leftBounds, region.left, topL, region.right, bottomL);
    TShortRect rightBounds;
    SetShortRect(rightBounds, region.left, topR, region.right, bottomR);
    FindBassClefCandidates(CLEF_MODE_COLLECT, nStaff, leftBounds, rightBounds, region, g, c, nMin, work, nullptr,
                           nullptr);
    ClefColumnProfile(runs, region, c);
    FindTrebleClefCandidates(CLEF_MODE_COLLECT, nStaff, leftBounds, rightBounds, region, g, c, nMin, work, nullptr,
                             nullptr);
    ClefColumnProfile(runs, region, c);
    FindCClefCandidates(CLEF_MODE_COLLECT, nStaff, leftBounds, rightBounds, region, g, c, nMin, work, nullptr,
                        nullptr, nullptr);
    return 0;
}

namespace {

// A clef change into the sorted box list and the clef manager.
void EmitClefChange(CLocMgrSet& set, TShortBoxList* pChanges, int nStaff, const TShortRect& box, int nValue)
{
    if (pChanges != nullptr) {
        const int16_t entry[4] = {box.left, box.top, box.right, box.bottom};
        InsertSortedEntry(entry, *pChanges);
    }
    set.m_clef.AddEntry(nStaff, CRect(box.left, box.top, box.right, box.bottom), nValue);
}

} // namespace

void CPageRecognizer::FindBassClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds,
                                             const TShortRect& rightBounds, const TShortRect& region, int h,
                                             int16_t* pCounts, int, const TClefWork& work, TShortRect* pBest,
                                             double* pScore)
{
    const TClefFrame frame(leftBounds, rightBounds, region, h);
    const int W = frame.W;
    CClefWindowJudge judge(
        nMode, frame, [&](TShortRect& box) { return ScoreBassClefShape(box, work.pScratch, nMode); },
        [&](const TShortRect& box) {
            EmitClefChange(m_locMgrs, work.pChanges, nStaff, box, CLEF_CODE_INSIDE | CLEF_CODE_BASS);
        });
    int16_t* c = pCounts;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= W - 2; ++i)
            c[i] = static_cast<int16_t>((c[i - 1] + 2 * c[i] + c[i + 1] + 2) / 4);
    }

    int first = 0;
    if (nMode == CLEF_MODE_CLASSIFY) {
        const int limit = std::min(W, (region.bottom - region.top) / 3);
        first = limit;
        for (int i = 0; i < limit; ++i) {
            if (c[i] > (h + 2) / 4) {
                first = i;
                break;
            }
        }
    }

    // The segment walk: each column against two columns back (and three
    // from the fourth column on). A segment's start follows a flat stretch
    // to its last column that still matches the start's count; it closes
    // at the third flat column after a fall or where a rise follows a fall,
    // once it is h / 8 columns long.
    int prevStart[2] = {-1, -1};
    int prevEnd[2] = {-1, -1};
    int nCloseRun = 0;   // segments in a row, each close to the one before
    int from = first;
    while (from < W) {
        int start = from;
        bool bFell = false;
        bool bMoved = false;   // a rise or fall since the start
        int nFlatAfterFall = 0;
        int end = W - 1;
        for (int i = start + 1; i < W; ++i) {
            const int back2 = std::max(i - 2, start);
            int d = c[i] - c[back2];
            if (i - start >= 3) {
                const int d3 = c[i] - c[i - 3];
                if (std::abs(d3) > std::abs(d))
                    d = d3;
            }
            const bool bLongEnough = 8 * (i - start) >= h;
            if (d >= 3) {
                if (bFell && bLongEnough) {
                    end = i - 1;
                    break;
                }
                bMoved = true;
                nFlatAfterFall = 0;
            } else if (d <= -3) {
                bFell = true;
                bMoved = true;
                nFlatAfterFall = 0;
            } else if (!bMoved) {
                if (3 * std::abs(c[i] - c[start]) < i - start)
                    start = i;
            } else if (bFell && ++nFlatAfterFall >= 3 && bLongEnough) {
                end = i;
                break;
            }
        }
        if (start >= W - 1)
            break;

        judge.Judge(start, end);
        if (prevEnd[0] >= 0 && start - prevEnd[0] <= h / 8 + 1)
            judge.Judge(prevStart[0], end);
        nCloseRun = prevEnd[0] >= 0 && 16 * (start - prevEnd[0]) <= h + 8 ? nCloseRun + 1 : 0;
        if (nCloseRun >= 2)
            judge.Judge(prevStart[1], end);
        prevStart[1] = prevStart[0];
        prevEnd[1] = prevEnd[0];
        prevStart[0] = start;
        prevEnd[0] = end;
        from = end + 2;
    }
    judge.Finish();
    if (pBest != nullptr && judge.bestScore > -1.0)
        *pBest = judge.best;
    if (pScore != nullptr)
        *pScore = judge.bestScore;
}

void CPageRecognizer::FindTrebleClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds,
                                               const TShortRect& rightBounds, const TShortRect& region, int,
                                               int16_t* pCounts, int nMin, const TClefWork& work, TShortRect* pBest,
                                               double* pScore)
{
    const int a = region.bottom - region.top;
    const TClefFrame frame(leftBounds, rightBounds, region, a);
    const int W = frame.W;
    CClefWindowJudge* pJudge = nullptr;
    bool bSecondPass = false;
    CClefWindowJudge judge(
        nMode, frame, [&](TShortRect& box) { return ScoreTrebleClefShape(box, work.pScratch, nMode); },
        [&](const TShortRect& box) {
            if (!bSecondPass || !pJudge->OverlapsRecorded(box))
                EmitClefChange(m_locMgrs, work.pChanges, nStaff, box, CLEF_CODE_INSIDE | CLEF_CODE_TREBLE);
        });
    pJudge = &judge;

    int m = ClefBaseThreshold(a) + (a < 30 ? 1 : 0);
    const int p = nMin;
    if (p > 2) {
        m = std::max(m, p + (a + 4) / 7);
        m = std::min(m, (5 * p + 1) / 2 - 1);
        const int q = (a - p) / 6;
        m = std::min(m, p + q + q / 2);
    }
    const auto window = [&](int s, int e) { judge.Judge(s, e); };

    // Pass 0 over the whole height; its changes are recorded so that pass 1
    // keeps off them.
    judge.RecordChanges(true);
    WalkClefRuns(pCounts, W, m, a, 0, window);
    judge.Finish();
    judge.RecordChanges(false);

    // Pass 1 over the lower part alone, where the clef's bowl stands clear.
    TShortRect band = region;
    band.top = static_cast<int16_t>(region.top + (5 * a + 4) / 8);
    const int bandMin = ClefColumnProfile(runs, band, pCounts);
    int m1 = std::max((m - 1) / 2 - 2, (a + 5) / 10 + 1);
    if (m1 <= bandMin)
        m1 = bandMin + 1;
    judge.SkipRecorded(true);
    bSecondPass = true;
    WalkClefRuns(pCounts, W, m1, a, 0, window);
    judge.Finish();

    if (pBest != nullptr && judge.bestScore > -1.0)
        *pBest = judge.best;
    if (pScore != nullptr)
        *pScore = judge.bestScore;
}

void CPageRecognizer::FindCClefCandidates(int nMode, int nStaff, const TShortRect& leftBounds,
                                          const TShortRect& rightBounds, const TShortRect& region, int,
                                          int16_t* pCounts, int, const TClefWork& work, TShortRect* pBest,
                                          double* pScore, int* pCode)
{
    const int a = region.bottom - region.top;
    const TClefFrame frame(leftBounds, rightBounds, region, a);
    const int W = frame.W;
    // The code of a scored box from the staff's lines at the window.
    const auto codeOf = [&](const TShortRect& box) {
        const int s = box.left - region.left;
        int U = region.top;
        int S = region.bottom;
        if (frame.bSlanted && W > 0) {
            U = leftBounds.top + (rightBounds.top - leftBounds.top) * s / W;
            S = leftBounds.bottom + (rightBounds.bottom - leftBounds.bottom) * s / W;
        }
        return CClefCodeAt(box.top, box.bottom, U, S);
    };
    int nBestCode = 0;
    CClefWindowJudge judge(
        nMode, frame, [&](TShortRect& box) { return ScoreCClefShape(box, work.pScratch); },
        [&](const TShortRect& box) {
            EmitClefChange(m_locMgrs, work.pChanges, nStaff, box, CLEF_CODE_INSIDE | codeOf(box));
        });

    TShortRect band = region;
    band.top = static_cast<int16_t>(region.top + (a + 2) / 4);
    band.bottom = static_cast<int16_t>(region.bottom - (a + 2) / 4);
    ClefColumnProfile(runs, band, pCounts);
    const int m = ClefBaseThreshold(a);
    // The bars of a C clef cross the whole band.
    const int bandHeight = band.bottom - band.top;
    const int nBarCount = bandHeight - bandHeight / 16;
    const auto judgeWindow = [&](int s, int e) {
        const double before = judge.bestScore;
        TShortRect box;
        judge.Judge(s, e, &box);
        if (judge.bestScore > before)
            nBestCode = codeOf(box);
    };
    WalkClefRuns(pCounts, W, m, a, nBarCount, judgeWindow);
    // Curves drawn in thin strokes cross the band too lightly to make a run
    // of their own: at a staff's start, after a thick and a thin bar at most
    // a / 8 apart, a window also takes all the ink that follows, up to the
    // first column of staff lines alone (the gap between the bars shows
    // their ink).
    int barStart = -1;
    int barEnd = -1;
    for (int x = 0; nMode == CLEF_MODE_CLASSIFY && x < W; ++x) {
        if (pCounts[x] < nBarCount)
            continue;
        const int start = x;
        while (x + 1 < W && pCounts[x + 1] >= nBarCount)
            ++x;
        if (barEnd >= 0 && start - barEnd > 1 && 8 * (start - barEnd - 1) <= a) {
            const int nLineInk = *std::min_element(pCounts + barEnd + 1, pCounts + start);
            int end = x;
            while (end + 1 < W && end + 1 - barStart < a && pCounts[end + 1] > nLineInk + 1)
                ++end;
            if (4 * (end - barStart) >= a)
                judgeWindow(barStart, end);
        }
        barStart = start;
        barEnd = x;
    }
    judge.Finish();
    if (pBest != nullptr && judge.bestScore > -1.0)
        *pBest = judge.best;
    if (pScore != nullptr)
        *pScore = judge.bestScore;
    if (pCode != nullptr)
        *pCode = nBestCode;
}

void CPageRecognizer::FindPercussionClef(const TShortRect& bounds, const TShortRect& region, const int16_t* pCounts,
                                         TShortRect& box, double& score)
{
    const double s = (region.bottom - region.top) / 4;
    const int lo = static_cast<int>(1.8 * s);
    const int hi = static_cast<int>(2.2 * s);
    const int gapLo = static_cast<int>(0.4 * s);
    const int gapHi = static_cast<int>(s);
    score = 0.0;
    const int y2 = bounds.top + gapHi;
    const int y4 = bounds.top + 3 * gapHi;
    // The column's run through y2 spans the staff's middle two spaces.
    const auto isBar = [&](int x) {
        int start = y2;
        int end = 0;
        if (runs.GetColumnRunAt(x, start, end) != RUN_BLACK)
            return false;
        const int last = end - 1;
        return start > y2 - 0.5 * s && start < y2 + 0.2 * s && last > y4 - 0.2 * s && last < y4 + 0.5 * s;
    };
    int f = -gapHi;
    for (int i = 0; i < bounds.right - bounds.left; ++i) {
        const int c = pCounts[i];
        if (c <= lo || c >= hi)
            continue;
        if (i - f > gapLo && i - f < gapHi) {
            // The pair's first bar that passes sets the score, the second
            // adds to it; a pair without one leaves it as it was.
            int nPassed = 0;
            for (const int x : {bounds.left + i, bounds.left + f}) {
                if (!isBar(x))
                    continue;
                score = ++nPassed == 1 ? 0.5 : score + 0.5;
            }
            SetShortRect(box, bounds.left + f, y2, bounds.left + i, y4);
            if (score > 0.0)
                f = i;
        } else {
            f = i;
        }
    }
}

} // namespace tv

namespace tv {

void CPageRecognizer::ReadStaffStarts(TStaffTable& table, BYTE* const* ppBuffers, TMeasureColumn& column)
{
    m_locMgrs.NotePass("ReadStaffStarts");
    const TClefWork work{reinterpret_cast<int16_t*>(ppBuffers[4]), reinterpret_cast<int16_t*>(ppBuffers[5]), nullptr};
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    // A time signature ends the key scan: its digits are no accidentals.
    TStaffTable* pTable = &table;
    CTimeSignatureReader times(*this, &pTable);
    for (int i = 0; i < count; ++i) {
        SelectWalkStaff(table, i);
        const TStaffRecord& staff = table.records[i];
        TShortRect box{};
        const int nCode = ScoreStaffStartSymbol(box, work, staff, i);
        TShortRect* pStaffBoxes = column.BoxesOf(i);
        pStaffBoxes[0] = box;
        column.clefCodes[i] = static_cast<int16_t>(nCode);
        column.keyValues[i] = 0;
        if (nCode == CLEF_CODE_NONE)
            continue;
        m_locMgrs.m_clef.AddEntry(i, CRect(box.left, box.top, box.right, box.bottom), nCode);
        // The key signature after the clef; a percussion clef has none.
        CKeySignatureReader reader(runs, unit, staff, m_locMgrs.GetOrCreateStaveData(i)->params);
        reader.SetRegionTest(times.KeyRegionTest());
        TKeyReading reading;
        reading.boxes[0] = box;
        const int nKey = reader.ReadKeySignature(true, nCode, reading);
        if (nKey == 0)
            continue;
        column.keyValues[i] = static_cast<int16_t>(nKey);
        std::copy_n(reading.boxes, std::min(nKey & 0xFF, KEY_READING_MAX), pStaffBoxes + 1);
        m_locMgrs.m_keySign.AddStaffStartKey(i, (nKey & KEY_READ_FLATS) != 0 ? 1 : 0, nKey & 0xFF, reading.boxes);
    }
}

namespace {

// Where the staff's opening clef and key end: the right edge of its clef
// entry and of its staff-start key; -1 without either.
int ClefStaffOpeningEnd(const CLocMgrSet& set, int nStaff)
{
    int nEnd = -1;
    for (int k = 0; k < set.m_clef.GetCount(); ++k) {
        const CLocMgr::TLocMgrData& entry = set.m_clef.GetAt(k);
        if (entry.m_staff == nStaff && (entry.m_value & CLEF_CODE_INSIDE) == 0)
            nEnd = std::max(nEnd, static_cast<int>(entry.m_rc.right));
    }
    for (int k = 0; k < set.m_keySign.GetCount(); ++k) {
        const TKeySignData& key = set.m_keySign.KeyAt(k);
        if (key.m_staff == nStaff && key.m_bFromPageScan == 0)
            nEnd = std::max(nEnd, static_cast<int>(key.m_rc.right));
    }
    return nEnd;
}

} // namespace

void CPageRecognizer::FindClefChangesOfPage(TStaffTable& table, BYTE* pBarlineTable, BYTE* const* ppBuffers)
{
    m_locMgrs.NotePass("FindClefChanges");
    std::vector<int16_t> changes(SHORT_BOX_LIST_CLEF_LIMIT + 4);
    TShortBoxList list{changes.data()};
    const TClefWork work{reinterpret_cast<int16_t*>(ppBuffers[4]), reinterpret_cast<int16_t*>(ppBuffers[5]), &list};
    for (const TStaffNoteInputs& input : PrepareStaffNoteInputs(table, pBarlineTable)) {
        const TStaffRecord& staff = table.records[input.staff];
        if (staff.knots[0].lineCount() != 5)
            continue;
        const TStaffNeighbours neighbours = SelectWalkStaff(table, input.staff);
        const TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, input.block);
        list.Clear();
        const int h = staff.knots[0].lineY(4) - staff.knots[0].lineY(0);
        const int nOpeningEnd = ClefStaffOpeningEnd(m_locMgrs, input.staff);
        for (int m = input.firstMeasure; m <= pBlock[0].v[4]; ++m) {
            TMeasureAreas areas{};
            if (!GetWalkMeasureAreas(m, table, neighbours, pBlock, areas))
                break;
            // The first measure's areas start at the staff's left edge: its
            // opening clef and key are no change.
            TShortRect span = areas.m_band;
            span.left = static_cast<int16_t>(std::max<int>(span.left, nOpeningEnd));
            // A measure narrower than half the staff's height holds no clef.
            if (2 * (span.right - span.left) >= h)
                FindClefChanges(span, work, input.staff);
        }
    }
}

} // namespace tv
