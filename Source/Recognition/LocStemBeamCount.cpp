// Beam counting at a stem end: the bars parallel to the end's first beam,
// inwards along the stem and outwards beyond its tip.

#include "Recognition/BeamTrace.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tv {

namespace {

// The most beams one side of a stem end carries.
constexpr int STEM_END_MAX_BEAMS = 4;

// Whether the bar whose middle row at column x0 is y stays black along
// the slope, column by column away from x0 (dx -1 or +1), with column
// runs of at least nRun pixels for nColumns columns.
bool BarStaysBlack(const CRunLengthImage& image, int x0, int dx, int y, double dSlope, int nRun, int nColumns)
{
    for (int i = 0; i < nColumns; ++i) {
        const int x = x0 + dx * i;
        const int row = y + static_cast<int>(std::lround(dSlope * dx * i));
        if (x < 0 || x >= image.GetWidth() || row < 0 || row >= image.GetHeight())
            return false;
        int start = row;
        int end = 0;
        if (image.GetColumnRunAt(x, start, end) != RUN_BLACK || end - start < nRun)
            return false;
    }
    return true;
}

// The edges of the bar that holds row nInside at the stem's edge column
// x0, followed along the slope over nColumns columns away from the stem
// (dx -1 or +1): the medians of its column runs' edges, taken back to x0,
// as row boundaries (nNear the one towards the stem's tip, dir the
// direction inwards). False when no column is black there.
bool MeasureBarEdges(const CRunLengthImage& image, int x0, int dx, int nColumns, int nInside, int dir, double dSlope,
                     int& nNear, int& nFar)
{
    std::vector<int> nears;
    std::vector<int> fars;
    for (int i = 0; i < nColumns; ++i) {
        const int x = x0 + dx * i;
        const int rise = static_cast<int>(std::lround(dSlope * dx * i));
        const int row = nInside + rise;
        if (x < 0 || x >= image.GetWidth() || row < 0 || row >= image.GetHeight())
            break;
        int start = row;
        int end = 0;
        if (image.GetColumnRunAt(x, start, end) != RUN_BLACK)
            continue;
        nears.push_back((dir > 0 ? start : end) - rise);
        fars.push_back((dir > 0 ? end : start) - rise);
    }
    if (nears.empty())
        return false;
    const size_t middle = nears.size() / 2;
    std::nth_element(nears.begin(), nears.begin() + middle, nears.end());
    std::nth_element(fars.begin(), fars.begin() + middle, fars.end());
    nNear = nears[middle];
    nFar = fars[middle];
    return true;
}

} // namespace

void CLocStem::CountEndBeams(int nEnd, TStaveParams& params)
{
    TStemEnd& end = ends[nEnd];
    if ((end.leftBeams <= 0 && end.rightBeams <= 0) || end.leftBeams > 1 || end.rightBeams > 1 ||
        end.beamStep == 0 || params.pStaff == nullptr)
        return;
    const CRunLengthImage& image = *locSet->GetRunImage();
    const int S = params.staffHeight;
    const int s = params.pStaff->lineSpacing();
    const int w = params.flaggedWidth.mean;
    const int step = end.beamStep;
    const int dir = step > 0 ? 1 : -1;
    const int stepLength = std::abs(step);
    const bool bUpper = nEnd == endUpper;

    // Rows beyond the stem's tip whose run at the centre spans the stem:
    // the first beam starts after the last of them.
    const int centre = (stemRect.left + stemRect.right - 1) / 2;
    const int tip = bUpper ? stemRect.top : stemRect.bottom - 1;
    for (int i = 0; i < (S + 4) / 8; ++i) {
        const int y = tip + dir * i;
        int start = centre;
        int runEnd = 0;
        if (image.GetRowRunAt(start, runEnd, y) == RUN_WHITE && start <= stemRect.left && runEnd >= stemRect.right)
            end.firstBeamY = y;
    }

    const int g = std::min((S + 3) / 6, s) + 2;
    const int limits[2] = {std::max(stemRect.left - g, 0), std::min(stemRect.right + g, image.GetWidth() - 1)};
    const int edges[2] = {stemRect.left, stemRect.right};
    int* const counts[2] = {&end.leftBeams, &end.rightBeams};
    int* const lastY[2] = {&end.lastBeamYLeft, &end.lastBeamYRight};
    bool bContinues[2] = {end.leftBeams > 0, end.rightBeams > 0};
    const int nearSlack = (3 * stepLength + 3) / 5;
    const int farSlack = (4 * stepLength + 3) / 5;
    const int minRun = (3 * stepLength + 2) / 4;
    const int minColumns = (3 * w + 1) / 2;

    int band = end.firstBeamY + step;
    auto bandInRange = [&](int y) { return bUpper ? y + step < stemRect.bottom - s : y + step > stemRect.top + s; };
    while (bandInRange(band) && (bContinues[0] || bContinues[1])) {
        for (int side = 0; side < 2; ++side) {
            if (!bContinues[side])
                continue;
            int y1 = band;
            int y2 = band + step;
            int farY = 0;
            bContinues[side] = false;
            if (ProbeBeamBand(y1, y2, farY, edges[side], limits[side], end.slope, params, image) == 0 ||
                !bandInRange(y1))
                continue;
            // The probe tells where the solid band begins; the bar's own
            // edges come from its column runs, so that the next band starts
            // past the bar just counted.
            const int x0 = side == 0 ? edges[0] - 1 : edges[1];
            const int dx = side == 0 ? -1 : 1;
            const int inside = (y1 + farY) / 2;
            int nearY = 0;
            if (!MeasureBarEdges(image, x0, dx, std::abs(limits[side] - edges[side]), inside, dir, end.slope, nearY,
                                 farY))
                continue;
            const int count = *counts[side];
            const int gap = count <= 1 ? step / 2 : (*lastY[side] - step * count - end.firstBeamY) / (count - 1);
            const int expected = *lastY[side] + gap;
            const bool bWhereExpected =
                std::abs(nearY - expected) <= nearSlack && std::abs(farY - (expected + step)) < farSlack;
            if (!bWhereExpected && !BarStaysBlack(image, x0, dx, inside, end.slope, minRun, minColumns))
                continue;
            ++*counts[side];
            *lastY[side] = farY;
            bContinues[side] = *counts[side] < STEM_END_MAX_BEAMS;
        }
        int next = 0;
        if (bContinues[0] && bContinues[1])
            next = (*lastY[0] + *lastY[1]) / 2;
        else if (bContinues[0] || bContinues[1])
            next = *lastY[bContinues[0] ? 0 : 1];
        else
            break;
        next += 2 * dir;
        // A band that does not move on would probe the same bar again.
        if ((next - band) * dir <= 0)
            break;
        band = next;
    }
}

void CLocStem::CountBeamsBeyond(int nEnd, TStaveParams& params)
{
    TStemEnd& end = ends[nEnd];
    if ((end.leftBeams <= 0 && end.rightBeams <= 0) || end.beamStep == 0 || params.pStaff == nullptr)
        return;
    const CRunLengthImage& image = *locSet->GetRunImage();
    const int S = params.staffHeight;
    const int s = params.pStaff->lineSpacing();
    const int step = end.beamStep;
    const int dir = step > 0 ? 1 : -1;
    const int g = std::min((S + 5) / 6, s) + 2;
    const int left = std::max(stemRect.left - g, 0);
    const int right = std::min(stemRect.right + g, image.GetWidth() - 1);
    const int centre = (stemRect.left + stemRect.right - 1) / 2;
    const int slack = (3 * std::abs(step) + 2) / 4;
    while (end.leftBeams < STEM_END_MAX_BEAMS && end.rightBeams < STEM_END_MAX_BEAMS) {
        int y1 = end.firstBeamY;
        int y2 = end.firstBeamY - step;
        int barY = 0;
        int dx = -1;
        if (ProbeBeamBand(y1, y2, barY, centre, left, end.slope, params, image) == 0) {
            y1 = end.firstBeamY;
            y2 = end.firstBeamY - step;
            dx = 1;
            if (ProbeBeamBand(y1, y2, barY, centre, right, end.slope, params, image) == 0)
                return;
        }
        // The bar's edge towards the tip, from its column runs beside the
        // stem: the probe's row lies inside the bar.
        int farY = 0;
        if (!MeasureBarEdges(image, dx < 0 ? stemRect.left - 1 : stemRect.right, dx,
                             dx < 0 ? stemRect.left - left : right - stemRect.right, (y1 + barY) / 2, dir, end.slope,
                             barY, farY))
            return;
        const int count = end.leftBeams;
        if (count > 1) {
            const int gap = (end.lastBeamYLeft - step * count - end.firstBeamY) / (count - 1);
            if (std::abs(barY - (end.firstBeamY - step - gap)) > slack)
                return;
        }
        // A bar that does not lie beyond the first beam was counted already.
        if ((end.firstBeamY - barY) * step <= 0)
            return;
        if (end.leftBeams > 0)
            ++end.leftBeams;
        if (end.rightBeams > 0)
            ++end.rightBeams;
        end.firstBeamY = barY;
    }
}

} // namespace tv
