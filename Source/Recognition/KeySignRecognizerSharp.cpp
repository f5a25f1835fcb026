// The sharp key-signature recognisers: treble, bass and the C clefs.

#include "Recognition/KeySignRecognizer.h"

#include "Recognition/LocStaveData.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <initializer_list>

namespace tv {

namespace {

struct TKeySignProbeRow {
    int position;
    int threshold;
    bool needBlack;
};

// shift moves the probes but not pattern.position, which stays p, so one probe list can serve
// several sharps.
void FillKeySignPattern(TColumnPattern& pattern, int p, std::initializer_list<TKeySignProbeRow> probes,
                        int shift = 0)
{
    pattern = TColumnPattern{};
    pattern.position = p;
    for (const TKeySignProbeRow& row : probes)
        pattern.Add(row.position + shift, row.threshold, row.needBlack);
}

constexpr bool KEY_BLACK = true;
constexpr bool KEY_WHITE = false;

// Positions count half spaces down from the top line at 0: the first treble sharp is on that line,
// the second in the space at 3, the third just above the staff at -1.
constexpr int TREBLE_SHARP_POSITIONS[KEY_SIGN_MAX_RECTS] = {0, 3, -1, 2, 5, 1, 4};
// The fifth to seventh follow the bass order of the naturals.
constexpr int BASS_SHARP_POSITIONS[KEY_SIGN_MAX_RECTS] = {2, 5, 1, 4, 7, 3, 6};
// The position the shared pattern of bass sharps 5 to 7 is drawn around.
constexpr int BASS_LATE_SHARP_PATTERN_CENTRE = 5;

} // namespace

// The scan shared by treble and bass, which supply patterns, positions and the pair check through
// their overrides. It finds a column for the first sharp and one for the second at a fitting
// distance, checks the strokes, confirms both rectangles and then extends the signature. Returns
// the index after the last item stored.
int SharpSignatureRecognizer::ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first)
{
    if (!BeginStaff(block))
        return first;
    TColumnPattern patterns[KEY_SIGN_MAX_RECTS];
    int P[KEY_SIGN_MAX_RECTS] = {};
    GetColumnPatterns(patterns);
    GetPositions(P);
    const int s = m_nSpacing;
    // Allowed distance between the two sharps' columns, about 0.75 to 1.5 spacings: 15 to 30 at
    // spacing 20.
    const int lo = (3 * s + 2) / 4;
    const int hi = (3 * s + 1) / 2;
    const int end = m_nRight - 9;
    int n = first;
    int start = m_nLeft + 10;
    int e = FindColumn(start, end - start, patterns[0]);
    while (e != -1) {
        const int f = RefineColumn(e, P[0]);
        // Where the scan resumes depends on how far this try gets: two columns on when no fitting
        // second sharp is found, past the second sharp's column after a refused pair, and 4 past
        // the last rectangle after a signature.
        int next = e + 2;
        int m = -1;
        if (f + 2 >= start && f + 2 < end)
            m = FindColumn(f + 2, end - (f + 2), patterns[1]);
        if (m != -1) {
            const int o = RefineColumn(m, P[1]);
            if (o - f >= lo && o - f <= hi) {
                TKeySignItem* pItem = PrepareItem(items, n, block);
                if (pItem == nullptr)
                    return n;
                next = o + 2;
                TStrokePair pair1;
                TStrokePair pair2;
                if (GetStrokeRects(f, P[0], pair1) && GetStrokeRects(o, P[1], pair2) &&
                    AreStrokesAlike(pair1.left, pair1.right) && AreStrokesAlike(pair2.left, pair2.right) &&
                    CheckPair(block, pair1, pair2)) {
                    // A refused pair can leave rectangles in the slot, but n does not move, so the
                    // slot is prepared again before its next use.
                    pItem->rects[0] = ConfirmSharp(pair1, P[0]);
                    pItem->rects[1] = ConfirmSharp(pair2, P[1]);
                    if (!IsBoxEmpty(pItem->rects[0]) && !IsBoxEmpty(pItem->rects[1])) {
                        pItem->count = 2;
                        ExtendSharps(pair1, pair2, patterns, P, *pItem);
                        const TBox& r = pItem->rects[pItem->count - 1];
                        next = r.x + r.width + 4;
                        ++n;
                    }
                }
            }
        }
        start = next;
        e = FindColumn(start, end - start, patterns[0]);
    }
    return n;
}

// Adds sharps 3 to 7 and stops at the first that is not found, is refused or stands too far off.
// item must come in with count 2: count then equals k at the start of each round, and the division
// by count - 1 relies on it.
void SharpSignatureRecognizer::ExtendSharps(const TStrokePair& pair1, const TStrokePair& pair2,
                                            const TColumnPattern* pPatterns, const int* pPositions,
                                            TKeySignItem& item)
{
    int x0 = pair2.right.x + pair2.right.width + 2;
    // The width of the first two sharps together serves as the window for each later one. With
    // pair1.left at 100 and pair2.right at 138 and 3 wide, x0 is 143 and w is 40.
    const int w = pair2.right.x + pair2.right.width - pair1.left.x - 1;
    for (int k = 2; k < KEY_SIGN_MAX_RECTS; ++k) {
        const int e = FindColumn(x0, w, pPatterns[k]);
        if (e == -1)
            return;
        const int f = RefineColumn(e, pPositions[k]);
        if (f < x0 || f >= x0 + w)
            return;
        TStrokePair pair;
        if (!GetStrokeRects(f, pPositions[k], pair))
            return;
        const TBox rect = ConfirmSharp(pair, pPositions[k]);
        // a is the mean step so far. With sharps at 100 and 118 it is 18, and the next must start
        // less than 27 columns after the last: 144 is taken, 145 refused.
        const int a = (item.rects[item.count - 1].x - item.rects[0].x) / (item.count - 1);
        if (IsBoxEmpty(rect) || rect.x - item.rects[k - 1].x >= (3 * a + 1) / 2)
            return;
        item.rects[k] = rect;
        ++item.count;
        x0 = pair.right.x + pair.right.width + 2;
    }
}

// Empty because a recogniser with its own ScanStaff, such as the C-clef one, builds its patterns
// elsewhere. One that uses the shared scan has to override this and GetPositions.
void SharpSignatureRecognizer::GetColumnPatterns(TColumnPattern*)
{
}

void SharpSignatureRecognizer::GetPositions(int*)
{
}

bool SharpSignatureRecognizer::CheckPair(CLocStaveData&, const TStrokePair&, const TStrokePair&)
{
    return true;
}

void TrebleSharpSignatureRecognizer::ResetItem(TKeySignItem& item)
{
    StartKeySignItem(item, keyClefTreble, keySignSharps);
}

// Black is asked for where the sharp's strokes should run, white beyond them. A sharp on a line
// takes the two spaces beside it, such as -1 and 1 for position 0; a sharp in a space takes its
// own and both neighbours, such as 1, 3 and 5 for position 3.
void TrebleSharpSignatureRecognizer::GetColumnPatterns(TColumnPattern patterns[KEY_SIGN_MAX_RECTS])
{
    const int* P = TREBLE_SHARP_POSITIONS;
    FillKeySignPattern(patterns[0], P[0],
                       {{-3, 600, KEY_WHITE}, {-1, 750, KEY_BLACK}, {1, 750, KEY_BLACK}, {3, 900, KEY_WHITE},
                        {5, 300, KEY_WHITE}});
    FillKeySignPattern(patterns[1], P[1],
                       {{-1, 400, KEY_WHITE}, {1, 400, KEY_BLACK}, {3, 700, KEY_BLACK}, {5, 400, KEY_BLACK},
                        {7, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[2], P[2],
                       {{-3, 300, KEY_BLACK}, {-1, 600, KEY_BLACK}, {1, 500, KEY_BLACK}, {3, 500, KEY_WHITE},
                        {5, 400, KEY_WHITE}, {7, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[3], P[3],
                       {{-1, 600, KEY_WHITE}, {1, 700, KEY_BLACK}, {3, 700, KEY_BLACK}, {5, 900, KEY_WHITE},
                        {7, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[4], P[4],
                       {{-1, 300, KEY_WHITE}, {1, 600, KEY_WHITE}, {3, 450, KEY_BLACK}, {5, 600, KEY_BLACK},
                        {7, 450, KEY_BLACK}, {9, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[5], P[5],
                       {{-1, 400, KEY_BLACK}, {1, 600, KEY_BLACK}, {3, 400, KEY_BLACK}, {5, 400, KEY_WHITE},
                        {7, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[6], P[6],
                       {{-1, 400, KEY_WHITE}, {1, 900, KEY_WHITE}, {3, 500, KEY_BLACK}, {5, 500, KEY_BLACK},
                        {7, 900, KEY_WHITE}});
}

void TrebleSharpSignatureRecognizer::GetPositions(int positions[KEY_SIGN_MAX_RECTS])
{
    std::copy(TREBLE_SHARP_POSITIONS, TREBLE_SHARP_POSITIONS + KEY_SIGN_MAX_RECTS, positions);
}

bool TrebleSharpSignatureRecognizer::CheckPair(CLocStaveData&, const TStrokePair& pair1, const TStrokePair& pair2)
{
    return IsGapWhite(pair1.left, pair2.right, 7, 600, 0);
}

void BassSharpSignatureRecognizer::ResetItem(TKeySignItem& item)
{
    StartKeySignItem(item, keyClefBass, keySignSharps);
}

void BassSharpSignatureRecognizer::GetColumnPatterns(TColumnPattern patterns[KEY_SIGN_MAX_RECTS])
{
    const int* P = BASS_SHARP_POSITIONS;
    FillKeySignPattern(patterns[0], P[0],
                       {{-1, 400, KEY_WHITE}, {1, 750, KEY_BLACK}, {3, 750, KEY_BLACK}, {5, 900, KEY_WHITE},
                        {7, 400, KEY_WHITE}});
    FillKeySignPattern(patterns[1], P[1],
                       {{-1, 300, KEY_WHITE}, {1, 400, KEY_WHITE}, {3, 500, KEY_BLACK}, {5, 750, KEY_BLACK},
                        {7, 500, KEY_BLACK}, {9, 300, KEY_WHITE}});
    FillKeySignPattern(patterns[2], P[2],
                       {{-1, 300, KEY_BLACK}, {1, 700, KEY_BLACK}, {3, 400, KEY_BLACK}, {5, 400, KEY_WHITE},
                        {7, 350, KEY_WHITE}});
    FillKeySignPattern(patterns[3], P[3],
                       {{-1, 400, KEY_WHITE}, {1, 900, KEY_WHITE}, {3, 700, KEY_BLACK}, {5, 700, KEY_BLACK},
                        {7, 900, KEY_WHITE}});
    // Sharps 5 to 7 share one pattern, drawn around position 5; it is moved
    // to each sharp's own position, where it tests the same shape.
    for (int k = 4; k < KEY_SIGN_MAX_RECTS; ++k)
        FillKeySignPattern(patterns[k], P[k],
                           {{-1, 400, KEY_WHITE}, {1, 400, KEY_WHITE}, {3, 400, KEY_BLACK}, {5, 750, KEY_BLACK},
                            {7, 450, KEY_BLACK}, {9, 300, KEY_WHITE}},
                           P[k] - BASS_LATE_SHARP_PATTERN_CENTRE);
}

void BassSharpSignatureRecognizer::GetPositions(int positions[KEY_SIGN_MAX_RECTS])
{
    std::copy(BASS_SHARP_POSITIONS, BASS_SHARP_POSITIONS + KEY_SIGN_MAX_RECTS, positions);
}

// Tests each sharp between its own two strokes, where the treble check makes one test across both
// sharps.
bool BassSharpSignatureRecognizer::CheckPair(CLocStaveData&, const TStrokePair& pair1, const TStrokePair& pair2)
{
    return IsGapWhite(pair1.left, pair1.right, 7, 600, 0) && IsGapWhite(pair2.left, pair2.right, 1, 500, 2);
}

// Runs the search once for each of four position tables. m_pTable tells FindNext, RecordItem,
// CheckPair and IsCentred which table is in force, so it has to be set before they are called; it
// is cleared at the end, after which FindNext returns -1 at once.
int CClefSharpSignatureRecognizer::ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first)
{
    if (!BeginStaff(block))
        return first;
    // Every C-clef table's items carry clef 2.
    const auto prepare = [&](int i) { return PrepareItem(items, i, block, keyClefTenor, keySignSharps); };
    int n = first;
    for (int code : {keyClefTenor, keyClefAlto, keyClefNone, keyClefSoprano}) {
        GetKeyPositions(keySignSharps, code, m_table);
        m_pTable = m_table;
        TKeySignItem* pItem = prepare(n);
        if (pItem == nullptr)
            break;
        int found = FindNext(block, m_nLeft + 10, *pItem);
        while (found >= 0) {
            RecordItem(block, *pItem);
            const TBox r = pItem->rects[pItem->count - 1];
            ++n;
            pItem = prepare(n);
            if (pItem == nullptr)
                break;
            found = FindNext(block, r.x + r.width - 1, *pItem);
        }
        if (pItem == nullptr)
            break;
    }
    m_pTable = nullptr;
    return n;
}

// Finds the first two sharps as stroke pairs and returns the column after the second one's right
// stroke, or -1. Refused pairs can leave rectangles in item, so these count only when the result
// is not -1.
int CClefSharpSignatureRecognizer::FindNext(CLocStaveData& block, int x, TKeySignItem& item)
{
    if (m_pTable == nullptr)
        return -1;
    const int* P = m_pTable;
    const int s = m_nSpacing;
    TColumnPattern first;
    TColumnPattern second;
    BuildSharpPattern(first, P[0]);
    BuildSharpPattern(second, P[1]);
    int c = x;
    for (;;) {
        if (m_nRight - c - 9 <= 0)
            return -1;
        const TStrokePair pair1 = FindStrokePair(c, m_nRight - 9 - c, first, first);
        if (IsBoxEmpty(pair1.left))
            return -1;
        // Raised before the later tests, so that each continue starts further right.
        c = c < pair1.left.x + 1 ? pair1.left.x + 1 : c + 2;
        if (IsBoxEmpty(pair1.right))
            continue;
        const TStrokePair pair2 =
            FindStrokePair(pair1.right.x + pair1.right.width, (3 * s + 1) / 2, second, second);
        if (IsBoxEmpty(pair2.left) || IsBoxEmpty(pair2.right))
            continue;
        // The stroke checks come before ConfirmSharp, so only pairs that pass them reach it.
        if (!IsCentred(pair1, pair2) || !AreStrokesAlike(pair1.left, pair1.right) ||
            !AreStrokesAlike(pair2.left, pair2.right) || !CheckPair(block, pair1, pair2))
            continue;
        item.rects[0] = ConfirmSharp(pair1, P[0]);
        if (IsBoxEmpty(item.rects[0]))
            continue;
        item.rects[1] = ConfirmSharp(pair2, P[1]);
        if (IsBoxEmpty(item.rects[1]))
            continue;
        return pair2.right.x + pair2.right.width;
    }
}

// Adds later sharps until one is missing or refused. k walks the table while item.count gives the
// slot to fill; both are bounded, so neither array is overrun.
void CClefSharpSignatureRecognizer::RecordItem(CLocStaveData&, TKeySignItem& item)
{
    if (m_pTable == nullptr)
        return;
    const int s = m_nSpacing;
    for (int k = 2; k < KEY_SIGN_MAX_RECTS && item.count < KEY_SIGN_MAX_RECTS; ++k) {
        const TBox& r = item.rects[item.count - 1];
        TColumnPattern pattern;
        BuildSharpPattern(pattern, m_pTable[k]);
        // The window starts a little inside the last rectangle, as neighbouring sharps may share
        // columns. At spacing 20, a rectangle at 100 and 20 wide puts the start at 111.
        const TStrokePair pair = FindStrokePair(r.x + r.width - (2 * s + 2) / 5 - 1, s, pattern, pattern);
        if (IsBoxEmpty(pair.left) || IsBoxEmpty(pair.right))
            return;
        const TBox box = ConfirmSharp(pair, m_pTable[k]);
        if (IsBoxEmpty(box))
            return;
        item.rects[item.count++] = box;
    }
}

// The first two positions tell the tables apart, since the gaps that must be white differ between
// them. A table that starts with another pair is refused, so a new one needs its own branch here.
bool CClefSharpSignatureRecognizer::CheckPair(CLocStaveData&, const TStrokePair& pair1, const TStrokePair& pair2)
{
    if (m_pTable == nullptr)
        return false;
    const int a = m_pTable[0];
    const int b = m_pTable[1];
    if (a == 6 && b == 2)
        return IsGapWhite(pair1.left, pair1.right, 1, 600, 2) && IsGapWhite(pair2.left, pair2.right, 7, 600, 2);
    if (a == 1 && b == 4)
        return IsGapWhite(pair1.left, pair1.right, 7, 600, 0) && IsGapWhite(pair2.left, pair2.right, -1, 600, 0);
    if (a == 5 && b == 1)
        return IsGapWhite(pair1.left, pair1.right, -1, 600, 0) && IsGapWhite(pair2.left, pair2.right, 7, 600, 0);
    return false;
}

// Sums the ink of all four strokes in a window three positions either side of each sharp, then
// with the window moved one position up and one down; the unmoved total must be at least as large
// as both. With p on row 100 and positions 10 rows apart, the windows are 70 to 131, 60 to 121 and
// 80 to 141. m_pTable must be set, which FindNext checks before calling.
bool CClefSharpSignatureRecognizer::IsCentred(const TStrokePair& pair1, const TStrokePair& pair2) const
{
    int totals[3] = {};
    const TStrokePair* pairs[2] = {&pair1, &pair2};
    for (int j = 0; j < 2; ++j) {
        const TStrokePair& pair = *pairs[j];
        const int p = m_pTable[j];
        const TStaffKnot lines = LinesAt((pair.left.x + pair.right.x) / 2);
        const int windows[3][2] = {{StaffPositionY(lines, p - 3), StaffPositionY(lines, p + 3) + 1},
                                   {StaffPositionY(lines, p - 4), StaffPositionY(lines, p + 2) + 1},
                                   {StaffPositionY(lines, p - 2), StaffPositionY(lines, p + 4) + 1}};
        for (const TBox* pStroke : {&pair.left, &pair.right}) {
            for (int w = 0; w < 3; ++w)
                totals[w] += Black(pStroke->x, pStroke->x + 2, windows[w][0], windows[w][1]);
        }
    }
    return totals[0] >= totals[1] && totals[0] >= totals[2];
}

} // namespace tv
