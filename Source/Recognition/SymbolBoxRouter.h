#pragma once
// Routes the ink boxes left on the erased page to the recognisers of rests,
// whole notes, arpeggios, measure repeats, trills and digits. The boxes come
// from Segment, which cuts the staff bands and the gaps between staves by
// alternating column and row projections; the routing itself routes
// nothing yet.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
class TWholeNoteSet;
struct TRecogPageInfo;
struct TStaffTable;

// One box of the router's list: 16-bit page edges, right and bottom at the
// first column and row after the ink (or at the cut rectangle's last ones).
struct TSymbolBox {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
    bool taken;
};

class CSymbolBoxRouter {
public:
    // Option bits; all are on at construction.
    enum {
        segStaffBands = 0x1,
        segGaps = 0x2,
        routeRests = 0x4,
        routeWholeNotes = 0x8,
        routeArpeggios = 0x10,
        routeDynamics = 0x40,
        routeSimiles = 0x80,
        mergePairs = 0x4000,
    };
    // The box list's first capacity and its growth step.
    enum { boxListCapacity = 1000, boxListGrowth = 200 };

    // Takes the column profile buffer for the page width (from the page's
    // DIB) and the box list.
    CSymbolBoxRouter(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, TRecogPageInfo* pPage,
                     TStaffTable* pTable, CLocMgrSet* pSet, TWholeNoteSet* pCollector);
    CSymbolBoxRouter(const CSymbolBoxRouter&) = delete;
    CSymbolBoxRouter& operator=(const CSymbolBoxRouter&) = delete;

    void ClearOption(int nOption) { m_options &= ~nOption; }
    void SetOptions(int nOptions) { m_options = nOptions; }
    int GetOptions() const { return m_options; }
    // Routes nothing yet, so it cuts nothing either: every box would be
    // handed on as unexplained.
    void Run() {}
    // The box list as {x, y, width, height} with width right - left + 1 and
    // height bottom - top + 1, in list order; out is resized to the count.
    void ExportBoxes(std::vector<TBox>& out) const;

    // Cuts the regions the options name into the box list.
    void Segment();
    // The cuts: columns of a region into slices no wider than
    // maxSliceWidth - 1, a slice's row bands, a band's column runs and a
    // run's row bands, the last giving the boxes.
    void CutColumns(const TShortRect& region, int maxSliceWidth);
    void CutRows(const TShortRect& slice);
    void CutBandColumns(const TShortRect& band);
    void CutBandRows(const TShortRect& piece);
    // Appends the box; with bMerge, first joins it with a box that has a
    // corner inside it or holds one of its corners (edges included), again
    // and again while the union meets another.
    void AddBox(const TShortRect& box, bool bMerge);
    // Joins the box with the last-listed box that touches it by a corner:
    // that box leaves the list and the union is added with merging.
    bool MergeWithOverlapping(const TShortRect& box);
    // Room for n more boxes.
    void Grow(int n);

    int GetBoxCount() const { return m_boxCount; }
    const TSymbolBox& GetBox(int i) const { return m_boxes[i]; }

private:
    // A profile buffer and its entry count, replaced by a larger block when
    // a rectangle needs more entries.
    struct TProfileBuffer {
        std::unique_ptr<int16_t[]> data;
        int count = 0;

        int16_t* Reserve(int n);
    };
    // The row bands of a profile of H rows: [f, e) from a row with more than
    // one black pixel over the rows with any, e the last row when the ink
    // reaches it.
    template <class Visit> static void ForEachRowBand(const int16_t* pProfile, int H, Visit visit);
    // Only rectangles inside the run-length image have profiles.
    bool HasProfile(const TShortRect& rect) const;
    int16_t* RowProfile(const TShortRect& rect, TProfileBuffer& buffer);
    // Into the buffer, or into the page-wide column profile without one.
    int16_t* ColumnProfile(const TShortRect& rect, TProfileBuffer* pBuffer, int& nMin);

    CRunLengthImage* m_pRunImage;
    [[maybe_unused]] TStaffTable* const* m_pStaffTableRef;
    std::unique_ptr<int16_t[]> m_columnProfile;
    TProfileBuffer m_rowProfile;
    TProfileBuffer m_bandColumnProfile;
    TProfileBuffer m_bandRowProfile;
    int m_pageWidth = 0;
    int m_options = ~0;
    std::unique_ptr<TSymbolBox[]> m_boxes;
    int m_boxCount = 0;
    int m_boxCapacity = 0;
    TStaffTable* m_pStaffTable;
    int m_pageRect[4] = {};
    [[maybe_unused]] CLocMgrSet* m_pSet;
    [[maybe_unused]] TRecogPageInfo* m_pPageInfo;
    [[maybe_unused]] TWholeNoteSet* m_pWholeNotes;
};

} // namespace tv
