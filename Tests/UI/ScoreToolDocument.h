#pragma once
// The score document the score tool dialogs' tests work on: a score read
// from a small fixture, an operation manager with an undo history, no MIDI
// model.

#include "IO/ZuzReader.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../TestData.h"

namespace tv {

// A score document with an undo history and no MIDI model.
class ScoreToolDocument : public CScoreDocument, public COperationDocument {
public:
    ScoreToolDocument()
    {
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/many_pages.zuz"), nullptr);
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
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
    CObjectIdCounter m_counter{100};
};

} // namespace tv
