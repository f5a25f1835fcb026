// The picture classifiers' training features, computed with the program's
// own extractor: each picture cut to its ink box, stretched over the old
// picture interface's grid as TLinearPictureClassifier::Classify reads it.
//
//     picture_features FOLDER OUTPUT
//
// FOLDER holds pictures.txt (lines "NAME SET LABEL DPI") and NAME.pgm (grey,
// ink below 128). OUTPUT gets one line per picture: "SET LABEL DPI LINED"
// (LINED 1 for a picture crossed by staff lines, NAME-lines) and the 183
// features.

#include "Recognition/ImageToolkit/Image.h"
#include "Recognition/PictureClassifier.h"
#include "Recognition/ocr/OcrFeatureExtractor.h"
#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The picture's ink, cut to its ink box, as a 1-bit image (set bit ink).
tv::CImage ReadInk(const std::filesystem::path& path)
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
    std::vector<unsigned char> grey(size_t(width) * size_t(height));
    file.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * size_t(width) + size_t(x)] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        throw std::runtime_error("no ink: " + path.string());
    tv::CImage image(right - left + 1, bottom - top + 1);
    image.Fill(0);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (grey[size_t(y) * size_t(width) + size_t(x)] < 128)
                image.SetPixel(x - left, y - top, 1);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: picture_features FOLDER OUTPUT\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::ifstream list(folder / "pictures.txt");
    std::ofstream out(argv[2]);
    out << std::setprecision(17);
    if (!list || !out) {
        std::cerr << "cannot open " << (folder / "pictures.txt") << " or " << argv[2] << "\n";
        return 1;
    }
    std::string line;
    int count = 0;
    try {
        while (std::getline(list, line)) {
            std::istringstream fields(line);
            std::string name, label;
            int set = 0, dpi = 0;
            if (!(fields >> name >> set >> label >> dpi))
                continue;
            tv::CImage image = ReadInk(folder / (name + ".pgm"));
            tv::CNormalizedPictureInterfaceOld picture;
            picture.SetImage(&image);
            picture.SetNormalizedView(true);
            tv::COcrFeatureExtractor extractor;
            extractor.SetPicture(&picture);
            extractor.Compute(0);
            tv::CVector features(tv::PICTURE_FEATURES);
            int width = 0;
            int height = 0;
            extractor.GetFeatures(tv::PICTURE_FEATURES, features, &width, &height);
            const bool bLined = name.size() > 6 && name.compare(name.size() - 6, 6, "-lines") == 0;
            out << set << ' ' << label << ' ' << dpi << ' ' << (bLined ? 1 : 0);
            for (int i = 0; i < tv::PICTURE_FEATURES; ++i)
                out << ' ' << features.GetAt(i);
            out << '\n';
            ++count;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    std::cerr << count << " pictures\n";
    return 0;
}
