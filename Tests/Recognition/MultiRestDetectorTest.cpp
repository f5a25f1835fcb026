#include "Recognition/MultiRestDetector.h"

#include "Recognition/LocMgrSet.h"
#include "BeamTestPage.h"
#include "ScriptedTextOcr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::ScriptedTextOcr;
using test::ScriptedTextOcrScope;
using test::ScriptedWord;
using test::StaffPage;

// The staff's lines are rows 300, 320 .. 380, each 2 rows thick, column
// ink 10: u = 2, v = 6. The measure's band runs from 450 to 700.
const CRect BAND(450, 220, 700, 460);

// End strokes 4 columns wide over [x0, x1) from the second line's top row
// to the fourth line's bottom one; between them the bar, nGood columns
// within the middle band (rows 334 .. 346), the rest reaching to rows 325
// and 354. Without the closing stroke the bar runs on to x1.
void DrawMultiRest(StaffPage& p, int x0, int x1, int nGood, bool bClosing = true)
{
    const int barEnd = bClosing ? x1 - 4 : x1;
    p.Fill(CRect(x0, 320, x0 + 4, 362));
    p.Fill(CRect(x0 + 4, 334, std::min(x0 + 4 + nGood, barEnd), 347));
    if (x0 + 4 + nGood < barEnd)
        p.Fill(CRect(x0 + 4 + nGood, 325, barEnd, 355));
    if (bClosing)
        p.Fill(CRect(x1 - 4, 320, x1, 362));
}

struct RestPage {
    explicit RestPage(const std::function<void(StaffPage&)>& draw) : page({300}, draw) {}
    TStaffRecord& Staff() { return page.run->table->records[0]; }
    CMultiRestDetector Detector() { return CMultiRestDetector(page.Set().GetRunImage(), &Staff(), nullptr); }

    BeamTestPage page;
};

TEST(MultiRestDetector, ABarOnTheMiddleLineClosedByStrokesFromTheSecondToTheFourthLineIsARest)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        int nLines;
        bool bRest;
    };
    const auto rest = [](int nGood) { return [=](StaffPage& p) { DrawMultiRest(p, 500, 600, nGood); }; };
    const Case cases[] = {
        {"a rest", rest(92), 5, true},
        // 37 and 36 of the 92 bar columns in the middle band.
        {"40 % of the bar in the band", rest(37), 5, true},
        {"less than 40 % in the band", rest(36), 5, false},
        {"no closing stroke", [](StaffPage& p) { DrawMultiRest(p, 500, 600, 96, false); }, 5, false},
        {"a barline for a closing stroke",
         [](StaffPage& p) {
             DrawMultiRest(p, 500, 596, 92, false);
             p.Fill(CRect(596, 300, 600, 382));
         },
         5, false},
        {"a four-line staff", rest(92), 4, false},
        {"a six-line staff", rest(92), 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTextOcrScope text;
        RestPage page(c.draw);
        for (TStaffKnot& knot : page.Staff().knots) {
            knot.lineCount() = c.nLines;
            knot.lineY(5) = knot.lineY(4) + 20;
        }
        CMultiRestDetector detector = page.Detector();
        ASSERT_EQ(detector.Detect(BAND), c.bRest);
        if (!c.bRest)
            continue;
        EXPECT_EQ(detector.bar, CRect(500, 320, 600, 360));
        // Nothing read above it.
        EXPECT_EQ(detector.number, 2);
    }
}

TEST(MultiRestDetector, TheCountAboveTheStaffIsReadDigitByDigitWithTheCharactersOftenMisread)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> alternatives;
        int nNumber;
        bool bRead;
    };
    const Case cases[] = {
        {"1 then B", {"1", "B"}, {}, 19, true},
        {"1 then O", {"1", "O"}, {}, 10, true},
        {"I then g", {"I", "g"}, {}, 13, true},
        {"l then t", {"l", "t"}, {}, 11, true},
        {"nothing read", {}, {}, 2, false},
        {"no digit", {"x"}, {}, 2, false},
        {"a digit in the second text", {"x", ""}, {"7", "3"}, 73, true},
        // Beyond three digits the count would overflow.
        {"a long string", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "1", "2"}, {}, 123, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptedWord> characters;
        for (size_t k = 0; k < c.texts.size(); ++k) {
            const int x = 530 + 3 * int(k);
            characters.push_back(
                {c.texts[k], CRect(x, 270, x + 12, 290), k < c.alternatives.size() ? c.alternatives[k] : ""});
        }
        // The count is read over the bar's middle half, above the staff:
        // never below it or beside the middle half.
        characters.push_back({"8", CRect(530, 400, 542, 420)});
        characters.push_back({"5", CRect(505, 270, 517, 290)});
        ScriptedTextOcrScope text([&](ScriptedTextOcr& engine) { engine.ScriptCharacters(characters); });
        RestPage page([](StaffPage& p) { DrawMultiRest(p, 500, 600, 92); });
        CMultiRestDetector detector = page.Detector();
        ASSERT_TRUE(detector.Detect(BAND));
        EXPECT_EQ(detector.number, c.nNumber);
        EXPECT_EQ(detector.ReadNumber(BAND), c.bRead);
        EXPECT_EQ(detector.number, c.nNumber);
        EXPECT_EQ(text.nMade, 2);
    }
}

} // namespace
} // namespace tv
