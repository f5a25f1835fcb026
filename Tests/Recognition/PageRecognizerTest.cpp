#include "Recognition/PageRecognizer.h"

#include "CapturedMessageBoxes.h"
#include "DrawnPage.h"
#include "GeneratedPages.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "StaffTestRecords.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::StaffPage;

// A recogniser over the page with its run lists built and its tables held:
// staff finding ran on it, whatever it found.
std::unique_ptr<CPageRecognizer> RecognizerOver(const StaffPage& page, int dpi)
{
    auto recognizer = std::make_unique<CPageRecognizer>();
    recognizer->SetResolution(dpi);
    recognizer->SetPageSize(page.Width(), page.Height());
    recognizer->FindStaves(page.Bits());
    EXPECT_NE(recognizer->GetRuns().m_pRowData, nullptr);
    EXPECT_NE(recognizer->GetStaffTable(), nullptr);
    return recognizer;
}

// The generated page of the facts as recognition reads it.
StaffPage GeneratedStaffPage(const QString& path, const QJsonObject& facts)
{
    test::ImagePtr image = test::ReadFactsPage(path, facts);
    EXPECT_TRUE(image);
    if (!image)
        return StaffPage(8, 8);
    StaffPage page(GetImageWidth(image.get()), GetImageHeight(image.get()));
    std::vector<BYTE> bits(image->pBits, image->pBits + size_t(image->nStride) * page.Height());
    for (BYTE& byte : bits)
        byte = static_cast<BYTE>(~byte);   // the toolkit sets ink, recognition paper
    page.SetBits(std::move(bits));
    return page;
}

// A recogniser that found the staves of the page.
std::unique_ptr<CPageRecognizer> StavesFoundOn(const StaffPage& page, int dpi)
{
    auto recognizer = std::make_unique<CPageRecognizer>();
    recognizer->SetResolution(dpi);
    recognizer->SetPageSize(page.Width(), page.Height());
    EXPECT_EQ(recognizer->FindStaves(page.Bits()), 1);
    return recognizer;
}

struct SkewStaff {
    int width;
    int drift;
};

// A recogniser that ran staff finding on a blank 300-dpi page: it holds the
// page's staff table, cleared, for the staves a test writes into it.
std::unique_ptr<CPageRecognizer> RecognizerWithClearedTable()
{
    auto recognizer = RecognizerOver(StaffPage(2400, 100), 300);
    EXPECT_EQ(recognizer->GetStaffTable()->staffCount(), 0);
    return recognizer;
}

// The skew of a 300 dpi page whose staves have the given widths and drifts;
// the table afterwards into pAfter.
int SkewOf(const std::vector<SkewStaff>& staves, TStaffTable* pAfter = nullptr)
{
    auto recognizer = RecognizerWithClearedTable();
    TStaffTable* pTable = recognizer->GetStaffTable();
    int top = 100;
    for (const SkewStaff& staff : staves) {
        FillStraightStaff(pTable->records[pTable->staffCount()++], 200, 200 + staff.width, top, staff.drift);
        top += 300;
    }
    const int skew = recognizer->EstimateSkew();
    EXPECT_EQ(pTable->skew(), skew);
    if (pAfter != nullptr)
        *pAfter = *pTable;
    return skew;
}

TEST(PageRecognizerSkew, AgreeingStavesGiveTheMeanSlope)
{
    const std::vector<SkewStaff> fiveDown(5, {1600, 20});
    EXPECT_EQ(SkewOf(fiveDown), 80);   // (10 + 1600) / 20 each
    const std::vector<SkewStaff> fiveUp(5, {1600, -20});
    EXPECT_EQ(SkewOf(fiveUp), -80);
    // One flat staff does not outvote four leaning ones.
    EXPECT_EQ(SkewOf({{1600, 20}, {1600, 20}, {1600, 20}, {1600, 20}, {1600, 5}}), 80);
    // Rounded mean: 1640 / 41 = 40 and (1630 + 0) / 30 = 54 give 47.
    EXPECT_EQ(SkewOf({{1620, 41}, {1615, 30}}), (40 + 54 + 1) / 2);
    EXPECT_EQ(SkewOf({{1620, -41}, {1615, -30}}), (-40 - 54 - 1) / 2);
}

TEST(PageRecognizerSkew, DisagreeingOrLevelStavesGiveZero)
{
    EXPECT_EQ(SkewOf({{1600, 0}}), 0);
    EXPECT_EQ(SkewOf({{1600, 15}, {1600, -15}}), 0);
    EXPECT_EQ(SkewOf({{1000, 20}, {1000, -20}}), 0);
    EXPECT_EQ(SkewOf({{1600, 30}, {1600, 30}, {1600, 30}, {1600, 0}}), 0);
    EXPECT_EQ(SkewOf({}), 0);
}

// At 300 dpi a staff must be wider than 800 px to have its drift measured;
// a narrower one keeps the drift it has, and without one it does not vote:
// the staves of a short last system do not make a turned page look level.
TEST(PageRecognizerSkew, NarrowStavesKeepTheirDriftAndVoteOnlyWithOne)
{
    auto table = std::make_unique<TStaffTable>();
    EXPECT_EQ(SkewOf({{801, 40}, {801, 40}}), (20 + 801) / 40);
    EXPECT_EQ(SkewOf({{800, 40}, {801, 40}}, table.get()), (20 + 801) / 40);
    EXPECT_EQ(table->records[0].drift(), 0);
    EXPECT_EQ(table->records[1].drift(), 40);
    EXPECT_EQ(SkewOf({{1600, 20}, {1600, 20}, {1600, 20}, {1600, 20}, {500, 0}, {500, 0}}), 80);
    EXPECT_EQ(SkewOf({{500, 0}, {500, 0}}), 0);

    auto recognizer = RecognizerWithClearedTable();
    TStaffTable& held = *recognizer->GetStaffTable();
    held.staffCount() = 1;
    FillStraightStaff(held.records[0], 0, 500, 100, 0);
    held.records[0].drift() = -30;
    EXPECT_EQ(recognizer->EstimateSkew(), (15 + 500) / -30);
    EXPECT_EQ(held.records[0].drift(), -30);
}

TEST(PageRecognizer, ResolutionSetsTheSizeUnits)
{
    struct Case {
        int dpiIn, dpi, unit, sixth;
    };
    for (const Case& c : {Case{0, 300, 4, 50}, Case{100, 100, 1, 16}, Case{50, 50, 1, 8}, Case{600, 600, 9, 100}}) {
        CPageRecognizer recognizer;
        recognizer.SetResolution(c.dpiIn);
        EXPECT_EQ(recognizer.GetDpi(), c.dpi);
        EXPECT_EQ(recognizer.GetUnit(), c.unit);
        EXPECT_EQ(recognizer.GetSixth(), c.sixth);
    }
}

TEST(PageRecognizer, InflatedRectanglesAreClampedToThePage)
{
    struct Case {
        TShortRect rect;
        int dx, dy;
        TShortRect result;
        int nUnclamped;
    };
    CPageRecognizer recognizer;
    recognizer.SetPageSize(100, 80);
    for (const Case& c : {Case{{20, 20, 30, 30}, 5, 5, {15, 15, 35, 35}, 1},
                          Case{{5, 5, 10, 10}, 10, 0, {0, 5, 20, 10}, 0},
                          Case{{90, 70, 95, 75}, 10, 10, {80, 60, 100, 80}, 0},
                          Case{{0, 0, 100, 80}, 0, 0, {0, 0, 100, 80}, 1},
                          // Shrunk to nothing: returned as it is, off the page or not.
                          Case{{-20, 10, -10, 20}, -10, 0, {-10, 10, -20, 20}, 1},
                          // The edges wrap at 16 bits.
                          Case{{0, 0, 32767, 10}, 1, 0, {-1, 0, -32768, 10}, 1}}) {
        TShortRect rect = c.rect;
        EXPECT_EQ(InflateRectInPage(recognizer, rect, c.dx, c.dy), c.nUnclamped) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(rect, c.result) << c.rect.left << "," << c.rect.top;
    }
}

struct DrawnStaves {
    int dpi;
    int spacing;
    int thickness;
    int drift;
};

TEST(PageRecognizerCandidates, FiveCandidatesPerDrawnStaffWithTheirSpacing)
{
    const DrawnStaves cases[] = {
        {300, 20, 3, 0}, {300, 20, 2, 20}, {300, 24, 3, -25}, {200, 14, 2, 0}, {150, 10, 1, 0}, {600, 40, 5, 10}};
    for (const DrawnStaves& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, spacing " << c.spacing << ", drift " << c.drift);
        const int width = c.dpi * 8;
        const int left = c.dpi / 3;
        const int right = width - c.dpi / 3;
        StaffPage page(width, c.dpi * 4);
        for (int s = 0; s < 3; ++s)
            page.Staff(left, right, c.dpi / 2 + s * c.dpi, c.spacing, c.thickness, c.drift);
        auto recognizer = RecognizerOver(page, c.dpi);
        TLineCandidateList list{};
        ASSERT_GT(recognizer->CollectLineCandidates(list), 0);
        ASSERT_EQ(list.CandidateCount(), 15);
        EXPECT_NEAR(list.header.spacing, c.spacing, 1);
        for (int i = 1; i <= 15; ++i) {
            // Followed to both ends, across the steps of a drifting line.
            EXPECT_NEAR(list[i].leftX, left, recognizer->GetUnit()) << i;
            EXPECT_NEAR(list[i].rightX, right, recognizer->GetUnit()) << i;
            EXPECT_NEAR(list[i].rightY - list[i].leftY, c.drift, c.thickness) << i;
        }
    }
}

TEST(PageRecognizerCandidates, LinesMissingTheCentreOrIsolatedAreNoStaff)
{
    StaffPage page(2400, 1200);
    page.Staff(100, 1000, 100, 20, 3);     // left of the centre band
    page.Staff(300, 2100, 500, 20, 3);
    page.Line(300, 2100, 1000, 3);         // a lone rule far below
    auto recognizer = RecognizerOver(page, 300);
    TLineCandidateList list{};
    ASSERT_TRUE(recognizer->CollectLineCandidates(list));
    ASSERT_EQ(list.CandidateCount(), 5);
    EXPECT_EQ(list[1].row, 500);
    EXPECT_EQ(list[5].row, 580);
}

TEST(PageRecognizerCandidates, BridgedRunsJoinShortPiecesAcrossNarrowGaps)
{
    StaffPage page(480, 4);
    page.Line(10, 20, 1);
    page.Line(60, 200, 1);
    page.Line(203, 215, 1);   // short, gaps of 3 on both sides
    page.Line(218, 400, 1);
    page.Line(100, 120, 2);   // short, far from everything
    auto recognizer = RecognizerOver(page, 300);   // bridges below 37 / 4 and 37 / 2
    const CRunLengthImage& runs = recognizer->GetRuns();
    const TRunRecord* pRow = runs.GetRowRecord(1, runs.m_pRowData);
    const TRunRecord* pLone = runs.GetRowRecord(2, runs.m_pRowData);
    struct Case {
        const TRunRecord* pRecord;
        int x;
        int length;
        int end;
    };
    const Case cases[] = {
        {pRow, 15, 10, 20},     // the first piece stays alone
        {pRow, 100, 140, 200},  // long enough alone
        {pRow, 205, 340, 400},  // the short piece with both neighbours
        {pRow, 201, 155, 215},  // a narrow gap between two pieces
        {pRow, 30, 0, 0},       // a wide gap
        {pRow, 450, 0, 0},
        {pRow, -1, 0, 0},
        {pRow, 480, 0, 0},
        {pLone, 110, 20, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        int end = -7;
        EXPECT_EQ(recognizer->GetBridgedRunAt(c.pRecord, c.x, end), c.length);
        if (c.length > 0) {
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(PageRecognizerCandidates, MergeDistanceWithoutSpacingFollowsTheResolution)
{
    for (const auto& [dpiIn, distance] : {std::pair{600, 14}, {300, 11}, {200, 9}, {400, 12 + 3 - 4}, {150, 4 + 1 + 2}}) {
        SCOPED_TRACE(dpiIn);
        CPageRecognizer recognizer;
        recognizer.SetResolution(dpiIn);
        recognizer.SetPageSize(2400, 100);
        TLineCandidateList list{};
        list.header.count = 3;
        list[1] = TLineCandidate{100, 10, 300, 10, 100, 300, 10, 10, {0, 0}};
        const auto y = static_cast<int16_t>(10 + distance);
        list[2] = TLineCandidate{100, y, 400, y, 100, 400, y, 10, {0, 0}};
        // Two short lines exactly the merge distance apart stay two.
        EXPECT_EQ(recognizer.MergeCandidates(list), 3);
        EXPECT_EQ(list.header.mergeSpacing, distance);
        list.header.count = 3;
        list[2].leftY = list[2].rightY = list[2].row = static_cast<int16_t>(10 + distance - 1);
        EXPECT_EQ(recognizer.MergeCandidates(list), 2);
        EXPECT_EQ(list[1].rightX, 400);   // the longer one stays
    }
}

TEST(PageRecognizerStaves, RuledPagesOfTooManyLinesAndBlankPagesFail)
{
    for (const auto& [lines, result] : {std::pair{198, 1}, {199, 0}, {0, 0}}) {
        SCOPED_TRACE(lines);
        StaffPage page(800, 2100);
        for (int i = 0; i < lines; ++i)
            page.Line(0, 800, 20 + 10 * i, 2);
        CPageRecognizer recognizer;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(page.Width(), page.Height());
        EXPECT_EQ(recognizer.FindStaves(page.Bits()), result);
        if (result == 1) {
            // The finder's own blocks are gone, the page's tables stay: the
            // row and column runs, the staff table and both barline tables.
            EXPECT_EQ(recognizer.GetHeldBlockCount(), 5);
            ASSERT_NE(recognizer.GetStaffTable(), nullptr);
            EXPECT_NE(recognizer.GetBarlineTable(), nullptr);
            EXPECT_NE(recognizer.GetSpaceBarlineTable(), nullptr);
            EXPECT_GE(recognizer.GetHeldBlockBytes(), sizeof(TStaffTable) + 2 * STAFF_BARLINE_TABLE_BYTES);
            // The next page starts from fresh run lists and cleared tables.
            const int staves = recognizer.GetStaffTable()->staffCount();
            recognizer.GetStaffTable()->staffCount() = staves + 3;
            recognizer.GetBarlineTable()[0] = 1;
            EXPECT_EQ(recognizer.FindStaves(page.Bits()), 1);
            EXPECT_EQ(recognizer.GetStaffTable()->staffCount(), staves);
            EXPECT_EQ(recognizer.GetBarlineTable()[0], 0);
        }
    }
}

// On the generated level pages every staff that crosses the page's centre
// gives its five lines and the spacing estimate is the engraved spacing.
TEST(PageRecognizerCandidates, GeneratedPagesGiveFiveCandidatesPerStaff)
{
    for (const QString& path : test::GeneratedPageFacts()) {
        const QJsonObject facts = test::ReadPageFacts(path);
        if (facts[QStringLiteral("rotation")].toDouble() != 0)
            continue;
        SCOPED_TRACE(path.toStdString());
        const StaffPage page = GeneratedStaffPage(path, facts);
        auto recognizer = RecognizerOver(page, facts[QStringLiteral("dpi")].toInt());
        TLineCandidateList list{};
        ASSERT_GT(recognizer->CollectLineCandidates(list), 0);
        // Only the staves that cross the page's centre give candidates.
        const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
        const int middle = facts[QStringLiteral("width")].toInt() / 2;
        int crossing = 0;
        for (const QJsonValue staff : staves)
            crossing += staff[QStringLiteral("left")].toInt() < middle && staff[QStringLiteral("right")].toInt() > middle;
        EXPECT_EQ(list.CandidateCount(), 5 * crossing);
        EXPECT_NEAR(list.header.spacing, staves[0][QStringLiteral("spacing")].toDouble(), 1.0);
    }
}

// The classic finder on the generated page of the facts: each staff the
// facts list, in page order, with its five lines where the generator drew
// them, its ends and spacing, and the systems of the music; a rotated page
// comes back skewed.
void ExpectStavesOfFacts(const QString& path)
{
    const QJsonObject facts = test::ReadPageFacts(path);
    SCOPED_TRACE(path.toStdString());
    const StaffPage page = GeneratedStaffPage(path, facts);
    auto recognizer = StavesFoundOn(page, facts[QStringLiteral("dpi")].toInt());
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    const TStaffTable& table = *recognizer->GetStaffTable();
    const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
    ASSERT_EQ(table.staffCount(), staves.size());
    if (facts[QStringLiteral("rotation")].toDouble() != 0) {
        EXPECT_NE(table.skew(), 0);
        return;
    }
    EXPECT_EQ(table.skew(), 0);
    const int unit = recognizer->GetUnit();
    for (int i = 0; i < staves.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject staff = staves[i].toObject();
        const TStaffRecord& record = table.records[i];
        EXPECT_NEAR(record.lineSpacing(), staff[QStringLiteral("spacing")].toDouble(), 1.0);
        EXPECT_NEAR(record.leftX(), staff[QStringLiteral("left")].toInt(), 2 * unit);
        EXPECT_NEAR(record.rightX(), staff[QStringLiteral("right")].toInt(), 2 * unit);
        const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
        for (int j = 0; j < lines.size(); ++j) {
            for (const QJsonValue& drawn : lines[j][QStringLiteral("knots")].toArray()) {
                TStaffKnot at{};
                at.x() = drawn[0].toInt();
                GetStaffLinesAt(&at, &record);
                ASSERT_EQ(at.lineCount(), 5);
                EXPECT_GE(at.lineY(j), drawn[1].toInt() - 1) << "x " << at.x() << " line " << j;
                EXPECT_LE(at.lineY(j), drawn[2].toInt() + 1) << "x " << at.x() << " line " << j;
            }
        }
    }
    // Each system a chain of staves joined at the left.
    int first = 0;
    for (const QJsonValue& system : facts[QStringLiteral("systems")].toArray()) {
        const int size = system[QStringLiteral("staves")].toInt();
        for (int k = 0; k < size; ++k) {
            const int flags = table.records[first + k].leftEdgeFlags();
            EXPECT_EQ((flags & STAFF_JOINS_ABOVE) != 0, k > 0) << "staff " << first + k;
            EXPECT_EQ((flags & STAFF_JOINS_BELOW) != 0, k < size - 1) << "staff " << first + k;
            EXPECT_EQ(table.records[first + k].splitFlags(), 0);
            // The barlines of a system join its staves at the right too.
            const int rightFlags = table.records[first + k].rightEndFlags();
            EXPECT_EQ((rightFlags & STAFF_JOINS_BELOW) != 0, k < size - 1) << "staff " << first + k;
            EXPECT_EQ((rightFlags & STAFF_JOINS_ABOVE) != 0, k > 0) << "staff " << first + k;
        }
        first += size;
    }
}

TEST(PageRecognizerStaves, GeneratedPagesGiveTheirStavesAndSystems)
{
    for (const QString& path : test::GeneratedPageFacts())
        ExpectStavesOfFacts(path);
}

// Ragged pages, whose lines end where their music does: staves that stop
// short of the centre band, or end inside it, are found all the same, in
// page order, and end where their ink ends.
TEST(PageRecognizerStaves, RaggedPagesGiveTheirStavesInPageOrder)
{
    for (const char* name : {"times/times-16-a", "times/times-16-b", "times/times-20-a", "times/times-20-b",
                             "times/times-24-a", "times/times-24-b"})
        ExpectStavesOfFacts(TestDataPath(QStringLiteral("pages/%1.json").arg(QLatin1String(name))));
}

// A group of straight lines in entries 4 on, the spacing apart.
TStaffGroup StraightGroup(int lines, int left, int right, int top, int spacing)
{
    TStaffGroup group{};
    for (int j = 0; j < lines; ++j) {
        TGroupLine& line = group.entries[4 + j];
        line.first() = GROUP_LINE_FIRST_POINT;
        line.end() = GROUP_LINE_FIRST_POINT + 8;
        const int y = top + j * spacing;
        for (int p = 0; p < 4; ++p) {
            line.X(p) = static_cast<int16_t>(left + (right - left) * p / 3);
            line.Y(p) = static_cast<int16_t>(y);
        }
    }
    group.firstLine() = 4;
    group.endLine() = static_cast<int16_t>(4 + lines);
    group.spacing() = static_cast<int16_t>(spacing);
    return group;
}

TEST(PageRecognizerAssembly, OuterLinesAreAddedWhileThePageHasRoom)
{
    const struct {
        int height;
        int top;
        int linesAfter;
        int firstY;
    } cases[] = {
        {400, 100, 7, 60},   // two copies above, two below
        {60, 10, 3, 10},     // no room either way: the loop still ends
        {130, 10, 6, 10},    // room below only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        CPageRecognizer recognizer;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(800, c.height);
        TStaffGroup group = StraightGroup(3, 100, 700, c.top, 20);
        EXPECT_EQ(recognizer.TrimStaffGroup(group, true), c.linesAfter);
        EXPECT_EQ(group.entries[group.firstLine()].Y(0), c.firstY);
        // Level copies stand around the page centre.
        if (c.linesAfter > 3) {
            EXPECT_EQ(group.entries[group.endLine() - 1].X(0), 400 - 40);
        }
    }
    // Down to five lines, the shorter outer line first.
    CPageRecognizer recognizer;
    recognizer.SetResolution(300);
    recognizer.SetPageSize(800, 400);
    TStaffGroup group = StraightGroup(6, 100, 700, 100, 20);
    group.entries[4].X(0) = 300;
    EXPECT_EQ(recognizer.TrimStaffGroup(group, false), 5);
    EXPECT_EQ(group.firstLine(), 5);
}

TEST(PageRecognizerAssembly, StaffRecordsTakeTheirKnotsAndRejectNarrowOrCrowdedStaves)
{
    StaffPage page(2000, 600);
    auto recognizer = RecognizerOver(page, 300);
    auto table = std::make_unique<TStaffTable>();
    TStaffGroup group = StraightGroup(5, 100, 1700, 100, 20);
    // Eight points to a line give nine knots from 1/16 of the width on.
    for (int j = 0; j < 5; ++j) {
        TGroupLine& line = group.entries[4 + j];
        line.end() = GROUP_LINE_FIRST_POINT + 16;
        for (int p = 0; p < 8; ++p) {
            line.X(p) = static_cast<int16_t>(100 + 1600 * p / 7);
            line.Y(p) = static_cast<int16_t>(100 + 20 * j + (p == 7 ? 7 : 0));
        }
    }
    recognizer->FindEndClusters(group, 0);
    recognizer->FindEndClusters(group, 1);
    ASSERT_EQ(recognizer->WriteStaffRecord(*table, group), 1);
    EXPECT_EQ(table->staffCount(), 1);
    EXPECT_EQ(table->currentIndex(), 1);
    const TStaffRecord& record = table->records[0];
    ASSERT_EQ(record.knotCount(), 9);
    const int xs[9] = {100, 200, 300, 500, 900, 1300, 1500, 1600, 1700};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(record.knots[k].x(), xs[k]) << k;
    EXPECT_EQ(record.knots[8].lineY(4), 187);
    EXPECT_EQ(record.lineSpacing(), 20);

    const struct {
        const char* what;
        int right;
        int spacing;
    } rejected[] = {{"narrower than an eighth of the page", 100 + 2000 / 8 - 1, 20}, {"lines too close", 1700, 7}};
    for (const auto& c : rejected) {
        SCOPED_TRACE(c.what);
        TStaffGroup narrow = StraightGroup(5, 100, c.right, 100, c.spacing);
        narrow.spacing() = 20;
        recognizer->FindEndClusters(narrow, 0);
        recognizer->FindEndClusters(narrow, 1);
        EXPECT_EQ(recognizer->WriteStaffRecord(*table, narrow), 0);
        EXPECT_EQ(table->staffCount(), 1);
        EXPECT_EQ(table->records[1].knotCount(), 0);
    }

    // Lines that are the edges of a solid block.
    StaffPage black(2000, 600);
    black.Line(100, 1700, 100, 81);
    auto blackRecognizer = RecognizerOver(black, 300);
    TStaffGroup block = StraightGroup(5, 100, 1700, 100, 20);
    blackRecognizer->FindEndClusters(block, 0);
    blackRecognizer->FindEndClusters(block, 1);
    EXPECT_EQ(blackRecognizer->WriteStaffRecord(*table, block), 0);
    EXPECT_EQ(table->staffCount(), 1);
}

// Pages drawn in code: what the finder must not take for a staff.
TEST(PageRecognizerAssembly, NoStaffFromTooFewLinesOrNarrowStaves)
{
    const struct {
        const char* what;
        int staves;
    } cases[] = {{"two lines", 0}, {"a sixteenth of the page", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StaffPage page(2400, 1200);
        const std::string what = c.what;
        if (what == "two lines") {
            page.Line(200, 2200, 300, 3);
            page.Line(200, 2200, 320, 3);
        } else {
            page.Staff(1125, 1275, 300, 20, 3);
        }
        CPageRecognizer recognizer;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(page.Width(), page.Height());
        if (recognizer.FindStaves(page.Bits()) == 1) {
            EXPECT_EQ(recognizer.GetStaffTable()->staffCount(), c.staves);
        }
    }
}

TEST(PageRecognizerSystems, LeftLinesJoinStavesIntoSystems)
{
    // Two staves joined by a line at the left, a third with a stroke that
    // stays within it, and a fourth with none.
    StaffPage page(2400, 1400);
    for (const int top : {200, 400, 700, 1000})
        page.Staff(200, 2200, top, 20, 3);
    page.Line(197, 201, 200, 283);
    page.Line(197, 201, 700, 83);
    auto recognizer = StavesFoundOn(page, 300);
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    const TStaffTable& table = *recognizer->GetStaffTable();
    ASSERT_EQ(table.staffCount(), 4);
    const int joins = STAFF_JOINS_BELOW | STAFF_JOINS_ABOVE;
    EXPECT_EQ(table.records[0].leftEdgeFlags() & joins, STAFF_JOINS_BELOW);
    EXPECT_EQ(table.records[1].leftEdgeFlags() & joins, STAFF_JOINS_ABOVE);
    EXPECT_EQ(table.records[0].leftX(), table.records[1].leftX());
    EXPECT_NEAR(table.records[0].leftX(), 197, 2 * recognizer->GetUnit());
    EXPECT_EQ(table.records[2].leftEdgeFlags(), STAFF_LEFT_LINE);
    EXPECT_EQ(table.records[3].leftEdgeFlags(), 0);
    EXPECT_NEAR(table.records[3].leftX(), 200, recognizer->GetUnit());
    // Even staves, but not all in pairs: no grand staves.
    EXPECT_EQ(table.records[2].rightEndFlags() & joins, 0);
}

TEST(PageRecognizerSystems, ASystemSplitsAtItsWhiteGapWhileTheTableHasRoom)
{
    // Two joined staves whose lines break for half an inch: a coda beside
    // the system.
    StaffPage page(2400, 800);
    for (const int top : {200, 400}) {
        page.Staff(100, 1300, top, 20, 3);
        page.Staff(1450, 2300, top, 20, 3);
    }
    for (const auto& [filled, splits] : {std::pair{0, true}, {32, true}, {33, false}}) {
        SCOPED_TRACE(filled);
        auto recognizer = RecognizerOver(page, 300);
        // The system written over what staff finding found on the page: its
        // lines across the gap.
        TStaffTable& table = *recognizer->GetStaffTable();
        table = TStaffTable{};
        FillStraightStaff(table.records[0], 100, 2300, 200, 0);
        FillStraightStaff(table.records[1], 100, 2300, 400, 0);
        table.records[0].leftEdgeFlags() = STAFF_JOINS_BELOW;
        table.records[1].leftEdgeFlags() = STAFF_JOINS_ABOVE;
        table.staffCount() = 2;
        // Staves below that the split must move down, or that fill the table.
        for (int i = 0; i < filled; ++i)
            FillStraightStaff(table.records[table.staffCount()++], 100, 2300, 600, 0);
        const int before = table.staffCount();
        EXPECT_EQ(recognizer->SplitSystems(), 1);
        if (!splits) {
            EXPECT_EQ(table.staffCount(), before);
            EXPECT_EQ(table.records[0].splitFlags(), 0);
            EXPECT_EQ(table.records[before - 1].rightX(), 2300);
            continue;
        }
        ASSERT_EQ(table.staffCount(), before + 2);
        const int flags[4] = {STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_TOP, STAFF_SPLIT_LEFT | STAFF_SPLIT_LEFT_BOTTOM,
                              STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_TOP, STAFF_SPLIT_RIGHT | STAFF_SPLIT_RIGHT_BOTTOM};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(table.records[i].splitFlags(), flags[i]) << i;
        EXPECT_NEAR(table.records[0].rightX(), 1300, 2);
        EXPECT_NEAR(table.records[2].leftX(), 1450, 2);
        EXPECT_EQ(table.records[0].knots[table.records[0].knotCount() - 1].x(), table.records[0].rightX());
        EXPECT_EQ(table.records[2].knots[0].x(), table.records[2].leftX());
        EXPECT_EQ(table.records[2].knots[table.records[2].knotCount() - 1].x(), 2300);
        if (filled > 0) {
            EXPECT_EQ(table.records[4].knots[0].lineY(0), 600);
        }
    }
}

// Staves that miss the centre band are found beside it, in page order: a
// coda beside the staff that crosses the centre follows it as the right
// fragment of a split system, an indented
// fragment and a short last system come where they stand; three lines or a
// staff narrower than an eighth of the page make no staff.
TEST(PageRecognizerSideStaves, StavesBesideTheCentreAreFoundInPageOrder)
{
    StaffPage page(2400, 2000);
    struct Drawn {
        int left, right, top;
    };
    const Drawn staves[] = {{200, 2200, 150}, {200, 1500, 450}, {1700, 2300, 450},
                            {1500, 2200, 750}, {200, 900, 1050}, {200, 900, 1200}};
    for (const Drawn& d : staves)
        page.Staff(d.left, d.right, d.top, 20, 3);
    for (int row = 1050; row < 1283; ++row)
        page.Line(197, 201, row);   // the short system's first barline
    for (int j = 0; j < 3; ++j)
        page.Line(200, 900, 1500 + 20 * j, 3);
    page.Staff(1800, 2000, 1700, 20, 3);
    auto recognizer = StavesFoundOn(page, 300);
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    const TStaffTable& table = *recognizer->GetStaffTable();
    ASSERT_EQ(table.staffCount(), 6);
    const int unit = recognizer->GetUnit();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TStaffRecord& record = table.records[i];
        EXPECT_NEAR(record.leftX(), staves[i].left, 2 * unit);
        EXPECT_NEAR(record.rightX(), staves[i].right, 2 * unit);
        EXPECT_EQ(record.lineSpacing(), 20);
        TStaffKnot at{};
        at.x() = (staves[i].left + staves[i].right) / 2;
        GetStaffLinesAt(&at, &record);
        ASSERT_EQ(at.lineCount(), 5);
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(at.lineY(j), staves[i].top + 20 * j + 1, 1) << j;
    }
    // The coda and the staff beside it are the fragments of a split
    // system; the short system's staves are one system; the level page is
    // level.
    const int splitFlags[6] = {0, 1 | 2 | 4, 0x10 | 0x20 | 0x40, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.records[i].ints[20], splitFlags[i]) << i;
    EXPECT_EQ(table.records[4].ints[0] & 0xC, 4);
    EXPECT_EQ(table.records[5].ints[0] & 0xC, 8);
    EXPECT_EQ(table.header[4], 0);
}

// Two short staves in the same columns with a full staff between them are
// no fragment of one system: each keeps its place in page order.
TEST(PageRecognizerSideStaves, ShortStavesAroundAFullOneKeepPageOrder)
{
    StaffPage page(2400, 1200);
    const int tops[] = {150, 450, 750};
    const int rights[] = {1100, 2200, 1100};
    for (int i = 0; i < 3; ++i)
        page.Staff(200, rights[i], tops[i], 20, 3);
    auto recognizer = StavesFoundOn(page, 300);
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    const TStaffTable& table = *recognizer->GetStaffTable();
    ASSERT_EQ(table.staffCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table.records[i].knots[0].lineY(0), tops[i] + 1, 1);
        EXPECT_NEAR(table.records[i].rightX(), rights[i], 2 * recognizer->GetUnit());
    }
}

// A long level beam one spacing beside a staff is as long as a staff line
// when the true outer line is broken: the staff keeps its evenly spaced
// lines whose ink runs its length.
TEST(PageRecognizerStaves, ALongBeamBesideAStaffIsNoLineOfIt)
{
    struct Case {
        int beamLeft, beamRight, beamTop, thickness;   // beam
        int brokenLine, gapLeft, gapRight;             // a white gap in one line
    };
    for (const Case& c : {Case{400, 1800, 275, 10, 4, 1000, 1080}, Case{400, 1800, 278, 4, 4, 1000, 1080},
                          Case{300, 2000, 275, 10, 4, 600, 700}, Case{200, 1900, 396, 8, 0, 1700, 1800}}) {
        SCOPED_TRACE(c.beamLeft * 1000 + c.beamTop);
        StaffPage page(2400, 800);
        page.Staff(200, 2200, 300, 20, 3);
        page.Line(c.beamLeft, c.beamRight, c.beamTop, c.thickness);
        for (int x = c.gapLeft; x < c.gapRight; ++x)
            for (int row = 300 + 20 * c.brokenLine; row < 303 + 20 * c.brokenLine; ++row)
                page.Clear(x, row);
        auto recognizer = StavesFoundOn(page, 300);
        ASSERT_NE(recognizer->GetStaffTable(), nullptr);
        const TStaffTable& table = *recognizer->GetStaffTable();
        ASSERT_EQ(table.staffCount(), 1);
        const TStaffRecord& record = table.records[0];
        EXPECT_NEAR(record.leftX(), 200, 2 * recognizer->GetUnit());
        EXPECT_NEAR(record.rightX(), 2200, 2 * recognizer->GetUnit());
        for (const int x : {500, 1200, 1700}) {
            TStaffKnot at{};
            at.x() = x;
            GetStaffLinesAt(&at, &record);
            ASSERT_EQ(at.lineCount(), 5);
            for (int j = 0; j < 5; ++j)
                EXPECT_NEAR(at.lineY(j), 301 + 20 * j, 1) << "x " << x << " line " << j;
        }
    }
}

// On the generated page of long level beams no staff line is found in a
// beam's rows.
TEST(PageRecognizerStaves, GeneratedBeamsAreNoStaffLines)
{
    for (const QString& path : test::GeneratedPageFacts()) {
        const QJsonObject facts = test::ReadPageFacts(path);
        const QJsonArray beams = facts[QStringLiteral("beams")].toArray();
        if (beams.isEmpty())
            continue;
        SCOPED_TRACE(path.toStdString());
        auto recognizer = StavesFoundOn(GeneratedStaffPage(path, facts), facts[QStringLiteral("dpi")].toInt());
        ASSERT_NE(recognizer->GetStaffTable(), nullptr);
        const TStaffTable& table = *recognizer->GetStaffTable();
        ASSERT_EQ(table.staffCount(), facts[QStringLiteral("staves")].toArray().size());
        for (const QJsonValue beam : beams) {
            const int x = (beam[QStringLiteral("left")].toInt() + beam[QStringLiteral("right")].toInt()) / 2;
            for (int i = 0; i < table.staffCount(); ++i) {
                TStaffKnot at{};
                at.x() = x;
                GetStaffLinesAt(&at, &table.records[i]);
                for (int j = 0; j < at.lineCount(); ++j) {
                    const bool bInBeam = at.lineY(j) >= beam[QStringLiteral("top")].toInt() - 1 &&
                                         at.lineY(j) <= beam[QStringLiteral("bottom")].toInt() + 1;
                    EXPECT_FALSE(bInBeam) << "staff " << i << " line " << j << " at x " << x;
                }
            }
        }
    }
}

// A two-staff system with a coda beside it, half an inch apart: with the
// gap in the centre band the system is found whole and split at the gap;
// with the gap right of it the coda is found beside the centre band. Both
// give the same two fragments.
TEST(PageRecognizerSystems, ACodaBesideItsSystemBecomesItsRightFragment)
{
    for (const int gap : {1100, 1500}) {
        SCOPED_TRACE(gap);
        StaffPage page(2400, 800);
        for (const int top : {200, 400}) {
            page.Staff(100, gap, top, 20, 3);
            page.Staff(gap + 150, 2300, top, 20, 3);
        }
        for (const int x : {97, gap + 147})
            for (int row = 200; row < 483; ++row)
                page.Line(x, x + 4, row);
        auto recognizer = StavesFoundOn(page, 300);
        ASSERT_NE(recognizer->GetStaffTable(), nullptr);
        const TStaffTable& table = *recognizer->GetStaffTable();
        ASSERT_EQ(table.staffCount(), 4);
        const int flags[4] = {1 | 2, 1 | 4, 0x10 | 0x20, 0x10 | 0x40};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(table.records[i].ints[20], flags[i]) << i;
        const int unit = recognizer->GetUnit();
        EXPECT_NEAR(table.records[0].rightX(), gap, 2 * unit);
        EXPECT_NEAR(table.records[1].rightX(), gap, 2 * unit);
        EXPECT_NEAR(table.records[2].leftX(), gap + 150, 2 * unit);
        EXPECT_NEAR(table.records[3].rightX(), 2300, 2 * unit);
        EXPECT_NEAR(table.records[0].knots[0].lineY(0), table.records[2].knots[0].lineY(0), 1);
        EXPECT_NEAR(table.records[1].knots[0].lineY(0), table.records[3].knots[0].lineY(0), 1);
    }
}

// A blank letter page has no line to find: the finder fails. A page whose
// only staff misses the centre band has it found beside the band.
TEST(PageRecognizerStaves, ABlankPageFailsAndOneWithoutACentreLineKeepsItsStaff)
{
    for (const bool bSideStaff : {false, true}) {
        SCOPED_TRACE(bSideStaff);
        StaffPage page(2550, 3300);
        if (bSideStaff)
            page.Staff(150, 1000, 400, 20, 3);
        CPageRecognizer recognizer;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(page.Width(), page.Height());
        test::CapturedMessageBoxes messages;
        EXPECT_EQ(recognizer.FindStaves(page.Bits()), bSideStaff ? 1 : 0);
        EXPECT_TRUE(messages.texts.empty());
        if (bSideStaff) {
            const TStaffTable& table = *std::as_const(recognizer).GetStaffTable();
            ASSERT_EQ(table.staffCount(), 1);
            EXPECT_NEAR(table.records[0].leftX(), 150, 2 * recognizer.GetUnit());
            EXPECT_NEAR(table.records[0].rightX(), 1000, 2 * recognizer.GetUnit());
        }
    }
}

TEST(PageRecognizerStaves, StavesPastTheTableAreLeftWithAWarning)
{
    // 37 staves: 185 candidates, within the candidate list.
    StaffPage page(1200, 37 * 100 + 100);
    for (int i = 0; i < 37; ++i)
        page.Staff(100, 1100, 60 + 100 * i, 12, 2);
    test::CapturedMessageBoxes messages;
    auto recognizer = StavesFoundOn(page, 300);
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    EXPECT_EQ(recognizer->GetStaffTable()->staffCount(), 36);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QStringLiteral("This version recognize up to 36 staves on page."));
    EXPECT_EQ(messages.captions[0], QString(LoadStringResource(IDS_RECOGNITION_WARNING)));
}

TEST(PageRecognizerStaffPasses, SurroundingsTellBarlinesFromStemsWithHeads)
{
    StaffPage page(1600, 400);
    page.Staff(100, 1500, 200, 20, 2);
    for (int y = 200; y < 282; ++y) {
        page.Line(800, 803, y);    // a barline
        page.Line(1000, 1003, y);  // a stem ...
    }
    for (int y = 230; y < 252; ++y)
        page.Line(974, 1000, y);   // ... with its head
    auto recognizer = RecognizerOver(page, 300);
    TStaffRecord staff{};
    FillStraightStaff(staff, 100, 1500, 200, 0);
    auto around = [](int x) {
        TShortRect rect;
        SetShortRect(rect, x - 8, 200, x + 11, 282);
        return rect;
    };
    EXPECT_GT(recognizer->CheckColumnSurroundings(staff, around(800), 20), 0);
    EXPECT_LT(recognizer->CheckColumnSurroundings(staff, around(1000), 20), 0);
    // At the staff's end any stroke is accepted.
    EXPECT_EQ(recognizer->CheckColumnSurroundings(staff, around(1497), 20), 1);
}

TEST(PageRecognizerSystems, RightEndsStopAtAFinalBarlineOrASolidBlock)
{
    StaffPage page(2400, 1000);
    // A thick final barline within the staff ...
    page.Staff(200, 2000, 200, 20, 3);
    page.Line(1980, 1992, 200, 83);
    // ... and lines that run into a block reaching well beyond the staff.
    page.Staff(200, 2000, 600, 20, 3);
    page.Line(1900, 2100, 540, 210);
    auto recognizer = StavesFoundOn(page, 300);
    ASSERT_NE(recognizer->GetStaffTable(), nullptr);
    const TStaffTable& table = *recognizer->GetStaffTable();
    ASSERT_EQ(table.staffCount(), 2);
    EXPECT_NEAR(table.records[0].rightX(), 1992, 2 * recognizer->GetUnit());
    // Once a block was found, the other staves look two sixths further
    // and keep their ends.
    EXPECT_EQ(table.records[0].solidBlockX(), table.records[0].rightX() + 2 * recognizer->GetSixth());
    EXPECT_EQ(table.records[0].linesRightX(), table.records[0].rightX());
    EXPECT_NEAR(table.records[1].solidBlockX(), 1900, 2 * recognizer->GetUnit());
    EXPECT_LE(table.records[1].rightX(), 1900);
}

} // namespace
} // namespace tv
