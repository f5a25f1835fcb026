// The score view's structure and controller commands as the action manager
// routes them: what each reaches in the view's editing context and when its
// menu entry is enabled.

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "ViewCommandFixture.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using viewtest::RecordingCmdUI;

class StructureViewCommandTest : public viewtest::ScoreViewCommandTest {
protected:
    CSystemManager& Systems() const { return *document.GetScore()->GetPart(0)->GetSystemManager(); }
};

TEST_F(StructureViewCommandTest, SystemCommandsReachTheContextAndRemovePartNeedsASecondPart)
{
    ASSERT_TRUE(document.bLoaded);
    const int nSystems = Systems().GetSystemCount();
    Run(ID_ADD_SYSTEM);
    EXPECT_EQ(Systems().GetSystemCount(), nSystems + 1);
    Run(ID_INSERT_SYSTEM);
    EXPECT_EQ(Systems().GetSystemCount(), nSystems + 2);

    EXPECT_FALSE(Update(ID_REMOVE_PART).bEnabled) << "one part";
    EXPECT_TRUE(Update(ID_REMOVE_STAFF).bEnabled) << "two staves";
    ASSERT_NE(document.GetScore()->InsertPart(nullptr, 1), nullptr);
    document.GetScore()->InvalidateLayout(nullptr);
    EXPECT_TRUE(Update(ID_REMOVE_PART).bEnabled);
    Run(ID_REMOVE_PART);
    EXPECT_EQ(document.GetScore()->GetPartCount(), 1);
    for (UINT nID = ID_NORMALIZE_VELOCITY_20; nID <= ID_NORMALIZE_TEMPO_80; ++nID)
        EXPECT_TRUE(Update(nID).bEnabled) << nID;
}

// Remove staff takes the current row out of its line: it is off once that
// line has one staff left, whatever the part's other lines hold.
TEST_F(StructureViewCommandTest, RemoveStaffIsOffOnceTheCurrentLineHasOneStaff)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext& context = *pView->GetContext();
    context.EnsureSynced();
    ASSERT_EQ(context.GetCurrentLine()->GetRowCount(), 2);
    EXPECT_TRUE(Update(ID_REMOVE_STAFF).bEnabled);
    Run(ID_REMOVE_STAFF);
    context.EnsureSynced();
    ASSERT_EQ(context.GetCurrentLine()->GetRowCount(), 1);
    EXPECT_EQ(Systems().GetStaffCount(), 2) << "the part keeps its staves";
    EXPECT_FALSE(Update(ID_REMOVE_STAFF).bEnabled);
}

// Page Setup shows the pages in print preview while its dialog runs; the
// dialog's Apply stays there, any other end goes back to the main view with
// the tools as they were.
TEST_F(StructureViewCommandTest, PageSetupStaysInPrintPreviewOnlyAfterApply)
{
    ASSERT_TRUE(document.bLoaded);
    const DWORD dwModes = tools.GetModeFlags();
    int nAnswer = PAGE_SETUP_RESULT_APPLY;
    bool bPreviewWhileOpen = false;
    SetPageSetupDialogRunner([&](CScorePageList&, int, BOOL&, BOOL) {
        bPreviewWhileOpen = pView->IsInPrintPreview() != FALSE;
        return nAnswer;
    });
    Run(ID_PAGE_SETUP);
    EXPECT_TRUE(bPreviewWhileOpen);
    EXPECT_TRUE(pView->IsInPrintPreview());
    nAnswer = IDCANCEL;
    bPreviewWhileOpen = false;
    Run(ID_PAGE_SETUP);
    EXPECT_TRUE(bPreviewWhileOpen);
    EXPECT_FALSE(pView->IsInPrintPreview());
    EXPECT_EQ(tools.GetModeFlags(), dwModes);
    SetPageSetupDialogRunner({});
}

TEST_F(StructureViewCommandTest, FlipStemWithNothingSelectedTurnsTheNaturalStemDirectionOfNewNotes)
{
    ASSERT_TRUE(document.bLoaded);
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD dwBits = CToolPaletteState::MODE_STEM_DIRECTION;
    tools.SetModeFlags(dwBits, CToolPaletteState::MODE_STEM_UP);
    Run(ID_FLIP_STEM);
    EXPECT_EQ(tools.GetModeFlags() & dwBits, CToolPaletteState::MODE_STEM_INVERTED) << "both bits inverted";
    Run(ID_FLIP_STEM);
    EXPECT_EQ(tools.GetModeFlags() & dwBits, CToolPaletteState::MODE_STEM_UP);
}

} // namespace
} // namespace tv
