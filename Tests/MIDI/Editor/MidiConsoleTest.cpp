// The MIDI console: master volume, global transposition and the position
// slider as the engine and the document see them, the routing of the
// document's hints through the view proxy, closing by Escape, and where the
// window is placed.

#include "../MidiEngineRecorder.h"
#include "MidiEditorTestSupport.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPlayController.h"
#include "MIDI/MidiPortTable.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midieditortest::MidiViewDocument;
using midieditortest::ScoredMidiViewDocument;
using midieditortest::TwoPartDocument;

// The mapper and two devices, "A" (slot 1) and "B" (slot 2).
std::vector<CMidiOutPort> ConsoleTestPorts()
{
    // Slot numbers are positions in this list, with the mapper at 0, and bit n of an enabled mask
    // stands for slot n: the fixture's `1u << 1` enables "A" alone.
    return {CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")), CMidiOutPort(0, CString("Soundfont A")),
            CMidiOutPort(1, CString("Out B"))};
}

// What the console's document commands did.
struct ConsoleCommandLog {
    int nConversions = 0;
    int nToggles = 0;
};
// Global because the command lambdas capture nothing. The fixture's constructor resets it, and a
// test that runs several rounds resets it itself.
ConsoleCommandLog g_consoleCommands;

// Show/Hide Playback Console as the score document runs it, and the
// conversion counted.
void RegisterConsoleTestCommands()
{
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    pManager->RegisterCommand<MidiViewDocument>(kTargetDocument, static_cast<int>(ID_PLAYBACK_CONSOLE),
                                                [](MidiViewDocument* pDoc) {
                                                    // Counted on entry, so opening and closing weigh the
                                                    // same and a test can tell one toggle from two.
                                                    ++g_consoleCommands.nToggles;
                                                    CMidiConsole* pConsole = CMidiConsole::GetConsole();
                                                    // Only a console that shows this very document is
                                                    // closed. One that shows another document takes the
                                                    // other branch, which is how the console changes
                                                    // documents through this command.
                                                    if (pConsole != nullptr && pConsole->GetMidi() == &pDoc->midi)
                                                        pConsole->CloseConsole();
                                                    else
                                                        OpenMidiConsole(&pDoc->midi);
                                                });
    pManager->RegisterCommand<MidiViewDocument>(kTargetDocument, static_cast<int>(ID_CONVERT_MIDI_TO_SCORE),
                                                [](MidiViewDocument*) { ++g_consoleCommands.nConversions; });
}

// Hints the console hears, counted on their way to it.
std::vector<int> g_consoleTestHints;
// The handler that was in place before the counting one. It is needed both to pass hints on and to
// restore the old state at the end of the test.
MidiConsoleHandler g_pConsoleTestForward = nullptr;
// Stands in front of the real handler: it notes the hint number first and then forwards all three
// arguments unchanged, so the console still reacts while it is being observed.
void CountConsoleHint(CScoreDocument* pDocument, int nHint, void* pData)
{
    g_consoleTestHints.push_back(nHint);
    if (g_pConsoleTestForward != nullptr)
        g_pConsoleTestForward(pDocument, nHint, pData);
}

class MidiConsoleTest : public ::testing::Test {
protected:
    // The previous theme and settings are read in the initializer list, before the body installs
    // the fixture's own; the other way round the destructor would have nothing to go back to.
    MidiConsoleTest() : m_pPreviousTheme(GetCurrentTheme()), m_pPreviousSettings(GetSettings())
    {
        SetCurrentTheme(&m_theme);
        settings.CreateInternalSet(false);
        // Both position properties must exist in the set before a test reads or writes them. They
        // start at 100, and the test of the saved position overwrites them before it opens a
        // console.
        for (const UINT nId : {CMidiConsole::PROPERTY_LEFT, CMidiConsole::PROPERTY_TOP}) {
            auto pItem = std::make_unique<CPropertyItem_int>(nId);
            pItem->Init(100, false);
            settings.GetInternalSet()->AddItem(std::move(pItem));
        }
        SetSettings(&settings);
        // Drops the manager with whatever commands it held, so that the registration on the next
        // line starts from a new instance.
        delete TVQtActionManager::Instance();
        RegisterConsoleTestCommands();
        g_consoleCommands = {};
    }
    ~MidiConsoleTest() override
    {
        // The console goes first, while the fixture's theme, settings and commands are still
        // installed; posted events are then delivered before these are taken away. Deleting a null
        // pointer is harmless, so a test may have closed the console itself.
        delete CMidiConsole::GetConsole();
        QCoreApplication::sendPostedEvents();
        delete TVQtActionManager::Instance();
        SetSettings(m_pPreviousSettings);
        SetCurrentTheme(m_pPreviousTheme);
    }

    // Opens the console directly, not through the command, so nToggles stays untouched. Posted
    // events are delivered before it returns, so work queued during opening is done when the test
    // starts to look. A console left open is deleted by the fixture's destructor.
    CMidiConsole& Open(MidiViewDocument& doc)
    {
        CMidiConsole* pConsole = OpenMidiConsole(&doc.midi);
        EXPECT_NE(pConsole, nullptr);
        QCoreApplication::sendPostedEvents();
        return *pConsole;
    }
    template <class Widget>
    static Widget* Child(CMidiConsole& console, const char* lpszName)
    {
        // Looks the widget up by object name and type; Qt returns null when either does not match,
        // so the names here must agree with the console's form.
        return console.m_hWnd->findChild<Widget*>(lpszName);
    }
    static std::string Text(CMidiConsole& console, const char* lpszName)
    {
        return Child<QLabel>(console, lpszName)->text().toStdString();
    }
    // A slider action as the user's mouse or keys give it.
    static void Slide(CMidiConsole& console, const char* lpszSlider, QAbstractSlider::SliderAction action, int nTo = 0)
    {
        auto* pSlider = Child<QSlider>(console, lpszSlider);
        // A move needs a target, which triggerAction cannot take, so the position is set and Qt
        // raises the move action from it. The other actions work out their target from the
        // slider's steps and range, and nTo is ignored.
        if (action == QAbstractSlider::SliderMove)
            pSlider->setSliderPosition(nTo);
        else
            pSlider->triggerAction(action);
    }

    CLightTheme m_theme;
    CTheme* m_pPreviousTheme;
    IPropertiesOwner* m_pPreviousSettings;
    IPropertiesOwner settings;
    // Only slot 1 is enabled by default; a test that needs another mask builds a table of its own.
    CMidiPortTable m_ports{ConsoleTestPorts(), 1u << 1};
    midi_test::MidiEngineRecorder engine;
};

// Moves the master volume to 50 under three port masks. Half of the full 0xFFFF is 32767.5, cut to
// 32767, and the engine word ends in hex 32, which is 50, after the slot number: 8501... for slot
// 1, 8502... for slot 2. A slot that is not enabled keeps 0xFFFF and gets no word. With no usable
// port the label falls to 0% and the document stays unmodified.
TEST_F(MidiConsoleTest, MasterVolumeGoesToTheDocumentThePortsAndTheEngine)
{
    struct Case {
        const char* lpszName;
        DWORD dwMask;
        std::vector<std::string> words;
        int nLeft1;
        int nLeft2;
        const char* lpszLabel;
    };
    const Case cases[] = {
        {"one port", 1u << 1, {"85010032/0"}, 32767, 0xFFFF, "50%"},
        {"two ports", (1u << 1) | (1u << 2), {"85010032/0", "85020032/0"}, 32767, 32767, "50%"},
        // Slot 3 has no port.
        {"no port", 1u << 3, {}, 0xFFFF, 0xFFFF, "0%"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lpszName);
        TwoPartDocument doc;
        // Built before the console opens, so that the console meets this case's mask from the
        // start.
        CMidiPortTable ports{ConsoleTestPorts(), test.dwMask};
        CMidiConsole& console = Open(doc);
        // Drops whatever opening the console sent, leaving only the words caused by the slider.
        engine.messages.clear();
        Slide(console, "sliderVol", QAbstractSlider::SliderMove, 50);
        EXPECT_EQ(engine.messages, test.words);
        EXPECT_EQ(doc.midi.GetPortVolumeLeft(1), test.nLeft1);
        EXPECT_EQ(doc.midi.GetPortVolumeRight(1), test.nLeft1);
        EXPECT_EQ(doc.midi.GetPortVolumeLeft(2), test.nLeft2);
        EXPECT_EQ(Text(console, "labelVolValue"), test.lpszLabel);
        EXPECT_EQ(doc.IsModified(), !test.words.empty());
        // Bit 1 is slot 1. The last case has mask 8, where this bit is clear, so the port's own
        // volume is not looked at.
        if (test.dwMask & 2u) {
            EXPECT_EQ(ports.GetPort(1)->GetVolumeLeft(), 32767);
        }
        // Deleted inside the round, while its document and port table still exist, so the next
        // case opens a console of its own.
        delete &console;
    }
}

// The page step is 10 and the single step 1, each taken from the value on show: 100 - 10 = 90,
// then 90 + 1 = 91. At the minimum a further step down changes nothing, neither the label nor the
// slider's value.
TEST_F(MidiConsoleTest, VolumeStepsMoveFromTheShownValueAndStayInRange)
{
    TwoPartDocument doc;
    CMidiConsole& console = Open(doc);
    EXPECT_EQ(Text(console, "labelVolValue"), "100%");
    Slide(console, "sliderVol", QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(Text(console, "labelVolValue"), "90%");
    Slide(console, "sliderVol", QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text(console, "labelVolValue"), "91%");
    Slide(console, "sliderVol", QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Text(console, "labelVolValue"), "0%");
    Slide(console, "sliderVol", QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Text(console, "labelVolValue"), "0%");
    EXPECT_EQ(Child<QSlider>(console, "sliderVol")->value(), 0);
}

// The box runs downwards from 24 to -24, zero included, which makes 49 rows; row i shows 24 - i,
// so the 5 set beforehand is row 19. The two expected words differ only in their last three hex
// digits, FFF for -1 and 005 for 5, which is the value in two's complement.
TEST_F(MidiConsoleTest, TheTranspositionBoxListsTwoOctavesEachWayAndSendsTheWordForAllChannels)
{
    TwoPartDocument doc;
    doc.midi.SetTranspose(5);
    CMidiConsole& console = Open(doc);
    auto* pBox = Child<QComboBox>(console, "comboBoxTransposition");
    ASSERT_EQ(pBox->count(), 49);
    EXPECT_EQ(pBox->itemText(0).toStdString(), "24");
    EXPECT_EQ(pBox->itemText(48).toStdString(), "-24");
    EXPECT_EQ(pBox->currentText().toStdString(), "5");
    engine.messages.clear();
    // The document starts at 5, so -1 has to come first: each choice is then a real change of the
    // current row.
    for (const auto& [lpszText, lpszWord] : {std::pair{"-1", "82FFFFFF/0"}, std::pair{"5", "82FFF005/0"}}) {
        pBox->setCurrentIndex(pBox->findText(lpszText));
        // The change is applied by a posted task.
        EXPECT_NE(doc.midi.GetTranspose(), std::stoi(lpszText));
        // Until this delivery the document still holds the old value, as the check above requires.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(doc.midi.GetTranspose(), std::stoi(lpszText));
        EXPECT_EQ(console.GetTransposition(), std::stoi(lpszText));
        ASSERT_FALSE(engine.messages.empty());
        // Only the last message is compared, so the test does not depend on what else a change may
        // send before it.
        EXPECT_EQ(engine.messages.back(), lpszWord);
    }
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MidiConsoleTest, LockAllFixesEveryUsedInstrumentAndMarksTheDocumentModified)
{
    TwoPartDocument doc;
    // Unfixed first, so that locking has something to change and the modified mark can be traced
    // to it.
    doc.instrument->SetChannelFixed(FALSE);
    CMidiConsole& console = Open(doc);
    QToolButton* pLock = console.GetChannelsWidget()->GetLockButton();
    // The handler is called directly instead of through a click, so the button has to be put into
    // its pressed state by hand beforehand.
    pLock->setCheckable(true);
    pLock->setChecked(true);
    console.OnLockAll();
    EXPECT_TRUE(doc.midi.HasFixedChannels());
    EXPECT_TRUE(doc.instrument->IsChannelFixed());
    EXPECT_TRUE(doc.IsModified());
    // No change, no mark.
    doc.CDocument::SetModifiedFlag(FALSE);
    // The button is still checked and the instruments are already fixed, so this second call must
    // leave the cleared flag alone.
    console.OnLockAll();
    EXPECT_FALSE(doc.IsModified());
}

// A beat is 120 units here and a measure 480. Position 610 lies 130 into the second measure, which
// reads 2:2. On release it becomes 600, the start of that beat, and both the controller and the
// slider take that value.
TEST_F(MidiConsoleTest, APositionDragMovesOnlyTheLabelUntilReleasedThenSkipsTwoReports)
{
    TwoPartDocument doc;
    CMidiConsole& console = Open(doc);
    CMidiPlayController* pController = doc.midi.GetPlayController(FALSE);
    EXPECT_EQ(Text(console, "labelMeasureBeatValue"), "1:1");
    auto* pSlider = Child<QSlider>(console, "sliderFastFrwd");
    EXPECT_EQ(pSlider->singleStep(), 120);
    EXPECT_EQ(pSlider->pageStep(), 960);

    // Line and page steps are ignored.
    Slide(console, "sliderFastFrwd", QAbstractSlider::SliderPageStepAdd);
    Slide(console, "sliderFastFrwd", QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pSlider->value(), 0);

    // The held state is what makes this a drag: while it lasts the label follows the slider but
    // the controller keeps its position. Clearing it below is the release that applies the new
    // position.
    pSlider->setSliderDown(true);
    Slide(console, "sliderFastFrwd", QAbstractSlider::SliderMove, 610);
    EXPECT_EQ(Text(console, "labelMeasureBeatValue"), "2:2");
    EXPECT_LT(pController->GetPosition(), 1);
    pSlider->setSliderDown(false);
    EXPECT_EQ(pController->GetPosition(), 600);
    EXPECT_EQ(pSlider->value(), 600);

    // The engine's next two reports are old news.
    pController->SetPositionValue(120);
    // The controller now says 120, yet two reports in a row leave the label at 2:2. The third gets
    // through and shows 1:2, because 120 is one beat into the first measure.
    UpdateMidiConsolePosition(&doc.midi);
    UpdateMidiConsolePosition(&doc.midi);
    EXPECT_EQ(Text(console, "labelMeasureBeatValue"), "2:2");
    UpdateMidiConsolePosition(&doc.midi);
    EXPECT_EQ(Text(console, "labelMeasureBeatValue"), "1:2");
    EXPECT_EQ(pSlider->value(), 120);
}

TEST_F(MidiConsoleTest, HintsRefreshWhatTheyNameAndNothingElse)
{
    TwoPartDocument doc;
    CMidiConsole& console = Open(doc);
    ASSERT_EQ(console.GetStrips().GetStrips().size(), 1u);
    // Reads a strip field as the user sees it, whether it is a label or a combo box. It fetches
    // the strip anew on each call, so it holds no pointer across a hint.
    const auto stripText = [&](int nKind) {
        QWidget* pWidget = console.GetStrips().GetStrips()[0]->GetFieldWidget(nKind);
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            return pLabel->text().toStdString();
        return qobject_cast<QComboBox*>(pWidget)->currentText().toStdString();
    };
    struct Case {
        int nHint;
        int nKind;
        bool bRefreshed;
    };
    // Each row looks at one field only: a true says that the hint refreshes that field, not that
    // the others stay as they were.
    const Case cases[] = {{15, CTrPlayCtrls::fieldVolumeText, true}, {16, CTrPlayCtrls::fieldPanText, true},
                          {17, CTrPlayCtrls::fieldTransposition, true}, {18, CTrPlayCtrls::fieldChannel, true},
                          {0, CTrPlayCtrls::fieldVolumeText, true}, {13, CTrPlayCtrls::fieldChannel, true},
                          {4, CTrPlayCtrls::fieldVolumeText, false}, {7, CTrPlayCtrls::fieldPanText, false},
                          {12, CTrPlayCtrls::fieldChannel, false}, {14, CTrPlayCtrls::fieldVolumeText, false}};
    // Makes each round's model values new: volume 11, 12 and so on, pan 65, 66, transposition and
    // channel 1, 2. A refresh therefore always alters the text, even after rounds that refreshed
    // nothing.
    int nStep = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE("hint " + std::to_string(test.nHint));
        ++nStep;
        // The model changes behind the strip's back.
        auto* pInstrument = doc.instrument;
        pInstrument->SetVolumeFromEvents(10 + nStep);
        pInstrument->SetPanFromEvents(64 + nStep);
        pInstrument->SetTranspose(nStep);
        pInstrument->SetChannel(nStep);
        // Taken after the model has changed but before the hint, so a difference can only come
        // from the hint.
        const std::string strBefore = stripText(test.nKind);
        NotifyMidiConsole(nullptr, test.nHint, nullptr);
        EXPECT_EQ(stripText(test.nKind) != strBefore, test.bRefreshed) << strBefore;
    }
    // A structure hint makes the strips anew.
    const CTrPlayCtrls* pBefore = console.GetStrips().GetStrips()[0].get();
    NotifyMidiConsole(nullptr, 19, nullptr);
    ASSERT_EQ(console.GetStrips().GetStrips().size(), 1u);
    EXPECT_NE(console.GetStrips().GetStrips()[0].get(), pBefore);
}

// Checks the delivery path from a document's UpdateAllViews to the console handler: exactly one
// call per hint while the console shows that document, and none from the old document once the
// console has moved on.
TEST_F(MidiConsoleTest, TheProxyHandsEachHintOfItsDocumentOnceAndNoneAfterASwitch)
{
    TwoPartDocument first;
    TwoPartDocument second;
    CMidiConsole& console = Open(first);
    // The setter returns the handler it replaces, which is kept for forwarding and for the restore
    // at the end.
    g_pConsoleTestForward = SetMidiConsoleHandler(&CountConsoleHint);
    g_consoleTestHints.clear();
    first.UpdateAllViews(nullptr, 14, nullptr);
    EXPECT_EQ(g_consoleTestHints, std::vector<int>{14});
    console.SetMidi(&second.midi);
    // Cleared after the switch, so hints that the switch itself may cause are not counted against
    // the first document.
    g_consoleTestHints.clear();
    first.UpdateAllViews(nullptr, 14, nullptr);
    EXPECT_TRUE(g_consoleTestHints.empty());
    second.UpdateAllViews(nullptr, 15, nullptr);
    EXPECT_EQ(g_consoleTestHints, std::vector<int>{15});
    // The handler is global, so it must be put back or later tests would go on feeding the
    // counter.
    SetMidiConsoleHandler(g_pConsoleTestForward);
}

// Both kinds of document get the same two key presses. One toggle is expected each time; a second
// would find no console for the document and open it again. The conversion is counted once for the
// document without a score and not at all for the scored one.
TEST_F(MidiConsoleTest, EscapeClosesOnceAndOffersTheConversionOnlyToAMidiOnlyDocument)
{
    for (const bool bScore : {false, true}) {
        SCOPED_TRACE(bScore ? "score" : "MIDI only");
        g_consoleCommands = {};
        // Both owners are declared outside the branches, so the document behind pDoc lives until
        // the end of the round, beyond the console's closing.
        std::unique_ptr<TwoPartDocument> pMidiOnly;
        std::unique_ptr<ScoredMidiViewDocument> pScored;
        MidiViewDocument* pDoc = nullptr;
        if (bScore) {
            pScored = std::make_unique<ScoredMidiViewDocument>();
            midi_test::AddPartWithTrack(*pScored, 1);
            pDoc = pScored.get();
        } else {
            pMidiOnly = std::make_unique<TwoPartDocument>();
            pDoc = pMidiOnly.get();
        }
        CMidiConsole& console = Open(*pDoc);
        QApplication::setActiveWindow(console.m_hWnd);
        QTest::keyClick(console.m_hWnd, Qt::Key_Escape);
        QTest::keyClick(console.m_hWnd, Qt::Key_Escape);
        // Closing may be queued by the keys, so both kinds of pending events are run before the
        // console is expected to be gone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(CMidiConsole::GetConsole(), nullptr);
        EXPECT_EQ(g_consoleCommands.nToggles, 1);
        EXPECT_EQ(g_consoleCommands.nConversions, bScore ? 0 : 1);
        // Its proxy left the document with it.
        EXPECT_EQ(pDoc->GetFirstViewPosition(), nullptr);
    }
}

TEST_F(MidiConsoleTest, ASavedPositionOutsideTheWorkAreaIsMovedIntoItWithTheSizeKept)
{
    CRect area;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    ASSERT_FALSE(area.IsRectEmpty());
    // Leaves just 10 pixels inside the right edge and puts the top 300 above the area, so both
    // directions need correcting.
    settings.SetInt(CMidiConsole::PROPERTY_LEFT, area.right - 10);
    settings.SetInt(CMidiConsole::PROPERTY_TOP, area.top - 300);
    TwoPartDocument doc;
    CMidiConsole& console = Open(doc);
    CRect rect;
    console.GetWindowRect(&rect);
    EXPECT_GE(rect.top, area.top);
    EXPECT_LE(rect.bottom, area.bottom);
    // Guards against fitting the window by shrinking it: the console keeps at least this width
    // even where the area is narrower.
    EXPECT_GE(rect.Width(), 950);
    // One wider than the area starts at its left edge.
    if (rect.Width() <= area.Width()) {
        EXPECT_LE(rect.right, area.right);
    } else {
        EXPECT_EQ(rect.left, area.left);
    }
    // A move once the console is ready is saved.
    console.SetWindowPos(nullptr, area.left + 7, area.top + 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Lets the move reach the console before the settings are read back.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings.GetInt(CMidiConsole::PROPERTY_LEFT), area.left + 7);
    EXPECT_EQ(settings.GetInt(CMidiConsole::PROPERTY_TOP), area.top + 9);
}

// Following a newly activated document runs the toggle command once for it. The console then
// belongs to another document, so the command takes its opening branch and ends up showing the
// second one.
TEST_F(MidiConsoleTest, AConsoleForAnotherDocumentFollowsTheActivatedDocumentWithoutOfferingTheConversion)
{
    TwoPartDocument first;
    TwoPartDocument second;
    Open(first);
    FollowMidiConsole(&second);
    ASSERT_NE(CMidiConsole::GetConsole(), nullptr);
    EXPECT_EQ(CMidiConsole::GetConsole()->GetMidi(), &second.midi);
    EXPECT_EQ(g_consoleCommands.nConversions, 0);
    EXPECT_EQ(g_consoleCommands.nToggles, 1);
    // The shown document's activation leaves it alone.
    FollowMidiConsole(&second);
    // A second toggle would have closed the console, since it already shows this document.
    EXPECT_EQ(g_consoleCommands.nToggles, 1);
}

} // namespace
} // namespace tv
