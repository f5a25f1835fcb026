// The score view's note editor commands and display options as the action
// manager routes them, over the real editing context and palette state.

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScanViewWindow.h"
#include "Score/View/ScoreViewHost.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/View/ScrollZoomView.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "ScanViewWindowDouble.h"
#include "ViewCommandFixture.h"
#include "ViewTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using viewtest::RecordingCmdUI;

// An int item of the owner's visible set, added when missing.
void SetNoteEditorSetting(IPropertiesOwner& owner, UINT nId, int nValue)
{
    // The item is created only when the lookup finds none, while the setter below runs either way.
    // Calling this with 0 and then 1 for the same id therefore changes one item and never adds a
    // duplicate.
    if (owner.GetVisibleSet()->FindItem(nId) == nullptr) {
        auto pItem = std::make_unique<CPropertyItem_int>(nId);
        pItem->Init(nValue, false);
        // Ownership passes to the set here and pItem is null afterwards, so the later write has to
        // go through the owner and its id.
        owner.GetVisibleSet()->AddItem(std::move(pItem));
    }
    owner.SetVisibleInt(nId, nValue);
}

// A dword item of the owner's internal set, added when missing.
void SetNoteEditorInternalDword(IPropertiesOwner& owner, UINT nId, DWORD dwValue)
{
    // GetInternalSet is dereferenced without a check, so the owner's internal set must already
    // exist. The fixture below creates it in its constructor before any test body can call this.
    if (owner.GetInternalSet()->FindItem(nId) == nullptr) {
        auto pItem = std::make_unique<CPropertyItem_dword>(nId);
        pItem->Init(dwValue, false);
        owner.GetInternalSet()->AddItem(std::move(pItem));
    }
    owner.SetDword(nId, dwValue);
}

// A main window that counts its turns to the "Note Editor" page.
class NoteEditorPageHost : public CWnd, public IScoreViewHost {
public:
    // The previous main window is read in the initializer list, before the body overwrites it with
    // this object. The destructor puts it back, so nested hosts must be destroyed in reverse order
    // of creation.
    NoteEditorPageHost() : m_pPrevious(AfxGetModuleState()->m_pMainWnd) { AfxGetModuleState()->m_pMainWnd = this; }
    ~NoteEditorPageHost() override { AfxGetModuleState()->m_pMainWnd = m_pPrevious; }
    void SetModeForView(int, bool) override {}
    void SetCurrentView(CView*) override {}
    void ShowNoteEditorPage() override { ++nTurns; }

    // A running total that the host itself never clears; a test that checks several commands has
    // to zero it before each one.
    int nTurns = 0;

private:
    // Borrowed, not owned: it is kept only to be restored.
    CWnd* m_pPrevious;
};

// The shared score pane, with a settings set for the voice colours and a
// scan view window double.
class NoteEditorCommandTest : public viewtest::ScoreViewCommandTest {
protected:
    // Members are initialized before this body runs, so settingsOwner is bound and scanWindow is
    // fully built when its address is registered.
    NoteEditorCommandTest()
    {
        settingsOwner.CreateInternalSet(false);
        SetScanViewWindow(&scanWindow);
    }
    // The registration is cleared in the destructor body, which runs before scanWindow is
    // destroyed, so the registered pointer cannot outlive the double.
    ~NoteEditorCommandTest() override { SetScanViewWindow(nullptr); }

    IPropertiesOwner& Document() { return document.GetDocumentProperties(); }

    // A reference to the object GetSettings returns, not a copy: what a test writes through it
    // lands in the same settings the view's commands are checked against.
    IPropertiesOwner& settingsOwner = *GetSettings();
    viewtest::FakeScanViewWindow scanWindow;
};

// Each command's table entry carries a predicate that decides which views it may act on. The
// second view is a plain CScrollZoomView, so a predicate that accepted just any scrolling view
// would fail here.
TEST_F(NoteEditorCommandTest, TheCommandsTakeOnlyAScoreViewAsTheirTarget)
{
    CScrollZoomView otherView;
    for (const UINT nID : {ID_KEY_DOT, ID_TRANSPOSE, ID_PLAY_AS_WRITTEN, ID_SCAN_VIEW_SHOW, ID_SET_VOICE_FIRST,
                           ID_VIEW_LONG, ID_PART_NAMES_FIRST, ID_NO_ACTION, ID_PROGRAM_CHANGE}) {
        SCOPED_TRACE(nID);
        const TVQtCommandEntry& entry = EntryOf(nID);
        EXPECT_EQ(entry.nKind, kTargetView);
        EXPECT_TRUE(entry.isTarget(pView.get()));
        EXPECT_FALSE(entry.isTarget(&otherView));
    }
}

// The first press selects the tool and enters insert mode. Later presses leave the tool active and
// only swap the mode, insert to delete and back to insert.
TEST_F(NoteEditorCommandTest, DotAndMultipleTieKeysSelectTheirToolThenSwapInsertAndDelete)
{
    for (const auto& [nKey, nTool] : {std::pair{ID_KEY_DOT, TOOL_DOT}, std::pair{ID_KEY_MULTIPLE_TIE, TOOL_MULTIPLE_TIE}}) {
        SCOPED_TRACE(nKey);
        ResetTools();
        // Starting from select mode makes the first press prove two changes, the tool and the move
        // to insert.
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_SELECT);
        Run(nKey);
        EXPECT_TRUE(tools.IsToolActive(nTool));
        EXPECT_EQ(Mode(), CToolPaletteState::MODE_INSERT);
        Run(nKey);
        EXPECT_EQ(Mode(), CToolPaletteState::MODE_DELETE) << "insert becomes delete by group";
        EXPECT_TRUE(tools.IsToolActive(nTool));
        Run(nKey);
        EXPECT_EQ(Mode(), CToolPaletteState::MODE_INSERT);
        // The tool is still active from the presses above, but hand is neither half of the swap,
        // so the key has to fall back to insert instead of toggling.
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_HAND);
        Run(nKey);
        EXPECT_EQ(Mode(), CToolPaletteState::MODE_INSERT) << "neither mode on: insert";
    }
}

// The range query returns 0 when no tool between the right and left beam is selected, which is how
// the two refused presses are recognized.
TEST_F(NoteEditorCommandTest, BeamKeyNeedsAShortNoteValueThenCyclesRightMiddleLeft)
{
    ResetTools();
    Run(ID_KEY_BEAM);
    EXPECT_EQ(tools.GetSelectedToolInRange(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM), 0) << "no note value";
    tools.SelectTool(TOOL_NOTE_QUARTER);
    Run(ID_KEY_BEAM);
    EXPECT_EQ(tools.GetSelectedToolInRange(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM), 0) << "a quarter takes no beam";
    tools.SelectTool(TOOL_NOTE_EIGHTH);
    // Four presses for three beams: the repeated right beam at the end proves that the cycle wraps
    // round after the left one.
    for (const int nBeam : {TOOL_RIGHT_BEAM, TOOL_MIDDLE_BEAM, TOOL_LEFT_BEAM, TOOL_RIGHT_BEAM}) {
        Run(ID_KEY_BEAM);
        EXPECT_EQ(tools.GetSelectedToolInRange(TOOL_RIGHT_BEAM, TOOL_LEFT_BEAM), nBeam);
    }
}

TEST_F(NoteEditorCommandTest, ClusterKeySelectsClusterAndGoesBackToTheLastNoteValue)
{
    ResetTools();
    // A half note is chosen so that the second cluster press has a definite value to return to;
    // merely switching the cluster off would fail the last check.
    tools.SelectTool(TOOL_NOTE_HALF);
    Run(ID_KEY_CLUSTER);
    EXPECT_TRUE(tools.IsToolActive(TOOL_CLUSTER));
    Run(ID_KEY_CLUSTER);
    EXPECT_FALSE(tools.IsToolActive(TOOL_CLUSTER));
    EXPECT_TRUE(tools.IsToolActive(TOOL_NOTE_HALF));
}

// One key does three things depending on the state it finds. Outside delete mode it only changes
// the mode; in delete mode it clears the selected tools; with the tools put aside it selects them
// again.
TEST_F(NoteEditorCommandTest, DeleteKeySwitchesModeThenPutsTheToolsAsideAndBringsThemBack)
{
    ResetTools();
    tools.SelectTool(TOOL_NOTE_QUARTER);
    Run(ID_KEY_DELETE_BY_GROUP);
    EXPECT_EQ(Mode(), CToolPaletteState::MODE_DELETE);
    EXPECT_TRUE(tools.IsToolActive(TOOL_NOTE_QUARTER));
    Run(ID_KEY_DELETE_BY_GROUP);
    // Asking over the whole tool range and getting 0 shows that nothing at all is selected, not
    // just that the quarter note is gone.
    EXPECT_EQ(tools.GetSelectedToolInRange(CToolPaletteState::FIRST_TOOL, CToolPaletteState::LAST_TOOL), 0);
    Run(ID_KEY_DELETE_BY_GROUP);
    EXPECT_TRUE(tools.IsToolActive(TOOL_NOTE_QUARTER));
}

TEST_F(NoteEditorCommandTest, EscapeLeavesThePropertiesModeWithoutTools)
{
    ResetTools();
    tools.SelectTool(TOOL_NOTE_QUARTER);
    Run(static_cast<UINT>(IDCANCEL));
    EXPECT_EQ(Mode(), CToolPaletteState::MODE_PROPERTIES);
    EXPECT_EQ(tools.GetSelectedTool(), 0);
}

TEST_F(NoteEditorCommandTest, PaletteToolsAreOffPastTheTableAndLyricWhileLyricsAreHidden)
{
    ResetTools();
    const RecordingCmdUI past = Update(static_cast<UINT>(ID_PALETTE_LAST));
    EXPECT_FALSE(past.bEnabled);
    EXPECT_EQ(past.nCheck, 0);
    // Setting 8247 works as a hide flag: the lyric tool is enabled at 0 and off at 1. Both values
    // are written explicitly, so the result does not depend on what the document started with.
    SetNoteEditorSetting(Document(), 8247, 0);
    EXPECT_TRUE(Update(static_cast<UINT>(TOOL_LYRIC)).bEnabled);
    SetNoteEditorSetting(Document(), 8247, 1);
    EXPECT_FALSE(Update(static_cast<UINT>(TOOL_LYRIC)).bEnabled);
    Run(static_cast<UINT>(TOOL_NOTE_QUARTER));
    EXPECT_EQ(Update(static_cast<UINT>(TOOL_NOTE_QUARTER)).nCheck, 1);
    // The two updates are compared with each other, not with a fixed value, because the rule is
    // that the menu command follows the palette tool whatever its state.
    EXPECT_EQ(Update(ID_PROGRAM_CHANGE).bEnabled, Update(static_cast<UINT>(TOOL_PROGRAM_CHANGE)).bEnabled);
}

TEST_F(NoteEditorCommandTest, HiddenSymbolsInvertsItsBitAloneAndMarksItsEntry)
{
    settings.SetBool(1061, false);
    ResetTools();
    Run(ID_HIDDEN_SYMBOLS);
    EXPECT_TRUE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
    // Mode() still reports insert while the show-hidden bit is on, so that bit lies outside the
    // modes it compares and can be inverted without disturbing them.
    EXPECT_EQ(Mode(), CToolPaletteState::MODE_INSERT);
    EXPECT_EQ(Update(ID_HIDDEN_SYMBOLS).nCheck, 1);
    Run(ID_HIDDEN_SYMBOLS);
    EXPECT_FALSE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
    EXPECT_EQ(Update(ID_HIDDEN_SYMBOLS).nCheck, 0);
}

TEST_F(NoteEditorCommandTest, VoiceColouringKeepsTheHighBitsAndVisibilityTogglesBlackAndByVoice)
{
    // Only the two low bits hold the colouring; 0x10 stands for the rest of the value and must
    // survive each command. By part gives 0x12, by voice 0x11 and black 0x10.
    SetNoteEditorInternalDword(settingsOwner, CTonvia4View::PROPERTY_VOICE_COLOURING, 0x10);
    const struct {
        UINT nID;
        DWORD dwLow;
    } colourings[] = {{ID_COLOR_BY_PART, 2}, {ID_COLOR_BY_VOICE, 1}, {ID_BLACK_VOICES, 0}};
    for (const auto& c : colourings) {
        SCOPED_TRACE(c.nID);
        Run(c.nID);
        EXPECT_EQ(settingsOwner.GetDword(CTonvia4View::PROPERTY_VOICE_COLOURING), 0x10 | c.dwLow);
        EXPECT_EQ(Update(c.nID).nCheck, 1);
        EXPECT_EQ(Update(ID_VOICE_COLOR).bEnabled, c.dwLow == 1) << "the voice menu only while coloured by voice";
    }
    // Starting from by part (2), the first toggle gives 0 and the second gives 1. The by-part
    // choice is not remembered, so toggling does not lead back to it.
    Run(ID_COLOR_BY_PART);
    Run(ID_VOICE_VISIBILITY);
    EXPECT_EQ(settingsOwner.GetDword(CTonvia4View::PROPERTY_VOICE_COLOURING) & 3, 0u) << "by part goes black";
    Run(ID_VOICE_VISIBILITY);
    EXPECT_EQ(settingsOwner.GetDword(CTonvia4View::PROPERTY_VOICE_COLOURING) & 3, 1u) << "black goes by voice";
}

TEST_F(NoteEditorCommandTest, SetVoiceStoresVoicesOneToFiveAndTheFifthStaysOff)
{
    ASSERT_NE(pView->GetContext(), nullptr);
    for (UINT nID = ID_SET_VOICE_FIRST; nID <= ID_SET_VOICE_LAST; ++nID) {
        SCOPED_TRACE(nID);
        Run(nID);
        // The voice is the command's offset plus one, so the first id stores 1 and the last stores
        // 5. Run stores the fifth voice even though Update reports its entry as off; the enabled
        // state does not block the command here.
        EXPECT_EQ(pView->GetContext()->GetDefaultVoice(), static_cast<int>(nID - ID_SET_VOICE_FIRST) + 1);
        EXPECT_EQ(Update(nID).bEnabled, nID != ID_SET_VOICE_LAST);
    }
}

TEST_F(NoteEditorCommandTest, ControllerKindShowsHidesAndSwitchesWithTheHiddenSymbolsBitFollowingVelocity)
{
    CScoreContext* pContext = pView->GetContext();
    // A fatal check, because everything after it dereferences the context.
    ASSERT_NE(pContext, nullptr);
    ResetTools();
    // Choosing a kind while the display is 0 also opens the line view, display 3. Choosing the
    // same kind again in line view sets the display back to 0, and a third press opens it again.
    Run(ID_CONTROLLERS_VELOCITY);
    EXPECT_EQ(pContext->GetControllerKind(), CScoreContext::CONTROLLER_VELOCITY);
    EXPECT_EQ(pContext->GetControllerDisplay(), 3) << "from invisible to line view";
    EXPECT_EQ(Update(ID_CONTROLLERS_VELOCITY).nCheck, 1);
    EXPECT_TRUE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));

    Run(ID_CONTROLLERS_VELOCITY);
    EXPECT_EQ(pContext->GetControllerDisplay(), 0) << "line view pressed again hides";
    EXPECT_FALSE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
    Run(ID_CONTROLLERS_VELOCITY);
    EXPECT_EQ(pContext->GetControllerDisplay(), 3);

    // Display commands are addressed as an offset from the invisible one, so + 2 stores display 2.
    // They change the display and keep the kind.
    Run(ID_CONTROLLERS_INVISIBLE + 2);
    EXPECT_EQ(pContext->GetControllerDisplay(), 2);
    EXPECT_EQ(Update(ID_CONTROLLERS_INVISIBLE + 2).nCheck, 1);
    EXPECT_TRUE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN)) << "display commands leave the bit";
    // Changing the kind from velocity to tempo keeps display 2, yet clears the show-hidden bit,
    // because the bit follows the kind and not whether a display is open.
    Run(ID_CONTROLLERS_TEMPO);
    EXPECT_EQ(pContext->GetControllerKind(), CScoreContext::CONTROLLER_TEMPO);
    EXPECT_EQ(pContext->GetControllerDisplay(), 2) << "a new kind keeps a visible display";
    EXPECT_EQ(Update(ID_CONTROLLERS_TEMPO).nCheck, 1);
    EXPECT_EQ(Update(ID_CONTROLLERS_VELOCITY).nCheck, 0);
    EXPECT_FALSE(tools.HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
}

// The letter keys' commands turn the mode tabs to the "Note Editor" page
// however they are given, Unify Signatures twice over; other commands
// leave the page alone.
TEST_F(NoteEditorCommandTest, TheLetterKeyCommandsTurnToTheNoteEditorPage)
{
    // Declared inside the test so that it replaces the main window only for this test and restores
    // it before the fixture is torn down.
    NoteEditorPageHost host;
    const struct {
        int nID;
        int nTurns;
    } cases[] = {
        {32850, 1}, {32776, 1}, {32845, 1}, {32848, 1}, {63547, 1}, {32900, 1}, {32936, 1}, {16456, 1},
        {63502, 1}, {32855, 1}, {32837, 1}, {32853, 2}, {32849, 1}, {32878, 1}, {32901, 1}, {32879, 1},
        {32834, 0}, {375, 0},   {16404, 0}, {32851, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        // The registered action is looked up and triggered directly instead of through Run, so the
        // page turn has to happen on the action's own route.
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(c.nID);
        ASSERT_NE(pAction, nullptr);
        // The host is shared by all cases, so without this reset the counts would add up and the
        // cases expecting 0 would fail.
        host.nTurns = 0;
        pAction->trigger();
        EXPECT_EQ(host.nTurns, c.nTurns);
    }
}

// Filled and line view put the tools aside once, so that switching between
// them keeps what was remembered; background and invisible bring the tools
// and their mode back. The same display again does nothing.
TEST_F(NoteEditorCommandTest, ControllerViewsPutTheToolsAsideOnceAndBringThemBack)
{
    CScoreContext* pContext = pView->GetContext();
    ASSERT_NE(pContext, nullptr);
    ResetTools();
    tools.SelectTool(TOOL_NOTE_QUARTER);
    // This leaves the quarter among the remembered tools before the half is selected. Bringing the
    // tools back must then yield the half, the tool in use when they were put aside.
    tools.PushRecent();
    tools.SelectTool(TOOL_NOTE_HALF);
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_SELECT);
    ASSERT_FALSE(tools.IsToolActive(TOOL_NOTE_QUARTER));

    Run(ID_CONTROLLERS_INVISIBLE + 2);
    EXPECT_EQ(pContext->GetControllerDisplay(), 2);
    EXPECT_EQ(Mode(), 0u);
    EXPECT_EQ(tools.GetSelectedToolInRange(CToolPaletteState::FIRST_TOOL, CToolPaletteState::LAST_TOOL), 0);
    // Neither the repeated display 2 nor the move to line view may put the tools aside again. A
    // second time would remember the now empty selection, and the half note and select mode could
    // not come back below.
    Run(ID_CONTROLLERS_INVISIBLE + 2);
    Run(ID_CONTROLLERS_LINE_VIEW);
    EXPECT_EQ(pContext->GetControllerDisplay(), 3);
    EXPECT_EQ(Mode(), 0u);

    // Display 1 restores both the tool and the mode, in contrast to displays 2 and 3, which leave
    // Mode() at 0.
    Run(ID_CONTROLLERS_INVISIBLE + 1);
    EXPECT_EQ(pContext->GetControllerDisplay(), 1);
    EXPECT_TRUE(tools.IsToolActive(TOOL_NOTE_HALF)) << "the tool of the moment, not an older one";
    EXPECT_FALSE(tools.IsToolActive(TOOL_NOTE_QUARTER));
    EXPECT_EQ(Mode(), CToolPaletteState::MODE_SELECT);
    EXPECT_EQ(Update(ID_CONTROLLERS_INVISIBLE + 1).nCheck, 1);
    EXPECT_EQ(Update(ID_CONTROLLERS_LINE_VIEW).nCheck, 0);
}

TEST_F(NoteEditorCommandTest, PartNamesStoreTheirValuesAndMarkTheDocumentModified)
{
    SetNoteEditorSetting(Document(), 8240, 0);
    // Indexed by the command's offset from the first id. The stored values do not follow that
    // order: the fourth command stores 4, the fifth 5 and the last 3.
    const int values[] = {0, 1, 2, 4, 5, 3};
    for (UINT nID = ID_PART_NAMES_FIRST; nID <= ID_PART_NAMES_LAST; ++nID) {
        SCOPED_TRACE(nID);
        // Cleared on each pass so that the flag checked below comes from this command alone. The
        // first pass stores 0 over an existing 0 and must still mark the document modified.
        document.SetModifiedFlag(FALSE);
        Run(nID);
        EXPECT_EQ(Document().GetVisibleInt(8240), values[nID - ID_PART_NAMES_FIRST]);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(Update(nID).nCheck, 1);
        // The entry checked for no mark is one from the other end of the range, so it is never the
        // command that was just run.
        EXPECT_EQ(Update(nID == ID_PART_NAMES_FIRST ? ID_PART_NAMES_LAST : ID_PART_NAMES_FIRST).nCheck, 0);
    }
}

TEST_F(NoteEditorCommandTest, MeasureNumbersHideAndBringBackTheValueStoredBefore)
{
    // The two settings start out different so that a copy shows. Hiding moves the 1 from 8243 into
    // 8299, replacing the 2, and sets 8243 to 0; showing brings the 1 back from 8299.
    SetNoteEditorSetting(Document(), 8243, 1);
    SetNoteEditorSetting(Document(), 8299, 2);
    Run(ID_MEASURE_NUMBERS);
    EXPECT_EQ(Document().GetVisibleInt(8243), 0);
    EXPECT_EQ(Document().GetVisibleInt(8299), 1);
    EXPECT_EQ(Update(ID_MEASURE_NUMBERS).nCheck, 0);
    Run(ID_MEASURE_NUMBERS);
    EXPECT_EQ(Document().GetVisibleInt(8243), 1) << "not a default";
    EXPECT_EQ(Update(ID_MEASURE_NUMBERS).nCheck, 1);
}

// The command tests for exactly 1 and not for nonzero, so 2 and -1 count as off and turn on.
TEST_F(NoteEditorCommandTest, PlayAsWrittenTurnsOnFromAnyOtherValueAndOffFromOne)
{
    const struct {
        int nBefore;
        int nAfter;
    } cases[] = {{0, 1}, {2, 1}, {-1, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nBefore);
        SetNoteEditorSetting(Document(), 8321, c.nBefore);
        Run(ID_PLAY_AS_WRITTEN);
        EXPECT_EQ(Document().GetVisibleInt(8321), c.nAfter);
        EXPECT_EQ(Update(ID_PLAY_AS_WRITTEN).nCheck, c.nAfter == 1 ? 1 : 0);
    }
}

TEST_F(NoteEditorCommandTest, NoActionCommandIsEnabledAndChangesNothing)
{
    // Both values are taken before the command runs and compared afterwards, which is what shows
    // that it changed nothing.
    const DWORD dwModes = tools.GetModeFlags();
    const int nArrangement = document.GetScore()->GetPageArrangement();
    Run(ID_NO_ACTION);
    EXPECT_TRUE(Update(ID_NO_ACTION).bEnabled);
    EXPECT_FALSE(Update(ID_IMAGE_INFORMATION).bEnabled) << "its dialog is not reachable";
    EXPECT_EQ(tools.GetModeFlags(), dwModes);
    EXPECT_EQ(document.GetScore()->GetPageArrangement(), nArrangement);
}

TEST_F(NoteEditorCommandTest, PageArrangementsStoreTheirNumberAndMarkTheirEntry)
{
    // The horizontal arrangement comes last so that its 0 replaces a 3; run first, it could pass
    // without storing anything.
    const struct {
        UINT nID;
        int nArrangement;
    } cases[] = {{ID_VIEW_VERTICAL, 1}, {ID_VIEW_FACING, 2}, {ID_VIEW_LONG, 3}, {ID_VIEW_HORIZONTAL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        Run(c.nID);
        EXPECT_EQ(document.GetScore()->GetPageArrangement(), c.nArrangement);
        EXPECT_EQ(Update(c.nID).nCheck, 1);
    }
    EXPECT_FALSE(scanWindow.bVisible) << "a pane alone opens no scan view window";
}

TEST_F(NoteEditorCommandTest, ScanViewZoomsShowTheWindowAndShowHidesItAgain)
{
    const struct {
        UINT nID;
        int nEntry;
    } zooms[] = {{ID_SCAN_ZOOM_50, 1}, {ID_SCAN_ZOOM_25, 2}, {ID_SCAN_ZOOM_100, 0}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.nID);
        // Hidden again before each zoom, so every one of the three commands has to show the window
        // by itself.
        scanWindow.bVisible = false;
        Run(z.nID);
        EXPECT_EQ(scanWindow.nZoomEntry, z.nEntry);
        EXPECT_TRUE(scanWindow.bVisible);
        EXPECT_TRUE(scanWindow.bByUser);
        EXPECT_EQ(Update(z.nID).nCheck, 1);
    }
    Run(ID_SCAN_ZOOM_50);
    EXPECT_EQ(scanWindow.nZoomEntry, 1) << "a shown window only changes its zoom";
    EXPECT_EQ(Update(ID_SCAN_VIEW_SHOW).nCheck, 1);
    // Hiding clears bByUser along with the visibility, and FollowInScanView depends on that flag.
    Run(ID_SCAN_VIEW_SHOW);
    EXPECT_FALSE(scanWindow.bVisible);
    EXPECT_FALSE(scanWindow.bByUser);
    Run(ID_SCAN_VIEW_SHOW);
    EXPECT_TRUE(scanWindow.bVisible);

    Run(ID_SCAN_ZUZ_VIEW);
    // The content kind sits under the mask 0x300 and the zoom code in the low byte, so switching
    // between score and image must replace the first and leave the second.
    EXPECT_EQ(scanWindow.dwContent & 0x300, IScanViewWindow::CONTENT_SCORE);
    EXPECT_EQ(scanWindow.dwContent & 0xFF, 1u) << "the zoom code stays";
    EXPECT_EQ(Update(ID_SCAN_ZUZ_VIEW).nCheck, 1);
    EXPECT_EQ(Update(ID_SCAN_IMAGE_VIEW).nCheck, 0);
    Run(ID_SCAN_IMAGE_VIEW);
    EXPECT_EQ(scanWindow.dwContent & 0x300, IScanViewWindow::CONTENT_IMAGE);
    // The counter is not reset during the test, so this is the total after both content commands.
    EXPECT_EQ(scanWindow.nRefreshes, 2);

    SetScanViewWindow(nullptr);
    EXPECT_FALSE(Update(ID_SCAN_VIEW_SHOW).bEnabled) << "no window, nothing to show";
    // There is no expectation after this call: the command passes by returning without touching
    // the missing window.
    Run(ID_SCAN_VIEW_SHOW);
}

TEST_F(NoteEditorCommandTest, TheScanViewWindowFollowsThePointerOnlyWhenAskedAndIsFilledWithoutAnImage)
{
    // Following needs two things, the follow bit in the content and bByUser. The bit is set first
    // on its own, then the flag is added, then the bit is taken away.
    scanWindow.dwContent = IScanViewWindow::CONTENT_SCORE | IScanViewWindow::CONTENT_FOLLOW | 1;
    pView->FollowInScanView(CPoint(120, 80));
    EXPECT_EQ(scanWindow.pSource, nullptr) << "not shown by the user";
    scanWindow.bByUser = true;
    pView->FollowInScanView(CPoint(120, 80));
    EXPECT_EQ(scanWindow.pSource, pView.get());
    EXPECT_EQ(scanWindow.ptFocus, CPoint(120, 80));
    scanWindow.dwContent &= ~IScanViewWindow::CONTENT_FOLLOW;
    pView->FollowInScanView(CPoint(5, 5));
    EXPECT_EQ(scanWindow.ptFocus, CPoint(120, 80)) << "a window that does not follow keeps its point";

    QImage image(200, 200, QImage::Format_RGB32);
    // Every call starts from black, so a pixel that is still black means nothing was painted
    // there. The device context is local and is gone before the caller reads the image.
    const auto paint = [&] {
        image.fill(Qt::black);
        CDC dc(nullptr, new QPainter(&image), nullptr);
        return pView->PaintScanView(&dc);
    };
    scanWindow.bVisible = false;
    EXPECT_EQ(paint(), 0);
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0)) << "a hidden window is not painted";
    scanWindow.bVisible = true;
    // A COLORREF keeps blue in its high byte, so 0xC0FFFF is red FF, green FF and blue C0, the
    // order qRgb takes below.
    EXPECT_EQ(paint(), 1);
    // Light yellow (COLORREF 0xC0FFFF) where there is no image to show.
    EXPECT_EQ(image.pixel(100, 100), qRgb(0xFF, 0xFF, 0xC0));
    // The window is visible at this point, so the 0 comes from the null device context alone.
    EXPECT_EQ(pView->PaintScanView(nullptr), 0);
}

// With the score as its content and a page image of 300 dpi the window
// shows the score at the image's scale on grey; the nudge mode and the
// context's zoom are as they were afterwards.
TEST_F(NoteEditorCommandTest, TheScanViewWindowDrawsTheScoreAtTheImagesScale)
{
    CBitmap scaled;
    // Half the full image in each direction: 2550 x 3300 pixels at 300 dpi are 8.5 x 11 inches,
    // and the scaled bitmap is 1275 x 1650.
    scaled.SetPixmap(new QPixmap(1275, 1650));
    scanWindow.pScaled = &scaled;
    scanWindow.sizeImage = CSize(2550, 3300);
    scanWindow.dResolution = 300.0;
    scanWindow.bVisible = true;
    scanWindow.dwContent = IScanViewWindow::CONTENT_SCORE | 2;
    // A mode is set on purpose before painting, so that a paint that changes the mode without
    // restoring it is noticed.
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_NUDGE);
    // A reference to the view's own paint context, while the zoom below is a copy; the final
    // comparison therefore sees what painting left behind.
    CPaintContext& paint = pView->GetContext()->GetPaintContext();
    const double dZoom = paint.GetZoom();

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        EXPECT_EQ(pView->PaintScanView(&dc), 1);
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(0xCC, 0xCC, 0xCC)) << "grey around the page";
    // This only rules out the light yellow filling; the exact colour at this corner is left open.
    EXPECT_NE(image.pixel(199, 199), qRgb(0xFF, 0xFF, 0xC0)) << "not the filling of a window without a score";
    EXPECT_EQ(Mode(), CToolPaletteState::MODE_NUDGE);
    EXPECT_DOUBLE_EQ(paint.GetZoom(), dZoom);
}

TEST(ScanViewScaleTest, HighResolutionImagesUseTheirDpiAndLowOnesMatchThePage)
{
    // Page sizes are in units of 9144 to the inch, so 8.5 x 11 inches make 77724 x 100584.
    const CSize sizeLetter(8 * 9144 + 9144 / 2, 11 * 9144);
    // At 300 dpi the page size plays no part: 9144 / 300 gives 30.48 units per pixel.
    EXPECT_DOUBLE_EQ(CTonvia4View::GetScanViewUnitsPerPixel(300, sizeLetter, CSize(2550, 3300)), 9144.0 / 300);
    // 150 dpi, 1200 x 1500 pixels: 8 x 10 inches against 8.5 x 11; the
    // width ratio 1.0625 is smaller than the height ratio 1.1.
    const double dExpected = 9144.0 / 150 * (8.5 / 8.0);
    // Worked out, 9144 / 150 is 60.96, and times 1.0625 that makes 64.77 units per pixel.
    EXPECT_DOUBLE_EQ(CTonvia4View::GetScanViewUnitsPerPixel(150, sizeLetter, CSize(1200, 1500)), dExpected);
    // Each case zeroes one input: the resolution, the width or the height. The result must be 0,
    // which callers have to treat as no usable scale.
    for (const auto& [nDpi, sizeImage] : {std::pair{0, CSize(1200, 1500)}, std::pair{150, CSize(0, 1500)},
                                          std::pair{150, CSize(1200, 0)}}) {
        SCOPED_TRACE(nDpi);
        EXPECT_EQ(CTonvia4View::GetScanViewUnitsPerPixel(nDpi, sizeLetter, sizeImage), 0.0) << "fill only";
    }
    // The scaled width is half the full width, so the zoom is 50 / 30.48, about 1.64. A full width
    // of 0 gives 0 in the next check instead of a division by zero.
    EXPECT_DOUBLE_EQ(CTonvia4View::GetScanViewDrawingZoom(1275, 2550, 9144.0 / 300), 1275 * 100.0 / (2550 * 30.48));
    EXPECT_EQ(CTonvia4View::GetScanViewDrawingZoom(1275, 0, 30.48), 0.0);
    // Entry and code are converted there and back: entry 1 ends at 50 percent and entry 2 at 25. A
    // code such as 7 that matches no entry falls back to 100.
    EXPECT_EQ(IScanViewWindow::ZoomPercentOfCode(IScanViewWindow::ZoomCodeOfEntry(1)), 50);
    EXPECT_EQ(IScanViewWindow::ZoomPercentOfCode(IScanViewWindow::ZoomCodeOfEntry(2)), 25);
    EXPECT_EQ(IScanViewWindow::ZoomPercentOfCode(7), 100);
    // A command that is not a zoom yields -1, so the result must be checked before it is used as
    // an index.
    EXPECT_EQ(IScanViewWindow::FindZoomEntry(ID_SCAN_VIEW_SHOW), -1);
}

} // namespace
} // namespace tv
