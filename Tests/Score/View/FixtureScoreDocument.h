#pragma once
// A score document over a fixture of Tests/data/zuz, loaded when made, for
// tests that open it in score views: never busy, always ready, without an
// undo history.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"

namespace tv::viewtest {

class FixtureScoreDocument : public CDocument, public CScoreDocument, public CScoreViewDocument {
public:
    // The file's name in Tests/data/zuz; bLoaded says whether it loaded.
    explicit FixtureScoreDocument(const char* pszFile)
    {
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/") + pszFile, nullptr);
        bLoaded = reader.LoadFile() && m_score.LoadZuz(this, reader);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    CScore* GetScore() const override { return const_cast<CScore*>(&m_score); }
    COperationManager* GetOperationManager() const override { return nullptr; }
    bool IsBusy() const override { return false; }
    BOOL IsReady() const override { return TRUE; }
    void OnTimer(UINT_PTR) override {}

    bool bLoaded = false;

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
    CScore m_score;
};

} // namespace tv::viewtest
