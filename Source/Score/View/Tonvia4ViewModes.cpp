// The score view's editing-mode commands: the modes of the Edit Mode menu,
// and the automatic spacing and beaming switches.

#include "Score/View/Tonvia4View.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"

#include <utility>

namespace tv {

// Three groups are registered: modes whose command also leaves them again, modes that are simply
// set, and independent switches. The handlers capture their mode by value because they run long
// after the loop variables are gone.
void CTonvia4View::RegisterModeCommands(TVQtActionManager& manager)
{
    const auto radioFor = [](DWORD dwMode) {
        return [dwMode](CTonvia4View*, CCmdUI* pCmdUI) {
            pCmdUI->Enable(TRUE);
            pCmdUI->SetRadio(GetToolPaletteState().HasMode(dwMode) ? TRUE : FALSE);
        };
    };
    for (const auto& [nID, dwMode] : {std::pair{ID_MODE_SELECT, CToolPaletteState::MODE_SELECT},
                                      std::pair{ID_NUDGE_MODE, CToolPaletteState::MODE_NUDGE},
                                      std::pair{ID_MODE_ZOOM, CToolPaletteState::MODE_ZOOM}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, nID, [dwMode](CTonvia4View* pView) { pView->OnToggleEditingMode(dwMode); },
            radioFor(dwMode));
    }
    for (const auto& [nID, dwMode] : {std::pair{ID_MODE_INSERT, CToolPaletteState::MODE_INSERT},
                                      std::pair{ID_MODE_DELETE_BY_GROUP, CToolPaletteState::MODE_DELETE},
                                      std::pair{ID_MODE_PROPERTIES, CToolPaletteState::MODE_PROPERTIES},
                                      std::pair{ID_MODE_HAND, CToolPaletteState::MODE_HAND}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, nID, [dwMode](CTonvia4View* pView) { pView->OnSetEditingMode(dwMode); }, radioFor(dwMode));
    }
    for (const auto& [nID, dwFlag] : {std::pair{ID_AUTO_SPACING, CToolPaletteState::MODE_AUTO_SPACING},
                                      std::pair{ID_AUTO_BEAMING, CToolPaletteState::MODE_AUTO_BEAMING}}) {
        manager.RegisterCommand<CTonvia4View>(
            kTargetView, nID,
            [dwFlag](CTonvia4View*) {
                CToolPaletteState& tools = GetToolPaletteState();
                // The XOR flips the one bit and the AND drops the others: with flags 0101 and
                // switch 0100 the new value is 0, with flags 0001 it is 0100.
                tools.SetModeFlags(dwFlag, (tools.GetModeFlags() ^ dwFlag) & dwFlag);
            },
            [dwFlag](CTonvia4View*, CCmdUI* pCmdUI) {
                pCmdUI->Enable(TRUE);
                pCmdUI->SetCheck(GetToolPaletteState().HasMode(dwFlag) ? 1 : 0);
            });
    }
}

// The new mode replaces whichever one was set under MODE_MASK, so the editing modes exclude each
// other while flags outside the mask keep their value.
void CTonvia4View::OnSetEditingMode(DWORD dwMode)
{
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_MASK, dwMode);
    UpdateToolCursor(FALSE);
    UpdateAllViews();
}

void CTonvia4View::OnToggleEditingMode(DWORD dwMode)
{
    CToolPaletteState& tools = GetToolPaletteState();
    if (tools.HasMode(dwMode)) {
        tools.LoadModeFromRecent();
        // The stored mode can be the very one being left. Falling back to insert then makes sure
        // that the command still gets the user out of it.
        if (tools.HasMode(dwMode))
            tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    } else {
        // The store has to come before the change, or the mode to return to would already be
        // overwritten by the new one.
        tools.StoreModeInRecent();
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, dwMode);
    }
    UpdateToolCursor(FALSE);
    UpdateAllViews();
}

} // namespace tv
