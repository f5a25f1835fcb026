#pragma once
// The articulation marks above and below a note group. Each finder builds
// a window above the group and one below it, runs its shape detector in
// each and returns the two bits of the group's mark word it found (the
// first of a pair above, the second below; the bowings both stand above)
// with the box of each mark. The group box is the stem and heads; T is the
// staff's column ink, N its filled-head width, yTop and yBottom the top and
// bottom line at the group's centre column. The detectors measure in the
// staff's work buffers 4 and 5.

#include "Mac/MacMFC/ShortRect.h"

namespace tv {

class CLocMgrSet;
struct TStaveParams;

// Mark bits as the finders return them.
constexpr int MARK_UP_BOW = 0x1;
constexpr int MARK_DOWN_BOW = 0x2;
constexpr int MARK_FERMATA_ABOVE = 0x4;
constexpr int MARK_FERMATA_BELOW = 0x8;
constexpr int MARK_ACCENT_ABOVE = 0x10;
constexpr int MARK_ACCENT_BELOW = 0x20;
constexpr int MARK_STRONG_ACCENT_ABOVE = 0x40;
constexpr int MARK_STRONG_ACCENT_BELOW = 0x80;
constexpr int MARK_TENUTO_ABOVE = 0x100;
constexpr int MARK_TENUTO_BELOW = 0x200;
constexpr int MARK_STACCATO_ABOVE = 0x400;
constexpr int MARK_STACCATO_BELOW = 0x800;

// The inputs every finder shares.
struct TMarkSearch {
    TShortRect group;
    int T = 0;
    int N = 0;
    int yTop = 0;
    int yBottom = 0;
};

int FindFermataMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                     TShortRect& outBelow);
// Down-bow and up-bow, both above the group.
int FindBowingMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outDownBow,
                    TShortRect& outUpBow);
int FindAccentMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                    TShortRect& outBelow);
int FindStrongAccentMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params,
                          TShortRect& outAbove, TShortRect& outBelow);
int FindTenutoMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                    TShortRect& outBelow);
// Below first: a dot there ends the search, so never both bits.
int FindStaccatoMarks(CLocMgrSet& set, const TMarkSearch& search, const TStaveParams& params, TShortRect& outAbove,
                      TShortRect& outBelow);

// The detectors of this file: 1 with the mark's box, else 0.
// An accent ">" with its apex on the right.
int FindAccentShape(CLocMgrSet& set, const TShortRect& window, int T, int N, const TStaveParams& params,
                    TShortRect& out);
// A horizontal dash about a head wide; bBelow searches from the top down.
int FindTenutoDash(CLocMgrSet& set, const TShortRect& window, const TShortRect& group, int T, int N,
                   const TStaveParams& params, TShortRect& out, bool bBelow);
// A bar with a leg down at each end.
int FindDownBowShape(CLocMgrSet& set, const TShortRect& window, int N, const TStaveParams& params, TShortRect& out);

} // namespace tv
