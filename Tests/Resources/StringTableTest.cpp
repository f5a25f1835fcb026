/*
 * Pins the contents of the string table and the way lookups behave. kListedIds, kEmptyRows and
 * kFrameworkRows together say which ids must have text; the first two tests scan id ranges against
 * them, and later ones compare chosen rows with literal texts. LoadStringResource gives an empty
 * string for an id without a row as well as for a row with empty text, so the sets are what tells
 * the two apart. The last group installs a Qt translator through a fixture and checks which
 * lookups and formats use its texts. A listed row that is added or removed also changes the runs
 * and the counts here.
 */
#include "Resources/StringTable.h"

#include "Mac/MacMFC/AfxFunctions.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tv {
namespace {

// Both ends belong to the run, so {11, 11} is one id and {13, 15} is three.
struct IdRun {
    UINT first;
    UINT last;
};

// Every id the table holds, in runs.
const IdRun kListedIds[] = {
        {0, 0}, {11, 11}, {13, 15}, {19, 26}, {28, 56}, {60, 60}, {64, 68}, {72, 74}, {77, 95}, {102, 127},
        {129, 132}, {134, 137}, {142, 146}, {148, 148}, {160, 162}, {164, 164}, {166, 168}, {170, 170}, {184, 184},
        {245, 247}, {249, 249}, {256, 256}, {258, 262}, {266, 266}, {268, 269}, {271, 272}, {285, 288}, {291, 293},
        {296, 301}, {303, 306}, {310, 318}, {333, 333}, {365, 365}, {367, 367}, {370, 376}, {381, 395}, {865, 865},
        {1002, 1002}, {1010, 1019}, {1152, 1164}, {1170, 1179}, {1188, 1188}, {1192, 1192}, {1202, 1202},
        {12000, 12010}, {16364, 16390}, {16400, 16567}, {16574, 16578}, {20481, 20482}, {20484, 20521},
        {20523, 20542}, {20580, 20718}, {20752, 20753}, {20756, 20767}, {22001, 22256}, {22301, 22347},
        {22400, 22419}, {22425, 22425}, {22433, 22433}, {22439, 22443}, {22450, 22460}, {22464, 22464},
        {22500, 22501}, {22503, 22507}, {24576, 24581}, {24594, 24749}, {24755, 24765},
        {25005, 25026}, {25100, 25131}, {32771, 32771}, {32776, 32776}, {32781, 32788}, {32790, 32792},
        {32794, 32802}, {32805, 32805}, {32807, 32810}, {32814, 32816}, {32818, 32820}, {32824, 32824},
        {32826, 32834}, {32836, 32839}, {32851, 32853}, {32855, 32855}, {32857, 32860}, {32863, 32863},
        {32867, 32867}, {32872, 32873}, {32877, 32877}, {32881, 32881}, {32883, 32883}, {32888, 32890},
        {32892, 32893}, {32897, 32898}, {32900, 32901}, {32903, 32907}, {32912, 32915}, {32917, 32918},
        {32920, 32921}, {32923, 32929}, {32931, 32932}, {32934, 32936}, {32939, 32939}, {32944, 32945},
        {32947, 32947}, {32949, 32950}, {32955, 32957}, {32960, 32960}, {32968, 32969}, {32980, 32983},
        {32988, 32992}, {32995, 32995}, {33001, 33129}, {33131, 33134}, {33140, 33147}, {33159, 33159},
        {33170, 33170}, {33172, 33174}, {33176, 33177}, {33186, 33187}, {33189, 33189}, {33194, 33194},
        {33198, 33199}, {33207, 33211}, {33217, 33217}, {33219, 33220}, {34000, 34002}, {34100, 34105},
        {34107, 34107}, {34109, 34111}, {41745, 41745}, {44000, 44201}, {45000, 45000}, {46000, 46036},
        {50000, 50011}, {50020, 50038}, {50040, 50073}, {51000, 51018}, {52000, 52050}, {53000, 53028},
        {54000, 54039}, {54049, 54070}, {55000, 55025}, {57349, 57349}, {57352, 57366}, {57368, 57393},
        {57600, 57607}, {57609, 57609}, {57611, 57611}, {57613, 57613}, {57616, 57619}, {57632, 57637},
        {57639, 57644}, {57648, 57652}, {57664, 57665}, {59392, 59393}, {61443, 61443}, {61446, 61456},
        {61458, 61469}, {61471, 61471}, {61478, 61482}, {61484, 61484}, {61489, 61493}, {61495, 61498},
        {61600, 61615}, {61697, 61697}, {61699, 61699}, {61712, 61716}, {61856, 61870}, {63003, 63006},
        {63008, 63025}, {63027, 63027}, {63029, 63037}, {63041, 63041}, {63043, 63044}, {63046, 63049},
        {63051, 63052}, {63056, 63059}, {63061, 63074}, {63503, 63527}, {63531, 63542},
        {63545, 63546}, {63578, 63578}, {64129, 64203}, {64214, 64219}, {64224, 64224}, {64349, 64349},
        {64719, 64719}, {64752, 64753}, {64778, 64778},
        // The image editor's notice of pages past its limit.
        {63095, 63095},
};

// Rows of the list whose text is empty until the program has its own
// manuals and web pages.
const std::set<UINT> kEmptyRows = {1177, 1178, 1188, 1192, 1202, 63027, 64214, 64215, 64216};

// Framework rows outside the list.
const std::set<UINT> kFrameworkRows = {61698, 61700, 61705, 61719, 61728, 61729, 61730, 61731, 61732};

// Tries the runs one by one, so their order does not matter and {63095, 63095} at the end is found
// like the others.
bool IsListed(UINT nID)
{
    return std::ranges::any_of(kListedIds, [&](const IdRun& run) { return nID >= run.first && nID <= run.last; });
}

// An empty text alone does not show whether a row exists, so the ids in kEmptyRows count as rows
// without further proof: 1177 counts, 1180 does not.
bool HasRow(UINT nID)
{
    return !LoadStringResource(nID).IsEmpty() || kEmptyRows.contains(nID);
}

// Walks the ids up to 70000, past the highest listed one, 64778, so a stray row in a gap fails
// just as a missing row does. The total guards the runs themselves: an id dropped from kListedIds
// or added to it changes 2352.
TEST(StringTable, EveryListedIdHasItsRowAndNoOtherIdHasOne)
{
    UINT nListed = 0;
    for (UINT nID = 0; nID <= 70000; ++nID) {
        const bool bListed = IsListed(nID);
        nListed += bListed ? 1 : 0;
        // A listed id must have text unless it is in kEmptyRows; an unlisted one must have none
        // unless it is a framework row. So 1177 is expected empty, 61698 filled and 12 empty.
        const bool bText = bListed ? !kEmptyRows.contains(nID) : kFrameworkRows.contains(nID);
        EXPECT_EQ(LoadStringResource(nID).IsEmpty(), !bText) << nID;
    }
    EXPECT_EQ(nListed, 2352u);
    // Ids above the scanned range are only sampled, up to the largest 32-bit value, because a full
    // scan would take far too long.
    for (UINT nID : {100000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_TRUE(LoadStringResource(nID).IsEmpty()) << nID;
}

TEST(StringTable, RowsPerBlock)
{
    // A block's ranges may span gaps, as only ids with a row are counted, but they must not
    // overlap, or a row would count twice. The block from 32771 has two ranges because 33001 to
    // 33129 form a block of their own.
    struct Block {
        std::vector<IdRun> ranges;
        UINT nRows;
    };
    const Block blocks[] = {
        {{{0, 395}}, 185},          {{{865, 1202}}, 38},        {{{12000, 12010}}, 11},
        {{{16364, 16390}}, 27},     {{{16400, 16578}}, 173},    {{{20481, 20542}}, 60},
        {{{20580, 20707}}, 128},    {{{20708, 20718}}, 11},     {{{20752, 20753}}, 2},
        {{{20756, 20767}}, 12},     {{{22001, 22347}}, 303},    {{{22400, 22507}}, 46},
        {{{24576, 24765}}, 173},    {{{25005, 25026}}, 22},     {{{25100, 25131}}, 32},
        {{{32771, 33000}, {33131, 33220}}, 151},                {{{33001, 33129}}, 129},
        {{{34000, 34111}}, 13},     {{{41745, 41745}, {45000, 45000}}, 2},
        {{{44000, 44201}}, 202},    {{{46000, 46036}}, 37},     {{{50000, 55025}}, 252},
        {{{57349, 57393}}, 42},     {{{57600, 57665}, {59392, 59393}}, 36},
        {{{61443, 61498}}, 40},     {{{61600, 61615}}, 16},     {{{61697, 61716}}, 7},
        {{{61856, 61870}}, 15},     {{{63003, 63072}}, 57},     {{{63503, 63578}}, 40},
        {{{64129, 64224}}, 82},     {{{64349, 64778}}, 5},
    };
    UINT nTotal = 0;
    for (const Block& block : blocks) {
        UINT nRows = 0;
        // Framework rows inside a range are left out. 61697 to 61716 also holds 61698, 61700 and
        // 61705, yet its count is 7: 61697, 61699 and 61712 to 61716.
        for (const IdRun& range : block.ranges)
            for (UINT nID = range.first; nID <= range.last; ++nID)
                nRows += HasRow(nID) && !kFrameworkRows.contains(nID) ? 1 : 0;
        EXPECT_EQ(nRows, block.nRows) << block.ranges.front().first;
        nTotal += nRows;
    }
    // Three less than the 2352 listed ids, because 63073, 63074 and 63095 lie in none of the
    // blocks.
    EXPECT_EQ(nTotal, 2349u);
}

// Line ends, tabs and blanks at either end are part of a text: 24632 starts with a blank, 20530
// ends with one, and 1158 ends in \r\n while 38 uses \n alone. Tidying an expected string here
// without changing the table makes the test fail.
TEST(StringTable, TextsAreKeptByteForByte)
{
    struct Row {
        UINT id;
        const char* text;
    };
    const Row rows[] = {
        {0, "NULL"},
        {11, "Software\\Halvorn"},
        {1012, "ControlBars\\ToolBarZUZ"},
        {129, "\nZUZ\nZUZ\nZUZ Files (*.zuz)\n.zuz\nzuzfile\nZUZ Score File"},
        {22506, "Split screen "},
        {24632, " Scanning image ..."},
        {1158, "Item is derived from '%s'.\r\n"},
        {61714, "Please enter an integer between %d and %d."},
        {63020, "Reduce tempo for the duration of this note\u2019s value."},
        {38, "The page size is too small for settings you selected. You must change some of them. You can:\n\n"
             "\t- enlarge page size\n\t- change margins\n\t- remove title and composer\n"
             "\t- change number of system on page\n\t- change number of staves per system\n"
             "\t- change system spaces\n\t- change staves spaces and/or sizes"},
        {64140, "Music Files (*.wav;*.mp3;*.aif)|*.wav;*.mp3;*.aif;*.aiff|WAV Files (*.wav)|*.wav|"
                "AIFF Files (*.aif)|*.aif;*.aiff|MP3 Files (*.mp3)|*.mp3||"},
        {64218, "Would you like to open the Tonvia 64 User Guide now?\r\n"
                "You can always access it from the HELP menu later."},
        {64752, "GeneralUser GS"},
        {22016, "Dulcimer"},
        {33024, " 24"},
        {137, "Edit note's MIDI pitch"},
        {41745, "Align symbols"},
        {45000, "Let's make music!"},
        {20497, "Real Time"},
        {20499, "Real Time Undefined"},
        {20503, "Real Time Undefined"},
        {20717, "P6"},
        {20523, "7 b"},
        {20530, "C "},
        {20539, "Minor"},
        // Equal texts stay separate rows.
        {57616, "Open this document"},
        {57617, "Open this document"},
        {57618, "Open this document"},
        {57619, "Open this document"},
        {24577, "MESSAGE"},
        {24579, "MESSAGE"},
        {24648, "MESSAGE"},
        {44001, "Insert system"},
        {44002, "Insert system"},
        // Palette tools: prompt, then tool tip.
        {16403, "Note 1/4\nNote 1/4 (3)"},
        {16536, "Rehearsal mark\nRehearsal"},
        {16544, "Rehearsal mark\nRehearsal"},
        {16545, "Rehearsal mark\nRehearsal"},
        {16576, "Program change\nProgram change"},
        {16578, "Soprano Clef\nSoprano Clef"},
        // Undo steps and the other rows of their block.
        {44032, "Insert 'Allegro' tempo"},
        {44045, "Delete notehead"},
        {44141, "major"},
        {44178, "Failed to load midi library (%s). Playback and recording will not be possible."},
        {44196, "Please use EDIT > Select All. Then apply."},
        {44200, "Change velocities/durations"},
        {44201, "Chagne file settings"},
        {63503, "Edit tempo"},
        {64753, "Tempo rubato properties"},
        // Framework texts.
        {61443, "untitled"},
        {61446, "The file is unnamed"},
        {61697, "%1 was not found."},
        {61698, "%1 could not be saved."},
        {61699, "Save changes to %1?"},
        {61700, "Failed to create an empty document."},
        {61728, "The file %1 has an unexpected format."},
        {61729, "%1\nCannot find this file.\nVerify that the correct path and file name are given."},
        {61730, "There is not enough space on the disk for %1."},
        {61731, "%1 cannot be read: access is denied."},
        {61732, "%1 cannot be written: it is read-only, or access is denied."},
        {61856, "No error"},
        {61863, "Unknown error"},
        {61870, "The end of file occured"},
    };
    // The id is printed because equal texts, such as those of 57616 to 57619, would not show which
    // row failed.
    for (const Row& row : rows)
        EXPECT_EQ(LoadStringResource(row.id), row.text) << row.id;
}

TEST(StringTable, IdsWithoutRowGiveTheEmptyString)
{
    // Several of these sit right beside rows: 16568 and 16573 are the ends of the gap between
    // 16567 and 16574, and 64777 and 64779 enclose the single id 64778. A range that is off by one
    // shows up here.
    const UINT ids[] = {1, 2, 10, 128, 133, 500, 501, 502, 507, 16568, 16573, 20483, 20522, 22257, 22300,
                        33000, 33130, 44202, 61701, 61704, 61717, 61855, 61871, 64777, 64779, 0xFFFFFFFFu};
    for (UINT id : ids)
        EXPECT_TRUE(LoadStringResource(id).IsEmpty()) << id;
}

// A command string is prompt, line feed, tool tip; without a line feed the
// text serves as both.
TEST(StringTable, CommandStringsSplitAtTheLineFeed)
{
    struct Case {
        UINT id;
        const char* prompt;
        const char* tip;   // null: no tool-tip field
    };
    // The cases cover texts with both fields, one with nothing before the line feed (865) and
    // texts without a line feed. The tip of 33207 keeps its leading blank, so the split must not
    // trim.
    const Case cases[] = {
        {32960, "Show/hide rythm errors", nullptr},
        {865, "", "Close Overlay"},
        {16403, "Note 1/4", "Note 1/4 (3)"},
        {33207, "Hand tool", " Hand tool"},
        {16384, "Notes & Rests", nullptr},
    };
    for (const Case& c : cases) {
        const CString strText = LoadStringResource(c.id);
        CString strField;
        // Field 0 exists even when it is empty, as for 865, so this call must succeed for each
        // case. Its result is checked before the next call reuses strField.
        ASSERT_TRUE(AfxExtractSubString(strField, strText, 0)) << c.id;
        EXPECT_EQ(strField, c.prompt) << c.id;
        // Without a line feed there is no field 1 and the call must report that; the tip is then
        // not compared.
        EXPECT_EQ(AfxExtractSubString(strField, strText, 1), c.tip != nullptr) << c.id;
        if (c.tip != nullptr) {
            EXPECT_EQ(strField, c.tip) << c.id;
        }
    }
}

TEST(StringTable, RowsThatFilledGapsHaveText)
{
    // 61705 and 61719 are framework rows outside kListedIds, the others are listed. 1176 and 64217
    // lie next to rows with empty text, 1177 and 64216, so texts shifted by one row would show.
    for (UINT id : {44178u, 44196u, 61705u, 61719u, 1176u, 166u, 24u, 64217u})
        EXPECT_FALSE(LoadStringResource(id).IsEmpty()) << id;
}

TEST(StringTable, LookupsFromSeveralThreadsAgree)
{
    const UINT ids[] = {0, 129, 1158, 20580, 22001, 24641, 44000, 57600, 61714, 63020, 64752, 64778};
    // Filled for all twelve ids before the threads start, so expected[id] inside the threads finds
    // its key and inserts nothing.
    std::map<UINT, std::string> expected;
    for (UINT id : ids)
        expected[id] = LoadStringResource(id).ToStdString();
    // Atomic because four threads may add to it at once. The threads only count, and the single
    // check follows the joins; 4 threads, 200 rounds and 12 ids make 9600 comparisons.
    std::atomic<int> nMismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (UINT id : ids)
                    if (LoadStringResource(id).ToStdString() != expected[id])
                        ++nMismatches;
        });
    // The threads use ids, expected and nMismatches by reference, so they must end before these go
    // out of scope. Destroying a std::thread that is still joinable would also terminate the
    // program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nMismatches, 0);
}

// A catalogue of a few texts that records how it is asked.
class TestTranslator : public QTranslator {
public:
    // No catalogue file is loaded, so the base class would call itself empty, and
    // QCoreApplication::installTranslator returns false for an empty translator.
    bool isEmpty() const override { return false; }
    // Searches by the source text alone and leaves context and disambiguation out of the match. A
    // null QString means no translation, and Qt then goes back to the source text. Only the query
    // for "Grand Piano" is recorded, so lookups of other texts do not overwrite it.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (std::strcmp(sourceText, "Grand Piano") == 0)
            m_pianoQuery = {context, disambiguation == nullptr, n};
        const auto it = m_texts.find(sourceText);
        return it != m_texts.end() ? QString::fromUtf8(it->second) : QString();
    }

    struct Query {
        std::string context;
        bool bNoDisambiguation = false;
        int n = 0;
    };
    // Mutable because translate() is const in QTranslator and still has to record the query.
    mutable Query m_pianoQuery;
    // Two translations take other arguments than their sources: one has %s in place of the first
    // %d, the other adds %n. The format test relies on both, and the sound font test needs the
    // "GeneralUser GS" entry to show that it is ignored.
    std::map<std::string, const char*> m_texts = {
        {"Grand Piano", "Flügel"},
        {"GeneralUser GS", "Allgemein GS"},
        {"Undo %i actions", "%i Aktionen rückgängig machen"},
        {"Please enter an integer between %d and %d.", "Bitte eine Zahl zwischen %s und %d eingeben."},
        {"Redo %i actions", "%i Aktionen %n wiederholen"},
        {"%1 was not found.", "%1 wurde nicht gefunden."},
    };
};

// The application's translator list is shared by the whole process, so the translator is taken out
// after each test; the tests above expect English texts. A fatal failure in SetUp skips the test
// body.
class StringTableTranslated : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator)); }
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }

    TestTranslator m_translator;
};

TEST_F(StringTableTranslated, LookupsFollowTheInstalledCatalogue)
{
    EXPECT_EQ(LoadStringResource(22001), "Flügel");
    EXPECT_EQ(LoadStringResource(22002), "Bright Piano");   // no translation: English
    CString strMessage;
    // The translated text keeps its %1, so the file name lands in the German message.
    AfxFormatString1(strMessage, 61697, "a.zuz");
    EXPECT_EQ(strMessage, "a.zuz wurde nicht gefunden.");
    // Texts are looked up under the context "QObject" without a disambiguation, and -1 is Qt's
    // value for a call without a plural number. A catalogue has to file its entries under that
    // context to be found.
    EXPECT_EQ(m_translator.m_pianoQuery.context, "QObject");
    EXPECT_TRUE(m_translator.m_pianoQuery.bNoDisambiguation);
    EXPECT_EQ(m_translator.m_pianoQuery.n, -1);
}

TEST_F(StringTableTranslated, TheSoundFontNameIsNeverTranslated)
{
    // m_texts does hold "Allgemein GS" for this text, so the English result shows that this row
    // passes over the catalogue.
    EXPECT_EQ(LoadStringResource(64752), "GeneralUser GS");
}

TEST_F(StringTableTranslated, ALoadedTextKeepsItsLanguage)
{
    // Changing the translator affects later lookups only. strBefore stays German after the
    // removal, and strEnglish stays English after the translator is back.
    const CString strBefore = LoadStringResource(22001);
    QCoreApplication::removeTranslator(&m_translator);
    const CString strEnglish = LoadStringResource(22001);
    EXPECT_EQ(strBefore, "Flügel");
    EXPECT_EQ(strEnglish, "Grand Piano");
    ASSERT_TRUE(QCoreApplication::installTranslator(&m_translator));
    EXPECT_EQ(strEnglish, "Grand Piano");
    EXPECT_EQ(LoadStringResource(22001), "Flügel");
}

// A translation that takes other arguments than its source is not used as a
// printf format; the source text is.
TEST_F(StringTableTranslated, FormatsFallBackToTheSourceWhenTheArgumentsDiffer)
{
    // 61600 has one %i in source and translation, so the translation is used. In the translation
    // of 61714, %s would make printf take the integer 1 for a pointer; in that of 61601, the extra
    // %n would need a pointer argument that is not passed. Both therefore give the English text.
    CString strText;
    strText.Format(61600u, 3);
    EXPECT_EQ(strText, "3 Aktionen rückgängig machen");
    strText.Format(61714u, 1, 9);
    EXPECT_EQ(strText, "Please enter an integer between 1 and 9.");
    strText.Format(61601u, 2);
    EXPECT_EQ(strText, "Redo 2 actions");
    // Plain lookups still show the translation.
    EXPECT_EQ(LoadStringResource(61714), "Bitte eine Zahl zwischen %s und %d eingeben.");
}

} // namespace
} // namespace tv
