/*
 * Tests how repeats, endings and jump marks on barlines unroll into the order in which systems are
 * played. A small part is built with one staff, its barlines are set up from short descriptions,
 * and the builder's sequence is compared with the expected system indexes. Further tests check the
 * pass number of each entry and feed in random marks to show that the expansion ends.
 */
#include "GridTestSupport.h"
#include "ScoreTestModel.h"
#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Score/PlayOrderBuilder.h"
#include "Score/SystemSequence.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace tv {
namespace {

using PlayOrderMark = CJumpChunk::Kind;
using PlayOrderBar = CBarlineChunk::Kind;

// Barline b of a part of n systems: the left barline of system b, or for
// b = n the last system's right one.
struct PlayOrderBarline {
    // The defaults let a table row stop after the last value it needs: {3, 0, 1} is a plain
    // barline 3 where the first ending starts.
    PlayOrderBarline(int b = 0, int kind = 0, DWORD endings = 0, BOOL bStop = FALSE, std::vector<int> marks = {},
                 int nRepeats = CBarlineChunk::DEFAULT_REPEAT_COUNT)
        : nBarline(b), nKind(kind), dwEndings(endings), bEndingStop(bStop), jumps(std::move(marks)),
          nRepeatCount(nRepeats)
    {
    }
    int nBarline;
    int nKind; // 0: single
    // A bit mask with the lowest bit for the first ending, so 1 is the first, 2 the second and 3
    // both.
    DWORD dwEndings;
    // Ends a running ending at this barline, so the system after it is played on every pass again.
    BOOL bEndingStop;
    std::vector<int> jumps;
    int nRepeatCount;
};

class PlayOrderPart {
public:
    // The grid member starts empty and is filled here, so a part may also have no systems at all.
    explicit PlayOrderPart(int nSystems) : m_nSystems(nSystems) { scoretest::BuildGrid(grid.manager, 1, nSystems); }

    // Takes b from 0 to the number of systems. A part without systems has no barlines, so this
    // must not be called on one.
    CBarlineChunk* Barline(int b) const
    {
        return b < m_nSystems ? grid.System(b)->GetLeftBarline() : grid.System(m_nSystems - 1)->GetRightBarline();
    }

    void Set(const PlayOrderBarline& setup)
    {
        CBarlineChunk* pBarline = Barline(setup.nBarline);
        // Kind 0 leaves the barline as the grid made it.
        if (setup.nKind != 0)
            pBarline->SetParam(nullptr, CBarlineChunk::paramKind, setup.nKind);
        pBarline->SetParam(nullptr, CBarlineChunk::paramRepeatCount, setup.nRepeatCount);
        pBarline->SetEndingNumbersDirect(setup.dwEndings);
        pBarline->SetEndingStopDirect(setup.bEndingStop);
        for (int nKind : setup.jumps)
            (new CJumpChunk(m_nNextJumpId++, nKind))->AttachToBarline(pBarline);
    }

    // Builds afresh on each call, so it reflects the barlines set so far. The entries point to
    // systems of this part's grid, so the part must outlive the sequence.
    CSystemSequence Build()
    {
        CSystemSequence sequence;
        CPlayOrderBuilder().Build(&grid.part, sequence);
        return sequence;
    }

    std::vector<int> Order()
    {
        const CSystemSequence sequence = Build();
        std::vector<int> order;
        for (int i = 0; i < sequence.GetCount(); ++i)
            order.push_back(sequence.GetEntry(i).nSystemIndex);
        return order;
    }

    scoretest::TestGrid grid{0, 0};

private:
    int m_nSystems;
    int m_nNextJumpId = 9000;
};

TEST(PlayOrderBuilder, RepeatsEndingsAndJumpsUnrollInPlayOrder)
{
    struct Case {
        const char* name;
        int nSystems;
        std::vector<PlayOrderBarline> barlines;
        std::vector<int> order;
    };
    // In "first and second ending", systems 1 and 2 are shared, 3 is the first ending and 4 the
    // second. The first pass plays 1, 2, 3; the second plays 1, 2, skips 3 and goes on with 4 and
    // 5. In "D.C. al Coda", play runs to barline 4, returns to 0, and at the To Coda on barline 2
    // leaps to system 4. In "D.C.", play stops when it meets the mark again, so system 3 is not
    // reached, whereas after a "D.S." it goes on to the end.
    const Case cases[] = {
        {"no marks", 4, {}, {0, 1, 2, 3}},
        {"one repeat", 7, {{2, PlayOrderBar::kindStartRepeat}, {5, PlayOrderBar::kindEndRepeat}}, {0, 1, 2, 3, 4, 2, 3, 4, 5, 6}},
        {"three times", 3, {{1, PlayOrderBar::kindStartRepeat, 0, FALSE, {}, 3}, {2, PlayOrderBar::kindEndRepeat}}, {0, 1, 1, 1, 2}},
        {"first and second ending",
         6,
         {{1, PlayOrderBar::kindStartRepeat}, {3, 0, 1}, {4, PlayOrderBar::kindEndRepeat, 2}, {5, 0, 0, TRUE}},
         {0, 1, 2, 3, 1, 2, 4, 5}},
        {"an ending that repeats itself",
         5,
         {{1, PlayOrderBar::kindStartRepeat}, {2, PlayOrderBar::kindStartRepeatAfterDouble, 1}, {3, 0, 2, TRUE}, {4, 0, 0, TRUE}},
         {0, 1, 2, 2, 1, 3, 4}},
        {"end repeat without start", 4, {{2, PlayOrderBar::kindEndRepeat}}, {0, 1, 0, 1, 2, 3}},
        {"back-to-back repeats",
         4,
         {{1, PlayOrderBar::kindStartRepeat}, {2, PlayOrderBar::kindEndAndStartRepeat}, {3, PlayOrderBar::kindEndRepeat}},
         {0, 1, 1, 2, 2, 3}},
        {"D.C. al Fine", 7, {{3, 0, 0, FALSE, {PlayOrderMark::kindFine}}, {6, 0, 0, FALSE, {PlayOrderMark::kindDaCapoAlFine}}},
         {0, 1, 2, 3, 4, 5, 0, 1, 2}},
        {"D.S. al Fine",
         6,
         {{1, 0, 0, FALSE, {PlayOrderMark::kindSegno}},
          {3, 0, 0, FALSE, {PlayOrderMark::kindFine}},
          {5, 0, 0, FALSE, {PlayOrderMark::kindDalSegnoAlFine}}},
         {0, 1, 2, 3, 4, 1, 2}},
        {"D.C. al Coda passes the To Coda first",
         6,
         {{2, 0, 0, FALSE, {PlayOrderMark::kindToCoda}}, {4, 0, 0, FALSE, {PlayOrderMark::kindDaCapoAlCoda, PlayOrderMark::kindCoda}}},
         {0, 1, 2, 3, 0, 1, 4, 5}},
        {"D.S. al Coda",
         6,
         {{1, 0, 0, FALSE, {PlayOrderMark::kindSegno}},
          {3, 0, 0, FALSE, {PlayOrderMark::kindCoda}},
          {4, 0, 0, FALSE, {PlayOrderMark::kindDalSegnoAlCoda}}},
         {0, 1, 2, 3, 1, 2, 4, 5}},
        {"D.S. al Coda without a segno does nothing",
         4,
         {{2, 0, 0, FALSE, {PlayOrderMark::kindDalSegnoAlCoda}}, {3, 0, 0, FALSE, {PlayOrderMark::kindCoda}}},
         {0, 1, 2, 3}},
        {"D.C. al Segno",
         5,
         {{2, 0, 0, FALSE, {PlayOrderMark::kindSegno}}, {4, 0, 0, FALSE, {PlayOrderMark::kindDaCapoAlSegno}}},
         {0, 1, 2, 3, 0, 1, 4}},
        {"D.S.", 5, {{2, 0, 0, FALSE, {PlayOrderMark::kindSegno}}, {4, 0, 0, FALSE, {PlayOrderMark::kindDalSegno}}},
         {0, 1, 2, 3, 2, 3, 4}},
        {"D.C.", 4, {{3, 0, 0, FALSE, {PlayOrderMark::kindDaCapo}}}, {0, 1, 2, 0, 1, 2}},
        {"D.C. on the repeat's last playing, without its repeat",
         4,
         {{1, PlayOrderBar::kindStartRepeat}, {3, PlayOrderBar::kindEndRepeat, 0, FALSE, {PlayOrderMark::kindDaCapo}}},
         {0, 1, 2, 1, 2, 0, 1, 2, 3}},
        {"D.C. al Fine on an end repeat waits for the repeat",
         4,
         {{1, 0, 0, FALSE, {PlayOrderMark::kindFine}},
          {2, PlayOrderBar::kindEndRepeat, 0, FALSE, {PlayOrderMark::kindDaCapoAlFine}}},
         {0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // A new part for each case, so marks of one case cannot reach the next.
        PlayOrderPart part(c.nSystems);
        for (const PlayOrderBarline& setup : c.barlines)
            part.Set(setup);
        EXPECT_EQ(part.Order(), c.order) << c.name;
    }
}

TEST(PlayOrderBuilder, EntriesCountThePassesOfTheirSystem)
{
    PlayOrderPart part(4);
    part.Set({1, PlayOrderBar::kindStartRepeat});
    part.Set({3, PlayOrderBar::kindEndRepeat});
    const CSystemSequence sequence = part.Build();
    ASSERT_EQ(sequence.GetCount(), 6);
    // The order is 0, 1, 2, 1, 2, 3. Passes count from 0 for each system separately, so system 3
    // is on pass 0 although the repeat before it ran twice.
    const int passes[] = {0, 0, 0, 1, 1, 0};
    for (int i = 0; i < sequence.GetCount(); ++i) {
        const tagSystemPlayEntry& entry = sequence.GetEntry(i);
        EXPECT_EQ(entry.nPass, passes[i]) << i;
        EXPECT_EQ(entry.pSystem, part.grid.System(entry.nSystemIndex)) << i;
    }

    // A part without systems plays nothing.
    PlayOrderPart empty(0);
    EXPECT_TRUE(empty.Build().IsEmpty());
}

// Barlines of any kind, endings, repeat counts and marks, as a file may
// hold them: the expansion always ends, and every entry is well formed.
TEST(PlayOrderBuilder, RandomMarksAlwaysEnd)
{
    // The fixed seed makes a failing round come up again on the next run, and the round number in
    // the message tells which one it was.
    std::mt19937 random(46);
    const auto pick = [&random](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    for (int nRound = 0; nRound < 400; ++nRound) {
        const int nSystems = pick(1, 8);
        PlayOrderPart part(nSystems);
        for (int b = 0; b <= nSystems; ++b) {
            PlayOrderBarline setup;
            setup.nBarline = b;
            setup.nKind = pick(1, 8);
            // About a third of the barlines start an ending. One in five of these is automatic;
            // the others take any mix of the first three endings.
            setup.dwEndings = pick(0, 2) == 0 ? (pick(0, 4) == 0 ? CBarlineChunk::AUTOMATIC_ENDING : pick(1, 7)) : 0;
            setup.bEndingStop = pick(0, 3) == 0;
            // One count in ten may be zero, negative or very large, which the builder has to limit
            // by itself.
            setup.nRepeatCount = pick(0, 9) == 0 ? pick(-3, 1000) : pick(1, 4);
            // Up to three marks per barline, where the same kind may come twice and a jump may
            // lack its target.
            for (int nJump = pick(0, 3); nJump > 0; --nJump)
                setup.jumps.push_back(pick(1, CJumpChunk::LAST_KIND));
            part.Set(setup);
        }
        const CSystemSequence sequence = part.Build();
        // Each jump runs once and a section plays at most 32 passes.
        ASSERT_LE(sequence.GetCount(), 1000 * nSystems) << nRound;
        // Counts how often each system has come up so far. An entry's pass must equal the count
        // before it, so a system's third playing has pass 2.
        std::vector<int> plays(static_cast<size_t>(nSystems), 0);
        for (int i = 0; i < sequence.GetCount(); ++i) {
            const tagSystemPlayEntry& entry = sequence.GetEntry(i);
            // These two stop the test at a bad index, because the index is used on the grid and
            // the counts right after.
            ASSERT_GE(entry.nSystemIndex, 0);
            ASSERT_LT(entry.nSystemIndex, nSystems);
            EXPECT_EQ(entry.pSystem, part.grid.System(entry.nSystemIndex));
            EXPECT_EQ(entry.nPass, plays[static_cast<size_t>(entry.nSystemIndex)]++);
        }
    }
}

} // namespace
} // namespace tv
