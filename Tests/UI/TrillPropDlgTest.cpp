/*
 * Runs the trill dialog once per table row: it stores a default level, passes in a trill, makes at
 * most one change in the form and closes it. Slider, spin box and five example figures are
 * compared before and after the change, then the answer and the stored default once the dialog has
 * closed. The level goes back to the caller through the struct passed in, while the default is
 * written just by the reset button and by the box for future files.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "Score/TrillChunk.h"
#include "UI/TrillPropDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <array>

namespace tv {
namespace {

using namespace symboltest;

// Taken from the trill data class, so the test and that class name the same setting.
constexpr UINT TRILL_TEST_SETTING = CTrillChunkData::SETTING_PERMUTATION_LEVEL;

std::array<int, 5> TrillExamplesShown(TVQtDialog* pDialog)
{
    std::array<int, 5> counts{};
    // The labels are numbered from 1 and the array from 0. A text that is not a number reads as 0,
    // which no case expects.
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = FormWidget<QLabel>(pDialog, QString("example%1").arg(i + 1).toUtf8().constData())->text().toInt();
    return counts;
}

TEST(TrillPropDialog, LevelSliderSpinBoxExamplesAndTheStoredDefault)
{
    enum Step { stepNone, stepType, stepSliderRight, stepBack, stepReset, stepFuture, stepAll };
    struct Case {
        const char* pszName;
        int nStored;
        int nGiven;
        std::array<int, 5> shown;
        Step step;
        const char* pszTyped;
        bool bOk;
        int nLevelAfter;   // slider and spin box after the step
        std::array<int, 5> after;
        // After Cancel this is the level that was passed in.
        int nAnswer;
        bool bAll;
        int nStoredAfter;
    };
    // The first figure is four times the level, and each next one is half of the unrounded value
    // before it, rounded up to an even number. Level 9 gives 36, 18, 9, 4.5 and 2.25, shown as 36,
    // 18, 10, 6 and 4. Typing 40 leaves 4, because the 0 would pass the limit of 32. A stored 72
    // is 64 + 8, and its low 6 bits give level 8.
    const Case cases[] = {
        {"level 1", 8, 1, {4, 2, 2, 2, 2}, stepNone, nullptr, true, 1, {4, 2, 2, 2, 2}, 1, false, 8},
        {"level 3", 8, 3, {12, 6, 4, 2, 2}, stepNone, nullptr, true, 3, {12, 6, 4, 2, 2}, 3, false, 8},
        {"level 8", 8, 8, {32, 16, 8, 4, 2}, stepNone, nullptr, true, 8, {32, 16, 8, 4, 2}, 8, false, 8},
        {"level 32", 8, 32, {128, 64, 32, 16, 8}, stepNone, nullptr, true, 32, {128, 64, 32, 16, 8}, 32, false, 8},
        {"40 typed, 4 kept", 8, 8, {32, 16, 8, 4, 2}, stepType, "40", true, 4, {16, 8, 4, 2, 2}, 4, false, 8},
        {"17 typed", 8, 8, {32, 16, 8, 4, 2}, stepType, "17", true, 17, {68, 34, 18, 10, 6}, 17, false, 8},
        {"slider one right", 8, 8, {32, 16, 8, 4, 2}, stepSliderRight, nullptr, true, 9, {36, 18, 10, 6, 4}, 9, false,
         8},
        {"back to default from 72", 72, 3, {12, 6, 4, 2, 2}, stepBack, nullptr, true, 8, {32, 16, 8, 4, 2}, 8, false,
         72},
        // Low 6 bits 40 and 0: the nearest level the slider holds.
        {"back to default from 104", 104, 3, {12, 6, 4, 2, 2}, stepBack, nullptr, true, 32, {128, 64, 32, 16, 8}, 32,
         false, 104},
        {"back to default from 64", 64, 3, {12, 6, 4, 2, 2}, stepBack, nullptr, true, 1, {4, 2, 2, 2, 2}, 1, false, 64},
        {"reset, then cancel", 20, 3, {12, 6, 4, 2, 2}, stepReset, nullptr, false, 3, {12, 6, 4, 2, 2}, 3, false, 8},
        {"kept for future files", 8, 12, {48, 24, 12, 6, 4}, stepFuture, nullptr, true, 12, {48, 24, 12, 6, 4}, 12,
         false, 12},
        {"for all trills", 8, 5, {20, 10, 6, 4, 2}, stepAll, nullptr, true, 5, {20, 10, 6, 4, 2}, 5, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Made anew for each case, so a default written by one case does not reach the next. It
        // must live until the stored value is read at the end.
        SymbolDialogSettings settings({{TRILL_TEST_SETTING, c.nStored}});
        // Just the level is given; the apply-to-all flag starts as false.
        tagTrillDialog trill{c.nGiven};
        const int nResult = DriveSymbolDialog(
            "CTrillPropDlg", [&] { return CTrillPropDlg::Run(trill); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Trill Properties");
                auto* pSlider = FormWidget<QSlider>(pDialog, "slider1");
                auto* pSpin = FormWidget<TVQtSpinBox>(pDialog, "spinBox");
                EXPECT_EQ(pSlider->minimum(), 1);
                EXPECT_EQ(pSlider->maximum(), 32);
                EXPECT_EQ(pSpin->minimum(), 1);
                EXPECT_EQ(pSpin->maximum(), 32);
                EXPECT_EQ(pSlider->value(), c.nGiven);
                EXPECT_EQ(pSpin->value(), c.nGiven);
                EXPECT_EQ(TrillExamplesShown(pDialog), c.shown);
                switch (c.step) {
                case stepType:
                    TypeIntoSpinBox(pSpin, c.pszTyped);
                    break;
                case stepSliderRight:
                    pSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                    break;
                case stepBack:
                    FormWidget<QPushButton>(pDialog, "btnDefault")->click();
                    break;
                case stepReset:
                    // Writes the stored default at once: 20 becomes 8 even though the case then
                    // cancels, and the level in the form stays at 3.
                    FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click();
                    break;
                case stepFuture:
                    FormWidget<QCheckBox>(pDialog, "applyToLib")->click();
                    break;
                case stepAll:
                    FormWidget<QCheckBox>(pDialog, "check2")->click();
                    break;
                case stepNone:
                    break;
                }
                // Both controls are read whichever one the step used, since a change in either
                // must carry over to the other and to the examples.
                EXPECT_EQ(pSlider->value(), c.nLevelAfter);
                EXPECT_EQ(pSpin->value(), c.nLevelAfter);
                EXPECT_EQ(TrillExamplesShown(pDialog), c.after);
                ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(trill.nLevel, c.nAnswer);
        EXPECT_EQ(trill.bApplyToAll, c.bAll);
        EXPECT_EQ(settings.Value(TRILL_TEST_SETTING), c.nStoredAfter);
    }
}

} // namespace
} // namespace tv
