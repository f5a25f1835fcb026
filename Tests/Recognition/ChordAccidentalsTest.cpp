// Accidentals before note heads on a drawn staff: each kind beside heads
// on lines and in spaces, left and right of the stem; chords with two
// accidentals and two heads claiming one sign; the box and profile helpers
// the search measures with; the head record's accidental and dot fields.

#include "HandNoteGroup.h"
#include "Recognition/ChordAccidentals.h"
#include "Recognition/LocMgrSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using test::HandNoteGroup;
using test::StaffPage;

// The staff of HandNoteGroup: top line at row 300, spacing 20, stem at
// x 600. A head left of the stem starts at x 578, one right of it at 602;
// a sign is drawn with its right edge 6 pixels before where the search
// starts.
constexpr int ACC_LEFT_HEAD_X = 578;
constexpr int ACC_STEM_X = 600;

int AccRowOf(int pitch)
{
    return 300 + 10 * (136 - pitch);
}

// Engraved shapes for a line spacing of 20, around (cx, cy).
void DrawSharpSign(StaffPage& p, int cx, int cy)
{
    p.Stem(cx - 6, cy - 26, cy + 30, 2);
    p.Stem(cx + 4, cy - 30, cy + 26, 2);
    p.Beam(cx - 10, cy - 6, cx + 10, cy - 12, 5);
    p.Beam(cx - 10, cy + 10, cx + 10, cy + 4, 5);
}

void DrawNaturalSign(StaffPage& p, int cx, int cy)
{
    p.Stem(cx - 8, cy - 30, cy + 12, 2);
    p.Stem(cx + 6, cy - 12, cy + 30, 2);
    p.Beam(cx - 8, cy - 8, cx + 8, cy - 12, 5);
    p.Beam(cx - 8, cy + 8, cx + 8, cy + 4, 5);
}

// A natural as narrow as an engraved one: 13 pixels, 0.65 of a spacing.
void DrawEngravedNaturalSign(StaffPage& p, int cx, int cy)
{
    p.Stem(cx - 6, cy - 30, cy + 12, 3);
    p.Stem(cx + 4, cy - 12, cy + 30, 3);
    p.Beam(cx - 6, cy - 8, cx + 7, cy - 12, 5);
    p.Beam(cx - 6, cy + 8, cx + 7, cy + 4, 5);
}

void DrawFlatSign(StaffPage& p, int cx, int cy)
{
    p.Stem(cx - 8, cy - 40, cy + 10, 2);
    p.Oval(cx, cy + 2, 8, 8, false);
}

void DrawDoubleSharpSign(StaffPage& p, int cx, int cy)
{
    for (int t = 0; t < 15; ++t) {
        p.Line(cx - 9 + t, cx - 5 + t, cy - 9 + t);
        p.Line(cx + 5 - t, cx + 9 - t, cy - 9 + t);
    }
    for (int dx : {-9, 5})
        for (int dy : {-9, 5})
            p.Fill(CRect(cx + dx, cy + dy, cx + dx + 5, cy + dy + 5));
}

enum TAccKind { accSharp, accNatural, accEngravedNatural, accFlat, accDoubleFlat, accDoubleSharp };

// The sign with its right edge at x.
void DrawSignEndingAt(StaffPage& p, TAccKind kind, int x, int cy)
{
    switch (kind) {
    case accSharp:
        DrawSharpSign(p, x - 10, cy);
        break;
    case accNatural:
        DrawNaturalSign(p, x - 8, cy);
        break;
    case accEngravedNatural:
        DrawEngravedNaturalSign(p, x - 7, cy);
        break;
    case accFlat:
        DrawFlatSign(p, x - 8, cy);
        break;
    case accDoubleFlat:
        // Two flats, the left one's bowl two pixels from the right one's stem.
        DrawFlatSign(p, x - 8, cy);
        DrawFlatSign(p, x - 27, cy);
        break;
    case accDoubleSharp:
        DrawDoubleSharpSign(p, x - 9, cy);
        break;
    }
}

int CodeOf(TAccKind kind)
{
    static const int codes[] = {ACCIDENTAL_SHARP, ACCIDENTAL_NATURAL,     ACCIDENTAL_NATURAL,
                                ACCIDENTAL_FLAT,  ACCIDENTAL_DOUBLE_FLAT, ACCIDENTAL_DOUBLE_SHARP};
    return codes[kind];
}

struct AccHead {
    int pitch;
    bool bLeft;
};

struct AccSign {
    TAccKind kind;
    int pitch;
    int right;   // the sign's right edge
};

// A hand-made group with the signs drawn; its accidentals searched.
struct AccGroup {
    AccGroup(const std::vector<AccHead>& heads, const std::vector<AccSign>& signs)
        : group(200, 500, [&](StaffPage& p) {
              for (const AccSign& sign : signs)
                  DrawSignEndingAt(p, sign.kind, sign.right, AccRowOf(sign.pitch));
          })
    {
        for (const AccHead& head : heads)
            group.Add(head.pitch, head.bLeft);
    }
    // The heads' codes from the top down, -1 for none.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (int i = 0; i < group.stem->noteCount; ++i)
            codes.push_back(group.stem->order[i]->accidental);
        return codes;
    }
    CLocNote& Head(int k) { return *group.stem->order[k]; }

    HandNoteGroup group;
};

TEST(ChordAccidentals, EachKindBeforeHeadsOnLinesAndInSpacesOnBothSidesOfTheStem)
{
    const char* names[] = {"sharp", "natural", "engraved natural", "flat", "double flat", "double sharp"};
    for (TAccKind kind : {accSharp, accNatural, accEngravedNatural, accFlat, accDoubleFlat, accDoubleSharp}) {
        for (int pitch : {132, 133, 130, 135}) {
            for (bool bLeft : {true, false}) {
                SCOPED_TRACE(testing::Message() << names[kind] << " at pitch " << pitch
                                                << (bLeft ? ", stem up" : ", stem down"));
                const int x0 = bLeft ? ACC_LEFT_HEAD_X : ACC_STEM_X;
                AccGroup g({{pitch, bLeft}}, {{kind, pitch, x0 - 6}});
                EXPECT_EQ(g.group.stem->FindAccidentals(0), 1);
                EXPECT_EQ(g.Codes(), std::vector<int>{CodeOf(kind)});
                const CRect& box = g.Head(0).accBox;
                // The sign's box lies left of where the search starts and
                // holds the head's row; the group's boxes grow by it.
                EXPECT_LT(box.right, x0);
                EXPECT_GE(box.right, x0 - 12);
                EXPECT_LE(box.top, AccRowOf(pitch));
                EXPECT_GE(box.bottom, AccRowOf(pitch));
                EXPECT_LE(g.group.stem->headsAccBox.left, box.left);
                EXPECT_LE(g.group.stem->box.left, box.left);
                EXPECT_EQ(g.Head(0).accValue, 0);
            }
        }
    }
}

TEST(ChordAccidentals, HeadsWithoutSignsGetNone)
{
    AccGroup g({{133, true}, {129, true}}, {});
    EXPECT_EQ(g.group.stem->FindAccidentals(0), 0);
    EXPECT_EQ(g.Codes(), (std::vector<int>{-1, -1}));
    // A sign beside one head of a chord is that head's alone.
    AccGroup one({{135, true}, {129, true}}, {{accFlat, 129, ACC_LEFT_HEAD_X - 6}});
    EXPECT_EQ(one.group.stem->FindAccidentals(1), 1);
    EXPECT_EQ(one.Codes(), (std::vector<int>{-1, ACCIDENTAL_FLAT}));
    EXPECT_EQ(one.Head(1).accValue, 1);
}

TEST(ChordAccidentals, AChordWithTwoAccidentals)
{
    // The flat stands left of the sharp, beyond where its head's search
    // starts: the neighbour's sign moves that start.
    AccGroup g({{135, true}, {131, true}},
               {{accSharp, 135, ACC_LEFT_HEAD_X - 6}, {accFlat, 131, ACC_LEFT_HEAD_X - 30}});
    EXPECT_EQ(g.group.stem->FindAccidentals(0), 2);
    EXPECT_EQ(g.Codes(), (std::vector<int>{ACCIDENTAL_SHARP, ACCIDENTAL_FLAT}));
}

TEST(ChordAccidentals, TwoHeadsClaimingOneSharpLeaveItToOne)
{
    // A second: one head each side of the stem, one sharp before them.
    AccGroup lone({{134, false}, {133, true}}, {{accSharp, 133, ACC_LEFT_HEAD_X - 6}});
    lone.group.stem->FindAccidentals(0);
    const std::vector<int> codes = lone.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), ACCIDENTAL_SHARP), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), -1), 1);

    // With a second sharp further left the weaker claim finds it.
    AccGroup two({{134, false}, {133, true}},
                 {{accSharp, 133, ACC_LEFT_HEAD_X - 6}, {accSharp, 134, ACC_LEFT_HEAD_X - 30}});
    EXPECT_EQ(two.group.stem->FindAccidentals(0), 2);
    EXPECT_EQ(two.Codes(), (std::vector<int>{ACCIDENTAL_SHARP, ACCIDENTAL_SHARP}));
    TShortRect a, b;
    const CRect& ra = two.Head(0).accBox;
    const CRect& rb = two.Head(1).accBox;
    SetShortRect(a, ra.left, ra.top, ra.right, ra.bottom);
    SetShortRect(b, rb.left, rb.top, rb.right, rb.bottom);
    EXPECT_LT(BoxOverlapPermille(a, b), 501);
    EXPECT_LT(ra.right, rb.left + 4);
}

TEST(ChordAccidentals, TheNaturalShapeTellsANaturalFromASharp)
{
    HandNoteGroup g(200, 500, [](StaffPage& p) {
        DrawNaturalSign(p, 300, AccRowOf(133));
        DrawSharpSign(p, 400, AccRowOf(133));
    });
    CLocMgrSet& set = g.page.Set();
    CChordAccidentalFinder finder(*set.GetRunImage(), *g.Params().pStaff, g.Params());
    const int y = AccRowOf(133);
    TShortRect natural, sharp;
    SetShortRect(natural, 290, y - 32, 308, y + 32);
    SetShortRect(sharp, 388, y - 32, 412, y + 32);
    EXPECT_GT(finder.ScoreNaturalShape(natural, y), 500);
    EXPECT_EQ(finder.ScoreNaturalShape(sharp, y), 0);
    // Nothing drawn: nothing found by any detector.
    TShortRect head, out;
    SetShortRect(head, 800, y - 9, 822, y + 9);
    int code = 0;
    EXPECT_EQ(finder.FindSharpOrNatural(head, y, out, code), 0);
    EXPECT_EQ(finder.FindFlat(head, y, out), 0);
    EXPECT_EQ(finder.FindDoubleSharp(head, y, out), 0);
}

TEST(ChordAccidentals, BoxOverlapAndPeaksFromTheEnd)
{
    TShortRect a, b, c, empty{};
    SetShortRect(a, 0, 0, 10, 10);
    SetShortRect(b, 5, 0, 15, 10);
    SetShortRect(c, 20, 20, 30, 30);
    EXPECT_EQ(BoxOverlapPermille(a, b), 500);
    EXPECT_EQ(BoxOverlapPermille(a, a), 1000);
    EXPECT_EQ(BoxOverlapPermille(a, c), 0);
    EXPECT_EQ(BoxOverlapPermille(empty, a), 0);

    struct Case {
        std::vector<int16_t> values;
        int start, key, tolerance, expected;
    };
    const std::vector<Case> cases = {
        {{1, 9, 2, 9, 1}, 4, 9, 0, 3},   // the first equal value from the end
        {{1, 8, 7, 2, 1}, 4, 9, 2, 1},   // the rise's far end, once it falls again
        {{8, 8, 2, 1}, 3, 9, 2, 0},   // a rise reaching index 0
        {{1, 2, 3}, 2, 9, 2, -1},   // none
        {{9, 1, 9, 1}, 1, 9, 0, 0},   // from an inner start
    };
    for (const Case& k : cases)
        EXPECT_EQ(FindProfilePeakFromEnd(k.values.data(), k.start, k.key, k.tolerance), k.expected);
}

TEST(ChordAccidentals, TheHeadRecordsAccidentalAndDotFields)
{
    CLocNote note(nullptr, CRect(10, 20, 32, 38), 133, 128, -1);
    EXPECT_EQ(note.pitch, 133);
    EXPECT_EQ(note.accidental, 128);
    EXPECT_EQ(note.staffOffset, -1);
    EXPECT_EQ(note.valid, 0);
    note.density = 700;
    note.SetHead(131, CRect(1, 2, 3, 4));
    EXPECT_EQ(note.valid, 1);
    EXPECT_EQ(note.pitch, 131);
    EXPECT_EQ(note.accidental, -1);
    EXPECT_EQ(note.staffOffset, 0);
    EXPECT_EQ(note.density, 700);

    note.SetAccidental(32, CRect(0, 0, 8, 20), 1);
    CLocNote other;
    other.CopyAccidental(note);
    EXPECT_EQ(other.accidental, 32);
    EXPECT_EQ(other.accBox, CRect(0, 0, 8, 20));
    note.ClearAccidental();
    EXPECT_EQ(note.accidental, -1);
    EXPECT_TRUE(note.accBox.IsRectEmpty());
    EXPECT_EQ(note.accValue, 0);
    // A head without one leaves the other's as it is.
    other.CopyAccidental(note);
    EXPECT_EQ(other.accidental, 32);

    note.SetDots(2, CRect(40, 20, 50, 26));
    EXPECT_EQ(note.dots, 2);
    EXPECT_EQ(note.dotsBox, CRect(40, 20, 50, 26));
}

} // namespace
} // namespace tv
