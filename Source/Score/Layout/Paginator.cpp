/*
 * Breaks a part's systems into lines and the lines into pages. Run discards the old pages, makes
 * the first new one and lets PlaceSystems grow one line at a time; a line that IsLineComplete
 * closes goes to the current page or, when refused there, to a new one. In continuous mode the
 * first page is made wide enough for all systems and forced breaks are at first ignored. Finish
 * settles offsets and spanner anchors once the lines are placed.
 */
#include "Score/Layout/Paginator.h"

#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <utility>

namespace tv {

CPaginator::CPaginator(CPart* pPart, std::vector<CSystem*> systems, std::vector<std::unique_ptr<CLayoutPage>>& pages,
                       CScorePageList& pageList, BOOL bContinuous)
    : m_pPart(pPart), m_systems(std::move(systems)), m_pages(pages), m_pageList(pageList), m_bContinuous(bContinuous)
{
}

void CPaginator::Run()
{
    const size_t nOldCount = m_pages.size();
    // Cleared before the score check, so a part without a score ends up with no pages.
    m_pages.clear();
    CScore* pScore = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
    if (pScore == nullptr)
        return;
    m_pages.reserve(nOldCount + 1);

    // An empty record list in modes 0 and 5 gives the default record, so
    // every page has one.
    m_pageList.ResetPageCounter();
    m_pages.push_back(MakeFirstPage(GetTotalWidth()));
    m_pPage = m_pages.back().get();
    m_nUsable = m_pPage->GetUsableWidth();

    PlaceSystems(*pScore);
    Finish();
    pScore->CollectLayoutPages();
}

BOOL CPaginator::IsLineComplete(const CLayoutLine& line, const CSystem* pNext, int nUsable, BOOL bBreaksCount)
{
    if (pNext == nullptr)
        return TRUE;
    // The systems' own widths: placing a line on a page stretches only
    // their display widths.
    int nWidth = line.GetLeftIndent() + line.GetRightIndent();
    for (const tagLayoutColumn& column : line.GetColumns())
        nWidth += column.pSystem->GetWidth();
    // With indents of 20 and systems of 300 and 400 the line takes 720; a next width of 300 closes
    // it at a usable width of 1000, while 280 fits exactly. A system kept with its predecessor
    // doesn't close the line here, even if it overruns.
    if (nUsable < nWidth + pNext->GetWidthWithKeptSystems() && !pNext->IsKeptWithPrevious())
        return TRUE;
    return bBreaksCount && pNext->StartsWithForcedBreak();
}

int CPaginator::GetTotalWidth() const
{
    int nTotal = 0;
    for (const CSystem* pSystem : m_systems)
        nTotal += pSystem->GetWidth();
    if (!m_systems.empty()) {
        const CSystem* pFirst = m_systems.front();
        nTotal += pFirst->GetLayoutParam(CSystem::paramRightIndent) + pFirst->GetLayoutParam(CSystem::paramLeftIndent);
    }
    return nTotal;
}

std::unique_ptr<CLayoutPage> CPaginator::MakeFirstPage(int nTotal)
{
    tagScorePage record = m_pageList.NextPageLayout();
    // Margins go on top of the systems' total: 5000 with two margins of 100 gives a page 5200
    // wide.
    if (m_bContinuous)
        record.width = nTotal + record.leftMargin + record.rightMargin;
    auto pPage = std::make_unique<CLayoutPage>(record, 0, m_pPart);
    if (m_pPart->GetParam(0) != 0)
        pPage->SetTitleSpace(CLayoutPage::TITLE_SPACE);
    if (m_pPart->GetParam(1) != 0)
        pPage->SetSubtitleSpace(CLayoutPage::SUBTITLE_SPACE);
    return pPage;
}

void CPaginator::StartNextPage()
{
    // The size is read before the page is added, so the second page gets index 1, following the
    // first page's 0.
    m_pages.push_back(
        std::make_unique<CLayoutPage>(m_pageList.NextPageLayout(), static_cast<int>(m_pages.size()), m_pPart));
    m_pPage = m_pages.back().get();
    m_nUsable = m_pPage->GetUsableWidth();
}

void CPaginator::PlaceSystems(CScore& score)
{
    std::unique_ptr<CLayoutLine> pLine;
    for (size_t k = 0; k < m_systems.size(); ++k) {
        // A null pLine means a page took the previous line; a refused or still open line stays
        // here and keeps growing.
        if (!pLine)
            pLine = std::make_unique<CLayoutLine>(score.GetLayoutPools());
        pLine->AddSystem(m_systems[k]);
        const CSystem* pNext = k + 1 < m_systems.size() ? m_systems[k + 1] : nullptr;
        if (!IsLineComplete(*pLine, pNext, m_nUsable, !m_bContinuous) || m_pPage->AddLine(pLine))
            continue;
        // The line did not fit: a new page, where the line may take more
        // systems before it is placed.
        StartNextPage();
        // Checked again because the new page may have another usable width; forced breaks now
        // count in continuous mode too.
        if (IsLineComplete(*pLine, pNext, m_nUsable, TRUE))
            m_pPage->AddLine(pLine);
    }
}

// Needs the page Run made beforehand, since back() on an empty vector is undefined.
void CPaginator::Finish()
{
    if (m_bContinuous)
        m_pages.back()->FitHeightToFirstLine();
    for (const auto& pPage : m_pages) {
        for (const auto& pPlaced : pPage->GetLines())
            pPlaced->ComputeOffsets();
    }
    // Spanner views span their measures' boxes, which the lines have just
    // stretched and given their end reserves.
    if (CSystemManager* pManager = m_pPart->GetSystemManager())
        pManager->UpdateSpannerAnchors();
}

} // namespace tv
