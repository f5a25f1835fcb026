#pragma once
// Reading the text pages that render_pages.py draws (NAME.pgm with NAME.txt:
// code x y width height per character, code = character code - 31) and
// writing the training files the tools make from them.

#include "Mac/MacMFC/Box.h"
#include "Recognition/Ordivo/Image.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvtools {

struct TRenderedCharacter {
    int code = 0;
    tv::TBox box{};
};

// The .pgm files of a folder, in the order of their names.
inline std::vector<std::filesystem::path> RenderedPageFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".pgm")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The pixels of an 8-bit grey PGM, row by row.
inline std::vector<unsigned char> ReadGreyPgm(const std::filesystem::path& path, int& width, int& height)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    width = height = 0;
    file >> magic >> width >> height >> maxValue;
    file.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        throw std::runtime_error("not an 8-bit grey PGM: " + path.string());
    std::vector<unsigned char> pixels(size_t(width) * size_t(height));
    if (!file.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size())))
        throw std::runtime_error("PGM ends early: " + path.string());
    return pixels;
}

// The characters of a page's NAME.txt; lines starting with '#' are comments.
inline std::vector<TRenderedCharacter> ReadRenderedCharacters(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<TRenderedCharacter> characters;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TRenderedCharacter c;
        if (!(fields >> c.code >> c.box.x >> c.box.y >> c.box.width >> c.box.height))
            throw std::runtime_error("bad character line in " + path.string() + ": " + line);
        characters.push_back(c);
    }
    return characters;
}

// The item (with a box) that covers most of the object, when that is at
// least half of it and no other covers a quarter (an object spanning two
// characters has no owner); null otherwise.
template <class Item>
Item* BoxOwner(std::vector<Item>& items, const tv::TBox& object)
{
    Item* best = nullptr;
    int bestArea = 0;
    int secondArea = 0;
    for (Item& item : items) {
        const int area = tv::BoxOverlapArea(item.box, object);
        if (area > bestArea) {
            secondArea = bestArea;
            bestArea = area;
            best = &item;
        } else if (area > secondArea) {
            secondArea = area;
        }
    }
    if (2 * bestArea < object.width * object.height || 4 * secondArea >= object.width * object.height)
        return nullptr;
    return best;
}

inline void WriteInt32(std::ofstream& out, int value)
{
    const uint32_t code = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code >> 16), static_cast<unsigned char>(code >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

// The nets' input size; a box is read at it as LearnedNet reads it.
constexpr int kNetCropSize = 29;

// The box of the image as a net reads it (cropped, then fitted into its
// input), row by row, one byte a pixel.
inline void WriteNetCrop(std::ostream& out, const ordivo::Image& image, const tv::TBox& box)
{
    std::unique_ptr<ordivo::Image> crop = image.Crop(box.x, box.y, box.width, box.height);
    if (box.width != kNetCropSize || box.height != kNetCropSize)
        crop = crop->FitInto(kNetCropSize, kNetCropSize);
    for (unsigned y = 0; y < kNetCropSize; ++y)
        for (unsigned x = 0; x < kNetCropSize; ++x)
            out.put(static_cast<char>((*crop)(x, y)));
}

} // namespace tvtools
