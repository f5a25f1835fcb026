#pragma once
// Fixture files under Tests/data, found through the path the build compiles
// in, so a test program gives the same result from any working folder.

#include <QString>

namespace tv {

inline QString TestDataPath(const QString& strRelative)
{
    return QStringLiteral(TV_TEST_DATA "/") + strRelative;
}

} // namespace tv
