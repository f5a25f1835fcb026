/*
 * Tests the application object: which template a path or bit gets, paths arriving before the main
 * window exists, calls from worker threads, the language choice, sample files, the launch counter
 * and the run marker. The tests share the one instance that PreparedApp() hands out, together with
 * its settings, so those that change a setting in this process store the old value first and write
 * it back at the end. Shutdown and factory reset run in child processes and report through their
 * exit code alone. Boxes and dialogs are answered by callbacks that must be installed before the
 * call that opens them.
 */
#include "AboutDlg.h"
#include "AppTestSupport.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "../ScopedEnv.h"
#include "../TestWinApp.h"
#include "TonviaMultiDocTemplate.h"
#include "LanguageSettingsDlg.h"
#include "Mac/MacMFC/AfxState.h"
#include "UI/PageLayoutsFile.h"
#include "../Mac/MacMFC/ModalDriver.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSplashScreen>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tv {
namespace {

using apptest::PreparedApp;
using apptest::ScriptedMessageBoxes;

TEST(Tonvia4App, TemplatesTakeTheirBitsInStartupOrder)
{
    CTonvia4App& app = PreparedApp();
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_SCORE), app.GetScoreTemplate());
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_MIDI_OVERVIEW), app.GetMidiViewTemplate(MIDI_VIEW_OVERVIEW));
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_PIANO_ROLL), app.GetMidiViewTemplate(MIDI_VIEW_PIANO_ROLL));
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_EVENT_LIST), app.GetMidiViewTemplate(MIDI_VIEW_EVENT_LIST));
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_KARAOKE), app.GetMidiViewTemplate(MIDI_VIEW_KARAOKE));
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_IMAGE), app.GetImageTemplate());
    // The first template of a mask wins; no bit, no template.
    EXPECT_EQ(app.GetDocTemplate(TEMPLATE_MIDI_VIEWS | TEMPLATE_IMAGE), app.GetMidiViewTemplate(MIDI_VIEW_OVERVIEW));
    // 0x40 is the first bit above the six that 0x3F covers, so it selects no template and the
    // answer is null.
    EXPECT_EQ(app.GetDocTemplate(0x40), nullptr);
    EXPECT_EQ(app.GetMidiViewTemplate(4), nullptr);
    // Counts over all six bits at once and expects no document, so tests that ran earlier in the
    // same process must not leave one open.
    EXPECT_EQ(app.CountDocuments(0x3F), 0);
}

TEST(Tonvia4App, FileNamesChooseTheirTemplate)
{
    CTonvia4App& app = PreparedApp();
    struct Case {
        const char* pszPath;
        CDocTemplate* pExpected;
    };
    // The odd capitals check that the extension is compared without regard to case. "/a.b/c" has
    // its only dot in a folder name, which must not be taken for an extension, and
    // ".STARTRECOGNITION" is a name that begins with its dot.
    const Case cases[] = {
        {"/music/X.MID", app.GetMidiViewTemplate(MIDI_VIEW_OVERVIEW)},
        {"/music/song.rmi", app.GetMidiViewTemplate(MIDI_VIEW_OVERVIEW)},
        {"/music/score.Zuz", app.GetScoreTemplate()},
        {"/scans/page.TIFF", app.GetImageTemplate()},
        {"/scans/book.pdf", app.GetImageTemplate()},
        // Everything unclaimed goes to the score template, which reads by extension.
        {"/music/part.xml", app.GetScoreTemplate()},
        {"/a.b/c", app.GetScoreTemplate()},
        {"/in/.STARTRECOGNITION", app.GetScoreTemplate()},
        {"/no/extension", app.GetScoreTemplate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.FindTemplateFor(c.pszPath), c.pExpected) << c.pszPath;
}

TEST(Tonvia4App, PathsWaitInTheQueueUntilTheMainWindowExists)
{
    CTonvia4App& app = PreparedApp();
    // Taking the window pointer away makes the application look as if start-up were still running.
    // It is put back before the queue is checked, because a failed ASSERT leaves the test at once
    // and later tests need the window.
    CWnd* pMainWnd = std::exchange(app.m_pMainWnd, nullptr);
    ASSERT_FALSE(app.IsStartupComplete());
    // The shared queue may already hold paths, so the checks count from here: with 0 waiting
    // before, the new paths must be at 0 and 1, in the order they were opened.
    const size_t nBefore = app.GetPendingFiles().size();
    EXPECT_EQ(app.OpenDocumentFile("/music/first.zuz"), nullptr);
    EXPECT_EQ(app.OpenDocumentFile("/in/.startrecognition"), nullptr);
    app.m_pMainWnd = pMainWnd;
    ASSERT_EQ(app.GetPendingFiles().size(), nBefore + 2);
    EXPECT_EQ(app.GetPendingFiles()[nBefore], "/music/first.zuz");
    EXPECT_EQ(app.GetPendingFiles()[nBefore + 1], "/in/.startrecognition");
    // Handed over once; the opens it posts are dropped here, so that no
    // later test's event loop starts a recognition.
    app.ProcessPendingFiles();
    EXPECT_TRUE(app.GetPendingFiles().empty());
    // A null receiver with type 0 removes every event posted to this thread, not just the opens.
    // That is why other posted work is lost too and has to be made up for below.
    QCoreApplication::removePostedEvents(nullptr, 0);
    // The command states asked for went with them: set them now, so that
    // later asks post again.
    TVQtActionManager::Instance()->FlushActionUpdates();
}

TEST(Tonvia4App, RunOnGuiThreadRunsInPlaceOrFromTheEventLoop)
{
    CTonvia4App& app = PreparedApp();
    int nRuns = 0;
    // On the GUI thread the function has run by the time the call returns, so the count is 1
    // without any event loop.
    app.RunOnGuiThread([&] { ++nRuns; });
    EXPECT_EQ(nRuns, 1);
    // An empty function is called in place like a full one, so its exception reaches the caller
    // directly.
    EXPECT_THROW(app.RunOnGuiThread(std::function<void()>()), std::bad_function_call);

    std::atomic<bool> bRanOnGui{false};
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        app.RunOnGuiThread([&] { bRanOnGui = IsGuiThread(); });
        bDone = true;
    });
    // The worker's function needs this thread's event loop to run. Joining first would block the
    // very thread it waits for, so the join comes after bDone.
    EXPECT_TRUE(ProcessEventsUntil([&] { return bDone.load(); }));
    worker.join();
    EXPECT_TRUE(bRanOnGui);
}

TEST(Tonvia4App, TwoWorkersAskOneAfterTheOther)
{
    CTonvia4App& app = PreparedApp();
    // nOpen counts the boxes whose callback has not returned yet. A second box opened from the
    // event loop inside the first callback would raise it to 2, and nMostOpen would keep that
    // value.
    int nOpen = 0;
    int nMostOpen = 0;
    std::atomic<int> nAsked{0};
    ScriptedMessageBoxes boxes([&](QMessageBox& box) {
        ++nOpen;
        nMostOpen = std::max(nMostOpen, nOpen);
        // While the first question is open the second worker is waiting:
        // let the event loop run so that a question it had posted would come.
        if (++nAsked == 1)
            ProcessEventsUntil([] { return false; }, 200);
        --nOpen;
        // The answer depends on the question, so a result handed to the wrong worker would show up
        // as IDOK and IDCANCEL swapped.
        return box.text() == "first?" ? int(QMessageBox::Ok) : int(QMessageBox::Cancel);
    });
    std::atomic<int> nFirst{0};
    std::atomic<int> nSecond{0};
    std::thread first([&] { nFirst = app.AskOnGuiThread("first?", "Tonvia 64"); });
    // The second worker starts only after the first question was asked, which fixes which of the
    // two comes first.
    ASSERT_TRUE(ProcessEventsUntil([&] { return nAsked.load() > 0 || nFirst.load() != 0; }));
    std::thread second([&] { nSecond = app.AskOnGuiThread("second?", "Tonvia 64"); });
    // Both results start at 0, and neither IDOK nor IDCANCEL is 0, so a nonzero value means that
    // the worker has its answer.
    EXPECT_TRUE(ProcessEventsUntil([&] { return nFirst.load() != 0 && nSecond.load() != 0; }));
    first.join();
    second.join();
    EXPECT_EQ(nFirst, IDOK);
    EXPECT_EQ(nSecond, IDCANCEL);
    EXPECT_EQ(nMostOpen, 1);
    ASSERT_EQ(boxes.Texts().size(), 2u);
}

TEST(Tonvia4App, AskOnTheGuiThreadShowsTheBoxAtOnce)
{
    CTonvia4App& app = PreparedApp();
    ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::Cancel); });
    EXPECT_EQ(app.AskOnGuiThread("Go on?", "Tonvia 64"), IDCANCEL);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Go on?");
}

// Shutdown cannot be undone in the shared application, so it runs in a
// child process of its own.
TEST(Tonvia4AppDeathTest, NoTaskRunsAfterExitInstance)
{
    // In this style the child starts the test program afresh and runs only this test, instead of
    // continuing as a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code is the whole result: 0 only if the task posted before ExitInstance never ran
    // and a worker asking afterwards got IDCANCEL. The answer starts at 0, so the wait ends as
    // soon as the worker has any reply.
    EXPECT_EXIT(
        {
            CTonvia4App& app = PreparedApp();
            bool bRan = false;
            PostTask([&] { bRan = true; });
            app.ExitInstance();
            std::atomic<int> nAnswer{0};
            std::thread worker([&] { nAnswer = app.AskOnGuiThread("Go on?", "Tonvia 64"); });
            ProcessEventsUntil([&] { return nAnswer.load() != 0; });
            worker.join();
            QCoreApplication::processEvents();
            std::exit(!bRan && nAnswer == IDCANCEL ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The reset empties the test program's settings store: a child process.
TEST(Tonvia4AppDeathTest, AFactoryResetClearsTheStoreOnceAndAsksForTheLanguage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks made in the child are gathered in flags, since only its exit code reaches the parent.
    // A single false flag turns the 0 into 1.
    EXPECT_EXIT(
        {
            CTonvia4App& app = PreparedApp();
            app.SetInt(PROPERTY_LAUNCH_COUNTER, 12);
            QFile layouts(GetPageLayoutsFilePath(true).ToQString());
            const bool bLayoutsMade = layouts.open(QIODevice::WriteOnly) && layouts.write("VER 008") == 7;
            layouts.close();
            app.WriteProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 1);
            app.ResetToFactoryDefaults();
            const bool bCleared = app.GetProfileInt("Settings", "92", -1) == -1
                                  && app.GetProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 0) == 0
                                  && CLanguageManager::GetLanguage() == LANGUAGE_NONE && !layouts.exists();
            // With no language left, start-up asks for one over a hidden
            // splash screen, which then shows the chosen language's picture.
            QSplashScreen splash(QPixmap(":/splash/" + app.GetSplashImageName().ToQString()));
            splash.show();
            bool bSplashHidden = false;
            QString strTitle;
            ModalDriver driver([&](TVQtDialog* pDialog) {
                // Read while the dialog is open, because the splash screen is expected to be
                // visible again once ChooseLanguage returns.
                bSplashHidden = !splash.isVisible();
                strTitle = pDialog->windowTitle();
                auto* pCombo = pDialog->findChild<QComboBox*>("comboBox");
                // The null test comes first so that the list is read only if it was found. A wrong
                // list is left unanswered, and the language check after the dialog then fails.
                if (pCombo == nullptr || pCombo->count() != 2 || pCombo->itemText(0) != "English")
                    return false;
                // Chosen by its text, so the test does not depend on the row that German has.
                pCombo->setCurrentIndex(pCombo->findText("Deutsch"));
                pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
                return true;
            });
            ModalFailSafe failSafe;
            app.ChooseLanguage(splash);
            const bool bAsked = !failSafe.Fired() && bSplashHidden && strTitle == "Language Settings"
                                && CLanguageManager::GetLanguage() == LANGUAGE_GERMAN && splash.isVisible()
                                && splash.pixmap().toImage() == QPixmap(":/splash/TonviaSplash_ger.png").toImage();
            // A second start does not reset again.
            app.WriteProfileString("Language", "Language", "English");
            app.ResetToFactoryDefaults();
            std::exit(bLayoutsMade && bCleared && bAsked && CLanguageManager::GetLanguage() == LANGUAGE_ENGLISH ? 0
                                                                                                             : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Tonvia4App, AChosenLanguageIsNotAskedFor)
{
    CTonvia4App& app = PreparedApp();
    // A precondition: with no language set, ChooseLanguage would be right to ask and the test
    // would prove nothing.
    ASSERT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_ENGLISH);
    QSplashScreen splash;
    bool bAsked = false;
    // Rejects a dialog that should not be there, so that the test fails on bAsked instead of
    // waiting in a modal loop.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bAsked = true;
        pDialog->reject();
        return true;
    });
    app.ChooseLanguage(splash);
    // Gives a dialog that was merely posted the chance to appear before the flag is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bAsked);
}

TEST(Tonvia4App, LanguageDialogShowsTheChosenLanguage)
{
    // The test changes the shared language setting, and AChosenLanguageIsNotAskedFor requires
    // English, so the stored text is kept and written back at the end.
    const CString strStored = AfxGetApp()->GetProfileString("Language", "Language", "");
    CLanguageManager::SetLanguage(LANGUAGE_GERMAN);
    CLanguageManager manager;
    CLanguageSettingsDlg dialog(&manager);
    QString strShown;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        strShown = pDialog->findChild<QComboBox*>("comboBox")->currentText();
        // OK is pressed without touching the list. German must survive this, which it would not if
        // the dialog opened on another row and stored that one.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    ModalFailSafe failSafe;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(strShown, "Deutsch");
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_GERMAN);
    AfxGetApp()->WriteProfileString("Language", "Language", strStored);
}

TEST(Tonvia4App, SamplesAreCopiedWholeAndNeverOverAFileThatIsThere)
{
    QTemporaryDir source;
    QTemporaryDir target;
    ASSERT_TRUE(source.isValid() && target.isValid());
    // True only if every byte was written, so a short write stops the test before the copy is
    // judged.
    const auto write = [](const QString& strPath, const QByteArray& bytes) {
        QFile file(strPath);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto read = [](const QString& strPath) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // Sample1 is new, Sample2 the user emptied, Sample3 the user changed,
    // Sample4 is empty at the source and Sample5 missing there.
    ASSERT_TRUE(write(source.filePath("Sample1.tif"), "II*\0one"));
    ASSERT_TRUE(write(source.filePath("Sample2.tif"), "II*\0two"));
    ASSERT_TRUE(write(source.filePath("Sample3.tif"), "II*\0three"));
    ASSERT_TRUE(write(source.filePath("Sample4.tif"), ""));
    // A target of zero bytes still counts as a file that is there, so the copy must not fill it
    // again.
    ASSERT_TRUE(write(target.filePath("Sample2.tif"), ""));
    ASSERT_TRUE(write(target.filePath("Sample3.tif"), "mine"));
    CTonvia4App::CopySamples(source.path(), target.path());
    EXPECT_EQ(read(target.filePath("Sample1.tif")), QByteArray("II*\0one"));
    EXPECT_EQ(read(target.filePath("Sample2.tif")), QByteArray());
    EXPECT_EQ(read(target.filePath("Sample3.tif")), QByteArray("mine"));
    // A source that is empty or missing must leave nothing behind, not even an empty target file.
    EXPECT_FALSE(QFile::exists(target.filePath("Sample4.tif")));
    EXPECT_FALSE(QFile::exists(target.filePath("Sample5.tif")));
}

TEST(Tonvia4App, SamplesGetTheirFolderEvenWithoutADocumentsFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnv env("HOME", home.path().toUtf8().constData());
    ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    const QString strDocuments = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    // These checks guard the real documents folder: unless the path lies in the temporary home,
    // the test stops before anything is created.
    ASSERT_TRUE(strDocuments.startsWith(home.path()));
    // The documents folder itself must be missing, so that CopySampleFiles has to create both it
    // and the sample folder inside.
    ASSERT_FALSE(QDir(strDocuments).exists());
    PreparedApp().CopySampleFiles();
    EXPECT_TRUE(QDir(strDocuments + "/Tonvia Sample Files").exists());
}

TEST(Tonvia4App, EveryThousandthStartIsCongratulated)
{
    CTonvia4App& app = PreparedApp();
    const int nStored = app.GetInt(PROPERTY_LAUNCH_COUNTER);
    {
        ScriptedMessageBoxes boxes;
        // The About box follows the notice and closes on its own timer.
        int nAboutBoxes = 0;
        // The timer handler is called by hand, so the About box closes without the real wait.
        // Dialogs with another object name are passed over and not counted.
        ModalDriver about([&nAboutBoxes](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CAboutDlg")
                return false;
            ++nAboutBoxes;
            pDialog->GetOwner()->OnTimer(CAboutDlg::AUTO_CLOSE_TIMER);
            return false;
        });
        ModalFailSafe failSafe;
        // Counting starts from the stored value: 999 becomes 1000 and brings the notice, while the
        // next call makes 1001 and must add neither a notice nor an About box.
        app.SetInt(PROPERTY_LAUNCH_COUNTER, 999);
        app.CountLaunch();
        EXPECT_EQ(app.GetInt(PROPERTY_LAUNCH_COUNTER), 1000);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "1000!\nCongratulations!");
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Information);
        EXPECT_EQ(nAboutBoxes, 1);
        app.CountLaunch();
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(nAboutBoxes, 1);
        // So does the first start, without a notice.
        app.SetInt(PROPERTY_LAUNCH_COUNTER, 0);
        // From 0 the counter goes to 1: the About boxes rise from 1 to 2 while the number of
        // notices stays at 1.
        app.CountLaunch();
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(nAboutBoxes, 2);
        EXPECT_FALSE(failSafe.Fired());
    }
    app.SetInt(PROPERTY_LAUNCH_COUNTER, nStored);
}

TEST(Tonvia4App, PresetAndDefaultsReachTheProperties)
{
    CTonvia4App& app = PreparedApp();
    // The test main's preset: not the first start, no task window.
    EXPECT_GE(app.GetInt(PROPERTY_LAUNCH_COUNTER), 1);
    EXPECT_FALSE(app.GetVisibleBool(PROPERTY_SHOW_TASK_WINDOW));
    // The cast gives null both for a missing item and for one of another type, so one check covers
    // both. The default is read from the item itself, as the current value may differ.
    const auto* pLastFolder = dynamic_cast<const CPropertyItem_string*>(app.GetInternalSet()->FindItem(PROPERTY_LAST_SCORE_FOLDER));
    ASSERT_NE(pLastFolder, nullptr);
    EXPECT_EQ(pLastFolder->m_default.ToQString(), QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    EXPECT_EQ(app.GetDword(PROPERTY_SCANNING_FLAGS), 0x196u);
}

TEST(Tonvia4App, RunMarkerFileNamesTheProgramWhenAsked)
{
    CTonvia4App& app = PreparedApp();
    const bool bStored = app.GetVisibleBool(PROPERTY_WRITE_PROGRAM_PATH);
    for (const bool bWritePath : {true, false}) {
        SCOPED_TRACE(bWritePath);
        // Each pass gets a new home, so the second cannot pass or fail on the marker left by the
        // first. The new home is empty, so the marker's folder has to be created as well.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        app.SetVisibleBool(PROPERTY_WRITE_PROGRAM_PATH, bWritePath);
        {
            ScopedEnv env("HOME", home.path().toUtf8().constData());
            app.WriteRunMarkerFile();
        }
        QFile marker(home.path() + "/.halvorn/.tvliterun");
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        // With the setting on, the file holds the program's path and a line end; with it off, the
        // line end alone.
        EXPECT_EQ(marker.readAll(),
                  (bWritePath ? QCoreApplication::applicationFilePath().toUtf8() : QByteArray()) + "\n");
    }
    app.SetVisibleBool(PROPERTY_WRITE_PROGRAM_PATH, bStored);
}

TEST(Tonvia4App, WithoutHomeNoMarkerIsWritten)
{
    CTonvia4App& app = PreparedApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strBefore = QDir::currentPath();
    // A relative folder would land in the working folder.
    QDir::setCurrent(folder.path());
    {
        ScopedEnv env("HOME", nullptr);
        app.WriteRunMarkerFile();
    }
    // The working folder belongs to the whole process, so it is put back before the temporary one
    // is deleted at the end of the test.
    QDir::setCurrent(strBefore);
    // Hidden entries must be listed, because the marker's folder starts with a dot and would
    // otherwise go unnoticed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace tv
