#pragma once
// The golden fixtures of the nets: per case a name, the 29 × 29 input
// (0 ink, 255 paper) and the raw outputs the net must give it.

#include "Recognition/Ordivo/Image.h"

#include <fstream>
#include <string>
#include <vector>

namespace ordivo {

struct GoldenCase {
    std::string name;
    Image pixels;
    std::vector<float> outputs;
};

inline std::vector<GoldenCase> ReadGoldenCases(const std::string& path = TV_TEST_DATA "/nets/golden-3class.txt", size_t classes = 3)
{
    constexpr unsigned size = 29;
    std::ifstream file(path);
    std::vector<GoldenCase> cases;
    std::string word;
    while (file >> word) {
        if (word[0] == '#') {
            std::getline(file, word);
            continue;
        }
        GoldenCase c{"", Image(size, size, Image::kGray), std::vector<float>(classes)};
        file >> c.name;
        for (unsigned y = 0; y < size; ++y) {
            for (unsigned x = 0; x < size; ++x) {
                int value = 0;
                file >> value;
                c.pixels(x, y) = static_cast<unsigned char>(value);
            }
        }
        file >> word;
        for (float& output : c.outputs)
            file >> output;
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace ordivo
