#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/ProcessEnvironment.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "TestWinApp.h"
#ifdef TV_TEST_APP_LIBRARY
#include "Tonvia4.h"
#endif
#ifdef TV_TEST_SCORE_LIBRARY
#include "Score/Pagging/MusicFont.h"
#include "Score/ScoreObjectFactory.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    tv::ApplyRecognitionEnvironment(argv);
    tv::RunStartupRegistration();
    tv::RecordMainThreadId();
#ifdef TV_TEST_SCORE_LIBRARY
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
#endif
    // No test may touch the real user's settings or data: every per-user
    // location points into a folder of this run.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "runtime", "tmp"})
        QDir(home.path()).mkdir(sub);
    QFile::setPermissions(home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application's thread part reports itself as unported; tests of
    // that report set the variable themselves.
    if (!qEnvironmentVariableIsSet("TV_NOT_IMPLEMENTED"))
        qputenv("TV_NOT_IMPLEMENTED", "ignore");

    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setApplicationName("Tonvia 64");
#ifdef TV_TEST_APP_LIBRARY
    // The start-up preset: a language chosen, not the first start, no task
    // window, and an empty autosave folder, so that no modal window waits.
    QDir(home.path()).mkpath("config/Halvorn");
    QFile preset(home.path() + "/config/Halvorn/Tonvia 64.conf");
    if (!preset.open(QIODevice::WriteOnly))
        return 2;
    preset.write("[Language]\nLanguage=English\n\n[Settings]\n43=0\n92=1\n");
    preset.close();
    qputenv("TEMP", root + "/tmp");
    tv::CTonvia4App app(argc, argv);
#else
    CTestWinApp app("Tonvia 64", argc, argv);
#endif
#ifdef TV_TEST_SCORE_LIBRARY
    tv::RegisterMusicFont();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
