#pragma once
// The frame of a score window: instead of one view it holds a splitter with
// two views of the document, the page image and the score. Its commands
// split the window either way and choose the panes it shows.

#include "UI/ChildFrame.h"
#include "UI/ScoreSplitter.h"

namespace tv {

class CCmdUI;
class TVQtActionManager;

class CScoreFrame : public CChildFrame {
    DECLARE_DYNCREATE(CScoreFrame)
public:
    // Commands.
    static constexpr int ID_SPLIT_HORIZONTAL = 852;
    static constexpr int ID_SPLIT_VERTICAL = 853;
    static constexpr int ID_OVERLAY = 854;
    static constexpr int ID_CLOSE_OVERLAY = 865;
    static constexpr int ID_FRAME_NOTHING = 1216;
    static constexpr int ID_VIEW_BOTH_PANES = 33218;
    static constexpr int ID_VIEW_SCORE_ONLY = 33219;
    static constexpr int ID_VIEW_IMAGE_ONLY = 33220;
    // Settings: "Always use ZUZ-TIFF Overlay" and whether the close-overlay
    // question is still asked.
    static constexpr UINT PROPERTY_ALWAYS_OVERLAY = 73;
    static constexpr UINT PROPERTY_ASK_OVERLAY = 1809;

    CScoreFrame() = default;
    ~CScoreFrame() override;

    // The frame's commands, as child-frame entries; a command without an
    // update is enabled.
    static void RegisterCommands(TVQtActionManager& manager);

    // The first score window of the area opens maximised.
    BOOL CreateSubWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CMDIFrameWnd* pParentWnd, CCreateContext* pContext) override;
    // The splitter with both panes; the image pane starts with no height,
    // so a new window shows the score alone.
    BOOL CreateView(CCreateContext* pContext) override;
    // Each pane gets its first update and becomes the active view in turn,
    // so that the last pane (the score, stacked) ends active.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // Closing the window closes its document, as File Close does.
    void OnClose() override;
    // Both panes' views leave the document before the frame goes.
    BOOL DestroyWindow() override;
    // Activated with another score document than the frame before it, the
    // mini console follows the new document's MIDI model.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    CScoreSplitter& GetSplitter() { return m_splitter; }

    void OnSplitHorizontal();
    void OnSplitVertical();
    // While the question is still asked: keep the overlay as the default or
    // not, and perhaps never ask again. Then the horizontal split.
    void OnCloseOverlay();
    // The overlay is never entered.
    void OnOverlay() {}
    // Command 1216: enabled, without effect.
    void OnNothing() {}
    void OnViewBothPanes();
    void OnViewImageOnly();
    void OnViewScoreOnly();
    // Checked by the view mode (852, 853, 854) and by the panes shown
    // (33218, 33219, 33220).
    void OnUpdateViewMode(CCmdUI* pCmdUI, int nMode);
    void OnUpdateVisiblePanes(CCmdUI* pCmdUI, int nPanes);

private:
    CScoreSplitter m_splitter;
};

} // namespace tv
