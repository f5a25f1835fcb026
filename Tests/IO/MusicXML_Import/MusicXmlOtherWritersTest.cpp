// Files as other notation programs write them: any divisions value, voices
// that cross staves, tuplets written in every way, two-note tremolos,
// values outside breve to 128th, composite meters, tablature tunings,
// staves without a clef and parts without a name. Each note comes in at
// the time, key and voice the file gives it.
#include "MusicXmlImportTestSupport.h"

#include "IO/MusicXML_Export/MusicXmlWriter.h"

#include "Score/ClefChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/StemChunk.h"
#include "Score/TupletChunk.h"

#include <QDir>

#include <sstream>

namespace tv {
namespace {

// A quarter lasts 43008 time units.
constexpr int QUARTER_UNITS = 43008;

// filePath only joins the folder and the name and never looks at the disk, so a misspelt fixture
// name comes to light at the caller's ASSERT on ImportFile, not here.
QString OtherWritersFixture(const char* lpszName)
{
    return QDir(QStringLiteral(TV_TEST_DATA "/musicxml")).filePath(lpszName);
}

// The lines of a dump that name the bar.
std::string LinesOfBar(const std::string& dump, int nBar)
{
    // getline strips the line ends, so each kept line gets its "\n" back; the result then compares
    // equal to expected text in which every line, the last one too, ends in "\n". The lines keep
    // the dump's order. A bar without lines gives empty text, which fails against a row that lists
    // notes.
    std::istringstream in(dump);
    std::string lines;
    // The space after the number keeps bar 1 from matching bars 10 to 19, and the one before "bar"
    // keeps the match to a whole word.
    const std::string bar = " bar " + std::to_string(nBar) + " ";
    for (std::string line; std::getline(in, line);)
        if (line.find(bar) != std::string::npos)
            lines += line + "\n";
    return lines;
}

// nDuration counts divisions while lpszType names the written value, and nothing here checks one
// against the other: at 480 divisions a "half" has to be passed 960. The text in more lands right
// after the type, where MusicXML expects a dot. A chord note can't be made this way, as its chord
// element has to come before the pitch.
std::string NoteWithDuration(const char* lpszStep, int nOctave, long long nDuration, const char* lpszType, int nVoice,
                             const std::string& more = std::string())
{
    return std::string("<note><pitch><step>") + lpszStep + "</step><octave>" + std::to_string(nOctave)
           + "</octave></pitch><duration>" + std::to_string(nDuration) + "</duration><voice>" + std::to_string(nVoice)
           + "</voice><type>" + lpszType + "</type>" + more + "</note>";
}

// Two bars of quarters, halves and a chord in two voices, each duration a
// multiple of the divisions.
std::string QuarterMusic(long long nDivisions)
{
    // The first bar adds up in quarters: voice 1 takes 1 + 1 + 2 = 4, the backup returns by the
    // same 4 to the barline, and voice 2 fills 2 + 2. A backup of another size would shift every
    // note of voice 2.
    const long long q = nDivisions;
    // Only the first bar states the divisions; they stay in force in the second. There the E4
    // shares the C4's onset because a chord note doesn't move the time on. The forward then runs
    // from 3 to 4 quarters, past the end of a 3/4 bar, and the expected dump still shows two
    // measures, the second in 3/4 with no added rest.
    return Partwise(ScorePart("P1", "A"),
                    "<part id=\"P1\"><measure><attributes><divisions>" + std::to_string(q)
                        + "</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                          "<clef><sign>G</sign><line>2</line></clef></attributes>"
                        + NoteWithDuration("C", 5, q, "quarter", 1) + NoteWithDuration("D", 5, q, "quarter", 1)
                        + NoteWithDuration("E", 5, 2 * q, "half", 1) + "<backup><duration>" + std::to_string(4 * q)
                        + "</duration></backup>" + NoteWithDuration("C", 4, 2 * q, "half", 2)
                        + NoteWithDuration("D", 4, 2 * q, "half", 2)
                        + "</measure><measure><attributes><time><beats>3</beats><beat-type>4</beat-type></time>"
                          "</attributes>"
                        + NoteWithDuration("C", 4, 3 * q, "half", 1, "<dot/>")
                        + "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>"
                        + std::to_string(3 * q) + "</duration><voice>1</voice><type>half</type><dot/></note>"
                        + "<forward><duration>" + std::to_string(q) + "</duration></forward>"
                        + "</measure></part>");
}

// Adds nothing to its base; it exists so that these tests run under a suite name of their own.
class MusicXmlOtherWriters : public MusicXmlImporterTest {};

// A bar spans the same positions whatever its divisions: files of 8,400 or
// 10,080 divisions, which several programs write, are no different.
TEST_F(MusicXmlOtherWriters, AnyDivisionsValueGivesTheSameScore)
{
    // The file's voices 1 and 2 come out as 0 and 1, and notes are listed by onset first, then by
    // voice, so the two voices of bar 0 interleave. C5 is key 72 and C4 key 60; the dotted half
    // lasts 3 * 43008 = 129024.
    const std::string expected = "1 staves, 2 measures\n"
                                 "0: time 4/4 clef0 1\n"
                                 "1: time 3/4\n"
                                 "staff 0 bar 0 at 0 voice 0 key 72 len 43008\n"
                                 "staff 0 bar 0 at 0 voice 1 key 60 len 86016\n"
                                 "staff 0 bar 0 at 43008 voice 0 key 74 len 43008\n"
                                 "staff 0 bar 0 at 86016 voice 0 key 76 len 86016\n"
                                 "staff 0 bar 0 at 86016 voice 1 key 62 len 86016\n"
                                 "staff 0 bar 1 at 0 voice 0 key 60 len 129024\n"
                                 "staff 0 bar 1 at 0 voice 0 key 64 len 129024\n";
    // Of these values only 1 divides 43008 evenly. At 480 a division is 89.6 units, so rounding it
    // to 89 before multiplying would make a quarter 42720. At 65535 the product 65535 * 43008 is
    // 2,818,529,280, more than a signed 32-bit integer holds.
    for (const long long nDivisions : {1LL, 480LL, 8400LL, 10080LL, 65535LL}) {
        SCOPED_TRACE(nDivisions);
        // The passes of the loop share one fixture object, so the score and messages of the last
        // import have to go before the next one starts.
        Reset();
        // A failed import ends the whole test, since the next line dereferences m_pPart; a wrong
        // dump is only recorded, and the remaining divisions still run.
        ASSERT_TRUE(Import(QuarterMusic(nDivisions))) << m_strError.GetString();
        EXPECT_EQ(DumpSetUp(*m_pPart) + DumpNoteList(*m_pPart), expected);
    }
}

// Each bar of timing.musicxml holds a way of writing time that other
// programs use; its notes keep the onsets, lengths and staves the file
// gives (a quarter is 43008; a tuplet's value rounds down to whole units,
// as the model's own tuplets do).
TEST_F(MusicXmlOtherWriters, EveryNoteOfTheTimingFixtureStartsWhereTheFileSays)
{
    ASSERT_TRUE(ImportFile(OtherWritersFixture("timing.musicxml"))) << m_strError.GetString();
    // Dumped this way the notes come without rests: bar 5's row lists its key alone, though the
    // warning checked at the end counts a long rest as well.
    const std::string dump = DumpNoteList(*m_pPart, false);
    struct Row {
        // Counted from 0, as the dump counts bars.
        int nBar;
        const char* lpszWhat;
        // Every line the dump has for the bar, on all staves and in the dump's order, so a surplus
        // or reordered note fails as a missing one does.
        const char* lpszNotes;
    };
    // Rounding down adds up within a bar. A quintuplet note is 43008 / 5 = 8601.6, kept as 8601,
    // so five of them end at 43008 + 43005 = 86013, and the septuplet starts there, 3 units before
    // the third beat. In the nested case a quintuplet note is 86016 / 5, kept as 17203, and the
    // triplet inside it divides that rounded value: 17203 / 3 gives 5734. The next note therefore
    // starts at 17203 + 3 * 5734 = 34405, not 34406.
    const Row rows[] = {
        {0, "a bar of 3-, 5- and 7-tuplets at 10080 divisions, the first starting the bar",
             "staff 0 bar 0 at 0 voice 0 key 72 len 14336\n"
             "staff 0 bar 0 at 14336 voice 0 key 74 len 14336\n"
             "staff 0 bar 0 at 28672 voice 0 key 76 len 14336\n"
             "staff 0 bar 0 at 43008 voice 0 key 77 len 8601\n"
             "staff 0 bar 0 at 51609 voice 0 key 79 len 8601\n"
             "staff 0 bar 0 at 60210 voice 0 key 81 len 8601\n"
             "staff 0 bar 0 at 68811 voice 0 key 83 len 8601\n"
             "staff 0 bar 0 at 77412 voice 0 key 84 len 8601\n"
             "staff 0 bar 0 at 86013 voice 0 key 74 len 12288\n"
             "staff 0 bar 0 at 98301 voice 0 key 76 len 12288\n"
             "staff 0 bar 0 at 110589 voice 0 key 77 len 12288\n"
             "staff 0 bar 0 at 122877 voice 0 key 79 len 12288\n"
             "staff 0 bar 0 at 135165 voice 0 key 81 len 12288\n"
             "staff 0 bar 0 at 147453 voice 0 key 83 len 12288\n"
             "staff 0 bar 0 at 159741 voice 0 key 84 len 12288\n"
             "staff 1 bar 0 at 0 voice 0 key 48 len 172032\n"},
        {1, "a voice that crosses to the lower staff and back",
             "staff 0 bar 1 at 0 voice 0 key 72 len 43008\n"
             "staff 0 bar 1 at 86016 voice 0 key 76 len 43008\n"
             "staff 0 bar 1 at 129024 voice 0 key 77 len 43008\n"
             "staff 1 bar 1 at 0 voice 0 key 48 len 86016\n"
             "staff 1 bar 1 at 43008 voice 0 key 50 len 43008\n"
             "staff 1 bar 1 at 86016 voice 0 key 43 len 86016\n"},
        {2, "a triplet inside a quintuplet",
             "staff 0 bar 2 at 0 voice 0 key 72 len 17203\n"
             "staff 0 bar 2 at 17203 voice 0 key 74 len 5734\n"
             "staff 0 bar 2 at 22937 voice 0 key 76 len 5734\n"
             "staff 0 bar 2 at 28671 voice 0 key 77 len 5734\n"
             "staff 0 bar 2 at 34405 voice 0 key 79 len 17203\n"
             "staff 0 bar 2 at 51608 voice 0 key 81 len 17203\n"
             "staff 0 bar 2 at 68811 voice 0 key 83 len 17203\n"
             "staff 0 bar 2 at 86014 voice 0 key 84 len 86016\n"},
        {3, "tuplets written with time-modification alone",
             "staff 0 bar 3 at 0 voice 0 key 72 len 14336\n"
             "staff 0 bar 3 at 14336 voice 0 key 74 len 14336\n"
             "staff 0 bar 3 at 28672 voice 0 key 76 len 14336\n"
             "staff 0 bar 3 at 43008 voice 0 key 77 len 86016\n"
             "staff 0 bar 3 at 129024 voice 0 key 79 len 43008\n"
             "staff 1 bar 3 at 0 voice 0 key 48 len 28672\n"
             "staff 1 bar 3 at 28672 voice 0 key 50 len 28672\n"
             "staff 1 bar 3 at 57344 voice 0 key 52 len 28672\n"
             "staff 1 bar 3 at 86016 voice 0 key 53 len 86016\n"},
        {4, "a two-note tremolo",
             "staff 0 bar 4 at 0 voice 0 key 72 len 43008\n"
             "staff 0 bar 4 at 43008 voice 0 key 76 len 43008\n"
             "staff 0 bar 4 at 86016 voice 0 key 79 len 86016\n"},
        {5, "a long in 8/2",
             "staff 0 bar 5 at 0 voice 0 key 72 len 688128\n"},
        {6, "256ths and every value up to a quarter",
             "staff 0 bar 6 at 0 voice 0 key 72 len 672\n"
             "staff 0 bar 6 at 672 voice 0 key 74 len 672\n"
             "staff 0 bar 6 at 1344 voice 0 key 76 len 1344\n"
             "staff 0 bar 6 at 2688 voice 0 key 77 len 2688\n"
             "staff 0 bar 6 at 5376 voice 0 key 79 len 5376\n"
             "staff 0 bar 6 at 10752 voice 0 key 81 len 10752\n"
             "staff 0 bar 6 at 21504 voice 0 key 83 len 21504\n"
             "staff 0 bar 6 at 43008 voice 0 key 84 len 129024\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lpszWhat);
        EXPECT_EQ(LinesOfBar(dump, row.nBar), row.lpszNotes);
    }
    // The long and its rest, and the two 256ths.
    EXPECT_STREQ(m_strWarning.GetString(), "4 notes or rests are longer than a breve or shorter than a 128th; they are "
                                           "written as breves or 128ths in tuplets that keep their length.");
}

// Set-up and notes of fixtures that other programs' habits shape, and what
// the import says it changed.
TEST_F(MusicXmlOtherWriters, FixturesGiveTheirNotesAndSayWhatTheyLack)
{
    struct Case {
        const char* lpszFile;
        const char* lpszWhat;
        const char* lpszDump;
        const char* lpszWarning;
    };
    // Key 38 lies below 40, the lowest open string of a guitar in standard tuning, so it shows
    // that the file's own tuning was used. The meters add up as 3/8 + 2/8 = 5/8 and 3/8 + 4/8 =
    // 7/8. In the last case staff 0 gets clef 1, the number the G clef of QuarterMusic gives, and
    // staff 1 has neither clef nor notes.
    const Case cases[] = {
        {"guitar-tuning.musicxml", "frets sound in the staff's drop-D tuning",
         "1 staves, 2 measures\n0: time 4/4 clef0 11\n1:\n"
         "staff 0 bar 0 at 0 voice 0 key 38 len 43008\n"
         "staff 0 bar 0 at 43008 voice 0 key 40 len 43008\n"
         "staff 0 bar 0 at 86016 voice 0 key 45 len 43008\n"
         "staff 0 bar 0 at 129024 voice 0 key 50 len 43008\n"
         "staff 0 bar 1 at 0 voice 0 key 55 len 43008\n"
         "staff 0 bar 1 at 43008 voice 0 key 60 len 43008\n"
         "staff 0 bar 1 at 86016 voice 0 key 64 len 43008\n"
         "staff 0 bar 1 at 129024 voice 0 key 66 len 43008\n",
         ""},
        {"composite-meter.musicxml", "3+2/8 and 3/8 with 2/4 add up; the last bar keeps 7/8",
         "1 staves, 3 measures\n0: time 5/8 clef0 1\n1: time 7/8\n2:\n"
         "staff 0 bar 0 at 0 voice 0 key 72 len 21504\n"
         "staff 0 bar 0 at 21504 voice 0 key 74 len 21504\n"
         "staff 0 bar 0 at 43008 voice 0 key 76 len 21504\n"
         "staff 0 bar 0 at 64512 voice 0 key 77 len 21504\n"
         "staff 0 bar 0 at 86016 voice 0 key 79 len 21504\n"
         "staff 0 bar 1 at 0 voice 0 key 81 len 21504\n"
         "staff 0 bar 1 at 21504 voice 0 key 83 len 21504\n"
         "staff 0 bar 1 at 43008 voice 0 key 72 len 21504\n"
         "staff 0 bar 1 at 64512 voice 0 key 74 len 21504\n"
         "staff 0 bar 1 at 86016 voice 0 key 76 len 21504\n"
         "staff 0 bar 1 at 107520 voice 0 key 77 len 21504\n"
         "staff 0 bar 1 at 129024 voice 0 key 79 len 21504\n"
         "staff 0 bar 2 at 0 voice 0 key 69 len 21504\n"
         "staff 0 bar 2 at 21504 voice 0 key 71 len 21504\n"
         "staff 0 bar 2 at 43008 voice 0 key 60 len 21504\n"
         "staff 0 bar 2 at 64512 voice 0 key 62 len 21504\n"
         "staff 0 bar 2 at 86016 voice 0 key 64 len 21504\n"
         "staff 0 bar 2 at 107520 voice 0 key 65 len 21504\n"
         "staff 0 bar 2 at 129024 voice 0 key 67 len 21504\n",
         ""},
        {"unnamed-part.musicxml",
         "a part named by whitespace and without a clef reads in the treble clef; a part-list entry without music "
         "stays an empty staff",
         "3 staves, 1 measures\n0: clef0 1 clef2 2\n"
         "staff 0 bar 0 at 0 voice 0 key 72 len 86016\n"
         "staff 0 bar 0 at 86016 voice 0 key 64 len 86016\n"
         "staff 2 bar 0 at 0 voice 0 rest len 172032\n",
         "The file holds no music for \"Horn\"; its staff stays empty.\n"
         "The file gives no name for the part read as \"Part 1\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        Reset();
        ASSERT_TRUE(ImportFile(OtherWritersFixture(c.lpszFile))) << m_strError.GetString();
        // Set-up and notes are compared as one text, so a wrong meter or clef fails even where
        // every note is right.
        EXPECT_EQ(DumpSetUp(*m_pPart) + DumpNoteList(*m_pPart), c.lpszDump);
        EXPECT_STREQ(m_strWarning.GetString(), c.lpszWarning);
    }
}

// Every MusicXML fixture, read, written by the export and read again,
// keeps each note's key, onset, length, staff and voice. (A bar's lone
// whole rest is written as a forward and comes back as an empty bar.)
TEST_F(MusicXmlOtherWriters, EveryFixtureComesBackFromItsExportWithItsNotes)
{
    // The folder is listed, not named file by file, so a new fixture is covered as soon as it lies
    // there. It must then import without error: one meant to be refused would fail this test.
    const QDir fixtures(QStringLiteral(TV_TEST_DATA "/musicxml"));
    const QStringList names = fixtures.entryList({"*.musicxml", "*.xml"}, QDir::Files, QDir::Name);
    // Without this an empty or misplaced folder would pass, as the loop would have nothing to
    // check.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        Reset();
        ASSERT_TRUE(ImportFile(fixtures.filePath(name))) << m_strError.GetString();
        // Kept as text because the Reset below comes before the second import, and m_pPart then
        // stands for the copy.
        const std::string notes = DumpNoteList(*m_pPart, false);
        // The full name stays in front, so a.xml and a.musicxml get separate copies, and these go
        // to m_dir, away from the fixtures.
        const QString path = m_dir.filePath(name + ".back.xml");
        // The writer is given a plain pointer to the score and is still in scope after the Reset
        // below, so all writing has to be done before that.
        CMusicXmlWriter writer(m_pScore.get(), CString(path.toUtf8().constData()));
        ASSERT_TRUE(writer.WritePartFile(nullptr, m_pScore->GetPartCount() - 1));
        Reset();
        ASSERT_TRUE(ImportFile(path)) << m_strError.GetString();
        // This shows only that both readings agree. An error the import makes the same way twice
        // passes here, which is why the tests above spell out their onsets and keys.
        EXPECT_EQ(DumpNoteList(*m_pPart, false), notes);
    }
}

} // namespace
} // namespace tv
