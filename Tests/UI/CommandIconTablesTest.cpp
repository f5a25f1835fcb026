/*
 * Checks the command icon tables against both themes. A lookup goes from a command key, state,
 * variant and width to a picture id, and the bitmap resource tables turn that id into a path, so
 * most tests compare paths and a few compare the ids themselves. One main row holds eight ids:
 * columns 0 to 3 are the light theme's states 0 to 3, and columns 4 to 7 are the dark theme's. A
 * key may own several main rows, and some keys also have a wide row.
 */
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "Resources/CommandIconTables.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tv {
namespace {

// Goes through the same resource lookup that image ids use, and returns a std::string so that a
// failed comparison prints readable text.
std::string TableIconPath(int nId)
{
    return LookUpBitmapResourcePath(nId, BITMAP_KIND_IMAGE).ToQString().toStdString();
}

TEST(CommandIconTables, HoldEveryRowAndKey)
{
    const std::multimap<int, CommandIconRow>& table = GetCommandIconTable();
    // The set folds repeated keys together: 304 rows under 277 keys leave 27 extra rows. The keys
    // counted below account for 8 of them, six with one extra row and 16416 with two.
    std::set<int> keys;
    for (const auto& [nKey, row] : table)
        keys.insert(nKey);
    EXPECT_EQ(table.size(), 304u);
    EXPECT_EQ(keys.size(), 277u);
    EXPECT_EQ(GetWideCommandIconTable().size(), 86u);
    for (const int nKey : {57600, 32867, 32863, 16529, 16530, 16531})
        EXPECT_EQ(table.count(nKey), 2u) << nKey;
    EXPECT_EQ(table.count(16416), 3u);
}

TEST(CommandIconTables, LookUpsGiveTheThemesPictures)
{
    const CLightTheme light;
    const CDarkTheme dark;
    struct Case {
        int nKey;
        // 0 is the normal picture, 1 the one under the mouse, 2 the pressed one and 3 the grey
        // one.
        int nState;
        // Chooses among the rows that share a key. Key 16529 has two rows, so variant 1 gives the
        // second, variant 5 stops at that last row and -1 gives the first.
        int nVariant;
        // Asks for the wide picture. A key without a wide row falls back to its main row, as 57601
        // does below.
        bool bWide;
        const char* lpszLight;   // under ":/icons/"; null for no id
        const char* lpszDark;
    };
    const Case cases[] = {
        {16529, 0, 0, false, "toolbars/note_editor/Text Edit_color.svg", "toolbars/note_editor/Text Edit_white.svg"},
        {16529, 0, 1, false, "palettes/TextTools/tt01_color.svg", "palettes/TextTools/tt01_white.svg"},
        {16529, 3, 5, false, "palettes/TextTools/tt01_grey.svg", "palettes/TextTools/tt01_grey.svg"},
        {16529, 0, -1, false, "toolbars/note_editor/Text Edit_color.svg", "toolbars/note_editor/Text Edit_white.svg"},
        {16473, 0, 0, true, "palettes/BarlinesRepeats/b08_ls_color.svg", "palettes/BarlinesRepeats/b08_ls_white.svg"},
        {16513, 2, 0, true, "palettes/Dynamics/d10_ls_white.svg", "palettes/Dynamics/d10_ls_white.svg"},
        {16578, 3, 0, true, "palettes/Clefs/c13_ls_grey.svg", "palettes/Clefs/c13_ls_grey.svg"},
        {57601, 0, 0, true, "toolbars/input_output/Open_color.svg", "toolbars/input_output/Open_white.svg"},
        {57601, 2, 0, false, "toolbars/input_output/Open_white.svg", "toolbars/input_output/Open_white.svg"},
        {647968, 1, 0, false, "midiconsole/option_over.svg", "midiconsole/option_over.svg"},
        {647967, 2, 0, false, "icons/midiconsole/arrow_down.svg", "icons/midiconsole/arrowDM_down.svg"},
        {1173, 1, 0, false, "miniconsole/play_over.svg", "miniconsole/playDM_over.svg"},
        {647906, 1, 0, false, "toolbars/tools/Voice 2 Overide_up_over_LM.svg",
         "toolbars/tools/Voice 2 Overide_up_over_DM.svg"},
        {905, 3, 0, false, "statusbar/Vertical_grey.png", "statusbar/Vertical_grey.svg"},
        {902, 2, 0, false, "statusbar/Long_down.png", "statusbar/Long_up_over.svg"},
        {32988, 2, 0, false, "toolbars/Velocity_white.png", "toolbars/Velocity_white.png"},
        {16574, 0, 0, false, "palettes/Notes/acciaccatura_color.svg", "palettes/Notes/acciaccatura_white.svg"},
        {57600, 0, 1, false, "task_window/Task_New_color.svg", "task_window/Task_New_white.svg"},
        {99, 0, 0, false, nullptr, nullptr},
        {99, 1, 0, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The pair type is spelled out because the two themes are different classes and the list
        // needs one common pointer type.
        for (const auto& [pTheme, lpszPath] : {std::pair<const CTheme*, const char*>{&light, c.lpszLight},
                                               std::pair<const CTheme*, const char*>{&dark, c.lpszDark}}) {
            const int nId = pTheme->GetCommandIcon(c.nKey, c.nState, c.nVariant, c.bWide);
            SCOPED_TRACE(testing::Message() << c.nKey << " state " << c.nState << " variant " << c.nVariant
                                            << (pTheme == &light ? " light" : " dark"));
            // An unknown key such as 99 gives id 0, which has no path to look up.
            if (lpszPath == nullptr) {
                EXPECT_EQ(nId, 0);
                continue;
            }
            // A path starting with 'i' already holds its "icons/" folder and gets only the colon;
            // others get the full prefix. A new case whose path below ":/icons/" starts with 'i'
            // would be built wrongly here.
            const std::string strExpected = lpszPath[0] == 'i' ? std::string(":") + lpszPath
                                                               : std::string(":/icons/") + lpszPath;
            EXPECT_EQ(TableIconPath(nId), strExpected);
        }
    }
    // Compared as ids, since the two themes reach different resources for the same state.
    EXPECT_EQ(light.GetCommandIcon(905, 3, 0, false), 40911);
    EXPECT_EQ(dark.GetCommandIcon(905, 3, 0, false), 647900);
    // -1 and 4 lie outside the four states. The row of 41744 repeats one id in all eight columns,
    // so the lookup must still land inside the row.
    for (int nState = -1; nState <= 4; ++nState) {
        EXPECT_EQ(light.GetCommandIcon(41744, nState, 0, false), 41744);
        EXPECT_EQ(dark.GetCommandIcon(41744, nState, 0, true), 41744);
    }
}

TEST(CommandIconTables, TheRowsGivenInFull)
{
    // Example: 1173 in state 1 reads column 1 in the light theme, id 655, and column 4 + 1 in the
    // dark one, id 647912.
    const std::map<int, CommandIconRow> rows = {
        {57601, {521, 521, 520, 522, 520, 520, 520, 522}},
        {1173, {653, 655, 652, 654, 647910, 647912, 647909, 647911}},
        {32839, {629, 631, 628, 630, 64782, 64782, 64781, 64783}},
        {906, {40900, 40901, 40902, 40903, 647897, 647897, 647897, 647896}},
        {647968, {20815, 64266, 20814, 64267, 647955, 64266, 647954, 64267}},
        {57643, {565, 565, 564, 566, 564, 564, 564, 566}},
        {33159, {573, 573, 572, 574, 572, 572, 572, 574}},
        {41744, {41744, 41744, 41744, 41744, 41744, 41744, 41744, 41744}},
        {64271, {878, 878, 879, 880, 879, 879, 879, 880}},
        {64275, {882, 882, 883, 884, 883, 883, 883, 884}},
    };
    // The column is passed directly here, so the light theme alone is enough to read the dark
    // columns too.
    const CLightTheme theme;
    for (const auto& [nKey, row] : rows) {
        for (int nColumn = 0; nColumn < 8; ++nColumn)
            EXPECT_EQ(LookUpCommandIcon(theme, nKey, nColumn, 0, false), row[nColumn]) << nKey << " " << nColumn;
    }
    EXPECT_EQ(TableIconPath(564), ":/icons/toolbars/tools/Undo_white.svg");
    EXPECT_EQ(TableIconPath(572), ":/icons/toolbars/tools/Hidden Objects_white.svg");
}

// Every key names pictures of the icon table in every state of both themes;
// only the two commands whose pictures never existed name none.
TEST(CommandIconTables, EveryRowNamesPicturesOfTheIconTable)
{
    const std::map<int, std::string>& icons = GetBitmapResourceTables().iconPaths;
    const CLightTheme light;
    const CDarkTheme dark;
    for (const auto& [nKey, row] : GetCommandIconTable()) {
        // These two keys do have rows, but their ids have no entry among the icon paths, so the
        // expectation is turned round for them.
        const bool bWithout = nKey == 64271 || nKey == 64275;
        for (const int nId : row)
            EXPECT_EQ(icons.contains(nId), !bWithout) << nKey << " id " << nId;
        // The row loop above tests the stored ids; this one tests the way to them through the
        // themes, with wide pictures requested.
        for (int nState = 0; nState < 4; ++nState) {
            for (const CTheme* pTheme : {static_cast<const CTheme*>(&light), static_cast<const CTheme*>(&dark)}) {
                for (int nVariant = 0; nVariant < 2; ++nVariant)
                    EXPECT_EQ(icons.contains(pTheme->GetCommandIcon(nKey, nState, nVariant, true)), !bWithout)
                        << nKey << " state " << nState;
            }
        }
    }
    // Repeats the check with the main pictures, because the loop above asked for wide ones.
    // Numbers in the range without a row are skipped.
    for (int nTool = 16400; nTool <= 16578; ++nTool) {
        if (GetCommandIconTable().contains(nTool)) {
            EXPECT_TRUE(icons.contains(light.GetCommandIcon(nTool, 0, 0, false))) << nTool;
        }
    }
}

// A wide row is the first main row of its key with "_ls" after the base name.
TEST(CommandIconTables, WideRowsAreTheFirstMainRowsWidePictures)
{
    for (const auto& [nKey, wide] : GetWideCommandIconTable()) {
        // Needs a main row for each wide key, as the result of find is used directly.
        const CommandIconRow& main = GetCommandIconTable().find(nKey)->second;
        for (int nColumn = 0; nColumn < 8; ++nColumn) {
            std::string strMain = TableIconPath(main[nColumn]);
            // The last underscore is the one before the colour, as folders may contain underscores
            // too: "b08_color.svg" becomes "b08_ls_color.svg". A path without any would make
            // insert throw.
            const size_t nUnderscore = strMain.rfind('_');
            strMain.insert(nUnderscore, "_ls");
            EXPECT_EQ(TableIconPath(wide[nColumn]), strMain) << nKey << " column " << nColumn;
        }
    }
}

} // namespace
} // namespace tv
