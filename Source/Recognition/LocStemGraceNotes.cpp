// Grace notes in front of a note group: a short stem of grace-note size
// whose picture the grace-note classifier takes.

#include "Recognition/LocStaveData.h"

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrGraceNotes.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PictureClassifier.h"
#include "Recognition/RunLengthImage.h"

#include <algorithm>

namespace tv {

namespace {

// Edge columns and rows holding less than this share of the box's fullest
// column or row are trimmed off a grace-note box.
constexpr int GRACE_TRIM_PERCENT = 20;

// The black runs of column x that meet rows top .. bottom - 1, each as
// the caller's (start, end) with the page's own ends.
template <typename Visit>
void ForEachBlackRun(const CRunLengthImage& image, int x, int top, int bottom, Visit visit)
{
    for (int y = top; y < bottom;) {
        int start = y;
        int end = 0;
        const int kind = image.GetColumnRunAt(x, start, end);
        if (end <= y)
            break;
        if (kind == RUN_BLACK)
            visit(start, end);
        y = end;
    }
}

// The edge lines of a profile below a fifth of its fullest line: the first
// and one past the last line kept.
void TrimGraceProfile(const int16_t* pCounts, int n, int& a, int& b)
{
    const int nMax = *std::max_element(pCounts, pCounts + n);
    a = 0;
    b = n;
    while (a + 1 < b && 100 * pCounts[a] < GRACE_TRIM_PERCENT * nMax)
        ++a;
    while (b - 1 > a && 100 * pCounts[b - 1] < GRACE_TRIM_PERCENT * nMax)
        --b;
}

// The box cut to its ink: the edge columns and rows below a fifth of the
// fullest column or row go.
void TrimGraceBoxToInk(const CRunLengthImage& image, CRect& box, int16_t* pCounts)
{
    if (box.IsRectEmpty())
        return;
    int a = 0;
    int b = 0;
    image.CountBlackByColumns(XYWHFromRect(box), pCounts);
    TrimGraceProfile(pCounts, box.Width(), a, b);
    box.right = box.left + b;
    box.left += a;
    std::fill_n(pCounts, box.Height(), int16_t{0});
    for (int x = box.left; x < box.right; ++x) {
        ForEachBlackRun(image, x, box.top, box.bottom, [&](int start, int end) {
            for (int y = std::max(start, static_cast<int>(box.top)); y < std::min(end, static_cast<int>(box.bottom)); ++y)
                ++pCounts[y - box.top];
        });
    }
    TrimGraceProfile(pCounts, box.Height(), a, b);
    box.bottom = box.top + b;
    box.top += a;
}

// The longest black run of column x that meets rows top .. bottom - 1, as
// a box of the given columns; an empty one when there is none.
CRect LongestColumnRun(const CRunLengthImage& image, int x, int top, int bottom, int left, int right)
{
    CRect run(left, top, right, top);
    ForEachBlackRun(image, x, top, bottom, [&](int start, int end) {
        if (end - start > run.Height()) {
            run.top = start;
            run.bottom = end;
        }
    });
    return run;
}

// The rows of the grace head: it hangs left of the stem's lower end, or
// right of its upper end when the stem points down. At each end the head's
// rows are the longest black run, in the column a quarter of a hollow head
// beside the stem (the box's fullest column), that meets the box's line
// spacing at that end; the longer of the two is the head. A head on a line
// takes the line into its run, and a line or a flag alone is shorter than
// a head. Without ink at either end, the box's lowest spacing.
CRect GraceHeadRows(const CRunLengthImage& image, const CRect& box, int s, int Wh, int16_t* pCounts)
{
    image.CountBlackByColumns(XYWHFromRect(box), pCounts);
    const int xStem = box.left + static_cast<int>(std::max_element(pCounts, pCounts + box.Width()) - pCounts);
    const CRect lower = LongestColumnRun(image, std::max(0, xStem - Wh / 4), std::max(box.top, box.bottom - s),
                                         box.bottom, box.left, box.right);
    const CRect upper = LongestColumnRun(image, std::min(image.GetWidth() - 1, xStem + Wh / 4), box.top,
                                         std::min(box.bottom, box.top + s), box.left, box.right);
    if (upper.Height() > lower.Height())
        return upper;
    if (lower.Height() > 0)
        return lower;
    return CRect(box.left, box.bottom - s, box.right, box.bottom);
}

} // namespace

char CLocMgrSet::ClassifyGracePicture(const CRect& box) const
{
    if (m_graceClassifier)
        return m_graceClassifier(box);
    // The page's ink as set pixels: the inverted crop of the page.
    CImage picture(box.Width(), box.Height());
    picture.Fill(0);
    for (int x = box.left; x < box.right; ++x) {
        ForEachBlackRun(*m_pRunImage, x, box.top, box.bottom, [&](int start, int end) {
            for (int y = std::max(start, static_cast<int>(box.top)); y < std::min(end, static_cast<int>(box.bottom)); ++y)
                picture.SetPixel(x - box.left, y - box.top, 1);
        });
    }
    TLinearPictureClassifier classifier(TLinearPictureClassifier::setGraceNotes);
    return classifier.Classify(&picture);
}

int CLocStem::FindGraceStem(CRect& box, TStaveParams& params)
{
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    const CRunLengthImage& image = *locSet->GetRunImage();
    const int s = params.pStaff->lineSpacing();
    const int Wh = params.plainWidth.mean;
    params.ClipToPage(box);
    if (box.IsRectEmpty())
        return 0;
    long long nSum = 0;
    int nMax = -1;
    int xMax = box.left;
    for (int x = box.left; x < box.right; ++x) {
        int nBlack = 0;
        ForEachBlackRun(image, x, box.top, box.bottom, [&](int start, int end) {
            // A stroke reaching in from above takes the box's top with it.
            if (start < box.top && box.Height() < 8 * s)
                box.top = start;
            nBlack += std::min(end, static_cast<int>(box.bottom)) - std::max(start, static_cast<int>(box.top));
        });
        nSum += nBlack;
        if (nBlack > nMax) {
            nMax = nBlack;
            xMax = x;
        }
    }
    if (nSum < static_cast<long long>(Wh) * Wh || 10 * nMax < 16 * s)
        return 0;
    int runTop = 0;
    int runBottom = 0;
    ForEachBlackRun(image, xMax, box.top, box.bottom, [&](int start, int end) {
        const int a = std::max(start, static_cast<int>(box.top));
        const int b = std::min(end, static_cast<int>(box.bottom));
        if (b - a > runBottom - runTop) {
            runTop = a;
            runBottom = b;
        }
    });
    const int nRun = runBottom - runTop;
    if (10 * nRun < 15 * s || 10 * nRun > 31 * s)
        return 0;
    box = CRect(xMax - Wh / 2, runTop, xMax + Wh / 2 + 1, runBottom);
    params.ClipToPage(box);
    TrimGraceBoxToInk(image, box, params.GetWorkBuffer(5));
    return 10 * box.Height() <= 35 * s ? 1 : 0;
}

int CLocStem::FindGraceNote(CLocMgrGraceNotes& manager, TStaveParams& params)
{
    CLocStaveData* pData = locSet->FindStaveData(&params);
    if (pData == nullptr)
        return 0;
    const int Wh = params.plainWidth.mean;
    const CPoint span = pData->GetStaffSpanAt((box.left + box.right) / 2);
    CRect search(std::max(0, box.left - 3 * Wh / 2), std::min(box.top, static_cast<LONG>(span.x)), box.left - 5,
                 std::max(box.bottom, static_cast<LONG>(span.y)));
    if (search.IsRectEmpty() || FindGraceStem(search, params) == 0)
        return 0;
    // A short stem under a beam of the page is a beamed note's.
    CRect beam = search;
    if (locSet->FindBeamAt(beam, 0))
        return 0;
    if (locSet->ClassifyGracePicture(search) == '0')
        return 0;
    const int nPitch = params.PitchAt(GraceHeadRows(*locSet->GetRunImage(), search, params.pStaff->lineSpacing(),
                                                    Wh, params.GetWorkBuffer(5)));
    CLocMgrGraceNotes::TGraceNotesData* pRecord = manager.AddUnique(pData->staffNo, search);
    if (pRecord == nullptr)
        return 0;
    CLocStem grace(locSet, true);
    grace.notes[0] = CLocNote(locSet, search, nPitch, 255, 0);
    grace.notes[0].used = grace.notes[0].valid = 1;
    grace.noteCount = 1;
    grace.stemRect = grace.box = search;
    grace.SortNotes();
    grace.UpdateHeadBoxes();
    pRecord->m_notes.push_back(grace);
    return 1;
}

} // namespace tv
