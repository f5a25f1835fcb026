// The dynamics classifier and the recognisers' rules on pages drawn in
// code: distances and limits with the features given directly, the box
// fitting and its refusals, and the type codes the marks are emitted with.

#include "Score/MeasureChunk.h"
#include "BuilderSymbolPage.h"
#include "DrawnPage.h"
#include "Recognition/DynamicsClassifier.h"
#include "Recognition/LocMgrSet.h"
#include "Resources/ResourceIds.h"
#include "Score/DynaSymbolChunk.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tv::test {
namespace {

// Two level staves of spacing 20: lines at 150 .. 230 and 450 .. 530, from
// x 50 to 1150. Marks are drawn before the run lists are built.
class DynamicsDrawnPage {
public:
    static constexpr int SPACING = 20;

    DynamicsDrawnPage() : page(1200, 800) {}

    CDynamicsClassifier& Build()
    {
        table = std::make_unique<TStaffTable>();
        page.StraightStaff(table->records[0], 50, 1150, 150, SPACING);
        page.StraightStaff(table->records[1], 50, 1150, 450, SPACING);
        table->staffCount() = 2;
        run = std::make_unique<DrawnPageRun>(page);
        classifier = std::make_unique<CDynamicsClassifier>(run->Set().GetRunImage(), table.get(), buffer.data(),
                                                           static_cast<int>(buffer.size()), &run->Set());
        return *classifier;
    }
    CLocMgrSet& Set() { return run->Set(); }

    StaffPage page;
    std::unique_ptr<TStaffTable> table;
    std::unique_ptr<DrawnPageRun> run;
    std::vector<int16_t> buffer = std::vector<int16_t>(2048);
    std::unique_ptr<CDynamicsClassifier> classifier;
};

std::array<int, 6> ShiftedFeatures(std::array<int, 6> reference, const std::array<int, 6>& delta)
{
    for (int k = 0; k < 6; ++k)
        reference[k] += delta[k];
    return reference;
}

// A kind matches when its distance is within its limit (and its size
// tests pass); the score is the distance truncated. sfz has no shape test.
TEST(DynamicsClassifier, DistanceWithinTheKindsLimitScoresItsTruncatedValue)
{
    DynamicsDrawnPage page;
    CDynamicsClassifier& classifier = page.Build();
    CDynamicSFZ& sfz = page.Set().m_sfz;
    const std::array<int, 6> ref = {285, 158, 34, 11, 0, 2};
    const CRect box(600, 300, 656, 356);   // 2.8 spacings each way
    struct Case {
        std::array<int, 6> delta;
        CRect box;
        int nScore;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, box, 0},
        {{1, 1, 1, 1, 1, 1}, box, 2},        // sqrt 6
        {{12, -16, 0, 0, 0, 0}, box, 20},    // exactly the limit
        {{0, 0, 0, 0, 0, 20}, box, 20},
        {{12, 16, 1, 0, 0, 0}, box, -1},     // 20.02
        {{0, 0, 0, 0, 0, -21}, box, -1},
        {{0, 0, 0, 0, 0, 0}, CRect(600, 300, 655, 356), -1},   // 2.75 spacings wide
        {{0, 0, 0, 0, 0, 0}, CRect(600, 300, 656, 355), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta[0] << "," << c.delta[1] << "," << c.delta[5] << " w "
                                        << c.box.Width());
        classifier.SetFeatures(ShiftedFeatures(ref, c.delta), 1000);
        EXPECT_EQ(sfz.Recognize(c.box, 0, &classifier), c.nScore);
    }
    EXPECT_EQ(sfz.GetLimit(), 20);
    // The kinds without a recogniser never match, whatever the features.
    classifier.SetFeatures(ref, 1000);
    CLocMgrSet& set = page.Set();
    for (CDynamicSymbol* pKind : {static_cast<CDynamicSymbol*>(&set.m_pppp), static_cast<CDynamicSymbol*>(&set.m_ppp),
                                  static_cast<CDynamicSymbol*>(&set.m_fff), static_cast<CDynamicSymbol*>(&set.m_ffff)}) {
        EXPECT_EQ(pKind->GetKind(), 0);
        EXPECT_EQ(pKind->Recognize(box, 0, &classifier), -1);
    }
}

// ff scores the nearer of its two reference vectors, and refuses a box its
// ink fills less than a fifth of.
TEST(DynamicsClassifier, FFTakesTheNearerOfItsTwoVectors)
{
    DynamicsDrawnPage page;
    // Ink every third pixel along the diagonals: no empty row or column,
    // no column near full.
    const CRect box(600, 300, 646, 350);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if ((x + y) % 3 == 0)
                page.page.Ink(x, y);
    CDynamicsClassifier& classifier = page.Build();
    CDynamicFF& ff = page.Set().m_ff;
    const std::array<int, 6> first = {250, 164, 11, 10, 0, 0};
    const std::array<int, 6> second = {265, 156, 11, 12, 0, 4};
    const int nFilled = box.Width() * box.Height() / 5;
    struct Case {
        std::array<int, 6> features;
        int nInk;
        int nScore;
    };
    const Case cases[] = {
        {first, nFilled, 0},
        {second, nFilled, 0},
        {ShiftedFeatures(second, {0, 0, 0, 0, 0, 20}), nFilled, 20},   // 29.5 from the first
        {ShiftedFeatures(second, {0, 0, 0, 0, 0, 21}), nFilled, 21},
        {ShiftedFeatures(second, {0, 0, 0, 0, 0, 26}), nFilled, -1},   // past the limit 25
        {ShiftedFeatures(first, {0, 0, 0, 0, 0, -25}), nFilled, 25},
        {second, nFilled - 1, -1},                              // under a fifth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.features[5] << " ink " << c.nInk);
        classifier.SetFeatures(c.features, c.nInk);
        EXPECT_EQ(ff.Recognize(box, 0, &classifier), c.nScore);
    }
    // A profile longer than the buffer is never written: the shape test
    // fails instead.
    std::vector<int16_t> small(40);
    classifier.Attach(page.table.get(), small.data(), static_cast<int>(small.size()));
    classifier.SetFeatures(first, nFilled);
    EXPECT_EQ(ff.Recognize(box, 0, &classifier), -1);
    EXPECT_EQ(small.size(), 40u);
}

// The box is given up above the first staff and below the last beyond four
// spacings, astride its staff's bottom line, when it grows past four
// spacings, and when its ink is less than a spacing high.
TEST(DynamicsClassifier, FitBoxGivesUpWhereNoMarkCanBe)
{
    DynamicsDrawnPage page;
    StaffPage& p = page.page;
    p.Fill(CRect(300, 40, 330, 65));     // bottom row 64: 86 above the first line (4 spacings: 80)
    p.Fill(CRect(400, 50, 430, 75));     // bottom row 74: 76 above it
    p.Fill(CRect(300, 620, 330, 650));   // top row 620: 90 below the last line
    p.Fill(CRect(400, 600, 430, 630));   // top row 600: 70 below it
    p.Fill(CRect(500, 215, 530, 245));   // astride the first staff's bottom line (230)
    p.Fill(CRect(600, 250, 700, 275));   // 100 wide: more than 4 spacings
    p.Fill(CRect(750, 260, 790, 275));   // 15 high
    p.Fill(CRect(850, 245, 880, 280));   // a fit: under the first staff
    CDynamicsClassifier& classifier = page.Build();
    struct Case {
        CRect box;
        int nStaff;
        bool bFit;
        CRect fitted;
    };
    const Case cases[] = {
        {CRect(295, 35, 335, 70), 0, false, {}},
        {CRect(395, 55, 435, 80), 0, true, CRect(400, 50, 430, 75)},
        {CRect(295, 615, 335, 655), 1, false, {}},
        {CRect(395, 595, 435, 635), 1, true, CRect(400, 600, 430, 630)},
        {CRect(505, 238, 525, 244), 0, false, {}},
        {CRect(610, 255, 640, 270), 0, false, {}},
        {CRect(760, 262, 780, 270), 0, false, {}},
        {CRect(855, 250, 870, 260), 0, true, CRect(850, 245, 880, 280)},
        {CRect(840, 240, 890, 290), 0, true, CRect(850, 245, 880, 280)},   // paper trimmed off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.left << "," << c.box.top);
        CRect box = c.box;
        EXPECT_EQ(classifier.FitBox(box, c.nStaff), c.bFit);
        if (c.bFit) {
            EXPECT_EQ(box, c.fitted);
        }
    }
}

// A box refused by the fit is remembered: a candidate inside it on the
// same staff is refused at once, one on another staff is fitted again.
TEST(DynamicsClassifier, TriedBoxesAndTakenMarksRefuseACandidate)
{
    DynamicsDrawnPage page;
    page.page.Fill(CRect(600, 250, 700, 275));
    page.page.Fill(CRect(850, 245, 880, 280));
    CDynamicsClassifier& classifier = page.Build();
    CRect box(610, 255, 640, 270);
    EXPECT_FALSE(classifier.Classify(box, 0));
    ASSERT_EQ(classifier.GetCount(), 1);
    const CRect tried = classifier.GetAt(0).m_rc;
    CRect inside(tried.left + 1, tried.top + 1, tried.right - 1, tried.bottom - 1);
    EXPECT_FALSE(classifier.Classify(inside, 0));
    EXPECT_EQ(classifier.GetCount(), 1);
    // A mark already taken there refuses the box before any fit.
    page.Set().m_f.AddEntry(0, CRect(840, 240, 850, 245), 0);
    CRect touching(850, 245, 870, 270);   // corner to corner
    EXPECT_TRUE(classifier.IsTaken(touching));
    EXPECT_FALSE(classifier.Classify(touching, 0));
    EXPECT_EQ(classifier.GetCount(), 1);
}

// The letter tests' refusals on drawn shapes, each beside a shape that
// passes.
TEST(DynamicsClassifier, ShapeTestsRefuseThinRowsGapsAndNarrowBoxes)
{
    DynamicsDrawnPage page;
    StaffPage& p = page.page;
    // An f: a head over a stem 5 wide, and one whose stem is 3 wide, every
    // row below its head thinner than a fifth of a spacing.
    for (int x : {300, 400}) {
        p.Fill(CRect(x + 5, 300, x + 21, 306));
        p.Fill(CRect(x, 303, x + (x == 300 ? 5 : 3), 340));
    }
    // A trailing f: a thin stem left of the middle and a head right of it
    // at the top; the same with the stem cut by an empty row.
    for (int x : {600, 700}) {
        p.Fill(CRect(x + 12, 300, x + 16, 340));
        p.Fill(CRect(x + 22, 300, x + 40, 307));
    }
    for (int x = 712; x < 716; ++x)
        p.Clear(x, 320);
    // Three stems.
    for (int x : {900, 912, 924})
        p.Fill(CRect(x, 300, x + 3, 330));
    p.Fill(CRect(900, 300, 927, 303));
    page.Build();
    CLocMgrSet& set = page.Set();
    EXPECT_TRUE(set.m_f.PassesFTest(CRect(300, 300, 321, 340), 0, 0));
    EXPECT_FALSE(set.m_f.PassesFTest(CRect(400, 300, 421, 340), 0, 0));
    EXPECT_TRUE(set.m_mf.HasTrailingF(CRect(600, 300, 640, 340), 0));
    EXPECT_FALSE(set.m_mf.HasTrailingF(CRect(700, 300, 740, 340), 0));
    EXPECT_TRUE(set.m_mf.HasThreeStems(CRect(898, 300, 958, 330), 0));
    // A box of 5 columns has no room for three stems in its left half.
    EXPECT_FALSE(set.m_mf.HasThreeStems(CRect(900, 300, 905, 330), 0));
}

TEST(DynamicsClassifier, KindIdsMapToTheBuildersTypeCodes)
{
    const std::pair<int, int> codes[] = {
        {TOOL_PPP, 3},        {TOOL_PIANISSIMO, 4}, {TOOL_PIANO, 5},      {TOOL_MEZZOPIANO, 6},
        {TOOL_MEZZOFORTE, 7}, {TOOL_FORTE, 8},      {TOOL_FORTISSIMO, 9}, {TOOL_FFF, 10},
        {TOOL_SFORZATO, 11},  {TOOL_SFORZANDO, 12}, {TOOL_PPPP, 13},      {TOOL_FFFF, 14},
        {TOOL_FORTEPIANO, 15}, {0, 5},              {16518, 5},           {-1, 5}};
    for (const auto& [nKind, nCode] : codes)
        EXPECT_EQ(CDynamicSymbol::TypeCodeOfKind(nKind), nCode) << nKind;
}

// Every dynamics manager the recognisers fill reaches the page score with
// its own type code, sf, sfz and fp included.
TEST(DynamicsClassifier, EveryFilledManagerReachesThePageScore)
{
    BuilderSymbolPage page;
    CLocMgrSet set(nullptr, nullptr, nullptr);
    const std::pair<CLocMgr*, int> managers[] = {{&set.m_pp, 4}, {&set.m_p, 5},  {&set.m_mp, 6}, {&set.m_fp, 15},
                                                 {&set.m_mf, 7}, {&set.m_f, 8},  {&set.m_ff, 9}, {&set.m_sf, 11},
                                                 {&set.m_sfz, 12}};
    int x = 400;
    for (const auto& [pManager, nCode] : managers) {
        pManager->AddUnlessCovered(0, CRect(x, 700, x + 40, 740));
        x += 150;
    }
    set.TransferToBuilder(&page.Builder(), 0);
    std::vector<int> found;
    for (const auto& pChunk : page.Measure()->GetChunks())
        if (const auto* pDynamic = TagCast<CDynaSymbolChunk>(pChunk.get()))
            found.push_back(pDynamic->GetKind());
    std::vector<int> expected;
    for (const auto& [pManager, nCode] : managers)
        expected.push_back(nCode);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace tv::test
