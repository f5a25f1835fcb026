// Undo and Redo in the program: the four commands of the score view with
// their enabling, the modified flag and the window title, the layout and
// the MIDI model after each step, the history lists under the mode page's
// buttons, the MIDI links of every document after a port change, and the
// centred page layout of the MusicXML export.

#include "AppTestSupport.h"
#include "ScorePane.h"
#include "../MIDI/MidiEngineRecorder.h"
#include "../MIDI/MidiLinkFaults.h"
#include "../Score/ScoreFileBytes.h"
#include "../TestData.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"
#include "UI/BlueTabBar.h"
#include "Undo/Operation.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/DialogUndoRedo.h"
#include "UI/MiniConsole.h"
#include "UI/PageLayoutsFile.h"
#include "UI/ToolBtn.h"
#include "Undo/OperationHistory.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

// The played notes of a MIDI model, one line each: part, bar, track,
// onset, key and played duration, in the model's order.
std::vector<std::string> PlayedNotes(const CMidi& midi)
{
    std::vector<std::string> notes;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                    const auto* pNote = EventCast<CMidiNote>(pMeasure->GetEvent(i));
                    if (pNote == nullptr || pNote->GetStatus() != CMidiTrackEvent::statusNoteOn)
                        continue;
                    notes.push_back(std::to_string(p) + " b" + std::to_string(m) + " t" + std::to_string(t) + " @"
                                    + std::to_string(pNote->GetPlayedOffset()) + " k" + std::to_string(pNote->GetKey())
                                    + " d" + std::to_string(pNote->GetPlayedDuration()));
                }
            }
        }
    }
    return notes;
}

class UndoCommandsTest : public testing::Test {
protected:
    UndoCommandsTest()
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
        CProgressInterface::s_bNoProgressDialog = true;
        SetAddEmptyPagesDialogRunner([](int& nSystems, int& nMeasures) {
            nSystems = 12;
            nMeasures = 2;
            return IDOK;
        });
        SetHeaderDialogRunner([](tagPageHeader& header) {
            header.title = "Sonata";
            return IDOK;
        });
        m_pDocument = Open("Song.zuz");
    }
    ~UndoCommandsTest() override
    {
        SetAddEmptyPagesDialogRunner({});
        SetHeaderDialogRunner({});
        CProgressInterface::s_bNoProgressDialog = false;
        apptest::CloseAllDocuments();
    }

    // A copy of the fixture score opened in a window of its own.
    CTonvia4Doc* Open(const char* pszName)
    {
        const QString strPath = m_folder.filePath(pszName);
        QFile::remove(strPath);
        EXPECT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
        auto* pDocument =
            dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        EXPECT_NE(pDocument, nullptr);
        QCoreApplication::processEvents();
        // The MIDI model, which the event loop builds after the first paint.
        if (pDocument != nullptr)
            pDocument->GetMidi();
        return pDocument;
    }
    CTonvia4View* View() const { return apptest::ScorePaneOf(*m_pDocument); }
    static TVQtAction* Action(UINT nID)
    {
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        EXPECT_NE(pAction, nullptr) << nID;
        return pAction;
    }
    static bool IsEnabled(UINT nID)
    {
        TVQtAction* pAction = Action(nID);
        pAction->UpdateCommandUI();
        return pAction->isEnabled();
    }
    static void Run(UINT nID)
    {
        Action(nID)->trigger();
        QCoreApplication::processEvents();
    }
    QString Title() const { return View()->GetParentFrame()->m_hWnd->windowTitle(); }
    COperationHistory& History() const { return m_pDocument->GetHistory(); }

    QTemporaryDir m_folder;
    CTonvia4Doc* m_pDocument = nullptr;
};

TEST_F(UndoCommandsTest, TheCommandsAreEnabledWhileTheHistoryHasAStepAndKeepTheirKeys)
{
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Action(ID_EDIT_UNDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    EXPECT_EQ(Action(ID_EDIT_REDO)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Y")});
    struct State {
        const char* pszName;
        UINT nCommand;   // run before the check; 0 for none
        bool bUndo;
        bool bRedo;
    };
    const State states[] = {
        {"empty history", 0, false, false},
        {"after a change", ID_ADD_EMPTY_PAGES, true, false},
        {"after undo", ID_EDIT_UNDO, false, true},
        {"after redo", ID_EDIT_REDO, true, false},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.pszName);
        if (state.nCommand != 0)
            Run(state.nCommand);
        EXPECT_EQ(IsEnabled(ID_EDIT_UNDO), state.bUndo);
        EXPECT_EQ(IsEnabled(ID_UNDO_LIST), state.bUndo);
        EXPECT_EQ(IsEnabled(ID_EDIT_REDO), state.bRedo);
        EXPECT_EQ(IsEnabled(ID_REDO_LIST), state.bRedo);
    }
}

// A step that no longer fits the score changes nothing, stays in the
// history, and the user learns why nothing happened.
// A notation edit from its command is one named step: Undo gives back the
// score a file of it held before, Redo the edited one.
TEST_F(UndoCommandsTest, ANotationEditUndoneGivesBackTheWrittenScoreAndRedoneTheEdit)
{
    ASSERT_NE(View(), nullptr);
    const CScore& score = *m_pDocument->GetScore();
    const auto before = scoretest::WrittenScore(score);
    Run(ID_EDIT_SELECT_ALL);
    Run(ID_FLIP_STEM);
    ASSERT_EQ(History().GetUndoCount(), 1u);
    EXPECT_STREQ(History().GetCurrentOperation()->GetName().GetString(), "Flip selected stems");
    const auto after = scoretest::WrittenScore(score);
    ASSERT_FALSE(after == before);
    Run(ID_EDIT_UNDO);
    EXPECT_TRUE(scoretest::WrittenScore(score) == before);
    EXPECT_FALSE(IsEnabled(ID_EDIT_UNDO));
    Run(ID_EDIT_REDO);
    EXPECT_TRUE(scoretest::WrittenScore(score) == after);
}

TEST_F(UndoCommandsTest, AStepThatNoLongerFitsTheScoreChangesNothingAndIsReported)
{
    ASSERT_NE(View(), nullptr);
    Run(ID_ADD_EMPTY_PAGES);
    // One of the new systems goes behind the history's back.
    CSystemManager* pManager = m_pDocument->GetScore()->GetPart(0)->GetSystemManager();
    const int nSystems = pManager->GetSystemCount() - 1;
    ASSERT_NE(pManager->RemoveSystem(pManager->GetSystem(nSystems), 1, nullptr), nullptr);
    apptest::ScriptedMessageBoxes boxes;
    Run(ID_EDIT_UNDO);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The last change could not be undone.");
    EXPECT_EQ(pManager->GetSystemCount(), nSystems);
    EXPECT_EQ(History().GetUndoCount(), 1u);
    EXPECT_TRUE(IsEnabled(ID_EDIT_UNDO));
}

// The title carries "*" exactly while the document differs from its file.
TEST_F(UndoCommandsTest, UndoingBackToTheSavedStepClearsTheModifiedFlagAndTheTitleFollows)
{
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_EQ(Title(), "Song");
    struct Step {
        const char* pszName;
        std::function<void()> run;
        bool bModified;
    };
    const Step steps[] = {
        {"a change", [] { Run(ID_ADD_EMPTY_PAGES); }, true},
        {"undone to the file's state", [] { Run(ID_EDIT_UNDO); }, false},
        {"redone", [] { Run(ID_EDIT_REDO); }, true},
        {"saved", [this] { m_pDocument->OnFileSave(); }, false},
        {"undone past the save", [] { Run(ID_EDIT_UNDO); }, true},
        {"redone to the save", [] { Run(ID_EDIT_REDO); }, false},
        {"undone, then another change", [] {
             Run(ID_EDIT_UNDO);
             Run(ID_SCORE_HEADER);
         }, true},
        // The saved state went with the redo steps: no step is clean now.
        {"the other change undone", [] { Run(ID_EDIT_UNDO); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        step.run();
        EXPECT_EQ(m_pDocument->IsModified() != FALSE, step.bModified);
        EXPECT_EQ(Title(), step.bModified ? "Song*" : "Song");
    }
}

// Empty pages lay out new pages; undone, the pages, systems and MIDI bars
// are those of the file again, and redone the new ones come back. At every
// step the MIDI model is linked and plays what a fresh build of the same
// score plays.
TEST_F(UndoCommandsTest, AddedPagesUndoneAndRedoneAreLaidOutAndPlayedAgain)
{
    CTonvia4View* pView = View();
    ASSERT_NE(pView, nullptr);
    CScore& score = *m_pDocument->GetScore();
    const int nPages = pView->GetContext()->GetPartPageCount();
    const int nSystems = score.GetPart(0)->GetSystemManager()->GetSystemCount();
    const std::vector<std::string> notes = PlayedNotes(*m_pDocument->GetMidi());
    ASSERT_FALSE(notes.empty());

    // Twelve lines of two bars: a bar is a system of the part.
    const int nAdded = 24;
    Run(ID_ADD_EMPTY_PAGES);
    const int nMorePages = pView->GetContext()->GetPartPageCount();
    EXPECT_GT(nMorePages, nPages);
    EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetSystemCount(), nSystems + nAdded);
    struct Expected {
        UINT nCommand;
        int nPages;
        int nSystems;
    };
    for (const Expected& expected : {Expected{ID_EDIT_UNDO, nPages, nSystems},
                                     Expected{ID_EDIT_REDO, nMorePages, nSystems + nAdded},
                                     Expected{ID_EDIT_UNDO, nPages, nSystems}}) {
        SCOPED_TRACE(expected.nCommand);
        Run(expected.nCommand);
        EXPECT_EQ(pView->GetContext()->GetPartPageCount(), expected.nPages);
        EXPECT_EQ(pView->GetContext()->GetLayoutRevision(), score.GetLayoutRevision()) << "the view follows";
        EXPECT_EQ(static_cast<int>(score.GetLayoutPages().size()), expected.nPages);
        EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetSystemCount(), expected.nSystems);
        EXPECT_EQ(m_pDocument->GetMidi()->GetPart(0)->GetBarCount(), expected.nSystems);
        EXPECT_EQ(midi_test::MidiLinkFaults(score), "");
        // The empty bars add no notes: the file's notes play as they did.
        EXPECT_EQ(PlayedNotes(*m_pDocument->GetMidi()), notes);
    }

    // The header step measures its new title; the notes stay.
    Run(ID_SCORE_HEADER);
    ASSERT_EQ(score.GetTitle(), "Sonata");
    Run(ID_EDIT_UNDO);
    EXPECT_NE(score.GetTitle(), "Sonata");
    EXPECT_EQ(midi_test::MidiLinkFaults(score), "");
    EXPECT_EQ(PlayedNotes(*m_pDocument->GetMidi()), notes);
}

// The lists name the steps newest first; pointing at a row counts the
// steps down to it, and a click there takes exactly those steps.
TEST_F(UndoCommandsTest, TheListsShowTheStepNamesUnderTheirButtonsAndAClickTakesTheStepsUpToTheRow)
{
    ASSERT_NE(View(), nullptr);
    CMainFrame& frame = apptest::MainWindow();
    CDialogUndoRedo* pList = frame.GetUndoRedoList();
    ASSERT_NE(pList, nullptr);
    Run(ID_ADD_EMPTY_PAGES);
    Run(ID_SCORE_HEADER);
    Run(ID_ADD_EMPTY_PAGES);
    Run(ID_EDIT_UNDO);
    auto* pWidget = pList->m_hWnd->findChild<QListWidget*>("listWidget");
    auto* pLabel = pList->m_hWnd->findChild<QLabel*>("label");
    ASSERT_NE(pWidget, nullptr);
    ASSERT_NE(pLabel, nullptr);
    const auto rows = [pWidget] {
        std::vector<std::string> texts;
        for (int i = 0; i < pWidget->count(); ++i)
            texts.push_back(pWidget->item(i)->text().toStdString());
        return texts;
    };

    Run(ID_REDO_LIST);
    ASSERT_TRUE(pList->IsShown());
    EXPECT_EQ(rows(), std::vector<std::string>{"Add empty pages"});
    pList->EndDialog(IDCANCEL);

    Run(ID_UNDO_LIST);
    ASSERT_TRUE(pList->IsShown());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Change header", "Add empty pages"}));
    // Under the Undo button of the current page, 200 wide, rows for the
    // steps and one more, and the label.
    const CTVToolBtn* pButton =
        frame.GetModeTabBar()->FindButton(frame.GetModeTabBar()->CurrentModeBit(), static_cast<int>(ID_EDIT_UNDO));
    ASSERT_NE(pButton, nullptr);
    const QPoint ptButton = pButton->mapToGlobal(QPoint(0, pButton->height()));
    const int nRow = pWidget->sizeHintForRow(0);
    EXPECT_EQ(pList->m_hWnd->geometry(), QRect(ptButton.x(), ptButton.y(), 200, nRow * 3 + 19));

    CMenuListBox& list = pList->GetList();
    list.OnMouseMove(0, CPoint(10, nRow / 2));
    EXPECT_EQ(pLabel->text(), "Undo 1 action");
    list.OnMouseMove(0, CPoint(10, nRow * 5));
    EXPECT_EQ(pLabel->text(), "Undo 2 actions") << "below the rows the last row counts";
    EXPECT_EQ(pWidget->selectedItems().size(), 2);
    list.OnMouseMove(0, CPoint(10, -3));
    EXPECT_EQ(pLabel->text(), "");
    EXPECT_TRUE(pWidget->selectedItems().isEmpty());

    list.OnLButtonUp(0, CPoint(10, nRow + nRow / 2));
    EXPECT_FALSE(pList->IsShown());
    EXPECT_EQ(History().GetUndoCount(), 0u);
    EXPECT_EQ(History().GetRedoCount(), 3u);
    EXPECT_NE(m_pDocument->GetScore()->GetTitle(), "Sonata");
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_EQ(midi_test::MidiLinkFaults(*m_pDocument->GetScore()), "");

    // Let go above the rows, nothing is taken.
    Run(ID_REDO_LIST);
    ASSERT_TRUE(pList->IsShown());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Add empty pages", "Change header", "Add empty pages"}));
    list.OnMouseMove(0, CPoint(10, nRow * 2));
    list.OnLButtonUp(0, CPoint(10, -3));
    EXPECT_FALSE(pList->IsShown());
    EXPECT_EQ(History().GetRedoCount(), 3u);
}

TEST_F(UndoCommandsTest, AClickOnTheThirdRowTakesThreeStepsAndALongListShowsThirtyOneRows)
{
    ASSERT_NE(View(), nullptr);
    CDialogUndoRedo* pList = apptest::MainWindow().GetUndoRedoList();
    ASSERT_NE(pList, nullptr);
    Run(ID_ADD_EMPTY_PAGES);
    Run(ID_SCORE_HEADER);
    Run(ID_ADD_EMPTY_PAGES);
    const size_t nSteps = History().GetUndoCount();
    ASSERT_GE(nSteps, 3u);
    Run(ID_UNDO_LIST);
    ASSERT_TRUE(pList->IsShown());
    auto* pWidget = pList->m_hWnd->findChild<QListWidget*>("listWidget");
    auto* pLabel = pList->m_hWnd->findChild<QLabel*>("label");
    const int nRow = pWidget->sizeHintForRow(0);
    CMenuListBox& list = pList->GetList();
    list.OnMouseMove(0, CPoint(10, nRow * 2 + nRow / 2));
    EXPECT_EQ(pLabel->text(), "Undo 3 actions");
    EXPECT_EQ(pWidget->selectedItems().size(), 3);
    list.OnLButtonUp(0, CPoint(10, nRow * 2 + nRow / 2));
    EXPECT_FALSE(pList->IsShown());
    EXPECT_EQ(History().GetUndoCount(), nSteps - 3);
    EXPECT_EQ(History().GetRedoCount(), 3u);

    // Fifty steps: 31 rows and the label, under the button; the list scrolls.
    list.ResetContent();
    for (int i = 0; i < 50; ++i)
        list.AddString(CString("Step"));
    pList->PlaceBelow(CRect(30, 40, 60, 70), 50);
    EXPECT_EQ(pList->m_hWnd->geometry(), QRect(30, 70, 200, nRow * 31 + 19));
}

// A change of the output ports re-links the MIDI model of every open
// score document, and the console shows the active document's model.
TEST_F(UndoCommandsTest, ApplyingOutputPortsRelinksEveryDocumentAndRefreshesTheConsole)
{
    CTonvia4Doc* pOther = Open("Other.zuz");
    ASSERT_NE(pOther, nullptr);
    ASSERT_NE(m_pDocument, pOther);
    midi_test::MidiEngineRecorder engine;
    CMidiPortTable table({CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))}, 1);
    m_pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetSystem(1)->UnlinkSync();
    pOther->GetScore()->GetPart(0)->GetSystemManager()->GetStaff(0)->GetMeasure(0)->UnlinkSync();
    ASSERT_NE(midi_test::MidiLinkFaults(*m_pDocument->GetScore()), "");
    ASSERT_NE(midi_test::MidiLinkFaults(*pOther->GetScore()), "");
    SetMiniConsoleMidi(nullptr);

    EXPECT_TRUE(table.ApplyPorts({CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))}, 1));
    EXPECT_EQ(midi_test::MidiLinkFaults(*m_pDocument->GetScore()), "");
    EXPECT_EQ(midi_test::MidiLinkFaults(*pOther->GetScore()), "");
    const CView* pActive = apptest::PreparedApp().GetActiveView();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(GetMiniConsoleMidi(), static_cast<CTonvia4Doc*>(pActive->GetDocument())->GetMidi());
}

class PageCentringExportTest : public UndoCommandsTest {
protected:
    PageCentringExportTest() : m_bCentred(apptest::PreparedApp().GetVisibleBoolOr(PROPERTY_CENTER_MUSIC_ON_PAGE, true))
    {
        QFile::remove(GetPageLayoutsFilePath(false).ToQString());
        SetPageSetupDialogRunner(&CDialogDocumentPageSetup::Run);
    }
    ~PageCentringExportTest() override
    {
        SetPageSetupDialogRunner({});
        apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, m_bCentred);
    }

    // The text of the file's defaults element.
    static QString Defaults(const QString& strPath)
    {
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString strText = QString::fromUtf8(file.readAll());
        const int nStart = strText.indexOf("<defaults>");
        return nStart < 0 ? QString() : strText.mid(nStart, strText.indexOf("</defaults>") - nStart);
    }

    bool m_bCentred;
};

// Recognised pages are centred on their paper for the export, and the
// document is left with its history, pages and modified flag as they were;
// without the setting the pages are written as they are.
TEST_F(PageCentringExportTest, TheExportIsCentredOnlyWithTheSettingAndLeavesTheDocumentAsItWas)
{
    ASSERT_NE(View(), nullptr);
    CScorePageList& pages = m_pDocument->GetScore()->GetPart(0)->GetPageList();
    pages.mode = PAGE_MODE_FROM_RECOGNITION;
    pages.pages.assign(1, pages.GetDefault(PAGE_ROLE_REGULAR));
    m_pDocument->GetScore()->InvalidateLayout(nullptr);
    Run(ID_SCORE_HEADER);
    const CScorePageList before = pages;
    for (const bool bCentred : {true, false}) {
        SCOPED_TRACE(bCentred);
        apptest::PreparedApp().SetVisibleBool(PROPERTY_CENTER_MUSIC_ON_PAGE, bCentred);
        const CMultiOperation* pCurrent = History().GetCurrentOperation();
        const QString strPath = m_folder.filePath(bCentred ? "centred.xml" : "plain.xml");
        ASSERT_TRUE(m_pDocument->WriteFile(CString(strPath), SAVE_FORMAT_MUSICXML, true));

        EXPECT_EQ(Defaults(strPath).contains("<page-layout>"), bCentred);
        EXPECT_EQ(History().GetCurrentOperation(), pCurrent);
        EXPECT_EQ(History().GetUndoCount(), 1u);
        EXPECT_EQ(History().GetRedoCount(), 0u);
        EXPECT_EQ(pages.mode, before.mode);
        ASSERT_EQ(pages.pages.size(), before.pages.size());
        EXPECT_TRUE(pages.pages[0] == before.pages[0]);
        EXPECT_TRUE(m_pDocument->IsModified());
    }
    // Undone to the file's state, the document is clean again.
    Run(ID_EDIT_UNDO);
    EXPECT_FALSE(m_pDocument->IsModified());
}

} // namespace
} // namespace tv
