// Flags on a stem without beams: the stem's right edge profile, its peaks
// followed as flags, the strip beside the stem, the flag net, and the
// level bars of hymnal fonts.

#include "Recognition/PageRecognizer.h"
#include "Recognition/StaveParams.h"
#include "Recognition/StemFlags.h"

#include "Recognition/Ordivo/Ordivo.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

constexpr int FLAG_NET_FIRST_LABEL = 202;
constexpr int FLAG_NET_MAX_FLAGS = 5;
// FindFlagsAlongStem stops once it has confirmed more flags than this.
constexpr int FLAG_PEAK_LIMIT = 5;
// A trace gives up on a row after this many probes.
constexpr int FLAG_TRACE_PROBES = 3;
// Neighbouring edge values further apart than this are a break.
constexpr int FLAG_EDGE_JUMP = 5;

// An empty box becomes the default CRect, so AddFlagBox can test for emptiness with IsRectEmpty.
CRect RectOfShort(const TShortRect& r)
{
    return IsShortRectEmpty(r) ? CRect() : CRect(r.left, r.top, r.right, r.bottom);
}

// The flags box joined with the box; the box alone while the flags box is
// empty.
void AddFlagBox(CRect& flags, const TShortRect& box)
{
    if (flags.IsRectEmpty()) {
        flags = RectOfShort(box);
        return;
    }
    // When the union fails, the flags box stays as it was.
    TShortRect joined{};
    if (UnionShortRects(joined, ShortRectFromRect(flags), box))
        flags = RectOfShort(joined);
}

// The edge limit of a staff: a fifth of its height for five lines, else
// four fifths of its line spacing.
int FlagEdgeLimit(const TStaveParams& params)
{
    // For a staff 80 rows high with a spacing of 20, both branches give 16.
    if (params.pStaff->knots[0].lineCount() == 5)
        return params.staffHeight / 5;
    return 4 * params.pStaff->lineSpacing() / 5;
}

} // namespace

// Labels 202 to 206 stand for one to five flags, so 203 gives 2. Any other label gives 0, which
// callers read as no flag.
int FlagCountOfNetLabel(int nLabel)
{
    const int n = nLabel - FLAG_NET_FIRST_LABEL + 1;
    return n >= 1 && n <= FLAG_NET_MAX_FLAGS ? n : 0;
}

// Works in place on nCount values, with -1 marking a row to be replaced. Without bClean only the
// negative values already present are filled. On return no marker is left, which the peak search
// relies on when it compares neighbours.
void CleanStemEdgeProfile(int16_t* pProfile, int nCount, int nLimit, bool bClean)
{
    if (nCount <= 0)
        return;
    if (bClean) {
        for (int i = 0; i < nCount; ++i)
            if (pProfile[i] > nLimit)
                pProfile[i] = -1;
        for (int i = 1; i < nCount; ++i) {
            // Only the second value of a jump is dropped, and the values after it are kept. With a
            // limit of 9 or more, 2, 2, 9, 9, 9 becomes 2, 2, -1, 9, 9 and the fill below turns
            // the gap into 5.
            if (pProfile[i] < 0 || pProfile[i - 1] < 0 || std::abs(pProfile[i] - pProfile[i - 1]) <= FLAG_EDGE_JUMP)
                continue;
            pProfile[i] = -1;
            ++i;
        }
        // A value at the edge of a -1 stretch whose other neighbour is -1
        // or much smaller stands alone.
        const auto lone = [&](int i, int stretch, int other) {
            if (pProfile[i] < 0 || stretch < 0 || stretch >= nCount || pProfile[stretch] >= 0)
                return false;
            if (other < 0 || other >= nCount)
                return false;
            // Much smaller means under two thirds: a 9 beside a 5 is alone, a 9 beside a 6 is not.
            return pProfile[other] < 0 || 3 * pProfile[other] < 2 * pProfile[i];
        };
        // The direction of each pass matters. Going up while looking at a stretch above, a pass
        // removes at most one value per stretch; the other way round, each removed value would
        // expose the next and a whole ramp could vanish. The second pass mirrors this.
        for (int i = 0; i < nCount; ++i)
            if (lone(i, i + 1, i - 1))
                pProfile[i] = -1;
        for (int i = nCount - 1; i >= 0; --i)
            if (lone(i, i - 1, i + 1))
                pProfile[i] = -1;
    }
    for (int i = 0; i < nCount;) {
        if (pProfile[i] >= 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < nCount && pProfile[end] < 0)
            ++end;
        // Gaps are filled along a straight line between their neighbours, with 0 taken beyond
        // either end. 4, -1, -1, 10 becomes 4, 6, 8, 10, and a profile of nothing but -1 becomes
        // all zeros.
        const int a = i > 0 ? pProfile[i - 1] : 0;
        const int b = end < nCount ? pProfile[end] : 0;
        const int span = end - i + 1;
        for (int k = i; k < end; ++k)
            pProfile[k] = static_cast<int16_t>(a + (b - a) * (k - i + 1) / span);
        i = end;
    }
}

// The profile and the strip only decide whether there is something to look at and where; the
// number returned comes from the net. The flags box may therefore be filled while the result is 0,
// when the net is absent, its square leaves the page or its label is no flag count.
int CPageRecognizer::CountStemFlags(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params)
{
    flags.SetRectEmpty();
    const int n = stem.Height();
    const CRunLengthImage* pImage = m_locMgrs.GetRunImage();
    if (n <= 0 || stem.Width() <= 0 || pImage == nullptr)
        return 0;
    int16_t* pProfile = params.GetWorkBuffer(4);
    for (int i = 0; i < n; ++i) {
        int start = stem.right - 1;
        int end = 0;
        const bool bBlack = pImage->GetRowRunAt(start, end, stem.top + i) == RUN_BLACK;
        // The width counts from the stem's last column, so a bare stem gives 1 and not 0. With
        // stem.right = 50 a run ending at 58 gives 9. A row that is white in that column gives 0.
        pProfile[i] = bBlack ? static_cast<int16_t>(std::max(0, end - std::max(start, stem.right - 1))) : 0;
    }
    CleanStemEdgeProfile(pProfile, n, FlagEdgeLimit(params), true);
    // The order matters for the buffers as well: the strip search writes its run ends into work
    // buffer 4, which holds this profile, so it may run only after the peaks are done.
    if (FindFlagsAlongStem(stem, bUp, flags, params, pProfile) == 0 && !FindFlagBesideStem(stem, bUp, flags, params))
        return 0;

    const int h = params.staffHeight;
    // The net sees a square of one staff height, centred across on the stem and along on the flags
    // box. With h = 80 and a stem from 48 to 50 it starts at column 8.
    const TBox netBox{(stem.left + stem.right - 1) / 2 - h / 2, (flags.top + flags.bottom - 1) / 2 - h / 2, h, h};
    ordivo::Ordivo* pEngine = m_locMgrs.GetNetEngine();
    if (pEngine == nullptr || !m_locMgrs.IsInsidePage(netBox))
        return 0;
    return FlagCountOfNetLabel(pEngine->RecognizeFlag(netBox).label);
}

// Walks the profile from top to bottom, peak by peak, and counts those that TraceFlag confirms.
// Each round starts at the valley that ended the last one, at least two rows further on, so the
// loop ends.
int CPageRecognizer::FindFlagsAlongStem(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params,
                                        const int16_t* pProfile)
{
    const int n = stem.Height();
    const int last = n - 1;
    const int stemWidth = std::max(1, static_cast<int>(stem.Width()));
    int found = 0;
    for (int c = 0; c < last && found <= FLAG_PEAK_LIMIT;) {
        int peak = c + 1;
        while (peak < last && pProfile[peak + 1] >= pProfile[peak])
            ++peak;
        if (peak >= last)
            break;
        int valley = peak + 1;
        // The valley ends a peak only when the profile rises again after falling to about a third
        // of it. For a peak of 9 that means 4 or less, so a shallow dip does not split one flag
        // into two. A higher value met on the way becomes the peak.
        for (; valley < last; ++valley) {
            if (pProfile[valley] > pProfile[peak])
                peak = valley;
            const int v = pProfile[valley];
            if (pProfile[valley + 1] > v && (v <= pProfile[peak] / 3 + 1 || v < 2))
                break;
        }

        // Toward the stem's free end the flag thins out gradually; a
        // sudden fall there is no flag's root.
        bool bKeep = true;
        // The free end is the top for an up stem and the bottom for a down stem; TraceFlag goes
        // the opposite way, toward the note.
        const int step = bUp ? -1 : 1;
        const int half = std::max(1, pProfile[peak] / 2);
        for (int r = peak; r + step >= 0 && r + step < n; r += step) {
            const int cur = pProfile[r];
            const int next = pProfile[r + step];
            // A drop of more than half rejects the peak: from 9 to 4 is too sudden, from 9 to 5 is
            // not. The walk ends at the first rise or once the width is down to half the peak.
            if (cur - next > std::max(1, cur / 2)) {
                bKeep = false;
                break;
            }
            if (next > cur || next <= half)
                break;
        }

        if (bKeep && valley != c + 1 && peak > 0) {
            TShortRect probe{};
            // The box is both input and output. TraceFlag reads the stem's right edge and its rows
            // from it, then overwrites it with the flag's box, so each peak needs a fresh one.
            SetShortRect(probe, stem.right, stem.top, stem.right + 1, stem.bottom);
            if (TraceFlag(probe, peak, pProfile[peak], stemWidth, params, bUp)) {
                AddFlagBox(flags, probe);
                ++found;
            }
        }
        c = valley;
    }
    return found;
}

// Follows one flag row by row from its root with a search range that starts at g and is w wide.
// The range leans toward each accepted run, so it can follow a curve. The probe box is overwritten
// even when the answer is false, except on the early return for a null image or a width of 0.
bool CPageRecognizer::TraceFlag(TShortRect& probe, int nRow, int nWidth, int nStemWidth, TStaveParams& params,
                                bool bUp)
{
    const CRunLengthImage* pImage = m_locMgrs.GetRunImage();
    if (pImage == nullptr || nWidth <= 0)
        return false;
    const int stemRight = probe.left;
    const int stemTop = probe.top;
    const int stemBottom = probe.bottom;
    const int stemMiddle = stemRight - (nStemWidth + 1) / 2;
    const int dir = bUp ? 1 : -1;
    const int pageHeight = pImage->GetHeight();
    const int lines = params.pStaff->knots[0].lineCount();
    const int h = params.staffHeight;
    const int sp = params.pStaff->lineSpacing();
    // Rows beyond the stem's ends a flag may reach.
    const int reach = lines >= 4 ? h / (lines - 1) : sp;

    int g = stemRight;
    int w = nWidth;
    int drift = 0;
    int followed = 0;
    int lostSince = 0;
    int lost = 0;
    int widest = 0;
    int firstRow = stemTop + nRow;
    int lastRow = firstRow;
    bool bRightFirst = false;
    for (int y = stemTop + nRow; y >= 0 && y < pageHeight && y >= stemTop - reach && y < stemBottom + reach;
         y += dir) {
        if (y == stemTop + nRow) {
            // The longer vertical run of the range's middle and right end
            // shows where the flag bends to.
            int midTop = y;
            int midEnd = y;
            int rightTop = y;
            int rightEnd = y;
            const bool bMid = pImage->GetColumnRunAt(g + w / 2, midTop, midEnd) == RUN_BLACK;
            const bool bRight = pImage->GetColumnRunAt(g + w - 1, rightTop, rightEnd) == RUN_BLACK;
            bRightFirst = bRight && (!bMid || rightEnd - rightTop > midEnd - midTop);
        }
        // The probes go from the side the flag bends to, through the middle, to the other side;
        // the first usable run wins.
        const int xs[FLAG_TRACE_PROBES] = {bRightFirst ? g + w : g, g + w / 2, bRightFirst ? g : g + w};
        int runStart = 0;
        int runEnd = 0;
        bool bFound = false;
        for (int x : xs) {
            int start = x;
            int end = 0;
            if (pImage->GetRowRunAt(start, end, y) != RUN_BLACK || end <= start) {
                // A white probe takes the black run beside it inside the range.
                int next = end;
                int nextEnd = 0;
                int before = start - 1;
                int beforeEnd = 0;
                // The white run's end is where the next black run starts, so that run is tried
                // first if it starts inside the range, then the one before it.
                if (end < g + w && pImage->GetRowRunAt(next, nextEnd, y) == RUN_BLACK && nextEnd > next) {
                    start = next;
                    end = nextEnd;
                } else if (start > g && pImage->GetRowRunAt(before, beforeEnd, y) == RUN_BLACK &&
                           beforeEnd > before) {
                    start = before;
                    end = beforeEnd;
                } else {
                    continue;
                }
            }
            // The stem's half of a run is no flag.
            start = std::max(start, stemMiddle);
            // A run that does not pass the stem's right edge is the stem itself, so the next probe
            // gets its turn. If all three fail, the trace ends at this row.
            if (end <= stemRight)
                continue;
            runStart = start;
            runEnd = end;
            bFound = true;
            break;
        }
        if (!bFound)
            break;
        const int u = runEnd - runStart;
        // A run may be at most one pixel wider than the root and half as wide again as the range.
        // This keeps the trace from jumping onto a note head or beam that touches the flag.
        if (u <= nWidth + 1 && 2 * u <= 3 * w) {
            const int oldCentre = 2 * g + w;
            // Three parts new to one part old. From g = 50 and w = 8, a run from 54 to 62 gives g
            // = 53 and w = 8, and a drift of 3 if it was 0.
            g = (g + 3 * runStart) / 4;
            w = std::max(1, (3 * u + w) / 4);
            drift = drift / 2 + (2 * g + w - oldCentre) / 2;
            // Rows lost since the last accepted run are counted as followed once the flag is found
            // again; a loss at the very end is not.
            followed += 1 + lostSince;
            lostSince = 0;
            widest = std::max(widest, runEnd - stemRight);
            lastRow = y;
        } else {
            ++lost;
            ++lostSince;
            // On a row that is too wide the range moves blindly, one pixel along the drift, and
            // every third such row widens it instead. Lost rows add up over the whole trace, and
            // more of them than the staff's column ink end it.
            if (lost % 3 == 0)
                ++w;
            else
                g += drift > 0 ? 1 : drift < 0 ? -1 : 0;
            if (lost > params.pStaff->columnInk())
                break;
        }
    }

    const int top = std::min(firstRow, lastRow);
    const int bottom = std::max(firstRow, lastRow);
    bool bFlag = false;
    // With h = 80 and five lines, a flag needs more than 16 followed rows and must reach at least
    // 10 columns past the stem, with at most one lost row for two followed.
    if (lines >= 4)
        bFlag = followed > h / lines && top >= stemTop - reach && bottom <= stemBottom - 1 + reach &&
                2 * lost <= followed && widest >= h / (2 * lines - 2);
    else
        bFlag = 5 * followed > 4 * sp && top >= stemTop - reach && bottom <= stemBottom - 1 + reach &&
                2 * lost <= followed && 2 * widest >= sp;
    SetShortRect(probe, stemRight, top, stemRight + std::max(widest, 1), top + std::max(followed, 1));
    return bFlag;
}

// The fallback for a flag that leaves no usable peak on the stem's edge. It needs no contact with
// the stem, just enough narrow runs in a strip beside it, and it yields one box however many flags
// there are. Work buffers 4 and 5 are overwritten.
bool CPageRecognizer::FindFlagBesideStem(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params)
{
    const CRunLengthImage* pImage = m_locMgrs.GetRunImage();
    const int sp = params.pStaff->lineSpacing();
    const int n = stem.Height();
    const TBox strip{stem.right, stem.top, (5 * sp + 2) / 4, n};
    if (pImage == nullptr || sp <= 0 || !m_locMgrs.IsInsidePage(strip))
        return false;
    const int stripRight = strip.x + strip.width;
    const int stripMiddle = strip.x + strip.width / 2;
    int16_t* pStarts = params.GetWorkBuffer(5);
    int16_t* pEnds = params.GetWorkBuffer(4);
    for (int i = 0; i < n; ++i) {
        const int y = stem.top + i;
        // The strip is a space and a quarter wide and each row is probed a quarter space from the
        // stem: for sp = 20, 25 columns and an offset of 5. Rows without a run keep -1 in both
        // buffers.
        int start = stem.right + (sp + 2) / 4;
        int end = 0;
        pStarts[i] = pEnds[i] = -1;
        if (pImage->GetRowRunAt(start, end, y) != RUN_BLACK) {
            int back = start - 1;
            int backEnd = 0;
            if (end < stripRight) {
                start = end;
                if (pImage->GetRowRunAt(start, end, y) != RUN_BLACK)
                    continue;
            } else if (start > stripMiddle && pImage->GetRowRunAt(back, backEnd, y) == RUN_BLACK) {
                start = back;
                end = backEnd;
            } else {
                continue;
            }
        }
        // Runs are cut to the strip, so a long run such as a beam still measures the part inside
        // it and can fail the narrow test.
        pStarts[i] = static_cast<int16_t>(std::max(start, strip.x));
        pEnds[i] = static_cast<int16_t>(std::min(end, stripRight));
    }

    const auto narrowRun = [&](int i) { return pStarts[i] >= 0 && pEnds[i] - pStarts[i] < sp; };
    // Up to four windows of two spaces are tried from the free end inward, half a space apart. For
    // sp = 20 each has 40 rows, of which 27 must hold a narrow run. A stem shorter than one window
    // gives no flag.
    const int rows = 2 * sp;
    int first = -1;
    for (int shift = 0; shift <= 3 && first < 0; ++shift) {
        const int offset = shift * (sp / 2);
        const int from = bUp ? offset : n - offset - rows;
        if (from < 0 || from + rows > n)
            break;
        int narrow = 0;
        for (int i = from; i < from + rows; ++i)
            narrow += narrowRun(i) ? 1 : 0;
        if (3 * narrow >= 2 * rows)
            first = from;
    }
    if (first < 0)
        return false;

    // Grown toward the note end while its rows keep a run.
    int top = first;
    int bottom = first + rows;
    const int maxRows = 3 * sp;
    int misses = 0;
    if (bUp) {
        // One missing row is bridged and two in a row stop the growth. The edge moves only on a
        // row with a run, so missing rows at the end stay outside. The height is capped at three
        // spaces.
        for (int i = bottom; i < n && bottom - top < maxRows && misses < 2; ++i) {
            misses = pStarts[i] >= 0 ? 0 : misses + 1;
            if (misses == 0)
                bottom = i + 1;
        }
    } else {
        for (int i = top - 1; i >= 0 && bottom - top < maxRows && misses < 2; --i) {
            misses = pStarts[i] >= 0 ? 0 : misses + 1;
            if (misses == 0)
                top = i;
        }
    }
    flags = CRect(strip.x, stem.top + top, stripRight, stem.top + bottom);
    return true;
}

// Counts flags from row darkness alone, without the net or the edge profile. The mean flagged
// width must be known, as it sets the width of the band.
int CPageRecognizer::CountStemFlagBars(const CRect& stem, bool bUp, CRect& flags, TStaveParams& params)
{
    flags.SetRectEmpty();
    const CRunLengthImage* pImage = m_locMgrs.GetRunImage();
    const int h = params.staffHeight;
    const int headWidth = params.flaggedWidth.mean;
    const int space = h / 4;
    const int minRows = h / 8;
    if (pImage == nullptr || headWidth <= 0 || space <= 0)
        return 0;
    TShortRect band{};
    // A quarter of the staff height is left out at the note end, so that the head is not taken for
    // a bar.
    SetShortRect(band, stem.right, bUp ? stem.top : stem.top + space, stem.right + headWidth,
                 bUp ? stem.bottom - space : stem.bottom);
    const int rows = band.bottom - band.top;
    if (rows <= 0 || !m_locMgrs.IsInsidePage(TBox{band.left, band.top, headWidth, rows}))
        return 0;
    int16_t* pProfile = params.GetWorkBuffer(4);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    pImage->GetRowProfile(band, nMin, nMax, nMean, pProfile, pImage->m_pRowData);

    int count = 0;
    for (int i = 0; i < rows;) {
        // A row belongs to a bar when more than a third of the band's width is black.
        if (3 * pProfile[i] <= headWidth) {
            ++i;
            continue;
        }
        int end = i;
        int sum = 0;
        while (end < rows && 3 * pProfile[end] > headWidth)
            sum += pProfile[end++];
        const int barRows = end - i;
        // A bar filling the band is a head or a beam, no flag.
        if (barRows > minRows && 4 * sum <= 3 * barRows * headWidth) {
            // A thick block counts as several merged bars: for h = 80, 11 to 29 rows count as one
            // and 30 to 49 as two.
            count += (barRows + minRows) / space;
            TShortRect bar{};
            SetShortRect(bar, band.left, band.top + i, band.right, band.top + end);
            AddFlagBox(flags, bar);
        }
        i = end;
    }
    // The cap keeps the result in the same range as that of CountStemFlags.
    return std::min(count, FLAG_NET_MAX_FLAGS);
}

} // namespace tv
