#pragma once
// Dialog data exchange: moving member values to and from the widgets of a
// window's form, found by control id and kind. Writes never raise the
// widgets' change signals (DDX_Scroll excepted). Reads that do not parse or
// validate tell the user, focus the control and end the exchange through
// DDX_Fail, so that CWnd::UpdateData answers FALSE.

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

// Every exchange but DDX_Scroll makes its id the last control id first. A
// control that is not found leaves the member and the form alone.

// The text of a line edit, label, group box or push button, tried in that
// order. Reading takes a line edit's or label's text only.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Numbers in a line edit or label. An integer text is decimal digits, the
// first of which may be a '-' (not for an unsigned); empty reads as 0. A
// real text is digits with a '.' or ',' as decimal point; it is written
// with two decimals.
void DDX_TextInt(CDataExchange* pDX, int nIDC, int& value);
void DDX_TextUInt(CDataExchange* pDX, int nIDC, unsigned int& value);
void DDX_TextLong(CDataExchange* pDX, int nIDC, long& value);
void DDX_TextDouble(CDataExchange* pDX, int nIDC, double& value);
// The current index of a combo box, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// The current text of a combo box or editable combo box.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// The state of a check box (else a radio button): 0 unchecked, 1 checked,
// 2 partially checked. A value outside 0..2 is first reset to 0.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A radio button: 1 checked, 0 not (a value outside 0..2 is first reset to
// 0). A button of a button group instead: the position of the group's
// checked button, -1 for none; writing -1 leaves the group as it is.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// The control of the id, whatever its kind, as a slider; its signals are
// not blocked and the last control id stays.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Binds the window object to the widget of that id and of the object's own
// kind (CWnd::SubclassDlgItem), in either direction.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Validations of a value just read; they do nothing while writing.
// At most nChars characters, when the last control is a line edit or label.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
// Both bounds are allowed.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// Focuses the last control (when reading) and throws CUserException.
[[noreturn]] void DDX_Fail(CDataExchange* pDX);

} // namespace tv
