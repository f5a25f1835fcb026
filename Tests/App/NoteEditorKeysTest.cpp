// The note editor's single keys pressed in an open score window: each
// reaches its command in the score view, whichever mode page was in front,
// and brings the "Note Editor" page to the front.

#include "AppTestSupport.h"
#include "ScorePane.h"
#include "../TestData.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"
#include "UI/BlueTabBar.h"
#include "UI/MainFrame.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace tv {
namespace {

// The mode flags, recent tools and tool table outlive a single test. They are copied by the member
// initialisers, before the constructor's body opens a document, and the destructor puts them back
// once the documents are closed.
class NoteEditorKeysTest : public testing::Test {
protected:
    NoteEditorKeysTest()
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        m_pDocument = dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        QCoreApplication::processEvents();
    }
    ~NoteEditorKeysTest() override
    {
        apptest::CloseAllDocuments();
        m_tools.SetModeFlags(~DWORD{0}, m_dwModes);
        m_tools.LoadRecentTools(m_recent);
        ToolFlagTable() = m_table;
    }

    // Masks out the flags that aren't modes, so the result can be compared with a single MODE_
    // value.
    DWORD Mode() const { return m_tools.GetModeFlags() & CToolPaletteState::MODE_MASK; }

    CTonvia4Doc* m_pDocument = nullptr;
    CToolPaletteState& m_tools = GetToolPaletteState();

private:
    // These copies are read through m_tools, so they must stay declared after it: members are
    // initialised in the order of their declaration.
    const DWORD m_dwModes = m_tools.GetModeFlags();
    const std::vector<BYTE> m_recent = m_tools.GetRecentToolsBytes();
    const std::array<BYTE, 179> m_table = ToolFlagTable();
};

TEST_F(NoteEditorKeysTest, EachKeyRunsItsCommandAndTurnsToTheNoteEditorPage)
{
    ASSERT_NE(m_pDocument, nullptr);
    CTonvia4View* pView = apptest::ScorePaneOf(*m_pDocument);
    ASSERT_NE(pView, nullptr);
    CMainFrame& frame = apptest::MainWindow();
    // The keys below are sent to the application's focus widget, which exists only while one of
    // its windows is active. So the frame is activated first and the view then takes the focus.
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    pView->m_hWnd->setFocus();
    // Each tool is made available and unselected, so a tool found active later was turned on by
    // its key.
    for (BYTE& bFlags : ToolFlagTable())
        bFlags = static_cast<BYTE>((bFlags & ~CToolPaletteState::TOOL_SELECTED) | CToolPaletteState::TOOL_ENABLED);
    m_tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);

    // The order matters, because the mode carries over from one press to the next. From insert
    // mode the first O selects, the second O returns to insert, X deletes and C inserts again.
    const struct {
        Qt::Key key;
        const char* pszWhat;
        std::function<bool()> reached;
    } presses[] = {
        {Qt::Key_O, "Select", [&] { return Mode() == CToolPaletteState::MODE_SELECT; }},
        {Qt::Key_O, "Select again: back to insert", [&] { return Mode() == CToolPaletteState::MODE_INSERT; }},
        {Qt::Key_X, "Delete by group", [&] { return Mode() == CToolPaletteState::MODE_DELETE; }},
        {Qt::Key_C, "Insert", [&] { return Mode() == CToolPaletteState::MODE_INSERT; }},
        {Qt::Key_D, "Dot", [&] { return m_tools.IsToolActive(TOOL_DOT); }},
        {Qt::Key_V, "Multiple tie", [&] { return m_tools.IsToolActive(TOOL_MULTIPLE_TIE); }},
        {Qt::Key_4, "Note 1/8", [&] { return m_tools.IsToolActive(TOOL_NOTE_EIGHTH); }},
        {Qt::Key_A, "Right beam", [&] { return m_tools.IsToolActive(TOOL_RIGHT_BEAM); }},
        {Qt::Key_Z, "Cluster", [&] { return m_tools.IsToolActive(TOOL_CLUSTER); }},
    };
    CBlueTabBar* pBar = frame.GetModeTabBar();
    for (const auto& press : presses) {
        SCOPED_TRACE(press.pszWhat);
        // Puts the Playback page in front before each key, so finding the Note Editor page
        // afterwards is the work of that key and not of the one before.
        pBar->SelectModePage(PAGE_PLAYBACK);
        QTest::keyClick(QApplication::focusWidget(), press.key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(press.reached());
        EXPECT_EQ(pBar->CurrentModeBit(), PAGE_NOTE_EDITOR);
    }
}

} // namespace
} // namespace tv
