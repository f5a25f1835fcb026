#pragma once
// One trained feed-forward net: two convolutional and two fully connected
// tanh layers over a grey symbol image, one output per class. The weights
// come from a blob of floats that carries its own layer headers; subclasses
// supply the blob, the class count and the label table.

#include "Mac/MacMFC/Box.h"

#include <string>
#include <utility>
#include <vector>

namespace ordivo {

class Image;
struct SymbolData;
struct ComplexSymbolData;

// The layers read their weights in place in the net's blob, which outlives
// the net: a page's engine loads every net, and copying the blobs would cost
// each page tens of megabytes.

// Output (m, i, j), i along x, is at (m × outX + i) × outY + j; weight
// (m, c, u, v) at ((m × inMaps + c) × kX + u) × kY + v.
struct ConvolutionLayer {
    // Reads the header, then finds all weights and all biases after it,
    // replacing what the layer held. Throws FileReadException past end or on
    // a bad header.
    void Load(const float*& cursor, const float* end);
    void Run(const std::vector<float>& inputs);

    int maps = 0;
    int outX = 0;
    int outY = 0;
    int kX = 0;
    int kY = 0;
    int inMaps = 0;
    int inX = 0;
    int inY = 0;
    int strideX = 0;
    int strideY = 0;
    const float* weights = nullptr;
    const float* biases = nullptr;
    std::vector<float> outputs;
};

// Unit n is inputCount + 1 floats at n × (inputCount + 1): its weight of
// each input, then its bias.
struct FullLayer {
    // Reads the header, then finds the units after it.
    void Load(const float*& cursor, const float* end);
    void Run(const std::vector<float>& inputs);

    int neurons = 0;
    int inputCount = 0;
    const float* units = nullptr;
    std::vector<float> outputs;
};

class LearnedNet {
public:
    virtual ~LearnedNet() = default;

    // Decodes the weight blob into the four layers; loading again replaces
    // them. Throws FileReadException when the blob ends early or a layer
    // header is bad; the net then stays unloaded.
    virtual bool Load();
    // Fills the symbol's candidates, as many as it holds, with the best
    // classes of its box: label and (raw output + 1) / 2, best first.
    virtual void ClassifyAll(const Image& page, ComplexSymbolData& symbol);
    // The best class of the box, with the distance of the two best raw
    // outputs as the confidence (0.95 from 1.05 on).
    virtual void Classify(const Image& page, const tv::TBox& box, SymbolData& out);

    virtual int GetClassCount() const = 0;
    // The symbol-kind code of output i.
    virtual int GetLabel(unsigned i) const = 0;
    // The recogniser's data folder followed by the net's name.
    virtual void GetName(std::string& name) const = 0;
    virtual int GetWeightCount() const = 0;
    virtual const float* GetWeights() const = 0;

    bool IsLoaded() const noexcept { return loaded; }

protected:
    LearnedNet() = default;

private:
    // The raw outputs for a rectangle of the page.
    const std::vector<float>& Run(const Image& page, const tv::TBox& box);
    // (label, raw output) of every class, highest output first.
    std::vector<std::pair<int, float>> Rank(const Image& page, const tv::TBox& box);

    ConvolutionLayer layer1;
    ConvolutionLayer layer2;
    FullLayer layer3;
    FullLayer layer4;
    bool loaded = false;
};

} // namespace ordivo
