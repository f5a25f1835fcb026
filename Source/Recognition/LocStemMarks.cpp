// The search for the marks around a note group: the articulation finders
// in their order, then the mordent.

#include "Recognition/LocStaveData.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/MordentFinder.h"
#include "Recognition/NoteGroupMarks.h"
#include "Recognition/RecogList.h"

#include <algorithm>

namespace tv {

namespace {

// FindMarks ORs a finder's result straight into marks and tests it by bit index, so the flags
// asserted here must equal 1 shifted by their CLocStem index.
static_assert(MARK_UP_BOW == 1 << CLocStem::markUpBow && MARK_DOWN_BOW == 1 << CLocStem::markDownBow);
static_assert(MARK_FERMATA_ABOVE == 1 << CLocStem::markFermataAbove);
static_assert(MARK_ACCENT_ABOVE == 1 << CLocStem::markAccentAbove);
static_assert(MARK_STRONG_ACCENT_ABOVE == 1 << CLocStem::markStrongAccentAbove);
static_assert(MARK_TENUTO_ABOVE == 1 << CLocStem::markTenutoAbove);
static_assert(MARK_STACCATO_ABOVE == 1 << CLocStem::markStaccatoAbove);

CRect MarkRect(const TShortRect& rect)
{
    return CRect(rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

void CLocStem::FindMarks(TStaveParams& params)
{
    // The bits are cleared before the early return, so a group without a set or a staff ends with
    // no marks. The boxes are not cleared: read one only when its bit is set.
    marks = 0;
    if (locSet == nullptr || params.pStaff == nullptr)
        return;
    CLocMgrSet& set = *locSet;
    CRect group = stemRect;
    group.UnionRect(stemRect, headsBox);
    TMarkSearch search;
    SetShortRect(search.group, group.left, group.top, group.right, group.bottom);
    search.T = params.pStaff->columnInk();
    search.N = params.flaggedWidth.mean;
    const CPoint origin = params.GetOrigin();
    const int xc = (group.left + group.right) / 2;
    // The top line is followed along the slope to the group's middle column: with origin (100,
    // 200), slope 0.01 and xc 600, yTop is 205.
    search.yTop = origin.y + static_cast<int>((xc - origin.x) * params.slope);
    search.yBottom = search.yTop + params.staffHeight;

    // Each finder's bits with their boxes at the bits' indexes.
    const auto record = [this](int nFound, int nFirstBit, const TShortRect& first, const TShortRect& second) {
        marks |= nFound;
        if (nFound & (1 << nFirstBit))
            markBoxes[nFirstBit] = MarkRect(first);
        if (nFound & (1 << (nFirstBit + 1)))
            markBoxes[nFirstBit + 1] = MarkRect(second);
    };
    TShortRect a{};
    TShortRect b{};
    record(FindFermataMarks(set, search, params, a, b), markFermataAbove, a, b);
    if (RecogSettingBool(SETTING_RECOGNIZE_BOWINGS)) {
        // The up-bow's box is the second output, the down-bow's the first.
        record(FindBowingMarks(set, search, params, b, a), markUpBow, a, b);
    }
    record(FindAccentMarks(set, search, params, a, b), markAccentAbove, a, b);
    record(FindStrongAccentMarks(set, search, params, a, b), markStrongAccentAbove, a, b);
    record(FindTenutoMarks(set, search, params, a, b), markTenutoAbove, a, b);
    // A fermata has a dot of its own that could pass for a staccato, so this step needs the
    // fermata search to have run first.
    if ((marks & ((1 << markFermataAbove) | (1 << markFermataBelow))) == 0)
        record(FindStaccatoMarks(set, search, params, a, b), markStaccatoAbove, a, b);

    // Without a run image the marks recorded so far stay and just the mordent search is skipped.
    const CRunLengthImage* pImage = set.GetRunImage();
    if (pImage == nullptr)
        return;
    CMordentTracer tracer(*pImage, params);
    // Direction 0 is passed as -1 and direction 1 as +1; with any other value the search goes by
    // the group box alone.
    const bool bFound = direction == 0 || direction == 1
                            ? tracer.FindAtGroupOrStem(group, stemRect, direction == 0 ? -1 : +1)
                            : tracer.FindAtGroup(group);
    if (!bFound)
        return;
    // The base bit is for the sign above the group, the bit after it for the one below.
    const int nBase = tracer.state == CMordentTracer::stateWithStroke ? markMordentAbove : markInvertedMordentAbove;
    const int nBit = nBase + (tracer.above ? 0 : 1);
    marks |= 1 << nBit;
    markBoxes[nBit] = tracer.box;
}

} // namespace tv
