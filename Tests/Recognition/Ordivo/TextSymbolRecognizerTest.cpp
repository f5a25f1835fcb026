#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/LearnedNet.h"
#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/Ordivo/SymbolKinds.h"
#include "Recognition/Ordivo/TextSymbolRecognizer.h"
#include "Recognition/Ordivo/VerScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ordivo {
namespace {

// One piece of ink or one union box, and what the net reads there.
struct Reading {
    tv::TBox box;
    char character;
    float score;
};

// A character net that reads from a script: each box its answer, any other
// box a brace with little confidence, which nothing accepts.
class ScriptedTextNet : public LearnedNet {
public:
    explicit ScriptedTextNet(std::vector<Reading> script = {}) : script(std::move(script)) {}

    void ClassifyAll(const Image&, ComplexSymbolData& symbol) override
    {
        asked.push_back(symbol.box);
        const auto found = std::find_if(script.begin(), script.end(), [&](const Reading& r) { return r.box == symbol.box; });
        const Reading reading = found != script.end() ? *found : Reading{symbol.box, '{', 0.3f};
        float score = reading.score;
        for (size_t k = 0; k < symbol.candidates.size(); ++k) {
            symbol.candidates[k].label = k == 0 ? LabelOf(reading.character) : LabelOf('~') - static_cast<int>(k);
            symbol.candidates[k].score = score;
            score /= 2;
        }
    }

    int GetClassCount() const override { return 93; }
    int GetLabel(unsigned i) const override { return static_cast<int>(i) + 1; }
    void GetName(std::string& name) const override { name = "scripted"; }
    int GetWeightCount() const override { return 0; }
    const float* GetWeights() const override { return nullptr; }

    std::vector<Reading> script;
    std::vector<tv::TBox> asked;
};

// A white page with each drawn reading as a black rectangle.
std::shared_ptr<Image> TextPage(const std::vector<Reading>& drawn, unsigned width = 200, unsigned height = 100)
{
    auto page = std::make_shared<Image>(width, height, Image::kGray);
    page->FillRect(0, 0, static_cast<int>(width), static_cast<int>(height), 255);
    for (const Reading& r : drawn)
        page->FillRect(r.box.x, r.box.y, r.box.width, r.box.height, 0);
    return page;
}

// The region's symbols appended to out, found as the engine finds them.
void RecognizeText(const std::vector<Reading>& drawn, const std::vector<Reading>& unions, SymbolList& out,
                   const tv::TBox& region = {1, 1, 198, 98}, int candidateCount = 4)
{
    const std::shared_ptr<Image> page = TextPage(drawn);
    VerScanner scanner(page, region);
    scanner.Run();
    const auto objects = scanner.TakeObjects();
    std::vector<Reading> script = drawn;
    script.insert(script.end(), unions.begin(), unions.end());
    ScriptedTextNet net(script);
    TextSymbolRecognizer recognizer(page, region, net, *objects, out, candidateCount);
    EXPECT_TRUE(recognizer.Run());
}

// The best characters, in order.
std::string Characters(const SymbolList& symbols, size_t from = 0)
{
    std::string text;
    for (size_t i = from; i < symbols.size(); ++i)
        text += static_cast<char>(symbols[i]->candidates.front().label + 31);
    return text;
}

TEST(TextSymbolRecognizer, ObjectsTouchingTheRegionBorderAreNeverRead)
{
    const tv::TBox region{10, 5, 100, 50};
    const std::vector<Reading> drawn = {
        {{30, 20, 10, 16}, 'H', 0.99f},
        {{11, 20, 8, 16}, 'E', 0.99f},   // one column inside
        {{10, 40, 8, 12}, 'F', 0.99f},   // the first column is the border
        {{100, 20, 10, 16}, 'K', 0.99f}, // its last column is the region's
        {{60, 5, 8, 16}, 'L', 0.99f},    // the top row
        {{80, 39, 8, 16}, 'T', 0.99f},   // the bottom row
    };
    const std::shared_ptr<Image> page = TextPage(drawn, 130, 70);
    VerScanner scanner(page, region);
    scanner.Run();
    const auto objects = scanner.TakeObjects();
    ScriptedTextNet net(drawn);
    SymbolList out;
    TextSymbolRecognizer recognizer(page, region, net, *objects, out, 4);
    EXPECT_EQ(recognizer.GetContext(), nullptr);
    recognizer.Run();

    EXPECT_EQ(Characters(out), "EH");
    for (const tv::TBox& box : net.asked)
        EXPECT_TRUE(box == drawn[0].box || box == drawn[1].box || box.width > 16) << box.ToString();
}

TEST(TextSymbolRecognizer, LinesStartFromConfidentLettersAndDigits)
{
    const std::vector<Reading> drawn = {
        {{20, 20, 10, 16}, 'H', 0.99f},
        {{34, 26, 7, 10}, 'x', 0.5f},    // unsure, but on H's line
        {{150, 70, 8, 16}, 'k', 0.97f},  // alone: a line of its own
        {{90, 70, 8, 16}, 'x', 0.5f},    // unsure and alone: dropped
        {{120, 20, 8, 16}, '?', 0.99f},  // sure, but no letter
        {{60, 60, 8, 16}, 'Z', 0.95f},   // not sure enough
        {{180, 70, 8, 16}, '7', 0.96f},  // a digit starts a line too
    };
    SymbolList out;
    RecognizeText(drawn, {}, out);
    EXPECT_EQ(Characters(out), "Hxk7");
    EXPECT_EQ(out[1]->box, drawn[1].box);
}

TEST(TextLine, ReferenceLinesFollowTheFirstSymbolsClass)
{
    struct Case {
        char character;
        tv::TBox box;
        int top, x, base, bottom;
    };
    const Case cases[] = {
        {'H', {10, 20, 10, 30}, 20, 35, 50, 65},
        {'j', {10, 20, 6, 30}, 20, 30, 40, 50}, // xLine a third down, the base as far below it
        {'g', {10, 20, 8, 30}, 5, 20, 35, 50},
        {'n', {10, 20, 10, 30}, -10, 20, 50, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        const TextLine line(std::make_shared<ComplexSymbolData>(
            ComplexSymbolData{c.box, {SymbolCandidate{LabelOf(c.character), 0.99f, 0}}}));
        EXPECT_EQ(line.topLine, c.top);
        EXPECT_EQ(line.xLine, c.x);
        EXPECT_EQ(line.baseLine, c.base);
        EXPECT_EQ(line.bottomLine, c.bottom);
        EXPECT_EQ(line.left, c.box.x);
        EXPECT_EQ(line.right, c.box.x + c.box.width);
        EXPECT_EQ(line.maxWidth, c.box.width);
    }
}

TEST(TextLine, TakesSymbolsOnItsLinesAndFollowsThem)
{
    const auto symbol = [](char c, tv::TBox box) {
        return std::make_shared<ComplexSymbolData>(ComplexSymbolData{box, {SymbolCandidate{LabelOf(c), 0.99f, 0}}});
    };
    TextLine line(symbol('H', {40, 20, 10, 30})); // lines 20, 35, 50, 65
    struct Step {
        char character;
        tv::TBox box;
        bool taken;
        int top, x, base, bottom;
    };
    const Step steps[] = {
        {'n', {52, 52, 10, 10}, false, 20, 35, 50, 65}, // starts below the base
        {'k', {52, 36, 10, 14}, false, 20, 35, 50, 65}, // tall, starting below the x line
        {'k', {10, 18, 8, 32}, true, 18, 35, 50, 65},   // raises the top
        {'n', {60, 37, 10, 14}, true, 18, 36, 50, 65},  // the x line moves half way to it
        {'p', {25, 37, 10, 25}, true, 18, 36, 50, 65},  // descends, within the bottom line
        {'y', {70, 37, 10, 30}, true, 18, 36, 50, 67},  // lowers the bottom
        {'o', {80, 40, 10, 28}, false, 18, 36, 50, 67}, // bottom past the bottom line
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.character << " " << s.box.ToString());
        EXPECT_EQ(line.TryAdd(symbol(s.character, s.box)), s.taken);
        EXPECT_EQ(line.topLine, s.top);
        EXPECT_EQ(line.xLine, s.x);
        EXPECT_EQ(line.baseLine, s.base);
        EXPECT_EQ(line.bottomLine, s.bottom);
    }
    std::vector<int> xs;
    for (const SymbolPtr& s : line.symbols)
        xs.push_back(s->box.x);
    EXPECT_EQ(xs, (std::vector<int>{10, 25, 40, 60, 70}));
    EXPECT_EQ(line.left, 10);
    EXPECT_EQ(line.right, 80);
    EXPECT_EQ(line.maxWidth, 10);
}

// The specks lie beside H's line, each within its widest symbol of the one
// before.
TEST(TextSymbolRecognizer, RemovesSpecksButKeepsSmallMarks)
{
    const std::vector<Reading> drawn = {
        {{20, 20, 10, 16}, 'H', 0.99f},
        {{34, 33, 3, 3}, '.', 0.9f},
        {{38, 32, 4, 4}, 'x', 0.99f},
        {{44, 32, 4, 4}, ',', 0.9f},
        {{50, 33, 4, 2}, '-', 0.9f},
    };
    SymbolList out;
    RecognizeText(drawn, {}, out);
    EXPECT_EQ(Characters(out), "H.,");
}

// A scanned page's specks: too small for a letter or digit, they are read
// only beside a line; one alone is never shown to the net, even where the
// net would take it for a sure letter and a line would gather the specks
// around it.
TEST(TextSymbolRecognizer, SpecksAwayFromTheLinesNeverReachTheNet)
{
    const std::vector<Reading> drawn = {
        {{20, 20, 10, 16}, 'H', 0.99f},
        {{34, 33, 3, 3}, '.', 0.9f},   // beside H: read
        {{150, 70, 4, 4}, 'o', 0.99f}, // alone
        {{156, 72, 2, 2}, '.', 0.9f},  // beside the lone speck
        {{100, 75, 1, 1}, '.', 0.9f},
    };
    const std::shared_ptr<Image> page = TextPage(drawn);
    const tv::TBox region{1, 1, 198, 98};
    VerScanner scanner(page, region);
    scanner.Run();
    const auto objects = scanner.TakeObjects();
    ScriptedTextNet net(drawn);
    SymbolList out;
    TextSymbolRecognizer recognizer(page, region, net, *objects, out, 4);
    recognizer.Run();

    EXPECT_EQ(Characters(out), "H.");
    for (const tv::TBox& box : net.asked)
        EXPECT_TRUE(box == drawn[0].box || box == drawn[1].box || box.width > 5) << box.ToString();
    EXPECT_NE(std::find(net.asked.begin(), net.asked.end(), drawn[1].box), net.asked.end());
}

// A letter on the base line of a line that n started.
struct TextScene {
    const char* name;
    std::vector<Reading> drawn;
    std::vector<Reading> unions;
    std::string expected;
    tv::TBox changedBox; // of the symbol after n
};

void ExpectScenes(const std::vector<TextScene>& scenes)
{
    const Reading n{{20, 26, 10, 10}, 'n', 0.99f};
    for (const TextScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        std::vector<Reading> drawn = {n};
        drawn.insert(drawn.end(), scene.drawn.begin(), scene.drawn.end());
        SymbolList out;
        RecognizeText(drawn, scene.unions, out);
        EXPECT_EQ(Characters(out), "n" + scene.expected);
        if (out.size() > 1) {
            EXPECT_EQ(out[1]->box, scene.changedBox);
        }
    }
}

TEST(TextSymbolRecognizer, JoinsDotsToTheirCharacters)
{
    ExpectScenes({
        {"an i of a stem and its dot", {{{33, 22, 3, 14}, 'l', 0.6f}, {{33, 17, 3, 3}, '.', 0.9f}}, {{{33, 17, 3, 19}, 'i', 0.8f}}, "i",
         {33, 17, 3, 19}},
        {"the dot a little to the left", {{{34, 22, 3, 14}, 'l', 0.6f}, {{32, 17, 3, 3}, '.', 0.9f}}, {{{32, 17, 5, 19}, 'i', 0.22f}}, "i",
         {32, 17, 5, 19}},
        {"a union too unsure", {{{33, 22, 3, 14}, 'l', 0.6f}, {{33, 17, 3, 3}, '.', 0.9f}}, {{{33, 17, 3, 19}, 'i', 0.21f}}, ".l",
         {33, 17, 3, 3}},
        {"a dot a stem's height above", {{{33, 26, 3, 10}, 'l', 0.6f}, {{33, 14, 3, 3}, '.', 0.9f}}, {{{33, 14, 3, 22}, 'i', 0.8f}}, ".l",
         {33, 14, 3, 3}},
        {"two full stops: a colon", {{{34, 27, 3, 3}, '.', 0.95f}, {{34, 33, 3, 3}, '.', 0.95f}}, {}, ":", {34, 27, 3, 9}},
        {"the lower one at three heights", {{{34, 27, 3, 3}, '.', 0.95f}, {{34, 35, 3, 3}, '.', 0.95f}}, {}, ":", {34, 27, 3, 11}},
        {"the lower one further", {{{34, 27, 3, 3}, '.', 0.95f}, {{34, 36, 3, 3}, '.', 0.95f}}, {}, "..", {34, 27, 3, 3}},
        {"an unsure partner", {{{34, 27, 3, 3}, '.', 0.95f}, {{34, 33, 3, 3}, '.', 0.7f}}, {}, "..", {34, 27, 3, 3}},
        {"a full stop over a comma", {{{34, 27, 3, 3}, '.', 0.95f}, {{34, 33, 3, 5}, ',', 0.9f}}, {}, ";", {34, 27, 3, 11}},
        {"a stem over a full stop", {{{34, 16, 3, 14}, 'l', 0.95f}, {{34, 32, 3, 3}, '.', 0.9f}}, {}, "!", {34, 16, 3, 19}},
        {"two commas side by side", {{{34, 16, 3, 5}, ',', 0.95f}, {{38, 16, 3, 5}, ',', 0.9f}}, {}, "\"", {34, 16, 7, 5}},
    });
}

TEST(TextSymbolRecognizer, MarksADiaeresis)
{
    const std::vector<Reading> drawn = {
        {{20, 26, 10, 10}, 'n', 0.99f},
        {{40, 26, 8, 10}, 'a', 0.99f},
        {{40, 21, 3, 3}, '.', 0.9f},
        {{45, 21, 3, 3}, '.', 0.9f},
        {{60, 26, 8, 10}, 'o', 0.99f},
        {{61, 21, 3, 3}, '.', 0.9f}, // one dot is no diaeresis
    };
    SymbolList out;
    RecognizeText(drawn, {}, out);
    ASSERT_EQ(Characters(out), "nao.");
    EXPECT_EQ(out[1]->box, (tv::TBox{40, 21, 8, 15}));
    EXPECT_EQ(out[1]->candidates[0].flags, 1);
    EXPECT_EQ(out[1]->candidates[1].flags, 0);
    EXPECT_EQ(out[2]->candidates[0].flags, 0);
}

// Three strokes: A and B read as n, B and C as u, all three as m.
TEST(TextSymbolRecognizer, JoinsBrokenCharactersOnce)
{
    const tv::TBox a{33, 26, 3, 10};
    const tv::TBox b{38, 26, 3, 10};
    const tv::TBox c{43, 26, 3, 10};
    const tv::TBox ab{33, 26, 8, 10};
    const tv::TBox bc{38, 26, 8, 10};
    const tv::TBox abc{33, 26, 13, 10};
    ExpectScenes({
        {"two strokes make an n", {{a, 'l', 0.5f}, {b, 'l', 0.5f}}, {{ab, 'n', 0.8f}}, "n", ab},
        // B is sure of itself and so is not swallowed by m later: it must go
        // with the union, or it comes out twice.
        {"all three make an m", {{a, 'l', 0.5f}, {b, 'l', 0.99f}, {c, 'l', 0.5f}}, {{ab, 'n', 0.8f}, {bc, 'u', 0.8f}, {abc, 'm', 0.97f}},
         "m", abc},
        {"m neither sure nor an n and a stroke", {{a, 'l', 0.5f}, {b, 'l', 0.5f}, {c, 'l', 0.5f}}, {{ab, 'n', 0.8f}, {bc, 'u', 0.8f}, {abc, 'm', 0.9f}},
         "nl", ab},
        {"B and C the better pair", {{a, 'l', 0.5f}, {b, 'l', 0.5f}, {c, 'l', 0.5f}}, {{ab, 'n', 0.8f}, {bc, 'u', 0.9f}}, "lu", a},
        {"the union reads as the pair", {{a, 'l', 0.5f}, {b, 'l', 0.5f}, {c, 'l', 0.5f}}, {{ab, 'n', 0.8f}, {bc, 'u', 0.8f}, {abc, 'n', 0.7f}},
         "n", abc},
        {"a sure n takes no speck inside it", {{ab, 'n', 0.6f}, {{36, 30, 2, 2}, '.', 0.9f}}, {}, "n", ab},
    });
}

TEST(TextSymbolRecognizer, RepairsOnlyWhatItAppended)
{
    // What the caller held: a full stop that would make a colon with the new
    // one, a speck, and an order that is not by x.
    const auto held = [](tv::TBox box, char c) {
        return std::make_shared<ComplexSymbolData>(ComplexSymbolData{box, {SymbolCandidate{LabelOf(c), 0.95f, 0}}});
    };
    SymbolList out = {held({90, 33, 3, 3}, 'x'), held({34, 33, 3, 3}, '.')};
    const SymbolList before = out;
    RecognizeText({{{20, 26, 10, 10}, 'n', 0.99f}, {{34, 27, 3, 3}, '.', 0.95f}}, {}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], before[0]);
    EXPECT_EQ(out[1], before[1]);
    EXPECT_EQ(Characters(out), "x.n.");
    EXPECT_EQ(out[1]->box, (tv::TBox{34, 33, 3, 3}));
    EXPECT_EQ(out[3]->box, (tv::TBox{34, 27, 3, 3}));
}

TEST(TextSymbolRecognizer, CandidatesStayWithinTheNetsClasses)
{
    const std::pair<int, size_t> cases[] = {{4, 4}, {93, 93}, {200, 93}, {0, 1}, {-3, 1}};
    for (const auto& [asked, made] : cases) {
        SCOPED_TRACE(asked);
        SymbolList out;
        RecognizeText({{{20, 20, 10, 16}, 'H', 0.99f}}, {}, out, {1, 1, 198, 98}, asked);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->candidates.size(), made);
    }
}

} // namespace
} // namespace ordivo
