/*
 * Tests the recognition engine through its questions and the data compiled into it. One static
 * table lists what each net must hold; another wraps the engine's question methods, which differ
 * in return type, in one callable form, so that tests can loop over them. A question gets a real
 * answer once the engine has a page image and its nets are loaded, and the tests cover the states
 * before and after. Further tests compare answers with stored golden outputs and with a text line
 * drawn by Qt. The data folder and question recorder are set by free functions, not per engine, so
 * their state outlives a test.
 */
#include "Recognition/Ordivo/EmbeddedNet.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/Ordivo/SymbolKinds.h"

#include "GoldenNetCases.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string_view>

namespace ordivo {

// Lets the tests read the engine's image list and net members directly. The pointers it hands out
// point into the engine, so they must not be used after that engine is gone.
class OrdivoProbe {
public:
    static size_t ImageCount(const Ordivo& engine) { return engine.images.size(); }
    // Null while the engine holds no image; otherwise a borrowed pointer, which tests can compare
    // by identity with the page they passed in.
    static const Image* PageImage(const Ordivo& engine) { return engine.images.empty() ? nullptr : engine.images.front().get(); }
    // Every net, in the order of the compiled-in data.
    static std::vector<const EmbeddedNet*> Nets(const Ordivo& e)
    {
        // EveryNetHoldsItsCompiledInData pairs this list with AllNetFacts by index and also checks
        // that addresses rise in this order, so a net added here needs its row at the same
        // position there.
        return {&e.allNet,           &e.dotNet,           &e.flagNet,           &e.musicalSymbolsNet,     &e.netDigits,
                &e.noteheadsNet,     &e.pedalsNet,        &e.restsNet,          &e.semicircleTimeSignNet, &e.shortTieNet,
                &e.simileMarkNet,    &e.singleDigitsNet,  &e.solidNoteheadsNet, &e.stemMiddlesNet,        &e.stemNotesLinesNet,
                &e.stemNotesSpacesNet, &e.timeSignNumbersNet, &e.trillNet,      &e.wholeNotesNet,         &e.wholeNotesOnLineNet,
                &e.wholeNotesOnSpaceNet};
    }
};

namespace {

// Both ends are included: 17 to 26 gives ten labels. The last label must not be smaller than the
// first, or the size computed below goes wrong.
std::vector<int> LabelRange(int first, int last)
{
    std::vector<int> labels(last - first + 1);
    std::iota(labels.begin(), labels.end(), first);
    return labels;
}

// Appends the parts in the order given, without sorting or removing duplicates. The order matters
// because a label's position is compared with the net's output index.
std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> labels;
    for (const auto& part : parts)
        labels.insert(labels.end(), part.begin(), part.end());
    return labels;
}

// The weight count follows from the label count: two labels go with 133032 weights and each
// further label adds 101. The 93 labels of the first net therefore give 133032 + 91 * 101 =
// 142223, a quick check for a changed row.
struct NetFacts {
    NetId id;
    // Must match the compiled-in word letter for letter, since the net's name is expected to be
    // the data folder followed by this word. Some words begin with a capital and some do not.
    const char* word;
    // In output order: entry i is the label that output i stands for.
    std::vector<int> labels;
    int weights;
};

// In the order of the compiled-in data.
const std::vector<NetFacts>& AllNetFacts()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid in the tests.
    static const std::vector<NetFacts> facts = {
        {NetId::AllNet, "all",
         Joined({LabelRange(34, 59), LabelRange(66, 91), LabelRange(17, 26),
                 {2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27, 28, 29, 30, 31, 32, 33, 60, 61, 62, 63, 64, 65, 92, 93, 94, 95}}),
         142223},
        {NetId::DotNet, "dotNet", {15, 171}, 133032},
        {NetId::FlagNet, "flagNet", {202, 203, 204, 205, 206, 171}, 133436},
        {NetId::MusicalSymbolsNet, "musicalSymbolsNet", Joined({LabelRange(96, 112), LabelRange(114, 166)}), 139900},
        {NetId::NetDigits, "digitRecognitionNet", LabelRange(17, 26), 133840},
        {NetId::NoteheadsNet, "noteheadsNet", {169, 170, 171}, 133133},
        {NetId::PedalsNet, "pedalsNet", {158, 159, 171}, 133133},
        {NetId::RestsNet, "restsNet", {114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171}, 133941},
        {NetId::SemicircleTimeSignNet, "semicircleTimeSignNet", {125, 126, 171}, 133133},
        {NetId::ShortTieNet, "shortTieNet", {207, 208, 171}, 133133},
        {NetId::SimileMarkNet, "SimileMarkNet", {193, 171}, 133032},
        {NetId::SingleDigitsNet, "SingleDigitsNet", {18, 19, 20, 21, 22, 171}, 133436},
        {NetId::SolidNoteheadsNet, "solidNoteheadsNet", {169, 170, 171}, 133133},
        {NetId::StemMiddlesNet, "stemMiddlesNet", {191, 171}, 133032},
        {NetId::StemNotesLinesNet, "stemNotesLinesNet", {169, 171}, 133032},
        {NetId::StemNotesSpacesNet, "stemNotesSpacesNet", {169, 171}, 133032},
        {NetId::TimeSignNumbersNet, "timeSignNumbersNet", {173, 174, 175, 176, 177, 178, 179, 180, 183, 171}, 133840},
        {NetId::TrillNet, "TrillNet", {201, 171}, 133032},
        {NetId::WholeNotesNet, "wholeNotesNet", {97, 171}, 133032},
        {NetId::WholeNotesOnLineNet, "wholeNotesOnLinesNet", {97, 171}, 133032},
        {NetId::WholeNotesOnSpaceNet, "wholeNotesOnSpacesNet", {97, 171}, 133032},
    };
    return facts;
}

// One engine question per net that has one.
struct Question {
    const char* name;
    NetId net;
    // Hides whether the engine method returns a record or a shared pointer; the caller gets a copy
    // either way.
    std::function<SymbolData(Ordivo&, const tv::TBox&)> ask;
};

// The method is a template argument, so each instantiation makes its own lambda that needs no
// capture and fits the std::function of a Question.
template <SymbolData (Ordivo::*ask)(const tv::TBox&)>
Question Asking(const char* name, NetId net)
{
    return {name, net, [](Ordivo& engine, const tv::TBox& box) { return (engine.*ask)(box); }};
}

// The shared records must never be null.
template <std::shared_ptr<SymbolData> (Ordivo::*ask)(const tv::TBox&)>
Question AskingShared(const char* name, NetId net)
{
    return {name, net, [](Ordivo& engine, const tv::TBox& box) {
                const std::shared_ptr<SymbolData> answer = (engine.*ask)(box);
                EXPECT_NE(answer, nullptr);
                // After a null answer the test goes on with this record instead of dereferencing
                // the pointer. Its -1 values differ from the zero record expected of unloaded nets
                // and from the boxes the tests ask about, so the later comparisons fail as well.
                return answer ? *answer : SymbolData{{-1, -1, -1, -1}, -1, -1};
            }};
}

const std::vector<Question>& Questions()
{
    // The order is part of the tests: the recorder test expects the box of entry 3, the flag
    // question. The table must also stay in place, because the golden test keeps references to its
    // entries.
    static const std::vector<Question> questions = {
        AskingShared<&Ordivo::RecognizeCharacter>("RecognizeCharacter", NetId::AllNet),
        AskingShared<&Ordivo::RecognizeMusicalSymbol>("RecognizeMusicalSymbol", NetId::MusicalSymbolsNet),
        Asking<&Ordivo::RecognizeDot>("RecognizeDot", NetId::DotNet),
        Asking<&Ordivo::RecognizeFlag>("RecognizeFlag", NetId::FlagNet),
        Asking<&Ordivo::RecognizeNotehead>("RecognizeNotehead", NetId::NoteheadsNet),
        Asking<&Ordivo::RecognizePedal>("RecognizePedal", NetId::PedalsNet),
        Asking<&Ordivo::RecognizeRest>("RecognizeRest", NetId::RestsNet),
        Asking<&Ordivo::RecognizeSemicircleTimeSign>("RecognizeSemicircleTimeSign", NetId::SemicircleTimeSignNet),
        Asking<&Ordivo::RecognizeShortTie>("RecognizeShortTie", NetId::ShortTieNet),
        Asking<&Ordivo::RecognizeSimileMark>("RecognizeSimileMark", NetId::SimileMarkNet),
        Asking<&Ordivo::RecognizeSingleDigit>("RecognizeSingleDigit", NetId::SingleDigitsNet),
        Asking<&Ordivo::RecognizeSolidNotehead>("RecognizeSolidNotehead", NetId::SolidNoteheadsNet),
        Asking<&Ordivo::RecognizeStemMiddle>("RecognizeStemMiddle", NetId::StemMiddlesNet),
        Asking<&Ordivo::RecognizeStemNoteOnLine>("RecognizeStemNoteOnLine", NetId::StemNotesLinesNet),
        Asking<&Ordivo::RecognizeStemNoteOnSpace>("RecognizeStemNoteOnSpace", NetId::StemNotesSpacesNet),
        Asking<&Ordivo::RecognizeTimeSignNumber>("RecognizeTimeSignNumber", NetId::TimeSignNumbersNet),
        Asking<&Ordivo::RecognizeTrill>("RecognizeTrill", NetId::TrillNet),
        Asking<&Ordivo::RecognizeWholeNote>("RecognizeWholeNote", NetId::WholeNotesNet),
        Asking<&Ordivo::RecognizeWholeNoteOnLine>("RecognizeWholeNoteOnLine", NetId::WholeNotesOnLineNet),
        Asking<&Ordivo::RecognizeWholeNoteOnSpace>("RecognizeWholeNoteOnSpace", NetId::WholeNotesOnSpaceNet),
    };
    return questions;
}

// Copies the crop, so the engine's page does not depend on the lifetime of the golden case it came
// from.
std::shared_ptr<Image> PageOf(const Image& image)
{
    return std::make_shared<Image>(image);
}

// A white page with one black vertical bar over columns 20 to 25 and rows 10 to 49, which gives
// the nets some ink to judge.
std::shared_ptr<Image> StrokePage()
{
    auto page = std::make_shared<Image>(60, 60, Image::kGray);
    page->FillRect(0, 0, 60, 60, 255);
    page->FillRect(20, 10, 6, 40, 0);
    return page;
}

// A gap of 1.05 or more reports 0.95.
float ConfidenceOf(const std::vector<float>& outputs)
{
    // Sorted from high to low, so the first two entries are the best outputs. At least two outputs
    // are required, which holds since every net in the table has two or more labels. Outputs 0.9,
    // 0.2 and -0.1 give a gap of 0.7; 1.2 and 0.0 exceed the limit and give 0.95.
    std::vector<float> sorted = outputs;
    std::sort(sorted.rbegin(), sorted.rend());
    const float distance = sorted[0] - sorted[1];
    return distance >= 1.05f ? 0.95f : distance;
}

TEST(EmbeddedNet, EveryNetHoldsItsCompiledInData)
{
    // Given without a trailing slash, while the names checked below have one between folder and
    // word.
    SetOrdivoDataFolder("/opt/tonvia/ordivo");
    Ordivo engine;
    const std::vector<const EmbeddedNet*> nets = OrdivoProbe::Nets(engine);
    // An assertion that stops the test, because the loop indexes both lists with the same n and
    // would run past the shorter one.
    ASSERT_EQ(nets.size(), AllNetFacts().size());
    const float* previousEnd = nullptr;
    for (size_t n = 0; n < nets.size(); ++n) {
        const NetFacts& facts = AllNetFacts()[n];
        const EmbeddedNet& net = *nets[n];
        SCOPED_TRACE(facts.word);
        ASSERT_EQ(net.GetClassCount(), static_cast<int>(facts.labels.size()));
        for (size_t i = 0; i < facts.labels.size(); ++i)
            EXPECT_EQ(net.GetLabel(static_cast<unsigned>(i)), facts.labels[i]) << i;
        EXPECT_EQ(net.GetWeightCount(), facts.weights);
        EXPECT_EQ(net.GetEmbeddedWeightCount(), facts.weights);
        std::string name;
        net.GetName(name);
        EXPECT_EQ(name, std::string("/opt/tonvia/ordivo/") + facts.word);
        // The labels, weights and name above are thus readable before any net has been loaded.
        EXPECT_FALSE(net.IsLoaded());

        // Label table, then blob, each on a 16-byte boundary, the nets one
        // after another in this order.
        const EmbeddedNetData& data = GetEmbeddedNetData(facts.id);
        EXPECT_EQ(data.weights, net.GetWeights());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.labels) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.weights) % 16, 0u);
        const auto labelBytes = static_cast<std::uintptr_t>(facts.labels.size() * 4);
        // The label table takes four bytes per label, rounded up to a multiple of 16. Two labels
        // take 8 bytes and the weights start 16 bytes on; 93 labels take 372 bytes and the weights
        // start after 384.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.weights) - reinterpret_cast<std::uintptr_t>(data.labels), (labelBytes + 15) / 16 * 16);
        if (previousEnd) {
            // Compared as char pointers so that the 16 counts bytes, not floats. The next label
            // table may start at the previous end or up to 15 bytes later, which leaves room for
            // alignment padding but for nothing else in between.
            EXPECT_GE(reinterpret_cast<const char*>(data.labels), reinterpret_cast<const char*>(previousEnd));
            EXPECT_LT(reinterpret_cast<const char*>(data.labels), reinterpret_cast<const char*>(previousEnd) + 16);
        }
        previousEnd = data.weightsEnd;
    }
}

// The second call must replace the first folder rather than extend it, and a slash is added to the
// end. The folder stays set when the test ends, so a test that depends on it has to set its own.
TEST(SetOrdivoDataFolder, ReplacesTheFolderTheNetsAreNamedIn)
{
    SetOrdivoDataFolder("first");
    SetOrdivoDataFolder("/home/user/.tonvia/ordivo");
    EXPECT_EQ(GetOrdivoDataFolder(), "/home/user/.tonvia/ordivo/");
    std::string name;
    TrillNet().GetName(name);
    EXPECT_EQ(name, "/home/user/.tonvia/ordivo/TrillNet");
}

TEST(Ordivo, UnloadedNetsAnswerNothing)
{
    Ordivo engine;
    const tv::TBox box{10, 5, 20, 40};
    // No page image yet, then the page image.
    for (int round = 0; round < 2; ++round) {
        for (const Question& q : Questions()) {
            SCOPED_TRACE(q.name);
            const SymbolData answer = q.ask(engine, box);
            EXPECT_EQ(answer.box, (tv::TBox{0, 0, 0, 0}));
            EXPECT_EQ(answer.label, 0);
            EXPECT_EQ(answer.confidence, 0.0f);
        }
        // Starts with one entry so that the size check shows both that nothing was appended and
        // that the caller's entry was not removed.
        SymbolList out = {std::make_shared<ComplexSymbolData>()};
        engine.RecognizeTextSymbols({1, 1, 58, 58}, out, 4);
        EXPECT_EQ(out.size(), 1u);
        engine.SetImage(StrokePage());
    }
}

TEST(Ordivo, LoadNetsLoadsEveryNet)
{
    Ordivo engine;
    engine.SetImage(StrokePage());
    engine.LoadNets();
    for (const EmbeddedNet* net : OrdivoProbe::Nets(engine)) {
        std::string name;
        net->GetName(name);
        EXPECT_TRUE(net->IsLoaded()) << name; // NetDigits too, which nothing asks
    }
    // A repeated load must leave the nets usable: the questions below are asked after it.
    engine.LoadNets();

    // Each question goes to its own net: the answer is one of that net's labels.
    const tv::TBox box{12, 6, 22, 48};
    for (const Question& q : Questions()) {
        SCOPED_TRACE(q.name);
        const SymbolData answer = q.ask(engine, box);
        EXPECT_EQ(answer.box, box);
        const EmbeddedNetData& data = GetEmbeddedNetData(q.net);
        // std::find returns the end pointer when the label is absent, so inequality means that the
        // answer belongs to this net's own table.
        EXPECT_NE(std::find(data.labels, data.labels + data.classCount, answer.label), data.labels + data.classCount) << answer.label;
        EXPECT_GE(answer.confidence, 0.0f);
        // Follows from the capping rule: a gap of 1.05 or more is reported as 0.95, so no reported
        // value reaches 1.05.
        EXPECT_LT(answer.confidence, 1.05f);
    }
}

// Every question a loaded net answers reaches the recorder with its net,
// box, answer and the engine's image; none before the nets load, none once
// it is removed.
TEST(Ordivo, TheQuestionRecorderSeesEveryAnsweredQuestion)
{
    std::vector<NetQuestion> recorded;
    SetNetQuestionRecorder([&recorded](const NetQuestion& q) { recorded.push_back(q); });
    // The recorder holds a reference to the local vector. This guard clears it on every way out,
    // including the early return of a failed ASSERT, and as it is declared after the vector it is
    // destroyed first.
    struct Removal {
        ~Removal() { SetNetQuestionRecorder(nullptr); }
    } removal;

    Ordivo engine;
    const std::shared_ptr<Image> page = StrokePage();
    engine.SetImage(page);
    EXPECT_EQ(engine.RecognizeFlag({12, 6, 22, 48}).label, 0);
    EXPECT_TRUE(recorded.empty());

    engine.LoadNets();
    std::vector<std::pair<NetId, SymbolData>> asked;
    int shift = 0;
    for (const Question& q : Questions()) {
        // Each question gets a different box, so a record attached to the wrong question shows up.
        // The pair of x and y repeats only after 7 * 5 = 35 steps, more than the 20 questions.
        const tv::TBox box{10 + shift % 7, 4 + shift % 5, 20 + shift % 9, 40 - shift % 11};
        asked.emplace_back(q.net, q.ask(engine, box));
        ++shift;
    }
    ASSERT_EQ(recorded.size(), asked.size());
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(Questions()[i].name);
        EXPECT_EQ(recorded[i].net, asked[i].first);
        EXPECT_EQ(recorded[i].box, asked[i].second.box);
        EXPECT_EQ(recorded[i].answer.box, asked[i].second.box);
        EXPECT_EQ(recorded[i].answer.label, asked[i].second.label);
        EXPECT_EQ(recorded[i].answer.confidence, asked[i].second.confidence);
        // Compares pointers: the recorder must be handed the very page that was set, not a copy.
        EXPECT_EQ(recorded[i].image, page.get());
    }
    // The fourth question has shift 3, which gives 10 + 3, 4 + 3, 20 + 3 and 40 - 3. This fixed
    // value guards against the box being changed on the way to both the answer and the record.
    EXPECT_EQ(recorded[3].box, (tv::TBox{13, 7, 23, 37}));

    SetNetQuestionRecorder(nullptr);
    engine.RecognizeDot({12, 6, 22, 48});
    EXPECT_EQ(recorded.size(), asked.size());
}

TEST(Ordivo, ASecondImageReplacesTheFirst)
{
    Ordivo engine;
    auto blank = std::make_shared<Image>(60, 60, Image::kGray);
    blank->FillRect(0, 0, 60, 60, 255);
    const std::shared_ptr<Image> stroke = StrokePage();
    engine.SetImage(blank);
    engine.SetImage(stroke);
    EXPECT_EQ(OrdivoProbe::ImageCount(engine), 1u);
    // Identity shows that the later page was kept, and that the engine holds the caller's image
    // rather than a copy of it.
    EXPECT_EQ(OrdivoProbe::PageImage(engine), stroke.get());
}

// Each net's golden crops, the crop as the page and its whole box asked:
// the best label and the gap of the two best outputs that training gave.
TEST(Ordivo, EmbeddedNetsReproduceTheirGoldenOutputs)
{
    Ordivo engine;
    engine.LoadNets();
    const tv::TBox whole{0, 0, 29, 29};
    std::vector<std::pair<NetId, std::function<SymbolData(const Image&)>>> checks;
    for (const Question& q : Questions()) {
        // The lambda holds references, which is sound because the engine and the box outlive the
        // list of checks and q refers to an entry of the static question table. Each call replaces
        // the page, so the crops do not affect one another.
        checks.emplace_back(q.net, [&engine, &q, &whole](const Image& crop) {
            engine.SetImage(PageOf(crop));
            return q.ask(engine, whole);
        });
    }
    // No question reads the digit net: it answers for itself.
    checks.emplace_back(NetId::NetDigits, [&whole](const Image& crop) {
        // Static, so one net is built at the first crop and reused for the others.
        static NetDigits digits(true);
        SymbolData answer;
        digits.Classify(crop, whole, answer);
        return answer;
    });
    // The 20 questions and the digit net must cover all 21 nets; a net added without a check fails
    // here.
    ASSERT_EQ(checks.size(), AllNetFacts().size());

    for (const auto& [id, ask] : checks) {
        const EmbeddedNetData& data = GetEmbeddedNetData(id);
        SCOPED_TRACE(data.nameWord);
        const std::string path = TV_TEST_DATA "/nets/" + std::string(data.nameWord) + "-golden.txt";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        const std::vector<GoldenCase> cases = ReadGoldenCases(path, data.classCount);
        // Without this, an empty golden file would let its net pass with nothing compared.
        ASSERT_FALSE(cases.empty());
        for (const GoldenCase& c : cases) {
            SCOPED_TRACE(c.name);
            const SymbolData answer = ask(c.pixels);
            // The position of the largest output, the first one on a tie, is also the index into
            // the label table. For the labels 169, 170 and 171, a best output at position 2 means
            // label 171.
            const auto best = std::max_element(c.outputs.begin(), c.outputs.end()) - c.outputs.begin();
            EXPECT_EQ(answer.box, whole);
            EXPECT_EQ(answer.label, data.labels[best]);
            EXPECT_NEAR(answer.confidence, ConfidenceOf(c.outputs), 2e-5);
        }
    }
}


// A text line as a page scan at 300 dpi: 12-point serif type, ink 0 on 255.
std::shared_ptr<Image> RenderedText(const QString& text)
{
    QImage picture(1000, 110, QImage::Format_Grayscale8);
    picture.fill(255);
    {
        // The inner block ends the painter before the pixels are read, so that all drawing is
        // finished by then.
        QPainter painter(&picture);
        // Qt substitutes another font when this one is not installed, which can change what the
        // net reads.
        QFont font("Liberation Serif");
        font.setPixelSize(50); // 12 pt at 300 dpi
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(20, 70, text);
    }
    auto page = std::make_shared<Image>(picture.width(), picture.height(), Image::kGray);
    for (int y = 0; y < picture.height(); ++y) {
        // Fetched row by row because QImage may pad its scan lines, so the rows need not lie 1000
        // bytes apart.
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            (*page)(x, y) = row[x];
    }
    return page;
}

// The look-alike groups the character net cannot tell apart at all.
char ShapeOf(char c)
{
    // The first character stands for its whole group: '0' and 'O' both become 'o', while '1', 'I'
    // and '|' become 'l'. A character outside the groups stands for itself.
    for (const char* group : {"oO0", "cC", "sS", "vV", "wW", "xX", "zZ", "lI1|"}) {
        if (std::string_view(group).find(c) != std::string_view::npos)
            return group[0];
    }
    return c;
}

// Characters read right: the length less the edit distance, shapes grouped.
size_t RightCharacters(const std::string& expected, const std::string& read)
{
    // Edit distance kept in a single row: after pass i, row[j] is the distance between the first i
    // expected characters and the first j read ones. Before the first pass it is j, the cost of j
    // surplus characters.
    std::vector<size_t> row(read.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= expected.size(); ++i) {
        // Holds the previous pass's value at j - 1, which the single row has already overwritten
        // by the time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= read.size(); ++j) {
            const size_t above = row[j];
            // Takes the cheapest of a missing character, a surplus one, and a match or
            // replacement. Reading "a1" for "al" costs nothing, since '1' and 'l' share a shape;
            // reading "abc" for "ab" costs 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (ShapeOf(expected[i - 1]) == ShapeOf(read[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    // The distance can exceed the expected length when much surplus text was read; the minimum
    // then gives 0 instead of letting the unsigned subtraction wrap.
    return expected.size() - std::min(expected.size(), row.back());
}

TEST(Ordivo, ReadsARenderedTextRegion)
{
    Ordivo engine;
    engine.SetImage(RenderedText(QString::fromUtf8("Allegro ma non troppo, Bl\u00e4ser 12")));
    engine.LoadNets();
    // An entry the caller already holds. It must stay first and unchanged, which is why the
    // reading loop starts at index 1.
    const auto held = std::make_shared<ComplexSymbolData>(ComplexSymbolData{{1, 2, 3, 4}, {SymbolCandidate{15, 0.9f, 0}}});
    SymbolList out = {held};
    engine.RecognizeTextSymbols({2, 2, 996, 106}, out, 4);

    ASSERT_GT(out.size(), 1u);
    EXPECT_EQ(out[0], held);
    EXPECT_EQ(out[0]->box, (tv::TBox{1, 2, 3, 4}));
    std::string read;
    int diaereses = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        const SymbolCandidate& best = out[i]->candidates.front();
        EXPECT_EQ(out[i]->candidates.size(), 4u);
        // Character labels are ASCII codes less 31, so label 34 becomes 65, the letter 'A'.
        read += static_cast<char>(best.label + 31);
        // The lowest flag bit marks a diaeresis. The label stays that of the plain letter, which
        // is why the expected text has "Blaser".
        if (best.flags & 1) {
            EXPECT_EQ(best.label, LabelOf('a'));
            ++diaereses;
        }
    }
    const std::string expected = "Allegromanontroppo,Blaser12";
    const size_t right = RightCharacters(expected, read);
    // Whole-number form of at least 90 percent. With 27 expected characters the right side is 243,
    // so at least 25 must be right, an edit distance of 2 at most.
    EXPECT_GE(right * 10, expected.size() * 9) << read;
    EXPECT_EQ(diaereses, 1) << read;
    std::printf("read \"%s\": %zu of %zu right\n", read.c_str(), right, expected.size());
}

} // namespace
} // namespace ordivo
