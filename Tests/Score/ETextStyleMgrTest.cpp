/*
 * Checks the list of text styles that a score carries and the style library kept in a file of its
 * own. CETextStyleMgr starts with six standard styles and addresses styles by index, so merging
 * and reading older streams must keep indices meaningful. CETextStyleLib starts empty, loads its
 * file when constructed and saves it when destroyed; many tests use inner braces to decide when
 * that save happens. In both, a failed read or write must leave the earlier content intact.
 */
#include "Score/ETextStyleMgr.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Paths.h"
#include "../FileSizeLimit.h"
#include "../IO/ZuzTestBytes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace tv {
namespace {


// The braces zero the whole record, so fields not set here and the bytes behind the names have
// known values. That matters where a record is written to a file as raw memory. The names are
// copied without a length check and must fit their arrays.
tagETextStyle Style(const char* lpszName, LONG nHeight, const char* lpszFace = "Arial")
{
    tagETextStyle style{};
    std::strcpy(style.szName, lpszName);
    std::strcpy(style.logFont.lfFaceName, lpszFace);
    style.logFont.lfHeight = nHeight;
    return style;
}

TEST(TextStyles, StandardStyles)
{
    const CETextStyleMgr styles;
    ASSERT_EQ(styles.GetSize(), 6);
    EXPECT_EQ(styles.GetAllocSize(), 6);
    // Colours follow the Windows order 0x00BBGGRR, so 0xFF0000 makes Lyric blue. The leading
    // spaces are part of the names, and a lookup by name has to include them.
    const struct {
        const char* lpszName;
        LONG nHeight;
        LONG nWeight;
        BYTE byItalic;
        BYTE byCharSet;
        DWORD crColor;
        DWORD nAttributes;
    } expected[] = {
        {"Default", -16, 0, 0, 1, 0, 0},
        {"Lyric", -13, 0, 0, 1, 0xFF0000, 0},
        {" Title", -32, 700, 1, 1, 0, 0},
        {" Composer", -18, 700, 1, 1, 0, 0},
        {" Part names", -12, 700, 1, 1, 0, 0},
        {" Rehearsal Marks", -16, 700, 0, 0, 0, 1},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const tagETextStyle& style = styles.GetStyle(i);
        EXPECT_STREQ(style.szName, expected[i].lpszName);
        EXPECT_STREQ(style.logFont.lfFaceName, "Times New Roman");
        EXPECT_EQ(style.logFont.lfHeight, expected[i].nHeight);
        EXPECT_EQ(style.logFont.lfWeight, expected[i].nWeight);
        EXPECT_EQ(style.logFont.lfItalic, expected[i].byItalic);
        EXPECT_EQ(style.logFont.lfCharSet, expected[i].byCharSet);
        EXPECT_EQ(style.crColor, expected[i].crColor);
        EXPECT_EQ(style.nAttributes, expected[i].nAttributes);
    }
    // Out of range reads record 0.
    EXPECT_EQ(&styles.GetStyle(-1), &styles.GetStyle(0));
    EXPECT_EQ(&styles.GetStyle(6), &styles.GetStyle(0));
}

// Two styles are the same when name, face, height, width, italic, underline, colour and attributes
// agree. Weight, strikeout and character set don't count, so a probe that differs only there finds
// the stored style. Names are compared with case.
TEST(TextStyles, IdentityIgnoresWeightAndOtherFontFields)
{
    CETextStyleMgr styles;
    tagETextStyle style = Style("Mine", -20);
    const int nIndex = styles.Add(style);
    EXPECT_EQ(nIndex, 6);

    tagETextStyle probe = style;
    probe.logFont.lfWeight = 700;
    probe.logFont.lfStrikeOut = 1;
    probe.logFont.lfCharSet = 2;
    probe.szName[10] = 'x';   // after the terminator: no meaning
    EXPECT_EQ(styles.FindStyle(probe), 6);
    // The plus sign turns each lambda into a plain function pointer. Without it every lambda has
    // its own type and the list could not be iterated.
    for (auto change : {+[](tagETextStyle& s) { s.crColor = 1; }, +[](tagETextStyle& s) { s.nAttributes = 1; },
                        +[](tagETextStyle& s) { s.logFont.lfHeight = -21; },
                        +[](tagETextStyle& s) { s.logFont.lfWidth = 3; },
                        +[](tagETextStyle& s) { s.logFont.lfItalic = 1; },
                        +[](tagETextStyle& s) { s.logFont.lfUnderline = 1; },
                        +[](tagETextStyle& s) { std::strcpy(s.szName, "mine"); },
                        +[](tagETextStyle& s) { std::strcpy(s.logFont.lfFaceName, "Arial Black"); }}) {
        tagETextStyle changed = style;
        change(changed);
        EXPECT_EQ(styles.FindStyle(changed), -1);
    }
    EXPECT_EQ(styles.FindByName(" Title"), 2);
    EXPECT_EQ(styles.FindByName(" title"), -1);

    // The list holds 7 styles, so index 7 is one past the end, and SetAt doesn't grow the list.
    styles.SetAt(7, style);   // out of range: nothing
    EXPECT_EQ(styles.GetSize(), 7);
}

TEST(TextStyles, RecognitionStylesStartAtSix)
{
    CETextStyleMgr styles;
    // The search skips the six standard styles, so a match in size alone among them isn't
    // returned.
    EXPECT_EQ(styles.FindRecognitionStyle(16, FALSE), -1);   // style 0 has that size
    // The size is passed as a positive number and stored as a negative height, 12 becoming -12. It
    // also goes into the name. The italic flag takes part in the search, as the last line of the
    // test shows.
    EXPECT_EQ(styles.AddRecognitionStyle(12, TRUE), 6);
    const tagETextStyle& style = styles.GetStyle(6);
    EXPECT_STREQ(style.szName, "Recognition 12");
    EXPECT_EQ(style.logFont.lfHeight, -12);
    EXPECT_EQ(style.logFont.lfItalic, 1);
    EXPECT_STREQ(style.logFont.lfFaceName, "Times New Roman");
    EXPECT_EQ(styles.FindRecognitionStyle(12, TRUE), 6);
    EXPECT_EQ(styles.FindRecognitionStyle(12, FALSE), -1);
}

TEST(TextStyles, MergeMapsEveryStyle)
{
    CETextStyleMgr target;
    target.Add(Style("A", -10));
    CETextStyleMgr source;
    source.Add(Style("B", -11));
    source.Add(Style("A", -10));
    std::map<int, int> styleMap;
    target.MergeStyles(source, styleMap);
    // The map leads from source index to target index. The standard styles match themselves. B is
    // new and is appended at 7, while A is already in the target at 6, so the two swap places.
    EXPECT_EQ(styleMap, (std::map<int, int>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 7}, {7, 6}}));
    EXPECT_EQ(target.GetSize(), 8);
    // Index 99 is outside the source and reads as its record 0, which the target already holds at
    // 0.
    EXPECT_EQ(target.FindOrAdd(source, 99), 0);

    CETextStyleMgr copy(target);
    EXPECT_EQ(copy.GetSize(), 8);
    EXPECT_STREQ(copy.GetStyle(7).szName, "B");
    // Assignment replaces the whole list, so nothing of the eight styles remains.
    copy = CETextStyleMgr();
    EXPECT_EQ(copy.GetSize(), 6);
}

TEST(TextStyles, ZuzRoundTrip)
{
    CETextStyleMgr styles;
    // The literal is split before the last letter because "e" is a hexadecimal digit and would
    // otherwise be taken into the escape.
    tagETextStyle style = Style("Gr\xc3\xbc\xc3\x9f" "e", -20, "DejaVu Sans");
    style.logFont.lfWidth = 5;
    style.logFont.lfEscapement = -7;
    style.logFont.lfPitchAndFamily = 0x22;
    style.crColor = 0x123456;
    style.nAttributes = 0x80000005;
    styles.Add(style);

    CZuzWriter writer("");
    ASSERT_TRUE(styles.WriteZuz(writer));
    CETextStyleMgr read;
    // The reader's list is longer than the stream's, so the final size of 7 shows that reading
    // replaces the old list.
    read.SetSize(9);
    auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION);
    ASSERT_TRUE(read.ReadZuz(*pReader));
    EXPECT_EQ(pReader->GetRemaining(), 0);
    ASSERT_EQ(read.GetSize(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Compares the numeric font fields byte by byte and stops before the face name, whose
        // bytes behind the terminator carry no meaning. The next check covers the face.
        EXPECT_EQ(std::memcmp(&read.GetStyle(i).logFont, &styles.GetStyle(i).logFont, offsetof(LOGFONT, lfFaceName)),
                  0);
        EXPECT_TRUE(IsSameTextStyle(read.GetStyle(i), styles.GetStyle(i)));
        EXPECT_EQ(read.GetStyle(i).logFont.lfWeight, styles.GetStyle(i).logFont.lfWeight);
    }
    // The name goes without its terminator.
    const BYTE* pBytes = writer.GetBuffer();
    // The stream opens with the style count in four bytes, high byte first, so byte 3 holds the 7.
    // The first name follows with one leading byte, a two-byte length, also high byte first, and
    // the text from byte 7 on.
    EXPECT_EQ(pBytes[3], 7);
    EXPECT_EQ(pBytes[4], 3);
    EXPECT_EQ(pBytes[5] * 256 + pBytes[6], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBytes + 7), 7), "Default");
}

// One style of an old stream, strings without encoding byte.
void OldStyle(CZuzBytes& bytes, const std::string& name)
{
    bytes.OldString(name);
    for (int i = 0; i < 5; ++i)
        bytes.Long(-10 - i);
    for (int i = 0; i < 8; ++i)
        bytes.Byte(i);
    bytes.OldString("Arial").Long(0x0000FF).Long(0);
}

// Streams of this version have no rehearsal style, and reading puts one in at index 5. With 3
// styles, indices 3 and 4 are filled up and the size is 6. With 8, the old styles 5 to 7 move to 6
// to 8 and the size is 9.
TEST(TextStyles, OldStreamsGainTheRehearsalStyle)
{
    for (int nCount : {3, 5, 8}) {
        SCOPED_TRACE(nCount);
        CZuzBytes bytes;
        bytes.Long(nCount);
        for (int i = 0; i < nCount; ++i)
            OldStyle(bytes, "S" + std::to_string(i));
        CETextStyleMgr styles;
        auto pReader = bytes.Reader(582);
        ASSERT_TRUE(styles.ReadZuz(*pReader));
        EXPECT_EQ(pReader->GetRemaining(), 0);
        ASSERT_EQ(styles.GetSize(), std::max(nCount + 1, 6));
        const tagETextStyle& rehearsal = styles.GetStyle(5);
        EXPECT_STREQ(rehearsal.szName, " Rehearsal Marks");
        EXPECT_STREQ(rehearsal.logFont.lfFaceName, "Times New Roman");
        EXPECT_EQ(rehearsal.logFont.lfHeight, -16);
        EXPECT_EQ(rehearsal.logFont.lfWeight, 700);
        // The old style that stood at index 5 had width -11, so 0 shows that the inserted record
        // took nothing over from it.
        EXPECT_EQ(rehearsal.logFont.lfWidth, 0);
        EXPECT_EQ(rehearsal.nAttributes, 1u);
        for (int i = 0; i < std::min(nCount, 5); ++i)
            EXPECT_EQ(styles.GetStyle(i).szName, "S" + std::to_string(i));
        for (int i = 5; i < nCount; ++i)
            EXPECT_EQ(styles.GetStyle(i + 1).szName, "S" + std::to_string(i));
        const tagETextStyle& first = styles.GetStyle(0);
        EXPECT_EQ(first.logFont.lfHeight, -10);
        EXPECT_EQ(first.logFont.lfWeight, -14);
        EXPECT_EQ(first.logFont.lfPitchAndFamily, 7);
        EXPECT_EQ(first.crColor, 0xFFu);
        if (nCount == 3) {
            EXPECT_STREQ(styles.GetStyle(4).szName, "");
        }
    }

    // Version 585 still lacks it, with encoded strings; 586 does not.
    CETextStyleMgr source;
    // Cutting the list to five drops the rehearsal style from the source. The same bytes are then
    // read under both versions, so the version alone decides whether it is inserted.
    source.SetSize(5);
    CZuzWriter writer("");
    ASSERT_TRUE(source.WriteZuz(writer));
    CETextStyleMgr styles;
    ASSERT_TRUE(styles.ReadZuz(*ReaderOverPrefix(writer, 585)));
    EXPECT_EQ(styles.GetSize(), 6);
    ASSERT_TRUE(styles.ReadZuz(*ReaderOverPrefix(writer, 586)));
    EXPECT_EQ(styles.GetSize(), 5);
}

TEST(TextStyles, TruncatedZuzIsRejected)
{
    CETextStyleMgr source;
    CZuzWriter writer("");
    ASSERT_TRUE(source.WriteZuz(writer));
    // The lengths end the stream before the count, inside it, right after it, among the records,
    // and one byte before the end. Each must fail, and the list must keep the seven styles it had,
    // so a read may not change it until all has arrived.
    for (int nLength : {0, 3, 4, 50, writer.GetPosition() - 1}) {
        SCOPED_TRACE(nLength);
        CETextStyleMgr styles;
        styles.Add(Style("Kept", -9));
        auto pReader = ReaderOverPrefix(writer, ZUZ_CURRENT_VERSION, nLength);
        EXPECT_FALSE(styles.ReadZuz(*pReader));
        EXPECT_TRUE(pReader->IsExhausted());
        EXPECT_EQ(styles.GetSize(), 7);
        EXPECT_STREQ(styles.GetStyle(6).szName, "Kept");
    }
    // A negative count reads as a huge one and is refused.
    CETextStyleMgr styles;
    auto pReader = CZuzBytes().Long(-1).Long(0).Reader(ZUZ_CURRENT_VERSION);
    EXPECT_FALSE(styles.ReadZuz(*pReader));
    EXPECT_TRUE(pReader->IsExhausted());
    EXPECT_EQ(styles.GetSize(), 6);
}

// Each test starts without a library file and removes its own afterwards. The tests write and read
// the file directly, past the library, to control and compare its exact bytes.
class TextStyleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        m_path = PathInAppDataDir(TEXT_STYLE_LIBRARY_FILE).ToQString();
        QFile::remove(m_path);
    }
    void TearDown() override { QFile::remove(m_path); }

    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that can't be opened gives an empty array, the same as an empty file.
    QByteArray ReadFile() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The length has to be given, because the header contains zero bytes and the array would
    // otherwise end at the first.
    static QByteArray Header() { return QByteArray("TTSL\0\0\0\1", 8); }

    QString m_path;
};

TEST_F(TextStyleLibrary, MissingFileGivesAnEmptyLibraryAndIsCreated)
{
    {
        CETextStyleLib library;
        EXPECT_EQ(library.GetSize(), 0);
        EXPECT_FALSE(library.Load());
        // Even an empty library answers an index with a record, one whose name is empty.
        EXPECT_EQ(library.GetStyle(3).szName[0], '\0');
        library.Add(Style("Kept", -9));
    }
    const QByteArray bytes = ReadFile();
    // The file is an 8-byte header followed by each style as a 356-byte image of the struct in
    // memory. A change to the struct's layout therefore changes the file format.
    ASSERT_EQ(bytes.size(), 8 + 356);
    EXPECT_EQ(bytes.left(8), Header());
    EXPECT_EQ(QByteArray(bytes.constData() + 8, 4), QByteArray("Kept"));
    tagETextStyle stored;
    std::memcpy(&stored, bytes.constData() + 8, sizeof(stored));
    EXPECT_EQ(stored.logFont.lfHeight, -9);   // little-endian, in place
    // The height follows the 64 bytes of the name, and -9 is 0xFFFFFFF7, so its lowest byte comes
    // first.
    EXPECT_EQ(static_cast<BYTE>(bytes[8 + 64]), 0xF7);

    CETextStyleLib reloaded;
    ASSERT_EQ(reloaded.GetSize(), 1);
    EXPECT_STREQ(reloaded.GetStyle(0).szName, "Kept");
    EXPECT_EQ(reloaded.GetFallbackPath(), CString("Tonvia.tsl"));
}

TEST_F(TextStyleLibrary, HeaderAndRecordBoundaries)
{
    const tagETextStyle style = Style("One", -12);
    const QByteArray record(reinterpret_cast<const char*>(&style), sizeof(style));
    // The header must match in full, including the byte order of its last four bytes. A cut-off
    // record at the end makes the load fail, yet the complete styles before it are kept.
    const struct {
        QByteArray bytes;
        bool bLoaded;
        int nStyles;
    } cases[] = {
        {Header(), true, 0},
        {Header() + record + record, true, 2},
        {Header() + record + record + QByteArray(100, 'x'), false, 2},
        {QByteArray("TTSL\1\0\0\0", 8) + record, false, 0},
        {QByteArray("TTSX\0\0\0\1", 8) + record, false, 0},
        {QByteArray("TTS"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        WriteFile(c.bytes);
        {
            CETextStyleLib library;
            EXPECT_EQ(library.GetSize(), c.nStyles);
            // Emptying the list before Load shows that a repeated load gives the same result as
            // the one in the constructor. The second RemoveAll leaves nothing to save, so the
            // destructor writes just the header, if it writes at all.
            library.RemoveAll();
            EXPECT_EQ(library.Load(), c.bLoaded);
            EXPECT_EQ(library.GetSize(), c.nStyles);
            EXPECT_EQ(library.IsUserFileDamaged(), !c.bLoaded);
            library.RemoveAll();
        }
        // A clean file is rewritten with what the library holds; any other
        // stays byte for byte.
        EXPECT_EQ(ReadFile(), c.bLoaded ? Header() : c.bytes);
    }
}

TEST_F(TextStyleLibrary, AForeignFileIsOverwrittenOnlyWithTheUsersWord)
{
    const QByteArray foreign("Somebody else's notes, not a style library at all.");
    WriteFile(foreign);
    {
        CETextStyleLib library;
        EXPECT_TRUE(library.IsUserFileDamaged());
        library.Add(Style("New", -10));
        // Neither this call nor the destructor after it may write while the file counts as
        // damaged.
        EXPECT_FALSE(library.Save());
    }
    EXPECT_EQ(ReadFile(), foreign);
    {
        CETextStyleLib library;
        library.Add(Style("New", -10));
        // The permission is given after the constructor has found the file damaged, and it takes
        // effect in the save at the end of the block.
        library.AllowUserFileOverwrite();
    }
    const QByteArray bytes = ReadFile();
    ASSERT_EQ(bytes.size(), 8 + 356);
    EXPECT_EQ(QByteArray(bytes.constData() + 8, 3), QByteArray("New"));
}

TEST_F(TextStyleLibrary, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    const tagETextStyle style = Style("Old", -12);
    const QByteArray old = Header() + QByteArray(reinterpret_cast<const char*>(&style), sizeof(style));
    WriteFile(old);
    CETextStyleLib library;
    ASSERT_EQ(library.GetSize(), 1);
    // Five styles need 8 + 5 * 356 = 1788 bytes, more than the limit of 1000 set below, so the
    // save can't complete.
    for (int i = 0; i < 4; ++i)
        library.Add(Style("More", -14));
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(library.Save());
    }
    EXPECT_EQ(ReadFile(), old);
    // The list in memory still holds five styles after the failed save. Loading again brings back
    // the single one from the old file.
    library.RemoveAll();
    library.Load();
    EXPECT_EQ(library.GetSize(), 1);
}

} // namespace
} // namespace tv
