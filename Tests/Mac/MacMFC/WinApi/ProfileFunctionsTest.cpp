/*
 * Checks that the private profile functions store a structure as raw bytes and hand it back only
 * when file, section, key and size all match. The records land in the persistent settings store,
 * in a group named from file and section, so the tests also look at that store through QSettings
 * and CMacPreferences. The fixture empties the store around each test, and the check that refused
 * writes leave no keys depends on that.
 */
#include "Mac/MacMFC/WinApi/ProfileFunctions.h"

#include "Mac/MacMFC/MacPreferences.h"

#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace tv {
namespace {

// The members take 4 + 8 + 4 = 16 bytes without padding, so comparing whole records as memory
// meets no undefined bytes.
struct ProfileRecord {
    int32_t number;
    char name[8];
    uint8_t flags[4];
};

class PrivateProfileTest : public testing::Test {
protected:
    // The store outlives the process, so records left by an aborted run have to go before a test
    // starts.
    void SetUp() override { CMacPreferences("Halvorn", "Tonvia 64", 0).ClearAll(); }
    void TearDown() override { CMacPreferences("Halvorn", "Tonvia 64", 0).ClearAll(); }
};

TEST_F(PrivateProfileTest, RecordRoundTripsThroughTheFileSectionGroup)
{
    // The record holds zero bytes, 0xFF and non-ASCII text, which would be damaged if it were
    // treated as a string on the way.
    const ProfileRecord written{-12345, "Grüß", {1, 0, 0xFF, 9}};
    ASSERT_TRUE(WritePrivateProfileStructA("Window", "Placement", &written, sizeof written, "Tonvia.ini"));

    ProfileRecord read{};
    ASSERT_TRUE(GetPrivateProfileStructA("Window", "Placement", &read, sizeof read, "Tonvia.ini"));
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);

    // A fresh look at the store finds the bytes in the group "file:section".
    QSettings settings("Halvorn", "Tonvia 64");
    EXPECT_TRUE(settings.childGroups().contains("Tonvia.ini:Window"));
    const QVariant stored = settings.value("Tonvia.ini:Window/Placement");
    // The type is checked by itself because toByteArray would also convert a stored string.
    EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(stored.toByteArray(), QByteArray(reinterpret_cast<const char*>(&written), sizeof written));
}

TEST_F(PrivateProfileTest, ReadsOnlyARecordOfExactlyTheAskedSize)
{
    const std::array<uint8_t, 12> stored{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(WritePrivateProfileStructA("S", "Twelve", stored.data(), 12, "a.ini"));

    struct Case {
        const char* what;
        const char* section;
        const char* key;
        UINT size;
        const char* file;
        bool found;
    };
    const Case cases[] = {
        {"exact size", "S", "Twelve", 12, "a.ini", true},
        {"larger size", "S", "Twelve", 16, "a.ini", false},
        {"smaller size", "S", "Twelve", 8, "a.ini", false},
        {"missing key", "S", "Other", 12, "a.ini", false},
        {"other section", "T", "Twelve", 12, "a.ini", false},
        {"other file", "S", "Twelve", 12, "b.ini", false},
        {"null key", "S", nullptr, 12, "a.ini", false},
        {"null section", nullptr, "Twelve", 12, "a.ini", false},
        {"null file", "S", "Twelve", 12, nullptr, false},
    };
    for (const Case& c : cases) {
        // With 16 bytes the buffer has room for the largest size asked for, and the fill value
        // shows bytes that were not written.
        std::array<uint8_t, 16> buffer;
        buffer.fill(0xEE);
        EXPECT_EQ(GetPrivateProfileStructA(c.section, c.key, buffer.data(), c.size, c.file), c.found ? TRUE : FALSE)
            << c.what;
        for (size_t i = 0; i < buffer.size(); ++i) {
            // After the exact read, byte 5 is 6 and byte 12 is still 0xEE; after a miss the whole
            // buffer is still 0xEE, so a record of the wrong size is not copied even in part.
            const uint8_t expected = c.found && i < 12 ? stored[i] : 0xEE;
            ASSERT_EQ(buffer[i], expected) << c.what << ", byte " << i;
        }
    }
    EXPECT_FALSE(GetPrivateProfileStructA("S", "Twelve", nullptr, 12, "a.ini"));
}

TEST_F(PrivateProfileTest, RefusedWritesStoreNothing)
{
    const uint8_t byte = 5;
    EXPECT_FALSE(WritePrivateProfileStructA("S", "K", nullptr, 4, "a.ini"));
    EXPECT_FALSE(WritePrivateProfileStructA("S", "K", &byte, 0, "a.ini"));
    EXPECT_FALSE(WritePrivateProfileStructA("S", nullptr, &byte, 1, "a.ini"));
    EXPECT_FALSE(WritePrivateProfileStructA(nullptr, "K", &byte, 1, "a.ini"));
    EXPECT_FALSE(WritePrivateProfileStructA("S", "K", &byte, 1, nullptr));
    EXPECT_TRUE(QSettings("Halvorn", "Tonvia 64").allKeys().isEmpty());
}

TEST_F(PrivateProfileTest, DeletingTheGroupRemovesTheRecords)
{
    const int32_t value = 7;
    ASSERT_TRUE(WritePrivateProfileStructA("S", "K", &value, sizeof value, "a.ini"));
    // The same file and key in a second section show that the deletion goes by the whole group
    // name "a.ini:S" and not by a part of it.
    ASSERT_TRUE(WritePrivateProfileStructA("T", "K", &value, sizeof value, "a.ini"));
    EXPECT_TRUE(CMacPreferences("Halvorn", "Tonvia 64", 0).DeleteSection("a.ini:S"));

    int32_t read = 0;
    EXPECT_FALSE(GetPrivateProfileStructA("S", "K", &read, sizeof read, "a.ini"));
    EXPECT_TRUE(GetPrivateProfileStructA("T", "K", &read, sizeof read, "a.ini"));
    EXPECT_EQ(read, 7);
}

} // namespace
} // namespace tv
