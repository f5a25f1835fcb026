/*
 * Checks the combo box wrapper against real Qt combo boxes: adding, selecting, searching, item
 * data, copying text and creation. ComboForm builds a form with a plain and an editable box and
 * binds a wrapper to each, after which the tests act through the wrapper and compare with the
 * widget. Failures are expected to answer CB_ERR and leave the items alone. Programmatic changes
 * must not emit Qt's change signal, while a key press must.
 */
#include "Mac/MacMFC/Controls/ComboBox.h"

#include "Mac/MacMFC/Controls/EditComboBox.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tv {
namespace {

constexpr int IDC_COMBO = 10;
constexpr int IDC_EDIT_COMBO = 11;

// A form with a combo box and an editable one, each bound to a control.
struct ComboForm {
    explicit ComboForm(std::initializer_list<const char*> items = {})
    {
        // The parent wrapper has to hold the form before SubclassDlgItem can look for the
        // registered IDs beneath it.
        parent.m_hWnd = &form;
        parent.AttachWidget();
        RegisterDialogItem(pCombo, IDC_COMBO);
        RegisterDialogItem(pEditCombo, IDC_EDIT_COMBO);
        EXPECT_TRUE(combo.SubclassDlgItem(IDC_COMBO, &parent));
        // The editable box has its own kind, so the tag is set before binding, to match the widget
        // being bound.
        editCombo.m_nKindTag = CONTROL_KIND_COMBO_EDIT;
        EXPECT_TRUE(editCombo.SubclassDlgItem(IDC_EDIT_COMBO, &parent));
        for (const char* pszItem : items)
            combo.AddString(pszItem);
    }
    // The form is a member in its own right and was not made by the wrapper, so the wrapper lets
    // go of it before the members are destroyed.
    ~ComboForm() { parent.DetachWidget(); }

    std::string Items() const
    {
        std::string items;
        for (int i = 0; i < pCombo->count(); ++i)
            items += pCombo->itemText(i).toStdString() + ";";
        return items;
    }

    // The form must stay declared ahead of the boxes, since members are initialised in this order
    // and both boxes take it as their parent.
    QWidget form;
    QComboBox* pCombo = new QComboBox(&form);
    TVQtEditComboBox* pEditCombo = new TVQtEditComboBox(&form);
    CWnd parent;
    CComboBox combo;
    CComboBox editCombo;
};

TEST(ComboBox, ProgrammaticChangesAreSilentAndUserChangesAreNot)
{
    ComboForm f;
    QSignalSpy changed(f.pCombo, &QComboBox::currentIndexChanged);
    EXPECT_EQ(f.combo.AddString("Flute"), 0);
    EXPECT_EQ(f.combo.AddString("Oboe"), 1);
    // Inserting in front moves the others along, giving Piccolo, Flute, Oboe; the indexes 2, 1 and
    // 0 selected next follow from that.
    EXPECT_EQ(f.combo.InsertString(0, "Piccolo"), 0);
    EXPECT_EQ(f.combo.SetCurSel(2), 2);
    EXPECT_EQ(f.combo.SelectString(-1, "Flute"), 1);
    EXPECT_EQ(f.combo.SelectStringExact("Piccolo"), 0);
    EXPECT_EQ(f.combo.SetItemData(1, 77), 1);
    // The answer is the number of items left, not an index: three less one is 2.
    EXPECT_EQ(f.combo.DeleteString(0), 2);
    f.combo.ResetContent();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.combo.GetCurSel(), -1);

    f.combo.AddString("Flute");
    f.combo.AddString("Oboe");
    f.combo.SetCurSel(0);
    // The key press moves the choice from item 0 to item 1 and is the only change the spy may
    // count.
    QTest::keyClick(f.pCombo, Qt::Key_Down);
    EXPECT_EQ(changed.count(), 1) << "the user's choice reaches the owner";
    EXPECT_EQ(f.combo.GetCurSel(), 1);
}

TEST(ComboBox, BadIndexesAndOtherKindsFailAndChangeNothing)
{
    ComboForm f({"a", "b"});
    struct Case {
        const char* pszWhat;
        int nResult;
    };
    // The calls run in order while the table is built, and the loop merely compares their answers.
    // Items afterwards shows that none of them touched the two entries.
    const Case cases[] = {
        {"insert at -1", f.combo.InsertString(-1, "x")},
        {"insert past the end", f.combo.InsertString(3, "x")},
        {"delete past the end", f.combo.DeleteString(2)},
        {"select -2", f.combo.SetCurSel(-2)},
        {"select past the end", f.combo.SetCurSel(2)},
        {"data of -1", static_cast<int>(f.combo.GetItemData(-1))},
        {"data of a missing item", f.combo.SetItemData(2, 5)},
        {"item height of a row", f.combo.SetItemHeight(0, 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nResult, CB_ERR) << c.pszWhat;
    EXPECT_EQ(f.Items(), "a;b;");

    // Only the tag changes and the widget is still a combo box, so the refusals that follow must
    // come from the kind check.
    f.combo.m_nKindTag = CONTROL_KIND_LIST_BOX;
    EXPECT_EQ(f.combo.AddString("x"), CB_ERR) << "not a combo box";
    EXPECT_EQ(f.combo.DeleteString(0), CB_ERR);
    EXPECT_EQ(f.Items(), "a;b;");

    CComboBox unbound;
    EXPECT_EQ(unbound.AddString("x"), CB_ERR);
    EXPECT_EQ(unbound.GetItemData(0), static_cast<DWORD_PTR>(CB_ERR));
}

TEST(ComboBox, SearchesWrapOnlyWhenSelecting)
{
    ComboForm f({"a", "x", "c", "d"});
    struct Case {
        int nStart;
        const char* pszText;
        int nSelected;   // SelectString
        int nFound;      // FindStringExact
    };
    // Selecting from item 2 tries 3, 0 and then 1, where "x" is; finding tries only item 3 and
    // gives up. A selecting search ends with the start item itself, so {0, "a"} selects 0 while
    // the find, which begins at item 1, misses it.
    const Case cases[] = {
        {2, "x", 1, -1},    // select wraps round to item 1, find does not
        {-1, "x", 1, 1},    // from item 0
        {1, "x", 1, -1},    // find starts after the start item
        {0, "a", 0, -1},
        {3, "a", 0, -1},    // from the last item straight round
        {4, "a", -1, -1},   // select refuses a start past the last item
        {-2, "a", -1, -1},
        {-1, "X", -1, -1},  // exact
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.combo.FindStringExact(c.nStart, c.pszText), c.nFound) << c.nStart << c.pszText;
        // A failed search keeps the selection, so it is cleared first; otherwise the previous
        // case's item would still be current when -1 is expected.
        f.combo.SetCurSel(-1);
        EXPECT_EQ(f.combo.SelectString(c.nStart, c.pszText), c.nSelected) << c.nStart << c.pszText;
        EXPECT_EQ(f.pCombo->currentIndex(), c.nSelected) << c.nStart << c.pszText;
    }
    EXPECT_EQ(f.combo.FindStringExact(-1, nullptr), CB_ERR);
    EXPECT_EQ(f.combo.SelectStringExact("d"), 3);
    EXPECT_EQ(f.combo.SelectStringExact("e"), CB_ERR);
    EXPECT_EQ(f.combo.GetCurSel(), 3) << "no match keeps the selection";
}

TEST(ComboBox, ItemDataStaysWithItsItem)
{
    ComboForm f({"a", "b", "c", "d", "e"});
    EXPECT_EQ(f.combo.SetItemData(3, 0xD0), 1);
    // This leaves b, c, d, e. Data tied to the index 3 would now turn up at "e", so both places
    // are checked.
    EXPECT_EQ(f.combo.DeleteString(0), 4);
    EXPECT_EQ(f.combo.GetItemData(2), 0xD0u) << "\"d\" is now item 2";
    EXPECT_EQ(f.combo.GetItemData(3), static_cast<DWORD_PTR>(CB_ERR)) << "\"e\" never had data";

    // Four new items cover index 2, where the old data last stood, to show that clearing the list
    // drops the data too.
    f.combo.ResetContent();
    for (const char* pszItem : {"w", "x", "y", "z"})
        f.combo.AddString(pszItem);
    EXPECT_EQ(f.combo.GetItemData(2), static_cast<DWORD_PTR>(CB_ERR)) << "new items have no data";
    int nValue = 0;
    EXPECT_EQ(f.combo.SetItemDataPtr(0, &nValue), 1);
    EXPECT_EQ(f.combo.GetItemData(0), reinterpret_cast<DWORD_PTR>(&nValue));
}

TEST(ComboBox, TextIntoABufferNeverRunsPastIt)
{
    ComboForm f({"Gr\xC3\xB6\xC3\x9F" "e", "b", "c"});
    struct Case {
        int nIndex;
        int nSize;
        int nResult;
        const char* pszText;   // what the buffer holds afterwards
    };
    // The text has two characters of two bytes each in UTF-8, so its length is 1 + 1 + 2 + 2 + 1 =
    // 7. A size of 4 leaves room for three bytes and the terminator, which cuts a character in
    // half. A size of 0 has no room even for the terminator, so it fails and writes nothing.
    const Case cases[] = {
        {0, 16, 7, "Gr\xC3\xB6\xC3\x9F" "e"},   // bytes, not characters
        {0, 4, 3, "Gr\xC3"},
        {0, 1, 0, ""},
        {0, 0, CB_ERR, "untouched"},
        {99, 16, CB_ERR, "untouched"},
        {-1, 16, CB_ERR, "untouched"},
    };
    for (const Case& c : cases) {
        char buffer[16] = "untouched";
        // The last byte is a marker: even the longest case needs only eight bytes, so any change
        // here means a write past the text.
        buffer[15] = 'Z';
        EXPECT_EQ(f.combo.GetLBText(c.nIndex, buffer, c.nSize), c.nResult) << c.nIndex << " " << c.nSize;
        EXPECT_STREQ(buffer, c.pszText) << c.nIndex << " " << c.nSize;
        EXPECT_EQ(buffer[15], 'Z');
    }

    CString text("old");
    // Unlike the buffer form, which leaves its target as it was on a bad index, this one empties
    // the string.
    f.combo.GetLBText(99, text);
    EXPECT_EQ(text, CString(""));
    f.combo.GetLBText(1, text);
    EXPECT_EQ(text, CString("b"));
}

TEST(ComboBox, CreateMakesAShortComboBoxWithStrings)
{
    QWidget top;
    CWnd parent;
    parent.m_hWnd = &top;
    parent.AttachWidget();
    {
        // The inner block destroys the combo box wrapper before its parent is detached.
        CComboBox combo;
        ASSERT_TRUE(combo.Create(0, CRect(5, 6, 105, 106), &parent, 42));
        ASSERT_NE(combo.m_hWnd, nullptr);
        // The rectangle asks for 100 by 100, but only the position and width are taken over; the
        // box itself is 20 high.
        EXPECT_EQ(combo.m_hWnd->geometry(), QRect(5, 6, 100, 20));
        EXPECT_TRUE(combo.GetStyle() & CBS_HASSTRINGS);
        EXPECT_EQ(ReadControlID(combo.m_hWnd), (ControlID{42, CONTROL_KIND_COMBO}));
        EXPECT_EQ(combo.AddString("a"), 0);

        // Index -1 means the box itself, whereas row 0 is refused in the test of bad indexes. A
        // height of 5 takes the box from 20 to 25.
        EXPECT_EQ(combo.SetItemHeight(-1, 5), 0);
        EXPECT_EQ(combo.m_hWnd->geometry(), QRect(5, 6, 100, 25)) << "grown where it stands";
    }
    parent.DetachWidget();

    CComboBox orphan;
    EXPECT_FALSE(orphan.Create(0, CRect(0, 0, 10, 10), nullptr, 1)) << "no parent widget";
}

// An owner-drawn item that inserts itself.
struct CColourItem : TVQtComboBoxItem {
    void Insert(QComboBox* pCombo, int nIndex) override { pCombo->insertItem(nIndex, "Red"); }
};

TEST(ComboBox, WithoutStringsItemsInsertThemselves)
{
    ComboForm f({"a"});
    // Once CBS_HASSTRINGS is gone, InsertString takes its text argument as a pointer to a
    // TVQtComboBoxItem, hence the cast below. The item adds its own row, and its address is kept
    // as that row's data.
    f.combo.ModifyStyle(CBS_HASSTRINGS, 0);
    CColourItem item;
    EXPECT_EQ(f.combo.InsertString(0, reinterpret_cast<LPCSTR>(&item)), 0);
    EXPECT_EQ(f.Items(), "Red;a;");
    EXPECT_EQ(f.combo.GetItemData(0), reinterpret_cast<DWORD_PTR>(&item));
    EXPECT_EQ(f.combo.InsertString(0, nullptr), CB_ERR);
}

TEST(ComboBox, EditableBoxesAndItemStates)
{
    ComboForm f({"a", "b"});
    f.editCombo.AddString("x");
    // The index is set on the Qt widget itself, so the box does have a current item there and
    // CB_ERR comes from its kind.
    f.pEditCombo->setCurrentIndex(0);
    EXPECT_EQ(f.editCombo.GetCurSel(), CB_ERR) << "an editable combo box has no selection";
    EXPECT_TRUE(f.editCombo.LimitText(4));
    EXPECT_EQ(f.pEditCombo->lineEdit()->maxLength(), 4);
    EXPECT_FALSE(f.combo.LimitText(4)) << "no edit to limit";

    f.combo.EnableItem(1, FALSE);
    // A QComboBox uses a QStandardItemModel unless given another, and the enabled state is kept in
    // that model's items.
    auto* pModel = qobject_cast<QStandardItemModel*>(f.pCombo->model());
    ASSERT_NE(pModel, nullptr);
    EXPECT_FALSE(pModel->item(1)->isEnabled());
    EXPECT_TRUE(pModel->item(0)->isEnabled());
    f.combo.EnableItem(5, FALSE);   // no such item: nothing
    EXPECT_FALSE(f.combo.GetDroppedState());
}

} // namespace
} // namespace tv
