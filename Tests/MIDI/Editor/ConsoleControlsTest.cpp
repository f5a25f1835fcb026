// The console's image buttons and check boxes, the voice box, the value
// controls over a slider, and the channels widget's grid and header.

#include "Mac/MacMFC/Controls/QtScrollBar.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/ControlID.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/Editor/ChanBox.h"
#include "MIDI/Editor/MCButton.h"
#include "MIDI/Editor/MCScrollBar.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/ImageStyleSheets.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tv {
namespace {

// Icon-table ids of four console pictures, for the image-set tables.
constexpr int CONSOLE_TEST_UP = 647998;
constexpr int CONSOLE_TEST_DOWN = 647999;
constexpr int CONSOLE_TEST_GREY = 648000;
constexpr int CONSOLE_TEST_OVER = 648001;

// Expected sheets are built from the table's own answer for an id, so the tests spell out no
// resource path that would have to follow a change in the table.
QString ConsoleTestPath(int nId)
{
    return LookUpBitmapResourcePath(nId, BITMAP_KIND_IMAGE).ToQString();
}

TEST(ConsoleImageButton, AnImageSetBecomesTheToolButtonSheetOfItsFourPictures)
{
    QToolButton widget;
    CMCButton button;
    button.Attach(&widget);
    // The six arguments are up/down pairs for sets 0, 1 and 2. The last two therefore fill set 2,
    // and the sheet of the current set 0 must not take its hover or disabled picture from them;
    // those come from the two calls below.
    button.SetUpDownImages(CONSOLE_TEST_UP, CONSOLE_TEST_DOWN, 0, 0, CONSOLE_TEST_OVER, CONSOLE_TEST_GREY);
    button.SetOverImages(CONSOLE_TEST_OVER, 0, 0);
    button.SetGreyImages(CONSOLE_TEST_GREY, 0, 0);
    const QString rule = QStringLiteral("QToolButton%1 { border: none; image: url(%2) top center no-repeat;}\n");
    // The rule order matters: style sheet rules of equal weight are settled by the last one, so a
    // checked button under the mouse shows the down picture and a disabled one the grey picture.
    // The two-argument arg() fills both places in one pass, and the empty first text gives the
    // plain rule without a state.
    EXPECT_EQ(widget.styleSheet(), rule.arg(QString(), ConsoleTestPath(CONSOLE_TEST_UP))
                                       + rule.arg(":hover", ConsoleTestPath(CONSOLE_TEST_OVER))
                                       + rule.arg(":checked", ConsoleTestPath(CONSOLE_TEST_DOWN))
                                       + rule.arg(":pressed", ConsoleTestPath(CONSOLE_TEST_DOWN))
                                       + rule.arg(":disabled", ConsoleTestPath(CONSOLE_TEST_GREY)));
    // The widget lives on the stack, so the wrapper lets go of it while both still exist.
    button.Detach();
}

TEST(ConsoleImageButton, OnlyANewSetWithAnUpPictureRebuildsTheSheet)
{
    // Set 1 has no up picture; set 2 has up and down only.
    const QString sentinel = QStringLiteral("QToolButton { border: 1px solid red; }");
    // The arguments run normal, down, hover, disabled. Set 2 took its pair from the last two
    // arguments of SetUpDownImages, and no hover or grey pictures are given in this test, hence
    // the two zeros.
    const QString set2 = BuildToolButtonImageStyleSheet(CONSOLE_TEST_OVER, CONSOLE_TEST_GREY, 0, 0);
    struct Case {
        int nSet;
        int nCurrentAfter;
        QString sheet;   // after the sheet was replaced by the sentinel
    };
    // The cases run in order on one button, so each starts from the set the previous one left. 3
    // and -1 are no sets and 0 is already current, so nothing changes. 1 becomes current but
    // leaves the sheet alone for want of an up picture. The first 2 rebuilds the sheet, the second
    // finds it current and does not.
    const Case cases[] = {
        {3, 0, sentinel}, {-1, 0, sentinel}, {0, 0, sentinel}, {1, 1, sentinel}, {2, 2, set2}, {2, 2, sentinel},
    };
    QToolButton widget;
    CMCButton button;
    button.Attach(&widget);
    button.SetUpDownImages(CONSOLE_TEST_UP, CONSOLE_TEST_DOWN, 0, CONSOLE_TEST_DOWN, CONSOLE_TEST_OVER,
                           CONSOLE_TEST_GREY);
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.nSet));
        // Putting the sentinel back before each call makes a rebuild visible: if it is still there
        // afterwards, SetImageSet wrote no sheet.
        widget.setStyleSheet(sentinel);
        button.SetImageSet(c.nSet);
        EXPECT_EQ(button.GetImageSet(), c.nCurrentAfter);
        EXPECT_EQ(widget.styleSheet(), c.sheet);
    }
    button.Detach();
}

TEST(ConsoleImageButton, ACheckBoxShowsTheSetOnItsIndicator)
{
    QCheckBox widget;
    CMCCheckBox box;
    box.Attach(&widget);
    box.SetUpDownImages(CONSOLE_TEST_UP, CONSOLE_TEST_DOWN, 0, 0, 0, 0);
    box.SetOverImages(CONSOLE_TEST_OVER, 0, 0);
    // The pictures go on the indicator part, not the whole box. No grey picture is set, so the
    // expected sheet ends without a disabled rule, and unlike the tool button there is no pressed
    // rule.
    const QString rule = QStringLiteral("QCheckBox::indicator%1 { image: url(%2); subcontrol-position: center; }");
    EXPECT_EQ(widget.styleSheet(), rule.arg(":unchecked", ConsoleTestPath(CONSOLE_TEST_UP))
                                       + rule.arg(":hover", ConsoleTestPath(CONSOLE_TEST_OVER))
                                       + rule.arg(":checked", ConsoleTestPath(CONSOLE_TEST_DOWN)));
    box.Detach();
}

TEST(ConsoleImageButton, SubclassingBindsTheItemOfTheIdAsOwnerDrawn)
{
    QWidget parentWidget;
    CWnd parent;
    parent.Attach(&parentWidget);
    auto* pWidget = new QToolButton(&parentWidget);
    RegisterDialogItem(pWidget, 20984);
    CMCButton button;
    // An id with no registered item must fail and leave the button unbound, because the next call
    // binds the same object.
    EXPECT_FALSE(SubclassOwnerDrawButton(button, 20985, &parent));
    ASSERT_TRUE(SubclassOwnerDrawButton(button, 20984, &parent));
    // The handle of a wrapper is the Qt widget itself, while FindChild below answers with the
    // wrapper object bound to the id.
    EXPECT_EQ(button.m_hWnd, pWidget);
    EXPECT_EQ(button.GetButtonStyle() & BS_OWNERDRAW, BS_OWNERDRAW);
    EXPECT_EQ(parent.FindChild(20984), &button);
    button.Detach();
    parent.Detach();
}

TEST(ConsoleVoiceBox, ShowsTheNumberFromOneAndPicksAReadableTextColour)
{
    // The channel counts from zero and is shown from one, padded to two characters: 0 gives " 1"
    // and 15 gives "16". A channel of -1 gives an empty text.
    struct Case {
        int nChannel;
        const char* lpszText;
        COLORREF crBackground;
        COLORREF crText;
    };
    // A COLORREF holds blue in its high byte and red in its low one. The sums in the notes count
    // green twice: 128 + 2 * 64 + 128 = 384 still takes white text, and one more step of green,
    // 128 + 2 * 65 + 128 = 386, takes black. These two cases pin the threshold from both sides.
    const Case cases[] = {
        {-1, "", 0x804080, 0xFFFFFF},   // RGB(128, 64, 128): 384, still dark
        {0, " 1", 0x804180, 0},         // RGB(128, 65, 128): 386, light
        {15, "16", 0, 0xFFFFFF},
        {8, " 9", 0xFFFFFF, 0},
    };
    QWidget strip;
    auto* pWidget = new QPushButton(&strip);
    RegisterDialogItem(pWidget, 21201);
    QPushButton& widget = *pWidget;
    CChanBox box;
    box.Attach(pWidget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszText);
        EXPECT_EQ(box.SetChannelAndColor(c.nChannel, c.crBackground), 0);
        EXPECT_EQ(widget.text().toStdString(), c.lpszText);
        EXPECT_EQ(box.GetTextColor(), c.crText);
        const QString sheet = QStringLiteral("QPushButton { border: none; background: %1; color: %2; width: 30}\n");
        EXPECT_EQ(widget.styleSheet(),
                  sheet.arg(CChanBox::ColorToRgbText(c.crBackground), CChanBox::ColorToRgbText(c.crText)));
    }
    // The colour text carries its own semicolon: the sheet doubles it.
    box.SetColor(0x804080);
    // The last case left black text on white, so the white text here shows that SetColor alone
    // picks the text colour anew.
    EXPECT_TRUE(widget.styleSheet().contains("background: rgb(128, 64, 128);; color: rgb(255, 255, 255);;"));
    box.Detach();
}

// A slider registered as a dialog item under a wrapped parent. m_bar starts unbound, and each test
// binds it with SubclassDlgItem before attaching a fader. m_parentWidget is declared first and so
// destroyed last; as Qt parent it owns the slider and deletes it after the wrappers are gone.
class ConsoleFaderTest : public ::testing::Test {
protected:
    ConsoleFaderTest()
    {
        m_pSlider = new TVQtScrollBar(Qt::Horizontal, &m_parentWidget);
        RegisterDialogItem(m_pSlider, 21211);
        m_parent.Attach(&m_parentWidget);
    }
    ~ConsoleFaderTest() override
    {
        // The wrappers are released child first, before the members, and with them the widgets,
        // are destroyed.
        m_bar.Detach();
        m_parent.Detach();
    }

    QWidget m_parentWidget;
    TVQtScrollBar* m_pSlider;
    CWnd m_parent;
    CScrollBar m_bar;
};

TEST_F(ConsoleFaderTest, TheSliderIsAScrollBarItemWhoseIdDoublesOnAttach)
{
    // The lookup needs the plain id 21211. The doubled one, 2 * 21211 = 42422, is what the bar
    // answers after the fader has attached.
    ASSERT_TRUE(m_bar.SubclassDlgItem(21211, &m_parent));
    CMCScrollBar fader;
    EXPECT_TRUE(fader.Attach(&m_bar));
    EXPECT_EQ(m_bar.GetDlgCtrlID(), 42422);
    EXPECT_EQ(ReadControlID(m_pSlider)->nKind, CONTROL_KIND_SCROLL_BAR);
    // The fader works through the bar it was given and binds no widget of its own, so its handle
    // stays null.
    EXPECT_EQ(fader.m_hWnd, nullptr);
}

TEST_F(ConsoleFaderTest, ValuesAndRangeAreSetWithoutSignals)
{
    ASSERT_TRUE(m_bar.SubclassDlgItem(21211, &m_parent));
    CLScroll fader;
    fader.Attach(&m_bar);
    // The spies start after Attach, so they count just what the setters below cause. A bare
    // QAbstractSlider would emit on a changed value or range; the zero counts show that the fader
    // holds the signals back.
    QSignalSpy valueSpy(m_pSlider, &QAbstractSlider::valueChanged);
    QSignalSpy rangeSpy(m_pSlider, &QAbstractSlider::rangeChanged);
    fader.SetRange(0, 127);
    EXPECT_EQ(fader.SetPos(90), 1);
    fader.SetPageSize(8);
    fader.SetLineSize(2);
    EXPECT_EQ(valueSpy.count(), 0);
    EXPECT_EQ(rangeSpy.count(), 0);
    EXPECT_EQ(fader.GetPos(), 90);
    int nMin = -1;
    int nMax = -1;
    fader.GetRange(&nMin, &nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 127);
    // Either pointer may be null when the caller wants one limit; the test without a slider passes
    // null for the other one.
    fader.GetRange(nullptr, &nMax);
    EXPECT_EQ(m_pSlider->pageStep(), 8);
    EXPECT_EQ(m_pSlider->singleStep(), 2);
    // Outside the range the slider limits the value.
    fader.SetPos(300);
    EXPECT_EQ(fader.GetPos(), 127);
}

TEST(ConsoleFader, WithoutASliderValuesReadZeroAndChangeNothing)
{
    // Nothing is attached here. SetPos answers 0 instead of the 1 it gives with a slider, and
    // GetRange leaves the caller's variable as it was, so a caller must initialise it.
    CMCScrollBar fader;
    EXPECT_EQ(fader.GetPos(), 0);
    EXPECT_EQ(fader.SetPos(5), 0);
    int nMin = 7;
    fader.GetRange(&nMin, nullptr);
    EXPECT_EQ(nMin, 7);
    fader.SetRange(1, 2);
    EXPECT_TRUE(CLScroll().SetImages(1, 2, 3, 4, 5));
}

TEST(ConsoleControlImages, EveryPictureTheControlsUseLoadsInBothThemes)
{
    const CLightTheme light;
    const CDarkTheme dark;
    // The casts give both list entries the one type that the braced list needs to be deduced.
    for (const CTheme* pTheme : {static_cast<const CTheme*>(&light), static_cast<const CTheme*>(&dark)}) {
        std::vector<int> ids;
        for (int nFamily : {ID_CONSOLE_OPTION_IMAGES, ID_CONSOLE_SETTINGS_IMAGES, ID_CONSOLE_LOCK_IMAGES}) {
            // Counting from normal to disabled relies on the theme states being consecutive
            // numbers in that order.
            for (int nState = THEME_STATE_NORMAL; nState <= THEME_STATE_DISABLED; ++nState)
                ids.push_back(pTheme->GetCommandIcon(nFamily, nState, 0, false));
        }
        // Part 1 is left out of the check, so a picture behind it is not covered here.
        for (int nPart : {0, 2, 3, 4, 5})
            ids.push_back(pTheme->GetSliderImage(ID_CONSOLE_FADER_IMAGES, nPart));
        for (int nId : ids) {
            SCOPED_TRACE(nId);
            // A zero id ends the whole test, while the EXPECTs below let the remaining pictures
            // still be reported.
            ASSERT_NE(nId, 0);
            // A reader is used rather than a QImage built from the path because it can say why a
            // picture failed to load.
            QImageReader reader(ConsoleTestPath(nId));
            const QImage image = reader.read();
            EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
            EXPECT_FALSE(image.size().isEmpty());
        }
    }
}

// The grid of a channels widget: rows, cells and the spacer below them.
class ChannelsGridTest : public ::testing::Test {
protected:
    QGridLayout& Grid() const { return *channels.GetGrid(); }
    // The row of the spacer item, -1 when the grid has none.
    int SpacerRow() const
    {
        // The first spacer found decides the answer, so a second one would go unnoticed.
        for (int i = 0; i < Grid().count(); ++i) {
            if (Grid().itemAt(i)->spacerItem() != nullptr) {
                int nRow = 0;
                int nColumn = 0;
                int nRowSpan = 0;
                int nColumnSpan = 0;
                Grid().getItemPosition(i, &nRow, &nColumn, &nRowSpan, &nColumnSpan);
                // A spacer outside column 0 also answers -1, which lets the row checks cover the
                // column too.
                return nColumn == 0 ? nRow : -1;
            }
        }
        return -1;
    }
    // Null stands both for a place without an item and for one held by the spacer, since a spacer
    // item has no widget.
    QWidget* CellWidget(int nRow, int nColumn) const
    {
        QLayoutItem* pItem = Grid().itemAtPosition(nRow, nColumn);
        return pItem != nullptr ? pItem->widget() : nullptr;
    }

    TVQtMidiConsoleChannelsWidget channels;
};

TEST_F(ChannelsGridTest, AFirstRowIsThirtySevenHighWithTheSpacerBelow)
{
    // With no rows the spacer sits in row 0 and the area asks for no height. The spacer's row thus
    // equals the number of rows as long as rows are only inserted.
    EXPECT_EQ(SpacerRow(), 0);
    EXPECT_EQ(channels.GetScrollAreaWidget()->sizeHint().height(), 0);
    // A row may be inserted at 0 up to the current count. With no rows, both 1 and -1 lie outside
    // and are ignored without moving the spacer.
    channels.InsertRow(1);
    channels.InsertRow(-1);
    EXPECT_EQ(channels.GetRowCount(), 0);
    channels.InsertRow(0);
    EXPECT_EQ(channels.GetRowCount(), 1);
    EXPECT_EQ(Grid().rowMinimumHeight(0), TVQtMidiConsoleChannelsWidget::ROW_MINIMUM_HEIGHT);
    EXPECT_EQ(SpacerRow(), 1);
    auto* pLabel = new QLabel("1", &channels);
    channels.AddCell(pLabel, 0, 0, Qt::AlignHCenter);
    EXPECT_EQ(CellWidget(0, 0), pLabel);
    EXPECT_GT(channels.GetScrollAreaWidget()->sizeHint().height(), 0);
}

TEST_F(ChannelsGridTest, CellsOutsideTheRowsOrColumnsAreRefused)
{
    channels.InsertRow(0);
    struct Case {
        int nRow;
        int nColumn;
    };
    // With one row and twelve columns the valid places are row 0 and columns 0 to 11, so each case
    // misses by one on one side.
    for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{0, 12}, Case{0, -1}}) {
        SCOPED_TRACE(std::to_string(c.nRow) + "," + std::to_string(c.nColumn));
        // The QPointer turns null if the label is destroyed during the call, which keeps the
        // delete below valid in either case.
        QPointer<QLabel> pLabel = new QLabel("x", &channels);
        channels.AddCell(pLabel, c.nRow, c.nColumn, Qt::AlignHCenter);
        EXPECT_EQ(Grid().indexOf(pLabel.data()), -1);
        delete pLabel;
    }
    // This label is on the stack and declared after the fixture's widget exists, so it dies first
    // and leaves its parent before the parent deletes its children. It is taken out of the grid
    // before that.
    QLabel last("11", &channels);
    channels.AddCell(&last, 0, 11, Qt::AlignHCenter);
    EXPECT_EQ(CellWidget(0, 11), &last);
    Grid().removeWidget(&last);
}

TEST_F(ChannelsGridTest, ARowInsertedAboveMovesTheLaterRowsDownWithTheirAlignment)
{
    channels.InsertRow(0);
    auto* pFirst = new QLabel("first", &channels);
    // Left alignment differs from the centring used for the other cells, so an alignment lost or
    // replaced during the move would show.
    channels.AddCell(pFirst, 0, 9, Qt::AlignLeft);
    // Inserting at 0 again pushes the cell from (0, 9) to (1, 9) and the spacer from row 1 to row
    // 2, and leaves the new row 0 empty.
    channels.InsertRow(0);
    EXPECT_EQ(CellWidget(1, 9), pFirst);
    EXPECT_EQ(Grid().itemAtPosition(1, 9)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(CellWidget(0, 9), nullptr);
    EXPECT_EQ(SpacerRow(), 2);
}

TEST_F(ChannelsGridTest, RemovingAllRowsDeletesTheWidgetsAndKeepsTheSpacer)
{
    QPointer<QLabel> pCells[3];
    for (int r = 0; r < 3; ++r) {
        channels.InsertRow(r);
        pCells[r] = new QLabel("x", &channels);
        channels.AddCell(pCells[r], r, r, Qt::AlignHCenter);
    }
    channels.RemoveAllRows();
    EXPECT_EQ(channels.GetRowCount(), 0);
    // No events are processed since the call, so the cells must be deleted at once and not by a
    // posted deletion.
    for (const QPointer<QLabel>& pCell : pCells)
        EXPECT_TRUE(pCell.isNull());
    // QGridLayout does not give up rows it once had, so the spacer stays in row 3 while the
    // widget's own count is back to 0. Code that needs the number of rows must ask GetRowCount,
    // not the grid.
    EXPECT_EQ(SpacerRow(), 3);
    EXPECT_EQ(channels.GetScrollAreaWidget()->sizeHint().height(), 0);
    channels.InsertRow(0);
    EXPECT_EQ(channels.GetRowCount(), 1);
    // The next insertion goes by the widget's count and brings the spacer from row 3 to row 1.
    EXPECT_EQ(SpacerRow(), 1);
    for (int c = 0; c < TVQtMidiConsoleChannelsWidget::COLUMN_COUNT; ++c)
        EXPECT_EQ(CellWidget(0, c), nullptr);
    // The heights of the former rows must be cleared, or rows 1 and 2 would keep taking up space
    // with nothing in them.
    EXPECT_EQ(Grid().rowMinimumHeight(1), 0);
    EXPECT_EQ(Grid().rowMinimumHeight(2), 0);
}

TEST_F(ChannelsGridTest, TheHeaderTakesTheFirstRowsCellWidthsAndTheLockColumnFollowsItsFlag)
{
    QWidget* pLock = channels.GetHeaderWidget(TVQtMidiConsoleChannelsWidget::COLUMN_LOCK);
    EXPECT_EQ(Grid().columnMinimumWidth(TVQtMidiConsoleChannelsWidget::COLUMN_LOCK), pLock->sizeHint().width());
    // The flag sets the lock column's minimum width to 0, while column 0 keeps its header's width.
    channels.SetColumnWidths(false);
    EXPECT_EQ(Grid().columnMinimumWidth(TVQtMidiConsoleChannelsWidget::COLUMN_LOCK), 0);
    EXPECT_EQ(Grid().columnMinimumWidth(0), channels.GetHeaderWidget(0)->sizeHint().width());

    channels.InsertRow(0);
    auto* pWide = new QLabel("a rather long instrument name", &channels);
    channels.AddCell(pWide, 0, 6, Qt::AlignHCenter);
    auto* pTrack = new QLabel("1", &channels);
    channels.AddCell(pTrack, 0, 0, Qt::AlignHCenter);
    // cellRect needs a finished layout: the widget gets a size, is shown and has its grid
    // activated before AlignHeader copies the cell widths into the header.
    channels.resize(1000, 200);
    channels.show();
    Grid().activate();
    channels.AlignHeader();
    EXPECT_EQ(channels.GetHeaderWidget(6)->width(), Grid().cellRect(0, 6).width());
    EXPECT_EQ(channels.GetHeaderWidget(0)->width(), Grid().cellRect(0, 0).width());
    EXPECT_GE(channels.GetHeaderWidget(6)->width(), pWide->sizeHint().width());
    // No strip fills the lock column: its header is not fixed to a cell.
    EXPECT_EQ(pLock->minimumWidth(), 0);
    EXPECT_EQ(pLock->maximumWidth(), QWIDGETSIZE_MAX);
    // Equal limits mean a fixed width, in contrast to the lock header, which keeps Qt's default
    // limits of 0 and QWIDGETSIZE_MAX.
    EXPECT_EQ(channels.GetHeaderWidget(6)->maximumWidth(), channels.GetHeaderWidget(6)->minimumWidth());
}

TEST(ChannelsHeader, TheFormHoldsTheColumnTitlesAndThemedButtons)
{
    CLightTheme theme;
    CTheme* pPrevious = GetCurrentTheme();
    // The widget takes its pictures from the current theme while it is constructed. The previous
    // theme is put back right after that, before any check can leave the test, so no pointer to
    // the local theme stays installed.
    SetCurrentTheme(&theme);
    TVQtMidiConsoleChannelsWidget channels;
    SetCurrentTheme(pPrevious);
    EXPECT_EQ(channels.objectName(), "TVQtMidiConsoleChannelsWidget");
    const char* const titles[] = {"Track", "Voice", "Chan.", "Instrument", "Mute", "Solo", "Volume", "Balance",
                                  "Transp."};
    // Columns 2, 4 and 5 are missing because the titles are not consecutive; the two arrays must
    // stay the same length and order.
    const int columns[] = {0, 1, 3, 6, 7, 8, 9, 10, 11};
    for (size_t i = 0; i < std::size(titles); ++i) {
        auto* pLabel = qobject_cast<QLabel*>(channels.GetHeaderWidget(columns[i]));
        ASSERT_NE(pLabel, nullptr) << titles[i];
        EXPECT_EQ(pLabel->text().toStdString(), titles[i]);
    }
    EXPECT_EQ(channels.GetChannelLabel()->objectName(), "labelChannel");
    EXPECT_EQ(channels.GetMuteLabel()->objectName(), "labelMute");
    // Builds the expected sheet straight from the local theme, in the order normal, pressed,
    // hover, disabled.
    const auto sheet = [&](int nFamily) {
        const auto icon = [&](int nState) { return theme.GetCommandIcon(nFamily, nState, 0, false); };
        return BuildToolButtonImageStyleSheet(icon(THEME_STATE_NORMAL), icon(THEME_STATE_PRESSED),
                                              icon(THEME_STATE_HOVER), icon(THEME_STATE_DISABLED));
    };
    EXPECT_EQ(channels.GetPartNameButton()->styleSheet(), sheet(ID_CONSOLE_SETTINGS_IMAGES));
    EXPECT_EQ(channels.GetPortButton()->styleSheet(), sheet(ID_CONSOLE_SETTINGS_IMAGES));
    EXPECT_EQ(channels.GetLockButton()->styleSheet(), sheet(ID_CONSOLE_LOCK_IMAGES));
    // The comparisons above would also hold if both sides lacked their pictures; a piece of the
    // picture's name rules that out for the lock button.
    EXPECT_TRUE(channels.GetLockButton()->styleSheet().contains("btnLock_up"));
    EXPECT_EQ(channels.GetScrollAreaWidget()->GetEvenRowColor(), QColor("#ffffff"));
    EXPECT_EQ(channels.GetScrollAreaWidget()->GetOddRowColor(), QColor("#ececec"));
}

} // namespace
} // namespace tv
