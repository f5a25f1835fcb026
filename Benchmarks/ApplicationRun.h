#pragma once
// What a benchmark that runs the whole application does before it makes
// the application object: the start-up registrations, and every per-user
// location in a folder of the run with the application's preset settings.

#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Score/ScoreObjectFactory.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace tv {

// False when the folder of the run cannot be set up.
inline bool PrepareApplicationRun(const QTemporaryDir& home)
{
    RunStartupRegistration();
    RecordMainThreadId();
    RegisterScoreObjectCreators(CScoreObjectFactory::Global());
    if (!testhome::UseTemporaryHome(home) || !testhome::WriteApplicationPreset(home))
        return false;
    qputenv("TV_NOT_IMPLEMENTED", "ignore");
    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setApplicationName("Tonvia 64");
    return true;
}

} // namespace tv
