#pragma once
// The recorder through which a document's models are changed: it opens and
// closes undo steps, applies each recorded atom at once and hands out the
// document's object ids.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>

namespace tv {

class CAtomOperation;
class CMidi;
class CMidiInstrument;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CString;
class CMultiOperation;
class CObjectIdCounter;
class COperationDocument;
class COperationHistory;
class CScorePathRoot;

class COperationManager {
public:
    // Without a history the manager applies what is recorded and keeps no
    // steps. Without a counter it uses one of its own, starting at 0.
    COperationManager(COperationDocument* pDocument, COperationHistory* pHistory,
                      CObjectIdCounter* pCounter = nullptr);
    ~COperationManager();
    COperationManager(const COperationManager&) = delete;
    COperationManager& operator=(const COperationManager&) = delete;

    void BeginOperation(UINT nNameId);
    // Applies the atom and keeps it in the open step. FALSE when no step is
    // open or the atom does not apply; the atom is then destroyed.
    BOOL RecordOperation(std::unique_ptr<CAtomOperation> pAtom);
    void EndOperation();
    // Rolls back and discards the open step, whatever the nesting. FALSE when
    // the rollback itself could not be applied.
    BOOL CancelOperation();
    int NextObjectId();
    // A new bar at the index of a part without a score part, with the
    // previous bar's meter, as one step; null when none could be made.
    CMidiSystem* InsertMidiBar(CMidiPart* pPart, int nIndex);
    // A new track at the index: through a new staff in a score part, else a
    // named MIDI track with a measure in every bar.
    CMidiTrack* InsertMidiTrack(CMidiPart* pPart, int nIndex, const CString& strName);
    // A new instrument of the document's set under the next id, as one
    // step; null when it could not be made.
    CMidiInstrument* CreateInstrument(CMidi* pMidi, int nProgram, int nPort, int nChannel, BOOL bPercussion,
                                      BOOL bFixed);

    BOOL IsRecording() const { return m_pHistory != nullptr; }
    int GetNesting() const { return m_nNesting; }
    COperationHistory* GetHistory() const { return m_pHistory; }
    void SetScoreOverride(CScorePathRoot* pScore) { m_pScoreOverride = pScore; }
    void ClearScoreOverride() { m_pScoreOverride = nullptr; }

private:
    int m_nNesting = 0;
    COperationDocument* m_pDocument;
    CScorePathRoot* m_pScoreOverride = nullptr;
    std::unique_ptr<CMultiOperation> m_pStep;
    COperationHistory* m_pHistory;
    std::unique_ptr<CObjectIdCounter> m_pOwnCounter;
    CObjectIdCounter* m_pCounter;
};

// Whether changes go through the manager's history: a null manager, or
// one without a history, changes the model directly.
inline BOOL IsRecording(const COperationManager* pManager)
{
    return pManager != nullptr && pManager->IsRecording();
}

} // namespace tv
