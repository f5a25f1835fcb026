#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/ProcessEnvironment.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "TestHome.h"
#include "TestWinApp.h"
#ifdef TV_TEST_APP_LIBRARY
#include "Tonvia4.h"
#endif
#ifdef TV_TEST_SCORE_LIBRARY
#include "Score/Pagging/MusicFont.h"
#include "Score/ScoreObjectFactory.h"
#endif

#include <QCoreApplication>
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
    if (!tv::testhome::UseTemporaryHome(home))
        return 2;
    // The application's thread part reports itself as unported; tests of
    // that report set the variable themselves.
    if (!qEnvironmentVariableIsSet("TV_NOT_IMPLEMENTED"))
        qputenv("TV_NOT_IMPLEMENTED", "ignore");

    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setApplicationName("Tonvia 64");
#ifdef TV_TEST_APP_LIBRARY
    if (!tv::testhome::WriteApplicationPreset(home))
        return 2;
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
