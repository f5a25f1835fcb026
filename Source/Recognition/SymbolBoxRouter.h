#pragma once
// Routes the ink boxes of a page to the recognisers of rests, whole notes,
// arpeggios, dynamics and pedal marks, measure repeats, trills and digits.
// The boxes come from Segment, which cuts the staff bands and the gaps
// between staves by alternating column and row projections; each box goes
// through the recogniser cascade, close pairs of the boxes left are joined
// and offered again, and what is still left is tried with the rest and
// trill nets and as a single digit on the untouched page. The boxes nothing
// took are exported for the neural-net merge.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/SimileDetector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

class CDynamicsClassifier;
class CLocMgrSet;
class CPageRecognizer;
class CProgressInterface;
class CRestClassifier;
class CRunLengthImage;
class CWholeNoteFinder;
class TWholeNoteSet;
struct TRecogPageInfo;
struct TStaffTable;
struct TWholeNoteResult;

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
    // The measure-repeat net's label of a measure-repeat mark.
    static constexpr int MEASURE_REPEAT_LABEL = 193;
    // The box list's first capacity and its growth step.
    enum { boxListCapacity = 1000, boxListGrowth = 200 };

    // The options of the run between the staves on the scanned page.
    static constexpr int DYNAMICS_OPTIONS = segGaps | routeDynamics | mergePairs;
    // A box that overlaps a found whole note by this share of the smaller
    // area (per mille) or more is dropped.
    static constexpr int WHOLE_NOTE_OVERLAP_PER_MILLE = 400;

    // Takes the column profile buffer for the page width (from the page's
    // DIB) and the box list.
    CSymbolBoxRouter(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, TRecogPageInfo* pPage,
                     TStaffTable* pTable, CLocMgrSet* pSet, TWholeNoteSet* pCollector);
    ~CSymbolBoxRouter();
    CSymbolBoxRouter(const CSymbolBoxRouter&) = delete;
    CSymbolBoxRouter& operator=(const CSymbolBoxRouter&) = delete;

    void ClearOption(int nOption) { m_options &= ~nOption; }
    void SetOptions(int nOptions) { m_options = nOptions; }
    int GetOptions() const { return m_options; }
    // Segment, then RouteBoxes unless a cancel came after the segmentation;
    // two steps of the progress when given.
    void Run(CProgressInterface* pProgress);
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

    // Offers the boxes to the recognisers the options name: the cascade
    // over every box with an extent, pair merging, the whole-note search
    // and the rest, trill and digit passes; two steps of the progress. A
    // page without staves is not routed: false.
    bool RouteBoxes(CProgressInterface* pProgress);
    // The cascade: rest, whole note, arpeggio line, dynamics or pedal mark,
    // measure repeat (confirmed by the measure-repeat net on a square of
    // the staff's height); true when one took the box, which it may have
    // moved.
    bool ClassifyBox(CRect& box);
    // Offers the unions of close untaken pairs to the cascade; a union
    // taken takes both boxes and every untaken box inside it. True when
    // one was taken. A cancel stops after the current first box.
    bool MergeNearbyPairs(int avgSpacing, CProgressInterface* pProgress);
    // Neither box holds the other (edges included) and their union is no
    // wider and no taller than the limit.
    static bool IsMergeablePair(const TSymbolBox& a, const TSymbolBox& b, int limit);
    // Each taken box is replaced by the last box of the list.
    void RemoveTakenBoxes();
    // The staff whose middle lies nearest to the box's centre, the lower
    // index on a tie; 0 without staves.
    int NearestStaff(const CRect& rect) const;
    // Drops every box that overlaps one of the whole notes by at least
    // WHOLE_NOTE_OVERLAP_PER_MILLE of the smaller of the two areas. The
    // routing gives it the notes of the position search and the heads the
    // cascade found, whose boxes may have been cut apart.
    void RemoveBoxesOverWholeNotes(const std::vector<TWholeNoteResult>& notes);

private:
    // The box as the recognisers of the passes take it: {left, top,
    // right - left, bottom - top}.
    static TBox PassBox(const TSymbolBox& box);
    // The last box moves into place i.
    void RemoveBoxAt(int i);
    // The cascade's steps; each answers whether it took the box.
    bool ClassifyAsRest(CRect& box, int nStaff);
    bool ClassifyAsWholeNote(const CRect& box, int nStaff);
    bool ClassifyAsArpeggio(CRect& box, int nStaff);
    bool ClassifyAsDynamics(CRect& box, int nStaff);
    bool ClassifyAsMeasureRepeat(const CRect& box, int nStaff);
    // A quarter rest of the rules that the rests net reads as a hooked rest
    // is that one (a sixteenth rest's hooks can pass the quarter rest's
    // zigzag tests); the code the net gives, else the code given.
    int HookedRestByNet(const CRect& box, int nStaff, int code) const;
    // The first untaken box above the rest, within half its height above
    // and half its width on either side; -1 when none.
    int FindBoxAboveRest(const CRect& rest) const;
    // The whole-note search on the boxes left, its notes to the collector
    // and the boxes under them dropped.
    void SearchWholeNotes();
    // The rest net, trill and digit passes, run on the untouched page.
    void RunUntouchedPagePasses();
    void FindNetRests();
    void FindTrills();
    void FindSingleDigits();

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
    TStaffTable* const* m_pStaffTableRef;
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
    // The recognisers exist only while RouteBoxes runs.
    std::unique_ptr<CRestClassifier> m_pRestClassifier;
    std::unique_ptr<CWholeNoteFinder> m_pWholeNotes;
    std::unique_ptr<CDynamicsClassifier> m_pDynamics;
    // The whole-note heads the cascade found, for the overlap drop.
    std::vector<TWholeNoteResult> m_cascadeWholeNotes;
    CLocMgrSet* m_pSet;
    CSimileDetector m_simile;
    TRecogPageInfo* m_pPageInfo;
    TWholeNoteSet* m_pStemlessNotes;
};

// Pipeline stage 7: dynamics and pedal marks in the gaps between the staves
// of the scanned page, by a router with DYNAMICS_OPTIONS on the recogniser's
// run image, staff table and location-manager set. A page without staves
// is skipped.
void LocateDynamicsBetweenStaves(CPageRecognizer* pRecognizer, TRecogPageInfo* pPage, TStaffTable* pStaves,
                                 CProgressInterface* pProgress);

} // namespace tv
