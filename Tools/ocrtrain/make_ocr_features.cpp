// Takes the glyph features the text classifiers learn from, out of rendered
// text pages, with the recogniser's own code: the blob line finder cuts the
// lines, and every blob is prepared as the glyph recogniser prepares it
// (the blob's bitmap inverted, trimmed and normalised; dots, dashes and
// specks kept away from the classifiers; Compute and GetFeatures).
//
//     make_ocr_features PAGE_FOLDER OUTPUT [GLYPHS COUNT]
//     make_ocr_features --measure PAGE_FOLDER
//
// PAGE_FOLDER holds NAME.pgm (8-bit grey, 0 ink) with NAME.txt (one line
// per character: code x y width height, code = character code - 31), taken
// in the order of their names. OUTPUT holds per blob, as 32-bit
// little-endian integers: the page's number in that order, the code of the
// character whose box holds the blob (0 for none), the flags (1 the tree
// would classify it, 2 the digit reader would, 4 the blob is only a piece
// of its character, 8 the union of a character's blobs, cut from the page)
// and the 183 features. With GLYPHS, up to COUNT single-blob glyphs of
// different characters are written there as text fixtures: per glyph a line
// "glyph CODE WIDTH HEIGHT", its rows ('#' ink) and a line "features" with
// the 183 values.
//
// --measure reads every glyph the tree would classify, whole, through the
// recogniser's blob path with the compiled-in tables (RecognizeBlob, no
// cutting, no region image) and prints the share read right modulo the
// groups the word stage settles, before and after the plausibility check;
// the digit glyphs through ReadDigits, and the italic test on the blob
// path's features against the page's font.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/ocr/BlobLineFinder.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"
#include "Recognition/ocr/OcrRecognizer.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"
#include "../nettrain/RenderedPages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tv::CImage;

constexpr int FEATURES = tv::COcrFeatureExtractor::FEATURE_COUNT;
constexpr int FLAG_TREE = 1;
constexpr int FLAG_DIGITS = 2;
constexpr int FLAG_PIECE = 4;
constexpr int FLAG_MERGED = 8;

std::unique_ptr<CImage> ReadPgmInk(const std::filesystem::path& path)
{
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> pixels = tvtools::ReadGreyPgm(path, width, height);
    auto image = std::make_unique<CImage>(width, height);
    image->Fill(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(y) * size_t(width) + size_t(x)] < 128)
                image->SetPixel(x, y, 1);
    return image;
}

// The blob's bitmap with its ink as set bits, as the engine hands it over.
std::unique_ptr<CImage> InvertedBitmap(const tv::CBlob& blob)
{
    const CImage& bitmap = *blob.GetBitmap();
    auto inverted = std::make_unique<CImage>(bitmap.GetWidth(), bitmap.GetHeight());
    inverted->Fill(0);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) == 0)
                inverted->SetPixel(x, y, 1);
    return inverted;
}

struct GlyphFeatures {
    int flags = 0;
    std::vector<int> values;
};

// The glyph recogniser's steps up to the classifiers for one blob image
// whose origin is the blob's corner.
GlyphFeatures TakeGlyphFeatures(CImage& image, int width, int height, tv::COcrRecognizer& recognizer,
                                tv::COcrFeatureExtractor& extractor)
{
    GlyphFeatures glyph;
    if (height < 2 || width > 350)
        return glyph;
    tv::CNormalizedPictureInterface& picture = recognizer.GetGlyphPicture();
    picture.SetImage(&image, tv::CRect(0, 0, width, height), 0, 0);
    const tv::CRect trimmed(0, picture.GetTop(), width, picture.GetBottom() + 1);
    extractor.SetPicture(&picture);
    // Dots, dashes and specks never reach the classifiers.
    if (trimmed.Height() < 12) {
        if (width < 12 && recognizer.TestDot(trimmed, &image, 0, 0) >= 0)
            return glyph;
        if (recognizer.TestDash(trimmed) >= 0)
            return glyph;
        if (trimmed.Height() < 7)
            return glyph;
    }
    glyph.flags = FLAG_TREE;
    if (picture.GetInkDensity() != 1.0)
        glyph.flags |= FLAG_DIGITS;
    extractor.Compute(0);
    tv::CVector features(FEATURES);
    int plainWidth = 0;
    int plainHeight = 0;
    extractor.GetFeatures(FEATURES, features, &plainWidth, &plainHeight);
    for (int i = 0; i < FEATURES; ++i) {
        const double value = features.GetAt(i);
        if (value != std::trunc(value))
            throw std::runtime_error("feature " + std::to_string(i) + " is not whole");
        glyph.values.push_back(static_cast<int>(value));
    }
    return glyph;
}

void WriteGlyphFixture(std::ofstream& out, int code, const CImage& image, const std::vector<int>& values)
{
    out << "glyph " << code << ' ' << image.GetWidth() << ' ' << image.GetHeight() << '\n';
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x)
            out << (image.GetPixel(x, y) ? '#' : '.');
        out << '\n';
    }
    out << "features";
    for (int value : values)
        out << ' ' << value;
    out << '\n';
}

struct GlyphSink {
    std::ofstream* out = nullptr;
    int left = 0;
    std::set<int> codes;
};

void WriteGlyph(std::ofstream& out, int pageNumber, int code, const GlyphFeatures& glyph)
{
    tvtools::WriteInt32(out, pageNumber);
    tvtools::WriteInt32(out, code);
    tvtools::WriteInt32(out, glyph.flags);
    for (int value : glyph.values)
        tvtools::WriteInt32(out, value);
}

// The page's ink over a rectangle, as an image of its own.
std::unique_ptr<CImage> CutInk(const CImage& page, const tv::CRect& rect)
{
    auto image = std::make_unique<CImage>(rect.Width(), rect.Height());
    image->Fill(0);
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x)
            if (page.GetPixel(rect.left + x, rect.top + y))
                image->SetPixel(x, y, 1);
    return image;
}

// A held-out character as the tree's labels see it: an umlaut as its
// vowel. 0 when the tree has no leaf it trains as.
int TreeCharacter(int ch)
{
    switch (ch) {
    case 0xE4:
        return 'a';
    case 0xF6:
        return 'o';
    case 0xFC:
        return 'u';
    case 0xC4:
        return 'A';
    case 0xD6:
        return 'O';
    case 0xDC:
        return 'U';
    case 0xDF:
        return ch;
    default:
        break;
    }
    // Every letter and digit has a leaf or trains as one (0 as o, C as c).
    if (ch > 0 && ch < 128 && (std::isalnum(ch) || std::strchr("',.!%#:;(-&?)/=", ch)))
        return ch;
    return 0;
}

// Right modulo the groups the word stage settles.
bool ReadRight(const tv::CString& answer, int truth)
{
    if (answer.GetLength() != 1)
        return false;
    const int read = static_cast<unsigned char>(answer[0]);
    if (truth == 0xDF)
        return read == 0xA7;
    if (read == truth)
        return true;
    for (const char* group : {"cC", "oO0", "sS", "uU", "vV", "wW", "xX", "zZ", "pP", ",'"})
        if (std::strchr(group, read) && std::strchr(group, truth))
            return true;
    return false;
}

struct HeldOutTally {
    long tree = 0;
    long treeRight = 0;
    long plausibleRight = 0;
    long digits = 0;
    long digitsRight = 0;
    long italic = 0;
    long italicRight = 0;

    // One glyph the tree would classify, as its own blob image.
    void Add(tv::COcrRecognizer& recognizer, CImage& image, int code, int flags, bool italicFont)
    {
        if (code <= 0 || (flags & FLAG_PIECE))
            return;
        const tv::CRect rect(0, 0, image.GetWidth(), image.GetHeight());
        tv::COcrSymbolResult result;
        result.countBlack = tv::COcrRecognizer::CountInk(&image, rect, 0, 0);
        recognizer.RecognizeBlob(&image, rect, result, false);
        ++italic;
        italicRight += (recognizer.IsItalic(recognizer.GetGlyphFeatures()) == 1) == italicFont;
        const int truth = TreeCharacter(code + 31);
        if (truth) {
            ++tree;
            const bool right = result.Group > 0 && ReadRight(result.Recognized, truth);
            plausibleRight += right;
            treeRight += right || (result.Group == -2 && ReadRight(tv::COcrRecognizer::LabelToText(result.Alternative), truth));
        }
        if (code + 31 >= '0' && code + 31 <= '9' && (flags & FLAG_DIGITS)) {
            tv::COcrSymbolResult digit;
            recognizer.ReadDigits(&image, rect, digit);
            ++digits;
            digitsRight += digit.Recognized == tv::CString(char(code + 31), 1);
        }
    }

    void Print() const
    {
        std::cout << "tree " << tree << " glyphs: " << 100.0 * double(treeRight) / double(std::max(1L, tree))
                  << " % right, " << 100.0 * double(plausibleRight) / double(std::max(1L, tree))
                  << " % after the plausibility check\n"
                  << "digits " << digits << ": " << 100.0 * double(digitsRight) / double(std::max(1L, digits)) << " % right\n"
                  << "italic " << italic << ": " << 100.0 * double(italicRight) / double(std::max(1L, italic)) << " % right\n";
    }
};

// Returns the number of glyphs written.
int TakePage(int pageNumber, const std::filesystem::path& pgm, std::ofstream& out, GlyphSink& glyphs,
             HeldOutTally* tally)
{
    std::unique_ptr<CImage> page = ReadPgmInk(pgm);
    const std::unique_ptr<CImage> ink = ReadPgmInk(pgm);
    std::filesystem::path boxes = pgm;
    std::vector<tvtools::TRenderedCharacter> characters = tvtools::ReadRenderedCharacters(boxes.replace_extension(".txt"));
    std::string font;
    std::getline(std::ifstream(boxes), font);
    const bool italicFont = font.find("Italic") != std::string::npos || font.find("Oblique") != std::string::npos;
    tv::CBlobLineFinder finder;
    finder.SetRegions({tv::CRect(0, 0, page->GetWidth(), page->GetHeight())});
    finder.SetImage(std::move(page));
    finder.FindLines();
    // Its dot and dash tests; its own tables only with a tally to keep.
    tv::COcrRecognizer recognizer;
    tv::COcrFeatureExtractor extractor;
    // Per character the boxes of the blobs it owns.
    std::vector<std::vector<tv::CRect>> pieces(characters.size());
    int written = 0;
    for (const auto& line : finder.GetLines()) {
        for (const tv::CBlob& blob : line->GetBlobs()) {
            // A pair of diaeresis dots is never read.
            if (blob.umlautOffset == 0)
                continue;
            const tvtools::TRenderedCharacter* owner =
                tvtools::BoxOwner(characters, tv::TBox{blob.x, blob.y, blob.width, blob.height});
            if (owner)
                pieces[size_t(owner - characters.data())].push_back(
                    tv::CRect(blob.x, blob.y, blob.x + blob.width, blob.y + blob.height));
            std::unique_ptr<CImage> image = InvertedBitmap(blob);
            GlyphFeatures glyph = TakeGlyphFeatures(*image, blob.width, blob.height, recognizer, extractor);
            if (glyph.flags == 0)
                continue;
            const int code = owner ? owner->code : 0;
            if (owner && (10 * blob.width < 7 * owner->box.width || 10 * blob.height < 6 * owner->box.height))
                glyph.flags |= FLAG_PIECE;
            WriteGlyph(out, pageNumber, code, glyph);
            ++written;
            if (tally)
                tally->Add(recognizer, *image, code, glyph.flags, italicFont);
            if (glyphs.out && glyphs.left > 0 && code > 0 && !(glyph.flags & FLAG_PIECE) && blob.height <= 40 &&
                glyphs.codes.insert(code).second) {
                WriteGlyphFixture(*glyphs.out, code, *image, glyph.values);
                --glyphs.left;
            }
        }
    }
    // A character in several blobs (two bars of '=', a broken stroke) as the
    // word stage sees it when it merges them; umlauts stay apart, their dots
    // being no part of the vowel the recogniser reads.
    for (size_t i = 0; i < characters.size(); ++i) {
        if (pieces[i].size() < 2 || characters[i].code + 31 > 127)
            continue;
        tv::CRect all = pieces[i].front();
        for (const tv::CRect& rect : pieces[i])
            all.UnionRect(all, rect);
        std::unique_ptr<CImage> image = CutInk(*ink, all);
        GlyphFeatures glyph = TakeGlyphFeatures(*image, all.Width(), all.Height(), recognizer, extractor);
        if (glyph.flags == 0)
            continue;
        glyph.flags |= FLAG_MERGED;
        WriteGlyph(out, pageNumber, characters[i].code, glyph);
        ++written;
        if (tally)
            tally->Add(recognizer, *image, characters[i].code, glyph.flags, italicFont);
    }
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    const bool measure = argc == 3 && std::string(argv[1]) == "--measure";
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: make_ocr_features PAGE_FOLDER OUTPUT [GLYPHS COUNT]\n"
                     "       make_ocr_features --measure PAGE_FOLDER\n";
        return 2;
    }
    try {
        const std::vector<std::filesystem::path> pages = tvtools::RenderedPageFiles(argv[measure ? 2 : 1]);
        std::ofstream out;
        if (!measure)
            out.open(argv[2], std::ios::binary);
        std::ofstream glyphOut;
        GlyphSink glyphs;
        if (argc == 5) {
            glyphOut.open(argv[3]);
            glyphs.out = &glyphOut;
            glyphs.left = std::stoi(argv[4]);
        }
        HeldOutTally tally;
        long total = 0;
        for (size_t i = 0; i < pages.size(); ++i)
            total += TakePage(static_cast<int>(i), pages[i], out, glyphs, measure ? &tally : nullptr);
        if (!measure && !out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        std::cerr << pages.size() << " pages, " << total << " glyphs\n";
        if (measure)
            tally.Print();
    } catch (const std::exception& e) {
        std::cerr << "make_ocr_features: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
