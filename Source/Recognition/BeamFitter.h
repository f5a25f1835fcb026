#pragma once
// Finds the beam that leaves a stem's end by fitting straight slanted bars:
// a level start bar beside the stem end, the best slope over it, then both
// ends extended while the ink holds, at four trial thicknesses, keeping the
// candidate with the most ink and clean paper outside it.

#include "Recognition/BeamLine.h"
#include "Recognition/Ordivo/SlantBar.h"
#include "Recognition/RunLengthImage.h"

namespace tv {

struct CLocStem;
struct TStaveParams;

class TBeamFitter {
public:
    // A bar with its band ink per mille (-1: no bar) and, for a finished
    // candidate, the ink of the band just outside it.
    struct Bar {
        ordivo::TSlantBar bar;
        int ink = -1;
        int outside = -1;
    };

    // The stem's note group, its staff's parameters and the page's set; none
    // is owned.
    TBeamFitter(const CLocStem* pStem, const TStaveParams* pParams, CLocMgrSet* pSet)
        : m_pStem(pStem), m_pParams(pParams), m_pSet(pSet)
    {
    }

    // The beams at the stem's top and bottom; of two, the shorter goes (the
    // top one on equal lengths).
    void FindBeams(TBeamLine& top, TBeamLine& bottom) const;

    // The steps of the search, side 0 the stem's top and 1 its bottom.
    Bar FindBeamAtSide(int nSide) const;
    Bar FindStartBar(int nThickness, int nSide) const;
    Bar FitAngle(const Bar& start, int nSide) const;
    Bar TakeEndPiece(const Bar& bar, int nEnd) const;
    // The piece extended in the direction (-1 left, +1 right) while parallel
    // copies keep the ink, then trimmed back to the first weak slice.
    Bar ExtendEnd(const Bar& piece, int nSide, int nDirection) const;
    // The bar with its outside ink; ink -1 when the outside is inked.
    Bar CheckOutside(const Bar& bar, int nSide) const;

    // Whether candidate p replaces the chosen r: clean outside first, then
    // clearly more ink, then on equal ink the clearly longer, or the
    // thicker one not clearly shorter (s the line spacing).
    static bool IsBetterCandidate(const Bar& r, const Bar& p, int s);

    // The band ink of the bar per mille; -1 for a bar outside the page or
    // without thickness.
    int BarInk(const ordivo::TSlantBar& bar) const;
    bool IsBarInPage(const ordivo::TSlantBar& bar) const;

private:
    Bar TrimEnd(const Bar& extended, const Bar& piece, const Bar& lastAccepted, int nDirection) const;
    int LineSpacing() const;
    const CRunLengthImage& Image() const;

    const CLocStem* m_pStem;
    const TStaveParams* m_pParams;
    CLocMgrSet* m_pSet;
    // The page around the stem end being searched: the search counts the
    // same columns over and over.
    mutable TColumnInkTable m_ink;
};

// The row of the bar's upper edge at column x, interpolated (or extended)
// along it and rounded half away from zero.
int SlantBarYAt(const ordivo::TSlantBar& bar, int x);

} // namespace tv
