#pragma once
// The user interface's colours and the state-dependent images of its buttons
// and sliders. One theme per process: the application object makes it in its
// constructor and every window reaches it through GetCurrentTheme().

#include "Mac/MacMFC/WinApi/WinUser.h"

#include <QColor>
#include <QString>

#include <map>

class QPalette;

namespace tv {

// Colour roles; other windows pass them by number.
enum ThemeColorRole {
    THEME_BASE = 0,
    THEME_TEXT = 1,
    THEME_TEXT_CHECKED = 2,
    THEME_TEXT_DISABLED = 3,
    THEME_WINDOW = 4,
    THEME_SHADOW = 5,
    THEME_TAB = 6,
    THEME_TAB_TEXT = 7,
    THEME_TAB_HOVER = 8,
    THEME_TAB_TEXT_SELECTED = 9,
    THEME_TAB_TEXT_DISABLED = 10,
    THEME_ROW_EVEN = 11,
    THEME_ROW_ODD = 12,
    THEME_BUTTON_BORDER = 13,
    THEME_BUTTON_HOVER = 14,
    THEME_BUTTON_HOVER_BORDER = 15,
    THEME_BUTTON_CHECKED = 16,
    THEME_BUTTON_CHECKED_BORDER = 17,
    THEME_BASE_DISABLED = 18,
    THEME_WINDOW_DISABLED = 19,
    THEME_SHADOW_DISABLED = 20,
    THEME_TOOLTIP = 21,
    THEME_TOOLTIP_TEXT = 22,
    THEME_HIGHLIGHT = 23,
    THEME_HIGHLIGHT_TEXT = 24,
    THEME_MARK_1 = 25,
    THEME_MARK_2 = 26,
    THEME_MARK_3 = 27,
};

// The karaoke view's colours (COLORREF) in the application's visible
// settings, one property per theme.
constexpr UINT PROPERTY_KARAOKE_BACKGROUND_LIGHT = 1445;
constexpr UINT PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT = 1446;
constexpr UINT PROPERTY_KARAOKE_LYRIC_TEXT_LIGHT = 1447;
constexpr UINT PROPERTY_KARAOKE_BACKGROUND_DARK = 8385;
constexpr UINT PROPERTY_KARAOKE_CURRENT_LYRIC_DARK = 8386;
constexpr UINT PROPERTY_KARAOKE_LYRIC_TEXT_DARK = 8387;

// Button states of the command icons and the widget styles.
constexpr int THEME_STATE_NORMAL = 0;
constexpr int THEME_STATE_HOVER = 1;
constexpr int THEME_STATE_PRESSED = 2;   // also checked
constexpr int THEME_STATE_DISABLED = 3;

class CTheme {
public:
    virtual ~CTheme();
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    // Part 0-1: the groove images, 2-5: the handle up, over, down and grey;
    // icon resource ids. 0 for a slider or part outside the table.
    virtual int GetSliderImage(unsigned int nSliderId, int nPart) const = 0;
    // The command-icon column (0-7) of a button state.
    virtual int GetIconColumn(int nState) const = 0;
    // The settings property of karaoke colour 1 (current lyric), 2 (lyric
    // text) or any other index (background).
    virtual UINT GetKaraokeColorProperty(int nIndex) const = 0;

    // The icon resource id of a command in a button state (0-3), or 0.
    int GetCommandIcon(int nCommand, int nState, int nVariant, bool bWide) const;
    // A role's colour; a role outside 0-27 throws std::out_of_range.
    const QColor& GetColor(int nRole) const { return m_colors.at(nRole); }

    // Karaoke colour of the index as the application's settings hold it for
    // this theme; 0 without settings. Setting it stores it at once.
    COLORREF GetKaraokeColor(int nIndex) const;
    void SetKaraokeColor(int nIndex, COLORREF crColor) const;

    // Writes the theme's roles into the palette as solid brushes, the same
    // colour for the active and inactive groups; other roles keep theirs.
    void ApplyToPalette(QPalette& palette) const;

    // Style sheets, colours written "#rrggbb". The mode tab bar: its tab
    // widget, the band behind the tabs, each page and the vertical lines
    // between button groups.
    QString GetTabWidgetStyleSheet() const;
    QString GetTabBarStyleSheet() const;
    QString GetTabPageStyleSheet() const;
    QString GetSeparatorStyleSheet(int nWidth, int nHeight) const;
    QString GetToolBarStyleSheet() const;
    QString GetStatusBarStyleSheet() const;
    // The title line of a context menu.
    QString GetTitleLabelStyleSheet() const;
    // Tool buttons that show text: normal, hover, checked, pressed, disabled.
    QString GetTextToolButtonStyleSheet() const;

protected:
    // Fills the roles from the application's palette in force now; the
    // concrete theme then sets its own.
    CTheme();
    // "#rrggbb" for roles 0-22 and 25-27; roles 23 and 24 keep the palette's.
    void SetColors(const char* const (&colors)[28]);

private:
    std::map<int, QColor> m_colors;
};

class CLightTheme : public CTheme {
public:
    CLightTheme();
    int GetSliderImage(unsigned int nSliderId, int nPart) const override;
    int GetIconColumn(int nState) const override;
    UINT GetKaraokeColorProperty(int nIndex) const override;
};

class CDarkTheme : public CTheme {
public:
    CDarkTheme();
    int GetSliderImage(unsigned int nSliderId, int nPart) const override;
    int GetIconColumn(int nState) const override;
    UINT GetKaraokeColorProperty(int nIndex) const override;
};

// The application's theme; null before the application object made it.
CTheme* GetCurrentTheme();
// For the application object, which owns the theme.
void SetCurrentTheme(CTheme* pTheme);

// The current theme's sheet of context-menu titles; empty without a theme.
// The framework's menus reach it through their hook.
QString CurrentThemeTitleLabelStyleSheet();

// A role's colour of the current theme as red | green << 8 | blue << 16 |
// (255 - alpha) << 24. An unknown role throws std::out_of_range.
COLORREF GetThemeColor(int nRole);

} // namespace tv
