#pragma once
// The generated test pages under Tests/data/pages: each page TIFF with the
// facts file that says where its staves and staff lines lie.

#include "ImageToolkit/ToolkitTestImages.h"
#include "../TestData.h"
#include "Recognition/StaffTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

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

// A five-line staff of the facts as a staff record: its ends and spacing,
// and nine knots at every second of its 17 measured columns, each line at
// the middle of its rows there.
inline TStaffRecord FactsStaffRecord(const QJsonObject& staff)
{
    TStaffRecord r{};
    r.leftX() = staff[QStringLiteral("left")].toInt();
    r.rightX() = staff[QStringLiteral("right")].toInt();
    r.lineSpacing() = static_cast<int>(std::lround(staff[QStringLiteral("spacing")].toDouble()));
    r.knotCount() = STAFF_RECORD_MAX_KNOTS;
    const QJsonArray lines = staff[QStringLiteral("lines")].toArray();
    for (int k = 0; k < STAFF_RECORD_MAX_KNOTS; ++k) {
        TStaffKnot& knot = r.knots[k];
        knot.lineCount() = 5;
        for (int j = 0; j < 5; ++j) {
            const QJsonArray at = lines[j].toObject()[QStringLiteral("knots")].toArray()[2 * k].toArray();
            knot.x() = at[0].toInt();
            knot.lineY(j) = (at[1].toInt() + at[2].toInt()) / 2;
        }
    }
    return r;
}

// The thickness of a staff's five lines at its first measured column,
// summed, as the staff finder measures a staff's column ink.
inline int FactsColumnInk(const QJsonObject& staff)
{
    int ink = 0;
    for (const QJsonValue line : staff[QStringLiteral("lines")].toArray()) {
        const QJsonArray knot = line.toObject()[QStringLiteral("knots")].toArray()[0].toArray();
        ink += knot[2].toInt() - knot[1].toInt() + 1;
    }
    return ink;
}

} // namespace tv::test
