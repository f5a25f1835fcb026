#pragma once
// A location manager: the symbols of one kind found on a page, each a
// page staff index, a box in page pixels and a value whose meaning is the
// kind's. The managers of a page live in its location-manager set, which
// hands their entries to the page score builder staff by staff.
//
// Entries sort by staff ascending, then left edge descending (right to
// left). Compare answers -1 only for "before": it is no strict weak
// ordering, so the sort is the selection sort of SortEntries, never
// std::sort.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Score/GuitarChunkData.h"

#include <memory>
#include <vector>

namespace tv {

class CLocMgrSet;
class CPageEraser;
class CPageScoreBuilder;

class CLocMgr {
public:
    struct TLocMgrData {
        virtual ~TLocMgrData() = default;

        int m_staff = 0;   // page staff index
        CRect m_rc;
        int m_value = 0;
    };

    explicit CLocMgr(CLocMgrSet* pSet) : m_pSet(pSet) {}
    virtual ~CLocMgr() = default;
    CLocMgr(const CLocMgr&) = delete;
    CLocMgr& operator=(const CLocMgr&) = delete;

    // -1 when entry i goes before entry j: a lower staff, or the same staff
    // and a greater left edge.
    virtual int Compare(int i, int j) const;
    virtual void Swap(int i, int j);
    virtual int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Emits entry i into the cursor's staff; kinds that emit override it.
    virtual void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor);
    // Deletes every entry.
    virtual void RemoveAll();
    virtual void Sort() { SortEntries(); }
    // Sorts, then emits every entry, selecting the builder's staff only when
    // it changes from the previous entry's; the entries of a staff the
    // builder does not have are skipped.
    virtual void Transfer(CPageScoreBuilder* pBuilder, int nCursor);
    // The largest overlap area between the box and an entry's box; 0
    // without entries.
    virtual int MaxOverlap(const TBox& box) const;
    // Erases every entry's box from the page, in entry order.
    virtual void PaintRects(CPageEraser& eraser) const;

    // Appends an entry; the kind's other fields keep their defaults.
    void AddEntry(int nStaff, const CRect& rect, int nValue);
    // Entry i; an index outside the entries throws CLocExc_BadNum.
    TLocMgrData& GetAt(int i) const;
    // Deletes entry i, the later ones moving down; an index outside the
    // entries throws CLocExc_BadNum and changes nothing.
    void RemoveAt(int i);
    // Selection sort through Compare and Swap: only -1 moves an entry.
    void SortEntries();
    // Whether MaxOverlap covers at least perMille of the box; false for a
    // box without area.
    bool OverlapsAtLeast(const TBox& box, int nPerMille) const;
    // Appends an entry unless entries already cover 700 per mille or more
    // of the rectangle.
    void AddUnlessCovered(int nStaff, const CRect& rect);
    // The first entry whose rectangle meets the given one, edges counted as
    // inside (a touching edge meets), whatever its staff; the rectangle
    // becomes the entry's. -1, the rectangle untouched, when none does.
    int FindIntersecting(CRect& rect) const;
    bool Intersects(CRect& rect) const { return FindIntersecting(rect) >= 0; }

    // Appends a record of the manager's kind made by the caller.
    TLocMgrData& AddRecord(std::unique_ptr<TLocMgrData> pEntry);

    CLocMgrSet* GetSet() const { return m_pSet; }

protected:
    // A new record of the manager's kind, so that every entry is one.
    virtual std::unique_ptr<TLocMgrData> NewEntry() const { return std::make_unique<TLocMgrData>(); }

    // Entries in insertion order, or in sorted order after a sort.
    std::vector<std::unique_ptr<TLocMgrData>> m_entries;

private:
    CLocMgrSet* m_pSet;
};

// Whether the overlap covers more than half of the smaller box (per mille,
// integer division); false when either box has no area.
bool OverlapsHalfOfSmaller(const CRect& a, const CRect& b);
// Whether the rectangles share a point, edges included.
inline bool RectsTouch(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// A box's centre in integer halves: ((2 left + width - 1) / 2, likewise).
inline CPoint BoxCentre(const CRect& rect)
{
    return CPoint((rect.left + rect.right - 1) / 2, (rect.top + rect.bottom - 1) / 2);
}
inline long long SquaredDistance(const CPoint& a, const CPoint& b)
{
    const long long dx = a.x - b.x;
    const long long dy = a.y - b.y;
    return dx * dx + dy * dy;
}


// Boxes erased with the others and never emitted: key readings at
// measure starts that turned out to be nothing.
class CLocMgrTrash : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
    void Sort() override {}
};

// Guitar chord grids, kept apart from the chords read into them.
class CLocMgrGuitar : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
    void Sort() override {}
};

class CLocMgrText : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
    void Sort() override {}
};

// Chord diagrams; the chords read into them come with the chord-diagram
// pass.
class CLocMgrGuitarChord : public CLocMgr {
public:
    struct TGuitarChordData : TLocMgrData {
        CGuitarChunkData m_chord;
    };

    using CLocMgr::CLocMgr;
    // Appends a record holding a copy of the chord.
    void Add(int nStaff, const CRect& rect, const CGuitarChunkData& chord);
    // The chord at the box, not looked up in the library.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TGuitarChordData>(); }
};

class CLocMgrOssia : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Emit(int, CPageScoreBuilder*, int) override {}
};

class CLocMgrClef : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    // Left to right within a staff: a change read in a line's first measure
    // opens it only when no clef stands further left, which the builder
    // knows only once that clef has come.
    int Compare(int i, int j) const override;
    // The clef of the entry's code; with 0x80 inside its measure.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
    // A clef of kind 1 (the low four bits of a non-negative low byte)
    // reaches a sixth of its height above and below its box.
    void PaintRects(CPageEraser& eraser) const override;
};

class CLocMgrRest : public CLocMgr {
public:
    struct TRestData : TLocMgrData {
        int m_kind = 0;   // the net's label
        CRect m_rcZone;   // the fermata zone; empty until the emit fills it
    };

    using CLocMgr::CLocMgr;
    // A rest of the value (its duration code) and kind (the label that
    // gave it), unless an existing rest takes it in: a whole or half rest
    // of labels 112, 113 beside one within a line spacing, the parts of a
    // quarter or of an eighth rest (kinds 197, 198, 114 and 199, 200, 115)
    // one above the other within half a spacing, or a rest of the same
    // value it overlaps. CLocExc_BadNumStave for a staff without a block.
    void AddMerged(int nStaff, const CRect& rect, int nValue, int nKind);
    // Whether both corners of the rectangle lie in some rest's fermata zone
    // grown by half its size on every side.
    bool ZoneContains(const CRect& rect) const;
    // The rest with the dots to its right and, when one stands above or
    // below it, its fermata, whose box becomes the rest's zone.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TRestData>(); }
};

// Records whose value is a character code: a sign letter for jumps, the
// weak flag 0 or 1 for measure repeats.
struct TLocMgrCodeData : CLocMgr::TLocMgrData {
    char m_code = 0;
};

class CLocMgrJumps : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Add(int nStaff, const CRect& rect, char code);
    // A segno ('S') or coda ('C') on the nearer barline; other codes emit
    // nothing.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TLocMgrCodeData>(); }
};

class CLocMgrMeasureRepeat : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Sort() override {}
    void Add(int nStaff, const CRect& rect, char code);
    // Marks the measure at the box as repeating the last one; a weak find
    // (code not 0) leaves a measure that holds a chunk alone.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TLocMgrCodeData>(); }
};

class CLocMgrMultiMeasureRests : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    // The measure column at the box rests for the entry's number of
    // measures.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
};

class CLocMgrTrill : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Add(int nStaff, const CRect& rect) { AddEntry(nStaff, rect, 0); }
    // Whether some entry and the rectangle share a positive area.
    bool Intersects(const CRect& rect) const;
    // A trill line over the box.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
};

class CLocMgrFingering : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    // Whether the rectangle covers at least 600 per mille of some entry.
    bool CoversEntry(const CRect& rect) const;
    // The consensus filter in place of a sort: the page's numbers are
    // fingerings only when at least three of the values 1 to 5 occur three
    // times or more; otherwise every entry goes.
    void Sort() override;
    // The number as a text twice as high as the staff's fingerings are on
    // average.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
};

class CLocMgrLongPedal : public CLocMgr {
public:
    struct TLongPedalData : TLocMgrData {
        std::vector<CPoint> m_points;   // the pedal line's steps
    };

    using CLocMgr::CLocMgr;
    void Add(int nStaff, const CRect& rect, const std::vector<CPoint>& points);
    // A pedal line over the box with a step at each point's column.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TLongPedalData>(); }
};

} // namespace tv
