#include "DrawnPage.h"
#include "PageScoreListing.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"
#include "../TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using test::ScriptedNetEngine;

// Values by length: plain, dotted, double-dotted, and any other length in
// ticks.
TEST(LocationTestKit, ListedValuesNameLengthsAndDots)
{
    struct Case {
        int ticks;
        const char* value;
    };
    for (const Case& c : {Case{192, "1"}, Case{96, "2"}, Case{72, "4."}, Case{84, "4.."}, Case{6, "32"},
                          Case{9, "32."}, Case{16, "t16"}}) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(test::ListedValue(c.ticks), c.value);
    }
}

// A truth file's listing: each staff's opening, then the events of each
// measure and staff, chords lowest head first.
TEST(LocationTestKit, ATruthFileIsListedMeasureByMeasure)
{
    const std::vector<std::string> lines =
        test::ListPageTruth(TestDataPath(QStringLiteral("pages/pieces/piano-1-00-clean-300.json")));
    ASSERT_GE(lines.size(), 4u);
    const std::string treble = std::to_string(CClefChunk::kindTreble);
    const std::string bass = std::to_string(CClefChunk::kindBass);
    EXPECT_EQ(lines[0], "staff 0: clef " + treble + " key -2 time 2/2");
    EXPECT_EQ(lines[1], "staff 1: clef " + bass + " key -2 time 2/2");
    EXPECT_EQ(lines[2], "m1 s0: 0:4 Eb4 C5 | 48:4 r | 96:8 D4 | 120:8 C4 | 144:16 F4 | 156:16 E4 | 168:16 E4 G4 | "
                        "180:16 D4");
    EXPECT_EQ(lines[3], "m1 s1: 0:4. Bb2 Db3 F3 | 72:8 C3 | 96:8. A2 | 132:16 r | 144:4 F2");
}

// A snippet page's truth is listed exactly: beamed and flagged values,
// a dot, the second measure after the first.
TEST(LocationTestKit, ASnippetsTruthIsListedExactly)
{
    const std::vector<std::string> lines =
        test::ListPageTruth(TestDataPath(QStringLiteral("pages/snippets/snippet-beams-flags-300.json")));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "staff 0: clef " + std::to_string(CClefChunk::kindTreble) + " key 0 time 2/4",
                         "m1 s0: 0:8 G4 | 24:8 B4 | 48:8 D5 | 72:16 C5 | 84:16 A4",
                         "m2 s0: 0:8. F4 | 36:16 E5 | 48:4 G4"}));
}

// The scripted net answers its script, else nothing, or for a net set to
// confirm the net's one positive label.
TEST(LocationTestKit, TheScriptedNetAnswersItsScriptOrConfirms)
{
    auto pLog = std::make_shared<test::NetEngineLog>();
    ScriptedNetEngine engine(pLog);
    const TBox box{10, 20, 8, 8};
    const TBox other{40, 20, 8, 8};
    engine.Script(ordivo::NetId::RestsNet, box, 115);
    engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::confirm);
    EXPECT_EQ(engine.RecognizeRest(box).label, 115);
    EXPECT_EQ(engine.RecognizeRest(other).label, 0);
    EXPECT_EQ(engine.RecognizeDot(other).label, 15);
    EXPECT_EQ(engine.RecognizeDot(other).box, other);
    EXPECT_EQ(ScriptedNetEngine::PositiveLabel(ordivo::NetId::StemMiddlesNet), 191);
    EXPECT_EQ(ScriptedNetEngine::PositiveLabel(ordivo::NetId::RestsNet), 0);
    EXPECT_EQ(pLog->questions.size(), 4u);
}

// The scripted text engine is the one the pipeline's CTextOcr::Create
// makes; its lines and numbers are the script's.
TEST(LocationTestKit, TheScriptedTextEngineIsMadeForThePipeline)
{
    test::ScriptedTextOcrScope scope([](test::ScriptedTextOcr& ocr) {
        ocr.AddLine({{"dolce", CRect(10, 10, 60, 20)}, {"p", CRect(70, 10, 80, 20)}});
        ocr.ScriptNumber(CRect(0, 0, 10, 10), 3);
    });
    std::unique_ptr<CTextOcr> pEngine = CTextOcr::Create(nullptr, nullptr);
    ASSERT_TRUE(pEngine);
    EXPECT_EQ(pEngine.get(), scope.pLast);
    ASSERT_EQ(pEngine->GetLineResults().size(), 1u);
    EXPECT_EQ(pEngine->GetLineResults()[0].GetCount(), 2);
    EXPECT_EQ(std::string(pEngine->GetLineResults()[0][1].Recognized.GetString()), "p");
    EXPECT_EQ(pEngine->ReadNumber(TOcrPageImages{}, CRect(0, 0, 10, 10)), 3);
    EXPECT_EQ(pEngine->ReadNumber(TOcrPageImages{}, CRect(0, 0, 10, 11)), -1);
}

// Drawn shapes land where they are drawn: a filled head has ink at its
// centre, a hollow one none; a beam slants.
TEST(LocationTestKit, DrawnShapesLandWhereDrawn)
{
    test::StaffPage page(200, 100);
    page.Oval(30, 30, 7, 5, true);
    page.Oval(60, 30, 7, 5, false);
    page.Beam(100, 20, 150, 30, 4);
    page.Dot(180, 80, 2);
    EXPECT_TRUE(page.IsInk(30, 30));
    EXPECT_FALSE(page.IsInk(60, 30));
    EXPECT_TRUE(page.IsInk(53, 30));
    EXPECT_TRUE(page.IsInk(100, 21));
    EXPECT_TRUE(page.IsInk(149, 31));
    EXPECT_FALSE(page.IsInk(149, 21));
    EXPECT_TRUE(page.IsInk(180, 80));
}

} // namespace
} // namespace tv
