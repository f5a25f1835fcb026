/*
 * Runs the custom tabulature dialog and works its widgets as a user would. Each test hands
 * RunModalDialog a step that finds widgets by object name, changes them and ends the dialog;
 * RunNested does the same for the load and save dialogs opened from it. Afterwards the tests look
 * at the result code, the tuning handed back or the user's template file. That file is shared by
 * the tests, so the fixture deletes it before and after each one. Pitch lists run downwards, so a
 * key stands at item 127 - key.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/TabTemplates.h"
#include "UI/CustTabDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// The helpers use the results of findChild directly, so the object names here must match those in
// the forms.
class CustTabDlgTest : public testing::Test {
protected:
    // The folder is made first because one test writes the template file itself, and opening a
    // file does not create its folder. A file left from an earlier run would add entries to the
    // load dialog's list.
    CustTabDlgTest()
    {
        apptest::PreparedApp();
        EXPECT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        QFile::remove(UserTabTemplatesPath().ToQString());
    }
    ~CustTabDlgTest() override { QFile::remove(UserTabTemplatesPath().ToQString()); }

    // Strings count from 1 here but from 0 in m_tuning.keys, so string 6 is keys[5].
    static QComboBox* StringPitch(TVQtDialog* pDialog, int nString)
    {
        return pDialog->findChild<QComboBox*>(QString("cmbString%1").arg(nString));
    }
    static QLabel* StringLabel(TVQtDialog* pDialog, int nString)
    {
        return pDialog->findChild<QLabel*>(QString("stcString%1").arg(nString));
    }
    static QString MatchedName(TVQtDialog* pDialog) { return pDialog->findChild<QLabel*>("name")->text(); }
    static TVQtSpinBox* StringCount(TVQtDialog* pDialog)
    {
        return pDialog->findChild<TVQtSpinBox*>("numStringsUpdown");
    }
    // The shown rows' pitch names, from string 1.
    static QStringList ShownPitches(TVQtDialog* pDialog)
    {
        // isVisible is true only while the dialog itself is on screen, so this must be called from
        // within a step.
        QStringList names;
        for (int n = 1; n <= TAB_MAX_STRINGS; ++n) {
            if (StringPitch(pDialog, n)->isVisible())
                names << StringPitch(pDialog, n)->currentText();
        }
        return names;
    }
    static void PressCustTabButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
    {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
    // Keeps handling events instead of sleeping, because the dialog's timer can only fire while
    // events are processed.
    static void WaitEventsFor(int nMilliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < nMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Clicks the button of the form; the nested dialog of the object name
    // that it opens runs the step, which ends it.
    static void RunNested(TVQtDialog* pDialog, const char* pszButton, const char* pszNested,
                          const std::function<void(TVQtDialog*)>& step)
    {
        // The click returns only once the nested dialog has closed, so the driver must exist
        // before it and the flag is read after it. The flag catches a button that opens nothing or
        // opens another dialog.
        bool bRan = false;
        ModalDriver driver([&](TVQtDialog* pNested) {
            if (pNested->objectName() != pszNested)
                return false;
            bRan = true;
            step(pNested);
            return true;
        });
        pDialog->findChild<QPushButton*>(pszButton)->click();
        EXPECT_TRUE(bRan) << pszNested;
    }
};

TEST_F(CustTabDlgTest, DefaultTuningOpensOnSixRowsNamedStandard)
{
    CCustTabDlg dlg;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Custom tabulature");
        EXPECT_EQ(ShownPitches(pDialog), QStringList({"E-6", "B-5", "G-5", "D-5", "A-4", "E-4"}));
        EXPECT_EQ(StringLabel(pDialog, 6)->text(), "6");
        EXPECT_FALSE(StringLabel(pDialog, 7)->isVisible());
        EXPECT_EQ(StringCount(pDialog)->value(), 6);
        EXPECT_EQ(MatchedName(pDialog), "Standard 6-string");
        // 128 items from G-10 down to C-0; item 127 - 60 is C-5.
        QComboBox* pFirst = StringPitch(pDialog, 1);
        ASSERT_EQ(pFirst->count(), 128);
        // The number in a name is the key divided by 12 and the note is the remainder: 127 is 10 *
        // 12 + 7, G-10, and 63 is 5 * 12 + 3, D#-5.
        EXPECT_EQ(pFirst->itemText(0), "G-10");
        EXPECT_EQ(pFirst->itemText(127 - 60), "C-5");
        EXPECT_EQ(pFirst->itemText(127 - 63), "D#-5");
        EXPECT_EQ(pFirst->itemText(127), "C-0");
        PressCustTabButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_tuning.nStrings, 6);
    EXPECT_EQ(dlg.m_tuning.keys[0], 76);
    EXPECT_EQ(dlg.m_tuning.keys[5], 52);
}

TEST_F(CustTabDlgTest, ChangedKeyClearsTheNameAfterTheTimerAndRestoresIt)
{
    CCustTabDlg dlg;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        // Drop D: string 6 from E-4 to D-4.
        StringPitch(pDialog, 6)->setCurrentIndex(127 - 50);
        // The name is still the old one, since a changed pitch is matched only when the timer
        // fires; 350 ms is long enough for that.
        EXPECT_EQ(MatchedName(pDialog), "Standard 6-string");
        WaitEventsFor(350);
        EXPECT_EQ(MatchedName(pDialog), "Drop \"D\" 6-string");
        // Key 51 is D#-4, which fits no template with these other strings, so the name becomes
        // empty.
        StringPitch(pDialog, 6)->setCurrentIndex(127 - 51);
        WaitEventsFor(350);
        EXPECT_EQ(MatchedName(pDialog), "");
        StringPitch(pDialog, 6)->setCurrentIndex(127 - 52);
        WaitEventsFor(350);
        EXPECT_EQ(MatchedName(pDialog), "Standard 6-string");
        // OK follows without a wait, which shows that the new key is handed back even though the
        // timer has not fired.
        StringPitch(pDialog, 1)->setCurrentIndex(127 - 74);
        PressCustTabButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_tuning.keys[0], 74);
}

TEST_F(CustTabDlgTest, FewerStringsHideRowsWithoutLosingTheirKeys)
{
    CCustTabDlg dlg;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        // Taken before the count changes, to compare with the place after rows 4 to 6 are hidden.
        const QRect placeOfRow3 = StringPitch(pDialog, 3)->geometry();
        StringCount(pDialog)->setValue(3);
        EXPECT_EQ(ShownPitches(pDialog), QStringList({"E-6", "B-5", "G-5"}));
        EXPECT_FALSE(StringLabel(pDialog, 4)->isVisible());
        // No wait is needed here: a change of the string count updates the name at once, unlike a
        // change of pitch.
        EXPECT_EQ(MatchedName(pDialog), "");
        // The rows left keep their places.
        EXPECT_EQ(StringPitch(pDialog, 3)->geometry(), placeOfRow3);
        StringCount(pDialog)->setValue(6);
        EXPECT_EQ(ShownPitches(pDialog), QStringList({"E-6", "B-5", "G-5", "D-5", "A-4", "E-4"}));
        EXPECT_EQ(MatchedName(pDialog), "Standard 6-string");
        StringCount(pDialog)->setValue(2);
        PressCustTabButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_tuning.nStrings, 2);
    // Only two strings are in use, yet the key of the hidden sixth row is still handed back.
    EXPECT_EQ(dlg.m_tuning.keys[5], 52);
}

TEST_F(CustTabDlgTest, LoadingPedalSteelShowsTenRowsAndItsName)
{
    CCustTabDlg dlg;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        RunNested(pDialog, "loadTemplate", "CLoadTemplateDlg", [](TVQtDialog* pLoad) {
            auto* pCombo = pLoad->findChild<QComboBox*>("templateCombo");
            // findText gives -1 for a missing name, which would leave the combo box without a
            // selection.
            pCombo->setCurrentIndex(pCombo->findText("Pedal Steel E9"));
            PressCustTabButton(pLoad, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(StringCount(pDialog)->value(), 10);
        EXPECT_EQ(ShownPitches(pDialog),
                  QStringList({"F#-6", "D#-6", "G#-6", "E-6", "B-5", "G#-5", "F#-5", "E-5", "D-5", "B-4"}));
        EXPECT_EQ(MatchedName(pDialog), "Pedal Steel E9");
        // Cancelling the load dialog changes nothing.
        RunNested(pDialog, "loadTemplate", "CLoadTemplateDlg",
                  [](TVQtDialog* pLoad) { PressCustTabButton(pLoad, QDialogButtonBox::Cancel); });
        EXPECT_EQ(StringCount(pDialog)->value(), 10);
        PressCustTabButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_tuning.nStrings, 10);
    // The rows keep the template's order and are not sorted by pitch: string 3 is G#-6, 6 * 12 + 8
    // = 80, higher than string 1. The last, B-4, is 4 * 12 + 11 = 59.
    EXPECT_EQ(dlg.m_tuning.keys[2], 80);
    EXPECT_EQ(dlg.m_tuning.keys[9], 59);
}

TEST_F(CustTabDlgTest, SavedTuningIsListedByTheLoadDialog)
{
    CCustTabDlg dlg;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        StringCount(pDialog)->setValue(4);
        // Key 55 is G-4; it replaces the default D-5, key 62, on the fourth string.
        StringPitch(pDialog, 4)->setCurrentIndex(127 - 55);
        RunNested(pDialog, "saveAsTemplate", "CSaveTemplateDlg", [](TVQtDialog* pSave) {
            // The outer blanks are dropped on saving, while the two inner ones are kept.
            pSave->findChild<QComboBox*>("newTemplateName")->lineEdit()->setText(" Tenor  banjo ");
            PressCustTabButton(pSave, QDialogButtonBox::Ok);
        });
        RunNested(pDialog, "loadTemplate", "CLoadTemplateDlg", [](TVQtDialog* pLoad) {
            auto* pCombo = pLoad->findChild<QComboBox*>("templateCombo");
            // The count includes the template just saved, so it holds only if the file did not
            // exist at the start.
            EXPECT_EQ(pCombo->count(), 17);
            EXPECT_GE(pCombo->findText("Tenor  banjo"), 0);
            PressCustTabButton(pLoad, QDialogButtonBox::Cancel);
        });
        PressCustTabButton(pDialog, QDialogButtonBox::Cancel);
    });
    // Cancelling the main dialog does not take back the template, which was written when the save
    // dialog ended with OK.
    EXPECT_EQ(nResult, IDCANCEL);
    QFile file(UserTabTemplatesPath().ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A line holds the name, the string count and that many keys from string 1. Blanks separate
    // the fields, so each blank within the name is stored as an underscore. The keys of the hidden
    // rows 5 and 6 are not written.
    EXPECT_EQ(file.readAll().toStdString(), "Tenor__banjo 4 76 71 67 55\n");
}

TEST_F(CustTabDlgTest, SavingOverADamagedFileAsksAndNoKeepsIt)
{
    // The first line is sound; the second announces 21 strings but gives only three keys.
    const std::string damaged = "Mine 4 76 71 67 62\nBroken 21 1 2 3\n";
    struct Case {
        int nAnswer;
        std::string fileAfter;
    };
    // No leaves the file byte for byte as it was. Yes keeps the readable line, drops the broken
    // one and adds the new template with the default six strings.
    const Case cases[] = {
        {QMessageBox::No, damaged},
        {QMessageBox::Yes, "Mine 4 76 71 67 62\nNew 6 76 71 67 62 57 52\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nAnswer);
        {
            // The inner block closes the file, so its contents are written out before the dialog
            // reads them. It is written anew for each case because Yes changes it.
            QFile file(UserTabTemplatesPath().ToQString());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged.data(), static_cast<qint64>(damaged.size()));
        }
        // Must be in place before the dialog runs, as it answers the question that saving raises.
        ScriptedMessageBoxes boxes([&](QMessageBox&) { return c.nAnswer; });
        CCustTabDlg dlg;
        RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
            RunNested(pDialog, "saveAsTemplate", "CSaveTemplateDlg", [](TVQtDialog* pSave) {
                pSave->findChild<QComboBox*>("newTemplateName")->lineEdit()->setText("New");
                PressCustTabButton(pSave, QDialogButtonBox::Ok);
            });
            PressCustTabButton(pDialog, QDialogButtonBox::Cancel);
        });
        // One question per save, whichever answer is given.
        EXPECT_EQ(boxes.Texts().size(), 1u);
        QFile file(UserTabTemplatesPath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), c.fileAfter);
    }
}

TEST_F(CustTabDlgTest, CancelHandsNothingBack)
{
    CCustTabDlg dlg;
    // A count set before opening is respected: the dialog starts with the first four default
    // strings.
    dlg.m_tuning.nStrings = 4;
    const int nResult = RunModalDialog(dlg, "CCustTabDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(ShownPitches(pDialog), QStringList({"E-6", "B-5", "G-5", "D-5"}));
        StringCount(pDialog)->setValue(9);
        // Item 0 is the highest key, 127, so both the count and a pitch differ from the start when
        // Cancel is pressed.
        StringPitch(pDialog, 1)->setCurrentIndex(0);
        PressCustTabButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // The flag is what is checked here; the tuning itself is not compared.
    EXPECT_FALSE(dlg.m_bInitialised);
}

} // namespace
} // namespace tv
