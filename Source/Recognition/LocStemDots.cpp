// The dots of a note group: each head's small dots to its right, the
// augmentation dots the heads of a chord share, and the chord's count.

#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"

#include <algorithm>

namespace tv {

namespace {

// Finds the augmentation dots of one stem's heads and settles a single count for the group.
// FindDots scans rightwards from the heads, FindSharedDots then searches beside each head for a
// dot nobody has claimed and gives it to the nearest undotted head, and DecideDots takes a vote.
// The three work through dots and dotsBox of each note, so the vote must follow both searches.
constexpr int STEM_DOTS_MAX = 3;
constexpr int SHARED_DOT_OBSTACLES = 10;

// The rows beside the head where its dots may lie, [top, bottom]: a head
// in a space its own rows, widened by half its height above the staff's
// top or below its bottom; a head on a line a head height either way.
void HeadDotBand(const CLocNote& note, int& top, int& bottom)
{
    // On a five-line staff the lines have the even pitches 128 to 136, so an odd pitch is a space.
    const int h = note.headBox.Height();
    if (note.pitch % 2 != 0) {
        top = note.headBox.top;
        bottom = note.headBox.bottom - 1;
        if (note.pitch >= 135)
            top -= h / 2;
        if (note.pitch < 128)
            bottom += h / 2;
    } else {
        // A head box with top 100 and bottom 120 has centre row 109 and the band 89 to 129.
        const int centre = (note.headBox.top + note.headBox.bottom - 1) / 2;
        top = centre - h;
        bottom = centre + h;
    }
}

bool DotRectsMeet(const CRect& a, const CRect& b)
{
    // Edges are half open: boxes that only touch do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void CLocStem::FindDots(TStaveParams& params)
{
    const int w = filled ? params.flaggedWidth.mean : params.plainWidth.mean;
    const int s = params.pStaff->lineSpacing();
    // The first row still free for a line head's dots. Once dots are found it moves to the row
    // under them, so a later head on a line cannot claim the same dot.
    int floor = headsBox.top - s;
    CRect allDots;
    allDots.SetRectEmpty();
    // A CLocExc ends the search quietly; heads already done keep their dots.
    try {
        for (int k = 0; k < noteCount && order[k] != nullptr; ++k) {
            CLocNote& note = *order[k];
            int top = 0, bottom = 0;
            HeadDotBand(note, top, bottom);
            if (note.pitch % 2 == 0) {
                top = std::max(top, floor);
                // Raising bottom as well keeps the band from inverting: with floor 140, rows 100
                // to 130 shrink to the single row 140.
                bottom = std::max(bottom, floor);
            }
            // Every head searches from the same column, right of the whole group, so an offset
            // head in a chord is not taken for a dot.
            int left = headsBox.right + w / 5;
            int nDots = 0;
            CRect dotsBox;
            dotsBox.SetRectEmpty();
            while (nDots < STEM_DOTS_MAX && bottom >= top) {
                const CRect window(left, top, left + 3 * w / 2, bottom + 1);
                CRect dot;
                const int x = locSet->FindSmallDot(window, params.GetWorkBuffer(5), params.GetWorkBuffer(4), w / 5,
                                                   3 * w / 5 + 1, dot);
                // The first miss or rejected dot ends this head's search, so only an unbroken
                // chain from the left counts.
                if (x == 0 || !locSet->IsDotByNet(dot, params.staffHeight))
                    break;
                ++nDots;
                if (dotsBox.IsRectEmpty())
                    dotsBox = dot;
                else
                    dotsBox.UnionRect(dotsBox, dot);
                left = std::max<int>(x, dot.right) + 1;
            }
            note.dots = nDots;
            note.dotsBox = dotsBox;
            if (nDots > 0) {
                if (allDots.IsRectEmpty())
                    allDots = dotsBox;
                else
                    allDots.UnionRect(allDots, dotsBox);
                floor = allDots.bottom;
            }
        }
    } catch (const CLocExc&) {
    }
}

void CLocStem::FindSharedDots(TStaveParams& params)
{
    CLocStaveData* pData = locSet->FindStaveData(&params);
    for (int k = 0; k < noteCount && order[k] != nullptr; ++k) {
        const CLocNote& head = *order[k];
        const int W = head.filledHead ? params.flaggedWidth.mean : params.plainWidth.mean;
        int top = 0, bottom = 0;
        HeadDotBand(head, top, bottom);
        // With W = 20 the band starts two columns right of the head's last column and is 35 wide.
        // The rows are inclusive, hence the + 1.
        const TBox band{head.headBox.right - 1 + W / 10, top, (7 * W + 2) / 4, bottom - top + 1};
        const CRect bandRect(band.x, band.y, band.x + band.width, band.y + band.height);
        // The dots found already are no new ones.
        TBox obstacles[SHARED_DOT_OBSTACLES];
        int nObstacles = 0;
        // Takes only dots that reach into the band, and stops when the obstacle array is full.
        const auto collect = [&](CLocStem& stem) {
            for (int i = 0; i < stem.noteCount && nObstacles < SHARED_DOT_OBSTACLES; ++i) {
                const CLocNote& other = stem.notes[i];
                if (other.dots > 0 && DotRectsMeet(other.dotsBox, bandRect))
                    obstacles[nObstacles++] = TBox{other.dotsBox.left, other.dotsBox.top, other.dotsBox.Width(),
                                                   other.dotsBox.Height()};
            }
        };
        if (pData != nullptr) {
            for (int i = 0; i < pData->stemCount; ++i)
                if (&pData->stems[i] != this)
                    collect(pData->stems[i]);
        }
        collect(*this);
        const TBox found = locSet->FindAugmentationDot(band, obstacles, nObstacles, params);
        if (found.width <= 0 || found.height <= 0)
            continue;
        const CRect dot(found.x, found.y, found.x + found.width, found.y + found.height);
        const int cx = (2 * found.x + found.width - 1) / 2;
        const int cy = (2 * found.y + found.height - 1) / 2;
        int nearest = -1;
        long long nBest = 0;
        bool bTaken = false;
        for (int i = 0; i < noteCount && !bTaken; ++i) {
            const CLocNote& note = notes[i];
            // A dotted head is no candidate, and a find that overlaps its head box is dropped
            // altogether.
            if (note.dots > 0) {
                bTaken = DotRectsMeet(note.headBox, dot);
                continue;
            }
            const long long dx = (note.headBox.left + note.headBox.right - 1) / 2 - cx;
            const long long dy = (note.headBox.top + note.headBox.bottom - 1) / 2 - cy;
            // Squared distances suffice for comparing; on a tie the earlier note stays.
            if (nearest < 0 || dx * dx + dy * dy < nBest) {
                nearest = i;
                nBest = dx * dx + dy * dy;
            }
        }
        if (bTaken || nearest < 0)
            continue;
        // The receiver need not be the head whose band was searched. From the next round on this
        // dot is an obstacle, too.
        notes[nearest].dots = 1;
        notes[nearest].dotsBox = dot;
    }
}

void CLocStem::DecideDots()
{
    int counts[STEM_DOTS_MAX + 1] = {};
    for (int i = 0; i < noteCount; ++i)
        ++counts[std::clamp(notes[i].dots, 0, STEM_DOTS_MAX)];
    dots = 0;
    // The strict comparison lets the smaller count win a tie: two heads without dots and two with
    // one give 0.
    for (int d = 1; d <= STEM_DOTS_MAX; ++d)
        if (counts[d] > counts[dots])
            dots = d;
    if (dots == 0)
        return;
    dotsRight = headsBox.right;
    // Only heads that agree with the vote widen the group.
    for (int i = 0; i < noteCount; ++i)
        if (notes[i].dots == dots)
            dotsRight = std::max<int>(dotsRight, notes[i].dotsBox.right);
    box.right = std::max<int>(box.right, dotsRight);
}

} // namespace tv
