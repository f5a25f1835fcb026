#include "UI/ScrStrucModel.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApp.h"
#include "Score/BarlineChunk.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <set>

namespace tv {

namespace {

// Voice colours have consecutive property numbers from here: voice 0 reads 1554, voice 2 reads
// 1556.
constexpr UINT PROPERTY_SCR_STRUC_VOICE_COLOR = 1554;
constexpr UINT SCR_STRUC_HASH_SIZE = 17;
// A system made for a line without source: narrow, single barlines.
constexpr int SCR_STRUC_EMPTY_SYSTEM_WIDTH = 10;

// The structure constructed last, or null. It is not owned here; the constructor and destructor of
// CScoreStructure4 maintain it.
CScoreStructure4* g_pCurrentStructure = nullptr;

// Null for a null document as well as for one of another type, because dynamic_cast passes null
// through. Callers rely on this for lines without a source.
CScore* ScoreOfDocument(CDocument* pDocument)
{
    const auto* pScoreDocument = dynamic_cast<CScoreViewDocument*>(pDocument);
    return pScoreDocument != nullptr ? pScoreDocument->GetScore() : nullptr;
}

// Takes the next id of the column and makes the row its own single source, which is how a later
// edited row can be traced back. Ids are counted per column, so an id means nothing without its
// column. The caller still has to append the row.
CScrStrucRow MakeInitialRow(CScrStrucTable& table, int nColumn, const CString& name, int nParent, int nSlot)
{
    CScrStrucRow row;
    row.id = static_cast<short>(table.columns[nColumn].nextId++);
    row.sources.push_back(row.id);
    row.names.push_back(name);
    row.parent = static_cast<short>(nParent);
    row.slot = static_cast<short>(nSlot);
    return row;
}

template <class TYPE, class FUNC>
void ForEachInList(const CMyList<TYPE>& list, FUNC func)
{
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        func(list.GetNext(pos));
}

// Marks the documents busy for the scope and gives each its former state.
class CScrStrucBusySources {
public:
    // Collects the documents of all levels, since a row moved in the table can draw on a document
    // other than the one it now sits under.
    explicit CScrStrucBusySources(const CMyList<CScrStrucDoc>& list)
    {
        // The set marks a shared document just once. Marked twice, its second saved state would
        // already be busy, and restoring it last would leave the document busy for good.
        std::set<CDocument*> documents;
        ForEachInList(list, [&](const CScrStrucDoc& doc) {
            documents.insert(doc.sourceDocument);
            ForEachInList(doc.scoreParts, [&](const CScrStrucScorePart& scorePart) {
                documents.insert(scorePart.sourceDocuments.begin(), scorePart.sourceDocuments.end());
                ForEachInList(scorePart.parts, [&](const CScrStrucPart& part) {
                    documents.insert(part.sourceDocuments.begin(), part.sourceDocuments.end());
                    ForEachInList(part.voices,
                                  [&](const CScrStrucVoice& voice) { documents.insert(voice.sourceDocument); });
                });
            });
        });
        for (CDocument* pDocument : documents) {
            // Null entries from rows without a source fail the cast and are skipped here.
            if (auto* pScoreDocument = dynamic_cast<CScoreDocument*>(pDocument))
                m_marked.emplace_back(pScoreDocument, pScoreDocument->SetBusy(TRUE));
        }
    }
    ~CScrStrucBusySources()
    {
        for (const auto& [pDocument, bWasBusy] : m_marked)
            pDocument->SetBusy(bWasBusy);
    }
    // A copy would restore the busy states a second time, and possibly too early.
    CScrStrucBusySources(const CScrStrucBusySources&) = delete;
    CScrStrucBusySources& operator=(const CScrStrucBusySources&) = delete;

private:
    // Each document with the busy state it had before; the documents must outlive this object.
    std::vector<std::pair<CScoreDocument*, BOOL>> m_marked;
};

} // namespace

// Prefers the document of the first line and falls back to the first voice that has a score. Later
// lines are not consulted, so a part whose first line is empty depends on its voices. Null means
// there is no score to take instrument templates from.
CScore* CScrStrucPart::GetSourceScore() const
{
    if (!sourceDocuments.empty()) {
        if (CScore* pScore = ScoreOfDocument(sourceDocuments.front()))
            return pScore;
    }
    for (POSITION pos = voices.GetHeadPosition(); pos != nullptr;) {
        if (CScore* pScore = ScoreOfDocument(voices.GetNext(pos).sourceDocument))
            return pScore;
    }
    return nullptr;
}

CScrStrucSourceMap::CScrStrucSourceMap(CScrStrucTable& committed)
    : CScrStrucSourceMap(committed, OpenScoreDocuments())
{
}

// The tables are sized before Build adds the first entry. The bucket count affects only lookup
// speed, not how many rows fit.
CScrStrucSourceMap::CScrStrucSourceMap(CScrStrucTable& committed, const std::vector<CDocument*>& documents)
{
    m_voiceMap.InitHashTable(SCR_STRUC_HASH_SIZE);
    m_staffMap.InitHashTable(SCR_STRUC_HASH_SIZE);
    m_partMap.InitHashTable(SCR_STRUC_HASH_SIZE);
    m_documentMap.InitHashTable(SCR_STRUC_HASH_SIZE);
    Build(committed, documents);
}

// Lists the documents of the application's first document template only. Without an application or
// a template the list is empty, and the table then starts without rows.
std::vector<CDocument*> CScrStrucSourceMap::OpenScoreDocuments()
{
    std::vector<CDocument*> documents;
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return documents;
    POSITION templatePos = pApp->GetFirstDocTemplatePosition();
    CDocTemplate* pTemplate = templatePos != nullptr ? pApp->GetNextDocTemplate(templatePos) : nullptr;
    if (pTemplate == nullptr)
        return documents;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos != nullptr;)
        documents.push_back(pTemplate->GetNextDoc(pos));
    return documents;
}

// Walks documents, parts, staves and used voices, appending one row per item and recording under
// the row's id what it stands for. Each parent row is made before its children because they store
// its id.
void CScrStrucSourceMap::Build(CScrStrucTable& committed, const std::vector<CDocument*>& documents)
{
    IPropertiesOwner* pSettings = GetSettings();
    int nSlot = 0;
    for (CDocument* pDocument : documents) {
        const CScrStrucRow docRow =
            MakeInitialRow(committed, CScrStrucTable::COLUMN_DOCUMENTS, pDocument->GetTitle(), -1, nSlot);
        committed.columns[CScrStrucTable::COLUMN_DOCUMENTS].rows.push_back(docRow);
        m_documentMap.SetAt(docRow.id, pDocument);
        const CScore* pScore = ScoreOfDocument(pDocument);
        // A document without a score keeps its own row but gets no children.
        for (int j = 0; pScore != nullptr && j < pScore->GetPartCount(); ++j) {
            const CPart* pPart = pScore->GetPart(j);
            const CScrStrucRow scoreRow =
                MakeInitialRow(committed, CScrStrucTable::COLUMN_SCORE_PARTS, pPart->GetName(), docRow.id, nSlot);
            committed.columns[CScrStrucTable::COLUMN_SCORE_PARTS].rows.push_back(scoreRow);
            m_partMap.SetAt(scoreRow.id, j);
            const std::vector<WORD> usedVoices = pPart->GetUsedVoices();
            const CSystemManager* pManager = pPart->GetSystemManager();
            for (int k = 0; pManager != nullptr && k < pManager->GetStaffCount(); ++k) {
                const CStaff* pStaff = pManager->GetStaff(k);
                const CScrStrucRow partRow =
                    MakeInitialRow(committed, CScrStrucTable::COLUMN_PARTS, pStaff->GetName(), scoreRow.id, nSlot);
                committed.columns[CScrStrucTable::COLUMN_PARTS].rows.push_back(partRow);
                m_staffMap.SetAt(partRow.id, k);
                // One bit per voice: a mask of 5 gives rows for voices 0 and 2. A staff beyond the
                // end of the list counts as having no used voices.
                const WORD wVoices = k < static_cast<int>(usedVoices.size()) ? usedVoices[k] : 0;
                for (int v = 0; v < CSystemManager::VOICES; ++v) {
                    if ((wVoices & (1u << v)) == 0)
                        continue;
                    auto& voices = committed.columns[CScrStrucTable::COLUMN_VOICES];
                    CScrStrucRow voiceRow = MakeInitialRow(committed, CScrStrucTable::COLUMN_VOICES,
                                                           pStaff->GetVoiceInstrumentName(v), partRow.id, 0);
                    // The slot passed above is a placeholder, as the id exists only once the row
                    // is made. Using the id puts voices in consecutive slots, independent of the
                    // slot of their staff.
                    voiceRow.slot = voiceRow.id;
                    voiceRow.textColour =
                        pSettings != nullptr ? pSettings->GetVisibleDword(PROPERTY_SCR_STRUC_VOICE_COLOR + v) : 0;
                    voices.rows.push_back(voiceRow);
                    m_voiceMap.SetAt(voiceRow.id, v);
                }
                // Staves lie four slots apart, and a document or score part shares the slot of its
                // first staff. Two parts with two staves and one staff give staff slots 0, 4 and
                // 8, score part slots 0 and 8, and document slot 0; the next document starts at
                // 12.
                nSlot += 4;
            }
        }
    }
    // Must come after the last row is added. Editing changes parents and removes rows in the
    // caller's table, while source ids are still resolved against this copy.
    m_initial.CopyColumnsFrom(committed);
}

// Ids are handed out in row order, so the id is normally also the index and the first test
// succeeds. The search covers a column whose counter did not start at 0. Use it only with ids from
// the initial table.
int CScrStrucSourceMap::IndexOfId(int nColumn, int nId) const
{
    if (nColumn < 0 || nColumn >= CScrStrucTable::COLUMN_COUNT)
        return -1;
    const auto& rows = m_initial.columns[nColumn].rows;
    if (nId >= 0 && nId < static_cast<int>(rows.size()) && rows[nId].id == nId)
        return nId;
    return m_initial.IndexOfRowId(nColumn, nId);
}

// The parent the row had when the table was built, not the one it was moved to. Following it
// upwards leads from a voice to its staff, score part and document.
int CScrStrucSourceMap::InitialParent(int nColumn, int nId) const
{
    const int nIndex = IndexOfId(nColumn, nId);
    return nIndex >= 0 ? m_initial.columns[nColumn].rows[nIndex].parent : -1;
}

CDocument* CScrStrucSourceMap::DocumentOf(int nDocumentRow) const
{
    CDocument* pDocument = nullptr;
    return m_documentMap.Lookup(nDocumentRow, pDocument) ? pDocument : nullptr;
}

// Gives -1 for an unknown key. A stored 0 is a valid index, so callers must test for negative
// values and not for zero.
int CScrStrucSourceMap::MapValue(const CMap<int, int, int, int>& map, int nKey) const
{
    int nValue = -1;
    return map.Lookup(nKey, nValue) ? nValue : -1;
}

// Nests the flat columns by scanning each lower column for rows whose parent is the current row's
// id. The result follows row order, and the index fields count from 0 within their parent. Records
// are added to their list only when complete, since AddTail is given the finished record. The
// result is always 1.
int CScrStrucSourceMap::ToDocumentList(const CScrStrucTable& committed, CMyList<CScrStrucDoc>& list) const
{
    using Table = CScrStrucTable;
    const auto& documents = committed.columns[Table::COLUMN_DOCUMENTS].rows;
    for (size_t e = 0; e < documents.size(); ++e) {
        const CScrStrucRow& docRow = documents[e];
        CScrStrucDoc doc;
        doc.index = static_cast<int>(e);
        // Only the first source names the document, even when the row joins several; the name is
        // joined from all of them.
        if (!docRow.sources.empty() && docRow.sources.front() != -1)
            doc.sourceDocument = DocumentOf(docRow.sources.front());
        doc.name = docRow.JoinNames();
        for (const CScrStrucRow& scoreRow : committed.columns[Table::COLUMN_SCORE_PARTS].rows) {
            if (scoreRow.parent != docRow.id)
                continue;
            CScrStrucScorePart scorePart;
            scorePart.index = doc.scoreParts.GetCount();
            scorePart.name = scoreRow.JoinNames();
            // An unresolved source still adds an entry to both lists, -1 and null, so position i
            // means the same source in each. Sources 3 and -1 give two entries, the second one
            // empty.
            for (short s : scoreRow.sources) {
                const bool bFound = s != -1 && IndexOfId(Table::COLUMN_SCORE_PARTS, s) >= 0;
                scorePart.sourceParts.push_back(bFound ? MapValue(m_partMap, s) : -1);
                scorePart.sourceDocuments.push_back(
                    bFound ? DocumentOf(InitialParent(Table::COLUMN_SCORE_PARTS, s)) : nullptr);
            }
            for (const CScrStrucRow& partRow : committed.columns[Table::COLUMN_PARTS].rows) {
                if (partRow.parent != scoreRow.id)
                    continue;
                CScrStrucPart part;
                part.index = scorePart.parts.GetCount();
                part.name = partRow.JoinNames();
                for (short s : partRow.sources) {
                    const bool bFound = s != -1 && IndexOfId(Table::COLUMN_PARTS, s) >= 0;
                    // Two steps up the initial table: from the staff row to its score part row,
                    // then to the document row. The current parent would name the new place of the
                    // row instead of where its music is stored.
                    const int nScorePart = bFound ? InitialParent(Table::COLUMN_PARTS, s) : -1;
                    part.sourceStaves.push_back(bFound ? MapValue(m_staffMap, s) : -1);
                    part.sourceParts.push_back(bFound ? MapValue(m_partMap, nScorePart) : -1);
                    part.sourceDocuments.push_back(
                        bFound ? DocumentOf(InitialParent(Table::COLUMN_SCORE_PARTS, nScorePart)) : nullptr);
                }
                for (const CScrStrucRow& voiceRow : committed.columns[Table::COLUMN_VOICES].rows) {
                    if (voiceRow.parent != partRow.id)
                        continue;
                    CScrStrucVoice voice;
                    voice.index = part.voices.GetCount();
                    // A voice has a single source, unlike parts, which can list several lines.
                    // Without one the record keeps its default source fields and is still added.
                    const int s = voiceRow.sources.empty() ? -1 : voiceRow.sources.front();
                    if (s != -1 && IndexOfId(Table::COLUMN_VOICES, s) >= 0) {
                        const int nStaff = InitialParent(Table::COLUMN_VOICES, s);
                        const int nScorePart = InitialParent(Table::COLUMN_PARTS, nStaff);
                        voice.sourceVoice = MapValue(m_voiceMap, s);
                        voice.sourceStaff = MapValue(m_staffMap, nStaff);
                        voice.sourcePart = MapValue(m_partMap, nScorePart);
                        voice.sourceDocument = DocumentOf(InitialParent(Table::COLUMN_SCORE_PARTS, nScorePart));
                    }
                    part.voices.AddTail(voice);
                }
                scorePart.parts.AddTail(part);
            }
            doc.scoreParts.AddTail(scorePart);
        }
        list.AddTail(doc);
    }
    return 1;
}

CScoreStructure4::CScoreStructure4()
{
    g_pCurrentStructure = this;
}

// Clears the pointer only if it still refers to this object, so destroying an older structure does
// not drop a newer one.
CScoreStructure4::~CScoreStructure4()
{
    if (g_pCurrentStructure == this)
        g_pCurrentStructure = nullptr;
}

CScoreStructure4* CScoreStructure4::GetCurrent()
{
    return g_pCurrentStructure;
}

// Reuses one structure for the whole list: its fields describe a given document only while the
// callback for it runs, and the next round overwrites them. The result is 1 even if the list or
// the callback is empty, so it says nothing about whether a score was built.
int ApplyScoreStructure(CScoreStructure4& structure, const CMyList<CScrStrucDoc>& list,
                        const std::function<void()>& newScoreFile)
{
    // Lives until the function returns, which keeps the sources marked busy through all the
    // callbacks.
    const CScrStrucBusySources busy(list);
    ForEachInList(list, [&](const CScrStrucDoc& doc) {
        structure.index = doc.index;
        structure.sourceDocument = doc.sourceDocument;
        structure.scoreParts = doc.scoreParts;
        structure.name = doc.name;
        // Drops the previous document's target; BuildDocumentFromStructure sets the new one.
        structure.target = nullptr;
        if (newScoreFile)
            newScoreFile();
    });
    return 1;
}

// Needs a document that already has a score to add parts to. The target is set before the task
// starts because BuildScore takes its document from there, not from a parameter.
BOOL BuildDocumentFromStructure(CScoreStructure4* pStructure, CDocument* pDocument)
{
    if (pStructure == nullptr || pDocument == nullptr || ScoreOfDocument(pDocument) == nullptr ||
        dynamic_cast<CScoreDocument*>(pDocument) == nullptr)
        return FALSE;
    pStructure->target = pDocument;
    CProgressInterface progress([pStructure](CProgressInterface* pProgress) { return pStructure->BuildScore(pProgress); });
    return progress.RunTask() ? TRUE : FALSE;
}

// Appends one new part per score part record and fills it staff by staff. Progress ranges are
// nested, parts outside and staves inside, and each range must be closed before the outer step
// advances. A false result from BuildStaff does not stop the loop.
bool CScoreStructure4::BuildScore(CProgressInterface* pProgress)
{
    CScore* pScore = ScoreOfDocument(target);
    auto* pDocument = dynamic_cast<CScoreDocument*>(target);
    if (pScore == nullptr || pDocument == nullptr)
        return false;
    CObjectIdCounter& counter = pDocument->GetObjectIdCounter();
    pProgress->BeginSubRange(scoreParts.GetCount());
    ForEachInList(scoreParts, [&](const CScrStrucScorePart& scorePart) {
        auto pNewPart = std::make_unique<CPart>(counter.Next());
        pNewPart->InitEmpty(pScore, &counter);
        // Kept because the next line hands ownership to the score and leaves the unique_ptr empty.
        CPart* pPart = pNewPart.get();
        pScore->AddPart(std::move(pNewPart));
        pPart->SetName(nullptr, scorePart.name);
        pProgress->BeginSubRange(scorePart.parts.GetCount());
        ForEachInList(scorePart.parts, [&](const CScrStrucPart& record) {
            // Filled by the merge and indexed by the source's template number, giving the number
            // in the new score. It stays empty without a source score, and BuildStaff then leaves
            // the template alone.
            std::vector<int> templateMap;
            if (const CScore* pSource = record.GetSourceScore())
                pScore->MergeInstrumentTemplates(*pSource, nullptr, templateMap);
            BuildStaff(pPart, target, record, pProgress, templateMap);
            pProgress->AdvanceStep(1);
        });
        // A separate operation after the staves, since grouping and finishing concern the part as
        // a whole and need all of its staves in place.
        COperationManager direct(dynamic_cast<COperationDocument*>(target), nullptr, &counter);
        direct.BeginOperation(0);
        pPart->NormalizeStaffGrouping(&direct);
        pPart->GetSystemManager()->FinishStaves(&direct);
        direct.EndOperation();
        pProgress->EndSubRange();
        pProgress->AdvanceStep(1);
    });
    pProgress->EndSubRange();
    return true;
}

namespace {

struct ScrStrucSource {
    CScore* pScore = nullptr;
    CPart* pPart = nullptr;
    CStaff* pStaff = nullptr;
    int nStaff = -1;
};

// Resolves score, part and staff in that order and leaves the rest null at the first one missing.
// The bounds checks allow source lists of unequal length. A non-null staff therefore guarantees
// that i is valid in all three lists.
ScrStrucSource ScrStrucLineSource(const CScrStrucPart& record, size_t i)
{
    ScrStrucSource source;
    source.pScore = i < record.sourceDocuments.size() ? ScoreOfDocument(record.sourceDocuments[i]) : nullptr;
    if (source.pScore == nullptr)
        return source;
    source.pPart = i < record.sourceParts.size() ? source.pScore->GetPart(record.sourceParts[i]) : nullptr;
    const CSystemManager* pManager = source.pPart != nullptr ? source.pPart->GetSystemManager() : nullptr;
    if (pManager != nullptr && i < record.sourceStaves.size()) {
        source.nStaff = record.sourceStaves[i];
        source.pStaff = pManager->GetStaff(source.nStaff);
    }
    return source;
}

// The staff's listed voices, with the systems' time signatures, as the
// only copy marks of its part; the clipboard then takes that staff alone.
void CopyScrStrucVoices(CScoreClipboard& clipboard, CPart* pPart, CStaff* pStaff, const std::vector<int>& voices)
{
    // Removes marks left by an earlier copy, such as the main staff's before an ossia is copied.
    pPart->SetCopyMark(FALSE);
    const CSystemManager* pManager = pPart->GetSystemManager();
    for (int k = 0; k < pManager->GetSystemCount(); ++k) {
        const CSystem* pSystem = pManager->GetSystem(k);
        if (pSystem->StartsTimeSignature())
            pSystem->GetTimeSignature()->SetCopyMark(TRUE);
    }
    pStaff->SetCopyMarkByVoices(voices.data(), static_cast<int>(voices.size()), FALSE);
    clipboard.CopyStaff(pPart, FALSE, pManager->IndexOfStaff(pStaff));
    clipboard.ExpandMultiRests();
}

} // namespace

// Joins the record's lines end to end on one new staff, with ossia staves above and below where
// sources have them. nOffset is the system where the next line starts: sources of 8 and 5 systems
// are pasted at 0 and 8, and a third would start at 13.
bool CScoreStructure4::BuildStaff(CPart* pPart, CDocument* pDocument, const CScrStrucPart& record,
                                  CProgressInterface* pProgress, const std::vector<int>& templateMap)
{
    auto* pTargetDocument = dynamic_cast<CScoreDocument*>(pDocument);
    CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    if (pTargetDocument == nullptr || pManager == nullptr)
        return false;
    COperationManager direct(dynamic_cast<COperationDocument*>(pDocument), nullptr,
                             &pTargetDocument->GetObjectIdCounter());
    direct.BeginOperation(0);
    const size_t nLines = record.sourceStaves.size();
    int nAbove = 0;
    int nBelow = 0;
    // The lines share one set of ossia staves, so the largest count decides: lines with 1 and 2
    // above give two staves, and the first line fills only one of them.
    for (size_t i = 0; i < nLines; ++i) {
        if (const CStaff* pStaff = ScrStrucLineSource(record, i).pStaff) {
            nAbove = std::max(nAbove, pStaff->CountOssiaAbove());
            nBelow = std::max(nBelow, pStaff->CountOssiaBelow());
        }
    }
    const auto makeStaff = [&](int nKind) {
        CStaff* pStaff = pManager->CreateStaff(0, nKind, pManager->GetStaffCount());
        pStaff->AttachToSystems(&direct);
        return pStaff;
    };
    // Staves are appended in order of creation, so those above must be made before the normal
    // staff and those below after it.
    std::vector<CStaff*> above;
    std::vector<CStaff*> below;
    for (int i = 0; i < nAbove; ++i)
        above.push_back(makeStaff(CStaff::kindOssiaAbove));
    CStaff* pNormal = makeStaff(CStaff::kindNormal);
    for (int i = 0; i < nBelow; ++i)
        below.push_back(makeStaff(CStaff::kindOssiaBelow));

    // Voice numbers without a source are dropped. The one list then selects the voices copied from
    // every line and its ossias.
    std::vector<int> voices;
    for (POSITION pos = record.voices.GetHeadPosition(); pos != nullptr;) {
        const int nVoice = record.voices.GetNext(pos).sourceVoice;
        if (nVoice >= 0)
            voices.push_back(nVoice);
    }
    int nOffset = 0;
    bool bFirstSegment = true;
    for (size_t i = 0; i < nLines; ++i) {
        const ScrStrucSource source = ScrStrucLineSource(record, i);
        if (source.pStaff == nullptr) {
            // A line with neither staff nor part takes one system at the very start and none
            // later: at offset 0 the end is 1, at offset 8 it stays 8. If the part is known, the
            // line takes as many systems as that part has.
            int nEnd = nOffset == 0 ? 1 : nOffset;
            if (source.pPart != nullptr)
                nEnd = nOffset + source.pPart->GetSystemManager()->GetSystemCount();
            // Adds only what is lacking, as staves built earlier in this part may already have
            // made these systems.
            while (pManager->GetSystemCount() < nEnd)
                pManager->CreateSystemWithMeasures(pManager->GetSystemCount(), SCR_STRUC_EMPTY_SYSTEM_WIDTH,
                                                   CBarlineChunk::kindSingle);
            // Hides the empty measures on the normal staff only; the systems themselves are shared
            // with the part's other staves.
            for (int k = nOffset; k < nEnd; ++k) {
                if (CMeasure* pMeasure = pNormal->GetMeasure(k))
                    pMeasure->SetShown(&direct, FALSE);
            }
            nOffset = nEnd;
            continue;
        }
        CScoreClipboard clipboard;
        CPasteOptions options;
        options.bWholeStaff = 1;
        options.bFirstStaff = bFirstSegment ? 1 : 0;
        // The five steps are one for the layout, two for the copy, one after the cancel and one
        // for pasting.
        pProgress->BeginSubRange(5);
        // The source is laid out on the new part's pages for the copy, in
        // a step of its own that is then cancelled.
        const auto* pSourceView = dynamic_cast<CScoreViewDocument*>(record.sourceDocuments[i]);
        COperationManager* pSourceOperations = pSourceView != nullptr ? pSourceView->GetOperationManager() : nullptr;
        if (pSourceOperations != nullptr) {
            pSourceOperations->BeginOperation(0);
            source.pPart->SetPageTemplates(pSourceOperations, pPart->GetPageList(), TRUE, pProgress);
            source.pScore->InvalidateLayout(nullptr);
        }
        pProgress->AdvanceStep(1);
        CopyScrStrucVoices(clipboard, source.pPart, source.pStaff, voices);
        pProgress->AdvanceStep(2);
        // Has to follow the copy, which needs the temporary layout, and must match the
        // BeginOperation above under the same condition.
        if (pSourceOperations != nullptr)
            pSourceOperations->CancelOperation();
        source.pScore->InvalidateLayout(nullptr);
        source.pScore->InvalidateLayout(nullptr);
        pProgress->AdvanceStep(1);
        clipboard.PasteStaff(pNormal, &direct, options, nOffset);
        // Both limits matter: the source may have fewer ossias than the staves made for all lines.
        // The clipboard is refilled for each ossia, so the main staff must already be pasted.
        for (int k = 0; k < source.pStaff->CountOssiaAbove() && k < nAbove; ++k) {
            CopyScrStrucVoices(clipboard, source.pPart, source.pStaff->GetOssiaAbove(k), voices);
            clipboard.PasteStaff(above[k], &direct, options, nOffset);
        }
        for (int k = 0; k < source.pStaff->CountOssiaBelow() && k < nBelow; ++k) {
            CopyScrStrucVoices(clipboard, source.pPart, source.pStaff->GetOssiaBelow(k), voices);
            clipboard.PasteStaff(below[k], &direct, options, nOffset);
        }
        // Leaves no copy marks behind in the source part.
        source.pPart->SetCopyMark(FALSE);
        // One staff has one template, so the first line with music decides. An index outside the
        // map or a negative entry leaves the staff's template as created.
        if (bFirstSegment) {
            const int nTemplate = source.pStaff->GetTemplateIndex();
            if (nTemplate >= 0 && nTemplate < static_cast<int>(templateMap.size()) && templateMap[nTemplate] >= 0)
                pNormal->SetTemplate(&direct, templateMap[nTemplate]);
        }
        bFirstSegment = false;
        // Advances by the source part's full system count, which keeps the next line clear of this
        // one even if the chosen voices end earlier.
        nOffset += source.pPart->GetSystemManager()->GetSystemCount();
        pProgress->AdvanceStep(1);
        pProgress->EndSubRange();
    }
    direct.EndOperation();
    return true;
}

} // namespace tv
