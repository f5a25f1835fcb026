#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiSlur.h"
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

} // namespace
} // namespace tv
