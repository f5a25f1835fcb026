#include "Recognition/PageRecognizer.h"

#include "CapturedMessageBoxes.h"
#include "ImageToolkit/ToolkitTestImages.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/LocExc.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/ocr/DummyOcr.h"
#include "RecognitionWorkerPage.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "ScriptedNetEngine.h"
#include "StaffTestRecords.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace tv {
namespace {

using test::CapturedMessageBoxes;
using test::CountingBlockAllocator;
using test::ExpectNoPageBlocks;
using test::LoadedGeneratedPage;
using test::NetEngineLog;
using test::RecognitionWorkerPage;
using test::ScriptedNetEngine;

// What the page's text engine was asked.
struct TextEngineLog {
    int nMade = 0;
    int nPagesRead = 0;
    int nInterpreted = 0;
    ordivo::Ordivo* pNetEngine = nullptr;
    CPageScoreBuilder* pBuilder = nullptr;
};

class CountingTextEngine : public DummyOcr {
public:
    explicit CountingTextEngine(std::shared_ptr<TextEngineLog> pLog) : m_pLog(std::move(pLog)) {}
    void RecognizePage(const TRecogPageInfo&, const TStaffTable&, CProgressInterface*) override
    {
        ++m_pLog->nPagesRead;
    }
    void Interpret(CLocMgrSet*) override { ++m_pLog->nInterpreted; }

private:
    std::shared_ptr<TextEngineLog> m_pLog;
};

// The page's text engines count what they are asked, or none is made.
class TextEngineScope {
public:
    explicit TextEngineScope(bool bMake = true)
    {
        SetTextOcrFactory([pLog = log, bMake](ordivo::Ordivo* pOrdivo,
                                              CPageScoreBuilder* pBuilder) -> std::unique_ptr<CTextOcr> {
            ++pLog->nMade;
            pLog->pNetEngine = pOrdivo;
            pLog->pBuilder = pBuilder;
            if (!bMake)
                return nullptr;
            return std::make_unique<CountingTextEngine>(pLog);
        });
    }
    ~TextEngineScope() { SetTextOcrFactory({}); }
    TextEngineScope(const TextEngineScope&) = delete;
    TextEngineScope& operator=(const TextEngineScope&) = delete;

    std::shared_ptr<TextEngineLog> log = std::make_shared<TextEngineLog>();
};

// The two one-staff lines in the pipeline, its net engine scripted and the
// stages it runs logged.
class SymbolPipelinePage : public test::TwoStaffLinesPage {
public:
    SymbolPipelinePage()
    {
        m_recognizer.SetNetEngineFactory([pLog = netLog] { return std::make_unique<ScriptedNetEngine>(pLog); });
        m_recognizer.SetStageObserver([this](int nStage) {
            stages.push_back(nStage);
            positions.push_back(progress.GetPosition());
            if (onStage)
                onStage(nStage);
        });
    }

    int16_t Run() { return m_recognizer.RunSymbolPipeline(*m_table, m_barlines.data(), &info, &progress); }

    // The pipeline's sub-range is closed: a step moves the whole line.
    void ExpectSubRangeClosed()
    {
        progress.AdvanceStep(1);
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
    }

    TRecogPageInfo info{};
    CProgressInterface progress{CProgressInterface::Task{}};
    std::shared_ptr<NetEngineLog> netLog = std::make_shared<NetEngineLog>();
    std::vector<int> stages;
    std::vector<double> positions;
    std::function<void(int)> onStage;
};

std::vector<int> StagesUpTo(int nLast)
{
    std::vector<int> stages;
    for (int n = 1; n <= nLast; ++n)
        stages.push_back(n);
    return stages;
}

// The fifteen stages run in order, one step each on a sub-range of the
// line; the page's text is read first only with the setting on and
// interpreted last; the engines live for the pipeline only.
TEST(SymbolPipeline, StagesRunInOrderOneStepEachAndTheEnginesLiveForThePage)
{
    for (const int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        SymbolPipelinePage page;
        page.m_worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_TEXT, setting != 0);
        TextEngineScope text;
        int nInterpretedBefore15 = -1;
        page.onStage = [&](int nStage) {
            const CLocMgrSet& set = page.m_recognizer.GetLocMgrs();
            EXPECT_NE(set.GetNetEngine(), nullptr) << nStage;
            EXPECT_NE(page.m_recognizer.GetTextOcr(), nullptr) << nStage;
            if (nStage == SYMBOL_PIPELINE_STAGES)
                nInterpretedBefore15 = text.log->nInterpreted;
        };
        EXPECT_EQ(page.Run(), 1);
        EXPECT_EQ(page.stages, StagesUpTo(SYMBOL_PIPELINE_STAGES));
        for (int n = 1; n <= SYMBOL_PIPELINE_STAGES; ++n)
            EXPECT_NEAR(page.positions[n - 1], (n - 1) / 15.0, 1e-9) << n;

        EXPECT_EQ(text.log->nMade, 1);
        EXPECT_EQ(text.log->nPagesRead, setting);
        EXPECT_EQ(nInterpretedBefore15, 0);
        EXPECT_EQ(text.log->nInterpreted, 1);
        EXPECT_EQ(text.log->pBuilder, page.m_worker.m_pBuilder.get());
        EXPECT_NE(text.log->pNetEngine, nullptr);
        EXPECT_EQ(page.netLog->nEngines, 1);
        EXPECT_EQ(page.netLog->nNetLoads, 1);

        EXPECT_EQ(page.m_recognizer.GetTextOcr(), nullptr);
        EXPECT_EQ(page.m_recognizer.GetLocMgrs().GetNetEngine(), nullptr);
        EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
        page.ExpectSubRangeClosed();
    }
}

// A cancel during any stage but the last ends the page after that stage
// with nothing handed over, every block freed, the set emptied and the
// sub-range closed; during the hand-over the page is recognised.
TEST(SymbolPipeline, ACancelAtAnyStageEndsThePageAfterTheCleanUp)
{
    for (int k = 1; k <= SYMBOL_PIPELINE_STAGES; ++k) {
        SCOPED_TRACE(k);
        SymbolPipelinePage page;
        TextEngineScope text;
        page.m_recognizer.GetLocMgrs().m_barline.AddSorted(0, CRect(1, 2, 3, 4), true, 1);
        page.onStage = [&](int nStage) {
            page.m_recognizer.GetLocMgrs().GetOrCreateStaveData(0);
            if (nStage == k)
                page.progress.Cancel();
        };
        const bool bLast = k == SYMBOL_PIPELINE_STAGES;
        EXPECT_EQ(page.Run(), bLast ? 1 : 0);
        EXPECT_EQ(page.stages, StagesUpTo(k));
        EXPECT_EQ(text.log->nInterpreted, bLast ? 1 : 0);
        EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
        EXPECT_EQ(page.m_recognizer.GetLocMgrs().m_barline.GetCount(), 0);
        EXPECT_EQ(page.m_recognizer.GetLocMgrs().GetStaveCount(), 0);
        EXPECT_EQ(page.m_recognizer.GetTextOcr(), nullptr);
        EXPECT_EQ(page.m_recognizer.GetLocMgrs().GetNetEngine(), nullptr);
        page.ExpectSubRangeClosed();
    }
}

// The measure table holds a layer per barline slot of the longest first
// staff and three more; the ten profile blocks follow, the staff areas of
// blocks 8 and 9 opened with 4. A block refused shows its message, fails
// the page before stage 3 and leaves none of the others held.
TEST(SymbolPipeline, ARefusedBlockShowsItsMessageAndLeavesNoBlock)
{
    std::vector<size_t> sizes;
    {
        SymbolPipelinePage page;
        TextEngineScope text;
        std::vector<HGLOBAL> handles;
        page.m_recognizer.SetBlockAllocator([&](UINT nFlags, size_t nBytes) {
            sizes.push_back(nBytes);
            handles.push_back(GlobalAlloc(nFlags, nBytes));
            return handles.back();
        });
        page.onStage = [&](int nStage) {
            if (nStage != 3)
                return;
            ASSERT_EQ(handles.size(), 11u);
            const auto* pMeasures = static_cast<const BYTE*>(GlobalLock(handles[0]));
            EXPECT_EQ(std::count(pMeasures, pMeasures + sizes[0], BYTE{0}), std::ptrdiff_t(sizes[0]));
            const auto* pStaves = static_cast<const int16_t*>(GlobalLock(handles[9]));
            const auto* pStavesAndOne = static_cast<const int16_t*>(GlobalLock(handles[10]));
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(pStaves[s * 1024], s < 2 ? 4 : 0) << s;
                EXPECT_EQ(pStavesAndOne[s * 1024], s < 3 ? 4 : 0) << s;
                EXPECT_EQ(pStaves[s * 1024 + 1], 0) << s;
            }
        };
        ASSERT_EQ(page.Run(), 1);
    }
    const size_t side = 8 * 3300;
    EXPECT_EQ(sizes, (std::vector<size_t>{6 * 7800, 2008, 2008, 2008, 2008, side, side, 2008, 2008, 204800,
                                          206848}));

    for (int n = 0; n < int(sizes.size()); ++n) {
        SCOPED_TRACE(n);
        SymbolPipelinePage page;
        TextEngineScope text;
        CountingBlockAllocator blocks;
        blocks.nRefuseIndex = n;
        blocks.InstallOn(page.m_recognizer);
        CapturedMessageBoxes messages;
        EXPECT_EQ(page.Run(), 0);
        EXPECT_EQ(blocks.nMade, n);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], QString(LoadStringResource(n == 0 ? IDS_RECOGNIZE_SIGNS_NO_MEMORY : IDS_RECOGNIZE_CHORDS_NO_MEMORY)));
        EXPECT_EQ(messages.texts[0], n == 0 ? QStringLiteral("RecognizeSigns: Not enough memory.")
                                            : QStringLiteral("RecognizeChords: Not enough memory."));
        EXPECT_EQ(messages.captions[0], QStringLiteral("ERROR"));
        EXPECT_EQ(page.stages, StagesUpTo(2));
        EXPECT_EQ(text.log->nInterpreted, 0);
        EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
        EXPECT_EQ(page.m_recognizer.GetTextOcr(), nullptr);
        page.ExpectSubRangeClosed();
    }
}

// A page without staves, or without a text engine, fails before any stage
// without a message; without staves no text engine is even asked for.
TEST(SymbolPipeline, APageWithoutStavesOrTextEngineFailsSilently)
{
    for (const bool bStaves : {false, true}) {
        SCOPED_TRACE(bStaves);
        SymbolPipelinePage page;
        TextEngineScope text(false);
        if (!bStaves)
            page.m_table->staffCount() = 0;
        CapturedMessageBoxes messages;
        EXPECT_EQ(page.Run(), 0);
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_TRUE(page.stages.empty());
        EXPECT_EQ(text.log->nMade, bStaves ? 1 : 0);
        EXPECT_EQ(page.netLog->nEngines, 1);
        EXPECT_EQ(page.m_recognizer.GetHeldBlockCount(), 0);
        EXPECT_EQ(page.m_recognizer.GetLocMgrs().GetNetEngine(), nullptr);
        EXPECT_DOUBLE_EQ(page.progress.GetPosition(), 0.0);
        page.ExpectSubRangeClosed();
    }
}

// The nets see the paper light and the ink dark whatever the file's
// polarity and however often the job has flipped the grey page (once on
// the first load, twice by the deskew retry); the grey page stays as the
// job left it.
TEST(SymbolPipeline, TheNetsSeeLightPaperAndDarkInk)
{
    struct Case {
        const char* what;
        bool bLightOnDark;
        int nLoads;
    };
    for (const Case& c : {Case{"dark on light, first load", false, 1}, Case{"dark on light, deskew retry", false, 2},
                          Case{"light on dark, first load", true, 1}, Case{"light on dark, deskew retry", true, 2}}) {
        SCOPED_TRACE(c.what);
        // Paper '.', ink '#': 255 and 0 as drawn, the file's dark on light.
        test::ImagePtr grey = test::ImageFromText(IMAGE_GREY, {"......", ".##...", "......", "....#."});
        if (c.bLightOnDark)
            InvertImage(grey.get());
        for (int n = 0; n < c.nLoads; ++n)
            InvertImage(grey.get());
        const std::vector<std::string> given = test::TextOf(grey.get());

        SymbolPipelinePage page;
        TextEngineScope text;
        page.info.pGreyImage = grey.get();
        page.Run();
        ASSERT_EQ(page.netLog->nImagesSet, 1);
        const ordivo::Image& seen = *page.netLog->pImage;
        ASSERT_EQ(seen.width(), 6u);
        ASSERT_EQ(seen.height(), 4u);
        std::string pixels;
        for (unsigned y = 0; y < 4; ++y) {
            for (unsigned x = 0; x < 6; ++x)
                pixels += seen(x, y) == 255 ? '.' : seen(x, y) == 0 ? '#' : '?';
            pixels += '/';
        }
        EXPECT_EQ(pixels, "....../.##.../....../....#./");
        EXPECT_EQ(test::TextOf(grey.get()), given);
    }

    // Without a grey page the nets get no image and the page goes on.
    SymbolPipelinePage page;
    TextEngineScope text;
    EXPECT_EQ(page.Run(), 1);
    EXPECT_EQ(page.netLog->nImagesSet, 0);
    EXPECT_EQ(page.netLog->nNetLoads, 1);
}

// The 8-bit copy of the 1-bit page (rows bottom-up, paper set): paper 255,
// ink 0, the top row first.
TEST(SymbolPipeline, TheEightBitCopyHasWhitePaperAndBlackInkTopRowFirst)
{
    const std::vector<std::string> drawn = {"#.........", ".#......##", "..#......."};
    TPageBitmap bitmap;
    bitmap.width = 10;
    bitmap.height = 3;
    bitmap.rowBytes = PageRowBytes(10);
    std::vector<BYTE> bits(size_t(bitmap.rowBytes) * 3, 0xFF);
    for (int y = 0; y < 3; ++y) {
        BYTE* pRow = bits.data() + size_t(bitmap.rowBytes) * (2 - y);
        for (int x = 0; x < 10; ++x)
            if (drawn[y][x] == '#')
                SetBilevelPixel(pRow, x, false);
    }
    const std::unique_ptr<ordivo::Image> pCopy = MakeEightBitPageCopy(bitmap, bits.data());
    ASSERT_EQ(pCopy->width(), 10u);
    ASSERT_EQ(pCopy->height(), 3u);
    ASSERT_EQ(pCopy->spectrum(), 1u);
    for (int y = 0; y < 3; ++y) {
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += pCopy->data()[y * 10 + x] == 0 ? '#' : pCopy->data()[y * 10 + x] == 255 ? '.' : '?';
        EXPECT_EQ(row, drawn[y]) << y;
    }
}

// What the note stage hands each staff: notehead widths from the staff's
// height (or its spacing with two lines), the barline block of the staves
// above it without the ossia mark, a closing barline in a block without
// one, and the left edge of its first measure region (100,000 without
// one).
TEST(SymbolPipeline, TheNoteStageHandsEachStaffItsWidthsBlockAndLeftLimit)
{
    SymbolPipelinePage page;
    TStaffTable& table = *page.m_table;
    // An ossia above the second staff, in the measure after the first
    // staff's barline; the last staff is a two-line fragment shorter than
    // a line spacing past its opening barline.
    FillStraightStaff(table.records[2], 200, 2300, 1200, 0);
    FillStraightStaff(table.records[1], 1207, 1507, 1100, 0, 10, 2);
    table.records[1].ossiaMark() = 1;
    FillStraightStaff(table.records[3], 200, 220, 1800, 0);
    table.records[3].knots[0].lineCount() = 2;
    table.staffCount() = 4;
    TBarlineEntry* pLast = GetBarlineBlock(page.m_barlines.data(), 2);
    pLast[0].left() = 2;
    pLast[1] = TBarlineEntry{{200, 1800, 203, 1820, 2}};

    const std::vector<TStaffNoteInputs> inputs = page.m_recognizer.PrepareStaffNoteInputs(table, page.m_barlines.data());
    ASSERT_EQ(inputs.size(), 4u);
    struct Expected {
        int block;
        int filled, hollow;
        int firstMeasure;
    };
    // Spacing 20: s = 80 gives 20 + 3 and 20 + 5; the ossia's s = 40 gives
    // 10 + 1 and 10 + 3; two lines of spacing 20 give 30 and 25.
    const std::vector<Expected> expected = {{0, 23, 25, 2}, {1, 11, 13, 1}, {1, 23, 25, 1}, {2, 30, 25, 2}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputs[i].staff, i);
        EXPECT_EQ(inputs[i].block, expected[i].block);
        EXPECT_EQ(inputs[i].filledWidth, expected[i].filled);
        EXPECT_EQ(inputs[i].hollowWidth, expected[i].hollow);
        EXPECT_EQ(inputs[i].firstMeasure, expected[i].firstMeasure);
    }
    const int u = page.m_recognizer.GetUnit();
    EXPECT_EQ(inputs[0].leftLimit, 208 + u);
    EXPECT_LT(inputs[2].leftLimit, STAFF_NO_LEFT_LIMIT);
    EXPECT_EQ(inputs[3].leftLimit, STAFF_NO_LEFT_LIMIT);
    // The staff below the ossia closes its empty block at its own end.
    const TBarlineEntry* pShared = GetBarlineBlock(page.m_barlines.data(), 1);
    EXPECT_EQ(pShared[2].v[0], 2300 - 2 * u);
    EXPECT_EQ(pShared[2].v[2], 2300);
    EXPECT_EQ(pShared[0].v[4], 1);
    EXPECT_EQ(GetBarlineBlock(page.m_barlines.data(), 0)[0].v[4], 3);
}

// A generated page runs through the pipeline with the program's net engine,
// its nets loaded over the page, into a page score of its systems.
TEST(SymbolPipeline, AGeneratedPageRunsWithTheProgramsEngineToAPageScore)
{
    SetTextOcrFactory({});
    RecognitionWorkerPage worker;
    LoadedGeneratedPage page(QStringLiteral("piano-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    InvertImage(page.info.pGreyImage);   // as the job's load leaves it
    CPageRecognizer recognizer(&worker.m_context);
    std::vector<int> stages;
    int nLabel = -1;
    // The component finder follows the page copy: the untouched page up to
    // the erasing, the erased one after it.
    std::vector<const CInkComponentFinder*> finders;
    recognizer.SetStageObserver([&](int nStage) {
        stages.push_back(nStage);
        if (nStage == 8 || nStage == 13)
            finders.push_back(recognizer.GetLocMgrs().GetComponentFinder());
        if (nStage != 3)
            return;
        ordivo::Ordivo* pEngine = recognizer.GetLocMgrs().GetNetEngine();
        ASSERT_NE(pEngine, nullptr);
        EXPECT_EQ(typeid(*pEngine), typeid(ordivo::Ordivo));
        EXPECT_NE(recognizer.GetTextOcr(), nullptr);
        // A loaded net over the page answers with one of its labels.
        nLabel = pEngine->RecognizeNotehead(TBox{300, 300, 20, 20}).label;
    });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    EXPECT_EQ(stages, StagesUpTo(SYMBOL_PIPELINE_STAGES));
    EXPECT_TRUE(nLabel == 169 || nLabel == 170 || nLabel == 171) << nLabel;
    EXPECT_EQ(worker.m_pBuilder->GetStatistics().nLines, page.facts[QStringLiteral("systems")].toArray().size());
    ASSERT_EQ(finders.size(), 2u);
    EXPECT_NE(finders[0], nullptr);
    EXPECT_NE(finders[1], nullptr);
    EXPECT_EQ(recognizer.GetLocMgrs().GetComponentFinder(), nullptr);
    EXPECT_EQ(recognizer.GetLocMgrs().GetNetEngine(), nullptr);
    EXPECT_EQ(recognizer.GetTextOcr(), nullptr);
    ExpectNoPageBlocks(recognizer);
}

// An exception out of a stage leaves the page recognition, which the
// pipeline does not catch; on its way out the pipeline and the page free
// everything, so that nothing of the page reaches the next.
TEST(SymbolPipeline, AnExceptionFromAStageLeavesNothingOfThePage)
{
    LoadedGeneratedPage page(QStringLiteral("piano-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    struct Case {
        const char* what;
        std::function<void()> raise;
    };
    for (const Case& c : {Case{"index", [] { throw CLocExc_BadNumNote(7); }},
                          Case{"item", [] { throw CLocExc_NoEmptyStem(); }}}) {
        SCOPED_TRACE(c.what);
        RecognitionWorkerPage worker;
        CPageRecognizer recognizer(&worker.m_context);
        auto pLog = std::make_shared<NetEngineLog>();
        recognizer.SetNetEngineFactory([pLog] { return std::make_unique<ScriptedNetEngine>(pLog); });
        TextEngineScope text;
        CProgressInterface progress{CProgressInterface::Task{}};
        recognizer.SetStageObserver([&](int nStage) {
            recognizer.GetLocMgrs().GetOrCreateStaveData(1);
            if (nStage == 5)
                c.raise();
        });
        bool bThrown = false;
        try {
            recognizer.RecognizePage(&page.info, &progress);
        } catch (const CLocExc_BadNum& exception) {
            bThrown = true;
            EXPECT_EQ(exception.m_nNumber, 7);
        } catch (const CLocExc&) {
            bThrown = true;
        }
        EXPECT_TRUE(bThrown);
        ExpectNoPageBlocks(recognizer);
        EXPECT_EQ(recognizer.GetLocMgrs().GetStaveCount(), 0);
        EXPECT_EQ(recognizer.GetLocMgrs().GetNetEngine(), nullptr);
        EXPECT_EQ(recognizer.GetTextOcr(), nullptr);
        EXPECT_EQ(text.log->nInterpreted, 0);
        progress.AdvanceStep(1);
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);
    }
}

} // namespace
} // namespace tv
