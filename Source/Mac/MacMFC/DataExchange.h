#pragma once
// Dialog data exchange: moving member values to and from the widgets of a
// window's form, found by control id and kind.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CString;
class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;   // TRUE: widgets into members; FALSE: members into widgets
    CWnd* m_pDlgWnd;           // the window whose form holds the widgets
    int m_idLastControl = 0;   // the control exchanged last
};

// The text of a line edit, label, group box or push button, tried in that
// order. Reading takes a line edit's or label's text only. Writing blocks
// the widget's signals. A control that is not found is left alone.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Binds the window object to the widget of that id and of the object's own
// kind (CWnd::SubclassDlgItem), in either direction.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

} // namespace tv
