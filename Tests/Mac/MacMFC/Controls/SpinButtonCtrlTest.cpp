/*
 * Checks the MFC-style spin wrappers against the Qt spin boxes beneath them: position, range,
 * buddy text, step commands and creation. Tests that use SpinForm bind a CSpinButtonCtrl and a
 * CEdit to real widgets, drive either the wrapper or the widget, and read the result from the
 * other side. Signal spies sit on the widgets, so a silent programmatic change can be told from a
 * user's step. The last two tests let the wrapper create its own widget in a bare FormWindow.
 */
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "FormWindow.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tv {
namespace {

// A spin box and an edit box bound in a form.
struct SpinForm : FormWindow {
    SpinForm()
    {
        // Registration comes first because SubclassDlgItem finds the widgets by these numbers.
        RegisterDialogItem(pSpin, 20, CONTROL_KIND_SPIN);
        RegisterDialogItem(pEdit, 21, CONTROL_KIND_EDIT);
        spin.SubclassDlgItem(20, &wnd);
        buddy.SubclassDlgItem(21, &wnd);
    }

    // Both widgets are children of the form's widget, which deletes them.
    TVQtSpinBox* pSpin = new TVQtSpinBox(&widget);
    QLineEdit* pEdit = new QLineEdit(&widget);
    CSpinButtonCtrl spin;
    CEdit buddy;
};

TEST(SpinButtonCtrl, ProgrammaticChangesAreSilentAndUserStepsAreNot)
{
    SpinForm f;
    QSignalSpy changed(f.pSpin, &QSpinBox::valueChanged);
    f.spin.SetRange(0, 50);
    EXPECT_EQ(f.spin.SetPos(30), 0) << "the value before the call";
    EXPECT_EQ(f.spin.GetPos(), 30);
    // The wider range still contains 30, so neither the value nor the signal count may change.
    f.spin.SetRange32(-100000, 100000);
    EXPECT_EQ(changed.count(), 0);

    f.widget.show();
    f.pSpin->setFocus();
    // A key press takes the widget's own event path, which does emit: 30 becomes 31 with one
    // signal.
    QTest::keyClick(f.pSpin, Qt::Key_Up);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.spin.GetPos(), 31);
}

TEST(SpinButtonCtrl, BuddyTextMirrorsThePosition)
{
    SpinForm f;
    f.spin.SetRange(0, 100);
    EXPECT_EQ(f.spin.SetBuddy(&f.buddy), nullptr);
    EXPECT_EQ(f.spin.GetBuddy(), &f.buddy);
    // The first two cases ask for the position already held. The spy is attached after this line,
    // so it counts just what the loop causes.
    f.pSpin->setValue(5);
    QSignalSpy edited(f.pEdit, &QLineEdit::textChanged);

    struct Case {
        const char* pszShown;
        int nPos;
        const char* pszAfter;
    };
    const Case cases[] = {
        {"5", 5, "5"},    // value and text agree: nothing changes
        {"05", 5, "5"},   // the same value is shown again as "%d"
        {"5", 7, "7"},
    };
    for (const Case& c : cases) {
        // Blocking plants a text that may disagree with the value without the spy counting it, so
        // a count at the end could come only from SetPos.
        f.pEdit->blockSignals(true);
        f.pEdit->setText(c.pszShown);
        f.pEdit->blockSignals(false);
        const int nBefore = f.pSpin->value();
        EXPECT_EQ(f.spin.SetPos(c.nPos), nBefore) << c.pszShown;
        EXPECT_EQ(f.pEdit->text(), c.pszAfter) << c.pszShown << " -> " << c.nPos;
    }
    EXPECT_EQ(edited.count(), 0);
}

TEST(SpinButtonCtrl, GetPosWithBuddyReadsTheTextAsAtoi)
{
    SpinForm f;
    f.spin.SetRange(-100, 100);
    f.spin.SetBuddy(&f.buddy);
    QSignalSpy changed(f.pSpin, &QSpinBox::valueChanged);
    struct Case {
        const char* pszText;
        int nPos;
    };
    for (const Case& c : {Case{"42", 42}, Case{"  -12abc", -12}, Case{"+7", 7}, Case{"abc", 0}, Case{"", 0}}) {
        f.pEdit->setText(c.pszText);
        // 99 is none of the expected positions, so an answer taken from the old value would fail.
        // Setting it after the text also shows that a direct setValue leaves the buddy's text
        // alone.
        f.pSpin->setValue(99);
        // setValue(99) has just emitted; dropping that leaves GetPos as the sole possible source.
        changed.clear();
        EXPECT_EQ(f.spin.GetPos(), c.nPos) << '"' << c.pszText << '"';
        EXPECT_EQ(f.pSpin->value(), c.nPos) << "the text becomes the value";
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(SpinButtonCtrl, RangesAreSixteenBitAndReversedOnesInvert)
{
    struct Case {
        int nLower;
        int nUpper;
        int nMin;
        int nMax;
        bool bInverted;
    };
    // The low 16 bits of 0x10000 are 0, so the third range is 0 to 5 and not reversed, although
    // 65536 is greater than 5.
    const Case cases[] = {
        {0, 100, 0, 100, false},
        {10, 0, 0, 10, true},
        {0x10000, 5, 0, 5, false},
        {-5, 0x18000, -32768, -5, true},   // 0x18000 is -32768 in 16 bits
    };
    for (const Case& c : cases) {
        SpinForm form;
        form.spin.SetRange(c.nLower, c.nUpper);
        // 1 is not an expected bound in the table, so an output left unwritten would show.
        int nMin = 1;
        int nMax = 1;
        form.spin.GetRange(&nMin, &nMax);
        EXPECT_EQ(nMin, c.nMin) << c.nLower << ", " << c.nUpper;
        EXPECT_EQ(nMax, c.nMax) << c.nLower << ", " << c.nUpper;
        // One above the minimum leaves room to step either way: {0, 100} goes from 1 to 2, the
        // inverted {10, 0} from 1 to 0.
        form.pSpin->setValue(c.nMin + 1);
        form.pSpin->stepBy(1);
        EXPECT_EQ(form.pSpin->value(), c.bInverted ? c.nMin : c.nMin + 2) << c.nLower << ", " << c.nUpper;
    }
}

TEST(SpinButtonCtrl, StepCommandsNeedAParentWindow)
{
    SpinForm f;
    f.spin.SetPos(10);
    f.spin.WindowProc(WM_COMMAND, ID_SPIN_STEP_UP, 0);
    EXPECT_EQ(f.spin.GetPos(), 11);
    f.spin.WindowProc(WM_COMMAND, ID_SPIN_STEP_DOWN, 0);
    f.spin.WindowProc(WM_COMMAND, ID_SPIN_STEP_DOWN, 0);
    EXPECT_EQ(f.spin.GetPos(), 9);

    // Without a parent widget the same command has no effect, and the position stays at 10.
    QSpinBox loose;
    CSpinButtonCtrl orphan;
    orphan.Attach(&loose);
    orphan.SetPos(10);
    orphan.WindowProc(WM_COMMAND, ID_SPIN_STEP_UP, 0);
    EXPECT_EQ(orphan.GetPos(), 10);
    // The spin box is a local with a lifetime of its own, so the wrapper lets go of it before
    // either is destroyed.
    orphan.Detach();
}

TEST(SpinButtonCtrl, CreatedSpinBoxStartsAtZeroOfZeroToHundred)
{
    FormWindow form;
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.CreateEx(0x200, 0, CRect(0, 0, 50, 20), &form.wnd, 30));
    auto* pSpin = qobject_cast<QSpinBox*>(spin.m_hWnd);
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(ReadControlID(pSpin)->nKind, CONTROL_KIND_SPIN);
    EXPECT_EQ(pSpin->minimum(), 0);
    EXPECT_EQ(pSpin->maximum(), 100);
    EXPECT_EQ(pSpin->value(), 0);
    EXPECT_EQ(spin.GetExStyle(), 0x200u);
}

TEST(DoubleSpinButtonCtrl, SetPosIsSilentAndAnswersTheWholePreviousValue)
{
    FormWindow form;
    CDoubleSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(0, CRect(0, 0, 50, 20), &form.wnd, 31));
    auto* pSpin = qobject_cast<QDoubleSpinBox*>(spin.m_hWnd);
    ASSERT_NE(pSpin, nullptr);
    EXPECT_EQ(ReadControlID(pSpin)->nKind, CONTROL_KIND_SPIN_DOUBLE);
    QSignalSpy changed(pSpin, &QDoubleSpinBox::valueChanged);
    spin.SetRange(-10.5, 10.5);
    // 7.9 is planted silently. SetPos then answers its whole part, 7.0, while the new position
    // keeps its fraction, 2.5.
    pSpin->blockSignals(true);
    pSpin->setValue(7.9);
    pSpin->blockSignals(false);
    EXPECT_DOUBLE_EQ(spin.SetPos(2.5), 7.0);
    EXPECT_DOUBLE_EQ(spin.GetPos(), 2.5);
    EXPECT_DOUBLE_EQ(pSpin->minimum(), -10.5);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
} // namespace tv
