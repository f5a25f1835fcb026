// Reading a staff-start key signature: the patterns, the walk along them
// and the finders of single flats and sharps.

#include "Recognition/KeySignatureReader.h"

#include "Recognition/ChordAccidentals.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"
#include "Recognition/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The staff work buffers the reader profiles into.
constexpr int KEY_READER_COLUMN_BUFFER = 4;
constexpr int KEY_READER_ROW_BUFFER = 5;
constexpr int KEY_READER_LENGTH_BUFFER = 6;
constexpr int KEY_READER_SPARE_BUFFER = 7;

// By clef code 1 .. 8; codes 6 and the others have none.
constexpr int KEY_READER_SHARPS[5][KEY_READING_MAX] = {{136, 133, 137, 134, 131, 135, 132},
                                                       {134, 131, 135, 132, 129, 133, 130},
                                                       {133, 130, 134, 131, 135, 132, 136},
                                                       {135, 132, 136, 133, 137, 134, 131},
                                                       {130, 134, 131, 135, 132, 136, 133}};
constexpr int KEY_READER_FLATS[5][KEY_READING_MAX] = {{132, 135, 131, 134, 130, 133, 136},
                                                      {130, 133, 129, 132, 128, 131, 134},
                                                      {129, 132, 128, 131, 134, 137, 133},
                                                      {131, 134, 130, 133, 129, 132, 128},
                                                      {133, 136, 132, 135, 131, 134, 130}};

// The table row of a clef code, -1 for none.
int KeyReaderRow(int nClef)
{
    switch (nClef) {
    case 1:
    case 7:
        return 0;
    case 2:
    case 8:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return -1;
    }
}

} // namespace

const int* KeySharpPattern(int nClef)
{
    const int row = KeyReaderRow(nClef);
    return row < 0 ? nullptr : KEY_READER_SHARPS[row];
}

const int* KeyFlatPattern(int nClef)
{
    const int row = KeyReaderRow(nClef);
    return row < 0 ? nullptr : KEY_READER_FLATS[row];
}

int CountEmptyRows(const TShortRect& box, const int16_t* pCounts)
{
    int n = 0;
    for (int i = 0; i < box.bottom - box.top; ++i)
        n += pCounts[i] == 0 ? 1 : 0;
    return n;
}

int FindPeakStart(const int16_t* pCounts, int n, int peak, int margin)
{
    int riseEnd = -1;
    bool bRisen = false;
    for (int i = 0; i < n; ++i) {
        if (pCounts[i] == peak)
            return i;
        if (pCounts[i] >= peak - margin) {
            bRisen = true;
            riseEnd = i;
        } else if (bRisen) {
            return riseEnd;
        }
    }
    return -1;
}

int ProfileMinimum(const int16_t* pCounts, int from, int to)
{
    int m = pCounts[from];
    for (int i = from + 1; i < to; ++i)
        m = std::min<int>(m, pCounts[i]);
    return m;
}

int ChooseKeyReading(int nSharps, int sharpLeft, int nFlats, int flatLeft, int nUnit)
{
    if (nSharps == 0 && nFlats == 0)
        return 0;
    const bool bSharps = nFlats == 0 || (nSharps > 0 && sharpLeft < flatLeft + nUnit);
    return bSharps ? (nSharps | KEY_READ_SHARPS) : (nFlats | KEY_READ_FLATS);
}

int AccidentalConfidence(int nPoints, int nFloor, int nSpan)
{
    if (nPoints <= nFloor)
        return 0;
    return std::min(1000, (nPoints - nFloor) * 1000 / nSpan);
}

CKeySignatureReader::CKeySignatureReader(const CRunLengthImage& runs, int nUnit, const TStaffRecord& staff,
                                         const TStaveParams& params)
    : m_runs(runs),
      m_nUnit(nUnit),
      m_staff(staff),
      m_params(params),
      m_pColumns(params.GetWorkBuffer(KEY_READER_COLUMN_BUFFER)),
      m_pRows(params.GetWorkBuffer(KEY_READER_ROW_BUFFER)),
      m_pLengths(params.GetWorkBuffer(KEY_READER_LENGTH_BUFFER)),
      m_pSpare(params.GetWorkBuffer(KEY_READER_SPARE_BUFFER))
{
}

TStaffKnot CKeySignatureReader::LinesAt(int x) const
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, &m_staff);
    return lines;
}

int CKeySignatureReader::StaffHeightAt(const TStaffKnot& lines) const
{
    return StaffLineY(lines, 4) - StaffLineY(lines, 0);
}

int CKeySignatureReader::PositionY(const TStaffKnot& lines, int position)
{
    const int H = StaffLineY(lines, 4) - StaffLineY(lines, 0);
    if (position < 128)
        return PositionY(lines, position + 8) + H;
    if (position > 136)
        return PositionY(lines, position - 8) - H;
    return (StaffLineY(lines, (137 - position) / 2) + StaffLineY(lines, (136 - position) / 2)) >> 1;
}

int CKeySignatureReader::PositionY(int x, int position) const
{
    return PositionY(LinesAt(x), position);
}

CKeySignatureReader::Profile CKeySignatureReader::Line(bool bColumns, int left, int top, int right, int bottom,
                                                       int16_t* pOut) const
{
    Profile profile;
    TShortRect rect;
    SetShortRect(rect, left, top, right, bottom);
    if (bColumns)
        m_runs.GetColumnProfile(rect, profile.nMin, profile.nMax, profile.nMean, pOut, m_runs.m_pColumnData);
    else
        m_runs.GetRowProfile(rect, profile.nMin, profile.nMax, profile.nMean, pOut, m_runs.m_pRowData);
    if (left >= 0 && top >= 0 && right <= m_runs.GetWidth() && bottom <= m_runs.GetHeight() && left < right &&
        top < bottom)
        profile.n = bColumns ? right - left : bottom - top;
    return profile;
}

bool CKeySignatureReader::IsCancelled(const TShortRect& box) const
{
    return m_regionTest && m_regionTest(box, m_staff);
}

int CKeySignatureReader::ReadKeySignature(bool bFirst, int nClef, TKeyReading& record)
{
    const int* pSharps = KeySharpPattern(nClef);
    const int* pFlats = KeyFlatPattern(nClef);
    if (pSharps == nullptr || pFlats == nullptr)
        return 0;
    const int x = record.boxes[0].right;
    const int sharpX = bFirst && nClef == 1 ? x - m_nUnit : x;
    const bool bFlatFurther = bFirst && (nClef == 1 || nClef == 7 || nClef == 4 || nClef == 5);
    const int flatX = bFlatFurther ? x + m_nUnit : x;
    TKeyReading sharps;
    sharps.kind = KEY_ACCIDENTAL_SHARP;
    TKeyReading flats;
    flats.kind = KEY_ACCIDENTAL_FLAT;
    const int nSharps = ReadAccidentalRow(sharps, pSharps, nClef, sharpX, bFirst);
    const int nFlats = ReadAccidentalRow(flats, pFlats, nClef, flatX, bFirst);
    const int result = ChooseKeyReading(nSharps, sharps.boxes[0].left, nFlats, flats.boxes[0].left, m_nUnit);
    if (result != 0)
        record = (result & KEY_READ_SHARPS) != 0 ? sharps : flats;
    return result;
}

namespace {

// The position an octave from an accidental's that the reader tries when it
// finds none there (every outer position of a C clef's pattern, and the
// last flat of the others), 0 for none.
int KeyOctavePosition(int position, int nClef, bool bLastFlat)
{
    if ((nClef < 3 || nClef > 5) && !bLastFlat)
        return 0;
    if (position > 133)
        return position - 7;
    return position <= 130 ? position + 7 : 0;
}

} // namespace

int CKeySignatureReader::FindWithOctave(int nKind, TShortRect& box, int position, int nClef, bool bLastFlat)
{
    const TShortRect original = box;
    const int nFound = FindAccidentalAt(nKind, box, position);
    const int other = KeyOctavePosition(position, nClef, bLastFlat);
    if (nFound > 0 || other == 0)
        return nFound;
    box = original;
    return FindAccidentalAt(nKind, box, other);
}

int CKeySignatureReader::ReadAccidentalRow(TKeyReading& reading, const int* pPattern, int nClef, int x, bool bFirst)
{
    const TStaffKnot lines = LinesAt(x);
    const int H = StaffHeightAt(lines);
    const int s = (H + 2) / 4;
    const int h = (H + 4) / 8;
    const int limit = m_runs.GetWidth() - m_nUnit;
    const int top = StaffLineY(lines, 0) - H / 2;
    const int bottom = StaffLineY(lines, 4) + H / 2;
    const auto probeBox = [&](int left, int reach) {
        TShortRect box;
        SetShortRect(box, left, top, std::min(left + reach, limit), bottom);
        return box;
    };

    TShortRect probe = probeBox(x, bFirst ? H : (H + 1) / 2 + s);
    if (FindWithOctave(reading.kind, probe, pPattern[0], nClef, false) == 0)
        return 0;
    if (bFirst && IsCancelled(probe))
        return 0;
    int n = 0;
    for (int i = 0; i < KEY_READING_MAX; ++i) {
        const int start = i == 0 ? probe.left - m_nUnit : reading.boxes[i - 1].right;
        TShortRect box = probeBox(start, s + h);
        // The seventh flat of the treble and bass patterns stands an octave
        // above where engravers put it (F4 in the treble, F2 in the bass):
        // it gets the octave's try too.
        const bool bLastFlat = reading.kind == KEY_ACCIDENTAL_FLAT && i == KEY_READING_MAX - 1;
        if (box.left >= box.right || FindWithOctave(reading.kind, box, pPattern[i], nClef, bLastFlat) == 0)
            break;
        if (bFirst && i > 0 && box.left > reading.boxes[i - 1].left + H / 4 && IsCancelled(box))
            return 0;
        reading.boxes[i] = box;
        n = i + 1;
    }
    return n;
}

int CKeySignatureReader::FindAccidentalAt(int nKind, TShortRect& box, int position)
{
    if (nKind == KEY_ACCIDENTAL_FLAT)
        return FindFlatAt(box, position);
    if (nKind == KEY_ACCIDENTAL_SHARP)
        return FindSharpAt(box, position);
    return 0;
}

int CKeySignatureReader::LineInk(int left, int right, const TStaffKnot& lines) const
{
    const int H = StaffHeightAt(lines);
    const int from = std::max(0, left - H);
    const int to = std::min(m_runs.GetWidth(), right + H);
    int ink = 0;
    for (int j = 0; j < 5; ++j) {
        const int y = StaffLineY(lines, j);
        int thinnest = -1;
        for (int x = from; x < to; ++x) {
            int start = y;
            int end = 0;
            if (m_runs.GetColumnRunAt(x, start, end) == RUN_BLACK && (thinnest < 0 || end - start < thinnest))
                thinnest = end - start;
        }
        ink += std::max(0, thinnest);
    }
    return ink;
}

int CKeySignatureReader::FindFlatAt(TShortRect& box, int position)
{
    const int x = (box.left + box.right) / 2;
    const TStaffKnot lines = LinesAt(x);
    const int H = StaffHeightAt(lines);
    const int s = H / 4;
    const int m = H / 8;
    const int c = PositionY(lines, position);
    const int staffTop = StaffLineY(lines, 0);
    const int staffBottom = StaffLineY(lines, 4) + 1;
    int left = box.left - m_nUnit;
    int right = box.right;
    if (H < 8 || left < 0 || right <= left)
        return 0;

    // 1. A stroke across the whole staff (a barline) ends the search room.
    Profile p = Columns(left, staffTop, right, staffBottom, m_pColumns);
    if (p.n == 0)
        return 0;
    if (p.nMax > H - 3) {
        const int stroke = FindPeakStart(m_pColumns, p.n, p.nMax, 4);
        right = std::min(right, left + stroke - 2);
        if (right <= left)
            return 0;
    }
    // 2. The stem: left of the band's peak while the counts stay high.
    p = Columns(left, c - s, right, c + s, m_pColumns);
    if (p.n == 0 || p.nMax == 0)
        return 0;
    int stem = FindPeakStart(m_pColumns, p.n, p.nMax, m);
    while (stem > 0 && m_pColumns[stem - 1] >= p.nMean)
        --stem;
    const int stemX = left + stem - 1;
    left = stemX + 1;
    right = std::min(right, stemX + H / 2 + m);
    if (right - left < 3)
        return 0;
    // 3. The bowl: its band's profile ends where the counts fall away.
    p = Columns(left, c - m, right, c + m, m_pColumns);
    if (p.n == 0 || !(p.nMin + 1 < p.nMean && p.nMean < p.nMax - 1))
        return 0;
    int bowlEnd = -1;
    for (int i = m + 1; i < p.n; ++i) {
        if (m_pColumns[i] <= (p.nMin + 2 * p.nMean) / 3) {
            bowlEnd = i;
            break;
        }
    }
    if (bowlEnd < 0)
        bowlEnd = p.n;
    if (bowlEnd < H / 16 || bowlEnd > m + H / 4)
        return 0;
    right = left + bowlEnd;
    // 4. Ink enough around the position, and no stroke running on below or
    // above (a stem of a note, a barline).
    p = Columns(left, c - s, right, c + s, m_pColumns);
    if (p.nMax <= s)
        return 0;
    const int half = std::max(1, (right - left) / 2);
    const auto strokeRefuses = [&](int top, int bottom) {
        if (bottom - top < H / 4)
            return false;
        const Profile q = Columns(left, top, left + half, bottom, m_pSpare);
        return q.n > 0 && q.nMax * 4 >= 3 * (bottom - top);
    };
    if (strokeRefuses(c + s, staffBottom) || strokeRefuses(staffTop, c - H / 2))
        return 0;
    // A flat's stem stands alone above its bowl: ink right of the stem a
    // space above the position is the head of a stem-down note.
    const Profile above = Columns(left + half, c - 2 * s, right, c - s, m_pSpare);
    if (above.n > 0 && 2 * above.nMean > s)
        return 0;
    // 5. The flat's shape scored.
    TShortRect flat;
    SetShortRect(flat, left, c - s, right, c + s);
    const int nConfidence = AccidentalConfidence(ScoreFlat(flat, c), 18, 9);
    if (nConfidence > 0)
        SetShortRect(box, left, c - 2 * s - m, right, c + s);
    return nConfidence;
}

int CKeySignatureReader::FindSharpAt(TShortRect& box, int position)
{
    const int x = (box.left + box.right) / 2;
    const TStaffKnot lines = LinesAt(x);
    const int H = StaffHeightAt(lines);
    const int w = H / 5;
    const int c = PositionY(lines, position);
    const int staffTop = StaffLineY(lines, 0);
    const int staffBottom = StaffLineY(lines, 4) + 1;
    int left = box.left;
    int right = box.right;
    if (H < 8 || left < 0 || right - left < 3)
        return 0;

    // 1. Cut at the first empty column after ink, or before a stroke
    // across the staff. The rows reach over the sharp's own where it
    // stands beyond an outer line.
    const int rowsTop = std::min(staffTop, c - 3 * H / 8);
    const int rowsBottom = std::max(staffBottom, c + 3 * H / 8);
    Profile p = Columns(left, rowsTop, right, rowsBottom, m_pColumns);
    if (p.n == 0)
        return 0;
    // The staff's lines cross every column: a column is empty when it
    // holds no more than the lines' own ink.
    const int empty = LineInk(left, right, lines) + 1;
    const auto isEmpty = [&](int i) { return m_pColumns[i] <= empty; };
    const Profile before = Columns(left - 1, rowsTop, left, rowsBottom, m_pSpare);
    // A sliver of the accidental before (the box starts at its right edge
    // as found) stays out: from inside ink that began left of the box, the
    // box starts at the next empty column within an eighth of the staff,
    // or, where the accidentals touch, where the counts stop falling.
    int lead = 0;
    if (before.n > 0 && before.nMax > empty) {
        const int reach = std::min(p.n, H / 8 + 1);
        while (lead < reach && !isEmpty(lead))
            ++lead;
        if (lead == reach) {
            lead = 0;
            while (lead + 1 < reach && m_pColumns[lead + 1] <= m_pColumns[lead])
                ++lead;
        }
    }
    // Ink means a run of three columns: the thin tips of a sharp's bars
    // add little to the lines' ink. A run narrower than half a sharp is
    // no sharp either: on a scanned page the lines thicken here and there.
    const int nInkRun = std::max(3, w / 2);
    // Nor is ink that misses the band around the position: a clef's tail
    // beside it on a scanned page.
    const Profile band = Columns(left, c - w, right, c + w, m_pSpare);
    const auto reachesBand = [&](int from, int to) {
        return std::any_of(m_pSpare + from, m_pSpare + std::min(to, band.n),
                           [&](int16_t v) { return v > band.nMin + 2; });
    };
    int cut = -1;
    for (int i = lead, run = 0; i < p.n; ++i) {
        if (!isEmpty(i)) {
            ++run;
        } else if (run >= nInkRun && reachesBand(i - run, i)) {
            cut = i;
            break;
        } else {
            run = 0;
        }
    }
    // The empty column's own side of the cut: cutting two columns further
    // in would take the right stroke's edge off.
    if (cut >= 0)
        right = left + cut;
    else if (p.nMax > H - 3)
        right = left + FindPeakStart(m_pColumns, p.n, p.nMax, 4) - 2;
    left += lead;
    if (right - left < 3)
        return 0;
    // 2. The band around the position must hold strokes.
    p = Columns(left, c - w, right, c + w, m_pColumns);
    if (p.n == 0 || !(p.nMin < p.nMean - 2 && p.nMean + 2 < p.nMax))
        return 0;
    const int firstStroke = FindPeakStart(m_pColumns, p.n, p.nMax, 7);
    int edge = firstStroke;
    while (edge > 0 && m_pColumns[edge - 1] >= p.nMean)
        --edge;
    // 3. The right edge above and below the position, within the widest
    // span a sharp may have: engraved sharps of a key signature touch, so
    // no empty column need end the box before the next one.
    const bool bSpace = position % 2 != 0;
    int rightEdges[2] = {};
    const int bands[2][2] = {{c - H / 4, c}, {c, c + H / 4}};
    for (int b = 0; b < 2; ++b) {
        const Profile q = Columns(left, bands[b][0], right, bands[b][1], m_pColumns);
        if (q.n == 0 || !(q.nMin < q.nMean - 1 || q.nMean + 1 < q.nMax))
            return 0;
        const int last = std::min(q.n - 1, edge + 2 * w);
        const int rightMin = ProfileMinimum(m_pColumns, std::min(firstStroke + 1, last), last + 1);
        const int level = bSpace ? (q.nMean + 3 * rightMin) / 4 : (q.nMean + rightMin) / 2;
        // A column holding the band's mean ink is the sharp's bar: where
        // nothing right of the strokes falls below it, the bars reach the
        // window's end.
        int e = last;
        while (e > firstStroke && m_pColumns[e] <= level && m_pColumns[e] < q.nMean)
            --e;
        rightEdges[b] = e;
    }
    // The nearer edge, unless it leaves too narrow a sharp: one band may
    // end early where the strokes' ends are staggered.
    const int lower = std::min(rightEdges[0], rightEdges[1]);
    const int upper = std::max(rightEdges[0], rightEdges[1]);
    const bool bNearerFits = upper - lower < 3 || (lower - edge + 1) * 16 >= 7 * w;
    const int span = (bNearerFits && upper - lower >= 3 ? lower : upper) - edge + 1;
    if (span * 16 < 7 * w || span > 2 * w || left + edge + span / 2 <= box.left)
        return 0;
    left += edge;
    right = left + span;
    // 5. No stroke filling the staff below or above the sharp. The sharp's
    // own strokes reach 3H / 8 from its middle, so the bands start two
    // stroke bands out (from c + w they would refuse every sharp within
    // a spacing of the outer lines).
    const auto strokeRefuses = [&](int top, int bottom) {
        if (bottom - top < H / 8)
            return false;
        const Profile q = Columns(left, top, right, bottom, m_pSpare);
        return q.n > 0 && q.nMax * 4 >= 3 * (bottom - top);
    };
    if (strokeRefuses(c + 2 * w, staffBottom) || strokeRefuses(staffTop, c - 2 * w))
        return 0;
    // 6. Two strokes in the band; the right one's edge may lie a little
    // past the span as measured.
    p = Columns(left, c - w, std::min<int>(box.right, right + 3), c + w, m_pColumns);
    int peaks = 0;
    bool bHigh = false;
    const int level = (p.nMax + p.nMean) / 2;
    for (int i = 0; i < p.n; ++i) {
        if (m_pColumns[i] >= level && !bHigh)
            ++peaks;
        bHigh = m_pColumns[i] >= level;
    }
    if (peaks < 2 || (right - left) * 4 < 2 * w)
        return 0;
    // 7. The sharp's shape scored.
    const int v = std::max(1, span / 2);
    const int top = c - 3 * H / 8;
    const int bottom = c + 3 * H / 8;
    TShortRect sharp;
    SetShortRect(sharp, left, top, left + 2 * v, bottom);
    const int nConfidence = AccidentalConfidence(ScoreSharp(sharp, c, v, w), 33, 27);
    if (nConfidence > 0)
        box = sharp;
    return nConfidence;
}

int CKeySignatureReader::ReadMeasureStartSigns(int nClef, int nKey, TShortRect& box, const TShortBoxList& objects,
                                               TShortRect* pNaturals)
{
    const int nCount = nKey > 0 ? std::min(nKey & 0xFF, KEY_READING_MAX) : 0;
    const int* pPattern = (nKey & KEY_READ_FLATS) != 0 ? KeyFlatPattern(nClef) : KeySharpPattern(nClef);
    if (nCount == 0 || pPattern == nullptr)
        return 0;
    const TStaffKnot lines = LinesAt(box.left);
    const int top = StaffLineY(lines, 0);
    const int bottom = StaffLineY(lines, 4);
    const int H = bottom - top;
    const int s = H / 4;
    if (H < 8)
        return 0;
    // The first object on the staff at or right of the box, within a staff
    // height of it, tall enough for a sign.
    int start = -1;
    for (int i = 4; i < objects.End() && start < 0; i += 4) {
        const int16_t* pEntry = objects.EntryAt(i);
        const bool bMiddle = pEntry[3] >= top - s && pEntry[3] <= bottom + s;
        if (pEntry[0] < box.left || !bMiddle)
            continue;
        if (pEntry[0] - box.left > H)
            break;
        if (pEntry[2] >= 2 * s && pEntry[1] <= 2 * s)
            start = pEntry[0];
    }
    if (start < 0)
        return 0;
    // From there the naturals, in the key's order, where its accidentals
    // stood (those the new key keeps have none): a natural's left stroke is
    // the first column through its row with a run of one and a half
    // spacings, and its strokes a natural's.
    CChordAccidentalFinder naturals(m_runs, m_staff, m_params);
    const int width = (3 * s + 2) / 4;
    const auto naturalAt = [&](int from, int reach, int y) {
        for (int x = from; x < from + reach; ++x) {
            int runTop = y;
            int runEnd = 0;
            if (m_runs.GetColumnRunAt(x, runTop, runEnd) != RUN_BLACK || 2 * (runEnd - runTop) < 3 * s)
                continue;
            TShortRect sign{};
            SetShortRect(sign, x, top, x + width, bottom);
            return naturals.ScoreNaturalShape(sign, y) > 0 ? x : -1;
        }
        return -1;
    };
    // A natural stands where its accidental did, in the octave the key
    // reader also tries for it.
    const bool bFlats = (nKey & KEY_READ_FLATS) != 0;
    const auto naturalFor = [&](int from, int reach, int k) {
        const int x = naturalAt(from, reach, PositionY(lines, pPattern[k]));
        const int other = KeyOctavePosition(pPattern[k], nClef, bFlats && k == KEY_READING_MAX - 1);
        return x >= 0 || other == 0 ? x : naturalAt(from, reach, PositionY(lines, other));
    };
    int n = 0;
    int left = start;
    for (int j = 0; j < nCount;) {
        int stroke = -1;
        int k = j;
        for (; k < nCount && stroke < 0; ++k)
            stroke = naturalFor(start, n == 0 ? s : 2 * s, k);
        if (stroke < 0)
            break;
        if (n == 0)
            left = stroke;
        start = stroke + width;
        if (pNaturals != nullptr)
            SetShortRect(pNaturals[n], stroke, top, start, bottom);
        j = k;
        ++n;
    }
    if (n > 0) {
        box.left = static_cast<int16_t>(left);
        box.right = static_cast<int16_t>(start);
    }
    return n;
}

bool AcceptMeasureStartKey(int K, int& n, int P, const std::function<int()>& reread)
{
    const auto kind = [](int v) { return v > 0 ? v & (KEY_READ_SHARPS | KEY_READ_FLATS) : 0; };
    const auto count = [](int v) { return v > 0 ? v & 0xFF : 0; };
    if (K == 0 && n == 0)
        return false;
    if (n == 0) {
        const bool bKind = kind(K) == kind(P) || kind(P) == 0;
        if (bKind && count(K) < count(P))
            n = reread();
        if (n == 0)
            return bKind && count(K) > count(P);
    }
    return kind(K) != kind(P) ? n == count(P) : n <= count(P);
}

} // namespace tv
