#include "Recognition/LocMgrKeySign.h"

#include "Recognition/LocMgrSet.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MeasureChunk.h"
#include "BuilderSymbolPage.h"
#include "StaffTestRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// n signs 12 pixels wide from x, each gap after them as given (the last
// gap value is the one after the last sign but one).
std::vector<CRect> KeySigns(int x, const std::vector<int>& gaps, int n)
{
    std::vector<CRect> boxes;
    for (int k = 0; k < n; ++k) {
        boxes.emplace_back(x, 100, x + 12, 140);
        x += 12 + (k < static_cast<int>(gaps.size()) ? gaps[k] : 4);
    }
    return boxes;
}

TKeySignItem KeyItem(int staff, int kind, int x, int n, int step = 16)
{
    TKeySignItem item;
    item.staff = staff;
    item.kind = kind;
    item.count = n;
    for (int k = 0; k < n; ++k)
        item.rects[k] = TBox{x + step * k, 100, 12, 40};
    return item;
}

class KeySignPass : public ::testing::Test {
protected:
    KeySignPass()
    {
        FillStraightStaff(m_staff, 50, 2000, 100, 0, 20);
        for (int s = 0; s < 2; ++s)
            set.GetOrCreateStaveData(s)->params.pStaff = &m_staff;
    }

    CLocMgrKeySign& Keys() { return set.m_keySign; }

    void AddStem(int nStaff, const CRect& stem, const CRect& box)
    {
        CLocStaveData& data = *set.GetStaveData(nStaff);
        data.stems[data.stemCount].stemRect = stem;
        data.stems[data.stemCount].box = box;
        ++data.stemCount;
    }

    CLocMgrSet set{nullptr, nullptr, nullptr};

private:
    TStaffRecord m_staff{};
};

TEST_F(KeySignPass, AStaffStartKeyKeepsItsFirstEightSignsAndTheirUnion)
{
    TShortRect boxes[9];
    for (int k = 0; k < 9; ++k)
        SetShortRect(boxes[k], 100 + 15 * k, 90 + k, 110 + 15 * k, 130 + k);
    Keys().AddStaffStartKey(3, 1, 9, boxes);
    ASSERT_EQ(Keys().GetCount(), 1);
    const TKeySignData& key = Keys().KeyAt(0);
    EXPECT_EQ(key.m_staff, 3);
    EXPECT_EQ(key.m_value, 1);
    EXPECT_EQ(key.m_bFromPageScan, 0);
    EXPECT_EQ(key.m_nAccidentals, 8);
    EXPECT_EQ(key.m_rc, CRect(100, 90, 215, 137));
}

// A page-scan reading against a record of its staff that it touches.
TEST_F(KeySignPass, APageScanReadingReplacesARecordOnlyWhenItReadsBetter)
{
    struct Case {
        const char* name;
        int existingFlat;
        int existingCount;
        std::vector<int> existingGaps;
        int existingFromScan;
        int newFlat;
        int newCount;
        bool bKept;
    };
    const std::vector<Case> cases = {
        {"the same key as the staff start", 0, 3, {}, 0, 0, 3, false},
        {"one sign more", 1, 3, {}, 1, 1, 4, true},
        {"two signs less than a record of four", 0, 4, {}, 1, 0, 2, false},
        {"fewer, the next sign close", 0, 5, {4, 4, 5}, 1, 0, 3, false},
        {"fewer, the next sign exactly twice the gap", 0, 5, {4, 4, 8}, 1, 0, 3, false},
        {"fewer, the next sign far", 0, 5, {4, 4, 9}, 1, 0, 3, true},
        {"two sharps where flats were read", 1, 3, {}, 1, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys().RemoveAll();
        const std::vector<CRect> existing = KeySigns(200, c.existingGaps, c.existingCount);
        if (c.existingFromScan == 0) {
            std::vector<TShortRect> shorts(existing.size());
            for (size_t k = 0; k < existing.size(); ++k)
                SetShortRect(shorts[k], existing[k].left, existing[k].top, existing[k].right, existing[k].bottom);
            Keys().AddStaffStartKey(0, c.existingFlat, c.existingCount, shorts.data());
        } else {
            ASSERT_TRUE(Keys().AddRecognisedKey(0, c.existingFlat, c.existingCount, existing.data()));
        }
        const std::vector<CRect> reading = KeySigns(202, {}, c.newCount);
        EXPECT_EQ(Keys().AddRecognisedKey(0, c.newFlat, c.newCount, reading.data()), c.bKept);
        ASSERT_EQ(Keys().GetCount(), 1);
        EXPECT_EQ(Keys().KeyAt(0).m_nAccidentals, c.bKept ? c.newCount : c.existingCount);
        EXPECT_EQ(Keys().KeyAt(0).m_value, c.bKept ? c.newFlat : c.existingFlat);
    }
}

TEST_F(KeySignPass, ReadingsOfOtherStavesOrPlacesLiveSideBySide)
{
    const std::vector<CRect> a = KeySigns(200, {}, 2);
    const std::vector<CRect> b = KeySigns(600, {}, 2);
    EXPECT_TRUE(Keys().AddRecognisedKey(0, 0, 2, a.data()));
    EXPECT_TRUE(Keys().AddRecognisedKey(1, 0, 2, a.data()));
    EXPECT_TRUE(Keys().AddRecognisedKey(0, 0, 2, b.data()));
    EXPECT_EQ(Keys().GetCount(), 3);
}

// The staff's lines are 20 apart: naturals join a key starting within 60
// pixels of their right edge.
TEST_F(KeySignPass, NaturalsJoinTheKeyRightOfThemOrStandAlone)
{
    const std::vector<CRect> key = KeySigns(300, {}, 3);
    ASSERT_TRUE(Keys().AddRecognisedKey(0, 0, 3, key.data()));

    // Right edge 271 + 60 reaches 331: a key at 300 takes them.
    EXPECT_TRUE(Keys().AddNaturals(KeyItem(0, keySignNaturals, 244, 2, 16)));
    ASSERT_EQ(Keys().GetCount(), 1);
    EXPECT_EQ(Keys().KeyAt(0).m_nNaturals, 2);
    EXPECT_EQ(Keys().KeyAt(0).m_rc.left, 244);
    EXPECT_EQ(Keys().EmitBoxAt(0), CRect(256 + 5, 100, key.back().right, 140));

    // Overlapping the key by more than a quarter: ignored.
    EXPECT_FALSE(Keys().AddNaturals(KeyItem(0, keySignNaturals, 300, 2, 16)));
    EXPECT_EQ(Keys().GetCount(), 1);

    // Too far left of any key, and kind 3: a record of their own.
    EXPECT_TRUE(Keys().AddNaturals(KeyItem(0, keySignNaturals + 1, 1000, 1)));
    ASSERT_EQ(Keys().GetCount(), 2);
    const TKeySignData& alone = Keys().KeyAt(1);
    EXPECT_EQ(alone.m_value, 1);
    EXPECT_EQ(alone.m_bFromPageScan, 1);
    EXPECT_EQ(alone.m_nAccidentals, 0);
    EXPECT_EQ(alone.m_nNaturals, 1);
    // A lone natural's key box never turns inside out.
    const CRect box = Keys().EmitBoxAt(1);
    EXPECT_LE(box.left, box.right);
}

// Naturals a measure start reads with no key after them change the key to
// one of no accidentals: a record of the staff's reading where they stand,
// which page-scan naturals at that place do not double and a note group
// beside it does not take for its accidentals.
TEST_F(KeySignPass, NaturalsReadAtAMeasureStartAreAKeyOfNoAccidentals)
{
    TShortRect naturals[2];
    SetShortRect(naturals[0], 700, 100, 712, 140);
    SetShortRect(naturals[1], 716, 90, 728, 130);
    Keys().AddMeasureStartKey(0, 0, 0, nullptr, 2, naturals);
    ASSERT_EQ(Keys().GetCount(), 1);
    const TKeySignData& record = Keys().KeyAt(0);
    EXPECT_EQ(record.m_value, 1);
    EXPECT_EQ(record.m_bFromPageScan, 0);
    EXPECT_EQ(record.m_nAccidentals, 0);
    EXPECT_EQ(record.m_nNaturals, 2);
    EXPECT_EQ(record.m_rc, CRect(700, 90, 728, 140));

    EXPECT_FALSE(Keys().AddNaturals(KeyItem(0, keySignNaturals, 702, 2)));
    AddStem(0, CRect(740, 60, 742, 140), CRect(725, 60, 742, 150));
    Keys().DropKeysOnStems();
    ASSERT_EQ(Keys().GetCount(), 1);

    test::BuilderSymbolPage page;
    Keys().Emit(0, &page.Builder(), 0);
    const CKeySignatureChunk* pKey = page.Measure()->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetCount(), 0);
    EXPECT_EQ(pKey->GetKind(), 32);
}

// A key change read at a measure start with the naturals that cancel the
// key before it keeps both: the naturals' strokes, taken for headless
// stems, go with the key's accidentals and never stand as barline
// strokes, and the key emits its own sharps.
TEST_F(KeySignPass, AKeyChangeReadAtAMeasureStartKeepsItsCancellingNaturals)
{
    TShortRect naturals[2];
    SetShortRect(naturals[0], 700, 90, 712, 134);
    SetShortRect(naturals[1], 716, 100, 728, 144);
    TShortRect sharps[2];
    SetShortRect(sharps[0], 740, 95, 752, 135);
    SetShortRect(sharps[1], 756, 105, 768, 145);
    Keys().AddMeasureStartKey(0, 0, 2, sharps, 2, naturals);
    ASSERT_EQ(Keys().GetCount(), 1);
    const TKeySignData& record = Keys().KeyAt(0);
    EXPECT_EQ(record.m_value, 0);
    EXPECT_EQ(record.m_bFromPageScan, 0);
    EXPECT_EQ(record.m_nAccidentals, 2);
    EXPECT_EQ(record.m_nNaturals, 2);
    EXPECT_EQ(record.m_rc, CRect(700, 90, 768, 145));

    // The natural strokes of both signs, and a stem clear of them.
    AddStem(0, CRect(800, 60, 802, 140), CRect(790, 60, 802, 150));
    AddStem(0, CRect(725, 100, 727, 144), CRect(725, 100, 727, 144));
    AddStem(0, CRect(701, 90, 703, 134), CRect(701, 90, 703, 134));
    Keys().RemoveStemsUnderKeySignatures();
    const CLocStaveData& data = *set.GetStaveData(0);
    ASSERT_EQ(data.stemCount, 1);
    EXPECT_EQ(data.stems[0].stemRect.left, 800);

    test::BuilderSymbolPage page;
    Keys().Emit(0, &page.Builder(), 0);
    const CKeySignatureChunk* pKey = page.Measure()->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetCount(), 2);
    EXPECT_EQ(pKey->GetKind(), 128);
}

TEST_F(KeySignPass, KeysEmitFlatsAsMode32AndSharpsAs128)
{
    const std::vector<CRect> sharps = KeySigns(400, {}, 3);
    Keys().AddRecognisedKey(0, 0, 3, sharps.data());
    {
        // An index out of range emits the first entry.
        test::BuilderSymbolPage page;
        Keys().Emit(5, &page.Builder(), 0);
        const CKeySignatureChunk* pKey = page.Measure()->GetKeySignature();
        ASSERT_NE(pKey, nullptr);
        EXPECT_EQ(pKey->GetCount(), 3);
        EXPECT_EQ(pKey->GetKind(), 128);
    }
    Keys().RemoveAll();
    Keys().AddNaturals(KeyItem(0, keySignNaturals, 400, 2));
    test::BuilderSymbolPage page;
    Keys().Emit(0, &page.Builder(), 0);
    const CKeySignatureChunk* pKey = page.Measure()->GetKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetCount(), 0);
    EXPECT_EQ(pKey->GetKind(), 32);
}

// The barlines the linking decided on cut the line into its measures
// before the keys go out: a key changed inside the line reaches the
// measure it stands in, and the staff's opening key stays in the first.
// Linked candidates cut nothing.
TEST_F(KeySignPass, AKeyChangeInsideALineReachesItsMeasure)
{
    test::BuilderSymbolPage page;
    // At page x 700 and 1400, measured from the staff's left edge at 300.
    set.m_barline.AddSorted(0, CRect(400, 0, 0, 0), false, 1);
    set.m_barline.AddSorted(0, CRect(1100, 0, 0, 0), false, 1);
    set.m_barline.AddSorted(0, CRect(1050, 600, 1054, 680), true, 1);
    const TShortRect start[] = {{320, 590, 332, 630}, {336, 600, 348, 640}};
    Keys().AddStaffStartKey(0, 0, 2, start);
    const std::vector<CRect> changed = KeySigns(1020, {}, 3);
    ASSERT_TRUE(Keys().AddRecognisedKey(0, 1, 3, changed.data()));
    set.m_barline.Transfer(&page.Builder(), 0);
    Keys().Transfer(&page.Builder(), 0);
    ASSERT_EQ(page.Systems().GetSystemCount(), 3);
    // Cut at the barlines' page x.
    EXPECT_EQ(page.System(0)->GetWidth(), (700 - 300) * 9144 / 300);
    EXPECT_EQ(page.System(1)->GetWidth(), (1400 - 700) * 9144 / 300);
    // The columns stay one line.
    EXPECT_TRUE(page.System(1)->IsKeptWithPrevious());
    EXPECT_TRUE(page.System(2)->IsKeptWithPrevious());
    const CKeySignatureChunk* pOpening = page.Measure(0)->GetKeySignature();
    ASSERT_NE(pOpening, nullptr);
    EXPECT_EQ(pOpening->GetCount(), 2);
    EXPECT_EQ(pOpening->GetKind(), 128);
    const CKeySignatureChunk* pChange = page.Measure(1)->GetKeySignature();
    ASSERT_NE(pChange, nullptr);
    EXPECT_NE(pChange, pOpening);
    EXPECT_EQ(pChange->GetCount(), 3);
    EXPECT_EQ(pChange->GetKind(), 32);
    EXPECT_EQ(pChange->GetMeasure(), page.Measure(1));
}

// A clef "change" read in the signs of a key changed inside the line goes
// once the page's keys are known; real changes, the staff's opening clef
// and changes beside short keys (maybe a note's accidentals) stay.
TEST_F(KeySignPass, ClefChangesReadInAKeyGo)
{
    struct Case {
        const char* name;
        int nStaff;
        CRect clef;
        int nValue;
        bool bStays;
    };
    const std::vector<Case> cases = {
        {"a change within a three-sign key", 0, CRect(1017, 80, 1056, 160), 0x81, false},
        {"a change left of the key", 0, CRect(950, 80, 990, 160), 0x82, true},
        {"a change right of the key", 0, CRect(1080, 80, 1120, 160), 0x81, true},
        {"the staff's opening clef", 0, CRect(1017, 80, 1056, 160), 1, true},
        {"a change on another staff", 1, CRect(1017, 80, 1056, 160), 0x81, true},
        {"a change within a two-sign key", 0, CRect(1500, 80, 1530, 160), 0x81, true},
    };
    const std::vector<CRect> sharps = KeySigns(1001, {}, 3);
    Keys().AddRecognisedKey(0, 0, 3, sharps.data());
    const std::vector<CRect> two = KeySigns(1500, {}, 2);
    Keys().AddRecognisedKey(0, 0, 2, two.data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set.m_clef.RemoveAll();
        set.m_clef.AddEntry(c.nStaff, c.clef, c.nValue);
        Keys().DropClefChangesOnKeys(set.m_clef);
        EXPECT_EQ(set.m_clef.GetCount(), c.bStays ? 1 : 0);
    }
}

// Of two overlapping proposals on one staff the one with more signs stays,
// with as many the one further left; lists are compared across.
TEST_F(KeySignPass, OverlappingProposalsKeepTheLongerThenTheLeftReading)
{
    struct Case {
        const char* name;
        TKeySignItem first;   // treble sharps
        TKeySignItem second;  // flats
        bool bFirstStays;
        bool bSecondStays;
    };
    const std::vector<Case> cases = {
        {"more signs win", KeyItem(0, keySignSharps, 200, 3), KeyItem(0, keySignFlats, 204, 4), false, true},
        {"more signs win either way", KeyItem(0, keySignSharps, 200, 4), KeyItem(0, keySignFlats, 204, 3), true,
         false},
        {"as many: the left one", KeyItem(0, keySignSharps, 204, 3), KeyItem(0, keySignFlats, 200, 3), false, true},
        {"as many at one x: the later list's", KeyItem(0, keySignSharps, 200, 3), KeyItem(0, keySignFlats, 200, 3),
         false, true},
        // 6 of 44 columns: 136 per mille.
        {"a small overlap", KeyItem(0, keySignSharps, 200, 3), KeyItem(0, keySignFlats, 238, 3), true, true},
        {"another staff", KeyItem(0, keySignSharps, 200, 3), KeyItem(1, keySignFlats, 200, 4), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKeySignCandidates candidates;
        *candidates.lists[keyListTrebleSharps].Item(0) = c.first;
        candidates.counts[keyListTrebleSharps] = 1;
        *candidates.lists[keyListFlats].Item(0) = c.second;
        candidates.counts[keyListFlats] = 1;
        CLocMgrKeySign::ResolveCandidateOverlaps(candidates);
        EXPECT_EQ(candidates.counts[keyListTrebleSharps], c.bFirstStays ? 1 : 0);
        EXPECT_EQ(candidates.counts[keyListFlats], c.bSecondStays ? 1 : 0);
    }
}

// Three proposals in one list, the middle one beaten by both others: the
// walk goes on with the ones that moved up.
TEST_F(KeySignPass, RemovedProposalsLetTheNextOnesMoveUp)
{
    TKeySignCandidates candidates;
    CKeySignItemArea& list = candidates.lists[keyListNaturals];
    *list.Item(0) = KeyItem(0, keySignNaturals, 200, 2);
    *list.Item(1) = KeyItem(0, keySignNaturals, 210, 4);
    *list.Item(2) = KeyItem(0, keySignNaturals, 205, 3);
    *list.Item(3) = KeyItem(0, keySignNaturals, 900, 2);
    candidates.counts[keyListNaturals] = 4;
    CLocMgrKeySign::ResolveCandidateOverlaps(candidates);
    ASSERT_EQ(candidates.counts[keyListNaturals], 2);
    EXPECT_EQ(list.Item(0)->rects[0].x, 210);
    EXPECT_EQ(list.Item(1)->rects[0].x, 900);
}

// The pass's merge over scripted proposals: sharps and flats become
// records, the naturals before the sharps join them.
TEST_F(KeySignPass, TheMergeTurnsTheSurvivingProposalsIntoRecords)
{
    TKeySignCandidates candidates;
    *candidates.lists[keyListTrebleSharps].Item(0) = KeyItem(0, keySignSharps, 300, 3);
    *candidates.lists[keyListTrebleSharps].Item(1) = KeyItem(1, keySignSharps, 300, 2);
    candidates.counts[keyListTrebleSharps] = 2;
    *candidates.lists[keyListFlats].Item(0) = KeyItem(1, keySignFlats, 304, 4);
    candidates.counts[keyListFlats] = 1;
    *candidates.lists[keyListNaturals].Item(0) = KeyItem(0, keySignNaturals, 250, 2, 12);
    candidates.counts[keyListNaturals] = 1;
    Keys().MergeCandidates(candidates);
    ASSERT_EQ(Keys().GetCount(), 2);
    const TKeySignData& sharps = Keys().KeyAt(0);
    EXPECT_EQ(sharps.m_staff, 0);
    EXPECT_EQ(sharps.m_value, 0);
    EXPECT_EQ(sharps.m_nAccidentals, 3);
    EXPECT_EQ(sharps.m_nNaturals, 2);
    EXPECT_EQ(sharps.m_bFromPageScan, 1);
    EXPECT_EQ(sharps.m_rcAccidentals[2], CRect(332, 100, 344, 140));
    const TKeySignData& flats = Keys().KeyAt(1);
    EXPECT_EQ(flats.m_staff, 1);
    EXPECT_EQ(flats.m_value, 1);
    EXPECT_EQ(flats.m_nAccidentals, 4);
}

// Writes 50 items from the index it is given, as far as the area takes
// them.
class FiftyItemRun : public KeySignatureRecognizer {
public:
    explicit FiftyItemRun(int nMark) : KeySignatureRecognizer(nullptr), m_nMark(nMark) {}

    int RunOnPage(CKeySignItemArea& items, int nFirst) override
    {
        int n = nFirst;
        for (; n < nFirst + 50; ++n) {
            TKeySignItem* pItem = items.Item(n);
            if (pItem == nullptr)
                break;
            *pItem = KeyItem(0, keySignFlats, 10 * n, 2);
            pItem->clef = m_nMark;
        }
        return n;
    }

private:
    int m_nMark;
};

TEST(KeySignPassFlats, TheFourFlatRunsShareOneAreaAndStopAtItsEnd)
{
    FiftyItemRun a(1), b(2), c(3), d(5);
    KeySignatureRecognizer* const runs[] = {&a, &b, &c, &d};
    CKeySignItemArea items;
    EXPECT_EQ(RunJoinedKeySignRecognizers(runs, 4, items), KEY_SIGN_MAX_ITEMS);
    EXPECT_EQ(items.Item(49)->clef, 1);
    EXPECT_EQ(items.Item(50)->clef, 2);
    EXPECT_EQ(items.Item(127)->clef, 3);
    EXPECT_EQ(items.Item(128), nullptr);
}

TEST_F(KeySignPass, StemsThroughAKeysSignsGo)
{
    const std::vector<CRect> key = KeySigns(300, {}, 2);
    Keys().AddRecognisedKey(0, 0, 2, key.data());
    Keys().AddNaturals(KeyItem(0, keySignNaturals, 270, 1));
    // Right to left: past the key, through the second sign, between the
    // natural and the key, through the natural.
    AddStem(0, CRect(400, 60, 402, 140), CRect(390, 60, 402, 150));
    AddStem(0, CRect(320, 60, 322, 140), CRect(310, 60, 322, 150));
    AddStem(0, CRect(290, 60, 292, 140), CRect(285, 60, 292, 150));
    AddStem(0, CRect(275, 60, 277, 140), CRect(265, 60, 277, 150));
    Keys().RemoveStemsUnderKeySignatures();
    const CLocStaveData& data = *set.GetStaveData(0);
    ASSERT_EQ(data.stemCount, 2);
    EXPECT_EQ(data.stems[0].stemRect.left, 400);
    EXPECT_EQ(data.stems[1].stemRect.left, 290);
}

// A note group's box, widened by the 20-pixel spacing on the key's right,
// touches the keys of one and two signs; the page-scan ones go.
TEST_F(KeySignPass, ShortPageScanKeysOnANoteGroupAreItsAccidentals)
{
    TShortRect startBoxes[2];
    SetShortRect(startBoxes[0], 300, 100, 312, 140);
    SetShortRect(startBoxes[1], 316, 100, 328, 140);
    Keys().AddStaffStartKey(0, 0, 2, startBoxes);
    const std::vector<CRect> two = KeySigns(600, {}, 2);
    Keys().AddRecognisedKey(0, 0, 2, two.data());
    const std::vector<CRect> three = KeySigns(900, {}, 3);
    Keys().AddRecognisedKey(0, 1, 3, three.data());
    const std::vector<CRect> far = KeySigns(1300, {}, 1);
    Keys().AddRecognisedKey(1, 1, 1, far.data());
    AddStem(0, CRect(360, 60, 362, 140), CRect(345, 60, 362, 150));
    AddStem(0, CRect(660, 60, 662, 140), CRect(645, 60, 662, 150));
    AddStem(0, CRect(960, 60, 962, 140), CRect(945, 60, 962, 150));
    // A group on staff 1 clear of the single sign's widened box.
    AddStem(1, CRect(1340, 60, 1342, 140), CRect(1335, 60, 1342, 150));
    Keys().DropKeysOnStems();
    ASSERT_EQ(Keys().GetCount(), 3);
    EXPECT_EQ(Keys().KeyAt(0).m_bFromPageScan, 0);
    EXPECT_EQ(Keys().KeyAt(1).m_nAccidentals, 3);
    EXPECT_EQ(Keys().KeyAt(2).m_staff, 1);
}

} // namespace
} // namespace tv
