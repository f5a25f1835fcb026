/*
 * Drives the modal threshold dialog from inside its own loop, then checks how loading a grey page
 * as bilevel consults an installed question. Since a modal call returns only after an answer, the
 * callbacks find the controls by their IDs, read or set them, and press a button. Tests of the
 * dialog object compare its stored members with what the controls show. The question tests save a
 * grey TIFF file, install a function with SetThresholdQuestion, load the page again and measure
 * the share of ink. The installed function outlives the call that set it, so these tests put
 * nullptr back.
 */
#include "ImageEditor/ThresholdDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include "../Recognition/ImageToolkit/ToolkitTestImages.h"
#include "ImageEditorShots.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace tv {
namespace {

QSlider* ThresholdSlider(TVQtDialog* pDialog)
{
    // The cast gives null when the control is absent or is no slider, and callers can test for
    // that.
    return qobject_cast<QSlider*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_SLIDER));
}

QString ThresholdPercent(TVQtDialog* pDialog)
{
    auto* pLabel = qobject_cast<QLabel*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_PERCENT));
    return pLabel != nullptr ? pLabel->text() : QString();
}

// Answers the dialog: sets the value (unless negative) and presses the button.
int AskAnswering(int nProposed, int nValue, QDialogButtonBox::StandardButton button, int* pShown = nullptr)
{
    ModalFailSafe failSafe;
    // The driver has to exist before Ask is called, because Ask does not return until a button is
    // pressed. Capturing by reference works since the callback runs while this function is still
    // waiting.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        QSlider* pSlider = ThresholdSlider(pDialog);
        // -1 lies outside the slider's range of 0 to 255, so a missing slider cannot pass for a
        // level.
        if (pShown != nullptr)
            *pShown = pSlider != nullptr ? pSlider->value() : -1;
        EXPECT_EQ(pDialog->windowTitle(), "Thresholding");
        if (pSlider != nullptr && nValue >= 0)
            pSlider->setValue(nValue);
        // The button is pressed even when the slider was not found, so the dialog still ends and
        // the test can report the failure.
        pDialog->buttonBox()->button(button)->click();
        return true;
    });
    const int nResult = CThresholdDlg::Ask(nProposed);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

TEST(ThresholdDlg, AnswersTheValueSetOnOkElseTheProposedOne)
{
    int nShown = -1;
    EXPECT_EQ(AskAnswering(140, 90, QDialogButtonBox::Ok, &nShown), 90);
    EXPECT_EQ(nShown, 140);
    EXPECT_EQ(AskAnswering(140, 90, QDialogButtonBox::Cancel), 140);

    // Off the GUI thread nothing is shown.
    int nAnswer = -1;
    // No driver is alive at this point. A dialog opened here would have nobody to answer it, and
    // the join would wait for it. The proposed 77 must come straight back.
    std::thread worker([&] { nAnswer = CThresholdDlg::Ask(77); });
    worker.join();
    EXPECT_EQ(nAnswer, 77);
}

TEST(ThresholdDlg, PercentageIsTheLevelsShareOf255CutTowardZero)
{
    // The share is cut, not rounded: 254 * 100 / 255 is 99.6 and gives 99, so 100 is kept for the
    // full level. Likewise 200 gives 78.4 and shows as 78.
    const struct {
        int nThreshold;
        int nPercent;
    } cases[] = {{0, 0}, {128, 50}, {200, 78}, {254, 99}, {255, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nThreshold);
        EXPECT_EQ(CThresholdDlg::PercentOf(c.nThreshold), c.nPercent);
    }
}

TEST(ThresholdDlg, OpensAtTheLevelAndFollowsTheSliderUntilStored)
{
    CThresholdDlg dlg(200);
    // Both choices about what to show are made before the dialog runs, and the callback then finds
    // the two controls present but not visible.
    dlg.HideDescription();
    dlg.m_nShowApplyToAll = 0;
    QString shownAtStart;
    QString shownAtLeftEnd;
    const int nResult = RunModalDialog(dlg, "CThresholdDlg", [&](TVQtDialog* pDialog) {
        QSlider* pSlider = ThresholdSlider(pDialog);
        ASSERT_NE(pSlider, nullptr);
        EXPECT_EQ(pSlider->value(), 200);
        EXPECT_EQ(pSlider->maximum(), 255);
        shownAtStart = ThresholdPercent(pDialog);
        EXPECT_FALSE(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_DESCRIPTION)->isVisible());
        EXPECT_FALSE(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_APPLY_TO_ALL)->isVisible());
        // Moves the slider as a user's action would, so the label has to follow through the
        // slider's signals. The stored level stays at 200 while the slider stands at 0.
        pSlider->triggerAction(QAbstractSlider::SliderToMinimum);
        shownAtLeftEnd = ThresholdPercent(pDialog);
        EXPECT_EQ(dlg.m_nThreshold, 200) << "stored only by OK or Preview";
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(shownAtStart, "78%");
    EXPECT_EQ(shownAtLeftEnd, "0%");
    EXPECT_EQ(dlg.m_nThreshold, 200);
    EXPECT_EQ(dlg.m_nApplyToAllPages, 1) << "a hidden box keeps its value";
}

TEST(ThresholdDlg, PreviewStoresTheChoicesAndTheWindowRectangle)
{
    CThresholdDlg dlg(100);
    const int nResult = RunModalDialog(dlg, "CThresholdDlg", [&](TVQtDialog* pDialog) {
        EXPECT_TRUE(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_DESCRIPTION)->isVisible());
        SaveShotIfAsked(pDialog, "threshold-dialog");
        ThresholdSlider(pDialog)->setValue(150);
        qobject_cast<QCheckBox*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_APPLY_TO_ALL))->setChecked(false);
        // Preview is the standard Apply button under another caption. Pressing it ends the dialog
        // with its own result code, so the caller can tell it from OK and Cancel, show the effect
        // and open a new dialog.
        QPushButton* pPreview = pDialog->buttonBox()->button(QDialogButtonBox::Apply);
        EXPECT_EQ(pPreview->text(), "Preview");
        pPreview->click();
    });
    EXPECT_EQ(nResult, CThresholdDlg::ID_PREVIEW);
    EXPECT_EQ(dlg.m_nThreshold, 150);
    EXPECT_EQ(dlg.m_nApplyToAllPages, 0);
    EXPECT_GT(dlg.m_windowRect.right, dlg.m_windowRect.left);

    // The next dialog of the loop opens where the last one was.
    CThresholdDlg next(dlg.m_nThreshold);
    // The rectangle must be handed over before the dialog runs. The callback reads it back while
    // the window is still up, and the widths are then compared.
    next.m_windowRect = dlg.m_windowRect;
    RECT shown = {};
    RunModalDialog(next, "CThresholdDlg", [&](TVQtDialog* pDialog) {
        next.GetWindowRect(&shown);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(shown.right - shown.left, dlg.m_windowRect.right - dlg.m_windowRect.left);
    EXPECT_EQ(next.m_nThreshold, 150);
}

// Counts the questions and answers a fixed threshold.
int g_nQuestions = 0;
int g_nAnswer = 0;
// The question is installed as a plain function address and cannot capture locals, so its count
// and answer live in globals. The proposed level it receives is ignored.
int CountingQuestion(int)
{
    ++g_nQuestions;
    return g_nAnswer;
}

TEST(ThresholdQuestion, GreyPagesAskOnlyWhenTheReaderIsAsked)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("grey.tif").toStdString();
    // Mid-grey ink on light paper, a quarter of the page.
    test::ImagePtr page = test::MakeImage(IMAGE_GREY, 8, 4, 200);
    // Two of the eight columns get 100 and the rest stay at 200. A threshold above 100 and up to
    // 200 therefore gives an ink share of 2 / 8 = 0.25.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            GetImageRow(page.get(), y)[x] = 100;
    const DibImage* pages[] = {page.get()};
    ASSERT_EQ(SaveImages(path.c_str(), pages, 1, 1), 0);

    SetThresholdQuestion(&CountingQuestion);
    // The count runs on through the whole test, so each later expectation also shows that the
    // loads before it asked no more than once.
    g_nQuestions = 0;
    // Every pixel lies below 255: all ink.
    g_nAnswer = 255;
    test::ShellPtr asked(LoadBilevelTIFF(path.c_str(), true));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(g_nQuestions, 1);
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(asked.get(), 0)), 1.0);

    // With false as the last argument the installed question is passed over and the page's own
    // threshold separates the two greys.
    test::ShellPtr own(LoadBilevelFile(path.c_str(), nullptr, false));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(g_nQuestions, 1) << "not asked";
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(own.get(), 0)), 0.25);

    test::ShellPtr file(LoadBilevelFile(path.c_str(), nullptr, true));
    EXPECT_EQ(g_nQuestions, 2);
    CGear gear;
    // The gear's loader reaches the same question when its last argument is true, which takes the
    // count from 2 to 3.
    EXPECT_EQ(gear.LoadFile(path.c_str(), 1, true), 0);
    EXPECT_EQ(g_nQuestions, 3);
    SetThresholdQuestion(nullptr);

    // Without a question installed the page's own threshold stands.
    test::ShellPtr unanswered(LoadBilevelTIFF(path.c_str(), true));
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(unanswered.get(), 0)), 0.25);
}

TEST(ThresholdQuestion, TheDialogAnswersForTheReader)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("grey.tif").toStdString();
    test::ImagePtr page = test::MakeImage(IMAGE_GREY, 8, 2, 100);
    const DibImage* pages[] = {page.get()};
    ASSERT_EQ(SaveImages(path.c_str(), pages, 1, 1), 0);

    // Ask takes the proposed level and returns the chosen one, so it can be installed directly as
    // the question. The load below then blocks in the dialog until the driver answers.
    SetThresholdQuestion(&CThresholdDlg::Ask);
    ModalFailSafe failSafe;
    ModalDriver driver([](TVQtDialog* pDialog) {
        ThresholdSlider(pDialog)->setValue(50);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    test::ShellPtr shell(LoadBilevelTIFF(path.c_str(), true));
    // Taken out before the assertion that may leave the test early, so that later tests do not
    // meet a dialog nobody answers.
    SetThresholdQuestion(nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(failSafe.Fired());
    // Grey 100 is not below 50: no ink.
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(shell.get(), 0)), 0.0);
}

} // namespace
} // namespace tv
