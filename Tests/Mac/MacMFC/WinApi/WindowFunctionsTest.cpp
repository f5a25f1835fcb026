/*
 * Checks the window functions that treat a QWidget pointer as an HWND. Most answers depend on the
 * ControlID kept in the widget's "WPID" property: a widget without one is a window, one with it is
 * a control, and a view counts as both. The tests build small widget trees, call the functions and
 * compare the results with Qt's own state. Styles, dialog items, focus, geometry and window
 * objects attached through CWnd build on that classification. Tests that need an active window or
 * a missing screen skip or start a second process.
 */
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaType>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tv {
namespace {

// A value of another type that Qt can turn into a ControlID once a
// converter is registered.
struct LegacyId {
    int id;
};

// The parent owns the new widget and deletes it. The order of the calls matters, because sibling
// walks and dialog item searches follow the order in which children were added.
QWidget* AddControl(QWidget* pParent, int nID, uint32_t nKind)
{
    auto* pWidget = new QWidget(pParent);
    SetWindowControlId(pWidget, ControlID{nID, nKind});
    return pWidget;
}

bool ShowAndActivate(QWidget& window)
{
    window.show();
    window.activateWindow();
    QElapsedTimer timer;
    timer.start();
    // Activation arrives as an event from the window system, so events are handled until it shows
    // or 2 seconds have passed. Some platforms never activate a window, and the caller then skips
    // its test.
    while (QApplication::activeWindow() != &window && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == &window;
}

QByteArray BytesOf(LONG value)
{
    // The bytes are in the order of the machine's memory, the form in which a control's styles are
    // kept in its properties.
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// Runs a call with the not-implemented report enabled and returns what it
// printed.
template <typename Call>
std::string CapturedReport(Call call)
{
    const char* old = std::getenv("TV_NOT_IMPLEMENTED");
    const std::string saved = old ? old : "";
    unsetenv("TV_NOT_IMPLEMENTED");
    testing::internal::CaptureStderr();
    call();
    std::string out = testing::internal::GetCapturedStderr();
    // If the variable was not set before, it is already unset here and nothing has to be put back.
    if (old)
        setenv("TV_NOT_IMPLEMENTED", saved.c_str(), 1);
    return out;
}

// Besides null these are the values that Win32 uses as places in the window order, such as -1 for
// topmost. They are not addresses, so each function has to sort them out before it touches the
// widget.
const HWND kSpecialHandles[] = {
    nullptr,
    reinterpret_cast<HWND>(intptr_t{1}),
    reinterpret_cast<HWND>(intptr_t{-1}),
    reinterpret_cast<HWND>(intptr_t{-2}),
};

TEST(ControlIDType, KindTagsAndMetaTypeRegistration)
{
    // The first character becomes the highest byte: B, t, o, n are 0x42, 0x74, 0x6F, 0x6E.
    EXPECT_EQ(MakeKindTag("Bton"), 0x42746F6Eu);
    EXPECT_EQ(CONTROL_KIND_VIEW, 0x56696577u);
    EXPECT_EQ(MakeKindTag("\xFF\x01\x02\x03"), 0xFF010203u);   // no sign extension

    QWidget widget;
    SetWindowControlId(&widget, ControlID{-7, CONTROL_KIND_SLIDER});
    const QMetaType type = QMetaType::fromName("tv::ControlID");
    // Looking the type up by name works only if it has been registered under exactly this name by
    // now.
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<ControlID>());
    EXPECT_EQ(type.sizeOf(), 8);
    EXPECT_EQ(widget.property("WPID").metaType(), type);
    EXPECT_EQ(ReadControlID(&widget), (ControlID{-7, CONTROL_KIND_SLIDER}));
}

TEST(ControlIDType, OtherTypesCountOnlyWhenQtConvertsThem)
{
    QWidget plainInt;
    plainInt.setProperty("WPID", 12);   // a window's own id, not a control's
    EXPECT_FALSE(ReadControlID(&plainInt));
    EXPECT_FALSE(IsChildControl(&plainInt));
    EXPECT_TRUE(IsTopLevelWidget(&plainInt));

    // The registration holds for the whole process. LegacyId is used in this test alone, so the
    // converter does not affect the others.
    QMetaType::registerConverter<LegacyId, ControlID>(
        [](const LegacyId& legacy) { return ControlID{legacy.id, CONTROL_KIND_EDIT}; });
    QWidget converted;
    converted.setProperty("WPID", QVariant::fromValue(LegacyId{31}));
    EXPECT_EQ(ReadControlID(&converted), (ControlID{31, CONTROL_KIND_EDIT}));
    EXPECT_TRUE(IsChildControl(&converted));
    EXPECT_EQ(GetDlgCtrlID(&converted), 31);
}

TEST(WindowHandles, ClassificationOfWidgets)
{
    QWidget plain;
    QWidget edit;
    SetWindowControlId(&edit, ControlID{1, CONTROL_KIND_EDIT});
    QWidget view;
    SetWindowControlId(&view, ControlID{2, CONTROL_KIND_VIEW});

    struct Case {
        const char* name;
        HWND hWnd;
        bool control;
        bool topLevel;
    };
    // The class comes from the ControlID and not from the Qt parent: GetParent in the relation
    // tests below treats a child widget without an id as a window.
    const Case cases[] = {
        {"plain widget", &plain, false, true},
        {"edit control", &edit, true, false},
        {"view", &view, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsChildControl(c.hWnd), c.control);
        EXPECT_EQ(IsTopLevelWidget(c.hWnd), c.topLevel);
        EXPECT_TRUE(IsWindow(c.hWnd));
    }
}

TEST(WindowHandles, SpecialValuesAreNeverTouched)
{
    for (HWND hWnd : kSpecialHandles) {
        SCOPED_TRACE(reinterpret_cast<intptr_t>(hWnd));
        RECT rect{1, 2, 3, 4};
        EXPECT_TRUE(IsSpecialHandle(hWnd));
        EXPECT_FALSE(IsWindow(hWnd));
        EXPECT_FALSE(IsChildControl(hWnd));
        EXPECT_FALSE(IsTopLevelWidget(hWnd));
        EXPECT_FALSE(IsWindowEnabled(hWnd));
        EXPECT_FALSE(EnableWindow(hWnd, TRUE));
        EXPECT_FALSE(DestroyWindow(hWnd));
        EXPECT_FALSE(BringWindowToTop(hWnd));
        EXPECT_FALSE(GetWindowRect(hWnd, &rect));
        EXPECT_FALSE(MoveWindow(hWnd, 0, 0, 10, 10, TRUE));
        // The failed GetWindowRect left the caller's rectangle alone.
        EXPECT_EQ(rect.left, 1);
        EXPECT_EQ(GetParent(hWnd), nullptr);
        EXPECT_EQ(GetTopWindow(hWnd), nullptr);
        EXPECT_EQ(GetWindow(hWnd, GW_CHILD), nullptr);
        EXPECT_EQ(GetLastActivePopup(hWnd), nullptr);
        EXPECT_EQ(SetFocus(hWnd), nullptr);
        EXPECT_EQ(GetWindowLongA(hWnd, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongA(hWnd, GWL_ID, 5), 0);
        EXPECT_EQ(GetDlgCtrlID(hWnd), 0);
        EXPECT_EQ(GetScrollPos(hWnd, 2), 0);
        EXPECT_EQ(SetScrollPos(hWnd, 2, 3, TRUE), 0);
        EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
        EXPECT_EQ(FindChildControl(hWnd, ControlID{1, CONTROL_KIND_EDIT}), nullptr);
        // A special handle is refused silently, whereas a miss in a real dialog prints a report.
        EXPECT_EQ(CapturedReport([&] { EXPECT_EQ(GetDlgItem(hWnd, 1), nullptr); }), "");
    }
}

// The children of parent in order: an object, a widget, an object, a widget,
// a control.
class WindowRelations : public testing::Test {
protected:
    // This has to be the first member, since the initialisers below run in declaration order and
    // take its address. It also owns the objects, so the plain pointers need no cleanup.
    QWidget parent;
    QObject* pTimerLike = new QObject(&parent);
    QWidget* pFirst = new QWidget(&parent);
    QObject* pBetween = new QObject(&parent);
    QWidget* pSecond = new QWidget(&parent);
    QWidget* pControl = AddControl(&parent, 100, CONTROL_KIND_BUTTON);
    QWidget* pGrandChild = new QWidget(pFirst);
};

TEST_F(WindowRelations, GetWindowWalksSiblingWidgets)
{
    struct Case {
        const char* name;
        HWND hWnd;
        UINT cmd;
        HWND expected;
    };
    // The search runs through the parent's list of children and passes over objects that are not
    // widgets. A control can be the result of such a step but not its start, so going back from
    // pControl gives null although pSecond comes before it.
    const Case cases[] = {
        {"next skips objects", pFirst, GW_HWNDNEXT, pSecond},
        {"next of a window may be a control", pSecond, GW_HWNDNEXT, pControl},
        {"prev skips objects", pSecond, GW_HWNDPREV, pFirst},
        {"no widget before the first", pFirst, GW_HWNDPREV, nullptr},
        {"child", &parent, GW_CHILD, pFirst},
        {"no parent widget", &parent, GW_HWNDNEXT, nullptr},
        {"a control has no relations", pControl, GW_HWNDPREV, nullptr},
        {"unknown relation", pFirst, 4, nullptr},
        {"no child widget", pSecond, GW_CHILD, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWindow(c.hWnd, c.cmd), c.expected) << c.name;
}

TEST_F(WindowRelations, ChildTopWindowAndParent)
{
    EXPECT_EQ(GetTopWindow(&parent), pFirst);
    EXPECT_EQ(GetTopWindow(pFirst), pGrandChild);
    EXPECT_EQ(GetTopWindow(pSecond), nullptr);

    EXPECT_TRUE(IsChild(&parent, pFirst));
    EXPECT_TRUE(IsChild(&parent, pControl));
    EXPECT_FALSE(IsChild(pFirst, &parent));
    // Only direct children count; pGrandChild belongs to pFirst.
    EXPECT_FALSE(IsChild(&parent, pGrandChild));
    EXPECT_FALSE(IsChild(&parent, nullptr));

    EXPECT_EQ(GetParent(pControl), &parent);
    EXPECT_EQ(GetParent(pFirst), nullptr);   // a window: the main frame, and there is none
    EXPECT_EQ(GetParent(pGrandChild), nullptr);

    // Once there is a main frame, every window answers its widget.
    QWidget mainWidget;
    CWnd mainWnd;
    mainWnd.m_hWnd = &mainWidget;
    // The module state is shared by the whole process and points to a local here, so it has to be
    // cleared before the test ends.
    AfxGetModuleState()->m_pMainWnd = &mainWnd;
    EXPECT_EQ(GetParent(pFirst), &mainWidget);
    EXPECT_EQ(GetParent(pGrandChild), &mainWidget);
    EXPECT_EQ(GetParent(pControl), &parent) << "a control keeps its parent widget";
    EXPECT_EQ(GetParent(nullptr), nullptr);
    AfxGetModuleState()->m_pMainWnd = nullptr;
    mainWnd.m_hWnd = nullptr;
}

TEST(WindowLong, StyleOfTopLevelWindowsFollowsQt)
{
    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    // The dialog is shown first because the expected style includes WS_VISIBLE.
    dialog.show();
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(&dialog, GWL_STYLE)),
              WS_BORDER | WS_THICKFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE);
    dialog.hide();

    // This window has no frame and is never shown, so its style starts at 0 and each state below
    // appears as a single bit. setWindowState replaces the previous state, which is why the
    // minimised bit is gone once the window is maximised.
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    EXPECT_EQ(GetWindowLongA(&frameless, GWL_STYLE), 0);
    frameless.setEnabled(false);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(&frameless, GWL_STYLE)), WS_DISABLED);
    frameless.setEnabled(true);
    frameless.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(&frameless, GWL_STYLE)), WS_MINIMIZE);
    frameless.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(&frameless, GWL_STYLE)), WS_MAXIMIZE);

    // Writing a window's style changes neither Qt nor the properties.
    const LONG before = GetWindowLongA(&frameless, GWL_STYLE);
    // The call answers the current style, as for a successful change, but drops the new value.
    EXPECT_EQ(SetWindowLongA(&frameless, GWL_STYLE, 0x1234), before);
    EXPECT_EQ(SetWindowLongA(&frameless, GWL_EXSTYLE, 0x1234), 0);
    EXPECT_EQ(GetWindowLongA(&frameless, GWL_STYLE), before);
    EXPECT_FALSE(frameless.property("CPWS").isValid());
    EXPECT_FALSE(frameless.property("CPES").isValid());
}

TEST(WindowLong, ControlStylesAreStoredInMemoryOrder)
{
    QWidget control;
    SetWindowControlId(&control, ControlID{9, CONTROL_KIND_LIST_BOX});
    // Nothing is stored yet; a control without a "CPWS" property answers WS_CHILD.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(&control, GWL_STYLE)), WS_CHILD);

    // Each write answers the value that held before it: first the default WS_CHILD, then
    // 0x50000040 when 0x200 is written. The new value replaces the old one as a whole, so WS_CHILD
    // is not added back.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(&control, GWL_STYLE, 0x50000040)), WS_CHILD);
    EXPECT_EQ(control.property("CPWS").toByteArray(), BytesOf(0x50000040));
    EXPECT_EQ(GetWindowLongA(&control, GWL_STYLE), 0x50000040);
    EXPECT_EQ(SetWindowLongA(&control, GWL_STYLE, 0x200), 0x50000040);

    // The extended style is kept and read back.
    EXPECT_EQ(SetWindowLongA(&control, GWL_EXSTYLE, 0x300), 0);
    EXPECT_EQ(control.property("CPES").toByteArray(), BytesOf(0x300));
    EXPECT_EQ(GetWindowLongA(&control, GWL_EXSTYLE), 0x300);

    // Other indices neither answer nor store.
    for (int index : {-21, -8, 0, 4}) {
        EXPECT_EQ(SetWindowLongA(&control, index, 77), 0) << index;
        EXPECT_EQ(GetWindowLongA(&control, index), 0) << index;
    }
    // The writes to other indices did not disturb the stored style.
    EXPECT_EQ(GetWindowLongA(&control, GWL_STYLE), 0x200);
}

TEST(WindowLong, ControlIdChangesKeepTheKind)
{
    QWidget dialog;
    auto* pButton = new QPushButton(&dialog);
    SetWindowControlId(pButton, ControlID{1000, CONTROL_KIND_BUTTON});
    EXPECT_EQ(GetWindowLongA(pButton, GWL_ID), 1000);

    // Only the number in the ControlID changes. The kind must stay, because GetDlgItem searches by
    // number and kind together and would miss the button under another tag.
    EXPECT_EQ(SetWindowLongA(pButton, GWL_ID, 1001), 1000);
    EXPECT_EQ(ReadControlID(pButton), (ControlID{1001, CONTROL_KIND_BUTTON}));
    EXPECT_EQ(GetDlgItem(&dialog, 1001), pButton);
    // The old number now finds nothing, and such a miss leaves a report.
    EXPECT_FALSE(CapturedReport([&] { EXPECT_EQ(GetDlgItem(&dialog, 1000), nullptr); }).empty());

    // Without a "WPID" there is no id to change.
    QWidget plain;
    EXPECT_EQ(SetWindowLongA(&plain, GWL_ID, 5), 0);
    EXPECT_FALSE(plain.property("WPID").isValid());
    EXPECT_EQ(GetWindowLongA(&plain, GWL_ID), 0);
}

TEST(DialogItems, KindsAreTriedInTheirFixedOrder)
{
    QWidget dialog;
    AddControl(&dialog, 5, CONTROL_KIND_STATIC);
    QWidget* pGroup = AddControl(&dialog, 6, CONTROL_KIND_GROUP_BOX);
    QWidget* pEdit = AddControl(pGroup, 5, CONTROL_KIND_EDIT);   // deeper and later, yet first by kind
    AddControl(&dialog, 7, CONTROL_KIND_WIDGET);
    QWidget* pButton = AddControl(&dialog, 7, CONTROL_KIND_BUTTON);
    QWidget* pFirstOfTwo = AddControl(&dialog, 8, CONTROL_KIND_SLIDER);
    AddControl(&dialog, 8, CONTROL_KIND_SLIDER);
    AddControl(&dialog, 9, CONTROL_KIND_VIEW);

    // The kind decides before the position: for id 5 the edit control inside the group box wins
    // over the static text directly in the dialog, and for id 7 the button wins over the widget
    // added before it. With equal kinds, as for id 8, the first child is taken.
    EXPECT_EQ(GetDlgItem(&dialog, 5), pEdit);
    EXPECT_EQ(GetDlgItem(&dialog, 6), pGroup);
    EXPECT_EQ(GetDlgItem(&dialog, 7), pButton);
    EXPECT_EQ(GetDlgItem(&dialog, 8), pFirstOfTwo);

    // The static text was added first, so it is also the top window. Asking for an exact kind
    // finds it even though GetDlgItem prefers the edit control.
    EXPECT_EQ(FindChildControl(&dialog, ControlID{5, CONTROL_KIND_STATIC}), GetTopWindow(&dialog));
    EXPECT_EQ(FindChildControl(&dialog, ControlID{5, CONTROL_KIND_BUTTON}), nullptr);
}

TEST(DialogItems, MissesAndControlsAsDialogsAreReported)
{
    QWidget dialog;
    QWidget* pGroup = AddControl(&dialog, 6, CONTROL_KIND_GROUP_BOX);
    AddControl(pGroup, 5, CONTROL_KIND_EDIT);
    AddControl(&dialog, 9, CONTROL_KIND_VIEW);

    struct Case {
        const char* name;
        HWND hDlg;
        int id;
    };
    // The last row has a matching edit control inside the group box; it fails because the group
    // box, being a control, is not accepted as a dialog. All three misses give null and print a
    // report with a label.
    const Case cases[] = {
        {"unknown id", &dialog, 4},
        {"a view is no dialog item", &dialog, 9},
        {"a control is no dialog", pGroup, 5},
    };
    for (const Case& c : cases) {
        const std::string report = CapturedReport([&] { EXPECT_EQ(GetDlgItem(c.hDlg, c.id), nullptr) << c.name; });
        EXPECT_EQ(report.rfind("NOT_IMPLEMENTED_WARN: HiView API at ", 0), 0u) << c.name << ": " << report;
    }

    // A view is a window, so its controls are found.
    QWidget view;
    SetWindowControlId(&view, ControlID{1, CONTROL_KIND_VIEW});
    QWidget* pSpin = AddControl(&view, 3, CONTROL_KIND_SPIN);
    EXPECT_EQ(GetDlgItem(&view, 3), pSpin);
}

TEST(WindowState, EnableWindowAnswersTheFormerState)
{
    QWidget widget;
    struct Step {
        BOOL enable;
        BOOL wasDisabled;
    };
    const Step steps[] = {{FALSE, FALSE}, {FALSE, TRUE}, {TRUE, TRUE}, {TRUE, FALSE}};
    for (const Step& s : steps) {
        // The answer is TRUE if the window was disabled before the call, so enabling a disabled
        // window gives TRUE and enabling it again gives FALSE.
        EXPECT_EQ(EnableWindow(&widget, s.enable), s.wasDisabled);
        EXPECT_EQ(IsWindowEnabled(&widget), s.enable);
    }
}

TEST(WindowState, DestroyWindowDeletesLater)
{
    QPointer<QWidget> widget = new QWidget;
    EXPECT_TRUE(DestroyWindow(widget));
    // The widget is still alive directly after the call, so code that runs on behalf of the window
    // can finish.
    EXPECT_FALSE(widget.isNull());
    // No event loop runs here, so the pending deletion has to be delivered by hand; the QPointer
    // then becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST(WindowState, FocusAndActivation)
{
    QWidget window;
    auto* pFirst = new QLineEdit(&window);
    auto* pSecond = new QLineEdit(&window);
    SetWindowControlId(pFirst, ControlID{1, CONTROL_KIND_EDIT});
    SetWindowControlId(pSecond, ControlID{2, CONTROL_KIND_EDIT});
    QWidget other;
    // Focus and activation cannot be checked unless the window really becomes active.
    if (!ShowAndActivate(window))
        GTEST_SKIP() << "the platform does not activate windows";

    EXPECT_EQ(GetActiveWindow(), &window);
    EXPECT_EQ(GetLastActivePopup(&window), &window);
    // A window that is not the active one gives null, and so does a control, even inside the
    // active window.
    EXPECT_EQ(GetLastActivePopup(&other), nullptr);
    EXPECT_EQ(GetLastActivePopup(pFirst), nullptr);

    SetFocus(pFirst);
    EXPECT_EQ(GetFocus(), pFirst);
    // For a control the answer is the widget that had the focus before, as in Win32.
    EXPECT_EQ(SetFocus(pSecond), pFirst);
    EXPECT_EQ(GetFocus(), pSecond);
    EXPECT_EQ(SetFocus(&window), &window);   // a window answers the active window
}

TEST(WindowState, BringWindowToTopPicksWindowOrSubWindow)
{
    QMdiArea area;
    auto* pContent = new QWidget;
    // The area takes over the subwindow and the subwindow its content, so neither is deleted here.
    QMdiSubWindow* pSubWindow = area.addSubWindow(pContent);
    QWidget* pControl = AddControl(pContent, 4, CONTROL_KIND_EDIT);
    QWidget loose;
    QWidget* pLooseControl = AddControl(&loose, 5, CONTROL_KIND_EDIT);

    EXPECT_EQ(GetMdiSubWindow(pControl), pSubWindow);
    // A subwindow does not count as lying inside itself; the search begins above the widget it is
    // given.
    EXPECT_EQ(GetMdiSubWindow(pSubWindow), nullptr);
    EXPECT_EQ(GetMdiSubWindow(pLooseControl), nullptr);
    EXPECT_EQ(GetMdiSubWindow(nullptr), nullptr);

    // A window is raised itself, while a control stands for the MDI subwindow around it. The last
    // call fails because that control has no subwindow to raise.
    EXPECT_TRUE(BringWindowToTop(&loose));
    EXPECT_TRUE(BringWindowToTop(pControl));
    EXPECT_FALSE(BringWindowToTop(pLooseControl));
}

TEST(WindowState, ShowHelpers)
{
    QWidget window;
    ShowWidget(&window);
    EXPECT_TRUE(window.isVisible());
    HideWidget(&window);
    EXPECT_FALSE(window.isVisible());
    ShowWidgetMinimized(&window);
    EXPECT_TRUE(window.isMinimized());
    // Both helpers must accept null without effect.
    ShowWidget(nullptr);
    HideWidget(nullptr);
}

TEST(WindowGeometry, GetWindowRectAndMoveWindowRoundTrip)
{
    QWidget window;
    auto* pChild = new QWidget(&window);
    SetWindowControlId(pChild, ControlID{1, CONTROL_KIND_WIDGET});
    window.show();

    // Position and size describe the outer frame, so the rectangle read back ends at 40 + 300 =
    // 340 and 50 + 200 = 250.
    ASSERT_TRUE(MoveWindow(&window, 40, 50, 300, 200, TRUE));
    // The window system may apply the move with a delay, so pending events are handled before the
    // position is read.
    QApplication::processEvents();
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(&window, &rect));
    EXPECT_EQ(CRect(rect), CRect(40, 50, 340, 250));
    // The frame takes the asked size, the client area less the decoration.
    EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200));

    // Moving a window to its own rectangle must change nothing. If one function used the frame and
    // the other the client area, the window would shift or change size with every round.
    ASSERT_TRUE(MoveWindow(&window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE));
    QApplication::processEvents();
    RECT again{};
    GetWindowRect(&window, &again);
    EXPECT_EQ(CRect(again), CRect(rect));

    // A child reports its place on the screen.
    ASSERT_TRUE(MoveWindow(pChild, 10, 20, 30, 40, TRUE));
    // A child is placed relative to its parent, but GetWindowRect below answers in screen
    // coordinates, so the two differ by the parent's position.
    EXPECT_EQ(pChild->geometry(), QRect(10, 20, 30, 40));
    ASSERT_TRUE(GetWindowRect(pChild, &rect));
    const QPoint origin = window.mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(CRect(rect), CRect(origin.x(), origin.y(), origin.x() + 30, origin.y() + 40));
    EXPECT_FALSE(GetWindowRect(pChild, nullptr));
}

TEST(WindowGeometry, SetWindowPosGoesThroughWindowObjects)
{
    QWidget parent;
    auto* pWidget = new QWidget(&parent);
    pWidget->setGeometry(1, 2, 3, 4);
    auto* pAfter = new QWidget(&parent);
    CWnd wnd;
    CWnd afterWnd;

    // No window object yet: nothing moves.
    EXPECT_EQ(SetWindowPos(pWidget, nullptr, 10, 20, 100, 50, 0), 0);
    EXPECT_EQ(pWidget->geometry(), QRect(1, 2, 3, 4));

    wnd.m_hWnd = pWidget;
    // m_hWnd has to be set first: attaching a CWnd without a widget fails, as the end of this test
    // shows. From here on FromHandle finds the object.
    ASSERT_TRUE(wnd.AttachWidget());
    EXPECT_EQ(CWnd::FromHandle(pWidget), &wnd);

    struct Case {
        HWND hWndInsertAfter;
        UINT flags;
        BOOL result;
        QRect geometry;
    };
    // SWP_NOMOVE keeps the old 1, 2 and SWP_NOSIZE the old 3 by 4, whatever numbers are passed.
    // The special value -1 needs no window object as insert-after handle, but a real widget does,
    // and without one the whole call is refused before anything moves.
    const Case cases[] = {
        {nullptr, 0, TRUE, QRect(10, 20, 100, 50)},
        {nullptr, SWP_NOMOVE, TRUE, QRect(1, 2, 100, 50)},
        {nullptr, SWP_NOSIZE, TRUE, QRect(10, 20, 3, 4)},
        {nullptr, SWP_NOSIZE | SWP_NOMOVE, TRUE, QRect(1, 2, 3, 4)},
        {reinterpret_cast<HWND>(intptr_t{-1}), 0, TRUE, QRect(10, 20, 100, 50)},
        {pAfter, 0, FALSE, QRect(1, 2, 3, 4)},   // the insert-after widget has no window object
    };
    for (const Case& c : cases) {
        // Each row starts from the same geometry, since the flags keep parts of the former one.
        pWidget->setGeometry(1, 2, 3, 4);
        EXPECT_EQ(SetWindowPos(pWidget, c.hWndInsertAfter, 10, 20, 100, 50, c.flags), c.result) << c.flags;
        EXPECT_EQ(pWidget->geometry(), c.geometry) << c.flags;
    }

    afterWnd.m_hWnd = pAfter;
    afterWnd.AttachWidget();
    // The same insert-after widget is accepted once it has a window object.
    EXPECT_TRUE(SetWindowPos(pWidget, pAfter, 7, 8, 9, 10, 0));
    EXPECT_EQ(pWidget->geometry(), QRect(7, 8, 9, 10));

    wnd.DetachWidget();
    EXPECT_EQ(CWnd::FromHandle(pWidget), nullptr);
    EXPECT_FALSE(CWnd().AttachWidget());
    EXPECT_FALSE(CWnd().SetWindowPos(nullptr, 0, 0, 1, 1, 0));
}

TEST(ScrollBars, SliderWidgetsCarryThePosition)
{
    QScrollBar scrollBar;
    QSlider slider;
    QWidget plain;
    struct Case {
        const char* name;
        QWidget* pWidget;
        int setResult;
        int position;
    };
    const Case cases[] = {
        {"scroll bar", &scrollBar, 1, 7},
        {"slider", &slider, 1, 7},
        {"not a slider", &plain, 0, 0},
    };
    // Qt clamps a slider's value to its range, so the range has to include the 7 that is set
    // below.
    scrollBar.setRange(0, 10);
    slider.setRange(0, 10);
    for (const Case& c : cases) {
        // The answer is 1 for success and not the former position, which was 0. The position is
        // written with one bar number and read with another, as the widget is itself the bar.
        EXPECT_EQ(SetScrollPos(c.pWidget, 2, 7, TRUE), c.setResult) << c.name;
        EXPECT_EQ(GetScrollPos(c.pWidget, 0), c.position) << c.name;
    }

    int minimum = 5;
    int maximum = 9;
    EXPECT_TRUE(GetScrollRange(&scrollBar, 2, &minimum, &maximum));
    // The call reports success but answers 0 and 0 even though the bar's range is 0 to 10, so
    // callers cannot learn the range from it.
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
    EXPECT_TRUE(GetScrollRange(&scrollBar, 2, nullptr, nullptr));
    EXPECT_EQ(ShowScrollBar(&scrollBar, 2, TRUE), FALSE);
    EXPECT_EQ(ShowScrollBar(&scrollBar, 2, FALSE), TRUE);
}

// These calls answer a fixed neutral value even for null arguments and leave the caller's data
// unchanged: the rectangle is not converted from dialog units, the colour comes back as given and
// the class name is not written.
TEST(NeutralAnswers, MessagesAndDialogUnits)
{
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(MapDialogRect(nullptr, &rect), 1);
    EXPECT_EQ(CRect(rect), CRect(1, 2, 3, 4));
    EXPECT_EQ(GetNearestColor(nullptr, 0x00123456), 0x00123456u);

    char name[8] = "unset";
    EXPECT_EQ(GetClassNameA(nullptr, name, sizeof name), 0);
    EXPECT_STREQ(name, "unset");
    EXPECT_EQ(DefFrameProcA(nullptr, nullptr, WM_COMMAND, 1, 2), 0);
    EXPECT_EQ(IsDialogMessageA(nullptr, nullptr), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TranslateMDISysAccel(nullptr, nullptr), 0);
    EXPECT_EQ(ScrollWindowEx(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(PostThreadMessageA(1, WM_COMMAND, 1, 2), 0);
}

// The test runs in two roles. The normal run compares the work area with Qt's first screen and
// then starts this program again with TV_NO_SCREEN_RUN set; that second run takes the first
// branch.
TEST(Screens, TheWorkAreaIsTheFirstScreensAvailableGeometryAndEmptyWithoutAScreen)
{
    if (qEnvironmentVariableIsSet("TV_NO_SCREEN_RUN")) {
        // The run below, on a platform that reports no screen.
        ASSERT_TRUE(QGuiApplication::screens().isEmpty());
        // A default QRect has width and height 0, which is what a CRect of four zeros has to turn
        // into.
        EXPECT_EQ(QRect(GetWorkArea()), QRect());
        const CRect area = GetWorkArea();
        EXPECT_TRUE(area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0);
        // Without this return the second run would start a third one, and so on.
        return;
    }
    const CRect area = GetWorkArea();
    EXPECT_FALSE(area.IsRectEmpty());
    EXPECT_EQ(QRect(area), QGuiApplication::screens().first()->availableGeometry());

    // The same test in a run of this program without a screen.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath("noscreen.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The offscreen platform builds its screens from this list, so an empty list leaves the
    // application without a screen.
    config.write(R"({"screens": []})");
    config.close();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TV_NO_SCREEN_RUN", "1");
    run.setProcessEnvironment(environment);
    // The filter limits the second run to this test and has to repeat its full name, so renaming
    // the test means changing the text as well.
    run.start(QCoreApplication::applicationFilePath(),
              {"-platform", "offscreen:configfile=" + config.fileName(),
               "--gtest_filter=Screens.TheWorkAreaIsTheFirstScreensAvailableGeometryAndEmptyWithoutAScreen"});
    // The limit keeps a hanging second run from blocking the tests for more than a minute.
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray output = run.readAllStandardOutput();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    // An exit code of 0 is not enough, because a filter that matches no test also ends with 0; the
    // output has to show that one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace
} // namespace tv
