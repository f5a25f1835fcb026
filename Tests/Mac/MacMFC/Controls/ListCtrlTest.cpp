/*
 * Tests the list control over a two-column QTableWidget: rows, cell text, item data, selection,
 * searching and item records. ListCtrlForm builds the table, binds the control and inserts the
 * starting rows; the tests then call the control and compare its answers with the table's cells.
 * Rows and columns count from 0. Depending on the call, a bad row gives -1, FALSE or 0, and the
 * tests check that such calls leave the contents alone.
 */
#include "Mac/MacMFC/Controls/ListCtrl.h"

#include "Mac/MacMFC/WinApi/ControlID.h"

#include "FormWindow.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tv {
namespace {

// A two-column table of a form, bound to a list control.
struct ListCtrlForm : FormWindow {
    // The columns are set before any row goes in, because inserting a row makes a cell for each
    // column there is. Multiple selection lets the selection tests hold several rows at once.
    explicit ListCtrlForm(std::initializer_list<const char*> rows = {})
    {
        pTable->setColumnCount(2);
        pTable->setSelectionMode(QAbstractItemView::MultiSelection);
        RegisterDialogItem(pTable, 500);
        list.SubclassDlgItem(500, &wnd);
        int nRow = 0;
        for (const char* pszRow : rows)
            list.InsertItem(nRow++, pszRow);
    }

    QTableWidget* pTable = new QTableWidget(&widget);
    CListCtrl list;
};

TEST(ListCtrl, InsertDeleteAndBadRows)
{
    ListCtrlForm f({"a", "c"});
    EXPECT_EQ(f.list.InsertItem(1, "b"), 1);
    EXPECT_EQ(f.list.InsertItem(3, "d"), 3) << "appending at the count";
    // There are four rows by now, so 4 would be the last valid place and 5 is refused.
    EXPECT_EQ(f.list.InsertItem(5, "x"), -1);
    EXPECT_EQ(f.list.InsertItem(-2, "x"), -1);
    ASSERT_EQ(f.list.GetItemCount(), 4);
    EXPECT_EQ(f.pTable->item(1, 0)->text(), "b");
    ASSERT_NE(f.pTable->item(1, 1), nullptr) << "every column gets a cell";

    EXPECT_EQ(f.list.DeleteItem(4), FALSE);
    EXPECT_EQ(f.list.DeleteItem(-1), FALSE);
    EXPECT_EQ(f.list.DeleteItem(0), TRUE);
    EXPECT_EQ(f.pTable->item(0, 0)->text(), "b");
    // After the deletion the rows are 0 to 2 and the columns 0 and 1, so each of these two calls
    // is one past the end.
    EXPECT_EQ(f.list.SetItemText(3, 0, "x"), FALSE);
    EXPECT_EQ(f.list.SetItemText(0, 2, "x"), FALSE);
    EXPECT_EQ(f.list.SortItems(nullptr, 0), FALSE);
    EXPECT_EQ(f.pTable->item(2, 0)->text(), "d");

    CListCtrl unbound;
    EXPECT_EQ(unbound.InsertItem(0, "a"), -1);
}

TEST(ListCtrl, WholeNumbersAreStoredAsNumbers)
{
    ListCtrlForm f({"row"});
    struct Case {
        const char* pszText;
        bool bNumber;
    };
    // Text becomes a number only where the number would show as the same text. "+42" and " 42"
    // would lose a character, and the twenty nines do not fit in 64 bits, so they stay strings.
    const Case cases[] = {
        {"42", true}, {"-7", true}, {"0", true}, {"42a", false}, {" 42", false},
        {"42 ", false}, {"+42", false}, {"", false}, {"4.5", false}, {"99999999999999999999", false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(f.list.SetItemText(0, 1, c.pszText), TRUE);
        const QVariant data = f.pTable->item(0, 1)->data(Qt::DisplayRole);
        // Any type other than QString counts as a number here, so the test does not depend on
        // which integer type is used.
        EXPECT_EQ(data.metaType() != QMetaType::fromType<QString>(), c.bNumber) << '"' << c.pszText << '"';
        EXPECT_EQ(data.toString(), c.pszText);
    }

    f.list.InsertItem(1, "");
    f.list.SetItemText(0, 1, "42");
    f.list.SetItemText(1, 1, "100");
    // As text "100" would come before "42", because '1' is less than '4'.
    f.pTable->sortItems(1);
    EXPECT_EQ(f.pTable->item(0, 1)->text(), "42") << "numbers sort as numbers";
}

TEST(ListCtrl, GetItemTextAlwaysTerminatesWithinTheBuffer)
{
    ListCtrlForm f({"Tempo", "Tempo"});
    f.list.SetItemText(1, 1, "\xC3\xA9t\xC3\xA9");   // "été": five bytes
    struct Case {
        int nRow;
        int nColumn;
        int nLen;
        const char* pszExpected;
        int nResult;
    };
    // The length includes the terminator, so 4 leaves room for three bytes, "Tem". A length of 5
    // leaves four bytes for the accented text: its first letter takes two and "t" one, and the
    // last letter needs two more, so the copy stops at 3.
    const Case cases[] = {
        {0, 0, 4, "Tem", 3},
        {0, 0, 5, "Temp", 4},
        {0, 0, 6, "Tempo", 5},
        {0, 0, 15, "Tempo", 5},
        {0, 0, 1, "", 0},
        {1, 1, 2, "", 0},           // half of the first character is not copied
        {1, 1, 5, "\xC3\xA9t", 3},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The filler exposes any write past the given length. The buffer has 16 bytes and the
        // longest case is 15, so the byte checked is always inside it.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(f.list.GetItemText(c.nRow, c.nColumn, buffer, c.nLen), c.nResult) << c.nLen;
        EXPECT_STREQ(buffer, c.pszExpected) << c.nLen;
        EXPECT_EQ(buffer[c.nLen], '#') << "nothing past the buffer";
    }
    // A null buffer asks for the length without the terminator; a real buffer of length 0 gets 0
    // instead, as checked below.
    EXPECT_EQ(f.list.GetItemText(0, 0, nullptr, 0), 5);
    EXPECT_EQ(f.list.GetItemText(1, 1, nullptr, 0), 5) << "bytes, so that a buffer of that plus 1 holds it";
    char buffer[4] = "abc";
    EXPECT_EQ(f.list.GetItemText(5, 0, buffer, 4), 0);
    EXPECT_EQ(f.list.GetItemText(0, 0, buffer, 0), 0);
    EXPECT_STREQ(buffer, "abc");
}

TEST(ListCtrl, ItemDataStaysWithItsRow)
{
    ListCtrlForm f({"a", "b", "c"});
    int values[3] = {};
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_EQ(f.list.SetItemData(nRow, reinterpret_cast<UINT_PTR>(&values[nRow])), TRUE);
    EXPECT_EQ(f.list.SetItemData(3, 1), FALSE);
    f.list.DeleteItem(0);
    // Deleting row 0 moves the others up, and each keeps its own pointer: the one set on row 1 is
    // now found at row 0.
    EXPECT_EQ(f.list.GetItemData(0), reinterpret_cast<UINT_PTR>(&values[1]));
    EXPECT_EQ(f.list.GetItemData(1), reinterpret_cast<UINT_PTR>(&values[2]));
    // A missing row answers 0, the same as a row whose data is 0.
    EXPECT_EQ(f.list.GetItemData(2), 0u);
    EXPECT_EQ(f.list.GetItemData(-1), 0u);
}

// The rows the selected-row walk visits.
std::vector<int> WalkSelection(const CListCtrl& list)
{
    std::vector<int> rows;
    POSITION pos = list.GetFirstSelectedItemPosition();
    // The limit of 10 ends the loop even if the position never becomes null, so a broken walk
    // fails the comparison instead of hanging.
    while (pos != nullptr && rows.size() < 10)
        rows.push_back(list.GetNextSelectedItem(pos));
    return rows;
}

TEST(ListCtrl, SelectionWalksByRowPlusOne)
{
    ListCtrlForm f({"a", "b", "c"});
    EXPECT_EQ(f.list.GetFirstSelectedItemPosition(), nullptr);
    EXPECT_EQ(f.list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED), FALSE);
    EXPECT_EQ(f.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED), FALSE);

    f.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    f.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    // Only the bits in the mask are changed, so with a mask of 0 row 1 stays unselected.
    f.list.SetItemState(1, LVIS_SELECTED, 0);   // the mask leaves the selection alone
    EXPECT_TRUE(f.pTable->item(2, 1)->isSelected()) << "the whole row";
    EXPECT_EQ(f.list.GetSelectedCount(), 2u);

    POSITION pos = f.list.GetFirstSelectedItemPosition();
    // A position is the row plus one, which keeps row 0 distinct from the null that ends the walk.
    // Each step returns the current row and moves on to the next selected one: 1 gives row 0 and
    // becomes 3, which gives row 2 and becomes null.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(pos), 1u);
    EXPECT_EQ(f.list.GetNextSelectedItem(pos), 0);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(pos), 3u);
    EXPECT_EQ(f.list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);

    // The search begins after the given row, so -1 is needed to include row 0.
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(f.list.GetNextItem(0, LVNI_SELECTED), 2);
    EXPECT_EQ(f.list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(f.list.GetNextItem(-1, 0), -1) << "only the selected flag finds rows";

    // The mask names the selected bit and the state leaves it clear, which deselects row 0.
    f.list.SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(WalkSelection(f.list), std::vector<int>{2}) << "only the last row";
}

TEST(ListCtrl, FindItemSearchesRowsAfterTheStart)
{
    ListCtrlForm f({"Alto", "Bass", "Alto sax"});
    struct Case {
        const char* pszText;
        UINT flags;
        int nStart;
        int nRow;
    };
    // Without the partial flag the whole text must match, so "Alto" after row 0 finds nothing,
    // while with it "Alto sax" in row 2 is found. Partial means anywhere in the text, not just at
    // its start: "ass" finds "Bass".
    const Case cases[] = {
        {"Alto", 0, -1, 0},
        {"Alto", 0, 0, -1},
        {"Alto", LVFI_PARTIAL, 0, 2},
        {"ass", LVFI_PARTIAL, -1, 1},
        {"ass", 0, -1, -1},
        {"Tenor", LVFI_PARTIAL, -1, -1},
    };
    for (const Case& c : cases) {
        LVFINDINFO info;
        info.flags = c.flags;
        info.psz = c.pszText;
        EXPECT_EQ(f.list.FindItem(&info, c.nStart), c.nRow) << c.pszText << " after " << c.nStart;
    }
}

TEST(ListCtrl, RecordsAddressRowColumnAndText)
{
    ListCtrlForm f;
    // A writable array, because the record's text pointer is not const.
    char first[] = "first";
    LVITEM item;
    item.iItem = 0;
    item.pszText = first;
    EXPECT_EQ(f.list.InsertItem(&item), 0);
    char second[] = "second";
    // The record is reused with its row still 0, so only the column and the text change.
    item.iSubItem = 1;
    item.pszText = second;
    EXPECT_EQ(f.list.SetItem(&item), TRUE);
    EXPECT_EQ(f.pTable->item(0, 0)->text(), "first");
    EXPECT_EQ(f.pTable->item(0, 1)->text(), "second");
}

} // namespace
} // namespace tv
