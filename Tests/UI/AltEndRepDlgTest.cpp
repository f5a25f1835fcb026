/*
 * Drives the endings dialog through its modal run and checks that a mask goes in as ticked boxes
 * and comes back as a mask. Each table row opens the dialog anew, reads the boxes before any
 * click, clicks some and closes with OK or Cancel. The mask variable is both input and answer, so
 * it is compared after the run has returned.
 */
#include "UI/AltEndRepDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using namespace symboltest;

// The numbers of the ending check boxes that are ticked.
std::vector<int> TickedEndings(TVQtDialog* pDialog)
{
    std::vector<int> ticked;
    for (int n = 1; n <= CAltEndRepDlg::ENDING_COUNT; ++n) {
        if (FormWidget<QCheckBox>(pDialog, QString("checkBox%1").arg(n).toUtf8().constData())->isChecked())
            ticked.push_back(n);
    }
    return ticked;
}

TEST(AltEndRepDialog, EachBoxExchangesItsOwnBitOfTheMask)
{
    struct Case {
        DWORD dwGiven;
        std::vector<int> shown;
        std::vector<int> clicked;
        bool bOk;
        DWORD dwAnswer;
    };
    // Box n stands for bit n - 1: 5 is bits 0 and 2, so boxes 1 and 3 are ticked, and clicking box
    // 2 adds 2 to give 7. Unticking 4 and 5 takes 0x18 from 0xFF and leaves 0xE7.
    const Case cases[] = {
        {5, {1, 3}, {2}, true, 7},
        {5, {1, 3}, {2}, false, 5},
        {5, {1, 3}, {1}, true, 4},
        {0, {}, {8}, true, 0x80},
        {0xFF, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 5}, true, 0xE7},
        // Bits beyond the eighth ending have no box and stay.
        {0x101, {1}, {1, 2}, true, 0x102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dwGiven << (c.bOk ? " OK" : " Cancel"));
        DWORD dwEndings = c.dwGiven;
        const int nResult =
            DriveSymbolDialog("CAltEndRepDlg", [&] { return CAltEndRepDlg::Run(dwEndings); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Repeats");
                EXPECT_EQ(TickedEndings(pDialog), c.shown);
                // A click toggles, so the same list ticks empty boxes and unticks ticked ones.
                for (int n : c.clicked)
                    FormWidget<QCheckBox>(pDialog, QString("checkBox%1").arg(n).toUtf8().constData())->click();
                ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(dwEndings, c.dwAnswer);
    }
}

} // namespace
} // namespace tv
