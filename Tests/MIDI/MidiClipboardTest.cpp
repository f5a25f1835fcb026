#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiSlur.h"
#include "MIDI/MidiTempo.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midi_test::DumpModel;
using midi_test::ExpectUndoRedo;
using midi_test::HexBytes;
using midi_test::RecordingDocument;

constexpr int BAR = 480;

// A MIDI-only part of four 4/4 bars at division 120 with tracks 1 to 3,
// each playing on an instrument of its own channel.
class ClipboardDocument : public RecordingDocument {
public:
    explicit ClipboardDocument(int nTracks = 3)
    {
        part = midi.AddPart(0);
        for (int t = 1; t <= nTracks; ++t) {
            part->AppendTrack(std::make_unique<CMidiTrack>(midi.NextObjectId(), FALSE));
            CMidiInstrument* pInstrument =
                midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
            pInstrument->SetChannel(t);
            pInstrument->SetChannelFixed(TRUE);
            instruments.push_back(pInstrument);
        }
        for (int i = 0; i < 4; ++i)
            part->AppendBar(TRUE);
    }

    CMidiTrack* Track(int nTrack) const { return part->GetTrack(nTrack); }

    // A note of the track's instrument at the absolute tick, split over the
    // bars it reaches; selected unless told otherwise.
    CMidiNote* AddNote(int nTrack, int nTick, int nKey, int nLength, bool bSelected = true)
    {
        CMidiTrack* pTrack = Track(nTrack);
        CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE);
        const int nOffset = nTick - pMeasure->GetStartTick();
        auto* pNote = static_cast<CMidiNote*>(
            pMeasure->AddEvent(std::make_unique<CMidiNote>(midi.NextObjectId(), nKey, 100, nOffset, 0)));
        pNote->SetInstrument(instruments[static_cast<size_t>(nTrack - 1)]);
        pTrack->PlaceNote(pNote, nTick, nLength);
        if (bSelected)
            pNote->SetSelState(1);
        return pNote;
    }

    // An event at the absolute tick of the track, a channel event on the
    // track's instrument; selected unless told otherwise.
    template <class T>
    T* AddEvent(int nTrack, int nTick, std::unique_ptr<T> pEvent, bool bSelected = true)
    {
        CMidiMeasure* pMeasure = Track(nTrack)->GetMeasureAt(nTick, FALSE);
        const int nOffset = nTick - pMeasure->GetStartTick();
        pEvent->SetOffsets(nOffset, nOffset);
        T* pAdded = static_cast<T*>(pMeasure->AddEvent(std::move(pEvent)));
        if (auto* pChannelEvent = EventCast<CMidiEvent>(pAdded); pChannelEvent != nullptr && nTrack > 0)
            pChannelEvent->SetInstrument(instruments[static_cast<size_t>(nTrack - 1)]);
        if (bSelected)
            pAdded->SetSelState(1);
        return pAdded;
    }

    // A selected meta event of the class made with the arguments after
    // its id, holding the data.
    template <class T, class... Args>
    T* AddMeta(int nTrack, int nTick, const std::vector<BYTE>& data, Args... args)
    {
        auto pEvent = std::make_unique<T>(midi.NextObjectId(), args...);
        pEvent->SetData(data);
        return AddEvent(nTrack, nTick, std::move(pEvent));
    }

    // "kind@tick=data" of every event of the track that is no note and no
    // end of track, in time order: meta events by type, system events by
    // status, controllers and program changes by their values.
    std::string Events(int nTrack) const
    {
        std::string text;
        for (CMidiTrackEvent* pEvent = Track(nTrack)->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = Track(nTrack)->GetNextEvent(pEvent)) {
            std::string strEvent;
            if (const auto* pMeta = EventCast<CMidiMetaEvent>(pEvent); pMeta != nullptr && !pEvent->IsEndOfTrack())
                strEvent = "m" + HexBytes({BYTE(pMeta->GetMetaType())}) + "=" + HexBytes(pMeta->GetData());
            else if (const auto* pSysEx = EventCast<CMidiSysExEvent>(pEvent))
                strEvent = "x" + HexBytes({BYTE(pSysEx->GetNumber())}) + "=" + HexBytes(pSysEx->GetData());
            else if (const auto* pControl = EventCast<CMidiControlEvent>(pEvent))
                strEvent = "c" + std::to_string(pControl->GetController()) + "=" + std::to_string(pControl->GetValue());
            else if (const auto* pProgram = EventCast<CMidiProgramChange>(pEvent))
                strEvent = "p" + std::to_string(pProgram->GetProgram());
            if (!strEvent.empty())
                text += (text.empty() ? "" : " ") + strEvent + "@" + std::to_string(pEvent->GetAbsoluteTime());
        }
        return text;
    }

    // "key@tick+length" of every whole note of the track, in time order.
    std::string Notes(int nTrack) const
    {
        std::string text;
        for (CMidiTrackEvent* pEvent = Track(nTrack)->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = Track(nTrack)->GetNextEvent(pEvent)) {
            auto* pNote = EventCast<CMidiNote>(pEvent);
            if (pNote == nullptr || pNote->GetPrevPiece() != nullptr)
                continue;
            text += (text.empty() ? "" : " ") + std::to_string(pNote->GetKey()) + "@"
                    + std::to_string(pNote->GetAbsoluteTime()) + "+"
                    + std::to_string(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed));
        }
        return text;
    }

    // The lengths of a note's tied pieces.
    static std::vector<int> Pieces(CMidiNote* pNote)
    {
        std::vector<int> lengths;
        for (CMidiNote* pPiece = pNote; pPiece != nullptr; pPiece = pPiece->GetNextPiece())
            lengths.push_back(pPiece->GetPlayedDuration());
        return lengths;
    }

    // The first note of the track at or after the tick.
    CMidiNote* NoteAt(int nTrack, int nTick) const
    {
        for (CMidiTrackEvent* pEvent = Track(nTrack)->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = Track(nTrack)->GetNextEvent(pEvent)) {
            auto* pNote = EventCast<CMidiNote>(pEvent);
            if (pNote != nullptr && pNote->GetPrevPiece() == nullptr && pNote->GetAbsoluteTime() == nTick)
                return pNote;
        }
        return nullptr;
    }

    // As the views call the clipboard: inside their own step, ended on
    // success and cancelled on failure.
    template <typename Call>
    BOOL InViewStep(UINT nStep, Call call)
    {
        manager.BeginOperation(nStep);
        const BOOL bDone = call();
        if (bDone)
            manager.EndOperation();
        else
            manager.CancelOperation();
        return bDone;
    }

    BOOL Paste(CMidiClipboard& clipboard, int nTick, int nFirstTrack, int nMode = CMidiClipboard::pasteAdd,
               int nRepetitions = 1, BOOL bAllToOne = FALSE, BOOL bNewTracks = FALSE)
    {
        return InViewStep(IDS_PASTE, [&] {
            return clipboard.Paste(part, nRepetitions, nTick, nFirstTrack, nMode, bAllToOne, bNewTracks);
        });
    }

    // Undo of the last step brings the model back exactly.
    void ExpectUndoRestores(const std::string& strBefore)
    {
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(DumpModel(midi), strBefore);
    }

    CMidiPart* part = nullptr;
    std::vector<CMidiInstrument*> instruments;
};

class MidiClipboardTest : public ::testing::Test {
protected:
    CMidiClipboard clipboard;
    // Before the document, whose events tell it when they go.
    CMidiSlur group{-1};
    ClipboardDocument doc;
};

TEST_F(MidiClipboardTest, TracksTwoAndThreeArePastedIntoTheSameTracksAtAnotherBar)
{
    doc.AddNote(2, 0, 60, 120);
    doc.AddNote(3, 120, 64, 120);
    // Played late: the copy keeps the written time only.
    doc.AddNote(3, 360, 67, 120)->SetOffsets(380, 360);
    doc.AddNote(1, 0, 50, 120, false);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    EXPECT_FALSE(clipboard.IsEmpty());
    EXPECT_EQ(clipboard.GetFirstTrackIndex(), 2);
    EXPECT_EQ(clipboard.GetContentStart(), 0);
    EXPECT_EQ(clipboard.GetContentLength(), 480u);
    // The content: a first track and tracks 2 and 3 with their ids, one bar.
    const CMidiPart* pContent = clipboard.GetContent()->GetPart(0);
    ASSERT_EQ(pContent->GetTrackCount(FALSE), 3);
    EXPECT_EQ(pContent->GetTrack(1)->GetObjectId(), doc.Track(2)->GetObjectId());
    EXPECT_EQ(pContent->GetBarCount(), 1);
    EXPECT_EQ(pContent->GetObjectId(), doc.part->GetObjectId());

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, 2 * BAR, clipboard.GetFirstTrackIndex()));
    EXPECT_EQ(doc.Notes(1), "50@0+120");
    EXPECT_EQ(doc.Notes(2), "60@0+120 60@960+120");
    EXPECT_EQ(doc.Notes(3), "64@120+120 67@380+120 64@1080+120 67@1320+120");
    // On the document's own instruments.
    EXPECT_EQ(doc.NoteAt(3, 1080)->GetInstrument(), doc.instruments[2]);
    EXPECT_EQ(doc.part->GetBarCount(), 4);
    // The measures the paste reaches in the tracks it fills.
    const std::vector<CMidiMeasure*>& touched = clipboard.GetTouchedMeasures();
    for (int nTrack : {2, 3}) {
        const CMidiMeasure* pMeasure = doc.Track(nTrack)->GetMeasureByIndex(2);
        EXPECT_NE(std::find(touched.begin(), touched.end(), pMeasure), touched.end()) << nTrack;
    }
    const CMidiMeasure* pUntouched = doc.Track(1)->GetMeasureByIndex(2);
    EXPECT_EQ(std::find(touched.begin(), touched.end(), pUntouched), touched.end());
    EXPECT_EQ(doc.history.GetUndoCount(), 1u);
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, ANoteTiedOverThreeBarsIsCopiedAndPastedWhole)
{
    CMidiNote* pNote = doc.AddNote(1, 240, 60, 2 * BAR);
    ASSERT_EQ(ClipboardDocument::Pieces(pNote), (std::vector<int>{240, 480, 240}));
    // Its later pieces are selected with it; they are not copied again.
    for (CMidiNote* pPiece = pNote->GetNextPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece())
        pPiece->SetSelState(1);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    const CMidiTrack* pCopied = clipboard.GetContent()->GetPart(0)->GetTrack(1);
    auto* pCopy = EventCast<CMidiNote>(pCopied->GetNextEvent(nullptr));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetTotalDuration(CMidiTrackEvent::timePlayed), 2 * BAR);
    EXPECT_EQ(clipboard.GetContentLength(), static_cast<UINT>(2 * BAR));

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, BAR + 120, 1));
    CMidiNote* pPasted = doc.NoteAt(1, BAR + 120);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(ClipboardDocument::Pieces(pPasted), (std::vector<int>{360, 480, 120}));
    EXPECT_EQ(doc.Notes(1), "60@240+960 60@600+960");
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, NoteGroupEventsAndLoneLaterPiecesAreNotCopied)
{
    CMidiNote* pMade = doc.AddNote(1, 0, 72, 120);
    pMade->SetNoteGroup(&group);
    doc.AddNote(1, 120, 60, 120);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    const CMidiTrack* pCopied = clipboard.GetContent()->GetPart(0)->GetTrack(1);
    auto* pCopy = EventCast<CMidiNote>(pCopied->GetNextEvent(nullptr));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetKey(), 60);
    EXPECT_EQ(clipboard.GetContentStart(), 120);
    const CMidi* pContent = clipboard.GetContent();

    // A later piece selected alone copies nothing: the copy fails and the
    // content stays.
    for (int i = 0; i < doc.Track(1)->GetMeasureCount(); ++i)
        doc.Track(1)->GetMeasureByIndex(i)->SetSelStateAll(0, TRUE);
    CMidiNote* pLong = doc.AddNote(1, 360, 62, BAR, false);
    pLong->GetNextPiece()->SetSelState(1);
    EXPECT_FALSE(clipboard.CopyTrack(doc.Track(1)));
    EXPECT_EQ(clipboard.GetContent(), pContent);
    EXPECT_EQ(clipboard.GetContentStart(), 120);
    // Without any selection a part copy fails too.
    pLong->GetNextPiece()->SetSelState(0);
    EXPECT_FALSE(clipboard.CopyPart(doc.part));
    EXPECT_EQ(clipboard.GetContent(), pContent);
}

TEST_F(MidiClipboardTest, ReplaceCutsANoteAcrossTheRangeAndKeepsItsTailAsANewNote)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddNote(1, 240, 62, 120);
    ASSERT_TRUE(clipboard.CopyTrack(doc.Track(1)));
    ASSERT_EQ(clipboard.GetContentLength(), 360u);
    doc.AddNote(2, 720, 48, 840, false);
    doc.AddNote(2, 1000, 50, 60, false);
    doc.AddNote(2, 1400, 52, 60, false);

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, 2 * BAR, 2, CMidiClipboard::pasteReplace));
    // The head up to the range, the pasted notes, the tail from the range's
    // end; the note inside the range is gone, the one after it stays.
    EXPECT_EQ(doc.Notes(2), "48@720+240 60@960+120 62@1200+120 48@1320+240 52@1400+60");
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, MoveToMakeRoomTwiceShiftsEveryLaterEventAndLengthensThePart)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddNote(1, 360, 62, 120);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    ASSERT_EQ(clipboard.GetContentLength(), 480u);
    doc.AddNote(1, 2 * BAR, 64, 120, false);
    doc.AddNote(3, BAR + 240, 40, 480, false);
    doc.AddNote(3, 3 * BAR, 41, 120, false);
    // A note across the paste point is split there.
    doc.AddNote(2, 360, 30, 240, false);

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, BAR, 1, CMidiClipboard::pasteMoveToMakeRoom, 2));
    EXPECT_EQ(doc.part->GetBarCount(), 6);
    EXPECT_EQ(doc.Notes(1), "60@0+120 62@360+120 60@480+120 62@840+120 60@960+120 62@1320+120 64@1920+120");
    EXPECT_EQ(doc.Notes(2), "30@360+120 30@1440+120");
    EXPECT_EQ(doc.Notes(3), "40@1680+480 41@2400+120");
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, NewTracksFollowTheLastTrackOfThePart)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddNote(2, 120, 62, 120);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, BAR, 1, CMidiClipboard::pasteAdd, 1, FALSE, TRUE));
    ASSERT_EQ(doc.part->GetTrackCount(FALSE), 6);
    EXPECT_EQ(doc.Notes(4), "60@480+120");
    EXPECT_EQ(doc.Notes(5), "62@600+120");
    EXPECT_EQ(doc.Notes(1), "60@0+120");
    EXPECT_EQ(doc.Track(4)->GetMeasureCount(), 4);
    doc.ExpectUndoRestores(strBefore);

    // All to one new track: one track takes both.
    ASSERT_TRUE(doc.Paste(clipboard, BAR, 1, CMidiClipboard::pasteAdd, 1, TRUE, TRUE));
    ASSERT_EQ(doc.part->GetTrackCount(FALSE), 5);
    EXPECT_EQ(doc.Notes(4), "60@480+120 62@600+120");
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, TheAutomaticDrumTrackTakesNothing)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddNote(2, 0, 62, 120);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    CMidiTrack* pDrums = doc.part->GetDrumTrack();
    ASSERT_NE(pDrums, nullptr);
    ASSERT_FALSE(pDrums->IsDeletable());
    const int nDrums = doc.part->IndexOfTrack(pDrums);
    const std::string strDrums = doc.Notes(nDrums);
    // All to the drum track: nothing goes in; into the track before it and
    // the drum track: only the first.
    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.Paste(clipboard, BAR, nDrums, CMidiClipboard::pasteAdd, 1, TRUE));
    EXPECT_EQ(doc.Notes(nDrums), strDrums);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
    ASSERT_TRUE(doc.Paste(clipboard, BAR, nDrums - 1));
    EXPECT_EQ(doc.Notes(nDrums - 1), "60@480+120");
    EXPECT_EQ(doc.Notes(nDrums), strDrums);
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, ACutLeavesTheEndOfTrackInPlace)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddNote(1, BAR, 62, 120);
    CMidiNote* pKept = doc.AddNote(2, 0, 64, 120, false);
    doc.Track(1)->SetEndOfTrack(3 * BAR);
    CMidiMetaEOT* pEnd = doc.Track(1)->GetEndOfTrack();
    ASSERT_NE(pEnd, nullptr);
    pEnd->SetSelState(1);

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.InViewStep(IDS_CUT, [&] { return clipboard.CutPart(doc.part); }));
    EXPECT_EQ(doc.Notes(1), "");
    EXPECT_EQ(doc.Track(1)->GetEndOfTrack(), pEnd);
    EXPECT_EQ(pEnd->GetAbsoluteTime(), 3 * BAR);
    EXPECT_EQ(doc.NoteAt(2, 0), pKept);
    // The touched measures in bar order.
    ASSERT_EQ(clipboard.GetTouchedMeasures().size(), 2u);
    EXPECT_EQ(clipboard.GetTouchedMeasures()[0], doc.Track(1)->GetMeasureByIndex(0));
    EXPECT_EQ(clipboard.GetTouchedMeasures()[1], doc.Track(1)->GetMeasureByIndex(1));
    // The content holds the notes, not the end of track.
    EXPECT_EQ(clipboard.GetContent()->GetPart(0)->GetTrack(1)->GetEndOfTrack(), nullptr);
    EXPECT_EQ(doc.history.GetUndoCount(), 1u);
    doc.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, AnotherDocumentTakesThePasteOnInstrumentsOfItsOwn)
{
    doc.AddNote(2, 120, 60, 240);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    ClipboardDocument other(1);
    other.AddNote(1, 0, 40, 120, false);
    const std::string strBefore = DumpModel(other.midi);
    ASSERT_TRUE(other.Paste(clipboard, BAR, 1));
    CMidiNote* pPasted = other.NoteAt(1, BAR);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetTotalDuration(CMidiTrackEvent::timePlayed), 240);
    // The other document had no instrument on channel 2: it has one now.
    ASSERT_NE(pPasted->GetInstrument(), nullptr);
    EXPECT_EQ(pPasted->GetInstrument()->GetChannel(), 2);
    EXPECT_EQ(pPasted->GetInstrument()->GetOwner(), &other.midi.GetInstrumentSet());
    // The source is untouched, and closing it leaves the content whole.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    other.ExpectUndoRestores(strBefore);
}

TEST_F(MidiClipboardTest, PastingFromAnEmptyClipboardAnswersFalseAndRecordsNothing)
{
    EXPECT_TRUE(clipboard.IsEmpty());
    doc.AddNote(1, 0, 60, 120);
    const std::string strBefore = DumpModel(doc.midi);
    EXPECT_FALSE(doc.Paste(clipboard, BAR, 1));
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
    EXPECT_EQ(doc.manager.GetNesting(), 0);
}

TEST_F(MidiClipboardTest, CutTrackTakesThatTracksSelectionOnly)
{
    doc.AddNote(2, 120, 60, BAR);
    doc.AddNote(2, 0, 62, 120, false);
    doc.AddMeta<CMidiMetaText>(2, 240, {'V', 'e', 'r', 's', 'e'}, CMidiMetaEvent::META_TEXT);
    doc.AddNote(3, 0, 64, 120);

    const std::string strBefore = DumpModel(doc.midi);
    ASSERT_TRUE(doc.InViewStep(IDS_CUT, [&] { return clipboard.CutTrack(doc.Track(2)); }));
    EXPECT_EQ(doc.Notes(2), "62@0+120");
    EXPECT_EQ(doc.Events(2), "");
    // Selected in another track: stays.
    EXPECT_EQ(doc.Notes(3), "64@0+120");
    // The content: the first track and the cut track, the note whole.
    EXPECT_EQ(clipboard.GetFirstTrackIndex(), 2);
    const CMidiPart* pContent = clipboard.GetContent()->GetPart(0);
    ASSERT_EQ(pContent->GetTrackCount(FALSE), 2);
    EXPECT_EQ(pContent->GetTrack(1)->GetObjectId(), doc.Track(2)->GetObjectId());
    EXPECT_EQ(clipboard.GetContentStart(), 120);
    EXPECT_EQ(clipboard.GetContentLength(), static_cast<UINT>(BAR));
    // The measures of the note's start and of the text; the note's later
    // piece went with it.
    const std::vector<CMidiMeasure*> touched = {doc.Track(2)->GetMeasureByIndex(0)};
    EXPECT_EQ(clipboard.GetTouchedMeasures(), touched);
    EXPECT_EQ(doc.history.GetUndoCount(), 1u);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    // Pasted back where it was, it gives the cut events again.
    ASSERT_EQ(doc.history.Undo(), 1);
    ASSERT_TRUE(doc.Paste(clipboard, clipboard.GetContentStart(), clipboard.GetFirstTrackIndex()));
    EXPECT_EQ(doc.Notes(2), "62@0+120 60@120+480 60@120+480");
    EXPECT_EQ(doc.Events(2), "m01=5665727365@240 m01=5665727365@240");
}

TEST_F(MidiClipboardTest, CutTrackWithoutASelectionChangesNothing)
{
    doc.AddNote(2, 0, 60, 120, false);
    doc.AddNote(3, 0, 64, 120);
    ASSERT_TRUE(clipboard.CopyTrack(doc.Track(3)));
    const CMidi* pContent = clipboard.GetContent();
    const std::string strBefore = DumpModel(doc.midi);
    EXPECT_FALSE(doc.InViewStep(IDS_CUT, [&] { return clipboard.CutTrack(doc.Track(2)); }));
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_EQ(doc.manager.GetNesting(), 0);
    EXPECT_EQ(clipboard.GetContent(), pContent);
    EXPECT_EQ(clipboard.GetFirstTrackIndex(), 3);
}

// Deleting the part's or one track's selection: the selected events go
// (program changes that follow their instrument and the end of track
// stay), the clipboard keeps what it held, and undo and redo give the
// document before and after exactly.
TEST_F(MidiClipboardTest, DeletingASelectionRemovesItsEventsAndKeepsTheClipboard)
{
    const struct {
        const char* name;
        bool bPart;
        const char* pszNotes[3];
        const char* pszEvents[3];
        // Bar and track of each touched measure, in order.
        std::vector<std::pair<int, int>> touched;
    } cases[] = {
        {"part",
         true,
         {"61@240+120", "", ""},
         {"p0@0", "", ""},
         {{0, 1}, {0, 3}, {1, 2}}},
        {"track 1",
         false,
         {"61@240+120", "62@720+480", "64@0+120"},
         {"p0@0", "xF0=7E7F0901F7@480", ""},
         {{0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardDocument d;
        d.AddNote(1, 0, 60, 120);
        d.AddNote(1, 240, 61, 120, false);
        d.AddEvent(1, 120, std::make_unique<CMidiControlEvent>(d.midi.NextObjectId(), 7, 100));
        d.AddEvent(1, 0, std::make_unique<CMidiProgramChange>(d.midi.NextObjectId()))->SetFollowsInstrument(TRUE);
        d.AddEvent(1, 360, std::make_unique<CMidiProgramChange>(d.midi.NextObjectId()));
        d.Track(1)->SetEndOfTrack(3 * BAR);
        d.Track(1)->GetEndOfTrack()->SetSelState(1);
        d.AddNote(2, BAR + 240, 62, BAR);
        auto pSysEx = std::make_unique<CMidiSysExEvent>(d.midi.NextObjectId());
        pSysEx->SetData({0x7E, 0x7F, 0x09, 0x01, 0xF7});
        d.AddEvent(2, BAR, std::move(pSysEx));
        d.AddNote(3, 0, 64, 120);
        CMidiClipboard held;
        ASSERT_TRUE(held.CopyTrack(d.Track(3)));
        const CMidi* pContent = held.GetContent();

        const std::string strBefore = DumpModel(d.midi);
        ASSERT_TRUE(d.InViewStep(IDS_CUT, [&] {
            return c.bPart ? held.DeletePartSelection(d.part) : held.DeleteTrackSelection(d.Track(1));
        }));
        for (int t = 1; t <= 3; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(d.Notes(t), c.pszNotes[t - 1]);
            EXPECT_EQ(d.Events(t), c.pszEvents[t - 1]);
        }
        ASSERT_NE(d.Track(1)->GetEndOfTrack(), nullptr);
        EXPECT_EQ(d.Track(1)->GetEndOfTrack()->GetAbsoluteTime(), 3 * BAR);
        EXPECT_EQ(held.GetContent(), pContent);
        EXPECT_EQ(held.GetFirstTrackIndex(), 3);
        std::vector<CMidiMeasure*> touched;
        for (const auto& [nBar, nTrack] : c.touched)
            touched.push_back(d.Track(nTrack)->GetMeasureByIndex(nBar));
        EXPECT_EQ(held.GetTouchedMeasures(), touched);
        EXPECT_EQ(d.history.GetUndoCount(), 1u);
        ExpectUndoRedo(d, strBefore, DumpModel);
    }
}

// Meta and system events are pasted as copies of their kind and data; an
// instrument name names the target's instrument of its channel; time
// signatures stay behind, a tempo goes to the first track.
TEST_F(MidiClipboardTest, MetaAndSystemEventsArePastedWithTheirData)
{
    doc.AddNote(1, 0, 60, 120);
    doc.AddMeta<CMidiMetaText>(1, 0, {'V', 'e', 'r', 's', 'e'}, CMidiMetaEvent::META_TEXT);
    doc.AddMeta<CMidiMetaText>(1, 0, {'A'}, 0x06);
    doc.AddMeta<CMidiLyricText>(1, 60, {'l', 'a', ' '});
    doc.AddMeta<CMidiMetaKeySignature>(1, 0, {0xFD, 0x01});
    doc.AddMeta<CMidiMetaSMPTE>(1, 0, {1, 2, 3, 4, 5});
    doc.AddMeta<CMidiMetaData>(1, 120, {0x00, 0x00, 0x41}, 0x7F);
    doc.AddMeta<CMidiMetaNumber>(1, 120, {0x12, 0x34}, 2, CMidiMetaEvent::META_SEQUENCE_NUMBER);
    CMidiInstrumentNameText* pName = doc.AddMeta<CMidiInstrumentNameText>(1, 0, {});
    pName->SetInstrument(doc.instruments[0]);
    auto pSysEx = std::make_unique<CMidiSysExEvent>(doc.midi.NextObjectId());
    pSysEx->SetData({0x7E, 0x7F, 0x09, 0x01, 0xF7});
    doc.AddEvent(1, 240, std::move(pSysEx));
    auto pCommon = std::make_unique<CMidiSysCommon>(doc.midi.NextObjectId(), 0);
    pCommon->SetData({0xF2, 0x10, 0x20});
    doc.AddEvent(1, 300, std::move(pCommon));
    doc.AddMeta<CMidiTempo>(0, 0, {0x09, 0x27, 0xC0});
    // A bar of 3/4 before 4/4 ones; its meter event is selected too.
    doc.part->GetBarByIndex(0)->SetTimeSignature(3, 4, 24, 8);
    doc.part->GetBarByIndex(0)->GetTimeSignatureEvent()->SetSelState(1);
    doc.part->GetBarByIndex(1)->SetTimeSignature(4, 4, 24, 8);
    const std::string strFirst = doc.Events(0);
    const std::string strTrack = doc.Events(1);
    ASSERT_EQ(strTrack, "m01=5665727365@0 m06=41@0 m59=FD01@0 m54=0102030405@0 m04=@0 m05=6C6120@60 "
                        "m7F=000041@120 m00=1234@120 xF0=7E7F0901F7@240 xF2=1020@300");
    ASSERT_TRUE(clipboard.CopyPart(doc.part));

    const std::string strBefore = DumpModel(doc.midi);
    const int nBar2 = doc.part->GetBarByIndex(2)->GetStartTick();
    ASSERT_EQ(nBar2, 840);
    ASSERT_TRUE(doc.Paste(clipboard, nBar2, 1));
    EXPECT_EQ(doc.Events(1), strTrack
                                 + " m01=5665727365@840 m06=41@840 m59=FD01@840 m54=0102030405@840 m04=@840 "
                                   "m05=6C6120@900 m7F=000041@960 m00=1234@960 xF0=7E7F0901F7@1080 xF2=1020@1140");
    EXPECT_EQ(doc.Events(0), strFirst + " m51=0927C0@840");
    EXPECT_EQ(doc.part->GetBarByIndex(2)->GetTimeSignatureEvent(), nullptr);
    EXPECT_EQ(doc.part->GetBarByIndex(2)->GetMeter().nNumerator, 4);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    // Into another document: the name takes its instrument on channel 1.
    ClipboardDocument other(1);
    const std::string strOther = DumpModel(other.midi);
    ASSERT_TRUE(other.Paste(clipboard, 0, 1));
    std::vector<CMidiInstrumentNameText*> names;
    for (CMidiTrackEvent* pEvent = other.Track(1)->GetNextEvent(nullptr); pEvent != nullptr;
         pEvent = other.Track(1)->GetNextEvent(pEvent)) {
        if (auto* pFound = EventCast<CMidiInstrumentNameText>(pEvent))
            names.push_back(pFound);
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->GetInstrument(), other.instruments[0]);
    EXPECT_EQ(pName->GetInstrument(), doc.instruments[0]);
    ExpectUndoRedo(other, strOther, DumpModel);
}

// A paste whose range the part cannot hold fails inside its step: a track
// it made goes again, nothing is recorded, and the clipboard pastes as
// before afterwards.
TEST_F(MidiClipboardTest, APasteThatCannotMakeItsRangeCancelsItsStep)
{
    doc.AddNote(1, 0, 60, 120);
    ASSERT_TRUE(clipboard.CopyPart(doc.part));
    ASSERT_EQ(clipboard.GetContentLength(), 120u);
    // A last bar of no beats: no bar after it reaches a later tick.
    doc.part->GetBarByIndex(3)->SetTimeSignature(0, 4, 24, 8);
    ASSERT_EQ(doc.part->GetBarByIndex(3)->GetLength(), 0);
    const std::string strBefore = DumpModel(doc.midi);
    const struct {
        const char* name;
        int nTick;
        int nMode;
        BOOL bNewTracks;
    } cases[] = {
        {"into a new track past the last bar", 3 * BAR, CMidiClipboard::pasteAdd, TRUE},
        {"replacing up to the last bar", 3 * BAR - 120, CMidiClipboard::pasteReplace, FALSE},
        {"making room at the start", 0, CMidiClipboard::pasteMoveToMakeRoom, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(doc.Paste(clipboard, c.nTick, 1, c.nMode, 1, FALSE, c.bNewTracks));
        EXPECT_EQ(DumpModel(doc.midi), strBefore);
        EXPECT_EQ(doc.history.GetUndoCount(), 0u);
        EXPECT_EQ(doc.manager.GetNesting(), 0);
        EXPECT_TRUE(clipboard.GetTouchedMeasures().empty());
    }

    ASSERT_TRUE(doc.Paste(clipboard, BAR, 1));
    EXPECT_EQ(doc.Notes(1), "60@0+120 60@480+120");
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

} // namespace
} // namespace tv
