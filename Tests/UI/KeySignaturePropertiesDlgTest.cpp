/*
 * Runs the key signature and time signature dialogs on their real forms and checks what they show
 * and what they write back. A test fills a small structure, passes it to the dialog's Run, and a
 * step function reads and works the widgets before pressing OK or Cancel. The structure is then
 * compared with the expected answer: OK stores the accepted choices, Cancel leaves the values as
 * given.
 */
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/KeySignaturePropertiesDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace symboltest;

// Collects the texts in row order, so that one comparison covers the number of rows, their wording
// and their order.
QStringList SignatureItems(QComboBox* pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i)
        items << pCombo->itemText(i);
    return items;
}

// The index counts from seven flats upwards, with no accidentals at 7. Three flats are 7 - 3 = 4,
// two sharps 7 + 2 = 9, and seven sharps 14, the last row.
TEST(KeySignaturePropertiesDialog, ListsFifteenKeysAndAnswersTheIndexChosen)
{
    struct Case {
        const char* pszName;
        tagKeySignatureDialog given;
        QString strShown;
        QString strPicked;   // empty: none picked
        bool bClickCheck;
        bool bOk;
        tagKeySignatureDialog answer;
    };
    const Case cases[] = {
        {"3 flats to none", {4, false}, "3b", "-", false, true, {7, false}},
        {"none to 7 sharps", {7, true}, "-", "7#", false, true, {14, true}},
        {"2 sharps to 1 flat", {9, false}, "2#", "1b", true, true, {6, true}},
        {"7 flats, courtesy box cleared", {0, true}, "7b", "", true, true, {0, false}},
        {"cancel", {4, false}, "3b", "5#", true, false, {4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Run works on a copy, so c.given still holds the opening values for the checks inside the
        // step.
        tagKeySignatureDialog key = c.given;
        // Passed on as a function and not called here, because the step has to act while the
        // dialog is open.
        const auto open = [&] { return CKeySignaturePropertiesDlg::Run(key); };
        const int nResult = DriveSymbolDialog("CKeySignaturePropertiesDlg", open, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Key Signature properties");
            auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
            auto* pCheck = FormWidget<QCheckBox>(pDialog, "check1");
            EXPECT_EQ(SignatureItems(pCombo), QStringList({"7b", "6b", "5b", "4b", "3b", "2b", "1b", "-", "1#", "2#",
                                                           "3#", "4#", "5#", "6#", "7#"}));
            EXPECT_FALSE(pCombo->isEditable());
            EXPECT_EQ(pCombo->currentText(), c.strShown);
            EXPECT_EQ(pCheck->text(), "Don't show key change at the end of staff.");
            // The flag has the sense of the box's text: true means that the key change is not
            // shown at the end of the staff.
            EXPECT_EQ(pCheck->isChecked(), c.given.bChecked);
            if (!c.strPicked.isEmpty())
                pCombo->setCurrentIndex(pCombo->findText(c.strPicked));
            if (c.bClickCheck)
                pCheck->click();
            ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(key.nIndex, c.answer.nIndex);
        EXPECT_EQ(key.bChecked, c.answer.bChecked);
    }
}

// A signature is accepted as a number pair or as a letter form. The letter forms are stored with a
// beat type of 0: C is 4 and 0, C| is 2 and 0.
TEST(TimeSignaturePropertiesDialog, ReadsTheTypedOrChosenSignature)
{
    struct Case {
        const char* pszText;   // put over the shown text; null changes nothing
        int nBeats, nBeatType;
        QString strShown;
        QString strPicked;     // chosen from the list instead; empty: none
        int nAnswerBeats, nAnswerBeatType;
    };
    // Blanks around the text and the case of the letter do not matter, and "-3/4" is read as 3/4.
    // The beat types 1, 4, 8 and 128 pass, while 5 and 256 are refused. Zero beats, a lone number
    // and a missing beat count are refused too.
    const Case cases[] = {
        {nullptr, 5, 4, "5/4", "", 5, 4},
        {"7/8", 4, 4, "4/4", "", 7, 8},
        {" c ", 3, 4, "3/4", "", 4, 0},
        {"C|", 3, 4, "3/4", "", 2, 0},
        {"c|", 3, 4, "3/4", "", 2, 0},
        {"-3/4", 4, 4, "4/4", "", 3, 4},
        {"12/128", 4, 4, "4/4", "", 12, 128},
        {"1/1", 4, 4, "4/4", "", 1, 1},
        // Not accepted: the signature stays as it was.
        {"3/5", 4, 4, "4/4", "", 4, 4},
        {"0/4", 6, 8, "6/8", "", 6, 8},
        {"x", 6, 8, "6/8", "", 6, 8},
        {"4", 3, 4, "3/4", "", 3, 4},
        {"/4", 3, 4, "3/4", "", 3, 4},
        {"3/256", 3, 4, "3/4", "", 3, 4},
        {"", 3, 4, "3/4", "", 3, 4},
        // The symbol forms open as their letters.
        {nullptr, 2, 0, "C|", "4/4", 4, 4},
        {nullptr, 4, 0, "C", "", 4, 0},
        {nullptr, 3, 4, "3/4", "C|", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pszText != nullptr ? c.pszText : "(none)") << " over " << c.nBeats << "/"
                                        << c.nBeatType);
        tagTimeSignatureDialog meter{c.nBeats, c.nBeatType, false};
        const auto open = [&] { return CTimeSignaturePropertiesDlg::Run(meter); };
        const int nResult = DriveSymbolDialog("CTimeSignaturePropertiesDlg", open, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Time Signature properties");
            auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
            EXPECT_TRUE(pCombo->isEditable());
            EXPECT_EQ(SignatureItems(pCombo), QStringList({"12/8", "2/2", "2/4", "3/4", "3/8", "4/4", "4/8", "6/4",
                                                           "6/8", "8/8", "9/8", "C", "C|"}));
            EXPECT_EQ(pCombo->currentText(), c.strShown);
            // The current row must match the shown text exactly when the list contains it. For 3/4
            // both sides are true. 5/4 is not in the list, so findText gives -1 and the current
            // row must not claim to be 5/4.
            EXPECT_EQ(pCombo->itemText(pCombo->currentIndex()) == c.strShown, pCombo->findText(c.strShown) >= 0);
            // Set, not typed: the list's completion would make "4" "4/4".
            if (c.pszText != nullptr)
                pCombo->setEditText(c.pszText);
            if (!c.strPicked.isEmpty())
                pCombo->setCurrentIndex(pCombo->findText(c.strPicked));
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        // Refused text does not keep the dialog open: OK still answers IDOK, and the old signature
        // is what comes back.
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(meter.nNumerator, c.nAnswerBeats);
        EXPECT_EQ(meter.nDenominator, c.nAnswerBeatType);
    }
}

TEST(TimeSignaturePropertiesDialog, CourtesyBoxAndCancel)
{
    struct Case {
        bool bGiven;
        bool bClick;
        bool bOk;
        bool bAnswer;
    };
    // The cases are: tick the box, untick it, leave it ticked, and tick it but cancel, where the
    // flag must stay false.
    const Case cases[] = {{false, true, true, true}, {true, true, true, false}, {true, false, true, true},
                          {false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bGiven << c.bClick << c.bOk);
        tagTimeSignatureDialog meter{3, 4, c.bGiven};
        const auto open = [&] { return CTimeSignaturePropertiesDlg::Run(meter); };
        const int nResult = DriveSymbolDialog("CTimeSignaturePropertiesDlg", open, [&](TVQtDialog* pDialog) {
            auto* pCheck = FormWidget<QCheckBox>(pDialog, "check1");
            EXPECT_EQ(pCheck->text(), "Don't show signature change at the end of system.");
            EXPECT_EQ(pCheck->isChecked(), c.bGiven);
            if (c.bClick)
                pCheck->click();
            auto* pCombo = FormWidget<QComboBox>(pDialog, "combo1");
            // The old text is cleared first, as typing would otherwise add to "3/4". The keys are
            // sent one by one here; "6/8" is a row of the list and no other row begins with it, so
            // completion cannot turn it into something else.
            pCombo->lineEdit()->clear();
            QTest::keyClicks(pCombo->lineEdit(), "6/8");
            ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(meter.bChecked, c.bAnswer);
        // The signature is typed in the cancelled case as well, so 3/4 coming back shows that
        // Cancel drops the text along with the tick.
        EXPECT_EQ(meter.nNumerator, c.bOk ? 6 : 3);
        EXPECT_EQ(meter.nDenominator, c.bOk ? 8 : 4);
    }
}

} // namespace
} // namespace tv
