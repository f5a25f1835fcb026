// Stem finding: the first stroke finder's strokes become the staff's note
// groups, the second's doubtful strokes are confirmed by the stem net, and
// every stem gets the beams leaving its upper and lower end.

#include "Recognition/BeamFitter.h"
#include "Recognition/BeamTrace.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// The stem net's label for a stem middle.
constexpr int NET_LABEL_STEM_MIDDLE = 191;
// A candidate covering this share (per mille) of a stem is that stem.
constexpr int STEM_CANDIDATE_COVER = 500;
// A band above or below the beam this black (per mille) makes the fitter's
// candidate the better one.
constexpr int STEM_BEAM_BAND_INK = 400;

// Whether the ink a trace from (x, y) starts on lies between y and yLimit:
// from paper the trace takes the nearer black run above or below at any
// distance, which may be a beam at the stem's other end.
bool StartsWithinLimit(const CRunLengthImage& image, int x, int y, int yLimit)
{
    if (x < 0 || x >= image.GetWidth() || y < 0 || y >= image.GetHeight())
        return false;
    int start = y;
    int end = 0;
    if (image.GetColumnRunAt(x, start, end) != RUN_WHITE)
        return true;
    const int above = start - 1;
    const int below = end;
    const int row = above >= 0 && (y - above <= below - y || below >= image.GetHeight()) ? above : below;
    return yLimit >= y ? row <= yLimit && row >= y - 1 : row >= yLimit && row <= y + 1;
}

// Traces the beam leaving the stem at row y to the right and to the left
// and joins the two into beam; whether the end has a beam.
bool TraceEndBeam(TBeamLine& beam, const CRect& stemRect, const CRect& window, int y, int yLimit,
                  TStaveParams& params)
{
    const CRunLengthImage& image = *beam.pLocSet->GetRunImage();
    TBeamLine right;
    TBeamLine left;
    right.Init(beam.pLocSet);
    left.Init(beam.pLocSet);
    const bool bRight = StartsWithinLimit(image, stemRect.right, y, yLimit) &&
                        TraceBeam(right, stemRect.right, y, window.right, yLimit, params) != 0;
    const bool bLeft = StartsWithinLimit(image, stemRect.left, y, yLimit) &&
                       TraceBeam(left, stemRect.left, y, window.left, yLimit, params) != 0;
    if (!bRight)
        right.Clear();
    if (!bLeft)
        left.Clear();
    return (bRight || bLeft) && beam.Join(left, right) != FALSE;
}

} // namespace

void CLocStaveData::FindStems(BYTE* const*, const TShortRect* pStems, int nStems, const TShortRect* pCandidates,
                              int nCandidates)
{
    if (params.valid == 0)
        throw CLocExc_BadStaveParams();
    // The staff keeps its own 16-bit work buffers: the pipeline's byte blocks
    // are of another width and length and never replace them.
    stemCandidateCount = 0;
    for (int i = 0; i < nCandidates && stemCandidateCount < LOC_STAVE_STEMS; ++i) {
        const TShortRect& stroke = pCandidates[i];
        const int16_t width = static_cast<int16_t>(stroke.right - stroke.left);
        const int16_t height = static_cast<int16_t>(stroke.bottom - stroke.top);
        if (width > 0 && height > 0)
            stemCandidates[stemCandidateCount++] = TBox{stroke.left, stroke.top, width, height};
    }
    for (int i = 0; i < nStems; ++i) {
        const CRect rect(pStems[i].left, pStems[i].top, pStems[i].right, pStems[i].bottom);
        if (rect.IsRectEmpty())
            continue;
        if (stemCount >= LOC_STAVE_STEMS - 1)
            throw CLocExc_NoEmptyStem();
        CLocStem stem(locSet, true);
        stem.stemRect = stem.box = rect;
        InsertStem(stemCount, stem);
    }
    VerifyStemCandidates();
    FindStemBeams(false);
}

void CLocStaveData::VerifyStemCandidates()
{
    int nKept = 0;
    for (int c = 0; c < stemCandidateCount; ++c) {
        const TBox& candidate = stemCandidates[c];
        bool bCovers = false;
        for (int i = 0; i < stemCount && !bCovers; ++i) {
            const TBox stem = XYWHFromRect(stems[i].stemRect);
            const int nSmaller = std::min(candidate.width * candidate.height, stem.width * stem.height);
            bCovers = nSmaller > 0 && BoxOverlapArea(candidate, stem) * 1000 / nSmaller >= STEM_CANDIDATE_COVER;
        }
        if (!bCovers)
            stemCandidates[nKept++] = candidate;
    }
    stemCandidateCount = nKept;

    ordivo::Ordivo* pEngine = locSet->GetNetEngine();
    if (pEngine == nullptr || params.pStaff == nullptr)
        return;
    const int side = 3 * params.pStaff->lineSpacing();
    for (int c = 0; c < stemCandidateCount; ++c) {
        const TBox& candidate = stemCandidates[c];
        const TBox square{(2 * candidate.x + candidate.width - 1) / 2 - side / 2,
                          (2 * candidate.y + candidate.height - 1) / 2 - side / 2, side, side};
        if (pEngine->RecognizeStemMiddle(square).label != NET_LABEL_STEM_MIDDLE)
            continue;
        if (stemCount >= LOC_STAVE_STEMS)
            throw CLocExc_BadNumStem(stemCount);
        CLocStem stem(locSet, true);
        stem.stemRect = stem.box =
            CRect(candidate.x, candidate.y, candidate.x + candidate.width, candidate.y + candidate.height);
        int i = 0;
        while (i < stemCount && stems[i].stemRect.left >= candidate.x)
            ++i;
        InsertStem(i, stem);
    }
}

void CLocStaveData::FindStemBeams(bool bSecond)
{
    for (int i = 0; i < stemCount; ++i) {
        try {
            stems[i].FindEndBeams(params, bSecond);
        } catch (const CLocExc&) {
            // The stem keeps what it had; the next one follows.
        }
    }
}

void CLocStem::FindEndBeams(TStaveParams& params, bool bSecond)
{
    const int w = params.flaggedWidth.mean;
    const int H = stemRect.Height();
    const int m = 3 * H / 4;
    const CRect window(std::max(stemRect.left - w, 0), std::max(stemRect.top, 0),
                       std::min(stemRect.right + w, locSet->GetPageWidth()),
                       std::min(stemRect.bottom, locSet->GetPageHeight()));
    beams[endUpper].Init(locSet);
    beams[endLower].Init(locSet);

    int gapStart = 0;
    int gapEnd = 0;
    bool bUpper = TraceEndBeam(beams[endUpper], stemRect, window, window.top, window.top + m, params);
    if (!bUpper && FindStemGap(true, stemRect.top, stemRect.bottom, stemRect.left, stemRect.right - 1, gapStart,
                               gapEnd)) {
        const int g = std::max(gapEnd - stemRect.top, 0);
        // The trace starts on the stem's first black row under the gap,
        // which becomes the stem's top.
        if (g > 3 && 3 * g < H) {
            bUpper = TraceEndBeam(beams[endUpper], stemRect, window, gapEnd + 1, gapEnd + 1 + m, params);
            if (bUpper)
                stemRect.top = gapEnd + 1;
        }
    }
    bool bLower = TraceEndBeam(beams[endLower], stemRect, window, window.bottom, window.bottom - m, params);
    if (!bLower && FindStemGap(true, stemRect.bottom, stemRect.top, stemRect.left, stemRect.right - 1, gapStart,
                               gapEnd)) {
        const int g = std::max(stemRect.bottom - gapEnd, 0);
        if (g > 3 && 3 * g < H) {
            bLower = TraceEndBeam(beams[endLower], stemRect, window, gapEnd, gapEnd - m, params);
            if (bLower)
                stemRect.bottom = gapEnd;
        }
    }
    if (!bUpper)
        beams[endUpper].Clear();
    if (!bLower)
        beams[endLower].Clear();
    if (bUpper || bLower) {
        for (TBeamLine& beam : beams)
            if (beam.valid != 0)
                beam.Normalize();
    }
    if (!bSecond)
        return;

    TBeamLine upper;
    TBeamLine lower;
    upper.Init(locSet);
    lower.Init(locSet);
    TBeamFitter(this, &params, locSet).FindBeams(upper, lower);
    if (!bUpper && !bLower) {
        beams[endUpper] = ChooseBeam(beams[endUpper], upper, false, params);
        beams[endLower] = ChooseBeam(beams[endLower], lower, true, params);
        return;
    }
    if (bUpper)
        beams[endUpper] = ChooseBeam(beams[endUpper], upper, false, params);
    if (bLower)
        beams[endLower] = ChooseBeam(beams[endLower], lower, true, params);
}

bool CLocStem::FindStemGap(bool bSinglePass, int yFrom, int yTo, int xLeft, int xRight, int& gapStart,
                           int& gapEnd) const
{
    if (std::abs(yTo - yFrom) <= 1)
        return false;
    const CRunLengthImage& image = *locSet->GetRunImage();
    const int step = yTo > yFrom ? 1 : -1;
    const int centre = (stemRect.left + stemRect.right - 1) / 2;
    for (int pass = 0; pass < (bSinglePass ? 1 : 2); ++pass) {
        bool bBounded = false;
        int count = 0;
        int first = 0;
        for (int y = yFrom + step; y != yTo; y += step) {
            int start = xLeft;
            int end = 0;
            const int kind = image.GetRowRunAt(start, end, y);
            bool bClear = false;
            if (pass == 0)
                bClear = kind == RUN_WHITE && start <= xLeft && end > xRight;
            else
                bClear = (kind == RUN_BLACK && end <= centre) || (kind == RUN_WHITE && end > centre);
            if (bClear) {
                if (count++ == 0)
                    first = y;
                continue;
            }
            if (bBounded && count > 1) {
                gapStart = first;
                gapEnd = y - step;
                return true;
            }
            bBounded = true;
            count = 0;
        }
    }
    gapStart = gapEnd = -1;
    return false;
}

TBeamLine CLocStem::ChooseBeam(const TBeamLine& current, const TBeamLine& other, bool bLowerEnd,
                               const TStaveParams& params) const
{
    if (other.valid == 0)
        return current;
    if (current.valid == 0)
        return other;
    const int stemWidth = stemRect.Width();
    if (std::abs(current.x1 - other.x1) <= stemWidth && std::abs(current.x2 - other.x2) <= stemWidth)
        return current;
    if ((other.x2 - other.x1) - (current.x2 - current.x1) >= params.pStaff->lineSpacing())
        return other;
    const int t = current.thickness;
    if (t <= 0 || current.x2 < current.x1)
        return current;
    const int dy = bLowerEnd ? t : -t;
    const ordivo::TSlantBar band(POINT{current.x1, current.y1 + dy}, POINT{current.x2, current.y2 + dy}, t);
    const TBox bounds = band.GetBoundingBox();
    if (!locSet->IsInsidePage(bounds))
        return current;
    const int count = locSet->GetRunImage()->CountBandPixels(band, params.GetWorkBuffer(4));
    if (count < 0)
        return current;
    return count * 1000 / ((current.x2 - current.x1 + 1) * t) > STEM_BEAM_BAND_INK ? other : current;
}

} // namespace tv
