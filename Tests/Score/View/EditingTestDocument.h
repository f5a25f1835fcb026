#pragma once
// A document over a fixture score (the two-staff score_v586.zuz unless
// told) with an undo history and no MIDI model, and an editing view that
// draws nowhere and notes the commands posted to it: what editing-context
// and score dialog tests run their commands on.

#include "IO/ZuzReader.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"

#include <vector>

namespace tv::viewtest {

class EditingTestDocument : public CScoreDocument, public COperationDocument {
public:
    // The fixture's name under the data folder's "zuz", the first object
    // id, and whether the layout is made out of date after the load.
    explicit EditingTestDocument(const char* pszFixture = "score_v586.zuz", int nFirstId = 1000,
                                 bool bInvalidate = true)
        : m_counter(nFirstId)
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CString strPath(TV_TEST_DATA "/zuz/");
        strPath += pszFixture;
        CZuzReader reader(strPath, nullptr);
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
        if (bInvalidate)
            score.InvalidateLayout(nullptr);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    BOOL SetBusy(BOOL) override { return FALSE; }
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;
    CScore score;
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter;
};

class EditingTestView : public IEditingView {
public:
    CDC* GetEditingDC() override { return nullptr; }
    void ReleaseEditingDC(CDC*) override {}
    void ScrollToPoint(CPoint, int, BOOL) override {}
    CPoint GetEditingScrollPosition() const override { return {}; }
    CRect GetEditingClientRect() const override { return CRect(0, 0, 800, 600); }
    void SetEditingTimer(UINT_PTR, UINT) override {}
    void KillEditingTimer(UINT_PTR) override {}
    void RepaintView() override {}
    void RepaintRect(const CRect&) override {}
    void UpdateAllViews() override {}
    void UpdateRulers() override {}
    BOOL IsInPrintPreview() const override { return FALSE; }
    IEditingView* GetPartnerEditingView() const override { return nullptr; }
    void PostViewCommand(UINT nID) override { posted.push_back(nID); }

    std::vector<UINT> posted;
};

} // namespace tv::viewtest
