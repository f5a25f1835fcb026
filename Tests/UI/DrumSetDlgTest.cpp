/*
 * Checks the drum set control by the pixels it draws and by its hit tests, and the dialog around
 * it by mouse events, tabs and nested template dialogs. Mouse events sent to the paint frame reach
 * the control, which edits a working row for the line count shown; that row goes into the dialog's
 * result map when the tab changes or OK is pressed. Positions on the staff and drum names are
 * turned into pixel points by two helpers that mirror the control's layout. Playback, the preview
 * note and the preview instrument are shared by the controls, and the dialog tests share one user
 * template file, removed before and after each.
 */
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/PaintFrame.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/MidiPreviewNote.h"
#include "Score/PercussionTemplates.h"
#include "UI/DrumSetDlg.h"
#include "UI/DrumStatic.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tv {
namespace {

// The centres of a drum name (right column 35 to 59, left 60 to 81) and of
// a staff position.
QPoint DrumNamePoint(int nKey)
{
    // Rows are 15 pixels apart and higher keys lie further up: 38 gives (408, 379 - 45 = 334) and
    // 70 gives (52, 357 - 150 = 207). The formulas hold for keys 35 to 81.
    return nKey < 60 ? QPoint(408, 379 - 15 * (nKey - 35)) : QPoint(52, 357 - 15 * (nKey - 60));
}

QPoint DrumPositionPoint(int nPosition)
{
    // Position 0 is at the bottom: 12 gives 380 - 180 = 200, the middle of the staff, and 24 gives
    // 20.
    return QPoint(250, 380 - 15 * nPosition);
}

bool IsDrumInk(const QImage& image, int x, int y)
{
    // The limit of 80 counts neither white (255) nor the green that DrawDrumControl fills in first
    // (127) as ink.
    return qGray(image.pixel(x, y)) < 80;
}

// A map whose every row is empty but for the given links.
PercussionMap EmptyDrumMap()
{
    PercussionMap map;
    // A key of 0 means no link. The size in bytes serves as the number of elements because an
    // element is a BYTE; a wider type would run past the end.
    std::fill(&map.keys[0][0], &map.keys[0][0] + sizeof(map.keys), BYTE{0});
    return map;
}

QImage DrawDrumControl(const PercussionMap& map, int nLines)
{
    CDrumStatic control;
    // The control keeps the pointer, so the map has to outlive it.
    control.SetMap(&map, nLines);
    QImage image(CDrumStatic::WIDTH, CDrumStatic::HEIGHT, QImage::Format_RGB32);
    // Green shows where the control painted nothing; a pixel expected to be white thus also proves
    // that the background was drawn.
    image.fill(Qt::green);
    {
        // The CDC takes the painter on the image, and the block ends it before the image is
        // returned, since Qt needs painting to end while the paint device still exists.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        control.OnDraw(&dc);
    }
    return image;
}

class DrumSetDlgTest : public testing::Test {
protected:
    DrumSetDlgTest()
    {
        apptest::PreparedApp();
        // The folder must exist for the template file to be saved in it.
        EXPECT_TRUE(QDir().mkpath(PathInAppDataDir("").ToQString()));
        // Without a user file the dialog starts from the template "<default>", which several tests
        // expect. Removing a file that is not there does no harm.
        QFile::remove(UserDrumSetTemplatesPath().ToQString());
    }
    ~DrumSetDlgTest() override { QFile::remove(UserDrumSetTemplatesPath().ToQString()); }

    // There is one frame, which the dialog moves from tab page to tab page, so a pointer to it
    // stays good when the tab changes.
    static QWidget* DrumFrame(TVQtDialog* pDialog) { return pDialog->findChild<TVQtPaintFrame*>("drumStatic"); }
    // As in Qt, button is the one that caused the event and buttons are those held after it: a
    // move has no button but a held left one, a release has the left button and none held.
    static void SendDrumMouse(QWidget* pFrame, QEvent::Type type, QPoint point, Qt::MouseButton button,
                              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(point), pFrame->mapToGlobal(QPointF(point)), button, buttons, modifiers);
        // sendEvent returns after the event was handled, so the caller can check the outcome at
        // once, and the event may live on the stack.
        QCoreApplication::sendEvent(pFrame, &event);
    }
    // A left-button drag from one point to the other, released there.
    static void DragDrum(QWidget* pFrame, QPoint from, QPoint to)
    {
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendDrumMouse(pFrame, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendDrumMouse(pFrame, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    static void PressDrumButton(TVQtDialog* pDialog, QDialogButtonBox::StandardButton button)
    {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    }
};

TEST(DrumStatic, DrawsTheStaffOfEachLineCount)
{
    apptest::PreparedApp();
    struct Case {
        int nLines;
        // Heights follow 380 - 15 * position, so lines two positions apart are 30 pixels apart.
        // The first entry must be a staff line and the last a ledger mark, because the checks at
        // the end of the loop take them by place.
        std::vector<int> lines;     // black at x 250
        std::vector<int> gaps;      // white at x 250
    };
    const Case cases[] = {
        {5, {140, 170, 200, 230, 260, 110, 290}, {155, 185, 215, 245}},
        {4, {155, 185, 215, 245, 125, 5, 395}, {140, 170, 200, 230, 260}},
        {3, {170, 200, 230, 140, 260}, {155, 185, 215, 245}},
        {2, {170, 230, 140, 260}, {200, 185, 215}},
        // A bar of 6 pixels about 200.
        {1, {198, 202, 170, 230, 20, 380}, {195, 205, 185, 215}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLines);
        // With no links in the map, no link line can cross the column that is sampled.
        const QImage image = DrawDrumControl(EmptyDrumMap(), c.nLines);
        for (int y : c.lines)
            EXPECT_TRUE(IsDrumInk(image, 250, y)) << y;
        for (int y : c.gaps)
            EXPECT_EQ(image.pixel(250, y), qRgb(255, 255, 255)) << y;
        // Staff lines start at the staff's left edge, ledger marks at 208.
        const int nStaffLine = c.lines.front();
        // x 170 is on the staff but left of the ledger marks, so it tells the two kinds of line
        // apart; x 210 is just inside a mark.
        EXPECT_TRUE(IsDrumInk(image, 170, nStaffLine));
        EXPECT_FALSE(IsDrumInk(image, 170, c.lines.back()));
        EXPECT_TRUE(IsDrumInk(image, 210, c.lines.back()));
    }
}

TEST(DrumStatic, LinksAPositionToTheNearestEndOfItsName)
{
    apptest::PreparedApp();
    PercussionMap map = EmptyDrumMap();
    // The row index is the line count less one, so 4 is the staff of five lines. Position 14 is at
    // y 170 and position 3 at y 335.
    map.keys[4][14] = 38;   // right column: the line leaves the position's right end
    map.keys[4][3] = 70;    // left column: its left end (208, off the staff)
    CDrumStatic control;
    control.SetMap(&map, 5);
    // The names start at key 35, so key 38 is entry 3.
    EXPECT_EQ(std::string(control.m_names[38 - 35].GetString()), "Acou Snare");
    const QImage image = DrawDrumControl(map, 5);
    // From (291, 170) to (358, 334), and from (102, 207) to (208, 335).
    for (double t : {0.2, 0.5, 0.8}) {
        // Sample points along the line, away from both ends. For t = 0.5 this is x = 324 and y =
        // 252. The casts cut off fractions, so the pixel to the right or below is accepted as
        // well.
        const int x = static_cast<int>(291 + t * (358 - 291));
        const int y = static_cast<int>(170 + t * (334 - 170));
        EXPECT_TRUE(IsDrumInk(image, x, y) || IsDrumInk(image, x + 1, y) || IsDrumInk(image, x, y + 1)) << t;
        const int x2 = static_cast<int>(102 + t * (208 - 102));
        const int y2 = static_cast<int>(207 + t * (335 - 207));
        EXPECT_TRUE(IsDrumInk(image, x2, y2) || IsDrumInk(image, x2 + 1, y2) || IsDrumInk(image, x2, y2 + 1)) << t;
    }
    // The name is written toward the staff.
    int nInk = 0;
    // The box is centred on the name's height, 334, and begins at 358, where the link line ends.
    // The few pixels that line could add stay well below the limit of 20, so the ink has to come
    // from the text.
    for (int y = 328; y < 341; ++y)
        for (int x = 358; x < 400; ++x)
            nInk += IsDrumInk(image, x, y);
    EXPECT_GT(nInk, 20);
}

TEST(DrumStatic, HitTestFindsNamesAndPositionsOfTheLineCount)
{
    apptest::PreparedApp();
    const PercussionMap map = EmptyDrumMap();
    CDrumStatic control;
    control.SetMap(&map, 1);
    // Key 81 is the topmost name of the left column, at (52, 42).
    const auto name = control.HitTest(DrumNamePoint(81).x(), DrumNamePoint(81).y());
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->nKind, CDrumField::KIND_INSTRUMENT);
    EXPECT_EQ(name->nKey, 81);
    // One line: only position 12 reaches the staff's left edge.
    EXPECT_TRUE(control.HitTest(170, 200).has_value());
    EXPECT_FALSE(control.HitTest(170, 185).has_value());
    // y 185 is position 13, which is found at x 250 but was not at x 170: with one line it is as
    // wide as a ledger mark.
    EXPECT_EQ(control.HitTest(250, 185)->nIndex, 13);
    // x 130 lies between the left names and the staff, where nothing can be hit.
    EXPECT_FALSE(control.HitTest(130, 200).has_value());
}

TEST_F(DrumSetDlgTest, DraggingLinksAndRightClickUnlinks)
{
    CDrumSetDlg dlg;
    // The result map is also the input: what is set here is what the dialog opens with.
    dlg.m_resultMap = EmptyDrumMap();
    dlg.m_resultMap.keys[4][10] = 38;
    dlg.m_resultMap.keys[4][16] = 40;
    dlg.m_nLines = 5;
    const int nResult = RunModalDialog(dlg, "CDrumSetDlg", [&](TVQtDialog* pDialog) {
        QWidget* pFrame = DrumFrame(pDialog);
        ASSERT_NE(pFrame, nullptr);
        // A reference to the live row, so each check below sees the state after the latest event.
        const auto& row = dlg.m_drumStatic.m_workingRow;
        // Name 38 to position 14: position 10 lets it go.
        DragDrum(pFrame, DrumNamePoint(38), DrumPositionPoint(14));
        // A key has one position at most in a row, so linking 38 to 14 must clear its link at 10.
        EXPECT_EQ(row[14], 38);
        EXPECT_EQ(row[10], 0);
        // From the linked position to another name: relinked, the old
        // name's other link gone.
        DragDrum(pFrame, DrumPositionPoint(14), DrumNamePoint(40));
        // Both sides are cleaned up: position 14 drops 38, and key 40 loses its link at 16, so
        // neither key is left with a second link.
        EXPECT_EQ(row[14], 40);
        EXPECT_EQ(row[16], 0);
        EXPECT_EQ(std::count(row.begin(), row.end(), 38), 0);
        // Name to name: no target, nothing changes.
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, DrumNamePoint(42), Qt::LeftButton, Qt::LeftButton);
        SendDrumMouse(pFrame, QEvent::MouseMove, DrumNamePoint(44), Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(dlg.m_drumStatic.m_bDragging);
        EXPECT_FALSE(dlg.m_drumStatic.m_bTargetSet);
        SendDrumMouse(pFrame, QEvent::MouseButtonRelease, DrumNamePoint(44), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(row[14], 40);
        // A right click during a drag only cancels it.
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, DrumNamePoint(42), Qt::LeftButton, Qt::LeftButton);
        SendDrumMouse(pFrame, QEvent::MouseMove, DrumPositionPoint(12), Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(dlg.m_drumStatic.m_bTargetSet);
        // The left button is still held, so both buttons are reported. The drag already had
        // position 12 as its target, which makes this the case where a link could be made by
        // mistake.
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, DrumPositionPoint(12), Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton);
        EXPECT_FALSE(dlg.m_drumStatic.m_bDragging);
        // The late release finds no drag to finish, so 12 stays empty.
        SendDrumMouse(pFrame, QEvent::MouseButtonRelease, DrumPositionPoint(12), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(row[12], 0);
        // A right click on a linked position clears it.
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, DrumPositionPoint(14), Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(row[14], 0);
        DragDrum(pFrame, DrumNamePoint(42), DrumPositionPoint(8));
        PressDrumButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    // The whole map is compared, which also shows that the rows for the other line counts were
    // left empty.
    PercussionMap expected = EmptyDrumMap();
    expected.keys[4][8] = 42;
    EXPECT_TRUE(EqualPercussionMaps(dlg.m_resultMap, expected));
}

TEST_F(DrumSetDlgTest, ShiftClickSoundsUntilTheButtonIsReleased)
{
    CDrumSetDlg dlg;
    dlg.m_nLines = 5;
    const int nResult = RunModalDialog(dlg, "CDrumSetDlg", [&](TVQtDialog* pDialog) {
        QWidget* pFrame = DrumFrame(pDialog);
        CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
        SendDrumMouse(pFrame, QEvent::MouseButtonPress, DrumNamePoint(49), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
        // The sounding note is the one shared preview note, so its key can be read from there
        // after each move.
        ASSERT_EQ(playback.GetPreview(), GetPreviewNote());
        EXPECT_EQ(GetPreviewNote()->GetKey(), 49);
        EXPECT_EQ(GetPreviewNote()->GetInstrument(), CDrumStatic::GetPreviewInstrument());
        // Shift-click also starts a drag.
        EXPECT_TRUE(dlg.m_drumStatic.m_bDragging);
        // Moving on with Shift sounds the next name; over empty space it stops.
        SendDrumMouse(pFrame, QEvent::MouseMove, DrumNamePoint(51), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(GetPreviewNote()->GetKey(), 51);
        // The point is beside the staff and below the names, so no field is under it. The drag
        // goes on, and the next move over a name sounds again.
        SendDrumMouse(pFrame, QEvent::MouseMove, QPoint(130, 390), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(playback.GetPreview(), nullptr);
        SendDrumMouse(pFrame, QEvent::MouseMove, DrumNamePoint(51), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(playback.GetPreview(), GetPreviewNote());
        // Shift is still held here: it is the release of the button that ends the sound.
        SendDrumMouse(pFrame, QEvent::MouseButtonRelease, DrumNamePoint(51), Qt::LeftButton, Qt::NoButton,
                      Qt::ShiftModifier);
        EXPECT_EQ(playback.GetPreview(), nullptr);
        // A double click neither sounds nor drags.
        SendDrumMouse(pFrame, QEvent::MouseButtonDblClick, DrumNamePoint(49), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
        EXPECT_EQ(playback.GetPreview(), nullptr);
        PressDrumButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

TEST(DrumStatic, TheLastControlGoingEndsThePreviewFirst)
{
    apptest::PreparedApp();
    const PercussionMap map = EmptyDrumMap();
    auto pFirst = std::make_unique<CDrumStatic>();
    // Both controls share one preview instrument, which lasts until the last of them is gone. The
    // test needs no other control to be alive.
    auto pSecond = std::make_unique<CDrumStatic>();
    pSecond->SetMap(&map, 5);
    const CPoint point(DrumNamePoint(56).x(), DrumNamePoint(56).y());
    // Called straight on the control, with the key flags a Shift-click carries; no dialog or frame
    // is needed for the sound.
    pSecond->OnLButtonDown(MK_LBUTTON | MK_SHIFT, point);
    CMidiPlayback& playback = CMidiPlayback::EnsureInstance();
    ASSERT_EQ(playback.GetPreview(), GetPreviewNote());
    // The silent control goes first: the other still needs the instrument, so neither it nor the
    // sound may end.
    pFirst.reset();
    EXPECT_NE(CDrumStatic::GetPreviewInstrument(), nullptr);
    EXPECT_EQ(playback.GetPreview(), GetPreviewNote());
    // Playback must stop and the note must let go of the instrument when it goes, or the note,
    // which lives on, would point at a deleted object.
    pSecond.reset();
    EXPECT_EQ(CDrumStatic::GetPreviewInstrument(), nullptr);
    EXPECT_EQ(playback.GetPreview(), nullptr);
    EXPECT_EQ(GetPreviewNote()->GetInstrument(), nullptr);
}

TEST_F(DrumSetDlgTest, TabsCarryRowsAndDefaultReachesOnlyRowsShown)
{
    CDrumSetDlg dlg;
    dlg.m_resultMap = EmptyDrumMap();
    dlg.m_nLines = 2;
    PercussionMap defaults;
    InitDefaultPercussionMap(defaults);
    const int nResult = RunModalDialog(dlg, "CDrumSetDlg", [&](TVQtDialog* pDialog) {
        auto* pTabs = pDialog->findChild<QTabWidget*>("tab1");
        QWidget* pFrame = DrumFrame(pDialog);
        EXPECT_EQ(pTabs->currentIndex(), 1);
        EXPECT_EQ(pFrame->parentWidget(), pTabs->widget(1));
        EXPECT_EQ(dlg.m_drumStatic.m_nLines, 2);
        // Drawn on the staff of two lines, so it belongs to row 1 of the map.
        DragDrum(pFrame, DrumNamePoint(36), DrumPositionPoint(12));
        // To three lines: the 2-line row goes into the result.
        pTabs->setCurrentIndex(2);
        EXPECT_EQ(pFrame->parentWidget(), pTabs->widget(2));
        EXPECT_EQ(dlg.m_resultMap.keys[1][12], 36);
        pDialog->findChild<QPushButton*>("pushButton1")->click();
        // "Default" only makes the control show the template map. The defaults enter the result
        // row by row, as each line count is shown and then left or confirmed.
        EXPECT_EQ(dlg.m_drumStatic.m_pMap, &dlg.m_templateMap);
        // Leaving the three-line tab stores its row; the five-line row shown next is stored by OK.
        pTabs->setCurrentIndex(4);
        PressDrumButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(nResult, IDOK);
    // Rows 3 and 5 lines were shown after "Default"; 1 and 4 never were.
    EXPECT_TRUE(std::equal(std::begin(dlg.m_resultMap.keys[2]), std::end(dlg.m_resultMap.keys[2]),
                           std::begin(defaults.keys[2])));
    EXPECT_TRUE(std::equal(std::begin(dlg.m_resultMap.keys[4]), std::end(dlg.m_resultMap.keys[4]),
                           std::begin(defaults.keys[4])));
    // This row was stored before "Default" was pressed and not shown again, so the link made by
    // hand survives.
    EXPECT_EQ(dlg.m_resultMap.keys[1][12], 36);
    // A row has 25 positions, 0 to 24, and all are still without a link.
    EXPECT_EQ(std::count(std::begin(dlg.m_resultMap.keys[0]), std::end(dlg.m_resultMap.keys[0]), 0), 25);
    EXPECT_EQ(std::count(std::begin(dlg.m_resultMap.keys[3]), std::end(dlg.m_resultMap.keys[3]), 0), 25);
}

TEST_F(DrumSetDlgTest, LineCountsOutsideTheTabsAreClamped)
{
    struct Case {
        int nLines;
        int nTab;
    };
    // Tab index is line count less one after clamping to 1 to 5: 9 becomes 5 and opens tab 4, -3
    // becomes 1 and opens tab 0.
    for (const Case& c : {Case{0, 0}, Case{9, 4}, Case{-3, 0}, Case{5, 4}}) {
        SCOPED_TRACE(c.nLines);
        CDrumSetDlg dlg;
        dlg.m_nLines = c.nLines;
        RunModalDialog(dlg, "CDrumSetDlg", [&](TVQtDialog* pDialog) {
            auto* pTabs = pDialog->findChild<QTabWidget*>("tab1");
            EXPECT_EQ(pTabs->currentIndex(), c.nTab);
            EXPECT_EQ(DrumFrame(pDialog)->parentWidget(), pTabs->widget(c.nTab));
            EXPECT_EQ(dlg.m_drumStatic.m_nLines, c.nTab + 1);
            // No file: the default map is the template "<default>".
            EXPECT_EQ(pDialog->findChild<QLabel*>("templateName")->text(), "<default>");
            PressDrumButton(pDialog, QDialogButtonBox::Cancel);
        });
        // The clamped count is written back to m_nLines and stays there even after Cancel.
        EXPECT_EQ(dlg.m_nLines, std::clamp(c.nLines, 1, 5));
    }
}

TEST_F(DrumSetDlgTest, LinkingUpdatesTheNameAndSavedTemplatesLoadBack)
{
    CDrumSetDlg dlg;
    dlg.m_nLines = 5;
    const int nResult = RunModalDialog(dlg, "CDrumSetDlg", [&](TVQtDialog* pDialog) {
        auto* pName = pDialog->findChild<QLabel*>("templateName");
        EXPECT_EQ(pName->text(), "<default>");
        DragDrum(DrumFrame(pDialog), DrumNamePoint(75), DrumPositionPoint(2));
        // A link made by hand no longer matches the template, so its name is cleared.
        EXPECT_EQ(pName->text(), "");
        bool bSaved = false;
        {
            // The click on the save button does not return until the nested dialog has ended, so
            // the driver has to exist before it. The object name keeps it from acting on another
            // dialog.
            ModalDriver driver([&](TVQtDialog* pSave) {
                if (pSave->objectName() != "CSaveTemplateDlg")
                    return false;
                bSaved = true;
                pSave->findChild<QComboBox*>("newTemplateName")->lineEdit()->setText("My kit");
                PressDrumButton(pSave, QDialogButtonBox::Ok);
                return true;
            });
            pDialog->findChild<QPushButton*>("pushButton3")->click();
        }
        EXPECT_TRUE(bSaved);
        EXPECT_EQ(pName->text(), "My kit");
        // Puts the default map back in between; otherwise the link at position 2 would still be
        // there and loading would prove nothing.
        pDialog->findChild<QPushButton*>("pushButton1")->click();
        EXPECT_EQ(pName->text(), "<default>");
        {
            ModalDriver driver([&](TVQtDialog* pLoad) {
                if (pLoad->objectName() != "CLoadTemplateDlg")
                    return false;
                auto* pCombo = pLoad->findChild<QComboBox*>("templateCombo");
                pCombo->setCurrentIndex(pCombo->findText("My kit"));
                PressDrumButton(pLoad, QDialogButtonBox::Ok);
                return true;
            });
            pDialog->findChild<QPushButton*>("pushButton2")->click();
        }
        EXPECT_EQ(pName->text(), "My kit");
        EXPECT_EQ(dlg.m_drumStatic.m_workingRow[2], 75);
        PressDrumButton(pDialog, QDialogButtonBox::Cancel);
    });
    // Cancel gives up the dialog's result but not the template, which was written to the file when
    // it was saved.
    EXPECT_EQ(nResult, IDCANCEL);
    DrumSetTemplateList list;
    LoadDrumSetTemplates(list);
    // Checked with ASSERT because at() throws if the name is missing.
    ASSERT_EQ(list.templates.count("My kit"), 1u);
    EXPECT_EQ(list.templates.at("My kit").map.keys[4][2], 75);
}

} // namespace
} // namespace tv
