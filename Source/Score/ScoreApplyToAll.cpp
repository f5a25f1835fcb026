// Score: edits that walk every part's system manager (apply to all).
#include "Score/Score.h"

#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"

namespace tv {

// The recorder serves twice: ForEachManager opens and closes the named step on it, and the lambda
// hands the same recorder to each manager. The edits of all parts therefore fall inside one step.
void CScore::SetSlurValues(COperationManager* pRecorder, int nValue, BOOL bOn)
{
    ForEachManager(pRecorder, IDS_SLUR_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetSlurValues(pRecorder, nValue, bOn); });
}

void CScore::SetTrillValue(COperationManager* pRecorder, int nLevel)
{
    ForEachManager(pRecorder, IDS_TRILL_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetTrillValue(pRecorder, nLevel); });
}

void CScore::SetDurationParamOnAll(COperationManager* pRecorder, int nParam, int nValue, BOOL bStemsOnly)
{
    // With null, ForEachManager opens no step of its own. The edits still reach the caller's
    // recorder, because the lambda captures pRecorder and passes it to each manager.
    ForEachManager(nullptr, 0, [&](CSystemManager& manager) {
        // The last argument is the inverse of bStemsOnly: any nonzero value passes FALSE, and zero
        // passes TRUE.
        manager.SetStemParam(pRecorder, nParam, nValue, TRUE, bStemsOnly ? FALSE : TRUE);
    });
}

void CScore::SetArpeggioValue(COperationManager* pRecorder, int nSpread)
{
    ForEachManager(nullptr, 0, [&](CSystemManager& manager) { manager.SetArpeggioProperty(pRecorder, nSpread); });
}

void CScore::ResetTextStyle(COperationManager* pRecorder, int nStyle)
{
    ForEachManager(nullptr, 0, [&](CSystemManager& manager) { manager.ResetTextStyle(pRecorder, nStyle); });
}

void CScore::ApplyTextStyleToSelection(COperationManager* pRecorder, int nStyle)
{
    ForEachManager(nullptr, 0, [&](CSystemManager& manager) { manager.SetSelectedTextStyle(pRecorder, nStyle); });
}

// Shared walk behind the edits here, visiting the parts in the order of m_parts. Its pRecorder
// only brackets the walk and is not given to apply, so a callback that records must capture the
// recorder itself. nStepId is read only when pRecorder is not null, which is why callers that pass
// null pass 0 with it.
void CScore::ForEachManager(COperationManager* pRecorder, UINT nStepId,
                            const std::function<void(CSystemManager&)>& apply)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nStepId);
    for (const auto& pPart : m_parts) {
        // A part may have no system manager. It is skipped, so apply can take a reference and
        // needs no null test.
        if (CSystemManager* pManager = pPart->GetSystemManager())
            apply(*pManager);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// Runs the walk and combines the answers: TRUE if at least one manager answered nonzero, FALSE if
// none did or no part has a manager.
BOOL CScore::AnyManager(COperationManager* pRecorder, UINT nStepId,
                        const std::function<BOOL(CSystemManager&)>& apply)
{
    BOOL bAny = FALSE;
    // A TRUE answer does not end the walk, as later parts must be edited too. If three managers
    // answer FALSE, TRUE, FALSE, all three are called and the result is TRUE. The step is opened
    // and closed even when the result is FALSE.
    ForEachManager(pRecorder, nStepId, [&](CSystemManager& manager) {
        if (apply(manager))
            bAny = TRUE;
    });
    return bAny;
}

void CScore::SetHairpinValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    ForEachManager(pRecorder, IDS_DYNAMICS_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetHairpinValues(pRecorder, nBegin, nEnd, nKind); });
}

void CScore::SetDynamicSpannerValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    // Shares its step name with SetHairpinValues, but calls a different manager method.
    ForEachManager(pRecorder, IDS_DYNAMICS_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetDynamicSpannerValues(pRecorder, nBegin, nEnd, nKind); });
}

void CScore::SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    ForEachManager(pRecorder, IDS_ACCELERANDO_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetAccelerandoValues(pRecorder, nBegin, nEnd, nKind); });
}

void CScore::SetDynamicMarkVolume(COperationManager* pRecorder, int nCode, int nVolume)
{
    ForEachManager(pRecorder, IDS_DYNAMIC_SYMBOL_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetDynamicMarkVolume(pRecorder, nCode, nVolume); });
}

void CScore::SetTempoSymbolValues(COperationManager* pRecorder, int nCode, int nValue)
{
    ForEachManager(pRecorder, IDS_TEMPO_PROPERTIES,
                   [&](CSystemManager& manager) { manager.SetTempoSymbolValues(pRecorder, nCode, nValue); });
}

BOOL CScore::ScaleTempoMarks(COperationManager* pRecorder, double dFactor)
{
    return AnyManager(pRecorder, IDS_EDIT_TEMPO,
                      [&](CSystemManager& manager) { return manager.ScaleTempoMarks(pRecorder, dFactor); });
}

BOOL CScore::RemoveRubatoMarks(COperationManager* pRecorder)
{
    return AnyManager(pRecorder, IDS_EDIT_TEMPO,
                      [&](CSystemManager& manager) { return manager.RemoveRubatoMarks(pRecorder); });
}

BOOL CScore::ScaleVerticalEvents(COperationManager* pRecorder, double dFactor)
{
    return AnyManager(pRecorder, IDS_CHANGE_VELOCITY,
                      [&](CSystemManager& manager) { return manager.ScaleVerticalEvents(pRecorder, dFactor); });
}

BOOL CScore::ResetVelocities(COperationManager* pRecorder)
{
    return AnyManager(pRecorder, IDS_CHANGE_VELOCITY,
                      [&](CSystemManager& manager) { return manager.ResetVelocities(pRecorder); });
}

BOOL CScore::AutoBeamSelected(COperationManager* pRecorder)
{
    // No step is opened here, yet the managers still receive pRecorder; only their combined answer
    // comes back.
    return AnyManager(nullptr, 0, [&](CSystemManager& manager) { return manager.RebeamMarkedMeasures(pRecorder); });
}

BOOL CScore::AutoSpaceSelected(COperationManager* pRecorder)
{
    return AnyManager(nullptr, 0, [&](CSystemManager& manager) { return manager.UpdateSpacingOfMarked(pRecorder); });
}

BOOL CScore::AlignChunks(COperationManager* pRecorder, LONG tag)
{
    return AnyManager(nullptr, 0,
                      [&](CSystemManager& manager) { return manager.AlignChunksToMinimum(pRecorder, tag, FALSE); });
}

} // namespace tv
