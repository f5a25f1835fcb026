// The editing context's commands on the selection and on the whole score:
// beams, stems and voices of the selected notes, auto beaming and spacing,
// chord symbol alignment and the graphical controllers.

#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/WinApp.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"

namespace tv {

namespace {

// The operation on the current part's system manager as one step; nothing
// without a part.
BOOL RunOnCurrentSystems(CScoreContext& context, UINT nStringID,
                         const std::function<void(CSystemManager&, COperationManager*)>& apply, UINT nFlags)
{
    return context.RunCommand(
        nStringID,
        [&](CScoreContext::CCommandStep& step) {
            const CPart* pPart = context.GetCurrentPart();
            CSystemManager* pSystems = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
            if (pSystems == nullptr)
                return false;
            apply(*pSystems, step.GetManager());
            return true;
        },
        nFlags);
}

} // namespace

BOOL CScoreContext::BeamSelectedNotes()
{
    const BOOL bDone = RunOnCurrentSystems(
        *this, IDS_BEAM_NOTES,
        [](CSystemManager& systems, COperationManager* pManager) { systems.BeamSelection(pManager); },
        COMMAND_RESETS_SELECTION);
    // Beams change the stems' lengths, which the first synchronisation's
    // layout only measures.
    if (bDone)
        EnsureSynced();
    return bDone;
}

BOOL CScoreContext::FlipSelectedStems()
{
    BOOL bFlipped = FALSE;
    RunOnCurrentSystems(
        *this, IDS_FLIP_SELECTED_STEMS,
        [&bFlipped](CSystemManager& systems, COperationManager* pManager) {
            bFlipped = systems.FlipSelectedStems(pManager);
        },
        COMMAND_RESETS_SELECTION);
    return bFlipped;
}

void CScoreContext::ChangeHalfBeamDirection()
{
    RunOnCurrentSystems(
        *this, IDS_HALF_BEAM_DIRECTION,
        [](CSystemManager& systems, COperationManager* pManager) { systems.ToggleSelectedParam5(pManager); },
        COMMAND_RESETS_SELECTION);
}

void CScoreContext::DeleteSelectedArticulations()
{
    RunOnCurrentSystems(
        *this, IDS_DELETE_SELECTED_ARTICULATIONS,
        [](CSystemManager& systems, COperationManager* pManager) { systems.ResetSelectedStems(pManager); }, 0);
}

void CScoreContext::RestoreDefaultVoices()
{
    RunOnCurrentSystems(
        *this, IDS_DEFAULT_VOICES,
        [](CSystemManager& systems, COperationManager* pManager) {
            systems.ReleaseSelectedFixedVoices(pManager);
            systems.ReorderVoicesOfDisplayedStaves(pManager);
        },
        COMMAND_RESETS_SELECTION);
}

void CScoreContext::SplitVoices()
{
    RunOnCurrentSystems(
        *this, IDS_SPLIT_VOICES,
        [](CSystemManager& systems, COperationManager* pManager) { systems.SplitSelectedChords(pManager); },
        COMMAND_WHOLE_SCORE | COMMAND_RESETS_SELECTION);
}

void CScoreContext::AlignVertically()
{
    RunOnCurrentSystems(
        *this, IDS_VERTICAL_ALIGNMENT,
        [](CSystemManager& systems, COperationManager* pManager) { systems.MergeOrSpreadSelectedEvents(pManager); },
        COMMAND_WHOLE_SCORE | COMMAND_RESETS_SELECTION);
}

void CScoreContext::SwapStems()
{
    RunOnCurrentSystems(
        *this, IDS_SWAP_STEMS,
        [](CSystemManager& systems, COperationManager* pManager) { systems.SwapSelectedStemOffsets(pManager); },
        COMMAND_WHOLE_SCORE | COMMAND_RESETS_SELECTION);
}

namespace {

// Auto beaming and spacing ask for a selection when nothing was selected;
// their step still closes, empty.
BOOL RunOnSelectedMeasures(CScoreContext& context, UINT nStringID,
                           BOOL (CScore::*pApply)(COperationManager*))
{
    CScore* pScore = context.GetScore();
    BOOL bAny = FALSE;
    context.RunCommand(
        nStringID,
        [&](CScoreContext::CCommandStep& step) {
            bAny = (pScore->*pApply)(step.GetManager());
            if (!bAny)
                AfxMessageBox(IDS_SELECT_ALL_THEN_APPLY);
            return true;
        },
        CScoreContext::COMMAND_WHOLE_SCORE);
    // The beams and widths found in the first layout change the layout
    // again.
    pScore->InvalidateLayout(nullptr);
    context.EnsureSynced();
    return bAny;
}

} // namespace

BOOL CScoreContext::ApplyAutoBeaming()
{
    return RunOnSelectedMeasures(*this, IDS_APPLY_AUTO_BEAMS, &CScore::AutoBeamSelected);
}

BOOL CScoreContext::ApplyAutoSpacing()
{
    return RunOnSelectedMeasures(*this, IDS_APPLY_AUTO_SPACE, &CScore::AutoSpaceSelected);
}

void CScoreContext::AlignChordSymbols()
{
    RunCommand(IDS_ALIGN_SYMBOLS, [this](CCommandStep& step) {
        m_pScore->AlignChunks(step.GetManager(), CGuitarChordChunk::TAG);
        return true;
    });
}

namespace {

// The wait cursor while the controllers of every part change.
class CControllerWaitCursor {
public:
    CControllerWaitCursor()
    {
        if (CWinApp* pApp = AfxGetApp())
            pApp->DoWaitCursor(1);
    }
    ~CControllerWaitCursor()
    {
        if (CWinApp* pApp = AfxGetApp())
            pApp->DoWaitCursor(-1);
    }
    CControllerWaitCursor(const CControllerWaitCursor&) = delete;
    CControllerWaitCursor& operator=(const CControllerWaitCursor&) = delete;
};

// The score opens and closes the step itself; a change lays the score out
// again and every view follows.
BOOL ChangeControllers(CScoreContext& context, const std::function<BOOL(CScore&, COperationManager*)>& change,
                       bool bTempo)
{
    context.EnsureSynced();
    CScore* pScore = context.GetScore();
    CControllerWaitCursor wait;
    if (!change(*pScore, context.GetOperationManager()))
        return FALSE;
    pScore->InvalidateLayout(nullptr);
    context.EnsureSynced();
    // Tempo changes move the controllers' curves on every line of the
    // page.
    if (bTempo)
        context.RelayoutPageLines();
    if (IEditingView* pView = context.GetView())
        pView->UpdateAllViews();
    return TRUE;
}

} // namespace

BOOL CScoreContext::ResetVelocityControllers()
{
    return ChangeControllers(
        *this, [](CScore& score, COperationManager* pManager) { return score.ResetVelocities(pManager); }, false);
}

BOOL CScoreContext::ResetTempoControllers()
{
    return ChangeControllers(
        *this, [](CScore& score, COperationManager* pManager) { return score.RemoveRubatoMarks(pManager); }, true);
}

BOOL CScoreContext::NormalizeVelocity(double dFactor)
{
    return ChangeControllers(
        *this,
        [dFactor](CScore& score, COperationManager* pManager) { return score.ScaleVerticalEvents(pManager, dFactor); },
        false);
}

BOOL CScoreContext::NormalizeTempo(double dFactor)
{
    return ChangeControllers(
        *this,
        [dFactor](CScore& score, COperationManager* pManager) { return score.ScaleTempoMarks(pManager, dFactor); },
        true);
}

} // namespace tv
