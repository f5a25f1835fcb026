/*
 * Checks the chord library: its file format, the fallback to the built-in library, the handling of
 * a damaged user file, and the order and lookup of chords. Helper functions build chord records
 * and the raw bytes of files, the ChordLibraryFile fixture writes those to a temporary folder or
 * to the user's library path, and Records copies a library's content for comparison. Label order
 * and variants are tested in memory. The last test works out from each built-in diagram which
 * notes sound, and compares them with the notes that the chord's label asks for.
 */
#include "Score/GuchLibrary.h"

#include "Mac/MacMFC/FieldText.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Score/GuitarChordChunk.h"
#include "../FileSizeLimit.h"
#include "../TestWinApp.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

// strncpy fills the rest of each field with NULs, so two records built from the same words are
// equal byte for byte. A word as long as its field is stored without a NUL. Root and bass hold a
// letter from 1 for C to 7 for B, plus 0x40 for a sharp or 0x80 for a flat: 0x82 is D flat. A bass
// of 0 means none.
CGuitarChunkData ChordRecord(BYTE root, const char* pszQuality, const char* pszExtension,
                             const char* pszAlterations, BYTE bass = 0)
{
    CGuitarChunkData record;
    record.root = root;
    record.bass = bass;
    std::strncpy(record.quality, pszQuality, sizeof(record.quality));
    std::strncpy(record.extension, pszExtension, sizeof(record.extension));
    std::strncpy(record.alterations, pszAlterations, sizeof(record.alterations));
    record.shape = CGuitarChunkData::DEFAULT_SHAPE;
    return record;
}

// Works on its own copy of the record. The words fill the strings from index 0 and the remaining
// ones keep their values. The position byte holds the fret position in its low bits and the
// primary flag in 0x80, so 0x85 is a primary variant at position 5.
CGuitarChunkData Diagram(CGuitarChunkData record, BYTE position, std::initializer_list<WORD> words)
{
    record.position = position;
    int i = 0;
    for (WORD word : words)
        record.strings[i++] = word;
    return record;
}

QByteArray RecordBytes(const CGuitarChunkData& record)
{
    // A record is stored as its plain memory, 56 bytes long, so bytes behind a NUL and unused
    // string words reach the file too.
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

// The header takes 12 bytes: four of magic without a NUL, then the version and the count, four
// each, as they lie in memory.
QByteArray LibraryHeader(const char* pszMagic, DWORD nVersion, int32_t nCount)
{
    QByteArray bytes(pszMagic, 4);
    bytes.append(reinterpret_cast<const char*>(&nVersion), 4);
    bytes.append(reinterpret_cast<const char*>(&nCount), 4);
    return bytes;
}

// The records are copied, so the result stays as it was when the library is sorted or reloaded
// afterwards.
std::vector<CGuitarChunkData> Records(const CGuchLibrary& library)
{
    std::vector<CGuitarChunkData> records;
    for (int i = 0; i < library.GetCount(); ++i)
        records.push_back(library.GetAt(i));
    return records;
}

// Messages are compared with the resource text, so the tests do not depend on its wording.
CString StringOf(UINT nId)
{
    CString text;
    text.LoadString(nId);
    return text;
}

// A folder of its own, the user's library removed, message boxes recorded.
class ChordLibraryFile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        GetChordLibraryPath(m_userPath);
        QFile::remove(m_userPath.ToQString());
        // The hook answers each box with Ok at once, so no test waits for a click. It holds a
        // pointer to this fixture, which is why TearDown removes it.
        SetMessageBoxHook([this](QMessageBox& box) {
            m_messages.push_back(box.text().toStdString());
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        QFile::remove(m_userPath.ToQString());
    }

    CString PathOf(const char* pszName) const { return CString(m_folder.filePath(pszName)); }

    // The ASSERT macros need a function that returns void. A failure in here ends this function,
    // not the test that called it.
    static void Write(const CString& path, const QByteArray& bytes)
    {
        QFile file(path.ToQString());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    static QByteArray Read(const CString& path)
    {
        QFile file(path.ToQString());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    CString m_userPath;
    std::vector<std::string> m_messages;
};

TEST_F(ChordLibraryFile, EveryVersionLoadsAndDamagedFilesLeaveTheLibraryAsItWas)
{
    // In a string word the last digit is the marker's row and 0x80 starts a barre, with the
    // barre's row in the second digit from the left and its last string in the first. 0x5392 is
    // thus a marker on row 2 and a barre on row 3 that reaches string 5.
    const CGuitarChunkData g = Diagram(ChordRecord(5, "", "", ""), 0x83, {0x5392, 0x13, 0x20, 0x3080, 0, 0x12});
    const CGuitarChunkData em = Diagram(ChordRecord(3, "min", "7", ""), 0, {0x10, 0x12, 0x10, 0x10, 0x13, 0x10});
    // The same records with the barre row lowered where old files raise it:
    // only a used word with a barre above row 0.
    CGuitarChunkData gLowered = g;
    // Row 3 becomes row 2, so 0x5392 turns into 0x5292. The word 0x3080 in the same record has its
    // barre on row 0 and stays as it is.
    gLowered.strings[0] = 0x5292;
    CGuitarChunkData unusedWord = Diagram(ChordRecord(1, "", "", ""), 0, {0x10});
    // The shape holds the number of strings in its high digit and the rows in its low one. 0x15
    // has a single string, so the word at index 1 is unused, and its barre must not be lowered.
    unusedWord.shape = 0x15;
    unusedWord.strings[1] = 0x5392;
    // Versions 0 to 2 put 14 bytes in front of each record, which the loader skips. Version 3 has
    // the records back to back.
    const QByteArray lead(14, 'x');
    const QByteArray old = lead + RecordBytes(g) + lead + RecordBytes(em);
    // The library holds this chord before each load. A load that succeeds must replace it, even
    // with nothing, and one that fails must leave it alone.
    const CGuitarChunkData sentinel = Diagram(ChordRecord(6, "", "", ""), 0, {0x20, 0x10});
    const std::vector<CGuitarChunkData> unchanged = {sentinel};

    struct Case {
        const char* pszName;
        QByteArray bytes;
        int nResult;
        std::vector<CGuitarChunkData> records;
        UINT nMessage;   // 0: silent
    };
    // The old versions take the whole records they find, up to the count: a third record cut to 30
    // bytes is dropped and the load returns 2. Version 3 must hold all it counts. For the count
    // 2^31 - 1 the size matters: 56 times that wraps to -56 in 32 bits, which must not pass as a
    // size that fits. A file of 11 bytes is too short for the header and fails without a message.
    const Case cases[] = {
        {"v3", LibraryHeader("glib", 3, 2) + RecordBytes(g) + RecordBytes(em), 2, {g, em}, 0},
        {"v3 with bytes beyond its count", LibraryHeader("glib", 3, 1) + RecordBytes(g) + "tail", 1, {g}, 0},
        {"v2 keeps barre rows", LibraryHeader("glib", 2, 2) + old, 2, {g, em}, 0},
        {"v1 lowers barre rows", LibraryHeader("glib", 1, 2) + old, 2, {gLowered, em}, 0},
        {"v0 lowers barre rows", LibraryHeader("glib", 0, 2) + old, 2, {gLowered, em}, 0},
        {"v1 leaves unused words", LibraryHeader("glib", 1, 1) + lead + RecordBytes(unusedWord), 1, {unusedWord}, 0},
        {"v2 cut inside a record", LibraryHeader("glib", 2, 3) + old + lead + RecordBytes(g).left(30), 2, {g, em}, 0},
        {"v2 counting far beyond its records", LibraryHeader("glib", 2, INT_MAX) + old, 2, {g, em}, 0},
        {"v3 count 0", LibraryHeader("glib", 3, 0), 0, {}, 0},
        {"v3 shorter than its count", LibraryHeader("glib", 3, 3) + RecordBytes(g) + RecordBytes(em), -1, unchanged,
         IDS_NOT_CHORD_LIBRARY},
        {"v3 count -1", LibraryHeader("glib", 3, -1) + RecordBytes(g), -1, unchanged, IDS_NOT_CHORD_LIBRARY},
        {"v2 count -1", LibraryHeader("glib", 2, -1) + old, -1, unchanged, IDS_NOT_CHORD_LIBRARY},
        {"v3 count 2^31 - 1", LibraryHeader("glib", 3, INT_MAX) + RecordBytes(g), -1, unchanged,
         IDS_NOT_CHORD_LIBRARY},
        {"bad magic", LibraryHeader("GLIB", 3, 1) + RecordBytes(g), -1, unchanged, IDS_NOT_CHORD_LIBRARY},
        {"version 4", LibraryHeader("glib", 4, 1) + RecordBytes(g), -1, unchanged, IDS_NOT_CHORD_LIBRARY},
        {"11 bytes", LibraryHeader("glib", 3, 0).left(11), -1, unchanged, 0},
    };
    const CString path = PathOf("case.gcl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Write(path, c.bytes);
        CGuchLibrary library;
        CGuitarChordChunk chunk;
        chunk.Data() = sentinel;
        library.AddChord(chunk);
        // Each case is judged by its own messages: a load that speaks must do so exactly once.
        m_messages.clear();
        EXPECT_EQ(library.LoadFile(path), c.nResult);
        EXPECT_EQ(Records(library), c.records);
        if (c.nMessage != 0)
            EXPECT_EQ(m_messages, std::vector<std::string>{StringOf(c.nMessage).GetString()});
        else
            EXPECT_TRUE(m_messages.empty());
    }

    CGuchLibrary missing;
    // A path without a file and a null path fail with -1 like a damaged file, but silently.
    EXPECT_EQ(missing.LoadFile(PathOf("none.gcl")), -1);
    EXPECT_EQ(missing.LoadFile(nullptr), -1);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ChordLibraryFile, AnEmptyUserLibraryIsLoadedWithoutFallingBack)
{
    // A count of 0 is a valid library. The user may have removed all chords, and falling back
    // would bring the built-in ones back.
    Write(m_userPath, LibraryHeader("glib", 3, 0));
    CGuchLibrary library;
    EXPECT_EQ(library.Load(), 0);
    EXPECT_EQ(library.GetCount(), 0);
    EXPECT_FALSE(library.IsUserFileDamaged());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ChordLibraryFile, AWorkerPostsItsMessageAndGoesOn)
{
    const CString path = PathOf("foreign.gcl");
    Write(path, LibraryHeader("GLIB", 3, 0));
    int nResult = 0;
    // A message box belongs to the main thread, so the worker can only post its message. If
    // LoadFile waited for an answer, the join below would not return, because the main thread
    // handles no events while it waits.
    std::thread worker([&] {
        CGuchLibrary library;
        nResult = library.LoadFile(path);
    });
    worker.join();   // no event is processed while the worker runs
    EXPECT_EQ(nResult, -1);
    EXPECT_TRUE(m_messages.empty());
    // The posted message arrives once the main thread handles events again, and it arrives once.
    EXPECT_TRUE(ProcessEventsUntil([this] { return !m_messages.empty(); }));
    EXPECT_EQ(m_messages, std::vector<std::string>{StringOf(IDS_NOT_CHORD_LIBRARY).GetString()});
}

TEST_F(ChordLibraryFile, WithoutAUserLibraryTheBuiltInOneIsLoadedSilently)
{
    CGuchLibrary library;
    const int nCount = library.Load();
    EXPECT_GT(nCount, 0);
    CGuchLibrary builtIn;
    // Load must give the same as LoadDefault when there is no user file. A file that does not
    // exist is not a damaged one, so the user's path stays open for saving.
    EXPECT_EQ(builtIn.LoadDefault(), nCount);
    EXPECT_EQ(Records(library), Records(builtIn));
    EXPECT_FALSE(library.IsUserFileDamaged());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ChordLibraryFile, SavedLibrariesReloadByteForByte)
{
    CGuitarChunkData leftovers = Diagram(ChordRecord(0x82, "min", "7", "(b5)", 0x46), 0x85, {0x12, 0x5292});
    // The word (b5) ends with its NUL at index 4, so these four bytes lie behind it. Neither they
    // nor the unused string word below may be cleared on the way through the library and the file.
    std::memcpy(leftovers.alterations + 5, "junk", 4);   // bytes behind the NUL
    leftovers.strings[15] = 0xBEEF;                         // an unused word
    const CGuitarChunkData plain = Diagram(ChordRecord(1, "", "", ""), 0, {0x20, 0x13, 0x12, 0x10, 0x11, 0x10});
    CGuchLibrary library;
    for (const CGuitarChunkData& record : {leftovers, plain}) {
        CGuitarChordChunk chunk;
        chunk.Data() = record;
        library.AddChord(chunk);
    }
    const CString path = PathOf("saved.gcl");
    ASSERT_EQ(library.SaveFile(path), 0);
    const QByteArray bytes = Read(path);
    EXPECT_EQ(bytes, LibraryHeader("glib", 3, 2) + RecordBytes(leftovers) + RecordBytes(plain));

    // Saving what was reloaded must give the same bytes again, so neither loading nor saving
    // changes a record.
    CGuchLibrary reloaded;
    ASSERT_EQ(reloaded.LoadFile(path), 2);
    EXPECT_EQ(Records(reloaded), Records(library));
    const CString again = PathOf("again.gcl");
    ASSERT_EQ(reloaded.SaveFile(again), 0);
    EXPECT_EQ(Read(again), bytes);
}

TEST_F(ChordLibraryFile, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    const CString path = PathOf("kept.gcl");
    const QByteArray old = LibraryHeader("glib", 3, 1) + RecordBytes(ChordRecord(2, "", "", ""));
    Write(path, old);
    CGuchLibrary library;
    CGuitarChordChunk chunk;
    // Twenty records make 12 + 20 * 56 = 1132 bytes, well over the limit of 200, so the write
    // fails partway and not at the opening of the file.
    for (int i = 0; i < 20; ++i)
        library.AddChord(chunk);
    {
        // The limit applies inside this block only. It has ended before the file is read and the
        // folder is listed.
        FileSizeLimit limit(200);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_EQ(library.SaveFile(path), -1);
    }
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"kept.gcl"}) << "no mirror left behind";
    // The folder does not exist, so this save fails without any size limit.
    EXPECT_EQ(library.SaveFile(PathOf("no/such/folder.gcl")), -1);
}

TEST_F(ChordLibraryFile, ADamagedUserFileIsKeptUntilTheUserAgrees)
{
    const QByteArray foreign("This is somebody else's file, not a chord library.");
    // These bytes do not begin with the magic, so the file may be something the user still needs.
    // Load reports it, uses the built-in library and remembers the damage.
    Write(m_userPath, foreign);
    CGuchLibrary library;
    CGuchLibrary builtIn;
    EXPECT_EQ(library.Load(), builtIn.LoadDefault()) << "the built-in library instead";
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages.front(), StringOf(IDS_NOT_CHORD_LIBRARY).GetString());
    EXPECT_TRUE(library.IsUserFileDamaged());

    // Saving to the user's path is refused until AllowUserFileOverwrite is called; the refusal
    // leaves the file as it was. The block covers that one path, so the export below succeeds.
    EXPECT_EQ(library.SaveFile(m_userPath), -1);
    EXPECT_EQ(Read(m_userPath), foreign);
    EXPECT_EQ(library.SaveFile(PathOf("export.gcl")), 0) << "other files are written";
    library.AllowUserFileOverwrite();
    EXPECT_EQ(library.SaveFile(m_userPath), 0);
    EXPECT_EQ(Read(m_userPath), Read(PathOf("export.gcl")));

    // A user file that loads is no longer protected by an earlier failure.
    CGuchLibrary reloaded;
    EXPECT_GE(reloaded.Load(), 0);
    EXPECT_FALSE(reloaded.IsUserFileDamaged());
}

TEST(ChordLibraryOrder, LabelsCompareFieldByField)
{
    CGuitarChunkData fullA = ChordRecord(1, "min", "", "");
    CGuitarChunkData fullB = fullA;
    // The extension fills its field to the last byte, so a comparison may not look for a NUL. The
    // two records differ in the alterations alone, where the empty one comes first.
    std::memcpy(fullA.extension, "777777", 6);   // no NUL: the field's six bytes
    std::memcpy(fullB.extension, "777777", 6);
    std::strcpy(fullB.alterations, "sus");
    struct Case {
        const char* pszName;
        CGuitarChunkData a;
        CGuitarChunkData b;
        int nExpected;
    };
    // Fields count in the order root, quality, extension, alterations, bass. Roots compare as
    // bytes, so 7 comes before 0x41 and that before 0x82. An empty quality equals maj only when no
    // extension or alteration follows, since 7 and maj7 are different chords. Extensions compare
    // as unsigned bytes with their case, so 0xE9 comes after z, while alterations ignore case.
    const Case cases[] = {
        {"root letters", ChordRecord(1, "", "", ""), ChordRecord(2, "", "", ""), -1},
        {"naturals before sharps", ChordRecord(7, "", "", ""), ChordRecord(0x41, "", "", ""), -1},
        {"sharps before flats", ChordRecord(0x41, "", "", ""), ChordRecord(0x82, "", "", ""), -1},
        {"plain major is maj", ChordRecord(1, "", "", ""), ChordRecord(1, "maj", "", ""), 0},
        {"plain major is M", ChordRecord(1, "", "", ""), ChordRecord(1, "M", "", ""), 0},
        {"m is min", ChordRecord(1, "m", "7", ""), ChordRecord(1, "min", "7", ""), 0},
        {"ma is maj", ChordRecord(1, "ma", "7", ""), ChordRecord(1, "maj", "7", ""), 0},
        {"7 is not maj7", ChordRecord(1, "", "7", ""), ChordRecord(1, "maj", "7", ""), -1},
        {"sus is not majsus", ChordRecord(1, "maj", "", "sus"), ChordRecord(1, "", "", "sus"), 1},
        {"empty before min", ChordRecord(1, "", "", ""), ChordRecord(1, "min", "", ""), -1},
        {"dim before min", ChordRecord(1, "dim", "", ""), ChordRecord(1, "min", "", ""), -1},
        {"extension order", ChordRecord(1, "", "7", ""), ChordRecord(1, "", "9", ""), -1},
        {"extension case", ChordRecord(1, "", "b", ""), ChordRecord(1, "", "B", ""), 1},
        {"extension bytes unsigned", ChordRecord(1, "", "\xE9", ""), ChordRecord(1, "", "z", ""), 1},
        {"alterations ignore case", ChordRecord(1, "", "7", "(b5)"), ChordRecord(1, "", "7", "(B5)"), 0},
        {"alterations order", ChordRecord(1, "", "7", "(#5)"), ChordRecord(1, "", "7", "(b5)"), -1},
        {"no bass first", ChordRecord(1, "", "", ""), ChordRecord(1, "", "", "", 3), -1},
        {"bass unsigned", ChordRecord(1, "", "", "", 0x41), ChordRecord(1, "", "", "", 0x81), -1},
        {"full fields stay in bounds", fullA, fullB, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(CompareChordLabels(c.a, c.b), c.nExpected);
        // Swapping the arguments must flip the sign, or sorting with this comparison would have no
        // defined order.
        EXPECT_EQ(CompareChordLabels(c.b, c.a), -c.nExpected);
    }
}

class ChordVariants : public testing::Test {
protected:
    void Fill(const std::vector<CGuitarChunkData>& records)
    {
        library.RemoveAll();
        for (const CGuitarChunkData& record : records) {
            CGuitarChordChunk chunk;
            chunk.Data() = record;
            library.AddChord(chunk);
        }
    }

    // The first two spell the same label, G major, in two ways. The third gives the tests a second
    // label to keep apart from it.
    const CGuitarChunkData g = ChordRecord(5, "", "", "");
    const CGuitarChunkData gMaj = ChordRecord(5, "maj", "", "");
    const CGuitarChunkData a = ChordRecord(6, "", "", "");
    CGuchLibrary library;
};

TEST_F(ChordVariants, SortPutsThePrimaryVariantFirstThenOrdersByDiagram)
{
    // The flag puts this record first although its position is 5. At position 1 the smaller shape
    // leads, even with the word 0x14, and among equal shapes the smaller word: 0x12 before 0x13.
    // Position 7 ends the label, and A follows G.
    const CGuitarChunkData primary = Diagram(gMaj, 0x85, {0x11});
    const CGuitarChunkData low = Diagram(g, 1, {0x13});
    const CGuitarChunkData lowSmallerWord = Diagram(g, 1, {0x12, 0x40});
    CGuitarChunkData fourStrings = Diagram(g, 1, {0x14});
    fourStrings.shape = 0x45;
    CGuitarChunkData fewerRows = Diagram(g, 1, {0x14});
    fewerRows.shape = 0x64;
    const CGuitarChunkData high = Diagram(g, 7, {0x10});
    Fill({high, Diagram(a, 0, {}), low, fourStrings, primary, lowSmallerWord, fewerRows});
    EXPECT_EQ(library.Sort(), 7);
    EXPECT_EQ(Records(library),
              (std::vector<CGuitarChunkData>{primary, fourStrings, fewerRows, lowSmallerWord, low, high,
                                             Diagram(a, 0, {})}));

    // Another primary: exactly one flag among the label's records, and the
    // sort brings it to the front.
    EXPECT_EQ(library.SetPrimary(5), 6);
    // Index 5 held the record at position 7. The call returned 6, the number of records with that
    // label, and must have taken the flag from the old primary.
    int nFlagged = 0;
    for (int i = 0; i < library.GetCount(); ++i)
        nFlagged += (library.GetAt(i).position & CHORD_PRIMARY_VARIANT) != 0;
    EXPECT_EQ(nFlagged, 1);
    library.Sort();
    // The new primary now reads 0x87, which is 0x80 and position 7. The old one drops from 0x85 to
    // 5 and takes its place by position, behind those at 1.
    EXPECT_EQ(Records(library),
              (std::vector<CGuitarChunkData>{Diagram(g, 0x87, {0x10}), fourStrings, fewerRows, lowSmallerWord, low,
                                             Diagram(gMaj, 5, {0x11}), Diagram(a, 0, {})}));
    // There are seven records, so 7 is one past the last index. An index out of range flags
    // nothing and returns 0.
    EXPECT_EQ(library.SetPrimary(7), 0);
    EXPECT_EQ(library.SetPrimary(-1), 0);
}

TEST_F(ChordVariants, CountVariantsCountsTheLabelAndPlacesTheIndexAmongThem)
{
    // G major stands at 0, 2, 3, 5 and 6, and A at 1 and 4. The records of a label need not be
    // neighbours, so this library is left unsorted.
    Fill({Diagram(g, 1, {0x11}), a, Diagram(gMaj, 2, {}), Diagram(g, 3, {}), Diagram(a, 5, {}), Diagram(g, 4, {}),
          Diagram(g, 5, {})});
    struct Case {
        int nIndex;
        int nCount;
        int nPosition;
    };
    for (const Case& c : {Case{0, 5, 0}, Case{2, 5, 1}, Case{3, 5, 2}, Case{6, 5, 4}, Case{1, 2, 0}, Case{4, 2, 1},
                          Case{-1, 0, -1}, Case{7, 0, -1}}) {
        SCOPED_TRACE(c.nIndex);
        // The argument goes in as an index into the library and comes back as the place among the
        // label's variants. Index 3 is the third G, so it becomes 2. An index out of range gives
        // the count 0 and the place -1.
        int nPosition = c.nIndex;
        EXPECT_EQ(library.CountVariants(nPosition), c.nCount);
        EXPECT_EQ(nPosition, c.nPosition);
    }

    // Lookups by name and by name and diagram use the same label test.
    CGuitarChordChunk chunk;
    chunk.Data() = Diagram(ChordRecord(5, "M", "", ""), 3, {});
    // The search by name starts at index 1, so it passes over the G at 0 and finds the one at 2.
    // With the diagram it must be the record at position 3, which has index 3.
    EXPECT_EQ(library.FindChordByName(&chunk, 1), 2);
    EXPECT_EQ(library.FindChord(&chunk), 3);
    EXPECT_TRUE(library.RemoveChord(2));
    // Six records are left after the removal, so 6 is no longer an index. Those behind the removed
    // one have moved down, and the match from index 3 is now at 2.
    EXPECT_FALSE(library.RemoveChord(6));
    EXPECT_EQ(library.FindChord(&chunk), 2);
    int nPosition = 2;
    EXPECT_EQ(library.CountVariants(nPosition), 4);
}

// The chord tones of a label as semitones above its root, and the tones
// that name it: the third (or the suspension in its place), an altered
// fifth, the extension and an alteration. Known: the words are understood.
struct LabelTones {
    std::set<int> tones;
    std::set<int> naming;
    bool bKnown = true;
};

// The quality sets the third, fifth and seventh, the extension adds tones, and the alteration
// replaces or adds one. For min, 7 and (b5) this gives the tones 0, 3, 6 and 10, of which 3, 6 and
// 10 name the chord.
LabelTones TonesOfLabel(const CGuitarChunkData& chord)
{
    const std::string quality(FieldText(chord.quality));
    const std::string extension(FieldText(chord.extension));
    const std::string alterations(FieldText(chord.alterations));
    LabelTones result;
    if (quality != "" && quality != "min" && quality != "maj" && quality != "dim" && quality != "aug")
        result.bKnown = false;
    int nThird = quality == "min" || quality == "dim" ? 3 : 4;
    int nFifth = quality == "dim" ? 6 : quality == "aug" ? 8 : 7;
    // The seventh depends on the quality: 11 in a maj chord, 9 in a dim one, else 10. It sounds
    // only if the extension asks for it.
    const int nSeventh = quality == "maj" ? 11 : quality == "dim" ? 9 : 10;
    std::set<int> added;
    std::set<int> naming;
    // A plain fifth does not name the chord, so a voicing may leave it out. A raised or lowered
    // one has to sound.
    if (nFifth != 7)
        naming.insert(nFifth);
    // Each entry gives the tones that the extension adds, and the one that must sound. A 9 adds
    // the seventh and the ninth, folded into the octave as 2, but only the 2 is required.
    const std::map<std::string, std::pair<std::set<int>, int>> extensions = {
        {"", {{}, -1}},
        {"6", {{9}, 9}},
        {"7", {{nSeventh}, nSeventh}},
        {"9", {{nSeventh, 2}, 2}},
        {"11", {{nSeventh, 2, 5}, 5}},
        {"13", {{nSeventh, 2, 5, 9}, 9}},
    };
    const auto itExtension = extensions.find(extension);
    if (itExtension == extensions.end()) {
        result.bKnown = false;
    } else {
        added = itExtension->second.first;
        if (itExtension->second.second >= 0)
            naming.insert(itExtension->second.second);
    }
    if (alterations == "sus") {
        nThird = 5;
    } else if (alterations == "(b5)" || alterations == "-5") {
        nFifth = 6;
        naming.insert(6);
    } else if (alterations == "(#5)" || alterations == "+5" || alterations == "+") {
        nFifth = 8;
        naming.insert(8);
    } else if (alterations == "(b9)" || alterations == "-9") {
        added.insert(1);
        naming.insert(1);
    } else if (alterations == "(add9)") {
        added.insert(2);
        naming.insert(2);
    } else if (!alterations.empty()) {
        result.bKnown = false;
    }
    // This waits until the alteration has been read, because sus puts the fourth, 5, in place of
    // the third.
    naming.insert(nThird);
    result.tones = {0, nThird, nFifth};
    result.tones.insert(added.begin(), added.end());
    result.naming = naming;
    return result;
}

// Gives the pitch class with C as 0. The 12 added keeps the remainder from going negative: C flat,
// 0x81, gives (0 - 1 + 12) % 12 = 11. The letter must be at least 1, as the table is indexed by
// the letter less one.
int PitchClassOfNote(BYTE note)
{
    static const int NATURAL[] = {0, 2, 4, 5, 7, 9, 11};
    const int nLetter = note & 0x3F;
    const int nAccidental = (note & 0x40) != 0 ? 1 : (note & 0x80) != 0 ? -1 : 0;
    return (NATURAL[(nLetter - 1) % 7] + nAccidental + 12) % 12;
}

// The fret each string sounds at, -1 when silent: at its marker (row 0
// open), else at a barre over it; muted and empty strings are silent. A
// string under a barre never sounds below it.
std::vector<int> SoundingFrets(const CGuitarChunkData& chord, std::string& fault)
{
    const int nFirst = chord.GetFirstFret();
    // Up to first fret 1 the row is the fret itself. Higher up, row 1 lies on the first fret: with
    // first fret 5, row 3 is fret 5 + 3 - 1 = 7.
    const auto fretOfRow = [nFirst](int nRow) { return nFirst <= 1 ? nRow : nFirst + nRow - 1; };
    std::vector<int> frets;
    for (int s = 0; s < chord.GetStringCount(); ++s) {
        const WORD word = chord.strings[s];
        int nBarreFret = -1;
        // A barre is stored at the string where it starts, so each string looks back over all
        // strings up to itself for one that reaches it. If several do, the one that starts last
        // counts.
        for (int b = 0; b <= s; ++b) {
            const WORD start = chord.strings[b];
            if ((start & 0x80) != 0 && (start >> 12) >= s)
                nBarreFret = fretOfRow((start >> 8) & 0x0F);
        }
        // A mute mark wins over a played one, and the barre counts only for a string with neither.
        // A marker in row 0 is the open string, whatever the first fret is.
        int nFret = -1;
        if ((word & CGuitarChunkData::MARK_MUTED) != 0)
            nFret = -1;
        else if ((word & CGuitarChunkData::MARK_PLAYED) != 0)
            nFret = (word & 0x0F) == 0 ? 0 : fretOfRow(word & 0x0F);
        else
            nFret = nBarreFret;
        // A muted string has -1 here and an open one 0, so either of them under a barre is a fault
        // as well. The caller gets the last fault found.
        if (nBarreFret >= 0 && nFret < nBarreFret)
            fault = "a string under a barre sounds below it";
        if ((word & 0x0F) >= chord.GetFretCount())
            fault = "a marker below the diagram";
        frets.push_back(nFret);
    }
    return frets;
}

// Every label of the built-in library is one that chord symbols spell, and
// every diagram plays that chord.
TEST(BuiltInChordLibrary, EveryVoicingPlaysItsLabel)
{
    // Opened beside the library to check its size: the 12 bytes of the header and 56 for each
    // record, with nothing between or behind them.
    QFile file(CHORD_LIBRARY_RESOURCE);
    CGuchLibrary library;
    ASSERT_GT(library.LoadFile(CHORD_LIBRARY_RESOURCE), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 12 + 56 * library.GetCount());

    // The copy is taken before the sort. If sorting changes nothing, the file is stored in order,
    // and the loop below can rely on the variants of a label being neighbours.
    const std::vector<CGuitarChunkData> stored = Records(library);
    library.Sort();
    EXPECT_TRUE(Records(library) == stored) << "stored in library order";

    // MIDI note numbers of the open strings in standard tuning, from low E to high E. Modulo 12
    // they count from C, like PitchClassOfNote.
    static const int OPEN_STRINGS[] = {40, 45, 50, 55, 59, 64};
    // Holds root bytes and not pitch classes, so C sharp and D flat count as two roots though they
    // sound the same.
    std::set<BYTE> majorRoots;
    int nLabelStart = 0;
    for (int i = 0; i < library.GetCount(); ++i) {
        const CGuitarChunkData& chord = library.GetAt(i);
        CGuitarChordChunk chunk;
        chunk.Data() = chord;
        std::string label;
        chunk.GetLabel(label, false);
        const std::string where = label + " [" + std::to_string(i) + "]";

        // Variants: one to three, the first one flagged and lowest.
        if (CompareChordLabels(chord, library.GetAt(nLabelStart)) != 0)
            nLabelStart = i;
        // The flag must be on the first variant and on no other, so both a flag too few and one
        // too many are reported.
        const bool bPrimary = (chord.position & CHORD_PRIMARY_VARIANT) != 0;
        if (bPrimary != (i == nLabelStart))
            ADD_FAILURE() << where << ": the primary variant is not the label's first";
        if (i - nLabelStart >= 3)
            ADD_FAILURE() << where << ": more than three variants";
        if (i > nLabelStart && chord.GetFirstFret() < library.GetAt(nLabelStart).GetFirstFret())
            ADD_FAILURE() << where << ": a variant below the primary one";
        if (chord.quality[0] == '\0' && chord.extension[0] == '\0' && chord.alterations[0] == '\0' && chord.bass == 0)
            majorRoots.insert(chord.root);

        const LabelTones tones = TonesOfLabel(chord);
        // The checks below read six strings and need known tones, so a record that fails here is
        // reported and passed over.
        if (!tones.bKnown || chord.shape != CGuitarChunkData::DEFAULT_SHAPE) {
            ADD_FAILURE() << where << ": unknown words or diagram shape";
            continue;
        }
        std::string fault;
        const std::vector<int> frets = SoundingFrets(chord, fault);
        const int nRoot = PitchClassOfNote(chord.root);
        const int nBass = chord.bass != 0 ? PitchClassOfNote(chord.bass) : nRoot;
        std::set<int> heard;
        int nLowest = -1;
        int nLowFret = 99;
        int nHighFret = 0;
        for (int s = 0; s < 6; ++s) {
            if (frets[s] < 0)
                continue;
            // Frets 0 2 0 0 3 0 give the pitch classes 4, 11, 2, 7, 2 and 4. Above the root E, 4,
            // these are 0, 7, 10, 3, 10 and 0: the tones of a min 7 chord.
            const int nClass = (OPEN_STRINGS[s] + frets[s]) % 12;
            // Strings run from low to high, so the first one that sounds is taken as the bass.
            if (nLowest < 0)
                nLowest = nClass;
            heard.insert((nClass - nRoot + 12) % 12);
            // Open strings need no finger, so they do not widen the span of the hand.
            if (frets[s] > 0) {
                nLowFret = std::min(nLowFret, frets[s]);
                nHighFret = std::max(nHighFret, frets[s]);
            }
        }
        if (!fault.empty())
            ADD_FAILURE() << where << ": " << fault;
        if (heard.size() < 3 || nLowest != nBass)
            ADD_FAILURE() << where << ": fewer than three tones, or not the bass lowest";
        // Together with the next check: whatever sounds belongs to the chord, and the tones that
        // name it all sound. A plain fifth may thus be left out. std::includes needs sorted
        // ranges, which the sets provide.
        if (!std::includes(tones.tones.begin(), tones.tones.end(), heard.begin(), heard.end()))
            ADD_FAILURE() << where << ": a tone outside the chord sounds";
        if (!std::includes(heard.begin(), heard.end(), tones.naming.begin(), tones.naming.end()))
            ADD_FAILURE() << where << ": a tone that names the chord is missing";
        // A difference of 3 covers four frets, such as 5 to 8. With open strings alone it is 0 -
        // 99, which passes.
        if (nHighFret - nLowFret > 3)
            ADD_FAILURE() << where << ": wider than four frets";
    }
    EXPECT_EQ(majorRoots.size(), 17u) << "a major triad on each root spelling";
}

} // namespace
} // namespace tv
