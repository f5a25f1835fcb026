#include "UI/ScoreFrame.h"

#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"
#include "Score/ScoreDocument.h"
#include "Score/View/Tonvia4View.h"
#include "UI/MiniConsole.h"

namespace tv {
namespace {

constexpr DWORD kSplitterStyle = 0x50300001;   // child, visible, both scroll bars, dynamic split

CDocument* ActiveDocumentOf(CWnd* pWnd)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(pWnd);
    CView* pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

} // namespace

IMPLEMENT_DYNCREATE(CScoreFrame, CChildFrame)

CScoreFrame::~CScoreFrame() = default;

BOOL CScoreFrame::CreateView(CCreateContext* pContext)
{
    if (!m_splitter.Create(this, 2, 1, SIZE{10, 10}, pContext, kSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The upper pane shows the page images, the lower one the score for
    // editing; the score pane is the one commands go to.
    for (int nRow = 0; nRow < 2; ++nRow) {
        if (auto* pView = dynamic_cast<CTonvia4View*>(m_splitter.GetPane(nRow, 0)))
            pView->SetPaneRole(nRow, 2);
    }
    m_pViewClient = m_splitter.GetPane(1, 0);
    return TRUE;
}

void CScoreFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CChildFrame::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        return;
    CDocument* pDocument = ActiveDocumentOf(this);
    auto* pScoreDocument = dynamic_cast<CScoreDocument*>(pDocument);
    if (pScoreDocument == nullptr || pDocument == ActiveDocumentOf(pWndOther))
        return;
    SetMiniConsoleMidi(pScoreDocument->GetMidi());
}

BOOL CScoreFrame::DestroyWindow()
{
    m_pViewClient = nullptr;
    m_pViewActive = nullptr;
    m_splitter.DestroyPanes();
    return CChildFrame::DestroyWindow();
}

} // namespace tv
