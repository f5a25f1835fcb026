// The score view's editing-mode commands of the Edit Mode menu.

#include "Mac/MacMFC/ActionManager.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "ViewCommandFixture.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using viewtest::RecordingCmdUI;

using ModeCommandTest = viewtest::ScoreViewCommandTest;

// Each mode command leaves its mode alone under the mask and keeps the bits
// outside it; its menu entry is enabled and shows the radio mark only then.
TEST_F(ModeCommandTest, EachModeCommandSetsItsModeAloneAndMarksItsEntry)
{
    const struct {
        int nID;
        DWORD dwMode;
    } cases[] = {
        {ID_MODE_SELECT, CToolPaletteState::MODE_SELECT},
        {ID_MODE_ZOOM, CToolPaletteState::MODE_ZOOM},
        {ID_NUDGE_MODE, CToolPaletteState::MODE_NUDGE},
        {ID_MODE_INSERT, CToolPaletteState::MODE_INSERT},
        {ID_MODE_DELETE_BY_GROUP, CToolPaletteState::MODE_DELETE},
        {ID_MODE_PROPERTIES, CToolPaletteState::MODE_PROPERTIES},
        {ID_MODE_HAND, CToolPaletteState::MODE_HAND},
    };
    const DWORD dwOutside = CToolPaletteState::MODE_SHOW_HIDDEN | CToolPaletteState::MODE_AUTO_BEAMING;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        tools.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_PASTE | dwOutside);
        Run(c.nID);
        EXPECT_EQ(Mode(), c.dwMode);
        EXPECT_EQ(tools.GetModeFlags() & dwOutside, dwOutside);
        for (const auto& other : cases) {
            const RecordingCmdUI cmdUI = Update(other.nID);
            EXPECT_EQ(cmdUI.bEnabled, TRUE);
            EXPECT_EQ(cmdUI.nCheck, other.nID == c.nID ? 1 : 0) << other.nID;
        }
    }
}

// A second Select, Zoom or Nudge returns to the mode of the first press as
// the recent list kept it, or to insert mode without a kept one; a press in
// its own mode that finds the same mode kept goes to insert mode.
TEST_F(ModeCommandTest, ASecondToggleReturnsToTheModeBeforeTheFirst)
{
    const struct {
        const char* name;
        int nID;
        DWORD dwBefore;
        bool bRecentEntry;
        int nPresses;
        DWORD dwAfter;
    } cases[] = {
        {"select over delete by group", ID_MODE_SELECT, CToolPaletteState::MODE_DELETE, true, 2,
         CToolPaletteState::MODE_DELETE},
        {"zoom over properties", ID_MODE_ZOOM, CToolPaletteState::MODE_PROPERTIES, true, 2,
         CToolPaletteState::MODE_PROPERTIES},
        {"nudge over hand", ID_NUDGE_MODE, CToolPaletteState::MODE_HAND, true, 2, CToolPaletteState::MODE_HAND},
        {"zoom with no recent entry to keep the mode", ID_MODE_ZOOM, CToolPaletteState::MODE_DELETE, false, 2,
         CToolPaletteState::MODE_INSERT},
        {"zoom in zoom mode with zoom kept", ID_MODE_ZOOM, CToolPaletteState::MODE_ZOOM, true, 1,
         CToolPaletteState::MODE_INSERT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools.LoadRecentTools({});
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, c.dwBefore);
        if (c.bRecentEntry) {
            tools.ClearToolSelection(TRUE);
            tools.SelectTool(TOOL_NOTE_QUARTER);
            tools.PushRecent();
        }
        Run(c.nID);
        if (c.nPresses == 2) {
            EXPECT_NE(Mode(), c.dwBefore);
            Run(c.nID);
        }
        EXPECT_EQ(Mode(), c.dwAfter);
    }
}

TEST_F(ModeCommandTest, AutoSpacingAndAutoBeamingEachInvertTheirOwnBit)
{
    for (const auto& [nID, dwFlag] : {std::pair{ID_AUTO_SPACING, CToolPaletteState::MODE_AUTO_SPACING},
                                      std::pair{ID_AUTO_BEAMING, CToolPaletteState::MODE_AUTO_BEAMING}}) {
        SCOPED_TRACE(nID);
        tools.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_SELECT);
        Run(nID);
        EXPECT_EQ(tools.GetModeFlags(), CToolPaletteState::MODE_SELECT | dwFlag);
        EXPECT_EQ(Update(nID).nCheck, 1);
        Run(nID);
        EXPECT_EQ(tools.GetModeFlags(), CToolPaletteState::MODE_SELECT);
        EXPECT_EQ(Update(nID).nCheck, 0);
    }
}

} // namespace
} // namespace tv
