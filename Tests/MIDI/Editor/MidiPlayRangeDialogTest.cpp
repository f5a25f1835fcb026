// "Set Playback Range": one modeless dialog over the range stored in a
// MIDI document, loaded from it, applied with a rewind, reset by Cancel.

#include "MidiDialogTestSupport.h"
#include "MIDI/Editor/MidiPlayRangeDialog.h"
#include "MIDI/MidiPart.h"
#include "../MidiTestDocument.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tv {
namespace {


// A document of one part of the given bars that counts its transport
// commands.
class PlayRangeDocument : public midi_test::RecordingDocument {
public:
    explicit PlayRangeDocument(int nBars) { midi_test::AddPartWithTrack(*this, nBars); }
    // Both overrides only count and do not call the base class, so a test can tell which commands
    // the dialog gave and how often.
    void Rewind() override { ++nRewinds; }
    void PlayPause() override { ++nPlays; }

    int nRewinds = 0;
    int nPlays = 0;
};

// The open dialog's form; closes what is left open when it goes.
class PlayRangeTest : public testing::Test {
protected:
    ~PlayRangeTest() override
    {
        // A null document closes the open dialog. Only one can be open at a time, so one left
        // behind by a failed test would be reused by the next. The call after it delivers what
        // closing has posted to Qt's queue.
        CMidiPlayRangeDialog::EditPlaybackRange(nullptr);
        QCoreApplication::sendPostedEvents();
    }

    CMidiPlayRangeDialog* OpenFor(CMidi* pMidi)
    {
        CMidiPlayRangeDialog::Open(pMidi, nullptr);
        CMidiPlayRangeDialog* pDialog = CMidiPlayRangeDialog::GetOpen();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The callers
        // therefore check the pointer again before using it.
        EXPECT_NE(pDialog, nullptr);
        return pDialog;
    }
    static QLineEdit* FromEdit(CMidiPlayRangeDialog* pDialog)
    {
        // A window handle is a Qt widget in this build. The cast gives null if the control is not
        // a line edit.
        return qobject_cast<QLineEdit*>(pDialog->GetDlgItem(CMidiPlayRangeDialog::IDC_FROM)->m_hWnd);
    }
    static QLineEdit* ToEdit(CMidiPlayRangeDialog* pDialog)
    {
        return qobject_cast<QLineEdit*>(pDialog->GetDlgItem(CMidiPlayRangeDialog::IDC_TO)->m_hWnd);
    }
    // Takes measures as the user sees them, counted from 1; the document stores them from 0.
    // Nothing reaches the document until the range is applied.
    static void Type(CMidiPlayRangeDialog* pDialog, int nFrom, int nTo)
    {
        FromEdit(pDialog)->setText(QString::number(nFrom));
        ToEdit(pDialog)->setText(QString::number(nTo));
    }
};

TEST_F(PlayRangeTest, TheWholePieceShowsAllMeasuresAndOnlyAllMeasuresSetItAgain)
{
    PlayRangeDocument doc(12);
    doc.midi.SetWholePiece(TRUE);
    CMidiPlayRangeDialog* pDialog = OpenFor(&doc.midi);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(FromEdit(pDialog)->text(), "1");
    EXPECT_EQ(ToEdit(pDialog)->text(), "12");
    struct Case {
        int nFrom, nTo;
        bool bWhole;
    };
    // Only the first pair covers all twelve measures. The other three miss the end, the start or
    // both, and each has to clear the whole-piece flag that was set before.
    const Case cases[] = {{1, 12, true}, {1, 11, false}, {2, 12, false}, {4, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFrom) + "-" + std::to_string(c.nTo));
        Type(pDialog, c.nFrom, c.nTo);
        ASSERT_TRUE(pDialog->ApplyRange());
        EXPECT_EQ(doc.midi.GetPlayRangeFrom(), c.nFrom - 1);
        EXPECT_EQ(doc.midi.GetPlayRangeTo(), c.nTo - 1);
        EXPECT_EQ(doc.midi.IsWholePiece() != FALSE, c.bWhole);
    }
    // Each successful apply rewinds once, even when the range is the one already stored.
    EXPECT_EQ(doc.nRewinds, 4);
}

TEST_F(PlayRangeTest, AStoredRangeIsShownWithinTheMeasuresThereAre)
{
    PlayRangeDocument doc(12);
    // Stored from 0, so this is shown as measures 4 to 7.
    doc.midi.SetPlayRange(3, 6);
    doc.midi.SetWholePiece(FALSE);
    doc.midi.SetLoop(TRUE);
    CMidiPlayRangeDialog* pDialog = OpenFor(&doc.midi);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(FromEdit(pDialog)->text(), "4");
    EXPECT_EQ(ToEdit(pDialog)->text(), "7");
    EXPECT_TRUE(FormWidget<QCheckBox>(pDialog->m_hWnd, "checkBox1")->isChecked());

    // The piece shrank to 5 measures: the limits follow on the reload.
    PlayRangeDocument shorter(5);
    shorter.midi.SetPlayRange(3, 6);
    shorter.midi.SetWholePiece(FALSE);
    // The open dialog is handed the other document instead of being opened anew. Its stored range
    // still means 4 to 7, but with five measures the end is shown as 5, while the start fits and
    // stays 4.
    CMidiPlayRangeDialog::EditPlaybackRange(&shorter.midi);
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), pDialog);
    EXPECT_EQ(FromEdit(pDialog)->text(), "4");
    EXPECT_EQ(ToEdit(pDialog)->text(), "5");
}

TEST_F(PlayRangeTest, AToBelowFromIsRefusedAndNothingIsStored)
{
    PlayRangeDocument doc(12);
    doc.midi.SetWholePiece(TRUE);
    CMidiPlayRangeDialog* pDialog = OpenFor(&doc.midi);
    ASSERT_NE(pDialog, nullptr);
    // Has to exist before the range is applied, so that it catches the message.
    test::CapturedMessageBoxes boxes;
    Type(pDialog, 5, 3);
    EXPECT_FALSE(pDialog->ApplyRange());
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The lower bound in the message is the From value just typed, not 1, so To may equal From but
    // not lie below it.
    EXPECT_EQ(boxes.texts[0], "Please enter an integer between 5 and 12.");
    EXPECT_TRUE(doc.midi.IsWholePiece());
    EXPECT_EQ(doc.nRewinds, 0);
    // Close keeps the dialog open on a refused value.
    pDialog->OnCloseButton();
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), pDialog);
}

TEST_F(PlayRangeTest, CancelResetsToTheWholePieceWithoutLoopAndCloses)
{
    PlayRangeDocument doc(12);
    doc.midi.SetPlayRange(1, 1);
    doc.midi.SetWholePiece(FALSE);
    doc.midi.SetLoop(TRUE);
    CMidiPlayRangeDialog* pDialog = OpenFor(&doc.midi);
    ASSERT_NE(pDialog, nullptr);
    Type(pDialog, 3, 9);
    // Cancel does not go back to the range stored before, measure 2 alone, nor does it keep the
    // typed 3 to 9. It writes the full range, 0 to 11, clears the loop and rewinds, even though
    // nothing was applied.
    pDialog->OnCancelRange();
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(doc.midi.IsWholePiece());
    EXPECT_FALSE(doc.midi.IsLoop());
    EXPECT_EQ(doc.midi.GetPlayRangeFrom(), 0);
    EXPECT_EQ(doc.midi.GetPlayRangeTo(), 11);
    EXPECT_EQ(doc.nRewinds, 1);
}

TEST_F(PlayRangeTest, OneDialogFollowsTheDocumentPlaysAndClosesWithoutOne)
{
    PlayRangeDocument first(12);
    PlayRangeDocument second(3);
    CMidiPlayRangeDialog* pDialog = OpenFor(&first.midi);
    ASSERT_NE(pDialog, nullptr);
    // Opening again while the dialog is there keeps the same object and loads the new document,
    // whose three measures show in the To field.
    CMidiPlayRangeDialog::Open(&second.midi, nullptr);
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), pDialog);
    EXPECT_EQ(pDialog->GetMidi(), &second.midi);
    EXPECT_EQ(ToEdit(pDialog)->text(), "3");
    // Play applies, rewinds and plays the document that was not playing.
    Type(pDialog, 2, 2);
    FormWidget<QCheckBox>(pDialog->m_hWnd, "checkBox1")->setChecked(true);
    // The loop box and the range are stored by this one call, with no separate apply before it.
    pDialog->OnPlay();
    EXPECT_EQ(second.nRewinds, 1);
    EXPECT_EQ(second.nPlays, 1);
    EXPECT_TRUE(second.midi.IsLoop());
    // The range 2 to 2 is a single measure with index 1, and it starts where the first measure of
    // 480 ticks ends.
    EXPECT_EQ(second.midi.GetPlayRangeStartTick(), 480);
    CMidiPlayRangeDialog::EditPlaybackRange(nullptr);
    EXPECT_EQ(CMidiPlayRangeDialog::GetOpen(), nullptr);
}

} // namespace
} // namespace tv
