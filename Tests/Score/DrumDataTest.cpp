/*
 * Checks a drum pattern object end to end: its file format, the folders it searches, its measure
 * cursor and its tick arithmetic. The file tests build bytes field by field, put them in a folder
 * through the fixture and then load by name, so SetName has to come before Load or Save. Hits and
 * header depend on each other, because adding a hit can raise the beat and measure counts. The
 * other tests work on patterns in memory, except the last, which walks the shipped patterns and
 * checks limits on their contents.
 */
#include "Score/DrumData.h"

#include "DrumPatternFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tv {
namespace {

using DrumDataHitRow = std::tuple<int, int, int, int, int, int>;

// Turns the hits into tuples of plain integers, in stored order, so that one comparison covers all
// six fields and a failure prints numbers instead of characters for the byte fields.
std::vector<DrumDataHitRow> DrumDataHitRows(const CDrumData& pattern)
{
    std::vector<DrumDataHitRow> rows;
    for (const DrumHit& hit : pattern.GetHits())
        rows.emplace_back(hit.measure, hit.beat, hit.offset, hit.note, hit.duration, hit.velocity);
    return rows;
}

// The second hit sets the sizes that the tests expect: measure 1 needs 2 measures and beat 3 needs
// 4 beats. Its offset 250 is a quarter of a beat, since offsets and durations count thousandths of
// a beat.
const std::vector<DrumHit> DRUM_DATA_TWO_HITS = {{0, 0, 0, 36, 500, 100}, {1, 3, 250, 38, 1000, 90}};

// Adds nothing to the fixture. It gives the file tests a suite name of their own, apart from the
// DrumData tests that need no folders.
class DrumDataFile : public DrumPatternFolders {};

TEST_F(DrumDataFile, ReadsGoodFilesAndRefusesDamagedOnes)
{
    struct Case {
        const char* pszWhat;
        QByteArray bytes;
        bool bLoads;
        size_t nHits;
        int nMeasures;
    };
    // The good file is 33 bytes long: a header of 15 and two hits of 9 each. One byte less leaves
    // the second hit incomplete, and a cut at 13 falls inside the 4-byte hit count.
    const QByteArray good = DrumPatternFileBytes(1, 5, 4, 2, DRUM_DATA_TWO_HITS);
    QByteArray badMagic = good;
    badMagic[3] = 'X';
    // A refused file still has to leave the pattern without hits, hence the 0 in those rows. Their
    // measure count is not compared.
    const Case cases[] = {
        {"version 1", good, true, 2, 2},
        {"version 0 reads like 1", DrumPatternFileBytes(0, 5, 4, 2, DRUM_DATA_TWO_HITS), true, 2, 2},
        {"version 2", DrumPatternFileBytes(2, 5, 4, 2, DRUM_DATA_TWO_HITS), false, 0, 0},
        {"bad magic", badMagic, false, 0, 0},
        {"one hit short", good.left(good.size() - 1), false, 0, 0},
        {"a count past the file", DrumPatternFileBytes(1, 5, 4, 2, DRUM_DATA_TWO_HITS, 0xFFFFFFFF), false, 0, 0},
        {"header cut", good.left(13), false, 0, 0},
        {"empty file", QByteArray(), false, 0, 0},
        // The hits raise a measure count of 0 anyway; without hits it is 1.
        {"measures 0 with hits", DrumPatternFileBytes(1, 5, 4, 0, DRUM_DATA_TWO_HITS), true, 2, 2},
        {"measures 0 without hits", DrumPatternFileBytes(1, 5, 4, 0, {}), true, 0, 1},
        {"more measures than the hits use", DrumPatternFileBytes(1, 5, 4, 7, DRUM_DATA_TWO_HITS), true, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WritePatternFile(UserFolder(), "Groove", c.bytes);
        CDrumData pattern;
        pattern.SetName("Groove");
        // This hit raises the measure count to 4, so the 2 expected below also shows that a load
        // does not keep the larger count from before.
        pattern.AddHit(DrumHit{3, 0, 0, 42, 100, 1});   // emptied by every load
        EXPECT_EQ(pattern.Load(true), c.bLoads);
        EXPECT_EQ(pattern.GetHits().size(), c.nHits);
        // After a refused load only the return value and the empty hit list are checked, not the
        // header fields.
        if (!c.bLoads)
            continue;
        EXPECT_EQ(pattern.GetMeasures(), c.nMeasures);
        EXPECT_EQ(pattern.GetStyle(), 5);
        EXPECT_EQ(pattern.GetBeats(), 4);
        // The cursor never divides by 0.
        pattern.SetMeasureCursor(17);
        // The loop has to end by itself. With 2 measures bar 17 falls on measure 1 (17 % 2), while
        // with 7 it falls on measure 3, which has no hits and so ends at the first call.
        while (pattern.NextHit() != nullptr) {
        }
    }
    // The last case left a file with 7 measures under this name, so the good bytes are written
    // again before the hits are compared field by field.
    WritePatternFile(UserFolder(), "Groove", good);
    CDrumData pattern;
    pattern.SetName("Groove");
    ASSERT_TRUE(pattern.Load(true));
    EXPECT_EQ(DrumDataHitRows(pattern), (std::vector<DrumDataHitRow>{{0, 0, 0, 36, 500, 100}, {1, 3, 250, 38, 1000, 90}}));
}

TEST_F(DrumDataFile, HeaderOnlyEmptiesTheHitsAndAMissingFileKeepsTheHeader)
{
    WritePatternFile(UserFolder(), "Groove", DrumPatternFileBytes(1, 3, 6, 4, DRUM_DATA_TWO_HITS));
    CDrumData pattern;
    pattern.SetName("Groove");
    pattern.AddHit(DrumHit{0, 0, 0, 42, 100, 1});
    // A load without hits still drops the hit added above, so a caller that only wants the header
    // loses what was in memory. The measure count is the stored 4, although the hits in the file
    // use 2.
    ASSERT_TRUE(pattern.Load(false));
    EXPECT_FALSE(pattern.HasHits());
    EXPECT_EQ(std::make_tuple(pattern.GetStyle(), pattern.GetBeats(), pattern.GetMeasures()),
              std::make_tuple(BYTE{3}, WORD{6}, WORD{4}));
    // A header cut before the hit count is whole for a header-only load.
    WritePatternFile(UserFolder(), "Groove", DrumPatternFileBytes(1, 3, 6, 4, {}).left(11));
    // Eleven bytes hold the magic, version, style, beats and measures (4 + 2 + 1 + 2 + 2). Only a
    // full load needs the count that follows, so the same file passes here and fails on the next
    // line.
    EXPECT_TRUE(pattern.Load(false));
    EXPECT_FALSE(pattern.Load(true));

    pattern.SetName("Nowhere");
    // A file that does not exist counts as success, unlike a damaged one. The hits are gone, but
    // the 6 beats read earlier remain.
    EXPECT_TRUE(pattern.Load(true));
    EXPECT_FALSE(pattern.HasHits());
    EXPECT_EQ(pattern.GetBeats(), 6);

    // No name: nothing changes, the hits stay.
    pattern.SetName("");
    pattern.AddHit(DrumHit{0, 0, 0, 42, 100, 1});
    EXPECT_TRUE(pattern.Load(true));
    EXPECT_TRUE(pattern.HasHits());
}

TEST_F(DrumDataFile, FoldersAreTriedBuiltInThenUserThenApplication)
{
    // The two files differ in style, 7 against 9, so the style after a load tells which folder
    // supplied the file.
    const QByteArray userBytes = DrumPatternFileBytes(1, 7, 3, 1, {{0, 0, 0, 36, 500, 100}, {0, 1, 0, 38, 500, 100}});
    const QByteArray applicationBytes = DrumPatternFileBytes(1, 9, 5, 1, {{0, 0, 0, 36, 500, 100}, {0, 4, 0, 38, 500, 100}});
    CDrumData pattern;
    pattern.SetName("Mine");
    EXPECT_FALSE(pattern.ExistsInStyleFolders());
    WritePatternFile(ApplicationFolder(), "Mine", applicationBytes);
    EXPECT_TRUE(pattern.ExistsInStyleFolders());
    ASSERT_TRUE(pattern.Load(true));
    EXPECT_EQ(pattern.GetStyle(), 9);
    // Both folders now hold the name. The second load changes the style from 9 to 7, so the user
    // file wins over the application file.
    WritePatternFile(UserFolder(), "Mine", userBytes);
    ASSERT_TRUE(pattern.Load(true));
    EXPECT_EQ(pattern.GetStyle(), 7);

    // A user file named like a built-in pattern is never loaded, but it exists.
    CDrumData click;
    click.SetName("Click 4_4");
    // The name exists as a built-in pattern, yet the answer is no: this query covers only the user
    // and application folders.
    EXPECT_FALSE(click.ExistsInStyleFolders());
    WritePatternFile(UserFolder(), "Click 4_4", userBytes);
    EXPECT_TRUE(click.ExistsInStyleFolders());
    ASSERT_TRUE(click.Load(true));
    // The user file has 2 hits, so 4 hits with note 77 can only come from the built-in pattern.
    EXPECT_EQ(click.GetHits().size(), 4u);
    EXPECT_EQ(click.GetHits()[0].note, 77);
}

TEST_F(DrumDataFile, SaveWritesTheUserFolderAndReadsBack)
{
    CDrumData pattern;
    pattern.SetName("Saved");
    pattern.SetStyle(16);
    for (const DrumHit& hit : DRUM_DATA_TWO_HITS)
        pattern.AddHit(hit);
    // The hits reach only measure 1, which makes 2 measures. The third is empty and survives only
    // because the header stores the count.
    pattern.SetMinMeasures(3);
    ASSERT_TRUE(pattern.Save());
    // The beat count was never set: 4 follows from the hit on beat 3. The file is compared byte
    // for byte, so the layout and version 1 are both fixed here.
    EXPECT_EQ(ReadPatternFile(UserFolder(), "Saved"), DrumPatternFileBytes(1, 16, 4, 3, DRUM_DATA_TWO_HITS));

    CDrumData read;
    read.SetName("Saved");
    ASSERT_TRUE(read.Load(true));
    EXPECT_EQ(DrumDataHitRows(read), DrumDataHitRows(pattern));
    EXPECT_EQ(read.GetMeasures(), 3);
    EXPECT_EQ(read.GetStyle(), 16);
}

TEST_F(DrumDataFile, NamesThatAreNoFileNamesReachNoFile)
{
    // The folder holds a file that a path leaving it would find.
    WritePatternFile(UserFolder() + "/sub", "x", DrumPatternFileBytes(1, 0, 4, 1, DRUM_DATA_TWO_HITS));
    // The names cover an empty string, both kinds of slash, a path that leaves the folder and
    // comes back, and an embedded zero. The length 3 is needed, or the last string would end at
    // the zero and become a plain "a".
    for (const std::string& strName : {std::string(""), std::string("sub/x"), std::string("sub\\x"),
                                       std::string("../Style/sub/x"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(strName);
        CDrumData pattern;
        // The length is passed along so that the zero inside the last name reaches the pattern
        // instead of ending the string early.
        pattern.SetName(CString(strName.data(), static_cast<int>(strName.size())));
        for (const DrumHit& hit : DRUM_DATA_TWO_HITS)
            pattern.AddHit(hit);
        EXPECT_FALSE(pattern.Save());
        EXPECT_TRUE(pattern.GetFilePath(false, DRUM_FOLDER_USER).IsEmpty());
        EXPECT_FALSE(pattern.ExistsInStyleFolders());
        // The empty name is left out because a load without a name keeps the hits. The other names
        // behave like a missing file: the load succeeds and empties them.
        if (!strName.empty()) {
            EXPECT_TRUE(pattern.Load(true));
            EXPECT_FALSE(pattern.HasHits());
        }
    }
    // The listing does not descend into sub, so the file planted there is not counted. Any entry
    // would have been written by one of the refused saves.
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files).size(), 0);
}

TEST(DrumData, PathsNamesAndListText)
{
    CDrumData pattern;
    // The name ends at the first dot, not at the extension, so "Rock.v2.tvd" becomes "Rock". A
    // name without a dot is taken whole.
    pattern.SetNameFromFileName("Rock.v2.tvd");
    EXPECT_STREQ(pattern.GetName().GetString(), "Rock");
    pattern.SetNameFromFileName("Swing");
    EXPECT_STREQ(pattern.GetName().GetString(), "Swing");
    EXPECT_STREQ(pattern.GetFilePath(false, DRUM_FOLDER_BUILT_IN).GetString(), ":/drum_patterns/Swing.tvd");
    EXPECT_EQ(pattern.GetStylePath(false, true), GetDrumPatternFolder(DRUM_FOLDER_USER) + "/Swing.tvd");
    EXPECT_STREQ(pattern.GetStylePath(false, false).GetString(), "Style/Swing.tvd");
    // A folder number outside the known ones, above or below, gives an empty path instead of
    // falling back to some folder.
    EXPECT_TRUE(pattern.GetFilePath(false, 3).IsEmpty());
    EXPECT_TRUE(GetDrumPatternFolder(-1).IsEmpty());

    // Measures are stored from 0 and shown from 1. A pattern with no last measure set shows dots
    // in its place, and both numbers are padded to three characters so that the list lines up.
    EXPECT_STREQ(pattern.FormatListEntry().GetString(), "  1 - ...\tSwing");
    pattern.SetFirstMeasure(4);
    pattern.SetLastMeasure(9);
    EXPECT_STREQ(pattern.FormatListEntry().GetString(), "  5 - 10 \tSwing");

    EXPECT_STREQ(GetDrumStyleName(0).GetString(), "Rock");
    EXPECT_STREQ(GetDrumStyleName(3).GetString(), "Rhytm & Blues");
    EXPECT_STREQ(GetDrumStyleName(23).GetString(), "Waltz");
    // Styles 0 to 23 have names. Larger values, up to the 255 that a byte can hold, give "Unknown"
    // and do not index past the table.
    EXPECT_STREQ(GetDrumStyleName(24).GetString(), "Unknown");
    EXPECT_STREQ(GetDrumStyleName(255).GetString(), "Unknown");
}

TEST(DrumData, TickConversions)
{
    struct Case {
        int nBeat, nOffset, nDuration, nBarTicks, nBeats;
        int nPosition, nLength;
    };
    // One beat is the bar's ticks divided by its beats, 1920 / 4 = 480 in the second row. Beat 3
    // with offset 500 is then 3 * 480 + 240 = 1680, and duration 250 gives 120.
    const Case cases[] = {
        {0, 0, 1000, 1920, 4, 0, 480},
        {3, 500, 250, 1920, 4, 1680, 120},
        {1, 333, 333, 480, 3, 213, 53},     // fractions dropped
        {0, 0, 0, 1920, 4, 0, 1},           // a stored 0 plays 1 tick
        {5, 0, 3000, 1440, 6, 1200, 720},   // longer than a beat
        {2, 0, 1000, 1920, 0, 3840, 1920},  // no beats count as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nBeat << "/" << c.nOffset << " in " << c.nBarTicks << "/" << c.nBeats);
        DrumHit hit{0, static_cast<BYTE>(c.nBeat), static_cast<WORD>(c.nOffset), 36, static_cast<WORD>(c.nDuration), 90};
        EXPECT_EQ(hit.GetTickPosition(c.nBarTicks, c.nBeats), c.nPosition);
        EXPECT_EQ(hit.GetTickDuration(c.nBarTicks, c.nBeats), c.nLength);
    }

    struct Back {
        int nTick, nLength, nBarTicks, nBeats;
        int nBeat, nOffset, nDuration;
    };
    // The way back splits the tick into whole beats and thousandths. Tick 600 with 480 per beat is
    // beat 1 and 120 left over, which is offset 250. In the third row 40 of 240 ticks gives 166,
    // the fraction dropped. Values too large for their field stop at its maximum and do not wrap.
    const Back backs[] = {
        {600, 240, 1920, 4, 1, 250, 500},
        {0, 480, 1920, 4, 0, 0, 1000},
        {1000, 3 * 480, 1440, 6, 4, 166, 6000},
        {1000 * 480, 10, 1920, 4, 255, 0, 20},            // beat kept at 255
        {0, 40000 * 480, 1920, 4, 0, 0, 0xFFFF},          // duration kept at 65535
        {10, 10, 2, 4, 10, 0, 10000},                     // a beat of no tick counts as one
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(testing::Message() << b.nTick << "+" << b.nLength << " in " << b.nBarTicks << "/" << b.nBeats);
        DrumHit hit;
        hit.SetFromTicks(b.nTick, b.nLength, b.nBarTicks, b.nBeats);
        EXPECT_EQ(std::make_tuple(int(hit.beat), int(hit.offset), int(hit.duration)),
                  std::make_tuple(b.nBeat, b.nOffset, b.nDuration));
    }
}

TEST(DrumData, ATwoMeasurePatternFromMeasureFiveAlternatesItsMeasures)
{
    CDrumData pattern;
    pattern.AddHit(DrumHit{0, 0, 0, 36, 500, 100});
    pattern.AddHit(DrumHit{1, 0, 0, 38, 500, 100});
    // Added after the hit of measure 1, so the cursor has to skip hits of other measures and
    // cannot stop at the first one that does not match.
    pattern.AddHit(DrumHit{0, 2, 0, 42, 500, 100});
    pattern.SetFirstMeasure(4);
    for (DWORD dwBar = 4; dwBar <= 9; ++dwBar) {
        SCOPED_TRACE(dwBar);
        // The bar is absolute. The pattern's first measure is subtracted before the remainder is
        // taken, so bar 4 plays measure 0 and bar 7 plays (7 - 4) % 2 = 1.
        pattern.SetMeasureCursor(dwBar);
        std::vector<int> notes;
        while (const DrumHit* pHit = pattern.NextHit())
            notes.push_back(pHit->note);
        const std::vector<int> expected = dwBar % 2 == 0 ? std::vector<int>{36, 42} : std::vector<int>{38};
        EXPECT_EQ(notes, expected);
    }
    // Before the range the count wraps as unsigned values: 2^32 - 1 is odd.
    pattern.SetMeasureCursor(3);
    ASSERT_NE(pattern.NextHit(), nullptr);
    // Setting the cursor again rewinds it. Without this the next call would look past the hit
    // already returned.
    pattern.SetMeasureCursor(3);
    EXPECT_EQ(pattern.NextHit()->note, 38);
}

TEST(DrumData, AddHitAndSetMinMeasuresOnlyRaise)
{
    CDrumData pattern;
    // A new pattern starts with 1 beat and 1 measure, not 0.
    EXPECT_EQ(std::make_tuple(pattern.GetBeats(), pattern.GetMeasures()), std::make_tuple(WORD{1}, WORD{1}));
    // Beats and measures count from 0 in a hit, so beat 5 in measure 2 needs 6 beats and 3
    // measures. The smaller hit and the smaller minimum that follow leave both counts alone.
    pattern.AddHit(DrumHit{2, 5, 0, 36, 500, 100});
    EXPECT_EQ(std::make_tuple(pattern.GetBeats(), pattern.GetMeasures()), std::make_tuple(WORD{6}, WORD{3}));
    pattern.AddHit(DrumHit{0, 1, 0, 36, 500, 100});
    pattern.SetMinMeasures(2);
    EXPECT_EQ(std::make_tuple(pattern.GetBeats(), pattern.GetMeasures()), std::make_tuple(WORD{6}, WORD{3}));
    pattern.SetMinMeasures(8);
    EXPECT_EQ(pattern.GetMeasures(), 8);
}

// The names the program ships.
const char* const BUILT_IN_DRUM_PATTERNS[] = {
    "12 Bar w 16ths", "12 Bar w closeout", "2-Step", "3 And 4 And", "4 Bar w 4ths #1", "4 Bar w 4ths #2", "50 Ways",
    "6 Bar w 8ths", "8 Bar Shuffle", "Ballad", "Ballad Basic", "Ballad Intro", "Ballad Salad", "Ballad groove #1",
    "Ballad groove #2", "Ballad groove #3", "Ballad groove #4", "Ballad power groove", "Bassa Nova 1",
    "Batucada Samba", "Blues #1", "Blues #2", "Carnivale!", "Chunka", "Click 2_4", "Click 2_4 with divisi",
    "Click 3_4", "Click 3_4 with divisi", "Click 4_4", "Click 4_4 with divisi", "Click 4_4 with downbeat",
    "Click 6_8 (in 2)", "Conga Songo", "Cool Ride", "Country Shuffle", "Country Two And", "Cuica Samba", "Disco 12",
    "Disco Down", "Dotted Ride", "Double Metal", "Double Time", "Down Town", "Drivin' Groove", "Easy Swing",
    "Eighth Triplets", "Five on the Floor", "Four And", "Foxy Trot", "Funk 'n Drive", "Half Time Funk",
    "Hard Rockin 16ths", "HiHat Ka-Chunk", "HipHop", "Intro #1", "Intro #2", "Intro #3", "Jazz Waltz", "Jazzy Ride",
    "Laid Back", "Laid Back Country", "Mambo", "Mo' Town Yo' Town", "Moving Triple", "New Country Beat",
    "New Skiffle", "Offbeat Cymbal", "One And Ah", "One Two 3", "Push Feel", "Quad Time", "Quarter Cows",
    "Quarter Triplets", "Ride Swing", "Ride with claps", "Ride with claps and closeout", "Rock Fill #1",
    "Rock Fill #2", "Simple Shuffle", "Skiffle", "Steady", "Steppin' Out", "Straight 16ths", "Straight 2 and 4",
    "Straight 3", "Straight 8ths", "Straight Country", "Straight Shuffle", "Straight Swing", "Straight four",
    "Straightahead", "Super Funk", "Sweet 16 Cha-cha", "Swing", "Swingin Hat", "Swingin'", "Take Three",
    "Three And", "Train brush", "Triple 2and3", "Triple Hi Hat", "Triple Snare", "Two Four", "Walzin'",
};

TEST(DrumData, BuiltInPatternsAreWholeAndPlayable)
{
    const QDir folder(GetDrumPatternFolder(DRUM_FOLDER_BUILT_IN).ToQString());
    std::set<std::string> files;
    for (const QString& strFile : folder.entryList({"*.tvd"}, QDir::Files))
        files.insert(strFile.toStdString());
    std::set<std::string> expected;
    for (const char* pszName : BUILT_IN_DRUM_PATTERNS)
        expected.insert(std::string(pszName) + ".tvd");
    // Comparing whole sets catches a pattern that was dropped as well as one that was added
    // without being listed above. Both sides are sorted, so the order of the list does not matter.
    EXPECT_EQ(files, expected);

    for (const char* pszName : BUILT_IN_DRUM_PATTERNS) {
        SCOPED_TRACE(pszName);
        QFile file(folder.filePath(QString(pszName) + ".tvd"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 15);
        // The explicit size keeps the final zero, the high byte of version 1, which is stored low
        // byte first.
        EXPECT_EQ(bytes.left(6), QByteArray("TVDP\1\0", 6));
        CDrumData pattern;
        pattern.SetName(pszName);
        ASSERT_TRUE(pattern.Load(true));
        const size_t nHits = pattern.GetHits().size();
        // The size has to match the hit count exactly, so bytes after the last hit fail here even
        // though the load succeeded.
        EXPECT_EQ(static_cast<size_t>(bytes.size()), 15 + 9 * nHits);
        EXPECT_TRUE(pattern.GetMeasures() >= 1 && pattern.GetMeasures() <= 16) << pattern.GetMeasures();
        EXPECT_TRUE(pattern.GetBeats() >= 2 && pattern.GetBeats() <= 12) << pattern.GetBeats();
        EXPECT_TRUE(nHits >= 2 && nHits <= 494) << nHits;
        EXPECT_LT(pattern.GetStyle(), DRUM_STYLE_COUNT);
        // Patterns whose name starts with "Rock Fill" hold exactly one hit with note 0. The others
        // hold none, and every other note lies between 35 and 81.
        const bool bFill = std::string(pszName).starts_with("Rock Fill");
        int nSilentKeys = 0;
        for (const DrumHit& hit : pattern.GetHits()) {
            EXPECT_LT(hit.measure, pattern.GetMeasures());
            // Beat and offset are joined into thousandths of a beat, which keeps each hit inside
            // its measure. With 4 beats the last position allowed is 3999.
            EXPECT_LT(hit.beat * 1000 + hit.offset, pattern.GetBeats() * 1000);
            if (hit.note == 0)
                ++nSilentKeys;
            else
                EXPECT_TRUE(hit.note >= 35 && hit.note <= 81) << int(hit.note);
        }
        EXPECT_EQ(nSilentKeys, bFill ? 1 : 0);
        // In these two patterns every hit has duration 0, which plays as one tick. Elsewhere a
        // zero duration is an error.
        const bool bNoLength = std::string(pszName) == "Disco 12" || std::string(pszName) == "HipHop";
        for (const DrumHit& hit : pattern.GetHits())
            EXPECT_EQ(hit.duration == 0, bNoLength);
    }

    CDrumData click;
    click.SetName("Click 4_4");
    ASSERT_TRUE(click.Load(true));
    EXPECT_EQ(click.GetMeasures(), 1);
    EXPECT_EQ(click.GetBeats(), 4);
    EXPECT_EQ(DrumDataHitRows(click), (std::vector<DrumDataHitRow>{
                                          {0, 0, 0, 77, 1000, 85}, {0, 1, 0, 77, 1000, 85},
                                          {0, 2, 0, 77, 1000, 85}, {0, 3, 0, 77, 1000, 85}}));
    CDrumData sixEight;
    sixEight.SetName("Click 6_8 (in 2)");
    ASSERT_TRUE(sixEight.Load(true));
    EXPECT_EQ(sixEight.GetBeats(), 6);
    ASSERT_EQ(sixEight.GetHits().size(), 2u);
    EXPECT_EQ(std::make_tuple(sixEight.GetHits()[0].beat, sixEight.GetHits()[1].beat), std::make_tuple(BYTE{0}, BYTE{3}));
    // Each hit lasts three beats, so the two on beats 0 and 3 fill the six beats without a gap.
    EXPECT_EQ(sixEight.GetHits()[0].duration, 3000);
    EXPECT_EQ(sixEight.GetHits()[1].duration, 3000);
}

} // namespace
} // namespace tv
