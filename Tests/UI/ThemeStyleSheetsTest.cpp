/*
 * Checks what the themes derive from their colour tables, namely style sheets and palettes, and
 * the karaoke colours they keep in the settings. The sheet tests compare complete strings, so a
 * change of a single blank shows. The palette test fills a palette with a marker colour first, to
 * see which roles a theme writes. The karaoke tests go through the global settings pointer, which
 * one of them points at a local owner and must put back. Several expectations rely on the
 * application having made the light theme current.
 */
#include "../App/AppTestSupport.h"

#include "Mac/MacMFC/Menu.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>
#include <QPalette>
#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// A theme whose window, tab and tab-text colours equal placeholders of later
// replacement steps.
class PlaceholderColorTheme : public CTheme {
public:
    PlaceholderColorTheme()
    {
        // The table is read by position. The values #0b74c3, #1f5074 and #ff0505 are the ones that
        // collide with placeholders, while #abcdef, #123456 and #654321 collide with none and can
        // be recognised in the result.
        static const char* const COLOR_NAMES[28] = {
            "#ffffff", "#000000", "#000000", "#000000", "#0b74c3", "#000000", "#1f5074", "#ff0505",
            "#abcdef", "#123456", "#654321", "#000000", "#000000", "#000000", "#000000", "#000000",
            "#000000", "#000000", "#000000", "#000000", "#000000", "#000000", "#000000", nullptr,
            nullptr,   "#000000", "#000000", "#000000"};
        SetColors(COLOR_NAMES);
    }
    // The test using this theme asks only for its tab sheet, so the other answers can be plain
    // zeros.
    int GetSliderImage(unsigned int, int) const override { return 0; }
    int GetIconColumn(int) const override { return 0; }
    UINT GetKaraokeColorProperty(int) const override { return 0; }
};

TEST(ThemeStyleSheets, TabWidgetSheetTakesTheThemesColours)
{
    // In the light theme the selected tab swaps the two colours of the others: #ececec on #0b74c3
    // becomes #0b74c3 on #ececec.
    EXPECT_EQ(CLightTheme().GetTabWidgetStyleSheet().toStdString(),
              "QTabWidget:pane { background: #0b74c3;}\n"
              "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
              "QTabBar::tab { background: #0b74c3; color: #ececec; border-top-left-radius: 5px; "
              "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
              "QTabBar::tab:selected { background: #ececec; color: #0b74c3; }\n"
              "QTabBar::tab:hover:!selected { background: #1f5074;}\n"
              "QTabBar::tab:disabled { background: #0b74c3; color: #78a5d6;}");
    // The dark theme does not swap them. Its selected tab keeps the text colour #dddddd and
    // changes only the background, from #494949 to #3a3a3a.
    EXPECT_EQ(CDarkTheme().GetTabWidgetStyleSheet().toStdString(),
              "QTabWidget:pane { background: #494949;}\n"
              "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
              "QTabBar::tab { background: #494949; color: #dddddd; border-top-left-radius: 5px; "
              "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
              "QTabBar::tab:selected { background: #3a3a3a; color: #dddddd; }\n"
              "QTabBar::tab:hover:!selected { background: #424242;}\n"
              "QTabBar::tab:disabled { background: #494949; color: #777777;}");
}

// The placeholders are replaced one after another, so a colour equal to a
// later placeholder is replaced again.
TEST(ThemeStyleSheets, TabWidgetPlaceholdersAreReplacedInTheirFixedOrder)
{
    // None of the three colliding colours survives. The normal, selected and hover backgrounds all
    // end as #abcdef, although the theme gives different colours for them. Changing the order of
    // the replacements would change this text.
    EXPECT_EQ(PlaceholderColorTheme().GetTabWidgetStyleSheet().toStdString(),
              "QTabWidget:pane { background: #abcdef;}\n"
              "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
              "QTabBar::tab { background: #abcdef; color: #123456; border-top-left-radius: 5px; "
              "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
              "QTabBar::tab:selected { background: #abcdef; color: #123456; }\n"
              "QTabBar::tab:hover:!selected { background: #abcdef;}\n"
              "QTabBar::tab:disabled { background: #abcdef; color: #654321;}");
}

TEST(ThemeStyleSheets, ColourSheetsOfBothThemes)
{
    struct Case {
        const char* lpszName;
        // A function object rather than a plain method pointer, so that a row can fix arguments,
        // as the separator row does with 2 and 30.
        std::function<QString(const CTheme&)> build;
        const char* lpszLight;
        const char* lpszDark;
    };
    // The expected texts keep their odd blanks and line ends, since the comparison is exact. In
    // the separator row the width 2 and the height 30 each appear as both minimum and maximum,
    // which fixes the size of the line.
    const Case cases[] = {
        {"separator 2 x 30", [](const CTheme& theme) { return theme.GetSeparatorStyleSheet(2, 30); },
         "QFrame[frameShape=\"5\"] {    border: none;    background: #cccccc;    min-width: 2px;    max-width: 2px;"
         "    min-height: 30px;    max-height: 30px; }",
         "QFrame[frameShape=\"5\"] {    border: none;    background: #757575;    min-width: 2px;    max-width: 2px;"
         "    min-height: 30px;    max-height: 30px; }"},
        {"tab bar", [](const CTheme& theme) { return theme.GetTabBarStyleSheet(); }, "QWidget {background: #0b74c3;}",
         "QWidget {background: #494949;}"},
        {"tab page", [](const CTheme& theme) { return theme.GetTabPageStyleSheet(); },
         "QWidget {background: #ececec;}", "QWidget {background: #3a3a3a;}"},
        {"title label", [](const CTheme& theme) { return theme.GetTitleLabelStyleSheet(); },
         "QLabel { qproperty-alignment: AlignCenter; background: #0b74c3; center; font: bold; color: #ececec; }",
         "QLabel { qproperty-alignment: AlignCenter; background: #494949; center; font: bold; color: #dddddd; }"},
        {"tool bar", [](const CTheme& theme) { return theme.GetToolBarStyleSheet(); },
         "QToolBar { border:none; background: #ececec; spacing: 2px; padding: 2px; }",
         "QToolBar { border:none; background: #3a3a3a; spacing: 2px; padding: 2px; }"},
        {"status bar", [](const CTheme& theme) { return theme.GetStatusBarStyleSheet(); },
         "QStatusBar { background-color: #ececec; }", "QStatusBar { background-color: #3a3a3a; }"},
        {"text tool button", [](const CTheme& theme) { return theme.GetTextToolButtonStyleSheet(); },
         "QToolButton { color: #3a393a; border: 1px solid #d3d3d3; background-color: #ececec;}\n"
         "QToolButton:hover { color: #3a393a; border: 1px solid #b3b3b3; background-color: #d4d4d4;}\n"
         "QToolButton:checked { color: #ffffff; border: 1px solid #0b74c3; background-color: #0b74c3;}\n"
         "QToolButton:pressed { color: #ffffff; border: 1px solid #0b74c3; background-color: #0b74c3;}\n"
         "QToolButton:disabled { color: #939393; border: 1px solid #d3d3d3; background-color: #ececec;}\n",
         "QToolButton { color: #dddddd; border: 1px solid #525252; background-color: #3a3a3a;}\n"
         "QToolButton:hover { color: #dddddd; border: 1px solid #525252; background-color: #000000;}\n"
         "QToolButton:checked { color: #dddddd; border: 1px solid #0b74c3; background-color: #0b74c3;}\n"
         "QToolButton:pressed { color: #dddddd; border: 1px solid #0b74c3; background-color: #0b74c3;}\n"
         "QToolButton:disabled { color: #777777; border: 1px solid #525252; background-color: #3a3a3a;}\n"},
    };
    const CLightTheme light;
    const CDarkTheme dark;
    for (const Case& c : cases) {
        // Names the row in a failure message, as the two comparisons below are the same lines for
        // every row.
        SCOPED_TRACE(c.lpszName);
        EXPECT_EQ(c.build(light).toStdString(), c.lpszLight);
        EXPECT_EQ(c.build(dark).toStdString(), c.lpszDark);
    }
}

// The framework's context menus reach the sheet through their hook; without
// one a title keeps the menu's look.
TEST(ThemeStyleSheets, ContextMenuTitlesTakeTheTitleSheetThroughTheHook)
{
    struct Case {
        MenuTitleStyleBuilder pfnBuilder;
        QString sheet;
    };
    // The expected sheet is taken from whatever theme is current, the same one the hook asks. The
    // row with the null builder comes last, so the hook is empty again when the test ends.
    const Case cases[] = {{&CurrentThemeTitleLabelStyleSheet, GetCurrentTheme()->GetTitleLabelStyleSheet()},
                          {nullptr, QString()}};
    for (const Case& c : cases) {
        // The builder must be set before AddTitle, which is where the title is made.
        SetMenuTitleStyleBuilder(c.pfnBuilder);
        QMenu menu;
        CMenu::AddTitle(&menu, CString("Staff"));
        // value(0) gives null for an empty list instead of failing an assertion inside Qt, so a
        // missing title is reported by the check that follows.
        auto* pAction = qobject_cast<QWidgetAction*>(menu.actions().value(0));
        ASSERT_NE(pAction, nullptr);
        // The label is borrowed from the action for this menu and given back with releaseWidget at
        // the end of the pass.
        auto* pLabel = qobject_cast<QLabel*>(pAction->requestWidget(&menu));
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text(), "Staff");
        EXPECT_EQ(pLabel->styleSheet(), c.sheet);
        pAction->releaseWidget(pLabel);
    }
}

// Every role of the table, active and inactive alike, the disabled group
// from the disabled roles; the roles outside the table keep their brushes.
TEST(ThemePalette, WritesOnlyTheTablesRoles)
{
    // This marker is none of the colours expected below, so a role that still has it was not
    // written by the theme.
    const QColor untouched(0x12, 0x34, 0x56);
    QPalette palette;
    for (int nGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int nRole = 0; nRole < QPalette::NColorRoles; ++nRole) {
            // NoRole has a number below NColorRoles but stands for no colour, so the loop has to
            // step over it.
            if (nRole != QPalette::NoRole)
                palette.setColor(QPalette::ColorGroup(nGroup), QPalette::ColorRole(nRole), untouched);
        }
    }
    const CDarkTheme theme;
    theme.ApplyToPalette(palette);
    struct Case {
        QPalette::ColorRole role;
        // This value is expected for the active and the inactive group alike; only the disabled
        // group has one of its own.
        const char* lpszActive;
        const char* lpszDisabled;
    };
    // The highlight colours are asked of the theme instead of being written out, because the
    // highlight follows the system's palette and differs between machines.
    const QString highlight = theme.GetColor(THEME_HIGHLIGHT).name();
    const QString highlightText = theme.GetColor(THEME_HIGHLIGHT_TEXT).name();
    // The tool tip rows have the same colour in both columns: a disabled tool tip looks like an
    // active one. The other rows change, as Window does from #3a3a3a to #303030.
    const Case cases[] = {
        {QPalette::Window, "#3a3a3a", "#303030"},      {QPalette::WindowText, "#dddddd", "#777777"},
        {QPalette::Base, "#1e1e1e", "#303030"},        {QPalette::Text, "#dddddd", "#777777"},
        {QPalette::Button, "#3a3a3a", "#303030"},      {QPalette::ButtonText, "#dddddd", "#777777"},
        {QPalette::PlaceholderText, "#dddddd", "#777777"}, {QPalette::Light, "#3a3a3a", "#303030"},
        {QPalette::Midlight, "#3a3a3a", "#303030"},    {QPalette::Mid, "#3a3a3a", "#303030"},
        {QPalette::Dark, "#757575", "#4f4f4f"},        {QPalette::Shadow, "#757575", "#4f4f4f"},
        {QPalette::ToolTipBase, "#ffffc0", "#ffffc0"}, {QPalette::ToolTipText, "#3a3a3a", "#3a3a3a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(palette.color(QPalette::Active, c.role).name().toStdString(), c.lpszActive);
        EXPECT_EQ(palette.color(QPalette::Inactive, c.role).name().toStdString(), c.lpszActive);
        EXPECT_EQ(palette.color(QPalette::Disabled, c.role).name().toStdString(), c.lpszDisabled);
        // The colour alone is not enough, since a brush without a pattern can hold the right
        // colour and still paint nothing.
        EXPECT_EQ(palette.brush(QPalette::Disabled, c.role).style(), Qt::SolidPattern);
    }
    // The highlight pair must be the same in all three groups, so disabled widgets get no
    // highlight of their own.
    for (int nGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const auto group = QPalette::ColorGroup(nGroup);
        EXPECT_EQ(palette.color(group, QPalette::Highlight).name(), highlight);
        EXPECT_EQ(palette.color(group, QPalette::HighlightedText).name(), highlightText);
        // These roles are not in the theme's table and must still hold the marker #123456.
        for (QPalette::ColorRole role :
             {QPalette::BrightText, QPalette::Link, QPalette::LinkVisited, QPalette::AlternateBase}) {
            SCOPED_TRACE(role);
            EXPECT_EQ(palette.color(group, role), untouched);
        }
    }
}

// The application installed the light theme's palette when it made the
// theme.
TEST(ThemePalette, TheApplicationPaletteIsTheThemes)
{
    // The tool tip base is #ffffc0 in both themes. It is the other colours that tell them apart:
    // the window is #ececec here but #3a3a3a in the dark theme, the disabled shadow #3a393a but
    // #4f4f4f.
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window).name(), "#ececec");
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::ButtonText).name(), "#3a393a");
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Shadow).name(), "#3a393a");
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ToolTipBase).name(), "#ffffc0");
}

// Each theme reads and writes its own property of the colour, in the
// visible settings; the other theme's stays.
TEST(ThemeKaraokeColors, AreReadAndWrittenThroughTheSettings)
{
    // The settings pointer is global and the owner below is local, so the old pointer has to
    // return before the owner dies. The checks use EXPECT, which does not leave the test, so the
    // line that restores it is reached even after a failure.
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner owner;
    // The visible set has to exist before its reference is taken and the properties are declared
    // in it.
    owner.CreateVisibleSet(false);
    CPropertySet& set = *owner.GetVisibleSet();
    for (const auto& [nId, crValue] :
         {std::pair{PROPERTY_KARAOKE_BACKGROUND_LIGHT, DWORD{0xFFFFFF}},
          std::pair{PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT, DWORD{0x8000FF}},
          std::pair{PROPERTY_KARAOKE_LYRIC_TEXT_LIGHT, DWORD{0x800040}},
          std::pair{PROPERTY_KARAOKE_BACKGROUND_DARK, DWORD{0x000000}},
          std::pair{PROPERTY_KARAOKE_CURRENT_LYRIC_DARK, DWORD{0x00FFFF}},
          std::pair{PROPERTY_KARAOKE_LYRIC_TEXT_DARK, DWORD{0xFFFFFF}}})
        DeclareProperty<CPropertyItem_dword>(set, nId, crValue, false);
    // From here on the themes find the local owner. They hold no karaoke colours themselves, which
    // is why const themes can be written to below.
    SetSettings(&owner);
    const CLightTheme light;
    const CDarkTheme dark;
    // Index 1 is the current lyric and 2 the lyric text. Index 0 is the background, and so is an
    // index outside the range, as 7 shows for the dark theme.
    EXPECT_EQ(light.GetKaraokeColor(0), 0xFFFFFFu);
    EXPECT_EQ(light.GetKaraokeColor(1), 0x8000FFu);
    EXPECT_EQ(light.GetKaraokeColor(2), 0x800040u);
    EXPECT_EQ(dark.GetKaraokeColor(1), 0x00FFFFu);
    EXPECT_EQ(dark.GetKaraokeColor(7), 0x000000u);

    // Writing maps the index as reading does: 3 is no colour of its own, so the dark theme's
    // background takes 0x654321.
    light.SetKaraokeColor(1, 0x123456);
    dark.SetKaraokeColor(3, 0x654321);
    EXPECT_EQ(owner.GetVisibleDword(PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT), 0x123456u);
    EXPECT_EQ(owner.GetVisibleDword(PROPERTY_KARAOKE_BACKGROUND_DARK), 0x654321u);
    EXPECT_EQ(light.GetKaraokeColor(1), 0x123456u);
    // The same index in the other theme is another property and keeps its 0x00FFFF.
    EXPECT_EQ(dark.GetKaraokeColor(1), 0x00FFFFu);
    EXPECT_EQ(light.GetKaraokeColor(0), 0xFFFFFFu);

    // Without settings a read gives 0 and a write is dropped. The owner must therefore still hold
    // 0x123456 at the end, not 0x111111.
    SetSettings(nullptr);
    EXPECT_EQ(light.GetKaraokeColor(1), 0u);
    light.SetKaraokeColor(1, 0x111111);
    SetSettings(pPrevious);
    EXPECT_EQ(owner.GetVisibleDword(PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT), 0x123456u);
}

// The application's settings hold both themes' colours with their defaults,
// and the current theme reads its own.
TEST(ThemeKaraokeColors, TheApplicationRegistersBothThemesColours)
{
    CTonvia4App& app = apptest::PreparedApp();
    const std::pair<UINT, DWORD> defaults[] = {
        {PROPERTY_KARAOKE_BACKGROUND_LIGHT, 0xFFFFFF}, {PROPERTY_KARAOKE_CURRENT_LYRIC_LIGHT, 0x8000FF},
        {PROPERTY_KARAOKE_LYRIC_TEXT_LIGHT, 0x800040}, {PROPERTY_KARAOKE_BACKGROUND_DARK, 0x000000},
        {PROPERTY_KARAOKE_CURRENT_LYRIC_DARK, 0x00FFFF}, {PROPERTY_KARAOKE_LYRIC_TEXT_DARK, 0xFFFFFF},
    };
    for (const auto& [nId, crDefault] : defaults) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(app.GetVisibleDword(nId), crDefault);
        // The XOR flips the lowest bit of each colour byte, so the new value differs from every
        // default: 0xFFFFFF becomes 0xFEFEFE and 0x000000 becomes 0x010101.
        app.SetVisibleDword(nId, crDefault ^ 0x010101);
        EXPECT_EQ(app.GetVisibleDword(nId), crDefault ^ 0x010101);
        // The application is shared with other tests, so the default goes back before the next
        // property is tried.
        app.SetVisibleDword(nId, crDefault);
    }
    // 0x8000FF is the light theme's current lyric; the dark theme would give 0x00FFFF.
    EXPECT_EQ(GetCurrentTheme()->GetKaraokeColor(1), 0x8000FFu);
}

} // namespace
} // namespace tv
