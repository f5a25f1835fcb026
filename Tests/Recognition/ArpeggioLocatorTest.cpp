#include "Recognition/ArpeggioLocator.h"

#include "BuilderPage.h"
#include "DrawnPage.h"
#include "Recognition/LocMgrSet.h"
#include "Score/ArpeggioChunk.h"
#include "Score/StemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// A blank page whose set holds the staves at the tops given (spacing 20,
// columns 300 .. 2300).
class ArpeggioPage {
public:
    explicit ArpeggioPage(std::initializer_list<int> tops) : page(2550, 1400), run(page)
    {
        int i = 0;
        for (int top : tops)
            FillStraightStaff(run.table->records[i++], 300, 2300, top, 0, 20);
        run.table->staffCount() = i;
        for (int s = 0; s < i; ++s)
            Set().InitStaveParams(s, &run.table->records[s], &run.recognizer.GetBitmap(), 20, 22, 30);
    }
    CLocMgrSet& Set() { return run.Set(); }
    TArpeggioLocator& Arpeggios() { return Set().m_arpeggios; }

    StaffPage page;
    DrawnPageRun run;
};

TEST(ArpeggioLocator, PiecesThatContinueAnEntryExtendIt)
{
    ArpeggioPage page({600});
    TArpeggioLocator& arpeggios = page.Arpeggios();
    ASSERT_EQ(arpeggios.AddPiece(CRect(1000, 620, 1010, 660), 0), 1);
    EXPECT_DOUBLE_EQ(arpeggios.GetTolerance(), 20.0);
    // 40 long, its bottom 3 above the entry's top, the same left: upward.
    ASSERT_EQ(arpeggios.AddPiece(CRect(1000, 577, 1010, 617), 0), 1);
    ASSERT_EQ(arpeggios.GetCount(), 1);
    EXPECT_EQ(arpeggios.GetBox(0), CRect(1000, 577, 1010, 660));
    // Below it: downward.
    ASSERT_EQ(arpeggios.AddPiece(CRect(1002, 665, 1012, 700), 0), 1);
    EXPECT_EQ(arpeggios.GetBox(0), CRect(1000, 577, 1010, 700));
    // Another column: a new entry. The tolerance is a running mean of
    // twice the widths over the entries held (one so far).
    ASSERT_EQ(arpeggios.AddPiece(CRect(1400, 620, 1420, 660), 0), 1);
    EXPECT_EQ(arpeggios.GetCount(), 2);
    EXPECT_DOUBLE_EQ(arpeggios.GetTolerance(), 1.0 / 2 * 20.0 + 40.0 / 2);
    arpeggios.Clear();
    EXPECT_EQ(arpeggios.GetCount(), 0);
}

TEST(ArpeggioLocator, TheHundredAndFirstPieceIsRefused)
{
    ArpeggioPage page({600});
    TArpeggioLocator& arpeggios = page.Arpeggios();
    for (int i = 0; i < ARPEGGIO_MAX; ++i)
        ASSERT_EQ(arpeggios.AddPiece(CRect(300 + 20 * i, 600, 304 + 20 * i, 640), 0), 1) << i;
    EXPECT_EQ(arpeggios.AddPiece(CRect(2400, 600, 2404, 640), 0), 0);
    EXPECT_EQ(arpeggios.GetCount(), ARPEGGIO_MAX);
    // A piece that continues an entry still joins it.
    EXPECT_EQ(arpeggios.AddPiece(CRect(300, 642, 304, 680), 0), 1);
    EXPECT_EQ(arpeggios.GetBox(0).bottom, 680);
}

TEST(ArpeggioLocator, StavesReachedPastTheNeighboursLines)
{
    // Staves at 600 (lines 600 .. 680) and 900 (900 .. 980).
    ArpeggioPage page({600, 900});
    TArpeggioLocator& arpeggios = page.Arpeggios();
    struct Case {
        const char* what;
        CRect box;
        int staff;
        int first, last;
    };
    const std::vector<Case> cases = {
        {"within the lower staff", CRect(1000, 890, 1010, 990), 1, 1, 1},
        {"its top above the upper staff's last line", CRect(1200, 670, 1210, 990), 1, 0, 1},
        {"its bottom below the lower staff's first line", CRect(1400, 600, 1410, 910), 0, 0, 1},
        {"the top staff has none above", CRect(1600, 500, 1610, 700), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arpeggios.Clear();
        ASSERT_EQ(arpeggios.AddPiece(c.box, c.staff), 1);
        EXPECT_EQ(arpeggios.GetFirstStaff(0), c.first);
        EXPECT_EQ(arpeggios.GetLastStaff(0), c.last);
    }
}

TEST(ArpeggioLocator, TransferAttachesOnEveryStaffAndLinksTheParts)
{
    // A grand staff on one line: staves at 600 and 900, joined.
    test::BuilderPage builder;
    builder.AddStaff(300, 2300, 600, true);
    builder.AddStaff(300, 2300, 900);
    builder.BuildPage(nullptr, false);
    CPageScoreBuilder& b = builder.Builder();
    ASSERT_EQ(b.GetLineCount(), 1);
    // A chord right of the arpeggio on each staff, and one far right.
    const auto chord = [&](int nStaff, int x, int y) {
        b.SelectStaffByIndex(0, nStaff);
        b.AddStem(0, x, 4, 0, 0, nullptr);
        b.AddNoteHead(0, 0, -1, CRect(x, y - 8, x + 24, y + 8));
    };
    chord(0, 1220, 640);
    chord(1, 1222, 940);
    chord(0, 1800, 640);

    ArpeggioPage page({600, 900});
    TArpeggioLocator& arpeggios = page.Arpeggios();
    arpeggios.AddPiece(CRect(1195, 620, 1205, 990), 1);   // over both staves
    arpeggios.AddPiece(CRect(1795, 610, 1805, 670), 0);   // the upper staff only
    ASSERT_EQ(arpeggios.Transfer(&b, 0), 1);
    EXPECT_EQ(arpeggios.GetCount(), 0);

    b.SelectStaffByIndex(0, 0);
    const std::vector<CVerticalEventChunk*> upper = b.CollectVerticalEvents(0);
    b.SelectStaffByIndex(0, 1);
    const std::vector<CVerticalEventChunk*> lower = b.CollectVerticalEvents(0);
    ASSERT_EQ(upper.size(), 2u);
    ASSERT_EQ(lower.size(), 1u);
    CArpeggioChunk* pTop = upper[0]->GetArpeggio();
    CArpeggioChunk* pBottom = lower[0]->GetArpeggio();
    ASSERT_NE(pTop, nullptr);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(pTop->GetNext(), pBottom);
    EXPECT_NE(upper[1]->GetArpeggio(), nullptr);
    EXPECT_EQ(upper[1]->GetArpeggio()->GetNext(), nullptr);

    test::BuilderPage empty;
    EXPECT_EQ(page.Arpeggios().Transfer(&empty.Builder(), 0), 0);
}

} // namespace
} // namespace tv
