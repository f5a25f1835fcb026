/*
 * Checks how the dialog that prepares a MIDI-to-score conversion ties its two grid lists, the
 * "None" box and the rounding choices together, and what it hands on after OK. Each run builds a
 * CMidi with a format and usually a division, opens the dialog over it and lets a step change the
 * form and end the run. ReadMidi2Score takes a snapshot of the coupled controls, so the tests
 * compare states rather than single signals. After the run the dialog object is asked for options
 * and ticks; the tick table needs no open form.
 */
#include "PlaybackDialogTestSupport.h"
#include "MIDI/Editor/Midi2ScoreDialog.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiToScore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using playbackdialogtest::FormItem;

// What the form shows of the grids and the choices around them.
struct Midi2ScoreShown {
    // -1 is no list position these tests expect, so a field that was not read cannot pass for a
    // real choice.
    int nStart = -1;
    int nEnd = -1;
    bool bNone = false;
    bool bTuplets = false;
    bool bGridsEnabled = false;
};

Midi2ScoreShown ReadMidi2Score(TVQtDialog* pDialog)
{
    Midi2ScoreShown shown;
    shown.nStart = FormItem<QComboBox>(pDialog, "comboBox1")->currentIndex();
    shown.nEnd = FormItem<QComboBox>(pDialog, "comboBox2")->currentIndex();
    shown.bNone = FormItem<QCheckBox>(pDialog, "checkBox1")->isChecked();
    shown.bTuplets = FormItem<QCheckBox>(pDialog, "checkBox2")->isChecked();
    // True needs both lists enabled, so one disabled list is enough to make it false.
    shown.bGridsEnabled = FormItem<QComboBox>(pDialog, "comboBox1")->isEnabled()
                          && FormItem<QComboBox>(pDialog, "comboBox2")->isEnabled();
    return shown;
}

// Runs the dialog; the step reads and changes the form and ends the run.
int RunMidi2Score(CMidi2ScoreDialog& dialog, const std::function<void(CMidi2ScoreDialog*, TVQtDialog*)>& step)
{
    return playbackdialogtest::RunPlaybackDialog(dialog, "CMidi2ScoreDialog",
                                                 [&](TVQtDialog* pDialog) { step(&dialog, pDialog); });
}

// The division is the number of ticks in a quarter note. The default of 120 gives whole ticks for
// the listed grids from 1/1 to the 1/32 triplet.
void PrepareMidi2ScoreModel(CMidi& midi, int nFormat, int nDivision = 120)
{
    midi.SetDivisionValue(nDivision);
    midi.SetSmfFormat(nFormat);
}

TEST(Midi2ScoreDialog, OpensOnSixteenthGridsNoteOffAndJustifyWithTheChannelSplitOnlyForFormat0)
{
    for (const int nFormat : {0, 1}) {
        SCOPED_TRACE(nFormat);
        CMidi midi;
        midi.SetSmfFormat(nFormat);
        CMidi2ScoreDialog dialog(&midi, nullptr);
        // The step runs while the form is open and must close it, here with OnCancel.
        RunMidi2Score(dialog, [&](CMidi2ScoreDialog* pDlg, TVQtDialog* pDialog) {
            const Midi2ScoreShown shown = ReadMidi2Score(pDialog);
            EXPECT_EQ(shown.nStart, CMidi2ScoreDialog::GRID_16TH);
            EXPECT_EQ(shown.nEnd, CMidi2ScoreDialog::GRID_16TH);
            EXPECT_FALSE(shown.bNone);
            EXPECT_TRUE(shown.bGridsEnabled);
            EXPECT_TRUE(FormItem<QAbstractButton>(pDialog, "radioButton4")->isChecked());
            EXPECT_EQ(FormItem<QLabel>(pDialog, "label1")->text(), "NoteOff");
            // While NoteOff is chosen the rounding buttons are disabled, yet radioButton8 stays
            // checked, so there is a defined choice once they are opened.
            EXPECT_TRUE(FormItem<QAbstractButton>(pDialog, "radioButton8")->isChecked());
            EXPECT_FALSE(FormItem<QAbstractButton>(pDialog, "radioButton6")->isEnabled());
            EXPECT_FALSE(FormItem<QAbstractButton>(pDialog, "radioButton8")->isEnabled());
            EXPECT_EQ(FormItem<QComboBox>(pDialog, "comboBox5")->currentText(), "1");
            EXPECT_EQ(FormItem<QComboBox>(pDialog, "comboBox3")->currentText(), "3");
            EXPECT_EQ(FormItem<QComboBox>(pDialog, "comboBox4")->currentText(), "Auto");
            auto* pByChannel = FormItem<QCheckBox>(pDialog, "checkBox3");
            // A format 0 file keeps its channels in one track, so splitting by channel starts on
            // and can be changed; for format 1 it is off and locked.
            EXPECT_EQ(pByChannel->isChecked(), nFormat == 0);
            EXPECT_EQ(pByChannel->isEnabled(), nFormat == 0);
            EXPECT_FALSE(FormItem<QCheckBox>(pDialog, "checkBox2")->isVisible());
            pDlg->OnCancel();
        });
    }
}

// Choosing NoteOn / NoteDuration opens the rounding and names the end grid
// a duration; OK reads every choice into the conversion's options.
TEST(Midi2ScoreDialog, OkHandsTheChoicesToTheConversion)
{
    CMidi midi;
    PrepareMidi2ScoreModel(midi, 0);
    CMidi2ScoreDialog dialog(&midi, nullptr);
    const int nResult = RunMidi2Score(dialog, [](CMidi2ScoreDialog* pDlg, TVQtDialog* pDialog) {
        // This choice must come before the click on radioButton6, which is disabled under NoteOff
        // and would ignore the click.
        FormItem<QAbstractButton>(pDialog, "radioButton5")->click();
        EXPECT_EQ(FormItem<QLabel>(pDialog, "label1")->text(), "NoteDuration");
        EXPECT_TRUE(FormItem<QAbstractButton>(pDialog, "radioButton6")->isEnabled());
        FormItem<QAbstractButton>(pDialog, "radioButton6")->click();
        // Position 3 is the quarter grid of 120 ticks. The end list stands at 1/16, further down
        // the list, and is pulled along to 3, which is why both grids come out as 120 below.
        FormItem<QComboBox>(pDialog, "comboBox1")->setCurrentIndex(3);
        FormItem<QComboBox>(pDialog, "comboBox5")->setCurrentIndex(2);
        FormItem<QComboBox>(pDialog, "comboBox3")->setCurrentIndex(0);
        pDlg->OnOK();
    });
    ASSERT_EQ(nResult, IDOK);
    // The form is closed by now, so the options come from what OnOK stored in the dialog object.
    const MidiToScoreOptions options = dialog.GetConversionOptions();
    EXPECT_EQ(options.nOnsetGrid, 120);
    EXPECT_EQ(options.nDurationGrid, 120);
    EXPECT_EQ(options.nTolerance, 40);
    EXPECT_EQ(options.nRoundingMode, 0);
    EXPECT_TRUE(options.bPerMeasure);
    EXPECT_EQ(options.nVoiceLimit, 2);
    // Left untouched in the step: this is the default that goes with format 0.
    EXPECT_TRUE(options.bSplitByChannel);
    EXPECT_EQ(options.nMeasuresPerSystem, 0);
    EXPECT_FALSE(options.bDetectTriplets);
}

// Each case chooses entries in the lists in order; the chain of
// couplings ends with the grids shown.
TEST(Midi2ScoreDialog, EachGridChoicePullsTheOtherGridAndTheChainEnds)
{
    enum List { start, end };
    struct Case {
        const char* pszName;
        std::vector<std::pair<List, int>> choices;
        Midi2ScoreShown expected;
    };
    // Each case starts with both lists at 1/16, position 6. A start of 3 pulls the end up to 3,
    // and an end of 9 pulls the start down to 9. With the end at 1/1, a start of 1/8 triplet moves
    // both: the start settles on plain 1/8 at position 4 and the end on 1/2 at position 2. An end
    // of 0 leaves the start alone, while a start of 0 switches to "None" and disables both lists.
    const Case cases[] = {
        {"start 1/4 over end 1/16", {{start, 3}}, {3, 3, false, false, true}},
        {"start 1/8 triplet over end 1/16", {{start, 5}}, {5, 5, false, true, true}},
        {"start 1/8 triplet over end 1/1", {{end, 1}, {start, 5}}, {4, 2, false, false, true}},
        {"end 1/32 triplet under start 1/16", {{end, 9}}, {9, 9, false, true, true}},
        {"end 1/128 under start 1/16", {{end, 0}}, {6, 0, false, false, true}},
        {"end 1/16 triplet under start 1/8", {{start, 4}, {end, 7}}, {7, 7, false, true, true}},
        {"start 1/128 is None", {{start, 0}}, {0, 0, true, false, false}},
    };
    CMidi midi;
    PrepareMidi2ScoreModel(midi, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new dialog for each case keeps the choices of one from becoming the starting point of
        // the next.
        CMidi2ScoreDialog dialog(&midi, nullptr);
        RunMidi2Score(dialog, [&](CMidi2ScoreDialog* pDlg, TVQtDialog* pDialog) {
            // Each change runs its couplings before setCurrentIndex returns, so the order of the
            // pairs is part of the case.
            for (const auto& [list, nIndex] : c.choices)
                FormItem<QComboBox>(pDialog, list == start ? "comboBox1" : "comboBox2")->setCurrentIndex(nIndex);
            const Midi2ScoreShown shown = ReadMidi2Score(pDialog);
            EXPECT_EQ(shown.nStart, c.expected.nStart);
            EXPECT_EQ(shown.nEnd, c.expected.nEnd);
            EXPECT_EQ(shown.bNone, c.expected.bNone);
            EXPECT_EQ(shown.bTuplets, c.expected.bTuplets);
            EXPECT_EQ(shown.bGridsEnabled, c.expected.bGridsEnabled);
            // The rule holds for list positions, not for tick lengths: 1/128 is the finest grid
            // but stands first, so an end of 0 fits under every start.
            EXPECT_GE(shown.nStart, shown.nEnd);
            pDlg->OnCancel();
        });
    }
}

// "None" puts both grids on 1/128 and still quantises with it; taking it
// back gives both lists 1/16 again.
TEST(Midi2ScoreDialog, NoneQuantisesOnTheFinestGridAndUncheckingItRestoresSixteenths)
{
    CMidi midi;
    PrepareMidi2ScoreModel(midi, 1);
    CMidi2ScoreDialog dialog(&midi, nullptr);
    Midi2ScoreShown afterUncheck;
    const int nResult = RunMidi2Score(dialog, [&](CMidi2ScoreDialog* pDlg, TVQtDialog* pDialog) {
        auto* pNone = FormItem<QCheckBox>(pDialog, "checkBox1");
        // On, off and on again: the snapshot is taken while the box is off, and the last click
        // leaves it on for OnOK.
        pNone->click();
        pNone->click();
        afterUncheck = ReadMidi2Score(pDialog);
        pNone->click();
        pDlg->OnOK();
    });
    EXPECT_EQ(afterUncheck.nStart, CMidi2ScoreDialog::GRID_16TH);
    EXPECT_EQ(afterUncheck.nEnd, CMidi2ScoreDialog::GRID_16TH);
    EXPECT_TRUE(afterUncheck.bGridsEnabled);
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dialog.m_bNoQuantization, 1);
    // The finest grid is a 32nd part of a quarter: 120 / 32 = 3.75, cut to 3 ticks.
    EXPECT_EQ(dialog.GetStartGridTicks(), 3);
    EXPECT_EQ(dialog.GetEndGridTicks(), 3);
}

TEST(Midi2ScoreDialog, GridTicksFollowTheTableAndAreNeverZero)
{
    CMidi midi;
    PrepareMidi2ScoreModel(midi, 1);
    // The dialog is never opened here; GetGridTicks works from the model's division alone.
    const CMidi2ScoreDialog dialog(&midi, nullptr);
    // From position 1 on the plain grids halve from 4 * 120 = 480, with a triplet entry after 1/8,
    // 1/16 and 1/32 at two thirds of the plain value: 60 gives 40, 30 gives 20 and 15 gives 10. A
    // new grid needs its entry here, as the loop indexes this list up to GRID_COUNT.
    const std::vector<int> expected = {3, 480, 240, 120, 60, 40, 30, 20, 15, 10};
    for (int nIndex = 0; nIndex < CMidi2ScoreDialog::GRID_COUNT; ++nIndex)
        EXPECT_EQ(dialog.GetGridTicks(nIndex), expected[static_cast<size_t>(nIndex)]) << nIndex;
    // Any other entry counts as 1/128.
    EXPECT_EQ(dialog.GetGridTicks(-1), 3);
    // 10 is the first position past the list, the counterpart of -1 before it.
    EXPECT_EQ(dialog.GetGridTicks(10), 3);
    // At 24 ticks a quarter a 1/128 has no whole tick: it is answered as 1.
    CMidi coarse;
    PrepareMidi2ScoreModel(coarse, 1, 24);
    const CMidi2ScoreDialog coarseDialog(&coarse, nullptr);
    // 24 / 32 is 0.75, which would be cut to 0, so the lower limit of one tick applies. The
    // quarter below is simply the division.
    EXPECT_EQ(coarseDialog.GetGridTicks(0), 1);
    EXPECT_EQ(coarseDialog.GetGridTicks(3), 24);
}

} // namespace
} // namespace tv
