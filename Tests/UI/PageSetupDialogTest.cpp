/*
 * Drives the page set-up dialog, mostly through modal runs, and checks what comes back: the result
 * code, the dialog's page list and the layouts file on disk. RunPageSetupWith starts DoModal, and
 * a driver hands the open dialog to a step that works the widgets by name and ends the run with a
 * button. Adding or editing a layout opens a nested editor, which an EditorScript made beforehand
 * answers. The fixture shares one settings scope, one dialog and one layouts path, and clears that
 * path around each test, so a test that needs stored layouts must save them before its run.
 */
#include "Mac/MacMFC/QtDialog.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/PageLayoutsFile.h"
#include "UI/PageTemplateSettings.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Score/ScorePageTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using apptest::ScriptedMessageBoxes;

// The page set-up dialog's widgets, found by their form names.
struct PageSetupForm {
    explicit PageSetupForm(TVQtDialog* p) : pDialog(p) {}

    // A missing widget fails the test under its name, but EXPECT does not leave the function, so
    // the caller still receives null.
    template <class W>
    W* Find(const char* pszName) const
    {
        W* pWidget = pDialog->findChild<W*>(pszName);
        EXPECT_NE(pWidget, nullptr) << pszName;
        return pWidget;
    }
    QComboBox* Combo(const char* pszName) const { return Find<QComboBox>(pszName); }
    QListWidget* List() const { return Find<QListWidget>("listWidget"); }
    QPushButton* Button(const char* pszName) const { return Find<QPushButton>(pszName); }
    QPushButton* BoxButton(QDialogButtonBox::StandardButton button) const
    {
        return Find<QDialogButtonBox>("buttonBox")->button(button);
    }
    QStringList ListTexts() const
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i)
            texts << List()->item(i)->text();
        return texts;
    }
    // setCurrentIndex sends currentIndexChanged, as a user's choice does, but not activated, and
    // it sends nothing if the entry is already current. A failed ASSERT here leaves just this
    // helper; the calling step carries on.
    void ChooseText(const char* pszCombo, const QString& strText) const
    {
        QComboBox* pCombo = Combo(pszCombo);
        const int nIndex = pCombo->findText(strText);
        ASSERT_GE(nIndex, 0) << strText.toStdString();
        pCombo->setCurrentIndex(nIndex);
    }
    void SelectRow(int nRow) const { List()->setCurrentRow(nRow); }

    TVQtDialog* pDialog;
};

// Runs the dialog modally; the step acts on it once and ends it.
int RunPageSetupWith(CDialogDocumentPageSetup& dialog, const std::function<void(const PageSetupForm&)>& step)
{
    // The driver has to exist before DoModal, which blocks until the dialog ends. The owner test
    // passes over other dialogs, such as a layout editor opened from within the step. False keeps
    // the driver waiting; true finishes it after one step.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->GetOwner() != &dialog)
            return false;
        step(PageSetupForm(pDialog));
        return true;
    });
    // A step whose ASSERT fails returns before its closing click, and nothing else in the step
    // would end the dialog. The check after DoModal turns a run that needed this guard into a
    // failure.
    ModalFailSafe failSafe(8000);
    const int nResult = static_cast<int>(dialog.DoModal());
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Drives each page layout editor that opens with the step; counts the runs.
class EditorScript {
public:
    // The driver's lambda holds this pointer, so the object must stay where it was made and
    // outlive the modal run it serves.
    explicit EditorScript(std::function<void(CPageTemplateSettings&, TVQtDialog*)> step)
        : m_driver([this, step](TVQtDialog* pDialog) {
              auto* pEditor = dynamic_cast<CPageTemplateSettings*>(pDialog->GetOwner());
              // Because the lambda keeps returning false, the same editor can be offered again.
              // HasEnded stops it from being driven and counted twice, which works as long as the
              // step itself ends the editor.
              if (pEditor == nullptr || pDialog->HasEnded())
                  return false;
              ++nRuns;
              step(*pEditor, pDialog);
              return false;   // every later editor too
          })
    {
    }
    int nRuns = 0;

private:
    // Declared after nRuns, so the counter is initialised before the driver that increments it and
    // is still there when the driver is destroyed.
    ModalDriver m_driver;
};

class PageSetupDialogTest : public testing::Test {
protected:
    PageSetupDialogTest()
    {
        // The dialog member already exists when this body runs, so its page list is filled by hand
        // below to agree with these settings. Unit 0 is inches, and the typed margins depend on
        // it: "2.0" must come back as 2 * UNITS_PER_INCH.
        settings.SetInt(PROPERTY_PAGE_UNITS, 0);
        settings.SetInt(PROPERTY_DEFAULT_PAPER, PAPER_LETTER);
        settings.SetInt(PROPERTY_DEFAULT_ORIENTATION, ORIENTATION_PORTRAIT);
        RemoveLayoutsFile();
        dialog.m_pageList.mode = PAGE_MODE_LOOSE_LEAF;
        dialog.m_pageList.paperKind = PAPER_LETTER;
        dialog.m_pageList.orientation = ORIENTATION_PORTRAIT;
    }
    ~PageSetupDialogTest() override { RemoveLayoutsFile(); }

    static void RemoveLayoutsFile()
    {
        // The path can hold a plain file or, after the failed-save test, a directory. One call
        // clears the directory and the other the file, and the call that does not apply changes
        // nothing, so the kind need not be tested first.
        const QString strPath = GetPageLayoutsFilePath(false).ToQString();
        QDir(strPath).removeRecursively();
        QFile::remove(strPath);
    }

    // Reads the library back from disk, so the checks see what was written and not what the dialog
    // holds in memory.
    static PageLayoutLibrary SavedLayouts()
    {
        PageLayoutLibrary layouts;
        LoadPageLayouts(layouts);
        return layouts;
    }

    page_test::SettingsScope settings;
    CDialogDocumentPageSetup dialog;
};

TEST_F(PageSetupDialogTest, LetterPortraitListsFourBuiltInRowsThatCannotBeEditedOrRemoved)
{
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        EXPECT_EQ(form.pDialog->windowTitle(), "Document Page Setup");
        EXPECT_EQ(form.ListTexts(), QStringList({"Default Header Page (Letter, Portrait)",
                                                 "Default Centered (Letter, Portrait)",
                                                 "Default Left (Letter, Portrait)", "Default Right (Letter, Portrait)"}));
        EXPECT_EQ(form.Find<QGroupBox>("groupBoxAvailableLayouts")->title(), "Available Letter (8.5 x 11 in.) Layouts");
        // Edit and Remove are checked after each selection because they depend on the current row;
        // the custom rows of the next test enable them.
        for (int nRow = 0; nRow < 4; ++nRow) {
            form.SelectRow(nRow);
            EXPECT_FALSE(form.Button("btnEdit")->isEnabled()) << nRow;
            EXPECT_FALSE(form.Button("btnRemove")->isEnabled()) << nRow;
        }
        // Loose leaf shows only the all-pages combo, on its positional choice.
        EXPECT_TRUE(form.Combo("comboBoxCenter")->isVisibleTo(form.pDialog));
        EXPECT_FALSE(form.Combo("comboBoxFront")->isVisibleTo(form.pDialog));
        EXPECT_FALSE(form.Combo("comboBoxLeft")->isVisibleTo(form.pDialog));
        EXPECT_EQ(form.Combo("comboBoxCenter")->currentText(), "Default Centered (Letter, Portrait)");
        // One part: no all-parts choice.
        EXPECT_FALSE(form.Find<QCheckBox>("checkBoxAllParts")->isVisibleTo(form.pDialog));
        form.BoxButton(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_FALSE(QFile::exists(GetPageLayoutsFilePath(false).ToQString())) << "Cancel writes nothing";
}

// The file starts with 24 built-ins and three custom pages, which become rows 0 to 2 under the
// Custom type. Removing row 2 also takes row 0, its equal but for the role, so 27 layouts become
// 25 and the edited one is last.
TEST_F(PageSetupDialogTest, CustomRowsAreEditableAndRemovingALayoutRemovesEveryEqualOne)
{
    PageLayoutLibrary layouts;
    CreateDefaultPageLayouts(layouts);
    // No size is set: the row texts below show that a new tagScorePage measures 8.5 x 11.0 in. A
    // custom row names its size where a standard row names its paper.
    tagScorePage twin;
    twin.name = "Twin";
    twin.paperKind = PAPER_CUSTOM;
    twin.orientation = ORIENTATION_PORTRAIT;
    tagScorePage other = twin;
    other.name = "Other";
    tagScorePage twinWithRole = twin;
    twinWithRole.pageRole = PAGE_ROLE_LEFT;   // the role is not compared
    layouts.insert(layouts.end(), {twin, other, twinWithRole});
    ASSERT_TRUE(SavePageLayouts(layouts));

    // Must be alive during the run, since it answers the removal question and keeps its text and
    // caption for the checks afterwards.
    ScriptedMessageBoxes boxes;
    EditorScript editor([](CPageTemplateSettings& settings, TVQtDialog* pEditor) {
        EXPECT_EQ(settings.m_record.name, "Other");
        pEditor->findChild<QLineEdit*>("lineEditName")->setText("Renamed");
        pEditor->findChild<QLineEdit*>("lineEditTopMargin")->setText("1.0");
        pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        form.ChooseText("comboBoxTypes", "Custom");
        EXPECT_EQ(form.Find<QGroupBox>("groupBoxAvailableLayouts")->title(), "Available Custom Layouts");
        ASSERT_EQ(form.List()->count(), 3);
        for (int nRow = 0; nRow < 3; ++nRow) {
            form.SelectRow(nRow);
            EXPECT_TRUE(form.Button("btnEdit")->isEnabled()) << nRow;
            EXPECT_TRUE(form.Button("btnRemove")->isEnabled()) << nRow;
        }
        form.SelectRow(1);
        form.Button("btnEdit")->click();
        EXPECT_EQ(form.List()->item(1)->text(), "Renamed (8.5 x 11.0 in., Portrait)");
        form.SelectRow(2);
        form.Button("btnRemove")->click();
        EXPECT_EQ(form.ListTexts(), QStringList({"Renamed (8.5 x 11.0 in., Portrait)"}));
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    // One question covers both equal layouts, although two rows disappear.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Do you want to remove the Twin (8.5 x 11.0 in., Portrait) template?");
    EXPECT_EQ(boxes.Captions()[0], "Document Page Setup");
    const PageLayoutLibrary saved = SavedLayouts();
    ASSERT_EQ(saved.size(), 25u);
    EXPECT_EQ(saved.back().name, "Renamed");
    EXPECT_EQ(saved.back().topMargin, UNITS_PER_INCH);
    EXPECT_EQ(editor.nRuns, 1);
    EXPECT_EQ(dialog.m_pageList.paperKind, PAPER_CUSTOM);
}

TEST_F(PageSetupDialogTest, AddRunsTheEditorAndApplyStoresTheNewLayoutAndEndsWithItsOwnResult)
{
    EditorScript editor([](CPageTemplateSettings&, TVQtDialog* pEditor) {
        auto* pName = pEditor->findChild<QLineEdit*>("lineEditName");
        EXPECT_EQ(pName->text(), "New Layout");
        // The editor opens on the paper chosen in the set-up dialog, not on the fixture's Letter.
        // The combo's index is the paper constant itself, and 210 mm is 8.27 in, shown as 8.3.
        EXPECT_EQ(pEditor->findChild<QComboBox*>("comboBoxType")->currentIndex(), PAPER_A4);
        EXPECT_EQ(pEditor->findChild<QLineEdit*>("lineEditPageWidth")->text(), "8.3");
        pName->setText("Wide");
        pEditor->findChild<QLineEdit*>("lineEditLeftMargin")->setText("2.0");
        pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        // A new mode takes the page list's paper again: the mode first.
        form.ChooseText("comboBoxMargins", "Facing");
        form.ChooseText("comboBoxTypes", "A4 (210 x 297 mm)");
        form.Button("btnAdd")->click();
        // The four built-ins for A4 portrait keep rows 0 to 3, so the added layout is row 4 and
        // can be edited at once.
        ASSERT_EQ(form.List()->count(), 5);
        EXPECT_EQ(form.List()->item(4)->text(), "Wide (A4, Portrait)");
        form.SelectRow(4);
        EXPECT_TRUE(form.Button("btnEdit")->isEnabled());
        form.ChooseText("comboBoxRight", "Wide (A4, Portrait)");
        form.BoxButton(QDialogButtonBox::Apply)->click();
    });
    EXPECT_EQ(editor.nRuns, 1);
    EXPECT_EQ(nResult, CDialogDocumentPageSetup::RESULT_APPLY);
    EXPECT_EQ(dialog.m_pageList.mode, PAGE_MODE_FACING);
    EXPECT_EQ(dialog.m_pageList.paperKind, PAPER_A4);
    // The page list's copy carries the role of the combo it was chosen in. The left combo was not
    // touched and keeps its built-in.
    const tagScorePage& right = dialog.m_pageList.GetDefault(PAGE_ROLE_RIGHT);
    EXPECT_EQ(right.name, "Wide");
    EXPECT_EQ(right.leftMargin, 2 * UNITS_PER_INCH);
    EXPECT_EQ(right.pageRole, PAGE_ROLE_RIGHT);
    EXPECT_EQ(dialog.m_pageList.GetDefault(PAGE_ROLE_LEFT).name, "Default Left");
    // Apply writes the library as OK does: 24 built-ins and the new layout.
    EXPECT_EQ(SavedLayouts().size(), 25u);
}

TEST_F(PageSetupDialogTest, AddIsRefusedWithAMessageOnceTheLibraryIsFull)
{
    PageLayoutLibrary layouts;
    CreateDefaultPageLayouts(layouts);
    // Pads the 24 built-ins with copies of one of them up to the limit of 255, so the very next
    // Add is one too many.
    layouts.resize(PAGE_LAYOUTS_MAX, layouts[5]);
    ASSERT_TRUE(SavePageLayouts(layouts));
    ScriptedMessageBoxes boxes;
    // Should an editor open after all, reject ends it; the run can then finish and the count of 0
    // below reports the mistake.
    EditorScript editor([](CPageTemplateSettings&, TVQtDialog* pEditor) { pEditor->reject(); });
    RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        form.Button("btnAdd")->click();
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(editor.nRuns, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("255")) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(SavedLayouts().size(), 255u);
}

TEST_F(PageSetupDialogTest, TheFirstOKOnAFreshInstallationWritesTheBuiltInsAndStoresTheChosenRoles)
{
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        form.ChooseText("comboBoxMargins", "Loose Leaf with Header Page");
        form.ChooseText("comboBoxOrientation", "Landscape");
        EXPECT_EQ(form.Combo("comboBoxFront")->currentText(), "Default Header Page (Letter, Landscape)");
        EXPECT_EQ(form.Combo("comboBoxCenter")->currentText(), "Default Centered (Letter, Landscape)");
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dialog.m_pageList.mode, PAGE_MODE_LOOSE_LEAF_HEADER);
    EXPECT_EQ(dialog.m_pageList.orientation, ORIENTATION_LANDSCAPE);
    const tagScorePage& front = dialog.m_pageList.GetDefault(PAGE_ROLE_HEADER);
    EXPECT_EQ(front.name, "Default Header Page");
    // Landscape swaps the sides, so the page is as wide as Letter is high.
    EXPECT_EQ(front.width, LETTER_HEIGHT);
    EXPECT_EQ(front.pageRole, PAGE_ROLE_HEADER);
    EXPECT_EQ(dialog.m_pageList.GetDefault(PAGE_ROLE_REGULAR).name, "Default Centered");

    QFile file(GetPageLayoutsFilePath(false).ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The length 11 is given because the second byte is zero; without it the text would be cut off
    // there.
    EXPECT_EQ(bytes.left(11), QByteArray("\x03\x00\x07VER 008\x18", 11));
    PageLayoutLibrary defaults;
    CreateDefaultPageLayouts(defaults);
    const PageLayoutLibrary saved = SavedLayouts();
    ASSERT_EQ(saved.size(), 24u);
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_TRUE(saved[i] == defaults[i]) << i;
        // Checked on its own because the comparison of two pages leaves the role out. Roles belong
        // to the page list's copies, not to the stored library.
        EXPECT_EQ(saved[i].pageRole, PAGE_ROLE_NOT_SET) << i;
    }
}

TEST_F(PageSetupDialogTest, AFailedSaveIsReportedAndThePageSettingsStillApply)
{
    // A directory standing where the file belongs makes the save fail.
    ASSERT_TRUE(QDir().mkpath(GetPageLayoutsFilePath(true).ToQString()));
    ScriptedMessageBoxes boxes;
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        form.ChooseText("comboBoxMargins", "Facing");
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    // The new mode is stored and the run ends with IDOK even though the library was not written; a
    // warning is all the user sees of it.
    EXPECT_EQ(dialog.m_pageList.mode, PAGE_MODE_FACING);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("could not be saved")) << boxes.Texts()[0].toStdString();
    EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
}

TEST_F(PageSetupDialogTest, RecognisedPagesOfferTheRecognitionModesAndTheSeparatorChoosesTheFirst)
{
    tagScorePage scanned;
    scanned.SetPaper(PAPER_A4, ORIENTATION_PORTRAIT);
    dialog.m_pageList.AddRecognizedPage(scanned);
    dialog.m_nPartCount = 2;
    ASSERT_EQ(dialog.GetRecognizedPageState(), 2);
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        QComboBox* pMode = form.Combo("comboBoxMargins");
        // Without a recognised page the combo has four modes, as the next test shows. Here two
        // recognition modes and the heading at index 2 are added, which makes 7.
        ASSERT_EQ(pMode->count(), 7);
        EXPECT_EQ(pMode->itemText(2), "----- Custom Layouts -----");
        // The heading is not a mode, so choosing it moves the selection on to a real entry. Pages
        // taken from recognition then leave no paper or layout to pick, hence the empty lists.
        pMode->setCurrentIndex(2);
        EXPECT_EQ(pMode->currentText(), "From Recognition");
        EXPECT_EQ(form.Combo("comboBoxTypes")->count(), 0);
        EXPECT_FALSE(form.Combo("comboBoxTypes")->isEnabled());
        EXPECT_EQ(form.List()->count(), 0);
        EXPECT_FALSE(form.Combo("comboBoxCenter")->isVisibleTo(form.pDialog));
        form.ChooseText("comboBoxMargins", "Center on Page");
        EXPECT_EQ(form.Combo("comboBoxTypes")->findText("Custom"), -1);
        EXPECT_FALSE(form.Button("btnAdd")->isEnabled());
        auto* pAllParts = form.Find<QCheckBox>("checkBoxAllParts");
        EXPECT_TRUE(pAllParts->isVisibleTo(form.pDialog));
        pAllParts->setChecked(true);
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dialog.m_pageList.mode, PAGE_MODE_FITTED);
    EXPECT_EQ(dialog.m_bAllParts, 1);
}

// The stored mode has no entry among the four offered, so the combo stands at -1 and OK must not
// overwrite the mode from it. The paper is a separate matter: unset, it is filled from the default
// setting, which is changed to A4 here to tell it from the fixture's Letter.
TEST_F(PageSetupDialogTest, AModeWithoutItsItemLeavesTheListsEmptyAndOKKeepsTheMode)
{
    dialog.m_pageList.mode = PAGE_MODE_FROM_RECOGNITION;   // but no recognised page
    dialog.m_pageList.paperKind = PAPER_NOT_SET;
    settings.SetInt(PROPERTY_DEFAULT_PAPER, PAPER_A4);
    const int nResult = RunPageSetupWith(dialog, [](const PageSetupForm& form) {
        EXPECT_EQ(form.Combo("comboBoxMargins")->count(), 4);
        EXPECT_EQ(form.Combo("comboBoxMargins")->currentIndex(), -1);
        EXPECT_EQ(form.Combo("comboBoxTypes")->currentText(), "A4 (210 x 297 mm)");
        EXPECT_EQ(form.List()->count(), 0);
        EXPECT_EQ(form.Combo("comboBoxFront")->count(), 0);
        form.BoxButton(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dialog.m_pageList.mode, PAGE_MODE_FROM_RECOGNITION);
    EXPECT_EQ(dialog.m_pageList.paperKind, PAPER_A4) << "the unset paper took the default setting";
}

TEST_F(PageSetupDialogTest, FitToPageAndFormatScoreEndWithoutStoringOrSaving)
{
    // A copy is needed because the same dialog object goes through both runs. The first changes
    // the mode combo before leaving, so an unchanged mode proves that the choice was dropped.
    const CScorePageList before = dialog.m_pageList;
    EXPECT_EQ(RunPageSetupWith(dialog,
                               [](const PageSetupForm& form) {
                                   form.ChooseText("comboBoxMargins", "Facing");
                                   form.Button("btnFitToPage")->click();
                               }),
              CDialogDocumentPageSetup::RESULT_FIT_TO_PAGE);
    EXPECT_EQ(dialog.m_pageList.mode, before.mode);
    EXPECT_EQ(RunPageSetupWith(dialog, [](const PageSetupForm& form) { form.Button("btnFormatScore")->click(); }),
              IDCANCEL);
    EXPECT_FALSE(QFile::exists(GetPageLayoutsFilePath(false).ToQString()));
}

TEST_F(PageSetupDialogTest, CentringOnThePageTakesTheFirstRecognisedPagesOrientationAndEndsWithOK)
{
    struct Case {
        int nOrientation;
        int nWidth;
        int nHeight;
        int nExpected;
    };
    // An orientation that is set wins over the size: the first page is wider than high and stays
    // portrait. If it is not set, 80000 x 60000 gives landscape and 60000 x 80000 portrait. The
    // value 7 counts as set and ends as landscape, even on a tall page.
    const Case cases[] = {
        {ORIENTATION_PORTRAIT, 80000, 60000, ORIENTATION_PORTRAIT},
        {ORIENTATION_NOT_SET, 80000, 60000, ORIENTATION_LANDSCAPE},
        {ORIENTATION_NOT_SET, 60000, 80000, ORIENTATION_PORTRAIT},
        {7, 60000, 80000, ORIENTATION_LANDSCAPE},
    };
    for (const Case& c : cases) {
        // Joins the given and the expected orientation in one number, which tells the two unset
        // cases apart.
        SCOPED_TRACE(c.nOrientation * 10 + c.nExpected);
        CDialogDocumentPageSetup automatic;
        tagScorePage scanned;
        scanned.width = c.nWidth;
        scanned.height = c.nHeight;
        scanned.orientation = c.nOrientation;
        automatic.m_pageList.AddRecognizedPage(scanned);
        automatic.m_pageList.mode = PAGE_MODE_FROM_RECOGNITION;
        automatic.m_pageList.paperKind = PAPER_A4;
        // No modal loop runs here: the window is created, ApplyCenterOnPage hands its result
        // straight back, and the window is destroyed before the dialog object of this round goes
        // away.
        ASSERT_TRUE(automatic.CreateFromId(CDialogDocumentPageSetup::IDD));
        EXPECT_EQ(automatic.ApplyCenterOnPage(), IDOK);
        EXPECT_EQ(automatic.m_pageList.mode, PAGE_MODE_FITTED);
        EXPECT_EQ(automatic.m_pageList.paperKind, PAPER_A4);
        EXPECT_EQ(automatic.m_pageList.orientation, c.nExpected);
        automatic.DestroyWindow();
    }
    EXPECT_TRUE(QFile::exists(GetPageLayoutsFilePath(false).ToQString())) << "the automatic use writes the library too";
}

} // namespace
} // namespace tv
