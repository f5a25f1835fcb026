// The segno and coda search: blobs drawn in code over a staff with a
// scripted classifier (the blob tests, the jump entries a blob replaces,
// the window at each measure), and the engraved signs of the signs snippet
// found by the pipeline with the scripted and with the trained classifier.

#include "DrawnPage.h"
#include "GeneratedPages.h"
#include "SnippetPassRun.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/SegnoCoda.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tv::test {
namespace {

// Answers by a script and keeps the boxes it was asked about.
class ScriptedSegnoCoda : public CSegnoCodaClassifier {
public:
    explicit ScriptedSegnoCoda(std::function<char(const CRect&)> answer, std::vector<CRect>* pAsked = nullptr)
        : m_answer(std::move(answer)), m_pAsked(pAsked)
    {
    }
    char Classify(const CRunLengthImage&, const CRect& box) override
    {
        if (m_pAsked != nullptr)
            m_pAsked->push_back(box);
        return m_answer(box);
    }

private:
    std::function<char(const CRect&)> m_answer;
    std::vector<CRect>* m_pAsked;
};

// One level staff of spacing 20, lines 400 .. 480 from x 50 to 1150; the
// blobs are drawn above it before the run lists are built. The area of a
// measure starting at x 400 reaches from row 300 to the top line.
class SegnoCodaPage {
public:
    static constexpr int SPACING = 20;

    explicit SegnoCodaPage(const std::function<void(StaffPage&)>& draw, char answer = 'S') : page(1200, 800)
    {
        draw(page);
        table = std::make_unique<TStaffTable>();
        page.StraightStaff(table->records[0], 50, 1150, 400, SPACING);
        table->staffCount() = 1;
        run = std::make_unique<DrawnPageRun>(page);
        classifier = std::make_unique<ScriptedSegnoCoda>([answer](const CRect&) { return answer; }, &asked);
        search = std::make_unique<CSegnoCodaSearch>(Set(), table->records[0], 0, *classifier);
    }
    CLocMgrSet& Set() { return run->Set(); }
    CLocMgrJumps& Jumps() { return Set().m_jumps; }
    int Find(int areaLeft, int& scanX)
    {
        TShortRect area{};
        SetShortRect(area, areaLeft, 300, areaLeft + 400, 398);
        return search->FindSegnoCoda(area, columns.data(), rows.data(), scanX);
    }

    StaffPage page;
    std::unique_ptr<TStaffTable> table;
    std::unique_ptr<DrawnPageRun> run;
    std::vector<CRect> asked;
    std::unique_ptr<ScriptedSegnoCoda> classifier;
    std::unique_ptr<CSegnoCodaSearch> search;
    std::vector<int16_t> columns = std::vector<int16_t>(4096);
    std::vector<int16_t> rows = std::vector<int16_t>(4096);
};

// A coda: a ring around (cx, cy) and, with bStroke, a vertical stroke
// through it a spacing longer at each end.
void DrawCoda(StaffPage& page, int cx, int cy, bool bStroke)
{
    page.Oval(cx, cy, 15, 15, false);
    if (bStroke)
        page.Fill(CRect(cx - 1, cy - 35, cx + 1, cy + 36));
}

// Each blob is offered with its ink box, scanX starting at 0: what is
// classified, what is kept and where scanX ends.
TEST(SegnoCoda, ABlobIsClassifiedOnlyWhenItCouldBeASign)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
        char answer;
        bool bAsked;
        char kept;   // 0: nothing
        int scanX;
    };
    const Case cases[] = {
        {"1.4 spacings high", [](StaffPage& p) { p.Fill(CRect(300, 320, 330, 348)); }, CRect(300, 320, 330, 348), 'S',
         false, 0, 0},
        {"1.5 spacings high", [](StaffPage& p) { p.Fill(CRect(300, 320, 330, 350)); }, CRect(300, 320, 330, 350), 'S',
         true, 'S', 329},
        {"grown from its top band", [](StaffPage& p) { p.Fill(CRect(300, 320, 330, 360)); },
         CRect(300, 320, 330, 350), 'S', true, 'S', 329},
        {"grown to six spacings", [](StaffPage& p) {
             p.Fill(CRect(300, 320, 330, 350));
             p.Fill(CRect(330, 340, 440, 342));
         },
         CRect(300, 320, 330, 350), 'S', false, 0, 0},
        {"under a spacing wide", [](StaffPage& p) { p.Fill(CRect(300, 320, 319, 360)); }, CRect(300, 320, 319, 360),
         'S', false, 0, 0},
        {"other ink", [](StaffPage& p) { p.Fill(CRect(300, 320, 330, 350)); }, CRect(300, 320, 330, 350), '0', true, 0,
         329},
        {"a coda with its stroke", [](StaffPage& p) { DrawCoda(p, 315, 345, true); }, CRect(300, 310, 331, 381), 'C',
         true, 'C', 330},
        {"a C without a stroke", [](StaffPage& p) { DrawCoda(p, 315, 345, false); }, CRect(300, 330, 331, 361), 'C',
         true, 0, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegnoCodaPage page(c.draw, c.answer);
        int scanX = 0;
        page.search->ClassifySegnoCoda(c.box, scanX);
        EXPECT_EQ(!page.asked.empty(), c.bAsked);
        EXPECT_EQ(scanX, c.scanX);
        ASSERT_EQ(page.Jumps().GetCount(), c.kept != 0 ? 1 : 0);
        if (c.kept != 0) {
            const auto& entry = static_cast<const TLocMgrCodeData&>(page.Jumps().GetAt(0));
            EXPECT_EQ(entry.m_code, c.kept);
            EXPECT_EQ(entry.m_staff, 0);
            EXPECT_EQ(entry.m_rc, page.asked.front());
        }
    }
}

// A sign already kept is replaced by a larger blob it meets; a smaller one
// is dropped unclassified and only moves scanX. Entries it does not meet
// stay.
TEST(SegnoCoda, ALargerBlobReplacesASignASmallerOneOnlyMovesScanX)
{
    SegnoCodaPage page([](StaffPage& p) {
        p.Fill(CRect(300, 300, 340, 340));   // larger, over the entry
        p.Fill(CRect(600, 320, 620, 350));   // smaller, over the other
    });
    CLocMgrJumps& jumps = page.Jumps();
    jumps.Add(0, CRect(310, 310, 335, 335), 'C');
    jumps.Add(0, CRect(590, 310, 630, 355), 'S');
    jumps.Add(0, CRect(900, 310, 930, 340), 'S');
    int scanX = 0;
    page.search->ClassifySegnoCoda(CRect(300, 300, 340, 340), scanX);
    EXPECT_EQ(scanX, 339);
    page.search->ClassifySegnoCoda(CRect(600, 320, 620, 350), scanX);
    EXPECT_EQ(scanX, 619);
    EXPECT_EQ(page.asked, std::vector<CRect>{CRect(300, 300, 340, 340)});
    ASSERT_EQ(jumps.GetCount(), 3);
    EXPECT_EQ(jumps.GetAt(0).m_rc, CRect(590, 310, 630, 355));
    EXPECT_EQ(jumps.GetAt(1).m_rc, CRect(900, 310, 930, 340));
    EXPECT_EQ(jumps.GetAt(2).m_rc, CRect(300, 300, 340, 340));
    EXPECT_EQ(static_cast<const TLocMgrCodeData&>(jumps.GetAt(2)).m_code, 'S');
}

// The window of a measure starting at x 400 spans 320 .. 480 (from scanX
// + 1 when that is further right) and rows 300 .. 388; its strips are the
// columns darker than a spacing, each band of a strip a blob.
TEST(SegnoCoda, EachMeasureSearchesItsWindowAndMovesScanXOn)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        int scanX;
        std::vector<CRect> asked;
        int scanXAfter;
    };
    const auto nothing = [](StaffPage&) {};
    const Case cases[] = {
        {"nothing there", nothing, 0, {}, 480},
        {"nothing there, scanX beyond the window", nothing, 500, {}, 480},
        {"a blob", [](StaffPage& p) { p.Fill(CRect(380, 320, 410, 350)); }, 0, {CRect(380, 320, 410, 350)}, 409},
        {"a blob left of scanX", [](StaffPage& p) { p.Fill(CRect(330, 320, 360, 350)); }, 370, {}, 480},
        {"a blob left of the window", [](StaffPage& p) { p.Fill(CRect(280, 320, 315, 350)); }, 0, {}, 480},
        {"a strip open at the window's right edge", [](StaffPage& p) { p.Fill(CRect(460, 320, 490, 350)); }, 0, {},
         480},
        {"columns no darker than a spacing", [](StaffPage& p) { p.Fill(CRect(380, 320, 410, 340)); }, 0, {}, 480},
        {"two bands of one strip",
         [](StaffPage& p) {
             p.Fill(CRect(380, 300, 410, 330));
             p.Fill(CRect(380, 340, 410, 370));
         },
         0, {CRect(380, 300, 410, 330), CRect(380, 340, 410, 370)}, 409},
        {"a band open at the window's bottom", [](StaffPage& p) { p.Fill(CRect(380, 350, 410, 395)); }, 0,
         {CRect(380, 350, 410, 395)}, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegnoCodaPage page(c.draw, '0');
        int scanX = c.scanX;
        EXPECT_EQ(page.Find(400, scanX), 0);
        EXPECT_EQ(page.asked, c.asked);
        EXPECT_EQ(scanX, c.scanXAfter);
    }
}

const QString SIGNS_SNIPPET = QStringLiteral("pages/snippets/snippet-signs-300");

using TSign = std::pair<char, CRect>;

// The snippet's signs as (code, box) in reading order.
std::vector<TSign> SignsOfSnippet()
{
    std::vector<TSign> signs;
    const QJsonObject facts = ReadPageFacts(TestDataPath(SIGNS_SNIPPET + QStringLiteral(".json")));
    for (const QJsonValue value : facts[QStringLiteral("jumps")].toArray()) {
        const QJsonObject jump = value.toObject();
        const QJsonArray a = jump[QStringLiteral("box")].toArray();
        signs.emplace_back(jump[QStringLiteral("kind")].toString() == QStringLiteral("segno") ? 'S' : 'C',
                           CRect(a[0].toInt(), a[1].toInt(), a[0].toInt() + a[2].toInt(), a[1].toInt() + a[3].toInt()));
    }
    return signs;
}

// The jump entries of a recognition of the snippet with the classifiers
// the factory makes, line by line and left to right.
std::vector<TSign> FindSignsInSnippet(const SegnoCodaClassifierFactory& factory)
{
    std::vector<TSign> found;
    SetSegnoCodaClassifierFactory(factory);
    ObserveSnippetPass(SIGNS_SNIPPET, "DropDynamicsInsideWords", [&](CLocMgrSet& set) {
        for (int i = 0; i < set.m_jumps.GetCount(); ++i) {
            const auto& entry = static_cast<const TLocMgrCodeData&>(set.m_jumps.GetAt(i));
            found.emplace_back(entry.m_code, entry.m_rc);
        }
    });
    SetSegnoCodaClassifierFactory({});
    std::sort(found.begin(), found.end(), [](const TSign& a, const TSign& b) {
        return std::pair(a.second.top / 200, a.second.left) < std::pair(b.second.top / 200, b.second.left);
    });
    return found;
}

// A classifier told where the signs are finds each sign that is offered
// to it, with its engraved box, and nothing else. The small segno of the
// first line (LilyPond's \segnoMark) is never offered: the strips of
// columns darker than a spacing cross its S in bands of ink less than 1.5
// spacings high. The larger segno of the second line is offered.
TEST(SegnoCodaSnippet, EverySignTallEnoughIsFoundWithAScriptedClassifier)
{
    const std::vector<TSign> signs = SignsOfSnippet();
    ASSERT_EQ(signs.size(), 4u);
    std::vector<CRect> asked;
    const std::vector<TSign> found = FindSignsInSnippet([&signs, &asked] {
        return std::make_unique<ScriptedSegnoCoda>(
            [&signs](const CRect& box) {
                for (const auto& [code, sign] : signs) {
                    CRect common;
                    if (common.IntersectRect(sign, box))
                        return code;
                }
                return '0';
            },
            &asked);
    });
    EXPECT_EQ(found, std::vector<TSign>(signs.begin() + 1, signs.end()));
    CRect common;
    EXPECT_TRUE(std::none_of(asked.begin(), asked.end(),
                             [&](const CRect& box) { return common.IntersectRect(box, signs[0].second) != FALSE; }));
}

// The trained classifier keeps the same three signs, each with its kind.
TEST(SegnoCodaSnippet, TheTrainedClassifierKeepsTheOfferedSigns)
{
    const std::vector<TSign> signs = SignsOfSnippet();
    ASSERT_EQ(signs.size(), 4u);
    EXPECT_EQ(FindSignsInSnippet({}), std::vector<TSign>(signs.begin() + 1, signs.end()));
}

} // namespace
} // namespace tv::test
