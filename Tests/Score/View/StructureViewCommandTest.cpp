// The score view's structure and controller commands as the action manager
// routes them: what each reaches in the view's editing context and when its
// menu entry is enabled.

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "../ScorePageTestSupport.h"
#include "FixtureScoreDocument.h"
#include "ViewTestSupport.h"

#include <QSplitter>

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using viewtest::RecordingCmdUI;

// A score pane alone over the two-staff fixture, with the view's commands
// registered.
class StructureViewCommandTest : public testing::Test {
protected:
    StructureViewCommandTest()
    {
        TVQtActionManager::SetRegistration(kRegisterTonvia4View, &CTonvia4View::RegisterCommands);
        delete TVQtActionManager::Instance();
        pSplitter->resize(900, 700);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 700), &parent, 0xE900, nullptr);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
    }
    ~StructureViewCommandTest() override
    {
        pView.reset();
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
        TVQtActionManager::SetRegistration(kRegisterTonvia4View, nullptr);
        delete TVQtActionManager::Instance();
    }

    const TVQtCommandEntry& EntryOf(UINT nID) const
    {
        const TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        EXPECT_NE(pAction, nullptr) << nID;
        return pAction->GetEntries().front();
    }
    void Run(UINT nID) { EntryOf(nID).handler(pView.get()); }
    RecordingCmdUI Update(UINT nID)
    {
        RecordingCmdUI cmdUI;
        EntryOf(nID).updateHandler(pView.get(), &cmdUI);
        return cmdUI;
    }
    CSystemManager& Systems() const { return *document.GetScore()->GetPart(0)->GetSystemManager(); }

    page_test::SettingsScope settings;
    viewtest::FixtureScoreDocument document{"score_v586.zuz"};
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();

private:
    DWORD m_dwModes = GetToolPaletteState().GetModeFlags();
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
