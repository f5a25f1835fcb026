// The key-signature reader's shape scores of flats and sharps, and the
// confirmation of the accidentals that follow a found one.

#include "Recognition/KeySignatureReader.h"

#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StrokesThroughRow.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The run of columns at or above level around index i: [first, last], or
// first > last when column i is below it.
struct TKeyExtent {
    // The defaults form the empty extent: Width() is -1 - 0 + 1 = 0 and IsEmpty() is true, so
    // callers may use the width of an extent that was not found.
    int first = 0;
    int last = -1;
    int Width() const { return last - first + 1; }
    bool IsEmpty() const { return last < first; }
};

// Grows outwards from i one column at a time while the count stays at level or more. Counts 1 5 6
// 5 2 with i = 2 and level 5 give [1, 3], a width of 3. An index outside the array gives the empty
// extent.
TKeyExtent KeyExtentAround(const int16_t* pCounts, int n, int i, int level)
{
    TKeyExtent extent;
    if (i < 0 || i >= n || pCounts[i] < level)
        return extent;
    extent.first = extent.last = i;
    while (extent.first > 0 && pCounts[extent.first - 1] >= level)
        --extent.first;
    while (extent.last < n - 1 && pCounts[extent.last + 1] >= level)
        ++extent.last;
    return extent;
}

// The first largest count of [from, to) from the left, or from the right.
int KeyFirstMaxFromLeft(const int16_t* pCounts, int from, int to)
{
    // The strict comparison keeps the leftmost of equal counts. An empty range returns from
    // without reading a count.
    int best = from;
    for (int i = from; i < to; ++i) {
        if (pCounts[i] > pCounts[best])
            best = i;
    }
    return best;
}
int KeyFirstMaxFromRight(const int16_t* pCounts, int from, int to)
{
    // Ties keep the rightmost column here, so the two searches together settle on the outer edges
    // of a pair of strokes. An empty range returns to - 1.
    int best = to - 1;
    for (int i = to - 1; i >= from; --i) {
        if (pCounts[i] > pCounts[best])
            best = i;
    }
    return best;
}

// Both rounded down to even.
bool KeyReachesEven(int value, int height)
{
    // Gives one row of slack when the height is odd: 12 reaches 13, since both become 12, but 11
    // does not reach 12.
    return (value & ~1) >= (height & ~1);
}

// Of the rows' counts, how many are less than half of width.
int KeyThinRows(const int16_t* pCounts, int n, int width)
{
    int thin = 0;
    // A row of exactly half the width is not thin: with width 20 a count of 9 is, a count of 10 is
    // not.
    for (int i = 0; i < n; ++i)
        thin += 2 * pCounts[i] < width ? 1 : 0;
    return thin;
}

} // namespace

// Adds up independent clues to a total of at most 27; c is the row that parts the upper half from
// the lower. The member buffers are scratch space: each Columns, Rows or stroke measurement
// overwrites the counts of the one before, so a clue must be read before its buffer is filled
// again.
int CKeySignatureReader::ScoreFlat(const TShortRect& box, int c)
{
    const TStaffKnot lines = LinesAt((box.left + box.right) / 2);
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    const int s = H / 4;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    if (width < 2 || height < 2)
        return 0;
    const Profile upper = Columns(box.left, box.top, box.right, c, m_pColumns);
    const Profile lower = Columns(box.left, c, box.right, box.bottom, m_pColumns);
    // Each half must have columns below and above its mean. A half whose columns are all alike,
    // blank or solid, has no stem or bowl to tell apart and ends the scoring.
    if (upper.n == 0 || lower.n == 0 || !(upper.nMin < upper.nMean && upper.nMean < upper.nMax) ||
        !(lower.nMin < lower.nMean && lower.nMean < lower.nMax))
        return 0;
    int points = 0;

    // The stem at the left, above the box.
    const int bandTop = box.top - s;
    const int bandBottom = box.top + H / 8;
    const int bandWidth = std::max(1, 3 * width / 4);
    const Profile stemBand = Columns(box.left, bandTop, box.left + bandWidth, bandBottom, m_pSpare);
    int upperStrokeWidth = 0;
    if (stemBand.n > 0 && stemBand.nMax > 0) {
        const int peak = FindPeakStart(m_pSpare, stemBand.n, stemBand.nMax, 3);
        // Three ways to count as left: with bandWidth 24 and H 64 the limit is 12, so columns 0 to
        // 11 pass. For a band of 15 the limit falls to 3, and the second test still admits columns
        // 0 to 4. The last admits the left quarter whatever the limit.
        const int limit = bandWidth - 3 * H / 16;
        const bool bLeft = peak < limit || (limit <= 4 && peak < 5) || peak < bandWidth / 4;
        // A negative peak would pass the tests for left, so it is excluded here before it is used
        // as an index.
        if (bLeft && peak >= 0) {
            int stemPoints = 2;
            const int bandHeight = bandBottom - bandTop;
            if (m_pSpare[peak] > stemBand.nMean + 1 && 3 * m_pSpare[peak] > bandHeight) {
                stemPoints = 4;
                // Measured halfway between mean and maximum. If the peak lies below that level the
                // extent is empty, the width stays 0 and the later comparison of stroke widths is
                // skipped.
                const TKeyExtent stroke =
                    KeyExtentAround(m_pSpare, stemBand.n, peak, (stemBand.nMax + stemBand.nMean) / 2);
                upperStrokeWidth = stroke.Width();
                // For a band of 24 columns a stem is 3 to 12 wide; thinner is a speck or line
                // edge, wider is a blob.
                if (stroke.Width() * 8 >= bandWidth && stroke.Width() * 2 <= bandWidth)
                    stemPoints = 6;
            }
            if (m_pSpare[peak] < H / 16)
                stemPoints = stemPoints >= 4 ? stemPoints - 2 : stemPoints;
            points += stemPoints;
        }
    }
    // The whole box's peak in its left quarter, a stem's width.
    const Profile whole = Columns(box.left, box.top, box.right, box.bottom, m_pColumns);
    const int peak = KeyFirstMaxFromLeft(m_pColumns, 0, whole.n);
    if (peak * 4 < width)
        points += 3;
    const TKeyExtent stroke = KeyExtentAround(m_pColumns, whole.n, peak, (whole.nMax + whole.nMean) / 2);
    // For a box 24 wide this accepts 3 to 9 columns, a tighter upper bound than in the band above
    // the box.
    if (stroke.Width() * 8 >= width && stroke.Width() * 8 <= 3 * width)
        points += 2;
    // The stem above the box and the stroke inside it should be one line, so neither may be more
    // than twice as wide as the other: a stroke of 3 accepts 2 to 6.
    if (upperStrokeWidth > 0 && 2 * upperStrokeWidth >= stroke.Width() && upperStrokeWidth <= 2 * stroke.Width())
        points += 2;
    // The bowl closes: from 5/8 of the width on the counts never rise.
    bool bCloses = true;
    // Starts one column late because each column is compared with its left neighbour: for width 24
    // the first pair is 16 against 15. A box 2 wide has no pair to compare and keeps the points.
    for (int i = 5 * width / 8 + 1; i < whole.n; ++i)
        bCloses = bCloses && m_pColumns[i] <= m_pColumns[i - 1];
    if (bCloses)
        points += 2;
    // The right half holds the bowl's side from top to bottom.
    const Profile rightHalf = Columns(box.left + width / 2, box.top, box.right, box.bottom, m_pSpare);
    if (rightHalf.n > 0 && KeyReachesEven((rightHalf.nMean + rightHalf.nMax) / 2, height))
        points += 1;
    // Rows: the bowl's inside is thin above and below the middle.
    const Profile upperRows = Rows(box.left, box.top, box.right, c, m_pRows);
    if (upperRows.n > 0) {
        const int thin = KeyThinRows(m_pRows, upperRows.n, width);
        // Between a quarter and three quarters of the rows must be thin, 5 to 15 of 20. Fewer
        // means a solid blob, more means hardly any bowl.
        if (thin * 4 >= upperRows.n && thin * 4 <= 3 * upperRows.n)
            points += 1;
    }
    const Profile lowerRows = Rows(box.left, c, box.right, box.bottom, m_pRows);
    if (lowerRows.n > 0) {
        const int thin = KeyThinRows(m_pRows, lowerRows.n, width);
        if (thin * 4 >= lowerRows.n && thin * 4 <= 3 * lowerRows.n)
            points += 1;
    }
    // The order matters: the next call refills m_pRows, and the thin rows counted below must be
    // those above the box. Of this profile only the mean is used afterwards.
    const Profile boxRows = Rows(box.left, box.top, box.right, box.bottom, m_pRows);
    const Profile aboveRows = Rows(box.left, box.top - s, box.right, box.top, m_pRows);
    if (aboveRows.n > 0) {
        if (2 * KeyThinRows(m_pRows, aboveRows.n, width) >= aboveRows.n)
            points += 1;
        if (aboveRows.nMean < boxRows.nMean)
            points += 2;
    }
    // The strokes through the middle row: the stem long, the bowl's side short.
    const TStrokeLengths lengths = MeasureStrokesThroughRow(m_runs, box, c, 3, H / 8, m_pLengths);
    const int Z = lengths.nMax;
    // The tests are nested, so each point depends on the ones before. With H of 64 the longest
    // stroke must be 16 to 48 rows; anything longer is more like a bar line than a flat's stem.
    if (Z >= s) {
        points += 1;
        if (Z <= 3 * H / 4) {
            points += 1;
            bool bRightTall = false;
            // A column in the right half of at least three quarters of the longest, 30 rows for
            // 40, would be a second long stroke, as in a sharp.
            for (int i = width / 2; i < width; ++i)
                bRightTall = bRightTall || 4 * m_pLengths[i] >= 3 * Z;
            if (!bRightTall) {
                points += 1;
                for (int i = 3 * width / 4; i < width; ++i) {
                    // One column in the last quarter that clearly exceeds the shortest length is
                    // enough for the bowl's side; the break grants the points once.
                    if (m_pLengths[i] > 2 * lengths.nMin + 1) {
                        points += 3;
                        break;
                    }
                }
            }
        }
    }
    return points;
}

int CKeySignatureReader::SharpPartPoints(const TShortRect& box, int c, int v, int w, bool bStaffStart)
{
    const TStaffKnot lines = LinesAt((box.left + box.right) / 2);
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    const int n = 2 * v;
    const int height = box.bottom - box.top;
    if (v < 2 || height < 6)
        return -1;
    // 1. Both thirds hold strokes; the middle half has no empty row.
    const Profile upperThird = Columns(box.left, box.top, box.left + n, box.top + height / 3, m_pColumns);
    const Profile lowerThird = Columns(box.left, box.bottom - height / 3, box.left + n, box.bottom, m_pColumns);
    if (upperThird.n == 0 || lowerThird.n == 0 ||
        !(upperThird.nMin < upperThird.nMean - 1 && upperThird.nMean + 1 < upperThird.nMax) ||
        !(lowerThird.nMin < lowerThird.nMean - 1 && lowerThird.nMean + 1 < lowerThird.nMax))
        return -1;
    TShortRect middle;
    SetShortRect(middle, box.left, box.top + height / 4, box.left + n, box.bottom - height / 4);
    if (Rows(middle.left, middle.top, middle.right, middle.bottom, m_pRows).n == 0 ||
        CountEmptyRows(middle, m_pRows) > 0)
        return -1;

    int points = 0;
    // 2. The upper part.
    const Profile up = Columns(box.left, box.top, box.left + n, c, m_pColumns);
    if (up.n == 0 || !(up.nMin < up.nMean - 1 && up.nMean + 1 < up.nMax))
        return -1;
    const int I = (up.nMax + up.nMean) / 2;
    // Each half is searched from its own outer side, so equal counts resolve to the outermost
    // column and the peaks stay one on each side of v.
    const int upLeft = KeyFirstMaxFromLeft(m_pColumns, 0, v);
    const int upRight = KeyFirstMaxFromRight(m_pColumns, v, n);
    const int upLeftHeight = m_pColumns[upLeft];
    const int upRightHeight = m_pColumns[upRight];
    // The left stroke is measured one count stricter than the right. A peak that does not reach
    // its level gives an empty extent, which earns nothing below.
    const TKeyExtent upLeftExtent = KeyExtentAround(m_pColumns, n, upLeft, I + 1);
    const TKeyExtent upRightExtent = KeyExtentAround(m_pColumns, n, upRight, I);
    // 3. The lower part.
    const Profile low = Columns(box.left, c, box.left + n, box.bottom, m_pSpare);
    if (low.n == 0 || !(low.nMin < low.nMean - 1 && low.nMean + 1 < low.nMax))
        return -1;
    const int K = low.nMean;
    const int lowLeft = KeyFirstMaxFromLeft(m_pSpare, 0, v);
    const int lowRight = KeyFirstMaxFromRight(m_pSpare, v, n);
    const int lowLeftHeight = m_pSpare[lowLeft];
    const int lowRightHeight = m_pSpare[lowRight];
    const TKeyExtent lowLeftExtent = KeyExtentAround(m_pSpare, n, lowLeft, K);
    const TKeyExtent lowRightExtent = KeyExtentAround(m_pSpare, n, lowRight, K);

    // Two points for a slim stroke, one for a moderate one, none for an empty extent. With v of 16
    // widths up to 6 earn two, and 7 or 8 earn one.
    const auto narrow = [&](const TKeyExtent& e) {
        return (!e.IsEmpty() && e.Width() <= v / 4 + 4 ? 1 : 0) + (!e.IsEmpty() && e.Width() <= v / 8 + 4 ? 1 : 0);
    };
    if (bStaffStart) {
        // At the staff's start the right stroke must be strictly longer in both parts; equal
        // heights earn nothing. The strokes are also expected to touch the outer columns, 0 and n
        // - 1, while the other branch wants a margin there.
        points += upRightHeight > upLeftHeight ? 5 : 0;
        points += lowRightHeight > lowLeftHeight ? 5 : 0;
        for (int left : {upLeft, lowLeft})
            points += left <= v - v / 4 ? 2 : 0;
        for (int right : {upRight, lowRight})
            points += right >= v + v / 4 ? 2 : 0;
        points += narrow(upLeftExtent) + narrow(upRightExtent) + narrow(lowLeftExtent) + narrow(lowRightExtent);
        for (const TKeyExtent* e : {&upLeftExtent, &lowLeftExtent})
            points += !e->IsEmpty() && e->first == 0 ? 2 : 0;
        for (const TKeyExtent* e : {&upRightExtent, &lowRightExtent})
            points += !e->IsEmpty() && e->last == n - 1 ? 2 : 0;
    } else {
        // With v of 16 the left peak belongs in columns 4 to 13 and the right one in 20 to 28,
        // near the middle of each half.
        const auto placed = [&](int left, int right) {
            return (left >= v / 4 && left <= v - v / 4 + 1 ? 2 : 0) +
                   (right >= v + v / 4 && right <= n - v / 4 ? 2 : 0);
        };
        // In the upper part the right stroke may be at most 2 rows shorter than the left and at
        // most twice as long: for a left of 20, from 18 to 40.
        if (!(upRightHeight + 2 < upLeftHeight) && !(2 * upLeftHeight < upRightHeight))
            points += 5;
        points += placed(upLeft, upRight);
        points += narrow(upLeftExtent);
        points += !upLeftExtent.IsEmpty() && upLeftExtent.first >= v / 8 ? 2 : 0;
        const auto rightEnds = [&](const TKeyExtent& e) {
            return narrow(e) + (!e.IsEmpty() && e.last <= n - v / 8 ? 2 : 0);
        };
        points += rightEnds(upRightExtent);
        // The lower part leans the other way, as a sharp's left stroke hangs lower: for a left of
        // 20 the right may be 10 to 20.
        if (lowLeftHeight >= lowRightHeight && 2 * lowRightHeight >= lowLeftHeight)
            points += 5;
        points += placed(lowLeft, lowRight);
        points += narrow(lowLeftExtent);
        points += !lowLeftExtent.IsEmpty() && lowLeftExtent.first >= v / 8 ? 2 : 0;
        points += rightEnds(lowRightExtent);
    }
    // 4. The band between the strokes: the crossbars.
    const int from = std::max(upLeft, lowLeft);
    const int to = std::min(upRight, lowRight);
    if (to > from) {
        const Profile band = Columns(box.left + from, c - w / 4, box.left + to + 1, c + w / 4 + 1, m_pColumns);
        if (band.n > 0) {
            if (band.nMin + band.nMax / 8 < band.nMax)
                points += 2;
            int below = 0;
            for (int i = 0; i < band.n; ++i)
                below += m_pColumns[i] < band.nMean ? 1 : 0;
            if (2 * below >= band.n)
                points += 2;
            // Columns count from the band's start. With w of 12 and H of 64 the centres are 4 and
            // 20, each tried with its two neighbours and worth its points once; a centre beyond
            // the band earns nothing.
            for (int centre : {w - H / 8, w + H / 8}) {
                for (int i = std::max(0, centre - 1); i <= std::min(band.n - 1, centre + 1); ++i) {
                    if (m_pColumns[i] > band.nMean) {
                        points += 2;
                        break;
                    }
                }
            }
        }
    }
    return points;
}

// Adds up to 8 points for the long strokes to those of the shared part, so at most 50. A failed
// shared part becomes 0.
int CKeySignatureReader::ScoreSharp(const TShortRect& box, int c, int v, int w)
{
    int points = SharpPartPoints(box, c, v, w, false);
    if (points < 0)
        return 0;
    const TStaffKnot lines = LinesAt((box.left + box.right) / 2);
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    // 5. The two long strokes through the middle row.
    TShortRect columns = box;
    // Cut to the same 2 * v columns the shared part used, so that the lengths match the n indexed
    // below.
    columns.right = static_cast<int16_t>(box.left + 2 * v);
    const TStrokeLengths lengths = MeasureStrokesThroughRow(m_runs, columns, c, 4, H / 8, m_pLengths);
    const int Z = lengths.nMax;
    const int n = 2 * v;
    if (Z >= H / 4) {
        // With H of 64 strokes of 16 to 56 rows are examined further; longer ones suggest a line
        // that crosses the staff and get a single point.
        if (Z > H / 8 + H / 4 + H / 2) {
            points += 1;
        } else {
            const int h = FindPeakStart(m_pLengths, n, Z, Z / 4);
            // The mirrored copy lets the same search run from the right, and n - 1 - index turns
            // its answer back: with n of 32, mirrored column 7 is column 24.
            for (int i = 0; i < n; ++i)
                m_pSpare[i] = m_pLengths[n - 1 - i];
            const int e = n - 1 - FindPeakStart(m_pSpare, n, Z, Z / 4);
            const int m = n / 2;
            if (h == e) {
                points += 2;
            } else if (h > m) {
                points += 3;
            } else if (e < m) {
                points += 4;
            } else {
                // Here h <= m <= e, so the strokes lie on both sides of the middle. A column
                // between them below three quarters of Z proves a gap and earns 8; with Z of 40
                // that is one under 30. Without a gap it may be one thick block, worth 5.
                bool bAll = true;
                for (int i = h; i <= e; ++i)
                    bAll = bAll && 4 * m_pLengths[i] >= 3 * Z;
                points += bAll ? 5 : 8;
            }
        }
    }
    return points;
}

// Builds its own box from top, width and height; of the given box only the left edge and the
// middle, for the staff lines, are used. The result is written to out only when the confidence is
// above 0, so otherwise the caller's rectangle stays as it was.
int CKeySignatureReader::ScoreSharpAtStaffStart(const TShortRect& box, TShortRect& out, int top, int width,
                                                int centreY, int height)
{
    const TStaffKnot lines = LinesAt((box.left + box.right) / 2);
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    // Halving rounds an odd width down: 15 gives v of 7 and 14 columns. Widths below 4 end at v of
    // 1, which the shared part refuses.
    const int v = std::max(1, width / 2);
    TShortRect sharp;
    SetShortRect(sharp, box.left, top, box.left + 2 * v, top + height);
    const int points = SharpPartPoints(sharp, centreY, v, H / 5, true);
    const int nConfidence = points < 0 ? 0 : AccidentalConfidence(points, 28, 24);
    if (nConfidence > 0)
        out = sharp;
    return nConfidence;
}

// Returns the x just past the column where the second stroke was recognised, for the caller to go
// on searching from, or -1 when no pair is found.
int CKeySignatureReader::FindStrokePairNear(const TShortRect& box, int y, int H, bool bSharp)
{
    // Where an accidental centred at y has its strokes: a sharp's two run
    // about a spacing and a half up and down; a flat's stem from two
    // spacings above to half a spacing below, its bowl's side around y.
    const int s = H / 4;
    const int top = bSharp ? y - 2 * s : y - 3 * s;
    const int bottom = bSharp ? y + 2 * s : y + s;
    const Profile p = Columns(box.left, top, box.right, bottom, m_pColumns);
    if (p.n == 0)
        return -1;
    const TStrokeLengths lengths = MeasureStrokesThroughRow(m_runs, box, y, 3, H / 8, m_pLengths);
    // The first stroke: the first column long enough to reach past a space.
    const int nMinimum = bSharp ? 3 * s / 2 : s;
    int first = -1;
    for (int i = 0; i < p.n && first < 0; ++i) {
        if (m_pLengths[i] >= nMinimum && m_pLengths[i] <= 4 * s)
            first = i;
    }
    if (first < 0 || lengths.nMax == 0)
        return -1;
    // The second: a stroke of a similar (sharp) or shorter (flat) length
    // past a gap, within a spacing.
    int i = first;
    // Steps over the rest of the first stroke, whose next column would otherwise match as the
    // second.
    while (i < p.n && m_pLengths[i] >= nMinimum)
        ++i;
    for (; i < std::min(p.n, first + s + 2); ++i) {
        const int a = m_pLengths[first];
        const int b = m_pLengths[i];
        // A sharp's strokes may differ by a quarter: 24 matches 32. With a spacing under 3, s / 3
        // is 0, and the b > 0 below keeps a blank column from passing as a flat's bowl.
        const bool bMatch = bSharp ? 4 * std::min(a, b) >= 3 * std::max(a, b) : b >= s / 3 && b <= a;
        if (bMatch && b > 0)
            return box.left + i + 1;
    }
    return -1;
}

// Returns how many accidentals the reading has from the found one to its end, the found one
// included, or 0 when they are not confirmed. The reading carries its count in the low byte and
// its kind in a flag. The strokes must be ordered by x, as the search stops at the first one not
// left of the box.
int CKeySignatureReader::ContinueKeySignature(int nClef, int nReading, const TShortRect& box,
                                              const TKeyStroke* pStrokes, int nStrokes)
{
    const bool bSharps = (nReading & KEY_READ_SHARPS) != 0;
    const int n = nReading & 0xFF;
    const int* pPattern = bSharps ? KeySharpPattern(nClef) : KeyFlatPattern(nClef);
    if (pPattern == nullptr || n <= 0)
        return 0;
    // 1. The accidental's strokes, the first at or after the box: a sharp's
    // two of one size whose ends agree, a flat's stem as long as a flat's.
    int i0 = 0;
    while (i0 < nStrokes && pStrokes[i0].x < box.left)
        ++i0;
    if (i0 >= nStrokes || (bSharps && i0 + 1 >= nStrokes))
        return 0;
    const TKeyStroke& a = pStrokes[i0];
    // For a flat b is a itself, so the length and distance tests below hold for both kinds without
    // a separate case.
    const TKeyStroke& b = bSharps ? pStrokes[i0 + 1] : a;
    const TStaffKnot lines = LinesAt((a.x + b.x) / 2);
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    const int s = std::max(1, H / 4);
    const int la = a.bottom - a.top;
    const int lb = b.bottom - b.top;
    if (la < s || la > 4 * s || lb < s || lb > 4 * s || b.x - a.x > 2 * s)
        return 0;
    if (bSharps && (4 * std::min(la, lb) < 3 * std::max(la, lb) || std::abs(a.top - b.top) > s ||
                    std::abs(a.bottom - b.bottom) > s))
        return 0;
    // 2. The middle snapped to a staff position between 126 and 138: a
    // sharp's between its strokes' ends, a flat's bowl half a spacing above
    // its stem's foot.
    const int middle = bSharps ? (std::min(a.top, b.top) + std::max(a.bottom, b.bottom)) / 2 : a.bottom - s / 2;
    int snapped = -1;
    int nBest = 0;
    for (int p = 126; p <= 138; ++p) {
        const int d = std::abs(PositionY(lines, p) - middle);
        if (snapped < 0 || d < nBest) {
            snapped = p;
            nBest = d;
        }
    }
    if (nBest > H / 8)
        return 0;
    // 3. Its place in the pattern, within the reading's count.
    int index = -1;
    // The count can be as high as 255, so KEY_READING_MAX bounds the index into the pattern.
    for (int i = 0; i < std::min(n, KEY_READING_MAX) && index < 0; ++i) {
        if (pPattern[i] == snapped)
            index = i;
    }
    if (index < 0)
        return 0;
    // 4. The accidentals that follow, each right of the last.
    int k = 1;
    int right = std::max(a.x, b.x) + 1;
    for (int i = index + 1; i < std::min(n, KEY_READING_MAX); ++i) {
        // The staff lines taken at the found accidental serve for all that follow.
        const int y = PositionY(lines, pPattern[i]);
        TShortRect search;
        SetShortRect(search, right, y - H / 2, right + H / 2, y + H / 2);
        search.left = static_cast<int16_t>(std::max(0, search.left - 1));
        search.right = static_cast<int16_t>(std::min(m_runs.GetWidth(), search.right + 1));
        if (search.left >= search.right)
            break;
        const int found = FindStrokePairNear(search, y, H, bSharps);
        // The first miss ends the search, so k counts an unbroken chain from the found accidental.
        if (found < 0)
            break;
        ++k;
        right = found;
    }
    // 5. Confirmed often enough for the accidentals still to come.
    const int rest = n - index;
    // More than half of the remaining accidentals must have been found. With n of 5 and index 1
    // the rest is 4: k of 3 confirms and returns 4, k of 2 returns 0. The last accidental of a
    // reading needs no follower, since 1 < 2.
    return rest < 2 * k ? rest : 0;
}

} // namespace tv
