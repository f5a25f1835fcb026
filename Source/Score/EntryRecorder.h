#pragma once
// Editing without a recorder still needs ids: a manager without history
// applies each change directly with the document's counter.

#include "Score/SystemManager.h"
#include "Undo/OperationManager.h"

#include <memory>

namespace tv {

class CEntryRecorder {
public:
    // The recorder when given, else a direct manager over the owner's
    // counter; null without either.
    CEntryRecorder(COperationManager* pRecorder, CSystemManager* pManager) : m_pRecorder(pRecorder)
    {
        if (m_pRecorder == nullptr && pManager != nullptr) {
            m_pDirect = std::make_unique<COperationManager>(nullptr, nullptr, pManager->GetObjectIdCounter());
            m_pRecorder = m_pDirect.get();
        }
    }
    COperationManager* Get() const { return m_pRecorder; }

private:
    std::unique_ptr<COperationManager> m_pDirect;
    COperationManager* m_pRecorder;
};

} // namespace tv
