/*
 * Checks the two tables that map resource ids to picture paths, one for icons and one for cursors,
 * from the rows themselves up to the loaded pictures. The first tests count rows and look up
 * chosen ids without any set-up; those that load by id run the start-up registration first,
 * because it installs the tables for bitmaps and cursors. Each of them registers for itself, so it
 * can run alone or after the others. Two tests walk a whole table and load each file, so a missing
 * or misshapen resource is reported with its path.
 */
#include "Resources/BitmapResourceTables.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/StartupRegistration.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace tv {
namespace {

TEST(BitmapResourceTables, TablesHoldEveryRowOnce)
{
    const BitmapResourceTables& tables = GetBitmapResourceTables();
    // A row lost to a repeated id or a mistyped run shows up in the totals.
    EXPECT_EQ(tables.iconPaths.size(), 1355u);
    EXPECT_EQ(tables.cursorPaths.size(), 427u);
    // These ids don't fit in 16 bits, so the key type and every function passing an id on must be
    // wider than a WORD.
    EXPECT_EQ(std::count_if(tables.iconPaths.begin(), tables.iconPaths.end(),
                            [](const auto& row) { return row.first > 65535; }),
              90);
    EXPECT_EQ(tables.cursorPaths.begin()->first, 165);
    EXPECT_EQ(tables.cursorPaths.rbegin()->first, 20607);

    // Both ends of each range belong to it; an id in a gap, 900 for instance, would mean a
    // mistyped row.
    const std::pair<int, int> iconRanges[] = {{132, 888},     {1024, 1045},   {20754, 20819}, {40900, 40919},
                                              {41000, 41744}, {64220, 64794}, {647895, 648005}};
    for (const auto& [nId, strPath] : tables.iconPaths) {
        // The init capture is needed because C++17 lambdas can't capture a structured binding by
        // name.
        EXPECT_TRUE(std::any_of(std::begin(iconRanges), std::end(iconRanges),
                                [nId = nId](const auto& range) { return nId >= range.first && nId <= range.second; }))
            << nId;
        // Two spellings of the prefix are in use; LoadCases checks that 64250, written without the
        // slash, gives the same picture as the path with it.
        EXPECT_TRUE(strPath.rfind(":/icons/", 0) == 0 || strPath.rfind(":icons/midiconsole/", 0) == 0) << strPath;
        EXPECT_LE(strPath.size(), 60u) << strPath;
    }
    for (const auto& [nId, strPath] : tables.cursorPaths)
        EXPECT_EQ(strPath.rfind(":/cursors/palettes/", 0), 0u) << strPath;

    BitmapResourceTables rebuilt;
    // Id 1 has no row in the real table, so if the builder only added or overwrote rows this one
    // would survive, giving 1356 rows and a failed comparison.
    rebuilt.iconPaths[1] = "stale";
    BuildBitmapResourceTables(rebuilt);
    EXPECT_EQ(rebuilt.iconPaths, tables.iconPaths) << "building starts from empty maps";
    EXPECT_EQ(rebuilt.cursorPaths, tables.cursorPaths);
}

TEST(BitmapResourceTables, IdsResolveToTheirFiles)
{
    // The sums show how cursor ids hang together: an insert cursor plus 512 is its delete cursor,
    // so 16447 + 512 = 16959 and 16558 + 512 = 17070, though the file names of that second pair
    // don't match. Several ids may share one file, as 668 and 669 or 16529 and 16833 do.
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
    // A miss must give an empty string rather than a null pointer, since EXPECT_STREQ tells the
    // two apart.
    for (const auto& c : cases)
        EXPECT_STREQ(LookUpBitmapResourcePath(c.nId, c.nKind).GetString(), c.lpszPath) << c.nId << " kind " << c.nKind;

    // Looking up with the map's operator[] would insert an empty row for 503 and change the shared
    // table for later callers.
    const size_t nIcons = GetBitmapResourceTables().iconPaths.size();
    LookUpBitmapResourcePath(503, BITMAP_KIND_IMAGE);
    EXPECT_EQ(GetBitmapResourceTables().iconPaths.size(), nIcons) << "a miss adds no row";
}

TEST(BitmapResourceTables, StartUpInstallsTheTablesForBitmapsAndCursors)
{
    RunStartupRegistration();
    // Asked of the installed lookup rather than of the tables, so this fails if start-up doesn't
    // connect them.
    EXPECT_STREQ(FindBitmapResource(1024, BITMAP_KIND_IMAGE).GetString(), ":/icons/guch/guch_dot_color.svg");
    EXPECT_STREQ(FindBitmapResource(1025, BITMAP_KIND_CURSOR).GetString(), ":/cursors/palettes/BUT_X.cur");
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(503, BITMAP_KIND_IMAGE));
}

QString ResourcePath(const std::string& strPath)
{
    return QString::fromUtf8(strPath.c_str());
}

TEST(BitmapResourceTables, EveryIconPathLoads)
{
    RunStartupRegistration();
    for (const auto& [nId, strPath] : GetBitmapResourceTables().iconPaths) {
        SCOPED_TRACE(strPath);
        // The file is loaded three ways: a null pixmap gives no reason, while the reader has an
        // error string to print, and CBitmap starts from the id instead of the path. The ASSERT
        // ends the whole walk at the first bad pixmap.
        const QPixmap pixmap(ResourcePath(strPath));
        ASSERT_FALSE(pixmap.isNull()) << nId;
        QImageReader reader(ResourcePath(strPath));
        EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadBitmap(nId, BITMAP_KIND_IMAGE)) << nId;

        // Palette symbols come tall or wide, and square in their "_ls" form.
        if (strPath.find("/palettes/") != std::string::npos && strPath.find("/empty_") == std::string::npos
            && strPath.rfind(".svg") == strPath.size() - 4 && strPath.find("/palettes/openSelector") == std::string::npos
            && strPath.find("/palettes/LastSelected") == std::string::npos) {
            // Only .svg files get this far. The ending is tested by position:
            // ":/icons/palettes/Clefs/c01_white.svg" has 36 characters and its .svg at 32. The
            // empty_ pictures, openSelector and LastSelected don't follow the size rule and were
            // skipped by the condition.
            const QSize size = pixmap.size();
            if (strPath.find("_ls_") != std::string::npos)
                EXPECT_EQ(size, QSize(30, 30));
            else
                EXPECT_TRUE(size == QSize(30, 45) || size == QSize(68, 30)) << size.width() << "x" << size.height();
        }
    }
}

// The document windows' icon and the application's window icon are named
// outside the tables; the TIFF one needs Qt's image-format plugin.
TEST(BitmapResourceTables, TheProgramLogosLoad)
{
    const std::pair<const char*, QSize> logos[] = {
        {":/icons/sub_window/TV64_logo.png", QSize(32, 32)},
        {":/logo/TV64_Window_Logo.tif", QSize(256, 256)},
    };
    for (const auto& [pszPath, size] : logos) {
        // A file that can't be read gives a null image of size 0 x 0, so the size check fails too
        // and prints the reader's reason.
        QImageReader reader(pszPath);
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), size) << pszPath << ": " << reader.errorString().toStdString();
    }
}

TEST(BitmapResourceTables, EveryCursorLoadsWithItsHotSpot)
{
    RunStartupRegistration();
    // Emptied before and after the walk, so cursors loaded by other tests aren't reused here and
    // these don't linger for them.
    ReleaseCursorCache();
    for (const auto& [nId, strPath] : GetBitmapResourceTables().cursorPaths) {
        SCOPED_TRACE(strPath);
        QFile file(ResourcePath(strPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The expected 326 bytes add up as 6 + 16 + 40 + 2 * 4 + 2 * 128: a mask row of 32 bits
        // takes 4 bytes, and a mask has 32 rows.
        const QByteArray bytes = file.readAll();
        // One 32 x 32 two-colour image: header, directory entry, bitmap header,
        // two palette entries and the two masks.
        ASSERT_EQ(bytes.size(), 326);
        EXPECT_EQ(bytes.left(6), QByteArray::fromHex("000002000100"));

        // Read straight from the file, to have a value to hold the loaded cursor against further
        // down. The ASSERT must come before the optional is dereferenced.
        const std::optional<CPoint> hotSpot = ReadCursorHotSpot(CString(strPath.c_str()));
        ASSERT_TRUE(hotSpot.has_value());
        EXPECT_TRUE(hotSpot->x >= 0 && hotSpot->x < 32 && hotSpot->y >= 0 && hotSpot->y < 32);

        QImageReader reader(ResourcePath(strPath));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(32, 32));

        const CCursor* pCursor = LoadTableCursor(nId);
        ASSERT_NE(pCursor, nullptr) << nId;
        // A QCursor made without a hot spot takes the middle of its pixmap, (16, 16) here, so a
        // hot spot lost on the way shows up wherever the file has another.
        EXPECT_EQ(pCursor->GetQCursor().hotSpot(), QPoint(hotSpot->x, hotSpot->y));
        EXPECT_EQ(pCursor->GetQCursor().pixmap().size(), QSize(32, 32));
    }
    ReleaseCursorCache();
}

TEST(BitmapResourceTables, LoadCases)
{
    RunStartupRegistration();
    // Reads the picture at the looked-up path directly, without CBitmap, so the comparison below
    // is about the path the table gives.
    const auto image = [](int nId, int nKind) {
        return QImage(QString::fromUtf8(LookUpBitmapResourcePath(nId, nKind).GetString()));
    };
    const struct {
        const char* lpszName;
        int nId;
        int nKind;
        const char* lpszSameFileAs;   // a path loading the same picture, or null
        const char* lpszWarning;      // null when the load succeeds
    } cases[] = {
        {"guitar-chord drawing", 1024, BITMAP_KIND_IMAGE, ":/icons/guch/guch_dot_color.svg", nullptr},
        {"guitar-chord cursor", 1024, BITMAP_KIND_CURSOR, ":/cursors/palettes/BUT_D.cur", nullptr},
        {"id above 65535", 647895, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Show Voices_grey_DM.svg", nullptr},
        {"no slash after the colon", 64250, BITMAP_KIND_IMAGE, ":/icons/midiconsole/btnDefaultTempo_up.svg",
         nullptr},
        {"shared file, first id", 668, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderBar.svg", nullptr},
        {"shared file, second id", 669, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderBar.svg", nullptr},
        {"released voice button", 629, BITMAP_KIND_IMAGE, ":/icons/toolbars/tools/Voice 1 Overide_up_over_LM.svg",
         nullptr},
        {"mouse-over voice button", 631, BITMAP_KIND_IMAGE,
         ":/icons/toolbars/tools/Voice 1 Overide_up_over_LM.svg", nullptr},
        {"pressed fader knob", 64249, BITMAP_KIND_IMAGE, ":/icons/miniconsole/faderKnob_down.svg", nullptr},
        {"fortepiano insert", 16558, BITMAP_KIND_CURSOR, ":/cursors/palettes/id_ins1__ins.cur", nullptr},
        {"fortepiano delete", 17070, BITMAP_KIND_CURSOR, ":/cursors/palettes/1Dfp_del.cur", nullptr},
        {"text cursor", 16833, BITMAP_KIND_CURSOR, ":/cursors/palettes/1EText_ins.cur", nullptr},
        {"capital extension", 132, BITMAP_KIND_IMAGE, ":/icons/guch/MOUSE.PNG", nullptr},
        {"free id", 503, BITMAP_KIND_IMAGE, nullptr, "Bitmap resource 503 doesn't exist"},
        {"unknown kind", 500, 2, nullptr, "Bitmap resource 500 doesn't exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszName);
        CBitmap bitmap;
        // Only the load runs under capture. GoogleTest allows one stderr capture at a time, so it
        // must be closed by GetCapturedStderr before the loop body can be left and the next pass
        // opens another.
        testing::internal::CaptureStderr();
        const BOOL bLoaded = bitmap.LoadBitmap(c.nId, c.nKind);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.lpszWarning != nullptr) {
            EXPECT_FALSE(bLoaded);
            EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
            EXPECT_NE(log.find(c.lpszWarning), std::string::npos) << log;
            continue;
        }
        EXPECT_TRUE(bLoaded);
        EXPECT_EQ(log, "");
        const QImage loaded = image(c.nId, c.nKind);
        // Two null images compare equal, so without this a path wrong on both sides would pass.
        ASSERT_FALSE(loaded.isNull());
        // Compares pixels, not paths, which lets the two spellings of the midiconsole path match.
        EXPECT_EQ(loaded, QImage(QString::fromUtf8(c.lpszSameFileAs)));
    }
    // 64250 and 64251 are different drawings of one button: equal pictures
    // above do not come from every file being alike.
    EXPECT_NE(image(64250, BITMAP_KIND_IMAGE), image(64251, BITMAP_KIND_IMAGE));
    // These are the insert and delete cursors of one pair, 512 apart.
    EXPECT_NE(image(16558, BITMAP_KIND_CURSOR), image(17070, BITMAP_KIND_CURSOR));
}

} // namespace
} // namespace tv
