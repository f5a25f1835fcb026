/*
 * Checks the hooks through which score code opens the symbol dialogs. Each Run function forwards a
 * record to a runner that InstallSymbolDialogRunners supplies; with none set it answers IDCANCEL.
 * One test calls the functions with no runners, the other installs them and cancels each real
 * dialog, and both compare the records with their starting values. The runners are shared by the
 * whole program, so the tests clear them explicitly.
 */
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/SymbolDialogRunners.h"

#include "SymbolDialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// The start state: no symbol dialog runner installed.
void UninstallSymbolDialogRunners()
{
    // An empty function takes a runner out. A new kind of dialog needs its line here as well, or
    // its runner stays installed after the test that set it.
    SetTupletDialogRunner({});
    SetEndingDialogRunner({});
    SetArpeggioDialogRunner({});
    SetBarlineDialogRunner({});
    SetKeySignatureDialogRunner({});
    SetTimeSignatureDialogRunner({});
    SetTrillDialogRunner({});
    SetMultiRestCountDialogRunner({});
    SetStemPropertiesDialogRunner({});
    SetValueDialogRunner({});
    SetExpressionDialogRunner({});
}

// Without a runner installed each symbol dialog answers Cancel and leaves
// the record as the opener filled it.
TEST(SymbolDialogRunners, AnswerCancelWhenUninstalled)
{
    // An earlier test in the same process may have installed the runners, so the start state is
    // made here and not assumed.
    UninstallSymbolDialogRunners();

    tagTupletDialog tuplet{5, 4, "3"};
    EXPECT_EQ(RunTupletDialog(tuplet), IDCANCEL);
    EXPECT_EQ(tuplet.nActual, 5);
    DWORD dwEndings = 5;
    EXPECT_EQ(RunEndingDialog(dwEndings), IDCANCEL);
    EXPECT_EQ(dwEndings, 5u);
    tagArpeggioDialog arpeggio{50};
    EXPECT_EQ(RunArpeggioDialog(arpeggio), IDCANCEL);
    EXPECT_EQ(arpeggio.nValue, 50);
    // Only the repeat index is given a value of its own, so that a change to the record can be
    // seen.
    tagBarlineDialog barline;
    barline.nRepeatIndex = 7;
    EXPECT_EQ(RunBarlineDialog(barline), IDCANCEL);
    EXPECT_EQ(barline.nRepeatIndex, 7);
    tagKeySignatureDialog key{4, true};
    EXPECT_EQ(RunKeySignatureDialog(key), IDCANCEL);
    EXPECT_EQ(key.nIndex, 4);
    tagTimeSignatureDialog meter{5, 4, false};
    EXPECT_EQ(RunTimeSignatureDialog(meter), IDCANCEL);
    EXPECT_EQ(meter.nNumerator, 5);
    tagTrillDialog trill{12};
    EXPECT_EQ(RunTrillDialog(trill), IDCANCEL);
    EXPECT_EQ(trill.nLevel, 12);
    int nCount = 9;
    EXPECT_EQ(RunMultiRestCountDialog(nCount), IDCANCEL);
    EXPECT_EQ(nCount, 9);
    tagValueDialog values;
    values.nValue1 = 70;
    EXPECT_EQ(RunValueDialog(values), IDCANCEL);
    EXPECT_EQ(values.nValue1, 70);
    CString strExpression = "dolce";
    EXPECT_EQ(RunExpressionDialog(strExpression), IDCANCEL);
    EXPECT_EQ(strExpression, "dolce");
}

// Installed, each runner opens its own dialog; Cancel changes nothing.
TEST(SymbolDialogRunners, InstalledEachOpensItsDialog)
{
    // The openers below capture these records by reference, so they are declared outside the loop
    // and can be compared after it.
    tagTupletDialog tuplet{5, 4, "3"};
    DWORD dwEndings = 5;
    tagArpeggioDialog arpeggio{50};
    tagBarlineDialog barline;
    tagKeySignatureDialog key{4, true};
    tagTimeSignatureDialog meter{5, 4, false};
    tagTrillDialog trill{12};
    int nCount = 9;
    tagValueDialog values;
    values.label1 = "Volume";
    // The limits enclose the starting value 70, so the dialog opens on a value it can hold.
    values.nMin = 10;
    values.nMax = 127;
    values.nValue1 = 70;
    CString strExpression = "dolce";
    struct Case {
        const char* pszDialog;
        std::function<int()> open;
    };
    // Pairs the object name of each form with the call that should open it; a runner wired to the
    // wrong dialog does not match its name.
    const Case cases[] = {
        {"CTupletPropertiesDlg", [&] { return RunTupletDialog(tuplet); }},
        {"CAltEndRepDlg", [&] { return RunEndingDialog(dwEndings); }},
        {"CArpeggioPropDlg", [&] { return RunArpeggioDialog(arpeggio); }},
        {"CBarlinePropertiesDlg", [&] { return RunBarlineDialog(barline); }},
        {"CKeySignaturePropertiesDlg", [&] { return RunKeySignatureDialog(key); }},
        {"CTimeSignaturePropertiesDlg", [&] { return RunTimeSignatureDialog(meter); }},
        {"CTrillPropDlg", [&] { return RunTrillDialog(trill); }},
        {"CPalCustomRestDlg", [&] { return RunMultiRestCountDialog(nCount); }},
        {"CDynaChunkPropDlg", [&] { return RunValueDialog(values); }},
        {"CExpressionDlg", [&] { return RunExpressionDialog(strExpression); }},
    };
    apptest::PreparedApp();
    InstallSymbolDialogRunners();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszDialog);
        const int nResult = symboltest::DriveSymbolDialog(c.pszDialog, c.open, [](TVQtDialog* pDialog) {
            symboltest::ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
        // IDCANCEL alone proves little, as a missing runner gives the same answer. That the dialog
        // opened is shown by DriveSymbolDialog, which expects its step to have run.
        EXPECT_EQ(nResult, IDCANCEL);
    }
    // Comes before the comparisons, so the next test finds no runners whatever they report.
    UninstallSymbolDialogRunners();
    EXPECT_EQ(tuplet.nActual, 5);
    EXPECT_EQ(dwEndings, 5u);
    EXPECT_EQ(arpeggio.nValue, 50);
    EXPECT_EQ(key.nIndex, 4);
    EXPECT_EQ(meter.nNumerator, 5);
    EXPECT_EQ(trill.nLevel, 12);
    EXPECT_EQ(nCount, 9);
    EXPECT_EQ(values.nValue1, 70);
    EXPECT_EQ(strExpression, "dolce");
}

} // namespace
} // namespace tv
