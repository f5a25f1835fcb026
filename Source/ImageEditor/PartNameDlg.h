#pragma once
// "Part Name": the name of a new score part, asked when pages of the
// recognition list are grouped into one.

#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

namespace tv {

class CPartNameDlg : public CDialog {
public:
    static constexpr UINT IDD = 160;
    static constexpr int IDC_NAME = 1152;
    static constexpr int MAX_NAME_LENGTH = 64;

    explicit CPartNameDlg(CWnd* pParent = nullptr);
    ~CPartNameDlg() override;

    CString m_strName;   // filled by the caller, read back after IDOK

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace tv
