// Editing context: spanners made over the selected notes.
#include "Score/Pagging/ScoreContext.h"

#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/ChunkListManager.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

namespace {

// Ottava heights in 1/256 steps of the own staff: never nearer the staff
// than 6 steps below its bottom line or above its top line.
constexpr int OTTAVA_LOWEST_HEIGHT = 0x87FFA00;
constexpr int OTTAVA_HIGHEST_HEIGHT = 0x8800E00;
constexpr int OTTAVA_DISTANCE_BELOW = 1280;
constexpr int OTTAVA_DISTANCE_ABOVE = 768;

// The subtypes of the ottava's spanner data.
constexpr int OTTAVA_ALTO_SUBTYPE = 5;
constexpr int OTTAVA_BASSO_SUBTYPE = 6;

// Two note columns carry one arpeggio chain: the same bar and position.
bool ContinuesArpeggioColumn(const CVerticalEventChunk* pUpper, const CVerticalEventChunk* pLower)
{
    const CMeasure* pUpperMeasure = pUpper->GetMeasure();
    const CMeasure* pLowerMeasure = pLower->GetMeasure();
    return pUpperMeasure != nullptr && pLowerMeasure != nullptr
           && pUpperMeasure->GetSystem() == pLowerMeasure->GetSystem() && pUpper->GetPosition() == pLower->GetPosition();
}

} // namespace

void CScoreContext::InsertSpannerOverSelection() {}

CLongChunkData* CScoreContext::CreateSpanner(LONG dataTag, LONG beginTag, LONG endTag, CMeasure* pFirstMeasure,
                                             int nFirstPosition, CMeasure* pLastMeasure, int nLastPosition,
                                             int nSubtype)
{
    CStaff* pStaff = pFirstMeasure != nullptr ? pFirstMeasure->GetStaff() : nullptr;
    if (pStaff == nullptr || pLastMeasure == nullptr)
        return nullptr;
    const int nId = NextInsertId();
    if (!RecordOrApply(m_pManager, std::make_unique<COpLongChunkCreate>(pStaff, dataTag, nId, nSubtype)))
        return nullptr;
    CLongChunkData* pSpanner = pStaff->FindSpannerById(nId);
    if (pSpanner == nullptr)
        return nullptr;
    RecordOrApply(m_pManager, std::make_unique<COpLongChunkEndCreate>(pSpanner, pFirstMeasure, beginTag,
                                                                       NextInsertId(), nFirstPosition));
    RecordOrApply(m_pManager, std::make_unique<COpLongChunkEndCreate>(pSpanner, pLastMeasure, endTag,
                                                                       NextInsertId(), nLastPosition));
    return pSpanner;
}

void CScoreContext::InsertOttavaOverSelection(CScoreSelection* pSelection, int nTool, BOOL bHidden)
{
    if (pSelection == nullptr || m_pCurrentRow == nullptr || (nTool != TOOL_OTTAVA_ALTO && nTool != TOOL_OTTAVA_BASSO))
        return;
    CStemListManager stems;
    if (stems.Collect(pSelection->GetChunks()) == 0 || stems.KeepStaff(m_pCurrentRow->GetStaff()) == 0)
        return;
    stems.Sort();
    const CSelectionRect* pRect = pSelection->GetRect() != nullptr ? pSelection->GetRect() : m_pSelectionRect.get();
    const bool bBelow = pRect != nullptr && pRect->IsUpward();
    const int nHeight = bBelow ? std::min(stems.GetLowest() - OTTAVA_DISTANCE_BELOW, OTTAVA_LOWEST_HEIGHT)
                               : std::max(stems.GetHighest() + OTTAVA_DISTANCE_ABOVE, OTTAVA_HIGHEST_HEIGHT);
    const CVerticalEventChunk* pFirst = stems.GetFirst()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = stems.GetLast()->GetVerticalEvent();
    const bool bAlto = nTool == TOOL_OTTAVA_ALTO;
    CLongChunkData* pOttava = nullptr;
    RunCommand(bAlto ? IDS_INSERT_OTTAVA_ALTO : IDS_INSERT_OTTAVA_BASO, [&](CCommandStep& step) {
        pOttava = CreateSpanner(TAG_OTTAVA, TAG_OTTAVA_BEGIN, TAG_OTTAVA_END, pFirst->GetMeasure(),
                                pFirst->GetPosition() - 1, pLast->GetMeasure(), pLast->GetPosition() + 1,
                                bAlto ? OTTAVA_ALTO_SUBTYPE : OTTAVA_BASSO_SUBTYPE);
        if (pOttava == nullptr)
            return false;
        pOttava->ChangeVoice(step.GetManager(), pSelection->GetCommonVoice());
        pOttava->ChangeBasePitch(step.GetManager(), nHeight);
        if (bHidden)
            pOttava->SetHidden(step.GetManager(), TRUE);
        return true;
    });
    if (pOttava != nullptr && pOttava->GetStaff() != nullptr)
        pOttava->GetStaff()->RefreshSpanners();
    RefreshAfterEdit();
}

void CScoreContext::InsertArpeggioOverSelection(CScoreSelection* pSelection)
{
    EnsureSynced();
    if (pSelection == nullptr || m_pCurrentPart == nullptr)
        return;
    const CSystemManager* pManager = m_pCurrentPart->GetSystemManager();
    int nStart = 0;
    for (; nStart < pManager->GetStaffCount(); ++nStart) {
        CNoteChunkListManager notes;
        if (notes.Collect(pSelection->GetChunks()) > 0 && notes.KeepStaff(pManager->GetStaff(nStart)) > 0)
            break;
    }
    if (nStart == pManager->GetStaffCount())
        return;
    const CSelectionRect* pRect = pSelection->GetRect() != nullptr ? pSelection->GetRect() : m_pSelectionRect.get();
    const int nKind = pRect != nullptr && pRect->IsUpward() ? 0 : 1;
    RunCommand(IDS_INSERT_ARPEGGIO, [&](CCommandStep& step) {
        CArpeggioChunk* pPrevious = nullptr;
        CVerticalEventChunk* pPreviousColumn = nullptr;
        for (int s = nStart; s < pManager->GetStaffCount(); ++s) {
            CNoteChunkListManager notes;
            notes.Collect(pSelection->GetChunks());
            if (notes.KeepStaff(pManager->GetStaff(s)) == 0)
                break;
            notes.Sort();
            CVerticalEventChunk* pColumn = notes.GetFirst()->GetStem()->GetVerticalEvent();
            notes.KeepVerticalEvent(pColumn);
            if (pPreviousColumn != nullptr && !ContinuesArpeggioColumn(pPreviousColumn, pColumn))
                break;
            CArpeggioChunk* pArpeggio = CArpeggioChunk::Insert(step.GetManager(), pColumn, nKind);
            if (pArpeggio == nullptr)
                break;
            int nLowest = 0;
            int nHighest = 0;
            notes.GetPositionRange(nLowest, nHighest);
            pArpeggio->ChangeRange(step.GetManager(), nHighest, nLowest);
            if (pPrevious != nullptr)
                pPrevious->Connect(step.GetManager(), pArpeggio);
            pPrevious = pArpeggio;
            pPreviousColumn = pColumn;
        }
        return pPrevious != nullptr;
    });
}

} // namespace tv
