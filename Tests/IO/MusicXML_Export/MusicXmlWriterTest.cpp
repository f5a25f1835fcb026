/*
 * Checks the MusicXML text that a score exports, one small musical case at a time. A typical test
 * builds a part through the fixture's helpers, exports it to a string and looks there for the
 * fragments that matter, while a few call the writer or the path function directly. Fragments
 * compared after Plain have a vertical bar for a tab and a bare newline for the raw CR LF. The
 * score keeps its parts for the whole test, so tests that loop over cases take the part count
 * first and export by that index. Durations count divisions of a quarter: at 10, a 4/4 bar is 40,
 * and a bar its notes leave unfilled ends in a forward.
 */
#include "MusicXmlTestSupport.h"

#include "../../Score/SettingsDocument.h"
#include "IO/ZuzReader.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/BarlineChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/All8Chunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/ScorePageList.h"
#include "Score/System.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TupletChunk.h"
#include "Undo/PartStaffOperations.h"

#include <cstring>
#include <string>

namespace tv::musicxmltest {
namespace {

TEST_F(MusicXmlExport, WritesHeaderAndPartListOfOneStaff)
{
    BuildTitledStaff(*this);
    const std::string text = Export();
    // The whole head up to the defaults is compared as one string, so the order of the elements,
    // the escaped ampersand and the two UTF-8 bytes of the accented letter are checked along with
    // the values.
    EXPECT_EQ(Plain(text.substr(0, text.find("<defaults>"))),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
              "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 1.1 Partwise//EN\" "
              "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
              "\n<score-partwise version=\"2.0\">\n"
              "|<movement-title>Song &amp; Dance</movement-title>\n"
              "|<identification>\n"
              "||<creator type=\"composer\">C\xC3\xA9sar</creator>\n"
              "||<encoding>\n"
              "|||<software>Tonvia 64</software>\n"
              "|||<encoding-date>2026-12-15</encoding-date>\n"
              "|||<supports attribute=\"new-system\" element=\"print\" type=\"yes\" value=\"yes\"/>\n"
              "|||<supports attribute=\"new-page\" element=\"print\" type=\"yes\" value=\"yes\"/>\n"
              "||</encoding>\n"
              "|</identification>\n|");
    // The excerpt starts with the indentation before the start tag, hence the two bars at the
    // front. The scale ties 40 tenths to 6 mm, so one tenth is 0.15 mm.
    EXPECT_EQ(Plain(Excerpt(text, "<scaling>", "</scaling>")),
              "||<scaling>\n|||<millimeters>6.00</millimeters>\n|||<tenths>40</tenths>\n||</scaling>");
    EXPECT_NE(text.find("<part-name>Piano</part-name>"), std::string::npos);
    EXPECT_NE(text.find("<part-abbreviation>Pno</part-abbreviation>"), std::string::npos);
    // The closing tag has 17 characters and the CR LF before it two, which makes 19. Comparing the
    // very end also shows that no line break follows the root element.
    EXPECT_EQ(text.substr(text.size() - 19), "\r\n</score-partwise>");
}

TEST_F(MusicXmlExport, OneStaffInGMajorThreeFour)
{
    CSystemManager& manager = BuildGMajorThreeFour(*this);
    const CMeasure* pMeasure = manager.GetStaff(0)->GetMeasure(0);
    const std::string text = Export();
    const std::string attributes = Plain(Excerpt(text, "<attributes>", "</attributes>"));
    // The complete block is compared because the order of its children counts as much as their
    // values. The staff size is the measure's spacing unit times 10 / 54 in integer arithmetic;
    // multiplying before dividing keeps the precision, and the remainder is dropped.
    EXPECT_EQ(attributes, "|||<attributes>\n||||<divisions>10</divisions>\n"
                          "||||<key>\n|||||<fifths>1</fifths>\n||||</key>\n"
                          "||||<time>\n|||||<beats>3</beats>\n|||||<beat-type>4</beat-type>\n||||</time>\n"
                          "||||<clef>\n|||||<sign>G</sign>\n|||||<line>2</line>\n||||</clef>\n"
                          "||||<staff-details number=\"1\" print-object=\"yes\">\n|||||<staff-size>"
                          + std::to_string(pMeasure->GetSpacingUnit() * 10 / 54)
                          + "</staff-size>\n||||</staff-details>\n|||</attributes>")
        << attributes;
    // A part of one staff leaves the staff count out; the piano test below expects it to be
    // written for two.
    EXPECT_EQ(text.find("<staves>"), std::string::npos);
    // Three quarters fill 3/4: no forward at the end.
    EXPECT_EQ(text.find("<forward>"), std::string::npos);
    // The number comes from the bar number of the system's left barline, not from a count of the
    // measures written. The open width attribute at the end of the pattern shows that a width
    // follows it.
    EXPECT_NE(text.find("<measure number=\"" + std::to_string(manager.GetSystem(0)->GetLeftBarline()->GetBarNumber()) + "\" width=\""),
              std::string::npos);
}

TEST_F(MusicXmlExport, TriadIsOneNoteAndTwoChordNotes)
{
    BuildTriad(*this);
    const std::string text = Export();
    const std::string first = Plain(Excerpt(text, "<note>", "</note>"));
    // The comparison stops before the stem, whose direction is of no interest here. As the pitch
    // directly follows the note tag, the first head is shown to carry no chord mark; that mark
    // belongs to the heads after it.
    EXPECT_EQ(first.substr(0, first.find("<stem>")),
              "|||<note>\n||||<pitch>\n|||||<step>C</step>\n|||||<octave>4</octave>\n||||</pitch>\n"
              "||||<duration>10</duration>\n||||<voice>1</voice>\n||||<type>quarter</type>\n||||")
        << first;
    size_t nChords = 0;
    // Three heads at one time give one plain note and two chord notes. Chord notes do not advance
    // the time, so the bar stands at 10 after the triad and not at 30.
    for (size_t n = text.find("<chord/>"); n != std::string::npos; n = text.find("<chord/>", n + 1))
        ++nChords;
    EXPECT_EQ(nChords, 2u);
    EXPECT_NE(text.find("<step>E</step>"), std::string::npos);
    EXPECT_NE(text.find("<step>G</step>"), std::string::npos);
    // One quarter of 4/4: the measure is filled by a forward of 30.
    EXPECT_NE(Plain(text).find("<forward>\n||||<duration>30</duration>"), std::string::npos);
}

TEST_F(MusicXmlExport, EqualKeysWriteOneKeyDifferentKeysOnePerStaff)
{
    // The two calls add two parts to the same score: part 0 with two flats on both staves, part 1
    // with two flats above and one sharp below. Flats come out as negative fifths and sharps as
    // positive ones.
    BuildPianoKeys(*this, 2, CKeySignatureChunk::KIND_FLATS);
    BuildPianoKeys(*this, 1, CKeySignatureChunk::KIND_SHARPS);
    std::string text = Plain(Export(0));
    // The score holds two parts by now, yet the export of one index lists just that part.
    EXPECT_EQ(CountOf(text, "<score-part id="), 1u);
    EXPECT_NE(text.find("<staves>2</staves>"), std::string::npos);
    EXPECT_NE(text.find("<key>\n|||||<fifths>-2</fifths>"), std::string::npos) << text;
    // The pattern has no closing bracket, so it would also count a key with a number attribute.
    // One hit therefore means a single key that holds for both staves.
    EXPECT_EQ(CountOf(text, "<key"), 1u);
    EXPECT_NE(text.find("<clef number=\"2\">"), std::string::npos);

    text = Plain(Export(1));
    // With keys that differ, each staff gets its own numbered element, and the number is the
    // staff's position counted from 1.
    EXPECT_NE(text.find("<key number=\"1\">\n|||||<fifths>-2</fifths>"), std::string::npos) << text;
    EXPECT_NE(text.find("<key number=\"2\">\n|||||<fifths>1</fifths>"), std::string::npos);
}

TEST_F(MusicXmlExport, RestOfSecondStaffIsVoiceFiveOnStaffTwoAfterBackup)
{
    BuildPianoHalfAndLowerRest(*this);
    const std::string text = Plain(Export());
    // The upper staff ends at 20 of 40: back to the start for the lower one.
    EXPECT_NE(text.find("<backup>\n||||<duration>20</duration>\n|||</backup>\n|||<note>\n||||<rest/>\n"
                        "||||<duration>10</duration>\n||||<voice>5</voice>\n||||<type>quarter</type>\n"
                        "||||<staff>2</staff>"),
              std::string::npos)
        << text;
    // Beyond the notes' timing, the ids that notes refer to must be declared in the part list, or
    // a reader could not resolve them.
    ExpectInstrumentIdsDeclared(text);
}

TEST_F(MusicXmlExport, SixAndFourLineStavesWriteTheirTunings)
{
    struct Case {
        int nLines;
        const char* tunings;
    };
    // Tunings are collected in file order, which runs from the lowest string to the highest: six
    // lines give E3 up to E5, four lines E2 up to G3.
    for (const Case& c : {Case{6, "E3 A3 D4 G4 B4 E5 "}, Case{4, "E2 A2 D3 G3 "}}) {
        // The count before building is the index of the part about to be added, so the second pass
        // exports the four-line staff and not the six-line one from the first pass.
        const int nPart = score.GetPartCount();
        BuildTablature(*this, c.nLines, 0, 0);
        const std::string text = Export(nPart);
        EXPECT_NE(text.find("<staff-lines>" + std::to_string(c.nLines) + "</staff-lines>"), std::string::npos);
        EXPECT_NE(text.find("<sign>TAB</sign>"), std::string::npos);
        std::string tunings;
        // The step is one letter right after the 13 characters of its tag. The octave starts after
        // the 15 characters of its own tag and runs to the next bracket, so it may have more than
        // one digit. The first string thus adds "E3 " to the list.
        for (size_t n = text.find("<tuning-step>"); n != std::string::npos; n = text.find("<tuning-step>", n + 1)) {
            tunings += text.substr(n + 13, 1);
            const size_t nOctave = text.find("<tuning-octave>", n) + 15;
            tunings += text.substr(nOctave, text.find('<', nOctave) - nOctave) + " ";
        }
        EXPECT_EQ(tunings, c.tunings);
        EXPECT_EQ(CountOf(text, "<staff-tuning line="), static_cast<size_t>(c.nLines));
    }
}

TEST_F(MusicXmlExport, FretNumbersArePitchesSpelledWithSharps)
{
    BuildTablatureSharp(*this);
    const std::string text = Plain(Export());
    // The inner search finds the first note and the outer one starts a character later, so the
    // text from here on begins with the second note.
    const std::string second = text.substr(text.find("<note>", text.find("<note>") + 1));
    // The fret between C and D is spelled as C with an alter of 1 and not as D flat. The alter has
    // to stand between step and octave, which comparing the whole pitch also checks.
    EXPECT_EQ(second.substr(0, second.find("</pitch>")),
              "<note>\n||||<pitch>\n|||||<step>C</step>\n|||||<alter>1</alter>\n|||||<octave>4</octave>\n||||")
        << second;
    EXPECT_NE(second.find("<stem>none</stem>"), std::string::npos);
}

// Eighths in a triplet need divisions 60 by the rule: 10 x 2 for the
// eighth x 3 for the triplet.
TEST_F(MusicXmlExport, EighthTripletsAreModifiedThreeInTwo)
{
    BuildEighthTriplet(*this);
    const std::string text = Plain(Export());
    // At 60 divisions a plain eighth lasts 30 and a triplet eighth 30 x 2 / 3 = 20, a whole
    // number. With 20 divisions it would be 6 2/3, which the integer durations cannot hold.
    EXPECT_NE(text.find("<divisions>60</divisions>"), std::string::npos);
    EXPECT_EQ(CountOf(text, "<duration>20</duration>"), 3u) << text;
    EXPECT_EQ(CountOf(text, "<time-modification>\n|||||<actual-notes>3</actual-notes>\n|||||<normal-notes>2</normal-notes>"),
              3u);
    // The triplet fills a quarter: three quarters of forward end the bar.
    EXPECT_NE(text.find("<forward>\n||||<duration>180</duration>"), std::string::npos);
}

TEST_F(MusicXmlExport, NoteUnderAnOttavaAltaSoundsAnOctaveHigher)
{
    // Two parts that differ in the ottava alone, so the octave 6 of the second against the 5 of
    // the first can come from nothing else.
    BuildNoteUnderOttava(*this, false);
    BuildNoteUnderOttava(*this, true);
    std::string text = Export(0);
    // This text has not gone through Plain, so the pattern spells out the CR LF and the five tabs.
    EXPECT_NE(text.find("<step>C</step>\r\n\t\t\t\t\t<octave>5</octave>"), std::string::npos) << text;
    text = Export(1);
    EXPECT_NE(text.find("<step>C</step>\r\n\t\t\t\t\t<octave>6</octave>"), std::string::npos) << text;
}

TEST_F(MusicXmlExport, TimeSignatureChangeAtALaterSystem)
{
    BuildThreeFourAtTheThirdSystem(*this);
    const std::string text = Plain(Export());
    // MeasureText counts measures from 0, so the third system is index 2. The 4/4 is written at
    // the start and not repeated in the second measure, where the time is unchanged.
    EXPECT_NE(MeasureText(text, 0).find("<beats>4</beats>"), std::string::npos);
    EXPECT_EQ(MeasureText(text, 1).find("<time>"), std::string::npos);
    const std::string third = MeasureText(text, 2);
    // The time follows the attributes tag directly, so neither divisions nor key comes before it:
    // a later measure writes what has changed.
    EXPECT_NE(third.find("<attributes>\n||||<time>\n|||||<beats>3</beats>\n|||||<beat-type>4</beat-type>"),
              std::string::npos)
        << third;
    // The empty bar of 3/4 is filled by a forward of three quarters.
    EXPECT_NE(third.find("<duration>30</duration>"), std::string::npos);
}

TEST_F(MusicXmlExport, PrintLayoutGivesSystemAndStaffDistances)
{
    CSystemManager& manager = BuildPagedPiano(*this);
    CPart* pPart = manager.GetSystem(0)->GetPart();
    // The expected distances are worked out from the layout's own lines, so the layout is
    // invalidated and its pages fetched before a line is looked up. Heights and page starts then
    // belong to the current state of the score.
    score.InvalidateLayout(pPart);
    const std::vector<CLayoutPage*>& pages = score.GetLayoutPages();
    ASSERT_FALSE(pages.empty());
    const CLayoutLine* pFirstLine = pages.front()->GetFirstLine();
    ASSERT_NE(pFirstLine, nullptr);
    const std::string text = Plain(Export());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        CLayoutLine* pLine = pPart->FindLineOfSystem(manager.GetSystem(k));
        ASSERT_NE(pLine, nullptr);
        const std::string measure = MeasureText(text, k);
        // A system that continues a line has no distance of its own. It writes an explicit "no"
        // for the new system, and the distance checks below apply to the first system of a line.
        if (pLine->GetFirstSystem() != manager.GetSystem(k)) {
            EXPECT_NE(measure.find("<print new-system=\"no\"></print>"), std::string::npos);
            continue;
        }
        const int nHeight = pLine->GetHeight();
        std::string expected;
        if (pLine->IsFirstOnPage()) {
            const CLayoutPage* pPage = pLine->GetPage();
            // The terms are added in layout units and divided by 54 once, which gives tenths and
            // drops a single remainder. The 5400 is 100 tenths, and 540 * k adds 10 tenths per
            // system index, so a value taken from the wrong system would show.
            expected = "<top-system-distance>"
                       + std::to_string((5400 + nHeight / 2 + pPage->GetTitleSpace() + pPage->GetSubtitleSpace()
                                         + 540 * k)
                                        / 54)
                       + "</top-system-distance>";
        } else {
            // A line that is not the first on its page has a line before it, so the previous line
            // can be used directly.
            CLayoutLine* pPrevious = pLine->GetPrevLine();
            // Between two lines on a page, the fixed part is (3240 + 5400) / 54 = 160 tenths. Half
            // the height of both lines is added, and again 10 tenths per system index.
            expected = "<system-distance>"
                       + std::to_string((3240 + 5400 + pPrevious->GetHeight() / 2 + nHeight / 2 + 540 * k) / 54)
                       + "</system-distance>";
        }
        EXPECT_NE(measure.find(expected), std::string::npos) << expected << "\n" << measure;
        // The lower staff: its space above and the upper one's below.
        EXPECT_NE(measure.find("<staff-layout number=\"2\">\n|||||<staff-distance>"
                               + std::to_string((5940 + 2700) / 54) + "</staff-distance>"),
                  std::string::npos)
            << measure;
        // A staff distance is measured from the staff above, so the top staff has none to write.
        EXPECT_EQ(measure.find("<staff-layout number=\"1\">"), std::string::npos);
    }
    // The fourth system must open a new page; this also makes sure that the branch for the first
    // line of a page is reached again after page one.
    EXPECT_NE(MeasureText(text, 3).find("new-page=\"yes\""), std::string::npos);
}

TEST_F(MusicXmlExport, KeyChangesWriteCancels)
{
    struct Case {
        int nFromCount, nFromKind, nToCount, nToKind;
        const char* expected;
    };
    const int FLATS = CKeySignatureChunk::KIND_FLATS;
    const int SHARPS = CKeySignatureChunk::KIND_SHARPS;
    // The cancel holds the accidentals that are taken away. From three flats to one, two flats go:
    // -2. From two sharps to three nothing goes, and the key tag followed directly by the fifths
    // shows that no cancel is written. From sharps to flats both old sharps go: 2.
    for (const Case& c : {Case{3, FLATS, 1, FLATS, "<cancel>-2</cancel>\n|||||<fifths>-1</fifths>"},
                          Case{2, SHARPS, 3, SHARPS, "<key>\n|||||<fifths>3</fifths>"},
                          Case{2, SHARPS, 2, FLATS, "<cancel>2</cancel>\n|||||<fifths>-2</fifths>"}}) {
        const int nPart = score.GetPartCount();
        BuildKeyChange(*this, c.nFromCount, c.nFromKind, c.nToCount, c.nToKind);
        const std::string text = Plain(Export(nPart));
        // The old key stands in the first measure, so the search is limited to the text from the
        // second measure on.
        const std::string second = text.substr(text.find("<measure number", text.find("<measure number") + 1));
        EXPECT_NE(second.find(c.expected), std::string::npos) << c.expected << "\n" << second;
    }
}

TEST_F(MusicXmlExport, TranspositionsOfTheFirstVoice)
{
    struct Case {
        int nSemitones;
        const char* expected;
    };
    // Whole octaves are split off and the rest is given twice, in scale steps and in semitones.
    // For -14 that is one octave down plus -2 semitones, or one step down; 6 semitones stay below
    // an octave and count as four steps.
    for (const Case& c : {Case{-2, "<diatonic>-1</diatonic>\n|||||<chromatic>-2</chromatic>\n|||||<octave-change>0"},
                          Case{-14, "<diatonic>-1</diatonic>\n|||||<chromatic>-2</chromatic>\n|||||<octave-change>-1"},
                          Case{6, "<diatonic>4</diatonic>\n|||||<chromatic>6</chromatic>\n|||||<octave-change>0"}}) {
        const int nPart = score.GetPartCount();
        BuildTransposedStaff(*this, c.nSemitones);
        const std::string text = Plain(Export(nPart));
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.nSemitones << "\n" << text;
    }
    const int nPart = score.GetPartCount();
    // An untransposed staff leaves the element out instead of writing zeros.
    BuildTransposedStaff(*this, 0);
    EXPECT_EQ(Export(nPart).find("<transpose>"), std::string::npos);
}

TEST_F(MusicXmlExport, HalfAndQuarterInOneEventBackUpBetweenVoices)
{
    BuildTwoVoices(*this);
    const std::string text = Plain(Export());
    const std::string measure = text.substr(text.find("<note>"));
    // Both voices start with the bar. After the half note the time is at 20, so one backup of 20
    // returns to the start for the second voice.
    EXPECT_EQ(CountOf(measure, "<backup>"), 1u) << measure;
    EXPECT_NE(measure.find("<backup>\n||||<duration>20</duration>"), std::string::npos);
    // The second quarter follows the first in voice 2 at 10; the half note
    // ends at 20, and a forward of 20 fills the bar.
    EXPECT_EQ(CountOf(measure, "<forward>"), 1u);
    EXPECT_NE(measure.find("<forward>\n||||<duration>20</duration>"), std::string::npos);
    EXPECT_NE(measure.find("<voice>2</voice>"), std::string::npos);
    ExpectInstrumentIdsDeclared(text);
}

// A note names its instrument only where the part's voices sound on
// instruments that differ; voices of one port, channel and program share
// the first one's id, and a part of one sound names none, so that readers
// show no instrument change between the staves of a piano.
TEST_F(MusicXmlExport, NotesNameInstrumentsOnlyWhereTheVoicesSoundDifferent)
{
    enum class Differ { nothing, program, templateProgram, channel, port, volume };
    struct Case {
        const char* name;
        Differ differ;
        bool bDiffers;
    };
    // The ids of the elements' "id" attributes in the text, in order, each
    // once.
    const auto idsOf = [](const std::string& text, const std::string& element) {
        std::vector<std::string> ids;
        // The opening bracket is part of the pattern, so a search for "instrument" does not also
        // hit "score-instrument" or "midi-instrument".
        const std::string start = "<" + element + " id=\"";
        for (size_t n = text.find(start); n != std::string::npos; n = text.find(start, n + 1)) {
            const size_t nFrom = n + start.size();
            const std::string id = text.substr(nFrom, text.find('"', nFrom) - nFrom);
            // A note repeats the id of its voice, so known ids are skipped. The first occurrence
            // fixes the order, which the comparisons below rely on.
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
        return ids;
    };
    for (const Case& c : {Case{"one sound", Differ::nothing, false},
                          Case{"the template's program given", Differ::templateProgram, false},
                          Case{"louder only", Differ::volume, false},
                          Case{"another program", Differ::program, true},
                          Case{"another channel", Differ::channel, true},
                          Case{"another port", Differ::port, true}}) {
        SCOPED_TRACE(c.name);
        // A piano whose upper staff has one voice and whose lower staff has
        // two: the lower staff's first voice sounds as the upper staff, its
        // second is the one that may differ.
        const int nPart = score.GetPartCount();
        CSystemManager& manager = AddPiano();
        Chord(manager.GetStaff(0)->GetMeasure(0), 100, {STAFF_STEP_BOTTOM_LINE});
        // The numbers depend on the part index, so they differ from one pass to the next; the
        // factor 10 keeps the pairs 9000 and 9001, 9010 and 9011 apart.
        CVerticalEventChunk* pEvent =
            PlaceEvent(manager.GetStaff(1)->GetMeasure(0), 100, 900 + nPart, {scoretest::HALF, scoretest::QUARTER});
        AddHead(pEvent, 0, 9000 + nPart * 10, STAFF_STEP_BOTTOM_LINE + 4);
        AddHead(pEvent, 1, 9001 + nPart * 10, STAFF_STEP_BOTTOM_LINE);
        CStaff* pLower = manager.GetStaff(1);
        // This is a copy. The changes made in the switch reach the staff through the Change call
        // after it.
        tagVoiceInstrumentSettings voice = pLower->GetVoiceSettings(1);
        // The cases assume that the voice starts on the template's program. Were it set already,
        // giving program 0 outright would no longer compare a given program with the template's.
        ASSERT_EQ(voice.program, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM);
        switch (c.differ) {
        case Differ::nothing: break;
        case Differ::program: voice.program = 40; break;
        // Program 0 is what the template stands for here, so naming it outright must not count as
        // another sound: the comparison is by the resulting program and not by the stored value.
        case Differ::templateProgram: voice.program = 0; break;
        case Differ::channel: voice.channel = 3; break;
        case Differ::port: voice.port = 1; break;
        case Differ::volume: voice.volume = 20; break;
        }
        COpStaffVoiceSettings::Change(nullptr, pLower, 1, voice);
        const std::string text = Export(nPart);
        // The part is P1 whatever its index in the score, since a file holds one part. S and V
        // count staves and voices from 0. The lower staff's first voice sounds like the upper
        // staff, so S1V0 is not declared even when the second voice differs.
        const std::vector<std::string> declared = c.bDiffers ? std::vector<std::string>{"P1-S0V0", "P1-S1V1"}
                                                             : std::vector<std::string>{"P1-S0V0"};
        EXPECT_EQ(idsOf(text, "score-instrument"), declared);
        EXPECT_EQ(idsOf(text, "midi-instrument"), declared);
        EXPECT_EQ(idsOf(text, "instrument"), c.bDiffers ? declared : std::vector<std::string>{});
        // The upper staff's note and the lower staff's first voice.
        EXPECT_EQ(CountOf(text, "<instrument id=\"P1-S0V0\"/>"), c.bDiffers ? 2u : 0u) << text;
        ExpectInstrumentIdsDeclared(text);
    }
}

TEST_F(MusicXmlExport, GraceNoteHasSlashAndNoDuration)
{
    BuildGraceBeforeQuarter(*this);
    const std::string written = Export();
    const std::string text = Plain(written);
    const std::string grace = Excerpt(written, "<grace", "</note>");
    // The slash marks the grace note, and the excerpt runs to the end of that note, so a duration
    // found in it could not belong to the quarter that follows.
    EXPECT_NE(grace.find("<grace slash=\"yes\"/>"), std::string::npos) << grace;
    EXPECT_EQ(grace.find("<duration>"), std::string::npos);
    EXPECT_EQ(grace.find("<time-modification>"), std::string::npos);
    // The grace eighth asks for divisions 20 and takes no time: the quarter
    // starts the bar and a forward of three quarters ends it.
    EXPECT_NE(text.find("<divisions>20</divisions>"), std::string::npos);
    EXPECT_NE(text.find("<forward>\n||||<duration>60</duration>"), std::string::npos);
}

TEST_F(MusicXmlExport, PercussionHeadWritesUnpitchedAndDeclaredKey)
{
    BuildPercussionStaff(*this);
    const std::string text = Plain(Export());
    // A percussion head has no pitch. Its place on the staff is given as a display step and
    // octave, here E4, while the sound is declared separately in the part list.
    EXPECT_NE(text.find("<unpitched>\n|||||<display-step>E</display-step>\n|||||<display-octave>4</display-octave>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<midi-unpitched>"), std::string::npos);
    EXPECT_NE(text.find("<sign>percussion</sign>"), std::string::npos);
    ExpectInstrumentIdsDeclared(text);
}

// A percussion staff below a pitched first staff: its notes name key ids,
// which the part declares.
TEST_F(MusicXmlExport, PercussionStaffBelowPitchedStaffDeclaresItsKeys)
{
    BuildDrumsBelowPitchedStaff(*this);
    const std::string text = Export();
    // The check below would also pass if no note named a key, so the text must first be shown to
    // hold such an id.
    EXPECT_NE(text.find("-M"), std::string::npos);
    ExpectInstrumentIdsDeclared(text);
}

TEST_F(MusicXmlExport, LyricSyllablesTellWhereWordsBeginAndEnd)
{
    BuildLyricWord(*this);
    const std::string text = Export();
    size_t n = 0;
    for (const char* lpszSyllabic : {"begin", "middle", "middle", "end"}) {
        // Each search starts after the last hit, so the four values must appear in this order. The
        // 10 in the comparison is the length of the tag itself.
        n = text.find("<syllabic>", n + 1);
        ASSERT_NE(n, std::string::npos);
        EXPECT_EQ(text.substr(n, 10 + strlen(lpszSyllabic)), std::string("<syllabic>") + lpszSyllabic);
    }
}

TEST_F(MusicXmlExport, TwoPartsGoToNumberedFiles)
{
    AddPart(1, 1);
    AddPart(1, 1);
    const QString path = m_dir.filePath("a.xml");
    // Both writers get the same path. The number is added because the score has two parts, and the
    // file without a number must not appear.
    for (int i = 0; i < 2; ++i) {
        CMusicXmlWriter writer(&score, CString(path));
        EXPECT_TRUE(writer.WritePartFile(nullptr, i));
    }
    EXPECT_FALSE(QFile::exists(path));
    ReadWellFormed(m_dir.filePath("a_part1.xml"));
    ReadWellFormed(m_dir.filePath("a_part2.xml"));
}

TEST(MusicXmlPartPath, NumberGoesBeforeTheExtension)
{
    struct Case {
        const char* path;
        int nIndex;
        int nCount;
        const char* expected;
    };
    // The index counts from 0 and the name from 1, so index 11 gives part12. A single part keeps
    // its path. The extension starts at the last dot of the file name: a dot in a folder name does
    // not count, nor does one that begins the file name, so ".xml" gets its number at the end.
    for (const Case& c : {Case{"/d/a.xml", 0, 1, "/d/a.xml"}, Case{"/d/a.xml", 0, 2, "/d/a_part1.xml"},
                          Case{"/d/a.xml", 11, 12, "/d/a_part12.xml"}, Case{"/d/s.musicxml", 1, 2, "/d/s_part2.musicxml"},
                          Case{"/d.x/ab", 0, 2, "/d.x/ab_part1"}, Case{"/d/.xml", 0, 2, "/d/.xml_part1"}})
        EXPECT_STREQ(MakeMusicXmlPartPath(c.path, c.nIndex, c.nCount), c.expected) << c.path;
}

TEST_F(MusicXmlExport, SaveToMissingFolderFails)
{
    AddPart(1, 1);
    // The writer does not create the folder "no"; it reports the failure through its return value.
    CMusicXmlWriter writer(&score, CString(m_dir.filePath("no/a.xml")));
    EXPECT_FALSE(writer.WritePartFile(nullptr, 0));
}

TEST_F(MusicXmlExport, MultiMeasureRestWritesItsMeasures)
{
    BuildMultiMeasureRest(*this);
    const std::string text = Export();
    for (int n = 9; n <= 12; ++n)
        EXPECT_NE(text.find("<measure number=\"" + std::to_string(n) + "\""), std::string::npos) << n;
    // Only the first of the four measures has a width, as it alone is drawn. For measure 10 the
    // tag closes right after the number.
    EXPECT_NE(text.find("<measure number=\"9\" width=\""), std::string::npos);
    EXPECT_NE(text.find("<measure number=\"10\">"), std::string::npos);
    EXPECT_NE(text.find("<multiple-rest>4</multiple-rest>"), std::string::npos);
    size_t nForwards = 0;
    for (size_t n = text.find("<forward>"); n != std::string::npos; n = text.find("<forward>", n + 1))
        ++nForwards;
    // One forward for each of the measures 9 to 12: the rest is drawn once, but its bars still
    // take their time.
    EXPECT_EQ(nForwards, 4u);
}

// Every part of every ZUZ fixture exports into a well-formed file whose
// notes name declared instruments.
TEST(MusicXmlExportFixtures, EveryPartOfEveryFixtureWritesAWellFormedFile)
{
    // The flag is static and outlives this test, which is why it is reset as the last step.
    CProgressInterface::s_bNoProgressDialog = true;
    QTemporaryDir dir;
    const QDir fixtures(QStringLiteral(TV_TEST_DATA "/zuz"));
    const QStringList names = fixtures.entryList({"*.zuz"}, QDir::Files, QDir::Name);
    // With no fixture found the loop would not run and the test would pass without checking a
    // thing.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The document is declared before the score that points to it, so it is destroyed after
        // the score.
        scoretest::FirstBarDocument document(1);
        CZuzReader reader(CString(fixtures.filePath(name)), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        ASSERT_TRUE(reader.ReadHeader());
        CScore score;
        score.SetDocument(&document);
        ASSERT_TRUE(score.ReadZuz(nullptr, reader));
        const QString path = dir.filePath(QFileInfo(name).completeBaseName() + ".xml");
        for (int i = 0; i < score.GetPartCount(); ++i) {
            CMusicXmlWriter writer(&score, CString(path));
            EXPECT_TRUE(writer.WritePartFile(nullptr, i));
            // The name is built by the writer's own rule, because a fixture of one part gets no
            // number and one of several does.
            ExpectInstrumentIdsDeclared(
                ReadWellFormed(MakeMusicXmlPartPath(CString(path), i, score.GetPartCount()).ToQString()));
        }
    }
    CProgressInterface::s_bNoProgressDialog = false;
}

} // namespace
} // namespace tv::musicxmltest
