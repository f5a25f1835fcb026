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

// Runs the box; the step sees it open and ends it.
int RunCheckedBox(const std::function<int(CCheckedMessageBox&)>& show, const std::function<void(TVQtDialog*)>& step)
{
    CCheckedMessageBox box;
    ModalFailSafe failSafe;
    bool bSeen = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bSeen = true;
        step(pDialog);
        return true;
    });
    const int nResult = show(box);
    EXPECT_TRUE(bSeen);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

QAbstractButton* CheckedBoxButton(TVQtDialog* pDialog, int nButton)
{
    if (nButton == 3)
        return pDialog->findChild<QPushButton*>("pushButton1");
    return pDialog->buttonBox()->button(nButton == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
}

TEST(CheckedMessageBox, ButtonSetsAnswerByTheirPlace)
{
    struct Case {
        UINT nType;
        const char* pszTexts;   // the visible buttons' texts
        int nResults[3];        // each button's answer, 0 hidden
    };
    const Case cases[] = {
        {MB_OK, "OK", {IDOK, 0, 0}},
        {MB_OKCANCEL, "OK Cancel", {IDOK, IDCANCEL, 0}},
        {MB_ABORTRETRYIGNORE, "Abort Retry Ignore", {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, "Yes No Cancel", {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION, "Yes No", {IDYES, IDNO, 0}},
        {MB_RETRYCANCEL, "Retry Cancel", {IDRETRY, IDCANCEL, 0}},
        {9, "OK", {IDOK, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int nButton = 1; nButton <= 3; ++nButton) {
            if (c.nResults[nButton - 1] == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "type " << c.nType << " button " << nButton);
            const int nResult = RunCheckedBox(
                [&c](CCheckedMessageBox& box) { return box.ShowMessage("Caption", "Message", "Check", c.nType, 0); },
                [&](TVQtDialog* p) {
                    QStringList texts;
                    for (int i = 1; i <= 3; ++i) {
                        if (!CheckedBoxButton(p, i)->isHidden())
                            texts << CheckedBoxButton(p, i)->text();
                    }
                    EXPECT_EQ(texts.join(' '), c.pszTexts);
                    CheckedBoxButton(p, nButton)->click();
                });
            EXPECT_EQ(nResult, c.nResults[nButton - 1]);
        }
    }
}

TEST(CheckedMessageBox, TextsAndCheckStateAndEscape)
{
    // Starts ticked as asked; the final state is left in the member.
    int nResult = RunCheckedBox(
        [](CCheckedMessageBox& box) {
            const int n = box.ShowMessage("Scanning", "Rescan?", "Do not ask again", MB_YESNO, 1);
            EXPECT_EQ(box.m_nCheckState, 0);
            return n;
        },
        [](TVQtDialog* p) {
            EXPECT_EQ(p->windowTitle(), "Scanning");
            EXPECT_EQ(p->findChild<QLabel*>("label2")->text(), "Rescan?");
            auto* pCheck = p->findChild<QCheckBox*>("checkBox1");
            EXPECT_EQ(pCheck->text(), "Do not ask again");
            EXPECT_TRUE(pCheck->isChecked());
            EXPECT_FALSE(p->findChild<QLabel*>("label")->pixmap().isNull());
            pCheck->setChecked(false);
            // Escape answers as the second button.
            QTest::keyClick(p, Qt::Key_Escape);
        });
    EXPECT_EQ(nResult, IDNO);

    // By ids: the program title for 0xE000; the box starts unticked.
    nResult = RunCheckedBox(
        [](CCheckedMessageBox& box) {
            const int n = box.ShowMessageByIds(0xE000, 24604, 24603, MB_OKCANCEL, 545);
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

    // A box with one button stays on Escape.
    nResult = RunCheckedBox([](CCheckedMessageBox& box) { return box.ShowMessage("C", "M", "K", MB_OK, 0); },
                            [](TVQtDialog* p) {
                                QTest::keyClick(p, Qt::Key_Escape);
                                EXPECT_TRUE(p->isVisible());
                                p->buttonBox()->button(QDialogButtonBox::Ok)->click();
                            });
    EXPECT_EQ(nResult, IDOK);
}

TEST(CheckedMessageBox, AQuestionShowsItsOwnButtonTextsAndTheDefaultAsked)
{
    const int nResult = RunCheckedBox(
        [](CCheckedMessageBox& box) {
            box.m_nDefaultButton = 2;
            return box.AskQuestion(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, 303, 30, 304, 305, 0, MB_ICONQUESTION, 0,
                                   1443);
        },
        [](TVQtDialog* p) {
            EXPECT_EQ(p->windowTitle(), "Tonvia 64");
            EXPECT_EQ(CheckedBoxButton(p, 1)->text(), "Remove Articulations\n(For notation programs)");
            EXPECT_EQ(CheckedBoxButton(p, 2)->text(), "Leave Articulations\n(For playback)");
            EXPECT_TRUE(CheckedBoxButton(p, 3)->isHidden());
            EXPECT_TRUE(qobject_cast<QPushButton*>(CheckedBoxButton(p, 2))->isDefault());
            CheckedBoxButton(p, 1)->click();
        });
    EXPECT_EQ(nResult, IDYES);
}

TEST(CheckedMessageBox, AnUnpreparedBoxDoesNotRun)
{
    CCheckedMessageBox box;
    ModalFailSafe failSafe(1000);
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_FALSE(failSafe.Fired());
}

} // namespace
} // namespace tv
