/*
 * Runs a modal message box that carries a check box, and checks its answer, texts, default button
 * and the check state it hands back. The show call blocks, so RunCheckedBox first sets up a
 * ModalDriver whose callback performs the test's step on the open dialog. That step must end the
 * dialog, or the show call would not return. Expectations inside a step see the dialog while it is
 * open, and those after the run see the answer and what is left in the box object. Buttons are
 * addressed by place, from 1 to 3, whatever text they show.
 */
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"

#include "Mac/MacMFC/WinApi/MessageBox.h"

#include "../ModalDriver.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// Runs the box; the step sees it open and active (Escape is a window
// shortcut) and ends it.
int RunCheckedBox(CCheckedMessageBox& box, const std::function<int(CCheckedMessageBox&)>& show,
                  const std::function<void(TVQtDialog*)>& step)
{
    // The fail-safe and the driver have to exist before show is called, because show does not come
    // back until the box has ended.
    ModalFailSafe failSafe;
    bool bSeen = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        // The step is put off by answering false while another window is active. bSeen is set just
        // before the step runs, so it tells afterwards whether the step took place.
        if (!pDialog->isActiveWindow())
            return false;
        bSeen = true;
        step(pDialog);
        return true;
    });
    const int nResult = show(box);
    // Without this check a box that returned at once, without opening, could pass whenever its
    // answer happened to match.
    EXPECT_TRUE(bSeen);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Gives each run a new box, so nothing carries over from an earlier one. Tests that prepare a box,
// or look at it between runs, pass their own to the other overload.
int RunCheckedBox(const std::function<int(CCheckedMessageBox&)>& show, const std::function<void(TVQtDialog*)>& step)
{
    CCheckedMessageBox box;
    return RunCheckedBox(box, show, step);
}

// Turns a place into a button: 1 is the button box's Ok button, 3 is found by its object name, and
// any other number gives the Cancel button. The role says nothing about the text or the answer, so
// in a yes/no box place 2 reads "No" and answers IDNO.
QAbstractButton* CheckedBoxButton(TVQtDialog* pDialog, int nButton)
{
    if (nButton == 3)
        return pDialog->findChild<QPushButton*>("pushButton1");
    return pDialog->buttonBox()->button(nButton == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
}

// The visible buttons' texts in order, joined by "|".
QString CheckedBoxButtonTexts(TVQtDialog* pDialog)
{
    QStringList texts;
    for (int i = 1; i <= 3; ++i) {
        // isHidden looks at the button's own hidden state, so the result does not depend on
        // whether the dialog around it is on screen.
        if (!CheckedBoxButton(pDialog, i)->isHidden())
            texts << CheckedBoxButton(pDialog, i)->text();
    }
    return texts.join('|');
}

// Asks for both the default mark and the dialog's focus, since Enter and Space should press the
// same button. The cast is needed because isDefault belongs to QPushButton and not to
// QAbstractButton.
bool IsDefaultButton(TVQtDialog* pDialog, int nButton)
{
    auto* pButton = qobject_cast<QPushButton*>(CheckedBoxButton(pDialog, nButton));
    return pButton != nullptr && pButton->isDefault() && pDialog->focusWidget() == pButton;
}

TEST(CheckedMessageBox, ButtonSetsAnswerByTheirPlace)
{
    struct Case {
        UINT nType;
        const char* pszTexts;   // the visible buttons' texts
        int nResults[3];        // each button's answer, 0 hidden
    };
    // The answer depends on the button set and the place alone: place 2 gives IDCANCEL, IDRETRY or
    // IDNO. The icon flag beside MB_YESNO must not disturb the choice of set, and type 9, which
    // names no set, falls back to a single OK.
    const Case cases[] = {
        {MB_OK, "OK", {IDOK, 0, 0}},
        {MB_OKCANCEL, "OK|Cancel", {IDOK, IDCANCEL, 0}},
        {MB_ABORTRETRYIGNORE, "Abort|Retry|Ignore", {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, "Yes|No|Cancel", {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION, "Yes|No", {IDYES, IDNO, 0}},
        {MB_RETRYCANCEL, "Retry|Cancel", {IDRETRY, IDCANCEL, 0}},
        {9, "OK", {IDOK, 0, 0}},
    };
    for (const Case& c : cases) {
        // A click ends the box, so each visible button needs a run of its own: three for
        // MB_ABORTRETRYIGNORE, one for MB_OK, fourteen over the table.
        for (int nButton = 1; nButton <= 3; ++nButton) {
            if (c.nResults[nButton - 1] == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << c.nType << " button " << nButton);
            const int nResult = RunCheckedBox(
                [&c](CCheckedMessageBox& box) { return box.ShowMessage("Caption", "Message", "Check", c.nType, 0); },
                [&](TVQtDialog* p) {
                    EXPECT_EQ(CheckedBoxButtonTexts(p), c.pszTexts);
                    CheckedBoxButton(p, nButton)->click();
                });
            EXPECT_EQ(nResult, c.nResults[nButton - 1]);
        }
    }
}

TEST(CheckedMessageBox, EscapeAndTheCloseBoxAnswerAsTheSecondButtonOrLeaveTheBoxOpen)
{
    struct Case {
        UINT nType;
        int nAnswer;   // of Escape and of the close box; 0: the box stays
    };
    // MB_YESNOCANCEL shows the rule best: Escape answers IDNO, the second button, although a
    // Cancel button is there. Types with one button have no second to stand for, so they ignore
    // both ways out, and so do the unknown sets 6 and 15.
    const Case cases[] = {
        {MB_OK, 0},         {MB_OKCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDRETRY}, {MB_YESNOCANCEL, IDNO},
        {MB_YESNO, IDNO},   {MB_RETRYCANCEL, IDCANCEL}, {6, 0},                      {15 | MB_ICONHAND, 0},
    };
    for (const Case& c : cases) {
        for (const bool bEscape : {true, false}) {
            SCOPED_TRACE(testing::Message() << "type " << c.nType << (bEscape ? " Escape" : " close box"));
            bool bStayed = false;
            const int nResult = RunCheckedBox(
                [&c](CCheckedMessageBox& box) { return box.ShowMessage("C", "M", "K", c.nType, 0); },
                [&](TVQtDialog* p) {
                    if (bEscape)
                        QTest::keyClick(p, Qt::Key_Escape);
                    else
                        p->close();
                    // This has to be read before the click below, which ends the box in either
                    // case. A box that stayed open is closed through button 1, as the show call
                    // would otherwise keep waiting.
                    bStayed = !p->HasEnded();
                    if (bStayed)
                        CheckedBoxButton(p, 1)->click();
                });
            EXPECT_EQ(bStayed, c.nAnswer == 0);
            // A box that stayed was ended by button 1, which answers IDOK for the types concerned
            // here.
            EXPECT_EQ(nResult, c.nAnswer != 0 ? c.nAnswer : IDOK);
        }
    }
}

TEST(CheckedMessageBox, TextsAndCheckStateAndEscape)
{
    // Starts ticked as asked; the final state is left in the member.
    int nResult = RunCheckedBox(
        [](CCheckedMessageBox& box) {
            const int n = box.ShowMessage("Scanning", "Rescan?", "Do not ask again", MB_YESNO, 1);
            // Read inside the show function because the box lives in RunCheckedBox and is gone
            // once that returns.
            EXPECT_EQ(box.m_nCheckState, 0);
            return n;
        },
        [](TVQtDialog* p) {
            EXPECT_EQ(p->windowTitle(), "Scanning");
            EXPECT_EQ(p->findChild<QLabel*>("label2")->text(), "Rescan?");
            auto* pCheck = p->findChild<QCheckBox*>("checkBox1");
            EXPECT_EQ(pCheck->text(), "Do not ask again");
            EXPECT_TRUE(pCheck->isChecked());
            // MB_YESNO carries no icon flag, yet a picture is still expected.
            EXPECT_FALSE(p->findChild<QLabel*>("label")->pixmap().isNull());
            pCheck->setChecked(false);
            // The box is left by Escape and not by a button, so the cleared tick has to reach the
            // member on this way out too.
            QTest::keyClick(p, Qt::Key_Escape);
        });
    EXPECT_EQ(nResult, IDNO);

    // By ids: the program title for 0xE000.
    nResult = RunCheckedBox(
        [](CCheckedMessageBox& box) {
            // This run goes the other way: it starts unticked from 0, the step ticks the box, and
            // 1 has to be left behind.
            const int n = box.ShowMessageById(0xE000, 24604, 24603, MB_OKCANCEL, 0);
            EXPECT_EQ(box.m_nCheckState, 1);
            return n;
        },
        [](TVQtDialog* p) {
            EXPECT_EQ(p->windowTitle(), "Tonvia 64");
            EXPECT_EQ(p->findChild<QLabel*>("label2")->text(), "OK");
            auto* pCheck = p->findChild<QCheckBox*>("checkBox1");
            EXPECT_FALSE(pCheck->isChecked());
            pCheck->setChecked(true);
            p->buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
    EXPECT_EQ(nResult, IDOK);
}

TEST(CheckedMessageBox, CustomButtonsFollowTheIdsGivenAndTheDefaultAsked)
{
    struct Case {
        UINT nSecondID;
        UINT nThirdID;
        int nDefault;
        const char* pszTexts;
        int nDefaultShown;   // the button that is default and focused
        int nClick;
        int nAnswer;
    };
    // 304 and 305 are the articulation buttons, 24748 "Reset", 24600 "Ignore".
    const char* const pszRemove = "Remove Articulations\n(For notation programs)";
    // A default that names a button not shown falls back to the first: 2 without a second button,
    // 3 without a third, and -1. The first button answers IDOK when it stands alone and IDYES when
    // a second is shown; the second answers IDNO and the third IDCANCEL.
    const Case cases[] = {
        {0, 24748, 2, pszRemove, 1, 1, IDOK},   // no second button: no third either
        {305, 0, 2, "Remove Articulations\n(For notation programs)|Leave Articulations\n(For playback)", 2, 2, IDNO},
        {305, 0, -1, "Remove Articulations\n(For notation programs)|Leave Articulations\n(For playback)", 1, 1, IDYES},
        {305, 0, 1, "Remove Articulations\n(For notation programs)|Leave Articulations\n(For playback)", 1, 2, IDNO},
        {305, 0, 3, "Remove Articulations\n(For notation programs)|Leave Articulations\n(For playback)", 1, 1, IDYES},
        {24600, 24748, 3, "Remove Articulations\n(For notation programs)|Ignore|Reset", 3, 3, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << c.nSecondID << " third " << c.nThirdID << " default "
                                        << c.nDefault);
        const int nResult = RunCheckedBox(
            [&c](CCheckedMessageBox& box) {
                // CAPTION_PROGRAM_TITLE has to lead to the same window title that caption id
                // 0xE000 gives in the test before.
                return box.ShowMessageWithButtons(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, 303, 30, 304,
                                                  c.nSecondID, c.nThirdID, MB_ICONQUESTION, 0, c.nDefault);
            },
            [&](TVQtDialog* p) {
                EXPECT_EQ(p->windowTitle(), "Tonvia 64");
                EXPECT_EQ(CheckedBoxButtonTexts(p), c.pszTexts);
                EXPECT_TRUE(IsDefaultButton(p, c.nDefaultShown));
                // Having the right default is not enough; neither of the other two places may be
                // default and focused as well.
                for (int i = 1; i <= 3; ++i) {
                    if (i != c.nDefaultShown) {
                        EXPECT_FALSE(IsDefaultButton(p, i)) << i;
                    }
                }
                EXPECT_FALSE(p->findChild<QCheckBox*>("checkBox1")->isHidden());
                CheckedBoxButton(p, c.nClick)->click();
            });
        EXPECT_EQ(nResult, c.nAnswer);
    }
}

TEST(CheckedMessageBox, StaticShowsStartTickedWithoutAStateAndHandTheStateBack)
{
    // The static functions take no box, so the one RunCheckedBox supplies goes unused and serves
    // only to fit the signature.
    int nResult = RunCheckedBox([](CCheckedMessageBox&) { return CCheckedMessageBox::Show(0xE000, 303, 30, MB_OK); },
                                [](TVQtDialog* p) {
                                    EXPECT_TRUE(p->findChild<QCheckBox*>("checkBox1")->isChecked());
                                    CheckedBoxButton(p, 1)->click();
                                });
    EXPECT_EQ(nResult, IDOK);

    int nState = 0;
    nResult = RunCheckedBox(
        [&nState](CCheckedMessageBox&) {
            // The state goes in and out through the pointer: 0 starts the box unticked, and the
            // tick made in the step comes back as 1.
            return CCheckedMessageBox::ShowWithButtons(0xE000, 303, 30, 304, 305, 24748, 0, &nState, 3);
        },
        [](TVQtDialog* p) {
            auto* pCheck = p->findChild<QCheckBox*>("checkBox1");
            EXPECT_FALSE(pCheck->isChecked());
            EXPECT_TRUE(IsDefaultButton(p, 3));
            pCheck->setChecked(true);
            // Button 3 is the default here, but Escape still stands for the second button and
            // answers IDNO.
            QTest::keyClick(p, Qt::Key_Escape);
        });
    EXPECT_EQ(nResult, IDNO);
    EXPECT_EQ(nState, 1);

    // Texts as strings: a missing second text leaves one button.
    nResult = RunCheckedBox(
        [&nState](CCheckedMessageBox&) {
            // nState still holds the 1 from the run before, so this box starts ticked, and
            // clearing it has to bring 0 back through the same pointer.
            return CCheckedMessageBox::ShowWithButtonTexts(0xE000, 303, 30, "Go", "", "Later", &nState);
        },
        [](TVQtDialog* p) {
            EXPECT_EQ(CheckedBoxButtonTexts(p), "Go");
            EXPECT_TRUE(p->findChild<QCheckBox*>("checkBox1")->isChecked());
            p->findChild<QCheckBox*>("checkBox1")->setChecked(false);
            CheckedBoxButton(p, 1)->click();
        });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(nState, 0);
}

TEST(CheckedMessageBox, AQuestionWithButtonsHasNoCheckBoxAndKeepsTheState)
{
    CCheckedMessageBox box;
    // A value of 1 is set beforehand because the hidden check box must not be read back into the
    // member, which could turn it into 0.
    box.m_nCheckState = 1;
    const int nResult = RunCheckedBox(
        box, [](CCheckedMessageBox& b) { return b.AskWithButtons(0xE000, "Reset the scanner?", 24748, 24600); },
        [](TVQtDialog* p) {
            EXPECT_EQ(p->findChild<QLabel*>("label2")->text(), "Reset the scanner?");
            EXPECT_TRUE(p->findChild<QCheckBox*>("checkBox1")->isHidden());
            EXPECT_EQ(CheckedBoxButtonTexts(p), "Reset|Ignore");
            CheckedBoxButton(p, 2)->click();
        });
    EXPECT_EQ(nResult, IDNO);
    EXPECT_EQ(box.m_nCheckState, 1);
}

TEST(CheckedMessageBox, EveryRunNeedsAShowOperationAndStartsFromTheStandardTexts)
{
    // Never prepared: nothing shows.
    CCheckedMessageBox box;
    {
        // The block ends the driver and the fail-safe before the next run sets up its own.
        bool bShown = false;
        ModalFailSafe failSafe(1000);
        // The callback records any dialog that opens, so bShown staying false confirms that the -1
        // came without a window.
        ModalDriver driver([&bShown](TVQtDialog*) { return bShown = true; });
        EXPECT_EQ(box.DoModal(), -1);
        EXPECT_FALSE(bShown);
        EXPECT_FALSE(failSafe.Fired());
    }

    int nResult = RunCheckedBox(
        box,
        [](CCheckedMessageBox& b) { return b.ShowMessageWithButtons(0xE000, 303, 30, 304, 305, 0, 0, 0, 2); },
        [](TVQtDialog* p) { CheckedBoxButton(p, 1)->click(); });
    EXPECT_EQ(nResult, IDYES);
    // Ending a run clears the prepared mark and the custom texts, and that is what makes the
    // repeated DoModal below answer -1.
    EXPECT_FALSE(box.m_bPrepared);
    EXPECT_FALSE(box.m_bCustomButtonTexts);
    EXPECT_TRUE(box.m_strButton1.IsEmpty() && box.m_strButton2.IsEmpty());
    EXPECT_EQ(box.DoModal(), -1) << "a run is not repeated without a show operation";

    // The same object with standard texts shows them, not the last run's.
    nResult = RunCheckedBox(
        box, [](CCheckedMessageBox& b) { return b.ShowMessage("C", "M", "K", MB_YESNO, 0); },
        [](TVQtDialog* p) {
            EXPECT_EQ(CheckedBoxButtonTexts(p), "Yes|No");
            CheckedBoxButton(p, 2)->click();
        });
    EXPECT_EQ(nResult, IDNO);
}

} // namespace
} // namespace tv
