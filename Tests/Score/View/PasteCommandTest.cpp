// The score view's Paste and Paste Replace commands.

#include "Mac/MacMFC/ActionManager.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Picking either command offers the options dialog again and turns the
// view to the mode in which a click pastes (replacing for Paste Replace).
TEST(ScoreViewPasteCommands, PickingPasteOffersTheOptionsAgainInItsMode)
{
    TVQtActionManager::SetRegistration(kRegisterTonvia4View, &CTonvia4View::RegisterCommands);
    delete TVQtActionManager::Instance();
    CScoreClipboard clipboard;
    CScoreClipboard* pInstalled = GetScoreClipboard();
    SetScoreClipboard(&clipboard);
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD dwModes = tools.GetModeFlags();
    CTonvia4View view;
    const struct {
        UINT nID;
        DWORD dwMode;
    } cases[] = {
        {ID_EDIT_PASTE, CToolPaletteState::MODE_PASTE},
        {ID_EDIT_PASTE_REPLACE, CToolPaletteState::MODE_PASTE_REPLACING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        clipboard.SetShowPasteOptions(FALSE);
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
        const TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(c.nID));
        ASSERT_NE(pAction, nullptr);
        pAction->GetEntries().front().handler(&view);
        EXPECT_TRUE(clipboard.IsShowPasteOptions());
        EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK, c.dwMode);
    }
    tools.SetModeFlags(0xFFFFFFFF, dwModes);
    SetScoreClipboard(pInstalled);
    TVQtActionManager::SetRegistration(kRegisterTonvia4View, nullptr);
    delete TVQtActionManager::Instance();
}

} // namespace
} // namespace tv
