/*
 * Checks, as whole strings, the Qt style sheets that are built from numeric icon ids for tool
 * buttons, check boxes and sliders. Ids go in as plain integers and come out as resource URLs, so
 * a changed icon path, rule order, space or line feed makes a comparison fail. Zero means that no
 * image was given, while an id the table lacks, such as 1, counts as given but resolves to an
 * empty url(). The tests share no state and create no widget, so they can run in any order.
 */
#include "UI/ImageStyleSheets.h"
#include "UI/SliderStyle.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// The task window's close button: normal, pressed, hover, disabled.
TEST(ImageStyleSheets, ToolButtonWritesFiveRulesForTheCloseButton)
{
    // Four ids give five rules, because the pressed id 64246 serves both :checked and :pressed.
    // The arguments come as normal, pressed, hover, disabled, but hover is written before checked
    // and pressed. The hover id 64247 is passed again as the disabled one, so the last rule shows
    // the "over" drawing and not the grey one.
    EXPECT_EQ(BuildToolButtonImageStyleSheet(64245, 64246, 64247, 64247).toStdString(),
              "QToolButton { border: none; image: url(:/icons/task_window/Task_CloseWindow_up.svg) top center "
              "no-repeat;}\n"
              "QToolButton:hover { border: none; image: url(:/icons/task_window/Task_CloseWindow_over.svg) top "
              "center no-repeat;}\n"
              "QToolButton:checked { border: none; image: url(:/icons/task_window/Task_CloseWindow_down.svg) top "
              "center no-repeat;}\n"
              "QToolButton:pressed { border: none; image: url(:/icons/task_window/Task_CloseWindow_down.svg) top "
              "center no-repeat;}\n"
              "QToolButton:disabled { border: none; image: url(:/icons/task_window/Task_CloseWindow_over.svg) top "
              "center no-repeat;}\n");
}

// The normal rule stands even without an image; other states only with
// one. An id the icon table lacks gives an empty URL, never a row.
TEST(ImageStyleSheets, ToolButtonAlwaysWritesTheNormalRule)
{
    EXPECT_EQ(BuildToolButtonImageStyleSheet(0, 0, 0, 0).toStdString(),
              "QToolButton { border: none; image: url() top center no-repeat;}\n");
    // Id 1 is not in the icon table and yields url() in the normal rule. The two zeros drop three
    // rules, hover, checked and pressed, so the disabled rule for 64248 follows directly.
    EXPECT_EQ(BuildToolButtonImageStyleSheet(1, 0, 0, 64248).toStdString(),
              "QToolButton { border: none; image: url() top center no-repeat;}\n"
              "QToolButton:disabled { border: none; image: url(:/icons/task_window/Task_CloseWindow_grey.svg) top "
              "center no-repeat;}\n");
}

// The arguments run unchecked, checked, hover, disabled, whereas the rules come out as unchecked,
// hover, checked, disabled.
TEST(ImageStyleSheets, CheckBoxRulesFollowInStateOrderWithoutLineFeeds)
{
    struct Case {
        int nUnchecked, nChecked, nHover, nDisabled;
        const char* lpszSheet;
    };
    // The last two rows of the table differ in one point: with nChecked 0 there is no checked
    // rule, with nChecked 1 there is one with an empty url(). A state rule thus depends on the id
    // being non-zero, not on an image being found.
    const Case cases[] = {
        {64245, 0, 0, 0,
         "QCheckBox::indicator:unchecked { image: url(:/icons/task_window/Task_CloseWindow_up.svg); "
         "subcontrol-position: center; }"},
        {0, 0, 0, 0, "QCheckBox::indicator:unchecked { image: url(); subcontrol-position: center; }"},
        {64245, 64246, 64247, 64248,
         "QCheckBox::indicator:unchecked { image: url(:/icons/task_window/Task_CloseWindow_up.svg); "
         "subcontrol-position: center; }"
         "QCheckBox::indicator:hover { image: url(:/icons/task_window/Task_CloseWindow_over.svg); "
         "subcontrol-position: center; }"
         "QCheckBox::indicator:checked { image: url(:/icons/task_window/Task_CloseWindow_down.svg); "
         "subcontrol-position: center; }"
         "QCheckBox::indicator:disabled { image: url(:/icons/task_window/Task_CloseWindow_grey.svg); "
         "subcontrol-position: center; }"},
        {0, 1, 0, 0,
         "QCheckBox::indicator:unchecked { image: url(); subcontrol-position: center; }"
         "QCheckBox::indicator:checked { image: url(); subcontrol-position: center; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszSheet);
        EXPECT_EQ(BuildCheckBoxStyleSheet(c.nUnchecked, c.nChecked, c.nHover, c.nDisabled).toStdString(),
                  c.lpszSheet);
    }
}

// Without a handle there is no handle rule, yet the pages are zero-length.
TEST(ImageStyleSheets, SliderWithoutHandleKeepsGrooveAndZeroPages)
{
    const char* const lpszExpected =
        "QSlider::groove:horizontal { image: url(:/icons/midiconsole/faderBar.svg) top center no-repeat;  }\n"
        "QSlider::add-page:horizontal { width: 0px; }\n"
        "QSlider::sub-page:horizontal { width: 0px; }\n"
        "QSlider::handle:horizontal::hover { border: none; image: url(:/icons/midiconsole/faderKnob_over.svg)}\n"
        "QSlider::handle:horizontal::checked { border: none; image: url(:/icons/midiconsole/faderKnob_down.svg)}\n"
        "QSlider::handle:horizontal::pressed { border: none; image: url(:/icons/midiconsole/faderKnob_down.svg)}\n"
        "QSlider::handle:horizontal::disabled { border: none; image: url(:/icons/midiconsole/faderKnob_grey.svg)}\n";
    // The ids after the handle are pressed, hover and disabled: 647990 gives the "down" knob for
    // both :checked and :pressed, 647992 "over" and 647991 "grey". State rules are written even
    // though the handle id is 0.
    EXPECT_EQ(BuildSliderStyleSheet(761, 0, 647990, 647992, 647991).toStdString(), lpszExpected);
    // The framework's slider controls get the same sheet through their hook.
    EXPECT_EQ(SliderStyleSheet(761, 0, 647990, 647992, 647991).toStdString(), lpszExpected);
    // With no ids at all the groove rule remains, with an empty URL, and so do the two zero-width
    // page rules.
    EXPECT_EQ(BuildSliderStyleSheet(0, 0, 0, 0, 0).toStdString(),
              "QSlider::groove:horizontal { image: url() top center no-repeat;  }\n"
              "QSlider::add-page:horizontal { width: 0px; }\n"
              "QSlider::sub-page:horizontal { width: 0px; }\n");
}

// The handle rule takes the handle drawing's own size (24 x 14).
TEST(ImageStyleSheets, SliderHandleRuleIsSizedAsItsBitmap)
{
    // The handle rule stands between the groove and the page rules, and its width and height are
    // written without a unit. The three zero state ids add nothing.
    EXPECT_EQ(BuildSliderStyleSheet(761, 647989, 0, 0, 0).toStdString(),
              "QSlider::groove:horizontal { image: url(:/icons/midiconsole/faderBar.svg) top center no-repeat;  }\n"
              "QSlider::handle:horizontal { image: url(:/icons/midiconsole/faderKnob_up.svg) top center no-repeat; "
              "width: 24; height: 14; }\n"
              "QSlider::add-page:horizontal { width: 0px; }\n"
              "QSlider::sub-page:horizontal { width: 0px; }\n");
    // A handle the table lacks has no picture and no size.
    EXPECT_EQ(BuildSliderGrooveStyleSheet(0, 1, 0, 0, true).toStdString(),
              "QSlider::groove:horizontal { image: url() top center no-repeat;  }\n"
              "QSlider::handle:horizontal { image: url() top center no-repeat; width: 0; height: 0; }\n"
              "QSlider::add-page:horizontal { width: 0px; }\n"
              "QSlider::sub-page:horizontal { width: 0px; }\n");
}

TEST(ImageStyleSheets, VerticalSliderPartsUseHeightAndTheirOwnImages)
{
    // The arguments are groove, handle, add-page, sub-page and the horizontal flag. The add-page
    // has an image and so gets no size, while the sub-page without one is closed with height 0px,
    // where a horizontal slider uses width.
    EXPECT_EQ(BuildSliderGrooveStyleSheet(761, 0, 647941, 0, false).toStdString(),
              "QSlider::groove:vertical { image: url(:/icons/midiconsole/faderBar.svg) top center no-repeat;  }\n"
              "QSlider::add-page:vertical { image: url(:/icons/midiconsole/faderBarDM.svg) top center no-repeat;  "
              "}\n"
              "QSlider::sub-page:vertical { height: 0px; }\n");
    // The handle sheet takes pressed, hover, disabled and the direction, so the single id in
    // second place gives a single hover rule.
    EXPECT_EQ(BuildSliderHandleStyleSheet(0, 647992, 0, false).toStdString(),
              "QSlider::handle:vertical::hover { border: none; image: url(:/icons/midiconsole/faderKnob_over.svg)}\n");
    // With no state ids the result is an empty string, as this sheet has no rule that is always
    // written.
    EXPECT_EQ(BuildSliderHandleStyleSheet(0, 0, 0, true).toStdString(), "");
}

} // namespace
} // namespace tv
