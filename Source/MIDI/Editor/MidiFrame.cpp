/*
 * Holds two MIDI views in a splitter and copies state from one to the other. A view that changes
 * calls a Sync method, which finds the opposite pane and writes to it through WithOtherPane. The
 * flag m_bSynchronizing is shared by these copies and stops a pane from answering a copy with one
 * of its own.
 */
#include "MIDI/Editor/MidiFrame.h"

#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"
#include "MIDI/Editor/MidiViewBase.h"

namespace tv {

IMPLEMENT_DYNCREATE(CMidiFrame, CMidiBaseFrame)

namespace {

// One slot for the whole program: a second command set before a frame takes the first replaces it.
int g_nPendingFrameShowCommand = -1;

// The least size of a pane.
constexpr SIZE MIDI_PANE_MIN_SIZE{10, 10};

} // namespace

void SetPendingFrameShowCommand(int nCmdShow)
{
    g_nPendingFrameShowCommand = nCmdShow;
}

// Resetting the slot makes a command serve one frame; the next gets -1 unless a new one is set.
int TakePendingFrameShowCommand()
{
    const int nCmdShow = g_nPendingFrameShowCommand;
    g_nPendingFrameShowCommand = -1;
    return nCmdShow;
}

CMidiFrame::~CMidiFrame() = default;

BOOL CMidiFrame::CreateView(CCreateContext* pContext)
{
    // A template without a view class makes an empty frame.
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return CMidiBaseFrame::CreateView(pContext);
    m_splitter.SetPaneClasses(pContext != nullptr ? pContext->m_pNewViewClass : nullptr, m_pLowerPaneClass);
    if (!m_splitter.Create(this, 2, 1, MIDI_PANE_MIN_SIZE, pContext, SPLITTER_STYLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    // The base frame's client view is the upper pane.
    m_pViewClient = m_splitter.GetPane(0, 0);
    return TRUE;
}

// A hidden start gives the panes no first update and leaves the pending show command in place; it
// just makes the upper pane active if no view is.
void CMidiFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (bMakeVisible) {
        for (int row = 0; row < m_splitter.GetRowCount(); ++row) {
            auto* pView = dynamic_cast<CView*>(m_splitter.GetPane(row, 0));
            if (pView == nullptr)
                continue;
            pView->OnInitialUpdate();
            SetActiveView(pView, FALSE);
        }
        // The loop above leaves the last row active, so the upper pane is made active again.
        if (auto* pUpper = dynamic_cast<CView*>(m_splitter.GetPane(0, 0)))
            SetActiveView(pUpper, FALSE);
        ActivateFrame(TakePendingFrameShowCommand());
    } else if (auto* pUpper = dynamic_cast<CView*>(m_splitter.GetPane(0, 0)); pUpper != nullptr && GetActiveView() == nullptr) {
        SetActiveView(pUpper, FALSE);
    }
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

BOOL CMidiFrame::DestroyWindow()
{
    // Both pointers may refer to panes, so they are cleared before DestroyPanes makes them dangle.
    m_pViewClient = nullptr;
    m_pViewActive = nullptr;
    m_splitter.DestroyPanes();
    return CMidiBaseFrame::DestroyWindow();
}

// Returning the former state lets a caller restore it, so nested uses do not clear the flag too
// early.
bool CMidiFrame::SetSynchronizing(bool bOn)
{
    const bool bWas = m_bSynchronizing;
    m_bSynchronizing = bOn;
    return bWas;
}

// Any view other than the upper pane, null included, gets the upper pane as its answer.
CMidiViewBase* CMidiFrame::GetOtherPane(const CMidiViewBase* pView) const
{
    CWnd* pUpper = m_splitter.GetPane(0, 0);
    CWnd* pOther = pUpper;
    if (pUpper == pView)
        pOther = m_splitter.GetRowCount() > 1 ? m_splitter.GetPane(1, 0) : nullptr;
    return dynamic_cast<CMidiViewBase*>(pOther);
}

template <typename F>
void CMidiFrame::WithOtherPane(CMidiViewBase* pView, F copy)
{
    // If a setter on the other pane calls back into a Sync method, that call ends here instead of
    // bouncing between the panes.
    if (m_bSynchronizing)
        return;
    CMidiViewBase* pOther = GetOtherPane(pView);
    if (pOther == nullptr || pOther == pView)
        return;
    m_bSynchronizing = true;
    copy(pOther);
    m_bSynchronizing = false;
}

void CMidiFrame::SyncScroll(CMidiViewBase* pView)
{
    WithOtherPane(pView, [pView](CMidiViewBase* pOther) {
        pOther->SetHeaderWidth(pView->GetHeaderWidth());
        pOther->SetScaleX(pView->GetScaleX());
        // Only the horizontal position is shared; the other pane keeps its own vertical one.
        pOther->ScrollToPosition(CPoint(pView->GetScrollPosition().x, pOther->GetScrollPosition().y));
        pOther->Invalidate();
    });
}

// Works in three passes, each setting and clearing the flag itself. The last two calls must stay
// outside the lambda, since inside it the flag would make them return at once. The track is copied
// only when both panes are per-track views.
void CMidiFrame::SyncAll(CMidiViewBase* pView)
{
    WithOtherPane(pView, [pView](CMidiViewBase* pOther) {
        pOther->SetPart(pView->GetPart());
        auto* pTrackView = dynamic_cast<CMidiPerTrackView*>(pView);
        if (auto* pOtherTrackView = dynamic_cast<CMidiPerTrackView*>(pOther);
            pTrackView != nullptr && pOtherTrackView != nullptr)
            pOtherTrackView->SetTrack(pTrackView->GetTrack());
    });
    SyncTimeKind(pView);
    SyncScroll(pView);
}

void CMidiFrame::SyncTimeKind(CMidiViewBase* pView)
{
    WithOtherPane(pView, [pView](CMidiViewBase* pOther) {
        pOther->SetTimeKind(pView->GetTimeKind());
        pOther->UpdateView(pView, 0, nullptr);
    });
}

} // namespace tv
