#pragma once
// A document's undo steps with the position of the last applied one.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>
#include <memory>

namespace tv {

class CMultiOperation;
class COperationDocument;
class COperationNameList;

class COperationHistory {
public:
    explicit COperationHistory(COperationDocument* pDocument = nullptr);
    ~COperationHistory();
    COperationHistory(const COperationHistory&) = delete;
    COperationHistory& operator=(const COperationHistory&) = delete;

    // Makes the closed step the newest and current one, dropping the redo tail.
    void Push(std::unique_ptr<CMultiOperation> pStep);
    // 1 when a step was undone; 0 when there was nothing to undo or its
    // inverse could not be applied (the model then stays as it was).
    int Undo();
    // 1 when a step was redone; 0 when there was nothing to redo or it could
    // not be applied (the model then stays as it was).
    int Redo();
    BOOL CanUndo() const { return m_nApplied > 0; }
    BOOL CanRedo() const { return m_nApplied < m_steps.size(); }
    CMultiOperation* GetCurrentOperation() const;
    UINT GetUndoCount() const { return static_cast<UINT>(m_nApplied); }
    UINT GetRedoCount() const { return static_cast<UINT>(m_steps.size() - m_nApplied); }
    // Drops the steps after the current one; a saved state among them can
    // no longer be reached.
    void DropRedoSteps();
    // A temporary step (the centred pages of printing and export) must not
    // cost the user the redo steps: SetRedoStepsAside keeps them and the
    // saved step apart, and once the temporary step is undone
    // PutRedoStepsBack drops what was recorded since and restores them.
    // Where the history no longer stands where they were set aside, they
    // no longer follow the current step and are dropped.
    void SetRedoStepsAside();
    void PutRedoStepsBack();
    // The document was saved (or opened) at the current step: undoing or
    // redoing back to it clears the modified flag, away from it sets it.
    void MarkSaved() { m_nSavedStep = m_nApplied; }
    // The document changed beside the history: no step brings the saved
    // state back.
    void ForgetSavedStep() { m_nSavedStep = NO_SAVED_STEP; }
    BOOL IsAtSavedStep() const { return m_nSavedStep == m_nApplied; }
    // Fills the list with step names: the undo list newest first, the redo
    // list next first; at most kMaxListRows rows. Other commands leave it empty.
    void FillList(COperationNameList& list, UINT nCommandId) const;

    // The Undo and Redo commands, whose drop-down lists FillList fills.
    static constexpr UINT kUndoCommand = 57643;
    static constexpr UINT kRedoCommand = 57644;
    static constexpr size_t kMaxListRows = 1000;

private:
    static constexpr size_t NO_SAVED_STEP = static_cast<size_t>(-1);

    void CountAutosaveEdit();
    // After an undo or redo: the document is modified unless it is back at
    // the saved step.
    void ReportModified();

    COperationDocument* m_pDocument;
    std::vector<std::unique_ptr<CMultiOperation>> m_steps; // oldest first
    // The steps before this index are applied; the rest is the redo tail.
    size_t m_nApplied = 0;
    // The number of applied steps when the document was last saved; a new
    // history starts at the document's first state.
    size_t m_nSavedStep = 0;
    // The redo steps set aside, the applied count and the saved step when
    // they were; m_nAsideAt is NO_SAVED_STEP while none are.
    std::vector<std::unique_ptr<CMultiOperation>> m_redoAside;
    size_t m_nAsideAt = NO_SAVED_STEP;
    size_t m_nSavedAside = NO_SAVED_STEP;
};

} // namespace tv
