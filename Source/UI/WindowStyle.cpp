/*
 * Draws the title bars and frames of MDI subwindows with fixed colours and bitmap buttons, and
 * passes other drawing and measuring on to the base style. drawComplexControl paints the bar's
 * background, then its visible parts on top, each in the rectangle that subControlRect returns.
 * Painting and layout share IsTitleBarPartVisible and TitleBarButtonOrder, and they must go on
 * sharing them, or buttons would be painted in the wrong slots. The style keeps no state of its
 * own; the button pictures are cached in a function-level static.
 */
#include "UI/WindowStyle.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/StartupTables.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionTitleBar>

#include <array>
#include <map>

namespace tv {

namespace {

constexpr int WINDOW_TITLE_BAR_HEIGHT = 28;
constexpr int WINDOW_FRAME_WIDTH = 6;
// Taken off all four sides of the menu square, so a bar 28 pixels high leaves an icon of 28 - 2 *
// 6 = 16 pixels.
constexpr int WINDOW_SYSTEM_MENU_INSET = 6;
constexpr int WINDOW_LABEL_MARGIN = 4;
constexpr float WINDOW_BUTTON_ASPECT = 1.0714285f;

// Fixed, not the theme's.
const QColor WINDOW_FRAME_COLOR("#dddddd");
const QColor WINDOW_EDGE_COLOR("#b3b3b3");
const QColor WINDOW_INACTIVE_TITLE_COLOR("#8f8f8f");

// The values index the picture arrays, so their order must match the three ids in each row of
// TitleButtonPixmaps.
enum TitleButtonImage { titleImageUp, titleImageOver, titleImageDown };

// The up, over and down pictures of the buttons that have them, loaded once
// per process.
const std::array<QPixmap, 3>* TitleButtonPixmaps(QStyle::SubControl button)
{
    // Filled on the first call. QPixmap needs a running GUI application, so this must not be
    // called before there is one.
    static const std::map<int, std::array<QPixmap, 3>> pixmaps = [] {
        const std::map<int, std::array<int, 3>> ids = {
            {QStyle::SC_TitleBarMinButton, {64733, 64736, 64734}},
            {QStyle::SC_TitleBarMaxButton, {64737, 64740, 64738}},
            {QStyle::SC_TitleBarCloseButton, {64741, 64744, 64742}},
            {QStyle::SC_TitleBarNormalButton, {64745, 64748, 64746}},
        };
        std::map<int, std::array<QPixmap, 3>> loaded;
        for (const auto& [nButton, images] : ids) {
            std::array<QPixmap, 3>& row = loaded[nButton];
            for (size_t i = 0; i < images.size(); ++i) {
                const CBitmap bitmap(images[i], BITMAP_KIND_IMAGE);
                // A picture that fails to load leaves a null pixmap in its place.
                // DrawTitleBarSubControl then paints nothing for that state, while the button
                // keeps its room in the layout.
                if (bitmap.GetQPixmap() != nullptr)
                    row[i] = *bitmap.GetQPixmap();
            }
        }
        return loaded;
    }();
    const auto it = pixmaps.find(button);
    // The pointer stays valid because the map is static and const. Buttons without a row, such as
    // shade or context help, give nullptr.
    return it != pixmaps.end() ? &it->second : nullptr;
}

// Whether the window's flags and state show a part of the title bar.
bool IsTitleBarPartVisible(const QStyleOptionTitleBar& option, QStyle::SubControl subControl)
{
    // The option must ask for the part before the window's flags are considered.
    if (!(option.subControls & subControl))
        return false;
    const Qt::WindowFlags flags = option.titleBarFlags;
    const bool bMinimized = option.titleBarState & Qt::WindowMinimized;
    const bool bMaximized = option.titleBarState & Qt::WindowMaximized;
    switch (subControl) {
    case QStyle::SC_TitleBarSysMenu:
    case QStyle::SC_TitleBarCloseButton:
        return flags.testFlag(Qt::WindowSystemMenuHint);
    case QStyle::SC_TitleBarMinButton:
        return flags.testFlag(Qt::WindowMinimizeButtonHint) && !bMinimized;
    case QStyle::SC_TitleBarMaxButton:
        return flags.testFlag(Qt::WindowMaximizeButtonHint) && !bMaximized;
    // The restore button stands in for whichever button the state has hidden. A maximized window
    // with both hints shows minimize and restore; a minimized one shows restore and maximize.
    case QStyle::SC_TitleBarNormalButton:
        return (flags.testFlag(Qt::WindowMinimizeButtonHint) && bMinimized)
            || (flags.testFlag(Qt::WindowMaximizeButtonHint) && bMaximized);
    case QStyle::SC_TitleBarShadeButton:
    case QStyle::SC_TitleBarUnshadeButton:
        return flags.testFlag(Qt::WindowShadeButtonHint);
    case QStyle::SC_TitleBarContextHelpButton:
        return flags.testFlag(Qt::WindowContextHelpButtonHint);
    // The label and other parts without a window flag depend on the option's request alone.
    default:
        return true;
    }
}

bool IsTitleBarButton(QStyle::SubControl subControl)
{
    // Relies on the numeric order of Qt's enum, where the button values lie together, with the
    // system menu below them and the label above.
    return subControl >= QStyle::SC_TitleBarMinButton && subControl <= QStyle::SC_TitleBarContextHelpButton;
}

// The width of a button in a title bar h pixels high, truncated in single
// precision as the layout has always done.
int TitleButtonWidth(int nHeight)
{
    // A height of 28 gives 30: the product lies just under 30 and single precision rounds it up
    // before the cast. In double precision it would stay below 30 and be cut to 29, moving the
    // buttons.
    return static_cast<int>(static_cast<float>(nHeight) * WINDOW_BUTTON_ASPECT);
}

} // namespace

// With no base style given, Qt supplies a default one for the calls passed on.
TVQtWindowStyle::TVQtWindowStyle() : QProxyStyle(nullptr) {}

int TVQtWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* pOption, const QWidget* pWidget) const
{
    switch (metric) {
    case PM_TitleBarHeight:
        return WINDOW_TITLE_BAR_HEIGHT;
    case PM_MdiSubWindowFrameWidth:
        return WINDOW_FRAME_WIDTH;
    default:
        return QProxyStyle::pixelMetric(metric, pOption, pWidget);
    }
}

void TVQtWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                                    const QWidget* pWidget) const
{
    if (element != PE_FrameWindow || pOption == nullptr) {
        QProxyStyle::drawPrimitive(element, pOption, pPainter, pWidget);
        return;
    }
    const QRect& r = pOption->rect;
    // An empty or inverted rectangle has no edges to draw.
    if (!r.isValid())
        return;
    // No top strip: the title bar covers the top.
    const int f = pixelMetric(PM_MdiSubWindowFrameWidth, pOption, pWidget);
    pPainter->fillRect(QRect(r.left(), r.top(), f, r.height()), WINDOW_FRAME_COLOR);
    // QRect's right() is the last pixel inside, hence the + 1. With a frame of 6 and a right edge
    // at 199, the strip covers 194 to 199. The bottom strip is worked out the same way.
    pPainter->fillRect(QRect(r.right() - f + 1, r.top(), f, r.height()), WINDOW_FRAME_COLOR);
    pPainter->fillRect(QRect(r.left(), r.bottom() - f + 1, r.width(), f), WINDOW_FRAME_COLOR);
    pPainter->save();
    // The edge lines are drawn after the fills, which would otherwise cover them. save and restore
    // keep the pen change from leaking to the caller.
    pPainter->setPen(WINDOW_EDGE_COLOR);
    pPainter->drawLine(r.topLeft(), r.bottomLeft());
    pPainter->drawLine(r.topRight(), r.bottomRight());
    pPainter->drawLine(r.bottomLeft(), r.bottomRight());
    pPainter->restore();
}

void TVQtWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                         QPainter* pPainter, const QWidget* pWidget) const
{
    const auto* pTitleBar = qstyleoption_cast<const QStyleOptionTitleBar*>(pOption);
    if (control != CC_TitleBar || pTitleBar == nullptr) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    // The background goes first because it fills the whole bar and would paint over the other
    // parts.
    DrawTitleBarBackground(pTitleBar, pPainter);
    if (IsTitleBarPartVisible(*pTitleBar, SC_TitleBarSysMenu))
        DrawTitleBarSubControl(SC_TitleBarSysMenu, pTitleBar, pPainter, pWidget);
    if (pTitleBar->subControls & SC_TitleBarLabel)
        DrawTitleBarSubControl(SC_TitleBarLabel, pTitleBar, pPainter, pWidget);
    for (const int nButton : TitleBarButtonOrder()) {
        const auto button = static_cast<SubControl>(nButton);
        if (IsTitleBarPartVisible(*pTitleBar, button))
            DrawTitleBarSubControl(button, pTitleBar, pPainter, pWidget);
    }
}

void TVQtWindowStyle::DrawTitleBarBackground(const QStyleOptionTitleBar* pOption, QPainter* pPainter) const
{
    if (pOption->rect.isValid())
        pPainter->fillRect(pOption->rect, QBrush(WINDOW_FRAME_COLOR, Qt::SolidPattern));
}

void TVQtWindowStyle::DrawTitleBarSubControl(SubControl subControl, const QStyleOptionTitleBar* pOption,
                                             QPainter* pPainter, const QWidget* pWidget) const
{
    // An empty rectangle is how subControlRect reports a part that has no place in the bar.
    const QRect rect = subControlRect(CC_TitleBar, pOption, subControl, pWidget);
    if (!rect.isValid())
        return;
    if (subControl == SC_TitleBarSysMenu) {
        if (pOption->icon.isNull())
            return;
        const QRect shrunk = rect.adjusted(WINDOW_SYSTEM_MENU_INSET, WINDOW_SYSTEM_MENU_INSET,
                                           -WINDOW_SYSTEM_MENU_INSET, -WINDOW_SYSTEM_MENU_INSET);
        // A square of 12 pixels or less has nothing left after the inset, so the icon then gets
        // the full rectangle.
        pOption->icon.paint(pPainter, shrunk.isValid() ? shrunk : rect, Qt::AlignHCenter | Qt::AlignVCenter,
                            QIcon::Normal, QIcon::Off);
    } else if (IsTitleBarButton(subControl)) {
        const std::array<QPixmap, 3>* pImages = TitleButtonPixmaps(subControl);
        if (pImages == nullptr)
            return;
        // The sunken and mouse-over bits describe the title bar as a whole, and activeSubControls
        // tells which button they concern. Without this test all buttons would light up together.
        // Pressed takes precedence over hovered.
        const bool bActive = pOption->activeSubControls & subControl;
        int nImage = titleImageUp;
        if (bActive && (pOption->state & State_Sunken))
            nImage = titleImageDown;
        else if (bActive && (pOption->state & State_MouseOver))
            nImage = titleImageOver;
        const QPixmap& pixmap = (*pImages)[nImage];
        if (!pixmap.isNull())
            pPainter->drawPixmap(rect, pixmap);
    } else if (subControl == SC_TitleBarLabel) {
        // Measured with the painter's current font, the same one that drawText uses below, so the
        // shortened text fits the width.
        const QString text = pPainter->fontMetrics().elidedText(pOption->text, Qt::ElideRight, rect.width());
        pPainter->save();
        pPainter->setPen((pOption->titleBarState & State_Active) ? QColor(Qt::black) : WINDOW_INACTIVE_TITLE_COLOR);
        pPainter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        pPainter->restore();
    }
}

QRect TVQtWindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* pOption,
                                      SubControl subControl, const QWidget* pWidget) const
{
    const auto* pTitleBar = qstyleoption_cast<const QStyleOptionTitleBar*>(pOption);
    if (control != CC_TitleBar || pTitleBar == nullptr)
        return QProxyStyle::subControlRect(control, pOption, subControl, pWidget);
    const QRect& r = pTitleBar->rect;
    const int h = r.height();
    // A square as high as the bar, set in 2 pixels from the left edge.
    const QRect systemMenu(r.left() + 2, 0, h, h);
    if (subControl == SC_TitleBarSysMenu)
        return systemMenu;
    if (subControl != SC_TitleBarLabel && !IsTitleBarButton(subControl))
        return QRect();

    const int w = TitleButtonWidth(h);
    int nVisible = 0;
    int nBefore = -1;   // visible buttons before this one, once it is met
    for (const int nButton : TitleBarButtonOrder()) {
        // Noted before the button itself is counted, so nBefore is the number of visible buttons
        // to its left. The loop runs to the end because nVisible is needed for the whole row.
        if (static_cast<SubControl>(nButton) == subControl)
            nBefore = nVisible;
        if (IsTitleBarPartVisible(*pTitleBar, static_cast<SubControl>(nButton)))
            ++nVisible;
    }
    if (subControl == SC_TitleBarLabel) {
        QRect label = r;
        if (IsTitleBarPartVisible(*pTitleBar, SC_TitleBarSysMenu))
            label.setLeft(label.left() + systemMenu.right());
        // The label ends where the row of buttons begins. In a bar from 0 to 299, 28 high, with a
        // menu and three buttons, it runs from 29 to 299 - 90 = 209, and the margins narrow that
        // to 33 to 205.
        label.setRight(label.right() - nVisible * w);
        return label.adjusted(WINDOW_LABEL_MARGIN, 0, -WINDOW_LABEL_MARGIN, 0);
    }
    // nBefore stays at -1 for a button that TitleBarButtonOrder does not list.
    if (nBefore < 0 || !IsTitleBarPartVisible(*pTitleBar, subControl))
        return QRect();
    // Buttons are packed against the right edge, so a hidden one leaves no gap. With three
    // visible, a width of 30 and a right edge at 299, they start at 209, 239 and 269.
    return QRect(r.right() - (nVisible - nBefore) * w, 0, w, h);
}

QStyle* NewWindowStyle()
{
    // Created without a parent, so the caller is responsible for its lifetime.
    return new TVQtWindowStyle;
}

} // namespace tv
