#include "Mac/MacMFC/Wnd.h"

#include "Mac/MacMFC/GDI/DC.h"

#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tv {
namespace {

// Counts the handlers that hand the Qt event back (default processing).
class CDefaultCountingWnd : public CWnd {
public:
    int m_nDefaults = 0;

    void SetQtEventHandled(BOOL bHandled) override
    {
        if (!bHandled)
            ++m_nDefaults;
        CWnd::SetQtEventHandled(bHandled);
    }
};

// A parent that takes the cursor choice or declines it.
class CCursorParentWnd : public CWnd {
public:
    BOOL m_bTakesCursor = FALSE;
    BOOL OnSetCursor(CWnd*, UINT, UINT) override { return m_bTakesCursor; }
};

// A child window whose parent the test names.
class CCursorChildWnd : public CWnd {
public:
    void JoinParent(CWnd* pParent) { m_pParent = pParent; }
};

// The shape of the widget's own cursor; none when it inherits its parent's.
std::optional<Qt::CursorShape> OwnCursor(const QWidget* pWidget)
{
    if (!pWidget->testAttribute(Qt::WA_SetCursor))
        return std::nullopt;
    return pWidget->cursor().shape();
}

// A parent window of the class over a child window, each with its widget.
template <class Parent>
struct CursorFamily {
    CursorFamily()
    {
        parent.Attach(&parentWidget);
        child.Attach(pChildWidget);
        child.JoinParent(&parent);
    }

    QWidget parentWidget;
    QWidget* pChildWidget = new QWidget(&parentWidget);
    Parent parent;
    CCursorChildWnd child;
};

TEST(WndSetCursor, TheParentChoosesFirstThenTheBottomBorderGetsTheResizeCursor)
{
    CursorFamily<CCursorParentWnd> family;
    QWidget* pChildWidget = family.pChildWidget;

    const struct {
        BOOL bParentTakes;
        UINT nHitTest;
        BOOL bResult;
        std::optional<Qt::CursorShape> shape;
    } cases[] = {
        {TRUE, HTBOTTOM, TRUE, std::nullopt},
        {FALSE, HTBOTTOM, TRUE, Qt::SizeVerCursor},
        {FALSE, HTCLIENT, FALSE, std::nullopt},
        {FALSE, HTBOTTOM + 1, FALSE, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bParentTakes) + " " + std::to_string(c.nHitTest));
        pChildWidget->unsetCursor();
        family.parent.m_bTakesCursor = c.bParentTakes;
        EXPECT_EQ(family.child.OnSetCursor(&family.child, c.nHitTest, 0), c.bResult);
        EXPECT_EQ(OwnCursor(pChildWidget), c.shape);
        EXPECT_EQ(OwnCursor(&family.parentWidget), std::nullopt);
    }

    // Parents with the base body pass the question up: the outermost window
    // sets the cursor, and its children show it.
    CursorFamily<CWnd> plain;
    EXPECT_TRUE(plain.child.OnSetCursor(&plain.child, HTBOTTOM, 0));
    EXPECT_EQ(OwnCursor(&plain.parentWidget), Qt::SizeVerCursor);
    EXPECT_EQ(OwnCursor(plain.pChildWidget), std::nullopt);

    CWnd unbound;
    EXPECT_TRUE(unbound.OnSetCursor(&unbound, HTBOTTOM, 0)) << "nothing to set the cursor on";
}

TEST(WndMeasureItem, AControlWithAWindowObjectIsLeftToItAndTheRestGetsDefaultProcessing)
{
    QWidget form;
    QWidget* pPanel = new QWidget(&form);
    QWidget* pList = new QWidget(pPanel);
    QWidget* pBare = new QWidget(&form);
    RegisterDialogItem(pList, 7);
    RegisterDialogItem(pBare, 8);
    CDefaultCountingWnd owner;
    owner.Attach(&form);
    CWnd list;
    list.Attach(pList);

    const struct {
        UINT nCtlType;
        UINT nCtlID;
        int nDefaults;
    } cases[] = {
        {ODT_LISTBOX, 7, 0},   // a window object below a plain panel
        {ODT_LISTBOX, 8, 1},   // a widget without one
        {ODT_LISTBOX, 9, 1},   // no such control
        {ODT_MENU, 7, 1},      // menu items are never a control's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nCtlType) + " " + std::to_string(c.nCtlID));
        MEASUREITEMSTRUCT item{c.nCtlType, c.nCtlID, 0, 0, 0, 0};
        owner.m_nDefaults = 0;
        EXPECT_EQ(owner.WindowProc(WM_MEASUREITEM, c.nCtlID, reinterpret_cast<LPARAM>(&item)), 1);
        EXPECT_EQ(owner.m_nDefaults, c.nDefaults);
        EXPECT_EQ(item.itemHeight, 0u) << "nothing is measured";
    }
}

TEST(WndColours, ControlColourAndEraseHandTheEventBackAndAnswerNothing)
{
    CDefaultCountingWnd wnd;
    AFX_CTLCOLOR record{nullptr, nullptr, 1};
    EXPECT_EQ(wnd.WindowProc(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&record)), 0);
    EXPECT_EQ(wnd.m_nDefaults, 1);
    CDC dc;
    EXPECT_FALSE(wnd.OnEraseBkgnd(&dc));
    EXPECT_EQ(wnd.m_nDefaults, 2);
}

} // namespace
} // namespace tv
