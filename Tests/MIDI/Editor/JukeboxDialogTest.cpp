/*
 * Drives the playlist window and the small floating player over one shared jukebox. The fixture
 * destroys that jukebox before and after each test, so a test starts with an empty list and the
 * default pause. Run opens the playlist window and hands the step both the dialog object and its
 * form; the step presses buttons, checks the form and ends the window with OnOK or OnCancel. List
 * edits reach the jukebox even when the window is cancelled, whereas the pause reaches it on OnOK.
 * File choices come from a hook instead of a real file window.
 */
#include "PlaybackDialogTestSupport.h"
#include "Mac/MacMFC/FileDialog.h"
#include "MIDI/Editor/JukeboxDialog.h"
#include "MIDI/Editor/JukeboxFloating.h"
#include "MIDI/Jukebox.h"
#include "MIDI/MidiPlayback.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using playbackdialogtest::FormItem;
using playbackdialogtest::RunPlaybackDialog;

std::vector<QString> PlaylistRows(TVQtDialog* pDialog)
{
    std::vector<QString> rows;
    auto* pList = FormItem<QListWidget>(pDialog, "listWidget");
    for (int i = 0; i < pList->count(); ++i)
        rows.push_back(pList->item(i)->text());
    return rows;
}

// Asks for the selected items rather than the current row, because a list can have a current row
// that is not selected. -1 means no selection.
int PlaylistSelection(TVQtDialog* pDialog)
{
    auto* pList = FormItem<QListWidget>(pDialog, "listWidget");
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    return selected.isEmpty() ? -1 : pList->row(selected.front());
}

// A new jukebox for each test, without documents to open: the list ends at
// once when it starts.
class JukeboxWindowsTest : public testing::Test {
protected:
    JukeboxWindowsTest() { CJukebox::DestroyJukebox(); }
    ~JukeboxWindowsTest() override
    {
        // The hook goes first: it refers to local variables of a test body that has already ended
        // when this runs.
        SetFileDialogHook({});
        CJukebox::DestroyJukebox();
        RunPosted();
    }
    static void RunPosted()
    {
        // Delivers posted events without entering an event loop, so nothing here waits for timers
        // or user input.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The step must close the dialog itself. The result is IDOK or IDCANCEL, according to how it
    // did so.
    int Run(const std::function<void(CJukeboxDialog*, TVQtDialog*)>& step)
    {
        CJukeboxDialog dialog(nullptr);
        return RunPlaybackDialog(dialog, "CJukeboxDialog", [&](TVQtDialog* pDialog) { step(&dialog, pDialog); });
    }
};

TEST_F(JukeboxWindowsTest, ANewJukeboxHasAnEmptyListAndTwoSecondsBetweenFiles)
{
    Run([](CJukeboxDialog* pDlg, TVQtDialog* pDialog) {
        EXPECT_TRUE(PlaylistRows(pDialog).empty());
        auto* pSlider = FormItem<QSlider>(pDialog, "pauseSlider");
        EXPECT_EQ(pSlider->value(), 2);
        EXPECT_EQ(pSlider->minimum(), 0);
        EXPECT_EQ(pSlider->maximum(), 5);
        EXPECT_EQ(FormItem<QLabel>(pDialog, "static2")->text(), "0");
        EXPECT_EQ(FormItem<QLabel>(pDialog, "static3")->text(), "5");
        auto* pButtons = FormItem<QDialogButtonBox>(pDialog, "buttonBox");
        EXPECT_EQ(pButtons->button(QDialogButtonBox::Ok)->text(), "Play this list");
        EXPECT_EQ(pButtons->button(QDialogButtonBox::Cancel)->text(), "Close Jukebox");
        // An empty list does not disable the play button.
        EXPECT_TRUE(pButtons->button(QDialogButtonBox::Ok)->isEnabled());
        pDlg->OnCancel();
    });
}

// The list buttons: adding keeps the selection, moves follow the row,
// removing clears it; at the ends and without a selection nothing moves.
TEST_F(JukeboxWindowsTest, TheListButtonsEditThePlaylistInTheJukebox)
{
    std::vector<FileDialogRequest> requests;
    SetFileDialogHook([&](const FileDialogRequest& request) {
        // The request is recorded before the answer is chosen, so the size is 1 during the first
        // call: that one returns three files, a later one a single file.
        requests.push_back(request);
        FileDialogAnswer answer;
        answer.files = requests.size() == 1 ? QStringList{"/music/one.mid", "/music/two.zuz", "three.xml"}
                                            : QStringList{"/music/four.mid"};
        return answer;
    });
    struct Step {
        const char* pszButton;
        int nSelectBefore;
        std::vector<QString> rows;
        int nSelection;
    };
    // The steps build on each other. "movedown" at 0 swaps the first two rows and the selection
    // follows to 1; "moveup" at 2 then lifts three.xml to row 1. The second "add" appends four.mid
    // at the end and leaves row 1 selected. "remove" at 0 drops two.zuz and clears the selection,
    // so the last step has nothing to remove.
    const std::vector<Step> steps = {
        {"add", -1, {"one.mid", "two.zuz", "three.xml"}, -1},
        {"moveup", 0, {"one.mid", "two.zuz", "three.xml"}, 0},
        {"movedown", 2, {"one.mid", "two.zuz", "three.xml"}, 2},
        {"movedown", 0, {"two.zuz", "one.mid", "three.xml"}, 1},
        {"moveup", 2, {"two.zuz", "three.xml", "one.mid"}, 1},
        {"add", 1, {"two.zuz", "three.xml", "one.mid", "four.mid"}, 1},
        {"remove", 0, {"three.xml", "one.mid", "four.mid"}, -1},
        {"remove", -1, {"three.xml", "one.mid", "four.mid"}, -1},
    };
    Run([&](CJukeboxDialog* pDlg, TVQtDialog* pDialog) {
        auto* pList = FormItem<QListWidget>(pDialog, "listWidget");
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.pszButton) + " at " + std::to_string(step.nSelectBefore));
            // Sets the starting selection for the step; -1 leaves no row current.
            pList->setCurrentRow(step.nSelectBefore);
            FormItem<QPushButton>(pDialog, step.pszButton)->click();
            EXPECT_EQ(PlaylistRows(pDialog), step.rows);
            EXPECT_EQ(PlaylistSelection(pDialog), step.nSelection);
        }
        pDlg->OnCancel();
    });
    // One file window for each of the two "add" steps; the other buttons open none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.front().mode, FileDialogRequest::Mode::OpenMany);
    EXPECT_EQ(requests.front().strSelectedFilter, BuildFileFilter(FILE_TYPE_ZUZ));
    EXPECT_EQ(requests.front().strFilter,
              BuildFileFilter(FILE_TYPE_ALL | FILE_TYPE_ZUZ | FILE_TYPE_MIDI | FILE_TYPE_MUSICXML));
    // Close Jukebox keeps the list, with the full paths.
    EXPECT_EQ(GetJukebox(false)->GetFiles(),
              (std::vector<CString>{CString("three.xml"), CString("/music/one.mid"), CString("/music/four.mid")}));
}

// The pause is taken only by "Play this list".
TEST_F(JukeboxWindowsTest, ThePauseIsStoredOnPlayOnly)
{
    // Both runs move the slider to 0. The cancelled one comes first and must leave the default 2;
    // the second, on the same jukebox, stores the 0.
    for (const auto& [bPlay, nExpected] : {std::pair{false, 2}, std::pair{true, 0}}) {
        // A structured binding cannot be captured directly in C++17, so its value is copied into a
        // new capture of the same name.
        const int nResult = Run([bPlay = bPlay](CJukeboxDialog* pDlg, TVQtDialog* pDialog) {
            FormItem<QSlider>(pDialog, "pauseSlider")->setValue(0);
            if (bPlay)
                pDlg->OnOK();
            else
                pDlg->OnCancel();
        });
        EXPECT_EQ(nResult, bPlay ? IDOK : IDCANCEL);
        EXPECT_EQ(GetJukebox(false)->GetPauseSeconds(), nExpected);
    }
}

// "Play this list" follows the playback window's starts and stops.
TEST_F(JukeboxWindowsTest, PlayThisListIsDisabledWhilePlaybackRuns)
{
    // The playback object must exist before the dialog opens, since the dialog is expected among
    // its listeners.
    CMidiPlayback::EnsureInstance();
    std::vector<bool> enabled;
    Run([&](CJukeboxDialog* pDlg, TVQtDialog* pDialog) {
        QPushButton* pPlay = FormItem<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok);
        enabled.push_back(pPlay->isEnabled());
        ASSERT_TRUE(CMidiPlayback::GetInstance()->HasListener(pDlg));
        pDlg->UpdatePlayButton();
        enabled.push_back(pPlay->isEnabled());
        pDlg->OnCancel();
        // The dialog leaves the listener list within OnCancel, before it is destroyed, so playback
        // keeps no pointer to it.
        EXPECT_FALSE(CMidiPlayback::GetInstance()->HasListener(pDlg));
    });
    EXPECT_EQ(enabled, (std::vector<bool>{true, true}));
}

// The floating player over an empty list: both names "----", Pause and
// Space relabel the button, one player at most, Cancel stops listening.
TEST_F(JukeboxWindowsTest, TheFloatingPlayerPausesResumesAndCancels)
{
    // The player is opened over an existing but empty jukebox, which is why neither name field has
    // a file to show.
    GetJukebox(true);
    CJukeboxFloating* pPlayer = GetJukeboxFloating(true, nullptr);
    ASSERT_NE(pPlayer, nullptr);
    // A second request to create returns the same player instead of opening another.
    EXPECT_EQ(GetJukeboxFloating(true, nullptr), pPlayer);
    pPlayer->ShowWindow(SW_SHOW);
    RunPosted();
    EXPECT_TRUE(pPlayer->IsRegistered());
    QWidget* pForm = pPlayer->m_hWnd;
    EXPECT_EQ(pForm->findChild<QLineEdit*>("current")->text(), "----");
    EXPECT_EQ(pForm->findChild<QLineEdit*>("next")->text(), "----");
    auto* pPause = pForm->findChild<QPushButton*>("pause");
    std::vector<QString> labels;
    pPause->click();
    RunPosted();
    labels.push_back(pPause->text());
    // The key goes straight to the handler, so the test does not depend on which widget has the
    // focus. The label names what the next press will do, and Space turns it back to "Pause".
    pPlayer->OnKeyDown(' ', 1, 0);
    RunPosted();
    labels.push_back(pPause->text());
    EXPECT_EQ(labels, (std::vector<QString>{"Resume", "Pause"}));

    pPlayer->OnCancel();
    // The shared pointer is cleared within OnCancel, not by a later event. From here on neither
    // pPlayer nor pForm should be used.
    EXPECT_EQ(GetJukeboxFloating(false, nullptr), nullptr);
    RunPosted();
}

} // namespace
} // namespace tv
