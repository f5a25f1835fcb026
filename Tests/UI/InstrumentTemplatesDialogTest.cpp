// "Instrument Templates": the in-place editors of the four columns, OK and
// Cancel while one is open, a percussion template's cells, "Add" up to the
// table's size, and "Default" with the user's list missing or damaged.

#include "Mac/MacMFC/Paths.h"
#include "Resources/MidiNames.h"
#include "UI/InstrumentTemplatesDialog.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tv {
namespace {

using namespace symboltest;

// Prepares a dialog with the built-in templates and no stored list on disk, and gives the tests
// the means to run its form and click its cells. GoogleTest builds a new fixture for each test, so
// edits to dlg do not carry over. The file at DefaultPath() would, which is why it is removed both
// before and after a test.
class InstrumentTemplatesDialogTest : public ::testing::Test {
protected:
    InstrumentTemplatesDialogTest()
    {
        apptest::PreparedApp();
        // The folder has to exist first, since opening a file for writing does not create the
        // folders above it.
        QDir().mkpath(PathInAppDataDir("").ToQString());
        QFile::remove(DefaultPath());
        dlg.m_templates.LoadBuiltIn();
        // Row 1 becomes a percussion template whose program, 36, the drum list must show as its
        // current row. Row 0 gets a colour other than 0, so that a test can tell whether OK keeps
        // it.
        dlg.m_templates.templates[1].percussion = true;
        dlg.m_templates.templates[1].program = 36;
        dlg.m_templates.templates[0].colour = 0x00FF00;
    }
    // QFile::remove deletes files, not folders, so a test that puts a folder at this path has to
    // remove it itself.
    ~InstrumentTemplatesDialogTest() override { QFile::remove(DefaultPath()); }

    static QString DefaultPath() { return PathInAppDataDir(INSTRUMENT_TEMPLATES_FILE).ToQString(); }

    // The dialog object outlives its form: the step works on the open form, and the tests read the
    // results from dlg after this returns.
    int Run(const std::function<void(TVQtDialog*)>& step)
    {
        return RunSymbolDialog(dlg, "CInstrumentTemplatesDlg", step);
    }

    // A press on the cell as a user makes it.
    void ClickCell(TVQtDialog* pDialog, int nRow, int nColumn)
    {
        // The click lands 3 pixels inside the column's left edge. Column 0 starts at the list's
        // edge, so x is 3; column 3 starts at bounds[2], so x is bounds[2] + 3. The event goes to
        // the viewport because an item view takes its mouse input there, and visualItemRect uses
        // the same coordinates.
        auto* pList = FormWidget<QListWidget>(pDialog, "listWidget");
        const QRect row = pList->visualItemRect(pList->item(nRow));
        const auto bounds = dlg.ColumnBoundaries();
        const int x = nColumn == 0 ? 3 : bounds[static_cast<size_t>(nColumn - 1)] + 3;
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    }

    CInstrumentTemplatesDialog dlg;
};

// One session runs through several edits in order, each starting with no editor open. OK has two
// meanings here: with an editor open it commits the cell and the dialog stays, with none open it
// closes the dialog.
TEST_F(InstrumentTemplatesDialogTest, CellEditorsCommitOnOkAndCloseOnCancel)
{
    // Copied before the form opens, because the first edit replaces this name with "Lute".
    const std::string firstName = dlg.m_templates.templates[0].name;
    const int nResult = Run([&](TVQtDialog* pDialog) {
        auto* pEdit = FormWidget<QLineEdit>(pDialog, "hiddenEdt2");
        auto* pTranspose = FormWidget<QComboBox>(pDialog, "hiddenCmb7");
        auto* pDrums = FormWidget<QComboBox>(pDialog, "hiddenCmb9");
        auto* pAdd = FormWidget<QPushButton>(pDialog, "btnAdd");
        // The rows count down from +24, so row i stands for 24 - i: row 0 is 24, row 48 is -24,
        // which makes 49 rows.
        EXPECT_EQ(pTranspose->count(), 49);
        EXPECT_EQ(pTranspose->itemText(0), QString("24"));
        EXPECT_EQ(pTranspose->itemText(48), QString("-24"));

        // The name: a click opens the line edit of 25 characters.
        ClickCell(pDialog, 0, 0);
        EXPECT_TRUE(pEdit->isVisible());
        EXPECT_EQ(pEdit->maxLength(), 25);
        EXPECT_EQ(pEdit->text().toStdString(), firstName);
        // "Add" is off as long as a cell is being edited and comes back once the edit is
        // committed.
        EXPECT_FALSE(pAdd->isEnabled());
        pEdit->setText("Lute");
        ClickFormButton(pDialog, QDialogButtonBox::Ok);   // commits, stays open
        EXPECT_FALSE(pEdit->isVisible());
        EXPECT_STREQ(dlg.m_templates.templates[0].name, "Lute");
        EXPECT_TRUE(pAdd->isEnabled());

        // The abbreviation, cancelled: nothing is written.
        ASSERT_TRUE(dlg.OpenEditor(0, CInstrumentTemplatesDialog::COLUMN_ABBREVIATION));
        // The name and the abbreviation share this line edit, so its limit has to be set anew at
        // each opening: 25 before, 11 now.
        EXPECT_EQ(pEdit->maxLength(), 11);
        pEdit->setText("Xx");
        ClickFormButton(pDialog, QDialogButtonBox::Cancel);   // closes the editor only
        EXPECT_FALSE(pEdit->isVisible());
        EXPECT_STRNE(dlg.m_templates.templates[0].abbreviation, "Xx");

        // The transposition: the first row is +24.
        ClickCell(pDialog, 0, 3);
        EXPECT_TRUE(pTranspose->isVisible());
        pTranspose->setCurrentIndex(0);
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dlg.m_templates.templates[0].transpose, 24);

        // A percussion template: no transposition editor; drum names for
        // its instrument.
        EXPECT_FALSE(dlg.OpenEditor(1, CInstrumentTemplatesDialog::COLUMN_TRANSPOSE));
        EXPECT_FALSE(pTranspose->isVisible());
        ASSERT_TRUE(dlg.OpenEditor(1, CInstrumentTemplatesDialog::COLUMN_INSTRUMENT));
        EXPECT_TRUE(pDrums->isVisible());
        // The row number is the program itself: program 36 opens at row 36, and choosing row 38
        // stores 38. The names depend on the set's drum scheme, so the expected text is looked up
        // with the same scheme.
        EXPECT_EQ(pDrums->count(), 128);
        EXPECT_EQ(pDrums->currentIndex(), 36);
        EXPECT_EQ(pDrums->itemText(38), GetDrumName(38, dlg.m_templates.drumScheme).ToQString());
        pDrums->setCurrentIndex(38);
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dlg.m_templates.templates[1].program, 38);

        // A resize commits an open edit too.
        ASSERT_TRUE(dlg.OpenEditor(2, CInstrumentTemplatesDialog::COLUMN_ABBREVIATION));
        pEdit->setText("Rsz");
        pDialog->resize(pDialog->width() + 40, pDialog->height());
        // Lets a resize event that is still queued arrive before the editor's state is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(dlg.IsEditing());
        EXPECT_STREQ(dlg.m_templates.templates[2].abbreviation, "Rsz");
        // The resize has already closed the editor, so this OK ends the dialog and gives IDOK.
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_templates.templates[0].colour, 0x00FF00u);
    EXPECT_TRUE(dlg.m_bHasSelection);
    // The selection reported is row 2, the last one whose editor was opened.
    EXPECT_EQ(dlg.m_strSelectedName, CString(dlg.m_templates.templates[2].name));
    // OK alone changes the table in memory; the default file is not written, as the "apply" box
    // was left unticked.
    EXPECT_FALSE(QFile::exists(DefaultPath()));
}

TEST_F(InstrumentTemplatesDialogTest, AddGivesAPianoUntilTheTableIsFull)
{
    // The old count is also the index of the row that "Add" appends.
    const int nCount = dlg.m_templates.count;
    Run([&](TVQtDialog* pDialog) {
        FormWidget<QPushButton>(pDialog, "btnAdd")->click();
        EXPECT_TRUE(FormWidget<QLineEdit>(pDialog, "hiddenEdt2")->isVisible());
        // "Add" opens the name editor on the new row, so the first OK commits the name and the
        // second closes the dialog.
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(dlg.m_templates.count, nCount + 1);
    const CInstrumentTemplate& added = dlg.m_templates.templates[nCount];
    EXPECT_STREQ(added.name, "Piano");
    EXPECT_STREQ(added.abbreviation, "Pia");
    EXPECT_EQ(added.program, 0);
    EXPECT_EQ(added.transpose, 0);
    EXPECT_EQ(added.colour, 0u);
    EXPECT_FALSE(added.percussion);

    CInstrumentTemplatesDialog full;
    full.m_templates.LoadBuiltIn();
    // AddTemplate returns a negative value once the table is full, which ends the loop.
    while (full.m_templates.AddTemplate() >= 0) {
    }
    ASSERT_EQ(full.m_templates.count, MAX_INSTRUMENT_TEMPLATES);
    RunSymbolDialog(full, "CInstrumentTemplatesDlg", [&](TVQtDialog* pDialog) {
        EXPECT_FALSE(FormWidget<QPushButton>(pDialog, "btnAdd")->isEnabled());
        ClickFormButton(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(InstrumentTemplatesDialogTest, ApplyForFutureFilesStoresTheListAndAFailedWriteIsReported)
{
    // A name that the built-in list does not supply shows that the file read back below came from
    // this table.
    dlg.m_templates.templates[0].SetName("Stored");
    Run([&](TVQtDialog* pDialog) {
        FormWidget<QCheckBox>(pDialog, "checkBoxApplySettings")->click();
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    CInstrumentTemplateSet read;
    ASSERT_TRUE(read.Load(PathInAppDataDir(INSTRUMENT_TEMPLATES_FILE)));
    EXPECT_STREQ(read.templates[0].name, "Stored");

    // A folder in the file's place cannot be written.
    QFile::remove(DefaultPath());
    // The stored file was removed just above because mkpath cannot create a folder where a file of
    // that name exists.
    ASSERT_TRUE(QDir().mkpath(DefaultPath()));
    CInstrumentTemplatesDialog failing;
    failing.m_templates.LoadBuiltIn();
    apptest::ScriptedMessageBoxes boxes;
    RunSymbolDialog(failing, "CInstrumentTemplatesDlg", [&](TVQtDialog* pDialog) {
        // The dialog is cancelled afterwards and one message is still expected, so the report
        // belongs to the click on this button.
        FormWidget<QPushButton>(pDialog, "btnResetDefault")->click();
        ClickFormButton(pDialog, QDialogButtonBox::Cancel);
    });
    // Removed before the assertions, since a failing ASSERT leaves the test at once and the folder
    // would block later tests.
    QDir().rmdir(DefaultPath());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains(INSTRUMENT_TEMPLATES_FILE));
}

// Each case starts from a table whose first name is "Changed" and looks at two results, the table
// in memory and the file on disk. Both must hold the built-in list or both must be left alone.
TEST_F(InstrumentTemplatesDialogTest, DefaultCreatesAMissingListAndAsksBeforeReplacingADamagedOne)
{
    CInstrumentTemplateSet builtIn;
    builtIn.LoadBuiltIn();
    struct Case {
        const char* pszName;
        const char* pszFile;   // null: no file
        bool bAgree;
        bool bAsked;
        bool bBuiltIn;   // the table and the file hold the built-in list after
    };
    const Case cases[] = {
        {"no file", nullptr, false, false, true},
        {"damaged, kept", "not a template file\n", false, true, false},
        {"damaged, replaced", "not a template file\n", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The previous case leaves a file behind, so it is cleared before the next one is set up.
        QFile::remove(DefaultPath());
        if (c.pszFile != nullptr) {
            // The inner block closes the file, and so flushes it, before the dialog reads it.
            QFile file(DefaultPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.pszFile);
        }
        CInstrumentTemplatesDialog run;
        run.m_templates.LoadBuiltIn();
        run.m_templates.templates[0].SetName("Changed");
        // Answers the question with the case's choice. In the "no file" case no box may appear, so
        // its bAgree value has no effect.
        apptest::ScriptedMessageBoxes boxes(
            [&c](QMessageBox&) { return int(c.bAgree ? QMessageBox::Yes : QMessageBox::No); });
        RunSymbolDialog(run, "CInstrumentTemplatesDlg", [&](TVQtDialog* pDialog) {
            FormWidget<QPushButton>(pDialog, "btnDefault")->click();
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(boxes.Texts().size(), c.bAsked ? 1u : 0u);
        EXPECT_EQ(std::string(run.m_templates.templates[0].name), c.bBuiltIn ? builtIn.templates[0].name : "Changed");
        QFile file(DefaultPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        if (c.bBuiltIn) {
            CInstrumentTemplateSet read;
            EXPECT_TRUE(read.Load(PathInAppDataDir(INSTRUMENT_TEMPLATES_FILE)));
            EXPECT_EQ(read.count, builtIn.count);
        } else {
            // After a No the damaged file must be the same byte for byte, even though the dialog
            // was closed with OK.
            EXPECT_EQ(stored, QByteArray(c.pszFile));
        }
    }
}

} // namespace
} // namespace tv
