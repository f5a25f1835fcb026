#include "Recognition/RunLengthImage.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/Ordivo/SlantBar.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace tv {
namespace {

// A page drawn in code, ink per pixel, turned into the bottom-up 1-bit
// bitmap recognition reads and into both run lists.
class RunListPage {
public:
    RunListPage(int width, int height) : m_width(width), m_height(height), m_ink(size_t(width) * height) {}

    static RunListPage Random(int width, int height, int inkPercent, std::mt19937& random)
    {
        RunListPage page(width, height);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                page.Set(x, y, percent(random) < inkPercent);
        return page;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Set(int x, int y, bool ink = true) { m_ink[size_t(y) * m_width + x] = ink; }
    void Fill(int x0, int y0, int x1, int y1)   // inclusive corners
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y);
    }
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_ink[size_t(y) * m_width + x];
    }

    // Black pixels of row y in [a, b) or column x in [a, b).
    int RowInk(int y, int a, int b) const
    {
        int n = 0;
        for (int x = a; x < b; ++x)
            n += Ink(x, y);
        return n;
    }
    int ColumnInk(int x, int a, int b) const
    {
        int n = 0;
        for (int y = a; y < b; ++y)
            n += Ink(x, y);
        return n;
    }
    // The run of equal pixels around p on a line of the given length.
    template<typename Pixel> static void NaiveRun(Pixel ink, int p, int length, int& start, int& end)
    {
        start = p;
        end = p;
        while (start > 0 && ink(start - 1) == ink(p))
            --start;
        while (end < length && ink(end) == ink(p))
            ++end;
    }

    TPageBitmap Bitmap(uint16_t flag = 1) const
    {
        TPageBitmap bitmap;
        bitmap.width = static_cast<uint16_t>(m_width);
        bitmap.height = static_cast<uint16_t>(m_height);
        bitmap.rowBytes = PageRowBytes(m_width);
        bitmap.imageBytes = uint32_t(bitmap.rowBytes) * m_height;
        bitmap.flag = flag;
        return bitmap;
    }
    // Paper as set bits (inverted for flag 0), the bottom row first; fill
    // bits are paper.
    std::vector<BYTE> Bits(uint16_t flag = 1) const
    {
        const int rowBytes = PageRowBytes(m_width);
        std::vector<BYTE> bits(size_t(rowBytes) * m_height, 0xFF);
        for (int y = 0; y < m_height; ++y) {
            BYTE* pRow = &bits[size_t(m_height - 1 - y) * rowBytes];
            for (int x = 0; x < m_width; ++x) {
                if (Ink(x, y))
                    pRow[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
            }
            if (flag == 0) {
                for (int i = 0; i < rowBytes; ++i)
                    pRow[i] = static_cast<BYTE>(~pRow[i]);
            }
        }
        return bits;
    }

private:
    int m_width;
    int m_height;
    std::vector<bool> m_ink;
};

// The page with its run lists built the way a page recogniser builds them.
struct BuiltRunLists {
    explicit BuiltRunLists(const RunListPage& page, uint16_t flag = 1)
        : bitmap(page.Bitmap(flag)), bits(page.Bits(flag)), image(bitmap, sixth, unit)
    {
        built = BuildRunLists(image, bitmap, bits.data());
    }

    TPageBitmap bitmap;
    std::vector<BYTE> bits;
    int16_t sixth = 50;
    int16_t unit = 4;
    CRunLengthImage image;
    int built = 0;
};

std::vector<int> RecordEnds(const TRunRecord* pRecord)
{
    return std::vector<int>(pRecord->Ends(), pRecord->Ends() + pRecord->EndCount());
}

// Every record against the drawn page: the header, the invariants, the
// runs (fill bits and columns white) and the lookups at every pixel.
void ExpectRunListsMatch(const RunListPage& page, const BuiltRunLists& built)
{
    ASSERT_EQ(built.built, 1);
    const CRunLengthImage& image = built.image;
    const int rowLength = PageRowBytes(page.Width()) * 8;
    int previous = 0;
    for (int y = 0; y < page.Height(); ++y) {
        const TRunRecord* pRecord = image.GetRowRecord(y, image.m_pRowData);
        ASSERT_NE(pRecord, nullptr);
        const std::vector<int> ends = RecordEnds(pRecord);
        ASSERT_EQ(ends.size() % 2, 0u) << "row " << y;
        ASSERT_EQ(ends.back(), rowLength) << "row " << y;
        EXPECT_EQ(pRecord->previousLength, previous) << "row " << y;
        EXPECT_EQ(pRecord->blackCount, page.RowInk(y, 0, page.Width())) << "row " << y;
        previous = pRecord->length;
        // Decode the runs back into pixels, fill bits included.
        int at = 0;
        for (size_t k = 0; k < ends.size(); ++k) {
            ASSERT_GE(ends[k], at) << "row " << y;
            for (; at < ends[k]; ++at)
                ASSERT_EQ(page.Ink(at, y), k % 2 == 1) << "pixel " << at << ", " << y;
        }
        for (int x = 0; x < page.Width(); ++x) {
            int start = x;
            int end = 0;
            const int kind = image.GetRowRunAt(start, end, y);
            int naiveStart = 0;
            int naiveEnd = 0;
            RunListPage::NaiveRun([&](int p) { return page.Ink(p, y); }, x, page.Width(), naiveStart, naiveEnd);
            ASSERT_EQ(kind, page.Ink(x, y) ? RUN_BLACK : RUN_WHITE) << x << ", " << y;
            ASSERT_EQ(start, naiveStart) << x << ", " << y;
            ASSERT_EQ(end, naiveEnd) << x << ", " << y;
        }
    }
    previous = 0;
    for (int x = 0; x < page.Width(); ++x) {
        const TRunRecord* pRecord = image.GetColumnRecord(x, image.m_pColumnData);
        ASSERT_NE(pRecord, nullptr);
        const std::vector<int> ends = RecordEnds(pRecord);
        ASSERT_EQ(ends.size() % 2, 0u) << "column " << x;
        ASSERT_EQ(ends.back(), page.Height()) << "column " << x;
        EXPECT_EQ(pRecord->previousLength, previous) << "column " << x;
        EXPECT_EQ(pRecord->blackCount, page.ColumnInk(x, 0, page.Height())) << "column " << x;
        previous = pRecord->length;
        for (int y = 0; y < page.Height(); ++y) {
            int start = y;
            int end = 0;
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

// Captures message boxes instead of showing them.
class RunListMessages {
public:
    RunListMessages()
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            texts.push_back(box.text());
            captions.push_back(box.windowTitle());
            return QMessageBox::Ok;
        });
    }
    ~RunListMessages() { SetMessageBoxHook({}); }
    std::vector<QString> texts;
    std::vector<QString> captions;
};

TEST(RunLengthImage, BothBuildersAgreeWithTheBitmapOnRandomPages)
{
    std::mt19937 random(54);
    // Widths across byte and word edges, heights across offset groups.
    const struct {
        int width;
        int height;
        int inkPercent;
    } cases[] = {{1, 1, 50}, {7, 3, 50}, {8, 17, 50}, {16, 16, 90}, {17, 33, 10}, {40, 20, 50},
                 {63, 35, 30}, {64, 48, 70}, {65, 2, 50}, {100, 70, 5}, {33, 50, 100}, {33, 50, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.inkPercent << "%");
        const RunListPage page = RunListPage::Random(c.width, c.height, c.inkPercent, random);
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
    page.Fill(0, 1, 39, 1);
    page.Set(0, 2);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;

    const TRunRecord* pWhite = image.GetRowRecord(0, image.m_pRowData);
    EXPECT_EQ(RecordEnds(pWhite), (std::vector<int>{64, 64}));
    EXPECT_EQ(pWhite->length, 10);
    EXPECT_EQ(pWhite->blackCount, 0);
    EXPECT_EQ(pWhite->previousLength, 0);

    const TRunRecord* pBlack = image.GetRowRecord(1, image.m_pRowData);
    EXPECT_EQ(RecordEnds(pBlack), (std::vector<int>{0, 40, 64, 64}));
    EXPECT_EQ(pBlack->blackCount, 40);
    EXPECT_EQ(pBlack->previousLength, 10);

    // Black from the first pixel: the first white run is empty.
    EXPECT_EQ(RecordEnds(image.GetRowRecord(2, image.m_pRowData)), (std::vector<int>{0, 1, 64, 64}));

    // Column records end at the height; the fill columns are not records.
    EXPECT_EQ(RecordEnds(image.GetColumnRecord(0, image.m_pColumnData)), (std::vector<int>{1, 3}));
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
        int end = -7;
        EXPECT_EQ(image.GetRowRunAt(start, end, c.y), c.kind) << c.x << ", " << c.y;
        EXPECT_EQ(start, c.start) << c.x << ", " << c.y;
        EXPECT_EQ(end, c.end) << c.x << ", " << c.y;
    }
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
    const auto* pRecord = reinterpret_cast<const TRunRecord*>(entries);
    int start = 0;
    int end = 0;
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 0, 9, start, end), RUN_WHITE);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 4, 9, start, end), RUN_BLACK);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 5));
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 6, 7, start, end), RUN_WHITE);
    EXPECT_EQ(std::pair(start, end), std::pair(5, 7));
    EXPECT_EQ(CRunLengthImage::FindRunInRecord(pRecord, 9, 12, start, end), RUN_BLACK);
    EXPECT_EQ(std::pair(start, end), std::pair(9, 9));
}

TEST(RunLengthImage, CountBlackInRangeAgreesWithTheBitmap)
{
    std::mt19937 random(7);
    const RunListPage page = RunListPage::Random(45, 30, 40, random);
    const BuiltRunLists built(page);
    const CRunLengthImage& image = built.image;
    std::uniform_int_distribution<int> position(-3, 50);
    for (int i = 0; i < 2000; ++i) {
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
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, 100);
    auto* pData = static_cast<uint16_t*>(GlobalLock(hBlock));
    size_t nBytes = 100;
    const size_t nUsed = BuildRowRuns(bitmap, bits.data(), hBlock, pData, nBytes);
    EXPECT_GT(nUsed, 0u);
    EXPECT_EQ(nBytes, 100u + 640000u);
    EXPECT_EQ(GlobalSize(hBlock), nBytes);
    EXPECT_EQ(pData, GlobalLock(hBlock));
    // The entries used end right after the last row's record.
    int16_t sixth = 50;
    int16_t unit = 4;
    CRunLengthImage image(bitmap, sixth, unit);
    const TRunRecord* pLast = image.GetRowRecord(19, pData);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(pLast) + pLast->length, pData + nUsed);
    GlobalFree(hBlock);
}

TEST(RunLengthImage, TallPagesOfManyRunsStayInsideTheColumnBlock)
{
    // Every column alternates at every row: sixteen columns need 192,160
    // entries, more than the head room kept before each group.
    RunListPage page(16, 12000);
    for (int y = 0; y < page.Height(); y += 2)
        page.Fill(0, y, 15, y);
    const TPageBitmap bitmap = page.Bitmap();
    const std::vector<BYTE> bits = page.Bits();
    // Head room enough by the group check, too little for the group.
    size_t nBytes = 2 * (10 + 170000);
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    auto* pData = static_cast<uint16_t*>(GlobalLock(hBlock));
    const size_t nUsed = BuildColumnRuns(bitmap, bits.data(), hBlock, pData, nBytes);
    // The second group holds the sixteen white fill columns.
    EXPECT_EQ(nUsed, 10u + 16u * 12010u + 16u * 10u);
    EXPECT_GE(nBytes / 2, nUsed);
    EXPECT_EQ(GlobalSize(hBlock), nBytes);

    int16_t sixth = 50;
    int16_t unit = 4;
    CRunLengthImage image(bitmap, sixth, unit);
    image.m_hColumnBlock = hBlock;
    image.m_pColumnData = pData;
    for (int x = 0; x < 16; ++x) {
        const TRunRecord* pRecord = image.GetColumnRecord(x, image.m_pColumnData);
        ASSERT_EQ(pRecord->EndCount(), 12002);
        EXPECT_EQ(pRecord->blackCount, 6000);
        EXPECT_EQ(pRecord->LastEnd(), 12000);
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
        RunListMessages messages;
        const BuiltRunLists built(page);
        EXPECT_EQ(built.built, 0) << c.width << " x " << c.height;
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QString(LoadStringResource(IDS_IMAGE_NOT_RECOGNIZABLE)));
        EXPECT_EQ(messages.captions[0], QString("ERROR"));
    }
    // The largest page that fits is built.
    RunListPage widest(32767, 1);
    widest.Set(32766, 0);
    RunListMessages messages;
    const BuiltRunLists built(widest);
    EXPECT_EQ(built.built, 1);
    EXPECT_TRUE(messages.texts.empty());
    int x = 32766;
    int end = 0;
    EXPECT_EQ(built.image.GetRowRunAt(x, end, 0), RUN_BLACK);
    EXPECT_EQ(std::pair(x, end), std::pair(32766, 32767));
}

} // namespace
} // namespace tv
