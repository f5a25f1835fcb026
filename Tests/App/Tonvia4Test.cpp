#include "AppTestSupport.h"

#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "../ScopedEnv.h"
#include "../TestWinApp.h"
#include "TonviaMultiDocTemplate.h"

#include <QCoreApplication>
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

TEST(Tonvia4App, DynamicsVelocitiesLookAtTheLowByteOnly)
{
    struct Case {
        int nCode;
        int nVelocity;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {13, 30}, {3, 40}, {5, 60}, {15, 75}, {7, 80},
                          {9, 100}, {12, 110}, {14, 120}, {16, 85}, {256 + 8, 90}, {-1, 85}};
    for (const Case& c : cases)
        EXPECT_EQ(GetDynamicsVelocity(c.nCode), c.nVelocity) << c.nCode;
}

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
    EXPECT_EQ(app.GetDocTemplate(0x40), nullptr);
    EXPECT_EQ(app.GetMidiViewTemplate(4), nullptr);
    EXPECT_EQ(app.CountDocuments(0x3F), 0);
}

TEST(Tonvia4App, FileNamesChooseTheirTemplate)
{
    CTonvia4App& app = PreparedApp();
    struct Case {
        const char* pszPath;
        CDocTemplate* pExpected;
    };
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
    CWnd* pMainWnd = std::exchange(app.m_pMainWnd, nullptr);
    ASSERT_FALSE(app.IsStartupComplete());
    const size_t nBefore = app.GetPendingFiles().size();
    EXPECT_EQ(app.OpenDocumentFile("/music/first.zuz"), nullptr);
    EXPECT_EQ(app.OpenDocumentFile("/in/.startrecognition"), nullptr);
    app.m_pMainWnd = pMainWnd;
    ASSERT_EQ(app.GetPendingFiles().size(), nBefore + 2);
    EXPECT_EQ(app.GetPendingFiles()[nBefore], "/music/first.zuz");
    EXPECT_EQ(app.GetPendingFiles()[nBefore + 1], "/in/.startrecognition");
}

TEST(Tonvia4App, RunOnGuiThreadRunsInPlaceOrFromTheEventLoop)
{
    CTonvia4App& app = PreparedApp();
    int nRuns = 0;
    app.RunOnGuiThread([&] { ++nRuns; });
    EXPECT_EQ(nRuns, 1);
    EXPECT_THROW(app.RunOnGuiThread(std::function<void()>()), std::bad_function_call);

    std::atomic<bool> bRanOnGui{false};
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        app.RunOnGuiThread([&] { bRanOnGui = IsGuiThread(); });
        bDone = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return bDone.load(); }));
    worker.join();
    EXPECT_TRUE(bRanOnGui);
}

TEST(Tonvia4App, TwoWorkersAskOneAfterTheOther)
{
    CTonvia4App& app = PreparedApp();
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
        return box.text() == "first?" ? int(QMessageBox::Ok) : int(QMessageBox::Cancel);
    });
    std::atomic<int> nFirst{0};
    std::atomic<int> nSecond{0};
    std::thread first([&] { nFirst = app.AskOnGuiThread("first?", "Tonvia 64"); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return nAsked.load() > 0 || nFirst.load() != 0; }));
    std::thread second([&] { nSecond = app.AskOnGuiThread("second?", "Tonvia 64"); });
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
TEST(Tonvia4AppDeathTest, AFactoryResetClearsTheStoreOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CTonvia4App& app = PreparedApp();
            app.SetInt(PROPERTY_LAUNCH_COUNTER, 12);
            app.WriteProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 1);
            app.ResetToFactoryDefaults();
            const bool bCleared = app.GetProfileInt("Settings", "92", -1) == -1
                                  && app.GetProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 0) == 0
                                  && CLanguageManager::GetLanguage() == LANGUAGE_NONE;
            app.WriteProfileString("Language", "Language", "English");
            app.ResetToFactoryDefaults();
            std::exit(bCleared && CLanguageManager::GetLanguage() == LANGUAGE_ENGLISH ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Tonvia4App, EveryThousandthStartIsCongratulated)
{
    CTonvia4App& app = PreparedApp();
    const int nStored = app.GetInt(PROPERTY_LAUNCH_COUNTER);
    {
        ScriptedMessageBoxes boxes;
        app.SetInt(PROPERTY_LAUNCH_COUNTER, 999);
        app.CountLaunch();
        EXPECT_EQ(app.GetInt(PROPERTY_LAUNCH_COUNTER), 1000);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "1000!\nCongratulations!");
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Information);
        app.CountLaunch();
        EXPECT_EQ(boxes.Texts().size(), 1u);
    }
    app.SetInt(PROPERTY_LAUNCH_COUNTER, nStored);
}

TEST(Tonvia4App, PresetAndDefaultsReachTheProperties)
{
    CTonvia4App& app = PreparedApp();
    // The test main's preset: not the first start, no task window.
    EXPECT_GE(app.GetInt(PROPERTY_LAUNCH_COUNTER), 1);
    EXPECT_FALSE(app.GetVisibleBool(PROPERTY_SHOW_TASK_WINDOW));
    const auto* pLastFolder = dynamic_cast<const CPropertyItem_string*>(app.GetInternalSet()->FindItem(PROPERTY_LAST_SCORE_FOLDER));
    ASSERT_NE(pLastFolder, nullptr);
    EXPECT_EQ(pLastFolder->m_default.ToQString(), QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    EXPECT_EQ(app.GetDword(PROPERTY_SCANNING_FLAGS), 0x196u);
}

TEST(Tonvia4App, RunMarkerFileNamesTheProgram)
{
    CTonvia4App& app = PreparedApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        ScopedEnv env("HOME", home.path().toUtf8().constData());
        app.WriteRunMarkerFile();
    }
    QFile marker(home.path() + "/.halvorn/.tvliterun");
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QCoreApplication::applicationFilePath().toUtf8() + "\n");
}

} // namespace
} // namespace tv
