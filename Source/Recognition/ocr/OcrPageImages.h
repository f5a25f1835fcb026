#pragma once
// The three views of one page that every text engine reads. The page's job
// owns them; the engines work on copies.

namespace tv {

struct BITMAPINFOHEADER;
struct DibImage;
class TVPix;

struct TOcrPageImages {
    // The packed 1-bit DIB (header, two-entry palette, bottom-up rows) with
    // ink as 0 bits.
    const BITMAPINFOHEADER* pPackedDib = nullptr;
    // The same page for its width and height.
    const DibImage* pImage = nullptr;
    // The same page for Tesseract.
    TVPix* pPix = nullptr;
};

} // namespace tv
