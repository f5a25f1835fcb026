#pragma once
// The transient "Ready" notice the chord dialogs show after adding or
// reordering chords.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CGuchPopupDlg : public CDialog {
public:
    static constexpr UINT IDD = 214;
    static constexpr UINT_PTR TIMER_ID = 18;
    static constexpr int MIN_TIME = 100;
    static constexpr int MAX_TIME = 5000;

    // The time in milliseconds, limited to MIN_TIME .. MAX_TIME.
    explicit CGuchPopupDlg(int nMilliseconds, CWnd* pParent = nullptr);
    ~CGuchPopupDlg() override;

    int GetTime() const { return m_nTime; }

    // Starts the timer; without one the notice ends at once with IDCANCEL.
    BOOL OnInitDialog() override;
    // The timer's tick ends the notice with IDOK.
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    int m_nTime;
};

// Shows the notice modally for the time; its result.
int ShowReadyNotice(int nMilliseconds, CWnd* pParent = nullptr);

} // namespace tv
