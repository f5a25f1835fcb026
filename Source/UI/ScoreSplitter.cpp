#include "UI/ScoreSplitter.h"

#include "Mac/MacMFC/SplitterHelpers.h"

namespace tv {

IMPLEMENT_DYNCREATE(CScoreSplitter, CSplitterWnd)

CScoreSplitter::~CScoreSplitter() = default;

void CScoreSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
}

void CScoreSplitter::ShowBothPanes()
{
    if (m_pSplitter != nullptr)
        SetSplitRatio(m_pSplitter, 0.5f);
}

void CScoreSplitter::ShowImagePaneOnly()
{
    if (m_pSplitter != nullptr)
        SetSplitRatio(m_pSplitter, IsSideBySide() ? 0.0f : 1.0f);
}

void CScoreSplitter::ShowScorePaneOnly()
{
    if (m_pSplitter != nullptr)
        SetSplitRatio(m_pSplitter, IsSideBySide() ? 1.0f : 0.0f);
}

} // namespace tv
