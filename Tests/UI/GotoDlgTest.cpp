/*
 * Runs the Go To dialog over a prepared target and checks how its three kinds, part, page and bar,
 * share one number field. A test fills the target, a modal driver hands the open dialog to the
 * test's step, and the step clicks, types and closes it. The results come back through the target,
 * while the last chosen kind is remembered in static state and a navigation pane can override it
 * through application flags. The last test checks the geometry of a connecting line without any
 * dialog.
 */
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApp.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "UI/GotoDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// What the dialog shows when it opens.
struct GotoShown {
    // Stays at -1 when no radio button is checked, so that a dialog opening without a choice is
    // not taken for kind 0.
    int nCheckedKind = -1;
    QString strRange;
    QString strNumber;
    bool bNewViewEnabled = false;
};

// Maps kind 0, 1 or 2 to the button's object name. The index is not checked, so callers must stay
// within that range.
QRadioButton* GotoRadio(TVQtDialog* pDialog, int nKind)
{
    static const char* const names[] = {"radioButton1", "radioButton2", "radioButton3"};
    return pDialog->findChild<QRadioButton*>(names[nKind]);
}

// Takes a snapshot by value, so a test can keep it and compare it after the dialog has closed and
// its widgets are gone.
GotoShown ReadGoto(TVQtDialog* pDialog)
{
    GotoShown shown;
    for (int k = 0; k < 3; ++k) {
        if (GotoRadio(pDialog, k)->isChecked())
            shown.nCheckedKind = k;
    }
    shown.strRange = pDialog->findChild<QLabel*>("label2")->text();
    shown.strNumber = pDialog->findChild<TVQtSpinBox*>("scrollBar1")->GetLineEdit()->text();
    shown.bNewViewEnabled = pDialog->findChild<QCheckBox*>("checkBox1")->isEnabled();
    return shown;
}

// Sets the text of the edit line directly instead of stepping the spin box, which lets a test
// enter numbers outside the range, such as page 40 of 12.
void TypeGotoNumber(TVQtDialog* pDialog, int nValue)
{
    pDialog->findChild<TVQtSpinBox*>("scrollBar1")->GetLineEdit()->setText(QString::number(nValue));
}

// The dialog over a target of 3 parts, 12 pages and bars 4 to 40, run by
// the step; its result.
int RunGoto(tagGoToDialog& target, const std::function<void(CGotoDlg*, TVQtDialog*)>& step)
{
    bool bRan = false;
    // The driver must exist before Run, which does not return until the dialog closes. Returning
    // false for a dialog of another name leaves that one unhandled. The step has to close the
    // dialog itself, through OnOK or OnCancel.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CGotoDlg")
            return false;
        bRan = true;
        step(dynamic_cast<CGotoDlg*>(pDialog->GetOwner()), pDialog);
        return true;
    });
    ModalFailSafe failSafe;
    const int nResult = CGotoDlg::Run(target);
    // Without this check a dialog that never opened would let the test pass, since the checks
    // inside the step would not have run.
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// The index is the kind: 0 part, 1 page, 2 bar. Minimums are set for bars alone; parts and pages
// keep the default, which the tests see as 1. The three values differ, so a number shown for the
// wrong kind is noticed.
tagGoToDialog GotoTarget()
{
    tagGoToDialog target;
    target.maximum[0] = 3;
    target.maximum[1] = 12;
    target.minimum[2] = 4;
    target.maximum[2] = 40;
    target.value[0] = 2;
    target.value[1] = 5;
    target.value[2] = 9;
    return target;
}

// Saves the remembered kind and puts it back afterwards, and clears the pane flags. Both are
// shared by the whole process, so a test that left them changed would alter the opening kind of
// later dialogs.
class GotoDlgTest : public testing::Test {
protected:
    GotoDlgTest() : m_nKept(CGotoDlg::GetRememberedKind()) {}
    ~GotoDlgTest() override
    {
        CGotoDlg::SetRememberedKind(m_nKept);
        AfxGetApp()->m_nAppFlags &= ~APP_FLAGS_GOTO_PANES;
    }

private:
    int m_nKept;
};

TEST_F(GotoDlgTest, TheKindChosenLastOpensTheNextDialogWithItsOwnNumberAndRange)
{
    CGotoDlg::SetRememberedKind(tagGoToDialog::KIND_BAR);
    tagGoToDialog target = GotoTarget();
    GotoShown first;
    const int nResult = RunGoto(target, [&](CGotoDlg* pDlg, TVQtDialog* pDialog) {
        // Read before the click, because switching to Page replaces both the range and the number.
        first = ReadGoto(pDialog);
        GotoRadio(pDialog, 1)->click();
        EXPECT_EQ(ReadGoto(pDialog).strRange, "1 ... 12");
        EXPECT_EQ(ReadGoto(pDialog).strNumber, "5");
        TypeGotoNumber(pDialog, 7);
        pDlg->OnOK();
    });
    EXPECT_EQ(first.nCheckedKind, tagGoToDialog::KIND_BAR);
    EXPECT_EQ(first.strRange, "4 ... 40");
    EXPECT_EQ(first.strNumber, "9");
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(target.kind, tagGoToDialog::KIND_PAGE);
    // The number typed on Page goes to the page's slot and not to that of the bar, the kind the
    // dialog opened with.
    EXPECT_EQ(target.value[1], 7);

    // The next dialog opens on Page; Part shows the range of three parts.
    target = GotoTarget();
    RunGoto(target, [](CGotoDlg* pDlg, TVQtDialog* pDialog) {
        EXPECT_EQ(ReadGoto(pDialog).nCheckedKind, tagGoToDialog::KIND_PAGE);
        GotoRadio(pDialog, 0)->click();
        EXPECT_EQ(ReadGoto(pDialog).strRange, "1 ... 3");
        EXPECT_EQ(pDlg->GetChosenKind(), tagGoToDialog::KIND_PART);
        pDlg->OnCancel();
    });
    // A radio change counts even when the dialog is cancelled.
    EXPECT_EQ(CGotoDlg::GetRememberedKind(), tagGoToDialog::KIND_PART);
}

TEST_F(GotoDlgTest, EachKindKeepsItsNumberAndNumbersOutOfRangeAreClamped)
{
    CGotoDlg::SetRememberedKind(tagGoToDialog::KIND_PAGE);
    tagGoToDialog target = GotoTarget();
    // The page number 6 must survive a visit to Bar, which shows its own 9. The dialog therefore
    // has to store the typed number when the kind changes and not only on OK.
    RunGoto(target, [](CGotoDlg* pDlg, TVQtDialog* pDialog) {
        TypeGotoNumber(pDialog, 6);
        GotoRadio(pDialog, 2)->click();
        EXPECT_EQ(ReadGoto(pDialog).strNumber, "9");
        GotoRadio(pDialog, 1)->click();
        EXPECT_EQ(ReadGoto(pDialog).strNumber, "6") << "the page typed before comes back";
        pDlg->OnCancel();
    });

    // Numbers beyond a limit go to the nearest one: page 40 becomes 12 and page 0 becomes 1, while
    // bar 2 becomes 4 and bar 41 becomes 40. Part 3 equals the maximum and stays.
    const struct {
        int nKind;
        int nTyped;
        int nStored;
    } cases[] = {{1, 40, 12}, {1, 0, 1}, {2, 2, 4}, {2, 41, 40}, {0, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nTyped);
        CGotoDlg::SetRememberedKind(c.nKind);
        target = GotoTarget();
        ASSERT_EQ(RunGoto(target,
                          [&c](CGotoDlg* pDlg, TVQtDialog* pDialog) {
                              TypeGotoNumber(pDialog, c.nTyped);
                              pDlg->OnOK();
                          }),
                  IDOK);
        EXPECT_EQ(target.kind, c.nKind);
        EXPECT_EQ(target.value[c.nKind], c.nStored);
    }
}

TEST_F(GotoDlgTest, ANavigationPaneChoosesItsKindOnceAndTheNewViewBoxFollowsTheCaller)
{
    const struct {
        UINT nFlags;
        int nKind;
    } panes[] = {{0x100, tagGoToDialog::KIND_PART}, {0x200, tagGoToDialog::KIND_PAGE}};
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.nFlags);
        // Bar is neither of the kinds tested, so opening on Part or Page proves that the flag won
        // over the remembered kind.
        CGotoDlg::SetRememberedKind(tagGoToDialog::KIND_BAR);
        AfxGetApp()->m_nAppFlags |= pane.nFlags;
        tagGoToDialog target = GotoTarget();
        RunGoto(target, [&pane](CGotoDlg* pDlg, TVQtDialog* pDialog) {
            EXPECT_EQ(ReadGoto(pDialog).nCheckedKind, pane.nKind);
            pDlg->OnCancel();
        });
        // The flag is used up by opening the dialog, even if it is cancelled. Otherwise it would
        // force its kind on later dialogs too. The kind itself stays remembered.
        EXPECT_EQ(AfxGetApp()->m_nAppFlags & APP_FLAGS_GOTO_PANES, 0u);
        EXPECT_EQ(CGotoDlg::GetRememberedKind(), pane.nKind);
    }

    for (const BOOL bOffered : {FALSE, TRUE}) {
        SCOPED_TRACE(bOffered);
        tagGoToDialog target = GotoTarget();
        // Used in both directions: going in, it says whether the box is enabled; coming out, it
        // says whether the box was ticked.
        target.bNewView = bOffered;
        RunGoto(target, [bOffered](CGotoDlg* pDlg, TVQtDialog* pDialog) {
            auto* pCheck = pDialog->findChild<QCheckBox*>("checkBox1");
            EXPECT_EQ(pCheck->isEnabled(), bOffered != FALSE);
            if (bOffered)
                pCheck->setChecked(true);
            pDlg->OnOK();
        });
        EXPECT_EQ(target.bNewView, bOffered);
    }
}

TEST(GoToCtrl, TheLineRunsFromTheRightMiddleToTheLeftEdgeAtTheKindsHeight)
{
    const CRect rect(0, 0, 100, 60);
    // The start is always the right middle, (100, 30) in this rectangle. Kind 0 ends at the top
    // left, kind 1 at half height, which makes the line level, and kind 2 at the bottom left.
    const struct {
        int nKind;
        int yEnd;
    } cases[] = {{0, 0}, {1, 30}, {2, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nKind);
        CPoint ptFrom;
        CPoint ptTo;
        CGoToCtrl::GetLineEnds(rect, c.nKind, ptFrom, ptTo);
        EXPECT_EQ(ptFrom, CPoint(100, 30));
        EXPECT_EQ(ptTo, CPoint(0, c.yEnd));
    }
}

} // namespace
} // namespace tv
