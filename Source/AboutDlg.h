#pragma once
// The About box: the banner of the edition in the interface language, the
// version and the maker's notice. Opened at start-up it closes by itself.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CAboutDlg : public CDialog {
public:
    static constexpr UINT IDD = 100;
    static constexpr UINT_PTR AUTO_CLOSE_TIMER = 19;
    static constexpr UINT AUTO_CLOSE_MS = 15000;

    explicit CAboutDlg(bool bAutoClose, CWnd* pParent = nullptr);

    // The banner's resource for the interface language: ":/logo/" and
    // "TV64_{edition}_banner_{eng|ger}.png".
    static CString GetBannerResource();

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;
    void OnCancel() override;

    bool IsAutoClose() const { return m_bAutoClose; }

private:
    bool m_bAutoClose;
};

} // namespace tv
