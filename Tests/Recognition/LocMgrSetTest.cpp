#include "Recognition/LocMgrSet.h"

#include "Recognition/LocExc.h"
#include "Recognition/PageRecognizer.h"
#include "BuilderPage.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace tv {
namespace {

using test::BuilderPage;

// Records the managers in the order the transfer hands them on, and emits
// note groups by recording them, throwing for the groups it is told to.
class RecordingSet : public CLocMgrSet {
public:
    RecordingSet() : CLocMgrSet(nullptr, nullptr, nullptr) {}

    std::vector<const CLocMgr*> transferred;
    std::vector<std::pair<int, int>> emitted;   // cursor line, stem left
    int nThrowNoEmptyNoteAt = -1;               // stem left
    int nThrowBadNumAt = -1;

protected:
    void TransferManager(CLocMgr& manager, CPageScoreBuilder* pBuilder, int nCursor) override
    {
        transferred.push_back(&manager);
        CLocMgrSet::TransferManager(manager, pBuilder, nCursor);
    }
    void EmitNoteGroup(CLocStem& stem, CPageScoreBuilder* pBuilder, int nCursor, TStaveParams&) override
    {
        if (stem.stemRect.left == nThrowNoEmptyNoteAt)
            throw CLocExc_NoEmptyNote();
        if (stem.stemRect.left == nThrowBadNumAt)
            throw CLocExc_BadNumNote(3);
        emitted.emplace_back(pBuilder->GetCursorLineNumber(nCursor), stem.stemRect.left);
        stem.emitted = 1;
    }
};

CLocStem SetStemAt(int left)
{
    CLocStem stem(nullptr, true);
    stem.stemRect = CRect(left, 10, left + 2, 60);
    return stem;
}

TEST(LocMgrSet, StaveSlotsOutsideTheSixtyFourThrowTheIndex)
{
    RecordingSet set;
    for (int i : {64, -1}) {
        SCOPED_TRACE(i);
        try {
            set.GetOrCreateStaveData(i);
            ADD_FAILURE();
        } catch (const CLocExc_BadNumStave& e) {
            EXPECT_EQ(e.m_nNumber, i);
        }
        EXPECT_THROW(set.GetStaveData(i), CLocExc_BadNumStave);
        EXPECT_THROW(set.GetBeamDefaults(i), CLocExc_BadNumStave);
    }
    CLocStaveData* pFirst = set.GetOrCreateStaveData(0);
    EXPECT_EQ(set.GetOrCreateStaveData(0), pFirst);
    EXPECT_EQ(pFirst->staffNo, 0);
    EXPECT_THROW(set.GetStaveData(1), CLocExc_BadNumStave);
    // The count is the leading run: a block at 2 with none at 1 is not counted.
    set.GetOrCreateStaveData(2);
    EXPECT_EQ(set.GetStaveCount(), 1);
    set.GetOrCreateStaveData(1);
    EXPECT_EQ(set.GetStaveCount(), 3);
    EXPECT_THROW(set.GetStem(5, 0), CLocExc_BadNumStave);
    EXPECT_EQ(set.GetStem(1, 255), set.GetStaveData(1)->GetStem(255));
}

// The page is emptied for the next one, the thin-stem flag with it: a
// worker's next page must not depend on the page it had before.
TEST(LocMgrSet, ClearLeavesNothingOfThePage)
{
    RecordingSet set;
    for (CLocMgr* pManager : set.GetManagers())
        pManager->AddEntry(0, CRect(0, 0, 5, 5), 1);
    set.m_barline.AddSorted(1, CRect(0, 0, 5, 5), false, 1);
    set.GetOrCreateStaveData(0);
    set.GetOrCreateStaveData(1);
    set.GetBeamDefaults(1) = {3, 4};
    set.m_bThinStems = 1;
    set.Clear();
    for (CLocMgr* pManager : set.GetManagers())
        EXPECT_EQ(pManager->GetCount(), 0);
    EXPECT_EQ(set.GetStaveCount(), 0);
    EXPECT_THROW(set.GetStaveData(0), CLocExc_BadNumStave);
    EXPECT_EQ(set.GetBeamDefaults(1), std::make_pair(1, 1));
    EXPECT_EQ(set.m_bThinStems, 0);
}

// Two straight five-line staves, their first lines at 100 and 300 with
// spacing 20: their reference rows (first line plus half a spacing) are 110
// and 310.
struct TwoStaves {
    TwoStaves()
    {
        FillStraightStaff(records[0], 50, 950, 100, 0);
        FillStraightStaff(records[1], 50, 950, 300, 0);
        for (int i = 0; i < 2; ++i)
            set.GetOrCreateStaveData(i)->params.pStaff = &records[i];
    }

    TStaffRecord records[2];
    RecordingSet set;
};

TEST(LocMgrSet, NearestStaveTakesTheLowerOfTwoEquallyNear)
{
    TwoStaves page;
    struct Case {
        int top, bottom, staff;
    };
    for (const Case& c : {Case{100, 120, 0}, Case{200, 220, 1}, Case{199, 220, 0}, Case{600, 620, 1}, Case{0, 2, 0}}) {
        SCOPED_TRACE(c.top);
        int nIndex = -5;
        const TStaveParams* pParams = page.set.FindNearestStave(CRect(0, c.top, 10, c.bottom), &nIndex);
        EXPECT_EQ(nIndex, c.staff);
        EXPECT_EQ(pParams, &page.set.GetStaveData(c.staff)->params);
        EXPECT_EQ(page.set.FindStaveData(pParams), page.set.GetStaveData(c.staff));
    }
    RecordingSet empty;
    int nIndex = -5;
    EXPECT_EQ(empty.FindNearestStave(CRect(0, 0, 10, 10), &nIndex), nullptr);
    EXPECT_EQ(nIndex, -5);
}

TEST(LocMgrSet, GapMidRowLiesBetweenTheStaffAndTheNext)
{
    TwoStaves page;
    EXPECT_EQ(page.set.GetGapMidY(0, 500), (180 + 300) / 2);
    EXPECT_THROW(page.set.GetGapMidY(63, 500), CLocExc_BadNumStave);
}

TEST(LocMgrSet, ClipsToThePage)
{
    CPageRecognizer recognizer;
    recognizer.SetPageSize(100, 80);
    const CLocMgrSet& set = recognizer.GetLocMgrs();
    struct BoxCase {
        TBox in, out;
        bool inside;
    };
    for (const BoxCase& c : {BoxCase{{-20, 10, 10, 10}, {0, 0, 0, 0}, false},
                             BoxCase{{-5, -5, 10, 10}, {0, 0, 5, 5}, false},
                             BoxCase{{90, 70, 20, 20}, {90, 70, 10, 10}, false},
                             BoxCase{{0, 0, 100, 80}, {0, 0, 100, 80}, true},
                             BoxCase{{100, 0, 5, 5}, {0, 0, 0, 0}, false}}) {
        SCOPED_TRACE(c.in.x);
        EXPECT_EQ(set.IsInsidePage(c.in), c.inside);
        TBox box = c.in;
        set.ClipBoxToPage(box);
        EXPECT_EQ(box, c.out);
    }
    CRect rect(-5, 70, 200, 90);
    set.ClipRectToPage(rect);
    EXPECT_EQ(rect, CRect(0, 70, 100, 80));
    rect = CRect(150, 0, 200, 10);
    set.ClipRectToPage(rect);
    EXPECT_TRUE(rect.IsRectEmpty());
}

TEST(LocMgrSet, FindAtQueriesTestEdgesInclusivelyAndHandBackTheEntry)
{
    RecordingSet set;
    set.m_clef.AddEntry(0, CRect(10, 10, 20, 40), 1);
    CRect r(20, 40, 30, 50);   // touches the corner
    EXPECT_TRUE(set.FindClefAt(r));
    EXPECT_EQ(r, CRect(10, 10, 20, 40));
    r = CRect(21, 40, 30, 50);
    EXPECT_FALSE(set.FindClefAt(r));
    EXPECT_FALSE(set.FindTimeSignAt(r));

    // A grid reaches a sixth of its height above its box.
    set.AddGuitarGrid(0, CRect(100, 100, 160, 160));
    set.AddGuitarGrid(0, CRect(102, 98, 161, 162));   // within 4 of the stored box on every edge
    ASSERT_EQ(set.m_guitar.GetCount(), 1);
    EXPECT_EQ(set.m_guitar.GetAt(0).m_rc, CRect(100, 100, 163, 163));
    r = CRect(100, 80, 110, 90);
    EXPECT_TRUE(set.FindGuitarGridAt(r));
    r = CRect(100, 80, 110, 89);
    EXPECT_FALSE(set.FindGuitarGridAt(r));

    set.m_longPedal.Add(0, CRect(0, 200, 100, 210), {});
    EXPECT_TRUE(set.TouchesLongPedal(CRect(99, 209, 120, 220)));
    EXPECT_FALSE(set.TouchesLongPedal(CRect(100, 200, 120, 220)));
}

// The text reading asks whether a word is a mark already found: a mark
// there and the word no longer than the mark. A miss on the length goes on
// with the next manager, the rectangle now the hit entry's.
TEST(LocMgrSet, DynamicsAndPedalMarksHideTheTextReadOnThem)
{
    struct Case {
        CLocMgr* (*manager)(CLocMgrSet&);
        const char* text;
        bool isMark;
    };
    const std::vector<Case> cases = {
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_ped; }, "Ped.", false},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_ped; }, "Ped", true},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_mp; }, "mp", true},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_fp; }, "fp", true},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_fp; }, "fpp", false},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_sf; }, "sf", true},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_sfz; }, "sfz", true},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_f; }, "ff", false},
        {[](CLocMgrSet& s) -> CLocMgr* { return &s.m_star; }, "anything", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingSet set;
        c.manager(set)->AddEntry(0, CRect(10, 10, 30, 20), 0);
        CRect r(12, 12, 14, 14);
        EXPECT_EQ(set.IsDynamicOrPedalText(r, CString(c.text)), c.isMark);
        r = CRect(12, 12, 14, 14);
        EXPECT_TRUE(set.IsDynamicOrPedal(r));
        EXPECT_EQ(r, CRect(10, 10, 30, 20));
    }

    RecordingSet set;
    set.m_ped.AddEntry(0, CRect(10, 10, 30, 20), 0);
    set.m_star.AddEntry(0, CRect(30, 5, 40, 10), 0);   // meets the pedal mark, not the word
    CRect r(12, 12, 14, 14);
    EXPECT_TRUE(set.IsDynamicOrPedalText(r, CString("Ped.")));
    EXPECT_EQ(r, CRect(30, 5, 40, 10));
}

// Every dynamics manager goes to the builder, sf and sfz included; the
// grids, text, ossias, trash and chords do not.
TEST(LocMgrSet, TransferHandsTheManagersOnInTheirFixedOrder)
{
    RecordingSet set;
    BuilderPage page;
    page.AddStaff(100, 2300, 600);
    page.BuildPage(nullptr, false);
    set.TransferToBuilder(&page.Builder(), 0);
    const std::vector<const CLocMgr*> expected = {
        &set.m_barline, &set.m_keySign, &set.m_timeSign, &set.m_clef, &set.m_beam, &set.m_rest, &set.m_ped,
        &set.m_star, &set.m_pppp, &set.m_ppp, &set.m_pp, &set.m_p, &set.m_mp, &set.m_fp, &set.m_mf, &set.m_f,
        &set.m_ff, &set.m_fff, &set.m_ffff, &set.m_sf, &set.m_sfz, &set.m_jumps, &set.m_multiMeasureRests,
        &set.m_graceNotes, &set.m_measureRepeat, &set.m_longPedal, &set.m_trill, &set.m_fingering};
    EXPECT_EQ(set.transferred, expected);
    set.transferred.clear();
    set.TransferGuitarChords(&page.Builder(), 0);
    EXPECT_EQ(set.transferred, std::vector<const CLocMgr*>{&set.m_guitarChord});
}

// Emits each entry with the cursor on the entry's staff, then takes the
// cursor off it: an entry after the first of its staff is emitted with the
// cursor off the staff when the staff is selected only on a change.
class CursorRecordingManager : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    std::vector<std::pair<int, int>> emits;   // entry staff, cursor line

    // One staff per line on the test page: the line is the page staff.
    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override
    {
        emits.emplace_back(GetAt(i).m_staff, pBuilder->GetCursorLineNumber(nCursor));
        pBuilder->ClearCursor(nCursor);
    }
};

TEST(LocMgrSet, ManagerTransferSortsAndSelectsEachStaffOnce)
{
    BuilderPage page;
    page.AddStaff(100, 2300, 600);
    page.AddStaff(100, 2300, 1000);
    page.BuildPage(nullptr, false);
    CursorRecordingManager manager(nullptr);
    manager.Transfer(&page.Builder(), 0);
    EXPECT_TRUE(manager.emits.empty());
    manager.AddEntry(1, CRect(500, 0, 510, 10), 0);
    manager.AddEntry(0, CRect(300, 0, 310, 10), 0);
    manager.AddEntry(1, CRect(900, 0, 910, 10), 0);
    manager.AddEntry(0, CRect(700, 0, 710, 10), 0);
    manager.Transfer(&page.Builder(), 0);
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, -1}, {1, 1}, {1, -1}};
    EXPECT_EQ(manager.emits, expected);
    EXPECT_EQ(manager.GetAt(0).m_rc.left, 700);
}

// A group whose emit fails is dropped and the rest go on; an index error
// is no page property and goes on to the pipeline.
TEST(LocMgrSet, NoteTransferDropsOnlyTheGroupThatFails)
{
    BuilderPage page;
    page.AddStaff(100, 2300, 600);
    page.AddStaff(100, 2300, 1000);
    page.BuildPage(nullptr, false);
    RecordingSet set;
    CLocStaveData* pFirst = set.GetOrCreateStaveData(0);
    for (int left : {900, 600, 300})
        pFirst->InsertStemSorted(*std::make_unique<CLocStem>(SetStemAt(left)));
    pFirst->stems[2].emitted = 1;
    pFirst->extraStems.push_back(SetStemAt(450));
    set.GetOrCreateStaveData(1)->InsertStem(0, SetStemAt(800));
    set.GetOrCreateStaveData(3)->InsertStem(0, SetStemAt(100));   // after a gap: never reached
    set.nThrowNoEmptyNoteAt = 600;
    set.TransferNotes(&page.Builder(), 0);
    const std::vector<std::pair<int, int>> expected = {{0, 900}, {0, 450}, {1, 800}};
    EXPECT_EQ(set.emitted, expected);

    set.emitted.clear();
    set.nThrowNoEmptyNoteAt = -1;
    set.nThrowBadNumAt = 600;
    EXPECT_THROW(set.TransferNotes(&page.Builder(), 0), CLocExc_BadNumNote);
}

// Each worker fills, transfers and clears its own set at the same time.
// The page scores are built first: the settings they install are global.
TEST(LocMgrSet, SetsOfTwoWorkersRunSideBySide)
{
    BuilderPage pages[2];
    for (BuilderPage& page : pages) {
        page.AddStaff(100, 2300, 600);
        page.AddStaff(100, 2300, 1000);
        page.BuildPage(nullptr, false);
    }
    auto work = [](CPageScoreBuilder* pBuilder, int nSeed, std::vector<std::pair<int, int>>* pEmitted) {
        auto pSet = std::make_unique<RecordingSet>();
        for (int round = 0; round < 3; ++round) {
            for (int s = 0; s < 2; ++s) {
                CLocStaveData* pData = pSet->GetOrCreateStaveData(s);
                for (int k = 0; k < 20; ++k)
                    pData->InsertStemSorted(*std::make_unique<CLocStem>(SetStemAt(nSeed + 10 * k)));
                for (CLocMgr* pManager : pSet->GetManagers())
                    pManager->AddEntry(s, CRect(round, 0, 10, 10), s);
            }
            pSet->TransferToBuilder(pBuilder, 0);
            pSet->Clear();
        }
        *pEmitted = pSet->emitted;
    };
    std::vector<std::pair<int, int>> first, second;
    std::thread a(work, &pages[0].Builder(), 100, &first);
    std::thread b(work, &pages[1].Builder(), 105, &second);
    a.join();
    b.join();
    ASSERT_EQ(first.size(), 120u);
    ASSERT_EQ(second.size(), 120u);
    EXPECT_EQ(first.front(), std::make_pair(0, 290));
    EXPECT_EQ(second.front(), std::make_pair(0, 295));
}

} // namespace
} // namespace tv
