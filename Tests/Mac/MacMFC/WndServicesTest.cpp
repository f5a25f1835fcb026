/*
 * Exercises the services a CWnd offers over a Qt widget: text, check states, showing, placing,
 * device contexts, styles, repainting and message boxes. The tests act through the window object
 * and then look at the widget itself, or the other way round. Many bind the two by setting m_hWnd
 * by hand, and those with a widget on the stack set it back to null before the window object is
 * destroyed. Message boxes are answered by a hook, so no test waits for a user, and the hook must
 * be taken out again at the end.
 */
#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "../../ScopedEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// A form bound to a window, with a control per kind of text.
struct ItemForm {
    ItemForm()
    {
        // The handle has to be in place before AttachWidget, which takes no argument and so can
        // only work on what m_hWnd names.
        wnd.m_hWnd = &form;
        wnd.AttachWidget();
        RegisterDialogItem(pEdit, 10, CONTROL_KIND_EDIT);
        RegisterDialogItem(pLabel, 11, CONTROL_KIND_STATIC);
        RegisterDialogItem(pButton, 12, CONTROL_KIND_BUTTON);
        RegisterDialogItem(pCheck, 13, CONTROL_KIND_CHECK_BOX);
        RegisterDialogItem(pRadio1, 14, CONTROL_KIND_RADIO);
        RegisterDialogItem(pRadio2, 15, CONTROL_KIND_RADIO);
        RegisterDialogItem(pGroup, 16, CONTROL_KIND_GROUP_BOX);
        RegisterDialogItem(pCombo, 17, CONTROL_KIND_COMBO);
        RegisterDialogItem(pEditCombo, 18, CONTROL_KIND_COMBO_EDIT);
        // With auto-exclusion on, Qt itself would uncheck one sibling when the other is checked,
        // and would refuse to uncheck the checked one, so the effect of CheckRadioButton could not
        // be told from Qt's.
        pRadio1->setAutoExclusive(false);
        pRadio2->setAutoExclusive(false);
        // The first item added to an empty combo box becomes the current one, which is why this
        // box later reads as "first".
        pCombo->addItems({"first", "second"});
        pEditCombo->setEditable(true);
    }
    ~ItemForm() { wnd.Detach(); }

    // Must stay the first member: the controls below are built with it as their parent, and it is
    // destroyed last, after wnd, deleting the controls with it.
    QWidget form;
    QLineEdit* pEdit = new QLineEdit(&form);
    QLabel* pLabel = new QLabel(&form);
    QPushButton* pButton = new QPushButton(&form);
    QCheckBox* pCheck = new QCheckBox(&form);
    QRadioButton* pRadio1 = new QRadioButton("radio", &form);
    QRadioButton* pRadio2 = new QRadioButton(&form);
    QGroupBox* pGroup = new QGroupBox(&form);
    QComboBox* pCombo = new QComboBox(&form);
    QComboBox* pEditCombo = new QComboBox(&form);
    CWnd wnd;
};

TEST(WndText, EachKindReadsAndWritesItsOwnText)
{
    ItemForm f;
    struct Case {
        int nID;
        bool bWritable;   // SetWindowText reaches the widget
        bool bReadable;   // GetWindowText reads it back
    };
    // Reading and writing are separate abilities: a check box (13) takes a text but does not give
    // it back, a plain combo box (17) gives its current item but takes no text, and a radio button
    // (14) does neither.
    const Case cases[] = {
        {10, true, true},   {11, true, true}, {12, true, true},  {13, true, false},
        {14, false, false}, {16, true, true}, {17, false, true}, {18, true, true},
    };
    for (const Case& c : cases) {
        CWnd* pItem = f.wnd.GetDlgItem(c.nID);
        ASSERT_NE(pItem, nullptr) << c.nID;
        pItem->SetWindowText("written");
        CString read("untouched");
        pItem->GetWindowText(read);
        // An unreadable kind leaves the caller's string alone, so 14 expects "untouched"; 17 is
        // readable but not writable and expects "first"; 10 expects "written".
        const char* expected = !c.bReadable ? "untouched" : c.bWritable ? "written" : "first";
        EXPECT_EQ(read, expected) << c.nID;
        EXPECT_FALSE(pItem->m_hWnd->signalsBlocked()) << c.nID << ": the blocker lets go";
    }
    // A radio button keeps its own text, which GetWindowText does not see.
    EXPECT_EQ(f.pRadio1->text(), "radio");

    // The form itself is a top-level window: its title.
    f.wnd.SetWindowText("Title");
    EXPECT_EQ(f.form.windowTitle(), "Title");
    CString title;
    f.wnd.GetWindowText(title);
    EXPECT_EQ(title, "Title");
}

TEST(WndText, WritesAreMadeWithSignalsBlocked)
{
    ItemForm f;
    int nEdited = 0;
    int nToggled = 0;
    // The connections are made after the form is built, so the counters could only move through
    // the two writes below.
    QObject::connect(f.pEdit, &QLineEdit::textChanged, [&] { ++nEdited; });
    QObject::connect(f.pCheck, &QCheckBox::toggled, [&] { ++nToggled; });
    f.wnd.SetDlgItemText(10, "abc");
    f.wnd.CheckDlgButton(13, 1);
    EXPECT_EQ(f.pEdit->text(), "abc");
    EXPECT_TRUE(f.pCheck->isChecked());
    EXPECT_EQ(nEdited, 0);
    EXPECT_EQ(nToggled, 0);
}

TEST(WndText, DialogItemNumbersAndMissingItems)
{
    ItemForm f;
    f.wnd.SetDlgItemInt(10, 4294967295u, FALSE);
    // 4294967295 has all 32 bits set, which read as a signed int is -1.
    EXPECT_EQ(f.pEdit->text(), "-1") << "formatted signed whatever the flag says";
    f.wnd.SetDlgItemInt(10, 42);
    EXPECT_EQ(f.wnd.GetDlgItemInt(10), 42);
    f.pEdit->setText("17abc");
    // Reading a number stops at the first character that is no digit, so "17abc" gives 17 and not
    // 0.
    EXPECT_EQ(f.wnd.GetDlgItemInt(10), 17);
    CString text("old");
    EXPECT_EQ(f.wnd.GetDlgItemText(10, text), 5);
    EXPECT_EQ(text, "17abc");

    // A missing item reads as nothing and takes no writes.
    text = "old";
    // A missing item empties the caller's string and returns length 0, unlike GetWindowText on a
    // kind it cannot read, which leaves the string as it was.
    EXPECT_EQ(f.wnd.GetDlgItemText(99, text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(f.wnd.GetDlgItemInt(99), 0);
    f.wnd.SetDlgItemText(99, "x");
    f.wnd.SetDlgItemInt(99, 5);
    EXPECT_EQ(f.pEdit->text(), "17abc");
}

TEST(WndButtons, CheckAndAskByIdWithStateTwoChangingNothing)
{
    ItemForm f;
    f.pCheck->setChecked(true);
    f.wnd.CheckDlgButton(13, 2);
    EXPECT_TRUE(f.pCheck->isChecked());
    f.wnd.CheckDlgButton(13, 0);
    EXPECT_FALSE(f.pCheck->isChecked());
    EXPECT_EQ(f.wnd.IsDlgButtonChecked(13), 0u);
    f.wnd.CheckDlgButton(14, 1);
    EXPECT_EQ(f.wnd.IsDlgButtonChecked(14), 1u);
    // The answer 2 means neither checked nor unchecked: it is given for an item that is no button
    // as well as for an id that does not exist.
    EXPECT_EQ(f.wnd.IsDlgButtonChecked(11), 2u) << "a label is no button";
    EXPECT_EQ(f.wnd.IsDlgButtonChecked(99), 2u);
    f.wnd.CheckDlgButton(99, 1);   // nothing to check

    // The arguments are the first id, the last id and the one to check. Button 14 was checked
    // above, so this shows that the rest of the range is cleared too.
    f.wnd.CheckRadioButton(14, 15, 15);
    EXPECT_FALSE(f.pRadio1->isChecked());
    EXPECT_TRUE(f.pRadio2->isChecked());
}

TEST(WndShowWindow, TopLevelMaximiseThenRestoreGoesBackToTheRectangle)
{
    QWidget widget;
    widget.setGeometry(40, 50, 200, 120);
    widget.show();
    CWnd wnd;
    wnd.m_hWnd = &widget;
    CRect before;
    wnd.GetWindowRect(&before);

    EXPECT_TRUE(wnd.ShowWindow(SW_SHOWMAXIMIZED));
    // Maximising stores the rectangle held until then in m_rectNormal, the one SW_RESTORE is
    // expected to bring back.
    EXPECT_EQ(wnd.m_rectNormal, before);
    EXPECT_TRUE(wnd.ShowWindow(SW_RESTORE));
    CRect after;
    wnd.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    // The widget was bound by hand, so it is unbound by hand before the window object's destructor
    // runs.
    wnd.m_hWnd = nullptr;
}

TEST(WndShowWindow, AChildControlRefusesTheWindowCommands)
{
    QWidget form;
    auto* pEdit = new QLineEdit(&form);
    RegisterDialogItem(pEdit, 7, CONTROL_KIND_EDIT);
    form.show();
    CWnd wnd;
    wnd.m_hWnd = pEdit;
    // A refused command must leave both sides alone: the control stays visible, and the form
    // around it is not minimised or maximised in its place.
    for (int nCmd : {SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_MINIMIZE}) {
        EXPECT_FALSE(wnd.ShowWindow(nCmd)) << nCmd;
        EXPECT_TRUE(pEdit->isVisible()) << nCmd;
        EXPECT_FALSE(form.isMinimized() || form.isMaximized()) << nCmd;
    }
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(pEdit->isVisible());
    EXPECT_TRUE(wnd.ShowWindow(SW_SHOWNA));
    EXPECT_TRUE(pEdit->isVisible());
    wnd.m_hWnd = nullptr;
}

TEST(WndShowWindow, AWidgetThatIsNoWindowIsReportedFirst)
{
    CWnd wnd;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOW));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CWnd::ShowWindow() : not a window\n");
}

TEST(WndSetWindowPos, KeepingSizeAndPositionOnlyShows)
{
    QWidget widget;
    widget.setGeometry(30, 40, 150, 90);
    CWnd wnd;
    wnd.m_hWnd = &widget;
    wnd.m_pOuterWidget = &widget;
    CRect before;
    wnd.GetWindowRect(&before);
    // With SWP_NOSIZE and SWP_NOMOVE the numbers 1, 2, 3 and 4 are ignored; the checks below would
    // see them if they were used.
    EXPECT_TRUE(wnd.SetWindowPos(nullptr, 1, 2, 3, 4, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.pos(), before.TopLeft());
    EXPECT_EQ(widget.size(), QSize(150, 90));

    // Moving keeps the size; the frame lands on the point.
    EXPECT_TRUE(wnd.SetWindowPos(nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_HIDEWINDOW));
    EXPECT_FALSE(widget.isVisible());
    // For a top-level widget pos() includes the window frame, so it is the corner of the frame,
    // not of the client area, that lands on 60, 70.
    EXPECT_EQ(widget.pos(), QPoint(60, 70));
    EXPECT_EQ(widget.size(), QSize(150, 90));
    wnd.m_hWnd = nullptr;
}

TEST(WndSetWindowPos, AChildControlIgnoresShowAndHide)
{
    QWidget form;
    auto* pEdit = new QLineEdit(&form);
    form.show();
    CWnd wnd;
    wnd.m_hWnd = pEdit;
    wnd.m_pOwnWidget = pEdit;
    // The call succeeds and the geometry is applied; only the hide flag has no effect on a child
    // control.
    EXPECT_TRUE(wnd.SetWindowPos(nullptr, 5, 6, 70, 20, SWP_HIDEWINDOW));
    EXPECT_EQ(pEdit->geometry(), QRect(5, 6, 70, 20));
    EXPECT_TRUE(pEdit->isVisible());
    wnd.m_hWnd = nullptr;
}

TEST(WndMoveWindow, TheFrameTakesTheAskedSize)
{
    // A window with a 30-pixel title bar and no side borders.
    EXPECT_EQ(SizeInsideFrame(QSize(400, 300), QSize(200, 170), QSize(200, 200)), QSize(400, 270));
    // The frame's share is its size less the inner size: 14 - 10 = 4 across and 40 - 10 = 30 down.
    // Taken from the asked 50 by 60 this leaves 46 by 30.
    EXPECT_EQ(SizeInsideFrame(QSize(50, 60), QSize(10, 10), QSize(14, 40)), QSize(46, 30));

    QWidget form;
    auto* pChild = new QWidget(&form);
    CWnd wnd;
    wnd.m_hWnd = pChild;
    // A CRect holds right and bottom edges while a QRect is built from width and height, so 3, 4,
    // 53, 24 becomes a child of 50 by 20 at 3, 4.
    wnd.MoveWindowRect(CRect(3, 4, 53, 24));
    EXPECT_EQ(pChild->geometry(), QRect(3, 4, 50, 20));
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 50, 20));
    wnd.m_hWnd = nullptr;
}

TEST(WndGetDC, NestedCallsShareOneDeviceContextUntilTheLastRelease)
{
    QWidget widget;
    widget.resize(30, 20);
    CWnd wnd;
    wnd.m_hWnd = &widget;
    CDC* pFirst = wnd.GetDC();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FALSE(pFirst->IsPaintTime());
    CDC* pSecond = wnd.GetDC();
    EXPECT_EQ(pSecond, pFirst);
    // The painter is fetched while the context surely exists, because the checks after the
    // releases find the context through it.
    QPainter* pPainter = pFirst->GetPainter();
    EXPECT_TRUE(wnd.ReleaseDC(pSecond));
    EXPECT_EQ(CDC::FromHandle(pPainter), pFirst) << "still alive after one release";
    EXPECT_TRUE(wnd.ReleaseDC(pFirst));
    EXPECT_EQ(CDC::FromHandle(pPainter), nullptr);

    // A device context of another window's is not this window's to delete.
    CWnd other;
    other.m_hWnd = &widget;
    CDC* pOther = other.GetDC();
    ASSERT_TRUE(pOther->GetPainter()->isActive()) << "the shared pixmap is free again";
    CDC* pOwn = wnd.GetDC();
    EXPECT_TRUE(pOwn->GetPainter()->isActive()) << "two windows measure at once";
    // Releasing a foreign context still answers TRUE, so the return value does not tell whether
    // anything was released; the lookup on the next line does.
    EXPECT_TRUE(wnd.ReleaseDC(pOther));
    EXPECT_EQ(CDC::FromHandle(pOther->GetPainter()), pOther);
    EXPECT_TRUE(other.ReleaseDC(pOther));
    EXPECT_TRUE(wnd.ReleaseDC(pOwn));
    wnd.m_hWnd = nullptr;
    other.m_hWnd = nullptr;
}

TEST(WndStyles, ModifyStyleReportsOnlyChanges)
{
    QWidget form;
    auto* pEdit = new QLineEdit(&form);
    RegisterDialogItem(pEdit, 7, CONTROL_KIND_EDIT);
    CWnd wnd;
    wnd.m_hWnd = pEdit;
    EXPECT_EQ(wnd.GetStyle(), WS_CHILD);
    EXPECT_TRUE(wnd.ModifyStyle(0, WS_VISIBLE));
    EXPECT_EQ(wnd.GetStyle(), WS_CHILD | WS_VISIBLE);
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_VISIBLE));
    EXPECT_TRUE(wnd.ModifyStyleEx(0, 0x200));
    EXPECT_EQ(wnd.GetExStyle(), 0x200u);
    // The first argument names the bits to remove and the second those to add, so 0x200 is
    // replaced by 0x4 in one call.
    EXPECT_TRUE(wnd.ModifyStyleEx(0x200, 0x4));
    EXPECT_EQ(wnd.GetExStyle(), 0x4u);
    wnd.m_hWnd = nullptr;
}

TEST(WndRedraw, InvalidateOnlyUpdatesAndUpdateNowPaints)
{
    class PaintCounter : public QWidget {
    public:
        int nPaints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++nPaints; }
    };
    PaintCounter widget;
    widget.resize(40, 40);
    widget.show();
    // Lets the paint caused by show() happen now, so that it is not counted after the reset below.
    QCoreApplication::processEvents();
    CWnd wnd;
    wnd.m_hWnd = &widget;
    widget.nPaints = 0;
    CRgn region;
    // With a region given, the call reports success but paints nothing, even with RDW_UPDATENOW;
    // the count is still 0 after this and the next call.
    EXPECT_TRUE(wnd.RedrawWindow(nullptr, &region, RDW_INVALIDATE | RDW_UPDATENOW));
    EXPECT_TRUE(wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE));
    EXPECT_EQ(widget.nPaints, 0);
    wnd.UpdateWindow();
    EXPECT_EQ(widget.nPaints, 1) << "the pending update is painted now";
    EXPECT_TRUE(wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
    EXPECT_EQ(widget.nPaints, 2);
    EXPECT_FALSE(CWnd().RedrawWindow());
    wnd.m_hWnd = nullptr;
}

TEST(WndMessageBox, TheDefaultCaptionIsTheProgramsName)
{
    QString strCaption;
    // The hook gets the finished box in place of a user, and the button it returns becomes the
    // result of MessageBox, here Yes and so IDYES.
    SetMessageBoxHook([&](QMessageBox& box) {
        strCaption = box.windowTitle();
        return QMessageBox::Yes;
    });
    CWnd wnd;
    EXPECT_EQ(wnd.MessageBox("Go?", nullptr, MB_YESNO), IDYES);
    EXPECT_EQ(strCaption, "Tonvia 64");
    wnd.MessageBox("Go?", "Own", MB_YESNO);
    EXPECT_EQ(strCaption, "Own");
    // The hook refers to strCaption, a local variable, so it must not outlive this test.
    SetMessageBoxHook({});
}

TEST(NotImplementedBox, ShownUnlessNoticesAreSilenced)
{
    struct Case {
        const char* env;
        int nBoxes;   // the script shows one on making, running and destroying
    };
    const Case cases[] = {{nullptr, 3}, {"warn", 3}, {"ignore", 0}, {"ignore_assert", 0}};
    for (const Case& c : cases) {
        const ScopedEnv env("TV_NOT_IMPLEMENTED", c.env);
        int nBoxes = 0;
        SetMessageBoxHook([&](QMessageBox& box) {
            EXPECT_EQ(box.text(), "Not implemented yet. ");
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            ++nBoxes;
            return QMessageBox::Ok;
        });
        {
            // The script has a scope of its own so that its destructor, which shows the third box,
            // runs while the hook is still set and before the boxes are counted.
            NotImplementedScript script;
            EXPECT_FALSE(script.Run());
        }
        SetMessageBoxHook({});
        EXPECT_EQ(nBoxes, c.nBoxes) << (c.env ? c.env : "(unset)");
    }
}

} // namespace
} // namespace tv
