// Cuts the character nets' training crops out of rendered pages with the
// recogniser's own code: the vertical-object scanner finds the ink objects,
// each is matched to the recorded characters, and every box is prepared as
// the net prepares it (Crop, then FitInto 29 × 29).
//
//     make_crops PAGE_FOLDER OUTPUT
//
// Reads every NAME.pgm with its NAME.txt (code x y width height per
// character) and writes per crop a 32-bit little-endian label and the 841
// pixels row by row.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/VerScanner.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kNetSize = 29;
constexpr int kDotCode = 15;
constexpr int kCommaCode = 13;
constexpr int kMinusCode = 14;
constexpr int kBarCode = 'l' - 31;

struct Character {
    int code;
    tv::TBox box;
    std::vector<tv::TBox> pieces;
};

std::shared_ptr<ordivo::Image> ReadPgm(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    file >> magic >> width >> height >> maxValue;
    file.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        throw std::runtime_error("not an 8-bit grey PGM: " + path.string());
    auto image = std::make_shared<ordivo::Image>(width, height, ordivo::Image::kGray);
    std::vector<char> row(width);
    for (int y = 0; y < height; ++y) {
        if (!file.read(row.data(), width))
            throw std::runtime_error("PGM ends early: " + path.string());
        for (int x = 0; x < width; ++x)
            (*image)(x, y) = static_cast<unsigned char>(row[x]);
    }
    return image;
}

std::vector<Character> ReadCharacters(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::vector<Character> characters;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Character c{};
        if (!(fields >> c.code >> c.box.x >> c.box.y >> c.box.width >> c.box.height))
            throw std::runtime_error("bad character line in " + path.string() + ": " + line);
        characters.push_back(c);
    }
    return characters;
}

tv::TBox Union(const std::vector<tv::TBox>& boxes)
{
    tv::CRect all = tv::RectFromXYWH(boxes.front());
    for (const tv::TBox& box : boxes)
        all.UnionRect(all, tv::RectFromXYWH(box));
    return tv::XYWHFromRect(all);
}

int Area(const tv::TBox& box)
{
    return box.width * box.height;
}

// The character an ink object belongs to: the one whose box covers most of
// it, when that is at least half of it and no other covers a quarter (an
// object spanning two characters has no class).
Character* Owner(std::vector<Character>& characters, const tv::TBox& object)
{
    Character* best = nullptr;
    int bestArea = 0;
    int secondArea = 0;
    for (Character& c : characters) {
        const int area = tv::BoxOverlapArea(c.box, object);
        if (area > bestArea) {
            secondArea = bestArea;
            bestArea = area;
            best = &c;
        } else if (area > secondArea) {
            secondArea = area;
        }
    }
    if (2 * bestArea < Area(object) || 4 * secondArea >= Area(object))
        return nullptr;
    return best;
}

// The label of a piece of a character in several objects, by what it looks
// like; 0 when it looks like no class.
int PieceLabel(const Character& c, const tv::TBox& piece, const tv::TBox& whole)
{
    const int small = std::max(3, whole.height * 35 / 100);
    const bool dotLike = piece.width <= small && piece.height <= small && piece.width <= 2 * piece.height && piece.height <= 2 * piece.width;
    if (dotLike && piece.y + piece.height <= whole.y + whole.height / 2 + 1 && c.code != ';' - 31)
        return kDotCode;
    if (dotLike && (c.code == ':' - 31 || c.code == '!' - 31 || c.code == '?' - 31 || c.code == ';' - 31))
        return kDotCode;
    const bool tallBar = piece.height >= 3 * piece.width && piece.height * 10 >= whole.height * 6;
    if (tallBar && (c.code == 'i' - 31 || c.code == '!' - 31))
        return kBarCode;
    if (c.code == ';' - 31 && piece.y > whole.y + whole.height / 3)
        return kCommaCode;
    if (c.code == '=' - 31 && piece.width >= 2 * piece.height)
        return kMinusCode;
    return 0;
}

void WriteCrop(std::ofstream& out, const ordivo::Image& page, const tv::TBox& box, int label)
{
    const std::unique_ptr<ordivo::Image> crop = page.Crop(box.x, box.y, box.width, box.height)->FitInto(kNetSize, kNetSize);
    const uint32_t code = static_cast<uint32_t>(label);
    const unsigned char bytes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code >> 16), static_cast<unsigned char>(code >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
    for (unsigned y = 0; y < kNetSize; ++y)
        for (unsigned x = 0; x < kNetSize; ++x)
            out.put(static_cast<char>((*crop)(x, y)));
}

// Returns the number of crops written.
int CropPage(const std::filesystem::path& pgm, std::ofstream& out)
{
    const std::shared_ptr<ordivo::Image> page = ReadPgm(pgm);
    std::filesystem::path boxes = pgm;
    std::vector<Character> characters = ReadCharacters(boxes.replace_extension(".txt"));
    ordivo::VerScanner scanner(page, tv::TBox{0, 0, 0, 0});
    scanner.Run();
    const std::unique_ptr<ordivo::VerScanner::ObjectList> objects = scanner.TakeObjects();
    for (const auto& object : *objects) {
        const tv::TBox box = object->GetBox();
        // Specks of the renderer's noise are no part of the character.
        Character* owner = Owner(characters, box);
        if (owner && std::max(box.width, box.height) >= std::max(2, owner->box.height / 8))
            owner->pieces.push_back(box);
    }
    int written = 0;
    for (const Character& c : characters) {
        if (c.pieces.empty())
            continue;
        // The whole character, whether one object or the union the joins ask about.
        const tv::TBox whole = Union(c.pieces);
        WriteCrop(out, *page, whole, c.code);
        ++written;
        if (c.pieces.size() < 2)
            continue;
        for (const tv::TBox& piece : c.pieces) {
            if (const int label = PieceLabel(c, piece, whole)) {
                WriteCrop(out, *page, piece, label);
                ++written;
            }
        }
    }
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_crops PAGE_FOLDER OUTPUT\n";
        return 2;
    }
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.path().extension() == ".pgm")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    std::ofstream out(argv[2], std::ios::binary);
    if (!out) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    try {
        int total = 0;
        for (const auto& page : pages)
            total += CropPage(page, out);
        std::cout << total << " crops from " << pages.size() << " pages\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return out ? 0 : 1;
}
