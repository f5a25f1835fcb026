#pragma once
// A score pane alone over the two-staff fixture score, with the score
// view's commands registered and run through their routing entries, as the
// action manager runs them for the active view. The palette state, the
// recent tools and the tool table come back at the end.

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "../ScorePageTestSupport.h"
#include "FixtureScoreDocument.h"
#include "ViewTestSupport.h"

#include <QSplitter>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace tv::viewtest {

class ScoreViewCommandTest : public testing::Test {
protected:
    ScoreViewCommandTest()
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
    ~ScoreViewCommandTest() override
    {
        pView.reset();
        tools.SetModeFlags(~DWORD{0}, m_dwModes);
        tools.LoadRecentTools(m_recent);
        ToolFlagTable() = m_table;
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
    // Every tool available (keeping its kind), none selected, insert mode.
    void ResetTools()
    {
        for (BYTE& bFlags : ToolFlagTable())
            bFlags = static_cast<BYTE>((bFlags & ~CToolPaletteState::TOOL_SELECTED) | CToolPaletteState::TOOL_ENABLED);
        tools.SetModeFlags(~DWORD{0}, CToolPaletteState::MODE_INSERT);
    }
    DWORD Mode() const { return tools.GetModeFlags() & CToolPaletteState::MODE_MASK; }

    CToolPaletteState& tools = GetToolPaletteState();
    page_test::SettingsScope settings;
    FixtureScoreDocument document{"score_v586.zuz"};
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();

private:
    const DWORD m_dwModes = tools.GetModeFlags();
    const std::vector<BYTE> m_recent = tools.GetRecentToolsBytes();
    const std::array<BYTE, 179> m_table = ToolFlagTable();
};

} // namespace tv::viewtest
