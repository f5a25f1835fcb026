#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "CapturedMessageBoxes.h"
#include "DrawnPage.h"
#include "Recognition/LocExc.h"
#include "RecognitionWorkerPage.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using test::LoadedGeneratedPage;
using test::NetEngineLog;
using test::RecognitionWorkerPage;
using test::ScriptedNetEngine;
using test::ScriptedTextOcrScope;

// The passes of a page in order, from stage 8 on, with the stages as
// "stage N" and a pass repeated back to back written once.
class DriverLog {
public:
    void Attach(CPageRecognizer& recognizer)
    {
        recognizer.SetStageObserver([this](int nStage) {
            if (nStage >= 8)
                Add("stage " + std::to_string(nStage));
        });
        recognizer.GetLocMgrs().SetPassObserver([this](const char* pszPass) { Add(pszPass); });
    }
    void Add(const std::string& entry)
    {
        if (entries.empty() || entries.back() != entry)
            entries.push_back(entry);
    }
    // The entries from the first of the name on.
    std::vector<std::string> From(const std::string& first) const
    {
        const auto found = std::find(entries.begin(), entries.end(), first);
        return {found, entries.end()};
    }

    std::vector<std::string> entries;
};

const std::vector<std::string> STAFF_PASSES = {"RunStrokeFinders", "DetectMultiMeasureRest", "FindSegnoCoda",
                                               "StaffLineInk",     "InitStaveParams",        "FindStrokesOfStaff"};

// The drivers of stage 8 after the staves' own passes, and of the later
// stages, with what an erased page adds in stages 12, 13 and 14.
std::vector<std::string> PageDriversAfterTheStaves(int nStaves, bool bErased)
{
    std::vector<std::string> log = {"MeasureStemWidths", "CopyStemsToNeighbourStaves", "RecognizeKeySignatures",
                                    "DropClefChangesOnKeys", "LocateTimeSignatures", "RemoveStemsUnderTimeSignatures",
                                    "RemoveStemsLeftOfMeasures", "RemoveStemsUnderKeySignatures",
                                    "FindStemBeamsOnAllStaves", "FindLooseHeadsOnAllStaves",
                                    "DropObjectBoxesOnBeamsOnAllStaves", "SortBeams", "stage 9", "DecideThinStems",
                                    "LocateAllStaves", "ReconcileStems", "RemoveStemsWithoutHeads",
                                    "SplitNoteGroups", "ResolveOverlappingStems"};
    if (nStaves > 1)
        log.push_back("ResolveStemsBetweenStaves");
    log.insert(log.end(), {"RemoveRejectedStems", "DropKeysOnStems", "SortBarlines", "FindGraceNotes", "stage 10",
                           "ReadTablatureNumbers", "stage 11", "FindOttavas", "stage 12", "PaintOutLocatedSymbols"});
    if (bErased)
        log.insert(log.end(), {"PaintStems", "FindAllAccidentals"});
    log.insert(log.end(), {"stage 13", "RouteSymbolsAndMarks"});
    // The routing's rest and trill passes read the untouched page.
    if (bErased)
        log.push_back("SwapMaskBitmap");
    log.insert(log.end(), {"DropDotsAtRests", "ResolveStaccatoDots",
                           "RemoveStemsUnderKeySignatures", "ResolveKeySignatureAccidentals", "ResolveMarks",
                           "stage 14", "RemoveAtBoxes", "FindTupletsOnOriginalPage"});
    if (bErased)
        log.insert(log.end(), {"SwapMaskBitmap", "FindTuplets", "SwapMaskBitmap"});
    else
        log.push_back("FindTuplets");
    log.insert(log.end(), {"AddFingeringsFromNumbers", "DropFingeringsOnTablature", "SeparateFingeringsFromTuplets",
                           "DropTupletsOnTablature", "stage 15", "DropDynamicsInsideWords"});
    return log;
}

// Each staff's passes, staff after staff, then the page's drivers.
void ExpectDriverOrder(const DriverLog& log, int nStaves, bool bErased)
{
    std::vector<std::string> expected = {"stage 8"};
    for (int s = 0; s < nStaves; ++s)
        expected.insert(expected.end(), STAFF_PASSES.begin(), STAFF_PASSES.end());
    const std::vector<std::string> tail = PageDriversAfterTheStaves(nStaves, bErased);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(log.From("stage 8"), expected);
}

// A page of two staves whose passes are still empty runs every driver in
// the pipeline's order, each staff's strokes, parameters and note groups
// first.
TEST(SymbolPipelineDrivers, AStubbedPageRunsTheDriversInOrder)
{
    test::TwoStaffLinesPage page;
    ScriptedTextOcrScope text;
    page.m_recognizer.SetNetEngineFactory(
        [pLog = std::make_shared<NetEngineLog>()] { return std::make_unique<ScriptedNetEngine>(pLog); });
    DriverLog log;
    log.Attach(page.m_recognizer);
    TRecogPageInfo info{};
    CProgressInterface progress{CProgressInterface::Task{}};
    EXPECT_EQ(page.m_recognizer.RunSymbolPipeline(*page.m_table, page.m_barlines.data(), &info, &progress), 1);
    ExpectDriverOrder(log, 2, false);
}

// A run image that cannot be rebuilt after the erasing fails the page at
// that stage, and the page's own image is back in its record.
TEST(SymbolPipelineDrivers, ARunImageThatCannotBeRebuiltFailsThePage)
{
    test::TwoStaffLinesPage page;
    ScriptedTextOcrScope text;
    page.m_recognizer.SetNetEngineFactory(
        [pLog = std::make_shared<NetEngineLog>()] { return std::make_unique<ScriptedNetEngine>(pLog); });
    std::vector<BYTE> dib = test::StaffPage(2550, 3300).MakeDib();
    TRecogPageInfo info{};
    info.pBitmapHeader = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    test::CountingBlockAllocator blocks;
    blocks.nRefuseBytes = page.m_recognizer.GetBitmap().imageBytes >> 1;
    blocks.InstallOn(page.m_recognizer);
    std::vector<int> stages;
    page.m_recognizer.SetStageObserver([&](int nStage) { stages.push_back(nStage); });
    test::CapturedMessageBoxes messages;
    EXPECT_EQ(page.m_recognizer.RunSymbolPipeline(*page.m_table, page.m_barlines.data(), &info, nullptr), 0);
    EXPECT_EQ(stages.back(), 12);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(info.pBitmapHeader, reinterpret_cast<BITMAPINFOHEADER*>(dib.data()));
    EXPECT_FALSE(page.m_recognizer.GetLocMgrs().m_pSpareBitmap);
}

// A generated page: every staff's passes, the page erased and the tuplets
// found on the untouched page between two swaps; the item's image is in
// place afterwards.
TEST(SymbolPipelineDrivers, AGeneratedPageIsErasedAndSwappedBack)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page(QStringLiteral("piano-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    BITMAPINFOHEADER* pItemImage = page.info.pBitmapHeader;
    CPageRecognizer recognizer(&worker.m_context);
    DriverLog log;
    log.Attach(recognizer);
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    int nStaves = 0;
    for (const QJsonValue& system : page.facts[QStringLiteral("systems")].toArray())
        nStaves += system.toObject()[QStringLiteral("staves")].toInt();
    ExpectDriverOrder(log, nStaves, true);
    EXPECT_EQ(page.info.pBitmapHeader, pItemImage);
    EXPECT_EQ(worker.m_context.pBitmapHeader, pItemImage);
    test::ExpectNoPageBlocks(recognizer);
}

// A pass that throws between the two swaps of the tuplet search fails its
// page alone: the item's own image is back in the page record and the
// worker's context (the saved copy freed, not the item's image), no block
// is held, and the worker's next page is recognised.
TEST(SymbolPipelineDrivers, AThrowBetweenTheSwapsFailsThePageAlone)
{
    ScriptedTextOcrScope text;
    RecognitionWorkerPage worker;
    CPageRecognizer recognizer(&worker.m_context);
    for (const bool bThrow : {true, false}) {
        SCOPED_TRACE(bThrow);
        LoadedGeneratedPage page(QStringLiteral("piano-150"));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        BITMAPINFOHEADER* pItemImage = page.info.pBitmapHeader;
        const DibImage& item = *page.item->m_pageImage.m_pImage;
        const std::vector<BYTE> before(item.pBits, item.pBits + size_t(PageRowBytes(item.pInfo->bmiHeader.biWidth)) *
                                                                  item.pInfo->bmiHeader.biHeight);
        bool bSwappedIn = false;
        recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
            if (std::string(pszPass) != "FindTuplets")
                return;
            bSwappedIn = page.info.pBitmapHeader != pItemImage;
            if (bThrow)
                throw CLocExc_BadNumStem(3);
        });
        bool bThrown = false;
        BOOL bRecognized = FALSE;
        try {
            bRecognized = recognizer.RecognizePage(&page.info, nullptr);
        } catch (const CLocExc_BadNumStem& exception) {
            bThrown = true;
            EXPECT_EQ(exception.m_nNumber, 3);
        }
        EXPECT_TRUE(bSwappedIn);
        EXPECT_EQ(bThrown, bThrow);
        EXPECT_EQ(bRecognized, bThrow ? FALSE : TRUE);
        EXPECT_EQ(page.info.pBitmapHeader, pItemImage);
        EXPECT_EQ(worker.m_context.pBitmapHeader, pItemImage);
        EXPECT_FALSE(recognizer.GetLocMgrs().m_pSpareBitmap);
        test::ExpectNoPageBlocks(recognizer);
        // The erased page is the item's: its symbols are gone.
        EXPECT_NE(std::vector<BYTE>(item.pBits, item.pBits + before.size()), before);
        worker.m_pBuilder->Reset();
        worker.m_pBuilder->StartPart();
    }
}

// The stemmed chords of each staff line of the page's truth: distinct
// onsets and durations of the notes shorter than a whole note, by system
// and staff.
std::map<std::pair<int, int>, int> StemmedChordsOf(const QJsonObject& facts)
{
    std::vector<int> firstMeasure;
    int nMeasure = 1;
    const QJsonArray systems = facts[QStringLiteral("systems")].toArray();
    for (const QJsonValue& system : systems) {
        firstMeasure.push_back(nMeasure);
        nMeasure += system.toObject()[QStringLiteral("measures")].toInt();
    }
    std::set<std::tuple<int, int, int, double, double>> chords;
    for (const QJsonValue& value : facts[QStringLiteral("notes")].toArray()) {
        const QJsonObject note = value.toObject();
        if (note[QStringLiteral("rest")].toBool() || note[QStringLiteral("duration")].toDouble() >= 4.0)
            continue;
        const int measure = note[QStringLiteral("measure")].toInt();
        int system = 0;
        while (system + 1 < int(firstMeasure.size()) && firstMeasure[system + 1] <= measure)
            ++system;
        chords.insert({system, note[QStringLiteral("staff")].toInt(), measure,
                       note[QStringLiteral("onset")].toDouble(), note[QStringLiteral("duration")].toDouble()});
    }
    std::map<std::pair<int, int>, int> counts;
    for (const auto& chord : chords)
        ++counts[{std::get<0>(chord), std::get<1>(chord)}];
    return counts;
}

// On engraved pages each staff line has at least as many strokes taller
// than three line spacings as it has stemmed chords.
TEST(SymbolPipelineDrivers, EngravedStaffLinesHaveAStrokeForEachStemmedChord)
{
    for (const char* name : {"pieces/piano-1-00-clean-300", "pieces/four-1-00-clean-300", "snippets/snippet-stems-300",
                             "snippets/snippet-beams-flags-300", "snippets/snippet-accidentals-300"}) {
        SCOPED_TRACE(name);
        ScriptedTextOcrScope text;
        RecognitionWorkerPage worker;
        const QString piece = QStringLiteral("pages/") + QString::fromLatin1(name);
        LoadedGeneratedPage page;
        page.facts = test::ReadPageFacts(TestDataPath(piece + QStringLiteral(".json")));
        page.LoadImage(TestDataPath(piece + QStringLiteral(".tif")));
        ASSERT_NE(page.info.pBitmapHeader, nullptr);
        CPageRecognizer recognizer(&worker.m_context);
        // Each staff's strokes as its note groups are to be found in them.
        std::vector<int> tall;
        recognizer.GetLocMgrs().SetPassObserver([&](const char* pszPass) {
            if (std::string(pszPass) != "FindStrokesOfStaff")
                return;
            const CVerticalStrokeFinder& finder = recognizer.GetLocMgrs().m_strokeFinders[0];
            const int s = recognizer.GetStaffTable()->records[finder.staffNo].lineSpacing();
            int n = 0;
            for (int i = 0; i < finder.count; ++i)
                n += finder.strokes[i].bottom - finder.strokes[i].top > 3 * s ? 1 : 0;
            tall.push_back(n);
        });
        ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
        const std::map<std::pair<int, int>, int> chords = StemmedChordsOf(page.facts);
        int k = 0;
        const QJsonArray systems = page.facts[QStringLiteral("systems")].toArray();
        ASSERT_EQ(int(tall.size()), [&] {
            int n = 0;
            for (const QJsonValue& system : systems)
                n += system.toObject()[QStringLiteral("staves")].toInt();
            return n;
        }());
        int nAllChords = 0;
        for (int system = 0; system < systems.size(); ++system)
            for (int staff = 0; staff < systems[system].toObject()[QStringLiteral("staves")].toInt(); ++staff, ++k) {
                const auto found = chords.find({system, staff});
                const int nChords = found != chords.end() ? found->second : 0;
                nAllChords += nChords;
                EXPECT_GE(tall[k], nChords) << "system " << system << " staff " << staff;
            }
        EXPECT_GT(nAllChords, 4);
    }
}

} // namespace
} // namespace tv
