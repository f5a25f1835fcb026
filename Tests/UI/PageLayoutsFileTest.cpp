/*
 * Checks how the page-layout library is stored: the exact bytes of the file, which damaged files
 * are refused, and what is loaded in their place. Many inputs and expected files are built byte by
 * byte with small helpers, so an error that the writer and the reader share cannot hide behind a
 * round trip. The tests work on the one file that GetPageLayoutsFilePath names, so the fixture
 * removes it before and after each test, and two tests must not run at the same time on the same
 * user data folder.
 */
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "UI/PageLayoutsFile.h"

#include "../IO/ZuzTestBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// The library file's bytes, written where the program reads them.
void WriteLayoutsFile(const ZuzBytes& bytes)
{
    QFile file(GetPageLayoutsFilePath(true).ToQString());
    // Truncating matters because the cases run in one loop, and a short file must not keep the
    // tail of a longer one. A failure here ends only this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

ZuzBytes ReadLayoutsFile()
{
    QFile file(GetPageLayoutsFilePath(false).ToQString());
    // A file that cannot be opened counts as no bytes, which the caller's size check then reports.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return ZuzBytes(data.begin(), data.end());
}

// One record as the file stores it.
ZuzBytes PageLayoutRecordBytes(int nWidth, const std::string& name, int nRole, int nAdjust)
{
    // The order is width, height, then the top, bottom, left and right margins, paper,
    // orientation, name, role and four adjustments. The numbers take four bytes each, and paper,
    // orientation and role one byte each.
    return Concat({Int32(nWidth), Int32(100000), Int32(1000), Int32(2000), Int32(3000), Int32(4000), Byte(PAPER_CUSTOM),
                   Byte(ORIENTATION_PORTRAIT), String(ZUZ_CURRENT_VERSION, name), Byte(nRole), Int32(nAdjust),
                   Int32(-nAdjust), Int32(nAdjust * 2), Int32(0)});
}

ZuzBytes PageLayoutsHeaderBytes(const std::string& header, int nCount)
{
    // The count is written as given, without regard to the records that follow, so a case can
    // announce three records and supply two.
    return Concat({String(ZUZ_CURRENT_VERSION, header), Byte(nCount)});
}

class PageLayoutsFileTest : public testing::Test {
protected:
    // Removing a file that does not exist only returns false, so this also works on a first run.
    void SetUp() override { QFile::remove(GetPageLayoutsFilePath(false).ToQString()); }
    void TearDown() override { QFile::remove(GetPageLayoutsFilePath(false).ToQString()); }
};

TEST_F(PageLayoutsFileTest, TheFileLivesInThePagesFolderOfTheUserDataFolder)
{
    const QString strPath = GetPageLayoutsFilePath(true).ToQString();
    EXPECT_TRUE(strPath.endsWith("/Pages/pages.tvp")) << strPath.toStdString();
    EXPECT_TRUE(QFileInfo(strPath).dir().exists());
}

TEST_F(PageLayoutsFileTest, TheDefaultLibraryIsWrittenAsElevenHeaderBytesAndTwentyFourRecords)
{
    PageLayoutLibrary layouts;
    CreateDefaultPageLayouts(layouts);
    ASSERT_TRUE(SavePageLayouts(layouts));
    const ZuzBytes bytes = ReadLayoutsFile();
    // One encoding byte, two bytes for the length 7, seven characters and the count of 24 make
    // eleven bytes.
    const ZuzBytes header = {3, 0, 7, 'V', 'E', 'R', ' ', '0', '0', '8', 24};
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(ZuzBytes(bytes.begin(), bytes.begin() + 11), header);

    // Each record, in table order, byte for byte.
    ZuzBytes expected = header;
    for (int nRow = 0; nRow < BUILTIN_PAGE_DEFAULT_COUNT; ++nRow) {
        // The values come from the built-in table, so this test pins the order and size of the
        // fields and not the table's contents. The two checks after the loop pin row 0 to fixed
        // numbers.
        tagScorePage page;
        page.LoadDefault(nRow);
        expected = Concat({expected, Int32(page.width), Int32(page.height), Int32(page.topMargin),
                           Int32(page.bottomMargin), Int32(page.leftMargin), Int32(page.rightMargin),
                           Byte(page.paperKind), Byte(page.orientation), String(ZUZ_CURRENT_VERSION, page.name),
                           Byte(PAGE_ROLE_NOT_SET), Int32(0), Int32(0), Int32(0), Int32(0)});
    }
    EXPECT_EQ(bytes, expected);
    // Row 0: A4 portrait, the header page's top margin of 2.5 in.
    EXPECT_EQ(ZuzBytes(bytes.begin() + 11, bytes.begin() + 19), Concat({Int32(75600), Int32(106920)}));
    // The top margin follows the 11 header bytes and two four-byte sizes, at offset 19. A width of
    // 75600 for 210 mm means 360 units per millimetre or 9144 per inch, and 2.5 × 9144 = 22860.
    EXPECT_EQ(ZuzBytes(bytes.begin() + 19, bytes.begin() + 23), Int32(22860));
}

TEST_F(PageLayoutsFileTest, DamagedOrForeignFilesGiveTheBuiltInLayoutsAndNoReadPassesTheData)
{
    const ZuzBytes one = PageLayoutRecordBytes(90000, "Mine", 5, 0);
    ZuzBytes latin1Header = {TEXT_ENCODING_LATIN1, 0, 7, 'V', 'E', 'R', ' ', '0', '0', '8', 1};
    latin1Header = Concat({latin1Header, one});
    struct Case {
        const char* lpszName;
        ZuzBytes bytes;
        size_t nExpected;   // layouts in the library
        bool bDefaults;     // the built-in ones
    };
    // The header text must match in full, but its encoding may differ. A count of 0 is a valid
    // empty library and does not bring back the built-in layouts. One incomplete record refuses
    // the whole file: the cut at 30 bytes falls inside the name, which starts after 26.
    const Case cases[] = {
        {"a ninth header character", Concat({PageLayoutsHeaderBytes("VER 0081", 1), one}), 24, true},
        {"a prefix of the header", Concat({PageLayoutsHeaderBytes("VER 00", 1), one}), 24, true},
        {"a Latin-1 header", latin1Header, 1, false},
        {"count 0", PageLayoutsHeaderBytes("VER 008", 0), 0, false},
        {"a file cut inside a record", Concat({PageLayoutsHeaderBytes("VER 008", 1), ZuzBytes(one.begin(), one.begin() + 30)}),
         24, true},
        {"a count above the records", Concat({PageLayoutsHeaderBytes("VER 008", 3), one, one}), 24, true},
        {"a header cut short", ZuzBytes{3, 0, 7, 'V', 'E'}, 24, true},
        {"an empty file", ZuzBytes{}, 24, true},
        {"one good record", Concat({PageLayoutsHeaderBytes("VER 008", 1), one}), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        WriteLayoutsFile(c.bytes);
        // The library starts with three entries to show that loading replaces them and does not
        // append.
        PageLayoutLibrary layouts(3);
        LoadPageLayouts(layouts);
        ASSERT_EQ(layouts.size(), c.nExpected);
        if (c.bDefaults) {
            EXPECT_EQ(layouts[0].name, "Default Header Page");
        } else if (c.nExpected == 1) {
            EXPECT_EQ(layouts[0].name, "Mine");
        }

        // The reader over exactly these bytes: under the address sanitizer
        // a read past them would stop the test.
        CZuzReader reader = ReaderOver(c.bytes);
        // Two entries match none of the sizes a good file gives here, so an untouched library can
        // be told from one that was read.
        PageLayoutLibrary read(2);
        const bool bRead = ReadPageLayouts(reader, read);
        // The plain reader only reports failure. Falling back to the built-in layouts is done by
        // LoadPageLayouts.
        EXPECT_EQ(bRead, !c.bDefaults);
        EXPECT_EQ(read.size(), bRead ? c.nExpected : 2u) << "a refused file leaves the library as it was";
    }
}

TEST_F(PageLayoutsFileTest, AMissingFileGivesTheBuiltInLayoutsWithoutWritingThem)
{
    PageLayoutLibrary layouts;
    LoadPageLayouts(layouts);
    ASSERT_EQ(layouts.size(), 24u);
    EXPECT_EQ(layouts[6].GetDescription(), CString("Default Left (Letter, Portrait)"));
    EXPECT_FALSE(QFile::exists(GetPageLayoutsFilePath(false).ToQString()));
}

TEST_F(PageLayoutsFileTest, SavingAndLoadingKeepRolesAdjustmentsAndValuesTheDialogNeverShows)
{
    PageLayoutLibrary layouts;
    for (const int nRole : {PAGE_ROLE_REGULAR, PAGE_ROLE_HEADER, PAGE_ROLE_LEFT, PAGE_ROLE_RIGHT, PAGE_ROLE_NOT_SET}) {
        tagScorePage page;
        // The ô lies outside ASCII, so the name also tests the text encoding.
        page.name = "Rôle " + std::to_string(nRole);
        page.pageRole = nRole;
        // The value differs for each role, so records that were swapped or shifted would not
        // compare equal. The adjustments include negative numbers, which must keep their sign.
        page.topAdjust = 100 * nRole - 7;
        page.bottomAdjust = -300;
        page.leftAdjust = 12345;
        page.rightAdjust = nRole;
        page.paperKind = nRole == PAGE_ROLE_NOT_SET ? PAPER_NOT_SET : nRole;
        page.orientation = nRole == PAGE_ROLE_NOT_SET ? ORIENTATION_NOT_SET : ORIENTATION_LANDSCAPE;
        layouts.push_back(page);
    }
    ASSERT_TRUE(SavePageLayouts(layouts));
    PageLayoutLibrary read;
    LoadPageLayouts(read);
    ASSERT_EQ(read.size(), layouts.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(read[i] == layouts[i]);
        // The role is also compared by itself, so the test does not depend on whether the equality
        // above covers it.
        EXPECT_EQ(read[i].pageRole, layouts[i].pageRole);
    }
}

TEST_F(PageLayoutsFileTest, TheLibraryHoldsAtMostWhatTheCountByteCanSay)
{
    PageLayoutLibrary layouts(PAGE_LAYOUTS_MAX);
    CZuzWriter full("");
    EXPECT_TRUE(WritePageLayouts(full, layouts));
    // The count byte follows the ten bytes of the header string, at index 10. Its highest value,
    // 255, is the limit.
    EXPECT_EQ(full.GetBuffer()[10], 255);

    layouts.emplace_back();
    CZuzWriter over("");
    EXPECT_FALSE(WritePageLayouts(over, layouts)) << "a 256th layout would wrap the count";
    EXPECT_FALSE(SavePageLayouts(layouts));
}

TEST_F(PageLayoutsFileTest, ASaveThatCannotWriteTheFileSaysSo)
{
    // A folder where the file should be: no file can take its place.
    const QString strPath = GetPageLayoutsFilePath(true).ToQString();
    // This makes a folder named like the file itself, not just its parent folder.
    ASSERT_TRUE(QDir().mkpath(strPath));
    PageLayoutLibrary layouts;
    CreateDefaultPageLayouts(layouts);
    EXPECT_FALSE(SavePageLayouts(layouts));
    EXPECT_TRUE(QFileInfo(strPath).isDir());
    // TearDown removes only files, so this folder would otherwise stay and block the tests that
    // write the library.
    QDir(strPath).removeRecursively();
}

TEST_F(PageLayoutsFileTest, FindingByDescriptionTakesTheFirstOfEqualDescriptions)
{
    PageLayoutLibrary layouts;
    CreateDefaultPageLayouts(layouts);
    // This is a copy and not a reference, because push_back may move the elements.
    tagScorePage twin = layouts[5];
    twin.topMargin += 100;   // another layout, the same description
    layouts.push_back(twin);
    // The address of entry 5 is taken after push_back, so it is valid, and comparing pointers
    // tells the original from its twin at the end.
    EXPECT_EQ(FindPageLayout(layouts, "Default Centered (Letter, Portrait)"), &layouts[5]);
    // Part of a description is not enough: without the orientation nothing is found.
    EXPECT_EQ(FindPageLayout(layouts, "Default Centered (Letter)"), nullptr);
}

} // namespace
} // namespace tv
