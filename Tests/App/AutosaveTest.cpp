#include "AppTestSupport.h"

#include "Autosave.h"
#include "Score/Score.h"
#include "../ScopedEnv.h"
#include "../TestData.h"
#include "Tonvia4Doc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

TEST_F(Autosave, ANumberWhoseFileIsThereIsSkipped)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetInt(PROPERTY_LAST_AUTOSAVE_NUMBER, 40);
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("Autosave"));
    for (const char* pszName : {"recover0041.zuz", "recover0042.zuz"}) {
        QFile file(AutosavePath(pszName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CAutosave autosave;
    EXPECT_EQ(autosave.GetFileName(), CString("recover0043.zuz"));
    EXPECT_EQ(app.GetInt(PROPERTY_LAST_AUTOSAVE_NUMBER), 43);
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

// An opened score under the rule and divisors the test sets.
class AutosaveRules : public Autosave {
protected:
    AutosaveRules() { Reopen(); }
    ~AutosaveRules() override { SetRule(0, 5, 30); }

    // A new document of the score with unsaved changes, its counters at 0.
    void Reopen()
    {
        m_pDocument = std::make_unique<CTonvia4Doc>();
        m_pDocument->m_bAutoDelete = FALSE;
        EXPECT_TRUE(m_pDocument->OnOpenDocument(TestDataPath("zuz/score_v586.zuz").toUtf8().constData()));
        m_pDocument->SetModifiedFlag(TRUE);
        m_strPath = AutosavePath(m_pDocument->GetAutosave().GetFileName());
    }

    static void SetRule(int nRule, int nMinutes, int nEdits)
    {
        CTonvia4App& app = apptest::PreparedApp();
        app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, nRule);
        app.SetVisibleInt(PROPERTY_AUTOSAVE_MINUTES, nMinutes);
        app.SetVisibleInt(PROPERTY_AUTOSAVE_EDITS, nEdits);
    }

    // The edits or minute ticks (counted from 1) after which the file was
    // written; each write is removed again so that the next one shows.
    std::vector<int> WritesOver(int nCount, bool bTicks)
    {
        std::vector<int> writes;
        for (int i = 1; i <= nCount; ++i) {
            if (bTicks)
                m_pDocument->OnTimer(1);
            else
                m_pDocument->OnAutosaveEdit();
            if (QFile::remove(m_strPath))
                writes.push_back(i);
        }
        return writes;
    }

    std::unique_ptr<CTonvia4Doc> m_pDocument;
    QString m_strPath;
};

TEST_F(AutosaveRules, EditsAndMinutesCountTowardsTheirOwnRules)
{
    struct Case {
        int nRule, nMinutes, nEdits;
        std::vector<int> edits, ticks;   // writes over 60 edits, then 7 ticks
    };
    const Case cases[] = {
        {1, 5, 30, {30, 60}, {}},
        {0, 3, 30, {}, {3, 6}},
        // Whichever comes first: the two counters run apart.
        {2, 3, 25, {25, 50}, {3, 6}},
        {3, 1, 1, {}, {}},
        // A divisor below 1 in the store counts as 1.
        {2, 0, -4, std::vector<int>(), {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SetRule(c.nRule, c.nMinutes, c.nEdits);
        Reopen();
        const std::vector<int> edits = WritesOver(60, false);
        if (c.nEdits < 1)
            EXPECT_EQ(edits.size(), 60u) << c.nRule;
        else
            EXPECT_EQ(edits, c.edits) << c.nRule;
        EXPECT_EQ(WritesOver(7, true), c.ticks) << c.nRule;
    }
}

TEST_F(AutosaveRules, TheFileHoldsTheScoreAndLeavesTheDocumentAlone)
{
    SetRule(1, 5, 1);
    m_pDocument->SetModifiedFlag(TRUE);
    m_pDocument->OnAutosaveEdit();
    ASSERT_TRUE(QFile::exists(m_strPath));
    EXPECT_TRUE(m_pDocument->IsModified());
    EXPECT_TRUE(m_pDocument->GetPathName().IsEmpty());
    apptest::ScriptedMessageBoxes boxes;
    CTonvia4Doc copy;
    copy.m_bAutoDelete = FALSE;
    ASSERT_TRUE(copy.OnOpenDocument(m_strPath.toUtf8().constData()));
    EXPECT_EQ(copy.GetScore()->GetPartCount(), m_pDocument->GetScore()->GetPartCount());
    // Beside it, the document's origin.
    EXPECT_TRUE(QFile::exists(m_strPath + ".origin"));
    // Closing the document deletes both.
    m_pDocument.reset();
    EXPECT_FALSE(QFile::exists(m_strPath));
    EXPECT_FALSE(QFile::exists(m_strPath + ".origin"));
}

TEST_F(AutosaveRules, OnlyUnsavedWorkStaysInTheFolder)
{
    SetRule(0, 1, 30);
    const QString strOrigin = m_strPath + ".origin";
    const auto tick = [this] {
        m_pDocument->OnTimer(1);
        return QFile::exists(m_strPath) && QFile::exists(m_strPath + ".origin");
    };
    // The unsaved document's work and origin are written.
    ASSERT_TRUE(tick());
    // No change since the last save: the copy goes at the next tick, as if
    // the last change was undone.
    m_pDocument->SetModifiedFlag(FALSE);
    m_pDocument->OnTimer(1);
    EXPECT_FALSE(QFile::exists(m_strPath));
    EXPECT_FALSE(QFile::exists(strOrigin));
    // Saving the document removes the copy at once.
    m_pDocument->SetModifiedFlag(TRUE);
    ASSERT_TRUE(tick());
    QTemporaryDir saved;
    const QString strSaved = saved.filePath("saved.zuz");
    apptest::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(m_pDocument->WriteFile(CString(strSaved), SAVE_FORMAT_ZUZ, false));
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_FALSE(QFile::exists(m_strPath));
    EXPECT_FALSE(QFile::exists(strOrigin));
    EXPECT_FALSE(CAutosave::HasAutosavedFiles());
    // An origin left without its file is nothing to retrieve.
    QFile orphan(strOrigin);
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    EXPECT_FALSE(CAutosave::HasAutosavedFiles());
}

TEST_F(AutosaveRules, NothingIsWrittenWhileTheApplicationIsBusy)
{
    CTonvia4App& app = apptest::PreparedApp();
    SetRule(2, 1, 1);
    app.SetBusy(TRUE);
    EXPECT_TRUE(WritesOver(3, false).empty());
    EXPECT_TRUE(WritesOver(3, true).empty());
    app.SetBusy(FALSE);
    EXPECT_EQ(WritesOver(1, false), (std::vector<int>{1}));
}

TEST_F(Autosave, AMidiOnlyDocumentNeverAutosaves)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, 2);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_EDITS, 1);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_MINUTES, 1);
    app.SetFlag(APP_FLAG_NEW_MIDI);
    CTonvia4Doc document;
    document.m_bAutoDelete = FALSE;
    ASSERT_TRUE(document.OnNewDocument());
    ASSERT_TRUE(document.HasOwnMidi());
    // Unsaved changes, yet no score to keep: neither the file nor its origin.
    document.SetModifiedFlag(TRUE);
    document.OnAutosaveEdit();
    document.OnTimer(1);
    document.GetAutosave().SaveNow();
    EXPECT_FALSE(QFile::exists(AutosavePath(document.GetAutosave().GetFileName())));
    EXPECT_FALSE(QFile::exists(AutosavePath(document.GetAutosave().GetFileName()) + ".origin"));
    app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, 0);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_EDITS, 30);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_MINUTES, 5);
}

} // namespace
} // namespace tv
