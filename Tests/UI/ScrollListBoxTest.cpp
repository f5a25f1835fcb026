/*
 * Drives a scroll list and its checking variant through real Qt widgets. A form template binds the
 * list object to a QListWidget below a parent window that records messages, so rows go in through
 * the list's own calls and the results are read from rendered pixels, Qt item state or the
 * recorded messages. The drawing tests render first and then compare the first row's pixels with
 * theme colours. The others check return values, the scroll codes sent for keys, and how long
 * per-row data lives.
 */
#include "UI/ScrollListBox.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "UI/Theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv {
namespace {

constexpr int IDC_SCROLL_LIST = 21;

// Keeps the messages the list hands up.
class CScrollListParent : public CWnd {
public:
    // Only scrolls and left clicks are recorded, so paint or focus traffic cannot upset the
    // message counts. Each message still goes on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL || message == WM_LBUTTONDOWN)
            messages.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;
};

// A form of 300 x 80 pixels with one scroll list bound to a list widget.
template <typename List>
struct ScrollListForm {
    // The parent needs its window before the list is bound, because the list is looked up by id
    // under that parent. A constructor cannot use the ASSERT macros, hence EXPECT_TRUE.
    ScrollListForm()
    {
        parent.m_hWnd = &form;
        parent.AttachWidget();
        RegisterDialogItem(pList, IDC_SCROLL_LIST);
        EXPECT_TRUE(list.SubclassDlgItem(IDC_SCROLL_LIST, &parent));
        list.EnableItemDelegate();
        // Without a frame the viewport starts at the list's own corner, so x positions in the
        // image can be compared directly with tab stops.
        pList->setFrameShape(QFrame::NoFrame);
        pList->setGeometry(0, 0, 300, 80);
        form.resize(300, 80);
    }
    // The rows are cleared while both the list object and its widget still exist. The members then
    // go in reverse order: list, parent, and last the form, which deletes pList as its child.
    ~ScrollListForm()
    {
        list.ResetContent();
        parent.DetachWidget();
    }

    QImage Render()
    {
        form.show();
        // Qt lays items out lazily. Forcing the layout here gives FirstRow the same positions as
        // the picture.
        pList->doItemsLayout();
        QImage image(pList->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // Whatever the viewport leaves unpainted stays magenta and so counts as ink against the
        // theme's base colour.
        image.fill(Qt::magenta);
        pList->viewport()->render(&image);
        return image;
    }
    // The first row's rectangle in the viewport.
    QRect FirstRow() const { return pList->visualItemRect(pList->item(0)); }

    QWidget form;
    QListWidget* pList = new QListWidget(&form);
    CScrollListParent parent;
    List list;
};

QColor ThemeQColor(int nRole)
{
    return ColorFromColorRef(GetThemeColor(nRole)).toRgb();
}

// The x positions of the row's pixels that differ from the background.
std::vector<int> InkColumns(const QImage& image, const QRect& row, const QColor& background)
{
    // Each column is added at most once, from left to right, so front() and back() are the
    // leftmost and rightmost ink. Only the width is clipped to the image; the row has to fit its
    // height.
    std::vector<int> columns;
    for (int x = row.left(); x <= row.right() && x < image.width(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (QColor(image.pixel(x, y)).rgb() != background.rgb()) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// The range includes nFrom but not nTo, so neighbouring ranges share no column. An empty list
// gives false.
bool HasInkIn(const std::vector<int>& columns, int nFrom, int nTo)
{
    for (int x : columns) {
        if (x >= nFrom && x < nTo)
            return true;
    }
    return false;
}

TEST(ScrollListBox, TabStopsMakeCellsWhoseTextsStartFivePixelsIn)
{
    ScrollListForm<CScrollListBox> f;
    const int stops[] = {100, 200};
    ASSERT_TRUE(f.list.SetTabStops(2, stops));
    f.list.AddString("WWW\tWWW\tWWW");
    const QImage image = f.Render();
    const std::vector<int> ink = InkColumns(image, f.FirstRow(), ThemeQColor(THEME_BASE));
    // For the cell at 100, columns 100 to 104 must be blank and some ink must fall in 105 to 139.
    for (int nCell : {0, 100, 200}) {
        SCOPED_TRACE(nCell);
        EXPECT_FALSE(HasInkIn(ink, nCell, nCell + 5)) << "the 5-pixel margin";
        EXPECT_TRUE(HasInkIn(ink, nCell + 5, nCell + 40));
    }
    EXPECT_FALSE(HasInkIn(ink, 40, 100));
    EXPECT_FALSE(HasInkIn(ink, 140, 200));

    // Without tab stops the row is one cell from the left edge.
    ScrollListForm<CScrollListBox> plain;
    plain.list.AddString("WWW\tWWW");
    const QImage plainImage = plain.Render();
    const std::vector<int> plainInk = InkColumns(plainImage, plain.FirstRow(), ThemeQColor(THEME_BASE));
    ASSERT_FALSE(plainInk.empty());
    // A row with the 5-pixel margin would have its first ink at column 5 or later.
    EXPECT_LT(plainInk.front(), 3);
}

TEST(ScrollListBox, TooWideCellTextsEndInDotsUnderTheShorteningFlag)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QPaintEvent paintEvent(QRect(0, 0, 200, 40));
    CDC dc(nullptr, &painter, &paintEvent);
    const CString strLong("A rather long instrument name");
    // The limit is measured with the same device context, so the test does not depend on the
    // metrics of a particular font.
    const int nWidth = dc.GetTextExtent(CString("A rather")).cx;
    const CString strShort = CScrollListBox::ShortenText(&dc, strLong, nWidth);
    EXPECT_TRUE(strShort.Right(3) == "...") << strShort.GetString();
    EXPECT_LE(dc.GetTextExtent(strShort).cx, nWidth);
    EXPECT_GT(dc.GetTextExtent(strShort + "x").cx, 0);
    // Taking the three dots off must leave an unchanged beginning of the original text.
    EXPECT_TRUE(strLong.Left(strShort.GetLength() - 3) + "..." == strShort);
    EXPECT_TRUE(CScrollListBox::ShortenText(&dc, "Flute", 200) == "Flute");
    // A width of 0 gives an empty string, while a width of 1 still gives the dots, although they
    // are wider than that.
    EXPECT_TRUE(CScrollListBox::ShortenText(&dc, "Flute", 0).IsEmpty());
    EXPECT_TRUE(CScrollListBox::ShortenText(&dc, "Flute", 1) == "...") << "nothing fits: the dots alone";
    dc.Detach();
    painter.end();

    // In a list the cell's text ends in dots (ink low and short) rather than
    // being cut at the column's edge.
    for (const UINT nStyle : {0u, CScrollListBox::STYLE_SHORTEN}) {
        SCOPED_TRACE(nStyle);
        ScrollListForm<CScrollListBox> f;
        const int stops[] = {100};
        f.list.SetTabStops(1, stops);
        f.list.SetListStyle(nStyle);
        // The trailing tab closes the first cell at the stop of 100, so under both styles the long
        // text has to end before column 100.
        f.list.AddString("WWWWWWWWWWWWWWWWWWWW\t");
        const QImage image = f.Render();
        const QRect row = f.FirstRow();
        const QRgb background = ThemeQColor(THEME_BASE).rgb();
        const std::vector<int> ink = InkColumns(image, row, background);
        ASSERT_FALSE(ink.empty());
        EXPECT_LT(ink.back(), 100);
        // The bounds start inside out, top at the row's bottom and bottom at its top, so that min
        // and max close in on the ink of the last seven columns.
        int nTop = row.bottom();
        int nBottom = row.top();
        for (int x = ink.back() - 6; x <= ink.back(); ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                if (image.pixel(x, y) != background)
                    nTop = std::min(nTop, y), nBottom = std::max(nBottom, y);
            }
        }
        // Dots are only a few pixels high, for example ink from 12 to 13 gives 1, which is below
        // 4. A cut W spans most of a letter's height, so the unflagged list must fail the
        // comparison.
        EXPECT_EQ(nBottom - nTop < 4, nStyle != 0) << "ink from " << nTop << " to " << nBottom;
    }
}

TEST(ScrollListBox, ADisabledRowIsNotDrawnAsSelectedUnderItsFlag)
{
    for (const UINT nStyle : {0u, CScrollListBox::STYLE_NO_DISABLED_SELECTION}) {
        SCOPED_TRACE(nStyle);
        ScrollListForm<CScrollListBox> f;
        f.list.SetListStyle(nStyle);
        f.list.AddString("Oboe");
        f.list.SetItemEnabled(0, FALSE);
        f.list.SetCurSel(0);
        const QImage image = f.Render();
        const QRect row = f.FirstRow();
        // This pixel near the right edge lies well clear of the short text, so it shows the row's
        // fill colour.
        const QColor background(image.pixel(row.right() - 2, row.center().y()));
        const bool bSelectedLook = nStyle == 0;
        EXPECT_EQ(background.rgb(), ThemeQColor(bSelectedLook ? THEME_HIGHLIGHT : THEME_BASE).rgb());
    }
}

TEST(ScrollListBox, KeysReachTheParentAsScrollCodes)
{
    ScrollListForm<CScrollListBox> f;
    for (const char* pszRow : {"a", "b", "c"})
        f.list.AddString(pszRow);
    // Key_A has no scroll meaning of its own, yet it is expected to arrive as SB_LINEUP.
    const std::pair<Qt::Key, UINT> cases[] = {
        {Qt::Key_PageDown, SB_PAGEDOWN}, {Qt::Key_PageUp, SB_PAGEUP}, {Qt::Key_End, SB_BOTTOM},
        {Qt::Key_Home, SB_TOP},          {Qt::Key_Down, SB_LINEDOWN}, {Qt::Key_Up, SB_LINEUP},
        {Qt::Key_A, SB_LINEUP},
    };
    for (const auto& [key, nCode] : cases) {
        SCOPED_TRACE(key);
        f.parent.messages.clear();
        QTest::keyClick(f.pList, key);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.parent.messages.size(), 1u);
        EXPECT_EQ(f.parent.messages[0].message, WM_VSCROLL);
        // The low word of wParam holds the scroll code, and lParam carries the list widget as the
        // sending control.
        EXPECT_EQ(f.parent.messages[0].wParam & 0xFFFF, nCode);
        EXPECT_EQ(f.parent.messages[0].lParam, reinterpret_cast<LPARAM>(f.pList));
    }
    f.list.SetCurSel(0);
    QTest::keyClick(f.pList, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.list.GetCurSel(), 1) << "the list still moves its current row";

    // A click reaches the parent at its own coordinates.
    f.pList->move(10, 20);
    f.Render();
    f.parent.messages.clear();
    QTest::mouseClick(f.pList->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.parent.messages.empty());
    EXPECT_EQ(f.parent.messages[0].message, WM_LBUTTONDOWN);
    // The y position is in the high word and x in the low word, both in the parent's coordinates:
    // 20 + 6 = 26 and 10 + 4 = 14.
    EXPECT_EQ(f.parent.messages[0].lParam, (26 << 16) | 14);
}

TEST(ScrollListBox, RowRecordsLiveAsLongAsTheirRows)
{
    ScrollListForm<CScrollListBox> f;
    f.list.AddString("Violin");
    f.list.InsertString(0, "Viola");
    EXPECT_EQ(f.list.GetItemEnabled(1), 1);
    // The value needs 33 bits, so it would not survive storage in a 32-bit integer. It belongs to
    // Violin, which the insertion at 0 pushed down to row 1.
    EXPECT_EQ(f.list.SetItemUserValue(1, 0x123456789), 0);
    EXPECT_EQ(f.list.GetItemUserValue(1), 0x123456789);
    EXPECT_EQ(f.list.GetItemUserValue(0), 0);
    EXPECT_EQ(f.list.SetItemEnabled(0, FALSE), 0);
    EXPECT_EQ(f.list.GetItemEnabled(0), 0);

    EXPECT_EQ(f.list.SetItemString(1, "Cello"), 1);
    CString strText;
    f.list.GetText(1, strText);
    EXPECT_TRUE(strText == "Cello");
    EXPECT_EQ(f.list.GetItemUserValue(1), 0x123456789) << "the row keeps its record";
    EXPECT_EQ(f.list.SetItemString(2, "Bass"), -1);

    // Deleting row 0 moves the other row up, and its value must come with it. One row is left, so
    // -1, 1 and 5 below are all out of range and answer -1.
    f.list.DeleteString(0);
    EXPECT_EQ(f.list.GetItemUserValue(0), 0x123456789);
    for (const int nRow : {-1, 1, 5}) {
        SCOPED_TRACE(nRow);
        EXPECT_EQ(f.list.GetItemEnabled(nRow), -1);
        EXPECT_EQ(f.list.SetItemEnabled(nRow, TRUE), -1);
        EXPECT_EQ(f.list.SetItemUserValue(nRow, 1), -1);
        EXPECT_EQ(f.list.GetItemUserValue(nRow), -1);
    }
    f.list.ResetContent();
    f.list.AddString("Harp");
    EXPECT_EQ(f.list.GetItemUserValue(0), 0) << "a new row gets a new record";

    const int stops[] = {50};
    f.list.SetTabStops(1, stops);
    // One tab stop makes two columns, 0 and 1, so column 2 is refused.
    EXPECT_EQ(f.list.SetColumnEnabled(1, FALSE), 1);
    EXPECT_EQ(f.list.SetColumnEnabled(2, FALSE), -1);
    // A successful call returns the previous gap, which is how the third call shows that 4
    // outlived the refused -1.
    EXPECT_EQ(f.list.SetColumnGap(4), 0);
    EXPECT_EQ(f.list.SetColumnGap(-1), -1);
    EXPECT_EQ(f.list.SetColumnGap(0), 4) << "a refused gap changes nothing";
    // Bit 16 is dropped and the lower bits, 0x15, are kept.
    f.list.SetListStyle(0x10015);
    EXPECT_EQ(f.list.GetListStyle(), 0x15u);
}

TEST(ScrollListBox, TheVerticalBarIsTheParentsControl1168)
{
    ScrollListForm<CScrollListBox> f;
    // The bar is looked up when asked for: there is none until a scroll bar with the reserved id
    // is bound to the same parent.
    EXPECT_EQ(f.list.GetScrollBarCtrl(SB_VERT), nullptr);
    auto* pBar = new QScrollBar(Qt::Vertical, &f.form);
    RegisterDialogItem(pBar, CScrollListBox::IDC_VERTICAL_BAR);
    CScrollBar bar;
    ASSERT_TRUE(bar.SubclassDlgItem(CScrollListBox::IDC_VERTICAL_BAR, &f.parent));
    EXPECT_EQ(f.list.GetScrollBarCtrl(SB_VERT), &bar);
    EXPECT_EQ(f.list.GetScrollBarCtrl(SB_HORZ), nullptr);
}

TEST(CheckScrollListBox, ChecksAreTheItemsQtCheckStatesAndChangeSilently)
{
    ScrollListForm<CCheckScrollListBox> f;
    for (const char* pszRow : {"In 1", "In 2", "In 3"})
        f.list.AddString(pszRow);
    // The spy starts after the rows are added, so it counts only signals raised by the check
    // calls. Qt normally emits itemChanged when a check state or an item's flags change, so a
    // count of 0 means those signals were held back.
    QSignalSpy changed(f.pList, &QListWidget::itemChanged);
    EXPECT_EQ(f.pList->item(2)->checkState(), Qt::Unchecked);
    f.list.SetCheck(0, TRUE);
    f.list.SetCheck(2, TRUE);
    // Row 3 is one past the end. This call and the one for row -1 must change nothing, which
    // leaves a count of 2.
    f.list.SetCheck(3, TRUE);
    f.list.SetCheck(-1, TRUE);
    EXPECT_EQ(f.pList->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(f.list.GetCheck(2));
    EXPECT_FALSE(f.list.GetCheck(1));
    EXPECT_FALSE(f.list.GetCheck(3));
    EXPECT_EQ(f.list.GetCheckedCount(), 2);
    f.list.SetItemCheckable(1, FALSE);
    EXPECT_FALSE(f.pList->item(1)->flags() & Qt::ItemIsUserCheckable);
    f.list.SetItemCheckable(1, TRUE);
    EXPECT_TRUE(f.pList->item(1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(f.list.GetItemEnabled(2), 1) << "rows keep their records";
}

} // namespace
} // namespace tv
