// Cuts the nets' training crops out of rendered pages with the recogniser's
// own code; every box is prepared as the net prepares it (Crop, then FitInto
// 29 × 29 unless the box already has that size).
//
//     make_crops PAGE_FOLDER OUTPUT
//
// The character nets: the vertical-object scanner finds the ink objects of
// every NAME.pgm, each is matched to the characters of its NAME.txt (code x y
// width height per character; code 0 is ink that is no text character, such
// as a music font's dynamics letter, labelled -1). The union boxes of two and
// three neighbouring characters, as the text recogniser's joins ask them, are
// labelled -2. Per crop a 32-bit little-endian label and the 841 pixels row
// by row.
//
//     make_crops --boxes BOX_LIST OUTPUT
//
// Boxes chosen by the caller: BOX_LIST holds lines "page PATH.pgm", each
// followed by the boxes of that page as "NET LABEL X Y WIDTH HEIGHT" (NET a
// number of the caller's choosing, LABEL -1 where every output is to be low).
// Per crop a 32-bit little-endian net number, the label and the 841 pixels.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/VerScanner.h"
#include "RenderedPages.h"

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
constexpr int kNoCharacterCode = 0;
// Crops on which every output is to be low: ink that is no character, and a
// box joining neighbouring characters.
constexpr int kNoCharacterLabel = -1;
constexpr int kJoinedLabel = -2;
// The text recogniser joins a box with followers that start less than this
// many pixels right of its end.
constexpr int kJoinReach = 5;

struct Character {
    int code;
    tv::TBox box;
    std::vector<tv::TBox> pieces;
};

std::shared_ptr<ordivo::Image> ReadPgm(const std::filesystem::path& path)
{
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> pixels = tvtools::ReadGreyPgm(path, width, height);
    auto image = std::make_shared<ordivo::Image>(width, height, ordivo::Image::kGray);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            (*image)(x, y) = pixels[size_t(y) * size_t(width) + size_t(x)];
    return image;
}

std::vector<Character> ReadCharacters(const std::filesystem::path& path)
{
    std::vector<Character> characters;
    for (const tvtools::TRenderedCharacter& c : tvtools::ReadRenderedCharacters(path))
        characters.push_back({c.code, c.box, {}});
    return characters;
}

tv::TBox Union(const std::vector<tv::TBox>& boxes)
{
    tv::CRect all = tv::RectFromXYWH(boxes.front());
    for (const tv::TBox& box : boxes)
        all.UnionRect(all, tv::RectFromXYWH(box));
    return tv::XYWHFromRect(all);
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

bool Inside(const tv::TBox& inner, const tv::TBox& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Two commas or grave accents side by side make a double quote.
bool IsQuoteMark(int code)
{
    return code == kCommaCode || code == '`' - 31;
}

// Whether b follows a in the same line close enough for the recogniser to
// ask their union, and that union is no single character.
bool JoinNeighbours(const Character& a, const Character& b)
{
    const bool sharedRow = b.box.y < a.box.y + a.box.height && a.box.y < b.box.y + b.box.height;
    return sharedRow && b.box.x >= a.box.x && b.box.x - a.box.x - a.box.width < kJoinReach && !Inside(a.box, b.box) &&
           !Inside(b.box, a.box) && !(IsQuoteMark(a.code) && IsQuoteMark(b.code));
}

void WriteCrop(std::ofstream& out, const ordivo::Image& page, const tv::TBox& box, int label)
{
    std::unique_ptr<ordivo::Image> crop = page.Crop(box.x, box.y, box.width, box.height);
    if (box.width != kNetSize || box.height != kNetSize)
        crop = crop->FitInto(kNetSize, kNetSize);
    tvtools::WriteInt32(out, label);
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
        Character* owner = tvtools::BoxOwner(characters, box);
        if (owner && std::max(box.width, box.height) >= std::max(2, owner->box.height / 8))
            owner->pieces.push_back(box);
    }
    int written = 0;
    for (const Character& c : characters) {
        if (c.pieces.empty())
            continue;
        // The whole character, whether one object or the union the joins ask about.
        const tv::TBox whole = Union(c.pieces);
        WriteCrop(out, *page, whole, c.code == kNoCharacterCode ? kNoCharacterLabel : c.code);
        ++written;
        if (c.pieces.size() < 2 || c.code == kNoCharacterCode)
            continue;
        for (const tv::TBox& piece : c.pieces) {
            if (const int label = PieceLabel(c, piece, whole)) {
                WriteCrop(out, *page, piece, label);
                ++written;
            }
        }
    }
    // Pairs and triples of neighbours in the order of the text, from the
    // renderer's boxes.
    for (size_t i = 0; i + 1 < characters.size(); ++i) {
        if (!JoinNeighbours(characters[i], characters[i + 1]))
            continue;
        WriteCrop(out, *page, Union({characters[i].box, characters[i + 1].box}), kJoinedLabel);
        ++written;
        if (i + 2 < characters.size() && JoinNeighbours(characters[i + 1], characters[i + 2])) {
            WriteCrop(out, *page, Union({characters[i].box, characters[i + 1].box, characters[i + 2].box}),
                      kJoinedLabel);
            ++written;
        }
    }
    return written;
}

// Returns the number of crops written.
int CropListedBoxes(const std::filesystem::path& list, std::ofstream& out)
{
    std::ifstream file(list);
    if (!file)
        throw std::runtime_error("cannot read " + list.string());
    std::shared_ptr<ordivo::Image> page;
    int written = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("page ", 0) == 0) {
            page = ReadPgm(line.substr(5));
            continue;
        }
        std::istringstream fields(line);
        int net = 0;
        int label = 0;
        tv::TBox box{};
        if (!(fields >> net >> label >> box.x >> box.y >> box.width >> box.height) || box.width <= 0 || box.height <= 0)
            throw std::runtime_error("bad box line in " + list.string() + ": " + line);
        if (!page)
            throw std::runtime_error("box before the first page line in " + list.string());
        tvtools::WriteInt32(out, net);
        WriteCrop(out, *page, box, label);
        ++written;
    }
    return written;
}

int CutListedBoxes(const char* list, const char* output)
{
    std::ofstream out(output, std::ios::binary);
    if (!out) {
        std::cerr << "cannot write " << output << "\n";
        return 1;
    }
    try {
        std::cout << CropListedBoxes(list, out) << " crops\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--boxes")
        return CutListedBoxes(argv[2], argv[3]);
    if (argc != 3) {
        std::cerr << "usage: make_crops PAGE_FOLDER OUTPUT\n       make_crops --boxes BOX_LIST OUTPUT\n";
        return 2;
    }
    const std::vector<std::filesystem::path> pages = tvtools::RenderedPageFiles(argv[1]);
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
