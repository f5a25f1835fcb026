/*
 * Tests loading, saving and searching the user's list of drum set templates, which is kept as one
 * file in the application data folder. The file starts with a header giving the rows and positions
 * of a map, then holds each template's name and keys. Every test uses that same path, so the
 * fixture removes the file before and after each one.
 */
#include "Score/PercussionTemplates.h"

#include "Mac/MacMFC/Paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

class PercussionTemplatesTest : public testing::Test {
protected:
    // Opening a file for writing does not create its folder, so the folder is made first. A file
    // left by an earlier run would change what the "no file" case loads.
    PercussionTemplatesTest()
    {
        EXPECT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        QFile::remove(UserDrumSetTemplatesPath().ToQString());
    }
    ~PercussionTemplatesTest() override { QFile::remove(UserDrumSetTemplatesPath().ToQString()); }

    // Writes by length and without text translation, because map bytes may be 0 or line ends. It
    // returns void since ASSERT_TRUE can only be used in such a function.
    static void WriteUserFile(const std::string& bytes)
    {
        QFile file(UserDrumSetTemplatesPath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::vector<std::string> Names(const DrumSetTemplateList& list)
    {
        std::vector<std::string> names;
        for (const auto& [name, entry] : list.templates)
            names.push_back(name);
        return names;
    }
    static PercussionMap DefaultMap()
    {
        PercussionMap map;
        InitDefaultPercussionMap(map);
        return map;
    }
};

TEST_F(PercussionTemplatesTest, FilesAndTheirLists)
{
    PercussionMap map = DefaultMap();
    // Keys 10 and 32 are stored as a line feed and a space, so the reader has to count characters
    // instead of splitting at blanks.
    map.keys[4][0] = 10;
    map.keys[4][1] = 32;
    DrumSetTemplateList one;
    // Leaves "Odd" as the only template, so the text after the header is exactly one entry.
    one.templates.clear();
    SetDrumSetTemplate(one, "Odd", map);
    // Cuts off the six header characters, so each case can put its own header in front. What
    // remains starts with the line end before the name.
    const std::string body = DrumSetTemplatesText(one).substr(std::string("0\n5\n25").size());
    // A header with other dimensions gives the default list and marks it damaged. A good header
    // with no entries is an empty list, not a damaged one. An entry cut short is dropped, while
    // those before it stay.
    const struct {
        const char* pszCase;
        std::string bytes;
        bool bFile;
        std::vector<std::string> names;
        bool bDamaged;
    } cases[] = {
        {"no file", "", false, {"<default>"}, false},
        {"4 rows", "0\n4\n25" + body, true, {"<default>"}, true},
        {"24 positions", "0\n5\n24" + body, true, {"<default>"}, true},
        {"header only", "0\n5\n25", true, {}, false},
        {"blanks and line ends as map bytes", "0\n5\n25" + body, true, {"Odd"}, false},
        {"a template cut short", "0\n5\n25" + body + body.substr(0, 100), true, {"Odd"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        if (c.bFile)
            WriteUserFile(c.bytes);
        else
            QFile::remove(UserDrumSetTemplatesPath().ToQString());
        DrumSetTemplateList list;
        LoadDrumSetTemplates(list);
        EXPECT_EQ(Names(list), c.names);
        EXPECT_EQ(list.bDamaged, c.bDamaged);
        if (list.templates.count("<default>") != 0) {
            EXPECT_TRUE(EqualPercussionMaps(list.templates.at("<default>").map, DefaultMap()));
        }
        if (list.templates.count("Odd") != 0) {
            EXPECT_TRUE(EqualPercussionMaps(list.templates.at("Odd").map, map));
        }
    }
}

// Without a file the list is "<default>"; saving a new template writes both,
// "<default>" first, each as a line end, its name and 250 characters.
TEST_F(PercussionTemplatesTest, SavingWritesEveryTemplateInNameOrder)
{
    DrumSetTemplateList list;
    LoadDrumSetTemplates(list);
    const std::string defaultLine = DrumSetTemplatesText(list);
    ASSERT_EQ(defaultLine.size(), std::string("0\n5\n25\n<default>").size() + 250);
    // The 250 characters begin with the space at index 16; the first key follows at 17.
    EXPECT_EQ(defaultLine.substr(0, 17), "0\n5\n25\n<default> ");
    EXPECT_EQ(defaultLine[17], static_cast<char>(DefaultMap().keys[0][0]));

    PercussionMap map = DefaultMap();
    // Makes the map differ from the default one, as the search by map below could not tell them
    // apart otherwise.
    map.keys[4][12] = 0;
    SetDrumSetTemplate(list, "Jazz kit", map);
    ASSERT_TRUE(SaveDrumSetTemplates(list));
    DrumSetTemplateList back;
    LoadDrumSetTemplates(back);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"<default>", "Jazz kit"}));
    // The token has an underscore for the blank, while the name itself comes back with the blank.
    EXPECT_EQ(back.templates.at("Jazz kit").nameToken, "Jazz_kit");
    EXPECT_EQ(FindDrumSetTemplateName(back, map), "Jazz kit");
    EXPECT_EQ(FindDrumSetTemplateName(back, DefaultMap()), "<default>");
    // Changing a single key is enough for no template to match, which gives an empty name.
    map.keys[0][0] ^= 1;
    EXPECT_EQ(FindDrumSetTemplateName(back, map), "");
}

} // namespace
} // namespace tv
