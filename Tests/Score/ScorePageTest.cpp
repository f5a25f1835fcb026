/*
 * Pins down the page record: its defaults and equality, its byte layout in the current,
 * version-gated and pixel-based forms, and the arithmetic that sizes, centres, scales and
 * describes a page. The layout tests build their bytes by hand with Concat, Int32, Word, Byte and
 * String, so a mistake made alike in Write and Read still shows. DistinctPage feeds the tests that
 * must notice a lost, swapped or wrongly reset field. Lengths are integers at 9144 to the inch,
 * which is 360 to the millimetre: 8.5 in is 77724 and 210 mm is 75600.
 */
#include "Score/ScorePage.h"

#include "ScorePageTestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace page_test;

// A record whose every field differs from the defaults and from each other.
tagScorePage DistinctPage()
{
    tagScorePage page;
    page.width = 80001;
    page.height = 90002;
    page.topMargin = 1003;
    page.bottomMargin = 2004;
    page.leftMargin = 3005;
    page.rightMargin = 4006;
    // Mixed signs show up a reader that loses the sign of an adjustment.
    page.topAdjust = -7;
    page.bottomAdjust = 8;
    page.leftAdjust = -9;
    page.rightAdjust = 10;
    page.paperKind = PAPER_CUSTOM;
    page.orientation = ORIENTATION_LANDSCAPE;
    // The last character takes two bytes in UTF-8, so a length counted in characters would not
    // match the bytes written.
    page.name = "Seite \xc3\xbc";
    page.pageRole = PAGE_ROLE_LEFT;
    return page;
}

// Equality leaves pageRole out, so a record read back with the wrong role would pass the first
// check alone; the role therefore gets its own.
void ExpectSameRecord(const tagScorePage& actual, const tagScorePage& expected)
{
    EXPECT_TRUE(actual == expected);
    EXPECT_EQ(actual.pageRole, expected.pageRole);
}

TEST(ScorePage, NewRecordIsLetterWithHalfInchMarginsAndNothingSet)
{
    // The expected values are literals, not named constants, because kind, orientation and role go
    // into the stream as numbers: renumbering a constant has to fail here. The size is 8.5 x 11 in
    // and each margin 4572 = 9144 / 2.
    const tagScorePage page;
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.height, 100584);
    for (int nMargin : {page.topMargin, page.bottomMargin, page.leftMargin, page.rightMargin})
        EXPECT_EQ(nMargin, 4572);
    for (int nAdjust : {page.topAdjust, page.bottomAdjust, page.leftAdjust, page.rightAdjust})
        EXPECT_EQ(nAdjust, 0);
    EXPECT_EQ(page.paperKind, 4);
    EXPECT_EQ(page.orientation, 2);
    EXPECT_TRUE(page.name.empty());
    EXPECT_EQ(page.pageRole, 5);
}

TEST(ScorePage, EqualityIgnoresOnlyThePageRole)
{
    const tagScorePage base = DistinctPage();
    tagScorePage other = base;
    other.pageRole = PAGE_ROLE_HEADER;
    EXPECT_TRUE(other == base);

    using Change = void (*)(tagScorePage&);
    // One change for each field that takes part in equality. A field added to the record needs an
    // entry here, or nothing would notice that the comparison forgets it. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const Change changes[] = {
        [](tagScorePage& p) { p.width++; },        [](tagScorePage& p) { p.height++; },
        [](tagScorePage& p) { p.topMargin++; },    [](tagScorePage& p) { p.bottomMargin++; },
        [](tagScorePage& p) { p.leftMargin++; },   [](tagScorePage& p) { p.rightMargin++; },
        [](tagScorePage& p) { p.topAdjust++; },    [](tagScorePage& p) { p.bottomAdjust++; },
        [](tagScorePage& p) { p.leftAdjust++; },   [](tagScorePage& p) { p.rightAdjust++; },
        [](tagScorePage& p) { p.paperKind++; },    [](tagScorePage& p) { p.orientation++; },
        [](tagScorePage& p) { p.name += "x"; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        // Each round starts again from base, so exactly one field differs. If the changes piled
        // up, the first one that is detected would hide every later field that is not.
        tagScorePage changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "field " << i;
    }
}

TEST(ScorePage, WritesTheFullFormAndReadsItBack)
{
    const tagScorePage page = DistinctPage();
    CZuzWriter writer("");
    page.Write(writer);
    // The stream order is not the order of the fields in DistinctPage: the name and the role byte
    // come before the four adjustments. Kind, orientation and role take one byte each, the lengths
    // four.
    const Bytes expected = Concat({Int32(80001), Int32(90002), Int32(1003), Int32(2004), Int32(3005), Int32(4006),
                                   Byte(3), Byte(1), String(586, "Seite \xc3\xbc"), Byte(2), Int32(-7), Int32(8),
                                   Int32(-9), Int32(10)});
    EXPECT_EQ(Bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition()), expected);

    // At version 586 the flag makes no difference, so the same bytes must read back equally under
    // both values. Each round needs its own reader because the previous one has been read to its
    // end.
    for (BOOL bLegacy : {FALSE, TRUE}) {
        CZuzReader reader(writer, nullptr);
        tagScorePage read;
        EXPECT_TRUE(read.Read(reader, bLegacy));
        ExpectSameRecord(read, page);
        // Equal fields alone would not show bytes left unread, which would shift whatever follows
        // the record in a real stream.
        EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    }
}

TEST(ScorePage, VersionGatesDecideMarginWidthsAndAdjustments)
{
    // What decides each part of the layout. Margins are 16-bit and the top and bottom adjustments
    // absent only when the legacy flag is set and the version is below 518. The side adjustments
    // depend on the version alone and start at 578.
    struct Case {
        WORD wVersion;
        BOOL bLegacy;
        bool bWideMargins;
        bool bTopBottomAdjust;
        bool bSideAdjust;
    };
    // The cases sit on both sides of each gate: 517 and 518 with the flag set, 577 and 578 for the
    // side adjustments. 517 and 511 without the flag show that a low version by itself does not
    // narrow the margins.
    const Case cases[] = {
        {517, TRUE, false, false, false}, {517, FALSE, true, true, false}, {518, TRUE, true, true, false},
        {577, TRUE, true, true, false},   {578, TRUE, true, true, true},   {586, TRUE, true, true, true},
        {511, FALSE, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.wVersion << " legacy " << c.bLegacy);
        // Only the stored width varies; the value read back must be the same, so one set of margin
        // checks serves all cases.
        auto margin = [&](int n) { return c.bWideMargins ? Int32(n) : Word(n); };
        Bytes bytes = Concat({Int32(70000), Int32(90000), margin(100), margin(200), margin(300), margin(400),
                              Byte(1), Byte(0), String(c.wVersion, "P"), Byte(3)});
        if (c.bTopBottomAdjust)
            bytes = Concat({bytes, Int32(-11), Int32(12)});
        if (c.bSideAdjust)
            bytes = Concat({bytes, Int32(13), Int32(-14)});
        // The next field of the stream follows: the record must stop before it.
        bytes = Concat({bytes, Byte(0xEE)});

        CZuzReader reader = ReaderOver(bytes, c.wVersion);
        tagScorePage page;
        // Values that occur nowhere in the stream, so an adjustment that was skipped can be told
        // from one that was read or reset to zero.
        page.topAdjust = 21;
        page.bottomAdjust = 22;
        page.leftAdjust = 23;
        page.rightAdjust = 24;
        ASSERT_TRUE(page.Read(reader, c.bLegacy));
        // One byte short of the end means that exactly the 0xEE is left. Reading a field too many
        // would swallow it, and reading one too few would leave more.
        EXPECT_EQ(reader.GetPosition(), reader.GetLength() - 1);
        EXPECT_EQ(page.width, 70000);
        EXPECT_EQ(page.height, 90000);
        EXPECT_EQ(page.topMargin, 100);
        EXPECT_EQ(page.bottomMargin, 200);
        EXPECT_EQ(page.leftMargin, 300);
        EXPECT_EQ(page.rightMargin, 400);
        EXPECT_EQ(page.paperKind, 1);
        EXPECT_EQ(page.orientation, 0);
        EXPECT_EQ(page.name, "P");
        EXPECT_EQ(page.pageRole, 3);
        // Fields the short forms leave out keep their values.
        EXPECT_EQ(page.topAdjust, c.bTopBottomAdjust ? -11 : 21);
        EXPECT_EQ(page.bottomAdjust, c.bTopBottomAdjust ? 12 : 22);
        EXPECT_EQ(page.leftAdjust, c.bSideAdjust ? 13 : 23);
        EXPECT_EQ(page.rightAdjust, c.bSideAdjust ? -14 : 24);
    }
}

TEST(ScorePage, TruncatedRecordFailsWithTheReaderExhausted)
{
    CZuzWriter writer("");
    DistinctPage().Write(writer);
    const Bytes full(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    // Cuts the record after every possible byte, from nothing at all up to one byte missing from
    // the last adjustment, so a failure inside any field must reach the return value.
    for (size_t n = 0; n < full.size(); ++n) {
        CZuzReader reader = ReaderOver(Bytes(full.begin(), full.begin() + n), 586);
        tagScorePage page;
        EXPECT_FALSE(page.Read(reader, TRUE)) << n;
        // A failed read also has to leave the reader at its end, so that a caller who goes on
        // cannot pick up fields from the middle of a broken record.
        EXPECT_TRUE(reader.IsExhausted()) << n;
        EXPECT_EQ(reader.GetPosition(), reader.GetLength()) << n;
    }
}

TEST(ScorePage, LegacyPageConvertsPixelsWithMarginsTopBottomLeftRight)
{
    // skipped, orientation, skipped, dpi, skipped, width, height, top, bottom, left, right
    const Bytes bytes = Concat({Word(9), Word(1), Word(9), Word(300), Word(9), Word(2550), Word(3300), Word(150),
                                Word(300), Word(75), Word(600)});
    // Eleven 16-bit words. The size is asserted first because a slip in the hand-made bytes would
    // otherwise look like a fault of the reader.
    ASSERT_EQ(bytes.size(), 22u);
    CZuzReader reader = ReaderOver(bytes, 500);
    tagScorePage page;
    int nResolution = 0;
    ASSERT_TRUE(page.ReadLegacy(reader, nResolution));
    EXPECT_EQ(nResolution, 300);
    EXPECT_EQ(page.orientation, 1);
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.height, 100584);
    EXPECT_EQ(page.topMargin, 4572);
    EXPECT_EQ(page.bottomMargin, 9144);
    EXPECT_EQ(page.leftMargin, 2286);
    EXPECT_EQ(page.rightMargin, 18288);
    // Integer division: 100 px at 7 dpi.
    const Bytes odd = Concat({Word(0), Word(0), Word(0), Word(7), Word(0), Word(100), Word(1), Word(0), Word(0),
                              Word(0), Word(0)});
    CZuzReader oddReader = ReaderOver(odd, 500);
    ASSERT_TRUE(page.ReadLegacy(oddReader, nResolution));
    // 914400 / 7 gives 130628. Dividing before multiplying would give 1306 * 100 = 130600, so this
    // also fixes the order of the two steps.
    EXPECT_EQ(page.width, 100 * 9144 / 7);
    EXPECT_EQ(page.height, 1306);

    // What the legacy page does not hold keeps its default.
    const tagScorePage fresh;
    // The same page has been through two reads by now, and neither may touch these fields.
    EXPECT_EQ(page.paperKind, fresh.paperKind);
    EXPECT_EQ(page.pageRole, fresh.pageRole);
    EXPECT_EQ(page.topAdjust, 0);
    EXPECT_TRUE(page.name.empty());
}

TEST(ScorePage, LegacyPageWithoutResolutionOrBytesIsSafe)
{
    // The fourth word, the resolution, is zero, so pixels cannot be converted. The read still
    // succeeds and takes the orientation, while size and margins keep what the page had before.
    const Bytes zeroDpi = Concat({Word(0), Word(1), Word(0), Word(0), Word(0), Word(100), Word(100), Word(1),
                                  Word(1), Word(1), Word(1)});
    CZuzReader reader = ReaderOver(zeroDpi, 500);
    tagScorePage page;
    // Starts at -1 so that the 0 checked below must have been stored by the call.
    int nResolution = -1;
    EXPECT_TRUE(page.ReadLegacy(reader, nResolution));
    EXPECT_EQ(nResolution, 0);
    EXPECT_EQ(page.orientation, 1);
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.topMargin, 4572);

    // 21 of the 22 bytes: the last margin is cut in half. The zero resolution must not excuse the
    // missing byte, so the length matters even when no value is converted.
    CZuzReader shortReader = ReaderOver(Bytes(zeroDpi.begin(), zeroDpi.begin() + 21), 500);
    EXPECT_FALSE(page.ReadLegacy(shortReader, nResolution));
    EXPECT_TRUE(shortReader.IsExhausted());
}

// Checks chosen entries of the built-in table, which is indexed 0 to 23. In the rows listed, those
// below 12 are portrait and those from 12 on landscape, with width and height exchanged: entry 0
// is 75600 x 106920 and entry 12 is 106920 x 75600.
TEST(ScorePage, BuiltInDefaults)
{
    struct Case {
        int nEntry;
        int nWidth, nHeight, nTop, nBottom, nLeft, nRight, nKind, nOrientation;
        const char* lpszName;
    };
    // The wide margin cannot be worked out from the name: "Default Left" has its 13716 on the
    // right in entries 6 and 18 (Letter) but on the left in 10 and 22 (Legal). Rows of both papers
    // are listed so that neither side is "corrected" to match the other.
    const Case cases[] = {
        {0, 75600, 106920, 22860, 6858, 6858, 6858, 1, 0, "Default Header Page"},
        {1, 75600, 106920, 6858, 6858, 6858, 6858, 1, 0, "Default Centered"},
        {5, 77724, 100584, 6858, 6858, 6858, 6858, 0, 0, "Default Centered"},
        {6, 77724, 100584, 6858, 6858, 6858, 13716, 0, 0, "Default Left"},
        {7, 77724, 100584, 6858, 6858, 13716, 6858, 0, 0, "Default Right"},
        {10, 77724, 128016, 6858, 6858, 13716, 6858, 2, 0, "Default Left"},
        {11, 77724, 128016, 6858, 6858, 6858, 13716, 2, 0, "Default Right"},
        {12, 106920, 75600, 22860, 6858, 6858, 6858, 1, 1, "Default Header Page"},
        {18, 100584, 77724, 6858, 6858, 6858, 13716, 0, 1, "Default Left"},
        {22, 128016, 77724, 6858, 6858, 13716, 6858, 2, 1, "Default Left"},
        {23, 128016, 77724, 6858, 6858, 6858, 13716, 2, 1, "Default Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nEntry);
        // Starts from a page full of other values, so a field the table should set but does not
        // would keep its old number and fail.
        tagScorePage page = DistinctPage();
        page.LoadDefault(c.nEntry);
        EXPECT_EQ(page.width, c.nWidth);
        EXPECT_EQ(page.height, c.nHeight);
        EXPECT_EQ(page.topMargin, c.nTop);
        EXPECT_EQ(page.bottomMargin, c.nBottom);
        EXPECT_EQ(page.leftMargin, c.nLeft);
        EXPECT_EQ(page.rightMargin, c.nRight);
        EXPECT_EQ(page.paperKind, c.nKind);
        EXPECT_EQ(page.orientation, c.nOrientation);
        EXPECT_EQ(page.name, c.lpszName);
        // Adjustments and role are not the table's.
        EXPECT_EQ(page.topAdjust, -7);
        EXPECT_EQ(page.rightAdjust, 10);
        EXPECT_EQ(page.pageRole, PAGE_ROLE_LEFT);
    }
    tagScorePage page;
    // The first index on either side of the table. The exception is a plain int, so a handler for
    // std::exception would not catch it.
    for (int nEntry : {-1, 24})
        EXPECT_THROW(page.LoadDefault(nEntry), int) << nEntry;
}

TEST(ScorePage, SizeAndPaperSetters)
{
    tagScorePage page = DistinctPage();
    // Resets size, margins, kind, orientation and role, but leaves name and adjustments as they
    // were, so it is not the same as assigning a new record.
    page.SetLetterDefaults();
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.height, 100584);
    EXPECT_EQ(page.topMargin, 4572);
    EXPECT_EQ(page.rightMargin, 4572);
    EXPECT_EQ(page.paperKind, 4);
    EXPECT_EQ(page.orientation, 2);
    EXPECT_EQ(page.pageRole, 5);
    EXPECT_EQ(page.name, DistinctPage().name);
    EXPECT_EQ(page.leftAdjust, -9);

    page.SetSizeFromPixels(2550, 3301, 300);
    EXPECT_EQ(page.width, 77724);
    // 3301 px give 100614, the fraction being dropped. The odd pixel keeps the result apart from
    // the 100584 already in the field, so a call that did nothing would fail.
    EXPECT_EQ(page.height, 3301 * 9144 / 300);
    // A resolution of zero leaves the size alone instead of dividing by it.
    page.SetSizeFromPixels(10, 10, 0);
    EXPECT_EQ(page.width, 77724);

    struct Case {
        int nKind, nOrientation, nWidth, nHeight;
    };
    // Only kinds 1 and 2 have sizes of their own; 0, 3 and 4 all get the Letter size. Orientation
    // 1 exchanges the sides, and 2 stores the kind without touching the size.
    const Case cases[] = {
        {1, 0, 75600, 106920}, {1, 1, 106920, 75600}, {2, 1, 128016, 77724},
        {0, 0, 77724, 100584}, {3, 0, 77724, 100584}, {4, 1, 100584, 77724},
        {1, 2, 11, 22}, // no orientation: the size stays
    };
    for (const Case& c : cases) {
        tagScorePage sized;
        sized.width = 11;
        sized.height = 22;
        sized.SetPaper(c.nKind, c.nOrientation);
        EXPECT_EQ(sized.paperKind, c.nKind);
        EXPECT_EQ(sized.orientation, c.nOrientation);
        EXPECT_EQ(sized.width, c.nWidth) << c.nKind << "/" << c.nOrientation;
        EXPECT_EQ(sized.height, c.nHeight) << c.nKind << "/" << c.nOrientation;
    }
}

TEST(ScorePage, CentringKeepsThePrintableExtent)
{
    tagScorePage page;
    page.width = 80000;
    page.height = 100000;
    page.topMargin = 1000;
    page.bottomMargin = 3000;
    page.leftMargin = 2000;
    page.rightMargin = 4000;
    // The printable width is 80000 - 2000 - 4000 = 74000. The new width leaves 77724 - 74000 =
    // 3724, split evenly into 1862 on each side, so the old uneven margins are lost.
    page.SetWidthCentred(77724);
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.leftMargin, 1862);
    EXPECT_EQ(page.rightMargin, 1862);
    // The same rule for the height: 100000 - 1000 - 3000 = 96000, and (100584 - 96000) / 2 = 2292.
    page.SetHeightCentred(100584);
    EXPECT_EQ(page.height, 100584);
    EXPECT_EQ(page.topMargin, 2292);
    EXPECT_EQ(page.bottomMargin, 2292);

    page.topAdjust = 10;
    page.bottomAdjust = -20;
    page.leftAdjust = 30;
    page.rightAdjust = -40;
    // Adds each adjustment to its own margin, for example 2292 - 20 = 2272 at the bottom. The
    // adjustments are not cleared by this, as the last check shows, so the call is not meant to be
    // repeated on one page.
    page.ApplyMarginAdjustments();
    EXPECT_EQ(page.topMargin, 2302);
    EXPECT_EQ(page.bottomMargin, 2272);
    EXPECT_EQ(page.leftMargin, 1892);
    EXPECT_EQ(page.rightMargin, 1822);
    EXPECT_EQ(page.topAdjust, 10);
}

TEST(ScorePage, ScaleMultipliesEveryLengthAndMakesThePaperCustom)
{
    tagScorePage page = DistinctPage();
    // Set to a standard paper first, since DistinctPage is custom already and the check at the end
    // would prove nothing.
    page.paperKind = PAPER_A4;
    page.Scale(50);
    EXPECT_EQ(page.width, 40000);
    EXPECT_EQ(page.height, 45001);
    EXPECT_EQ(page.topMargin, 501);
    EXPECT_EQ(page.bottomMargin, 1002);
    EXPECT_EQ(page.leftMargin, 1502);
    EXPECT_EQ(page.rightMargin, 2003);
    // Halves are cut towards zero, also below it: -7 * 50 / 100 is -3, not -4.
    EXPECT_EQ(page.topAdjust, -3);
    EXPECT_EQ(page.bottomAdjust, 4);
    EXPECT_EQ(page.leftAdjust, -4);
    EXPECT_EQ(page.rightAdjust, 5);
    EXPECT_EQ(page.paperKind, PAPER_CUSTOM);
    // Multiplied first: 33% of 100584 is 33192, not 33 x 1005.
    tagScorePage third;
    third.Scale(33);
    EXPECT_EQ(third.height, 33192);
}

TEST(ScorePage, DescriptionNamesPaperAndOrientation)
{
    // The wording of a custom size depends on the units setting, so the test installs its own
    // settings and the result does not hang on what was set before.
    SettingsScope settings;
    tagScorePage centred;
    centred.LoadDefault(5);
    EXPECT_STREQ(centred.GetDescription(), "Default Centered (Letter, Portrait)");

    struct Case {
        int nKind;
        int nOrientation;
        int nUnits;
        const char* lpszText;
    };
    // A custom size is printed from the page itself, here the default 77724 x 100584. Unit 0 gives
    // inches with one decimal; unit 1 gives whole millimetres, cut and not rounded: 77724 / 360 =
    // 215.9 becomes 215. Landscape does not exchange the two numbers.
    const Case cases[] = {
        {PAPER_CUSTOM, 0, 0, "Mine (8.5 x 11.0 in., Portrait)"},
        {PAPER_CUSTOM, 1, 1, "Mine (215 x 279 mm, Landscape)"},
        {PAPER_CUSTOM, 2, 0, "Mine (8.5 x 11.0 in.)"},
        {PAPER_A4, 1, 0, "Mine (A4, Landscape)"},
        {PAPER_LEGAL, 2, 0, "Mine (Legal)"},
        // No paper text: only an orientation opens a bracket.
        {PAPER_NOT_SET, 2, 0, "Mine"},
        {PAPER_NOT_SET, 0, 0, "Mine (Portrait)"},
    };
    for (const Case& c : cases) {
        settings.SetInt(PROPERTY_PAGE_UNITS, c.nUnits);
        tagScorePage page;
        page.name = "Mine";
        page.paperKind = c.nKind;
        page.orientation = c.nOrientation;
        EXPECT_STREQ(page.GetDescription(), c.lpszText);
    }
}

} // namespace
} // namespace tv
