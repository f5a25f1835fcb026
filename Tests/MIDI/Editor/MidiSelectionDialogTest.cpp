// "Select": the time range typed, stepped and settled, the tracks and voices
// chosen, and the marks OK leaves on the model.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../ConversionDocument.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiSelectionDialog.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/MidiPortTable.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tv {
namespace {

using midieditortest::AttachedMidiView;
using midieditortest::TwoPartDocument;

// Two parts of four 4/4 bars at division 120: bar n starts at 480 (n - 1),
// the model ends at 1920, times show as measure:beat:tick.
class MidiSelectionDialogTest : public testing::Test {
protected:
    // Runs the dialog with the view as parent (or none); the step works on
    // the shown form and ends it.
    int Run(CMidiView* pView, const std::function<void(CMidiSelectionDialog&, TVQtDialog*)>& step)
    {
        // The dialog lives in this call's frame, so what it holds, such as GetFrom() or GetTo(),
        // must be read inside the step. Once Run returns, a test has just the result code and the
        // marks on doc to go by.
        CMidiSelectionDialog dlg(&doc.midi, pView);
        return RunModalDialog(dlg, "CMidiSelectionDialog", [&](TVQtDialog* pForm) { step(dlg, pForm); });
    }

    // findChild matches on both type and object name and gives null if either differs, so the
    // strings the tests pass must equal the names in the form.
    static QLineEdit* Edit(TVQtDialog* pForm, const char* pszName) { return pForm->findChild<QLineEdit*>(pszName); }
    static QListWidget* List(TVQtDialog* pForm, const char* pszName) { return pForm->findChild<QListWidget*>(pszName); }
    static QCheckBox* Check(TVQtDialog* pForm, const char* pszName) { return pForm->findChild<QCheckBox*>(pszName); }
    // The rows list every track in order: each part's first track, then
    // the track the notes are on.
    static constexpr int FIRST_NOTES_ROW = 1;
    // With two tracks to a part, the notes of part p (from 0) are in row 2p + 1: row 1 for the
    // first part, row 3 for the second.
    static constexpr int SECOND_NOTES_ROW = 3;
    // Typed as the user types, then the edit left.
    static void TypeTime(CMidiSelectionDialog& dlg, QLineEdit* pEdit, const char* pszText, BOOL bFrom)
    {
        // Selecting everything first makes the first key replace the old text. Keys are sent one
        // by one, so the dialog sees each half-typed text as it would from a user.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, pszText);
        // The focus handler is called directly, so settling the range does not depend on the form
        // really holding the keyboard focus.
        bFrom ? dlg.OnFromFocusOut() : dlg.OnToFocusOut();
    }
    // OK goes to the dialog that owns the form, not to a button, and applies whatever range,
    // tracks and voices stand at that moment.
    static void Ok(TVQtDialog* pForm) { pForm->GetOwner()->OnOK(); }

    // Each test gets its own document, but two Run calls within one test share it, marks included.
    TwoPartDocument doc;
};

// Runs with both times left open (-1) and one track row swapped for another. The notes of the
// newly chosen track must end up marked and the mark set beforehand on the other track must be
// gone, which shows that OK replaces marks and does not add to them.
TEST_F(MidiSelectionDialogTest, UntouchedOkMarksTheChosenTracksWholeAndReplacesTheMarks)
{
    // The view is attached to the document but not handed to the dialog, so the update looked for
    // at the end cannot have come through the dialog's parent pointer.
    AttachedMidiView attached(doc);
    // Gives OK an old mark to clear; without it the later check that this track is unmarked would
    // prove nothing.
    doc.Track(1)->MarkAll(TRUE);
    const int nResult = Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        QListWidget* pTracks = List(pForm, "listWidgetTracks");
        // ASSERT returns from the lambda and not from the test, and it compiles here because the
        // lambda returns void.
        ASSERT_EQ(pTracks->count(), 4);
        ASSERT_EQ(pTracks->selectedItems().size(), 1);
        EXPECT_EQ(pTracks->row(pTracks->selectedItems().front()), SECOND_NOTES_ROW);
        EXPECT_TRUE(Edit(pForm, "lineEditTimeFrom")->text().isEmpty());
        // -1 is the value of an open end; it goes with an empty edit, whereas 0 would be a real
        // time, 1:1:0000.
        EXPECT_EQ(dlg.GetFrom(), -1);
        EXPECT_EQ(dlg.GetTo(), -1);
        pTracks->item(SECOND_NOTES_ROW)->setSelected(false);
        {
            // Chosen without a selection change reaching the dialog: the
            // range stays open.
            const QSignalBlocker blocker(pTracks);
            pTracks->item(FIRST_NOTES_ROW)->setSelected(true);
        }
        // Still open, so the OK that follows covers the track's whole length and reaches both of
        // its notes.
        EXPECT_EQ(dlg.GetTo(), -1);
        Ok(pForm);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(doc.tied->IsMarked());
    EXPECT_TRUE(doc.single->IsMarked());
    EXPECT_FALSE(doc.Track(1)->IsMarked());
    // Looks for 10 anywhere among the recorded updates, so other updates before or after it do not
    // matter.
    EXPECT_NE(std::find(attached.view.updates.begin(), attached.view.updates.end(), 10), attached.view.updates.end());
}

// Follows one range through each settling rule. 3:1:0000 is 2 x 480 = 960, and the edit that is
// left last wins: the other end moves to meet it. The last two entries leave 960 to 1440, the
// third bar, and the single note starting at 960 is the one marked.
TEST_F(MidiSelectionDialogTest, ATypedRangeIsSettledOnLeavingAndMarksOnlyItsEvents)
{
    Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        QLineEdit* pFrom = Edit(pForm, "lineEditTimeFrom");
        QLineEdit* pTo = Edit(pForm, "lineEditTimeTo");
        // Later than the open "To:": stored as typed, then "To:" moves up.
        pFrom->selectAll();
        QTest::keyClicks(pFrom, "3:1:0000");
        // The value is stored while typing, before the edit is left; the other end is not touched
        // until then.
        EXPECT_EQ(dlg.GetFrom(), 960);
        EXPECT_EQ(dlg.GetTo(), -1);
        // Leaving settles the pair: an open "To:" counts as lying before 960, so it is moved to
        // 960 and its text is filled in.
        dlg.OnFromFocusOut();
        EXPECT_EQ(dlg.GetTo(), 960);
        EXPECT_EQ(pTo->text(), "3:1:0000");
        // Past the end: clamped to it.
        TypeTime(dlg, pTo, "9:1:0000", FALSE);
        // 9:1:0000 would be 8 x 480 = 3840. It is cut to the model's end, 1920, which displays as
        // the first beat of a fifth bar.
        EXPECT_EQ(dlg.GetTo(), 1920);
        EXPECT_EQ(pTo->text(), "5:1:0000");
        // "From:" is still 960, so the range is not the whole model and the box must stay off.
        EXPECT_TRUE(Check(pForm, "checkBoxFullTime")->isChecked() == false);
        // A non-empty range with no track chosen takes every track.
        EXPECT_EQ(List(pForm, "listWidgetTracks")->selectedItems().size(), 4);
        // "To:" below "From:" pulls "From:" down.
        TypeTime(dlg, pTo, "2:1:0000", FALSE);
        // 480 lies below the stored 960, so "From:" drops to 480 and the typed "To:" stands.
        EXPECT_EQ(dlg.GetFrom(), 480);
        EXPECT_EQ(pFrom->text(), "2:1:0000");
        TypeTime(dlg, pTo, "4:1:0000", FALSE);
        TypeTime(dlg, pFrom, "3:1:0000", TRUE);
        Ok(pForm);
    });
    // The single note runs from 960 to 1020, inside the chosen bar; the tied one must stay
    // unmarked although its track is chosen too.
    EXPECT_TRUE(doc.single->IsMarked());
    EXPECT_FALSE(doc.tied->IsMarked());
}

// A refused key must beep once, bring back the previous text and leave the stored time alone.
TEST_F(MidiSelectionDialogTest, TypingALetterBeepsAndKeepsTheText)
{
    int nBeeps = 0;
    // The hook holds a reference to nBeeps, so it has to be taken out again before this function
    // returns.
    SetMessageBeepHook([&](UINT uType) {
        EXPECT_EQ(uType, 0x10u);
        ++nBeeps;
    });
    Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        QLineEdit* pFrom = Edit(pForm, "lineEditTimeFrom");
        // A valid time goes in first, so there is a text to return to. The count must still be 0
        // afterwards: half-typed forms such as "2:" are accepted without a beep.
        TypeTime(dlg, pFrom, "2:1:0000", TRUE);
        ASSERT_EQ(nBeeps, 0);
        // With everything selected, "x" would wipe out the whole time, so finding the old text
        // again means the full entry was restored and not just one character removed.
        pFrom->selectAll();
        QTest::keyClicks(pFrom, "x");
        EXPECT_EQ(nBeeps, 1);
        EXPECT_EQ(pFrom->text(), "2:1:0000");
        EXPECT_EQ(dlg.GetFrom(), 480);
        dlg.EndDialog(IDCANCEL);
    });
    // Later tests would otherwise call a lambda whose counter no longer exists.
    SetMessageBeepHook({});
}

// The "full" box, the range and the track rows drive each other. Switching the box on gives 0 to
// 1920 and every row; switching it off gives an empty range and no rows; choosing one row while
// the range is empty brings back the full range and checks the box again.
TEST_F(MidiSelectionDialogTest, FullOffEmptiesTheRangeAndATrackChosenRestoresIt)
{
    Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        QCheckBox* pFull = Check(pForm, "checkBoxFullTime");
        QListWidget* pTracks = List(pForm, "listWidgetTracks");
        pFull->setChecked(true);
        EXPECT_EQ(dlg.GetFrom(), 0);
        EXPECT_EQ(dlg.GetTo(), 1920);
        EXPECT_EQ(Edit(pForm, "lineEditTimeTo")->text(), "5:1:0000");
        EXPECT_EQ(pTracks->selectedItems().size(), 4);
        pFull->setChecked(false);
        // An emptied range ends at 0, not at -1: it is empty, not open.
        EXPECT_EQ(dlg.GetTo(), 0);
        EXPECT_TRUE(pTracks->selectedItems().isEmpty());
        EXPECT_FALSE(Check(pForm, "checkBoxTracksAll")->isChecked());
        // One row is enough to restore the range; the other three stay unchosen until the "All"
        // box is set below.
        pTracks->item(2)->setSelected(true);
        EXPECT_EQ(dlg.GetFrom(), 0);
        EXPECT_EQ(dlg.GetTo(), 1920);
        EXPECT_TRUE(pFull->isChecked());
        // The tracks "All" box follows the rows and sets them.
        Check(pForm, "checkBoxTracksAll")->setChecked(true);
        EXPECT_EQ(pTracks->selectedItems().size(), 4);
        dlg.EndDialog(IDCANCEL);
    });
    // Before the cancel the range and rows covered this note, so its being unmarked shows that the
    // choices are applied by OK and not as they are made.
    EXPECT_FALSE(doc.single->IsMarked());
}

// Without a view one arrow step is a quarter, 120 ticks; with a view it is the view's snap step.
// SingleStepSub makes the time later and SingleStepAdd makes it earlier, the reverse of what the
// action names suggest.
TEST_F(MidiSelectionDialogTest, ArrowsStepAQuarterWithoutAViewAndTheSnapGridWithOne)
{
    Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        auto* pBar = pForm->findChild<QScrollBar*>("scrollBarTimeFrom");
        pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);   // line down: never below 0
        EXPECT_EQ(dlg.GetFrom(), 0);
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // Two steps of 120 ticks from 0; 240 is the third beat of the first bar, shown as
        // 1:3:0000.
        EXPECT_EQ(dlg.GetFrom(), 240);
        // "To:" was open: it follows "From:".
        EXPECT_EQ(dlg.GetTo(), 240);
        EXPECT_EQ(Edit(pForm, "lineEditTimeFrom")->text(), "1:3:0000");
        // One step more than needed: 240, 120, 0, and the third is held at 0.
        for (int i = 0; i < 3; ++i)
            pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(dlg.GetFrom(), 0);
        dlg.EndDialog(IDCANCEL);
    });
    AttachedMidiView attached(doc);
    doc.midi.SetSnap(CMidi::snapEighthTriplet);
    const int nStep = SnapTicks(&attached.view);
    // A quarter of 120 ticks holds three eighth triplets, so the step is 120 / 3 = 40. The assert
    // keeps the check below from passing with a step that happens to be 0 or a quarter.
    ASSERT_EQ(nStep, 40);
    Run(&attached.view, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        auto* pBar = pForm->findChild<QScrollBar*>("scrollBarTimeTo");
        // Typing 1:1:0000 puts "To:" at tick 0, so the two steps are counted from a known place:
        // 40, then 80.
        TypeTime(dlg, Edit(pForm, "lineEditTimeTo"), "1:1:0000", FALSE);
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(dlg.GetTo(), 2 * nStep);
        dlg.EndDialog(IDCANCEL);
    });
}

// The voice list and its "All" box: the list is hidden while the box is on, opens with its first
// row chosen, and goes back to "All" once nothing is chosen. Two runs on the same document then
// show that the chosen channels filter which notes get marked.
TEST_F(MidiSelectionDialogTest, ChosenChannelsLimitTheMarksAndNoChoiceFallsBackToAll)
{
    Run(nullptr, [&](CMidiSelectionDialog&, TVQtDialog* pForm) {
        QListWidget* pVoices = List(pForm, "listWidgetVoices");
        QCheckBox* pAll = Check(pForm, "checkBoxVoicesAll");
        ASSERT_EQ(pVoices->count(), 16);
        // Numbers are padded to two characters, so one-digit channels line up with two-digit ones.
        EXPECT_EQ(pVoices->item(0)->text(), " 1");
        EXPECT_EQ(pVoices->item(15)->text(), "16");
        EXPECT_TRUE(pAll->isChecked());
        // isHidden reports whether the widget itself was hidden, so the check does not depend on
        // its parents being on screen.
        EXPECT_TRUE(pVoices->isHidden());
        pAll->setChecked(false);
        EXPECT_FALSE(pVoices->isHidden());
        ASSERT_EQ(pVoices->selectedItems().size(), 1);
        EXPECT_EQ(pVoices->row(pVoices->selectedItems().front()), 0);
        pVoices->clearSelection();
        EXPECT_TRUE(pAll->isChecked());
        EXPECT_TRUE(pVoices->isHidden());
        // Only channel 2 (index 1), the notes' channel, for the range of
        // the second note.
        pAll->setChecked(false);
        // The order matters: channel 2 is chosen before channel 1 is dropped. The other way round
        // the selection would be empty for a moment, and an empty selection switches the box back
        // to "All".
        pVoices->item(1)->setSelected(true);
        pVoices->item(0)->setSelected(false);
        List(pForm, "listWidgetTracks")->item(FIRST_NOTES_ROW)->setSelected(true);
        Ok(pForm);
    });
    EXPECT_TRUE(doc.single->IsMarked());
    // Runs on the marks left by the first run. The notes are on channel 2, so choosing channel 1
    // alone matches none of them and must also clear the mark just made on the single note.
    Run(nullptr, [&](CMidiSelectionDialog&, TVQtDialog* pForm) {
        Check(pForm, "checkBoxVoicesAll")->setChecked(false);   // channel 1 alone
        List(pForm, "listWidgetTracks")->item(FIRST_NOTES_ROW)->setSelected(true);
        Ok(pForm);
    });
    EXPECT_FALSE(doc.single->IsMarked());
    EXPECT_FALSE(doc.tied->IsMarked());
}

// For a model that mirrors a score the list offers four voices in place of sixteen channels. The
// dialog is built here because the fixture's Run is tied to a different document.
TEST(MidiSelectionDialogScoreTest, AModelMirroringAScoreOffersItsFourVoices)
{
    midi_test::ConversionDocument doc;
    doc.AddPart(1, 1);
    doc.Build();
    ASSERT_NE(doc.midi.GetScore(), nullptr);
    CMidiSelectionDialog dlg(&doc.midi, nullptr);
    RunModalDialog(dlg, "CMidiSelectionDialog", [&](TVQtDialog* pForm) {
        QListWidget* pVoices = pForm->findChild<QListWidget*>("listWidgetVoices");
        std::vector<QString> texts;
        // Gathering the labels and comparing them at once checks their number, order and padding
        // together.
        for (int i = 0; i < pVoices->count(); ++i)
            texts.push_back(pVoices->item(i)->text());
        EXPECT_EQ(texts, (std::vector<QString>{" 1", " 2", " 3", " 4"}));
        dlg.EndDialog(IDCANCEL);
    });
}

// The button both chooses and confirms: the step ends with the click, without an OK, and the
// dialog must still return IDOK. Both notes and the notes track of each part have to be marked.
TEST_F(MidiSelectionDialogTest, TheAllButtonMarksEveryTrackOverItsWholeLength)
{
    const int nResult = Run(nullptr, [&](CMidiSelectionDialog&, TVQtDialog* pForm) {
        pForm->findChild<QPushButton*>("btnAll")->click();
    });
    EXPECT_EQ(nResult, IDOK);
    for (int p = 0; p < 2; ++p)
        EXPECT_TRUE(doc.Track(p)->IsMarked()) << p;
    EXPECT_TRUE(doc.tied->IsMarked());
    EXPECT_TRUE(doc.single->IsMarked());
}

// Compares pixels of the drawn rows with the theme's colours, one row selected and one not.
TEST_F(MidiSelectionDialogTest, VoiceRowsDrawInTheThemesNormalAndSelectedColoursWithTheirSwatch)
{
    CLightTheme theme;
    // The theme in force is kept and put back at the end, because the test's own theme is a local
    // object that is destroyed on return.
    CTheme* pPrevious = GetCurrentTheme();
    SetCurrentTheme(&theme);
    Run(nullptr, [&](CMidiSelectionDialog& dlg, TVQtDialog* pForm) {
        // Unchecking shows the list and selects row 0, which gives one selected and one normal row
        // to sample.
        Check(pForm, "checkBoxVoicesAll")->setChecked(false);
        QListWidget* pVoices = List(pForm, "listWidgetVoices");
        const QImage image = pVoices->viewport()->grab().toImage();
        const QRect selected = pVoices->visualItemRect(pVoices->item(0));
        const QRect normal = pVoices->visualItemRect(pVoices->item(1));
        // Sampled near the right edge, clear of the swatch and number at the left, so the pixel is
        // plain background.
        const int x = selected.right() - 4;
        EXPECT_EQ(image.pixelColor(x, selected.center().y()), ColorFromColorRef(GetThemeColor(THEME_HIGHLIGHT)));
        EXPECT_EQ(image.pixelColor(x, normal.center().y()), ColorFromColorRef(GetThemeColor(THEME_BASE)));
        // The swatch: a square inset by two pixels at the row's left.
        const int nSide = normal.height() - 4;
        // Samples the middle of the swatch. For a row 20 pixels high the side is 16, so the probe
        // lies 2 + 8 = 10 pixels in. Row 1 takes channel colour 1, so rows and colours both count
        // from 0.
        EXPECT_EQ(image.pixelColor(normal.left() + 2 + nSide / 2, normal.center().y()),
                  ColorFromColorRef(CMidiPortTable::GetChannelColor(1)));
        dlg.EndDialog(IDCANCEL);
    });
    SetCurrentTheme(pPrevious);
}

} // namespace
} // namespace tv
