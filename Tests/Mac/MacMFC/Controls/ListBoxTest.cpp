/*
 * Tests the list box control over a QListWidget: insertion, selection, item data, hooks, row
 * geometry and owner drawing. Most tests use ListForm, which registers the Qt list, binds the
 * control to it and fills it. Calls go in through the control, and results are checked both from
 * its return values and from the Qt widget. Rows count from 0, and LB_ERR reports a bad row or an
 * unbound control. Drawing runs the other way: the list's delegate calls the parent window, which
 * records each request and marks the row.
 */
#include "Mac/MacMFC/Controls/ListBox.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

constexpr int IDC_LIST = 20;

// Keeps the owner-draw records its list boxes hand up.
class CRecordingParent : public CWnd {
public:
    // Copies the record, because the pointer is only good for this call, and then paints a 4 by 4
    // square in the row's top left corner. The colour has red in its low byte, so 0x0000FF is red,
    // which the drawing test looks for in the rendered image.
    void OnDrawItem(int nIDCtl, void* lpDrawItemStruct) override
    {
        controlIds.push_back(nIDCtl);
        records.push_back(*static_cast<DRAWITEMSTRUCT*>(lpDrawItemStruct));
        CDC* pDC = CDC::FromHandle(records.back().hDC);
        ASSERT_NE(pDC, nullptr) << "the record carries a live device context";
        const RECT& rc = records.back().rcItem;
        pDC->FillSolidRect(rc.left, rc.top, 4, 4, 0x0000FF);
    }
    std::vector<int> controlIds;
    std::vector<DRAWITEMSTRUCT> records;
};

// A form with one list box bound to a control.
struct ListForm {
    // The style is written before the items are added, so that LBS_SORT already governs them.
    // Writing it replaces the whole value, which is why LBS_HASSTRINGS is included. EXPECT is used
    // for the binding because the ASSERT macros return from the function, which a constructor does
    // not allow.
    explicit ListForm(std::initializer_list<const char*> items = {}, DWORD dwStyle = 0)
    {
        parent.m_hWnd = &form;
        parent.AttachWidget();
        RegisterDialogItem(pList, IDC_LIST);
        if (dwStyle != 0)
            SetWindowLongA(pList, GWL_STYLE, static_cast<LONG>(LBS_HASSTRINGS | dwStyle));
        EXPECT_TRUE(list.SubclassDlgItem(IDC_LIST, &parent));
        for (const char* pszItem : items)
            list.AddString(pszItem);
    }
    // Runs before the members are destroyed, so the form is still alive when the parent lets go of
    // it.
    ~ListForm() { parent.DetachWidget(); }

    // Reads the Qt widget directly, so a check does not depend on the control's own getters. Three
    // rows give "a;b;c;".
    std::string Items() const
    {
        std::string items;
        for (int i = 0; i < pList->count(); ++i)
            items += pList->item(i)->text().toStdString() + ";";
        return items;
    }

    // The order matters: the form must exist before pList is created as its child, and it is
    // destroyed after the control and the parent that refer to it.
    QWidget form;
    QListWidget* pList = new QListWidget(&form);
    CRecordingParent parent;
    CListBox list;
};

TEST(ListBox, SortedInsertionFollowsUnsignedByteOrder)
{
    struct Case {
        std::initializer_list<const char*> before;
        const char* pszNew;
        int nRow;
    };
    // Comparison is by unsigned byte: "B" is 0x42 and comes before "a" at 0x61, and 0xC3 comes
    // after "z" at 0x7A. With signed chars 0xC3 would be negative and land in row 0.
    const Case cases[] = {
        {{"b", "d"}, "c", 1},
        {{"b", "d"}, "a", 0},
        {{"b", "d"}, "b", 1},   // after the equal item
        {{"a", "b", "d"}, "B", 0},   // capitals sort before small letters
        {{"a", "z"}, "\xC3\xA4", 2},   // a byte above 0x7F sorts last
        {{}, "a", 0},
    };
    for (const Case& c : cases) {
        ListForm f(c.before, LBS_SORT);
        // Tags the first row so that the test can tell that it kept both its place and its data.
        // The empty case has no row to tag.
        if (f.pList->count() > 0)
            f.list.SetItemData(0, 0xF1);
        EXPECT_EQ(f.list.AddString(c.pszNew), c.nRow) << c.pszNew;
        EXPECT_EQ(f.pList->item(c.nRow)->text(), QString::fromUtf8(c.pszNew));
        if (c.nRow != 0) {
            EXPECT_EQ(f.list.GetItemDataPtr(0), reinterpret_cast<void*>(0xF1)) << "the first item stays first";
        }
    }

    ListForm unsorted({"b", "d"});
    // Without the sort style a new string goes to the end, here row 2.
    EXPECT_EQ(unsorted.list.AddString("a"), 2);
}

TEST(ListBox, ProgrammaticChangesAreSilentAndUserChangesAreNot)
{
    ListForm f({"a", "b", "c"});
    f.pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.form.resize(200, 200);
    f.pList->setGeometry(0, 0, 200, 200);
    f.form.show();
    // Both spies are connected before the first call, so a single signal from any of the calls
    // below would be counted.
    QSignalSpy selection(f.pList, &QListWidget::itemSelectionChanged);
    QSignalSpy current(f.pList, &QListWidget::currentRowChanged);
    EXPECT_EQ(f.list.SetCurSel(1), 0);
    EXPECT_EQ(f.list.SetSel(-1, TRUE), 1);
    // Deselects all three rows, so the later click has a selection to change.
    EXPECT_EQ(f.list.SelItemRange(FALSE, 0, 2), 3);
    EXPECT_EQ(f.list.InsertString(-1, "d"), 3);
    // The result is the number of rows left: four less one. The rows are now b, c and d.
    EXPECT_EQ(f.list.DeleteString(0), 3);
    EXPECT_EQ(f.list.SetItemData(0, 5), 0);
    f.list.SetTopIndex(2);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(current.count(), 0);

    // Measured after the edits, because the deletion moved the rows; row 2 is now "d".
    const QRect rect = f.pList->visualItemRect(f.pList->item(2));
    QTest::mouseClick(f.pList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_GE(selection.count(), 1) << "the user's click reaches the owner";
    EXPECT_EQ(f.list.GetCurSel(), 2);

    f.list.ResetContent();
    EXPECT_EQ(f.list.GetCount(), 0);
    EXPECT_EQ(f.list.SetCurSel(0), LB_ERR) << "no items";
}

TEST(ListBox, SelectionOfSeveralRows)
{
    ListForm f({"a", "b", "c", "d"});
    f.pList->setSelectionMode(QAbstractItemView::MultiSelection);
    f.list.SetCurSel(1);
    EXPECT_EQ(f.list.GetCurSel(), 1);
    f.list.SetSel(3, TRUE);
    // GetCurSel gives no row while rows 1 and 3 are both selected, even though Qt's current row is
    // still 1.
    EXPECT_EQ(f.list.GetCurSel(), LB_ERR) << "two rows selected, one of them current";
    EXPECT_EQ(f.pList->currentRow(), 1);

    struct Case {
        int nFirst;
        int nLast;
        int nResult;
        std::vector<int> selected;
    };
    // The result is the size of the range asked for, not of the part that exists: -3 to 1 gives 1
    // + 3 + 1 = 5 although two rows are selected, and 2 to 9 gives 8. A reversed range gives 0.
    const Case cases[] = {
        {5, 2, 0, {}},            // nothing
        {-3, 1, 5, {0, 1}},       // clipped to the rows there are
        {2, 9, 8, {2, 3}},
    };
    for (const Case& c : cases) {
        // Clears every row, so that one case's selection does not leak into the next.
        f.list.SetSel(-1, FALSE);
        EXPECT_EQ(f.list.SelItemRange(TRUE, c.nFirst, c.nLast), c.nResult) << c.nFirst << ".." << c.nLast;
        // The -7 filler would show up in the comparison if more rows were reported than written.
        std::vector<int> selected(4, -7);
        selected.resize(static_cast<size_t>(f.list.GetSelItems(4, selected.data())));
        EXPECT_EQ(selected, c.selected) << c.nFirst << ".." << c.nLast;
        EXPECT_EQ(f.list.GetSelCount(), static_cast<int>(c.selected.size()));
    }
    int rows[1] = {-7};
    f.list.SetSel(-1, TRUE);
    EXPECT_EQ(f.list.GetSelItems(1, rows), 1) << "no more than asked";
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(f.list.GetSel(3), 1);
    EXPECT_EQ(f.list.GetSel(4), LB_ERR);
    EXPECT_EQ(f.list.SetSel(4, TRUE), LB_ERR);
    // For SetSel only -1 stands for all rows; other negative rows are errors.
    EXPECT_EQ(f.list.SetSel(-2, TRUE), LB_ERR);
}

TEST(ListBox, ItemsTextDataAndCaret)
{
    ListForm f({"a", "b", "c"});
    CString text("kept");
    f.list.GetText(7, text);
    EXPECT_EQ(text, CString("kept")) << "a missing row leaves the string";
    f.list.GetText(1, text);
    EXPECT_EQ(text, CString("b"));

    EXPECT_EQ(f.list.InsertString(-2, "x"), LB_ERR);
    // With three rows the end is row 3, so 4 would leave a gap and is refused.
    EXPECT_EQ(f.list.InsertString(4, "x"), LB_ERR);
    EXPECT_EQ(f.list.DeleteString(3), LB_ERR);
    EXPECT_EQ(f.Items(), "a;b;c;");

    // Unlike the Win32 message, the search includes the start row and stops at the last one.
    EXPECT_EQ(f.list.FindStringExact(-1, "a"), 0);
    EXPECT_EQ(f.list.FindStringExact(1, "b"), 1) << "the start row counts";
    EXPECT_EQ(f.list.FindStringExact(2, "a"), LB_ERR) << "no wrapping";
    EXPECT_EQ(f.list.FindStringExact(4, "a"), LB_ERR);
    EXPECT_EQ(f.list.FindStringExact(0, nullptr), LB_ERR);

    EXPECT_EQ(f.list.SetItemData(2, 0xBEEF), 0);
    EXPECT_EQ(f.list.GetItemDataPtr(2), reinterpret_cast<void*>(0xBEEF));
    // LB_ERR is widened to pointer size first, so the failure value is a pointer with all bits
    // set. An item whose data is -1 would look the same.
    EXPECT_EQ(f.list.GetItemDataPtr(3), reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR)));
    EXPECT_EQ(f.list.SetItemData(3, 1), LB_ERR);

    // From here the string argument is kept as a plain value. It must not be read as text, since
    // 0x1234 does not point to any.
    f.list.SetHasStrings(false);
    EXPECT_EQ(f.list.InsertString(-1, reinterpret_cast<LPCSTR>(0x1234)), 3);
    EXPECT_EQ(f.list.GetItemDataPtr(3), reinterpret_cast<void*>(0x1234)) << "owner data, not text";

    f.list.SetCurSel(1);
    EXPECT_EQ(f.list.GetCaretIndex(), 1) << "the current row until a caret is set";
    // The caret is kept apart from Qt's current row: the list has rows 0 to 3, yet 4 is accepted
    // and the current row stays 1.
    EXPECT_EQ(f.list.SetCaretIndex(4), 0);
    EXPECT_EQ(f.list.GetCaretIndex(), 4) << "even for a row that does not exist";
    EXPECT_EQ(f.pList->currentRow(), 1);

    CListBox unbound;
    EXPECT_EQ(unbound.InsertString(-1, "x"), LB_ERR);
    EXPECT_EQ(unbound.GetCurSel(), LB_ERR);
    EXPECT_EQ(unbound.GetItemDataPtr(0), reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR)));
    EXPECT_FALSE(unbound.Create(0, CRect(0, 0, 10, 10), &f.parent, 5)) << "list boxes are only bound";
}

// Records the hooks in the order they are called.
class CHookedListBox : public CListBox {
public:
    // Log returns nothing, so the comma operator writes the entry first and then yields the hook's
    // result.
    LRESULT OnTabStopsSet(WPARAM nCount, LPARAM) override { return Log("tabs", nCount), 1; }
    LRESULT OnItemInserted(WPARAM nRow, LPARAM) override { return Log("inserted", nRow), 0; }
    LRESULT OnItemRemoving(WPARAM nRow, LPARAM) override
    {
        // The count is taken inside the hook, which shows whether the row is still there.
        Log("removing " + std::to_string(GetCount()), nRow);
        return 0;
    }
    LRESULT OnContentResetting(WPARAM, LPARAM) override { return Log("resetting", GetCount()), 0; }
    void Log(const std::string& strWhat, WPARAM n) { log += strWhat + " " + std::to_string(n) + ";"; }
    std::string log;
};

TEST(ListBox, HooksAndTabStops)
{
    QWidget form;
    auto* pList = new QListWidget(&form);
    CWnd parent;
    parent.m_hWnd = &form;
    parent.AttachWidget();
    RegisterDialogItem(pList, IDC_LIST);
    CHookedListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &parent));
    list.AddString("a");
    list.InsertString(0, "b");
    list.DeleteString(1);
    list.ResetContent();
    // Both insertions land in row 0, leaving b and a. Deleting row 1 logs a count of 2 and then
    // the row, and the reset still sees the one remaining item.
    EXPECT_EQ(list.log, "inserted 0;inserted 0;removing 2 1;resetting 1;") << "removal is told before the item goes";

    const int stops[] = {10, 20, 30};
    EXPECT_TRUE(list.SetTabStops(3, stops));
    EXPECT_EQ(list.GetTabStopCount(), 3);
    int copied[3] = {-1, -1, -1};
    // Asks for two of the three stops, so the last slot must keep its -1.
    list.GetTabStops(2, copied);
    EXPECT_EQ(copied[1], 20);
    EXPECT_EQ(copied[2], -1);
    list.GetTabStops(4, copied);   // more than there are: nothing
    EXPECT_EQ(copied[2], -1);
    parent.DetachWidget();
}

TEST(ListBox, GeometryOfRows)
{
    ListForm f({"a", "b", "c"});
    f.pList->setGeometry(0, 0, 120, 200);
    f.form.show();
    EXPECT_EQ(f.list.SetItemHeight(0, 30), 1);
    EXPECT_EQ(f.list.SetItemHeight(9, 30), LB_ERR);
    // Qt may put off laying out items after a size change; forcing it now makes the measurements
    // below use the new height.
    f.pList->doItemsLayout();
    EXPECT_EQ(f.list.GetItemHeight(0), 30);
    EXPECT_EQ(f.list.GetItemHeight(9), 0);

    RECT rect{-1, -1, -1, -1};
    EXPECT_EQ(f.list.GetItemRect(1, &rect), 0);
    const QRect visual = f.pList->visualItemRect(f.pList->item(1));
    // Row 0 is 30 high and covers 0 to 29, so row 1 starts at 30.
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, visual.left() + visual.width() - 1) << "inclusive edges";
    EXPECT_EQ(rect.bottom, visual.top() + visual.height() - 1);
    RECT untouched{-1, -1, -1, -1};
    EXPECT_EQ(f.list.GetItemRect(9, &untouched), LB_ERR);
    EXPECT_EQ(untouched.left, -1);

    // Starts as TRUE so that the FALSE below must have been written by the call.
    BOOL bOutside = TRUE;
    EXPECT_EQ(f.list.ItemFromPoint(CPoint(5, rect.top + 2), &bOutside), 1);
    EXPECT_FALSE(bOutside);
    EXPECT_EQ(f.list.ItemFromPoint(CPoint(5, 190), &bOutside), LB_ERR);
    EXPECT_EQ(f.list.GetTopIndex(), 0);
}

TEST(ListBox, TheDelegateDrawsRowsThroughTheOwner)
{
    ListForm f({"a", "b"});
    f.list.SetItemData(1, 0x51);
    // Only row 0 gets a check box, which pushes its drawing rectangle to the right of row 1's.
    f.pList->item(0)->setCheckState(Qt::Checked);
    f.list.SetCurSel(1);
    f.list.EnableItemDelegate();
    f.list.EnableItemDelegate();   // a second one replaces the first
    f.pList->setGeometry(0, 0, 100, 60);
    f.form.resize(100, 60);
    f.form.show();
    f.pList->doItemsLayout();

    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    f.pList->viewport()->render(&image);
    // One record for each row; if both delegates were drawing there would be more.
    ASSERT_EQ(f.parent.records.size(), 2u);
    // These references stay valid only while no further paint adds a record, since a growing
    // vector may move its elements.
    const DRAWITEMSTRUCT& first = f.parent.records[0];
    const DRAWITEMSTRUCT& second = f.parent.records[1];
    EXPECT_EQ(f.parent.controlIds[1], IDC_LIST);
    EXPECT_EQ(second.CtlType, ODT_LISTBOX);
    EXPECT_EQ(second.CtlID, static_cast<UINT>(IDC_LIST));
    EXPECT_EQ(second.itemID, 1u);
    EXPECT_EQ(second.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(second.itemState, ODS_SELECTED);
    EXPECT_EQ(first.itemState, 0u);
    EXPECT_EQ(second.itemData, 0x51u);
    EXPECT_GT(first.rcItem.left, second.rcItem.left) << "the check indicator comes first";
    // One pixel in from the corner lies within the red square that the parent painted.
    EXPECT_EQ(image.pixelColor(second.rcItem.left + 1, second.rcItem.top + 1), QColor(Qt::red));
}

} // namespace
} // namespace tv
