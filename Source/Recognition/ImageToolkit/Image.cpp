/*
 * Holds one 1-bit image through a single owning pointer: moves and Detach hand the pointer on and
 * leave null behind, and the destructor frees what is left. GetPixel, SetPixel and Paste reach
 * pixels through PixelByte, which works out the address itself, while rows, crops and fills go
 * through the toolkit's functions.
 */
#include "Recognition/ImageToolkit/Image.h"

#include "Recognition/ImageToolkit/BmpFile.h"
#include "Recognition/ImageToolkit/ImageCrops.h"

#include <algorithm>
#include <utility>

namespace tv {

CImage::CImage(CImage&& other) noexcept : m_pImage(other.Detach()) {}

CImage& CImage::operator=(CImage&& other) noexcept
{
    if (this != &other)
        Reset(other.Detach());
    return *this;
}

CImage::CImage(int nWidth, int nHeight) : m_pImage(NewBilevelImage(nHeight, nWidth)) {}

CImage::CImage(DibImage* pImage) : m_pImage(pImage) {}

CImage::CImage(const BITMAPINFOHEADER* pPacked)
    : m_pImage(ImageFromDIBBits(pPacked, nullptr,
                                reinterpret_cast<const BYTE*>(pPacked) + pPacked->biSize + 2 * sizeof(RGBQUAD)))
{
}

CImage::~CImage()
{
    FreeImage(m_pImage);
}

int CImage::GetWidth() const
{
    return GetImageWidth(m_pImage);
}

int CImage::GetHeight() const
{
    return GetImageHeight(m_pImage);
}

BYTE* CImage::PixelByte(int x, int y) const
{
    // Rows are padded to four bytes and stored bottom-up: a width of 33 needs 5 bytes and takes 8,
    // and y = 0 is the last row in memory.
    const int nStride = ((GetWidth() + 7) / 8 + 3) & ~3;
    return m_pImage->pBits + size_t(GetHeight() - 1 - y) * size_t(nStride) + size_t(x / 8);
}

int CImage::GetPixel(int x, int y) const
{
    return (*PixelByte(x, y) >> (7 - x % 8)) & 1;
}

void CImage::SetPixel(int x, int y, int nValue)
{
    // Bit 7 is the leftmost pixel: x = 10 is byte 1, mask 0x20.
    const BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
    BYTE* pByte = PixelByte(x, y);
    *pByte = nValue ? (*pByte | mask) : (*pByte & ~mask);
}

BYTE* CImage::GetRow(int y) const
{
    return GetImageRow(m_pImage, y);
}

int CImage::GetRowStep() const
{
    return tv::GetRowStep(m_pImage);
}

void CImage::Paste(int x, int y, const CImage& source)
{
    // Clipped on every side, so that no position writes outside the image.
    const int nRight = std::min(x + source.GetWidth(), GetWidth());
    const int nBottom = std::min(y + source.GetHeight(), GetHeight());
    // A negative position skips source pixels: y = -3 starts at source row 3, which lands on row
    // 0.
    for (int j = std::max(0, -y); y + j < nBottom; ++j)
        for (int i = std::max(0, -x); x + i < nRight; ++i)
            SetPixel(x + i, y + j, source.GetPixel(i, j));
}

CImage CImage::Crop(const CRect& rect) const
{
    if (rect.IsRectEmpty())
        return CImage(CopySubImage(m_pImage, 0, 0, GetWidth(), GetHeight()));
    // A negative left or top is refused by ExtractImage, so the result then holds no image.
    return CImage(CopySubImage(m_pImage, rect.left, rect.top, rect.Width(), rect.Height()));
}

int CImage::Fill(int nValue)
{
    return FillRect(m_pImage, 0, 0, GetWidth(), GetHeight(), nValue);
}

DibImage* CImage::Detach()
{
    return std::exchange(m_pImage, nullptr);
}

void CImage::Reset(DibImage* pImage)
{
    // The new image must not be the one already held, which would be freed while the member still
    // points to it.
    DibImage* pOld = std::exchange(m_pImage, pImage);
    FreeImage(pOld);
}

} // namespace tv
