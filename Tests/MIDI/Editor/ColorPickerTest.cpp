// The swatch combo, and the controllers view's chooser: its choices and
// where it sits along its parent's bottom.

#include "MIDI/Editor/ColorCombo.h"
#include "MIDI/Editor/GrCtControllerCmb.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Resources/ResourceIds.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace tv {
namespace {

// A window object over a plain widget, parent of the controls under test.
class ChooserHostWindow : public CWnd {
public:
    // The window borrows the widget, which remains an ordinary member of this object. The handle
    // has to be set before AttachWidget is called.
    ChooserHostWindow()
    {
        widget.resize(300, 200);
        m_hWnd = &widget;
        AttachWidget();
    }
    // A destructor's body runs before the members are destroyed, so the window lets go of the
    // widget while it still exists.
    ~ChooserHostWindow() override { Detach(); }

    QWidget widget;
};

TEST(ControllerChooserTest, ListsVelocityTempoThenEveryControllerWithItsNumber)
{
    ChooserHostWindow host;
    CGrCtControllerCmb chooser;
    ASSERT_TRUE(chooser.Create(&host, 170, 10));
    EXPECT_EQ(chooser.GetDlgCtrlID(), static_cast<int>(IDC_CONTROLLER_CHOOSER));
    EXPECT_EQ(chooser.GetView(), &host);
    // Velocity and tempo come first with the data values 255 and 254, which no controller number
    // from 1 to 127 can equal. The controllers follow at index number + 1, so the count is 2 + 127
    // = 129.
    ASSERT_EQ(chooser.GetCount(), 129);
    EXPECT_EQ(chooser.GetItemData(0), 255u);
    EXPECT_EQ(chooser.GetItemData(1), 254u);
    for (int n = 1; n <= 127; ++n)
        ASSERT_EQ(chooser.GetItemData(n + 1), static_cast<DWORD_PTR>(n));
    CString text;
    // Controller 24 at index 25 shows a bare number, as an entry without a name does.
    const struct {
        int nIndex;
        const char* pszText;
    } cases[] = {{0, "VELOCITY"}, {1, "TEMPO"}, {2, " 1 - Modulation"}, {8, " 7 - Volume"}, {25, " 24"},
                 {65, " 64 - Damper pedal"}};
    for (const auto& c : cases) {
        chooser.GetLBText(c.nIndex, text);
        EXPECT_EQ(std::string(text), c.pszText) << c.nIndex;
    }
}

TEST(ControllerChooserTest, PlaceClosesToTheHeightTheBottomLeavesRoomFor)
{
    ChooserHostWindow host;
    CGrCtControllerCmb chooser;
    ASSERT_TRUE(chooser.Create(&host, 170, 10));
    // The chooser takes the largest of the heights 15, 17 and 20 that fits above the given bottom,
    // and 15 when none does. A bottom of 19 gives height 17 and a top of 2. A bottom of 10 still
    // gives 15, so the top goes to -5, above the parent's edge.
    const struct {
        int nBottom;
        int nHeight;
    } cases[] = {{10, 15}, {16, 15}, {17, 17}, {19, 17}, {20, 20}, {40, 20}};
    for (const auto& c : cases) {
        chooser.Place(150, c.nBottom);
        const QRect geometry = chooser.m_hWnd->geometry();
        EXPECT_EQ(geometry, QRect(0, c.nBottom - c.nHeight, 150, c.nHeight)) << c.nBottom;
    }
}

TEST(ControllerChooserTest, ItemsMeasureLargerWithAView)
{
    ChooserHostWindow host;
    CGrCtControllerCmb withView;
    ASSERT_TRUE(withView.Create(&host, 170, 10));
    MEASUREITEMSTRUCT measure{};
    withView.MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, 167u);
    EXPECT_EQ(measure.itemHeight, 15u);
    // This chooser is not created and so has no view. Measuring must work even then, and it falls
    // back to a smaller item.
    CGrCtControllerCmb alone;
    alone.MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, 64u);
    EXPECT_EQ(measure.itemHeight, 12u);
}

TEST(ColorComboTest, ItemsCarryTheirSwatchAsAnIconAndTheirText)
{
    ChooserHostWindow host;
    CColorCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 20}, &host, 100));
    EXPECT_EQ(combo.GetStyle() & CBS_HASSTRINGS, 0u);
    // Colours are given as COLORREF values with red in the lowest byte: 0x0000FF is red and
    // 0xFF0000 is blue. That is why the second item's swatch is compared with QColor(0, 0, 255)
    // below.
    EXPECT_EQ(combo.AddColorItem(0x0000FF, " 1"), 0);
    EXPECT_EQ(combo.AddColorItem(0xFF0000, " 2"), 1);
    auto* pCombo = qobject_cast<QComboBox*>(combo.m_hWnd);
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(1), " 2");
    // A style sheet does not repaint the swatch: it is an image.
    pCombo->setStyleSheet("QComboBox { background: yellow; }");
    const QImage swatch = pCombo->itemIcon(1).pixmap(16, 16).toImage();
    EXPECT_EQ(swatch.pixelColor(8, 8), QColor(0, 0, 255));
    // The item data is a pointer to the combo's own record for the item, not the colour itself, so
    // it has to be cast before the colour can be read.
    EXPECT_EQ(reinterpret_cast<ColorComboItem*>(combo.GetItemData(0))->m_color, 0x0000FF);
}

} // namespace
} // namespace tv
