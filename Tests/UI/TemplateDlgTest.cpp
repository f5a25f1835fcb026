/*
 * Drives the tab and drum set template dialogs, and the question asked before a damaged template
 * file is replaced. The fixture clears the two per-user files, and a test that needs stored
 * templates puts them there before it builds its dialog. RunModalDialog then shows the form and
 * hands it to a step, which finds the widgets by object name and presses OK or Cancel to end it.
 * What was chosen is checked afterwards, through the result code, m_strName and m_list.
 */
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Score/PercussionTemplates.h"
#include "Score/TabTemplates.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// The per-user template files start absent and are removed afterwards.
class TemplateDlgTest : public testing::Test {
protected:
    TemplateDlgTest()
    {
        apptest::PreparedApp();
        // QFile does not create missing directories, so without this WriteTemplateFile() could not
        // open its file on a fresh account.
        EXPECT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        RemoveFiles();
    }
    ~TemplateDlgTest() override { RemoveFiles(); }

    static void RemoveFiles()
    {
        // Removing a file that does not exist just returns false, so the result is ignored and the
        // same call serves before and after a test.
        QFile::remove(UserTabTemplatesPath().ToQString());
        QFile::remove(UserDrumSetTemplatesPath().ToQString());
    }
    static void WriteTemplateFile(const CString& strPath, const std::string& bytes)
    {
        QFile file(strPath.ToQString());
        // Truncate replaces what an earlier call left. The file is flushed and closed when it
        // leaves scope, before the dialog can read it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static QStringList ComboItems(QComboBox* pCombo)
    {
        // Positions in the result equal combo indexes, so indexOf() on it can feed
        // setCurrentIndex().
        QStringList items;
        for (int i = 0; i < pCombo->count(); ++i)
            items << pCombo->itemText(i);
        return items;
    }
    static void PressTemplateButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
    {
        // click() runs the connected handlers before it returns, so the caller can look at the
        // dialog's reaction on its next line.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
};

TEST_F(TemplateDlgTest, TabLoadDialogListsBuiltInAndUserTemplatesInNameOrder)
{
    // Each line is a name, the number of keys and that many keys; an underscore stands for a
    // blank, so the first shows as "My Banjo".
    WriteTemplateFile(UserTabTemplatesPath(), "My_Banjo 5 62 59 55 50 67\nDADGAD 6 74 69 67 62 57 38\n");
    CCustTabLoadTemplateDlg dlg;
    const int nResult = RunModalDialog(dlg, "CLoadTemplateDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Select template to load");
        auto* pCombo = pDialog->findChild<QComboBox*>("templateCombo");
        ASSERT_NE(pCombo, nullptr);
        const QStringList items = ComboItems(pCombo);
        // 16 built-in names plus "My Banjo"; "DADGAD" replaces a built-in entry and adds none.
        ASSERT_EQ(items.size(), 17);
        EXPECT_EQ(items.front(), "C6 6-string lap");
        EXPECT_EQ(items.indexOf("My Banjo"), items.indexOf("Hawaiian \"A\" 6-string") + 1);
        EXPECT_EQ(pCombo->currentIndex(), 0);
        pCombo->setCurrentIndex(items.indexOf("DADGAD"));
        PressTemplateButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(std::string(dlg.m_strName.GetString()), "DADGAD");
    // The caller takes the template from the dialog's own list, where the
    // user's replaced the built-in one.
    const TabTemplate& chosen = dlg.m_list.templates.at("DADGAD");
    EXPECT_FALSE(chosen.bBuiltIn);
    EXPECT_EQ(chosen.keys.back(), 38);
}

TEST_F(TemplateDlgTest, LoadDialogsOverAnEmptyListHandBackAnEmptyName)
{
    // A header alone: no percussion templates.
    WriteTemplateFile(UserDrumSetTemplatesPath(), "0\n5\n25");
    CDrumSetLoadTemplateDlg dlg;
    const int nResult = RunModalDialog(dlg, "CLoadTemplateDlg", [&](TVQtDialog* pDialog) {
        auto* pCombo = pDialog->findChild<QComboBox*>("templateCombo");
        EXPECT_EQ(pCombo->count(), 0);
        // Qt reports -1 as the current index of an empty combo box, so on OK there is no item to
        // take a name from.
        EXPECT_EQ(pCombo->currentIndex(), -1);
        PressTemplateButton(pDialog, QDialogButtonBox::Ok);
    });
    // OK still ends the dialog with IDOK, so a caller has to test the name for empty before it
    // looks up a template.
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(dlg.m_strName.IsEmpty());
    EXPECT_TRUE(dlg.m_list.templates.empty());
}

TEST_F(TemplateDlgTest, DrumSetLoadDialogWithoutAFileOffersTheDefault)
{
    CDrumSetLoadTemplateDlg dlg;
    const int nResult = RunModalDialog(dlg, "CLoadTemplateDlg", [&](TVQtDialog* pDialog) {
        // No file is not the same as a file with no templates: here one default entry is offered,
        // while the empty list above offers nothing.
        EXPECT_EQ(ComboItems(pDialog->findChild<QComboBox*>("templateCombo")), QStringList({"<default>"}));
        PressTemplateButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

TEST_F(TemplateDlgTest, SaveDialogTrimsTheNameAndStaysOpenWhileItIsEmpty)
{
    struct Case {
        const char* pszTyped;
        const char* pszName;   // null: OK keeps the dialog open
    };
    const Case cases[] = {
        {"  My tuning  ", "My tuning"},
        {"\tOpen C", "Open C"},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        CCustTabSaveTemplateDlg dlg;
        const int nResult = RunModalDialog(dlg, "CSaveTemplateDlg", [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Save as template");
            EXPECT_EQ(pDialog->findChild<QLabel*>("static1")->text(),
                      "NOTE: Saving a template will overwrite any existing template with the same name.");
            auto* pName = pDialog->findChild<QComboBox*>("newTemplateName");
            ASSERT_TRUE(pName->isEditable());
            // Every name, the built-in ones included; none chosen.
            EXPECT_EQ(pName->count(), 16);
            EXPECT_EQ(pName->currentText(), "");
            pName->lineEdit()->setText(c.pszTyped);
            PressTemplateButton(pDialog, QDialogButtonBox::Ok);
            // A name that is empty after trimming, as from three blanks, must leave the form up.
            // Cancel then ends it so that the modal run can return.
            EXPECT_EQ(pDialog->isVisible(), c.pszName == nullptr);
            if (c.pszName == nullptr)
                PressTemplateButton(pDialog, QDialogButtonBox::Cancel);
        });
        if (c.pszName == nullptr) {
            EXPECT_EQ(nResult, IDCANCEL);
            continue;
        }
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(std::string(dlg.m_strName.GetString()), c.pszName);
    }
}

TEST_F(TemplateDlgTest, DrumSetSaveDialogOffersTheStoredNames)
{
    PercussionMap map;
    InitDefaultPercussionMap(map);
    DrumSetTemplateList list;
    SetDrumSetTemplate(list, "Rock kit", map);
    SetDrumSetTemplate(list, "Jazz kit", map);
    ASSERT_TRUE(SaveDrumSetTemplates(list));
    CDrumSetSaveTemplateDlg dlg;
    const int nResult = RunModalDialog(dlg, "CSaveTemplateDlg", [&](TVQtDialog* pDialog) {
        auto* pName = pDialog->findChild<QComboBox*>("newTemplateName");
        // Stored as Rock, Jazz but listed by name, so index 1 is "Rock kit". The names come from
        // the file just saved, with no default entry added.
        EXPECT_EQ(ComboItems(pName), QStringList({"Jazz kit", "Rock kit"}));
        pName->setCurrentIndex(1);
        PressTemplateButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(std::string(dlg.m_strName.GetString()), "Rock kit");
}

TEST_F(TemplateDlgTest, ReplacingADamagedFileAsksFirst)
{
    struct Case {
        int nAnswer;
        bool bDamaged;
        bool bGoOn;
        size_t nQuestions;
    };
    // The last case scripts No for an intact file: going on with no question shows that the answer
    // was not needed.
    const Case cases[] = {
        {QMessageBox::Yes, true, true, 1},
        {QMessageBox::No, true, false, 1},
        {QMessageBox::No, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nAnswer << " damaged " << c.bDamaged);
        ScriptedMessageBoxes boxes([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            return c.nAnswer;
        });
        EXPECT_EQ(ConfirmTemplateFileReplace(c.bDamaged, UserTabTemplatesPath()), c.bGoOn);
        ASSERT_EQ(boxes.Texts().size(), c.nQuestions);
        if (c.nQuestions > 0) {
            EXPECT_TRUE(boxes.Texts()[0].startsWith("The template file \"tab_templates.dat\" holds templates"));
        }
    }
}

} // namespace
} // namespace tv
