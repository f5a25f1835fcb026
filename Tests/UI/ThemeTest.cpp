/*
 * Checks the numbers both themes answer with: icon columns, karaoke property ids, slider images
 * and colours. Most tests ask local theme objects directly. GetThemeColor goes through the global
 * current theme instead, so its test installs each theme with a scope object that restores the one
 * before. That matters beyond the test, since the first one expects the light theme made by the
 * application.
 */
#include "UI/Theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace tv {
namespace {

// Makes a theme the current one for a test and gives the previous one back.
class CurrentThemeScope {
public:
    explicit CurrentThemeScope(CTheme* pTheme)
        : m_pPrevious(GetCurrentTheme())
    {
        SetCurrentTheme(pTheme);
    }
    ~CurrentThemeScope() { SetCurrentTheme(m_pPrevious); }

private:
    CTheme* m_pPrevious;
};

TEST(Theme, TheApplicationMadeTheLightTheme)
{
    ASSERT_NE(GetCurrentTheme(), nullptr);
    // typeid of the object, not the pointer, gives its real class, so a dark theme or a class
    // derived from the light one would fail.
    EXPECT_EQ(typeid(*GetCurrentTheme()), typeid(CLightTheme));
    EXPECT_EQ(GetCurrentTheme()->GetCommandIcon(57601, 2, 0, false), 520);
}

TEST(Theme, ButtonStatesGiveTheThemesColumns)
{
    const CLightTheme light;
    const CDarkTheme dark;
    struct Case {
        int nState;
        int nLight;
        int nDark;
    };
    // The dark columns are the light ones plus 4. A state outside 0 to 3 counts as normal, so 4
    // and -1 both give 0 and 4.
    const Case cases[] = {{0, 0, 4}, {1, 1, 5}, {2, 2, 6}, {3, 3, 7}, {4, 0, 4}, {-1, 0, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(light.GetIconColumn(c.nState), c.nLight) << c.nState;
        EXPECT_EQ(dark.GetIconColumn(c.nState), c.nDark) << c.nState;
    }
}

TEST(Theme, KaraokeColoursHaveAPropertyPerTheme)
{
    const CLightTheme light;
    const CDarkTheme dark;
    struct Case {
        int nIndex;
        UINT nLight;
        UINT nDark;
    };
    // Only 1 and 2 have ids of their own; the other indexes fall back to the background, 1445 or
    // 8385.
    const Case cases[] = {{1, 1446, 8386}, {2, 1447, 8387}, {0, 1445, 8385}, {3, 1445, 8385}, {-1, 1445, 8385}};
    for (const Case& c : cases) {
        EXPECT_EQ(light.GetKaraokeColorProperty(c.nIndex), c.nLight) << c.nIndex;
        EXPECT_EQ(dark.GetKaraokeColorProperty(c.nIndex), c.nDark) << c.nIndex;
    }
}

TEST(Theme, SlidersHaveTheirSixImages)
{
    const CLightTheme light;
    const CDarkTheme dark;
    struct Case {
        unsigned int nSlider;
        int nPart;
        int nLight;
        int nDark;
    };
    // Parts run from 0 to 5. A part outside that range or an unknown slider gives 0, as the last
    // rows show. The themes may share a picture, as with 761.
    const Case cases[] = {
        {1175, 0, 668, 647952},       {1175, 4, 64249, 647943},    {64712, 1, 64718, 647951},
        {64712, 5, 64715, 647948},    {647969, 0, 761, 647941},    {647969, 3, 647992, 647996},
        {647997, 0, 761, 761},        {647997, 1, 761, 761},       {647997, 2, 647998, 648002},
        {647997, 5, 648000, 648004},  {1175, 6, 0, 0},             {1175, -1, 0, 0},
        {99, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(light.GetSliderImage(c.nSlider, c.nPart), c.nLight) << c.nSlider << " part " << c.nPart;
        EXPECT_EQ(dark.GetSliderImage(c.nSlider, c.nPart), c.nDark) << c.nSlider << " part " << c.nPart;
    }
}

TEST(Theme, ColoursComeAsColorrefOfTheCurrentTheme)
{
    CLightTheme light;
    CDarkTheme dark;
    const QRgb highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // A COLORREF has red in the lowest byte, the reverse of a QRgb, so #0b74c3 is 0x00C3740B. The
    // highlight comes from the system and has to be computed here.
    const COLORREF highlightRef = qRed(highlight) | qGreen(highlight) << 8 | qBlue(highlight) << 16;
    struct Case {
        int nRole;
        COLORREF light;
        COLORREF dark;
    };
    const Case cases[] = {
        {THEME_TOOLTIP, 0x00C0FFFF, 0x00C0FFFF}, {THEME_TAB, 0x00C3740B, 0x00494949},
        {THEME_BASE, 0x00FFFFFF, 0x001E1E1E},    {THEME_BUTTON_HOVER, 0x00D4D4D4, 0x00000000},
        {THEME_BUTTON_CHECKED, 0x00C3740B, 0x00C3740B}, {THEME_MARK_3, 0x00FFFFFF, 0x00999999},
        {THEME_HIGHLIGHT, highlightRef, highlightRef},
    };
    for (const auto& [pTheme, bLight] : {std::pair<CTheme*, bool>{&light, true}, std::pair<CTheme*, bool>{&dark, false}}) {
        const CurrentThemeScope scope(pTheme);
        for (const Case& c : cases)
            EXPECT_EQ(GetThemeColor(c.nRole), bLight ? c.light : c.dark) << c.nRole << (bLight ? " light" : " dark");
        for (int nRole = THEME_BASE; nRole <= THEME_MARK_3; ++nRole)
            EXPECT_NO_THROW(GetThemeColor(nRole)) << nRole;
        // The table has 28 colours, so 28 is the first index past its end.
        EXPECT_THROW(GetThemeColor(28), std::out_of_range);
        EXPECT_THROW(GetThemeColor(-1), std::out_of_range);
        EXPECT_THROW(pTheme->GetColor(28), std::out_of_range);
    }
    // Having no theme is reported with the same exception as a wrong role.
    const CurrentThemeScope none(nullptr);
    EXPECT_THROW(GetThemeColor(THEME_BASE), std::out_of_range);
}

} // namespace
} // namespace tv
