/*
 * Checks the arithmetic of time signatures and how they attach to systems. One set of tests turns
 * a numerator and denominator into bar, beat and beam group lengths, a width and a saved record.
 * Another feeds group lengths to the search for stems that share a beam. The last ones insert,
 * delete, attach and detach signatures on a grid and watch which systems each one governs.
 */
#include "Score/TimeSignatureChunk.h"

#include "Undo/TimeSignatureOperations.h"
#include "ScoreTestModel.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::ReadBack;
using scoretest::RecordBody;
using scoretest::TestGrid;

TEST(TimeSignatureChunkTest, BarAndBeatLengthsOfCommonMetersAndSymbols)
{
    struct Case {
        int nNumerator;
        int nDenominator;
        int nBar;
        int nBeat;
        std::pair<int, int> meter;
        int nToolId;
    };
    // A whole note is 172032 units, so a beat is that divided by the denominator and a bar is
    // numerator times beat: 6/8 gives 21504 and 129024. A denominator of 0 marks a symbol, whose
    // numerator serves for both figures: 7 over 0 counts as 7/7 with a beat of 24576.
    const Case cases[] = {
        {4, 0, 172032, 43008, {4, 4}, 16474},  // common time
        {2, 0, 172032, 86016, {2, 2}, 16475},  // cut time
        {2, 2, 172032, 86016, {2, 2}, 16476},
        {2, 4, 86016, 43008, {2, 4}, 16477},
        {3, 4, 129024, 43008, {3, 4}, 16478},
        {4, 4, 172032, 43008, {4, 4}, 16479},
        {3, 8, 64512, 21504, {3, 8}, 16480},
        {6, 8, 129024, 21504, {6, 8}, 16481},
        {5, 4, 215040, 43008, {5, 4}, 16497},
        {7, 0, 172032, 24576, {7, 7}, 16497},
        // Nothing divides by zero.
        {0, 0, 172032, 172032, {0, 0}, 16497},
        {0, 4, 0, 43008, {0, 4}, 16497},
    };
    for (const Case& c : cases) {
        CTimeSignatureChunk signature(1);
        signature.SetMeter(c.nNumerator, c.nDenominator, TRUE);
        EXPECT_EQ(signature.GetBarLength(), c.nBar) << c.nNumerator << "/" << c.nDenominator;
        EXPECT_EQ(signature.GetBeatLength(), c.nBeat) << c.nNumerator << "/" << c.nDenominator;
        EXPECT_EQ(signature.GetMeter(), c.meter) << c.nNumerator << "/" << c.nDenominator;
        EXPECT_EQ(signature.GetToolId(), c.nToolId) << c.nNumerator << "/" << c.nDenominator;
    }
    CTimeSignatureChunk huge(2);
    // The product of this numerator and a whole note does not fit in an int, so the bar length
    // stops at the largest int instead of wrapping round.
    huge.SetMeter(0x7FFFFFFF, 1, TRUE);
    EXPECT_EQ(huge.GetBarLength(), 0x7FFFFFFF);
}

TEST(TimeSignatureChunkTest, TakesTwoSpacesAndASpaceAndAHalfForEachFurtherFigure)
{
    struct Case {
        int nNumerator;
        int nDenominator;
        int nWidth;   // at a spacing of 100
    };
    const Case cases[] = {
        {4, 0, 200},  {2, 0, 200},    // symbols
        {3, 4, 200},  {6, 8, 200},    // single figures
        {12, 8, 350}, {5, 16, 350},   // the wider number counts
        {128, 4, 500}, {-3, 4, 200},  // a sign draws nothing
        {0x7FFFFFFF, 1, 1550},        // ten figures at most
    };
    // At a spacing of 100 the first figure takes 200 and a further one 150: 128 needs 200 + 2 *
    // 150 = 500, and ten figures 200 + 9 * 150 = 1550.
    for (const Case& c : cases) {
        CTimeSignatureChunk signature(1);
        signature.SetMeter(c.nNumerator, c.nDenominator, TRUE);
        EXPECT_EQ(signature.GetWidth(100), c.nWidth) << c.nNumerator << "/" << c.nDenominator;
    }
}

TEST(TimeSignatureChunkTest, RecordsRoundTrip)
{
    CTimeSignatureChunk signature(3);
    EXPECT_EQ(RecordBody(signature), (std::vector<BYTE>{0, 0, 0, 4, 0, 0, 0, 0, 1, 0}));
    signature.SetMeter(6, 8, FALSE);
    COpHideTimeSignature::Change(nullptr, &signature, TRUE);
    std::unique_ptr<CTimeSignatureChunk> pRead = ReadBack(signature);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetNumerator(), 6);
    EXPECT_EQ(pRead->GetDenominator(), 8);
    EXPECT_FALSE(pRead->IsCourtesy());
    EXPECT_TRUE(pRead->IsHidden());
}

TEST(TimeSignatureChunkTest, BeamGroupsFollowTheMeter)
{
    struct Case {
        int nNumerator;
        int nDenominator;
        int nBeats;
    };
    for (const Case& c : {Case{2, 2, 1}, Case{3, 2, 1}, Case{2, 4, 1}, Case{3, 4, 1}, Case{4, 4, 1}, Case{6, 4, 3},
                          Case{5, 4, 2}, Case{3, 8, 3}, Case{6, 8, 3}, Case{9, 8, 3}, Case{12, 8, 3}, Case{4, 8, 2},
                          Case{8, 8, 2}, Case{5, 8, 3}, Case{3, 16, 2}, Case{0, 0, 2}})
        EXPECT_EQ(GetBeamGroupBeats(c.nNumerator, c.nDenominator), c.nBeats) << c.nNumerator << "/" << c.nDenominator;

    TestGrid grid{1, 1};
    CMeasure* pMeasure = grid.Measure(0, 0);
    // A measure without a signature groups by the quarter, as in 4/4.
    EXPECT_EQ(pMeasure->GetBeamGroupLength(), 43008);
    CTimeSignatureChunk* pSignature = InsertTimeSignatureDirectly(grid.System(0), 5);
    struct LengthCase {
        int nNumerator;
        int nDenominator;
        int nLength;
    };
    // The length is the group's beats times the beat: 6/8 gives 3 * 21504 = 64512, and the cut
    // time symbol one half note, 86016. A zero meter or a negative denominator gives a whole note,
    // so the group length stays above zero.
    for (const LengthCase& c : {LengthCase{4, 0, 43008}, LengthCase{2, 0, 86016}, LengthCase{6, 8, 64512},
                                LengthCase{0, 0, 172032}, LengthCase{3, -4, 172032}}) {
        pSignature->SetMeter(c.nNumerator, c.nDenominator, TRUE);
        EXPECT_EQ(pMeasure->GetBeamGroupLength(), c.nLength) << c.nNumerator << "/" << c.nDenominator;
    }
}

// Stems one eighth apart, 21504 units. The 5 is the code for an eighth, next to 4 for a quarter;
// the flags tell whether the stem is already beamed and whether it is a grace stem.
std::vector<CBeamCandidate> Eighths(int nCount)
{
    std::vector<CBeamCandidate> stems;
    for (int i = 0; i < nCount; ++i)
        stems.push_back({i * 21504, 5, FALSE, FALSE});
    return stems;
}

TEST(TimeSignatureChunkTest, EighthsAreBeamedByBeat)
{
    using Runs = std::vector<std::vector<int>>;
    // 4/4: a quarter per group.
    EXPECT_EQ(CMeasure::FindBeamRuns(Eighths(8), 43008), (Runs{{0, 1}, {2, 3}, {4, 5}, {6, 7}}));
    // 6/8: three eighths per group.
    EXPECT_EQ(CMeasure::FindBeamRuns(Eighths(6), 64512), (Runs{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(CMeasure::FindBeamRuns(Eighths(3), 64512), (Runs{{0, 1, 2}}));

    // A quarter inside a group splits it; a beamed stem does not.
    std::vector<CBeamCandidate> stems = {{0, 5, FALSE, FALSE}, {10000, 4, FALSE, FALSE}, {20000, 5, FALSE, FALSE},
                                         {64512, 5, FALSE, FALSE}, {70000, 6, TRUE, FALSE}, {80000, 5, FALSE, FALSE}};
    // The runs hold indexes into the list. Stems 0 and 2 share the first group, but the quarter
    // between them leaves two single stems, too few for a beam. In the second group stem 4 is
    // passed over, and 3 and 5 join.
    EXPECT_EQ(CMeasure::FindBeamRuns(stems, 64512), (Runs{{3, 5}}));
    // Grace stems never share a beam with the main notes.
    stems = {{0, 5, FALSE, TRUE}, {0, 5, FALSE, TRUE}, {0, 5, FALSE, FALSE}, {21504, 5, FALSE, FALSE}};
    // Three of these stems start at 0, so it is the grace flag and not the position that parts the
    // runs.
    EXPECT_EQ(CMeasure::FindBeamRuns(stems, 43008), (Runs{{0, 1}, {2, 3}}));
    EXPECT_TRUE(CMeasure::FindBeamRuns(Eighths(1), 43008).empty());
    // A group length of 0 gives no runs, so there is no division by zero.
    EXPECT_TRUE(CMeasure::FindBeamRuns(Eighths(4), 0).empty());
}

TEST(TimeSignatureChunkTest, SystemsFollowTheSignatureInForce)
{
    TestGrid grid{1, 4};
    CTimeSignatureChunk* pFirst = InsertTimeSignatureDirectly(grid.System(0), 1);
    EXPECT_EQ(pFirst->GetSystems().size(), 4u);
    // The new signature takes over from its own system onwards, leaving the first with systems 0
    // and 1.
    CTimeSignatureChunk* pSecond = InsertTimeSignatureDirectly(grid.System(2), 2);
    EXPECT_EQ(pFirst->GetSystems(), (std::vector<CSystem*>{grid.System(0), grid.System(1)}));
    EXPECT_EQ(pSecond->GetSystem(), grid.System(2));
    EXPECT_EQ(grid.Measure(0, 3)->GetTimeSignature(), pSecond);

    DeleteTimeSignatureDirectly(pSecond);
    EXPECT_EQ(pFirst->GetSystems().size(), 4u);
    // Deleting the first leaves its bars without a signature.
    DeleteTimeSignatureDirectly(pFirst);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(grid.System(k)->GetTimeSignature(), nullptr);
}

// Systems a file links join unsorted; the next sorted join or any leave puts
// the list in system order, and later sorted joins keep it there.
TEST(TimeSignatureChunkTest, SystemsAreKeptInSystemOrderOnceSorted)
{
    TestGrid grid{1, 4};
    const auto systems = [&grid](std::initializer_list<int> indexes) {
        std::vector<CSystem*> list;
        for (int k : indexes)
            list.push_back(grid.System(k));
        return list;
    };
    CTimeSignatureChunk* pSignature = std::make_unique<CTimeSignatureChunk>(1).release();
    // FALSE appends without sorting, so the list shows the order of the calls, 3 before 1.
    pSignature->AttachSystem(grid.System(3), FALSE);
    pSignature->AttachSystem(grid.System(1), FALSE);
    EXPECT_EQ(pSignature->GetSystems(), systems({3, 1}));
    pSignature->AttachSystem(grid.System(2), TRUE);
    EXPECT_EQ(pSignature->GetSystems(), systems({1, 2, 3}));
    pSignature->AttachSystem(grid.System(0), TRUE);
    EXPECT_EQ(pSignature->GetSystems(), systems({0, 1, 2, 3}));
    pSignature->DetachSystem(grid.System(2), FALSE);
    EXPECT_EQ(pSignature->GetSystems(), systems({0, 1, 3}));

    pSignature->AttachSystem(grid.System(2), FALSE);
    EXPECT_EQ(pSignature->GetSystems(), systems({0, 1, 3, 2}));
    // Leaving also sorts what remains: 0, 1, 3, 2 without 0 becomes 1, 2, 3, and GetSystem then
    // gives the lowest, system 1.
    pSignature->DetachSystem(grid.System(0), FALSE);
    EXPECT_EQ(pSignature->GetSystems(), systems({1, 2, 3}));
    EXPECT_EQ(pSignature->GetSystem(), grid.System(1));
}

} // namespace
} // namespace tv
