/*
 * Tests the parameters through which the values of MIDI events are edited: first how they parse
 * and show text, then the editor windows they create, then the whole way from a keystroke to an
 * undoable change. A parameter makes its editor with CreateEditor, takes the editor's state back
 * with ReadEditor or when the focus leaves, and changes its event when Apply is called. Lists also
 * post WM_MIDI_PARAM_CHANGED to their parent window, which ParamEditorHost records. Formats and
 * colours come from settings, so the tests put these in place before they compare.
 */
#include "../Score/GridTestSupport.h"
#include "../Score/ScorePageTestSupport.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiParamCombo.h"
#include "MIDI/MidiParamEdit.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "MidiTestDocument.h"
#include "Score/Score.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::RecordingDocument;

// A shown, active form whose window object records the messages it gets,
// with a second edit to take the focus away.
class ParamEditorHost : public CWnd {
public:
    // Focus changes need a real active window, so the constructor shows the widget and waits until
    // it is active. A platform that never activates it fails here and not in some later focus
    // check.
    ParamEditorHost()
    {
        widget.resize(400, 200);
        m_hWnd = &widget;
        AttachWidget();
        other.setGeometry(0, 150, 80, 20);
        widget.show();
        QApplication::setActiveWindow(&widget);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    // Detach has to run in the destructor's body: the widget is a member and is gone before the
    // CWnd base is destroyed, which would otherwise still refer to it.
    ~ParamEditorHost() override { Detach(); }

    // Notes the parameter that a change message carries in lParam, then passes every message on,
    // so the window behaves as it would without the recording.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MIDI_PARAM_CHANGED)
            changed.push_back(reinterpret_cast<CMidiParam*>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // The focus goes to the other edit; then the posted work runs.
    void LeaveFocus()
    {
        other.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // A second round gives work that was posted during the first one its turn, such as a focus
        // handed back to the editor.
        QApplication::processEvents();
    }

    // The order of these two members matters. The line edit names the widget as its parent, so the
    // widget must exist first; on destruction the line edit goes first and leaves its parent,
    // which then doesn't try to delete it.
    QWidget widget;
    QLineEdit other{&widget};
    // Senders in order of arrival, not owned. Nothing clears the list, so the tests compare its
    // running size.
    std::vector<CMidiParam*> changed;
};

const CRect CELL(10, 10, 110, 30);

// Gives null for an editor that is no combo box and for an empty pointer alike. The unique_ptr
// keeps the ownership, so the result is good only as long as the editor lives.
CComboBox* AsCombo(const std::unique_ptr<CWnd>& pEditor)
{
    return dynamic_cast<CComboBox*>(pEditor.get());
}

std::vector<std::string> Entries(const CComboBox& combo)
{
    std::vector<std::string> entries;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString strEntry;
        combo.GetLBText(i, strEntry);
        entries.emplace_back(strEntry);
    }
    return entries;
}

TEST(MidiParamText, NumbersParseAsTheCLibraryDoes)
{
    // The last argument is the number base. It decides which characters may be typed, as the two
    // checks of GetValidChars below show: base 16 adds the letters A to F in both cases.
    CMidiNumericParam param(5, nullptr, 5, CString(), 10);
    const struct {
        const char* pszText;
        BOOL bValid;
        BOOL bTaken;
        int nValue;
    } cases[] = {
        {"-12", TRUE, TRUE, -12},
        {" 7", TRUE, TRUE, 7},
        {"0", TRUE, TRUE, 0},
        {"12x", TRUE, TRUE, 12},
        {"12ab", TRUE, TRUE, 12},
        {"+3", TRUE, TRUE, 3},
        // The empty text is a valid 0.
        {"", TRUE, TRUE, 0},
        // A 0 that stops at white space is taken, not one that stops at
        // anything else.
        {"0 ", FALSE, TRUE, 0},
        {"x", FALSE, FALSE, 0},
        {"0x", FALSE, FALSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        // 99 is none of the expected results, so a refused text shows as a 99 left in place.
        // IsValidText and SetFromText are checked apart because they differ for "0 ", which is not
        // valid and is still taken.
        param.SetValue(99);
        EXPECT_EQ(param.IsValidText(c.pszText), c.bValid);
        EXPECT_EQ(param.SetFromText(c.pszText), c.bTaken);
        EXPECT_EQ(param.GetValue(), c.bTaken ? c.nValue : 99);
    }
    EXPECT_EQ(param.GetValidChars(), "+-0123456789");
    EXPECT_EQ(CMidiNumericParam(0, nullptr, 5, CString(), 16).GetValidChars(), "+-0123456789aAbBcCdDeEfF");
}

// Format 1 shows the plain value and format 0 a percentage of the upper bound. Reading a
// percentage cuts the fraction off, while showing one rounds: "50" gives 50 * 127 / 100 = 63.5,
// stored as 63, and 63 is 49.6 percent, shown as "50 %".
TEST(MidiParamText, BoundedValuesAreClampedAndMayShowAsPercentages)
{
    page_test::SettingsScope settings;
    CMidiNumericBoundParam velocity(64, 0, 127, nullptr, 5, CString(), 10, PROPERTY_MIDI_VELOCITY_FORMAT);
    settings.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, 1);
    EXPECT_EQ(velocity.GetText(), "64");
    const struct {
        int nFormat;
        const char* pszText;
        BOOL bTaken;
        int nValue;
        const char* pszShown;
    } cases[] = {
        {1, "200", TRUE, 127, "127"},
        {1, "-5", TRUE, 0, "0"},
        {1, "100", TRUE, 100, "100"},
        {1, "x", FALSE, 64, "64"},
        {0, "100", TRUE, 127, "100 %"},
        {0, "50", TRUE, 63, "50 %"},
        {0, "150", TRUE, 127, "100 %"},
        // Percentages take the parse without its check.
        {0, "x", TRUE, 0, "0 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFormat) + " " + c.pszText);
        settings.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, c.nFormat);
        // Starting from 64 each time makes the refused "x" of format 1 visible, as it leaves 64,
        // while the same text in format 0 gives 0.
        velocity.SetValue(64);
        EXPECT_EQ(velocity.SetFromText(c.pszText), c.bTaken);
        EXPECT_EQ(velocity.GetValue(), c.nValue);
        EXPECT_EQ(velocity.GetText(), c.pszShown);
    }
    settings.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, 0);
    velocity.SetValue(64);
    // 64 is 50.4 percent and shows the same text as 63 does, so a percentage that is shown and
    // read back may change the stored value by one.
    EXPECT_EQ(velocity.GetText(), "50 %");
    velocity.SetValue(300);
    // SetValue clamps as well, not only the way in through text.
    EXPECT_EQ(velocity.GetValue(), 127);
}

TEST(MidiParamText, BytesAreUpperCaseHexadecimalTokens)
{
    CMidiHexDataParam param({0x12}, nullptr, 5, CString());
    const struct {
        const char* pszText;
        BOOL bTaken;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"00 7F 41", TRUE, {0x00, 0x7F, 0x41}},
        {"7", TRUE, {0x07}},
        {"F0 7E", TRUE, {0xF0, 0x7E}},
        {"  1  2 ", TRUE, {0x01, 0x02}},
        {"", TRUE, {}},
        {"f0", FALSE, {0x12}},
        // A token of three digits makes no byte.
        {"ABC", FALSE, {0x12}},
        {"12-3", FALSE, {0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        // Each case starts from the single byte 0x12, so a refused text must leave exactly that
        // byte, while the empty text must clear the list.
        ASSERT_TRUE(param.SetFromText("12"));
        EXPECT_EQ(param.IsValidText(c.pszText), c.bTaken);
        EXPECT_EQ(param.SetFromText(c.pszText), c.bTaken);
        EXPECT_EQ(param.GetBytes(), c.bytes);
    }
    ASSERT_TRUE(param.SetFromText("00 7F 41"));
    // A space follows each byte, the last one included. The text still reads back, since extra
    // spaces between and around tokens are skipped.
    EXPECT_EQ(param.GetText(), "00 7F 41 ");
    EXPECT_TRUE(param.TakesChar('F'));
    EXPECT_TRUE(param.TakesChar(' '));
    // Lower case is kept out both while typing and when a whole text is set, as the refused "f0"
    // above shows.
    EXPECT_FALSE(param.TakesChar('f'));
    // Control characters always go through.
    EXPECT_TRUE(param.TakesChar('\b'));
}

TEST(MidiParamText, TimesTakeColonsUnlessShownAsTicks)
{
    page_test::SettingsScope settings;
    // Made before the setting is changed: the valid characters must follow the setting at the time
    // of the call and not at construction.
    CMidiTimeParam time(nullptr, 2, CString());
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 0);
    EXPECT_EQ(time.GetValidChars(), "0123456789:");
    EXPECT_FALSE(time.TakesChar('x'));
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    EXPECT_EQ(time.GetValidChars(), "0123456789");
    EXPECT_FALSE(time.TakesChar(':'));
    CMidiStringParam text("abc", nullptr, 5, CString(), -1);
    EXPECT_TRUE(text.TakesChar('~'));
}

class MidiParamEditorTest : public ::testing::Test {
protected:
    ParamEditorHost host;
};

TEST_F(MidiParamEditorTest, ListsHoldTheirEntriesAndSelectTheValue)
{
    page_test::SettingsScope settings;
    // The channel colours are settings in a row from 1284 on, so this one belongs to channel 2 and
    // comes back as the item data of entry 2 below.
    settings.SetDword(1284 + 2, 0x0000FF);
    CMidiPitchParam pitch(60, nullptr, 4, CString());
    CMidiKeySignatureParam key(nullptr, 5, CString());
    key.SetValue(-3);
    CMidiMetrumDenominator denominator(nullptr, 6, CString());
    CMidiMetrumNumerator numerator(nullptr, 5, CString());
    numerator.SetValue(6);
    CMidiTonalityParam mode(nullptr, 6, CString());
    mode.SetValue(1);
    CMidiInstrumentParam program(40, nullptr, 5, CString());
    CMidiChannelParam channel(2, nullptr, 1, CString());
    // How an entry's index follows from the value differs by list. Pitches run from the highest
    // down, so key 60 is entry 127 - 60 = 67; key signatures start at -7, so -3 is entry 4;
    // denominators are powers of two, so 4 is entry 2; numerators start at 1, so 6 is entry 5.
    // Programs and channels use the value itself.
    const struct {
        CMidiParam* pParam;
        int nCount;
        int nSelected;
        const char* pszFirst;
        const char* pszSelected;
        const char* pszLast;
    } cases[] = {
        {&pitch, 128, 67, "G-10", "C-5", "C-0"},
        {&key, 15, 4, "7 b", "3 b", "7 #"},
        {&denominator, 7, 2, "1", "4", "64"},
        {&numerator, 32, 5, "1", "6", "32"},
        {&mode, 2, 1, "major", "minor", "minor"},
        {&program, 128, 40, "Grand Piano", "Violin", "Gun Shot"},
        {&channel, 16, 2, "  1", "  3", " 16"},
    };
    UINT nID = 20800;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszSelected);
        // The editor belongs to the loop body, so each one is destroyed before the next is created
        // in the same place.
        std::unique_ptr<CWnd> pEditor = c.pParam->CreateEditor(CELL, &host, ++nID);
        CComboBox* pCombo = AsCombo(pEditor);
        ASSERT_NE(pCombo, nullptr);
        EXPECT_EQ(pCombo->GetDlgCtrlID(), static_cast<int>(nID));
        const std::vector<std::string> entries = Entries(*pCombo);
        ASSERT_EQ(static_cast<int>(entries.size()), c.nCount);
        EXPECT_EQ(entries.front(), c.pszFirst);
        EXPECT_EQ(entries.back(), c.pszLast);
        EXPECT_EQ(pCombo->GetCurSel(), c.nSelected);
        EXPECT_EQ(entries[static_cast<size_t>(c.nSelected)], c.pszSelected);
    }
    // The channel's entries carry the channels' colours.
    std::unique_ptr<CWnd> pChannels = channel.CreateEditor(CELL, &host, 20801);
    ASSERT_NE(dynamic_cast<CMidiColorParamCombo*>(pChannels.get()), nullptr);
    EXPECT_EQ(AsCombo(pChannels)->GetItemData(2), 0x0000FFu);

    // A denominator that is no power of two selects nothing.
    denominator.SetValue(3);
    // CreateEditor reads the value when it is called, so the 3 set just before is what the new
    // list tries to select. An empty selection, not a nearby entry, is the result.
    std::unique_ptr<CWnd> pNone = denominator.CreateEditor(CELL, &host, 20806);
    EXPECT_EQ(AsCombo(pNone)->GetCurSel(), CB_ERR);
}

// The reverse of the mapping that picks the selected entry: ReadEditor turns the index back into a
// value, for example entry 4 of the key signatures into 4 - 7 = -3 and entry 3 of the denominators
// into 2 to the power of 3 = 8.
TEST_F(MidiParamEditorTest, AListEntryGivesTheValueItStandsFor)
{
    CMidiPitchParam pitch(60, nullptr, 4, CString());
    CMidiKeySignatureParam key(nullptr, 5, CString());
    CMidiMetrumDenominator denominator(nullptr, 6, CString());
    CMidiChannelParam channel(2, nullptr, 1, CString());
    CMidiNumericParam plain(0, nullptr, 5, CString(), 10);
    const struct {
        CMidiNumericParam* pParam;
        int nEntry;
        int nValue;
    } cases[] = {
        {&pitch, 0, 127},
        {&pitch, 127, 0},
        {&key, 14, 7},
        {&key, 4, -3},
        {&denominator, 3, 8},
        {&channel, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nEntry));
        std::unique_ptr<CWnd> pEditor = c.pParam->CreateEditor(CELL, &host, 20804);
        ASSERT_NE(AsCombo(pEditor), nullptr);
        AsCombo(pEditor)->SetCurSel(c.nEntry);
        ASSERT_TRUE(c.pParam->ReadEditor(pEditor.get()));
        EXPECT_EQ(c.pParam->GetValue(), c.nValue);
        // No entry selected gives no value.
        AsCombo(pEditor)->SetCurSel(-1);
        // A failed read must report FALSE and leave the parameter's value from the read before it
        // untouched.
        EXPECT_FALSE(c.pParam->ReadEditor(pEditor.get()));
        EXPECT_EQ(c.pParam->GetValue(), c.nValue);
    }
    // Lists of names read only a list; a plain number reads an edit.
    std::unique_ptr<CWnd> pEdit = plain.CreateEditor(CELL, &host, 20805);
    ASSERT_NE(dynamic_cast<CMidiParamEdit*>(pEdit.get()), nullptr);
    pEdit->SetWindowText("42");
    // The text "42" would be a fine number, so these refusals come from the kind of window and not
    // from its content.
    EXPECT_FALSE(pitch.ReadEditor(pEdit.get()));
    EXPECT_FALSE(key.ReadEditor(pEdit.get()));
    ASSERT_TRUE(plain.ReadEditor(pEdit.get()));
    EXPECT_EQ(plain.GetValue(), 42);
}

TEST_F(MidiParamEditorTest, TheSelectionFieldFollowsTheFontHeight)
{
    // The cases sit on both sides of each step: fonts up to 16 give 15, from 17 to 19 give 17, and
    // from 20 on give 20.
    const struct {
        int nFont;
        int nField;
    } cases[] = {{12, 15}, {16, 15}, {17, 17}, {19, 17}, {20, 20}, {32, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(CMidiColorParamCombo::FieldHeightForFont(c.nFont), c.nField) << c.nFont;
    CMidiChannelParam channel(0, nullptr, 1, CString());
    // The cell is 40 high on purpose. The created field must take its height from the font
    // instead, which is why the expected value is worked out from the host's own font.
    std::unique_ptr<CWnd> pEditor = channel.CreateEditor(CRect(0, 0, 60, 40), &host, 20801);
    ASSERT_NE(pEditor, nullptr);
    const int nFont = QFontMetrics(host.widget.font()).height();
    EXPECT_EQ(pEditor->m_hWnd->height(), CMidiColorParamCombo::FieldHeightForFont(nFont));
}

// A MIDI-only part of four 4/4 bars at division 120 and a note on
// channel 3 in the second track.
class MidiParamEventTest : public MidiParamEditorTest {
protected:
    // The note starts at tick 0 of the first bar with key 60, from which the texts and list
    // entries in the tests follow. The measure takes the note over, and pNote only points to it.
    void SetUp() override
    {
        CMidiTrack* pTrack = midi_test::AddPartWithTrack(doc, 4);
        CMidiInstrument* pInstrument =
            doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        pInstrument->SetChannel(3);
        pInstrument->SetChannelFixed(TRUE);
        pNote = static_cast<CMidiNote*>(pTrack->GetMeasureByIndex(0)->AddEvent(
            std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120)));
        pNote->SetInstrument(pInstrument);
    }

    std::string Dump() const { return midi_test::DumpModel(doc.midi); }

    RecordingDocument doc;
    CMidiNote* pNote = nullptr;
};

TEST_F(MidiParamEventTest, ATimeEditRefusesLettersAndKeepsTheFocusOnABadValue)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 0);
    std::unique_ptr<CMidiParam> pTime = pNote->CreateParam(2);
    std::unique_ptr<CWnd> pEditor = pTime->CreateEditor(CELL, &host, 20802);
    auto* pEdit = qobject_cast<QLineEdit*>(pEditor->m_hWnd);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), "1:1:0000");

    pEdit->setFocus(Qt::OtherFocusReason);
    pEdit->selectAll();
    // The letters never reach the field, which leaves "0:1:0". That consists of allowed characters
    // but is no position, because bars count from 1, so leaving the edit must fail on the value
    // and not on a character.
    QTest::keyClicks(pEdit, "x0:1:y0");
    EXPECT_EQ(pEdit->text(), "0:1:0");
    const std::string strBefore = Dump();
    host.LeaveFocus();
    EXPECT_EQ(QApplication::focusWidget(), pEdit);
    EXPECT_FALSE(pTime->IsModified());

    pEdit->selectAll();
    QTest::keyClicks(pEdit, "2:3:10");
    host.LeaveFocus();
    EXPECT_EQ(QApplication::focusWidget(), &host.other);
    // Bar 2, beat 3, tick 10 is (2 - 1) * 480 + (3 - 1) * 120 + 10 = 730. The parameter holds this
    // as soon as the focus leaves, while the note keeps its old time until Apply.
    EXPECT_EQ(static_cast<CMidiTimeParam*>(pTime.get())->GetValue(), 730);
    // The edit hands nothing to the list box; the value is applied when
    // the row ends.
    EXPECT_TRUE(host.changed.empty());
    EXPECT_EQ(Dump(), strBefore);
    ASSERT_TRUE(pTime->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetAbsoluteTime(), 730);
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);
}

TEST_F(MidiParamEventTest, AListHandsEveryChoiceToItsParentAndEscapeBringsTheValueBack)
{
    std::unique_ptr<CMidiParam> pPitch = pNote->CreateParam(4);
    std::unique_ptr<CWnd> pEditor = pPitch->CreateEditor(CELL, &host, 20804);
    auto* pCombo = qobject_cast<QComboBox*>(pEditor->m_hWnd);
    ASSERT_NE(pCombo, nullptr);
    pCombo->setFocus(Qt::OtherFocusReason);
    // Key 60 is entry 127 - 60 = 67. Key_Up goes one entry up the list to 66, which is the higher
    // key 61.
    ASSERT_EQ(pCombo->currentIndex(), 67);

    // A choice: the parameter takes it at once and the parent hears of it
    // when the posted message arrives.
    QTest::keyClick(pCombo, Qt::Key_Up);
    EXPECT_EQ(static_cast<CMidiPitchParam*>(pPitch.get())->GetValue(), 61);
    EXPECT_TRUE(host.changed.empty());
    QApplication::processEvents();
    EXPECT_EQ(host.changed, std::vector<CMidiParam*>{pPitch.get()});

    // Escape: back to the event's key, in the list too; nothing posted.
    QTest::keyClick(pCombo, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<CMidiPitchParam*>(pPitch.get())->GetValue(), 60);
    EXPECT_EQ(pCombo->currentIndex(), 67);
    EXPECT_FALSE(pPitch->IsModified());
    // Still the one message of the first choice: escape restores the value without telling the
    // parent.
    EXPECT_EQ(host.changed.size(), 1u);

    // Enter takes the entry shown; Apply records the key in one step.
    pCombo->setCurrentIndex(63);
    QTest::keyClick(pCombo, Qt::Key_Return);
    QApplication::processEvents();
    // Selecting entry 63 from code and pressing Enter add up to one message, not two. The entry
    // stands for key 127 - 63 = 64.
    EXPECT_EQ(host.changed.size(), 2u);
    const std::string strBefore = Dump();
    // The undo count is taken before Apply so that the change can be shown to add a single step,
    // which ExpectUndoRedo then takes back and repeats.
    const UINT nSteps = doc.history.GetUndoCount();
    ASSERT_TRUE(pPitch->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetKey(), 64);
    EXPECT_EQ(doc.history.GetUndoCount(), nSteps + 1);
    EXPECT_FALSE(pPitch->IsModified());
    midi_test::ExpectUndoRedo(doc, strBefore, midi_test::DumpModel);

    // Unchanged, Apply answers false and records nothing.
    const std::string strApplied = Dump();
    EXPECT_FALSE(pPitch->Apply(&doc.manager));
    EXPECT_EQ(doc.history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(Dump(), strApplied);
}

TEST_F(MidiParamEventTest, AListWithoutAValueKeepsTheFocus)
{
    CMidiMetrumDenominator denominator(nullptr, 6, CString());
    denominator.SetValue(3);
    std::unique_ptr<CWnd> pEditor = denominator.CreateEditor(CELL, &host, 20806);
    pEditor->m_hWnd->setFocus(Qt::OtherFocusReason);
    // 3 is no power of two, so nothing is selected and the list has no value to give. The focus
    // comes back and no message is sent.
    host.LeaveFocus();
    EXPECT_EQ(QApplication::focusWidget(), pEditor->m_hWnd);
    EXPECT_TRUE(host.changed.empty());

    // Entry 3 is 2 to the power of 3 = 8. With a value to read, leaving the list takes it over and
    // posts one message, without Enter being pressed.
    static_cast<QComboBox*>(pEditor->m_hWnd)->setCurrentIndex(3);
    host.LeaveFocus();
    EXPECT_EQ(QApplication::focusWidget(), &host.other);
    EXPECT_EQ(denominator.GetValue(), 8);
    EXPECT_EQ(host.changed, std::vector<CMidiParam*>{&denominator});
}

// A track that follows a staff counts voices.
TEST(MidiParamVoices, AStaffTrackListsFourVoicesInTheVoiceColours)
{
    page_test::SettingsScope settings;
    settings.SetDword(1554 + 1, 0x0000CC);
    RecordingDocument doc;
    CScore score;
    score.SetDocument(&doc);
    CSystemManager& staves = scoretest::AddGridPart(score, 1, 1);
    CMidiTrack* pTrack = midi_test::AddPartWithTrack(doc, 1);
    // Following a staff is what turns channels into voices. The parameter learns of it through the
    // event it is given, whose track is this one.
    pTrack->SyncWith(staves.GetStaff(0));
    CMidiTrackEvent* pEvent = pTrack->GetMeasureByIndex(0)->AddEvent(
        std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100));
    CMidiChannelParam voice(1, pEvent, 1, CString());
    EXPECT_TRUE(voice.IsVoice());
    voice.SetValue(9);
    // Voices run from 0 to 3, so 9 is clamped to the last one.
    EXPECT_EQ(voice.GetValue(), 3);
    voice.SetValue(1);
    ParamEditorHost host;
    std::unique_ptr<CWnd> pEditor = voice.CreateEditor(CELL, &host, 20801);
    CComboBox* pCombo = AsCombo(pEditor);
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(Entries(*pCombo), (std::vector<std::string>{"  1", "  2", "  3", "  4"}));
    EXPECT_EQ(pCombo->GetCurSel(), 1);
    EXPECT_EQ(pCombo->GetItemData(1), 0x0000CCu);
    // The score is declared after the document and so is destroyed first. Without this call the
    // document's track would still follow a staff that no longer exists.
    pTrack->SyncWith(nullptr);
}

} // namespace
} // namespace tv
