// The symbol pipeline of a page: its engines, page copy and work blocks,
// the fifteen stages that find the symbols beside the staves, and their
// hand-over to the page score builder.

#include "Recognition/PageRecognizer.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/ChordDiagramLocator.h"
#include "Recognition/DetectionMerger.h"
#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/MeasureAreas.h"
#include "Recognition/MultiRestDetector.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageScoreBuilder.h"
#include "Recognition/PedalLineProbe.h"
#include "Recognition/RecogList.h"
#include "Recognition/SegnoCoda.h"
#include "Recognition/SymbolBoxRouter.h"
#include "Recognition/TupletNumberReader.h"
#include "Recognition/ocr/TextOcr.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tv {

namespace {

// The measure table: one layer for the staff starts and one for each
// barline slot, of up to 100 staves each.
constexpr size_t MEASURE_TABLE_LAYER_BYTES = sizeof(TMeasureColumn);
// The profile blocks: small profiles, two of a page side in 16-bit values,
// and two of 1,024 values per staff for 100 staves and for 101.
constexpr int PIPELINE_PROFILE_BLOCKS = 10;
constexpr size_t PIPELINE_SMALL_PROFILE_BYTES = 2008;
constexpr int PIPELINE_STAFF_PROFILE_VALUES = 1024;
constexpr int PIPELINE_PROFILE_STAVES = 100;
// The per-staff areas of blocks 8 and 9 open with this value.
constexpr int16_t PIPELINE_STAFF_AREA_MARK = 4;

// The spanner locator's pedal-line probe and its tuplet passes: the
// records' merge and completion and the tuplet number reader.
void InstallSpannerPasses(CLocMgrSet& set)
{
    CArcLocator& arcs = set.m_arcs;
    arcs.SetPedalLineProbe([&set](const CRect& box, int nStaff, CRect& line, std::vector<CPoint>& notches) {
        if (nStaff < 0 || nStaff >= set.GetStaveCount())
            return false;
        CPedalLineProbe probe(set.GetRunImage(), &set.GetStaveData(nStaff)->params);
        if (!probe.IsPedalLine(box))
            return false;
        line = probe.m_line;
        notches = probe.NotchPoints();
        return true;
    });
    CArcLocator::TTupletPasses passes;
    passes.merge = [](CTuplet& stored, const CTuplet& candidate, const TStaveParams& params, int& nNumber,
                      CRect& numberBox) { return stored.MergeHalf(candidate, params, nNumber, numberBox); };
    passes.complete = [&arcs](CTuplet& tuplet, const TStaveParams& params) { tuplet.FindOtherHalf(arcs, params); };
    passes.readNumber = [&set](CRect& result, const CRect& box, const TStaveParams& params) {
        CTupletNumberReader reader(&set, set.GetRunImage(), params, set.m_arcs.GetPageImages());
        return reader.ReadNumber(result, box, false);
    };
    arcs.SetTupletPasses(std::move(passes));
}

} // namespace

std::unique_ptr<ordivo::Image> MakeEightBitPageCopy(const TPageBitmap& bitmap, const BYTE* pBits)
{
    auto pCopy = std::make_unique<ordivo::Image>(bitmap.width, bitmap.height, ordivo::Image::kGray);
    unsigned char* pOut = pCopy->data();
    if (pOut == nullptr || pBits == nullptr)
        return pCopy;
    // Eight pixels of a byte at a time: the copy is made twice a page.
    static const auto expanded = [] {
        std::array<std::array<unsigned char, 8>, 256> table{};
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k)
                table[b][k] = (b & (0x80 >> k)) != 0 ? 255 : 0;
        return table;
    }();
    const int wholeBytes = bitmap.width / 8;
    for (int y = 0; y < bitmap.height; ++y) {
        const BYTE* pRow = pBits + size_t(bitmap.rowBytes) * size_t(bitmap.height - 1 - y);
        for (int i = 0; i < wholeBytes; ++i, pOut += 8)
            std::memcpy(pOut, expanded[pRow[i]].data(), 8);
        for (int x = wholeBytes * 8; x < bitmap.width; ++x)
            *pOut++ = GetBilevelPixel(pRow, x) ? 255 : 0;
    }
    return pCopy;
}

// What the pipeline makes for one page. Its end runs on every path out of
// the pipeline, an exception's included: the set emptied, the blocks freed,
// the sub-range closed, the text engine, the page copy and the net engine
// gone.
class CPageRecognizer::SymbolPage {
public:
    SymbolPage(CPageRecognizer& recognizer, CProgressInterface* pProgress)
        : m_recognizer(recognizer), m_pProgress(pProgress)
    {
    }
    SymbolPage(const SymbolPage&) = delete;
    SymbolPage& operator=(const SymbolPage&) = delete;

    ~SymbolPage()
    {
        CLocMgrSet& set = m_recognizer.m_locMgrs;
        set.Clear();
        m_measureTable.Free();
        for (CGlobalBlock& block : m_profileBlocks)
            block.Free();
        if (m_bSubRange)
            m_pProgress->EndSubRange();
        m_recognizer.m_pTextOcr.reset();
        set.SetComponentFinder(nullptr);
        set.SetNetEngine(nullptr);
        m_pInkComponents.reset();
        m_pPageCopy.reset();
        m_pEngine.reset();
    }

    // The net engine over the grey page, which the nets always see with at
    // least half its pixels at 128 or more, and the 8-bit page copy; the
    // set gets the engine for the page.
    void MakeEngine(const TRecogPageInfo* pInfo)
    {
        const NetEngineFactory& factory = m_recognizer.m_netEngineFactory;
        if (factory)
            m_pEngine = factory();
        if (!m_pEngine)
            m_pEngine = std::make_unique<ordivo::Ordivo>();
        if (pInfo != nullptr)
            m_pageImages = PageImagesOf(*pInfo);
        if (pInfo != nullptr && pInfo->pBitmapHeader != nullptr)
            m_pPageCopy = MakeEightBitPageCopy(m_recognizer.bitmap, PageBitsOf(*pInfo->pBitmapHeader));
        LendComponentFinder();
        std::shared_ptr<ordivo::Image> pNetImage;
        // A page without its grey image leaves the nets without an image:
        // they answer nothing, and the page goes on.
        if (pInfo != nullptr && ToNetImage(&pNetImage, pInfo->pGreyImage) == 0) {
            if (pNetImage->IsMostlyDark())
                pNetImage->Invert();
            m_pEngine->SetImage(std::move(pNetImage));
        }
        m_pEngine->LoadNets();
        m_recognizer.m_locMgrs.SetNetEngine(m_pEngine.get());
    }

    void BeginSubRange()
    {
        if (m_pProgress == nullptr)
            return;
        m_pProgress->BeginSubRange(SYMBOL_PIPELINE_STAGES);
        m_bSubRange = true;
    }

    // The measure table and the profile blocks; false after the message of
    // the block that could not be had.
    bool AllocateBlocks(const TStaffTable& table, BYTE* pBarlineTable)
    {
        const size_t nLayers = size_t(LargestFirstStaffSlotCount(table, pBarlineTable)) + 3;
        const size_t nMeasureBytes = nLayers * MEASURE_TABLE_LAYER_BYTES;
        m_measureTable = m_recognizer.AllocateBlock(GMEM_MOVEABLE, nMeasureBytes);
        BYTE* pMeasures = m_measureTable.Lock<BYTE>();
        if (pMeasures == nullptr) {
            ShowError(IDS_RECOGNIZE_SIGNS_NO_MEMORY);
            return false;
        }
        std::memset(pMeasures, 0, nMeasureBytes);
        m_pColumns = reinterpret_cast<TMeasureColumn*>(pMeasures);
        m_nColumns = static_cast<int>(nLayers);

        const TPageBitmap& bitmap = m_recognizer.bitmap;
        const size_t nPageSide = size_t(8) * std::max(bitmap.width, bitmap.height);
        const size_t nStaffArea = size_t(PIPELINE_STAFF_PROFILE_VALUES) * sizeof(int16_t);
        const std::array<size_t, PIPELINE_PROFILE_BLOCKS> sizes = {
            PIPELINE_SMALL_PROFILE_BYTES, PIPELINE_SMALL_PROFILE_BYTES, PIPELINE_SMALL_PROFILE_BYTES,
            PIPELINE_SMALL_PROFILE_BYTES, nPageSide,
            nPageSide,                    PIPELINE_SMALL_PROFILE_BYTES, PIPELINE_SMALL_PROFILE_BYTES,
            nStaffArea * PIPELINE_PROFILE_STAVES, nStaffArea * (PIPELINE_PROFILE_STAVES + 1)};
        for (int b = 0; b < PIPELINE_PROFILE_BLOCKS; ++b) {
            m_profileBlocks[b] = m_recognizer.AllocateBlock(GMEM_ZEROINIT, sizes[b]);
            m_profiles[b] = m_profileBlocks[b].Lock<BYTE>();
            if (m_profiles[b] == nullptr) {
                // The end of the page releases the blocks made so far.
                ShowError(IDS_RECOGNIZE_CHORDS_NO_MEMORY);
                return false;
            }
        }
        // Each staff's area of block 8 opens with 4, and in block 9 one
        // area more.
        const int nStaves = std::clamp(table.staffCount(), 0, PIPELINE_PROFILE_STAVES);
        auto* pStaffAreas = reinterpret_cast<int16_t*>(m_profiles[8]);
        auto* pStaffAreasAndOne = reinterpret_cast<int16_t*>(m_profiles[9]);
        for (int s = 0; s <= nStaves; ++s) {
            if (s < nStaves)
                pStaffAreas[s * PIPELINE_STAFF_PROFILE_VALUES] = PIPELINE_STAFF_AREA_MARK;
            pStaffAreasAndOne[s * PIPELINE_STAFF_PROFILE_VALUES] = PIPELINE_STAFF_AREA_MARK;
        }
        return true;
    }

    // The strokes of one staff, measure by measure and in its opening
    // region, the measure searches of its areas, its stave parameters and
    // its note groups.
    void FindStaffStrokes(TStaffTable& table, BYTE* pBarlineTable, const TStaffNoteInputs& input)
    {
        CLocMgrSet& set = m_recognizer.m_locMgrs;
        const int i = input.staff;
        const TStaffNeighbours neighbours = SelectWalkStaff(table, i);
        const TStaffRecord& staff = table.records[i];
        const TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, input.block);
        std::vector<TMeasureAreas> measures;
        for (int m = input.firstMeasure; m <= pBlock[0].v[4]; ++m) {
            TMeasureAreas areas{};
            if (!m_recognizer.GetWalkMeasureAreas(m, table, neighbours, pBlock, areas))
                break;
            set.RunStrokeFinders(table, neighbours, m_profiles.data(), areas, i);
            measures.push_back(areas);
        }
        // Before the first measure; a staff without measures is all opening,
        // up to its right end.
        const int left = staff.leftX() + 5;
        const int right = std::min(input.leftLimit, staff.rightX());
        if (left < right) {
            TStaffKnot lines{};
            lines.x() = (left + right) / 2;
            GetStaffLinesAt(&lines, &staff);
            const int s = staff.lineSpacing();
            const int top = std::max(lines.lineY(0) - 2 * s, 0);
            const int bottom = std::min(lines.lineY(std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES) - 1) + 2 * s,
                                        int(m_recognizer.bitmap.height));
            TMeasureAreas opening{};
            SetShortRect(opening.m_above, left, top, right, bottom);
            SetShortRect(opening.m_band, left, top - 1, right, top);
            SetShortRect(opening.m_below, left, bottom, right, bottom + 1);
            set.RunStrokeFinders(table, neighbours, m_profiles.data(), opening, i);
        }
        CMultiRestDetector detector(set.GetRunImage(), &staff, set.GetNetEngine(), m_pageImages);
        for (const TMeasureAreas& areas : measures) {
            set.NotePass("DetectMultiMeasureRest");
            const TShortRect& band = areas.m_band;
            if (detector.Detect(CRect(band.left, band.top, band.right, band.bottom)))
                set.m_multiMeasureRests.AddEntry(i, detector.bar, detector.number);
        }
        int scanX = 0;
        for (const TMeasureAreas& areas : measures) {
            set.NotePass("FindSegnoCoda");
            FindSegnoCoda(set, staff, areas.m_above, m_profiles.data(), scanX, i);
        }
        const int ink = set.StaffLineInk(staff, reinterpret_cast<int16_t*>(m_profiles[4]));
        set.InitStaveParams(i, &staff, &m_recognizer.bitmap, input.filledWidth, input.hollowWidth, ink);
        set.FindStrokesOfStaff(i, m_profiles.data());
    }

    BYTE* const* Profiles() const { return m_profiles.data(); }
    // The measure table's layers, one per measure column.
    TMeasureColumn* Columns() const { return m_pColumns; }
    int ColumnCount() const { return m_nColumns; }
    // The 8-bit page: untouched, then with its symbols erased.
    std::unique_ptr<ordivo::Image>& PageCopy() { return m_pPageCopy; }
    // The set's component finder over the present page copy; none without
    // a copy. Called again whenever the copy is replaced, so that the
    // finder never reads a freed image.
    void LendComponentFinder()
    {
        m_recognizer.m_locMgrs.SetComponentFinder(nullptr);
        m_pInkComponents.reset();
        if (m_pPageCopy && !m_pPageCopy->is_empty())
            m_pInkComponents = std::make_unique<CInkComponentFinder>(m_pPageCopy.get());
        m_recognizer.m_locMgrs.SetComponentFinder(m_pInkComponents.get());
    }

    // The net merge over the 8-bit page of the erasing and the boxes the
    // routing left: what the net recognises there becomes rests, pedal
    // marks and accidentals of located notes.
    void MergeNetSymbols()
    {
        CLocMgrSet& set = m_recognizer.m_locMgrs;
        if (leftoverBoxes.empty() || !m_pPageCopy || m_pPageCopy->is_empty() || set.GetRunImage() == nullptr)
            return;
        TStaffLineRuns lineRuns(&set);
        lineRuns.Collect(*set.GetRunImage());
        TDetectionMerger merger(m_pEngine.get());
        merger.Setup(&lineRuns, m_pPageCopy.get(), &set, m_recognizer.m_pTextOcr.get());
        merger.CollectCandidates(leftoverBoxes);
        merger.PlaceDetections();
    }

    // The note stage's inputs, kept for its passes.
    std::vector<TStaffNoteInputs> staffNoteInputs;
    // The boxes the symbol routing left.
    std::vector<TBox> leftoverBoxes;

private:
    void ShowError(UINT nText) const
    {
        MessageBoxA(nullptr, LoadStringResource(nText), LoadStringResource(IDS_RECOGNITION_ERROR), MB_ICONHAND);
    }

    // The largest barline-slot count of the first staff of any system: the
    // builder's staves are those with barline blocks, in block order.
    int LargestFirstStaffSlotCount(const TStaffTable& table, BYTE* pBarlineTable) const
    {
        CPageScoreBuilder* pBuilder = m_recognizer.m_pContext != nullptr ? m_recognizer.m_pContext->pBuilder : nullptr;
        const int nBlocks = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
        int nLargest = 0;
        if (pBuilder == nullptr) {
            for (int k = 0; k < nBlocks; ++k)
                nLargest = std::max(nLargest, GetBarlineBlock(pBarlineTable, k)[0].SlotCount());
            return nLargest;
        }
        pBuilder->ClearCursor(0);
        int k = 0;
        while (pBuilder->MoveSystemCursor(0, CPageScoreBuilder::CURSOR_NEXT) != 0) {
            bool bFirst = true;
            while (pBuilder->MoveStaffCursor(0, CPageScoreBuilder::CURSOR_NEXT) != 0) {
                if (bFirst && k < nBlocks)
                    nLargest = std::max(nLargest, GetBarlineBlock(pBarlineTable, k)[0].SlotCount());
                bFirst = false;
                ++k;
            }
        }
        return nLargest;
    }

    CPageRecognizer& m_recognizer;
    CProgressInterface* m_pProgress;
    bool m_bSubRange = false;
    std::unique_ptr<ordivo::Ordivo> m_pEngine;
    std::unique_ptr<ordivo::Image> m_pPageCopy;
    // The page as the text engines read it.
    TOcrPageImages m_pageImages;
    std::unique_ptr<CInkComponentFinder> m_pInkComponents;
    CGlobalBlock m_measureTable;
    TMeasureColumn* m_pColumns = nullptr;
    int m_nColumns = 0;
    std::array<CGlobalBlock, PIPELINE_PROFILE_BLOCKS> m_profileBlocks;
    std::array<BYTE*, PIPELINE_PROFILE_BLOCKS> m_profiles{};
};

int16_t CPageRecognizer::RunSymbolPipeline(TStaffTable& table, BYTE* pBarlineTable, TRecogPageInfo* pInfo,
                                           CProgressInterface* pProgress)
{
    SymbolPage page(*this, pProgress);
    page.MakeEngine(pInfo);
    InstallSpannerPasses(m_locMgrs);
    if (table.staffCount() <= 0 || pBarlineTable == nullptr)
        return 0;
    page.BeginSubRange();
    CPageScoreBuilder* pBuilder = m_pContext != nullptr ? m_pContext->pBuilder : nullptr;
    m_pTextOcr = CTextOcr::Create(m_locMgrs.GetNetEngine(), pBuilder);
    if (!m_pTextOcr)
        return 0;

    auto begin = [this](int nStage) {
        if (m_stageObserver)
            m_stageObserver(nStage);
    };
    auto step = [pProgress]() {
        if (pProgress != nullptr)
            pProgress->AdvanceStep(1);
    };
    auto cancelled = [pProgress]() { return pProgress != nullptr && pProgress->IsCancelled(); };

    // 1: the page's text, read before the symbols when text is recognised.
    begin(1);
    if (RecogSettingBool(SETTING_RECOGNIZE_TEXT) && pInfo != nullptr)
        m_pTextOcr->RecognizePage(*pInfo, table, pProgress);
    step();
    if (cancelled())
        return 0;

    // 2: the work blocks the passes share.
    begin(2);
    if (!page.AllocateBlocks(table, pBarlineTable))
        return 0;
    step();
    if (cancelled())
        return 0;

    for (int nStage = 3; nStage < SYMBOL_PIPELINE_STAGES; ++nStage) {
        begin(nStage);
        if (!RunLocationStage(nStage, page, table, pBarlineTable, pInfo, pProgress))
            return 0;
        step();
        if (cancelled())
            return 0;
    }

    // 15: the hand-over; no cancel after it, the page is recognised.
    begin(SYMBOL_PIPELINE_STAGES);
    m_locMgrs.DropDynamicsInsideWords(m_pTextOcr.get());
    page.MergeNetSymbols();
    if (pBuilder != nullptr)
        m_locMgrs.TransferToBuilder(pBuilder, 0);
    m_pTextOcr->Interpret(&m_locMgrs);
    if (pBuilder != nullptr)
        m_locMgrs.TransferGuitarChords(pBuilder, 0);
    step();
    return 1;
}

bool CPageRecognizer::RunLocationStage(int nStage, SymbolPage& page, TStaffTable& table, BYTE* pBarlineTable,
                                       TRecogPageInfo* pInfo, CProgressInterface* pProgress)
{
    CLocMgrSet& set = m_locMgrs;
    // The manager passes are told to the pass observer like the drivers.
    auto pass = [&set](const char* pszPass) { set.NotePass(pszPass); };
    switch (nStage) {
    case 3: {
        // The system starts' clefs and keys, then their time signatures.
        TMeasureColumn& starts = page.Columns()[0];
        ReadStaffStarts(table, page.Profiles(), starts);
        pass("VoteTimeSignatures");
        VoteTimeSignatures(table, starts.keyValues, starts.timeValues, starts.boxes);
        return true;
    }
    case 4:
        FindClefChangesOfPage(table, pBarlineTable, page.Profiles());
        ReadMeasureStartsOfPage(table, pBarlineTable, page.Profiles(), page.Columns(), page.ColumnCount());
        return true;
    case 5:
        // The time signatures of the later measure starts.
        for (int c = 2; c < page.ColumnCount(); ++c) {
            TMeasureColumn& column = page.Columns()[c];
            pass("VoteTimeSignatures");
            VoteTimeSignatures(table, column.keyValues, column.timeValues, column.boxes);
        }
        return true;
    case 6: {
        // The chord grids above each staff; the grid list is the page's.
        pass("FindChordDiagrams");
        BYTE* const* ppBuffers = page.Profiles();
        TShortBoxList{reinterpret_cast<int16_t*>(ppBuffers[6])}.Clear();
        CPageScoreBuilder* pBuilder = m_pContext != nullptr ? m_pContext->pBuilder : nullptr;
        const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
        for (int i = 0; pBuilder != nullptr && i < count; ++i) {
            for (int b = 0; b < 4; ++b)
                TShortBoxList{reinterpret_cast<int16_t*>(ppBuffers[b])}.Clear();
            const TStaffNeighbours neighbours = SelectWalkStaff(table, i);
            if (!pBuilder->SelectStaffByIndex(0, i))
                continue;
            TStaffKnot leftLines{};
            TStaffKnot rightLines{};
            TMeasureAreas areas{};
            GetStaffAreas(*this, table, neighbours, leftLines, rightLines, areas);
            FindChordDiagrams(*this, 0, neighbours, ppBuffers, areas);
        }
        return true;
    }
    case 7:
        LocateDynamicsBetweenStaves(this, pInfo, &table, pProgress);
        return true;
    case 8: {
        // Strokes and note groups staff by staff, each staff handed its
        // barline block, notehead widths and left limit; then the passes
        // over the note groups of the page.
        page.staffNoteInputs = PrepareStaffNoteInputs(table, pBarlineTable);
        std::vector<int> minX;
        for (const TStaffNoteInputs& input : page.staffNoteInputs) {
            page.FindStaffStrokes(table, pBarlineTable, input);
            minX.push_back(input.leftLimit);
        }
        set.MeasureStemWidths();
        set.CopyStemsToNeighbourStaves();
        pass("RecognizeKeySignatures");
        set.m_keySign.RecognizeKeySignatures();
        pass("DropClefChangesOnKeys");
        set.m_keySign.DropClefChangesOnKeys(set.m_clef);
        pass("LocateTimeSignatures");
        set.m_timeSign.LocateTimeSignatures();
        pass("RemoveStemsUnderTimeSignatures");
        set.m_timeSign.RemoveStemsUnderTimeSignatures();
        set.RemoveStemsLeftOfMeasures(minX.data(), static_cast<int>(minX.size()));
        pass("RemoveStemsUnderKeySignatures");
        set.m_keySign.RemoveStemsUnderKeySignatures();
        set.FindStemBeamsOnAllStaves();
        set.FindLooseHeadsOnAllStaves();
        set.DropObjectBoxesOnBeamsOnAllStaves();
        pass("SortBeams");
        set.m_beam.Sort();
        return true;
    }
    case 9:
        set.DecideThinStems();
        set.LocateAllStaves();
        set.ReconcileStems();
        pass("DropKeysOnStems");
        set.m_keySign.DropKeysOnStems();
        pass("SortBarlines");
        set.m_barline.Sort();
        set.FindGraceNotes();
        return true;
    case 10:
        set.ReadTablatureNumbers(pInfo, table, pBarlineTable, pProgress);
        return true;
    case 11:
        set.FindOttavas(table, pProgress);
        return true;
    case 12: {
        const bool bPainted = set.PaintOutLocatedSymbols(pInfo, table, &page.PageCopy()) != 0;
        page.LendComponentFinder();
        return bPainted;
    }
    case 13:
        set.RouteSymbolsAndMarks(pInfo, table, &page.leftoverBoxes, pProgress);
        return true;
    case 14:
        pass("RemoveAtBoxes");
        set.m_barline.RemoveAtBoxes(set.m_arpeggios.GetBoxes());
        if (set.FindTupletsOnOriginalPage(pInfo, table, page.Profiles()) == 0)
            return false;
        set.AddFingeringsFromNumbers();
        set.DropFingeringsOnTablature();
        set.SeparateFingeringsFromTuplets();
        set.DropTupletsOnTablature();
        return true;
    default:
        return true;
    }
}

int CPageRecognizer::RebuildRunLists(const TPageBitmap& pageBitmap, const BYTE* pBits)
{
    size_t nRowBytes = hRowRuns.Size();
    size_t nColumnBytes = hColumnRuns.Size();
    if (nRowBytes == 0 || nColumnBytes == 0) {
        FreeRunBlocks();
        nRowBytes = nColumnBytes = pageBitmap.imageBytes >> 1;
        if (!AllocateRunBlock(hRowRuns, runs.m_pRowData, nRowBytes) ||
            !AllocateRunBlock(hColumnRuns, runs.m_pColumnData, nColumnBytes))
            return 0;
    }
    runs.m_pRowData = hRowRuns.Lock<uint16_t>();
    runs.m_pColumnData = hColumnRuns.Lock<uint16_t>();
    const bool bBuilt = BuildRowRuns(pageBitmap, pBits, hRowRuns.Handle(), runs.m_pRowData, nRowBytes) != 0 &&
                        BuildColumnRuns(pageBitmap, pBits, hColumnRuns.Handle(), runs.m_pColumnData, nColumnBytes) != 0;
    // The builders may have moved the blocks.
    runs.m_pRowData = hRowRuns.Lock<uint16_t>();
    runs.m_pColumnData = hColumnRuns.Lock<uint16_t>();
    return bBuilt ? 1 : 0;
}

void CPageRecognizer::InitialNoteheadWidths(const TStaffRecord& staff, int& nFilled, int& nHollow)
{
    const TStaffKnot& knot = staff.knots[0];
    const int lines = std::min<int>(knot.lineCount(), STAFF_KNOT_MAX_LINES);
    if (lines > 2) {
        const int s = knot.lineY(lines - 1) - knot.lineY(0);
        nFilled = (s + 2) / 4 + (s + 16) / 32;
        nHollow = (s + 2) / 4 + (s + 8) / 16;
    } else {
        const int d = staff.lineSpacing();
        nFilled = d + (d + 1) / 2;
        nHollow = d + (d + 2) / 4;
    }
}

int CPageRecognizer::BarlineBlockOfStaff(const TStaffTable& table, int i)
{
    int nBlock = 0;
    for (int j = 0; j < std::min(i, STAFF_TABLE_MAX_STAVES); ++j)
        if (table.records[j].ossiaMark() == 0)
            ++nBlock;
    return nBlock;
}

std::vector<TStaffNoteInputs> CPageRecognizer::PrepareStaffNoteInputs(TStaffTable& table, BYTE* pBarlineTable)
{
    std::vector<TStaffNoteInputs> inputs;
    const int count = std::min(table.staffCount(), STAFF_TABLE_MAX_STAVES);
    for (int i = 0; i < count; ++i) {
        const TStaffNeighbours neighbours = SelectWalkStaff(table, i);
        const TStaffRecord& staff = table.records[i];

        TStaffNoteInputs input;
        input.staff = i;
        input.block = std::min(BarlineBlockOfStaff(table, i), STAFF_TABLE_MAX_STAVES - 1);
        int nFilled = 0;
        int nHollow = 0;
        InitialNoteheadWidths(staff, nFilled, nHollow);
        input.filledWidth = static_cast<BYTE>(nFilled);
        input.hollowWidth = static_cast<BYTE>(nHollow);

        // A staff without barlines ends at a closing one, which stays.
        TBarlineEntry* pBlock = GetBarlineBlock(pBarlineTable, input.block);
        input.firstMeasure = BeginMeasureWalk(pBlock, staff);
        for (int m = input.firstMeasure; m <= pBlock[0].kind(); ++m) {
            TMeasureAreas areas{};
            if (!GetWalkMeasureAreas(m, table, neighbours, pBlock, areas))
                break;
            input.leftLimit = std::min<int>(input.leftLimit, areas.m_above.left);
        }
        inputs.push_back(input);
    }
    return inputs;
}

} // namespace tv
