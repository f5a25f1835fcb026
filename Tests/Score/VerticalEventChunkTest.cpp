/*
 * Builds vertical events in small test scores, changes them and checks the result through their
 * getters. Serialization tests write records to a CZuzWriter, read them back and link them, since
 * voice pointers exist only after linking. Chunks built by hand go to an event by a successful
 * attach followed by a release of the unique_ptr, which passes ownership on. Paste tests share a
 * fixture with a source score, a target score and an undo history, and compare the target's
 * records as text before a paste and after its undo.
 */
#include "Score/VerticalEventChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/TextConversion.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/StaffPositionWord.h"
#include "Score/TieChunk.h"
#include "Score/ZuzObjectReader.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::TestGrid;
using scoretest::TestHotSpot;
using scoretest::TestHotSpotPool;

// Objects read back from a stream, linked; the load frees what no other
// object owns.
class EventReadBack {
public:
    // Reading creates the objects with references still held as ids, and linking then turns those
    // ids into pointers. Linking therefore has to follow the read, and a caller should check bRead
    // before relying on what Find returns.
    explicit EventReadBack(const CZuzWriter& writer)
    {
        CZuzReader reader(writer, nullptr);
        bRead = ReadZuzObjects(load, reader);
        LinkLoadedObjects(load);
    }
    // Searches by id in load order and gives null for an unknown id, so tests assert the result
    // before using it. The pointer belongs to the load and dies with this object.
    CScoreObject* Find(int nId) const
    {
        for (CScoreObject* pObject : objects)
            if (pObject->GetObjectId() == nId)
                return pObject;
        return nullptr;
    }

    BOOL bRead = FALSE;
    CLoadedObjects load;
    // Refers to the list inside load, so it must stay declared after load: members are initialized
    // in declaration order.
    const CScoreObjectOrder& objects = load.GetObjects();
};

TEST(VerticalEvent, RecordRoundTripsVoicesGraceKindAndLyrics)
{
    TestGrid grid(1, 1);
    // The list fills the slots from 0 upwards. The 0 leaves slot 0 empty and HALF puts a stem into
    // slot 1, so the round trip has to keep a gap before the first voice.
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1200, 1, {0, scoretest::HALF, -scoretest::QUARTER},
                                             CVerticalEventChunk::graceAppoggiatura);
    pEvent->StoreLyric(tagLyric(CString("la"), '-', 1), 1);
    pEvent->StoreLyric(tagLyric(CString("\xC3\xBC"), '_', 2), 2);
    ASSERT_EQ(pEvent->GetLyricCount(), 3);

    CZuzWriter writer(CString{});
    pEvent->WriteRecord(writer, FALSE);
    EventReadBack back(writer);
    ASSERT_TRUE(back.bRead);
    // The three objects are the event and its two voices. The measure is not written along with
    // them, which is why only its pending id can be compared below.
    ASSERT_EQ(back.objects.size(), 3u);
    auto* pRead = dynamic_cast<CVerticalEventChunk*>(back.Find(1));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetPosition(), 0x1200);
    EXPECT_EQ(pRead->GetPendingMeasureId(), grid.Measure(0, 0)->GetObjectId());
    EXPECT_EQ(pRead->GetGraceKind(), CVerticalEventChunk::graceAppoggiatura);
    EXPECT_EQ(pRead->GetVoiceChunk(0), nullptr);
    ASSERT_NE(pRead->GetVoiceChunk(1), nullptr);
    EXPECT_EQ(pRead->GetVoiceChunk(1)->GetTag(), MakeTag("stem"));
    // Linking sets both directions: the event's slot points to the stem and the stem points back
    // to the event.
    EXPECT_EQ(pRead->GetVoiceChunk(1)->GetVerticalEvent(), pRead);
    EXPECT_EQ(pRead->GetVoiceChunk(1)->GetNoteValue(), scoretest::HALF);
    ASSERT_NE(pRead->GetVoiceChunk(2), nullptr);
    EXPECT_EQ(pRead->GetVoiceChunk(2)->GetObjectId(), 13);
    EXPECT_EQ(pRead->GetVoiceChunk(3), nullptr);

    ASSERT_EQ(pRead->GetLyricCount(), 3);
    EXPECT_TRUE(pRead->GetLyric(0).empty);
    EXPECT_EQ(pRead->GetLyric(1).text, CString("la"));
    EXPECT_EQ(pRead->GetLyric(1).separator, '-');
    EXPECT_EQ(pRead->GetLyric(1).line, 1);
    // This syllable is one character of two UTF-8 bytes, so it shows that text outside ASCII
    // survives the stream.
    EXPECT_EQ(pRead->GetLyric(2).text, CString("\xC3\xBC"));
    EXPECT_EQ(pRead->GetLyric(2).separator, '_');
    EXPECT_EQ(pRead->CountSyllables(), 2);
}

TEST(VerticalEvent, CopyModeWritesOnlyCopyMarkedVoices)
{
    CVerticalEventChunk event(1);
    auto pMarked = std::make_unique<CStemChunk>(2);
    auto pUnmarked = std::make_unique<CStemChunk>(3);
    // The unique_ptr keeps the stem until the attach has succeeded. If the assertion fails, the
    // test returns and the stem is still freed; after success the event owns it and the pointer
    // must be released.
    ASSERT_TRUE(pMarked->AttachToVerticalEvent(&event));
    ASSERT_TRUE(pUnmarked->AttachToVerticalEvent(&event));
    pMarked.release()->SetCopyMark(TRUE);
    pUnmarked.release();

    CZuzWriter writer(CString{});
    event.WriteRecord(writer, TRUE);
    EventReadBack back(writer);
    ASSERT_TRUE(back.bRead);
    // One event and the marked stem. Stem 3 is still attached to the event in memory but leaves no
    // record in copy mode.
    ASSERT_EQ(back.objects.size(), 2u);
    auto* pRead = dynamic_cast<CVerticalEventChunk*>(back.Find(1));
    ASSERT_NE(pRead, nullptr);
    // The id 3 of the unmarked stem is written as 0 instead of being kept, so the copied event
    // does not name an object that the stream lacks.
    EXPECT_EQ(pRead->GetReferenceLists()[2], (std::vector<int>{2, 0, 0, 0, 0}));
    EXPECT_EQ(pRead->CountVoices(FALSE), 1);
}

// A 'vert' record naming the voice ids given, with no lyrics.
CZuzWriter EventRecord(int nId, const std::vector<int>& voiceIds)
{
    // Writes the fields in the order the reader expects: measure id, position, one byte, the voice
    // ids, the arpeggio id and the lyric count. Callers pass exactly four voice ids, with 0 for an
    // empty slot; another number would shift the fields after them.
    CZuzWriter writer(CString{});
    writer.BeginRecord(MakeTag("vert"), nId);
    const int nMeasure = 0;
    const int nPosition = 0x400;
    writer.WriteValue(&nMeasure, 4);
    writer.WriteValue(&nPosition, 4);
    const BYTE zero = 0;
    // The same zero byte is used twice: here before the voice ids, and at the end of the record as
    // the number of lyrics.
    writer.WriteValue(&zero, 1);
    for (int nVoiceId : voiceIds)
        writer.WriteValue(&nVoiceId, 4);
    const int nNoArpeggio = 0;
    writer.WriteValue(&nNoArpeggio, 4);
    writer.WriteValue(&zero, 1);
    writer.EndRecord();
    return writer;
}

TEST(VerticalEvent, AChunkNamedInSeveralSlotsOrEventsHasOneOwner)
{
    // Stem 9 is claimed three times: by slots 0 and 2 of event 1 and by slot 1 of event 2. Its own
    // record is written once, into the first stream.
    CZuzWriter writer = EventRecord(1, {9, 0, 9, 0});
    CZuzWriter second = EventRecord(2, {0, 9, 0, 0});
    CStemChunk(9).WriteRecord(writer, FALSE);
    CZuzReader secondReader(second, nullptr);

    // Both streams are read into one load before the single link step. Linking in between would
    // not let event 2 compete for the stem that the first stream brought.
    CLoadedObjects load;
    CZuzReader reader(writer, nullptr);
    ASSERT_TRUE(ReadZuzObjects(load, reader));
    ASSERT_TRUE(ReadZuzObjects(load, secondReader));
    LinkLoadedObjects(load);
    const CScoreObjectOrder& objects = load.GetObjects();
    ASSERT_EQ(objects.size(), 3u);
    // The load keeps reading order, so event 1 is at the front, the stem follows it and event 2 is
    // at the back.
    auto* pFirst = dynamic_cast<CVerticalEventChunk*>(objects.front());
    auto* pSecond = dynamic_cast<CVerticalEventChunk*>(objects.back());
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pFirst->GetVoiceChunk(0), nullptr);
    EXPECT_EQ(pFirst->GetVoiceChunk(0)->GetVoiceSlot(), 0);
    // The first claim wins. Slot 0 of event 1 keeps the stem, while its slot 2 and the slot of
    // event 2 are left empty; two owners would both delete the same chunk.
    EXPECT_EQ(pFirst->CountVoices(FALSE), 1);
    EXPECT_EQ(pSecond->CountVoices(FALSE), 0);
}

TEST(VerticalEvent, AnEventWithoutVoicesLeavesItsMeasureAfterLoading)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pEmpty = PlaceEvent(pMeasure, 0x100, 1);
    CVerticalEventChunk* pFull = PlaceEvent(pMeasure, 0x200, 2, {scoretest::QUARTER});
    CScoreObjectList removed;
    // An event with a voice is refused and stays in the measure; the FALSE also means that nothing
    // was added to the list.
    EXPECT_FALSE(pFull->RemoveIfEmpty(nullptr, &removed));
    EXPECT_TRUE(pEmpty->RemoveIfEmpty(nullptr, &removed));
    // From here on pEmpty serves only as an address to compare and is not dereferenced, because
    // the event has left its measure.
    EXPECT_EQ(removed, CScoreObjectList{pEmpty});
    EXPECT_EQ(scoretest::ChunksOf(*pMeasure), std::vector<CMeasureChunk*>{pFull});
}

TEST(VerticalEvent, LyricsGrowWithSyllablesAndShrinkWithEmptyOnes)
{
    TestGrid grid(1, 1);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0, 1, {scoretest::QUARTER});
    // An empty syllable beyond the end does not make the list grow, otherwise each cleared line
    // would leave fillers behind.
    pEvent->StoreLyric(tagLyric(CString{}, ' ', 3), 3);
    EXPECT_EQ(pEvent->GetLyricCount(), 0);
    pEvent->StoreLyric(tagLyric(CString("do"), ' ', 3), 3);
    EXPECT_EQ(pEvent->GetLyricCount(), 4);
    EXPECT_TRUE(pEvent->GetLyric(2).empty);
    EXPECT_EQ(grid.Measure(0, 0)->GetLyricLineCount(), 4);
    pEvent->StoreLyric(tagLyric(), 3);
    EXPECT_EQ(pEvent->GetLyricCount(), 0);
    EXPECT_EQ(grid.Measure(0, 0)->GetLyricLineCount(), 0);
    // Asking for a line past the end is allowed and yields an empty syllable, so callers need no
    // range check.
    EXPECT_TRUE(pEvent->GetLyric(7).empty);
}

TEST(VerticalEvent, LyricLinesAreInsertedAndDeletedWithTheirNumbers)
{
    TestGrid grid(1, 1);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0, 1, {scoretest::QUARTER});
    pEvent->SetLyricText(nullptr, 0, CString("a"), ' ');
    pEvent->SetLyricText(nullptr, 1, CString("b"), '-');
    pEvent->InsertLyricLine(nullptr, 0);
    ASSERT_EQ(pEvent->GetLyricCount(), 3);
    EXPECT_TRUE(pEvent->GetLyric(0).empty);
    EXPECT_EQ(pEvent->GetLyric(1).text, CString("a"));
    EXPECT_EQ(pEvent->GetLyric(1).line, 1);
    EXPECT_EQ(pEvent->GetLyric(2).text, CString("b"));
    EXPECT_EQ(pEvent->GetLyric(2).line, 2);

    pEvent->DeleteLyricLine(nullptr, 1);
    ASSERT_EQ(pEvent->GetLyricCount(), 2);
    EXPECT_TRUE(pEvent->GetLyric(0).empty);
    EXPECT_EQ(pEvent->GetLyric(1).text, CString("b"));
    EXPECT_EQ(pEvent->GetLyric(1).line, 1);
    pEvent->DeleteLyricLine(nullptr, 0);
    ASSERT_EQ(pEvent->GetLyricCount(), 1);
    EXPECT_EQ(pEvent->GetLyric(0).text, CString("b"));
    EXPECT_EQ(pEvent->GetLyric(0).line, 0);
}

TEST(VerticalEvent, LyricLinesEndWhereAByteDoes)
{
    TestGrid grid(1, 1);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0, 1, {scoretest::QUARTER});
    pEvent->StoreLyric(tagLyric(CString("x"), ' ', 255), 255);
    EXPECT_EQ(pEvent->GetLyricCount(), 0);
    pEvent->StoreLyric(tagLyric(CString("x"), ' ', 254), 254);
    ASSERT_EQ(pEvent->GetLyricCount(), 255);
    // The last line is taken: an insert would push it out.
    pEvent->InsertLyricLine(nullptr, 0);
    EXPECT_EQ(pEvent->GetLyricCount(), 255);
    EXPECT_EQ(pEvent->GetLyric(254).text, CString("x"));
    // An insert at 255 lies beyond the last usable line and changes nothing.
    pEvent->InsertLyricLine(nullptr, 255);
    EXPECT_EQ(pEvent->GetLyricCount(), 255);

    // An empty element (byte 1) takes one byte; a line byte of 255 damages.
    CZuzWriter writer(CString{});
    for (const BYTE b : {BYTE{1}, BYTE{0}, BYTE{1}, BYTE{'-'}})
        writer.WriteValue(&b, 1);
    writer.WriteString(CString("la"), TEXT_ENCODING_UTF8);
    for (const BYTE b : {BYTE{0}, BYTE{255}, BYTE{' '}})
        writer.WriteValue(&b, 1);
    writer.WriteString(CString("lo"), TEXT_ENCODING_UTF8);
    CZuzReader reader(writer, nullptr);
    tagLyric first;
    tagLyric second;
    first.Read(reader);
    second.Read(reader);
    EXPECT_TRUE(first.empty);
    EXPECT_FALSE(second.empty);
    EXPECT_EQ(second.line, 1);
    EXPECT_EQ(second.separator, '-');
    EXPECT_EQ(second.text, CString("la"));
    // Checked before the third read, so that the failure seen below can only come from the line
    // byte 255.
    EXPECT_FALSE(reader.GetFailure().IsSet());
    tagLyric third;
    third.Read(reader);
    EXPECT_TRUE(reader.GetFailure().IsSet());
}

TEST(VerticalEvent, SyllablesJoinAndMeasure)
{
    // One row of the join table: the two inputs, the return value and the expected text, separator
    // and empty flag of the joined syllable.
    struct Case {
        tagLyric first;
        tagLyric second;
        BOOL bJoined;
        const char* pszText;
        char chSeparator;
        BYTE bEmpty;
    };
    const Case cases[] = {
        {tagLyric(CString("lo"), '-', 1), tagLyric(CString("ve"), ' ', 2), TRUE, "love", ' ', 0},
        {tagLyric(), tagLyric(CString("ve"), '_', 2), TRUE, "ve", '_', 0},
        {tagLyric(CString("lo"), '-', 1), tagLyric(), TRUE, "lo", '-', 0},
        {tagLyric(), tagLyric(), FALSE, "", ' ', 1},
    };
    // Joining appends the second text and takes over its separator: "lo" with '-' and "ve" with '
    // ' give "love" with ' '. When one side is empty the other comes through unchanged, and only
    // two empty syllables report FALSE.
    for (const Case& c : cases) {
        tagLyric joined = c.first;
        EXPECT_EQ(joined.Join(c.second), c.bJoined) << c.pszText;
        EXPECT_EQ(joined.text, CString(c.pszText));
        EXPECT_EQ(joined.separator, c.chSeparator) << c.pszText;
        EXPECT_EQ(joined.empty, c.bEmpty) << c.pszText;
        // The line stays unless an empty syllable took the other whole.
        EXPECT_EQ(joined.line, c.first.empty ? c.second.line : c.first.line) << c.pszText;
    }

    QImage image(64, 64, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    const CETextStyleMgr styles;
    tagLyric hyphen(CString("-"), ' ', 0);
    // Starts from a width other than 0, so the 0 below proves that measuring a lone hyphen resets
    // the width and does not merely leave it alone.
    hyphen.width = 7;
    hyphen.MeasureWidth(&dc, &styles);
    EXPECT_EQ(hyphen.width, 0);
    tagLyric shortText(CString("lo"), ' ', 0);
    tagLyric longText(CString("lovely"), ' ', 0);
    shortText.MeasureWidth(&dc, &styles);
    longText.MeasureWidth(&dc, &styles);
    // Widths depend on the font in use, so they are only compared with zero and with each other.
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
}

TEST(VerticalEvent, LineZeroIsSungByTheMeasuresMidiPartner)
{
    // Declared first: the grid's measure lets go of it when it goes.
    CMidiMeasure midiMeasure(1);
    TestGrid grid(1, 1);
    grid.Measure(0, 0)->SyncWith(&midiMeasure);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x2000, 5, {scoretest::QUARTER});

    pEvent->StoreLyric(tagLyric(CString("la"), ' ', 1), 1);
    EXPECT_EQ(midiMeasure.GetEventCount(), 0);
    for (const char* pszText : {"lo", "love"}) {
        pEvent->StoreLyric(tagLyric(CString(pszText), ' ', 0), 0);
        ASSERT_EQ(midiMeasure.GetEventCount(), 1) << pszText;
        const auto* pLyric = EventCast<CMidiLyricText>(midiMeasure.GetEvent(0));
        ASSERT_NE(pLyric, nullptr);
        EXPECT_EQ(pLyric->GetText(), CString(pszText));
        EXPECT_EQ(pEvent->GetMidiEvent(), midiMeasure.GetEvent(0));
    }
    // The lyric goes with a deleted event.
    DeleteMeasureChunkDirectly(pEvent);
    EXPECT_EQ(midiMeasure.GetEventCount(), 0);
}

TEST(VerticalEvent, MergingAndImageOrderOfVoices)
{
    CVerticalEventChunk left(1);
    CVerticalEventChunk right(2);
    // Each tuple gives the event, the slot and the left edge of the image. The left event has
    // slots 0 and 2 taken, the right one slots 0 and 1.
    for (const auto& [pEvent, nSlot, nImageLeft] :
         {std::tuple{&left, 0, 300}, std::tuple{&left, 2, 120}, std::tuple{&right, 0, 0}, std::tuple{&right, 1, 0}}) {
        // The ids come out as 10, 12, 20 and 21. The note value rises with the slot, so the left
        // event holds the values 4 and 6, which the duration checks below rely on.
        auto pStem = std::make_unique<CStemChunk>(10 * pEvent->GetObjectId() + nSlot, 4 + nSlot);
        pStem->SetVoiceSlot(nSlot);
        pStem->SetImageRegion(tagImageRegion(0, RECT{nImageLeft, 0, nImageLeft + 10, 10}));
        ASSERT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        pStem.release();
    }
    // Two voices on each side make four, which fits into one event even though both use slot 0.
    // Merging depends on the number of voices and not on matching free slots.
    EXPECT_TRUE(left.CanMergeWith(right));
    // Numbers the voices from 10 upwards by the left edge of their images. Slot 2 at 120 comes
    // before slot 0 at 300, so it gets 10 and slot 0 gets 11; the slots themselves do not change.
    left.RenumberVoicesByImage();
    EXPECT_EQ(left.GetVoiceChunk(2)->GetVoiceNumber(), 10);
    EXPECT_EQ(left.GetVoiceChunk(0)->GetVoiceNumber(), 11);
    // Each step of the note value halves the duration. Slot 0 with value 4 lasts 43008, and slot 2
    // with value 6 lasts a quarter of that, 10752.
    EXPECT_EQ(left.GetShortestDuration(TRUE), 10752u);
    EXPECT_EQ(left.GetLongestDuration(TRUE), 43008u);

    // Rests count as voices too: with this one the total is five, more than the four slots of an
    // event.
    auto pThird = std::make_unique<CRestChunk>(23);
    ASSERT_TRUE(pThird->AttachToVerticalEvent(&right));
    pThird.release();
    EXPECT_FALSE(left.CanMergeWith(right));
}

TEST(VerticalEvent, VoiceOrderMovesChunksAndTellsThemTheirSlots)
{
    CVerticalEventChunk event(1);
    for (int nSlot : {0, 2}) {
        auto pStem = std::make_unique<CStemChunk>(10 + nSlot);
        // The slot has to be set before the attach, which then puts the stem there. This leaves
        // slots 1 and 3 empty.
        pStem->SetVoiceSlot(nSlot);
        ASSERT_TRUE(pStem->AttachToVerticalEvent(&event));
        pStem.release();
    }
    CDurationChunk* pTen = event.GetVoiceChunk(0);
    CDurationChunk* pTwelve = event.GetVoiceChunk(2);
    // Swaps slot 0 with 2 and slot 1 with 3. Empty slots take part in the order like filled ones,
    // so four entries are needed although there are only two chunks.
    event.ApplyVoiceOrder({2, 3, 0, 1});
    EXPECT_EQ(event.GetVoiceChunk(0), pTwelve);
    EXPECT_EQ(event.GetVoiceChunk(2), pTen);
    EXPECT_EQ(pTwelve->GetVoiceSlot(), 0);
    EXPECT_EQ(pTen->GetVoiceSlot(), 2);
    // Not a permutation: nothing moves.
    event.ApplyVoiceOrder({0, 0, 1, 2});
    EXPECT_EQ(event.GetVoiceChunk(0), pTwelve);

    // Moves the chunk from slot 0 to slot 2. The chunk standing there is not dropped but goes to
    // the slot that became free, and both learn their new slots.
    EXPECT_TRUE(event.PutIntoSlot(pTwelve, 2, 0));
    EXPECT_EQ(event.GetVoiceChunk(2), pTwelve);
    EXPECT_EQ(event.GetVoiceChunk(0), pTen);
    EXPECT_EQ(pTen->GetVoiceSlot(), 0);
}

TEST(VerticalEvent, InsertToolsDependOnGraceKindAndFreeSlots)
{
    CVerticalEventChunk grace(1);
    grace.SetGraceKind(nullptr, CVerticalEventChunk::graceAcciaccatura);
    EXPECT_TRUE(grace.AcceptsTool(nullptr, 0x10, 16405, 0));   // Note 1/16
    EXPECT_FALSE(grace.AcceptsTool(nullptr, 0x10, 16403, 0));  // Note 1/4
    EXPECT_FALSE(grace.AcceptsTool(nullptr, 0x10, 16425, 0));  // Rest 1/4
    EXPECT_FALSE(grace.AcceptsTool(nullptr, 0x10, 16530, 0));  // Lyric
    // The quarter note refused above is accepted here; the only difference is the bit 0x1000 in
    // the second argument.
    EXPECT_TRUE(grace.AcceptsTool(nullptr, 0x1010, 16403, 0));
    // The last argument alone turns the accepted 1/16 note into a refusal.
    EXPECT_FALSE(grace.AcceptsTool(nullptr, 0x10, 16405, 1));

    CVerticalEventChunk full(2);
    // No slot is set on these stems, so each attach finds a free one until all four are taken.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(std::make_unique<CStemChunk>(10 + i).release()->AttachToVerticalEvent(&full));
    EXPECT_FALSE(full.AcceptsTool(nullptr, 0x10, 16400, 0));
    EXPECT_FALSE(full.AcceptsTool(nullptr, 0x10, 16408, 0));
    // This tool needs no free voice slot, unlike the two refused above, so a full event still
    // takes it.
    EXPECT_TRUE(full.AcceptsTool(nullptr, 0x10, 16526, 0));
}

TEST(VerticalEvent, MovesKeepAGapToNeighbouringEventsAndClefs)
{
    TestGrid grid(1, 1);
    // A layout width of 21920 makes the minimum spacing 0x400 positions.
    grid.manager.GetSystem(0)->SetWidthRecorded(nullptr, 23920);
    CMeasure* pMeasure = grid.Measure(0, 0);
    ASSERT_EQ(pMeasure->SpacingUnitToPosition(), 0x400);
    PlaceEvent(pMeasure, 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 0x2000, 2, {scoretest::QUARTER});
    PlaceEvent(pMeasure, 0x4000, 3, {scoretest::QUARTER});

    int nProposal = 0;
    // 0x1200 is only 0x200 away from the event at 0x1000. The proposal lies a spacing and a
    // quarter from that neighbour: 0x400 + 0x100 = 0x500, hence 0x1500.
    EXPECT_FALSE(pEvent->CanMoveTo(0x1200, &nProposal, 0));
    EXPECT_EQ(nProposal, 0x1500);
    EXPECT_TRUE(pEvent->CanMoveTo(0x2A00, &nProposal, 0));
    EXPECT_EQ(nProposal, 0x2A00);
    // The same gap applies to the right: 0x4000 - 0x500 = 0x3B00.
    EXPECT_FALSE(pEvent->CanMoveTo(0x3C00, &nProposal, 0));
    EXPECT_EQ(nProposal, 0x3B00);

    // A clef bounds the move like an event does. Now the nearest neighbour to the right is at
    // 0x3000, so the proposal becomes 0x3000 - 0x500 = 0x2B00.
    scoretest::Place<scoretest::TestChunk>(pMeasure, 0x3000, 9, MakeTag("clef"));
    EXPECT_FALSE(pEvent->CanMoveTo(0x2F00, &nProposal, 0));
    EXPECT_EQ(nProposal, 0x2B00);

    CVerticalEventChunk unplaced(4);
    // Without a measure there are no neighbours to check. The move is refused, but the proposal is
    // still set to a position of at least 1.
    EXPECT_FALSE(unplaced.CanMoveTo(0, &nProposal, 0));
    EXPECT_GE(nProposal, 1);
}

TEST(VerticalEvent, TheLastEventOfAMeasureIsBoundedByTheMeasuresEndNotItsLayoutWidth)
{
    // The last event stands too close to the one before it and is dragged
    // closer still: the proposal keeps the gap when the measure has room
    // for it and leaves the event where it is when the gap would end past
    // the measure, however wide the system is laid out.
    const struct {
        // In the first row the gap of 0x500 after 0x5C00 ends at 0x6100, well inside the measure.
        // In the second row 0x7F00 is so near the end that even the smaller gap of a wide system
        // does not fit.
        int nSystemWidth;
        int nPrevious, nCurrent, nRequested;
        bool bKeepsGap;
    } cases[] = {
        {23920, 0x5C00, 0x5E00, 0x5D00, true},
        {60000, 0x7F00, 0x7F80, 0x7F40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSystemWidth);
        TestGrid grid(1, 1);
        grid.manager.GetSystem(0)->SetWidthRecorded(nullptr, c.nSystemWidth);
        CMeasure* pMeasure = grid.Measure(0, 0);
        const int nSpacing = pMeasure->SpacingUnitToPosition();
        // Repeats the rule for proposals, spacing plus a quarter, because the spacing differs with
        // the system width of each case.
        const int nGap = nSpacing + nSpacing / 4;
        PlaceEvent(pMeasure, c.nPrevious, 1, {scoretest::QUARTER});
        CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, c.nCurrent, 2, {scoretest::QUARTER});
        // Checks the table itself: a row's flag must agree with whether the gap fits, or the
        // expectation below would test the wrong branch.
        ASSERT_EQ(c.bKeepsGap, c.nPrevious + nGap <= MEASURE_POSITION_END);

        int nProposal = 0;
        EXPECT_FALSE(pEvent->CanMoveTo(c.nRequested, &nProposal, 0));
        EXPECT_EQ(nProposal, c.bKeepsGap ? c.nPrevious + nGap : c.nCurrent);
    }
}

TEST(VerticalEvent, NeighbourEventsWithinTheMeasureOrAcrossTheStaff)
{
    TestGrid grid(1, 2);
    CVerticalEventChunk* pFirst = PlaceEvent(grid.Measure(0, 0), 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pGrace =
        PlaceEvent(grid.Measure(0, 0), 0x2000, 2, {scoretest::EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
    CVerticalEventChunk* pNextBar = PlaceEvent(grid.Measure(0, 1), 0x1000, 3, {scoretest::QUARTER});
    // The first argument limits the search to the event's own measure, and the second skips grace
    // events. Skipping the grace event therefore finds nothing within the bar, but reaches the
    // next bar once the limit is lifted.
    EXPECT_EQ(pFirst->GetNextEvent(TRUE, FALSE), pGrace);
    EXPECT_EQ(pFirst->GetNextEvent(TRUE, TRUE), nullptr);
    EXPECT_EQ(pFirst->GetNextEvent(FALSE, TRUE), pNextBar);
    EXPECT_EQ(pNextBar->GetPreviousEvent(FALSE, FALSE), pGrace);
    EXPECT_EQ(pNextBar->GetPreviousEvent(FALSE, TRUE), pFirst);
    EXPECT_EQ(pNextBar->GetPreviousEvent(TRUE, FALSE), nullptr);
}

TEST(VerticalEvent, WithoutAClefInEffectEventsShareTheDefaultTrebleClef)
{
    const CClefChunk* pDefault = &GetDefaultClef();
    EXPECT_EQ(pDefault->GetKind(), CClefChunk::kindTreble);

    TestGrid grid(2, 1);
    // A second, separate score is used to show that the default clef is one object for all scores
    // and not one for each grid.
    TestGrid otherScore(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pFirst = PlaceEvent(pMeasure, 0x1000, 1, {scoretest::QUARTER});
    CVerticalEventChunk* pLater = PlaceEvent(pMeasure, 0x3000, 2, {scoretest::QUARTER});
    CVerticalEventChunk* pElsewhere = PlaceEvent(otherScore.Measure(0, 0), 0x1000, 3, {scoretest::QUARTER});
    pMeasure->ResolveClefs();
    CVerticalEventChunk unplaced(4);
    // Compares addresses, so an equal but separate treble clef would not pass. The event outside
    // any measure gets the shared clef too.
    for (const CVerticalEventChunk* pEvent : {pFirst, pLater, pElsewhere, &unplaced})
        EXPECT_EQ(pEvent->GetClef(), pDefault) << pEvent->GetObjectId();
    // The staff below has no clef either.
    EXPECT_EQ(pFirst->GetClefForStaff(PITCH_SELECTOR_BELOW), pDefault);

    // A clef change governs the events after it; gone, it leaves them to the
    // default again.
    CClefChunk* pBass = InsertClefDirectly(pMeasure, 0x2000, 10);
    pBass->ChangeType(nullptr, CClefChunk::kindBass);
    // ResolveClefs is not called again: inserting and deleting the clef update the events behind
    // it. The event at 0x1000 stands before the clef at 0x2000 and keeps the default.
    EXPECT_EQ(pFirst->GetClef(), pDefault);
    EXPECT_EQ(pLater->GetClef(), pBass);
    DeleteClefDirectly(pBass);
    EXPECT_EQ(pLater->GetClef(), pDefault);

    // The shared clef never governs anything, so a destroyed event leaves
    // no dangling entry on it.
    pMeasure->ReleaseChunk(pLater, nullptr).reset();
    EXPECT_EQ(pFirst->GetClef(), pDefault);
    // The default clef must keep no list of its users. It outlives the scores, so entries for
    // their events or measures would end up pointing at freed objects.
    EXPECT_TRUE(pDefault->GetGovernedEvents().empty());
    EXPECT_TRUE(pDefault->GetMeasures(CClefChunk::START_MEASURES).empty());
    EXPECT_TRUE(pDefault->GetMeasures(CClefChunk::END_MEASURES).empty());
}

// A move, its undo and its redo spell the heads by the clef before the
// event where it lands: past a clef change and back.
TEST(VerticalEvent, AnEventMovedPastAClefChangeIsSpelledByTheClefBeforeIt)
{
    TestGrid grid(1, 1);
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 0x1000, 1, {scoretest::QUARTER});
    // The head sits four steps above the bottom line. It keeps this staff step when the event
    // moves, and only its pitch is worked out anew.
    CNoteChunk* pHead = scoretest::AddHead(pEvent, 0, 2, STAFF_STEP_BOTTOM_LINE + 4);
    CClefChunk* pBass = InsertClefDirectly(pMeasure, 0x2000, 10);
    pBass->ChangeType(nullptr, CClefChunk::kindBass);
    pMeasure->ResolveClefs();
    // Taken before the move, while the event at 0x1000 still stands before the bass clef at
    // 0x2000, so it is the treble reading.
    const int nTreble = pHead->GetDiatonic();

    manager.BeginOperation(44100);
    pEvent->MoveTo(&manager, 0x3000);
    manager.EndOperation();
    EXPECT_EQ(pEvent->GetClef(), pBass);
    // The same staff step reads 12 diatonic steps lower in the bass clef: the middle line is B4 in
    // treble and D3 in bass.
    EXPECT_EQ(pHead->GetDiatonic(), nTreble - 12);
    ASSERT_EQ(history.Undo(), 1);
    // Undo has to spell the head again as well as restore the position, otherwise the head would
    // keep its bass pitch in front of the bass clef.
    EXPECT_EQ(pHead->GetDiatonic(), nTreble);
    ASSERT_EQ(history.Redo(), 1);
    EXPECT_EQ(pHead->GetDiatonic(), nTreble - 12);
}

TEST(VerticalEvent, TwoPartnerHotSpotsAboveAndBelowDragTheEventSideways)
{
    // The pool outlives the event, which withdraws its hot spots.
    TestHotSpotPool pool;
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, 0x2000, 50, {scoretest::QUARTER});
    std::vector<int> rowSlots;
    // Without a layout cell no hot spots are made, and the row's slot list stays empty.
    pEvent->AddHotSpots(pool, rowSlots, nullptr);
    EXPECT_TRUE(pool.made.empty());
    const CLayoutCell cell(700);
    pEvent->AddHotSpots(pool, rowSlots, &cell);
    ASSERT_EQ(pool.made.size(), 2u);
    const int nFirst = TestHotSpotPool::FIRST_SLOT;
    EXPECT_EQ(rowSlots, (std::vector<int>{nFirst, nFirst + 1}));
    const int values[] = {0x801200, 0x7FF600};
    for (int i = 0; i < 2; ++i) {
        const TestHotSpotPool::HotSpot& made = pool.made[static_cast<size_t>(i)];
        EXPECT_EQ(made.pOwner, pEvent);
        EXPECT_EQ(made.x, 700);
        EXPECT_EQ(made.nValue, values[i]);
        EXPECT_EQ(made.nKind, 2);
        EXPECT_EQ(made.nSubKind, CMeasureChunk::HOT_SPOT_POSITION);
        // Each hot spot names the other as its partner: for i = 0 that is the second slot, for i =
        // 1 the first.
        EXPECT_EQ(made.nPartner, nFirst + 1 - i);
    }

    // Either one moves the event to the position under x.
    pEvent->MoveToX(TestHotSpot(pool.made[1]), pMeasure->GetLayoutLeft() + pMeasure->GetLayoutWidth() * 3 / 4,
                    0x7FF600, nullptr);
    // The x given lies at three quarters of the layout width, and a bar spans 0x8000 positions, so
    // the event lands at 0x6000.
    EXPECT_EQ(pEvent->GetPosition(), 0x6000);
}

// A one-bar source whose events paste into a three-bar target that keeps
// an undo history.
class EventPasteTest : public testing::Test {
protected:
    // A source event with a quarter chord of one head in slot 0.
    CVerticalEventChunk* SourceEvent(int nPosition, int nGraceKind = 0)
    {
        CVerticalEventChunk* pEvent =
            PlaceEvent(source.Measure(0, 0), nPosition, m_nNextId++, {scoretest::QUARTER}, nGraceKind);
        // The id counter was already raised by the call above, so the first event has id 1 and its
        // head id 200. Ids must stay distinct because the paste map is searched by them.
        scoretest::AddHead(pEvent, 0, 100 * m_nNextId, STAFF_STEP_BOTTOM_LINE + 2);
        return pEvent;
    }
    // Puts the records of all three target bars into one string, so a single comparison shows
    // whether an undo restored everything.
    std::string Target() const
    {
        std::string text;
        for (int k = 0; k < 3; ++k)
            text += scoretest::MeasureRecords(*target.Measure(0, k));
        return text;
    }
    // The events of the target bar as position:voices.
    std::string EventsOf(int nSystem) const
    {
        std::string text;
        for (const auto& pChunk : target.Measure(0, nSystem)->GetChunks()) {
            // Other chunks in the bar, such as clefs, fail the cast and are skipped. An event at
            // 0x3000 with two voices gives "12288:2 ", including the trailing space.
            if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                text += std::to_string(pEvent->GetPosition()) + ":" + std::to_string(pEvent->CountVoices(FALSE)) + " ";
        }
        return text;
    }
    // Pastes in a step of its own.
    void Paste(CVerticalEventChunk* pEvent, int nSystem, int nOffset)
    {
        // Begin and end enclose the whole copy, so one undo takes back the event, its voices and
        // whatever else the paste changed.
        manager.BeginOperation(44100);
        pEvent->CopyToMeasure(target.Measure(0, nSystem), &manager, &map, nullptr, nOffset);
        manager.EndOperation();
    }

    TestGrid source{1, 1};
    // Must stay ahead of the document, history and manager, which hold pointers to it or to its
    // counter. They are also destroyed before it.
    TestGrid target{1, 3};
    undotest::TestDocument document{&target};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &target.counter};
    CPasteAssociationsMap map;
    int m_nNextId = 1;
};

// The copy takes the event's voices, grace kind, arpeggio and syllables;
// the offset carries it into the following bars, and past the last one
// nothing is pasted.
TEST_F(EventPasteTest, AnEventPastesWithItsVoicesGraceArpeggioAndLyricsWhereTheOffsetTakesIt)
{
    CVerticalEventChunk* pSource = SourceEvent(0x6000, CVerticalEventChunk::graceAppoggiatura);
    auto pRest = std::make_unique<CRestChunk>(90, scoretest::EIGHTH);
    // Leaves slot 1 empty, so the copy has to keep the rest in slot 2 instead of closing the gap.
    pRest->SetVoiceSlot(2);
    ASSERT_TRUE(pRest->AttachToVerticalEvent(pSource));
    pRest.release();
    pSource->StoreLyric(tagLyric(CString("la"), '-', 0), 0);
    pSource->StoreLyric(tagLyric(CString("lu"), ' ', 2), 2);
    pSource->AdoptArpeggio(std::make_unique<CArpeggioChunk>(91, 1));
    pSource->GetArpeggio()->SetRange(0x88006, 0x88001);
    // The source stands at 0x6000. An offset of 0x4000 gives 0xA000, which is 0x2000 in the next
    // bar, while 0x2000 gives exactly 0x8000 and still belongs to the same bar. A pasted system of
    // -1 marks the case where no bar is left to take the event.
    const struct Case {
        const char* pszName;
        int nSystem, nOffset;
        int nPastedSystem, nPastedPosition;
    } cases[] = {
        {"at its own position", 0, 0, 0, 0x6000},
        {"carried into the next bar", 0, 0x4000, 1, 0x2000},
        {"up to the bar's end", 1, 0x2000, 1, 0x8000},
        {"past the last bar", 2, 0x4000, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Copies are looked up by source id. An entry left from the case before would be found
        // again and hide a paste that did nothing.
        map.Clear();
        const std::string before = Target();
        Paste(pSource, c.nSystem, c.nOffset);
        auto* pCopy = TagCast<CVerticalEventChunk>(map.Find(pSource->GetObjectId()));
        if (c.nPastedSystem < 0) {
            EXPECT_EQ(pCopy, nullptr);
            EXPECT_EQ(Target(), before);
            continue;
        }
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetMeasure(), target.Measure(0, c.nPastedSystem));
        EXPECT_EQ(pCopy->GetPosition(), c.nPastedPosition);
        EXPECT_EQ(pCopy->GetGraceKind(), CVerticalEventChunk::graceAppoggiatura);
        EXPECT_TRUE(IsA<CStemChunk>(pCopy->GetVoiceChunk(0)));
        // The voices are entered in the map as well as the event, so anything attached to a source
        // voice can find its copy.
        EXPECT_EQ(pCopy->GetVoiceChunk(0), map.Find(pSource->GetVoiceChunk(0)->GetObjectId()));
        EXPECT_TRUE(IsA<CRestChunk>(pCopy->GetVoiceChunk(2)));
        EXPECT_EQ(pCopy->CountVoices(FALSE), 2);
        ASSERT_EQ(pCopy->GetLyricCount(), 3);
        EXPECT_EQ(pCopy->GetLyric(0).text, CString("la"));
        EXPECT_EQ(pCopy->GetLyric(0).separator, '-');
        EXPECT_TRUE(pCopy->GetLyric(1).empty);
        EXPECT_EQ(pCopy->GetLyric(2).text, CString("lu"));
        ASSERT_NE(pCopy->GetArpeggio(), nullptr);
        EXPECT_EQ(pCopy->GetArpeggio()->GetTop(), 0x88006);
        EXPECT_EQ(pCopy->GetArpeggio()->GetBottom(), 0x88001);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Target(), before);
    }
}

// Within the minimum spacing of an event that stood there, the copy gives
// its voices to that event and goes, unless something would be parted or
// lost by it.
TEST_F(EventPasteTest, ACopyNearAnEventJoinsItUnlessSomethingHoldsThemApart)
{
    const int nSpacing = target.Measure(0, 1)->SpacingUnitToPosition();
    // Makes half a spacing at least 1, so the near copy is neither at the same position nor a full
    // spacing away.
    ASSERT_GT(nSpacing, 2);
    CVerticalEventChunk* pStanding = PlaceEvent(target.Measure(0, 1), 0x3000, 500, {scoretest::HALF});
    scoretest::AddHead(pStanding, 0, 5001, STAFF_STEP_BOTTOM_LINE + 6);
    const std::string standing = std::to_string(0x3000) + ":";
    const struct Case {
        const char* pszName;
        int nDistance;
        int nGraceKind;
        // Changes the source event before it is pasted, adding the one thing that should keep the
        // copy apart; null leaves a plain chord.
        std::function<void(CVerticalEventChunk*)> prepare;
        BOOL bJoins;
    } cases[] = {
        {"near", nSpacing / 2, 0, nullptr, TRUE},
        {"a spacing away", nSpacing, 0, nullptr, FALSE},
        {"a grace event", nSpacing / 2, CVerticalEventChunk::graceAcciaccatura, nullptr, FALSE},
        {"beamed",
         nSpacing / 2,
         0,
         [this](CVerticalEventChunk* pEvent) {
             CBeamChunkData::CreateInStaff(nullptr, source.Staff(0))->AddStem(pEvent->GetVoiceChunk(0));
         },
         FALSE},
        {"tied",
         nSpacing / 2,
         0,
         [this](CVerticalEventChunk* pEvent) {
             // The tie needs a second event to end on. That event is not pasted, so a tie to
             // something outside the paste is enough to prevent joining.
             CVerticalEventChunk* pNext = SourceEvent(0x7000);
             auto* pHead = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0))->GetFirstHead();
             ASSERT_NE(pHead->TieTo(nullptr, TagCast<CStemChunk>(pNext->GetVoiceChunk(0))->GetFirstHead(), FALSE,
                                    FALSE),
                       nullptr);
         },
         FALSE},
        {"with lyrics", nSpacing / 2, 0,
         [](CVerticalEventChunk* pEvent) { pEvent->StoreLyric(tagLyric(CString("la"), ' ', 0), 0); }, FALSE},
        {"with an arpeggio", nSpacing / 2, 0,
         [](CVerticalEventChunk* pEvent) { pEvent->AdoptArpeggio(std::make_unique<CArpeggioChunk>(99, 1)); }, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        map.Clear();
        // Earlier source events stay in the source bar, which does no harm because only this one
        // is pasted. With offset 0 the copy stands nDistance behind the standing event at 0x3000.
        CVerticalEventChunk* pSource = SourceEvent(0x3000 + c.nDistance, c.nGraceKind);
        if (c.prepare)
            c.prepare(pSource);
        const std::string before = Target();
        Paste(pSource, 1, 0);
        // Looked up through the stem and not the event, because a joined copy of the event is gone
        // while its stem lives on in the standing one.
        const CDurationChunk* pPastedStem = TagCast<CDurationChunk>(map.Find(pSource->GetVoiceChunk(0)->GetObjectId()));
        ASSERT_NE(pPastedStem, nullptr);
        if (c.bJoins) {
            EXPECT_EQ(EventsOf(1), standing + "2 ");
            EXPECT_EQ(pPastedStem->GetVerticalEvent(), pStanding);
            // The entry of the vanished copy must leave the map, or a later lookup would return a
            // deleted event.
            EXPECT_EQ(map.Find(pSource->GetObjectId()), nullptr);
            // The clash of voice numbers: the up stem of the copy gives way.
            EXPECT_EQ(pPastedStem->GetVoiceNumber(), 5);
        } else {
            EXPECT_EQ(EventsOf(1), standing + "1 " + std::to_string(0x3000 + c.nDistance) + ":1 ");
            EXPECT_EQ(pPastedStem->GetVerticalEvent(), map.Find(pSource->GetObjectId()));
        }
        // Also prepares the next case: without the undo, pasted voices would pile up in the target
        // and change the counts.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Target(), before);
    }
}

// Events of one passage nearer than the target's spacing stay apart: only
// an event that stood there before the paste takes voices in.
TEST_F(EventPasteTest, EventsOfThePassageStayApartHoweverNearTheyStand)
{
    const int nSpacing = target.Measure(0, 2)->SpacingUnitToPosition();
    CVerticalEventChunk* pFirst = SourceEvent(0x5000);
    CVerticalEventChunk* pSecond = SourceEvent(0x5000 + nSpacing / 2);
    // Both copies go into one operation and use the same map, so the second is pasted while the
    // first already stands half a spacing before it.
    manager.BeginOperation(44100);
    pFirst->CopyToMeasure(target.Measure(0, 2), &manager, &map, nullptr, 0);
    pSecond->CopyToMeasure(target.Measure(0, 2), &manager, &map, nullptr, 0);
    manager.EndOperation();
    EXPECT_EQ(EventsOf(2), std::to_string(0x5000) + ":1 " + std::to_string(0x5000 + nSpacing / 2) + ":1 ");
}

} // namespace
} // namespace tv
