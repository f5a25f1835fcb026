/*
 * Checks the control that draws a guitar chord diagram, and the copying, pasting and clearing of
 * diagrams. The control is attached to a dialog item and given a chord; painting then records
 * where the strings and rows were drawn, and hit tests read those positions. Tests must therefore
 * paint after setting or changing a chord before they ask for coordinates. The clipboard tests
 * need no widget and work on the chord data directly.
 */
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "UI/GuchCtrl.h"

#include "../App/AppTestSupport.h"
#include "GuchTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace tv {
namespace {

// A diagram control painting a 245 x 144 frame, as the dialogs hold it.
struct GuchCtrlFrame {
    // The host owns the frame, which is its child. The owner is set so that the frame's painting
    // reaches the control.
    GuchCtrlFrame()
    {
        pFrame = new TVQtPaintFrame(&host);
        pFrame->resize(245, 144);
        RegisterDialogItem(pFrame, 1088, CONTROL_KIND_STATIC);
        ctrl.Attach(pFrame);
        pFrame->SetOwner(&ctrl);
    }
    // Undoes both links before the members are destroyed. The control goes before the host, whose
    // end deletes the frame, so the frame would otherwise keep a pointer to a control that no
    // longer exists.
    ~GuchCtrlFrame()
    {
        pFrame->SetOwner(nullptr);
        ctrl.Detach();
    }
    // Grabbing the widget renders it without showing a window. It is also what makes the control
    // record its string and row positions.
    QImage Paint() { return pFrame->grab().toImage(); }

    QWidget host;
    TVQtPaintFrame* pFrame;
    CGuchCtrl ctrl;
};

// Left and right ends of the pixels in the diagram's colour.
std::pair<int, int> GuchInkColumns(const QImage& image)
{
    const QRgb diagram = qRgb(0x00, 0x00, 0xA0);
    int nLeft = INT_MAX;
    int nRight = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask removes the alpha byte, so the comparison goes by colour alone. An image
            // without such pixels gives INT_MAX and -1, which the checks on both ends would
            // reject.
            if ((image.pixel(x, y) & 0xFFFFFF) == (diagram & 0xFFFFFF)) {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
            }
        }
    }
    return {nLeft, nRight};
}

TEST(GuchCtrl, ShowingAChordSwapsTheTextAndTheFallback)
{
    apptest::PreparedApp();
    QWidget host;
    auto* pLabel = new QLabel("No diagram", &host);
    RegisterDialogItem(pLabel, 1088, CONTROL_KIND_STATIC);
    QWidget fallback;
    CGuchCtrl ctrl;
    ASSERT_TRUE(ctrl.Attach(pLabel));
    ctrl.SetEmptyWidget(&fallback);
    EXPECT_FALSE(fallback.isHidden());
    CGuitarChordChunk chord;
    ctrl.SetChord(&chord);
    // The label holds a single blank while a chord is set, so its text does not show behind the
    // diagram.
    EXPECT_EQ(pLabel->text(), " ");
    EXPECT_TRUE(fallback.isHidden());
    // A second chord keeps the text saved before the first.
    CGuitarChordChunk other;
    // If the control saved the label's text on each call, it would now save the blank and later
    // restore that instead of "No diagram".
    ctrl.SetChord(&other);
    ctrl.SetChord(nullptr);
    EXPECT_EQ(pLabel->text(), "No diagram");
    EXPECT_FALSE(fallback.isHidden());
    ctrl.Detach();
}

TEST(GuchCtrl, DiagramsStartingBelowTheNutAreDrawnFromTheLeft)
{
    apptest::PreparedApp();
    struct Case {
        BYTE position;
        bool bLeft;
    };
    // Positions 0 and 1 are centred and 5 is drawn from the left margin. 0x85 is 5 with the high
    // bit set, which must not change the layout.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{5, true}, Case{0x85, true}}) {
        SCOPED_TRACE(c.position);
        GuchCtrlFrame frame;
        CGuitarChordChunk chord;
        chord.Data() = guchtest::ChordData(1, "", {0x12, 0x4280});
        chord.Data().position = c.position;
        frame.ctrl.SetChord(&chord);
        const QImage image = frame.Paint();
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
        // Read after painting, since these are the recorded positions. The six strings are
        // numbered 0 to 5 from the left.
        const int nFirst = frame.ctrl.GetStringX(0);
        const int nLast = frame.ctrl.GetStringX(5);
        ASSERT_GT(nLast, nFirst);
        if (c.bLeft) {
            EXPECT_EQ(nFirst, CGuchCtrl::LEFT_MARGIN);
        } else {
            // The middle of the outer strings must lie near 122, half the frame's width, with two
            // pixels allowed for rounding.
            EXPECT_NEAR((nFirst + nLast) / 2, 245 / 2, 2);
        }
        const auto [nInkLeft, nInkRight] = GuchInkColumns(image);
        // Compares the recorded positions with the pixels really drawn, so a hit test can't drift
        // away from the picture.
        EXPECT_NEAR(nInkLeft, nFirst, 1);
        EXPECT_GE(nInkRight, nLast);
        // The rows are recorded from the nut down.
        EXPECT_LT(frame.ctrl.GetRowY(0), frame.ctrl.GetRowY(1));
        EXPECT_LT(frame.ctrl.GetRowY(3), frame.ctrl.GetRowY(4));
    }
}

// A chord with shape 0 has no grid of its own. Painting may not write a default grid into it,
// since merely looking at a chord would then change the document's data.
TEST(GuchCtrl, PaintingLeavesAChordWithoutAGridAlone)
{
    apptest::PreparedApp();
    GuchCtrlFrame frame;
    CGuitarChordChunk chord;
    chord.Data().ClearShape();
    frame.ctrl.SetChord(&chord);
    frame.Paint();
    EXPECT_EQ(chord.GetData().shape, 0);
}

TEST(GuchCtrl, HitTestFindsStringsAndRowsFromThePaintedPositions)
{
    apptest::PreparedApp();
    GuchCtrlFrame frame;
    CGuitarChordChunk chord;
    chord.Data() = guchtest::ChordData(1, "", {});
    frame.ctrl.SetChord(&chord);
    int nString = -1;
    int nRow = -1;
    // No positions are recorded yet, so there is nothing to hit even though the point lies inside
    // the frame.
    EXPECT_FALSE(frame.ctrl.HitTest(CPoint(100, 50), nString, nRow)) << "before any paint";
    frame.Paint();
    const CGuchCtrl& c = frame.ctrl;
    const int xMid01 = (c.GetStringX(0) + c.GetStringX(1)) / 2;
    const int yMid = (c.GetRowY(1) + c.GetRowY(2)) / 2;
    struct Case {
        int x, y;
        int nString, nRow;
    };
    const Case cases[] = {
        {c.GetStringX(0), c.GetRowY(0) - 5, 0, 0},
        {xMid01 - 1, yMid, 0, 2},
        {xMid01, yMid, 1, 2},
        {c.GetStringX(5) + 40, yMid, 5, 2},
        {1, yMid, 0, 2},
        {c.GetStringX(3), c.GetRowY(0), 3, 1},
        {c.GetStringX(3), c.GetRowY(1) - 1, 3, 1},
        {c.GetStringX(3), c.GetRowY(1), 3, 2},
        {c.GetStringX(3), c.GetRowY(4) + 20, 3, 4},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
        ASSERT_TRUE(frame.ctrl.HitTest(CPoint(t.x, t.y), nString, nRow));
        EXPECT_EQ(nString, t.nString);
        EXPECT_EQ(nRow, t.nRow);
    }
    EXPECT_FALSE(frame.ctrl.HitTest(CPoint(-1, yMid), nString, nRow));
    // The frame is 144 high, so 143 is the last height inside. Points outside the frame fail
    // instead of being moved to the nearest string.
    EXPECT_FALSE(frame.ctrl.HitTest(CPoint(100, 144), nString, nRow));
    // A four-string grid of six rows clamps to its own strings.
    chord.Data().shape = 0x47;
    // The new shape takes effect for hit tests through this paint, which records the positions
    // again. The point tested next is the bottom right pixel of the frame.
    frame.Paint();
    ASSERT_TRUE(frame.ctrl.HitTest(CPoint(244, 143), nString, nRow));
    EXPECT_EQ(nString, 3);
    EXPECT_EQ(nRow, 6);
    frame.ctrl.SetChord(nullptr);
    EXPECT_FALSE(frame.ctrl.HitTest(CPoint(100, 50), nString, nRow));
}

// A paste replaces the shape, position and strings, and leaves the root and the chord's type as
// they were.
TEST(GuchClipboard, CopyAndPasteMoveOnlyTheDiagram)
{
    CGuitarChordChunk target;
    target.Data() = guchtest::ChordData(5, "min", {0x12, 0x4280, 0x20});
    target.Data().position = 7;
    // A clipboard nothing was copied into pastes a new chord symbol's grid.
    const CGuchClipboard fresh;
    // Pasting succeeds even before any copy. It resets the target's grid to shape 0x65 at position
    // 0 with empty strings, so a caller can't use the result to tell whether something was copied.
    ASSERT_TRUE(fresh.PasteDiagram(&target));
    EXPECT_EQ(target.GetData().shape, 0x65);
    EXPECT_EQ(target.GetData().position, 0);
    for (const WORD word : target.GetData().strings)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(target.GetData().root, 5);

    CGuchClipboard clipboard;
    CGuitarChordChunk source;
    source.Data() = guchtest::ChordData(2, "", {0x13, 0x5281});
    source.Data().shape = 0x47;
    source.Data().position = 0x83;
    ASSERT_TRUE(clipboard.CopyDiagram(&source));
    ASSERT_TRUE(clipboard.PasteDiagram(&target));
    EXPECT_EQ(target.GetData().shape, 0x47);
    EXPECT_EQ(target.GetData().position, 0x83);
    EXPECT_EQ(target.GetData().strings[1], 0x5281);
    std::string label;
    target.GetLabel(label, true);
    // The source has root 2 and no type, so a label still reading "Gmin" shows that the target's
    // root 5 and its "min" survived the paste.
    EXPECT_EQ(label, "Gmin");
    EXPECT_FALSE(clipboard.CopyDiagram(nullptr));
    EXPECT_FALSE(clipboard.PasteDiagram(nullptr));
}

// Clearing empties the string words alone. The shape and position are set to values other than the
// defaults 0x65 and 0, so a reset to a new grid would be noticed.
TEST(GuchClipboard, ClearingADiagramKeepsItsGridAndPosition)
{
    CGuitarChordChunk chord;
    chord.Data() = guchtest::ChordData(1, "", {0x12, 0x4280, 0x20});
    chord.Data().shape = 0x56;
    chord.Data().position = 0x84;
    ASSERT_TRUE(ClearChordDiagram(&chord));
    EXPECT_EQ(chord.GetData().shape, 0x56);
    EXPECT_EQ(chord.GetData().position, 0x84);
    for (const WORD word : chord.GetData().strings)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(chord.GetData().root, 1);
    EXPECT_FALSE(ClearChordDiagram(nullptr));
}

} // namespace
} // namespace tv
