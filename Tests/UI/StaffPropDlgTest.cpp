/*
 * Drives the staff properties dialog through its live widgets and checks what it shows, what it
 * enables and what its fields hold once it has closed. A test fills either a CStaffPropDlg or the
 * record given to CStaffPropDlg::Run, opens it modally, and supplies a step that acts while the
 * dialog is up and presses the button that ends it. Values are then read back from the same fields
 * or record. A dialog opened from within a step is answered by a ModalDriver that is already alive
 * at that moment and picks its target by object name. Apart from the hiding question's setting,
 * which lives in the program's settings, the tests keep their data in local objects.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Settings/PropertiesOwner.h"
#include "UI/StaffPropDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// As the opener fills the dialog for a visible staff.
void PrepareStaffPropDlg(CStaffPropDlg& dlg)
{
    // These values are a starting point: a test that needs others overwrites them after this call
    // and before the dialog opens. The apply-to choice and the staff type are not set here, so
    // they keep the dialog's own defaults.
    dlg.m_bLineSpacingAllowed = 1;
    dlg.m_nShowStaff = 1;
    dlg.m_nMeasures = 4;
    dlg.m_strStaffName = "Guitar";
}

bool IsStaffPropEnabled(TVQtDialog* pDialog, const char* pszName)
{
    // The name must belong to a widget of the dialog, as the found pointer is used directly. Qt
    // also reports a widget as disabled when one of its parents is.
    return pDialog->findChild<QWidget*>(pszName)->isEnabled();
}

void PressStaffPropButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    // The click runs the button's handlers before it returns, so the caller can check straight
    // afterwards whether the dialog accepted the answer or stayed open.
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// A user's choice in a combo box: the selection and its activation.
void ChooseStaffPropItem(TVQtDialog* pDialog, const char* pszCombo, int nIndex)
{
    auto* pCombo = pDialog->findChild<QComboBox*>(pszCombo);
    // Setting the index from code never makes Qt send activated, which is kept for a user's
    // choice, so the signal is emitted by hand. The index goes first because handlers of activated
    // may read the current item.
    pCombo->setCurrentIndex(nIndex);
    Q_EMIT pCombo->activated(nIndex);
}

TEST(StaffPropDialog, OpensWithTheStaffsChoicesAndTheTypeTable)
{
    apptest::PreparedApp();
    CStaffPropDlg dlg;
    PrepareStaffPropDlg(dlg);
    // Three lines, top step 0x8002, hidden value 2 and the percussion kind together match row 6 of
    // the type table.
    ASSERT_TRUE(dlg.SelectStaffType(3, 0x8002, 2, CStaffPropDlg::KIND_PERCUSSION));
    EXPECT_EQ(dlg.m_nStaffType, 6);
    // No row has seven lines, so the call returns false and must leave the earlier choice of row 6
    // alone.
    EXPECT_FALSE(dlg.SelectStaffType(7, 0x8000, 0, CStaffPropDlg::KIND_TABLATURE));
    EXPECT_EQ(dlg.m_nStaffType, 6);
    const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Staff properties");
        EXPECT_EQ(pDialog->findChild<QLabel*>("partname")->text(), "Guitar");
        auto* pTypes = pDialog->findChild<QComboBox*>("combo2");
        ASSERT_EQ(pTypes->count(), 10);
        EXPECT_EQ(pTypes->itemText(4), "Custom TAB");
        EXPECT_EQ(pTypes->currentIndex(), 6);
        auto* pApplyTo = pDialog->findChild<QComboBox*>("applyto");
        EXPECT_EQ(pApplyTo->itemText(3), "Current staffline or system");
        // Nothing in this test sets the apply-to choice, so index 1 is the dialog's default.
        EXPECT_EQ(pApplyTo->currentIndex(), 1);
        EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radio2")->isChecked());
        EXPECT_EQ(pDialog->findChild<TVQtSpinBox*>("spin1")->value(), 4);
        PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    int nLines = 0, nTopStep = 0, nHidden = 0, nKind = 0;
    // The way back: row 6 has to give the same four values that selected it, so a staff opened and
    // accepted without changes keeps its type.
    dlg.GetStaffType(nLines, nTopStep, nHidden, nKind);
    EXPECT_EQ(nLines, 3);
    EXPECT_EQ(nTopStep, 0x8002);
    EXPECT_EQ(nHidden, 2);
    EXPECT_EQ(nKind, CStaffPropDlg::KIND_PERCUSSION);
}

TEST(StaffPropDialog, EnablesControlsByTheChoices)
{
    apptest::PreparedApp();
    struct Case {
        // Index in the apply-to box, set before the dialog opens and expected to be unchanged at
        // the end of the step.
        int nApplyTo;
        int bVisibility;
        // Non-zero ticks the visibility box "check1"; without it both show and hide buttons are
        // expected to be disabled.
        int nOpeningType;   // was tablature when a TAB type
        int nChosenType;    // chosen after opening, with "Apply staff type" on
        // Expected enabled states, in order: "radio1", "radio2", "convertfingerings", "button1"
        // and "button5".
        bool bHide, bShow, bConvert, bPercussionMap, bCustomTab;
        // The dialog object's m_nShowStaff after closing; it starts at 0, so 1 means the dialog
        // forced it.
        int nShowStaffAfter;
    };
    // The rows differ in few inputs at a time. For example {1, 0, 9, 4} and {1, 0, 2, 4} both
    // choose type 4, which enables the custom TAB button, but only the second opened on a
    // tablature type, so only there can fingerings be converted.
    const Case cases[] = {
        // "All parts" with visibility forces "Show Staff".
        {0, 1, 0, 0, false, true, false, false, false, 1},
        {1, 1, 0, 0, true, true, false, false, false, 0},
        {2, 0, 0, 0, false, false, false, false, false, 0},
        // Convert fingerings: only a staff that was tablature, going to a TAB.
        {1, 0, 1, 2, false, false, true, false, false, 0},
        {1, 0, 0, 2, false, false, false, false, false, 0},
        {1, 0, 1, 5, false, false, false, true, false, 0},
        {1, 0, 9, 4, false, false, false, false, true, 0},
        {1, 0, 2, 4, false, false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nApplyTo << "/" << c.bVisibility << "/" << c.nOpeningType << "->"
                                        << c.nChosenType);
        CStaffPropDlg dlg;
        PrepareStaffPropDlg(dlg);
        // Replaces the 1 set by PrepareStaffPropDlg; otherwise the forced "Show Staff" of the
        // first row could not be told from the starting value.
        dlg.m_nShowStaff = 0;
        dlg.m_nStaffType = c.nOpeningType;
        // Marks the apply-to choice as the user's own. Without it, ticking "check4" would move the
        // box to index 1 and rows with 0 or 2 would no longer test what they say.
        dlg.m_bApplyToChanged = 1;
        dlg.m_nApplyTo = c.nApplyTo;
        const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
            pDialog->findChild<QCheckBox*>("check4")->click();
            ChooseStaffPropItem(pDialog, "combo2", c.nChosenType);
            if (c.bVisibility != 0)
                pDialog->findChild<QCheckBox*>("check1")->click();
            EXPECT_EQ(IsStaffPropEnabled(pDialog, "radio1"), c.bHide);
            EXPECT_EQ(IsStaffPropEnabled(pDialog, "radio2"), c.bShow);
            EXPECT_EQ(IsStaffPropEnabled(pDialog, "convertfingerings"), c.bConvert);
            EXPECT_EQ(IsStaffPropEnabled(pDialog, "button1"), c.bPercussionMap);
            EXPECT_EQ(IsStaffPropEnabled(pDialog, "button5"), c.bCustomTab);
            EXPECT_TRUE(IsStaffPropEnabled(pDialog, "combo2"));
            // The measure count follows its own box, "check3", which is not ticked here.
            EXPECT_FALSE(IsStaffPropEnabled(pDialog, "spin1"));
            EXPECT_EQ(pDialog->findChild<QComboBox*>("applyto")->currentIndex(), c.nApplyTo);
            // Hiding would ask; the answer is not at stake here.
            if (c.bVisibility != 0 && !c.bHide) {
                EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radio2")->isChecked());
            }
            PressStaffPropButton(pDialog, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(nResult, IDCANCEL);
        // Checked although the dialog was cancelled: the forced value reaches the field while the
        // dialog is open, without waiting for OK. In the first row it goes from 0 to 1.
        EXPECT_EQ(dlg.m_nShowStaff, c.nShowStaffAfter);
    }
}

TEST(StaffPropDialog, ChoosingATypeSwitchesApplyToUntilTheUserChoseOne)
{
    apptest::PreparedApp();
    CStaffPropDlg dlg;
    PrepareStaffPropDlg(dlg);
    // Starts away from index 1, so that the switch made by ticking "check4" can be seen.
    dlg.m_nApplyTo = 3;
    const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
        auto* pApplyTo = pDialog->findChild<QComboBox*>("applyto");
        pDialog->findChild<QCheckBox*>("check4")->click();
        EXPECT_EQ(pApplyTo->currentIndex(), 1);
        // From here on the apply-to choice counts as the user's, so the type chosen next must
        // leave it at 2 instead of moving it back to 1.
        ChooseStaffPropItem(pDialog, "applyto", 2);
        ChooseStaffPropItem(pDialog, "combo2", 3);
        EXPECT_EQ(pApplyTo->currentIndex(), 2);
        EXPECT_EQ(pDialog->findChild<QComboBox*>("combo2")->currentIndex(), 3);
        PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nApplyTo, 2);
    EXPECT_EQ(dlg.m_nStaffType, 3);
    EXPECT_EQ(dlg.m_bApplyStaffType, 1);
}

TEST(StaffPropDialog, TabPresetOpensOnSixStringGuitar)
{
    apptest::PreparedApp();
    CStaffPropDlg dlg;
    PrepareStaffPropDlg(dlg);
    dlg.m_bApplyStaffType = 1;
    // Opening on a tablature type is also what enables the fingering conversion checked below.
    dlg.m_nStaffType = CStaffPropDlg::TYPE_GUITAR_TAB;
    RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
        EXPECT_TRUE(pDialog->findChild<QCheckBox*>("check4")->isChecked());
        EXPECT_EQ(pDialog->findChild<QComboBox*>("combo2")->currentText(), "6-string Guitar TAB");
        EXPECT_TRUE(IsStaffPropEnabled(pDialog, "convertfingerings"));
        PressStaffPropButton(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST(StaffPropDialog, MeasuresOutsideOneToTwentyKeepTheDialogOpen)
{
    apptest::PreparedApp();
    // The nearest values on either side of the accepted range of 1 to 20.
    for (const char* pszMeasures : {"0", "21"}) {
        SCOPED_TRACE(pszMeasures);
        // Made anew for each value, so the count of one message below belongs to this value alone.
        ScriptedMessageBoxes boxes;
        CStaffPropDlg dlg;
        PrepareStaffPropDlg(dlg);
        const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
            // Turns on setting the measures; the accepted answer reports this as m_bSetMeasures.
            pDialog->findChild<QCheckBox*>("check3")->click();
            QLineEdit* pEdit = pDialog->findChild<TVQtSpinBox*>("spin1")->GetLineEdit();
            {
                // With the edit's signals blocked, the spin box is not told of the new text and
                // cannot react to it, so the out-of-range text is still there when OK is pressed.
                // The block ends with this scope.
                const QSignalBlocker blocker(pEdit);
                pEdit->setText(pszMeasures);
            }
            PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
            EXPECT_TRUE(pDialog->isVisible());
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_TRUE(boxes.Texts()[0].contains("between 1 and 20")) << boxes.Texts()[0].toStdString();
            // The same dialog must recover from the refusal: a valid count followed by a second OK
            // closes it.
            pEdit->setText("12");
            PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nMeasures, 12);
        EXPECT_EQ(dlg.m_bSetMeasures, 1);
    }
}

TEST(StaffPropDialog, HidingAsksWithTheBoxUntickedAndNoKeepsEveryChoice)
{
    apptest::PreparedApp();
    IPropertiesOwner* pSettings = GetSettings();
    ASSERT_NE(pSettings, nullptr);
    struct Case {
        bool bTick;
        int nAnswer;
        int nResult;
        bool bAskAfter;
    };
    const Case cases[] = {
        {false, IDNO, IDCANCEL, true},
        {true, IDYES, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bTick);
        // Set on every round, because ticking the box in the message turns the question off and a
        // later round would then never be asked.
        pSettings->SetVisibleBool(PROPERTY_ASK_BEFORE_HIDING_STAFF, true);
        CStaffPropDlg dlg;
        PrepareStaffPropDlg(dlg);
        bool bAsked = false;
        // Has to exist before the staff dialog runs, since the question appears inside that
        // dialog's OK click. Returning false declines other dialogs, which leaves the staff dialog
        // to its own step.
        ModalDriver answer([&](TVQtDialog* pBox) {
            if (pBox->objectName() != "CCheckedMessageBox")
                return false;
            bAsked = true;
            auto* pCheck = pBox->findChild<QCheckBox*>("checkBox1");
            EXPECT_FALSE(pCheck->isChecked());
            EXPECT_TRUE(pBox->findChild<QLabel*>("label2")->text().startsWith("Removing visibility of a staff"));
            EXPECT_EQ(pCheck->text(), "Do not display this information in the future");
            if (c.bTick)
                pCheck->click();
            // Yes and No are the box's first and second buttons.
            PressStaffPropButton(pBox, c.nAnswer == IDYES ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return true;
        });
        const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
            // Visibility comes first: it enables the hide button, and a click on a disabled button
            // does nothing.
            pDialog->findChild<QCheckBox*>("check1")->click();
            pDialog->findChild<QRadioButton*>("radio1")->click();
            ChooseStaffPropItem(pDialog, "applyto", 3);
            PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
            // The OK click returns only after the question has been answered. After No the dialog
            // is still open with its choices kept, so the step has to cancel it; after Yes it has
            // already been accepted.
            if (c.nAnswer == IDNO) {
                EXPECT_TRUE(pDialog->isVisible());
                EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radio1")->isChecked());
                EXPECT_EQ(pDialog->findChild<QComboBox*>("applyto")->currentIndex(), 3);
                PressStaffPropButton(pDialog, QDialogButtonBox::Cancel);
            }
        });
        EXPECT_TRUE(bAsked);
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(pSettings->GetVisibleBool(PROPERTY_ASK_BEFORE_HIDING_STAFF), c.bAskAfter);
    }
    // The last case leaves the question switched off in the program's settings, so it is switched
    // on again for whatever runs next.
    pSettings->SetVisibleBool(PROPERTY_ASK_BEFORE_HIDING_STAFF, true);
}

TEST(StaffPropDialog, TwoLinePercussionOpensTheMapDialogWithTwoLines)
{
    apptest::PreparedApp();
    CStaffPropDlg dlg;
    PrepareStaffPropDlg(dlg);
    // Row 6 is the two-line percussion type; it enables the map button even though applying the
    // staff type is not ticked.
    dlg.m_nStaffType = 6;
    // Stays 0 if the map dialog never opens, which the check for 2 would then report.
    int nShownLines = 0;
    const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
        ModalDriver map([&](TVQtDialog* pMap) {
            if (pMap->objectName() != "CDrumSetDlg")
                return false;
            // The tabs start at one line, so tab index 1 stands for two lines.
            nShownLines = pMap->findChild<QTabWidget*>("tab1")->currentIndex() + 1;
            PressStaffPropButton(pMap, QDialogButtonBox::Ok);
            return true;
        });
        pDialog->findChild<QPushButton*>("button1")->click();
        PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(nShownLines, 2);
    EXPECT_EQ(dlg.m_bDrumMapChanged, 1);
}

TEST(StaffPropDialog, CustomTabSetupHandsTheTuningBackOnlyOnOk)
{
    apptest::PreparedApp();
    for (const bool bOk : {false, true}) {
        SCOPED_TRACE(bOk);
        CStaffPropDlg dlg;
        PrepareStaffPropDlg(dlg);
        dlg.m_bApplyStaffType = 1;
        dlg.m_nStaffType = CStaffPropDlg::TYPE_CUSTOM_TAB;
        const int nResult = RunModalDialog(dlg, "CStaffPropDlg", [&](TVQtDialog* pDialog) {
            ModalDriver tuning([&](TVQtDialog* pTab) {
                if (pTab->objectName() != "CCustTabDlg")
                    return false;
                pTab->findChild<TVQtSpinBox*>("numStringsUpdown")->setValue(4);
                // The list runs downwards from key 127 at index 0, so key 74 is at index 127 - 74
                // = 53.
                pTab->findChild<QComboBox*>("cmbString1")->setCurrentIndex(127 - 74);
                PressStaffPropButton(pTab, bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                return true;
            });
            pDialog->findChild<QPushButton*>("button5")->click();
            // The outer dialog is accepted in both rounds, so the answer given in the tuning
            // dialog alone decides whether the tuning changes.
            PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        // After Cancel the starting tuning must survive: six strings, the first at key 76. After
        // OK it is four strings, the first at 74.
        EXPECT_EQ(dlg.m_tuning.nStrings, bOk ? 4 : 6);
        EXPECT_EQ(dlg.m_tuning.keys[0], bOk ? 74 : 76);
    }
}

TEST(StaffPropDialog, OpenSpacingEndsWithItsOwnResult)
{
    apptest::PreparedApp();
    CStaffPropDlg dlg;
    PrepareStaffPropDlg(dlg);
    // The button closes the dialog by itself with neither OK nor Cancel, and the distinct result
    // lets the caller tell this exit from both.
    const int nResult = RunModalDialog(
        dlg, "CStaffPropDlg", [](TVQtDialog* pDialog) { pDialog->findChild<QPushButton*>("openSpacing")->click(); });
    EXPECT_EQ(nResult, CStaffPropDlg::RESULT_OPEN_SPACING);
}

// The runner the editing context opens: the record fills the dialog and,
// on OK only, takes its answer.
TEST(StaffPropDialog, RunnerShowsTheRecordAndTakesTheAnswerOnlyOnOk)
{
    apptest::PreparedApp();
    tagStaffPropertiesDialog staff;
    staff.staffName = "Drums";
    staff.bLineSpacingAllowed = true;
    staff.bShowStaff = true;
    // The same lines, top step, hidden value and kind as row 6, so the runner has to find "2-line
    // percussion" for them.
    staff.nLines = 3;
    staff.nTopStep = 0x8002;
    staff.nHiddenLines = 2;
    staff.nKind = tagStaffPropertiesDialog::KIND_PERCUSSION;
    for (const bool bOK : {false, true}) {
        SCOPED_TRACE(bOK ? "OK" : "Cancel");
        // Each round works on a copy, so the untouched record is the starting point for both
        // answers.
        tagStaffPropertiesDialog answer = staff;
        bool bShown = false;
        ModalFailSafe failSafe;
        // Set up before Run, which does not return until the dialog has ended.
        ModalDriver driver([&](TVQtDialog* pDialog) {
            bShown = true;
            EXPECT_EQ(pDialog->findChild<QLabel*>("partname")->text(), "Drums");
            EXPECT_EQ(pDialog->findChild<QComboBox*>("combo2")->currentText(), "2-line percussion");
            EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radio2")->isChecked());
            pDialog->findChild<QCheckBox*>("check4")->click();
            ChooseStaffPropItem(pDialog, "combo2", 3);
            ChooseStaffPropItem(pDialog, "applyto", 3);
            pDialog->findChild<QCheckBox*>("check3")->click();
            // Both rounds make the same choices and differ only in this button, so any difference
            // in the record comes from the answer.
            PressStaffPropButton(pDialog, bOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            return true;
        });
        const int nResult = CStaffPropDlg::Run(answer);
        EXPECT_TRUE(bShown);
        EXPECT_FALSE(failSafe.Fired());
        ASSERT_EQ(nResult, bOK ? IDOK : IDCANCEL);
        if (!bOK) {
            EXPECT_EQ(answer.nKind, tagStaffPropertiesDialog::KIND_PERCUSSION) << "Cancel leaves the record";
            EXPECT_FALSE(answer.bApplyStaffType);
            continue;
        }
        EXPECT_TRUE(answer.bApplyStaffType);
        // Type 3 is turned back into the record's own terms: four lines, top step 0x8001,
        // tablature, and no custom tuning.
        EXPECT_EQ(answer.nLines, 4);
        EXPECT_EQ(answer.nTopStep, 0x8001);
        EXPECT_EQ(answer.nKind, tagStaffPropertiesDialog::KIND_TABLATURE);
        EXPECT_FALSE(answer.bCustomTuning);
        EXPECT_EQ(answer.nApplyTo, tagStaffPropertiesDialog::APPLY_TO_CURRENT_LINE);
        EXPECT_TRUE(answer.bSetMeasures);
        // Only the box was ticked and no count was typed, so 4 is the unchanged starting count.
        EXPECT_EQ(answer.nMeasures, 4);
        EXPECT_TRUE(answer.bShowStaff);
        // The visibility box was never clicked, so the record must not ask for a visibility
        // change, although it still carries the staff as shown.
        EXPECT_FALSE(answer.bVisibility);
    }
}

// A custom tuning opens on "Custom TAB" and comes back with OK.
TEST(StaffPropDialog, RunnerKeepsACustomTuning)
{
    apptest::PreparedApp();
    tagStaffPropertiesDialog staff;
    staff.nKind = tagStaffPropertiesDialog::KIND_TABLATURE;
    // This flag, together with the tablature kind, selects "Custom TAB" rather than one of the
    // preset types.
    staff.bCustomTuning = true;
    staff.tuning.nStrings = 3;
    staff.tuning.keys[0] = 60;
    staff.tuning.keys[1] = 55;
    staff.tuning.keys[2] = 50;
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->findChild<QComboBox*>("combo2")->currentText(), "Custom TAB");
        PressStaffPropButton(pDialog, QDialogButtonBox::Ok);
        return true;
    });
    ASSERT_EQ(CStaffPropDlg::Run(staff), IDOK);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_TRUE(staff.bCustomTuning);
    // A custom tuning reports -1 instead of a line count; the number of strings is in the tuning
    // itself.
    EXPECT_EQ(staff.nLines, -1);
    EXPECT_EQ(staff.tuning.nStrings, 3);
    EXPECT_EQ(staff.tuning.keys[2], 50);
}

} // namespace
} // namespace tv
