// The pedal mark recognisers: candidates drawn in code with their features
// given, the engraved Ped. and star marks of the dynamics page and of the
// signs snippet with the features the classifier computes, and the marks'
// emit.

#include "BuilderSymbolPage.h"
#include "DrawnPage.h"
#include "GeneratedPages.h"
#include "RecognitionWorkerPage.h"
#include "Recognition/DynamicsClassifier.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PedalSymbol.h"
#include "Resources/ResourceIds.h"
#include "Score/PedalChunk.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tv::test {
namespace {

constexpr std::array<int, 6> PED_REFERENCE = {278, 167, 25, 13, 0, 5};
constexpr std::array<int, 6> STAR_REFERENCE = {227, 8, 5, 2, 0, 0};

// One level staff of spacing 20, lines 400 .. 480 from x 50 to 1150;
// candidates are drawn under it, from row 520 on.
class PedalDrawnPage {
public:
    static constexpr int SPACING = 20;

    explicit PedalDrawnPage(const std::function<void(StaffPage&)>& draw) : page(1200, 800)
    {
        draw(page);
        table = std::make_unique<TStaffTable>();
        page.StraightStaff(table->records[0], 50, 1150, 400, SPACING);
        table->staffCount() = 1;
        run = std::make_unique<DrawnPageRun>(page);
        classifier = std::make_unique<CDynamicsClassifier>(run->Set().GetRunImage(), table.get(), buffer.data(),
                                                           static_cast<int>(buffer.size()), &run->Set());
    }

    int Ped(const CRect& box, const std::array<int, 6>& features)
    {
        classifier->SetFeatures(features, box.Width() * box.Height() / 2);
        return run->Set().m_ped.Recognize(box, 0, classifier.get());
    }
    int Star(const CRect& box, const std::array<int, 6>& features, int nInk)
    {
        classifier->SetFeatures(features, nInk);
        return run->Set().m_star.Recognize(box, 0, classifier.get());
    }

    StaffPage page;
    std::unique_ptr<TStaffTable> table;
    std::unique_ptr<DrawnPageRun> run;
    std::vector<int16_t> buffer = std::vector<int16_t>(2048);
    std::unique_ptr<CDynamicsClassifier> classifier;
};

// A Ped. shape in the box: the P's stem down the four left columns from six
// rows under the top to stemBottom, a heavy bar over the lowest six rows
// to barRight.
void DrawPed(StaffPage& page, const CRect& box, int stemBottom, int barRight)
{
    page.Fill(CRect(box.left, box.top + 6, box.left + 4, stemBottom));
    page.Fill(CRect(box.left, box.bottom - 6, barRight, box.bottom));
}

std::array<int, 6> Shifted(std::array<int, 6> features, int k, int delta)
{
    features[k] += delta;
    return features;
}

// Each case draws its own candidate; the answer is the truncated distance
// or -1.
TEST(PedalPed, SizeDistancePositionAndProfilesDecide)
{
    const CRect box(200, 520, 260, 560);   // 3 × 2 spacings
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
        std::array<int, 6> features;
        int nAnswer;
    };
    const auto ped = [&](StaffPage& p) { DrawPed(p, box, box.bottom, box.right); };
    // A dot of the given height at the right end, after a gap.
    const auto dotted = [&](int height) {
        return [=](StaffPage& p) {
            DrawPed(p, box, box.bottom, 250);
            p.Fill(CRect(254, box.bottom - height, 260, box.bottom));
        };
    };
    const CRect wide(200, 520, 280, 560);
    const CRect high(200, 514, 260, 560);
    const CRect higher(200, 513, 260, 560);
    const CRect above(200, 300, 260, 340);
    const Case cases[] = {
        {"the prototype", ped, box, PED_REFERENCE, 0},
        {"4 spacings wide", [&](StaffPage& p) { DrawPed(p, wide, wide.bottom, wide.right); }, wide, PED_REFERENCE, -1},
        {"2.3 spacings high", [&](StaffPage& p) { DrawPed(p, high, high.bottom, high.right); }, high,
         Shifted(PED_REFERENCE, 5, 6), 6},
        {"2.35 spacings high", [&](StaffPage& p) { DrawPed(p, higher, higher.bottom, higher.right); }, higher,
         PED_REFERENCE, -1},
        {"at the limit", ped, box, Shifted(PED_REFERENCE, 0, 45), 45},
        {"past the limit", ped, box, Shifted(PED_REFERENCE, 0, 46), -1},
        {"above the staff", [&](StaffPage& p) { DrawPed(p, above, above.bottom, above.right); }, above, PED_REFERENCE,
         -1},
        {"heavy rows at the top",
         [](StaffPage& p) {
             p.Fill(CRect(200, 520, 204, 560));
             p.Fill(CRect(200, 520, 260, 526));
         },
         box, PED_REFERENCE, -1},
        {"the stem in the last third",
         [](StaffPage& p) {
             p.Fill(CRect(250, 520, 254, 560));
             p.Fill(CRect(200, 554, 260, 560));
         },
         box, PED_REFERENCE, -1},
        {"a dot after a gap", dotted(6), box, PED_REFERENCE, 0},
        {"a dot higher than half a spacing", dotted(11), box, PED_REFERENCE, -1},
        {"a stem higher than 0.9 of the box with a gap",
         [&](StaffPage& p) {
             dotted(6)(p);
             p.Fill(CRect(200, 520, 204, 526));
         },
         box, PED_REFERENCE, -1},
        {"two gaps after the stem",
         [&](StaffPage& p) {
             DrawPed(p, box, box.bottom, 240);
             p.Fill(CRect(244, 556, 248, 560));
             p.Fill(CRect(254, 554, 260, 560));
         },
         box, PED_REFERENCE, -1},
        {"white from the left past the centre high up", [&](StaffPage& p) { DrawPed(p, box, 541, box.right); }, box,
         PED_REFERENCE, -1},
        {"white past the centre within a fifth of a spacing of the bottom",
         [&](StaffPage& p) {
             DrawPed(p, CRect(200, 520, 260, 556), 556, 260);
             p.Fill(CRect(235, 556, 260, 560));
         },
         box, PED_REFERENCE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PedalDrawnPage page(c.draw);
        EXPECT_EQ(page.Ped(c.box, c.features), c.nAnswer);
    }
}

// A star of ink everywhere but one pixel in five along the diagonals: no
// row empty or black across, every stroke short.
void DrawStar(StaffPage& page, const CRect& box)
{
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if ((x + y) % 5 != 0)
                page.Ink(x, y);
}

TEST(PedalStar, SizeDistanceFillPositionAndProfilesDecide)
{
    const CRect box(400, 530, 420, 550);   // one spacing square
    const int nFull = box.Width() * box.Height();
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
        std::array<int, 6> features;
        int nInk;
        int nAnswer;
    };
    const auto star = [&](StaffPage& p) { DrawStar(p, box); };
    const Case cases[] = {
        {"the prototype", star, box, STAR_REFERENCE, nFull * 4 / 5, 0},
        {"at the limit", star, box, Shifted(STAR_REFERENCE, 1, -35), nFull * 4 / 5, 35},
        {"past the limit", star, box, Shifted(STAR_REFERENCE, 1, 36), nFull * 4 / 5, -1},
        {"0.65 spacings wide", [](StaffPage& p) { DrawStar(p, CRect(400, 530, 413, 550)); }, CRect(400, 530, 413, 550),
         STAR_REFERENCE, 13 * 20 * 4 / 5, -1},
        {"40 % filled", star, box, STAR_REFERENCE, nFull * 40 / 100, 0},
        {"39 % filled", star, box, STAR_REFERENCE, nFull * 39 / 100, -1},
        {"a row black across",
         [&](StaffPage& p) {
             DrawStar(p, box);
             p.Fill(CRect(box.left, 538, box.right, 539));
         },
         box, STAR_REFERENCE, nFull * 4 / 5, -1},
        {"an empty row",
         [&](StaffPage& p) {
             DrawStar(p, CRect(box.left, box.top, box.right, 539));
             DrawStar(p, CRect(box.left, 540, box.right, box.bottom));
         },
         box, STAR_REFERENCE, nFull * 4 / 5, -1},
        {"a stroke through the centre row two spacings long",
         [&](StaffPage& p) {
             DrawStar(p, box);
             p.Fill(CRect(400, 510, 401, 550));
         },
         box, STAR_REFERENCE, nFull * 4 / 5, 0},
        {"a longer one",
         [&](StaffPage& p) {
             DrawStar(p, box);
             p.Fill(CRect(400, 509, 401, 550));
         },
         box, STAR_REFERENCE, nFull * 4 / 5, -1},
        {"above the staff", [](StaffPage& p) { DrawStar(p, CRect(400, 300, 420, 320)); }, CRect(400, 300, 420, 320),
         STAR_REFERENCE, nFull * 4 / 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PedalDrawnPage page(c.draw);
        EXPECT_EQ(page.Star(c.box, c.features, c.nInk), c.nAnswer);
    }
}

// An engraved page's pedal marks, its staves found as the pipeline finds
// them, and a dynamics classifier over it.
class EngravedPedalPage {
public:
    struct TMark {
        bool bPed = false;
        int staff = 0;
        CRect box;
    };

    // The facts give each box as left, top, right, bottom (bInclusive) or as
    // left, top, width, height, and the staff or not (the staff above the
    // mark then).
    EngravedPedalPage(const QString& piece, bool bInclusive)
    {
        m_loaded.facts = ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        m_loaded.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        EXPECT_EQ(recognizer.FindStaves(PageBitsOf(header)), 1);
        const TStaffTable& table = *recognizer.GetStaffTable();
        CLocMgrSet& set = recognizer.GetLocMgrs();
        classifier = std::make_unique<CDynamicsClassifier>(set.GetRunImage(), &table, buffer.data(),
                                                           static_cast<int>(buffer.size()), &set);
        for (const QJsonValue value : m_loaded.facts[QStringLiteral("pedals")].toArray()) {
            const QJsonObject pedal = value.toObject();
            const QJsonArray a = pedal[QStringLiteral("box")].toArray();
            TMark mark;
            mark.bPed = pedal[QStringLiteral("pedal")].toString() == QStringLiteral("Ped");
            mark.box = bInclusive ? CRect(a[0].toInt(), a[1].toInt(), a[2].toInt() + 1, a[3].toInt() + 1)
                                  : CRect(a[0].toInt(), a[1].toInt(), a[0].toInt() + a[2].toInt(),
                                          a[1].toInt() + a[3].toInt());
            mark.staff = pedal.contains(QStringLiteral("staff")) ? pedal[QStringLiteral("staff")].toInt() : 0;
            for (int k = 0; !pedal.contains(QStringLiteral("staff")) && k < table.staffCount(); ++k) {
                TStaffKnot lines{};
                lines.x() = (mark.box.left + mark.box.right) / 2;
                GetStaffLinesAt(&lines, &table.records[k]);
                if (lines.lineY(0) < mark.box.top)
                    mark.staff = k;
            }
            marks.push_back(mark);
        }
    }

    CLocMgrSet& Set() { return recognizer.GetLocMgrs(); }

    CPageRecognizer recognizer;
    std::vector<int16_t> buffer = std::vector<int16_t>(4096);
    std::unique_ptr<CDynamicsClassifier> classifier;
    std::vector<TMark> marks;

private:
    LoadedGeneratedPage m_loaded;
};

// The engraved marks of the dynamics page and of the signs snippet, fitted
// and measured by the classifier. Each star goes to the star recogniser;
// no mark to the Ped. recogniser, since LilyPond's P has a slanting stem
// and its tallest columns stand in the d, outside the first third the stem
// test reads (the pedal net's marks of the neural-net merge cover it).
TEST(PedalMarks, EngravedStarsAreTakenAndLilyPondsPedIsNot)
{
    for (const auto& [piece, bInclusive] : {std::pair{QStringLiteral("pages/dynamics/dynamics-300"), true},
                                            std::pair{QStringLiteral("pages/snippets/snippet-signs-300"), false}}) {
        SCOPED_TRACE(piece.toStdString());
        EngravedPedalPage page(piece, bInclusive);
        ASSERT_EQ(page.marks.size(), 4u);
        for (const EngravedPedalPage::TMark& mark : page.marks) {
            SCOPED_TRACE(testing::Message() << (mark.bPed ? "Ped" : "star") << " at " << mark.box.left << " staff "
                                            << mark.staff);
            CRect box = mark.box;
            ASSERT_TRUE(page.classifier->FitBox(box, mark.staff));
            EXPECT_EQ(box, mark.box);
            page.classifier->ComputeFeatures(box);
            EXPECT_EQ(page.Set().m_ped.Recognize(box, mark.staff, page.classifier.get()), -1);
            EXPECT_EQ(page.Set().m_star.Recognize(box, mark.staff, page.classifier.get()) >= 0, !mark.bPed);
        }
    }
}

// The entries become pedal marks, down for Ped. only; the set's lookup
// finds an entry whose edge the rectangle touches and takes its box.
TEST(PedalMarks, EntriesEmitDownAndUpAndAreFoundAtTheirEdges)
{
    BuilderSymbolPage page;
    CPedalPed ped(nullptr);
    CPedalStar star(nullptr);
    EXPECT_EQ(ped.GetKind(), TOOL_PEDAL_DOWN);
    EXPECT_EQ(star.GetKind(), TOOL_PEDAL_UP);
    ped.AddEntry(0, CRect(500, 700, 560, 740), 0);
    star.AddEntry(0, CRect(900, 710, 920, 730), 0);
    star.AddEntry(0, CRect(1400, 710, 1420, 730), 0);
    ped.Transfer(&page.Builder(), 0);
    star.Transfer(&page.Builder(), 0);
    int nDown = 0;
    int nUp = 0;
    for (const auto& pChunk : page.Measure()->GetChunks()) {
        if (const auto* pPedal = TagCast<CPedalChunk>(pChunk.get()))
            ++(pPedal->GetKind() == CPedalBaseChunk::kindPed ? nDown : nUp);
    }
    EXPECT_EQ(nDown, 1);
    EXPECT_EQ(nUp, 2);

    CRect touching(560, 740, 600, 780);
    EXPECT_TRUE(ped.Intersects(touching));
    EXPECT_EQ(touching, CRect(500, 700, 560, 740));
    CRect apart(561, 741, 600, 780);
    EXPECT_FALSE(ped.Intersects(apart));
}

} // namespace
} // namespace tv::test
