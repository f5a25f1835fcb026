/*
 * Checks the shell folder functions: an item list is simply a path text that is copied into a
 * buffer of MAX_PATH bytes, while browsing for and creating folders are refused.
 */
#include "Mac/MacMFC/WinApi/ShellFunctions.h"

#include "Mac/MacMFC/WinApi/WinError.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(ShellFolders, PathOfAnItemListIsCopiedWhenItFits)
{
    struct Case {
        std::string path;
        BOOL result;
        std::string copied;
    };
    // With its terminator this path fills the buffer exactly; one more character has to fail and
    // leave an empty text.
    const std::string longest(MAX_PATH - 1, 'p');
    const Case cases[] = {
        {"/home/user/Scores", TRUE, "/home/user/Scores"},
        {"", TRUE, ""},
        {longest, TRUE, longest},
        {longest + "p", FALSE, ""},   // no room for the terminator
        {longest + "pppp", FALSE, ""},
    };
    for (const Case& c : cases) {
        // The 8 spare bytes make a write beyond MAX_PATH visible without damaging the stack.
        char buffer[MAX_PATH + 8];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(SHGetPathFromIDListA(c.path.c_str(), buffer), c.result) << c.path.size();
        EXPECT_EQ(std::string(buffer), c.copied) << c.path.size();
        EXPECT_EQ(buffer[MAX_PATH], 'x');   // nothing written past the buffer
    }
    char buffer[MAX_PATH] = "old";
    // A null list leaves the old text in place, unlike a path that is too long.
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, buffer));
    EXPECT_STREQ(buffer, "old");
    EXPECT_FALSE(SHGetPathFromIDListA("/x", nullptr));
}

TEST(ShellFolders, NoFolderIsChosenOrCreated)
{
    EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::wstring path = (folder.path() + "/made").toStdWString();
    EXPECT_EQ(SHCreateDirectory(nullptr, path.c_str()), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
} // namespace tv
