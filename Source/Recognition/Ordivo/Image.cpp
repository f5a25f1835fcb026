/*
 * Makes, copies and reworks the 8-bit pixel buffers that the nets read. Painting, cropping,
 * enlarging and pasting go to CImg through short-lived shared views of an image's own buffer, and
 * buffers CImg creates are taken over rather than copied. Shrinking, inverting and the darkness
 * test are done here directly. FitInto joins the parts: a white canvas, a scaled copy with its
 * aspect kept, and a centred paste.
 */
#include "Recognition/Ordivo/Image.h"

// CImg reads these macros while it is being included, so they must stand above it: no window code,
// and errors are thrown without being printed.
#define cimg_display 0
#define cimg_verbosity 0
#include <CImg.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ordivo {

using Pixels = cimg_library::CImg<unsigned char>;

// Lays CImg over an image's buffer and hands CImg's results over without a copy.
class CImgAccess {
public:
    // The closing true makes the view shared: CImg neither copies nor frees the pixels, so the
    // view must not outlive the image. Drawing through it changes the image, even though the
    // parameter is const.
    static Pixels View(const Image& image)
    {
        return Pixels(image._data, image._width, image._height, image._depth, image._spectrum, true);
    }

    // Only for a CImg that owns its pixels. The shared flag is not carried over, so the new image
    // will delete[] them.
    static std::unique_ptr<Image> Adopt(Pixels&& pixels)
    {
        auto image = std::make_unique<Image>();
        image->_width = pixels._width;
        image->_height = pixels._height;
        image->_depth = pixels._depth;
        image->_spectrum = pixels._spectrum;
        image->_data = pixels._data;
        // Emptying the source stops its destructor from freeing the buffer that the image now
        // owns.
        pixels._width = pixels._height = pixels._depth = pixels._spectrum = 0;
        pixels._data = nullptr;
        return image;
    }
};

Image::Image(unsigned width, unsigned height, int kind)
{
    unsigned channels = 0;
    switch (kind) {
    case kNoPixels: break;
    case kGray: channels = 1; break;
    case kColour: channels = 3; break;
    default: throw std::invalid_argument("unsupported pixel kind");
    }
    // Returning here keeps all four sizes at 0, so a grey 5 × 0 request becomes 0 × 0 and sizes
    // never promise pixels that do not exist.
    if (channels == 0 || width == 0 || height == 0)
        return;
    _width = width;
    _height = height;
    _depth = 1;
    _spectrum = channels;
    // PixelCount multiplies the four sizes, so they are set first; 20 × 10 in colour takes 600
    // bytes.
    _data = new unsigned char[PixelCount()];
}

Image::Image(const Image& other)
    : _width(other._width), _height(other._height), _depth(other._depth), _spectrum(other._spectrum)
{
    if (other._data == nullptr)
        return;
    _data = new unsigned char[PixelCount()];
    std::memcpy(_data, other._data, PixelCount());
}

Image& Image::operator=(const Image& other)
{
    // The copy is complete before the move touches this image, so a failed allocation leaves the
    // old pixels in place.
    if (this != &other)
        *this = Image(other);
    return *this;
}

Image::Image(Image&& other) noexcept
    : _width(std::exchange(other._width, 0)),
      _height(std::exchange(other._height, 0)),
      _depth(std::exchange(other._depth, 0)),
      _spectrum(std::exchange(other._spectrum, 0)),
      _is_shared(std::exchange(other._is_shared, false)),
      _data(std::exchange(other._data, nullptr))
{
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other) {
        // Shared pixels belong to someone else and are only let go of. The self-test above matters
        // because the buffer would otherwise be freed and then taken again.
        if (!_is_shared)
            delete[] _data;
        _width = std::exchange(other._width, 0);
        _height = std::exchange(other._height, 0);
        _depth = std::exchange(other._depth, 0);
        _spectrum = std::exchange(other._spectrum, 0);
        _is_shared = std::exchange(other._is_shared, false);
        _data = std::exchange(other._data, nullptr);
    }
    return *this;
}

Image::~Image()
{
    if (!_is_shared)
        delete[] _data;
}

size_t Image::PixelCount() const noexcept
{
    // The cast comes first so that the whole product is computed in size_t and not in unsigned.
    return static_cast<size_t>(_width) * _height * _depth * _spectrum;
}

std::unique_ptr<tv::TBox> Image::GetBox() const
{
    return std::make_unique<tv::TBox>(tv::TBox{0, 0, static_cast<int>(_width), static_cast<int>(_height)});
}

bool Image::IsMostlyDark() const noexcept
{
    // Channels lie one after another, so the first width × height bytes are channel 0 of the first
    // plane.
    const size_t count = static_cast<size_t>(_width) * _height;
    const size_t dark = std::count_if(_data, _data + count, [](unsigned char p) { return p < 128; });
    return count - dark < dark;
}

void Image::Invert() noexcept
{
    const size_t count = static_cast<size_t>(_width) * _height;
    std::transform(_data, _data + count, _data, [](unsigned char p) { return static_cast<unsigned char>(255 - p); });
}

void Image::FillRect(int x, int y, int w, int h, int colour)
{
    unsigned char values[3];
    if (_spectrum == 1) {
        values[0] = static_cast<unsigned char>(colour & 255);
    } else if (_spectrum == 3) {
        values[0] = static_cast<unsigned char>((colour >> 16) & 255);
        values[1] = static_cast<unsigned char>((colour >> 8) & 255);
        values[2] = static_cast<unsigned char>(colour & 255);
    } else {
        // CImg reads one value per channel from the array, so other channel counts must not reach
        // the drawing call.
        return;
    }
    // CImg's corners are inclusive, hence the − 1: x = 2 and w = 3 paint columns 2 to 4.
    CImgAccess::View(*this).draw_rectangle(x, y, 0, x + w - 1, y + h - 1, static_cast<int>(_depth) - 1, values, 1.0f);
}

std::unique_ptr<Image> Image::Crop(int x, int y, int w, int h) const
{
    return CImgAccess::Adopt(CImgAccess::View(*this).get_crop(
        x, y, 0, 0, x + w - 1, y + h - 1, static_cast<int>(_depth) - 1, static_cast<int>(_spectrum) - 1, 0));
}

namespace {

// A source range [start, end) of one cell of the box averager.
struct Range {
    int start;
    int end;
};

// The last source line takes part only where a cell would otherwise be empty.
Range AdjustRange(int start, int end, int size)
{
    // With size 10, (7, 10) becomes [7, 9), (10, 10) becomes [9, 10) and (4, 4) becomes [4, 5).
    // The result is never empty, so the averager never divides by 0.
    if (start == size)
        start = size - 1;
    if (end == size)
        end = size - 1;
    if (end == start)
        end = start + 1;
    return {start, end};
}

int RoundHalfUp(double value)
{
    // The cast truncates towards zero, so this rounds correctly only for values from 0 up, which
    // is what the scaler passes.
    return static_cast<int>(value + 0.5);
}

} // namespace

std::unique_ptr<Image> Image::Scale(int w, int h, bool keepAspect) const
{
    if (_spectrum != 1)
        throw std::runtime_error("only scaling grayscale images supported");
    const int srcW = static_cast<int>(_width);
    const int srcH = static_cast<int>(_height);
    if (keepAspect) {
        // Cross-multiplied test of which side is tighter. For 20 × 40 into 30 × 30, 600 < 1200, so
        // the height rules and w becomes 15.
        if (static_cast<long long>(h) * srcW < static_cast<long long>(w) * srcH)
            w = static_cast<int>(static_cast<float>(srcW) * (static_cast<float>(h) / static_cast<float>(srcH)) + 0.5f);
        else
            h = static_cast<int>(static_cast<float>(srcH) * (static_cast<float>(w) / static_cast<float>(srcW)) + 0.5f);
    }
    // A very thin image can round to 0: 2 × 400 into 28 × 28 gives a width of 0.64, truncated to 0
    // and raised to 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Interpolation 3 is CImg's linear mode. Only the width is tested; a target that is taller but
    // not wider goes on to the averaging, which then repeats source rows.
    if (srcW < w)
        return CImgAccess::Adopt(CImgAccess::View(*this).get_resize(w, h, 1, 1, 3, 0, 0, 0, 0, 0));

    auto scaled = std::make_unique<Image>(static_cast<unsigned>(w), static_cast<unsigned>(h), kGray);
    const double stepX = static_cast<double>(srcW) / w;
    const double stepY = static_cast<double>(srcH) / h;
    double g = 0;
    for (int i = 0; i < h; ++i, g += stepY) {
        const Range rows = AdjustRange(RoundHalfUp(g), RoundHalfUp(g + stepY), srcH);
        double s = 0;
        int x0 = 0;
        for (int j = 0; j < w; ++j) {
            // Ten columns into four step by 2.5, giving the cells [0, 3), [3, 5), [5, 8) and [8,
            // 9).
            s += stepX;
            const int x1 = RoundHalfUp(s);
            const Range columns = AdjustRange(x0, x1, srcW);
            // The next cell starts from the unadjusted edge, so a correction by AdjustRange does
            // not shift the cells after it.
            x0 = x1;
            long long sum = 0;
            for (int y = rows.start; y < rows.end; ++y)
                for (int x = columns.start; x < columns.end; ++x)
                    sum += (*this)(x, y);
            (*scaled)(j, i) = static_cast<unsigned char>(sum / ((rows.end - rows.start) * (columns.end - columns.start)));
        }
    }
    return scaled;
}

std::unique_ptr<Image> Image::FitInto(int w, int h) const
{
    auto canvas = std::make_unique<Image>(static_cast<unsigned>(w), static_cast<unsigned>(h), kGray);
    // The constructor leaves the pixels unset, so this fill is what makes the margins white.
    canvas->FillRect(0, 0, w, h, 255);
    const std::unique_ptr<Image> scaled = Scale(w, h, true);
    // An odd margin puts the spare pixel on the right or bottom: 15 columns in 28 start at 6 and
    // leave 7.
    CImgAccess::View(*canvas).draw_image((w - static_cast<int>(scaled->_width)) / 2,
                                         (h - static_cast<int>(scaled->_height)) / 2, 0, 0,
                                         CImgAccess::View(*scaled), 1.0f);
    return canvas;
}

} // namespace ordivo
