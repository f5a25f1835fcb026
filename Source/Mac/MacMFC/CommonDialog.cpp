/*
 * Passes OK and Cancel on to Default; OK does so only when UpdateData(TRUE) has accepted the data.
 */
#include "Mac/MacMFC/CommonDialog.h"

namespace tv {

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd)
    : CDialog(0u, pParentWnd)
{
}

void CCommonDialog::OnOK()
{
    if (UpdateData(TRUE))
        Default();
}

void CCommonDialog::OnCancel()
{
    Default();
}

BOOL CCommonDialog::DefaultHandled()
{
    return Default() != 0;
}

} // namespace tv
