#pragma once
// The program's colour choice: the colour dialog opened on a COLORREF
// whose top byte is cleared.

#include "Mac/MacMFC/ColorDialog.h"

namespace tv {

class CTVColorDlg : public CColorDialog {
public:
    explicit CTVColorDlg(COLORREF clrInit = 0) : CColorDialog(clrInit & 0x00FFFFFF) {}
};

} // namespace tv
