/*
 * Loads a four-layer tanh net from a float blob and runs it on rectangles of a page. One cursor
 * walks the blob, each layer taking its header and then its weights, so the layers must load in
 * order. To answer, the rectangle is cropped, fitted to the first layer's input and passed on
 * through each layer's outputs vector; the ranked result becomes either a candidate list or a
 * single label with a confidence. The outputs live in the net, so two threads must not ask the
 * same net at once.
 */
#include "Recognition/Ordivo/LearnedNet.h"

#include "Recognition/Ordivo/Exception.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/SymbolData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ordivo {

namespace {

// The next n floats of the blob; the cursor never passes its end.
const float* Take(const float*& cursor, const float* end, int64_t n)
{
    // Comparing n with the floats left avoids forming a pointer beyond the blob.
    if (n < 0 || n > end - cursor)
        throw FileReadException();
    const float* taken = cursor;
    cursor += n;
    return taken;
}

// A header of count sizes followed by its end mark 0. Sizes are stored as
// floats and truncated; each lies in 1 … 32767, so that no product of four
// of them overflows.
template <size_t count>
std::array<int, count> ReadHeader(const float*& cursor, const float* end)
{
    const float* values = Take(cursor, end, count + 1);
    std::array<int, count> header;
    for (size_t i = 0; i < count; ++i) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (!(values[i] >= 1 && values[i] < 32768))
            throw FileReadException();
        header[i] = static_cast<int>(values[i]);
    }
    if (values[count] != 0)
        throw FileReadException();
    return header;
}

int Stride(int in, int kernel, int out)
{
    // Division drops the remainder, so the last window stays inside the input: in 28, kernel 5,
    // out 12 gives stride 2, and the last window covers 22 to 26. A single output needs no stride
    // and would divide by 0.
    return out == 1 ? 0 : (in - kernel) / (out - 1);
}

} // namespace

void ConvolutionLayer::Load(const float*& cursor, const float* end)
{
    // Old pointers and outputs go first, so a load that throws leaves nothing of the previous
    // weights behind.
    weights = nullptr;
    biases = nullptr;
    outputs.clear();
    const auto header = ReadHeader<8>(cursor, end);
    maps = header[0];
    outX = header[1];
    outY = header[2];
    kX = header[3];
    kY = header[4];
    inMaps = header[5];
    inX = header[6];
    inY = header[7];
    // A kernel wider than its input would read outside it.
    if (kX > inX || kY > inY)
        throw FileReadException();
    strideX = Stride(inX, kX, outX);
    strideY = Stride(inY, kY, outY);
    const int64_t weightCount = int64_t{maps} * inMaps * kX * kY;
    // Both blocks are taken into locals, and the members are set only once the blob has proved
    // long enough for both.
    const float* w = Take(cursor, end, weightCount);
    const float* b = Take(cursor, end, maps);
    weights = w;
    biases = b;
    outputs.assign(static_cast<size_t>(maps) * outX * outY, 0.0f);
}

void ConvolutionLayer::Run(const std::vector<float>& inputs)
{
    for (int m = 0; m < maps; ++m) {
        for (int i = 0; i < outX; ++i) {
            for (int j = 0; j < outY; ++j) {
                // Each output sums one kX × kY window over all input maps; with strideX 2 and kX
                // 5, i = 3 reads columns 6 to 10.
                float sum = 0;
                for (int c = 0; c < inMaps; ++c)
                    for (int u = 0; u < kX; ++u)
                        for (int v = 0; v < kY; ++v)
                            sum += weights[((m * inMaps + c) * kX + u) * kY + v]
                                   * inputs[(c * inX + i * strideX + u) * inY + j * strideY + v];
                outputs[(m * outX + i) * outY + j] = std::tanh(sum + biases[m]);
            }
        }
    }
}

void FullLayer::Load(const float*& cursor, const float* end)
{
    units = nullptr;
    outputs.clear();
    const auto header = ReadHeader<2>(cursor, end);
    neurons = header[0];
    inputCount = header[1];
    // The extra float per neuron is its bias: 3 neurons with 4 inputs take 15 floats.
    units = Take(cursor, end, int64_t{neurons} * (inputCount + 1));
    outputs.assign(neurons, 0.0f);
}

void FullLayer::Run(const std::vector<float>& inputs)
{
    for (int n = 0; n < neurons; ++n) {
        // With 4 inputs, unit 2 starts at float 10 and has its bias at 14.
        const float* unit = units + static_cast<size_t>(n) * (inputCount + 1);
        float sum = 0;
        for (int k = 0; k < inputCount; ++k)
            sum += unit[k] * inputs[k];
        outputs[n] = std::tanh(sum + unit[inputCount]);
    }
}

bool LearnedNet::Load()
{
    // Cleared before anything can throw, so a failed reload also counts as unloaded.
    loaded = false;
    const float* cursor = GetWeights();
    // A negative count becomes an empty range, and the first header read then throws.
    const float* end = cursor + std::max(GetWeightCount(), 0);
    layer1.Load(cursor, end);
    layer2.Load(cursor, end);
    layer3.Load(cursor, end);
    layer4.Load(cursor, end);
    // Each layer reads the whole output of the one before; the last has one
    // unit per class, at least two to compare.
    const bool chained = layer1.inMaps == 1
                         && layer2.inMaps == layer1.maps && layer2.inX == layer1.outX && layer2.inY == layer1.outY
                         && layer3.inputCount == layer2.maps * layer2.outX * layer2.outY
                         && layer4.inputCount == layer3.neurons && layer4.neurons == GetClassCount() && layer4.neurons >= 2;
    // The layers index their inputs without bounds checks, so these equalities are what keep Run
    // inside its vectors.
    if (!chained)
        throw FileReadException();
    loaded = true;
    return loaded;
}

// Needs a loaded net. The returned reference is to the last layer's own outputs, which the next
// run overwrites.
const std::vector<float>& LearnedNet::Run(const Image& page, const tv::TBox& box)
{
    std::unique_ptr<Image> input = page.Crop(box.x, box.y, box.width, box.height);
    // A crop that already has the input size skips the scaler, and its pixels reach the net
    // unchanged.
    if (input->width() != static_cast<unsigned>(layer1.inX) || input->height() != static_cast<unsigned>(layer1.inY))
        input = input->FitInto(layer1.inX, layer1.inY);
    // Values in the layers' (x, y) order: ink 0 gives 1, paper 255 −0.9921875.
    std::vector<float> values(static_cast<size_t>(layer1.inX) * layer1.inY);
    // The image is stored row by row but the layers expect column by column: with inY 28, pixel
    // (2, 3) goes to index 59.
    for (int x = 0; x < layer1.inX; ++x)
        for (int y = 0; y < layer1.inY; ++y)
            values[x * layer1.inY + y] = 1.0f - static_cast<float>((*input)(x, y)) / 128.0f;
    layer1.Run(values);
    layer2.Run(layer1.outputs);
    layer3.Run(layer2.outputs);
    layer4.Run(layer3.outputs);
    return layer4.outputs;
}

std::vector<std::pair<int, float>> LearnedNet::Rank(const Image& page, const tv::TBox& box)
{
    const std::vector<float>& raw = Run(page, box);
    std::vector<std::pair<int, float>> ranking;
    ranking.reserve(raw.size());
    // Labels are attached before sorting because the position in raw is the only link to the
    // class.
    for (size_t i = 0; i < raw.size(); ++i)
        ranking.emplace_back(GetLabel(static_cast<unsigned>(i)), raw[i]);
    // The stable sort keeps equal outputs in class order, so ties always rank the same way.
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return ranking;
}

void LearnedNet::ClassifyAll(const Image& page, ComplexSymbolData& symbol)
{
    const auto ranking = Rank(page, symbol.box);
    // The caller sets the box and sizes the candidate list beforehand; entries beyond the number
    // of classes stay as they were.
    const size_t count = std::min(symbol.candidates.size(), ranking.size());
    for (size_t k = 0; k < count; ++k) {
        symbol.candidates[k].label = ranking[k].first;
        // Maps tanh's −1 … 1 to 0 … 1, so a raw 0.6 scores 0.8.
        symbol.candidates[k].score = (ranking[k].second + 1.0f) * 0.5f;
    }
}

void LearnedNet::Classify(const Image& page, const tv::TBox& box, SymbolData& out)
{
    const auto ranking = Rank(page, box);
    out.box = box;
    // Reading the first two entries relies on Load having refused nets with fewer than two
    // classes.
    out.label = ranking[0].first;
    // A distance of 1.05 or more reports 0.95: not a cap, 1.04 reports more.
    const float distance = std::fabs(ranking[0].second - ranking[1].second);
    // Raw outputs 0.5 and 0.3 give about 0.2, while 0.9 and −0.8 lie 1.7 apart and give 0.95.
    out.confidence = distance >= 1.05f ? 0.95f : distance;
}

} // namespace ordivo
