// The note-head probe beside a stem on drawn pages, with the scripted line
// and space nets.

#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/StemNoteProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// Staff lines at 100 .. 180 (spacing 20); the stem at x 600, 2 wide.
constexpr int PROBE_TEST_STEM_X = 600;

// A filled head, or an engraved half-note head, beside the stem.
void DrawProbeHead(test::StaffPage& page, int p, bool bLeft, bool bHalf = false)
{
    if (bHalf)
        page.HalfHead(bLeft ? PROBE_TEST_STEM_X - 10 : PROBE_TEST_STEM_X + 11, 100 + 10 * p, 12, 10);
    else
        page.Oval(bLeft ? PROBE_TEST_STEM_X - 9 : PROBE_TEST_STEM_X + 10, 100 + 10 * p, 11, 9, true);
}

CRect ProbeHeadBox(int p, bool bLeft)
{
    const int cy = 100 + 10 * p;
    return bLeft ? CRect(PROBE_TEST_STEM_X - 22, cy - 9, PROBE_TEST_STEM_X, cy + 9)
                 : CRect(PROBE_TEST_STEM_X + 2, cy - 9, PROBE_TEST_STEM_X + 24, cy + 9);
}

struct ProbePage {
    ProbePage(int top, int bottom, const std::function<void(test::StaffPage&)>& draw,
              ScriptedNetEngine::Default answer)
        : page({100},
               [&](test::StaffPage& p) {
                   p.Stem(PROBE_TEST_STEM_X, top, bottom);
                   draw(p);
               }),
          pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        engine.SetDefault(ordivo::NetId::StemNotesLinesNet, answer);
        engine.SetDefault(ordivo::NetId::StemNotesSpacesNet, answer);
        page.Set().SetNetEngine(&engine);
        pStem = &page.AddGroup(0, CRect(PROBE_TEST_STEM_X, top, PROBE_TEST_STEM_X + 2, bottom));
    }
    ~ProbePage() { page.Set().SetNetEngine(nullptr); }

    std::vector<std::pair<int, int>> Run(const std::vector<TNoteTry>& candidates)
    {
        CStemNoteProbe probe(pStem, candidates.data(), candidates.data() + candidates.size(), &page.Params(0));
        CStemNoteProbe::TResults results;
        probe.Run(results);
        std::vector<std::pair<int, int>> found;   // pitch, side
        for (int i = 0; i < results.count; ++i)
            found.emplace_back(results.tries[i].pitch, results.tries[i].side);
        std::sort(found.begin(), found.end());
        return found;
    }
    int Questions(ordivo::NetId net) const
    {
        return static_cast<int>(std::count_if(pLog->questions.begin(), pLog->questions.end(),
                                              [&](const NetEngineLog::Question& q) { return q.net == net; }));
    }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
    CLocStem* pStem = nullptr;
};

TNoteTry Try(int p, bool bLeft)
{
    TNoteTry t;
    t.box = ProbeHeadBox(p, bLeft);
    t.side = bLeft ? 0 : 1;
    t.pitch = 136 - p;
    return t;
}

bool HasHead(const std::vector<std::pair<int, int>>& found, int nPitch, int nSide)
{
    return std::find(found.begin(), found.end(), std::make_pair(nPitch, nSide)) != found.end();
}

bool HasPitch(const std::vector<std::pair<int, int>>& found, int nPitch)
{
    return HasHead(found, nPitch, 0) || HasHead(found, nPitch, 1);
}

TEST(StemNoteProbe, FindsTheHeadsAlongTheStemOnlyWhenTheNetsConfirm)
{
    // Heads at positions 4 (a line) and 7 (a space) left of the stem and 1
    // right of it, filled or half-note heads; the candidate is the head at
    // 4. The scripted nets confirm every box that passes the shape check.
    for (const bool bHalf : {false, true}) {
        SCOPED_TRACE(bHalf ? "half-note heads" : "filled heads");
        const auto draw = [bHalf](test::StaffPage& s) {
            DrawProbeHead(s, 4, true, bHalf);
            DrawProbeHead(s, 7, true, bHalf);
            DrawProbeHead(s, 1, false, bHalf);
        };
        ProbePage confirmed(100, 170, draw, ScriptedNetEngine::Default::confirm);
        const std::vector<std::pair<int, int>> found = confirmed.Run({Try(4, true)});
        EXPECT_TRUE(HasHead(found, 132, 0));
        EXPECT_TRUE(HasHead(found, 129, 0));
        EXPECT_TRUE(HasHead(found, 135, 1));
        EXPECT_LE(found.size(), size_t(CStemNoteProbe::MAX_RESULTS));
        // Nothing beyond the stem's span (rows 90 .. 179: positions -1 to 8).
        for (const auto& [pitch, side] : found) {
            EXPECT_LE(pitch, 137);
            EXPECT_GE(pitch, 128);
        }
        // Even positions ask the line net, odd ones the space net, each
        // about the square of side 2 (3 s / 2) = 60.
        EXPECT_GT(confirmed.Questions(ordivo::NetId::StemNotesLinesNet), 0);
        EXPECT_GT(confirmed.Questions(ordivo::NetId::StemNotesSpacesNet), 0);
        for (const NetEngineLog::Question& q : confirmed.pLog->questions)
            EXPECT_EQ(q.box, (TBox{q.box.x, q.box.y, 60, 60}));

        // A net that says nothing confirms nothing, though it was asked.
        ProbePage silent(100, 170, draw, ScriptedNetEngine::Default::nothing);
        EXPECT_TRUE(silent.Run({Try(4, true)}).empty());
        EXPECT_FALSE(silent.pLog->questions.empty());
    }
}

TEST(StemNoteProbe, WithoutCandidatesOnlyTheLedgerLinesAreProbed)
{
    // A ledger line above the staff at row 80 (position -2), a head in the
    // space above it (position -3) and one in the staff (position 3).
    const auto draw = [](test::StaffPage& s) {
        s.Line(PROBE_TEST_STEM_X - 40, PROBE_TEST_STEM_X + 40, 79, 2);
        s.Oval(PROBE_TEST_STEM_X - 9, 70, 11, 8, true);
        DrawProbeHead(s, 3, true);
    };
    ProbePage bare(62, 160, draw, ScriptedNetEngine::Default::confirm);
    const std::vector<std::pair<int, int>> found = bare.Run({});
    EXPECT_TRUE(HasHead(found, 139, 0));
    EXPECT_FALSE(HasPitch(found, 133));
    // A candidate outside the staff's reach opens both ranges of staff
    // positions: the head at 3 is found too.
    ProbePage withCandidate(62, 160, draw, ScriptedNetEngine::Default::confirm);
    const std::vector<std::pair<int, int>> more = withCandidate.Run({Try(-3, true)});
    EXPECT_TRUE(HasHead(more, 133, 0));
    EXPECT_TRUE(HasHead(more, 139, 0));
}

TEST(StemNoteProbe, RowsOfTheBeamAtAnEndAreNotProbed)
{
    // A beam leaving the stem's top (rows 100 .. 108) to the right: its
    // zone, grown by half a spacing, covers positions -1 to 1, so the head
    // drawn at 1 is not probed; the one at 6 below it is.
    const auto draw = [](test::StaffPage& s) {
        s.Fill(CRect(PROBE_TEST_STEM_X, 100, PROBE_TEST_STEM_X + 80, 108));
        DrawProbeHead(s, 1, true);
        DrawProbeHead(s, 6, true);
    };
    ProbePage page(100, 170, draw, ScriptedNetEngine::Default::confirm);
    ASSERT_TRUE(page.pStem->AttachBeam(100, PROBE_TEST_STEM_X, PROBE_TEST_STEM_X + 80, 8, 0.0, CLocStem::endUpper));
    const std::vector<std::pair<int, int>> found = page.Run({Try(5, true)});
    EXPECT_TRUE(HasHead(found, 130, 0));
    for (const int pitch : {135, 136, 137})
        EXPECT_FALSE(HasPitch(found, pitch)) << pitch;
}

} // namespace
} // namespace tv
