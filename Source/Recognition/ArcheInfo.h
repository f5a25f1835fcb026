#pragma once
// One tie, slur or hairpin found on a page, in page pixels: its box, staff
// and kind, the two strokes of a wedge, the two ends and the span of an
// arc. The arcs locator fills and keeps these records; the page score
// builder reads an arc's ends, bounds, span and curve direction.
//
// Sizes in the tests: L is the staff's second notehead-width mean and T its
// beam-thickness mean (TStaveParams); s its line spacing.

#include "Mac/MacMFC/Object.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CRunLengthImage;
struct TStaveParams;
struct tagImageLine;

// The y of the staff's top line at column x: the top line's y at the first
// knot plus (x - left x) times the slope, truncated.
int SpannerTopLineAt(const TStaveParams& params, int x);

class CArcheInfo : public CObject {
public:
    CArcheInfo(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}

    bool IsHairpin() const;
    bool IsTieOrSlur() const;

    // The y of the edge line at x, through its two points; the second
    // point's y when both share one x.
    int GetUpperLineY(int x) const;
    int GetLowerLineY(int x) const;
    // The span from the first to the second end's x; its rows from the ends
    // to the bounds' far edge (bottom for an arc bowing up, top otherwise).
    void UpdateSpanRect();

    // Into the builder at cursor nCursor, on the arc's staff: a hairpin over
    // the bounds, or a tie (else a slur when allowed), the kind following
    // what the builder made; others are the page's arcs for its note
    // search. 1.
    int Emit(CPageScoreBuilder* pBuilder, int nCursor, BOOL bSlurAllowed, const std::vector<tagImageLine>& others);

    // Whether a new tie or slur candidate is to be dropped: a flat bar, an
    // end that hardly leaves its flat stretch, a solid end, a guitar grid
    // (whose box then replaces the bounds).
    bool IsRejectedArc(const TStaveParams& params);
    // Whether a hairpin is to be dropped for touching a staff; otherwise
    // the staff it belongs to (nStaff or a neighbour) becomes its staff.
    bool AssignStaff(const TStaveParams& params, int nStaff, int nStaffCount);
    // Whether this new tie or slur is taken care of by the stored one,
    // which it may replace or extend.
    bool Absorb(CArcheInfo& existing) const;
    // Whether the edge lines bound an open wedge, opening rightwards
    // (crescendo) or leftwards (decrescendo).
    bool IsCrescendoWedge(const TStaveParams& params) const;
    bool IsDecrescendoWedge(const TStaveParams& params) const;

    // The mean black density of the two stretches between the ends and the
    // bounds, each over the bounds' rows and its end's row; an empty
    // stretch counts 1.
    double MeanEndDensity() const;
    // The share of the columns from the first to the second end that have
    // ink on the page near the arc's curve: the parabola through both ends
    // whose middle reaches the bounds' far edge, give or take two pixels and
    // a quarter of its depth. 0 without columns.
    double InkAlongArc() const;

    CRunLengthImage* m_pRunImage;
    RECT m_bounds{};
    int m_nStaff = 0;   // page staff index
    int m_nKind = 0;    // the palette tool of the symbol
    POINT m_upperLine[2]{};
    POINT m_lowerLine[2]{};
    int m_nEmitted = 0;
    POINT m_first{};    // the left end
    POINT m_second{};
    RECT m_span{};
    // Non-zero when the arc bows downward, its ends at the span's top.
    int m_nCurveDown = 0;
    CLocMgrSet* m_pSet;
    int m_nKept = 0;

private:
    // The column scan of both wedge tests, walking from the wide end.
    bool ScanWedge(const TStaveParams& params, bool bCrescendo) const;
};

} // namespace tv
