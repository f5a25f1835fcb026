// The score view's commands that its editing context carries out on the
// selection, the score's structure (parts, staves, systems, ossias), the
// score dialogs of go-to, bracketing, drum track and unify, and the
// graphical controllers.

#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"

#include <utility>

namespace tv {

// Binds each command ID to a call on the view's editing context. The work goes through
// RunLayoutCommand rather than straight to the context, and the update handlers grey a command
// when the view has no context to run it on.
void CTonvia4View::RegisterStructureCommands(TVQtActionManager& manager)
{
    const auto enableWithContext = [](CTonvia4View* pView, CCmdUI* pCmdUI) {
        pCmdUI->Enable(pView->GetContext() != nullptr);
    };
    // Takes a plain function pointer, so only lambdas without captures fit. The registered handler
    // copies that pointer because it outlives this function; the manager is captured by reference
    // only in this helper, which is not used after the function returns.
    const auto layoutCommand = [&manager, enableWithContext](UINT nID, void (*pfnRun)(CScoreContext&)) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [pfnRun](CTonvia4View* pView) { pView->RunLayoutCommand([pfnRun](CScoreContext& c) { pfnRun(c); }); },
            enableWithContext);
    };
    layoutCommand(ID_BEAM_NOTES, [](CScoreContext& c) { c.BeamSelectedNotes(); });
    layoutCommand(ID_HALF_BEAM_DIRECTION, [](CScoreContext& c) { c.ChangeHalfBeamDirection(); });
    layoutCommand(ID_VERTICAL_ALIGNMENT, [](CScoreContext& c) { c.AlignVertically(); });
    layoutCommand(ID_SPLIT_VOICES, [](CScoreContext& c) { c.SplitVoices(); });
    layoutCommand(ID_DELETE_ARTICULATIONS, [](CScoreContext& c) { c.DeleteSelectedArticulations(); });
    layoutCommand(ID_SWAP_STEMS, [](CScoreContext& c) { c.SwapStems(); });
    layoutCommand(ID_APPLY_AUTO_BEAMING, [](CScoreContext& c) { c.ApplyAutoBeaming(); });
    layoutCommand(ID_APPLY_AUTO_SPACING, [](CScoreContext& c) { c.ApplyAutoSpacing(); });
    layoutCommand(ID_DEFAULT_VOICES, [](CScoreContext& c) { c.RestoreDefaultVoices(); });
    layoutCommand(ID_ALIGN_CHORD_SYMBOLS, [](CScoreContext& c) { c.AlignChordSymbols(); });
    layoutCommand(ID_UNIFY_SIGNATURES, [](CScoreContext& c) { c.UnifyScore(); });
    layoutCommand(ID_INSERT_SYSTEM, [](CScoreContext& c) { c.InsertSystemBefore(); });
    layoutCommand(ID_ADD_SYSTEM, [](CScoreContext& c) { c.AddSystemAfter(); });
    layoutCommand(ID_REMOVE_SYSTEM, [](CScoreContext& c) { c.RemoveLineSystems(); });
    layoutCommand(ID_BRACKETING, [](CScoreContext& c) { c.EditBracketing(); });
    layoutCommand(ID_AUTOMATIC_DRUM_TRACK, [](CScoreContext& c) { c.EditAutomaticDrumTrack(); });
    layoutCommand(ID_GO_TO, [](CScoreContext& c) { c.GoTo(); });
    layoutCommand(ID_RESET_VELOCITY, [](CScoreContext& c) { c.ResetVelocityControllers(); });
    layoutCommand(ID_RESET_TEMPO, [](CScoreContext& c) { c.ResetTempoControllers(); });

    // Flip Stem without a selected stem turns the natural stem direction of
    // new notes instead.
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_FLIP_STEM),
        [](CTonvia4View* pView) {
            // Stays FALSE both when no stem was flipped and when there was no context to ask,
            // hence the separate context test below. The capture by reference relies on
            // RunLayoutCommand running the action before it returns.
            BOOL bFlipped = FALSE;
            pView->RunLayoutCommand([&bFlipped](CScoreContext& c) { bFlipped = c.FlipSelectedStems(); });
            if (bFlipped || pView->GetContext() == nullptr)
                return;
            CToolPaletteState& tools = GetToolPaletteState();
            const DWORD dwBits = CToolPaletteState::MODE_STEM_DIRECTION;
            // The XOR turns a set direction bit to 0 and a clear one to 1, and the mask limits the
            // change to that bit.
            tools.SetModeFlags(dwBits, tools.GetModeFlags() ^ dwBits);
            pView->UpdateToolCursor(FALSE);
        },
        enableWithContext);
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_REMOVE_PART),
        [](CTonvia4View* pView) { pView->RunLayoutCommand([](CScoreContext& c) { c.RemoveCurrentPart(); }); },
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            // The context is tested first, so the second call is not made through a null pointer.
            // With a single part the command is greyed.
            pCmdUI->Enable(pView->GetContext() != nullptr && pView->GetContext()->HasSeveralParts());
        });
    manager.RegisterCommand<CTonvia4View>(
        kTargetView, static_cast<int>(ID_REMOVE_STAFF),
        [](CTonvia4View* pView) { pView->RunLayoutCommand([](CScoreContext& c) { c.RemoveCurrentStaff(); }); },
        // The staff goes from the current line only: its last one stays.
        [](CTonvia4View* pView, CCmdUI* pCmdUI) {
            const CScoreContext* pContext = pView->GetContext();
            // No context and no current line both end as a null line, which disables the command.
            // With two rows it is enabled; once one has gone, the count of 1 disables it.
            const CLayoutLine* pLine = pContext != nullptr ? pContext->GetCurrentLine() : nullptr;
            pCmdUI->Enable(pLine != nullptr && pLine->GetRowCount() > 1);
        });
    // The ossia commands act at the last press.
    for (const auto& [nID, nAction] : {std::pair{ID_OSSIA_INSERT_ABOVE, 0}, std::pair{ID_OSSIA_INSERT_BELOW, 1},
                                       std::pair{ID_OSSIA_REMOVE, 2}}) {
        // The action number is copied into each handler: 0 inserts above, 1 inserts below and 2
        // removes.
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [nAction](CTonvia4View* pView) {
                // The press is converted when the command runs, not when it is registered, so the
                // point fits the view's state at that moment.
                const CPoint ptPress = pView->ToPagePoint(pView->m_ptLastPress);
                pView->RunLayoutCommand([ptPress, nAction](CScoreContext& c) {
                    if (nAction == 2)
                        c.RemoveOssia(ptPress);
                    else
                        c.InsertOssia(ptPress, nAction == 0 ? TRUE : FALSE);
                });
            },
            enableWithContext);
    }
    // The loop needs the IDs to be consecutive, with the velocity group first and the tempo group
    // right after it. An unrelated ID placed between the two ends would be registered here as a
    // tempo or velocity command.
    for (UINT nID = ID_NORMALIZE_VELOCITY_20; nID <= ID_NORMALIZE_TEMPO_80; ++nID) {
        const bool bVelocity = nID <= ID_NORMALIZE_VELOCITY_80;
        // The factor is worked out from the distance of the ID to the first one of its own group,
        // so ID_NORMALIZE_TEMPO_20 is measured from itself and not from the velocity IDs. It is
        // computed once here and copied into the handler.
        const double dFactor = CScoreContext::NormalizeFactor(nID, bVelocity ? ID_NORMALIZE_VELOCITY_20
                                                                              : ID_NORMALIZE_TEMPO_20);
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, static_cast<int>(nID),
            [bVelocity, dFactor](CTonvia4View* pView) {
                pView->RunLayoutCommand([bVelocity, dFactor](CScoreContext& c) {
                    if (bVelocity)
                        c.NormalizeVelocity(dFactor);
                    else
                        c.NormalizeTempo(dFactor);
                });
            },
            enableWithContext);
    }
}

// Opens a further frame on the same document through its template and gives the editing context
// found there. The result is null when there is no document, template or frame, or when the new
// frame has no fitting view, so callers must check it.
CScoreContext* CTonvia4View::OpenNewEditingView()
{
    CDocument* pDocument = GetDocument();
    CDocTemplate* pTemplate = pDocument != nullptr ? pDocument->GetDocTemplate() : nullptr;
    CFrameWnd* pFrame = pTemplate != nullptr ? pTemplate->CreateNewFrame(pDocument, GetParentFrame()) : nullptr;
    if (pFrame == nullptr)
        return nullptr;
    // Must run before the active view is asked for, since in MFC this step initialises the frame's
    // views and makes one active if none is.
    pTemplate->InitialUpdateFrame(pFrame, pDocument, TRUE);
    auto* pView = dynamic_cast<CTonvia4View*>(pFrame->GetActiveView());
    // The active view may be the image pane, while the editing context belongs to the score pane,
    // so the search moves to the partner.
    if (pView != nullptr && !pView->IsScorePane())
        pView = pView->GetPartnerScoreView();
    return pView != nullptr ? pView->GetContext() : nullptr;
}

} // namespace tv
