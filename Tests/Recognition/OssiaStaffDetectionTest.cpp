#include "DrawnPage.h"
#include "Recognition/OssiaStaffDetection.h"
#include "Recognition/PageRecognizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {

namespace {

using test::DrawnPageRun;
using test::StaffPage;

constexpr int OSSIA_TEST_TOP = 100;
constexpr int OSSIA_TEST_LEFT = 400;
constexpr int OSSIA_TEST_SPACING = 20;

// Lines drawn from 30 pixels left of the box to the given length into it,
// the first at row 110, each next one the spacing given below it; the box
// reaches 40 pixels further right and from row 100 to two reference
// spacings below the last line.
struct OssiaDrawing {
    std::vector<int> spacings;
    int length = 600;
};

struct OssiaRun {
    StaffPage page{1200, 600};
    std::unique_ptr<DrawnPageRun> pRun;
    TShortRect box{};
    std::vector<int16_t> rows = std::vector<int16_t>(2000, 0);

    explicit OssiaRun(const OssiaDrawing& drawing)
    {
        int y = OSSIA_TEST_TOP + 10;
        page.Line(OSSIA_TEST_LEFT - 30, OSSIA_TEST_LEFT + drawing.length, y);
        for (int d : drawing.spacings) {
            y += d;
            page.Line(OSSIA_TEST_LEFT - 30, OSSIA_TEST_LEFT + drawing.length, y);
        }
        pRun = std::make_unique<DrawnPageRun>(page);
        box = TShortRect{OSSIA_TEST_LEFT, OSSIA_TEST_TOP, static_cast<int16_t>(OSSIA_TEST_LEFT + drawing.length + 40),
                         static_cast<int16_t>(y + 2 * OSSIA_TEST_SPACING)};
    }

    // Detection over a table of the given number of staves, the box
    // searched over staff 1 with insertion.
    bool Detect(int nStaves, int16_t& nRight, int16_t nInsert = 1, int16_t nIndex = 1)
    {
        TStaffTable& table = *pRun->table;
        table = TStaffTable{};
        for (int i = 0; i < nStaves; ++i) {
            FillStraightStaff(table.records[i], 100, 1100, 300 + 10 * i, 0, OSSIA_TEST_SPACING, 2);
            table.records[i].columnInk() = 100 + i;
        }
        table.staffCount() = nStaves;
        DetectOssiaStaff(*pRun->Set().GetRunImage(), table.records[1], rows.data(), box, nIndex, nRight, table,
                         nInsert);
        return table.staffCount() > nStaves;
    }
};

} // namespace

// Five lines a staff: each spacing within a fifth of the one before, at
// least 0.7 of the box across and five reference spacings long.
TEST(OssiaStaffDetection, FindsFiveEvenLinesAcrossTheBox)
{
    struct Case {
        const char* pszName;
        OssiaDrawing drawing;
        bool bFound;
    };
    const Case cases[] = {
        {"even", {{10, 10, 10, 10}}, true},
        {"10 10 12 10", {{10, 10, 12, 10}}, true},
        {"10 10 13", {{10, 10, 13, 10}}, false},
        {"four lines", {{10, 10, 10}}, false},
        // 0.7 of the box but shorter than five spacings of 20.
        {"narrow", {{10, 10, 10, 10}, 100}, false},
        // Lines closer than a quarter spacing are one line.
        {"doubled line", {{4, 10, 10, 10}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        OssiaRun run(c.drawing);
        int16_t nRight = -1;
        EXPECT_EQ(run.Detect(3, nRight), c.bFound);
        if (!c.bFound) {
            EXPECT_EQ(nRight, -1);
            continue;
        }
        const TStaffRecord& ossia = run.pRun->table->records[1];
        EXPECT_EQ(ossia.ossiaMark(), 1);
        EXPECT_EQ(ossia.columnInk(), 2);
        EXPECT_EQ(ossia.lineSpacing(), c.drawing.spacings.back());
        // Widened over the lines' ink; the box's own width is never cut.
        EXPECT_EQ(ossia.leftX(), OSSIA_TEST_LEFT - 30);
        EXPECT_EQ(ossia.rightX(), run.box.right);
        EXPECT_EQ(nRight, ossia.rightX());
        ASSERT_EQ(ossia.knotCount(), 2);
        int y = OSSIA_TEST_TOP + 10;
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(ossia.knots[0].lineY(j), y);
            EXPECT_EQ(ossia.knots[1].lineY(j), y);
            if (j < 4)
                y += c.drawing.spacings[static_cast<size_t>(j)];
        }
        EXPECT_EQ(ossia.knots[0].x(), ossia.leftX());
        EXPECT_EQ(ossia.knots[1].x(), ossia.rightX());
    }
}

// Inserted at the index, the staff searched and those below move one
// place down and the two are joined; appended, the new staff joins the
// one above; a full table takes nothing.
TEST(OssiaStaffDetection, InsertsAppendsOrRefusesWhenTheTableIsFull)
{
    const OssiaDrawing even{{10, 10, 10, 10}};
    {
        OssiaRun run(even);
        int16_t nRight = 0;
        ASSERT_TRUE(run.Detect(3, nRight));
        const TStaffTable& table = *run.pRun->table;
        EXPECT_EQ(table.staffCount(), 4);
        EXPECT_EQ(table.records[0].columnInk(), 100);
        EXPECT_EQ(table.records[1].ossiaMark(), 1);
        EXPECT_EQ(table.records[2].columnInk(), 101);
        EXPECT_EQ(table.records[3].columnInk(), 102);
        EXPECT_EQ(table.records[1].leftEdgeFlags(), STAFF_JOINS_BELOW);
        EXPECT_EQ(table.records[2].leftEdgeFlags(), STAFF_JOINS_ABOVE);
    }
    {
        // The staff below already joined from above: the ossia takes both.
        OssiaRun run(even);
        int16_t nRight = 0;
        TStaffTable& table = *run.pRun->table;
        table = TStaffTable{};
        for (int i = 0; i < 2; ++i)
            FillStraightStaff(table.records[i], 100, 1100, 300 + 100 * i, 0, OSSIA_TEST_SPACING, 2);
        table.records[1].leftEdgeFlags() = STAFF_JOINS_ABOVE;
        table.staffCount() = 2;
        DetectOssiaStaff(*run.pRun->Set().GetRunImage(), table.records[1], run.rows.data(), run.box, 1, nRight, table,
                         1);
        EXPECT_EQ(table.records[1].leftEdgeFlags(), STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE);
        EXPECT_EQ(table.records[2].leftEdgeFlags(), STAFF_JOINS_ABOVE);
    }
    {
        OssiaRun run(even);
        int16_t nRight = 0;
        ASSERT_TRUE(run.Detect(3, nRight, 0));
        const TStaffTable& table = *run.pRun->table;
        EXPECT_EQ(table.records[1].columnInk(), 101);
        EXPECT_EQ(table.records[3].ossiaMark(), 1);
        EXPECT_EQ(table.records[3].leftEdgeFlags(), STAFF_JOINS_ABOVE);
    }
    {
        OssiaRun run(even);
        int16_t nRight = -1;
        EXPECT_FALSE(run.Detect(STAFF_TABLE_MAX_STAVES, nRight));
        EXPECT_EQ(nRight, -1);
        EXPECT_EQ(run.pRun->table->records[1].columnInk(), 101);
        EXPECT_EQ(run.pRun->table->records[STAFF_TABLE_MAX_STAVES - 1].columnInk(), 100 + STAFF_TABLE_MAX_STAVES - 1);
    }
}

} // namespace tv
