#pragma once
// Pictures of the image editor's windows as the tests render them, kept for
// a look when TV_TEST_SHOT_DIR names a folder; nothing is written otherwise.

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace tv {

inline void SaveShotIfAsked(const QImage& image, const char* pszName)
{
    const QString folder = qEnvironmentVariable("TV_TEST_SHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(QString(pszName) + ".png"));
}

inline void SaveShotIfAsked(QWidget* pWidget, const char* pszName)
{
    if (!qEnvironmentVariable("TV_TEST_SHOT_DIR").isEmpty())
        SaveShotIfAsked(pWidget->grab().toImage(), pszName);
}

} // namespace tv
