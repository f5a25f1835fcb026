/*
 * Checks the notations element inside single notes: ties, slurs, tuplets, trills, ornaments,
 * articulations, tremolos, glissandi, arpeggios and tablature marks. A test builds a score on the
 * fixture, exports it and picks notes by their order in the file with NoteText. Marks that span
 * notes are checked at both ends, and in several tests also on a note between or after them, which
 * must stay free of start and stop. Numbers matter there, as they pair a start with its stop.
 */
#include "MusicXmlTestSupport.h"

#include <string>

namespace tv::musicxmltest {
namespace {

// Adds a way to read one note alone. A chord writes a note element for each head, so indexes count
// heads and not stems.
class MusicXmlNotations : public MusicXmlExport {
protected:
    // The text of the nIndex-th note.
    static std::string NoteText(const std::string& text, int nIndex)
    {
        // Each step searches from one character past the last hit, or the same note would be found
        // again. The result ends before the closing tag. An index past the last note gives a text
        // that holds no element.
        size_t n = text.find("<note>");
        for (int i = 0; i < nIndex && n != std::string::npos; ++i)
            n = text.find("<note>", n + 1);
        return n == std::string::npos ? "missing note" : text.substr(n, text.find("</note>", n) - n);
    }
};

TEST_F(MusicXmlNotations, TiedPairsTakeANumberThatIsFreeAgainAfterTheStop)
{
    BuildTiedPairs(*this);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<tied type=\"start\" number=\"1\" orientation=\"over\"/>"), std::string::npos);
    EXPECT_NE(NoteText(text, 1).find("<tied type=\"stop\" number=\"1\" orientation=\"over\"/>"), std::string::npos);
    // The first tie has ended by now, so the second pair takes number 1 again instead of 2. It was
    // tied with the last flag of TieTo set, which shows as "under".
    EXPECT_NE(NoteText(text, 2).find("<tied type=\"start\" number=\"1\" orientation=\"under\"/>"), std::string::npos)
        << NoteText(text, 2);
    EXPECT_NE(NoteText(text, 3).find("<tied type=\"stop\" number=\"1\" orientation=\"under\"/>"), std::string::npos);
    // The tie elements of the note body stay beside them.
    EXPECT_NE(NoteText(text, 0).find("<tie type=\"start\"/>"), std::string::npos);
}

TEST_F(MusicXmlNotations, SlurOverThreeStemsStartsAndStopsAndAOneEventSlurIsLeftOut)
{
    BuildSlurAndOneEventSlur(*this);
    const std::string text = Plain(Export());
    EXPECT_NE(NoteText(text, 0).find("<notations>\n|||||<slur type=\"start\" number=\"1\"></slur>\n||||</notations>"),
              std::string::npos)
        << NoteText(text, 0);
    // The middle stem has the slur but writes nothing of it.
    EXPECT_NE(NoteText(text, 1).find("<notations></notations>"), std::string::npos) << NoteText(text, 1);
    EXPECT_NE(NoteText(text, 2).find("<slur type=\"stop\" number=\"1\"></slur>"), std::string::npos);
    EXPECT_EQ(NoteText(text, 3).find("<slur"), std::string::npos);
    // The total of two, one start and one stop, proves that the slur on a single stem left nothing
    // in any note.
    EXPECT_EQ(CountOf(text, "<slur "), 2u);
}

TEST_F(MusicXmlNotations, SeventhOpenSlurLosesItsNumbers)
{
    BuildSevenSlursOverTwoStems(*this);
    const std::string text = Export();
    // MusicXML numbers run from 1 to 6. All seven slurs are open at once, so one gets no number,
    // and it must lose its stop as well as its start.
    EXPECT_EQ(CountOf(text, "<slur type=\"start\""), 6u);
    EXPECT_EQ(CountOf(text, "<slur type=\"stop\""), 6u);
    EXPECT_NE(text.find("<slur type=\"start\" number=\"6\">"), std::string::npos);
    EXPECT_EQ(text.find("number=\"7\""), std::string::npos);
}

TEST_F(MusicXmlNotations, QuarterTripletNamesItsActualAndNormalQuarters)
{
    BuildQuarterTriplet(*this);
    const std::string text = Plain(Export());
    // A quarter of 10 divisions would give 10 × 2 / 3 = 6.67 for a triplet quarter. With 30 it is
    // 20, a whole number.
    EXPECT_NE(text.find("<divisions>30</divisions>"), std::string::npos);
    // Three quarters are played in the time of two, and both counts name their note value.
    EXPECT_NE(NoteText(text, 0).find("<tuplet type=\"start\" number=\"1\">\n"
                                     "||||||<tuplet-actual>\n|||||||<tuplet-number>3</tuplet-number>\n"
                                     "|||||||<tuplet-type>quarter</tuplet-type>\n||||||</tuplet-actual>\n"
                                     "||||||<tuplet-normal>\n|||||||<tuplet-number>2</tuplet-number>\n"
                                     "|||||||<tuplet-type>quarter</tuplet-type>\n||||||</tuplet-normal>\n"
                                     "|||||</tuplet>"),
              std::string::npos)
        << NoteText(text, 0);
    // The middle note of the triplet carries neither end of the bracket.
    EXPECT_EQ(NoteText(text, 1).find("<tuplet"), std::string::npos);
    EXPECT_NE(NoteText(text, 2).find("<tuplet type=\"stop\" number=\"1\"></tuplet>"), std::string::npos);
}

TEST_F(MusicXmlNotations, TrillOverFourStemsDrawsAWavyLine)
{
    BuildTrills(*this);
    const std::string text = Export();
    // The wavy line runs through the inner stems as "continue", while the trill mark stands on the
    // first stem only.
    const char* expected[] = {"start", "continue", "continue", "stop"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string note = NoteText(text, i);
        EXPECT_EQ(note.find("<trill-mark/>") != std::string::npos, i == 0) << note;
        EXPECT_NE(note.find(std::string("<wavy-line type=\"") + expected[i] + "\" number=\"1\"/>"), std::string::npos)
            << note;
    }
    // A trill on one stem is a trill mark alone.
    EXPECT_NE(NoteText(text, 4).find("<trill-mark/>"), std::string::npos);
    EXPECT_EQ(NoteText(text, 4).find("<wavy-line"), std::string::npos);
}

TEST_F(MusicXmlNotations, OrnamentsAndArticulationsTakeTheirPlacements)
{
    BuildOrnamentsAndArticulations(*this);
    const std::string text = Plain(Export());
    // The two accidentals are stored as codes 32 and 128 and come out as flat above and sharp
    // below the turn.
    EXPECT_NE(NoteText(text, 0).find("<ornaments>\n||||||<turn placement=\"above\"/>\n"
                                     "||||||<accidental-mark placement=\"above\">flat</accidental-mark>\n"
                                     "||||||<accidental-mark placement=\"below\">sharp</accidental-mark>\n"
                                     "|||||</ornaments>"),
              std::string::npos)
        << NoteText(text, 0);
    // In the builder -1 puts a mark above and 1 below. This tells the two accents apart: artAccent
    // gives accent above, artSoftAccent gives strong-accent below.
    EXPECT_NE(NoteText(text, 1).find("<technical>\n||||||<up-bow placement=\"above\"/>\n|||||</technical>\n"
                                     "|||||<articulations>\n||||||<accent placement=\"above\"/>\n"
                                     "||||||<strong-accent placement=\"below\"/>\n"
                                     "||||||<staccato placement=\"below\"/>\n"
                                     "||||||<tenuto placement=\"above\"/>\n|||||</articulations>"),
              std::string::npos)
        << NoteText(text, 1);
    // The signs show that the names cross over: artMordent is set to 1 and becomes
    // inverted-mordent below, artInvertedMordent is set to -1 and becomes mordent above. Code 8 is
    // the natural, and the unknown code 99 leaves no second accidental.
    EXPECT_NE(NoteText(text, 2).find("<ornaments>\n||||||<inverted-mordent placement=\"below\"/>\n"
                                     "||||||<accidental-mark>natural</accidental-mark>\n"
                                     "||||||<mordent placement=\"above\"/>\n"
                                     "||||||<tremolo>3</tremolo>\n|||||</ornaments>\n"
                                     "|||||<fermata type=\"upright\"/>"),
              std::string::npos)
        << NoteText(text, 2);
}

TEST_F(MusicXmlNotations, TwoNoteTremoloStartsAndStopsWithItsStrokes)
{
    BuildTwoNoteTremolo(*this);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<tremolo type=\"start\">3</tremolo>"), std::string::npos) << NoteText(text, 0);
    // The stop repeats the stroke count of the start.
    EXPECT_NE(NoteText(text, 1).find("<tremolo type=\"stop\">3</tremolo>"), std::string::npos);
    // Each half of the pair plays half its value against the other.
    EXPECT_NE(NoteText(text, 0).find("<actual-notes>2</actual-notes>"), std::string::npos);
}

TEST_F(MusicXmlNotations, SecondHeadOfASlurredChordWritesEmptyNotations)
{
    BuildSlurFromAChord(*this);
    const std::string text = Export();
    // Note 1 is the upper head of the first chord, not the second stem. The slur belongs to the
    // stem, so this head keeps an empty element.
    EXPECT_NE(NoteText(text, 1).find("<notations></notations>"), std::string::npos) << NoteText(text, 1);
}

TEST_F(MusicXmlNotations, GlissandoAndArpeggio)
{
    BuildGlissandoAndArpeggio(*this);
    const std::string text = Export();
    EXPECT_NE(NoteText(text, 0).find("<glissando type=\"start\" number=\"1\"/>"), std::string::npos)
        << NoteText(text, 0);
    EXPECT_NE(NoteText(text, 1).find("<glissando type=\"stop\" number=\"1\"/>"), std::string::npos);
    // Every head of the chord under the arpeggio, arrow down.
    EXPECT_NE(NoteText(text, 2).find("<arpeggiate direction=\"down\"/>"), std::string::npos) << NoteText(text, 2);
    // Notes 0 and 1 are the glissando, so 2 and 3 are the two heads of the chord.
    EXPECT_NE(NoteText(text, 3).find("<arpeggiate direction=\"down\"/>"), std::string::npos);
}

TEST_F(MusicXmlExport, FretAndStringAreTechnicalMarks)
{
    BuildTablature(*this, 6, 1, 3);
    const std::string text = Plain(Export());
    // The builder puts fret 3 on string index 1 of six. MusicXML counts strings from the highest,
    // so the index comes out as string 5.
    EXPECT_NE(text.find("<notations>\n|||||<technical>\n||||||<fret>3</fret>\n||||||<string>5</string>\n"
                        "|||||</technical>\n||||</notations>"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace tv::musicxmltest
