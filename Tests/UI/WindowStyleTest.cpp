/*
 * Checks the window style of document windows at three levels. Geometry tests ask it for the
 * rectangles of the title bar's parts, and drawing tests paint a title bar or frame into an image
 * and read back pixels. The last test opens real documents and follows the style from its
 * installation to its destruction. The helpers build one title-bar option that both the rectangle
 * queries and the painting use, so the pixels can be looked up at the positions the geometry
 * gives.
 */
#include "../App/AppTestSupport.h"
#include "../TestData.h"

#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "UI/WindowStyle.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// QRect::right() is the last column inside the rectangle, so for this width it is 399, and the
// offsets below count from there.
constexpr int TITLE_TEST_WIDTH = 400;
// The grey the bar is filled with; finding it at a pixel means that nothing else was drawn there.
const QColor TITLE_TEST_BACKGROUND("#dddddd");
// A document window's: system menu, minimise and maximise.
constexpr Qt::WindowFlags TITLE_TEST_FLAGS =
    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// Describes a title bar at the origin with every sub-control asked for. The flags and the window
// state then decide which buttons are visible, and a test can take sub-controls out again.
QStyleOptionTitleBar TitleBarOption(Qt::WindowFlags flags, Qt::WindowStates windowState = Qt::WindowNoState,
                                    int nHeight = 28)
{
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, TITLE_TEST_WIDTH, nHeight);
    option.state = QStyle::State_Enabled;
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = flags;
    // The style option keeps the window state as a plain int, hence the cast.
    option.titleBarState = static_cast<int>(windowState);
    return option;
}

// Paints the whole bar into a fresh image of its own size, so image coordinates equal title-bar
// coordinates.
QImage RenderTitleBar(const TVQtWindowStyle& style, const QStyleOptionTitleBar& option)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; clearing it keeps unpainted pixels from matching a
    // colour by chance.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font = painter.font();
    // A font size in pixels keeps the text height independent of the image's resolution.
    font.setPixelSize(16);
    painter.setFont(font);
    style.drawComplexControl(QStyle::CC_TitleBar, &option, &painter);
    return image;
}

// The title-bar rectangles of the buttons, by sub-control.
std::map<int, QRect> TitleButtonRects(const TVQtWindowStyle& style, const QStyleOptionTitleBar& option)
{
    // All seven buttons are asked for, hidden ones included, so that callers can check that those
    // have no rectangle.
    std::map<int, QRect> rects;
    for (const QStyle::SubControl button :
         {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarMaxButton, QStyle::SC_TitleBarCloseButton,
          QStyle::SC_TitleBarNormalButton, QStyle::SC_TitleBarShadeButton, QStyle::SC_TitleBarUnshadeButton,
          QStyle::SC_TitleBarContextHelpButton})
        rects[button] = style.subControlRect(QStyle::CC_TitleBar, &option, button);
    return rects;
}

// The title bar and the frame get fixed sizes; the scroll bar stands for a metric that must still
// agree with the application's style.
TEST(TVQtWindowStyle, GivesTheTitleBarAndFrameTheirSizes)
{
    const TVQtWindowStyle style;
    EXPECT_EQ(style.pixelMetric(QStyle::PM_TitleBarHeight), 28);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 6);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST(TVQtWindowStyle, ButtonsAreTheBarHeightTimesOnePointZeroSevenTruncated)
{
    const TVQtWindowStyle style;
    // Pairs of bar height and expected button width. At height 28 the button starts at 399 - 30 =
    // 369.
    for (const auto& [nHeight, nWidth] : {std::pair{20, 21}, std::pair{24, 25}, std::pair{28, 30}, std::pair{30, 32}}) {
        const QStyleOptionTitleBar option = TitleBarOption(Qt::WindowSystemMenuHint, Qt::WindowNoState, nHeight);
        // The left edge is right() minus the width, so a button 30 wide covers columns 369 to 398
        // and leaves column 399 to the bar.
        EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton),
                  QRect(option.rect.right() - nWidth, 0, nWidth, nHeight))
            << nHeight;
    }
}

// The visible buttons lie against the right edge in button order: minimise,
// restore, maximise, close, context help, shade, unshade. Restore takes
// maximise's place when the window is maximised.
TEST(TVQtWindowStyle, PacksTheVisibleButtonsAgainstTheRightEdge)
{
    const TVQtWindowStyle style;
    struct Case {
        const char* lpszName;
        Qt::WindowFlags flags;
        Qt::WindowStates state;
        // Buttons missing from the map must be hidden, and the size of the map also gives the room
        // the label loses.
        std::map<int, int> offsets;   // visible button -> its left edge minus R.right
    };
    // The offsets go in steps of 30, the button width at height 28. Restore takes the minimise
    // place in a minimised window and the maximise place in a maximised one, but only if that
    // button's hint is set. Close depends on the system menu hint: without it the other buttons
    // move one place to the right.
    const Case cases[] = {
        {"normal", TITLE_TEST_FLAGS, Qt::WindowNoState,
         {{QStyle::SC_TitleBarMinButton, -90}, {QStyle::SC_TitleBarMaxButton, -60}, {QStyle::SC_TitleBarCloseButton, -30}}},
        {"maximised", TITLE_TEST_FLAGS, Qt::WindowMaximized,
         {{QStyle::SC_TitleBarMinButton, -90}, {QStyle::SC_TitleBarNormalButton, -60}, {QStyle::SC_TitleBarCloseButton, -30}}},
        {"minimised", TITLE_TEST_FLAGS, Qt::WindowMinimized,
         {{QStyle::SC_TitleBarNormalButton, -90}, {QStyle::SC_TitleBarMaxButton, -60}, {QStyle::SC_TitleBarCloseButton, -30}}},
        {"no system menu", Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, Qt::WindowNoState,
         {{QStyle::SC_TitleBarMinButton, -60}, {QStyle::SC_TitleBarMaxButton, -30}}},
        {"context help", Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint, Qt::WindowNoState,
         {{QStyle::SC_TitleBarCloseButton, -60}, {QStyle::SC_TitleBarContextHelpButton, -30}}},
        {"shade", Qt::WindowSystemMenuHint | Qt::WindowShadeButtonHint, Qt::WindowNoState,
         {{QStyle::SC_TitleBarCloseButton, -90}, {QStyle::SC_TitleBarShadeButton, -60},
          {QStyle::SC_TitleBarUnshadeButton, -30}}},
        {"maximised without the maximise hint", Qt::WindowSystemMenuHint, Qt::WindowMaximized,
         {{QStyle::SC_TitleBarCloseButton, -30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        const QStyleOptionTitleBar option = TitleBarOption(c.flags, c.state);
        const int nRight = option.rect.right();
        for (const auto& [nButton, rect] : TitleButtonRects(style, option)) {
            const auto it = c.offsets.find(nButton);
            // A hidden button must give an invalid rectangle, not one left at some old position.
            if (it == c.offsets.end())
                EXPECT_FALSE(rect.isValid()) << "hidden " << nButton;
            else
                EXPECT_EQ(rect, QRect(nRight + it->second, 0, 30, 28)) << nButton;
        }
        // The label runs from after the system menu to before the buttons,
        // 4 pixels in on both sides.
        const bool bMenu = c.flags.testFlag(Qt::WindowSystemMenuHint);
        const QRect label = style.subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel);
        // With a system menu the label starts at 2 + 28 - 1 + 4 = 33, without one at 4.
        EXPECT_EQ(label.left(), (bMenu ? 2 + 28 - 1 : 0) + 4);
        // With three buttons the label ends at 399 - 90 - 4 = 305.
        EXPECT_EQ(label.right(), nRight - 30 * static_cast<int>(c.offsets.size()) - 4);
    }

    QStyleOptionTitleBar withoutClose = TitleBarOption(TITLE_TEST_FLAGS);
    // The window flags still allow a close button; only the request for it is taken away.
    withoutClose.subControls &= ~QStyle::SC_TitleBarCloseButton;
    const std::map<int, QRect> rects = TitleButtonRects(style, withoutClose);
    EXPECT_FALSE(rects.at(QStyle::SC_TitleBarCloseButton).isValid()) << "a sub-control the option lacks";
    // The gap is closed: maximise moves from -60 to -30.
    EXPECT_EQ(rects.at(QStyle::SC_TitleBarMaxButton).left(), withoutClose.rect.right() - 30);
    // The system menu is a square as high as the bar, 2 pixels in from the left.
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &withoutClose, QStyle::SC_TitleBarSysMenu), QRect(2, 0, 28, 28));
    // A sub-control that is no part of the title bar gets the null rectangle.
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &withoutClose, QStyle::SC_CustomBase), QRect());
}

// Builds the reference for a button in the way the bar should show it: the grey first, then the
// picture stretched over the whole button, so that transparent parts of the picture compare
// correctly.
QImage ExpectedButton(int nIconId, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(TITLE_TEST_BACKGROUND);
    const CBitmap bitmap(nIconId, BITMAP_KIND_IMAGE);
    // A picture that gives no pixmap leaves plain grey. The painter is a temporary that ends with
    // its statement, so nothing is painting on the image when it is returned.
    if (bitmap.GetQPixmap() != nullptr)
        QPainter(&image).drawPixmap(QRect(QPoint(0, 0), size), *bitmap.GetQPixmap());
    return image;
}

// Each visible button shows its up picture, the one under the mouse its over
// picture and the pressed one its down picture, on the grey title bar.
TEST(TVQtWindowStyle, DrawsEachButtonsPictureOfItsState)
{
    const TVQtWindowStyle style;
    struct Case {
        const char* lpszName;
        Qt::WindowStates windowState;
        QStyle::State state;
        int nClose;   // close's picture
        int nMiddle;  // maximise's, or restore's when maximised
    };
    // Only close is the active sub-control, so over and down change its picture alone and the
    // middle button keeps 64737. The pressed state decides before the mouse-over state: with both
    // set, close shows 64742, the same as when pressed without the mouse flag.
    const Case cases[] = {
        {"up", Qt::WindowNoState, QStyle::State_Enabled, 64741, 64737},
        {"over", Qt::WindowNoState, QStyle::State_Enabled | QStyle::State_MouseOver, 64744, 64737},
        {"down", Qt::WindowNoState, QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken, 64742,
         64737},
        {"maximised", Qt::WindowMaximized, QStyle::State_Enabled | QStyle::State_Sunken, 64742, 64745},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        QStyleOptionTitleBar option = TitleBarOption(TITLE_TEST_FLAGS, c.windowState);
        option.state = c.state;
        // The state flags belong to the whole bar; this field says which button they apply to.
        option.activeSubControls = QStyle::SC_TitleBarCloseButton;
        const QImage image = RenderTitleBar(style, option);
        const int nRight = option.rect.right();
        EXPECT_EQ(image.copy(QRect(nRight - 30, 0, 30, 28)), ExpectedButton(c.nClose, QSize(30, 28)));
        EXPECT_EQ(image.copy(QRect(nRight - 60, 0, 30, 28)), ExpectedButton(c.nMiddle, QSize(30, 28)));
        // Minimise is never active in these rows, so its picture is the same in each.
        EXPECT_EQ(image.copy(QRect(nRight - 90, 0, 30, 28)), ExpectedButton(64733, QSize(30, 28)));
        // Minimise starts at column 309, so this is the last column before the buttons.
        EXPECT_EQ(image.pixelColor(nRight - 91, 2), TITLE_TEST_BACKGROUND);
        // Column 399 lies to the right of the close button, which ends at 398, and row 27 is the
        // last of the bar.
        EXPECT_EQ(image.pixelColor(nRight, 27), TITLE_TEST_BACKGROUND) << "the whole bar is filled";
    }
}

// The darkest pixel of the label, which full coverage gives the pen's colour.
QColor DarkestTitlePixel(const QImage& image, const QRect& rect)
{
    // White is the lightest start, so the first darker pixel replaces it. An empty rectangle gives
    // white back, which would fail a comparison with the grey.
    QColor darkest = Qt::white;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Compares by grey value and ignores alpha, so an unpainted transparent pixel would
            // count as black.
            if (qGray(pixel.rgb()) < qGray(darkest.rgb()))
                darkest = pixel;
        }
    }
    return darkest;
}

// Draws the same title inactive, active, too long and without its label, and judges each by the
// darkest pixel found.
TEST(TVQtWindowStyle, TheTitleIsBlackOnlyWhileTheWindowIsActive)
{
    const TVQtWindowStyle style;
    QStyleOptionTitleBar option = TitleBarOption(Qt::WindowSystemMenuHint);
    option.text = "Score";
    const QRect label = style.subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel);
    // Antialiased edges are lighter than the pen, so the darkest pixel shows the pen colour
    // itself: grey while the window is inactive.
    EXPECT_EQ(DarkestTitlePixel(RenderTitleBar(style, option), label), QColor("#8f8f8f"));
    // The active flag is read from the title bar's state, not from the option's general state.
    option.titleBarState |= QStyle::State_Active;
    const QImage active = RenderTitleBar(style, option);
    EXPECT_EQ(DarkestTitlePixel(active, label), QColor(Qt::black));

    // A title too long for the label is cut at the right and stays in it.
    option.text = QString(200, 'W');
    const QImage elided = RenderTitleBar(style, option);
    EXPECT_EQ(DarkestTitlePixel(elided, label), QColor(Qt::black));
    // The strip between label and close button: the label ends at 365 and close begins at 369,
    // which leaves columns 366 to 368.
    const QRect beyond(label.right() + 1, 0, option.rect.right() - 30 - label.right() - 1, 28);
    EXPECT_EQ(DarkestTitlePixel(elided, beyond), TITLE_TEST_BACKGROUND);
    // No icon is set, so the system menu's place must be plain grey too.
    EXPECT_EQ(DarkestTitlePixel(elided, QRect(0, 0, label.left(), 28)), TITLE_TEST_BACKGROUND);

    // The text is still set, so only the missing sub-control can keep it from being drawn.
    option.subControls &= ~QStyle::SC_TitleBarLabel;
    EXPECT_EQ(DarkestTitlePixel(RenderTitleBar(style, option), label), TITLE_TEST_BACKGROUND) << "no label asked for";
}

// The window icon fills the system menu's place shrunk by 6 pixels, or the
// whole place when that leaves nothing.
TEST(TVQtWindowStyle, DrawsTheWindowIconInsideTheSystemMenu)
{
    const TVQtWindowStyle style;
    // Larger than either target and of one colour, so the red area shows exactly where the scaled
    // icon lands.
    QPixmap red(64, 64);
    red.fill(Qt::red);
    struct Case {
        int nHeight;
        QRect icon;
    };
    // At height 28 the menu is (2, 0, 28, 28), and 6 pixels off each side leave 16 by 16 at (8,
    // 6). At height 10 the same would leave 10 - 12 = -2, so the full 10 by 10 is used.
    for (const Case& c : {Case{28, QRect(8, 6, 16, 16)}, Case{10, QRect(2, 0, 10, 10)}}) {
        SCOPED_TRACE(c.nHeight);
        QStyleOptionTitleBar option = TitleBarOption(Qt::WindowSystemMenuHint, Qt::WindowNoState, c.nHeight);
        option.icon = QIcon(red);
        const QImage image = RenderTitleBar(style, option);
        // Grows into the bounding rectangle of the red pixels; uniting with the null rectangle it
        // starts as gives just the other one.
        QRect painted;
        for (int y = 0; y < image.height(); ++y) {
            // 60 columns reach well past the system menu, which ends at 29 at most.
            for (int x = 0; x < 60; ++x) {
                if (image.pixelColor(x, y) == QColor(Qt::red))
                    painted |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_EQ(painted, c.icon);
        // The icon stays set while the system menu hint is dropped, so the place must be left to
        // the bar.
        option.titleBarFlags = Qt::WindowMinimizeButtonHint;
        EXPECT_EQ(RenderTitleBar(style, option).pixelColor(c.icon.center()), TITLE_TEST_BACKGROUND)
            << "no system menu without its hint";
    }
}

// Samples points on both sides of each border of the frame. The top is open because the title bar
// goes there.
TEST(TVQtWindowStyle, TheFrameHasSidesAndABottomButNoTop)
{
    const TVQtWindowStyle style;
    QStyleOptionFrame option;
    option.rect = QRect(0, 0, 100, 80);
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_FrameWindow, &option, &painter);
    }
    const QColor edge("#b3b3b3");
    struct Case {
        QPoint point;
        QColor color;
    };
    // In the 100 by 80 rectangle the sides cover columns 0 to 5 and 94 to 99, and the bottom rows
    // 74 to 79. The outermost pixel of each strip has the edge colour and the rest is grey. The
    // side line runs up to (0, 0), but (50, 0) stays transparent, as does everything inside, such
    // as (6, 40) and (50, 73).
    const Case cases[] = {
        {{0, 40}, edge},          {{99, 40}, edge},           {{50, 79}, edge},         {{0, 0}, edge},
        {{1, 40}, TITLE_TEST_BACKGROUND},  {{5, 40}, TITLE_TEST_BACKGROUND},  {{94, 40}, TITLE_TEST_BACKGROUND},
        {{98, 2}, TITLE_TEST_BACKGROUND},  {{50, 74}, TITLE_TEST_BACKGROUND}, {{50, 78}, TITLE_TEST_BACKGROUND},
        {{6, 40}, Qt::transparent},        {{93, 40}, Qt::transparent},       {{50, 73}, Qt::transparent},
        {{50, 0}, Qt::transparent},        {{50, 3}, Qt::transparent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixelColor(c.point), c.color) << c.point.x() << "," << c.point.y();

    // A copy of the painted frame, so that any further drawing would show up as a difference.
    QImage untouched = image;
    {
        QPainter painter(&untouched);
        option.rect = QRect();
        style.drawPrimitive(QStyle::PE_FrameWindow, &option, &painter);
    }
    EXPECT_EQ(untouched, image) << "an empty rectangle draws nothing";
}

// Each document window the template adds gets a style of its own from the
// installed factory, which goes with the window.
TEST(TVQtWindowStyle, EveryDocumentWindowGetsItsOwnStyle)
{
    CMainFrame& frame = apptest::MainWindow();
    // The window counts below hold only if no document from before is still open.
    apptest::CloseAllDocuments();
    // Copies, so that the two windows are two documents.
    QTemporaryDir folder;
    // The paths are kept as byte arrays because the application is given bare char pointers, which
    // must stay valid during the call.
    std::vector<QByteArray> paths;
    for (const char* lpszName : {"first.zuz", "second.zuz", "third.zuz"}) {
        const QString strPath = folder.path() + "/" + lpszName;
        ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
        paths.push_back(strPath.toUtf8());
    }
    {
        SetSubWindowStyleFactory(&NewWindowStyle);
        // A scope guard: the frame's address only serves as a pointer that is not null, so that
        // the deleter runs. It removes the factory even when an assertion leaves the test early,
        // and later tests then open their windows without it.
        const std::unique_ptr<void, void (*)(void*)> restore(&frame, [](void*) { SetSubWindowStyleFactory({}); });
        ASSERT_NE(apptest::PreparedApp().OpenDocumentFile(paths[0].constData()), nullptr);
        ASSERT_NE(apptest::PreparedApp().OpenDocumentFile(paths[1].constData()), nullptr);
    }
    // Lets pending events be handled before the windows are examined.
    QCoreApplication::processEvents();
    const QList<QMdiSubWindow*> windows = frame.GetMDIArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // A shared style would be destroyed with the first window while the second still used it.
    EXPECT_NE(windows[0]->style(), windows[1]->style());
    for (QMdiSubWindow* pWindow : windows) {
        const auto* pStyle = dynamic_cast<const TVQtWindowStyle*>(pWindow->style());
        ASSERT_NE(pStyle, nullptr);
        // The window as Qt parent is what deletes the style along with it.
        EXPECT_EQ(pStyle->parent(), pWindow);
    }

    QMdiSubWindow* pWindow = windows[0];
    // A maximised window would not take the size set next.
    pWindow->showNormal();
    pWindow->resize(500, 400);
    QCoreApplication::processEvents();
    QImage image(pWindow->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    pWindow->render(&image);
    // The contents must begin below the title bar, which is 28 high.
    EXPECT_GE(pWindow->contentsRect().top(), 28);
    EXPECT_EQ(image.pixelColor(pWindow->width() / 2, 3), TITLE_TEST_BACKGROUND) << "the title bar";
    // Column 2 lies in the 6 pixel side strip, past the edge line in column 0.
    EXPECT_EQ(image.pixelColor(2, pWindow->height() / 2), TITLE_TEST_BACKGROUND) << "the left strip";

    // QPointer turns null when its object is destroyed, which a raw pointer could not show.
    QPointer<QStyle> pStyle = pWindow->style();
    apptest::CloseAllDocuments();
    EXPECT_TRUE(pStyle.isNull()) << "the style goes with its window";

    // Opened after the guard has removed the factory, so this window must use the application's
    // own style.
    ASSERT_NE(apptest::PreparedApp().OpenDocumentFile(paths[2].constData()), nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.GetMDIArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame.GetMDIArea()->subWindowList()[0]->style(), QApplication::style()) << "no factory";
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
