/*
 * Supplies the light and dark looks: colours by role, slider images, icon columns and karaoke
 * colours. The base constructor seeds the roles from the application's palette, then the concrete
 * constructor lays its own table over them. Shared lookups sit in the base class and ask the
 * concrete theme, through virtual calls, for the column or settings property to use. One
 * process-wide pointer names the theme in force, and it must be set before GetThemeColor is
 * called.
 */
#include "UI/Theme.h"

#include "Resources/CommandIconTables.h"
#include "Settings/PropertiesOwner.h"

#include <QGuiApplication>
#include <QPalette>

#include <stdexcept>

#include <vector>

namespace tv {

namespace {

// Not owned. Destroying a theme does not reset this pointer, so the owner has to replace or clear
// it first.
CTheme* g_pCurrentTheme = nullptr;

using SliderImages = std::map<unsigned int, std::vector<int>>;

// Uses find() because the map is const and an unknown slider must give 0, not a new entry. In the
// light table, slider 1175 with part 2 gives 670, while part 6 is past the end and gives 0.
int SliderImage(const SliderImages& images, unsigned int nSliderId, int nPart)
{
    const auto it = images.find(nSliderId);
    if (it == images.end() || nPart < 0 || nPart >= static_cast<int>(it->second.size()))
        return 0;
    return it->second[nPart];
}

} // namespace

CTheme::CTheme()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Role 0 takes the palette's base colour, 1 to 3 its text colour and the rest its window
    // colour; the two highlight roles are then overwritten below. Roles 25 to 27 have no entry
    // until SetColors adds them.
    for (int nRole = THEME_BASE; nRole <= THEME_HIGHLIGHT_TEXT; ++nRole)
        m_colors[nRole] = nRole == THEME_BASE ? palette.color(QPalette::Active, QPalette::Base)
                          : nRole <= THEME_TEXT_DISABLED ? text
                                                         : window;
    m_colors[THEME_HIGHLIGHT] = palette.color(QPalette::Active, QPalette::Highlight);
    m_colors[THEME_HIGHLIGHT_TEXT] = palette.color(QPalette::Active, QPalette::HighlightedText);
}

CTheme::~CTheme() = default;

void CTheme::SetColors(const char* const (&colors)[28])
{
    for (int nRole = THEME_BASE; nRole <= THEME_MARK_3; ++nRole) {
        // The tables hold null for these two roles; converting it would replace the palette's
        // highlight colours with invalid ones.
        if (nRole != THEME_HIGHLIGHT && nRole != THEME_HIGHLIGHT_TEXT)
            m_colors[nRole] = QColor(QString::fromLatin1(colors[nRole]));
    }
}

int CTheme::GetCommandIcon(int nCommand, int nState, int nVariant, bool bWide) const
{
    // The virtual GetIconColumn makes the icon follow the theme: a hovered button uses column 1 in
    // the light theme and 5 in the dark one.
    return LookUpCommandIcon(*this, nCommand, GetIconColumn(nState), nVariant, bWide);
}

COLORREF CTheme::GetKaraokeColor(int nIndex) const
{
    const IPropertiesOwner* pSettings = GetSettings();
    // 0 is also the COLORREF for black, so a caller cannot tell missing settings from a stored
    // black.
    return pSettings != nullptr ? pSettings->GetVisibleDword(GetKaraokeColorProperty(nIndex)) : 0;
}

// Const because the colour goes into the settings and the theme object stays unchanged. Without
// settings the call does nothing.
void CTheme::SetKaraokeColor(int nIndex, COLORREF crColor) const
{
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetVisibleDword(GetKaraokeColorProperty(nIndex), crColor);
}

CLightTheme::CLightTheme()
{
    // The position in the table is the role number, so entries cannot be reordered: entry 6,
    // "#0b74c3", is THEME_TAB.
    static const char* const COLOR_NAMES[28] = {
        "#ffffff", "#3a393a", "#ffffff", "#939393", "#ececec", "#cccccc", "#0b74c3", "#ececec",
        "#1f5074", "#0b74c3", "#78a5d6", "#ffffff", "#ececec", "#d3d3d3", "#d4d4d4", "#b3b3b3",
        "#0b74c3", "#0b74c3", "#ececec", "#ececec", "#3a393a", "#ffffc0", "#3a3a3a", nullptr,
        nullptr,   "#ffff00", "#00ff00", "#ffffff"};
    SetColors(COLOR_NAMES);
}

int CLightTheme::GetSliderImage(unsigned int nSliderId, int nPart) const
{
    static const SliderImages images = {
        {1175, {668, 669, 670, 671, 64249, 672}},
        {64712, {64717, 64718, 64713, 64714, 64716, 64715}},
        {647969, {761, 761, 647989, 647992, 647990, 647991}},
        {647997, {761, 761, 647998, 648001, 647999, 648000}},
    };
    return SliderImage(images, nSliderId, nPart);
}

int CLightTheme::GetIconColumn(int nState) const
{
    // The light theme uses columns 0 to 3; a state outside 1 to 3 falls back to the normal column.
    return nState >= THEME_STATE_HOVER && nState <= THEME_STATE_DISABLED ? nState : 0;
}

UINT CLightTheme::GetKaraokeColorProperty(int nIndex) const
{
    return nIndex == 1   ? PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT
           : nIndex == 2 ? PROPERTY_KARAOKE_LYRIC_TEXT_LIGHT
                         : PROPERTY_KARAOKE_BACKGROUND_LIGHT;
}

CDarkTheme::CDarkTheme()
{
    static const char* const COLOR_NAMES[28] = {
        "#1e1e1e", "#dddddd", "#dddddd", "#777777", "#3a3a3a", "#757575", "#494949", "#dddddd",
        "#424242", "#dddddd", "#777777", "#494949", "#3a3a3a", "#525252", "#000000", "#525252",
        "#0b74c3", "#0b74c3", "#303030", "#303030", "#4f4f4f", "#ffffc0", "#3a3a3a", nullptr,
        nullptr,   "#909000", "#009900", "#999999"};
    SetColors(COLOR_NAMES);
}

int CDarkTheme::GetSliderImage(unsigned int nSliderId, int nPart) const
{
    // The channel-slot fader keeps the light groove.
    static const SliderImages images = {
        {1175, {647952, 647953, 647942, 647944, 647943, 647945}},
        {64712, {647950, 647951, 647946, 647949, 647947, 647948}},
        {647969, {647941, 647941, 647993, 647996, 647994, 647995}},
        {647997, {761, 761, 648002, 648005, 648003, 648004}},
    };
    return SliderImage(images, nSliderId, nPart);
}

int CDarkTheme::GetIconColumn(int nState) const
{
    // The dark columns follow the four light ones: disabled, state 3, gives 7, and an unknown
    // state gives 4, the dark normal column.
    return nState >= THEME_STATE_HOVER && nState <= THEME_STATE_DISABLED ? nState + 4 : 4;
}

// The dark theme has its own properties, so changing a karaoke colour here leaves the light
// theme's value alone.
UINT CDarkTheme::GetKaraokeColorProperty(int nIndex) const
{
    return nIndex == 1   ? PROPERTY_KARAOKE_CURRENT_LYRIC_DARK
           : nIndex == 2 ? PROPERTY_KARAOKE_LYRIC_TEXT_DARK
                         : PROPERTY_KARAOKE_BACKGROUND_DARK;
}

CTheme* GetCurrentTheme()
{
    return g_pCurrentTheme;
}

void SetCurrentTheme(CTheme* pTheme)
{
    g_pCurrentTheme = pTheme;
}

COLORREF GetThemeColor(int nRole)
{
    // Throws the same type as the map lookup does for an unknown role, so one handler covers both
    // cases.
    if (g_pCurrentTheme == nullptr)
        throw std::out_of_range("GetThemeColor: no theme");
    const QColor& color = g_pCurrentTheme->GetColor(nRole);
    // Alpha is stored inverted so that an opaque colour has a zero top byte and equals a plain
    // COLORREF: "#0b74c3" becomes 0x00C3740B.
    return static_cast<COLORREF>(color.red()) | static_cast<COLORREF>(color.green()) << 8 |
           static_cast<COLORREF>(color.blue()) << 16 | static_cast<COLORREF>(255 - color.alpha()) << 24;
}

} // namespace tv
