#pragma once
// Wipes located symbols out of the page's own 1-bit bitmap so that later
// passes see only unexplained ink: white rectangles, row spans and beam
// quadrilaterals, the staff lines drawn back in black along the staff
// table's knots, the run-length image rebuilt from the changed bits, and a
// copy of the untouched page that can be swapped in and out.
//
// The bitmap is a bottom-up DIB in one block: header, two-entry palette,
// rows padded to 32 bits; bit 1 is white.

#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/PageBitmap.h"

#include <memory>
#include <vector>

namespace tv {

class CLocMgrSet;
class CRunLengthImage;
struct TRecogPageInfo;
struct TStaffTable;

// A staff-line piece to draw back: right exclusive, bottom inclusive.
struct TEraseSegment {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CPageEraser {
public:
    CPageEraser(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}
    CPageEraser(const CPageEraser&) = delete;
    CPageEraser& operator=(const CPageEraser&) = delete;

    // Puts the page's own bitmap back when a copy is swapped in, so that
    // the copy's owner may free it, and forgets the page and the segments.
    void Reset();
    // Binds the eraser to the page's current bitmap and cuts every staff
    // line between two knots into 2^n straight segments.
    void Setup(TRecogPageInfo* pPage, const TStaffTable& table, int n);
    bool IsReady() const { return m_bReady != 0; }

    // A byte copy of the whole current bitmap block; null before Setup.
    std::unique_ptr<BYTE[]> CopyImage() const;
    // Makes the block the page's bitmap, in the page record and in the
    // worker's context, and answers the block it replaced.
    BYTE* SwapImage(BYTE* pBitmap);
    // Whether the page's own bitmap (the one Setup found) is in place.
    bool HoldsPageImage() const;
    BYTE* GetPageImage() const { return m_pPageImage; }
    // Copies the pixels of the rectangle from a saved block of the same size.
    void RestoreRect(const CRect& rect, const BYTE* pSaved);
    // The recogniser's row and column runs from the current bits: 1, or 0
    // when either could not be built.
    int RebuildRunImage();
    // Every segment in black.
    void RedrawStaffLines();
    // White over the rectangle (right and bottom exclusive), clipped.
    void EraseRect(const CRect& rect);
    // White over pixels x0 .. x1 - 1 of row y, clipped.
    void EraseRowSpan(int y, int x0, int x1);
    // White over the quadrilateral whose left side runs down column x1
    // from top1 to bottom1 and whose right side down x2 from top2 to
    // bottom2: a beam, level, rising or falling.
    void EraseQuad(int x1, int top1, int bottom1, int x2, int top2, int bottom2);

    const std::vector<TEraseSegment>& GetSegments() const { return m_segments; }
    const TPageBitmap& GetBitmap() const { return m_bitmap; }
    // The stored rows of the current bitmap.
    const BYTE* GetBits() const { return m_pBits; }

private:
    BYTE* RowOf(int y) const { return m_pBits + size_t(m_height - y - 1) * size_t(m_rowBytes); }
    BITMAPINFOHEADER* Header() const;
    void BindBits(BYTE* pBitmap);

    BYTE m_bReady = 0;
    TRecogPageInfo* m_pPage = nullptr;
    CRunLengthImage* m_pRunImage;
    BYTE* m_pBits = nullptr;
    int m_rowBytes = 0;
    int m_height = 0;
    std::vector<TEraseSegment> m_segments;
    TPageBitmap m_bitmap;
    CLocMgrSet* m_pSet;
    // The block the page record held at Setup: the page's own image.
    BYTE* m_pPageImage = nullptr;
};

} // namespace tv
