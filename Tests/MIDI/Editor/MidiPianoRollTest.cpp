// The piano roll as a picture: note bars by velocity, tied pieces joined,
// program changes in the ruler, the keyboard, the track it chooses and the
// zoom to the track's keys.

#include "MidiLaneTestView.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tv {
namespace {

using PianoRollPane = midieditortest::MidiViewPane<CMidiPianoRoll>;

QImage PaintPianoRoll(CMidiPianoRoll* pView)
{
    QImage image(700, 600, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        pView->OnDraw(&dc);
    }
    return image;
}

QColor PianoColor(COLORREF cr)
{
    return QColor(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF));
}

// Pixels of the colour in a column, from y0 to y1.
int RunOf(const QImage& image, int x, int y0, int y1, const QColor& color)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += QColor(image.pixel(x, y)) == color ? 1 : 0;
    return n;
}

int DarkIn(const QImage& image, const CRect& rect)
{
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return n;
}

// Key rows the rows area shows.
double RowsShown(const PianoRollPane& pane)
{
    CRect rectClient;
    pane->GetClientRect(&rectClient);
    return (rectClient.Height() - pane->GetRulerHeight()) / (CMidiPianoRoll::KEY_HEIGHT * pane->GetScaleY());
}

// The window y of the top of a key's row.
int KeyTop(const PianoRollPane& pane, int nKey)
{
    return pane->UnitsToDevicePoint(0, (127 - nKey) * CMidiPianoRoll::KEY_HEIGHT).y;
}

TEST(MidiPianoRollGeometry, ANoteIsAsHighAsItsVelocityAndAtLeastSixUnits)
{
    const struct {
        int nVelocity;
        int nHeight;
    } cases[] = {{127, 256}, {64, 128}, {0, 6}, {1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nVelocity);
        const CRect rect = CMidiPianoRoll::NoteRect(60, c.nVelocity, 10, 30);
        EXPECT_EQ(rect.Height(), c.nHeight);
        EXPECT_EQ(rect.top + rect.bottom, 2 * (32640 - 256 * 60)) << "centred on the key's row";
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.right, 40);
    }
    EXPECT_EQ(CMidiPianoRoll::NoteRect(60, 127, 0, 1).top, (127 - 60) * 256) << "velocity 127 fills the row";
    EXPECT_EQ(CMidiPianoRoll::KeyName(60), CString("C-5"));
    EXPECT_EQ(CMidiPianoRoll::KeyName(61), CString("C#-5"));
    EXPECT_EQ(CMidiPianoRoll::KeyName(0), CString("C-0"));
    EXPECT_EQ(CMidiPianoRoll::KeyName(120), CString("C-10"));
}

TEST(MidiPianoRollPicture, VelocitiesTiesProgramChangesAndTheKeyboardArePaintedWhereComputed)
{
    midieditortest::TwoPartDocument doc;
    // The tied note (key 60, ticks 420 to 540) is loud; a quiet one at 960.
    doc.tied->ChangeNote(nullptr, 60, 127);
    CMidiNote* pQuiet = doc.AddNote(doc.Track(), 720, 62, 60);
    pQuiet->ChangeNote(nullptr, 62, 0);
    CMidiSystem* pSecondBar = doc.Part()->GetFirstSystem()->GetNext();
    CMidiProgramChange::Insert(nullptr, pSecondBar->GetMeasureOfTrack(doc.Track()), doc.instrument, 0, 5, FALSE);
    PianoRollPane pane(doc);
    ASSERT_EQ(pane->GetTrack(), doc.Track()) << "a format-1 part shows its track at index 1";
    pane->SetScales(0.5, 0.25);
    // Key 65 at the top.
    pane->ScrollToPosition(CPoint(0, (127 - 65) * 64));
    const QImage image = PaintPianoRoll(pane.pView);
    const QColor noteColor = PianoColor(doc.instrument->GetColor());
    const int nRow = static_cast<int>(256 * 0.25);

    // Loud: the whole row, across the bar line without a seam.
    const int nTop60 = KeyTop(pane, 60);
    const int xStart = pane->UnitsToDevicePoint(420, 0).x;
    const int xEnd = pane->UnitsToDevicePoint(540, 0).x;
    EXPECT_GE(RunOf(image, xStart + 10, nTop60, nTop60 + nRow, noteColor), nRow - 2);
    for (int x = xStart + 2; x < xEnd - 2; ++x)
        ASSERT_EQ(QColor(image.pixel(x, nTop60 + nRow / 2)), noteColor) << "x " << x;
    const CMidiRect* pFirst = doc.tied->FindItemRect(static_cast<const CMidiView*>(pane.pView));
    ASSERT_NE(pFirst, nullptr);
    EXPECT_NE(pFirst->GetRightPiece(), nullptr) << "the pieces are one bar";

    // Quiet: six units, thin on its row.
    const CMidiRect* pQuietItem = pQuiet->FindItemRect(static_cast<const CMidiView*>(pane.pView));
    ASSERT_NE(pQuietItem, nullptr);
    EXPECT_EQ(pQuietItem->Height(), 6);
    const int nTop62 = KeyTop(pane, 62);
    const int xQuiet = pane->UnitsToDevicePoint(750, 0).x;
    EXPECT_EQ(RunOf(image, xQuiet, nTop62 + 4, nTop62 + nRow / 2 - 3, noteColor), 0);
    EXPECT_EQ(RunOf(image, xQuiet, nTop62 + nRow / 2 + 3, nTop62 + nRow - 4, noteColor), 0);

    // The program change: a triangle in the lower half of the ruler,
    // centred on the bar line (which the ruler draws at the bar's end).
    const int xBar = pane->UnitsToDevicePoint(480, 0).x;
    for (const int dx : {-2, 2}) {
        EXPECT_GE(RunOf(image, xBar + dx, 10, 20, noteColor), 2) << dx;
        EXPECT_EQ(RunOf(image, xBar + dx, 2, 10, noteColor), 0) << dx;
    }
    EXPECT_EQ(RunOf(image, pane->UnitsToDevicePoint(240, 0).x + 3, 10, 20, noteColor), 0) << "none in bar 1";

    // The keyboard: C-5 is labelled, D-5 is not; black keys reach 3/4 of
    // the header.
    EXPECT_GT(DarkIn(image, CRect(40, nTop60 + 3, 92, nTop60 + nRow - 3)), 10);
    EXPECT_EQ(DarkIn(image, CRect(40, nTop62 + 3, 92, nTop62 + nRow - 3)), 0);
    const int nTop61 = KeyTop(pane, 61);
    EXPECT_EQ(QColor(image.pixel(70, nTop61 + 4)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(80, nTop61 + 4)), QColor(Qt::white));
}

TEST(MidiPianoRollTrack, ATrackOfKeys60To64ShowsSixRowsWithHalfARowAbove)
{
    // The fixture's notes are keys 60 and 64.
    midieditortest::TwoPartDocument doc;
    PianoRollPane pane(doc);
    // Again, now that the scroll bars the first zoom set are there.
    pane->SetTrack(nullptr);
    pane->SetTrack(doc.Track());
    EXPECT_NEAR(RowsShown(pane), 6.0, 0.02);
    EXPECT_NEAR(KeyTop(pane, 64) - 20, 128 * pane->GetScaleY(), 1.0) << "half a row above key 64";
}

TEST(MidiPianoRollTrack, AnEmptyTrackShowsTwentySixRowsFromKey72AndAOneTrackPartNone)
{
    midieditortest::LaneDocument doc;
    PianoRollPane pane(doc);
    ASSERT_EQ(pane->GetTrack(), doc.track);
    pane->SetTrack(nullptr);
    pane->SetTrack(doc.track);
    EXPECT_NEAR(RowsShown(pane), 26.0, 0.02);
    EXPECT_NEAR(KeyTop(pane, 72) - 20, 128 * pane->GetScaleY(), 1.0);

    midieditortest::MidiViewDocument lone;
    lone.midi.AddPart(0)->AppendBar(TRUE);
    PianoRollPane bare(lone);
    EXPECT_EQ(bare->GetTrack(), nullptr) << "format 1: the leading track is not shown";
    EXPECT_EQ(bare->GetRowCount(), 0);
    lone.midi.SetSmfFormat(0);
    bare->SetPart(lone.midi.GetPart(0));
    EXPECT_EQ(bare->GetTrack(), lone.midi.GetPart(0)->GetTrack(0)) << "format 0: its only track";
}

TEST(MidiPianoRollTrack, NextAndPreviousTrackStepAcrossPartsAndStopAtTheEnds)
{
    midieditortest::TwoPartDocument doc;
    PianoRollPane pane(doc);
    ASSERT_EQ(pane->GetTrack(), doc.Track(0));
    pane->OnNextTrack();
    EXPECT_EQ(pane->GetTrack(), doc.midi.GetNextTrack(doc.Track(0)));
    EXPECT_EQ(pane->GetPart(), pane->GetTrack()->GetPart());
    pane->OnPrevTrack();
    EXPECT_EQ(pane->GetTrack(), doc.Track(0));
    CMidiTrack* pFirst = doc.midi.GetFirstTrack();
    pane->SetTrack(pFirst);
    viewtest::RecordingCmdUI update;
    pane->OnUpdatePrevTrack(&update);
    EXPECT_FALSE(update.bEnabled) << "nothing before the first track";
    pane->OnPrevTrack();
    EXPECT_EQ(pane->GetTrack(), pFirst);
}

TEST(MidiPianoRollTrack, RemovingTheShownTrackShowsTheNextTrack)
{
    midieditortest::TwoPartDocument doc;
    PianoRollPane pane(doc);
    CMidiTrack* pNext = doc.midi.GetNextTrack(doc.Track());
    ASSERT_NE(pNext, nullptr);
    CMidiTrackRemoveHint other(CMidiHint::trackRemoving, doc.Track(1), doc.Track(1)->GetObjectId());
    doc.UpdateAllViews(nullptr, CMidiHint::trackRemoving, &other);
    EXPECT_EQ(pane->GetTrack(), doc.Track()) << "another track";
    CMidiTrackRemoveHint shown(CMidiHint::trackRemoving, doc.Track(), doc.Track()->GetObjectId());
    doc.UpdateAllViews(nullptr, CMidiHint::trackRemoving, &shown);
    EXPECT_EQ(pane->GetTrack(), pNext);
    EXPECT_EQ(pane->GetPart(), pNext->GetPart());
}

} // namespace
} // namespace tv
