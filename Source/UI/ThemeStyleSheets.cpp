// The theme's colour roles as the application palette and as style sheets.
#include "UI/Theme.h"

#include <QPalette>

#include <utility>

namespace tv {

namespace {

// Roles written into the palette: active and inactive, then disabled.
struct PaletteRoleColors {
    // Qt keeps a separate brush per colour group for this role; the table gives two colours, and
    // ApplyToPalette spreads the first over two groups.
    QPalette::ColorRole role;
    int nActive;
    int nDisabled;
};

// The order is free, as no role appears twice. Window, Button, Light, Midlight and Mid share one
// pair of colours, so shading that Qt draws with them blends into the background, while Dark and
// Shadow use the shadow pair. The tooltip and highlight rows name the same theme role twice, so
// those colours stay as they are in a disabled widget.
const PaletteRoleColors THEME_PALETTE_ROLES[] = {
    {QPalette::Window, THEME_WINDOW, THEME_WINDOW_DISABLED},
    {QPalette::WindowText, THEME_TEXT, THEME_TEXT_DISABLED},
    {QPalette::Base, THEME_BASE, THEME_BASE_DISABLED},
    {QPalette::Text, THEME_TEXT, THEME_TEXT_DISABLED},
    {QPalette::Button, THEME_WINDOW, THEME_WINDOW_DISABLED},
    {QPalette::ButtonText, THEME_TEXT, THEME_TEXT_DISABLED},
    {QPalette::PlaceholderText, THEME_TEXT, THEME_TEXT_DISABLED},
    {QPalette::Light, THEME_WINDOW, THEME_WINDOW_DISABLED},
    {QPalette::Midlight, THEME_WINDOW, THEME_WINDOW_DISABLED},
    {QPalette::Mid, THEME_WINDOW, THEME_WINDOW_DISABLED},
    {QPalette::Dark, THEME_SHADOW, THEME_SHADOW_DISABLED},
    {QPalette::Shadow, THEME_SHADOW, THEME_SHADOW_DISABLED},
    {QPalette::ToolTipBase, THEME_TOOLTIP, THEME_TOOLTIP},
    {QPalette::ToolTipText, THEME_TOOLTIP_TEXT, THEME_TOOLTIP_TEXT},
    {QPalette::Highlight, THEME_HIGHLIGHT, THEME_HIGHLIGHT},
    {QPalette::HighlightedText, THEME_HIGHLIGHT_TEXT, THEME_HIGHLIGHT_TEXT},
};

// The form's tab sheet; its colours are placeholders for the theme's.
const char TAB_WIDGET_SHEET[] =
    "QTabWidget:pane { background: #0b74c3;}\n"
    "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
    "QTabBar::tab { background: #0b74c3; color: #00ff40; border-top-left-radius: 5px; "
    "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
    "QTabBar::tab:selected { background: #ececec; color: #ff0505; }\n"
    "QTabBar::tab:hover:!selected { background: #1f5074;}\n"
    "QTabBar::tab:disabled { background: #0b74c3; color: #78a5d6;}";

// In this order: a role's colour that equals a later placeholder is
// replaced again by that step.
const std::pair<const char*, int> TAB_WIDGET_PLACEHOLDERS[] = {
    {"#ececec", THEME_WINDOW},   {"#0b74c3", THEME_TAB},      {"#1f5074", THEME_TAB_HOVER},
    {"#00ff40", THEME_TAB_TEXT}, {"#ff0505", THEME_TAB_TEXT_SELECTED}, {"#78a5d6", THEME_TAB_TEXT_DISABLED},
};

// The colour the window sheets of the form were drawn with.
const char FORM_WINDOW_COLOR[] = "#ececec";

// One rule of the tool button sheet. lpszState is joined to the QToolButton selector as it stands,
// so it is either empty or starts with its own colon; the three numbers are theme roles, not
// colours.
struct TextToolButtonRule {
    const char* lpszState;
    int nText;
    int nBorder;
    int nBackground;
};

// The order decides the look. The rules with a state weigh the same in Qt's style sheets, so the
// later one wins when several match: a checked button under the mouse matches :hover and :checked
// and takes the checked colours, and :disabled at the end overrides both. The row without a state
// gives the plain look.
const TextToolButtonRule TEXT_TOOL_BUTTON_RULES[] = {
    {"", THEME_TEXT, THEME_BUTTON_BORDER, THEME_WINDOW},
    {":hover", THEME_TEXT, THEME_BUTTON_HOVER_BORDER, THEME_BUTTON_HOVER},
    {":checked", THEME_TEXT_CHECKED, THEME_BUTTON_CHECKED_BORDER, THEME_BUTTON_CHECKED},
    {":pressed", THEME_TEXT_CHECKED, THEME_BUTTON_CHECKED_BORDER, THEME_BUTTON_CHECKED},
    {":disabled", THEME_TEXT_DISABLED, THEME_BUTTON_BORDER, THEME_WINDOW},
};

} // namespace

// Changes just the roles of the table; other roles, such as links, keep what the caller's palette
// already held.
void CTheme::ApplyToPalette(QPalette& palette) const
{
    for (const PaletteRoleColors& entry : THEME_PALETTE_ROLES) {
        const QBrush active(GetColor(entry.nActive), Qt::SolidPattern);
        palette.setBrush(QPalette::Active, entry.role, active);
        // Inactive gets the same brush as Active, so a window does not change its colours when it
        // loses the focus.
        palette.setBrush(QPalette::Inactive, entry.role, active);
        palette.setBrush(QPalette::Disabled, entry.role, QBrush(GetColor(entry.nDisabled), Qt::SolidPattern));
    }
}

// Works on a fresh copy of the sheet at each call, so the placeholders are still there after a
// change of theme.
QString CTheme::GetTabWidgetStyleSheet() const
{
    QString sheet = QString::fromLatin1(TAB_WIDGET_SHEET);
    // name() gives a colour as lower-case #rrggbb without alpha, the same form as the
    // placeholders, so the result stays a valid sheet and the case-sensitive match finds them.
    for (const auto& [lpszPlaceholder, nRole] : TAB_WIDGET_PLACEHOLDERS)
        sheet.replace(QLatin1String(lpszPlaceholder), GetColor(nRole).name(), Qt::CaseSensitive);
    return sheet;
}

QString CTheme::GetTabBarStyleSheet() const
{
    // A QWidget selector also matches derived classes, so children of the widget that gets this
    // sheet take the background too.
    return QStringLiteral("QWidget {background: %1;}").arg(GetColor(THEME_TAB).name());
}

QString CTheme::GetTabPageStyleSheet() const
{
    return QStringLiteral("QWidget {background: %1;}").arg(GetColor(THEME_WINDOW).name());
}

// The selector reaches just those frames whose frameShape property reads 5. Equal minimum and
// maximum pin the size: a width of 2 and a height of 24 give 2px for both width limits and 24px
// for both height limits, as arg fills each occurrence of %2 and %3.
QString CTheme::GetSeparatorStyleSheet(int nWidth, int nHeight) const
{
    return QStringLiteral("QFrame[frameShape=\"5\"] {    border: none;    background: %1;    min-width: %2px;    "
                          "max-width: %2px;    min-height: %3px;    max-height: %3px; }")
        .arg(GetColor(THEME_SHADOW).name(), QString::number(nWidth), QString::number(nHeight));
}

QString CTheme::GetToolBarStyleSheet() const
{
    return QStringLiteral("QToolBar { border:none; background: #ececec; spacing: 2px; padding: 2px; }")
        .replace(QLatin1String(FORM_WINDOW_COLOR), GetColor(THEME_WINDOW).name());
}

QString CTheme::GetStatusBarStyleSheet() const
{
    return QStringLiteral("QStatusBar { background-color: #ececec; }")
        .replace(QLatin1String(FORM_WINDOW_COLOR), GetColor(THEME_WINDOW).name());
}

QString CTheme::GetTitleLabelStyleSheet() const
{
    return QStringLiteral(
               "QLabel { qproperty-alignment: AlignCenter; background: %1; center; font: bold; color: %2; }")
        .arg(GetColor(THEME_TAB).name(), GetColor(THEME_TAB_TEXT).name());
}

// Puts one line per table row into the sheet, in table order. The :hover row, for instance,
// becomes QToolButton:hover with the hover border and background but the normal text colour.
QString CTheme::GetTextToolButtonStyleSheet() const
{
    QString sheet;
    for (const TextToolButtonRule& rule : TEXT_TOOL_BUTTON_RULES) {
        sheet += QStringLiteral("QToolButton%1 { color: %2; border: 1px solid %3; background-color: %4;}\n")
                     .arg(QLatin1String(rule.lpszState), GetColor(rule.nText).name(),
                          GetColor(rule.nBorder).name(), GetColor(rule.nBackground).name());
    }
    return sheet;
}

// Gives an empty sheet while no theme is loaded, so callers need no check of their own.
QString CurrentThemeTitleLabelStyleSheet()
{
    const CTheme* pTheme = GetCurrentTheme();
    return pTheme != nullptr ? pTheme->GetTitleLabelStyleSheet() : QString();
}

} // namespace tv
