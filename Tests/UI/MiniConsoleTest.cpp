/*
 * Checks the mini console, one object that keeps several copies of the same controls in step: one
 * on each of four tab pages and one in a window of its own. The fixture fills a small MIDI
 * document with a play range and lets the console follow it. A test then moves a slider, types a
 * measure or sends a hint, and compares the play controller with the copies. The engine's tick is
 * held, so positions change only when a test changes them. The console outlives each document and
 * must stop following it before it goes. The last test covers the frame's voice buttons.
 */
#include "../App/AppTestSupport.h"
#include "../MIDI/MidiEngineRecorder.h"
#include "../MIDI/MidiTestModel.h"
#include "../Playback/StillEngineTick.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "MIDI/MidiPlayController.h"
#include "UI/BlueTabBar.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/ToolBoxSlider.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::AddBars;
using midi_test::MidiEngineRecorder;
using midi_test::MidiOnlyDocument;

// A piece of eight 4/4 bars that plays bars 3 to 6 (2 to 5 counted from 0).
// The document plays from its position (the fixture holds the engine's
// tick still), or pauses.
void SetPlaying(CMidi& midi, bool bPlaying)
{
    if (bPlaying) {
        midi.Play();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(midi.IsPlaying());
    } else {
        midi.Pause();
    }
}

class MiniConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pConsole = apptest::MainWindow().GetMiniConsole();
        ASSERT_NE(m_pConsole, nullptr);
        // The range is set before the console follows the model, so that the ranges it takes over
        // are already the final ones.
        FillPiece(m_doc, 2, 5);
        m_pConsole->Follow(&m_doc.midi);
    }
    // Runs before the members are destroyed, so the shared console never keeps a pointer to a
    // document that is gone.
    void TearDown() override { m_pConsole->Follow(nullptr); }

    // Static, so that a test can fill a second document too. Both bars count from 0 and nTo is
    // still played: 2 and 5 give four bars, ending where bar 6 starts.
    static void FillPiece(MidiOnlyDocument& doc, int nFrom, int nTo)
    {
        CMidiPart* pPart = doc.midi.AddPart(0);
        AddBars(*pPart, std::vector<std::pair<CMidiMeter, int>>(8, {CMidiMeter{4, 4, 24, 8}, 1}));
        // A long note, so that a playback does not run dry at once.
        CMidiTrack* pTrack = pPart->GetFirstTrack();
        // The measure has to be appended before the note, which goes into the track's last
        // measure. Both are handed over with their ownership.
        pTrack->AppendMeasure(std::make_unique<CMidiMeasure>(0), pPart->GetBarByIndex(3));
        pTrack->GetLastMeasure()->AddEvent(std::make_unique<CMidiNote>(0, 60, 100, 0, 100));
        // Playing the whole piece is switched off so that the range set next counts.
        doc.midi.SetWholePiece(FALSE);
        doc.midi.SetPlayRange(nFrom, nTo);
    }
    // The tick at which a bar, counted from 0, begins. The start of the bar after the range is
    // also the range's end.
    int BarStart(int nBar) const { return m_doc.midi.PositionToTick(nBar, 0, 0); }

    // The page widgets come first and the window's widget last, so tests take front() for a page
    // and back() for the window. The list is a copy; adding to it leaves the console's own list
    // alone.
    std::vector<CTVMiniConsoleWidget*> Widgets() const
    {
        std::vector<CTVMiniConsoleWidget*> widgets = m_pConsole->GetPageWidgets();
        widgets.push_back(m_pConsole->GetWindowWidget());
        return widgets;
    }

    CTVMiniConsole* m_pConsole = nullptr;
    // Declared before the document and so destroyed after it: the tick is still held while the
    // document goes away.
    playback_test::StillEngineTick m_still;
    MidiOnlyDocument m_doc;
};

TEST_F(MiniConsoleFixture, EveryFormHasTheSameControls)
{
    // Pages 1, 2, 4 and 8 each carry one console; the window has its own.
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    // Checked first because the loop below uses each page's position as an index into this list.
    // The pages must stand in the same order as the widgets.
    ASSERT_EQ(m_pConsole->GetPageWidgets().size(), 4u);
    const int pages[] = {PAGE_INPUT_OUTPUT, PAGE_NOTE_EDITOR, PAGE_TOOLS, PAGE_PLAYBACK};
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_TRUE(bar.GetPage(pages[i])->isAncestorOf(m_pConsole->GetPageWidgets()[i])) << pages[i];
    ASSERT_NE(m_pConsole->GetWindowWidget(), nullptr);
    EXPECT_EQ(m_pConsole->m_hWnd->windowTitle(), "Mini Console");
    EXPECT_TRUE(m_pConsole->m_hWnd->windowFlags().testFlag(Qt::Tool));
    for (CTVMiniConsoleWidget* pWidget : Widgets()) {
        EXPECT_EQ(pWidget->size(), QSize(240, 45));
        // The controls are found by object name, so the names are part of what each form must
        // keep.
        for (const auto& [pszName, nCommand] : {std::pair{"btnRewind", 1171}, {"btnPlay", 1173}, {"btnStop", 1172}}) {
            const auto* pButton = pWidget->findChild<CTVToolBtn*>(pszName);
            ASSERT_NE(pButton, nullptr) << pszName;
            EXPECT_EQ(pButton->GetID(), nCommand);
            EXPECT_EQ(pButton->size(), QSize(29, 27));
        }
        EXPECT_EQ(pWidget->GetTempoSlider()->GetCommandId(), ID_CONSOLE_TEMPO);
        // 50 is the middle of the slider and its position at rest, where the tempo is unscaled.
        EXPECT_EQ(pWidget->GetTempoSlider()->GetPos(), 50);
        EXPECT_EQ(pWidget->GetPositionSlider()->GetCommandId(), ID_CONSOLE_POSITION);
        EXPECT_EQ(pWidget->GetMeasureBox()->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
}

TEST_F(MiniConsoleFixture, TheTempoSliderScalesTheTempoAtOnceAndSpringsBack)
{
    MidiEngineRecorder recorder;
    CTVMiniConsoleSlider* pTempo = m_pConsole->GetPageWidgets().front()->GetTempoSlider();
    struct Case {
        int nValue;
        const char* pszWord;   // denominator in bits 12-23, numerator in 0-11
    };
    // The last six digits hold the fraction. 06412C is 0x12C over 0x064, or 300/100; 49 gives
    // 104/100, 50 gives 100/100, and at 100 the two change places to 100/300.
    const Case cases[] = {{0, "9D06412C/FFFFFFFF"},
                          {49, "9D064068/FFFFFFFF"},
                          {50, "9D064064/FFFFFFFF"},
                          {100, "9D12C064/FFFFFFFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nValue);
        // Emptied for each case, so the comparison also shows that one move sends exactly one
        // message.
        recorder.messages.clear();
        pTempo->SetPos(c.nValue, false);
        EXPECT_EQ(recorder.messages, std::vector<std::string>{c.pszWord});
    }
    recorder.messages.clear();
    // Letting go returns the slider to 50 and sends 100/100 once, so the changed tempo lasts only
    // as long as the slider is held.
    pTempo->OnLButtonUp(0, CPoint(10, 10));
    EXPECT_EQ(pTempo->GetPos(), 50);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"9D064064/FFFFFFFF"});
}

TEST_F(MiniConsoleFixture, FollowingAModelRangesEveryFormToItsPlayRange)
{
    for (CTVMiniConsoleWidget* pWidget : Widgets()) {
        // The slider counts ticks and ends where the range's last bar ends, at the start of bar 6.
        // The box counts from 1, so bars 2 to 6 read 3 to 7.
        EXPECT_EQ(pWidget->GetPositionSlider()->m_nMinimum, BarStart(2));
        EXPECT_EQ(pWidget->GetPositionSlider()->m_nMaximum, BarStart(6));
        EXPECT_EQ(pWidget->GetMeasureBox()->minimum(), 3);
        EXPECT_EQ(pWidget->GetMeasureBox()->maximum(), 7);
    }
    // Another score window: the ranges are the other document's; nothing
    // moves.
    const int nPosition = Widgets().front()->GetPositionSlider()->GetPos();
    MidiOnlyDocument other;
    FillPiece(other, 0, 3);
    // Switches through the free function that the window change uses, not through Follow. Only the
    // limits may change; the slider's position has to stay.
    SetMiniConsoleMidi(&other.midi);
    EXPECT_EQ(GetMiniConsoleMidi(), &other.midi);
    for (CTVMiniConsoleWidget* pWidget : Widgets()) {
        EXPECT_EQ(pWidget->GetPositionSlider()->m_nMinimum, 0);
        EXPECT_EQ(pWidget->GetPositionSlider()->m_nMaximum, other.midi.PositionToTick(4, 0, 0));
        EXPECT_EQ(pWidget->GetMeasureBox()->minimum(), 1);
        EXPECT_EQ(pWidget->GetMeasureBox()->maximum(), 5);
    }
    EXPECT_EQ(Widgets().front()->GetPositionSlider()->GetPos(), nPosition);
    // The console must let go of the second document before that goes out of scope.
    SetMiniConsoleMidi(&m_doc.midi);
}

TEST_F(MiniConsoleFixture, ADragWhileStoppedMovesPlaybackToTheStartOfTheMeasure)
{
    CTVMiniConsoleWidget* pDragged = Widgets().front();
    // A point 100 ticks inside bar 3. The controller must go back to the bar's start, and the
    // boxes, counting from 1, show 4.
    const int nTick = BarStart(3) + 100;
    pDragged->GetPositionSlider()->SetPos(nTick, false);
    const CMidiPlayController* pController = m_doc.midi.GetPlayController(FALSE);
    EXPECT_EQ(pController->GetPosition(), BarStart(3));
    EXPECT_EQ(m_pConsole->GetCurrentMeasure(), 3);
    for (CTVMiniConsoleWidget* pWidget : Widgets())
        EXPECT_EQ(pWidget->GetMeasureBox()->value(), 4);
    // The other sliders must jump to the bar's start as well; the dragged one is left out of this
    // check.
    for (CTVMiniConsoleWidget* pWidget : Widgets()) {
        if (pWidget != pDragged) {
            EXPECT_EQ(pWidget->GetPositionSlider()->GetPos(), BarStart(3));
        }
    }
    // A measure number typed into a box goes to its start as well.
    Widgets().back()->GetMeasureBox()->setValue(6);
    // A typed 6 means bar 5 counted from 0.
    EXPECT_EQ(pController->GetPosition(), BarStart(5));
    EXPECT_EQ(pDragged->GetMeasureBox()->value(), 6);
    // The box holds the play range.
    Widgets().back()->GetMeasureBox()->setValue(99);
    // 99 lies beyond the range and is held to 7, the box's maximum.
    EXPECT_EQ(Widgets().back()->GetMeasureBox()->value(), 7);
}

TEST_F(MiniConsoleFixture, ADragWhilePlayingChangesNothing)
{
    CMidiPlayController* pController = m_doc.midi.GetPlayController(FALSE);
    // Gives playback a known start, so that any effect of the drag would show.
    pController->MoveTo(BarStart(2));
    SetPlaying(m_doc.midi, true);
    const int nBox = Widgets().back()->GetMeasureBox()->value();
    Widgets().front()->GetPositionSlider()->SetPos(BarStart(4) + 10, false);
    EXPECT_EQ(pController->GetPosition(), BarStart(2));
    EXPECT_EQ(Widgets().back()->GetMeasureBox()->value(), nBox);
    SetPlaying(m_doc.midi, false);
}

TEST_F(MiniConsoleFixture, OnlyThePlayStateHintOfTheFollowedDocumentCounts)
{
    CMidiPlayController* pController = m_doc.midi.GetPlayController(FALSE);
    SetPlaying(m_doc.midi, true);
    // The controller's own report shows at once; the display goes back for
    // the hints to show it again.
    pController->SetPosition(BarStart(4) + 5);
    // Bar 4 is shown although the position lies 5 ticks into it.
    EXPECT_EQ(m_pConsole->GetCurrentMeasure(), 4);
    // Moves only the display back to bar 2; the controller stays in bar 4, ready for a valid hint
    // to bring it back.
    m_pConsole->UpdatePosition(BarStart(2));
    // The right document with another hint must change nothing, and further down neither must the
    // right hint from another document.
    OnMiniConsoleDocumentHint(m_pConsole, &m_doc, 12);
    EXPECT_NE(m_pConsole->GetCurrentMeasure(), 4);
    MidiOnlyDocument other;
    FillPiece(other, 0, 7);
    OnMiniConsoleDocumentHint(m_pConsole, &other, HINT_PLAY_STATE);
    EXPECT_NE(m_pConsole->GetCurrentMeasure(), 4);

    // With both right, the console reads the controller again. The slider takes the exact tick,
    // bar 4 plus 5, and is not moved to the start of the bar.
    OnMiniConsoleDocumentHint(m_pConsole, &m_doc, HINT_PLAY_STATE);
    EXPECT_EQ(m_pConsole->GetCurrentMeasure(), 4);
    EXPECT_EQ(Widgets().front()->GetPositionSlider()->GetPos(), BarStart(4) + 5);
    TVQtAction* pPlay = TVQtActionManager::Instance()->FindAction(ID_CONSOLE_PLAY_PAUSE);
    ASSERT_NE(pPlay, nullptr);
    EXPECT_TRUE(pPlay->isCheckable());
    EXPECT_TRUE(pPlay->isChecked());
    SetPlaying(m_doc.midi, false);
    // Pausing is followed by the hint, which is what has to clear the button's check mark.
    OnMiniConsoleDocumentHint(m_pConsole, &m_doc, HINT_PLAY_STATE);
    EXPECT_FALSE(pPlay->isChecked());
}

TEST_F(MiniConsoleFixture, TheWindowAndThePageWidgetsAreNeverShownTogether)
{
    CMainFrame& frame = apptest::MainWindow();
    // The command is the main window's.
    ASSERT_NE(TVQtActionManager::Instance()->FindAction(ID_TOGGLE_MINI_CONSOLE), nullptr);
    frame.OnMiniConsole();
    EXPECT_TRUE(m_pConsole->IsVisible());
    EXPECT_TRUE(m_pConsole->m_hWnd->isVisible());
    // isHidden tells whether a widget was hidden itself. Widgets on pages that are not in front
    // are invisible anyway, so isVisible would prove nothing.
    for (CTVMiniConsoleWidget* pWidget : m_pConsole->GetPageWidgets())
        EXPECT_TRUE(pWidget->isHidden());

    // Closing the window by its title bar brings the page widgets back and
    // keeps its placement.
    apptest::PreparedApp().SetBinary(PROPERTY_MINI_CONSOLE_GEOMETRY, {});
    // The stored geometry was emptied just before, so a value found afterwards can only come from
    // this close.
    m_pConsole->m_hWnd->close();
    EXPECT_FALSE(m_pConsole->IsVisible());
    EXPECT_FALSE(m_pConsole->m_hWnd->isVisible());
    for (CTVMiniConsoleWidget* pWidget : m_pConsole->GetPageWidgets())
        EXPECT_FALSE(pWidget->isHidden());
    EXPECT_FALSE(apptest::PreparedApp().GetBinary(PROPERTY_MINI_CONSOLE_GEOMETRY).empty());

    // Showing and hiding directly must end in the same state as the command and the title bar.
    m_pConsole->SetVisible(true);
    m_pConsole->SetVisible(false);
    EXPECT_FALSE(m_pConsole->m_hWnd->isVisible());
    for (CTVMiniConsoleWidget* pWidget : m_pConsole->GetPageWidgets())
        EXPECT_FALSE(pWidget->isHidden());
}

TEST_F(MiniConsoleFixture, TransportNeedsAScoreDocumentAndRecordIsNeverEnabled)
{
    apptest::CloseAllDocuments();
    // The console is enabled, so only the lack of an open score document can keep the commands
    // off. The followed MIDI document does not count as one.
    m_pConsole->SetEnabled(true);
    for (const int nCommand : {ID_CONSOLE_REWIND, ID_CONSOLE_STOP, ID_CONSOLE_PLAY_PAUSE, ID_CONSOLE_RECORD}) {
        CTestCmdUI state;
        state.m_nID = nCommand;
        m_pConsole->OnUpdateCommand(&state);
        EXPECT_FALSE(state.m_bEnabled) << nCommand;
    }
    // Widgets on disabled pages keep their own state.
    for (CTVMiniConsoleWidget* pWidget : Widgets())
        EXPECT_FALSE(pWidget->testAttribute(Qt::WA_ForceDisabled));
    // Qt sets WA_ForceDisabled on a widget that was disabled itself, not through its parent, so
    // the check does not depend on which pages are enabled.
    m_pConsole->SetEnabled(false);
    for (CTVMiniConsoleWidget* pWidget : Widgets())
        EXPECT_TRUE(pWidget->testAttribute(Qt::WA_ForceDisabled));
}

// The pictures a voice button shows.
std::array<int, 4> VoiceButtonIcons(const CTVToolBtn* pButton)
{
    // The pictures are held by the button's style, which is found among the button's children.
    // Without such a style the result is four zeros.
    for (const QObject* pChild : pButton->children()) {
        if (const auto* pStyle = dynamic_cast<const TVQtToolBtnStyle*>(pChild))
            return pStyle->GetIcons();
    }
    return {};
}

TEST(MainFrameVoiceButtons, TheVoiceAndItsVisibilityShowOnEveryPage)
{
    CMainFrame& frame = apptest::MainWindow();
    CBlueTabBar& bar = *frame.GetModeTabBar();
    const int pages[] = {PAGE_NOTE_EDITOR, PAGE_TOOLS};
    // Voice 3, not visible: 33189 shows the icons of 647958 for the hidden voice, and 32839 shows
    // those of 647907 for the voice itself.
    frame.SetVoiceButtons(3, false);
    for (const int nPage : pages) {
        EXPECT_EQ(VoiceButtonIcons(bar.FindButton(nPage, 33189)), GetCommandStateIcons(647958, false)) << nPage;
        EXPECT_EQ(VoiceButtonIcons(bar.FindButton(nPage, 32839)), GetCommandStateIcons(647907, false)) << nPage;
    }
    // A voice beyond 4 changes only the visibility button.
    frame.SetVoiceButtons(5, true);
    for (const int nPage : pages) {
        EXPECT_EQ(VoiceButtonIcons(bar.FindButton(nPage, 33189)), GetCommandStateIcons(33189, false)) << nPage;
        EXPECT_EQ(VoiceButtonIcons(bar.FindButton(nPage, 32839)), GetCommandStateIcons(647907, false)) << nPage;
    }
    // Voice 1 has no separate picture: the voice button goes back to the icons of its own command.
    frame.SetVoiceButtons(1, true);
    EXPECT_EQ(VoiceButtonIcons(bar.FindButton(PAGE_TOOLS, 32839)), GetCommandStateIcons(32839, false));
    // Guards the comparisons above: if the icons were all zero, buttons without a style would
    // match them too.
    EXPECT_NE(GetCommandStateIcons(647958, false)[0], 0);
}

} // namespace
} // namespace tv
