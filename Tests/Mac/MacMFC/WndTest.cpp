/*
 * Checks how window objects and Qt widgets are tied together and how Qt events turn into window
 * messages. The first tests cover registering widgets under ids, binding them, exchanging dialog
 * data, timers, creation, and the parent's map of children with its wrappers. The later ones send
 * Qt events through the filter of a bound window and compare a log of handler calls, flags
 * included. Binding and release matter throughout: a widget finds its window object only while the
 * two are bound, and the parent must forget a child that goes first. Some effects are posted, so
 * tests deliver posted events before checking them.
 */
#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ProgressCtrl.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/DataExchange.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "../../TestWinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(RegisterDialogItem, KindComesFromTheWidgetClassUnlessGiven)
{
    QWidget form;
    struct Case {
        QWidget* pWidget;
        // A kind of 0 lets the widget's class decide; any other value here is taken as given, as
        // the last case shows with a plain QWidget registered as an editable combo box.
        uint32_t nGivenKind;
        uint32_t nKind;
        LONG lStyle;   // the window style it carries
    };
    // The order in which classes are tried matters: QLabel and QListWidget both derive from
    // QFrame, yet the list must come out as a list box and not as a static. Lists and combo boxes
    // also carry a style of their own in place of WS_CHILD.
    const Case cases[] = {
        {new QLineEdit(&form), 0, CONTROL_KIND_EDIT, LONG(WS_CHILD)},
        {new QLabel(&form), 0, CONTROL_KIND_STATIC, LONG(WS_CHILD)},
        {new QComboBox(&form), 0, CONTROL_KIND_COMBO, 0x200},
        {new TVQtEditComboBox(&form), 0, CONTROL_KIND_COMBO_EDIT, 0x200},
        {new TVQtStaticColor(&form), 0, CONTROL_KIND_COLOR, LONG(WS_CHILD)},
        {new QFrame(&form), 0, CONTROL_KIND_STATIC, LONG(WS_CHILD)},
        {new TVQtRadioButtonG(&form), 0, CONTROL_KIND_GROUP_BUTTON, LONG(WS_CHILD)},
        {new QRadioButton(&form), 0, CONTROL_KIND_RADIO, LONG(WS_CHILD)},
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
    // Lets go of the widget while the form still exists; the members are destroyed only after this
    // body.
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
    // The id exists but its widget is of another kind, so nothing is bound, and the same CButton
    // can still be bound to id 2 below.
    EXPECT_FALSE(button.SubclassDlgItem(2042, &f.parent)) << "the bar is no button";
    ASSERT_TRUE(button.SubclassDlgItem(2, &f.parent));
    ASSERT_TRUE(progress.SubclassDlgItem(2042, &f.parent));
    EXPECT_EQ(button.m_hWnd, f.pButton);
    EXPECT_EQ(CWnd::FromHandle(f.pBar), &progress);

    // FALSE speaks only of the parent's own widget. The children are let go all the same, and from
    // both sides: their handles become null and their widgets no longer find them.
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
        // The button object dies at the end of this block while its parent and its widget live on,
        // the reverse of the order in the test above.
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
    // There is no item 12: nothing is written, but m_idLastControl still moves on to 12. In the
    // other direction the missing item leaves the variable with its old value.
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
    // Null by default, which makes the exchange succeed. Only lambdas without captures can be put
    // here, since it is a plain function pointer.
    void (*m_pfnThrow)() = nullptr;
};

TEST(UpdateData, FrameworkExceptionsOfTheExchangeGiveFalse)
{
    CFailingWnd wnd;
    EXPECT_TRUE(wnd.UpdateData(TRUE));
    wnd.m_pfnThrow = [] { AfxThrowUserException(); };
    EXPECT_FALSE(wnd.UpdateData(TRUE));
    // The direction is FALSE here, so a failure is turned into FALSE when writing to the controls
    // as well as when reading from them.
    wnd.m_pfnThrow = [] { AfxThrowFileException(CFileException::badPath); };
    EXPECT_FALSE(wnd.UpdateData(FALSE));
}

class CTickCountingWnd : public CWnd {
public:
    void OnTimer(UINT_PTR nIDEvent) override { m_ids.push_back(nIDEvent); }
    std::vector<UINT_PTR> m_ids;
};

TEST(WndTimers, SetTimerReplacesAndKillTimerStops)
{
    CTickCountingWnd wnd;
    EXPECT_EQ(wnd.SetTimer(17, 60000, nullptr), 17u);
    // The same id again replaces the slow timer by a fast one.
    EXPECT_EQ(wnd.SetTimer(17, 1, nullptr), 17u);
    // The slow timer would need a minute for its first tick, so two early ticks show that the
    // interval of 1 is in force.
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.m_ids.size() >= 2; }));
    // Builds a list of the same length filled with 17, so a tick under another id fails the
    // comparison.
    EXPECT_EQ(wnd.m_ids, std::vector<UINT_PTR>(wnd.m_ids.size(), 17));

    EXPECT_TRUE(wnd.KillTimer(17));
    EXPECT_FALSE(wnd.KillTimer(17));
    EXPECT_FALSE(wnd.KillTimer(18));
    wnd.m_ids.clear();
    // The condition is never true, so events run until the limit of 50 is reached, which gives a
    // timer that was not really stopped the chance to tick.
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

    // The result tells whether the window was disabled before the call, not whether the call
    // worked: FALSE for the enabled widget here, TRUE for the second call.
    EXPECT_FALSE(wnd.EnableWindow(FALSE));
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_TRUE(wnd.EnableWindow(TRUE)) << "it was disabled before";
    EXPECT_TRUE(widget.isEnabled());
}

// Creation with a failure at a chosen step; the widget is a line edit.
class CStepWnd : public CWnd {
public:
    enum class Fail { None, PreCreate, CreateWidget, NoWidget, OnCreate };
    Fail m_fail = Fail::None;
    std::string m_log;
    QPointer<QWidget> m_pMade;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The size in the structure is worked out from the rectangle's edges: 1, 2, 31, 22 gives
        // 30x20.
        m_log += "PreCreateWindow(" + std::to_string(cs.cx) + "x" + std::to_string(cs.cy) + ");";
        return m_fail != Fail::PreCreate;
    }
    bool CreateWidget(QWidget* pParent, const RECT& rect, DWORD, LPCSTR, UINT) override
    {
        // Claims success while m_pOwnWidget stays null, so creation has to look at the widget and
        // not only at this result.
        if (m_fail == Fail::NoWidget)
            return true;
        auto* pEdit = new QLineEdit(pParent);
        pEdit->setGeometry(QRect(CRect(rect)));
        // A QPointer becomes null when its widget is deleted, which lets the tests ask about the
        // widget after it has gone.
        m_pMade = pEdit;
        m_pOwnWidget = pEdit;
        m_nKindTag = CONTROL_KIND_EDIT;
        // Fails only after the widget exists and is entered in m_pOwnWidget, so the caller has a
        // half-made widget to dispose of.
        return m_fail != Fail::CreateWidget;
    }
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override
    {
        m_log += "OnCreate;";
        // The base body runs for its effects, but its result is dropped; -1 is what makes creation
        // fail at this step.
        CWnd::OnCreate(lpCreateStruct);
        return m_fail == Fail::OnCreate ? -1 : 0;
    }
    void OnSize(UINT nType, int cx, int cy) override
    {
        m_log += "OnSize(" + std::to_string(nType) + "," + std::to_string(cx) + "," + std::to_string(cy) + ");";
    }
    void PostNcDestroy() override { m_log += "PostNcDestroy;"; }
};

// Runs the deletions asked for with deleteLater. Qt holds these back until control returns to an
// event loop, which does not happen inside a test, so without this call the widgets would still be
// there when checked.
void DeleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CreateEx, AFailureAtAnyStepLeavesTheWindowUnboundAndNoWidget)
{
    const struct {
        CStepWnd::Fail fail;
        // The calls expected up to the failure. PostNcDestroy comes only when PreCreateWindow
        // refuses, and OnSize in none of the four cases, since it belongs to a creation that
        // succeeded.
        const char* log;
    } cases[] = {
        {CStepWnd::Fail::PreCreate, "PreCreateWindow(30x20);PostNcDestroy;"},
        {CStepWnd::Fail::CreateWidget, "PreCreateWindow(30x20);"},
        {CStepWnd::Fail::NoWidget, "PreCreateWindow(30x20);"},
        {CStepWnd::Fail::OnCreate, "PreCreateWindow(30x20);OnCreate;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        QWidget form;
        CWnd parent;
        parent.Attach(&form);
        CStepWnd wnd;
        wnd.m_fail = c.fail;
        EXPECT_FALSE(wnd.Create(nullptr, "name", WS_VISIBLE, CRect(1, 2, 31, 22), &parent, 40));
        EXPECT_EQ(wnd.m_log, c.log);
        EXPECT_EQ(wnd.m_hWnd, nullptr);
        EXPECT_EQ(wnd.m_pOwnWidget, nullptr);
        // The parent must not keep an entry for a child whose creation failed, or the id would
        // lead to an unbound window.
        EXPECT_EQ(parent.FindChild(40), nullptr);
        DeleteLaterNow();
        // For the steps that fail before a widget is made the pointer was never set, so this also
        // holds there.
        EXPECT_TRUE(wnd.m_pMade.isNull()) << "the half-made widget is deleted";
    }
}

TEST(CreateEx, MakesTheControlAndEntersItInItsParent)
{
    for (const DWORD dwVisible : {DWORD{0}, WS_VISIBLE}) {
        SCOPED_TRACE(dwVisible);
        QWidget form;
        form.show();
        CWnd parent;
        parent.Attach(&form);
        CStepWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, "name", dwVisible, CRect(1, 2, 31, 22), &parent, 40));
        // The order is part of the contract: the first OnSize follows OnCreate, with type 0 and
        // the size of the rectangle.
        EXPECT_EQ(wnd.m_log, "PreCreateWindow(30x20);OnCreate;OnSize(0,30,20);");
        EXPECT_EQ(wnd.m_hWnd, wnd.m_pMade.data());
        EXPECT_EQ(wnd.m_hWnd->parentWidget(), &form);
        EXPECT_EQ(wnd.m_pOuterWidget, &form);
        EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
        EXPECT_EQ(ReadControlID(wnd.m_hWnd), (ControlID{40, CONTROL_KIND_EDIT}));
        // WS_CHILD is added although the caller did not ask for it, both with and without
        // WS_VISIBLE.
        EXPECT_EQ(GetWindowLongA(wnd.m_hWnd, GWL_STYLE), LONG(dwVisible | WS_CHILD));
        EXPECT_EQ(parent.FindChild(40), &wnd);
        EXPECT_EQ(wnd.GetDlgCtrlID(), 40);
        EXPECT_EQ(wnd.m_nInitOnce, 1);
        EXPECT_EQ(wnd.m_hWnd->isVisible(), dwVisible != 0) << "hidden without WS_VISIBLE, though the parent shows";

        // Destroying the window gets rid of the widget but leaves the window object in its
        // parent's map; the next test shows that the object's destructor takes the entry out.
        EXPECT_TRUE(wnd.DestroyWindow());
        EXPECT_EQ(parent.FindChild(40), &wnd) << "the parent's entry goes with the window object";
        DeleteLaterNow();
        EXPECT_TRUE(wnd.m_pMade.isNull());
    }
}

TEST(CreateEx, AWindowObjectGoneLeavesItsParentsMap)
{
    QWidget form;
    CWnd parent;
    parent.Attach(&form);
    {
        CStepWnd wnd;
        ASSERT_TRUE(wnd.Create(nullptr, "name", 0, CRect(0, 0, 10, 10), &parent, 41));
        EXPECT_EQ(parent.FindChildId(&wnd), 41);
    }
    EXPECT_EQ(parent.FindChild(41), nullptr);
    DeleteLaterNow();
    // The window object was never told to destroy its window, so it is its destructor that had the
    // line edit deleted.
    EXPECT_TRUE(form.findChildren<QLineEdit*>().isEmpty());
}

// A parent window over a form of registered widgets.
struct WrapperForm {
    WrapperForm()
    {
        RegisterDialogItem(pEdit, 10);
        RegisterDialogItem(pTable, 11);
        RegisterDialogItem(pBar, 12);
        RegisterDialogItem(pButton, 13);
        // The controls carry their ids before the parent is made and bound, so its lookups find
        // the form complete.
        parent = std::make_unique<CWnd>();
        parent->Attach(&form);
    }

    QWidget form;
    QLineEdit* pEdit = new QLineEdit(&form);
    QTableWidget* pTable = new QTableWidget(&form);
    QProgressBar* pBar = new QProgressBar(&form);
    QPushButton* pButton = new QPushButton(&form);
    // Held by pointer so that a test can destroy the parent while the form still exists. As the
    // last member it is also destroyed before the form.
    std::unique_ptr<CWnd> parent;
};

TEST(GetDlgItem, WrapsEachFormWidgetInTheClassOfItsKind)
{
    QWidget form;
    struct Case {
        QWidget* pWidget;
        CRuntimeClass* pClass;
    };
    auto* pEditable = new QComboBox(&form);
    // An editable QComboBox gets the same wrapper class as a plain one: the choice does not depend
    // on this property.
    pEditable->setEditable(true);
    const Case cases[] = {
        {new QLineEdit(&form), RUNTIME_CLASS(CEdit)},
        {new QComboBox(&form), RUNTIME_CLASS(CComboBox)},
        {pEditable, RUNTIME_CLASS(CComboBox)},
        {new QListWidget(&form), RUNTIME_CLASS(CListBox)},
        {new QScrollBar(&form), RUNTIME_CLASS(CScrollBar)},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        RegisterDialogItem(cases[i].pWidget, 20 + static_cast<int>(i));
    CWnd parent;
    parent.Attach(&form);
    for (size_t i = 0; i < std::size(cases); ++i) {
        CWnd* pItem = parent.GetDlgItem(20 + static_cast<int>(i));
        ASSERT_NE(pItem, nullptr) << i;
        // The class must match exactly: these are addresses of class records, so a wrapper of a
        // base class such as CWnd would fail.
        EXPECT_EQ(pItem->GetRuntimeClass(), cases[i].pClass) << i;
    }
    parent.Detach();
}

TEST(GetDlgItem, WrapsAFormWidgetOnceAndItsParentLetsItGo)
{
    WrapperForm f;
    CWnd* pEdit = f.parent->GetDlgItem(10);
    ASSERT_NE(pEdit, nullptr);
    // The second request must give the same object, or two window objects would stand for one
    // widget.
    EXPECT_EQ(f.parent->GetDlgItem(10), pEdit);
    EXPECT_EQ(pEdit->m_hWnd, f.pEdit);
    EXPECT_EQ(pEdit->m_nKindTag, CONTROL_KIND_EDIT);
    EXPECT_TRUE(pEdit->m_bWrapper);
    EXPECT_EQ(pEdit->GetRuntimeClass(), RUNTIME_CLASS(CEdit));
    EXPECT_EQ(pEdit->m_nInitOnce, 0) << "the wrapper's InitOnce ran, and an edit's does nothing";
    EXPECT_EQ(CWnd::FromHandle(f.pEdit), pEdit);
    EXPECT_EQ(f.parent->FindChildId(pEdit), 10);

    // Starts with a value that is neither null nor a widget, so it is visible that the call has
    // filled it in.
    HWND hItem = reinterpret_cast<HWND>(1);
    f.parent->GetDlgItemHandle(10, &hItem);
    EXPECT_EQ(hItem, f.pEdit);

    // Tables, progress bars and missing ids are not wrapped.
    for (const int nID : {11, 12, 99}) {
        EXPECT_EQ(f.parent->GetDlgItem(nID), nullptr) << nID;
        // The handle variable still holds the edit's widget on the first pass, so null shows that
        // a failed lookup overwrites it. The table and the bar exist as widgets, yet their handles
        // are not given either.
        f.parent->GetDlgItemHandle(nID, &hItem);
        EXPECT_EQ(hItem, nullptr) << nID;
    }

    // A widget that already has a window object answers it, outside the map.
    CButton button;
    // The button was bound by the test and not by GetDlgItem, so the lookup must find it through
    // its widget instead of making a wrapper beside it.
    ASSERT_TRUE(button.SubclassDlgItem(13, f.parent.get()));
    EXPECT_EQ(f.parent->GetDlgItem(13), &button);

    f.parent->DestroyWindow();
    EXPECT_EQ(CWnd::FromHandle(f.pEdit), nullptr);
    // 0 is the answer for a window with no entry in the map.
    EXPECT_EQ(f.parent->FindChildId(pEdit), 0);
}

TEST(GetDlgItem, TheParentsDestructorDeletesItsWrappers)
{
    WrapperForm f;
    ASSERT_NE(f.parent->GetDlgItem(10), nullptr);
    f.parent.reset();
    EXPECT_EQ(CWnd::FromHandle(f.pEdit), nullptr);
}

TEST(FromHandle, AnswersOnlyBoundWidgets)
{
    QWidget plain;
    EXPECT_EQ(CWnd::FromHandle(&plain), nullptr);
    // These four stand for places in the window order and are no real windows. Their handles are
    // 0, 1, -1 and -2, so FromHandle must answer null without treating them as widgets.
    for (const CWnd* pSpecial : {&CWnd::wndTop, &CWnd::wndBottom, &CWnd::wndTopMost, &CWnd::wndNoTopMost})
        EXPECT_EQ(CWnd::FromHandle(pSpecial->m_hWnd), nullptr);
    EXPECT_EQ(CWnd::wndTop.m_hWnd, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndBottom.m_hWnd), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndTopMost.m_hWnd), -1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndNoTopMost.m_hWnd), -2);

    CWnd bound(&plain);
    EXPECT_EQ(CWnd::FromHandle(&plain), &bound);
}

TEST(SetDlgCtrlID, MovesTheParentsEntryOrKeepsAPlainId)
{
    WrapperForm f;
    CWnd* pEdit = f.parent->GetDlgItem(10);
    ASSERT_NE(pEdit, nullptr);
    // The old id is returned and the change reaches three places: the parent's map loses 10 and
    // gains 20, and the widget's own record gets the new id while keeping its kind.
    EXPECT_EQ(pEdit->SetDlgCtrlID(20), 10);
    EXPECT_EQ(f.parent->FindChild(10), nullptr);
    EXPECT_EQ(f.parent->FindChild(20), pEdit);
    EXPECT_EQ(ReadControlID(f.pEdit), (ControlID{20, CONTROL_KIND_EDIT}));

    // A control without a parent window changes its id and answers 0.
    QWidget holder;
    auto* pLonely = new QLineEdit(&holder);
    RegisterDialogItem(pLonely, 30);
    CWnd lonely;
    lonely.m_hWnd = lonely.m_pOwnWidget = pLonely;
    // The widget did have the id 30, but without a parent window the old id is not reported. The
    // next line shows that the new one was stored nonetheless.
    EXPECT_EQ(lonely.SetDlgCtrlID(31), 0);
    EXPECT_EQ(lonely.GetDlgCtrlID(), 31);

    // A window that is no child control keeps a plain int.
    EXPECT_EQ(f.parent->GetDlgCtrlID(), 0);
    EXPECT_EQ(f.parent->SetDlgCtrlID(7), 0);
    // Now the previous number does come back: the form is no child control, so its id lives in the
    // window object and started at 0.
    EXPECT_EQ(f.parent->SetDlgCtrlID(8), 7);
    EXPECT_EQ(f.parent->GetDlgCtrlID(), 8);
    EXPECT_FALSE(IsChildControl(&f.form));
}

class CEchoWnd : public CWnd {
public:
    std::string* m_pLog = nullptr;
    std::string m_name;
    // Logs and returns without calling the base, so passing the message on to a child's own
    // children is the work of the sender alone.
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        *m_pLog += m_name + ":" + std::to_string(message) + ";";
        return 0;
    }
};

TEST(SendMessageToDescendants, ChildrenInIdOrderEachFollowedByItsOwn)
{
    std::string log;
    QWidget widget;
    CWnd root;
    root.Attach(&widget);
    CEchoWnd a, b, a1;
    a.m_pLog = b.m_pLog = a1.m_pLog = &log;
    a.m_name = "a";
    b.m_name = "b";
    a1.m_name = "a1";
    // Entered with the higher id first, so the expected order a, b can only come from the ids and
    // not from the order of entry.
    root.AddChild(2, &b);
    root.AddChild(1, &a);
    a.AddChild(5, &a1);
    root.SendMessageToDescendants(0x400, 0, 0, TRUE);
    EXPECT_EQ(log, "a:1024;a1:1024;b:1024;");
    log.clear();
    // With FALSE as the last argument only the direct children are reached, so a1 is left out.
    // 0x401 is the 1025 in the log.
    root.SendMessageToDescendants(0x401, 0, 0, FALSE);
    EXPECT_EQ(log, "a:1025;b:1025;");
    // The entries were made by hand, so they are removed by hand while the objects at both ends
    // still exist.
    root.RemoveChild(&a);
    root.RemoveChild(&b);
    a.RemoveChild(&a1);
}

// Logs the handlers the bridge calls; with m_bBase set they also run the
// base body, which hands the event back to Qt.
class CBridgeWnd : public CWnd {
public:
    std::string m_log;
    bool m_bBase = false;

    void Log(const std::string& text) { m_log += text + ";"; }
    static std::string P(CPoint pt) { return std::to_string(pt.x) + "," + std::to_string(pt.y); }
    // Turns a pointer into fixed text so that logs can be compared; a window other than this one
    // shows up as a question mark.
    std::string Name(const CWnd* p) const { return p == nullptr ? "null" : p == this ? "self" : "?"; }

    int OnMouseActivate(CWnd* pWnd, UINT nHit, UINT message) override
    {
        Log("Activate(" + Name(pWnd) + "," + std::to_string(nHit) + "," + std::to_string(message) + ")");
        return 0;
    }
    void OnLButtonDown(UINT nFlags, CPoint pt) override
    {
        Log("LDown(" + std::to_string(nFlags) + "," + P(pt) + ")");
        if (m_bBase)
            CWnd::OnLButtonDown(nFlags, pt);
    }
    void OnRButtonUp(UINT nFlags, CPoint pt) override { Log("RUp(" + std::to_string(nFlags) + "," + P(pt) + ")"); }
    void OnMButtonDblClk(UINT nFlags, CPoint pt) override { Log("MDbl(" + std::to_string(nFlags) + "," + P(pt) + ")"); }
    void OnMouseMove(UINT nFlags, CPoint pt) override { Log("Move(" + std::to_string(nFlags) + "," + P(pt) + ")"); }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHit, UINT message) override
    {
        Log("SetCursor(" + Name(pWnd) + "," + std::to_string(nHit) + "," + std::to_string(message) + ")");
        return TRUE;
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        Log("KeyDown(" + std::to_string(nChar) + "," + std::to_string(nRepCnt) + "," + std::to_string(nFlags) + ")");
    }
    void OnChar(UINT nChar, UINT, UINT) override { Log("Char(" + std::to_string(nChar) + ")"); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override
    {
        Log("Wheel(" + std::to_string(nFlags) + "," + std::to_string(zDelta) + "," + P(pt) + ")");
        return TRUE;
    }
    void OnSize(UINT nType, int cx, int cy) override
    {
        Log("Size(" + std::to_string(nType) + "," + std::to_string(cx) + "," + std::to_string(cy) + ")");
    }
    void OnClose() override
    {
        Log("Close");
        if (m_bBase)
            CWnd::OnClose();
    }
};

// Global because the update handler that raises it is registered once and stays registered after
// the fixture that did so has gone.
int g_nActionUpdates = 0;

// Counts the events of one type that reach the widget itself, past the
// filters.
class CountingWidget : public QWidget {
public:
    QEvent::Type m_watchedType = QEvent::None;
    int m_nReached = 0;

protected:
    bool event(QEvent* pEvent) override
    {
        // Filters run before the widget's event(), so an event that a filter keeps never gets
        // here.
        if (pEvent->type() == m_watchedType)
            ++m_nReached;
        return QWidget::event(pEvent);
    }
};

// A widget whose window hooks the events the bridge maps, with a main window
// so that action refreshes run; the count of refreshes is read through an
// action of the test's own.
class EventBridge : public ::testing::Test {
protected:
    static constexpr int ID_COUNTING = 0x7E01;

    EventBridge()
    {
        // A fixture is built anew for each test, but a static local is set up only once, so the
        // command is registered a single time however many tests run.
        static const bool bRegistered = [] {
            TVQtActionManager::Instance()->RegisterCommand<CObject>(
                kTargetApplication, ID_COUNTING, [](CObject*) {}, [](CObject*, CCmdUI*) { ++g_nActionUpdates; });
            return true;
        }();
        (void)bRegistered;
        // The main window of the running application is swapped for the fixture's and put back in
        // the destructor; otherwise later tests would be left with a pointer to a destroyed
        // window.
        m_pSavedMain = std::exchange(AfxGetModuleState()->m_pMainWnd, &mainWnd);
        wnd.Attach(&widget);
        widget.resize(100, 80);
        wnd.FilterQtEvents({QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseMove, QEvent::KeyPress, QEvent::Wheel, QEvent::InputMethod, QEvent::Close,
                            QEvent::Resize, TVQtCharEvent::kType});
        // Reset last, so that refreshes caused by the set-up are not counted in the test.
        g_nActionUpdates = 0;
    }
    ~EventBridge() override { AfxGetModuleState()->m_pMainWnd = m_pSavedMain; }

    // Sends the event; whether the filter kept it from the widget. The
    // refresh an event asks for is counted with it.
    bool Send(QEvent& event)
    {
        const int nReached = widget.m_nReached;
        // Must be set before sending, since the widget counts only the watched type. sendEvent
        // returns after the event is handled, so comparing the counts tells whether it got past
        // the filter.
        widget.m_watchedType = event.type();
        QCoreApplication::sendEvent(&widget, &event);
        TVQtActionManager::Instance()->FlushActionUpdates();
        return widget.m_nReached == nReached;
    }
    void Deliver()
    {
        // Character and set-cursor events are posted to the widget rather than sent, so they reach
        // the handlers only when this runs.
        QCoreApplication::sendPostedEvents(&widget);
        TVQtActionManager::Instance()->FlushActionUpdates();
    }

    CWnd* m_pSavedMain = nullptr;
    CWnd mainWnd;
    // Declared before wnd, so the window object is destroyed first, while the widget it is bound
    // to still exists.
    CountingWidget widget;
    CBridgeWnd wnd;
};

TEST_F(EventBridge, MouseButtonsGiveFlagsPointsAndTheConsumedState)
{
    const struct {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
        // The flags are a sum of bits: left 1, right 2, Shift 4, Control 8, middle 16. The first
        // case is 1 + 8 + 4 = 13; adding Meta and Alt brings 16384 more, giving 16397. They count
        // what is held, not what changed: the release of the right button with the middle one held
        // gives 16, and the double click gives 16 + 2 = 18.
        const char* log;
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
         "Activate(null,0,0);LDown(13,5,6);"},
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier, "Activate(null,0,0);LDown(16397,5,6);"},
        {QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, Qt::NoModifier, "Activate(null,0,0);"},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::MiddleButton, Qt::NoModifier, "RUp(16,5,6);"},
        {QEvent::MouseButtonDblClick, Qt::MiddleButton, Qt::MiddleButton | Qt::RightButton, Qt::NoModifier,
         "MDbl(18,5,6);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        wnd.m_log.clear();
        QMouseEvent event(c.type, QPointF(5, 6), widget.mapToGlobal(QPointF(5, 6)), c.button, c.held, c.modifiers);
        EXPECT_TRUE(Send(event)) << "the handler keeps the event";
        EXPECT_EQ(wnd.m_log, c.log);
        if (c.type != QEvent::MouseButtonDblClick) {
            EXPECT_TRUE(event.isAccepted());
        }
    }
    // One refresh for each of the five cases, including the back button, which reaches no button
    // handler and is only announced by the activation call.
    EXPECT_EQ(g_nActionUpdates, 5);

    // A handler that runs its base body hands the press back to Qt.
    wnd.m_bBase = true;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(1, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Being handed back means two things here: the widget itself sees the press, and the event
    // ends up not accepted.
    EXPECT_FALSE(Send(press));
    EXPECT_FALSE(press.isAccepted());
}

TEST_F(EventBridge, MovesAndResizesRefreshNothingAndSetCursorFollowsOnlyWhenAsked)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Flag 1 is the left button, taken from the held buttons, since a move has no button of its
    // own. Deliver follows to show that no set-cursor event was posted.
    Send(move);
    Deliver();
    EXPECT_EQ(wnd.m_log, "Move(1,3,4);");

    // Adds to the events already hooked and does not replace them: the move below is still logged,
    // now followed by SetCursor with the window itself and hit code 1.
    wnd.FilterQtEvents({TVQtSetCursorEvent::kType});
    wnd.m_log.clear();
    Send(move);
    Deliver();
    EXPECT_EQ(wnd.m_log, "Move(1,3,4);SetCursor(self,1,0);");

    wnd.m_log.clear();
    // The event is made by hand and the widget keeps its real size, so 60, 50 in the log comes
    // from the event's new size.
    QResizeEvent resize(QSize(60, 50), QSize(100, 80));
    Send(resize);
    EXPECT_EQ(wnd.m_log, "Size(0,60,50);");
    EXPECT_EQ(g_nActionUpdates, 0);
}

TEST_F(EventBridge, KeysGiveKeyDownThenCharactersByCodePoint)
{
    const struct {
        int nKey;
        QString text;
        // Letters give their capital's code, 65 for A, Shift gives 16 and an unknown key 0. The
        // last text is U+1D11E, two units in a QString, yet it arrives as the one character 119070
        // because the text is walked by code point.
        const char* log;
    } cases[] = {
        {Qt::Key_A, "ab", "KeyDown(65,1,0);Char(97);Char(98);"},   // composed text
        {Qt::Key_Shift, "", "KeyDown(16,1,0);"},
        {Qt::Key_unknown, QString::fromUcs4(U"\U0001D11E"), "KeyDown(0,1,0);Char(119070);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        wnd.m_log.clear();
        QKeyEvent event(QEvent::KeyPress, c.nKey, Qt::NoModifier, c.text);
        EXPECT_TRUE(Send(event));
        // Compares what is logged so far with the start of the expected log; the complete text is
        // checked once the posted characters have been delivered.
        EXPECT_EQ(wnd.m_log, std::string(c.log).substr(0, wnd.m_log.size())) << "characters come later";
        Deliver();
        EXPECT_EQ(wnd.m_log, c.log);
    }
    // Shift has no text but still brings a character event and its refresh, which makes three of
    // each.
    EXPECT_EQ(g_nActionUpdates, 3 + 3) << "each key press and each character event, also of no text";

    // Committed input-method text reaches OnChar too.
    wnd.m_log.clear();
    QInputMethodEvent input;
    // The two bytes are the UTF-8 form of U+00E9, which is 233.
    input.setCommitString(QString::fromUtf8("\xC3\xA9"));
    Send(input);
    Deliver();
    EXPECT_EQ(wnd.m_log, "Char(233);");
}

TEST_F(EventBridge, ADiagonalWheelTurnGivesTheHorizontalPartFirst)
{
    // The turn is 120 across and -240 down. The horizontal part comes first and has 32768 added to
    // the Shift bit, so 32768 + 4 = 32772; the vertical part has just 4. The point is the global
    // one, with 10.5 and -3.5 rounded to 11 and -4. Both calls together ask for one refresh.
    QWheelEvent wheel(QPointF(1, 1), QPointF(10.5, -3.5), QPoint(), QPoint(120, -240), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    Send(wheel);
    EXPECT_EQ(wnd.m_log, "Wheel(32772,120,11,-4);Wheel(4,-240,11,-4);");
    EXPECT_EQ(g_nActionUpdates, 1);
}

TEST_F(EventBridge, CloseIsAcceptedOnlyWhenHandedBack)
{
    QCloseEvent kept;
    // The handler only logs here, so the filter keeps the event and marks it as not accepted. For
    // Qt that means the widget stays open, and the window stays bound.
    EXPECT_TRUE(Send(kept));
    EXPECT_FALSE(kept.isAccepted());
    EXPECT_EQ(wnd.m_hWnd, &widget);

    wnd.m_bBase = true;   // the base destroys the window
    QCloseEvent handedBack;
    // The base body unbinds the window while the event is still being handled, so the filter has
    // to finish its work on a window that no longer has a widget.
    EXPECT_FALSE(Send(handedBack));
    EXPECT_TRUE(handedBack.isAccepted());
    EXPECT_EQ(wnd.m_hWnd, nullptr);

    // The filter is gone with the binding: events pass untouched.
    wnd.m_log.clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(Send(key));
    Deliver();
    EXPECT_EQ(wnd.m_log, "");
}

TEST(StepSpinFilter, WheelAndArrowKeysStepTheBox)
{
    QSpinBox box;
    box.setRange(0, 10);
    box.setValue(5);
    auto* pFilter = new TVQtStepSpinFilter(&box, &box);
    box.installEventFilter(pFilter);

    // An angle of 120 is one notch of a usual wheel and moves the box by one step, from 5 to 6.
    // The two Down keys after it bring 6 to 4.
    QWheelEvent up(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    EXPECT_TRUE(QCoreApplication::sendEvent(&box, &up));
    EXPECT_EQ(box.value(), 6);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(&box, &down));
    QKeyEvent downAgain(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &downAgain);
    EXPECT_EQ(box.value(), 4);
    // Keys other than the stepping arrows must leave the value alone.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &other);
    EXPECT_EQ(box.value(), 4);
}

TEST(InstallLambdaEventFilter, TheFillerFollowsTheWatchedSize)
{
    QWidget watched;
    auto* pFiller = new QWidget(&watched);
    InstallLambdaEventFilter(&watched, pFiller);
    watched.resize(70, 40);
    // The widget is never shown, and Qt holds back the resize event of a hidden widget until it
    // is, so the event is sent by hand to run the filter.
    QResizeEvent resize(QSize(70, 40), QSize());
    QCoreApplication::sendEvent(&watched, &resize);
    EXPECT_EQ(pFiller->geometry(), QRect(0, 0, 70, 40));
}

} // namespace
} // namespace tv
