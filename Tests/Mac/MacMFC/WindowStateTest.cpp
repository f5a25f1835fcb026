/*
 * Checks that integers and rectangles survive a round trip through the stored settings when they
 * are addressed by a string table number. The text under that number holds section, key and
 * default, split by line feeds. The tests write through the by-id functions and then read the same
 * settings directly through QSettings to see where the value landed. They share one settings
 * store, so the fixture empties it before and after each test.
 */
#include "Mac/MacMFC/WindowState.h"

#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/WinApp.h"
#include "../../TestWinApp.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace tv {
namespace {

// The descriptors of the string table that the tests read.
constexpr UINT FLAGS_DESCRIPTOR = 296;   // "Settings\nZoomWndFlags\n65796"
constexpr UINT RECT_DESCRIPTOR = 297;    // "Settings\nZoomWndRect\n0"

// Gives the two descriptors other texts, as a translation may.
class DescriptorTranslator : public QTranslator {
public:
    explicit DescriptorTranslator(std::map<std::string, QString> texts) : m_texts(std::move(texts))
    {
        QCoreApplication::installTranslator(this);
    }
    ~DescriptorTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    // Texts outside the map get a null QString, which makes Qt go on to the next translator and in
    // the end to the source text.
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        const auto found = m_texts.find(sourceText);
        return found != m_texts.end() ? found->second : QString();
    }

private:
    std::map<std::string, QString> m_texts;
};

class WindowStateEntries : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(CTestWinApp::Get(), nullptr);
        ClearProfile();
    }
    void TearDown() override { ClearProfile(); }

    static void ClearProfile() { CMacPreferences("Halvorn", "Tonvia 64", 0).ClearAll(); }
    static QVariant Stored(const QString& key) { return QSettings("Halvorn", "Tonvia 64").value(key); }
};

TEST_F(WindowStateEntries, AnIntegerIsReadUnderTheDescriptorsSectionAndKeyWithItsDefault)
{
    EXPECT_EQ(GetProfileIntById(FLAGS_DESCRIPTOR), 65796);
    EXPECT_TRUE(WriteProfileIntById(FLAGS_DESCRIPTOR, 7));
    EXPECT_EQ(Stored("Settings/ZoomWndFlags"), QVariant(7));
    EXPECT_EQ(GetProfileIntById(FLAGS_DESCRIPTOR), 7);
}

TEST_F(WindowStateEntries, TheDefaultIsReadFromItsEndAndAMinusNegatesIt)
{
    struct Case {
        const char* pszText;
        int nDefault;
        const char* pszKey;   // where a write lands
    };
    // The number is collected backwards from the end of the text: for "1-5" the 5 is taken, the
    // minus negates it, and the 1 before it is never reached, giving -5.
    const Case cases[] = {
        {"Settings\nZoomWndFlags\n-12", -12, "Settings/ZoomWndFlags"},
        {"Settings\nZoomWndFlags\n", 0, "Settings/ZoomWndFlags"},
        {"Settings\nZoomWndFlags\n1-5", -5, "Settings/ZoomWndFlags"},
        // Without a line feed the text is section, key and default at once.
        {"42", 42, "42/42"},
        {"Window\n17", 17, "Window/17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        ClearProfile();
        // The translator lives for one pass of the loop; its destructor removes it, so the next
        // case does not see this text.
        const DescriptorTranslator translator({{"Settings\nZoomWndFlags\n65796", QString::fromUtf8(c.pszText)}});
        EXPECT_EQ(GetProfileIntById(FLAGS_DESCRIPTOR), c.nDefault);
        EXPECT_TRUE(WriteProfileIntById(FLAGS_DESCRIPTOR, 3));
        EXPECT_EQ(Stored(c.pszKey), QVariant(3));
    }
    EXPECT_EQ(GetProfileIntById(99999), 0) << "a missing descriptor has an empty default";
}

TEST_F(WindowStateEntries, RectanglesAreStoredAsFourLittleEndianShorts)
{
    struct Case {
        RECT written;
        RECT read;
    };
    const Case cases[] = {
        {{-5, 10, 300, 400}, {-5, 10, 300, 400}},
        {{40000, 0, 70000, -40000}, {40000 - 65536, 0, 70000 - 65536, -40000 + 65536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.left);
        ASSERT_TRUE(WriteProfileRectById(RECT_DESCRIPTOR, c.written));
        RECT read{};
        ASSERT_TRUE(GetProfileRectById(RECT_DESCRIPTOR, &read));
        EXPECT_EQ(std::memcmp(&read, &c.read, sizeof read), 0)
            << read.left << ' ' << read.top << ' ' << read.right << ' ' << read.bottom;
    }
    // The store still holds the last case, so this depends on the order of the table. Only the low
    // 16 bits are kept, low byte first: 40000 is 0x9C40 and gives 40 9c, 70000 is 0x11170 and
    // gives 70 11, -40000 ends in 0x63C0 and gives c0 63.
    const QByteArray bytes = Stored("Settings/ZoomWndRect").toByteArray();
    EXPECT_EQ(bytes, QByteArray::fromHex("409c00007011c063"));
}

TEST_F(WindowStateEntries, ARectangleReadLeavesTheCallersRectangleWhenNothingIsStored)
{
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetProfileRectById(RECT_DESCRIPTOR, &rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);

    // A short value: the missing bytes count as 0.
    const BYTE bytes[] = {0xFB, 0xFF, 0x07};
    // FB FF is the short -5 and fills left; 07 is only the low byte of top, whose high byte counts
    // as 0, so top is 7.
    ASSERT_TRUE(CTestWinApp::Get()->WriteProfileBinary("Settings", "ZoomWndRect", bytes, sizeof bytes));
    ASSERT_TRUE(GetProfileRectById(RECT_DESCRIPTOR, &rect));
    EXPECT_EQ(rect.left, -5);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
}

} // namespace
} // namespace tv
