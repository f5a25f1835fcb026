#pragma once
// A movable owner of one 1-bit toolkit image with pixel access; (x, y)
// counts from the top-left pixel.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ImageToolkit/DibImage.h"

namespace tv {

class CImage {
public:
    CImage() = default;
    CImage(CImage&& other) noexcept;
    CImage& operator=(CImage&& other) noexcept;
    // A cleared 1-bit image.
    CImage(int nWidth, int nHeight);
    // Adopts the image.
    explicit CImage(DibImage* pImage);
    // A packed 1-bit bitmap: the header, two colour entries, the rows.
    explicit CImage(const BITMAPINFOHEADER* pPacked);
    virtual ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    int GetWidth() const;
    int GetHeight() const;
    // No bounds checks.
    int GetPixel(int x, int y) const;
    void SetPixel(int x, int y, int nValue);
    BYTE* GetRow(int y) const;
    int GetRowStep() const;
    // The source's pixels from (x, y) on, cut at this image's edges.
    void Paste(int x, int y, const CImage& source);
    // The rectangle cut at the right and bottom edges; an empty rectangle
    // copies the whole image.
    CImage Crop(const CRect& rect) const;
    // Sets (non-zero) or clears every pixel; -1 for an image not 1-bit.
    int Fill(int nValue);
    // The image, leaving this empty.
    DibImage* Detach();
    // Takes the new image, then frees the old one.
    void Reset(DibImage* pImage);

private:
    BYTE* PixelByte(int x, int y) const;

    DibImage* m_pImage = nullptr;
};

} // namespace tv
