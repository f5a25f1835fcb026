#pragma once
// The floating jukebox player: a small modeless window that shows the file
// playing and the one up next, pauses and resumes (also with Space), is
// dragged by its body, and stops the jukebox when it is cancelled, which
// brings the playlist dialog back. There is at most one; it starts the list
// when it is first shown.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/String.h"
#include "MIDI/Jukebox.h"

namespace tv {

// A button of the floating player: Space does not press it but goes to the
// player, through a posted task.
class CJukeboxButton : public CButton {
public:
    // Takes the key presses of its widget.
    void TakeKeys();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

class CJukeboxFloating : public CDialog, public CJukeboxListener {
public:
    static constexpr UINT IDD = 365;
    static constexpr int IDC_PAUSE = 4;
    static constexpr int IDC_NEXT = 2141;
    static constexpr int IDC_CURRENT = 2142;
    static constexpr int IDC_LOADING = 2143;
    // The names shown when there is no such entry.
    static constexpr const char* NO_ENTRY = "----";

    ~CJukeboxFloating() override;

    // The names of the entry playing and the next one.
    virtual void OnEntryChanged();
    virtual void OnPause();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    void OnJukeboxChanged() override { OnEntryChanged(); }
    // The loading label shows while the next file opens.
    void OnLoadingStarted() override;
    void OnLoadingFinished() override;

    const CString& GetCurrentName() const { return m_strCurrent; }
    const CString& GetNextName() const { return m_strNext; }
    // Whether the player follows the jukebox.
    bool IsRegistered() const { return m_bRegistered; }

private:
    friend CJukeboxFloating* GetJukeboxFloating(bool bCreate, CWnd* pParent);
    CJukeboxFloating();

    void UpdateEntryNames();

    CString m_strCurrent = NO_ENTRY;
    CString m_strNext = NO_ENTRY;
    CJukeboxButton m_pauseButton;
    CJukeboxButton m_cancelButton;
    CPoint m_dragPoint;
    bool m_bRegistered = false;
};

// The floating player; with bCreate one is made (under the parent) when
// there is none. Null when there is none and it is not to be made, or it
// cannot be created.
CJukeboxFloating* GetJukeboxFloating(bool bCreate, CWnd* pParent);

} // namespace tv
