#pragma once
// The base of the Win32 common dialogs that are window objects.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    // Default processing once the data validate.
    void OnOK() override;
    // Default processing.
    void OnCancel() override;
    // TRUE when default processing answers non-zero.
    virtual BOOL DefaultHandled();

protected:
    // Only as the base of a common dialog: no template, no factory.
    explicit CCommonDialog(CWnd* pParentWnd);
};

} // namespace tv
