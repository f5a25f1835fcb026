/*
 * Checks how MIDI events turn into device messages, file bytes, column texts and undoable edits. A
 * fixture builds a small document, puts events straight into its measures, and changes them
 * through the operation manager or through parameters made from their columns. State is compared
 * as a text dump of one track, taken before a change and again after undo and redo. Later tests
 * bind a note to a score head and check that edits made on the note reach the head and its stem.
 */
#include "../Score/ScorePageTestSupport.h"
#include "../Score/ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/StaffPositionWord.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using midi_test::RecordingDocument;

std::vector<BYTE> BufferBytes(const CMidiByteBuffer& buffer)
{
    // Copied into a vector so that a buffer compares with a literal byte list and a mismatch
    // prints both sides.
    return std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A MIDI-only part of four 4/4 bars at division 120 with a second track,
// and an instrument on channel 3 of port 2 transposed up an octave.
class MidiEventTest : public ::testing::Test {
protected:
    // The order matters: the second track has to exist before the bars are appended and before its
    // measures are looked up, as the tests reach events through those measures. The instrument
    // comes last, with channel 3, port 2 and a transposition of 12, the numbers behind the
    // expected words and bytes.
    void SetUp() override
    {
        m_pPart = doc.midi.AddPart(0);
        m_pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
        for (int i = 0; i < 4; ++i)
            m_pPart->AppendBar(TRUE);
        // Index 1 is the track appended here; the part already had its first one, which only the
        // program change test uses.
        m_pTrack = m_pPart->GetTrack(1);
        m_pInstrument = NewInstrument(3);
        m_pInstrument->SetPort(2);
        m_pInstrument->SetTranspose(12);
    }

    CMidiInstrument* NewInstrument(int nChannel)
    {
        // The instrument set takes ownership, so the returned pointer is a plain reference that
        // stays usable while the document lives.
        CMidiInstrument* pInstrument =
            doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        pInstrument->SetChannel(nChannel);
        pInstrument->SetChannelFixed(TRUE);
        return pInstrument;
    }

    CMidiMeasure* Measure(int nBar) const { return m_pTrack->GetMeasureByIndex(nBar); }

    // Attached to the first measure at offset 0, on the instrument.
    template <class T>
    T* Add(std::unique_ptr<T> pEvent, int nBar = 0)
    {
        // The measure takes ownership of the event, and the cast relies on AddEvent handing back
        // the very object it was given. nBar chooses the measure; the offset is whatever the event
        // already carries, as with notes built at offset 100.
        T* pAdded = static_cast<T*>(Measure(nBar)->AddEvent(std::move(pEvent)));
        // Set here and not through the manager, so this setup leaves no step in the history. Dumps
        // meant as a starting point are therefore taken after the call.
        pAdded->SetInstrument(m_pInstrument);
        return pAdded;
    }

    // Every event of the track: id, status, offsets, number, values and
    // instrument; an end event by where it sits only (it is made anew).
    std::string Dump() const
    {
        // Measures are marked as "|0:", "|1:" and so on, followed by their events in stored order,
        // so a dump also changes when an event moves to another bar or changes its place within
        // one.
        std::string text;
        for (int m = 0; m < m_pTrack->GetMeasureCount(); ++m) {
            const CMidiMeasure* pMeasure = Measure(m);
            text += "|" + std::to_string(m) + ":";
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                if (EventCast<CMidiDurationEndEvent>(pEvent) != nullptr) {
                    // Ids are left out because a remade note-off would otherwise make an undone
                    // state look different from the state it restores.
                    text += " off@" + std::to_string(pEvent->GetPlayedOffset());
                    continue;
                }
                // The end of track is skipped, which lets a track without other events dump as
                // exactly "|0:|1:|2:|3:", a text that tests compare with literally.
                if (pEvent->IsEndOfTrack())
                    continue;
                // Later pieces of a note are made anew with new ids.
                const auto* pPiece = EventCast<CMidiNote>(pEvent);
                const BOOL bLaterPiece = pPiece != nullptr && pPiece->GetPrevPiece() != nullptr;
                // The two numbers after the status are the played and the written offset, so
                // "128@30/30" is a note-off status with both offsets at 30.
                text += " #" + (bLaterPiece ? std::string("piece") : std::to_string(pEvent->GetObjectId())) + " "
                        + std::to_string(pEvent->GetStatus()) + "@"
                        + std::to_string(pEvent->GetPlayedOffset()) + "/" + std::to_string(pEvent->GetWrittenOffset());
                text += midi_test::DumpEventValues(*pEvent);
            }
        }
        return text;
    }

    // Undo and redo of the last step bring back the dumps before and after it.
    void ExpectUndoRedo(const std::string& strBefore)
    {
        // Call this with the change already made and as the newest step in the history. It leaves
        // the document redone, so a caller that needs the earlier state must undo once more.
        // Pointers to events that the redo creates again must be looked up afresh. A failed ASSERT
        // here leaves only this helper; the calling test goes on.
        const std::string strAfter = Dump();
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(Dump(), strBefore);
        ASSERT_EQ(doc.history.Redo(), 1);
        EXPECT_EQ(Dump(), strAfter);
    }

    // Before the document, whose events tell it when they go.
    CMidiSlur m_group{-1};
    // Members are destroyed in reverse order, so the document and its events go first, while
    // m_group still exists for those events that point to it.
    RecordingDocument doc;
    // These three point into the document and own nothing; SetUp fills them for each test.
    CMidiPart* m_pPart = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiInstrument* m_pInstrument = nullptr;
};

// A message word holds the status with the channel in its lowest byte, then the data bytes, then
// the port on top: 0x02643C93 is port 2, velocity 100, key 60, note-on for channel 3. The
// instrument's transposition shows only in the file bytes, where key 60 becomes 72 (0x48).
TEST_F(MidiEventTest, MessageWordsAndFileBytesOfEveryKind)
{
    // The event is built by a function and not stored ready-made, so each one is created and
    // attached only when the loop reaches its row.
    struct Case {
        const char* pszName;
        std::function<CMidiEvent*()> make;
        DWORD dwFirst;    // GetMessage(1)
        DWORD dwSecond;   // GetMessage(2)
        DWORD dwClosing;  // GetMessage(-1)
        std::vector<BYTE> bytes;
    };
    const auto control = [this](int nController, int nValue) {
        // The inner function runs after the outer one has returned, so the controller and value
        // must be captured by copy; references to those parameters would dangle.
        return [=, this] {
            auto pEvent = std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId());
            pEvent->SetController(nController);
            pEvent->SetValue(nValue);
            return Add(std::move(pEvent));
        };
    };
    const auto bend = [this](int nBend) {
        return [=, this] {
            // The value is signed around a centre of 0. Adding 8192 gives the 14 bits that are
            // sent, low seven first: 0 becomes 0x2000, bytes 00 40, and 8191 becomes 0x3FFF, bytes
            // 7F 7F.
            auto pEvent = std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId());
            pEvent->SetValue(nBend);
            return Add(std::move(pEvent));
        };
    };
    // The 0x00 inside the first volume's bytes is the delta time between its two messages. Volume
    // 100 is stored as 100 << 7, so its fine byte is 0 and the file gets the coarse message alone.
    // Sustain has seven bits, and asking for message 2 returns the same word as message 1. Control
    // events have no closing message, hence the 0.
    const Case cases[] = {
        // A 14-bit volume sends its coarse byte; its fine byte is message 2
        // and follows in the file so that reading merges it back.
        {"volume 0x1234", control(7, 0x1234), 0x022407B3, 0x023427B3, 0, {0xB3, 0x07, 0x24, 0x00, 0xB3, 0x27, 0x34}},
        {"volume 100", control(7, 100 << 7), 0x026407B3, 0x020027B3, 0, {0xB3, 0x07, 0x64}},
        {"sustain", control(64, 127), 0x027F40B3, 0x027F40B3, 0, {0xB3, 0x40, 0x7F}},
        {"program",
         [this] {
             // A program change has a single data byte, so 40 (0x28) is followed by an empty byte
             // in the word and by nothing in the file.
             auto pEvent = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
             pEvent->SetProgram(40);
             return Add(std::move(pEvent));
         },
         0x020028C3, 0x020028C3, 0x020028C3, {0xC3, 0x28}},
        {"channel pressure",
         [this] {
             auto pEvent = std::make_unique<CMidiChannelPressure>(doc.midi.NextObjectId());
             pEvent->SetValue(90);
             return Add(std::move(pEvent));
         },
         0x02005AD3, 0x02005AD3, 0x02005AD3, {0xD3, 0x5A}},
        // Transposed past the top, the key byte is clamped like a note's.
        {"key pressure",
         [this] {
             // 120 plus the transposition of 12 is 132, written to the file as 127 (0x7F). The
             // message keeps the untransposed 120 (0x78).
             auto pEvent = std::make_unique<CMidiKeyPressure>(doc.midi.NextObjectId());
             pEvent->SetKeyValue(120);
             pEvent->SetValue(50);
             return Add(std::move(pEvent));
         },
         0x023278A3, 0x023278A3, 0x023278A3, {0xA3, 0x7F, 0x32}},
        {"bend centre", bend(0), 0x024000E3, 0x024000E3, 0x024000E3, {0xE3, 0x00, 0x40}},
        {"bend low", bend(-8192), 0x020000E3, 0x020000E3, 0x020000E3, {0xE3, 0x00, 0x00}},
        {"bend high", bend(8191), 0x027F7FE3, 0x027F7FE3, 0x027F7FE3, {0xE3, 0x7F, 0x7F}},
        // The note-off message carries the off velocity, the file's the on one.
        {"note",
         [this] {
             // The on velocity 100 (0x64) and the off velocity 40 (0x28) differ on purpose, to
             // show which one each output takes. The high note below sets no off velocity, and its
             // closing message repeats the on velocity 90 (0x5A).
             auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
             pNote->SetOffVelocity(40, FALSE);
             return pNote;
         },
         0x02643C93, 0x02643C93, 0x02283C83, {0x93, 0x48, 0x64}},
        {"high note", [this] { return Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 120, 90, 0, 120)); },
         0x025A7893, 0x025A7893, 0x025A7883, {0x93, 0x7F, 0x5A}},
    };
    for (const Case& c : cases) {
        CMidiEvent* pEvent = c.make();
        // The count is 1 even for the 14-bit volume; its fine byte is reached only by asking for
        // message 2.
        EXPECT_EQ(pEvent->GetMessageCount(), 1) << c.pszName;
        EXPECT_EQ(pEvent->GetMessage(1), c.dwFirst) << c.pszName;
        EXPECT_EQ(pEvent->GetMessage(2), c.dwSecond) << c.pszName;
        EXPECT_EQ(pEvent->GetMessage(-1), c.dwClosing) << c.pszName;
        CMidiByteBuffer buffer;
        // The bytes begin with the status: WriteSmf puts no delta time in front of the event.
        ASSERT_TRUE(pEvent->WriteSmf(buffer, CMidiTrackEvent::timePlayed)) << c.pszName;
        EXPECT_EQ(BufferBytes(buffer), c.bytes) << c.pszName;
    }
}

// Three velocities are kept apart here: 100 as played, 70 as written and 40 for the release. The
// end event sends 40 to the device, but in the file it repeats the note-on velocity of the chosen
// time kind, 100 (0x64) when played and 70 (0x46) when written.
TEST_F(MidiEventTest, NoteOffsCarryTheNoteOnVelocity)
{
    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    pNote->SetOffVelocity(40, FALSE);
    pNote->SetWrittenVelocity(70, FALSE);
    // Index 0 asks for the note-off with the note-on velocity.
    EXPECT_EQ(pNote->GetMessage(0), 0x02643C83u);
    // The end event was made along with the note when it entered the measure, and it takes its key
    // and velocities from that note.
    const CMidiDurationEndEvent* pEnd = pNote->GetEndEvent();
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->GetMessage(1), 0x02283C83u);

    CMidiByteBuffer played;
    ASSERT_TRUE(pNote->WriteSmf(played, CMidiTrackEvent::timePlayed));
    ASSERT_TRUE(pEnd->WriteSmf(played, CMidiTrackEvent::timePlayed));
    EXPECT_EQ(BufferBytes(played), (std::vector<BYTE>{0x93, 0x48, 0x64, 0x83, 0x48, 0x64}));
    CMidiByteBuffer written;
    ASSERT_TRUE(pNote->WriteSmf(written, CMidiTrackEvent::timeWritten));
    ASSERT_TRUE(pEnd->WriteSmf(written, CMidiTrackEvent::timeWritten));
    EXPECT_EQ(BufferBytes(written), (std::vector<BYTE>{0x93, 0x48, 0x46, 0x83, 0x48, 0x46}));
}

TEST_F(MidiEventTest, AMutedVolumeWritesZeroAndKeepsItsValue)
{
    auto pEvent = std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId());
    pEvent->SetController(7);
    pEvent->SetValue(0x1234);
    CMidiControlEvent* pVolume = Add(std::move(pEvent));
    // Muting works on the output only. Without it this value gives seven bytes, coarse and fine
    // message; muted, one coarse message of 0 is left and the fine one is dropped.
    m_pInstrument->SetMute(TRUE);
    CMidiByteBuffer buffer;
    ASSERT_TRUE(pVolume->WriteSmf(buffer, CMidiTrackEvent::timePlayed));
    EXPECT_EQ(BufferBytes(buffer), (std::vector<BYTE>{0xB3, 0x07, 0x00}));
    EXPECT_EQ(pVolume->GetValue(), 0x1234);
}

// Which setters work, and how wide the value is, depends on the controller number: 7 holds 14
// bits, 39 holds seven. The event stands alone here, with no measure or instrument.
TEST_F(MidiEventTest, FourteenBitControllers)
{
    CMidiControlEvent event(1);
    event.SetController(7);
    // 0x7FFF has 15 bits and is cut to the largest 14-bit value, 0x3FFF.
    event.SetValue(0x7FFF);
    EXPECT_EQ(event.GetValue(), 0x3FFF);
    // Only the low seven bits of the argument count: 0x85 becomes 5, and 0x3F80 | 5 is 0x3F85. The
    // coarse byte stays as it was.
    event.SetLowByte(0x85);
    EXPECT_EQ(event.GetValue(), 0x3F85);
    // Setting the coarse byte clears the fine one, so the result is 3 << 7 = 384 and not 384 + 5.
    event.SetHighByte(3);
    EXPECT_EQ(event.GetValue(), 3 << 7);
    EXPECT_EQ(event.GetValue7(), 3);
    EXPECT_TRUE(event.IsFourteenBit());

    event.SetController(39);
    event.SetValue(0x1FF);
    EXPECT_EQ(event.GetValue(), 0x7F);
    EXPECT_EQ(event.GetValue7(), 0x7F);
    // A seven-bit controller has no coarse byte above its value, so setting one leaves 0.
    event.SetHighByte(5);
    EXPECT_EQ(event.GetValue(), 0);
    // A number outside the controller range counts as seven-bit.
    event.SetController(-1);
    EXPECT_TRUE(event.IsSevenBit());
}

TEST_F(MidiEventTest, ReadingDataBytes)
{
    // ReadData expects the data bytes alone; the status byte was already consumed and is given to
    // the event when it is constructed.
    const auto read = [](CMidiEvent& event, std::vector<BYTE> bytes) {
        CMidiByteBuffer buffer(static_cast<int>(bytes.size()), bytes.data());
        return event.ReadData(buffer);
    };
    CMidiControlEvent volume(1);
    // A file's volume byte is the coarse half, so 100 is stored as 100 << 7 = 12800. Sustain, read
    // below, keeps 100 as it is.
    ASSERT_TRUE(read(volume, {7, 100}));
    EXPECT_EQ(volume.GetValue(), 12800);
    EXPECT_EQ(volume.GetValue7(), 100);
    CMidiControlEvent sustain(2);
    ASSERT_TRUE(read(sustain, {64, 100}));
    EXPECT_EQ(sustain.GetValue(), 100);
    // A control event needs two data bytes; with one the read reports failure.
    EXPECT_FALSE(read(sustain, {64}));

    CMidiNote off(3, CMidiTrackEvent::statusNoteOn);
    // Velocity 0 on a note-on means a release in MIDI, so the read turns the status into a
    // note-off and gives both velocities the neutral value 64.
    ASSERT_TRUE(read(off, {60, 0}));
    EXPECT_EQ(off.GetStatus(), CMidiTrackEvent::statusNoteOff);
    EXPECT_EQ(off.GetVelocity(), 64);
    EXPECT_EQ(off.GetWrittenVelocity(), 64);
    // The cast goes by the kind of object and not by its status, so a note read as a note-off is
    // still found as a note. Casting to the base first makes EventCast do the work.
    EXPECT_NE(EventCast<CMidiNote>(static_cast<CMidiTrackEvent*>(&off)), nullptr);
    CMidiNote loud(4, CMidiTrackEvent::statusNoteOn);
    // Bytes above 127 are not valid MIDI data and are limited to 127 instead of failing the read;
    // the velocity is not 0, so the status stays note-on.
    ASSERT_TRUE(read(loud, {200, 130}));
    EXPECT_EQ(loud.GetKey(), 127);
    EXPECT_EQ(loud.GetVelocity(), 127);
    EXPECT_EQ(loud.GetStatus(), CMidiTrackEvent::statusNoteOn);

    CMidiProgramChange program(5);
    EXPECT_FALSE(read(program, {}));
    ASSERT_TRUE(read(program, {41}));
    EXPECT_EQ(program.GetProgram(), 41);

    CMidiPitchBend bend(6);
    // The low seven bits come first: 00 40 is 0x2000, and less 8192 that is 0.
    ASSERT_TRUE(read(bend, {0x00, 0x40}));
    EXPECT_EQ(bend.GetBend(), 0);
    ASSERT_TRUE(read(bend, {0x7F, 0x7F}));
    EXPECT_EQ(bend.GetBend(), 8191);

    CMidiKeyPressure key(7);
    ASSERT_TRUE(read(key, {200, 30}));
    EXPECT_EQ(key.GetKey(), 127);
    EXPECT_EQ(key.GetPressure(), 30);
    CMidiChannelPressure pressure(8);
    ASSERT_TRUE(read(pressure, {99}));
    EXPECT_EQ(pressure.GetPressure(), 99);
}

TEST_F(MidiEventTest, KeyAndControllerNames)
{
    // The number after the name is the key divided by 12, the letter comes from the remainder: 70
    // is 5 * 12 + 10, A# in 5, and 127 is 10 * 12 + 7, G in 10.
    const struct {
        int nKey;
        const char* pszName;
        const char* pszClass;
    } keys[] = {{60, "C-5", "C"}, {61, "C#-5", "C#"}, {0, "C-0", "C"}, {127, "G-10", "G"}, {70, "A#-5", "A#"}};
    for (const auto& k : keys) {
        EXPECT_EQ(GetKeyName(k.nKey), k.pszName);
        EXPECT_EQ(GetPitchClassName(k.nKey), k.pszClass);
    }
    // Numbers outside 0 to 127 are limited before the lookup, so -5 gets the name of controller 0
    // and 200 that of controller 127.
    EXPECT_EQ(CMidiControlEvent::GetControllerName(-5), "@ Bank");
    EXPECT_EQ(CMidiControlEvent::GetControllerName(7), "@ Volume");
    EXPECT_EQ(CMidiControlEvent::GetControllerName(200), "~ Poly Mode On");
    EXPECT_EQ(ClampMidiData(-3), 0);
    EXPECT_EQ(ClampMidiData(300), 127);
}

// The column numbers tested here are the same ones that CreateParam takes in the tests below: 1
// for the channel, 2 for the time, 3 for the length, 4 for the key and from 5 on the values.
TEST_F(MidiEventTest, ColumnTitlesAndTexts)
{
    auto pVolume = std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId());
    pVolume->SetController(7);
    pVolume->SetValue(0x1234);
    CMidiControlEvent* pControl = Add(std::move(pVolume));
    EXPECT_EQ(pControl->GetColumnCount(), 7);
    EXPECT_EQ(pControl->GetColumnText(0, 0), "@ Volume");
    // Channels are stored from 0 and shown from 1, so the fixture's channel 3 reads as 4.
    EXPECT_EQ(pControl->GetColumnText(1, 0), "4");
    EXPECT_EQ(pControl->GetColumnName(5), "MSB");
    // 0x1234 is split at bit seven: 0x24 is 36 and 0x34 is 52.
    EXPECT_EQ(pControl->GetColumnText(5, 0), "36");
    EXPECT_EQ(pControl->GetColumnName(6), "LSB");
    EXPECT_EQ(pControl->GetColumnText(6, 0), "52");
    // A seven-bit controller has no fine byte, so its last column disappears and column 5 changes
    // its title from MSB to Value.
    pControl->SetController(64);
    EXPECT_EQ(pControl->GetColumnCount(), 6);
    EXPECT_EQ(pControl->GetColumnName(5), "Value");

    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 61, 100, 0, 600));
    // 600 ticks are one bar of 480 and one beat of 120, with no ticks left over.
    EXPECT_EQ(pNote->GetColumnText(3, 0), "1:1:0000");
    EXPECT_EQ(pNote->GetColumnText(4, 0), "C#-5");
    EXPECT_EQ(pNote->GetColumnName(5), "Velocity");
    EXPECT_EQ(pNote->GetColumnText(5, 0), "100");
    EXPECT_EQ(pNote->GetText(), "C#-5");

    auto pProgram = std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId());
    pProgram->SetProgram(40);
    CMidiProgramChange* pChange = Add(std::move(pProgram));
    EXPECT_EQ(pChange->GetColumnName(5), "Instrument");
    // Programs count from 0, so 40 is the 41st General MIDI sound, the violin.
    EXPECT_EQ(pChange->GetColumnText(5, 0), "Violin");
    // The same program on a percussion instrument has no melodic name to show, and the text is
    // empty.
    m_pInstrument->SetPercussion(TRUE);
    EXPECT_EQ(pChange->GetColumnText(5, 0), "");

    auto* pBend = Add(std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()));
    pBend->SetValue(-8192);
    EXPECT_EQ(pBend->GetColumnName(5), "Pitch bend");
    EXPECT_EQ(pBend->GetColumnText(5, 0), "-8192");
    auto* pKey = Add(std::make_unique<CMidiKeyPressure>(doc.midi.NextObjectId()));
    pKey->SetKeyValue(60);
    pKey->SetValue(33);
    EXPECT_EQ(pKey->GetColumnText(4, 0), "C-5");
    EXPECT_EQ(pKey->GetColumnName(5), "Pressure");
    EXPECT_EQ(pKey->GetColumnText(5, 0), "33");
}

// Velocity format 0 shows percent and 1 the raw value; time format 1 shows plain ticks. 64 of 127
// is a little over 50 percent and is shown as 50 %.
TEST_F(MidiEventTest, VelocitiesAndLengthsFollowTheSettings)
{
    page_test::SettingsScope settings;
    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 64, 0, 600));
    settings.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, 0);
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    EXPECT_EQ(pNote->GetColumnText(5, 0), "50 %");
    EXPECT_EQ(pNote->GetColumnText(3, 0), "600");
    std::unique_ptr<CMidiParam> pVelocity = pNote->CreateParam(5);
    // In the percent format the typed text is a percentage too: 100 means the full 127, not a
    // velocity of 100.
    ASSERT_TRUE(pVelocity->SetFromText("100"));
    ASSERT_TRUE(pVelocity->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetVelocity(), 127);
    settings.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, 1);
    EXPECT_EQ(pNote->GetColumnText(5, 0), "127");
}

// Apply is called without opening an operation first, and each successful call still has to be
// undone in one step, which ExpectUndoRedo checks.
TEST_F(MidiEventTest, ParametersApplyTheirColumns)
{
    auto pVolume = std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId());
    pVolume->SetController(7);
    pVolume->SetValue(0x1234);
    CMidiControlEvent* pControl = Add(std::move(pVolume));
    const std::string strBefore = Dump();

    std::unique_ptr<CMidiParam> pCoarse = pControl->CreateParam(5);
    ASSERT_NE(pCoarse, nullptr);
    pCoarse->Refresh();
    // Refresh loads the event's present value, so there is nothing to change; Apply reports this
    // with FALSE and the event stays as it is.
    EXPECT_FALSE(pCoarse->Apply(&doc.manager));
    ASSERT_TRUE(pCoarse->SetFromText("200"));
    ASSERT_TRUE(pCoarse->Apply(&doc.manager));
    // The coarse byte is clamped to 127 and the fine one kept.
    EXPECT_EQ(pControl->GetValue(), 127 << 7 | 0x34);
    ExpectUndoRedo(strBefore);

    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    // Taken after the note was added directly, since undo brings back the state before the key
    // change and not the one before the note.
    const std::string strNote = Dump();
    std::unique_ptr<CMidiParam> pPitch = pNote->CreateParam(4);
    // The key is typed as a number, although the column shows a name.
    ASSERT_TRUE(pPitch->SetFromText("64"));
    ASSERT_TRUE(pPitch->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetKey(), 64);
    ExpectUndoRedo(strNote);
    std::unique_ptr<CMidiParam> pLength = pNote->CreateParam(3);
    // A measure and a beat.
    ASSERT_TRUE(pLength->SetFromText("1:1:0"));
    const std::string strLonger = Dump();
    ASSERT_TRUE(pLength->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), 600);
    // The note starts at offset 0 of a 480-tick bar, so 600 ticks run over its end and a second
    // piece holds the remaining 120.
    EXPECT_NE(pNote->GetNextPiece(), nullptr);
    ExpectUndoRedo(strLonger);

    // A channel column without a score goes to the instrument of that
    // channel, made when there is none.
    CMidiInstrument* pOther = NewInstrument(5);
    // A port other than the first instrument's 2 makes it visible below which port a newly made
    // instrument gets.
    pOther->SetPort(4);
    const std::string strChannel = Dump();
    std::unique_ptr<CMidiParam> pChannel = pControl->CreateParam(1);
    // The parameter counts channels from 0 while the column shows them from 1, so the same channel
    // is typed as 5 and shown as 6.
    ASSERT_TRUE(pChannel->SetFromText("5"));
    ASSERT_TRUE(pChannel->Apply(&doc.manager));
    EXPECT_EQ(pControl->GetInstrument(), pOther);
    EXPECT_EQ(pControl->GetColumnText(1, 0), "6");
    ExpectUndoRedo(strChannel);
    // No instrument has channel 11 yet, so applying makes one. By now the event plays on pOther,
    // so the new instrument gets port 4 and not the fixture's port 2.
    ASSERT_TRUE(pChannel->SetFromText("11"));
    ASSERT_TRUE(pChannel->Apply(&doc.manager));
    ASSERT_NE(pControl->GetInstrument(), nullptr);
    EXPECT_EQ(pControl->GetInstrument()->GetChannel(), 11);
    // On the port it played on.
    EXPECT_EQ(pControl->GetInstrument()->GetPort(), 4);
}

TEST_F(MidiEventTest, TimesAndLengthsAreTypedAsPositions)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 0);
    CMidiControlEvent* pControl = Add(std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 0x1234));
    EXPECT_EQ(pControl->GetColumnText(2, CMidiTrackEvent::timeWritten), "1:1:0000");
    std::unique_ptr<CMidiParam> pTime = pControl->CreateParam(2);
    auto* pTick = dynamic_cast<CMidiTimeParam*>(pTime.get());
    ASSERT_NE(pTick, nullptr);
    // Bars, beats and ticks of a position count from 1, 1 and 0: "2:3:10" is 480 + 2 * 120 + 10 =
    // 730, and "5" is 4 * 480 = 1920. A bar or beat of 0 and a negative tick are refused.
    const struct {
        const char* pszText;
        BOOL bTaken;
        int nTick;
    } cases[] = {
        {"2:3:10", TRUE, 730},
        // Fields left out are the first measure, the first beat, tick 0.
        {"5", TRUE, 1920},
        {"", TRUE, 0},
        // The beat does not carry into the next measure.
        {"1:5:0", TRUE, 480},
        {"0:1:0", FALSE, 0},
        {"1:0:5", FALSE, 0},
        {"1:1:-1", FALSE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pTick->IsValidText(c.pszText), c.bTaken) << c.pszText;
        // Resets the value so that a result left over from the previous row cannot pass for this
        // one.
        pTick->SetValue(-1);
        EXPECT_EQ(pTick->SetFromText(c.pszText), c.bTaken) << c.pszText;
        if (c.bTaken) {
            EXPECT_EQ(pTick->GetValue(), c.nTick) << c.pszText;
        }
    }
    const std::string strBefore = Dump();
    ASSERT_TRUE(pTick->SetFromText("2:3:10"));
    ASSERT_TRUE(pTick->Apply(&doc.manager));
    // Tick 730 lies 250 ticks into the second bar, so applying the time moves the event to another
    // measure instead of giving it an offset beyond its own.
    EXPECT_EQ(pControl->GetMeasure(), Measure(1));
    EXPECT_EQ(pControl->GetPlayedOffset(), 250);
    EXPECT_EQ(pTick->GetText(), "2:3:0010");
    ExpectUndoRedo(strBefore);

    // Lengths count from 0, whole measures of the note's bar first.
    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    std::unique_ptr<CMidiParam> pLength = pNote->CreateParam(3);
    auto* pTicks = dynamic_cast<CMidiDurationParam*>(pLength.get());
    ASSERT_NE(pTicks, nullptr);
    EXPECT_EQ(pTicks->GetText(), "0:1:0000");
    ASSERT_TRUE(pTicks->SetFromText("1"));
    // A length of "1" is one whole bar, where the position "1" would be tick 0. Likewise 730 ticks
    // read "1:2:10" as a length but "2:3:10" as a position.
    EXPECT_EQ(pTicks->GetValue(), 480);
    EXPECT_FALSE(pTicks->SetFromText("0:-1:0"));
    ASSERT_TRUE(pTicks->SetFromText("1:2:10"));
    EXPECT_EQ(pTicks->GetValue(), 730);
    const std::string strShort = Dump();
    ASSERT_TRUE(pTicks->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), 730);
    EXPECT_EQ(pNote->GetColumnText(3, CMidiTrackEvent::timePlayed), "1:2:0010");
    ExpectUndoRedo(strShort);

    // As ticks, both take plain numbers only.
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    // The parameters made earlier follow the setting in force when the text is read. As a
    // position, "730" would have meant bar 730.
    ASSERT_TRUE(pTick->SetFromText("730"));
    EXPECT_EQ(pTick->GetValue(), 730);
    EXPECT_FALSE(pTick->IsValidText("x"));
    ASSERT_TRUE(pTicks->SetFromText("90"));
    EXPECT_EQ(pTicks->GetValue(), 90);
}

// The note starts at tick 100 and keeps that start throughout; typing a time for its note-off
// changes only the length, so 400 gives 400 - 100 = 300.
TEST_F(MidiEventTest, ANoteOffTimeBecomesTheLengthOfItsNote)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 100, 200));
    ASSERT_NE(pNote->GetLastEndEvent(), nullptr);
    EXPECT_EQ(pNote->GetLastEndEvent()->GetColumnText(2, CMidiTrackEvent::timePlayed), "300");
    const std::string strBefore = Dump();
    std::unique_ptr<CMidiParam> pTime = pNote->GetLastEndEvent()->CreateParam(2);
    ASSERT_NE(pTime, nullptr);
    ASSERT_TRUE(pTime->SetFromText("400"));
    ASSERT_TRUE(pTime->Apply(&doc.manager));
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), 300);
    ExpectUndoRedo(strBefore);

    // A time before the note leaves it no length; other columns edit the
    // note itself.
    pTime = pNote->GetLastEndEvent()->CreateParam(2);
    ASSERT_TRUE(pTime->SetFromText("50"));
    ASSERT_TRUE(pTime->Apply(&doc.manager));
    // 50 lies before the start at 100. The length stops at 0 instead of going negative, so the
    // note keeps its note-off; a negative length would take it away.
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), 0);
    ASSERT_NE(pNote->GetLastEndEvent(), nullptr);
    // The parameter is built by hand with the end event as its target, to show that the end event
    // passes a key change on to the note it closes.
    CMidiPitchParam pitch(60, pNote->GetLastEndEvent(), 4, CString());
    pitch.SetValue(65);
    ASSERT_TRUE(pNote->GetLastEndEvent()->ApplyParam(&doc.manager, &pitch));
    EXPECT_EQ(pNote->GetKey(), 65);
}

// Both instruments use channel 3 on port 2, so channel and port cannot tell them apart and the
// program changes have to decide. One stands at tick 0 of the second track, the other at tick 960
// of the first.
TEST_F(MidiEventTest, EventsTakeTheInstrumentOfTheProgramChangeInForce)
{
    page_test::SettingsScope settings;
    settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1);
    CMidiInstrument* pOther = NewInstrument(3);
    pOther->SetPort(2);
    CMidiTrack* pFirst = m_pPart->GetFirstTrack();
    const auto addTo = [&](CMidiTrack* pTrack, int nBar, std::unique_ptr<CMidiEvent> pEvent,
                           CMidiInstrument* pInstrument) {
        // Does the work of Add for a track of choice, since Add reaches only the second one.
        auto* pAdded = static_cast<CMidiEvent*>(pTrack->GetMeasureByIndex(nBar)->AddEvent(std::move(pEvent)));
        pAdded->SetInstrument(pInstrument);
        return pAdded;
    };
    addTo(m_pTrack, 0, std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId()), m_pInstrument);
    addTo(pFirst, 2, std::make_unique<CMidiProgramChange>(doc.midi.NextObjectId()), pOther);
    CMidiEvent* pBend = addTo(m_pTrack, 3, std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()), m_pInstrument);
    CMidiEvent* pLate = addTo(pFirst, 3, std::make_unique<CMidiChannelPressure>(doc.midi.NextObjectId()), m_pInstrument);
    CMidiEvent* pEarly =
        addTo(pFirst, 1, std::make_unique<CMidiControlEvent>(doc.midi.NextObjectId(), 7, 100), m_pInstrument);
    // The event's own track first, then the latest of any track.
    EXPECT_EQ(m_pPart->FindProgramInstrument(pBend, 3, 2), m_pInstrument);
    EXPECT_EQ(m_pPart->FindProgramInstrument(pLate, 3, 2), pOther);
    EXPECT_EQ(m_pPart->FindProgramInstrument(pEarly, 3, 2), m_pInstrument);
    EXPECT_EQ(m_pPart->FindProgramInstrument(pEarly, 5, 2), nullptr);
    // A program change exactly at the asked tick, here 960, already counts.
    EXPECT_EQ(m_pPart->FindProgramChangeInTracks(960, 3, 2)->GetInstrument(), pOther);

    // Moved into the range of the later program change through its time
    // column, an event takes that instrument; undo brings both back.
    std::unique_ptr<CMidiParam> pTime = pEarly->CreateParam(2);
    // 1500 is past the change at 960 in the event's own track, so the move changes the instrument
    // as well. Both belong to one step, and a single undo puts back the time and the instrument.
    ASSERT_TRUE(pTime->SetFromText("1500"));
    ASSERT_TRUE(pTime->Apply(&doc.manager));
    EXPECT_EQ(pEarly->GetAbsoluteTime(), 1500);
    EXPECT_EQ(pEarly->GetInstrument(), pOther);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(pEarly->GetAbsoluteTime(), 480);
    EXPECT_EQ(pEarly->GetInstrument(), m_pInstrument);
}

TEST_F(MidiEventTest, ANoteReadAsANoteOffComesBackWhenItsDeletionIsUndone)
{
    auto pRead = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), CMidiTrackEvent::statusNoteOn);
    const BYTE data[] = {60, 0};
    CMidiByteBuffer buffer(2, data);
    // The velocity byte 0 makes this a note object with note-off status, the state that the
    // deletion and its undo have to preserve.
    ASSERT_TRUE(pRead->ReadData(buffer));
    ASSERT_EQ(pRead->GetStatus(), CMidiTrackEvent::statusNoteOff);
    CMidiNote* pNote = Add(std::move(pRead));
    pNote->SetOffsets(30, 30);
    pNote->SetDurations(60, 60);
    // Undo gives the note-off the note-on velocity.
    pNote->SetOffVelocities(pNote->GetVelocity(), pNote->GetVelocity(), TRUE);
    const std::string strBefore = Dump();
    // Makes sure that the dump really holds the note-off status 128 and the offsets, as otherwise
    // the comparisons below would not prove that they survive.
    ASSERT_NE(strBefore.find(" 128@30/30"), std::string::npos) << strBefore;

    pNote->Delete(&doc.manager);
    EXPECT_NE(Dump(), strBefore);
    ExpectUndoRedo(strBefore);
    // ExpectUndoRedo ends with the note deleted, so one more undo is needed to have something to
    // clear. pNote is not used from here on, as the object it named was deleted.
    ASSERT_EQ(doc.history.Undo(), 1);

    // Clearing the measure records its deletion too.
    doc.manager.BeginOperation(IDS_DELETE_MIDI_EVENT);
    Measure(0)->ClearEvents(&doc.manager);
    doc.manager.EndOperation();
    EXPECT_EQ(Dump(), "|0:|1:|2:|3:");
    ExpectUndoRedo(strBefore);
}

TEST(MidiFileBytesTest, VariableLengthsAndBlocks)
{
    // Each byte carries seven bits, highest group first, with the top bit set on all but the last.
    // 0x80 splits into 1 and 0 and becomes 81 00; 0x0FFFFFFF is the largest value that fits in
    // four bytes.
    const struct {
        DWORD dwValue;
        std::vector<BYTE> bytes;
    } cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        CMidiByteBuffer buffer;
        ASSERT_TRUE(buffer.WriteVarLen(c.dwValue));
        EXPECT_EQ(BufferBytes(buffer), c.bytes) << c.dwValue;
    }

    // Meta and system-exclusive events write their status, length and data.
    CMidiMetaEOT end(1);
    CMidiSysExEvent sysex(2);
    sysex.SetData(std::vector<BYTE>(200, 0x11));
    CMidiMetaText text(3, 0x01);
    text.SetString("Tonvia");
    // The default tempo is 500000 microseconds a quarter note, 120 beats a minute, written as the
    // three bytes 07 A1 20.
    CMidiTempo tempo(4);
    CMidiMetaKeySignature key(5);
    // Three flats are stored as -3, which as one byte is 0xFD; the mode follows it.
    key.SetKey(-3);
    key.SetMode(1);
    CMidiMetaNumber sequence(6, -1, 0x00);
    sequence.SetValue(0x1234);
    CMidiMetaSMPTE smpte(7);
    // The four bytes of the first number are written from the highest down, 1 2 3 4, and the fifth
    // byte comes from the second number.
    smpte.SetOffset({0x01020304, 5});
    CMidiSysCommon songPosition(8, 0xF2);
    // The data includes its own status 0xF2. A file cannot hold such a message directly, so it is
    // wrapped in an 0xF7 event with its length, 3, in front.
    songPosition.SetData({0xF2, 0x10, 0x20});
    CMidiTimeSignature meter(9);
    const std::pair<const CMidiTrackEvent*, std::vector<BYTE>> events[] = {
        {&end, {0xFF, 0x2F, 0x00}},
        {&text, {0xFF, 0x01, 0x06, 'T', 'o', 'n', 'v', 'i', 'a'}},
        {&tempo, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {&key, {0xFF, 0x59, 0x02, 0xFD, 0x01}},
        {&sequence, {0xFF, 0x00, 0x02, 0x12, 0x34}},
        {&smpte, {0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}},
        {&songPosition, {0xF7, 0x03, 0xF2, 0x10, 0x20}},
        // Outside a bar the meter is the default one.
        {&meter, {0xFF, 0x58, 0x04, 4, 2, 120, 8}},
    };
    for (const auto& [pEvent, bytes] : events) {
        CMidiByteBuffer buffer;
        ASSERT_TRUE(pEvent->WriteSmf(buffer, CMidiTrackEvent::timePlayed));
        EXPECT_EQ(BufferBytes(buffer), bytes);
    }
    CMidiByteBuffer buffer;
    ASSERT_TRUE(sysex.WriteSmf(buffer, CMidiTrackEvent::timePlayed));
    // One status byte, two length bytes and 200 data bytes. 200 is 128 + 72, so the length is
    // written as 81 48 and the data starts at the fourth byte.
    ASSERT_EQ(buffer.GetLength(), 203);
    EXPECT_EQ(std::vector<BYTE>(buffer.GetData(), buffer.GetData() + 4), (std::vector<BYTE>{0xF0, 0x81, 0x48, 0x11}));
}

TEST_F(MidiEventTest, UndoAndRedoOfEveryChange)
{
    // All six inserts go into one operation, so one undo empties the track and one redo fills it
    // again.
    doc.manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CMidiControlEvent* pControl = CMidiControlEvent::Insert(&doc.manager, Measure(0), m_pInstrument, 10, 7, 0x1234);
    CMidiProgramChange* pProgram = CMidiProgramChange::Insert(&doc.manager, Measure(0), m_pInstrument, 20, 40, FALSE);
    CMidiChannelPressure* pPressure = CMidiChannelPressure::Insert(&doc.manager, Measure(1), m_pInstrument, 30, 80);
    CMidiKeyPressure* pKey = CMidiKeyPressure::Insert(&doc.manager, Measure(1), m_pInstrument, 40, 62, 70);
    CMidiPitchBend* pBend = CMidiPitchBend::Insert(&doc.manager, Measure(2), m_pInstrument, 50, -100);
    CMidiNote* pNote = CMidiNote::Insert(&doc.manager, Measure(2), m_pInstrument, 60, 240, 67, 90);
    doc.manager.EndOperation();
    ASSERT_NE(pControl, nullptr);
    ASSERT_NE(pProgram, nullptr);
    ASSERT_NE(pPressure, nullptr);
    ASSERT_NE(pKey, nullptr);
    ASSERT_NE(pBend, nullptr);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pControl->GetValue(), 0x1234);
    EXPECT_EQ(pKey->GetKey(), 62);
    EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), 240);
    EXPECT_EQ(m_pInstrument->GetNoteUseCount(), 1);
    // The ids are kept because undo destroys the inserted events and the pointers end with them;
    // the ids are what identifies the events after the redo.
    const int ids[] = {pControl->GetObjectId(), pProgram->GetObjectId(), pPressure->GetObjectId(),
                       pKey->GetObjectId(),     pBend->GetObjectId(),    pNote->GetObjectId()};
    ExpectUndoRedo("|0:|1:|2:|3:");
    // Redone, the events are made anew under their ids.
    pControl = EventCast<CMidiControlEvent>(Measure(0)->FindEventById(ids[0]));
    pProgram = EventCast<CMidiProgramChange>(Measure(0)->FindEventById(ids[1]));
    pPressure = EventCast<CMidiChannelPressure>(Measure(1)->FindEventById(ids[2]));
    pKey = EventCast<CMidiKeyPressure>(Measure(1)->FindEventById(ids[3]));
    pBend = EventCast<CMidiPitchBend>(Measure(2)->FindEventById(ids[4]));
    pNote = EventCast<CMidiNote>(Measure(2)->FindEventById(ids[5]));
    ASSERT_TRUE(pControl && pProgram && pPressure && pKey && pBend && pNote);

    // The functions capture by reference and so use the pointers looked up above. They run in
    // order on the state the previous one left, and the pointers have to stay valid, as these
    // changes and their undo alter the events in place.
    const std::vector<std::function<void()>> changes = {
        [&] { pControl->SetControl(&doc.manager, 10, 0x400); },
        [&] { pProgram->ChangeProgram(&doc.manager, 41, FALSE); },
        [&] { pPressure->SetPressure(&doc.manager, 81); },
        [&] { pKey->SetKey(&doc.manager, 63); },
        [&] { pKey->SetPressure(&doc.manager, 20); },
        [&] { pBend->SetBend(&doc.manager, 8000); },
        [&] { pNote->ChangeNote(&doc.manager, 70, 50); },
        [&] { pNote->SetTotalDuration(&doc.manager, 500); },
        // Into the next bar and back into the first.
        [&] { pNote->SetTimeAndDuration(&doc.manager, 1000, 100); },
        [&] { pNote->SetTimeAndDuration(&doc.manager, 100, 700); },
        [&] { pControl->ChangeInstrument(&doc.manager, NewInstrument(9)); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const std::string strBefore = Dump();
        doc.manager.BeginOperation(IDS_CHANGE_CONTROLLER_VALUE);
        changes[i]();
        doc.manager.EndOperation();
        // Catches a change that did nothing, for which the comparisons after undo and redo would
        // say little.
        EXPECT_NE(Dump(), strBefore) << i;
        ExpectUndoRedo(strBefore);
    }
}

TEST_F(MidiEventTest, UndoOfADeletionBringsBackEveryKindsValues)
{
    doc.manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    // The pointers stay usable because each event is deleted only in its own round; after that
    // round the pointer is not used again.
    std::vector<CMidiTrackEvent*> events = {
        CMidiControlEvent::Insert(&doc.manager, Measure(0), m_pInstrument, 10, 7, 0x1234),
        CMidiProgramChange::Insert(&doc.manager, Measure(0), m_pInstrument, 20, 40, FALSE),
        CMidiChannelPressure::Insert(&doc.manager, Measure(1), m_pInstrument, 30, 80),
        CMidiKeyPressure::Insert(&doc.manager, Measure(1), m_pInstrument, 40, 62, 70),
        CMidiPitchBend::Insert(&doc.manager, Measure(2), m_pInstrument, 50, -100),
        CMidiNote::Insert(&doc.manager, Measure(2), m_pInstrument, 60, 240, 67, 90),
    };
    doc.manager.EndOperation();
    for (CMidiTrackEvent* pEvent : events) {
        auto* pChannelEvent = EventCast<CMidiEvent>(pEvent);
        ASSERT_NE(pChannelEvent, nullptr);
        const std::string strBefore = Dump();
        pChannelEvent->Delete(&doc.manager);
        EXPECT_NE(Dump(), strBefore) << strBefore;
        ExpectUndoRedo(strBefore);
        // The helper leaves the event deleted, so a further undo puts it back and every round
        // starts with all six events.
        ASSERT_EQ(doc.history.Undo(), 1);
    }
    // Deleting and restoring must keep the instrument's count in balance: six events, each counted
    // once.
    EXPECT_EQ(m_pInstrument->GetEventUseCount(), 6);
}

// A clone counts as a user of the instrument in its own right, from the copy until it is
// destroyed, so the count goes from 1 to 2 and back. It keeps the id of its original.
TEST_F(MidiEventTest, ClonesCopyValuesAndCountTheirInstrument)
{
    auto pKey = std::make_unique<CMidiKeyPressure>(doc.midi.NextObjectId());
    pKey->SetKeyValue(64);
    pKey->SetValue(21);
    CMidiKeyPressure* pAdded = Add(std::move(pKey));
    // The played offset comes first and the written one second; they differ so that a mix-up in
    // the copy would show.
    pAdded->SetOffsets(30, 40);
    std::unique_ptr<CMidiTrackEvent> pClone = pAdded->Clone();
    const auto* pCopy = EventCast<CMidiKeyPressure>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetObjectId(), pAdded->GetObjectId());
    EXPECT_EQ(pCopy->GetKey(), 64);
    EXPECT_EQ(pCopy->GetPressure(), 21);
    EXPECT_EQ(pCopy->GetWrittenOffset(), 40);
    EXPECT_EQ(pCopy->GetInstrument(), m_pInstrument);
    EXPECT_EQ(m_pInstrument->GetEventUseCount(), 2);
    pClone.reset();
    EXPECT_EQ(m_pInstrument->GetEventUseCount(), 1);

    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    std::unique_ptr<CMidiTrackEvent> pNoteClone = pNote->Clone();
    EXPECT_EQ(m_pInstrument->GetNoteUseCount(), 2);
    EXPECT_EQ(EventCast<CMidiNote>(pNoteClone.get())->GetWrittenDuration(), 0);
}

// A note that ends in its own piece has one note-off at offset plus length, 100 + 50 = 150 here. A
// note tied over bars has it only on the last piece.
TEST_F(MidiEventTest, EndEventsAndPiecesOfNotes)
{
    auto* pNote = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 100, 50));
    ASSERT_NE(pNote->GetEndEvent(), nullptr);
    EXPECT_EQ(pNote->GetEndEvent()->GetPlayedOffset(), 150);
    // A negative length takes the note-off away; a length brings a new one.
    pNote->SetPlayedDuration(-1);
    EXPECT_EQ(pNote->GetEndEvent(), nullptr);
    pNote->SetPlayedDuration(10);
    ASSERT_NE(pNote->GetEndEvent(), nullptr);
    EXPECT_EQ(pNote->GetEndEvent()->GetPlayedOffset(), 110);

    // Three tied pieces; destroying the middle one leaves the first its own
    // note-off and the last keeps its own.
    auto* pLong = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 64, 100, 240, 0));
    // 820 ticks from offset 240: 240 fill the first bar, 480 the second, and 100 are left for the
    // third. The two earlier pieces then have no note-off of their own.
    ASSERT_TRUE(m_pTrack->SetNoteDuration(pLong, 240 + 480 + 100));
    CMidiNote* pMiddle = pLong->GetNextPiece();
    ASSERT_NE(pMiddle, nullptr);
    CMidiNote* pLast = pMiddle->GetNextPiece();
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ(pLong->GetEndEvent(), nullptr);
    EXPECT_EQ(pMiddle->GetEndEvent(), nullptr);
    ASSERT_NE(pLast->GetEndEvent(), nullptr);
    // TRUE destroys the piece, so pMiddle must not be used afterwards. Both neighbours lose their
    // link to it, and the first now ends at its bar's end, 240 + 240 = 480.
    pMiddle->GetMeasure()->RemoveEvent(pMiddle, TRUE);
    EXPECT_EQ(pLong->GetNextPiece(), nullptr);
    EXPECT_EQ(pLast->GetPrevPiece(), nullptr);
    ASSERT_NE(pLong->GetEndEvent(), nullptr);
    EXPECT_EQ(pLong->GetEndEvent()->GetPlayedOffset(), 480);
    ASSERT_NE(pLast->GetEndEvent(), nullptr);
    EXPECT_EQ(pLast->GetEndEvent()->GetPlayedOffset(), 100);
}

TEST_F(MidiEventTest, PiecesAndChainsShareSelectionAndInstrument)
{
    auto* pFirst = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    auto* pSecond = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 62, 100, 120, 120));
    auto* pThird = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 64, 100, 240, 120));
    // The chain is linked from both sides: setting the next note of one and the previous note of
    // another also fills the matching link of the partner, which the check below reads back.
    pFirst->SetNextChained(pSecond);
    pThird->SetPrevChained(pSecond);
    EXPECT_EQ(pSecond->GetNextChained(), pThird);
    pThird->Select();
    EXPECT_TRUE(pFirst->IsSelected());
    // Selecting the third note reaches the first through the chain, but only as a selection; the
    // mark does not spread.
    EXPECT_FALSE(pFirst->IsMarked());
    CMidiInstrument* pOther = NewInstrument(7);
    // Set on the middle note to show that the change runs in both directions. The use counts move
    // with it, all three to the new instrument and none left behind.
    pSecond->SetInstrument(pOther);
    for (const CMidiNote* pNote : {pFirst, pSecond, pThird})
        EXPECT_EQ(pNote->GetInstrument(), pOther);
    EXPECT_EQ(pOther->GetNoteUseCount(), 3);
    EXPECT_EQ(m_pInstrument->GetNoteUseCount(), 0);

    // A copy leaves the chain it was in.
    pSecond->CopyFrom(*pThird);
    EXPECT_EQ(pSecond->GetKey(), 64);
    EXPECT_EQ(pSecond->GetPlayedOffset(), 240);
    EXPECT_EQ(pFirst->GetNextChained(), nullptr);
    EXPECT_EQ(pThird->GetPrevChained(), nullptr);
    EXPECT_FALSE(pFirst->IsSelected());

    // The step counts the seven natural notes from C, and a black key is the step below it with a
    // sharp: 70 is ten semitones above the C of octave 5, A sharp, step 5. E and F are neighbours,
    // so 64 and 65 are steps 2 and 3.
    const struct {
        int nKey, nOctave, nStep;
        BOOL bSharp;
    } keys[] = {{60, 5, 0, FALSE}, {61, 5, 0, TRUE}, {64, 5, 2, FALSE}, {65, 5, 3, FALSE}, {70, 5, 5, TRUE}, {71, 5, 6, FALSE}};
    for (const auto& k : keys) {
        const CMidiNote::KeySplit split = CMidiNote::SplitKey(k.nKey);
        EXPECT_EQ(split.nOctave, k.nOctave) << k.nKey;
        EXPECT_EQ(split.nStep, k.nStep) << k.nKey;
        EXPECT_EQ(split.bSharp, k.bSharp) << k.nKey;
    }
}

TEST_F(MidiEventTest, IncludedByKind)
{
    auto* pOwn = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 60, 100, 0, 120));
    auto* pGenerated = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 62, 100, 0, 120));
    // Belonging to a group makes the event a generated one: it is heard, but left out of the
    // written form. Its note-off follows it in both.
    pGenerated->SetNoteGroup(&m_group);
    // A piece of no length at the very end of the bar sounds in no kind.
    auto* pAtEnd = Add(std::make_unique<CMidiNote>(doc.midi.NextObjectId(), 64, 100, 480, 0));
    auto* pBend = Add(std::make_unique<CMidiPitchBend>(doc.midi.NextObjectId()));
    pBend->SetNoteGroup(&m_group);
    const struct {
        const char* pszName;
        const CMidiTrackEvent* pEvent;
        BOOL bPlayed, bWritten;
    } cases[] = {
        {"own note", pOwn, TRUE, TRUE},
        {"own note-off", pOwn->GetEndEvent(), TRUE, TRUE},
        {"generated note", pGenerated, TRUE, FALSE},
        {"generated note-off", pGenerated->GetEndEvent(), TRUE, FALSE},
        {"empty piece at the end", pAtEnd, FALSE, FALSE},
        {"generated bend", pBend, TRUE, FALSE},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.pEvent, nullptr) << c.pszName;
        EXPECT_EQ(c.pEvent->IsIncluded(CMidiTrackEvent::timePlayed), c.bPlayed) << c.pszName;
        EXPECT_EQ(c.pEvent->IsIncluded(CMidiTrackEvent::timeWritten), c.bWritten) << c.pszName;
    }
}

// A note of a score head changes key and velocity through the head.
TEST(MidiNoteOfHeadTest, KeyAndVelocityReachTheHead)
{
    scoretest::TestGrid grid{1, 1};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    InsertClefDirectly(grid.Measure(0, 0), 0, 500);
    // The head's key depends on the clef, so the clefs are resolved before the key is asked for.
    grid.Measure(0, 0)->ResolveClefs();
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::QUARTER});
    CNoteChunk* pHead = scoretest::AddHead(pEvent, 0, 3001, STAFF_STEP_BOTTOM_LINE + 4);
    const int nKey = pHead->GetMidiKey(TRUE);
    // With a treble clef the bottom line is E, 64, and four steps up is B, 71.
    ASSERT_EQ(nKey, 71);
    CMidiNote note(10, nKey, 100, 0, 120);
    // Binds the note to the head; from here on its voice, and changes of key and velocity, go
    // through the head.
    note.SyncWithChunk(pHead);
    EXPECT_EQ(note.GetNoteChunk(), pHead);
    EXPECT_EQ(note.GetVoice(), 0);

    manager.BeginOperation(IDS_EDIT_NOTE_MIDI_PITCH);
    note.ChangeNote(&manager, 72, 60);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetMidiKey(TRUE), 72);
    // B to C is one semitone and also one staff step, so the head moves from four to five steps
    // above the bottom line.
    EXPECT_EQ(pHead->GetPitchPosition(), MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 5));
    EXPECT_EQ(pHead->GetVelocity(), 60);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pHead->GetMidiKey(TRUE), 71);
    // The head had its own default velocity all along; the note's 100 was not copied to it when
    // they were bound.
    EXPECT_EQ(pHead->GetVelocity(), CNoteBaseChunk::DEFAULT_VELOCITY);

    // A head alone on its stem takes the stem to the voice.
    manager.BeginOperation(IDS_CHANGE_VOICE);
    // Only the head's single stem is affected, so no new one is needed, and one undo takes note
    // and head back to voice 0 together.
    note.SetVoice(&manager, 2);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetVoice(), 2);
    EXPECT_EQ(note.GetVoice(), 2);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(note.GetVoice(), 0);
    note.SyncWithChunk(nullptr);

    // A grace note is played but not written.
    CVerticalEventChunk* pGrace = scoretest::PlaceEvent(grid.Measure(0, 0), 0x800, 2, {scoretest::QUARTER}, 2);
    CMidiNote graceNote(11, 72, 100, 0, 60);
    graceNote.SyncWithChunk(scoretest::AddHead(pGrace, 0, 3002, STAFF_STEP_BOTTOM_LINE + 5));
    EXPECT_TRUE(graceNote.IsIncluded(CMidiTrackEvent::timePlayed));
    EXPECT_FALSE(graceNote.IsIncluded(CMidiTrackEvent::timeWritten));
    graceNote.SyncWithChunk(nullptr);
}

// A head that shares its stem gets a stem of its own in the new voice.
TEST(MidiNoteOfHeadTest, AChordHeadTakesAStemOfItsOwnToAnotherVoice)
{
    scoretest::TestGrid grid{1, 1};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::QUARTER});
    // The stem both heads share; its pointer is kept to check that the low head stays on it and
    // that undo returns the high head to this same stem.
    CDurationChunk* pStem = pEvent->GetVoiceChunk(0);
    CNoteChunk* pLow = scoretest::AddHead(pEvent, 0, 3001, STAFF_STEP_BOTTOM_LINE);
    CNoteChunk* pHigh = scoretest::AddHead(pEvent, 0, 3002, STAFF_STEP_BOTTOM_LINE + 4);
    CMidiNote note(10, 64, 100, 0, 120);
    note.SyncWithChunk(pHigh);

    manager.BeginOperation(IDS_CHANGE_VOICE);
    note.SetVoice(&manager, 1);
    manager.EndOperation();
    // Used after the change and again after its redo. The new stem is looked up each time, since
    // the redo may make another object. The ASSERT inside leaves only this function.
    const auto expectSplit = [&] {
        CDurationChunk* pNewStem = pEvent->GetVoiceChunk(1);
        ASSERT_NE(pNewStem, nullptr);
        EXPECT_EQ(pHigh->GetStem(), pNewStem);
        EXPECT_EQ(pLow->GetStem(), pStem);
        // The new stem copies the note value of the one it was split from, so the moved head keeps
        // its length.
        EXPECT_EQ(pNewStem->GetNoteValue(), scoretest::QUARTER);
        EXPECT_EQ(note.GetVoice(), 1);
        EXPECT_EQ(pLow->GetVoice(), 0);
    };
    expectSplit();
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pHigh->GetStem(), pStem);
    // Undo has to remove the added stem as well, not only move the head back.
    EXPECT_EQ(pEvent->GetVoiceChunk(1), nullptr);
    EXPECT_EQ(note.GetVoice(), 0);
    ASSERT_EQ(history.Redo(), 1);
    expectSplit();
    note.SyncWithChunk(nullptr);
}

} // namespace
} // namespace tv
