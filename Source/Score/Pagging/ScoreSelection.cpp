/*
 * Turns the display items caught by a selection into chunks and measures, and answers questions
 * about the result. The lists feed one another: CollectChunks reads the layout items,
 * CollectMeasures reads the chunks, and FillMeasureBlock widens the measures, so each has to run
 * after the list it reads is filled. Items are held as references that can turn null, chunks and
 * measures as plain pointers the selection does not own. Marking, highlighting and the queries
 * work on whatever the lists hold at that moment.
 */
#include "Score/Pagging/ScoreSelection.h"

#include "Score/Chunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/ToolPaletteState.h"
#include "Score/Pagging/HighlightContext.h"
#include "Score/Pagging/SelectionRect.h"

#include <algorithm>
#include <climits>

namespace tv {

namespace {

template <class T>
bool Contains(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The measure a chunk stands in: a measure chunk's own, a stem's through
// its vertical event; null for other chunks.
CMeasure* MeasureOfChunk(CChunk* pChunk)
{
    if (pChunk->IsMeasureChunk()) {
        const CMeasureChunk* pMeasureChunk = TagCast<CMeasureChunk>(pChunk);
        return pMeasureChunk != nullptr ? pMeasureChunk->GetMeasure() : nullptr;
    }
    const CStemChunk* pStem = TagCast<CStemChunk>(pChunk);
    return pStem != nullptr ? pStem->GetMeasure() : nullptr;
}

// -1 stands for a measure without a staff, which FillMeasureBlock leaves out of its bounds.
int StaffIndexOf(const CMeasure* pMeasure)
{
    return pMeasure->GetStaff() != nullptr ? pMeasure->GetStaff()->GetIndex() : -1;
}

} // namespace

void CScoreSelection::AddLayoutItem(CDisplayItem* pItem)
{
    m_layoutItems.emplace_back(pItem);
}

void CScoreSelection::AddChunk(CChunk* pChunk)
{
    m_chunks.push_back(pChunk);
}

void CScoreSelection::AddMeasure(CMeasure* pMeasure)
{
    m_measures.push_back(pMeasure);
}

bool CScoreSelection::IsEmpty() const
{
    return m_layoutItems.empty() && m_chunks.empty() && m_measures.empty();
}

CDisplayItem* CScoreSelection::GetLayoutItem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLayoutItemCount())
        return nullptr;
    return m_layoutItems[static_cast<size_t>(nIndex)].Get();
}

// Passing null drops the rectangle but leaves the area at its last value, so GetArea still answers
// with the earlier corners.
void CScoreSelection::SetRect(CSelectionRect* pRect)
{
    m_pRect = pRect;
    if (pRect == nullptr)
        return;
    const CPoint ptStart = pRect->GetStart().ptPixel;
    const CPoint ptCorner = pRect->GetCorner().ptPixel;
    m_area = CRect(ptStart.x, ptStart.y, ptCorner.x, ptCorner.y);
}

void CScoreSelection::CollectChunks(const CToolPaletteState& state)
{
    m_chunks.clear();
    const DWORD dwToolFlags = state.GetModeFlags() & CToolPaletteState::MODE_MASK;
    const int nToolId = state.GetSelectedTool();
    for (const CLayoutRef<CDisplayItem>& ref : m_layoutItems) {
        const CDisplayItem* pItem = ref.Get();
        CChunk* pChunk = pItem != nullptr ? pItem->GetChunk() : nullptr;
        // An item freed since, or one without a chunk, drops out here just like a chunk that
        // refuses the tool.
        if (pChunk == nullptr || !pChunk->AcceptsTool(nullptr, dwToolFlags, nToolId, 0))
            continue;
        // A chunk shown by several items is listed once, or a deletion of
        // the selection would delete it twice.
        if (!Contains(m_chunks, pChunk))
            m_chunks.push_back(pChunk);
    }
}

void CScoreSelection::CollectMeasures()
{
    // Gathered apart from m_measures, so that chunks yielding no measure, or an empty chunk list,
    // leave measures added through AddMeasure in place.
    std::vector<CMeasure*> found;
    for (CChunk* pChunk : m_chunks) {
        CMeasure* pMeasure = pChunk != nullptr ? MeasureOfChunk(pChunk) : nullptr;
        if (pMeasure != nullptr && !Contains(found, pMeasure))
            found.push_back(pMeasure);
    }
    if (!found.empty())
        m_measures = std::move(found);
}

// Widens the list to its bounding block. Measures at staff 1, system 4 and staff 3, system 2 give
// staves 1 to 3 by systems 2 to 4: up to nine measures, fewer where the manager or a staff returns
// null.
void CScoreSelection::FillMeasureBlock(const CSystemManager* pManager)
{
    // These start values form an empty range: when no listed measure counts, the loop from INT_MAX
    // to -1 never runs and the list ends up empty.
    int nFirstStaff = INT_MAX, nLastStaff = -1, nFirstSystem = INT_MAX, nLastSystem = -1;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr || StaffIndexOf(pMeasure) < 0 || pMeasure->GetSystemIndex() < 0)
            continue;
        nFirstStaff = std::min(nFirstStaff, StaffIndexOf(pMeasure));
        nLastStaff = std::max(nLastStaff, StaffIndexOf(pMeasure));
        nFirstSystem = std::min(nFirstSystem, pMeasure->GetSystemIndex());
        nLastSystem = std::max(nLastSystem, pMeasure->GetSystemIndex());
    }
    // The bounds must be known before this, as the old entries go here; with a null manager the
    // list stays empty.
    m_measures.clear();
    if (pManager == nullptr)
        return;
    for (int nStaff = nFirstStaff; nStaff <= nLastStaff; ++nStaff) {
        const CStaff* pStaff = pManager->GetStaff(nStaff);
        if (pStaff == nullptr)
            continue;
        for (int nSystem = nFirstSystem; nSystem <= nLastSystem; ++nSystem) {
            CMeasure* pMeasure = pStaff->GetMeasure(nSystem);
            if (pMeasure == nullptr)
                continue;
            m_measures.push_back(pMeasure);
            pMeasure->SetMeasureMarked();
        }
    }
}

void CScoreSelection::MarkSelected()
{
    for (CChunk* pChunk : m_chunks) {
        if (pChunk != nullptr)
            pChunk->Select();
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SelectMeasure();
    }
}

// Chunks get no call of their own here; a reference whose item was freed yields null and is
// skipped.
void CScoreSelection::Highlight(IHighlightContext* pContext, BOOL bOn)
{
    if (pContext == nullptr)
        return;
    for (const CLayoutRef<CDisplayItem>& ref : m_layoutItems) {
        if (CDisplayItem* pItem = ref.Get())
            pContext->HighlightObject(pItem, bOn);
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pContext->HighlightMeasure(pMeasure, bOn);
    }
}

int CScoreSelection::GetCommonVoice() const
{
    if (m_chunks.empty())
        return -2;
    const int nVoice = m_chunks.front()->GetVoice();
    for (const CChunk* pChunk : m_chunks) {
        if (pChunk->GetVoice() != nVoice)
            return -1;
    }
    return nVoice;
}

CMeasure* CScoreSelection::GetTopLeftMeasure(int nStaff) const
{
    CMeasure* pBest = nullptr;
    // With a staff given, the best staff starts equal to it, so only the system index decides.
    // With -1, staff outranks system: of staff 2, system 0 and staff 1, system 5 the second wins.
    // On a full tie the first listed stays.
    int nBestStaff = nStaff == -1 ? INT_MAX : nStaff;
    int nBestSystem = INT_MAX;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        const int nOwnStaff = StaffIndexOf(pMeasure);
        const int nOwnSystem = pMeasure->GetSystemIndex();
        if (nStaff != -1 && nOwnStaff != nStaff)
            continue;
        if (nOwnStaff < nBestStaff || (nOwnStaff == nBestStaff && nOwnSystem < nBestSystem)) {
            pBest = pMeasure;
            nBestStaff = nOwnStaff;
            nBestSystem = nOwnSystem;
        }
    }
    return pBest;
}

int CScoreSelection::GetFirstBarNumber() const
{
    int nFirst = INT_MAX;
    for (const CMeasure* pMeasure : m_measures) {
        // Measures without a system are passed over, so a list of only such measures also gives
        // INT_MAX.
        if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
            nFirst = std::min(nFirst, pMeasure->GetSystem()->GetBarNumber());
    }
    return nFirst;
}

int CScoreSelection::GetLastBarNumber() const
{
    int nLast = -1;
    for (const CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->GetSystem() != nullptr)
            nLast = std::max(nLast, pMeasure->GetSystem()->GetBarNumber());
    }
    return nLast;
}

std::unique_ptr<CScoreSelection> CScoreSelection::Difference(const CScoreSelection* pOther) const
{
    auto pResult = std::make_unique<CScoreSelection>();
    // Without another selection every entry counts as lacking there, so both lists are copied
    // whole. The references themselves are compared, not the items they resolve to.
    for (const CLayoutRef<CDisplayItem>& ref : m_layoutItems) {
        if (pOther == nullptr || !Contains(pOther->m_layoutItems, ref))
            pResult->m_layoutItems.push_back(ref);
    }
    for (CMeasure* pMeasure : m_measures) {
        if (pOther == nullptr || !Contains(pOther->m_measures, pMeasure))
            pResult->m_measures.push_back(pMeasure);
    }
    return pResult;
}

} // namespace tv
