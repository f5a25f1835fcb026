/*
 * Runs the score structure editor as a real modal dialog and drives it with synthetic mouse events
 * and button clicks, over a small hand-built table of documents, score parts, parts and voices. A
 * test fills m_committed first, then RunStructureEditor shows the dialog and hands it to a step,
 * which works on m_working and has to end the dialog with Cancel or OK. What outlives the dialog,
 * such as the result code and m_committed, is checked after that call. Rows are addressed by
 * column and id, where ids count up from 0 in the order the rows were added. Boxes that open on
 * top of the editor are answered by helpers set up before it runs.
 */
#include "UI/ScrStrucDlg.h"

#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Settings/PropertiesOwner.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using Table = CScrStrucTable;

// Appends a row whose id, first source and slot are all the column's next id, so the order of the
// calls fixes the ids the tests use later. nParent is the id of a row in the column to the left,
// or -1 for a document, which has none. The third part added, for example, gets id 2, sources {2}
// and slot 2.
void AddEditorRow(Table& table, int nColumn, const char* lpszName, int nParent, COLORREF colour = 0)
{
    auto& column = table.columns[nColumn];
    CScrStrucRow row;
    row.id = static_cast<short>(column.nextId++);
    row.sources.push_back(row.id);
    row.names.emplace_back(lpszName);
    row.parent = static_cast<short>(nParent);
    row.slot = row.id;
    row.textColour = colour;
    column.rows.push_back(row);
}

// Document A: score part "Score A" with Violin (voices 1 and 2) and Cello;
// document B: "Score B" with Violin and Flute. Arranged with voices shown,
// the voices take slots 0 to 4 and the parts 0, 2, 3 and 4.
void FillEditorStructure(Table& table)
{
    // Parents are given as ids, so this order matters: the second "Violin" is part 2 under score
    // part 1, and the voice "Flute 1" is voice 4 under part 3. Names repeat on purpose, as
    // "Violin" stands under both score parts, so a name alone doesn't identify a row.
    AddEditorRow(table, 0, "Doc A", -1);
    AddEditorRow(table, 0, "Doc B", -1);
    AddEditorRow(table, 1, "Score A", 0);
    AddEditorRow(table, 1, "Score B", 1);
    AddEditorRow(table, 2, "Violin", 0);
    AddEditorRow(table, 2, "Cello", 0);
    AddEditorRow(table, 2, "Violin", 1);
    AddEditorRow(table, 2, "Flute", 1);
    AddEditorRow(table, 3, "Violin 1", 0);
    AddEditorRow(table, 3, "Violin 2", 0, 0x0000CC);
    AddEditorRow(table, 3, "Cello 1", 1);
    AddEditorRow(table, 3, "Violin 1", 2);
    AddEditorRow(table, 3, "Flute 1", 3);
}

// Mouse events are sent straight to this child widget, so the points the tests compute are in its
// coordinates and not the dialog's.
QWidget* EditorFrame(TVQtDialog* pDialog)
{
    return pDialog->findChild<QWidget*>("paintFrame");
}

// The middle of the row's first line, in the paint frame.
QPoint EditorRowPoint(const CScrStrucDlg& dlg, int nColumn, int nId)
{
    // The slot is read from the working table at the time of the call, so a point taken before a
    // drag or a rearrangement may no longer hit the row. A missing row is reported as a failure,
    // and slot 0 then stands in to avoid a null access.
    const CScrStrucRow* pRow = dlg.m_working.FindRowById(nColumn, nId);
    EXPECT_NE(pRow, nullptr);
    const int nSlot = pRow != nullptr ? pRow->slot : 0;
    return {nColumn * dlg.m_ctrl.m_nColumnWidth + 10,
            nSlot * CScrStrucCtrl::ROW_HEIGHT + 9 - dlg.m_ctrl.GetScrollOffset()};
}

// Takes a slot instead of a row, so it can aim at empty space or at a drop position. The scroll
// offset is not subtracted, so the point matches the slot only while the view is scrolled to the
// top.
QPoint EditorSlotPoint(const CScrStrucDlg& dlg, int nColumn, int nSlot)
{
    return {nColumn * dlg.m_ctrl.m_nColumnWidth + 10, nSlot * CScrStrucCtrl::ROW_HEIGHT + 9};
}

// Gives entries such as "2:Flute", column first. They follow the columns and then the order the
// rows are stored in, not their slots, so expected lists must be written in that order.
std::vector<std::string> SelectedEditorNames(const CScrStrucDlg& dlg)
{
    std::vector<std::string> names;
    for (int c = 0; c < Table::COLUMN_COUNT; ++c) {
        for (const CScrStrucRow& row : dlg.m_working.columns[c].rows) {
            if (row.IsSelected())
                names.push_back(std::to_string(c) + ":" + row.JoinNames().GetString());
        }
    }
    return names;
}

// Sets the flag in the working table without going through the dialog, so the buttons don't follow
// until UpdateButtons is called. The row must exist, as the pointer is not checked.
void SelectEditorRow(CScrStrucDlg& dlg, int nColumn, int nId)
{
    Table::SetSelected(*dlg.m_working.FindRowById(nColumn, nId), true);
}

// Runs the editor over the structure; the step works on the shown dialog
// and ends it.
int RunStructureEditor(CScrStrucDlg& dlg, const std::function<void(TVQtDialog*)>& step)
{
    // The application has to be prepared before the dialog is shown. The call returns the dialog's
    // result code once the step has ended it.
    apptest::PreparedApp();
    return RunModalDialog(dlg, "CScrStrucDlg", step);
}

void CancelEditor(TVQtDialog* pDialog)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
}

// No move comes between press and release, so the editor sees a click and not a drag. Modifiers
// are sent with both events.
void ClickEditor(TVQtDialog* pDialog, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(EditorFrame(pDialog), Qt::LeftButton, modifiers, point);
    QTest::mouseRelease(EditorFrame(pDialog), Qt::LeftButton, modifiers, point);
}

TEST(ScrStrucDlg, ClicksSelectAsThePressAndReleaseRulesSay)
{
    struct Case {
        const char* lpszWhat;
        std::vector<std::pair<int, int>> selectedBefore;   // column, id
        int nColumn, nId;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> selectedAfter;
    };
    // Expected names are in stored order. In the Shift case the parts lie in slots 0, 2, 3 and 4,
    // so a range from Violin to Flute takes in all four although slot 1 has no part.
    const Case cases[] = {
        {"a plain click selects the row alone", {{2, 1}}, 2, 3, Qt::NoModifier, {"2:Flute"}},
        {"clicking the only selected row deselects it", {{2, 3}}, 2, 3, Qt::NoModifier, {}},
        {"clicking one of several keeps it alone", {{2, 1}, {2, 3}}, 2, 3, Qt::NoModifier, {"2:Flute"}},
        {"Ctrl adds in the column and clears the others", {{2, 0}, {1, 0}}, 2, 3, Qt::ControlModifier,
         {"2:Violin", "2:Flute"}},
        {"Ctrl on a selected row deselects it", {{2, 0}, {2, 3}}, 2, 3, Qt::ControlModifier, {"2:Violin"}},
        {"Shift selects the slots between", {{2, 0}}, 2, 3, Qt::ShiftModifier,
         {"2:Violin", "2:Cello", "2:Violin", "2:Flute"}},
        {"Shift in another column selects the row alone", {{1, 0}}, 2, 3, Qt::ShiftModifier, {"2:Flute"}},
        {"a click on empty space clears all", {{2, 0}, {3, 1}}, 3, -1, Qt::NoModifier, {}},
    };
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lpszWhat);
            // Starts each case afresh, so that what the case before left selected can't leak into
            // this one.
            dlg.m_working.ClearSelection(-1);
            for (const auto& [nColumn, nId] : c.selectedBefore)
                SelectEditorRow(dlg, nColumn, nId);
            // An id of -1 means empty space. Slot 20 lies far below the five slots the fixture
            // fills.
            const QPoint point =
                c.nId >= 0 ? EditorRowPoint(dlg, c.nColumn, c.nId) : EditorSlotPoint(dlg, c.nColumn, 20);
            ClickEditor(pDialog, point, c.modifiers);
            EXPECT_EQ(SelectedEditorNames(dlg), c.selectedAfter);
        }
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, DraggingABlockDownThreeSlotsMovesTheRowsBetweenAboveIt)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        // Both rows are selected beforehand, so the press on the first one picks up the whole
        // block. A plain click there would end with that row alone, but the move in between makes
        // it a drag.
        SelectEditorRow(dlg, 3, 0);
        SelectEditorRow(dlg, 3, 1);
        const QPoint from = EditorRowPoint(dlg, 3, 0);
        const QPoint to = EditorSlotPoint(dlg, 3, 3);
        QTest::mousePress(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(EditorFrame(pDialog), to);
        QTest::mouseRelease(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, to);
        std::vector<int> slots;
        for (int nId = 0; nId < 5; ++nId)
            slots.push_back(dlg.m_working.FindRowById(3, nId)->slot);
        // Listed by voice id. The drag goes from slot 0 to slot 3, so voices 0 and 1 move from
        // slots 0 and 1 to 3 and 4, while voices 2, 3 and 4 close up to slots 0, 1 and 2.
        EXPECT_EQ(slots, (std::vector<int>{3, 4, 0, 1, 2}));
        // A moved block stays selected at the release.
        EXPECT_EQ(SelectedEditorNames(dlg), (std::vector<std::string>{"3:Violin 1", "3:Violin 2"}));
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, DraggingPartsOntoAScorePartReconnectsThem)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        // Part 2 is selected directly and the Ctrl press adds part 3, so the drag carries both.
        // Each starts under score part 1 and is dropped on score part 0.
        SelectEditorRow(dlg, 2, 2);
        QTest::mousePress(EditorFrame(pDialog), Qt::LeftButton, Qt::ControlModifier, EditorRowPoint(dlg, 2, 3));
        QTest::mouseMove(EditorFrame(pDialog), EditorRowPoint(dlg, 1, 0));
        QTest::mouseRelease(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, EditorRowPoint(dlg, 1, 0));
        EXPECT_EQ(dlg.m_working.FindRowById(2, 2)->parent, 0);
        EXPECT_EQ(dlg.m_working.FindRowById(2, 3)->parent, 0);
        // The cello was under score part 0 from the start and must stay there.
        EXPECT_EQ(dlg.m_working.FindRowById(2, 1)->parent, 0);
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, AVoiceOfAnotherStaffIsRefusedWithABeepAndTheBoxComesAtTheRelease)
{
    IPropertiesOwner& settings = apptest::PreparedApp();
    // The box depends on this setting, so it is switched on first, whatever an earlier test left
    // behind.
    settings.SetVisibleBool(CScrStrucDlg::PROPERTY_WARN_VOICE_MOVE, true);
    std::vector<UINT> beeps;
    SetMessageBeepHook([&beeps](UINT uType) { beeps.push_back(uType); });
    int nBoxes = 0;
    QString strBoxText;
    // The box opens while the mouse release is still being handled, so it must be answered from
    // here or the release would not return. Returning false leaves other dialogs, the editor among
    // them, alone.
    ModalDriver answerBox([&](TVQtDialog* pBox) {
        if (pBox->objectName() != "CCheckedMessageBox")
            return false;
        ++nBoxes;
        strBoxText = pBox->findChild<QLabel*>("label2")->text();
        // Ticking this box before OK is what turns the setting off, which the checks below rely
        // on.
        pBox->findChild<QCheckBox*>("checkBox1")->setChecked(true);
        pBox->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        const QPoint target = EditorRowPoint(dlg, 2, 0);
        // Voice 3 belongs to the violin of document B, part 2, and is dragged to the violin of
        // document A, part 0. The names match, but the sources differ, so the move is refused.
        QTest::mousePress(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, EditorRowPoint(dlg, 3, 3));
        QTest::mouseMove(EditorFrame(pDialog), target);
        // The refusal beeps during the move, with the parent unchanged. The box waits for the
        // release, so it doesn't open in the middle of a drag.
        EXPECT_EQ(beeps, std::vector<UINT>{64});
        EXPECT_EQ(dlg.m_working.FindRowById(3, 3)->parent, 2);
        EXPECT_EQ(nBoxes, 0);
        QTest::mouseRelease(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, target);
        EXPECT_EQ(nBoxes, 1);
        EXPECT_EQ(strBoxText, "Mixing of voices from different sources is impossible.");
        EXPECT_FALSE(settings.GetVisibleBool(CScrStrucDlg::PROPERTY_WARN_VOICE_MOVE));
        // Off now: a second refusal only beeps.
        QTest::mousePress(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, EditorRowPoint(dlg, 3, 3));
        QTest::mouseMove(EditorFrame(pDialog), target);
        QTest::mouseRelease(EditorFrame(pDialog), Qt::LeftButton, Qt::NoModifier, target);
        EXPECT_EQ(beeps.size(), 2u);
        EXPECT_EQ(nBoxes, 1);
        CancelEditor(pDialog);
    });
    // The hook holds a reference to the local beeps, so it must be removed before the test
    // returns. The setting is shared with other tests and is switched back on as well.
    SetMessageBeepHook({});
    settings.SetVisibleBool(CScrStrucDlg::PROPERTY_WARN_VOICE_MOVE, true);
}

TEST(ScrStrucDlg, JoinWithAnEmptyScorePartKeepsItAndPadsTheParts)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    // The new score part gets id 2 under document B and has no parts.
    AddEditorRow(dlg.m_committed, 1, "Empty", 1);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        SelectEditorRow(dlg, 1, 0);
        SelectEditorRow(dlg, 1, 2);
        auto* pJoin = pDialog->findChild<QPushButton*>("btnJoin");
        // The selection was set directly, so the buttons must be refreshed first; a click on a
        // disabled button does nothing.
        dlg.UpdateButtons();
        ASSERT_TRUE(pJoin->isEnabled());
        pJoin->click();
        // The empty score part survives the join but loses its selection, and Score A keeps a
        // single line.
        ASSERT_NE(dlg.m_working.FindRowById(1, 2), nullptr);
        EXPECT_FALSE(dlg.m_working.FindRowById(1, 2)->IsSelected());
        EXPECT_EQ(dlg.m_working.FindRowById(1, 0)->GetLineCount(), 1);
        for (int nId : {0, 1}) {
            const CScrStrucRow& part = *dlg.m_working.FindRowById(2, nId);
            // The empty side has no part to pair with, so each part of Score A is padded with
            // source -1 and the name "---". Part 1, for example, ends with sources {1, -1}. The
            // voices below get a second line too.
            EXPECT_EQ(part.sources, (std::vector<short>{static_cast<short>(nId), -1}));
            EXPECT_EQ(part.names.back(), "---");
        }
        EXPECT_EQ(dlg.m_working.FindRowById(3, 0)->GetLineCount(), 2);
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, ButtonsFollowTheSelection)
{
    struct Case {
        const char* lpszWhat;
        std::vector<std::pair<int, int>> selected;
        bool bAdd, bRemove, bDuplicate, bJoin;
    };
    // The flags are Add, Remove, Duplicate and Join. Two score parts can be joined, but two parts
    // of the same score part can't.
    const Case cases[] = {
        {"nothing", {}, true, false, false, false},
        {"one part", {{2, 0}}, true, true, true, false},
        {"a voice", {{3, 0}}, false, true, false, false},
        {"two score parts", {{1, 0}, {1, 1}}, false, true, false, true},
        {"two parts", {{2, 0}, {2, 1}}, false, true, false, false},
    };
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lpszWhat);
            dlg.m_working.ClearSelection(-1);
            for (const auto& [nColumn, nId] : c.selected)
                SelectEditorRow(dlg, nColumn, nId);
            dlg.UpdateButtons();
            EXPECT_EQ(pDialog->findChild<QPushButton*>("btnAdd")->isEnabled(), c.bAdd);
            EXPECT_EQ(pDialog->findChild<QPushButton*>("btnRemove")->isEnabled(), c.bRemove);
            // Isolate has no flag of its own, as it is expected to be enabled exactly when Remove
            // is.
            EXPECT_EQ(pDialog->findChild<QPushButton*>("btnIsolate")->isEnabled(), c.bRemove);
            EXPECT_EQ(pDialog->findChild<QPushButton*>("btnDuplicate")->isEnabled(), c.bDuplicate);
            EXPECT_EQ(pDialog->findChild<QPushButton*>("btnJoin")->isEnabled(), c.bJoin);
        }
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, AddWithoutSelectionOffersTheKindsAndADocumentComesWithAScorePart)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    QStringList offered;
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        // The timer must be started before the click, because the click doesn't return while the
        // menu is open. It fires inside the menu's own event loop, reads the entries and picks the
        // first, "Document".
        QTimer::singleShot(50, [&offered] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            for (QAction* pAction : pMenu->actions())
                offered << pAction->text();
            pMenu->actions().front()->trigger();
            pMenu->close();
        });
        pDialog->findChild<QPushButton*>("btnAdd")->click();
        // The fixture has two documents and two score parts, so the new row has id 2 in both
        // columns, and the new score part must name document 2 as its parent.
        ASSERT_EQ(dlg.m_working.GetRowCount(0), 3);
        ASSERT_NE(dlg.m_working.FindRowById(0, 2), nullptr);
        const CScrStrucRow& document = *dlg.m_working.FindRowById(0, 2);
        EXPECT_TRUE(document.IsSelected());
        ASSERT_EQ(dlg.m_working.GetRowCount(1), 3);
        EXPECT_EQ(dlg.m_working.FindRowById(1, 2)->parent, 2);
        // Arranged: the childless new rows go below the others.
        EXPECT_GT(document.slot, dlg.m_working.FindRowById(0, 1)->slot);
        CancelEditor(pDialog);
    });
    EXPECT_EQ(offered, (QStringList{"Document", "Score Part", "Part", "Voice"}));
}

TEST(ScrStrucDlg, OkReportsTooManyScorePartsAndScrollsThePageKeysToTheEnds)
{
    CScrStrucDlg dlg;
    AddEditorRow(dlg.m_committed, 0, "Big", -1);
    // 33 score parts are one more than the 32 a document may have. Each gets a part of its own,
    // with i as the parent id, and the 33 rows are also tall enough to need the scroll bar.
    for (int i = 0; i < 33; ++i) {
        AddEditorRow(dlg.m_committed, 1, "sp", 0);
        AddEditorRow(dlg.m_committed, 2, "p", i);
    }
    // Must exist before OK is clicked, as it takes the warning and keeps its text and icon for the
    // checks.
    apptest::ScriptedMessageBoxes boxes;
    const int nResult = RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        QScrollBar* pScroll = pDialog->findChild<QScrollBar*>("scrollBar");
        ASSERT_TRUE(pScroll->isEnabled());
        pScroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // One page step is enough to reach the end, and the offset the drawing uses must follow
        // the bar's value.
        EXPECT_EQ(pScroll->value(), pScroll->maximum());
        EXPECT_EQ(dlg.m_ctrl.GetScrollOffset(), pScroll->maximum());
        pScroll->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(dlg.m_ctrl.GetScrollOffset(), 0);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "This item has too much child.\nZUZ Document should not exceed 32 children.");
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
        // OK marks the document with too many children and leaves the editor open, so the step
        // still has to cancel it. That is why the result is IDCANCEL and the committed table keeps
        // its 33 score parts.
        EXPECT_TRUE(dlg.m_working.columns[0].rows[0].IsSelected());
        CancelEditor(pDialog);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(dlg.m_committed.GetRowCount(1), 33);
}

TEST(ScrStrucDlg, OkDropsEmptyDocumentsAndCommitsTheSortedTable)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    // Document C gets no score part, so OK is expected to drop it and leave two documents.
    AddEditorRow(dlg.m_committed, 0, "Doc C", -1);
    const int nResult = RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        // Voices are shown at first, so one click hides them. The committed column count then
        // falls from 4 to 3, while the voice rows stay in the table.
        pDialog->findChild<QCheckBox*>("checkBoxShowVoices")->click();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_committed.GetRowCount(0), 2);
    EXPECT_EQ(dlg.m_committed.columnCount, 3);
    // Voices hidden are kept.
    EXPECT_EQ(dlg.m_committed.GetRowCount(3), 5);
}

TEST(ScrStrucDlg, PropertiesOfAVoiceShowWhereItComesFromWithTheNameLocked)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    QString strInfo;
    // Starts as true, so the check below fails if the properties box never opens.
    bool bNameEnabled = true;
    ModalDriver properties([&](TVQtDialog* pInfo) {
        if (pInfo->objectName() != "CScrStrucInfoDlg")
            return false;
        strInfo = pInfo->findChild<QLabel*>("text")->text();
        bNameEnabled = pInfo->findChild<QLineEdit*>("lineEdit")->isEnabled();
        pInfo->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        SelectEditorRow(dlg, 3, 1);
        // Returns only after the properties box has been answered, so strInfo and bNameEnabled are
        // filled in by the next line.
        dlg.OnProperties();
        EXPECT_FALSE(bNameEnabled);
        EXPECT_EQ(strInfo, "Item is original.\r\nItem is child of 'Violin'.");
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, PropertiesOkJoinsTheNamesOfAJoinedRowIntoOne)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    // Makes the violin look like a row joined earlier, with sources {0, 2} and one name for each.
    // This has to happen before the editor runs, as it works on its own table.
    CScrStrucRow& joined = dlg.m_committed.columns[2].rows[0];
    joined.sources.push_back(2);
    joined.names.emplace_back("Violin II");
    ModalDriver properties([&](TVQtDialog* pInfo) {
        if (pInfo->objectName() != "CScrStrucInfoDlg")
            return false;
        EXPECT_TRUE(pInfo->findChild<QLineEdit*>("lineEdit")->isEnabled());
        pInfo->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        SelectEditorRow(dlg, 2, 0);
        dlg.OnProperties();
        const CScrStrucRow& row = *dlg.m_working.FindRowById(2, 0);
        // OK without an edit stores the text shown as a single name. The row still has two lines,
        // so the line count doesn't come from the number of names.
        EXPECT_EQ(row.names, std::vector<CString>{CString("Violin / Violin II")});
        EXPECT_EQ(row.GetLineCount(), 2);
        CancelEditor(pDialog);
    });
}

TEST(ScrStrucDlg, TheDrawingShowsBoxesSelectionFramesAndParentLines)
{
    CScrStrucDlg dlg;
    FillEditorStructure(dlg.m_committed);
    RunStructureEditor(dlg, [&](TVQtDialog* pDialog) {
        SelectEditorRow(dlg, 2, 3);
        QWidget* pFrame = EditorFrame(pDialog);
        QImage image(pFrame->size(), QImage::Format_RGB32);
        // White beforehand, so a pixel that nothing paints reads as white.
        image.fill(Qt::white);
        pFrame->render(&image);
        // Offsets count from the box's top left corner. A negative dx reads outside the box, where
        // the selection frame is drawn.
        const auto pixel = [&image](const CRect& rect, int dx, int dy) {
            return image.pixelColor(rect.left + dx, rect.top + dy);
        };
        // GetRowRect takes a row's index in its column, not its id, so the id is translated first.
        const CRect plain = dlg.m_ctrl.GetRowRect({2, dlg.m_working.IndexOfRowId(2, 1)});
        const CRect selected = dlg.m_ctrl.GetRowRect({2, dlg.m_working.IndexOfRowId(2, 3)});
        const CRect parent = dlg.m_ctrl.GetRowRect({1, dlg.m_working.IndexOfRowId(1, 1)});
        // A plain box has a light green fill and a black edge. The selected one has a light blue
        // fill and a blue frame one pixel outside its edge.
        EXPECT_EQ(pixel(plain, plain.Width() - 4, 3), QColor(0xF0, 0xFF, 0xF0));
        EXPECT_EQ(pixel(selected, selected.Width() - 4, 3), QColor(0xF0, 0xF0, 0xFF));
        EXPECT_EQ(pixel(selected, -1, 3), QColor(0, 0, 0xFF));
        EXPECT_EQ(pixel(plain, 0, 3), QColor(Qt::black));
        // The flute's line runs through the gap to its score part.
        const int nGapX = parent.right + 20;
        bool bLineInGap = false;
        // The height at which the line crosses the gap isn't known here, so the whole span of both
        // boxes is searched. The limits on blue and red rule out the white ground and black edges
        // but allow for a blended blue.
        for (int y = std::min(parent.top, selected.top); y < std::max(parent.bottom, selected.bottom); ++y)
            bLineInGap = bLineInGap || (image.pixelColor(nGapX, y).blue() > 200 && image.pixelColor(nGapX, y).red() < 60);
        EXPECT_TRUE(bLineInGap);
        // Hidden voices are not drawn.
        pDialog->findChild<QCheckBox*>("checkBoxShowVoices")->click();
        // Wipes the first picture, so voices drawn then can't be taken for voices drawn now.
        image.fill(Qt::white);
        pFrame->render(&image);
        const CRect voice = dlg.m_ctrl.GetRowRect({3, 0});
        EXPECT_EQ(pixel(voice, 10, 3), QColor(Qt::white));
        CancelEditor(pDialog);
    });
}

} // namespace
} // namespace tv
