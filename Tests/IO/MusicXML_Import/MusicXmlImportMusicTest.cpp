// The MusicXML import of notes, rests, lyrics, notations, directions and
// harmony: small texts written here, dumped chunk by chunk.
#include "MusicXmlImportTestSupport.h"

#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/PercussionMap.h"
#include "Score/Part.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"

#include <iomanip>
#include <sstream>

namespace tv {
namespace {

// The stream is local so that std::hex does not stick to the dump's own stream, where times, slots
// and counts have to stay decimal. The prefix is written by hand because std::showbase would print
// zero as a bare 0, while the expected texts hold 0x0.
std::string Hex(int nValue)
{
    std::ostringstream out;
    out << "0x" << std::hex << nValue;
    return out.str();
}

// Appends one voice of an event to the line DumpMusic has begun: slot, kind and note value, then
// heads and marks, then dots and beam. A chunk that is no rest, stem or tablature stem still
// prints its slot, dots and beam, so it cannot vanish from the dump unseen.
void DumpVoice(std::ostringstream& out, const CDurationChunk& chunk)
{
    out << " v" << chunk.GetVoiceSlot() << ":";
    if (IsA<CRestChunk>(&chunk)) {
        out << "rest" << chunk.GetNoteValue();
    } else if (const auto* pStem = TagCast<CStemChunk>(&chunk)) {
        // Note values are codes in which each step up halves the length: 3 is a half, 4 a quarter,
        // 5 an eighth. A quarter with its stem up thus reads note4u.
        out << "note" << chunk.GetNoteValue() << (pStem->IsStemDown() ? "d" : "u");
        for (const CNoteChunk* pHead : pStem->GetHeads()) {
            // The position counts diatonic steps, not semitones. Under a G clef E4 is 0x88000, so
            // C5, five steps up, is 0x88005 and D4, one step down, is 0x87fff.
            out << " " << Hex(pHead->GetPitchPosition());
            // Left out when zero, so a head without a printed sign shows its bare position. The
            // expected texts use this to tell "no sign needed" from a sign that was set.
            if (pHead->GetAccidental() != 0)
                out << "acc" << Hex(pHead->GetAccidental());
            // The tilde stands at the head a tie starts from. The head that receives the tie
            // prints nothing, so a tie over a barline shows in the earlier measure only.
            if (pHead->GetTiedNext() != nullptr)
                out << "~";
        }
        const CStemChunk::Articulations& marks = pStem->GetArticulations();
        // Only these four slots are looked at; a mark kept in another slot of the array would not
        // show in the dump.
        for (int nByte : {CStemChunk::artStaccato, CStemChunk::artAccent, CStemChunk::artSoftAccent,
                          CStemChunk::artTenuto}) {
            // The byte is read as signed because its sign tells the side: the tests expect 1 for a
            // mark placed below and -1 for one placed above. The outer int() makes the stream
            // print a number, as a signed char would come out as a character.
            if (marks[static_cast<size_t>(nByte)] != 0)
                out << " art" << nByte << "=" << int(static_cast<signed char>(marks[static_cast<size_t>(nByte)]));
        }
    } else if (const auto* pTab = TagCast<CTabulatureStemChunk>(&chunk)) {
        out << "tab" << chunk.GetNoteValue();
        // The string is the index the score keeps, not the number in the file: on six lines string
        // 1 prints as s5 and string 6 as s0. A stem without heads prints just its note value.
        for (int h = 0; h < pTab->GetHeadCount(); ++h)
            out << " s" << pTab->GetHead(h)->GetParam(CTabulatureNoteChunk::paramString) << "f"
                << pTab->GetHead(h)->GetParam(CTabulatureNoteChunk::paramFret);
    }
    for (int d = 0; d < chunk.GetDots(); ++d)
        out << ".";
    // Tells only that the voice is beamed. Which notes belong together has to be read from the
    // "beam of" lines among the staff's spanners.
    if (chunk.GetBeam() != nullptr)
        out << " beam";
}

// The measure of a marker and the time of the event after it (the end of
// the measure after the last).
std::string MarkerText(const CMeasureChunk* pMarker)
{
    // A missing marker, or one that stands in no measure, gives "?" instead of a crash, so a
    // broken spanner shows up as a failed comparison with the whole dump to read.
    const CMeasure* pMeasure = pMarker != nullptr ? pMarker->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return "?";
    std::string text = "m" + std::to_string(pMeasure->GetIndexInStaff());
    bool bAfter = false;
    // Markers have no time of their own, so their place is told by what follows them in the chunk
    // list. A slur that ends on the last triplet eighth has its end marker after that note and
    // before the event at 43008, and reads m0<t43008: the time is that of the next event, not of
    // the slur's last note.
    for (const auto& pChunk : pMeasure->GetChunks()) {
        if (pChunk.get() == pMarker)
            bAfter = true;
        else if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()); bAfter && pEvent != nullptr)
            return text + "<t" + std::to_string(pEvent->GetTime());
    }
    return text + "<end";
}

// Per staff and measure the chunks in their order, vertical events by
// their time (spacing moves their positions), then the staff's spanners.
std::string DumpMusic(const CPart& part)
{
    // The order of the lines is part of what the tests check. Staves come first, then measures,
    // then chunks as stored, and the spanners of a staff follow after its last measure. Adding a
    // kind of line here, or changing one, changes the expected texts of the tests that compare
    // whole dumps.
    std::ostringstream out;
    const CSystemManager& manager = *part.GetSystemManager();
    for (int s = 0; s < manager.GetStaffCount(); ++s) {
        const CStaff* pStaff = manager.GetStaff(s);
        // The system index serves as the measure index too, so the walk counts on each staff
        // having a measure for each system.
        for (int m = 0; m < manager.GetSystemCount(); ++m) {
            const CMeasure* pMeasure = pStaff->GetMeasure(m);
            for (const auto& pChunk : pMeasure->GetChunks()) {
                // The chunks this chain does not name, such as the spanners' own markers, leave no
                // line. A test that cares about another kind of chunk has to add a branch for it
                // first.
                if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get())) {
                    // A grace event prints its kind where others print their time: 1 comes from a
                    // slashed grace note and 2 from one without a slash.
                    out << s << "/" << m
                        << (pEvent->IsGrace() ? " grace" + std::to_string(pEvent->GetGraceKind())
                                              : " t" + std::to_string(pEvent->GetTime()));
                    // Slots print in rising order and empty ones are skipped, so two voices that
                    // sound together share one line, as in "t8601 v0:note3u ... v1:note4u ...".
                    for (int v = 0; v < CVerticalEventChunk::VOICE_SLOTS; ++v)
                        if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(v))
                            DumpVoice(out, *pVoice);
                    for (int l = 0; l < pEvent->GetLyricCount(); ++l) {
                        // The verse index counts from 0, so the file's verse 2 prints as L1. The
                        // separator ends the entry: '-' inside a word, '_' under a held syllable
                        // and a blank after a finished word, which is why some expected lines end
                        // in a space.
                        const tagLyric lyric = pEvent->GetLyric(l);
                        if (!lyric.empty)
                            out << " L" << l << "'" << lyric.text.GetString() << "'" << lyric.separator;
                    }
                    out << "\n";
                } else if (const auto* pDynamics = TagCast<CDynaSymbolChunk>(pChunk.get())) {
                    out << s << "/" << m << " dyn" << pDynamics->GetKind() << "\n";
                } else if (const auto* pPedal = TagCast<CPedalChunk>(pChunk.get())) {
                    out << s << "/" << m << " pedal" << pPedal->GetKind() << "\n";
                } else if (const auto* pMark = TagCast<CTempoMarkChunk>(pChunk.get())) {
                    out << s << "/" << m << " tempo" << pMark->GetBeatUnit() << "." << pMark->GetDots()
                        << "=" << pMark->GetBeatsPerMinute() << "\n";
                } else if (const auto* pWord = TagCast<CTempoSymbolChunk>(pChunk.get())) {
                    out << s << "/" << m << " word" << pWord->GetKind() << "\n";
                } else if (const auto* pChord = TagCast<CGuitarChordChunk>(pChunk.get())) {
                    const CGuitarChunkData& data = pChord->GetData();
                    // Unlike the events, a chord prints its position in the layout, a different
                    // scale from t. These numbers follow the spacing, so a change to the layout
                    // can alter them while the import stays the same.
                    out << s << "/" << m << " chord@" << pChord->GetPosition() << " " << Hex(data.root) << " '" << data.quality << "' '"
                        << data.extension << "' '" << data.alterations << "' bass " << Hex(data.bass) << " mode "
                        << pChord->GetDisplayOverride() << (pChord->IsHidden() ? " hidden" : "");
                    // The fingering prints only for a chord that has a shape. How many strings
                    // follow is the data's own answer: six for 0x65 and four for 0x44 in the tests
                    // below.
                    if (data.shape != 0) {
                        out << " shape " << Hex(data.shape) << " first " << data.GetFirstFret() << " [";
                        for (int i = 0; i < data.GetStringCount(); ++i)
                            out << (i > 0 ? " " : "") << Hex(data.strings[i]);
                        out << "]";
                    }
                    out << "\n";
                }
            }
        }
        for (const auto& pSpanner : pStaff->GetSpanners()) {
            // Both ends go through MarkerText, so a range names the events that follow the two
            // markers. An end after the last event of its measure reads <end.
            const std::string range = MarkerText(pSpanner->GetBeginMarker()) + "-" + MarkerText(pSpanner->GetEndMarker());
            // The kinds are tried in turn and a spanner of another kind prints nothing. A beam
            // prints its stem count without a range, so beams are told apart by their order and
            // size.
            if (const auto* pSlur = TagCast<CSlurChunkData>(pSpanner.get()))
                out << s << " slur " << range << " of " << pSlur->GetAnchors().size() << " v" << pSlur->GetVoice() << (pSlur->IsCurveBelow() ? " below" : " above")
                    << "\n";
            else if (const auto* pTuplet = TagCast<CTupletChunkData>(pSpanner.get()))
                out << s << " tuplet " << range << " " << pTuplet->GetActual() << ":" << pTuplet->GetNormal() << " '"
                    << pTuplet->GetText() << "' of " << pTuplet->GetElements().size() << " v" << pTuplet->GetVoice() << "\n";
            else if (const auto* pHairpin = TagCast<CHairpinChunkData>(pSpanner.get()))
                out << s << " hairpin" << pHairpin->GetCreateParam() << " " << range << " v" << pHairpin->GetVoice()
                    << "\n";
            else if (const auto* pBeam = TagCast<CBeamChunkData>(pSpanner.get()))
                out << s << " beam of " << pBeam->GetStemCount() << "\n";
        }
    }
    return out.str();
}

class MusicXmlImportMusic : public MusicXmlImporterTest {
protected:
    // One part, its first measure holding divisions 1 and 4/4 before the
    // given measure contents; further measures follow as given.
    std::string Import1(const std::string& first, const std::string& more = std::string(),
                        const std::string& attributes = std::string())
    {
        // The extra attributes come after divisions 1, so a test can pass its own divisions and
        // the later value counts: with 6, an eighth of a triplet lasting 2 takes 43008 * 2 / 6 =
        // 14336 units. The check is an EXPECT because the ASSERT macros need a function that
        // returns void.
        EXPECT_TRUE(Import(Partwise(ScorePart("P1", "A"),
                                    "<part id=\"P1\"><measure><attributes><divisions>1</divisions>"
                                    "<time><beats>4</beats><beat-type>4</beat-type></time>"
                                        + attributes + "<clef><sign>G</sign><line>2</line></clef></attributes>" + first
                                        + "</measure>" + more + "</part>")));
        // After a failed import there may be no part; the empty text then fails the caller's
        // comparison instead of reading through a null pointer.
        return m_pPart != nullptr ? DumpMusic(*m_pPart) : std::string();
    }
};

// The text in "more" goes between duration and type, so a chord or tie element passed there stands
// after the duration. The tests thus count on the importer finding children by name, whatever
// their order. The defaults, one division and a quarter, agree with the divisions 1 that Import1
// writes.
std::string Note(const char* lpszStep, int nOctave, const std::string& more = std::string(), int nDuration = 1,
                 const char* lpszType = "quarter")
{
    return std::string("<note><pitch><step>") + lpszStep + "</step><octave>" + std::to_string(nOctave)
           + "</octave></pitch><duration>" + std::to_string(nDuration) + "</duration>" + more + "<type>" + lpszType
           + "</type></note>";
}

TEST(MusicXmlNoteTables, NoteTypesFromNamesAndDurations)
{
    // A name with no value of its own takes the nearest one there is: a 256th becomes 9, the code
    // of the 128th, and a long becomes 1, the code of the breve. Names are matched with their
    // case, and 0 means an unknown name, so callers must not take 0 for a length.
    EXPECT_EQ(CMusicXmlImporter::NoteTypeFromName("256th"), 9);
    EXPECT_EQ(CMusicXmlImporter::NoteTypeFromName("eighth"), 5);
    EXPECT_EQ(CMusicXmlImporter::NoteTypeFromName("long"), 1);
    EXPECT_EQ(CMusicXmlImporter::NoteTypeFromName("Quarter"), 0);
    struct Case {
        // Counted in divisions, of which nDivisions make a quarter: 3 at 2 to the quarter is one
        // and a half quarters.
        long long nDuration;
        long long nDivisions;
        int nType;
        int nDots;
    };
    // Traced: 7 / 2 is 3.5 quarters, which is a half with two dots (2 + 1 + 0.5); 16 / 2 is 8
    // quarters, a breve; 12 / 2 is 6 quarters, a dotted whole. The last two rows hold no usable
    // length, a duration of zero and divisions of zero; both have to end at the shortest value,
    // the second without a division by zero.
    const Case cases[] = {
        {3, 2, 4, 1}, {7, 2, 3, 2}, {16, 2, 1, 0}, {12, 2, 2, 1}, {3, 4, 5, 0}, {1, 32, 9, 0},
        {0, 4, 9, 0}, {5, 0, 9, 0},
    };
    for (const Case& c : cases) {
        // Neither -1 is a result any row expects, so an output the function leaves unset fails the
        // check instead of passing by chance.
        int nType = -1;
        int nDots = -1;
        CMusicXmlImporter::NoteTypeFromDuration(c.nDuration, c.nDivisions, nType, nDots);
        EXPECT_EQ(nType, c.nType) << c.nDuration << "/" << c.nDivisions;
        EXPECT_EQ(nDots, c.nDots) << c.nDuration << "/" << c.nDivisions;
    }
    // The signs are bits: 0x8 is a natural, 0x20 a flat and 0x80 a sharp. The natural in
    // natural-flat is dropped, so it equals a plain flat. A quarter tone has no bit here and gives
    // 0, the same as no sign at all.
    EXPECT_EQ(CMusicXmlImporter::ReadAccidental("natural-flat"), 0x20);
    EXPECT_EQ(CMusicXmlImporter::ReadAccidental("sharp-sharp"), 0xC0);
    EXPECT_EQ(CMusicXmlImporter::ReadAccidental("quarter-sharp"), 0);
}

TEST_F(MusicXmlImportMusic, NotesRestsChordsAndDottedValues)
{
    // The chord's notes join its stem and do not move t; a quarter spans
    // 43008 time units.
    const std::string dump = Import1(
        Note("C", 5, "<voice>1</voice>") + Note("E", 5, "<chord/><voice>1</voice>")
        + Note("G", 5, "<chord/><voice>1</voice><accidental>natural-flat</accidental>")
        + "<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>"
        + "<note><pitch><step>D</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice><stem>down</stem>"
          "</note>");
    // The last note has no type, so its value comes from the duration: 2 divisions at 1 to the
    // quarter make a half, code 3. It starts at 86016, which is two quarters: one for the whole
    // chord and one for the rest.
    EXPECT_EQ(dump, "0/0 t0 v0:note4u 0x88005 0x88007 0x88009acc0x20\n"
                    "0/0 t43008 v0:rest4\n"
                    "0/0 t86016 v0:note3d 0x87fff\n");
}

TEST_F(MusicXmlImportMusic, DurationsWithoutTypeAndUnusableNotes)
{
    // Divisions are 2 here. The first note's 3 make a dotted quarter, 64512 units. The two
    // unusable notes take 1 each, together one quarter, and become a single rest from 64512 to
    // 107520. B in octave 12 would be MIDI key 167, above the limit of 127. The last note's 7 make
    // a half with two dots, which runs past the end of the 4/4 bar and is still kept whole.
    ASSERT_TRUE(Import(Partwise(ScorePart("P1", "A"),
                                "<part id=\"P1\"><measure><attributes><divisions>2</divisions>"
                                "<time><beats>4</beats><beat-type>4</beat-type></time>"
                                "<clef><sign>G</sign><line>2</line></clef></attributes>"
                                "<note><pitch><step>B</step><octave>4</octave></pitch><duration>3</duration></note>"
                                "<note><pitch><step>B</step><octave>4</octave></pitch><duration>1</duration>"
                                "<type>maxima-ish</type></note>"
                                "<note><pitch><step>B</step><octave>12</octave></pitch><duration>1</duration>"
                                "<type>eighth</type></note>"
                                "<note><pitch><step>B</step><octave>4</octave></pitch><duration>7</duration></note>"
                                "</measure></part>")));
    // The unknown type and the octave MIDI cannot play insert nothing, not
    // even an event; the time they take stays as a hidden rest, so the last
    // note starts where the file has it.
    EXPECT_EQ(DumpMusic(*m_pPart), "0/0 t0 v0:note4u 0x88004.\n"
                                   "0/0 t64512 v0:rest4\n"
                                   "0/0 t107520 v0:note3u 0x88004..\n");
}

TEST_F(MusicXmlImportMusic, VoicesGraceNotesAndForwardRests)
{
    // In divisions: the half fills 0 to 2 in slot 0 and the backup returns to 0 for voice 6. The
    // forward for voice 2 lands in slot 1 as well, (2 - 1) mod 4, and so carries on where voice 6
    // stopped. The plain forward moves from 2 to 3, where voice 0 begins, at 3 * 43008 = 129024.
    const std::string dump = Import1(
        "<note><grace slash=\"yes\"/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice>"
        "<type>eighth</type></note>"
        "<note><grace/><pitch><step>E</step><octave>5</octave></pitch><voice>1</voice><type>16th</type></note>"
        + Note("F", 5, "<voice>1</voice>", 2, "half") + "<backup><duration>2</duration></backup>"
        + Note("A", 4, "<voice>6</voice>", 1) + "<forward><duration>1</duration><voice>2</voice></forward>"
        + "<forward><duration>1</duration></forward>" + Note("C", 5, "<voice>0</voice>"));
    // Voice 6 takes slot 1 ((6 - 1) mod 4); a forward with a voice leaves
    // a rest, one without only moves t; voice 0 takes the slot that ends
    // nearest before it, and a hidden rest keeps it at its time.
    EXPECT_EQ(dump, "0/0 grace1 v0:note5u 0x88006\n"
                    "0/0 grace2 v0:note6u 0x88007\n"
                    "0/0 t8601 v0:note3u 0x88008 v1:note4u 0x88003\n"
                    "0/0 t43008 v1:rest4\n"
                    "0/0 t86016 v1:rest4\n"
                    "0/0 t129024 v1:note4u 0x88005\n");
}

TEST_F(MusicXmlImportMusic, AlterAloneSpellsTheAccidental)
{
    // In G major: F#5 needs no sign, F5 a natural, Bb4 a flat; an
    // accidental element wins.
    const std::string dump = Import1(
        "<note><pitch><step>F</step><alter>1</alter><octave>5</octave></pitch><duration>1</duration>"
        "<voice>1</voice><type>quarter</type></note>"
        + Note("F", 5, "<voice>1</voice>")
        + "<note><pitch><step>B</step><alter>-1</alter><octave>4</octave></pitch><duration>1</duration>"
          "<voice>1</voice><type>quarter</type></note>"
          "<note><pitch><step>C</step><alter>2</alter><octave>5</octave></pitch><duration>1</duration>"
          "<voice>1</voice><type>quarter</type><accidental>sharp</accidental></note>",
        std::string(), "<key><fifths>1</fifths></key>");
    // A note without an alter element counts as unaltered, so the second F has to cancel the key's
    // sharp with a natural, 0x8. The last note has alter 2 but prints 0x80, the single sharp its
    // accidental element names, and not 0xC0, the double sharp.
    EXPECT_EQ(dump, "0/0 t0 v0:note4u 0x88008\n"
                    "0/0 t43008 v0:note4u 0x88008acc0x8\n"
                    "0/0 t86016 v0:note4u 0x88004acc0x20\n"
                    "0/0 t129024 v0:note4u 0x88005acc0x80\n");
}

TEST_F(MusicXmlImportMusic, ARestTheFileDoesNotPrintIsHiddenAndLastsItsDuration)
{
    // Writers that fill a voice so may give the rest a type that does not
    // match its duration: the duration decides, and the next note starts
    // after it. A printed rest keeps its type.
    Import1(Note("C", 5, "<voice>1</voice>")
            + "<note print-object=\"no\"><rest/><duration>2</duration><voice>1</voice><type>eighth</type><dot/><dot/>"
              "</note>"
            + Note("D", 5, "<voice>1</voice>"),
            "<measure><note><rest/><duration>1</duration><voice>1</voice><type>half</type></note>"
                + Note("E", 5, "<voice>1</voice>") + "</measure>");
    // DumpNotes is used because DumpMusic shows neither a rest's length in ticks nor whether it is
    // hidden. An eighth with two dots would last 420 ticks at 480 to the quarter, yet the hidden
    // rest lasts 960, its two divisions, and D5 starts at 3 * 43008. The printed rest in the next
    // measure has a duration of one quarter, but its type, a half, puts E5 at 86016.
    EXPECT_EQ(DumpNotes(*m_pPart), "0/0 t0 key72 len480\n"
                                   "0/0 t129024 key74 len480\n"
                                   "0/0 t43008 rest len960 hidden\n"
                                   "0/1 t0 rest len960\n"
                                   "0/1 t86016 key76 len480\n");
}

TEST_F(MusicXmlImportMusic, TiesBeamsAndHooks)
{
    // Each of the beamed notes has a duration of 1, a quarter, but the written type sets the time:
    // an eighth takes 21504 units and a 16th 10752, so the starts are 0, 21504, 32256 and 53760.
    // The hook belongs to the second beam level and neither adds a stem nor makes a beam of its
    // own, hence one beam of 3.
    const std::string dump = Import1(
        Note("C", 5, "<voice>1</voice><beam number=\"1\">begin</beam>", 1, "eighth")
            + Note("D", 5, "<voice>1</voice><beam number=\"1\">continue</beam><beam number=\"2\">backward hook</beam>",
                   1, "16th")
            + Note("E", 5, "<voice>1</voice><beam number=\"1\">end</beam>", 1, "eighth")
            + Note("C", 5, "<tie type=\"start\"/><voice>1</voice>"),
        "<measure>" + Note("C", 5, "<tie type=\"stop\"/><voice>1</voice>")
            + Note("G", 4, "<tie type=\"start\"/><voice>1</voice>")
            + Note("A", 4, "<tie type=\"stop\"/><voice>1</voice>") + "</measure>");
    // The tie from C5 crosses the barline; G4 finds no A4 and stays open.
    EXPECT_EQ(dump, "0/0 t0 v0:note5u 0x88005 beam\n"
                    "0/0 t21504 v0:note6u 0x88006 beam\n"
                    "0/0 t32256 v0:note5u 0x88007 beam\n"
                    "0/0 t53760 v0:note4u 0x88005~\n"
                    "0/1 t0 v0:note4u 0x88005\n"
                    "0/1 t43008 v0:note4u 0x88002\n"
                    "0/1 t86016 v0:note4u 0x88003\n"
                    "0 beam of 3\n");
}

TEST_F(MusicXmlImportMusic, LyricsWithSyllablesExtendsAndVerses)
{
    // Builds a quarter in octave 5 with its lyrics, so that the cases below differ only in step
    // and syllable.
    const auto sung = [](const char* lpszStep, const std::string& lyrics) {
        return Note(lpszStep, 5, "<voice>1</voice>" + lyrics);
    };
    const std::string dump = Import1(
        sung("C", "<lyric number=\"1\"><syllabic>begin</syllabic><text>Hal</text></lyric>"
                  "<lyric number=\"2\"><text>Oh</text></lyric>")
            + sung("D", "<lyric><syllabic>middle</syllabic><text>le</text></lyric>")
            + sung("E", "<lyric number=\"0\"><syllabic>end</syllabic><text>lu</text><extend/></lyric>")
            + sung("F", ""),
        "<measure>" + sung("G", "") + sung("A", "<lyric><text>Ja</text></lyric>") + sung("B", "") + "</measure>");
    // A lyric without a number, or with number 0, goes to the first verse, like number 1. The
    // extend on "lu" puts '_' under the notes that follow without text, past the barline, until
    // "Ja" ends it. B then stays empty because "Ja" has no extend. The second verse has none
    // either, so nothing follows "Oh".
    EXPECT_EQ(dump, "0/0 t0 v0:note4u 0x88005 L0'Hal'- L1'Oh' \n"
                    "0/0 t43008 v0:note4u 0x88006 L0'le'-\n"
                    "0/0 t86016 v0:note4u 0x88007 L0'lu' \n"
                    "0/0 t129024 v0:note4u 0x88008 L0'_'_\n"
                    "0/1 t0 v0:note4u 0x88009 L0'_'_\n"
                    "0/1 t43008 v0:note4u 0x8800a L0'Ja' \n"
                    "0/1 t86016 v0:note4u 0x8800b\n");
}

TEST_F(MusicXmlImportMusic, CrossStaffNotesAndPercussionAndTablature)
{
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Piano")
            + ScorePart("P2", "Drums",
                        "<score-instrument id=\"d1\"><instrument-name>Snare</instrument-name></score-instrument>"
                        "<midi-instrument id=\"d1\"><midi-unpitched>39</midi-unpitched></midi-instrument>"
                        "<score-instrument id=\"d2\"><instrument-name>Big</instrument-name></score-instrument>"
                        "<midi-instrument id=\"d2\"><midi-unpitched>300</midi-unpitched></midi-instrument>")
            + ScorePart("P3", "Guitar"),
        "<part id=\"P1\"><measure><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
        "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
        "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
        "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>eighth</type>"
        "<staff>2</staff><beam number=\"1\">begin</beam></note>"
        "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>eighth</type>"
        "<staff>1</staff><beam number=\"1\">end</beam></note>"
        "<note><pitch><step>G</step><octave>3</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<staff>2</staff></note>"
        "<note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>"
        "<type>quarter</type><staff>1</staff></note>"
        "</measure></part>"
        "<part id=\"P2\"><measure><attributes><clef><sign>percussion</sign></clef></attributes>"
        "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave></unpitched>"
        "<duration>1</duration><instrument id=\"d1\"/><voice>1</voice><type>quarter</type></note>"
        "<note><unpitched><display-step>A</display-step><display-octave>6</display-octave></unpitched>"
        "<duration>1</duration><instrument id=\"d1\"/><voice>1</voice><type>quarter</type></note>"
        "<note><unpitched><display-step>G</display-step><display-octave>4</display-octave></unpitched>"
        "<duration>1</duration><instrument id=\"d2\"/><voice>1</voice><type>quarter</type></note>"
        "</measure></part>"
        "<part id=\"P3\"><measure><attributes><clef><sign>TAB</sign></clef>"
        "<staff-details><staff-lines>6</staff-lines></staff-details></attributes>"
        "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<notations><technical><string>1</string><fret>0</fret></technical></notations></note>"
        "<note><chord/><pitch><step>B</step><octave>3</octave></pitch><duration>1</duration><voice>1</voice>"
        "<type>quarter</type><notations><technical><string>2</string><fret>3</fret></technical></notations></note>"
        "</measure></part>")));
    // Staves are numbered through all the parts: the piano takes 0 and 1, the drums 2 and the
    // guitar 3. The dump is cut where the first "2/0" stands to compare the piano alone; its upper
    // staff prints nothing, because its notes were taken into the stems and beam of the staff
    // below.
    const std::string dump = DumpMusic(*m_pPart);
    // The beam begun on staff 2 takes the staff 1 note there, marked as
    // shown on the staff above; the chord's G4 stands above its G3 stem.
    EXPECT_EQ(dump.substr(0, dump.find("2/0")), "1/0 t0 v0:note5u 0x8800a beam\n"
                                                "1/0 t21504 v0:note5d 0x208000 beam\n"
                                                "1/0 t43008 v0:note4u 0x88007 0x208002\n"
                                                "1 beam of 2\n");
    // The file counts midi-unpitched from 1, so 39 has to arrive as key 38.
    const CStaff* pDrums = m_pPart->GetSystemManager()->GetStaff(2);
    EXPECT_EQ(GetPercussionKey(pDrums->GetPercussionMap(), 5, 0x88000), 38);
    // Drum heads are placed by their display step and octave, not by their sound: A6 lies 17 steps
    // above E4 and prints as 0x88011. The third note keeps its place though its instrument gives
    // 300, which is no MIDI key. On the guitar, strings 1 and 2 become indexes 5 and 4 of the one
    // stem.
    EXPECT_EQ(dump.substr(dump.find("2/0")), "2/0 t0 v0:note4u 0x88000\n"
                                             "2/0 t43008 v0:note4u 0x88011\n"
                                             "2/0 t86016 v0:note4u 0x88002\n"
                                             "3/0 t0 v0:tab4 s5f0 s4f3\n");
}

TEST_F(MusicXmlImportMusic, SlursTupletsAndArticulations)
{
    // Three of these fill a quarter: the later divisions of 6 make each 2 divisions long, 14336
    // units.
    const auto eighth = [](const char* lpszStep, const std::string& notations) {
        return "<note><pitch><step>" + std::string(lpszStep)
               + "</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice><type>eighth</type>"
                 "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>"
                 "<notations>"
               + notations + "</notations></note>";
    };
    const std::string dump = Import1(
        eighth("C", "<tuplet type=\"start\"/><slur number=\"1\" type=\"start\" placement=\"below\"/>"
                    "<articulations><accent placement=\"below\"/><staccato/></articulations>")
            + eighth("D", "<slur number=\"2\" type=\"start\"/><slur number=\"7\" type=\"stop\"/>")
            + eighth("E", "<tuplet type=\"stop\"/><slur number=\"1\" type=\"stop\"/>")
            + "<note><pitch><step>F</step><octave>5</octave></pitch><duration>8</duration><voice>1</voice>"
              "<type>half</type><notations><slur number=\"2\" type=\"stop\"/>"
              "<articulations><tenuto/><strong-accent placement=\"above\"/></articulations></notations></note>",
        std::string(), "<divisions>6</divisions>");
    // The triplet's bracket is made when its stop arrives; the layout that
    // ends the import moves its first note right past where the bracket's
    // begin marker stood, and the note stays in the triplet.
    EXPECT_EQ(dump, "0/0 t0 v0:note5u 0x88005 art0=-1 art1=1\n"
                    "0/0 t14336 v0:note5u 0x88006\n"
                    "0/0 t28672 v0:note5u 0x88007\n"
                    "0/0 t43008 v0:note3u 0x88008 art2=-1 art4=-1\n"
                    "0 slur m0<t0-m0<t43008 of 3 v0 below\n"
                    "0 tuplet m0<t0-m0<t43008 3:2 '3' of 3 v0\n"
                    "0 slur m0<t14336-m0<end of 3 v0 above\n");
}

TEST_F(MusicXmlImportMusic, ATupletKeepsItsNotesWhenTheirVoiceTakesAnotherSlot)
{
    // Voice 2 is read into slot 1; the reordering at the end of the bar
    // moves the upper voice into slot 0, and the triplet goes with it.
    const auto eighth = [](const std::string& notations) {
        // Each lasts 2 of 6 divisions, so the three end at 6. The backup of 2 then puts the rest
        // of voice 1 at 4, the time of the third note, and both share the event at 28672.
        return "<note><pitch><step>A</step><octave>5</octave></pitch><duration>2</duration><voice>2</voice>"
               "<type>eighth</type><time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
               "</time-modification><notations>"
               + notations + "</notations></note>";
    };
    const std::string dump = Import1(eighth("<tuplet type=\"start\"/>") + eighth("") + eighth("<tuplet type=\"stop\"/>")
                                         + "<backup><duration>2</duration></backup>"
                                           "<note><rest/><duration>6</duration><voice>1</voice><type>quarter</type></note>",
                                     std::string(), "<divisions>6</divisions>");
    // The v0 at the end of the tuplet line is the point of the test: a bracket still bound to the
    // slot the notes were read into would print v1, or lose its elements to the rest that stands
    // there now.
    EXPECT_EQ(dump, "0/0 t0 v0:note5u 0x8800a\n"
                    "0/0 t14336 v0:note5u 0x8800a\n"
                    "0/0 t28672 v0:note5u 0x8800a v1:rest4\n"
                    "0 tuplet m0<t0-m0<end 3:2 '3' of 3 v0\n");
}

TEST_F(MusicXmlImportMusic, TupletTextsAndMeasureBounds)
{
    struct Case {
        int nActual;
        int nNormal;
        const char* lpszText;
    };
    // The text is the first number alone for 5:4 and 2:3, while 7:8 is written out in full.
    const Case cases[] = {{5, 4, "5"}, {7, 8, "7:8"}, {2, 3, "2"}};
    for (const Case& c : cases) {
        // One test runs several imports, so the fixture is put back before each of them; otherwise
        // a case could meet the score of the one before.
        Reset();
        const std::string note = "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                                 "<voice>1</voice><type>16th</type><time-modification><actual-notes>"
                                 + std::to_string(c.nActual) + "</actual-notes><normal-notes>"
                                 + std::to_string(c.nNormal)
                                 + "</normal-notes></time-modification><notations><tuplet/></notations></note>";
        const std::string dump = Import1(note, "<measure>" + note + "</measure>");
        // No tuplet crosses the barline: the next measure begins its own.
        const std::string ratio =
            std::to_string(c.nActual) + ":" + std::to_string(c.nNormal) + " '" + c.lpszText + "'";
        // The tuplet element has no type, neither start nor stop, and still makes a bracket around
        // its single note. Only the part of the line up to the element count is looked for, so the
        // slot after it does not matter here.
        EXPECT_NE(dump.find("0 tuplet m0<t0-m0<end " + ratio + " of 1"), std::string::npos) << dump;
        EXPECT_NE(dump.find("0 tuplet m1<t0-m1<end " + ratio + " of 1"), std::string::npos) << dump;
    }
}

TEST_F(MusicXmlImportMusic, SlurEndingOnAnotherStaffEndsInTheStartStaff)
{
    // The backup and forward of one division cancel out, so the bass note of voice 5 still starts
    // on the second quarter. The slur starts in the upper staff and its stop is read in the lower
    // one.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Piano"),
        "<part id=\"P1\"><measure><attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type>"
        "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
        "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
        "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<staff>1</staff><notations><slur type=\"start\"/></notations></note>"
        "<backup><duration>1</duration></backup><forward><duration>1</duration></forward>"
        "<note><pitch><step>C</step><octave>3</octave></pitch><duration>1</duration><voice>5</voice><type>quarter</type>"
        "<staff>2</staff><notations><slur type=\"stop\"/></notations></note></measure></part>")));
    // The slur has to stay in staff 0 with the start note as its one anchor. No event of that
    // staff follows its end marker, hence <end. The second check makes sure that the stop left no
    // slur in the lower staff as well.
    const std::string dump = DumpMusic(*m_pPart);
    EXPECT_NE(dump.find("0 slur m0<t0-m0<end of 1 v0 above\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("1 slur"), std::string::npos) << dump;
}

TEST_F(MusicXmlImportMusic, DirectionsDynamicsWedgesPedalsTempo)
{
    // The optional text goes beside direction-type, not into it, which is where the voice of a
    // direction belongs.
    const auto direction = [](const std::string& types, const std::string& more = std::string()) {
        return "<direction><direction-type>" + types + "</direction-type>" + more + "</direction>";
    };
    const std::string dump = Import1(
        direction("<dynamics><mf/><sfz/><pppppp/></dynamics>") + direction("<wedge type=\"crescendo\"/>")
            + direction("<pedal/>") + direction("<pedal type=\"change\"/>")
            + direction("<metronome><beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>300</per-minute>"
                        "</metronome>")
            + direction("<words>Allegro</words>") + direction("<words>Allegro ma non troppo</words>")
            + direction("<words>allegro</words>")
            + Note("C", 5, "<voice>1</voice><notations><dynamics><p/></dynamics></notations>", 2, "half")
            + direction("<pedal type=\"stop\"/><metronome><per-minute>fast</per-minute></metronome>"),
        "<measure><forward><duration>2</duration></forward>"
            + direction("<wedge type=\"stop\"/><metronome><beat-unit>half</beat-unit><per-minute>10</per-minute>"
                        "</metronome>",
                        "<voice>2</voice>")
            + "</measure>");
    // Tempos are held between 30 and 200: 300 becomes 200 and 10 becomes 30. The dynamics pppppp
    // has no symbol and leaves nothing, while the p among the note's notations prints as dyn5,
    // like one from a direction. Three words directions leave a single tempo word. The hairpin's
    // start names no voice, so its v1 comes from the stop's voice 2, and it ends at m1<end because
    // the plain forward inserts no event.
    EXPECT_EQ(dump, "0/0 dyn7\n"
                    "0/0 dyn13\n"
                    "0/0 dyn5\n"
                    "0/0 t0 v0:note3u 0x88005\n"
                    "0/0 pedal1\n"
                    "0/0 tempo4.1=200\n"
                    "0/0 word5\n"
                    "0/0 pedal0\n"
                    "0/0 tempo4.0=200\n"
                    "0/1 tempo3.0=30\n"
                    "0 hairpin1 m0<end-m1<end v1\n");
}

TEST_F(MusicXmlImportMusic, HarmonyRootsKindsDegreesAndFrames)
{
    // Roots and basses hold the letter from C = 1 to B = 7, plus 0x80 for a flat and 0x40 for a
    // sharp: B flat is 0x87 and the bass F sharp 0x44. The kind is split into quality, extension
    // and alterations, so minor-seventh gives 'min' and '7', while major-minor gives 'min' and
    // '(maj7)'. Degrees are added to the alterations, in parentheses when the kind asks for them.
    const std::string dump = Import1(
        Note("C", 5, "<voice>1</voice>")
        + "<harmony><root><root-step>B</root-step><root-alter>-1</root-alter></root><kind>minor-seventh</kind>"
          "<bass><bass-step>F</bass-step><bass-alter>1</bass-alter></bass></harmony>"
          "<harmony print-object=\"no\" print-frame=\"no\"><root><root-step>C</root-step></root>"
          "<kind>major-minor</kind></harmony>"
        + Note("D", 5, "<voice>1</voice>")
        + "<harmony print-frame=\"yes\"><root><root-step>G</root-step></root>"
          "<kind parentheses-degrees=\"yes\">dominant</kind>"
          "<degree><degree-value>9</degree-value><degree-alter>-1</degree-alter><degree-type>alter</degree-type></degree>"
          "<degree><degree-value>13</degree-value><degree-alter>0</degree-alter><degree-type>add</degree-type></degree>"
          "<frame><frame-strings>6</frame-strings><frame-frets>4</frame-frets><first-fret>3</first-fret>"
          "<frame-note><string>6</string><fret>3</fret><barre type=\"start\"/></frame-note>"
          "<frame-note><string>1</string><fret>3</fret><barre type=\"stop\"/></frame-note>"
          "<frame-note><string>5</string><fret>5</fret></frame-note></frame></harmony>"
          "<harmony><root><root-step>H</root-step></root><kind>major</kind></harmony>"
          "<harmony><root><root-step>C</root-step></root><kind>none</kind></harmony>"
        + Note("E", 5, "<voice>1</voice>"));
    // The two chords at one position share the room from the event before
    // and keep their order; unknown root letters and the kind "none" drop
    // the chord.
    EXPECT_EQ(dump, "0/0 t0 v0:note4u 0x88005\n"
                    "0/0 chord@9194 0x87 'min' '7' '' bass 0x44 mode 0 shape 0x65 first 0 [0x0 0x0 0x0 0x0 0x0 0x0]\n"
                    "0/0 t43008 v0:note4u 0x88006\n"
                    "0/0 chord@11137 0x1 'min' '' '(maj7)' bass 0x0 mode 3 hidden shape 0x65 first 0 [0x0 0x0 0x0 0x0 0x0 0x0]\n"
                    "0/0 chord@18908 0x5 '' '7' '(b9add13)' bass 0x0 mode 2 shape 0x65 first 3 [0x5191 0x13 0x20 0x20 0x20 0x11]\n"
                    "0/0 t86016 v0:note4u 0x88007\n");
}

// An offset in divisions moves the chord from the note it precedes (the
// first chord to the third note, the second back to the bar's start); an
// open string stays open under a first fret, and the highest fret of the
// frame is in it.
TEST_F(MusicXmlImportMusic, HarmonyOffsetsAndFrameEdges)
{
    // In divisions: the first chord is read at 0 and its offset of 2 takes it to 2, the third
    // quarter. The second is read at 1, and 1 - 9 would lie before the bar, so it stops at 0. That
    // is why the D chord comes out ahead of the C chord.
    const std::string dump = Import1(
        "<harmony><root><root-step>C</root-step></root><kind>major</kind><offset>2</offset></harmony>"
        + Note("C", 5, "<voice>1</voice>")
        + "<harmony><root><root-step>D</root-step></root><kind>major</kind><offset>-9</offset>"
          "<frame><frame-strings>4</frame-strings><frame-frets>3</frame-frets><first-fret>5</first-fret>"
          "<frame-note><string>4</string><fret>0</fret></frame-note>"
          "<frame-note><string>3</string><fret>7</fret></frame-note>"
          "<frame-note><string>2</string><fret>5</fret></frame-note></frame></harmony>"
        + Note("D", 5, "<voice>1</voice>") + Note("E", 5, "<voice>1</voice>"));
    // Strings run from the highest number in the file to string 1, and a fret is stored as 0x10
    // plus its place counted from the first fret: 7 under first fret 5 gives 0x13 and 5 gives
    // 0x11. The open string stays 0x10 and the string the frame does not name is 0x20. A chord
    // without a frame has zeros instead.
    EXPECT_EQ(dump, "0/0 t0 v0:note4u 0x88005\n"
                    "0/0 chord@3366 0x2 '' '' '' bass 0x0 mode 0 shape 0x44 first 5 [0x10 0x13 0x11 0x20]\n"
                    "0/0 t43008 v0:note4u 0x88006\n"
                    "0/0 chord@18908 0x1 '' '' '' bass 0x0 mode 0 shape 0x65 first 0 [0x0 0x0 0x0 0x0 0x0 0x0]\n"
                    "0/0 t86016 v0:note4u 0x88007\n");
}

TEST_F(MusicXmlImportMusic, HostileStringAndFretNumbersMakeNoHead)
{
    // On six lines a string number is turned round by subtracting it from 6, and with -2147483647
    // that result would not fit an int. The fret 99999999999 does not fit one either.
    ASSERT_TRUE(Import(Partwise(
        ScorePart("P1", "Guitar"),
        "<part id=\"P1\"><measure><attributes><divisions>1</divisions><clef><sign>TAB</sign></clef>"
        "<staff-details><staff-lines>6</staff-lines></staff-details></attributes>"
        "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<notations><technical><string>-2147483647</string><fret>99999999999</fret></technical></notations></note>"
        "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>"
        "<notations><technical><string>6</string><fret>99999999999</fret></technical></notations></note>"
        "</measure></part>")));
    // The first note keeps its stem and its quarter of time but gets no head, so the second still
    // starts at 43008. The second note's string is valid, so its head is made and the fret is held
    // at 99.
    EXPECT_EQ(DumpMusic(*m_pPart), "0/0 t0 v0:tab4\n0/0 t43008 v0:tab4 s0f99\n");
}

// The hand-written files imitate other programs' output.
TEST_F(MusicXmlImportMusic, FixturesImportToTheirMusic)
{
    struct Case {
        const char* lpszFile;
        const char* lpszDump;
    };
    // The tuplet times can be checked by hand. A 16th in 5:4 takes 10752 * 4 / 5 = 8601 units,
    // rounded down for each note, so the second measure runs 43008, 51609, 60210. A 32nd in 7:8
    // takes 5376 * 8 / 7 = 6144, which leads on to 66354 and 72498. The hairpin's v-1 stands for
    // no voice at all.
    const Case cases[] = {
        {"piano-notes.musicxml",
         "0/0 grace1 v0:note5u 0x88004\n"
         "0/0 t8601 v0:note5u 0x88005 art0=-1 beam\n"
         "0/0 t21504 v0:note5u 0x88006 art1=1 beam\n"
         "0/0 dyn6\n"
         "0/0 tempo4.0=96\n"
         "0/0 word6\n"
         "0/0 t43008 v0:note5u 0x88007 beam\n"
         "0/0 t57344 v0:note5u 0x88008 beam\n"
         "0/0 t71680 v0:note5u 0x88009 art4=-1 beam\n"
         "0/0 t86016 v0:note3d 0x8800a~ 0x8800c\n"
         "0/1 dyn9\n"
         "0/1 t0 v0:note4d 0x8800a\n"
         "0/1 t43008 v0:note6u 0x88004acc0x8 beam\n"
         "0/1 t51609 v0:note6u 0x88004 beam\n"
         "0/1 t60210 v0:note7u 0x88005\n"
         "0/1 t66354 v0:note7u 0x88006\n"
         "0/1 t72498 v0:rest4\n"
         "0 beam of 2\n"
         "0 beam of 3\n"
         "0 tuplet m0<t43008-m0<t86016 3:2 '3' of 3 v0\n"
         "0 slur m0<t8601-m0<end of 6 v0 above\n"
         "0 hairpin1 m0<t8601-m1<t43008 v-1\n"
         "0 beam of 2\n"
         "0 tuplet m1<t43008-m1<t60210 5:4 '5' of 2 v0\n"
         "0 tuplet m1<t60210-m1<t72498 7:8 '7:8' of 2 v0\n"
         "1/0 t0 v0:note3d 0x88006 0x88008\n"
         "1/0 t86016 v0:rest4\n"
         "1/0 t129024 v0:note5u 0x88003 beam v1:note3d 0x87ffe\n"
         "1/0 t150528 v0:note6d 0x208002 beam\n"
         "1/0 t161280 v0:rest7\n"
         "1/0 pedal1\n"
         "1/1 t0 v0:rest2\n"
         "1/1 pedal0\n"
         "1 beam of 2\n"
         "1 slur m0<t129024-m0<t161280 of 2 v0 above\n"},
        {"song-lyrics.xml",
         "0/0 t0 v0:note4u 0x88001 L0'Ma'- L1'Hey' \n"
         "0/0 chord@3366 0x2 '' '' '' bass 0x0 mode 2 shape 0x65 first 0 [0x20 0x20 0x10 0x12 0x13 0x12]\n"
         "0/0 t43008 v0:note4u 0x88003 L0'ry'  L1'did'-\n"
         "0/0 t86016 v0:note4d 0x88004 L0'_'_ L1'dle' \n"
         "0/1 t0 v0:note3d 0x88006 L0'_'_ L1'the' \n"
         "0/1 chord@3366 0x7 'min' '7' '(add9)' bass 0x44 mode 0 shape 0x65 first 0 [0x0 0x0 0x0 0x0 0x0 0x0]\n"
         "0/1 chord@22406 0x83 '' '7' '#5' bass 0x0 mode 0 shape 0x65 first 0 [0x0 0x0 0x0 0x0 0x0 0x0]\n"
         "0/1 t86016 v0:note4d 0x88005 L0'had'  L1'cat' \n"},
        {"drums-tab.musicxml",
         "0/0 t0 v0:note5u 0x88001 0x88009 beam\n"
         "0/0 t21504 v0:note5u 0x88009 beam\n"
         "0/0 t43008 v0:note4u 0x88005\n"
         "0 beam of 2\n"
         "1/0 t0 v0:tab4 s2f2 s3f4\n"
         "1/0 t43008 v0:tab4 s3f1\n"},
    };
    for (const Case& c : cases) {
        Reset();
        // A file that does not import ends the test here, as the dump below needs a part to read.
        // The file name goes into both messages because the cases share the same lines.
        ASSERT_TRUE(ImportFile(QStringLiteral(TV_TEST_DATA "/musicxml/") + c.lpszFile)) << c.lpszFile;
        EXPECT_EQ(DumpMusic(*m_pPart), c.lpszDump) << c.lpszFile;
    }
}

} // namespace
} // namespace tv
