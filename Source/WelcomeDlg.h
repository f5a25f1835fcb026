#pragma once
// "Welcome": the window before the task window at start-up, with the
// edition's banner in the interface language, three ways into the manual
// and a check box that switches the window off for later starts.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CWelcomeDlg : public CDialog {
public:
    static constexpr UINT IDD = 648006;
    static constexpr int WINDOW_WIDTH = 605;
    static constexpr int WINDOW_HEIGHT = 514;

    explicit CWelcomeDlg(CWnd* pParent = nullptr);

    // ":/logo/TV64_{edition}_Welcome_Banner_{eng|ger}.svg"; a language
    // without pictures leaves the code empty, which names no resource.
    static CString GetBannerResource();
    // Runs the window and answers whether it is to be shown again.
    static bool Run();

    BOOL OnInitDialog() override;
    // Ticked and confirmed: not again. Any other way of closing keeps it.
    void OnOK() override;

    bool m_bShowAgain = true;
};

} // namespace tv
