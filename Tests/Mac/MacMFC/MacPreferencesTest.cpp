/*
 * Checks a preferences class by writing with one object and reading with another, or by going
 * round it with plain QSettings on the same organisation and application. Each test starts from a
 * store that SetUp has emptied, fills it through one of the two ways and looks at it through the
 * other. Besides plain round trips the tests fix what happens to values of another type, to null
 * or empty names, and to deletions. Defaults and output variables begin with values that differ
 * from the expected result, so that an untouched one is noticed.
 */
#include "Mac/MacMFC/MacPreferences.h"

#include "Mac/MacMFC/String.h"

#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

// Together these two names select the store. SetUp wipes it completely, so they must not be names
// whose settings anybody needs.
constexpr const char* kOrganisation = "Halvorn";
constexpr const char* kApplication = "Preferences Test";

class MacPreferencesTest : public testing::Test {
protected:
    // Clearing happens before a test and not after it, so a run that broke off halfway cannot
    // disturb the next one.
    void SetUp() override { CMacPreferences(kOrganisation, kApplication, 0).ClearAll(); }

    // What a fresh look at the store finds, bypassing the class under test.
    static QVariant Stored(const QString& key)
    {
        // QSettings objects of the same names within one process share their data, so a new object
        // sees earlier writes at once, without a sync.
        QSettings settings(kOrganisation, kApplication);
        return settings.value(key);
    }

    static void Store(const QString& key, const QVariant& value)
    {
        QSettings settings(kOrganisation, kApplication);
        settings.setValue(key, value);
    }
};

TEST_F(MacPreferencesTest, ValuesWrittenByOneObjectAreReadByTheNext)
{
    // Each write uses a temporary that is gone at the end of its statement, so the values read
    // below cannot come from the memory of the object that wrote them.
    ASSERT_TRUE(CMacPreferences(kOrganisation, kApplication, 0).WriteInt("Settings", "53", 1));
    ASSERT_TRUE(CMacPreferences(kOrganisation, kApplication, 0).WriteString("Settings", "Name", "Grüße"));
    // The leading 0 and the 0xFF in the middle would expose code that treats the block as text or
    // stops at a zero byte.
    const BYTE bytes[] = {0, 1, 0xFF, 7};
    ASSERT_TRUE(CMacPreferences(kOrganisation, kApplication, 0).WriteBinary("Bin", "Block", bytes, sizeof bytes));

    CMacPreferences preferences(kOrganisation, kApplication, 0);
    EXPECT_EQ(preferences.GetInt("Settings", "53", -1), 1);
    CString text;
    preferences.GetString(text, "Settings", "Name", "none");
    EXPECT_EQ(text, "Grüße");
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(preferences.GetBinary("Bin", "Block", &pData, &nBytes));
    // GetBinary hands over an array that the caller must release with delete[]; the unique_ptr
    // does so even if a later check ends the test.
    const std::unique_ptr<BYTE[]> data(pData);
    EXPECT_EQ(std::vector<BYTE>(pData, pData + nBytes), std::vector<BYTE>(std::begin(bytes), std::end(bytes)));

    // The store itself holds them under group/key with their types.
    EXPECT_EQ(Stored("Settings/53"), QVariant(1));
    EXPECT_EQ(Stored("Settings/Name"), QVariant(QString::fromUtf8("Grüße")));
    // The length 4 has to be given: the data begins with a zero byte, and without a length
    // QByteArray would take it as an empty string.
    EXPECT_EQ(Stored("Bin/Block"), QVariant(QByteArray("\x00\x01\xFF\x07", 4)));
}

TEST_F(MacPreferencesTest, ReadsTakeOnlyValuesOfTheirKind)
{
    Store("S/int", 5);
    Store("S/number", QString("42"));
    Store("S/word", QString("abc"));
    Store("S/bytes", QByteArray("xy"));

    struct IntCase {
        const char* section;
        const char* entry;
        int expected;
    };
    // The default -1 appears only where nothing is found or a name is null. Text that is present
    // gets converted, so "42" gives 42 and "abc" gives 0 rather than -1.
    const IntCase ints[] = {
        {"S", "int", 5},   {"S", "number", 42}, {"S", "word", 0},    // text without a number converts to 0
        {"S", "missing", -1}, {"Other", "int", -1}, {"S", nullptr, -1}, {nullptr, "int", -1},
    };
    CMacPreferences preferences(kOrganisation, kApplication, 0);
    for (const IntCase& c : ints)
        EXPECT_EQ(preferences.GetInt(c.section, c.entry, -1), c.expected) << (c.entry ? c.entry : "(null)");

    struct StringCase {
        const char* entry;
        const char* expected;
    };
    // Strings are stricter than integers: the stored number 5 is not turned into "5", and a byte
    // array is not read as text; both give the default.
    const StringCase strings[] = {
        {"number", "42"}, {"int", "dflt"}, {"bytes", "dflt"}, {"missing", "dflt"}, {nullptr, "dflt"},
    };
    for (const StringCase& c : strings) {
        // Starts with other text, so a call that left it alone would not pass for one that filled
        // in the default.
        CString text("old");
        preferences.GetString(text, "S", c.entry, "dflt");
        EXPECT_EQ(text, c.expected) << (c.entry ? c.entry : "(null)");
    }

    for (const char* entry : {"int", "word", "missing"}) {
        // Any address that is not null will do, as it is never followed. A failed read must set
        // both outputs, here to null and 0, not leave the caller with old values.
        BYTE* pData = reinterpret_cast<BYTE*>(&preferences);
        UINT nBytes = 99;
        EXPECT_FALSE(preferences.GetBinary("S", entry, &pData, &nBytes)) << entry;
        EXPECT_EQ(pData, nullptr);
        EXPECT_EQ(nBytes, 0u);
    }
}

// An empty block is a success, unlike a missing entry, though both give null and 0. Callers have
// to tell them apart by the return value and not by the pointer.
TEST_F(MacPreferencesTest, EmptyByteArrayReadsAsNullBlockOfLengthZero)
{
    Store("S/empty", QByteArray());
    BYTE* pData = reinterpret_cast<BYTE*>(this);
    UINT nBytes = 99;
    EXPECT_TRUE(CMacPreferences(kOrganisation, kApplication, 0).GetBinary("S", "empty", &pData, &nBytes));
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(nBytes, 0u);
}

TEST_F(MacPreferencesTest, RefusedWritesAnswerFalseAndLeaveTheStoreAlone)
{
    // The one value that each case aims at. Comparing it afterwards would reveal an overwrite by
    // its content as well as by its type, since the int case tries to write 7.
    Store("S/kept", QString("before"));
    const BYTE byte = 1;
    struct Case {
        const char* what;
        const char* application;
        const char* section;
        const char* entry;
        int kind;   // 0 int, 1 string, 2 binary, 3 delete entry
        const char* text;
        const BYTE* data;
        UINT size;
    };
    // Each row breaks one condition and keeps the rest valid, so a failure points to one missing
    // check. The text matters for kind 1 alone, data and size for kind 2 alone.
    const Case cases[] = {
        {"empty application, int", "", "S", "kept", 0, nullptr, nullptr, 0},
        {"empty application, string", "", "S", "kept", 1, "x", nullptr, 0},
        {"empty application, binary", "", "S", "kept", 2, nullptr, &byte, 1},
        {"empty application, delete", "", "S", "kept", 3, nullptr, nullptr, 0},
        {"null application", nullptr, "S", "kept", 0, nullptr, nullptr, 0},
        {"null section", kApplication, nullptr, "kept", 0, nullptr, nullptr, 0},
        {"null entry, int", kApplication, "S", nullptr, 0, nullptr, nullptr, 0},
        {"null entry, string", kApplication, "S", nullptr, 1, "x", nullptr, 0},
        {"null entry, binary", kApplication, "S", nullptr, 2, nullptr, &byte, 1},
        {"null entry, delete", kApplication, "S", nullptr, 3, nullptr, nullptr, 0},
        {"null text", kApplication, "S", "kept", 1, nullptr, nullptr, 0},
        {"null data", kApplication, "S", "kept", 2, nullptr, nullptr, 1},
        {"size 0", kApplication, "S", "kept", 2, nullptr, &byte, 0},
        {"null section, delete", kApplication, nullptr, "kept", 3, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        CMacPreferences preferences(kOrganisation, c.application, 0);
        BOOL result = TRUE;
        switch (c.kind) {
        case 0: result = preferences.WriteInt(c.section, c.entry, 7); break;
        case 1: result = preferences.WriteString(c.section, c.entry, c.text); break;
        case 2: result = preferences.WriteBinary(c.section, c.entry, c.data, c.size); break;
        default: result = preferences.DeleteEntry(c.section, c.entry); break;
        }
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(Stored("S/kept"), QVariant(QString("before"))) << c.what;
    }
    // The comparisons above watch just one key. This one also finds strays, such as a value
    // written without its group when the section is null.
    EXPECT_EQ(QSettings(kOrganisation, kApplication).allKeys(), QStringList{"S/kept"});
}

TEST_F(MacPreferencesTest, EmptyApplicationReadsDefaultsAndCannotDeleteSections)
{
    Store("S/kept", 3);
    CMacPreferences preferences(kOrganisation, "", 0);
    EXPECT_EQ(preferences.GetInt("S", "kept", -1), -1);
    EXPECT_FALSE(preferences.DeleteSection("S"));
    // With an empty application name this must do nothing; the 3 stored under the real name is
    // still there afterwards.
    preferences.ClearAll();
    EXPECT_EQ(Stored("S/kept"), QVariant(3));
}

TEST_F(MacPreferencesTest, DeletingRemovesOnlyWhatIsNamed)
{
    CMacPreferences preferences(kOrganisation, kApplication, 0);
    ASSERT_TRUE(preferences.WriteString("Recent File List", "File1", "/a.zuz"));
    ASSERT_TRUE(preferences.WriteString("Recent File List", "File2", "/b.zuz"));
    ASSERT_TRUE(preferences.WriteInt("Settings", "53", 1));
    ASSERT_TRUE(preferences.WriteInt("Settings", "54", 2));

    // Removes one of two neighbours in a section, then a whole section, and checks each time that
    // the rest is still there.
    EXPECT_TRUE(preferences.DeleteEntry("Settings", "54"));
    EXPECT_EQ(preferences.GetInt("Settings", "54", -1), -1);
    EXPECT_EQ(preferences.GetInt("Settings", "53", -1), 1);

    EXPECT_TRUE(preferences.DeleteSection("Recent File List"));
    QSettings settings(kOrganisation, kApplication);
    EXPECT_EQ(settings.allKeys(), QStringList{"Settings/53"});

    // A null section reports success but removes nothing, whereas DeleteEntry refuses one with
    // FALSE. The check matters because QSettings takes removal of an empty key as removal of
    // everything in the current group.
    EXPECT_TRUE(preferences.DeleteSection(nullptr));
    EXPECT_EQ(preferences.GetInt("Settings", "53", -1), 1);
}

TEST_F(MacPreferencesTest, ClearAllEmptiesTheStore)
{
    CMacPreferences preferences(kOrganisation, kApplication, 0);
    ASSERT_TRUE(preferences.WriteInt("Settings", "53", 1));
    ASSERT_TRUE(preferences.WriteString("Other", "Text", "x"));
    preferences.ClearAll();
    // Asks the very object that did the clearing, so it must not answer from remembered values;
    // the line below then checks the store itself.
    EXPECT_EQ(preferences.GetInt("Settings", "53", -1), -1);
    EXPECT_TRUE(QSettings(kOrganisation, kApplication).allKeys().isEmpty());
}

} // namespace
} // namespace tv
