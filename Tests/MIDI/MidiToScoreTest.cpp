/*
 * Checks how MIDI notes become written music, and how single measures are written anew after a
 * note is edited. Conversion tests fill a source model in ticks, 120 to the quarter, with AddTrack
 * first, then AddNote, then Convert, and compare a bar of the target score as text from
 * NotatedVoiceText. The renotation tests start from CRenotatedScore, which converts once and
 * builds the target's own MIDI model; they edit notes there and compare its State before the edit,
 * after it, after undo and after redo. The last test takes a played file through quantising, score
 * and MusicXML and expects the same notes back.
 */
#include "../TestData.h"
#include "ConversionDocument.h"
#include "MidiTestModel.h"
#include "IO/MusicXML_Export/MusicXmlWriter.h"
#include "IO/MusicXML_Import/TVXmlDocument.h"
#include "MIDI/MidiFileReader.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiToScore.h"
#include "MIDI/MidiVoiceNotation.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/StemChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TupletChunk.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

namespace tv {
namespace {

using midi_test::ConversionDocument;

// The measure's chunks of a voice in time order: a rest as "R" and its
// value (4 a quarter, 5 an eighth ...), a chord as its value and keys; ".n"
// for dots, "~" for a tie on, "t" for a tuplet member.
std::string NotatedVoiceText(const CMeasure* pMeasure, int nVoice)
{
    std::string text;
    for (const auto& pChunk : pMeasure->GetChunks()) {
        // Chunks that are not vertical events, such as clefs, barlines and tempo marks, are passed
        // over, and so is an event in which the voice has neither chord nor rest.
        const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        const CDurationChunk* pVoice = pEvent != nullptr ? pEvent->GetVoiceChunk(nVoice) : nullptr;
        if (pVoice == nullptr)
            continue;
        const auto* pStem = TagCast<CStemChunk>(pVoice);
        text += pStem != nullptr ? "" : "R";
        text += std::to_string(pVoice->GetNoteValue());
        if (pVoice->GetDots() != 0)
            text += "." + std::to_string(pVoice->GetDots());
        if (pVoice->GetTuplet(0) != nullptr)
            text += "t";
        if (pStem != nullptr) {
            // Only the tie leading on is marked, so the head that receives it looks like a plain
            // one: a quarter tied to a sixteenth reads "4:60~ 6:60".
            for (const CNoteChunk* pHead : pStem->GetHeads())
                text += ":" + std::to_string(pHead->GetMidiKey(TRUE)) + (pHead->GetTiedNext() != nullptr ? "~" : "");
        }
        // The space also follows the last item, so the expected strings end in one.
        text += " ";
    }
    return text;
}

// A MIDI-only source model at 120 ticks a quarter and the score of a second
// document it is converted into.
class CMidiToScoreModels {
public:
    // A part with its first track and one note track of bars of the meter.
    CMidiTrack* AddTrack(int nBars, int nNumerator = 4, int nDenominator = 4)
    {
        // The part goes behind those already there. It has its first track at index 0, so the one
        // appended here is index 1, the default track of AddNote.
        CMidiPart* pPart = source.midi.AddPart(source.midi.GetPartCount());
        pPart->AppendTrack(std::make_unique<CMidiTrack>(source.midi.NextObjectId(), FALSE));
        for (int i = 0; i < nBars; ++i)
            pPart->AppendBar(TRUE)->SetTimeSignature(CMidiMeter{nNumerator, nDenominator, 24, 8});
        // The bars get their meters only after they are appended, so the start ticks are worked
        // out again from bar 0. AddNote finds its measure and offset by them: a 4/4 bar is 480
        // ticks, a 5/4 bar 600.
        pPart->GetBarByIndex(0)->RecomputeStartTicks();
        m_pTrack = pPart->GetTrack(1);
        return m_pTrack;
    }

    // Both models empty again, for the next case of a table.
    void Reset()
    {
        // AddTrack has to follow before the next AddNote, since only AddTrack sets m_pTrack to a
        // track of the refilled model.
        source.midi.RemoveAllParts();
        while (target.score.GetPartCount() > 0)
            target.score.RemovePartAt(0);
        m_pInstrument = nullptr;
    }

    // nTick counts from the start of the piece, not of the bar. A null pTrack means the track made
    // by the last AddTrack.
    CMidiNote* AddNote(int nTick, int nDuration, int nKey = 60, CMidiTrack* pTrack = nullptr)
    {
        pTrack = pTrack != nullptr ? pTrack : m_pTrack;
        CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE);
        // The event stores its offset in the measure: tick 600 in 4/4 is offset 120 of bar 1. The
        // length of 1 is a placeholder until PlaceNote below sets the real one.
        auto pNote = std::make_unique<CMidiNote>(source.midi.NextObjectId(), nKey, 100, nTick - pMeasure->GetStartTick(), 1);
        auto* pAdded = static_cast<CMidiNote*>(pMeasure->AddEvent(std::move(pNote)));
        if (m_pInstrument != nullptr)
            pAdded->SetInstrument(m_pInstrument);
        // PlaceNote needs the note already in a measure. A note running over a bar line becomes a
        // chain of pieces: 700 ticks from 360 reach into three 4/4 bars.
        pTrack->PlaceNote(pAdded, nTick, nDuration);
        return pAdded;
    }

    // Unlike AddNote this takes a bar index and an offset within that bar. The measure owns the
    // event; the pointer is returned so that the caller can fill in the key, tempo or text.
    template <class T>
    T* AddMeta(int nBar, int nOffset, CMidiTrack* pTrack)
    {
        auto pEvent = std::make_unique<T>(source.midi.NextObjectId());
        pEvent->SetOffsets(nOffset, nOffset);
        return static_cast<T*>(pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pEvent)));
    }

    // A voice limit of 0 still leaves one voice. The function returns void because ASSERT_TRUE
    // needs that, and a failure in it leaves only this function, not the test that called it.
    void Convert(int nVoiceLimit = 3, int nMeasuresPerSystem = 0)
    {
        ASSERT_TRUE(ConvertMidiToScoreTask(nullptr, &source.midi, &target.score, nVoiceLimit, nMeasuresPerSystem));
    }

    // A converted score has one system for each bar, so the system index is the bar index. The
    // pointer belongs to the target score and must not be kept over a Reset.
    CMeasure* Measure(int nSystem, int nStaff = 0, int nPart = 0) const
    {
        return target.score.GetPart(nPart)->GetSystemManager()->GetStaff(nStaff)->GetMeasure(nSystem);
    }

    midi_test::MidiOnlyDocument source;
    ConversionDocument target;
    CMidiTrack* m_pTrack = nullptr;
    // When set, AddNote gives this instrument to the notes it adds from then on; null leaves them
    // without one. The pointer does not own the instrument.
    CMidiInstrument* m_pInstrument = nullptr;
};

class MidiToScoreTest : public testing::Test, public CMidiToScoreModels {
protected:
    // exchange sets the flag and hands back its former value in one step. The destructor puts that
    // value back, so tests running later in the same process find the flag as it was.
    MidiToScoreTest() : m_bHadNoDialog(CProgressInterface::s_bNoProgressDialog.exchange(true)) {}
    ~MidiToScoreTest() override { CProgressInterface::s_bNoProgressDialog = m_bHadNoDialog; }

private:
    bool m_bHadNoDialog;
};

TEST(MidiVoiceNotationUnitsTest, PlainLengthsBeatRoundingAndTupletFits)
{
    // Lengths count 128 to the quarter here, so a whole is 512 and a 128th is 4. Plain ones are a
    // power of two alone or with one or two dots: 192 is 128 + 64, and 224 is 128 + 64 + 32.
    for (int nLength : {128, 192, 224, 64, 4, 1024, 96})
        EXPECT_TRUE(IsPlainLength(nLength)) << nLength;
    // 160 is 128 + 32, 320 is 256 + 64 and 640 is 512 + 128: what is added is a quarter of the
    // base, where a dot would add half. Zero and negative lengths are refused as well.
    for (int nLength : {0, 160, 320, 640, 42, -128})
        EXPECT_FALSE(IsPlainLength(nLength)) << nLength;
    // The first argument is the length, the second the beat. A length already on a beat stays as
    // it is, and one unit more goes up to the next: 129 with a beat of 64 gives 192.
    EXPECT_EQ(RoundUpToBeat(64, 128), 128);
    EXPECT_EQ(RoundUpToBeat(128, 128), 128);
    EXPECT_EQ(RoundUpToBeat(129, 64), 192);

    struct Case {
        int nDivision, nDuration;
        bool bTuplet;
        tagMidiTupletFit fit;
    };
    // The fit holds the ratio and the written length. At 120 ticks a quarter, 40 is 2/3 of an
    // eighth's 60, hence {2, 3} and 64; 24 is 4/5 of a sixteenth's 30, hence {4, 5} and 32. At 96
    // a quarter, 32 is 2/3 of 48. 150, 180 and 60 need no tuplet, as ties, dots or a plain value
    // write them.
    for (const Case& c : {Case{120, 40, true, {{2, 3}, 64}}, Case{120, 80, true, {{2, 3}, 128}},
                          Case{120, 24, true, {{4, 5}, 32}}, Case{96, 32, true, {{2, 3}, 64}},
                          Case{120, 150, false, {}}, Case{120, 180, false, {}}, Case{120, 60, false, {}}}) {
        SCOPED_TRACE(std::to_string(c.nDivision) + "/" + std::to_string(c.nDuration));
        tagMidiTupletFit fit;
        EXPECT_EQ(IsTupletNote(fit, c.nDivision, c.nDuration) != FALSE, c.bTuplet);
        // The fit counts only when a tuplet was found; the empty one in the other rows is a filler
        // and is not compared.
        if (c.bTuplet) {
            EXPECT_EQ(fit, c.fit);
        }
    }
}

TEST_F(MidiToScoreTest, NoteLengthsBecomeValuesDotsTiesTupletsAndRests)
{
    struct Case {
        std::vector<std::pair<int, int>> notes;   // tick, duration
        std::string expected;
    };
    // Each expected string fills the 480 ticks of the bar. In the first row 150 is 120 + 30, a
    // quarter and a sixteenth, then 90 up to beat 3 is a dotted eighth rest, and the last 240 a
    // half rest.
    const Case cases[] = {
        // Quarter tied to a sixteenth; the rest is cut at beat lines.
        {{{0, 150}}, "4:60~ 6:60 R5.1 R3 "},
        {{{0, 180}}, "4.1:60 R5 R3 "},
        // From the second half of beat 1 to the end of beat 3.
        {{{60, 300}}, "R5 5:60~ 3:60 R4 "},
        {{{0, 40}, {40, 40}, {80, 40}}, "5t:60 5t:60 5t:60 R3.1 "},
        // A gap of 300 ticks: a half and an eighth rest, no tied value.
        {{{300, 180}}, "R3 R5 4.1:60 "},
        {{{0, 480}}, "2:60 "},
        // A note shorter than a 128th is left out, its time a rest.
        {{{0, 2}, {120, 360}}, "R4 3.1:60 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // All rows share one fixture, so notes and parts of the row before have to go first.
        Reset();
        AddTrack(1);
        for (const auto& [nTick, nDuration] : c.notes)
            AddNote(nTick, nDuration);
        Convert();
        EXPECT_EQ(NotatedVoiceText(Measure(0), 0), c.expected);
        // A bar with a note stays shown, whereas one without notes is hidden.
        EXPECT_TRUE(Measure(0)->IsShown());
    }
}

TEST_F(MidiToScoreTest, WholeBeatsThatNoValueHoldsAreSplitLongestFirst)
{
    // Five quarters of 5/4: no value holds them, and halving the beat alone
    // would never reach one.
    AddTrack(1, 5, 4);
    // The note fills the bar's 600 ticks: the whole takes the first 480 and the tied quarter the
    // remaining 120.
    AddNote(0, 600);
    Convert();
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "2:60~ 4:60 ");
}

TEST_F(MidiToScoreTest, AnEmptyMeasureGetsACentredWholeRestAndIsHidden)
{
    AddTrack(2);
    // The note ends exactly on the bar line at 480, so no piece of it reaches bar 1.
    AddNote(0, 480);
    Convert();
    EXPECT_EQ(NotatedVoiceText(Measure(1), 0), "R2 ");
    EXPECT_FALSE(Measure(1)->IsShown());
    // Taking the front chunk relies on the bar holding nothing but its rest, which the size check
    // below confirms.
    const auto* pEvent = TagCast<CVerticalEventChunk>(Measure(1)->GetChunks().front().get());
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetTime(), 0u);
    EXPECT_EQ(Measure(1)->GetChunks().size(), 1u);
}

TEST_F(MidiToScoreTest, EighthsInCompoundMetersStayEighths)
{
    for (int nNumerator : {6, 12, 3}) {
        SCOPED_TRACE(nNumerator);
        Reset();
        AddTrack(1, nNumerator, 8);
        // An eighth is 60 ticks. Keys rising by one make a lost, merged or swapped note show up in
        // the text.
        for (int i = 0; i < nNumerator; ++i)
            AddNote(i * 60, 60, 60 + i);
        Convert();
        std::string expected;
        for (int i = 0; i < nNumerator; ++i)
            expected += "5:" + std::to_string(60 + i) + " ";
        EXPECT_EQ(NotatedVoiceText(Measure(0), 0), expected);
    }
    // A dotted quarter and a note over the beat line of 6/8.
    Reset();
    AddTrack(1, 6, 8);
    AddNote(0, 180);
    AddNote(180, 60, 62);
    // The second beat of 6/8 runs from 180 to 360 and holds an eighth and this quarter. The
    // quarter from 240 stays whole and is not cut at 300 into tied eighths.
    AddNote(240, 120, 64);
    Convert();
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "4.1:60 5:62 4:64 ");
}

TEST_F(MidiToScoreTest, ANoteHeldOverTheBarLineIsTiedAcrossIt)
{
    AddTrack(2);
    // From 360 to 600 the note has 120 ticks on each side of the bar line at 480, one quarter for
    // each bar.
    AddNote(360, 240, 67);
    Convert();
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "R3.1 4:67~ ");
    EXPECT_EQ(NotatedVoiceText(Measure(1), 0), "4:67 R3.1 ");
    // The list may hold other chunks after the last chord, so the loop keeps the latest vertical
    // event instead of taking the last chunk.
    const CVerticalEventChunk* pLast = nullptr;
    for (const auto& pChunk : Measure(0)->GetChunks())
        pLast = TagCast<CVerticalEventChunk>(pChunk.get()) != nullptr ? TagCast<CVerticalEventChunk>(pChunk.get()) : pLast;
    ASSERT_NE(pLast, nullptr);
    const auto* pStem = TagCast<CStemChunk>(pLast->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // The text shows only that a tie leaves the head; here its target is followed to make sure it
    // is a note of the next bar.
    const CNoteBaseChunk* pTied = pStem->GetHead(0)->GetTiedNext();
    ASSERT_NE(pTied, nullptr);
    EXPECT_EQ(pTied->GetStem()->GetVerticalEvent()->GetMeasure(), Measure(1));
}

TEST_F(MidiToScoreTest, ChordsShareAVoiceOnlyWhenTheyEndTogether)
{
    AddTrack(2);
    // In bar 0 both notes run from 0 to 480 and form one chord. In bar 1 both start at 480, but
    // one ends at 960 and the other at 720, so they need two voices.
    AddNote(0, 480, 60);
    AddNote(0, 480, 64);
    AddNote(480, 480, 60);
    AddNote(480, 240, 67);
    Convert();
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "2:60:64 ");
    EXPECT_EQ(NotatedVoiceText(Measure(0), 1), "");
    // The voices are ordered upper one first.
    EXPECT_EQ(NotatedVoiceText(Measure(1), 0), "3:67 R3 ");
    EXPECT_EQ(NotatedVoiceText(Measure(1), 1), "2:60 ");
    // With one voice only, the later note finds none and is left out.
    Reset();
    AddTrack(1);
    AddNote(0, 480, 60);
    // It starts with the first note but ends at 240 and not at 480, so it cannot join that chord,
    // and the limit of 0 gives it no second voice.
    AddNote(0, 240, 67);
    Convert(0);
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "2:60 ");
}

TEST_F(MidiToScoreTest, ClefsFollowTheAverageKeyWithHysteresis)
{
    AddTrack(4);
    // With one note a bar the average is the key itself. 55 sets the bass clef, 65 keeps it, 72
    // changes to treble, and 52 keeps treble although it is lower than the 55 that gave bass. Near
    // the middle the clef before decides.
    const int keys[] = {55, 65, 72, 52};
    for (int i = 0; i < 4; ++i)
        AddNote(i * 480, 480, keys[i]);
    Convert();
    const int expected[] = {CClefChunk::kindBass, CClefChunk::kindBass, CClefChunk::kindTreble, CClefChunk::kindTreble};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Measure(i)->GetStartClef(), nullptr);
        EXPECT_EQ(Measure(i)->GetStartClef()->GetKind(), expected[i]);
    }
    // The key read back from the head is still 55, so its place on the staff fits the bass clef.
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "2:55 ");
}

TEST_F(MidiToScoreTest, ChannelTenMakesAPercussionStaffWithALineAKey)
{
    for (int nKeys : {1, 2}) {
        SCOPED_TRACE(nKeys);
        Reset();
        AddTrack(1);
        // The instrument set owns the instrument. Keeping the pointer in m_pInstrument makes the
        // AddNote calls below use it, and Reset clears it before the next round.
        m_pInstrument = source.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(source.midi.NextObjectId()));
        // Channels count from 0 here, so 9 is MIDI channel 10, the percussion channel of General
        // MIDI.
        m_pInstrument->SetChannel(9);
        AddNote(0, 120, 36);
        if (nKeys == 2)
            AddNote(120, 120, 38);
        Convert();
        EXPECT_EQ(Measure(0)->GetStartClef()->GetKind(), CClefChunk::kindPercussion);
        // One key gives a single line, but two keys give three lines, not two.
        EXPECT_EQ(Measure(0)->GetStaffLineCount(), nKeys == 1 ? 1 : 3);
        EXPECT_EQ(Measure(0)->GetStaff()->GetVoiceSettings(0).channel, 9);
    }
}

TEST_F(MidiToScoreTest, KeySignaturesTempoMarksAndTheDefaultTempoComeFromTheMetaEvents)
{
    AddTrack(2);
    // The key and tempo events go into the part's first track, while the notes stand in its
    // second. The conversion has to bring both together.
    CMidiTrack* pMeta = source.midi.GetPart(0)->GetTrack(0);
    // Negative keys are flats and positive ones sharps. The score keeps number and kind apart, so
    // -3 becomes a count of 3 with KIND_FLATS.
    AddMeta<CMidiMetaKeySignature>(0, 0, pMeta)->SetKey(-3);
    AddMeta<CMidiMetaKeySignature>(1, 0, pMeta)->SetKey(2);
    // Beats per minute are 60,000,000 divided by the microseconds: 500,000 gives 120 and 1,000,000
    // gives 60.
    AddMeta<CMidiTempo>(0, 0, pMeta)->SetMicrosecondsPerQuarter(500000);
    AddMeta<CMidiTempo>(1, 120, pMeta)->SetMicrosecondsPerQuarter(1000000);
    AddNote(0, 480, 63);
    AddNote(480, 120, 61);
    // This note starts 120 ticks into bar 1, where the second tempo event stands, so that mark has
    // a chord to line up with.
    AddNote(600, 360, 61);
    Convert();
    ASSERT_NE(Measure(0)->GetKeySignature(), nullptr);
    EXPECT_EQ(Measure(0)->GetKeySignature()->GetCount(), 3);
    EXPECT_EQ(Measure(0)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_FLATS);
    EXPECT_EQ(Measure(1)->GetKeySignature()->GetCount(), 2);
    EXPECT_EQ(Measure(1)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_SHARPS);
    int nUnit = 0;
    int nDots = 0;
    int nBpm = 0;
    // The piece's default tempo is that of the first tempo event, 120, not of the later 60.
    target.score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nBpm, 120);
    // Each mark stands at its beat: the first on the bar's first note, the
    // second (one quarter in, x = 0x2000 before spacing) on the second.
    std::vector<std::pair<int, int>> marks;
    std::vector<int> events;
    for (int i = 0; i < 2; ++i) {
        for (const auto& pChunk : Measure(i)->GetChunks()) {
            if (const auto* pMark = TagCast<CTempoMarkChunk>(pChunk.get()))
                marks.emplace_back(pMark->GetPosition(), pMark->GetTempo());
            if (TagCast<CVerticalEventChunk>(pChunk.get()) != nullptr)
                events.push_back(pChunk->GetPosition());
        }
    }
    // One chord in bar 0 and two in bar 1, so events[2] is the one at tick 600. The count is
    // asserted first because the next line indexes the list.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{events[0], 120}, {events[2], 60}}));
    // The expected counts are the remainders by 8 with the sign kept: 9 gives 1, -15 gives -7 and
    // 16 gives 0, while 7 stays.
    for (const auto& [nKey, nFolded] : {std::pair{9, 1}, {-9, -1}, {7, 7}, {-15, -7}, {16, 0}, {0, 0}})
        EXPECT_EQ(FoldMidiKeyCount(nKey), nFolded) << nKey;
}

TEST_F(MidiToScoreTest, LyricsBecomeSyllablesWithTheirConnectors)
{
    AddTrack(1);
    for (int i = 0; i < 4; ++i)
        AddNote(i * 120, 120, 60 + i);
    const char* texts[] = {"Hal", "le ", "lu", ""};
    // The texts go into the note track itself at the notes' own ticks, which is how each finds its
    // chord.
    for (int i = 0; i < 4; ++i)
        AddMeta<CMidiLyricText>(0, i * 120, m_pTrack)->SetString(texts[i]);
    Convert();
    std::string text;
    for (const auto& pChunk : Measure(0)->GetChunks()) {
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get())) {
            const tagLyric lyric = pEvent->GetLyric(0);
            // "Hal" ends without a space, so a hyphen joins it to the next syllable. The space at
            // the end of "le " closes the word and becomes its separator.
            text += std::string(lyric.text.GetString()) + lyric.separator + "|";
        }
    }
    EXPECT_EQ(text, "Hal-|le |lu_|_ |");
}

TEST_F(MidiToScoreTest, MeasuresPerSystemKeepThatManyBarsTogether)
{
    AddTrack(9);
    for (int i = 0; i < 9; ++i)
        AddNote(i * 480, 480);
    Convert(3, 4);
    CSystemManager* pSystems = target.score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pSystems->GetSystemCount(), 9);
    std::string kept;
    // A "|" stands for a bar that may start a new system, a "k" for one held to the bar before.
    // With four bars together the free ones are 0, 4 and 8.
    for (int i = 0; i < 9; ++i)
        kept += pSystems->GetSystem(i)->IsKeptWithPrevious() ? "k" : "|";
    EXPECT_EQ(kept, "|kkk|kkk|");
    EXPECT_EQ(pSystems->GetSystem(8)->GetRightBarline()->GetParam(CBarlineChunk::paramKind), 3);
}

TEST_F(MidiToScoreTest, TheRoadQuantisesSplitsAndConvertsIntoTheNewDocument)
{
    AddTrack(2);
    // Played unevenly on purpose: 7 to 120 and 118 to 243. With a grid of 60 and a tolerance of 20
    // these become 0 to 120 and 120 to 240, two clean quarters.
    AddNote(7, 113, 60);
    AddNote(118, 125, 64);
    source.midi.SetSmfFormat(1);
    const MidiToScoreOptions options = MidiToScoreOptions::FromChoices(source.midi, 4, 4, 2, 3, FALSE, TRUE, TRUE, 0);
    EXPECT_EQ(options.nOnsetGrid, 60);
    EXPECT_EQ(options.nTolerance, 20);
    bool bAsked = false;
    // The callback supplies the target while the context with the source is current. Run finds its
    // input only through that context, so it works inside the callback and not after it.
    EXPECT_TRUE(ConvertMidiToScore(&source.midi, options, [&] {
        bAsked = true;
        EXPECT_NE(MidiToScoreContext::GetCurrent(), nullptr);
        return MidiToScoreContext::Run(&target.score);
    }));
    // Without this check a callback that was never called would also skip the expectation inside
    // it.
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(MidiToScoreContext::GetCurrent(), nullptr);
    EXPECT_EQ(NotatedVoiceText(Measure(0), 0), "4:60 4:64 R3 ");
    // Without the context nothing is converted.
    EXPECT_FALSE(MidiToScoreContext::Run(&target.score));
}

TEST_F(MidiToScoreTest, AnEditedNoteNamesTheMeasuresOfAllItsPiecesOnceInBarAndTrackOrder)
{
    AddTrack(4);
    CMidiPart* pPart = source.midi.GetPart(0);
    // The note runs from 360 to 1060 and so has pieces in bars 0, 1 and 2, but none in bar 3.
    CMidiNote* pLong = AddNote(360, 700, 60);
    CMidiNote* pShort = AddNote(600, 60, 64);
    std::vector<CMidiMeasure*> measures;
    // From a later piece as from the first.
    CollectNoteMeasures(pLong->GetNextPiece(), measures);
    CollectNoteMeasures(pShort, measures);
    CollectNoteMeasures(pLong, measures);
    // The calls add to one list: starting from a later piece still finds the first bar, and bar 1,
    // which both notes share, is named once.
    ASSERT_EQ(measures.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(measures[static_cast<size_t>(i)], m_pTrack->GetMeasureByIndex(i)) << i;
    // A measure of the first track in bar 1 goes before the note track's.
    auto pMeta = std::make_unique<CMidiNote>(source.midi.NextObjectId(), 40, 100, 0, 60);
    auto* pFirstTrackNote = static_cast<CMidiNote*>(pPart->GetTrack(0)->GetMeasureByIndex(1)->AddEvent(std::move(pMeta)));
    // The new measure is sorted into the list, not put at its end: bars come first, then tracks
    // within a bar, so it lands between bar 0 and the note track's bar 1.
    CollectNoteMeasures(pFirstTrackNote, measures);
    ASSERT_EQ(measures.size(), 4u);
    EXPECT_EQ(measures[1], pPart->GetTrack(0)->GetMeasureByIndex(1));
    EXPECT_EQ(measures[2], m_pTrack->GetMeasureByIndex(1));
}

// Start tick, length and key of a note.
using RenotatedNote = std::tuple<int, int, int>;

// A score converted from two bars (by default C D E in quarters, G held
// over the bar line, a dotted half A) with its own MIDI model built, as a
// score document has it; a staccato and a fermata on the second chord, a
// syllable and an arpeggio on the first.
class CRenotatedScore : public CMidiToScoreModels {
public:
    // The default notes read "4:60 4:62 4:64 4:67~ | 4:67 3.1:69 |". Other notes may be passed,
    // but bar 0 needs at least two chords in its first voice, since the marks below are set on
    // them unchecked.
    explicit CRenotatedScore(std::initializer_list<RenotatedNote> notes = {{0, 120, 60},
                                                                          {120, 120, 62},
                                                                          {240, 120, 64},
                                                                          {360, 240, 67},
                                                                          {600, 360, 69}})
    {
        AddTrack(2);
        for (const auto& [nTick, nLength, nKey] : notes)
            AddNote(nTick, nLength, nKey);
        Convert();
        Stem(0, 1)->SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
        Stem(0, 1)->ChangeFermata(nullptr, 1);
        Event(0, 0)->SetLyric(nullptr, 0, tagLyric(CString("la"), ' ', 0));
        // The arpeggio goes through a manager of its own and not target.manager, so the tests can
        // expect their own edit to be the step that Undo takes back.
        COperationManager direct(nullptr, nullptr, &target.counter);
        direct.BeginOperation(0);
        CArpeggioChunk::Insert(&direct, Event(0, 0), CArpeggioChunk::KIND_ARROW);
        direct.EndOperation();
        // GetMidiMeasure, used here and in the helpers below, needs the target's MIDI model, so
        // this comes after the conversion and the marks.
        target.Build();
        // The first bar plays its staccato from the start.
        Measure(0)->GetMidiMeasure()->Invalidate(TRUE);
    }

    // nIndex counts the bar's events from 0, rests included. The result is null when the bar has
    // fewer.
    CVerticalEventChunk* Event(int nBar, int nIndex) const
    {
        CVerticalEventChunk* pEvent = Measure(nBar)->FindNextEventChunk(nullptr);
        for (int i = 0; i < nIndex && pEvent != nullptr; ++i)
            pEvent = Measure(nBar)->FindNextEventChunk(pEvent);
        return pEvent;
    }
    CStemChunk* Stem(int nBar, int nIndex) const
    {
        const CVerticalEventChunk* pEvent = Event(nBar, nIndex);
        // Null also when the first voice has a rest there, as a rest is not a stem.
        return pEvent != nullptr ? TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)) : nullptr;
    }
    // Searches the score's own MIDI model, not the source, and returns the first note of that key
    // in the bar, or null.
    CMidiNote* ScoreNote(int nBar, int nKey) const
    {
        const CMidiMeasure* pMeasure = Measure(nBar)->GetMidiMeasure();
        for (int i = 0; pMeasure != nullptr && i < pMeasure->GetEventCount(); ++i) {
            if (auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i)); pNote != nullptr && pNote->GetKey() == nKey)
                return pNote;
        }
        return nullptr;
    }

    // Both bars' notation, then what the score's MIDI model plays: each
    // note's key, start tick, length and the key of its head ("-" for none).
    std::string Notation() const
    {
        // Only the first voice is read. A test that expects notes in a second voice has to ask
        // NotatedVoiceText for it.
        return NotatedVoiceText(Measure(0), 0) + "| " + NotatedVoiceText(Measure(1), 0) + "|";
    }
    std::string State()
    {
        // Updates still waiting after an edit, undo or redo are carried out first; otherwise the
        // text could show notes from before the change.
        target.midi.FlushPendingUpdates(TRUE);
        std::string text = Notation();
        for (int nBar = 0; nBar < 2; ++nBar) {
            const CMidiMeasure* pMeasure = Measure(nBar)->GetMidiMeasure();
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
                // Notes belonging to a note group are left out, so comparing two states says
                // nothing about them.
                if (pNote == nullptr || pNote->GetNoteGroup() != nullptr)
                    continue;
                const CNoteBaseChunk* pHead = pNote->GetNoteChunk();
                // A quarter of key 65 at the start of bar 1 reads " 65@480+120=65". The tests
                // search for such pieces and for "=-", so a change of format has to be made there
                // too.
                text += " " + std::to_string(pNote->GetKey()) + "@" + std::to_string(pNote->GetAbsoluteTime()) + "+"
                        + std::to_string(pNote->GetPlayedDuration()) + "="
                        + (pHead != nullptr ? std::to_string(pHead->GetMidiKey(TRUE)) : std::string("-"));
            }
        }
        return text;
    }

    // The note of the key in the bar moved and resized as a MIDI view does
    // it, and the measures it left and reached written anew, in one step.
    void MoveNote(int nBar, int nKey, int nTick, int nLength)
    {
        // Moving the note and writing the measures share one operation, so a single Undo takes
        // back both.
        target.manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
        CMidiNote* pNote = ScoreNote(nBar, nKey);
        ASSERT_NE(pNote, nullptr);
        std::vector<CMidiMeasure*> measures;
        // Collected before the move as well: when G is cut from 240 ticks to 120 it has no piece
        // left in bar 1, and only this call still names that bar.
        CollectNoteMeasures(pNote, measures);
        pNote->SetTimeAndDuration(&target.manager, nTick, nLength);
        // Adds the measures the note reaches now; those already listed are not repeated.
        CollectNoteMeasures(pNote, measures);
        RenotateMidiMeasures(measures, &target.manager);
        target.manager.EndOperation();
    }
};

TEST(MidiRenotationTest, EditedMeasuresAreWrittenAnewAndUndoneInOneStep)
{
    struct Case {
        const char* pszName;
        int nBar, nKey, nTick, nLength;
        const char* pszNotation;
    };
    // In the first row E goes from 240 to 300, so beat 3 becomes an eighth rest and an eighth. In
    // the last G ends at 540, leaving it 60 ticks in bar 1: an eighth and an eighth rest before
    // the A.
    const Case cases[] = {
        {"E moved later and shortened", 0, 64, 300, 60, "4:60 4:62 R5 5:64 4:67~ | 4:67 3.1:69 |"},
        {"C shortened", 0, 60, 0, 60, "5:60 R5 4:62 4:64 4:67~ | 4:67 3.1:69 |"},
        {"G no longer held over the bar line", 0, 67, 360, 120, "4:60 4:62 4:64 4:67 | R4 3.1:69 |"},
        {"A shortened to a half", 1, 69, 600, 240, "4:60 4:62 4:64 4:67~ | 4:67 3:69 R4 |"},
        {"G held on less into the second bar", 0, 67, 360, 180, "4:60 4:62 4:64 4:67~ | 5:67 R5 3.1:69 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new score for each row, so no edit or undo step of the row before is left in it.
        CRenotatedScore score;
        const std::string strBefore = score.State();
        score.MoveNote(c.nBar, c.nKey, c.nTick, c.nLength);
        EXPECT_EQ(score.Notation(), c.pszNotation);
        const std::string strAfter = score.State();
        // "=-" is how State writes a note without a head, so finding it would mean that a played
        // note has lost its notation.
        EXPECT_EQ(strAfter.find("=-"), std::string::npos) << "every note sounds through a head: " << strAfter;
        ASSERT_EQ(score.target.history.Undo(), 1);
        // State joins notation and played notes, so undo has to restore both models together.
        EXPECT_EQ(score.State(), strBefore) << "undo";
        ASSERT_EQ(score.target.history.Redo(), 1);
        EXPECT_EQ(score.State(), strAfter) << "redo";
    }
}

TEST(MidiRenotationTest, ANoteWrittenAnewKeepsItsMarksSyllableAndTieOverTheBarLine)
{
    CRenotatedScore score;
    // E lies wholly in bar 0 before and after the move, so only bar 0 is written anew, while G's
    // tie leads into bar 1, which stays.
    score.MoveNote(0, 64, 300, 60);
    ASSERT_NE(score.Stem(0, 1), nullptr);
    EXPECT_NE(score.Stem(0, 1)->GetArticulations()[CStemChunk::artStaccato], 0) << "D keeps its staccato";
    EXPECT_EQ(score.Stem(0, 1)->GetFermata(), 1);
    // The marks must stay with their own chords; the first one has no staccato and must not gain
    // one.
    EXPECT_EQ(score.Stem(0, 0)->GetArticulations()[CStemChunk::artStaccato], 0);
    EXPECT_EQ(score.Event(0, 0)->GetLyric(0).text, CString("la"));
    EXPECT_NE(score.Event(0, 0)->GetArpeggio(), nullptr);
    // The move puts an eighth rest before E, so the events are C, D, rest, E and G, and G has
    // index 4 instead of 3.
    const CStemChunk* pHeld = score.Stem(0, 4);
    ASSERT_NE(pHeld, nullptr);
    const CNoteBaseChunk* pTied = pHeld->GetHead(0)->GetTiedNext();
    ASSERT_NE(pTied, nullptr) << "G stays tied into the bar that was not written anew";
    EXPECT_EQ(pTied->GetStem()->GetVerticalEvent()->GetMeasure(), score.Measure(1));
}

TEST(MidiRenotationTest, ATripletBesideTheEditIsWrittenAgainAndComesBackWithUndo)
{
    // Three notes of 40 ticks fill beat 1 as a triplet. The constructor puts its staccato on the
    // second chord, which here is the triplet's middle note.
    CRenotatedScore score({{0, 40, 60}, {40, 40, 62}, {80, 40, 64}, {120, 120, 65}, {240, 240, 67}, {480, 480, 69}});
    const std::string strBefore = score.State();
    ASSERT_EQ(score.Notation(), "5t:60 5t:62 5t:64 4:65 3:67 | 2:69 |");
    // The edited note is not in the triplet but in the same bar. The whole bar is rewritten, so
    // the triplet and its staccato have to be made again.
    score.MoveNote(0, 65, 120, 60);
    EXPECT_EQ(score.Notation(), "5t:60 5t:62 5t:64 5:65 R5 3:67 | 2:69 |");
    EXPECT_NE(score.Stem(0, 1)->GetArticulations()[CStemChunk::artStaccato], 0);
    const std::string strAfter = score.State();
    ASSERT_EQ(score.target.history.Undo(), 1);
    EXPECT_EQ(score.State(), strBefore);
    ASSERT_EQ(score.target.history.Redo(), 1);
    EXPECT_EQ(score.State(), strAfter);
}

TEST(MidiRenotationTest, ANoteNewInTheMidiViewsIsWrittenInTheFirstVoiceFreeAtItsTime)
{
    {
        SCOPED_TRACE("beside a held note");
        CRenotatedScore score;
        score.target.manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
        CMidiMeasure* pSecond = score.Measure(1)->GetMidiMeasure();
        // Inserted at the start of bar 1 with 240 ticks and key 72. The held G fills the first
        // voice there until tick 600, so the new note has to go into the second.
        ASSERT_NE(CMidiNote::Insert(&score.target.manager, pSecond, nullptr, 0, 240, 72, 90), nullptr);
        RenotateMidiMeasures({pSecond}, &score.target.manager);
        score.target.manager.EndOperation();
        // The first voice is as before; the new half note and the rest after it stand in the
        // second.
        EXPECT_EQ(score.Notation(), "4:60 4:62 4:64 4:67~ | 4:67 3.1:69 |");
        EXPECT_EQ(NotatedVoiceText(score.Measure(1), 1), "3:72 R3 ");
    }
    SCOPED_TRACE("where a shortened note left room");
    CRenotatedScore score;
    const std::string strBefore = score.State();
    score.target.manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
    CMidiNote* pHeld = score.ScoreNote(0, 67);
    // G now ends at the bar line, which frees the first 120 ticks of bar 1 in the first voice,
    // just enough for the quarter inserted next.
    pHeld->SetTimeAndDuration(&score.target.manager, 360, 120);
    CMidiMeasure* pSecond = score.Measure(1)->GetMidiMeasure();
    ASSERT_NE(CMidiNote::Insert(&score.target.manager, pSecond, pHeld->GetInstrument(), 0, 120, 65, 90), nullptr);
    // Both bars are given: in bar 0 the tie has to go, and in bar 1 the rest of G gives way to the
    // new note.
    RenotateMidiMeasures({score.Measure(0)->GetMidiMeasure(), pSecond}, &score.target.manager);
    score.target.manager.EndOperation();
    EXPECT_EQ(score.Notation(), "4:60 4:62 4:64 4:67 | 4:65 3.1:69 |");
    const std::string strAfter = score.State();
    // The new note starts at tick 480, lasts 120 and sounds through a head of its own key.
    EXPECT_NE(strAfter.find("65@480+120=65"), std::string::npos) << strAfter;
    ASSERT_EQ(score.target.history.Undo(), 1);
    EXPECT_EQ(score.State(), strBefore);
    ASSERT_EQ(score.target.history.Redo(), 1);
    EXPECT_EQ(score.State(), strAfter);
}

TEST(MidiRenotationTest, ATrackOrPartWrittenAnewUnchangedKeepsItsNotation)
{
    CRenotatedScore score;
    const std::string strBefore = score.State();
    // This track belongs to the target's MIDI model; score.m_pTrack, used at the end of the test,
    // is the one in the source.
    CMidiTrack* pTrack = score.Measure(0)->GetMidiMeasure()->GetTrack();
    RenotateMidiTrack(pTrack, &score.target.manager);
    EXPECT_EQ(score.State(), strBefore);
    RenotateMidiPart(pTrack->GetPart(), &score.target.manager);
    EXPECT_EQ(score.State(), strBefore);
    EXPECT_NE(score.Stem(0, 1)->GetArticulations()[CStemChunk::artStaccato], 0);
    // No operation was begun around the two calls, yet there is a step to undo. As nothing changed
    // in substance, the state is the same after it.
    EXPECT_EQ(score.target.history.Undo(), 1);
    EXPECT_EQ(score.State(), strBefore);
    // The source model has no score: nothing to write.
    RenotateMidiPart(score.m_pTrack->GetPart(), &score.target.manager);
    RenotateMidiTrack(score.m_pTrack, &score.target.manager);
    EXPECT_EQ(score.State(), strBefore);
}

// Key, start tick and length of a note, ties joined.
using PlayedNote = std::tuple<int, int, int>;

// The notes of a MusicXML part of 4/4 bars, at 120 ticks a quarter.
std::vector<PlayedNote> ReadMusicXmlNotes(const QString& strPath)
{
    static const int STEP_SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};   // A .. G
    CTVXmlDocument document;
    // EXPECT lets the function go on after a failed load; a document without a root or part then
    // gives an empty list.
    EXPECT_TRUE(document.LoadFile(CString(strPath.toUtf8().constData())));
    std::vector<PlayedNote> notes;
    CTVXmlElement* pPart = document.GetRoot() != nullptr ? document.GetRoot()->FindChild("part") : nullptr;
    if (pPart == nullptr)
        return notes;
    // Kept from bar to bar, as MusicXML need not repeat the divisions in each measure.
    int nDivisions = 1;
    int nBar = 0;
    auto number = [](const CTVXmlElement* pElement, const char* lpszChild) {
        const CTVXmlElement* pChild = pElement->FindChild(lpszChild);
        // A missing child counts as 0, which suits a pitch without "alter" and a note without a
        // duration.
        return pChild != nullptr ? std::stoi(pChild->GetText().GetString()) : 0;
    };
    for (CTVXmlElement* pMeasure = pPart->GetFirstChild(); pMeasure != nullptr; pMeasure = pMeasure->GetNextSibling(), ++nBar) {
        // Cursor and onsets count in divisions from the start of the measure. "backup" moves the
        // cursor back so that a further voice can start again at an earlier time.
        int nCursor = 0;
        int nLastOnset = 0;
        for (CTVXmlElement* pItem = pMeasure->GetFirstChild(); pItem != nullptr; pItem = pItem->GetNextSibling()) {
            const CString& strName = pItem->GetName();
            if (strName == "attributes" && pItem->FindChild("divisions") != nullptr)
                nDivisions = number(pItem, "divisions");
            else if (strName == "backup")
                nCursor -= number(pItem, "duration");
            else if (strName == "forward")
                nCursor += number(pItem, "duration");
            if (strName != "note")
                continue;
            const int nDuration = number(pItem, "duration");
            const bool bChord = pItem->FindChild("chord") != nullptr;
            // A chord note starts with the note before it and does not move the cursor, or the
            // notes after the chord would come too late.
            const int nOnset = bChord ? nLastOnset : nCursor;
            if (!bChord)
                nCursor += nDuration;
            nLastOnset = nOnset;
            // Rests have no pitch. They are skipped only here, after they have moved the cursor
            // on.
            const CTVXmlElement* pPitch = pItem->FindChild("pitch");
            if (pPitch == nullptr)
                continue;
            // C4 is (4 + 1) * 12 + 0 = 60, and F sharp 4 is 60 + 5 + 1 = 66.
            const int nKey = (number(pPitch, "octave") + 1) * 12
                             + STEP_SEMITONES[pPitch->FindChild("step")->GetText()[0] - 'A'] + number(pPitch, "alter");
            // Multiplied before dividing, so that little is lost to whole numbers: onset 3 at 2
            // divisions is 360 / 2 = 180, while 3 / 2 first would give 120.
            const int nTick = nBar * 480 + nOnset * 120 / nDivisions;
            const int nLength = nDuration * 120 / nDivisions;
            bool bTiedOn = false;
            // A note in the middle of a chain has two "tie" elements, one stop and one start, so
            // all children are searched and not just the first.
            for (CTVXmlElement* pTie = pItem->GetFirstChild(); pTie != nullptr; pTie = pTie->GetNextSibling()) {
                CString strType;
                if (pTie->GetName() == "tie" && pTie->GetAttribute("type", strType) && strType == "stop")
                    bTiedOn = true;
            }
            // The note to lengthen has the same key and ends exactly where this one starts. If
            // there is none, the note is listed on its own, and a broken tie shows up as an extra
            // note.
            const auto earlier = std::find_if(notes.begin(), notes.end(), [&](const PlayedNote& note) {
                return std::get<0>(note) == nKey && std::get<1>(note) + std::get<2>(note) == nTick;
            });
            if (bTiedOn && earlier != notes.end())
                std::get<2>(*earlier) += nLength;
            else
                notes.emplace_back(nKey, nTick, nLength);
        }
    }
    // Voices come one after the other in the file, so the list is put in order of tick and then
    // key, as the test orders its quantised notes.
    std::sort(notes.begin(), notes.end(), [](const PlayedNote& a, const PlayedNote& b) {
        return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    return notes;
}

TEST_F(MidiToScoreTest, APlayedFileComesBackFromTheScoreAsItsQuantisedNotes)
{
    CMidiFileReader reader(CString(TestDataPath(QStringLiteral("midi/played_melody.mid")).toUtf8().constData()));
    ASSERT_TRUE(reader.Read(source.midi));
    const MidiToScoreOptions options = MidiToScoreOptions::FromChoices(source.midi, 6, 6, 2, 3, FALSE, TRUE, TRUE, 0);
    // The source model itself is quantised, so the notes read from it below are no longer the
    // played ones.
    ASSERT_TRUE(ConvertMidiToScore(&source.midi, options, [this] { return MidiToScoreContext::Run(&target.score); }));
    std::vector<PlayedNote> quantised;
    for (const CMidiTrack* pTrack = source.midi.GetFirstTrack(); pTrack != nullptr; pTrack = source.midi.GetNextTrack(pTrack)) {
        for (CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr; pEvent = pTrack->GetNextEvent(pEvent)) {
            auto* pNote = EventCast<CMidiNote>(pEvent);
            // Only first pieces are taken, with the length of the whole chain, so a note over a
            // bar line counts once: key 69 from 720 lasts 480 and crosses the line at 960.
            if (pNote != nullptr && pNote->GetPrevPiece() == nullptr)
                quantised.emplace_back(pNote->GetKey(), pNote->GetAbsoluteTime(), pNote->GetPlayedTotalDuration());
        }
    }
    std::sort(quantised.begin(), quantised.end(), [](const PlayedNote& a, const PlayedNote& b) {
        return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    const std::vector<PlayedNote> expected = {{62, 0, 120},    {66, 120, 60},   {69, 180, 60},   {74, 240, 240},
                                              {73, 480, 180},  {71, 660, 60},   {69, 720, 480},  {62, 1200, 240},
                                              {66, 1200, 240}, {64, 1440, 480}};
    // Checked before the export, so a fault in quantising can be told from one in the score or the
    // written file.
    EXPECT_EQ(quantised, expected);
    // The folder is deleted with its file when this object goes out of scope, so the file has to
    // be read back within the test.
    QTemporaryDir folder;
    const QString strPath = folder.filePath(QStringLiteral("melody.xml"));
    CMusicXmlWriter writer(&target.score, CString(strPath.toUtf8().constData()));
    ASSERT_TRUE(writer.WritePartFile(nullptr, 0));
    EXPECT_EQ(ReadMusicXmlNotes(strPath), expected);
}

} // namespace
} // namespace tv
