#include "Score/Layout/LayoutPage.h"

#include "Mac/MacMFC/String.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Settings/PropertiesOwner.h"

#include <algorithm>

namespace tv {

CLayoutPage::CLayoutPage(const tagScorePage& page, int nPageIndex, CPart* pPart)
    : m_page(page), m_nPageIndex(nPageIndex), m_pPart(pPart)
{
    m_lines.reserve(10);
}

CLayoutPage::~CLayoutPage() = default;

BOOL CLayoutPage::AddLine(std::unique_ptr<CLayoutLine>& pLine)
{
    pLine->SetWidth(GetUsableWidth());
    pLine->BuildRows();
    const int nHeight = pLine->GetHeight();
    if (!m_lines.empty()) {
        if (GetUsableHeight() < m_nSubtitleSpace + m_nTitleSpace + m_nUsedHeight + nHeight)
            return FALSE;
        const CSystem* pFirst = pLine->GetFirstSystem();
        if (pFirst != nullptr && pFirst->StartsWithForcedBreak())
            return FALSE;
    }
    if (nHeight > GetUsableHeight())
        pLine->Compress(nHeight - GetUsableHeight());
    CLayoutLine* pPlaced = pLine.get();
    m_lines.push_back(std::move(pLine));
    m_nUsedHeight += pPlaced->GetHeight();
    pPlaced->SetPage(this);
    pPlaced->ComputeStartOffsets();
    pPlaced->ComputeEndOffsets();
    return TRUE;
}

void CLayoutPage::FitHeightToFirstLine()
{
    if (m_lines.empty())
        return;
    m_page.height =
        m_nTitleSpace + m_nSubtitleSpace + m_page.bottomMargin + m_page.topMargin + m_lines.front()->GetHeight();
}

SIZE CLayoutPage::GetSize() const
{
    return SIZE{m_page.width, m_page.height};
}

int CLayoutPage::GetUsableWidth() const
{
    return m_page.width - m_page.leftMargin - m_page.rightMargin;
}

int CLayoutPage::GetUsableHeight() const
{
    return m_page.height - m_page.bottomMargin - m_page.topMargin;
}

int CLayoutPage::GetLineTop(const CLayoutLine* pLine) const
{
    int y = m_nSubtitleSpace + m_nTitleSpace + m_page.topMargin;
    for (const auto& pEach : m_lines) {
        if (pEach.get() == pLine)
            break;
        y += pEach->GetHeight();
    }
    return y;
}

int CLayoutPage::IndexOfLine(const CLayoutLine* pLine) const
{
    const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                 [pLine](const auto& pOwned) { return pOwned.get() == pLine; });
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

BOOL CLayoutPage::IsFirstLine(const CLayoutLine* pLine) const
{
    return !m_lines.empty() && m_lines.front().get() == pLine;
}

BOOL CLayoutPage::IsLastLine(const CLayoutLine* pLine) const
{
    return !m_lines.empty() && m_lines.back().get() == pLine;
}

BOOL CLayoutPage::IsFirstPage() const
{
    return m_pPart != nullptr && m_pPart->GetFirstLayoutPage() == this;
}

CLayoutLine* CLayoutPage::GetFirstLine() const
{
    return m_lines.empty() ? nullptr : m_lines.front().get();
}

CLayoutLine* CLayoutPage::GetLastLine() const
{
    return m_lines.empty() ? nullptr : m_lines.back().get();
}

CLayoutLine* CLayoutPage::NextLine(const CLayoutLine* pLine, BOOL bCrossPages) const
{
    const int nIndex = IndexOfLine(pLine);
    if (nIndex < 0)
        return GetFirstLine();
    if (nIndex + 1 < GetLineCount())
        return m_lines[static_cast<size_t>(nIndex + 1)].get();
    const CLayoutPage* pNext = bCrossPages ? GetNextPage() : nullptr;
    return pNext != nullptr ? pNext->GetFirstLine() : nullptr;
}

CLayoutLine* CLayoutPage::PrevLine(const CLayoutLine* pLine, BOOL bCrossPages) const
{
    if (pLine == nullptr)
        return GetLastLine();
    // A line of another page has no line before it here.
    const int nIndex = IndexOfLine(pLine);
    if (nIndex < 0)
        return nullptr;
    if (nIndex > 0)
        return m_lines[static_cast<size_t>(nIndex - 1)].get();
    const CLayoutPage* pPrev = bCrossPages ? GetPrevPage() : nullptr;
    return pPrev != nullptr ? pPrev->GetLastLine() : nullptr;
}

CLayoutPage* CLayoutPage::GetNextPage() const
{
    return m_pPart != nullptr ? m_pPart->GetNextLayoutPage(this) : nullptr;
}

CLayoutPage* CLayoutPage::GetPrevPage() const
{
    return m_pPart != nullptr ? m_pPart->GetPrevLayoutPage(this) : nullptr;
}

template <typename Key>
CLayoutLine* CLayoutPage::FindLineBracketing(int n, Key key) const
{
    for (const auto& pLine : m_lines) {
        const CSystem* pFirst = pLine->GetFirstSystem();
        const CSystem* pLast = pLine->GetLastSystem();
        if (pFirst != nullptr && pLast != nullptr && key(*pFirst) <= n && n <= key(*pLast))
            return pLine.get();
    }
    return nullptr;
}

CLayoutLine* CLayoutPage::FindLineBySystemIndex(int i) const
{
    return FindLineBracketing(i, [](const CSystem& system) { return system.GetIndex(); });
}

CLayoutLine* CLayoutPage::FindLineByBarNumber(int n) const
{
    return FindLineBracketing(n, [](const CSystem& system) { return system.GetBarNumber(); });
}

CLayoutLine* CLayoutPage::FindLineOfSystem(const CSystem* pSystem) const
{
    for (const auto& pLine : m_lines) {
        for (const tagLayoutColumn& column : pLine->GetColumns()) {
            if (column.pSystem == pSystem)
                return pLine.get();
        }
    }
    return nullptr;
}

BOOL CLayoutPage::GetPageImage(CString& strFile, int& nPage) const
{
    return m_pPart != nullptr && m_pPart->GetPageImageInfo(m_nPageIndex, strFile, nPage);
}

CString CLayoutPage::GetFormatText() const
{
    const IPropertiesOwner* pSettings = GetSettings();
    const int nUnits = pSettings != nullptr ? pSettings->GetVisibleIntOr(PROPERTY_PAGE_UNITS, 0) : 0;
    CString strText;
    if (nUnits == 0)
        strText.Format("%.1lf x %.1lf in.", m_page.width / double(UNITS_PER_INCH),
                       m_page.height / double(UNITS_PER_INCH));
    else
        strText.Format("%.1lf x %.1lf mm", m_page.width / double(UNITS_PER_MM), m_page.height / double(UNITS_PER_MM));

    CString strPaper;
    switch (m_page.paperKind) {
    case PAPER_A4:
        strPaper = " (A4, ";
        break;
    case PAPER_LETTER:
        strPaper = " (Letter, ";
        break;
    case PAPER_LEGAL:
        strPaper = " (Legal, ";
        break;
    default:
        strPaper = " (";
        break;
    }
    if (m_page.orientation == ORIENTATION_LANDSCAPE)
        strPaper += LoadStringResource(IDS_LANDSCAPE) + ")";
    else if (m_page.orientation == ORIENTATION_PORTRAIT)
        strPaper += LoadStringResource(IDS_PORTRAIT) + ")";
    else
        strPaper += ")";
    if (strPaper != " ()")
        strText += strPaper;
    return strText;
}

} // namespace tv
