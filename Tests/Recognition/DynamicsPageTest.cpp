// The dynamics classifier on the engraved dynamics page: p, pp, mp, mf, f,
// ff, fp, sf, sfz and ppp between and under the staves of a grand staff,
// and pedal marks, each mark's box from the page's facts.

#include "Recognition/DynamicsClassifier.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "RecognitionWorkerPage.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace tv::test {
namespace {

struct TDynamicsPageMark {
    std::string name;
    int staff = 0;
    CRect box;   // the ink's box, right and bottom exclusive
};

CRect FactsBox(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return CRect(a[0].toInt(), a[1].toInt(), a[2].toInt() + 1, a[3].toInt() + 1);
}

// The page loaded as the job loads it, its run lists built, its staff table
// from the facts.
class DynamicsPage {
public:
    DynamicsPage()
    {
        m_loaded.facts = ReadPageFacts(TestDataPath(QStringLiteral("pages/dynamics/dynamics-300.json")));
        const QJsonObject& facts = m_loaded.facts;
        m_loaded.LoadImage(TestDataPath(QStringLiteral("pages/dynamics/") + facts[QStringLiteral("image")].toString()));
        const BITMAPINFOHEADER& header = *m_loaded.info.pBitmapHeader;
        recognizer.SetResolution(300);
        recognizer.SetPageSize(static_cast<int>(header.biWidth), static_cast<int>(header.biHeight));
        recognizer.FindStaves(PageBitsOf(header));
        table = std::make_unique<TStaffTable>();
        for (const QJsonValue value : facts[QStringLiteral("staves")].toArray())
            table->records[table->staffCount()++] = FactsStaffRecord(value.toObject());
        for (const char* pszList : {"marks", "pedals"}) {
            for (const QJsonValue value : facts[QLatin1String(pszList)].toArray()) {
                const QJsonObject mark = value.toObject();
                const QString name = mark.contains(QStringLiteral("mark")) ? mark[QStringLiteral("mark")].toString()
                                                                            : mark[QStringLiteral("pedal")].toString();
                (std::string(pszList) == "marks" ? marks : pedals)
                    .push_back({name.toStdString(), mark[QStringLiteral("staff")].toInt(),
                                FactsBox(mark[QStringLiteral("box")])});
            }
        }
    }

    CLocMgrSet& Set() { return recognizer.GetLocMgrs(); }
    TRecogPageInfo& Info() { return m_loaded.info; }

    CPageRecognizer recognizer;
    std::unique_ptr<TStaffTable> table;
    std::vector<TDynamicsPageMark> marks;
    std::vector<TDynamicsPageMark> pedals;
    std::vector<int16_t> buffer = std::vector<int16_t>(4096);

private:
    LoadedGeneratedPage m_loaded;
};

// Recognition state per test: the page's classifier over a buffer.
class DynamicsPageClassifier {
public:
    explicit DynamicsPageClassifier(DynamicsPage& page)
        : classifier(page.Set().GetRunImage(), page.table.get(), page.buffer.data(),
                     static_cast<int>(page.buffer.size()), &page.Set())
    {
    }
    CDynamicsClassifier classifier;
};

// The manager of each dynamics mark.
const CLocMgr* DynamicsPageManager(CLocMgrSet& set, const std::string& name)
{
    const std::pair<const char*, const CLocMgr*> managers[] = {
        {"p", &set.m_p},   {"pp", &set.m_pp}, {"mp", &set.m_mp}, {"mf", &set.m_mf},
        {"f", &set.m_f},   {"ff", &set.m_ff}, {"fp", &set.m_fp}, {"sf", &set.m_sf},
        {"sfz", &set.m_sfz}, {"ppp", &set.m_ppp}};
    for (const auto& [pszName, pManager] : managers)
        if (name == pszName)
            return pManager;
    return nullptr;
}

// Each engraved mark goes to its own manager with its fitted box, which is
// the ink's box; ppp to none. LilyPond's sfz lies 76 from the sfz
// reference vector (limit 20), and the s of its sf has a diagonal stroke as
// wide as its top, which the sf test refuses: both stay unrecognised.
TEST(DynamicsPage, EachMarkLandsInItsOwnManager)
{
    DynamicsPage page;
    DynamicsPageClassifier state(page);
    CLocMgrSet& set = page.Set();
    const std::set<std::string> recognised = {"p", "pp", "mp", "mf", "f", "ff", "fp"};
    ASSERT_EQ(page.marks.size(), 20u);
    for (const TDynamicsPageMark& mark : page.marks) {
        SCOPED_TRACE(mark.name + " on staff " + std::to_string(mark.staff));
        std::map<const CLocMgr*, int> before;
        for (CLocMgr* pManager : set.GetManagers())
            before[pManager] = pManager->GetCount();
        CRect box = mark.box;
        const bool bTaken = state.classifier.Classify(box, mark.staff);
        EXPECT_EQ(bTaken, recognised.count(mark.name) == 1);
        for (CLocMgr* pManager : set.GetManagers()) {
            const bool bOwn = bTaken && pManager == DynamicsPageManager(set, mark.name);
            ASSERT_EQ(pManager->GetCount(), before[pManager] + (bOwn ? 1 : 0));
            if (bOwn) {
                EXPECT_EQ(pManager->GetAt(pManager->GetCount() - 1).m_staff, mark.staff);
                EXPECT_EQ(pManager->GetAt(pManager->GetCount() - 1).m_rc, mark.box);
                EXPECT_EQ(box, mark.box);
            }
        }
    }
    // Each box is tried once: offered again, none is classified.
    for (const TDynamicsPageMark& mark : page.marks) {
        CRect box = mark.box;
        EXPECT_FALSE(state.classifier.Classify(box, mark.staff)) << mark.name;
    }
    // Without a net engine the pedals net never agrees: no pedal mark is
    // taken (PedalSymbolTest gives the recognisers' own answers).
    page_test::SettingsScope settings;
    settings.SetInternalBool(SETTING_RECOGNIZE_PEDALS, true);
    for (const TDynamicsPageMark& pedal : page.pedals) {
        CRect box = pedal.box;
        EXPECT_FALSE(state.classifier.Classify(box, pedal.staff));
    }
    EXPECT_EQ(set.m_ped.GetCount() + set.m_star.GetCount(), 0);
}

// The right-hand p of pp and of mp, offered alone, wins as p and is
// doubled to the left: the whole mark is stored as pp or mp.
TEST(DynamicsPage, AFinalPDoubledToTheLeftBecomesTheLongerMark)
{
    DynamicsPage page;
    CLocMgrSet& set = page.Set();
    int nChecked = 0;
    for (const TDynamicsPageMark& mark : page.marks) {
        if (mark.name != "pp" && mark.name != "mp")
            continue;
        SCOPED_TRACE(mark.name + " on staff " + std::to_string(mark.staff));
        DynamicsPageClassifier state(page);
        const CLocMgr* pOwn = DynamicsPageManager(set, mark.name);
        const int nBefore = pOwn->GetCount();
        // The last p alone: its left edge where the first letter ends.
        CRect box = mark.box;
        box.left = mark.box.right - mark.box.Width() * 4 / 9;
        ASSERT_TRUE(state.classifier.Classify(box, mark.staff));
        ASSERT_EQ(pOwn->GetCount(), nBefore + 1);
        EXPECT_EQ(pOwn->GetAt(nBefore).m_rc, mark.box);
        EXPECT_EQ(box, mark.box);
        EXPECT_EQ(set.m_p.GetCount(), 0);
        ++nChecked;
    }
    EXPECT_EQ(nChecked, 4);
}

// The marks between the staves of a grand staff reach the page score from
// the pipeline's own routing between the staves, each as its dynamic type
// under one of the grand staff's two staves: the staff nearest to the box
// the routing offered, which for a mark cut into pieces may be the lower.
TEST(DynamicsPage, RecognisedMarksReachThePageScore)
{
    SetTextOcrFactory({});
    RecognitionWorkerPage worker;
    DynamicsPage page;
    InvertImage(page.Info().pGreyImage);   // as the job's load leaves it
    CPageRecognizer recognizer(&worker.m_context);
    ASSERT_TRUE(recognizer.RecognizePage(&page.Info(), nullptr));
    // Per grand staff (its first page staff), the type codes.
    std::map<int, std::multiset<int>> found;
    const CPart& part = *worker.m_score.GetPart(0);
    const CSystemManager& systems = *part.GetSystemManager();
    int nFirstStaff = 0;
    for (int k = 0; k < systems.GetSystemCount(); ++k) {
        const CSystem& system = *systems.GetSystem(k);
        for (int s = 0; s < system.GetMeasureCount(); ++s) {
            const CMeasure* pMeasure = system.GetMeasure(s);
            if (pMeasure == nullptr)
                continue;
            for (const auto& pChunk : pMeasure->GetChunks())
                if (const auto* pDynamic = TagCast<CDynaSymbolChunk>(pChunk.get()))
                    found[nFirstStaff].insert(pDynamic->GetKind());
        }
        if (k + 1 < systems.GetSystemCount() && !systems.GetSystem(k + 1)->IsKeptWithPrevious())
            nFirstStaff += 2;
    }
    const std::multiset<int> marks = {5, 4, 6, 7, 8, 9, 15};
    const std::map<int, std::multiset<int>> expected = {{0, marks}, {4, marks}};
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace tv::test
