/*
 * Checks the tunings offered for tablature: the default one, the built-in templates, and those
 * kept in the user's text file. The fixture clears that file around each test, so a test starts
 * from the built-in templates alone and writes its own bytes before loading. In the file a
 * template is a run of tokens: a name with "_" for blanks, the number of strings, then one key per
 * string. Loading lays these over the built-in templates by name, and saving writes only the
 * user's own.
 */
#include "Score/TabTemplates.h"

#include "Mac/MacMFC/Paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// The user's file of the run, removed before and after each test.
class TabTemplatesTest : public testing::Test {
protected:
    TabTemplatesTest()
    {
        // QFile does not create missing directories, so the folder is made first; mkpath also
        // succeeds when it already exists. EXPECT is used because googletest's ASSERT macros do
        // not work in a constructor.
        EXPECT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        QFile::remove(UserTabTemplatesPath().ToQString());
    }
    ~TabTemplatesTest() override { QFile::remove(UserTabTemplatesPath().ToQString()); }

    static void WriteUserFile(const QByteArray& bytes)
    {
        // The file closes when the helper returns, so the bytes are written out before the test
        // loads them. A failed ASSERT leaves this helper only, and the calling test goes on.
        QFile file(UserTabTemplatesPath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray UserFile()
    {
        // A file that cannot be opened gives an empty array, the same as an empty file.
        QFile file(UserTabTemplatesPath().ToQString());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::vector<std::string> Names(const TabTemplateList& list)
    {
        std::vector<std::string> names;
        for (const auto& [name, entry] : list.templates)
            names.push_back(name);
        return names;
    }
};

TEST_F(TabTemplatesTest, TheDefaultTuningIsTheStandardGuitar)
{
    TabTuning tuning;
    InitDefaultTabTuning(tuning);
    EXPECT_EQ(tuning.nStrings, 6);
    // Seven keys are compared although there are six strings: the entries checked past the last
    // string hold 64.
    EXPECT_EQ(std::vector<int>(tuning.keys, tuning.keys + 7), (std::vector<int>{76, 71, 67, 62, 57, 52, 64}));
    EXPECT_EQ(tuning.keys[19], 64);
}

TEST_F(TabTemplatesTest, WithoutAUserFileTheSixteenBuiltInTemplatesAreListedInNameOrder)
{
    TabTemplateList list;
    LoadTabTemplates(list);
    EXPECT_FALSE(list.bDamaged);
    // The order is that of the characters' codes, so a blank comes before "/" and "C6 8-string
    // lap" before "C6/Am7 6-string lap".
    EXPECT_EQ(Names(list), (std::vector<std::string>{
                               "C6 6-string lap", "C6 8-string lap", "C6/Am7 6-string lap", "C6/Am7 8-string lap",
                               "DADGAD", "Dobro \"G\" 6-string", "Drop \"D\" 6-string", "Hawaiian \"A\" 6-string",
                               "Open \"A\" 6-string", "Open \"D\" 6-string", "Open \"E\" 6-string",
                               "Open \"G\" 6-string", "Pedal Steel C6", "Pedal Steel E9", "Standard 6-string",
                               "Wahine \"F\" 6-string"}));
    const TabTemplate& e9 = list.templates.at("Pedal Steel E9");
    EXPECT_TRUE(e9.bBuiltIn);
    EXPECT_EQ(e9.nameToken, "Pedal_Steel_E9");
    // Keys stand in string order and are not sorted by pitch: 75 comes before 80 here.
    EXPECT_EQ(e9.keys, (std::vector<int>{78, 75, 80, 76, 71, 68, 66, 64, 62, 59}));
}

// What the user's file holds, token by token, and what the list then shows.
TEST_F(TabTemplatesTest, UserFileCases)
{
    const struct {
        const char* pszCase;
        QByteArray bytes;
        const char* pszName;           // a template the file gives, or null
        std::vector<int> keys;         // its keys
        bool bDamaged;
    } cases[] = {
        {"one line", "My_Tuning 3 64 59 55\n", "My Tuning", {64, 59, 55}, false},
        {"the same tokens over lines", "My_Tuning\n3\n64\r\n59 \t 55", "My Tuning", {64, 59, 55}, false},
        {"carriage returns", "My_Tuning 3 64 59 55\r\r", "My Tuning", {64, 59, 55}, false},
        {"quotes in the name", "Open_\"C\" 2 60 48\n", "Open \"C\"", {60, 48}, false},
        {"replacing a built-in one", "Standard_6-string 4 67 62 57 52\n", "Standard 6-string", {67, 62, 57, 52}, false},
        {"a later one of the same name", "X 1 60\nX 1 61\n", "X", {61}, false},
        {"no strings", "X 0\nY 1 60\n", "Y", {60}, true},
        {"21 strings", "X 21 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\nY 1 60\n", "Y", {60}, true},
        {"a key of 128", "X 2 128 60\nY 1 60\n", "Y", {60}, true},
        {"cut short", "Y 1 60\nX 3 60 55", "Y", {60}, true},
        {"a number that is no number", "Y 1 60\nX 2 6o 55\nZ 1 50", "Y", {60}, true},
    };
    // A bad string count or a key out of range costs just that template: its tokens are passed
    // over and Y after it is still read. A token that is no number ends the reading, so Y before
    // it stays and Z after it is lost. The list is marked damaged either way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        WriteUserFile(c.bytes);
        TabTemplateList list;
        LoadTabTemplates(list);
        EXPECT_EQ(list.bDamaged, c.bDamaged);
        ASSERT_EQ(list.templates.count(c.pszName), 1u);
        const TabTemplate& entry = list.templates.at(c.pszName);
        EXPECT_FALSE(entry.bBuiltIn);
        EXPECT_EQ(entry.keys, c.keys);
        EXPECT_EQ(entry.nStrings, static_cast<int>(c.keys.size()));
        // Left-out templates are not listed; the built-in ones stay.
        EXPECT_EQ(list.templates.count("X") + list.templates.count("Z"), std::string(c.pszName) == "X" ? 1u : 0u);
        EXPECT_EQ(list.templates.count("DADGAD"), 1u);
    }
}

// Only the user's templates are written, one line each; a name typed with
// blanks is stored with "_" and listed with blanks again.
TEST_F(TabTemplatesTest, SavingWritesTheUsersTemplatesOnly)
{
    TabTemplateList list;
    LoadTabTemplates(list);
    TabTuning tuning;
    InitDefaultTabTuning(tuning);
    // Only the first nStrings keys are stored, so four of the six go into the file. The same
    // tuning is then changed and used again, which must not alter the template already set.
    tuning.nStrings = 4;
    SetUserTabTemplate(list, "My bass", tuning);
    tuning.nStrings = 6;
    SetUserTabTemplate(list, "Standard 6-string", tuning);
    SetUserTabTemplate(list, "Under_score", tuning);
    ASSERT_TRUE(SaveTabTemplates(list));
    EXPECT_EQ(UserFile(), "My_bass 4 76 71 67 62\n"
                          "Standard_6-string 6 76 71 67 62 57 52\n"
                          "Under_score 6 76 71 67 62 57 52\n");

    TabTemplateList back;
    LoadTabTemplates(back);
    // The 16 built-in names plus "My bass" and "Under score" make 18, as "Standard 6-string"
    // replaces the built-in entry. A typed "_" looks like a stored blank, so "Under_score" comes
    // back as "Under score".
    EXPECT_EQ(back.templates.size(), 18u);
    EXPECT_EQ(back.templates.count("Under score"), 1u);
    EXPECT_FALSE(back.templates.at("Standard 6-string").bBuiltIn);
    EXPECT_EQ(back.templates.at("My bass").keys, (std::vector<int>{76, 71, 67, 62}));
}

} // namespace
} // namespace tv
