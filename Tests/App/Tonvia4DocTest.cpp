#include "AppTestSupport.h"

#include "Score/Score.h"
#include "TestData.h"
#include "Tonvia4Doc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Tonvia4Doc, AZuzFileOpensIntoTheDocumentsOwnScore)
{
    CTonvia4App& app = apptest::PreparedApp();
    CTonvia4Doc document;
    document.m_bAutoDelete = FALSE;
    const QString strPath = TestDataPath("zuz/score_v586.zuz");
    ASSERT_TRUE(document.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_TRUE(document.HasOwnScore());
    EXPECT_GT(document.GetScore()->GetPartCount(), 0);
    EXPECT_NE(document.GetOperationManager(), nullptr);
    EXPECT_TRUE(document.IsReady());
    EXPECT_EQ(app.GetString(PROPERTY_LAST_FILE).ToQString(), strPath);
    EXPECT_EQ(app.GetString(PROPERTY_LAST_SCORE_FOLDER).ToQString(), TestDataPath("zuz/"));
}

TEST(Tonvia4Doc, OtherExtensionsOpenNothingAndSayNothing)
{
    apptest::PreparedApp();
    QTemporaryDir folder;
    apptest::ScriptedMessageBoxes boxes;
    for (const char* pszName : {"notes.txt", "song.MID", "part.xml", "noextension"}) {
        const QString strPath = folder.path() + "/" + pszName;
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a score");
        file.close();
        CTonvia4Doc document;
        document.m_bAutoDelete = FALSE;
        EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData())) << pszName;
        EXPECT_FALSE(document.HasOwnScore()) << pszName;
        EXPECT_TRUE(document.IsReady()) << pszName;
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(Tonvia4Doc, ADamagedZuzFileIsRefused)
{
    apptest::PreparedApp();
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/broken.zuz";
    QFile source(TestDataPath("zuz/score_v586.zuz"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source.read(40));
    file.close();
    apptest::ScriptedMessageBoxes boxes;
    CTonvia4Doc document;
    document.m_bAutoDelete = FALSE;
    EXPECT_FALSE(document.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_TRUE(document.IsReady());
}

} // namespace
} // namespace tv
