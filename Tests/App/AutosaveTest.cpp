#include "AppTestSupport.h"

#include "Autosave.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "Tonvia4Doc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

// An autosave folder of the test's own.
class Autosave : public ::testing::Test {
protected:
    Autosave() : m_temp("TEMP", m_folder.path().toUtf8().constData()) { apptest::PreparedApp(); }

    QString AutosavePath(const CString& strName) const { return m_folder.path() + "/Autosave/" + strName.ToQString(); }

    QTemporaryDir m_folder;
    ScopedEnv m_temp;
};

TEST_F(Autosave, FileNumbersWrapAfter9999)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetInt(PROPERTY_LAST_AUTOSAVE_NUMBER, 9998);
    CAutosave last;
    EXPECT_EQ(last.GetFileName(), CString("recover9999.zuz"));
    CAutosave wrapped;
    EXPECT_EQ(wrapped.GetFileName(), CString("recover0000.zuz"));
    EXPECT_EQ(app.GetInt(PROPERTY_LAST_AUTOSAVE_NUMBER), 0);
}

TEST_F(Autosave, OnlyFilesCountAsLeftOver)
{
    EXPECT_EQ(CAutosave::GetAutosaveFolder().ToQString(), m_folder.path() + "/Autosave/");
    EXPECT_FALSE(CAutosave::HasAutosavedFiles());
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("Autosave/sub.dir"));
    EXPECT_FALSE(CAutosave::HasAutosavedFiles());
    QFile file(AutosavePath("recover0001.zuz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(CAutosave::HasAutosavedFiles());
}

TEST_F(Autosave, EveryNthEditWritesTheScoreAndClosingDeletesIt)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, 1);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_EDITS, 3);
    auto pDocument = std::make_unique<CTonvia4Doc>();
    pDocument->m_bAutoDelete = FALSE;
    ASSERT_TRUE(pDocument->OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
    const QString strPath = AutosavePath(pDocument->GetAutosave().GetFileName());
    pDocument->OnAutosaveEdit();
    pDocument->OnAutosaveEdit();
    pDocument->OnTimer(1);
    EXPECT_FALSE(QFile::exists(strPath));
    pDocument->OnAutosaveEdit();
    EXPECT_TRUE(QFile::exists(strPath));
    EXPECT_FALSE(pDocument->IsModified());
    pDocument.reset();
    EXPECT_FALSE(QFile::exists(strPath));
    app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, 0);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_EDITS, 30);
}

} // namespace
} // namespace tv
