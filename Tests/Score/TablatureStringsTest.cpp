#include "Score/TablatureStrings.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

constexpr int X = NO_FRET;

TEST(TablatureStrings, CostOfFretsPerString)
{
    struct Case {
        std::vector<int> frets;
        int nHand;
        int nExpected;
    };
    const Case cases[] = {
        {{X, X, X}, 0, 0},
        {{0, X, X}, 0, 0},             // open strings cost nothing
        {{0, X, X}, 5, 5},             // ... but the hand's distance
        {{3, X, 5}, 0, 3 + 3 + 5 + 5 + 3},
        {{-1, X, X}, 0, 10000 + 1 + (-1) + (-1)}, // fret -1 is a note, not an empty string
        {{13, X, X}, 13, 1000 + 13 + 13},         // above 12 on string 0
        {{X, X, 14}, 14, 14 + 14},                // 14 is allowed on string 2
        {{X, X, X, 15, X, X}, 15, 15 + 15},       // 24 on the others
        {{1, X, X, 6}, 0, 1 + 1 + 6 + 6 + 500 + 1}, // a span above 3 costs 100 per fret
        {{1, X, X, 4}, 0, 1 + 1 + 4 + 4 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTablatureStringCost(c.frets, c.nHand), c.nExpected) << c.frets.size() << " hand " << c.nHand;
}

TEST(TablatureStrings, TheCheapestCandidateFirstOnTies)
{
    const std::vector<int> guitar = {40, 45, 50, 55, 59, 64};
    struct Case {
        std::vector<int> pitches;
        int nHand;
        std::vector<int> strings;
        std::vector<int> frets;
    };
    const Case cases[] = {
        {{40, 45, 50}, 0, {0, 1, 2}, {0, 0, 0}},
        {{64}, 0, {5}, {0}},
        {{45}, 0, {1}, {0}},
        // Equal pitches on neighbouring strings, the lower strings first.
        {{50, 50}, 0, {1, 2}, {5, 0}},
        // Below every string: the most negative fret costs least; the
        // choice keeps it negative for the caller to see.
        {{39}, 0, {5}, {-25}},
        {{38, 45}, 0, {0, 1}, {-2, 0}},
        {{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const tagStringChoice choice = ChooseTablatureStrings(c.pitches, guitar, c.nHand);
        EXPECT_EQ(choice.strings, c.strings) << c.pitches.size();
        EXPECT_EQ(choice.frets, c.frets) << c.pitches.size();
    }
    EXPECT_TRUE(ChooseTablatureStrings({40, 41, 42}, {40, 45}, 0).strings.empty());
}

} // namespace
} // namespace tv
