#pragma once
// The manual-download dialog of command 334. It has no form in this
// program: running it says so and answers IDCANCEL.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CDownloadManualDlg : public CDialog {
public:
    static constexpr UINT IDD = 362;

    explicit CDownloadManualDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
};

} // namespace tv
