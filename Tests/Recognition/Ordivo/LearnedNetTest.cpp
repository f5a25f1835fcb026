/*
 * Checks that a net loads from a flat array of floats, refuses a damaged one, and turns a
 * rectangle of a page into labels and scores. TestNet supplies the blob and labels; ConstantBlob
 * builds a net whose answer is known in advance, and ReadGoldenBlob loads stored weights whose
 * outputs are compared with golden cases. ClassifyAll fills a ranked candidate list, while
 * Classify reports the best label and its lead over the second. Load has to succeed before either
 * is called.
 */
#include "Recognition/Ordivo/Exception.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/LearnedNet.h"
#include "Recognition/Ordivo/SymbolData.h"

#include "GoldenNetCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>

namespace ordivo {
namespace {

constexpr int kSize = 29;

// A net over a blob and labels of the test's choosing.
class TestNet : public LearnedNet {
public:
    // The parameter hides the member of the same name, so inside the body labels would be the
    // moved-from argument. Loading is optional because a test that expects a refusal must call
    // Load itself, inside its EXPECT_THROW.
    TestNet(std::vector<float> weights, std::vector<int> labels, bool load = false)
        : blob(std::move(weights)), labels(std::move(labels))
    {
        // Load can be called here because both vectors are filled and the overrides below are in
        // force in this body. During the construction of LearnedNet they would not be.
        if (load)
            Load();
    }

    int GetClassCount() const override { return static_cast<int>(labels.size()); }
    // The position in the list is the number of the net's output, so the order of the labels
    // matters; at() throws for a position beyond it.
    int GetLabel(unsigned i) const override { return labels.at(i); }
    void GetName(std::string& name) const override { name = "testNet"; }
    // The count is in floats, not bytes.
    int GetWeightCount() const override { return static_cast<int>(blob.size()); }
    const float* GetWeights() const override { return blob.data(); }

    // Public so that a test can damage it between two loads. Changing its size may move the data,
    // which makes a pointer taken earlier from GetWeights invalid.
    std::vector<float> blob;

private:
    std::vector<int> labels;
};

// A net of zero weights whose outputs are the given values, whatever it sees.
std::vector<float> ConstantBlob(const std::vector<float>& outputs)
{
    // Each layer is a header ending in 0, then its weights and biases. Here 6 maps with 5 x 5
    // kernels over 1 input map take 6 * 25 = 150 weights and 6 biases. The next layer takes 50 * 6
    // * 25 = 7500 and 50. The resizes fill in zeros.
    std::vector<float> blob = {6, 13, 13, 5, 5, 1, 29, 29, 0};
    blob.resize(blob.size() + 150 + 6);
    blob.insert(blob.end(), {50, 5, 5, 5, 5, 6, 13, 13, 0});
    blob.resize(blob.size() + 7500 + 50);
    blob.insert(blob.end(), {100, 1250, 0});
    // Each of the 100 units has a weight for every one of the 50 * 5 * 5 = 1250 inputs, and one
    // bias.
    blob.resize(blob.size() + 100 * 1251);
    blob.insert(blob.end(), {static_cast<float>(outputs.size()), 100, 0});
    for (float output : outputs) {
        blob.resize(blob.size() + 100);
        // With zero weights only the bias, stored last, reaches the output, and tanh undoes atanh.
        // The value must lie strictly between -1 and 1, since atanh is infinite at the ends.
        blob.push_back(std::atanh(output));
    }
    return blob;
}

std::vector<int> Labels(int count, int first = 200)
{
    std::vector<int> labels(count);
    std::iota(labels.begin(), labels.end(), first);
    return labels;
}

Image Blank(unsigned width, unsigned height, int value)
{
    Image image(width, height, Image::kGray);
    image.FillRect(0, 0, static_cast<int>(width), static_cast<int>(height), value);
    return image;
}

std::vector<float> ReadGoldenBlob(const std::string& path = TV_TEST_DATA "/nets/golden-3class.blob")
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Whole floats only: 10 bytes would give 2 floats and drop the rest. The bytes are copied as
    // they are, so the file must have the machine's own float layout. A file that cannot be opened
    // gives an empty blob, which Load refuses.
    std::vector<float> blob(bytes.size() / sizeof(float));
    std::memcpy(blob.data(), bytes.data(), blob.size() * sizeof(float));
    return blob;
}

void Paste(Image& page, const Image& image, unsigned left, unsigned top)
{
    // Nothing is clipped, so the image must fit at the given place.
    for (unsigned y = 0; y < image.height(); ++y)
        for (unsigned x = 0; x < image.width(); ++x)
            page(left + x, top + y) = image(x, y);
}

// Candidates with flags set, which classifying must leave alone.
ComplexSymbolData Symbol(const tv::TBox& box, size_t candidates)
{
    return ComplexSymbolData{box, std::vector<SymbolCandidate>(candidates, SymbolCandidate{0, 0, 1})};
}

// Every case's outputs and their ranking, the symbol alone on a 29 × 29 page
// and inside a larger page.
void ExpectGoldenOutputs(TestNet& net, const std::vector<int>& labels, const std::vector<GoldenCase>& cases)
{
    const size_t count = labels.size();
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        // The ranking is computed separately from the golden outputs; the stable sort keeps equal
        // outputs in class order. At least two classes are needed, as the two best are read below.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return c.outputs[a] > c.outputs[b]; });

        Image page = Blank(60, 50, 255);
        Paste(page, c.pixels, 7, 5);
        // The second view holds the same pixels at an offset of 7, 5. A net that ignored the box's
        // origin would pass the first view and fail this one.
        const std::pair<const Image*, tv::TBox> views[] = {{&c.pixels, {0, 0, kSize, kSize}}, {&page, {7, 5, kSize, kSize}}};
        for (const auto& [image, box] : views) {
            ComplexSymbolData symbol = Symbol(box, count);
            net.ClassifyAll(*image, symbol);
            // Each label's own output, best first; outputs closer than
            // rounding may come in either order.
            EXPECT_EQ(symbol.candidates[0].label, labels[order[0]]);
            for (size_t k = 0; k < count; ++k) {
                const auto index = std::find(labels.begin(), labels.end(), symbol.candidates[k].label) - labels.begin();
                // A label the net does not have gives an index equal to count, so this stops
                // before c.outputs is read past its end.
                ASSERT_LT(static_cast<size_t>(index), count) << k;
                // A score is the output moved from -1 .. 1 to 0 .. 1, that is (output + 1) / 2;
                // this reverses it.
                EXPECT_NEAR(symbol.candidates[k].score * 2 - 1, c.outputs[index], 1e-5) << k;
                if (k > 0) {
                    EXPECT_LE(symbol.candidates[k].score, symbol.candidates[k - 1].score) << k;
                }
                EXPECT_EQ(symbol.candidates[k].flags, 1);
            }

            SymbolData data;
            net.Classify(*image, box, data);
            EXPECT_EQ(data.box, box);
            EXPECT_EQ(data.label, labels[order[0]]);
            const float distance = c.outputs[order[0]] - c.outputs[order[1]];
            // The tolerance is twice that of a single output, because the distance carries the
            // error of two.
            EXPECT_NEAR(data.confidence, distance >= 1.05f ? 0.95f : distance, 2e-5);
        }
    }
}

TEST(LearnedNet, ReproducesTheGoldenForwardPass)
{
    const std::vector<int> labels = {169, 170, 171};
    TestNet net(ReadGoldenBlob(), labels, true);
    ASSERT_TRUE(net.IsLoaded());
    const std::vector<GoldenCase> cases = ReadGoldenCases();
    ASSERT_EQ(cases.size(), 4u);
    ExpectGoldenOutputs(net, labels, cases);
}

// The trained nets give what training gave on held-out crops; the blobs are
// the ones the program ships.
TEST(LearnedNet, TrainedNetsReproduceTraining)
{
    // The order is that of the net's outputs, not of the numbers: 13 stands between 7 and 9 below.
    // Sorting the list would pair outputs with the wrong labels.
    std::vector<int> allLabels = Labels(26, 34);
    for (const std::vector<int>& more : {Labels(26, 66), Labels(10, 17)})
        allLabels.insert(allLabels.end(), more.begin(), more.end());
    allLabels.insert(allLabels.end(), {2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27, 28, 29, 30, 31, 32, 33, 60, 61, 62, 63, 64,
                                       65, 92, 93, 94, 95});
    // Two runs, 96 to 112 and 114 to 166; 113 is not a class of this net.
    std::vector<int> musicLabels = Labels(17, 96);
    const std::vector<int> moreMusic = Labels(53, 114);
    musicLabels.insert(musicLabels.end(), moreMusic.begin(), moreMusic.end());

    const std::pair<std::string, std::vector<int>> nets[] = {
        {"all", allLabels},
        {"digitRecognitionNet", Labels(10, 17)},
        {"dotNet", {15, 171}},
        {"flagNet", {202, 203, 204, 205, 206, 171}},
        {"musicalSymbolsNet", musicLabels},
        {"noteheadsNet", {169, 170, 171}},
        {"pedalsNet", {158, 159, 171}},
        {"restsNet", {114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171}},
        {"semicircleTimeSignNet", {125, 126, 171}},
        {"shortTieNet", {207, 208, 171}},
        {"SimileMarkNet", {193, 171}},
        {"SingleDigitsNet", {18, 19, 20, 21, 22, 171}},
        {"solidNoteheadsNet", {169, 170, 171}},
        {"stemMiddlesNet", {191, 171}},
        {"stemNotesLinesNet", {169, 171}},
        {"stemNotesSpacesNet", {169, 171}},
        {"timeSignNumbersNet", {173, 174, 175, 176, 177, 178, 179, 180, 183, 171}},
        {"TrillNet", {201, 171}},
        {"wholeNotesNet", {97, 171}},
        {"wholeNotesOnLinesNet", {97, 171}},
        {"wholeNotesOnSpacesNet", {97, 171}},
    };
    for (const auto& [name, labels] : nets) {
        SCOPED_TRACE(name);
        TestNet net(ReadGoldenBlob(TV_TEST_DATA "/../../Resources/nets/" + name + ".blob"), labels, true);
        ASSERT_TRUE(net.IsLoaded());
        // Everything before the last layer's weights has a fixed size: 165 + 7559 + 125103 floats
        // for three layers and 3 for the last header make 132830. Each class then adds 100 weights
        // and a bias, so three classes give 133133.
        EXPECT_EQ(net.blob.size(), 132830 + 101 * labels.size());
        // The reader takes as many outputs per case as there are labels; a wrong number would put
        // it out of step with the file.
        const std::vector<GoldenCase> cases = ReadGoldenCases(TV_TEST_DATA "/nets/" + name + "-golden.txt", labels.size());
        // A missing file reads as no cases at all, which the loop over them would pass without a
        // word.
        ASSERT_GE(cases.size(), 10u);
        ExpectGoldenOutputs(net, labels, cases);
    }
}

// The net sees what the scaler makes of other sizes, and ink beyond the page.
TEST(LearnedNet, PreparesTheRectangleAsTheNetInput)
{
    const std::vector<int> labels = {1, 2, 3};
    TestNet net(ReadGoldenBlob(), labels, true);
    Image page = Blank(40, 60, 255);
    page.FillRect(3, 10, 4, 30, 0);
    page.FillRect(8, 20, 2, 5, 90);

    struct Case {
        const char* name;
        tv::TBox box;
    };
    const Case cases[] = {
        {"taller than wide", {2, 8, 10, 40}},
        {"smaller", {1, 12, 12, 12}},
        {"past the left edge", {-6, 9, 29, 29}},
        {"past the bottom right", {20, 40, 29, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Image> input = page.Crop(c.box.x, c.box.y, c.box.width, c.box.height);
        // The same preparation is done by hand: crop, then fit only if the size differs from the
        // net's. A crop that is already 29 x 29 goes in as it is.
        if (c.box.width != kSize || c.box.height != kSize)
            input = input->FitInto(kSize, kSize);
        ComplexSymbolData expected = Symbol({0, 0, kSize, kSize}, 3);
        net.ClassifyAll(*input, expected);
        ComplexSymbolData symbol = Symbol(c.box, 3);
        net.ClassifyAll(page, symbol);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(symbol.candidates[k].label, expected.candidates[k].label);
            // Compared exactly, since both calls should run the same arithmetic on the same
            // pixels.
            EXPECT_EQ(symbol.candidates[k].score, expected.candidates[k].score);
        }
    }

    // Outside the page is ink, not paper.
    const Image shifted = [&] {
        // Built without cropping past the edge, because the loop above uses Crop on both sides and
        // would not notice a wrong fill. The box starts at column -6, so 6 columns of ink come
        // first, then page columns 0 to 22: 6 + 23 = 29.
        Image image = Blank(kSize, kSize, 0);
        Paste(image, *page.Crop(0, 9, 23, 29), 6, 0);
        return image;
    }();
    SymbolData outside;
    SymbolData inside;
    net.Classify(page, {-6, 9, kSize, kSize}, outside);
    net.Classify(shifted, {0, 0, kSize, kSize}, inside);
    EXPECT_EQ(outside.label, inside.label);
    EXPECT_EQ(outside.confidence, inside.confidence);
}

TEST(LearnedNet, ConfidenceIsTheDistanceOfTheTwoBest)
{
    struct Case {
        std::vector<float> outputs;
        int label;
        float confidence;
    };
    // The report is capped on the distance, not on the value: 1.04 stays as it is, while 1.06
    // reaches the limit of 1.05 and drops to 0.95. In the last case the best two are 0.3 and 0.2,
    // neither of them in first place.
    const Case cases[] = {
        {{0.6f, -0.5f}, 200, 0.95f},   // 1.1 reports 0.95
        {{0.5f, -0.5f}, 200, 1.0f},
        {{-0.5f, 0.5f}, 201, 1.0f},
        {{0.52f, -0.52f}, 200, 1.04f},
        {{0.53f, -0.53f}, 200, 0.95f},
        {{0.1f, 0.3f, -0.9f, 0.2f}, 201, 0.1f},
    };
    const Image page = Blank(kSize, kSize, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outputs[0] << " " << c.outputs[1]);
        TestNet net(ConstantBlob(c.outputs), Labels(static_cast<int>(c.outputs.size())), true);
        SymbolData data;
        net.Classify(page, {3, 4, 5, 6}, data);
        // The box comes back as it was passed, although the net worked on a rectangle scaled to
        // its input.
        EXPECT_EQ(data.box, (tv::TBox{3, 4, 5, 6}));
        EXPECT_EQ(data.label, c.label);
        EXPECT_NEAR(data.confidence, c.confidence, 1e-5);
    }
}

TEST(LearnedNet, ClassifyAllFillsTheCandidatesBestFirst)
{
    TestNet net(ConstantBlob({-0.2f, 0.7f, -0.9f, 0.1f, 0.4f}), Labels(5), true);
    // Four candidates for five classes: the list's size sets how many are filled, and the worst
    // class, 202 with -0.9, is left out.
    ComplexSymbolData symbol = Symbol({0, 0, 8, 8}, 4);
    net.ClassifyAll(Blank(8, 8, 0), symbol);
    const int labels[] = {201, 204, 203, 200};
    // 0.7 becomes (0.7 + 1) / 2 = 0.85, and -0.2 becomes 0.4.
    const float scores[] = {0.85f, 0.7f, 0.55f, 0.4f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(symbol.candidates[k].label, labels[k]) << k;
        EXPECT_NEAR(symbol.candidates[k].score, scores[k], 1e-6) << k;
        EXPECT_EQ(symbol.candidates[k].flags, 1) << k;
    }

    // Equal outputs keep the classes' order.
    TestNet even(ConstantBlob({0.25f, 0.25f, 0.25f}), Labels(3), true);
    ComplexSymbolData tied = Symbol({0, 0, 8, 8}, 3);
    even.ClassifyAll(Blank(8, 8, 0), tied);
    EXPECT_EQ(tied.candidates[0].label, 200);
    EXPECT_EQ(tied.candidates[1].label, 201);
    EXPECT_EQ(tied.candidates[2].label, 202);
}

TEST(LearnedNet, RefusesABadBlob)
{
    const std::vector<float> good = ConstantBlob({0.5f, -0.5f});
    // The second header follows the first layer's 9 header floats, 150 weights and 6 biases, at
    // index 165.
    const size_t layer2Header = 9 + 150 + 6;
    // Counted from the end: two outputs with 101 floats each, and the 3 floats of the header
    // before them.
    const size_t layer4Header = good.size() - 2 * 101 - 3;
    struct Case {
        const char* name;
        std::function<void(std::vector<float>&)> damage;
        int classes;
    };
    const Case cases[] = {
        {"one float short", [](std::vector<float>& blob) { blob.pop_back(); }, 2},
        {"only a header", [](std::vector<float>& blob) { blob.resize(9); }, 2},
        {"empty", [](std::vector<float>& blob) { blob.clear(); }, 2},
        {"end mark of the first layer", [](std::vector<float>& blob) { blob[8] = 1; }, 2},
        {"end mark of the last layer", [&](std::vector<float>& blob) { blob[layer4Header + 2] = -1; }, 2},
        {"input maps not the maps before", [&](std::vector<float>& blob) { blob[layer2Header + 5] = 5; }, 2},
        {"a size of 0", [&](std::vector<float>& blob) { blob[layer2Header] = 0; }, 2},
        {"more outputs than classes", [](std::vector<float>&) {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so one fault cannot hide another.
        std::vector<float> blob = good;
        c.damage(blob);
        TestNet net(blob, Labels(c.classes));
        EXPECT_THROW(net.Load(), FileReadException);
        EXPECT_FALSE(net.IsLoaded());
    }

    // One family: the loader's exception is each of its bases.
    TestNet shortNet(std::vector<float>(good.begin(), good.end() - 1), Labels(2));
    // Each line loads again, as a thrown exception is used up by its check. A base that was
    // inherited twice without being virtual would be ambiguous and would not be caught here.
    EXPECT_THROW(shortNet.Load(), IOException);
    EXPECT_THROW(shortNet.Load(), FileException);
    EXPECT_THROW(shortNet.Load(), Exception);
    EXPECT_THROW(shortNet.Load(), std::exception);
}

TEST(LearnedNet, LoadsAgainOrStaysUnloaded)
{
    TestNet net(ConstantBlob({0.5f, -0.5f}), Labels(2));
    EXPECT_FALSE(net.IsLoaded());
    EXPECT_TRUE(net.Load());
    EXPECT_TRUE(net.Load());

    // A reload that fails leaves the net unloaded, not half replaced.
    net.blob.pop_back();
    EXPECT_THROW(net.Load(), FileReadException);
    EXPECT_FALSE(net.IsLoaded());
}

} // namespace
} // namespace ordivo
