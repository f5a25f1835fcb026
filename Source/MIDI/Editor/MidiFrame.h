#pragma once
// The piano-roll frame: a MIDI frame whose splitter holds the piano roll
// above and the controllers view below, and keeps the two on one part,
// track, time kind, header width, scale and scroll position. It shows no
// conversion hint and opens with the show command the application left
// for it.

#include "MIDI/Editor/MidiBaseFrame.h"
#include "MIDI/Editor/MidiSplitter.h"

namespace tv {

class CMidiViewBase;

// The show command for the next MIDI frame being opened (-1: the default);
// the frame takes it and leaves -1.
void SetPendingFrameShowCommand(int nCmdShow);
int TakePendingFrameShowCommand();

class CMidiFrame : public CMidiBaseFrame {
    DECLARE_DYNCREATE(CMidiFrame)
public:
    // The splitter's style: visible child, both scroll bars, dynamic split.
    static constexpr DWORD SPLITTER_STYLE = 0x50300001;

    CMidiFrame() = default;
    ~CMidiFrame() override;

    // The splitter of at most two rows: the context's view above, the
    // lower panes' class below; no splitter without a view class.
    BOOL CreateView(CCreateContext* pContext) override;
    // Every pane's first update, the upper pane active, the frame
    // activated with the pending show command, the document's frame counts
    // and the title.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // The panes go first.
    BOOL DestroyWindow() override;

    // The pane that is not the view, when it is a lane view; null with one
    // row.
    CMidiViewBase* GetOtherPane(const CMidiViewBase* pView) const;
    // The other pane takes the view's header width, scale and scroll.
    void SyncScroll(CMidiViewBase* pView);
    // The other pane takes the view's part, track and time kind, then as
    // SyncScroll.
    void SyncAll(CMidiViewBase* pView);
    void SyncTimeKind(CMidiViewBase* pView);
    // Set while one pane copies its state to the other, so that the copy
    // does not come back; answers the flag before.
    bool SetSynchronizing(bool bOn);
    bool IsSynchronizing() const { return m_bSynchronizing; }
    CMidiSplitter& GetSplitter() { return m_splitter; }

protected:
    // The view class of the lower panes; none until the controllers view
    // is there, and the frame opens with the upper pane alone.
    CRuntimeClass* m_pLowerPaneClass = nullptr;

private:
    // Unless a copy runs: the copy to the view's other pane with the flag
    // set.
    template <typename F>
    void WithOtherPane(CMidiViewBase* pView, F copy);

    CMidiSplitter m_splitter;
    bool m_bSynchronizing = false;
};

} // namespace tv
