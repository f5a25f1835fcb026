/*
 * Drives the tool palette's windows through the main window and checks what the shared palette
 * state, the settings and the widgets hold afterwards. The dialogs for custom values come first,
 * then the symbol selector's pages, then the palette bars, whose clicks select a tool and can open
 * the selector. The palette state and the settings are reached through global accessors, so a
 * change can carry over into later tests. A scope object puts the palette state back, while the
 * selector's page, its visibility and the settings are reset by hand where a test ends.
 */
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Score/ToolPaletteState.h"
#include "UI/BlueTabBar.h"
#include "UI/PalCustomDlg.h"
#include "UI/PaletteBar.h"
#include "UI/PaletteSelectorDlg.h"
#include "UI/ToolBtn.h"
#include "UI/ToolBtnStyle.h"

#include "../App/AppTestSupport.h"
#include "../TestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace tv {
namespace {

// Puts the palette state's selection, modes and custom values back after a
// test.
class PaletteStateScope {
public:
    PaletteStateScope()
        : m_table(ToolFlagTable())
        , m_values(PaletteCustomValues())
        , m_dwModes(GetToolPaletteState().GetModeFlags())
    {
    }
    // Runs on each way out of a test, including the early return of a failed ASSERT, so the next
    // test does not inherit a half-changed palette.
    ~PaletteStateScope()
    {
        ToolFlagTable() = m_table;
        PaletteCustomValues() = m_values;
        // The first argument selects the bits to change and the second gives their values. With
        // all bits selected, flags that a test switched on are cleared again as well,
        // MODE_RESTORING among them.
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }

private:
    // The size has to match the array that ToolFlagTable() returns, or neither the copy nor the
    // assignment back compiles.
    std::array<BYTE, 179> m_table;
    tagPaletteCustomValues m_values;
    DWORD m_dwModes;
};

// Finds a spin box by its object name, which says "scrollBar" in these dialogs. The window must
// exist already, so CreateHidden() comes first, and the result is null when no child of that type
// has the name.
TVQtSpinBox* SpinOf(CDialog& dialog, const char* pszName)
{
    return dialog.m_hWnd->findChild<TVQtSpinBox*>(pszName);
}

TEST(PalCustomDlg, TheDialogsStartFromTheCustomValuesWithTheirRanges)
{
    apptest::MainWindow();
    const PaletteStateScope scope;
    CPalCustomRestDlg rest(nullptr);
    CPalCustomTimeSignatureDlg time(nullptr);
    CPalCustomRhytmicGroupDlg group(nullptr);
    struct Case {
        CPalCustomDlg* pDialog;
        const char* pszTitle;
        // One expected value per spin box: the length of the list also decides whether
        // "scrollBar2" is looked at. The rest dialog has a single entry.
        std::vector<int> values;
        int nMaximum;
    };
    // The values are those the palette holds by default, so this test depends on earlier ones
    // having put their custom values back.
    const Case cases[] = {
        {&rest, "Multiple-measure Rest", {2}, 127},
        {&time, "Time Signature", {4, 4}, 64},
        {&group, "Rhythmic Groups", {3, 1}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszTitle);
        // The values are loaded before the window is created, and the spin boxes are then expected
        // to show them without the dialog ever having been visible.
        c.pDialog->LoadCustomValues();
        c.pDialog->CreateHidden();
        ASSERT_NE(c.pDialog->m_hWnd, nullptr);
        EXPECT_FALSE(c.pDialog->m_hWnd->isVisible());
        EXPECT_EQ(c.pDialog->m_hWnd->windowTitle(), c.pszTitle);
        EXPECT_TRUE(c.pDialog->m_hWnd->windowFlags().testFlag(Qt::Tool));
        for (size_t i = 0; i < c.values.size(); ++i) {
            TVQtSpinBox* pSpin = SpinOf(*c.pDialog, i == 0 ? "scrollBar1" : "scrollBar2");
            ASSERT_NE(pSpin, nullptr);
            EXPECT_EQ(pSpin->value(), c.values[i]);
            EXPECT_EQ(pSpin->minimum(), 1);
            EXPECT_EQ(pSpin->maximum(), c.nMaximum);
        }
        c.pDialog->ShowDialog(true);
        EXPECT_TRUE(c.pDialog->m_hWnd->isVisible());
        c.pDialog->ShowDialog(false);
    }
    // A value past the range is held at its end.
    SpinOf(rest, "scrollBar1")->setValue(500);
    // The 500 is cut to the maximum of 127 by the spin box. The change reaches both the dialog's
    // member and the shared custom values, although the dialog has been hidden again by then.
    EXPECT_EQ(rest.m_nMeasureCount, 127);
    EXPECT_EQ(PaletteCustomValues().restMeasureCount, 127);
}

TEST(PalCustomDlg, TheDenominatorTakesOnlyOneAndEvenValues)
{
    apptest::MainWindow();
    const PaletteStateScope scope;
    CPalCustomTimeSignatureDlg time(nullptr);
    time.LoadCustomValues();
    time.CreateHidden();
    // The dialog has to be visible for its spin box to take the focus before each key press.
    time.ShowDialog(true);
    TVQtSpinBox* pDenominator = SpinOf(time, "scrollBar2");
    struct Case {
        int nStart;
        Qt::Key key;
        int nResult;
    };
    // A step is normally 2, so 4 goes to 6 or 2. At the low end 1 steps up to 2 instead of 3, and
    // 2 steps down to 1 instead of 0. The last case lands exactly on the maximum, 62 to 64.
    const Case cases[] = {
        {4, Qt::Key_Up, 6}, {4, Qt::Key_Down, 2}, {1, Qt::Key_Up, 2}, {2, Qt::Key_Down, 1}, {62, Qt::Key_Up, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStart);
        // The start value is planted with signals blocked, so the dialog does not take it for an
        // edit. Its member is then set by hand to agree, which leaves the key press as the one
        // change that the dialog hears of.
        pDenominator->blockSignals(true);
        pDenominator->setValue(c.nStart);
        pDenominator->blockSignals(false);
        time.m_nDenominator = c.nStart;
        pDenominator->setFocus();
        QTest::keyClick(pDenominator, c.key);
        EXPECT_EQ(pDenominator->value(), c.nResult);
        EXPECT_EQ(time.m_nDenominator, c.nResult);
        EXPECT_EQ(PaletteCustomValues().timeSigDenominator, c.nResult);
    }

    // While restoring, the dialog leaves the custom values alone.
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_RESTORING, CToolPaletteState::MODE_RESTORING);
    SpinOf(time, "scrollBar1")->setValue(9);
    // The dialog's own member still follows the spin box to 9. Only the step on to the shared
    // values is held back, so the numerator there keeps the 4 it started with.
    EXPECT_EQ(time.m_nNumerator, 9);
    EXPECT_EQ(PaletteCustomValues().timeSigNumerator, 4);
    time.ShowDialog(false);
}

TEST(PalCustomDlg, TheMainWindowsDialogsShowWhileTheirToolIsSelected)
{
    apptest::MainWindow();
    const PaletteStateScope scope;
    CToolPaletteState& tools = GetToolPaletteState();
    tools.ClearToolSelection(TRUE);
    const std::vector<IPaletteCustomDialog*>& dialogs = tools.GetCustomDialogs();
    // An ASSERT, because the entries are used by position below: index 1 has to be the time
    // signature dialog, and the visibility lists have three places.
    ASSERT_EQ(dialogs.size(), 3u);
    // Reads the visibility of each dialog in list order, afresh at each call, so one comparison
    // shows both that the right dialog is open and that the others are not.
    const auto shown = [&] {
        std::vector<bool> visible;
        for (IPaletteCustomDialog* pDialog : dialogs)
            visible.push_back(dynamic_cast<CPalCustomDlg*>(pDialog)->m_hWnd->isVisible());
        return visible;
    };
    auto* pTime = dynamic_cast<CPalCustomTimeSignatureDlg*>(dialogs[1]);
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // Set on the member directly, not through the spin box, so the custom values do not hear of it
    // yet. The 7 found there later can only have come with the selection of the tool.
    pTime->m_nNumerator = 7;
    tools.SelectTool(TOOL_OTHER_METER);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(PaletteCustomValues().timeSigNumerator, 7) << "the dialog's numbers feed the custom values";
    tools.SelectTool(TOOL_NOTE_QUARTER);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // The first pick opens the rest dialog and the second closes it again. Only the state after
    // both is compared.
    tools.SelectTool(TOOL_MULTIPLE_MEASURE_REST);
    tools.SelectTool(TOOL_MULTIPLE_MEASURE_REST);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})) << "picked again, the tool closes its own";
}

// The count of a multiple-measure rest's bar, asked modally: OK and Cancel,
// the spin box's range, and the palette's own count left alone.
TEST(PalCustomDlg, TheRestCountIsAskedWithoutTouchingThePalette)
{
    apptest::PreparedApp();
    const PaletteStateScope scope;
    // A count of 3 appears in none of the cases as given, typed or expected value, so a write to
    // the palette's count by the modal dialog would show.
    PaletteCustomValues().restMeasureCount = 3;
    struct Case {
        int nGiven;
        const char* pszTyped;
        bool bOk;
        int nAnswer;
    };
    // Typing "200" gives 20: the last digit would make 200, which is past 127, and the spin box
    // refuses it. A given 300 is brought down to 127 when the dialog opens. After Cancel the
    // caller's 12 stands, whatever was typed.
    const Case cases[] = {
        {12, "20", true, 20}, {12, "20", false, 12}, {12, "200", true, 20}, {120, nullptr, true, 120},
        {300, nullptr, true, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nGiven << " " << (c.pszTyped != nullptr ? c.pszTyped : "-"));
        int nCount = c.nGiven;
        bool bRan = false;
        QTimer timer;
        // AskCount() blocks until its dialog closes, so the answer has to come from a timer that
        // fires inside the modal loop. A timeout that finds no such dialog yet just returns, and
        // the next one tries again.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* pDialog = dynamic_cast<TVQtDialog*>(QApplication::activeModalWidget());
            if (pDialog == nullptr || pDialog->objectName() != "CPalCustomRestDlg" || bRan)
                return;
            // Marked before the work, so that a further timeout in the meantime returns at once
            // and nothing is typed twice.
            bRan = true;
            // Asked modally, the dialog is an ordinary window, unlike the tool window that the
            // palette shows for the same class.
            EXPECT_FALSE(pDialog->windowFlags().testFlag(Qt::Tool));
            auto* pSpin = pDialog->findChild<TVQtSpinBox*>("scrollBar1");
            EXPECT_EQ(pSpin->value(), std::min(c.nGiven, 127));
            if (c.pszTyped != nullptr) {
                // With everything selected the typed digits replace the count instead of being
                // inserted into it.
                pSpin->selectAll();
                QTest::keyClicks(pSpin, c.pszTyped);
            }
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(c.bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        timer.start(5);
        const int nResult = CPalCustomRestDlg::AskCount(nCount);
        // The expectations in the timer's function count for nothing if it never met the dialog,
        // so this has to be checked as well.
        EXPECT_TRUE(bRan);
        EXPECT_EQ(nResult, c.bOk ? IDOK : IDCANCEL);
        EXPECT_EQ(nCount, c.nAnswer);
        EXPECT_EQ(PaletteCustomValues().restMeasureCount, 3);
    }
}

TEST(PaletteSelector, PagesHoldTheirToolsInTheirGrid)
{
    CMainFrame& frame = apptest::MainWindow();
    CPaletteSelectorDlg* pSelector = frame.GetPaletteSelector();
    ASSERT_NE(pSelector, nullptr);
    EXPECT_EQ(pSelector->m_hWnd->windowTitle(), "Symbol Selection");
    EXPECT_EQ(pSelector->GetCurrentPage(), 0);

    // Key signatures: the sharp keys fill the first double row, the flat
    // keys stand under them from column 1.
    QGridLayout* pGrid = pSelector->GetPage(6)->GetGrid();
    struct Case {
        int nTool;
        int nRow;
        int nColumn;
    };
    // The first and last button of each run. From 16482 to 16489 are eight sharp keys, in columns
    // 0 to 7. From 16490 to 16496 are seven flat keys, in columns 1 to 7. Each button is two rows
    // high, which puts the second run in row 2.
    const Case cases[] = {{16482, 0, 0}, {16489, 0, 7}, {16490, 2, 1}, {16496, 2, 7}};
    for (const Case& c : cases) {
        CTVToolBtn* pButton = pSelector->GetPage(6)->FindButton(c.nTool);
        ASSERT_NE(pButton, nullptr) << c.nTool;
        // These starting values cannot pass for a real position. If the button is missing from the
        // layout, getItemPosition() leaves them as they are and the comparison fails.
        int nRow = -1, nColumn = -1, nRowSpan = 0, nColumnSpan = 0;
        pGrid->getItemPosition(pGrid->indexOf(pButton), &nRow, &nColumn, &nRowSpan, &nColumnSpan);
        EXPECT_EQ(std::make_pair(nRow, nColumn), std::make_pair(c.nRow, c.nColumn)) << c.nTool;
        EXPECT_EQ(std::make_pair(nRowSpan, nColumnSpan), std::make_pair(2, 1)) << c.nTool;
    }
    EXPECT_EQ(pGrid->itemAtPosition(2, 0), nullptr) << "the empty cell";
    // Wide buttons take two columns, four to a row.
    QGridLayout* pDynamics = pSelector->GetPage(4)->GetGrid();
    int nRow = -1, nColumn = -1, nRowSpan = 0, nColumnSpan = 0;
    pDynamics->getItemPosition(pDynamics->indexOf(pSelector->GetPage(4)->FindButton(16555)), &nRow, &nColumn,
                               &nRowSpan, &nColumnSpan);
    // Four buttons of two columns fill a row of eight, so a button at row 1, column 0 opens the
    // second row.
    EXPECT_EQ((std::array<int, 4>{nRow, nColumn, nRowSpan, nColumnSpan}), (std::array<int, 4>{1, 0, 1, 2}));

    // The first page that holds the tool wins.
    pSelector->SelectPageOfTool(TOOL_SHARP);
    EXPECT_EQ(pSelector->GetCurrentPage(), 0);
    pSelector->SelectPageOfTool(TOOL_NOTE_QUARTER);
    EXPECT_EQ(pSelector->GetCurrentPage(), 7);
    pSelector->SelectPageOfTool(4242);
    // No page holds 4242, so the selector stays on the page it had instead of falling back to the
    // first.
    EXPECT_EQ(pSelector->GetCurrentPage(), 7);
    // Back to the first page, which this test itself expects at its start.
    pSelector->SetCurrentPage(0);
}

TEST(PaletteSelector, PageCommandsShowTheirPageAndHideItWhenShownAlready)
{
    CMainFrame& frame = apptest::MainWindow();
    CPaletteSelectorDlg* pSelector = frame.GetPaletteSelector();
    pSelector->ShowWindow(SW_HIDE);
    // The offset from ID_SELECTOR_PAGE_FIRST is the page's index. The selector starts out hidden,
    // so this command has to open it as well as turn the page.
    frame.RunPaletteWindowCommand(ID_SELECTOR_PAGE_FIRST + 1);
    EXPECT_TRUE(pSelector->IsShown());
    EXPECT_EQ(pSelector->GetCurrentPage(), 1);
    EXPECT_TRUE(frame.IsPaletteWindowCommandChecked(ID_SYMBOL_SELECTION));
    // Another page while the selector is open only turns it. Hiding takes the command of the page
    // already shown, as the repeat below does.
    frame.RunPaletteWindowCommand(ID_SELECTOR_PAGE_FIRST + 2);
    EXPECT_TRUE(pSelector->IsShown());
    EXPECT_EQ(pSelector->GetCurrentPage(), 2);
    frame.RunPaletteWindowCommand(ID_SELECTOR_PAGE_FIRST + 2);
    EXPECT_FALSE(pSelector->IsShown());
    // Hiding keeps the geometry for the next start.
    EXPECT_FALSE(GetSettings()->GetBinary(PROPERTY_SELECTOR_GEOMETRY).empty());
    // This command switches the window on and off whatever page is current.
    frame.RunPaletteWindowCommand(ID_SYMBOL_SELECTION);
    EXPECT_TRUE(pSelector->IsShown());
    frame.RunPaletteWindowCommand(ID_SYMBOL_SELECTION);
    EXPECT_FALSE(pSelector->IsShown());
    pSelector->SetCurrentPage(0);
}

TEST(PaletteBar, TheBarsHoldTheirToolsWithPictures)
{
    CMainFrame& frame = apptest::MainWindow();
    const std::vector<IPaletteBar*>& bars = GetToolPaletteState().GetPaletteBars();
    ASSERT_EQ(bars.size(), 3u);
    auto* pRests = dynamic_cast<CPaletteBar*>(bars[0]);
    auto* pNotes = dynamic_cast<CPaletteBar*>(bars[1]);
    auto* pRecent = dynamic_cast<CPaletteBar*>(bars[2]);
    ASSERT_TRUE(pRests && pNotes && pRecent);
    EXPECT_EQ(frame.toolBarArea(pRests), Qt::LeftToolBarArea);
    // Qt reports a break that stands before the given bar, so the notes bar starts a line of its
    // own in the left area instead of following the rests.
    EXPECT_TRUE(frame.toolBarBreak(pNotes));
    EXPECT_EQ(pRests->GetItemCount(), 11);
    EXPECT_EQ(pNotes->GetItemCount(), 19);
    EXPECT_EQ(pRecent->GetItemCount(), 8);
    EXPECT_EQ(GetPaletteBarButton(pRecent, 0), nullptr) << "the spacer";
    EXPECT_EQ(pRecent->GetItemCommand(1), ID_SHOW_LAST_USED_SYMBOLS);
    // The bar has 8 items, so index 8 is one past the last. The lookup answers null for it, just
    // as it does for an item that is not a button.
    EXPECT_EQ(GetPaletteBarButton(pRecent, 8), nullptr);
    for (CPaletteBar* pBar : {pRests, pNotes, pRecent}) {
        for (int i = 0; i < pBar->GetItemCount(); ++i) {
            const CTVToolBtn* pButton = GetPaletteBarButton(pBar, i);
            if (pButton == nullptr)
                continue;
            EXPECT_EQ(pButton->size(), QSize(30, 30));
            // Under the bar's style sheet style() answers the sheet's wrapper.
            const auto* pStyle = pButton->findChild<const TVQtToolBtnStyle*>();
            ASSERT_NE(pStyle, nullptr);
            EXPECT_NE(pStyle->GetIcons()[0], 0) << "a picture for " << pButton->GetID();
        }
    }
    // Positions 15 and 16 carry a drop-down menu, while the quarter note at position 3 stands for
    // the plain buttons that have none.
    const CTVToolBtn* pBeams = GetPaletteBarButton(pNotes, 15);
    ASSERT_NE(pBeams->GetDropDownMenu(), nullptr);
    EXPECT_EQ(pBeams->GetDropDownMenu()->GetItems().size(), 3u);
    EXPECT_EQ(GetPaletteBarButton(pNotes, 16)->GetDropDownMenu()->GetItems().size(), 2u);
    EXPECT_EQ(GetPaletteBarButton(pNotes, 3)->GetDropDownMenu(), nullptr);
}

// Opens a score so that the palette commands have a view to go to.
CDocument* OpenPaletteTestScore(QTemporaryDir& folder)
{
    // The document is opened from a copy, so the shared test data stays untouched. The folder
    // belongs to the caller and has to outlive the document, which is why callers close all
    // documents before it goes out of scope.
    const QString strPath = folder.path() + "/palette.zuz";
    if (!QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath))
        return nullptr;
    CDocument* pDocument = apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData());
    // Pending events run first and the actions are brought up to date after them, so that the
    // palette buttons have their enabled state when a test clicks them.
    QCoreApplication::processEvents();
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    return pDocument;
}

TEST(PaletteBar, AClickSelectsTheToolAndOpensTheSelectorOnItsPage)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    const PaletteStateScope scope;
    QTemporaryDir folder;
    CDocument* pDocument = OpenPaletteTestScore(folder);
    ASSERT_NE(pDocument, nullptr);
    CPaletteSelectorDlg* pSelector = frame.GetPaletteSelector();
    pSelector->ShowWindow(SW_HIDE);
    CToolPaletteState& tools = GetToolPaletteState();
    tools.ClearToolSelection(TRUE);
    // Starts from select mode with the stem-up flag cleared, as the mask names that bit but the
    // value does not. The insert mode found after the click is then the click's own doing.
    tools.SetModeFlags(CToolPaletteState::MODE_MASK | CToolPaletteState::MODE_STEM_UP, CToolPaletteState::MODE_SELECT);

    auto* pNotes = dynamic_cast<CPaletteBar*>(tools.GetPaletteBars()[1]);
    CTVToolBtn* pQuarter = GetPaletteBarButton(pNotes, 3);
    ASSERT_EQ(pQuarter->GetID(), TOOL_NOTE_QUARTER);
    ASSERT_TRUE(pQuarter->isEnabled());
    QTest::mouseClick(pQuarter, Qt::LeftButton);
    EXPECT_EQ(tools.GetSelectedTool(), TOOL_NOTE_QUARTER);
    EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    EXPECT_EQ(tools.GetCursor(), LoadCursorA(nullptr, TOOL_NOTE_QUARTER));
    EXPECT_EQ(tools.GetRecentTools().GetEntries().front().tool, TOOL_NOTE_QUARTER);
    EXPECT_EQ(frame.GetModeTabBar()->CurrentModeBit(), PAGE_NOTE_EDITOR);
    EXPECT_TRUE(pSelector->IsShown());
    EXPECT_EQ(pSelector->GetCurrentPage(), 7);
    // The button's checked state follows from the action update, so the update is forced through
    // before the state is read.
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    EXPECT_TRUE(pQuarter->isChecked());
    // The recent-tools bar follows.
    auto* pRecent = dynamic_cast<CPaletteBar*>(tools.GetPaletteBars()[2]);
    // Item 0 is the spacer and item 1 the switch, so the newest tool stands at item 2.
    EXPECT_EQ(pRecent->GetItemCommand(2), TOOL_NOTE_QUARTER);

    // With the selector's auto-open suppressed the click only selects.
    pSelector->ShowWindow(SW_HIDE);
    GetSettings()->SetVisibleBool(PROPERTY_SUPPRESS_SELECTOR, true);
    QTest::mouseClick(GetPaletteBarButton(pNotes, 10), Qt::LeftButton);
    EXPECT_EQ(tools.GetSelectedTool(), TOOL_SHARP);
    EXPECT_FALSE(pSelector->IsShown());
    EXPECT_EQ(pSelector->GetCurrentPage(), 0) << "turned to the page all the same";
    // The palette scope does not cover the settings, so the suppression is lifted by hand. It also
    // has to be off before the next click opens the selector.
    GetSettings()->SetVisibleBool(PROPERTY_SUPPRESS_SELECTOR, false);
    // The "Symbol Selection" button opens it through its command only.
    QTest::mouseClick(GetPaletteBarButton(pNotes, 18), Qt::LeftButton);
    EXPECT_TRUE(pSelector->IsShown());
    pSelector->ShowWindow(SW_HIDE);
    pSelector->SetCurrentPage(0);
    apptest::CloseAllDocuments();
}

TEST(PaletteBar, TheSelectorFirstOpensClearOfTheScoresTopAndLaterWhereItWasLeft)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    const PaletteStateScope scope;
    const QSize oldSize = frame.size();
    // A fixed, large window gives the position checks below room enough whatever size earlier
    // tests left.
    frame.resize(1280, 1000);
    QTemporaryDir folder;
    ASSERT_NE(OpenPaletteTestScore(folder), nullptr);
    CPaletteSelectorDlg* pSelector = frame.GetPaletteSelector();
    pSelector->ShowWindow(SW_HIDE);
    // Without a stored geometry the selector has no earlier place to return to, which makes the
    // next opening count as the first.
    GetSettings()->SetBinary(PROPERTY_SELECTOR_GEOMETRY, {});
    auto* pNotes = dynamic_cast<CPaletteBar*>(GetToolPaletteState().GetPaletteBars()[1]);
    QTest::mouseClick(GetPaletteBarButton(pNotes, 3), Qt::LeftButton);
    ASSERT_TRUE(pSelector->IsShown());

    // The first opening takes the document area's bottom right corner: the
    // first systems of a page stay free for the clicks that insert notes.
    const QWidget* pArea = frame.centralWidget();
    // The selector is a window of its own and reports screen coordinates, so the document area is
    // mapped to the screen before the two are compared. For an area starting at x 100 and 1000
    // wide, right() is 1099, and the selector has to end CORNER_MARGIN left of that.
    const QRect area(pArea->mapToGlobal(QPoint(0, 0)), pArea->size());
    const QRect placed = pSelector->m_hWnd->frameGeometry();
    EXPECT_EQ(placed.right(), area.right() - CPaletteSelectorDlg::CORNER_MARGIN);
    EXPECT_EQ(placed.bottom(), area.bottom() - CPaletteSelectorDlg::CORNER_MARGIN);
    EXPECT_GT(placed.top(), area.top() + area.height() / 3);

    // Moved by the user, it comes back where it was left.
    pSelector->m_hWnd->move(placed.topLeft() - QPoint(40, 30));
    // Read back instead of computed, so the later comparison holds even if the window system
    // adjusted the move.
    const QPoint moved = pSelector->m_hWnd->pos();
    pSelector->ShowWindow(SW_HIDE);
    QTest::mouseClick(GetPaletteBarButton(pNotes, 4), Qt::LeftButton);
    ASSERT_TRUE(pSelector->IsShown());
    EXPECT_EQ(pSelector->m_hWnd->pos(), moved);

    pSelector->ShowWindow(SW_HIDE);
    pSelector->SetCurrentPage(0);
    frame.resize(oldSize);
    apptest::CloseAllDocuments();
}

TEST(PaletteBar, TheRecentToolsSwitchExplainsItselfUntilTheBoxIsTicked)
{
    CMainFrame& frame = apptest::MainWindow();
    IPropertiesOwner& settings = *GetSettings();
    // Both settings start switched on, so the box is due, and the first command has to turn the
    // following of recent tools off.
    settings.SetBool(PROPERTY_EXPLAIN_RECENT_TOOLS, true);
    settings.SetBool(PROPERTY_FOLLOW_RECENT_TOOLS, true);
    // Answers the modal box: ticks "Don't show this message again." and OK.
    std::vector<QString> shown;
    const auto answer = [&shown] {
        QWidget* pBox = QApplication::activeModalWidget();
        if (pBox == nullptr)
            return;
        shown.push_back(pBox->windowTitle());
        pBox->findChild<QCheckBox*>("checkBox1")->setChecked(true);
        pBox->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    };
    // Queued before the command, because the command does not return until its box is closed. The
    // function then runs inside the box's own event loop.
    QTimer::singleShot(0, answer);
    frame.RunPaletteWindowCommand(ID_SHOW_LAST_USED_SYMBOLS);
    EXPECT_EQ(shown, std::vector<QString>{"Show Last Used Symbols"});
    EXPECT_FALSE(settings.GetBool(PROPERTY_EXPLAIN_RECENT_TOOLS));
    EXPECT_FALSE(settings.GetBool(PROPERTY_FOLLOW_RECENT_TOOLS));
    EXPECT_FALSE(frame.IsPaletteWindowCommandChecked(ID_SHOW_LAST_USED_SYMBOLS));

    // No box any more: the switch flips at once.
    frame.RunPaletteWindowCommand(ID_SHOW_LAST_USED_SYMBOLS);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(settings.GetBool(PROPERTY_FOLLOW_RECENT_TOOLS));
    // Only this setting needs putting back, as the second command has already returned the other
    // one to true.
    settings.SetBool(PROPERTY_EXPLAIN_RECENT_TOOLS, true);
}

} // namespace
} // namespace tv
