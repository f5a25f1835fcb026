#include "Win/DynamicDataExchange.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/Wnd.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(RegistryString, MissingValuesAnswerFalseAndKeepTheText)
{
    // Starts non-empty, so a failed read that cleared the text would show.
    CString strText("kept");
    EXPECT_FALSE(ReadLocalMachineString("SOFTWARE\\Vendor\\Instrument", "InstallDir", &strText));
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Path", &strText));
    EXPECT_EQ(std::string(strText), "kept");
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Path", nullptr));
}

TEST(CapsLock, OffscreenReadsOffAndKeyStateFollows)
{
    EXPECT_FALSE(IsCapsLockOn());
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
}

TEST(GlobalAtoms, CountedUsesWithoutCase)
{
    const ATOM nAtom = GlobalAddAtomA("Tonvia-atom-test");
    ASSERT_NE(nAtom, 0);
    // String atoms lie from 0xC000 up; lower numbers are integer atoms.
    EXPECT_GE(nAtom, 0xC000);
    EXPECT_EQ(GlobalAddAtomA("TONVIA-ATOM-TEST"), nAtom);
    // GlobalDeleteAtom returns 0 on success and the atom itself on failure. The two adds count 2
    // uses, so this leaves 1 and the next delete leaves 0.
    EXPECT_EQ(GlobalDeleteAtom(nAtom), 0);
    EXPECT_EQ(GlobalFindAtomA("tonvia-atom-test"), nAtom) << "one use is left";
    EXPECT_EQ(GlobalDeleteAtom(nAtom), 0);
    EXPECT_EQ(GlobalFindAtomA("tonvia-atom-test"), 0);
    EXPECT_EQ(GlobalDeleteAtom(nAtom), nAtom) << "not in the table any more";
    EXPECT_EQ(GlobalAddAtomA(""), 0);
    // An atom name holds at most 255 characters, so 256 is the first length refused.
    EXPECT_EQ(GlobalAddAtomA(std::string(256, 'a').c_str()), 0);
}

TEST(DDEState, EnableLogsBothAtomsAndTheRecordDeletesThem)
{
    const QByteArray appName =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(QLatin1Char('.'), 0, 0).toUtf8();
    const logging::LogSeverity minLevel = logging::GetMinLogLevel();
    // The line checked below is logged only if info messages pass; the old level returns at the
    // end.
    logging::SetMinLogLevel(logging::LOGGING_INFO);
    CWnd mainWnd;
    ATOM nApp = 0;
    ATOM nTopic = 0;
    {
        // The inner block ends the record's life before the final lookups, so the atom numbers are
        // kept outside it.
        CDDEState state;
        ::testing::internal::CaptureStderr();
        DDEEnable(&state, &mainWnd);
        const std::string log = ::testing::internal::GetCapturedStderr();
        nApp = state.GetAppAtom();
        nTopic = state.GetSystemTopicAtom();
        ASSERT_NE(nApp, 0);
        ASSERT_NE(nTopic, 0);
        EXPECT_EQ(state.GetMainWnd(), &mainWnd);
        EXPECT_EQ(GlobalFindAtomA(appName.constData()), nApp);
        EXPECT_EQ(GlobalFindAtomA("system"), nTopic);
        const std::string expected = "DDEEnable atom app: " + std::to_string(nApp) + " (" + appName.toStdString()
                                     + "), atom system topic: " + std::to_string(nTopic) + " (system)";
        EXPECT_NE(log.find(expected), std::string::npos) << log;

        // A second call replaces the atoms and deletes the old ones, so one
        // use of each stays.
        ::testing::internal::CaptureStderr();
        DDEEnable(&state, &mainWnd);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.GetAppAtom(), nApp);
    }
    EXPECT_EQ(GlobalFindAtomA(appName.constData()), 0);
    EXPECT_EQ(GlobalFindAtomA("system"), 0);
    EXPECT_EQ(GlobalDeleteAtom(nTopic), nTopic);
    logging::SetMinLogLevel(minLevel);
}

} // namespace
} // namespace tv
