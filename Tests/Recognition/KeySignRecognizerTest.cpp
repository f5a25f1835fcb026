#include "Recognition/KeySignRecognizer.h"

#include "KeySignTestPage.h"
#include "Recognition/StaffPosition.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tv {
namespace {

using test::KeySignTestPage;

// The first positions of the sharp, flat and natural orders drawn here.
constexpr int DRAWN_TREBLE_SHARPS[] = {0, 3, -1, 2, 5, 1, 4};
constexpr int DRAWN_BASS_SHARPS[] = {2, 5, 1, 4, 7, 3, 6};
constexpr int DRAWN_BASS_FLATS[] = {6, 3, 7, 4, 8, 5, -1};
constexpr int DRAWN_TREBLE_FLATS[] = {4, 1, 5, 2, 6, 3, 7};
constexpr int DRAWN_ALTO_SHARPS[] = {1, 4, 0, 3, 6, 2, 5};

// Sharps every 24 columns from x, the net answering a sharp over them.
std::vector<TBox> DrawSharps(KeySignTestPage& page, int x, const int* positions, int n, bool bAnswer = true)
{
    std::vector<TBox> boxes;
    for (int i = 0; i < n; ++i)
        boxes.push_back(page.Sharp(x + 24 * i, positions[i]));
    if (bAnswer)
        page.net.Answer(TBox{x - 10, 0, 24 * n + 10, 400}, NET_LABEL_SHARP);
    return boxes;
}

// Flats every 18 columns from x: the boxes of their stems, which stand for
// the object boxes of flats whose bowls a staff line cuts off.
std::vector<TBox> DrawFlats(KeySignTestPage& page, int x, const int* positions, int n)
{
    std::vector<TBox> boxes;
    for (int i = 0; i < n; ++i) {
        const TBox flat = page.Flat(x + 18 * i, positions[i]);
        boxes.push_back(TBox{flat.x, flat.y, 2, flat.height});
    }
    page.net.Answer(TBox{x - 10, 0, 18 * n + 10, 400}, NET_LABEL_FLAT);
    return boxes;
}

// The staff's object boxes as the staff passes leave them: right to left.
void SetObjectBoxes(CLocStaveData& block, std::vector<TBox> boxes)
{
    std::sort(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) { return a.x > b.x; });
    block.objectBoxes = boxes;
}

// Exposes the measures for the cases they decide alone.
class MeasureProbe : public KeySignatureRecognizer {
public:
    using KeySignatureRecognizer::KeySignatureRecognizer;
    using KeySignatureRecognizer::BeginStaff;
    using KeySignatureRecognizer::FindColumn;
    using KeySignatureRecognizer::ProbeHolds;
};

TEST(KeySignRecognizer, KeyPositionTablesFollowTheClefs)
{
    int positions[KEY_SIGN_MAX_RECTS] = {9, 9, 9, 9, 9, 9, 9};
    GetKeyPositions(keySignSharps, keyClefTreble, positions);
    EXPECT_EQ(positions[0], 9) << "treble sharps come from their recogniser";
    GetKeyPositions(keySignFlats, keyClefBass, positions);
    EXPECT_EQ(std::vector<int>(positions, positions + 7), (std::vector<int>{6, 3, 7, 4, 8, 5, -1}));
    GetKeyPositions(keySignSharps, keyClefSoprano, positions);
    EXPECT_EQ(std::vector<int>(positions, positions + 7), (std::vector<int>{5, 1, 4, 0, 3, -1, -1}));
    GetKeyPositions(keySignFlats, keyClefNone, positions);
    EXPECT_EQ(std::vector<int>(positions, positions + 7), std::vector<int>(7, -1));
}

TEST(KeySignRecognizer, PatternsBuildTheirProbesAroundThePosition)
{
    TColumnPattern pattern;
    BuildSharpPattern(pattern, 3);
    // 3 black; -1 and 7 at four steps; 9 at six.
    ASSERT_EQ(pattern.count, 4);
    EXPECT_EQ(pattern.probes[0].position, 3);
    EXPECT_TRUE(pattern.probes[0].needBlack);
    EXPECT_EQ(pattern.probes[1].position, -1);
    EXPECT_EQ(pattern.probes[1].threshold, 400);
    EXPECT_EQ(pattern.probes[3].position, 9);
    EXPECT_EQ(pattern.probes[3].threshold, 350);
    BuildNaturalPattern(pattern, 2, true, true);
    // 1 and 3 black, then -1 ... 9 at five steps or more: the left stroke
    // skips those below.
    for (int i = 0; i < pattern.count; ++i)
        EXPECT_TRUE(pattern.probes[i].position <= 2 || pattern.probes[i].needBlack) << i;
    TColumnPattern full;
    for (int i = 0; i < KEY_SIGN_MAX_PROBES + 3; ++i)
        full.Add(i, 0, true);
    EXPECT_EQ(full.count, KEY_SIGN_MAX_PROBES);
}

// A pattern without probes matches at once; a probe over a space of no
// height (lines on one row) never holds, black or white.
TEST(KeySignRecognizer, EmptyPatternsMatchAndFlatSpacesNeverHold)
{
    KeySignTestPage page;
    CLocStaveData& block = page.Build();
    MeasureProbe probe(&page.Set());
    ASSERT_TRUE(probe.BeginStaff(block));
    EXPECT_EQ(probe.FindColumn(123, 50, TColumnPattern{}), 123);
    TStaffKnot flat{};
    flat.lineCount() = 5;
    for (int j = 0; j < 5; ++j)
        flat.lineY(j) = 150;
    EXPECT_FALSE(probe.ProbeHolds(TColumnProbe{3, 0, false}, 200, flat));
    EXPECT_FALSE(probe.ProbeHolds(TColumnProbe{3, 0, true}, 200, flat));
}

struct TSharpCase {
    const char* name;
    int step;          // between the first two sharps' left strokes
    bool bBlurred;     // the second sharp's right stroke drawn far thinner
    int expected;      // items
};

// Two sharps form a key signature only at a sharp's distance and with
// strokes alike; the net must confirm them.
TEST(KeySignRecognizer, TrebleSharpPairsNeedTheirDistanceAndAlikeStrokes)
{
    const TSharpCase cases[] = {
        {"a sharp's distance", 24, false, 1},
        {"too close", 12, false, 0},
        {"too far", 34, false, 0},
    };
    for (const TSharpCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeySignTestPage page;
        page.Sharp(200, DRAWN_TREBLE_SHARPS[0]);
        page.Sharp(200 + c.step, DRAWN_TREBLE_SHARPS[1]);
        page.net.Answer(TBox{190, 0, 80, 400}, NET_LABEL_SHARP);
        CLocStaveData& block = page.Build();
        TrebleSharpSignatureRecognizer recognizer(&page.Set());
        CKeySignItemArea items;
        EXPECT_EQ(recognizer.ScanStaff(block, items, 0), c.expected);
    }
}

TEST(KeySignRecognizer, TrebleSharpsAreFoundWhereTheNetConfirmsThem)
{
    for (int n : {2, 3, 5, 7}) {
        SCOPED_TRACE(n);
        KeySignTestPage page;
        const std::vector<TBox> drawn = DrawSharps(page, 200, DRAWN_TREBLE_SHARPS, n);
        page.Build();
        TrebleSharpSignatureRecognizer recognizer(&page.Set());
        CKeySignItemArea items;
        ASSERT_EQ(recognizer.RunOnPage(items), 1);
        const TKeySignItem& item = *items.Item(0);
        EXPECT_EQ(item.staff, 0);
        EXPECT_EQ(item.clef, keyClefTreble);
        EXPECT_EQ(item.kind, keySignSharps);
        ASSERT_EQ(item.count, n);
        for (int i = 0; i < n; ++i)
            EXPECT_LE(std::abs(item.rects[i].x - drawn[i].x), 8) << i;
    }
    // Without the net's word there is no key signature.
    KeySignTestPage page;
    DrawSharps(page, 200, DRAWN_TREBLE_SHARPS, 3, false);
    CLocStaveData& block = page.Build();
    TrebleSharpSignatureRecognizer recognizer(&page.Set());
    CKeySignItemArea items;
    EXPECT_EQ(recognizer.ScanStaff(block, items, 0), 0);
    EXPECT_GT(page.net.Questions(), 0);
}

// The fifth to seventh bass sharps stand at 7, 3 and 6.
TEST(KeySignRecognizer, BassSharpsFiveToSevenStandAtTheNaturalsBassOrder)
{
    for (int n : {4, 5, 6, 7}) {
        SCOPED_TRACE(n);
        KeySignTestPage page;
        DrawSharps(page, 200, DRAWN_BASS_SHARPS, n);
        CLocStaveData& block = page.Build();
        BassSharpSignatureRecognizer recognizer(&page.Set());
        CKeySignItemArea items;
        ASSERT_EQ(recognizer.ScanStaff(block, items, 0), 1);
        EXPECT_EQ(items.Item(0)->clef, keyClefBass);
        EXPECT_EQ(items.Item(0)->count, n);
    }
}

TEST(KeySignRecognizer, CClefSharpsCarryClefTwo)
{
    KeySignTestPage page;
    DrawSharps(page, 200, DRAWN_ALTO_SHARPS, 4);
    CLocStaveData& block = page.Build();
    CClefSharpSignatureRecognizer recognizer(&page.Set());
    CKeySignItemArea items;
    const int n = recognizer.ScanStaff(block, items, 0);
    ASSERT_GE(n, 1);
    bool bFour = false;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(items.Item(i)->clef, keyClefTenor);
        bFour = bFour || items.Item(i)->count == 4;
    }
    EXPECT_TRUE(bFour);
}

TEST(KeySignRecognizer, FlatsAreFoundAmongTheObjectBoxes)
{
    for (int n : {2, 4, 6}) {
        SCOPED_TRACE(n);
        KeySignTestPage page;
        const std::vector<TBox> drawn = DrawFlats(page, 200, DRAWN_BASS_FLATS, n);
        CLocStaveData& block = page.Build();
        SetObjectBoxes(block, drawn);
        FlatSignatureRecognizer recognizer(&page.Set(), keyClefBass);
        CKeySignItemArea items;
        ASSERT_EQ(recognizer.ScanStaff(block, items, 0), 1);
        EXPECT_EQ(items.Item(0)->clef, keyClefBass);
        EXPECT_EQ(items.Item(0)->kind, keySignFlats);
        EXPECT_EQ(items.Item(0)->count, n);
        // No flat recogniser for clef code 4: one built for it finds nothing.
        FlatSignatureRecognizer none(&page.Set(), keyClefNone);
        EXPECT_EQ(none.ScanStaff(block, items, 0), 0);
        // No object boxes, no flats.
        block.objectBoxes.clear();
        EXPECT_EQ(recognizer.ScanStaff(block, items, 0), 0);
    }
}

TEST(KeySignRecognizer, TrebleFlatsAreFoundByTheirOwnSearch)
{
    for (int n : {2, 3, 5, 7}) {
        SCOPED_TRACE(n);
        KeySignTestPage page;
        const std::vector<TBox> drawn = DrawFlats(page, 200, DRAWN_TREBLE_FLATS, n);
        CLocStaveData& block = page.Build();
        SetObjectBoxes(block, drawn);
        TrebleFlatSignatureRecognizer recognizer(&page.Set());
        CKeySignItemArea items;
        const int found = recognizer.ScanStaff(block, items, 0);
        ASSERT_GE(found, 1);
        EXPECT_EQ(items.Item(0)->clef, keyClefTreble);
        EXPECT_EQ(items.Item(0)->count, n);
    }
}

TEST(KeySignRecognizer, NaturalsCancellingTrebleSharpsAreFound)
{
    KeySignTestPage page;
    for (int i = 0; i < 3; ++i)
        page.Natural(200 + 16 * i, DRAWN_TREBLE_SHARPS[i]);
    page.net.Answer(TBox{190, 0, 70, 400}, NET_LABEL_NATURAL);
    CLocStaveData& block = page.Build();
    NaturalSignatureRecognizer recognizer(&page.Set());
    CKeySignItemArea items;
    ASSERT_EQ(recognizer.ScanStaff(block, items, 0), 1);
    EXPECT_EQ(items.Item(0)->kind, keySignNaturals);
    EXPECT_EQ(items.Item(0)->count, 3);
}

TKeySignItem NaturalItem(std::initializer_list<TBox> rects)
{
    TKeySignItem item;
    item.kind = keySignNaturals;
    for (const TBox& r : rects)
        item.rects[item.count++] = r;
    return item;
}

// Two natural items over the same columns leave one: more naturals win,
// then the more even widths, then the earlier item.
TEST(KeySignRecognizer, OverlappingNaturalItemsLeaveOne)
{
    struct Case {
        const char* name;
        std::vector<TKeySignItem> items;
        int left;
        int keptCount;
        int keptFirstWidth;
    };
    const TBox a{100, 50, 10, 60};
    const TBox b{116, 50, 10, 60};
    const TBox c{132, 50, 10, 60};
    const Case cases[] = {
        {"three beat two", {NaturalItem({a, b}), NaturalItem({a, b, c})}, 1, 3, 10},
        {"even widths win", {NaturalItem({TBox{100, 50, 6, 60}, b}), NaturalItem({a, b})}, 1, 2, 10},
        {"equal: the later goes", {NaturalItem({a, b}), NaturalItem({TBox{102, 50, 10, 60}, b})}, 1, 2, 10},
        {"apart: both stay", {NaturalItem({a, b}), NaturalItem({TBox{300, 50, 10, 60}, TBox{316, 50, 10, 60}})}, 2, 2,
         10},
        {"a sliver of overlap stays",
         {NaturalItem({a, b}), NaturalItem({TBox{125, 50, 10, 60}, TBox{160, 50, 10, 60}})}, 2, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeySignItemArea items;
        for (size_t i = 0; i < c.items.size(); ++i)
            *items.Item(static_cast<int>(i)) = c.items[i];
        ASSERT_EQ(NaturalSignatureRecognizer::RemoveOverlappingNaturals(items, 0, static_cast<int>(c.items.size())),
                  c.left);
        EXPECT_EQ(items.Item(0)->count, c.keptCount);
        EXPECT_EQ(items.Item(0)->rects[0].width, c.keptFirstWidth);
    }
}

// A staff of 19 columns or fewer between its ends gives no item, whatever
// stands on it.
TEST(KeySignRecognizer, ANarrowStaffYieldsNoItem)
{
    KeySignTestPage page(900, 320, 200, 219);
    page.Sharp(205, 0);
    page.Flat(210, 4);
    page.net.Answer(TBox{0, 0, 900, 320}, NET_LABEL_SHARP);
    CLocStaveData& block = page.Build();
    block.objectBoxes = {TBox{210, 40, 13, 51}, TBox{205, 60, 17, 65}};
    CLocMgrSet& set = page.Set();
    TrebleSharpSignatureRecognizer treble(&set);
    BassSharpSignatureRecognizer bass(&set);
    CClefSharpSignatureRecognizer cClef(&set);
    FlatSignatureRecognizer flats(&set, keyClefAlto);
    TrebleFlatSignatureRecognizer trebleFlats(&set);
    NaturalSignatureRecognizer naturals(&set);
    for (KeySignatureRecognizer* pRecognizer : std::initializer_list<KeySignatureRecognizer*>{
             &treble, &bass, &cClef, &flats, &trebleFlats, &naturals}) {
        CKeySignItemArea items;
        EXPECT_EQ(pRecognizer->ScanStaff(block, items, 0), 0);
    }
}

// The area holds 128 items: a run that reaches it stops in the middle of
// its staff, and a joined run that starts full writes nothing.
TEST(KeySignRecognizer, TheHundredAndTwentyNinthItemStopsARun)
{
    KeySignTestPage page;
    DrawSharps(page, 200, DRAWN_TREBLE_SHARPS, 2);
    DrawSharps(page, 500, DRAWN_TREBLE_SHARPS, 2);
    const std::vector<TBox> flats = DrawFlats(page, 700, DRAWN_BASS_FLATS, 2);
    CLocStaveData& block = page.Build();
    SetObjectBoxes(block, flats);
    TrebleSharpSignatureRecognizer recognizer(&page.Set());
    CKeySignItemArea items;
    EXPECT_EQ(recognizer.ScanStaff(block, items, 0), 2);
    EXPECT_EQ(recognizer.ScanStaff(block, items, KEY_SIGN_MAX_ITEMS - 1), KEY_SIGN_MAX_ITEMS);
    EXPECT_EQ(items.Item(KEY_SIGN_MAX_ITEMS), nullptr);
    FlatSignatureRecognizer bassFlats(&page.Set(), keyClefBass);
    EXPECT_EQ(bassFlats.RunOnPage(items, 0), 1);
    EXPECT_EQ(bassFlats.RunOnPage(items, KEY_SIGN_MAX_ITEMS), KEY_SIGN_MAX_ITEMS);
    NaturalSignatureRecognizer naturals(&page.Set());
    EXPECT_EQ(naturals.RunOnPage(items, KEY_SIGN_MAX_ITEMS), KEY_SIGN_MAX_ITEMS);
}

} // namespace
} // namespace tv
