// The key-signature recognisers' base: the key-position tables, the column
// patterns and the stroke measures every recogniser uses.

#include "Recognition/KeySignRecognizer.h"

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffPosition.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The column-profile work buffer of the staff block.
constexpr int KEY_SIGN_PROFILE_BUFFER = 4;

// Sharps of the C clefs by code (2 .. 5), flats of every code but 4.
constexpr int KEY_SIGN_C_SHARPS[keyClefCodes][KEY_SIGN_MAX_RECTS] = {
    {}, {}, {6, 2, 5, 1, 4, 0, 3}, {1, 4, 0, 3, 6, 2, 5}, {-1, -1, -1, -1, -1, -1, -1}, {5, 1, 4, 0, 3, -1, -1}};
// Rows go by TKeySignClef code. The first treble flat is at 4, the middle line, since positions
// count half spacings down from the top line at 0.
constexpr int KEY_SIGN_FLATS[keyClefCodes][KEY_SIGN_MAX_RECTS] = {
    {4, 1, 5, 2, 6, 3, 7}, {6, 3, 7, 4, 8, 5, -1}, {3, 0, 4, 1, 5, 2, 6},
    {5, 2, 6, 3, 7, 4, 8}, {-1, -1, -1, -1, -1, -1, -1}, {2, 6, 3, 7, 4, 8, 5}};

} // namespace

void TColumnPattern::Add(int nPosition, int nThreshold, bool bNeedBlack)
{
    if (count < KEY_SIGN_MAX_PROBES)
        probes[count++] = TColumnProbe{nPosition, nThreshold, bNeedBlack};
}

void GetKeyPositions(TKeySignKind kind, int nClef, int positions[KEY_SIGN_MAX_RECTS])
{
    if (nClef < 0 || nClef >= keyClefCodes)
        return;
    if (kind == keySignSharps && (nClef == keyClefTreble || nClef == keyClefBass))
        return;
    // Any kind other than sharps reads the flat table, naturals included.
    const int* pTable = kind == keySignSharps ? KEY_SIGN_C_SHARPS[nClef] : KEY_SIGN_FLATS[nClef];
    std::copy(pTable, pTable + KEY_SIGN_MAX_RECTS, positions);
}

void BuildSharpPattern(TColumnPattern& pattern, int p)
{
    // Without bSkip the side plays no part, so a sharp is probed both above and below p.
    BuildNaturalPattern(pattern, p, true, false);
}

void BuildNaturalPattern(TColumnPattern& pattern, int p, bool bLeft, bool bSkip)
{
    pattern = TColumnPattern{};
    pattern.position = p;
    // The side the stroke does not reach: below p for a left stroke, above
    // for a right one.
    const auto skipped = [&](int i) { return bSkip && (bLeft ? i > p : i < p); };
    const auto add = [&](int i, int t, bool bBlack) {
        if (!skipped(i))
            pattern.Add(i, t, bBlack);
    };
    // An odd p is a space and is itself probed for black. For p = 3 the space 3 needs 750, spaces
    // -1 and 7 may hold at most 400 and space 9 at most 350; 1 and 5 are left untested, being too
    // near the accidental.
    if (p % 2 != 0) {
        add(p, 750, true);
        for (int i = -1; i <= 9; i += 2) {
            const int d = std::abs(i - p);
            if (d == 4)
                add(i, 400, false);
            else if (d >= 6)
                add(i, 350, false);
        }
    } else {
        // An even p is a line, so the two spaces beside it are probed for black. For p = 4 these
        // are 3 and 5, with -1 and 9 expected white. With bSkip one of the two black probes drops
        // out as well.
        add(p - 1, 600, true);
        add(p + 1, 600, true);
        for (int i = -1; i <= 9; i += 2) {
            if (std::abs(i - p) >= 5)
                add(i, 350, false);
        }
    }
}

int KeySignatureRecognizer::RunOnPage(CKeySignItemArea& items, int nFirst)
{
    // The index runs on from staff to staff, so the items of all staves lie one after another in
    // the area.
    int n = nFirst;
    const int nStaves = m_pSet->GetStaveCount();
    for (int i = 0; i < nStaves; ++i)
        n = ScanStaff(*m_pSet->GetOrCreateStaveData(i), items, n);
    return n;
}

int KeySignatureRecognizer::ScanStaff(CLocStaveData& block, CKeySignItemArea& items, int first)
{
    if (!BeginStaff(block))
        return first;
    int n = first;
    // The item is prepared before anything is found and counted only after a find, so the item at
    // the returned index may have been touched without being a result.
    TKeySignItem* pItem = PrepareItem(items, n, block);
    if (pItem == nullptr)
        return n;
    int found = FindNext(block, m_nLeft + 10, *pItem);
    while (found >= 0) {
        RecordItem(block, *pItem);
        // The clamp keeps the index within 0 .. 6 whatever count RecordItem left. The reference
        // stays good when pItem moves on, as the area is a fixed array.
        const TBox& r = pItem->rects[std::clamp(pItem->count, 1, KEY_SIGN_MAX_RECTS) - 1];
        ++n;
        pItem = PrepareItem(items, n, block);
        if (pItem == nullptr)
            break;
        // The search resumes behind the last accidental: a rectangle at x 100 of width 12 gives
        // column 116.
        found = FindNext(block, r.x + r.width + 4, *pItem);
    }
    return n;
}

void KeySignatureRecognizer::ResetItem(TKeySignItem&)
{
}

int KeySignatureRecognizer::FindNext(CLocStaveData&, int, TKeySignItem&)
{
    // With this answer the base ScanStaff adds no items; a recogniser overrides either FindNext or
    // the whole scan.
    return -1;
}

void KeySignatureRecognizer::RecordItem(CLocStaveData&, TKeySignItem&)
{
}

TKeySignItem* KeySignatureRecognizer::PrepareItem(CKeySignItemArea& items, int i, const CLocStaveData& block)
{
    TKeySignItem* pItem = items.Item(i);
    if (pItem != nullptr) {
        pItem->staff = block.staffNo;
        ResetItem(*pItem);
    }
    return pItem;
}

TKeySignItem* KeySignatureRecognizer::PrepareItem(CKeySignItemArea& items, int i, const CLocStaveData& block,
                                                  int nClef, TKeySignKind kind)
{
    TKeySignItem* pItem = items.Item(i);
    if (pItem != nullptr) {
        pItem->staff = block.staffNo;
        // Sets clef, kind, count and last but leaves the rectangles of an earlier use in place;
        // count tells which ones matter.
        StartKeySignItem(*pItem, nClef, kind);
    }
    return pItem;
}

bool KeySignatureRecognizer::BeginStaff(CLocStaveData& block)
{
    // Must succeed before any measuring method is called, since LinesAt and Black work on the
    // staff and buffer set here.
    m_pStaff = block.params.pStaff;
    if (m_pStaff == nullptr)
        return false;
    m_pBuffer = block.params.GetWorkBuffer(KEY_SIGN_PROFILE_BUFFER);
    m_nSpacing = m_pStaff->lineSpacing();
    m_nLeft = m_pStaff->leftX();
    m_nRight = m_pStaff->rightX();
    return true;
}

TStaffKnot KeySignatureRecognizer::LinesAt(int x) const
{
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, m_pStaff);
    return lines;
}

int KeySignatureRecognizer::Black(int x0, int x1, int y0, int y1) const
{
    const CRunLengthImage* pImage = m_pSet->GetRunImage();
    TShortRect rect;
    // The order changes here: Black takes both columns and then both rows, the rectangle takes
    // corner by corner.
    SetShortRect(rect, x0, y0, x1, y1);
    int nMin = 0;
    int nMax = 0;
    int nMean = 0;
    int sum = 0;
    pImage->GetColumnProfile(rect, nMin, nMax, nMean, m_pBuffer, pImage->m_pColumnData, &sum);
    return sum;
}

bool KeySignatureRecognizer::ProbeHolds(const TColumnProbe& probe, int x, const TStaffKnot& lines) const
{
    // The probed space runs from one position above to one below, a full line spacing.
    const int top = StaffPositionY(lines, probe.position - 1);
    const int bottom = StaffPositionY(lines, probe.position + 1);
    const int h = bottom - top;
    if (h <= 0)
        return false;
    // Per mille of a strip two columns wide: with h = 20 there are 40 pixels, and 30 black ones
    // give 750. A ratio equal to the threshold passes either way.
    const int ratio = Black(x, x + 2, top, bottom) * 1000 / (2 * h);
    return probe.needBlack ? ratio >= probe.threshold : ratio <= probe.threshold;
}

int KeySignatureRecognizer::FindColumn(int x0, int w, const TColumnPattern& pattern) const
{
    // An empty pattern accepts the first column unseen.
    if (pattern.count == 0)
        return x0;
    for (int x = x0; x <= x0 + w - 1; ++x) {
        const TStaffKnot lines = LinesAt(x);
        int offsets[3] = {};
        bool bAll = true;
        for (int i = 0; i < pattern.count && bAll; ++i) {
            bAll = false;
            for (int m = 0; m < 3; ++m) {
                // A probe is credited to the first of the three columns where it holds. Credits of
                // 1, 2, 0 return x + 1, so the result can lie up to two columns past the range
                // searched.
                if (ProbeHolds(pattern.probes[i], x + m, lines)) {
                    ++offsets[m];
                    bAll = true;
                    break;
                }
            }
        }
        if (bAll) {
            // The first of equal counts: a tie goes to the smaller offset.
            const int best = static_cast<int>(std::max_element(offsets, offsets + 3) - offsets);
            return x + best;
        }
    }
    return -1;
}

int KeySignatureRecognizer::RefineColumn(int x, int p) const
{
    const TStaffKnot lines = LinesAt(x);
    const int top = StaffPositionY(lines, p - 3);
    const int bottom = StaffPositionY(lines, p + 3) + 1;
    int S[15];
    // S[7] is the strip starting at x itself, so the profile covers seven columns to each side.
    for (int i = 0; i < 15; ++i)
        S[i] = Black(x + i - 7, x + i - 5, top, bottom);
    int d = 7;
    // Climbs to the highest strip within three of d until d is that strip. This ends because each
    // move goes to a higher value or, on a tie, to the left.
    for (;;) {
        const int from = std::max(d - 3, 0);
        const int to = std::min(d + 3, 14);
        const int i = static_cast<int>(std::max_element(S + from, S + to + 1) - S);
        if (i == d)
            break;
        d = i;
    }
    int g = d;
    int h = d;
    while (g > 0 && S[g - 1] == S[d])
        --g;
    while (h < 14 && S[h + 1] == S[d])
        ++h;
    // The middle of the level top, rounded up: strips 6 .. 9 give 8, which is column x + 1.
    return x - 7 + (g + h + 1) / 2;
}

int KeySignatureRecognizer::FindSecondStroke(int x, int p) const
{
    // The second stroke is sought from about a third of a spacing to just under one: with spacing
    // 20, columns x + 7 to x + 19.
    const int c0 = x + (m_nSpacing + 1) / 3;
    const int c1 = x + m_nSpacing - 1;
    if (c1 - c0 + 1 > 300)
        return -1;
    const TStaffKnot lines = LinesAt(c0);
    const int top = StaffPositionY(lines, p - 3);
    const int bottom = StaffPositionY(lines, p + 3) + 1;
    int best = -1;
    int nBest = -1;
    for (int c = c0; c <= c1; ++c) {
        const int score = Black(c, c + 2, top, bottom);
        // The first of equal scores wins. A blank strip scores 0 and still beats -1, so a column
        // returned here is no proof of ink.
        if (score > nBest) {
            nBest = score;
            best = c;
        }
    }
    return best;
}

bool KeySignatureRecognizer::GetStrokeRects(int x, int p, TStrokePair& pair) const
{
    const int x2 = FindSecondStroke(x, p);
    if (x2 == -1)
        return false;
    // Both strokes get the same top and height, measured midway between them; pair is left
    // untouched when there is no second stroke.
    const TStaffKnot lines = LinesAt((x + x2) / 2);
    const int top = StaffPositionY(lines, p - 3);
    const int h = StaffPositionY(lines, p + 3) - top;
    pair.left = TBox{x, top, 2, h};
    pair.right = TBox{x2, top, 2, h};
    return true;
}

bool KeySignatureRecognizer::AreStrokesAlike(const TBox& a, const TBox& b) const
{
    const int na = Black(a.x, a.x + a.width, a.y, a.y + a.height);
    const int nb = Black(b.x, b.x + b.width, b.y, b.y + b.height);
    const int nMax = std::max(na, nb);
    // Two blank strokes do not count as alike, which also avoids dividing by zero.
    if (nMax == 0)
        return false;
    // The weaker stroke needs three quarters of the stronger one's ink: 60 against 80 gives 750
    // and passes, 59 gives 737 and fails.
    return std::min(na, nb) * 1000 / nMax >= 750;
}

bool KeySignatureRecognizer::IsGapWhite(const TBox& first, const TBox& second, int p, int t, int margin) const
{
    const TStaffKnot lines = LinesAt((first.x + second.x + 1) / 2);
    const int top = StaffPositionY(lines, p - 1);
    const int bottom = StaffPositionY(lines, p + 1) + 1;
    const int h = bottom - top;
    // The margin keeps the strokes out of the strips. With first.x 100, a second box at 110 of
    // width 2 and margin 3, strips start at 103 .. 108 and the last ends at 109. If the margins
    // leave no column, the gap counts as white.
    for (int i = first.x + margin; i <= second.x + second.width - margin - 1; ++i) {
        // A space of no height holds no ink to weigh.
        if (h <= 0)
            return false;
        if (Black(i, i + 2, top, bottom) * 1000 / (2 * h) > t)
            return false;
    }
    return true;
}

TStrokePair KeySignatureRecognizer::FindStrokePair(int x0, int w, const TColumnPattern& leftPattern,
                                                   const TColumnPattern& rightPattern) const
{
    TStrokePair pair;
    const int p = leftPattern.position;
    const TStaffKnot lines = LinesAt(x0);
    const int top = StaffPositionY(lines, p - 3);
    const int h = StaffPositionY(lines, p + 3) - top + 1;
    const int d = FindColumn(x0, w, leftPattern);
    // The caller has to look at both boxes: both are empty here, while a failure further down
    // returns the left stroke alone.
    if (d == -1)
        return pair;
    const int e = RefineColumn(d, p);
    pair.left = TBox{e, top, 2, h};
    // With spacing 20 the right stroke is sought from e + 8 over 12 columns, up to e + 19.
    const int x1 = e + (2 * m_nSpacing + 2) / 5;
    const int w1 = m_nSpacing - (2 * m_nSpacing + 2) / 5;
    const int g = FindColumn(x1, w1, rightPattern);
    if (g == -1)
        return pair;
    const int g1 = RefineColumn(g, rightPattern.position);
    // Refining may carry the column out of that range, for instance back towards the left stroke,
    // so it is tested again.
    if (g1 >= x1 && g1 < x1 + w1)
        pair.right = TBox{g1, top, 2, h};
    return pair;
}

namespace {

// The left edge and width of the box around two strokes, d columns wider on
// each side (the right edge that of the stroke reaching further).
void KeySignStrokeBoxColumns(const TStrokePair& pair, int d, TBox& box)
{
    const TBox& left = pair.left;
    const TBox& right = pair.right;
    box.x = std::min(left.x, right.x) - d;
    // The larger of the two right edges. Strokes of width 2 at 100 and 110 with d = 7 give e =
    // 112, x = 93 and width 25.
    const int e = right.x + right.width - 1 < left.x + left.width ? left.x + left.width : right.x + right.width;
    box.width = e + d - box.x - 1;
}

} // namespace

TBox KeySignatureRecognizer::ConfirmSharp(const TStrokePair& pair, int p) const
{
    const TStaffKnot lines = LinesAt((pair.right.x + pair.right.width + pair.left.x - 1) / 2);
    const int d = (m_nSpacing + 1) / 3;
    TBox box{};
    KeySignStrokeBoxColumns(pair, d, box);
    box.y = StaffPositionY(lines, p - 3);
    box.height = StaffPositionY(lines, p + 3) - box.y + 1;
    return NetAnswers(box, NET_LABEL_SHARP) ? box : TBox{};
}

TBox KeySignatureRecognizer::ConfirmNatural(const TStrokePair& pair, int p) const
{
    const TStaffKnot lines = LinesAt((pair.right.x + pair.right.width + pair.left.x - 1) / 2);
    const int d = (m_nSpacing + 1) / 3;
    TBox box{};
    KeySignStrokeBoxColumns(pair, d, box);
    // The top lies halfway between p - 4 and p - 3 and the bottom likewise below, so the net sees
    // a natural in a slightly taller box than a sharp.
    box.y = (StaffPositionY(lines, p - 4) + StaffPositionY(lines, p - 3)) / 2;
    box.height = (StaffPositionY(lines, p + 4) + StaffPositionY(lines, p + 3)) / 2 - box.y + 1;
    return NetAnswers(box, NET_LABEL_NATURAL) ? box : TBox{};
}

bool KeySignatureRecognizer::NetAnswers(const TBox& box, int nLabel) const
{
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    // Without an engine no accidental is confirmed, and ConfirmSharp and ConfirmNatural return
    // empty boxes.
    if (pEngine == nullptr || IsBoxEmpty(box))
        return false;
    const auto answer = pEngine->RecognizeMusicalSymbol(box);
    // The engine may give no answer, so that is tested before the label is read.
    return answer && answer->label == nLabel;
}

} // namespace tv
