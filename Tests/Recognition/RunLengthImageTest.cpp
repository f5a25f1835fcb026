/*
 * Checks a page's row and column run lists, and the lookups, counts, region growing, line tracing
 * and curve fits of the image that holds them. The usual path is to draw a RunListPage by hand or
 * from a seeded generator, let BuiltRunLists turn it into records, and compare the image's answers
 * with pixel-by-pixel counts or with numbers worked out by hand. The builder tests instead hand in
 * their own global block and watch it grow or fail. Two conventions meet here: run lookups answer
 * half-open [start, end) ranges, while Fill and TRunSpan name the last pixel itself.
 */
#include "Recognition/RunLengthImage.h"

#include "CapturedMessageBoxes.h"
#include "RunListPage.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/Ordivo/SlantBar.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <tuple>

namespace tv {
namespace {

// Copies the ends so that a failed comparison prints them as a list. Entry k is the exclusive end
// of run k, and runs alternate from white: {0, 40, 64, 64} is an empty white run, black [0, 40),
// white [40, 64) and an empty black run.
std::vector<int> RecordEnds(const TRunRecord* pRecord)
{
    return std::vector<int>(pRecord->Ends(), pRecord->Ends() + pRecord->EndCount());
}

// Every record against the drawn page: the header, the invariants, the
// runs (fill bits and columns white) and the lookups at every pixel.
void ExpectRunListsMatch(const RunListPage& page, const BuiltRunLists& built)
{
    // A failed build leaves no lists to walk, so this must be fatal. ASSERT returns from this
    // helper only; the calling test goes on with its next statement.
    ASSERT_EQ(built.built, 1);
    const CRunLengthImage& image = built.image;
    // Row records run to the stored length, not to the page width: a 40-pixel row takes 8 bytes,
    // so its last end is 64.
    const int rowLength = PageRowBytes(page.Width()) * 8;
    int previous = 0;
    for (int y = 0; y < page.Height(); ++y) {
        const TRunRecord* pRecord = image.GetRowRecord(y, image.m_pRowData);
        ASSERT_NE(pRecord, nullptr);
        const std::vector<int> ends = RecordEnds(pRecord);
        // Runs come in white and black pairs, so a line ending in white is closed by an empty
        // black run and the count stays even.
        ASSERT_EQ(ends.size() % 2, 0u) << "row " << y;
        ASSERT_EQ(ends.back(), rowLength) << "row " << y;
        // Each record repeats the length of the one before it, 0 for the first, which lets a
        // reader step backwards through the list. Checking it against the record just visited
        // covers the step between groups as well.
        EXPECT_EQ(pRecord->previousLength, previous) << "row " << y;
        EXPECT_EQ(pRecord->blackCount, page.RowInk(y, 0, page.Width())) << "row " << y;
        previous = pRecord->length;
        // Decode the runs back into pixels, fill bits included.
        int at = 0;
        for (size_t k = 0; k < ends.size(); ++k) {
            // Ends may repeat, which makes an empty run, but may never go back. An empty run
            // passes the loop below without moving the position.
            ASSERT_GE(ends[k], at) << "row " << y;
            for (; at < ends[k]; ++at)
                ASSERT_EQ(page.Ink(at, y), k % 2 == 1) << "pixel " << at << ", " << y;
        }
        for (int x = 0; x < page.Width(); ++x) {
            // The start goes in as the position asked for and comes back as the first pixel of its
            // run, so it has to be set again for each pixel.
            int start = x;
            int end = 0;
            const int kind = image.GetRowRunAt(start, end, y);
            int naiveStart = 0;
            int naiveEnd = 0;
            // The naive run is searched within the page width, so the lookup must cut off the fill
            // bits that the record itself includes.
            RunListPage::NaiveRun([&](int p) { return page.Ink(p, y); }, x, page.Width(), naiveStart, naiveEnd);
            ASSERT_EQ(kind, page.Ink(x, y) ? RUN_BLACK : RUN_WHITE) << x << ", " << y;
            ASSERT_EQ(start, naiveStart) << x << ", " << y;
            ASSERT_EQ(end, naiveEnd) << x << ", " << y;
        }
    }
    // The column list is a chain of its own, so its first record again has no predecessor.
    previous = 0;
    for (int x = 0; x < page.Width(); ++x) {
        const TRunRecord* pRecord = image.GetColumnRecord(x, image.m_pColumnData);
        ASSERT_NE(pRecord, nullptr);
        const std::vector<int> ends = RecordEnds(pRecord);
        ASSERT_EQ(ends.size() % 2, 0u) << "column " << x;
        // Columns have no fill: the last end is the page height itself, unlike the padded length
        // in the rows.
        ASSERT_EQ(ends.back(), page.Height()) << "column " << x;
        EXPECT_EQ(pRecord->previousLength, previous) << "column " << x;
        EXPECT_EQ(pRecord->blackCount, page.ColumnInk(x, 0, page.Height())) << "column " << x;
        previous = pRecord->length;
        for (int y = 0; y < page.Height(); ++y) {
            int start = y;
            int end = 0;
            // The column comes first here, while the row comes last in GetRowRunAt. All of these
            // are integers, so the compiler would not notice a mix-up.
            const int kind = image.GetColumnRunAt(x, start, end);
            int naiveStart = 0;
            int naiveEnd = 0;
            RunListPage::NaiveRun([&](int p) { return page.Ink(x, p); }, y, page.Height(), naiveStart, naiveEnd);
            ASSERT_EQ(kind, page.Ink(x, y) ? RUN_BLACK : RUN_WHITE) << x << ", " << y;
            ASSERT_EQ(start, naiveStart) << x << ", " << y;
            ASSERT_EQ(end, naiveEnd) << x << ", " << y;
        }
    }
}

TEST(RunLengthImage, BothBuildersAgreeWithTheBitmapOnRandomPages)
{
    // The fixed seed makes a failing page come up again on the next run. The pages share one
    // generator, so adding or moving a case changes the pages after it.
    std::mt19937 random(54);
    // Widths across byte and word edges, heights across offset groups.
    const struct {
        int width;
        int height;
        // The values 0 and 100 are there for pages of one colour, where a line has the fewest runs
        // and black from the first pixel needs an empty white run in front.
        int inkPercent;
    } cases[] = {{1, 1, 50}, {7, 3, 50}, {8, 17, 50}, {16, 16, 90}, {17, 33, 10}, {40, 20, 50},
                 {63, 35, 30}, {64, 48, 70}, {65, 2, 50}, {100, 70, 5}, {33, 50, 100}, {33, 50, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.inkPercent << "%");
        const RunListPage page = RunListPage::Random(c.width, c.height, c.inkPercent, random);
        // The temporary lives until the call has returned, so its lists stay valid while the
        // helper reads them.
        ExpectRunListsMatch(page, BuiltRunLists(page));
        // The same page stored with ink as set bits reads the same.
        const BuiltRunLists inverted(page, 0);
        ExpectRunListsMatch(page, inverted);
    }
}

TEST(RunLengthImage, RecordsOfPlainRows)
{
    // A 40-pixel row is stored as 8 bytes: 24 fill bits follow the page.
    RunListPage page(40, 3);
    // Fill takes both corners as part of the box, so this blackens all 40 pixels of row 1.
    page.Fill(0, 1, 39, 1);
    page.Set(0, 2);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;

    const TRunRecord* pWhite = image.GetRowRecord(0, image.m_pRowData);
    // One white run over the whole stored row, then the empty black run that completes the pair.
    EXPECT_EQ(RecordEnds(pWhite), (std::vector<int>{64, 64}));
    // The length counts 16-bit entries, header included: eight for the header and two for the
    // ends.
    EXPECT_EQ(pWhite->length, 10);
    EXPECT_EQ(pWhite->blackCount, 0);
    EXPECT_EQ(pWhite->previousLength, 0);

    const TRunRecord* pBlack = image.GetRowRecord(1, image.m_pRowData);
    // The white run [40, 64) is fill alone. The black count below stays at 40 because fill bits
    // are white.
    EXPECT_EQ(RecordEnds(pBlack), (std::vector<int>{0, 40, 64, 64}));
    EXPECT_EQ(pBlack->blackCount, 40);
    EXPECT_EQ(pBlack->previousLength, 10);

    // Black from the first pixel: the first white run is empty.
    EXPECT_EQ(RecordEnds(image.GetRowRecord(2, image.m_pRowData)), (std::vector<int>{0, 1, 64, 64}));

    // Column records end at the height; the fill columns are not records.
    EXPECT_EQ(RecordEnds(image.GetColumnRecord(0, image.m_pColumnData)), (std::vector<int>{1, 3}));
    // Column 40 is the first fill column. It is refused by the page width even though the stored
    // rows reach to bit 63.
    EXPECT_EQ(image.GetColumnRecord(40, image.m_pColumnData), nullptr);
    EXPECT_EQ(image.GetRowRecord(-1, image.m_pRowData), nullptr);
    EXPECT_EQ(image.GetRowRecord(3, image.m_pRowData), nullptr);
}

TEST(RunLengthImage, RunLookupsAtThePageEdges)
{
    RunListPage page(40, 4);
    page.Fill(10, 0, 19, 3);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    const struct {
        int x;
        int y;
        int kind;
        int start;
        int end;
    } cases[] = {
        {39, 1, RUN_WHITE, 20, 40},   // the white run going on into the fill bits ends at the width
        {40, 1, RUN_WHITE, 40, 40},   // at the width: the empty run there
        {1000, 1, RUN_WHITE, 40, 40},
        {-1, 1, RUN_WHITE, 0, 0},
        {15, -1, RUN_WHITE, 0, 0},   // rows outside the page are white
        {15, 4, RUN_WHITE, 0, 0},
        {15, 2, RUN_BLACK, 10, 20},
    };
    for (const auto& c : cases) {
        int start = c.x;
        // No lookup here answers -7, so an end the call leaves unset would show.
        int end = -7;
        EXPECT_EQ(image.GetRowRunAt(start, end, c.y), c.kind) << c.x << ", " << c.y;
        EXPECT_EQ(start, c.start) << c.x << ", " << c.y;
        EXPECT_EQ(end, c.end) << c.x << ", " << c.y;
    }
    // A position at the height gets the empty run [4, 4), just as x = 40 does in a row. A line
    // outside the page, as column 40 below, answers [0, 0) whatever the position.
    int y = 4;
    int end = -7;
    EXPECT_EQ(image.GetColumnRunAt(12, y, end), RUN_WHITE);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(end, 4);
    y = 2;
    EXPECT_EQ(image.GetColumnRunAt(40, y, end), RUN_WHITE);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(end, 0);
}

TEST(RunLengthImage, FindRunInRecordClipsToTheLengthAndAnswersBlackPastTheEnd)
{
    // White [0, 3), black [3, 5), white [5, 9), empty black [9, 9).
    const uint16_t entries[] = {12, 0, 2, 0, 0, 0, 0, 0, 3, 5, 9, 9};
    // The cast relies on the record being eight 16-bit header entries followed directly by the
    // ends. The first entry, 12, is the length: 8 + 4 ends. A change to the header has to be
    // carried into this array.
    const auto* pRecord = reinterpret_cast<const TRunRecord*>(entries);
    int start = 0;
    int end = 0;
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 0, 9, start, end), RUN_WHITE);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 4, 9, start, end), RUN_BLACK);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 5));
    // The length given may be shorter than the record: the white run [5, 9) is cut to [5, 7).
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 6, 7, start, end), RUN_WHITE);
    EXPECT_EQ(std::pair(start, end), std::pair(5, 7));
    // No end lies beyond position 9, so the answer is the closing black run [9, 9). A caller has
    // to see that it is empty before taking the black answer for ink.
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 9, 12, start, end), RUN_BLACK);
    EXPECT_EQ(std::pair(start, end), std::pair(9, 9));
}

TEST(RunLengthImage, CountBlackInRangeAgreesWithTheBitmap)
{
    std::mt19937 random(7);
    const RunListPage page = RunListPage::Random(45, 30, 40, random);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    // Positions reach past both edges of rows and columns, and the first may be larger than the
    // second, so reversed and empty ranges are compared too.
    std::uniform_int_distribution<int> position(-3, 50);
    for (int i = 0; i < 2000; ++i) {
        // The same index serves as row and as column. That works because the page has 30 rows and
        // more than 30 columns.
        const int line = i % 30;
        const int a = position(random);
        const int b = position(random);
        // Rows hold fill bits past the width: they are white.
        EXPECT_EQ(CRunLengthImage::CountBlackInRange(image.GetRowRecord(line, image.m_pRowData), a, b),
                  page.RowInk(line, a, b))
            << "row " << line << " [" << a << ", " << b << ")";
        EXPECT_EQ(CRunLengthImage::CountBlackInRange(image.GetColumnRecord(line, image.m_pColumnData), a, b),
                  page.ColumnInk(line, a, b))
            << "column " << line << " [" << a << ", " << b << ")";
    }
}

TEST(RunLengthImage, BlocksGrowAndPointersFollow)
{
    std::mt19937 random(3);
    const RunListPage page = RunListPage::Random(30, 20, 50, random);
    const TPageBitmap bitmap = page.Bitmap();
    const std::vector<BYTE> bits = page.Bits();
    // 100 bytes cannot hold the records of 20 rows, at ten entries or more each, so the builder is
    // forced to enlarge the block.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, 100);
    auto* pData = static_cast<uint16_t*>(GlobalLock(hBlock));
    size_t nBytes = 100;
    // Block, pointer and size are passed by reference and may all change in the call; a copy of
    // the data pointer taken earlier could be stale after growth.
    const size_t nUsed = BuildRowRuns(bitmap, bits.data(), hBlock, pData, nBytes);
    EXPECT_GT(nUsed, 0u);
    // The block grew by one step of 640,000 bytes, which is ample for this page, so a second step
    // would be a change in behaviour.
    EXPECT_EQ(nBytes, 100u + 640000u);
    EXPECT_EQ(GlobalSize(hBlock), nBytes);
    // Locking again gives the block's present address, which shows that the pointer was refreshed
    // after the growth.
    EXPECT_EQ(pData, GlobalLock(hBlock));
    // The entries used end right after the last row's record.
    int16_t sixth = 50;
    // The image keeps looking at these two variables, as the tracing tests show by changing them
    // after construction. They must be variables that outlive the image.
    int16_t unit = 4;
    CRunLengthImage image(bitmap, sixth, unit);
    const TRunRecord* pLast = image.GetRowRecord(19, pData);
    // The length of the last record, counted from its own start, must land exactly on the number
    // of entries reported as used.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(pLast) + pLast->length, pData + nUsed);
    // The image was only lent the data pointer for the lookup and never received the handle, so
    // the test frees the block itself.
    GlobalFree(hBlock);
}

TEST(RunLengthImage, RebuildingReplacesBothLists)
{
    RunListPage first(24, 10);
    // An all-black first page makes anything left over from it stand out against the second,
    // sparser one.
    first.Fill(0, 0, 23, 9);
    BuiltRunLists built(first);
    // A pass rebuilds the lists from another bitmap of the same page.
    std::mt19937 random(21);
    const RunListPage second = RunListPage::Random(24, 10, 30, random);
    const std::vector<BYTE> bits = second.Bits();
    // The lists are built from the bits held in the fixture, so those are replaced before the
    // rebuild.
    built.bits = bits;
    EXPECT_EQ(BuildRunLists(built.image, built.bitmap, built.bits.data()), 1);
    ExpectRunListsMatch(second, built);
    // Freeing clears the handles and the data pointers, and a lookup given the cleared pointer
    // answers null instead of reading it.
    built.image.FreeRunLists();
    EXPECT_EQ(built.image.m_hRowBlock, nullptr);
    EXPECT_EQ(built.image.m_pColumnData, nullptr);
    EXPECT_EQ(built.image.GetRowRecord(0, built.image.m_pRowData), nullptr);
}

TEST(RunLengthImage, ABlockThatCannotGrowFailsTheBuildWithAMessage)
{
    const RunListPage page(20, 4);
    const TPageBitmap bitmap = page.Bitmap();
    const std::vector<BYTE> bits = page.Bits();
    // Both builders have the same signature, so one loop covers them. The message capture is made
    // anew in each round, and each must therefore account for exactly one message.
    for (const auto build : {BuildRowRuns, BuildColumnRuns}) {
        test::CapturedMessageBoxes messages;
        HGLOBAL hBlock = nullptr;   // no block: growing it fails
        uint16_t* pData = nullptr;
        size_t nBytes = 0;
        // Failure is told by 0 entries used, with the size left as it was, and the user gets one
        // message.
        EXPECT_EQ(build(bitmap, bits.data(), hBlock, pData, nBytes), 0u);
        EXPECT_EQ(nBytes, 0u);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QString(LoadStringResource(IDS_RUN_LIST_NO_MEMORY)));
        EXPECT_EQ(messages.captions[0], QString("ERROR"));
    }
}

TEST(RunLengthImage, TallPagesOfManyRunsStayInsideTheColumnBlock)
{
    // Every column alternates at every row: sixteen columns need 192,160
    // entries, more than the head room kept before each group.
    RunListPage page(16, 12000);
    // Even rows are black and odd rows white, so every row begins a new run; the last row, 11999,
    // is white.
    for (int y = 0; y < page.Height(); y += 2)
        page.Fill(0, y, 15, y);
    const TPageBitmap bitmap = page.Bitmap();
    const std::vector<BYTE> bits = page.Bits();
    // Head room enough by the group check, too little for the group.
    size_t nBytes = 2 * (10 + 170000);
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    auto* pData = static_cast<uint16_t*>(GlobalLock(hBlock));
    // One full column takes 8 + 12,002 = 12,010 entries, and sixteen of them 192,160, while the
    // block starts with room for 170,010. The builder therefore has to grow in the middle of a
    // group.
    const size_t nUsed = BuildColumnRuns(bitmap, bits.data(), hBlock, pData, nBytes);
    // The second group holds the sixteen white fill columns.
    EXPECT_EQ(nUsed, 10u + 16u * 12010u + 16u * 10u);
    // The size is in bytes and the use in 16-bit entries, hence the half.
    EXPECT_GE(nBytes / 2, nUsed);
    EXPECT_EQ(GlobalSize(hBlock), nBytes);

    int16_t sixth = 50;
    int16_t unit = 4;
    CRunLengthImage image(bitmap, sixth, unit);
    // The block built above is put into the image by hand, because GetColumnRunAt takes no data
    // pointer and reads the image's own list. From here on the handle belongs with the image.
    image.m_hColumnBlock = hBlock;
    image.m_pColumnData = pData;
    for (int x = 0; x < 16; ++x) {
        const TRunRecord* pRecord = image.GetColumnRecord(x, image.m_pColumnData);
        // Black from row 0 gives the ends 0, 1, 2 .. 12000, which are 12,001 values, and the empty
        // black run at the bottom adds one more.
        ASSERT_EQ(pRecord->EndCount(), 12002);
        EXPECT_EQ(pRecord->blackCount, 6000);
        EXPECT_EQ(pRecord->LastEnd(), 12000);
        // Row 11998 is even and so the last black one; its run is [11998, 11999).
        int y = 11998;
        int end = 0;
        EXPECT_EQ(image.GetColumnRunAt(x, y, end), RUN_BLACK);
        EXPECT_EQ(end, 11999);
    }
}

TEST(RunLengthImage, PagesTooLargeForSixteenBitRunsFailWithAMessage)
{
    const struct {
        int width;
        int height;
    } cases[] = {{32768, 2}, {8, 32768}};
    for (const auto& c : cases) {
        RunListPage page(c.width, c.height);
        page.Set(c.width - 1, c.height - 1);
        // The capture has to exist before the lists are built, since the constructor of the next
        // line runs the build that shows the message.
        test::CapturedMessageBoxes messages;
        const BuiltRunLists built(page);
        EXPECT_EQ(built.built, 0) << c.width << " x " << c.height;
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QString(LoadStringResource(IDS_IMAGE_NOT_RECOGNIZABLE)));
        EXPECT_EQ(messages.captions[0], QString("ERROR"));
    }
    // The largest page that fits is built.
    RunListPage widest(32767, 1);
    // 32,767 pixels are stored in 32,768 bits, so the record's last end is 32768, which still fits
    // an unsigned 16-bit entry. The lookup below cuts the run at the width.
    widest.Set(32766, 0);
    test::CapturedMessageBoxes messages;
    const BuiltRunLists built(widest);
    EXPECT_EQ(built.built, 1);
    EXPECT_TRUE(messages.texts.empty());
    int x = 32766;
    int end = 0;
    EXPECT_EQ(built.image.GetRowRunAt(x, end, 0), RUN_BLACK);
    EXPECT_EQ(std::pair(x, end), std::pair(32766, 32767));
}

TEST(RunLengthImage, ProfilesAndBoxCountsAgreeWithTheBitmap)
{
    std::mt19937 random(11);
    const RunListPage page = RunListPage::Random(37, 29, 35, random);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    // Edges fall outside the 37 x 29 page and in reversed order too, so refused boxes come up
    // along with good ones.
    std::uniform_int_distribution<int> edge(-2, 40);
    for (int i = 0; i < 400; ++i) {
        const TShortRect rect{static_cast<int16_t>(edge(random)), static_cast<int16_t>(edge(random)),
                              static_cast<int16_t>(edge(random)), static_cast<int16_t>(edge(random))};
        SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top << " - " << rect.right << "," << rect.bottom);
        // The profile calls do not clip: a box that reaches out by a single pixel, or is empty, is
        // refused as a whole and answers zeros.
        const bool valid = rect.left >= 0 && rect.top >= 0 && rect.right <= 37 && rect.bottom <= 29 &&
                           rect.left < rect.right && rect.top < rect.bottom;
        // The -1 marks entries not written, which a true count can never be. 64 entries are more
        // than any row or column of this page needs.
        std::vector<int16_t> rows(64, -1);
        std::vector<int16_t> columns(64, -1);
        int nMin = -1;
        int nMax = -1;
        int nMean = -1;
        const int rowSpread = image.GetRowProfile(rect, nMin, nMax, nMean, rows.data(), image.m_pRowData);
        // Kept aside because the column profile below writes its own mean into the same variable.
        const int rowMean = nMean;
        if (!valid) {
            EXPECT_EQ(rowSpread, 0);
            EXPECT_EQ(std::tuple(nMin, nMax, nMean), std::tuple(0, 0, 0));
        }
        int sum = -1;
        const int columnSpread =
            image.GetColumnProfile(rect, nMin, nMax, nMean, columns.data(), image.m_pColumnData, &sum);
        if (!valid) {
            EXPECT_EQ(columnSpread, 0);
            EXPECT_EQ(std::tuple(nMin, nMax, nMean, sum), std::tuple(0, 0, 0, 0));
        }
        const TBox box = XYWHFromRect(CRect(rect.left, rect.top, rect.right, rect.bottom));
        std::vector<int16_t> byColumns(64, -1);
        const int byColumnsSum = image.CountBlackByColumns(box, byColumns.data());
        std::vector<int16_t> inBox(64, -1);
        const int inBoxSum = image.CountBlackInBox(box, inBox.data());
        if (!valid) {
            EXPECT_EQ(byColumnsSum, 0);
            EXPECT_EQ(inBoxSum, 0);
            // The comparison below divides by the number of rows, which may be zero or negative
            // for a refused box.
            continue;
        }
        int naiveSum = 0;
        // Starts at the largest count a row of the box can have, so that the first row can only
        // lower it.
        int naiveMin = rect.right - rect.left;
        int naiveMax = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            const int n = page.RowInk(y, rect.left, rect.right);
            EXPECT_EQ(rows[y - rect.top], n);
            naiveMin = std::min(naiveMin, n);
            naiveMax = std::max(naiveMax, n);
            naiveSum += n;
        }
        const int nRows = rect.bottom - rect.top;
        EXPECT_EQ(rowSpread, naiveMax - naiveMin);
        // The mean is rounded to the nearest, halves up: 7 pixels in 2 rows give (7 + 1) / 2 = 4.
        EXPECT_EQ(rowMean, (naiveSum + nRows / 2) / nRows);
        EXPECT_EQ(rows[nRows], -1);   // nothing written past the rows
        // Minimum and maximum start over for the columns. The sum is kept, since the box holds the
        // same ink whichever way it is counted.
        naiveMin = nRows;
        naiveMax = 0;
        for (int x = rect.left; x < rect.right; ++x) {
            const int n = page.ColumnInk(x, rect.top, rect.bottom);
            EXPECT_EQ(columns[x - rect.left], n);
            EXPECT_EQ(byColumns[x - rect.left], n);
            naiveMin = std::min(naiveMin, n);
            naiveMax = std::max(naiveMax, n);
        }
        EXPECT_EQ(columnSpread, naiveMax - naiveMin);
        EXPECT_EQ(sum, naiveSum);
        EXPECT_EQ(byColumnsSum, naiveSum);
        EXPECT_EQ(inBoxSum, naiveSum);
        // Taller than wide: counted per column, else per row.
        const std::vector<int16_t>& lines = box.width < box.height ? columns : rows;
        // A square box counts by rows, as only a width below the height selects columns.
        const int nLines = box.width < box.height ? box.width : box.height;
        EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + nLines, inBox.begin()));
    }
}

TEST(RunLengthImage, ProfileEdges)
{
    RunListPage page(20, 12);
    page.Fill(2, 2, 11, 4);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    int nMin = -1;
    int nMax = -1;
    int nMean = -1;
    int sum = -1;
    // The bottom at 13 lies one row below the page, so the box is refused, with all outputs set to
    // zero.
    EXPECT_EQ(image.GetColumnProfile(TShortRect{0, 0, 20, 13}, nMin, nMax, nMean, nullptr, image.m_pColumnData, &sum),
              0);
    EXPECT_EQ(std::tuple(nMin, nMax, nMean, sum), std::tuple(0, 0, 0, 0));

    // A 10 x 3 box is counted by rows, a 3 x 10 box by columns.
    std::vector<int16_t> counts(12, -1);
    EXPECT_EQ(image.CountBlackInBox(TBox{2, 2, 10, 3}, counts.data()), 30);
    EXPECT_EQ(counts, (std::vector<int16_t>{10, 10, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    counts.assign(12, -1);
    // The box covers rows 0 to 9 and columns 2 to 4. Each column meets the three inked rows, so
    // the sum is 9 and only three entries are written.
    EXPECT_EQ(image.CountBlackInBox(TBox{2, 0, 3, 10}, counts.data()), 9);
    EXPECT_EQ(counts, (std::vector<int16_t>{3, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(RunLengthImage, CountBandPixels)
{
    RunListPage page(30, 20);
    page.Fill(0, 0, 29, 19);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    std::vector<int16_t> counts(40, -1);

    // A bar from x = -2 to 2: the columns left of the page count nothing.
    EXPECT_EQ(image.CountBandPixels(ordivo::TSlantBar().Set(-2, 3, 2, 3, 4), counts.data()), 12);
    // Entry i belongs to column x1 + i, so the two columns left of the page still take a place,
    // each with a zero. The -1 shows that writing stops after the fifth column.
    EXPECT_EQ(std::vector<int16_t>(counts.begin(), counts.begin() + 6), (std::vector<int16_t>{0, 0, 4, 4, 4, -1}));

    // Falling by one row a column: the band starts lower in each column; a
    // band reaching below the page counts nothing there.
    RunListPage steps(12, 12);
    for (int x = 0; x < 12; ++x)
        steps.Set(x, x);
    const BuiltRunLists stepped(steps);
    counts.assign(40, -1);
    // The ink lies on the diagonal, so the bar meets one pixel in each of its 10 columns. The same
    // bar one row lower misses them all, which pins the band's top row.
    EXPECT_EQ(stepped.image.CountBandPixels(ordivo::TSlantBar().Set(0, 0, 9, 9, 1), counts.data()), 10);
    EXPECT_EQ(stepped.image.CountBandPixels(ordivo::TSlantBar().Set(0, 1, 9, 10, 1), counts.data()), 0);
    // In column 11 the two-row band covers rows 11 and 12. Row 12 is off the page, so the whole
    // column counts nothing, although row 11 has ink: 11 pixels, not 12.
    EXPECT_EQ(stepped.image.CountBandPixels(ordivo::TSlantBar().Set(0, 0, 11, 11, 2), counts.data()), 11);
    EXPECT_EQ(counts[11], 0);

    // A bar whose right end lies left of its left end has no columns and counts 0.
    EXPECT_EQ(image.CountBandPixels(ordivo::TSlantBar().Set(5, 0, 4, 0, 3), counts.data()), 0);
    // Columns 0 to 9999 are the widest bar accepted. One more is refused with -1, and a buffer of
    // this size would have no place for it.
    std::vector<int16_t> wide(10000, -1);
    EXPECT_EQ(image.CountBandPixels(ordivo::TSlantBar().Set(0, 0, 9999, 0, 3), wide.data()), 30 * 3);
    EXPECT_EQ(wide[9999], 0);
    EXPECT_EQ(image.CountBandPixels(ordivo::TSlantBar().Set(0, 0, 10000, 0, 3), wide.data()), -1);
}

TEST(RunLengthImage, ColumnCountsOverManyColumnsAgreeWithTheBitmap)
{
    // Wider than one group of sixteen run records, so that stepping from one
    // column's record to the next crosses group starts.
    std::mt19937 random(11);
    const RunListPage page = RunListPage::Random(70, 40, 35, random);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    std::vector<int16_t> counts(100, -1);
    // Columns 3 to 62 pass the group starts at 16, 32 and 48.
    const TBox box{3, 5, 60, 30};
    int sum = image.CountBlackByColumns(box, counts.data());
    int expected = 0;
    for (int i = 0; i < box.width; ++i) {
        const int n = page.ColumnInk(box.x + i, box.y, box.y + box.height);
        EXPECT_EQ(counts[i], n) << "column " << box.x + i;
        expected += n;
    }
    EXPECT_EQ(sum, expected);

    // Band counts read from a column table equal those read from the runs,
    // for bars inside, across and outside the table's box and the page.
    auto pTable = std::make_unique<TColumnInkTable>();
    image.FillColumnInkTable(*pTable, TBox{-5, 8, 40, 20});
    // The five columns left of the page are cut off, which leaves columns 0 to 34.
    EXPECT_EQ(pTable->box, (TBox{0, 8, 35, 20}));
    std::uniform_int_distribution<int> x(-10, 75);
    std::uniform_int_distribution<int> y(-5, 45);
    std::uniform_int_distribution<int> t(0, 8);
    std::vector<int16_t> withTable(100, -1);
    for (int i = 0; i < 400; ++i) {
        const int x1 = x(random);
        // The right end lies 0 to 39 columns after the left, so bars are never reversed and need
        // at most 40 of the 100 entries.
        const int x2 = x1 + std::abs(x(random)) % 40;
        const ordivo::TSlantBar bar = ordivo::TSlantBar().Set(x1, y(random), x2, y(random), t(random));
        sum = image.CountBandPixels(bar, counts.data());
        EXPECT_EQ(image.CountBandPixels(bar, withTable.data(), pTable.get()), sum);
        // Only the bar's own columns are compared; the entries after them still hold counts of
        // earlier, longer bars.
        EXPECT_EQ(std::vector<int16_t>(withTable.begin(), withTable.begin() + (x2 - x1 + 1)),
                  std::vector<int16_t>(counts.begin(), counts.begin() + (x2 - x1 + 1)));
    }
    // A box larger than the table keeps the table's size around its centre.
    RunListPage big(400, 300);
    const BuiltRunLists bigBuilt(big);
    bigBuilt.image.FillColumnInkTable(*pTable, TBox{0, 0, 400, 300});
    // The box is centred on (200, 150). The corner 104, 54 follows from the table's present size,
    // so a change to MAX_COLUMNS or MAX_ROWS has to be carried into these numbers.
    EXPECT_EQ(pTable->box, (TBox{104, 54, TColumnInkTable::MAX_COLUMNS, TColumnInkTable::MAX_ROWS}));
}

// The runs of a line as (start, last, ink), the line given by a pixel test.
template<typename Pixel> std::vector<std::tuple<int, int, bool>> NaiveLineRuns(Pixel ink, int length)
{
    std::vector<std::tuple<int, int, bool>> runs;
    for (int p = 0; p < length;) {
        int start = 0;
        int end = 0;
        RunListPage::NaiveRun(ink, p, length, start, end);
        // Turns the exclusive end into the last pixel of the run, the form TRunSpan uses.
        runs.emplace_back(start, end - 1, ink(p));
        // The end of a run is the start of the next, and it lies beyond p, so the loop always
        // moves on.
        p = end;
    }
    return runs;
}

TEST(RunLengthImage, CollectRowRunsAgreesWithTheBitmap)
{
    std::mt19937 random(5);
    const RunListPage page = RunListPage::Random(50, 8, 40, random);
    const BuiltRunLists built(page);
    std::uniform_int_distribution<int> position(0, 49);
    for (int i = 0; i < 300; ++i) {
        const int y = i % 8;
        const int kind = i % 3 == 0 ? RUN_WHITE : RUN_BLACK;
        std::vector<int> cuts{position(random), position(random), position(random), position(random)};
        std::sort(cuts.begin(), cuts.end());
        // Two increasing intervals, which may touch.
        const TRunSpan intervals[] = {{cuts[0], cuts[1]}, {std::max(cuts[2], cuts[1] + 1), cuts[3]}};
        // The second interval is pushed clear of the first and may vanish: cuts 5, 20, 20, 20 give
        // [21, 20], which is dropped, while 5, 20, 20, 30 give [21, 30].
        const int nIntervals = intervals[1].first <= intervals[1].last ? 2 : 1;
        std::vector<TRunSpan> expected;
        for (const auto& [start, last, ink] : NaiveLineRuns([&](int x) { return page.Ink(x, y); }, 50)) {
            // A run counts once even if both intervals meet it, and it is reported in full, not
            // cut to the interval. The names start and last are copied into the lambda because
            // structured bindings cannot be captured by reference before C++20.
            const bool meets = std::any_of(intervals, intervals + nIntervals, [&, start = start, last = last](const TRunSpan& s) {
                return s.first <= last && start <= s.last;
            });
            if (meets && ink == (kind == RUN_BLACK))
                expected.push_back(TRunSpan{start, last});
        }
        std::vector<TRunSpan> runs(60);
        // Goes in as the room in the array and comes back as the number of runs stored. A row of
        // 50 pixels has at most 50 runs, so 60 is enough.
        int nStored = 60;
        EXPECT_EQ(built.image.CollectRowRuns(intervals, nIntervals, y, runs.data(), nStored, kind), 1);
        runs.resize(nStored);
        EXPECT_EQ(runs, expected) << "row " << y << " [" << cuts[0] << ", " << cuts[1] << "] [" << cuts[2] << ", "
                                  << cuts[3] << "]";
    }
}

TEST(RunLengthImage, CollectRowRunsFillsUpAndStopsAtThePageEdge)
{
    RunListPage page(30, 2);
    page.Fill(2, 0, 4, 0);
    page.Fill(10, 0, 12, 0);
    page.Fill(20, 0, 29, 0);
    const BuiltRunLists built(page);
    const TRunSpan whole[] = {{0, 29}};
    TRunSpan runs[3];
    int nStored = 2;
    // The row has three black runs and there is room for two. The answer 0 tells that the list is
    // cut short, and the two leftmost runs are kept.
    EXPECT_EQ(built.image.CollectRowRuns(whole, 1, 0, runs, nStored, RUN_BLACK), 0);
    EXPECT_EQ(nStored, 2);
    EXPECT_EQ(runs[1], (TRunSpan{10, 12}));

    // Intervals reaching past the page and rows outside it end the search.
    const TRunSpan beyond[] = {{15, 100}, {200, 300}};
    nStored = 3;
    EXPECT_EQ(built.image.CollectRowRuns(beyond, 2, 0, runs, nStored, RUN_BLACK), 1);
    EXPECT_EQ(nStored, 1);
    EXPECT_EQ(runs[0], (TRunSpan{20, 29}));
    nStored = 3;
    // A row outside the page is no failure: the call answers 1 with nothing stored.
    EXPECT_EQ(built.image.CollectRowRuns(whole, 1, 5, runs, nStored, RUN_BLACK), 1);
    EXPECT_EQ(nStored, 0);
}

TEST(RunLengthImage, CollectColumnRunsAgreesWithTheBitmap)
{
    std::mt19937 random(9);
    const RunListPage page = RunListPage::Random(6, 60, 45, random);
    const BuiltRunLists built(page);
    std::uniform_int_distribution<int> position(0, 59);
    for (int i = 0; i < 300; ++i) {
        const int x = i % 6;
        const int kind = i % 3 == 0 ? RUN_WHITE : RUN_BLACK;
        const bool widen = i % 2 == 0;
        // A clip box of height 0 means no clipping. The other boxes start at row 29 or above and
        // so end on the page. The periods of 2 and 4 bring up each pairing of clipping and
        // widening.
        const TBox clip = i % 4 < 2 ? TBox{0, 0, 0, 0} : TBox{0, position(random) / 2, 6, 30};
        std::vector<int> cuts{position(random), position(random), position(random), position(random)};
        std::sort(cuts.begin(), cuts.end());
        // Apart by more than the widening.
        std::vector<TRunSpan> intervals{{cuts[0], cuts[1]}};
        // Widening moves both facing ends by one row. Ends at 10 and 13 become 11 and 12 and stay
        // apart, while 10 and 12 would meet in row 11.
        if (cuts[2] > cuts[1] + 2)
            intervals.push_back(TRunSpan{cuts[2], cuts[3]});
        const int clipTop = clip.height != 0 ? clip.y : 0;
        const int clipBottom = clip.height != 0 ? clip.y + clip.height - 1 : 59;
        std::vector<TRunSpan> expected;
        for (TRunSpan interval : intervals) {
            if (widen)
                interval = TRunSpan{std::max(interval.first - 1, 0), std::min(interval.last + 1, 59)};
            const int lo = std::max(interval.first, clipTop);
            const int hi = std::min(interval.last, clipBottom);
            for (const auto& [start, last, ink] : NaiveLineRuns([&](int y) { return page.Ink(x, y); }, 60)) {
                // The search goes by interval, so a run that meets both intervals is expected
                // twice, unlike in a row. The run is cut to the clip box, not to the interval.
                if (lo <= hi && start <= hi && lo <= last && ink == (kind == RUN_BLACK))
                    expected.push_back(TRunSpan{std::max(start, clipTop), std::min(last, clipBottom)});
            }
        }
        std::vector<TRunSpan> runs;
        built.image.CollectColumnRuns(intervals, x, runs, clip, kind, widen);
        EXPECT_EQ(runs, expected) << "column " << x << ", case " << i;
    }
    // A column outside the page ends the search.
    std::vector<TRunSpan> runs;
    // Column 6 is just past the page. Although white runs are asked for, none are found: the
    // outside is not treated as one long white run here.
    built.image.CollectColumnRuns({{0, 59}}, 6, runs, TBox{}, RUN_WHITE, false);
    EXPECT_TRUE(runs.empty());
}

TEST(RunLengthImage, RegionGrowing)
{
    // A blob with an arm to the right in rows 5-6 and a stem below.
    RunListPage page(40, 40);
    page.Fill(10, 4, 19, 8);
    page.Fill(20, 5, 29, 6);
    page.Fill(14, 9, 15, 30);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;

    // In this test the right and bottom edges belong to the box. Rows 4 to 8 include the arm, so
    // the box reaches column 29; the rows 7 and 8 tried next stop at the blob's edge, 19.
    TShortRect rect{12, 4, 14, 8};
    EXPECT_EQ(image.ExtendToTouchingColumns(rect), 1);
    EXPECT_EQ(rect, (TShortRect{10, 4, 29, 8}));
    rect = TShortRect{12, 7, 14, 8};   // rows below the arm
    image.ExtendToTouchingColumns(rect);
    EXPECT_EQ(rect, (TShortRect{10, 7, 19, 8}));

    // From a single inked pixel the box grows over blob, arm and stem together, down to row 30.
    rect = TShortRect{14, 6, 14, 6};
    EXPECT_TRUE(image.GrowToBlack(rect, 100));
    EXPECT_EQ(rect, (TShortRect{10, 4, 29, 30}));
    rect = TShortRect{14, 6, 14, 6};
    // With the limit at 8 the growth is given up: the answer is false and the box is left at the
    // limit, not put back to the starting pixel.
    EXPECT_FALSE(image.GrowToBlack(rect, 8));
    EXPECT_EQ(rect.right - rect.left, 8);

    // Down the stem while it is at least as long as asked.
    rect = TShortRect{13, 4, 16, 8};
    // The stem is two pixels wide, which is enough for 2. Asked for 3, the box does not get past
    // the blob's last row, 8.
    EXPECT_EQ(image.ExtendDownAlongStrokes(rect, 2), 1);
    EXPECT_EQ(rect.bottom, 30);
    rect = TShortRect{13, 4, 16, 8};
    image.ExtendDownAlongStrokes(rect, 3);
    EXPECT_EQ(rect.bottom, 8);

    // Two short strokes within the columns carry on, one does not.
    RunListPage strokes(20, 10);
    strokes.Fill(3, 1, 3, 8);
    strokes.Fill(6, 1, 6, 4);
    const BuiltRunLists forked(strokes);
    rect = TShortRect{2, 0, 8, 0};
    // Rows 1 to 4 hold two one-pixel strokes and pass although neither has the length 5; from row
    // 5 on a single stroke is left, so the bottom stops at 4.
    forked.image.ExtendDownAlongStrokes(rect, 5);
    EXPECT_EQ(rect.bottom, 4);
}

// The page with rows and columns exchanged.
RunListPage TransposedPage(const RunListPage& page)
{
    // Width and height change places, so that pixel (x, y) lands on (y, x) inside the new page.
    RunListPage transposed(page.Height(), page.Width());
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            transposed.Set(y, x, page.Ink(x, y));
    return transposed;
}

TEST(RunLengthImage, LineTracingBridgesGapsAndFollowsSteps)
{
    // A staff line 2 rows thick falling one row every 30 pixels, with a
    // 3-pixel gap; sixth 8 makes steps of 6 pixels worth following.
    RunListPage page(200, 40);
    for (int x = 0; x < 180; ++x) {
        if (x >= 100 && x < 103)
            continue;
        // Whole-number division makes the steps: columns 0 to 29 lie in rows 10 and 11, columns 30
        // to 59 in rows 11 and 12, up to rows 15 and 16 at the right end.
        page.Fill(x, 10 + x / 30, x, 11 + x / 30);
    }
    page.Fill(150, 30, 199, 30);   // an unrelated line far below
    const struct {
        const char* name;
        TShortRect rect;
        // The gap has to be smaller than this value: the 3 missing pixels are bridged with 4 but
        // not with 3. Bridging works to the right only, as the start at column 120 shows, whose
        // left end stays at 103.
        int gap;
        // The left end is the first inked column. Going left the line rises, and the trace arrives
        // in the lower of its two rows, 11 of 10 and 11.
        POINT left;
        // The right end is one column past the ink, 180 for a line ending at 179. Going right the
        // line falls, and the trace arrives in the upper row, 15 of 15 and 16.
        POINT right;
    } cases[] = {
        {"followed both ways", {60, 12, 90, 14}, 0, {0, 11}, {100, 13}},
        {"over the gap", {60, 13, 99, 14}, 4, {0, 11}, {180, 15}},
        {"gap too wide to bridge", {60, 13, 99, 14}, 3, {0, 11}, {100, 13}},
        {"not back over the gap", {120, 14, 150, 15}, 4, {103, 14}, {180, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuiltRunLists built(page);
        // Set after the build on purpose: the image reads these values when it traces, not when
        // the lists are made.
        built.sixth = 8;
        built.unit = 1;
        POINT left{-1, -1};
        POINT right{-1, -1};
        EXPECT_EQ(built.image.TraceHorizontalLine(c.rect, c.gap, left, right), 1);
        EXPECT_EQ(CPoint(left), CPoint(c.left));
        EXPECT_EQ(CPoint(right), CPoint(c.right));

        // The same line turned upright traced down the columns.
        BuiltRunLists upright(TransposedPage(page));
        upright.sixth = 8;
        upright.unit = 1;
        // Exchanging left with top and right with bottom turns the box as the page was turned, and
        // the expected points below are exchanged in the same way.
        const TShortRect turned{c.rect.top, c.rect.left, c.rect.bottom, c.rect.right};
        EXPECT_EQ(upright.image.TraceVerticalLine(turned, c.gap, left, right), 1);
        EXPECT_EQ(CPoint(left), CPoint(c.left.y, c.left.x));
        EXPECT_EQ(CPoint(right), CPoint(c.right.y, c.right.x));
    }
}

TEST(RunLengthImage, TheLongestVerticalRunFromARowFollowsANeighbouringColumn)
{
    // A line 2 rows thick from row 20 with a straight hook down, a hook
    // that steps into the next column on its way down, and a hook up.
    RunListPage page(100, 50);
    page.Fill(10, 20, 60, 21);
    page.Fill(10, 20, 11, 29);
    page.Fill(40, 20, 40, 27);
    page.Fill(41, 27, 41, 35);
    page.Fill(55, 8, 55, 21);
    const struct {
        const char* name;
        int a, end;
        // A direction of 1 is down and 0 is up. Down counts the starting row: rows 20 to 35 over
        // columns 40 and 41 make 16. The hook up gives 12, the rows 8 to 19 above it. Columns 10
        // and 11 are equally long, and the left one is reported.
        int column, longest, dir;
    } cases[] = {
        {"straight hook down", 5, 20, 10, 10, 1},
        {"stepping hook", 35, 50, 40, 16, 1},
        {"hook up", 50, 61, 55, 12, 0},
        {"no ink at the row", 70, 80, 70, 0, 1},
    };
    BuiltRunLists built(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int longest = -1;
        int dir = -1;
        EXPECT_EQ(built.image.FindLongestVerticalRun(c.a, c.end, 20, longest, dir), c.column);
        EXPECT_EQ(longest, c.longest);
        EXPECT_EQ(dir, c.dir);
    }
}

TEST(RunLengthImage, LineTracingStepsTwoRowsOverAShortRun)
{
    // The row above the line's end holds only a short run; the row two
    // above goes on far to the left.
    RunListPage page(200, 30);
    // This line ends on the left at column 100. Row 19 reaches only 3 columns further, while row
    // 18 reaches column 0, so the trace has to look past the nearer row.
    page.Fill(100, 20, 199, 20);
    page.Fill(97, 19, 102, 19);
    page.Fill(0, 18, 104, 18);
    BuiltRunLists built(page);
    built.sixth = 8;
    built.unit = 1;
    POINT left{-1, -1};
    POINT right{-1, -1};
    built.image.TraceHorizontalLine(TShortRect{150, 20, 160, 21}, 0, left, right);
    EXPECT_EQ(CPoint(left), CPoint(0, 18));
    EXPECT_EQ(CPoint(right), CPoint(200, 20));
    // With a larger unit the far run is no longer far enough.
    built.sixth = 200;
    // The run in row 18 gains 100 columns to the left. That was enough with 8 but is not with 200,
    // so the trace stays at the line's own end.
    built.image.TraceHorizontalLine(TShortRect{150, 20, 160, 21}, 0, left, right);
    EXPECT_EQ(CPoint(left), CPoint(100, 20));
}

TEST(RunLengthImage, ProfileFitsStartAtTheOriginAndStopAtTheFirstZero)
{
    // The page stays blank because the fits read only the values handed in and the unit.
    const RunListPage page(4, 4);
    BuiltRunLists built(page);
    built.unit = 1;
    float slope = 0;
    float intercept = 0;
    float error = -1;
    const int16_t line[] = {0, 2, 4, 6, 0, 9, 9};
    // The zero at index 4 ends the profile, so the two 9s do not pull on the line. The zero at
    // index 0 does not end it, as the origin stands there.
    EXPECT_EQ(built.image.FitLine(line, 7, slope, intercept, error), 4);
    EXPECT_FLOAT_EQ(slope, 2);
    EXPECT_NEAR(intercept, 0, 1e-5);
    EXPECT_NEAR(error, 0, 1e-5);

    // Too few points for the unit, or for a quarter of the values.
    built.unit = 3;
    // The same four points that were accepted with unit 1 are too few with unit 3, and the answer
    // is 0.
    EXPECT_EQ(built.image.FitLine(line, 7, slope, intercept, error), 0);
    built.unit = 1;
    const int16_t early[] = {0, 5, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Only the origin and (1, 5) come before the zero: 2 points, where a quarter of the 12 values
    // is 3.
    EXPECT_EQ(built.image.FitLine(early, 12, slope, intercept, error), 0);

    // Off the line the origin pulls: the points (0, 0), (1, 5), (2, 5).
    const int16_t level[] = {7, 5, 5};
    // The 7 is passed over for the origin. With means 1 and 10/3 the least-squares slope is (10/3
    // + 5/3) / 2 = 2.5 and the intercept 10/3 - 2.5 = 5/6.
    EXPECT_EQ(built.image.FitLine(level, 3, slope, intercept, error), 3);
    EXPECT_FLOAT_EQ(slope, 2.5f);
    EXPECT_FLOAT_EQ(intercept, 5.0f / 6);
    EXPECT_NEAR(error, 125.0 / 108, 1e-5);

    // 2x² + x; the first value is not read, the origin stands for it.
    float a = 0;
    float b = 0;
    float c = 0;
    const int16_t exact[] = {9, 3, 10, 21, 36, 0};
    // The values 3, 10, 21 and 36 are 2x² + x at 1 to 4. With the origin that makes five points,
    // and the closing 0 ends the profile.
    EXPECT_EQ(built.image.FitParabola(exact, 6, a, b, c, error), 5);
    EXPECT_NEAR(a, 2, 1e-4);
    EXPECT_NEAR(b, 1, 1e-4);
    EXPECT_NEAR(c, 0, 1e-4);
    EXPECT_NEAR(error, 0, 1e-4);
    // With one value there is nothing but the origin, which cannot fix a parabola.
    EXPECT_EQ(built.image.FitParabola(exact, 1, a, b, c, error), 0);
}

TEST(RunLengthImage, ClipsToThePage)
{
    const RunListPage page(50, 30);
    const BuiltRunLists built(page);
    CRect rect(-5, 10, 60, 40);
    // The edges clip to 50 and 30, the page size itself, since right and bottom lie one past the
    // last pixel here.
    built.image.ClipRectToPage(rect);
    EXPECT_EQ(rect, CRect(0, 10, 50, 30));
    TShortRect shortRect{-5, -1, 70, 20};
    built.image.ClipShortRectToPage(shortRect);
    EXPECT_EQ(shortRect, (TShortRect{0, 0, 50, 20}));

    TShortRect out{1, 1, 1, 1};
    // The copying form also tells whether something is left: true for a box partly on the page,
    // false for one wholly beside it and for one of no width, as the two calls below show.
    EXPECT_TRUE(built.image.ClipShortRectToPageCopy(out, TShortRect{-5, 3, 10, 99}));
    EXPECT_EQ(out, (TShortRect{0, 3, 10, 30}));
    EXPECT_FALSE(built.image.ClipShortRectToPageCopy(out, TShortRect{60, 3, 70, 9}));
    EXPECT_FALSE(built.image.ClipShortRectToPageCopy(out, TShortRect{6, 3, 6, 9}));
}

} // namespace
} // namespace tv
