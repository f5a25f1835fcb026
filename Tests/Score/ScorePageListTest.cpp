/*
 * Tests the list that decides the layout of each page of a score. The list holds four default
 * records, loaded from a table according to the paper and orientation settings, and a growing set
 * of recognised pages. Its mode decides which of the two a page index is answered from, and the
 * fitted mode also recomputes the margins for the list's own paper. Later tests write the list to
 * a stream and read it back, read older and shorter record forms, and feed in cut or miscounted
 * data, which must make Read fail with the reader at its end.
 */
#include "Score/ScorePageList.h"

#include "ScorePageTestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace page_test;

tagScorePage Named(const char* lpszName, int nWidth = 70000)
{
    tagScorePage page;
    page.name = lpszName;
    page.width = nWidth;
    return page;
}

// A list whose defaults are told apart by their names.
CScorePageList ListWithNamedDefaults()
{
    CScorePageList list;
    // The slot order is fixed: 0 regular, 1 header, 2 left, 3 right. Tests read the chosen slot
    // back from the name.
    const char* const names[] = {"regular", "header", "left", "right"};
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot)
        list.SetDefault(nSlot, Named(names[nSlot]));
    return list;
}

TEST(ScorePageList, NewListTakesItsDefaultsFromTheSettings)
{
    struct Case {
        int nPaper;
        int nOrientation;
        int entries[4];   // for slots 0 to 3; -1: left default-constructed
    };
    // The numbers are arguments for LoadDefault, in blocks of four per paper and orientation, with
    // slots 0 and 1 taking the first two of a block swapped. Paper 2 with orientation 0 has the
    // block from 8, giving 9, 8, 10, 11. Paper 3 and orientation 2 have no block.
    const Case cases[] = {
        {1, 0, {1, 0, 2, 3}},     {0, 0, {5, 4, 6, 7}},     {2, 0, {9, 8, 10, 11}},
        {0, 1, {17, 16, 18, 19}}, {1, 1, {13, 12, 14, 15}}, {2, 1, {21, 20, 22, 23}},
        {3, 0, {-1, -1, -1, -1}}, {1, 2, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.nPaper << " orientation " << c.nOrientation);
        SettingsScope settings;
        // Both settings must be in place before the list is built, because its constructor reads
        // them.
        settings.SetInt(PROPERTY_DEFAULT_PAPER, c.nPaper);
        settings.SetInt(PROPERTY_DEFAULT_ORIENTATION, c.nOrientation);
        const CScorePageList list;
        EXPECT_EQ(list.mode, PAGE_MODE_LOOSE_LEAF);
        EXPECT_EQ(list.paperKind, c.nPaper);
        EXPECT_EQ(list.orientation, c.nOrientation);
        EXPECT_EQ(list.nextPage, 0);
        EXPECT_TRUE(list.pages.empty());
        for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot) {
            tagScorePage expected;
            if (c.entries[nSlot] >= 0)
                expected.LoadDefault(c.entries[nSlot]);
            EXPECT_TRUE(list.GetDefault(nSlot) == expected) << nSlot;
            // Loading an entry gives it no role; SetDefault does that.
            EXPECT_EQ(list.GetDefault(nSlot).pageRole, PAGE_ROLE_NOT_SET) << nSlot;
        }
    }
}

TEST(ScorePageList, ResetWithSettingsOutsideTheTableKeepsTheDefaults)
{
    SettingsScope settings;
    settings.SetInt(PROPERTY_DEFAULT_PAPER, 1);
    settings.SetInt(PROPERTY_DEFAULT_ORIENTATION, 0);
    CScorePageList list;
    list.mode = PAGE_MODE_FACING;
    settings.SetInt(PROPERTY_DEFAULT_PAPER, 7);
    list.ResetDefaults();
    EXPECT_EQ(list.mode, PAGE_MODE_LOOSE_LEAF);
    // The new paper number is taken over although the table has no entries for it, while the slots
    // keep the A4 records loaded at construction.
    EXPECT_EQ(list.paperKind, 7);
    EXPECT_EQ(list.GetDefault(0).name, "Default Centered");
    EXPECT_EQ(list.GetDefault(0).paperKind, PAPER_A4);
    // Every page of a loose-leaf list takes the centred record.
    for (int i : {0, 1, 5})
        EXPECT_TRUE(list.GetPageLayout(i) == list.GetDefault(0)) << i;
}

TEST(ScorePageList, ModesPickTheirDefaultSlots)
{
    CScorePageList list = ListWithNamedDefaults();
    struct Case {
        int nMode;
        std::vector<const char*> names;   // for pages 0, 1, 2, 3
    };
    // Facing pages start on the left. With a header, page 0 takes the header and the alternation
    // starts at page 1, so page 2 is a right page and not a left one. Modes 6 and -1 match no mode
    // and give a default-constructed page.
    const Case cases[] = {
        {PAGE_MODE_LOOSE_LEAF, {"regular", "regular", "regular", "regular"}},
        {PAGE_MODE_LOOSE_LEAF_HEADER, {"header", "regular", "regular", "regular"}},
        {PAGE_MODE_FACING, {"left", "right", "left", "right"}},
        {PAGE_MODE_FACING_HEADER, {"header", "left", "right", "left"}},
        {6, {"", "", "", ""}},
        {-1, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        list.mode = c.nMode;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list.GetPageLayout(i).name, c.names[i]) << "mode " << c.nMode << " page " << i;
    }
    list.mode = 6;
    EXPECT_TRUE(list.GetPageLayout(0) == tagScorePage());
}

TEST(ScorePageList, RecognitionModeRepeatsTheLastRecord)
{
    CScorePageList list = ListWithNamedDefaults();
    list.mode = PAGE_MODE_FROM_RECOGNITION;
    // With no recognised page there is no record to repeat, and the named defaults are not used in
    // its place.
    EXPECT_TRUE(list.GetPageLayout(0) == tagScorePage());
    list.AppendPages(std::vector<tagScorePage>{Named("a"), Named("b"), Named("c")});
    const char* const expected[] = {"a", "b", "c", "c", "c"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetPageLayout(i).name, expected[i]) << i;

    // NextPageLayout answers for nextPage and then moves it on. The counter itself is not held at
    // the last record: five calls on three records leave it at 5.
    list.ResetPageCounter();
    for (const char* lpszName : expected)
        EXPECT_EQ(list.NextPageLayout().name, lpszName);
    EXPECT_EQ(list.nextPage, 5);
    list.ResetPageCounter();
    EXPECT_EQ(list.NextPageLayout().name, "a");
}

TEST(ScorePageList, FittedModeRefitsTheRecognisedPageToTheListPaper)
{
    CScorePageList list;
    list.mode = PAGE_MODE_FITTED;
    EXPECT_TRUE(list.GetPageLayout(0) == tagScorePage());

    tagScorePage scanned;
    scanned.width = 80000;
    scanned.height = 100000;
    scanned.topMargin = 1000;
    scanned.bottomMargin = 3000;
    scanned.leftMargin = 2000;
    scanned.rightMargin = 4000;
    list.pages.push_back(scanned);
    list.paperKind = PAPER_LETTER;
    list.orientation = ORIENTATION_PORTRAIT;
    // Index 3 falls back to the single record. The area inside the margins keeps its size and is
    // centred on the list's paper: (77724 + 2000 + 4000 - 80000) / 2 = 1862 for left and right,
    // (100584 + 1000 + 3000 - 100000) / 2 = 2292 for top and bottom.
    tagScorePage page = list.GetPageLayout(3);
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.leftMargin, 1862);
    EXPECT_EQ(page.rightMargin, 1862);
    EXPECT_EQ(page.height, 100584);
    EXPECT_EQ(page.topMargin, 2292);
    EXPECT_EQ(page.bottomMargin, 2292);
    EXPECT_EQ(page.paperKind, 0);
    EXPECT_EQ(page.orientation, 0);

    // Landscape A4, with the adjustments applied after the refit.
    list.pages[0].topAdjust = 100;
    list.pages[0].rightAdjust = -50;
    list.paperKind = PAPER_A4;
    list.orientation = ORIENTATION_LANDSCAPE;
    page = list.GetPageLayout(0);
    EXPECT_EQ(page.width, 106920);
    EXPECT_EQ(page.height, 75600);
    EXPECT_EQ(page.leftMargin, (106920 + 6000 - 80000) / 2);
    EXPECT_EQ(page.rightMargin, (106920 + 6000 - 80000) / 2 - 50);
    // This is -10200 + 100 = -10100. Content taller than the paper gives a negative margin, which
    // is not raised to zero.
    EXPECT_EQ(page.topMargin, (75600 + 4000 - 100000) / 2 + 100);
    EXPECT_EQ(page.bottomMargin, (75600 + 4000 - 100000) / 2);
    EXPECT_EQ(page.paperKind, 1);
    EXPECT_EQ(page.orientation, 1);
    // The stored record is not changed by the refit.
    EXPECT_EQ(list.pages[0].width, 80000);
}

TEST(ScorePageList, DefaultsAreStoredWithTheirSlotAsRole)
{
    CScorePageList list;
    list.SetDefault(2, Named("x"));
    EXPECT_EQ(list.GetDefault(2).name, "x");
    EXPECT_EQ(list.GetDefault(2).pageRole, 2);
    // The indexes just outside 0 to 3 make both the getter and the setter throw an int.
    for (int nSlot : {-1, 4}) {
        EXPECT_THROW(list.GetDefault(nSlot), int) << nSlot;
        EXPECT_THROW(list.SetDefault(nSlot, tagScorePage()), int) << nSlot;
    }
}

TEST(ScorePageList, RecognisedPagesAreNumberedAfterTheListedOnes)
{
    CScorePageList list;
    // The given name is replaced by one numbered from the list's length after the page is added;
    // the width is kept.
    list.AddRecognizedPage(Named("old"));
    list.AddRecognizedPage(Named("old"));
    list.AddRecognizedPage(Named("old", 123));
    ASSERT_EQ(list.pages.size(), 3u);
    EXPECT_EQ(list.pages[0].name, "Recognized page 1");
    EXPECT_EQ(list.pages[2].name, "Recognized page 3");
    EXPECT_EQ(list.pages[2].width, 123);
    list.Clear();
    EXPECT_TRUE(list.pages.empty());
}

TEST(ScorePageList, MarginAdjustmentsGrowTheListFromItsLastRecord)
{
    CScorePageList list;
    list.AppendPages(std::vector<tagScorePage>{Named("first"), Named("second")});
    // Index 5 needs six records, so 2 to 5 are filled with copies of "second", and of these just
    // the last is adjusted.
    list.AdjustLeftMargin(5, 100);
    ASSERT_EQ(list.pages.size(), 6u);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(list.pages[i].name, "second") << i;
    EXPECT_EQ(list.pages[5].leftAdjust, 100);
    EXPECT_EQ(list.pages[4].leftAdjust, 0);

    list.AdjustTopMargin(0, 1);
    list.AdjustBottomMargin(1, 2);
    list.AdjustRightMargin(2, 3);
    // Adjustments to one side add up: 3 and 4 make 7.
    list.AdjustRightMargin(2, 4);
    EXPECT_EQ(list.pages[0].topAdjust, 1);
    EXPECT_EQ(list.pages[1].bottomAdjust, 2);
    EXPECT_EQ(list.pages[2].rightAdjust, 7);
    EXPECT_EQ(list.pages.size(), 6u);

    CScorePageList empty;
    // An empty list has no last record to copy, so both calls leave it empty.
    empty.AdjustLeftMargin(3, 100);
    empty.EnsurePage(3);
    EXPECT_TRUE(empty.pages.empty());
}

TEST(ScorePageList, ScaleReachesRecordsAndDefaults)
{
    CScorePageList list;
    list.pages.push_back(Named("p", 80000));
    // The scale is a percentage, so 50 halves each width. A scaled record also counts as custom
    // paper.
    list.Scale(50);
    EXPECT_EQ(list.pages[0].width, 40000);
    EXPECT_EQ(list.pages[0].paperKind, PAPER_CUSTOM);
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot) {
        // 77724 is the width of letter portrait, so this expects the settings in force to select
        // it.
        EXPECT_EQ(list.GetDefault(nSlot).width, 77724 / 2) << nSlot;
        EXPECT_EQ(list.GetDefault(nSlot).paperKind, PAPER_CUSTOM) << nSlot;
    }
}

// Gives many fields values that differ from the defaults and from page to page, so a skipped or
// swapped field shows after the round trip.
CScorePageList FilledList()
{
    CScorePageList list = ListWithNamedDefaults();
    list.mode = PAGE_MODE_FITTED;
    list.paperKind = PAPER_LEGAL;
    list.orientation = ORIENTATION_LANDSCAPE;
    list.GetDefault(3).rightAdjust = -12;
    for (int i = 0; i < 3; ++i) {
        tagScorePage page = Named("page", 70000 + i);
        page.topAdjust = i;
        page.leftAdjust = -i;
        // On the last page this is 65537, which two bytes would bring back as 1.
        page.rightMargin = 65535 + i;   // beyond two bytes
        list.AddRecognizedPage(page);
    }
    list.nextPage = 2;
    return list;
}

// Roles are checked in addition to operator==. The position in nextPage is not compared.
void ExpectSameList(const CScorePageList& actual, const CScorePageList& expected)
{
    EXPECT_EQ(actual.mode, expected.mode);
    EXPECT_EQ(actual.paperKind, expected.paperKind);
    EXPECT_EQ(actual.orientation, expected.orientation);
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot) {
        EXPECT_TRUE(actual.GetDefault(nSlot) == expected.GetDefault(nSlot)) << nSlot;
        EXPECT_EQ(actual.GetDefault(nSlot).pageRole, expected.GetDefault(nSlot).pageRole) << nSlot;
    }
    // Ends this helper before the loop could index past the shorter list.
    ASSERT_EQ(actual.pages.size(), expected.pages.size());
    for (size_t i = 0; i < actual.pages.size(); ++i) {
        EXPECT_TRUE(actual.pages[i] == expected.pages[i]) << i;
        EXPECT_EQ(actual.pages[i].pageRole, expected.pages[i].pageRole) << i;
    }
}

TEST(ScorePageList, RoundTripsThroughTheStream)
{
    const CScorePageList written = FilledList();
    CZuzWriter writer("");
    written.Write(writer);
    // Header of the body: mode, paper and orientation in two bytes each.
    const Bytes head(writer.GetBuffer(), writer.GetBuffer() + 6);
    // Fitted mode is 5, legal paper 2 and landscape 1.
    EXPECT_EQ(head, Concat({Word(5), Word(2), Word(1)}));

    CZuzReader reader(writer, nullptr);
    CScorePageList read;
    read.pages.resize(7);   // cut to the stored count
    ASSERT_TRUE(read.Read(reader));
    // Reading must use up exactly what was written, or whatever follows a list in a stream would
    // be misread.
    EXPECT_EQ(reader.GetPosition(), reader.GetLength());
    ExpectSameList(read, written);

    CScorePageList empty;
    empty.pages.clear();
    CZuzWriter emptyWriter("");
    empty.Write(emptyWriter);
    CZuzReader emptyReader(emptyWriter, nullptr);
    // The list from the first round trip is used again, so a stored count of zero has to remove
    // these two pages, and the old defaults have to be overwritten.
    read.pages.resize(2);
    ASSERT_TRUE(read.Read(emptyReader));
    ExpectSameList(read, empty);
}

// A page record body in the short form of old page lists.
Bytes OldRecord(WORD wVersion, int nWidth, bool bTopBottomAdjust)
{
    // Width and height take four bytes in both forms; the margins take two before version 518 and
    // four from then on. After them come two single bytes, the second being the orientation, then
    // the name and the role. This form has no left or right adjustment.
    Bytes bytes = Concat({Int32(nWidth), Int32(100000)});
    if (wVersion < 518)
        bytes = Concat({bytes, Word(11), Word(12), Word(13), Word(14)});
    else
        bytes = Concat({bytes, Int32(11), Int32(12), Int32(13), Int32(14)});
    bytes = Concat({bytes, Byte(0), Byte(1), String(wVersion, "r"), Byte(0)});
    if (bTopBottomAdjust)
        bytes = Concat({bytes, Int32(-1), Int32(-2)});
    return bytes;
}

TEST(ScorePageList, OldListsReadTheirShortRecords)
{
    // One version on each side of 518: 517 has narrow margins and no adjustments, 577 has wide
    // margins and the top and bottom adjustments.
    for (WORD wVersion : {517, 577}) {
        SCOPED_TRACE(wVersion);
        const bool bTopBottom = wVersion >= 518;
        Bytes bytes = Concat({Word(0), Word(1), Word(0)});
        for (int nSlot = 0; nSlot < 4; ++nSlot)
            bytes = Concat({bytes, OldRecord(wVersion, 60000 + nSlot, bTopBottom)});
        // The count comes before the records. The extra 0xEE after them must stay unread, which is
        // why the position is expected one short of the length.
        bytes = Concat({bytes, Int32(2), OldRecord(wVersion, 61000, bTopBottom),
                        OldRecord(wVersion, 61001, bTopBottom), Byte(0xEE)});

        // Existing records are read over in place: what the short form
        // leaves out keeps its value.
        CScorePageList list;
        // Three records meet a stored count of two, so two are read over and the third is dropped.
        for (int i = 0; i < 3; ++i) {
            tagScorePage page;
            page.topAdjust = 7;
            page.leftAdjust = 8;
            list.pages.push_back(page);
        }
        CZuzReader reader = ReaderOver(bytes, wVersion);
        ASSERT_TRUE(list.Read(reader));
        EXPECT_EQ(reader.GetPosition(), reader.GetLength() - 1);
        EXPECT_EQ(list.mode, 0);
        EXPECT_EQ(list.paperKind, 1);
        EXPECT_EQ(list.orientation, 0);
        EXPECT_EQ(list.GetDefault(3).width, 60003);
        ASSERT_EQ(list.pages.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const tagScorePage& page = list.pages[i];
            EXPECT_EQ(page.width, 61000 + i);
            EXPECT_EQ(page.topMargin, 11);
            EXPECT_EQ(page.rightMargin, 14);
            EXPECT_EQ(page.orientation, 1);
            EXPECT_EQ(page.name, "r");
            EXPECT_EQ(page.pageRole, 0);
            // Version 517 stores no adjustments, so the 7 set above and the initial 0 remain.
            EXPECT_EQ(page.topAdjust, bTopBottom ? -1 : 7);
            EXPECT_EQ(page.bottomAdjust, bTopBottom ? -2 : 0);
            EXPECT_EQ(page.leftAdjust, 8);
        }
    }
}

TEST(ScorePageList, TruncatedListFailsWithoutReadingPastTheEnd)
{
    CZuzWriter writer("");
    FilledList().Write(writer);
    const Bytes full(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    // Cuts after each possible number of bytes, from none to one short of the whole, so that an
    // end inside a field is covered too.
    for (size_t n = 0; n < full.size(); ++n) {
        CZuzReader reader = ReaderOver(Bytes(full.begin(), full.begin() + n), 586);
        CScorePageList list;
        EXPECT_FALSE(list.Read(reader)) << n;
        EXPECT_TRUE(reader.IsExhausted()) << n;
        EXPECT_EQ(reader.GetPosition(), reader.GetLength()) << n;
    }
}

TEST(ScorePageList, CountBeyondTheStreamIsRefusedBeforeAllocating)
{
    CScorePageList source;
    CZuzWriter writer("");
    source.Write(writer);
    // A new list has no pages, so its stream ends with a four-byte count of zero. Dropping it lets
    // each case put its own count in that place.
    const Bytes withoutCount(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition() - 4);
    // One count is negative, one far too large, and 3 is slightly more than the single record that
    // follows can fill.
    for (int nCount : {-1, 0x7FFFFFFF, 3}) {
        // One record's worth of bytes follows, not enough for the count.
        const Bytes bytes = Concat({withoutCount, Int32(nCount), OldRecord(586, 1, true), Int32(0), Int32(0)});
        CZuzReader reader = ReaderOver(bytes, 586);
        CScorePageList list;
        EXPECT_FALSE(list.Read(reader)) << nCount;
        EXPECT_TRUE(reader.IsExhausted()) << nCount;
        // Leaves room for records made before the failure with a count of 3, but not for a list
        // sized from 0x7FFFFFFF.
        EXPECT_LE(list.pages.size(), 3u) << nCount;
    }
}

} // namespace
} // namespace tv
