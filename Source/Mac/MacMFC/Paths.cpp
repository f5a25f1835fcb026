#include "Mac/MacMFC/Paths.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tv {

CString PathInAppDataDir(const CString& relative)
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    CString path = locations.isEmpty() ? CString() : CString(locations.first());
    if (!relative.IsEmpty())
        path += "/" + relative;
    return path;
}

} // namespace tv
