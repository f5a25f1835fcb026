#pragma once
// Pattern folders of a test's own: the user "Style" folder emptied before
// and after, and the working folder moved into a temporary one, so that the
// application "Style" folder (relative to it) is the test's too. Pattern
// files are written from their fields.

#include "Mac/MacMFC/Paths.h"
#include "Score/DrumData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace tv {

// The bytes of a pattern file; nCount stands in for the hit count when
// not negative.
inline QByteArray DrumPatternFileBytes(WORD wVersion, BYTE byStyle, WORD wBeats, WORD wMeasures,
                                       const std::vector<DrumHit>& hits, long long nCount = -1)
{
    QByteArray bytes("TVDP");
    auto word = [&bytes](WORD w) { bytes.append(char(w & 0xFF)).append(char(w >> 8)); };
    word(wVersion);
    bytes.append(char(byStyle));
    word(wBeats);
    word(wMeasures);
    const DWORD dwCount = nCount >= 0 ? static_cast<DWORD>(nCount) : static_cast<DWORD>(hits.size());
    word(static_cast<WORD>(dwCount & 0xFFFF));
    word(static_cast<WORD>(dwCount >> 16));
    for (const DrumHit& hit : hits) {
        word(hit.measure);
        bytes.append(char(hit.beat));
        word(hit.offset);
        bytes.append(char(hit.note));
        word(hit.duration);
        bytes.append(char(hit.velocity));
    }
    return bytes;
}

class DrumPatternFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_workFolder.isValid());
        m_oldWorkFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_workFolder.path()));
        QDir(UserFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(UserFolder()).removeRecursively();
        QDir::setCurrent(m_oldWorkFolder);
    }

    static QString UserFolder() { return GetDrumPatternFolder(DRUM_FOLDER_USER).ToQString(); }
    static QString ApplicationFolder() { return GetDrumPatternFolder(DRUM_FOLDER_APPLICATION).ToQString(); }

    // Writes the file into the folder, which is made when missing.
    static void WritePatternFile(const QString& strFolder, const QString& strName, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(strFolder));
        QFile file(strFolder + "/" + strName + ".tvd");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadPatternFile(const QString& strFolder, const QString& strName)
    {
        QFile file(strFolder + "/" + strName + ".tvd");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_workFolder;
    QString m_oldWorkFolder;
};

} // namespace tv
