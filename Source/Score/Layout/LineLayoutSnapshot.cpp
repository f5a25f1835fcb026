/*
 * Stores the display widths of a part's systems line by line, then writes them back scaled to the
 * line widths of a later layout. Entries hold widths but no pointers to systems or lines, so
 * Restore finds each system by a running index and relies on the order being that of the capture.
 */
#include "Score/Layout/LineLayoutSnapshot.h"

#include "Mac/MacMFC/ProgressInterface.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace tv {

namespace {

void Paginate(CPart& part)
{
    const CScore* pScore = part.GetScore();
    part.RefreshLayout(pScore != nullptr && pScore->GetLayoutMode() == LAYOUT_MODE_CONTINUOUS);
}

} // namespace

CLineLayoutSnapshot::CLineLayoutSnapshot(CProgressInterface* pProgress, CPart* pPart)
    : m_pProgress(pProgress), m_pPart(pPart)
{
}

void CLineLayoutSnapshot::Capture(bool bPaginateFirst)
{
    m_entries.clear();
    if (bPaginateFirst)
        Paginate(*m_pPart);
    for (const auto& pPage : m_pPart->GetLayoutPages()) {
        for (const auto& pLine : pPage->GetLines()) {
            // The width the systems' display widths fill.
            Entry entry{pLine->GetUsableWidth(), {}};
            for (const tagLayoutColumn& column : pLine->GetColumns())
                entry.widths.push_back(column.pSystem->GetDisplayWidth());
            m_entries.push_back(std::move(entry));
        }
    }
}

void CLineLayoutSnapshot::Restore(COperationManager* pRecorder)
{
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    if (pManager == nullptr)
        return;
    if (m_pProgress != nullptr)
        m_pProgress->BeginSubRange(GetEntryCount());
    int nFirst = 0;
    for (const Entry& entry : m_entries) {
        // Resizing the previous entry's systems can shift the breaks after them, so the line is
        // looked up in a fresh layout.
        Paginate(*m_pPart);
        const CLayoutLine* pLine = m_pPart->FindLineOfSystem(pManager->GetSystem(nFirst));
        // A part that lost systems since the capture, or a line of no
        // width, leaves the widths as they are.
        if (pLine != nullptr && entry.nLineWidth > 0) {
            // If the line was 1000 wide at capture and is 500 now, the ratio is 0.5 and a system
            // of 255 gets 127: the cast drops the fraction.
            const double dRatio = static_cast<double>(pLine->GetUsableWidth()) / entry.nLineWidth;
            for (size_t i = 0; i < entry.widths.size(); ++i) {
                if (CSystem* pSystem = pManager->GetSystem(nFirst + static_cast<int>(i)))
                    pSystem->SetWidthRecorded(pRecorder, static_cast<int>(dRatio * entry.widths[i]));
            }
        }
        // Advances for skipped entries too, or later ones would hit the wrong systems: after
        // entries of 4 and 3 systems the next starts at index 7.
        nFirst += static_cast<int>(entry.widths.size());
        if (m_pProgress != nullptr)
            m_pProgress->AdvanceStep(1);
    }
    if (m_pProgress != nullptr)
        m_pProgress->EndSubRange();
}

} // namespace tv
