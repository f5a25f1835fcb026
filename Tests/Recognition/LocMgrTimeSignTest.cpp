#include "Recognition/LocMgrTimeSign.h"

#include "BuilderPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageRecognizer.h"
#include "RecognitionWorkerPage.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

// Three level staves from x 100 to 2300, spacing 20: staves 0 and 1 (rows
// 600 and 800) form system 0, staff 2 (row 1200) system 1. The set sees
// the builder's systems and the staff table.
class TimeSignEntriesPage {
public:
    TimeSignEntriesPage() : recognizer(&worker.m_context), m_pTable(std::make_unique<TStaffTable>())
    {
        page.AddStaff(100, 2300, 600, true);
        page.AddStaff(100, 2300, 800);
        page.AddStaff(100, 2300, 1200);
        page.BuildPage(nullptr, false);
        worker.m_context.pBuilder = &page.Builder();
        recognizer.SetResolution(300);
        recognizer.SetPageSize(2550, 3300);
        int k = 0;
        for (int top : {600, 800, 1200})
            FillStraightStaff(m_pTable->records[k++], 100, 2300, top, 0);
        m_pTable->staffCount() = 3;
        m_pTableRef = m_pTable.get();
        pSet = std::make_unique<CLocMgrSet>(recognizer.GetLocMgrs().GetRunImage(), &m_pTableRef, &recognizer);
        for (int i = 0; i < 3; ++i)
            pSet->GetOrCreateStaveData(i)->params.pStaff = &m_pTable->records[i];
    }

    CLocMgrTimeSign& Manager() { return pSet->m_timeSign; }
    // A staff-wise reading of the meter on each staff of system 0 at x.
    void ReadOnSystem0(int x, int numerator, int denominator)
    {
        Manager().AddFromStaffSearch(true, 0, CRect(x, 600, x + 30, 680), numerator, denominator);
        Manager().AddFromStaffSearch(false, 1, CRect(x, 800, x + 30, 880), numerator, denominator);
    }
    // A net reading as LocateTimeSignatures appends it.
    void AddNetEntry(int nStaff, const std::vector<CRect>& parts, int numerator, int denominator)
    {
        auto pEntry = std::make_unique<TTimeSignData>();
        pEntry->m_staff = nStaff;
        pEntry->m_numerator = numerator;
        pEntry->m_denominator = denominator;
        for (const CRect& rect : parts)
            pEntry->AddPart(rect, true);
        Manager().AddRecord(std::move(pEntry));
    }

    test::RecognitionWorkerPage worker;
    CPageRecognizer recognizer;
    test::BuilderPage page;
    std::unique_ptr<CLocMgrSet> pSet;

private:
    std::unique_ptr<TStaffTable> m_pTable;
    TStaffTable* m_pTableRef = nullptr;
};

struct EntrySummary {
    int staff;
    int numerator;
    int denominator;
    size_t parts;
    int netParts;
    CRect rect;
};

std::vector<EntrySummary> Summaries(const CLocMgrTimeSign& manager)
{
    std::vector<EntrySummary> out;
    for (int i = 0; i < manager.GetCount(); ++i) {
        const TTimeSignData& e = manager.GetEntry(i);
        int net = 0;
        for (const TTimeSignPart& part : e.m_parts)
            net += part.m_bFromNets;
        out.push_back({e.m_staff, e.m_numerator, e.m_denominator, e.m_parts.size(), net, e.m_rc});
    }
    return out;
}

// The first staff of a system starts an entry; later staves join it with
// the same meter and are dropped with another; without entries a later
// staff starts one of its own.
TEST(TimeSignEntries, StaffWiseReadingsJoinTheLastEntryOfTheirMeter)
{
    TimeSignEntriesPage page;
    CLocMgrTimeSign& m = page.Manager();
    m.AddFromStaffSearch(false, 1, CRect(300, 800, 330, 880), 2, 4);
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetEntry(0).m_staff, 1);
    EXPECT_EQ(m.GetEntry(0).m_rc, CRect(300, 800, 330, 880));

    m.AddFromStaffSearch(true, 0, CRect(500, 600, 530, 680), 3, 4);
    m.AddFromStaffSearch(false, 1, CRect(502, 800, 534, 880), 3, 4);
    m.AddFromStaffSearch(false, 2, CRect(502, 1200, 534, 1280), 6, 8);
    ASSERT_EQ(m.GetCount(), 2);
    const TTimeSignData& e = m.GetEntry(1);
    EXPECT_EQ(e.m_staff, 0);
    EXPECT_EQ(e.m_numerator, 3);
    EXPECT_EQ(e.m_denominator, 4);
    ASSERT_EQ(e.m_parts.size(), 2u);
    EXPECT_EQ(e.m_parts[1].m_bFromNets, 0);
    EXPECT_EQ(e.m_rc, CRect(500, 600, 534, 880));
}

// The merge of the readings at one place of a system: the nets beat a
// staff-wise reading of another meter, more staves win among equals,
// the earlier entry on equal counts, and one meter read twice becomes
// one entry holding the parts that were not there yet.
TEST(TimeSignEntries, ReadingsOfOnePlaceMerge)
{
    struct Case {
        const char* name;
        std::function<void(TimeSignEntriesPage&)> fill;
        std::vector<EntrySummary> expected;
    };
    const CRect net0(300, 596, 332, 684);
    const CRect net1(301, 796, 333, 884);
    const CRect system0(300, 600, 330, 880);
    const std::vector<Case> cases = {
        {"staff-wise 4/4 against net 3/4",
         [&](TimeSignEntriesPage& p) {
             p.ReadOnSystem0(300, 4, 4);
             p.AddNetEntry(0, {net0}, 3, 4);
         },
         {{0, 3, 4, 1, 1, net0}}},
        {"net 3/4 first, then staff-wise 4/4",
         [&](TimeSignEntriesPage& p) {
             p.AddNetEntry(0, {net0}, 3, 4);
             p.ReadOnSystem0(300, 4, 4);
         },
         {{0, 3, 4, 1, 1, net0}}},
        {"two net meters: more parts win",
         [&](TimeSignEntriesPage& p) {
             p.AddNetEntry(0, {net0}, 2, 4);
             p.AddNetEntry(0, {net0, net1}, 3, 4);
         },
         {{0, 3, 4, 2, 2, CRect(300, 596, 333, 884)}}},
        {"two net meters of equal parts: the earlier stays",
         [&](TimeSignEntriesPage& p) {
             p.AddNetEntry(0, {net0}, 2, 4);
             p.AddNetEntry(1, {net1}, 3, 4);
         },
         {{0, 2, 4, 1, 1, net0}}},
        {"one meter from both searches",
         [&](TimeSignEntriesPage& p) {
             p.ReadOnSystem0(300, 3, 4);
             // The part on staff 0 meets the staff-wise one and is not
             // added; the part below staff 1 is.
             p.AddNetEntry(0, {net0, CRect(305, 900, 330, 930)}, 3, 4);
         },
         {{0, 3, 4, 3, 1, CRect(300, 600, 330, 930)}}},
        {"other systems stay apart",
         [&](TimeSignEntriesPage& p) {
             p.ReadOnSystem0(300, 4, 4);
             p.AddNetEntry(2, {CRect(300, 1196, 332, 1284)}, 3, 4);
         },
         {{0, 4, 4, 2, 0, system0}, {2, 3, 4, 1, 1, CRect(300, 1196, 332, 1284)}}},
        {"apart in x",
         [&](TimeSignEntriesPage& p) {
             p.ReadOnSystem0(300, 4, 4);
             p.AddNetEntry(0, {CRect(330, 596, 362, 684)}, 3, 4);
         },
         {{0, 4, 4, 2, 0, system0}, {0, 3, 4, 1, 1, CRect(330, 596, 362, 684)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSignEntriesPage page;
        c.fill(page);
        page.Manager().MergeEntries();
        const std::vector<EntrySummary> got = Summaries(page.Manager());
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].staff, c.expected[i].staff) << i;
            EXPECT_EQ(got[i].numerator, c.expected[i].numerator) << i;
            EXPECT_EQ(got[i].denominator, c.expected[i].denominator) << i;
            EXPECT_EQ(got[i].parts, c.expected[i].parts) << i;
            EXPECT_EQ(got[i].netParts, c.expected[i].netParts) << i;
            EXPECT_EQ(got[i].rect, c.expected[i].rect) << i;
        }
    }
}

// A net reading joins the first candidate of its system that overlaps it
// in x with its meter; another system or meter starts a candidate.
TEST(TimeSignEntries, NetCandidatesJoinByPlaceSystemAndMeter)
{
    TimeSignEntriesPage page;
    CLocMgrTimeSign& m = page.Manager();
    std::vector<TTimeSignData> candidates;
    const CLocStaveData& staff0 = *page.pSet->GetStaveData(0);
    const CLocStaveData& staff1 = *page.pSet->GetStaveData(1);
    const CLocStaveData& staff2 = *page.pSet->GetStaveData(2);
    m.AddCandidate(3, 4, TBox{300, 596, 32, 88}, staff0, candidates);
    m.AddCandidate(3, 4, TBox{310, 796, 32, 88}, staff1, candidates);
    m.AddCandidate(2, 4, TBox{300, 796, 32, 88}, staff1, candidates);
    m.AddCandidate(3, 4, TBox{300, 1196, 32, 88}, staff2, candidates);
    m.AddCandidate(3, 4, TBox{342, 796, 32, 88}, staff1, candidates);
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0].m_parts.size(), 2u);
    EXPECT_EQ(candidates[0].m_rc, CRect(300, 596, 342, 884));
    EXPECT_EQ(candidates[0].m_parts[1].m_bFromNets, 1);
    EXPECT_EQ(candidates[1].m_numerator, 2);
    EXPECT_EQ(candidates[2].m_staff, 2);
    EXPECT_EQ(candidates[3].m_rc.left, 342);
}

// A signature in the last staff-height square of a system's rightmost
// place announces the next system and is not emitted; one at the start of
// the system is.
TEST(TimeSignEntries, TheCourtesySignatureAtTheStaffEndIsNotEmitted)
{
    struct Case {
        const char* name;
        CRect rect;
        bool courtesy;
    };
    // Staff height 80: the square is columns 2220 .. 2299.
    for (const Case& c : {Case{"in the end square", CRect(2260, 600, 2290, 680), true},
                          Case{"touching its left edge", CRect(2200, 600, 2221, 680), true},
                          Case{"left of it", CRect(2190, 600, 2220, 680), false}}) {
        SCOPED_TRACE(c.name);
        TimeSignEntriesPage page;
        CLocMgrTimeSign& m = page.Manager();
        m.AddFromStaffSearch(true, 0, CRect(300, 600, 330, 680), 3, 4);
        m.AddFromStaffSearch(true, 0, c.rect, 4, 4);
        EXPECT_FALSE(m.IsCourtesyAtStaffEnd(m.GetEntry(0)));
        EXPECT_EQ(m.IsCourtesyAtStaffEnd(m.GetEntry(1)), c.courtesy);
        // A further entry right of it in the same system takes the part of
        // the rightmost.
        m.AddFromStaffSearch(true, 1, CRect(2270, 800, 2299, 880), 2, 4);
        EXPECT_FALSE(m.IsCourtesyAtStaffEnd(m.GetEntry(1)));
    }

    TimeSignEntriesPage page;
    CLocMgrTimeSign& m = page.Manager();
    page.ReadOnSystem0(300, 3, 4);
    page.ReadOnSystem0(2260, 2, 4);
    m.Transfer(&page.page.Builder(), 0);
    CSystem* pSystem = page.page.Systems().GetSystem(0);
    ASSERT_NE(pSystem, nullptr);
    ASSERT_NE(pSystem->GetTimeSignature(), nullptr);
    EXPECT_EQ(pSystem->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_EQ(pSystem->GetTimeSignature()->GetDenominator(), 4);
}

// Every stem of every staff that meets a part goes, the walk staying at
// the index of a removed stem; a stem beside the parts stays.
TEST(TimeSignEntries, StemsUnderEveryPartGo)
{
    TimeSignEntriesPage page;
    CLocMgrSet& set = *page.pSet;
    for (int nStaff = 0; nStaff < 3; ++nStaff)
        for (int left : {700, 330, 320, 310}) {
            CLocStem stem(nullptr, true);
            stem.stemRect = CRect(left, 560 + 200 * nStaff, left + 2, 640 + 200 * nStaff);
            set.GetStaveData(nStaff)->InsertStemSorted(stem);
        }
    page.ReadOnSystem0(300, 4, 4);
    page.AddNetEntry(2, {CRect(305, 1000, 325, 1010)}, 4, 4);
    page.Manager().RemoveStemsUnderTimeSignatures();
    // Staff 0 and 1 lose the stems at 310 and 320 (330 lies right of the
    // parts); staff 2's stems at 310 and 320 meet the part of staff 2's
    // entry drawn over rows 1000 .. 1009.
    for (int nStaff = 0; nStaff < 3; ++nStaff) {
        SCOPED_TRACE(nStaff);
        const CLocStaveData& stave = *set.GetStaveData(nStaff);
        ASSERT_EQ(stave.stemCount, 2);
        EXPECT_EQ(stave.stems[0].stemRect.left, 700);
        EXPECT_EQ(stave.stems[1].stemRect.left, 330);
    }
}

} // namespace
} // namespace tv
