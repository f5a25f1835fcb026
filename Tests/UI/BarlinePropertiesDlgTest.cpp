/*
 * Checks the measure properties dialog by running it on a record that holds both the current
 * choices and what the barline allows. Each table row first compares the opened form with the
 * record, then picks items and clicks boxes, closes the form and compares the record with the
 * expected answer. The form is read before it is touched, so a wrong start state cannot be hidden
 * by the later picks. Cancel must leave the compared fields as they were given.
 */
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/BarlinePropertiesDlg.h"

#include "SymbolDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tv {
namespace {

using namespace symboltest;

TEST(BarlinePropertiesDialog, OffersWhatTheBarlineAllowsAndAnswersTheChoices)
{
    struct Case {
        const char* pszName;
        tagBarlineDialog given;
        bool bSplitEnabled, bRepeatEnabled, bPlaybackEnabled;
        QString strRepeatShown;
        // -1: left as shown.
        int nPickPlayback, nPickPageLayout, nPickRepeat;
        bool bClickInvisible, bClickSplit;
        bool bOk;
        tagBarlineDialog answer;
    };
    // The three flags before the last number of a given record are the permissions for split,
    // repeat and playback, so they match the three enabled expectations beside it. The last number
    // is the repeat index, two below the play count: index 1 shows "3", and picking index 3 means
    // 5 times.
    const Case cases[] = {
        {"forward repeat played 3 times, 5 chosen", {0, 0, false, false, true, true, true, 1}, true, true, true, "3",
         -1, -1, 3, false, false, true, {0, 0, false, false, true, true, true, 3}},
        {"single barline keeps 2", {0, 0, false, false, true, false, true, 0}, true, false, true, "2 (Default)", -1,
         -1, -1, false, false, true, {0, 0, false, false, true, false, true, 0}},
        {"played as written", {1, 0, false, false, true, false, false, 0}, true, false, false, "2 (Default)", -1, -1,
         -1, false, false, true, {1, 0, false, false, true, false, false, 0}},
        {"hidden barline shown again", {0, 1, true, false, true, false, true, 0}, true, false, true, "2 (Default)", -1,
         -1, -1, true, false, true, {0, 1, false, false, true, false, true, 0}},
        {"split not offered", {0, 0, false, false, false, true, true, 0}, false, true, true, "2 (Default)", -1, -1, -1,
         false, false, true, {0, 0, false, false, false, true, true, 0}},
        {"split, never break, as written", {0, 0, false, false, true, true, true, 6}, true, true, true, "8", 1, 2, -1,
         false, true, true, {1, 2, false, true, true, true, true, 6}},
        // A count of 9 has no item: it comes back as it was, not as 1.
        {"count 9 kept", {0, 0, false, false, true, true, true, 7}, true, true, true, "", -1, -1, -1, false, false,
         true, {0, 0, false, false, true, true, true, 7}},
        {"cancel after changes", {0, 0, false, false, true, true, true, 1}, true, true, true, "3", 1, 1, 5, true, true,
         false, {0, 0, false, false, true, true, true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A copy, because the dialog writes into the record it is given while the table row stays
        // the reference for the start state.
        tagBarlineDialog barline = c.given;
        const int nResult = DriveSymbolDialog(
            "CBarlinePropertiesDlg", [&] { return CBarlinePropertiesDlg::Run(barline); }, [&](TVQtDialog* pDialog) {
                EXPECT_EQ(pDialog->windowTitle(), "Measure Properties");
                auto* pPlayback = FormWidget<QComboBox>(pDialog, "combo1");
                auto* pPageLayout = FormWidget<QComboBox>(pDialog, "combo6");
                auto* pRepeat = FormWidget<QComboBox>(pDialog, "combo2");
                auto* pInvisible = FormWidget<QCheckBox>(pDialog, "check1");
                auto* pSplit = FormWidget<QCheckBox>(pDialog, "check2");
                EXPECT_EQ(pSplit->isEnabled(), c.bSplitEnabled);
                EXPECT_EQ(pRepeat->isEnabled(), c.bRepeatEnabled);
                // The captions must follow their boxes: one belongs to the repeat count, the next
                // two to playback.
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "static1")->isEnabled(), c.bRepeatEnabled);
                EXPECT_EQ(pPlayback->isEnabled(), c.bPlaybackEnabled);
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "static2")->isEnabled(), c.bPlaybackEnabled);
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "static3")->isEnabled(), c.bPlaybackEnabled);
                // The page layout choice is offered in every row, even where split, repeat or
                // playback is not.
                EXPECT_TRUE(pPageLayout->isEnabled());
                EXPECT_EQ(pPlayback->currentIndex(), c.given.nPlayback);
                EXPECT_EQ(pPageLayout->currentIndex(), c.given.nPageLayout);
                // The text is compared instead of the index because the given index 7 has no item.
                // The seven items end at index 6, "8", so the box then shows nothing and the index
                // must still come back as 7.
                EXPECT_EQ(pRepeat->currentText(), c.strRepeatShown);
                EXPECT_EQ(pRepeat->count(), 7);
                EXPECT_EQ(pInvisible->isChecked(), c.given.bInvisible);
                EXPECT_EQ(pSplit->isChecked(), c.given.bSplit);
                if (c.nPickPlayback >= 0)
                    pPlayback->setCurrentIndex(c.nPickPlayback);
                if (c.nPickPageLayout >= 0)
                    pPageLayout->setCurrentIndex(c.nPickPageLayout);
                if (c.nPickRepeat >= 0)
                    pRepeat->setCurrentIndex(c.nPickRepeat);
                // Clicks toggle: the hidden barline starts ticked and is visible after one click,
                // while the split box starts empty and is ticked.
                if (c.bClickInvisible)
                    pInvisible->click();
                if (c.bClickSplit)
                    pSplit->click();
                ClickFormButton(pDialog, c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            });
        // In the cancel row all five controls were changed before closing, so an answer equal to
        // the given record shows that nothing is written while the form is open or on Cancel.
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(barline.nPlayback, c.answer.nPlayback);
        EXPECT_EQ(barline.nPageLayout, c.answer.nPageLayout);
        EXPECT_EQ(barline.bInvisible, c.answer.bInvisible);
        EXPECT_EQ(barline.bSplit, c.answer.bSplit);
        EXPECT_EQ(barline.nRepeatIndex, c.answer.nRepeatIndex);
    }
}

} // namespace
} // namespace tv
