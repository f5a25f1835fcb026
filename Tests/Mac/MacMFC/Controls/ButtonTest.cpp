/*
 * Drives the button wrapper against live Qt widgets on a FormWindow. A widget is given a control
 * ID and a kind, is reached through SubclassDlgItem, GetDlgItem or Create, and is then changed
 * through the wrapper and read back from the Qt side. Registration has to come before a lookup by
 * ID, because the ID is what joins the two. Signal spies tell silent programmatic changes from
 * user clicks. The last test widens the lookup to the other control classes.
 */
#include "Mac/MacMFC/Controls/Button.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Controls/SpinButtonCtrl.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Controls/TabCtrl.h"
#include "Mac/MacMFC/Controls/TreeCtrl.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "FormWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Button, SetCheckIsSilentAndOnlyUserClicksToggle)
{
    FormWindow form;
    auto* pCheck = new QCheckBox("check", &form.widget);
    RegisterDialogItem(pCheck, 10, CONTROL_KIND_CHECK_BOX);
    CButton button;
    button.m_nKindTag = CONTROL_KIND_CHECK_BOX;   // a form binds the kind its widget has
    ASSERT_TRUE(button.SubclassDlgItem(10, &form.wnd));
    QSignalSpy toggled(pCheck, &QCheckBox::toggled);

    struct Case {
        int nState;
        bool bChecked;
    };
    // The states alternate, so each call has to change the box. The value 2 counts as checked
    // although GetCheck then answers 1, and -1 clears the tick that the preceding 2 set.
    for (const Case& c : {Case{2, true}, Case{0, false}, Case{2, true}, Case{-1, false}}) {
        button.SetCheck(c.nState);
        EXPECT_EQ(pCheck->isChecked(), c.bChecked) << c.nState;
        EXPECT_EQ(button.GetCheck(), c.bChecked ? 1 : 0) << c.nState;
    }
    EXPECT_EQ(toggled.count(), 0) << "programmatic changes reach no handler";

    // The form is shown first so that the simulated click goes to a visible widget.
    form.widget.show();
    QTest::mouseClick(pCheck, Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 1) << "the user's click does";
    EXPECT_EQ(button.IsChecked(), 1);
}

TEST(Button, SetCheckMakesAPushButtonCheckable)
{
    FormWindow form;
    auto* pPush = new QPushButton("push", &form.widget);
    RegisterDialogItem(pPush, 11, CONTROL_KIND_BUTTON);
    auto* pButton = static_cast<CButton*>(form.wnd.GetDlgItem(11));
    // Qt ignores setChecked on a button that is not checkable, so SetCheck has to switch that
    // property on before the state can hold.
    ASSERT_FALSE(pPush->isCheckable());
    pButton->SetCheck(1);
    EXPECT_TRUE(pPush->isCheckable());
    EXPECT_EQ(pButton->GetCheck(), 1);
}

TEST(Button, CheckedRadioButtonIsTheFirstCheckedIdOfTheRange)
{
    FormWindow form;
    QRadioButton* radios[3];
    for (int i = 0; i < 3; ++i) {
        radios[i] = new QRadioButton(&form.widget);
        // Radio buttons under one parent otherwise uncheck each other, and the test needs 1002 and
        // 1003 checked together.
        radios[i]->setAutoExclusive(false);
        RegisterDialogItem(radios[i], 1001 + i, CONTROL_KIND_RADIO);
    }
    EXPECT_EQ(form.wnd.GetCheckedRadioButton(1001, 1003), 0);
    radios[2]->setChecked(true);
    EXPECT_EQ(form.wnd.GetCheckedRadioButton(1001, 1003), 1003);
    // With 1002 and 1003 both checked the lower ID wins. Swapped bounds find nothing, even though
    // both buttons are still checked.
    radios[1]->setChecked(true);
    EXPECT_EQ(form.wnd.GetCheckedRadioButton(1001, 1003), 1002);
    EXPECT_EQ(form.wnd.GetCheckedRadioButton(1003, 1001), 0) << "an empty range";
}

TEST(Button, CreateMakesAWidgetOnlyForTheKnownStyles)
{
    FormWindow form;
    struct Case {
        DWORD dwStyle;
        bool bMade;
        uint32_t nKind;
        const char* pszClass;
    };
    // A style without a widget makes Create fail and leaves m_hWnd null. The kind and class
    // columns are read only for the styles that succeed.
    const Case cases[] = {
        {BS_PUSHBUTTON, true, CONTROL_KIND_BUTTON, "QPushButton"},
        {BS_DEFPUSHBUTTON, false, 0, nullptr},
        {BS_CHECKBOX, false, 0, nullptr},
        {BS_AUTOCHECKBOX, true, CONTROL_KIND_CHECK_BOX, "QCheckBox"},
        {BS_GROUPBOX, true, CONTROL_KIND_STATIC, "QGroupBox"},
        {BS_AUTORADIOBUTTON, true, CONTROL_KIND_RADIO, "QRadioButton"},
        {BS_OWNERDRAW, false, 0, nullptr},
        {BS_GROUPRADIOBUTTON, true, CONTROL_KIND_GROUP_BUTTON, "tv::TVQtRadioButtonG"},
    };
    UINT nID = 100;
    for (const Case& c : cases) {
        CButton button;
        // The ID is raised before use, so the first button gets 101, and a refused style uses up
        // an ID as well.
        const BOOL bCreated = button.Create("Caption", c.dwStyle | WS_VISIBLE, CRect(5, 6, 85, 36), &form.wnd, ++nID);
        ASSERT_EQ(bCreated, c.bMade ? TRUE : FALSE) << c.dwStyle;
        if (!c.bMade) {
            EXPECT_EQ(button.m_hWnd, nullptr);
            continue;
        }
        EXPECT_STREQ(button.m_hWnd->metaObject()->className(), c.pszClass);
        EXPECT_EQ(ReadControlID(button.m_hWnd)->nKind, c.nKind);
        EXPECT_EQ(button.m_hWnd->parentWidget(), &form.widget);
        // CRect holds left, top, right and bottom while QRect takes a width and height: 85 - 5 =
        // 80 and 36 - 6 = 30.
        EXPECT_EQ(button.m_hWnd->geometry(), QRect(5, 6, 80, 30));
        // A QGroupBox keeps its caption in the "title" property and the buttons keep theirs in
        // "text". Reading the wrong name would give an empty string.
        const char* pszText = c.nKind == CONTROL_KIND_STATIC ? "title" : "text";
        // A group's button shows no caption of its own.
        EXPECT_EQ(button.m_hWnd->property(pszText).toString(),
                  c.nKind == CONTROL_KIND_GROUP_BUTTON ? "" : "Caption")
            << c.dwStyle;
        // The lookup has to answer the very object that made the widget, not a second wrapper
        // around it.
        EXPECT_EQ(form.wnd.GetDlgItem(static_cast<int>(nID)), &button);
    }
}

TEST(Button, AGroupButtonChecksAndAnswersItsGroupsPosition)
{
    FormWindow form;
    auto* pFirst = new TVQtRadioButtonG(&form.widget);
    auto* pSecond = new QRadioButton(&form.widget);
    auto* pThird = new QRadioButton(&form.widget);
    QButtonGroup group;
    // The order of adding gives the positions 0, 1 and 2, so position 2 below is pThird. The casts
    // give the braced list a single element type.
    for (QAbstractButton* pButton : {static_cast<QAbstractButton*>(pFirst), static_cast<QAbstractButton*>(pSecond),
                                     static_cast<QAbstractButton*>(pThird)})
        group.addButton(pButton);
    RegisterDialogItem(pFirst, 40, CONTROL_KIND_GROUP_BUTTON);
    CButton button;
    button.m_nKindTag = CONTROL_KIND_GROUP_BUTTON;
    ASSERT_TRUE(button.SubclassDlgItem(40, &form.wnd));
    // Nothing in the group is checked yet, which is answered as -1 because 0 is already the first
    // button's position.
    EXPECT_EQ(button.GetCheck(), -1);

    QSignalSpy toggled(pThird, &QAbstractButton::toggled);
    button.SetGroupCheck(2);
    EXPECT_TRUE(pThird->isChecked());
    EXPECT_EQ(button.GetCheck(), 2);
    EXPECT_EQ(toggled.count(), 0) << "a programmatic check is silent";
    button.SetGroupCheck(7);
    EXPECT_EQ(button.GetCheck(), 2) << "a position outside the group changes nothing";
}

TEST(Button, StyleIsTheLowByteAndSetStyleAnswersTheOldOne)
{
    FormWindow form;
    CButton button;
    ASSERT_TRUE(button.Create("b", BS_AUTOCHECKBOX, CRect(0, 0, 10, 10), &form.wnd, 7));
    EXPECT_EQ(button.GetButtonStyle(), BS_AUTOCHECKBOX);
    // The answer is the whole old style, including WS_CHILD, which was not passed to Create.
    // GetButtonStyle keeps only the low byte, so 0x123 reads back as 0x23.
    EXPECT_EQ(button.SetButtonStyle(0x123), BS_AUTOCHECKBOX | WS_CHILD);
    EXPECT_EQ(button.GetButtonStyle(), 0x23u);
}

TEST(Controls, GetDlgItemWrapsEachKindInItsClass)
{
    FormWindow form;
    struct Case {
        QWidget* pWidget;
        const CRuntimeClass* pClass;
    };
    const Case cases[] = {
        {new QPushButton(&form.widget), RUNTIME_CLASS(CButton)},
        {new QCheckBox(&form.widget), RUNTIME_CLASS(CButton)},
        {new QRadioButton(&form.widget), RUNTIME_CLASS(CButton)},
        {new QGroupBox(&form.widget), RUNTIME_CLASS(CStatic)},
        {new QLabel(&form.widget), RUNTIME_CLASS(CStatic)},
        {new QLineEdit(&form.widget), RUNTIME_CLASS(CEdit)},
        {new QSpinBox(&form.widget), RUNTIME_CLASS(CSpinButtonCtrl)},
        {new QDoubleSpinBox(&form.widget), RUNTIME_CLASS(CDoubleSpinButtonCtrl)},
        {new QTabWidget(&form.widget), RUNTIME_CLASS(CTabCtrl)},
        {new QTreeWidget(&form.widget), RUNTIME_CLASS(CTreeCtrl)},
    };
    int nID = 200;
    for (const Case& c : cases) {
        // No kind is passed here, so the one read on the next line is what registration settled on
        // for this widget class.
        RegisterDialogItem(c.pWidget, ++nID);
        const uint32_t nKind = ReadControlID(c.pWidget)->nKind;
        CWnd* pItem = form.wnd.GetDlgItem(nID);
        ASSERT_NE(pItem, nullptr) << nID;
        // The class records are compared by address, so the wrapper must be of exactly this class;
        // a derived one would fail.
        EXPECT_EQ(pItem->GetRuntimeClass(), c.pClass) << c.pWidget->metaObject()->className();
        EXPECT_EQ(pItem->m_nKindTag, nKind) << "the wrapper keeps the widget's kind";
    }
}

} // namespace
} // namespace tv
