#pragma once
// The answers of the nets: one class for a rectangle, or the best few
// classes of a symbol found in a text region.

#include "Mac/MacMFC/Box.h"

#include <vector>

namespace ordivo {

// All zeros (label 0) stands for no answer.
struct SymbolData {
    tv::TBox box{};
    int label = 0;
    // The difference between the two best raw outputs, see LearnedNet.
    float confidence = 0;
};

struct SymbolCandidate {
    int label = 0;
    // (raw output + 1) / 2, in [0, 1].
    float score = 0;
    int flags = 0;
};

struct ComplexSymbolData {
    tv::TBox box{};
    // Best first; its length is chosen when the record is made.
    std::vector<SymbolCandidate> candidates;
};

} // namespace ordivo
