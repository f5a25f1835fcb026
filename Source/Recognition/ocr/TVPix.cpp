/*
 * Loads, cuts and pastes Leptonica images held by a single owner. Loading takes the whole file
 * into memory first and lets Leptonica decode it from there. Cutting goes through Leptonica's clip
 * and, when the box starts left of or above the image, pastes the clip onto a white canvas of the
 * box's full size. Either way, pixel (0, 0) of a non-empty cut stands for the box's top-left
 * corner, so callers can map positions back by adding that corner.
 */
#include "Recognition/ocr/TVPix.h"

#include "Mac/MacMFC/IO/File.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tv {
namespace {

// The whole file, read in pieces; empty when it cannot be opened.
std::vector<l_uint8> ReadPixFileBytes(const char* pszPath)
{
    std::vector<l_uint8> bytes;
    CFile file;
    if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary))
        return bytes;
    constexpr UINT PIECE = 1000;
    l_uint8 piece[PIECE];
    // The last piece is usually shorter than PIECE, so only nRead bytes are appended; a read of 0
    // bytes ends the loop.
    for (UINT nRead = file.Read(piece, PIECE); nRead > 0; nRead = file.Read(piece, PIECE))
        bytes.insert(bytes.end(), piece, piece + nRead);
    file.Close();
    return bytes;
}

} // namespace

TVPix::TVPix(int nWidth, int nHeight, const TVPix& model)
{
    if (!model.m_pPix)
        return;
    m_pPix = pixCreateNoInit(nWidth, nHeight, pixGetDepth(model.m_pPix));
    if (m_pPix) {
        pixSetXRes(m_pPix, pixGetXRes(model.m_pPix));
        pixSetYRes(m_pPix, pixGetYRes(model.m_pPix));
    }
}

TVPix::TVPix(const TVPix& source, const TBox& box)
{
    if (!source.m_pPix)
        return;
    BOX* pBox = boxCreate(box.x, box.y, box.width, box.height);
    if (!pBox)
        return;
    m_pPix = pixClipRectangle(source.m_pPix, pBox, nullptr);
    // The clip is a new image that does not hold on to the box, so the box is freed here whether
    // or not the clip succeeded.
    boxDestroy(&pBox);
}

TVPix::TVPix(TVPix&& other) noexcept
    : m_pPix(std::exchange(other.m_pPix, nullptr))
{
}

TVPix& TVPix::operator=(TVPix&& other) noexcept
{
    // Without this test a self-move would free the image and then keep nothing.
    if (this != &other) {
        Clear();
        m_pPix = std::exchange(other.m_pPix, nullptr);
    }
    return *this;
}

TVPix::~TVPix()
{
    Clear();
}

void TVPix::Swap(TVPix& other) noexcept
{
    std::swap(m_pPix, other.m_pPix);
}

void TVPix::LoadTiff(const char* pszPath, int nPage)
{
    Clear();
    if (!pszPath)
        return;
    const std::vector<l_uint8> bytes = ReadPixFileBytes(pszPath);
    if (bytes.empty())
        return;
    FILE* pStream = fopenReadFromMemory(bytes.data(), bytes.size());
    if (!pStream)
        return;
    // The stream may read straight from the vector's memory, so bytes has to outlive lept_fclose
    // below.
    m_pPix = nPage >= 0 ? pixReadStreamTiff(pStream, nPage) : pixReadStream(pStream, 0);
    lept_fclose(pStream);
}

void TVPix::Clear()
{
    if (m_pPix)
        pixDestroy(&m_pPix);
    m_pPix = nullptr;
}

TVPix CopyPixClipped(const TVPix& image, const TBox& box)
{
    if (box.width <= 0 || box.height <= 0 || !image.HasImage())
        return TVPix();
    // Example: a box at x -3, 10 wide, has a left overhang of 3, so inside starts at 0 and is 7
    // wide. The clip is later pasted at column 3 of a canvas 10 wide.
    TBox inside = box;
    const int nLeftOverhang = std::max(0, -box.x);
    const int nTopOverhang = std::max(0, -box.y);
    inside.x += nLeftOverhang;
    inside.width -= nLeftOverhang;
    inside.y += nTopOverhang;
    inside.height -= nTopOverhang;
    if (inside.width <= 0 || inside.height <= 0 || inside.x >= pixGetWidth(image.GetPix()) ||
        inside.y >= pixGetHeight(image.GetPix()))
        return TVPix();
    TVPix clip(image, inside);
    // With no overhang on the left or top the clip already starts at the box's corner. It may
    // still be smaller than the box.
    if (!clip.HasImage() || (nLeftOverhang == 0 && nTopOverhang == 0))
        return clip;
    TVPix padded(box.width, box.height, image);
    if (!padded.HasImage())
        return TVPix();
    // The canvas comes with unset pixels, so it must be painted before the clip covers part of it.
    pixSetBlackOrWhite(padded.GetPix(), L_SET_WHITE);
    PastePix(padded.GetPix(), clip.GetPix(), nLeftOverhang, nTopOverhang);
    return padded;
}

void PastePix(Pix* pDestination, Pix* pSource, int dx, int dy)
{
    if (!pDestination || !pSource)
        return;
    if (pixGetDepth(pSource) == 1) {
        const int nWidth = pixGetWidth(pSource);
        const int nHeight = pixGetHeight(pSource);
        const int nDestWidth = pixGetWidth(pDestination);
        const int nDestHeight = pixGetHeight(pDestination);
        for (int y = 0; y < nHeight; ++y) {
            const int ty = y + dy;
            if (ty < 0 || ty >= nDestHeight)
                continue;
            for (int x = 0; x < nWidth; ++x) {
                const int tx = x + dx;
                if (tx < 0 || tx >= nDestWidth)
                    continue;
                // The raw bit is carried over. CopyPixClipped gives both images the same depth, so
                // there a 1-bit clip arrives unchanged.
                l_uint32 value = 0;
                pixGetPixel(pSource, x, y, &value);
                pixSetPixel(pDestination, tx, ty, value);
            }
        }
        return;
    }
    switch (pixGetDepth(pDestination)) {
    case 1:
        pixBlendMask(pDestination, pDestination, pSource, dx, dy, 1.0f, L_BLEND_WITH_INVERSE);
        break;
    case 8:
        pixBlendGray(pDestination, pDestination, pSource, dx, dy, 1.0f, L_BLEND_GRAY, 0, 0);
        break;
    default:
        pixBlendColor(pDestination, pDestination, pSource, dx, dy, 1.0f, 0, 0);
        break;
    }
}

} // namespace tv
