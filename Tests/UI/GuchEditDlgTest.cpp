/*
 * Drives the guitar chord editor through its real widgets. The tests fill the dialog's working
 * chord, open the dialog modally and act on it from a step function, with mouse events on the
 * diagram or clicks on named controls. Checks inside the step read the working chord through
 * references and pointers, so they see each edit as it is stored. The change caption without a
 * library edits a single diagram, while the add caption with a library adds records and stays
 * open. In add mode the button state follows a posted refresh, so events are processed before that
 * state is used.
 */
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "UI/GuchEditDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "GuchTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

using guchtest::DiagramPoint;
using guchtest::ChordData;
using guchtest::SendMouse;

QWidget* GuchEditMatrix(TVQtDialog* pDialog)
{
    auto* pMatrix = pDialog->findChild<QWidget*>("matrix");
    // Painted now, so that the diagram knows where its strings are.
    pMatrix->grab();
    return pMatrix;
}

QAbstractButton* GuchEditButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    // The lookup goes by object name, so the names used in these helpers have to match those in
    // the dialog.
    return pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button);
}

void ClickGuchTool(TVQtDialog* pDialog, const char* pszName)
{
    // QAbstractButton::click() does nothing on a disabled button, so a tool has to be enabled at
    // this point for the call to count.
    pDialog->findChild<QToolButton*>(pszName)->click();
}

// Clicks one cell of the diagram. Row 0 is the open row and rows from 1 up are frets; strings
// count from 0.
void LeftClick(TVQtDialog* pDialog, CGuchEditDlg& dlg, int nString, int nRow)
{
    // This comes before DiagramPoint because fetching the matrix also paints it, and the point is
    // worked out from what the painting leaves in the diagram.
    QWidget* pMatrix = GuchEditMatrix(pDialog);
    const QPoint point = DiagramPoint(dlg.GetDiagram(), nString, nRow);
    SendMouse(pMatrix, QEvent::MouseButtonPress, Qt::LeftButton, point);
    SendMouse(pMatrix, QEvent::MouseButtonRelease, Qt::LeftButton, point);
}

// Presses on nFrom, moves over the strings in order and releases on the last one, all on the same
// row. With nFrom 1 and moves {2, 4} the events are press 1, move 2, move 4, release 4.
void DragBarre(TVQtDialog* pDialog, CGuchEditDlg& dlg, int nFrom, std::initializer_list<int> moves, int nRow)
{
    QWidget* pMatrix = GuchEditMatrix(pDialog);
    SendMouse(pMatrix, QEvent::MouseButtonPress, Qt::LeftButton, DiagramPoint(dlg.GetDiagram(), nFrom, nRow));
    // Starting from nFrom lets an empty list of moves release on the start string.
    int nLast = nFrom;
    for (const int nString : moves) {
        SendMouse(pMatrix, QEvent::MouseMove, Qt::LeftButton, DiagramPoint(dlg.GetDiagram(), nString, nRow));
        nLast = nString;
    }
    SendMouse(pMatrix, QEvent::MouseButtonRelease, Qt::LeftButton, DiagramPoint(dlg.GetDiagram(), nLast, nRow));
}

// Runs the step while the dialog is up and returns the dialog's result. The steps here close the
// dialog themselves with Ok or Cancel as their last action.
int RunGuchEditor(CGuchEditDlg& dlg, const std::function<void(TVQtDialog*)>& step)
{
    return RunModalDialog(dlg, "CGuchEditDlg", step);
}

TEST(GuchEditor, MarksMutesAndRightClicksChangeTheStringWords)
{
    apptest::PreparedApp();
    CGuchEditDlg dlg(IDS_CHANGE_GUITAR_CHORD_CAPTION, nullptr, nullptr);
    // In a string word the low four bits are the dot's row, 0x10 marks a dot, 0x20 a mute and 0x80
    // a barre, whose row is in bits 8 to 11 and whose last string is in bits 12 to 15. So 0x13 is
    // a dot on row 3, and 0x5282 carries a barre on row 2 up to string 5 but no dot.
    dlg.GetWorkingChord().Data() = ChordData(1, "", {0, 0, 0, 0, 0x5282, 0x13});
    const int nResult = RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Change Guitar Chord");
        auto* pTabs = pDialog->findChild<QTabWidget*>("tabWidget");
        // Changing a chord leaves its label alone, so the first tab is disabled and the dialog
        // starts on the second.
        EXPECT_FALSE(pTabs->isTabEnabled(0));
        EXPECT_EQ(pTabs->currentIndex(), 1);
        // Points into the working chord itself, so the checks below see each click without
        // fetching the data again.
        const WORD* words = dlg.GetWorkingChord().GetData().strings;
        // A mute on the open row marks the string.
        ClickGuchTool(pDialog, "toolBtnMuteMarker");
        LeftClick(pDialog, dlg, 0, 0);
        EXPECT_EQ(words[0], 0x20);
        // The current tool is asked of the class, not of a dialog object, so tests that click or
        // drag on the diagram first pick their tool and do not rely on a starting one.
        EXPECT_EQ(CGuchEditDlg::GetCurrentTool(), CGuchEditDlg::TOOL_MUTE_MARKER);
        // On a fret row the mute becomes the string marker's dot.
        LeftClick(pDialog, dlg, 1, 3);
        EXPECT_EQ(words[1], 0x13);
        EXPECT_EQ(CGuchEditDlg::GetCurrentTool(), CGuchEditDlg::TOOL_STRING_MARKER);
        EXPECT_TRUE(pDialog->findChild<QToolButton*>("toolBtnStringMarker")->isChecked());
        EXPECT_FALSE(pDialog->findChild<QToolButton*>("toolBtnMuteMarker")->isChecked());
        // A dot keeps the barre of its string.
        LeftClick(pDialog, dlg, 4, 1);
        // From 0x5282 the barre part 0x5200 and the flag 0x80 stay, 0x10 is added and the low
        // digit becomes row 1. The click places a dot because the previous one switched the tool
        // to the string marker.
        EXPECT_EQ(words[4], 0x5291);
        // A right click clears the whole word, also on the last string.
        QWidget* pMatrix = GuchEditMatrix(pDialog);
        // The press alone clears the word, no release is sent. The row does not matter either: the
        // dots are on rows 1 and 3, and both clicks fall on row 2.
        SendMouse(pMatrix, QEvent::MouseButtonPress, Qt::RightButton, DiagramPoint(dlg.GetDiagram(), 4, 2));
        EXPECT_EQ(words[4], 0);
        SendMouse(pMatrix, QEvent::MouseButtonPress, Qt::RightButton, DiagramPoint(dlg.GetDiagram(), 5, 2));
        EXPECT_EQ(words[5], 0);
        EXPECT_EQ(words[0], 0x20);
        GuchEditButton(pDialog, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
}

TEST(GuchEditor, BarresAreDraggedToTheRightAndDroppedWithoutAnEnd)
{
    apptest::PreparedApp();
    CGuchEditDlg dlg(IDS_CHANGE_GUITAR_CHORD_CAPTION, nullptr, nullptr);
    dlg.GetWorkingChord().Data() = ChordData(1, "", {0, 0x12});
    RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        const WORD* words = dlg.GetWorkingChord().GetData().strings;
        ClickGuchTool(pDialog, "toolBtnBarreMarker");
        DragBarre(pDialog, dlg, 1, {2, 4}, 2);
        // End string 4, row 2 and the flag 0x80 are added to the dot 0x12 that was there: 0x4000 +
        // 0x200 + 0x80 + 0x12 = 0x4292.
        EXPECT_EQ(words[1], 0x4292);
        // Moving back left of the start leaves the end where it was.
        DragBarre(pDialog, dlg, 2, {3, 0}, 1);
        // The move to string 3 sets the end to 3. The move to string 0 lies left of start string 2
        // and changes nothing, so row 1 gives 0x3180.
        EXPECT_EQ(words[2], 0x3180);
        // Released on its start string, the barre goes.
        DragBarre(pDialog, dlg, 3, {3}, 2);
        EXPECT_EQ(words[3], 0);
        // The barre first grows to string 5 and then shrinks back to its start, which drops it
        // just like a drag that never left the string.
        DragBarre(pDialog, dlg, 4, {5, 4}, 2);
        EXPECT_EQ(words[4], 0);
        EXPECT_EQ(words[1], 0x4292);
        GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
    });
}

TEST(GuchEditor, SelectorsSetTheGridAndThePosition)
{
    apptest::PreparedApp();
    CGuchEditDlg dlg(IDS_CHANGE_GUITAR_CHORD_CAPTION, nullptr, nullptr);
    dlg.GetWorkingChord().Data() = ChordData(1, "", {0x14});
    // The low bits hold the fret; 0x80 is a separate flag that the selector has to carry over.
    dlg.GetWorkingChord().Data().position = 0x80 | 11;
    RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        const CGuitarChunkData& data = dlg.GetWorkingChord().GetData();
        auto* pPosition = pDialog->findChild<QComboBox*>("comboBoxPosSelector");
        auto* pGrid = pDialog->findChild<QComboBox*>("comboBoxStringFrets");
        // 11 has no item: the selector stays where it was.
        EXPECT_EQ(pPosition->currentText(), "Open");
        EXPECT_EQ(pGrid->currentText(), "6 x 4");
        EXPECT_EQ(data.position, 0x80 | 11);
        pGrid->setCurrentIndex(pGrid->findText("6 x 3"));
        // The high digit is the number of strings and the low digit the number of frets plus one:
        // 6 x 3 gives 0x64, 8 x 6 gives 0x87.
        EXPECT_EQ(data.shape, 0x64);
        EXPECT_EQ(data.strings[0], 0x14) << "a mark beyond the grid stays in its word";
        pGrid->setCurrentIndex(pGrid->findText("8 x 6"));
        EXPECT_EQ(data.shape, 0x87);
        pPosition->setCurrentIndex(pPosition->findText("12 Fr"));
        EXPECT_EQ(data.position, 0x80 | 12);
        pPosition->setCurrentIndex(pPosition->findText("Open"));
        // Open is stored as fret 1, not 0, and the flag 0x80 is still there.
        EXPECT_EQ(data.position, 0x80 | 1);
        // Clear keeps grid and position; Copy and Paste carry the diagram.
        ClickGuchTool(pDialog, "toolBtnCopy");
        EXPECT_TRUE(pDialog->findChild<QToolButton*>("toolBtnPaste")->isEnabled());
        ClickGuchTool(pDialog, "toolBtnClear");
        EXPECT_EQ(data.strings[0], 0);
        EXPECT_EQ(data.shape, 0x87);
        // A different grid is chosen before pasting, so that the paste has to bring back the shape
        // as well as the marks.
        pGrid->setCurrentIndex(pGrid->findText("4 x 4"));
        ClickGuchTool(pDialog, "toolBtnPaste");
        EXPECT_EQ(data.shape, 0x87);
        EXPECT_EQ(data.strings[0], 0x14);
        EXPECT_EQ(pGrid->currentText(), "8 x 6");
        GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
    });
}

TEST(GuchEditor, LabelControlsRebuildTheLabel)
{
    apptest::PreparedApp();
    CGuchLibrary library;
    CGuchEditDlg dlg(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
    // The low digit of the root is the note counted from 1, here D, and 0x40 is the sharp. The
    // combo box counts from 0, hence index 1 below.
    dlg.GetWorkingChord().Data() = ChordData(0x42, "min", {});
    RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        const CGuitarChunkData& data = dlg.GetWorkingChord().GetData();
        auto* pRoot = pDialog->findChild<QComboBox*>("comboBoxRoot");
        auto* pSharp = pDialog->findChild<QPushButton*>("btnSharpRoot");
        auto* pFlat = pDialog->findChild<QPushButton*>("btnFlatRoot");
        auto* pPreview = pDialog->findChild<QLineEdit*>("lineEditPreviewLabel");
        EXPECT_EQ(pRoot->currentIndex(), 1);
        EXPECT_TRUE(pSharp->isChecked());
        EXPECT_EQ(pDialog->findChild<QComboBox*>("comboBoxTonality")->currentText(), "min");
        EXPECT_EQ(pPreview->text(), "D#min");
        pFlat->click();
        EXPECT_FALSE(pSharp->isChecked());
        // Sharp and flat exclude each other: the flat replaces 0x40 with 0x80 and keeps note 2.
        EXPECT_EQ(data.root, 0x82);
        pDialog->findChild<QComboBox*>("comboBoxBass")->setCurrentIndex(5);
        pDialog->findChild<QComboBox*>("comboBoxExtension")->setCurrentText("7");
        EXPECT_EQ(pPreview->text(), "Dbmin7/G");
        pDialog->findChild<QComboBox*>("comboBoxTonality")->setCurrentText("M");
        EXPECT_STREQ(data.quality, "maj") << "stored in the long form";
        // No root: no accidentals either.
        pRoot->setCurrentIndex(-1);
        EXPECT_EQ(data.root, 0);
        pSharp->click();
        EXPECT_EQ(data.root, 0);
        // The short-form flag of the chord follows the check box.
        pDialog->findChild<QCheckBox*>("checkBoxLongTonality")->click();
        EXPECT_EQ(dlg.GetWorkingChord().GetEditorFlags() & 0x10, 0x10u);
        GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
    });
}

TEST(GuchEditor, AddModeAddsChordsAndStaysOpen)
{
    apptest::PreparedApp();
    CGuchLibrary library;
    CGuitarChordChunk record;
    for (const CGuitarChunkData& data : guchtest::SmallLibraryChords()) {
        record.Data() = data;
        library.AddChord(record);
    }
    CGuchEditDlg dlg(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
    // Record 4 is the library's D, so the dialog opens on a chord that is already there.
    dlg.GetWorkingChord().Data() = guchtest::SmallLibraryChords()[4];
    int nAsked = 0;
    // The first question is answered No, the second Yes.
    apptest::ScriptedMessageBoxes boxes(
        [&nAsked](QMessageBox&) { return ++nAsked == 1 ? QMessageBox::No : QMessageBox::Yes; });
    const int nResult = RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Add Guitar Chords");
        QAbstractButton* pAdd = GuchEditButton(pDialog, QDialogButtonBox::Ok);
        EXPECT_EQ(pAdd->text(), "Add");
        EXPECT_EQ(GuchEditButton(pDialog, QDialogButtonBox::Cancel)->text(), "Done");
        // The state of the Add button is brought up to date by a posted refresh, which has to run
        // before the check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(pAdd->isEnabled()) << "the chord is in the library";
        pDialog->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
        ClickGuchTool(pDialog, "toolBtnStringMarker");
        // One more dot makes the diagram differ from the library's D while the label stays the
        // same.
        LeftClick(pDialog, dlg, 3, 2);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pAdd->isEnabled());
        // D is in the library with another diagram: asked, No adds nothing.
        pAdd->click();
        EXPECT_EQ(library.GetCount(), 6);
        pAdd->click();
        EXPECT_EQ(library.GetCount(), 7);
        // The new record went to the end, behind the six that were there.
        EXPECT_EQ(library.FindChord(&dlg.GetWorkingChord()), 6);
        EXPECT_TRUE(pDialog->isVisible()) << "Add keeps the dialog open";
        QCoreApplication::processEvents();
        EXPECT_FALSE(pAdd->isEnabled());
        // A new label is added without a question.
        pDialog->findChild<QComboBox*>("comboBoxRoot")->setCurrentIndex(6);
        // Needed for more than a check: the button is still disabled from the last Add, and
        // click() on a disabled button would be ignored.
        QCoreApplication::processEvents();
        pAdd->click();
        EXPECT_EQ(library.GetCount(), 8);
        GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
    });
    // Done is the Cancel button, so the result is IDCANCEL even though chords were added; the
    // count of added chords tells the caller about them.
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.GetAddedCount(), 2);
    // Three clicks on Add but two questions, as the last label was new. The ASSERT guards the
    // access to the first text.
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_TRUE(boxes.Texts()[0].contains("label 'D'")) << boxes.Texts()[0].toStdString();
}

TEST(GuchEditor, AnEmptyLabelAddsNothing)
{
    apptest::PreparedApp();
    CGuchLibrary library;
    CGuchEditDlg dlg(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
    // Root 0 means no label, although the diagram has a dot.
    dlg.GetWorkingChord().Data() = ChordData(0, "", {0x12});
    RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
        GuchEditButton(pDialog, QDialogButtonBox::Ok)->click();
        EXPECT_EQ(library.GetCount(), 0);
        GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dlg.GetAddedCount(), 0);
}

TEST(GuchEditor, ARefreshPostedBeforeTheDialogWentDoesNothing)
{
    apptest::PreparedApp();
    CGuchLibrary library;
    {
        // The inner scope destroys the dialog object before the events are processed below, while
        // the library lives on.
        CGuchEditDlg dlg(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
        dlg.GetWorkingChord().Data() = ChordData(1, "", {});
        RunGuchEditor(dlg, [&](TVQtDialog* pDialog) {
            auto* pGrid = pDialog->findChild<QComboBox*>("comboBoxStringFrets");
            pGrid->setCurrentIndex(3);   // posts a refresh
            GuchEditButton(pDialog, QDialogButtonBox::Cancel)->click();
        });
    }
    QCoreApplication::processEvents();
    // Getting here without a crash is the result; there is no value to compare.
    SUCCEED();
}

} // namespace
} // namespace tv
