#include "UI/ScoreSplitter.h"

namespace tv {

IMPLEMENT_DYNCREATE(CScoreSplitter, CSplitterWnd)

CScoreSplitter::~CScoreSplitter() = default;

void CScoreSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
}

} // namespace tv
