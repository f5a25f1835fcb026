// "Bracketing Options": the group rules on a copy of the staves' flags, the
// preview rows drawn into an image, and the dialog's buttons, check and
// step; boxes are answered by a scripted runner.

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/StaffGroupingSnapshot.h"
#include "Score/SystemManager.h"
#include "UI/BracketDlg.h"
#include "UI/Theme.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../Score/ScoreTestModel.h"
#include "ScoreToolDocument.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::TestGrid;
using B = CBracketDlg;

// A grid of one system whose staves carry the flags, named "Staff 1" ...
std::unique_ptr<TestGrid> BracketGrid(const std::vector<int>& flags)
{
    auto pGrid = std::make_unique<TestGrid>(static_cast<int>(flags.size()), 1);
    for (size_t i = 0; i < flags.size(); ++i) {
        CStaff* pStaff = pGrid->Staff(static_cast<int>(i));
        // Sets the flags on the staff directly, so a test can also start from groupings that the
        // dialog itself would reject, such as an end without a start.
        pStaff->SetBracketing(nullptr, flags[i]);
        CString strName;
        // Names count from 1 while rows count from 0: row 1 is "Staff 2", which the error text of
        // the misfit test relies on.
        strName.Format("Staff %d", static_cast<int>(i + 1));
        pStaff->SetNameText(strName);
    }
    return pGrid;
}

std::vector<int> GroupFlags(const CStaffGroupingSnapshot& groups)
{
    // The flags come in staff order, so the whole grouping can be compared with one expected list.
    std::vector<int> flags;
    for (int i = 0; i < groups.GetCount(); ++i)
        flags.push_back(groups.GetFlags(i));
    return flags;
}

// A staff's flags have one hex digit per kind: barline lowest, then bracket, then brace. In a
// digit 1 marks a member, 2 adds a start and 4 adds an end, so 3 starts a group, 1 lies inside, 5
// ends it, 7 is a group of one staff and 0 is no group.
TEST(BracketDlgRules, GroupButtonsSetAndClearTheirFieldOverTheRows)
{
    struct Case {
        const char* name;
        std::vector<int> flags;
        B::GroupAction action;
        int nKind;
        std::vector<int> rows;
        std::vector<int> expected;
    };
    // Setting a bracket over rows 1 to 3 writes 3, 1 and 5 into the middle digit and leaves the
    // barline digit 7 alone. A barline clear does not empty its digit but cuts: rows 1 and 2 of 3,
    // 1, 1, 5 become 5 and 3, which makes two groups of two. A brace clear touches the given rows
    // only, so an end below them stays even when its start is gone.
    const Case cases[] = {
        {"bracket over staves 2-4 of 5", {7, 7, 7, 7, 7}, B::actionSet, B::KIND_BRACKET, {1, 2, 3},
         {0x007, 0x037, 0x017, 0x057, 0x007}},
        {"a set over one staff", {7, 7}, B::actionSet, B::KIND_BRACE, {1}, {0x007, 0x707}},
        {"a set replaces inner starts and ends", {0x077, 0x077, 0x077}, B::actionSet, B::KIND_BRACKET, {0, 1, 2},
         {0x037, 0x017, 0x057}},
        {"rows between selected rows are left", {7, 7, 7}, B::actionSet, B::KIND_BRACKET, {0, 2},
         {0x037, 0x007, 0x057}},
        {"a brace clear", {0x307, 0x107, 0x507}, B::actionClear, B::KIND_BRACE, {0, 1}, {0x007, 0x007, 0x507}},
        {"a barline clear splits the group", {0x3, 0x1, 0x1, 0x5}, B::actionClear, B::KIND_BARLINE, {1, 2},
         {0x3, 0x5, 0x3, 0x5}},
        {"a barline clear of one staff", {0x1}, B::actionClear, B::KIND_BARLINE, {0}, {0x3}},
        {"clear selected parts keeps barlines", {0x777, 0x777}, B::actionClearParts, 0, {1}, {0x777, 0x007}},
        {"no rows: nothing", {0x7}, B::actionSet, B::KIND_BRACKET, {}, {0x7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is declared before the snapshot made from its part, so it is destroyed after
        // it.
        const auto pGrid = BracketGrid(c.flags);
        CStaffGroupingSnapshot groups(&pGrid->part);
        // The action works on the snapshot, and the result is read from there and not from the
        // staves.
        B::ChangeGroups(groups, c.action, c.nKind, c.rows);
        EXPECT_EQ(GroupFlags(groups), c.expected);
    }
}

// Each pass rewrites the barline digit of all staves and leaves the bracket and brace digits
// alone. The function pointer in the table lets one loop run the three passes.
TEST(BracketDlgRules, BarlinePassesGiveEveryStaffOneBarlineGroup)
{
    struct Case {
        const char* name;
        void (*pass)(CStaffGroupingSnapshot&);
        std::vector<int> flags;
        std::vector<int> expected;
    };
    // By brackets, the digit of the bracket or brace is carried over to the barline, so 0x030
    // becomes 0x033, and a staff with neither gets 7. Normalising turns a staff with 0 into a
    // group of its own, which also ends the run above it: 1, 1, 0, 1, 1 becomes 3, 5, 7, 3, 5.
    // Breaking by staff writes 7 everywhere.
    const Case cases[] = {
        {"by brackets: a bracket, then a brace", &B::BarlinesFromBrackets, {0x030, 0x050, 0x300, 0x500, 0x000},
         {0x033, 0x055, 0x303, 0x505, 0x007}},
        {"by brackets: two adjacent brackets", &B::BarlinesFromBrackets, {0x070, 0x070}, {0x077, 0x077}},
        {"normalise: a run, a lone staff, a run", &B::NormaliseBarlineGroups, {0x1, 0x1, 0x0, 0x1, 0x1},
         {0x3, 0x5, 0x7, 0x3, 0x5}},
        {"normalise: a start closes the run above", &B::NormaliseBarlineGroups, {0x1, 0x3, 0x1}, {0x7, 0x3, 0x5}},
        {"normalise: an end closes its run", &B::NormaliseBarlineGroups, {0x1, 0x5, 0x1}, {0x3, 0x5, 0x7}},
        {"break by staff", &B::BreakBarlinesByStaff, {0x033, 0x011, 0x055}, {0x037, 0x017, 0x057}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pGrid = BracketGrid(c.flags);
        CStaffGroupingSnapshot groups(&pGrid->part);
        c.pass(groups);
        EXPECT_EQ(GroupFlags(groups), c.expected);
    }
}

// Rows of 24 pixels, drawn into an image: the bracket column's colour
// covers the whole row height for a member, leaves the top for a start and
// the bottom for an end; the barline column is a thin bar at the right.
TEST(BracketDlgPreview, RowsDrawTheShapesOfTheirFields)
{
    apptest::PreparedApp();
    constexpr int WIDTH = 300;
    // A background unlike every group colour.
    constexpr COLORREF BRACKET_PREVIEW_BACKGROUND = 0x123456;
    constexpr int HEIGHT = CBracketListBox::ROW_HEIGHT;
    const QRgb bracket = ColorFromColorRef(GetThemeColor(THEME_MARK_1)).rgb();
    const QRgb barline = ColorFromColorRef(GetThemeColor(THEME_MARK_3)).rgb();
    struct Case {
        const char* name;
        int nFlags;
        bool bTopFilled;
        bool bBottomFilled;
        bool bSides;
    };
    // Both low digits are the same in each row: 3 start, 1 member, 5 end, 0 none. A start leaves
    // its top edge open and an end its bottom edge, while the middle is filled for all three.
    const Case cases[] = {
        {"start", 0x037, false, true, true},
        {"member", 0x011, true, true, true},
        {"end", 0x055, true, false, true},
        {"none", 0x000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read. The device context is
            // declared last, so it is gone before the painter it draws with.
            QPainter painter(&image);
            QPaintEvent paintEvent(QRect(0, 0, WIDTH, HEIGHT));
            CDC dc(nullptr, &painter, &paintEvent);
            dc.SetBkColor(BRACKET_PREVIEW_BACKGROUND);
            B::DrawPreviewRow(&dc, RECT{0, 0, WIDTH, HEIGHT}, c.nFlags, 1, "Violin", FALSE);
            dc.Detach();
        }
        // Drawing fills from pixel centres: the row's first pixel row is
        // the image's own. x 250 lies in the bracket column, clear of the text.
        EXPECT_EQ(image.pixel(250, 1) == bracket, c.bTopFilled) << "top edge";
        EXPECT_EQ(image.pixel(250, HEIGHT - 1) == bracket, c.bBottomFilled) << "bottom edge";
        EXPECT_EQ(image.pixel(250, HEIGHT / 2) == bracket, c.bSides) << "middle";
        // The bar is expected for any flags but 0, with no gap at mid height for a start or an
        // end. At a width of 300 the pixel checked is 293, and 298 must be free.
        EXPECT_EQ(image.pixel(WIDTH - 7, HEIGHT / 2) == barline, c.nFlags != 0) << "barline bar";
        EXPECT_NE(image.pixel(WIDTH - 2, HEIGHT / 2), barline) << "the bar keeps 6 pixels from the edge";
    }
}

// Shared steps for tests that run the real dialog. Each test passes a function that works on the
// open form; it presses the form's buttons by object name and closes the form through Finish,
// unless OK has closed it already.
class BracketDlgTest : public testing::Test {
protected:
    BracketDlgTest() { apptest::PreparedApp(); }

    static int Run(CBracketDlg& dlg, const std::function<void(TVQtDialog*, CBracketDlg&)>& step)
    {
        // The step runs while the dialog is modal, and the answer is the dialog's own result,
        // available once it has closed.
        return RunModalDialog(dlg, "CBracketDlg", [&](TVQtDialog* pForm) { step(pForm, dlg); });
    }
    static QListWidget* List(TVQtDialog* pForm) { return pForm->findChild<QListWidget*>("listWidget"); }
    static void Select(TVQtDialog* pForm, const std::vector<int>& rows)
    {
        // Clearing first makes the given rows the whole selection; otherwise they would add to
        // what was selected before.
        List(pForm)->clearSelection();
        for (const int nRow : rows)
            List(pForm)->item(nRow)->setSelected(true);
    }
    // The lookup uses the common base of push buttons and check boxes, so one helper serves both.
    static void Click(TVQtDialog* pForm, const char* pszName) { pForm->findChild<QAbstractButton*>(pszName)->click(); }
    static bool Enabled(TVQtDialog* pForm, const char* pszName)
    {
        return pForm->findChild<QWidget*>(pszName)->isEnabled();
    }
    static void Finish(TVQtDialog* pForm, QDialogButtonBox::StandardButton button)
    {
        pForm->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
};

// The buttons follow the selection and "Break Barlines by Brackets"; with
// "Groups Correction" (checked at start) a bracket set over staves that a
// brace shares aligns the brace's start.
TEST_F(BracketDlgTest, ButtonsFollowTheSelectionAndTheCorrectionAlignsBraces)
{
    // Staves 2 and 3 share a brace whose first staff is only a member, 0x107, not a start. The
    // correction has something to repair here.
    const auto pGrid = BracketGrid({0x007, 0x107, 0x507, 0x007});
    CStaffGroupingSnapshot groups(&pGrid->part);
    CBracketDlg dlg(&groups);
    Run(dlg, [&](TVQtDialog* pForm, CBracketDlg&) {
        ASSERT_EQ(List(pForm)->count(), 4);
        EXPECT_EQ(List(pForm)->visualItemRect(List(pForm)->item(0)).height(), CBracketListBox::ROW_HEIGHT);
        EXPECT_TRUE(pForm->findChild<QCheckBox*>("checkBoxGroupsCorrection")->isChecked());
        // With no row selected the set and clear buttons listed here are off, but clearing
        // barlines is still offered.
        for (const char* pszName : {"btnBraceSet", "btnBraceClear", "btnGrandStaffSet", "btnGrandStaffClear",
                                    "btnClearSelectedParts", "btnBarlineSet"})
            EXPECT_FALSE(Enabled(pForm, pszName)) << pszName;
        EXPECT_TRUE(Enabled(pForm, "btnBarlineClear"));
        Select(pForm, {1, 2});
        EXPECT_TRUE(Enabled(pForm, "btnBraceSet"));
        EXPECT_TRUE(Enabled(pForm, "btnBarlineSet"));
        // The form's "btnBraceSet" writes the bracket digit, while "btnGrandStaffSet" writes the
        // brace digit. Here the bracket gives 3 and 5 in the middle, and the correction turns the
        // brace member 1 into a start: 0x107 becomes 0x337.
        Click(pForm, "btnBraceSet");
        EXPECT_EQ(GroupFlags(groups), (std::vector<int>{0x007, 0x337, 0x557, 0x007}));
        Click(pForm, "checkBoxByBrackets");
        EXPECT_FALSE(Enabled(pForm, "btnBarlineSet"));
        EXPECT_FALSE(Enabled(pForm, "btnBarlineClear"));
        // Ticking the box changes the barlines at once: the bracketed staves take over 3 and 5,
        // and the outer staves without a bracket keep their own 7.
        EXPECT_EQ(GroupFlags(groups), (std::vector<int>{0x007, 0x333, 0x555, 0x007}));
        // Barlines can still be broken by staff while the set and clear buttons are off; every
        // barline digit is 7 again and the brackets stay.
        Click(pForm, "btnBreakBarlinesByStaff");
        EXPECT_EQ(GroupFlags(groups), (std::vector<int>{0x007, 0x337, 0x557, 0x007}));
        Finish(pForm, QDialogButtonBox::Cancel);
    });
}

// OK with a misfit selects its row and asks with "Error at part %1 (%2)",
// Retry and Cancel: Retry stays, Cancel ends the dialog as cancelled.
TEST_F(BracketDlgTest, OkWithAMisfitAsksRetryOrCancel)
{
    // The middle staff ends a bracket that no staff above it starts, which is the misfit that OK
    // has to find.
    const auto pGrid = BracketGrid({0x007, 0x057, 0x007});
    for (const auto answer : {QMessageBox::Retry, QMessageBox::Cancel}) {
        SCOPED_TRACE(answer == QMessageBox::Retry ? "retry" : "cancel");
        // A new snapshot and dialog for each answer, so the first round cannot influence the
        // second.
        CStaffGroupingSnapshot groups(&pGrid->part);
        CBracketDlg dlg(&groups);
        std::vector<QMessageBox::StandardButtons> buttons;
        apptest::ScriptedMessageBoxes boxes([&](QMessageBox& box) {
            // The buttons are noted inside the callback, while the box still exists.
            buttons.push_back(box.standardButtons());
            return int(answer);
        });
        bool bStillOpen = false;
        const int nResult = Run(dlg, [&](TVQtDialog* pForm, CBracketDlg&) {
            // The message box opens and is answered within this click, so the next line already
            // sees whether the dialog stayed open.
            Finish(pForm, QDialogButtonBox::Ok);
            bStillOpen = pForm->isVisible();
            EXPECT_EQ(List(pForm)->selectedItems().size(), 1);
            EXPECT_TRUE(List(pForm)->item(1)->isSelected());
            // After Cancel in the box the form has closed itself; only the Retry round still needs
            // a click to end it.
            if (bStillOpen)
                Finish(pForm, QDialogButtonBox::Cancel);
        });
        // Both rounds end as cancelled, the Retry round through the test's own click. Whether the
        // form was still open after OK is what tells them apart.
        EXPECT_EQ(nResult, IDCANCEL);
        EXPECT_EQ(bStillOpen, answer == QMessageBox::Retry);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], QString("Error at part 2 (Staff 2)"));
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Critical);
        EXPECT_EQ(buttons[0], QMessageBox::Retry | QMessageBox::Cancel);
        EXPECT_EQ(GroupFlags(groups), (std::vector<int>{0x007, 0x057, 0x007})) << "checked, not corrected";
    }
}

// Of more than 100 selected rows only the first 100 change.
TEST_F(BracketDlgTest, OnlyTheFirstHundredSelectedRowsChange)
{
    const auto pGrid = BracketGrid(std::vector<int>(110, 0x007));
    CStaffGroupingSnapshot groups(&pGrid->part);
    CBracketDlg dlg(&groups);
    Run(dlg, [&](TVQtDialog* pForm, CBracketDlg&) {
        // All 110 rows are selected, ten more than an action takes.
        List(pForm)->selectAll();
        Click(pForm, "btnClearSelectedParts");
        Click(pForm, "btnGrandStaffSet");
        Finish(pForm, QDialogButtonBox::Cancel);
    });
    // The group is closed at the limit: row 0 starts the brace and row 99, the hundredth, ends it.
    // Row 100 is untouched, so the cut leaves no open group. The changes are still in the snapshot
    // after Cancel, because the dialog edits it directly; they would reach the staves through
    // Apply.
    EXPECT_EQ(groups.GetFlags(0), 0x307);
    EXPECT_EQ(groups.GetFlags(99), 0x507);
    EXPECT_EQ(groups.GetFlags(100), 0x007);
    EXPECT_EQ(groups.GetFlags(109), 0x007);
}

// OK hands the list back; applied as the opener does, it is one "Change
// bracketing" step, which undo takes back whole.
TEST_F(BracketDlgTest, AnAcceptedGroupingIsOneUndoableStep)
{
    ScoreToolDocument document;
    ASSERT_TRUE(document.bLoaded);
    CPart* pPart = document.score.GetPart(0);
    // A group over two staves needs a second one. It is inserted through the system manager
    // directly and adds no undo step, so the count checked later is that of the bracketing alone.
    pPart->GetSystemManager()->InsertStaff(nullptr, CStaff::kindNormal, 1);
    ASSERT_EQ(pPart->GetSystemManager()->GetStaffCount(), 2);
    // Writes the part into memory and copies the bytes out, since the writer and its buffer end
    // with the call.
    const auto write = [pPart] {
        CZuzWriter writer(CString(""));
        pPart->Write(writer, FALSE);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    };
    // Taken after the staff was inserted and before the dialog runs, so it is the state that undo
    // must bring back.
    const std::vector<BYTE> before = write();
    CStaffGroupingSnapshot groups(pPart);
    CBracketDlg dlg(&groups);
    const int nResult = Run(dlg, [&](TVQtDialog* pForm, CBracketDlg&) {
        Select(pForm, {0, 1});
        Click(pForm, "btnGrandStaffSet");
        Finish(pForm, QDialogButtonBox::Ok);
    });
    // Without OK there is nothing to apply, so the test stops here.
    ASSERT_EQ(nResult, IDOK);
    // OK alone does not change the score; the staves get their new flags here, as a step recorded
    // in the document's history.
    groups.Apply(&document.manager);
    // The mask picks the brace digit out of the flags: 0x300 is a brace that starts at the first
    // staff and goes on below it.
    EXPECT_EQ(pPart->GetSystemManager()->GetStaff(0)->GetFlags() & 0x700, 0x300);
    ASSERT_EQ(document.history.GetUndoCount(), 1u);
    EXPECT_EQ(document.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_BRACKETING);
    EXPECT_EQ(document.history.Undo(), 1);
    // Comparing the written bytes covers all that the part stores, not just the flags of the two
    // staves.
    EXPECT_EQ(write(), before);
}

} // namespace
} // namespace tv
