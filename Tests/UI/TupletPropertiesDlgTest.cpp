/*
 * Drives the real tuplet dialog through its Qt widgets and checks what it hands back. The first
 * test fills the dialog's members by hand, runs it, and compares the members after OK. The second
 * goes through the static Run, which works on a tagTupletDialog record, and ends the dialog both
 * ways. In both, a callback receives the open dialog, finds widgets by object name, changes them
 * and clicks the closing button. The expectations inside the callback therefore see the opening
 * state, and those after it see the result.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/TupletPropertiesDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace symboltest;

// Each row opens the dialog from its given record, checks the widgets, makes the row's changes,
// presses OK and compares the members with the answer.
TEST(TupletPropertiesDialog, ExchangesTheRatioTheHideChoicesAndTheirScopes)
{
    struct Case {
        const char* pszName;
        tagTupletDialog given;
        // Typed into the spin boxes; null types nothing.
        const char* pszDivision;
        const char* pszValue;
        // These say whether a box is clicked, not its final state; the result depends on the given
        // record.
        bool bToggleValueNumber, bToggleSymbol;
        // Combo box indexes: 0 is the choice the dialog opens with, 1 the wider scope.
        int nValueNumberScope, nSymbolScope;
        tagTupletDialog answer;
    };
    // The text in each answer is left empty because this test never compares it. Refused typing
    // leaves what was there before: "0" keeps 3 and 2, letters keep 7 and 4. For "101" the last
    // digit is refused, so 10 stays, while "100" is the top of the range and is taken whole.
    const Case cases[] = {
        {"printed 3, OK unchanged", {3, 2, "3", false, false}, nullptr, nullptr, false, false, 0, 0,
         {3, 2, "", false, false, false, false}},
        {"3:2 to 5:4 for all", {3, 2, "3:2", true, false}, "5", "4", false, false, 1, 1,
         {5, 4, "", true, false, true, true}},
        {"number hidden, symbol hidden", {3, 2, "3:2", true, false}, nullptr, nullptr, true, true, 0, 0,
         {3, 2, "", false, true, false, false}},
        {"hidden tuplet shown again", {6, 4, "6", false, true}, nullptr, nullptr, false, true, 0, 1,
         {6, 4, "", false, false, true, false}},
        // 0 and 101 lie outside the spins' range 1 to 100.
        {"0 refused", {3, 2, "3", false, false}, "0", "0", false, false, 0, 0, {3, 2, "", false, false, false, false}},
        {"101 refused", {3, 2, "3", false, false}, "101", "100", false, false, 0, 0,
         {10, 100, "", false, false, false, false}},
        {"letters refused", {7, 4, "7", false, false}, "x", "y", false, false, 0, 0,
         {7, 4, "", false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        tagTupletDialog tuplet = c.given;
        CTupletPropertiesDlg dlg;
        dlg.m_nDivision = tuplet.nActual;
        dlg.m_nValue = tuplet.nNormal;
        // The member holds hidden where the record holds shown, so the value is turned round here
        // and again in the check after the run.
        dlg.m_nValueNumberHidden = tuplet.bShowSecond ? 0 : 1;
        // Also inverted, but the other way: the record says hidden and the member says shown.
        dlg.m_nSymbolShown = tuplet.bHidden ? 0 : 1;
        const int nResult = RunSymbolDialog(dlg, "CTupletPropertiesDlg", [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Tuplet Properties");
            auto* pDivision = FormWidget<TVQtSpinBox>(pDialog, "spin1");
            auto* pValue = FormWidget<TVQtSpinBox>(pDialog, "spin2");
            auto* pValueNumber = FormWidget<QCheckBox>(pDialog, "check1");
            auto* pSymbol = FormWidget<QCheckBox>(pDialog, "check2");
            auto* pValueScope = FormWidget<QComboBox>(pDialog, "combo1");
            auto* pSymbolScope = FormWidget<QComboBox>(pDialog, "combo6");
            EXPECT_EQ(FormWidget<QGroupBox>(pDialog, "static1")->title(), "Hide");
            EXPECT_EQ(pDivision->value(), c.given.nActual);
            EXPECT_EQ(pValue->value(), c.given.nNormal);
            // The two boxes have opposite senses: the first is checked when the number is hidden,
            // the second when the symbol is shown.
            EXPECT_EQ(pValueNumber->isChecked(), !c.given.bShowSecond);
            EXPECT_EQ(pSymbol->isChecked(), !c.given.bHidden);
            // The test presets no scope, so both combo boxes must open on their first entry.
            EXPECT_EQ(pValueScope->currentIndex(), 0);
            EXPECT_EQ(pSymbolScope->currentIndex(), 0);
            EXPECT_EQ(pValueScope->itemText(1), "All symbols");
            EXPECT_EQ(pSymbolScope->itemText(1), "All subsequent symbols");
            // Without typing, the value that was loaded has to survive the OK by itself.
            if (c.pszDivision != nullptr)
                TypeIntoSpinBox(pDivision, c.pszDivision);
            if (c.pszValue != nullptr)
                TypeIntoSpinBox(pValue, c.pszValue);
            if (c.bToggleValueNumber)
                pValueNumber->click();
            if (c.bToggleSymbol)
                pSymbol->click();
            pValueScope->setCurrentIndex(c.nValueNumberScope);
            pSymbolScope->setCurrentIndex(c.nSymbolScope);
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        // An assertion here leaves the whole test, so no later row runs after a dialog that did
        // not end with OK.
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nDivision, c.answer.nActual);
        EXPECT_EQ(dlg.m_nValue, c.answer.nNormal);
        EXPECT_EQ(dlg.m_nValueNumberHidden, c.answer.bShowSecond ? 0 : 1);
        EXPECT_EQ(dlg.m_nSymbolShown, c.answer.bHidden ? 0 : 1);
        // The scope members are combo box indexes; the record's flags are turned into 0 or 1 to
        // match.
        EXPECT_EQ(dlg.m_nValueNumberScope, c.answer.bAllSymbols ? 1 : 0);
        EXPECT_EQ(dlg.m_nSymbolScope, c.answer.bAllSubsequent ? 1 : 0);
    }
}

// The runner's record: the opener's text is kept, the answer taken only on
// OK.
TEST(TupletPropertiesDialog, RunnerAnswersIntoTheRecordOnlyOnOk)
{
    // The same edits are made in both rounds, so only the closing button can account for a
    // different record.
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        apptest::PreparedApp();
        tagTupletDialog tuplet{3, 2, "3:2", true, false};
        const int nResult = DriveSymbolDialog(
            "CTupletPropertiesDlg", [&] { return CTupletPropertiesDlg::Run(tuplet); }, [&](TVQtDialog* pDialog) {
                // Only the first number is typed, so after OK the ratio is 5 to 2.
                TypeIntoSpinBox(FormWidget<TVQtSpinBox>(pDialog, "spin1"), "5");
                FormWidget<QCheckBox>(pDialog, "check1")->click();
                FormWidget<QCheckBox>(pDialog, "check2")->click();
                FormWidget<QComboBox>(pDialog, "combo1")->setCurrentIndex(1);
                ClickFormButton(pDialog, bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(tuplet.nActual, bOk ? 5 : 3);
        // The flag starts true and one click turns it off, so it is false after OK and still true
        // after Cancel.
        EXPECT_EQ(tuplet.bShowSecond, !bOk);
        EXPECT_EQ(tuplet.bHidden, bOk);
        EXPECT_EQ(tuplet.bAllSymbols, bOk);
        // The second combo box is never touched, so its flag stays false with either button.
        EXPECT_FALSE(tuplet.bAllSubsequent);
        // The text is not rebuilt from the new ratio: it still reads 3:2 after OK has stored 5.
        EXPECT_EQ(tuplet.text, CString("3:2"));
    }
}

} // namespace
} // namespace tv
