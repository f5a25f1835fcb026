/*
 * Pins down how a recent file list orders, validates, removes, stores and reloads its paths. The
 * tests fill a list, whose newest path sits at index 0, and mostly compare the whole row of slots,
 * empty ones included. The stored settings are the state the tests share, so the fixture wipes
 * them on both sides of a test. A written list comes back only through the same section name and
 * entry format.
 */
#include "Mac/MacMFC/RecentFileList.h"

#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/MacPreferences.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace tv {
namespace {

// Copies the slots up to GetSize whether used or not, which is why expected lists may end in empty
// strings.
std::vector<std::string> Entries(const CRecentFileList& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetSize(); ++i)
        entries.push_back(list[i].ToStdString());
    return entries;
}

// The path given last ends up first: a, b, c, d leaves the list as d, c, b, a.
void AddAll(CRecentFileList& list, std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
        list.Add(path);
}

// Remembers the last state an update handler asked for (-1: none).
struct CRecentRecordingCmdUI : CCmdUI {
    void Enable(BOOL bOn) override
    {
        m_nEnabled = bOn;
        CCmdUI::Enable(bOn);
    }
    int m_nEnabled = -1;
};

// Clearing before the test removes what an aborted run may have left; clearing after it leaves
// nothing for the next one.
class RecentFileListTest : public testing::Test {
protected:
    void SetUp() override { CMacPreferences("Halvorn", "Tonvia 64", 0).ClearAll(); }
    void TearDown() override { CMacPreferences("Halvorn", "Tonvia 64", 0).ClearAll(); }
};

TEST_F(RecentFileListTest, AddPutsThePathFirstAndMovesAnEqualPathUp)
{
    struct Case {
        const char* what;
        std::initializer_list<const char*> before;   // added in this order
        const char* added;
        std::vector<std::string> expected;
    };
    // In the third row the list starts as d, c, b, a. Adding b again lifts it from index 2 to 0
    // and pushes d and c down by one, while a at index 3 does not move.
    const Case cases[] = {
        {"new path into a free slot", {"/s/a", "/s/b"}, "/s/c", {"/s/c", "/s/b", "/s/a", ""}},
        {"new path into a full list drops the last", {"/s/a", "/s/b", "/s/c", "/s/d"}, "/s/e",
         {"/s/e", "/s/d", "/s/c", "/s/b"}},
        {"entry 2 moves to 0, entry 3 stays", {"/s/a", "/s/b", "/s/c", "/s/d"}, "/s/b",
         {"/s/b", "/s/d", "/s/c", "/s/a"}},
        {"a match ignores case and takes the new spelling", {"/s/a", "/s/b", "/s/c"}, "/S/A",
         {"/S/A", "/s/c", "/s/b", ""}},
        {"the first entry stays first", {"/s/a", "/s/b"}, "/s/b", {"/s/b", "/s/a", "", ""}},
        {"a match in the last slot moves up", {"/s/a", "/s/b", "/s/c", "/s/d"}, "/s/a",
         {"/s/a", "/s/d", "/s/c", "/s/b"}},
    };
    for (const Case& c : cases) {
        CRecentFileList list(0, "Recent File List", "File%d", 4);
        AddAll(list, c.before);
        list.Add(c.added);
        EXPECT_EQ(Entries(list), c.expected) << c.what;
    }
}

TEST_F(RecentFileListTest, AddStoresTheFullPath)
{
    CRecentFileList list(0, "Recent File List", "File%d", 2);
    // The relative path is resolved against the current folder, and its "dir/.." part cancels out.
    list.Add("dir/../score.zuz");
    EXPECT_EQ(list[0].ToQString(), QDir::current().absoluteFilePath("score.zuz"));
    list.Add("/a/./b//c.zuz");
    EXPECT_EQ(list[0], "/a/b/c.zuz");

    CRecentFileList single(0, "Recent File List", "File%d", 1);
    AddAll(single, {"/s/a", "/s/b"});
    EXPECT_EQ(Entries(single), std::vector<std::string>{"/s/b"});
}

TEST_F(RecentFileListTest, AddRejectsPathsWithoutAFullFormBelow260Bytes)
{
    // A slash and 259 letters make 260 bytes, the first length refused. The relative name gets
    // there through its folder: with a folder of 20 bytes, 20 + 1 separator + 239 letters = 260.
    const std::string longAbsolute = "/" + std::string(259, 'x');
    // Short itself, but the current folder makes its full form too long.
    const std::string longRelative = std::string(259 - QDir::currentPath().toUtf8().size(), 'y');
    const std::string fits = "/" + std::string(258, 'z');   // 259 bytes

    for (const std::string& path : {longAbsolute, longRelative, std::string()}) {
        CRecentFileList list(0, "Recent File List", "File%d", 4);
        list.Add("/s/a");
        int nCause = -1;
        try {
            list.Add(path.c_str());
        } catch (CFileException* e) {
            // The exception is thrown as a pointer in the MFC manner, so the catcher has to
            // release it with Delete.
            nCause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(nCause, CFileException::badPath) << path.size();
        // A refused path must leave the earlier entry and the empty slots as they were.
        EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/a", "", "", ""}));
    }

    CRecentFileList list(0, "Recent File List", "File%d", 4);
    list.Add(fits.c_str());
    EXPECT_EQ(list[0], fits.c_str());
}

TEST_F(RecentFileListTest, RemoveMovesTheLaterEntriesUp)
{
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    AddAll(list, {"/s/a", "/s/b", "/s/c", "/s/d"});
    // The list is d, c, b, a, so index 1 takes out c. The indexes -1 and 4 are out of range and
    // slot 3 is empty by then, so those removals change nothing.
    list.Remove(1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/d", "/s/b", "/s/a", ""}));
    list.Remove(-1);
    list.Remove(4);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/d", "/s/b", "/s/a", ""}));
    list.Remove(3);
    list.Remove(0);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/b", "/s/a", "", ""}));
}

TEST_F(RecentFileListTest, DisplayNameIsTheWholePathOfAUsedEntry)
{
    CRecentFileList list(0, "Recent File List", "File%d", 3);
    const std::string longPath = "/a/very/long/folder/name/that/is/not/abbreviated/score.zuz";
    AddAll(list, {longPath.c_str()});
    CString strName("unchanged");
    EXPECT_TRUE(list.GetDisplayName(strName, 0, "/a", 2));
    EXPECT_EQ(strName.ToStdString(), longPath);
    // Slot 1 exists but is empty, while -1 and 3 are out of range; the three fail alike and leave
    // the output string alone.
    for (const int nIndex : {1, -1, 3}) {
        strName = "unchanged";
        EXPECT_FALSE(list.GetDisplayName(strName, nIndex)) << nIndex;
        EXPECT_EQ(strName.ToStdString(), "unchanged");
    }
}

TEST_F(RecentFileListTest, WriteListReplacesTheSectionAndReadListGetsItBack)
{
    {
        CRecentFileList list(0, "Recent File List", "File%d", 4);
        AddAll(list, {"/s/a", "/s/b", "/s/c"});
        list.WriteList();
    }
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    // The name with an umlaut checks that text beyond ASCII survives the way to the settings and
    // back.
    AddAll(list, {"/s/grüße", "/s/b"});
    list.WriteList();

    QSettings settings("Halvorn", "Tonvia 64");
    settings.beginGroup("Recent File List");
    EXPECT_EQ(settings.allKeys(), (QStringList{"File1", "File2"}));   // File3 of the first list is gone
    EXPECT_EQ(settings.value("File1"), QVariant(QString("/s/b")));

    CRecentFileList read(0, "Recent File List", "File%d", 4);
    // This entry must vanish: ReadList replaces the contents instead of merging into them.
    read.Add("/s/old");
    read.ReadList();
    EXPECT_EQ(Entries(read), (std::vector<std::string>{"/s/b", "/s/grüße", "", ""}));
}

TEST_F(RecentFileListTest, UpdateMenuDisablesTheCommandOfAnEmptyList)
{
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    CRecentRecordingCmdUI emptyList;
    list.UpdateMenu(&emptyList);
    EXPECT_EQ(emptyList.m_nEnabled, FALSE);

    list.Add("/s/a");
    CRecentRecordingCmdUI filledList;
    list.UpdateMenu(&filledList);
    // Still -1 means that Enable was never called, so a filled list does not touch the command's
    // state this way.
    EXPECT_EQ(filledList.m_nEnabled, -1);
}

} // namespace
} // namespace tv
