// A rendered snippet of trill marks over notes of several pitches and
// arpeggio lines beside chords of several heights: the boxes Segment cuts
// from the erased page, offered to the wavy-line test and the trill finder
// as the symbol routing offers them, give every arpeggio line tall enough
// for the wavy-line test, and every trill when the trill net takes each
// square it is shown; how many the trained net takes is printed.

#include "SnippetPassRun.h"
#include "ScriptedNetEngine.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/SymbolBoxRouter.h"
#include "Recognition/TrillFinder.h"
#include "Recognition/WavyVerticalLine.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace tv {
namespace {

const QString TRILLS_ARPEGGIOS_PIECE = QStringLiteral("pages/snippets/snippet-trills-arpeggios-300");

std::vector<TBox> TrillsArpeggiosTruth(const char* pszKey)
{
    std::vector<TBox> boxes;
    const QJsonObject facts = test::ReadPageFacts(TestDataPath(TRILLS_ARPEGGIOS_PIECE + QStringLiteral(".json")));
    for (const QJsonValue& value : facts[QString::fromLatin1(pszKey)].toArray()) {
        const QJsonArray box = value.toObject()[QStringLiteral("box")].toArray();
        boxes.push_back(TBox{box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()});
    }
    return boxes;
}

struct TMarksFound {
    int boxes = 0;
    std::vector<TBox> arpeggios;
    std::vector<TBox> trills;
};

// The boxes of the erased page offered first to the wavy-line test (on the
// erased page, the staff's spacing as the period limit, pieces joined by
// the arpeggio locator), then what is left to the trill finder (on the
// untouched page), the trill net answered by the double when given.
TMarksFound FindTrillsAndArpeggios(ordivo::Ordivo* pTrillNet)
{
    TMarksFound found;
    test::ObserveSnippetPass(TRILLS_ARPEGGIOS_PIECE, "RouteSymbolsAndMarks", [&](CLocMgrSet& set) {
        CSymbolBoxRouter router(set.GetRunImage(), set.GetStaffTableRef(), nullptr, *set.GetStaffTableRef(), &set,
                                nullptr);
        router.Segment();
        found.boxes = router.GetBoxCount();
        std::vector<int16_t> profile(size_t(set.GetPageWidth()));
        std::vector<CRect> left;
        for (int i = 0; i < router.GetBoxCount(); ++i) {
            const TSymbolBox& b = router.GetBox(i);
            CRect box(b.left, b.top, b.right, b.bottom);
            int nStaff = 0;
            const TStaveParams* pParams = set.FindNearestStave(box, &nStaff);
            if (pParams != nullptr && IsWavyVerticalLine(*set.GetRunImage(), box, profile.data(),
                                                         set.GetPageWidth(), pParams->staffHeight / 4))
                set.m_arpeggios.AddPiece(box, nStaff);
            else
                left.push_back(CRect(b.left, b.top, b.right, b.bottom));
        }
        for (const CRect& box : set.m_arpeggios.GetBoxes())
            found.arpeggios.push_back(XYWHFromRect(box));

        ordivo::Ordivo* pNets = set.GetNetEngine();
        if (pTrillNet != nullptr)
            set.SetNetEngine(pTrillNet);
        set.SwapMaskBitmap();
        set.m_eraser.RebuildRunImage();
        const CTrillFinder finder(&set);
        for (const CRect& box : left) {
            TBox candidate = XYWHFromRect(box);
            set.ClipBoxToPage(candidate);
            const ordivo::SymbolData verdict = finder.FindTrill(candidate);
            if (verdict.label == TRILL_NET_LABEL && !set.m_trill.Intersects(RectFromXYWH(verdict.box))) {
                set.m_trill.Add(0, RectFromXYWH(verdict.box));
                found.trills.push_back(verdict.box);
            }
        }
        set.SwapMaskBitmap();
        set.m_eraser.RebuildRunImage();
        set.SetNetEngine(pNets);
    });
    return found;
}

// The snippet's arpeggio lines by the left edge of their truth box, and
// whether the wavy-line test reads them.
struct TArpeggioCase {
    const char* pszChord;
    int x;
    bool bReads;
};

const TArpeggioCase TRILLS_ARPEGGIOS_CASES[] = {
    {"C4-C5", 452, true},
    {"E4-G5", 519, true},
    {"A3-A4", 579, true},
    {"G4-B5", 774, true},
    // Its box is 15 columns by 29 rows, under twice as high as wide, and
    // its outlines wave once only.
    {"C4-E4", 889, false},
    // Its 50 rows hold two waves: each outline has two peaks and two
    // valleys, one interval each where the test asks for two.
    {"C4-E4-G4", 949, false},
    // The zigzag's strokes are so slanted that every column holds more than
    // a third of the rows: its 70 rows are three times its core of 12
    // columns, not three times that core widened to 24.
    {"C4-A4", 1009, true},
    // The stroke finder takes the zigzag's middle columns for a stroke,
    // which finds no head; as the spine of a wavy line it is no barline, so
    // it is left on the page for the routing.
    {"D4-F5", 1070, true},
};

// How many of the truth's boxes a found box covers by at least half.
int CountMarksCovered(const std::vector<TBox>& truth, const std::vector<TBox>& found)
{
    int n = 0;
    for (const TBox& wanted : truth)
        for (const TBox& box : found)
            if (2 * BoxOverlapArea(wanted, box) >= wanted.width * wanted.height) {
                ++n;
                break;
            }
    return n;
}

TEST(TrillsArpeggiosSnippet, EveryArpeggioAndTrillIsFoundAmongTheSegmentedBoxes)
{
    const std::vector<TBox> trills = TrillsArpeggiosTruth("trills");
    const std::vector<TBox> arpeggios = TrillsArpeggiosTruth("arpeggios");
    ASSERT_EQ(trills.size(), 4u);
    ASSERT_EQ(arpeggios.size(), std::size(TRILLS_ARPEGGIOS_CASES));

    const auto log = std::make_shared<test::NetEngineLog>();
    test::ScriptedNetEngine confirming(log);
    confirming.SetDefault(ordivo::NetId::TrillNet, test::ScriptedNetEngine::Default::confirm);
    const TMarksFound scripted = FindTrillsAndArpeggios(&confirming);
    const TMarksFound trained = FindTrillsAndArpeggios(nullptr);
    std::printf("%d boxes: %zu arpeggio lines (%d of %zu), %zu trills (%d of %zu) with a confirming net, %zu trills "
                "(%d of %zu) with the trained net\n",
                scripted.boxes, scripted.arpeggios.size(), CountMarksCovered(arpeggios, scripted.arpeggios),
                arpeggios.size(), scripted.trills.size(), CountMarksCovered(trills, scripted.trills), trills.size(),
                trained.trills.size(), CountMarksCovered(trills, trained.trills), trills.size());

    for (const TArpeggioCase& arpeggio : TRILLS_ARPEGGIOS_CASES) {
        const auto truth = std::find_if(arpeggios.begin(), arpeggios.end(),
                                        [&](const TBox& box) { return box.x == arpeggio.x; });
        ASSERT_NE(truth, arpeggios.end()) << arpeggio.pszChord;
        const bool bFound = CountMarksCovered({*truth}, scripted.arpeggios) == 1;
        std::printf("arpeggio beside %s: %s\n", arpeggio.pszChord, bFound ? "found" : "not found");
        if (arpeggio.bReads) {
            EXPECT_TRUE(bFound) << arpeggio.pszChord;
        }
    }
    // Every line found is one of the arpeggios.
    for (const TBox& box : scripted.arpeggios) {
        const bool bArpeggio = std::any_of(arpeggios.begin(), arpeggios.end(), [&](const TBox& truth) {
            return CountMarksCovered({truth}, {box}) == 1;
        });
        EXPECT_TRUE(bArpeggio) << box.x << "," << box.y;
    }
    EXPECT_EQ(CountMarksCovered(trills, scripted.trills), 4);
    // Every box the confirming net was shown came from a group the letter
    // tests passed: only the trills.
    EXPECT_EQ(scripted.trills.size(), trills.size());
}

// The trills and arpeggio lines the pipeline's own routing files (with the
// trained nets) and hands to the page score, against the truth's boxes;
// the tally is printed and held. No arpeggio line becomes a barline.
TEST(TrillsArpeggiosSnippet, TheRoutingFilesTrillsAndArpeggiosForThePageScore)
{
    const std::vector<TBox> trills = TrillsArpeggiosTruth("trills");
    const std::vector<TBox> arpeggios = TrillsArpeggiosTruth("arpeggios");
    std::vector<TBox> foundTrills;
    std::vector<TBox> foundArpeggios;
    std::vector<TBox> systemBarlines;
    test::ObserveSnippetPass(TRILLS_ARPEGGIOS_PIECE, "DropDynamicsInsideWords", [&](CLocMgrSet& set) {
        for (int i = 0; i < set.m_trill.GetCount(); ++i)
            foundTrills.push_back(XYWHFromRect(set.m_trill.GetAt(i).m_rc));
        for (const CRect& box : set.m_arpeggios.GetBoxes())
            foundArpeggios.push_back(XYWHFromRect(box));
        for (const CLocMgrBarline::TLongBarline& barline : set.m_barline.m_longBarlines)
            systemBarlines.push_back(barline.bounds);
    });
    const int nTrills = CountMarksCovered(trills, foundTrills);
    const int nArpeggios = CountMarksCovered(arpeggios, foundArpeggios);
    std::printf("filed by the routing: trills %d of %zu (%zu filed), arpeggio lines %d of %zu (%zu filed)\n", nTrills,
                trills.size(), foundTrills.size(), nArpeggios, arpeggios.size(), foundArpeggios.size());
    EXPECT_EQ(nTrills, 4);
    EXPECT_EQ(foundTrills.size(), trills.size());
    EXPECT_GE(nArpeggios, 6);
    // No arpeggio line is taken for a barline through the system.
    for (const TBox& barline : systemBarlines)
        for (const TBox& arpeggio : arpeggios)
            EXPECT_EQ(BoxOverlapArea(barline, arpeggio), 0) << "barline at " << barline.x << " over the arpeggio at "
                                                            << arpeggio.x;
}

} // namespace
} // namespace tv
