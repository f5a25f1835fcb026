/*
 * Checks the rest classifier on small pages with a drawn staff, where each expected result can be
 * worked out from pixel rows and columns. RestPage holds the staff record and the page; a test
 * adds its ink first and then calls Classifier(), which builds the run and the classifier over
 * that page. Most tests next call SetStaff with a box and a staff index before they ask a single
 * check, while Classify and NetCheck are called directly. The later tests script the label a net
 * engine returns for one input square, so they cover what the classifier does around the net and
 * not the net itself.
 */
#include "Recognition/RestClassifier.h"

#include "DrawnPage.h"
#include "Recognition/LocStaveData.h"
#include "ScriptedNetEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::NetEngineLog;
using test::ScriptedNetEngine;
using test::StaffPage;

// A 400 × 300 page with a staff of the given spacing whose top line lies at
// row 100 (lines 2 pixels thick, column ink 10), and a classifier over it.
struct RestPage {
    explicit RestPage(int spacing = 20, int lines = 5) : page(400, 300)
    {
        // Five lines go through the page's own helper. For other counts the record is filled first
        // and then cut down to the wanted lines, and just those lines are drawn, so record and ink
        // agree.
        if (lines == 5) {
            page.StraightStaff(staff, 20, 380, 100, spacing);
        } else {
            FillStraightStaff(staff, 20, 380, 100, 0, spacing);
            staff.columnInk() = 10;
            for (int j = 0; j < lines; ++j)
                page.Line(20, 380, 100 + j * spacing, 2);
            for (int k = 0; k < staff.knotCount(); ++k) {
                staff.knots[k].lineCount() = lines;
                // What a record holds past its lines is no line.
                for (int j = lines; j < 5; ++j)
                    staff.knots[k].lineY(j) = -30000;
            }
        }
    }

    // Builds a new run and classifier on each call. The staff record is copied into the run's
    // table here, so a later change to staff does not reach the classifier. The returned reference
    // holds until the next call or the end of the page.
    CRestClassifier& Classifier()
    {
        run = std::make_unique<DrawnPageRun>(page);
        run->table->staffCount() = 1;
        run->table->records[0] = staff;
        // One zeroed entry per page column; the classifier gets the raw pointer, so the vector
        // must not be resized while the classifier is in use.
        profile.assign(page.Width(), 0);
        classifier = std::make_unique<CRestClassifier>(&run->Set(), run->Set().GetRunImage(), nullptr, &run->info,
                                                       run->table.get(), profile.data());
        return *classifier;
    }
    // Needs an earlier Classifier() call, since run is null until then. The stave data points at
    // the table's copy of the staff, the same record the classifier was given.
    CLocStaveData* Stave()
    {
        CLocStaveData* pStave = run->Set().GetOrCreateStaveData(0);
        pStave->params.pStaff = &run->table->records[0];
        return pStave;
    }

    // The order of the members matters: the classifier is declared last and so destroyed first,
    // before the run and the profile it was given pointers to.
    StaffPage page;
    TStaffRecord staff{};
    std::unique_ptr<DrawnPageRun> run;
    std::vector<int16_t> profile;
    std::unique_ptr<CRestClassifier> classifier;
};

// A box passes when both sides are under the staff height S, its height is over one spacing and
// its width over half a spacing. At spacing 20 a height of 90 equals S and fails while 89 passes,
// and a height of 20 fails while 21 passes. At spacing 11 a width of 5 is under 5.5 and fails,
// while 6 passes.
TEST(RestClassifierTest, SizeGatesAreStrictAgainstTheStaffHeightAndTheSpacing)
{
    struct Case {
        int spacing;
        int width;
        int height;
        bool bPasses;
    };
    // Spacing 20: S = 10 + 80 = 90. Spacing 11: half a spacing is 5.5.
    const Case cases[] = {
        {20, 30, 90, false}, {20, 30, 89, true}, {20, 90, 30, false}, {20, 89, 30, true},
        {20, 30, 20, false}, {20, 30, 21, true}, {11, 5, 20, false},  {11, 6, 20, true},
    };
    for (const Case& c : cases) {
        RestPage page(c.spacing);
        CRestClassifier& classifier = page.Classifier();
        // Right and bottom are exclusive, so the box is exactly c.width by c.height.
        ASSERT_TRUE(classifier.SetStaff(CRect(50, 50, 50 + c.width, 50 + c.height), 0));
        EXPECT_EQ(classifier.PassesSizeGates(), c.bPasses)
            << "spacing " << c.spacing << ", " << c.width << " × " << c.height;
    }
}

// maxStaff itself is still accepted and the next index is refused. Classify must also write 0 to
// the code when it refuses; starting from -1 shows that the write took place.
TEST(RestClassifierTest, StaffIndexAboveThirtyFiveIsNotTested)
{
    RestPage page;
    CRestClassifier& classifier = page.Classifier();
    EXPECT_TRUE(classifier.SetStaff(CRect(0, 0, 10, 10), CRestClassifier::maxStaff));
    EXPECT_FALSE(classifier.SetStaff(CRect(0, 0, 10, 10), CRestClassifier::maxStaff + 1));
    CRect box(100, 122, 130, 132);
    int code = -1;
    int confidence = -1;
    EXPECT_FALSE(classifier.Classify(box, CRestClassifier::maxStaff + 1, &code, &confidence));
    EXPECT_EQ(code, 0);
}

// Lines at 100, 120 and 140 are continued by their spacing to 160 and 180, so the later checks can
// count on five lines in each knot. The -30000 placeholders must not survive this.
TEST(RestClassifierTest, StaffOfFewerLinesGoesOnByItsOwnPattern)
{
    RestPage page(20, 3);
    CRestClassifier& classifier = page.Classifier();
    ASSERT_TRUE(classifier.SetStaff(CRect(0, 0, 10, 10), 0));
    for (int k = 0; k < page.staff.knotCount(); ++k) {
        const TStaffKnot& knot = classifier.GetStaff().knots[k];
        EXPECT_EQ(knot.lineCount(), 5);
        EXPECT_EQ(knot.spacingHint(), 0);
        EXPECT_EQ(knot.lineY(2), 140);
        EXPECT_EQ(knot.lineY(3), 160);
        EXPECT_EQ(knot.lineY(4), 180);
    }
}

TEST(RestClassifierTest, BlockRestsHangOrSitByTheirPlaceAgainstTheLines)
{
    struct Case {
        const char* name;
        int lines;
        CRect block;
        int ledgerY;   // a ledger line from x 96 to 140, or 0
        int code;      // 0: no block rest
    };
    // Lines at 100, 120, 140, 160, 180 (2 rows each). A block 30 × 10 is
    // 1.5 spacings wide and half a spacing high.
    const Case cases[] = {
        {"hanging from the second line", 5, CRect(100, 122, 130, 132), 0, restCodeHanging},
        {"sitting on the middle line", 5, CRect(100, 130, 130, 140), 0, restCodeSitting},
        {"half a spacing below the second line", 5, CRect(100, 125, 130, 135), 0, 0},
        {"hanging from a ledger line above", 5, CRect(100, 82, 130, 92), 80, restCodeHanging},
        {"sitting on a ledger line below", 5, CRect(100, 190, 130, 200), 200, restCodeSitting},
        {"outside the staff without a ledger line", 5, CRect(100, 190, 130, 200), 0, 0},
        {"three-line staff, hanging", 3, CRect(100, 122, 130, 132), 0, restCodeHanging},
        {"three-line staff, sitting", 3, CRect(100, 130, 130, 140), 0, restCodeSitting},
    };
    for (const Case& c : cases) {
        RestPage page(20, c.lines);
        page.page.Fill(c.block);
        // The ledger line runs from 96 to 140 and so sticks out on both sides of the block at 100
        // to 130, which leaves ink to find it by.
        if (c.ledgerY != 0)
            page.page.Line(96, 140, c.ledgerY, 2);
        CRestClassifier& classifier = page.Classifier();
        CRect box = c.block;
        int code = -1;
        int confidence = -1;
        const bool bFound = classifier.Classify(box, 0, &code, &confidence);
        if (c.code != 0) {
            EXPECT_TRUE(bFound) << c.name;
            EXPECT_EQ(code, c.code) << c.name;
            EXPECT_EQ(box, c.block) << c.name << ": a block rest leaves the box as given";
        } else {
            // For a block that touches no line the result of Classify is left unchecked, and the
            // block check is asked on its own. It gets a copy of the box because IsBlockRest may
            // widen its argument.
            classifier.SetStaff(c.block, 0);
            CRect block = c.block;
            EXPECT_FALSE(classifier.IsBlockRest(block)) << c.name;
        }
    }
}

// The box covers just 20 of the block's 40 columns, and the right edge must move from 120 to 140.
// The height of 12 rows is 12 / 25 = 0.48 of a spacing, just over the strict bound of 0.44 that
// the second page meets exactly.
TEST(RestClassifierTest, BlockRestWidensOverColumnsItGoesOnThroughAndScoresStrictly)
{
    RestPage page(25);   // lines 100, 125, 150, 175, 200
    page.page.Fill(CRect(100, 127, 140, 139));
    CRestClassifier& classifier = page.Classifier();
    CRect box(100, 127, 120, 139);
    classifier.SetStaff(box, 0);
    ASSERT_TRUE(classifier.IsBlockRest(box));
    EXPECT_TRUE(classifier.Hangs());
    EXPECT_EQ(box.right, 140);

    // Height 11 of spacing 25 is a ratio of exactly 0.44: no share.
    RestPage low(25);
    low.page.Fill(CRect(100, 127, 140, 138));
    CRestClassifier& lowClassifier = low.Classifier();
    CRect lowBox(100, 127, 140, 138);
    lowClassifier.SetStaff(lowBox, 0);
    EXPECT_FALSE(lowClassifier.IsBlockRest(lowBox));
}

// An entry holds the value, its lower and upper bound and the centre. A value strictly inside the
// bounds earns 1 less its distance from the centre: 1.2 is 0.3 from 1.5 and earns 0.7.
TEST(RestClassifierTest, FuzzyScoreUsesStrictBoundsAndCountsEveryEntry)
{
    const TRestFuzzyEntry entries[] = {
        {0.44, 0.44, 0.91, 0.65},   // at the bound: nothing
        {0.65, 0.44, 0.91, 0.65},   // at the centre: 1
        {1.2, 0.923, 1.96, 1.5},    // 0.7
        {2.0, 0.923, 1.96, 1.5},    // outside: nothing
    };
    // The sum of 1.7 is divided by all four entries, those that earned nothing included, which
    // gives 0.425. No entries give 0 and no division by zero.
    EXPECT_DOUBLE_EQ(RestFuzzyScore(entries, 4), (1.0 + 0.7) / 4);
    EXPECT_DOUBLE_EQ(RestFuzzyScore(entries, 0), 0.0);
}

// The hook thresholds are inclusive: 0.87 for one hook, 0.85 for two and 0.88 for three. A quarter
// rest code is refused here whatever its high score, as it has its own verdict below.
TEST(RestClassifierTest, ScorerThresholdsAtTheirBounds)
{
    struct HookCase {
        int code;
        double score;
        bool bAccepts;
    };
    const HookCase hooks[] = {
        {restCodeOneHook, 0.87, true},     {restCodeOneHook, 0.8699, false},
        {restCodeTwoHooks, 0.85, true},    {restCodeTwoHooks, 0.8499, false},
        {restCodeThreeHooks, 0.88, true},  {restCodeThreeHooks, 0.8799, false},
        {restCodeQuarter, 0.99, false},
    };
    for (const HookCase& c : hooks)
        EXPECT_EQ(RestHookScoreAccepts(c.code, c.score), c.bAccepts) << c.code << " at " << c.score;

    struct QuarterCase {
        double score;
        bool bSecondTry;
        TRestVerdict verdict;
    };
    // On the first try a score must be over 0.835 to be accepted; from 0.7 up to and including
    // 0.835 it asks for a retry, and below 0.7 it is rejected. The second try gives no further
    // retry: 0.8 is rejected and 0.9 accepted.
    const QuarterCase quarters[] = {
        {0.835, false, restRetry}, {0.8351, false, restAccept}, {0.7, false, restRetry},
        {0.6999, false, restReject}, {0.8, true, restReject}, {0.9, true, restAccept},
    };
    for (const QuarterCase& c : quarters)
        EXPECT_EQ(RestQuarterVerdict(c.score, c.bSecondTry), c.verdict) << c.score << (c.bSecondTry ? " again" : "");
}

// The outline is judged by the top of the ink in each column. One hill steps by 10 rows up and
// down, which is one rise and not steep. Two hills rise by 8 rows at column 102 and again at 107,
// with a fall at 104 between them.
TEST(RestClassifierTest, HasTwoHumpsByASteepStepOrTwoRises)
{
    struct Case {
        const char* name;
        std::vector<CRect> ink;
        bool bHumps;
    };
    // Spacing 20: a step of more than 20 between neighbours, or two rises
    // of more than 6 with a fall between. A step of 25 is steep.
    const Case cases[] = {
        {"one hill", {CRect(100, 30, 110, 40), CRect(103, 20, 107, 30)}, false},
        {"a steep step", {CRect(100, 35, 110, 40), CRect(105, 10, 110, 35)}, true},
        {"two hills", {CRect(100, 30, 110, 40), CRect(102, 22, 104, 30), CRect(107, 22, 109, 30)}, true},
    };
    for (const Case& c : cases) {
        RestPage page;
        for (const CRect& rect : c.ink)
            page.page.Fill(rect);
        CRestClassifier& classifier = page.Classifier();
        // The box lies above the top line at row 100, so no staff line adds to the outline.
        classifier.SetStaff(CRect(100, 10, 110, 40), 0);
        EXPECT_EQ(classifier.HasTwoHumps(CRect(100, 10, 110, 40)), c.bHumps) << c.name;
    }
}

// Despite their names both methods return the share that is left, not a count: one full column of
// ten gives 0.9, and one full row of twenty gives 0.95.
TEST(RestClassifierTest, FullColumnsAndFullRowsOffTheLines)
{
    RestPage page;
    // A box over the second line (rows 120, 121) with a full row at 126 and
    // a full column at 105.
    page.page.Fill(CRect(100, 126, 110, 127));
    // Spans the full height of the box, rows 116 to 135; a shorter stroke would not make column
    // 105 full.
    page.page.Fill(CRect(105, 116, 106, 136));
    CRestClassifier& classifier = page.Classifier();
    const CRect box(100, 116, 110, 136);
    classifier.SetStaff(box, 0);
    EXPECT_DOUBLE_EQ(classifier.CountFullColumns(box), 1.0 - 1.0 / 10);
    // Rows 120 and 121 are full but lie on a line; row 126 counts.
    EXPECT_DOUBLE_EQ(classifier.CountOffLineRows(box), 1.0 - 1.0 / 20);
}

// Lengths and widths come back in staff spacings: the stroke of 40 rows is 2 spacings long and its
// 3 columns are 0.15 wide.
TEST(RestClassifierTest, TraceStrokeWithoutAStartRunSetsNoFormerValues)
{
    RestPage page;
    page.page.Fill(CRect(200, 30, 203, 70));   // a stroke 3 wide, 40 high
    CRestClassifier& classifier = page.Classifier();
    CRect stroke(196, 30, 210, 70);
    classifier.SetStaff(stroke, 0);
    const TRestStroke traced = classifier.TraceStroke(stroke);
    EXPECT_GT(traced.length, 1.5);
    EXPECT_NEAR(traced.width, 3.0 / 20, 1e-9);

    // The same classifier is used again on purpose. A trace that finds no ink must return zeros
    // and an empty part box, not what the first stroke left behind.
    CRect empty(300, 30, 314, 70);
    classifier.SetStaff(empty, 0);
    const TRestStroke none = classifier.TraceStroke(empty);
    EXPECT_EQ(none.length, 0.0);
    EXPECT_EQ(none.width, 0.0);
    EXPECT_TRUE(classifier.GetPartBox(0).IsRectEmpty());
}

// The rests net on leftover boxes. Spacing 20: d = 10, the staff height
// 81, a short quarter rest is stretched to (9 × 20 + 2) / 4 = 45 rows.
struct NetCheckPage : RestPage {
    explicit NetCheckPage(int lines = 5, int ext = 0) : RestPage(20, lines)
    {
        // Set in the constructor because Classifier() copies the staff record; set later, the
        // extension would not reach the check.
        for (int k = 0; k < staff.knotCount(); ++k)
            staff.knots[k].spacingHint() = ext;
    }

    // The net's label for the input square; the code, and the result.
    TRestNetResult Check(const TBox& box, int label, const TBox& square, int* code)
    {
        // Comes first because it creates the run that the engine is then attached to. The page
        // keeps the engine, as the run gets only a raw pointer.
        CRestClassifier& classifier = Classifier();
        engine = std::make_unique<ScriptedNetEngine>(std::make_shared<NetEngineLog>());
        engine->Script(ordivo::NetId::RestsNet, square, label);
        run->Set().SetNetEngine(engine.get());
        return classifier.NetCheck(box, Stave(), code);
    }

    std::unique_ptr<ScriptedNetEngine> engine;
};

// A box shorter than 45 rows is stretched when the net saw one half of a quarter rest. For the
// lower half the bottom at 110 + 44 = 154 stays, so the top moves to 109; for the upper half the
// top stays at 110. A stretched box gets the plain quarter label, while a box already 45 high
// keeps its own. The alternative quarter label is never stretched here.
TEST(RestClassifierTest, NetCheckStretchesHalfQuarterRestsKeepingTheEndTheNetSaw)
{
    struct Case {
        const char* name;
        int label;
        TBox box;
        TBox square;
        TBox result;
        int resultLabel;
    };
    const Case cases[] = {
        {"198 at the full height", restLabelQuarterLower, {200, 110, 14, 45}, {166, 92, 81, 81}, {200, 110, 14, 45},
         restLabelQuarterLower},
        {"198 one row short: bottom kept", restLabelQuarterLower, {200, 110, 14, 44}, {166, 91, 81, 81},
         {200, 109, 14, 45}, restLabelQuarter},
        {"197 one row short: top kept", restLabelQuarterUpper, {200, 110, 14, 44}, {166, 91, 81, 81},
         {200, 110, 14, 45}, restLabelQuarter},
        {"195", restLabelQuarterAlt, {200, 110, 14, 44}, {166, 91, 81, 81}, {200, 110, 14, 44}, restLabelQuarterAlt},
    };
    for (const Case& c : cases) {
        NetCheckPage page;
        int code = -1;
        const TRestNetResult result = page.Check(c.box, c.label, c.square, &code);
        EXPECT_EQ(code, restCodeQuarter) << c.name;
        EXPECT_EQ(result.box, c.result) << c.name;
        EXPECT_EQ(result.label, c.resultLabel) << c.name;
    }
}

// A box refused before the net leaves the code at its initial -1, while a label that is no rest
// sets restCodeNone. A width of 10 equals d and is let through. The box at x 395 would end at 409
// on a page 400 wide.
TEST(RestClassifierTest, NetCheckLabelsToCodesAndRefusals)
{
    struct Case {
        const char* name;
        int label;
        TBox box;
        int code;   // -1: refused before the net
    };
    const Case cases[] = {
        {"one hook", restLabelOneHook, {200, 110, 14, 30}, restCodeOneHook},
        {"one hook, other style", restLabelOneHookAlt2, {200, 110, 14, 30}, restCodeOneHook},
        {"two hooks", restLabelTwoHooks, {200, 110, 14, 30}, restCodeTwoHooks},
        {"three hooks", restLabelThreeHooks, {200, 110, 14, 30}, restCodeThreeHooks},
        {"not a rest", 42, {200, 110, 14, 30}, restCodeNone},
        {"width d - 1", restLabelOneHook, {200, 110, 9, 30}, -1},
        {"width d", restLabelOneHook, {200, 110, 10, 30}, restCodeOneHook},
        {"above the band", restLabelOneHook, {200, 60, 14, 30}, -1},
        {"off the page", restLabelOneHook, {395, 110, 14, 30}, -1},
    };
    for (const Case& c : cases) {
        NetCheckPage page;
        // The expected input square has the staff height 4 × 20 + 1 = 81 as its side and is
        // centred on the box, with the middle rounded down. For x 200 and width 14 the middle is
        // 413 / 2 = 206, so the square starts at 166.
        const TBox square{(2 * c.box.x - 1 + c.box.width) / 2 - 40, (2 * c.box.y - 1 + c.box.height) / 2 - 40, 81,
                          81};
        int code = -1;
        const TRestNetResult result = page.Check(c.box, c.label, square, &code);
        EXPECT_EQ(code, c.code) << c.name;
        // The result carries a label exactly when a rest was found; both kinds of refusal leave it
        // 0.
        EXPECT_EQ(result.label != 0, c.code != -1 && c.code != restCodeNone) << c.name;
    }
}

TEST(RestClassifierTest, NetCheckOnAThreeLineStaffWidensTheBandByTheExtension)
{
    // Lines 100, 120, 140: the staff height is 41; a box at rows 72 .. 81
    // lies above the band unless the extension of 20 widens it.
    for (const int ext : {0, 20}) {
        NetCheckPage page(3, ext);
        const TBox box{200, 72, 14, 10};
        // The square follows the height of this staff, not of a five-line one: side 2 × 20 + 1 =
        // 41, so it starts 20 before the middle, at x 186 and y 56.
        const TBox square{(2 * 200 - 1 + 14) / 2 - 20, (2 * 72 - 1 + 10) / 2 - 20, 41, 41};
        int code = -1;
        page.Check(box, restLabelTwoHooks, square, &code);
        EXPECT_EQ(code, ext == 0 ? -1 : restCodeTwoHooks) << "extension " << ext;
    }
}

// The net reports just a block, and the place of the block decides between hanging and sitting;
// code and label must agree. The block at row 130 sits on the middle line of five, yet on four
// lines, where no gap is measured, the same block comes out as hanging.
TEST(RestClassifierTest, NetCheckBlockRestsByTheGapToTheLine)
{
    struct Case {
        const char* name;
        int lines;
        TBox block;
        int code;
        int label;
    };
    const Case cases[] = {
        {"hanging from the second line", 5, {200, 122, 30, 10}, restCodeHanging, restLabelBlockHanging},
        {"sitting on the middle line", 5, {200, 130, 30, 10}, restCodeSitting, restLabelBlockSitting},
        {"above the staff, near the top line", 5, {200, 82, 30, 10}, restCodeSitting, restLabelBlockSitting},
        {"below the staff, far from the top line", 5, {200, 185, 30, 8}, restCodeHanging, restLabelBlockHanging},
        {"four lines: no gap measured", 4, {200, 130, 30, 10}, restCodeHanging, restLabelBlockHanging},
    };
    for (const Case& c : cases) {
        NetCheckPage page(c.lines);
        page.page.Fill(CRect(c.block.x, c.block.y, c.block.x + c.block.width, c.block.y + c.block.height));
        // Four lines give a side of 61 and five give 81, so the square is worked out for each
        // case.
        const int H = (c.lines - 1) * 20 + 1;
        const TBox square{(2 * c.block.x - 1 + c.block.width) / 2 - H / 2,
                          (2 * c.block.y - 1 + c.block.height) / 2 - H / 2, H, H};
        int code = -1;
        const TRestNetResult result = page.Check(c.block, restLabelBlock, square, &code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(result.label, c.label) << c.name;
    }
}

// A beam as thick as the block is followed, but only for 15 columns: the width ends at 45 although
// the ink would allow 60. A beam of 2 rows beside a block of 10 has another density and leaves the
// width at 30.
TEST(RestClassifierTest, ExtendBlockRightFollowsInkOfTheSameDensity)
{
    struct Case {
        const char* name;
        CRect beyond;   // ink right of the block
        int width;
    };
    const Case cases[] = {
        {"nothing beyond", CRect(), 30},
        {"a beam as thick as the block", CRect(230, 122, 260, 132), 45},
        {"a thinner beam", CRect(230, 122, 260, 124), 30},
    };
    for (const Case& c : cases) {
        RestPage page;
        page.page.Fill(CRect(200, 122, 230, 132));
        if (!c.beyond.IsRectEmpty())
            page.page.Fill(c.beyond);
        CRestClassifier& classifier = page.Classifier();
        TStaffKnot lines{};
        // The column must be set before the call, which looks up the staff lines at that x; 215 is
        // the middle of the block.
        lines.x() = 215;
        GetStaffLinesAt(&lines, &page.staff);
        const TBox extended = classifier.ExtendBlockRight(TBox{200, 122, 30, 10}, page.Stave(), lines);
        EXPECT_EQ(extended, (TBox{200, 122, c.width, 10})) << c.name;
    }
}

} // namespace
} // namespace tv
