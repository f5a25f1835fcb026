/*
 * Exercises the tempo dialog, where a base note, a tempo text, a slider in tens and a drawn
 * metronome mark have to agree. A test presets the dialog's members or takes its defaults and runs
 * it through RunTempoDialog; the step reads or changes a control and checks that the others match.
 * After OK the members hold the chosen duration, dot and tempo. The helpers find the widgets by
 * object name on the live form, so they belong inside the step.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/QtDialog.h"
#include "UI/TempoDlg.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// Items run eighth, quarter, dotted quarter, half, so the indexes 0 to 3 in the tests follow that
// order.
QComboBox* BaseNoteList(TVQtDialog* pDialog)
{
    return pDialog->findChild<QComboBox*>("comboBox");
}

QLineEdit* TempoEdit(TVQtDialog* pDialog)
{
    return pDialog->findChild<TVQtSpinBox*>("spinBox")->GetLineEdit();
}

QSlider* TempoSlider(TVQtDialog* pDialog)
{
    return pDialog->findChild<QSlider*>("slider");
}

void ClickTempoButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// Runs the dialog from the given tempo; the step works on the shown form
// and ends the dialog itself.
int RunTempoDialog(CTempoDlg& dlg, const std::function<void(TVQtDialog*)>& step)
{
    return RunModalDialog(dlg, "CTempoDlg", step);
}

TEST(TempoDialog, OpensOnTheCallersBaseNoteAndTempo)
{
    apptest::PreparedApp();
    struct Case {
        int nDuration, nDotted, nTempo;
        int nShownItem;
        int nSliderPosition;
        int nOkDuration, nOkDotted;
    };
    // Durations 5, 4 and 3 are eighth, quarter and half. The slider holds the tempo over ten,
    // rounded half up: 125 gives (125 + 5) / 10 = 13.
    const Case cases[] = {
        {4, 0, 120, 1, 12, 4, 0},
        {4, 1, 80, 2, 8, 4, 1},
        {5, 0, 200, 0, 20, 5, 0},
        {3, 0, 125, 3, 13, 3, 0},
        // Not in the list: "quarter", the tempo kept.
        {5, 1, 90, 1, 9, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDuration << "/" << c.nDotted << "/" << c.nTempo);
        CTempoDlg dlg;
        dlg.m_nDuration = c.nDuration;
        dlg.m_nDotted = c.nDotted;
        dlg.m_nTempo = c.nTempo;
        const int nResult = RunTempoDialog(dlg, [&](TVQtDialog* pDialog) {
            EXPECT_EQ(pDialog->windowTitle(), "Tempo");
            QStringList items;
            for (int i = 0; i < BaseNoteList(pDialog)->count(); ++i)
                items << BaseNoteList(pDialog)->itemText(i);
            EXPECT_EQ(items, QStringList({"eighth", "quarter", "dotted quarter", "half"}));
            EXPECT_EQ(BaseNoteList(pDialog)->currentIndex(), c.nShownItem);
            EXPECT_EQ(TempoEdit(pDialog)->text().toInt(), c.nTempo);
            EXPECT_EQ(TempoSlider(pDialog)->value(), c.nSliderPosition);
            EXPECT_NE(pDialog->findChild<QCheckBox*>("checkBox"), nullptr);
            ClickTempoButton(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nDuration, c.nOkDuration);
        EXPECT_EQ(dlg.m_nDotted, c.nOkDotted);
        EXPECT_EQ(dlg.m_nTempo, c.nTempo);
    }
}

TEST(TempoDialog, ChangingTheBaseNoteKeepsTheSpeedWithinTheRange)
{
    apptest::PreparedApp();
    struct Case {
        int nDuration, nTempo;
        std::vector<int> items;      // picked one after another
        std::vector<int> tempi;      // shown after each pick
        int nOkDuration, nOkDotted;
    };
    // The new tempo is the old one times the old note's length over the new one's. Quarter 120
    // becomes 120 / 1.5 = 80 dotted quarters or 60 halves. Eighth 100 is 50 quarters, shown as 33
    // dotted quarters; those make about 25 halves, which the lower limit lifts to 30.
    const Case cases[] = {
        {4, 120, {2}, {80}, 4, 1},
        {4, 120, {3}, {60}, 3, 0},
        // 240 is clamped, and the speed it lost stays lost.
        {4, 120, {0, 1}, {200, 100}, 4, 0},
        {5, 100, {2, 3}, {33, 30}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDuration << "/" << c.nTempo << " picks " << c.items.size());
        CTempoDlg dlg;
        dlg.m_nDuration = c.nDuration;
        dlg.m_nTempo = c.nTempo;
        const int nResult = RunTempoDialog(dlg, [&](TVQtDialog* pDialog) {
            for (size_t i = 0; i < c.items.size(); ++i) {
                BaseNoteList(pDialog)->setCurrentIndex(c.items[i]);
                EXPECT_EQ(TempoEdit(pDialog)->text().toInt(), c.tempi[i]) << i;
                EXPECT_EQ(TempoSlider(pDialog)->value(), (c.tempi[i] + 5) / 10) << i;
            }
            ClickTempoButton(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nDuration, c.nOkDuration);
        EXPECT_EQ(dlg.m_nDotted, c.nOkDotted);
        EXPECT_EQ(dlg.m_nTempo, c.tempi.back());
    }
}

TEST(TempoDialog, TypedTextIsClampedAndSetsTheSlider)
{
    apptest::PreparedApp();
    struct Case {
        const char* pszTyped;
        int nTempo;
        int nSliderPosition;
    };
    // Text that is no number counts as the lower limit 30. 144 puts the slider on 14, yet the
    // tempo stays 144, so the rounded slider position must not be written back to the text.
    const Case cases[] = {
        {"25", 30, 3}, {"250", 200, 20}, {"x", 30, 3}, {"", 30, 3}, {"125", 125, 13}, {"144", 144, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        CTempoDlg dlg;
        const int nResult = RunTempoDialog(dlg, [&](TVQtDialog* pDialog) {
            TempoEdit(pDialog)->setText(c.pszTyped);
            // Checked before OK, so the slider has to follow the text as it changes and already
            // use the clamped value.
            EXPECT_EQ(TempoSlider(pDialog)->value(), c.nSliderPosition);
            ClickTempoButton(pDialog, QDialogButtonBox::Ok);
        });
        ASSERT_EQ(nResult, IDOK);
        EXPECT_EQ(dlg.m_nTempo, c.nTempo);
    }
}

TEST(TempoDialog, TheSliderSetsTheTempoInTens)
{
    apptest::PreparedApp();
    CTempoDlg dlg;
    const int nResult = RunTempoDialog(dlg, [&](TVQtDialog* pDialog) {
        QSlider* pSlider = TempoSlider(pDialog);
        // Dragged to 14.
        Q_EMIT pSlider->sliderMoved(14);
        // Emitting the signal leaves the slider's own value alone. With a page of one unit, the
        // step below reaches 15 only if the dialog itself has moved the slider to 14.
        EXPECT_EQ(TempoEdit(pDialog)->text(), "140");
        // A click beside the handle steps one page.
        pSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(pSlider->value(), 15);
        EXPECT_EQ(TempoEdit(pDialog)->text(), "150");
        ClickTempoButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nTempo, 150);
}

// The display draws the mark of the current base note and tempo.
TEST(TempoDialog, TheDisplayDrawsTheMetronomeMark)
{
    apptest::PreparedApp();
    CTempoDlg dlg;
    std::vector<QImage> pictures;
    const int nResult = RunTempoDialog(dlg, [&](TVQtDialog* pDialog) {
        auto* pFrame = pDialog->findChild<TVQtPaintFrame*>("paintFrame");
        ASSERT_NE(pFrame, nullptr);
        EXPECT_EQ(dlg.m_display.m_nTempo, 120);
        // grab() renders the frame at once, so each picture shows the state checked just before
        // it.
        pictures.push_back(pFrame->grab().toImage());
        BaseNoteList(pDialog)->setCurrentIndex(3);
        EXPECT_EQ(dlg.m_display.m_nDuration, 3);
        EXPECT_EQ(dlg.m_display.m_nTempo, 60);
        pictures.push_back(pFrame->grab().toImage());
        ClickTempoButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // The step can return early at its own assertion; this stops the indexing below from running
    // past the end.
    ASSERT_EQ(pictures.size(), 2u);
    for (const QImage& picture : pictures) {
        // Dark ink near the mark's baseline, left of the frame's middle.
        int nDark = 0;
        const int nBaseline = picture.height() / 2 + 24;
        // The band is at most 34 rows by 100 columns. Clamping it to the picture keeps pixel()
        // inside the image if the frame is small.
        for (int y = std::max(0, nBaseline - 30); y < std::min(picture.height(), nBaseline + 4); ++y)
            for (int x = 20; x < std::min(picture.width(), 120); ++x)
                nDark += qGray(picture.pixel(x, y)) < 100;
        // A count above 20 asks for a drawn shape, not a few stray pixels, without fixing the
        // font's exact rendering.
        EXPECT_GT(nDark, 20);
    }
    // Ink alone would also pass with a mark that stays the same, so the two pictures must differ.
    EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
} // namespace tv
