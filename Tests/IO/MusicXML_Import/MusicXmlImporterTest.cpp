/*
 * Runs the importer over inline MusicXML and fixture files and checks what it leaves in the score,
 * mostly by comparing text dumps. Import writes its text to a file in the temporary directory and
 * hands it to ImportFile, which builds a new importer and copies its error, warning, units and
 * part into the fixture before the importer goes away. DumpImportedPart then renders the part's
 * set-up with raw kind numbers, while DumpSetUp and DumpNotes from the fixture header serve tests
 * on keys, notes and export round trips. Tests that import in a loop call Reset first, since an
 * import adds to the score in m_pScore. Two plain tests check the importer's static number and
 * clef position arithmetic without a score.
 */
#include "MusicXmlImportTestSupport.h"

#include "../../MIDI/MidiEngineRecorder.h"
#include "IO/MusicXML_Export/MusicXmlWriter.h"
#include "IO/ZuzReader.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <sstream>
#include <string>

namespace tv {
namespace {

// What the import set up: staves with names and grouping flags, then per
// system its meter (where one begins), barline kinds, repeat count and
// break mode, and per measure the key (where one begins), clefs, staff
// lines and shown flag.
std::string DumpImportedPart(const CPart& part)
{
    // The tests compare this text whole or by its leading part, so a change of spacing, order or
    // fields here has to be carried into the expected strings.
    std::ostringstream out;
    const CSystemManager& manager = *part.GetSystemManager();
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        const CStaff* pStaff = manager.GetStaff(s);
        // Mask 0x700 leaves just the grouping bits. In the expected dumps 0x300 marks the first
        // staff of a part with several staves, 0x100 one in the middle, 0x500 the last one, and
        // 0x0 a part of one staff. Switching back to decimal matters because std::hex would stay
        // in force for the numbers that follow.
        out << "staff " << s << " '" << pStaff->GetName().GetString() << "' 0x" << std::hex
            << (pStaff->GetFlags() & 0x700) << std::dec;
        // Voice 0 stands for the staff here; the other voices are not dumped. A part without
        // instrument data comes out as ch0 pr255 vol100 pan64 tr100. The int casts make the fields
        // print as numbers even where they are of a character type.
        const tagVoiceInstrumentSettings& voice = pStaff->GetVoiceSettings(0);
        out << " ch" << int(voice.channel) << " pr" << int(voice.program) << " vol" << int(voice.volume) << " pan"
            << int(voice.pan) << " tr" << voice.transpose << "\n";
    }
    for (int m = 0; m < manager.GetSystemCount(); ++m) {
        const CSystem* pSystem = manager.GetSystem(m);
        out << "system " << m;
        if (const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature(); pTime != nullptr && pTime->StartsAt(pSystem))
            out << " time " << pTime->GetNumerator() << "/" << pTime->GetDenominator();
        // Neighbouring systems share the barline between them, so the right kind of one system
        // returns as the left kind of the next: "1|6" is followed by "6|2".
        const CBarlineChunk* pRight = pSystem->GetRightBarline();
        out << " bars " << pSystem->GetLeftBarline()->GetKind() << "|" << pRight->GetKind();
        // The count is printed just for the two kinds that close a repeat.
        if (pRight->GetKind() == CBarlineChunk::kindEndRepeat || pRight->GetKind() == CBarlineChunk::kindEndAndStartRepeat)
            out << " x" << pRight->GetRepeatCount();
        // The break mode is kept on the system's left barline, so it tells how this system begins,
        // not how it ends.
        out << " break " << pSystem->GetLeftBarline()->GetPageLayout() << "\n";
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            const CMeasure* pMeasure = manager.GetStaff(s)->GetMeasure(m);
            out << "  " << s << ":";
            // Unlike DumpSetUp, this also prints a key of no accidentals in the first measure.
            // Such a key reads "0b" in the expected texts, because IsFlats answers true for it
            // there.
            if (const CKeySignatureChunk* pKey = pMeasure->GetKeySignature(); pKey != nullptr && pKey->StartsAt(pMeasure))
                out << " key " << pKey->GetCount() << (pKey->IsFlats() ? "b" : "#");
            for (const auto& pChunk : pMeasure->GetChunks()) {
                // The raw kind is printed, without the folding of octave clefs that BaseClefKind
                // does for the round trip.
                if (const CClefChunk* pClef = TagCast<CClefChunk>(pChunk.get()))
                    out << " clef " << pClef->GetKind();
            }
            // The line count and the hidden mark belong to the measure, so one staff can change
            // both from system to system.
            out << " lines " << pMeasure->GetStaffLineCount() << (pMeasure->IsShown() ? "" : " hidden") << "\n";
        }
    }
    return out.str();
}

// How far the import got decides what remains: well-formed XML that is refused leaves one part
// with one staff and one system, while malformed XML, the empty file included, leaves no part at
// all.
TEST_F(MusicXmlImporterTest, RefusedFilesSayWhyAndLeaveAtMostAnEmptyPart)
{
    struct Case {
        const char* lpszText;
        const char* lpszError;
        int nParts;
    };
    const Case cases[] = {
        {"<score-timewise><part-list/></score-timewise>",
         "it is a timewise MusicXML file; only partwise files can be read", 1},
        {"<html><body/></html>", "it is not a MusicXML file (its root element is \"html\")", 1},
        {"<score-partwise/>", "the score holds no parts", 1},
        {"<score-partwise><part-list>", "malformed XML at line 1: no element found", 0},
        {"", "malformed XML at line 1: no element found", 0},
    };
    for (const Case& c : cases) {
        // A refused import can still leave a part behind, so without a new score the parts of
        // earlier cases would add to the count checked below.
        Reset();
        EXPECT_FALSE(Import(c.lpszText)) << c.lpszText;
        EXPECT_STREQ(m_strError.GetString(), c.lpszError);
        // A fatal check, because the lines below reach into part 0 when one is expected.
        ASSERT_EQ(m_pScore->GetPartCount(), c.nParts) << c.lpszText;
        if (c.nParts == 1) {
            EXPECT_EQ(m_pScore->GetPart(0)->GetSystemManager()->GetStaffCount(), 1);
            EXPECT_EQ(m_pScore->GetPart(0)->GetSystemManager()->GetSystemCount(), 1);
        }
    }
}

TEST_F(MusicXmlImporterTest, PartsBecomeRunsOfStavesWithBracketsNamesAndMeasuresAsSystems)
{
    // P1 one staff of three measures, P2 two staves of two, P3 listed only,
    // P9 not listed: it is read after the others under a name of its own.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Oboe") + ScorePart("P2", "Organ", "<part-abbreviation>Org.</part-abbreviation>")
            + ScorePart("P3", "Bells"),
        "<part id=\"P1\"><measure/><measure/><measure/></part>"
        "<part id=\"P2\"><measure><attributes><staves>2</staves></attributes></measure><measure/></part>"
        "<part id=\"P9\"><measure/><measure/><measure/><measure/></part>")));
    // P9's four measures set the number of systems, and the shorter parts are filled up to it with
    // empty measures. P9 is the fourth part read, hence "Part 4", though its staff has index 4 as
    // well only because Organ takes two staves. The abbreviation "Org." does not reach the staff
    // name.
    EXPECT_EQ(DumpImportedPart(*m_pPart), "staff 0 'Oboe' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 1 'Organ' 0x300 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 2 'Organ' 0x500 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 3 'Bells' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 4 'Part 4' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "system 0 bars 1|1 break 0\n"
                      "  0: lines 5\n  1: lines 5\n  2: lines 5\n  3: lines 5\n  4: lines 5\n"
                      "system 1 bars 1|1 break 0\n"
                      "  0: lines 5\n  1: lines 5\n  2: lines 5\n  3: lines 5\n  4: lines 5\n"
                      "system 2 bars 1|1 break 0\n"
                      "  0: lines 5\n  1: lines 5\n  2: lines 5\n  3: lines 5\n  4: lines 5\n"
                      "system 3 bars 1|1 break 0\n"
                      "  0: lines 5\n  1: lines 5\n  2: lines 5\n  3: lines 5\n  4: lines 5\n");
    // The warnings are joined by a line feed, with none after the last one.
    EXPECT_STREQ(m_strWarning.GetString(), "The file holds no music for \"Bells\"; its staff stays empty.\n"
                                           "The file gives no name for the part read as \"Part 4\".");
}

// The units are 0x8000 / (divisions * beats * 4 / beat type), in whole numbers. For 2 divisions in
// 3/4 the bar has 2 * 3 * 4 / 4 = 6 divisions, and 32768 / 6 gives 5461. Without a meter the
// starting value 8 stays.
TEST_F(MusicXmlImporterTest, UnitsPerDivisionFollowDivisionsAndMeter)
{
    struct Case {
        const char* lpszAttributes;
        int nUnits;
    };
    // The expected 8 has several causes. One division in 1/8 gives 1 * 1 * 4 / 8 = 0 divisions a
    // bar, which must not become a divisor. 10080 divisions in 4/4 give 40320, more than 0x8000,
    // so the quotient would be 0. With divisions of 0 or -3 the meter after them is not read.
    const Case cases[] = {
        {"", 8},
        {"<divisions>2</divisions><time><beats>3</beats><beat-type>4</beat-type></time>", 5461},
        {"<divisions>2</divisions>", 8},
        // A quotient of 0 keeps the previous units.
        {"<divisions>1</divisions><time><beats>1</beats><beat-type>8</beat-type></time>", 8},
        {"<divisions>1</divisions><time><beats>0</beats><beat-type>4</beat-type></time>", 8},
        {"<time><beats>4</beats><beat-type>0</beat-type></time>", 8},
        // Past 0x8000 divisions a bar, time counts on a grid of 0x8000 / 8.
        {"<divisions>99999999999999</divisions><time><beats>99999999</beats><beat-type>1</beat-type></time>", 8},
        {"<divisions>10080</divisions><time><beats>4</beats><beat-type>4</beat-type></time>", 8},
        // Divisions below 1 abandon the rest of the element.
        {"<divisions>0</divisions><time><beats>3</beats><beat-type>4</beat-type></time>", 8},
        {"<divisions>4</divisions><divisions>-3</divisions><time><beats>2</beats><beat-type>4</beat-type></time>", 8},
    };
    for (const Case& c : cases) {
        Reset();
        ASSERT_TRUE(Import(Partwise(ScorePart("P1", "A"), std::string("<part id=\"P1\"><measure><attributes>")
                                                               + c.lpszAttributes + "</attributes></measure></part>")))
            << c.lpszAttributes;
        // m_nUnits is the copy ImportFile took; the importer itself was local to that call.
        EXPECT_EQ(m_nUnits, c.nUnits) << c.lpszAttributes;
    }
}

// Events stand at (t + 1) u - 1: a clef of time t stands between the
// events of t - 1 and t.
TEST(MusicXmlImporter, ClefsStandBetweenTheEventsBeforeAndAtTheirTime)
{
    struct Case {
        long long nTime;
        int nUnits;
        int nPosition;
    };
    // For t = 2 and u = 100 the events of times 1 and 2 stand at 199 and 299, and the clef at 2 *
    // 100 + 50 - 1 = 249. Time 0 gives 0 rather than 49, so an opening clef comes before
    // everything in the measure. Negative times and units of 0 also give 0, and a time far past
    // the bar stops at 0x8000.
    const Case cases[] = {
        {2, 100, 249}, {1, 2, 2}, {0, 100, 0}, {1, 5461, 8190}, {-4, 100, 0}, {1LL << 40, 0x8000, 0x8000}, {3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMusicXmlImporter::ClefPosition(c.nTime, c.nUnits), c.nPosition) << c.nTime << " " << c.nUnits;
}

// Leading blanks and one sign are accepted and reading stops at the first other character, so "
// 7x" is 7 and "1.5" is 1; text without leading digits gives 0. The limits are symmetric, with
// -2147483647 as the lowest value, so a result can be negated and still fit a 32-bit int.
TEST(MusicXmlImporter, NumbersAreReadFromTheLeadingDigitsAndSaturate)
{
    struct Case {
        const char* lpszText;
        long long nValue;
    };
    const Case cases[] = {
        {"12", 12}, {" 7x", 7}, {"-3", -3}, {"+4", 4}, {"x1", 0}, {"", 0}, {"1.5", 1},
        {"99999999999999999999999", 2147483647}, {"-99999999999999999999999", -2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMusicXmlImporter::ReadNumber(c.lpszText), c.nValue) << c.lpszText;
}

TEST_F(MusicXmlImporterTest, ClefKeyAndTimeOfAMeasure)
{
    // u = 0x8000 / 327 = 100; the alto clef after a note of 2 divisions
    // stands at 2 * 100 + 50 - 1.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "A") + ScorePart("P2", "B"),
        "<part id=\"P1\"><measure><attributes><divisions>327</divisions><key><fifths>-3</fifths></key>"
        "<time><beats>1</beats><beat-type>4</beat-type></time><clef><sign>G</sign></clef></attributes>"
        "<note><duration>2</duration></note><note><chord/><duration>9</duration></note>"
        "<note><grace/><duration>9</duration></note>"
        "<attributes><clef><sign>C</sign><line>3</line></clef><clef><sign>G</sign><line>1</line></clef></attributes>"
        "</measure><measure><attributes><key><fifths>0</fifths></key><key/>"
        "<clef><sign>percussion</sign></clef><clef><sign>TAB</sign><line>9</line></clef>"
        "<clef><sign>F</sign><line>3</line></clef></attributes></measure></part>"
        "<part id=\"P2\"><measure><attributes><divisions>1</divisions><time><beats>6</beats><beat-type>8</beat-type>"
        "</time><key><fifths>9</fifths></key><clef number=\"0\"><sign>C</sign><line>1</line></clef></attributes>"
        "</measure></part>")));
    EXPECT_EQ(DumpImportedPart(*m_pPart), "staff 0 'A' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 1 'B' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "system 0 time 1/4 bars 1|1 break 0\n"
                      "  0: key 3b clef 1 clef 4 lines 5\n"
                      "  1: key 7# clef 12 lines 5\n"
                      "system 1 bars 1|1 break 0\n"
                      "  0: key 0b clef 10 clef 11 lines 5\n"
                      "  1: lines 5\n");
    // The second part's 6/8 leaves the system's meter and only changes
    // the units: 0x8000 / (1 * 6 * 4 / 8).
    EXPECT_EQ(m_nUnits, 10922);
}

// A numbered key goes to its staff alone, also before the staves are
// declared, and the staves' copy of the first staff's key leaves it.
TEST_F(MusicXmlImporterTest, NumberedKeysBelongToTheirStaff)
{
    // The keys for staves 1 and 2 come before the staves element on purpose: when that element
    // makes the second staff, the staff must keep its own 1# instead of receiving the 2b of the
    // first.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "A"),
        "<part id=\"P1\"><measure><attributes><divisions>1</divisions>"
        "<key number=\"1\"><fifths>-2</fifths></key><key number=\"2\"><fifths>1</fifths></key>"
        "<staves>2</staves></attributes></measure>"
        "<measure><attributes><key><fifths>3</fifths></key><key number=\"2\"><fifths>-1</fifths></key>"
        "</attributes></measure>"
        "<measure><attributes><key number=\"0\"><fifths>2</fifths></key></attributes></measure></part>")));
    // In measure 1 the unnumbered 3# is meant for both staves and the numbered key then gives
    // staff 1 its 1b. In measure 2 number 0 acts like no number, so both staves get 2#.
    EXPECT_EQ(DumpSetUp(*m_pPart), "2 staves, 3 measures\n"
                                   "0: key0 2b key1 1#\n"
                                   "1: key0 3# key1 1b\n"
                                   "2: key0 2# key1 2#\n");
}

// With one division per note u is 0x8000 / 3 = 10922. B4 at time 1 stands at 21843 and D3 at time
// 2 at 32765; the clef of time 2 falls between them at 2 * 10922 + 5461 - 1 = 27304.
TEST_F(MusicXmlImporterTest, AClefChangeGovernsTheNotesFromItsTimeOn)
{
    // With one division per note the clef stands one division after the
    // event before it: between B4 and D3, not before B4.
    for (const int nDivisions : {1, 2, 20}) {
        Reset();
        // The duration equals the divisions, so each note is a quarter whatever the grid, and all
        // three runs must give the same dump.
        const auto note = [nDivisions](const char* lpszStep, int nOctave) {
            return std::string("<note><pitch><step>") + lpszStep + "</step><octave>" + std::to_string(nOctave)
                   + "</octave></pitch><duration>" + std::to_string(nDivisions)
                   + "</duration><voice>1</voice><type>quarter</type></note>";
        };
        ASSERT_TRUE(Import(Partwise(ScorePart("P1", "A"),
                                    "<part id=\"P1\"><measure><attributes><divisions>" + std::to_string(nDivisions)
                                        + "</divisions><time><beats>3</beats><beat-type>4</beat-type></time>"
                                          "<clef><sign>G</sign><line>2</line></clef></attributes>"
                                        + note("G", 4) + note("B", 4)
                                        + "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>"
                                        + note("D", 3) + "</measure></part>")));
        // Onsets count 43008 to the quarter and lengths 480, so the three notes begin at 0, 43008
        // and 86016.
        EXPECT_EQ(DumpNotes(*m_pPart), "0/0 t0 key67 len480\n0/0 t43008 key71 len480\n0/0 t86016 key50 len480\n")
            << nDivisions << " divisions";
    }
}

TEST_F(MusicXmlImporterTest, BarlinesRepeatsAndBreaks)
{
    // A barline without a location is a right one, and a middle one is ignored: the light-light in
    // the third measure leaves no trace.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "A"),
        "<part id=\"P1\">"
        "<measure><print new-page=\"yes\"/><barline><bar-style>light-heavy</bar-style>"
        "<repeat direction=\"backward\"/></barline></measure>"
        "<measure><print new-system=\"no\"/><barline location=\"left\"><bar-style>heavy-light</bar-style>"
        "<repeat direction=\"forward\" times=\"3\"/></barline>"
        "<barline location=\"right\"><bar-style>light-light</bar-style></barline></measure>"
        "<measure><print new-system=\"yes\"/><barline location=\"middle\"><bar-style>light-light</bar-style>"
        "</barline><barline><bar-style>light-heavy</bar-style></barline></measure>"
        "<measure><print new-page=\"no\" new-system=\"no\"/><barline location=\"left\"/>"
        "<barline><bar-style>heavy-heavy</bar-style><repeat direction=\"forward\" times=\"0\"/></barline></measure>"
        "<measure><print/><barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"
        "</barline>"
        "</measure></part>")));
    // The backward repeat ending measure 0 and the forward one opening measure 1 meet on one
    // shared barline, which becomes kind 6 with the count 3 from the forward side. An empty left
    // barline, as in measure 3, keeps the kind 3 already there. For breaks, new-page "yes" gives 1
    // and new-system "no" gives 2, while new-system "yes" or a print element without attributes
    // gives 0.
    EXPECT_EQ(DumpImportedPart(*m_pPart), "staff 0 'A' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "system 0 bars 1|6 x3 break 1\n  0: lines 5\n"
                      "system 1 bars 6|2 break 2\n  0: lines 5\n"
                      "system 2 bars 2|3 break 0\n  0: lines 5\n"
                      "system 3 bars 3|7 break 2\n  0: lines 5\n"
                      "system 4 bars 7|1 break 0\n  0: lines 5\n");
}

TEST_F(MusicXmlImporterTest, StavesStaffDetailsAndHostileStaffNumbers)
{
    // Staff details without a number go to all staves of the part, and 99 lines are held at 6.
    // Staves 2 and 3 are made only in the third measure: they have its 6 lines, although the clef
    // that makes them comes after the staff details, but in the earlier measures they keep 5 shown
    // lines and no key. A staves count of 0 still leaves one staff, and clef number -5 goes to the
    // part's first.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Piano") + ScorePart("P2", "Voice"),
        "<part id=\"P1\"><measure><attributes><key><fifths>2</fifths></key><staves>2</staves></attributes></measure>"
        "<measure><attributes><staff-details print-object=\"no\"><staff-lines>2</staff-lines></staff-details>"
        "</attributes></measure>"
        "<measure><attributes><staff-details print-object=\"yes\"><staff-lines>99</staff-lines></staff-details>"
        "<clef number=\"4\"><sign>F</sign><line>4</line></clef></attributes></measure></part>"
        "<part id=\"P2\"><measure><attributes><staves>0</staves><clef number=\"-5\"><sign>G</sign></clef>"
        "</attributes></measure></part>")));
    // Two lines are kept as three with the middle one hidden; a clef for
    // staff 4 makes staves 3 and 4 after the part's second staff.
    EXPECT_EQ(DumpImportedPart(*m_pPart), "staff 0 'Piano' 0x300 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 1 'Piano' 0x100 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 2 'Piano' 0x100 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 3 'Piano' 0x500 ch0 pr255 vol100 pan64 tr100\n"
                      "staff 4 'Voice' 0x0 ch0 pr255 vol100 pan64 tr100\n"
                      "system 0 bars 1|1 break 0\n"
                      "  0: key 2# lines 5\n  1: key 2# lines 5\n  2: lines 5\n  3: lines 5\n"
                      "  4: clef 1 lines 5\n"
                      "system 1 bars 1|1 break 0\n"
                      "  0: lines 3 hidden\n  1: lines 3 hidden\n  2: lines 5\n  3: lines 5\n"
                      "  4: lines 5\n"
                      "system 2 bars 1|1 break 0\n"
                      "  0: lines 6\n  1: lines 6\n  2: lines 6\n  3: clef 2 lines 6\n  4: lines 5\n");
}

TEST_F(MusicXmlImporterTest, NoPartHasMoreStavesThanTheScoreHolds)
{
    ASSERT_TRUE(Import(Partwise(ScorePart("P1", "A") + ScorePart("P2", "B"),
                                "<part id=\"P1\"><measure><attributes><staves>5000</staves></attributes></measure>"
                                "</part><part id=\"P2\"><measure><attributes><staves>3</staves></attributes>"
                                "</measure></part>")));
    // The limit holds for both parts together, not for each one: the staves that P1 and P2 ask for
    // end at MAX_STAVES in total, and the import still succeeds.
    EXPECT_EQ(m_pPart->GetSystemManager()->GetStaffCount(), CSystemManager::MAX_STAVES);
}

// The file counts channels and programs from 1 and the score from 0, so 10 becomes ch9 and program
// 1 becomes pr0. Volume is a percentage scaled to 127 and cut to a whole number: 80 * 127 / 100
// gives 101. Pan runs from -90 to 90 in the file, where -90 becomes 0 and 0 becomes 63.
TEST_F(MusicXmlImporterTest, InstrumentsGiveTheVoicesTheirMidiSettings)
{
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "A",
                  "<score-instrument id=\"b\"><instrument-name>Second</instrument-name></score-instrument>"
                  "<score-instrument id=\"a\"><instrument-name>First</instrument-name></score-instrument>"
                  "<score-instrument id=\"a\"><instrument-name>Again</instrument-name></score-instrument>"
                  "<midi-instrument id=\"a\"><midi-channel>10</midi-channel><midi-program>1</midi-program>"
                  "<volume>80</volume><pan>-90</pan></midi-instrument>"
                  "<midi-instrument id=\"b\"><midi-channel>3</midi-channel><pan>90</pan></midi-instrument>")
            + ScorePart("P2", "B",
                        "<score-instrument id=\"x\"><instrument-name>X</instrument-name></score-instrument>"
                        "<midi-instrument id=\"x\"><midi-channel>0</midi-channel><midi-program>300</midi-program>"
                        "<volume>99999999999</volume><pan>0</pan></midi-instrument>")
            + ScorePart("P3", "C",
                        "<score-instrument id=\"d\"><instrument-name>Drum</instrument-name></score-instrument>"
                        "<midi-instrument id=\"d\"><midi-program>5</midi-program><midi-unpitched>36</midi-unpitched>"
                        "<midi-channel>4</midi-channel></midi-instrument>")
            + ScorePart("P4", "D",
                        "<score-instrument id=\"e\"><instrument-name/></score-instrument>"
                        "<midi-instrument id=\"e\"><midi-channel>99</midi-channel></midi-instrument>"),
        "<part id=\"P1\"><measure><attributes><transpose><chromatic>-2</chromatic></transpose></attributes>"
        "</measure></part><part id=\"P2\"><measure/></part><part id=\"P3\"><measure/></part>")));
    const std::string dump = DumpImportedPart(*m_pPart);
    // The text before the first "system" is the list of staves, all that matters here. Staff 0 has
    // the settings of "a", whose midi-instrument comes first although "b" leads the
    // score-instruments. In P2 program 300 and the huge volume are held at 127. The unpitched
    // instrument of P3 passes on neither program nor channel, and channel 99 in P4 ends as ch0.
    EXPECT_EQ(dump.substr(0, dump.find("system")),
              "staff 0 'A' 0x0 ch9 pr0 vol101 pan0 tr-2\n"
              "staff 1 'B' 0x0 ch0 pr127 vol127 pan63 tr100\n"
              "staff 2 'C' 0x0 ch0 pr255 vol100 pan64 tr100\n"
              "staff 3 'D' 0x0 ch0 pr255 vol100 pan64 tr100\n");
}

// With a MIDI document the voices play on new instruments of its set: the
// file's name stays on the instrument, the staff keeps the part's name, and
// the instruments they replace leave the set.
TEST_F(MusicXmlImporterTest, InstrumentsOfTheMidiDocumentKeepTheFileName)
{
    // The recorder and the port table are declared before the MIDI document, so they are in place
    // when it is built and are destroyed after it.
    midi_test::MidiEngineRecorder engine;
    CMidiPortTable table{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))}, 1};
    CMidi midi;
    // The score must be tied to the MIDI document before the import, or the voices would have no
    // instrument set to draw from. A Reset after this line would replace the score that was tied.
    midi.SyncWithScore(m_pScore.get());
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Clarinet in Bb",
                  "<score-instrument id=\"a\"><instrument-name>Clarinet</instrument-name></score-instrument>"
                  "<score-instrument id=\"b\"><instrument-name>Bass Clarinet</instrument-name></score-instrument>"
                  "<midi-instrument id=\"a\"><midi-channel>3</midi-channel><midi-program>72</midi-program>"
                  "<volume>80</volume><pan>-90</pan></midi-instrument>"
                  "<midi-instrument id=\"b\"><midi-channel>4</midi-channel><midi-program>72</midi-program>"
                  "</midi-instrument>"),
        "<part id=\"P1\"><measure><attributes><divisions>1</divisions><transpose><chromatic>-2</chromatic>"
        "</transpose><clef><sign>G</sign><line>2</line></clef></attributes>"
        "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><instrument id=\"b\"/>"
        "<voice>2</voice><type>quarter</type></note></measure></part>")));
    CStaff* pStaff = m_pPart->GetSystemManager()->GetStaff(0);
    EXPECT_STREQ(pStaff->GetName().GetString(), "Clarinet in Bb");
    // The note in voice 2 names instrument "b", which therefore plays voice slot 1, while slot 0
    // has "a".
    EXPECT_EQ(midi.GetInstrumentSet().GetCount(), 4);
    CMidiInstrument* pFirst = pStaff->FindVoiceInstrument(0);
    CMidiInstrument* pSecond = pStaff->FindVoiceInstrument(1);
    // Fatal checks, because both pointers are dereferenced below.
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Both instruments have program 72 in the file, so the channel is what tells them apart: 3
    // becomes 2 for the first and 4 becomes 3 for the second.
    EXPECT_EQ(pFirst->GetChannel(), 2);
    EXPECT_EQ(pFirst->GetProgram(), 71);
    EXPECT_EQ(pFirst->GetVolume(), 101);
    EXPECT_EQ(pFirst->GetPan(), 0);
    EXPECT_EQ(pFirst->GetTranspose(), -2);
    EXPECT_EQ(pSecond->GetChannel(), 3);
    // No note uses slot 3, and it answers with the channel of the first instrument.
    EXPECT_EQ(pStaff->FindVoiceInstrument(3)->GetChannel(), 2);
    // Bound to the staff an instrument answers the staff's name; its own
    // is the file's.
    pFirst->SetStaff(nullptr, -1);
    pSecond->SetStaff(nullptr, -1);
    // These checks come last because reading the instruments' own names meant unbinding them from
    // the staff.
    EXPECT_STREQ(pFirst->GetName().GetString(), "Clarinet");
    EXPECT_STREQ(pSecond->GetName().GetString(), "Bass Clarinet");
}

// The hand-written files imitate other programs' output.
TEST_F(MusicXmlImporterTest, FixturesImportToTheirDumps)
{
    struct Case {
        const char* lpszFile;
        const char* lpszDump;
    };
    // The bytes E2 99 AD are the flat sign in UTF-8. The apostrophe right after them ends the last
    // escape; a hexadecimal digit in its place would be read as part of it.
    const Case cases[] = {
        {"quartet.musicxml",
         "staff 0 'Clarinet in B\xE2\x99\xAD' 0x0 ch0 pr71 vol101 pan0 tr-2\n"
         "staff 1 'Piano' 0x300 ch2 pr6 vol100 pan127 tr100\n"
         "staff 2 'Piano' 0x500 ch2 pr6 vol100 pan127 tr100\n"
         "staff 3 'Drums' 0x0 ch0 pr255 vol100 pan64 tr100\n"
         "system 0 time 3/4 bars 1|6 x2 break 1\n"
         "  0: key 3b clef 1 lines 5\n  1: key 2# clef 1 lines 5\n  2: key 2# clef 2 lines 5\n"
         "  3: clef 10 lines 1\n"
         "system 1 bars 6|2 break 0\n"
         "  0: clef 4 lines 5\n  1: lines 4 hidden\n  2: lines 4 hidden\n  3: lines 5\n"
         "system 2 time 6/8 bars 2|3 break 2\n"
         "  0: key 0b lines 5\n  1: lines 5\n  2: lines 5\n  3: lines 5\n"},
        {"solo-repeats.xml",
         "staff 0 'Violin' 0x0 ch15 pr40 vol127 pan63 tr100\n"
         "system 0 time 4/4 bars 4|1 break 0\n  0: key 1# clef 1 lines 5\n"
         "system 1 time 2/2 bars 1|2 break 0\n  0: clef 5 lines 5\n"
         "system 2 bars 2|5 x2 break 0\n  0: lines 5\n"},
    };
    for (const Case& c : cases) {
        Reset();
        // TV_TEST_DATA has to be a string literal, since it is joined with the folder name at
        // compile time.
        ASSERT_TRUE(ImportFile(QStringLiteral(TV_TEST_DATA "/musicxml/") + c.lpszFile)) << c.lpszFile;
        EXPECT_EQ(DumpImportedPart(*m_pPart), c.lpszDump) << c.lpszFile;
    }
}

// Each part of a native score is written to MusicXML, read into a new score and compared with its
// source. Both sides go through the same dump functions, so no expected text is stored, and those
// functions leave out what the format does not bring back, such as octave clefs.
TEST_F(MusicXmlImporterTest, ExportedFixturesImportBackWithTheirSetUp)
{
    // The flag is static, so it applies to the whole process and not to one reader or writer.
    CProgressInterface::s_bNoProgressDialog = true;
    const QDir fixtures(QStringLiteral(TV_TEST_DATA "/zuz"));
    const QStringList names = fixtures.entryList({"*.zuz"}, QDir::Files, QDir::Name);
    // Without this check a missing or empty fixture folder would skip the loop and the test would
    // pass without comparing anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The old-layout fixtures hold a multi-measure rest, which MusicXML
        // spells out as that many measures.
        if (name.startsWith("legacy_"))
            continue;
        // The steps depend on each other: the file is loaded, then its header read, and only then
        // can the score take its content from the same reader.
        CZuzReader reader(CString(fixtures.filePath(name)), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(reader.ReadHeader());
        CScore score;
        score.SetDocument(&m_document);
        ASSERT_TRUE(score.ReadZuz(nullptr, reader));
        // The path is a base name per fixture. The writer is given this base, and
        // MakeMusicXmlPartPath derives from it, the part index and the part count the file to
        // import.
        const QString path = m_dir.filePath(QFileInfo(name).completeBaseName() + ".xml");
        for (int i = 0; i < score.GetPartCount(); ++i) {
            CMusicXmlWriter writer(&score, CString(path));
            ASSERT_TRUE(writer.WritePartFile(nullptr, i));
            // Reset replaces the fixture's score alone; the local source score stays as it is for
            // the comparison and for its next part.
            Reset();
            ASSERT_TRUE(ImportFile(MakeMusicXmlPartPath(CString(path), i, score.GetPartCount()).ToQString()))
                << m_strError.GetString();
            EXPECT_EQ(DumpSetUp(*m_pPart), DumpSetUp(*score.GetPart(i))) << "part " << i;
            EXPECT_EQ(DumpNotes(*m_pPart), DumpNotes(*score.GetPart(i))) << "part " << i;
        }
    }
    CProgressInterface::s_bNoProgressDialog = false;
}

} // namespace
} // namespace tv
