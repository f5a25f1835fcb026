#pragma once
// Fake PDF converters for the tests of the image editor's PDF paths, and a
// switch that runs progress tasks without their modal dialog.

#include "ImageEditor/PdfConversionRun.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "../Recognition/ImageToolkit/ToolkitTestImages.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {

// A valid one-page TIFF that fake converters copy to their target.
inline void WriteSmallTiff(const QString& path)
{
    test::ImagePtr page = test::MakeImage(IMAGE_GREY, 40, 30, 255);
    const DibImage* pages[] = {page.get()};
    ASSERT_EQ(SaveImages(path.toUtf8().constData(), pages, 1, 1), 0);
}

inline QByteArray ReadPdfTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder holding a fake converter: a shell script under the program's
// name, which records its folder and arguments (one a line) and then runs
// the body. $TIFF is a valid TIFF the body may copy to "$6".
class FakeConverter {
public:
    explicit FakeConverter(const QString& strBody)
    {
        WriteSmallTiff(m_dir.filePath("valid.tif"));
        QFile script(m_dir.filePath(CPdfConversionRun::PROGRAM_NAME));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        const QString text = "#!/bin/sh\npwd -P > \"" + m_dir.filePath("called") + "\"\nfor a in \"$@\"; do echo \"$a\" >> \"" +
                             m_dir.filePath("called") + "\"; done\necho $$ > \"" + m_dir.filePath("pid") +
                             "\"\nTIFF=\"" + m_dir.filePath("valid.tif") + "\"\n" + strBody + "\n";
        script.write(text.toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        CPdfConversionRun::SetConverterFolder(m_dir.path());
    }
    ~FakeConverter() { CPdfConversionRun::SetConverterFolder(QString()); }

    QString Folder() const { return m_dir.path(); }
    bool WasCalled() const { return QFile::exists(m_dir.filePath("called")); }
    // The working folder, then the arguments.
    QStringList CallLines() const { return QString::fromUtf8(ReadPdfTestFile(m_dir.filePath("called"))).split('\n', Qt::SkipEmptyParts); }
    qint64 ChildPid() const { return ReadPdfTestFile(m_dir.filePath("pid")).trimmed().toLongLong(); }

private:
    QTemporaryDir m_dir;
};

// Runs the progress dialog's tasks at once, without the modal dialog.
class NoProgressDialogRun {
public:
    NoProgressDialogRun() { CProgressInterface::s_bNoProgressDialog = true; }
    ~NoProgressDialogRun() { CProgressInterface::s_bNoProgressDialog = false; }
};

} // namespace tv
