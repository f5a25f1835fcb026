/*
 * Checks the tool button style on its own and on real buttons. The painting tests hand
 * TVQtToolBtnStyle an option made by hand and compare the pixels with the fill and picture
 * expected for each state. The others look at the style a button got, from ApplyToolButtonStyle or
 * by being built, and compare its icon ids with those of the current theme. The last one walks the
 * pages of the main window, which is shared with other tests, so it first sets the state it
 * depends on.
 */
#include "../App/AppTestSupport.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/BlueTabBar.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tv {
namespace {

constexpr int BUTTON_SIDE = 44;

QImage Render(const TVQtToolBtnStyle& style, const QStyleOptionComplex& option)
{
    QImage image(BUTTON_SIDE, BUTTON_SIDE, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent lets the tests tell what the style left alone, as those pixels keep
    // alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
    return image;
}

QImage Render(const TVQtToolBtnStyle& style, QStyle::State state)
{
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, BUTTON_SIDE, BUTTON_SIDE);
    option.state = state;
    // The text is set so that a style drawing the label would show up as a wrong pixel.
    option.text = "Open";
    return Render(style, option);
}

QString StyleIconPath(int nId)
{
    return LookUpBitmapResourcePath(nId, BITMAP_KIND_IMAGE).ToQString();
}

// The style the button owns. Under a page's style sheet Qt draws through a
// wrapper of it, so it is looked up among the button's children.
const TVQtToolBtnStyle* OwnToolButtonStyle(const QToolButton* pButton)
{
    // Only direct children are searched, which is enough because the style has the button itself
    // as its parent.
    for (const QObject* pChild : pButton->children()) {
        if (const auto* pStyle = dynamic_cast<const TVQtToolBtnStyle*>(pChild))
            return pStyle;
    }
    return nullptr;
}

// Lists the ids in state order, which is also the order the style keeps them in. The current theme
// is asked at the time of the call.
std::array<int, 4> ThemeIcons(int nCommand, bool bWide)
{
    std::array<int, 4> icons;
    for (int nState = 0; nState < 4; ++nState)
        icons[nState] = GetCurrentTheme()->GetCommandIcon(nCommand, nState, 0, bWide);
    return icons;
}

struct StateCase {
    const char* lpszName;
    QStyle::State state;
    // Index into the four icon ids of a style.
    int nIconState;
    int nFillRole;   // -1: no fill
};

// The rows with several flags fix which one wins. Checked beats the mouse, and a missing
// State_Enabled beats both: the last row has the mouse over it and is checked, yet expects the
// disabled picture and no fill.
const StateCase BUTTON_STATES[] = {
    {"normal", QStyle::State_Enabled, THEME_STATE_NORMAL, -1},
    {"hovered", QStyle::State_Enabled | QStyle::State_MouseOver, THEME_STATE_HOVER, THEME_BUTTON_HOVER},
    {"checked", QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver, THEME_STATE_PRESSED,
     THEME_BUTTON_CHECKED},
    {"pressed", QStyle::State_Enabled | QStyle::State_Sunken, THEME_STATE_PRESSED, THEME_BUTTON_CHECKED},
    {"disabled", QStyle::State_MouseOver | QStyle::State_On, THEME_STATE_DISABLED, -1},
};

// The rounded highlight fills the button but leaves its corners; no label or
// frame is drawn. Ids without a picture, so that only the fill shows.
TEST(TVQtToolBtnStyle, FillsTheRoundedHighlightByState)
{
    const TVQtToolBtnStyle style({878, 879, 880, 884});
    for (const StateCase& c : BUTTON_STATES) {
        const QImage image = Render(style, c.state);
        SCOPED_TRACE(c.lpszName);
        const QColor expected = c.nFillRole < 0 ? QColor(Qt::transparent) : GetCurrentTheme()->GetColor(c.nFillRole);
        // With a radius of 6 the lower right arc has its centre at (38, 38). The far corner of
        // pixel (42, 39) is 5 and 2 away from it, about 5.4, so the pixel is fully filled. The
        // nearest corner of pixel (43, 43) is 5 and 5 away, about 7.1, so it stays empty.
        for (const QPoint& point : {QPoint(22, 1), QPoint(1, 22), QPoint(22, 22), QPoint(42, 42 - 3)})
            EXPECT_EQ(image.pixelColor(point), expected) << point.x() << "," << point.y();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(43, 43)), 0);
    }
}

TEST(TVQtToolBtnStyle, DrawsNothingForAWrongOption)
{
    const TVQtToolBtnStyle style({521, 521, 520, 522});
    QStyleOptionComplex complex;
    complex.rect = QRect(0, 0, BUTTON_SIDE, BUTTON_SIDE);
    // This state would give a hover fill, so an empty image proves that nothing was drawn at all.
    complex.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    QStyleOptionToolButton versionZero;
    versionZero.rect = complex.rect;
    versionZero.state = complex.state;
    // qstyleoption_cast refuses an option whose version is below that of the wanted type, which is
    // 1 here. The first option is refused for its type.
    versionZero.version = 0;
    for (const QStyleOptionComplex* pOption : {&complex, static_cast<QStyleOptionComplex*>(&versionZero)}) {
        const QImage image = Render(style, *pOption);
        QImage empty(BUTTON_SIDE, BUTTON_SIDE, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        EXPECT_EQ(image, empty);
    }
}

TEST(TVQtToolBtnStyle, PaintsThePictureOfTheState)
{
    const std::array<int, 4> icons = ThemeIcons(57601, false);
    // Without the file both images would hold just the fill and agree for the wrong reason.
    ASSERT_TRUE(QFile::exists(StyleIconPath(icons[0])));
    const TVQtToolBtnStyle style(icons);
    for (const StateCase& c : BUTTON_STATES) {
        SCOPED_TRACE(c.lpszName);
        QImage expected(BUTTON_SIDE, BUTTON_SIDE, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // comparison.
            QPainter painter(&expected);
            if (c.nFillRole >= 0) {
                // The images must agree in every pixel, so smoothing, radius and the order of fill
                // before picture have to be the same as in the style.
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setPen(Qt::NoPen);
                painter.setBrush(GetCurrentTheme()->GetColor(c.nFillRole));
                painter.drawRoundedRect(QRect(0, 0, BUTTON_SIDE, BUTTON_SIDE), 6, 6, Qt::AbsoluteSize);
            }
            QIcon(StyleIconPath(icons[c.nIconState])).paint(&painter, QRect(0, 0, BUTTON_SIDE, BUTTON_SIDE), Qt::AlignLeft);
        }
        const QImage image = Render(style, c.state);
        EXPECT_EQ(image, expected);
        // The picture itself shows, not only the fill.
        QImage fillOnly(BUTTON_SIDE, BUTTON_SIDE, QImage::Format_ARGB32_Premultiplied);
        fillOnly.fill(c.nFillRole < 0 ? QColor(Qt::transparent) : GetCurrentTheme()->GetColor(c.nFillRole));
        // Compares the centre, which the fill covers evenly; a different colour there can only
        // come from the picture.
        EXPECT_NE(image.pixelColor(22, 22), fillOnly.pixelColor(22, 22));
    }
}

TEST(ApplyToolButtonStyle, InstallsAStyleOwnedByTheButtonAndDeletesTheOldOne)
{
    // Held by a pointer so that the button can be destroyed in the middle of the test.
    auto pButton = std::make_unique<QToolButton>();
    ApplyToolButtonStyle(pButton.get(), 57601, false);
    // A QPointer turns null when its object is deleted, so it shows the style's end without owning
    // it.
    QPointer<QStyle> pFirst = pButton->style();
    const auto* pStyle = dynamic_cast<const TVQtToolBtnStyle*>(pFirst.data());
    ASSERT_NE(pStyle, nullptr);
    // The normal and hover states share picture 521; pressed is 520 and disabled 522.
    EXPECT_EQ(pStyle->GetIcons(), (std::array<int, 4>{521, 521, 520, 522}));
    EXPECT_EQ(pFirst->parent(), pButton.get());

    ApplyToolButtonStyle(pButton.get(), 16473, true);
    // The replaced style must be gone at once, not wait as a child for the end of the button.
    EXPECT_TRUE(pFirst.isNull());
    pStyle = dynamic_cast<const TVQtToolBtnStyle*>(pButton->style());
    ASSERT_NE(pStyle, nullptr);
    EXPECT_EQ(StyleIconPath(pStyle->GetIcons()[0]), ":/icons/palettes/BarlinesRepeats/b08_ls_color.svg");

    QPointer<QStyle> pSecond = pButton->style();
    // The second style is a child of the button and goes with it.
    pButton.reset();
    EXPECT_TRUE(pSecond.isNull());
}

TEST(ApplyToolButtonStyle, StatusBarPageViewButtonsShowTheirPictures)
{
    for (int nID = 902; nID <= 906; ++nID) {
        // No style is applied here: the button has it from its constructor.
        const CTVToolBtn button(QSize(24, 18), nID, nullptr);
        const auto* pStyle = dynamic_cast<const TVQtToolBtnStyle*>(button.style());
        ASSERT_NE(pStyle, nullptr) << nID;
        EXPECT_EQ(pStyle->GetIcons(), ThemeIcons(nID, false)) << nID;
    }
    const CTVToolBtn vertical(QSize(24, 18), 905, nullptr);
    const auto* pStyle = dynamic_cast<const TVQtToolBtnStyle*>(vertical.style());
    ASSERT_NE(pStyle, nullptr);
    EXPECT_EQ(StyleIconPath(pStyle->GetIcons()[0]), ":/icons/statusbar/Vertical_up.png");
    // Index 3 is the disabled state, whose picture is the grey one.
    EXPECT_EQ(StyleIconPath(pStyle->GetIcons()[3]), ":/icons/statusbar/Vertical_grey.png");
}

// Every button of the mode pages, the narrow undo and redo lists included,
// shows its command's pictures, no text, and its command's name as tool tip.
TEST(ApplyToolButtonStyle, EveryModePageButtonShowsItsPicture)
{
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    // The voice buttons show a score view's voice, which the earlier tests'
    // views may have left at another; voice 1, shown, is the commands' own.
    apptest::MainWindow().SetVoiceButtons(1, true);
    int nButtons = 0;
    for (const int nPage : {PAGE_INPUT_OUTPUT, PAGE_NOTE_EDITOR, PAGE_TOOLS, PAGE_PLAYBACK, PAGE_IMAGE_EDITOR,
                            PAGE_PRINT_PREVIEW}) {
        const TVQtBluePageWidget* pPage = bar.GetPage(nPage);
        // A page may be absent and is skipped; the count after the loop makes sure that the test
        // did not pass by checking nothing.
        if (pPage == nullptr)
            continue;
        // findChildren searches all levels, so buttons inside nested widgets are checked too.
        for (const CTVToolBtn* pButton : pPage->findChildren<CTVToolBtn*>()) {
            const int nCommand = pButton->GetID();
            // The page arrows are pictures without a command.
            if (pButton == pPage->GetLeftButton() || pButton == pPage->GetRightButton())
                continue;
            SCOPED_TRACE(nCommand);
            EXPECT_TRUE(pButton->text().isEmpty());
            EXPECT_EQ(pButton->toolTip(), GetCommandStrings(nCommand).strToolTip.ToQString());
            EXPECT_FALSE(pButton->toolTip().isEmpty());
            // button->style() could return Qt's wrapper here, so the style is looked up among the
            // children.
            const TVQtToolBtnStyle* pStyle = OwnToolButtonStyle(pButton);
            ASSERT_NE(pStyle, nullptr);
            EXPECT_EQ(pStyle->GetIcons(), ThemeIcons(nCommand, false));
            ++nButtons;
        }
    }
    EXPECT_GT(nButtons, 0);
    // The wide buttons measure 33 pixels across and the narrow lists 15, all with a height of 45.
    // They are looked up by command, so a missing one fails by its id.
    for (const auto& [nCommand, size] : {std::pair{57643, QSize(33, 45)}, std::pair{34110, QSize(15, 45)},
                                         std::pair{57644, QSize(33, 45)}, std::pair{34111, QSize(15, 45)}}) {
        const QToolButton* pButton = bar.FindButton(PAGE_NOTE_EDITOR, nCommand);
        ASSERT_NE(pButton, nullptr) << nCommand;
        EXPECT_EQ(pButton->size(), size) << nCommand;
        EXPECT_NE(OwnToolButtonStyle(pButton), nullptr) << nCommand;
    }
}

} // namespace
} // namespace tv
