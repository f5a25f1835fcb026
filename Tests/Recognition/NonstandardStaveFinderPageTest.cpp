// Staff finding with setting 531 on: the page recogniser runs the finder of
// staves of one to six lines on drawn and generated pages.

#include "Recognition/PageRecognizer.h"

#include "CapturedMessageBoxes.h"
#include "GeneratedPages.h"
#include "RecognitionWorkerPage.h"
#include "Recognition/RecogList.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tv {
namespace {

// A page as recognition reads it: rows bottom-up, paper set.
struct NsfPageBits {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bits;

    NsfPageBits(int w, int h) : width(w), height(h), bits(size_t(PageRowBytes(w)) * h, 0xFF) {}

    void Fill(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                bits[size_t(height - 1 - y) * PageRowBytes(width) + (x >> 3)] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
    void Staff(int x0, int x1, int y, int n, int spacing = 20)
    {
        for (int j = 0; j < n; ++j)
            Fill(x0, y + j * spacing, x1, y + j * spacing + 3);
    }
};

// The generated page of the facts file as recognition reads it.
NsfPageBits NsfGeneratedPage(const QString& path, const QJsonObject& facts)
{
    test::ImagePtr image = test::ReadFactsPage(path, facts);
    EXPECT_TRUE(image);
    if (!image)
        return NsfPageBits(8, 8);
    NsfPageBits page(GetImageWidth(image.get()), GetImageHeight(image.get()));
    page.bits.assign(image->pBits, image->pBits + size_t(image->nStride) * page.height);
    for (BYTE& byte : page.bits)
        byte = static_cast<BYTE>(~byte);   // the toolkit sets ink, recognition paper
    return page;
}

// The facts files of the pages of staves that need not have five lines.
QStringList NsfPageFacts()
{
    QStringList paths;
    const QDir dir(TestDataPath(QStringLiteral("pages/nonstandard")));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Staff finding on the page with setting 531 on or off: FindStaves' result.
int16_t NsfFindStaves(CPageRecognizer& recognizer, const NsfPageBits& page, bool bNonstandard)
{
    page_test::SettingsScope settings;
    settings.SetInternalBool(SETTING_NONSTANDARD_STAVES, bNonstandard);
    recognizer.SetResolution(300);
    recognizer.SetPageSize(page.width, page.height);
    return recognizer.FindStaves(page.bits.data());
}

// The line rows of the record at x.
TStaffKnot NsfRecordLinesAt(const TStaffRecord& record, int x)
{
    TStaffKnot knot{};
    knot.x() = x;
    GetStaffLinesAt(&knot, &record);
    return knot;
}

TEST(NonstandardStaveFinderPage, ABlankPageFailsWithoutAMessage)
{
    test::CapturedMessageBoxes messages;
    CPageRecognizer recognizer;
    EXPECT_EQ(NsfFindStaves(recognizer, NsfPageBits(2400, 1200), true), 0);
    EXPECT_TRUE(messages.texts.empty());
}

// With 531 on a page of a five-line staff and a six-line tablature staff
// gets both, with the table's header, the skew and the systems set.
TEST(NonstandardStaveFinderPage, TheSettingChoosesTheFinderOfTablature)
{
    NsfPageBits page(2400, 1400);
    page.Staff(200, 2200, 300, 5);
    page.Staff(200, 2200, 500, 6, 24);
    page.Fill(200, 300, 203, 623);   // the system's line at the left
    for (const bool bNonstandard : {false, true}) {
        SCOPED_TRACE(bNonstandard ? "531 on" : "531 off");
        CPageRecognizer recognizer;
        ASSERT_EQ(NsfFindStaves(recognizer, page, bNonstandard), 1);
        const TStaffTable& table = *std::as_const(recognizer).GetStaffTable();
        ASSERT_GE(table.staffCount(), 1);
        EXPECT_EQ(table.skew(), 0);
        EXPECT_EQ(table.currentIndex(), 0);
        if (!bNonstandard) {
            // The classic finder takes five lines only.
            for (int i = 0; i < table.staffCount(); ++i)
                EXPECT_EQ(table.records[i].knots[0].lineCount(), 5);
            continue;
        }
        ASSERT_EQ(table.staffCount(), 2);
        EXPECT_EQ(table.currentRecord, &table.records[0]);
        EXPECT_EQ(table.records[0].knots[4].lineCount(), 5);
        EXPECT_EQ(table.records[1].knots[4].lineCount(), 6);
        EXPECT_EQ(table.records[1].lineSpacing(), 24);
        EXPECT_EQ(table.records[1].knots[0].spacingHint(), 22);
        EXPECT_EQ(table.records[1].columnInk(), 3);
        // GetSystems ran: the line at the left joins the two staves.
        EXPECT_TRUE(table.records[0].leftEdgeFlags() & STAFF_JOINS_BELOW);
        EXPECT_TRUE(table.records[1].leftEdgeFlags() & STAFF_JOINS_ABOVE);
    }
}

// A failed system search fails the page on this path too.
TEST(NonstandardStaveFinderPage, AFailedSystemSearchFailsThePage)
{
    NsfPageBits page(2400, 1400);
    page.Staff(200, 2200, 300, 5);
    page.Staff(200, 2200, 600, 5);
    CPageRecognizer recognizer;
    test::CountingBlockAllocator allocator;
    // The system search's profile block, twice the page width.
    allocator.nRefuseBytes = 2 * 2400;
    allocator.InstallOn(recognizer);
    test::CapturedMessageBoxes messages;
    EXPECT_EQ(NsfFindStaves(recognizer, page, true), 0);
    EXPECT_EQ(messages.texts.size(), 1u);
}

// The generated pages with 531 on: every staff the facts give, with its line
// count in every knot and its lines where the facts measured them, the
// split flags of side-by-side systems, the drum line with the page's
// spacing, and no rule.
TEST(NonstandardStaveFinderPage, GeneratedPagesGetTheirStaves)
{
    const QStringList paths = NsfPageFacts();
    ASSERT_EQ(paths.size(), 5);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QJsonObject facts = test::ReadPageFacts(path);
        const NsfPageBits page = NsfGeneratedPage(path, facts);
        CPageRecognizer recognizer;
        ASSERT_EQ(NsfFindStaves(recognizer, page, true), 1);
        const TStaffTable& table = *std::as_const(recognizer).GetStaffTable();
        const QJsonArray staves = facts[QStringLiteral("staves")].toArray();
        ASSERT_EQ(table.staffCount(), staves.size());
        // The table holds a split system fragment by fragment: each record
        // is matched to the staff of the facts at its left end and top line.
        std::vector<bool> matched(size_t(staves.size()), false);
        for (int i = 0; i < table.staffCount(); ++i) {
            SCOPED_TRACE(i);
            const TStaffRecord& record = table.records[i];
            int best = -1;
            for (int f = 0; f < staves.size(); ++f) {
                const QJsonObject staff = staves[f].toObject();
                const int top = staff[QStringLiteral("lines")][0][QStringLiteral("knots")][0][1].toInt();
                if (!matched[size_t(f)] && std::abs(staff[QStringLiteral("left")].toInt() - record.leftX()) <= 8 &&
                    std::abs(top - record.knots[0].lineY(0)) <= 8)
                    best = f;
            }
            ASSERT_GE(best, 0);
            matched[size_t(best)] = true;
            const QJsonObject staff = staves[best].toObject();
            const int n = staff[QStringLiteral("line_count")].toInt();
            for (const TStaffKnot& knot : record.knots) {
                EXPECT_EQ(knot.lineCount(), n);
                EXPECT_EQ(knot.spacingHint(), record.knots[0].spacingHint());
            }
            EXPECT_EQ(record.splitFlags() & (STAFF_SPLIT_LEFT | STAFF_SPLIT_RIGHT), staff[QStringLiteral("split")].toInt());
            EXPECT_NEAR(record.rightX(), staff[QStringLiteral("right")].toInt(), 8);
            if (n == 1) {
                EXPECT_EQ(record.lineSpacing(), record.knots[0].spacingHint());
            }
            const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
            for (int j = 0; j < n; ++j) {
                for (const QJsonValue knot : lines[j][QStringLiteral("knots")].toArray()) {
                    const int x = knot[0].toInt();
                    const double middle = (knot[1].toInt() + knot[2].toInt()) / 2.0;
                    EXPECT_NEAR(NsfRecordLinesAt(record, x).lineY(j), middle, 2.0) << "line " << j << " at " << x;
                }
            }
        }
        // Side by side: the fragments' first and last staves are marked.
        for (int i = 0; i < table.staffCount(); ++i) {
            const int flags = table.records[i].splitFlags();
            if (flags & STAFF_SPLIT_LEFT) {
                EXPECT_TRUE(flags & (STAFF_SPLIT_LEFT_TOP | STAFF_SPLIT_LEFT_BOTTOM));
            }
            if (flags & STAFF_SPLIT_RIGHT) {
                EXPECT_TRUE(flags & (STAFF_SPLIT_RIGHT_TOP | STAFF_SPLIT_RIGHT_BOTTOM));
            }
        }
    }
}

// Every five-line staff of the finder lies where the classic finder puts it,
// within 2 x unit, on the generated pages of both kinds; but staves that
// touch, whose lines the classic finder groups one line off (the facts hold
// there, see above).
TEST(NonstandardStaveFinderPage, FiveLineStavesAgreeWithTheClassicFinder)
{
    QStringList paths = NsfPageFacts().filter(QRegularExpression(QStringLiteral("^((?!touching).)*$")));
    for (const QString& path : test::GeneratedPageFacts())
        if (path.endsWith(QStringLiteral("-300.json")))
            paths << path;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const NsfPageBits page = NsfGeneratedPage(path, test::ReadPageFacts(path));
        CPageRecognizer classic;
        CPageRecognizer nonstandard;
        ASSERT_EQ(NsfFindStaves(classic, page, false), 1);
        ASSERT_EQ(NsfFindStaves(nonstandard, page, true), 1);
        const TStaffTable& a = *std::as_const(classic).GetStaffTable();
        const TStaffTable& b = *std::as_const(nonstandard).GetStaffTable();
        const int tolerance = 2 * classic.GetUnit();
        int compared = 0;
        for (int i = 0; i < b.staffCount(); ++i) {
            const TStaffRecord& staff = b.records[i];
            if (staff.knots[0].lineCount() != 5)
                continue;
            SCOPED_TRACE(i);
            const int x = (staff.leftX() + staff.rightX()) / 2;
            const TStaffKnot lines = NsfRecordLinesAt(staff, x);
            // The classic staff over the same columns whose top line is nearest.
            const TStaffRecord* pMatch = nullptr;
            for (int k = 0; k < a.staffCount(); ++k)
                if (a.records[k].leftX() <= x && x <= a.records[k].rightX() &&
                    (pMatch == nullptr || std::abs(NsfRecordLinesAt(a.records[k], x).lineY(0) - lines.lineY(0)) <
                                              std::abs(NsfRecordLinesAt(*pMatch, x).lineY(0) - lines.lineY(0))))
                    pMatch = &a.records[k];
            ASSERT_NE(pMatch, nullptr);
            const int left = std::max(staff.leftX(), pMatch->leftX());
            const int right = std::min(staff.rightX(), pMatch->rightX());
            for (int k = 0; k <= 8; ++k) {
                const int column = left + (right - left) * k / 8;
                const TStaffKnot mine = NsfRecordLinesAt(staff, column);
                const TStaffKnot theirs = NsfRecordLinesAt(*pMatch, column);
                for (int j = 0; j < 5; ++j)
                    EXPECT_NEAR(mine.lineY(j), theirs.lineY(j), tolerance) << "line " << j << " at " << column;
            }
            EXPECT_NEAR(staff.leftX(), pMatch->leftX(), 4 * tolerance);
            EXPECT_NEAR(staff.rightX(), pMatch->rightX(), 4 * tolerance);
            ++compared;
        }
        EXPECT_GT(compared, 0);
    }
}

// A page recognised with 531 on becomes a page score whose staves keep their
// line counts: the six-line and four-line tablature staves among them, with
// their frets.
TEST(NonstandardStaveFinderPage, ATablaturePageBecomesAPageScoreWithItsTablature)
{
    test::RecognitionWorkerPage worker;
    worker.m_settings.SetInternalBool(SETTING_NONSTANDARD_STAVES, true);
    test::LoadedGeneratedPage page;
    page.LoadImage(TestDataPath(QStringLiteral("pages/nonstandard/tablature-300.tif")));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    test::ExpectNoPageBlocks(recognizer);
    const CSystemManager& systems = *worker.m_pBuilder->GetPart()->GetSystemManager();
    ASSERT_EQ(systems.GetStaffCount(), 3);
    ASSERT_GE(systems.GetSystemCount(), 1);
    const CSystem& system = *systems.GetSystem(0);
    std::vector<int> counts;
    for (int s = 0; s < systems.GetStaffCount(); ++s)
        counts.push_back(system.GetMeasure(s)->GetStaffLineCount());
    EXPECT_EQ(counts, (std::vector<int>{5, 6, 4}));
    // Frets are read on the tablature staves only: the staff of notes above
    // them gets none.
    std::vector<int> tabStems(static_cast<size_t>(systems.GetStaffCount()), 0);
    for (int i = 0; i < systems.GetSystemCount(); ++i)
        for (int s = 0; s < systems.GetStaffCount(); ++s)
            if (const CMeasure* pMeasure = systems.GetSystem(i)->GetMeasure(s))
                for (const auto& pChunk : pMeasure->GetChunks())
                    if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                        for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v)
                            tabStems[static_cast<size_t>(s)] += IsA<CTabulatureStemChunk>(pEvent->GetVoiceChunk(v));
    EXPECT_EQ(tabStems[0], 0);
    EXPECT_GT(tabStems[1], 0);
    EXPECT_GT(tabStems[2], 0);
}

} // namespace
} // namespace tv
