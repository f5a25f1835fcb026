#pragma once
// A Leptonica image with one owner: the page as Tesseract reads it, and the
// crops cut from it. Destroying or replacing the image frees it. The page
// list loads one per page from its file, apart from the 1-bit page the
// staff finders work on.

#include "Mac/MacMFC/Box.h"

struct Pix;

namespace tv {

class TVPix {
public:
    TVPix() = default;
    // Takes ownership of the image (null: empty).
    explicit TVPix(Pix* pPix)
        : m_pPix(pPix)
    {
    }
    // An image of that size, its pixels unset, with the depth and
    // resolution of the model; empty when the model is.
    TVPix(int nWidth, int nHeight, const TVPix& model);
    // The part of the source inside the box (Leptonica's clip); empty when
    // they do not meet.
    TVPix(const TVPix& source, const TBox& box);
    TVPix(TVPix&& other) noexcept;
    TVPix& operator=(TVPix&& other) noexcept;
    TVPix(const TVPix&) = delete;
    TVPix& operator=(const TVPix&) = delete;
    ~TVPix();

    void Swap(TVPix& other) noexcept;

    // Drops the current image, then reads page nPage (from 0) of a TIFF
    // file, or with a negative nPage any image file Leptonica knows. A path
    // that begins with ':' names a built-in resource. A file that cannot be
    // opened or decoded, or a page it does not have, leaves it empty.
    void LoadTiff(const char* pszPath, int nPage = -1);
    bool HasImage() const { return m_pPix != nullptr; }
    // Null when empty; stays owned.
    Pix* GetPix() const { return m_pPix; }
    void Clear();

private:
    Pix* m_pPix = nullptr;
};

// The part of the box inside the image. Where the box reaches left of or
// above the image, the result has the box's full size, white where the
// image is not; parts right of or below the image are cut off. Empty when
// the box has no area or misses the image.
TVPix CopyPixClipped(const TVPix& image, const TBox& box);

// The source drawn into the destination with its top-left corner at
// (dx, dy), clipped to the destination: pixel by pixel for a 1-bit source,
// else blended in by the destination's depth.
void PastePix(Pix* pDestination, Pix* pSource, int dx, int dy);

} // namespace tv
