/*
 * Checks the custom Qt widgets and styles behind the controls: grouped radio buttons, a combo box
 * that draws its own arrow and label, a list that sizes itself to its rows, and the row actions of
 * a list. The drawing tests paint into transparent images and compare them with an expected
 * picture or measure the painted area. Where the style hands work on, the application's style
 * supplies the expected result, so those checks do not depend on the platform's look. A recording
 * style shows which parts a box asks to have drawn.
 */
#include "Mac/MacMFC/Controls/AutoSizeListWidget.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"

#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(RadioButtonG, StandsForItsGroup)
{
    QWidget form;
    QButtonGroup group;
    auto* pFirst = new TVQtRadioButtonG(&form);
    auto* pSecond = new QRadioButton(&form);
    auto* pThird = new QRadioButton(&form);
    // Positions follow the order of adding, so the valid ones are 0 to 2, and 3 is the first
    // outside.
    for (QAbstractButton* pButton : std::vector<QAbstractButton*>{pFirst, pSecond, pThird})
        group.addButton(pButton);

    EXPECT_EQ(GetCheckedInGroup(pFirst), -1);
    CheckInGroup(pFirst, 2);
    EXPECT_TRUE(pThird->isChecked());
    EXPECT_EQ(GetCheckedInGroup(pFirst), 2);
    CheckInGroup(pFirst, 3);
    EXPECT_EQ(GetCheckedInGroup(pFirst), 2) << "a position outside the group changes nothing";

    // Enabling and disabling goes from the group's first button to the others, which are plain
    // radio buttons and do nothing for it themselves.
    pFirst->setEnabled(false);
    EXPECT_FALSE(pSecond->isEnabled());
    EXPECT_FALSE(pThird->isEnabled());
    pFirst->setEnabled(true);
    EXPECT_TRUE(pThird->isEnabled());

    QRadioButton lone;
    // The button is checked on purpose, to show that -1 comes from the missing group and not from
    // its state. Checking by position must put up with that as well.
    lone.setChecked(true);
    EXPECT_EQ(GetCheckedInGroup(&lone), -1) << "no group";
    CheckInGroup(&lone, 0);
}

// Records what the combo box asks of its style.
class CRecordingStyle : public TVQtComboBoxStyle {
public:
    // Notes the requested parts and then lets the base class draw, so that whatever the base draws
    // in turn still passes through this object.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget) const override
    {
        if (control == CC_ComboBox)
            drawnSubControls.push_back(pOption->subControls);
        TVQtComboBoxStyle::drawComplexControl(control, pOption, pPainter, pWidget);
    }
    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget) const override
    {
        if (element == CE_ComboBoxLabel)
            ++nLabels;
        TVQtComboBoxStyle::drawControl(element, pOption, pPainter, pWidget);
    }
    // The drawing functions are const in QStyle, so the records have to be mutable.
    mutable std::vector<QStyle::SubControls> drawnSubControls;
    mutable int nLabels = 0;
};

TEST(StyledComboBox, PaintsThroughTheStyleItsFactoryMakes)
{
    {
        TVQtStyledComboBox plain;
        EXPECT_NE(qobject_cast<TVQtComboBoxStyle*>(plain.style()), nullptr);
        EXPECT_EQ(plain.style()->parent(), &plain) << "the box owns its style";
    }

    CRecordingStyle* pMade = nullptr;
    // The factory is shared by all boxes and this one refers to a local variable, so it is taken
    // out again right after the single box that should use it has been built.
    SetComboBoxStyleFactory([&] { return pMade = new CRecordingStyle; });
    TVQtStyledComboBox combo;
    SetComboBoxStyleFactory({});
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(combo.style(), pMade);
    combo.addItem("Piano");
    combo.resize(120, 24);

    QImage image(120, 24, QImage::Format_ARGB32_Premultiplied);
    combo.render(&image);
    // Each rendering adds one entry, so entry 0 belongs to the box with its arrow and entry 1 to
    // the box without it.
    ASSERT_EQ(pMade->drawnSubControls.size(), 1u);
    EXPECT_TRUE(pMade->drawnSubControls[0] & QStyle::SC_ComboBoxArrow);
    EXPECT_EQ(pMade->nLabels, 1) << "the label comes with the complex control";

    combo.SetDrawArrow(false);
    combo.render(&image);
    ASSERT_EQ(pMade->drawnSubControls.size(), 2u);
    EXPECT_FALSE(pMade->drawnSubControls[1] & QStyle::SC_ComboBoxArrow);
    EXPECT_TRUE(pMade->drawnSubControls[1] & QStyle::SC_ComboBoxEditField);
}

// The light theme's arrow pictures: normal, hover, pressed, disabled.
constexpr std::array<int, 4> COMBO_TEST_ARROWS = {64262, 64264, 64263, 64265};
constexpr QSize COMBO_TEST_SIZE(120, 24);

// A fresh option asks for all sub-controls, so the arrow is included unless a test takes it out.
QStyleOptionComboBox ComboTestOption(QStyle::State state, const QString& strText = QString())
{
    QStyleOptionComboBox option;
    option.rect = QRect(QPoint(0, 0), COMBO_TEST_SIZE);
    option.state = state;
    option.currentText = strText;
    option.palette.setColor(QPalette::ButtonText, Qt::black);
    return option;
}

// Starts from a transparent image, so every pixel that is not transparent afterwards was painted
// by the style. The widget may be null, as a style can be asked to draw without one.
QImage RenderComboStyle(const TVQtComboBoxStyle& style, const QStyleOptionComboBox& option,
                        const QWidget* pWidget = nullptr)
{
    QImage image(COMBO_TEST_SIZE, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter, pWidget);
    return image;
}

// Takes any QStyle, so the same drawing can be made with the application's style for comparison.
QImage RenderComboLabel(const QStyle& style, const QStyleOptionComboBox& option)
{
    QImage image(COMBO_TEST_SIZE, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_ComboBoxLabel, &option, &painter);
    return image;
}

// The part of an image that is not transparent, or an empty rectangle.
QRect ComboInkBounds(const QImage& image)
{
    // Uniting with an empty rectangle gives the other one, so the first painted pixel starts the
    // bounds. Pixels at (3, 4) and (10, 6) give a rectangle 8 wide and 3 high.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The arrow picture of each state, scaled into 8 x 6 pixels at the centre of
// the arrow's place, and nothing else: no frame, no background.
TEST(TVQtComboBoxStyle, DrawsTheArrowPictureOfTheState)
{
    // Pins the fourth ID to the grey picture, on which the check of equal colour channels further
    // down relies.
    ASSERT_EQ(LookUpBitmapResourcePath(COMBO_TEST_ARROWS[3], BITMAP_KIND_IMAGE), ":icons/midiconsole/arrow_grey.svg");
    const TVQtComboBoxStyle style(COMBO_TEST_ARROWS);
    const QStyleOptionComboBox plain = ComboTestOption(QStyle::State_Enabled);
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &plain, QStyle::SC_ComboBoxArrow);
    ASSERT_EQ(arrow, QApplication::style()->subControlRect(QStyle::CC_ComboBox, &plain, QStyle::SC_ComboBoxArrow))
        << "with the arrow shown, its place is the application style's";
    // Half the space left over goes before the picture: an arrow place 20 wide and 24 high puts it
    // 6 to the right and 9 down.
    const QRect expectedRect(arrow.left() + (arrow.width() - 8) / 2, arrow.top() + (arrow.height() - 6) / 2, 8, 6);

    struct Case {
        const char* lpszName;
        QStyle::State state;
        int nPicture;
    };
    // The states have a rank: a missing State_Enabled outweighs everything else, and pressed
    // outweighs hovered. The combined cases are there to hold that order.
    const Case cases[] = {
        {"normal", QStyle::State_Enabled, TVQtComboBoxStyle::arrowNormal},
        {"hovered", QStyle::State_Enabled | QStyle::State_MouseOver, TVQtComboBoxStyle::arrowHover},
        {"pressed under the mouse", QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken,
         TVQtComboBoxStyle::arrowPressed},
        {"pressed", QStyle::State_Enabled | QStyle::State_Sunken, TVQtComboBoxStyle::arrowPressed},
        {"disabled", QStyle::State_None, TVQtComboBoxStyle::arrowDisabled},
        {"disabled under the mouse", QStyle::State_MouseOver | QStyle::State_Sunken, TVQtComboBoxStyle::arrowDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        const QImage image = RenderComboStyle(style, ComboTestOption(c.state));
        const CBitmap bitmap(COMBO_TEST_ARROWS[c.nPicture], BITMAP_KIND_IMAGE);
        ASSERT_NE(bitmap.GetQPixmap(), nullptr);
        QImage expected(COMBO_TEST_SIZE, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        // The expected picture is scaled by the same Qt call, so the images can be compared
        // exactly. The temporary painter ends with this statement and releases the image before it
        // is read.
        QPainter(&expected).drawPixmap(expectedRect, *bitmap.GetQPixmap());
        EXPECT_EQ(image, expected);
        EXPECT_TRUE(expectedRect.contains(ComboInkBounds(image))) << "nothing outside the arrow";
        // Two blank images would also be equal, so the picture must have left some ink.
        EXPECT_FALSE(ComboInkBounds(image).isEmpty());
    }

    // The disabled arrow is grey: every pixel it covers has equal channels.
    const QImage disabled = RenderComboStyle(style, ComboTestOption(QStyle::State_MouseOver));
    // Pixels the arrow leaves transparent have all channels at zero and pass too, so the whole
    // rectangle can be scanned.
    for (int y = expectedRect.top(); y <= expectedRect.bottom(); ++y) {
        for (int x = expectedRect.left(); x <= expectedRect.right(); ++x) {
            const QRgb pixel = disabled.pixel(x, y);
            EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << x << "," << y;
        }
    }

    const TVQtComboBoxStyle pictureless;
    EXPECT_TRUE(ComboInkBounds(RenderComboStyle(pictureless, plain)).isEmpty()) << "ids without a picture";
}

TEST(TVQtComboBoxStyle, WithoutTheArrowTheTextTakesTheWholeBox)
{
    const TVQtComboBoxStyle style(COMBO_TEST_ARROWS);
    QStyleOptionComboBox withArrow = ComboTestOption(QStyle::State_Enabled);
    QStyleOptionComboBox withoutArrow = withArrow;
    // The arrow can be missing in two ways: left out of the option, as here, or switched off on
    // the widget, as in the box below.
    withoutArrow.subControls &= ~QStyle::SC_ComboBoxArrow;
    TVQtStyledComboBox hidden;
    hidden.SetDrawArrow(false);
    TVQtStyledComboBox shown;
    const QStyle* pApp = QApplication::style();
    const QRect whole(QPoint(0, 0), COMBO_TEST_SIZE);

    struct Case {
        const char* lpszName;
        const QStyleOptionComboBox* pOption;
        const QWidget* pWidget;
        bool bOwn;
    };
    // Either way is enough on its own: the second case still has the arrow in its option, and the
    // widget's setting wins. Without a widget only the option counts.
    const Case cases[] = {
        {"no arrow sub-control", &withoutArrow, nullptr, true},
        {"a box with the arrow switched off", &withArrow, &hidden, true},
        {"a box that shows its arrow", &withArrow, &shown, false},
        {"no box", &withArrow, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        for (const QStyle::SubControl sub : {QStyle::SC_ComboBoxEditField, QStyle::SC_ComboBoxListBoxPopup}) {
            // With no arrow, the text and the popup list get all 120 by 24 pixels; otherwise the
            // application's style decides.
            EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, c.pOption, sub, c.pWidget),
                      c.bOwn ? whole : pApp->subControlRect(QStyle::CC_ComboBox, c.pOption, sub, c.pWidget))
                << sub;
        }
        const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, c.pOption, QStyle::SC_ComboBoxArrow, c.pWidget);
        if (c.bOwn)
            EXPECT_EQ(arrow, QRect(0, 0, 0, 0));
        else
            EXPECT_TRUE(arrow.isValid());
        // The frame is left to the application's style in all four cases, with or without the
        // arrow.
        EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, c.pOption, QStyle::SC_ComboBoxFrame, c.pWidget),
                  pApp->subControlRect(QStyle::CC_ComboBox, c.pOption, QStyle::SC_ComboBoxFrame, c.pWidget));
    }
    EXPECT_TRUE(ComboInkBounds(RenderComboStyle(style, withoutArrow)).isEmpty()) << "no arrow drawn";
}

// The label of a box that is not editable is centred in the edit field
// narrowed by a pixel each side; an editable box's goes to the application's
// style, which leaves the text to the line edit at the left.
TEST(TVQtComboBoxStyle, CentresTheLabelOfABoxThatIsNotEditable)
{
    const TVQtComboBoxStyle style(COMBO_TEST_ARROWS);
    QStyleOptionComboBox option = ComboTestOption(QStyle::State_Enabled, "Mi");
    // With only the edit field requested, the field is the whole box, so the text should sit in
    // the middle of the image.
    option.subControls = QStyle::SC_ComboBoxEditField;
    const QRect text = ComboInkBounds(RenderComboStyle(style, option));
    ASSERT_FALSE(text.isEmpty());
    // For centred ink the first and last columns add up to 119, as 50 and 69 do. A sum off by 2
    // means a shift of one pixel, which allows for rounding and the shape of the letters.
    EXPECT_LE(std::abs((text.left() + text.right()) - (COMBO_TEST_SIZE.width() - 1)), 2)
        << text.left() << ".." << text.right();

    // With the arrow back the field is narrower, so the label is compared with the same text drawn
    // into that field.
    option.subControls |= QStyle::SC_ComboBoxArrow;
    const QRect field = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField);
    QImage expected(COMBO_TEST_SIZE, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The painter's own block ends it before the image is compared.
        QPainter painter(&expected);
        QApplication::style()->drawItemText(&painter, field.adjusted(1, 0, -1, 0), Qt::AlignCenter, option.palette,
                                            true, "Mi", QPalette::ButtonText);
    }
    EXPECT_EQ(RenderComboLabel(style, option), expected);

    option.editable = true;
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
    // The option still carries the text, but for an editable box no label may appear, so all ink
    // must lie within the arrow's place.
    EXPECT_TRUE(arrow.contains(ComboInkBounds(RenderComboStyle(style, option)))) << "the arrow only";
    EXPECT_EQ(RenderComboLabel(style, option), RenderComboLabel(*QApplication::style(), option));

    // Drawn as a whole, the editable box's text starts at the left.
    TVQtStyledComboBox box;
    box.setStyle(new TVQtComboBoxStyle(COMBO_TEST_ARROWS));
    // setStyle does not take ownership, so the box is made the style's parent to have it deleted
    // along with the box.
    box.style()->setParent(&box);
    box.setEditable(true);
    box.addItem("Mi");
    box.resize(COMBO_TEST_SIZE);
    QImage whole(COMBO_TEST_SIZE, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    box.render(&whole);
    // Starts at 120, beyond any column, so a box with no dark text at all fails the final check
    // too.
    int nLeftmostInk = COMBO_TEST_SIZE.width();
    for (int y = 0; y < whole.height(); ++y) {
        // Only the left half is searched, which keeps the arrow at the right out of the result.
        for (int x = 0; x < COMBO_TEST_SIZE.width() / 2; ++x) {
            if (qGray(whole.pixel(x, y)) < 96)
                nLeftmostInk = std::min(nLeftmostInk, x);
        }
    }
    // The limit is column 30; centred text this short would begin well beyond it.
    EXPECT_LT(nLeftmostInk, COMBO_TEST_SIZE.width() / 4) << "not centred";
}

TEST(StyledComboBox, OnlyAnEditableBoxGetsATransparentEdit)
{
    QComboBox editable;
    editable.setEditable(true);
    MakeEditTransparent(&editable);
    EXPECT_EQ(editable.lineEdit()->styleSheet(), "QLineEdit { background: transparent; }");

    QComboBox fixed;
    // A box that is not editable has no line edit, and the call must neither create one nor use
    // the null pointer. A null box is accepted too.
    MakeEditTransparent(&fixed);
    EXPECT_EQ(fixed.lineEdit(), nullptr);
    MakeEditTransparent(nullptr);
}

TEST(AutoSizeListWidget, SizesForItsFirstRows)
{
    TVQtAutoSizeListWidget list(nullptr, 3);
    EXPECT_EQ(list.sizeHint().height(), 0) << "no rows, no frame";
    for (int i = 0; i < 10; ++i)
        list.addItem(QString("Row %1").arg(i));
    // Row height depends on the font, so the expected sizes are built from the list's own value.
    // With rows of 17 and a frame of 1, three rows give 3 * 17 + 2 = 53.
    const int nRow = list.sizeHintForRow(0);
    // A row height of zero would let the size checks pass without showing anything about the row
    // limit.
    ASSERT_GT(nRow, 0);
    EXPECT_EQ(list.sizeHint().height(), 3 * nRow + 2 * list.frameWidth());
    EXPECT_EQ(list.sizeHint().width(), list.sizeHintForColumn(0) + 2 * list.frameWidth());
    // The limit is now above the ten rows present, so the row count decides the height.
    list.SetMaxRows(20);
    EXPECT_EQ(list.sizeHint().height(), 10 * nRow + 2 * list.frameWidth()) << "no more rows than there are";
    // A minimum of zero lets a layout make the list smaller than its preferred height.
    EXPECT_EQ(list.minimumSizeHint().height(), 0);
}

std::string Rows(const QListWidget& list)
{
    std::string rows;
    for (int i = 0; i < list.count(); ++i)
        rows += list.item(i)->text().toStdString();
    return rows;
}

TEST(ListWidgetRows, MoveAndRemoveTheCurrentRow)
{
    enum Command { Up, Down, Remove };
    struct Case {
        int nCurrent;
        Command command;
        const char* pszRows;
        int nCurrentAfter;
    };
    // A moved row stays current: "b" goes up from 1 to 0 and the selection goes with it. After
    // removing "b" the current row is still 1, which is now "c".
    const Case cases[] = {
        {0, Up, "abc", 0},   // the first row does not move up
        {1, Up, "bac", 0},
        {1, Down, "acb", 2},
        {2, Down, "abc", 2},   // nor the last one down
        {-1, Down, "abc", -1},   // nothing without a current row
        {1, Remove, "ac", 1},
        {-1, Remove, "abc", -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own list, because the actions change both the rows and the current
        // one.
        QListWidget list;
        list.addItems({"a", "b", "c"});
        list.setCurrentRow(c.nCurrent);
        const auto action = c.command == Up     ? ListWidgetMoveUpAction(&list)
                          : c.command == Down ? ListWidgetMoveDownAction(&list)
                                              : ListWidgetRemoveAction(&list);
        action();
        EXPECT_EQ(Rows(list), c.pszRows) << c.nCurrent << " " << c.command;
        EXPECT_EQ(list.currentRow(), c.nCurrentAfter) << c.nCurrent << " " << c.command;
    }

    // The action may outlive its list, so it has to notice that the list was deleted instead of
    // using the old pointer.
    auto pList = std::make_unique<QListWidget>();
    const auto remove = ListWidgetRemoveAction(pList.get());
    pList.reset();
    remove();   // the list is gone: nothing happens
}

} // namespace
} // namespace tv
