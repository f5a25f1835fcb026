/*
 * Drives the start/end value dialog through its real widgets and checks what it shows and what it
 * hands back. The first tests fill a CDynaChunkPropDlg directly with SetUpDynaUse, while the last
 * ones fill a tagValueDialog record and go through CDynaChunkPropDlg::Run. A test sets the members
 * or the record first, then opens the dialog with a callback that inspects and operates the
 * widgets while it is open and ends by clicking OK or Cancel. The outcome is read once the dialog
 * has returned. Many tests are tables of cases, traced by name so that a failure tells which row
 * it came from.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/DynaChunkPropDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tv {
namespace {

using namespace symboltest;

// The uses of the dialog, set up as their openers set them up.
enum DynaUse {
    // Tempo lines and the two velocity lines have a start and an end value. The dynamic mark, slur
    // and tempo mark have a single value, which lives in the end row while the start row is
    // hidden.
    useAccelerando,
    useDescelerando,
    useCrescendoText,
    useDecrescendoHairpin,
    useDynamicMark,
    useSlur,
    useTempoMark,
    // Stands for a tempo line that gets labels but no title, range, factory values or ordering
    // rule, so tests with it see the dialog's own initial settings.
    useUnknownTempoLine,
};

// Changes only the members a use needs and leaves the rest at the dialog's initial values, so it
// expects a freshly constructed dialog. The values on show, the stored values and the name are
// left for the test to set afterwards.
void SetUpDynaUse(CDynaChunkPropDlg& dlg, DynaUse use)
{
    switch (use) {
    case useAccelerando:
    case useDescelerando:
    case useUnknownTempoLine:
        dlg.m_strStartLabel = "Start:";
        dlg.m_strEndLabel = "Ending:";
        dlg.m_strApplyAllText = "Apply this tempo range to all tempo markings of this type? ";
        dlg.m_bShowPercent = true;
        dlg.m_bShowNameRow = true;
        // Only the two known kinds get a range and an ordering rule; useUnknownTempoLine passes
        // both branches untouched. An accelerando starts at its lower limit of 100 and may not end
        // below its start, a descelerando starts at its upper limit of 100 and may not start below
        // its end.
        if (use == useAccelerando) {
            dlg.m_strTitle = "Accelerando Properties";
            dlg.m_nMinimum = 100;
            dlg.m_nMaximum = 400;
            dlg.m_nFactoryStart = 100;
            dlg.m_nFactoryEnd = 150;
            dlg.m_bEndNotBelowStart = true;
        } else if (use == useDescelerando) {
            dlg.m_strTitle = "Descelerando Properties";
            dlg.m_nMinimum = 15;
            dlg.m_nMaximum = 100;
            dlg.m_nFactoryStart = 100;
            dlg.m_nFactoryEnd = 35;
            dlg.m_bStartNotBelowEnd = true;
        }
        break;
    case useCrescendoText:
    case useDecrescendoHairpin: {
        // The two uses mirror each other: the crescendo's factory pair is 70 to 130 and the
        // hairpin's 130 to 70, so exactly one of the two ordering flags is set. Setting both would
        // force the two values to be equal.
        const bool bCrescendo = use == useCrescendoText;
        dlg.m_strTitle = bCrescendo ? "Crescendo Properties" : "Hairpin Properties";
        dlg.m_strStartLabel = "Start:";
        dlg.m_strEndLabel = "Ending:";
        dlg.m_strApplyAllText =
            bCrescendo ? "Apply this velocity range to all crescendos?" : "Apply this velocity range to all Hairpins?";
        dlg.m_nMinimum = 10;
        dlg.m_nMaximum = 200;
        dlg.m_nFactoryStart = bCrescendo ? 70 : 130;
        dlg.m_nFactoryEnd = bCrescendo ? 130 : 70;
        dlg.m_bEndNotBelowStart = bCrescendo;
        dlg.m_bStartNotBelowEnd = !bCrescendo;
        dlg.m_bShowPercent = true;
        // Only the text form has a name to edit; the hairpin hides that row.
        dlg.m_bShowNameRow = bCrescendo;
        break;
    }
    case useDynamicMark:
        dlg.m_strTitle = "Dynamic Marking Properties";
        dlg.m_strEndLabel = "Volume";
        dlg.m_strApplyAllText = "Apply this volume to all dynamic markings of this type?";
        dlg.m_nMinimum = 10;
        dlg.m_nMaximum = 127;
        dlg.m_nFactoryEnd = 80;
        // The single-value uses open with the apply-to-all box already ticked, unlike the
        // start/end uses, which leave this member alone.
        dlg.m_nApplyToAll = 1;
        dlg.m_bHideStartRow = true;
        dlg.m_bShowNameRow = true;
        break;
    case useSlur:
        dlg.m_strTitle = "Slur Properties";
        dlg.m_strEndLabel = "Extend duration:";
        dlg.m_strApplyAllText = "Apply extended duration (legato) to all slurs?";
        dlg.m_nMinimum = 10;
        dlg.m_nMaximum = 50;
        dlg.m_nFactoryEnd = 25;
        dlg.m_nApplyToAll = 1;
        dlg.m_bHideStartRow = true;
        dlg.m_bShowPercent = true;
        // The None box is hidden unless a use asks for it. The slur leaves the caption alone and
        // gets "None", while the tempo mark replaces it with "Back to default".
        dlg.m_bHideNone = false;
        break;
    case useTempoMark:
        dlg.m_strTitle = "Tempo Marking Properties";
        dlg.m_strEndLabel = "Tempo:";
        dlg.m_strApplyAllText = "Apply this tempo setting to all tempo markings of this type? ";
        dlg.m_strNoneText = "Back to default";
        dlg.m_nMinimum = 20;
        dlg.m_nMaximum = 400;
        dlg.m_nFactoryEnd = 150;
        dlg.m_nApplyToAll = 1;
        dlg.m_bHideStartRow = true;
        dlg.m_bHideNone = false;
        dlg.m_bShowNameRow = true;
        break;
    }
}

// isVisible is true only when the widget and all its ancestors are shown, so this gives a
// meaningful answer only from a callback that runs while the dialog is open.
bool DynaShown(TVQtDialog* pDialog, const char* pszName)
{
    return FormWidget<QWidget>(pDialog, pszName)->isVisible();
}

// The positions of the two sliders and the values of the two spin boxes.
struct DynaPositions {
    int nStartSlider;
    int nStartSpin;
    int nEndSlider;
    int nEndSpin;
    // Comparing all four numbers at once also checks that slider and spin box of a row agree,
    // since the tests expect the same number for both.
    bool operator==(const DynaPositions&) const = default;
};

// Lets the test framework print a mismatch readably, slider before spin box and start before end,
// for example 120/120 180/180.
std::ostream& operator<<(std::ostream& os, const DynaPositions& p)
{
    return os << p.nStartSlider << "/" << p.nStartSpin << " " << p.nEndSlider << "/" << p.nEndSpin;
}

// Reads the start controls even when their row is hidden; callers with a single value must ignore
// or overwrite that half.
DynaPositions DynaPositionsShown(TVQtDialog* pDialog)
{
    return {FormWidget<QSlider>(pDialog, "slider1")->value(), FormWidget<TVQtSpinBox>(pDialog, "spinBoxStart")->value(),
            FormWidget<QSlider>(pDialog, "slider2")->value(), FormWidget<TVQtSpinBox>(pDialog, "spinBoxEnd")->value()};
}

// Types the number and leaves the box, as a user does.
void DynaTypeNumber(TVQtDialog* pDialog, const char* pszSpin, const char* pszText)
{
    auto* pSpin = FormWidget<TVQtSpinBox>(pDialog, pszSpin);
    TypeIntoSpinBox(pSpin, pszText);
    // Commits the pending text as the spin box's value without moving the focus, so that a caller
    // can check the other controls right away.
    pSpin->interpretText();
}

// Opens the dialog once per use, compares labels, ranges, values and visible controls with the
// table, and then confirms that an untouched dialog returns the end value and name it was given.
TEST(DynaChunkPropDialog, ShowsEachUseAsItsOpenerSetsItUp)
{
    struct Case {
        const char* pszName;
        DynaUse use;
        int nStart;
        int nEnd;
        int nMinimum;
        int nMaximum;
        bool bStartRow;
        bool bPercent;
        // Doubles as the expected caption when the box is shown.
        const char* pszNone;   // null: no None box
        bool bNameRow;
        bool bApplyToAll;
    };
    // The start is 0 where the start row is hidden, as it is then not compared. The last row has
    // an empty title because its set-up assigns none, and its 0 to 400 is the range the dialog
    // brings along itself.
    const Case cases[] = {
        {"Accelerando Properties", useAccelerando, 120, 180, 100, 400, true, true, nullptr, true, false},
        {"Descelerando Properties", useDescelerando, 100, 35, 15, 100, true, true, nullptr, true, false},
        {"Crescendo Properties", useCrescendoText, 70, 130, 10, 200, true, true, nullptr, true, false},
        {"Hairpin Properties", useDecrescendoHairpin, 130, 70, 10, 200, true, true, nullptr, false, false},
        {"Dynamic Marking Properties", useDynamicMark, 0, 90, 10, 127, false, false, nullptr, true, true},
        {"Slur Properties", useSlur, 0, 30, 10, 50, false, true, "None", false, true},
        {"Tempo Marking Properties", useTempoMark, 0, 120, 20, 400, false, false, "Back to default", true, true},
        // A tempo line of a kind no opener sets up opens inside its range.
        {"", useUnknownTempoLine, 120, 80, 0, 400, true, true, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CDynaChunkPropDlg dlg;
        SetUpDynaUse(dlg, c.use);
        dlg.m_nStartValue = c.nStart;
        dlg.m_nEndValue = c.nEnd;
        dlg.m_strName = "rit.";
        // The callback captures the dialog object by reference, so the texts shown are compared
        // with the very members they were filled from.
        const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle().toStdString(), c.pszName);
            EXPECT_EQ(FormWidget<QLabel>(pDialog, "slider1Name")->text(), dlg.m_strStartLabel.ToQString());
            EXPECT_EQ(FormWidget<QLabel>(pDialog, "slider2Name")->text(), dlg.m_strEndLabel.ToQString());
            // The start row's label widget stays visible in the single-value uses too, although
            // the slider and spin box beside it are hidden.
            EXPECT_TRUE(DynaShown(pDialog, "slider1Name"));
            for (const char* pszName : {"slider1", "slider2"}) {
                auto* pSlider = FormWidget<QSlider>(pDialog, pszName);
                EXPECT_EQ(pSlider->minimum(), c.nMinimum) << pszName;
                EXPECT_EQ(pSlider->maximum(), c.nMaximum) << pszName;
            }
            // Slider and spin box need the same limits, otherwise one could hold a number that the
            // other would clamp.
            for (const char* pszName : {"spinBoxStart", "spinBoxEnd"}) {
                auto* pSpin = FormWidget<TVQtSpinBox>(pDialog, pszName);
                EXPECT_EQ(pSpin->minimum(), c.nMinimum) << pszName;
                EXPECT_EQ(pSpin->maximum(), c.nMaximum) << pszName;
            }
            EXPECT_EQ(DynaPositionsShown(pDialog).nEndSlider, c.nEnd);
            EXPECT_EQ(DynaPositionsShown(pDialog).nEndSpin, c.nEnd);
            // A single-value case gives 0 as its start, which lies below its minimum of 10 or 20,
            // so the hidden controls cannot hold it and are left out.
            if (c.bStartRow) {
                EXPECT_EQ(DynaPositionsShown(pDialog), (DynaPositions{c.nStart, c.nStart, c.nEnd, c.nEnd}));
            }
            EXPECT_EQ(DynaShown(pDialog, "slider1"), c.bStartRow);
            EXPECT_EQ(DynaShown(pDialog, "spinBoxStart"), c.bStartRow);
            // The start row's percent label depends on two conditions: the dynamic mark has
            // neither, the slur has percent but no start row, and both hide it.
            EXPECT_EQ(DynaShown(pDialog, "labelStart"), c.bStartRow && c.bPercent);
            EXPECT_EQ(DynaShown(pDialog, "labelEnd"), c.bPercent);
            EXPECT_EQ(DynaShown(pDialog, "none"), c.pszNone != nullptr);
            if (c.pszNone != nullptr) {
                EXPECT_EQ(FormWidget<QCheckBox>(pDialog, "none")->text().toStdString(), c.pszNone);
            }
            for (const char* pszName : {"edit1", "uncommonLabel", "uncommonLabel2"})
                EXPECT_EQ(DynaShown(pDialog, pszName), c.bNameRow) << pszName;
            auto* pApplyAll = FormWidget<QCheckBox>(pDialog, "check1");
            EXPECT_EQ(pApplyAll->text(), dlg.m_strApplyAllText.ToQString());
            EXPECT_EQ(pApplyAll->isChecked(), c.bApplyToAll);
            for (const char* pszName : {"check1", "applyToLib", "btnResetDefaults", "btnDefault"})
                EXPECT_TRUE(DynaShown(pDialog, pszName)) << pszName;
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nEndValue, c.nEnd);
        EXPECT_EQ(dlg.m_strName, "rit.");
    }
}

// Moves one control per case and expects its partner in the row to match. The other row changes
// only if the move would break the ordering rule, and then it takes the same number.
TEST(DynaChunkPropDialog, TheControlTheUserMovedKeepsItsPlaceAndTheOtherFollows)
{
    enum Control { startSlider, endSlider, startSpin, endSpin };
    struct Case {
        const char* pszName;
        DynaUse use;
        int nStart;
        int nEnd;
        Control control;
        int nTo;
        int nStartAfter;
        int nEndAfter;
    };
    // In the first row the end goes to 110 below a start of 120, so the start drops to 110; in the
    // third, 150 is still below 180 and the end stays. In the 150 typed into the end, a start that
    // followed a half-typed 15 would stay at 15, so 150/150 rules that out. The last row opens at
    // 120/80, which breaks one ordering, and moves to 120/300, which breaks the other; the start
    // stays at 120 in both.
    const Case cases[] = {
        {"accelerando: end dragged below the start", useAccelerando, 120, 180, endSlider, 110, 110, 110},
        {"accelerando: start dragged above the end", useAccelerando, 120, 180, startSlider, 200, 200, 200},
        {"accelerando: start dragged, still in order", useAccelerando, 120, 180, startSlider, 150, 150, 180},
        {"descelerando: start dragged below the end", useDescelerando, 100, 35, startSlider, 30, 30, 30},
        {"descelerando: end dragged above the start", useDescelerando, 60, 35, endSlider, 80, 80, 80},
        {"crescendo: 150 typed into the end with start 170", useCrescendoText, 170, 180, endSpin, 150, 150, 150},
        {"crescendo: 190 typed into the start", useCrescendoText, 170, 180, startSpin, 190, 190, 190},
        {"decrescendo: 140 typed into the end", useDecrescendoHairpin, 130, 70, endSpin, 140, 140, 140},
        {"decrescendo: 50 typed into the start", useDecrescendoHairpin, 130, 70, startSpin, 50, 50, 50},
        {"decrescendo: 100 typed into the start, still in order", useDecrescendoHairpin, 130, 70, startSpin, 100,
         100, 70},
        {"a kind without coupling", useUnknownTempoLine, 120, 80, endSlider, 300, 120, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CDynaChunkPropDlg dlg;
        SetUpDynaUse(dlg, c.use);
        dlg.m_nStartValue = c.nStart;
        dlg.m_nEndValue = c.nEnd;
        const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [&](TVQtDialog* pDialog) {
            const std::string strTo = std::to_string(c.nTo);
            switch (c.control) {
            case startSlider:
                // With tracking on, which is Qt's default, setSliderPosition runs the slider's
                // move action and emits actionTriggered as a drag does; setValue would only report
                // the changed value.
                FormWidget<QSlider>(pDialog, "slider1")->setSliderPosition(c.nTo);
                break;
            case endSlider:
                FormWidget<QSlider>(pDialog, "slider2")->setSliderPosition(c.nTo);
                break;
            case startSpin:
                DynaTypeNumber(pDialog, "spinBoxStart", strTo.c_str());
                break;
            case endSpin:
                DynaTypeNumber(pDialog, "spinBoxEnd", strTo.c_str());
                break;
            }
            // Checked before OK is clicked, so the coupling has to happen at the moment of the
            // move and not when the dialog closes.
            EXPECT_EQ(DynaPositionsShown(pDialog),
                      (DynaPositions{c.nStartAfter, c.nStartAfter, c.nEndAfter, c.nEndAfter}));
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nStartValue, c.nStartAfter);
        EXPECT_EQ(dlg.m_nEndValue, c.nEndAfter);
        // The fields and the resulting values have to agree after OK, including the row that the
        // user did not touch.
        EXPECT_EQ(dlg.m_nStartField, c.nStartAfter);
        EXPECT_EQ(dlg.m_nEndField, c.nEndAfter);
    }
}

// None blocks dragging but not typing. The number typed while None is on must reach the disabled
// slider and be returned together with the None state.
TEST(DynaChunkPropDialog, NoneDisablesTheEndSliderWhileTheSpinBoxStillEdits)
{
    CDynaChunkPropDlg dlg;
    SetUpDynaUse(dlg, useSlur);
    dlg.m_nEndValue = 30;
    const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [](TVQtDialog* pDialog) {
        auto* pNone = FormWidget<QCheckBox>(pDialog, "none");
        auto* pSlider = FormWidget<QSlider>(pDialog, "slider2");
        auto* pSpin = FormWidget<TVQtSpinBox>(pDialog, "spinBoxEnd");
        EXPECT_TRUE(pSlider->isEnabled());
        // click toggles the box and emits clicked as a user's press would, which setChecked does
        // not. The three clicks here switch None on, off and on again, so the dialog closes with
        // it on.
        pNone->click();
        EXPECT_FALSE(pSlider->isEnabled());
        EXPECT_TRUE(pSpin->isEnabled());
        DynaTypeNumber(pDialog, "spinBoxEnd", "40");
        // The slider follows from 30 to 40 although it is disabled; disabling stops user input,
        // not a value set by code.
        EXPECT_EQ(pSlider->value(), 40);
        pNone->click();
        EXPECT_TRUE(pSlider->isEnabled());
        pNone->click();
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nNone, 1);
    EXPECT_EQ(dlg.m_nEndValue, 40);
}

// Separates two buttons: btnDefault copies the stored values into the controls, while
// btnResetDefaults replaces the stored values with the factory ones and leaves the controls as
// they are. Pressing reset and then back therefore brings the factory values into view.
TEST(DynaChunkPropDialog, BackToDefaultLoadsTheStoredValuesAndResetMakesThemTheFactoryOnes)
{
    // Resetting alone and resetting before going back are separate steps, because only the second
    // makes the new stored values visible.
    enum Step { stepBack, stepResetThenBack, stepReset };
    struct Case {
        const char* pszName;
        DynaUse use;
        int nStoredStart;
        int nStoredEnd;
        BYTE nStoredNone;
        BYTE nFactoryNone;
        int nNone;
        Step step;
        DynaPositions shown;
        bool bNoneShown;
        int nStoredStartAfter;
        int nStoredEndAfter;
        BYTE nStoredNoneAfter;
        bool bReset;
    };
    // Crescendo traced with 80/120 stored and 150/170 on show: back shows 80/120; reset stores
    // 70/130 and still shows 150/170; reset then back shows 70/130. None travels with the values,
    // so a factory None of 1 ends up both stored and ticked.
    const Case cases[] = {
        {"crescendo back", useCrescendoText, 80, 120, 0, 0, 0, stepBack, {80, 80, 120, 120}, false, 80, 120, 0, false},
        {"crescendo reset, then back", useCrescendoText, 80, 120, 0, 0, 0, stepResetThenBack, {70, 70, 130, 130},
         false, 70, 130, 0, true},
        {"crescendo reset leaves the controls", useCrescendoText, 80, 120, 0, 0, 0, stepReset, {150, 150, 170, 170},
         false, 70, 130, 0, true},
        // Allegro whose setting is 0: the score's default tempo, None on.
        {"tempo mark back with None", useTempoMark, 0, 96, 1, 0, 0, stepBack, {0, 0, 96, 96}, true, 0, 96, 1, false},
        {"tempo mark back without None", useTempoMark, 0, 132, 0, 0, 1, stepBack, {0, 0, 132, 132}, false, 0, 132, 0,
         false},
        {"tempo mark reset to the factory None", useTempoMark, 0, 132, 0, 1, 0, stepResetThenBack, {0, 0, 150, 150},
         true, 100, 150, 1, true},
        {"slur reset to the factory", useSlur, 0, 45, 1, 0, 1, stepResetThenBack, {0, 0, 25, 25}, false, 100, 25, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CDynaChunkPropDlg dlg;
        SetUpDynaUse(dlg, c.use);
        // These starting values match no stored or factory pair in the table, so controls that
        // were not reloaded are told apart from controls that were.
        dlg.m_nStartValue = 150;
        dlg.m_nEndValue = 170;
        dlg.m_nStoredStart = c.nStoredStart;
        dlg.m_nStoredEnd = c.nStoredEnd;
        dlg.m_nStoredNone = c.nStoredNone;
        dlg.m_nFactoryNone = c.nFactoryNone;
        dlg.m_nNone = c.nNone;
        const bool bSingle = dlg.m_bHideStartRow;
        const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [&](TVQtDialog* pDialog) {
            // What the user ticked stays ticked.
            FormWidget<QCheckBox>(pDialog, "applyToLib")->click();
            // The reset has to come before the back step, otherwise back would load the old stored
            // values and the factory ones would never show.
            if (c.step != stepBack)
                FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click();
            if (c.step != stepReset)
                FormWidget<QPushButton>(pDialog, "btnDefault")->click();
            DynaPositions shown = DynaPositionsShown(pDialog);
            // The start controls are hidden for a single value, so their content is blanked to
            // match the zeros in the table.
            if (bSingle)
                shown.nStartSlider = shown.nStartSpin = 0;
            EXPECT_EQ(shown, c.shown);
            // Uses that hide None have no such state to compare; where it is offered, the end
            // slider must be enabled exactly when None is off.
            if (!dlg.m_bHideNone) {
                EXPECT_EQ(FormWidget<QCheckBox>(pDialog, "none")->isChecked(), c.bNoneShown);
                EXPECT_EQ(FormWidget<QSlider>(pDialog, "slider2")->isEnabled(), !c.bNoneShown);
            }
            EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "applyToLib")->isChecked());
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(nResult, IDOK);
        // For the tempo mark and slur the stored start becomes 100 after a reset, although
        // SetUpDynaUse gives them no factory start: that is the dialog's own initial value.
        EXPECT_EQ(dlg.m_nStoredStart, c.nStoredStartAfter);
        EXPECT_EQ(dlg.m_nStoredEnd, c.nStoredEndAfter);
        EXPECT_EQ(dlg.m_nStoredNone, c.nStoredNoneAfter);
        // Set only in the cases that pressed the reset button; loading the stored values does not
        // count as a reset.
        EXPECT_EQ(dlg.m_bResetRequested, c.bReset);
        EXPECT_EQ(dlg.m_nApplyToFutureFiles, 1);
    }
}

// Covers two things OK does with text: surrounding spaces and tabs are cut from the name, while a
// value field that does not hold an integer brings up a message and leaves the dialog open for
// correction.
TEST(DynaChunkPropDialog, OkTrimsTheNameAndAFieldThatIsNoIntegerKeepsTheDialogOpen)
{
    // A name of blanks alone becomes empty, and the space inside "a tempo" is kept because only
    // the ends are trimmed.
    const std::pair<const char*, const char*> names[] = {{"   ", ""}, {"  a tempo \t", "a tempo"}, {"rit.", "rit."}};
    for (const auto& [pszTyped, pszName] : names) {
        SCOPED_TRACE(pszTyped);
        CDynaChunkPropDlg dlg;
        SetUpDynaUse(dlg, useTempoMark);
        dlg.m_nEndValue = 120;
        const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [&](TVQtDialog* pDialog) {
            FormWidget<QLineEdit>(pDialog, "edit1")->setText(pszTyped);
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_strName, pszName);
    }

    CDynaChunkPropDlg dlg;
    SetUpDynaUse(dlg, useDynamicMark);
    dlg.m_nEndValue = 90;
    // Has to exist before the dialog runs, so that the message raised by OK is collected in
    // Texts() for the checks below.
    apptest::ScriptedMessageBoxes boxes;
    const int nResult = RunSymbolDialog(dlg, "CDynaChunkPropDlg", [&](TVQtDialog* pDialog) {
        // The field the exchange reads, as it would hold a text no spin box
        // lets through.
        QLineEdit* pField = FormWidget<TVQtSpinBox>(pDialog, "spinBoxEnd")->GetLineEdit();
        {
            // Keeps the line edit from telling the spin box about the new text, so "9x" stays in
            // the field. The inner scope ends the blocking before the valid number is typed later.
            const QSignalBlocker blocker(pField);
            pField->setText("9x");
        }
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(pDialog->isVisible());
        // An assertion rather than an expectation, because the next check indexes the first text
        // and must not run on an empty list.
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "Please enter an integer");
        // Replacing the bad text with a valid number is enough for the second OK to close the
        // dialog and return 100.
        DynaTypeNumber(pDialog, "spinBoxEnd", "100");
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nEndValue, 100);
}

// The editing context's record of each use, filled as its opener fills it,
// and the answer the runner hands back.
TEST(DynaChunkPropDialog, RunnerShowsTheEditingContextsRecordAndHandsBackTheAnswer)
{
    // fill prepares the record before the dialog opens, step works on the open dialog without
    // closing it, and check reads the same record after OK.
    struct Case {
        const char* pszName;
        std::function<void(tagValueDialog&)> fill;
        std::function<void(TVQtDialog*)> step;
        std::function<void(const tagValueDialog&)> check;
    };
    // Fills what the start/end uses share. nResetBase is the factory start and nReset the factory
    // end; in the single-value records nReset alone carries the factory value.
    const auto pair = [](tagValueDialog& v, int nMin, int nMax, int nFactoryStart, int nFactoryEnd) {
        v.label1 = "Start:";
        v.label2 = "Ending:";
        v.nMin = nMin;
        v.nMax = nMax;
        v.nResetBase = nFactoryStart;
        v.nReset = nFactoryEnd;
    };
    // The records carry no flags for ordering, percent labels or showing None, yet the steps
    // expect these to differ from case to case.
    const Case cases[] = {
        {"accelerando: coupled, stored values, reset",
         [&](tagValueDialog& v) {
             pair(v, 100, 400, 100, 150);
             v.bShowText = true;
             v.text = "accel.";
             v.nValue1 = 120;
             v.nValue2 = 180;
             v.nRemembered1 = 110;
             v.nRemembered2 = 160;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_EQ(DynaPositionsShown(pDialog), (DynaPositions{120, 120, 180, 180}));
             EXPECT_TRUE(DynaShown(pDialog, "labelStart"));
             FormWidget<QPushButton>(pDialog, "btnDefault")->click();
             EXPECT_EQ(DynaPositionsShown(pDialog), (DynaPositions{110, 110, 160, 160}));
             // The start is 110 by now, so pulling the end to 105 takes the start along. The reset
             // afterwards changes only the remembered pair to 100/150, which is why 105/105 comes
             // back as the values.
             FormWidget<QSlider>(pDialog, "slider2")->setSliderPosition(105);
             FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click();
         },
         [](const tagValueDialog& v) {
             EXPECT_EQ(v.nValue1, 105);
             EXPECT_EQ(v.nValue2, 105);
             EXPECT_TRUE(v.bResetUsed);
             EXPECT_EQ(v.nRemembered1, 100);
             EXPECT_EQ(v.nRemembered2, 150);
             EXPECT_EQ(v.text, "accel.");
         }},
        {"unknown tempo line kind: the dialog's own range and no coupling",
         [](tagValueDialog& v) {
             // Neither limits nor remembered values are filled in, so the slider's maximum is the
             // dialog's DEFAULT_MAXIMUM and going back puts DEFAULT_VALUE into both rows.
             v.label1 = "Start:";
             v.label2 = "Ending:";
             v.nResetBase = 100;
             v.nValue1 = 120;
             v.nValue2 = 80;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_EQ(FormWidget<QSlider>(pDialog, "slider1")->maximum(), CDynaChunkPropDlg::DEFAULT_MAXIMUM);
             EXPECT_EQ(DynaPositionsShown(pDialog), (DynaPositions{120, 120, 80, 80}));
             FormWidget<QPushButton>(pDialog, "btnDefault")->click();
         },
         [](const tagValueDialog& v) {
             EXPECT_EQ(v.nValue1, CDynaChunkPropDlg::DEFAULT_VALUE);
             EXPECT_EQ(v.nValue2, CDynaChunkPropDlg::DEFAULT_VALUE);
         }},
        {"decrescendo hairpin: no name row, remembered for future files",
         [&](tagValueDialog& v) {
             pair(v, 10, 200, 130, 70);
             v.nValue1 = 130;
             v.nValue2 = 70;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_FALSE(DynaShown(pDialog, "edit1"));
             // The hairpin's start may not be below its end, so typing 60 under an end of 70
             // brings the end down to 60 as well.
             DynaTypeNumber(pDialog, "spinBoxStart", "60");
             FormWidget<QCheckBox>(pDialog, "applyToLib")->click();
             FormWidget<QCheckBox>(pDialog, "check1")->click();
         },
         [](const tagValueDialog& v) {
             EXPECT_EQ(v.nValue1, 60);
             EXPECT_EQ(v.nValue2, 60);
             EXPECT_TRUE(v.bRemember);
             EXPECT_TRUE(v.bApplyToAll);
             EXPECT_FALSE(v.bResetUsed);
         }},
        {"dynamic mark: one value, no None, apply to all as given",
         [](tagValueDialog& v) {
             // With a single value, label1 and nValue1 feed the end row: the caption appears in
             // slider2Name, and the result returns in nValue1.
             v.label1 = "Volume";
             v.bShowText = true;
             v.nMin = 10;
             v.nMax = 127;
             v.nValue1 = 90;
             v.nRemembered1 = 85;
             v.nReset = 85;
             v.bApplyToAll = true;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_FALSE(DynaShown(pDialog, "slider1"));
             EXPECT_FALSE(DynaShown(pDialog, "none"));
             EXPECT_FALSE(DynaShown(pDialog, "labelEnd"));
             EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "check1")->isChecked());
             EXPECT_EQ(FormWidget<QLabel>(pDialog, "slider2Name")->text(), "Volume");
             FormWidget<QPushButton>(pDialog, "btnDefault")->click();
         },
         [](const tagValueDialog& v) {
             EXPECT_EQ(v.nValue1, 85);
             EXPECT_TRUE(v.bApplyToAll);
         }},
        {"slur switched off: None checked, the value kept negative",
         [](tagValueDialog& v) {
             v.label1 = "Extend duration:";
             v.nMin = 10;
             v.nMax = 50;
             v.nReset = 25;
             // For a slur the sign carries None: -30 opens with the box ticked and the slider at
             // 30. Typing 35 with None still on comes back as -35.
             v.nValue1 = -30;
             v.nRemembered1 = 40;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_TRUE(DynaShown(pDialog, "none"));
             EXPECT_EQ(FormWidget<QCheckBox>(pDialog, "none")->text(), "None");
             EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "none")->isChecked());
             EXPECT_FALSE(FormWidget<QSlider>(pDialog, "slider2")->isEnabled());
             EXPECT_EQ(FormWidget<QSlider>(pDialog, "slider2")->value(), 30);
             EXPECT_TRUE(DynaShown(pDialog, "labelEnd"));
             DynaTypeNumber(pDialog, "spinBoxEnd", "35");
         },
         [](const tagValueDialog& v) { EXPECT_EQ(v.nValue1, -35); }},
        {"slur back to its remembered switched-off value",
         [](tagValueDialog& v) {
             v.label1 = "Extend duration:";
             v.nMin = 10;
             v.nMax = 50;
             v.nReset = 25;
             v.nValue1 = 30;
             // The remembered value uses the same sign, so going back from 30 ticks None and
             // returns -40, while the remembered value itself stays -40.
             v.nRemembered1 = -40;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_FALSE(FormWidget<QCheckBox>(pDialog, "none")->isChecked());
             FormWidget<QPushButton>(pDialog, "btnDefault")->click();
             EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "none")->isChecked());
         },
         [](const tagValueDialog& v) {
             EXPECT_EQ(v.nValue1, -40);
             EXPECT_EQ(v.nRemembered1, -40);
         }},
        {"Allegro whose setting is 0: back to the default tempo",
         [](tagValueDialog& v) {
             v.label1 = "Tempo:";
             // Despite its name, this text becomes the caption of the None box.
             v.resetButton = "Back to default";
             v.bShowText = true;
             v.nMin = 20;
             v.nMax = 400;
             v.nValue1 = 150;
             v.nRemembered1 = 96;
             // A tempo mark keeps None in a flag of its own instead of the sign, so going back
             // returns 96 as a positive number with bDefault set.
             v.bRememberedDefault = true;
             v.nReset = 150;
         },
         [](TVQtDialog* pDialog) {
             EXPECT_EQ(FormWidget<QCheckBox>(pDialog, "none")->text(), "Back to default");
             EXPECT_FALSE(FormWidget<QCheckBox>(pDialog, "none")->isChecked());
             EXPECT_FALSE(DynaShown(pDialog, "labelEnd"));
             FormWidget<QPushButton>(pDialog, "btnDefault")->click();
             EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "none")->isChecked());
             EXPECT_EQ(FormWidget<QSlider>(pDialog, "slider2")->value(), 96);
         },
         [](const tagValueDialog& v) {
             EXPECT_TRUE(v.bDefault);
             EXPECT_EQ(v.nValue1, 96);
         }},
        {"a tempo reset: the default tempo and its None",
         [](tagValueDialog& v) {
             v.label1 = "Tempo:";
             v.resetButton = "Back to default";
             v.bShowText = true;
             v.nMin = 20;
             v.nMax = 400;
             v.nValue1 = 100;
             v.nRemembered1 = 132;
             v.nReset = 96;
             // The factory None goes into the remembered state on reset, next to the factory tempo
             // of 96. The controls do not move, so the dialog still returns 100 with bDefault
             // false.
             v.bResetDefault = true;
         },
         [](TVQtDialog* pDialog) { FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click(); },
         [](const tagValueDialog& v) {
             EXPECT_TRUE(v.bResetUsed);
             EXPECT_EQ(v.nRemembered1, 96);
             EXPECT_TRUE(v.bRememberedDefault);
             EXPECT_FALSE(v.bDefault);
             EXPECT_EQ(v.nValue1, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tagValueDialog values;
        c.fill(values);
        // The first callable opens the dialog through Run, which blocks until it closes, and the
        // second operates it meanwhile. OK is clicked here for all cases, so the steps must leave
        // the dialog open.
        const int nResult = DriveSymbolDialog(
            "CDynaChunkPropDlg", [&] { return CDynaChunkPropDlg::Run(values); }, [&](TVQtDialog* pDialog) {
                c.step(pDialog);
                ClickFormButton(pDialog, QDialogButtonBox::Ok);
            });
        EXPECT_EQ(nResult, IDOK);
        c.check(values);
    }
}

// Both a reset and a moved slider have to be dropped on Cancel, so the record passed to Run must
// still hold what it held before.
TEST(DynaChunkPropDialog, CancelHandsBackNothing)
{
    tagValueDialog values;
    values.label1 = "Start:";
    values.label2 = "Ending:";
    values.nMin = 10;
    values.nMax = 200;
    values.nResetBase = 70;
    values.nReset = 130;
    values.nValue1 = 80;
    values.nValue2 = 120;
    // The remembered pair differs from the factory pair of 70/130, so a reset that leaked into the
    // record despite Cancel would show up.
    values.nRemembered1 = 75;
    values.nRemembered2 = 125;
    const int nResult = DriveSymbolDialog(
        "CDynaChunkPropDlg", [&] { return CDynaChunkPropDlg::Run(values); }, [](TVQtDialog* pDialog) {
            FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click();
            FormWidget<QSlider>(pDialog, "slider2")->setSliderPosition(190);
            ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
    EXPECT_EQ(nResult, IDCANCEL);
    // The reset flag is checked as well as the numbers, since a caller reading it could otherwise
    // take a cancelled reset for a real one.
    EXPECT_FALSE(values.bResetUsed);
    EXPECT_EQ(values.nValue2, 120);
    EXPECT_EQ(values.nRemembered1, 75);
    EXPECT_EQ(values.nRemembered2, 125);
}

} // namespace
} // namespace tv
