#pragma once
// The net recogniser's 8-bit image. It keeps CImg's layout (sizes, shared
// flag, pixels) so that Image.cpp can lay a shared CImg view over it; no
// other source pays for the CImg header.

#include "Mac/MacMFC/Box.h"

#include <memory>

namespace ordivo {

class Image {
public:
    // Pixel kinds of the (width, height, kind) constructor.
    static constexpr int kNoPixels = 0;
    static constexpr int kGray = 2;
    static constexpr int kColour = 3;

    // The empty image: all sizes 0, no pixels.
    Image() noexcept = default;
    // width × height, depth 1, one channel for kGray and three for kColour;
    // kNoPixels or a size of 0 makes the empty image. Pixels are not
    // initialised. Other kinds throw std::invalid_argument.
    Image(unsigned width, unsigned height, int kind);
    // Copies are deep and never shared.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image();

    unsigned width() const noexcept { return _width; }
    unsigned height() const noexcept { return _height; }
    unsigned depth() const noexcept { return _depth; }
    unsigned spectrum() const noexcept { return _spectrum; }
    bool is_shared() const noexcept { return _is_shared; }
    bool is_empty() const noexcept { return _data == nullptr; }
    unsigned char* data() noexcept { return _data; }
    const unsigned char* data() const noexcept { return _data; }
    // Pixel (x, y) of the first depth plane and channel c; no bounds check.
    unsigned char& operator()(unsigned x, unsigned y, unsigned c = 0) noexcept
    {
        return _data[x + static_cast<size_t>(_width) * (y + static_cast<size_t>(_height) * _depth * c)];
    }
    unsigned char operator()(unsigned x, unsigned y, unsigned c = 0) const noexcept
    {
        return _data[x + static_cast<size_t>(_width) * (y + static_cast<size_t>(_height) * _depth * c)];
    }

    int GetHeight() const noexcept { return static_cast<int>(_height); }
    // {0, 0, width, height}.
    std::unique_ptr<tv::TBox> GetBox() const;

    // True when the first channel has more pixels below 128 than at or above
    // it; a tie is not dark.
    bool IsMostlyDark() const noexcept;
    // Every pixel of the first channel becomes 255 − value.
    void Invert() noexcept;
    // Paints (x, y)…(x + w − 1, y + h − 1) on every depth plane, clipped to
    // the image: grey colour & 255 on one channel, 0xRRGGBB on three; other
    // channel counts stay unchanged.
    void FillRect(int x, int y, int w, int h, int colour);

    // The pixels (x, y)…(x + w − 1, y + h − 1) of all planes and channels,
    // corners ordered first; pixels outside the image are 0 (ink).
    std::unique_ptr<Image> Crop(int x, int y, int w, int h) const;
    // The scaler that decides what the nets see: linear enlargement when the
    // target is wider, box averaging otherwise. Only one-channel images;
    // others throw std::runtime_error.
    std::unique_ptr<Image> Scale(int w, int h, bool keepAspect) const;
    // The image scaled into w × h with its aspect kept and centred on white.
    std::unique_ptr<Image> FitInto(int w, int h) const;

private:
    size_t PixelCount() const noexcept;

    // The fields in CImg's order.
    unsigned _width = 0;
    unsigned _height = 0;
    unsigned _depth = 0;
    unsigned _spectrum = 0;
    bool _is_shared = false;
    unsigned char* _data = nullptr;

    friend class CImgAccess;
};

} // namespace ordivo
