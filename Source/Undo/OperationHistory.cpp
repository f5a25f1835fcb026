/*
 * Moves one index, m_nApplied, along a vector of steps. Undo applies a freshly built inverse of
 * the step just below the index and leaves the step itself in place, so Redo can apply the same
 * object again. The index moves only after a successful apply, and the modified flag is then
 * worked out by comparing it with the saved step.
 */
#include "Undo/OperationHistory.h"

#include "Mac/MacMFC/String.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationNameList.h"

#include <algorithm>

namespace tv {

COperationHistory::COperationHistory(COperationDocument* pDocument) : m_pDocument(pDocument)
{
}

COperationHistory::~COperationHistory()
{
    while (!m_steps.empty())
        m_steps.pop_back();
}

void COperationHistory::CountAutosaveEdit()
{
    if (m_pDocument != nullptr && m_pDocument->GetScorePathRoot() != nullptr)
        m_pDocument->OnAutosaveEdit();
}

void COperationHistory::Push(std::unique_ptr<CMultiOperation> pStep)
{
    CountAutosaveEdit();
    // With five steps and three applied, the last two go first, so the new step lands at index 3
    // and the count becomes 4.
    DropRedoSteps();
    m_steps.push_back(std::move(pStep));
    m_nApplied = m_steps.size();
}

int COperationHistory::Undo()
{
    if (m_nApplied == 0)
        return 0;
    CountAutosaveEdit();
    const CMultiOperation* pStep = m_steps[m_nApplied - 1].get();
    if (pStep == nullptr || !pStep->CreateInverseStep()->Apply())
        return 0;
    --m_nApplied;
    ReportModified();
    return 1;
}

int COperationHistory::Redo()
{
    if (m_nApplied == m_steps.size())
        return 0;
    CountAutosaveEdit();
    if (!m_steps[m_nApplied]->Apply())
        return 0;
    ++m_nApplied;
    ReportModified();
    return 1;
}

CMultiOperation* COperationHistory::GetCurrentOperation() const
{
    return m_nApplied == 0 ? nullptr : m_steps[m_nApplied - 1].get();
}

void COperationHistory::DropRedoSteps()
{
    while (m_steps.size() > m_nApplied)
        m_steps.pop_back();
    // With three applied, a saved step of 3 survives but 5 is forgotten; otherwise two new steps
    // would bring the count back to 5 and a different state would pass for the saved one.
    if (m_nSavedStep != NO_SAVED_STEP && m_nSavedStep > m_nApplied)
        ForgetSavedStep();
}

void COperationHistory::SetRedoStepsAside()
{
    m_redoAside.clear();
    for (size_t i = m_nApplied; i < m_steps.size(); ++i)
        m_redoAside.push_back(std::move(m_steps[i]));
    // The moved-from slots now hold null, so they are cut off before Redo or FillList can reach
    // them.
    m_steps.resize(m_nApplied);
    m_nAsideAt = m_nApplied;
    m_nSavedAside = m_nSavedStep;
}

void COperationHistory::PutRedoStepsBack()
{
    if (m_nAsideAt == m_nApplied) {
        // A temporary step that was undone still sits past m_nApplied and has to go before the old
        // tail is appended. The saved step is restored afterwards because this call may forget it.
        DropRedoSteps();
        for (auto& pStep : m_redoAside)
            m_steps.push_back(std::move(pStep));
        m_nSavedStep = m_nSavedAside;
    }
    m_redoAside.clear();
    m_nAsideAt = NO_SAVED_STEP;
}

void COperationHistory::ReportModified()
{
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedByHistory(IsAtSavedStep() ? FALSE : TRUE);
}

void COperationHistory::FillList(COperationNameList& list, UINT nCommandId) const
{
    list.ResetContent();
    if (nCommandId == kUndoCommand) {
        const size_t nRows = std::min(m_nApplied, kMaxListRows);
        for (size_t i = 0; i < nRows; ++i)
            list.AddString(m_steps[m_nApplied - 1 - i]->GetName());
    } else if (nCommandId == kRedoCommand) {
        const size_t nRows = std::min(m_steps.size() - m_nApplied, kMaxListRows);
        for (size_t i = 0; i < nRows; ++i)
            list.AddString(m_steps[m_nApplied + i]->GetName());
    }
}

} // namespace tv
