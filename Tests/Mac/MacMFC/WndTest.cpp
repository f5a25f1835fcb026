#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ProgressCtrl.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "TestWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

TEST(RegisterDialogItem, KindComesFromTheWidgetClassUnlessGiven)
{
    QWidget form;
    struct Case {
        QWidget* pWidget;
        uint32_t nGivenKind;
        uint32_t nKind;
        LONG lStyle;   // the window style it carries
    };
    const Case cases[] = {
        {new QLineEdit(&form), 0, CONTROL_KIND_EDIT, LONG(WS_CHILD)},
        {new QLabel(&form), 0, CONTROL_KIND_STATIC, LONG(WS_CHILD)},
        {new QComboBox(&form), 0, CONTROL_KIND_COMBO, 0x200},
        {new QCheckBox(&form), 0, CONTROL_KIND_CHECK_BOX, LONG(WS_CHILD)},
        {new QPushButton(&form), 0, CONTROL_KIND_BUTTON, LONG(WS_CHILD)},
        {new QProgressBar(&form), 0, CONTROL_KIND_PROGRESS, LONG(WS_CHILD)},
        {new QListWidget(&form), 0, CONTROL_KIND_LIST_BOX, 0x40},
        {new QSlider(&form), 0, CONTROL_KIND_SLIDER, LONG(WS_CHILD)},
        {new QWidget(&form), 0, CONTROL_KIND_WIDGET, LONG(WS_CHILD)},
        {new QWidget(&form), CONTROL_KIND_COMBO_EDIT, CONTROL_KIND_COMBO_EDIT, 0x200},
    };
    int nID = 100;
    for (const Case& c : cases) {
        RegisterDialogItem(c.pWidget, nID, c.nGivenKind);
        EXPECT_EQ(ReadControlID(c.pWidget), (ControlID{nID, c.nKind})) << c.pWidget->metaObject()->className();
        EXPECT_EQ(GetWindowLongA(c.pWidget, GWL_STYLE), c.lStyle) << c.pWidget->metaObject()->className();
        ++nID;
    }
}

// A parent window over a form with a button and a progress bar.
struct BoundForm {
    BoundForm()
    {
        parent.m_hWnd = &form;
        parent.AttachWidget();
        RegisterDialogItem(pButton, 2);
        RegisterDialogItem(pBar, 2042);
    }
    ~BoundForm() { parent.DetachWidget(); }

    QWidget form;
    QPushButton* pButton = new QPushButton(&form);
    QProgressBar* pBar = new QProgressBar(&form);
    CWnd parent;
};

TEST(SubclassDlgItem, BindsByIdAndKindAndLetsGoWithTheParent)
{
    BoundForm f;
    CButton button;
    CProgressCtrl progress;
    EXPECT_FALSE(button.SubclassDlgItem(2042, &f.parent)) << "the bar is no button";
    ASSERT_TRUE(button.SubclassDlgItem(2, &f.parent));
    ASSERT_TRUE(progress.SubclassDlgItem(2042, &f.parent));
    EXPECT_EQ(button.m_hWnd, f.pButton);
    EXPECT_EQ(CWnd::FromHandle(f.pBar), &progress);

    EXPECT_FALSE(f.parent.DestroyWindow()) << "the parent does not own its widget";
    EXPECT_EQ(button.m_hWnd, nullptr);
    EXPECT_EQ(progress.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(f.pButton), nullptr);
    EXPECT_EQ(CWnd::FromHandle(f.pBar), nullptr);
}

TEST(SubclassDlgItem, ADestroyedChildLeavesItsParent)
{
    BoundForm f;
    {
        CButton button;
        ASSERT_TRUE(button.SubclassDlgItem(2, &f.parent));
    }
    EXPECT_EQ(CWnd::FromHandle(f.pButton), nullptr);
    // The parent no longer knows the child, so letting go touches nothing gone.
    EXPECT_FALSE(f.parent.DestroyWindow());
}

TEST(DataExchange, TextGoesIntoLabelsAndEditsAndBack)
{
    QWidget form;
    auto* pEdit = new QLineEdit(&form);
    auto* pLabel = new QLabel(&form);
    RegisterDialogItem(pEdit, 10);
    RegisterDialogItem(pLabel, 11);
    CWnd wnd;
    wnd.m_hWnd = &form;

    CString strEdit = "one";
    CString strLabel = "two";
    CString strMissing = "three";
    CDataExchange write(&wnd, FALSE);
    DDX_Text(&write, 10, strEdit);
    DDX_Text(&write, 11, strLabel);
    DDX_Text(&write, 12, strMissing);
    EXPECT_EQ(pEdit->text(), "one");
    EXPECT_EQ(pLabel->text(), "two");
    EXPECT_EQ(write.m_idLastControl, 12);

    pEdit->setText("uno");
    pLabel->setText("due");
    CDataExchange read(&wnd, TRUE);
    DDX_Text(&read, 10, strEdit);
    DDX_Text(&read, 11, strLabel);
    DDX_Text(&read, 12, strMissing);
    EXPECT_EQ(strEdit, "uno");
    EXPECT_EQ(strLabel, "due");
    EXPECT_EQ(strMissing, "three");
}

// Fails its exchange with the exception it is given.
class CFailingWnd : public CWnd {
public:
    void DoDataExchange(CDataExchange*) override
    {
        if (m_pfnThrow)
            m_pfnThrow();
    }
    void (*m_pfnThrow)() = nullptr;
};

TEST(UpdateData, FrameworkExceptionsOfTheExchangeGiveFalse)
{
    CFailingWnd wnd;
    EXPECT_TRUE(wnd.UpdateData(TRUE));
    wnd.m_pfnThrow = [] { AfxThrowUserException(); };
    EXPECT_FALSE(wnd.UpdateData(TRUE));
    wnd.m_pfnThrow = [] { AfxThrowFileException(CFileException::badPath); };
    EXPECT_FALSE(wnd.UpdateData(FALSE));
}

class CTickedWnd : public CWnd {
public:
    void OnTimer(UINT_PTR nIDEvent) override { m_ids.push_back(nIDEvent); }
    std::vector<UINT_PTR> m_ids;
};

TEST(WndTimers, SetTimerReplacesAndKillTimerStops)
{
    CTickedWnd wnd;
    EXPECT_EQ(wnd.SetTimer(17, 60000, nullptr), 17u);
    // The same id again replaces the slow timer by a fast one.
    EXPECT_EQ(wnd.SetTimer(17, 1, nullptr), 17u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.m_ids.size() >= 2; }));
    EXPECT_EQ(wnd.m_ids, std::vector<UINT_PTR>(wnd.m_ids.size(), 17));

    EXPECT_TRUE(wnd.KillTimer(17));
    EXPECT_FALSE(wnd.KillTimer(17));
    EXPECT_FALSE(wnd.KillTimer(18));
    wnd.m_ids.clear();
    ProcessEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(wnd.m_ids.empty());
}

TEST(WndShowAndEnable, MapOntoTheWidget)
{
    QWidget widget;
    CWnd wnd;
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOW)) << "no widget";
    wnd.m_hWnd = &widget;
    EXPECT_TRUE(wnd.ShowWindow(SW_SHOW));
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(widget.isVisible());
    EXPECT_FALSE(wnd.ShowWindow(42)) << "no such command";

    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_TRUE(wnd.EnableWindow(TRUE)) << "it was disabled before";
    EXPECT_TRUE(widget.isEnabled());
}

} // namespace
} // namespace tv
