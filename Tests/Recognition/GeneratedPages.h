#pragma once
// The generated test pages under Tests/data/pages: each page TIFF with the
// facts file that says where its staves and staff lines lie.

#include "ImageToolkit/ToolkitTestImages.h"
#include "../TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace tv::test {

// Every facts file of the generated pages.
inline QStringList GeneratedPageFacts()
{
    QStringList paths;
    const QDir dir(TestDataPath(QStringLiteral("pages")));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

inline QJsonObject ReadPageFacts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The page the facts describe, ink set; null when it does not read.
inline ImagePtr ReadFactsPage(const QString& factsPath, const QJsonObject& facts)
{
    const QString tiff = QFileInfo(factsPath).dir().filePath(facts[QStringLiteral("image")].toString());
    return ReadTiffPage(tiff.toStdString());
}

} // namespace tv::test
