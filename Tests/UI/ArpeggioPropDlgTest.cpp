/*
 * Checks the arpeggio dialog at two levels: the arithmetic between a value and one of five slider
 * positions, on a dialog object that is never run, and then whole modal runs with clicks on the
 * form. A run has two outcomes that are checked apart: the record handed in, which changes with
 * OK, and the stored setting, which the reset button changes at once. The second test therefore
 * seeds the setting before the dialog opens and reads it again after it has closed.
 */
#include "Score/ArpeggioChunk.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/ArpeggioPropDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QSlider>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace symboltest;

// The reset button writes this setting and the default button reads it; the tests seed it and look
// at it again at the end.
constexpr UINT ARPEGGIO_TEST_SETTING = CArpeggioChunk::SETTING_SPREAD;

TEST(ArpeggioPropDialog, ValuesMapToFivePositionsAndBack)
{
    struct Case {
        int nValue;
        int nPosition;
        int nValueBack;
    };
    // Exact multiples of 32 from 0 to 128 have a position of their own. Other values are not
    // rounded to the nearest one but go to the middle: 1 lands on position 2 and comes back as 64,
    // as do -1 and 255.
    const Case cases[] = {
        {0, 0, 0}, {32, 1, 32}, {64, 2, 64}, {96, 3, 96}, {128, 4, 128},
        {50, 2, 64}, {1, 2, 64}, {-1, 2, 64}, {255, 2, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nValue);
        CArpeggioPropDlg dlg;
        dlg.SetValue(c.nValue);
        EXPECT_EQ(dlg.m_nPosition, c.nPosition);
        EXPECT_EQ(dlg.GetValue(), c.nValueBack);
    }
    // A position outside 0 to 4 answers the largest value on either side, so -1 gives 128 and not
    // 0.
    EXPECT_EQ(CArpeggioPropDlg::ValueOfPosition(5), 128);
    EXPECT_EQ(CArpeggioPropDlg::ValueOfPosition(-1), 128);
}

// The dialog as the opener runs it: a value in, steps on the form, the
// record and setting 1062 after.
TEST(ArpeggioPropDialog, SliderButtonsAndChoicesAsTheUserUsesThem)
{
    enum Step { stepNone, stepReset, stepBack, stepResetThenBack, stepSliderRight, stepTickAll, stepTickFuture };
    struct Case {
        const char* pszName;
        bool bSetting;   // setting 1062 exists
        int nStored;
        int nGiven;
        Step step;
        bool bOk;
        int nShown;     // slider position as it opens
        int nAfter;     // slider position after the step
        int nAnswer;    // the record's value afterwards
        bool bAll, bFuture;
        int nStoredAfter;
    };
    // With 96 stored and 128 given the slider opens at 4; reset stores 32, and back to default
    // then reads that 32 and moves the slider to 1. Without the setting, back to default goes to
    // position 2, value 64, and stores nothing.
    const Case cases[] = {
        {"50 opens at half, OK stores 64", true, 32, 50, stepNone, true, 2, 2, 64, false, false, 32},
        {"0 silent for all", true, 32, 0, stepTickAll, true, 0, 0, 0, true, false, 32},
        {"reset, then back to default", true, 96, 128, stepResetThenBack, true, 4, 1, 32, false, false, 32},
        {"back to default 96", true, 96, 0, stepBack, true, 0, 3, 96, false, false, 96},
        {"setting missing: half", false, 0, 0, stepBack, true, 0, 2, 64, false, false, -1},
        {"reset kept after Cancel", true, 96, 64, stepReset, false, 2, 2, 64, false, false, 32},
        {"slider one right", true, 32, 32, stepSliderRight, true, 1, 2, 64, false, false, 32},
        {"future files asked", true, 32, 96, stepTickFuture, true, 3, 3, 96, false, true, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Built before the dialog runs, since the default button reads the setting while the form
        // is open. A missing setting is an empty list, which is not the same as a stored 0.
        SymbolDialogSettings settings(c.bSetting ? std::vector<std::pair<UINT, int>>{{ARPEGGIO_TEST_SETTING, c.nStored}}
                                                 : std::vector<std::pair<UINT, int>>{});
        tagArpeggioDialog arpeggio{c.nGiven};
        const int nResult = DriveSymbolDialog(
            "CArpeggioPropDlg", [&] { return CArpeggioPropDlg::Run(arpeggio); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Arpeggio properties");
                auto* pSlider = FormWidget<QSlider>(pDialog, "slider1");
                EXPECT_EQ(pSlider->minimum(), 0);
                EXPECT_EQ(pSlider->maximum(), 4);
                EXPECT_EQ(pSlider->value(), c.nShown);
                // The steps run in a fixed order: tick, reset, back to default. The combined case
                // relies on it, as its default must be read after the reset and with the box
                // already ticked.
                if (c.step == stepTickAll || c.step == stepResetThenBack)
                    FormWidget<QCheckBox>(pDialog, "check1")->click();
                if (c.step == stepReset || c.step == stepResetThenBack)
                    FormWidget<QPushButton>(pDialog, "btnResetDefaults")->click();
                if (c.step == stepBack || c.step == stepResetThenBack)
                    FormWidget<QPushButton>(pDialog, "btnDefault")->click();
                if (c.step == stepSliderRight)
                    pSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                if (c.step == stepTickFuture)
                    FormWidget<QCheckBox>(pDialog, "applyToLib")->click();
                EXPECT_EQ(pSlider->value(), c.nAfter);
                // Back to default keeps the ticked box.
                if (c.step == stepResetThenBack) {
                    EXPECT_TRUE(FormWidget<QCheckBox>(pDialog, "check1")->isChecked());
                    // The second click unticks the box again, which is why this case expects the
                    // apply-to-all answer to be false.
                    FormWidget<QCheckBox>(pDialog, "check1")->click();
                }
                ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        // After Cancel the record must still hold the given value, whatever the slider showed.
        EXPECT_EQ(arpeggio.nValue, c.bOk ? c.nAnswer : c.nGiven);
        EXPECT_EQ(arpeggio.bApplyToAll, c.bAll);
        EXPECT_EQ(arpeggio.bApplyToFutureFiles, c.bFuture);
        // Cancel does not take a reset back: the stored 96 is 32 afterwards. A setting that never
        // existed reads as -1.
        EXPECT_EQ(settings.Value(ARPEGGIO_TEST_SETTING), c.nStoredAfter);
    }
}

} // namespace
} // namespace tv
