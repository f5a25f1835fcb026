#include "Resources/BitmapResourceTables.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/StartupRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace tv {
namespace {

TEST(BitmapResourceTables, TablesHoldEveryRowOnce)
{
    const BitmapResourceTables& tables = GetBitmapResourceTables();
    // A row lost to a repeated id or a mistyped run shows up in the totals.
    EXPECT_EQ(tables.iconPaths.size(), 1355u);
    EXPECT_EQ(tables.cursorPaths.size(), 427u);
    EXPECT_EQ(std::count_if(tables.iconPaths.begin(), tables.iconPaths.end(),
                            [](const auto& row) { return row.first > 65535; }),
              90);
    EXPECT_EQ(tables.cursorPaths.begin()->first, 165);
    EXPECT_EQ(tables.cursorPaths.rbegin()->first, 20607);

    const std::pair<int, int> iconRanges[] = {{132, 888},     {1024, 1045},   {20754, 20819}, {40900, 40919},
                                              {41000, 41744}, {64220, 64794}, {647895, 648005}};
    for (const auto& [nId, strPath] : tables.iconPaths) {
        EXPECT_TRUE(std::any_of(std::begin(iconRanges), std::end(iconRanges),
                                [nId = nId](const auto& range) { return nId >= range.first && nId <= range.second; }))
            << nId;
        EXPECT_TRUE(strPath.rfind(":/icons/", 0) == 0 || strPath.rfind(":icons/midiconsole/", 0) == 0) << strPath;
        EXPECT_LE(strPath.size(), 60u) << strPath;
    }
    for (const auto& [nId, strPath] : tables.cursorPaths)
        EXPECT_EQ(strPath.rfind(":/cursors/palettes/", 0), 0u) << strPath;

    BitmapResourceTables rebuilt;
    rebuilt.iconPaths[1] = "stale";
    BuildBitmapResourceTables(rebuilt);
    EXPECT_EQ(rebuilt.iconPaths, tables.iconPaths) << "building starts from empty maps";
    EXPECT_EQ(rebuilt.cursorPaths, tables.cursorPaths);
}

TEST(BitmapResourceTables, IdsResolveToTheirFiles)
{
    const struct {
        int nId;
        int nKind;
        const char* lpszPath;
    } cases[] = {
        // The two tables are independent.
        {1024, BITMAP_KIND_IMAGE, ":/icons/guch/guch_dot_color.svg"},
        {1024, BITMAP_KIND_CURSOR, ":/cursors/palettes/BUT_D.cur"},
        {647895, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Show Voices_grey_DM.svg"},
        {64250, BITMAP_KIND_IMAGE, ":icons/midiconsole/btnDefaultTempo_up.svg"},
        {668, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderBar.svg"},
        {669, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderBar.svg"},
        {629, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Voice 1 Overide_up_over_LM.svg"},
        {631, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Voice 1 Overide_up_over_LM.svg"},
        {64249, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderKnob_down.svg"},
        // Default variant orders and extension markers of the folders.
        {521, BITMAP_KIND_IMAGE, ":/icons/toolbars/input_output/Open_color.svg"},
        {504, BITMAP_KIND_IMAGE, ":/icons/toolbars/Copy_white.svg"},
        {502, BITMAP_KIND_IMAGE, ":/icons/toolbars/Console_grey.png"},
        {683, BITMAP_KIND_IMAGE, ":/icons/toolbars/note_editor/DeleteTrack_grey.png"},
        {564, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Undo_white.svg"},
        {565, BITMAP_KIND_IMAGE, ":/icons/toolbars/note_editor/Undo_color.svg"},
        {64735, BITMAP_KIND_IMAGE, ":/icons/sub_window/minimize_window_grey.svg"},
        {655, BITMAP_KIND_IMAGE, ":/icons/miniconsole/play_over.svg"},
        {647911, BITMAP_KIND_IMAGE, ":/icons/miniconsole/playDM_grey.svg"},
        {647954, BITMAP_KIND_IMAGE, ":/icons/midiconsole/option_onDM.svg"},
        {41230, BITMAP_KIND_IMAGE, ":/icons/palettes/Clefs/c01_white.svg"},
        {64559, BITMAP_KIND_IMAGE, ":/icons/palettes/Clefs/c01_ls_color.svg"},
        {41096, BITMAP_KIND_IMAGE, ":/icons/palettes/empty_small.png"},
        {40902, BITMAP_KIND_IMAGE, ":/icons/statusbar/NewPage_down.png"},
        {647897, BITMAP_KIND_IMAGE, ":/icons/statusbar/NewPage_up_over.svg"},
        {862, BITMAP_KIND_IMAGE, ":/icons/other/macclose_color.png"},
        {267, BITMAP_KIND_IMAGE, ":/icons/other/kara_ball.svg"},
        {148, BITMAP_KIND_IMAGE, ":/icons/PBComBtU.png"},
        // Cursor pairs and the ids the tool-palette state derives from a tool.
        {16447, BITMAP_KIND_CURSOR, ":/cursors/palettes/1CTREBL_ins.cur"},
        {16447 + 512, BITMAP_KIND_CURSOR, ":/cursors/palettes/1CTREBL_del.cur"},
        {16528, BITMAP_KIND_CURSOR, ":/cursors/palettes/1ETMARK_ins.cur"},
        {16557 + 512, BITMAP_KIND_CURSOR, ":/cursors/palettes/1AGlissndo_del.cur"},
        {16558, BITMAP_KIND_CURSOR, ":/cursors/palettes/id_ins1__ins.cur"},
        {17070, BITMAP_KIND_CURSOR, ":/cursors/palettes/1Dfp_del.cur"},
        {16833, BITMAP_KIND_CURSOR, ":/cursors/palettes/1EText_ins.cur"},
        {16529, BITMAP_KIND_CURSOR, ":/cursors/palettes/1EText_ins.cur"},
        {16404 + 768, BITMAP_KIND_CURSOR, ":/cursors/palettes/2NN008_ins.cur"},
        {16408 + 896 + 512, BITMAP_KIND_CURSOR, ":/cursors/palettes/4NN128_del.cur"},
        {16402 + 2048, BITMAP_KIND_CURSOR, ":/cursors/palettes/5NN002_ins.cur"},
        {16408 + 2880, BITMAP_KIND_CURSOR, ":/cursors/palettes/7NN128_ins.cur"},
        {16536 + 3475, BITMAP_KIND_CURSOR, ":/cursors/palettes/1ecirc_a_ins.cur"},
        {16545 + 512 + 2953, BITMAP_KIND_CURSOR, ":/cursors/palettes/1ECIRC_J_del.cur"},
        {20022, BITMAP_KIND_CURSOR, ":/cursors/palettes/ProgramChange_delDOWN.cur"},
        // No row, another kind or the other table: nothing.
        {503, BITMAP_KIND_IMAGE, ""},
        {500, 2, ""},
        {16447, BITMAP_KIND_IMAGE, ""},
        {521, BITMAP_KIND_CURSOR, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(LookUpBitmapResourcePath(c.nId, c.nKind).GetString(), c.lpszPath) << c.nId << " kind " << c.nKind;

    const size_t nIcons = GetBitmapResourceTables().iconPaths.size();
    LookUpBitmapResourcePath(503, BITMAP_KIND_IMAGE);
    EXPECT_EQ(GetBitmapResourceTables().iconPaths.size(), nIcons) << "a miss adds no row";
}

TEST(BitmapResourceTables, StartUpInstallsTheTablesForBitmapsAndCursors)
{
    RunStartupRegistration();
    EXPECT_STREQ(FindBitmapResource(1024, BITMAP_KIND_IMAGE).GetString(), ":/icons/guch/guch_dot_color.svg");
    EXPECT_STREQ(FindBitmapResource(1025, BITMAP_KIND_CURSOR).GetString(), ":/cursors/palettes/BUT_X.cur");
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(503, BITMAP_KIND_IMAGE));
}

} // namespace
} // namespace tv
