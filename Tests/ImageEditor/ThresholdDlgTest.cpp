#include "ImageEditor/ThresholdDlg.h"

#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include "../Recognition/ImageToolkit/ToolkitTestImages.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace tv {
namespace {

// Answers the dialog: sets the value (unless negative) and presses the button.
int AskAnswering(int nProposed, int nValue, QDialogButtonBox::StandardButton button, int* pShown = nullptr)
{
    ModalFailSafe failSafe;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        auto* pSpin = qobject_cast<QSpinBox*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_THRESHOLD));
        if (pShown != nullptr)
            *pShown = pSpin != nullptr ? pSpin->value() : -1;
        EXPECT_EQ(pDialog->windowTitle(), "Thresholding");
        if (pSpin != nullptr && nValue >= 0)
            pSpin->setValue(nValue);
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
    std::thread worker([&] { nAnswer = CThresholdDlg::Ask(77); });
    worker.join();
    EXPECT_EQ(nAnswer, 77);
}

// Counts the questions and answers a fixed threshold.
int g_nQuestions = 0;
int g_nAnswer = 0;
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
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            GetImageRow(page.get(), y)[x] = 100;
    const DibImage* pages[] = {page.get()};
    ASSERT_EQ(SaveImages(path.c_str(), pages, 1, 1), 0);

    SetThresholdQuestion(&CountingQuestion);
    g_nQuestions = 0;
    // Every pixel lies below 255: all ink.
    g_nAnswer = 255;
    test::ShellPtr asked(LoadBilevelTIFF(path.c_str(), true));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(g_nQuestions, 1);
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(asked.get(), 0)), 1.0);

    test::ShellPtr own(LoadBilevelFile(path.c_str(), nullptr, false));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(g_nQuestions, 1) << "not asked";
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(own.get(), 0)), 0.25);

    test::ShellPtr file(LoadBilevelFile(path.c_str(), nullptr, true));
    EXPECT_EQ(g_nQuestions, 2);
    CGear gear;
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

    SetThresholdQuestion(&CThresholdDlg::Ask);
    ModalFailSafe failSafe;
    ModalDriver driver([](TVQtDialog* pDialog) {
        qobject_cast<QSpinBox*>(tv::GetDlgItem(pDialog, CThresholdDlg::IDC_THRESHOLD))->setValue(50);
        pDialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    test::ShellPtr shell(LoadBilevelTIFF(path.c_str(), true));
    SetThresholdQuestion(nullptr);
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(failSafe.Fired());
    // Grey 100 is not below 50: no ink.
    EXPECT_DOUBLE_EQ(GetSetBitFraction(GetShellImage(shell.get(), 0)), 0.0);
}

} // namespace
} // namespace tv
