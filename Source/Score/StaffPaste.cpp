// Pasting a staff into another staff, and taking a clipboard's staff apart.

#include "Score/Staff.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/BarlineChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tv {

namespace {

// The target system takes the source's width, vertical gap, name position
// and indents.
void TakeSystemLayout(CSystem* pTarget, const CSystem& source, COperationManager* pRecorder)
{
    pTarget->SetWidthRecorded(pRecorder, source.GetWidth());
    for (const int nKind : {CSystem::paramVerticalGap, CSystem::paramNamePosition, CSystem::paramLeftIndent,
                            CSystem::paramRightIndent})
        pTarget->SetLayoutParamRecorded(pRecorder, nKind, source.GetLayoutParam(nKind));
}

// The barline's kind, endings and jumps go to the other one.
void CopyBarline(const CBarlineChunk* pSource, CBarlineChunk* pTarget, COperationManager* pRecorder)
{
    if (pSource != nullptr && pTarget != nullptr)
        pSource->CopyPropertiesTo(pTarget, pRecorder);
}

} // namespace

void CStaff::CopyInto(CStaff* pTarget, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                      const CPasteOptions* pOptions, CProgressInterface* pProgress, int nSystemIndex, int nOffset,
                      BOOL bSpannersOnly) const
{
    if (pTarget == nullptr || pRecorder == nullptr)
        return;
    CSystemManager* pOwner = pTarget->GetOwner();
    const CMeasure* pFirstSource = GetMeasure(0);
    const CSystem* pFirstSourceSystem = pFirstSource != nullptr ? pFirstSource->GetSystem() : nullptr;
    // An index before the part's start pastes at its start.
    nSystemIndex = std::max(nSystemIndex, 0);
    if (pOwner != nullptr && pFirstSourceSystem != nullptr) {
        nSystemIndex = std::min(nSystemIndex, pOwner->GetSystemCount());
        // A system to paste into.
        if (pTarget->GetMeasure(nSystemIndex) == nullptr) {
            CSystem* pMade = pOwner->GetSystemCount() > 0
                                 ? pOwner->InsertSystem(pRecorder, nSystemIndex, FALSE)
                                 : pOwner->CreateSystemWithMeasures(nSystemIndex, pFirstSourceSystem->GetWidth(),
                                                                    CBarlineChunk::kindSingle);
            if (pMade != nullptr)
                TakeSystemLayout(pMade, *pFirstSourceSystem, pRecorder);
        }
    }
    if (!bSpannersOnly && pOwner != nullptr && pFirstSourceSystem != nullptr) {
        // The measures, each with its system's time signature, layout and
        // barlines.
        if (const CSystem* pStart = pOwner->GetSystem(nSystemIndex))
            CopyBarline(pFirstSourceSystem->GetLeftBarline(), pStart->GetLeftBarline(), pRecorder);
        const BOOL bWholeStaves = pOptions != nullptr && pOptions->bWholeStaff && pOptions->bFirstStaff;
        int nIndex = nSystemIndex;
        for (CMeasure* pSource : std::vector<CMeasure*>(m_measures)) {
            const CSystem* pSourceSystem = pSource != nullptr ? pSource->GetSystem() : nullptr;
            if (pSourceSystem == nullptr)
                continue;
            CSystem* pSystem = pOwner->GetSystem(nIndex);
            if (pSystem != nullptr && pSystem->GetWidth() != 0) {
                if (bWholeStaves)
                    TakeSystemLayout(pSystem, *pSourceSystem, pRecorder);
            } else {
                // The barline before it stays where the last bar's copy put
                // it.
                pSystem = pOwner->InsertSystem(pRecorder, nIndex, FALSE);
                if (pSystem != nullptr)
                    TakeSystemLayout(pSystem, *pSourceSystem, pRecorder);
            }
            if (pSystem != nullptr) {
                if (CMeasure* pDestination = pTarget->GetMeasure(nIndex))
                    pSource->PasteInto(pDestination, pRecorder, pPasteMap, pOptions, 0);
                if (pSourceSystem->StartsTimeSignature())
                    pSourceSystem->GetTimeSignature()->CopyToSystem(pSystem, pRecorder, pPasteMap);
                pSystem->SetLayoutParamRecorded(pRecorder, CSystem::paramVerticalGap,
                                                pSourceSystem->GetLayoutParam(CSystem::paramVerticalGap));
                CopyBarline(pSourceSystem->GetRightBarline(), pSystem->GetRightBarline(), pRecorder);
            }
            ++nIndex;
            if (pProgress != nullptr)
                pProgress->AdvanceStep(1);
        }
    }
    if (pPasteMap != nullptr) {
        for (CLongChunkData* pSpanner : GetSpannerSnapshot())
            pSpanner->PasteInto(pTarget, pRecorder, pPasteMap, nSystemIndex, nOffset);
        // The copies make their views and find the notes they lie over.
        pTarget->RefreshSpanners();
        pTarget->UpdateSpannerAnchors();
    }
    // Recorded, so that undo gives the target its own instruments back.
    for (int nVoice = 0; nVoice < VOICE_COUNT; ++nVoice) {
        const tagVoiceInstrumentSettings& source = GetVoiceSettings(nVoice);
        const tagVoiceInstrumentSettings& own = pTarget->GetVoiceSettings(nVoice);
        if (own.port == source.port && own.channel == source.channel && own.channelFixed == source.channelFixed
            && own.transpose == source.transpose && own.program == source.program)
            continue;
        tagVoiceInstrumentSettings settings = own;
        settings.port = source.port;
        settings.channel = source.channel;
        settings.channelFixed = source.channelFixed;
        settings.transpose = source.transpose;
        settings.program = source.program;
        COpStaffVoiceSettings::Change(pRecorder, pTarget, nVoice, settings);
    }
    if (!bSpannersOnly) {
        pTarget->SetBracketing(pRecorder, m_nFlags);
        pTarget->SetTemplate(pRecorder, m_nTemplateIndex);
        pTarget->SetNameAndAbbreviation(pRecorder, GetName(), GetAbbreviation());
    }
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pTarget);
}

void CStaff::Dismantle(CScoreObjectList* pGarbage)
{
    // The spanners first, so that no view is made again while the measures
    // they cross are emptied. Out of the list, each is listed and then
    // destroyed here.
    std::vector<std::unique_ptr<CLongChunkData>> spanners = std::exchange(m_spanners, {});
    for (const auto& pSpanner : spanners)
        pSpanner->Destroy(pGarbage);
    spanners.clear();
    for (CMeasure* pMeasure : std::vector<CMeasure*>(m_measures)) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->ClearContentsDirect(pGarbage, FALSE);
        pMeasure->Remove(pGarbage);
    }
    if (pGarbage != nullptr)
        pGarbage->push_back(this);
    // The owner destroys the staff.
    if (m_pOwner != nullptr)
        m_pOwner->RemoveStaff(this);
}

BOOL CStaff::DismantleIfEmpty(CScoreObjectList* pGarbage)
{
    if (std::any_of(m_measures.begin(), m_measures.end(),
                    [](const CMeasure* pMeasure) { return pMeasure != nullptr && !pMeasure->IsEmpty(); }))
        return FALSE;
    Dismantle(pGarbage);
    return TRUE;
}

} // namespace tv
