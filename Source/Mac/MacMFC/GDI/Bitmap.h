#pragma once
// GDI bitmaps: a pixmap to draw and, for page images, the 32-bit pixel
// buffer it was made from (premultiplied ARGB, rows top-down without
// padding). Device-independent data follows the Win32 layout: rows
// bottom-up, each padded to 4 bytes, the leftmost pixel in a 1-bit row's
// most significant bit.

#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/GlobalMemory.h"

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPixmap;

namespace tv {

// Bitmap kinds of LoadBitmap and its resource lookup.
constexpr int BITMAP_KIND_IMAGE = 0;   // bitmaps and icons
constexpr int BITMAP_KIND_CURSOR = 1;

// The file of a resource id of a kind; empty when the tables have none.
using BitmapResourceLookup = std::function<CString(int nID, int nKind)>;
// Replaces the lookup LoadBitmap reads (by default it finds nothing) and
// answers the previous one.
BitmapResourceLookup SetBitmapResourceLookup(BitmapResourceLookup lookup);
// The file the lookup gives for a resource id of a kind; empty for none.
CString FindBitmapResource(int nID, int nKind);

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap();
    // Loads the resource; a failure leaves the bitmap without (or with a
    // null) pixmap.
    CBitmap(int nID, int nKind);
    ~CBitmap() override;

    // Logs a warning and answers FALSE when the id has no file or the file
    // gives no picture.
    BOOL LoadBitmap(int nID, int nKind);

    QPixmap* GetQPixmap() const { return m_pPixmap.get(); }
    CSize GetSize() const;
    // FALSE for null or without a pixmap.
    BOOL GetBitmap(BITMAP* pBitMap) const;
    // Takes the pixmap; the pixel buffer goes. The handle stays as it is.
    void SetPixmap(QPixmap* pPixmap);

    // The bitmap of 1-bit rows scaled to dstWidth x dstHeight by averaging
    // boxes: grey, or black ink with coverage as alpha; invert swaps ink and
    // paper. FALSE, leaving the bitmap as it was, for an empty size on
    // either side or no data.
    BOOL SetMonochromeBits(int dstWidth, int dstHeight, int srcWidth, int srcHeight, const BYTE* pBits, bool bAsAlpha,
                           bool bInvert);
    // The same from 8-bit grey rows; as alpha, dark pixels become ink.
    BOOL SetGreyBits(int dstWidth, int dstHeight, int srcWidth, int srcHeight, const BYTE* pBytes, bool bAsAlpha);
    // Opaque grey pixels from one byte per pixel, rows top-down.
    BOOL SetGreyImage(int nWidth, int nHeight, const BYTE* pBytes);

    // The buffer as 1-bit rows of the header's size (a bit for each light
    // pixel); pixels beyond the bitmap stay clear. FALSE without a buffer.
    BOOL GetMonochromeBits(const BITMAPINFOHEADER* pHeader, BYTE* pOut) const;
    // 1-bit or 24-bit rows of the header's size; FALSE for other depths.
    BOOL GetDIBits(const BITMAPINFOHEADER* pHeader, BYTE* pOut) const;
    // Coverage in alpha becomes opaque grey and back.
    void AlphaToOpaque();
    void OpaqueToAlpha();
    // A packed DIB of the pixmap in 1 or 8 bits, its header and colour table
    // copied from the format (the table follows the header there); null on
    // failure.
    HGLOBAL CreateDIB(const BITMAPINFOHEADER* pFormat) const;

    // A picture over the pixel buffer, for painting into it; null without
    // a buffer. Call RebuildPixmap after painting.
    std::unique_ptr<QImage> MakeBufferImage();
    // Makes the pixmap again from the buffer and sets the handle.
    void RebuildPixmap();

private:
    void TakeBuffer(int nWidth, int nHeight, std::vector<uint32_t>&& pixels, bool bAlphaMode);
    // Clears the header's rows of nStride bytes, bottom-up, and writes the
    // pixels of each that lie inside the bitmap.
    template <class WritePixel>
    void WriteDIBRows(const BITMAPINFOHEADER& header, size_t nStride, BYTE* pOut, WritePixel writePixel) const;
    uint32_t PixelAt(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_nWidth + x]; }

    std::unique_ptr<QPixmap> m_pPixmap;
    std::vector<uint32_t> m_pixels;   // empty: no buffer
    int m_nWidth = 0;                 // of the buffer
    int m_nHeight = 0;
    bool m_bAlphaMode = false;        // black pixels with coverage in alpha
};

} // namespace tv
