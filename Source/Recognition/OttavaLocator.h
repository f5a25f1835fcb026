#pragma once
// The ottava lines of a page: the figure 8 (or a word beginning with g)
// in small pieces of ink above or below a staff, read by the text engine,
// with the hook at the line's end telling above from below. The member of
// the location-manager set that keeps them, answers whether a rectangle
// lies on one and hands them to the page score.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/StaveParams.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CProgressInterface;
struct TStaffTable;
class CRunLengthImage;

// One ottava found: the rectangles of its figure's parts, its box, its
// staff (-1 discarded) and its hook (+1 down, -1 up, 0 undecided).
struct TOttava {
    std::vector<CRect> parts;
    CRect rect;
    int staff = -1;
    int direction = 0;
};

class COttavaLocator {
public:
    COttavaLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    // Empties the lists (after each page).
    void Reset();
    // Each ottava into its staff of the builder, in the order found.
    void Transfer(CPageScoreBuilder* pBuilder, int nCursor);
    // The regions above and below every staff with location data, a cancel
    // checked after each staff; then the misplaced and doubled ones go.
    void Run(TStaffTable& table, CProgressInterface* pProgress);
    // Whether some ottava's box and the rectangle share a positive area.
    bool IsInOttava(const CRect& rect) const;

    // The ottavas found on the page.
    std::vector<TOttava> m_ottavas;

private:
    // The staff's top line at x; its bottom line is staffHeight below.
    static int TopLineAt(const TStaveParams& params, int x);
    const TStaveParams* ParamsOf(int nStaff) const;
    void SearchStaff(const TStaffTable& table, int c);
    // The small components of the region, grouped and read.
    void FindInRegion(const CRect& region);
    void CollectComponents(const CRect& region);
    void GroupComponents();
    void ReadClusters();
    // +1 hook down, -1 hook up, 0 none, at the cluster's right end.
    int FindHook(const std::vector<CRect>& cluster);
    void Finish();

    CRunLengthImage* m_pRunImage;
    CLocMgrSet* m_pSet;
    // The staff being searched.
    TStaveParams m_params;
    int m_nStaffCount = 0;
    int m_nCurrent = 0;
    // The region's small components by left x, and their horizontal runs.
    std::vector<CRect> m_components;
    std::vector<std::vector<CRect>> m_clusters;
    // Per-column counts of the hook test.
    std::vector<int16_t> m_work;
};

} // namespace tv
