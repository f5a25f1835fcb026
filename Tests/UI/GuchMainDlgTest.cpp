/*
 * Runs the chord library dialog, its nested editor and management dialogs, and the short ready
 * notice. The fixture puts a library of six chords on disk and sets the static last-used chord, so
 * the tests start from the same file and state. A step function works the main dialog's controls,
 * and a modal driver set up beforehand answers a dialog opened from inside that step. The tests
 * then read the file again, because a changed library is saved on Cancel as well as on Ok. Message
 * boxes and file dialogs are scripted where a test expects them, and their texts and requests are
 * counted afterwards.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"
#include "UI/GuchAdvancedDlg.h"
#include "UI/GuchEditDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/GuchPopupDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "GuchTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace tv {
namespace {

using guchtest::ChordData;

// The small library as the user's file, no other file dialogs or message
// boxes than the test's, and a last-used chord that was used before.
class GuchMainDialog : public testing::Test {
protected:
    // The last-used chord is static and outlives a test, so it is set again here; otherwise the
    // outcome of one test would leak into the next.
    void SetUp() override
    {
        apptest::PreparedApp();
        guchtest::WriteUserLibrary(guchtest::SmallLibraryChords());
        CGuchMainDlg::GetLastUsedChord().Data() = ChordData(1, "", {0x11});
    }
    void TearDown() override
    {
        // A test may leave a file or a folder at this path. The call that does not fit what is
        // there just fails, so both are made without asking.
        QFile::remove(guchtest::UserLibraryPath().ToQString());
        QDir().rmdir(guchtest::UserLibraryPath().ToQString());
    }

    // Runs the main dialog with the step and returns its result; the steps end by clicking Ok or
    // Cancel.
    static int Run(CGuchMainDlg& dlg, const std::function<void(TVQtDialog*)>& step)
    {
        return RunModalDialog(dlg, "CGuchMainDlg", step);
    }
    static QAbstractButton* Button(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
    {
        return pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button);
    }
    static QLineEdit* IndexEdit(TVQtDialog* pDialog)
    {
        // Despite its object name, this spin box holds the record's index counted from 1. The
        // label called labelFretboardPos shows which variant of the chord label is selected, such
        // as 3/4.
        return pDialog->findChild<TVQtSpinBox*>("spinBoxFretboardPos")->GetLineEdit();
    }
    static QString Text(TVQtDialog* pDialog, const char* pszLabel)
    {
        return pDialog->findChild<QLabel*>(pszLabel)->text();
    }
    static bool IsEnabled(TVQtDialog* pDialog, const char* pszButton)
    {
        return pDialog->findChild<QPushButton*>(pszButton)->isEnabled();
    }
    // The label lies in the place of the diagram when there is none to show. isHidden() is used
    // because it reports the widget's own state and does not depend on whether its parents are
    // visible yet.
    static bool ShowsNoDiagram(TVQtDialog* pDialog)
    {
        return !pDialog->findChild<QLabel*>("labelMatrix")->isHidden();
    }
};

TEST_F(GuchMainDialog, OpensOnTheRecordOfItsChord)
{
    CGuchMainDlg dlg;
    // The small library holds four variants of one label at 0 to 3, a D at 4 and an Emin at 5. The
    // tests below rely on this order.
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
    dlg.GetWorkingChord().SetDisplayOverride(2);
    Run(dlg, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Guitar Chord");
        EXPECT_EQ(dlg.GetCurrentIndex(), 4);
        EXPECT_EQ(pDialog->findChild<QSlider*>("slider")->value(), 4);
        // The slider's -1 stands for no record. Slider and current index count from 0, the index
        // text from 1, so record 4 reads as 5.
        EXPECT_EQ(pDialog->findChild<QSlider*>("slider")->minimum(), -1);
        EXPECT_EQ(IndexEdit(pDialog)->text(), "5");
        EXPECT_EQ(Text(pDialog, "labelIndex"), "Index (1..6)");
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "1/1");
        // D has a single record, so there is no other variant to put it before.
        EXPECT_FALSE(pDialog->findChild<QCheckBox*>("checkBoxPrimary")->isEnabled());
        EXPECT_FALSE(ShowsNoDiagram(pDialog));
        EXPECT_EQ(pDialog->findChild<QComboBox*>("comboBoxDisplay")->currentText(), "Fretboard only");
        EXPECT_EQ(pDialog->findChild<QLineEdit*>("lineEditPreview")->text(), "D");
        Button(pDialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dlg.GetWorkingChord().GetDisplayOverride(), 2);
    // Ok also makes the chord the last-used one, replacing the chord from SetUp.
    EXPECT_EQ(CGuchMainDlg::GetLastUsedChord().GetData(), guchtest::SmallLibraryChords()[4]);
}

TEST_F(GuchMainDialog, IndexTextSliderAndLabelSelectRecords)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
    Run(dlg, [&](TVQtDialog* pDialog) {
        auto* pSlider = pDialog->findChild<QSlider*>("slider");
        // Out-of-range text is held to the ends: 0 becomes 1 and 99 becomes 6, and the dialog
        // writes the corrected number back into the field.
        IndexEdit(pDialog)->setText("0");
        EXPECT_EQ(dlg.GetCurrentIndex(), 0);
        EXPECT_EQ(IndexEdit(pDialog)->text(), "1");
        EXPECT_EQ(pSlider->value(), 0);
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "1/4");
        EXPECT_TRUE(pDialog->findChild<QCheckBox*>("checkBoxPrimary")->isEnabled());
        IndexEdit(pDialog)->setText("99");
        EXPECT_EQ(dlg.GetCurrentIndex(), 5);
        EXPECT_EQ(IndexEdit(pDialog)->text(), "6");
        EXPECT_EQ(pSlider->value(), 5);
        EXPECT_EQ(pDialog->findChild<QLineEdit*>("lineEditPreview")->text(), "Emin");
        // The next real edit is not taken for the dialog's own.
        IndexEdit(pDialog)->setText("3");
        EXPECT_EQ(dlg.GetCurrentIndex(), 2);
        // The selection also copies the diagram into the working chord: text 3 is index 2, whose
        // first string is 0x13.
        EXPECT_EQ(dlg.GetWorkingChord().GetData().strings[0], 0x13);
        // With no record selected there is nothing to change or delete, so both buttons go off;
        // moving to record 1 turns them on again.
        pSlider->setValue(-1);
        EXPECT_EQ(dlg.GetCurrentIndex(), -1);
        EXPECT_TRUE(ShowsNoDiagram(pDialog));
        EXPECT_FALSE(IsEnabled(pDialog, "btnChange"));
        EXPECT_FALSE(IsEnabled(pDialog, "btnDelete"));
        pSlider->setValue(1);
        EXPECT_EQ(IndexEdit(pDialog)->text(), "2");
        EXPECT_TRUE(IsEnabled(pDialog, "btnChange"));
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "2/4");
        // A label no record has: no diagram, no variants.
        pDialog->findChild<QComboBox*>("comboBoxRoot")->setCurrentIndex(6);
        EXPECT_EQ(dlg.GetCurrentIndex(), -1);
        EXPECT_TRUE(ShowsNoDiagram(pDialog));
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "0/0");
        // A shape of 0 marks a chord without a diagram. The label stays in the working chord.
        EXPECT_EQ(dlg.GetWorkingChord().GetData().shape, 0);
        // Back to a label the library has: its first record.
        pDialog->findChild<QComboBox*>("comboBoxRoot")->setCurrentIndex(1);
        // Root index 1 is D, whose first and only record is number 4.
        EXPECT_EQ(dlg.GetCurrentIndex(), 4);
        EXPECT_FALSE(ShowsNoDiagram(pDialog));
        Button(pDialog, QDialogButtonBox::Cancel)->click();
    });
    // Selecting records and changing the label count as browsing and must not lead to a save.
    EXPECT_EQ(dlg.GetFlags() & CGuchMainDlg::FLAG_LIBRARY_CHANGED, 0);
}

TEST_F(GuchMainDialog, PrimaryPutsTheVariantFirst)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[2];
    const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "3/4");
        pDialog->findChild<QCheckBox*>("checkBoxPrimary")->click();
        // The variant moves from index 2 to the front of its label, and the selection moves with
        // it.
        EXPECT_EQ(dlg.GetCurrentIndex(), 0);
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "1/4");
        EXPECT_TRUE(pDialog->findChild<QCheckBox*>("checkBoxPrimary")->isChecked());
        EXPECT_EQ(IndexEdit(pDialog)->text(), "1");
        Button(pDialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    const CGuchLibrary saved = guchtest::ReadUserLibrary();
    ASSERT_EQ(saved.GetCount(), 6);
    // The former first record has shifted to index 1, so the move keeps the count at six and loses
    // none of the two.
    EXPECT_EQ(saved.GetAt(0).strings[0], 0x13);
    EXPECT_NE(saved.GetAt(0).position & CHORD_PRIMARY_VARIANT, 0);
    EXPECT_EQ(saved.GetAt(1).strings[0], 0x11);
}

TEST_F(GuchMainDialog, DeletingTheOnlyRecordOfALabelAndCancellingStillSaves)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
    const int nResult = Run(dlg, [&](TVQtDialog* pDialog) {
        // D has no other record, so the selection falls to none instead of to a neighbour with
        // another label.
        pDialog->findChild<QPushButton*>("btnDelete")->click();
        EXPECT_EQ(dlg.GetCurrentIndex(), -1);
        EXPECT_TRUE(ShowsNoDiagram(pDialog));
        EXPECT_EQ(Text(pDialog, "labelIndex"), "Index (1..5)");
        EXPECT_NE(dlg.GetFlags() & CGuchMainDlg::FLAG_LIBRARY_CHANGED, 0);
        Button(pDialog, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // The label survives the deletion with its diagram emptied: root 2 is still D, and shape 0
    // means no diagram.
    EXPECT_EQ(dlg.GetWorkingChord().GetData().root, 2);
    EXPECT_EQ(dlg.GetWorkingChord().GetData().shape, 0);
    // Cancel does not take the deletion back: the file already has five records. The emptied chord
    // also becomes the last-used one, as the next two checks show.
    EXPECT_EQ(guchtest::ReadUserLibrary().GetCount(), 5);
    EXPECT_EQ(CGuchMainDlg::GetLastUsedChord().GetData().root, 2);
    EXPECT_EQ(CGuchMainDlg::GetLastUsedChord().GetData().shape, 0);
}

TEST_F(GuchMainDialog, DeletingAVariantShowsTheLabelsFirstRecord)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[2];
    Run(dlg, [&](TVQtDialog* pDialog) {
        pDialog->findChild<QPushButton*>("btnDelete")->click();
        // Index 2 is gone but the label has three variants left, so its first one is shown as 1/3.
        EXPECT_EQ(dlg.GetCurrentIndex(), 0);
        EXPECT_EQ(dlg.GetWorkingChord().GetData().strings[0], 0x11);
        EXPECT_EQ(Text(pDialog, "labelFretboardPos"), "1/3");
        Button(pDialog, QDialogButtonBox::Ok)->click();
    });
}

TEST_F(GuchMainDialog, ChordsAddedInTheEditorAreSavedEvenWhenEditedAfterwards)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[5];
    bool bEdited = false;
    // The driver must exist before the step clicks btnAdd, because that click returns only after
    // the nested editor has closed.
    ModalDriverOf<TVQtDialog> editor([&](TVQtDialog* pEditor) {
        // The main dialog is a TVQtDialog as well, so the owner decides whether this is the
        // editor; for others the driver keeps its hands off.
        auto* pOwner = guchtest::OwnerOf<CGuchEditDlg>(pEditor);
        if (pOwner == nullptr)
            return false;
        bEdited = true;
        pEditor->findChild<QComboBox*>("comboBoxExtension")->setCurrentText("7");
        // The editor opens on Emin, which is in the library, so Add starts disabled. The posted
        // refresh has to run after the new extension, or the click below would be ignored.
        QCoreApplication::processEvents();
        pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        // Changed again after the Add, and left with Done.
        pEditor->findChild<QComboBox*>("comboBoxExtension")->setCurrentText("9");
        pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    Run(dlg, [&](TVQtDialog* pDialog) {
        pDialog->findChild<QPushButton*>("btnAdd")->click();
        EXPECT_TRUE(bEdited);
        EXPECT_EQ(dlg.Library().GetCount(), 7);
        EXPECT_EQ(Text(pDialog, "labelIndex"), "Index (1..7)");
        Button(pDialog, QDialogButtonBox::Ok)->click();
    });
    const CGuchLibrary saved = guchtest::ReadUserLibrary();
    ASSERT_EQ(saved.GetCount(), 7);
    // The record keeps the extension it had at the Add. The later 9 changed the editor's working
    // chord, not the library.
    EXPECT_STREQ(saved.GetAt(6).extension, "7");
}

TEST_F(GuchMainDialog, ChangeWritesTheEditedDiagramOverTheRecord)
{
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
    ModalDriverOf<TVQtDialog> editor([&](TVQtDialog* pEditor) {
        if (guchtest::OwnerOf<CGuchEditDlg>(pEditor) == nullptr)
            return false;
        EXPECT_FALSE(pEditor->findChild<QTabWidget*>("tabWidget")->isTabEnabled(0));
        // Item 0 is the 6 x 3 grid, stored as 0x64, the value looked for below.
        pEditor->findChild<QComboBox*>("comboBoxStringFrets")->setCurrentIndex(0);
        pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    Run(dlg, [&](TVQtDialog* pDialog) {
        pDialog->findChild<QPushButton*>("btnChange")->click();
        // The edit replaces record 4 in place, and the working chord follows it, so that dialog
        // and library agree before Ok.
        EXPECT_EQ(dlg.Library().GetAt(4).shape, 0x64);
        EXPECT_EQ(dlg.GetWorkingChord().GetData().shape, 0x64);
        Button(pDialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(guchtest::ReadUserLibrary().GetAt(4).shape, 0x64);
}

TEST_F(GuchMainDialog, ScaleAndLongFormGoToTheDocument)
{
    // Declared before the dialog, since the working chord is given its address; it is destroyed
    // after the dialog.
    IPropertiesOwner document;
    document.CreateVisibleSet(false);
    // As the checks below show, 8196 is the long-form switch and 8203 the scale in percent. Both
    // are declared before the dialog reads them.
    document.DeclareBool(8196, false, true);
    document.DeclareInt(8203, false, 100);
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[5];
    dlg.GetWorkingChord().SetPropertyOwner(&document);
    Run(dlg, [&](TVQtDialog* pDialog) {
        QLineEdit* pScale = pDialog->findChild<TVQtSpinBox*>("spinBoxScale")->GetLineEdit();
        EXPECT_EQ(pScale->text(), "100");
        pScale->setText("150");
        // The value reaches the document while the dialog is still open, not first at Ok.
        EXPECT_EQ(document.GetVisibleInt(8203), 150);
        // 5000 is beyond the range and is held to 500 before it is stored.
        pScale->setText("5000");
        EXPECT_EQ(document.GetVisibleInt(8203), 500);
        auto* pLong = pDialog->findChild<QCheckBox*>("checkBoxLongTonality");
        EXPECT_TRUE(pLong->isChecked());
        pLong->click();
        EXPECT_FALSE(document.GetVisibleBool(8196));
        auto* pTonality = pDialog->findChild<QComboBox*>("comboBoxTonality");
        // Switching to the short form renames the items of the box, so min reads m and maj reads
        // M. The chord's record is still found, which the index 5 below confirms.
        EXPECT_EQ(pTonality->currentText(), "m");
        EXPECT_EQ(pTonality->itemText(1), "M");
        EXPECT_EQ(pDialog->findChild<QLineEdit*>("lineEditPreview")->text(), "Em");
        EXPECT_EQ(dlg.GetCurrentIndex(), 5);
        Button(pDialog, QDialogButtonBox::Cancel)->click();
    });
}

TEST_F(GuchMainDialog, ManagementResultsReachTheLibrary)
{
    QTemporaryDir folder;
    const QString strForeign = folder.filePath("foreign.gcl");
    {
        // The inner scope closes the file, so its bytes are on disk before the import reads them.
        // They do not start with the glib mark that the library file in the damaged-file test
        // carries.
        QFile file(strForeign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF0000000000000000");
    }
    // One row per way to leave the management dialog, with the state expected in the main dialog
    // right after it. A null button name stands for plain Close.
    struct Case {
        const char* pszButton;
        QString strFile;
        int nResult;
        int nCount;            // the library afterwards
        // Decides whether the main dialog saves: without a change the user's file keeps its six
        // records.
        bool bChanged;
        // 4 means that the selection was left alone, 0 that the view went to the first record, and
        // -1 that there is none.
        int nCurrent;
        size_t nMessages;
    };
    // Export and Close leave library and selection as they were. The import of the foreign file
    // shows one message and leaves six records, yet it counts as a change and moves the view to
    // record 0.
    const Case cases[] = {
        {"btnExport", folder.filePath("out.gcl"), CGuchAdvancedDlg::RESULT_EXPORTED, 6, false, 4, 0},
        {"btnImport", strForeign, CGuchAdvancedDlg::RESULT_IMPORTED, 6, true, 0, 1},
        {"btnDefault", QString(), CGuchAdvancedDlg::RESULT_RESET, guchtest::BuiltInChordCount(), true, 0, 0},
        {"btnClear", QString(), CGuchAdvancedDlg::RESULT_CLEARED, 0, true, -1, 0},
        {nullptr, QString(), CGuchAdvancedDlg::RESULT_NONE, 6, false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszButton != nullptr ? c.pszButton : "close");
        apptest::ScriptedMessageBoxes boxes;
        // Answers both the save dialog of the export and the open dialog of the import with the
        // path of the row; the other rows have no file to give.
        apptest::ScriptedFileDialogs files([&c](const FileDialogRequest&) {
            FileDialogAnswer answer;
            answer.files << c.strFile;
            return answer;
        });
        ModalDriverOf<TVQtDialog> advanced([&](TVQtDialog* pAdvanced) {
            if (guchtest::OwnerOf<CGuchAdvancedDlg>(pAdvanced) == nullptr)
                return false;
            // A management button is clicked alone, with no Close after it, so its action has to
            // end the dialog.
            if (c.pszButton != nullptr)
                pAdvanced->findChild<QPushButton*>(c.pszButton)->click();
            else
                pAdvanced->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
            return true;
        });
        CGuchMainDlg dlg;
        dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
        Run(dlg, [&](TVQtDialog* pDialog) {
            pDialog->findChild<QPushButton*>("btnFile")->click();
            EXPECT_EQ(dlg.Library().GetCount(), c.nCount);
            EXPECT_EQ(dlg.GetCurrentIndex(), c.nCurrent);
            EXPECT_EQ((dlg.GetFlags() & CGuchMainDlg::FLAG_LIBRARY_CHANGED) != 0, c.bChanged);
            // An empty library leaves no record to take a label from, so the chord falls back to
            // root 1 without a bass, and the controls that need records are disabled.
            if (c.nCount == 0) {
                EXPECT_EQ(dlg.GetWorkingChord().GetData().root, 1);
                EXPECT_EQ(dlg.GetWorkingChord().GetData().bass, 0);
                EXPECT_FALSE(pDialog->findChild<QSlider*>("slider")->isEnabled());
                EXPECT_FALSE(IsEnabled(pDialog, "btnReorder"));
                EXPECT_TRUE(ShowsNoDiagram(pDialog));
            }
            Button(pDialog, QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(boxes.Texts().size(), c.nMessages);
        // The main dialog was left with Cancel, so a changed count in the file comes from the save
        // that follows a library change.
        EXPECT_EQ(guchtest::ReadUserLibrary().GetCount(), c.bChanged ? c.nCount : 6);
        // The rows share one user file, so it is put back before the next row; otherwise the
        // cleared library would be the next starting point.
        guchtest::WriteUserLibrary(guchtest::SmallLibraryChords());
    }
    CGuchLibrary exported;
    // LoadFile returns the number of records read, so 6 shows that the exported file is complete
    // and readable. The temporary folder has to live until here.
    EXPECT_EQ(exported.LoadFile(folder.filePath("out.gcl").toUtf8().constData()), 6);
}

TEST_F(GuchMainDialog, ADamagedUserFileIsReplacedOnlyWhenTheUserAgrees)
{
    for (const bool bReplace : {false, true}) {
        SCOPED_TRACE(bReplace);
        // The length is given because the bytes contain zeros; taken as a plain C string the array
        // would end after five bytes.
        const QByteArray damaged("glib\x09\0\0\0\x01\0\0\0", 12);
        {
            QFile file(guchtest::UserLibraryPath().ToQString());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        // Two kinds of box appear: a plain message at the load and a question before the save.
        // Only the question offers Yes, which is how the script tells them apart.
        apptest::ScriptedMessageBoxes boxes([bReplace](QMessageBox& box) {
            if ((box.standardButtons() & QMessageBox::Yes) == 0)
                return int(QMessageBox::Ok);
            return int(bReplace ? QMessageBox::Yes : QMessageBox::No);
        });
        CGuchMainDlg dlg;
        dlg.GetWorkingChord().Data() = ChordData(1, "", {0x11});
        Run(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(dlg.Library().GetCount(), guchtest::BuiltInChordCount()) << "the built-in library stands in";
            IndexEdit(pDialog)->setText("1");
            // The deletion marks the library as changed, so that Ok has something to save and the
            // question comes up.
            pDialog->findChild<QPushButton*>("btnDelete")->click();
            Button(pDialog, QDialogButtonBox::Ok)->click();
        });
        // 161 at the load, then the question.
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_TRUE(boxes.Texts()[1].contains("Tonvia.GCL"));
        QFile file(guchtest::UserLibraryPath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (bReplace)
            EXPECT_EQ(file.size(), 12 + (guchtest::BuiltInChordCount() - 1) * 56);
        else
            EXPECT_EQ(file.readAll(), damaged);
    }
}

TEST_F(GuchMainDialog, AFailedSaveIsReported)
{
    // A folder where the file should be: it neither loads nor takes the save.
    QFile::remove(guchtest::UserLibraryPath().ToQString());
    // The file from SetUp is removed first because a folder cannot be made where a file of that
    // name exists. TearDown takes the folder away again.
    ASSERT_TRUE(QDir().mkpath(guchtest::UserLibraryPath().ToQString()));
    apptest::ScriptedMessageBoxes boxes([](QMessageBox& box) {
        return int((box.standardButtons() & QMessageBox::Yes) != 0 ? QMessageBox::Yes : QMessageBox::Ok);
    });
    CGuchMainDlg dlg;
    dlg.GetWorkingChord().Data() = ChordData(1, "", {0x11});
    Run(dlg, [&](TVQtDialog* pDialog) {
        IndexEdit(pDialog)->setText("1");
        // The deletion makes a save necessary, and as a changed library is saved on Cancel too,
        // the failure shows up there.
        pDialog->findChild<QPushButton*>("btnDelete")->click();
        Button(pDialog, QDialogButtonBox::Cancel)->click();
    });
    // Reading the last text needs at least one. Earlier boxes may come from the failed load, so
    // the number of boxes is not checked.
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_TRUE(boxes.Texts().back().contains("could not be saved")) << boxes.Texts().back().toStdString();
}

TEST_F(GuchMainDialog, TheFirstOpeningSeedsTheLastUsedChord)
{
    CGuitarChordChunk& last = CGuchMainDlg::GetLastUsedChord();
    last = CGuitarChordChunk();
    // The word "undefined" in this field marks a last-used chord that was never set; the dialog
    // takes it as the first opening.
    CopyChordNameField(last.Data().alterations, "undefined", sizeof(last.Data().alterations));
    struct Case {
        GuitarChordState chord;
        WORD firstWord;   // of the chord afterwards
    };
    GuitarChordState own;
    own.data = ChordData(3, "min", {0x15});
    // An empty chord is given a starting diagram and comes back with 0x12 on its first string,
    // while a chord with its own root keeps its 0x15.
    const Case cases[] = {{GuitarChordState{}, 0x12}, {own, 0x15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstWord);
        // Running the dialog replaces the mark, so each case has to set up the first opening
        // again.
        last = CGuitarChordChunk();
        CopyChordNameField(last.Data().alterations, "undefined", sizeof(last.Data().alterations));
        // A copy, because RunForChord writes its result into the chord it is given and the table
        // is const.
        GuitarChordState chord = c.chord;
        ModalDriverOf<TVQtDialog> ok([](TVQtDialog* pDialog) {
            if (guchtest::OwnerOf<CGuchMainDlg>(pDialog) == nullptr)
                return false;
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        ASSERT_EQ(CGuchMainDlg::RunForChord(chord, nullptr), IDOK);
        EXPECT_EQ(chord.data.strings[0], c.firstWord);
        EXPECT_STRNE(last.GetData().alterations, "undefined");
    }
    // From then on a chord without a root starts from the last-used one.
    last.Data() = ChordData(1, "", {0x14});
    GuitarChordState chord;
    ModalDriverOf<TVQtDialog> ok([](TVQtDialog* pDialog) {
        if (guchtest::OwnerOf<CGuchMainDlg>(pDialog) == nullptr)
            return false;
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    ASSERT_EQ(CGuchMainDlg::RunForChord(chord, nullptr), IDOK);
    EXPECT_EQ(chord.data.strings[0], 0x14);
}

TEST_F(GuchMainDialog, ChoosingALibraryChordGoesThroughTheInstalledFactory)
{
    // The factory is global. The previous one is kept and put back at the end, and since the
    // checks in between are EXPECTs, a failed one does not skip that.
    const GuitarChordDialogFactory previous = SetGuitarChordDialogFactory(&CGuchLibraryChooser::Make);
    CGuitarChordChunk chord;
    // Same label as record 5 but its own diagram, so the record is found by its label.
    chord.Data() = ChordData(3, "min", {0x13});
    chord.SetDisplayOverride(3);
    int nShown = 0;
    ModalDriverOf<TVQtDialog> choose([&](TVQtDialog* pDialog) {
        auto* pOwner = guchtest::OwnerOf<CGuchMainDlg>(pDialog);
        if (pOwner == nullptr)
            return false;
        ++nShown;
        EXPECT_EQ(pOwner->GetCurrentIndex(), 5) << "the label's record is preselected";
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    // Returns the index of the chosen record. The chord then holds that record's data, but keeps
    // its own display override of 3.
    EXPECT_EQ(chord.ChooseLibraryChord(nullptr, 2), 5);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(chord.GetData(), guchtest::SmallLibraryChords()[5]);
    EXPECT_EQ(chord.GetDisplayOverride(), 3);
    SetGuitarChordDialogFactory(previous);
}

TEST(GuchReadyNotice, TimeIsHeldBetweenATenthAndFiveSeconds)
{
    apptest::PreparedApp();
    struct Case {
        int nAsked, nHeld;
    };
    // One value below the range, one inside, one above and a negative one: 50 and -3 are raised to
    // 100, 10000 is cut to 5000.
    for (const Case c : {Case{50, 100}, Case{500, 500}, Case{10000, 5000}, Case{-3, 100}}) {
        SCOPED_TRACE(c.nAsked);
        EXPECT_EQ(CGuchPopupDlg(c.nAsked).GetTime(), c.nHeld);
    }
    QElapsedTimer clock;
    clock.start();
    // No driver is set up here, so the notice has to close by itself, and it reports IDOK when it
    // does.
    EXPECT_EQ(ShowReadyNotice(50), IDOK);
    // The 50 asked for is held to 100 milliseconds; the 5 below that allow for a timer that fires
    // slightly early.
    EXPECT_GE(clock.elapsed(), 95);
}

TEST(GuchAdvancedDialog, ACancelledFileDialogLeavesItOpen)
{
    apptest::PreparedApp();
    CGuchLibrary library;
    CGuitarChordChunk record;
    record.Data() = ChordData(1, "", {0x11});
    library.AddChord(record);
    // Without an answer function the file dialogs come back cancelled, but their requests are
    // still recorded for the checks at the end.
    apptest::ScriptedFileDialogs files;
    CGuchAdvancedDlg dlg(&library);
    const int nResult = RunModalDialog(dlg, "CGuchAdvancedDlg", [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Advanced Library Management");
        pDialog->findChild<QPushButton*>("btnExport")->click();
        pDialog->findChild<QPushButton*>("btnImport")->click();
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_EQ(library.GetCount(), 1);
        // Closing the window gives RESULT_NONE, the same result as the Close button.
        pDialog->close();
    });
    EXPECT_EQ(nResult, CGuchAdvancedDlg::RESULT_NONE);
    ASSERT_EQ(files.Requests().size(), 2u);
    EXPECT_TRUE(files.Requests()[0].strFilter.contains("*.gcl"));
    // The requests are in the order of the clicks: first the export asks where to save, then the
    // import asks what to open.
    EXPECT_EQ(files.Requests()[0].mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(files.Requests()[1].mode, FileDialogRequest::Mode::Open);
}

TEST(GuchAdvancedDialog, AFailedExportIsReportedAndLeavesItOpen)
{
    apptest::PreparedApp();
    QTemporaryDir folder;
    CGuchLibrary library;
    CGuitarChordChunk record;
    record.Data() = ChordData(1, "", {0x11});
    library.AddChord(record);
    // The temporary folder exists but the two folders below it do not, so the file cannot be
    // created.
    const QString strPath = folder.filePath("missing/folder/out.gcl");
    apptest::ScriptedMessageBoxes boxes;
    apptest::ScriptedFileDialogs files([&strPath](const FileDialogRequest&) {
        FileDialogAnswer answer;
        answer.files << strPath;
        return answer;
    });
    CGuchAdvancedDlg dlg(&library);
    const int nResult = RunModalDialog(dlg, "CGuchAdvancedDlg", [&](TVQtDialog* pDialog) {
        pDialog->findChild<QPushButton*>("btnExport")->click();
        // After the failure the dialog stays up, so another path can be tried; the result below
        // then comes from Close and not from the export.
        EXPECT_TRUE(pDialog->isVisible());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
    });
    EXPECT_EQ(nResult, CGuchAdvancedDlg::RESULT_NONE);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].contains("out.gcl"));
    EXPECT_FALSE(QFile::exists(strPath));
}

} // namespace
} // namespace tv
