/*
 * Paints a tool button as one picture chosen by its state, over a rounded fill when it is pressed,
 * checked or under the mouse. ApplyToolButtonStyle collects the command's four picture ids from
 * the theme and gives the button a style of its own that holds them. The style keeps ids, while
 * the loaded pictures sit in a cache shared by all these styles. As the ids are fixed when the
 * style is made, a new command or theme needs another call.
 */
#include "UI/ToolBtnStyle.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <map>

namespace tv {

namespace {

// Each picture is loaded once per process, a missing one included.
QIcon& CachedToolButtonIcon(int nIconId)
{
    // Map entries stay put when others are added, so a returned reference remains valid.
    static std::map<int, QIcon> icons;
    auto it = icons.find(nIconId);
    if (it == icons.end())
        it = icons.emplace(nIconId, QIcon(LookUpBitmapResourcePath(nIconId, BITMAP_KIND_IMAGE).ToQString())).first;
    return it->second;
}

// Needs a current theme. The painter is saved and restored so that the picture drawn next is not
// affected by the pen, brush and smoothing set here.
void FillRounded(QPainter* pPainter, const QRect& rect, int nRole)
{
    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(GetCurrentTheme()->GetColor(nRole));
    pPainter->drawRoundedRect(rect, 6, 6, Qt::AbsoluteSize);
    pPainter->restore();
}

} // namespace

TVQtToolBtnStyle::TVQtToolBtnStyle(const std::array<int, 4>& icons)
    : QProxyStyle(nullptr)
    , m_icons(icons)
{
}

// The base style does not draw tool buttons here, so they show no frame or text of its making;
// other controls go to it unchanged.
void TVQtToolBtnStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                          QPainter* pPainter, const QWidget* pWidget) const
{
    if (control != CC_ToolButton) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    const auto* pButton = qstyleoption_cast<const QStyleOptionToolButton*>(pOption);
    if (pButton == nullptr || pButton->version < 1)
        return;
    const QStyle::State state = pButton->state;
    int nIcon = m_icons[THEME_STATE_NORMAL];
    // Tested first, so a disabled button that is checked gets the disabled picture and no fill.
    if (!(state & State_Enabled)) {
        nIcon = m_icons[THEME_STATE_DISABLED];
    } else if (state & (State_Sunken | State_On)) {
        FillRounded(pPainter, pButton->rect, THEME_BUTTON_CHECKED);
        nIcon = m_icons[THEME_STATE_PRESSED];
    } else if (state & State_MouseOver) {
        FillRounded(pPainter, pButton->rect, THEME_BUTTON_HOVER);
        nIcon = m_icons[THEME_STATE_HOVER];
    }
    DrawIcon(nIcon, pButton->rect, pPainter);
}

void TVQtToolBtnStyle::DrawIcon(int nIconId, const QRect& rect, QPainter* pPainter) const
{
    const QIcon& icon = CachedToolButtonIcon(nIconId);
    // The id already stands for the state, so the icon is always asked for its normal, off form.
    if (!icon.isNull())
        icon.paint(pPainter, rect, Qt::AlignLeft, QIcon::Normal, QIcon::Off);
}

std::array<int, 4> GetCommandStateIcons(int nCommand, bool bWide, int nVariant)
{
    // Stays all zero without a theme. The theme's state numbers are the indices, the same ones
    // drawComplexControl reads.
    std::array<int, 4> icons = {};
    if (const CTheme* pTheme = GetCurrentTheme()) {
        for (int nState = THEME_STATE_NORMAL; nState <= THEME_STATE_DISABLED; ++nState)
            icons[nState] = pTheme->GetCommandIcon(nCommand, nState, nVariant, bWide);
    }
    return icons;
}

void ApplyToolButtonStyle(QToolButton* pButton, int nCommand, bool bWide, int nVariant)
{
    // The button then keeps the style it had.
    if (pButton == nullptr || GetCurrentTheme() == nullptr)
        return;
    // The button is the style's parent, so that the style goes with it.
    // The earlier style is found among the button's children before the
    // change: under a style sheet, style() answers the sheet's wrapper,
    // which setStyle deletes.
    const QList<TVQtToolBtnStyle*> old = pButton->findChildren<TVQtToolBtnStyle*>(Qt::FindDirectChildrenOnly);
    auto* pStyle = new TVQtToolBtnStyle(GetCommandStateIcons(nCommand, bWide, nVariant));
    pStyle->setParent(pButton);
    pButton->setStyle(pStyle);
    // Deleted after setStyle, so the button does not point to a dead style at any time; the new
    // one is not in the list, which was gathered before it existed.
    qDeleteAll(old);
}

} // namespace tv
