#include "MIDI/Editor/MidiFrame.h"

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"

namespace tv {

IMPLEMENT_DYNCREATE(CMidiFrame, CMidiBaseFrame)

namespace {

int g_nPendingFrameShowCommand = -1;

} // namespace

void SetPendingFrameShowCommand(int nCmdShow)
{
    g_nPendingFrameShowCommand = nCmdShow;
}

int TakePendingFrameShowCommand()
{
    const int nCmdShow = g_nPendingFrameShowCommand;
    g_nPendingFrameShowCommand = -1;
    return nCmdShow;
}

CMidiFrame::~CMidiFrame() = default;

void CMidiFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    auto* pView = dynamic_cast<CView*>(m_pViewClient);
    if (bMakeVisible) {
        if (pView != nullptr) {
            pView->OnInitialUpdate();
            SetActiveView(pView, FALSE);
        }
        ActivateFrame(TakePendingFrameShowCommand());
    } else if (GetActiveView() == nullptr && pView != nullptr) {
        SetActiveView(pView, FALSE);
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

} // namespace tv
