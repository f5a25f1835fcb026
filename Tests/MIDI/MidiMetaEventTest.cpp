/*
 * Exercises the MIDI model's meta events inside a small document: the bytes they write and read,
 * how they refuse bad lengths, which bar and track they settle in, their list columns, their
 * editable parameters and their recorded edits. The fixture builds one part with four tracks and
 * four bars; tests add events to it, edit them through the document's operation manager and
 * compare text dumps of the model before and after undo. Undoing a deletion or redoing an
 * insertion can create a new event object, so a pointer held across such a step is looked up again
 * before further use. A 4/4 bar lasts 480 ticks here, and the tick numbers in the tests rest on
 * that.
 */
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Undo/MidiOperations.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::DumpModel;
using midi_test::ExpectUndoRedo;
using midi_test::HexBytes;
using midi_test::RecordingDocument;

// Turns one event into an uppercase hex string so that expected bytes can stand in the tests as
// literals. The string starts at the event's own status byte, with no delta time before it: a
// default tempo gives FF510307A120.
std::string Written(const CMidiTrackEvent& event)
{
    // A failed write is reported with EXPECT, because the ASSERT macros return without a value and
    // so cannot be used in a function that returns a string. The bytes gathered so far are still
    // returned and compared.
    CMidiByteBuffer buffer;
    EXPECT_TRUE(event.WriteSmf(buffer, CMidiTrackEvent::timePlayed));
    return HexBytes(std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetLength()));
}

// Reads data bytes into the event as a file would hand them over.
BOOL Read(CMidiMetaEvent& event, int nLength, const std::vector<BYTE>& bytes)
{
    // The claimed length travels apart from the buffer's real size, so a test can announce 4 or
    // INT_MAX bytes while the buffer holds three.
    CMidiByteBuffer buffer(static_cast<int>(bytes.size()), bytes.data());
    return event.ReadData(nLength, buffer);
}

// One part of four 4/4 bars with four tracks, a measure of each in every bar.
class MidiMetaEventTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from this layout with an
    // empty edit of its own and may leave the document changed.
    void SetUp() override
    {
        // The new part already has one track, which is why appending three more gives the four
        // that are asserted below.
        m_pPart = doc.midi.AddPart(0);
        for (int i = 0; i < 3; ++i)
            m_pPart->AppendTrack(std::make_unique<CMidiTrack>(Id(), FALSE));
        for (int i = 0; i < 4; ++i)
            m_pPart->AppendBar(TRUE);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to index a
        // track that was not created.
        ASSERT_EQ(m_pPart->GetTrackCount(FALSE), 4);
    }

    // Both indexes count from 0, the track first and the bar second. The result is used unchecked
    // throughout, so they must stay within 0 to 3.
    CMidiMeasure* Measure(int nTrack, int nBar) const
    {
        return m_pPart->GetBarByIndex(nBar)->GetMeasureOfTrack(m_pPart->GetTrack(nTrack));
    }

    // Gives the event to a measure without recording an undo step and returns a borrowed pointer
    // to it, typed as the caller passed it. The event may end up in another measure than the one
    // asked for: tempo and time signature events move to the bar's first track.
    template <class T>
    T* Add(std::unique_ptr<T> pEvent, int nTrack, int nBar, int nOffset = 0)
    {
        // The played and the written offset are made equal and set before the event joins the
        // measure, so that it is placed by its final position.
        pEvent->SetOffsets(nOffset, nOffset);
        return static_cast<T*>(Measure(nTrack, nBar)->AddEvent(std::move(pEvent)));
    }

    // Takes a fresh id from the document for an object that joins the model. Events that stay
    // outside it use plain literals such as 1 or 99 instead.
    int Id() { return doc.midi.NextObjectId(); }

    // Reads the resource id that names the current step. It uses the operation unchecked, so call
    // it only after an edit has recorded one.
    UINT LastStepName() const { return doc.history.GetCurrentOperation()->GetNameId(); }

    // Owns the model, the history and the operation manager that the tests share; the part pointer
    // below is borrowed from its model.
    RecordingDocument doc;
    CMidiPart* m_pPart = nullptr;
};

// Builds one event of each kind outside any bar, compares its bytes with a literal, then sends its
// data through a second event of the same type. Comparing the copy's bytes with the original's
// shows that nothing is lost on the way.
TEST_F(MidiMetaEventTest, EveryKindWritesItsExactBytesAndReadsThemBack)
{
    // The type decides the width of a number: type 0x00 writes two bytes, high byte first, so
    // 0x1234 becomes 12 34, while type 0x20 below writes 9 as the single byte 09.
    auto pNumber = std::make_unique<CMidiMetaNumber>(1, 0, 0x00);
    pNumber->SetValue(0x1234);
    auto pPrefix = std::make_unique<CMidiMetaNumber>(2, 0, 0x20);
    pPrefix->SetValue(9);
    auto pSmpte = std::make_unique<CMidiMetaSMPTE>(3);
    pSmpte->SetBytes({1, 2, 3, 4, 5});
    auto pText = std::make_unique<CMidiMetaText>(4, 0x01);
    pText->SetString("abc");
    // A text of 200 characters needs a two-byte variable-length size: 200 is 1 * 128 + 72, written
    // as 81 48. The shorter events all fit their size in one byte.
    auto pLong = std::make_unique<CMidiMetaText>(5, 0x06);
    pLong->SetString(std::string(200, 'x').c_str());
    auto pEmptyData = std::make_unique<CMidiMetaData>(6, 0x7F);
    auto pData = std::make_unique<CMidiMetaData>(7, 0x7F);
    pData->SetBytes({0x00, 0x00, 0x41});
    auto pTempo = std::make_unique<CMidiTempo>(8);
    auto pHugeTempo = std::make_unique<CMidiTempo>(9);
    // The value needs more than the three bytes that a tempo has in the file, so the top byte 01
    // is dropped and 23 45 67 is written. The event itself keeps the full number, which the last
    // line of the test checks.
    pHugeTempo->SetMicrosecondsPerQuarter(0x01234567);
    auto pKey = std::make_unique<CMidiMetaKeySignature>(10);
    // A negative key is written as a signed byte, so -3 becomes FD, followed by the mode 01.
    pKey->SetKeyAndMode({-3, 1});
    auto pEnd = std::make_unique<CMidiMetaEOT>(11);

    struct Case {
        CMidiMetaEvent* pEvent;
        std::string strBytes;
    };
    const Case cases[] = {
        {pEnd.get(), "FF2F00"},
        {pNumber.get(), "FF00021234"},
        {pPrefix.get(), "FF200109"},
        {pSmpte.get(), "FF54050102030405"},
        {pText.get(), "FF0103616263"},
        {pLong.get(), "FF068148"},
        {pEmptyData.get(), "FF7F00"},
        {pData.get(), "FF7F03000041"},
        {pTempo.get(), "FF510307A120"},
        {pHugeTempo.get(), "FF5103234567"},
        {pKey.get(), "FF5902FD01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strBytes.substr(0, 12));
        const std::string strWritten = Written(*c.pEvent);
        // The table holds just the first four bytes of the long text, so only those eight hex
        // digits are compared here. The copies below are still compared in full.
        if (c.pEvent == pLong.get())
            EXPECT_EQ(strWritten.substr(0, 8), "FF068148");
        else
            EXPECT_EQ(strWritten, c.strBytes);
        // The data read back into a fresh event of the same kind gives the
        // same bytes, through ReadData and through SetData.
        std::unique_ptr<CMidiTrackEvent> pCopy = CreateMidiEvent(99, 0xFF, c.pEvent->GetMetaType());
        // The factory returns the general event type, so the cast both gives access to the data
        // methods and proves that the type byte produced a meta event.
        auto* pMeta = EventCast<CMidiMetaEvent>(pCopy.get());
        ASSERT_NE(pMeta, nullptr);
        const std::vector<BYTE> data = c.pEvent->GetData();
        // For the empty data event this is a read of length 0 from an empty buffer, which has to
        // succeed and leave FF7F00 as the output.
        EXPECT_TRUE(Read(*pMeta, static_cast<int>(data.size()), data));
        EXPECT_EQ(Written(*pMeta), strWritten);
        auto pSet = CreateMidiEvent(98, 0xFF, c.pEvent->GetMetaType());
        EventCast<CMidiMetaEvent>(pSet.get())->SetData(data);
        EXPECT_EQ(Written(*pSet), strWritten);
        // A clone writes the same.
        EXPECT_EQ(Written(*c.pEvent->Clone()), strWritten);
    }
    EXPECT_EQ(pHugeTempo->GetMicrosecondsPerQuarter(), 0x01234567);
}

// Two kinds write more than their own stored value: a time signature takes its numbers from the
// bar it sits in, and an instrument name adds a channel prefix once it is linked to an instrument.
TEST_F(MidiMetaEventTest, TheTimeSignatureWritesItsBarsMeterAndTheInstrumentNameItsPrefix)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    // The denominator is written as a power of two, so 8 becomes 03. With 6 in front, 120 clocks
    // as 78 and eight 32nds behind, the data reads 06 03 78 08.
    pBar->SetTimeSignature(6, 8, 120, 8);
    CMidiTimeSignature* pTime = pBar->GetTimeSignatureEvent();
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(Written(*pTime), "FF580406037808");
    // An event that belongs to no bar has no meter to take over and writes 4/4 with 120 clocks and
    // 8.
    EXPECT_EQ(Written(CMidiTimeSignature(1)), "FF580404027808");

    CMidiInstrument* pPiano = doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(Id()));
    pPiano->SetChannel(2);
    // Not yet linked to an instrument, the name event writes its text alone.
    auto* pName = Add(std::make_unique<CMidiInstrumentNameText>(Id()), 1, 0);
    pName->SetString("Organ");
    EXPECT_EQ(Written(*pName), "FF04054F7267616E");
    // From here on the text and the instrument's name go together: setting the string renames the
    // instrument too.
    pName->SetInstrument(pPiano);
    pName->SetString("Piano");
    EXPECT_EQ(pPiano->GetName(), CString("Piano"));
    // The channel prefix FF 20 01 with channel 02 comes first. The 00 after it is the delta time
    // of the name event that follows, which is needed because one call writes two file events.
    EXPECT_EQ(Written(*pName), "FF20010200FF0405" + HexBytes({'P', 'i', 'a', 'n', 'o'}));
}

// Feeds each kind a claimed length that may disagree with the three bytes in the buffer. A refused
// read must return FALSE and leave the event's data as it was.
TEST_F(MidiMetaEventTest, HostileLengthsAreRefusedBeforeAnythingIsTaken)
{
    const std::vector<BYTE> three = {1, 2, 3};
    struct Case {
        int nType;
        int nLength;
        BOOL bRead;
    };
    // The outcome depends on the kind as well as on the length. A number takes its two bytes even
    // when INT_MAX is claimed, whereas SMPTE is refused at a correct length of 5 because just
    // three bytes are there. The time signature fails at 4 for the same reason.
    const Case cases[] = {
        // Data: above the bytes left, negative, huge.
        {0x7F, 4, FALSE},
        {0x7F, -1, FALSE},
        {0x7F, INT_MAX, FALSE},
        {0x7F, 3, TRUE},
        // Numbers need their byte count.
        {0x00, 1, FALSE},
        {0x00, INT_MAX, TRUE},
        {0x20, -5, FALSE},
        // Text: negative refused; beyond the bytes left gives empty text.
        {0x01, -1, FALSE},
        {0x01, INT_MAX, TRUE},
        // SMPTE needs five, tempo three, key two, time four.
        {0x54, 4, FALSE},
        {0x54, 5, FALSE},
        {0x51, 2, FALSE},
        {0x51, 3, TRUE},
        {0x59, 1, FALSE},
        {0x59, INT_MIN, FALSE},
        {0x58, 3, FALSE},
        {0x58, 4, FALSE},
        // The end of track takes any length.
        {0x2F, -7, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nType) + " length " + std::to_string(c.nLength));
        auto pEvent = CreateMidiEvent(1, 0xFF, c.nType);
        auto* pMeta = EventCast<CMidiMetaEvent>(pEvent.get());
        // Taken before the read, so that a refusal halfway through the fields would show up as
        // changed data.
        const std::vector<BYTE> before = pMeta->GetData();
        EXPECT_EQ(Read(*pMeta, c.nLength, three), c.bRead);
        if (!c.bRead) {
            EXPECT_EQ(pMeta->GetData(), before);
        }
    }
    // Claiming 10 of three bytes counts as success yet replaces the old text with an empty one;
    // neither the earlier text nor the three bytes remain.
    CMidiMetaText text(1, 0x01);
    text.SetString("old");
    EXPECT_TRUE(Read(text, 10, three));
    EXPECT_EQ(text.GetString(), CString());
}

// Follows one time signature through its bar: where it settles, which bars take its meter when it
// is read, and which values leave the meter untouched.
TEST_F(MidiMetaEventTest, ReadingATimeSignatureSetsItsBarUpToTheNextOne)
{
    // A meter other than the preceding bar's brings an event of its own. That event is the border
    // at which the change in bar 1 has to stop.
    m_pPart->GetBarByIndex(3)->SetTimeSignature(2, 2, 24, 8);
    ASSERT_NE(m_pPart->GetBarByIndex(3)->GetTimeSignatureEvent(), nullptr);
    // Asked for in track 2 at offset 480, the event settles in the bar's first track at offset 0,
    // with both the played and the written offset reset.
    auto* pTime = Add(std::make_unique<CMidiTimeSignature>(Id()), 2, 1, 480);
    EXPECT_EQ(pTime->GetMeasure(), Measure(0, 1));
    EXPECT_EQ(pTime->GetPlayedOffset(), 0);
    EXPECT_EQ(pTime->GetWrittenOffset(), 0);

    // The bytes mean 3 over 2 to the power 2, so 3/4, with 0x18 = 24 clocks and eight 32nds. Bar 2
    // has no event of its own and follows; bar 0 lies before the event and keeps its default.
    ASSERT_TRUE(Read(*pTime, 4, {0x03, 0x02, 0x18, 0x08}));
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetMeter(), (CMidiMeter{3, 4, 24, 8}));
    EXPECT_EQ(m_pPart->GetBarByIndex(2)->GetMeter(), (CMidiMeter{3, 4, 24, 8}));
    EXPECT_EQ(m_pPart->GetBarByIndex(3)->GetMeter(), (CMidiMeter{2, 2, 24, 8}));
    EXPECT_EQ(m_pPart->GetBarByIndex(0)->GetMeter(), CMidiMeter());
    // Bar 0 is still 480 ticks long, and bar 1 has shrunk to 3 * 120 = 360, so the start of the
    // next bar moved with the meter.
    EXPECT_EQ(m_pPart->GetBarByIndex(2)->GetStartTick(), 480 + 360);
    // The engine word holds 93, then the numerator 03 and the power 02; its last byte is 00
    // although the event has 24 clocks.
    EXPECT_EQ(pTime->GetMessage(1), 0x93030200u);

    // A power of two of 8 or more gives no denominator: refused, the bar
    // keeps its meter and no bar divides by 0.
    for (BYTE nPower : {BYTE{8}, BYTE{0xFF}}) {
        EXPECT_FALSE(Read(*pTime, 4, {0x05, nPower, 0x18, 0x08}));
        EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetMeter(), (CMidiMeter{3, 4, 24, 8}));
    }
    // No other path stores a denominator of 0 either.
    m_pPart->GetBarByIndex(1)->SetTimeSignature(5, 0, 24, 8);
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetDenominator(), 4);
    // A null manager makes the change without recording it, and the zero denominator is stopped on
    // this path as well.
    pTime->ChangeMeter(nullptr, CMidiMeter{5, 0, 24, 8});
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetDenominator(), 4);
    // The largest power accepted is 7, which gives 2 to the 7th = 128.
    EXPECT_TRUE(Read(*pTime, 4, {0x05, 0x07, 0x18, 0x08}));
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetDenominator(), 128);
}

// Out-of-range keys and modes are not refused but pulled to the nearest limit, -7 to 7 for the key
// and 0 or 1 for the mode, both when reading bytes and when setting values.
TEST_F(MidiMetaEventTest, KeySignaturesClampWhatTheyRead)
{
    struct Case {
        std::vector<BYTE> bytes;
        int nKey;
        int nMode;
    };
    // The first byte is signed: F0 is -16 and becomes -7, while FD is -3 and stays. In the second
    // row the mode 5 becomes 1 and the key 2 is kept.
    const Case cases[] = {
        {{0x09, 0x01}, 7, 1},
        {{0x02, 0x05}, 2, 1},
        {{0xF0, 0x00}, -7, 0},
        {{0xFD, 0x01}, -3, 1},
    };
    for (const Case& c : cases) {
        CMidiMetaKeySignature key(1);
        ASSERT_TRUE(Read(key, 2, c.bytes));
        EXPECT_EQ(key.GetKey(), c.nKey);
        EXPECT_EQ(key.GetMode(), c.nMode);
    }
    CMidiMetaKeySignature key(1);
    key.SetKeyAndMode({-12, 4});
    EXPECT_EQ(key.GetKeyAndMode(), (TMidiKey{-7, 1}));
}

// Tempo and meter apply to the whole bar, so their events are kept in its first track whichever
// track is asked for. The same has to hold for a plain add and for a recorded insert.
TEST_F(MidiMetaEventTest, TempoAndMeterEventsLiveInTheBarsFirstMeasure)
{
    // The offset of 100 survives the move to track 0, unlike that of a time signature. The key
    // signature below belongs to one track and stays in track 3.
    auto* pTempo = Add(std::make_unique<CMidiTempo>(Id()), 3, 2, 100);
    EXPECT_EQ(pTempo->GetMeasure(), Measure(0, 2));
    EXPECT_EQ(pTempo->GetPlayedOffset(), 100);
    auto* pKey = Add(std::make_unique<CMidiMetaKeySignature>(Id()), 3, 2, 100);
    EXPECT_EQ(pKey->GetMeasure(), Measure(3, 2));

    // The same through the recorded insert, undone and redone exactly.
    const std::string strBefore = DumpModel(doc.midi);
    // No operation is open here, so the insert makes its own step, which then carries the insert
    // name.
    CMidiTempo* pInserted = CMidiTempo::Insert(&doc.manager, Measure(3, 1), 50, 400000);
    ASSERT_NE(pInserted, nullptr);
    EXPECT_EQ(pInserted->GetMeasure(), Measure(0, 1));
    EXPECT_EQ(pInserted->GetMicrosecondsPerQuarter(), 400000);
    EXPECT_EQ(LastStepName(), IDS_INSERT_MIDI_EVENT);
    // Undo must give the earlier dump and redo the later one. The document is left with the edit
    // in force, so the next dump includes it.
    ExpectUndoRedo(doc, strBefore, DumpModel);

    const std::string strMeter = DumpModel(doc.midi);
    // Given offset 480, the insert still puts the event at offset 0 of bar 2, and bar 3 takes the
    // new numerator.
    CMidiTimeSignature* pTime = CMidiTimeSignature::Insert(&doc.manager, Measure(2, 2), 480, CMidiMeter{3, 4, 24, 8});
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetMeasure(), Measure(0, 2));
    EXPECT_EQ(pTime->GetPlayedOffset(), 0);
    EXPECT_EQ(m_pPart->GetBarByIndex(3)->GetNumerator(), 3);
    ExpectUndoRedo(doc, strMeter, DumpModel);
}

// Checks the 32-bit words that events give for playback: an argument of 1 asks for the event's own
// word, and -1 for the word that was in effect before it.
TEST_F(MidiMetaEventTest, EngineWordsAndThePreviousEventsWord)
{
    auto* pFirst = Add(std::make_unique<CMidiTempo>(Id()), 0, 0, 10);
    auto* pSecond = Add(std::make_unique<CMidiTempo>(Id()), 0, 1, 0);
    pSecond->SetBpm(100);
    // 89 is the top byte and the tempo fills the lower three: 0x07A120 is 500000. The second event
    // at 100 BPM carries 600000 there.
    EXPECT_EQ(pFirst->GetMessage(1), 0x8907A120u);
    EXPECT_EQ(pSecond->GetMessage(1), 0x89000000u | 600000u);
    EXPECT_EQ(pSecond->GetMessage(-1), pFirst->GetMessage(1));
    // The first tempo has no predecessor, so asking for the previous word returns its own.
    EXPECT_EQ(pFirst->GetMessage(-1), pFirst->GetMessage(1));
    EXPECT_EQ(pFirst->GetMessageCount(), 1);

    // Bar 0 has no bar before it whose meter it could share, so it gets an event even for a plain
    // 4/4; the null check below relies on that.
    m_pPart->GetBarByIndex(0)->SetTimeSignature(4, 4, 120, 8);
    m_pPart->GetBarByIndex(2)->SetTimeSignature(3, 4, 24, 8);
    const CMidiTimeSignature* pThree = m_pPart->GetBarByIndex(2)->GetTimeSignatureEvent();
    const CMidiTimeSignature* pFour = m_pPart->GetBarByIndex(0)->GetTimeSignatureEvent();
    ASSERT_TRUE(pThree != nullptr && pFour != nullptr);
    EXPECT_EQ(pThree->GetMessage(1), 0x93030200u);
    // The previous time signature lies two bars back, so the search reaches past bar 1, which has
    // none.
    EXPECT_EQ(pThree->GetMessage(-1), 0x93040200u);
    EXPECT_EQ(CMidiMetaKeySignature(1).GetMessageCount(), 0);
}

// Tempo is stored as microseconds per quarter and converted by dividing 60,000,000: 500000 gives
// 120 BPM, and 100 BPM gives 600000. Zero and negative input give 0 in place of a division.
TEST_F(MidiMetaEventTest, TempoValuesAndConversions)
{
    CMidiTempo tempo(1);
    EXPECT_EQ(tempo.GetBpm(), 120);
    tempo.SetBpm(100);
    EXPECT_EQ(tempo.GetMicrosecondsPerQuarter(), 600000);
    tempo.SetBpm(0);
    EXPECT_EQ(tempo.GetMicrosecondsPerQuarter(), 0);
    EXPECT_EQ(tempo.GetBpm(), 0);
    EXPECT_EQ(CMidiTempo::Convert(500000), 120);
    EXPECT_EQ(CMidiTempo::Convert(-3), 0);
}

// Shows how a lyric text splits into a syllable and the separator that follows it, then how a
// measure gathers its lyrics into groups.
TEST_F(MidiMetaEventTest, LyricSyllables)
{
    struct Case {
        const char* pszText;
        const char* pszSyllable;
        char chSeparator;
    };
    // A trailing space or hyphen becomes the separator. A single letter keeps its letter and gets
    // a hyphen, and an empty text yields an underscore followed by a space.
    const Case cases[] = {
        {"la ", "la", ' '},
        {"la-", "la", '-'},
        {"a", "a", '-'},
        {"", "_", ' '},
        {"sing", "sin", '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        // The events are not removed between cases, so all five are in the measure when the groups
        // are counted below.
        auto* pLyric = Add(std::make_unique<CMidiLyricText>(Id()), 1, 0, 30);
        pLyric->SetString(c.pszText);
        const CMidiLyricItem item = pLyric->GetSyllable();
        EXPECT_EQ(item.syllable.text, CString(c.pszSyllable));
        EXPECT_EQ(item.syllable.separator, c.chSeparator);
        EXPECT_EQ(item.nOffset, 30);
        EXPECT_EQ(item.nLength, 0);
    }
    // A MIDI measure gives one group per lyric within its bar.
    const auto groups = Measure(1, 0)->CollectLyrics();
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].size(), 1u);
    // Both of the first two cases give this syllable, so the check does not depend on the order of
    // lyrics that share offset 30.
    EXPECT_EQ(groups[0][0].syllable.text, CString("la"));
}

// Compares the titles and cell texts that events supply to a list view. The values of each kind
// start at column 5, after five columns common to all.
TEST_F(MidiMetaEventTest, ColumnTitlesAndTexts)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    pBar->SetTimeSignature(6, 8, 24, 8);
    auto* pKey = Add(std::make_unique<CMidiMetaKeySignature>(Id()), 1, 0);
    auto* pSmpte = Add(std::make_unique<CMidiMetaSMPTE>(Id()), 1, 0);
    pSmpte->SetBytes({1, 2, 3, 4, 5});
    auto* pData = Add(std::make_unique<CMidiMetaData>(Id(), 0x7F), 1, 0);
    pData->SetBytes({0x00, 0x00, 0x41});
    auto* pTempo = Add(std::make_unique<CMidiTempo>(Id()), 1, 0);
    auto* pText = Add(std::make_unique<CMidiMetaText>(Id(), 0x06), 1, 0);
    pText->SetString("Coda");
    auto* pNumber = Add(std::make_unique<CMidiMetaNumber>(Id(), 0, 0x21), 1, 0);
    pNumber->SetValue(3);
    const CMidiTimeSignature* pTime = pBar->GetTimeSignatureEvent();

    // The counts are the five common columns plus one per value: two for a key, four for a time
    // signature, five for SMPTE and one each for tempo and text.
    EXPECT_EQ(pKey->GetColumnCount(), 7);
    EXPECT_EQ(pTime->GetColumnCount(), 9);
    EXPECT_EQ(pSmpte->GetColumnCount(), 10);
    EXPECT_EQ(pTempo->GetColumnCount(), 6);
    EXPECT_EQ(pText->GetColumnCount(), 6);

    struct Case {
        const CMidiTrackEvent* pEvent;
        int nColumn;
        const char* pszTitle;
        const char* pszText;
    };
    // Strings are compared exactly, including their spelling and the space that ends the text of
    // the data bytes. The last row shows that the channel column has a title but stays empty for a
    // meta event.
    const Case cases[] = {
        {pKey, 0, "Status", "# Key Signature"},
        {pKey, 5, "Key", "C"},
        {pKey, 6, "Tonality", "major"},
        {pTime, 5, "Numerator", "6"},
        {pTime, 6, "Denominator", "8"},
        {pTime, 7, "MIDI clocks", "24"},
        {pTime, 8, "Notated 32nds", "8"},
        {pSmpte, 5, "Hr.", "1"},
        {pSmpte, 9, "Ff.", "5"},
        {pData, 0, "Status", "# Sequencer Specyfic"},
        {pData, 5, "Value", "00 00 41 "},
        {pTempo, 5, "Tempo", "120"},
        {pText, 0, "Status", "# Marker"},
        {pText, 5, "Value", "Coda"},
        {pNumber, 5, "Value", "3"},
        {pNumber, 1, "Channel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTitle);
        EXPECT_EQ(c.pEvent->GetColumnName(c.nColumn), CString(c.pszTitle));
        EXPECT_EQ(c.pEvent->GetColumnText(c.nColumn, CMidiTrackEvent::timePlayed), CString(c.pszText));
    }
    // The key column counts accidentals, so -3 reads as 3 b and 2 as 2 #, with 0 shown as C. Major
    // or minor appears in the next column and leaves the key text alone.
    const struct {
        int nKey;
        int nMode;
        const char* pszKey;
        const char* pszMode;
    } keys[] = {{-3, 1, "3 b", "minor"}, {0, 0, "C", "major"}, {2, 0, "2 #", "major"}};
    for (const auto& k : keys) {
        pKey->SetKeyAndMode({k.nKey, k.nMode});
        EXPECT_EQ(pKey->GetColumnText(5, 0), CString(k.pszKey));
        EXPECT_EQ(pKey->GetColumnText(6, 0), CString(k.pszMode));
    }
}

// Checks how the hex parameter parses its text and writes it back, and how the string parameter
// limits its length.
TEST_F(MidiMetaEventTest, HexadecimalTextMakesOneByteOfEachPair)
{
    CMidiMetaData data(1, 0x7F);
    CMidiHexDataParam param({}, &data, 5, CString());
    EXPECT_TRUE(param.SetFromText("00 7F 41"));
    EXPECT_EQ(param.GetBytes(), (std::vector<BYTE>{0x00, 0x7F, 0x41}));
    // Each byte is written as two digits and a space, so the text handed back is one space longer
    // than the one typed in.
    EXPECT_EQ(param.GetText(), CString("00 7F 41 "));
    EXPECT_TRUE(param.SetFromText(""));
    EXPECT_TRUE(param.GetBytes().empty());
    // Three digits cannot be one byte; lower case and other letters are not
    // hexadecimal as the column writes it.
    for (const char* pszBad : {"ABC", "00 7f", "0G", "1234"}) {
        SCOPED_TRACE(pszBad);
        EXPECT_FALSE(param.IsValidText(pszBad));
        EXPECT_FALSE(param.SetFromText(pszBad));
    }
    // The last argument is a limit of two characters, so xyz is cut to xy and not refused. The
    // parameter counts as modified because xy differs from the initial abc.
    CMidiStringParam text("abc", nullptr, 5, CString(), 2);
    EXPECT_FALSE(text.IsModified());
    text.SetFromText("xyz");
    EXPECT_EQ(text.GetText(), CString("xy"));
    EXPECT_TRUE(text.IsModified());
}

// Takes parameters through the whole path: created for a column, filled from text, applied to the
// event as one named step, then undone and redone. Two edits that change nothing come first and
// must leave the history as it was.
TEST_F(MidiMetaEventTest, ParametersRecordOneNamedStepOrNothing)
{
    auto* pTempo = Add(std::make_unique<CMidiTempo>(Id()), 0, 0);
    auto* pText = Add(std::make_unique<CMidiMetaText>(Id(), 0x01), 1, 0);
    pText->SetString("old");
    auto* pData = Add(std::make_unique<CMidiMetaData>(Id(), 0x7F), 1, 0);
    auto* pSmpte = Add(std::make_unique<CMidiMetaSMPTE>(Id()), 1, 0);
    auto* pNumber = Add(std::make_unique<CMidiMetaNumber>(Id(), 0, 0x00), 1, 0);
    auto* pKey = Add(std::make_unique<CMidiMetaKeySignature>(Id()), 1, 0);
    // No later bar has a time signature, so the meter edits below reach all four bars, and the
    // checks can look at bars 1 and 3.
    m_pPart->GetBarByIndex(0)->SetTimeSignature(4, 4, 120, 8);
    CMidiTimeSignature* pTime = m_pPart->GetBarByIndex(0)->GetTimeSignatureEvent();
    ASSERT_NE(pTime, nullptr);

    // A tempo of 0 changes nothing.
    {
        const UINT nSteps = doc.history.GetUndoCount();
        // The parameter is built by hand with a value of 0, and the event itself turns it down:
        // the call returns FALSE and the tempo stays at 500000.
        CMidiNumericBoundParam zero(0, 0, 10, pTempo, 5, CString(), 10, 0);
        EXPECT_FALSE(pTempo->ApplyParam(&doc.manager, &zero));
        EXPECT_EQ(doc.history.GetUndoCount(), nSteps);
        EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 500000);
    }
    // An unchanged text opens no step.
    {
        CMidiStringParam same("old", pText, 5, CString(), -1);
        const UINT nSteps = doc.history.GetUndoCount();
        EXPECT_FALSE(pText->ApplyParam(&doc.manager, &same));
        EXPECT_EQ(doc.history.GetUndoCount(), nSteps);
    }

    struct Case {
        const char* name;
        std::function<std::unique_ptr<CMidiParam>()> make;
        const char* pszText;
        UINT nStep;
        std::function<bool()> applied;
    };
    // The cases build on each other and must keep this order. Mode expects the key -4 set one row
    // earlier, and denominator expects the 3 from the numerator row. SMPTE minutes show a clamp,
    // from 75 to 59.
    const Case cases[] = {
        {"tempo", [&] { return pTempo->CreateParam(5); }, "100", IDS_TEMPO_PROPERTIES,
         [&] { return pTempo->GetMicrosecondsPerQuarter() == 600000; }},
        {"text", [&] { return pText->CreateParam(5); }, "new", IDS_CHANGE_TEXT,
         [&] { return pText->GetString() == CString("new"); }},
        {"data", [&] { return pData->CreateParam(5); }, "01 02", IDS_CHANGE_MIDI_EVENT,
         [&] { return pData->GetData() == std::vector<BYTE>{1, 2}; }},
        {"SMPTE minutes", [&] { return pSmpte->CreateParam(6); }, "75", IDS_CHANGE_SMPTE_OFFSET,
         [&] { return pSmpte->GetBytes() == CMidiMetaSMPTE::Bytes{0, 59, 0, 0, 0}; }},
        {"number", [&] { return pNumber->CreateParam(5); }, "513", IDS_CHANGE_MIDI_EVENT,
         [&] { return pNumber->GetValue() == 513; }},
        {"key", [&] { return pKey->CreateParam(5); }, "-4", IDS_CHANGE_KEY_SIGNATURE,
         [&] { return pKey->GetKeyAndMode() == TMidiKey{-4, 0}; }},
        {"mode", [&] { return pKey->CreateParam(6); }, "1", IDS_CHANGE_KEY_SIGNATURE,
         [&] { return pKey->GetKeyAndMode() == TMidiKey{-4, 1}; }},
        {"numerator", [&] { return pTime->CreateParam(5); }, "3", IDS_CHANGE_TIME_SIGNATURE,
         [&] { return m_pPart->GetBarByIndex(3)->GetMeter() == CMidiMeter{3, 4, 120, 8}; }},
        {"denominator", [&] { return pTime->CreateParam(6); }, "8", IDS_CHANGE_TIME_SIGNATURE,
         [&] { return m_pPart->GetBarByIndex(1)->GetMeter() == CMidiMeter{3, 8, 120, 8}; }},
        {"clocks", [&] { return pTime->CreateParam(7); }, "24", IDS_CHANGE_TIME_SIGNATURE,
         [&] { return m_pPart->GetBarByIndex(0)->GetMeter().nClocks == 24; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMidiParam> pParam = c.make();
        ASSERT_NE(pParam, nullptr);
        // The dump of the bars joins that of the model because a meter edit reaches bars beyond
        // the one that holds the event.
        const std::string strBefore = DumpModel(doc.midi) + midi_test::DumpBars(doc.midi);
        const UINT nSteps = doc.history.GetUndoCount();
        ASSERT_TRUE(pParam->SetFromText(c.pszText));
        EXPECT_TRUE(pParam->Apply(&doc.manager));
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(doc.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), c.nStep);
        // The edit is in force again afterwards, which is what lets the next case start from it.
        // The event pointers stay usable because these edits change values in place.
        ExpectUndoRedo(doc, strBefore, [](const CMidi& midi) { return DumpModel(midi) + midi_test::DumpBars(midi); });
        // Once applied, the value counts as the unmodified one.
        EXPECT_FALSE(pParam->IsModified());
    }
    // A column that cannot be edited gives a null parameter, as column 3 does for a tempo; column
    // 2 can be edited.
    EXPECT_EQ(pTempo->CreateParam(3), nullptr);
    EXPECT_NE(pTempo->CreateParam(2), nullptr);
}

// Runs each kind of value change and each kind of deletion from the same starting model and
// expects undo to restore that model exactly.
TEST_F(MidiMetaEventTest, DeletingAndChangingEveryKindIsUndoneExactly)
{
    auto* pTempo = Add(std::make_unique<CMidiTempo>(Id()), 0, 1, 20);
    pTempo->SetMicrosecondsPerQuarter(300000);
    auto* pKey = Add(std::make_unique<CMidiMetaKeySignature>(Id()), 2, 1, 0);
    pKey->SetKeyAndMode({5, 1});
    // Five events share offset 5 with this one, so undoing a deletion among them must also restore
    // its place among events at the same time.
    auto* pNumber = Add(std::make_unique<CMidiMetaNumber>(Id(), 0, 0x00), 1, 0, 5);
    pNumber->SetValue(77);
    auto* pSmpte = Add(std::make_unique<CMidiMetaSMPTE>(Id()), 1, 0, 5);
    pSmpte->SetBytes({1, 2, 3, 4, 5});
    auto* pData = Add(std::make_unique<CMidiMetaData>(Id(), 0x7F), 1, 0, 5);
    pData->SetBytes({9, 8});
    auto* pText = Add(std::make_unique<CMidiCopyrightText>(Id()), 1, 0, 5);
    pText->SetString("(c)");
    auto* pLyric = Add(std::make_unique<CMidiLyricText>(Id()), 1, 2, 5);
    pLyric->SetString("la");
    CMidiInstrument* pInstrument = doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(Id()));
    auto* pName = Add(std::make_unique<CMidiInstrumentNameText>(Id()), 1, 0, 5);
    pName->SetInstrument(pInstrument);
    pName->SetString("Oboe");
    m_pPart->GetBarByIndex(2)->SetTimeSignature(3, 4, 24, 8);
    CMidiTimeSignature* pTime = m_pPart->GetBarByIndex(2)->GetTimeSignatureEvent();
    ASSERT_NE(pTime, nullptr);

    // Opens a step around a value change so that it has a place to record itself. The deletions
    // below are called without it and make their own step.
    const auto step = [&](const std::function<void()>& change) {
        doc.manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
        change();
        doc.manager.EndOperation();
    };
    const auto dump = [](const CMidi& midi) { return DumpModel(midi); };
    // Changes come before deletions, since undoing a deletion makes a new object and the captured
    // pointer to the old one must not be used again. For the same reason each pointer has just one
    // deletion.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"tempo", [&] { step([&] { pTempo->ChangeTempo(&doc.manager, 250000); }); }},
        {"key", [&] { step([&] { pKey->ChangeKey(&doc.manager, -2, 0); }); }},
        {"mode", [&] { step([&] { pKey->ChangeMode(&doc.manager, 0); }); }},
        {"number", [&] { step([&] { pNumber->ChangeValue(&doc.manager, 12); }); }},
        {"SMPTE", [&] { step([&] { pSmpte->ChangeOffset(&doc.manager, {9, 9, 9, 9, 9}); }); }},
        {"data", [&] { step([&] { pData->ChangeData(&doc.manager, {1}); }); }},
        {"text", [&] { step([&] { pText->ChangeString(&doc.manager, "(p)"); }); }},
        {"lyric", [&] { step([&] { pLyric->ChangeString(&doc.manager, "lo "); }); }},
        {"meter", [&] { step([&] { pTime->ChangeMeter(&doc.manager, CMidiMeter{5, 8, 24, 8}); }); }},
        {"delete tempo", [&] { pTempo->Delete(&doc.manager); }},
        {"delete key", [&] { pKey->Delete(&doc.manager); }},
        {"delete number", [&] { pNumber->Delete(&doc.manager); }},
        {"delete SMPTE", [&] { pSmpte->Delete(&doc.manager); }},
        {"delete data", [&] { pData->Delete(&doc.manager); }},
        {"delete text", [&] { pText->Delete(&doc.manager); }},
        {"delete lyric", [&] { pLyric->Delete(&doc.manager); }},
        {"delete instrument name", [&] { pName->Delete(&doc.manager); }},
        {"delete time signature", [&] { pTime->Delete(&doc.manager); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const std::string strBefore = DumpModel(doc.midi);
        change();
        // Guards against an edit that does nothing, for which the undo checks would pass without
        // proving anything.
        EXPECT_NE(DumpModel(doc.midi), strBefore);
        ExpectUndoRedo(doc, strBefore, dump);
        // The redo above left the edit in force; one more undo returns to the common start for the
        // next entry.
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
    }
    // A deleted time signature leaves its bar's meter. Undoing and redoing
    // its deletion above made the event anew.
    pTime = m_pPart->GetBarByIndex(2)->GetTimeSignatureEvent();
    ASSERT_NE(pTime, nullptr);
    pTime->Delete(&doc.manager);
    EXPECT_EQ(m_pPart->GetBarByIndex(2)->GetNumerator(), 3);
    EXPECT_EQ(m_pPart->GetBarByIndex(2)->GetTimeSignatureEvent(), nullptr);
}

// Each insert and each copy is a step of its own, and the data of both must match the expected
// hex.
TEST_F(MidiMetaEventTest, InsertsAndCopiesGiveTheirDataAsOneStep)
{
    CMidiMeasure* pMeasure = Measure(1, 1);
    const std::string strBefore = DumpModel(doc.midi);
    struct Case {
        const char* name;
        std::function<CMidiTrackEvent*()> insert;
        std::string strData;
    };
    // Texts appear as their character codes, the key -1 as FF, and the tempo 600000 as 09 27 C0.
    const Case cases[] = {
        {"data", [&] { return CMidiMetaData::Insert(&doc.manager, 0x7F, pMeasure, 10, {1, 2}); }, "0102"},
        {"number", [&] { return CMidiMetaNumber::Insert(&doc.manager, 0x00, pMeasure, 10, 0x0102); }, "0102"},
        {"SMPTE", [&] { return CMidiMetaSMPTE::Insert(&doc.manager, pMeasure, 10, {1, 2, 3, 4, 5}); }, "0102030405"},
        {"text", [&] { return CMidiMetaText::Insert(&doc.manager, 0x01, pMeasure, 10, "Intro"); }, "496E74726F"},
        {"lyric", [&] { return CMidiLyricText::Insert(&doc.manager, pMeasure, 10, "la"); }, "6C61"},
        {"key", [&] { return CMidiMetaKeySignature::Insert(&doc.manager, pMeasure, 10, -1, 1); }, "FF01"},
        {"tempo", [&] { return CMidiTempo::Insert(&doc.manager, pMeasure, 10, 600000); }, "0927C0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UINT nSteps = doc.history.GetUndoCount();
        CMidiTrackEvent* pEvent = c.insert();
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(doc.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(LastStepName(), IDS_INSERT_MIDI_EVENT);
        EXPECT_EQ(HexBytes(EventCast<CMidiMetaEvent>(pEvent)->GetData()), c.strData);
        // A copy into another bar carries the data.
        CMidiTrackEvent* pCopy = pEvent->CopyTo(&doc.manager, Measure(1, 3), 20);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(HexBytes(EventCast<CMidiMetaEvent>(pCopy)->GetData()), c.strData);
        ASSERT_EQ(doc.history.Undo(), 1);
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
    }
    // An end of track is refused as a source for copying, and the caller gets null.
    EXPECT_EQ(CMidiMetaEOT(1).CopyTo(&doc.manager, pMeasure, 0), nullptr);
}

// The first track-name event in time decides the track's name. Renaming writes such an event or
// changes the one that exists, while deleting one leaves the name standing until it is read again.
TEST_F(MidiMetaEventTest, ATrackWithoutAStaffIsNamedByItsFirstNameEvent)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    const std::string strBefore = DumpModel(doc.midi);
    // The track has no name event yet, so renaming inserts one in its first bar.
    pTrack->Rename(&doc.manager, "Flute");
    EXPECT_EQ(pTrack->GetName(), CString("Flute"));
    ExpectUndoRedo(doc, strBefore, DumpModel);
    // The search starts at the beginning of the measure because no event is given to start after.
    // It runs after the redo, so it finds the event that is in the model now.
    auto* pFirst = EventCast<CMidiTrackNameText>(Measure(1, 0)->FindNextOfKind(nullptr, 0xFF, 3));
    ASSERT_NE(pFirst, nullptr);

    // Renaming again changes that event.
    const std::string strOnce = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_CHANGE_TEXT);
    pTrack->Rename(&doc.manager, "Piccolo");
    doc.manager.EndOperation();
    EXPECT_EQ(pFirst->GetString(), CString("Piccolo"));
    EXPECT_EQ(pTrack->GetName(), CString("Piccolo"));
    ExpectUndoRedo(doc, strOnce, DumpModel);

    // A later name event does not rename a track; an earlier one does, and
    // deleting it leaves the name.
    CMidiTrack* pOther = m_pPart->GetTrack(2);
    // The event joins empty and gets its text afterwards; as the track's only name event, it names
    // the track at that moment.
    Add(std::make_unique<CMidiTrackNameText>(Id()), 2, 1)->SetString("B");
    EXPECT_EQ(pOther->GetName(), CString("B"));
    auto pEarlier = std::make_unique<CMidiTrackNameText>(Id());
    pEarlier->SetString("A");
    // Here the text is set first, so joining the measure is itself what renames the track from B
    // to A.
    CMidiTrackEvent* pA = Measure(2, 0)->AddEvent(std::move(pEarlier));
    EXPECT_EQ(pOther->GetName(), CString("A"));
    Add(std::make_unique<CMidiTrackNameText>(Id()), 2, 2)->SetString("C");
    EXPECT_EQ(pOther->GetName(), CString("A"));
    pA->Delete(&doc.manager);
    EXPECT_EQ(pOther->GetName(), CString("A"));
    // Reading again takes the first event still present, the B in bar 1, and finally replaces the
    // name of the deleted one.
    pOther->ReadNameFromEvents();
    EXPECT_EQ(pOther->GetName(), CString("B"));
}

// A track named by a track-name event since deleted keeps that name, which
// no event holds. Each edit that makes a track-name event rename the track
// gives the name back on undo.
TEST_F(MidiMetaEventTest, UndoGivesATrackBackANameNoEventHolds)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    CMidiTrackNameText* pOld = Add(std::make_unique<CMidiTrackNameText>(Id()), 1, 0);
    pOld->SetString("Old");
    const int nA = Id();
    Add(std::make_unique<CMidiTrackNameText>(nA), 1, 1, 100)->SetString("A");
    Add(std::make_unique<CMidiTrackNameText>(Id()), 1, 2)->SetString("B");
    // Deleted without recording, so no history step exists that could bring the event or its name
    // back.
    pOld->Delete(nullptr);
    ASSERT_EQ(pTrack->GetOwnName(), CString("Old"));
    // Finds A by its id at each use, since undoing its deletion replaces the object while the id
    // stays the same.
    const auto A = [&] { return EventCast<CMidiMetaText>(Measure(1, 1)->FindEventById(nA)); };
    ASSERT_NE(A(), nullptr);

    struct Case {
        const char* name;
        std::function<void()> edit;
        const char* renamed;
    };
    // The move takes A to tick 1500, which is 60 ticks into bar 3 and past B at tick 960, so B
    // becomes the first name. Deleting A leaves the track with A's name, not B's.
    const Case cases[] = {
        {"text", [&] { COpMidiTextChg::Change(&doc.manager, A(), CString("C")); }, "C"},
        {"insertion",
         [&] { CMidiMetaText::Insert(&doc.manager, CMidiMetaEvent::META_TRACK_NAME, Measure(1, 0), 0, "New"); }, "New"},
        {"deletion", [&] { A()->Delete(&doc.manager); }, "A"},
        {"move", [&] { A()->SetTime(&doc.manager, 1500); }, "B"},
        {"division", [&] { doc.midi.ChangeDivision(&doc.manager, 240); }, "A"},
    };
    const std::string strBefore = DumpModel(doc.midi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.manager.BeginOperation(IDS_CHANGE_TEXT);
        c.edit();
        doc.manager.EndOperation();
        EXPECT_EQ(pTrack->GetOwnName(), CString(c.renamed));
        ExpectUndoRedo(doc, strBefore, DumpModel);
        // Returns to the starting model, so that A is back in bar 1 for the next case.
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(pTrack->GetOwnName(), CString("Old"));
    }
}

// Setting a bar's meter creates a time signature event when one is needed, reuses an existing one,
// and adds none where the bar before already has that meter.
TEST_F(MidiMetaEventTest, ABarsMeterChangeAddsItsTimeSignatureEvent)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(2);
    EXPECT_EQ(pBar->GetTimeSignatureEvent(), nullptr);
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    CMidiTimeSignature* pTime = pBar->SetMeterFull(&doc.manager, CMidiMeter{3, 4, 24, 8});
    doc.manager.EndOperation();
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetMeasure(), Measure(0, 2));
    EXPECT_EQ(m_pPart->GetBarByIndex(3)->GetMeter(), (CMidiMeter{3, 4, 24, 8}));
    ExpectUndoRedo(doc, strBefore, DumpModel);
    // Redoing the insertion made the event anew.
    pTime = pBar->GetTimeSignatureEvent();
    ASSERT_NE(pTime, nullptr);

    // The same meter again changes nothing; SetMeter keeps clocks and 32nds.
    const UINT nSteps = doc.history.GetUndoCount();
    doc.manager.BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    // An equal meter returns the event that is already there. Nothing is recorded by either call,
    // and an operation that stays empty adds no step to the history.
    EXPECT_EQ(pBar->SetMeterFull(&doc.manager, CMidiMeter{3, 4, 24, 8}), pTime);
    pBar->SetMeter(&doc.manager, 3, 4);
    doc.manager.EndOperation();
    EXPECT_EQ(doc.history.GetUndoCount(), nSteps);
    doc.manager.BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    // Only numerator and denominator are given; the 24 clocks and eight 32nds come from the meter
    // already set.
    pBar->SetMeter(&doc.manager, 5, 8);
    doc.manager.EndOperation();
    EXPECT_EQ(pBar->GetMeter(), (CMidiMeter{5, 8, 24, 8}));

    // A bar of the previous bar's meter needs no event of its own.
    doc.manager.BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    m_pPart->GetBarByIndex(1)->SetMeterFull(&doc.manager, CMidiMeter{});
    doc.manager.EndOperation();
    EXPECT_EQ(m_pPart->GetBarByIndex(1)->GetTimeSignatureEvent(), nullptr);
}

// Setting a bar's tempo looks for the tempo in effect there. With none it inserts an event in that
// bar; otherwise it changes the one found, even in an earlier bar.
TEST_F(MidiMetaEventTest, BarTempoChangesTheTempoInEffectOrInsertsOne)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(2);
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_TEMPO_PROPERTIES);
    pBar->SetTempo(&doc.manager, 400000);
    doc.manager.EndOperation();
    // Looks one tick past the bar's start, so the result does not hinge on whether an event
    // exactly at the given tick counts.
    auto* pTempo = EventCast<CMidiTempo>(doc.midi.FindTempoAt(pBar->GetStartTick() + 1));
    ASSERT_NE(pTempo, nullptr);
    EXPECT_EQ(pTempo->GetMeasure(), Measure(0, 2));
    ExpectUndoRedo(doc, strBefore, DumpModel);
    // Redoing the insertion made the event anew.
    pTempo = EventCast<CMidiTempo>(doc.midi.FindTempoAt(pBar->GetStartTick() + 1));
    ASSERT_NE(pTempo, nullptr);

    // A later bar changes the tempo in effect, which sits in an earlier bar.
    const std::string strOne = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_TEMPO_PROPERTIES);
    // Bar 3 gets no tempo of its own: the event in bar 2 takes the 300000, so bar 2 changes as
    // well.
    m_pPart->GetBarByIndex(3)->SetTempo(&doc.manager, 300000);
    doc.manager.EndOperation();
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 300000);
    ExpectUndoRedo(doc, strOne, DumpModel);
}

// Covers keys set directly on a track and bar, which inherit from earlier bars, and then the
// recorded change that sets one key for every track of a bar.
TEST_F(MidiMetaEventTest, KeySignaturesPerTrackAndBar)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    pBar->SetKeySignature(2, 3, 0);
    CMidiMetaKeySignature* pKey = pBar->GetKeySignature(2);
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetMeasure(), Measure(2, 1));
    EXPECT_EQ(pKey->GetKeyAndMode(), (TMidiKey{3, 0}));
    // The later bars see it; setting the same key there adds nothing.
    EXPECT_EQ(m_pPart->GetBarByIndex(3)->GetKeySignature(2), pKey);
    m_pPart->GetBarByIndex(3)->SetKeySignature(2, 3, 0);
    EXPECT_EQ(Measure(2, 3)->GetEventCount(), 0);
    // Another key in bar 3 adds one; setting it back to bar 1's removes it.
    m_pPart->GetBarByIndex(3)->SetKeySignature(2, -1, 1);
    ASSERT_NE(m_pPart->GetBarByIndex(3)->GetKeySignature(2), pKey);
    m_pPart->GetBarByIndex(3)->SetKeySignature(2, 3, 0);
    EXPECT_EQ(Measure(2, 3)->GetEventCount(), 0);
    // In its own bar the event takes the values; removing deletes it.
    Measure(2, 1)->SetBarKeySignature(-2, 1);
    EXPECT_EQ(pKey->GetKeyAndMode(), (TMidiKey{-2, 1}));
    Measure(2, 1)->RemoveBarKeySignature();
    // No earlier bar has a key for this track, so nothing is inherited. A track index that does
    // not exist gives null as well.
    EXPECT_EQ(pBar->GetKeySignature(2), nullptr);
    EXPECT_EQ(pBar->GetKeySignature(9), nullptr);

    // With undo, every measure of the bar.
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_CHANGE_KEY_SIGNATURE);
    // The bar has no keys left at this point, so this first change adds one in each of the four
    // tracks. The second change below meets existing events instead.
    pBar->ChangeKeySignature(&doc.manager, 4, 1);
    doc.manager.EndOperation();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pBar->GetKeySignature(i), nullptr);
        EXPECT_EQ(pBar->GetKeySignature(i)->GetKeyAndMode(), (TMidiKey{4, 1}));
    }
    ExpectUndoRedo(doc, strBefore, DumpModel);
    const std::string strKeys = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_CHANGE_KEY_SIGNATURE);
    pBar->ChangeKeySignature(&doc.manager, -5, 0);
    doc.manager.EndOperation();
    EXPECT_EQ(pBar->GetKeySignature(3)->GetKeyAndMode(), (TMidiKey{-5, 0}));
    ExpectUndoRedo(doc, strKeys, DumpModel);
}

// Converts a one-track model to several tracks and expects the key signature to be found in each
// of them.
TEST_F(MidiMetaEventTest, SplittingByChannelGivesEveryTrackTheKey)
{
    // A separate model is used, because the fixture's part already has four tracks and would not
    // show the split.
    CMidi midi;
    midi.SetSmfFormat(0);
    CMidiPart* pPart = midi.AddPart(0);
    pPart->AppendBar(TRUE);
    pPart->AppendBar(TRUE);
    CMidiInstrument* pInstrument = midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
    pInstrument->SetChannel(3);
    CMidiMeasure* pFirst = pPart->GetBarByIndex(1)->GetFirstMeasure();
    auto pKey = std::make_unique<CMidiMetaKeySignature>(midi.NextObjectId());
    pKey->SetKeyAndMode({2, 1});
    pFirst->AddEvent(std::move(pKey));
    // This controller event is on channel 3 through its instrument, and gives the split something
    // to put on a second track.
    auto pNote = std::make_unique<CMidiControlEvent>(midi.NextObjectId(), 7, 100);
    pNote->SetInstrument(pInstrument);
    pFirst->AddEvent(std::move(pNote));
    // Raw event pointers from before this call are not used again; the keys are looked up in each
    // track of the result.
    midi.ConvertToFormat1(TRUE);
    ASSERT_GE(pPart->GetTrackCount(FALSE), 2);
    for (int i = 0; i < pPart->GetTrackCount(FALSE); ++i) {
        SCOPED_TRACE(i);
        const CMidiMetaKeySignature* pFound = pPart->GetBarByIndex(1)->GetKeySignature(i);
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->GetKeyAndMode(), (TMidiKey{2, 1}));
    }
}

// Follows a track's end marker through moving, deletion and insertion, each of which must be
// exactly undoable.
TEST_F(MidiMetaEventTest, TheEndOfTrackMovesAndGoesWithoutUpdatingItself)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    pTrack->SetEndOfTrack(100);
    CMidiMetaEOT* pEnd = pTrack->GetEndOfTrack();
    ASSERT_NE(pEnd, nullptr);
    // A tick at a bar's end stays in that bar.
    const std::string strBefore = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_CHANGE_NOTE_START_TIME);
    // Tick 960 is both the end of bar 1 and the start of bar 2. The marker stays in bar 1 at
    // offset 480, because it closes what comes before it.
    pEnd->SetTime(&doc.manager, 960);
    doc.manager.EndOperation();
    EXPECT_EQ(pEnd->GetMeasure(), Measure(1, 1));
    EXPECT_EQ(pEnd->GetPlayedOffset(), 480);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    // Its deletion records itself alone in the caller's step.
    const std::string strEnd = DumpModel(doc.midi);
    doc.manager.BeginOperation(IDS_DELETE_MIDI_EVENT);
    // With a step already open, the deletion joins it, so the single undo of that step brings the
    // marker back.
    pEnd->Delete(&doc.manager);
    doc.manager.EndOperation();
    EXPECT_EQ(pTrack->GetEndOfTrack(), nullptr);
    ExpectUndoRedo(doc, strEnd, DumpModel);
    const std::string strNone = DumpModel(doc.midi);
    // The track has no end marker now, and the inserted event becomes the one that the track
    // reports.
    CMidiMetaEOT* pNew = CMidiMetaEOT::Insert(&doc.manager, Measure(1, 2), 10);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pTrack->GetEndOfTrack(), pNew);
    ExpectUndoRedo(doc, strNone, DumpModel);
}

// An instrument name event takes its text from the instrument when inserted, and a copy must point
// to that instrument itself and not merely repeat its name.
TEST_F(MidiMetaEventTest, AnInstrumentNameCopyNamesTheSameInstrument)
{
    CMidiInstrument* pInstrument = doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(Id()));
    pInstrument->SetName("Harp");
    const std::string strBefore = DumpModel(doc.midi);
    CMidiInstrumentNameText* pName = CMidiInstrumentNameText::Insert(&doc.manager, Measure(1, 0), 0, pInstrument);
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->GetInstrument(), pInstrument);
    EXPECT_EQ(pName->GetString(), CString("Harp"));
    ExpectUndoRedo(doc, strBefore, DumpModel);
    // Redoing the insertion made the event anew.
    pName = EventCast<CMidiInstrumentNameText>(Measure(1, 0)->FindNextOfKind(nullptr, 0xFF, CMidiMetaEvent::META_INSTRUMENT_NAME));
    ASSERT_NE(pName, nullptr);
    auto* pCopy = EventCast<CMidiInstrumentNameText>(pName->CopyTo(&doc.manager, Measure(1, 2), 5));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetInstrument(), pInstrument);
}

} // namespace
} // namespace tv
