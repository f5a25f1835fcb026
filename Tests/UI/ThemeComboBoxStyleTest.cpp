/*
 * Checks that the combo box style made for the current theme carries that theme's arrow pictures,
 * and that a real styled box paints the one for its state. NewThemeComboBoxStyle takes no argument
 * and goes by the global current theme, so the tests first install a theme through a scope object
 * and then build the style. One test compares picture paths, the other renders a box into an image
 * and judges its pixels by colour.
 */
#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/Theme.h"
#include "UI/ThemeComboBoxStyle.h"

#include <QImage>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace tv {
namespace {

// Makes the theme current for the scope and brings back the one before.
class CScopedComboTheme {
public:
    explicit CScopedComboTheme(CTheme* pTheme) : m_pPrevious(GetCurrentTheme()) { SetCurrentTheme(pTheme); }
    ~CScopedComboTheme() { SetCurrentTheme(m_pPrevious); }
    // A copy would set the previous theme again at the end of its own life, while the first scope
    // may still be in force.
    CScopedComboTheme(const CScopedComboTheme&) = delete;
    CScopedComboTheme& operator=(const CScopedComboTheme&) = delete;

private:
    CTheme* m_pPrevious;
};

// nState indexes the style's four icon ids. The id is turned into its resource path, so the tests
// can compare readable file names.
std::string ComboArrowPath(const TVQtComboBoxStyle& style, int nState)
{
    return LookUpBitmapResourcePath(style.GetArrowIcons()[nState], BITMAP_KIND_IMAGE).GetString();
}

TEST(NewThemeComboBoxStyle, TakesTheArrowPicturesOfTheTheme)
{
    // The order is that of the icon array, so state 1 of the light theme must give
    // ":icons/midiconsole/arrow_over.svg".
    const char* const states[] = {"up", "over", "down", "grey"};
    CLightTheme light;
    CDarkTheme dark;
    for (const auto& [pTheme, lpszStem] :
         {std::pair<CTheme*, const char*>{&light, "arrow"}, std::pair<CTheme*, const char*>{&dark, "arrowDM"}}) {
        const CScopedComboTheme scoped(pTheme);
        const std::unique_ptr<TVQtComboBoxStyle> pStyle(NewThemeComboBoxStyle());
        for (int nState = 0; nState < 4; ++nState) {
            EXPECT_EQ(ComboArrowPath(*pStyle, nState),
                      std::string(":icons/midiconsole/") + lpszStem + "_" + states[nState] + ".svg");
        }
    }
    // Without a current theme the call still returns a style, but its four icon ids are all 0.
    const CScopedComboTheme none(nullptr);
    const std::unique_ptr<TVQtComboBoxStyle> pPlain(NewThemeComboBoxStyle());
    EXPECT_EQ(pPlain->GetArrowIcons(), (std::array<int, 4>{}));
}

// A styled combo box drawn as the program makes it: a grey arrow when
// disabled whatever the mouse does, the hover picture under the mouse, and
// the text centred.
TEST(NewThemeComboBoxStyle, StyledBoxesShowTheStateOfTheirArrow)
{
    CLightTheme light;
    const CScopedComboTheme scoped(&light);
    // The box is built while the factory is set. The factory is emptied right afterwards so that
    // it does not reach the boxes of other tests.
    SetComboBoxStyleFactory(&NewThemeComboBoxStyle);
    TVQtStyledComboBox combo;
    SetComboBoxStyleFactory({});
    combo.addItem("Piano");
    combo.resize(140, 24);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.rect = combo.rect();
    const QRect arrow = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
    ASSERT_TRUE(arrow.isValid());
    // An 8 by 6 area centred in the arrow's rectangle. In an arrow 20 wide it starts (20 - 8) / 2
    // = 6 pixels from the left.
    const QRect picture(arrow.left() + (arrow.width() - 8) / 2, arrow.top() + (arrow.height() - 6) / 2, 8, 6);

    const auto render = [&combo] {
        QImage image(combo.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // DrawChildren alone leaves out the window background, so pixels that nothing paints stay
        // white.
        combo.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const auto countPixels = [&picture](const QImage& image, auto&& test) {
        int nCount = 0;
        // bottom() and right() of a QRect are the last pixels inside it, hence the <= in both
        // loops: 8 * 6 = 48 pixels are tested.
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            for (int x = picture.left(); x <= picture.right(); ++x)
                nCount += test(image.pixel(x, y)) ? 1 : 0;
        }
        return nCount;
    };
    const auto isInk = [](QRgb pixel) { return pixel != qRgb(255, 255, 255); };
    const auto isGrey = [](QRgb pixel) { return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel); };
    const auto isBlue = [](QRgb pixel) { return qBlue(pixel) > qRed(pixel); };

    const QImage normal = render();
    EXPECT_GT(countPixels(normal, isBlue), 0) << "the blue arrow";
    // White is not blue by this test, so equal counts mean that every inked pixel belongs to the
    // blue arrow.
    EXPECT_EQ(countPixels(normal, isInk), countPixels(normal, isBlue)) << "on no background";

    // No real mouse enters the box. This attribute is what initFrom() turns into State_MouseOver.
    combo.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hover = render();
    EXPECT_GT(countPixels(hover, isInk), countPixels(normal, isInk)) << "the hover picture has a light field";
    combo.setEnabled(false);
    const QImage disabled = render();
    // White has equal channels and counts as grey too, so without this check an empty picture
    // would pass the next one.
    EXPECT_GT(countPixels(disabled, isInk), 0);
    EXPECT_EQ(countPixels(disabled, isGrey), picture.width() * picture.height()) << "grey, whatever the mouse does";

    // The text sits in the middle of the field left of the arrow.
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // The limits start the wrong way round. If no dark pixel is found, nRight stays -1 and the
    // ASSERT_GE below fails.
    int nLeft = combo.width();
    int nRight = -1;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = field.left(); x <= field.right(); ++x) {
            if (qGray(normal.pixel(x, y)) < 160) {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
        }
    }
    ASSERT_GE(nRight, nLeft);
    // Sums of the edges are compared to avoid halves. Text from 41 to 70 in a field from 0 to 110
    // gives 111 against 110; a difference of 2 is one pixel off centre.
    EXPECT_LE(std::abs((nLeft + nRight) - (field.left() + field.right())), 2) << nLeft << ".." << nRight;
}

} // namespace
} // namespace tv
