#pragma once
// The MDI main frame: its document frames live in sub-windows of an MDI area
// that the derived main frame supplies.

#include "Mac/MacMFC/FrameWnd.h"

class QMdiArea;

namespace tv {

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;
    ~CMDIFrameWnd() override;

    // The area of the document frames; none here.
    virtual QMdiArea* GetMDIArea();

    // The document frame of the area's active sub-window, or null; when
    // found, *pbMaximized tells whether it is maximised.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr);

    // The active document frame, else this frame.
    CFrameWnd* GetActiveFrame() override;
    // The main frame has no view of its own.
    BOOL CreateView(CCreateContext* pContext) override;
    // The active document frame routes first, then this frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The frame's own title alone while no document frame is active or the
    // active one is maximised; else followed by that frame's document title
    // (or the frame's title when it has no document).
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
};

} // namespace tv
